// solveurs tests: prints a fingerprint of every solver's results on seeded
// inputs. Built against the library once optimised and once without
// optimisation, by two compilers, run on both instruction sets and at
// several thread counts: every fingerprint must be the same.
//   empreinte [order,order,...]    (default: orders from 1 to 250)
//   empreinte --seuils [count,...] [court]
//                                  prints the orders either side of every
//                                  size by which work is cut among threads
//                                  (kernels/decoupe.h), for those counts;
//                                  with court, none past a block beyond
//                                  the product's chunk of columns
#include <sched.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/precision.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "jeux.h"
#include "kernels/decoupe.h"
#include "kernels/noyaux.h"

namespace {

std::uint64_t h = 1469598103934665603ull;

void melanger(const matrice *m) {
    if (m == nullptr) return;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++) {
            double v = m->values[x][y];
            std::uint64_t u;
            if (std::isnan(v)) v = std::nan("");  // a computed NaN's payload is not fixed
            std::memcpy(&u, &v, sizeof u);
            h = (h ^ u) * 1099511628211ull;
        }
}

void melanger(double v) {
    if (std::isnan(v)) v = std::nan("");
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    h = (h ^ u) * 1099511628211ull;
}

// "n,n,...": the numbers up to the first thing that is not one.
std::vector<int> liste(const char *s) {
    std::vector<int> v;
    while (*s != '\0') {
        char *fin;
        const long n = std::strtol(s, &fin, 10);
        if (fin == s) break;
        v.push_back(static_cast<int>(n));
        s = *fin == ',' ? fin + 1 : fin;
    }
    return v;
}

int processeurs() {
    cpu_set_t ens;
    CPU_ZERO(&ens);
    return sched_getaffinity(0, sizeof ens, &ens) == 0 && CPU_COUNT(&ens) > 0 ? CPU_COUNT(&ens) : 1;
}

// The right-hand sides of a solve by columns of order n: enough for its
// work to reach kSeuilProduit and to keep eight threads busy
// (kTravailParFil each), at least two, at most kColonnesMax.
constexpr int kColonnesMax = 64;
int colonnesAuSeuil(int n) {
    using namespace solveurs::kernels;
    const double travail = kSeuilProduit > 8 * kTravailParFil ? kSeuilProduit : 8 * kTravailParFil;
    const double c = std::ceil(travail / (static_cast<double>(n) * n));
    return c < 2 ? 2 : c > kColonnesMax ? kColonnesMax : static_cast<int>(c);
}

