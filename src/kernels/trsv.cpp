// solveurs: triangular solves with one right-hand side.
//
// Order kept: each entry's sum starts at +0.0 and takes its terms in
// increasing column index; then one subtraction from b and one division by
// the diagonal. The forward solve accumulates the sums in res itself, column
// by column, which gives each sum the same terms in the same order.
#include "kernels.h"

namespace solveurs::kernels {

void descente(int n, double *const *L, const double *b, double *res) {
    for (int x = 0; x < n; x++) {
        const double *l = L[x];
        const double r = (b[x] - res[x]) / l[x];
        res[x] = r;
        for (int y = x + 1; y < n; y++) res[y] = res[y] + l[y] * r;
    }
}

void remontee(int n, double *const *U, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + U[x][y] * res[x];
        res[y] = (b[y] - sum) / U[y][y];
    }
}

void remonteeTransposee(int n, double *const *B, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        const double *u = B[y];  // row y of the transpose
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + u[x] * res[x];
        res[y] = (b[y] - sum) / u[y];
    }
}

}  // namespace solveurs::kernels
