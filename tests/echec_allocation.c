/* Preloaded into a program (LD_PRELOAD): makes its SOLVEURS_ECHEC_ALLOCATION-th
 * allocation fail, counting every malloc, calloc, realloc and aligned
 * allocation of the process from its start. Without the variable it fails
 * nothing. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern void *__libc_malloc(size_t n);
extern void *__libc_calloc(size_t n, size_t taille);
extern void *__libc_realloc(void *p, size_t n);
extern void *__libc_memalign(size_t alignement, size_t n);

static long compte = 0;
static long echec = -1; /* -1: not read yet; 0: none */

static int echouer(void) {
    if (echec < 0) {
        const char *v = getenv("SOLVEURS_ECHEC_ALLOCATION");
        echec = v != NULL ? strtol(v, NULL, 10) : 0;
    }
    if (++compte != echec) return 0;
    errno = ENOMEM; /* as the allocator says it */
    return 1;
}

void *malloc(size_t n) { return echouer() ? NULL : __libc_malloc(n); }
void *calloc(size_t n, size_t t) { return echouer() ? NULL : __libc_calloc(n, t); }
void *realloc(void *p, size_t n) { return echouer() ? NULL : __libc_realloc(p, n); }
void *aligned_alloc(size_t a, size_t n) { return echouer() ? NULL : __libc_memalign(a, n); }
