// solveurs kernels: the table of kernels of one instruction set, and the
// choice of the table, made once.
//
// The three tables are compiled from the same source (noyaux_isa.inc): the
// portable one for the x86-64 baseline (SSE2), one with AVX2 and one with
// AVX-512, whose product works on 8-double vectors. Without contraction
// into fused multiply-adds, a vector multiply and add round lane by lane
// exactly as the scalar pair, so all give the same bits; the choice changes
// the speed only. SOLVEURS_ISA in the environment (avx512, avx2 or
// portable, read once, at the first call) asks for one; a name it does not
// know, or a set the processor lacks, is said through the receiver and the
// best set is used.
#ifndef SOLVEURS_KERNELS_NOYAUX_H
#define SOLVEURS_KERNELS_NOYAUX_H

namespace solveurs::kernels {

struct Noyaux {
    const char *nom;
    bool (*produit)(int m, int n, int p, double *const *A, double *const *B, double *const *C);
    void (*transposer)(int sx, int sy, double *const *A, double *const *B);
    bool (*factoriserLU)(int n, double *const *A, double *const *W);
    int (*factoriserLUPivot)(int n, double *const *A, double *const *W, int *perm);
    bool (*factoriserCholesky)(int n, double *const *A, bool effacer);
    int (*eliminer)(int n, double *const *A, double *b, double eps);
    void (*descente)(int n, double *const *L, const double *b, double *res);
    void (*descenteUnite)(int n, double *const *L, const double *b, double *res);
    void (*remontee)(int n, double *const *U, const double *b, double *res);
    void (*remonteeTransposee)(int n, double *const *B, const double *b, double *res);
    bool (*inverserLU)(int n, double *const *W, double *const *final, bool Lfini);
    void (*separer)(int n, double *const *W, double *const *L);
    void (*resoudreColonnes)(int n, const int *perm, int colonnes, double *const *B, double *const *L, bool unite,
                             double *const *U, double *const *X, double *pb, double *y);
    int (*factoriserLUPivotLapack)(int m, int n, double *const *A, double *const *W, int *perm);
    int (*factoriserLUPivotEnPlace)(int m, int n, double *const *A, int *pivots);
    bool (*produitGeneral)(int m, int n, int p, double *const *A, bool At, double *const *B, bool Bt,
                           double *const *C, bool inferieur);
    bool (*resoudreTriangulaire)(int n, double *const *A, bool inferieure, bool transposee, bool unite, int colonnes,
                                 double *const *X);
    void (*produitVecteur)(int m, int n, double *const *A, bool transposee, const double *x, double *t);
    void (*echangerLignes)(int colonnes, double *const *B, int paires, const int *echanges);
    void (*copierColonnes)(int m, int n, double *const *de, double *const *vers);
    void (*copierAuDessus)(int n, double *const *de, double *const *vers);
    bool (*residu)(int n, double *const *A, const double *x, const double *t, const double *b, double *r,
                   double *absolu);
};

namespace portable {
extern const Noyaux table;
}
namespace avx2 {
extern const Noyaux table;
}
namespace avx512 {
extern const Noyaux table;
}

// A call's workspace of n doubles, 64-byte aligned. Up to kGarde doubles it
// is the calling thread's kept block, reused from call to call (so that
// kernels do not map fresh pages every time) and released when the thread
// ends; a larger one is the call's own, released with it, so that no
// thread keeps more than kGarde doubles once a call has returned. get() is
// null when it cannot be allocated. One kernel uses it at a time.
class Espace {
public:
    static constexpr long kGarde = 1L << 20;  // 8 MiB
    explicit Espace(long n) noexcept;
    ~Espace();
    Espace(const Espace &) = delete;
    Espace &operator=(const Espace &) = delete;
    double *get() const noexcept { return p_; }

private:
    double *p_ = nullptr;
    bool propre_ = false;
};

// The threads a call may use: the count in force (parallele.h), at least 1.
// A call reads it once and keeps it to its end.
int filsPermis() noexcept;

// Makes the calling thread's team of `fils` threads in the threading
// runtime, if the last one it made had another size, so that the calls
// that follow find it made: the runtime allocates nothing when a thread
// starts a team of the size of its last, and ends the process when such an
// allocation fails. Nothing when fils is 1.
void preparerEquipe(int fils) noexcept;

// The table for this processor (the widest set it has), unless the
// environment asks for another.
const Noyaux &noyaux() noexcept;

}  // namespace solveurs::kernels

#endif
