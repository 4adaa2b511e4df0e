// solveurs kernels: the 4-double vector of the kernels, as a GCC vector
// type. The same source compiled for SSE2 gives pairs of 2-wide operations,
// compiled for AVX2 single 4-wide ones; each lane is an IEEE multiply or add
// of its own, so both give the bits of the scalar loop. This header is
// included inside the namespace of one instruction set.

typedef double v4 __attribute__((vector_size(32)));
typedef long long i4 __attribute__((vector_size(32)));  // lane masks of comparisons

__attribute__((always_inline)) inline v4 charger(const double *p) {
    v4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void ranger(double *p, v4 v) { __builtin_memcpy(p, &v, sizeof v); }

__attribute__((always_inline)) inline v4 diffuser(double x) { return v4{x, x, x, x}; }

__attribute__((always_inline)) inline i4 diffuserBits(long long x) { return i4{x, x, x, x}; }

// Transposes four vectors: lane j of t[i] becomes lane i of t[j]. With
// t[j] holding four consecutive cells of column j, t[i] ends holding row i
// of those four columns. Only moves values, never rounds.
__attribute__((always_inline)) inline void transposer4(v4 t[4]) {
    const v4 a = __builtin_shufflevector(t[0], t[1], 0, 4, 2, 6);
    const v4 b = __builtin_shufflevector(t[0], t[1], 1, 5, 3, 7);
    const v4 c = __builtin_shufflevector(t[2], t[3], 0, 4, 2, 6);
    const v4 d = __builtin_shufflevector(t[2], t[3], 1, 5, 3, 7);
    t[0] = __builtin_shufflevector(a, c, 0, 1, 4, 5);
    t[1] = __builtin_shufflevector(b, d, 0, 1, 4, 5);
    t[2] = __builtin_shufflevector(a, c, 2, 3, 6, 7);
    t[3] = __builtin_shufflevector(b, d, 2, 3, 6, 7);
}

// Rows [r0, r0 + 4 * blocs) of columns c..c+3 as one vector per row.
__attribute__((always_inline)) inline void chargerLignes(double *const *cols, int c, int r0, int blocs, v4 *lignes) {
    for (int b = 0; b < blocs; b++) {
        v4 *t = lignes + 4 * b;
        for (int j = 0; j < 4; j++) t[j] = charger(cols[c + j] + r0 + 4 * b);
        transposer4(t);
    }
}

__attribute__((always_inline)) inline void rangerLignes(double *const *cols, int c, int r0, int blocs, v4 *lignes) {
    for (int b = 0; b < blocs; b++) {
        v4 t[4] = {lignes[4 * b], lignes[4 * b + 1], lignes[4 * b + 2], lignes[4 * b + 3]};
        transposer4(t);
        for (int j = 0; j < 4; j++) ranger(cols[c + j] + r0 + 4 * b, t[j]);
    }
}

// |x| lane by lane: the sign bit cleared (NaN stays NaN).
__attribute__((always_inline)) inline v4 valeurAbsolue(v4 x) {
    return reinterpret_cast<v4>(reinterpret_cast<i4>(x) & diffuserBits(0x7fffffffffffffffLL));
}

// Lane by lane, a where the mask is set, else b.
__attribute__((always_inline)) inline v4 choisir(i4 masque, v4 a, v4 b) {
    return reinterpret_cast<v4>((reinterpret_cast<i4>(a) & masque) | (reinterpret_cast<i4>(b) & ~masque));
}

inline int minimum(int a, int b) { return a < b ? a : b; }

// The vector of the product's register tile (gemm_impl.h): as wide as the
// instruction set's registers, 8 doubles on the 8-wide set (SOLVEURS_LARGEUR
// 8), else the 4-double vector above. Its lanes round as the scalar
// operations do, whatever the width.
#if defined(SOLVEURS_LARGEUR) && SOLVEURS_LARGEUR == 8
typedef double vt __attribute__((vector_size(64)));
__attribute__((always_inline)) inline vt diffuserT(double x) { return vt{x, x, x, x, x, x, x, x}; }
#else
typedef v4 vt;
__attribute__((always_inline)) inline vt diffuserT(double x) { return diffuser(x); }
#endif
constexpr int VL = static_cast<int>(sizeof(vt) / sizeof(double));

__attribute__((always_inline)) inline vt chargerT(const double *p) {
    vt v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void rangerT(double *p, vt v) { __builtin_memcpy(p, &v, sizeof v); }
