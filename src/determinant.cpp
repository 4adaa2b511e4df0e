// solveurs: the determinant and the logarithm of its magnitude.
//
// det A = sign(P) . prod L(i,i) . prod U(i,i) for A = P^T.L.U. The product is
// kept as a fraction in [1/2, 1) and a power of two, renormalised after each
// factor, so that nothing overflows or underflows on the way; only the
// final scaling rounds to an infinity or to 0. The logarithm is computed
// here from + - * / alone, in a fixed order: its bits do not depend on the
// system's maths library, whose log differs between its variants.
#include <solveurs/precision.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "facteurs_pivotes.h"
#include "messages.h"
#include "noms_courts.h"

namespace {

namespace msg = solveurs::msg;
using solveurs::argumentNul;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfini = std::numeric_limits<double>::infinity();

// --- The logarithm ---------------------------------------------------------
// log(f.2^e) = e.ln2 + log(m), m = f or 2f in [sqrt(1/2), sqrt(2)), then
// log(m) = 2 atanh(s) = 2s + 2s^3/3 + 2s^5/5 + ..., s = (m-1)/(m+1),
// |s| <= 0.1716. The leading terms are carried as pairs of doubles (error-free
// sums and products, Dekker's splitting since no fused multiply-add is
// used), the series' tail, under 1% of the result, in plain doubles: the
// sum is within a few hundredths of an ulp before its single final
// rounding.

struct Paire {
    double hi, lo;
};

// a + b = hi + lo exactly (Knuth).
Paire deuxSommes(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo, each of 26 bits at most (Dekker), for |a| < 2^995.
Paire couper(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a.b = hi + lo exactly.
Paire deuxProduits(double a, double b) {
    const double p = a * b;
    const Paire x = couper(a), y = couper(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// ln 2 = kLn2Hi + kLn2Lo to 106 bits.
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1;
constexpr double kLn2Lo = 0x1.abc9e3b39803fp-56;
constexpr double kRacineDemi = 0x1.6a09e667f3bcdp-1;

// 2/(2k+1) for k = 1 .. 11: with s^2 <= 0.0295, the first term left out is
// below 2^-64 of the result.
constexpr double kSerie[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13,
                             2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23};

// log(f.2^e) for f in [1/2, 1).
double logarithme(double f, long long e) {
    double m = f;
    if (m < kRacineDemi) {
        m = 2.0 * m;
        e = e - 1;
    }
    const double u = m - 1.0;  // exact: m is within a factor 2 of 1
    // s = u / (2 + u) as a pair: the quotient, then its remainder's.
    const Paire d = deuxSommes(2.0, u);
    const double sh = u / d.hi;
    const Paire p = deuxProduits(sh, d.hi);
    const double sl = (((u - p.hi) - p.lo) - sh * d.lo) / d.hi;
    // The tail s^3 (2/3 + 2/5 s^2 + ...), by Horner from its last term.
    const double t = sh * sh;
    constexpr int termes = sizeof kSerie / sizeof kSerie[0];
    double q = kSerie[termes - 1];
    for (int i = termes - 2; i >= 0; i--) q = q * t + kSerie[i];
    const double queue = sh * t * q;
    // e.ln2 as a pair, e being exact in a double.
    const double ed = static_cast<double>(e);
    const Paire en = deuxProduits(ed, kLn2Hi);
    const Paire somme = deuxSommes(en.hi, 2.0 * sh);
    return somme.hi + (somme.lo + ((en.lo + ed * kLn2Lo) + (2.0 * sl + queue)));
}

// --- The product of the pivots ---------------------------------------------

// The value fraction . 2^exposant, |fraction| in [1/2, 1).
struct Produit {
    double fraction = 0.5;
    long long exposant = 1;

    void multiplier(double v) {
        int e = 0;
        const double f = std::frexp(v, &e);
        exposant += e;
        fraction = std::frexp(fraction * f, &e);
        exposant += e;
    }
};

// The determinant, the logarithm of its magnitude and its sign.
struct Determinant {
    double valeur, logarithme, signe;
};

// A refusal, or a NaN among the pivots.
constexpr Determinant kSansValeur{kNaN, kNaN, kNaN};
constexpr Determinant kSinguliere{0.0, -kInfini, 0.0};

// From the diagonals of the n x n columns L (or a unit one) and U, and
// the permutation's sign. A zero on a diagonal: a singular matrix, with
// its step (from 1).
Determinant evaluer(int n, double *const *L, bool unite, double *const *U, double signePermutation) {
    for (int i = 0; i < n; i++)
        if ((!unite && L[i][i] == 0.0) || U[i][i] == 0.0) {
            solveurs::noter(SOLVEURS_SINGULIERE, i + 1);
            return kSinguliere;
        }
    Produit p;
    double signe = signePermutation;
    bool infini = false, nan = false;
    auto facteur = [&](double v) {
        if (std::isnan(v)) {
            nan = true;
        } else if (std::isinf(v)) {
            infini = true;
            signe = v < 0.0 ? -signe : signe;
        } else {
            p.multiplier(v);
        }
    };
    for (int i = 0; i < n; i++) {
        if (!unite) facteur(L[i][i]);
        facteur(U[i][i]);
    }
    if (nan) return kSansValeur;
    if (p.fraction < 0.0) signe = -signe;
    if (infini) return {signe * kInfini, kInfini, signe};
    const double f = std::fabs(p.fraction);
    // Beyond these bounds the power of two alone overflows or underflows.
    const long long e = p.exposant < -2200 ? -2200 : (p.exposant > 2200 ? 2200 : p.exposant);
    return {signe * std::ldexp(f, static_cast<int>(e)), logarithme(f, p.exposant), signe};
}

double sansMemoire(int sx, int sy) {
    solveurs::signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, sx, sy);
    return kNaN;
}

// +1 or -1, the sign of perm (the parity of n minus its cycle count), or
// 0 after its message when perm is not a permutation of 0 .. n-1 (or
// there is no memory to tell).
double signePermutation(int n, const int *perm) {
    auto *vu = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), 1));
    if (vu == nullptr) {
        sansMemoire(1, n);
        return 0.0;
    }
    bool ok = true;
    for (int i = 0; i < n && ok; i++) {
        ok = perm[i] >= 0 && perm[i] < n && vu[perm[i]] == 0;
        if (ok) vu[perm[i]] = 1;
    }
    int cycles = 0;
    for (int i = 0; i < n && ok; i++) {
        if (vu[i] == 2) continue;
        cycles++;
        for (int j = i; vu[j] != 2; j = perm[j]) vu[j] = 2;
    }
    std::free(vu);
    if (!ok) {
        solveurs::signaler(SOLVEURS_PERMUTATION, msg::kPermutationInvalide, n - 1);
        return 0.0;
    }
    return (n - cycles) % 2 == 0 ? 1.0 : -1.0;
}

// determinantLU and logDeterminantLU: the checks of resolutionLUPivot2 for
// the pair and perm, then the diagonals.
Determinant deFacteurs(const matricePair LU, const int *perm) {
    if (argumentNul(LU, "LU") || argumentNul(LU[0], "L") || argumentNul(LU[1], "U")) return kSansValeur;
    const matrice *L = LU[0], *U = LU[1];
    const int n = L->size_y;
    if (n > 0 && argumentNul(perm, "perm")) return kSansValeur;
    // The diagonals give the determinant of triangles only: a full L is
    // refused, and a full U warned of, its upper triangle being used.
    if (!solveurs_isTriangInf(L)) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kPasTriangInf);
        return kSansValeur;
    }
    if (U->size_x != n || U->size_y != n) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kOrdresFacteurs);
        return kSansValeur;
    }
    if (!solveurs_isTriangSup(U)) solveurs::signaler(SOLVEURS_FORME, "%s", msg::kPasTriangSup);
    const double s = signePermutation(n, perm);
    if (s == 0.0) return kSansValeur;
    return evaluer(n, L->values, false, U->values, s);
}

