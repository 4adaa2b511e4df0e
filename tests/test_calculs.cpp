// solveurs tests: the solvers' documented cases, the shapes they refuse, and
// residual checks on random well-conditioned systems.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support.h"

using support::caseInvalide;
using support::colonne;
using support::erreurs;
using support::lignes;
using support::Mat;
using support::memesBits;
using support::Paire;
using support::rangees;
using Rows = std::vector<std::vector<double>>;

namespace {

// Both as an input cell and as an expected value, a NaN is unequal to itself, so EXPECT_EQ on rows
// holding one would fail. Tests that expect NaN use std::isnan or memesRangees instead.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// These texts are compared byte for byte with the captured stderr, final newline included. Where a
// case expects several warnings the constants are concatenated, so the order of emission is
// checked too.
const std::string kPasInf = "L n'est pas triangulaire inférieure.\n";
const std::string kPasSup = "L n'est pas triangulaire supérieure.\n";
const std::string kLignes = "L et b n'ont pas le même nombre de lignes.\n";
const std::string kSansColonne = "b n'a aucune colonne.\n";

Rows vecteur(const matrice *m) { return rangees(m); }

// A solver call with one matrix and one right-hand side.
using Solveur = std::function<matrice *(const matrice *, const matrice *)>;

// One row of a solver table. The case owns its matrices through Mat, while the solver receives raw
// pointers, so a solver that freed or kept an argument would clash with that ownership.
struct CasSolve {
    const char *nom;
    Solveur f;
    Mat A, b;
    bool resultat;         // whether a result is expected
    Rows attendu;          // its rows, when given
    std::string messages;  // exact stderr
};

// Runs a table of solver cases: each call is made with stderr captured, then the message, the
// presence of a result, its rows and the state of the arguments are checked in turn. The checks
// are EXPECT, so one failing case does not hide the next, and the trace names the case.
void verifier(std::vector<CasSolve> &cas) {
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Taken before the call and outside the capture: they are the reference for the
        // borrowed-argument checks below.
        Mat A0(copy(c.A.get())), b0(copy(c.b.get()));
        Mat r;
        EXPECT_EQ(erreurs([&] { r.reset(c.f(c.A.get(), c.b.get())); }), c.messages);
        EXPECT_EQ(r != nullptr, c.resultat);
        // An empty attendu skips the comparison, since the refusals have no rows to give. For the
        // empty systems, a case therefore checks that a result exists but not its shape.
        if (r != nullptr && !c.attendu.empty()) {
            // Doubles are compared exactly, so expected values have to be representable or written
            // as an expression that rounds the same way, such as -1.0 / 3.
            EXPECT_EQ(vecteur(r.get()), c.attendu);
        }
        // Arguments are only borrowed.
        EXPECT_TRUE(memesBits(c.A.get(), A0.get()));
        EXPECT_TRUE(memesBits(c.b.get(), b0.get()));
    }
}

// ---------------------------------------------------------------------------
// Triangular solves

TEST(TriangularSolveTest, DocumentedCases) {
    std::vector<CasSolve> cas;
    cas.push_back({"inf_1x1", solinf, lignes({{4}}), colonne({2}), true, {{0.5}}, ""});
    cas.push_back({"sup_1x1", solsup, lignes({{4}}), colonne({2}), true, {{0.5}}, ""});
    // The right-hand side has one column and no row. Its row count matches the empty matrix and it
    // does have a column, so neither warning is due.
    cas.push_back({"inf_empty", solinf, Mat(constructMatrice(0, 0, 0)), Mat(constructMatrice(1, 0, 0)), true, {}, ""});
    cas.push_back({"inf_empty_b_with_rows", solinf, Mat(constructMatrice(0, 0, 0)), colonne({1}), true, {}, kLignes});
    cas.push_back({"sup_empty_b_with_rows", solsup, Mat(constructMatrice(0, 0, 0)), colonne({1}), true, {}, kLignes});
    cas.push_back({"inf_diagonal", solinf, lignes({{2, 0}, {0, 4}}), colonne({1, 1}), true, {{0.5}, {0.25}}, ""});
    cas.push_back({"sup_diagonal", solsup, lignes({{2, 0}, {0, 4}}), colonne({1, 1}), true, {{0.5}, {0.25}}, ""});
    // Forward substitution: 2 / 2 = 1, then (3 - 1 * 1) / 1 = 2.
    cas.push_back({"inf_lower", solinf, lignes({{2, 0}, {1, 1}}), colonne({2, 3}), true, {{1}, {2}}, ""});
    // Back substitution starts from the last row: 4 / 2 = 2, then (3 - 1 * 2) / 1 = 1.
    cas.push_back({"sup_upper", solsup, lignes({{1, 1}, {0, 2}}), colonne({3, 4}), true, {{1}, {2}}, ""});
    cas.push_back({"inf_refuses_upper_cell", solinf, lignes({{1, 1}, {0, 1}}), colonne({1, 1}), false, {}, kPasInf});
    // A NaN above the diagonal counts as a nonzero cell, so the triangular check has to be one
    // that a NaN fails.
    cas.push_back({"inf_refuses_nan_above", solinf, lignes({{1, kNaN}, {0, 1}}), colonne({1, 1}), false, {}, kPasInf});
    // b has one row against two in the matrix, yet the shape message stands alone: solinf refuses
    // the matrix before it compares row counts. solsup differs, as sup_non_square_rows_differ
    // shows with both messages.
    cas.push_back({"inf_refuses_non_square_alone", solinf, lignes({{1, 0, 0}, {1, 1, 0}}), colonne({1}), false, {},
                   kPasInf});
    // The full matrix: a warning, then the solution of its upper triangle.
    cas.push_back({"sup_full", solsup, lignes({{1, 1}, {5, 2}}), colonne({3, 4}), true, {{1}, {2}}, kPasSup});
    // Only the first column of b is solved. The 9s leave no trace in the result, which has a
    // single column, and no warning is given.
    cas.push_back({"b_with_two_columns", solinf, lignes({{2, 0}, {1, 1}}), lignes({{2, 9}, {3, 9}}), true,
                   {{1}, {2}}, ""});
    // A b that is too long is tolerated with a warning and its extra row, 99, is ignored. A b that
    // is too short is refused further down, because the solve would run past its end.
    cas.push_back({"b_longer", solsup, lignes({{1, 1}, {0, 2}}), colonne({3, 4, 99}), true, {{1}, {2}}, kLignes});
    // Division by a zero diagonal follows IEEE rules and is not reported: 1 / 0 = inf, then (1 - 1
    // * inf) / 1 = -inf.
    cas.push_back({"zero_diagonal_inf", solinf, lignes({{0, 0}, {1, 1}}), colonne({1, 1}), true, {{kInf}, {-kInf}},
                   ""});
    // Shapes that would read outside a matrix: no result.
    cas.push_back({"sup_non_square", solsup, lignes({{1, 1, 1}, {0, 1, 1}}), colonne({1, 1}), false, {}, kPasSup});
    cas.push_back({"sup_non_square_rows_differ", solsup, lignes({{1, 1, 1}, {0, 1, 1}}), colonne({1, 1, 1}), false, {},
                   kPasSup + kLignes});
    cas.push_back({"inf_b_short", solinf, lignes({{1, 0}, {0, 1}}), colonne({1}), false, {}, kLignes});
    cas.push_back({"sup_b_short", solsup, lignes({{1, 0}, {0, 1}}), colonne({1}), false, {}, kLignes});
    // Zero columns but two rows: the row counts agree, which isolates the missing-column message.
    // The next case has no rows either and gets both messages, row count first.
    cas.push_back({"inf_b_no_column", solinf, lignes({{1, 0}, {0, 1}}), Mat(constructMatrice(0, 2, 0)), false, {},
                   kSansColonne});
    cas.push_back({"sup_b_no_column_no_rows", solsup, lignes({{1}}), Mat(constructMatrice(0, 0, 0)), false, {},
                   kLignes + kSansColonne});
    verifier(cas);
}

