// solveurs benchmark: each routine of libsolveurs_lapack against OpenBLAS's
// at the same thread count, wall time.
//
//   bench_lapack [--nous libsolveurs_lapack.so] [--openblas libopenblas.so.0]
//                [--ordres n,n,...] [--fils T,T,...] [--routines name,name,...]
//                [--repetitions R] [--pause ms] [--noyau-impose]
//
// OpenBLAS runs the kernel it picks for the processor: OPENBLAS_CORETYPE
// and OPENBLAS_L2_SIZE are removed from the environment before it is
// loaded (--noyau-impose keeps them), and its kernel is printed.
//
// Both libraries define the same names, so each is loaded with dlopen
// (local, its own definitions first) and its routines taken with dlsym; the
// thread count goes to ours through setNombreFils, to OpenBLAS through
// openblas_set_num_threads. Both sides get the same inputs, made once per
// order: a diagonally dominant random matrix for LU (whose lower triangle
// is the triangle of the triangular solves), A.A' + n.I for Cholesky,
// factors computed once by our side for the solves and the inverse. Every
// buffer is allocated outside the timed region, and the inputs a call
// overwrites are copied into its work buffers before each call, untimed.
// After one warm-up call, the median of the timed calls. Both sides share
// the process: after each side's calls a pause lets its threads, which spin
// a while after a call, go to sleep before the other side runs. Each side's
// last result is compared with the other's, and a row says when they
// differ or a routine reported an error.
//
// Prints a Markdown table on stdout, the progress on stderr.
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "options.h"

