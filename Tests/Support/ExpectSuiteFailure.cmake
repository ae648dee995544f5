# Runs a test executable that must fail the way a test run fails: exit code 1,
# the expected reason in its output, and the run's closing summary, which a
# crash in a tear-down never reaches.
#   cmake -DCOMMAND=<executable;args> -DREASON=<text> -P ExpectSuiteFailure.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(FIND "${output}" "${REASON}" reasonAt)
string(REGEX MATCH "tests? from [0-9]+ test suites? ran" summary "${output}")
if(NOT result STREQUAL "1" OR reasonAt EQUAL -1 OR NOT summary)
  message(FATAL_ERROR "expected a failed run (exit code 1) that names \"${REASON}\" and ends with its summary; "
                      "got exit code \"${result}\":\n${output}")
endif()
