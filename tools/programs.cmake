# How each program (design, marker) is built, included from its folder's CMakeLists.txt:
#
#   vestamo_program(<name> DEPS <targets...>)
#
# builds the executable <name> from the folder's main.cpp (binary at <build>/<name>/<name>),
# compiles resources/<name>/*.txt with rescomp into <name>.rsrc beside it (rebuilt whenever a
# source or the compiler changes; the executable depends on it), and registers the start-up
# tests with CTest: without its resource file the program prints the two failure lines and
# exits 1; with it (named by the setting, or found beside the executable), it starts and stops
# with 0.
set(VESTAMO_EXPECT_RUN ${CMAKE_CURRENT_LIST_DIR}/expect_run.cmake)

function(vestamo_program name)
  # START_CODE and START_STDERR: what a start with the resource file ends with (0 and nothing
  # by default).
  cmake_parse_arguments(ARG "" "START_CODE;START_STDERR" "DEPS" ${ARGN})
  vestamo_sanitizer_environment()
  if(NOT DEFINED ARG_START_CODE)
    set(ARG_START_CODE 0)
  endif()
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vestamo_compile_options(${name})

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/${name}/*.txt)
  list(SORT sources)
  # Pictures the sources name (png "...") are read by the compiler too.
  file(GLOB images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/${name}/*.png)
  set(rsrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsrc)
  add_custom_command(OUTPUT ${rsrc}
    COMMAND rescomp -o ${rsrc} ${sources}
    DEPENDS rescomp ${sources} ${images}
    COMMENT "Compiling the resources of ${name}"
    VERBATIM)
  add_custom_target(${name}_resources DEPENDS ${rsrc})
  add_dependencies(${name} ${name}_resources)

  if(VESTAMO_TESTS)
    add_test(NAME ${name}_without_resource_file
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
              -DRESOURCE_FILE=${CMAKE_CURRENT_BINARY_DIR}/missing/${name}.rsrc
              -DEXPECT_CODE=1
              "-DEXPECT_STDERR=Can't open resource file.\nClick mouse to exit.\n"
              -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/runs/without_resource_file
              -P ${VESTAMO_EXPECT_RUN})
    add_test(NAME ${name}_with_resource_file
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DRESOURCE_FILE=${rsrc}
              -DEXPECT_CODE=${ARG_START_CODE} "-DEXPECT_STDERR=${ARG_START_STDERR}"
              -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/runs/with_resource_file
              -P ${VESTAMO_EXPECT_RUN})
    add_test(NAME ${name}_finds_resource_file_beside_itself
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DRESOURCE_FILE=
              -DEXPECT_CODE=${ARG_START_CODE} "-DEXPECT_STDERR=${ARG_START_STDERR}"
              -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/runs/finds_resource_file
              -P ${VESTAMO_EXPECT_RUN})

    # Whole-program tests in <folder>/tests/: they start the program themselves (its path and
    # its resource sources are compiled in) and read what it wrote.
    file(GLOB program_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(program_tests)
      find_package(PkgConfig REQUIRED)
      pkg_check_modules(PROGRAM_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
      add_executable(${name}_program_tests ${program_tests})
      target_link_libraries(${name}_program_tests PRIVATE PkgConfig::PROGRAM_TEST_PNG
                            GTest::gtest GTest::gtest_main)
      target_include_directories(${name}_program_tests PRIVATE ${PROJECT_SOURCE_DIR})
      target_compile_definitions(${name}_program_tests PRIVATE
        VESTAMO_PROGRAM="$<TARGET_FILE:${name}>"
        VESTAMO_RESOURCE_FILE="${rsrc}"
        VESTAMO_RESOURCE_SOURCES="${PROJECT_SOURCE_DIR}/resources/${name}")
      vestamo_compile_options(${name}_program_tests)
      vestamo_test_compile_options(${name}_program_tests)
      vestamo_test_pch(${name}_program_tests)
      vestamo_test_unity(${name}_program_tests)
      add_dependencies(${name}_program_tests ${name})
      # The cases are found when the tests run, after the sanitizer options were handed out.
      set(case_properties ENVIRONMENT "VESTAMO_DISPLAY=headless")
      if(VESTAMO_SANITIZER_ENV_MODIFICATION)
        list(APPEND case_properties ENVIRONMENT_MODIFICATION "${VESTAMO_SANITIZER_ENV_MODIFICATION}")
      endif()
      gtest_discover_tests(${name}_program_tests DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${case_properties})
      find_program(XVFB_RUN xvfb-run)
      if(XVFB_RUN)
        # The SDL backend under a virtual X server started for the test alone. Each SDL run takes
        # tens of seconds on a busy machine, so the runs are spread over three entries, each
        # within the time limit of its own.
        foreach(shard RANGE 2)
          set(sdl_test ${name}_sdl_under_xvfb_${shard})
          add_test(NAME ${sdl_test}
            COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                    $<TARGET_FILE:${name}_program_tests> --gtest_filter=SdlProgram.*)
          # xvfb-run -a picks its display number racily: two servers started together can take
          # the same one, so the tests that start one never run at the same time.
          set_tests_properties(${sdl_test} PROPERTIES RESOURCE_LOCK xvfb)
          set_tests_properties(${sdl_test} PROPERTIES ENVIRONMENT
            "VESTAMO_DISPLAY=sdl;GTEST_TOTAL_SHARDS=3;GTEST_SHARD_INDEX=${shard};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/display/tests/lsan_sdl.supp")
        endforeach()
      endif()
    endif()
  endif()
endfunction()
