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
#include <dlfcn.h>
#include <link.h>
#include <solveurs/lapack.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/decoupe.h"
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
    Colonnes(double *base, int ld, int n) noexcept : cols_(n) {
        if (cols_)
            for (int j = 0; j < n; j++) cols_[j] = base + static_cast<long>(j) * ld;
    }
    // The kernels take columns they do not write as they take the others.
    Colonnes(const double *base, int ld, int n) noexcept : Colonnes(const_cast<double *>(base), ld, n) {}
    double *const *get() const noexcept { return cols_.get(); }
    double *operator[](int j) const noexcept { return cols_[j]; }
    explicit operator bool() const noexcept { return static_cast<bool>(cols_); }

private:
    Bloc<double *> cols_;
};

bool sansMemoire(const char *nom) {
    solveurs::annoncer(SOLVEURS_MEMOIRE, "%s : mémoire insuffisante pour l'espace de travail\n", nom);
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
        k::copierColonnes(m, n, nullptr, C.get());
        if (!produit(ta, tb, m, n, kk, a, lda, b, ldb, C.get())) sansMemoire("DGEMM");
        return;
    }
    Bloc<double> t(static_cast<long>(m) * n);
    const Colonnes T(t.get(), m, n);
    if (!t || !T) return void(sansMemoire("DGEMM"));
    k::copierColonnes(m, n, nullptr, T.get());
    if (!produit(ta, tb, m, n, kk, a, lda, b, ldb, T.get())) return void(sansMemoire("DGEMM"));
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
    const bool basse = lsame(uplo, 'L'), transposee = !lsame(trans, 'N'), unite = lsame(diag, 'U');
    // A contiguous x is solved where it is (the kernel keeps its right-hand side aside).
    if (incx == 1) {
        if (!trsmGauche(basse, transposee, unite, n, a, lda, 1, x, n)) sansMemoire("DTRSV");
        return;
    }
    const long x0 = incx > 0 ? 0 : static_cast<long>(1 - n) * incx;
    Bloc<double> xc(n);
    if (!xc) return void(sansMemoire("DTRSV"));
    for (int i = 0; i < n; i++) xc[i] = x[x0 + static_cast<long>(i) * incx];
    if (!trsmGauche(basse, transposee, unite, n, a, lda, 1, xc.get(), n)) return void(sansMemoire("DTRSV"));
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
    Bloc<double> t(static_cast<long>(n) * n);
    const Colonnes T(t.get(), n, n), A(a, lda, ta ? n : kk);
    if (!t || !T || !A) return void(sansMemoire("DSYRK"));
    k::copierColonnes(n, n, nullptr, T.get());
    if (!k::produitGeneral(n, n, kk, A.get(), ta, A.get(), !ta, T.get(), true)) return void(sansMemoire("DSYRK"));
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

// Whether ipiv holds n exchanges of rows within [1, n]: any other would
// reach outside the matrix.
bool pivotsValides(int n, const int *ipiv) {
    for (int i = 0; i < n; i++)
        if (ipiv[i] < 1 || ipiv[i] > n) return false;
    return true;
}

// On several threads, a square A from the graphs' order on factors through
// their tasks into a workspace of A's size (A's cells stay until their sums
// are done, beside them), when that workspace can be had; otherwise, and on
// one thread, in A's own place with one block of sums beside it. Both give
// the same factors and pivots, bit for bit.
int getrfParTaches(int n, const Colonnes &A, int *ipiv) {
    Bloc<double> w(static_cast<long>(n) * n);
    Bloc<int> perm(n), position(n), ligne(n);
    const Colonnes W(w.get(), n, n);
    if (!w || !perm || !position || !ligne || !W) return -3;
    k::copierColonnes(n, n, nullptr, W.get());
    const int nul = k::factoriserLUPivotLapack(n, n, A.get(), W.get(), perm.get());
    if (nul == -2) return -3;
    k::copierColonnes(n, n, W.get(), A.get());
    // perm as the exchanges that made it: at step i, the row bound for
    // position i sits at position ipiv[i] of the rows as exchanged so far.
    for (int i = 0; i < n; i++) ligne[i] = position[i] = i;
    for (int i = 0; i < n; i++) {
        const int s = position[perm[i]];
        ipiv[i] = s;
        const int r = ligne[i];
        ligne[s] = r;
        position[r] = s;
        ligne[i] = perm[i];
        position[perm[i]] = i;
    }
    return nul;
}

