# Runs PROGRAMME with ARGUMENTS (separated by commas) and fails unless its
# exit status is 0 and its standard output is exactly the file ATTENDU.
string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PROGRAMME} ${arguments} OUTPUT_VARIABLE sortie RESULT_VARIABLE statut)
if(NOT statut EQUAL 0)
  message(FATAL_ERROR "${PROGRAMME} ended with status ${statut}")
endif()
file(READ ${ATTENDU} attendu)
if(NOT sortie STREQUAL attendu)
  message(FATAL_ERROR "${PROGRAMME}: output differs from ${ATTENDU}:\n${sortie}")
endif()
