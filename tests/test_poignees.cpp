// solveurs tests: the C++ handles release what they hold exactly once (the
// sanitizer and valgrind runs report any leak or double release).
#include <gtest/gtest.h>
#include <solveurs/solveurs.hpp>

#include <string>
#include <type_traits>
#include <utility>

#include "support.h"

namespace {

static_assert(!std::is_copy_constructible_v<solveurs::Matrice>, "a matrix handle is not copied");
static_assert(!std::is_copy_constructible_v<solveurs::Paire>, "a pair handle is not copied");
static_assert(std::is_nothrow_move_constructible_v<solveurs::Paire>, "a pair handle moves");

TEST(HandleTest, FactorOnceSolveMany) {
    const solveurs::Matrice A(support::lignes({{4, 3}, {6, 3}}).release());
    const solveurs::Paire lu(FactLU(A.get()));
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu.premier()->values[0][1], 1.5);  // L(2,1)
    EXPECT_EQ(lu.second()->values[1][1], -1.5);  // U(2,2)
    for (int i = 0; i < 3; i++) {
        const solveurs::Matrice b(support::colonne({1, 2}).release());
        const solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
        ASSERT_TRUE(x);
        EXPECT_EQ(x->values[0][0], 0.5);
    }
}

TEST(HandleTest, MovesAndReleasesTransferOwnership) {
    solveurs::Paire p(trigGauss(support::lignes({{2, 1}, {4, 3}}).get(), support::colonne({3, 7}).get()));
    solveurs::Paire q(std::move(p));
    EXPECT_FALSE(p);
    ASSERT_TRUE(q);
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
}

}  // namespace
