// solveurs: the matrix core under its short names.
//
// Included before anything else (-include), it makes a unit call, declare
// and define the matrix core's functions by their short names alone:
// solveurs_copy is spelt copy, and so on. Two builds use it. The solvers'
// unit built as the relocatable object objet_calculs.o calls the matrix
// core by these names, so that it links with any matrix core that defines
// them, the library's or a program's own. And a matrix core built with it
// and with SOLVEURS_COEUR_SANS_ALIAS defines these names and not the
// prefixed ones. The library itself never uses it: its calls go to the
// prefixed names, which no function of a program's can capture.
#ifndef SOLVEURS_COEUR_NOMS_COURTS_H
#define SOLVEURS_COEUR_NOMS_COURTS_H

#define solveurs_constructMatrice constructMatrice
#define solveurs_freeMatrice freeMatrice
#define solveurs_copy copy
#define solveurs_resetMatrice resetMatrice
#define solveurs_id id
#define solveurs_isPosValide isPosValide
#define solveurs_get get
#define solveurs_set set
#define solveurs_getMath getMath
#define solveurs_setMath setMath
#define solveurs_isSquare isSquare
#define solveurs_isTriangInf isTriangInf
#define solveurs_isTriangSup isTriangSup
#define solveurs_transpose transpose
#define solveurs_multiply multiply
#define solveurs_loadFromFile loadFromFile
#define solveurs_getLine getLine
#define solveurs_printMatrice printMatrice

#endif
