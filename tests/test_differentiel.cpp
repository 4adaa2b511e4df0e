// solveurs tests: every operation of the library against the straightforward
// implementation of tests/reference, on random inputs of every shape and
// value class: all 64 bits of every cell and the exact bytes on stderr.
// SOLVEURS_SEED replays a run; SOLVEURS_DIFF_CASES sets the cases per
// operation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "differentiel.h"
#include "reference/reference.h"

namespace differentiel {
void PrintTo(const Operation &o, std::ostream *os) { *os << o.nom; }
}  // namespace differentiel

namespace {

using support::Mat;

int casParOperation() {
    const char *s = std::getenv("SOLVEURS_DIFF_CASES");
    return s != nullptr ? std::atoi(s) : 150;
}

class DifferentialTest : public ::testing::TestWithParam<differentiel::Operation> {};

TEST_P(DifferentialTest, SameBitsSameMessages) {
    const std::uint64_t seed = support::graine();
    support::Aleatoire r(seed ^ std::hash<std::string>{}(GetParam().nom));
    const int n = casParOperation();
    for (int i = 0; i < n; i++) {
        const std::string ecart = GetParam().cas(r);
        ASSERT_EQ(ecart, "") << "case " << i << ", SOLVEURS_SEED=" << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DifferentialTest, ::testing::ValuesIn(differentiel::operations()),
                         [](const ::testing::TestParamInfo<differentiel::Operation> &i) {
                             return std::string(i.param.nom);
                         });

// Inputs the random draws do not build, made on purpose, each against the
// straightforward implementation, bit for bit and message for message:
// - an infinite multiplier in L's last row, just past a block of 32
//   columns: the inverse may leave out the leading zero terms of its solves
//   only when L is finite (here leaving them out makes a column finite that
//   the plain solves make NaN);
// - Cholesky's accessor path (more columns than rows) on a positive
//   definite leading block, where every update is finite and a change in
//   its last bit shows.
TEST(DirectedCasesTest, InputsTheDrawsMiss) {
    support::Aleatoire r(support::graine());
    struct Cas {
        const char *nom;
        Mat A;
        std::function<matrice *(const matrice *)> lib, ref;
    };
    std::vector<Cas> cas;
    for (int n : {33, 65}) {
        // Row n-1 is the first of a block of 32 right-hand sides: its solves
        // may skip terms k < n-1, among them L(n-1, n-2) = 1e308 / 1e-10 =
        // inf times a zero, which must give NaN as the plain solve does.
        Mat A(id(n));
        A->values[n - 2][n - 2] = 1e-10;
        A->values[n - 2][n - 1] = 1e308;
        A->values[n - 1][n - 2] = 1.0;
        cas.push_back({"infinite_multiplier", std::move(A), [](const matrice *m) { return inverse(m); },
                       [](const matrice *m) { return reference::inverse(m); }});
    }
    for (int m : {4, 17, 33}) {
        Mat D = r.dominante(m);
        Mat B(constructMatrice(m + 2, m, 0.0));
        for (int x = 0; x < m + 2; x++)
            for (int y = 0; y < m; y++) B->values[x][y] = x < m ? D->values[x][y] : r.uniforme(-1, 1);
        cas.push_back({"cholesky_more_columns", std::move(B), [](const matrice *b) { return Cholesky(b); },
                       [](const matrice *b) { return reference::Cholesky(b); }});
    }
    for (auto &c : cas) {
        SCOPED_TRACE(std::string(c.nom) + " " + std::to_string(c.A->size_x));
        Mat a, b;
        const std::string ea = support::erreurs([&] { a.reset(c.lib(c.A.get())); });
        const std::string eb = support::erreurs([&] { b.reset(c.ref(c.A.get())); });
        EXPECT_EQ(ea, eb);
        EXPECT_TRUE(support::memesBits(a.get(), b.get()));
        // The Cholesky cases stay finite in their leading block, so every
        // bit of their updates counts.
        if (std::string(c.nom) == "cholesky_more_columns") {
            for (int x = 0; x < a->size_y; x++)
                for (int y = x; y < a->size_y; y++) EXPECT_TRUE(std::isfinite(a->values[x][y]));
        }
    }
}

}  // namespace
