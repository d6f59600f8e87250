# Runs PROGRAM, with and without arguments (which it ignores), and requires
# exit status 0 and standard output identical to the file EXPECTED, byte for
# byte.
file(READ "${EXPECTED}" expected HEX)
foreach(arguments IN ITEMS "" "--help;extra")
  execute_process(COMMAND "${PROGRAM}" ${arguments}
    OUTPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/actual-output"
    RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} ${arguments} exited with ${status}")
  endif()
  file(READ "${CMAKE_CURRENT_BINARY_DIR}/actual-output" actual HEX)
  if(NOT actual STREQUAL expected)
    file(READ "${CMAKE_CURRENT_BINARY_DIR}/actual-output" text)
    message(FATAL_ERROR "output of ${PROGRAM} ${arguments} differs from ${EXPECTED}:\n${text}")
  endif()
endforeach()