namespace {

// The Fortran convention, with the length of each character argument after
// the others (OpenBLAS's routines written in Fortran may read them).
using L = std::size_t;
using Dgemm = void (*)(const char *, const char *, const int *, const int *, const int *, const double *,
                       const double *, const int *, const double *, const int *, const double *, double *,
                       const int *, L, L);
using Dgemv = void (*)(const char *, const int *, const int *, const double *, const double *, const int *,
                       const double *, const int *, const double *, double *, const int *, L);
using Dtrsm = void (*)(const char *, const char *, const char *, const char *, const int *, const int *,
                       const double *, const double *, const int *, double *, const int *, L, L, L, L);
using Dtrsv = void (*)(const char *, const char *, const char *, const int *, const double *, const int *, double *,
                       const int *, L, L, L);
using Dsyrk = void (*)(const char *, const char *, const int *, const int *, const double *, const double *,
                       const int *, const double *, double *, const int *, L, L);
using Dgetrf = void (*)(const int *, const int *, double *, const int *, int *, int *);
using Dgetrs = void (*)(const char *, const int *, const int *, const double *, const int *, const int *, double *,
                        const int *, int *, L);
using Dgesv = void (*)(const int *, const int *, double *, const int *, int *, double *, const int *, int *);
using Dgetri = void (*)(const int *, double *, const int *, const int *, double *, const int *, int *);
using Dpotrf = void (*)(const char *, const int *, double *, const int *, int *, L);
using Dpotrs = void (*)(const char *, const int *, const int *, const double *, const int *, double *, const int *,
                        int *, L);
using Dposv = void (*)(const char *, const int *, const int *, double *, const int *, double *, const int *, int *,
                       L);
using Dtrtrs = void (*)(const char *, const char *, const char *, const int *, const int *, const double *,
                        const int *, double *, const int *, int *, L, L, L);
using Dlaswp = void (*)(const int *, double *, const int *, const int *, const int *, const int *, const int *);

struct Bibliotheque {
    const char *nom;
    void *poignee;
    Dgemm dgemm;
    Dgemv dgemv;
    Dtrsm dtrsm;
    Dtrsv dtrsv;
    Dsyrk dsyrk;
    Dgetrf dgetrf;
    Dgetrs dgetrs;
    Dgesv dgesv;
    Dgetri dgetri;
    Dpotrf dpotrf;
    Dpotrs dpotrs;
    Dposv dposv;
    Dtrtrs dtrtrs;
    Dlaswp dlaswp;
    int (*setNombreFils)(int);              // ours
    void (*openblas_set_num_threads)(int);  // OpenBLAS's
    char *(*openblas_get_corename)();       // the kernel it runs
};

// Ends the process with status 1, so callers need no error return and go on as if the step had
// succeeded. The message goes to stderr, which keeps it out of the Markdown on stdout.
[[noreturn]] void echouer(const char *quoi, const char *detail) {
    std::fprintf(stderr, "bench_lapack: %s: %s\n", quoi, detail);
    std::exit(1);
}

// F is deduced from the field that receives the pointer, so the alias declared for that field is
// the only description of the routine's arguments. dlsym knows nothing of types: an alias that
// does not match the routine still compiles and goes wrong at the call.
template <typename F>
void prendre(const Bibliotheque &b, const char *nom, F &f) {
    f = reinterpret_cast<F>(dlsym(b.poignee, nom));
    if (f == nullptr) echouer(b.nom, (std::string(nom) + " missing").c_str());
}

Bibliotheque charger(const char *nom, const char *chemin, bool nous) {
    Bibliotheque b{};
    b.nom = nom;
    b.poignee = dlopen(chemin, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (b.poignee == nullptr) echouer(chemin, dlerror());
    prendre(b, "dgemm_", b.dgemm);
    prendre(b, "dgemv_", b.dgemv);
    prendre(b, "dtrsm_", b.dtrsm);
    prendre(b, "dtrsv_", b.dtrsv);
    prendre(b, "dsyrk_", b.dsyrk);
    prendre(b, "dgetrf_", b.dgetrf);
    prendre(b, "dgetrs_", b.dgetrs);
    prendre(b, "dgesv_", b.dgesv);
    prendre(b, "dgetri_", b.dgetri);
    prendre(b, "dpotrf_", b.dpotrf);
    prendre(b, "dpotrs_", b.dpotrs);
    prendre(b, "dposv_", b.dposv);
    prendre(b, "dtrtrs_", b.dtrtrs);
    prendre(b, "dlaswp_", b.dlaswp);
    if (nous)
        prendre(b, "setNombreFils", b.setNombreFils);
    else {
        prendre(b, "openblas_set_num_threads", b.openblas_set_num_threads);
        prendre(b, "openblas_get_corename", b.openblas_get_corename);
    }
    return b;
}

// setNombreFils reports success by returning 1, and any other value ends the run, since the row
// would otherwise carry a thread count that was not in force. openblas_set_num_threads returns
// nothing to check.
void fixerFils(const Bibliotheque &b, int t) {
    if (b.setNombreFils != nullptr && b.setNombreFils(t) != 1) echouer(b.nom, "setNombreFils refused the count");
    if (b.openblas_set_num_threads != nullptr) b.openblas_set_num_threads(t);
}

// The inputs of one order (n x n matrices by columns, leading dimension n)
// and the work buffers the calls write.
struct Donnees {
    // Also passed by address as the order, the leading dimension and, for a single right-hand
    // side, LDB.
    int n;
    // The inputs proper. The cases only read them; a routine that works in place gets a copy in a
    // or v. At n = 4000 each n x n array takes 128 MB, and there are six of them counting a.
    std::vector<double> dominante, aleatoire, spd, lu, cholesky, x;
    // Row numbers from 1, as LAPACK counts them. pivotsLU belongs to lu and must stay paired with
    // it; pivotsAleatoires serves dlaswp_ alone.
    std::vector<int> pivotsLU, pivotsAleatoires;
    std::vector<double> a, v, work;  // work: n x n, n, dgetri's
    // Receives the pivots of the timed factorizations, so that pivotsLU is not overwritten.
    std::vector<int> pivots;
};

// Fortran routines take every argument by address, so even the constants must be objects in
// memory.
const double kUn = 1.0, kZero = 0.0;
const int kUnEntier = 1;

// Asks dgetri_ for its preferred workspace: with LWORK = -1 LAPACK computes no inverse and only
// writes the size, as a double, into the first element of WORK. One local double is therefore
// enough, and the call can come before d.work is allocated.
int optimalLwork(const Bibliotheque &b, Donnees &d) {
    double taille = 0.0;
    int moinsUn = -1, info = 0;
    b.dgetri(&d.n, d.a.data(), &d.n, d.pivotsLU.data(), &taille, &moinsUn, &info);
    return static_cast<int>(taille);
}

// The factors are our side's, computed on every thread it is given.
Donnees preparer(int n, const Bibliotheque &nous, const Bibliotheque &eux, std::mt19937_64 &gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // The cast comes before the product because n * n in int overflows from n = 46341.
    const std::size_t nn = static_cast<std::size_t>(n) * n, n1 = static_cast<std::size_t>(n);
    Donnees d;
    d.n = n;
    // The work arrays get their full size here, as copier writes into existing elements and does
    // not grow its target.
    for (std::vector<double> *m : {&d.dominante, &d.aleatoire, &d.spd, &d.a}) m->resize(nn);
    for (std::vector<double> *v : {&d.x, &d.v}) v->resize(n1);
    for (std::vector<int> *p : {&d.pivotsLU, &d.pivotsAleatoires, &d.pivots}) p->resize(n1);
    for (double &e : d.dominante) e = u(gen);
    // The diagonal falls between n - 1 and n + 1, while the n - 1 other entries of a row or column
    // are at most 1 in size and so sum to at most n - 1. For n = 200 that is at least 199 against
    // at most 199. The same large diagonal keeps the triangular solves on the lower triangle well
    // behaved.
    for (int i = 0; i < n; i++) d.dominante[static_cast<std::size_t>(i) * n + i] = n + u(gen);
    for (double &e : d.aleatoire) e = u(gen);
    for (double &e : d.x) e = u(gen);
    // Entry i is drawn from i + 1 to n, the form dgetrf_ gives its pivots: a row is swapped with
    // itself or a row below. With n = 4 the first entry can be 1 to 4 and the last can only be 4.
    for (int i = 0; i < n; i++) d.pivotsAleatoires[i] = std::uniform_int_distribution<int>(i + 1, n)(gen);
    int info = 0;
    // R.R' has no negative eigenvalue, so adding n to the diagonal below lifts them all to about n
    // or more and Cholesky cannot meet a pivot that is not positive. dgemm_ fills both triangles.
    nous.dgemm("N", "T", &n, &n, &n, &kUn, d.aleatoire.data(), &n, d.aleatoire.data(), &n, &kZero, d.spd.data(), &n,
               1, 1);
    for (int i = 0; i < n; i++) d.spd[static_cast<std::size_t>(i) * n + i] += n;
    // Factored in a copy, because dominante itself is still the input of the products, the
    // triangular solves and the timed factorizations.
    d.lu = d.dominante;
    nous.dgetrf(&n, &n, d.lu.data(), &n, d.pivotsLU.data(), &info);
    // A failed factorization would leave the solves and the inverse without valid inputs, so the
    // run stops here instead of noting it in a row.
    if (info != 0) echouer("dgetrf_ of the input", std::to_string(info).c_str());
    d.cholesky = d.spd;
    nous.dpotrf("L", &n, d.cholesky.data(), &n, &info, 1);
    if (info != 0) echouer("dpotrf_ of the input", std::to_string(info).c_str());
    // Both sides are given the same workspace, large enough for whichever asks for more and at
    // least 64 columns: 12800 doubles at n = 200. The queries need d.a and pivotsLU, already in
    // place by now.
    d.work.resize(static_cast<std::size_t>(std::max({optimalLwork(nous, d), optimalLwork(eux, d), n * 64})));
    return d;
}

// The target must already hold at least as many elements as the source. Reusing its storage keeps
// allocations out of the repeated calls.
void copier(const std::vector<double> &source, std::vector<double> &travail) {
    std::copy(source.begin(), source.end(), travail.begin());
}

// One routine: its untimed preparation (the copies of the inputs it
// overwrites), its timed call (returning INFO, 0 for BLAS) and its result.
struct Cas {
    const char *nom, *appel;
    void (*preparer)(Donnees &);
    int (*appeler)(const Bibliotheque &, Donnees &);
    const std::vector<double> &(*resultat)(const Donnees &);
};

// For the BLAS calls with BETA = 0, which write their output without reading it and leave their
// inputs alone, so nothing has to be restored between calls.
void rien(Donnees &) {}
void copierA(Donnees &d) { copier(d.dominante, d.a); }
void copierX(Donnees &d) { copier(d.x, d.v); }
const std::vector<double> &matrice(const Donnees &d) { return d.a; }
const std::vector<double> &vecteur(const Donnees &d) { return d.v; }

// Built on first use and then constant. A position in this list is the identifier stored in
// Ligne::cas, and it also sets the order of the rows in the table.
const std::vector<Cas> &tousLesCas() {
    static const std::vector<Cas> cas = {
        {"dgemm_", "C = A.B: N, N, M = N = K = n, ALPHA = 1, BETA = 0", rien,
         [](const Bibliotheque &b, Donnees &d) {
             b.dgemm("N", "N", &d.n, &d.n, &d.n, &kUn, d.dominante.data(), &d.n, d.aleatoire.data(), &d.n, &kZero,
                     d.a.data(), &d.n, 1, 1);
             return 0;
         },
         matrice},
        {"dgemv_", "y = A.x: N, M = N = n, INCX = INCY = 1, ALPHA = 1, BETA = 0", rien,
         [](const Bibliotheque &b, Donnees &d) {
             b.dgemv("N", &d.n, &d.n, &kUn, d.dominante.data(), &d.n, d.x.data(), &kUnEntier, &kZero, d.v.data(),
                     &kUnEntier, 1);
             return 0;
         },
         vecteur},
        {"dtrsm_", "L.X = B: L, L, N, N, M = N = n (n right-hand sides), ALPHA = 1",
         [](Donnees &d) { copier(d.aleatoire, d.a); },
         [](const Bibliotheque &b, Donnees &d) {
             // Only the lower triangle of dominante is read, with its diagonal as stored (the last
             // N), and the solution replaces the right-hand sides in d.a. That is why the case
             // copies them in again before each call.
             b.dtrsm("L", "L", "N", "N", &d.n, &d.n, &kUn, d.dominante.data(), &d.n, d.a.data(), &d.n, 1, 1, 1, 1);
             return 0;
         },
         matrice},
        {"dtrsv_", "L.x = b: L, N, N, INCX = 1", copierX,
         [](const Bibliotheque &b, Donnees &d) {
             b.dtrsv("L", "N", "N", &d.n, d.dominante.data(), &d.n, d.v.data(), &kUnEntier, 1, 1, 1);
             return 0;
         },
         vecteur},
        {"dsyrk_", "C = A.A': L, N, N = K = n, ALPHA = 1, BETA = 0", rien,
         [](const Bibliotheque &b, Donnees &d) {
             // dsyrk_ writes the lower triangle only. The upper part of d.a keeps what was there
             // before, the same for both sides, so it adds nothing to their difference.
             b.dsyrk("L", "N", &d.n, &d.n, &kUn, d.aleatoire.data(), &d.n, &kZero, d.a.data(), &d.n, 1, 1);
             return 0;
         },
         matrice},
        {"dgetrf_", "A = P.L.U: M = N = n, A diagonally dominant", copierA,
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             // The factors overwrite d.a, where the two results are compared. The pivots are not
             // part of the comparison.
             b.dgetrf(&d.n, &d.n, d.a.data(), &d.n, d.pivots.data(), &info);
             return info;
         },
         matrice},
        {"dgetrs_", "A.x = b from dgetrf_'s factors: N, NRHS = 1", copierX,
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             // lu and its pivots are only read; the solution replaces b in d.v, so copying the
             // vector is the whole preparation.
             b.dgetrs("N", &d.n, &kUnEntier, d.lu.data(), &d.n, d.pivotsLU.data(), d.v.data(), &d.n, &info, 1);
             return info;
         },
         vecteur},
        {"dgesv_", "A.x = b: NRHS = 1, A diagonally dominant",
         [](Donnees &d) {
             copierA(d);
             copierX(d);
         },
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             // Both the matrix and the right-hand side are overwritten, by the factors and the
             // solution, hence the two copies before each call. The solution in d.v is what gets
             // compared.
             b.dgesv(&d.n, &kUnEntier, d.a.data(), &d.n, d.pivots.data(), d.v.data(), &d.n, &info);
             return info;
         },
         vecteur},
        {"dgetri_", "inverse from dgetrf_'s factors: LWORK = the larger optimal size of the two",
         [](Donnees &d) { copier(d.lu, d.a); },
         [](const Bibliotheque &b, Donnees &d) {
             int info, lwork = static_cast<int>(d.work.size());
             // The inverse replaces the factors in d.a, so they are copied from lu each time,
             // while the matching pivots are read straight from pivotsLU.
             b.dgetri(&d.n, d.a.data(), &d.n, d.pivotsLU.data(), d.work.data(), &lwork, &info);
             return info;
         },
         matrice},
        {"dpotrf_", "A = L.L': L, A = R.R' + n.I", [](Donnees &d) { copier(d.spd, d.a); },
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             // The upper triangle is not touched and still holds the copy of spd on both sides, so
             // the comparison of the whole array comes down to the lower factor.
             b.dpotrf("L", &d.n, d.a.data(), &d.n, &info, 1);
             return info;
         },
         matrice},
        {"dpotrs_", "A.x = b from dpotrf_'s factor: L, NRHS = 1", copierX,
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             b.dpotrs("L", &d.n, &kUnEntier, d.cholesky.data(), &d.n, d.v.data(), &d.n, &info, 1);
             return info;
         },
         vecteur},
        {"dposv_", "A.x = b: L, NRHS = 1, A = R.R' + n.I",
         [](Donnees &d) {
             copier(d.spd, d.a);
             copierX(d);
         },
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             b.dposv("L", &d.n, &kUnEntier, d.a.data(), &d.n, d.v.data(), &d.n, &info, 1);
             return info;
         },
         vecteur},
        {"dtrtrs_", "L.x = b: L, N, N, NRHS = 1", copierX,
         [](const Bibliotheque &b, Donnees &d) {
             int info;
             // The same system as in the dtrsv_ case. LAPACK's routine first looks for a zero on
             // the diagonal and reports it through INFO.
             b.dtrtrs("L", "N", "N", &d.n, &kUnEntier, d.dominante.data(), &d.n, d.v.data(), &d.n, &info, 1, 1, 1);
             return info;
         },
         vecteur},
        {"dlaswp_", "rows of A swapped: N = n columns, K1 = 1, K2 = n, random pivots, INCX = 1",
         [](Donnees &d) { copier(d.aleatoire, d.a); },
         [](const Bibliotheque &b, Donnees &d) {
             const int k2 = d.n;
             // Swaps accumulate if repeated on the same array, so each call starts from a new copy
             // of aleatoire. With INCX = 1 the pivots are applied from the first row to the last.
             b.dlaswp(&d.n, d.a.data(), &d.n, &kUnEntier, &k2, d.pivotsAleatoires.data(), &kUnEntier);
             return 0;
         },
         matrice},
    };
    return cas;
}

