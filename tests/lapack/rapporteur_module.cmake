# The reports of rapporteur_module: the module's bad call to its own
# reporter, nothing from the library for it; once the module is unloaded,
# the program's to the library's line.   -DPROGRAMME=<program> -DMODULE=<module>
execute_process(COMMAND ${PROGRAMME} ${MODULE} OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE rc)
set(sortie_attendue "module: 1 report(s), DGETRF 4\nprogram: info -4\n")
set(erreurs_attendues " ** On entry to DGETRF parameter number  4 had an illegal value\n")
if(NOT rc EQUAL 0 OR NOT sortie STREQUAL sortie_attendue OR NOT erreurs STREQUAL erreurs_attendues)
  message(FATAL_ERROR "status ${rc}\nstdout:\n${sortie}\nstderr:\n${erreurs}")
endif()
message(STATUS "the module's reporter received its report, the program's went to the library's line")
