// solveurs tests: the C++ handles release what they hold exactly once (the
// sanitizer and valgrind runs report any leak or double release).
#include <gtest/gtest.h>
#include <solveurs/solveurs.hpp>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support.h"

namespace {

// A copied handle would release the same matrix a second time, so these checks make copying a
// compile error before any test runs. The moves must also be noexcept, so that handing over
// ownership cannot stop halfway with an exception.
static_assert(!std::is_copy_constructible_v<solveurs::Matrice>, "a matrix handle is not copied");
static_assert(!std::is_copy_constructible_v<solveurs::Paire>, "a pair handle is not copied");
static_assert(std::is_nothrow_move_constructible_v<solveurs::Paire>, "a pair handle moves");
static_assert(!std::is_copy_constructible_v<solveurs::LUPivot>, "a pivoted factorisation is not copied");
static_assert(std::is_nothrow_move_constructible_v<solveurs::LUPivot>, "a pivoted factorisation moves");
static_assert(std::is_nothrow_move_assignable_v<solveurs::LUPivot>, "a pivoted factorisation is moved into");

TEST(HandleTest, FactorOnceSolveMany) {
    const solveurs::Matrice A(support::lignes({{4, 3}, {6, 3}}).release());
    // Elimination gives L(2,1) = 6/4 = 1.5 and U(2,2) = 3 - 1.5*3 = -1.5. Values are indexed
    // column first, so values[0][1] is column 1, row 2.
    const solveurs::Paire lu(FactLU(A.get()));
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu.premier()->values[0][1], 1.5);  // L(2,1)
    EXPECT_EQ(lu.second()->values[1][1], -1.5);  // U(2,2)
    // Each turn solves with the same factors, so a solve that altered or released them would show
    // on the next one. For b = (1, 2): y = (1, 0.5), x2 = 0.5/-1.5 = -1/3, x1 = (1 + 1)/4 = 0.5.
    for (int i = 0; i < 3; i++) {
        const solveurs::Matrice b(support::colonne({1, 2}).release());
        const solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
        ASSERT_TRUE(x);
        EXPECT_EQ(x->values[0][0], 0.5);
    }
}

TEST(HandleTest, MovesAndReleasesTransferOwnership) {
    // The elimination takes twice row 1 from row 2, which leaves 7 - 2*3 = 1 as the second entry
    // of the right-hand side, the value read through r below.
    solveurs::Paire p(trigGauss(support::lignes({{2, 1}, {4, 3}}).get(), support::colonne({3, 7}).get()));
    solveurs::Paire q(std::move(p));
    EXPECT_FALSE(p);
    ASSERT_TRUE(q);
    // After release the raw pair belongs to the caller, and q is empty and will not free it. It
    // has to be given to another handle or it leaks.
    matricePair brut = q.release();
    EXPECT_FALSE(q);
    solveurs::Paire r(brut);  // owned again, released once at the end
    EXPECT_EQ(r.second()->values[0][1], 1.0);

    solveurs::Matrice m(id(3));
    solveurs::Matrice n = std::move(m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(n->size_x, 3);
}

TEST(HandleTest, NullResultsStayNullHandles) {
    solveurs::Paire p;
    solveurs::Matrice m;
    const std::string messages = support::erreurs([&] {
        p = solveurs::Paire(trigGauss(support::lignes({{0, 1}, {1, 1}}).get(), support::colonne({1, 1}).get()));
        m.reset(inverse(support::lignes({{1, 2, 3}}).get()));
    });
    EXPECT_EQ(messages, "Pivot nulMatrice non carrée");
    EXPECT_FALSE(p);
    EXPECT_FALSE(m);
    // Asking a null pair for its members gives null members, not a crash.
    EXPECT_EQ(p.premier(), nullptr);
    EXPECT_EQ(p.second(), nullptr);
    EXPECT_EQ(solveurs::Paire().premier(), nullptr);
}

// The leading entry is zero: the factorisation needs its rows exchanged.
TEST(HandleTest, PivotedFactorisationKeepsItsPermutation) {
    const support::Mat A = support::lignes({{0, 2, 1}, {1, 1, 1}, {2, 1, 3}});
    solveurs::LUPivot lu(A.get());
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu.ordre(), 3);
    ASSERT_NE(lu.perm(), nullptr);
    // The entry at position i is the original row that ends up there. Column 0 takes its pivot 2
    // from row 2. In column 1 the candidates are then 1 - 0.5*1 = 0.5 from row 1 and 2 from row 0,
    // so row 0 comes next: {2, 0, 1}.
    EXPECT_EQ(std::vector<int>(lu.perm(), lu.perm() + 3), (std::vector<int>{2, 0, 1}));
    std::vector<int> perm(3);
    const support::Paire direct(FactLUPivot(A.get(), perm.data()));
    // The handle must give bit for bit what the direct call gives, so the comparison allows no
    // rounding difference.
    EXPECT_TRUE(support::memesBits(lu.facteurs().premier(), direct.get()[0]));
    EXPECT_TRUE(support::memesBits(lu.facteurs().second(), direct.get()[1]));
    EXPECT_EQ(lu.get(), lu.facteurs().get());

    // Solved many times from the one factorisation, one column or several.
    const support::Mat seconds[] = {support::colonne({3, 3, 6}), support::lignes({{3, 0}, {3, 1}, {6, 2}}),
                                    support::colonne({1, -2, 0.5})};
    for (const support::Mat &b : seconds) {
        const solveurs::Matrice x = lu.resoudre(b.get());
        ASSERT_TRUE(x);
        EXPECT_EQ(x->size_x, b->size_x);
        const support::Mat attendu(resolutionLUPivot(A.get(), b.get()));
        EXPECT_TRUE(support::memesBits(x.get(), attendu.get()));
    }
    const solveurs::Matrice deux = lu.resoudre(seconds[1].get());
    // The columns are independent systems: A*(1, 1, 1) = (3, 3, 6) and A*(1, 0, 0) = (0, 1, 2), so
    // the solution's rows read {1, 1}, {1, 0}, {1, 0}.
    EXPECT_EQ(support::rangees(deux.get()), (std::vector<std::vector<double>>{{1, 1}, {1, 0}, {1, 0}}));

    // The solve's own refusals come through.
    solveurs::Matrice refuse;
    EXPECT_EQ(support::erreurs([&] { refuse = lu.resoudre(support::colonne({1, 2}).get()); }),
              "L et b n'ont pas le même nombre de lignes.\n");
    EXPECT_FALSE(refuse);

    // Moved, the pair and the permutation go together.
    solveurs::LUPivot autre(std::move(lu));
    EXPECT_FALSE(lu);
    EXPECT_EQ(lu.perm(), nullptr);
    EXPECT_EQ(lu.ordre(), 0);
    ASSERT_TRUE(autre);
    EXPECT_EQ(autre.perm()[0], 2);
    // Assigning into the emptied handle must make it usable again, with factors and permutation
    // that still match each other. The solve that follows would differ if either had stayed
    // behind.
    lu = std::move(autre);
    EXPECT_TRUE(support::memesBits(lu.resoudre(seconds[0].get()).get(),
                                   support::Mat(resolutionLUPivot(A.get(), seconds[0].get())).get()));
}

