// The CBLAS routines on the Fortran ones. Each checks its arguments and
// reports the first invalid one with its CBLAS position, so that the
// Fortran routine never reports one itself; then it makes the Fortran
// routine's call, on the transposes when the order is row-major (a
// row-major m x n matrix is a column-major n x m one with the same leading
// dimension), so that its bits are the Fortran routine's. The order of the
// checks is the reference CBLAS's: the order and the options first, then
// the Fortran routine's own order on the call it is given, so that a
// row-major call checks its dimensions as the transposed call does (dgemm:
// N before M, ldb before lda; dgemv: N before M; dtrsm: N before M). A null
// array is refused where the dimensions make the routine read it, just
// before its leading dimension.
#include <solveurs/cblas.h>
#include <solveurs/lapack.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDgemm[] = "cblas_dgemm";
constexpr char kDgemv[] = "cblas_dgemv";
constexpr char kDtrsm[] = "cblas_dtrsm";
constexpr char kDtrsv[] = "cblas_dtrsv";
constexpr char kDsyrk[] = "cblas_dsyrk";

constexpr char kOrdre[] = "order = %d";
constexpr char kOption[] = "%s = %d";
constexpr char kDimension[] = "%s = %d, negative";
constexpr char kPremiere[] = "%s = %d, must be at least %d";
constexpr char kIncrement[] = "%s = 0";
constexpr char kNul[] = "%s is null";

// A C caller may pass any int for an enumeration, and a value outside the
// enumeration's range may not be read as one in C++, not even copied:
// read its bytes in place.
template <typename E>
int valeur(const E &e) {
    static_assert(sizeof(E) == sizeof(int), "CBLAS enumerations are ints");
    int v;
    std::memcpy(&v, &e, sizeof v);
    return v;
}

bool ordreValide(int o) { return o == CblasRowMajor || o == CblasColMajor; }
bool transValide(int t) { return t == CblasNoTrans || t == CblasTrans || t == CblasConjTrans; }
bool uploValide(int u) { return u == CblasUpper || u == CblasLower; }
bool diagValide(int d) { return d == CblasNonUnit || d == CblasUnit; }
bool sideValide(int s) { return s == CblasLeft || s == CblasRight; }

int auMoinsUn(int n) { return n > 1 ? n : 1; }

// The Fortran option letters; a transposition for a real matrix is one,
// conjugated or not. `inverse`: the letter of the opposite option, for the
// call on the transposes.
char lettreTrans(int t, bool inverse) { return (t == CblasNoTrans) != inverse ? 'N' : 'T'; }
char lettreUplo(int u, bool inverse) { return (u == CblasUpper) != inverse ? 'U' : 'L'; }
char lettreSide(int s, bool inverse) { return (s == CblasLeft) != inverse ? 'L' : 'R'; }
char lettreDiag(int d) { return d == CblasUnit ? 'U' : 'N'; }

}  // namespace

