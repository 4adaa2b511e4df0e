/* solveurs tests, the LAPACK interface: one-column triangular solves past
 * the order where the solve of one column by columns changes its workspace
 * (at n >= 3500 it once read its right-hand side from the rows): dtrsv_ and
 * dtrsm_ with one column, every triangle and transposition, at n = 3600,
 * their residuals checked here, and the same bits at the thread count of
 * the environment as at one (setNombreFils). Prints "ok". */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <solveurs/lapack.h>
#include <solveurs/parallele.h>

#include "hasard.h"

static uint64_t etat = 7;
static double hasard(void) { return hasardDe(&etat); }

int main(void) {
    const int n = 3600, un = 1;
    const int fils = getNombreFils();
    double *A = malloc(sizeof(double) * (size_t)n * n);
    double *b = malloc(sizeof(double) * n), *x = malloc(sizeof(double) * n), *y = malloc(sizeof(double) * n);
    if (A == NULL || b == NULL || x == NULL || y == NULL) return 1;
    for (size_t i = 0; i < (size_t)n * n; i++) A[i] = hasard() / n;
    for (int i = 0; i < n; i++) {
        A[(size_t)i * n + i] = 1.5 + 0.5 * hasard();
        b[i] = hasard();
    }
    int erreurs = 0;
    const char *uplos = "LU", *trans = "NT";
    for (int u = 0; u < 2; u++)
        for (int t = 0; t < 2; t++) {
            const char cu = uplos[u], ct = trans[t];
            /* The triangle's op(T).x - b, from the full A restricted here. */
            memcpy(x, b, sizeof(double) * n);
            setNombreFils(fils);
            dtrsv_(&cu, &ct, "N", &n, A, &n, x, &un);
            double r = 0.0, nx = 0.0;
            for (int i = 0; i < n; i++) {
                double s = 0.0;
                for (int j = 0; j < n; j++) {
                    const int ligne = ct == 'N' ? i : j, col = ct == 'N' ? j : i;
                    const int dedans = ligne == col || ((cu == 'L') == (ligne > col));
                    if (dedans) s += A[(size_t)col * n + ligne] * x[j];
                }
                r = fmax(r, fabs(s - b[i]));
                nx = fmax(nx, fabs(x[i]));
            }
            if (!(r <= 1e-12 * (1.0 + nx))) {
                fprintf(stderr, "dtrsv_ %c%c at %d: residual %g\n", cu, ct, n, r);
                erreurs++;
            }
            /* One thread, and dtrsm_ with one column. */
            memcpy(y, b, sizeof(double) * n);
            setNombreFils(1);
            dtrsv_(&cu, &ct, "N", &n, A, &n, y, &un);
            if (memcmp(x, y, sizeof(double) * n) != 0) {
                fprintf(stderr, "dtrsv_ %c%c at %d: other bits at %d threads than at one\n", cu, ct, n, fils);
                erreurs++;
            }
            const double alpha = 1.0;
            memcpy(y, b, sizeof(double) * n);
            setNombreFils(fils);
            dtrsm_("L", &cu, &ct, "N", &n, &un, &alpha, A, &n, y, &n);
            double ry = 0.0;
            for (int i = 0; i < n; i++) ry = fmax(ry, fabs(y[i] - x[i]));
            if (!(ry <= 1e-12 * (1.0 + nx))) {
                fprintf(stderr, "dtrsm_ %c%c with one column at %d: %g from dtrsv_'s\n", cu, ct, n, ry);
                erreurs++;
            }
        }
    free(A);
    free(b);
    free(x);
    free(y);
    if (erreurs > 0) return 1;
    printf("ok\n");
    return 0;
}
