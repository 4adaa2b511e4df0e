// solveurs kernels: the choice of the instruction set, once per process.
#include "noyaux.h"

#include <cstdlib>
#include <cstring>

namespace solveurs::kernels {

namespace {

const Noyaux &choisir() {
    const char *demande = std::getenv("SOLVEURS_ISA");
    if (demande != nullptr && std::strcmp(demande, "portable") == 0) return portable::table;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? avx2::table : portable::table;
}

struct Espace {
    double *p = nullptr;
    long taille = 0;
    ~Espace() { std::free(p); }
};

thread_local Espace espaceDuFil;

}  // namespace

double *espace(long n) noexcept {
    Espace &e = espaceDuFil;
    if (n < 1) n = 1;
    if (n > e.taille) {
        std::free(e.p);
        e.taille = 0;
        // Cache-line aligned: the packed operands are read 32 bytes at a time.
        const std::size_t octets = ((sizeof(double) * static_cast<std::size_t>(n) + 63) / 64) * 64;
        e.p = static_cast<double *>(std::aligned_alloc(64, octets));
        if (e.p == nullptr) return nullptr;
        e.taille = n;
    }
    return e.p;
}

const Noyaux &noyaux() noexcept {
    static const Noyaux &choisie = choisir();
    return choisie;
}

}  // namespace solveurs::kernels
