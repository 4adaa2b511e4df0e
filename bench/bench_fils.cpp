// solveurs benchmark: every solver on all the cores it is given, against
// OpenBLAS at the same thread count, wall time.
//
//   bench_fils --cote nous|eux [--fils T,T,...] [--ordres n,n,...]
//              [--repetitions R] [--operations name,name,...]
//
// For each thread count T, the library gets setNombreFils(T) and OpenBLAS
// openblas_set_num_threads(T). Inputs are dense random matrices (symmetric
// positive definite for Cholesky, diagonally dominant for LU, the inverse
// and the elimination, general for the pivoted LU) and the program's banded
// system (the square of its tridiagonal matrix) for the two solves. Every
// peer call works on buffers allocated once, outside the timed region; the
// copy of A into them is timed, as our solvers' own copies and allocations
// are. Each side runs in a process of its own (--cote nous: solveurs,
// --cote eux: OpenBLAS), so that neither side's threads, which spin a while
// after a call, take a core from the other; bench/lancer_fils.sh joins the
// two. Prints one line per operation, order and thread count: the best of R
// runs, in milliseconds.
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
#include <vector>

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
}

namespace {

std::vector<int> liste(const char *s) {
    std::vector<int> v;
    for (char *p = const_cast<char *>(s); *p != '\0';) {
        v.push_back(static_cast<int>(std::strtol(p, &p, 10)));
        if (*p == ',') p++;
    }
    return v;
}

// One input, as our matrix and as a column-major array, with the peer's
// buffers.
struct Entree {
    int n;
    matrice *M;
    std::vector<double> a;
    std::vector<double> ta, tb, tc, work;
    std::vector<int> ipiv;
};

enum class Genre { generale, dominante, spd, bande };

Entree preparer(int n, Genre g, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Entree e{n, constructMatrice(n, n, 0.0), {}, {}, {}, {}, {}, {}};
    if (g == Genre::bande) {
        matrice *T = constructMatrice(n, n, 0.0);
        for (int i = 0; i < n; i++) {
            T->values[i][i] = 3.0;
            if (i > 0) T->values[i][i - 1] = 1.0;
            if (i + 1 < n) T->values[i][i + 1] = 1.0;
        }
        freeMatrice(e.M);
        e.M = multiply(T, T);
        freeMatrice(T);
    } else {
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++) e.M->values[x][y] = u(gen);
        if (g != Genre::generale) {
            for (int x = 0; x < n; x++)
                for (int y = 0; y < x; y++) e.M->values[x][y] = e.M->values[y][x];
            for (int i = 0; i < n; i++) e.M->values[i][i] = n + 1.0 + u(gen);
        }
    }
    for (int x = 0; x < n; x++) e.a.insert(e.a.end(), e.M->values[x], e.M->values[x] + n);
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    e.ta.resize(nn);
    e.tb.resize(static_cast<std::size_t>(n));
    e.tc.resize(nn);
    e.work.resize(static_cast<std::size_t>(n) * 64);
    e.ipiv.resize(static_cast<std::size_t>(n));
    return e;
}

