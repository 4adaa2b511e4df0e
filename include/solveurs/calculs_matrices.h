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
SOLVEURS_API matrice *solinf(const matrice *L, const matrice *b) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *solsup(const matrice *L, const matrice *b) SOLVEURS_NOEXCEPT;

/* Cholesky: B = L.Lt from B's diagonal and lower triangle. */
SOLVEURS_API matrice *Cholesky(const matrice *B) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *ResolutionCholesky(const matrice *A, const matrice *b) SOLVEURS_NOEXCEPT;

/* LU without pivoting (unit lower L), solves and inverse. */
SOLVEURS_API matricePair FactLU(const matrice *A) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *resolutionLU(const matrice *A, const matrice *b) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *resolutionLU2(matricePair facto, const matrice *b) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *inverse(const matrice *A) SOLVEURS_NOEXCEPT;

/* Gaussian elimination without pivoting. */
SOLVEURS_API matricePair trigGauss(const matrice *A0, const matrice *b0) SOLVEURS_NOEXCEPT;
SOLVEURS_API matrice *ResolutionGauss(const matrice *A, const matrice *b) SOLVEURS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
