// solveurs tests: every operation of the library against the straightforward
// implementation of tests/reference, on random inputs of every shape and
// value class: all 64 bits of every cell and the exact bytes on stderr.
// SOLVEURS_SEED replays a run; SOLVEURS_DIFF_CASES sets the cases per
// operation.
#include <gtest/gtest.h>

#include <algorithm>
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
//   its last bit shows: diagonally dominant blocks, and blocks whose updates
//   cancel (Hilbert's, and L.L^T for an L of ones with a small diagonal,
//   whose diagonal updates leave 1e-8 of terms near 1), where a change in
//   the order of an update's subtractions shows even when it is a single
//   rounding.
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
    auto hilbert = [](int m) {
        Mat H(constructMatrice(m, m, 0.0));
        for (int x = 0; x < m; x++)
            for (int y = 0; y < m; y++) H->values[x][y] = 1.0 / (x + y + 1);
        return H;
    };
    auto presqueSinguliere = [&r](int m) {
        // (L.L^T)(i, j) = sum over k <= min(i, j) of L(i, k) L(j, k), with
        // L(i, k) = 1 + a small draw below the diagonal and 1e-4 on it.
        Mat L(constructMatrice(m, m, 0.0)), P(constructMatrice(m, m, 0.0));
        for (int k = 0; k < m; k++)
            for (int i = k; i < m; i++) L->values[k][i] = i == k ? 1e-4 : 1.0 + r.uniforme(-1e-3, 1e-3);
        for (int x = 0; x < m; x++)
            for (int y = 0; y < m; y++) {
                long double s = 0.0L;
                for (int k = 0; k <= std::min(x, y); k++) s += static_cast<long double>(L->values[k][x]) * L->values[k][y];
                P->values[x][y] = static_cast<double>(s);
            }
        return P;
    };
    struct Bloc {
        const char *nom;
        Mat D;
    };
    std::vector<Bloc> blocs;
    for (int m : {4, 17, 33}) blocs.push_back({"cholesky_more_columns", r.dominante(m)});
    for (int m : {5, 9}) blocs.push_back({"cholesky_more_columns_hilbert", hilbert(m)});
    for (int m : {4, 12}) blocs.push_back({"cholesky_more_columns_cancelling", presqueSinguliere(m)});
    for (auto &bloc : blocs) {
        const int m = bloc.D->size_x;
        Mat B(constructMatrice(m + 2, m, 0.0));
        for (int x = 0; x < m + 2; x++)
            for (int y = 0; y < m; y++) B->values[x][y] = x < m ? bloc.D->values[x][y] : r.uniforme(-1, 1);
        cas.push_back({bloc.nom, std::move(B), [](const matrice *b) { return Cholesky(b); },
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
        if (std::string(c.nom).rfind("cholesky_more_columns", 0) == 0) {
            for (int x = 0; x < a->size_y; x++)
                for (int y = x; y < a->size_y; y++) EXPECT_TRUE(std::isfinite(a->values[x][y]));
        }
    }
}

}  // namespace
