// solveurs tests: the refined solve against solutions computed in quadruple
// precision. Seeded systems of set condition numbers give the accuracy of
// the answer in units in the last place, the bounds against the true error
// and the backward error against one computed here; then the edge cases:
// orders 0 and 1, several right-hand sides, refusals as resolutionLUPivot's,
// matrices singular to working precision, entries near overflow and answers
// whose entries spread over many orders of magnitude.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/precision.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conditionnees.h"
#include "kernels/kernels.h"
#include "support.h"

namespace {

using support::colonne;
using support::lignes;
using support::Mat;
using Q = __float128;
using VecQ = std::vector<Q>;

constexpr double kEps = 0x1p-53;

Q absQ(Q v) { return v < 0 ? -v : v; }

// x of A.x = b by Gaussian elimination with partial pivoting in __float128,
// on the doubles of A and of b's column j: exact to ~1e-34 times the
// condition, far below a double's last bit for the conditions used here.
class SolveurQuad {
public:
    explicit SolveurQuad(const matrice *A) : n_(A->size_x), lu_(static_cast<std::size_t>(n_) * n_), perm_(n_) {
        for (int j = 0; j < n_; j++)
            for (int i = 0; i < n_; i++) a(i, j) = A->values[j][i];
        for (int k = 0; k < n_; k++) {
            int p = k;
            for (int i = k + 1; i < n_; i++)
                if (absQ(a(i, k)) > absQ(a(p, k))) p = i;
            perm_[k] = p;
            for (int j = 0; j < n_; j++) std::swap(a(k, j), a(p, j));
            for (int i = k + 1; i < n_; i++) a(i, k) /= a(k, k);
            for (int j = k + 1; j < n_; j++) {
                const Q akj = a(k, j);
                for (int i = k + 1; i < n_; i++) a(i, j) -= a(i, k) * akj;
            }
        }
    }

