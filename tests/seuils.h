// solveurs tests: orders and shapes past the sizes of kernels/decoupe.h,
// derived from them, so that the tests that need a call shared among
// threads keep reaching it while those sizes are tuned.
//
// A call goes to its threads when its work (multiply-adds) reaches
// kTravailParFil for each: a factorisation's tiles from kSeuilTuiles on
// (LU and the elimination about n^3/3, Cholesky n^3/6), the inverse's blocks
// from kSeuilInverse on (2n^3/3 after its factorisation), the product from
// kSeuilProduit on when it cuts into a block of work per thread (n^3), the
// solve by columns from kSeuilProduit on with two columns or more (n^2 a
// column).
#ifndef SOLVEURS_TESTS_SEUILS_H
#define SOLVEURS_TESTS_SEUILS_H

#include <algorithm>
#include <cmath>

#include "kernels/decoupe.h"

namespace seuils {

namespace k = solveurs::kernels;

inline int parts(int a, int b) { return (a + b - 1) / b; }

// Whether the product of two matrices of order n is shared among `fils`.
inline bool produitPartage(int n, int fils) {
    const double travail = static_cast<double>(n) * n * n;
    return travail >= k::kSeuilProduit && travail >= fils * k::kTravailParFil &&
           parts(n, k::kLignesParBloc) * parts(std::min(n, k::kColonnesParChunk), k::kColonnesParGroupe) >= fils;
}

// The first order from `depart` at which every factorisation, the inverse
// and the product share their work among `fils` threads (Cholesky, the
// least work, decides).
inline int ordrePartage(int depart, int fils) {
    int n = std::max({depart, k::kSeuilTuiles, k::kSeuilInverse});
    while (static_cast<double>(n) * n * n / 6.0 < fils * k::kTravailParFil || !produitPartage(n, fils)) n++;
    return n;
}

// The right-hand sides that give a solve by columns of order n work for
// `fils` threads.
inline int colonnesPartagees(int n, int fils) {
    const double travail = std::max(k::kSeuilProduit, fils * k::kTravailParFil);
    return std::max(2, static_cast<int>(std::ceil(travail / (static_cast<double>(n) * n))));
}

}  // namespace seuils

#endif
