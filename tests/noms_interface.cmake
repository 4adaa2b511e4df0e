# noms_interface(<directory> <variable>): the short names of the functions
# of the library's own interface, read from the headers of <directory>
# (each SOLVEURS_FONCTION(type, nom, (...)) line).
function(noms_interface repertoire sortie)
  file(GLOB entetes ${repertoire}/*.h)
  set(noms "")
  foreach(h ${entetes})
    file(STRINGS ${h} lignes REGEX "^SOLVEURS_FONCTION\\(")
    foreach(l ${lignes})
      string(REGEX REPLACE "^SOLVEURS_FONCTION\\([^,]+, ([A-Za-z0-9_]+),.*" "\\1" nom "${l}")
      list(APPEND noms ${nom})
    endforeach()
  endforeach()
  if(NOT "copy" IN_LIST noms OR NOT "solinf" IN_LIST noms OR NOT "setNombreFils" IN_LIST noms)
    message(FATAL_ERROR "the interface's functions not read from ${repertoire}: ${noms}")
  endif()
  set(${sortie} "${noms}" PARENT_SCOPE)
endfunction()
