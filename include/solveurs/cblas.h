/* solveurs: the CBLAS form of the BLAS routines of solveurs/lapack.h.
 *
 * The same routines with C's conventions: arguments by value, the storage
 * order of every matrix named by the first argument (row-major or
 * column-major), options as enumerations with CBLAS's values. A row-major
 * call is the column-major call on the transposes, and gives the same
 * bits. An invalid argument is reported through cblas_xerbla with its
 * position in the CBLAS argument list (a program's own cblas_xerbla takes
 * the place of the library's, which prints one line to stderr), and the
 * routine returns without touching its outputs. */
#ifndef SOLVEURS_CBLAS_H
#define SOLVEURS_CBLAS_H

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CBLAS_ENUM_DEFINED_H
#define CBLAS_ENUM_DEFINED_H
enum CBLAS_ORDER { CblasRowMajor = 101, CblasColMajor = 102 };
enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 };
enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 };
enum CBLAS_DIAG { CblasNonUnit = 131, CblasUnit = 132 };
enum CBLAS_SIDE { CblasLeft = 141, CblasRight = 142 };
typedef enum CBLAS_ORDER CBLAS_LAYOUT;
#endif

SOLVEURS_API void cblas_dgemm(enum CBLAS_ORDER order, enum CBLAS_TRANSPOSE transa, enum CBLAS_TRANSPOSE transb,
                              int m, int n, int k, double alpha, const double *a, int lda, const double *b, int ldb,
                              double beta, double *c, int ldc) SOLVEURS_NOEXCEPT;
SOLVEURS_API void cblas_dgemv(enum CBLAS_ORDER order, enum CBLAS_TRANSPOSE trans, int m, int n, double alpha,
                              const double *a, int lda, const double *x, int incx, double beta, double *y,
                              int incy) SOLVEURS_NOEXCEPT;
SOLVEURS_API void cblas_dtrsm(enum CBLAS_ORDER order, enum CBLAS_SIDE side, enum CBLAS_UPLO uplo,
                              enum CBLAS_TRANSPOSE transa, enum CBLAS_DIAG diag, int m, int n, double alpha,
                              const double *a, int lda, double *b, int ldb) SOLVEURS_NOEXCEPT;
SOLVEURS_API void cblas_dtrsv(enum CBLAS_ORDER order, enum CBLAS_UPLO uplo, enum CBLAS_TRANSPOSE trans,
                              enum CBLAS_DIAG diag, int n, const double *a, int lda, double *x,
                              int incx) SOLVEURS_NOEXCEPT;
SOLVEURS_API void cblas_dsyrk(enum CBLAS_ORDER order, enum CBLAS_UPLO uplo, enum CBLAS_TRANSPOSE trans, int n, int k,
                              double alpha, const double *a, int lda, double beta, double *c,
                              int ldc) SOLVEURS_NOEXCEPT;

/* The report of an invalid argument: its position p (1 for the order) in
 * routine rout's list, and a printf format with its arguments. */
SOLVEURS_API void cblas_xerbla(int p, const char *rout, const char *form, ...) SOLVEURS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
