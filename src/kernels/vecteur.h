// solveurs kernels: the 4-double vector of the kernels, as a GCC vector
// type. The same source compiled for SSE2 gives pairs of 2-wide operations,
// compiled for AVX2 single 4-wide ones; each lane is an IEEE multiply or add
// of its own, so both give the bits of the scalar loop. This header is
// included inside the namespace of one instruction set.

typedef double v4 __attribute__((vector_size(32)));

__attribute__((always_inline)) inline v4 charger(const double *p) {
    v4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void ranger(double *p, v4 v) { __builtin_memcpy(p, &v, sizeof v); }

__attribute__((always_inline)) inline v4 diffuser(double x) { return v4{x, x, x, x}; }

inline int minimum(int a, int b) { return a < b ? a : b; }
