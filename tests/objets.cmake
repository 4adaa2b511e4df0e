# Checks what the two relocatable objects define and leave undefined.
#   -DNM=<nm> -DCALCULS=<objet_calculs.o> -DPRINCIPAL=<objet_principal.o>
#   -DENTETES=<include/solveurs>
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

# The solvers' unit: each of its functions strong under the prefixed name
# and weak under the short one; every call it makes to the matrix core by
# the prefixed name, never by a short name that a program may define.
symboles(${CALCULS} --defined-only calculs_def)
symboles(${CALCULS} --undefined-only calculs_undef)
foreach(f solinf solsup Cholesky ResolutionCholesky FactLU resolutionLU resolutionLU2 inverse FactLUPivot
          resolutionLUPivot resolutionLUPivot2 inversePivot trigGauss ResolutionGauss)
  exiger("${calculs_def}" T solveurs_${f} "objet_calculs.o defines strong")
  exiger("${calculs_def}" W ${f} "objet_calculs.o defines weak")
endforeach()
foreach(f constructMatrice freeMatrice copy id isTriangInf isTriangSup isSquare getMath setMath set)
  exiger("${calculs_undef}" U solveurs_${f} "objet_calculs.o leaves undefined")
endforeach()
exiger("${calculs_undef}" U sqrt "objet_calculs.o leaves undefined")
foreach(f ${noms_courts})
  exclure("${calculs_undef}" ${f} "objet_calculs.o calls a short name:")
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
message(STATUS "objects define and leave undefined what they should")
