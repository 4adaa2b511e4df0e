/* Solves A.x = b for several right-hand sides with one LU factorisation:
 *   resoudre A.mat b1.vect [b2.vect ...]
 * FactLU once, then resolutionLU2 for each right-hand side. Files are read
 * with the strict reader: one that is not exactly a matrix is refused with
 * its position and reason, and the program ends with status 1. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <stdio.h>
#include <stdlib.h>

/* The matrix of a file, or NULL after its reason on stderr. */
static matrice *lire(const char *chemin) {
    char raison[1024];
    matrice *m = chargerMatrice(chemin, raison, sizeof raison);
    if (m == NULL) fprintf(stderr, "%s\n", raison);
    return m;
}

int main(int argc, char **argv) {
    matrice *A;
    matricePair lu;
    int i, echec = 0;

    if (argc < 3) {
        fprintf(stderr, "usage: %s A.mat b.vect [b.vect ...]\n", argv[0]);
        return 2;
    }
    A = lire(argv[1]);
    if (A == NULL) return 1;
    lu = FactLU(A);
    freeMatrice(A);
    if (lu == NULL) return 1; /* not square or no memory: the reason is on stderr */
    for (i = 2; i < argc; i++) {
        matrice *b = lire(argv[i]);
        matrice *x = b != NULL ? resolutionLU2(lu, b) : NULL;
        if (x != NULL) {
            printf("%s :\n", argv[i]);
            printMatrice(x);
        } else {
            echec = 1;
        }
        freeMatrice(x);
        freeMatrice(b);
    }
    freeMatrice(lu[0]);
    freeMatrice(lu[1]);
    free(lu);
    return echec;
}
