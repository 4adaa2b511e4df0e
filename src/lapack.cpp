// solveurs: BLAS and LAPACK routines under their own names, on the library's
// kernels (solveurs/lapack.h).
//
// Each routine checks its arguments in LAPACK's order and reports the first
// invalid one through xerbla_, then reads the matrices in place (column j of
// A at A + j*lda) through an array of column pointers, the form the kernels
// take. Where a kernel needs storage of its own (the LU workspace, a
// product's sums), the routine allocates it; when that fails, it says so
// through the library's message receiver, with INFO = kSansMemoire for the
// LAPACK routines, and leaves its outputs untouched (but C, already set to
// zero, for a dgemm with beta 0 and alpha 1).
#include <solveurs/lapack.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/kernels.h"
#include "messages.h"

namespace k = solveurs::kernels;

namespace {

// INFO when a workspace cannot be allocated: LAPACKE's value for the same
// failure, outside the range of argument positions.
constexpr int kSansMemoire = -1010;

bool lsame(const char *c, char majuscule) { return (*c & ~0x20) == majuscule; }

int maximum(int a, int b) { return a > b ? a : b; }
int minimum(int a, int b) { return a < b ? a : b; }

// Reports argument `position` of `nom`; true, so that a check reads
// `invalide && refuser(...)`.
// The name goes blank-padded to six characters, as LAPACK's and BLAS's own
// routines pass it (an xerbla_ may declare it CHARACTER*6).
bool refuser(const char *nom, int position) {
    const std::size_t l = std::strlen(nom);
    char nom6[7];
    for (std::size_t i = 0; i < 6; i++) nom6[i] = i < l ? nom[i] : ' ';
    nom6[6] = '\0';
    xerbla_(nom6, &position, 6);
    return true;
}

// A malloc'd block released with its owner; calloc'd (every double +0.0)
// when asked.
template <typename T>
class Bloc {
public:
    explicit Bloc(long n, bool zero = false) noexcept {
        const std::size_t taille = static_cast<std::size_t>(n > 0 ? n : 1);
        p_ = static_cast<T *>(zero ? std::calloc(taille, sizeof(T)) : std::malloc(taille * sizeof(T)));
    }
    ~Bloc() { std::free(p_); }
    Bloc(const Bloc &) = delete;
    Bloc &operator=(const Bloc &) = delete;
    T *get() const noexcept { return p_; }
    T &operator[](long i) const noexcept { return p_[i]; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    T *p_ = nullptr;
};

// The columns of a column-major array as the kernels see them.
class Colonnes {
public:
    Colonnes(const double *base, int ld, int n) noexcept : cols_(n) {
        if (cols_)
            for (int j = 0; j < n; j++) cols_[j] = const_cast<double *>(base) + static_cast<long>(j) * ld;
    }
    double *const *get() const noexcept { return cols_.get(); }
    double *operator[](int j) const noexcept { return cols_[j]; }
    explicit operator bool() const noexcept { return static_cast<bool>(cols_); }

private:
    Bloc<double *> cols_;
};

bool sansMemoire(const char *nom) {
    solveurs::signaler("%s : mémoire insuffisante pour l'espace de travail\n", nom);
    return false;
}

// --- BLAS ------------------------------------------------------------------

// C = beta*C on an m x n block (0.0 for beta 0, C not read then).
void mettreAEchelle(int m, int n, double beta, double *c, int ldc) {
    for (int j = 0; j < n; j++) {
        double *cj = c + static_cast<long>(j) * ldc;
        for (int i = 0; i < m; i++) cj[i] = beta == 0.0 ? 0.0 : beta * cj[i];
    }
}

// C = alpha*T + beta*C, T's sums computed from +0.0 (C not read for beta 0).
void combiner(int m, int n, double alpha, const double *t, long ldt, double beta, double *c, int ldc) {
    for (int j = 0; j < n; j++) {
        const double *tj = t + j * ldt;
        double *cj = c + static_cast<long>(j) * ldc;
        if (beta == 0.0)
            for (int i = 0; i < m; i++) cj[i] = alpha * tj[i];
        else
            for (int i = 0; i < m; i++) cj[i] = alpha * tj[i] + beta * cj[i];
    }
}

// op(A) op(B) into T (m x n, +0.0 on entry), each cell's k terms in order.
bool produit(bool ta, bool tb, int m, int n, int kk, const double *a, int lda, const double *b, int ldb,
             double *const *T) {
    const Colonnes A(a, lda, ta ? m : kk), B(b, ldb, tb ? kk : n);
    if (!A || !B) return false;
    return k::produitGeneral(m, n, kk, A.get(), ta, B.get(), tb, T, false);
}

void gemm(const char *transa, const char *transb, int m, int n, int kk, double alpha, const double *a, int lda,
          const double *b, int ldb, double beta, double *c, int ldc) {
    const bool ta = !lsame(transa, 'N'), tb = !lsame(transb, 'N');
    if (m == 0 || n == 0 || ((alpha == 0.0 || kk == 0) && beta == 1.0)) return;
    if (alpha == 0.0 || kk == 0) {
        mettreAEchelle(m, n, beta, c, ldc);
        return;
    }
    if (beta == 0.0 && alpha == 1.0) {
        // The sums straight into C: multiply's bits for N, N.
        const Colonnes C(c, ldc, n);
        if (!C) return void(sansMemoire("DGEMM"));
        mettreAEchelle(m, n, 0.0, c, ldc);
        if (!produit(ta, tb, m, n, kk, a, lda, b, ldb, C.get())) sansMemoire("DGEMM");
        return;
    }
    Bloc<double> t(static_cast<long>(m) * n, true);
    const Colonnes T(t.get(), m, n);
    if (!t || !T || !produit(ta, tb, m, n, kk, a, lda, b, ldb, T.get())) return void(sansMemoire("DGEMM"));
    combiner(m, n, alpha, t.get(), m, beta, c, ldc);
}

// y = alpha*op(A)x + beta*y, the sums of op(A)x from +0.0 in ascending
// column index of op(A) (multiply's bits for an n x 1 x).
void gemv(bool trans, int m, int n, double alpha, const double *a, int lda, const double *x, int incx, double beta,
          double *y, int incy) {
    const int lx = trans ? m : n, ly = trans ? n : m;
    const long x0 = incx > 0 ? 0 : static_cast<long>(1 - lx) * incx;
    const long y0 = incy > 0 ? 0 : static_cast<long>(1 - ly) * incy;
    auto Y = [&](int i) -> double & { return y[y0 + static_cast<long>(i) * incy]; };
    if (alpha == 0.0) {
        for (int i = 0; i < ly; i++) Y(i) = beta == 0.0 ? 0.0 : beta * Y(i);
        return;
    }
    Bloc<double> t(ly), xc(lx);
    const Colonnes A(a, lda, n);
    if (!t || !xc || !A) return void(sansMemoire("DGEMV"));
    for (int i = 0; i < lx; i++) xc[i] = x[x0 + static_cast<long>(i) * incx];
    k::produitVecteur(m, n, A.get(), trans, xc.get(), t.get());
    for (int i = 0; i < ly; i++) Y(i) = beta == 0.0 ? alpha * t[i] : alpha * t[i] + beta * Y(i);
}

// The columns of B solved in place with op(A) (n x n): B's columns for the
// left side, its rows (through a transposed copy) for the right.
bool trsmGauche(bool basse, bool trans, bool unite, int n, const double *a, int lda, int colonnes, double *b,
                int ldb) {
    const Colonnes A(a, lda, n), B(b, ldb, colonnes);
    return A && B && k::resoudreTriangulaire(n, A.get(), basse, trans, unite, colonnes, B.get());
}

void trsm(const char *side, const char *uplo, const char *transa, const char *diag, int m, int n, double alpha,
          const double *a, int lda, double *b, int ldb) {
    if (m == 0 || n == 0) return;
    if (alpha == 0.0) {
        mettreAEchelle(m, n, 0.0, b, ldb);
        return;
    }
    const bool gauche = lsame(side, 'L'), basse = lsame(uplo, 'L'), trans = !lsame(transa, 'N'),
               unite = lsame(diag, 'U');
    if (gauche) {
        // Checked before B is scaled, so that a failure leaves B as it was.
        const Colonnes A(a, lda, m), B(b, ldb, n);
        if (!A || !B) return void(sansMemoire("DTRSM"));
        if (alpha != 1.0) mettreAEchelle(m, n, alpha, b, ldb);
        if (!k::resoudreTriangulaire(m, A.get(), basse, trans, unite, n, B.get())) sansMemoire("DTRSM");
        return;
    }
    // X.op(A) = alpha*B: row i of X solves transpose(op(A)).x = alpha*B(i, :).
    Bloc<double> bt(static_cast<long>(n) * m, true);
    const Colonnes Bt(bt.get(), n, m), B(b, ldb, n);
    if (!bt || !Bt || !B) return void(sansMemoire("DTRSM"));
    k::transposer(n, m, B.get(), Bt.get());
    if (alpha != 1.0) mettreAEchelle(n, m, alpha, bt.get(), n);
    if (!trsmGauche(basse, !trans, unite, n, a, lda, m, bt.get(), n)) return void(sansMemoire("DTRSM"));
    k::transposer(m, n, Bt.get(), B.get());
}

void trsv(const char *uplo, const char *trans, const char *diag, int n, const double *a, int lda, double *x,
          int incx) {
    if (n == 0) return;
    const long x0 = incx > 0 ? 0 : static_cast<long>(1 - n) * incx;
    Bloc<double> xc(n);
    if (!xc) return void(sansMemoire("DTRSV"));
    for (int i = 0; i < n; i++) xc[i] = x[x0 + static_cast<long>(i) * incx];
    if (!trsmGauche(lsame(uplo, 'L'), !lsame(trans, 'N'), lsame(diag, 'U'), n, a, lda, 1, xc.get(), n))
        return void(sansMemoire("DTRSV"));
    for (int i = 0; i < n; i++) x[x0 + static_cast<long>(i) * incx] = xc[i];
}

// The lower triangle of op(A) op(A)^T, whose upper one is its mirror bit
// for bit (each product commutes exactly and the sums run in the same order).
void syrk(const char *uplo, const char *trans, int n, int kk, double alpha, const double *a, int lda, double beta,
          double *c, int ldc) {
    const bool basse = lsame(uplo, 'L'), ta = !lsame(trans, 'N');
    if (n == 0 || ((alpha == 0.0 || kk == 0) && beta == 1.0)) return;
    auto triangle = [&](auto f) {
        for (int j = 0; j < n; j++)
            for (int i = basse ? j : 0; i < (basse ? n : j + 1); i++) f(i, j, c[i + static_cast<long>(j) * ldc]);
    };
    if (alpha == 0.0 || kk == 0) {
        triangle([&](int, int, double &cij) { cij = beta == 0.0 ? 0.0 : beta * cij; });
        return;
    }
    Bloc<double> t(static_cast<long>(n) * n, true);
    const Colonnes T(t.get(), n, n), A(a, lda, ta ? n : kk);
    if (!t || !T || !A || !k::produitGeneral(n, n, kk, A.get(), ta, A.get(), !ta, T.get(), true))
        return void(sansMemoire("DSYRK"));
    triangle([&](int i, int j, double &cij) {
        const double s = basse ? t[i + static_cast<long>(j) * n] : t[j + static_cast<long>(i) * n];
        cij = beta == 0.0 ? alpha * s : alpha * s + beta * cij;
    });
}

// --- LAPACK ----------------------------------------------------------------

// The row exchanges of ipiv (1-based) as perm: row perm[i] of A is row i
// of P*A.
void permutationDe(int n, const int *ipiv, int *perm) {
    for (int i = 0; i < n; i++) perm[i] = i;
    for (int i = 0; i < n; i++) {
        const int s = ipiv[i] - 1, t = perm[i];
        perm[i] = perm[s];
        perm[s] = t;
    }
}

// Whether ipiv holds n exchanges of rows within [1, n], each with a row at
// or below its own, as dgetrf gives them.
bool pivotsValides(int n, const int *ipiv) {
    for (int i = 0; i < n; i++)
        if (ipiv[i] < i + 1 || ipiv[i] > n) return false;
    return true;
}

int getrf(int m, int n, double *a, int lda, int *ipiv) {
    if (m == 0 || n == 0) return 0;
    Bloc<double> w(static_cast<long>(m) * n, true);
    Bloc<int> perm(m), position(m);
    const Colonnes A(a, lda, n), W(w.get(), m, n);
    if (!w || !perm || !position || !A || !W) return sansMemoire("DGETRF"), kSansMemoire;
    const int nul = k::factoriserLUPivotLapack(m, n, A.get(), W.get(), perm.get());
    if (nul == -2) return sansMemoire("DGETRF"), kSansMemoire;
    for (int j = 0; j < n; j++) std::memcpy(A[j], W[j], sizeof(double) * static_cast<std::size_t>(m));
    // perm as the exchanges that made it: at step i, the row bound for
    // position i sits at position ipiv[i] of the rows as exchanged so far.
    Bloc<int> ligne(m);
    if (!ligne) return sansMemoire("DGETRF"), kSansMemoire;
    for (int i = 0; i < m; i++) ligne[i] = position[i] = i;
    for (int i = 0; i < minimum(m, n); i++) {
        const int s = position[perm[i]];
        ipiv[i] = s + 1;
        const int r = ligne[i];
        ligne[s] = r;
        position[r] = s;
        ligne[i] = perm[i];
        position[perm[i]] = i;
    }
    return nul >= 0 ? nul + 1 : 0;
}

// The exchanges of dlaswp (1-based k1 <= k2, the exchange of row i at
// ipiv[k1 - 1 + (i - k1) * |incx|], forwards from k1 for a positive incx,
// backwards from k2 otherwise) in the n columns of B.
bool echangerLignes(int n, double *b, int ldb, int k1, int k2, const int *ipiv, int incx) {
    const int paires = k2 - k1 + 1, pas = incx > 0 ? incx : -incx;
    Bloc<int> echanges(2L * paires);
    const Colonnes B(b, ldb, n);
    if (!echanges || !B) return false;
    for (int t = 0; t < paires; t++) {
        const int i = incx > 0 ? k1 + t : k2 - t;
        echanges[2 * t] = i - 1;
        echanges[2 * t + 1] = ipiv[static_cast<long>(k1 - 1) + static_cast<long>(i - k1) * pas] - 1;
    }
    k::echangerLignes(n, B.get(), paires, echanges.get());
    return true;
}

int getrs(bool trans, int n, int nrhs, const double *a, int lda, const int *ipiv, double *b, int ldb) {
    if (n == 0 || nrhs == 0) return 0;
    const Colonnes A(a, lda, n), B(b, ldb, nrhs);
    if (!A || !B) return sansMemoire("DGETRS"), kSansMemoire;
    if (!trans) {
        // resolutionLUPivot2's arithmetic: B's rows in the order of P*B, the
        // forward solve with L (unit diagonal), the back solve with U.
        if (!echangerLignes(nrhs, b, ldb, 1, n, ipiv, 1) ||
            !k::resoudreTriangulaire(n, A.get(), true, false, true, nrhs, B.get()) ||
            !k::resoudreTriangulaire(n, A.get(), false, false, false, nrhs, B.get()))
            return sansMemoire("DGETRS"), kSansMemoire;
        return 0;
    }
    // transpose(A) = transpose(U).transpose(L).P: U's transpose, then L's
    // (unit), then the exchanges undone.
    if (!k::resoudreTriangulaire(n, A.get(), false, true, false, nrhs, B.get()) ||
        !k::resoudreTriangulaire(n, A.get(), true, true, true, nrhs, B.get()))
        return sansMemoire("DGETRS"), kSansMemoire;
    return echangerLignes(nrhs, b, ldb, 1, n, ipiv, -1) ? 0 : (sansMemoire("DGETRS"), kSansMemoire);
}

// The first exact zero of U's diagonal (1-based), 0 without.
int premierZero(int n, const double *a, int lda) {
    for (int i = 0; i < n; i++)
        if (a[i + static_cast<long>(i) * lda] == 0.0) return i + 1;
    return 0;
}

int getri(int n, double *a, int lda, const int *ipiv) {
    if (n == 0) return 0;
    const int zero = premierZero(n, a, lda);
    if (zero > 0) return zero;
    Bloc<int> perm(n);
    Bloc<double *> final(n);
    const Colonnes A(a, lda, n);
    if (!perm || !A || !final) return sansMemoire("DGETRI"), kSansMemoire;
    // inversePivot's: column i of (P.A)^-1 is column perm[i] of A^-1.
    permutationDe(n, ipiv, perm.get());
    for (int i = 0; i < n; i++) final[i] = A[perm[i]];
    bool Lfini = true;
    for (int c = 0; c < n && Lfini; c++)
        for (int r = c + 1; r < n; r++) Lfini = Lfini && std::isfinite(A[c][r]);
    if (!k::inverserLU(n, A.get(), final.get(), Lfini)) return sansMemoire("DGETRI"), kSansMemoire;
    return 0;
}

// Cholesky of A's `basse` triangle in place, the other one kept: the
// lower triangle factored by the kernel, the upper one as the transpose of
// that of its mirror (U = transpose(L), bit for bit). Returns the order of
// the first leading minor that is not positive definite, 0 without; the
// columns from it on are then unspecified.
int potrf(bool basse, int n, double *a, int lda) {
    if (n == 0) return 0;
    const long taille = static_cast<long>(n) * n;
    Bloc<double> w(basse ? (taille - n) / 2 : taille);
    if (!w) return sansMemoire("DPOTRF"), kSansMemoire;
    auto cellule = [&](int i, int j) -> double & { return a[i + static_cast<long>(j) * lda]; };
    if (basse) {
        // The kernel works above the diagonal: that triangle is kept aside.
        const Colonnes A(a, lda, n);
        if (!A) return sansMemoire("DPOTRF"), kSansMemoire;
        long t = 0;
        for (int j = 1; j < n; j++)
            for (int i = 0; i < j; i++) w[t++] = cellule(i, j);
        const bool ok = k::factoriserCholesky(n, A.get());
        t = 0;
        for (int j = 1; j < n; j++)
            for (int i = 0; i < j; i++) cellule(i, j) = w[t++];
        if (!ok) return sansMemoire("DPOTRF"), kSansMemoire;
    } else {
        const Colonnes W(w.get(), n, n);
        if (!W) return sansMemoire("DPOTRF"), kSansMemoire;
        for (int j = 0; j < n; j++)
            for (int i = j; i < n; i++) W[j][i] = cellule(j, i);
        if (!k::factoriserCholesky(n, W.get())) return sansMemoire("DPOTRF"), kSansMemoire;
        for (int j = 0; j < n; j++)
            for (int i = j; i < n; i++) cellule(j, i) = W[j][i];
    }
    for (int j = 0; j < n; j++)
        if (!(cellule(j, j) > 0.0)) return j + 1;
    return 0;
}

// ResolutionCholesky's two solves: L.y = b then transpose(L).x = y, or,
// with U = transpose(L), transpose(U).y = b then U.x = y: the same bits.
int potrs(bool basse, int n, int nrhs, const double *a, int lda, double *b, int ldb) {
    if (n == 0 || nrhs == 0) return 0;
    const Colonnes A(a, lda, n), B(b, ldb, nrhs);
    if (!A || !B || !k::resoudreTriangulaire(n, A.get(), basse, !basse, false, nrhs, B.get()) ||
        !k::resoudreTriangulaire(n, A.get(), basse, basse, false, nrhs, B.get()))
        return sansMemoire("DPOTRS"), kSansMemoire;
    return 0;
}

int trtrs(bool basse, bool trans, bool unite, int n, int nrhs, const double *a, int lda, double *b, int ldb) {
    if (n == 0) return 0;
    if (!unite) {
        const int zero = premierZero(n, a, lda);
        if (zero > 0) return zero;
    }
    if (nrhs == 0) return 0;
    return trsmGauche(basse, trans, unite, n, a, lda, nrhs, b, ldb) ? 0 : (sansMemoire("DTRTRS"), kSansMemoire);
}

bool optionTrans(const char *t) { return lsame(t, 'N') || lsame(t, 'T') || lsame(t, 'C'); }
bool optionUplo(const char *u) { return lsame(u, 'U') || lsame(u, 'L'); }
bool optionDiag(const char *d) { return lsame(d, 'U') || lsame(d, 'N'); }

}  // namespace

extern "C" {

// The library's report, replaced by a program's own: LAPACK's line, and
// the call returns instead of stopping the program.
__attribute__((weak)) void xerbla_(const char *srname, const int *info, size_t len) noexcept {
    int n = static_cast<int>(len);
    while (n > 0 && srname[n - 1] == ' ') n--;
    std::fprintf(stderr, " ** On entry to %.*s parameter number %2d had an illegal value\n", n, srname, *info);
}

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc) noexcept {
    const int lignesA = lsame(transa, 'N') ? *m : *k, lignesB = lsame(transb, 'N') ? *k : *n;
    if ((!optionTrans(transa) && refuser("DGEMM", 1)) || (!optionTrans(transb) && refuser("DGEMM", 2)) ||
        (*m < 0 && refuser("DGEMM", 3)) || (*n < 0 && refuser("DGEMM", 4)) || (*k < 0 && refuser("DGEMM", 5)) ||
        (*lda < maximum(1, lignesA) && refuser("DGEMM", 8)) || (*ldb < maximum(1, lignesB) && refuser("DGEMM", 10)) ||
        (*ldc < maximum(1, *m) && refuser("DGEMM", 13)))
        return;
    gemm(transa, transb, *m, *n, *k, *alpha, a, *lda, b, *ldb, *beta, c, *ldc);
}

void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a, const int *lda,
            const double *x, const int *incx, const double *beta, double *y, const int *incy) noexcept {
    if ((!optionTrans(trans) && refuser("DGEMV", 1)) || (*m < 0 && refuser("DGEMV", 2)) ||
        (*n < 0 && refuser("DGEMV", 3)) || (*lda < maximum(1, *m) && refuser("DGEMV", 6)) ||
        (*incx == 0 && refuser("DGEMV", 8)) || (*incy == 0 && refuser("DGEMV", 11)))
        return;
    if (*m == 0 || *n == 0 || (*alpha == 0.0 && *beta == 1.0)) return;
    gemv(!lsame(trans, 'N'), *m, *n, *alpha, a, *lda, x, *incx, *beta, y, *incy);
}

