// solveurs benchmark: the peers, each optional (compiled when found).
#ifndef SOLVEURS_BENCH_PAIRS_H
#define SOLVEURS_BENCH_PAIRS_H

#include <vector>

namespace pairs {

// Column-major n x n matrices and vectors of n doubles. Each call works on
// its own copies, as our solvers do.
struct Probleme {
    int n;
    std::vector<double> A, B, b;  // A: the system, B: a second matrix for products
    std::vector<double> G;        // a dense random general matrix (entries in [-1, 1])
    // Work buffers, allocated once outside the timed region; a call copies
    // its inputs into them, as our solvers copy or read theirs.
    std::vector<double> tA, tb, work;
    std::vector<int> ipiv;
};

// On the general matrix G, with partial pivoting, into the work buffers.
void blasFactLUPivot(Probleme &p);         // dgetrf
void blasResolutionLUPivot(Probleme &p);   // dgesv
void blasInversePivot(Probleme &p);        // dgetrf + dgetri

bool openblas();  // whether OpenBLAS was built in
void openblasUnCoeur();
void blasFactLU(const Probleme &p);
void blasResolutionLU(const Probleme &p);  // dgesv
void blasCholesky(const Probleme &p);
void blasResolutionCholesky(const Probleme &p);  // dposv
void blasInverse(const Probleme &p);  // dgetrf + dgetri
void blasSolinf(const Probleme &p);   // dtrsv
void blasMultiply(const Probleme &p); // dgemm

bool eigen();
void eigenResolutionLU(const Probleme &p);  // PartialPivLU
void eigenResolutionCholesky(const Probleme &p);  // LLT
void eigenInverse(const Probleme &p);
void eigenMultiply(const Probleme &p);

}  // namespace pairs

#endif
