// solveurs benchmark: every solver, for the straightforward implementation
// (ref), the library (lib), OpenBLAS's LAPACK (blas, one thread) and Eigen,
// side by side in one run on one core.
//
// Every solver runs on two inputs, named in the benchmark's name and the
// table: "banded", the program's system (the square of its tridiagonal test
// matrix: 3 on the diagonal, 1 beside it, symmetric positive definite), and
// "dense", a dense random symmetric matrix (entries uniform in [-1, 1],
// fixed seed) with n + 1 on its diagonal, diagonally dominant and so
// positive definite; the right-hand side is all ones. The solvers that pivot
// run on "random", a dense general matrix (entries uniform in [-1, 1]),
// where rows are exchanged at almost every step. Counters: GFlops, with the
// conventional flop count of each operation (the same count for every
// implementation). bench/tableau.py turns the JSON output into the README's
// table.
#include <benchmark/benchmark.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pairs.h"
#include "reference/reference.h"

namespace {

struct Cas {
    int n;
    matrice *A, *b, *L, *U, *G;
    std::vector<int> perm;
    pairs::Probleme p;
};

matrice *tridiagonale(int n) {
    matrice *T = constructMatrice(n, n, 0.0);
    for (int i = 0; i < n; i++) {
        T->values[i][i] = 3.0;
        if (i > 0) T->values[i][i - 1] = 1.0;
        if (i + 1 < n) T->values[i][i + 1] = 1.0;
    }
    return T;
}

enum class Entree { bande, dense };

const char *nomEntree(Entree e) { return e == Entree::bande ? "banded" : "dense"; }

matrice *systeme(int n, Entree e, std::mt19937_64 &gen) {
    if (e == Entree::bande) {
        matrice *T = tridiagonale(n);
        matrice *A = multiply(T, T);
        freeMatrice(T);
        return A;
    }
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    matrice *A = constructMatrice(n, n, 0.0);
    for (int x = 0; x < n; x++)
        for (int y = 0; y <= x; y++) A->values[x][y] = A->values[y][x] = u(gen);
    for (int i = 0; i < n; i++) A->values[i][i] = n + 1.0;
    return A;
}

Cas *preparer(int n, Entree e) {
    auto *c = new Cas{n, nullptr, nullptr, nullptr, nullptr, nullptr, std::vector<int>(n), {}};
    std::mt19937_64 gen(20261223u + static_cast<unsigned>(n));
    c->A = systeme(n, e, gen);
    c->b = constructMatrice(1, n, 1.0);
    c->L = Cholesky(c->A);
    c->U = transpose(c->L);
    c->p.n = n;
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) c->p.A.push_back(c->A->values[x][y]);
    c->p.B = c->p.A;
    c->p.b.assign(n, 1.0);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    c->G = constructMatrice(n, n, 0.0);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) c->G->values[x][y] = u(gen);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) c->p.G.push_back(c->G->values[x][y]);
    pairs::preparer(c->p);
    return c;
}

