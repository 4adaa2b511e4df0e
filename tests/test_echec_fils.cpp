// solveurs tests: the solvers on three threads under a preloaded allocator
// (echec_allocation.c) that fails, in turn, every allocation of each call,
// the threading runtime's and the C++ runtime's included, which the
// link-time wrapper of test_allocation.cpp cannot reach: echec_fils makes
// the calls.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Once a call has made the calling thread's team, no failure of a later
// call's allocations, the runtime's included, ends the process: every run
// gives no result with the memory message, or the bits of the run without
// failure, and some failures (the tiles' workspace) still leave a result.
TEST(ThreadedAllocationFailureTest, EveryFailureOnceTheTeamIsMade) {
#if !defined(SOLVEURS_ECHEC_ALLOCATION)
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const auto lire = [](const std::string &chemin) {
        std::ifstream f(chemin);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    const std::string base = ::testing::TempDir() + "echec-fils-" + std::to_string(getpid());
    const std::string cmd = "SOLVEURS_NUM_THREADS=3 LD_PRELOAD='" SOLVEURS_ECHEC_ALLOCATION "' '" SOLVEURS_ECHEC_FILS
                            "' > '" + base + ".out' 2> '" + base + ".err'";
    const int s = std::system(cmd.c_str());
    const std::string sortie = lire(base + ".out"), erreurs = lire(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    ASSERT_TRUE(WIFEXITED(s)) << "ended by a signal\n" << erreurs;
    EXPECT_EQ(WEXITSTATUS(s), 0) << erreurs;
    EXPECT_EQ(erreurs, "");
    long runs = 0, contournees = 0;
    char fin = 0;
    ASSERT_EQ(std::sscanf(sortie.c_str(), "%ld runs, %ld failures with a result%c", &runs, &contournees, &fin), 3)
        << sortie;
    EXPECT_EQ(fin, '\n');
    EXPECT_GT(runs, 0);
    EXPECT_GT(contournees, 0) << "no failure went round";
#endif
}

// After setNombreFils(3), which makes the calling thread's team at once,
// the first call on threads finds it made: no failure of that call's
// allocations, from the first to the last, ends the process (the runtime
// would, on an allocation of its own): each gives no result, with the
// memory message (a pair's block has none), or the bits of the run without
// failure. A process for each failing allocation.
class FirstThreadedCallTest : public ::testing::TestWithParam<const char *> {};

TEST_P(FirstThreadedCallTest, NoFailureEndsTheProcess) {
#if !defined(SOLVEURS_ECHEC_ALLOCATION)
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    const std::string nom = GetParam();
    const bool muet = nom == "FactLU" || nom == "FactLUPivot" || nom == "ResolutionGauss";
    const std::string base = ::testing::TempDir() + "echec-premier-" + std::to_string(getpid());
    struct Ligne {
        int statut;
        std::string erreurs, empreinte, autre;
        int echec = -1, memoire = -1;
    };
    const auto lancer = [&](long k) {
        const std::string cmd = "LD_PRELOAD='" SOLVEURS_ECHEC_ALLOCATION "' '" SOLVEURS_ECHEC_FILS "' --premier '" +
                                nom + "' " + std::to_string(k) + " > '" + base + ".out' 2> '" + base + ".err'";
        Ligne l;
        l.statut = std::system(cmd.c_str());
        std::ifstream err(base + ".err"), out(base + ".out");
        std::stringstream e;
        e << err.rdbuf();
        l.erreurs = e.str();
        std::string ligne;
        std::getline(out, ligne);
        const std::string prefixe = nom + " ";
        if (ligne.compare(0, prefixe.size(), prefixe) == 0) {
            std::istringstream champs(ligne.substr(prefixe.size()));
            champs >> l.empreinte >> l.echec >> l.memoire;
            std::getline(champs >> std::ws, l.autre);
        }
        return l;
    };
    const Ligne reference = lancer(0);
    ASSERT_TRUE(WIFEXITED(reference.statut) && WEXITSTATUS(reference.statut) == 0) << reference.erreurs;
    ASSERT_EQ(reference.echec, 0);
    ASSERT_NE(reference.empreinte, "0000000000000000");
    long k = 1;
    for (; k < 100000; k++) {
        SCOPED_TRACE("failing allocation " + std::to_string(k));
        const Ligne l = lancer(k);
        ASSERT_TRUE(WIFEXITED(l.statut)) << "ended by a signal\n" << l.erreurs;
        ASSERT_EQ(WEXITSTATUS(l.statut), 0) << l.erreurs;
        EXPECT_EQ(l.erreurs, "");
        ASSERT_GE(l.echec, 0) << "no line for the call";
        if (l.empreinte != "0000000000000000") {
            EXPECT_EQ(l.empreinte, reference.empreinte);
        } else {
            EXPECT_TRUE(l.memoire == 1 || muet) << "no result, no message";
        }
        EXPECT_EQ(l.autre, "-");
        if (l.echec == 0) break;
    }
    EXPECT_GT(k, 1);
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
#endif
}

INSTANTIATE_TEST_SUITE_P(Calls, FirstThreadedCallTest,
                         ::testing::Values("multiply", "Cholesky", "FactLUPivot", "inverse",
                                           "resolutionLUPivot by columns"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string nom = i.param;
                             for (char &c : nom)
                                 if (c == ' ') c = '_';
                             return nom;
                         });

}  // namespace
