// solveurs: Cholesky factorisation.
//
// Order kept: each cell on or below the diagonal of column j receives
// A(i,j) - L(j,k) L(i,k) for k = 0..j-1 ascending, written back each time
// (the diagonal with the square L(j,k)*L(j,k)), then the root of the
// diagonal and one division of the cells below it.
#include <cmath>

#include "kernels.h"

namespace solveurs::kernels {

void factoriserCholesky(int n, double **A) {
    for (int j = 0; j < n; j++) {
        double *cj = A[j];
        for (int k = 0; k < j; k++) {
            const double *ck = A[k];
            const double ljk = ck[j];
            for (int i = j; i < n; i++) cj[i] = cj[i] - ljk * ck[i];
        }
        cj[j] = std::sqrt(cj[j]);
        const double d = cj[j];
        for (int i = j + 1; i < n; i++) cj[i] = cj[i] / d;
    }
    for (int j = 1; j < n; j++)
        for (int i = 0; i < j; i++) A[j][i] = 0.0;
}

}  // namespace solveurs::kernels
