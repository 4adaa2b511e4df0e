/* solveurs tests, the LAPACK interface: the programs' random draws, in
 * [-1, 1), from a state of their own (splitmix64), in C and C++ alike. */
#ifndef SOLVEURS_TESTS_LAPACK_HASARD_H
#define SOLVEURS_TESTS_LAPACK_HASARD_H

#include <stdint.h>

static inline double hasardDe(uint64_t *etat) {
    uint64_t z = (*etat += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return (double)(z >> 11) * 0x1.0p-52 - 1.0;
}

#endif
