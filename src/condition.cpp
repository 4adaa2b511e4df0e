// solveurs: the norms and the condition number's estimate.
//
// ||A^-1||_1 is estimated as LAPACK's dgecon and dpocon do, by Hager's
// iteration with Higham's refinements (the contract of dlacn2): a few
// products with C = A^-1 and its transpose, each two triangular solves
// with the factors. A = P^T.L.U gives A^-1 = U^-1.L^-1.P, and a permutation
// of the columns changes no 1-norm, so C = U^-1.L^-1 is estimated instead
// (C = L^-T.L^-1 for A = L.L^T). The solves are plain loops on the
// columns in one fixed order, the same on every processor and at every
// thread count.
#include <solveurs/precision.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "condition.h"
#include "facteurs_pivotes.h"
#include "messages.h"
#include "noms_courts.h"

namespace {

namespace msg = solveurs::msg;
using solveurs::argumentNul;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Hager's iteration stops after this many products with C (dlacn2's).
constexpr int kIterationsMax = 5;

double sansMemoire(int sx, int sy) {
    solveurs::signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, sx, sy);
    return kNaN;
}

// The largest of the sums, or NaN when one of them is NaN.
class Maximum {
public:
    void ajouter(double s) {
        if (std::isnan(s))
            nan_ = true;
        else if (s > max_)
            max_ = s;
    }
    double valeur() const { return nan_ ? kNaN : max_; }

private:
    double max_ = 0.0;
    bool nan_ = false;
};

// Each sum from +0.0, down the column in increasing row; four columns at a
// time, each its own chain of additions (the same bits, not one long chain).
double normeUnColonnes(int sx, int sy, double *const *a) {
    Maximum m;
    int x = 0;
    for (; x + 4 <= sx; x += 4) {
        const double *c0 = a[x], *c1 = a[x + 1], *c2 = a[x + 2], *c3 = a[x + 3];
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int y = 0; y < sy; y++) {
            s0 = s0 + std::fabs(c0[y]);
            s1 = s1 + std::fabs(c1[y]);
            s2 = s2 + std::fabs(c2[y]);
            s3 = s3 + std::fabs(c3[y]);
        }
        for (double s : {s0, s1, s2, s3}) m.ajouter(s);
    }
    for (; x < sx; x++) {
        const double *c = a[x];
        double s = 0.0;
        for (int y = 0; y < sy; y++) s = s + std::fabs(c[y]);
        m.ajouter(s);
    }
    return m.valeur();
}

// The factors whose inverse is estimated: A = L.U, L's diagonal read or,
// `unite`, taken as 1 (L below the diagonal of a workspace whose upper
// triangle is U); A = L.L^T when U is null. Only the triangles are read.
struct Facteurs {
    int n;
    double *const *L;
    bool unite;
    double *const *U;
};

// --- The four triangular solves, in place on x ---------------------------
// Column-oriented for T.x = b (each solved entry is subtracted down its
// column, the columns in order), as dot products down the columns for
// T^T.x = b: each sum from +0.0, over the entries already solved first (in
// increasing row for the upper triangle, decreasing for the lower one),
// four columns' sums side by side, then over the rows of their block.

// T.x = b, T the lower triangle of the columns t. Four columns at a time:
// their block's entries solved, then each entry below takes the four
// subtractions in column order, as it would column after column.
void descente(int n, double *const *t, bool unite, double *x) {
    int j0 = 0;
    for (; j0 + 4 <= n; j0 += 4) {
        const double *c0 = t[j0], *c1 = t[j0 + 1], *c2 = t[j0 + 2], *c3 = t[j0 + 3];
        if (!unite) x[j0] = x[j0] / c0[j0];
        x[j0 + 1] = x[j0 + 1] - c0[j0 + 1] * x[j0];
        if (!unite) x[j0 + 1] = x[j0 + 1] / c1[j0 + 1];
        x[j0 + 2] = (x[j0 + 2] - c0[j0 + 2] * x[j0]) - c1[j0 + 2] * x[j0 + 1];
        if (!unite) x[j0 + 2] = x[j0 + 2] / c2[j0 + 2];
        x[j0 + 3] = ((x[j0 + 3] - c0[j0 + 3] * x[j0]) - c1[j0 + 3] * x[j0 + 1]) - c2[j0 + 3] * x[j0 + 2];
        if (!unite) x[j0 + 3] = x[j0 + 3] / c3[j0 + 3];
        const double x0 = x[j0], x1 = x[j0 + 1], x2 = x[j0 + 2], x3 = x[j0 + 3];
        for (int i = j0 + 4; i < n; i++) x[i] = (((x[i] - c0[i] * x0) - c1[i] * x1) - c2[i] * x2) - c3[i] * x3;
    }
    for (int j = j0; j < n; j++) {
        const double *c = t[j];
        if (!unite) x[j] = x[j] / c[j];
        const double xj = x[j];
        for (int i = j + 1; i < n; i++) x[i] = x[i] - c[i] * xj;
    }
}

