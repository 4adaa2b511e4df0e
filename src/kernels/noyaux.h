// solveurs kernels: the table of kernels of one instruction set, and the
// choice of the table, made once.
//
// Both tables are compiled from the same source (noyaux_isa.inc): the
// portable one for the x86-64 baseline (SSE2), the other with AVX2. Without
// contraction into fused multiply-adds, a vector multiply and add round
// lane by lane exactly as the scalar pair, so both give the same bits; the
// choice changes the speed only. SOLVEURS_ISA=portable in the environment
// forces the portable table (read once, at the first call).
#ifndef SOLVEURS_KERNELS_NOYAUX_H
#define SOLVEURS_KERNELS_NOYAUX_H

namespace solveurs::kernels {

struct Noyaux {
    const char *nom;
    bool (*produit)(int m, int n, int p, double *const *A, double *const *B, double *const *C);
    void (*transposer)(int sx, int sy, double *const *A, double *const *B);
    bool (*factoriserLU)(int n, double *const *A, double *const *W);
    int (*factoriserLUPivot)(int n, double *const *A, double *const *W, int *perm);
    bool (*factoriserCholesky)(int n, double *const *A);
    int (*eliminer)(int n, double *const *A, double *b, double eps);
    void (*descente)(int n, double *const *L, const double *b, double *res);
    void (*descenteUnite)(int n, double *const *L, const double *b, double *res);
    void (*remontee)(int n, double *const *U, const double *b, double *res);
    void (*remonteeTransposee)(int n, double *const *B, const double *b, double *res);
    bool (*inverserLU)(int n, double *const *L, double *const *U, double *const *final, bool Lfini,
                       bool Lunite);
};

namespace portable {
extern const Noyaux table;
}
namespace avx2 {
extern const Noyaux table;
}

// The calling thread's workspace, of at least n doubles: kept from call to
// call (so that large kernels do not map fresh pages every time) and
// released when the thread ends. Null when it cannot be allocated. One
// kernel uses it at a time.
double *espace(long n) noexcept;

// The table for this processor (AVX2 where it has it), unless the
// environment asks for the portable one.
const Noyaux &noyaux() noexcept;

}  // namespace solveurs::kernels

#endif
