/* solveurs: a subset of BLAS and LAPACK under their own names and contract.
 *
 * libsolveurs_lapack defines these routines with the Fortran calling
 * convention, so that a program written for BLAS and LAPACK (from C, C++
 * or Fortran, or through numpy) uses them unchanged: lower-case names with
 * a trailing underscore, every argument by address, matrices in
 * column-major order with a leading dimension (column j of A starts at
 * A + j*lda), 32-bit integers. A Fortran caller also passes the length of
 * each character argument after the others; it is accepted and not read
 * (only the first character of an option counts), so a C caller may leave
 * it out, as it is left out here.
 *
 * Each routine checks its arguments in LAPACK's order; the first invalid
 * one is reported through xerbla_ with the routine's name and the
 * argument's position, and the routine returns without touching its
 * outputs (INFO = -position for the LAPACK routines). A program's own
 * xerbla_ takes the place of the library's, as in LAPACK; the library's
 * prints LAPACK's line to stderr and returns instead of stopping.
 *
 * Every result has the same bits at every thread count (setNombreFils,
 * SOLVEURS_NUM_THREADS) and on every instruction set; docs/API.md says
 * which function of the library's own interface each one equals. */
#ifndef SOLVEURS_LAPACK_H
#define SOLVEURS_LAPACK_H

#include <stddef.h>

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* BLAS, level 3 and 2. */
SOLVEURS_API void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
                         const double *alpha, const double *a, const int *lda, const double *b, const int *ldb,
                         const double *beta, double *c, const int *ldc) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a,
                         const int *lda, const double *x, const int *incx, const double *beta, double *y,
                         const int *incy) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m,
                         const int *n, const double *alpha, const double *a, const int *lda, double *b,
                         const int *ldb) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a,
                         const int *lda, double *x, const int *incx) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha,
                         const double *a, const int *lda, const double *beta, double *c,
                         const int *ldc) SOLVEURS_NOEXCEPT;

/* LAPACK: LU with partial pivoting, Cholesky, triangular systems. */
SOLVEURS_API void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv,
                          int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda,
                          const int *ipiv, double *b, const int *ldb, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b,
                         const int *ldb, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work, const int *lwork,
                          int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dpotrs_(const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda,
                          double *b, const int *ldb, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dposv_(const char *uplo, const int *n, const int *nrhs, double *a, const int *lda, double *b,
                         const int *ldb, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dtrtrs_(const char *uplo, const char *trans, const char *diag, const int *n, const int *nrhs,
                          const double *a, const int *lda, double *b, const int *ldb, int *info) SOLVEURS_NOEXCEPT;
SOLVEURS_API void dlaswp_(const int *n, double *a, const int *lda, const int *k1, const int *k2, const int *ipiv,
                          const int *incx) SOLVEURS_NOEXCEPT;

/* The report of an invalid argument: srname is the routine's name in
 * capitals (not terminated; len characters), info the argument's position. */
SOLVEURS_API void xerbla_(const char *srname, const int *info, size_t len) SOLVEURS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
