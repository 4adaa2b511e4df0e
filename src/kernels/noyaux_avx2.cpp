// solveurs kernels for processors with AVX2 (this file alone is compiled
// with -mavx2, and without FMA: products and sums round one by one).
#define SOLVEURS_ISA avx2
#define SOLVEURS_ISA_NOM "avx2"
#include "noyaux_isa.inc"