int getrf(int m, int n, double *a, int lda, int *ipiv) {
    if (m == 0 || n == 0) return 0;
    const Colonnes A(a, lda, n);
    if (!A) return sansMemoire("DGETRF"), kSansMemoire;
    // The kernels' pivots are LAPACK's, from 0: at step i, row i was
    // exchanged with row ipiv[i] of the rows as exchanged so far.
    int nul = -3;
    if (m == n && n >= k::kSeuilTuiles && k::filsPermis() > 1) nul = getrfParTaches(n, A, ipiv);
    if (nul == -3) nul = k::factoriserLUPivotEnPlace(m, n, A.get(), ipiv);
    if (nul == -2) return sansMemoire("DGETRF"), kSansMemoire;
    for (int i = 0; i < minimum(m, n); i++) ipiv[i]++;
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

// f(i, j) for the cells i >= j of an n x n lower triangle, by tiles that
// stay in L1 whichever way f reads and writes.
template <typename F>
void parTuiles(int n, F f) {
    constexpr int kTuile = 32;
    for (int j0 = 0; j0 < n; j0 += kTuile)
        for (int i0 = j0; i0 < n; i0 += kTuile)
            for (int j = j0; j < minimum(n, j0 + kTuile); j++)
                for (int i = i0 > j ? i0 : j; i < minimum(n, i0 + kTuile); i++) f(i, j);
}

// Cholesky of A's `basse` triangle in place, the other one kept: the
// lower triangle factored by the kernel where it is (it neither reads nor
// writes the other), the upper one as the transpose of that of its mirror
// (U = transpose(L), bit for bit). Returns the order of the first leading
// minor that is not positive definite, 0 without; the columns from it on
// are then unspecified.
int potrf(bool basse, int n, double *a, int lda) {
    if (n == 0) return 0;
    auto cellule = [&](int i, int j) -> double & { return a[i + static_cast<long>(j) * lda]; };
    if (basse) {
        const Colonnes A(a, lda, n);
        if (!A || !k::factoriserCholesky(n, A.get(), false)) return sansMemoire("DPOTRF"), kSansMemoire;
    } else {
        // The transpose's lower triangle packed by columns, n(n+1)/2 doubles:
        // column j's cells j .. n-1 at W[j][j] .. W[j][n-1].
        const long taille = static_cast<long>(n) * (n + 1) / 2;
        Bloc<double> w(taille);
        Bloc<double *> W(n);
        if (!w || !W) return sansMemoire("DPOTRF"), kSansMemoire;
        for (int j = 0; j < n; j++) W[j] = w.get() + static_cast<long>(j) * (2L * n - j - 1) / 2;
        parTuiles(n, [&](int i, int j) { W[j][i] = cellule(j, i); });
        if (!k::factoriserCholesky(n, W.get(), false)) return sansMemoire("DPOTRF"), kSansMemoire;
        parTuiles(n, [&](int i, int j) { cellule(j, i) = W[j][i]; });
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

bool optionTrans(const char *t) { return t != nullptr && (lsame(t, 'N') || lsame(t, 'T') || lsame(t, 'C')); }
bool optionUplo(const char *u) { return u != nullptr && (lsame(u, 'U') || lsame(u, 'L')); }
bool optionDiag(const char *d) { return d != nullptr && (lsame(d, 'U') || lsame(d, 'N')); }
bool optionSide(const char *s) { return s != nullptr && (lsame(s, 'L') || lsame(s, 'R')); }

// The checks of one call, made in the order of the arguments: each
// ok(position, valid) goes on while the arguments are valid and keeps the
// first that is not; chained with &&, a check dereferences only arguments
// that earlier ones have found non-null. A null pointer is invalid wherever
// the routine would read through it: a scalar or an option always, an array
// when the dimensions make it read.
class Controle {
public:
    explicit Controle(const char *nom) : nom_(nom) {}
    bool ok(int position, bool valide) {
        if (!valide) position_ = position;
        return valide;
    }
    // The scalar at `position`, non-null and satisfying `condition`.
    template <typename T, typename C>
    bool scalaire(int position, const T *p, C condition) {
        return ok(position, p != nullptr && condition(*p));
    }
    bool scalaire(int position, const void *p) { return ok(position, p != nullptr); }
    // An array read when `lu`.
    bool tableau(int position, const void *p, bool lu) { return ok(position, p != nullptr || !lu); }
    // Reports the argument found invalid and sets INFO (when it can).
    void refuse(int *info = nullptr) const {
        refuser(nom_, position_);
        if (info != nullptr) *info = -position_;
    }

private:
    const char *nom_;
    int position_ = 0;
};

auto positif = [](int v) { return v >= 0; };
auto auMoins(int minimum) {
    return [minimum](int v) { return v >= maximum(1, minimum); };
}
auto nonNul = [](int v) { return v != 0; };

// dpotrs_ and dposv_ share their arguments' order.
bool controlerCholesky(Controle &v, const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda,
                       const double *b, const int *ldb, const int *info, bool factorise) {
    return v.ok(1, optionUplo(uplo)) && v.scalaire(2, n, positif) && v.scalaire(3, nrhs, positif) &&
           v.tableau(4, a, *n > 0 && (factorise || *nrhs > 0)) && v.scalaire(5, lda, auMoins(*n)) &&
           v.tableau(6, b, *n > 0 && *nrhs > 0) && v.scalaire(7, ldb, auMoins(*n)) && v.scalaire(8, info);
}

// Another reporter than the library's: the first object loaded, in load
// order, that defines an xerbla_ of its own and is not itself a BLAS or a
// LAPACK (those define dgemm_ or dgetrf_ too, and their xerbla_ stops the
// program). A program's own xerbla_ in its executable wins without this,
// coming first in the lookup order; a module loaded later with local
// symbols (numpy's lapack_lite, say) is found here. Looked up at each
// report: modules come and go.
using Rapporteur = void (*)(const char *, const int *, size_t);

bool definiDans(void *symbole, const char *objet) {
    Dl_info d;
    return symbole != nullptr && dladdr(symbole, &d) != 0 && d.dli_fname != nullptr &&
           std::strcmp(d.dli_fname, objet) == 0;
}

struct Recherche {
    const char *nous;  // this library's own file
    Rapporteur trouve;
};

int examiner(dl_phdr_info *info, size_t, void *donnees) {
    auto *r = static_cast<Recherche *>(donnees);
    const char *nom = info->dlpi_name;
    if (nom == nullptr || *nom == '\0' || (r->nous != nullptr && std::strcmp(nom, r->nous) == 0)) return 0;
    void *h = dlopen(nom, RTLD_LAZY | RTLD_NOLOAD);
    if (h == nullptr) return 0;
    void *f = dlsym(h, "xerbla_");
    if (definiDans(f, nom) && !definiDans(dlsym(h, "dgemm_"), nom) && !definiDans(dlsym(h, "dgetrf_"), nom))
        r->trouve = reinterpret_cast<Rapporteur>(f);
    dlclose(h);
    return r->trouve != nullptr ? 1 : 0;
}

Rapporteur autreRapporteur() {
    Dl_info nous;
    Recherche r{nullptr, nullptr};
    if (dladdr(reinterpret_cast<void *>(&autreRapporteur), &nous) != 0) r.nous = nous.dli_fname;
    dl_iterate_phdr(examiner, &r);
    return r.trouve;
}

}  // namespace

extern "C" {

// The library's report, replaced by a program's own: the reporter another
// module set up, when there is one (autreRapporteur), else LAPACK's line,
// and the call returns instead of stopping the program.
__attribute__((weak)) void xerbla_(const char *srname, const int *info, size_t len) noexcept {
    if (const Rapporteur autre = autreRapporteur()) return autre(srname, info, len);
    int n = static_cast<int>(len);
    while (n > 0 && srname[n - 1] == ' ') n--;
    std::fprintf(stderr, " ** On entry to %.*s parameter number %2d had an illegal value\n", n, srname, *info);
}

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc) noexcept {
    Controle v("DGEMM");
    const bool ok = v.ok(1, optionTrans(transa)) && v.ok(2, optionTrans(transb)) && v.scalaire(3, m, positif) &&
                    v.scalaire(4, n, positif) && v.scalaire(5, k, positif) && v.scalaire(6, alpha) &&
                    v.tableau(7, a, *m > 0 && *k > 0 && *n > 0) &&
                    v.scalaire(8, lda, auMoins(lsame(transa, 'N') ? *m : *k)) &&
                    v.tableau(9, b, *m > 0 && *k > 0 && *n > 0) &&
                    v.scalaire(10, ldb, auMoins(lsame(transb, 'N') ? *k : *n)) && v.scalaire(11, beta) &&
                    v.tableau(12, c, *m > 0 && *n > 0) && v.scalaire(13, ldc, auMoins(*m));
    if (!ok) return v.refuse();
    gemm(transa, transb, *m, *n, *k, *alpha, a, *lda, b, *ldb, *beta, c, *ldc);
}

void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a, const int *lda,
            const double *x, const int *incx, const double *beta, double *y, const int *incy) noexcept {
    Controle v("DGEMV");
    const bool ok = v.ok(1, optionTrans(trans)) && v.scalaire(2, m, positif) && v.scalaire(3, n, positif) &&
                    v.scalaire(4, alpha) && v.tableau(5, a, *m > 0 && *n > 0) && v.scalaire(6, lda, auMoins(*m)) &&
                    v.tableau(7, x, *m > 0 && *n > 0) && v.scalaire(8, incx, nonNul) && v.scalaire(9, beta) &&
                    v.tableau(10, y, *m > 0 && *n > 0) && v.scalaire(11, incy, nonNul);
    if (!ok) return v.refuse();
    if (*m == 0 || *n == 0 || (*alpha == 0.0 && *beta == 1.0)) return;
    gemv(!lsame(trans, 'N'), *m, *n, *alpha, a, *lda, x, *incx, *beta, y, *incy);
}

void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const double *alpha, const double *a, const int *lda, double *b, const int *ldb) noexcept {
    Controle v("DTRSM");
    const bool ok = v.ok(1, optionSide(side)) && v.ok(2, optionUplo(uplo)) && v.ok(3, optionTrans(transa)) &&
                    v.ok(4, optionDiag(diag)) && v.scalaire(5, m, positif) && v.scalaire(6, n, positif) &&
                    v.scalaire(7, alpha) && v.tableau(8, a, *m > 0 && *n > 0) &&
                    v.scalaire(9, lda, auMoins(lsame(side, 'L') ? *m : *n)) && v.tableau(10, b, *m > 0 && *n > 0) &&
                    v.scalaire(11, ldb, auMoins(*m));
    if (!ok) return v.refuse();
    trsm(side, uplo, transa, diag, *m, *n, *alpha, a, *lda, b, *ldb);
}

