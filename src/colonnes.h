// solveurs: the size of the block a matrix column is allocated in.
#ifndef SOLVEURS_COLONNES_H
#define SOLVEURS_COLONNES_H

#include <cstddef>

namespace solveurs {

// The doubles to allocate for a column of `lignes` cells (at least one).
// glibc places blocks one after another, each with 8 bytes of header,
// rounded to 16: at orders such as 255, 511 or 1023 that puts the columns
// an exact multiple of 1 KiB apart, the cells of one row then fall into a
// few cache sets, and a kernel that walks a row across the columns misses
// at nearly every cell (the back substitution at 511 took 1.4 times as long
// as at 512). Such columns get one cache line more, never read.
inline std::size_t doublesParColonne(std::size_t lignes) {
    if (lignes == 0) return 1;
    const std::size_t bloc = (lignes * sizeof(double) + 8 + 15) / 16 * 16;
    return bloc % 1024 == 0 ? lignes + 8 : lignes;
}

}  // namespace solveurs

#endif
