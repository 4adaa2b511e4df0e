// solveurs tests: the OpenMP runtime (libgomp) entered only when threads
// are asked for. The runtime's entry points that the library calls, and
// those of this file's own constructs, are defined here, each counting its
// calls and handing them on to the runtime's own (dlsym(RTLD_NEXT)): the
// library is linked statically into this executable, so its calls bind to
// these definitions. RuntimeEntriesAllCounted (entrees_comptees.cmake)
// checks that every entry the library calls is among them, so that none
// goes uncounted.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <omp.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "seuils.h"
#include "support.h"

namespace {

enum Entree {
    kParallel,
    kBarrier,
    kBoucleDebut,
    kBoucleSuite,
    kBoucleFin,
    kDansParallele,
    kNumeroFil,
    kTailleEquipe,
    kEntrees
};
const char *const kNoms[kEntrees] = {"GOMP_parallel",
                                     "GOMP_barrier",
                                     "GOMP_loop_nonmonotonic_dynamic_start",
                                     "GOMP_loop_nonmonotonic_dynamic_next",
                                     "GOMP_loop_end",
                                     "omp_in_parallel",
                                     "omp_get_thread_num",
                                     "omp_get_num_threads"};

std::atomic<long> appels[kEntrees];

// The runtime's own definition of entry e, found once.
template <typename F>
F suivante(Entree e) {
    appels[e].fetch_add(1, std::memory_order_relaxed);
    static std::atomic<void *> trouvees[kEntrees];
    void *f = trouvees[e].load(std::memory_order_acquire);
    if (f == nullptr) {
        f = dlsym(RTLD_NEXT, kNoms[e]);
        if (f == nullptr) std::abort();  // the runtime is not there: nothing to count
        trouvees[e].store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

long total() {
    long t = 0;
    for (const auto &a : appels) t += a.load();
    return t;
}

std::string detail() {
    std::string s;
    for (int e = 0; e < kEntrees; e++) s += std::string(kNoms[e]) + "=" + std::to_string(appels[e].load()) + " ";
    return s;
}

}  // namespace

extern "C" {
void GOMP_parallel(void (*fn)(void *), void *data, unsigned num_threads, unsigned flags) {
    suivante<void (*)(void (*)(void *), void *, unsigned, unsigned)>(kParallel)(fn, data, num_threads, flags);
}
void GOMP_barrier(void) { suivante<void (*)()>(kBarrier)(); }
bool GOMP_loop_nonmonotonic_dynamic_start(long debut, long fin, long pas, long morceau, long *d, long *f) {
    return suivante<bool (*)(long, long, long, long, long *, long *)>(kBoucleDebut)(debut, fin, pas, morceau, d, f);
}
bool GOMP_loop_nonmonotonic_dynamic_next(long *d, long *f) {
    return suivante<bool (*)(long *, long *)>(kBoucleSuite)(d, f);
}
void GOMP_loop_end(void) { suivante<void (*)()>(kBoucleFin)(); }
int omp_in_parallel(void) { return suivante<int (*)()>(kDansParallele)(); }
int omp_get_thread_num(void) { return suivante<int (*)()>(kNumeroFil)(); }
int omp_get_num_threads(void) { return suivante<int (*)()>(kTailleEquipe)(); }
}

namespace {

namespace k = solveurs::kernels;
using support::Mat;

// Constructs of this file's own go through the definitions above, and
// through them to the runtime: a team of three, a shared loop, a barrier.
TEST(RuntimeEntryTest, InterpositionSeesTheRuntime) {
    const long avant[kEntrees] = {appels[0], appels[1], appels[2], appels[3],
                                  appels[4], appels[5], appels[6], appels[7]};
    std::atomic<int> tailles{0}, dedans{0}, iterations{0};
    std::atomic<long> numeros{0};
#pragma omp parallel num_threads(3)
    {
        tailles += omp_get_num_threads();
        numeros += omp_get_thread_num();
        dedans += omp_in_parallel();
#pragma omp barrier
#pragma omp for schedule(dynamic, 1)
        for (int i = 0; i < 30; i++) iterations += i;
    }
    EXPECT_EQ(tailles.load(), 9);
    EXPECT_EQ(numeros.load(), 0 + 1 + 2);
    EXPECT_EQ(dedans.load(), 3);
    EXPECT_EQ(iterations.load(), 29 * 30 / 2);
    for (int e = 0; e < kEntrees; e++) EXPECT_GT(appels[e].load(), avant[e]) << kNoms[e];
}

// The first order from which a product is shared among three threads.
int ordreProduit() {
    int n = 1;
    while (!seuils::produitPartage(n, 3)) n++;
    return n;
}

// Without SOLVEURS_NUM_THREADS and without setNombreFils, no call of any
// solver, small or past every threshold, enters the runtime; with three
// threads allowed, every one with work for them does, through the same
// calls.
TEST(RuntimeEntryTest, NoEntryUnlessAsked) {
    unsetenv("SOLVEURS_NUM_THREADS");
    // A: symmetric and dominant; G: general; b one right-hand side, B enough
    // for the solve by columns to reach the product's threshold.
    struct Entrees {
        const matrice *A, *G, *b, *B;
    };
    using Appel = std::function<void(const Entrees &)>;
    const auto un = [](matrice *m) { freeMatrice(m); };
    const auto deux = [](matricePair p) {
        if (p == nullptr) return;
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
    };
    const std::vector<std::pair<const char *, Appel>> appelsSolveurs = {
        {"Cholesky", [&](const Entrees &e) { un(Cholesky(e.A)); }},
        {"ResolutionCholesky", [&](const Entrees &e) { un(ResolutionCholesky(e.A, e.b)); }},
        {"FactLU", [&](const Entrees &e) { deux(FactLU(e.A)); }},
        {"resolutionLU", [&](const Entrees &e) { un(resolutionLU(e.A, e.b)); }},
        {"FactLUPivot",
         [&](const Entrees &e) {
             std::vector<int> perm(static_cast<std::size_t>(e.G->size_x));
             deux(FactLUPivot(e.G, perm.data()));
         }},
        {"resolutionLUPivot", [&](const Entrees &e) { un(resolutionLUPivot(e.G, e.b)); }},
        {"resolutionLUPivot by columns", [&](const Entrees &e) { un(resolutionLUPivot(e.G, e.B)); }},
        {"inverse", [&](const Entrees &e) { un(inverse(e.A)); }},
        {"inversePivot", [&](const Entrees &e) { un(inversePivot(e.G)); }},
        {"trigGauss", [&](const Entrees &e) { deux(trigGauss(e.A, e.b)); }},
        {"ResolutionGauss", [&](const Entrees &e) { un(ResolutionGauss(e.A, e.b)); }},
        {"multiply", [&](const Entrees &e) { un(multiply(e.A, e.G)); }},
        {"resolutionRaffinee", [&](const Entrees &e) { un(resolutionRaffinee(e.G, e.b, nullptr, nullptr)); }},
        {"rcond", [&](const Entrees &e) { rcond(e.G); }},
        {"logDeterminant", [&](const Entrees &e) { logDeterminant(e.G, nullptr); }},
    };
    support::Aleatoire r(support::graine());
    struct Donnees {
        int n;
        Mat A, G, b, B;
        Entrees entrees() const { return {A.get(), G.get(), b.get(), B.get()}; }
    };
    // Small; just past the inverse's, the tiles' and the product's
    // thresholds; past them with work for three threads.
    const int grand = seuils::ordrePartage(2 * k::kSeuilTuiles + k::kColonnesParBloc + 1, 3);
    std::vector<Donnees> donnees;
    for (int n : {5, k::kSeuilInverse + 1, k::kSeuilTuiles + 1, ordreProduit(), grand})
        donnees.push_back(
            {n, r.dominante(n), r.remplie(n, n), r.remplie(1, n), r.remplie(seuils::colonnesPartagees(n, 3), n)});

    EXPECT_EQ(getNombreFils(), 1);
    for (const auto &d : donnees)
        for (const auto &a : appelsSolveurs) {
            const long avant = total();
            a.second(d.entrees());
            EXPECT_EQ(total(), avant) << a.first << " at order " << d.n << ", counts so far: " << detail();
        }

    // The same calls with three threads allowed, at the order with work for
    // them: the interposed entries see the runtime entered by every one.
    ASSERT_EQ(setNombreFils(3), 1);
    const Donnees &d = donnees.back();
    for (const auto &a : appelsSolveurs) {
        const long avant = appels[kParallel].load();
        a.second(d.entrees());
        EXPECT_GT(appels[kParallel].load(), avant) << a.first << " at order " << d.n << " on three threads";
    }
}

// setNombreFils(n > 1) makes the calling thread's team at once, so that the
// calls that follow find it made (the runtime allocates when a thread
// starts a team of a size it has not started last, and ends the process
// when that fails): a region of the runtime for a new size, none for the
// size of the last team or for one thread.
TEST(RuntimeEntryTest, SetNombreFilsMakesTheTeamAtOnce) {
    struct Cas {
        int fils;
        bool equipe;
    };
    for (const Cas c : {Cas{3, true}, Cas{3, false}, Cas{1, false}, Cas{4, true}, Cas{3, true}}) {
        SCOPED_TRACE("setNombreFils(" + std::to_string(c.fils) + ")");
        const long avant = appels[kParallel].load();
        ASSERT_EQ(setNombreFils(c.fils), 1);
        EXPECT_EQ(appels[kParallel].load() > avant, c.equipe);
    }
}

}  // namespace