    VecQ resoudre(const double *b) const {
        VecQ x(b, b + n_);
        for (int k = 0; k < n_; k++) std::swap(x[k], x[perm_[k]]);
        for (int i = 0; i < n_; i++)
            for (int j = 0; j < i; j++) x[i] -= a(i, j) * x[j];
        for (int i = n_ - 1; i >= 0; i--) {
            for (int j = i + 1; j < n_; j++) x[i] -= a(i, j) * x[j];
            x[i] /= a(i, i);
        }
        return x;
    }

private:
    Q &a(int i, int j) { return lu_[static_cast<std::size_t>(j) * n_ + i]; }
    const Q &a(int i, int j) const { return lu_[static_cast<std::size_t>(j) * n_ + i]; }
    int n_;
    VecQ lu_;
    std::vector<int> perm_;
};

// The spacing of the doubles at v's magnitude (above it at a power of 2).
double ulp(Q v) {
    int e;
    std::frexp(std::fabs(static_cast<double>(v)), &e);
    return std::ldexp(1.0, e - 53);
}

// The true errors of x against x*.
struct Erreurs {
    double normale, composantes;
    int dansDeuxUlps;  // entries within 2 units in the last place of x*
};
Erreurs erreurs(const double *x, const VecQ &exacte) {
    Q dMax = 0, xMax = 0, comp = 0;
    int proches = 0;
    for (std::size_t i = 0; i < exacte.size(); i++) {
        const Q d = absQ(static_cast<Q>(x[i]) - exacte[i]);
        dMax = std::max(dMax, d);
        xMax = std::max(xMax, absQ(exacte[i]));
        comp = std::max(comp, exacte[i] != 0 ? d / absQ(exacte[i]) : d != 0 ? Q(INFINITY) : Q(0));
        if (exacte[i] == 0 ? d == 0 : d <= 2 * static_cast<Q>(ulp(exacte[i]))) proches++;
    }
    return {static_cast<double>(xMax != 0 ? dMax / xMax : dMax), static_cast<double>(comp), proches};
}

// Oettli and Prager's backward error of x, its residual in __float128 (each
// product of two doubles exact there).
double erreurArriereQuad(const matrice *A, const double *b, const double *x) {
    const int n = A->size_x;
    Q e = 0;
    for (int i = 0; i < n; i++) {
        Q r = b[i], d = absQ(b[i]);
        for (int j = 0; j < n; j++) {
            r -= static_cast<Q>(A->values[j][i]) * x[j];
            d += absQ(static_cast<Q>(A->values[j][i]) * x[j]);
        }
        if (d != 0) e = std::max(e, absQ(r) / d);
    }
    return static_cast<double>(e);
}

Mat conditionnee(int n, double cond, std::mt19937_64 &gen) { return Mat(conditionnees::conditionnee(n, cond, gen)); }

Mat aleatoire(int colonnes, int n, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat b(constructMatrice(colonnes, n, 0.0));
    for (int j = 0; j < colonnes; j++)
        for (int i = 0; i < n; i++) b->values[j][i] = u(gen);
    return b;
}

// One seeded system with its exact solutions, the refined answer and
// resolutionLUPivot's.
struct Systeme {
    int n;
    double cond;
    Mat A, b, x, xPivot;
    std::vector<bornesErreur> bornes;
    std::vector<VecQ> exactes;
};

constexpr int kSecondsMembres = 3;

const std::vector<Systeme> &systemes() {
    static const std::vector<Systeme> tous = [] {
        std::vector<Systeme> s;
        std::mt19937_64 gen(20261225);
        for (int n : {5, 30, 100, 300})
            for (double cond : {1e0, 1e2, 1e4, 1e6, 1e8, 1e10}) {
                Systeme y{n, cond, conditionnee(n, cond, gen), aleatoire(kSecondsMembres, n, gen), nullptr, nullptr, {}, {}};
                y.bornes.resize(kSecondsMembres);
                y.x.reset(resolutionRaffinee(y.A.get(), y.b.get(), y.bornes.data(), nullptr));
                y.xPivot.reset(resolutionLUPivot(y.A.get(), y.b.get()));
                const SolveurQuad quad(y.A.get());
                for (int j = 0; j < kSecondsMembres; j++) y.exactes.push_back(quad.resoudre(y.b->values[j]));
                s.push_back(std::move(y));
            }
        return s;
    }();
    return tous;
}

TEST(RefinedSolveTest, AnswerWithinTwoUlpsOfTheExactSolution) {
    long entrees = 0, raffinees = 0, pivotees = 0;
    for (const Systeme &s : systemes()) {
        ASSERT_NE(s.x, nullptr) << "n=" << s.n << " cond=" << s.cond;
        for (int j = 0; j < kSecondsMembres; j++) {
            entrees += s.n;
            raffinees += erreurs(s.x->values[j], s.exactes[j]).dansDeuxUlps;
            pivotees += erreurs(s.xPivot->values[j], s.exactes[j]).dansDeuxUlps;
        }
    }
    std::printf("within 2 ulps: refined %ld of %ld, resolutionLUPivot %ld\n", raffinees, entrees, pivotees);
    EXPECT_GE(raffinees, 0.99 * entrees);
}

// Never below the true error; on well-conditioned systems at most 100 times
// above it, or above the bound's floor where the error is below that.
TEST(RefinedSolveTest, BoundsCoverTheTrueErrorAndStayClose) {
    double pireNormale = 0, pireComposantes = 0, surErreur = 0;
    for (const Systeme &s : systemes())
        for (int j = 0; j < kSecondsMembres; j++) {
            const Erreurs e = erreurs(s.x->values[j], s.exactes[j]);
            const bornesErreur &b = s.bornes[static_cast<std::size_t>(j)];
            const std::string ou = "n=" + std::to_string(s.n) + " cond=" + std::to_string(s.cond) +
                                   " column " + std::to_string(j);
            EXPECT_GE(b.borneNormale, e.normale) << ou;
            EXPECT_GE(b.borneComposantes, e.composantes) << ou;
            EXPECT_LE(b.borneNormale, 1.0) << ou;
            EXPECT_LE(b.borneComposantes, 1.0) << ou;
            if (s.cond > 1e3) continue;
            const double plancher = std::max(10.0, std::sqrt(static_cast<double>(s.n))) * kEps;
            const double surN = b.borneNormale / std::max(e.normale, plancher);
            const double surC = b.borneComposantes / std::max(e.composantes, plancher);
            EXPECT_LE(surN, 100.0) << ou;
            EXPECT_LE(surC, 100.0) << ou;
            pireNormale = std::max(pireNormale, surN);
            pireComposantes = std::max(pireComposantes, surC);
            if (e.normale > 0) surErreur = std::max(surErreur, b.borneNormale / e.normale);
        }
    std::printf("cond <= 1e3, bound over max(error, floor): normwise %.3g, componentwise %.3g at most; "
                "normwise bound over a nonzero error: %.3g at most\n",
                pireNormale, pireComposantes, surErreur);
}

TEST(RefinedSolveTest, BackwardErrorIsOettliPragersAndStepsAreFew) {
    for (const Systeme &s : systemes())
        for (int j = 0; j < kSecondsMembres; j++) {
            const bornesErreur &b = s.bornes[static_cast<std::size_t>(j)];
            const double quad = erreurArriereQuad(s.A.get(), s.b->values[j], s.x->values[j]);
            const std::string ou = "n=" + std::to_string(s.n) + " cond=" + std::to_string(s.cond);
            if (quad < 1e-30)
                EXPECT_LT(b.erreurArriere, 1e-30) << ou;
            else
                EXPECT_TRUE(b.erreurArriere >= quad / 2 && b.erreurArriere <= quad * 2)
                    << ou << ": " << b.erreurArriere << " against " << quad;
            // An answer within an ulp has a backward error of about the unit roundoff.
            EXPECT_LE(b.erreurArriere, 4 * s.n * kEps) << ou;
            EXPECT_GE(b.etapes, 1) << ou;
            EXPECT_LE(b.etapes, 10) << ou;
        }
}

// What a call reported through the receiver with codes.
struct Rapport {
    bool resultat;
    solveursErreur detail;
    std::string texte;
};
void recevoir(void *contexte, int, const char *message) { *static_cast<std::string *>(contexte) += message; }
Rapport rapport(const std::function<matrice *()> &appel) {
    std::string texte;
    setMessagerieCodee(recevoir, &texte);
    matrice *m = appel();
    const solveursErreur d = detailErreur();
    setMessagerieCodee(nullptr, nullptr);
    freeMatrice(m);
    return {m != nullptr, d, texte};
}

TEST(RefinedSolveTest, RefusalsAreResolutionLUPivots) {
    const Mat carre = lignes({{4, 2}, {2, 5}});
    const Mat large = lignes({{1, 2, 3}, {4, 5, 6}});
    const Mat singuliere = lignes({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}});
    const Mat b2 = colonne({1, 2}), b3 = colonne({1, 2, 3});
    const Mat sansColonne(constructMatrice(0, 2, 0.0));
    struct Cas {
        const char *nom;
        const matrice *A, *b;
        int code;
    } const cas[] = {
        {"A null", nullptr, b2.get(), SOLVEURS_ARGUMENT_NUL},
        {"b null", carre.get(), nullptr, SOLVEURS_ARGUMENT_NUL},
        {"A not square", large.get(), b2.get(), SOLVEURS_FORME},
        {"rows of b", carre.get(), b3.get(), SOLVEURS_FORME},
        {"b without a column", carre.get(), sansColonne.get(), SOLVEURS_FORME},
        {"singular", singuliere.get(), b3.get(), SOLVEURS_SINGULIERE},
    };
    for (const Cas &c : cas) {
        bornesErreur bornes{};
        double rcond = -1;
        const Rapport r = rapport([&] { return resolutionRaffinee(c.A, c.b, &bornes, &rcond); });
        const Rapport p = rapport([&] { return resolutionLUPivot(c.A, c.b); });
        EXPECT_FALSE(r.resultat) << c.nom;
        EXPECT_EQ(r.detail.code, c.code) << c.nom;
        EXPECT_EQ(r.detail.code, p.detail.code) << c.nom;
        EXPECT_EQ(r.detail.etape, p.detail.etape) << c.nom;
        EXPECT_EQ(r.texte, p.texte) << c.nom;
        EXPECT_FALSE(r.texte.empty()) << c.nom;
        EXPECT_EQ(rcond, -1) << c.nom;
    }
    EXPECT_GT(rapport([&] { return resolutionRaffinee(singuliere.get(), b3.get(), nullptr, nullptr); }).detail.etape, 0);
}

