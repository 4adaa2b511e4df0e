# Fails unless the program that interposes the threading runtime's entry
# points defines every one the library calls (GOMP_*, omp_*, and libomp's
# __kmpc_* should the library call any), so that none
# of the library's calls into the runtime goes uncounted, and the program
# still depends on the runtime it hands the calls on to.
#   -DNM=<nm> -DPROGRAMME=<executable> -DBIBLIOTHEQUE=<static library>
cmake_minimum_required(VERSION 3.25)
function(symboles options fichier sortie)
  execute_process(COMMAND ${NM} ${options} ${fichier} OUTPUT_VARIABLE texte RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${options} ${fichier}: status ${rc}")
  endif()
  string(REGEX MATCHALL "[ \t](GOMP_|omp_|__kmpc_)[A-Za-z0-9_]+" noms "${texte}")
  list(TRANSFORM noms STRIP)
  list(REMOVE_DUPLICATES noms)
  set(${sortie} "${noms}" PARENT_SCOPE)
endfunction()
symboles(-u ${BIBLIOTHEQUE} appelees)
symboles(--defined-only ${PROGRAMME} definies)
if(NOT appelees)
  message(FATAL_ERROR "the library calls no entry of the threading runtime")
endif()
foreach(e ${appelees})
  if(NOT e IN_LIST definies)
    message(FATAL_ERROR "${e}: called by the library, not interposed by ${PROGRAMME}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 ${PROGRAMME}
                OUTPUT_VARIABLE dependances RESULT_VARIABLE rc)
if(NOT dependances MATCHES "lib(g|i)?omp")
  message(FATAL_ERROR "${PROGRAMME} does not load the threading runtime:\n${dependances}")
endif()
message(STATUS "every entry of the runtime that the library calls is counted: ${appelees}")
