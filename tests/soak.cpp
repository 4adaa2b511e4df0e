// solveurs soak: the differential cases (differentiel.cpp) for as long as
// asked, every operation in turn, each case from a seed of its own.
//
//   soak --seconds N [--seed S] [--out FILE]   run for N seconds
//   soak --replay OPERATION SEED               run one case again
//
// A mismatch is printed and appended to FILE (soak-mismatches.txt by
// default) with the operation and the seed that reproduce it. The exit
// status is 1 when any case differed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "differentiel.h"

namespace {

std::uint64_t graineDuCas(std::uint64_t racine, std::uint64_t numero) {
    // splitmix64: independent seeds from one root.
    std::uint64_t z = racine + 0x9e3779b97f4a7c15ull * (numero + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

const differentiel::Operation *trouver(const char *nom) {
    for (const auto &op : differentiel::operations())
        if (std::strcmp(op.nom, nom) == 0) return &op;
    return nullptr;
}

int rejouer(const char *nom, std::uint64_t graine) {
    const differentiel::Operation *op = trouver(nom);
    if (op == nullptr) {
        std::fprintf(stderr, "soak: no operation %s\n", nom);
        return 2;
    }
    support::Aleatoire r(graine);
    const std::string ecart = op->cas(r);
    std::printf("%s %llu: %s\n", nom, static_cast<unsigned long long>(graine),
                ecart.empty() ? "same bits, same messages" : ecart.c_str());
    return ecart.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    double secondes = 10;
    std::uint64_t racine = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const char *sortie = "soak-mismatches.txt";
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 2 < argc)
            return rejouer(argv[i + 1], std::strtoull(argv[i + 2], nullptr, 10));
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            secondes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            racine = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            sortie = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s --seconds N [--seed S] [--out FILE] | --replay OPERATION SEED\n", argv[0]);
            return 2;
        }
    }
    const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondes);
    long cas = 0, ecarts = 0;
    for (std::uint64_t numero = 0; std::chrono::steady_clock::now() < fin; numero++) {
        for (const auto &op : differentiel::operations()) {
            const std::uint64_t graine = graineDuCas(racine, numero * 64 + (&op - &differentiel::operations()[0]));
            support::Aleatoire r(graine);
            const std::string ecart = op.cas(r);
            cas++;
            if (ecart.empty()) continue;
            ecarts++;
            std::printf("MISMATCH %s seed %llu (replay: --replay %s %llu)\n%s", op.nom,
                        static_cast<unsigned long long>(graine), op.nom, static_cast<unsigned long long>(graine),
                        ecart.c_str());
            if (std::FILE *f = std::fopen(sortie, "a")) {
                std::fprintf(f, "%s %llu\n%s\n", op.nom, static_cast<unsigned long long>(graine), ecart.c_str());
                std::fclose(f);
            }
        }
    }
    std::printf("soak: %ld cases in %.0f s (root seed %llu), %ld mismatches\n", cas, secondes,
                static_cast<unsigned long long>(racine), ecarts);
    return ecarts == 0 ? 0 : 1;
}
