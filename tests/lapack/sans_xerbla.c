/* solveurs tests, the LAPACK interface: a program without xerbla_ or
 * cblas_xerbla of its own. The library's reports go to stderr (LAPACK's
 * line for the Fortran routines, one line for CBLAS) and the program goes
 * on: it prints INFO and that A was left as it was. */
#include <stdio.h>
#include <string.h>

#include <solveurs/cblas.h>
#include <solveurs/lapack.h>

int main(void) {
    double a[6] = {1, 2, 3, 4, 5, 6}, avant[6];
    memcpy(avant, a, sizeof a);
    int m = 3, n = 2, lda = 2, ipiv[3] = {0, 0, 0}, info = 0;
    dgetrf_(&m, &n, a, &lda, ipiv, &info);
    fflush(stderr);
    printf("dgetrf info=%d untouched=%d\n", info, memcmp(a, avant, sizeof a) == 0);
    double x[2] = {1, 1};
    cblas_dtrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, 2, a, 1, x, 1);
    fflush(stderr);
    printf("cblas_dtrsv untouched=%d\n", x[0] == 1.0 && x[1] == 1.0);
    printf("continued\n");
    return 0;
}
