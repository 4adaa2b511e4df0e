// solveurs tests: the solvers on the threads of SOLVEURS_NUM_THREADS (3), at
// an order past every threshold of kernels/decoupe.h, under the preloaded
// allocator of echec_allocation.c, which fails the allocations of the
// threading runtime and of the C++ runtime as well as the library's. Run by
// test_echec_fils.cpp.
//
// Each call is made once for its result (which also makes the calling
// thread's team of threads), then again with its first, second, ...
// allocation failing (echecAllocationPrevoir) until a run needs no more:
// each run must give no result, with the memory message (a pair's block has
// none), or the first run's bits. Exit 0 then, 2 on a fault (said on
// stderr), 3 without the preloaded allocator; the runtime, should one of its
// allocations fail, ends the process itself (status 1, its message on
// stderr). The last line on stdout: the runs, and how many failures still
// left a result.
//
//   echec_fils --premier NOM N   sets the count to 3 (setNombreFils, which
//   makes the calling thread's team), then makes the call NOM alone, the
//   first of the process on threads, its N-th allocation failing (0: none):
//   one line, "NOM fingerprint failed(0/1) memory-message(0/1) other-message"
//   (0 as the fingerprint of no result, - for no other message). Exit 0.
#include <dlfcn.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "seuils.h"

namespace {

namespace k = solveurs::kernels;

// A call's results, held without allocating (the allocation that fails is
// to be the library's or a runtime's, not this program's): one matrix, or
// a pair.
struct Resultat {
    matrice *m[2] = {nullptr, nullptr};
    int nombre = 1;
};

Resultat un(matrice *m) {
    Resultat r;
    r.m[0] = m;
    return r;
}

Resultat paire(matricePair p) {
    Resultat r;
    r.nombre = 2;
    if (p != nullptr) {
        r.m[0] = p[0];
        r.m[1] = p[1];
        std::free(p);
    }
    return r;
}

// A fingerprint of every bit of the results (0 for none).
std::uint64_t empreinte(const Resultat &r) {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < r.nombre; i++) {
        const matrice *m = r.m[i];
        if (m == nullptr) return 0;
        for (int x = 0; x < m->size_x; x++)
            for (int y = 0; y < m->size_y; y++) {
                double v = m->values[x][y];
                if (std::isnan(v)) v = std::nan("");
                std::uint64_t u;
                std::memcpy(&u, &v, sizeof u);
                h = (h ^ u) * 1099511628211ull;
            }
    }
    return h;
}

void liberer(Resultat &r) {
    for (matrice *&m : r.m) {
        freeMatrice(m);
        m = nullptr;
    }
}

// The messages of a run, kept without allocating: whether one was the
// memory message, and the first other one.
struct Messages {
    bool memoire = false;
    char autre[512] = "";
};

void recevoir(void *contexte, const char *message) {
    auto *m = static_cast<Messages *>(contexte);
    if (std::strncmp(message, "[ERREUR] MEMOIRE INSUFFISANTE ", 30) == 0)
        m->memoire = true;
    else if (m->autre[0] == '\0')
        std::snprintf(m->autre, sizeof m->autre, "%s", message);
}

}  // namespace