// The timed calls: at least `repetitions`, and for short calls as many
// more as fill kBudget, up to kPlafond.
constexpr double kBudget = 0.02;
// Stops the filling of the budget for very short calls: at 1 microsecond each, 0.02 s would take
// 20000 calls. A larger --repetitions is still honoured in full.
constexpr int kPlafond = 1001;

// Used when --repetitions is absent. The counts are odd, so the median is one of the measured
// times unless the budget adds calls. imprimer states these same limits in words and has to change
// with them.
int repetitionsPourOrdre(int n) { return n <= 300 ? 21 : n <= 1500 ? 7 : 3; }

struct Mesure {
    double ms;  // the median
    int info;   // of the last call
};

// Leaves the last call's output in the work buffers, where the caller reads it for the comparison.
// repetitions must be at least 1, or the budget alone decides the count.
Mesure mesurer(const Cas &c, const Bibliotheque &b, Donnees &d, int repetitions) {
    c.preparer(d);
    c.appeler(b, d);  // warm-up: pages, caches, the threads' start
    std::vector<double> t;
    double total = 0.0;
    int info = 0;
    // With 21 repetitions asked and calls of 0.1 ms, the 21st brings the total to only 2.1 ms, so
    // the loop goes on to about 200 calls. Calls of 5 ms stop at 21. The total counts timed calls
    // alone, so the preparations make the real duration longer.
    while (static_cast<int>(t.size()) < repetitions || (total < kBudget && static_cast<int>(t.size()) < kPlafond)) {
        // Must come before every call and before the clock is read: the call before may have
        // replaced its input with its result, and a second factorization would then start from
        // factors.
        c.preparer(d);
        const auto t0 = std::chrono::steady_clock::now();
        info = c.appeler(b, d);
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        total += t.back();
    }
    std::sort(t.begin(), t.end());
    // With 21 times k is 10, the middle one; with 200 it is 100, and the entries 99 and 100 are
    // averaged.
    const std::size_t k = t.size() / 2;
    const double mediane = t.size() % 2 == 1 ? t[k] : 0.5 * (t[k - 1] + t[k]);
    return {1e3 * mediane, info};
}

