// solveurs tests: the choice of the kernels' instruction set.
#include <gtest/gtest.h>
#include <solveurs/erreurs.h>
#include <solveurs/messagerie.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jeux.h"
#include "kernels/noyaux.h"

namespace {

using jeux::avx2;
using jeux::avx512;
using jeux::meilleur;

TEST(InstructionSetTest, ChosenOnceAsTheEnvironmentAndProcessorSay) {
    const char *demande = std::getenv("SOLVEURS_ISA");
    const std::string d = demande != nullptr ? demande : "";
    const bool present = d == "portable" || (d == "avx2" && avx2()) || (d == "avx512" && avx512());
    EXPECT_EQ(solveurs::kernels::noyaux().nom, present ? d : meilleur());
    EXPECT_EQ(&solveurs::kernels::noyaux(), &solveurs::kernels::noyaux());
}

std::string recu;

void recevoir(void *, int code, const char *message) { recu += std::to_string(code) + ":" + message; }

// Each value in a process of its own, where the kernels are first chosen:
// the set used, and what the receiver was told (with its code); the call
// that chose them keeps its own code.
TEST(InstructionSetTest, EachNameAndWhatIsSaidOfTheOthers) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string m = meilleur();
    const std::string presents = jeux::presents();
    const auto refus = [&](const char *valeur) {
        return "16:[ERREUR] SOLVEURS_ISA INVALIDE : « " + std::string(valeur) + " » (ce processeur a : " + presents +
               ") : " + m + " utilisé\n";
    };
    struct Cas {
        const char *valeur;
        std::string nom, message;
    };
    const Cas cas[] = {
        {"", m, ""},
        {"portable", "portable", ""},
        {"avx2", avx2() ? "avx2" : m, avx2() ? "" : refus("avx2")},
        {"avx512", avx512() ? "avx512" : m, avx512() ? "" : refus("avx512")},
        {"AVX2", m, refus("AVX2")},
        {"sse2", m, refus("sse2")},
        {"avx2 ", m, refus("avx2 ")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.valeur);
        EXPECT_EXIT(
            {
                setenv("SOLVEURS_ISA", c.valeur, 1);
                setMessagerieCodee(recevoir, nullptr);
                const std::string nom = solveurs::kernels::noyaux().nom;
                const bool juste = nom == c.nom && recu == c.message;
                std::fprintf(stderr, "%s", juste ? "identique\n" : (nom + "\n" + recu).c_str());
                std::exit(1);
            },
            ::testing::ExitedWithCode(1), "^identique\n$");
    }
}

}  // namespace
