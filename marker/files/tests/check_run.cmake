# The --check command end to end: the checked-in fixture prints its version and counts and
# exits 0 (with the layout check's verdict: the rich fixture's made-up places overlap); the same
# file cut in half is refused with its message and exits 1.
#   cmake -DPROGRAM=<marker> -DRESOURCE_FILE=<marker.rsrc> -DFIXTURE=<file> -DWORK_DIR=<dir>
#         -DEXPECTED_FILE=<file holding the expected line> -P
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{VESTAMO_RESOURCE_FILE} ${RESOURCE_FILE})
set(ENV{VESTAMO_DISPLAY} headless)
# The settings files the program writes go to the run's own folder, not the user's.
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/data)
execute_process(COMMAND ${PROGRAM} --check ${FIXTURE} RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err WORKING_DIRECTORY ${WORK_DIR})
file(READ ${EXPECTED_FILE} expected)
if(NOT code EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "whole fixture: status ${code}, output '${out}', errors '${err}'")
endif()
file(SIZE ${FIXTURE} size)
math(EXPR half "${size} / 2")
execute_process(COMMAND head -c ${half} ${FIXTURE} OUTPUT_FILE ${WORK_DIR}/half.MRK
                RESULT_VARIABLE cut)
if(NOT cut EQUAL 0)
  message(FATAL_ERROR "could not cut the fixture")
endif()
execute_process(COMMAND ${PROGRAM} --check ${WORK_DIR}/half.MRK RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE err WORKING_DIRECTORY ${WORK_DIR})
if(NOT code EQUAL 1 OR NOT out STREQUAL "{\"refused\": 0, \"text\": \"EOF problem\"}\n")
  message(FATAL_ERROR "half fixture: status ${code}, output '${out}', errors '${err}'")
endif()