template <typename F>
void chrono(benchmark::State &state, double flops, F f) {
    for (auto _ : state) f();
    state.counters["GFlops"] = benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs a call that returns a matrix and releases it.
template <typename F>
std::function<void()> liberant(F f) {
    return [f] {
        matrice *m = f();
        benchmark::DoNotOptimize(m);
        freeMatrice(m);
    };
}

template <typename F>
std::function<void()> liberantPaire(F f) {
    return [f] {
        matricePair p = f();
        benchmark::DoNotOptimize(p);
        reference::freePair(p);
    };
}

struct Implementation {
    const char *nom;
    std::function<void()> appel;  // empty: not available
};

// Names are operation/implementation/order/input.
void enregistrer(const std::string &op, const char *entree, int n, double flops,
                 const std::vector<Implementation> &impls) {
    for (const auto &i : impls) {
        if (!i.appel) continue;
        auto *b = benchmark::RegisterBenchmark((op + "/" + i.nom + "/" + std::to_string(n) + "/" + entree).c_str(),
                                               [f = i.appel, flops](benchmark::State &s) { chrono(s, flops, f); });
        b->Unit(benchmark::kMicrosecond);
        // The best repetition: on a shared machine a disturbance only ever
        // adds time, to one side or the other.
        b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
        if (std::string(i.nom) == "ref" && n >= 500)
            b->Iterations(1);
        else
            b->MinTime(0.1);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // OpenBLAS reads its environment when it is loaded: one core means no
    // thread at all, and the kernel is the one it picks for this processor,
    // not one the environment forces (the library reads neither setting).
    if (pairs::openblas() && (std::getenv("OPENBLAS_NUM_THREADS") == nullptr ||
                              std::getenv("OPENBLAS_CORETYPE") != nullptr || std::getenv("OPENBLAS_L2_SIZE") != nullptr)) {
        if (std::getenv("OPENBLAS_NUM_THREADS") == nullptr) setenv("OPENBLAS_NUM_THREADS", "1", 1);
        unsetenv("OPENBLAS_CORETYPE");
        unsetenv("OPENBLAS_L2_SIZE");
        execv("/proc/self/exe", argv);
    }
    pairs::openblasUnCoeur();
    if (pairs::openblas()) benchmark::AddCustomContext("openblas_kernel", pairs::noyauOpenblas());
    std::vector<int> ordres;
    for (int n = 150; n <= 250; n += 10) ordres.push_back(n);
    ordres.push_back(500);
    ordres.push_back(1000);

    for (int n : ordres)
        for (Entree entree : {Entree::bande, Entree::dense}) {
            Cas *c = preparer(n, entree);  // lives until the process ends
            const char *e = nomEntree(entree);
            const double n3 = double(n) * n * n, n2 = double(n) * n;
            const bool ref = n <= 500;
            auto siBlas = [](std::function<void()> f) { return pairs::openblas() ? f : std::function<void()>(); };
            auto siEigen = [](std::function<void()> f) { return pairs::eigen() ? f : std::function<void()>(); };
            auto siRef = [ref](std::function<void()> f) { return ref ? f : std::function<void()>(); };
            pairs::Probleme *p = &c->p;

            enregistrer("FactLU", e, n, 2 * n3 / 3,
                        {{"ref", siRef(liberantPaire([c] { return reference::FactLU(c->A); }))},
                         {"lib", liberantPaire([c] { return FactLU(c->A); })},
                         {"blas", siBlas([p] { pairs::blasFactLU(*p); })}});
            enregistrer("resolutionLU", e, n, 2 * n3 / 3 + 2 * n2,
                        {{"ref", siRef(liberant([c] { return reference::resolutionLU(c->A, c->b); }))},
                         {"lib", liberant([c] { return resolutionLU(c->A, c->b); })},
                         {"blas", siBlas([p] { pairs::blasResolutionLU(*p); })},
                         {"eigen", siEigen([p] { pairs::eigenResolutionLU(*p); })}});
            if (entree == Entree::dense) {
                const char *g = "random";
                enregistrer("FactLUPivot", g, n, 2 * n3 / 3,
                            {{"ref", siRef(liberantPaire([c] { return reference::FactLUPivot(c->G, c->perm.data()); }))},
                             {"lib", liberantPaire([c] { return FactLUPivot(c->G, c->perm.data()); })},
                             {"blas", siBlas([p] { pairs::blasFactLUPivot(*p); })}});
                enregistrer("resolutionLUPivot", g, n, 2 * n3 / 3 + 2 * n2,
                            {{"ref", siRef(liberant([c] { return reference::resolutionLUPivot(c->G, c->b); }))},
                             {"lib", liberant([c] { return resolutionLUPivot(c->G, c->b); })},
                             {"blas", siBlas([p] { pairs::blasResolutionLUPivot(*p); })}});
                enregistrer("inversePivot", g, n, 2 * n3,
                            {{"ref", siRef(liberant([c] { return reference::inversePivot(c->G); }))},
                             {"lib", liberant([c] { return inversePivot(c->G); })},
                             {"blas", siBlas([p] { pairs::blasInversePivot(*p); })}});
            }
            enregistrer("Cholesky", e, n, n3 / 3,
                        {{"ref", siRef(liberant([c] { return reference::Cholesky(c->A); }))},
                         {"lib", liberant([c] { return Cholesky(c->A); })},
                         {"blas", siBlas([p] { pairs::blasCholesky(*p); })}});
            enregistrer("ResolutionCholesky", e, n, n3 / 3 + 2 * n2,
                        {{"ref", siRef(liberant([c] { return reference::ResolutionCholesky(c->A, c->b); }))},
                         {"lib", liberant([c] { return ResolutionCholesky(c->A, c->b); })},
                         {"blas", siBlas([p] { pairs::blasResolutionCholesky(*p); })},
                         {"eigen", siEigen([p] { pairs::eigenResolutionCholesky(*p); })}});
            enregistrer("inverse", e, n, 2 * n3,
                        {{"ref", siRef(liberant([c] { return reference::inverse(c->A); }))},
                         {"lib", liberant([c] { return inverse(c->A); })},
                         {"blas", siBlas([p] { pairs::blasInverse(*p); })},
                         {"eigen", siEigen([p] { pairs::eigenInverse(*p); })}});
            enregistrer("ResolutionGauss", e, n, 2 * n3 / 3 + 2 * n2,
                        {{"ref", siRef(liberant([c] { return reference::ResolutionGauss(c->A, c->b); }))},
                         {"lib", liberant([c] { return ResolutionGauss(c->A, c->b); })},
                         {"blas", siBlas([p] { pairs::blasResolutionLU(*p); })}});
            enregistrer("solinf", e, n, n2,
                        {{"ref", siRef(liberant([c] { return reference::solinf(c->L, c->b); }))},
                         {"lib", liberant([c] { return solinf(c->L, c->b); })},
                         {"blas", siBlas([p] { pairs::blasSolinf(*p); })}});
            enregistrer("solsup", e, n, n2,
                        {{"ref", siRef(liberant([c] { return reference::solsup(c->U, c->b); }))},
                         {"lib", liberant([c] { return solsup(c->U, c->b); })},
                         {"blas", siBlas([p] { pairs::blasSolinf(*p); })}});
            enregistrer("multiply", e, n, 2 * n3,
                        {{"ref", siRef(liberant([c] { return reference::multiply(c->A, c->A); }))},
                         {"lib", liberant([c] { return multiply(c->A, c->A); })},
                         {"blas", siBlas([p] { pairs::blasMultiply(*p); })},
                         {"eigen", siEigen([p] { pairs::eigenMultiply(*p); })}});
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