// The largest difference between the two results, relative to the largest
// entry of the second.
double ecart(const std::vector<double> &a, const std::vector<double> &b) {
    double diff = 0.0, echelle = 0.0;
    for (std::size_t i = 0; i < a.size(); i++) {
        diff = std::max(diff, std::fabs(a[i] - b[i]));
        echelle = std::max(echelle, std::fabs(b[i]));
    }
    // A second result that is entirely zero gives no scale, so the absolute difference is returned
    // instead of dividing by zero.
    return echelle > 0.0 ? diff / echelle : diff;
}

// Relative, as ecart returns it. Two correct libraries add in different orders and round
// differently, so equality to the last bit cannot be asked.
constexpr double kEcartTolere = 1e-8;

struct Ligne {
    // Index into tousLesCas().
    std::size_t cas;
    int n, fils;
    // Median times in ms.
    double nous, eux;
    std::string remarque;
};

// An error code takes precedence, since results after a failed call mean little. The text starts
// with a space because imprimer puts it right after the ratio in the last cell; it is empty when
// there is nothing to say.
std::string note(const Mesure &nous, const Mesure &eux, double e) {
    char s[96] = "";
    if (nous.info != 0 || eux.info != 0)
        std::snprintf(s, sizeof s, " (INFO %d, OpenBLAS %d)", nous.info, eux.info);
    else if (!(e <= kEcartTolere))
        std::snprintf(s, sizeof s, " (results differ by %.1e)", e);
    return s;
}


