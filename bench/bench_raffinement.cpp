// solveurs benchmark: the refined solve, its cost and its accuracy, against
// the plain solve with row exchanges and the system's LAPACK (dgesv, and
// dgesvx, which refines in working precision and bounds its error).
//
//   bench_raffinement [--ordres 200,1000,2000] [--repetitions R]
//                     [--precision 200,1000] [--essais T] [--lapack liblapack.so]
//
// Cost: one right-hand side, one thread, the median wall time of R calls
// after one warm-up (ours in turn, with the median ratio of each pair), every input made once per order and every buffer
// allocated outside the timed region (LAPACK's inputs, which it overwrites,
// copied in before each call, untimed). The matrix is uniform in [-1, 1].
//
// Accuracy: for each order and condition number 1e2, 1e6, 1e10, T systems
// U.diag(s).V' (U, V products of Householder reflections, s geometric) and
// a random b; the errors against a reference: Gaussian elimination in
// __float128 up to order 300, beyond it dgesv's answer refined with
// residuals in __float128 (the corrections solved with dgesv's factors, x
// kept in __float128) until the correction is below 1e-30 of x. The
// median and largest normwise error ||x - x*|| / ||x*|| (infinity norm) of
// each solver, and of the two with bounds, how far the bound is above the
// true error (median) and how often it is below it.
//
// Prints Markdown tables on stdout.
#include <dlfcn.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tests/conditionnees.h"
#include "options.h"

namespace {

using Q = __float128;
using Dgesv = void (*)(const int *, const int *, double *, const int *, int *, double *, const int *, int *);
using Dgetrs = void (*)(const char *, const int *, const int *, const double *, const int *, const int *, double *,
                        const int *, int *, std::size_t);
using Dgesvx = void (*)(const char *, const char *, const int *, const int *, double *, const int *, double *,
                        const int *, int *, char *, double *, double *, double *, const int *, double *, const int *,
                        double *, double *, double *, double *, int *, int *, std::size_t, std::size_t, std::size_t);

struct Lapack {
    Dgesv dgesv = nullptr;
    Dgetrs dgetrs = nullptr;
    Dgesvx dgesvx = nullptr;
};

// Column-major copies of a matrice for LAPACK.
std::vector<double> colonnes(const matrice *A) {
    std::vector<double> v(static_cast<std::size_t>(A->size_x) * A->size_y);
    for (int j = 0; j < A->size_x; j++) std::copy(A->values[j], A->values[j] + A->size_y, v.begin() + static_cast<long>(j) * A->size_y);
    return v;
}

matrice *uniforme(int n, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    matrice *A = constructMatrice(n, n, 0.0);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) A->values[j][i] = u(gen);
    return A;
}

matrice *secondMembre(int n, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    matrice *b = constructMatrice(1, n, 0.0);
    for (int i = 0; i < n; i++) b->values[0][i] = u(gen);
    return b;
}

template <typename F>
double duree(F &&f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t k = v.size() / 2;
    return v.size() % 2 == 1 ? v[k] : 0.5 * (v[k - 1] + v[k]);
}

// The median time of `fois` calls after a warm-up, `preparer` (the inputs
// copied in, which the call overwrites) run untimed before each.
template <typename P, typename F>
double medianeDesAppels(int fois, P &&preparer, F &&appeler) {
    std::vector<double> t;
    for (int k = 0; k <= fois; k++) {
        preparer();
        const double d = duree(appeler);
        if (k > 0) t.push_back(d);
    }
    return mediane(t);
}

// dgesvx's workspace and outputs, allocated once per order.
struct EspaceX {
    explicit EspaceX(int n)
        : a(n * static_cast<std::size_t>(n)), af(a.size()), b(n), x(n), r(n), c(n), work(4 * static_cast<std::size_t>(n)),
          ipiv(n), iwork(n) {}
    std::vector<double> a, af, b, x, r, c, work;
    std::vector<int> ipiv, iwork;
    double rcond = 0, ferr = 0, berr = 0;
    int info = 0;
    void appeler(const Lapack &l, int n) {
        const int un = 1;
        char equed = 'N';
        l.dgesvx("N", "N", &n, &un, a.data(), &n, af.data(), &n, ipiv.data(), &equed, r.data(), c.data(), b.data(), &n,
                 x.data(), &n, &rcond, &ferr, &berr, work.data(), iwork.data(), &info, 1, 1, 1);
    }
};