void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const double *alpha, const double *a, const int *lda, double *b, const int *ldb) noexcept {
    const int ordreA = lsame(side, 'L') ? *m : *n;
    if ((!lsame(side, 'L') && !lsame(side, 'R') && refuser("DTRSM", 1)) || (!optionUplo(uplo) && refuser("DTRSM", 2)) ||
        (!optionTrans(transa) && refuser("DTRSM", 3)) || (!optionDiag(diag) && refuser("DTRSM", 4)) ||
        (*m < 0 && refuser("DTRSM", 5)) || (*n < 0 && refuser("DTRSM", 6)) ||
        (*lda < maximum(1, ordreA) && refuser("DTRSM", 9)) || (*ldb < maximum(1, *m) && refuser("DTRSM", 11)))
        return;
    trsm(side, uplo, transa, diag, *m, *n, *alpha, a, *lda, b, *ldb);
}

void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a, const int *lda,
            double *x, const int *incx) noexcept {
    if ((!optionUplo(uplo) && refuser("DTRSV", 1)) || (!optionTrans(trans) && refuser("DTRSV", 2)) ||
        (!optionDiag(diag) && refuser("DTRSV", 3)) || (*n < 0 && refuser("DTRSV", 4)) ||
        (*lda < maximum(1, *n) && refuser("DTRSV", 6)) || (*incx == 0 && refuser("DTRSV", 8)))
        return;
    trsv(uplo, trans, diag, *n, a, *lda, x, *incx);
}

