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
#
# Fuzz entry points: each fuzz/fuzz_<name>.cpp defines int fuzz_<name>(const uint8_t *, size_t),
# which feeds one input to the code it drives. They go into vestamo_<folder>_fuzz; with
# VESTAMO_FUZZ (clang) each also becomes the libFuzzer executable fuzz_<name>, and the replay test
# of the tests (vestamo_fuzz_replay, see vestamo_fuzz_replay_test) feeds it every file of
# fuzz/<name>/corpus/ and fuzz/<name>/regressions/ without clang.

set(VESTAMO_WARNINGS -Wall -Wextra)

# The product's code in a sanitized tree is compiled with some optimisation
# (VESTAMO_SANITIZED_OPT, a debug build's -O0 when empty): the tests spend most of their time in
# it, and unoptimised code under AddressSanitizer checks every local it keeps on the stack. The
# test files stay at -O0 (see vestamo_test_compile_options), where the optimiser would only make
# their compile dearer. -Og: the tests of the nesting engine run in half the time, as with -O1,
# and the product's objects compile a fifth dearer where -O1 costs twice the time. The warnings
# that depend on what the optimiser knows of a value come out wrong there, because the
# sanitizers' checks hide the ranges of loop counters (`snprintf` of "COM%d" for 1 to 16 is said
# to write 11 digits): -Wformat-truncation is left to the release tree, which treats it as an
# error with the full view of the optimiser.
#
# The debug information of the product's code in a sanitized tree is line tables only
# (VESTAMO_SANITIZED_DEBUG, the debug build's -g when empty): the sanitizers' reports and a
# debugger's backtraces keep every file, line and inlined call; a debugger shows no local
# variables. The full information made the product's objects a third dearer to compile (a cold
# two-processor build: 1616 s against 1184 s) and nearly twice the size for the linker to copy.
set(VESTAMO_SANITIZED_OPT "-Og" CACHE STRING "Optimisation of the product's code in a sanitized debug tree")
set(VESTAMO_SANITIZED_DEBUG "-g1" CACHE STRING "Debug information of the product's code in a sanitized debug tree")
function(vestamo_compile_options target)
  target_compile_options(${target} PRIVATE ${VESTAMO_WARNINGS})
  if(VESTAMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VESTAMO_SANITIZE AND VESTAMO_SANITIZED_OPT)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:${VESTAMO_SANITIZED_OPT};-Wno-format-truncation>")
  endif()
  if(VESTAMO_SANITIZE AND VESTAMO_SANITIZED_DEBUG)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:${VESTAMO_SANITIZED_DEBUG}>")
  endif()
endfunction()

