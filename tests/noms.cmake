# Each function of the library's own interface under its two names: in the
# static library solveurs_nom strong (T) and nom weak (W), a program's own
# nom taking the place of the weak one; in the shared library both exported,
# the same way.
#   -DNM=<nm> -DSTATIQUE=<libsolveurs.a> -DPARTAGEE=<libsolveurs.so>
#   -DENTETES=<include/solveurs>
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/noms_interface.cmake)
noms_interface(${ENTETES} noms)

function(verifier fichier options)
  execute_process(COMMAND ${NM} ${options} ${fichier} OUTPUT_VARIABLE s RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm ${options} ${fichier} failed")
  endif()
  foreach(nom ${noms})
    foreach(attendu "T solveurs_${nom}" "W ${nom}")
      string(REGEX MATCH "(^|\n)[0-9a-f]* ${attendu}\n" trouve "${s}")
      if(NOT trouve)
        message(FATAL_ERROR "${fichier}: no \"${attendu}\"")
      endif()
    endforeach()
  endforeach()
endfunction()
verifier(${STATIQUE} --defined-only)
verifier(${PARTAGEE} "--dynamic;--defined-only")
list(LENGTH noms n)
message(STATUS "${n} functions, each strong as solveurs_<name> and weak under its short name")
