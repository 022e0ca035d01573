# Helpers shared by every folder's CMakeLists.txt.
#
#   vestamo_library(DEPS <targets...> [SYSTEM_LIBS <libs...>] [TEST_DEPS <targets...>])
#
# builds the folder's *.cpp into the static library vestamo_<folder> (slashes become _), with the
# repository root as include directory (headers are included as "geometry/dpoint.h"), and, when the
# folder has tests/*.cpp, the test executable vestamo_<folder>_tests registered with CTest; when it
# has bench/*.cpp, the Google Benchmark executable vestamo_<folder>_bench (built, not run by CTest).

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

function(vestamo_target_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} vestamo_${name} PARENT_SCOPE)
endfunction()

function(vestamo_library)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  vestamo_target_name(lib)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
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
    gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "VESTAMO_DISPLAY=headless")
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