// Back substitution runs upwards, so the later entries are those of the rows above. The last
// unknown is 1 / 1 = 1, the middle one is 0 / 0, and the first one subtracts that NaN.
TEST(TriangularSolveTest, ZeroDiagonalPoisonsEveryLaterEntry) {
    Mat U = lignes({{1, 1, 1}, {0, 0, 1}, {0, 0, 1}});
    // The temporary made by colonne lives until the end of this full expression, so its pointer is
    // valid for the whole call. Cells are addressed as values[column][row], hence values[0][2] for
    // the third unknown.
    Mat r(solsup(U.get(), colonne({1, 1, 1}).get()));
    EXPECT_EQ(r->values[0][2], 1.0);
    EXPECT_TRUE(std::isnan(r->values[0][1]));  // (1 - 1) / 0
    EXPECT_TRUE(std::isnan(r->values[0][0]));
}

// ---------------------------------------------------------------------------
// Cholesky

struct CasFacteur {
    const char *nom;
    Mat B;
    Rows attendu;
    std::string messages;
};

TEST(CholeskyTest, DocumentedFactors) {
    std::vector<CasFacteur> cas;
    // sqrt(4) = 2, then 2 / 2 = 1 below it, then sqrt(5 - 1 * 1) = 2. The cell above the diagonal
    // comes back as zero. The two following cases change just that upper input cell and expect the
    // same factor.
    cas.push_back({"two", lignes({{4, 2}, {2, 5}}), {{2, 0}, {1, 2}}, ""});
    cas.push_back({"upper_never_read", lignes({{4, 99}, {2, 5}}), {{2, 0}, {1, 2}}, ""});
    cas.push_back({"nan_upper_never_read", lignes({{4, kNaN}, {2, 5}}), {{2, 0}, {1, 2}}, ""});
    cas.push_back({"one", lignes({{9}}), {{3}}, ""});
    cas.push_back({"diagonal", lignes({{4, 0, 0}, {0, 9, 0}, {0, 0, 16}}), {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, ""});
    // The order of the factorization is the number of columns, here 2. The row beyond it comes
    // back as it was given, without a message.
    cas.push_back({"more_rows", lignes({{4, 2}, {2, 5}, {6, 7}}), {{2, 0}, {1, 2}, {6, 7}}, ""});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat B0(copy(c.B.get()));
        Mat L;
        EXPECT_EQ(erreurs([&] { L.reset(Cholesky(c.B.get())); }), c.messages);
        EXPECT_EQ(rangees(L.get()), c.attendu);
        EXPECT_TRUE(memesBits(c.B.get(), B0.get()));
    }
}

// A matrix that is not positive definite is not refused: the caller has to look for NaN in the
// factor. For {{1, 2}, {2, 1}} the second pivot is sqrt(1 - 2 * 2), the root of -3. With a zero
// first pivot, 0 / 0 makes the cell below NaN, which then spreads to the second pivot.
TEST(CholeskyTest, NotPositiveDefiniteGivesNaNSilently) {
    // l21 is the expected value of the cell below the first pivot and is read just when l21nan is
    // false; the 0 in the second case is a filler.
    struct Cas { const char *nom; Mat B; double l21; bool l22nan; bool l21nan; };
    std::vector<Cas> cas;
    cas.push_back({"indefinite", lignes({{1, 2}, {2, 1}}), 2.0, true, false});
    cas.push_back({"zero_first_pivot", lignes({{0, 0}, {0, 1}}), 0, true, true});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat L;
        EXPECT_EQ(erreurs([&] { L.reset(Cholesky(c.B.get())); }), "");
        // Column 1, row 0 is the cell above the diagonal, cleared even when the pivots fail.
        EXPECT_EQ(L->values[1][0], 0.0);
        EXPECT_EQ(std::isnan(L->values[1][1]), c.l22nan);
        EXPECT_EQ(std::isnan(L->values[0][1]), c.l21nan);
        if (!c.l21nan) {
            EXPECT_EQ(L->values[0][1], c.l21);
        }
    }
}

