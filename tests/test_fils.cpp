// solveurs tests: the thread count and what it must not change. Each test
// runs in a process of its own (the count is process-wide).
#include <gtest/gtest.h>
#include <sched.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/parallele.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "seuils.h"
#include "support.h"

using support::erreurs;
using support::Mat;
using support::memesBits;

namespace {

namespace k = solveurs::kernels;

// An order whose calls share their work among three threads: the
// factorisations in tiles of at least three blocks of columns, the inverse's
// blocks, the product (seuils.h).
const int kOrdreTuiles = seuils::ordrePartage(2 * k::kColonnesParBloc + k::kColonnesParBloc / 2 + 1, 3);

// A call's results as matrices (a pair gives two, a permutation one column).
using Resultats = std::vector<Mat>;

Resultats paire(matricePair p) {
    Resultats r;
    if (p == nullptr) {
        r.emplace_back(nullptr);
        return r;
    }
    r.emplace_back(p[0]);
    r.emplace_back(p[1]);
    std::free(p);
    return r;
}

Resultats unSeul(matrice *m) {
    Resultats r;
    r.emplace_back(m);
    return r;
}

Resultats factLUPivot(const matrice *G) {
    std::vector<int> perm(static_cast<std::size_t>(G->size_x));
    Resultats r = paire(FactLUPivot(G, perm.data()));
    Mat p(constructMatrice(1, G->size_x, 0.0));
    for (int i = 0; i < G->size_x; i++) p->values[0][i] = perm[static_cast<std::size_t>(i)];
    r.push_back(std::move(p));
    return r;
}

::testing::AssertionResult memesResultats(const Resultats &a, const Resultats &b,
                                          support::Nan nan = support::Nan::quelconque) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " matrices";
    for (std::size_t i = 0; i < a.size(); i++) {
        if (a[i] == nullptr || b[i] == nullptr) return ::testing::AssertionFailure() << "matrix " << i << " missing";
        ::testing::AssertionResult r = memesBits(a[i].get(), b[i].get(), nan);
        if (!r) return r << " (matrix " << i << ")";
    }
    return ::testing::AssertionSuccess();
}

double processeurSecondes() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

TEST(ThreadCountTest, SetAndReadWithRefusals) {
    EXPECT_EQ(setNombreFils(2), 1);
    EXPECT_EQ(getNombreFils(), 2);
    for (int n : {-1, 1025, -2147483647}) {
        SCOPED_TRACE(n);
        int rc = -1;
        EXPECT_EQ(erreurs([&] { rc = setNombreFils(n); }),
                  "[ERREUR] NOMBRE DE FILS INVALIDE " + std::to_string(n) + "\n");
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(getNombreFils(), 2);
    }
    cpu_set_t ens;
    CPU_ZERO(&ens);
    ASSERT_EQ(sched_getaffinity(0, sizeof ens, &ens), 0);
    EXPECT_EQ(setNombreFils(0), 1);
    EXPECT_EQ(getNombreFils(), CPU_COUNT(&ens));
    EXPECT_EQ(setNombreFils(1024), 1);
    EXPECT_EQ(getNombreFils(), 1024);
}

// Without configuration the library stays on the calling thread: a large
// product takes about as much processor time as wall time.
TEST(ThreadCountTest, OneThreadUnlessAsked) {
    if (std::getenv("SOLVEURS_NUM_THREADS") != nullptr) GTEST_SKIP() << "SOLVEURS_NUM_THREADS is set";
    EXPECT_EQ(getNombreFils(), 1);
    support::Aleatoire r(support::graine());
    Mat A = r.remplie(700, 700);
    const double p0 = processeurSecondes();
    const auto t0 = std::chrono::steady_clock::now();
    Mat C(multiply(A.get(), A.get()));
    const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double processeur = processeurSecondes() - p0;
    ASSERT_NE(C, nullptr);
    EXPECT_LT(processeur, 1.25 * mur + 0.01) << "processor " << processeur << " s, wall " << mur << " s";
}