// Systems whose answers are known exactly (1/3 rounded for the order 1):
// the refinement must end on them.
TEST(RefinedSolveTest, ExactAnswersComeOutExact) {
    std::mt19937_64 gen(5);
    const Mat unite(id(40));
    const Mat bUnite = aleatoire(2, 40, gen);
    const Mat entiers = lignes({{4, 1, 0, 2}, {1, 3, 1, 0}, {0, 1, 2, -1}, {2, 0, -1, 5}});
    const Mat bEntiers(multiply(entiers.get(), colonne({1, -2, 3, -4}).get()));
    const Mat un = lignes({{3}});
    const Mat bUn = colonne({1});
    struct Cas {
        const char *nom;
        const matrice *A, *b;
        support::Rows x;
    } const cas[] = {
        {"identity", unite.get(), bUnite.get(), support::rangees(bUnite.get())},
        {"integers", entiers.get(), bEntiers.get(), {{1}, {-2}, {3}, {-4}}},
        {"order 1", un.get(), bUn.get(), {{1.0 / 3.0}}},
    };
    for (const Cas &c : cas) {
        std::vector<bornesErreur> bornes(static_cast<std::size_t>(c.b->size_x));
        double rc = 0;
        const Mat x(resolutionRaffinee(c.A, c.b, bornes.data(), &rc));
        ASSERT_NE(x, nullptr) << c.nom;
        EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES) << c.nom;
        EXPECT_TRUE(support::cellules(x.get(), c.b->size_x, c.b->size_y, c.x)) << c.nom;
        const double plancher = std::max(10.0, std::sqrt(static_cast<double>(c.A->size_x))) * kEps;
        for (int j = 0; j < c.b->size_x; j++) {
            const bornesErreur &b = bornes[static_cast<std::size_t>(j)];
            EXPECT_EQ(b.erreurArriere, erreurArriereQuad(c.A, c.b->values[j], x->values[j])) << c.nom;
            EXPECT_EQ(b.borneNormale, plancher) << c.nom;
            EXPECT_EQ(b.borneComposantes, plancher) << c.nom;
        }
        EXPECT_EQ(support::bits(rc), support::bits(rcond(c.A))) << c.nom;
    }
}