// The order is the number of columns, 3, but the matrix has two rows. The accesses to the third
// row are refused one by one with a message and the factorization goes on, so the two real rows
// still get their factor: 2, then 1 and 2, with zeros above the diagonal.
TEST(CholeskyTest, MoreColumnsThanRowsReportsEachMissingCell) {
    Mat B = lignes({{4, 7, 8}, {2, 5, 9}});
    Mat L;
    std::string err = erreurs([&] { L.reset(Cholesky(B.get())); });
    EXPECT_EQ(rangees(L.get()), (Rows{{2, 0, 0}, {1, 2, 0}}));
    // Every access to row 3 (zero-based y = 2) is refused, in the order of
    // the reads and writes of each update.
    auto m = [](int x) { return caseInvalide(x, 2, 3, 2); };
    // One refused read of the cell and one refused write of the quotient. The divisor A(1,1) lies
    // inside the matrix and adds no message.
    const std::string colonne1 = m(0) + m(0);                              // A(3,1) / A(1,1)
    // The subtraction reads A(3,2) and A(3,1), then writes A(3,2); the division reads and writes
    // A(3,2) again. That makes five messages, A(2,1) and A(2,2) being valid cells.
    const std::string colonne2 = m(1) + m(0) + m(1) + m(1) + m(1);         // A(3,2) - A(2,1)A(3,1), / A(2,2)
    // For k = 1 and k = 2 the update reads A(3,3), reads A(3,k) once although it is squared, and
    // writes A(3,3). The root adds one read and one write, so eight messages here and fifteen in
    // all. Reordering or caching accesses in Cholesky changes this text.
    const std::string colonne3 = m(2) + m(0) + m(2) + m(2) + m(1) + m(2)   // A(3,3) - A(3,k)^2
                                 + m(2) + m(2);                            // sqrt
    EXPECT_EQ(err, colonne1 + colonne2 + colonne3);
}

TEST(CholeskySolveTest, DocumentedCases) {
    std::vector<CasSolve> cas;
    // With the factor {{2, 0}, {1, 2}}, the forward solve gives 2 / 2 = 1 and (7 - 1) / 2 = 3. The
    // backward solve with its transpose gives 3 / 2 = 1.5 and (1 - 1.5) / 2 = -0.25.
    cas.push_back({"two", ResolutionCholesky, lignes({{4, 2}, {2, 5}}), colonne({2, 7}), true, {{-0.25}, {1.5}}, ""});
    cas.push_back({"one", ResolutionCholesky, lignes({{4}}), colonne({2}), true, {{0.5}}, ""});
    cas.push_back({"empty", ResolutionCholesky, Mat(constructMatrice(0, 0, 0)), Mat(constructMatrice(1, 0, 0)), true,
                   {}, ""});
    cas.push_back({"empty_b_with_rows", ResolutionCholesky, Mat(constructMatrice(0, 0, 0)), colonne({1}), true, {},
                   kLignes});
    // Two triangular solves run but a single warning is expected: the intermediate vector already
    // has the order of the matrix, so the second solve finds matching rows.
    cas.push_back({"b_longer", ResolutionCholesky, lignes({{4, 2}, {2, 5}}), colonne({2, 7, 5}), true,
                   {{-0.25}, {1.5}}, kLignes});
    cas.push_back({"not_square", ResolutionCholesky, lignes({{4, 2}, {2, 5}, {6, 7}}), colonne({1, 1, 1}), false, {},
                   kPasInf});
    cas.push_back({"b_short", ResolutionCholesky, lignes({{4, 2}, {2, 5}}), colonne({1}), false, {}, kLignes});
    cas.push_back({"b_no_column", ResolutionCholesky, lignes({{4, 2}, {2, 5}}), Mat(constructMatrice(0, 2, 0)), false,
                   {}, kSansColonne});
    verifier(cas);
}

// ---------------------------------------------------------------------------
// LU

TEST(FactLUTest, DocumentedFactors) {
    struct Cas { const char *nom; Mat A; Rows L, U; std::string messages; };
    std::vector<Cas> cas;
    cas.push_back({"one", lignes({{5}}), {{1}}, {{5}}, ""});
    // The multiplier is 6 / 4 = 1.5 and the second pivot 3 - 1.5 * 3 = -1.5. L carries ones on its
    // diagonal, and U holds the pivots.
    cas.push_back({"two", lignes({{4, 3}, {6, 3}}), {{1, 0}, {1.5, 1}}, {{4, 3}, {0, -1.5}}, ""});
    cas.push_back({"identity", lignes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ""});
    // FactLU does not exchange rows. The zero pivot gives the multiplier 1 / 0 = inf and the
    // second pivot 0 - inf * 1 = -inf, with no message.
    cas.push_back({"exchange", lignes({{0, 1}, {1, 0}}), {{1, 0}, {kInf, 1}}, {{0, 1}, {0, -kInf}}, ""});
    // The factors have the order of the column count, 3, so the absent third row is asked for cell
    // by cell and reported three times. It counts as zeros: L gets an identity row and U a zero
    // row.
    cas.push_back({"fewer_rows", lignes({{2, 1, 1}, {4, 3, 3}}), {{1, 0, 0}, {2, 1, 0}, {0, 0, 1}},
                   {{2, 1, 1}, {0, 1, 1}, {0, 0, 0}},
                   caseInvalide(0, 2, 3, 2) + caseInvalide(1, 2, 3, 2) + caseInvalide(2, 2, 3, 2)});
    // The row beyond the column count is dropped from both factors without a message, whereas
    // Cholesky keeps such a row.
    cas.push_back({"more_rows", lignes({{4, 3}, {6, 3}, {7, 7}}), {{1, 0}, {1.5, 1}}, {{4, 3}, {0, -1.5}}, ""});
    cas.push_back({"no_column", Mat(constructMatrice(0, 2, 0)), {}, {},
                   caseInvalide(-1, -1, 0, 2) + caseInvalide(-1, -1, 0, 0)});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Paire p;
        EXPECT_EQ(erreurs([&] { p.reset(FactLU(c.A.get())); }), c.messages);
        // ASSERT rather than EXPECT, because the next lines dereference the pair.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(rangees(p.get()[0]), c.L);
        EXPECT_EQ(rangees(p.get()[1]), c.U);
    }
}