void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a, const int *lda,
            double *x, const int *incx) noexcept {
    Controle v("DTRSV");
    const bool ok = v.ok(1, optionUplo(uplo)) && v.ok(2, optionTrans(trans)) && v.ok(3, optionDiag(diag)) &&
                    v.scalaire(4, n, positif) && v.tableau(5, a, *n > 0) && v.scalaire(6, lda, auMoins(*n)) &&
                    v.tableau(7, x, *n > 0) && v.scalaire(8, incx, nonNul);
    if (!ok) return v.refuse();
    trsv(uplo, trans, diag, *n, a, *lda, x, *incx);
}

void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *beta, double *c, const int *ldc) noexcept {
    Controle v("DSYRK");
    const bool ok = v.ok(1, optionUplo(uplo)) && v.ok(2, optionTrans(trans)) && v.scalaire(3, n, positif) &&
                    v.scalaire(4, k, positif) && v.scalaire(5, alpha) && v.tableau(6, a, *n > 0 && *k > 0) &&
                    v.scalaire(7, lda, auMoins(lsame(trans, 'N') ? *n : *k)) && v.scalaire(8, beta) &&
                    v.tableau(9, c, *n > 0) && v.scalaire(10, ldc, auMoins(*n));
    if (!ok) return v.refuse();
    syrk(uplo, trans, *n, *k, *alpha, a, *lda, *beta, c, *ldc);
}