extern "C" {

// Weak: a program's own cblas_xerbla takes its place in a static link too.
__attribute__((weak)) void cblas_xerbla(int p, const char *rout, const char *form, ...) noexcept {
    char details[256] = "";  // a longer detail is cut
    if (form != nullptr) {
        va_list args;
        va_start(args, form);
        std::vsnprintf(details, sizeof details, form, args);
        va_end(args);
    }
    std::size_t l = std::strlen(details);
    while (l > 0 && details[l - 1] == '\n') details[--l] = '\0';  // one line, whatever the format
    std::fprintf(stderr, "Parameter %d to routine %s was incorrect%s%s\n", p, rout != nullptr ? rout : "?",
                 l > 0 ? ": " : "", details);
}

void cblas_dgemm(enum CBLAS_ORDER order, enum CBLAS_TRANSPOSE transa, enum CBLAS_TRANSPOSE transb, int m, int n,
                 int k, double alpha, const double *a, int lda, const double *b, int ldb, double beta, double *c,
                 int ldc) noexcept {
    const int o = valeur(order), ta = valeur(transa), tb = valeur(transb);
    if (!ordreValide(o)) return cblas_xerbla(1, kDgemm, kOrdre, o);
    if (!transValide(ta)) return cblas_xerbla(2, kDgemm, kOption, "TransA", ta);
    if (!transValide(tb)) return cblas_xerbla(3, kDgemm, kOption, "TransB", tb);
    const bool lignes = o == CblasRowMajor;
    // Row-major, the Fortran call's M is N and its A is B.
    const auto dimension = [&](bool premiere) {
        return premiere ? (m < 0 ? (cblas_xerbla(4, kDgemm, kDimension, "M", m), true) : false)
                        : (n < 0 ? (cblas_xerbla(5, kDgemm, kDimension, "N", n), true) : false);
    };
    if (dimension(!lignes) || dimension(lignes)) return;
    if (k < 0) return cblas_xerbla(6, kDgemm, kDimension, "K", k);
    // The length of a stored column (column-major) or row (row-major) of op(A) m x k, op(B) k x n, C m x n.
    const int longueurA = (ta == CblasNoTrans) != lignes ? m : k;
    const int longueurB = (tb == CblasNoTrans) != lignes ? k : n;
    const int longueurC = lignes ? n : m;
    // A null array is refused where the dimensions make it read.
    const bool produit = m > 0 && n > 0 && k > 0;
    const auto facteur = [&](bool deA) {
        if (deA) {
            if (a == nullptr && produit) return cblas_xerbla(8, kDgemm, kNul, "A"), true;
            if (lda < auMoinsUn(longueurA))
                return cblas_xerbla(9, kDgemm, kPremiere, "lda", lda, auMoinsUn(longueurA)), true;
            return false;
        }
        if (b == nullptr && produit) return cblas_xerbla(10, kDgemm, kNul, "B"), true;
        if (ldb < auMoinsUn(longueurB)) return cblas_xerbla(11, kDgemm, kPremiere, "ldb", ldb, auMoinsUn(longueurB)), true;
        return false;
    };
    if (facteur(!lignes) || facteur(lignes)) return;
    if (c == nullptr && m > 0 && n > 0) return cblas_xerbla(13, kDgemm, kNul, "C");
    if (ldc < auMoinsUn(longueurC)) return cblas_xerbla(14, kDgemm, kPremiere, "ldc", ldc, auMoinsUn(longueurC));
    const char lta = lettreTrans(ta, false), ltb = lettreTrans(tb, false);
    if (lignes)  // C' = op(B)' op(A)'
        dgemm_(&ltb, &lta, &n, &m, &k, &alpha, b, &ldb, a, &lda, &beta, c, &ldc);
    else
        dgemm_(&lta, &ltb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc);
}

void cblas_dgemv(enum CBLAS_ORDER order, enum CBLAS_TRANSPOSE trans, int m, int n, double alpha, const double *a,
                 int lda, const double *x, int incx, double beta, double *y, int incy) noexcept {
    const int o = valeur(order), t = valeur(trans);
    if (!ordreValide(o)) return cblas_xerbla(1, kDgemv, kOrdre, o);
    if (!transValide(t)) return cblas_xerbla(2, kDgemv, kOption, "TransA", t);
    const bool lignes = o == CblasRowMajor;
    // Row-major, the Fortran call's M is N.
    if (lignes && n < 0) return cblas_xerbla(4, kDgemv, kDimension, "N", n);
    if (m < 0) return cblas_xerbla(3, kDgemv, kDimension, "M", m);
    if (n < 0) return cblas_xerbla(4, kDgemv, kDimension, "N", n);
    const int longueurA = lignes ? n : m;
    const bool lu = m > 0 && n > 0;
    if (a == nullptr && lu) return cblas_xerbla(6, kDgemv, kNul, "A");
    if (lda < auMoinsUn(longueurA)) return cblas_xerbla(7, kDgemv, kPremiere, "lda", lda, auMoinsUn(longueurA));
    if (x == nullptr && lu) return cblas_xerbla(8, kDgemv, kNul, "X");
    if (incx == 0) return cblas_xerbla(9, kDgemv, kIncrement, "incX");
    if (y == nullptr && lu) return cblas_xerbla(11, kDgemv, kNul, "Y");
    if (incy == 0) return cblas_xerbla(12, kDgemv, kIncrement, "incY");
    const char lt = lettreTrans(t, lignes);
    if (lignes)  // A stored by rows is A' by columns, n x m
        dgemv_(&lt, &n, &m, &alpha, a, &lda, x, &incx, &beta, y, &incy);
    else
        dgemv_(&lt, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy);
}

void cblas_dtrsm(enum CBLAS_ORDER order, enum CBLAS_SIDE side, enum CBLAS_UPLO uplo, enum CBLAS_TRANSPOSE transa,
                 enum CBLAS_DIAG diag, int m, int n, double alpha, const double *a, int lda, double *b,
                 int ldb) noexcept {
    const int o = valeur(order), s = valeur(side), u = valeur(uplo), t = valeur(transa), d = valeur(diag);
    if (!ordreValide(o)) return cblas_xerbla(1, kDtrsm, kOrdre, o);
    if (!sideValide(s)) return cblas_xerbla(2, kDtrsm, kOption, "Side", s);
    if (!uploValide(u)) return cblas_xerbla(3, kDtrsm, kOption, "Uplo", u);
    if (!transValide(t)) return cblas_xerbla(4, kDtrsm, kOption, "TransA", t);
    if (!diagValide(d)) return cblas_xerbla(5, kDtrsm, kOption, "Diag", d);
    const bool lignes = o == CblasRowMajor;
    // Row-major, the Fortran call's M is N.
    if (lignes && n < 0) return cblas_xerbla(7, kDtrsm, kDimension, "N", n);
    if (m < 0) return cblas_xerbla(6, kDtrsm, kDimension, "M", m);
    if (n < 0) return cblas_xerbla(7, kDtrsm, kDimension, "N", n);
    const int ordreA = s == CblasLeft ? m : n;
    const int longueurB = lignes ? n : m;
    if (a == nullptr && m > 0 && n > 0) return cblas_xerbla(9, kDtrsm, kNul, "A");
    if (lda < auMoinsUn(ordreA)) return cblas_xerbla(10, kDtrsm, kPremiere, "lda", lda, auMoinsUn(ordreA));
    if (b == nullptr && m > 0 && n > 0) return cblas_xerbla(11, kDtrsm, kNul, "B");
    if (ldb < auMoinsUn(longueurB)) return cblas_xerbla(12, kDtrsm, kPremiere, "ldb", ldb, auMoinsUn(longueurB));
    // Row-major: B' (n x m) solved from the other side with A', whose triangle is the other one.
    const char ls = lettreSide(s, lignes), lu = lettreUplo(u, lignes), lt = lettreTrans(t, false),
               ld = lettreDiag(d);
    if (lignes)
        dtrsm_(&ls, &lu, &lt, &ld, &n, &m, &alpha, a, &lda, b, &ldb);
    else
        dtrsm_(&ls, &lu, &lt, &ld, &m, &n, &alpha, a, &lda, b, &ldb);
}

void cblas_dtrsv(enum CBLAS_ORDER order, enum CBLAS_UPLO uplo, enum CBLAS_TRANSPOSE trans, enum CBLAS_DIAG diag,
                 int n, const double *a, int lda, double *x, int incx) noexcept {
    const int o = valeur(order), u = valeur(uplo), t = valeur(trans), d = valeur(diag);
    if (!ordreValide(o)) return cblas_xerbla(1, kDtrsv, kOrdre, o);
    if (!uploValide(u)) return cblas_xerbla(2, kDtrsv, kOption, "Uplo", u);
    if (!transValide(t)) return cblas_xerbla(3, kDtrsv, kOption, "TransA", t);
    if (!diagValide(d)) return cblas_xerbla(4, kDtrsv, kOption, "Diag", d);
    if (n < 0) return cblas_xerbla(5, kDtrsv, kDimension, "N", n);
    if (a == nullptr && n > 0) return cblas_xerbla(6, kDtrsv, kNul, "A");
    if (lda < auMoinsUn(n)) return cblas_xerbla(7, kDtrsv, kPremiere, "lda", lda, auMoinsUn(n));
    if (x == nullptr && n > 0) return cblas_xerbla(8, kDtrsv, kNul, "X");
    if (incx == 0) return cblas_xerbla(9, kDtrsv, kIncrement, "incX");
    // Row-major: A' by columns, the other triangle, the other transposition.
    const bool lignes = o == CblasRowMajor;
    const char lu = lettreUplo(u, lignes), lt = lettreTrans(t, lignes), ld = lettreDiag(d);
    dtrsv_(&lu, &lt, &ld, &n, a, &lda, x, &incx);
}

void cblas_dsyrk(enum CBLAS_ORDER order, enum CBLAS_UPLO uplo, enum CBLAS_TRANSPOSE trans, int n, int k,
                 double alpha, const double *a, int lda, double beta, double *c, int ldc) noexcept {
    const int o = valeur(order), u = valeur(uplo), t = valeur(trans);
    if (!ordreValide(o)) return cblas_xerbla(1, kDsyrk, kOrdre, o);
    if (!uploValide(u)) return cblas_xerbla(2, kDsyrk, kOption, "Uplo", u);
    if (!transValide(t)) return cblas_xerbla(3, kDsyrk, kOption, "Trans", t);
    if (n < 0) return cblas_xerbla(4, kDsyrk, kDimension, "N", n);
    if (k < 0) return cblas_xerbla(5, kDsyrk, kDimension, "K", k);
    // A is n x k without transposition, k x n with.
    const bool lignes = o == CblasRowMajor;
    const int longueurA = (t == CblasNoTrans) != lignes ? n : k;
    if (a == nullptr && n > 0 && k > 0) return cblas_xerbla(7, kDsyrk, kNul, "A");
    if (lda < auMoinsUn(longueurA)) return cblas_xerbla(8, kDsyrk, kPremiere, "lda", lda, auMoinsUn(longueurA));
    if (c == nullptr && n > 0) return cblas_xerbla(10, kDsyrk, kNul, "C");
    if (ldc < auMoinsUn(n)) return cblas_xerbla(11, kDsyrk, kPremiere, "ldc", ldc, auMoinsUn(n));
    // Row-major: C' = C is the other triangle of the product of the other transposition.
    const char lu = lettreUplo(u, lignes), lt = lettreTrans(t, lignes);
    dsyrk_(&lu, &lt, &n, &k, &alpha, a, &lda, &beta, c, &ldc);
}

}  // extern "C"
