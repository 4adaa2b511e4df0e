// solveurs: Gaussian elimination without pivoting.
//
// Order kept: at step k, row i takes c = A(i,k) / A(k,k) (a true division),
// b(i) - b(k)*c, then A(i,j) - A(k,j)*c for j > k; A(i,k) becomes exactly 0.
// The multipliers of a step are all computed before its updates, which is
// the same arithmetic since no update of step k touches column k.
#include <cmath>

#include "kernels.h"

namespace solveurs::kernels {

int eliminer(int n, double **A, double *b, double eps) {
    for (int k = 0; k + 1 < n; k++) {
        double *ck = A[k];
        const double pivot = ck[k];
        if (std::fabs(pivot) < eps) return k;
        for (int i = k + 1; i < n; i++) ck[i] = ck[i] / pivot;  // the multipliers
        for (int i = k + 1; i < n; i++) b[i] = b[i] - b[k] * ck[i];
        for (int j = k + 1; j < n; j++) {
            double *cj = A[j];
            const double akj = cj[k];
            for (int i = k + 1; i < n; i++) cj[i] = cj[i] - akj * ck[i];
        }
        for (int i = k + 1; i < n; i++) ck[i] = 0.0;
    }
    return -1;
}

}  // namespace solveurs::kernels
