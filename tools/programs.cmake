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
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vestamo_compile_options(${name})

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/${name}/*.txt)
  list(SORT sources)
  set(rsrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsrc)
  add_custom_command(OUTPUT ${rsrc}
    COMMAND rescomp -o ${rsrc} ${sources}
    DEPENDS rescomp ${sources}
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
              -P ${VESTAMO_EXPECT_RUN})
    add_test(NAME ${name}_with_resource_file
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DRESOURCE_FILE=${rsrc}
              -DEXPECT_CODE=0 -DEXPECT_STDERR= -P ${VESTAMO_EXPECT_RUN})
    add_test(NAME ${name}_finds_resource_file_beside_itself
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DRESOURCE_FILE=
              -DEXPECT_CODE=0 -DEXPECT_STDERR= -P ${VESTAMO_EXPECT_RUN})
  endif()
endfunction()
