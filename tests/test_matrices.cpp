// solveurs tests: the matrix record, its accessors, shape tests, algebra,
// the text reader and the printer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <solveurs/matrices.h>
#include <solveurs/utils.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lecture_commune.h"
#include "support.h"

using support::caseInvalide;
using support::erreurs;
using support::lignes;
using support::Mat;
using support::memesBits;
using support::rangees;
using support::sortie;
using Rows = std::vector<std::vector<double>>;

namespace {

// NaN is unequal to itself, so an EXPECT_EQ against kNaN would fail even on a correct result. The
// tests use std::isnan or compare bit patterns instead.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Life cycle

TEST(LifeCycleTest, ConstructFillsEveryCell) {
    // The first argument is the number of columns and the second the number of rows, so (2, 3)
    // shows up in rangees as three rows of two cells.
    Mat m(constructMatrice(2, 3, 7.5));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size_x, 2);
    EXPECT_EQ(m->size_y, 3);
    EXPECT_EQ(rangees(m.get()), (Rows{{7.5, 7.5}, {7.5, 7.5}, {7.5, 7.5}}));
    double v = 0;
    // get takes zero-based column then row, so (1, 2) is the last cell of this matrix. The empty
    // string asserts that a valid read reports nothing.
    EXPECT_EQ(erreurs([&] { v = get(1, 2, m.get()); }), "");
    EXPECT_EQ(v, 7.5);
}

