# Tests of the descriptor model, pipelines, fonts and textures, included from
# this folder's CMakeLists.txt. Their fixture shaders (ResourceShaders/)
# compile into the build tree with the same step as the game's shaders.
korvane_compile_shaders(RendererResourceShaders SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/ResourceShaders
                        OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/ResourceShaders)
set(resource_shader_dir KORVANE_RESOURCE_SHADER_DIR="${CMAKE_CURRENT_BINARY_DIR}/ResourceShaders")

korvane_add_test(GlyphAtlasTests SOURCES GlyphAtlasTests.cpp LIBS EngineRenderer GTest::gtest_main)
korvane_add_test(FontTextureTests SOURCES FontTextureTests.cpp LIBS EngineRenderer GTest::gtest_main)
add_dependencies(FontTextureTests KorvaneFonts)
korvane_add_test(DescriptorTests SOURCES ShaderReflectionTests.cpp DescriptorTests.cpp LIBS EngineRenderer
                 GTest::gtest_main)
add_dependencies(DescriptorTests RendererResourceShaders)
target_compile_definitions(DescriptorTests PRIVATE ${resource_shader_dir})
