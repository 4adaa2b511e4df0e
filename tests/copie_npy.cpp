// solveurs tests: a .npy file read by the library and written again, for
// numpy to compare with (numpy_npy.py).
//
//   copie_npy <in.npy> <out.npy>
//
// Prints the note of the reading (or an empty line), the sizes, then the
// 64 bits of every cell in hexadecimal, column after column; writes the
// matrix to <out.npy>. On a refusal, the reason on stderr and status 1.
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s in.npy out.npy\n", argv[0]);
        return 2;
    }
    char raison[1024];
    matrice *m = chargerMatriceFormat(argv[1], SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
    if (m == nullptr) {
        std::fprintf(stderr, "%s\n", raison);
        return 1;
    }
    std::printf("%s\n%d %d\n", raison, m->size_x, m->size_y);
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++) {
            std::uint64_t u;
            std::memcpy(&u, &m->values[x][y], sizeof u);
            std::printf("%016" PRIx64 "\n", u);
        }
    const int ecrit = ecrireMatrice(argv[2], m, SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
    freeMatrice(m);
    if (ecrit == 0) {
        std::fprintf(stderr, "%s\n", raison);
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