TEST(LifeCycleTest, EmptyShapesHaveNoCell) {
    struct Cas { int sx, sy; };
    for (Cas c : {Cas{0, 0}, Cas{3, 0}, Cas{0, 2}}) {
        SCOPED_TRACE(std::to_string(c.sx) + "x" + std::to_string(c.sy));
        Mat m(constructMatrice(c.sx, c.sy, 1.0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->size_x, c.sx);
        EXPECT_EQ(m->size_y, c.sy);
        // v starts at 1 so that the 0.0 checked below must come from the refused read and not from
        // the initial value.
        double v = 1;
        EXPECT_EQ(erreurs([&] { v = get(0, 0, m.get()); }), caseInvalide(0, 0, c.sx, c.sy));
        // Comparing bits is stricter than EXPECT_EQ on doubles: 0.0 == -0.0 holds, but their bits
        // differ, so this pins the result to positive zero.
        EXPECT_EQ(support::bits(v), support::bits(0.0));
        resetMatrice(m.get(), -2.0);  // nothing to do, nothing to break
    }
}

TEST(LifeCycleTest, NegativeSizesGiveNoResultAndSaySo) {
    struct Cas { int sx, sy; const char *texte; };
    for (Cas c : {Cas{-1, 2, "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=-1 S_Y=2\n"},
                  Cas{3, -4, "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=3 S_Y=-4\n"}}) {
        // A non-null marker that is never dereferenced: the nullptr check below can pass only if
        // the call really returned nullptr.
        matrice *m = reinterpret_cast<matrice *>(1);
        EXPECT_EQ(erreurs([&] { m = constructMatrice(c.sx, c.sy, 0.0); }), c.texte);
        EXPECT_EQ(m, nullptr);
    }
    matrice *m = reinterpret_cast<matrice *>(1);
    EXPECT_EQ(erreurs([&] { m = id(-3); }), "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=-3 S_Y=-3\n");
    EXPECT_EQ(m, nullptr);
}

TEST(LifeCycleTest, IdentityOfSmallOrders) {
    // The temporary Mat lives until the end of the full expression, so the raw pointer from get()
    // is still valid while rangees reads it.
    EXPECT_EQ(rangees(Mat(id(1)).get()), (Rows{{1.0}}));
    Mat z(id(0));
    EXPECT_EQ(z->size_x, 0);
    EXPECT_EQ(z->size_y, 0);
    EXPECT_EQ(rangees(Mat(id(3)).get()), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

TEST(LifeCycleTest, CopyIsExactAndIndependent) {
    // These cells are the ones an inexact copy would alter: a signed zero, an infinity, and the
    // smallest subnormal, which would vanish if flushed to zero.
    Mat src = lignes({{kNaN, -0.0}, {std::nextafter(0.0, 1.0), -kInf}});
    // A NaN with a payload of its own.
    src->values[0][0] = std::nan("0x5a5a");
    Mat c(copy(src.get()));
    EXPECT_TRUE(memesBits(c.get(), src.get(), support::Nan::exact));
    EXPECT_NE(c->values, src->values);
    set(1, 0, 9.0, c.get());
    // values is indexed by column first, so values[1][0] is column 1 of row 0, the -0.0 above. Its
    // sign bit survives only if writing 9.0 to the copy left the source alone.
    EXPECT_TRUE(std::signbit(src->values[1][0]));
    // Dropping the source before the last read shows that the copy owns its cells and does not
    // lean on the source's storage.
    src.reset();
    EXPECT_EQ(c->values[1][0], 9.0);
}

TEST(LifeCycleTest, ResetKeepsSizes) {
    Mat m = lignes({{1, 2, 3}, {4, 5, 6}});
    resetMatrice(m.get(), -2.0);
    EXPECT_EQ(rangees(m.get()), (Rows{{-2, -2, -2}, {-2, -2, -2}}));
}

// ---------------------------------------------------------------------------
// Checked access

enum class Acces { get, set, getMath, setMath };

// One row of the access table. For getMath and setMath, a and b are a one-based row and column,
// while get and set take a zero-based column and row. The message always gives the zero-based
// column and row.
struct CasAcces {
    const char *nom;
    Acces acces;
    int a, b;            // the coordinates as passed
    double resultat;     // value read, or 1/0 for a write
    std::string message;
};

class CellAccessTest : public ::testing::TestWithParam<CasAcces> {};

// On a matrix of 3 columns and 2 rows: rows (1 2 3) and (4 5 6).
TEST_P(CellAccessTest, ChecksThePosition) {
    const CasAcces &c = GetParam();
    Mat m = lignes({{1, 2, 3}, {4, 5, 6}});
    Mat avant(copy(m.get()));
    // No case expects -1, so a switch branch that failed to assign r would be noticed.
    double r = -1;
    std::string err = erreurs([&] {
        switch (c.acces) {
            case Acces::get: r = get(c.a, c.b, m.get()); break;
            case Acces::set: r = set(c.a, c.b, 42.0, m.get()); break;
            case Acces::getMath: r = getMath(c.a, c.b, m.get()); break;
            case Acces::setMath: r = setMath(c.a, c.b, 42.0, m.get()); break;
        }
    });
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(support::bits(r), support::bits(c.resultat));
    // A refused access must leave the matrix bit for bit as it was. Accepted writes do change a
    // cell, so the comparison is limited to the cases that expect a message.
    if (!c.message.empty()) {
        EXPECT_TRUE(memesBits(m.get(), avant.get()));
    }
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CasAcces. Without it, a parameter would be printed as a dump of its raw bytes.
void PrintTo(const CasAcces &c, std::ostream *os) { *os << c.nom; }

// getMath(2, 3) becomes column 3-1=2, row 2-1=1, which holds 6. getMath(0, 1) becomes column 0,
// row -1, hence the -1 in its message. The names end up in the test names, so they must be unique
// and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Positions, CellAccessTest,
    ::testing::Values(
        CasAcces{"get_inside", Acces::get, 2, 1, 6.0, ""},
        CasAcces{"get_column_beyond", Acces::get, 3, 0, 0.0, caseInvalide(3, 0, 3, 2)},
        CasAcces{"get_negative_column", Acces::get, -1, 0, 0.0, caseInvalide(-1, 0, 3, 2)},
        CasAcces{"get_row_beyond", Acces::get, 0, 2, 0.0, caseInvalide(0, 2, 3, 2)},
        CasAcces{"set_inside", Acces::set, 1, 0, 1.0, ""},
        CasAcces{"set_row_beyond", Acces::set, 0, 2, 0.0, caseInvalide(0, 2, 3, 2)},
        CasAcces{"getMath_first", Acces::getMath, 1, 1, 1.0, ""},
        CasAcces{"getMath_last", Acces::getMath, 2, 3, 6.0, ""},
        CasAcces{"getMath_row_zero", Acces::getMath, 0, 1, 0.0, caseInvalide(0, -1, 3, 2)},
        CasAcces{"setMath_row_beyond", Acces::setMath, 3, 1, 0.0, caseInvalide(0, 2, 3, 2)},
        CasAcces{"setMath_inside", Acces::setMath, 2, 1, 1.0, ""}),
    [](const ::testing::TestParamInfo<CasAcces> &i) { return i.param.nom; });

TEST(CellAccessValueTest, SpecialValuesStoredAsGiven) {
    Mat m(constructMatrice(1, 2, 0.0));
    EXPECT_EQ(set(0, 0, kNaN, m.get()), 1);
    EXPECT_EQ(set(0, 1, -0.0, m.get()), 1);
    EXPECT_TRUE(std::isnan(get(0, 0, m.get())));
    EXPECT_EQ(support::bits(get(0, 1, m.get())), support::bits(-0.0));
    EXPECT_EQ(isPosValide(0, 1, m.get()), 1);
    EXPECT_EQ(isPosValide(1, 0, m.get()), 0);
}

// ---------------------------------------------------------------------------
// Shape tests

struct CasForme {
    const char *nom;
    Mat m;
    int carree, inf, sup;
};

// Only square matrices can be triangular, and the 0x0 matrix passes all three tests. Cells off the
// diagonal are compared with zero without tolerance: 1e-300 above it rules out lower triangular,
// while -0.0 equals zero and is accepted. A NaN off the diagonal counts as non-zero; on the
// diagonal no value matters.
TEST(ShapeTest, SquareAndTriangular) {
    std::vector<CasForme> cas;
    // push_back takes each case as a temporary and can move its Mat, whereas an initializer list
    // would have to copy every element.
    cas.push_back({"empty", Mat(constructMatrice(0, 0, 0)), 1, 1, 1});
    cas.push_back({"no_column_three_rows", Mat(constructMatrice(0, 3, 0)), 0, 0, 0});
    cas.push_back({"one_nan", lignes({{kNaN}}), 1, 1, 1});
    cas.push_back({"diagonal", lignes({{2, 0}, {0, 3}}), 1, 1, 1});
    cas.push_back({"zeros", lignes({{0, 0}, {0, 0}}), 1, 1, 1});
    cas.push_back({"zeros_not_square", lignes({{0, 0, 0}, {0, 0, 0}}), 0, 0, 0});
    cas.push_back({"tiny_above", lignes({{0, 0, 1e-300}, {0, 0, 0}, {0, 0, 0}}), 1, 0, 1});
    cas.push_back({"minus_zero_above", lignes({{0, 0, -0.0}, {0, 0, 0}, {0, 0, 0}}), 1, 1, 1});
    cas.push_back({"nan_below", lignes({{1, 0}, {kNaN, 1}}), 1, 1, 0});
    cas.push_back({"nan_diagonal", lignes({{kNaN, 0}, {0, kInf}}), 1, 1, 1});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        std::string err = erreurs([&] {
            EXPECT_EQ(isSquare(c.m.get()), c.carree);
            EXPECT_EQ(isTriangInf(c.m.get()), c.inf);
            EXPECT_EQ(isTriangSup(c.m.get()), c.sup);
        });
        EXPECT_EQ(err, "");
    }
}

// ---------------------------------------------------------------------------
// Transpose and product

TEST(TransposeTest, SwapsRowsAndColumns) {
    Mat a = lignes({{1, 2, 3}, {4, 5, 6}});
    Mat t;
    EXPECT_EQ(erreurs([&] { t.reset(transpose(a.get())); }), "");
    EXPECT_EQ(rangees(t.get()), (Rows{{1, 4}, {2, 5}, {3, 6}}));
    Mat tt(transpose(t.get()));
    EXPECT_TRUE(memesBits(tt.get(), a.get(), support::Nan::exact));

    Mat v = support::colonne({1, 2, 3, 4});
    Mat vt(transpose(v.get()));
    EXPECT_EQ(vt->size_x, 4);
    EXPECT_EQ(vt->size_y, 1);

    // Three columns and no row must become no column and three rows: the sizes are swapped even
    // when there is no cell to move.
    Mat vide(constructMatrice(3, 0, 0));
    Mat videT(transpose(vide.get()));
    EXPECT_EQ(videT->size_x, 0);
    EXPECT_EQ(videT->size_y, 3);
}

TEST(TransposeTest, LargerThanOneTileKeepsEveryValue) {
    support::Aleatoire r(support::graine());
    Mat a = r.remplie(70, 45, support::Aleatoire::Classe::speciale);
    Mat t(transpose(a.get()));
    // Sizes differ in both directions so that mixed-up indices cannot cancel out. Bits are
    // compared because a NaN would never equal itself, and ASSERT stops at the first of the 3150
    // cells that differs instead of reporting each one.
    for (int x = 0; x < 70; x++)
        for (int y = 0; y < 45; y++) ASSERT_EQ(support::bits(t->values[y][x]), support::bits(a->values[x][y]));
}

struct CasProduit {
    const char *nom;
    Mat A, B;
    Rows attendu;
    int sx, sy;
    std::string messages;
};

// The result takes its columns from B and its rows from A, and the number of terms per cell is A's
// column count. Surplus rows of B are therefore ignored (A_one_column: 2*1=2, 2*2=4), and with no
// column in A each sum is empty and stays 0.
TEST(MultiplyTest, ShapesAndMessages) {
    std::vector<CasProduit> cas;
    cas.push_back({"square", lignes({{1, 2}, {3, 4}}), lignes({{1, 2}, {3, 4}}), {{7, 10}, {15, 22}}, 2, 2, ""});
    cas.push_back({"3x2_by_2x3", lignes({{1, 2, 3}, {4, 5, 6}}), lignes({{1, 0}, {0, 1}, {1, 1}}),
                   {{4, 5}, {10, 11}}, 2, 2, ""});
    cas.push_back({"by_column", lignes({{1, 2, 3}, {4, 5, 6}}), support::colonne({1, 1, 1}), {{6}, {15}}, 1, 2, ""});
    // B lacks row 1, so each of the four cells asks for it once and gets 0.0: 1*5+2*0=5 and
    // 3*5+4*0=15. The expected text also fixes the order of the work: both rows of column 0 come
    // before column 1.
    cas.push_back({"B_short", lignes({{1, 2}, {3, 4}}), lignes({{5, 6}}), {{5, 6}, {15, 18}}, 2, 2,
                   caseInvalide(0, 1, 2, 1) + caseInvalide(0, 1, 2, 1) + caseInvalide(1, 1, 2, 1) +
                       caseInvalide(1, 1, 2, 1)});
    cas.push_back({"A_one_column", lignes({{2}, {3}}), lignes({{1, 2}, {7, 7}, {9, 9}}), {{2, 4}, {3, 6}}, 2, 2, ""});
    cas.push_back({"A_no_column", Mat(constructMatrice(0, 2, 0)), lignes({{1, 2, 3}}), {{0, 0, 0}, {0, 0, 0}}, 3, 2,
                   ""});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Mat p;
        EXPECT_EQ(erreurs([&] { p.reset(multiply(c.A.get(), c.B.get())); }), c.messages);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->size_x, c.sx);
        EXPECT_EQ(p->size_y, c.sy);
        EXPECT_EQ(rangees(p.get()), c.attendu);
    }
}

