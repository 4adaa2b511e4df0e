/* solveurs tests, the LAPACK interface through LAPACKE (Debian's
 * liblapacke), which calls the Fortran routines: linked with
 * libsolveurs_lapack before -llapacke -llapack, LAPACKE_dgesv,
 * LAPACKE_dgetrf, LAPACKE_dgetri, LAPACKE_dpotrf and LAPACKE_dposv give the
 * bits of the direct calls (and, row-major, those of the direct calls on
 * the transposes), and the routines the process resolves are the library's.
 * Prints "ok". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lapacke.h>

#include "hasard.h"

static int erreurs = 0;

static void verifier(int cond, const char *quoi) {
    if (!cond) {
        fprintf(stderr, "lapacke: %s\n", quoi);
        erreurs++;
    }
}

static uint64_t etat = 42;
static double hasard(void) { return hasardDe(&etat); }

static double *generale(int n, int ld) {
    double *a = malloc(sizeof(double) * (size_t)ld * n);
    for (int i = 0; i < ld * n; i++) a[i] = hasard();
    return a;
}

static double *definiePositive(int n) {
    double *a = malloc(sizeof(double) * (size_t)n * n);
    for (int j = 0; j < n; j++)
        for (int i = j; i < n; i++) a[j * n + i] = a[i * n + j] = i == j ? n + 1.0 + hasard() : hasard();
    return a;
}

static double *copie(const double *a, size_t n) {
    double *c = malloc(sizeof(double) * n);
    memcpy(c, a, sizeof(double) * n);
    return c;
}

static double *transposee(const double *a, int lignes, int cols) {
    double *t = malloc(sizeof(double) * (size_t)lignes * cols);
    for (int j = 0; j < cols; j++)
        for (int i = 0; i < lignes; i++) t[(size_t)i * cols + j] = a[(size_t)j * lignes + i];
    return t;
}

static int memes(const void *a, const void *b, size_t octets) { return memcmp(a, b, octets) == 0; }

/* Where the process resolves a routine. */
static int duLibrairie(const char *nom) {
    void *f = dlsym(RTLD_DEFAULT, nom);
    Dl_info i;
    if (f == NULL || dladdr(f, &i) == 0 || i.dli_fname == NULL) return 0;
    if (strstr(i.dli_fname, "libsolveurs_lapack") == NULL) {
        fprintf(stderr, "lapacke: %s from %s\n", nom, i.dli_fname);
        return 0;
    }
    return 1;
}

