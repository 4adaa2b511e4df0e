// solveurs tests: Matrix Market files read and written from the command
// line, for another program to compare with its own reader and writer.
//
//     mm_outil lire <fichier | -> <brut>
//     mm_outil ecrire <brut> <fichier> <array | coordinate>
//
// `lire` reads the file (standard input for "-") in the format its content
// shows, writes the matrix raw and the reader's note, if any, on standard
// output; `ecrire` writes the raw matrix as a Matrix Market file. Raw: the
// rows then the columns as two 64-bit integers, then the cells column by
// column as doubles, in the machine's byte order. On failure the reason on
// standard error and status 1.
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int echec(const char *raison) {
    std::fprintf(stderr, "%s\n", raison);
    return 1;
}

bool ecrireBrut(const char *chemin, const matrice *m) {
    std::FILE *f = std::fopen(chemin, "wb");
    if (f == nullptr) return false;
    const std::int64_t tailles[2] = {m->size_y, m->size_x};
    bool ok = std::fwrite(tailles, sizeof tailles, 1, f) == 1;
    for (int x = 0; ok && x < m->size_x; x++)
        ok = std::fwrite(m->values[x], sizeof(double), static_cast<std::size_t>(m->size_y), f) ==
             static_cast<std::size_t>(m->size_y);
    return std::fclose(f) == 0 && ok;
}

matrice *lireBrut(const char *chemin) {
    std::FILE *f = std::fopen(chemin, "rb");
    if (f == nullptr) return nullptr;
    std::int64_t tailles[2] = {0, 0};
    matrice *m = nullptr;
    if (std::fread(tailles, sizeof tailles, 1, f) == 1)
        m = constructMatrice(static_cast<int>(tailles[1]), static_cast<int>(tailles[0]), 0.0);
    for (int x = 0; m != nullptr && x < m->size_x; x++)
        if (std::fread(m->values[x], sizeof(double), static_cast<std::size_t>(m->size_y), f) !=
            static_cast<std::size_t>(m->size_y)) {
            freeMatrice(m);
            m = nullptr;
        }
    std::fclose(f);
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    char raison[1024] = "";
    if (argc == 4 && std::strcmp(argv[1], "lire") == 0) {
        matrice *m = std::strcmp(argv[2], "-") == 0
                         ? chargerMatriceFluxFormat(stdin, "-", SOLVEURS_FORMAT_AUTO, raison, sizeof raison)
                         : chargerMatriceFormat(argv[2], SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
        if (m == nullptr) return echec(raison);
        const bool ecrit = ecrireBrut(argv[3], m);
        freeMatrice(m);
        if (!ecrit) return echec("mm_outil: écriture du fichier brut impossible");
        if (raison[0] != '\0') std::printf("%s\n", raison);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "ecrire") == 0) {
        matrice *m = lireBrut(argv[2]);
        if (m == nullptr) return echec("mm_outil: lecture du fichier brut impossible");
        const int format = std::strcmp(argv[4], "coordinate") == 0 ? SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES
                                                                    : SOLVEURS_FORMAT_MATRIX_MARKET;
        const int ecrit = ecrireMatrice(argv[3], m, format, raison, sizeof raison);
        freeMatrice(m);
        return ecrit == 1 ? 0 : echec(raison);
    }
    std::fprintf(stderr, "usage: mm_outil lire <fichier | -> <brut>\n"
                         "       mm_outil ecrire <brut> <fichier> <array | coordinate>\n");
    return 2;
}