TEST(MultiplyTest, MissingRowsCountAsZeroTimesTheCell) {
    // inf * 0.0 is NaN: the missing row's term makes the cell NaN.
    Mat A = lignes({{1, kInf}});
    Mat B = lignes({{2}});
    Mat p;
    // A has two columns but B only one row, so the cell is 1*2 + inf*0.0. Skipping the missing
    // term instead of multiplying by zero would give 2.
    EXPECT_EQ(erreurs([&] { p.reset(multiply(A.get(), B.get())); }), caseInvalide(0, 1, 1, 1));
    EXPECT_TRUE(std::isnan(p->values[0][0]));
}

TEST(MultiplyTest, IdentityAndSelfProduct) {
    support::Aleatoire r(support::graine());
    Mat M = r.remplie(4, 5);
    // The identity stands on the left, so its order must match the 5 rows of M, not its 4 columns.
    Mat I(id(5));
    Mat p(multiply(I.get(), M.get()));
    EXPECT_TRUE(memesBits(p.get(), M.get()));
    Mat S = lignes({{1, 2}, {3, 4}});
    // Both operands are the same matrix, so the product has to be built in separate storage;
    // writing into an operand would spoil terms still to be read.
    Mat s(multiply(S.get(), S.get()));
    EXPECT_EQ(rangees(s.get()), (Rows{{7, 10}, {15, 22}}));
}