void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info) noexcept {
    Controle v("DGETRF");
    const bool lu = m != nullptr && n != nullptr && *m > 0 && *n > 0;
    const bool ok = v.scalaire(1, m, positif) && v.scalaire(2, n, positif) && v.tableau(3, a, lu) &&
                    v.scalaire(4, lda, auMoins(*m)) && v.tableau(5, ipiv, lu) && v.scalaire(6, info);
    if (!ok) return v.refuse(info);
    *info = getrf(*m, *n, a, *lda, ipiv);
}

void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda, const int *ipiv,
             double *b, const int *ldb, int *info) noexcept {
    Controle v("DGETRS");
    const bool ok = v.ok(1, optionTrans(trans)) && v.scalaire(2, n, positif) && v.scalaire(3, nrhs, positif) &&
                    v.tableau(4, a, *n > 0 && *nrhs > 0) && v.scalaire(5, lda, auMoins(*n)) &&
                    v.ok(6, *nrhs == 0 || (ipiv != nullptr && pivotsValides(*n, ipiv)) || *n == 0) &&
                    v.tableau(7, b, *n > 0 && *nrhs > 0) && v.scalaire(8, ldb, auMoins(*n)) && v.scalaire(9, info);
    if (!ok) return v.refuse(info);
    *info = getrs(!lsame(trans, 'N'), *n, *nrhs, a, *lda, ipiv, b, *ldb);
}

