// solveurs tests: the solvers on three threads under a preloaded allocator
// (echec_allocation.c) that fails, in turn, every allocation of each call,
// the threading runtime's and the C++ runtime's included, which the
// link-time wrapper of test_allocation.cpp cannot reach: echec_fils makes
// the calls and checks each result.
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

}  // namespace