TEST(MultiplyTest, SumStartsAtPositiveZero) {
    // 0.0 + (-0.0) is +0.0: a product of negative zeros gives +0.0 cells.
    Mat A = lignes({{-0.0}});
    Mat B = lignes({{1.0}});
    Mat p(multiply(A.get(), B.get()));
    EXPECT_EQ(support::bits(p->values[0][0]), support::bits(0.0));
}

// ---------------------------------------------------------------------------
// Printer

struct CasImpression {
    const char *nom;
    Mat m;
    std::string texte;
};

// Each value is printed with three decimals and one space on either side, which makes two spaces
// between neighbours, and each row ends with two line feeds. With 2 rows and no column, that
// leaves the header's line feed plus 2*2 more. The header gives columns before rows.
TEST(PrintTest, ConsoleLayout) {
    std::vector<CasImpression> cas;
    cas.push_back({"one", lignes({{2.5}}), "M(1,1) :\n 2.500 \n\n"});
    cas.push_back({"two_by_three", lignes({{1, 2}, {3, 4}, {5, 6}}),
                   "M(2,3) :\n 1.000  2.000 \n\n 3.000  4.000 \n\n 5.000  6.000 \n\n"});
    cas.push_back({"rows_without_columns", Mat(constructMatrice(0, 2, 0)), "M(0,2) :\n\n\n\n\n"});
    cas.push_back({"no_rows", Mat(constructMatrice(3, 0, 0)), "M(3,0) :\n"});
    cas.push_back({"signs_and_specials", lignes({{-1.25, 1.0, kInf, -kInf, kNaN}}),
                   "M(5,1) :\n -1.250  1.000  inf  -inf  nan \n\n"});
    for (auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(sortie([&] { printMatrice(c.m.get()); }), c.texte);
    }
}