// T^T.x = b, T the lower triangle of the columns t: columns j0 - 3 .. j0
// from the last, their sums over rows n - 1 down to j0 + 1, then within.
void remonteeTransposee(int n, double *const *t, bool unite, double *x) {
    int j0 = n - 1;
    for (; j0 >= 3; j0 -= 4) {
        double s[4] = {0.0, 0.0, 0.0, 0.0};
        const double *c[4] = {t[j0], t[j0 - 1], t[j0 - 2], t[j0 - 3]};
        for (int i = n - 1; i > j0; i--)
            for (int k = 0; k < 4; k++) s[k] = s[k] + c[k][i] * x[i];
        for (int k = 0; k < 4; k++) {
            const int j = j0 - k;
            for (int i = j0; i > j; i--) s[k] = s[k] + c[k][i] * x[i];
            x[j] = unite ? x[j] - s[k] : (x[j] - s[k]) / c[k][j];
        }
    }
    for (int j = j0; j >= 0; j--) {
        const double *c = t[j];
        double s = 0.0;
        for (int i = n - 1; i > j; i--) s = s + c[i] * x[i];
        x[j] = unite ? x[j] - s : (x[j] - s) / c[j];
    }
}

// T.x = b, T the upper triangle of the columns t, four columns at a time
// from the last, as descente.
void remontee(int n, double *const *t, double *x) {
    int j0 = n - 1;
    for (; j0 >= 3; j0 -= 4) {
        const double *c0 = t[j0], *c1 = t[j0 - 1], *c2 = t[j0 - 2], *c3 = t[j0 - 3];
        x[j0] = x[j0] / c0[j0];
        x[j0 - 1] = (x[j0 - 1] - c0[j0 - 1] * x[j0]) / c1[j0 - 1];
        x[j0 - 2] = ((x[j0 - 2] - c0[j0 - 2] * x[j0]) - c1[j0 - 2] * x[j0 - 1]) / c2[j0 - 2];
        x[j0 - 3] = (((x[j0 - 3] - c0[j0 - 3] * x[j0]) - c1[j0 - 3] * x[j0 - 1]) - c2[j0 - 3] * x[j0 - 2]) / c3[j0 - 3];
        const double x0 = x[j0], x1 = x[j0 - 1], x2 = x[j0 - 2], x3 = x[j0 - 3];
        for (int i = 0; i < j0 - 3; i++) x[i] = (((x[i] - c0[i] * x0) - c1[i] * x1) - c2[i] * x2) - c3[i] * x3;
    }
    for (int j = j0; j >= 0; j--) {
        const double *c = t[j];
        x[j] = x[j] / c[j];
        const double xj = x[j];
        for (int i = 0; i < j; i++) x[i] = x[i] - c[i] * xj;
    }
}

// T^T.x = b, T the upper triangle of the columns t: columns j0 .. j0 + 3,
// their sums over rows 0 .. j0 - 1, then within.
void descenteTransposee(int n, double *const *t, double *x) {
    int j0 = 0;
    for (; j0 + 4 <= n; j0 += 4) {
        double s[4] = {0.0, 0.0, 0.0, 0.0};
        const double *c[4] = {t[j0], t[j0 + 1], t[j0 + 2], t[j0 + 3]};
        for (int i = 0; i < j0; i++)
            for (int k = 0; k < 4; k++) s[k] = s[k] + c[k][i] * x[i];
        for (int k = 0; k < 4; k++) {
            const int j = j0 + k;
            for (int i = j0; i < j; i++) s[k] = s[k] + c[k][i] * x[i];
            x[j] = (x[j] - s[k]) / c[k][j];
        }
    }
    for (int j = j0; j < n; j++) {
        const double *c = t[j];
        double s = 0.0;
        for (int i = 0; i < j; i++) s = s + c[i] * x[i];
        x[j] = (x[j] - s) / c[j];
    }
}

// x <- C.x = U^-1.(L^-1.x).
void appliquer(const Facteurs &f, double *x) {
    descente(f.n, f.L, f.unite, x);
    if (f.U != nullptr)
        remontee(f.n, f.U, x);
    else
        remonteeTransposee(f.n, f.L, false, x);
}

// x <- C^T.x = L^-T.(U^-T.x).
void appliquerTransposee(const Facteurs &f, double *x) {
    if (f.U != nullptr)
        descenteTransposee(f.n, f.U, x);
    else
        descente(f.n, f.L, false, x);
    remonteeTransposee(f.n, f.L, f.unite, x);
}

