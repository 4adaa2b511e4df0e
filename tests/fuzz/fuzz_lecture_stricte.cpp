// solveurs fuzzing: the strict reader on any bytes.
//
// Checked on every input: a refusal gives no matrix and a reason that
// names the stream, cut to the buffer (the buffer is exactly its size, so
// that AddressSanitizer sees a byte written past it); an acceptance leaves
// the buffer as it was and gives the matrix loadFromFile reads from the
// same bytes written to a file, bit for bit. loadFromFile ends the process
// on a file it can't use, which the fuzzer reports as a failure too.
//
// Inputs whose header asks for more than kCellulesMax cells are skipped, as
// for the lenient reader's fuzzer: a large header is a legitimate request
// for a large matrix.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include <solveurs/matrices.h>

#include "entete.h"

namespace {

constexpr char kNom[] = "entrée";  // the stream's name in the reasons

// One file for the whole run, rewritten for each input.
const std::string &fichier() {
    static const std::string chemin = [] {
        char modele[] = "/tmp/solveurs_fuzz_stricte_XXXXXX";
        const int fd = mkstemp(modele);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { unlink(fichier().c_str()); });
        return std::string(modele);
    }();
    return chemin;
}

void ecrire(const std::uint8_t *data, std::size_t size) {
    std::FILE *f = std::fopen(fichier().c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

bool memesBits(const matrice *a, const matrice *b) {
    if (a->size_x != b->size_x || a->size_y != b->size_y) return false;
    for (int x = 0; x < a->size_x; x++)
        if (std::memcmp(a->values[x], b->values[x], sizeof(double) * static_cast<std::size_t>(a->size_y)) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (tropGrande(data, size)) return 0;
    // The other formats, which the reader recognises from their first
    // bytes, are fuzz_formats's: loadFromFile reads the text alone.
    for (const char *debut : {"\x93NUMPY", "%%MatrixMarket"})
        if (size >= std::strlen(debut) && std::memcmp(data, debut, std::strlen(debut)) == 0) return 0;
    std::FILE *in = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    if (in == nullptr) return 0;
    const std::string nom = kNom;

    // A buffer of 1 to 97 bytes, so that reasons are cut at every length.
    const std::size_t taille = 1 + size % 97;
    char *raison = static_cast<char *>(std::malloc(taille));
    std::memset(raison, '#', taille);
    matrice *m = chargerMatriceFlux(in, nom.c_str(), raison, taille);
    std::fclose(in);
    if (m == nullptr) {
        // Terminated, and beginning with the name then ':' as far as it fits.
        const std::size_t n = strnlen(raison, taille);
        const std::size_t k = nom.size() < taille - 1 ? nom.size() : taille - 1;
        if (n == taille || n < k || std::memcmp(raison, nom.data(), k) != 0) std::abort();
        if (k == nom.size() && n > k && raison[k] != ':') std::abort();
        if (k == nom.size() && k < taille - 1 && n == k) std::abort();  // the reason stops at the name
    } else {
        for (std::size_t i = 0; i < taille; i++)
            if (raison[i] != '#') std::abort();  // a success writes no reason
        ecrire(data, size);
        matrice *ancien = loadFromFile(fichier().c_str());
        if (!memesBits(m, ancien)) std::abort();
        freeMatrice(ancien);
        freeMatrice(m);
    }
    std::free(raison);
    return 0;
}
