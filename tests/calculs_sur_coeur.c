/* solveurs tests: the solvers' relocatable object linked with a matrix core
 * that defines the short names alone (constructMatrice, copy, getMath...,
 * and no solveurs_constructMatrice). Each kind of solve runs on a small
 * system whose answer is known, compared bit for bit. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <stdio.h>
#include <stdlib.h>

static int echecs = 0;

/* A matrix of r rows and c columns from its rows, one after the other. */
static matrice *lignes(int r, int c, const double *cellules) {
    matrice *m = constructMatrice(c, r, 0.0);
    int i, j;
    for (i = 0; i < r; i++)
        for (j = 0; j < c; j++) setMath(i + 1, j + 1, cellules[i * c + j], m);
    return m;
}

/* m has r rows and c columns holding `attendu`'s rows exactly. */
static void verifier(const char *nom, const matrice *m, int r, int c, const double *attendu) {
    int i, j;
    if (m == NULL || m->size_y != r || m->size_x != c) {
        printf("%s: no result or wrong shape\n", nom);
        echecs++;
        return;
    }
    for (i = 0; i < r; i++)
        for (j = 0; j < c; j++)
            if (getMath(i + 1, j + 1, m) != attendu[i * c + j]) {
                printf("%s: A(%d,%d) is %.17g, expected %.17g\n", nom, i + 1, j + 1, getMath(i + 1, j + 1, m),
                       attendu[i * c + j]);
                echecs++;
            }
}

/* The same, then m released. */
static void verifierPuisLiberer(const char *nom, matrice *m, int r, int c, const double *attendu) {
    verifier(nom, m, r, c, attendu);
    freeMatrice(m);
}

static void libererPaire(matricePair p) {
    if (p == NULL) return;
    freeMatrice(p[0]);
    freeMatrice(p[1]);
    free(p);
}

int main(void) {
    const double triangInf[] = {2, 0, 1, 4}, triangSup[] = {2, 1, 0, 4};
    const double spd[] = {4, 2, 2, 5}, facteur[] = {2, 0, 1, 2};
    const double lu[] = {4, 3, 6, 3}, l[] = {1, 0, 1.5, 1}, u[] = {4, 3, 0, -1.5};
    const double gauss[] = {2, 1, 4, 3}, gaussReduite[] = {2, 1, 0, 1};
    const double echange[] = {0, 1, 1, 1};
    const double tiers = 0.5 / -1.5;
    const double inverseLU[] = {-0.5, 0.5, 1, 2 * tiers}, inverseEchange[] = {-1, 1, 1, 0};
    const double b29[] = {2, 9}, b48[] = {4, 8}, b27[] = {2, 7}, b12[] = {1, 2}, b37[] = {3, 7}, b23[] = {2, 3};
    const double un_deux[] = {1, 2}, choleskyX[] = {-0.25, 1.5}, luX[] = {0.5, tiers}, unUn[] = {1, 1},
                 gaussB[] = {3, 1};
    int perm[2] = {-1, -1};
    matrice *A, *b;
    matricePair p;

    A = lignes(2, 2, triangInf), b = lignes(2, 1, b29);
    verifierPuisLiberer("solinf", solinf(A, b), 2, 1, un_deux);
    freeMatrice(A), freeMatrice(b);

    A = lignes(2, 2, triangSup), b = lignes(2, 1, b48);
    verifierPuisLiberer("solsup", solsup(A, b), 2, 1, un_deux);
    freeMatrice(A), freeMatrice(b);

    A = lignes(2, 2, spd), b = lignes(2, 1, b27);
    verifierPuisLiberer("Cholesky", Cholesky(A), 2, 2, facteur);
    verifierPuisLiberer("ResolutionCholesky", ResolutionCholesky(A, b), 2, 1, choleskyX);
    freeMatrice(A), freeMatrice(b);

    A = lignes(2, 2, lu), b = lignes(2, 1, b12);
    p = FactLU(A);
    if (p != NULL) verifier("FactLU L", p[0], 2, 2, l), verifier("FactLU U", p[1], 2, 2, u);
    verifierPuisLiberer("resolutionLU2", resolutionLU2(p, b), 2, 1, luX);
    libererPaire(p);
    verifierPuisLiberer("resolutionLU", resolutionLU(A, b), 2, 1, luX);
    verifierPuisLiberer("inverse", inverse(A), 2, 2, inverseLU);
    freeMatrice(A), freeMatrice(b);

    A = lignes(2, 2, gauss), b = lignes(2, 1, b37);
    p = trigGauss(A, b);
    if (p != NULL) verifier("trigGauss A", p[0], 2, 2, gaussReduite), verifier("trigGauss b", p[1], 2, 1, gaussB);
    libererPaire(p);
    verifierPuisLiberer("ResolutionGauss", ResolutionGauss(A, b), 2, 1, unUn);
    freeMatrice(A), freeMatrice(b);

    A = lignes(2, 2, echange), b = lignes(2, 1, b23);
    p = FactLUPivot(A, perm);
    if (p == NULL || perm[0] != 1 || perm[1] != 0) {
        printf("FactLUPivot: no result or perm (%d, %d), expected (1, 0)\n", perm[0], perm[1]);
        echecs++;
    } else {
        verifierPuisLiberer("resolutionLUPivot2", resolutionLUPivot2(p, perm, b), 2, 1, un_deux);
    }
    libererPaire(p);
    verifierPuisLiberer("resolutionLUPivot", resolutionLUPivot(A, b), 2, 1, un_deux);
    verifierPuisLiberer("inversePivot", inversePivot(A), 2, 2, inverseEchange);
    freeMatrice(A), freeMatrice(b);

    if (echecs == 0) printf("all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
