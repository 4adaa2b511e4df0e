/* solveurs tests: the interface used from C. It includes every header,
 * solves a small system with each method and checks the results. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/utils.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static int echecs = 0;

static void verifier(const char *nom, const matrice *x, const double *attendu, int n) {
    int i;
    if (x == NULL || x->size_x != 1 || x->size_y != n) {
        printf("%s: no result or wrong shape\n", nom);
        echecs++;
        return;
    }
    for (i = 0; i < n; i++)
        if (fabs(x->values[0][i] - attendu[i]) > 1e-12) {
            printf("%s: entry %d is %.17g, expected %.17g\n", nom, i, x->values[0][i], attendu[i]);
            echecs++;
        }
}

int main(void) {
    /* A = [4 2; 2 5], b = (2, 7): x = (-0.25, 1.5) */
    const double attendu[2] = {-0.25, 1.5};
    matrice *A = constructMatrice(2, 2, 0.0);
    matrice *b = constructMatrice(1, 2, 0.0);
    matrice *x;
    matricePair facto;

    setMath(1, 1, 4.0, A);
    setMath(1, 2, 2.0, A);
    setMath(2, 1, 2.0, A);
    setMath(2, 2, 5.0, A);
    set(0, 0, 2.0, b);
    set(0, 1, 7.0, b);

    x = ResolutionCholesky(A, b);
    verifier("ResolutionCholesky", x, attendu, 2);
    freeMatrice(x);

    x = resolutionLU(A, b);
    verifier("resolutionLU", x, attendu, 2);
    freeMatrice(x);

    facto = FactLU(A);
    x = resolutionLU2(facto, b);
    verifier("resolutionLU2", x, attendu, 2);
    freeMatrice(x);
    freeMatrice(facto[0]);
    freeMatrice(facto[1]);
    free(facto);

    x = ResolutionGauss(A, b);
    verifier("ResolutionGauss", x, attendu, 2);
    freeMatrice(x);

    {
        matrice *inv = inverse(A);
        matrice *I = multiply(A, inv);
        if (fabs(getMath(1, 1, I) - 1.0) > 1e-12 || fabs(getMath(1, 2, I)) > 1e-12 || !isSquare(I)) {
            printf("inverse: A.inv(A) is not the identity\n");
            echecs++;
        }
        freeMatrice(inv);
        freeMatrice(I);
    }

    freeMatrice(A);
    freeMatrice(b);
    if (echecs == 0) printf("C interface: all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
