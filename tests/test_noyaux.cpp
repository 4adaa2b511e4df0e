// solveurs tests: the choice of the kernels' instruction set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernels/noyaux.h"

namespace {

// Works out the expected instruction set from SOLVEURS_ISA and the processor, then checks that
// noyaux() names it and returns the same table on a second call; a value other than "portable"
// leaves the processor to decide.
TEST(InstructionSetTest, ChosenOnceAsTheEnvironmentAndProcessorSay) {
    const char *demande = std::getenv("SOLVEURS_ISA");
    __builtin_cpu_init();
    const std::string attendu = (demande != nullptr && std::strcmp(demande, "portable") == 0)
                                    ? "portable"
                                    : (__builtin_cpu_supports("avx2") ? "avx2" : "portable");
    EXPECT_EQ(solveurs::kernels::noyaux().nom, attendu);
    EXPECT_EQ(&solveurs::kernels::noyaux(), &solveurs::kernels::noyaux());
}

}  // namespace