// The orders that reach every size of kernels/decoupe.h from both sides,
// for products run on the thread counts `fils` (0: every processor).
std::set<int> ordresDesSeuils(const std::vector<int> &fils) {
    using namespace solveurs::kernels;
    std::set<int> o = {1, 2, 3, 5, 8, 16, 17, 33};
    const auto autour = [&](long n) {
        for (long d = -1; d <= 1; d++)
            if (n + d >= 1) o.insert(static_cast<int>(n + d));
    };
    // The product's register tiles of every set: one, two and three of
    // them each way.
    for (const TuileRegistres t : {kTuile4, kTuile8})
        for (long j = 1; j <= 3; j++) {
            autour(j * t.lignes);
            autour(j * t.colonnes);
        }
    // The tiles: their threshold, every block boundary up to three blocks
    // past it, and the rows below the first block filling one, two, three
    // update tasks.
    autour(kSeuilTuiles);
    for (long j = 1; j * kColonnesParBloc <= kSeuilTuiles + 3L * kColonnesParBloc; j++) autour(j * kColonnesParBloc);
    for (long j = 1; j <= 3; j++) autour(kColonnesParBloc + j * kLignesParTache);
    // The product: the order whose cube reaches kSeuilProduit; the blocks'
    // own sizes; the chunk of columns.
    long seuil = 1;
    while (static_cast<double>(seuil) * seuil * seuil < kSeuilProduit) seuil++;
    autour(seuil);
    autour(kLignesParBloc);
    autour(kColonnesParGroupe);
    o.insert(kColonnesParChunk);
    o.insert(kColonnesParChunk + 1);
    // Past two chunks of columns, with a partial last block, update task,
    // group and register tile: the laPlusLarge cuts.
    const long laPlusLarge = 2L * kColonnesParChunk + kColonnesParBloc / 2 + 3;
    o.insert(static_cast<int>(laPlusLarge));
    // For each count, the first order at which each kind of call sets that
    // many threads to work: kTravailParFil multiply-adds for each (the
    // factorisations about n^3/3, Cholesky n^3/6, the inverse 2n^3/3 after
    // its factorisation, the product n^3 cut into a block of work per
    // thread, the solve by columns n^2 a column), each from its threshold.
    const auto parts = [](long a, long b) { return (a + b - 1) / b; };
    for (int f : fils) {
        const long t = f == 0 ? processeurs() : f;
        if (t < 2) continue;
        const double travail = t * kTravailParFil;
        // Up to the laPlusLarge order below (the solve's columns are sized for
        // eight threads: more may never have work enough).
        const auto premier = [&](long depuis, auto assez) {
            for (long n = depuis; n <= laPlusLarge; n++)
                if (assez(static_cast<double>(n))) {
                    autour(n);
                    return;
                }
        };
        premier(kSeuilTuiles, [&](double n) { return n * n * n / 3.0 >= travail; });
        premier(kSeuilTuiles, [&](double n) { return n * n * n / 6.0 >= travail; });
        premier(kSeuilInverse, [&](double n) { return 2.0 * n * n * n / 3.0 >= travail; });
        // The product's blocks of work shorten, by whole register tiles of
        // the set, until every thread has one (gemm_impl.h, hauteurBlocs).
        for (const TuileRegistres tuile : {kTuile4, kTuile8})
            premier(seuil, [&](double n) {
                const long m = static_cast<long>(n);
                return n * n * n >= travail &&
                       parts(m, tuile.lignes) * parts(m < kColonnesParChunk ? m : kColonnesParChunk, kColonnesParGroupe) >= t;
            });
        premier(1, [&](double n) {
            return n * n * colonnesAuSeuil(static_cast<int>(n)) >= (travail > kSeuilProduit ? travail : kSeuilProduit);
        });
    }
    // The residual of the refined solve: rows in blocks of one update task,
    // the first three block boundaries, and for each count the first order
    // that sets that many threads to work (about a dozen multiply-adds a
    // term, n^2 terms), where there are more blocks than threads.
    for (long j = 1; j <= 3; j++) autour(j * kLignesParTache);
    for (int f : fils) {
        const long t = f == 0 ? processeurs() : f;
        if (t < 2) continue;
        for (long n = kLignesParTache + 1; n <= laPlusLarge; n++)
            if (12.0 * n * n >= t * kTravailParFil) {
                autour(n);
                break;
            }
    }
    // The inverse: its threshold and the first multiples of its blocks of
    // right-hand sides from there.
    autour(kSeuilInverse);
    const long premier = (kSeuilInverse + kSecondsMembres - 1) / kSecondsMembres * kSecondsMembres;
    for (long j = 0; j < 3; j++) autour(premier + j * kSecondsMembres);
    return o;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--seuils") {
        const std::set<int> o = ordresDesSeuils(liste(argc > 2 ? argv[2] : "2"));
        using solveurs::kernels::kColonnesParBloc, solveurs::kernels::kColonnesParChunk;
        const bool court = argc > 3 && std::string(argv[3]) == "court";
        std::string texte;
        for (int n : o)
            if (!court || n <= kColonnesParChunk + kColonnesParBloc)
                texte += (texte.empty() ? "" : ",") + std::to_string(n);
        std::printf("%s\n", texte.c_str());
        return 0;
    }
    // The set of kernels that ran, and the widest this processor has.
    std::fprintf(stderr, "jeu=%s meilleur=%s\n", solveurs::kernels::noyaux().nom, jeux::meilleur().c_str());
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<int> ordres = {1, 2, 3, 5, 8, 17, 33, 64, 65, 100, 150, 250};
    if (argc > 1) ordres = liste(argv[1]);
    for (int n : ordres) {
        matrice *A = constructMatrice(n, n, 0.0);
        matrice *b = constructMatrice(1, n, 0.0);
        for (int x = 0; x < n; x++) {
            for (int y = 0; y <= x; y++) A->values[x][y] = A->values[y][x] = u(gen);
            A->values[x][x] = n + u(gen) + 2.0;
            b->values[0][x] = u(gen);
        }
        h = 1469598103934665603ull;
        matrice *r[] = {Cholesky(A), ResolutionCholesky(A, b), resolutionLU(A, b), inverse(A),
                        ResolutionGauss(A, b), multiply(A, A), transpose(A)};
        for (matrice *m : r) {
            melanger(m);
            freeMatrice(m);
        }
        // A general matrix for the solvers that exchange rows.
        matrice *G = constructMatrice(n, n, 0.0);
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) G->values[x][y] = u(gen);
        // Right-hand sides enough for the solve column by column to be
        // shared among threads.
        const int c = colonnesAuSeuil(n);
        matrice *B = constructMatrice(c, n, 0.0);
        for (int x = 0; x < c; x++)
            for (int y = 0; y < n; y++) B->values[x][y] = u(gen);
        matrice *rp[] = {resolutionLUPivot(G, b), inversePivot(G), resolutionLUPivot(G, B)};
        for (matrice *m : rp) {
            melanger(m);
            freeMatrice(m);
        }
        freeMatrice(B);
        std::vector<int> perm(static_cast<std::size_t>(n));
        matricePair paires[] = {FactLU(A), FactLUPivot(G, perm.data())};
        for (matricePair p : paires) {
            if (p == nullptr) continue;
            melanger(p[0]);
            melanger(p[1]);
            freeMatrice(p[0]);
            freeMatrice(p[1]);
            std::free(p);
        }
        for (int i : perm) h = (h ^ static_cast<std::uint64_t>(i)) * 1099511628211ull;
        // The refined solve with its bounds, the norms, the condition's
        // estimates and the determinant.
        std::vector<bornesErreur> bornes(2);
        double rcondG = 0.0, signe = 0.0;
        matrice *b2 = constructMatrice(2, n, 0.0);
        for (int y = 0; y < n; y++) {
            b2->values[0][y] = b->values[0][y];
            b2->values[1][y] = u(gen);
        }
        matrice *xr = resolutionRaffinee(G, b2, bornes.data(), &rcondG);
        melanger(xr);
        freeMatrice(xr);
        freeMatrice(b2);
        for (const bornesErreur &e : bornes) {
            melanger(e.erreurArriere);
            melanger(e.borneNormale);
            melanger(e.borneComposantes);
            h = (h ^ static_cast<std::uint64_t>(e.etapes)) * 1099511628211ull;
        }
        melanger(rcondG);
        melanger(normeUn(G));
        melanger(normeInf(G));
        melanger(rcond(G));
        melanger(rcond(A));
        matricePair facteurs = FactLUPivot(G, perm.data());
        if (facteurs != nullptr) {
            melanger(rcondLU(facteurs, normeUn(G)));
            melanger(determinantLU(facteurs, perm.data()));
            freeMatrice(facteurs[0]);
            freeMatrice(facteurs[1]);
            std::free(facteurs);
        }
        matrice *L = Cholesky(A);
        melanger(rcondCholesky(L, normeUn(A)));
        freeMatrice(L);
        melanger(determinant(G));
        melanger(logDeterminant(G, &signe));
        melanger(signe);
        melanger(determinant(A));
        freeMatrice(G);
        std::printf("%d %016llx\n", n, static_cast<unsigned long long>(h));
        freeMatrice(A);
        freeMatrice(b);
    }
    return 0;
}
