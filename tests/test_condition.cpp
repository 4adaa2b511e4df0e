// solveurs tests: how far a result can be trusted. The condition number's
// estimate against the true one, the inverse computed here in quadruple
// precision; the norms', the estimate's and the determinant's edge cases
// and refusals with their codes and messages; determinants known exactly,
// with their logarithm and sign beyond the range of a double.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernels/decoupe.h"
#include "seuils.h"
#include "support.h"

namespace {

using support::lignes;
using support::Mat;
using support::Paire;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr long double kInfLong = std::numeric_limits<long double>::infinity();
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A pair of the two matrices, owned by the pair.
matricePair nouvellePaire(Mat L, Mat U) {
    // The pair is a malloc'ed array of two pointers, L at index 0 and U at index 1. release()
    // takes each matrix out of its Mat, so that once this returns the pair alone answers for them;
    // the callers here wrap the result in a Paire at once.
    auto p = static_cast<matricePair>(std::malloc(2 * sizeof(matrice *)));
    p[0] = L.release();
    p[1] = U.release();
    return p;
}

// --- The truth, in quadruple precision --------------------------------------

using Quad = __float128;
// Row-major, n x n.
using MatQ = std::vector<std::vector<Quad>>;

// A -0.0 and a NaN both fail v < 0 and come back unchanged; the callers only add the result or
// compare it, so neither needs a case of its own.
Quad absQ(Quad v) { return v < 0 ? -v : v; }

// The library's matrices are indexed column first, values[x][y], and MatQ row first, so the copy
// swaps the two indices. Going from double to quad loses nothing: what is then computed is the
// truth for the cells as stored, not for the formula they were rounded from.
MatQ enQuad(const matrice *A) {
    const int n = A->size_y;
    MatQ q(static_cast<std::size_t>(n), std::vector<Quad>(static_cast<std::size_t>(A->size_x)));
    for (int x = 0; x < A->size_x; x++)
        for (int y = 0; y < n; y++) q[y][x] = A->values[x][y];
    return q;
}

// The products of doubles are exact in a quad; only the sums round, at 113 bits.
MatQ produitQ(const MatQ &a, const MatQ &b) {
    // The order is read from a alone: both matrices must be square and of that same order. The
    // sums accumulate in c, which therefore has to start at zero.
    const std::size_t n = a.size();
    MatQ c(n, std::vector<Quad>(n, 0));
    for (std::size_t i = 0; i < n; i++)
        for (std::size_t k = 0; k < n; k++)
            for (std::size_t j = 0; j < n; j++) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// The copy only gives t its shape, then each cell is overwritten from a, which stays untouched.
// Square matrices only.
MatQ transposeeQ(const MatQ &a) {
    MatQ t = a;
    for (std::size_t i = 0; i < a.size(); i++)
        for (std::size_t j = 0; j < a.size(); j++) t[i][j] = a[j][i];
    return t;
}

// The largest column sum of magnitudes; an empty matrix gives 0. A NaN sum would fail s > m and be
// passed over, so the callers must hand in finite cells.
Quad normeUnQ(const MatQ &a) {
    Quad m = 0;
    for (std::size_t j = 0; j < a.size(); j++) {
        Quad s = 0;
        for (std::size_t i = 0; i < a.size(); i++) s += absQ(a[i][j]);
        if (s > m) m = s;
    }
    return m;
}

// Gauss-Jordan with partial pivoting on [a | I].
MatQ inverseQ(MatQ a) {
    // a is taken by value because the elimination destroys it: at the end it has become the
    // identity and inv, which went through the same row operations, holds the inverse. The matrix
    // must be invertible, as a zero pivot would be divided by.
    const std::size_t n = a.size();
    MatQ inv(n, std::vector<Quad>(n, 0));
    for (std::size_t i = 0; i < n; i++) inv[i][i] = 1;
    for (std::size_t k = 0; k < n; k++) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; i++)
            if (absQ(a[i][k]) > absQ(a[p][k])) p = i;
        std::swap(a[k], a[p]);
        std::swap(inv[k], inv[p]);
        // The pivot is copied because the loop below overwrites a[k][k] with 1 when j reaches k.
        // With a row (2, 4) and k = 0, dividing by a[k][k] itself would leave 4 / 1 = 4 in the
        // second cell where 4 / 2 = 2 is needed, and inv would go wrong in the same way.
        const Quad pivot = a[k][k];
        for (std::size_t j = 0; j < n; j++) {
            a[k][j] /= pivot;
            inv[k][j] /= pivot;
        }
        // Rows above the pivot are cleared as well as those below, which makes back substitution
        // unnecessary. Row k is skipped, or it would subtract itself and vanish.
        for (std::size_t i = 0; i < n; i++) {
            if (i == k) continue;
            // Copied for the same reason as the pivot: a[i][k] turns to 0 at j = k, and the
            // columns after it, like those of inv, still need the factor.
            const Quad f = a[i][k];
            for (std::size_t j = 0; j < n; j++) {
                a[i][j] -= f * a[k][j];
                inv[i][j] -= f * inv[k][j];
            }
        }
    }
    return inv;
}

// 1 / (||A||_1 ||A^-1||_1).
double rcondExact(const MatQ &a) { return static_cast<double>(1 / (normeUnQ(a) * normeUnQ(inverseQ(a)))); }

// --- The matrices of the table ------------------------------------------------

Mat hilbert(int n) {
    // Cell (x, y) is 1 / (x + y + 1) with indices from 0, so the first row of order 4 is 1, 1/2,
    // 1/3, 1/4. The formula is symmetric, which leaves the cells exactly symmetric too, as
    // Cholesky's cases require.
    Mat h(constructMatrice(n, n, 0.0));
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) h->values[x][y] = 1.0 / (x + y + 1);
    return h;
}

// Kahan's upper triangle: diag(1, s, ..., s^(n-1)) times the unit upper
// triangle of -c, s = sin(theta), c = cos(theta).
Mat kahan(int n, double theta) {
    const double s = std::sin(theta), c = std::cos(theta);
    Mat k(constructMatrice(n, n, 0.0));
    // sy holds s^y for the current row and is multiplied by s as the row ends. Row 1 of order 3 is
    // thus 0, s, -c.s. The cells left of the diagonal keep the 0 of the construction, so the
    // matrix can stand as U in rcondLU(I, A).
    double sy = 1.0;
    for (int y = 0; y < n; y++, sy *= s)
        for (int x = y; x < n; x++) k->values[x][y] = x == y ? sy : -c * sy;
    return k;
}

// A product of n Householder reflections I - 2 v v^T / v^T v, v random.
std::vector<std::vector<double>> orthogonale(int n, std::mt19937_64 &gen) {
    // The generator comes by reference and moves on with each draw, so two calls in a row on the
    // same generator give two different matrices. The result is orthogonal up to the rounding of
    // doubles, which is enough: the tests compare with the truth of the finished matrix, not with
    // the condition aimed at.
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> q(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < n; i++) q[i][i] = 1.0;
    for (int r = 0; r < n; r++) {
        std::vector<double> v(static_cast<std::size_t>(n));
        double vv = 0.0;
        for (double &e : v) {
            e = u(gen);
            vv += e * e;
        }
        // q <- q (I - 2 v v^T / vv), row by row.
        for (auto &ligne : q) {
            // The dot product needs the whole row as it was before the reflection, hence a loop of
            // its own: updating the cells while summing would mix old and new values.
            double d = 0.0;
            for (int j = 0; j < n; j++) d += ligne[j] * v[j];
            for (int j = 0; j < n; j++) ligne[j] -= 2.0 * d / vv * v[j];
        }
    }
    return q;
}

// U diag(s) V^T, the singular values from 1 down to 1/kappa geometrically;
// V = U gives a symmetric positive definite matrix (made exactly symmetric).
Mat valeursSingulieres(int n, double kappa, std::uint64_t graine, bool symetrique) {
    // Singular value k is kappa^(-k / (n - 1)): for n = 6 and kappa = 1e2 the exponents run 0,
    // -0.2, ..., -1, from 1 down to 0.01. The order must be at least 2, or the exponent is 0 / 0.
    // kappa is the condition in the 2-norm; the one in the 1-norm that the tests need is computed
    // apart by rcondExact.
    std::mt19937_64 gen(graine);
    const auto U = orthogonale(n, gen);
    const auto V = symetrique ? U : orthogonale(n, gen);
    Mat a(constructMatrice(n, n, 0.0));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            double s = 0.0;
            for (int k = 0; k < n; k++) s += U[y][k] * std::pow(kappa, -static_cast<double>(k) / (n - 1)) * V[x][k];
            a->values[x][y] = s;
        }
    // U[y][k] . s . V[x][k] is multiplied from left to right, so cells (x, y) and (y, x) may round
    // differently even with V = U. Copying the upper triangle over the lower one removes that
    // difference, and the matrix is symmetric to the bit.
    if (symetrique)
        for (int x = 0; x < n; x++)
            for (int y = x + 1; y < n; y++) a->values[x][y] = a->values[y][x];
    return a;
}

