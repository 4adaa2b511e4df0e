/* Solves A.x = b for several right-hand sides with one LU factorisation:
 *   resoudre A.mat b1.vect [b2.vect ...]
 * FactLU once, then resolutionLU2 for each right-hand side. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    matrice *A;
    matricePair lu;
    int i, echec = 0;

    if (argc < 3) {
        fprintf(stderr, "usage: %s A.mat b.vect [b.vect ...]\n", argv[0]);
        return 2;
    }
    A = loadFromFile(argv[1]);
    lu = FactLU(A);
    for (i = 2; i < argc; i++) {
        matrice *b = loadFromFile(argv[i]);
        matrice *x = resolutionLU2(lu, b);
        printf("%s :\n", argv[i]);
        if (x != NULL)
            printMatrice(x);
        else
            echec = 1;
        freeMatrice(x);
        freeMatrice(b);
    }
    freeMatrice(lu[0]);
    freeMatrice(lu[1]);
    free(lu);
    freeMatrice(A);
    return echec;
}