void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *beta, double *c, const int *ldc) noexcept {
    const int lignesA = lsame(trans, 'N') ? *n : *k;
    if ((!optionUplo(uplo) && refuser("DSYRK", 1)) || (!optionTrans(trans) && refuser("DSYRK", 2)) ||
        (*n < 0 && refuser("DSYRK", 3)) || (*k < 0 && refuser("DSYRK", 4)) ||
        (*lda < maximum(1, lignesA) && refuser("DSYRK", 7)) || (*ldc < maximum(1, *n) && refuser("DSYRK", 10)))
        return;
    syrk(uplo, trans, *n, *k, *alpha, a, *lda, *beta, c, *ldc);
}

void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info) noexcept {
    *info = *m < 0 ? -1 : *n < 0 ? -2 : *lda < maximum(1, *m) ? -4 : 0;
    if (*info != 0) {
        refuser("DGETRF", -*info);
        return;
    }
    *info = getrf(*m, *n, a, *lda, ipiv);
}

void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda, const int *ipiv,
             double *b, const int *ldb, int *info) noexcept {
    *info = !optionTrans(trans) ? -1 : *n < 0 ? -2 : *nrhs < 0 ? -3 : *lda < maximum(1, *n) ? -5
          : !pivotsValides(*n, ipiv) ? -6 : *ldb < maximum(1, *n) ? -8 : 0;
    if (*info != 0) {
        refuser("DGETRS", -*info);
        return;
    }
    *info = getrs(!lsame(trans, 'N'), *n, *nrhs, a, *lda, ipiv, b, *ldb);
}

