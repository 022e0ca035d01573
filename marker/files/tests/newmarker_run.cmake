# The --new-marker command end to end: the shirt fixture makes a marker of one garment in its
# four sizes with every piece of every size (partners counted as their pieces), which --check
# reads back; a garment file that is not there is refused with exit status 1 and no file.
#   cmake -DPROGRAM=<marker> -DRESOURCE_FILE=<marker.rsrc> -DGARMENT=<file> -DWORK_DIR=<dir> -P
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{VESTAMO_RESOURCE_FILE} ${RESOURCE_FILE})
set(ENV{VESTAMO_DISPLAY} headless)
# The settings files the program writes go to the run's own folder, not the user's.
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/data)
execute_process(COMMAND ${PROGRAM} --new-marker ${GARMENT} --width 140 --out ${WORK_DIR}/X.MRK
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                WORKING_DIRECTORY ${WORK_DIR})
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK_DIR}/X.MRK)
  message(FATAL_ERROR "new marker: status ${code}, output '${out}', errors '${err}'")
endif()
execute_process(COMMAND ${PROGRAM} --check ${WORK_DIR}/X.MRK RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE err WORKING_DIRECTORY ${WORK_DIR})
# 8 pieces (FRONT and SLEEVE with their partners) in each of 4 sizes.
if(NOT code EQUAL 0 OR NOT out MATCHES "\"garments\": 1, .*\"pieces\": 32, \"sizes\": 4[,}]")
  message(FATAL_ERROR "check of the new marker: status ${code}, output '${out}', errors '${err}'")
endif()
execute_process(COMMAND ${PROGRAM} --new-marker ${WORK_DIR}/MISSING.GAR --out ${WORK_DIR}/Y.MRK
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                WORKING_DIRECTORY ${WORK_DIR})
if(NOT code EQUAL 1 OR EXISTS ${WORK_DIR}/Y.MRK OR NOT err MATCHES "MISSING.GAR")
  message(FATAL_ERROR "missing garment: status ${code}, output '${out}', errors '${err}'")
endif()