// Every core of the affinity mask but one, as nproc counts them.
int tousSaufUn() {
    cpu_set_t masque;
    const int coeurs = sched_getaffinity(0, sizeof masque, &masque) == 0 ? CPU_COUNT(&masque) : 1;
    return coeurs > 1 ? coeurs - 1 : 1;
}

std::string temps(double ms) {
    char s[32];
    std::snprintf(s, sizeof s, ms >= 100.0 ? "%.1f" : ms >= 1.0 ? "%.2f" : "%.4f", ms);
    return s;
}

void imprimer(std::vector<Ligne> lignes, const char *cheminNous, const char *cheminEux, const std::string &noyau,
              int repetitions, int pauseMs) {
    std::sort(lignes.begin(), lignes.end(), [](const Ligne &a, const Ligne &b) {
        return a.cas != b.cas ? a.cas < b.cas : a.n != b.n ? a.n < b.n : a.fils < b.fils;
    });
    std::printf("Wall time in ms of one call: the median of ");
    if (repetitions > 0)
        std::printf("%d calls", repetitions);
    else
        std::printf("21 calls at n <= 300, 7 up to n = 1500, 3 beyond");
    std::printf(
        " (more for calls so short\n"
        "that they do not fill %.0f ms), after one warm-up call.\n\n"
        "solveurs: %s; OpenBLAS: %s, on its %s kernel. Both in one process, each\n"
        "loaded with dlopen, its own definitions first; the thread count set by setNombreFils and by\n"
        "openblas_set_num_threads. Both get the same inputs, copied into the work buffers before each call,\n"
        "outside the timed region; a pause of %d ms after each side's calls lets its threads stop spinning\n"
        "before the other side's. OpenBLAS/solveurs > 1 where we are faster.\n\n"
        "dgetrs_, dpotrs_, dgesv_, dposv_ and dtrtrs_ solve for one right-hand side (NRHS = 1), dtrsm_ for\n"
        "n of them.\n\n",
        1e3 * kBudget, cheminNous, cheminEux, noyau.c_str(), pauseMs);
    std::printf("The calls, for the order n (column-major, leading dimension n):\n\n");
    for (std::size_t i = 0; i < tousLesCas().size(); i++)
        if (std::any_of(lignes.begin(), lignes.end(), [i](const Ligne &l) { return l.cas == i; }))
            std::printf("- `%s`: %s\n", tousLesCas()[i].nom, tousLesCas()[i].appel);
    std::printf("\n| routine | n | threads | solveurs ms | OpenBLAS ms | OpenBLAS/solveurs |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (const Ligne &l : lignes)
        std::printf("| %s | %d | %d | %s | %s | %.2f%s |\n", tousLesCas()[l.cas].nom, l.n, l.fils,
                    temps(l.nous).c_str(), temps(l.eux).c_str(), l.eux / l.nous, l.remarque.c_str());
}

}  // namespace

