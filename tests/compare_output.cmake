# Runs PROGRAM (and, if EXTRA_ARGUMENTS is set, PROGRAM with those arguments,
# which it must ignore) and requires exit status 0 and standard output
# identical to the file EXPECTED, byte for byte. The output goes to the file
# OUTPUT, in the build tree.
file(READ "${EXPECTED}" expected HEX)
set(runs "none")
if(DEFINED EXTRA_ARGUMENTS)
  list(APPEND runs "${EXTRA_ARGUMENTS}")
endif()
set(output "${OUTPUT}")
foreach(run IN LISTS runs)
  if(run STREQUAL "none")
    set(arguments "")
  else()
    string(REPLACE " " ";" arguments "${run}")
  endif()
  execute_process(COMMAND "${PROGRAM}" ${arguments}
    OUTPUT_FILE "${output}" RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} ${arguments} exited with ${status}")
  endif()
  file(READ "${output}" actual HEX)
  if(NOT actual STREQUAL expected)
    execute_process(COMMAND diff "${EXPECTED}" "${output}")
    message(FATAL_ERROR "output of ${PROGRAM} ${arguments} differs from ${EXPECTED}")
  endif()
endforeach()
