# Tests of the descriptor model, pipelines, fonts and textures, included from
# this folder's CMakeLists.txt. Their fixture shaders (ResourceShaders/)
# compile into the build tree with the same step as the game's shaders.
korvane_compile_shaders(RendererResourceShaders SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/ResourceShaders
                        OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/ResourceShaders)
set(resource_shader_dir KORVANE_RESOURCE_SHADER_DIR="${CMAKE_CURRENT_BINARY_DIR}/ResourceShaders")

korvane_add_test(GlyphAtlasTests SOURCES GlyphAtlasTests.cpp LIBS EngineRenderer GTest::gtest_main)
korvane_add_test(FontTextureTests SOURCES FontTextureTests.cpp LIBS EngineRenderer GTest::gtest_main)
if(TARGET FontTextureTests)
  add_dependencies(FontTextureTests KorvaneFonts)
endif()
korvane_add_test(DescriptorTests SOURCES ShaderReflectionTests.cpp DescriptorTests.cpp LIBS EngineRenderer
                 GTest::gtest_main)
if(TARGET DescriptorTests)
  add_dependencies(DescriptorTests RendererResourceShaders)
  target_compile_definitions(DescriptorTests PRIVATE ${resource_shader_dir})
endif()

# On the renderer fixture of this folder (an initialised renderer on an Xvfb window).
if(TARGET KorvaneRendererTestSupport)
  korvane_add_test(PipelineGpuTests GPU SOURCES PipelineGpuTests.cpp LIBS KorvaneRendererTestSupport EngineAssets)
endif()
if(TARGET PipelineGpuTests)
  add_dependencies(PipelineGpuTests RendererResourceShaders KorvaneFonts)
  target_compile_definitions(PipelineGpuTests PRIVATE ${resource_shader_dir})
endif()

if(TARGET KorvaneRendererTestSupport)
  korvane_add_test(TextureAssetGpuTests GPU SOURCES TextureAssetGpuTests.cpp
                   LIBS KorvaneRendererTestSupport EngineAssets EngineCore)
endif()
if(TARGET TextureAssetGpuTests)
  add_dependencies(TextureAssetGpuTests RendererResourceShaders KorvaneFonts)
  target_compile_definitions(TextureAssetGpuTests PRIVATE ${resource_shader_dir})
endif()
