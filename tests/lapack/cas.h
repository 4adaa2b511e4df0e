/* solveurs tests, the LAPACK interface: the cases whose bits the C
 * interface fixes, as files shared by the program that writes them
 * (reference.cpp, on libsolveurs's own functions) and the programs that
 * call the routines (appels.c in C, appels.f90 in Fortran).
 *
 * The input file is a sequence of cases, each a header of ten 32-bit
 * integers
 *     code, m, n, k, lda, na, ldb, nb, ldc, nc
 * then the arrays A (lda*na doubles), B (ldb*nb) and C (ldc*nc), column
 * after column; a header of code CAS_FIN ends it.
 *
 * The output file has for each case, in the same order,
 *     code, info, npiv                  (32-bit integers)
 *     the fingerprints of ipiv[npiv], A, B and C as after the call
 *                                       (64-bit FNV-1a of their bytes)
 * every array in full, so that what a routine must leave alone (the
 * rows past the order, the triangle it does not reference, its const
 * arguments) is checked with the rest; fingerprints rather than the
 * arrays, so that each run's file stays small (the Fortran program
 * computes the same, appels.f90).
 *
 * The calls (m, n, k from the header; every option given is the only one
 * the C interface has an equal for):
 *   CAS_GETRF  dgetrf_(n, n, A, lda, ipiv, info)
 *   CAS_GESV   dgesv_(n, k, A, lda, ipiv, B, ldb, info)
 *   CAS_GETRS  dgetrf_ then dgetrs_('N', n, k, A, lda, ipiv, B, ldb, info)
 *              (info: dgetrf_'s when not zero, dgetrs_'s otherwise)
 *   CAS_GETRI  dgetrf_ then dgetri_ (its workspace asked for first)
 *   CAS_POTRF  dpotrf_('L', n, A, lda, info)
 *   CAS_POSV   dposv_('L', n, k, A, lda, B, ldb, info)
 *   CAS_TRSV_L dtrsv_('L', 'N', 'N', n, A, lda, B, 1)
 *   CAS_TRSV_U dtrsv_('U', 'N', 'N', n, A, lda, B, 1)
 *   CAS_GEMM   dgemm_('N', 'N', m, n, k, 1, A, lda, B, ldb, 0, C, ldc)
 *   CAS_SYRK_L dsyrk_('L', 'N', n, k, 1, A, lda, 0, C, ldc)
 *   CAS_SYRK_U dsyrk_('U', 'N', n, k, 1, A, lda, 0, C, ldc)
 * with npiv = n for the four LU cases and 0 otherwise. */
#ifndef SOLVEURS_TESTS_LAPACK_CAS_H
#define SOLVEURS_TESTS_LAPACK_CAS_H

enum {
    CAS_FIN = 0,
    CAS_GETRF = 1,
    CAS_GESV = 2,
    CAS_GETRS = 3,
    CAS_GETRI = 4,
    CAS_POTRF = 5,
    CAS_POSV = 6,
    CAS_TRSV_L = 7,
    CAS_TRSV_U = 8,
    CAS_GEMM = 9,
    CAS_SYRK_L = 10,
    CAS_SYRK_U = 11
};

enum { CAS_ENTETE = 10 };

#include <stddef.h>
#include <stdint.h>

/* 64-bit FNV-1a of n bytes, from `depart` (CAS_FNV_DEPART for a whole
 * array). */
#define CAS_FNV_DEPART 0xcbf29ce484222325ULL
static inline uint64_t casEmpreinte(uint64_t depart, const void *p, size_t n) {
    const unsigned char *o = (const unsigned char *)p;
    uint64_t h = depart;
    for (size_t i = 0; i < n; i++) {
        h ^= o[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

#endif
