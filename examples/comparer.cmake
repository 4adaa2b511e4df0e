# Runs PROGRAMME with ARGUMENTS (separated by commas) and fails unless its
# exit status is STATUT (0 when not given), its standard output is exactly
# the file ATTENDU (or empty when not given) and, when ERREUR is given, its
# standard error is exactly ERREUR and a line feed.
string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PROGRAMME} ${arguments} OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE statut)
if(NOT DEFINED STATUT)
  set(STATUT 0)
endif()
if(NOT statut EQUAL STATUT)
  message(FATAL_ERROR "${PROGRAMME} ended with status ${statut} instead of ${STATUT}:\n${erreurs}")
endif()
set(attendu "")
if(DEFINED ATTENDU)
  file(READ ${ATTENDU} attendu)
endif()
if(NOT sortie STREQUAL attendu)
  message(FATAL_ERROR "${PROGRAMME}: output differs from ${ATTENDU}:\n${sortie}")
endif()
if(DEFINED ERREUR AND NOT erreurs STREQUAL "${ERREUR}\n")
  message(FATAL_ERROR "${PROGRAMME}: standard error is\n${erreurs}\ninstead of\n${ERREUR}")
endif()