# Fuzzing instruments every library for coverage; the fuzz executables add libFuzzer's main.
if(VESTAMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VESTAMO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
elseif(VESTAMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every test of a sanitized tree runs with the sanitizer options below, merged into whatever
# ASAN_OPTIONS the caller or the test's own ENVIRONMENT gives (theirs come after ours, so they
# win where both name an option).
# - handle_sigill=1: test files stop on undefined behaviour with a trap (see
#   vestamo_test_compile_options); AddressSanitizer then reports the trap with its stack.
# - intercept_tls_get_addr=0: the __tls_get_addr interceptor of the sanitizer runtime that comes
#   with GCC up to 13 takes a dynamic TLS block for an old glibc's block header and hands
#   LeakSanitizer a bogus range; on a small machine (two processors) the leak check at exit then
#   dies with "Tracer caught signal 11". The option can go once the build's GCC is 14 or later,
#   whose runtime has the fix.
set(VESTAMO_SANITIZER_ENV_MODIFICATION "")
if(VESTAMO_SANITIZE)
  set(asan_options handle_sigill=1)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    list(APPEND asan_options intercept_tls_get_addr=0)
  endif()
  list(JOIN asan_options ":" asan_options)
  set(VESTAMO_SANITIZER_ENV_MODIFICATION "ASAN_OPTIONS=path_list_prepend:${asan_options}")
endif()

# Gives every test of the current directory the options above, at the end of the directory's
# CMakeLists.txt, so that tests added there in any way (add_test, vestamo_add_gtest) get them.
# Called by vestamo_library, vestamo_add_gtest and vestamo_program; scheduled once a directory.
function(vestamo_sanitizer_environment)
  vestamo_test_costs()
  if(NOT VESTAMO_SANITIZER_ENV_MODIFICATION)
    return()
  endif()
  get_property(scheduled DIRECTORY PROPERTY VESTAMO_SANITIZER_ENV_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY VESTAMO_SANITIZER_ENV_SCHEDULED TRUE)
    cmake_language(DEFER CALL vestamo_apply_sanitizer_environment)
  endif()
endfunction()

function(vestamo_apply_sanitizer_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "${VESTAMO_SANITIZER_ENV_MODIFICATION}")
  endforeach()
endfunction()

# What the longest tests cost (cmake/test_costs.txt: seconds and the test's name), so that CTest
# starts them first in a tree that has no timings of its own yet. The cases a test executable
# lists when the tests run are only known to CTest then: every directory with tests reads the
# table at that time too, after the lists of its own executables (CTest ignores the names it
# does not know).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/test_costs.txt VESTAMO_TEST_COST_LINES REGEX "^[0-9]")
# A changed table configures the tree again (file(STRINGS) alone would leave it stale).
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_costs.txt)
set(VESTAMO_TEST_COSTS_SCRIPT ${PROJECT_BINARY_DIR}/test_costs.cmake)
set(costs "# Written by cmake/Vestamo.cmake from cmake/test_costs.txt.\n")
foreach(line IN LISTS VESTAMO_TEST_COST_LINES)
  if(line MATCHES "^([0-9]+) (.+)$")
    string(APPEND costs "set_tests_properties([=[${CMAKE_MATCH_2}]=] PROPERTIES COST ${CMAKE_MATCH_1})\n")
  endif()
endforeach()
file(WRITE ${VESTAMO_TEST_COSTS_SCRIPT} "${costs}")

function(vestamo_test_costs)
  get_property(scheduled DIRECTORY PROPERTY VESTAMO_TEST_COSTS_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY VESTAMO_TEST_COSTS_SCHEDULED TRUE)
    cmake_language(DEFER CALL vestamo_apply_test_costs)
  endif()
endfunction()

function(vestamo_apply_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(line IN LISTS VESTAMO_TEST_COST_LINES)
    if(line MATCHES "^([0-9]+) (.+)$" AND CMAKE_MATCH_2 IN_LIST tests)
      set_tests_properties(${CMAKE_MATCH_2} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${VESTAMO_TEST_COSTS_SCRIPT})
endfunction()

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
  vestamo_sanitizer_environment()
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

# How test files are compiled (every test executable calls this). With VESTAMO_LEAN_TESTS (on
# by default) they carry line tables only (-g1: stacks and reports keep their files and lines; a
# debugger shows no local variables of a test body) and, in a sanitized tree, stop on undefined
# behaviour with a trap instead of calling the sanitizer's reporting routine
# (-fsanitize-undefined-trap-on-error; AddressSanitizer reports the trap with its stack, see
# handle_sigill above). Both are for a cold two-core `make test`: the checks of GoogleTest's and
# the standard library's templates, instantiated anew in every test file, are most of a test
# file's compile, and the reporting calls with their source records made them a fifth dearer.
# Every check of the undefined-behaviour sanitizer stays, except the dynamic-type check (vptr),
# which GCC cannot trap: the test files' own polymorphic classes are GoogleTest's fixtures. The
# product's code keeps every check with its message.
option(VESTAMO_LEAN_TESTS "Test files with line tables only and trapping undefined-behaviour checks" ON)
function(vestamo_test_compile_options target)
  if(VESTAMO_SANITIZE AND VESTAMO_SANITIZED_OPT)
    # After vestamo_compile_options' optimisation of the product's code: the last -O holds.
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  if(NOT VESTAMO_LEAN_TESTS)
    return()
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-g1>)
  if(VESTAMO_SANITIZE AND NOT VESTAMO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fsanitize-undefined-trap-on-error)
  endif()
endfunction()

# Test executables of many files precompile GoogleTest and the standard headers most tests use:
# parsing them is about a quarter of compiling a test file under the sanitizers. Each target has
# its own precompiled header (about 100 MB with debug information), built with its own flags so
# that it is valid for all its files; below VESTAMO_PCH_MIN_FILES files building it costs more
# than it saves.
option(VESTAMO_PCH "Precompile the headers every test file includes" ON)
set(VESTAMO_PCH_MIN_FILES 8)
set(VESTAMO_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cstdint> <cstdio> <cstdlib> <cstring>
    <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)

#
# The header also declares extern the class templates of cmake/test_instances/instances.inc
# (strings, vectors, maps, regular expressions, the JSON value), which the library
# vestamo_test_instances, linked to every target with the header, compiles once with the test
# files' flags. Instantiated in each test file, their members were up to two fifths of the
# processor time of a test file that reads JSON or matches a regular expression.
function(vestamo_test_pch target)
  if(NOT VESTAMO_PCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS VESTAMO_PCH_MIN_FILES)
    return()
  endif()
  # Only where the test files or their helpers use regular expressions or JSON: elsewhere the
  # larger header cost more to build than the strings and vectors alone saved (cold two-core
  # build: the nesting engine's and the database's test objects an eighth to a quarter cheaper,
  # the precompiled headers of all twenty targets together about 140 s dearer).
  set(uses FALSE)
  set(dirs "")
  foreach(source IN LISTS sources)
    get_filename_component(dir ${source} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE files ${dir}/*.cpp ${dir}/*.h)
    foreach(file IN LISTS files)
      file(STRINGS ${file} hits REGEX "#include <regex>|nlohmann" LIMIT_COUNT 1)
      if(hits)
        set(uses TRUE)
        break()
      endif()
    endforeach()
    if(uses)
      break()
    endif()
  endforeach()
  if(NOT uses)
    target_precompile_headers(${target} PRIVATE ${VESTAMO_TEST_PCH_HEADERS})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${VESTAMO_TEST_PCH_HEADERS}
                            ${PROJECT_SOURCE_DIR}/cmake/test_instances/extern.h)
  target_link_libraries(${target} PRIVATE vestamo_test_instances)
endfunction()

# Test files compiled together: cmake/unity_groups.txt (written by scripts/unity_groups.py)
# lists, for each test executable of several files, groups of its files that compile as one file;
# each group is one compiler run, so what every test file pulls in (GoogleTest's and the standard
# library's templates, instantiated and instrumented anew in every object file) is compiled once a
# group. It takes about a third off the sanitized build's processor time, which a cold two-core
# `make test` needs to stay within its half hour. A file that compiles in its group can still mean
# something else there (a call that picks another file's helper of the same name, a macro of
# another file): scripts/unity_check.py compiles every grouped file alone and in its group and
# keeps a file in its group only where every function and constant it defines is the same code
# in both. Run both scripts after adding, removing or changing the helpers of a grouped test
# file. A group also changes the order in which the cases run; executables with cases that
# depend on what earlier cases left are not grouped (see scripts/unity_groups.py). A file not
# listed is compiled alone.
# -Wsubobject-linkage warns of types in anonymous namespaces of included files, which every
# grouped test file is; it is meant for headers and is off for grouped targets only.
# (An option VESTAMO_UNITY was on for a while, unchecked; the option has had its own name since.)
option(VESTAMO_UNITY_GROUPS "Compile the test files in the groups of cmake/unity_groups.txt" ON)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_groups.txt VESTAMO_UNITY_LINES REGEX "^[^#]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unity_groups.txt)

function(vestamo_test_unity target)
  if(NOT VESTAMO_UNITY_GROUPS)
    return()
  endif()
  set(grouped FALSE)
  foreach(line IN LISTS VESTAMO_UNITY_LINES)
    if(NOT line MATCHES "^${target} ([0-9]+) (.+)$")
      continue()
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${CMAKE_MATCH_1})
    set(grouped TRUE)
  endforeach()
  if(grouped)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Made here, in the top directory, which has no layer: every test target of every layer may
# link it.
if(VESTAMO_TESTS AND VESTAMO_PCH)
  add_library(vestamo_test_instances STATIC
    ${CMAKE_CURRENT_LIST_DIR}/test_instances/instances.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_instances/instances_json.cpp)
  vestamo_compile_options(vestamo_test_instances)
  vestamo_test_compile_options(vestamo_test_instances)
endif()

function(vestamo_target_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} vestamo_${name} PARENT_SCOPE)
endfunction()

function(vestamo_library)
  cmake_parse_arguments(ARG "" "PART_OF;TEST_SHARDS" "DEPS;SYSTEM_LIBS;TEST_DEPS" ${ARGN})
  vestamo_sanitizer_environment()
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
    vestamo_test_compile_options(${lib}_tests)
    vestamo_test_pch(${lib}_tests)
    vestamo_test_unity(${lib}_tests)
    vestamo_add_gtest(${lib}_tests SHARDS "${ARG_TEST_SHARDS}" ENVIRONMENT "VESTAMO_DISPLAY=headless")
  endif()

  vestamo_fuzz_entries(${lib})

  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(VESTAMO_TESTS AND benches)
    find_package(benchmark REQUIRED)
    # A sanitized or thread-checked tree runs tests, not benchmarks: there the benchmarks are
    # built only when named (make bench builds them optimised in a tree of their own).
    if(VESTAMO_SANITIZE OR VESTAMO_TSAN)
      add_executable(${lib}_bench EXCLUDE_FROM_ALL ${benches})
    else()
      add_executable(${lib}_bench ${benches})
    endif()
    set_property(GLOBAL APPEND PROPERTY VESTAMO_BENCH_TARGETS ${lib}_bench)
    target_link_libraries(${lib}_bench PRIVATE ${lib} ${ARG_TEST_DEPS} benchmark::benchmark_main)
    target_compile_definitions(${lib}_bench PRIVATE
      VESTAMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VESTAMO_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
    vestamo_compile_options(${lib}_bench)
  endif()
endfunction()

# The target `benchmarks`: every benchmark executable of the tree and what it links, and no
# test, so that `make bench` builds no more than it runs. Called once, after every folder has
# joined the build.
function(vestamo_benchmarks_target)
  get_property(benches GLOBAL PROPERTY VESTAMO_BENCH_TARGETS)
  if(benches)
    add_custom_target(benchmarks DEPENDS ${benches})
  endif()
endfunction()

# The fuzz entry points of the current folder (see the top of this file).
function(vestamo_fuzz_entries lib)
  file(GLOB entries CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  if(NOT entries OR NOT (VESTAMO_TESTS OR VESTAMO_FUZZ))
    return()
  endif()
  add_library(${lib}_fuzz STATIC ${entries})
  target_link_libraries(${lib}_fuzz PUBLIC ${lib})
  vestamo_compile_options(${lib}_fuzz)
  foreach(entry IN LISTS entries)
    get_filename_component(stem ${entry} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" name ${stem})
    set_property(GLOBAL APPEND PROPERTY VESTAMO_FUZZ_NAMES ${name})
    set_property(GLOBAL APPEND PROPERTY VESTAMO_FUZZ_LIBS ${lib}_fuzz)
    set_property(GLOBAL APPEND PROPERTY VESTAMO_FUZZ_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    if(VESTAMO_FUZZ)
      add_executable(${stem} ${PROJECT_SOURCE_DIR}/cmake/fuzz/libfuzzer_main.cpp)
      target_compile_definitions(${stem} PRIVATE VESTAMO_FUZZ_ENTRY=${stem})
      target_link_libraries(${stem} PRIVATE ${lib}_fuzz)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
      vestamo_compile_options(${stem})
    endif()
  endforeach()
endfunction()

# The replay test: every fuzz entry point of the tree fed every file of its corpus and its
# regressions, built like the other tests (gcc, sanitizers), so CI replays every input that ever
# failed without clang. Called once, after every folder has joined the build.
function(vestamo_fuzz_replay_test)
  get_property(names GLOBAL PROPERTY VESTAMO_FUZZ_NAMES)
  get_property(libs GLOBAL PROPERTY VESTAMO_FUZZ_LIBS)
  get_property(dirs GLOBAL PROPERTY VESTAMO_FUZZ_DIRS)
  if(NOT VESTAMO_TESTS OR NOT names)
    return()
  endif()
  set(table "")
  foreach(name dir IN ZIP_LISTS names dirs)
    string(APPEND table "VESTAMO_FUZZ_ENTRY(${name}, \"${dir}\")\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz/fuzz_entries.inc.new "${table}")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/fuzz/fuzz_entries.inc.new
       ${PROJECT_BINARY_DIR}/fuzz/fuzz_entries.inc ONLY_IF_DIFFERENT)
  list(REMOVE_DUPLICATES libs)
  add_executable(vestamo_fuzz_replay ${PROJECT_SOURCE_DIR}/cmake/fuzz/replay_test.cpp)
  target_include_directories(vestamo_fuzz_replay PRIVATE ${PROJECT_BINARY_DIR}/fuzz)
  target_link_libraries(vestamo_fuzz_replay PRIVATE ${libs} GTest::gtest GTest::gtest_main)
  vestamo_compile_options(vestamo_fuzz_replay)
  vestamo_test_compile_options(vestamo_fuzz_replay)
  vestamo_test_pch(vestamo_fuzz_replay)
  vestamo_add_gtest(vestamo_fuzz_replay ENVIRONMENT "VESTAMO_DISPLAY=headless")
endfunction()