TEST(HandleTest, RefusedPivotedFactorisationIsNullHandle) {
    struct Cas {
        const char *nom;
        support::Mat A;
        const char *message;
    };
    // In zero_column, 0 and -0.0 both compare equal to zero, so no pivot exists at step 0. In
    // equal_rows the pivot row is (2, 4), and 2 - 0.5*4 = 0 stops step 1.
    Cas cas[] = {
        {"null", nullptr, "[ERREUR] ARGUMENT NUL : A\n"},
        {"not_square", support::lignes({{1, 2}}), "A non carrée\n"},
        {"zero_column", support::lignes({{0, 1}, {-0.0, 2}}), "Matrice singulière : pivot nul à l'étape 0.\n"},
        {"equal_rows", support::lignes({{1, 2}, {2, 4}}), "Matrice singulière : pivot nul à l'étape 1.\n"},
    };
    for (Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        solveurs::LUPivot lu;
        EXPECT_EQ(support::erreurs([&] { lu = solveurs::LUPivot(c.A.get()); }), c.message);
        EXPECT_FALSE(lu);
        EXPECT_EQ(lu.perm(), nullptr);
        EXPECT_EQ(lu.ordre(), 0);
        solveurs::Matrice x;
        // Solving through a null handle still reaches the argument check, which reports LU as null
        // and yields a null result.
        EXPECT_EQ(support::erreurs([&] { x = lu.resoudre(support::colonne({1, 1}).get()); }),
                  "[ERREUR] ARGUMENT NUL : LU\n");
        EXPECT_FALSE(x);
    }
}

TEST(HandleTest, EmptyMatrixHasEmptyPivotedFactorisation) {
    const support::Mat A(constructMatrice(0, 0, 0.0));
    const solveurs::LUPivot lu(A.get());
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu.ordre(), 0);
    // An order of 0 is also what a refused factorisation reports, so a non-null permutation and a
    // true handle are what tell an empty success from a failure.
    EXPECT_NE(lu.perm(), nullptr);
    // Two right-hand sides of no rows are a valid system here, and the result keeps their shape: 2
    // columns, 0 rows.
    const solveurs::Matrice x = lu.resoudre(support::Mat(constructMatrice(2, 0, 0.0)).get());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->size_x, 2);
    EXPECT_EQ(x->size_y, 0);
}

}  // namespace