int main(void) {
    verifier(duLibrairie("dgesv_") && duLibrairie("dgetrf_") && duLibrairie("dgetri_") && duLibrairie("dpotrf_") &&
                 duLibrairie("dposv_"),
             "the routines are not libsolveurs_lapack's");
    for (int t = 0; t < 2; t++) {
        const int n = t == 0 ? 7 : 300, nrhs = 3;
        lapack_int ipiv1[300], ipiv2[300], info;
        /* dgesv, column-major. */
        double *A = generale(n, n), *B = generale(n, nrhs);
        double *A2 = copie(A, (size_t)n * n), *B2 = copie(B, (size_t)n * nrhs);
        info = LAPACKE_dgesv(LAPACK_COL_MAJOR, n, nrhs, A, n, ipiv1, B, n);
        verifier(info == 0, "LAPACKE_dgesv info");
        LAPACK_dgesv(&n, &nrhs, A2, &n, ipiv2, B2, &n, &info);
        verifier(info == 0, "dgesv_ info");
        verifier(memes(A, A2, sizeof(double) * n * n) && memes(B, B2, sizeof(double) * n * nrhs) &&
                     memes(ipiv1, ipiv2, sizeof(lapack_int) * n),
                 "LAPACKE_dgesv column-major is not dgesv_");
        free(A);
        free(B);
        free(A2);
        free(B2);
        /* dgesv, row-major: the direct call on the transposes. */
        A = generale(n, n);
        B = generale(nrhs, n); /* n x nrhs row-major */
        A2 = transposee(A, n, n);
        B2 = transposee(B, nrhs, n);
        info = LAPACKE_dgesv(LAPACK_ROW_MAJOR, n, nrhs, A, n, ipiv1, B, nrhs);
        verifier(info == 0, "LAPACKE_dgesv row-major info");
        LAPACK_dgesv(&n, &nrhs, A2, &n, ipiv2, B2, &n, &info);
        double *A3 = transposee(A2, n, n), *B3 = transposee(B2, n, nrhs);
        verifier(memes(A, A3, sizeof(double) * n * n) && memes(B, B3, sizeof(double) * n * nrhs) &&
                     memes(ipiv1, ipiv2, sizeof(lapack_int) * n),
                 "LAPACKE_dgesv row-major is not dgesv_ on the transposes");
        free(A);
        free(B);
        free(A2);
        free(B2);
        free(A3);
        free(B3);
        /* dgetrf then dgetri (LAPACKE's workspace query on our dgetri_). */
        A = generale(n, n);
        A2 = copie(A, (size_t)n * n);
        info = LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, A, n, ipiv1);
        verifier(info == 0, "LAPACKE_dgetrf info");
        info = LAPACKE_dgetri(LAPACK_COL_MAJOR, n, A, n, ipiv1);
        verifier(info == 0, "LAPACKE_dgetri info");
        LAPACK_dgetrf(&n, &n, A2, &n, ipiv2, &info);
        lapack_int lwork = 64 * n;
        double *work = malloc(sizeof(double) * (size_t)lwork);
        LAPACK_dgetri(&n, A2, &n, ipiv2, work, &lwork, &info);
        free(work);
        verifier(memes(A, A2, sizeof(double) * n * n) && memes(ipiv1, ipiv2, sizeof(lapack_int) * n),
                 "LAPACKE_dgetrf, LAPACKE_dgetri are not dgetrf_, dgetri_");
        free(A);
        free(A2);
        /* dpotrf and dposv, both triangles, column-major and row-major. */
        for (int u = 0; u < 2; u++) {
            const char uplo = u == 0 ? 'L' : 'U';
            A = definiePositive(n);
            A2 = copie(A, (size_t)n * n);
            info = LAPACKE_dpotrf(LAPACK_COL_MAJOR, uplo, n, A, n);
            verifier(info == 0, "LAPACKE_dpotrf info");
            LAPACK_dpotrf(&uplo, &n, A2, &n, &info);
            verifier(memes(A, A2, sizeof(double) * n * n), "LAPACKE_dpotrf is not dpotrf_");
            free(A);
            free(A2);
            /* Row-major with uplo: the direct call with the other triangle
               (A symmetric: its transpose is itself). */
            A = definiePositive(n);
            A2 = copie(A, (size_t)n * n);
            B = generale(nrhs, n);
            B2 = transposee(B, nrhs, n);
            info = LAPACKE_dposv(LAPACK_ROW_MAJOR, uplo, n, nrhs, A, n, B, nrhs);
            verifier(info == 0, "LAPACKE_dposv row-major info");
            const char autre = uplo == 'L' ? 'U' : 'L';
            LAPACK_dposv(&autre, &n, &nrhs, A2, &n, B2, &n, &info);
            B3 = transposee(B2, n, nrhs);
            /* The factor of the other triangle is the transpose of uplo's,
               bit for bit (docs/API.md): the same memory in the triangle
               LAPACKE passes, the only one it transposes back. */
            int triangle = 1;
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                    if ((uplo == 'L') ? (j <= i) : (j >= i))
                        triangle = triangle && memes(&A[i * n + j], &A2[i * n + j], sizeof(double));
            verifier(triangle && memes(B, B3, sizeof(double) * n * nrhs),
                     "LAPACKE_dposv row-major is not dposv_ on the transposes");
            free(A);
            free(A2);
            free(B);
            free(B2);
            free(B3);
        }
    }
    if (erreurs > 0) return 1;
    printf("ok\n");
    return 0;
}