// ---------------------------------------------------------------------------
// Text reader

class ReaderTest : public ::testing::Test {
protected:
    // One file per test and process: ctest runs the tests side by side.
    std::string chemin_ = ::testing::TempDir() + "solveurs_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                          std::to_string(getpid()) + ".mat";
    // Binary mode writes CR and NUL bytes untouched. The stream is closed when f goes out of
    // scope, so the text is complete on disk before the reader opens it, and each call replaces
    // the previous content.
    void ecrire(const std::string &texte) {
        std::ofstream f(chemin_, std::ios::binary);
        f << texte;
    }
    // Some tests never create the file; the result of remove is ignored, so that does no harm.
    void TearDown() override { std::remove(chemin_.c_str()); }
};

// The sizes are stated apart from the rows because an empty list of rows cannot show the column
// count, as in the 3 0 case.
struct CasLecture {
    const char *nom;
    std::string texte;
    int sx, sy;
    Rows attendu;
};

TEST_F(ReaderTest, QuirksOfTheFormat) {
    // A row may run over several lines, but once it is full the rest of its line is dropped. When
    // no further number can be read, the remaining cells repeat the last value stored, starting
    // from 0: "4 x 6" gives 4 4 4, and "x 1" as first row gives 0 0. In short_body_one_line the 3
    // is surplus and dropped, so the second row repeats 2. The NUL case passes an explicit length,
    // since a plain literal would be cut at the NUL.
    const std::vector<CasLecture> cas = {
        {"grid", "2 3\n1 2\n3 4\n5 6\n", 2, 3, {{1, 2}, {3, 4}, {5, 6}}},
        {"header_on_two_lines", "2\n3 remarque\n1 2\n3 4\n5 6\n", 2, 3, {{1, 2}, {3, 4}, {5, 6}}},
        {"remarks", "2 2 une matrice\n1 2 premiere ligne\n3 4 # seconde\n", 2, 2, {{1, 2}, {3, 4}}},
        {"blank_lines", "2 2\n\n\n1 2\n\n   \n3 4\n", 2, 2, {{1, 2}, {3, 4}}},
        {"row_over_two_lines", "2 2\n1\n2 9\n3 4\n", 2, 2, {{1, 2}, {3, 4}}},
        {"surplus_on_a_line", "2 2\n1 2 3 4\n5 6\n", 2, 2, {{1, 2}, {5, 6}}},
        {"letter_stops_the_row", "3 2\n1 2 3\n4 x 6\n", 3, 2, {{1, 2, 3}, {4, 4, 4}}},
        {"short_body", "2 2\n1 2\n3\n", 2, 2, {{1, 2}, {3, 3}}},
        {"short_body_one_line", "2 2\n1 2 3\n", 2, 2, {{1, 2}, {2, 2}}},
        {"empty_0_0", "0 0\n1 2 3\n", 0, 0, {}},
        {"no_rows", "3 0\n", 3, 0, {}},
        {"no_columns", "0 2\n", 0, 2, {{}, {}}},
        {"crlf", "2 2 texte\r\n1.5 -2\r\n3e2 4E-1\r\n", 2, 2, {{1.5, -2}, {300, 0.4}}},
        {"first_number_unreadable", "2 2\nx 1\n7 8\n", 2, 2, {{0, 0}, {7, 8}}},
        {"exponents_signs_hex", "3 1\n+1e1 -.5 0x1p3\n", 3, 1, {{10, -0.5, 8}}},
        {"no_final_line_feed", "1 2\n1\n2", 1, 2, {{1}, {2}}},
        {"after_last_row_never_read", "1 1\n5\nnot a number at all\n", 1, 1, {{5}}},
        {"nul_byte_in_remark", std::string("1 1 a\0b\n6\n", 10), 1, 1, {{6}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        Mat m;
        std::string out;
        // The two captures are nested so that one load is checked on both channels: even malformed
        // bodies are read without a word.
        std::string err = erreurs([&] { out = sortie([&] { m.reset(loadFromFile(chemin_.c_str())); }); });
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, "");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->size_x, c.sx);
        EXPECT_EQ(m->size_y, c.sy);
        EXPECT_EQ(rangees(m.get()), c.attendu);
    }
}