int main(int argc, char **argv) {
    const char *premier = nullptr;
    long echecPremier = 0;
    if (argc == 4 && std::strcmp(argv[1], "--premier") == 0) {
        premier = argv[2];
        echecPremier = std::strtol(argv[3], nullptr, 10);
        if (setNombreFils(3) != 1) return 3;
    } else if (argc != 1) {
        std::fprintf(stderr, "echec_fils [--premier NOM N]\n");
        return 3;
    }
    using Prevoir = void (*)(long);
    using Survenue = int (*)();
    const auto prevoir = reinterpret_cast<Prevoir>(dlsym(RTLD_DEFAULT, "echecAllocationPrevoir"));
    const auto survenue = reinterpret_cast<Survenue>(dlsym(RTLD_DEFAULT, "echecAllocationSurvenue"));
    if (prevoir == nullptr || survenue == nullptr) {
        std::fprintf(stderr, "echec_fils: the failing allocator is not preloaded\n");
        return 3;
    }
    // Past every threshold with work for three threads, two blocks of the
    // tiles and a few columns at least.
    const int n = seuils::ordrePartage(solveurs::kernels::kSeuilTuiles + solveurs::kernels::kColonnesParBloc + 5, 3);
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int colonnes = seuils::colonnesPartagees(n, 3);  // B, for the solve by columns
    matrice *A = constructMatrice(n, n, 0.0), *G = constructMatrice(n, n, 0.0), *b = constructMatrice(1, n, 0.0),
            *B = constructMatrice(colonnes, n, 0.0);
    if (A == nullptr || G == nullptr || b == nullptr || B == nullptr) return 3;
    for (int x = 0; x < n; x++) {
        for (int y = 0; y <= x; y++) A->values[x][y] = A->values[y][x] = u(gen);
        A->values[x][x] = n + 2.0 + u(gen);
        for (int y = 0; y < n; y++) G->values[x][y] = u(gen);
        b->values[0][x] = u(gen);
    }
    for (int x = 0; x < colonnes; x++)
        for (int y = 0; y < n; y++) B->values[x][y] = u(gen);
    std::vector<int> perm(static_cast<std::size_t>(n));
    // Whether a call may give no result without a message: a pair's
    // two-pointer block has none (FactLU, FactLUPivot, and the
    // elimination's within ResolutionGauss).
    struct Cas {
        const char *nom;
        std::function<Resultat()> appel;
        bool muet;
    };
    const Cas appels[] = {
        {"multiply", [&] { return un(multiply(A, G)); }, false},
        {"Cholesky", [&] { return un(Cholesky(A)); }, false},
        {"ResolutionCholesky", [&] { return un(ResolutionCholesky(A, b)); }, false},
        {"FactLU", [&] { return paire(FactLU(A)); }, true},
        {"resolutionLU", [&] { return un(resolutionLU(A, b)); }, false},
        {"inverse", [&] { return un(inverse(A)); }, false},
        {"ResolutionGauss", [&] { return un(ResolutionGauss(A, b)); }, true},
        {"FactLUPivot", [&] { return paire(FactLUPivot(G, perm.data())); }, true},
        {"resolutionLUPivot", [&] { return un(resolutionLUPivot(G, b)); }, false},
        {"resolutionLUPivot by columns", [&] { return un(resolutionLUPivot(G, B)); }, false},
        {"inversePivot", [&] { return un(inversePivot(G)); }, false},
    };
    int statut = 0;
    long runs = 0, contournees = 0;
    for (const auto &c : appels) {
        if (premier != nullptr) {
            if (std::strcmp(c.nom, premier) != 0) continue;
            Messages m;
            setMessagerie(recevoir, &m);
            prevoir(echecPremier);
            Resultat r = c.appel();
            const int echec = survenue();
            prevoir(0);
            setMessagerie(nullptr, nullptr);
            std::printf("%s %016llx %d %d %s\n", c.nom, static_cast<unsigned long long>(empreinte(r)), echec,
                        m.memoire ? 1 : 0, m.autre[0] != '\0' ? m.autre : "-");
            liberer(r);
            return 0;
        }
        Resultat r = c.appel();
        const std::uint64_t attendu = empreinte(r);
        liberer(r);
        if (attendu == 0) {
            std::fprintf(stderr, "%s: no result without failure\n", c.nom);
            statut = 2;
            continue;
        }
        for (long e = 1;; e++) {
            Messages m;
            setMessagerie(recevoir, &m);
            prevoir(e);
            r = c.appel();
            const bool echec = survenue() != 0;
            prevoir(0);
            setMessagerie(nullptr, nullptr);
            runs++;
            const std::uint64_t obtenu = empreinte(r);
            liberer(r);
            const char *faute = nullptr;
            if (obtenu != 0 && obtenu != attendu)
                faute = "a result with other bits";
            else if (obtenu == 0 && !m.memoire && !c.muet)
                faute = "no result and no memory message";
            else if (m.autre[0] != '\0')
                faute = "another message:";
            if (faute != nullptr) {
                std::fprintf(stderr, "%s, failing allocation %ld: %s %s\n", c.nom, e, faute, m.autre);
                statut = 2;
            }
            if (!echec) break;
            if (obtenu != 0) contournees++;
        }
    }
    std::printf("%ld runs, %ld failures with a result\n", runs, contournees);
    freeMatrice(A);
    freeMatrice(G);
    freeMatrice(b);
    freeMatrice(B);
    return statut;
}