double meilleur(int repetitions, const std::function<void()> &f) {
    double m = 1e300;
    for (int r = 0; r < repetitions; r++) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        m = std::min(m, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return m;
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

void dposv(Entree &e) {
    int info, un = 1;
    copier(e);
    std::fill(e.tb.begin(), e.tb.end(), 1.0);
    dposv_("L", &e.n, &un, e.ta.data(), &e.n, e.tb.data(), &e.n, &info);
}

const std::vector<Operation> &operations() {
    static const double alpha = 1.0, beta = 0.0;
    static const std::vector<Operation> ops = {
        {"resolutionLU", "dense", Genre::dominante, [](Entree &e, matrice *b) { freeMatrice(resolutionLU(e.M, b)); },
         dgesv},
        {"resolutionLU", "banded", Genre::bande, [](Entree &e, matrice *b) { freeMatrice(resolutionLU(e.M, b)); },
         dgesv},
        {"resolutionLUPivot", "dense general", Genre::generale,
         [](Entree &e, matrice *b) { freeMatrice(resolutionLUPivot(e.M, b)); },
         dgesv},
        {"ResolutionCholesky", "dense SPD", Genre::spd,
         [](Entree &e, matrice *b) { freeMatrice(ResolutionCholesky(e.M, b)); },
         dposv},
        {"ResolutionCholesky", "banded", Genre::bande,
         [](Entree &e, matrice *b) { freeMatrice(ResolutionCholesky(e.M, b)); },
         dposv},
        {"FactLU", "dense", Genre::dominante,
         [](Entree &e, matrice *) { libererPaire(FactLU(e.M)); },
         [](Entree &e) {
             int info;
             copier(e);
             dgetrf_(&e.n, &e.n, e.ta.data(), &e.n, e.ipiv.data(), &info);
         }},
        {"FactLUPivot", "dense general", Genre::generale,
         [](Entree &e, matrice *) { libererPaire(FactLUPivot(e.M, e.ipiv.data())); },
         [](Entree &e) {
             int info;
             copier(e);
             dgetrf_(&e.n, &e.n, e.ta.data(), &e.n, e.ipiv.data(), &info);
         }},
        {"Cholesky", "dense SPD", Genre::spd, [](Entree &e, matrice *) { freeMatrice(Cholesky(e.M)); },
         [](Entree &e) {
             int info;
             copier(e);
             dpotrf_("L", &e.n, e.ta.data(), &e.n, &info);
         }},
        {"inverse", "dense", Genre::dominante, [](Entree &e, matrice *) { freeMatrice(inverse(e.M)); },
         [](Entree &e) {
             int info, lwork = static_cast<int>(e.work.size());
             copier(e);
             dgetrf_(&e.n, &e.n, e.ta.data(), &e.n, e.ipiv.data(), &info);
             dgetri_(&e.n, e.ta.data(), &e.n, e.ipiv.data(), e.work.data(), &lwork, &info);
         }},
        {"multiply", "dense", Genre::generale, [](Entree &e, matrice *) { freeMatrice(multiply(e.M, e.M)); },
         [](Entree &e) {
             dgemm_("N", "N", &e.n, &e.n, &e.n, &alpha, e.a.data(), &e.n, e.a.data(), &e.n, &beta, e.tc.data(),
                    &e.n);
         }},
    };
    return ops;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<int> fils = {1, 14}, ordres = {500, 1000, 2000, 4000};
    int repetitions = 3;
    const char *filtre = nullptr;
    bool nous = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fils") == 0) fils = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--ordres") == 0) ordres = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--operations") == 0) filtre = argv[i + 1];
        if (std::strcmp(argv[i], "--cote") == 0) nous = std::strcmp(argv[i + 1], "eux") != 0;
    }
    std::mt19937_64 gen(20261223u);
    for (const Operation &op : operations()) {
        if (filtre != nullptr && std::strstr(filtre, op.nom) == nullptr) continue;
        for (int n : ordres) {
            Entree e = preparer(n, op.genre, gen);
            matrice *b = constructMatrice(1, n, 1.0);
            for (int t : fils) {
                if (nous)
                    setNombreFils(t);
                else
                    openblas_set_num_threads(t);
                double ms;
                if (nous) {
                    op.nous(e, b);  // warm-up: pages and caches
                    ms = 1e3 * meilleur(repetitions, [&] { op.nous(e, b); });
                } else {
                    op.eux(e);
                    ms = 1e3 * meilleur(repetitions, [&] { op.eux(e); });
                }
                std::printf("%s|%s|%d|%d|%.2f\n", op.nom, op.entree, n, t, ms);
                std::fflush(stdout);
            }
            freeMatrice(b);
            freeMatrice(e.M);
        }
    }
    return 0;
}
