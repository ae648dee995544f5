# The shader build step on a project of its own: each compiled shader replaces
# the old file through a rename (a new inode, never a rewrite in place that a
# second build folder could see half done), leaves no temporary file, and its
# dependency file names the output, so an edited include rebuilds it.
#   cmake -DKORVANE_ROOT=<source> -DWORK=<scratch folder> -P ShaderBuildTest.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/project/Shaders)
file(WRITE ${WORK}/project/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(ShaderBuild NONE)\n"
  "list(APPEND CMAKE_MODULE_PATH ${KORVANE_ROOT}/cmake)\n"
  "include(KorvaneShaders)\n"
  "korvane_compile_shaders(Shaders SOURCE_DIR \${CMAKE_CURRENT_SOURCE_DIR}/Shaders OUTPUT_DIR ${WORK}/out)\n")
file(WRITE ${WORK}/project/Shaders/Shade.vert
  "#version 450\n#include \"Shade.glsl\"\nvoid main() { gl_Position = vec4(kCorner, 1.0); }\n")
file(WRITE ${WORK}/project/Shaders/Shade.glsl "const vec3 kCorner = vec3(0.0);\n")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
endfunction()
function(inode var path)
  execute_process(COMMAND stat -c %i ${path} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
function(expect_no_temporaries)
  file(GLOB left ${WORK}/out/*.tmp-*)
  if(left)
    message(FATAL_ERROR "temporary files left beside the shaders: ${left}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build -G Ninja)
run(${CMAKE_COMMAND} --build ${WORK}/build)
set(shader ${WORK}/out/Shade.vert.spv)
if(NOT EXISTS ${shader})
  message(FATAL_ERROR "no ${shader}")
endif()
expect_no_temporaries()
inode(first ${shader})

# Only the include changes: the dependency file must make this rebuild.
file(WRITE ${WORK}/project/Shaders/Shade.glsl "const vec3 kCorner = vec3(1.0);\n")
run(${CMAKE_COMMAND} --build ${WORK}/build)
inode(second ${shader})
if(first STREQUAL second)
  message(FATAL_ERROR "the shader was not replaced by a new file (inode ${first} both times)")
endif()
expect_no_temporaries()
file(REMOVE_RECURSE ${WORK})