// A lower triangle L.D: L unit lower with random entries below its
// diagonal, D of alternating signs and magnitudes from 1 to 2, graded down
// to 1/echelle; the condition grows with the order and the grading.
Mat triangleInferieur(int n, std::uint64_t graine, double echelle = 1.0) {
    std::mt19937_64 gen(graine);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat t(constructMatrice(n, n, 0.0));
    for (int x = 0; x < n; x++) {
        // The magnitude 1.5 + u / 2 lies between 1 and 2, and the power grades it down column by
        // column: for n = 12 and echelle = 1e6 the last column's d is between 1e-6 and 2e-6. With
        // the default echelle of 1 the power is 1 throughout. The test on n avoids 0 / 0 at order
        // 1.
        const double d = (x % 2 == 0 ? 1.0 : -1.0) * (1.5 + u(gen) / 2) *
                         std::pow(echelle, -static_cast<double>(x) / (n > 1 ? n - 1 : 1));
        t->values[x][x] = d;
        // The cells under the diagonal are multiplied by their column's d, which is what makes the
        // matrix L.D: dividing a column by its diagonal gives back the unit lower triangle.
        for (int y = x + 1; y < n; y++) t->values[x][y] = u(gen) * d;
    }
    return t;
}

// --- Estimate against truth ---------------------------------------------------

// The ways to the estimate that a case takes.
enum Voie : unsigned {
    // Powers of two, so that a case combines its ways with | and estimations() tests them one by
    // one with &. A new way needs the next free bit.
    kRcond = 1,          // rcond(A)
    kPivot = 2,          // rcondLU on FactLUPivot's factors
    kSansEchange = 4,    // rcondLU on FactLU's
    kCholesky = 8,       // rcondCholesky on Cholesky's factor
    kTriangleSup = 16,   // rcondLU(I, A)
    kTriangleInf = 32,   // rcondLU(A, I)
};

// matrice is a function rather than a matrix: each call builds a fresh one and the table owns
// none. voies must suit the matrix, as nothing checks it beforehand: kCholesky takes a symmetric
// positive definite one, kTriangleSup an upper and kTriangleInf a lower triangle.
struct CasCondition {
    std::string nom;
    std::function<Mat()> matrice;
    unsigned voies;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its reports;
// without it a struct it cannot print would appear as raw bytes.
void PrintTo(const CasCondition &c, std::ostream *os) { *os << c.nom; }

// kLU suits a matrix that is only invertible. kSpd adds the factorisation without exchanges and
// Cholesky's, which both exist for a symmetric positive definite matrix.
constexpr unsigned kLU = kRcond | kPivot;
constexpr unsigned kSpd = kRcond | kPivot | kSansEchange | kCholesky;

const std::vector<CasCondition> &casCondition() {
    // A static local is built at the first call, so the table is ready whoever asks for it first.
    // The names become test names: they must be unique and hold letters, digits and underscores
    // only. The test of the scaling by a power of two also looks four of them up by name.
    static const std::vector<CasCondition> cas = {
        {"hilbert4", [] { return hilbert(4); }, kSpd},
        {"hilbert6", [] { return hilbert(6); }, kSpd},
        {"hilbert8", [] { return hilbert(8); }, kSpd},
        {"hilbert10", [] { return hilbert(10); }, kSpd},
        {"kahan10", [] { return kahan(10, 1.2); }, kLU | kSansEchange | kTriangleSup},
        {"kahan16", [] { return kahan(16, 0.9); }, kLU | kSansEchange | kTriangleSup},
        {"svd6_1e2", [] { return valeursSingulieres(6, 1e2, 11, false); }, kLU},
        {"svd8_1e4", [] { return valeursSingulieres(8, 1e4, 12, false); }, kLU},
        {"svd10_1e6", [] { return valeursSingulieres(10, 1e6, 13, false); }, kLU},
        {"svd12_1e8", [] { return valeursSingulieres(12, 1e8, 14, false); }, kLU},
        {"svd16_1e10", [] { return valeursSingulieres(16, 1e10, 15, false); }, kLU},
        {"svd20_1e12", [] { return valeursSingulieres(20, 1e12, 16, false); }, kLU},
        {"spd5_1e2", [] { return valeursSingulieres(5, 1e2, 21, true); }, kSpd},
        {"spd10_1e6", [] { return valeursSingulieres(10, 1e6, 22, true); }, kSpd},
        {"spd16_1e10", [] { return valeursSingulieres(16, 1e10, 23, true); }, kSpd},
        {"spd20_1e12", [] { return valeursSingulieres(20, 1e12, 24, true); }, kSpd},
        {"lower8", [] { return triangleInferieur(8, 31); }, kLU | kTriangleInf},
        {"lower20", [] { return triangleInferieur(20, 32); }, kLU | kTriangleInf},
        {"lower40", [] { return triangleInferieur(40, 33); }, kLU | kTriangleInf},
        {"lowerGraded12", [] { return triangleInferieur(12, 34, 1e6); }, kLU | kTriangleInf},
        {"lowerGraded30", [] { return triangleInferieur(30, 35, 1e8); }, kLU | kTriangleInf},
    };
    return cas;
}

// One result of estimations(): the way taken, the rcond the library returned, and the exact one to
// hold it against.
struct Estimation {
    const char *voie;
    double r;
    // The exact rcond of the factors themselves (L.U or L.L^T): the matrix
    // whose inverse's norm the estimate bounds from below.
    double rFacteurs;
};

// The norm is the one given for A, not that of the product, because the library's functions are
// given A's norm too. Only the inverse comes from the factors, so the result differs from the
// library's by the estimate of the inverse's norm and by rounding.
double rcondDeFacteurs(const MatQ &produit, double normeUnA) {
    return static_cast<double>(1 / (static_cast<Quad>(normeUnA) * normeUnQ(inverseQ(produit))));
}

// The results come in a fixed order: rcond, then rcondLU in its four forms, then Cholesky. The
// test of the scaling compares two such lists index by index and relies on it. The checks are
// EXPECT_ followed by a return, because GoogleTest's ASSERT_ macros need a function that returns
// void.
std::vector<Estimation> estimations(const matrice *A, unsigned voies) {
    const int n = A->size_x;
    const double norme = normeUn(A);
    std::vector<Estimation> e;
    // Takes over the pair: garde holds it before the check for null, and releases it on both ways
    // out. A factorisation that failed is reported as a failure and adds no result.
    const auto parLU = [&](const char *voie, matricePair lu) {
        Paire garde(lu);
        EXPECT_NE(lu, nullptr) << voie;
        if (lu == nullptr) return;
        const double r = rcondLU(lu, norme);
        EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES) << voie;
        // The permutation can be left out. L.U is A with its rows exchanged, so the inverse of L.U
        // is that of A with its columns exchanged, and a largest column sum does not depend on the
        // columns' order. A's own norm does not change either, since exchanging rows only reorders
        // the terms of each column's sum.
        e.push_back({voie, r, rcondDeFacteurs(produitQ(enQuad(lu[0]), enQuad(lu[1])), norme)});
    };
    std::vector<int> perm(static_cast<std::size_t>(n));
    if (voies & kRcond) {
        // rcond factors A as FactLUPivot does, to the bit.
        Paire lu(FactLUPivot(A, perm.data()));
        EXPECT_NE(lu, nullptr);
        if (lu == nullptr) return e;
        const double rFacteurs = rcondDeFacteurs(produitQ(enQuad(lu.get()[0]), enQuad(lu.get()[1])), norme);
        // The factors were computed apart just above only for the exact value; rcond itself
        // receives A and factors it again. Its error code is read straight after, before another
        // library call can replace it.
        const double r = rcond(A);
        EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES);
        e.push_back({"rcond", r, rFacteurs});
    }
    if (voies & kPivot) parLU("rcondLU(FactLUPivot)", FactLUPivot(A, perm.data()));
    if (voies & kSansEchange) parLU("rcondLU(FactLU)", FactLU(A));
    // A triangle is already factored: A = I.A when it is upper, A = A.I when it is lower. These
    // two ways therefore test the solves and the estimate without the rounding of a factorisation.
    if (voies & kTriangleSup) parLU("rcondLU(I, U)", nouvellePaire(Mat(id(n)), Mat(copy(A))));
    if (voies & kTriangleInf) parLU("rcondLU(L, I)", nouvellePaire(Mat(copy(A)), Mat(id(n))));
    if (voies & kCholesky) {
        const Mat L(Cholesky(A));
        EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES);
        const double r = rcondCholesky(L.get(), norme);
        EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES);
        const MatQ l = enQuad(L.get());
        // Cholesky's factor stands for both sides, L and its transpose, so the matrix whose
        // inverse counts is L.L^T, formed in quadruple precision.
        e.push_back({"rcondCholesky", r, rcondDeFacteurs(produitQ(l, transposeeQ(l)), norme)});
    }
    return e;
}

// Used by the TEST_P only, whose cases run under Table/ConditionEstimateTest. The plain TESTs of
// the same name are registered as ConditionEstimateTest and do not derive from this class, which
// matters when filtering by name.
class ConditionEstimateTest : public ::testing::TestWithParam<CasCondition> {};

