# GLSL to SPIR-V at build time.
#
# korvane_compile_shaders(NAME SOURCE_DIR dir OUTPUT_DIR dir [INCLUDE_DIRS dir...])
# compiles every .vert, .frag and .comp file below SOURCE_DIR with glslc into
# OUTPUT_DIR, keeping the relative folder and naming each output after its
# source with ".spv" appended ("Forward/Forward.vert" -> "Forward/Forward.vert.spv"),
# checks each result with spirv-val, and adds a target NAME (built by default)
# that depends on all of them.
#
# Debug names are kept (no optimiser, no stripping): reflection reads variable
# names, and a vertex input whose name holds "i_" is a per-instance attribute.
# Every shader gets the root Shaders/Include folder on its include path, where
# the global set-0 declarations live. Each output is written through a
# temporary file and a rename (cmake/KorvaneGenerated.cmake).

include(KorvaneGenerated)

set(KORVANE_SHADER_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../Shaders/Include)

find_program(KORVANE_GLSLC glslc REQUIRED)
find_program(KORVANE_SPIRV_VAL spirv-val REQUIRED)

function(korvane_compile_shaders name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;OUTPUT_DIR" "INCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${ARG_SOURCE_DIR}/*.vert ${ARG_SOURCE_DIR}/*.frag ${ARG_SOURCE_DIR}/*.comp)
  list(SORT sources)
  set(include_flags -I ${KORVANE_SHADER_INCLUDE_DIR})
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND include_flags -I ${dir})
  endforeach()
  set(outputs)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${ARG_SOURCE_DIR} ${source})
    set(output ${ARG_OUTPUT_DIR}/${relative}.spv)
    get_filename_component(output_dir ${output} DIRECTORY)
    string(MAKE_C_IDENTIFIER ${relative} stem)
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${name}-deps/${stem}.d)
    korvane_generated_temp(temporary ${output})
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir} ${CMAKE_CURRENT_BINARY_DIR}/${name}-deps
      COMMAND ${KORVANE_GLSLC} --target-env=vulkan1.1 -Werror ${include_flags}
              -MD -MF ${depfile} -MT ${output} -o ${temporary} ${source}
      COMMAND ${KORVANE_SPIRV_VAL} --target-env vulkan1.1 ${temporary}
      COMMAND ${CMAKE_COMMAND} -E rename ${temporary} ${output}
      DEPENDS ${source}
      DEPFILE ${depfile}
      COMMENT "Compiling shader ${relative}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
