// solveurs fuzzing: the header sizes of an input, shared by the readers'
// fuzz targets. Inputs whose header asks for more than kCellulesMax cells
// are skipped: a large header is a legitimate request for a large matrix,
// not a fault, and the fuzzers are about the readers' handling of the bytes.
#ifndef SOLVEURS_FUZZ_ENTETE_H
#define SOLVEURS_FUZZ_ENTETE_H

#include <cctype>
#include <cstddef>
#include <cstdint>

constexpr long long kCellulesMax = 1 << 16;  // cells, and columns or rows

// The two header integers as the readers take them, clamped; false when
// they can't be read (the readers then refuse the header itself).
inline bool tailles(const std::uint8_t *data, std::size_t size, long long *sx, long long *sy) {
    std::size_t i = 0;
    long long *t[2] = {sx, sy};
    for (long long *v : t) {
        while (i < size && std::isspace(data[i])) i++;
        bool negatif = false;
        if (i < size && (data[i] == '+' || data[i] == '-')) negatif = data[i++] == '-';
        if (i >= size || !std::isdigit(data[i])) return false;
        *v = 0;
        for (; i < size && std::isdigit(data[i]); i++)
            if (*v < kCellulesMax * 10) *v = *v * 10 + (data[i] - '0');
        if (negatif) *v = -*v;
    }
    return true;
}

// Whether the input's header asks for too large a matrix. Every column is
// an allocation of its own, cells or not: both sizes count, each alone and
// together.
inline bool tropGrande(const std::uint8_t *data, std::size_t size) {
    long long sx = 0, sy = 0;
    return tailles(data, size, &sx, &sy) && (sx > kCellulesMax || sy > kCellulesMax || sx * sy > kCellulesMax);
}

#endif
