/* solveurs tests, the LAPACK interface: a module with its reporter of its
 * own, as numpy's lapack_lite has, loaded with local symbols after the
 * library. Its calls with a bad argument reach its xerbla_, not the
 * library's line. */
#include <stddef.h>
#include <string.h>

#include <solveurs/lapack.h>

static char nomRecu[7];
static int positionRecue, fois;

void xerbla_(const char *srname, const int *info, size_t len) {
    size_t n = len < 6 ? len : 6;
    memcpy(nomRecu, srname, n);
    nomRecu[n] = '\0';
    positionRecue = *info;
    fois++;
}

/* dgetrf_ with LDA below M: its fourth argument. The reports received,
 * the last one's name and position. */
int appelerAvecMauvaisArgument(char nom[7], int *position) {
    double a[6] = {1, 2, 3, 4, 5, 6};
    int m = 3, n = 2, lda = 2, ipiv[3], info = 0;
    fois = 0;
    dgetrf_(&m, &n, a, &lda, ipiv, &info);
    memcpy(nom, nomRecu, sizeof nomRecu);
    *position = positionRecue;
    return fois;
}
