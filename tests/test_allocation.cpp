// solveurs tests: every allocation of a call made to fail in turn. For each
// operation, the first, then the second, ... allocation of the call fails
// until a run needs no more: each time no crash, either no result or
// exactly the result of the run without failure, and, once that result is
// released, nothing left allocated. With threads allowed, past the orders
// from which the work is shared among them, the result when there is one is
// that of one thread, and no result comes with the memory message.
//
// The allocator is wrapped at link time (-Wl,--wrap=malloc,...): every call
// of this executable's objects, the library's included, goes through the
// counters below, from whichever thread (the C++ runtime's and OpenMP's own
// allocations do not: test_echec_fils.cpp preloads an allocator for those).
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>
#include <solveurs/solveurs.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "seuils.h"
#include "support.h"

extern "C" {
void *__real_malloc(std::size_t n);
void *__real_calloc(std::size_t n, std::size_t taille);
void *__real_realloc(void *p, std::size_t n);
void *__real_aligned_alloc(std::size_t alignement, std::size_t n);
void __real_free(void *p);
}

namespace {

// One call watched at a time, started and stopped by the test's thread.
// While it lasts every thread's allocations count (a call on several
// threads runs its tasks on the runtime's), hence the atomic counters and
// the set of live blocks under a lock.
struct Surveillance {
    std::atomic<bool> active{false};
    std::atomic<long> echecA{0};       // the allocation that fails, from 1 (0: none)
    std::atomic<long> allocations{0};  // counted while active
    std::atomic<bool> echouee{false};  // whether the planned failure happened
    std::atomic<std::size_t> taille{0};  // the size it asked for
    std::mutex verrou;
    std::unordered_set<void *> *vivants = nullptr;  // under verrou
};

Surveillance s;

// The set allocates through the C++ runtime, not through the wrappers;
// should that change, its own blocks are not counted.
thread_local bool dansLeCompte = false;

void surveiller(long echec, std::unordered_set<void *> *vivants) {
    {
        std::lock_guard<std::mutex> g(s.verrou);
        s.vivants = vivants;
    }
    s.echecA = echec;
    s.allocations = 0;
    s.echouee = false;
    s.active = true;
}

void arreter() { s.active = false; }

void noter(void *p, bool vivant) {
    if (p == nullptr || !s.active || dansLeCompte) return;
    dansLeCompte = true;
    {
        std::lock_guard<std::mutex> g(s.verrou);
        if (s.vivants != nullptr) {
            if (vivant)
                s.vivants->insert(p);
            else
                s.vivants->erase(p);
        }
    }
    dansLeCompte = false;
}

void *compter(void *p) {
    noter(p, true);
    return p;
}

bool echouer(std::size_t taille) {
    if (!s.active || dansLeCompte) return false;
    if (s.allocations.fetch_add(1) + 1 != s.echecA.load()) return false;
    s.taille = taille;
    s.echouee = true;
    return true;
}

}  // namespace