void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b, const int *ldb,
            int *info) noexcept {
    *info = *n < 0 ? -1 : *nrhs < 0 ? -2 : *lda < maximum(1, *n) ? -4 : *ldb < maximum(1, *n) ? -7 : 0;
    if (*info != 0) {
        refuser("DGESV", -*info);
        return;
    }
    *info = getrf(*n, *n, a, *lda, ipiv);
    if (*info == 0) *info = getrs(false, *n, *nrhs, a, *lda, ipiv, b, *ldb);
}

void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work, const int *lwork,
             int *info) noexcept {
    const bool question = *lwork == -1;
    *info = *n < 0 ? -1 : *lda < maximum(1, *n) ? -3 : *lwork < maximum(1, *n) && !question ? -6 : 0;
    if (*info == 0 && !question && !pivotsValides(*n, ipiv)) *info = -4;
    if (*info != 0) {
        refuser("DGETRI", -*info);
        return;
    }
    work[0] = maximum(1, *n);
    if (question) return;
    *info = getri(*n, a, *lda, ipiv);
}

void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info) noexcept {
    *info = !optionUplo(uplo) ? -1 : *n < 0 ? -2 : *lda < maximum(1, *n) ? -4 : 0;
    if (*info != 0) {
        refuser("DPOTRF", -*info);
        return;
    }
    *info = potrf(lsame(uplo, 'L'), *n, a, *lda);
}

