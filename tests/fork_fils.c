/* solveurs tests: threads asked for, one threaded call of each kind made in
 * the parent, then a fork: the child's threaded calls of each kind finish
 * (under a time limit) and give the parent's bits, and so do the parent's
 * after the child has ended. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/lapack.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

enum { N = 700, K = 6, LIMITE = 60 };

#ifdef AVEC_LAPACK
/* The same kinds through the LAPACK routines, on copies of A's cells. */
static uint64_t tableau(const double *t, long n, uint64_t h) {
    long i;
    for (i = 0; i < n; i++) {
        uint64_t u;
        memcpy(&u, &t[i], sizeof u);
        h = (h ^ u) * 1099511628211ULL;
    }
    return h;
}

static void appels(const matrice *A, const matrice *b, uint64_t e[K]) {
    static double a[N * N], w[N * N], c[N * N], x[N * 64], travail[N * 64];
    static int ipiv[N];
    const int n = N, nrhs = 64, lwork = N * 64;
    const double un = 1.0, zero = 0.0;
    int i, info;
    for (i = 0; i < N; i++) memcpy(a + (long)i * N, A->values[i], sizeof(double) * N);
    (void)b;
    dgemm_("N", "N", &n, &n, &n, &un, a, &n, a, &n, &zero, c, &n);
    e[0] = tableau(c, (long)N * N, 1469598103934665603ULL);
    memcpy(w, a, sizeof w);
    dgetrf_(&n, &n, w, &n, ipiv, &info);
    e[1] = tableau(w, (long)N * N, (uint64_t)info);
    memcpy(w, a, sizeof w);
    dpotrf_("L", &n, w, &n, &info);
    e[2] = tableau(w, (long)N * N, (uint64_t)info);
    memcpy(w, a, sizeof w);
    for (i = 0; i < N * 64; i++) x[i] = 1.0;
    dgesv_(&n, &nrhs, w, &n, ipiv, x, &n, &info);
    e[3] = tableau(x, (long)N * 64, (uint64_t)info);
    dgetri_(&n, w, &n, ipiv, travail, &lwork, &info);
    e[4] = tableau(w, (long)N * N, (uint64_t)info);
    e[5] = 0;
}
#else
/* A fingerprint of every cell's bits. */
static uint64_t empreinte(const matrice *m, uint64_t h) {
    int x, y;
    if (m == NULL) return h ^ 0xdeadbeefULL;
    for (x = 0; x < m->size_x; x++)
        for (y = 0; y < m->size_y; y++) {
            uint64_t u;
            memcpy(&u, &m->values[x][y], sizeof u);
            h = (h ^ u) * 1099511628211ULL;
        }
    return h;
}

/* The threaded calls of each kind: product, LU with and without row
 * exchanges, Cholesky, the solves of many right-hand sides, the inverse. */
static void appels(const matrice *A, const matrice *b, uint64_t e[K]) {
    matrice *r;
    int perm[N];
    matricePair p;
    r = multiply(A, A), e[0] = empreinte(r, 1469598103934665603ULL), freeMatrice(r);
    r = resolutionLU(A, b), e[1] = empreinte(r, 1469598103934665603ULL), freeMatrice(r);
    r = ResolutionCholesky(A, b), e[2] = empreinte(r, 1469598103934665603ULL), freeMatrice(r);
    r = resolutionLUPivot(A, b), e[3] = empreinte(r, 1469598103934665603ULL), freeMatrice(r);
    r = inverse(A), e[4] = empreinte(r, 1469598103934665603ULL), freeMatrice(r);
    p = FactLUPivot(A, perm);
    e[5] = p == NULL ? 0 : empreinte(p[1], empreinte(p[0], 1469598103934665603ULL));
    if (p != NULL) freeMatrice(p[0]), freeMatrice(p[1]), free(p);
}
#endif

int main(void) {
    matrice *A = constructMatrice(N, N, 0.0), *b = constructMatrice(64, N, 1.0);
    uint64_t avant[K], enfant[K], apres[K];
    unsigned graine = 12345;
    int x, y, statut, echecs = 0;
    pid_t pid;

    for (x = 0; x < N; x++)
        for (y = 0; y <= x; y++) {
            graine = graine * 1103515245u + 12345u;
            A->values[x][y] = A->values[y][x] = (double)(graine >> 8) / 16777216.0 - 0.5;
        }
    for (x = 0; x < N; x++) A->values[x][x] += N;
    if (!setNombreFils(4)) return 2;
    appels(A, b, avant);

    fflush(stdout);
    pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        alarm(LIMITE); /* a hang ends the child, and the test fails */
        appels(A, b, enfant);
        /* Another count asked for in the child (a team of another size):
         * its calls still end. */
        if (!setNombreFils(3)) _exit(2);
        appels(A, b, enfant);
        _exit(memcmp(avant, enfant, sizeof avant) == 0 ? 0 : 3);
    }
    if (waitpid(pid, &statut, 0) != pid) return 2;
    if (WIFSIGNALED(statut)) {
        printf("the child's calls did not end: signal %d\n", WTERMSIG(statut));
        echecs++;
    } else if (WEXITSTATUS(statut) != 0) {
        printf("the child's results differ from the parent's\n");
        echecs++;
    }
    appels(A, b, apres);
    if (memcmp(avant, apres, sizeof avant) != 0) {
        printf("the parent's results changed after the fork\n");
        echecs++;
    }
    freeMatrice(A);
    freeMatrice(b);
    if (echecs == 0) printf("all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
