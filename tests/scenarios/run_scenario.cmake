# Runs one scenario with romp-sim: it passes when the script runs to its end (status 0). A
# script with the comment line "# ends: the toy leaves" must also end with the toy leaving:
# its last output line is "exit" (leaving earlier, with lines still to run, fails anyway).
# Inputs: RUNNER, SCRIPT, WORKDIR.
execute_process(COMMAND ${RUNNER} ${SCRIPT} WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${SCRIPT}: exit status ${rc}")
endif()
file(STRINGS ${SCRIPT} leaves REGEX "^# ends: the toy leaves$")
if(leaves AND NOT out MATCHES "(^|\n)exit\n$")
  message(FATAL_ERROR "${SCRIPT}: the toy did not leave at the end")
endif()
