// solveurs tests: every allocation of a call made to fail in turn. For each
// operation, the first, then the second, ... allocation of the call fails
// until a run needs no more: each time no crash, either no result or
// exactly the result of the run without failure, and, once that result is
// released, nothing left allocated.
//
// The allocator is wrapped at link time (-Wl,--wrap=malloc,...): every call
// of this executable's objects, the library's included, goes through the
// counters below (the C++ runtime's and OpenMP's own allocations do not).
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "support.h"

extern "C" {
void *__real_malloc(std::size_t n);
void *__real_calloc(std::size_t n, std::size_t taille);
void *__real_realloc(void *p, std::size_t n);
void *__real_aligned_alloc(std::size_t alignement, std::size_t n);
void __real_free(void *p);
}

namespace {

// One call watched at a time, on the test's thread.
struct Surveillance {
    bool active = false;
    long echecA = 0;        // the allocation that fails, from 1 (0: none)
    long allocations = 0;   // counted while active
    bool echouee = false;   // whether the planned failure happened
    std::unordered_set<void *> *vivants = nullptr;
};

Surveillance s;

void *compter(void *p) {
    if (p != nullptr && s.active) {
        s.active = false;  // the set allocates through the C++ runtime, not here
        s.vivants->insert(p);
        s.active = true;
    }
    return p;
}

bool echouer() {
    if (!s.active) return false;
    if (++s.allocations != s.echecA) return false;
    s.echouee = true;
    return true;
}

}  // namespace

extern "C" {
void *__wrap_malloc(std::size_t n) { return echouer() ? nullptr : compter(__real_malloc(n)); }
void *__wrap_calloc(std::size_t n, std::size_t t) { return echouer() ? nullptr : compter(__real_calloc(n, t)); }
void *__wrap_aligned_alloc(std::size_t a, std::size_t n) {
    return echouer() ? nullptr : compter(__real_aligned_alloc(a, n));
}
void *__wrap_realloc(void *p, std::size_t n) {
    if (echouer()) return nullptr;
    if (s.active && p != nullptr) s.vivants->erase(p);
    return compter(__real_realloc(p, n));
}
void __wrap_free(void *p) {
    if (s.active && p != nullptr) {
        s.active = false;
        s.vivants->erase(p);
        s.active = true;
    }
    __real_free(p);
}
}

namespace {

using support::Mat;

// A call's result as a list of matrices (a pair gives two), released by the
// caller.
using Appel = std::function<std::vector<matrice *>()>;

void liberer(std::vector<matrice *> &r) {
    for (matrice *m : r) freeMatrice(m);
    r.clear();
}

void ignorer(void *, const char *) {}

std::vector<matrice *> resultat(const Appel &f) {
    s = Surveillance{};
    return f();
}

std::vector<matrice *> un(matrice *m) { return {m}; }
std::vector<matrice *> paire(matricePair p) {
    if (p == nullptr) return {nullptr};
    std::vector<matrice *> r = {p[0], p[1]};
    std::free(p);
    return r;
}

class AllocationFailureTest : public ::testing::TestWithParam<int> {};

TEST_P(AllocationFailureTest, EveryFailureIsCleanAndNothingLeaks) {
    const int n = GetParam();
    support::Aleatoire rnd(support::graine() + static_cast<unsigned>(n));
    Mat A = rnd.dominante(n), G = rnd.remplie(n, n), b = rnd.remplie(1, n), B = rnd.remplie(3, n);
    if (n > 1) G->values[0][0] = 0.0;  // exchanges needed
    Mat L(Cholesky(A.get())), U(transpose(L.get()));
    std::vector<int> perm(static_cast<std::size_t>(n > 0 ? n : 1));
    matricePair lu = FactLUPivot(G.get(), perm.data());
    // A file of its own: the orders run as processes side by side.
    const std::string fichier =
        ::testing::TempDir() + "allocation-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".mat";
    {
        std::FILE *f = std::fopen(fichier.c_str(), "w");
        std::fprintf(f, "%d %d\n", n, n);
        for (int y = 0; y < n; y++) {
            for (int x = 0; x < n; x++) std::fprintf(f, " %.17g", A->values[x][y]);
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
    const matrice *a = A.get(), *g = G.get(), *v = b.get(), *w = B.get(), *l = L.get(), *u = U.get();
    int *p = perm.data();
    const std::vector<std::pair<const char *, Appel>> appels = {
        {"constructMatrice", [&] { return un(constructMatrice(n, n, 1.0)); }},
        {"copy", [&] { return un(copy(a)); }},
        {"id", [&] { return un(id(n)); }},
        {"transpose", [&] { return un(transpose(a)); }},
        {"multiply", [&] { return un(multiply(a, a)); }},
        {"solinf", [&] { return un(solinf(l, v)); }},
        {"solsup", [&] { return un(solsup(u, v)); }},
        {"Cholesky", [&] { return un(Cholesky(a)); }},
        {"ResolutionCholesky", [&] { return un(ResolutionCholesky(a, v)); }},
        {"FactLU", [&] { return paire(FactLU(a)); }},
        {"resolutionLU", [&] { return un(resolutionLU(a, v)); }},
        {"inverse", [&] { return un(inverse(a)); }},
        {"trigGauss", [&] { return paire(trigGauss(a, v)); }},
        {"ResolutionGauss", [&] { return un(ResolutionGauss(a, v)); }},
        {"FactLUPivot", [&] { return paire(FactLUPivot(g, p)); }},
        {"resolutionLUPivot", [&] { return un(resolutionLUPivot(g, w)); }},
        {"resolutionLUPivot2", [&] { return un(resolutionLUPivot2(lu, p, w)); }},
        {"inversePivot", [&] { return un(inversePivot(g)); }},
        {"chargerMatrice", [&] { return un(chargerMatrice(fichier.c_str(), nullptr, 0)); }},
    };
    setMessagerie(ignorer, nullptr);
    for (const auto &c : appels) {
        SCOPED_TRACE(c.first);
        std::vector<matrice *> attendu = resultat(c.second);  // also warms the kept workspace
        long k = 1;
        for (;; k++) {
            std::size_t restes = 0;
            std::vector<matrice *> obtenu;
            // The result is compared before it is released.
            std::unordered_set<void *> vivants;
            vivants.reserve(1 << 16);
            s = Surveillance{true, k, 0, false, &vivants};
            obtenu = c.second();
            s.active = false;
            const bool echec = s.echouee;
            bool aucun = false;
            for (matrice *m : obtenu) aucun = aucun || m == nullptr;
            if (!aucun) {
                ASSERT_EQ(obtenu.size(), attendu.size());
                for (std::size_t i = 0; i < obtenu.size(); i++)
                    EXPECT_TRUE(support::memesBits(obtenu[i], attendu[i])) << "failing allocation " << k;
            }
            s.active = true;
            liberer(obtenu);
            s.active = false;
            restes = vivants.size();
            EXPECT_EQ(restes, 0u) << "failing allocation " << k << ": " << restes << " blocks left";
            if (!echec) break;
        }
        EXPECT_GT(k, 1) << "the call allocates nothing";
        liberer(attendu);
    }
    setMessagerie(nullptr, nullptr);
    freeMatrice(lu[0]);
    freeMatrice(lu[1]);
    std::free(lu);
    std::remove(fichier.c_str());
}

INSTANTIATE_TEST_SUITE_P(Orders, AllocationFailureTest, ::testing::Values(0, 1, 3, 40));

}  // namespace