TEST(RefinedSolveTest, OrderZeroGivesAnEmptyAnswer) {
    const Mat A(constructMatrice(0, 0, 0.0)), b(constructMatrice(2, 0, 0.0));
    bornesErreur bornes[2];
    double rcond = 0;
    const Mat x(resolutionRaffinee(A.get(), b.get(), bornes, &rcond));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->size_x, 2);
    EXPECT_EQ(x->size_y, 0);
    EXPECT_EQ(rcond, 1.0);
    for (const bornesErreur &e : bornes) {
        EXPECT_EQ(e.erreurArriere, 0.0);
        EXPECT_LE(e.borneNormale, 1.0);
        EXPECT_EQ(e.etapes, 1);
    }
}

// Each column of b solved alone gives the same bits, bounds included, and
// without bornes or rcondA the answer is the same.
TEST(RefinedSolveTest, ColumnsAreSolvedAsAlone) {
    std::mt19937_64 gen(11);
    const Mat A = conditionnee(50, 1e6, gen);
    const Mat b = aleatoire(4, 50, gen);
    std::vector<bornesErreur> bornes(4);
    const Mat x(resolutionRaffinee(A.get(), b.get(), bornes.data(), nullptr));
    ASSERT_NE(x, nullptr);
    const Mat sansBornes(resolutionRaffinee(A.get(), b.get(), nullptr, nullptr));
    EXPECT_TRUE(support::memesBits(x.get(), sansBornes.get()));
    for (int j = 0; j < 4; j++) {
        Mat bj(constructMatrice(1, 50, 0.0));
        std::copy(b->values[j], b->values[j] + 50, bj->values[0]);
        bornesErreur seule{};
        const Mat xj(resolutionRaffinee(A.get(), bj.get(), &seule, nullptr));
        ASSERT_NE(xj, nullptr);
        for (int i = 0; i < 50; i++) EXPECT_EQ(support::bits(xj->values[0][i]), support::bits(x->values[j][i])) << j;
        EXPECT_EQ(support::bits(seule.erreurArriere), support::bits(bornes[j].erreurArriere));
        EXPECT_EQ(support::bits(seule.borneNormale), support::bits(bornes[j].borneNormale));
        EXPECT_EQ(support::bits(seule.borneComposantes), support::bits(bornes[j].borneComposantes));
        EXPECT_EQ(seule.etapes, bornes[j].etapes);
    }
}

