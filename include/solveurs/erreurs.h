/*
 * solveurs: what went wrong, as a number a program can act on.
 *
 * Every call of a function of the library's own interface sets the calling
 * thread's last code as it returns: SOLVEURS_SUCCES when it had nothing to
 * report, else the code of the last thing it reported. A refusal (no
 * result) always has a code other than SOLVEURS_SUCCES; a result may come
 * with one too, when the call reports a fault and carries on as it always
 * has (an invalid cell read as 0.0, a right-hand side with extra rows) or
 * when its result says why it is what it is (a Cholesky factor that is not
 * one, with the step where it failed). Each thread sees its own code; the
 * values below are fixed and will not change.
 *
 * The BLAS and LAPACK routines (cblas.h, lapack.h) report as they always
 * have, through INFO and xerbla, and leave the code alone.
 */
#ifndef SOLVEURS_ERREURS_H
#define SOLVEURS_ERREURS_H

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SOLVEURS_SUCCES = 0,
    /* A pointer the call needs is null. */
    SOLVEURS_ARGUMENT_NUL = 1,
    /* Shapes that do not fit: not square, rows of b, b without a column,
     * a factor that is not triangular, L and U of different orders. */
    SOLVEURS_FORME = 2,
    /* LU with row exchanges: every candidate of step `etape` is zero. */
    SOLVEURS_SINGULIERE = 3,
    /* Without exchanges: the pivot of step `etape` is zero (for trigGauss,
     * below its threshold); the matrix may still be invertible. */
    SOLVEURS_PIVOT_NUL = 4,
    /* Cholesky: the value under the root at step `etape` is not positive. */
    SOLVEURS_NON_DEFINIE_POSITIVE = 5,
    SOLVEURS_MEMOIRE = 6,
    /* A file that cannot be opened, read or written: `systeme` is errno. */
    SOLVEURS_LECTURE = 7,
    /* A file that is not a matrix of its format, at `ligne`:`colonne`
     * (from 1; for .npy, `ligne` is 0 and `colonne` the byte's offset). */
    SOLVEURS_FICHIER_MAL_FORME = 8,
    /* A checked access outside the matrix: `colonne` x and `ligne` y, from
     * 0, as the message gives them. */
    SOLVEURS_CASE_INVALIDE = 9,
    /* A thread count outside 0 .. 1024, given or in SOLVEURS_NUM_THREADS. */
    SOLVEURS_NOMBRE_FILS = 10,
    /* perm is not a permutation of 0 .. n-1. */
    SOLVEURS_PERMUTATION = 11,
    /* A format number the readers and writers do not know. */
    SOLVEURS_FORMAT_INCONNU = 12,
    /* A negative size asked of constructMatrice. */
    SOLVEURS_TAILLE_INVALIDE = 13,
    SOLVEURS_ECRITURE = 14,
    /* An answer given, but for a matrix singular to working precision (its
     * reciprocal condition number below the machine epsilon): its error
     * bounds are 1, no digit can be trusted. */
    SOLVEURS_MAL_CONDITIONNEE = 15,
    /* An argument whose value the call cannot use (a tolerance that is
     * not a number, say): `etape` is its position, from 1. */
    SOLVEURS_ARGUMENT_INVALIDE = 16
};

/* The last code with what it points at. Fields that do not apply are 0. */
typedef struct solveursErreur {
    int code;
    int etape;         /* the step (from 1) or the argument's position */
    long long ligne;   /* the file's line, or the cell's row */
    long long colonne; /* the file's column or byte, or the cell's column */
    int systeme;       /* errno, for SOLVEURS_LECTURE and SOLVEURS_ECRITURE */
} solveursErreur;

/* The calling thread's last code, and with its details. Neither sets it. */
SOLVEURS_FONCTION(int, derniereErreur, (void));
SOLVEURS_FONCTION(solveursErreur, detailErreur, (void));

/* The code's name, "SOLVEURS_SINGULIERE" for 3 say; "SOLVEURS_INCONNU" for
 * a number that is not a code. Static storage; sets no code. */
SOLVEURS_FONCTION(const char *, nomErreur, (int code));

/* A receiver that is handed each message with its code (the same bytes a
 * messagerie receives, the code being the one the call sets). */
typedef void (*messagerieCodee)(void *contexte, int code, const char *message);

/* As setMessagerie, for a receiver with codes; the two replace each other,
 * and a null f sends the messages to standard error again. */
SOLVEURS_FONCTION(void, setMessagerieCodee, (messagerieCodee f, void *contexte));

#ifdef __cplusplus
}
#endif

#endif