TEST(LUSolveTest, DocumentedCases) {
    // Goes through the two-step interface, factor then solve, so the same tables can check it
    // against resolutionLU. The pair is freed when the lambda returns, after the solution has been
    // built.
    auto viaPaire = [](const matrice *A, const matrice *b) {
        Paire p(FactLU(A));
        return resolutionLU2(p.get(), b);
    };
    std::vector<CasSolve> cas;
    cas.push_back({"one", resolutionLU, lignes({{4}}), colonne({2}), true, {{0.5}}, ""});
    cas.push_back({"zero_one", resolutionLU, lignes({{0}}), colonne({2}), true, {{kInf}}, ""});
    // L.y = b gives y = 1 and 2 - 1.5 * 1 = 0.5. U.x = y gives 0.5 / -1.5 = -1/3, then (1 + 1) / 4
    // = 0.5.
    cas.push_back({"two", resolutionLU, lignes({{4, 3}, {6, 3}}), colonne({1, 2}), true, {{0.5}, {-1.0 / 3}}, ""});
    cas.push_back({"two_by_pair", viaPaire, lignes({{4, 3}, {6, 3}}), colonne({1, 2}), true, {{0.5}, {-1.0 / 3}}, ""});
    cas.push_back({"b_longer", resolutionLU, lignes({{4, 3}, {6, 3}}), colonne({1, 2, 3}), true, {{0.5}, {-1.0 / 3}},
                   kLignes});
    cas.push_back({"b_short", resolutionLU, lignes({{4, 3}, {6, 3}}), colonne({1}), false, {}, kLignes});
    cas.push_back({"b_short_by_pair", viaPaire, lignes({{4, 3}, {6, 3}}), colonne({1}), false, {}, kLignes});
    cas.push_back({"b_no_column", resolutionLU, lignes({{4, 3}, {6, 3}}), Mat(constructMatrice(0, 2, 0)), false, {},
                   kSansColonne});
    verifier(cas);
}

// The matrix is invertible but its zero leading entry defeats a factorization without exchanges.
// From the infinite factors, y = (1, -inf), then -inf / -inf is NaN and reaches the other unknown.
// FactLUPivot handles the same matrix in PivotLUTest.
TEST(LUSolveTest, ExchangeMatrixGivesNaNEverywhere) {
    Mat A = lignes({{0, 1}, {1, 0}});
    Mat x(resolutionLU(A.get(), colonne({1, 2}).get()));
    EXPECT_TRUE(std::isnan(x->values[0][0]) && std::isnan(x->values[0][1]));
    Mat inv(inverse(A.get()));
    for (int c = 0; c < 2; c++)
        for (int r = 0; r < 2; r++) EXPECT_TRUE(std::isnan(inv->values[c][r]));
}

TEST(LUSolveTest, PairNotLowerTriangularGivesNoResult) {
    Mat L = lignes({{1, 5}, {0, 1}});
    Mat U = lignes({{1, 0}, {0, 1}});
    // A plain array that borrows the two matrices; L and U still free them, so resolutionLU2 must
    // not take ownership of the pair.
    matrice *pair[2] = {L.get(), U.get()};
    Mat r;
    EXPECT_EQ(erreurs([&] { r.reset(resolutionLU2(pair, colonne({1, 1}).get())); }), kPasInf);
    EXPECT_EQ(r, nullptr);
}

// Solving twice from the same pair must give identical bits, which would fail if a solve altered
// the factors. Matching resolutionLU bit for bit also requires both routes to do the same
// arithmetic in the same order, so a change to one has to be made to the other.
TEST(LUSolveTest, OnePairServesManyRightHandSides) {
    support::Aleatoire rnd(support::graine());
    Mat A = rnd.dominante(20);
    Paire p(FactLU(A.get()));
    for (int i = 0; i < 3; i++) {
        Mat b = rnd.remplie(1, 20);
        Mat un(resolutionLU2(p.get(), b.get()));
        Mat deux(resolutionLU2(p.get(), b.get()));
        Mat direct(resolutionLU(A.get(), b.get()));
        EXPECT_TRUE(memesBits(un.get(), deux.get()));
        EXPECT_TRUE(memesBits(un.get(), direct.get()));
    }
}

TEST(InverseTest, DocumentedCases) {
    struct Cas { const char *nom; Mat A; bool resultat; Rows attendu; std::string messages; };
    std::vector<Cas> cas;
    cas.push_back({"one", lignes({{4}}), true, {{0.25}}, ""});
    cas.push_back({"zero", lignes({{0}}), true, {{kInf}}, ""});
    cas.push_back({"two", lignes({{4, 3}, {6, 3}}), true, {{-0.5, 0.5}, {1, -2.0 / 3}}, ""});
    cas.push_back({"identity", lignes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), true, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ""});
    cas.push_back({"not_square", lignes({{1, 2, 3}, {4, 5, 6}}), false, {}, "Matrice non carrée"});
    cas.push_back({"empty", Mat(constructMatrice(0, 0, 0)), true, {},
                   caseInvalide(-1, -1, 0, 0) + caseInvalide(-1, -1, 0, 0)});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat inv;
        EXPECT_EQ(erreurs([&] { inv.reset(inverse(c.A.get())); }), c.messages);
        EXPECT_EQ(inv != nullptr, c.resultat);
        if (inv != nullptr) {
            EXPECT_EQ(rangees(inv.get()), c.attendu);
        }
    }
}

// ---------------------------------------------------------------------------
// Gaussian elimination

