/* Solves A.x = b with LU and partial pivoting, for a matrix that needs its
 * rows exchanged (a zero leading entry, say, where FactLU alone divides by
 * zero and resoudre gives NaN):
 *   resoudre_pivot A.mat b.vect [b.vect ...]
 * FactLUPivot once, then resolutionLUPivot2 for each right-hand side; a
 * right-hand side may have several columns, each solved on its own. Files
 * are read with the strict reader: one that is not exactly a matrix is
 * refused with its position and reason, and the program ends with status 1. */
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
    int *perm;
    int i, n, echec = 0;

    if (argc < 3) {
        fprintf(stderr, "usage: %s A.mat b.vect [b.vect ...]\n", argv[0]);
        return 2;
    }
    A = lire(argv[1]);
    if (A == NULL) return 1;
    n = A->size_x;
    perm = malloc(sizeof(int) * (size_t)(n > 0 ? n : 1));
    if (perm == NULL) perror("perm");
    lu = perm != NULL ? FactLUPivot(A, perm) : NULL;
    if (lu == NULL) {
        /* not square, singular or no memory: the reason is on stderr */
        free(perm);
        freeMatrice(A);
        return 1;
    }
    /* Row i of P.A is row perm[i] of A. */
    printf("perm :");
    for (i = 0; i < n; i++) printf(" %d", perm[i]);
    printf("\n\n");
    for (i = 2; i < argc; i++) {
        matrice *b = lire(argv[i]);
        matrice *x = b != NULL ? resolutionLUPivot2(lu, perm, b) : NULL;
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
    free(perm);
    freeMatrice(A);
    return echec;
}
