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
SOLVEURS_API matrice *constructMatrice(int s_x, int s_y, double def) SOLVEURS_NOEXCEPT;
SOLVEURS_API void freeMatrice(matrice *base) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *copy(const matrice *base) SOLVEURS_NOEXCEPT;
SOLVEURS_API void resetMatrice(matrice *m, double val) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *id(int k) SOLVEURS_NOEXCEPT;

/* Checked cell access. */
SOLVEURS_API int isPosValide(int x, int y, const matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API double get(int x, int y, const matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API int set(int x, int y, double v, matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API double getMath(int y, int x, const matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API int setMath(int y, int x, double v, matrice *m) SOLVEURS_NOEXCEPT;

/* Shape tests (exact comparison with 0.0: -0.0 is zero, NaN is not). */
SOLVEURS_API int isSquare(const matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API int isTriangInf(const matrice *m) SOLVEURS_NOEXCEPT;
SOLVEURS_API int isTriangSup(const matrice *m) SOLVEURS_NOEXCEPT;

/* Algebra. multiply takes A's column count as the number of terms. */
SOLVEURS_API matrice *transpose(const matrice *A) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *multiply(const matrice *A, const matrice *B) SOLVEURS_NOEXCEPT;

/* Text file and console. loadFromFile ends the process with status 1 when
 * the file can't be opened or its header can't be used. */
SOLVEURS_API matrice *loadFromFile(const char *file) SOLVEURS_NOEXCEPT;
SOLVEURS_API void printMatrice(const matrice *m) SOLVEURS_NOEXCEPT;

/* The strict reader: the text format of loadFromFile, but a file that is
 * not exactly a matrix is refused instead of read as other numbers, and the
 * process never ends. On failure: no result and, when raison is not null,
 * the reason ("path:line:column: ...") in raison, cut to fit taille bytes
 * and always terminated. A well-formed file gives the matrix loadFromFile
 * gives, bit for bit. chargerMatriceFlux reads an open stream from where it
 * stands, `nom` naming it in the reason. */
SOLVEURS_API matrice *chargerMatrice(const char *file, char *raison, size_t taille) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *chargerMatriceFlux(FILE *flux, const char *nom, char *raison, size_t taille) SOLVEURS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
