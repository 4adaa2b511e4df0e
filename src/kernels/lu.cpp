// solveurs: LU factorisation without pivoting.
//
// Order kept: entry (r,c) is A(r,c) - S(r,c), divided by U(c,c) below the
// diagonal, where S(r,c) = sum of L(r,k) U(k,c) for k < min(r,c), started at
// +0.0 and taken in increasing k. The sums are accumulated in the storage of
// L and U themselves (which start at +0.0 there) by right-looking rank-one
// updates, so each sum receives its terms in the same order as a separate
// accumulator would.
#include "kernels.h"

namespace solveurs::kernels {

void factoriserLU(int n, double *const *A, double **L, double **U) {
    for (int p = 0; p < n; p++) {
        for (int c = p; c < n; c++) U[c][p] = A[c][p] - U[c][p];
        const double pivot = U[p][p];
        for (int r = p + 1; r < n; r++) L[p][r] = (A[p][r] - L[p][r]) / pivot;
        const double *l = L[p];
        for (int c = p + 1; c < n; c++) {
            const double u = U[c][p];
            double *su = U[c];
            double *sl = L[c];
            for (int r = p + 1; r <= c; r++) su[r] = su[r] + l[r] * u;
            for (int r = c + 1; r < n; r++) sl[r] = sl[r] + l[r] * u;
        }
    }
}

}  // namespace solveurs::kernels