TEST_F(ReaderTest, InfinityAndNaN) {
    ecrire("3 1\ninf -Infinity nan\n");
    Mat m(loadFromFile(chemin_.c_str()));
    EXPECT_EQ(m->values[0][0], kInf);
    EXPECT_EQ(m->values[1][0], -kInf);
    EXPECT_TRUE(std::isnan(m->values[2][0]));
}

using ReaderDeathTest = ReaderTest;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is what the alias
// of the fixture provides. EXPECT_EXIT runs the load in a child process, so its exit does not end
// the test program, and Eq demands the whole error text rather than a pattern.
TEST_F(ReaderDeathTest, MissingFileEndsWithTheSystemText) {
    const std::string absent = ::testing::TempDir() + "solveurs_absent/32.mat";
    EXPECT_EXIT(loadFromFile(absent.c_str()), ::testing::ExitedWithCode(1),
                ::testing::Eq(absent + ": No such file or directory\n"));
    // With an empty path, the system text stands alone, without the leading colon and space.
    EXPECT_EXIT(loadFromFile(""), ::testing::ExitedWithCode(1), ::testing::Eq("No such file or directory\n"));
}

TEST_F(ReaderDeathTest, UnusableHeaderEndsWithAMessageNamingThePath) {
    struct Cas { const char *nom; std::string texte; std::string message; };
    // A header that is not two integers, one that overflows int and one that is negative each get
    // their own message. 2147483648 is one more than the largest 32-bit int. A body without a
    // single number is refused here because 2 2 has cells to fill; 3 0 and 0 2 load without a
    // body. The strings holding NUL bytes need their explicit lengths.
    const std::vector<Cas> cas = {
        {"empty", "", ": en-tête invalide (deux entiers attendus)\n"},
        {"one_integer", "3\n", ": en-tête invalide (deux entiers attendus)\n"},
        {"words", "deux trois\n1 2\n", ": en-tête invalide (deux entiers attendus)\n"},
        {"real_first", "x2 2\n", ": en-tête invalide (deux entiers attendus)\n"},
        {"negative", "-2 3\n", ": taille de matrice négative (-2 colonnes, 3 lignes)\n"},
        {"beyond_int", "2147483648 1\n", ": taille hors limites dans l'en-tête\n"},
        {"far_beyond_int", "1 -99999999999999999999\n", ": taille hors limites dans l'en-tête\n"},
        {"nul_bytes", std::string("\0\0\0\0", 4), ": en-tête invalide (deux entiers attendus)\n"},
        {"header_only", "2 2\n", ": aucun nombre lisible dans le corps de la matrice\n"},
        {"body_of_nul_bytes", std::string("1 2\n\0\0\n\0\n", 9), ": aucun nombre lisible dans le corps de la matrice\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        EXPECT_EXIT(loadFromFile(chemin_.c_str()), ::testing::ExitedWithCode(1), ::testing::Eq(chemin_ + c.message));
    }
}

// A run of bytes without white space longer than any number is refused
// wherever it stands, the rest of the last row's line included, from a
// file and from a pipe (which tells nothing of its size up front).
TEST_F(ReaderDeathTest, RunWithoutWhiteSpacePastTheBoundIsRefusedAnywhere) {
    const std::string run(solveurs::lecture::kJetonMax + 1, 'x');
    struct Cas {
        const char *nom;
        std::string texte;
    };
    const std::vector<Cas> cas = {
        {"rest_of_header_line", "1 2 " + run + "\n1\n2\n"},
        {"rest_of_a_row", "1 2\n1 " + run + "\n2\n"},
        {"after_the_last_row", "1 2\n1\n2 " + run + "\n"},
        {"after_the_last_row_without_line_feed", "1 2\n1\n2 " + run},
    };
    const auto message = [](const std::string &chemin) {
        return chemin + ": plus de " + std::to_string(solveurs::lecture::kJetonMax) +
               " octets sans blanc (ni nombre ni remarque n'est si long)\n";
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        EXPECT_EXIT(loadFromFile(chemin_.c_str()), ::testing::ExitedWithCode(1), ::testing::Eq(message(chemin_)));
        EXPECT_EXIT(
            {
                int p[2];
                if (pipe(p) != 0) std::exit(2);
                std::thread ecrivain([&] {
                    for (std::size_t fait = 0; fait < c.texte.size();) {
                        const ssize_t n = write(p[1], c.texte.data() + fait, c.texte.size() - fait);
                        if (n <= 0) break;
                        fait += static_cast<std::size_t>(n);
                    }
                    close(p[1]);
                });
                ecrivain.detach();
                const std::string tube = "/proc/self/fd/" + std::to_string(p[0]);
                loadFromFile(tube.c_str());
                std::exit(3);
            },
            ::testing::ExitedWithCode(1), ::testing::HasSubstr(" octets sans blanc (ni nombre ni remarque n'est si long)\n"));
    }
}

TEST_F(ReaderDeathTest, DirectoryGivesTheSystemText) {
    const std::string dossier = ::testing::TempDir() + "solveurs_dossier_" + std::to_string(getpid());
    // A directory left by an earlier run with the same process id would make mkdir fail, and
    // ASSERT then stops before the load is tried.
    ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
    EXPECT_EXIT(loadFromFile(dossier.c_str()), ::testing::ExitedWithCode(1), ::testing::Eq(dossier + ": Is a directory\n"));
    // TearDown removes only chemin_, so the directory has to be removed here.
    rmdir(dossier.c_str());
}

TEST_F(ReaderTest, LimitsOfIntAreAccepted) {
    // INT_MIN is a valid int, and negative: refused as a size, not as a number.
    ecrire("-2147483648 1\n");
    EXPECT_EXIT(loadFromFile(chemin_.c_str()), ::testing::ExitedWithCode(1),
                ::testing::Eq(chemin_ + ": taille de matrice négative (-2147483648 colonnes, 1 lignes)\n"));
}

TEST(GetLineTest, StopsAfterTheLineFeedOrAtTheEnd) {
    std::FILE *f = std::tmpfile();
    std::fputs("abc\r\nde", f);
    // The stream was just written to; C requires a repositioning call such as rewind before
    // reading from it.
    std::rewind(f);
    getLine(f);
    // Reading 'd' next shows that getLine consumed both the CR and the line feed, and nothing
    // after them.
    EXPECT_EQ(std::fgetc(f), 'd');
    // The fgetc above already took 'd', so this call skips only 'e' and must stop at the end of
    // the file although no line feed follows.
    getLine(f);
    EXPECT_EQ(std::fgetc(f), EOF);
    getLine(f);  // at the end: returns at once
    std::fclose(f);
}

}  // namespace
