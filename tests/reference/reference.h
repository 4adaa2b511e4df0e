// solveurs tests: the straightforward implementation of every operation,
// written as the algorithms read (loops over the checked accessors where the
// algorithm uses them), against which the library is compared bit for bit.
// It builds on the library's record and accessors only.
#ifndef SOLVEURS_TESTS_REFERENCE_H
#define SOLVEURS_TESTS_REFERENCE_H

#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

namespace reference {

int isTriangInf(const matrice *m);
int isTriangSup(const matrice *m);
matrice *transpose(const matrice *A);
matrice *multiply(const matrice *A, const matrice *B);

matrice *solinf(const matrice *L, const matrice *b);
matrice *solsup(const matrice *L, const matrice *b);
matrice *Cholesky(const matrice *B);
matrice *ResolutionCholesky(const matrice *A, const matrice *b);
matricePair FactLU(const matrice *A);
matrice *resolutionLU(const matrice *A, const matrice *b);
matrice *resolutionLU2(matricePair facto, const matrice *b);
matrice *inverse(const matrice *A);
matricePair trigGauss(const matrice *A0, const matrice *b0);
matrice *ResolutionGauss(const matrice *A, const matrice *b);

matricePair FactLUPivot(const matrice *A, int *perm);
matrice *resolutionLUPivot(const matrice *A, const matrice *b);
matrice *resolutionLUPivot2(matricePair LU, const int *perm, const matrice *b);
matrice *inversePivot(const matrice *A);

void freePair(matricePair p);

}  // namespace reference

#endif