// Caller threads at once, each call allowed three threads and large enough
// for the tiles, the product's blocks, the inverse's shared right-hand
// sides and the solve's shared columns: every result has the bits of the
// same call made alone on one thread.
TEST(ThreadCountTest, ConcurrentCallersKeepTheirBits) {
    // A: symmetric and dominant; G: general, for the solvers that exchange
    // rows; b one right-hand side, B enough for the solve by columns to be
    // shared among threads.
    struct Entrees {
        const matrice *A, *G, *b, *B;
    };
    using Appel = std::function<Resultats(const Entrees &)>;
    const std::vector<std::pair<const char *, Appel>> appels = {
        {"multiply", [](const Entrees &e) { return unSeul(multiply(e.A, e.G)); }},
        {"Cholesky", [](const Entrees &e) { return unSeul(Cholesky(e.A)); }},
        {"ResolutionCholesky", [](const Entrees &e) { return unSeul(ResolutionCholesky(e.A, e.b)); }},
        {"FactLU", [](const Entrees &e) { return paire(FactLU(e.A)); }},
        {"resolutionLU", [](const Entrees &e) { return unSeul(resolutionLU(e.A, e.b)); }},
        {"FactLUPivot", [](const Entrees &e) { return factLUPivot(e.G); }},
        {"resolutionLUPivot", [](const Entrees &e) { return unSeul(resolutionLUPivot(e.G, e.b)); }},
        {"resolutionLUPivot by columns", [](const Entrees &e) { return unSeul(resolutionLUPivot(e.G, e.B)); }},
        {"ResolutionGauss", [](const Entrees &e) { return unSeul(ResolutionGauss(e.A, e.b)); }},
        {"inverse", [](const Entrees &e) { return unSeul(inverse(e.A)); }},
        {"inversePivot", [](const Entrees &e) { return unSeul(inversePivot(e.G)); }},
    };
    const int n = kOrdreTuiles, appelants = 6;
    const int colonnes = seuils::colonnesPartagees(n, 3);
    support::Aleatoire r(support::graine());
    std::vector<Mat> A, G, b, B;
    for (int i = 0; i < appelants; i++) {
        A.push_back(r.dominante(n));
        G.push_back(r.remplie(n, n));
        b.push_back(r.remplie(1, n));
        B.push_back(r.remplie(colonnes, n));
    }
    const auto entrees = [&](int i) { return Entrees{A[i].get(), G[i].get(), b[i].get(), B[i].get()}; };
    const std::size_t nb = appels.size();
    std::vector<Resultats> seul(appelants * nb), ensemble(appelants * nb);
    ASSERT_EQ(setNombreFils(1), 1);
    for (int i = 0; i < appelants; i++)
        for (std::size_t c = 0; c < nb; c++) seul[i * nb + c] = appels[c].second(entrees(i));
    ASSERT_EQ(setNombreFils(3), 1);
    std::vector<std::thread> fils;
    for (int i = 0; i < appelants; i++)
        fils.emplace_back([&, i] {
            for (int tour = 0; tour < 2; tour++)
                for (std::size_t c = 0; c < nb; c++) ensemble[i * nb + c] = appels[c].second(entrees(i));
        });
    for (auto &f : fils) f.join();
    for (std::size_t c = 0; c < seul.size(); c++) {
        SCOPED_TRACE("caller " + std::to_string(c / nb) + ", " + appels[c % nb].first);
        EXPECT_TRUE(memesResultats(ensemble[c], seul[c], support::Nan::exact));
    }
}

// The first `voulus` processors of the mask `tous`.
cpu_set_t premiers(const cpu_set_t &tous, int voulus) {
    cpu_set_t ens;
    CPU_ZERO(&ens);
    for (int c = 0, pris = 0; c < CPU_SETSIZE && pris < voulus; c++)
        if (CPU_ISSET(c, &tous)) {
            CPU_SET(c, &ens);
            pris++;
        }
    return ens;
}

// The factorisations (and the inverse, when asked) at an order where they
// share their work among three threads, on the seed's inputs.
std::vector<Resultats> factorisationsPartagees(bool avecInverse) {
    const int n = kOrdreTuiles;
    support::Aleatoire r(support::graine());
    Mat A = r.dominante(n), G = r.remplie(n, n);
    std::vector<Resultats> v;
    v.push_back(unSeul(Cholesky(A.get())));
    v.push_back(paire(FactLU(A.get())));
    v.push_back(factLUPivot(G.get()));
    if (avecInverse) v.push_back(unSeul(inverse(A.get())));
    return v;
}