TEST(TrigGaussTest, DocumentedReductions) {
    struct Cas { const char *nom; Mat A, b; bool resultat; Rows A2, b2; std::string messages; };
    std::vector<Cas> cas;
    cas.push_back({"two", lignes({{2, 1}, {4, 3}}), colonne({3, 7}), true, {{2, 1}, {0, 1}}, {{3}, {1}}, ""});
    cas.push_back({"three", lignes({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}), colonne({1, 1, 1}), true,
                   {{1, 2, 3}, {0, -3, -6}, {0, 0, 1}}, {{1}, {-3}, {0}}, ""});
    cas.push_back({"pivot_half", lignes({{0.5, 1}, {1, 1}}), colonne({1, 1}), true, {{0.5, 1}, {0, -1}}, {{1}, {-1}},
                   ""});
    cas.push_back({"pivot_minus_half", lignes({{-0.5, 1}, {1, 1}}), colonne({1, 1}), true, {{-0.5, 1}, {0, 3}},
                   {{1}, {3}}, ""});
    cas.push_back({"pivot_threshold", lignes({{0.001, 1}, {1, 1}}), colonne({0, 0}), true, {{0.001, 1}, {0, -999}},
                   {{0}, {0}}, ""});
    cas.push_back({"pivot_below", lignes({{0.0005, 1}, {1, 1}}), colonne({1, 1}), false, {}, {}, "Pivot nul"});
    cas.push_back({"pivot_below_negative", lignes({{-0.0005, 1}, {1, 1}}), colonne({1, 1}), false, {}, {},
                   "Pivot nul"});
    cas.push_back({"pivot_null_later", lignes({{1, 2, 3}, {2, 4, 7}, {1, 1, 1}}), colonne({1, 1, 1}), false, {}, {},
                   "Pivot nul"});
    cas.push_back({"singular", lignes({{1, 2}, {2, 4}}), colonne({1, 3}), true, {{1, 2}, {0, 0}}, {{1}, {1}}, ""});
    cas.push_back({"one_zero", lignes({{0}}), colonne({5}), true, {{0}}, {{5}}, ""});
    cas.push_back({"more_rows", lignes({{2, 1}, {4, 3}, {9, 9}}), colonne({3, 7, 8}), true, {{2, 1}, {0, 1}, {9, 9}},
                   {{3}, {1}, {8}}, "A non carrée\n"});
    cas.push_back({"b_longer", lignes({{2, 1}, {4, 3}}), colonne({3, 7, 8}), true, {{2, 1}, {0, 1}},
                   {{3}, {1}, {8}}, "A et b n'ont pas le même nombre de lignes.\n"});
    cas.push_back({"b_two_columns", lignes({{2, 1}, {4, 3}}), lignes({{3, 5}, {7, 6}}), true, {{2, 1}, {0, 1}},
                   {{3, 5}, {1, 6}}, ""});
    cas.push_back({"empty", Mat(constructMatrice(0, 0, 0)), Mat(constructMatrice(1, 0, 0)), true, {}, {}, ""});
    // Shapes the elimination would leave its copies for: no result.
    cas.push_back({"fewer_rows", lignes({{1, 2, 3}, {4, 5, 6}}), colonne({1, 1}), false, {}, {}, "A non carrée\n"});
    cas.push_back({"b_short", lignes({{2, 1}, {4, 3}}), colonne({3}), false, {}, {},
                   "A et b n'ont pas le même nombre de lignes.\n"});
    cas.push_back({"b_no_column", lignes({{2, 1}, {4, 3}}), Mat(constructMatrice(0, 2, 0)), false, {}, {},
                   kSansColonne});
    cas.push_back({"both_warnings", lignes({{1, 2, 3}, {4, 5, 6}}), colonne({1, 1, 1}), false, {}, {},
                   "A non carrée\nA et b n'ont pas le même nombre de lignes.\n"});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat A0(copy(c.A.get())), b0(copy(c.b.get()));
        Paire p;
        EXPECT_EQ(erreurs([&] { p.reset(trigGauss(c.A.get(), c.b.get())); }), c.messages);
        EXPECT_EQ(p != nullptr, c.resultat);
        if (p != nullptr) {
            EXPECT_EQ(rangees(p.get()[0]), c.A2);
            EXPECT_EQ(rangees(p.get()[1]), c.b2);
        }
        EXPECT_TRUE(memesBits(c.A.get(), A0.get()));
        EXPECT_TRUE(memesBits(c.b.get(), b0.get()));
    }
}

// Every ordered comparison with a NaN is false, so a NaN does not fall below the pivot limit and
// the elimination goes on, spreading it. Writing the test the other way round, as a refusal of
// whatever is not large enough, would change this outcome.
TEST(TrigGaussTest, NaNPivotIsNotNull) {
    Paire p;
    EXPECT_EQ(erreurs([&] { p.reset(trigGauss(lignes({{kNaN, 1}, {1, 1}}).get(), colonne({1, 1}).get())); }), "");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::isnan(p.get()[0]->values[1][1]));
    EXPECT_TRUE(std::isnan(p.get()[1]->values[0][1]));
}

TEST(GaussSolveTest, DocumentedCases) {
    std::vector<CasSolve> cas;
    cas.push_back({"two", ResolutionGauss, lignes({{2, 1}, {4, 3}}), colonne({3, 7}), true, {{1}, {1}}, ""});
    cas.push_back({"three", ResolutionGauss, lignes({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}), colonne({1, 1, 1}), true,
                   {{-1}, {1}, {0}}, ""});
    cas.push_back({"singular_inf", ResolutionGauss, lignes({{1, 2}, {2, 4}}), colonne({1, 3}), true,
                   {{-kInf}, {kInf}}, ""});
    cas.push_back({"one_zero", ResolutionGauss, lignes({{0}}), colonne({5}), true, {{kInf}}, ""});
    cas.push_back({"empty", ResolutionGauss, Mat(constructMatrice(0, 0, 0)), Mat(constructMatrice(1, 0, 0)), true, {},
                   ""});
    cas.push_back({"b_longer", ResolutionGauss, lignes({{2, 1}, {4, 3}}), colonne({3, 7, 8}), true, {{1}, {1}},
                   "A et b n'ont pas le même nombre de lignes.\n" + kLignes});
    cas.push_back({"pivot_null", ResolutionGauss, lignes({{0, 1}, {1, 1}}), colonne({1, 1}), false, {}, "Pivot nul"});
    cas.push_back({"more_rows", ResolutionGauss, lignes({{2, 1}, {4, 3}, {9, 9}}), colonne({3, 7, 8}), false, {},
                   "A non carrée\n" + kPasSup});
    verifier(cas);
}

// Here the reduced right-hand side is 2 - 2 * 1 = 0, so the last unknown is 0 / 0, not an
// infinity, and the other unknown inherits the NaN.
TEST(GaussSolveTest, SingularWithZeroNumeratorIsNaN) {
    Mat x(ResolutionGauss(lignes({{1, 2}, {2, 4}}).get(), colonne({1, 2}).get()));
    EXPECT_TRUE(std::isnan(x->values[0][0]));
    EXPECT_TRUE(std::isnan(x->values[0][1]));
}

// ---------------------------------------------------------------------------
// Residuals on random well-conditioned systems

double normeInf(const matrice *m) {
    double n = 0;
    for (int y = 0; y < m->size_y; y++) {
        double s = 0;
        for (int x = 0; x < m->size_x; x++) s += std::fabs(m->values[x][y]);
        n = std::max(n, s);
    }
    return n;
}

