# Runs one program headless and checks how it ended (a CTest script, run with cmake -P):
#
#   -DPROGRAM=<executable> -DRESOURCE_FILE=<path> -DEXPECT_CODE=<exit code> -DEXPECT_STDERR=<text>
#   -DWORK_DIR=<folder>
#
# The program gets VESTAMO_DISPLAY=headless and VESTAMO_RESOURCE_FILE=<path> (without RESOURCE_FILE
# the setting is removed, so the program looks beside itself), and configuration, data and runtime
# folders of its own under WORK_DIR (emptied first), so it never touches the user's profile or
# meets another run's instance; its exit code must be EXPECT_CODE and its standard error exactly
# EXPECT_STDERR.
if(RESOURCE_FILE)
  set(resource_setting VESTAMO_RESOURCE_FILE=${RESOURCE_FILE})
else()
  set(resource_setting --unset=VESTAMO_RESOURCE_FILE)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/config ${WORK_DIR}/data ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=VESTAMO_EVENT_SCRIPT ${resource_setting}
          VESTAMO_DISPLAY=headless XDG_CONFIG_HOME=${WORK_DIR}/config
          XDG_DATA_HOME=${WORK_DIR}/data XDG_RUNTIME_DIR=${WORK_DIR}/runtime ${PROGRAM}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
if(NOT code STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "${PROGRAM} ended with ${code}, expected ${EXPECT_CODE}; standard error:\n${err}")
endif()
if(NOT err STREQUAL "${EXPECT_STDERR}")
  message(FATAL_ERROR "${PROGRAM} wrote on standard error:\n[${err}]\nexpected:\n[${EXPECT_STDERR}]")
endif()
