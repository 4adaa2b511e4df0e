/* solveurs tests, the LAPACK interface: callers on several threads at once
 * (a program's own threads, as numpy's or an OpenMP program's may be), each
 * call large enough to go to the library's threads as well. Every result
 * must have the bits of the same call made alone. Prints "ok". */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <solveurs/lapack.h>

enum { APPELANTS = 4, N = 520, NRHS = 40 };

static double *entreeA, *entreeB;

struct Resultat {
    double *lu, *x, *c, *l;
    int ipiv[N];
};

static double *copie(const double *p, size_t n) {
    double *q = malloc(sizeof(double) * n);
    if (q == NULL) exit(1);
    memcpy(q, p, sizeof(double) * n);
    return q;
}

/* dgesv_, dgemm_ and dpotrf_ on the shared inputs. */
static void calculer(struct Resultat *r) {
    const int n = N, nrhs = NRHS;
    int info;
    r->lu = copie(entreeA, (size_t)N * N);
    r->x = copie(entreeB, (size_t)N * NRHS);
    dgesv_(&n, &nrhs, r->lu, &n, r->ipiv, r->x, &n, &info);
    if (info != 0) exit(1);
    const double un = 1.0, zero = 0.0;
    r->c = malloc(sizeof(double) * N * N);
    dgemm_("N", "T", &n, &n, &n, &un, entreeA, &n, entreeA, &n, &zero, r->c, &n);
    r->l = copie(r->c, (size_t)N * N);
    for (int i = 0; i < N; i++) r->l[(size_t)i * N + i] += N;
    dpotrf_("L", &n, r->l, &n, &info);
    if (info != 0) exit(1);
}

static void *appelant(void *p) {
    calculer(p);
    return NULL;
}

static int memes(const struct Resultat *a, const struct Resultat *b) {
    const size_t nn = sizeof(double) * N * N;
    return memcmp(a->lu, b->lu, nn) == 0 && memcmp(a->x, b->x, sizeof(double) * N * NRHS) == 0 &&
           memcmp(a->c, b->c, nn) == 0 && memcmp(a->l, b->l, nn) == 0 && memcmp(a->ipiv, b->ipiv, sizeof a->ipiv) == 0;
}

int main(void) {
    uint64_t etat = 99;
    entreeA = malloc(sizeof(double) * N * N);
    entreeB = malloc(sizeof(double) * N * NRHS);
    for (size_t i = 0; i < (size_t)N * N + (size_t)N * NRHS; i++) {
        uint64_t z = (etat += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        const double v = (double)(z >> 11) * 0x1.0p-52 - 1.0;
        if (i < (size_t)N * N)
            entreeA[i] = v;
        else
            entreeB[i - (size_t)N * N] = v;
    }
    static struct Resultat seul, ensemble[APPELANTS];
    calculer(&seul);
    for (int tour = 0; tour < 3; tour++) {
        pthread_t t[APPELANTS];
        for (int i = 0; i < APPELANTS; i++)
            if (pthread_create(&t[i], NULL, appelant, &ensemble[i]) != 0) return 1;
        for (int i = 0; i < APPELANTS; i++) pthread_join(t[i], NULL);
        for (int i = 0; i < APPELANTS; i++) {
            if (!memes(&seul, &ensemble[i])) {
                fprintf(stderr, "round %d, caller %d: other bits than the call made alone\n", tour, i);
                return 1;
            }
            free(ensemble[i].lu);
            free(ensemble[i].x);
            free(ensemble[i].c);
            free(ensemble[i].l);
        }
    }
    printf("ok\n");
    return 0;
}