// ||A x - b|| / (n ||A|| ||x|| eps), the scaled residual of a solve.
double residu(const matrice *A, const matrice *x, const matrice *b) {
    // The comparison below uses column 0 of the product and of b, so a solution with several
    // columns must be handed over one column at a time, as PivotResidualTest does.
    Mat Ax(multiply(A, x));
    double r = 0;
    for (int y = 0; y < b->size_y; y++) r = std::max(r, std::fabs(Ax->values[0][y] - b->values[0][y]));
    const int n = A->size_x;
    // Dividing by the order and both norms makes one bound usable for all sizes. At n = 100, a
    // limit of 30 allows an error of about 30 * 100 * 2.2e-16 = 6.7e-13 relative to the product of
    // the norms.
    return r / (std::max(n, 1) * normeInf(A) * normeInf(x) * std::numeric_limits<double>::epsilon());
}

// ||A inv - I|| / (n ||A|| ||inv|| eps), the scaled residual of an inverse.
double residuInverse(const matrice *A, const matrice *inv) {
    // Named for what the product should be close to. The numerator is the largest single deviation
    // from the identity, not a row sum.
    Mat I(multiply(A, inv));
    const int n = A->size_x;
    double e = 0;
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) e = std::max(e, std::fabs(I->values[x][y] - (x == y ? 1.0 : 0.0)));
    return e / (std::max(n, 1) * normeInf(A) * normeInf(inv) * std::numeric_limits<double>::epsilon());
}

// The parameter is the order of the system.
class ResidualTest : public ::testing::TestWithParam<int> {};

TEST_P(ResidualTest, EverySolverSolves) {
    const int n = GetParam();
    // Adding the order to the seed gives each size its own sequence, while a run can still be
    // repeated from the same seed.
    support::Aleatoire rnd(support::graine() + static_cast<unsigned>(n));
    // The same matrix goes to all three solvers, so it has to be symmetric positive definite:
    // Cholesky reads just the lower triangle, and the check of L.Lt below compares both.
    Mat A = rnd.dominante(n);
    Mat b = rnd.remplie(1, n);
    Mat A0(copy(A.get())), b0(copy(b.get()));
    // All the solving happens under one capture, since a valid system must produce no message at
    // all. A failed ASSERT inside leaves just this lambda; the checks after it still run.
    std::string err = erreurs([&] {
        for (auto f : {ResolutionCholesky, resolutionLU, ResolutionGauss}) {
            Mat x(f(A.get(), b.get()));
            ASSERT_NE(x, nullptr);
            EXPECT_LT(residu(A.get(), x.get(), b.get()), 30.0);
        }
        // L.Lt = A for the Cholesky factor.
        Mat L(Cholesky(A.get()));
        Mat Lt(transpose(L.get()));
        Mat LLt(multiply(L.get(), Lt.get()));
        double d = 0;
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) d = std::max(d, std::fabs(LLt->values[x][y] - A->values[x][y]));
        EXPECT_LT(d / (n * normeInf(A.get()) * std::numeric_limits<double>::epsilon()), 30.0);
        // A.inverse(A) = I.
        Mat inv(inverse(A.get()));
        EXPECT_LT(residuInverse(A.get(), inv.get()), 30.0);
    });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(memesBits(A.get(), A0.get()));
    EXPECT_TRUE(memesBits(b.get(), b0.get()));
}

INSTANTIATE_TEST_SUITE_P(Orders, ResidualTest, ::testing::Values(1, 2, 3, 5, 10, 31, 50, 64, 65, 100, 127, 250, 300));

// ---------------------------------------------------------------------------
// LU with partial pivoting

const std::string kSinguliere0 = "Matrice singulière : pivot nul à l'étape 0.\n";
// Steps count from zero. For {{1, 2}, {2, 4}} the row {2, 4} is brought up, and the second pivot
// becomes 2 - 0.5 * 4 = 0.
const std::string kSinguliere1 = "Matrice singulière : pivot nul à l'étape 1.\n";

// The rows of m, bit for bit (signed zeros included); an expected NaN only
// asks for a NaN.
::testing::AssertionResult memesRangees(const matrice *m, const Rows &attendu) {
    // Checked first because the loop indexes attendu by the rows of m. The column count comes from
    // m and is not compared, so each expected row must hold at least m->size_x values.
    if (m->size_y != static_cast<int>(attendu.size())) return ::testing::AssertionFailure() << "rows " << m->size_y;
    for (int y = 0; y < m->size_y; y++)
        for (int x = 0; x < m->size_x; x++) {
            const double a = attendu[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], v = m->values[x][y];
            if (std::isnan(a) ? !std::isnan(v) : support::bits(a) != support::bits(v))
                return ::testing::AssertionFailure() << "cell (" << x << "," << y << "): " << v << " vs " << a;
        }
    return ::testing::AssertionSuccess();
}

