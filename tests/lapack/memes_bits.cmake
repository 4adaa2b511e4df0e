# A program calling the routines (appels, appels_static, appels_fortran) at
# one thread count on one instruction set, its outputs compared byte for
# byte with the C interface's (reference --compare names the cases that
# differ) and, for the C program, its other options with the one-thread run's.
#   -DPROGRAMME=<program> -DREFERENCE=<reference program> -DENTREES=<inputs>
#   -DATTENDU=<expected outputs> -DREPERTOIRE=<where the outputs go>
#   -DFILS=<count> [-DISA=avx512|avx2|portable] [-DAUTRES=<the one-thread others>]
#   [-DECRIRE_AUTRES=ON: writes them there instead] [-DCOURT=ON]
file(MAKE_DIRECTORY ${REPERTOIRE})
set(ENV{SOLVEURS_NUM_THREADS} ${FILS})
if(ISA MATCHES "^(avx512|avx2|portable)$")
  set(ENV{SOLVEURS_ISA} ${ISA})
else()
  unset(ENV{SOLVEURS_ISA})
endif()
set(sortie ${REPERTOIRE}/sorties.bin)
set(autres ${REPERTOIRE}/autres.bin)
set(arguments ${ENTREES} ${sortie})
if(NOT FORTRAN)
  list(APPEND arguments ${autres})
  if(COURT)
    list(APPEND arguments short)
  endif()
endif()
execute_process(COMMAND ${PROGRAMME} ${arguments} OUTPUT_VARIABLE texte ERROR_VARIABLE erreurs RESULT_VARIABLE rc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(nom ${PROGRAMME} NAME)
set(resume "${nom} at SOLVEURS_NUM_THREADS=${FILS}, ${ISA} kernels")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${resume}: exit status ${rc}\n${texte}\n${erreurs}")
endif()
if(NOT FORTRAN AND FILS GREATER 0 AND NOT texte MATCHES "threads=${FILS}\n")
  message(FATAL_ERROR "${resume}: the library's count is not the environment's:\n${texte}")
endif()
execute_process(COMMAND ${REFERENCE} --compare ${ENTREES} ${ATTENDU} ${sortie}
                ERROR_VARIABLE comparaison RESULT_VARIABLE rc ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${resume}: not the C interface's bits:\n${comparaison}")
endif()
if(AUTRES)
  if(ECRIRE_AUTRES)
    file(COPY_FILE ${autres} ${AUTRES})
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${autres} ${AUTRES} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${resume}: the other options' bits differ from the one-thread run's")
    endif()
  endif()
endif()
string(REPLACE "\n" ", " texte "${texte}")
message(STATUS "${resume}: the C interface's bits (${comparaison}); the program: ${texte}")
