// solveurs benchmark: the peers, each optional (compiled when found).
#ifndef SOLVEURS_BENCH_PAIRS_H
#define SOLVEURS_BENCH_PAIRS_H

#include <memory>
#include <vector>

namespace pairs {

// Column-major n x n matrices and vectors of n doubles. Each call copies its
// inputs into buffers allocated once, outside the timed region (as our
// solvers copy or read theirs): the copy is timed on both sides alike, an
// allocation on neither.
struct Probleme {
    int n;
    std::vector<double> A, B, b;  // A: the system, B: a second matrix for products
    std::vector<double> G;        // a dense random general matrix (entries in [-1, 1])
    // Work buffers, allocated once outside the timed region; a call copies
    // its inputs into them, as our solvers copy or read theirs.
    std::vector<double> tA, tb, tC, work;
    std::vector<int> ipiv;
    std::shared_ptr<void> eigen;  // Eigen's decompositions and results, made once
};

void preparer(Probleme &p);       // the work buffers of every peer, for order p.n
void preparerEigen(Probleme &p);  // Eigen's part of them

// On the general matrix G, with partial pivoting, into the work buffers.
void blasFactLUPivot(Probleme &p);         // dgetrf
void blasResolutionLUPivot(Probleme &p);   // dgesv
void blasInversePivot(Probleme &p);        // dgetrf + dgetri

bool openblas();  // whether OpenBLAS was built in
void openblasUnCoeur();
const char *noyauOpenblas();  // the kernel OpenBLAS runs ("" without it)
void blasFactLU(Probleme &p);
void blasResolutionLU(Probleme &p);  // dgesv
void blasCholesky(Probleme &p);
void blasResolutionCholesky(Probleme &p);  // dposv
void blasInverse(Probleme &p);  // dgetrf + dgetri
void blasSolinf(Probleme &p);   // dtrsv
void blasMultiply(Probleme &p); // dgemm

bool eigen();
void eigenResolutionLU(Probleme &p);  // PartialPivLU
void eigenResolutionCholesky(Probleme &p);  // LLT
void eigenInverse(Probleme &p);
void eigenMultiply(Probleme &p);

}  // namespace pairs

#endif