void dpotrs_(const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda, double *b,
             const int *ldb, int *info) noexcept {
    *info = !optionUplo(uplo) ? -1 : *n < 0 ? -2 : *nrhs < 0 ? -3 : *lda < maximum(1, *n) ? -5
          : *ldb < maximum(1, *n) ? -7 : 0;
    if (*info != 0) {
        refuser("DPOTRS", -*info);
        return;
    }
    *info = potrs(lsame(uplo, 'L'), *n, *nrhs, a, *lda, b, *ldb);
}

void dposv_(const char *uplo, const int *n, const int *nrhs, double *a, const int *lda, double *b, const int *ldb,
            int *info) noexcept {
    *info = !optionUplo(uplo) ? -1 : *n < 0 ? -2 : *nrhs < 0 ? -3 : *lda < maximum(1, *n) ? -5
          : *ldb < maximum(1, *n) ? -7 : 0;
    if (*info != 0) {
        refuser("DPOSV", -*info);
        return;
    }
    *info = potrf(lsame(uplo, 'L'), *n, a, *lda);
    if (*info == 0) *info = potrs(lsame(uplo, 'L'), *n, *nrhs, a, *lda, b, *ldb);
}

void dtrtrs_(const char *uplo, const char *trans, const char *diag, const int *n, const int *nrhs, const double *a,
             const int *lda, double *b, const int *ldb, int *info) noexcept {
    *info = !optionUplo(uplo) ? -1 : !optionTrans(trans) ? -2 : !optionDiag(diag) ? -3 : *n < 0 ? -4
          : *nrhs < 0 ? -5 : *lda < maximum(1, *n) ? -7 : *ldb < maximum(1, *n) ? -9 : 0;
    if (*info != 0) {
        refuser("DTRTRS", -*info);
        return;
    }
    *info = trtrs(lsame(uplo, 'L'), !lsame(trans, 'N'), lsame(diag, 'U'), *n, *nrhs, a, *lda, b, *ldb);
}

// LAPACK's dlaswp: no argument is checked, as there.
void dlaswp_(const int *n, double *a, const int *lda, const int *k1, const int *k2, const int *ipiv,
             const int *incx) noexcept {
    if (*incx == 0 || *n <= 0 || *k2 < *k1) return;
    if (!echangerLignes(*n, a, *lda, *k1, *k2, ipiv, *incx)) sansMemoire("DLASWP");
}

}  // extern "C"