// Each estimate of ||A^-1||_1 is a lower bound of the norm of the inverse
// of the factors it is given (up to the rounding of its solves and of the
// reciprocals: a relative 1e-9 with the orders and conditions here), so
// that rcond is never below their exact rcond; and it is within a factor
// 3 of A's true condition number.
TEST_P(ConditionEstimateTest, WithinAFactorThreeAndNeverAnOverestimate) {
    const Mat A = GetParam().matrice();
    // Computed from A's stored cells and not from its factors, so that the upper bound below also
    // covers what the factorisation's rounding did to the condition.
    const double vrai = rcondExact(enQuad(A.get()));
    const std::vector<Estimation> e = estimations(A.get(), GetParam().voies);
    EXPECT_FALSE(e.empty());
    for (const Estimation &m : e) {
        SCOPED_TRACE(m.voie);
        // A NaN fails both comparisons. The assertion stops here because the bounds and the
        // quotients printed below mean nothing without a positive number.
        ASSERT_TRUE(m.r > 0.0 && m.r <= 1.0) << m.r;
        EXPECT_GE(m.r, m.rFacteurs * (1.0 - 1e-9)) << "exact for the factors: " << m.rFacteurs;
        // A lower bound of the inverse's norm gives an rcond that is too large, hence a ceiling
        // here. For a true condition of 3e4, vrai is 3.33e-5 and the estimate may go up to 1e-4,
        // that is a condition of 1e4.
        EXPECT_LE(m.r, 3.0 * vrai) << "true: " << vrai;
        std::printf("[ rcond    ] %-12s %-22s cond %.3e  true/estimated cond %.6f  estimate/factors' %.3e\n",
                    GetParam().nom.c_str(), m.voie, 1.0 / vrai, m.r / vrai, m.r / m.rFacteurs - 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionEstimateTest, ::testing::ValuesIn(casCondition()),
                         [](const ::testing::TestParamInfo<CasCondition> &i) { return i.param.nom; });

// The estimate and the determinant have the same bits at every thread count,
// at an order whose factorisation is shared among threads.
TEST(ConditionEstimateTest, SameBitsAtEveryThreadCount) {
    const int n = seuils::ordrePartage(solveurs::kernels::kSeuilTuiles + solveurs::kernels::kColonnesParBloc + 5, 4);
    support::Aleatoire rnd(support::graine() + static_cast<unsigned>(n));
    const Mat A = rnd.remplie(n, n);
    // The logarithm is computed before the vector is built, so that signe is set by the time it is
    // copied. The four results always sit in the same places, which the comparison by index needs.
    const auto calculs = [&] {
        double signe = 0.0;
        const double l = logDeterminant(A.get(), &signe);
        return std::vector<double>{rcond(A.get()), determinant(A.get()), l, signe};
    };
    // One thread gives the reference. Each change of the thread count is asserted, since a refused
    // one would compare a run with another at the same count and prove nothing.
    ASSERT_EQ(setNombreFils(1), 1);
    const std::vector<double> un = calculs();
    EXPECT_TRUE(un[0] > 0.0 && un[0] < 1.0) << un[0];
    for (int fils : {2, 3, 4}) {
        ASSERT_EQ(setNombreFils(fils), 1);
        const std::vector<double> v = calculs();
        // Bits are compared rather than values: == would take 0.0 and -0.0 for equal, and would
        // find a NaN different from itself.
        for (std::size_t i = 0; i < v.size(); i++)
            EXPECT_EQ(support::bits(v[i]), support::bits(un[i])) << fils << " threads, result " << i;
    }
    setNombreFils(1);
}

// Hager's iteration with Higham's alternative vector, as dgecon and dpocon
// run it (at most five products with C, a stop when the signs repeat or the
// estimate no longer grows, Hager's test on C^T.sign), here with C itself:
// the exact inverse of the factors, each product rounded to doubles.
double hagerHigham(const MatQ &c) {
    // A worked case: C = diag(1, 3). The start (0.5, 0.5) gives y = (0.5, 1.5), est = 2, signs (1,
    // 1), and C^T.signs = (1, 3) selects j = 1. Column 1 is (0, 3), est = 3, and the signs repeat:
    // stop. The alternative vector (1, -2) gives (1, -6), so 2 . 7 / 6 = 2.33. The result is 3,
    // the exact norm.
    const std::size_t n = c.size();
    const auto produit = [&](const std::vector<double> &x, bool transposee) {
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; i++) {
            Quad s = 0;
            // The sum is kept in a quad and rounded once per component, so the products carry
            // almost no error of their own and the comparison shows the library's rounding alone.
            for (std::size_t j = 0; j < n; j++) s += (transposee ? c[j][i] : c[i][j]) * x[j];
            y[i] = static_cast<double>(s);
        }
        return y;
    };
    const auto somme = [](const std::vector<double> &x) {
        double s = 0.0;
        for (double v : x) s += std::fabs(v);
        return s;
    };
    // The comparison is strict, so the first of several equal magnitudes wins. Another choice on a
    // tie could send the iteration to another column and to another estimate.
    const auto plusGrand = [&](const std::vector<double> &x) {
        std::size_t j = 0;
        for (std::size_t i = 1; i < n; i++)
            if (std::fabs(x[i]) > std::fabs(x[j])) j = i;
        return j;
    };
    // A zero counts as positive, -0.0 included, since it passes >= 0.0. The stop on repeated signs
    // depends on this convention.
    const auto signes = [](const std::vector<double> &x) {
        std::vector<double> s(x.size());
        for (std::size_t i = 0; i < x.size(); i++) s[i] = x[i] >= 0.0 ? 1.0 : -1.0;
        return s;
    };
    std::vector<double> y = produit(std::vector<double>(n, 1.0 / static_cast<double>(n)), false);
    // At order 1 the first product is already the inverse itself, and the exact answer. The return
    // must come before the alternative vector, which divides by n - 1.
    if (n == 1) return std::fabs(y[0]);
    double est = somme(y);
    std::vector<double> xi = signes(y);
    std::size_t j = plusGrand(produit(xi, true));
    // The count starts at 2 because the product with the uniform vector was the first. Each turn
    // takes column j of C through a unit vector, so est is the sum of a real column and cannot
    // exceed the norm beyond rounding.
    for (int iteration = 2;; iteration++) {
        std::vector<double> e(n, 0.0);
        e[j] = 1.0;
        y = produit(e, false);
        const double avant = est;
        est = somme(y);
        // est has already taken the new sum when this test runs, so a stop for want of growth
        // keeps the newer value, even if avant was larger. xi still holds the signs of the
        // previous product here and is replaced only if the iteration goes on.
        if (signes(y) == xi || est <= avant) break;
        xi = signes(y);
        const std::vector<double> z = produit(xi, true);
        const std::size_t dernier = j;
        j = plusGrand(z);
        // z[dernier] is column dernier multiplied by its own signs, that is its sum of magnitudes:
        // it is not negative and needs no fabs. If it equals the largest entry of z, no other
        // column promises a larger sum.
        if (z[dernier] == std::fabs(z[j]) || iteration >= 5) break;
    }
    // The entries alternate in sign and grow from 1 to 2 in magnitude, so their magnitudes add up
    // to 3n / 2; for n = 2 they are 1 and -2, with sum 3. The quotient below is thus ||C.b|| /
    // ||b||, another lower bound of the norm, which helps where cancellations misled the
    // iteration.
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; i++)
        b[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + static_cast<double>(i) / static_cast<double>(n - 1));
    const double autre = 2.0 * (somme(produit(b, false)) / (3.0 * static_cast<double>(n)));
    return autre > est ? autre : est;
}

// The estimate is that iteration's on the factors it is given, on random
// matrices of three kinds (where it is within a factor 3 of the truth, and
// the few where it is not), as the comparison shows: it is not merely close
// to the truth on matrices where any estimate would be.
TEST(ConditionEstimateTest, FollowsHagersIterationWithHighamsVector) {
    std::mt19937_64 gen(20261225u);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int loin = 0, total = 0;
    for (int k = 0; k < 6000; k++) {
        // The order runs from 2 to 10 while the kind changes every nine cases, so 27 consecutive
        // cases cover each order with each kind. Case 13 has order 2 + 4 = 6 and kind 1.
        const int n = 2 + k % 9, genre = (k / 9) % 3;
        Mat A(constructMatrice(n, n, 0.0));
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) {
                // Both numbers are drawn whatever the kind, which keeps the sequence of draws the
                // same for all three. Kind 0 is uniform between -1 and 1, kind 1 has magnitudes
                // spread from 1e-3 to 1e3, and kind 2 has cells within a hundredth of 1 or -1.
                const double v = u(gen), signe = u(gen) < 0.0 ? -1.0 : 1.0;
                A->values[x][y] = genre == 0 ? v : genre == 1 ? signe * std::pow(10.0, 3.0 * v) : signe * (1.0 + 0.01 * v);
            }
        std::vector<int> perm(static_cast<std::size_t>(n));
        const Paire lu(FactLUPivot(A.get(), perm.data()));
        ASSERT_NE(lu, nullptr);
        const MatQ c = inverseQ(produitQ(enQuad(lu.get()[0]), enQuad(lu.get()[1])));
        const double norme = normeUn(A.get());
        const double attendu = hagerHigham(c);
        for (const double r : {rcond(A.get()), rcondLU(lu.get(), norme)}) {
            // rcond is 1 / (norm . estimate), so dividing its reciprocal by the norm gives back
            // the estimate of the inverse's norm, which is what hagerHigham returns.
            const double estimation = 1.0 / r / norme;
            EXPECT_NEAR(estimation, attendu, 1e-9 * attendu) << "case " << k << ", order " << n;
        }
        // rcondCholesky on A^T.A + I, whose factor's inverse is C = L^-T.L^-1.
        Mat At(transpose(A.get()));
        Mat S(multiply(At.get(), A.get()));
        // A^T.A alone may be singular or nearly so. Adding the identity brings its eigenvalues to
        // 1 or more, up to rounding, so that Cholesky has a positive definite matrix whatever A
        // was drawn.
        for (int i = 0; i < n; i++) S->values[i][i] += 1.0;
        const Mat L(Cholesky(S.get()));
        const MatQ l = enQuad(L.get());
        const double attenduS = hagerHigham(inverseQ(produitQ(l, transposeeQ(l))));
        const double normeS = normeUn(S.get());
        EXPECT_NEAR(1.0 / rcondCholesky(L.get(), normeS) / normeS, attenduS, 1e-9 * attenduS) << "case " << k;
        total++;
        // Counted for the printed line and not a failure: the iteration may fall far short of the
        // norm on some matrices, and what is tested is that the library falls short by the same
        // amount.
        if (normeUnQ(c) > 3 * static_cast<Quad>(attendu)) loin++;
    }
    std::printf("[ rcond    ] %d random matrices, %d estimates more than 3 times below ||A^-1||_1\n", total, loin);
}

