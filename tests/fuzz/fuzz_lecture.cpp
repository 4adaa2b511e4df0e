// solveurs fuzzing: the matrix text reader on any bytes.
//
// Inputs whose header asks for more than kCellulesMax cells are skipped: a
// large header is a legitimate request for a large matrix, not a fault, and
// the fuzzer is about the reader's handling of the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <solveurs/matrices.h>

#include "entete.h"
#include "lecture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (tropGrande(data, size)) return 0;
    std::FILE *in = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    if (in == nullptr) return 0;
    matrice *m = nullptr;
    int s_x = 0, s_y = 0;
    solveurs::ErreurLecture e = solveurs::lireMatrice(in, &m, &s_x, &s_y);
    std::fclose(in);
    if (e == solveurs::ErreurLecture::aucune) {
        // Every cell is readable; the sizes are the header's.
        if (m->size_x != s_x || m->size_y != s_y) std::abort();
        volatile double somme = 0.0;
        for (int x = 0; x < m->size_x; x++)
            for (int y = 0; y < m->size_y; y++) somme = somme + m->values[x][y];
        freeMatrice(m);
    } else if (m != nullptr) {
        std::abort();  // a failure returns no matrix
    }
    return 0;
}