void couts(const Lapack &l, const std::vector<int> &ordres, int repetitions) {
    std::printf("| n | resolutionLUPivot ms | resolutionRaffinee ms | ratio (median of pairs) | etapes | dgesv ms | dgesvx ms |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    std::mt19937_64 gen(42);
    for (int n : ordres) {
        matrice *A = uniforme(n, gen), *b = secondMembre(n, gen);
        bornesErreur bornes{};
        double rc = 0;
        // The two calls in turn, so that a change of the machine's load
        // falls on both: the median of each and of the ratios of the pairs.
        std::vector<double> fPivot, fRaff, rapports;
        for (int k = 0; k <= repetitions; k++) {
            // The answers are released after their timed calls.
            matrice *xPivot = nullptr, *xRaff = nullptr;
            const double p = duree([&] { xPivot = resolutionLUPivot(A, b); });
            const double r = duree([&] { xRaff = resolutionRaffinee(A, b, &bornes, &rc); });
            freeMatrice(xPivot);
            freeMatrice(xRaff);
            if (k == 0) continue;  // the warm-up
            fPivot.push_back(p);
            fRaff.push_back(r);
            rapports.push_back(r / p);
        }
        const double tPivot = mediane(fPivot), tRaff = mediane(fRaff), rapport = mediane(rapports);
        double tGesv = NAN, tGesvx = NAN;
        if (l.dgesv != nullptr && l.dgesvx != nullptr) {
            const std::vector<double> a0 = colonnes(A), b0(b->values[0], b->values[0] + n);
            std::vector<double> a(a0.size()), v(b0.size());
            std::vector<int> ipiv(static_cast<std::size_t>(n));
            const int un = 1;
            int info = 0;
            const int r = repetitions < 3 ? repetitions : 3;  // the reference BLAS is slow
            const auto copierGesv = [&] {
                a = a0;
                v = b0;
            };
            tGesv = medianeDesAppels(r, copierGesv, [&] { l.dgesv(&n, &un, a.data(), &n, ipiv.data(), v.data(), &n, &info); });
            EspaceX x(n);
            const auto copierGesvx = [&] {
                x.a = a0;
                x.b = b0;
            };
            tGesvx = medianeDesAppels(r, copierGesvx, [&] { x.appeler(l, n); });
        }
        std::printf("| %d | %.2f | %.2f | %.3f | %d | %.2f | %.2f |\n", n, 1e3 * tPivot, 1e3 * tRaff, rapport,
                    bornes.etapes, 1e3 * tGesv, 1e3 * tGesvx);
        std::fflush(stdout);
        freeMatrice(A);
        freeMatrice(b);
    }
}

// The exact solution by elimination with partial pivoting in __float128.
std::vector<Q> exacteQuad(const matrice *A, const double *b) {
    const int n = A->size_x;
    std::vector<Q> a(static_cast<std::size_t>(n) * n), x(b, b + n);
    const auto at = [&](int i, int j) -> Q & { return a[static_cast<std::size_t>(j) * n + i]; };
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) at(i, j) = A->values[j][i];
    for (int k = 0; k < n; k++) {
        int p = k;
        for (int i = k + 1; i < n; i++)
            if ((at(i, k) < 0 ? -at(i, k) : at(i, k)) > (at(p, k) < 0 ? -at(p, k) : at(p, k))) p = i;
        for (int j = 0; j < n; j++) std::swap(at(k, j), at(p, j));
        std::swap(x[k], x[p]);
        for (int i = k + 1; i < n; i++) {
            at(i, k) /= at(k, k);
            x[i] -= at(i, k) * x[k];
        }
        for (int j = k + 1; j < n; j++)
            for (int i = k + 1; i < n; i++) at(i, j) -= at(i, k) * at(k, j);
    }
    for (int i = n - 1; i >= 0; i--) {
        for (int j = i + 1; j < n; j++) x[i] -= at(i, j) * x[j];
        x[i] /= at(i, i);
    }
    return x;
}

// dgesv's answer refined with residuals in __float128, x kept there.
std::vector<Q> exacteRaffinee(const Lapack &l, const matrice *A, const double *b) {
    const int n = A->size_x, un = 1;
    std::vector<double> lu = colonnes(A), d(b, b + n);
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int info = 0;
    l.dgesv(&n, &un, lu.data(), &n, ipiv.data(), d.data(), &n, &info);
    std::vector<Q> x(d.begin(), d.end());
    for (int etape = 0; etape < 30; etape++) {
        std::vector<Q> r(b, b + n);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) r[i] -= static_cast<Q>(A->values[j][i]) * x[j];
        for (int i = 0; i < n; i++) d[i] = static_cast<double>(r[i]);
        l.dgetrs("N", &n, &un, lu.data(), &n, ipiv.data(), d.data(), &n, &info, 1);
        double dMax = 0, xMax = 0;
        for (int i = 0; i < n; i++) {
            x[i] += d[i];
            dMax = std::max(dMax, std::fabs(d[i]));
            xMax = std::max(xMax, std::fabs(static_cast<double>(x[i])));
        }
        if (dMax <= 1e-30 * xMax) break;
    }
    return x;
}

double erreurNormale(const double *x, const std::vector<Q> &exacte) {
    Q d = 0, m = 0;
    for (std::size_t i = 0; i < exacte.size(); i++) {
        const Q e = static_cast<Q>(x[i]) - exacte[i];
        d = std::max(d, e < 0 ? -e : e);
        m = std::max(m, exacte[i] < 0 ? -exacte[i] : exacte[i]);
    }
    return static_cast<double>(d / m);
}

