// solveurs benchmark: every solver on all the cores it is given, against
// OpenBLAS at the same thread count, wall time.
//
//   bench_fils --cote nous|eux [--fils T,T,...] [--ordres n,n,...]
//              [--repetitions R] [--operations name,name,...]
//
// For each thread count T, the library gets setNombreFils(T) and OpenBLAS
// openblas_set_num_threads(T). Inputs are dense random matrices (symmetric
// positive definite for Cholesky and its solve; symmetric and diagonally
// dominant, hence also positive definite, for LU without pivoting, its solve
// and the inverse; general for the pivoted LU, its solve, the pivoted
// inverse and the product) and the program's banded system (the square of
// its tridiagonal matrix) for two of the solves. Both sides draw the same
// inputs: one seed, the same draws in the same order. Every peer call works
// on buffers allocated once, outside the timed region; the copy of A into
// them is timed, as our solvers' own copies and allocations are. Each side
// runs in a process of its own (--cote nous: solveurs, --cote eux:
// OpenBLAS), so that neither side's threads, which spin a while after a
// call, take a core from the other; bench/lancer_fils.sh joins the two.
// --operations takes whole names (FactLU does not select FactLUPivot).
//
// After one untimed warm-up call, R timed calls; prints one line per
// operation, input, order and thread count,
//   operation|input|n|threads|best ms|median ms
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "options.h"

extern "C" {
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b, const int *ldb, int *info);
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info);
void dposv_(const char *uplo, const int *n, const int *nrhs, double *a, const int *lda, double *b, const int *ldb,
            int *info);
void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work, const int *lwork, int *info);
void dgemm_(const char *ta, const char *tb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc);
void openblas_set_num_threads(int n);
char *openblas_get_corename(void);
}

namespace {


// One input: on our side our matrix, on the peer's a row-major array (read
// as column-major: A's transpose, the same work) and the peer's buffers.
// Each side holds only what it uses, so that n = 8000 (512 MiB a matrix)
// stays small beside the machine's memory.
struct Entree {
    int n;
    matrice *M;
    std::vector<double> a;
    std::vector<double> ta, tb, work;
    std::vector<int> ipiv;
};

enum class Genre { generale, dominante, spd, bande };

Entree preparer(int n, Genre g, bool nous, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Entree e{n, constructMatrice(n, n, 0.0), {}, {}, {}, {}, {}};
    if (g == Genre::bande) {
        // T.T for T tridiagonal (3 on the diagonal, 1 beside it), written
        // out: small integers, exact, without an n^3 product to build it.
        for (int i = 0; i < n; i++) {
            e.M->values[i][i] = 9.0 + (i > 0 ? 1.0 : 0.0) + (i + 1 < n ? 1.0 : 0.0);
            for (int d = 1; d <= 2; d++) {
                const double v = d == 1 ? 6.0 : 1.0;
                if (i >= d) e.M->values[i][i - d] = v;
                if (i + d < n) e.M->values[i][i + d] = v;
            }
        }
    } else {
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) e.M->values[x][y] = u(gen);
        if (g != Genre::generale) {
            for (int x = 0; x < n; x++)
                for (int y = 0; y < x; y++) e.M->values[x][y] = e.M->values[y][x];
            for (int i = 0; i < n; i++) e.M->values[i][i] = n + 1.0 + u(gen);
        }
    }
    e.ipiv.resize(static_cast<std::size_t>(n));
    if (nous) return e;
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    e.a.reserve(nn);
    for (int x = 0; x < n; x++) e.a.insert(e.a.end(), e.M->values[x], e.M->values[x] + n);
    freeMatrice(e.M);
    e.M = nullptr;
    e.ta.resize(nn);
    e.tb.resize(static_cast<std::size_t>(n));
    e.work.resize(static_cast<std::size_t>(n) * 64);
    return e;
}

// Wall times of the repetitions, in seconds: the best and the median.
struct Temps {
    double meilleur, mediane;
};

Temps mesurer(int repetitions, const std::function<void()> &f) {
    std::vector<double> t;
    for (int r = 0; r < repetitions; r++) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    const std::size_t k = t.size() / 2;
    return {t.front(), t.size() % 2 == 1 ? t[k] : 0.5 * (t[k - 1] + t[k])};
}

struct Operation {
    const char *nom, *entree;
    Genre genre;
    std::function<void(Entree &, matrice *)> nous;  // the second argument: b
    std::function<void(Entree &)> eux;
};

void copier(Entree &e) { std::copy(e.a.begin(), e.a.end(), e.ta.begin()); }

void libererPaire(matricePair p) {
    freeMatrice(p[0]);
    freeMatrice(p[1]);
    std::free(p);
}

// The peers' solves of A.x = 1 on their buffers.
void dgesv(Entree &e) {
    int info, un = 1;
    copier(e);
    std::fill(e.tb.begin(), e.tb.end(), 1.0);
    dgesv_(&e.n, &un, e.ta.data(), &e.n, e.ipiv.data(), e.tb.data(), &e.n, &info);
}

