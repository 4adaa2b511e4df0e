// solveurs kernels: the sizes by which work is cut among threads, and the
// orders from which it is. The tests derive the orders they reach from
// these; changing one changes the speed, never the bits.
#ifndef SOLVEURS_KERNELS_DECOUPE_H
#define SOLVEURS_KERNELS_DECOUPE_H

namespace solveurs::kernels {

// A factorisation as a graph of tasks (tuiles_impl.h), on one thread or
// several: blocks of this many columns (the panels), update tasks of this
// many rows (at least a block), and the order from which it leaves the
// recursion.
constexpr int kColonnesParBloc = 128;
constexpr int kLignesParTache = 256;
constexpr int kSeuilTuiles = 256;

// The product's register tile (gemm_impl.h), rows by columns: two vectors
// high, as wide as the set's registers allow. 4-double vectors: 12
// accumulators of 16 registers; 8-double vectors (AVX-512): 24 of 32.
struct TuileRegistres {
    int lignes, colonnes;
};
constexpr TuileRegistres kTuile4 = {8, 6};
constexpr TuileRegistres kTuile8 = {16, 12};

// A product on several threads (gemm_impl.h): from this many multiply-adds
// (128^3, some 60 us on one core; the start of a team costs more below),
// in blocks of work of kLignesParBloc rows across kColonnesParGroupe
// columns, within chunks of kColonnesParChunk columns of B.
constexpr double kSeuilProduit = 2097152.0;
constexpr int kLignesParBloc = 128;
constexpr int kColonnesParGroupe = 192;
constexpr int kColonnesParChunk = 1024;

// A call goes to its threads only when it has at least this many
// multiply-adds for each (8M, some 0.6 ms on one core), else it stays on
// the calling thread: a call's team, whole (a team of another size would
// make the runtime allocate), must all have started before the call can
// end, and on a loaded machine each thread may wait its turn on a
// processor (measured with other work on a third of the cores: LU of
// order 300 on 14 threads, a median of 10 ms against 0.8 on one; of order
// 1000, 28 against 43).
constexpr double kTravailParFil = 8388608.0;

// The inverse (trsv_impl.h): blocks of kSecondsMembres right-hand sides,
// shared among threads from this order.
constexpr int kSeuilInverse = 96;
constexpr int kSecondsMembres = 32;

}  // namespace solveurs::kernels

#endif
