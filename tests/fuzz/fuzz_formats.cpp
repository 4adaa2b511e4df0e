// solveurs fuzzing: every format's reader on any bytes, the format found
// from the content, and every writer on what it accepts.
//
// Checked on every input: a refusal gives no matrix and a reason; an
// acceptance gives a matrix that each writer writes and the same format's
// reader reads back to the same cells (NaN as NaN: the text formats keep
// its sign but not its payload). No input is skipped: the readers reserve
// memory for what the bytes hold, not for what a header says, but for the
// zeros a sparse file may announce (up to 2 GiB of them); a matrix of more
// than kCellulesAllerRetour cells is read and not written back, since its
// text and its second reading would take the fuzzer past its memory limit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

namespace {

constexpr long long kCellulesAllerRetour = 1LL << 22;

bool memesCellules(const matrice *a, const matrice *b) {
    if (a->size_x != b->size_x || a->size_y != b->size_y) return false;
    for (int x = 0; x < a->size_x; x++)
        for (int y = 0; y < a->size_y; y++) {
            const double u = a->values[x][y], v = b->values[x][y];
            if (std::isnan(u) ? !std::isnan(v) : std::memcmp(&u, &v, sizeof u) != 0) return false;
        }
    return true;
}

void allerRetour(const matrice *m, int format) {
    char *texte = nullptr;
    std::size_t taille = 0;
    std::FILE *sortie = open_memstream(&texte, &taille);
    if (sortie == nullptr) return;
    char raison[256];
    if (ecrireMatriceFlux(sortie, "sortie", m, format, raison, sizeof raison) != 1) std::abort();
    std::fclose(sortie);
    std::FILE *entree = fmemopen(texte, taille, "r");
    if (entree == nullptr) std::abort();
    matrice *relue = chargerMatriceFluxFormat(entree, "relue", format, raison, sizeof raison);
    std::fclose(entree);
    std::free(texte);
    if (relue == nullptr || !memesCellules(m, relue)) std::abort();
    freeMatrice(relue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // fmemopen of zero bytes fails; one byte more that the reader never sees
    // would change the input, so the empty input is read from /dev/null.
    std::FILE *in = size > 0 ? fmemopen(const_cast<std::uint8_t *>(data), size, "r") : std::fopen("/dev/null", "r");
    if (in == nullptr) return 0;
    char raison[256] = "x";
    matrice *m = chargerMatriceFluxFormat(in, "entrée", SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
    std::fclose(in);
    if (m == nullptr) {
        if (raison[0] == '\0') std::abort();  // a refusal says why
        return 0;
    }
    if (static_cast<long long>(m->size_x) * m->size_y <= kCellulesAllerRetour)
        for (const int f : {SOLVEURS_FORMAT_TEXTE, SOLVEURS_FORMAT_MATRIX_MARKET,
                            SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES, SOLVEURS_FORMAT_NPY})
            allerRetour(m, f);
    freeMatrice(m);
    return 0;
}
