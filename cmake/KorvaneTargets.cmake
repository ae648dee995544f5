# Shared target helpers. Every subsystem folder owns its own CMakeLists.txt and
# declares one library with korvane_add_module; tests, benchmarks and fuzzers go
# through the helpers below so that warnings, sanitizers and CTest labels are set
# in one place.

set(KORVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(korvane_find_dependencies)
  find_package(Threads REQUIRED)
  find_package(ZLIB REQUIRED)
  find_package(SDL2 REQUIRED)
  find_package(PkgConfig REQUIRED)
  if(KORVANE_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(KORVANE_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
endfunction()

# Flags every target of ours gets.
add_library(KorvaneOptions INTERFACE)
target_compile_options(KorvaneOptions INTERFACE -Wall -Wextra)
target_include_directories(KorvaneOptions INTERFACE ${KORVANE_ROOT}/Source)
# Vulkan is reached only through Vulkan-Hpp's dynamic dispatcher, filled from
# the loader library that hv::Instance opens at run time; nothing links the
# loader, and the C prototypes are hidden so that no call can bypass it. Every
# file of ours sees the same two definitions, so one precompiled Vulkan-Hpp
# (below) serves them all.
target_compile_definitions(KorvaneOptions INTERFACE
  VULKAN_HPP_DISPATCH_LOADER_DYNAMIC=1
  VK_NO_PROTOTYPES)
if(KORVANE_SANITIZE)
  target_compile_options(KorvaneOptions INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(KorvaneOptions INTERFACE -fsanitize=address,undefined)
endif()
if(KORVANE_FUZZ)
  # Coverage for the code under test; the fuzzer executables add the driver.
  target_compile_options(KorvaneOptions INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Precompiled headers. Most files of ours reach Vulkan-Hpp (about 6 MB of
# declarations) and much of the standard library through the engine's headers,
# and parsing those was most of the build's time. One precompiled set serves
# every library and benchmark, and one with GoogleTest every test program; each
# is compiled once, by a target of its own, for the targets that reuse it.
# -DKORVANE_PCH=OFF builds without them, which shows a file that does not
# include what it uses.
option(KORVANE_PCH "Precompile the headers most files parse" ON)
set(KORVANE_PCH_HEADERS
  <vulkan/vulkan.hpp>
  <glm/vec2.hpp> <glm/vec4.hpp> <glm/mat4x4.hpp> <glm/geometric.hpp>
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <limits> <map> <memory>
  <optional> <set> <span> <sstream> <stdexcept> <string> <string_view>
  <type_traits> <typeindex> <unordered_map> <utility> <vector>)

# korvane_use_pch(TARGET LIBRARY|TEST)
function(korvane_use_pch target kind)
  if(NOT KORVANE_PCH)
    return()
  endif()
  set(holder KorvanePrecompiled${kind})
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/${holder}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "")
    endif()
    add_library(${holder} OBJECT ${source})
    target_link_libraries(${holder} PRIVATE KorvaneOptions)
    set(headers ${KORVANE_PCH_HEADERS})
    if(kind STREQUAL "TEST")
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# korvane_add_module(NAME SOURCES ... [DEPS ...] [PART Engine|Game])
# A static library for one engine or game subsystem. It joins the aggregate
# library (`Engine` or `Game`) named by PART, which the program links.
function(korvane_add_module name)
  cmake_parse_arguments(ARG "" "PART" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC KorvaneOptions ${ARG_DEPS})
  korvane_use_pch(${name} LIBRARY)
  if(NOT ARG_PART)
    set(ARG_PART Engine)
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVANE_${ARG_PART}_MODULES ${name})
endfunction()

# korvane_add_test(NAME SOURCES ... [LIBS ...] [GPU] [TIMEOUT s] [COST c] [SHARDS n] [OWN_STACK])
# Headless tests run under the sanitizers; GPU tests need a display (Xvfb) and
# run with the Khronos validation layer enabled. The label tells the test
# script which is which.
#
# A program's tests can be several CTest entries, so that no entry runs long
# and CTest spreads them over its jobs: OWN_STACK runs the suites named
# "*OwnStackTest" (GPU tests that build a rendering stack of their own) as the
# entry NAME.OwnStack, apart from the tests on the program's shared stack;
# SHARDS n splits those into NAME.Shard0 ... through GoogleTest's sharding.
# COST (CTest's estimate, in seconds) makes CTest start the long entries
# first. The target keeps its entries in the property KORVANE_TEST_ENTRIES.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "GPU;OWN_STACK" "TIMEOUT;COST;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT KORVANE_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE KorvaneOptions KorvaneTestSupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${KORVANE_ROOT}/Tests)
  korvane_use_pch(${name} TEST)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(env
    "KORVANE_SOURCE_DIR=${KORVANE_ROOT}"
    "KORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "SDL_AUDIODRIVER=dummy"
    # Leaks inside system libraries (X, the GPU driver) are not ours to fix.
    "LSAN_OPTIONS=suppressions=${KORVANE_ROOT}/Tools/lsan.supp:print_suppressions=0")
  if(ARG_GPU)
    set(labels gpu)
    list(APPEND env
      "VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation"
      "VK_LOADER_LAYERS_ENABLE=*validation*"
      "KORVANE_REQUIRE_VALIDATION=1")
  else()
    set(labels headless)
    list(APPEND env "SDL_VIDEODRIVER=dummy")
  endif()

  # A GPU program runs on an X display of its own: programs sharing a server
  # share its focus, and a focus loss pauses the game under test.
  set(launch $<TARGET_FILE:${name}>)
  if(ARG_GPU)
    set(launch ${KORVANE_ROOT}/Tools/own-display.sh $<TARGET_FILE:${name}>)
  endif()

  set(entries)
  set(filter)
  if(ARG_OWN_STACK)
    add_test(NAME ${name}.OwnStack COMMAND ${launch} --gtest_color=no --gtest_filter=*OwnStackTest.*)
    set_tests_properties(${name}.OwnStack PROPERTIES ENVIRONMENT "${env}")
    list(APPEND entries ${name}.OwnStack)
    set(filter --gtest_filter=-*OwnStackTest.*)
  endif()
  if(ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.Shard${shard} COMMAND ${launch} --gtest_color=no ${filter})
      set_tests_properties(${name}.Shard${shard} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
      list(APPEND entries ${name}.Shard${shard})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${launch} --gtest_color=no ${filter})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    list(APPEND entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_COST)
    set_tests_properties(${entries} PROPERTIES COST ${ARG_COST})
  endif()
  set_target_properties(${name} PROPERTIES KORVANE_TEST_ENTRIES "${entries}")
endfunction()

# korvane_add_benchmark(NAME SOURCES ... [LIBS ...])
# Benchmarks build in the optimised tree; CTest runs each once, briefly, so a
# broken benchmark fails the test command. Real figures come from running the
# executable by hand.
function(korvane_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KORVANE_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE KorvaneOptions ${ARG_LIBS} benchmark::benchmark)
  korvane_use_pch(${name} LIBRARY)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01)
  # A benchmark that skips with an error still exits 0: its message fails it.
  set_tests_properties(${name} PROPERTIES LABELS benchmark TIMEOUT 600 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
    ENVIRONMENT "KORVANE_SOURCE_DIR=${KORVANE_ROOT};SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()

# korvane_add_fuzzer(NAME SOURCES ... [LIBS ...] [CORPUS dir])
# libFuzzer targets, built only in the clang fuzz tree. CTest runs each for a
# bounded time from its seed corpus.
set(KORVANE_FUZZ_SECONDS 30 CACHE STRING "How long CTest runs each fuzzer")
if(KORVANE_FUZZ)
  # The fuzz tree builds only what the fuzzers need: `cmake --build --target fuzzers`.
  add_custom_target(fuzzers)
endif()
function(korvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT KORVANE_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE KorvaneOptions ${ARG_LIBS})
  add_dependencies(fuzzers ${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${KORVANE_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 ${work} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt.
function(korvane_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
