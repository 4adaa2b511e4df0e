/*
 * solveurs: direct solvers on matrices.
 *
 * Every result is a fresh allocation owned by the caller. A matricePair is a
 * block of two matrices allocated with malloc: release both members with
 * freeMatrice, then the block with free.
 *
 * Results are reproducible bit for bit: every sum is built in a fixed order,
 * each product rounded before it is added, without fused multiply-add.
 */
#ifndef SOLVEURS_CALCULS_MATRICES_H
#define SOLVEURS_CALCULS_MATRICES_H

#include <solveurs/matrices.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef matrice **matricePair;

/* Triangular solves: L.res = b, b's column 0 as right-hand side. */
SOLVEURS_FONCTION(matrice *, solinf, (const matrice *L, const matrice *b));
SOLVEURS_FONCTION(matrice *, solsup, (const matrice *L, const matrice *b));

/* Cholesky: B = L.Lt from B's diagonal and lower triangle. */
SOLVEURS_FONCTION(matrice *, Cholesky, (const matrice *B));
SOLVEURS_FONCTION(matrice *, ResolutionCholesky, (const matrice *A, const matrice *b));

/* LU without pivoting (unit lower L), solves and inverse. */
SOLVEURS_FONCTION(matricePair, FactLU, (const matrice *A));
SOLVEURS_FONCTION(matrice *, resolutionLU, (const matrice *A, const matrice *b));
SOLVEURS_FONCTION(matrice *, resolutionLU2, (matricePair facto, const matrice *b));
SOLVEURS_FONCTION(matrice *, inverse, (const matrice *A));

/* LU with partial pivoting: P.A = L.U, row perm[i] of A being row i of
 * P.A, and L, U the bits FactLU gives for P.A. At each step the pivot is the
 * first row, from the top, of largest |A(r,i) - sum of L(r,k).U(k,i)|.
 * perm is the caller's array of n ints, written on success only. A singular
 * A (a step whose every candidate is zero): a message, no result. */
SOLVEURS_FONCTION(matricePair, FactLUPivot, (const matrice *A, int *perm));
/* x with b's shape (n rows, at least one column); column j solves
 * A.x = b(column j). */
SOLVEURS_FONCTION(matrice *, resolutionLUPivot, (const matrice *A, const matrice *b));
/* Column j of x is resolutionLU2(LU, P.b(column j)). */
SOLVEURS_FONCTION(matrice *, resolutionLUPivot2, (const matricePair LU, const int *perm, const matrice *b));
/* A's inverse: inverse's bits for P.A, its columns put back in A's order. */
SOLVEURS_FONCTION(matrice *, inversePivot, (const matrice *A));

/* Gaussian elimination without pivoting. */
SOLVEURS_FONCTION(matricePair, trigGauss, (const matrice *A0, const matrice *b0));
SOLVEURS_FONCTION(matrice *, ResolutionGauss, (const matrice *A, const matrice *b));

#ifdef __cplusplus
}
#endif

#endif
