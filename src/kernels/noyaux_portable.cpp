// solveurs kernels for the x86-64 baseline (SSE2).
#define SOLVEURS_ISA portable
#define SOLVEURS_ISA_NOM "portable"
#include "noyaux_isa.inc"
