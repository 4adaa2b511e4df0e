// solveurs fuzzing: the .npy reader on any bytes.
//
// Each input is read as .npy twice, as a regular file (its size known: the
// matrix allocated at once) and as a stream of unknown length (the matrix
// grown as the bytes arrive), under the same name. Checked: both give the
// same result, the same matrix bit for bit or the same reason, cut to the
// buffer and naming the stream; a matrix read is written back as .npy and
// reads again to the same bits without a note.
//
// Inputs with a number of more than 6 digits are skipped: a header of no
// rows and 10^9 columns asks for 10^9 column blocks, a legitimate request
// for a large matrix rather than a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

namespace {

constexpr char kNom[] = "entrée";
constexpr std::size_t kTaille = 160;  // the reason buffer: long enough for most, some cut

const std::string &fichier() {
    static const std::string chemin = [] {
        char modele[] = "/tmp/solveurs_fuzz_npy_XXXXXX";
        const int fd = mkstemp(modele);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { unlink(fichier().c_str()); });
        return std::string(modele);
    }();
    return chemin;
}

bool grandNombre(const std::uint8_t *data, std::size_t size) {
    std::size_t chiffres = 0;
    for (std::size_t i = 0; i < size; i++) {
        chiffres = data[i] >= '0' && data[i] <= '9' ? chiffres + 1 : 0;
        if (chiffres > 6) return true;
    }
    return false;
}

bool memesBits(const matrice *a, const matrice *b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a->size_x != b->size_x || a->size_y != b->size_y) return false;
    for (int x = 0; x < a->size_x; x++)
        if (std::memcmp(a->values[x], b->values[x], sizeof(double) * static_cast<std::size_t>(a->size_y)) != 0)
            return false;
    return true;
}

matrice *lireFlux(std::FILE *f, char *raison) {
    if (f == nullptr) std::abort();
    matrice *m = chargerMatriceFluxFormat(f, kNom, SOLVEURS_FORMAT_NPY, raison, kTaille);
    std::fclose(f);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (grandNombre(data, size)) return 0;
    std::FILE *f = std::fopen(fichier().c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();

    char raisonFichier[kTaille], raisonFlux[kTaille];
    matrice *m = lireFlux(std::fopen(fichier().c_str(), "rb"), raisonFichier);
    matrice *n = lireFlux(fmemopen(const_cast<std::uint8_t *>(data), size, "r"), raisonFlux);
    if (!memesBits(m, n) || std::strcmp(raisonFichier, raisonFlux) != 0) std::abort();
    const std::size_t k = sizeof kNom - 1;
    if (m == nullptr && (std::strncmp(raisonFichier, kNom, k) != 0 || raisonFichier[k] != ':')) std::abort();

    if (m != nullptr) {
        char *octets = nullptr;
        std::size_t longueur = 0;
        std::FILE *sortie = open_memstream(&octets, &longueur);
        char raison[kTaille];
        if (sortie == nullptr || ecrireMatriceFlux(sortie, kNom, m, SOLVEURS_FORMAT_NPY, raison, kTaille) != 1)
            std::abort();
        std::fclose(sortie);
        matrice *relue = lireFlux(fmemopen(octets, longueur, "r"), raison);
        if (!memesBits(m, relue) || raison[0] != '\0') std::abort();
        freeMatrice(relue);
        std::free(octets);
    }
    freeMatrice(m);
    freeMatrice(n);
    return 0;
}
