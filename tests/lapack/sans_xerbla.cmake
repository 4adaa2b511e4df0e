# A program without xerbla_ or cblas_xerbla (sans_xerbla.c): LAPACK's line
# on stderr for the Fortran routine, one line naming the CBLAS routine and
# the argument's position for CBLAS, and the program goes on to its end.
execute_process(COMMAND ${PROGRAMME} OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE rc)
set(attendu_sortie "dgetrf info=-4 untouched=1\ncblas_dtrsv untouched=1\ncontinued\n")
set(ligne_lapack " ** On entry to DGETRF parameter number  4 had an illegal value\n")
string(FIND "${erreurs}" "${ligne_lapack}" position)
string(REGEX MATCHALL "[^\n]*\n" lignes "${erreurs}")
list(LENGTH lignes nombre)
if(NOT rc EQUAL 0 OR NOT sortie STREQUAL attendu_sortie OR NOT position EQUAL 0 OR NOT nombre EQUAL 2
   OR NOT erreurs MATCHES "\n[^\n]*7[^\n]*cblas_dtrsv[^\n]*\n$|\n[^\n]*cblas_dtrsv[^\n]*7[^\n]*\n$")
  message(FATAL_ERROR "status ${rc}\nstdout:\n${sortie}\nstderr:\n${erreurs}")
endif()
message(STATUS "stderr:\n${erreurs}stdout:\n${sortie}")
