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

}  // namespace

const Noyaux &noyaux() noexcept {
    static const Noyaux &choisie = choisir();
    return choisie;
}

}  // namespace solveurs::kernels