// The factors and the permutation of small matrices whose pivots show the
// rule: the first row of largest magnitude, NaN never chosen over the row
// in place, an exact zero (of either sign) refused.
TEST(PivotLUTest, DocumentedFactors) {
    // perm[k] is the row of A that ends up as row k, so the factors satisfy L.U = A with its rows
    // taken in that order.
    struct Cas { const char *nom; Mat A; std::vector<int> perm; Rows L, U; std::string messages; };
    std::vector<Cas> cas;
    cas.push_back({"one", lignes({{5}}), {0}, {{1}}, {{5}}, ""});
    cas.push_back({"exchange", lignes({{0, 1}, {1, 0}}), {1, 0}, {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}, ""});
    // 6 outweighs 4, so the rows are exchanged. The expected cells repeat the arithmetic of the
    // elimination, multiplier first, since the comparison is on bits and a simplified value such
    // as 1 could round differently.
    cas.push_back({"larger_below", lignes({{4, 3}, {6, 3}}), {1, 0}, {{1, 0}, {4.0 / 6, 1}},
                   {{6, 3}, {0, 3 - (4.0 / 6) * 3}}, ""});
    // A later row must be strictly larger in magnitude to take over, so 1 and -1 leave the order
    // as it is. The multiplier is -1 and the pivot 3 + 2 = 5.
    cas.push_back({"tie_keeps_the_top_row", lignes({{1, 2}, {-1, 3}}), {0, 1}, {{1, 0}, {-1, 1}}, {{1, 2}, {0, 5}},
                   ""});
    // Comparing 5 with the NaN in place is false, so no exchange occurs and 5 / NaN fills the
    // factors. The result is returned without a message, because a NaN is not an exact zero.
    cas.push_back({"nan_in_place_stays", lignes({{kNaN, 1}, {5, 1}}), {0, 1}, {{1, 0}, {kNaN, 1}}, {{kNaN, 1}, {0, kNaN}},
                   ""});
    cas.push_back({"nan_below_not_chosen", lignes({{1, 1}, {kNaN, 2}}), {0, 1}, {{1, 0}, {kNaN, 1}},
                   {{1, 1}, {0, kNaN}}, ""});
    // The multiplier is 1 / -inf, which is negative zero; memesRangees compares bits, so the sign
    // has to be written in the expected L.
    cas.push_back({"infinity_below_chosen", lignes({{1, 1}, {-kInf, 2}}), {1, 0}, {{1, 0}, {-0.0, 1}},
                   {{-kInf, 2}, {0, 1}}, ""});
    // Step 0 brings up row 2, which leaves 2 and 1 on the diagonal, so the later steps keep their
    // rows and perm reads {2, 1, 0}.
    cas.push_back({"three_exchanges", lignes({{0, 0, 1}, {0, 2, 0}, {3, 0, 0}}), {2, 1, 0},
                   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{3, 0, 0}, {0, 2, 0}, {0, 0, 1}}, ""});
    // perm has no entries here, and data() of an empty vector may be null, so at order 0 a null
    // perm must not be refused.
    cas.push_back({"empty", Mat(constructMatrice(0, 0, 0)), {}, {}, {}, ""});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat A0(copy(c.A.get()));
        // -1 is no row index, so an entry that FactLUPivot failed to write would show in the
        // comparison.
        std::vector<int> perm(c.perm.size(), -1);
        Paire p;
        EXPECT_EQ(erreurs([&] { p.reset(FactLUPivot(c.A.get(), perm.data())); }), c.messages);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(perm, c.perm);
        EXPECT_TRUE(memesRangees(p.get()[0], c.L)) << "L";
        EXPECT_TRUE(memesRangees(p.get()[1], c.U)) << "U";
        EXPECT_TRUE(memesBits(c.A.get(), A0.get(), support::Nan::exact));
    }
}

// Every refusal of the four functions: its exact message, no result, the
// arguments untouched (perm included, which is written only on success).
TEST(PivotLUTest, RefusalsSayWhyAndTouchNothing) {
    using Appel = std::function<bool(const matrice *, const matrice *, int *)>;  // true: a result
    auto fact = [](const matrice *A, const matrice *, int *perm) {
        Paire p(FactLUPivot(A, perm));
        return p != nullptr;
    };
    auto resol = [](const matrice *A, const matrice *b, int *) { return Mat(resolutionLUPivot(A, b)) != nullptr; };
    auto inv = [](const matrice *A, const matrice *, int *) { return Mat(inversePivot(A)) != nullptr; };
    struct Cas { const char *nom; Appel f; Mat A, b; bool sansPerm; std::string messages; };
    std::vector<Cas> cas;
    auto carre = [] { return lignes({{1, 2}, {3, 4}}); };
    auto nul = [] { return Mat(); };
    cas.push_back({"fact_null_A", fact, nul(), nul(), false, "[ERREUR] ARGUMENT NUL : A\n"});
    cas.push_back({"fact_null_perm", fact, carre(), nul(), true, "[ERREUR] ARGUMENT NUL : perm\n"});
    cas.push_back({"fact_not_square", fact, lignes({{1, 2, 3}, {4, 5, 6}}), nul(), false, "A non carrée\n"});
    cas.push_back({"fact_zero_pivots_of_both_signs", fact, lignes({{0, 1}, {-0.0, 1}}), nul(), false, kSinguliere0});
    cas.push_back({"fact_singular_later", fact, lignes({{1, 2}, {2, 4}}), nul(), false, kSinguliere1});
    cas.push_back({"fact_zero_column", fact, lignes({{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}), nul(), false, kSinguliere1});
    cas.push_back({"solve_null_A", resol, nul(), colonne({1, 1}), false, "[ERREUR] ARGUMENT NUL : A\n"});
    cas.push_back({"solve_null_b", resol, carre(), nul(), false, "[ERREUR] ARGUMENT NUL : b\n"});
    cas.push_back({"solve_not_square", resol, lignes({{1, 2, 3}, {4, 5, 6}}), colonne({1, 1}), false,
                   "A non carrée\n"});
    cas.push_back({"solve_b_short", resol, carre(), colonne({1}), false, "A et b n'ont pas le même nombre de lignes.\n"});
    cas.push_back({"solve_b_long", resol, carre(), colonne({1, 2, 3}), false,
                   "A et b n'ont pas le même nombre de lignes.\n"});
    cas.push_back({"solve_b_no_column", resol, carre(), Mat(constructMatrice(0, 2, 0)), false, kSansColonne});
    cas.push_back({"solve_singular", resol, lignes({{1, 2}, {2, 4}}), colonne({1, 1}), false, kSinguliere1});
    cas.push_back({"inverse_null_A", inv, nul(), nul(), false, "[ERREUR] ARGUMENT NUL : A\n"});
    cas.push_back({"inverse_not_square", inv, lignes({{1, 2, 3}, {4, 5, 6}}), nul(), false, "Matrice non carrée"});
    cas.push_back({"inverse_singular", inv, lignes({{0, 0}, {0, 0}}), nul(), false, kSinguliere0});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat A0(c.A ? copy(c.A.get()) : nullptr), b0(c.b ? copy(c.b.get()) : nullptr);
        std::vector<int> perm(4, -7);
        bool resultat = true;
        EXPECT_EQ(erreurs([&] { resultat = c.f(c.A.get(), c.b.get(), c.sansPerm ? nullptr : perm.data()); }),
                  c.messages);
        EXPECT_FALSE(resultat);
        EXPECT_EQ(perm, std::vector<int>(4, -7));
        EXPECT_TRUE(memesBits(c.A.get(), A0.get(), support::Nan::exact));
        EXPECT_TRUE(memesBits(c.b.get(), b0.get(), support::Nan::exact));
    }
}