// --- What the estimate needs of the factors ------------------------------

// The first zero (from 0) on a diagonal that is read, or -1.
int diagonaleNulle(const Facteurs &f) {
    for (int i = 0; i < f.n; i++) {
        if (!f.unite && f.L[i][i] == 0.0) return i;
        if (f.U != nullptr && f.U[i][i] == 0.0) return i;
    }
    return -1;
}

// Whether the entries [debut, fin) of a column are finite: v - v is +0 for
// a finite v and NaN for an infinity or a NaN, and sums of them stay +0
// until a NaN comes; four sums side by side, each a short chain.
bool finis(const double *c, int debut, int fin) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    int i = debut;
    for (; i + 4 <= fin; i += 4)
        for (int k = 0; k < 4; k++) s[k] = s[k] + (c[i + k] - c[i + k]);
    for (; i < fin; i++) s[0] = s[0] + (c[i] - c[i]);
    return (s[0] + s[1]) + (s[2] + s[3]) == 0.0;
}

bool inferieureFinie(int n, double *const *t, bool unite) {
    for (int j = 0; j < n; j++)
        if (!finis(t[j], unite ? j + 1 : j, n)) return false;
    return true;
}

bool superieureFinie(int n, double *const *t) {
    for (int j = 0; j < n; j++)
        if (!finis(t[j], 0, j + 1)) return false;
    return true;
}

bool facteursFinis(const Facteurs &f) {
    return inferieureFinie(f.n, f.L, f.unite) && (f.U == nullptr || superieureFinie(f.n, f.U));
}

// --- Hager's iteration ---------------------------------------------------

double sommeAbs(int n, const double *x) {
    double s = 0.0;
    for (int i = 0; i < n; i++) s = s + std::fabs(x[i]);
    return s;
}

// The first index of the largest |x_i|: a tie goes to the smallest.
int plusGrand(int n, const double *x) {
    int j = 0;
    double m = std::fabs(x[0]);
    for (int i = 1; i < n; i++)
        if (std::fabs(x[i]) > m) {
            m = std::fabs(x[i]);
            j = i;
        }
    return j;
}

double signeDe(double v) { return v >= 0.0 ? 1.0 : -1.0; }

// Whether sign(x) is the sign vector s already used (the iteration has
// come back to a vector it has seen: it has converged).
bool memesSignes(int n, const double *x, const double *s) {
    for (int i = 0; i < n; i++)
        if (signeDe(x[i]) != s[i]) return false;
    return true;
}

// x <- sign(x), kept in s too.
void prendreSignes(int n, double *x, double *s) {
    for (int i = 0; i < n; i++) x[i] = s[i] = signeDe(x[i]);
}

void unitaire(int n, int j, double *x) {
    for (int i = 0; i < n; i++) x[i] = 0.0;
    x[j] = 1.0;
}

// A lower bound of ||C||_1, nearly always within a small factor of it, for
// n >= 1; infinite or NaN when a product with C overflows. x and s are n
// doubles each.
double normeInverse(const Facteurs &f, double *x, double *s) {
    const int n = f.n;
    const double infini = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; i++) x[i] = 1.0 / n;
    appliquer(f, x);
    if (n == 1) return std::fabs(x[0]);
    double est = sommeAbs(n, x);
    if (!std::isfinite(est)) return est;
    prendreSignes(n, x, s);
    appliquerTransposee(f, x);
    if (!std::isfinite(sommeAbs(n, x))) return infini;
    int j = plusGrand(n, x);
    for (int iteration = 2;; iteration++) {
        unitaire(n, j, x);
        appliquer(f, x);
        const double precedente = est;
        est = sommeAbs(n, x);
        if (!std::isfinite(est)) return est;
        if (memesSignes(n, x, s) || est <= precedente) break;
        prendreSignes(n, x, s);
        appliquerTransposee(f, x);
        if (!std::isfinite(sommeAbs(n, x))) return infini;
        const int dernier = j;
        j = plusGrand(n, x);
        // Hager's test: z = C^T.sign(C.e_dernier) gains nothing when
        // ||z||_inf <= z^T.e_dernier.
        if (!(x[dernier] < std::fabs(x[j])) || iteration >= kIterationsMax) break;
    }
    // Higham's alternative vector, for the matrices that mislead the
    // iteration: alternating signs, magnitudes from 1 to 2.
    double signe = 1.0;
    for (int i = 0; i < n; i++) {
        x[i] = signe * (1.0 + static_cast<double>(i) / (n - 1));
        signe = -signe;
    }
    appliquer(f, x);
    const double autre = 2.0 * (sommeAbs(n, x) / (3.0 * n));
    if (!std::isfinite(autre)) return autre;
    return autre > est ? autre : est;
}

