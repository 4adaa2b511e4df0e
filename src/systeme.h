// solveurs: the checks of a square system A.x = b, shared by its solvers.
#ifndef SOLVEURS_SYSTEME_H
#define SOLVEURS_SYSTEME_H

#include <solveurs/matrices.h>

namespace solveurs {

// A and b not null, A square, b with A's rows and a column at least, in
// that order; one message and its code for the first that fails
// (resolutionLUPivot's).
bool systemeCarre(const matrice *A, const matrice *b) noexcept;

}  // namespace solveurs

#endif