// The solve with given factors refuses what it cannot use, warns as solsup
// does for a U with cells below its diagonal, and reads nothing outside b.
TEST(PivotLUTest, SolveWithFactorsRefusesWhatItCannotUse) {
    struct Cas { const char *nom; Rows L, U; std::vector<int> perm; Mat b; bool resultat; std::string messages; };
    const Rows I = {{1, 0}, {0, 1}};
    std::vector<Cas> cas;
    // Two columns in b: the pivoted solve treats every column, unlike solinf and solsup, which
    // stop at the first.
    cas.push_back({"good", I, I, {1, 0}, lignes({{1, 3}, {2, 4}}), true, ""});
    cas.push_back({"L_not_lower", {{1, 5}, {0, 1}}, I, {0, 1}, colonne({1, 1}), false, kPasInf});
    cas.push_back({"U_other_order", I, {{1}}, {0, 1}, colonne({1, 1}), false,
                   "L et U ne sont pas deux matrices carrées du même ordre.\n"});
    cas.push_back({"U_not_upper_warns", I, {{1, 0}, {2, 1}}, {0, 1}, colonne({1, 1}), true, kPasSup});
    // The three perm cases cover a repeated row, an index equal to the order and a negative index.
    // Each would make the solve use a wrong row or read outside b, so perm is checked before use.
    cas.push_back({"perm_repeats", I, I, {1, 1}, colonne({1, 1}), false,
                   "perm n'est pas une permutation des lignes 0 à 1.\n"});
    cas.push_back({"perm_outside", I, I, {0, 2}, colonne({1, 1}), false,
                   "perm n'est pas une permutation des lignes 0 à 1.\n"});
    cas.push_back({"perm_negative", I, I, {-1, 0}, colonne({1, 1}), false,
                   "perm n'est pas une permutation des lignes 0 à 1.\n"});
    cas.push_back({"b_short", I, I, {0, 1}, colonne({1}), false, kLignes});
    cas.push_back({"b_no_column", I, I, {0, 1}, Mat(constructMatrice(0, 2, 0)), false, kSansColonne});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The tables are written row by row while the matrix is indexed column first, so the loops
        // below swap the indices. The width is taken from the first row, so a table needs at least
        // one row.
        Mat L(constructMatrice(static_cast<int>(c.L[0].size()), static_cast<int>(c.L.size()), 0.0));
        Mat U(constructMatrice(static_cast<int>(c.U[0].size()), static_cast<int>(c.U.size()), 0.0));
        for (std::size_t y = 0; y < c.L.size(); y++)
            for (std::size_t x = 0; x < c.L[y].size(); x++) L->values[x][y] = c.L[y][x];
        for (std::size_t y = 0; y < c.U.size(); y++)
            for (std::size_t x = 0; x < c.U[y].size(); x++) U->values[x][y] = c.U[y][x];
        matrice *pair[2] = {L.get(), U.get()};
        Mat x;
        EXPECT_EQ(erreurs([&] { x.reset(resolutionLUPivot2(pair, c.perm.data(), c.b.get())); }), c.messages);
        EXPECT_EQ(x != nullptr, c.resultat);
    }
    // The good case: x = P.b, column by column.
    Mat L(id(2)), U(id(2)), b = lignes({{1, 3}, {2, 4}});
    matrice *pair[2] = {L.get(), U.get()};
    const int perm[2] = {1, 0};
    Mat x(resolutionLUPivot2(pair, perm, b.get()));
    EXPECT_EQ(rangees(x.get()), (Rows{{2, 4}, {1, 3}}));
    EXPECT_EQ(erreurs([&] { x.reset(resolutionLUPivot2(nullptr, perm, b.get())); }), "[ERREUR] ARGUMENT NUL : LU\n");
    // The pair itself is present but its second matrix is missing, and the message then names U
    // rather than LU.
    matrice *sansU[2] = {L.get(), nullptr};
    EXPECT_EQ(erreurs([&] { x.reset(resolutionLUPivot2(sansU, perm, b.get())); }), "[ERREUR] ARGUMENT NUL : U\n");
    EXPECT_EQ(erreurs([&] { x.reset(resolutionLUPivot2(pair, nullptr, b.get())); }), "[ERREUR] ARGUMENT NUL : perm\n");
    EXPECT_EQ(x, nullptr);
}

// Random general matrices with a zero leading entry, which LU without
// exchanges cannot solve: the pivoted solve of three right-hand sides and
// the pivoted inverse have small scaled residuals.
class PivotResidualTest : public ::testing::TestWithParam<int> {};

TEST_P(PivotResidualTest, SolvesWhatLUWithoutExchangesCannot) {
    const int n = GetParam();
    support::Aleatoire rnd(support::graine() + 7u * static_cast<unsigned>(n));
    Mat A = rnd.remplie(n, n);
    // This forces a row exchange at step 0. At order 1 it would leave the zero matrix, which is
    // singular, so the sizes listed below start at 2.
    A->values[0][0] = 0.0;
    Mat b = rnd.remplie(3, n);
    // Confirms that the system is out of reach without exchanges, so the checks below really
    // exercise the pivoting. It runs outside the capture, and so has no effect on the check that
    // err is empty.
    Mat sansEchange(resolutionLU(A.get(), b.get()));
    EXPECT_FALSE(std::isfinite(sansEchange->values[0][0]));
    std::string err = erreurs([&] {
        Mat x(resolutionLUPivot(A.get(), b.get()));
        ASSERT_NE(x, nullptr);
        // All three columns must come back, and the loop below reads each of them, hence an
        // ASSERT.
        ASSERT_EQ(x->size_x, 3);
        for (int j = 0; j < 3; j++) {
            // residu looks at column 0, so each solution and its right-hand side are copied into
            // one-column matrices first.
            Mat xj(constructMatrice(1, n, 0.0)), bj(constructMatrice(1, n, 0.0));
            for (int y = 0; y < n; y++) {
                xj->values[0][y] = x->values[j][y];
                bj->values[0][y] = b->values[j][y];
            }
            EXPECT_LT(residu(A.get(), xj.get(), bj.get()), 30.0) << "column " << j;
        }
        Mat inv(inversePivot(A.get()));
        ASSERT_NE(inv, nullptr);
        EXPECT_LT(residuInverse(A.get(), inv.get()), 30.0);
    });
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Orders, PivotResidualTest,
                         ::testing::Values(2, 3, 5, 10, 15, 16, 17, 31, 32, 33, 50, 64, 65, 100, 127, 150, 250, 300));

}  // namespace