int main(int argc, char **argv) {
#ifdef SOLVEURS_LAPACK_CHEMIN
    const char *cheminNous = SOLVEURS_LAPACK_CHEMIN;
#else
    const char *cheminNous = nullptr;
#endif
    const char *cheminEux = "/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0";
    std::vector<int> ordres = {200, 1000, 4000}, fils = {1, tousSaufUn()};
    const char *filtre = nullptr;
    int repetitions = 0, pauseMs = 250;  // 0: by order
    bool noyauImpose = false;
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--noyau-impose") == 0) noyauImpose = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--nous") == 0) cheminNous = argv[i + 1];
        if (std::strcmp(argv[i], "--openblas") == 0) cheminEux = argv[i + 1];
        if (std::strcmp(argv[i], "--ordres") == 0) ordres = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--fils") == 0) fils = liste(argv[i + 1]);
        if (std::strcmp(argv[i], "--routines") == 0) filtre = argv[i + 1];
        if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--pause") == 0) pauseMs = std::max(0, std::atoi(argv[i + 1]));
    }
    if (cheminNous == nullptr) echouer("usage", "--nous <path of libsolveurs_lapack.so> is needed");
    fils.erase(std::unique(fils.begin(), fils.end()), fils.end());
    const Bibliotheque nous = charger("solveurs", cheminNous, true);
    // OpenBLAS on the kernel it picks for this processor, as its users get
    // it: an environment that forces one (OPENBLAS_CORETYPE, and the cache
    // size OPENBLAS_L2_SIZE) is set aside before it is loaded, unless
    // --noyau-impose keeps it. The library reads neither.
    if (!noyauImpose) {
        unsetenv("OPENBLAS_CORETYPE");
        unsetenv("OPENBLAS_L2_SIZE");
    }
    const Bibliotheque eux = charger("OpenBLAS", cheminEux, false);
    std::string noyau = eux.openblas_get_corename();
    if (noyauImpose) noyau += " (forced by OPENBLAS_CORETYPE)";
    std::fprintf(stderr, "OpenBLAS kernel: %s\n", noyau.c_str());
    const auto pause = [pauseMs] { std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); };

    std::mt19937_64 gen(20261224u);
    std::vector<Ligne> lignes;
    for (int n : ordres) {
        fixerFils(nous, *std::max_element(fils.begin(), fils.end()));
        Donnees d = preparer(n, nous, eux, gen);
        std::vector<double> resultatNous;
        const int r = repetitions > 0 ? repetitions : repetitionsPourOrdre(n);
        for (std::size_t i = 0; i < tousLesCas().size(); i++) {
            const Cas &c = tousLesCas()[i];
            if (filtre != nullptr && !choisi(filtre, c.nom)) continue;
            for (int t : fils) {
                fixerFils(nous, t);
                const Mesure mn = mesurer(c, nous, d, r);
                resultatNous = c.resultat(d);
                pause();
                fixerFils(eux, t);
                const Mesure me = mesurer(c, eux, d, r);
                const double e = ecart(resultatNous, c.resultat(d));
                pause();
                lignes.push_back({i, n, t, mn.ms, me.ms, note(mn, me, e)});
                std::fprintf(stderr, "%s n=%d threads=%d: %s ms, OpenBLAS %s ms, results %.1e apart%s\n", c.nom, n,
                             t, temps(mn.ms).c_str(), temps(me.ms).c_str(), e, lignes.back().remarque.c_str());
            }
        }
    }
    imprimer(lignes, cheminNous, cheminEux, noyau, repetitions, pauseMs);
    return 0;
}
