# Runs one program headless and checks how it ended (a CTest script, run with cmake -P):
#
#   -DPROGRAM=<executable> -DRESOURCE_FILE=<path> -DEXPECT_CODE=<exit code> -DEXPECT_STDERR=<text>
#
# The program gets VESTAMO_DISPLAY=headless and VESTAMO_RESOURCE_FILE=<path> (without RESOURCE_FILE
# the setting is removed, so the program looks beside itself); its exit code must be EXPECT_CODE
# and its standard error exactly EXPECT_STDERR.
if(RESOURCE_FILE)
  set(resource_setting VESTAMO_RESOURCE_FILE=${RESOURCE_FILE})
else()
  set(resource_setting --unset=VESTAMO_RESOURCE_FILE)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${resource_setting} VESTAMO_DISPLAY=headless ${PROGRAM}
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
