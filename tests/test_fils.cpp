// solveurs tests: the thread count and what it must not change. Each test
// runs in a process of its own (the count is process-wide).
#include <gtest/gtest.h>
#include <sched.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/parallele.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

using support::erreurs;
using support::Mat;
using support::memesBits;

namespace {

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

// Caller threads at once, each call allowed three threads: every result has
// the bits of the same call made alone on one thread.
TEST(ThreadCountTest, ConcurrentCallersKeepTheirBits) {
    using Appel = std::function<matrice *(const matrice *, const matrice *)>;
    const std::vector<Appel> appels = {
        [](const matrice *A, const matrice *) { return multiply(A, A); },
        [](const matrice *A, const matrice *b) { return resolutionLU(A, b); },
        [](const matrice *A, const matrice *b) { return resolutionLUPivot(A, b); },
        [](const matrice *A, const matrice *b) { return ResolutionCholesky(A, b); },
        [](const matrice *A, const matrice *) { return inverse(A); },
        [](const matrice *A, const matrice *) { return inversePivot(A); },
    };
    const int n = 300, appelants = 6;
    support::Aleatoire r(support::graine());
    std::vector<Mat> A, b, seul(appelants * appels.size());
    for (int i = 0; i < appelants; i++) {
        A.push_back(r.dominante(n));
        b.push_back(r.remplie(1, n));
    }
    ASSERT_EQ(setNombreFils(1), 1);
    for (int i = 0; i < appelants; i++)
        for (std::size_t k = 0; k < appels.size(); k++) seul[i * appels.size() + k].reset(appels[k](A[i].get(), b[i].get()));
    ASSERT_EQ(setNombreFils(3), 1);
    std::vector<Mat> ensemble(seul.size());
    std::vector<std::thread> fils;
    for (int i = 0; i < appelants; i++)
        fils.emplace_back([&, i] {
            for (int tour = 0; tour < 2; tour++)
                for (std::size_t k = 0; k < appels.size(); k++)
                    ensemble[i * appels.size() + k].reset(appels[k](A[i].get(), b[i].get()));
        });
    for (auto &f : fils) f.join();
    for (std::size_t c = 0; c < seul.size(); c++) {
        SCOPED_TRACE("caller " + std::to_string(c / appels.size()) + ", call " + std::to_string(c % appels.size()));
        ASSERT_NE(seul[c], nullptr);
        EXPECT_TRUE(memesBits(ensemble[c].get(), seul[c].get(), support::Nan::exact));
    }
}

}  // namespace
