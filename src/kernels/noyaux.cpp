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

double *allouer(long n) {
    const std::size_t octets = ((sizeof(double) * static_cast<std::size_t>(n) + 63) / 64) * 64;
    return static_cast<double *>(std::aligned_alloc(64, octets));
}

struct Garde {
    double *p = nullptr;
    long taille = 0;
    ~Garde() { std::free(p); }
};

thread_local Garde gardeDuFil;

}  // namespace

Espace::Espace(long n) noexcept {
    if (n < 1) n = 1;
    if (n > kGarde) {
        p_ = allouer(n);
        propre_ = true;
        return;
    }
    Garde &g = gardeDuFil;
    if (n > g.taille) {
        std::free(g.p);
        g.taille = 0;
        // Cache-line aligned: the packed operands are read 32 bytes at a time.
        g.p = allouer(n);
        if (g.p != nullptr) g.taille = n;
    }
    p_ = g.p;
}

Espace::~Espace() {
    if (propre_) std::free(p_);
}

const Noyaux &noyaux() noexcept {
    static const Noyaux &choisie = choisir();
    return choisie;
}

}  // namespace solveurs::kernels
