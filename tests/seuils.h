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

// The product's own cuts, inside each instruction set's kernels
// (gemm_impl.h), mirrored: the terms of a chunk and the register tile. The
// shapes below go past them by a partial one, which stays true of any
// smaller sizes.
constexpr int kTermesParChunk = 256;
constexpr int kLignesRegistre = 8;
constexpr int kColonnesRegistre = 6;
// The cuts of the kernels behind the BLAS and LAPACK routines
// (lapack_impl.h), mirrored the same way: the solve of many right-hand
// sides by blocks of rows, by groups of columns from kColonnesDescente on;
// the product by a vector by pieces of rows; the column operations by
// groups.
constexpr int kLignesDescente = 128;
constexpr int kColonnesDescente = 512;
constexpr int kPieceVecteur = 128;

// A product C[m x n] = A[m x p] B[p x n].
struct Forme {
    int m, n, p;
};

// Whether a product of that shape (its lower half only, for `inferieur`)
// is shared among `fils` threads: enough work for each, and at least a
// block of work of kLignesParBloc rows across kColonnesParGroupe columns
// for each within a chunk of columns.
inline bool produitPartage(const Forme &f, int fils, bool inferieur = false) {
    const double travail = static_cast<double>(f.m) * f.n * f.p * (inferieur ? 0.5 : 1.0);
    return travail >= k::kSeuilProduit && travail >= fils * k::kTravailParFil &&
           parts(f.m, k::kLignesParBloc) * parts(std::min(f.n, k::kColonnesParChunk), k::kColonnesParGroupe) >= fils;
}

// A product whose columns run `chunks` chunks of columns and a partial
// group (a quarter of one, and part of a register tile: 2100 for two
// chunks of 1024), whose terms run past two chunks of terms by part of a
// third, and whose rows run past two blocks of work by part of a register
// tile: every cut of the product's graph, each with its remainder, the
// packed chunks of B taking their slots in turn more than once.
inline Forme produitAuDela(int chunks) {
    return {2 * k::kLignesParBloc + kLignesRegistre + 3,
            chunks * k::kColonnesParChunk + k::kColonnesParGroupe / 4 + kColonnesRegistre - 2,
            2 * kTermesParChunk + 3};
}

// The first order from `depart` at which a call of `travail(n)`
// multiply-adds sets `fils` threads to work.
template <typename Travail>
int premierPartage(int depart, int fils, Travail travail) {
    int n = depart;
    while (travail(static_cast<double>(n)) < fils * k::kTravailParFil) n++;
    return n;
}

}  // namespace seuils

#endif