extern "C" {
void *__wrap_malloc(std::size_t n) { return echouer(n) ? nullptr : compter(__real_malloc(n)); }
void *__wrap_calloc(std::size_t n, std::size_t t) { return echouer(n * t) ? nullptr : compter(__real_calloc(n, t)); }
void *__wrap_aligned_alloc(std::size_t a, std::size_t n) {
    return echouer(n) ? nullptr : compter(__real_aligned_alloc(a, n));
}
void *__wrap_realloc(void *p, std::size_t n) {
    if (echouer(n)) return nullptr;
    noter(p, false);
    return compter(__real_realloc(p, n));
}
void __wrap_free(void *p) {
    noter(p, false);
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

// The messages of the watched calls.
struct Messages {
    std::mutex verrou;
    std::vector<std::string> recus;
};

void recevoir(void *contexte, const char *message) {
    auto *m = static_cast<Messages *>(contexte);
    std::lock_guard<std::mutex> g(m->verrou);
    m->recus.emplace_back(message);
}

std::vector<matrice *> un(matrice *m) { return {m}; }

// The numbers a call gives, as one column made outside the watch (the
// test's own blocks, neither counted nor failed); a NaN, the refusals'
// result, as no result.
std::vector<matrice *> nombres(std::initializer_list<double> v) {
    for (double e : v)
        if (e != e) return {nullptr};
    dansLeCompte = true;
    matrice *m = constructMatrice(1, static_cast<int>(v.size()), 0.0);
    dansLeCompte = false;
    int y = 0;
    for (double e : v) m->values[0][y++] = e;
    return {m};
}
std::vector<matrice *> paire(matricePair p) {
    if (p == nullptr) return {nullptr};
    std::vector<matrice *> r = {p[0], p[1]};
    std::free(p);
    return r;
}

// x of the refined solve, then its rcond and each column's bounds.
std::vector<matrice *> raffinee(const matrice *A, const matrice *b) {
    std::vector<bornesErreur> bornes(static_cast<std::size_t>(b->size_x));
    double rc = 0.0;
    matrice *x = resolutionRaffinee(A, b, bornes.data(), &rc);
    if (x == nullptr) return {nullptr};
    std::vector<matrice *> r = {x};
    for (const bornesErreur &e : bornes)
        r.push_back(nombres({e.erreurArriere, e.borneNormale, e.borneComposantes, static_cast<double>(e.etapes)})[0]);
    r.push_back(nombres({rc})[0]);
    return r;
}

// A call; whether it may give no result without a message whatever fails
// (the strict reader gives its reasons to its caller's buffer); whether some
// failure must leave it a result (a workspace for threads, whose failure
// sends the call to one thread). Any call may fail silently on a pair's
// two-pointer block, which has no message (FactLU, FactLUPivot, trigGauss,
// and the calls that go through them).
struct Cas {
    const char *nom;
    Appel appel;
    bool muet = false;
    bool contourne = false;
};

constexpr std::size_t kBlocDePaire = 2 * sizeof(matrice *);
using Appels = std::vector<Cas>;

// The memory messages: the library's, and the reader's naming a file.
bool messageMemoire(const std::string &m) {
    int sx = 0, sy = 0;
    char attendu[256];
    if (std::sscanf(m.c_str(), "[ERREUR] MEMOIRE INSUFFISANTE S_X=%d S_Y=%d", &sx, &sy) == 2) {
        std::snprintf(attendu, sizeof attendu, "[ERREUR] MEMOIRE INSUFFISANTE S_X=%d S_Y=%d\n", sx, sy);
        return m == attendu;
    }
    const char *const fichier = ": mémoire insuffisante pour une matrice de ";
    const std::size_t i = m.find(fichier);
    if (i == std::string::npos ||
        std::sscanf(m.c_str() + i + std::strlen(fichier), "%d colonnes et %d lignes", &sx, &sy) != 2)
        return false;
    std::snprintf(attendu, sizeof attendu, "%s%d colonnes et %d lignes\n", fichier, sx, sy);
    return m.compare(i, std::string::npos, attendu) == 0;
}

// How the calls are watched: the thread count of the watched runs (the
// reference is one thread's), and whether each is made on a thread of its
// own, so that the kept workspace is allocated by the call (and released
// with the thread) rather than found ready.
struct Regime {
    int fils;
    bool filNeuf;
};

// For each call: its result without failure, then its first, second, ...
// allocation made to fail until a run needs no more.
void echouerTourATour(const Appels &appels, const Regime &r) {
    Messages messages;
    setMessagerie(recevoir, &messages);
    const auto recus = [&] {
        std::lock_guard<std::mutex> g(messages.verrou);
        std::vector<std::string> v;
        v.swap(messages.recus);
        return v;
    };
    for (const auto &c : appels) {
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(setNombreFils(1), 1);
        arreter();
        recus();
        std::vector<matrice *> attendu = c.appel();  // also warms the kept workspace
        const std::vector<std::string> messagesAttendus = recus();
        const bool refusAttendu = std::find(attendu.begin(), attendu.end(), nullptr) != attendu.end();
        ASSERT_EQ(setNombreFils(r.fils), 1);
        long k = 1, contournees = 0;
        for (;; k++) {
            std::vector<matrice *> obtenu;
            std::unordered_set<void *> vivants;
            vivants.reserve(1 << 16);
            // The result is compared before it is released, under the watch.
            bool echec = false, aucun = false;
            std::size_t taille = 0;
            const auto tour = [&] {
                surveiller(k, &vivants);
                obtenu = c.appel();
                s.active = false;
                echec = s.echouee;
                taille = s.taille;
                for (matrice *m : obtenu) aucun = aucun || m == nullptr;
                if (!aucun) {
                    ASSERT_EQ(obtenu.size(), attendu.size());
                    for (std::size_t i = 0; i < obtenu.size(); i++)
                        EXPECT_TRUE(support::memesBits(obtenu[i], attendu[i])) << "failing allocation " << k;
                }
                s.active = true;
                liberer(obtenu);
            };
            if (r.filNeuf) {
                std::thread t(tour);
                t.join();  // the thread's kept workspace released meanwhile, under the watch
            } else {
                tour();
            }
            arreter();
            const std::size_t restes = vivants.size();
            EXPECT_EQ(restes, 0u) << "failing allocation " << k << ": " << restes << " blocks left";
            // A result comes with the messages of the run without failure; no
            // result with those, and the memory message unless the call may
            // fail silently.
            const std::vector<std::string> m = recus();
            if (!aucun) {
                EXPECT_EQ(m, messagesAttendus) << "failing allocation " << k;
            } else {
                bool memoireDite = false;
                for (const std::string &e : m) {
                    const bool dite = messageMemoire(e);
                    memoireDite = memoireDite || dite;
                    EXPECT_TRUE(dite || std::find(messagesAttendus.begin(), messagesAttendus.end(), e) !=
                                            messagesAttendus.end())
                        << "failing allocation " << k << ": " << e;
                }
                // A refused input may get round a failure and come to its
                // refusal all the same, with its messages.
                const bool memeRefus = refusAttendu && m == messagesAttendus;
                EXPECT_TRUE(memoireDite || c.muet || taille == kBlocDePaire || memeRefus)
                    << "failing allocation " << k << " (" << taille << " bytes): no result, no message";
            }
            if (!echec) break;
            if (!aucun) contournees++;
        }
        EXPECT_GT(k, 1) << "the call allocates nothing";
        if (c.contourne) {
            EXPECT_GT(contournees, 0) << "no failure left a result, out of " << k - 1;
        }
        liberer(attendu);
    }
    setMessagerie(nullptr, nullptr);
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
    // A as .npy: the writer's Fortran order; and C order, the transpose's
    // columns being A's rows, read from the file and from a stream.
    const std::string npyF = fichier + ".npy", npyC = fichier + "-c.npy";
    std::string octetsC;
    {
        Mat t(transpose(A.get()));
        ASSERT_EQ(ecrireMatrice(npyF.c_str(), A.get(), SOLVEURS_FORMAT_NPY, nullptr, 0), 1);
        ASSERT_EQ(ecrireMatrice(npyC.c_str(), t.get(), SOLVEURS_FORMAT_NPY, nullptr, 0), 1);
        std::ifstream f(npyC, std::ios::binary);
        octetsC.assign(std::istreambuf_iterator<char>(f), {});
        octetsC.replace(octetsC.find("True, "), 6, "False,");
        std::ofstream(npyC, std::ios::binary) << octetsC;
    }
    const auto flux = [&] {
        std::FILE *f = fmemopen(octetsC.data(), octetsC.size(), "r");
        matrice *m = chargerMatriceFlux(f, "flux", nullptr, 0);
        std::fclose(f);
        return un(m);
    };
    const matrice *a = A.get(), *g = G.get(), *v = b.get(), *w = B.get(), *l = L.get(), *u = U.get();
    int *p = perm.data();
    double signe = 0.0;
    Appels appels = {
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
        {"LUPivot", [&] {
             // The handle's own allocation too: its failure is said through the receiver.
             const solveurs::LUPivot h(g);
             if (!h) return un(nullptr);
             return std::vector<matrice *>{copy(h.facteurs().premier()), copy(h.facteurs().second())};
         }},
        {"chargerMatrice", [&] { return un(chargerMatrice(fichier.c_str(), nullptr, 0)); }, true},
        {"chargerMatrice .npy", [&] { return un(chargerMatrice(npyF.c_str(), nullptr, 0)); }, true},
        {"chargerMatrice .npy in C order", [&] { return un(chargerMatrice(npyC.c_str(), nullptr, 0)); }, true},
        {"chargerMatriceFlux .npy in C order", flux, true},
        {"resolutionRaffinee", [&] { return raffinee(g, w); }},
        {"determinantLU", [&] { return nombres({determinantLU(lu, p)}); }},
        {"logDeterminantLU", [&] { return nombres({logDeterminantLU(lu, p, &signe), signe}); }},
    };
    // Without cells these compute nothing and allocate nothing.
    const Appels avecCellules = {
        {"normeInf", [&] { return nombres({normeInf(g)}); }},
        {"rcondLU", [&] { return nombres({rcondLU(lu, normeUn(g))}); }},
        {"rcondCholesky", [&] { return nombres({rcondCholesky(l, normeUn(a))}); }},
        {"rcond", [&] { return nombres({rcond(g)}); }},
        {"determinant", [&] { return nombres({determinant(g)}); }},
        {"logDeterminant", [&] { return nombres({logDeterminant(g, &signe), signe}); }},
    };
    if (n > 0) appels.insert(appels.end(), avecCellules.begin(), avecCellules.end());
    echouerTourATour(appels, Regime{1, false});
    freeMatrice(lu[0]);
    freeMatrice(lu[1]);
    std::free(lu);
    for (const std::string &f : {fichier, npyF, npyC}) std::remove(f.c_str());
}

INSTANTIATE_TEST_SUITE_P(Orders, AllocationFailureTest, ::testing::Values(0, 1, 3, 40));

// The refusals that come after the call has allocated (a singular matrix
// found while factoring, a permutation checked in a table of its own, a
// file refused once read, a pivot below the threshold): with and without a
// failing allocation, nothing left once refused.
void refusTourATour(int n) {
    support::Aleatoire rnd(support::graine() + static_cast<unsigned>(n));
    Mat S = rnd.remplie(n, n), b = rnd.remplie(2, n), D = rnd.dominante(n);
    for (int x = 0; x < n; x++) S->values[x][n - 1] = S->values[x][0];  // rows 0 and n-1 equal
    Mat Z(copy(D.get()));
    Z->values[0][0] = 0.0;  // no pivot without exchanges
    support::Paire lu(FactLU(D.get()));
    std::vector<int> doublon(static_cast<std::size_t>(n), 0);
    const std::string fichier = ::testing::TempDir() + "refus-" + std::to_string(getpid()) + "-" + std::to_string(n);
    std::ofstream(fichier + ".mat") << n << " " << n << "\n1 2\nx\n";
    std::ofstream(fichier + ".mtx") << "%%MatrixMarket matrix array real general\n" << n << " " << n << "\n1\n";
    const char npyCoupe[] = "\x93NUMPY\x01\x00\x10\x00{'descr': '<f8'";  // its header's length says 16
    std::ofstream(fichier + ".npy", std::ios::binary) << std::string(npyCoupe, sizeof npyCoupe - 1);
    const matrice *s = S.get(), *v = b.get(), *z = Z.get();
    std::vector<int> perm(static_cast<std::size_t>(n));
    int *p = perm.data();
    double signe = 0.0;
    const Appels appels = {
        {"FactLUPivot, singular", [&] { return paire(FactLUPivot(s, p)); }},
        {"resolutionLUPivot, singular", [&] { return un(resolutionLUPivot(s, v)); }},
        {"inversePivot, singular", [&] { return un(inversePivot(s)); }},
        {"resolutionRaffinee, singular", [&] { return raffinee(s, v); }},
        {"LUPivot, singular", [&] { return un(solveurs::LUPivot(s) ? id(1) : nullptr); }},
        {"resolutionLUPivot2, not a permutation", [&] { return un(resolutionLUPivot2(lu.get(), doublon.data(), v)); }},
        {"trigGauss, pivot below the threshold", [&] { return paire(trigGauss(z, v)); }},
        {"ResolutionGauss, pivot below the threshold", [&] { return un(ResolutionGauss(z, v)); }},
        {"chargerMatrice, malformed text", [&] { return un(chargerMatrice((fichier + ".mat").c_str(), nullptr, 0)); }, true},
        {"chargerMatrice, short Matrix Market", [&] { return un(chargerMatrice((fichier + ".mtx").c_str(), nullptr, 0)); }, true},
        {"chargerMatrice, cut .npy header", [&] { return un(chargerMatrice((fichier + ".npy").c_str(), nullptr, 0)); }, true},
        {"logDeterminant, singular: a result", [&] { return nombres({logDeterminant(s, &signe), signe}); }},
    };
    echouerTourATour(appels, Regime{1, false});
    for (const char *e : {".mat", ".mtx", ".npy"}) std::remove((fichier + e).c_str());
}

// A singular matrix needs two equal rows and a third.
TEST(AllocationRefusalTest, RefusalsLeaveNothingAllocated) {
    for (int n : {3, 40}) {
        SCOPED_TRACE("order " + std::to_string(n));
        refusTourATour(n);
    }
}

// Three threads allowed, each watched call made on a thread of its own, at
// an order past every threshold: the factorisations in tiles (two blocks
// and a few columns), the product in blocks of work, the inverse's
// right-hand sides and the columns of a solve shared. A failure of the
// workspace for threads leaves the call on one thread, with the same bits;
// any other, no result.
TEST(AllocationFailureWithThreadsTest, EveryFailureGivesOneThreadsBitsOrNothing) {
    constexpr int fils = 3;
    const int n = seuils::ordrePartage(solveurs::kernels::kSeuilTuiles + solveurs::kernels::kColonnesParBloc + 5, fils);
    const int colonnes = seuils::colonnesPartagees(n, fils);  // B, for the solve by columns
    support::Aleatoire rnd(support::graine() + static_cast<unsigned>(n));
    Mat A = rnd.dominante(n), G = rnd.remplie(n, n), b = rnd.remplie(1, n), B = rnd.remplie(colonnes, n);
    G->values[0][0] = 0.0;  // exchanges needed
    std::vector<int> perm(static_cast<std::size_t>(n)), permLu(static_cast<std::size_t>(n));
    ASSERT_EQ(setNombreFils(1), 1);
    support::Paire lu(FactLUPivot(G.get(), permLu.data()));
    ASSERT_NE(lu, nullptr);
    const matrice *a = A.get(), *g = G.get(), *v = b.get(), *w = B.get();
    int *p = perm.data();
    double signe = 0.0;
    const Appels appels = {
        {"multiply", [&] { return un(multiply(a, g)); }, false, true},
        {"Cholesky", [&] { return un(Cholesky(a)); }, false, true},
        {"ResolutionCholesky", [&] { return un(ResolutionCholesky(a, v)); }, false, true},
        {"FactLU", [&] { return paire(FactLU(a)); }, false, true},
        {"resolutionLU", [&] { return un(resolutionLU(a, v)); }, false, true},
        {"inverse", [&] { return un(inverse(a)); }, false, true},
        {"trigGauss", [&] { return paire(trigGauss(a, v)); }, false, true},
        {"ResolutionGauss", [&] { return un(ResolutionGauss(a, v)); }, false, true},
        {"FactLUPivot", [&] { return paire(FactLUPivot(g, p)); }, false, true},
        {"resolutionLUPivot", [&] { return un(resolutionLUPivot(g, w)); }, false, true},
        // No factorisation: the shared columns' workspace is the only one
        // whose failure leaves a result.
        {"resolutionLUPivot2", [&] { return un(resolutionLUPivot2(lu.get(), permLu.data(), w)); }, false, true},
        {"inversePivot", [&] { return un(inversePivot(g)); }, false, true},
        {"rcond", [&] { return nombres({rcond(g)}); }, false, true},
        {"resolutionRaffinee", [&] { return raffinee(g, w); }, false, true},
        {"determinant", [&] { return nombres({determinant(g)}); }, false, true},
        {"logDeterminant", [&] { return nombres({logDeterminant(g, &signe), signe}); }, false, true},
    };
    echouerTourATour(appels, Regime{fils, true});
    EXPECT_EQ(setNombreFils(1), 1);
}

}  // namespace
