/*
 * solveurs: the matrix record and its operations.
 *
 * A matrice is a dense column-major matrix of doubles: values[x][y] is the
 * cell in column x, row y (both from 0). Every function that returns a
 * matrice returns a fresh allocation owned by the caller, who releases it
 * exactly once with freeMatrice. Arguments are only borrowed.
 *
 * The accessors get/set take (column, row) from 0; getMath/setMath take
 * (row, column) from 1. Outside the matrix they write
 * "[ERREUR] ACCES A UNE CASE INVALIDE X=.. Y=.. S_X=.. S_Y=..\n" on stderr,
 * read 0.0 / write nothing, and the caller goes on.
 */
#ifndef SOLVEURS_MATRICES_H
#define SOLVEURS_MATRICES_H

#include <stddef.h>
#include <stdio.h>

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct matrice {
    double **values; /* size_x columns of size_y cells each */
    int size_x;      /* number of columns */
    int size_y;      /* number of rows */
} matrice;

/* Life cycle. A negative size or a failed allocation: a message on stderr
 * and a null result. */
SOLVEURS_FONCTION(matrice *, constructMatrice, (int s_x, int s_y, double def));
SOLVEURS_FONCTION(void, freeMatrice, (matrice *base));
SOLVEURS_FONCTION(matrice *, copy, (const matrice *base));
SOLVEURS_FONCTION(void, resetMatrice, (matrice *m, double val));
SOLVEURS_FONCTION(matrice *, id, (int k));

/* Checked cell access. */
SOLVEURS_FONCTION(int, isPosValide, (int x, int y, const matrice *m));
SOLVEURS_FONCTION(double, get, (int x, int y, const matrice *m));
SOLVEURS_FONCTION(int, set, (int x, int y, double v, matrice *m));
SOLVEURS_FONCTION(double, getMath, (int y, int x, const matrice *m));
SOLVEURS_FONCTION(int, setMath, (int y, int x, double v, matrice *m));

/* Shape tests (exact comparison with 0.0: -0.0 is zero, NaN is not). */
SOLVEURS_FONCTION(int, isSquare, (const matrice *m));
SOLVEURS_FONCTION(int, isTriangInf, (const matrice *m));
SOLVEURS_FONCTION(int, isTriangSup, (const matrice *m));

/* Algebra. multiply takes A's column count as the number of terms. */
SOLVEURS_FONCTION(matrice *, transpose, (const matrice *A));
SOLVEURS_FONCTION(matrice *, multiply, (const matrice *A, const matrice *B));

/* Text file and console. loadFromFile ends the process with status 1 when
 * the file can't be opened or its header can't be used. */
SOLVEURS_FONCTION(matrice *, loadFromFile, (const char *file));
SOLVEURS_FONCTION(void, printMatrice, (const matrice *m));

/* The strict reader: the text format of loadFromFile, but a file that is
 * not exactly a matrix is refused instead of read as other numbers, and the
 * process never ends. On failure: no result and, when raison is not null,
 * the reason ("path:line:column: ...") in raison, cut to fit taille bytes
 * and always terminated. A well-formed file gives the matrix loadFromFile
 * gives, bit for bit. chargerMatriceFlux reads an open stream from where it
 * stands, `nom` naming it in the reason. */
SOLVEURS_FONCTION(matrice *, chargerMatrice, (const char *file, char *raison, size_t taille));
SOLVEURS_FONCTION(matrice *, chargerMatriceFlux, (FILE *flux, const char *nom, char *raison, size_t taille));

#ifdef __cplusplus
}
#endif

#endif