// rcond from the factors, normeUnA being ||A||_1.
double rcondFacteurs(const Facteurs &f, double normeUnA) {
    if (normeUnA < 0.0) {
        solveurs::signaler(solveursErreur{SOLVEURS_ARGUMENT_INVALIDE, 2, 0, 0, 0}, msg::kNormeNegative, normeUnA);
        return kNaN;
    }
    if (!std::isfinite(normeUnA)) return kNaN;
    if (f.n <= 0) return 1.0;  // an order 0 has nothing to estimate
    const int nulle = diagonaleNulle(f);
    if (nulle >= 0) {
        solveurs::noter(SOLVEURS_SINGULIERE, nulle + 1);
        return 0.0;
    }
    if (!facteursFinis(f)) return kNaN;
    if (normeUnA == 0.0) return 0.0;
    auto *travail = static_cast<double *>(std::malloc(2 * sizeof(double) * static_cast<std::size_t>(f.n)));
    if (travail == nullptr) return sansMemoire(2, f.n);
    const double est = normeInverse(f, travail, travail + f.n);
    std::free(travail);
    // An estimate that overflows: A is singular to working precision (for
    // dgecon too, whose solves' scaling then gives 0).
    if (!(est > 0.0) || !std::isfinite(est)) return 0.0;
    // As dgecon: no product that could overflow.
    return (1.0 / est) / normeUnA;
}

}  // namespace

double solveurs::rcondFacteurs(int n, double *const *L, bool unite, double *const *U, double normeUnA) noexcept {
    return ::rcondFacteurs(Facteurs{n, L, unite, U}, normeUnA);
}

double solveurs_normeUn(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return kNaN;
    return normeUnColonnes(A->size_x, A->size_y, A->values);
}

double solveurs_normeInf(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return kNaN;
    const int sx = A->size_x, sy = A->size_y;
    if (sx == 0 || sy == 0) return 0.0;
    // The row sums built column after column: each still from +0.0 in
    // increasing column, the columns read in their storage order.
    auto *sommes = static_cast<double *>(std::calloc(static_cast<std::size_t>(sy), sizeof(double)));
    if (sommes == nullptr) return sansMemoire(1, sy);
    for (int x = 0; x < sx; x++) {
        const double *c = A->values[x];
        for (int y = 0; y < sy; y++) sommes[y] = sommes[y] + std::fabs(c[y]);
    }
    Maximum m;
    for (int y = 0; y < sy; y++) m.ajouter(sommes[y]);
    std::free(sommes);
    return m.valeur();
}

double solveurs_rcondLU(const matricePair LU, double normeUnA) noexcept {
    solveurs::Appel appel;
    if (argumentNul(LU, "LU") || argumentNul(LU[0], "L") || argumentNul(LU[1], "U")) return kNaN;
    const matrice *L = LU[0], *U = LU[1];
    const int n = L->size_y;
    if (L->size_x != n || U->size_x != n || U->size_y != n) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kOrdresFacteurs);
        return kNaN;
    }
    return rcondFacteurs(Facteurs{n, L->values, false, U->values}, normeUnA);
}

double solveurs_rcondCholesky(const matrice *L, double normeUnA) noexcept {
    solveurs::Appel appel;
    if (argumentNul(L, "L")) return kNaN;
    if (L->size_x != L->size_y) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kNonCarree);
        return kNaN;
    }
    return rcondFacteurs(Facteurs{L->size_x, L->values, false, nullptr}, normeUnA);
}

double solveurs_rcond(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return kNaN;
    if (A->size_x != A->size_y) {
        solveurs::signaler(SOLVEURS_FORME, "%s", msg::kANonCarree);
        return kNaN;
    }
    const int n = A->size_x;
    if (n == 0) return 1.0;
    const double normeUnA = normeUnColonnes(n, n, A->values);
    if (!std::isfinite(normeUnA)) return kNaN;
    // The kernel itself, not FactLUPivot: a singular A is a result here
    // (0 and its code), not a refusal with a message.
    const solveurs::FacteursPivotes f(A);
    if (f.etat() == solveurs::FacteursPivotes::singuliere) return 0.0;
    if (f.etat() == solveurs::FacteursPivotes::sansMemoire) return kNaN;
    return rcondFacteurs(Facteurs{n, f.W(), true, f.W()}, normeUnA);
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(normeUn);
SOLVEURS_NOM_COURT(normeInf);
SOLVEURS_NOM_COURT(rcondLU);
SOLVEURS_NOM_COURT(rcondCholesky);
SOLVEURS_NOM_COURT(rcond);
