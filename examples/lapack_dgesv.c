/* A program written for LAPACK, unchanged: it solves A.X = B with dgesv_
 * and prints X. Linked to libsolveurs_lapack, its result has the same bits
 * at every thread count. */
#include <solveurs/lapack.h>
#include <stdio.h>

int main(void) {
    /* Column-major: column j of A starts at a + 3*j. */
    double a[9] = {0, 1, 2, 1, 1, 1, 2, 1, 3};
    double b[6] = {8, 6, 13, 3, 2, 7};
    int n = 3, nrhs = 2, ipiv[3], info;
    dgesv_(&n, &nrhs, a, &n, ipiv, b, &n, &info);
    if (info != 0) {
        fprintf(stderr, "dgesv_: info = %d\n", info);
        return 1;
    }
    for (int i = 0; i < n; i++) printf("%.17g %.17g\n", b[i], b[i + n]);
    return 0;
}