void precision(const Lapack &l, const std::vector<int> &ordres, int essais) {
    std::printf("| n | cond | LUPivot median / max | Raffinee median / max | dgesv median / max | dgesvx median / max "
                "| borneNormale / error (median), below | ferr / error (median), below |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::mt19937_64 gen(7);
    for (int n : ordres)
        for (double cond : {1e2, 1e6, 1e10}) {
            std::vector<double> ePivot, eRaff, eGesv, eGesvx, surBorne, surFerr;
            int sousBorne = 0, sousFerr = 0;
            for (int t = 0; t < essais; t++) {
                matrice *A = conditionnees::conditionnee(n, cond, gen), *b = secondMembre(n, gen);
                const std::vector<Q> exacte = n <= 300 ? exacteQuad(A, b->values[0]) : exacteRaffinee(l, A, b->values[0]);
                matrice *xp = resolutionLUPivot(A, b);
                bornesErreur bornes{};
                matrice *xr = resolutionRaffinee(A, b, &bornes, nullptr);
                ePivot.push_back(erreurNormale(xp->values[0], exacte));
                eRaff.push_back(erreurNormale(xr->values[0], exacte));
                surBorne.push_back(bornes.borneNormale / std::max(eRaff.back(), 1e-300));
                sousBorne += bornes.borneNormale < eRaff.back();
                std::vector<double> a = colonnes(A), v(b->values[0], b->values[0] + n);
                std::vector<int> ipiv(static_cast<std::size_t>(n));
                const int un = 1;
                int info = 0;
                l.dgesv(&n, &un, a.data(), &n, ipiv.data(), v.data(), &n, &info);
                eGesv.push_back(erreurNormale(v.data(), exacte));
                EspaceX x(n);
                x.a = colonnes(A);
                std::copy(b->values[0], b->values[0] + n, x.b.begin());
                x.appeler(l, n);
                eGesvx.push_back(erreurNormale(x.x.data(), exacte));
                surFerr.push_back(x.ferr / std::max(eGesvx.back(), 1e-300));
                sousFerr += x.ferr < eGesvx.back();
                freeMatrice(xp);
                freeMatrice(xr);
                freeMatrice(A);
                freeMatrice(b);
            }
            const auto paire = [](const std::vector<double> &v) {
                char s[64];
                std::snprintf(s, sizeof s, "%.2g / %.2g", mediane(v), *std::max_element(v.begin(), v.end()));
                return std::string(s);
            };
            std::printf("| %d | %.0e | %s | %s | %s | %s | %.3g, %d of %d | %.3g, %d of %d |\n", n, cond,
                        paire(ePivot).c_str(), paire(eRaff).c_str(), paire(eGesv).c_str(), paire(eGesvx).c_str(),
                        mediane(surBorne), sousBorne, essais, mediane(surFerr), sousFerr, essais);
            std::fflush(stdout);
        }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<int> ordres = {200, 1000, 2000}, ordresPrecision = {200, 1000};
    int repetitions = 7, essais = 5;
    const char *chemin = "/usr/lib/x86_64-linux-gnu/liblapack.so";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--ordres") ordres = liste(argv[i + 1]);
        else if (o == "--precision") ordresPrecision = liste(argv[i + 1]);
        else if (o == "--repetitions") repetitions = std::atoi(argv[i + 1]);
        else if (o == "--essais") essais = std::atoi(argv[i + 1]);
        else if (o == "--lapack") chemin = argv[i + 1];
    }
    setNombreFils(1);
    Lapack l;
    // The peer on the kernel it picks for this processor when it is
    // OpenBLAS's LAPACK: a forced one in the environment set aside before it
    // is loaded (the library reads neither setting).
    unsetenv("OPENBLAS_CORETYPE");
    unsetenv("OPENBLAS_L2_SIZE");
    if (void *h = dlopen(chemin, RTLD_NOW | RTLD_LOCAL)) {
        using Noyau = char *(*)();
        if (auto noyau = reinterpret_cast<Noyau>(dlsym(h, "openblas_get_corename")))
            std::printf("OpenBLAS kernel: %s\n", noyau());
        l.dgesv = reinterpret_cast<Dgesv>(dlsym(h, "dgesv_"));
        l.dgetrs = reinterpret_cast<Dgetrs>(dlsym(h, "dgetrs_"));
        l.dgesvx = reinterpret_cast<Dgesvx>(dlsym(h, "dgesvx_"));
        std::printf("LAPACK %s: dgesv %s, dgesvx %s, dgesvxx %s\n\n", chemin, l.dgesv ? "yes" : "no",
                    l.dgesvx ? "yes" : "no", dlsym(h, "dgesvxx_") ? "yes" : "no");
    } else {
        std::printf("LAPACK %s: not loaded (%s)\n\n", chemin, dlerror());
    }
    if (!ordres.empty() && ordres[0] > 0) couts(l, ordres, repetitions);
    std::printf("\n");
    if (l.dgesv != nullptr && l.dgetrs != nullptr && l.dgesvx != nullptr && !ordresPrecision.empty() &&
        ordresPrecision[0] > 0)
        precision(l, ordresPrecision, essais);
    return 0;
}
