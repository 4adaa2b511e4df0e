/* solveurs tests, the LAPACK interface from C: the routines called as a C
 * program calls them, linked to libsolveurs_lapack (shared or static).
 *
 *   appels <inputs> <outputs> <others>
 *
 * runs the cases of cas.h from <inputs> and writes their results'
 * fingerprints to <outputs> (compared with the C interface's bits,
 * reference.cpp); then every other option of every routine, the
 * fingerprint of each result to <others> (compared between thread counts
 * and instruction sets), and checks here what is
 * known of them: each CBLAS call has the bits of the Fortran call it
 * stands for (a row-major one those of the column-major call on the
 * transposes), every result of a well-posed call is finite (the triangle a
 * routine must not read holds a NaN), INFO as LAPACK sets it on singular
 * and indefinite matrices. Prints the thread count in force and "ok". */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <solveurs/cblas.h>
#include <solveurs/lapack.h>
#include <solveurs/parallele.h>

#include "cas.h"
#include "hasard.h"

/* Replays a file of recorded cases through the Fortran entry points, then puts the remaining
   options of the routines through their Fortran and CBLAS forms. main opens the three files and
   runs casReference, then autres, which calls one function per routine family. These functions
   build random operands, call the routine, check the result with VERIFIER and append a fingerprint
   to the third file. Two pieces of state are shared: erreurs, which main turns into the exit code,
   and the random state etat, which ties the operands to the order of the calls. Adding, removing
   or moving a draw therefore changes the fingerprints after it. */
static int erreurs = 0;

/* A failed check is printed with its own text and counted, and the run goes on, so one run reports
   several failures. The message arguments are evaluated only on failure. The do/while makes the
   macro a single statement, usable under an if without braces. */
