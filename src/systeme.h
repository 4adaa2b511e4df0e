// solveurs: the checks of a square system A.x = b and its factors with row
// exchanges, shared by its solvers.
#ifndef SOLVEURS_SYSTEME_H
#define SOLVEURS_SYSTEME_H

#include <solveurs/matrices.h>

namespace solveurs {

// A and b not null, A square, b with A's rows and a column at least, in
// that order; one message and its code for the first that fails
// (resolutionLUPivot's).
bool systemeCarre(const matrice *A, const matrice *b) noexcept;

// Room for the permutation of an order n (one int at least), or null.
int *nouvellePermutation(int n) noexcept;

// The factors of P*A of the square A into W (L below the diagonal, its unit
// diagonal implied, U on and above) and perm (P: row i of P*A is row
// perm[i] of A); false after the message and code of a singular A
// (SINGULIERE, its step) or of short memory.
bool factoriserPivot(const matrice *A, matrice *W, int *perm) noexcept;

// The same into a new matrix, or no result.
matrice *facteursPivot(const matrice *A, int *perm) noexcept;

}  // namespace solveurs

#endif
