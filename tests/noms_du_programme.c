/* solveurs tests: a program that defines functions of its own under the
 * interface's short names copy, get, set and id, with other signatures, and
 * uses the library through the prefixed names alone. Built against the
 * static library (where the short names are weak definitions that the
 * program's replace) and against the shared one. Every library call below
 * copies, reads or writes cells, or makes an identity, inside: each must
 * reach the library's own function and give its exact result, and the
 * program's own functions must be called by the program alone.
 * Argument: the fixture A = [4 2; 2 10] (Cholesky factor [2 0; 1 3]). */
#define SOLVEURS_SANS_NOMS_COURTS
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/utils.h>

#include <stdio.h>
#include <stdlib.h>

/* The program's own functions, counted. */
int copy(int n);
int get(void);
void set(int v);
const char *id(void);

static int appelsCopy = 0, appelsGet = 0, appelsSet = 0, appelsId = 0;
static int valeur = 0;

int copy(int n) {
    appelsCopy++;
    return n + 1;
}
int get(void) {
    appelsGet++;
    return valeur;
}
void set(int v) {
    appelsSet++;
    valeur = v;
}
const char *id(void) {
    appelsId++;
    return "programme";
}

static int echecs = 0;

static void compter(void *contexte, const char *message) {
    (void)message;
    (*(int *)contexte)++;
}

/* m has `colonnes` columns of `lignes` rows, exactly the cells of attendu
 * column after column; m is released. */
static void verifier(const char *nom, matrice *m, const double *attendu, int colonnes, int lignes) {
    int x, y;
    if (m == NULL || m->size_x != colonnes || m->size_y != lignes) {
        printf("%s: no result or wrong shape\n", nom);
        echecs++;
    } else {
        for (x = 0; x < colonnes; x++)
            for (y = 0; y < lignes; y++)
                if (m->values[x][y] != attendu[x * lignes + y]) {
                    printf("%s: cell (%d,%d) is %.17g, expected %.17g\n", nom, x, y, m->values[x][y],
                           attendu[x * lignes + y]);
                    echecs++;
                }
    }
    solveurs_freeMatrice(m);
}

static void libererPaire(matricePair p) {
    solveurs_freeMatrice(p[0]);
    solveurs_freeMatrice(p[1]);
    free(p);
}

/* A matrix of 2 columns and `lignes` rows from its cells, column after
 * column, written through setMath. */
static matrice *matrice2(int lignes, const double *cellules) {
    matrice *m = solveurs_constructMatrice(2, lignes, 0.0);
    int x, y;
    for (x = 0; x < 2; x++)
        for (y = 0; y < lignes; y++) solveurs_setMath(y + 1, x + 1, cellules[x * lignes + y], m);
    return m;
}

