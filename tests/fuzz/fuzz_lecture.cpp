// solveurs fuzzing: the matrix text reader on any bytes.
//
// Inputs whose header asks for more than kCellulesMax cells are skipped: a
// large header is a legitimate request for a large matrix, not a fault, and
// the fuzzer is about the reader's handling of the bytes.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <solveurs/matrices.h>

#include "lecture.h"

namespace {

constexpr long long kCellulesMax = 1 << 16;  // cells, and columns or rows

// The two header integers as the reader takes them, clamped; false when
// they can't be read (the reader then refuses the header itself).
bool tailles(const std::uint8_t *data, std::size_t size, long long *sx, long long *sy) {
    std::size_t i = 0;
    long long *t[2] = {sx, sy};
    for (long long *v : t) {
        while (i < size && std::isspace(data[i])) i++;
        bool negatif = false;
        if (i < size && (data[i] == '+' || data[i] == '-')) negatif = data[i++] == '-';
        if (i >= size || !std::isdigit(data[i])) return false;
        *v = 0;
        while (i < size && std::isdigit(data[i])) {
            if (*v < kCellulesMax * 10) *v = *v * 10 + (data[i] - '0');
            i++;
        }
        if (negatif) *v = -*v;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    long long sx = 0, sy = 0;
    // Every column is an allocation of its own, cells or not: both sizes
    // count, each alone and together.
    if (tailles(data, size, &sx, &sy) && (sx > kCellulesMax || sy > kCellulesMax || sx * sy > kCellulesMax))
        return 0;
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
