# Runs the fingerprint at several thread counts and on both instruction sets
# and fails unless every run prints the bytes of the one-thread run.
#   -DEMPREINTE=<program> -DORDRES=<n,n,...> -DFILS=<count;count;...>
string(REPLACE "," ";" FILS "${FILS}")
set(ENV{SOLVEURS_NUM_THREADS} 1)
unset(ENV{SOLVEURS_ISA})
execute_process(COMMAND ${EMPREINTE} ${ORDRES} OUTPUT_VARIABLE reference RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "one thread: exit status ${rc}")
endif()
foreach(isa best portable)
  if(isa STREQUAL "portable")
    set(ENV{SOLVEURS_ISA} portable)
  endif()
  foreach(fils ${FILS})
    set(ENV{SOLVEURS_NUM_THREADS} ${fils})
    execute_process(COMMAND ${EMPREINTE} ${ORDRES} OUTPUT_VARIABLE sortie RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT sortie STREQUAL reference)
      message(FATAL_ERROR "SOLVEURS_NUM_THREADS=${fils} (${isa} kernels), status ${rc}:\n${sortie}\n"
                          "one thread:\n${reference}")
    endif()
  endforeach()
endforeach()
message(STATUS "the same bits at ${FILS} threads, on both instruction sets:\n${reference}")
