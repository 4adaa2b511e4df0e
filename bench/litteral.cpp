// solveurs benchmark: the entry points the program calls, answered by the
// straightforward implementation, so that the whole program can be timed
// on it (bench/CMakeLists.txt renames the program's calls to these).
#include <solveurs/calculs_matrices.h>

#include "reference/reference.h"

extern "C" {
matrice *litteral_multiply(const matrice *A, const matrice *B) { return reference::multiply(A, B); }
matrice *litteral_Cholesky(const matrice *B) { return reference::Cholesky(B); }
matrice *litteral_ResolutionCholesky(const matrice *A, const matrice *b) {
    return reference::ResolutionCholesky(A, b);
}
matrice *litteral_resolutionLU(const matrice *A, const matrice *b) { return reference::resolutionLU(A, b); }
}
