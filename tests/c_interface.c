/* solveurs tests: the interface used from C. It includes every header,
 * solves a small system with each method (and one that needs its rows
 * exchanged with the pivoted LU) and checks the results. */
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>
#include <solveurs/utils.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int echecs = 0;

/* A receiver of the library's messages: counts the bytes. */
static void compter(void *contexte, const char *message) {
    size_t *octets = (size_t *)contexte;
    while (*message++ != '\0') (*octets)++;
}

/* A receiver with codes: keeps the last one. */
static void garderCode(void *contexte, int code, const char *message) {
    (void)message;
    *(int *)contexte = code;
}

/* x has k columns of n rows, attendu holding them one after the other. */
static void verifierColonnes(const char *nom, const matrice *x, const double *attendu, int n, int k) {
    int i, j;
    if (x == NULL || x->size_x != k || x->size_y != n) {
        printf("%s: no result or wrong shape\n", nom);
        echecs++;
        return;
    }
    for (j = 0; j < k; j++)
        for (i = 0; i < n; i++)
            if (fabs(x->values[j][i] - attendu[j * n + i]) > 1e-12) {
                printf("%s: entry (%d,%d) is %.17g, expected %.17g\n", nom, i, j, x->values[j][i], attendu[j * n + i]);
                echecs++;
            }
}

static void verifier(const char *nom, const matrice *x, const double *attendu, int n) {
    verifierColonnes(nom, x, attendu, n, 1);
}

static void libererPaire(matricePair p) {
    freeMatrice(p[0]);
    freeMatrice(p[1]);
    free(p);
}

/* A = [0 1; 1 1], whose leading entry is zero, with the right-hand sides
 * (2, 3) and (1, 1): x = (1, 2) and (0, 1), rows exchanged (perm = 1, 0). */
static void verifierPivot(void) {
    const double attendu[4] = {1.0, 2.0, 0.0, 1.0};
    const double inverseAttendu[4] = {-1.0, 1.0, 1.0, 0.0};
    matrice *A = constructMatrice(2, 2, 0.0);
    matrice *b = constructMatrice(2, 2, 0.0);
    int perm[2] = {-1, -1};
    matricePair lu;
    matrice *x;

    setMath(1, 2, 1.0, A);
    setMath(2, 1, 1.0, A);
    setMath(2, 2, 1.0, A);
    setMath(1, 1, 2.0, b);
    setMath(2, 1, 3.0, b);
    setMath(1, 2, 1.0, b);
    setMath(2, 2, 1.0, b);

    lu = FactLUPivot(A, perm);
    if (lu == NULL || perm[0] != 1 || perm[1] != 0) {
        printf("FactLUPivot: no result or perm (%d, %d), expected (1, 0)\n", perm[0], perm[1]);
        echecs++;
    } else {
        x = resolutionLUPivot2(lu, perm, b);
        verifierColonnes("resolutionLUPivot2", x, attendu, 2, 2);
        freeMatrice(x);
        libererPaire(lu);
    }

    x = resolutionLUPivot(A, b);
    verifierColonnes("resolutionLUPivot", x, attendu, 2, 2);
    freeMatrice(x);

    x = inversePivot(A);
    verifierColonnes("inversePivot", x, inverseAttendu, 2, 2);
    freeMatrice(x);

    freeMatrice(A);
    freeMatrice(b);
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
    libererPaire(facto);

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

    verifierPivot();

    {
        /* Messages to a receiver of the program's, threads at its demand. */
        size_t octets = 0;
        setMessagerie(compter, &octets);
        if (get(5, 5, A) != 0.0 || octets != strlen("[ERREUR] ACCES A UNE CASE INVALIDE X=5 Y=5 S_X=2 S_Y=2\n")) {
            printf("setMessagerie: %u bytes received\n", (unsigned)octets);
            echecs++;
        }
        if (!setNombreFils(2) || getNombreFils() != 2 || setNombreFils(-1) != 0 || getNombreFils() != 2) {
            printf("setNombreFils/getNombreFils\n");
            echecs++;
        }
        setMessagerie(NULL, NULL);
    }

    {
        /* A written as .npy to a temporary file and read back, the format
         * found from the content. */
        const double cellules[4] = {4.0, 2.0, 2.0, 5.0};
        char raison[256];
        FILE *f = tmpfile();
        matrice *relue = NULL;
        if (f != NULL && ecrireMatriceFlux(f, "tmp", A, SOLVEURS_FORMAT_NPY, raison, sizeof raison) == 1) {
            rewind(f);
            relue = chargerMatriceFluxFormat(f, "tmp", SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
        }
        verifierColonnes("ecrireMatriceFlux/chargerMatriceFluxFormat", relue, cellules, 2, 2);
        freeMatrice(relue);
        if (f != NULL) fclose(f);
    }

    {
        /* A refusal's code, read from C, with its step. */
        int recu = -1;
        matrice *carre = constructMatrice(2, 2, 1.0);
        int perm[2];
        matricePair lu;
        solveursErreur e;
        setMessagerieCodee(garderCode, &recu);
        lu = FactLUPivot(carre, perm);
        e = detailErreur();
        if (lu != NULL || derniereErreur() != SOLVEURS_SINGULIERE || e.etape != 2 || recu != SOLVEURS_SINGULIERE ||
            strcmp(nomErreur(e.code), "SOLVEURS_SINGULIERE") != 0) {
            printf("FactLUPivot of a singular matrix: code %d, step %d, received %d\n", e.code, e.etape, recu);
            echecs++;
        }
        setMessagerie(NULL, NULL);
        freeMatrice(carre);
        if (derniereErreur() != SOLVEURS_SUCCES) {
            printf("freeMatrice left the code %d\n", derniereErreur());
            echecs++;
        }
    }

    {
        /* The estimates and the refined solve, from C: A = [4 2; 2 5] has
         * ||A||_1 = 7, det 16, ||A^-1||_1 = 7/16 (the estimate is exact at
         * order 2). */
        double signe = 0.0, rc;
        bornesErreur e[1];
        x = resolutionRaffinee(A, b, e, &rc);
        verifier("resolutionRaffinee", x, attendu, 2);
        freeMatrice(x);
        if (normeUn(A) != 7.0 || normeInf(A) != 7.0 || determinant(A) != 16.0 ||
            fabs(logDeterminant(A, &signe) - log(16.0)) > 1e-15 || signe != 1.0 || fabs(rcond(A) - 16.0 / 49.0) > 1e-15 ||
            rc != rcond(A) || e[0].etapes < 1 || e[0].borneNormale > 1e-14) {
            printf("norms, determinant, rcond or bounds from C\n");
            echecs++;
        }
    }

    freeMatrice(A);
    freeMatrice(b);
    if (echecs == 0) printf("C interface: all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