int main(int argc, char **argv) {
    static const double a[4] = {4, 2, 2, 10}, facteur[4] = {2, 1, 0, 3}, identite[4] = {1, 0, 0, 1};
    static const double m[4] = {2, 1, 1, 1}, inverseM[4] = {1, -1, -1, 2};
    static const double Lm[4] = {1, 0.5, 0, 1}, Um[4] = {2, 0, 1, 0.5};
    static const double b[2] = {8, 22}, x[2] = {1, 2}, bm[2] = {3, 2}, xm[2] = {1, 1};
    /* One row, two columns: the paths through the checked accessors. */
    static const double ligne[2] = {4, 2}, facteurLigne[2] = {2, 0}, produitLigne[1] = {4};
    char raison[256] = "";
    int messages = 0;
    matrice *A, *M, *B, *Bm, *L, *I;
    matricePair lu;

    if (argc != 2) {
        fprintf(stderr, "usage: %s A.mat\n", argv[0]);
        return 2;
    }
    solveurs_setMessagerie(compter, &messages);
    A = solveurs_loadFromFile(argv[1]);
    M = matrice2(2, m);
    B = solveurs_constructMatrice(1, 2, 0.0);
    solveurs_set(0, 0, b[0], B);
    solveurs_set(0, 1, b[1], B);
    Bm = solveurs_constructMatrice(1, 2, 0.0);
    solveurs_set(0, 0, bm[0], Bm);
    solveurs_set(0, 1, bm[1], Bm);

    verifier("solveurs_loadFromFile", solveurs_copy(A), a, 2, 2);
    verifier("solveurs_chargerMatrice", solveurs_chargerMatrice(argv[1], raison, sizeof raison), a, 2, 2);
    if (solveurs_getMath(2, 2, A) != 10.0 || solveurs_get(1, 0, A) != 2.0) {
        printf("solveurs_getMath, solveurs_get: wrong cells\n");
        echecs++;
    }
    verifier("solveurs_id", solveurs_id(2), identite, 2, 2);
    verifier("solveurs_Cholesky", solveurs_Cholesky(A), facteur, 2, 2);
    verifier("solveurs_ResolutionCholesky", solveurs_ResolutionCholesky(A, B), x, 1, 2);
    verifier("solveurs_inverse", solveurs_inverse(M), inverseM, 2, 2);
    verifier("solveurs_inversePivot", solveurs_inversePivot(M), inverseM, 2, 2);
    verifier("solveurs_resolutionLU", solveurs_resolutionLU(A, B), x, 1, 2);
    verifier("solveurs_resolutionLUPivot", solveurs_resolutionLUPivot(A, B), x, 1, 2);
    verifier("solveurs_ResolutionGauss", solveurs_ResolutionGauss(M, Bm), xm, 1, 2);
    lu = solveurs_FactLU(M);
    if (lu == NULL) {
        printf("solveurs_FactLU: no result\n");
        echecs++;
    } else {
        verifier("solveurs_FactLU (L)", solveurs_copy(lu[0]), Lm, 2, 2);
        verifier("solveurs_FactLU (U)", solveurs_copy(lu[1]), Um, 2, 2);
        libererPaire(lu);
    }
    if (messages != 0) {
        printf("%d messages from well-formed calls\n", messages);
        echecs++;
    }

    /* More columns than rows: Cholesky and the product through get, set,
     * getMath and setMath, each access to a missing cell with its message. */
    L = matrice2(1, ligne);
    I = solveurs_id(1);
    verifier("solveurs_Cholesky (one row)", solveurs_Cholesky(L), facteurLigne, 2, 1);
    verifier("solveurs_multiply (one row)", solveurs_multiply(L, I), produitLigne, 1, 1);
    /* Cholesky reads or writes row 2 seven times (getMath(2,1), setMath(2,1),
     * then for column 2 getMath(2,2), getMath(2,1), setMath(2,2), getMath(2,2),
     * setMath(2,2)); the product reads B's missing row once. */
    if (messages != 8) {
        printf("%d messages for the missing cells, expected 8\n", messages);
        echecs++;
    }
    solveurs_setMessagerie(NULL, NULL);
    if (!solveurs_setNombreFils(1) || solveurs_getNombreFils() != 1) {
        printf("solveurs_setNombreFils, solveurs_getNombreFils\n");
        echecs++;
    }

    if (appelsCopy + appelsGet + appelsSet + appelsId != 0) {
        printf("the library called the program's copy %d, get %d, set %d, id %d times\n", appelsCopy, appelsGet,
               appelsSet, appelsId);
        echecs++;
    }
    set(copy(41));
    if (get() != 42 || id()[0] != 'p' || appelsCopy != 1 || appelsGet != 1 || appelsSet != 1 || appelsId != 1) {
        printf("the program's own copy, get, set, id are not the ones its calls reach\n");
        echecs++;
    }

    solveurs_freeMatrice(A);
    solveurs_freeMatrice(M);
    solveurs_freeMatrice(B);
    solveurs_freeMatrice(Bm);
    solveurs_freeMatrice(L);
    solveurs_freeMatrice(I);
    if (echecs == 0) printf("names of the program's own: all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
