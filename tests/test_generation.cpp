// solveurs tests: the benchmark's test matrices, from the program's own unit.
#include <gtest/gtest.h>
#include <solveurs/matrices.h>

#include <vector>

#include "support.h"

// Checks that generateMatrice builds a square matrix with 3 on the diagonal, 1 beside it and 0
// elsewhere, down to orders 0 and 1, then squares one with multiply to check the product against
// known bands.
extern "C" matrice *generateMatrice(int n);

namespace {

using Rows = std::vector<std::vector<double>>;

TEST(GenerateTest, TridiagonalOfSmallOrders) {
    struct Cas { int n; Rows attendu; };
    const std::vector<Cas> cas = {
        {0, {}},
        {1, {{3}}},
        {2, {{3, 1}, {1, 3}}},
        {3, {{3, 1, 0}, {1, 3, 1}, {0, 1, 3}}},
        {5, {{3, 1, 0, 0, 0}, {1, 3, 1, 0, 0}, {0, 1, 3, 1, 0}, {0, 0, 1, 3, 1}, {0, 0, 0, 1, 3}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.n);
        support::Mat A;
        // The matrix is built inside the capture, so a message on the error stream fails the case
        // even when the cells are right.
        EXPECT_EQ(support::erreurs([&] { A.reset(generateMatrice(c.n)); }), "");
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->size_x, c.n);
        EXPECT_EQ(A->size_y, c.n);
        EXPECT_EQ(support::rangees(A.get()), c.attendu);
    }
}

TEST(GenerateTest, SquareOfOrderFiveHasFiveBands) {
    support::Mat A(generateMatrice(5));
    support::Mat AA(multiply(A.get(), A.get()));
    // An inner diagonal cell is 1 + 9 + 1 = 11, a corner has one neighbour fewer and gives 10, and
    // the next band is 3*1 + 1*3 = 6.
    EXPECT_EQ(support::rangees(AA.get()), (Rows{{10, 6, 1, 0, 0},
                                                {6, 11, 6, 1, 0},
                                                {1, 6, 11, 6, 1},
                                                {0, 1, 6, 11, 6},
                                                {0, 0, 1, 6, 10}}));
}

}  // namespace
