// solveurs: matrix product and transpose.
//
// Order kept: every cell of the product receives its terms k = 0, 1, ...
// ascending, each product rounded, added to the cell itself.
#include "kernels.h"

namespace solveurs::kernels {

void produit(int m, int n, int p, double *const *A, double *const *B, double **C) {
    for (int x = 0; x < n; x++) {
        double *c = C[x];
        for (int k = 0; k < p; k++) {
            const double *a = A[k];
            const double bkx = B[x][k];
            for (int y = 0; y < m; y++) c[y] = c[y] + a[y] * bkx;
        }
    }
}

void transposer(int sx, int sy, double *const *A, double **B) {
    constexpr int kBloc = 32;  // tiles small enough to stay in L1 both ways
    for (int x0 = 0; x0 < sx; x0 += kBloc)
        for (int y0 = 0; y0 < sy; y0 += kBloc)
            for (int x = x0; x < sx && x < x0 + kBloc; x++)
                for (int y = y0; y < sy && y < y0 + kBloc; y++) B[y][x] = A[x][y];
}

}  // namespace solveurs::kernels