// A power of two times A scales its factors, its norm and the solves
// exactly: rcond keeps every bit, far from 1 in both directions, as long as
// no cell of the inverse overflows (no product of ||A|| and the estimate is
// formed).
TEST(ConditionEstimateTest, ScalingByAPowerOfTwoKeepsEveryBit) {
    // The case is found again in the table by its name; the assertion on A below catches a name
    // that no longer exists there, which would otherwise leave a null matrix.
    for (const char *nom : {"hilbert4", "svd8_1e4", "spd10_1e6", "kahan10"}) {
        SCOPED_TRACE(nom);
        Mat A;
        unsigned voies = 0;
        for (const CasCondition &c : casCondition())
            if (c.nom == nom) {
                A = c.matrice();
                voies = c.voies;
            }
        ASSERT_NE(A, nullptr);
        const double r = rcond(A.get());
        const std::vector<Estimation> e = estimations(A.get(), voies);
        for (int k : {-1000, -600, 600, 1000}) {
            Mat B(copy(A.get()));
            // ldexp changes the exponent alone, so it is exact as long as the cell stays in the
            // normal range. The norm is multiplied by 2^k and the inverse by 2^-k, and the two
            // cancel in rcond. Cholesky's factor is multiplied by 2^(k/2), for instance 2^-300
            // when k is -600.
            for (int x = 0; x < B->size_x; x++)
                for (int y = 0; y < B->size_y; y++) B->values[x][y] = std::ldexp(B->values[x][y], k);
            EXPECT_EQ(support::bits(rcond(B.get())), support::bits(r)) << "2^" << k;
            const std::vector<Estimation> f = estimations(B.get(), voies);  // k even: Cholesky exact too
            ASSERT_EQ(f.size(), e.size());
            for (std::size_t i = 0; i < f.size(); i++)
                EXPECT_EQ(support::bits(f[i].r), support::bits(e[i].r)) << f[i].voie << " 2^" << k;
        }
    }
}

// --- Refusals and edge cases, with their codes and messages ------------------

using support::Recus;
using support::recevoir;

// One call with all it should leave behind: the result, the error's code and step, and the full
// text of the messages. attendu is compared bit for bit, so 0.0 and -0.0 are two different
// expectations.
struct CasLimite {
    const char *nom;
    std::function<double()> appel;
    double attendu;  // its bits, any NaN for a NaN
    int code, etape;
    std::string texte;
    // For the logarithms: the sign expected in signeRecu.
    bool avecSigne = false;
    double signe = 0.0;
};

// Where the calls for a logarithm write their sign. verifier() sets it to 7.0 before each case, a
// value that is no sign, so a 7.0 afterwards proves that the call wrote nothing.
thread_local double signeRecu;

// The call's code and detail are read as it returns: the releases that
// follow are calls too.
thread_local solveursErreur vu;

// Its argument, the library call, is evaluated first, and the error is read while the temporaries
// of the same expression are still alive. In the case that passes lignes({{2}}).get(), the matrix
// is released only after vu has been filled.
double noterApres(double v) {
    vu = detailErreur();
    return v;
}

// Runs the cases in order with the library's messages diverted to recus. The checks are EXPECT_
// throughout, so one wrong case does not hide the next ones and the end of the function, which
// removes the receiver, is reached.
void verifier(const std::vector<CasLimite> &cas) {
    Recus recus;
    setMessagerieCodee(recevoir, &recus);
    for (const CasLimite &c : cas) {
        SCOPED_TRACE(c.nom);
        copy(nullptr);  // a code of its own before: the call replaces it
        // Cleared after copy(nullptr), so that anything that call reports is not counted for the
        // case. The object is assigned in place, not replaced, because the receiver keeps its
        // address.
        recus = Recus{};
        vu = solveursErreur{};
        signeRecu = 7.0;
        const double v = c.appel();
        // A NaN has many bit patterns and the sign of one is not significant, so it is tested by
        // its kind and not by its bits.
        if (std::isnan(c.attendu)) {
            EXPECT_TRUE(std::isnan(v)) << v;
        } else {
            EXPECT_EQ(support::bits(v), support::bits(c.attendu)) << v << " instead of " << c.attendu;
        }
        EXPECT_EQ(vu.code, c.code) << nomErreur(vu.code);
        EXPECT_EQ(vu.etape, c.etape);
        if (c.avecSigne && std::isnan(c.signe)) {
            EXPECT_TRUE(std::isnan(signeRecu)) << signeRecu;
        } else if (c.avecSigne) {
            EXPECT_EQ(signeRecu, c.signe);
        }
        EXPECT_EQ(recus.texte, c.texte);
        for (int code : recus.codes) EXPECT_EQ(code, c.code);
    }
    // recus is local to this function: the library must let go of its address before the return.
    setMessagerie(nullptr, nullptr);
}