TEST(RefinedSolveTest, SingularToWorkingPrecisionGivesAnAnswerWithoutDigits) {
    // rcond about 2^-54: invertible, but below the unit roundoff.
    const Mat A = lignes({{1, 1}, {1, 1 + 0x1p-52}});
    const Mat b = colonne({2, 2 + 0x1p-52});
    bornesErreur bornes{};
    double rcond = 0;
    const Mat x(resolutionRaffinee(A.get(), b.get(), &bornes, &rcond));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(derniereErreur(), SOLVEURS_MAL_CONDITIONNEE);
    EXPECT_LT(rcond, kEps);
    EXPECT_GT(rcond, 0.0);
    EXPECT_EQ(bornes.borneNormale, 1.0);
    EXPECT_EQ(bornes.borneComposantes, 1.0);
    EXPECT_TRUE(std::isfinite(x->values[0][0]) && std::isfinite(x->values[0][1]));
}

// A and b scaled by 2^1000: entries past 2^995, whose halves are cut on a
// scaled copy; the answer must keep the bits of the unscaled system.
TEST(RefinedSolveTest, EntriesNearOverflowKeepTheUnscaledBits) {
    std::mt19937_64 gen(3);
    const Mat A = conditionnee(40, 1e4, gen);
    const Mat b = aleatoire(1, 40, gen);
    Mat grandA(copy(A.get())), grandB(copy(b.get()));
    for (int j = 0; j < 40; j++) {
        for (int i = 0; i < 40; i++) grandA->values[j][i] *= 0x1p1000;
        grandB->values[0][j] *= 0x1p1000;
    }
    bornesErreur petit{}, grand{};
    const Mat x(resolutionRaffinee(A.get(), b.get(), &petit, nullptr));
    const Mat y(resolutionRaffinee(grandA.get(), grandB.get(), &grand, nullptr));
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(support::memesBits(x.get(), y.get()));
    EXPECT_EQ(petit.etapes, grand.etapes);
    EXPECT_EQ(support::bits(petit.borneNormale), support::bits(grand.borneNormale));
    EXPECT_EQ(support::bits(petit.erreurArriere), support::bits(grand.erreurArriere));
    const VecQ exacte = SolveurQuad(A.get()).resoudre(b->values[0]);
    EXPECT_EQ(erreurs(y->values[0], exacte).dansDeuxUlps, 40);
}

// (|A^-1|.(|A|.|x| + |b|))_i: what a relative change of 1 in A's and b's
// entries can move x_i by, A^-1 from the __float128 factors.
VecQ sensibilites(const matrice *A, const double *b, const VecQ &x) {
    const int n = A->size_x;
    const SolveurQuad quad(A);
    VecQ poids(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; i++) {
        poids[i] = absQ(b[i]);
        for (int j = 0; j < n; j++) poids[i] += absQ(A->values[j][i] * x[j]);
    }
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; j++) {
        e[j] = 1.0;
        const VecQ colonneInverse = quad.resoudre(e.data());
        e[j] = 0.0;
        for (int i = 0; i < n; i++) s[i] += absQ(colonneInverse[i]) * poids[j];
    }
    return s;
}

// b = A.x0 for x0's entries 1, 0.1, 0.01, ... in __float128, rounded once.
Mat etendue(const matrice *A) {
    const int n = A->size_x;
    Mat b(constructMatrice(1, n, 0.0));
    for (int i = 0; i < n; i++) {
        Q s = 0;
        for (int j = 0; j < n; j++) s += static_cast<Q>(A->values[j][i]) * std::pow(10.0, -j);
        b->values[0][i] = static_cast<double>(s);
    }
    return b;
}

