# The fingerprint of every solver (empreinte) at one thread count on one
# instruction set, against the one-thread run on the processor's best.
#   -DEMPREINTE=<program> -DREFERENCE=<file> -DFILS=1,2,3,5,8,0 [-DCOURT=ON] -DECRIRE=ON
#       writes the one-thread run to <file>: its orders first, those the
#       program derives from the sizes that cut work among threads for the
#       counts FILS (empreinte --seuils; with COURT, none past a block
#       beyond the product's chunk of columns), then its output;
#   -DEMPREINTE=<program> -DREFERENCE=<file> -DISA=best|avx512|avx2|portable -DFILS=<count>
#       fails unless the run at that count prints the same bytes, on the set
#       asked for (best: the widest the processor has).
if(ECRIRE)
  if(COURT)
    set(court court)
  endif()
  execute_process(COMMAND ${EMPREINTE} --seuils ${FILS} ${court} OUTPUT_VARIABLE ordres RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT ordres MATCHES "^[0-9]+(,[0-9]+)*$")
    message(FATAL_ERROR "empreinte --seuils: status ${rc}, \"${ordres}\"")
  endif()
  set(ENV{SOLVEURS_NUM_THREADS} 1)
  unset(ENV{SOLVEURS_ISA})
  execute_process(COMMAND ${EMPREINTE} ${ordres} OUTPUT_VARIABLE sortie ERROR_VARIABLE jeu RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "one thread: exit status ${rc}")
  endif()
  file(WRITE ${REFERENCE} "${ordres}\n${sortie}")
  message(STATUS "one thread (${jeu}), orders ${ordres}:\n${sortie}")
  return()
endif()
file(READ ${REFERENCE} reference)
string(FIND "${reference}" "\n" fin)
string(SUBSTRING "${reference}" 0 ${fin} ordres)
math(EXPR fin "${fin} + 1")
string(SUBSTRING "${reference}" ${fin} -1 reference)
if(ISA STREQUAL "best")
  unset(ENV{SOLVEURS_ISA})
elseif(ISA MATCHES "^(avx512|avx2|portable)$")
  set(ENV{SOLVEURS_ISA} ${ISA})
else()
  message(FATAL_ERROR "ISA=${ISA}: best, avx512, avx2 or portable")
endif()
set(ENV{SOLVEURS_NUM_THREADS} ${FILS})
execute_process(COMMAND ${EMPREINTE} ${ordres} OUTPUT_VARIABLE sortie ERROR_VARIABLE jeu RESULT_VARIABLE rc)
# The set asked for ran, and "best" is the widest the processor has: a run
# that did not exercise it fails.
if(NOT jeu MATCHES "^jeu=([a-z0-9]+) meilleur=([a-z0-9]+)\n$")
  message(FATAL_ERROR "no set of kernels reported: \"${jeu}\"")
endif()
set(attendu ${ISA})
if(ISA STREQUAL "best")
  set(attendu ${CMAKE_MATCH_2})
endif()
set(jeux avx512 avx2 portable)
list(FIND jeux ${CMAKE_MATCH_2} rang_meilleur)
list(FIND jeux ${attendu} rang_attendu)
if(rang_attendu LESS rang_meilleur)
  message(STATUS "SKIPPED: this processor has no ${attendu}")
  return()
endif()
if(NOT CMAKE_MATCH_1 STREQUAL attendu)
  message(FATAL_ERROR "SOLVEURS_ISA=${ISA}: the ${CMAKE_MATCH_1} kernels ran, not ${attendu}")
endif()
set(ISA ${CMAKE_MATCH_1})
if(NOT rc EQUAL 0 OR NOT sortie STREQUAL reference)
  message(FATAL_ERROR "SOLVEURS_NUM_THREADS=${FILS} (${ISA} kernels), status ${rc}:\n${sortie}\n"
                      "one thread:\n${reference}")
endif()
message(STATUS "the bits of one thread at ${FILS} threads (${ISA} kernels), orders ${ordres}")