// The count 0 means the processors of the calling thread's affinity mask
// when the count is set: with the mask cut to two, then three of them, the
// count is that many, and factorisations on that many threads keep the bits
// of one thread. The mask is put back at the end.
TEST(ThreadCountTest, EveryProcessorOfARestrictedMask) {
    cpu_set_t tous;
    CPU_ZERO(&tous);
    ASSERT_EQ(sched_getaffinity(0, sizeof tous, &tous), 0);
    if (CPU_COUNT(&tous) < 4) GTEST_SKIP() << "fewer than four processors to choose two or three from";
    struct Rendre {
        cpu_set_t masque;
        ~Rendre() { sched_setaffinity(0, sizeof masque, &masque); }
    } rendre{tous};
    ASSERT_EQ(setNombreFils(1), 1);
    const std::vector<Resultats> seul = factorisationsPartagees(false);
    for (int voulus : {2, 3}) {
        SCOPED_TRACE(std::to_string(voulus) + " processors");
        const cpu_set_t ens = premiers(tous, voulus);
        ASSERT_EQ(sched_setaffinity(0, sizeof ens, &ens), 0);
        ASSERT_EQ(setNombreFils(0), 1);
        EXPECT_EQ(getNombreFils(), voulus);
        const std::vector<Resultats> plusieurs = factorisationsPartagees(false);
        for (std::size_t i = 0; i < seul.size(); i++) EXPECT_TRUE(memesResultats(plusieurs[i], seul[i])) << i;
    }
    EXPECT_EQ(setNombreFils(1), 1);
}

// The count 0 from the environment, read at the first call: the
// processors of the mask the process starts with. The check runs in a
// process of its own, started by the test below with the mask cut to two,
// then three processors and SOLVEURS_NUM_THREADS=0; it is told how many.
TEST(ThreadCountTest, DISABLED_CountZeroFromTheEnvironmentInAChild) {
    const char *voulus = std::getenv("SOLVEURS_TEST_PROCESSEURS");
    ASSERT_NE(voulus, nullptr) << "started by CountZeroFromTheEnvironmentUnderAMask";
    EXPECT_EQ(getNombreFils(), std::atoi(voulus));
    const std::vector<Resultats> plusieurs = factorisationsPartagees(true);
    ASSERT_EQ(setNombreFils(1), 1);
    const std::vector<Resultats> seul = factorisationsPartagees(true);
    for (std::size_t i = 0; i < seul.size(); i++) EXPECT_TRUE(memesResultats(plusieurs[i], seul[i])) << i;
}

TEST(ThreadCountTest, CountZeroFromTheEnvironmentUnderAMask) {
    cpu_set_t tous;
    CPU_ZERO(&tous);
    ASSERT_EQ(sched_getaffinity(0, sizeof tous, &tous), 0);
    if (CPU_COUNT(&tous) < 4) GTEST_SKIP() << "fewer than four processors to choose two or three from";
    for (int voulus : {2, 3}) {
        SCOPED_TRACE(std::to_string(voulus) + " processors");
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const cpu_set_t ens = premiers(tous, voulus);
            const std::string n = std::to_string(voulus);
            if (sched_setaffinity(0, sizeof ens, &ens) != 0 || setenv("SOLVEURS_NUM_THREADS", "0", 1) != 0 ||
                setenv("SOLVEURS_TEST_PROCESSEURS", n.c_str(), 1) != 0)
                _exit(126);
            execl("/proc/self/exe", "solveurs_fils_tests", "--gtest_also_run_disabled_tests",
                  "--gtest_filter=ThreadCountTest.DISABLED_CountZeroFromTheEnvironmentInAChild", nullptr);
            _exit(127);
        }
        int statut = 0;
        ASSERT_EQ(waitpid(pid, &statut, 0), pid);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "child status " << statut;
    }
}

}  // namespace