#define VERIFIER(cond, ...)                                   \
    do {                                                      \
        if (!(cond)) {                                        \
            fprintf(stderr, "appels: %s: ", #cond);           \
            fprintf(stderr, __VA_ARGS__);                     \
            fprintf(stderr, "\n");                            \
            erreurs++;                                        \
        }                                                     \
    } while (0)

/* At least one element is requested, because calloc may return NULL for zero elements and that
   would be taken for a lack of memory. The memory is zeroed, so cells that no one writes have the
   same fingerprint in every run. The caller frees it. */
static void *allouer(size_t n, size_t taille) {
    void *p = calloc(n > 0 ? n : 1, taille);
    if (p == NULL) {
        fprintf(stderr, "appels: out of memory\n");
        exit(1);
    }
    return p;
}

/* An empty array reads nothing and is accepted. Anything shorter than asked ends the process,
   since the cases that follow could no longer be located in the file. */
static void lire(FILE *f, void *p, size_t taille, size_t n) {
    if (n > 0 && fread(p, taille, n, f) != n) {
        fprintf(stderr, "appels: short input file\n");
        exit(1);
    }
}

static void ecrire(FILE *f, const void *p, size_t taille, size_t n) {
    if (n > 0 && fwrite(p, taille, n, f) != n) {
        perror("appels");
        exit(1);
    }
}

/* The cases whose bits the C interface fixes. */
static void casReference(FILE *in, FILE *out) {
    /* The loop ends at the CAS_FIN header. A file that stops without one ends the process in lire. */
    for (;;) {
        int h[CAS_ENTETE];
        lire(in, h, sizeof(int), CAS_ENTETE);
        /* The header holds the code, the sizes m, n and k, then a pair (leading dimension,
           columns) for each of A, B and C. A pair with a zero stands for an operand the case does
           not have. */
        const int code = h[0], m = h[1], n = h[2], k = h[3], lda = h[4], ldb = h[6], ldc = h[8];
        if (code == CAS_FIN) break;
        /* The first factor is widened before the multiplication, so the cell counts are computed
           in size_t and not in int. */
        const size_t na = (size_t)h[4] * h[5], nb = (size_t)h[6] * h[7], nc = (size_t)h[8] * h[9];
        double *A = allouer(na, sizeof(double)), *B = allouer(nb, sizeof(double)), *C = allouer(nc, sizeof(double));
        lire(in, A, sizeof(double), na);
        lire(in, B, sizeof(double), nb);
        lire(in, C, sizeof(double), nc);
        int *ipiv = allouer((size_t)n, sizeof(int));
        /* LAPACK gives 0, a positive index or minus an argument's position, so a -999 in the
           output shows that info was never set. npiv stays 0 in the cases without pivots, whose
           ipiv fingerprint then covers zero bytes. */
        int info = -999, npiv = 0;
        const int un = 1;
        const double alpha = 1.0, beta = 0.0;
        switch (code) {
        case CAS_GETRF:
            dgetrf_(&n, &n, A, &lda, ipiv, &info);
            npiv = n;
            break;
        case CAS_GESV:
            dgesv_(&n, &k, A, &lda, ipiv, B, &ldb, &info);
            npiv = n;
            break;
        case CAS_GETRS:
            dgetrf_(&n, &n, A, &lda, ipiv, &info);
            /* The solve runs on a complete factorisation only. After a zero pivot, info keeps
               dgetrf_'s value and B goes to the output as it was read. */
            if (info == 0) dgetrs_("N", &n, &k, A, &lda, ipiv, B, &ldb, &info);
            npiv = n;
            break;
        case CAS_GETRI: {
            dgetrf_(&n, &n, A, &lda, ipiv, &info);
            double taille = 0.0;
            /* A workspace length of -1 asks dgetri_ for the size it wants, returned in the first
               cell of work, here taille. The inverse is computed by the second call, with a
               workspace of that size. If the factorisation failed, taille stays 0, the check
               reports it and both calls are skipped. */
            int requete = -1;
            if (info == 0) dgetri_(&n, A, &lda, ipiv, &taille, &requete, &info);
            VERIFIER(info == 0 && taille >= (n > 1 ? n : 1), "dgetri_ workspace query at %d: %g", n, taille);
            int lwork = (int)taille;
            double *work = allouer((size_t)lwork, sizeof(double));
            if (info == 0) dgetri_(&n, A, &lda, ipiv, work, &lwork, &info);
            free(work);
            npiv = n;
            break;
        }
        case CAS_POTRF:
            dpotrf_("L", &n, A, &lda, &info);
            break;
        case CAS_POSV:
            dposv_("L", &n, &k, A, &lda, B, &ldb, &info);
            break;
        case CAS_TRSV_L:
        case CAS_TRSV_U:
            dtrsv_(code == CAS_TRSV_L ? "L" : "U", "N", "N", &n, A, &lda, B, &un);
            /* The BLAS routines have no INFO argument, so 0 is stored by hand to keep the initial
               -999 out of the record. The same holds for the products below. */
            info = 0;
            break;
        case CAS_GEMM:
            dgemm_("N", "N", &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
            info = 0;
            break;
        case CAS_SYRK_L:
        case CAS_SYRK_U:
            dsyrk_(code == CAS_SYRK_L ? "L" : "U", "N", &n, &k, &alpha, A, &lda, &beta, C, &ldc);
            info = 0;
            break;
        default:
            fprintf(stderr, "appels: unknown case %d\n", code);
            exit(1);
        }
        /* Every case writes a record of the same shape: three ints, then four 64-bit fingerprints
           in the order ipiv, A, B, C. The fingerprints cover whole allocations, including the rows
           between the order and the leading dimension, so a stray write there changes them too. */
        const int r[3] = {code, info, npiv};
        ecrire(out, r, sizeof(int), 3);
        const uint64_t e[4] = {casEmpreinte(CAS_FNV_DEPART, ipiv, (size_t)npiv * sizeof(int)),
                               casEmpreinte(CAS_FNV_DEPART, A, na * sizeof(double)),
                               casEmpreinte(CAS_FNV_DEPART, B, nb * sizeof(double)),
                               casEmpreinte(CAS_FNV_DEPART, C, nc * sizeof(double))};
        ecrire(out, e, sizeof e[0], 4);
        free(A);
        free(B);
        free(C);
        free(ipiv);
    }
}

/* ---- The other options: bits compared between runs. ---- */

static uint64_t etat = 0x0123456789abcdefULL;
/* All the random operands draw from this one state, which starts from a fixed value, so two runs
   making the same calls in the same order get the same operands. */
static double hasard(void) { return hasardDe(&etat); }

/* A quiet NaN with a fixed payload, built from its bits. Cells that a routine leaves alone keep
   exactly these bits, which lets memcmp and the fingerprints cover arrays that contain NaN. */
static double nanFixe(void) {
    const uint64_t bits = 0x7ff8dead0000beefULL;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

/* What the other options write: each result's fingerprint (cas.h). */
static void empreinte(FILE *f, const void *p, size_t taille, size_t n) {
    /* A record is the bare fingerprint without a label, so a result is recognised by its position
       in the file alone. */
    const uint64_t e = casEmpreinte(CAS_FNV_DEPART, p, taille * n);
    ecrire(f, &e, sizeof e, 1);
}

/* The n cells are filled in memory order, so the padding rows of a matrix get ordinary random
   values as well. The caller frees the array. */
static double *aleatoire(size_t n) {
    double *p = allouer(n, sizeof(double));
    for (size_t i = 0; i < n; i++) p[i] = hasard();
    return p;
}

static double *copie(const double *p, size_t n) {
    double *q = allouer(n, sizeof(double));
    if (n > 0) memcpy(q, p, n * sizeof(double));
    return q;
}

/* An order x order triangle in ld rows, well conditioned; NaN in the other
 * triangle (and the diagonal too when `unite`, which must not be read). */
static double *triangle(int ordre, int ld, char uplo, char diag) {
    double *a = allouer((size_t)ld * ordre, sizeof(double));
    for (int j = 0; j < ordre; j++)
        for (int i = 0; i < ld; i++) {
            /* A cell starts as NaN and is replaced only if it belongs to the triangle. With order
               3, ld 5, 'L' and 'N', column 1 holds NaN, the diagonal, one value, then two NaN of
               padding. Off-diagonal values are divided by the order so that their sum along a row
               does not grow with it, which keeps the solutions from overflowing at order 600. */
            double v = nanFixe();
            if (i == j)
                v = diag == 'U' ? nanFixe() : 1.5 + 0.5 * hasard();
            else if (i < ordre && ((uplo == 'L') == (i > j)))
                v = hasard() / ordre;
            a[(size_t)j * ld + i] = v;
        }
    return a;
}

/* Symmetric positive definite in ld rows; NaN in the triangle other than
 * uplo's and past the order. */
static double *definiePositive(int n, int ld, char uplo) {
    double *a = allouer((size_t)ld * n, sizeof(double));
    for (size_t i = 0; i < (size_t)ld * n; i++) a[i] = nanFixe();
    for (int j = 0; j < n; j++)
        for (int i = j; i < n; i++) {
            /* The diagonal grows with n so that it outweighs the n - 1 other cells of its row. The
               draws are made in the same order for both values of uplo: from one state, 'U' would
               store the transpose of what 'L' stores. */
            const double v = i == j ? n + 1.0 + hasard() : hasard();
            if (uplo == 'L')
                a[(size_t)j * ld + i] = v;
            else
                a[(size_t)i * ld + j] = v;
        }
    return a;
}

/* Looks at the first lignes rows of each column and skips the padding up to ld, which may
   legitimately hold NaN. */
static int finis(const double *p, int lignes, int cols, int ld) {
    for (int j = 0; j < cols; j++)
        for (int i = 0; i < lignes; i++)
            if (!isfinite(p[(size_t)j * ld + i])) return 0;
    return 1;
}

/* Bits are compared, not values: a NaN equals itself when its payload is the same, and 0.0 differs
   from -0.0. Comparing with == would fail on every array that holds nanFixe's cells. */
static int memes(const double *a, const double *b, size_t n) { return n == 0 || memcmp(a, b, n * sizeof(double)) == 0; }

static enum CBLAS_TRANSPOSE ctrans(char t) { return t == 'N' ? CblasNoTrans : t == 'T' ? CblasTrans : CblasConjTrans; }
/* 'C' becomes 'N' just as 'T' does, since the conjugate transpose of a real matrix is its
   transpose. It serves the row-major calls that work on the same memory, where A is seen as A'. */
static char inverseT(char t) { return t == 'N' ? 'T' : 'N'; }
static enum CBLAS_UPLO cuplo(char u) { return u == 'U' ? CblasUpper : CblasLower; }
static char inverseU(char u) { return u == 'U' ? 'L' : 'U'; }

/* With tous set, the 3 x 3 transpositions go through the 4 pairs of coefficients, 36 calls of
   dgemm_'s options. Without it, 'N' and 'T' alone are kept, with alpha 0.7 and beta 1.3, 4
   combinations, to limit the time at the large sizes. */
static void autresGemm(FILE *f, int m, int n, int k, int tous) {
    const char t[3] = {'N', 'T', 'C'};
    const double coefs[4][2] = {{1.0, 0.0}, {0.7, 1.3}, {0.0, 1.3}, {-0.7, 0.0}};
    for (int ia = 0; ia < 3; ia++)
        for (int ib = 0; ib < 3; ib++)
            for (int ic = 0; ic < 4; ic++) {
                if (!tous && (ia == 2 || ib == 2 || ic != 1)) continue;
                const char ta = t[ia], tb = t[ib];
                const double alpha = coefs[ic][0], beta = coefs[ic][1];
                /* op(A) is m x k and op(B) k x n, so a transposed operand is stored with its sizes
                   exchanged. With m = 5, k = 4 and 'T', A has 4 rows and 5 columns, and lda is 5. */
                const int lignesA = ta == 'N' ? m : k, colsA = ta == 'N' ? k : m;
                const int lignesB = tb == 'N' ? k : n, colsB = tb == 'N' ? n : k;
                /* The leading dimensions exceed the row counts by different amounts, so a routine
                   that takes one for another, or for the row count, reads the wrong cells. */
                const int lda = lignesA + 1, ldb = lignesB + 2, ldc = m + 3;
                double *A = aleatoire((size_t)lda * colsA), *B = aleatoire((size_t)ldb * colsB);
                double *C = aleatoire((size_t)ldc * n);
                /* BLAS must not read C when beta is zero. Had it multiplied these NaN by 0, the
                   result would be NaN and the finiteness check below would fail. */
                if (beta == 0.0)
                    for (size_t i = 0; i < (size_t)ldc * n; i++) C[i] = nanFixe();
                /* The copies are taken before the first call, because dgemm_ overwrites C and the
                   other calls must start from the same cells. */
                double *C0 = copie(C, (size_t)ldc * n), *C1 = copie(C, (size_t)ldc * n);
                dgemm_(&ta, &tb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc);
                VERIFIER(finis(C, m, n, ldc), "dgemm_ %c%c %d %d %d", ta, tb, m, n, k);
                cblas_dgemm(CblasColMajor, ctrans(ta), ctrans(tb), m, n, k, alpha, A, lda, B, ldb, beta, C0, ldc);
                VERIFIER(memes(C, C0, (size_t)ldc * n), "cblas_dgemm col-major %c%c %d %d %d", ta, tb, m, n, k);
                /* Row-major: C' = op(B)' op(A)' on the same memory. */
                double *C2 = copie(C1, (size_t)ldc * n);
                /* The operands and the sizes m and n change places, but each transposition letter
                   stays with its matrix: row-major reading already turns B into B', and the same
                   letter applied to B' gives op(B)'. */
                cblas_dgemm(CblasRowMajor, ctrans(tb), ctrans(ta), n, m, k, alpha, B, ldb, A, lda, beta, C1, ldc);
                dgemm_(&ta, &tb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C2, &ldc);
                VERIFIER(memes(C1, C2, (size_t)ldc * n), "cblas_dgemm row-major %c%c %d %d %d", ta, tb, m, n, k);
                empreinte(f, C, sizeof(double), (size_t)ldc * n);
                free(A);
                free(B);
                free(C);
                free(C0);
                free(C1);
                free(C2);
            }
}

static void autresGemv(FILE *f, int m, int n) {
    const char t[3] = {'N', 'T', 'C'};
    const int incs[3] = {1, -2, 3};
    for (int it = 0; it < 3; it++)
        for (int ix = 0; ix < 3; ix++)
            for (int iy = 0; iy < 3; iy++) {
                const char tr = t[it];
                const int incx = incs[ix], incy = incs[iy], lda = m + 1;
                const int lx = tr == 'N' ? n : m, ly = tr == 'N' ? m : n;
                /* A vector of l elements with step inc spans 1 + (l - 1)|inc| cells: 5 elements at
                   step -2 take 9. The pointer passed is the start of the memory even for a
                   negative step, as BLAS expects. */
                const size_t tx = 1 + (size_t)(lx - 1) * abs(incx), ty = 1 + (size_t)(ly - 1) * abs(incy);
                const double alpha = 0.7, beta = iy == 1 ? 0.0 : 1.3;
                double *A = aleatoire((size_t)lda * n), *x = aleatoire(tx), *y = aleatoire(ty);
                double *y0 = copie(y, ty), *y1 = copie(y, ty);
                dgemv_(&tr, &m, &n, &alpha, A, &lda, x, &incx, &beta, y, &incy);
                cblas_dgemv(CblasColMajor, ctrans(tr), m, n, alpha, A, lda, x, incx, beta, y0, incy);
                VERIFIER(memes(y, y0, ty), "cblas_dgemv col-major %c", tr);
                /* Row-major: A's memory is A' (n x m). */
                cblas_dgemv(CblasRowMajor, ctrans(inverseT(tr)), n, m, alpha, A, lda, x, incx, beta, y1, incy);
                /* The letter is inverted here, unlike for dgemm_: the product wanted is still
                   op(A)x, not its transpose, while the memory now reads as A'. */
                VERIFIER(memes(y, y1, ty), "cblas_dgemv row-major %c", tr);
                /* beta is zero just when incy is -2, so this comparison covers the three values of
                   tr with that step. dgemm_ receives x as a matrix of one column, which requires
                   incx to be 1. */
                if (incx == 1 && beta == 0.0) {
                    /* alpha.op(A).x: the sums of dgemm_'s product of one column. */
                    const int un = 1;
                    double *z = aleatoire((size_t)ly);
                    dgemm_(&tr, "N", &ly, &un, &lx, &alpha, A, &lda, x, &lx, &beta, z, &ly);
                    int pareils = 1;
                    for (int i = 0; i < ly; i++) {
                        /* With a negative step, element i is counted from the end of the memory.
                           For ly = 7 and incy = -2, element 0 is in cell 12 and element 6 in cell
                           0. */
                        const size_t p = incy > 0 ? (size_t)i * incy : (size_t)(ly - 1 - i) * -incy;
                        pareils = pareils && memcmp(&y[p], &z[i], sizeof(double)) == 0;
                    }
                    VERIFIER(pareils, "dgemv_ %c is not dgemm_ of one column", tr);
                    free(z);
                }
                empreinte(f, y, sizeof(double), ty);
                free(A);
                free(x);
                free(y);
                free(y0);
                free(y1);
            }
}

static void autresTrsm(FILE *f, int m, int n) {
    const char cotes[2] = {'L', 'R'}, uplos[2] = {'U', 'L'}, trans[3] = {'N', 'T', 'C'}, diags[2] = {'N', 'U'};
    for (int is = 0; is < 2; is++)
        for (int iu = 0; iu < 2; iu++)
            for (int it = 0; it < 3; it++)
                for (int id = 0; id < 2; id++) {
                    const char s = cotes[is], u = uplos[iu], t = trans[it], d = diags[id];
                    /* A is square, of order m when it multiplies from the left and n from the
                       right. */
                    const int na = s == 'L' ? m : n, lda = na + 2, ldb = m + 1;
                    /* alpha is tied to the diagonal option, so both a plain and a scaled
                       right-hand side are covered without doubling the number of calls. */
                    const double alpha = id == 0 ? 1.0 : -0.7;
                    double *A = triangle(na, lda, u, d), *B = aleatoire((size_t)ldb * n);
                    double *B0 = copie(B, (size_t)ldb * n), *B1 = copie(B, (size_t)ldb * n);
                    dtrsm_(&s, &u, &t, &d, &m, &n, &alpha, A, &lda, B, &ldb);
                    VERIFIER(finis(B, m, n, ldb), "dtrsm_ %c%c%c%c", s, u, t, d);
                    cblas_dtrsm(CblasColMajor, s == 'L' ? CblasLeft : CblasRight, cuplo(u), ctrans(t),
                                d == 'U' ? CblasUnit : CblasNonUnit, m, n, alpha, A, lda, B0, ldb);
                    VERIFIER(memes(B, B0, (size_t)ldb * n), "cblas_dtrsm col-major %c%c%c%c", s, u, t, d);
                    /* Row-major: B' (n x m) and A' (the other triangle), the other side. */
                    cblas_dtrsm(CblasRowMajor, s == 'L' ? CblasRight : CblasLeft, cuplo(inverseU(u)), ctrans(t),
                                d == 'U' ? CblasUnit : CblasNonUnit, n, m, alpha, A, lda, B1, ldb);
                    /* Side, triangle and sizes are exchanged but t is kept: transposing op(A)X = B
                       puts op(A)' on the right of X', and row-major reading already supplies A'. */
                    VERIFIER(memes(B, B1, (size_t)ldb * n), "cblas_dtrsm row-major %c%c%c%c", s, u, t, d);
                    empreinte(f, B, sizeof(double), (size_t)ldb * n);
                    free(A);
                    free(B);
                    free(B0);
                    free(B1);
                }
}

static void autresTrsv(FILE *f, int n) {
    const char uplos[2] = {'U', 'L'}, trans[3] = {'N', 'T', 'C'}, diags[2] = {'N', 'U'};
    const int incs[2] = {1, -3};
    for (int iu = 0; iu < 2; iu++)
        for (int it = 0; it < 3; it++)
            for (int id = 0; id < 2; id++)
                for (int ix = 0; ix < 2; ix++) {
                    const char u = uplos[iu], t = trans[it], d = diags[id];
                    const int lda = n + 1, incx = incs[ix];
                    const size_t tx = 1 + (size_t)(n - 1) * abs(incx);
                    double *A = triangle(n, lda, u, d), *x = aleatoire(tx);
                    double *x0 = copie(x, tx), *x1 = copie(x, tx);
                    dtrsv_(&u, &t, &d, &n, A, &lda, x, &incx);
                    int fini = 1;
                    /* The whole span is tested, gaps between the elements included: they hold
                       finite draws from aleatoire, so a NaN there would mean that the routine
                       wrote one. */
                    for (size_t i = 0; i < tx; i++) fini = fini && isfinite(x[i]);
                    VERIFIER(fini, "dtrsv_ %c%c%c incx %d", u, t, d, incx);
                    cblas_dtrsv(CblasColMajor, cuplo(u), ctrans(t), d == 'U' ? CblasUnit : CblasNonUnit, n, A, lda,
                                x0, incx);
                    VERIFIER(memes(x, x0, tx), "cblas_dtrsv col-major %c%c%c", u, t, d);
                    /* A vector has no transposed form to solve for, so the system stays the same
                       and both the triangle and the transposition are inverted to get op(A) back
                       from A'. */
                    cblas_dtrsv(CblasRowMajor, cuplo(inverseU(u)), ctrans(inverseT(t)),
                                d == 'U' ? CblasUnit : CblasNonUnit, n, A, lda, x1, incx);
                    VERIFIER(memes(x, x1, tx), "cblas_dtrsv row-major %c%c%c", u, t, d);
                    empreinte(f, x, sizeof(double), tx);
                    free(A);
                    free(x);
                    free(x0);
                    free(x1);
                }
}

static void autresSyrk(FILE *f, int n, int k) {
    const char uplos[2] = {'U', 'L'}, trans[3] = {'N', 'T', 'C'};
    /* The last two pairs cover beta = 0, where C must not be read, and alpha = 0, where C is
       scaled alone. */
    const double coefs[3][2] = {{0.7, 1.3}, {1.0, 0.0}, {0.0, 0.5}};
    for (int iu = 0; iu < 2; iu++)
        for (int it = 0; it < 3; it++)
            for (int ic = 0; ic < 3; ic++) {
                const char u = uplos[iu], t = trans[it];
                const double alpha = coefs[ic][0], beta = coefs[ic][1];
                const int lignes = t == 'N' ? n : k, cols = t == 'N' ? k : n, lda = lignes + 1, ldc = n + 2;
                double *A = aleatoire((size_t)lda * cols), *C = aleatoire((size_t)ldc * n);
                /* NaN fills the padding and the triangle opposite to u, and all of C when beta is
                   zero. For 'U' the opposite triangle is i > j. */
                for (int j = 0; j < n; j++)
                    for (int i = 0; i < ldc; i++)
                        if (i >= n || (i != j && (u == 'U') == (i > j)) || beta == 0.0) C[(size_t)j * ldc + i] = nanFixe();
                double *C0 = copie(C, (size_t)ldc * n), *C1 = copie(C, (size_t)ldc * n);
                dsyrk_(&u, &t, &n, &k, &alpha, A, &lda, &beta, C, &ldc);
                int fini = 1;
                /* Finiteness is required on the diagonal and in u's triangle alone, as the other
                   one still holds the NaN placed above. */
                for (int j = 0; j < n; j++)
                    for (int i = 0; i < n; i++)
                        if (i == j || (u == 'U') == (i < j)) fini = fini && isfinite(C[(size_t)j * ldc + i]);
                VERIFIER(fini, "dsyrk_ %c%c", u, t);
                cblas_dsyrk(CblasColMajor, cuplo(u), ctrans(t), n, k, alpha, A, lda, beta, C0, ldc);
                VERIFIER(memes(C, C0, (size_t)ldc * n), "cblas_dsyrk col-major %c%c", u, t);
                /* Row-major reading exchanges the triangles of C and turns A into A', hence both
                   letters are inverted. n and k describe the product itself and stay as they are. */
                cblas_dsyrk(CblasRowMajor, cuplo(inverseU(u)), ctrans(inverseT(t)), n, k, alpha, A, lda, beta, C1,
                            ldc);
                VERIFIER(memes(C, C1, (size_t)ldc * n), "cblas_dsyrk row-major %c%c", u, t);
                empreinte(f, C, sizeof(double), (size_t)ldc * n);
                free(A);
                free(C);
                free(C0);
                free(C1);
            }
}

/* The order must be at least 5, so that the partial exchange of rows 3 to n - 2 is not empty and
   the index n - 4 used for dtrtrs_ exists. autres passes 8, then 200 or 640. */
static void autresLapack(FILE *f, int n) {
    const int lda = n + 3, ldb = n + 1, nrhs = 5;
    int info;
    int *ipiv = allouer((size_t)n + 1000, sizeof(int));
    /* dgetrs_ 'T' and 'C'. */
    for (int it = 0; it < 2; it++) {
        double *A = aleatoire((size_t)lda * n), *B = aleatoire((size_t)ldb * nrhs);
        dgetrf_(&n, &n, A, &lda, ipiv, &info);
        VERIFIER(info == 0, "dgetrf_ %d", info);
        dgetrs_(it == 0 ? "T" : "C", &n, &nrhs, A, &lda, ipiv, B, &ldb, &info);
        VERIFIER(info == 0 && finis(B, n, nrhs, ldb), "dgetrs_ %c %d", it == 0 ? 'T' : 'C', info);
        empreinte(f, B, sizeof(double), (size_t)ldb * nrhs);
        /* dlaswp_ with those swaps, forward and backward, and a part of them. */
        const int un = 1, moins = -1, k1 = 3, k2 = n - 2;
        double *D = aleatoire((size_t)ldb * nrhs);
        /* ipiv still holds the exchanges of the factorisation just above, numbered from 1. The
           full pass and the partial one go in opposite directions, and the second turn of the loop
           swaps the directions. */
        dlaswp_(&nrhs, D, &ldb, &un, &n, ipiv, it == 0 ? &un : &moins);
        dlaswp_(&nrhs, D, &ldb, &k1, &k2, ipiv, it == 0 ? &moins : &un);
        empreinte(f, D, sizeof(double), (size_t)ldb * nrhs);
        free(A);
        free(B);
        free(D);
    }
    /* dlaswp_ on many columns (shared among threads at 640), and with a
     * stride: ipiv's entries every |incx|, what lies between them (an
     * invalid row) never read; the exchanges forwards then backwards give
     * back the rows as they were. */
    {
        const int cols = n >= 600 ? 1024 : 40, un = 1, deux = 2, moins = -1, moinsDeux = -2;
        double *A = aleatoire((size_t)lda * n);
        dgetrf_(&n, &n, A, &lda, ipiv, &info);
        int *ipiv2 = allouer(2 * (size_t)n, sizeof(int));
        /* Entry k of ipiv goes to position 2k, with -7 between the entries. A routine that ignored
           the stride would take -7 for a row and give a different result or leave the array. */
        for (int i = 0; i < 2 * n; i++) ipiv2[i] = i % 2 == 0 ? ipiv[i / 2] : -7;
        double *D = aleatoire((size_t)ldb * cols);
        double *D0 = copie(D, (size_t)ldb * cols), *D2 = copie(D, (size_t)ldb * cols);
        dlaswp_(&cols, D, &ldb, &un, &n, ipiv, &un);
        dlaswp_(&cols, D2, &ldb, &un, &n, ipiv2, &deux);
        VERIFIER(memes(D, D2, (size_t)ldb * cols), "dlaswp_ incx 2 is not incx 1 on every other entry (n %d)", n);
        empreinte(f, D, sizeof(double), (size_t)ldb * cols);
        /* An exchange is its own inverse, so applying the same ones from last to first restores D.
           This relies on D still being the result of the forward pass. */
        dlaswp_(&cols, D, &ldb, &un, &n, ipiv, &moins);
        dlaswp_(&cols, D2, &ldb, &un, &n, ipiv2, &moinsDeux);
        VERIFIER(memes(D, D0, (size_t)ldb * cols) && memes(D2, D0, (size_t)ldb * cols),
                 "dlaswp_ backwards does not undo forwards (n %d)", n);
        free(A);
        free(ipiv2);
        free(D);
        free(D0);
        free(D2);
    }
    /* Rectangular LU. */
    for (int forme = 0; forme < 2; forme++) {
        /* One tall and one wide matrix: for n = 8, 8 x 5 then 5 x 8. */
        const int m = forme == 0 ? n : n / 2 + 1, c = forme == 0 ? n / 2 + 1 : n, ld = m + 2;
        double *A = aleatoire((size_t)ld * c);
        dgetrf_(&m, &c, A, &ld, ipiv, &info);
        VERIFIER(info == 0 && finis(A, m, c, ld), "dgetrf_ %d x %d: %d", m, c, info);
        empreinte(f, A, sizeof(double), (size_t)ld * c);
        /* The factorisation sets min(m, c) pivots; the entries after them are left over from
           earlier calls and stay out of the fingerprint. */
        empreinte(f, ipiv, sizeof(int), (size_t)(m < c ? m : c));
        free(A);
    }
    /* Singular: a zero column; the factorisation finished, the first zero
     * of U's diagonal reported; dgesv_ leaves B. */
    {
        const int z = n / 3;
        double *A = aleatoire((size_t)lda * n), *B = aleatoire((size_t)ldb * nrhs);
        /* Row exchanges and updates leave a zero column at exactly zero, so the pivot met there is
           exactly 0. For n = 8, z is 2 and INFO, which counts from 1, must be 3. */
        for (int i = 0; i < n; i++) A[(size_t)z * lda + i] = 0.0;
        /* A2 keeps the matrix before its factorisation, since dgesv_ factorises again from the
           start and dgetrf_ overwrites A. */
        double *A2 = copie(A, (size_t)lda * n), *B0 = copie(B, (size_t)ldb * nrhs);
        dgetrf_(&n, &n, A, &lda, ipiv, &info);
        VERIFIER(info == z + 1, "dgetrf_ singular at column %d: info %d", z + 1, info);
        VERIFIER(finis(A, n, n, lda), "dgetrf_ singular: the factors");
        empreinte(f, A, sizeof(double), (size_t)lda * n);
        dgesv_(&n, &nrhs, A2, &lda, ipiv, B, &ldb, &info);
        VERIFIER(info == z + 1, "dgesv_ singular at column %d: info %d", z + 1, info);
        VERIFIER(memes(B, B0, (size_t)ldb * nrhs), "dgesv_ singular: B changed");
        free(A);
        free(A2);
        free(B);
        free(B0);
    }
    /* Cholesky 'U', its solves, and the first minor that is not positive
     * definite. */
    for (int iu = 0; iu < 2; iu++) {
        const char u = iu == 0 ? 'U' : 'L';
        double *A = definiePositive(n, lda, u), *B = aleatoire((size_t)ldb * nrhs);
        double *A2 = copie(A, (size_t)lda * n), *B2 = copie(B, (size_t)ldb * nrhs);
        dpotrf_(&u, &n, A, &lda, &info);
        VERIFIER(info == 0, "dpotrf_ %c: %d", u, info);
        dpotrs_(&u, &n, &nrhs, A, &lda, B, &ldb, &info);
        VERIFIER(info == 0 && finis(B, n, nrhs, ldb), "dpotrs_ %c: %d", u, info);
        dposv_(&u, &n, &nrhs, A2, &lda, B2, &ldb, &info);
        VERIFIER(info == 0, "dposv_ %c: %d", u, info);
        /* The comparison covers the full arrays, so the unread triangle and the padding must also
           match, NaN included. */
        VERIFIER(memes(A, A2, (size_t)lda * n) && memes(B, B2, (size_t)ldb * nrhs),
                 "dposv_ %c is not dpotrf_ then dpotrs_", u);
        empreinte(f, A, sizeof(double), (size_t)lda * n);
        empreinte(f, B, sizeof(double), (size_t)ldb * nrhs);
        free(A);
        free(A2);
        free(B);
        free(B2);
        const int mineur = n / 2;
        A = definiePositive(n, lda, u);
        /* The leading minors before this one do not involve the changed cell, so the factorisation
           gets that far. There the pivot is -1 minus a sum of squares, hence negative, and INFO
           must be mineur: 4 for n = 8. */
        A[(size_t)(mineur - 1) * lda + (mineur - 1)] = -1.0;
        dpotrf_(&u, &n, A, &lda, &info);
        VERIFIER(info == mineur, "dpotrf_ %c not positive definite at %d: info %d", u, mineur, info);
        free(A);
    }
    /* UPLO = U the transpose of UPLO = L, bit for bit: the factor and the
     * solution, on one matrix stored in either triangle. */
    {
        double *L = definiePositive(n, lda, 'L'), *U = copie(L, (size_t)lda * n), *BL = aleatoire((size_t)ldb * nrhs);
        double *BU = copie(BL, (size_t)ldb * nrhs);
        /* Cell (i, j) of U takes cell (j, i) of L, so both arrays describe one symmetric matrix.
           The cells below U's diagonal become NaN, and its padding keeps the NaN copied from L. */
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) U[(size_t)j * lda + i] = i <= j ? L[(size_t)i * lda + j] : nanFixe();
        int infoU = 0;
        dposv_("L", &n, &nrhs, L, &lda, BL, &ldb, &info);
        dposv_("U", &n, &nrhs, U, &lda, BU, &ldb, &infoU);
        int transposes = 1;
        /* After the calls the arrays hold the factors, and cell (i, j) of L is compared with cell
           (j, i) of U over the lower triangle, diagonal included. */
        for (int j = 0; j < n; j++)
            for (int i = j; i < n; i++)
                transposes = transposes && memcmp(&L[(size_t)j * lda + i], &U[(size_t)i * lda + j], sizeof(double)) == 0;
        VERIFIER(info == 0 && infoU == 0 && transposes, "dpotrf_ U is not the transpose of dpotrf_ L");
        VERIFIER(memes(BL, BU, (size_t)ldb * nrhs), "dposv_ U and L solve differently");
        free(L);
        free(U);
        free(BL);
        free(BU);
    }
    /* dtrtrs_, every option, and a zero on the diagonal. */
    {
        const char uplos[2] = {'U', 'L'}, trans[3] = {'N', 'T', 'C'}, diags[2] = {'N', 'U'};
        for (int iu = 0; iu < 2; iu++)
            for (int it = 0; it < 3; it++)
                for (int id = 0; id < 2; id++) {
                    const char u = uplos[iu], t = trans[it], d = diags[id];
                    double *A = triangle(n, lda, u, d), *B = aleatoire((size_t)ldb * nrhs);
                    dtrtrs_(&u, &t, &d, &n, &nrhs, A, &lda, B, &ldb, &info);
                    VERIFIER(info == 0 && finis(B, n, nrhs, ldb), "dtrtrs_ %c%c%c: %d", u, t, d, info);
                    empreinte(f, B, sizeof(double), (size_t)ldb * nrhs);
                    /* A unit diagonal is never read, so a zero there could not be reported. The
                       test is therefore limited to 'N'. */
                    if (d == 'N') {
                        A[(size_t)(n - 4) * lda + (n - 4)] = 0.0;
                        /* B holds the solution of the first solve by now. dtrtrs_ looks for a zero
                           on the diagonal before it solves, so it must return with these cells
                           untouched. For n = 8 the zero is at index 4 and INFO is 5. */
                        double *B0 = copie(B, (size_t)ldb * nrhs);
                        dtrtrs_(&u, &t, &d, &n, &nrhs, A, &lda, B, &ldb, &info);
                        VERIFIER(info == n - 3, "dtrtrs_ %c%c%c singular at %d: info %d", u, t, d, n - 3, info);
                        VERIFIER(memes(B, B0, (size_t)ldb * nrhs), "dtrtrs_ singular: B changed");
                        free(B0);
                    }
                    free(A);
                    free(B);
                }
    }
    free(ipiv);
}

/* The small sizes go through the options cheaply and the large ones give the routines enough work
   to cut into blocks. court changes the sizes, hence the operands and the fingerprints: two output
   files compare only if both runs used the same setting. */
static void autres(FILE *f, int court) {
    autresGemm(f, 5, 3, 4, 1);
    autresGemm(f, 33, 70, 17, 1);
    autresGemm(f, court ? 200 : 600, court ? 190 : 600, court ? 210 : 600, 0);
    autresGemv(f, 7, 5);
    autresGemv(f, court ? 200 : 1000, court ? 190 : 900);
    autresTrsm(f, 5, 3);
    autresTrsm(f, court ? 200 : 600, court ? 130 : 257);
    autresTrsv(f, 6);
    autresTrsv(f, court ? 200 : 600);
    autresSyrk(f, 5, 3);
    autresSyrk(f, court ? 200 : 600, court ? 130 : 300);
    autresLapack(f, 8);
    autresLapack(f, court ? 200 : 640);
}

/* Returns 2 for missing arguments, 1 for a file that fails or for failed checks, and 0 when every
   check held. */
int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: appels <inputs> <outputs> <others> [short]\n");
        return 2;
    }
    const int court = argc > 4 && strcmp(argv[4], "short") == 0;
    FILE *in = fopen(argv[1], "rb"), *out = fopen(argv[2], "wb"), *f = fopen(argv[3], "wb");
    if (in == NULL || out == NULL || f == NULL) {
        perror("appels");
        return 1;
    }
    casReference(in, out);
    autres(f, court);
    fclose(in);
    /* Buffered output may reach the disk only at fclose, so a full disk can show up here after
       every fwrite has succeeded. */
    if (fclose(out) != 0 || fclose(f) != 0) {
        perror("appels");
        return 1;
    }
    /* Printed before the verdict, so that a run with failed checks also shows how many threads it
       had. */
    printf("threads=%d\n", getNombreFils());
    if (erreurs > 0) {
        printf("%d checks failed\n", erreurs);
        return 1;
    }
    printf("ok\n");
    return 0;
}