void dgetrf(Entree &e) {
    int info;
    copier(e);
    dgetrf_(&e.n, &e.n, e.ta.data(), &e.n, e.ipiv.data(), &info);
}

void dgetri(Entree &e) {
    int info, lwork = static_cast<int>(e.work.size());
    dgetrf(e);
    dgetri_(&e.n, e.ta.data(), &e.n, e.ipiv.data(), e.work.data(), &lwork, &info);
}

void dposv(Entree &e) {
    int info, un = 1;
    copier(e);
    std::fill(e.tb.begin(), e.tb.end(), 1.0);
    dposv_("L", &e.n, &un, e.ta.data(), &e.n, e.tb.data(), &e.n, &info);
}

const std::vector<Operation> &operations() {
    static const double alpha = 1.0, beta = 0.0;
    static const std::vector<Operation> ops = {
        {"FactLU", "dense dominant", Genre::dominante, [](Entree &e, matrice *) { libererPaire(FactLU(e.M)); },
         dgetrf},
        {"FactLUPivot", "dense general", Genre::generale,
         [](Entree &e, matrice *) { libererPaire(FactLUPivot(e.M, e.ipiv.data())); }, dgetrf},
        {"resolutionLU", "dense dominant", Genre::dominante,
         [](Entree &e, matrice *b) { freeMatrice(resolutionLU(e.M, b)); }, dgesv},
        {"resolutionLU", "banded", Genre::bande, [](Entree &e, matrice *b) { freeMatrice(resolutionLU(e.M, b)); },
         dgesv},
        {"resolutionLUPivot", "dense general", Genre::generale,
         [](Entree &e, matrice *b) { freeMatrice(resolutionLUPivot(e.M, b)); }, dgesv},
        {"Cholesky", "dense SPD", Genre::spd, [](Entree &e, matrice *) { freeMatrice(Cholesky(e.M)); },
         [](Entree &e) {
             int info;
             copier(e);
             dpotrf_("L", &e.n, e.ta.data(), &e.n, &info);
         }},
        {"ResolutionCholesky", "dense SPD", Genre::spd,
         [](Entree &e, matrice *b) { freeMatrice(ResolutionCholesky(e.M, b)); }, dposv},
        {"ResolutionCholesky", "banded", Genre::bande,
         [](Entree &e, matrice *b) { freeMatrice(ResolutionCholesky(e.M, b)); }, dposv},
        {"multiply", "dense general", Genre::generale, [](Entree &e, matrice *) { freeMatrice(multiply(e.M, e.M)); },
         [](Entree &e) {
             dgemm_("N", "N", &e.n, &e.n, &e.n, &alpha, e.a.data(), &e.n, e.a.data(), &e.n, &beta, e.ta.data(),
                    &e.n);
         }},
        {"inverse", "dense dominant", Genre::dominante, [](Entree &e, matrice *) { freeMatrice(inverse(e.M)); },
         dgetri},
        {"inversePivot", "dense general", Genre::generale,
         [](Entree &e, matrice *) { freeMatrice(inversePivot(e.M)); }, dgetri},
    };
    return ops;
}

}  // namespace

int main(int argc, char **argv) {
    const int coeurs = static_cast<int>(std::thread::hardware_concurrency());
    std::vector<int> fils = {1, coeurs > 1 ? coeurs - 1 : 1}, ordres = {1000, 2000, 4000, 8000};
    int repetitions = 3;
    const char *filtre = nullptr;
    bool nous = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fils") == 0) fils = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--ordres") == 0) ordres = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--operations") == 0) filtre = argv[i + 1];
        if (std::strcmp(argv[i], "--cote") == 0) nous = std::strcmp(argv[i + 1], "eux") != 0;
    }
    if (!nous) std::fprintf(stderr, "OpenBLAS kernel: %s\n", openblas_get_corename());
    std::mt19937_64 gen(20261223u);
    for (const Operation &op : operations()) {
        if (filtre != nullptr && !choisi(filtre, op.nom)) continue;
        for (int n : ordres) {
            Entree e = preparer(n, op.genre, nous, gen);
            matrice *b = constructMatrice(1, n, 1.0);
            for (int t : fils) {
                if (nous)
                    setNombreFils(t);
                else
                    openblas_set_num_threads(t);
                Temps s;
                if (nous) {
                    op.nous(e, b);  // warm-up: pages and caches
                    s = mesurer(repetitions, [&] { op.nous(e, b); });
                } else {
                    op.eux(e);
                    s = mesurer(repetitions, [&] { op.eux(e); });
                }
                std::printf("%s|%s|%d|%d|%.2f|%.2f\n", op.nom, op.entree, n, t, 1e3 * s.meilleur, 1e3 * s.mediane);
                std::fflush(stdout);
            }
            freeMatrice(b);
            freeMatrice(e.M);
        }
    }
    return 0;
}
