// solveurs tests: every operation of the library against the straightforward
// implementation of tests/reference, on random inputs of every shape and
// value class: all 64 bits of every cell and the exact bytes on stderr.
// SOLVEURS_SEED replays a run; SOLVEURS_DIFF_CASES sets the cases per
// operation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "differentiel.h"

namespace differentiel {
void PrintTo(const Operation &o, std::ostream *os) { *os << o.nom; }
}  // namespace differentiel

namespace {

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

}  // namespace
