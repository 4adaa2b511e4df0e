/* Preloaded into a program (LD_PRELOAD): makes its SOLVEURS_ECHEC_ALLOCATION-th
 * allocation fail, counting every malloc, calloc, realloc and aligned
 * allocation of the process from its start, from every thread. Without the
 * variable it fails nothing.
 *
 * A program that finds echecAllocationPrevoir (dlsym) may instead plan the
 * failure itself: echecAllocationPrevoir(k) makes the k-th allocation from
 * then on fail (0: none), and echecAllocationSurvenue() says whether the
 * planned failure has happened since. */
#include <errno.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>

extern void *__libc_malloc(size_t n);
extern void *__libc_calloc(size_t n, size_t taille);
extern void *__libc_realloc(void *p, size_t n);
extern void *__libc_memalign(size_t alignement, size_t n);

static atomic_long compte = 0;
static atomic_long echec = -1; /* -1: not read yet; 0: none */
static atomic_int survenue = 0;

static int echouer(void) {
    long prevu = atomic_load(&echec);
    if (prevu < 0) {
        const char *v = getenv("SOLVEURS_ECHEC_ALLOCATION");
        long lu = v != NULL ? strtol(v, NULL, 10) : 0;
        /* A plan made meanwhile wins over the environment. */
        if (atomic_compare_exchange_strong(&echec, &prevu, lu)) prevu = lu;
    }
    if (atomic_fetch_add(&compte, 1) + 1 != prevu) return 0;
    atomic_store(&survenue, 1);
    errno = ENOMEM; /* as the allocator says it */
    return 1;
}

void echecAllocationPrevoir(long k) {
    atomic_store(&echec, 0);
    atomic_store(&compte, 0);
    atomic_store(&survenue, 0);
    atomic_store(&echec, k);
}

int echecAllocationSurvenue(void) { return atomic_load(&survenue); }

void *malloc(size_t n) { return echouer() ? NULL : __libc_malloc(n); }
void *calloc(size_t n, size_t t) { return echouer() ? NULL : __libc_calloc(n, t); }
void *realloc(void *p, size_t n) { return echouer() ? NULL : __libc_realloc(p, n); }
void *aligned_alloc(size_t a, size_t n) { return echouer() ? NULL : __libc_memalign(a, n); }
