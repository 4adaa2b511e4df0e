# Checks what the two relocatable objects define and leave undefined.
#   -DNM=<nm> -DCALCULS=<objet_calculs.o> -DPRINCIPAL=<objet_principal.o>
#   -DENTETES=<include/solveurs> -DCOEUR=<src/coeur_noms_courts.h>
#   -DCOEUR_COURT=<a matrix core built with the short names alone>
cmake_minimum_required(VERSION 3.25)
function(symboles fichier option sortie)
  execute_process(COMMAND ${NM} ${option} ${fichier} OUTPUT_VARIABLE s RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm ${fichier} failed")
  endif()
  set(${sortie} "${s}" PARENT_SCOPE)
endfunction()

# nom in nm's list with one of the kinds `types` (T strong, W weak, U
# undefined; "A-Za-z" any).
function(exiger liste types nom quoi)
  string(REGEX MATCH "(^|\n)[0-9a-f ]*[${types}] ${nom}\n" trouve "${liste}")
  if(NOT trouve)
    message(FATAL_ERROR "${quoi}: ${nom} missing (as [${types}])")
  endif()
endfunction()

function(exclure liste nom quoi)
  string(REGEX MATCH "(^|\n)[0-9a-f ]*[A-Za-z] ${nom}\n" trouve "${liste}")
  if(trouve)
    message(FATAL_ERROR "${quoi} ${nom}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/noms_interface.cmake)
noms_interface(${ENTETES} noms_courts)

# The matrix core's names, as the solvers' unit calls them.
file(STRINGS ${COEUR} definitions REGEX "^#define solveurs_")
set(noms_coeur "")
foreach(d ${definitions})
  string(REGEX REPLACE "^#define solveurs_([A-Za-z]+) .*" "\\1" nom "${d}")
  list(APPEND noms_coeur ${nom})
endforeach()
if(NOT "constructMatrice" IN_LIST noms_coeur OR NOT "printMatrice" IN_LIST noms_coeur)
  message(FATAL_ERROR "the matrix core's names not read from ${COEUR}: ${noms_coeur}")
endif()

# The solvers' unit: each of its functions strong under the prefixed name
# and weak under the short one; every call it makes to the matrix core by
# the short name, never by the prefixed one; no other short name called.
symboles(${CALCULS} --defined-only calculs_def)
symboles(${CALCULS} --undefined-only calculs_undef)
foreach(f solinf solsup Cholesky ResolutionCholesky FactLU resolutionLU resolutionLU2 inverse FactLUPivot
          resolutionLUPivot resolutionLUPivot2 inversePivot trigGauss ResolutionGauss)
  exiger("${calculs_def}" T solveurs_${f} "objet_calculs.o defines strong")
  exiger("${calculs_def}" W ${f} "objet_calculs.o defines weak")
endforeach()
foreach(f constructMatrice freeMatrice copy id isTriangInf isTriangSup isSquare getMath setMath set)
  exiger("${calculs_undef}" U ${f} "objet_calculs.o leaves undefined")
endforeach()
exiger("${calculs_undef}" U sqrt "objet_calculs.o leaves undefined")
foreach(f ${noms_courts})
  exclure("${calculs_undef}" solveurs_${f} "objet_calculs.o calls a prefixed name:")
  if(NOT f IN_LIST noms_coeur)
    exclure("${calculs_undef}" ${f} "objet_calculs.o calls a short name outside the matrix core:")
  endif()
endforeach()
foreach(f constructMatrice solveurs_constructMatrice loadFromFile solveurs_loadFromFile printMatrice main)
  exclure("${calculs_def}" ${f} "objet_calculs.o must not define")
endforeach()

# The entry's unit, a client of the interface under its short names.
symboles(${PRINCIPAL} --defined-only principal_def)
symboles(${PRINCIPAL} --undefined-only principal_undef)
foreach(f main generateMatrice computeTimes)
  exiger("${principal_def}" A-Za-z ${f} "objet_principal.o defines")
endforeach()
foreach(f loadFromFile printMatrice freeMatrice multiply constructMatrice Cholesky ResolutionCholesky resolutionLU clock)
  exiger("${principal_undef}" U ${f} "objet_principal.o leaves undefined")
endforeach()
foreach(f Cholesky solveurs_Cholesky solinf solveurs_solinf constructMatrice solveurs_constructMatrice)
  exclure("${principal_def}" ${f} "objet_principal.o must not define")
endforeach()
# The matrix core the solvers' object is tested on: the short names, not
# the prefixed ones.
symboles(${COEUR_COURT} --defined-only coeur_def)
foreach(f ${noms_coeur})
  exiger("${coeur_def}" T ${f} "the matrix core of short names defines")
  exclure("${coeur_def}" solveurs_${f} "the matrix core of short names must not define")
endforeach()
message(STATUS "objects define and leave undefined what they should")