void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b, const int *ldb,
            int *info) noexcept {
    Controle v("DGESV");
    const bool ok = v.scalaire(1, n, positif) && v.scalaire(2, nrhs, positif) && v.tableau(3, a, *n > 0) &&
                    v.scalaire(4, lda, auMoins(*n)) && v.tableau(5, ipiv, *n > 0) &&
                    v.tableau(6, b, *n > 0 && *nrhs > 0) && v.scalaire(7, ldb, auMoins(*n)) && v.scalaire(8, info);
    if (!ok) return v.refuse(info);
    *info = getrf(*n, *n, a, *lda, ipiv);
    if (*info == 0) *info = getrs(false, *n, *nrhs, a, *lda, ipiv, b, *ldb);
}

void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work, const int *lwork,
             int *info) noexcept {
    Controle v("DGETRI");
    // WORK(1) is always written; a query (LWORK = -1) reads nothing else.
    const bool question = lwork != nullptr && *lwork == -1;
    const bool ok = v.scalaire(1, n, positif) && v.tableau(2, a, *n > 0 && !question) &&
                    v.scalaire(3, lda, auMoins(*n)) &&
                    v.ok(4, *n == 0 || question || (ipiv != nullptr && pivotsValides(*n, ipiv))) &&
                    v.scalaire(5, work) && v.ok(6, lwork != nullptr && (question || *lwork >= maximum(1, *n))) &&
                    v.scalaire(7, info);
    if (!ok) return v.refuse(info);
    work[0] = maximum(1, *n);
    *info = question ? 0 : getri(*n, a, *lda, ipiv);
}

void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info) noexcept {
    Controle v("DPOTRF");
    const bool ok = v.ok(1, optionUplo(uplo)) && v.scalaire(2, n, positif) && v.tableau(3, a, *n > 0) &&
                    v.scalaire(4, lda, auMoins(*n)) && v.scalaire(5, info);
    if (!ok) return v.refuse(info);
    *info = potrf(lsame(uplo, 'L'), *n, a, *lda);
}

void dpotrs_(const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda, double *b,
             const int *ldb, int *info) noexcept {
    Controle v("DPOTRS");
    if (!controlerCholesky(v, uplo, n, nrhs, a, lda, b, ldb, info, false)) return v.refuse(info);
    *info = potrs(lsame(uplo, 'L'), *n, *nrhs, a, *lda, b, *ldb);
}

void dposv_(const char *uplo, const int *n, const int *nrhs, double *a, const int *lda, double *b, const int *ldb,
            int *info) noexcept {
    Controle v("DPOSV");
    if (!controlerCholesky(v, uplo, n, nrhs, a, lda, b, ldb, info, true)) return v.refuse(info);
    *info = potrf(lsame(uplo, 'L'), *n, a, *lda);
    if (*info == 0) *info = potrs(lsame(uplo, 'L'), *n, *nrhs, a, *lda, b, *ldb);
}

void dtrtrs_(const char *uplo, const char *trans, const char *diag, const int *n, const int *nrhs, const double *a,
             const int *lda, double *b, const int *ldb, int *info) noexcept {
    Controle v("DTRTRS");
    // A's diagonal is read for the singularity test even without a right-hand side.
    const bool ok = v.ok(1, optionUplo(uplo)) && v.ok(2, optionTrans(trans)) && v.ok(3, optionDiag(diag)) &&
                    v.scalaire(4, n, positif) && v.scalaire(5, nrhs, positif) && v.tableau(6, a, *n > 0) &&
                    v.scalaire(7, lda, auMoins(*n)) && v.tableau(8, b, *n > 0 && *nrhs > 0) &&
                    v.scalaire(9, ldb, auMoins(*n)) && v.scalaire(10, info);
    if (!ok) return v.refuse(info);
    *info = trtrs(lsame(uplo, 'L'), !lsame(trans, 'N'), lsame(diag, 'U'), *n, *nrhs, a, *lda, b, *ldb);
}

// LAPACK's dlaswp: no argument is checked, as there.
void dlaswp_(const int *n, double *a, const int *lda, const int *k1, const int *k2, const int *ipiv,
             const int *incx) noexcept {
    if (*incx == 0 || *n <= 0 || *k2 < *k1) return;
    if (!echangerLignes(*n, a, *lda, *k1, *k2, ipiv, *incx)) sansMemoire("DLASWP");
}

}  // extern "C"
