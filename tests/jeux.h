// solveurs tests: the instruction sets this processor has, read here from
// the processor itself, apart from the library's own choice, so that the
// tests can check that choice.
#ifndef SOLVEURS_TESTS_JEUX_H
#define SOLVEURS_TESTS_JEUX_H

#include <string>

namespace jeux {

inline bool avx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}

inline bool avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// The widest: the set the library uses unless asked for another.
inline std::string meilleur() { return avx512() ? "avx512" : avx2() ? "avx2" : "portable"; }

// "avx512, avx2, portable": those the processor has, widest first.
inline std::string presents() { return std::string(avx512() ? "avx512, " : "") + (avx2() ? "avx2, " : "") + "portable"; }

}  // namespace jeux

#endif
