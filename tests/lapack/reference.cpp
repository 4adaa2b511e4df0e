// solveurs tests, the LAPACK interface: the cases of cas.h and the bits
// the library's own C interface gives for them.
//
//   reference <inputs> <expected> [short]
//   reference --compare <inputs> <expected> <outputs>
//
// writes the inputs file and the expected outputs file of cas.h; or
// compares a routine's outputs with them, naming each case that differs. The
// expected bits come from the functions docs/API.md names for each
// routine: FactLUPivot (dgetrf_, its perm turned into LAPACK's row swaps),
// resolutionLUPivot (dgesv_), resolutionLUPivot2 (dgetrs_ 'N'),
// inversePivot (dgetri_), Cholesky (dpotrf_ 'L'), ResolutionCholesky column
// by column (dposv_ 'L'), solinf and solsup (dtrsv_), multiply (dgemm_) and
// multiply(A, transpose(A)) (dsyrk_). Everything a routine must not touch
// is its input's bits: the rows past the order (filled with a NaN), the
// triangle it does not reference (a NaN too, where LAPACK says it is not
// read), C when beta is zero. `short` keeps the orders up to 300 (for the
// sanitizers).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include "cas.h"
#include "hasard.h"

namespace {

std::uint64_t etat = 0x5eed5eed12345678ULL;

double hasard() { return hasardDe(&etat); }

double nanFixe() {
    const std::uint64_t bits = 0x7ff8dead0000beefULL;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct Tableau {
    int ld = 0, cols = 0;
    std::vector<double> v;
    Tableau() = default;
    Tableau(int ld_, int cols_) : ld(ld_), cols(cols_), v(static_cast<size_t>(ld_) * cols_, nanFixe()) {}
    double &operator()(int i, int j) { return v[static_cast<size_t>(j) * ld + i]; }
};

// rows x cols of t as a matrice (cols columns of rows cells).
matrice *versMatrice(Tableau &t, int rows, int cols) {
    matrice *m = constructMatrice(cols, rows, 0.0);
    for (int j = 0; j < cols; j++)
        for (int i = 0; i < rows; i++) m->values[j][i] = t(i, j);
    return m;
}

void depuisMatrice(const matrice *m, Tableau &t) {
    for (int j = 0; j < m->size_x; j++)
        for (int i = 0; i < m->size_y; i++) t(i, j) = m->values[j][i];
}

struct Cas {
    int code, m, n, k;
    Tableau A, B, C;
};

FILE *entrees, *attendu;

void ecrireEntiers(FILE *f, const int *v, size_t n) {
    if (n > 0 && std::fwrite(v, sizeof(int), n, f) != n) std::abort();
}
void ecrireTableau(FILE *f, const Tableau &t) {
    if (!t.v.empty() && std::fwrite(t.v.data(), sizeof(double), t.v.size(), f) != t.v.size()) std::abort();
}

void ecrireEntree(const Cas &c) {
    const int h[CAS_ENTETE] = {c.code, c.m, c.n, c.k, c.A.ld, c.A.cols, c.B.ld, c.B.cols, c.C.ld, c.C.cols};
    ecrireEntiers(entrees, h, CAS_ENTETE);
    ecrireTableau(entrees, c.A);
    ecrireTableau(entrees, c.B);
    ecrireTableau(entrees, c.C);
}

std::uint64_t empreinte(const Tableau &t) {
    return casEmpreinte(CAS_FNV_DEPART, t.v.data(), t.v.size() * sizeof(double));
}

void ecrireAttendu(const Cas &c, int info, const std::vector<int> &ipiv) {
    const int h[3] = {c.code, info, static_cast<int>(ipiv.size())};
    ecrireEntiers(attendu, h, 3);
    const std::uint64_t e[4] = {casEmpreinte(CAS_FNV_DEPART, ipiv.data(), ipiv.size() * sizeof(int)),
                                empreinte(c.A), empreinte(c.B), empreinte(c.C)};
    if (std::fwrite(e, sizeof e[0], 4, attendu) != 4) std::abort();
}

void echec(const char *quoi, int n) {
    std::fprintf(stderr, "reference: %s failed at order %d\n", quoi, n);
    std::exit(1);
}

// perm[i] = row of A that is row i of P.A, as LAPACK's swaps: at step i,
// row i exchanged with row ipiv[i] (from 1).
std::vector<int> echanges(const std::vector<int> &perm) {
    const int n = static_cast<int>(perm.size());
    std::vector<int> place(n), ipiv(n);
    for (int i = 0; i < n; i++) place[i] = i;
    for (int i = 0; i < n; i++) {
        int j = i;
        while (place[j] != perm[i]) j++;
        ipiv[i] = j + 1;
        std::swap(place[i], place[j]);
    }
    return ipiv;
}

Tableau generale(int n, int ld) {
    Tableau a(ld, n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) a(i, j) = hasard();
    return a;
}

Tableau secondsMembres(int n, int ld, int k) {
    Tableau b(ld, k);
    for (int j = 0; j < k; j++)
        for (int i = 0; i < n; i++) b(i, j) = hasard();
    return b;
}

// Symmetric, diagonally dominant: positive definite. The upper triangle
// is a NaN in what the routine gets when `nan_haut`, the same symmetric
// values in `plein` (what Cholesky gets).
void definiePositive(int n, int ld, Tableau &routine, Tableau &plein) {
    routine = Tableau(ld, n);
    plein = Tableau(n, n);
    for (int j = 0; j < n; j++)
        for (int i = j; i < n; i++) {
            const double v = i == j ? n + 1.0 + hasard() : hasard();
            routine(i, j) = v;
            plein(i, j) = v;
            plein(j, i) = v;
        }
}

// The LU of A (n x n in a): factors in a, the swaps returned.
std::vector<int> lu(Tableau &a, int n, matricePair *paire, std::vector<int> *perm) {
    matrice *m = versMatrice(a, n, n);
    std::vector<int> p(n > 0 ? n : 1);
    matricePair LU = FactLUPivot(m, p.data());
    if (LU == nullptr) echec("FactLUPivot", n);
    p.resize(n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) a(i, j) = i > j ? LU[0]->values[j][i] : LU[1]->values[j][i];
    freeMatrice(m);
    if (paire != nullptr) {
        *paire = LU;
    } else {
        freeMatrice(LU[0]);
        freeMatrice(LU[1]);
        std::free(LU);
    }
    if (perm != nullptr) *perm = p;
    return echanges(p);
}

void casGetrf(int n, int ld) {
    Cas c{CAS_GETRF, n, n, 0, generale(n, ld), Tableau(), Tableau()};
    ecrireEntree(c);
    const std::vector<int> ipiv = lu(c.A, n, nullptr, nullptr);
    ecrireAttendu(c, 0, ipiv);
}

void casGesv(int n, int ld, int k, int ldb) {
    Cas c{CAS_GESV, n, n, k, generale(n, ld), secondsMembres(n, ldb, k), Tableau()};
    ecrireEntree(c);
    matrice *A = versMatrice(c.A, n, n);
    matrice *b = versMatrice(c.B, n, k);
    matrice *x = resolutionLUPivot(A, b);
    if (x == nullptr) echec("resolutionLUPivot", n);
    depuisMatrice(x, c.B);
    const std::vector<int> ipiv = lu(c.A, n, nullptr, nullptr);
    ecrireAttendu(c, 0, ipiv);
    freeMatrice(A);
    freeMatrice(b);
    freeMatrice(x);
}

void casGetrs(int n, int ld, int k, int ldb) {
    Cas c{CAS_GETRS, n, n, k, generale(n, ld), secondsMembres(n, ldb, k), Tableau()};
    ecrireEntree(c);
    matricePair LU;
    std::vector<int> perm;
    const std::vector<int> ipiv = lu(c.A, n, &LU, &perm);
    matrice *b = versMatrice(c.B, n, k);
    matrice *x = resolutionLUPivot2(LU, perm.data(), b);
    if (x == nullptr) echec("resolutionLUPivot2", n);
    depuisMatrice(x, c.B);
    ecrireAttendu(c, 0, ipiv);
    freeMatrice(LU[0]);
    freeMatrice(LU[1]);
    std::free(LU);
    freeMatrice(b);
    freeMatrice(x);
}

void casGetri(int n, int ld) {
    Cas c{CAS_GETRI, n, n, 0, generale(n, ld), Tableau(), Tableau()};
    ecrireEntree(c);
    matrice *A = versMatrice(c.A, n, n);
    matrice *inv = inversePivot(A);
    if (inv == nullptr) echec("inversePivot", n);
    const std::vector<int> ipiv = lu(c.A, n, nullptr, nullptr);
    depuisMatrice(inv, c.A);
    ecrireAttendu(c, 0, ipiv);
    freeMatrice(A);
    freeMatrice(inv);
}

// Cholesky's factor of A into the lower triangle of the case's A, as
// dpotrf_ 'L' leaves it (the upper triangle stays as it was).
void facteurDansA(Cas &c, const matrice *A, int n) {
    matrice *L = Cholesky(A);
    if (L == nullptr) echec("Cholesky", n);
    for (int j = 0; j < n; j++)
        for (int i = j; i < n; i++) c.A(i, j) = L->values[j][i];
    freeMatrice(L);
}

void casPotrf(int n, int ld) {
    Cas c{CAS_POTRF, n, n, 0, Tableau(), Tableau(), Tableau()};
    Tableau plein;
    definiePositive(n, ld, c.A, plein);
    ecrireEntree(c);
    matrice *A = versMatrice(plein, n, n);
    facteurDansA(c, A, n);
    ecrireAttendu(c, 0, {});
    freeMatrice(A);
}

void casPosv(int n, int ld, int k, int ldb) {
    Cas c{CAS_POSV, n, n, k, Tableau(), secondsMembres(n, ldb, k), Tableau()};
    Tableau plein;
    definiePositive(n, ld, c.A, plein);
    ecrireEntree(c);
    matrice *A = versMatrice(plein, n, n);
    for (int j = 0; j < k; j++) {
        matrice *b = constructMatrice(1, n, 0.0);
        for (int i = 0; i < n; i++) b->values[0][i] = c.B(i, j);
        matrice *x = ResolutionCholesky(A, b);
        if (x == nullptr) echec("ResolutionCholesky", n);
        for (int i = 0; i < n; i++) c.B(i, j) = x->values[0][i];
        freeMatrice(b);
        freeMatrice(x);
    }
    facteurDansA(c, A, n);
    ecrireAttendu(c, 0, {});
    freeMatrice(A);
}

// A well-conditioned triangle; the other one a NaN (not referenced).
void casTrsv(bool inferieure, int n, int ld) {
    Cas c{inferieure ? CAS_TRSV_L : CAS_TRSV_U, n, n, 0, Tableau(ld, n), secondsMembres(n, n, 1), Tableau()};
    matrice *T = constructMatrice(n, n, 0.0);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            if (i == j || (i > j) == inferieure) {
                const double v = i == j ? 1.5 + 0.5 * hasard() : hasard() / n;
                c.A(i, j) = v;
                T->values[j][i] = v;
            }
    ecrireEntree(c);
    matrice *b = versMatrice(c.B, n, 1);
    matrice *x = inferieure ? solinf(T, b) : solsup(T, b);
    if (x == nullptr) echec(inferieure ? "solinf" : "solsup", n);
    depuisMatrice(x, c.B);
    ecrireAttendu(c, 0, {});
    freeMatrice(T);
    freeMatrice(b);
    freeMatrice(x);
}

void casGemm(int m, int n, int k, int lda, int ldb, int ldc) {
    Cas c{CAS_GEMM, m, n, k, secondsMembres(m, lda, k), secondsMembres(k, ldb, n), Tableau(ldc, n)};
    ecrireEntree(c);
    matrice *A = versMatrice(c.A, m, k);
    matrice *B = versMatrice(c.B, k, n);
    matrice *P = multiply(A, B);
    if (P == nullptr) echec("multiply", m);
    depuisMatrice(P, c.C);
    ecrireAttendu(c, 0, {});
    freeMatrice(A);
    freeMatrice(B);
    freeMatrice(P);
}

void casSyrk(bool inferieure, int n, int k, int lda, int ldc) {
    Cas c{inferieure ? CAS_SYRK_L : CAS_SYRK_U, n, n, k, secondsMembres(n, lda, k), Tableau(), Tableau(ldc, n)};
    ecrireEntree(c);
    matrice *A = versMatrice(c.A, n, k);
    matrice *At = transpose(A);
    matrice *P = multiply(A, At);
    if (P == nullptr) echec("multiply", n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            if (i == j || (i > j) == inferieure) c.C(i, j) = P->values[j][i];
    ecrireAttendu(c, 0, {});
    freeMatrice(A);
    freeMatrice(At);
    freeMatrice(P);
}

const char *nomCas(int code) {
    static const char *noms[] = {"end", "dgetrf_", "dgesv_", "dgetrs_ N", "dgetri_", "dpotrf_ L", "dposv_ L",
                                 "dtrsv_ LNN", "dtrsv_ UNN", "dgemm_ NN", "dsyrk_ LN", "dsyrk_ UN"};
    return code >= 0 && code <= CAS_SYRK_U ? noms[code] : "?";
}

template <typename T>
bool lireTout(FILE *f, std::vector<T> &v) {
    return v.empty() || std::fread(v.data(), sizeof(T), v.size(), f) == v.size();
}

// The cases whose outputs differ from the expected ones, each named with
// its order and what differs; the exit status 1 when one does.
int comparer(const char *chemin_entrees, const char *chemin_attendu, const char *chemin_sortie) {
    FILE *in = std::fopen(chemin_entrees, "rb"), *a = std::fopen(chemin_attendu, "rb"),
         *s = std::fopen(chemin_sortie, "rb");
    if (in == nullptr || a == nullptr || s == nullptr) {
        std::perror("reference --compare");
        return 1;
    }
    int differents = 0, total = 0;
    for (;;) {
        std::vector<int> h(CAS_ENTETE);
        if (!lireTout(in, h)) return std::fprintf(stderr, "short inputs\n"), 1;
        if (h[0] == CAS_FIN) break;
        const long taille = static_cast<long>(h[4]) * h[5] + static_cast<long>(h[6]) * h[7] +
                            static_cast<long>(h[8]) * h[9];
        if (std::fseek(in, taille * static_cast<long>(sizeof(double)), SEEK_CUR) != 0)
            return std::fprintf(stderr, "short inputs\n"), 1;
        std::vector<int> ta(3), ts(3);
        std::vector<std::uint64_t> ea(4), es(4);
        if (!lireTout(a, ta) || !lireTout(a, ea)) return std::fprintf(stderr, "short expected outputs\n"), 1;
        if (!lireTout(s, ts) || !lireTout(s, es))
            return std::fprintf(stderr, "case %d (%s, n %d): the outputs stop there\n", total + 1, nomCas(h[0]), h[2]), 1;
        total++;
        if (ts[0] != ta[0] || ts[2] != ta[2])
            return std::fprintf(stderr, "case %d (%s, n %d): the outputs do not follow cas.h\n", total, nomCas(h[0]), h[2]), 1;
        if (ta[1] != ts[1] || ea != es) {
            differents++;
            std::string quoi;
            const char *noms[4] = {"ipiv", "A", "B", "C"};
            for (int i = 0; i < 4; i++)
                if (ea[i] != es[i]) quoi += std::string(quoi.empty() ? "" : ", ") + noms[i];
            if (differents <= 30)
                std::fprintf(stderr, "case %d: %s m %d n %d k %d lda %d ldb %d: info %d (expected %d)%s%s\n", total,
                             nomCas(h[0]), h[1], h[2], h[3], h[4], h[6], ts[1], ta[1], quoi.empty() ? "" : ", differ: ",
                             quoi.c_str());
        }
    }
    std::fprintf(stderr, "%d of %d cases differ\n", differents, total);
    return differents > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::string(argv[1]) == "--compare") return comparer(argv[2], argv[3], argv[4]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: reference <inputs> <expected> [short]\n"
                             "       reference --compare <inputs> <expected> <outputs>\n");
        return 2;
    }
    const bool court = argc > 3 && std::string(argv[3]) == "short";
    entrees = std::fopen(argv[1], "wb");
    attendu = std::fopen(argv[2], "wb");
    if (entrees == nullptr || attendu == nullptr) {
        std::perror("reference");
        return 1;
    }
    // Orders either side of the library's sizes: the tiles (256), the
    // inverse's blocks (96), the work that goes to 2, 3, 5 and more threads
    // (Cholesky's n^3/6 reaches 5 x 8M multiply-adds at 622).
    std::vector<int> ordres = {1, 2, 3, 5, 17, 64, 95, 96, 97, 128, 255, 256, 257, 300, 470, 520, 640};
    if (court) ordres = {1, 2, 3, 5, 17, 95, 97, 255, 257, 300};
    for (int n : ordres) {
        const bool large = n == 97 || n == 300 || n == 640;  // also with lda > n
        for (int marge : {0, 5}) {
            if (marge > 0 && !large) continue;
            const int ld = n + marge;
            casGetrf(n, ld);
            casGesv(n, ld, 1, ld);
            casGesv(n, ld, 3, n + 2 * marge);
            casGetrs(n, ld, 2, ld);
            casGetri(n, ld);
            casPotrf(n, ld);
            casPosv(n, ld, 1, ld);
            casPosv(n, ld, 3, ld);
            casTrsv(true, n, ld);
            casTrsv(false, n, ld);
            casGemm(n, n, n, ld, ld, ld);
            casSyrk(true, n, n, ld, ld);
            casSyrk(false, n, n, ld, ld);
        }
    }
    // Solves by many columns (shared among threads by columns).
    casGesv(257, 257, 200, 260);
    casGetrs(court ? 257 : 640, court ? 257 : 640, 64, court ? 257 : 640);
    // Products of other shapes and leading dimensions.
    casGemm(7, 5, 3, 9, 4, 8);
    casGemm(130, 97, 200, 131, 203, 130);
    casGemm(257, 300, 129, 260, 129, 257);
    casSyrk(true, 97, 300, 100, 97);
    casSyrk(false, 300, 64, 301, 303);
    if (!court) {
        casGemm(600, 520, 610, 600, 611, 601);
        casSyrk(true, 600, 257, 600, 600);
        casSyrk(false, 520, 600, 521, 520);
    }
    const int fin[CAS_ENTETE] = {CAS_FIN, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ecrireEntiers(entrees, fin, CAS_ENTETE);
    if (std::fclose(entrees) != 0 || std::fclose(attendu) != 0) {
        std::perror("reference");
        return 1;
    }
    return 0;
}