// x's entries from 1 down to 1e-20, each accurate to its last bits as far
// as a residual in twice the working precision can tell them (past 1e-16
// of x's largest, the large entries' trailing bits are needed).
TEST(RefinedSolveTest, EntriesOfWidelyDifferentMagnitudesAreAccurateEach) {
    std::mt19937_64 gen(17);
    const int n = 21;
    int entrees = 0, proches = 0;
    for (int essai = 0; essai < 8; essai++) {
        const Mat A = conditionnee(n, 10.0, gen);
        const Mat b = etendue(A.get());
        bornesErreur bornes{};
        const Mat x(resolutionRaffinee(A.get(), b.get(), &bornes, nullptr));
        ASSERT_NE(x, nullptr);
        const VecQ exacte = SolveurQuad(A.get()).resoudre(b->values[0]);
        const VecQ sensible = sensibilites(A.get(), b->values[0], exacte);
        for (int i = 0; i < n; i++) {
            const Q d = absQ(x->values[0][i] - exacte[i]);
            proches += d <= 2 * ulp(exacte[i]) + n * 0x1p-106 * sensible[i];
        }
        entrees += n;
        const Erreurs e = erreurs(x->values[0], exacte);
        EXPECT_GE(bornes.borneComposantes, e.composantes) << essai;
        EXPECT_LE(bornes.borneComposantes, 1e-12) << essai;
    }
    EXPECT_EQ(proches, entrees);
}

// With its trailing part, x is held in two doubles; the answer is their
// sum rounded: the exact solution rounded to the nearest double, entry by
// entry, wherever the residual in twice the precision can tell it (entries
// from 1 down to 1e-12, the large ones needing their trailing bits).
TEST(RefinedSolveTest, WithTheTrailingPartTheAnswerIsTheExactSolutionRounded) {
    std::mt19937_64 gen(23);
    const int n = 13;
    int entrees = 0, arrondies = 0;
    for (int essai = 0; essai < 64; essai++) {
        const Mat A = conditionnee(n, 1e4, gen);
        const Mat b = etendue(A.get());
        const Mat x(resolutionRaffinee(A.get(), b.get(), nullptr, nullptr));
        ASSERT_NE(x, nullptr);
        const VecQ exacte = SolveurQuad(A.get()).resoudre(b->values[0]);
        for (int i = 0; i < n; i++) arrondies += x->values[0][i] == static_cast<double>(exacte[i]);
        entrees += n;
    }
    std::printf("the exact solution rounded: %d of %d entries\n", arrondies, entrees);
    EXPECT_GE(arrondies, entrees * 99 / 100);
}

// The residual kernel alone, on rows that cancel (b is A.x rounded once):
// b - A.x to the last bits, against the residual in __float128 (each
// product exact there), with and without a trailing part of x.
TEST(ResidualTest, RowsThatCancelGiveTheExactResidualRounded) {
    std::mt19937_64 gen(29);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    long entrees = 0, justes = 0;
    for (int n : {1, 2, 7, 33, 130}) {
        for (bool queue : {false, true}) {
            Mat A(constructMatrice(n, n, 0.0));
            std::vector<double> x(n), t(n), b(n), r(n), absolu(n);
            for (int j = 0; j < n; j++) {
                for (int i = 0; i < n; i++) A->values[j][i] = u(gen) * std::ldexp(1.0, static_cast<int>(gen() % 20) - 10);
                x[j] = u(gen);
                t[j] = queue ? x[j] * 0x1p-60 * u(gen) : 0.0;
            }
            std::vector<Q> exact(n);
            for (int i = 0; i < n; i++) {
                Q s = 0, somme = 0;
                for (int j = 0; j < n; j++) {
                    s += static_cast<Q>(A->values[j][i]) * (static_cast<Q>(x[j]) + static_cast<Q>(t[j]));
                    somme += absQ(static_cast<Q>(A->values[j][i]) * x[j]);
                }
                b[i] = static_cast<double>(s);
                exact[i] = static_cast<Q>(b[i]) - s;
                // What the sum's own roundings in __float128 leave.
                absolu[i] = static_cast<double>(somme);
            }
            std::vector<double> sommes = absolu;
            ASSERT_TRUE(solveurs::kernels::residu(n, A->values, x.data(), queue ? t.data() : nullptr, b.data(), r.data(),
                                                  absolu.data()));
            for (int i = 0; i < n; i++) {
                const Q ecart = absQ(static_cast<Q>(r[i]) - exact[i]);
                justes += ecart <= ulp(exact[i]) + 4 * n * 0x1p-104 * static_cast<Q>(sommes[i]);
            }
            entrees += n;
        }
    }
    EXPECT_EQ(justes, entrees);
}

}  // namespace
