/*
 * solveurs: how far an answer can be trusted. Norms, the condition number's
 * estimate, the determinant, and a solve that refines its answer and bounds
 * its error.
 *
 * As everywhere in the library, every result has the same bits on every
 * processor, with every build and at every thread count. The last code
 * (erreurs.h) says why a result is what it is: SOLVEURS_SINGULIERE with its
 * step for a determinant of 0, say.
 */
#ifndef SOLVEURS_PRECISION_H
#define SOLVEURS_PRECISION_H

#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 1-norm (largest sum of |a| down a column) and the infinity-norm
 * (largest across a row) of any matrix; 0 without cells, NaN when a cell
 * is NaN. A null A: its message and NaN. */
SOLVEURS_FONCTION(double, normeUn, (const matrice *A));
SOLVEURS_FONCTION(double, normeInf, (const matrice *A));

/* The reciprocal of A's condition number in the 1-norm,
 * 1 / (||A||_1 ||A^-1||_1), ||A^-1||_1 estimated from factors already made
 * (Hager's estimator with Higham's refinements, as LAPACK's dgecon and
 * dpocon use it), normeUnA being ||A||_1:
 * - rcondLU: the pair of FactLU or FactLUPivot (the permutation changes no
 *   norm, so it is not needed);
 * - rcondCholesky: the factor of Cholesky.
 * 0 for a factor with a zero on its diagonal (the code SINGULIERE, its
 * step) or for normeUnA = 0; NaN when a factor or normeUnA is not finite.
 * rcond(A) factors A with row exchanges first. A refusal (a null or
 * non-square argument, memory): its message and NaN. */
SOLVEURS_FONCTION(double, rcondLU, (const matricePair LU, double normeUnA));
SOLVEURS_FONCTION(double, rcondCholesky, (const matrice *L, double normeUnA));
SOLVEURS_FONCTION(double, rcond, (const matrice *A));

/* The determinant of a square A, from its factors with row exchanges (the
 * pair and perm of FactLUPivot, or A itself factored here), and the
 * logarithm of its absolute value with its sign (-1, 0 or 1 in *signe), as
 * NumPy's slogdet (signe may be null: the sign is then not written): no
 * overflow or underflow on the way, the product of the
 * pivots kept as a fraction and a power of two; determinant overflows to
 * an infinity or underflows to 0 only when the determinant itself does. A
 * singular A: 0, *signe 0 and a logarithm of -infinity, with the code
 * SINGULIERE and its step, no message. A refusal: its message, NaN (and
 * *signe NaN). The logarithm is computed by the library's own arithmetic,
 * so that its bits do not depend on the system's maths library. */
SOLVEURS_FONCTION(double, determinantLU, (const matricePair LU, const int *perm));
SOLVEURS_FONCTION(double, logDeterminantLU, (const matricePair LU, const int *perm, double *signe));
SOLVEURS_FONCTION(double, determinant, (const matrice *A));
SOLVEURS_FONCTION(double, logDeterminant, (const matrice *A, double *signe));

/* What a refined solve tells of one column of x. */
typedef struct bornesErreur {
    /* The componentwise backward error of Oettli and Prager: the smallest
     * e with (A + dA) x = b + db, |dA| <= e |A|, |db| <= e |b|. */
    double erreurArriere;
    /* Bounds on the forward error: ||x - x*||_inf / ||x*||_inf, and
     * max_i |x_i - x*_i| / |x*_i|, x* the exact solution; 1 when no digit
     * can be trusted. */
    double borneNormale;
    double borneComposantes;
    /* The refinement steps taken. */
    int etapes;
} bornesErreur;

/* x of b's shape, column j solving A.x = b(column j): resolutionLUPivot's
 * answer refined, each residual b - A.x computed in twice the working
 * precision (sums of doubles kept exact by error-free transformations, in
 * a fixed order), until the correction no longer shrinks or is below the
 * last bit, 10 steps at most, as LAPACK's dgesvxx stops. bornes, when not
 * null, receives b's column count of entries; rcondA, when not null, the
 * estimate of rcond. A matrix singular to working precision still gets
 * its answer, its bounds being 1 and the code SOLVEURS_MAL_CONDITIONNEE.
 * A refusal is resolutionLUPivot's, with its messages. */
SOLVEURS_FONCTION(matrice *, resolutionRaffinee,
                  (const matrice *A, const matrice *b, bornesErreur *bornes, double *rcondA));

#ifdef __cplusplus
}
#endif

#endif