TEST(NormTest, SumsOfMagnitudesEmptyMatricesAndNaN) {
    // The columns add up to 5, 7 and 9 in magnitude and the rows to 6 and 15, hence the norms 9
    // and 15. Without the magnitudes the sums would nearly cancel.
    const Mat large = lignes({{1, -2, 3}, {-4, 5, -6}});
    // constructMatrice takes the number of columns first: (3, 0) has three columns and no row, (0,
    // 3) three rows and no column.
    const Mat sansLigne(constructMatrice(3, 0, 0.0)), sansColonne(constructMatrice(0, 3, 0.0)),
        vide(constructMatrice(0, 0, 0.0));
    // The NaN and the infinity share neither row nor column. By columns the NaN comes first, by
    // rows the infinity does; a maximum kept with > alone would return the infinity both times, so
    // the two orders each need the NaN to be looked for.
    const Mat avecNaN = lignes({{1, kInf}, {kNaN, 2}}), avecInf = lignes({{1, -kInf}, {3, 2}});
    // The expected norm is 0.0 and the comparison is on bits, so the magnitude has to be taken
    // even of a negative zero.
    const Mat zeroNegatif = lignes({{-0.0}});
    const matrice *a = large.get();
    const auto deb = noterApres;
    const std::vector<CasLimite> cas = {
        {"normeUn, 2x3", [&] { return deb(normeUn(a)); }, 9.0, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, 2x3", [&] { return deb(normeInf(a)); }, 15.0, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, no row", [&] { return deb(normeUn(sansLigne.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, no row", [&] { return deb(normeInf(sansLigne.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, no column", [&] { return deb(normeUn(sansColonne.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, no column", [&] { return deb(normeInf(sansColonne.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, 0x0", [&] { return deb(normeUn(vide.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, 0x0", [&] { return deb(normeInf(vide.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, -0.0", [&] { return deb(normeUn(zeroNegatif.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, -0.0", [&] { return deb(normeInf(zeroNegatif.get())); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        // A NaN wins over an infinity in another column or row.
        {"normeUn, NaN", [&] { return deb(normeUn(avecNaN.get())); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, NaN", [&] { return deb(normeInf(avecNaN.get())); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, infinity", [&] { return deb(normeUn(avecInf.get())); }, kInf, SOLVEURS_SUCCES, 0, ""},
        {"normeInf, infinity", [&] { return deb(normeInf(avecInf.get())); }, kInf, SOLVEURS_SUCCES, 0, ""},
        {"normeUn, null", [&] { return deb(normeUn(nullptr)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : A\n"},
        {"normeInf, null", [&] { return deb(normeInf(nullptr)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : A\n"},
    };
    verifier(cas);
}

TEST(ConditionEstimateTest, EdgeCasesAndRefusalsWithTheirCodes) {
    const Mat vide(constructMatrice(0, 0, 0.0)), un = lignes({{4}}), demi = lignes({{-0.5}});
    const Mat egales = lignes({{1, 2}, {2, 4}}), nulle(constructMatrice(3, 3, 0.0));
    const Mat large = lignes({{1, 2, 3}, {4, 5, 6}});
    const Mat avecNaN = lignes({{1, 2}, {kNaN, 4}}), avecInf = lignes({{1, kInf}, {3, 4}});
    const Mat I3(id(3));
    const auto paire = [](std::initializer_list<std::initializer_list<double>> l,
                          std::initializer_list<std::initializer_list<double>> u) {
        return Paire(nouvellePaire(lignes(l), lignes(u)));
    };
    const Paire luVide(nouvellePaire(Mat(constructMatrice(0, 0, 0.0)), Mat(constructMatrice(0, 0, 0.0))));
    const Paire luUn = paire({{1}}, {{0.25}});
    // The zero at step 3 (from 1) of U, one at step 2 of a non-unit L.
    const Paire luSinguliere = paire({{1, 0, 0}, {2, 1, 0}, {3, 4, 1}}, {{2, 1, 1}, {0, 3, 1}, {0, 0, 0}});
    const Paire lSinguliere = paire({{1, 0, 0}, {2, -0.0, 0}, {3, 4, 1}}, {{2, 1, 1}, {0, 3, 1}, {0, 0, 5}});
    const Paire luNaN = paire({{1, 0}, {kNaN, 1}}, {{2, 1}, {0, 3}});
    const Paire luInf = paire({{1, 0}, {0, 1}}, {{2, kInf}, {0, 3}});
    const Paire luMinuscule = paire({{1, 0}, {0, 1}}, {{1e-300, 1}, {0, 1e-300}});
    const Paire luBien = paire({{1, 0}, {0.5, 1}}, {{2, 1}, {0, 3}});
    const Paire luOrdres = paire({{1, 0}, {0.5, 1}}, {{2, 1, 0}, {0, 3, 0}, {0, 0, 1}});
    const Paire lLarge(nouvellePaire(lignes({{1, 0, 0}, {0, 1, 0}}), Mat(id(2))));
    matrice *sansU[2] = {I3.get(), nullptr};
    matrice *sansL[2] = {nullptr, I3.get()};
    const Mat cholSinguliere = lignes({{2, 0}, {1, 0}}), cholNaN = lignes({{2, 0}, {kNaN, 1}});
    const auto deb = noterApres;
    const std::vector<CasLimite> cas = {
        {"rcond, order 0", [&] { return deb(rcond(vide.get())); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcondLU, order 0", [&] { return deb(rcondLU(luVide.get(), 0.0)); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcondCholesky, order 0", [&] { return deb(rcondCholesky(vide.get(), 0.0)); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcond, order 1", [&] { return deb(rcond(un.get())); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcond, order 1, negative", [&] { return deb(rcond(demi.get())); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcondLU, order 1", [&] { return deb(rcondLU(luUn.get(), 0.25)); }, 1.0, SOLVEURS_SUCCES, 0, ""},
        {"rcondCholesky, order 1", [&] { return deb(rcondCholesky(lignes({{2}}).get(), 4.0)); }, 1.0,
         SOLVEURS_SUCCES, 0, ""},
        // Singular: 0 and the step, no message.
        {"rcond, singular", [&] { return deb(rcond(egales.get())); }, 0.0, SOLVEURS_SINGULIERE, 2, ""},
        {"rcond, zero matrix", [&] { return deb(rcond(nulle.get())); }, 0.0, SOLVEURS_SINGULIERE, 1, ""},
        {"rcondLU, zero on U's diagonal", [&] { return deb(rcondLU(luSinguliere.get(), 7.0)); }, 0.0,
         SOLVEURS_SINGULIERE, 3, ""},
        {"rcondLU, -0.0 on L's diagonal", [&] { return deb(rcondLU(lSinguliere.get(), 7.0)); }, 0.0,
         SOLVEURS_SINGULIERE, 2, ""},
        {"rcondCholesky, zero on the diagonal", [&] { return deb(rcondCholesky(cholSinguliere.get(), 3.0)); }, 0.0,
         SOLVEURS_SINGULIERE, 2, ""},
        // An inverse beyond the range of a double: singular to working
        // precision, 0 without a code.
        {"rcondLU, the inverse overflows", [&] { return deb(rcondLU(luMinuscule.get(), 1.0)); }, 0.0, SOLVEURS_SUCCES,
         0, ""},
        {"rcondLU, normeUnA 0", [&] { return deb(rcondLU(luBien.get(), 0.0)); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        {"rcondCholesky, normeUnA 0", [&] { return deb(rcondCholesky(un.get(), 0.0)); }, 0.0, SOLVEURS_SUCCES, 0, ""},
        // Not finite: NaN, without message.
        {"rcond, NaN cell", [&] { return deb(rcond(avecNaN.get())); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"rcond, infinite cell", [&] { return deb(rcond(avecInf.get())); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"rcondLU, NaN in L", [&] { return deb(rcondLU(luNaN.get(), 3.0)); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"rcondLU, infinity in U", [&] { return deb(rcondLU(luInf.get(), 3.0)); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"rcondCholesky, NaN in L", [&] { return deb(rcondCholesky(cholNaN.get(), 3.0)); }, kNaN, SOLVEURS_SUCCES, 0,
         ""},
        {"rcondLU, normeUnA NaN", [&] { return deb(rcondLU(luBien.get(), kNaN)); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"rcondLU, normeUnA infinite", [&] { return deb(rcondLU(luBien.get(), kInf)); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        // Refusals.
        {"rcondLU, normeUnA negative", [&] { return deb(rcondLU(luBien.get(), -1.5)); }, kNaN,
         SOLVEURS_ARGUMENT_INVALIDE, 2, "normeUnA négative : -1.5\n"},
        {"rcondCholesky, normeUnA negative", [&] { return deb(rcondCholesky(un.get(), -2.0)); }, kNaN,
         SOLVEURS_ARGUMENT_INVALIDE, 2, "normeUnA négative : -2\n"},
        {"rcond, not square", [&] { return deb(rcond(large.get())); }, kNaN, SOLVEURS_FORME, 0, "A non carrée\n"},
        {"rcondCholesky, not square", [&] { return deb(rcondCholesky(large.get(), 1.0)); }, kNaN, SOLVEURS_FORME, 0,
         "Matrice non carrée"},
        {"rcondLU, orders differ", [&] { return deb(rcondLU(luOrdres.get(), 1.0)); }, kNaN, SOLVEURS_FORME, 0,
         "L et U ne sont pas deux matrices carrées du même ordre.\n"},
        {"rcondLU, L not square", [&] { return deb(rcondLU(lLarge.get(), 1.0)); }, kNaN, SOLVEURS_FORME, 0,
         "L et U ne sont pas deux matrices carrées du même ordre.\n"},
        {"rcond, null", [&] { return deb(rcond(nullptr)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : A\n"},
        {"rcondLU, null pair", [&] { return deb(rcondLU(nullptr, 1.0)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : LU\n"},
        {"rcondLU, null L", [&] { return deb(rcondLU(sansL, 1.0)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : L\n"},
        {"rcondLU, null U", [&] { return deb(rcondLU(sansU, 1.0)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : U\n"},
        {"rcondCholesky, null", [&] { return deb(rcondCholesky(nullptr, 1.0)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : L\n"},
    };
    verifier(cas);
}

// --- Determinants -------------------------------------------------------------

// c_n = 1! 2! ... (n-1)!, and det H_n = c_n^4 / c_2n.
Quad produitDeFactorielles(int n) {
    // f runs through the factorials and c multiplies them up: for n = 4, 1 . 2 . 6 = 12. For n of
    // 0 or 1 the loop does not run and the empty product 1 is returned.
    Quad c = 1, f = 1;
    for (int i = 1; i < n; i++) {
        f *= i;
        c *= f;
    }
    return c;
}

// The Hilbert matrix times the least common multiple of 1 .. 2n-1: integer
// cells, exact in a double (below 2^53 up to n = 10).
std::pair<Mat, Quad> hilbertEntier(int n) {
    // Order 3 traced: the multiple of 1 .. 5 is 60, and the rows are (60, 30, 20), (30, 20, 15),
    // (20, 15, 12). c_3 = 2 and c_6 = 34560, so det H_3 = 16 / 34560 = 1 / 2160, and 60^3 / 2160 =
    // 100.
    std::int64_t m = 1;
    for (std::int64_t k = 2; k <= 2 * n - 1; k++) {
        std::int64_t a = m, b = k;
        while (b != 0) a = std::exchange(b, a % b);
        // Euclid's loop leaves the greatest common divisor in a. Dividing before multiplying keeps
        // the intermediate value small: from m = 6 and k = 4, a is 2 and m becomes 6 / 2 . 4 = 12.
        m = m / a * k;
    }
    Mat h(constructMatrice(n, n, 0.0));
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) h->values[x][y] = static_cast<double>(m / (x + y + 1));
    Quad det = produitDeFactorielles(n);
    det = det * det * det * det / produitDeFactorielles(2 * n);
    // Each of the n rows was multiplied by m, so the determinant is multiplied by m^n and not by m
    // once.
    for (int i = 0; i < n; i++) det *= static_cast<Quad>(m);
    return {std::move(h), det};
}

Mat diagonale(std::initializer_list<double> d) {
    const int n = static_cast<int>(d.size());
    Mat m(constructMatrice(n, n, 0.0));
    int i = 0;
    for (double v : d) {
        m->values[i][i] = v;
        i++;
    }
    return m;
}

Mat diagonaleDe(const std::vector<double> &d) {
    const int n = static_cast<int>(d.size());
    Mat m(constructMatrice(n, n, 0.0));
    for (int i = 0; i < n; i++) m->values[i][i] = d[static_cast<std::size_t>(i)];
    return m;
}

// Multiplied in this order, the running product climbs to about 1e45000 before it comes back down,
// out of range even for a quad. The result is only near 7, since 1e300 and 1e-300 are both
// rounded; the expected value is therefore computed by ProduitQ from the same doubles.
std::vector<double> alternes() {
    std::vector<double> d(150, 1e300);
    d.insert(d.end(), 150, 1e-300);
    d.push_back(7.0);
    return d;
}

// A product of doubles in quadruple precision, kept as m . 2^e so that it
// stays in range whatever the order of the factors.
struct ProduitQ {
    // Between two calls of fois(), m is 0 or has a magnitude from 2^-1000 to 2^1000, and the
    // product so far is m . 2^e.
    Quad m = 1;
    long long e = 0;

    // The product of m and a double stays far inside a quad's range, then m is brought back by
    // steps of 2^1000, which are exact. From 2^2000 one step is enough; the loops allow for a
    // second. v must be finite, as an infinity would remain above haut whatever the number of
    // steps. A zero is left alone for the same reason.
    void fois(double v) {
        const Quad haut = std::ldexp(1.0, 1000), bas = std::ldexp(1.0, -1000);
        m *= v;
        for (; absQ(m) > haut; e += 1000) m *= bas;
        for (; m != 0 && absQ(m) < bas; e -= 1000) m *= haut;
    }
    // The exponent enters as a multiple of log 2, so the logarithm is finite even when the product
    // itself is out of a double's range. The sign of m is dropped here and has to be checked
    // elsewhere.
    long double logAbs() const {
        return std::log(std::fabs(static_cast<long double>(m))) + static_cast<long double>(e) * std::log(2.0L);
    }
    long double valeur() const { return std::ldexp(static_cast<long double>(m), static_cast<int>(e)); }
};

// Shares its name with the product of two quad matrices; the argument types choose between them.
ProduitQ produitQ(const std::vector<double> &d) {
    ProduitQ p;
    for (double v : d) p.fois(v);
    return p;
}

// The matrix whose row i is row perm[i] of the identity.
Mat permutation(std::initializer_list<int> perm) {
    const int n = static_cast<int>(perm.size());
    Mat m(constructMatrice(n, n, 0.0));
    int i = 0;
    // p is the column and i the row, which advances with each entry. The determinant is 1 or -1
    // according to the parity of perm.
    for (int p : perm) m->values[p][i++] = 1.0;
    return m;
}

// The tridiagonal matrix with 2 on the diagonal and -1 on both sides of it, of determinant n + 1:
// the table expects 7 at order 6.
Mat deuxMoinsUn(int n) {
    Mat m(constructMatrice(n, n, 0.0));
    for (int i = 0; i < n; i++) {
        m->values[i][i] = 2.0;
        if (i > 0) m->values[i - 1][i] = m->values[i][i - 1] = -1.0;
    }
    return m;
}

// Row y holds the powers 1, t, t^2, ... of node y. The determinant is the product of the
// differences t_j - t_i for i < j: for the nodes 1, 2, 3, 4 it is 1 . 2 . 3 . 1 . 2 . 1 = 12.
Mat vandermonde(std::initializer_list<double> noeuds) {
    const int n = static_cast<int>(noeuds.size());
    Mat m(constructMatrice(n, n, 0.0));
    int y = 0;
    for (double t : noeuds) {
        double p = 1.0;
        for (int x = 0; x < n; x++, p *= t) m->values[x][y] = p;
        y++;
    }
    return m;
}

// A matrix and its known determinant, given twice: as a double, which may overflow or vanish, and
// as a logarithm with a sign, which keep the information when it does. etapeSinguliere counts
// steps from 1, and 0 means that the matrix is not singular.
struct CasDeterminant {
    std::string nom;
    std::function<Mat()> matrice;
    double valeur;       // the determinant as a double (an infinity, 0)
    long double logAbs;  // log |det|
    double signe;
    // The relative tolerance of valeur and the absolute of the logarithm, in
    // units of 2^-52 times the order; 0: exact, and the logarithm within an
    // ulp.
    double ulps;
    int etapeSinguliere = 0;
    // Whether the tolerance of valeur is also times A's condition number:
    // the factors are those of A + E, |E| <= n eps |L||U|.
    bool parConditionnement = false;
};

void PrintTo(const CasDeterminant &c, std::ostream *os) { *os << c.nom; }

// Derives the three expected values from one long double. det must not be zero: it would get the
// sign -1 and no step, so the singular cases of the table are written out in full instead.
CasDeterminant connu(std::string nom, std::function<Mat()> m, long double det, double ulps) {
    return {std::move(nom), std::move(m), static_cast<double>(det), std::log(std::fabs(det)), det > 0 ? 1.0 : -1.0,
            ulps};
}

// The condition number enters the tolerance because it multiplies the effect of the
// factorisation's rounding, and it grows fast with the order for these matrices. The determinant
// is positive, hence the sign 1.
CasDeterminant hilbertCas(int n) {
    const Quad det = hilbertEntier(n).second;
    return {"hilbertInteger" + std::to_string(n), [n] { return hilbertEntier(n).first; }, static_cast<double>(det),
            std::log(static_cast<long double>(det)), 1.0, 4.0, 0, true};
}

const std::vector<CasDeterminant> &casDeterminant() {
    // The constants are cast from doubles, so these are the logarithms of the cells as stored.
    // 1e200 written as a long double would be another number, and the expected logarithm would be
    // off by the difference.
    const long double l200 = std::log(static_cast<long double>(1e200)), lm200 = std::log(static_cast<long double>(1e-200));
    const long double ln2 = std::log(2.0L), lm300 = std::log(static_cast<long double>(1e-300));
    // Some values traced: overflowDense is 2^1200 . (2 . 3 - 1), hence log 5 + 1200 log 2.
    // subnormalPivots passes through 2^-2070 before it returns to 2^-1070, which a double holds
    // exactly. In singularLater the second row vanishes after the first step, an exchange brings
    // up the third, and the zero pivot appears at step 3.
    static const std::vector<CasDeterminant> cas = {
        connu("order0", [] { return Mat(constructMatrice(0, 0, 0.0)); }, 1, 0),
        connu("order1Negative", [] { return lignes({{-3}}); }, -3, 0),
        connu("upperIntegers", [] { return lignes({{2, 7, -3}, {0, -4, 5}, {0, 0, 3}}); }, -24, 0),
        connu("upperPowersOfTwo",
              [] { return lignes({{0.125, 3, -7, 1}, {0, 1024, 5, 2}, {0, 0, -32, 9}, {0, 0, 0, 0x1p-20}}); },
              -0x1p-8L, 0),
        // Exchanges and inexact multipliers.
        connu("lowerWithExchanges", [] { return lignes({{1, 0, 0}, {4, 2, 0}, {-8, 0.5, 4}}); }, 8, 4),
        connu("lowerPowersOfTwo", [] { return lignes({{1, 0}, {4, 2}}); }, 2, 0),
        connu("swap", [] { return permutation({1, 0, 2}); }, -1, 0),
        connu("threeCycle", [] { return permutation({1, 2, 0}); }, 1, 0),
        connu("fourCycle", [] { return permutation({1, 2, 3, 0}); }, -1, 0),
        connu("reversal4", [] { return permutation({3, 2, 1, 0}); }, 1, 0),
        connu("reversal5", [] { return permutation({4, 3, 2, 1, 0}); }, 1, 0),
        connu("twoByTwo", [] { return lignes({{2, 1}, {1, 3}}); }, 5, 0),
        connu("twoByTwoNegative", [] { return lignes({{1, 2}, {3, 4}}); }, -2, 4),
        connu("tridiagonal6", [] { return deuxMoinsUn(6); }, 7, 4),
        connu("vandermonde4", [] { return vandermonde({1, 2, 3, 4}); }, 12, 4),
        connu("vandermondeSignedNodes", [] { return vandermonde({3, -1, 2, 0.5, -2}); },
              // prod over i < j of (t_j - t_i)
              (-1 - 3) * (2 - 3) * (0.5L - 3) * (-2 - 3) * (2 + 1) * (0.5L + 1) * (-2 + 1) * (0.5L - 2) * (-2 - 2) *
                  (-2 - 0.5L),
              4),
        hilbertCas(3),
        hilbertCas(5),
        hilbertCas(7),
        hilbertCas(10),
        // Beyond the range of a double: the value overflows or underflows,
        // the logarithm and the sign do not.
        {"overflow", [] { return diagonale({1e200, 1e200, 1e200}); }, kInf, 3 * l200, 1.0, 1},
        {"overflowNegative", [] { return diagonale({1e200, -1e200, 1e200, 1e200}); }, -kInf, 4 * l200, -1.0, 1},
        {"overflowDense", [] { return lignes({{0x1p601, 0x1p600}, {0x1p600, 0x3p600}}); }, kInf,
         std::log(5.0L) + 1200 * ln2, 1.0, 0},
        {"largestFinite", [] { return diagonale({0x1p600, 0x1p423}); }, 0x1p1023, 1023 * ln2, 1.0, 0},
        {"justOverflows", [] { return diagonale({0x1p600, 0x1p424}); }, kInf, 1024 * ln2, 1.0, 0},
        // 150 pivots of 1e300, then 150 of 1e-300: a product in doubles
        // would overflow on the way, the determinant is about 7.
        {"noOverflowOnTheWay", [] { return diagonaleDe(alternes()); },
         static_cast<double>(produitQ(alternes()).valeur()), produitQ(alternes()).logAbs(), 1.0, 1},
        {"underflowOrder300", [] { return diagonaleDe(std::vector<double>(300, 1e-300)); }, 0.0, 300 * lm300, 1.0, 1},
        {"underflow", [] { return diagonale({1e-200, 1e-200, 1e-200}); }, 0.0, 3 * lm200, 1.0, 1},
        {"underflowNegative", [] { return diagonale({1e-200, -1e-200}); }, -0.0, 2 * lm200, -1.0, 1},
        {"subnormal", [] { return diagonale({0x1p-600, -0x1p-460}); }, -0x1p-1060, -1060 * ln2, -1.0, 0},
        {"subnormalPivots", [] { return diagonale({0x1p-1070, 0x1p-1000, 0x1p1000}); }, 0x1p-1070, -1070 * ln2, 1.0, 0},
        // Singular: 0, sign 0, -infinity and the step.
        {"singular", [] { return lignes({{1, 2}, {2, 4}}); }, 0.0, -kInfLong, 0.0, 0, 2},
        {"zeroMatrix", [] { return Mat(constructMatrice(3, 3, 0.0)); }, 0.0, -kInfLong, 0.0, 0, 1},
        {"singularLater", [] { return lignes({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}); }, 0.0, -kInfLong, 0.0, 0, 3},
    };
    return cas;
}

// |v - truth| in ulps of the double nearest truth.
double ulpsDe(double v, long double verite) {
    // The unit is the gap just above the nearest double. For a truth of 0, as for log 1, that gap
    // is the smallest subnormal, so a limit of one ulp accepts practically nothing but 0. The
    // truth must be finite.
    const double proche = static_cast<double>(verite);
    const double ulp = std::nextafter(std::fabs(proche), kInf) - std::fabs(proche);
    return static_cast<double>(std::fabs(static_cast<long double>(v) - verite) / ulp);
}

// Holds no state; it only carries the parameter. The plain TESTs named DeterminantTest are
// separate from it, as with the condition's.
class DeterminantTest : public ::testing::TestWithParam<CasDeterminant> {};

TEST_P(DeterminantTest, ValueLogarithmAndSign) {
    const CasDeterminant &c = GetParam();
    const Mat A = c.matrice();
    const int n = A->size_x;
    const double d = determinant(A.get());
    // Read between the two calls, since the second one replaces the error that the first has left.
    const solveursErreur eDet = detailErreur();
    double signe = 7.0;
    const double l = logDeterminant(A.get(), &signe);
    const solveursErreur eLog = detailErreur();
    const int code = c.etapeSinguliere > 0 ? SOLVEURS_SINGULIERE : SOLVEURS_SUCCES;
    for (const solveursErreur &e : {eDet, eLog}) {
        EXPECT_EQ(e.code, code) << nomErreur(e.code);
        EXPECT_EQ(e.etape, c.etapeSinguliere);
    }
    EXPECT_EQ(signe, c.signe);
    // An expected infinity or zero is compared by its bits even when the case has a tolerance,
    // because a relative one means nothing there. A zero keeps its sign in this way:
    // underflowNegative must give -0.0.
    if (c.ulps == 0 || std::isinf(c.valeur) || c.valeur == 0.0) {
        EXPECT_EQ(support::bits(d), support::bits(c.valeur)) << d << " instead of " << c.valeur;
    } else {
        // For tridiagonal6 the tolerance is 4 . 6 . 2^-52 . 7, about 3.7e-14. The quad inverse for
        // the condition is computed only for the cases that ask for it.
        const double kappa = c.parConditionnement ? 1.0 / rcondExact(enQuad(A.get())) : 1.0;
        EXPECT_LE(std::fabs(d - c.valeur), c.ulps * n * kEps * kappa * std::fabs(c.valeur))
            << d << " instead of " << c.valeur << ", condition " << kappa;
    }
    // For a singular matrix l is infinite and this difference is a NaN. It is not used then: the
    // first branch below compares directly, and the function returns before the pivots' checks.
    const double ulpLog = std::nextafter(std::fabs(l), kInf) - std::fabs(l);
    if (std::isinf(c.logAbs)) {
        EXPECT_EQ(l, c.logAbs);
    } else if (c.ulps == 0) {
        EXPECT_LE(ulpsDe(l, c.logAbs), 1.0) << l;
    } else if (std::isinf(c.valeur) || c.valeur == 0.0) {
        // The pivots' own rounding, plus the logarithm's ulp.
        EXPECT_LE(std::fabs(static_cast<long double>(l) - c.logAbs), c.ulps * n * kEps + ulpLog) << l;
    } else {
        // Here the determinant fits in a double and has just been checked against its known value,
        // so the logarithm is held against that of d itself: both come from the same pivots and
        // must agree far more closely than either does with the truth of an ill-conditioned
        // matrix.
        EXPECT_LE(std::fabs(static_cast<long double>(l) - std::log(std::fabs(static_cast<long double>(d)))),
                  2 * n * kEps + ulpLog)
            << l;
    }
    std::printf("[ det      ] %-22s %.17g  log %.17g  (log's error %.3f ulp)\n", c.nom.c_str(), d, l,
                std::isinf(c.logAbs) ? 0.0 : ulpsDe(l, c.logAbs));
    if (c.etapeSinguliere > 0) return;
    // The product of FactLUPivot's pivots, in quadruple precision: n
    // roundings of the product at most, and one of the final scaling.
    std::vector<int> perm(static_cast<std::size_t>(n));
    const Paire lu(FactLUPivot(A.get(), perm.data()));
    ASSERT_NE(lu, nullptr);
    ProduitQ p;
    for (int i = 0; i < n; i++) {
        p.fois(lu.get()[1]->values[i][i]);
        // Each pair of rows out of order changes the sign once. perm = (1, 2, 0) has the two
        // inversions (1, 0) and (2, 0), which gives back +1, as the threeCycle case expects.
        for (int j = i + 1; j < n; j++)
            if (perm[i] > perm[j]) p.m = -p.m;  // an inversion
    }
    EXPECT_LE(std::fabs(static_cast<long double>(l) - p.logAbs()), 2 * n * kEps + ulpLog)
        << l << " for the pivots' " << p.logAbs();
    // The bound is relative and holds for a normal result only: a subnormal has fewer bits, and an
    // overflow or an underflow has no relative error worth measuring.
    if (std::isfinite(d) && std::fabs(d) >= std::numeric_limits<double>::min()) {
        EXPECT_LE(std::fabs(static_cast<long double>(d) - p.valeur()), (n + 1) * kEps * std::fabs(p.valeur()));
    }
    // From the same factors: the same bits.
    double signeLU = 7.0;
    // Starting from factors instead of the matrix must not change a single bit, in the value, the
    // logarithm or the sign. The last check shows that asking for no sign leaves the logarithm as
    // it is.
    EXPECT_EQ(support::bits(determinantLU(lu.get(), perm.data())), support::bits(d));
    EXPECT_EQ(support::bits(logDeterminantLU(lu.get(), perm.data(), &signeLU)), support::bits(l));
    EXPECT_EQ(signeLU, signe);
    EXPECT_EQ(support::bits(logDeterminant(A.get(), nullptr)), support::bits(l));
}

INSTANTIATE_TEST_SUITE_P(Known, DeterminantTest, ::testing::ValuesIn(casDeterminant()),
                         [](const ::testing::TestParamInfo<CasDeterminant> &i) { return i.param.nom; });

TEST(DeterminantTest, FromFactorsEdgeCasesAndRefusals) {
    const auto paire = [](std::initializer_list<std::initializer_list<double>> l,
                          std::initializer_list<std::initializer_list<double>> u) {
        return Paire(nouvellePaire(lignes(l), lignes(u)));
    };
    // det = 4 . -2 . 3 times the permutation's sign.
    const Paire lu = paire({{1, 0, 0}, {0.5, 1, 0}, {0.25, 2, 1}}, {{4, 1, 1}, {0, -2, 1}, {0, 0, 3}});
    // The zero pivot is at step 2 while the one after it is 3: the step reported must be that of
    // the zero, not the last one.
    const Paire luSinguliere = paire({{1, 0, 0}, {0.5, 1, 0}, {0.25, 2, 1}}, {{4, 1, 1}, {0, 0, 1}, {0, 0, 3}});
    const Paire luNaN = paire({{1, 0}, {0, 1}}, {{2, 1}, {0, kNaN}});
    const Paire luInf = paire({{1, 0}, {0, 1}}, {{-kInf, 1}, {0, 2}});
    const Paire luOrdres = paire({{1, 0}, {0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const Paire luVide(nouvellePaire(Mat(constructMatrice(0, 0, 0.0)), Mat(constructMatrice(0, 0, 0.0))));
    // det(L.U) = -2, not the diagonals' 1 . 1 . 1 . 1.
    const Paire lPleine = paire({{1, 2}, {1, 1}}, {{1, 0}, {0, 1}});
    const Paire lLarge(nouvellePaire(lignes({{1, 0, 0}, {0, 1, 0}}), Mat(id(2))));
    // U's upper triangle is used, as by resolutionLUPivot2, with its warning.
    const Paire uPleine = paire({{1, 0}, {0, 1}}, {{2, 1}, {5, 3}});
    const Mat large = lignes({{1, 2, 3}, {4, 5, 6}});
    const Mat avecNaN = lignes({{1, 2}, {kNaN, 4}});
    // Against -24, echange has one inversion and gives 24; cycle has two, (2, 0) and (2, 1), and
    // gives -24 again. deuxFois names row 0 twice and dehors a row 3 that order 3 does not have,
    // so both must be refused.
    const int identite[3] = {0, 1, 2}, echange[3] = {0, 2, 1}, cycle[3] = {2, 0, 1}, deuxFois[3] = {0, 0, 1},
              dehors[3] = {0, 1, 3};
    // Borrows U from lu, which still owns it and must outlive the cases.
    matrice *sansL[2] = {nullptr, lu.get()[1]};
    double *s = &signeRecu;
    const auto deb = noterApres;
    // Rounded once from a long double to the nearest double and compared by bits. It serves for
    // both signs, since the logarithm is that of the magnitude.
    const double log24 = static_cast<double>(std::log(24.0L));
    // Three outcomes are told apart: a NaN or infinite pivot passes through to the result with a
    // success code, a refusal gives a NaN with its code and text, and a U with cells below its
    // diagonal gives both a result, 2 . 3 = 6, and a code with a message.
    const std::vector<CasLimite> cas = {
        {"determinantLU", [&] { return deb(determinantLU(lu.get(), identite)); }, -24.0, SOLVEURS_SUCCES, 0, ""},
        {"determinantLU, one exchange", [&] { return deb(determinantLU(lu.get(), echange)); }, 24.0, SOLVEURS_SUCCES,
         0, ""},
        {"determinantLU, a cycle of three", [&] { return deb(determinantLU(lu.get(), cycle)); }, -24.0,
         SOLVEURS_SUCCES, 0, ""},
        {"logDeterminantLU, one exchange", [&] { return deb(logDeterminantLU(lu.get(), echange, s)); }, log24,
         SOLVEURS_SUCCES, 0, "", true, 1.0},
        {"logDeterminantLU, no sign asked", [&] { return deb(logDeterminantLU(lu.get(), identite, nullptr)); }, log24,
         SOLVEURS_SUCCES, 0, "", true, 7.0},
        {"determinantLU, order 0, perm null", [&] { return deb(determinantLU(luVide.get(), nullptr)); }, 1.0,
         SOLVEURS_SUCCES, 0, ""},
        {"logDeterminantLU, order 0", [&] { return deb(logDeterminantLU(luVide.get(), nullptr, s)); }, 0.0,
         SOLVEURS_SUCCES, 0, "", true, 1.0},
        {"determinantLU, singular", [&] { return deb(determinantLU(luSinguliere.get(), identite)); }, 0.0,
         SOLVEURS_SINGULIERE, 2, ""},
        {"logDeterminantLU, singular", [&] { return deb(logDeterminantLU(luSinguliere.get(), echange, s)); }, -kInf,
         SOLVEURS_SINGULIERE, 2, "", true, 0.0},
        {"determinantLU, NaN pivot", [&] { return deb(determinantLU(luNaN.get(), identite)); }, kNaN, SOLVEURS_SUCCES,
         0, ""},
        {"logDeterminantLU, NaN pivot", [&] { return deb(logDeterminantLU(luNaN.get(), identite, s)); }, kNaN,
         SOLVEURS_SUCCES, 0, "", true, kNaN},
        {"determinantLU, infinite pivot", [&] { return deb(determinantLU(luInf.get(), identite)); }, -kInf,
         SOLVEURS_SUCCES, 0, ""},
        {"logDeterminantLU, infinite pivot", [&] { return deb(logDeterminantLU(luInf.get(), identite, s)); }, kInf,
         SOLVEURS_SUCCES, 0, "", true, -1.0},
        {"determinant, NaN cell", [&] { return deb(determinant(avecNaN.get())); }, kNaN, SOLVEURS_SUCCES, 0, ""},
        {"logDeterminant, NaN cell", [&] { return deb(logDeterminant(avecNaN.get(), s)); }, kNaN, SOLVEURS_SUCCES, 0,
         "", true, kNaN},
        // Refusals: NaN, and a NaN sign.
        {"determinantLU, a row twice", [&] { return deb(determinantLU(lu.get(), deuxFois)); }, kNaN,
         SOLVEURS_PERMUTATION, 0, "perm n'est pas une permutation des lignes 0 à 2.\n"},
        {"logDeterminantLU, a row outside", [&] { return deb(logDeterminantLU(lu.get(), dehors, s)); }, kNaN,
         SOLVEURS_PERMUTATION, 0, "perm n'est pas une permutation des lignes 0 à 2.\n", true, kNaN},
        {"determinantLU, perm null", [&] { return deb(determinantLU(lu.get(), nullptr)); }, kNaN,
         SOLVEURS_ARGUMENT_NUL, 0, "[ERREUR] ARGUMENT NUL : perm\n"},
        {"determinantLU, orders differ", [&] { return deb(determinantLU(luOrdres.get(), identite)); }, kNaN,
         SOLVEURS_FORME, 0, "L et U ne sont pas deux matrices carrées du même ordre.\n"},
        {"determinantLU, L not lower triangular", [&] { return deb(determinantLU(lPleine.get(), identite)); }, kNaN,
         SOLVEURS_FORME, 0, "L n'est pas triangulaire inférieure.\n"},
        {"logDeterminantLU, L not square", [&] { return deb(logDeterminantLU(lLarge.get(), identite, s)); }, kNaN,
         SOLVEURS_FORME, 0, "L n'est pas triangulaire inférieure.\n", true, kNaN},
        {"determinantLU, U not upper triangular: a warning", [&] { return deb(determinantLU(uPleine.get(), identite)); },
         6.0, SOLVEURS_FORME, 0, "L n'est pas triangulaire supérieure.\n"},
        {"determinantLU, null pair", [&] { return deb(determinantLU(nullptr, identite)); }, kNaN,
         SOLVEURS_ARGUMENT_NUL, 0, "[ERREUR] ARGUMENT NUL : LU\n"},
        {"logDeterminantLU, null L", [&] { return deb(logDeterminantLU(sansL, identite, s)); }, kNaN,
         SOLVEURS_ARGUMENT_NUL, 0, "[ERREUR] ARGUMENT NUL : L\n", true, kNaN},
        {"determinant, not square", [&] { return deb(determinant(large.get())); }, kNaN, SOLVEURS_FORME, 0,
         "A non carrée\n"},
        {"logDeterminant, not square", [&] { return deb(logDeterminant(large.get(), s)); }, kNaN, SOLVEURS_FORME, 0,
         "A non carrée\n", true, kNaN},
        {"determinant, null", [&] { return deb(determinant(nullptr)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : A\n"},
        {"logDeterminant, null", [&] { return deb(logDeterminant(nullptr, s)); }, kNaN, SOLVEURS_ARGUMENT_NUL, 0,
         "[ERREUR] ARGUMENT NUL : A\n", true, kNaN},
    };
    verifier(cas);
}

// The logarithm against long double's log (64 bits), over the range of a
// double: within one ulp, with its own arithmetic.
TEST(DeterminantTest, LogarithmWithinAnUlpOverTheRange) {
    std::mt19937_64 gen(20261225u);
    std::uniform_real_distribution<double> fraction(0.5, 1.0);
    // Values where a logarithm is most easily wrong: next to 1, where the result is close to 0 and
    // the relative error grows, on both sides of sqrt(1/2), and at the ends of the range,
    // subnormals included.
    std::vector<double> valeurs = {1.0,
                                   std::nextafter(1.0, 2.0),
                                   std::nextafter(1.0, 0.0),
                                   1.0 + 0x1p-30,
                                   1.0 - 0x1p-30,
                                   0x1.6a09e667f3bcdp-1,  // about sqrt(1/2), where the reduction changes
                                   0x1.6a09e667f3bccp-1,
                                   0x1.6a09e667f3bcdp+0,
                                   2.0,
                                   0.5,
                                   10.0,
                                   1e-300,
                                   1e300,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(),
                                   3 * std::numeric_limits<double>::denorm_min()};
    // One value for each binary exponent: the fraction lies from 0.5 to 1, so multiplied by 2^(e +
    // 1) it falls between 2^e and 2^(e + 1), from the subnormals up to the largest doubles.
    for (int e = -1074; e <= 1023; e++) valeurs.push_back(std::ldexp(fraction(gen), e + 1));
    // The remainder runs from 0 to 2097, so the exponents run from -1073 to 1024, the same range
    // as above but drawn at random.
    for (int i = 0; i < 20000; i++) valeurs.push_back(std::ldexp(fraction(gen), static_cast<int>(gen() % 2098) - 1073));
    // Offsets from 1 of at most a quarter, shrinking by powers of two down to the last bits of a
    // double, on both sides of 1.
    for (int i = 0; i < 2000; i++) valeurs.push_back(1.0 + std::ldexp(fraction(gen) - 0.75, -static_cast<int>(gen() % 50)));
    double pire = 0.0;
    Mat a(constructMatrice(1, 1, 0.0));
    for (double v : valeurs) {
        // A draw rounded to 0 or to an infinity has no finite logarithm to compare with, so it is
        // passed over.
        if (v == 0.0 || !std::isfinite(v)) continue;
        // At order 1 the only pivot is the cell itself, so the logarithm is tested without the
        // rounding of a factorisation. Values above 1.5 are stored negated, which tests the
        // magnitude and the sign on the way: 2.0 goes in as -2.0 and must give log 2 with the sign
        // -1.
        a->values[0][0] = (v > 1.5 ? -v : v);
        double signe = 0.0;
        const double l = logDeterminant(a.get(), &signe);
        const double u = ulpsDe(l, std::log(static_cast<long double>(v)));
        pire = std::max(pire, u);
        EXPECT_LE(u, 1.0) << std::hexfloat << v << ": " << l;
        EXPECT_EQ(signe, v > 1.5 ? -1.0 : 1.0);
    }
    std::printf("[ log      ] %zu values, worst error %.4f ulp\n", valeurs.size(), pire);
}

}  // namespace
