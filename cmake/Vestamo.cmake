# Helpers shared by every folder's CMakeLists.txt.
#
#   vestamo_library(DEPS <targets...> [SYSTEM_LIBS <libs...>] [TEST_DEPS <targets...>]
#                   [PART_OF <library>] [TEST_SHARDS <n>])
#
# builds the folder's *.cpp into the static library vestamo_<folder> (slashes become _), with the
# repository root as include directory (headers are included as "geometry/dpoint.h"), and, when the
# folder has tests/*.cpp, the test executable vestamo_<folder>_tests registered with CTest; when it
# has bench/*.cpp, the Google Benchmark executable vestamo_<folder>_bench (built, not run by CTest).
#
# With PART_OF, the folder's sources go into <library>, shared by the folders of one layer that
# call each other (see layers.txt), and vestamo_<folder> is the name by which others link it.
# TEST_SHARDS splits a long test executable into n CTest tests (see vestamo_add_gtest).

set(VESTAMO_WARNINGS -Wall -Wextra)

function(vestamo_compile_options target)
  target_compile_options(${target} PRIVATE ${VESTAMO_WARNINGS})
  if(VESTAMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VESTAMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The engine's libraries are linked into libquarlex2.so: hidden visibility, so that only its
# textile_nesting_ exports leave the shared library. A folder of headers only has nothing to hide.
function(vestamo_engine_visibility target)
  get_target_property(kind ${target} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()

# Registers a GoogleTest executable with CTest: the process starts once and runs all its cases,
# so a test run spends its time testing rather than starting processes, and CTest still runs the
# executables in parallel. A failing case is named in the executable's output (shown by
# --output-on-failure). With SHARDS n, a long executable is split into n tests of its own
# (<target>_shard<i>, by GoogleTest's sharding), so that it does not hold up a parallel run alone.
function(vestamo_add_gtest target)
  cmake_parse_arguments(ARG "" "SHARDS" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(ARG_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${target}_shard${shard} COMMAND ${target} --gtest_color=no
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}_shard${shard} PROPERTIES ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};${ARG_ENVIRONMENT}")
  endforeach()
endfunction()

function(vestamo_target_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} vestamo_${name} PARENT_SCOPE)
endfunction()

function(vestamo_library)
  cmake_parse_arguments(ARG "" "PART_OF;TEST_SHARDS" "DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  vestamo_target_name(lib)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(ARG_PART_OF)
    if(NOT TARGET ${ARG_PART_OF})
      add_library(${ARG_PART_OF} STATIC)
      target_include_directories(${ARG_PART_OF} PUBLIC ${PROJECT_SOURCE_DIR})
      vestamo_compile_options(${ARG_PART_OF})
    endif()
    target_sources(${ARG_PART_OF} PRIVATE ${sources})
    target_link_libraries(${ARG_PART_OF} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
    add_library(${lib} INTERFACE)
    target_link_libraries(${lib} INTERFACE ${ARG_PART_OF})
  elseif(sources)
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
    vestamo_compile_options(${lib})
  else()
    # A folder of headers only (or not yet written): still a target others can name.
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  endif()
  set(VESTAMO_CURRENT_LIB ${lib} PARENT_SCOPE)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(VESTAMO_TESTS AND tests)
    add_executable(${lib}_tests ${tests})
    target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${lib}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(${lib}_tests PRIVATE
      VESTAMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VESTAMO_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
      VESTAMO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    vestamo_compile_options(${lib}_tests)
    vestamo_add_gtest(${lib}_tests SHARDS "${ARG_TEST_SHARDS}" ENVIRONMENT "VESTAMO_DISPLAY=headless")
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(VESTAMO_TESTS AND benches)
    find_package(benchmark REQUIRED)
    add_executable(${lib}_bench ${benches})
    target_link_libraries(${lib}_bench PRIVATE ${lib} ${ARG_TEST_DEPS} benchmark::benchmark_main)
    target_compile_definitions(${lib}_bench PRIVATE
      VESTAMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VESTAMO_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
    vestamo_compile_options(${lib}_bench)
  endif()
endfunction()