// determinant and logDeterminant: A factored with row exchanges by the
// kernel itself, a singular A being a result (no message).
Determinant deMatrice(const matrice *A) {
    if (argumentNul(A, "A")) return kSansValeur;
    if (A->size_x != A->size_y) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kANonCarree);
        return kSansValeur;
    }
    const int n = A->size_x;
    if (n == 0) return {1.0, 0.0, 1.0};
    const solveurs::FacteursPivotes f(A);
    if (f.etat() == solveurs::FacteursPivotes::singuliere) return kSinguliere;
    if (f.etat() == solveurs::FacteursPivotes::sansMemoire) return kSansValeur;
    const double s = signePermutation(n, f.perm());
    return s != 0.0 ? evaluer(n, f.W(), true, f.W(), s) : kSansValeur;
}

double logarithmeEtSigne(const Determinant &d, double *signe) {
    if (signe != nullptr) *signe = d.signe;
    return d.logarithme;
}

}  // namespace

double solveurs_determinantLU(const matricePair LU, const int *perm) noexcept {
    solveurs::Appel appel;
    return deFacteurs(LU, perm).valeur;
}

double solveurs_logDeterminantLU(const matricePair LU, const int *perm, double *signe) noexcept {
    solveurs::Appel appel;
    return logarithmeEtSigne(deFacteurs(LU, perm), signe);
}

double solveurs_determinant(const matrice *A) noexcept {
    solveurs::Appel appel;
    return deMatrice(A).valeur;
}

double solveurs_logDeterminant(const matrice *A, double *signe) noexcept {
    solveurs::Appel appel;
    return logarithmeEtSigne(deMatrice(A), signe);
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(determinantLU);
SOLVEURS_NOM_COURT(logDeterminantLU);
SOLVEURS_NOM_COURT(determinant);
SOLVEURS_NOM_COURT(logDeterminant);
