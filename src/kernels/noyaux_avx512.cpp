// solveurs kernels for processors with AVX-512 (F, VL, DQ, BW): this file
// alone is compiled with those, and without contraction, so that an 8-wide
// multiply then add rounds each lane as the scalar pair does.
#define SOLVEURS_ISA avx512
#define SOLVEURS_ISA_NOM "avx512"
#define SOLVEURS_LARGEUR 8
#include "noyaux_isa.inc"
