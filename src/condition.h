// solveurs: the condition's estimate from factors held in place, for the
// library's own calls.
#ifndef SOLVEURS_CONDITION_H
#define SOLVEURS_CONDITION_H

namespace solveurs {

// rcondLU's estimate for A = L.U with L below the diagonal of `L` (its
// diagonal read, or 1 for `unite`) and U on and above the diagonal of `U`,
// as a workspace of factoriserLUPivot holds both; its codes and messages.
double rcondFacteurs(int n, double *const *L, bool unite, double *const *U, double normeUnA) noexcept;

}  // namespace solveurs

#endif
