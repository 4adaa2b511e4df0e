// solveurs benchmark: LAPACK and BLAS as OpenBLAS ships them, one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "pairs.h"

extern "C" {
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgetrs_(const char *t, const int *n, const int *nrhs, const double *a, const int *lda, const int *ipiv,
             double *b, const int *ldb, int *info);
void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b, const int *ldb, int *info);
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info);
void dposv_(const char *uplo, const int *n, const int *nrhs, double *a, const int *lda, double *b, const int *ldb,
            int *info);
void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work, const int *lwork, int *info);
void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a, const int *lda,
            double *x, const int *incx);
void dgemm_(const char *ta, const char *tb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc);
void openblas_set_num_threads(int n);
char *openblas_get_corename(void);
}

namespace pairs {

bool openblas() { return true; }
void openblasUnCoeur() { openblas_set_num_threads(1); }
const char *noyauOpenblas() { return openblas_get_corename(); }

namespace {

// dgetrf, dgesv and dgetrf + dgetri on M (the system A or the general G),
// copied into the work buffers.
void factoriser(Probleme &p, const std::vector<double> &M) {
    int info;
    // dgetrf overwrites its matrix with L and U, so it works on a copy and M stays intact for the
    // next run. std::copy does not resize, so tA must already hold n * n doubles.
    std::copy(M.begin(), M.end(), p.tA.begin());
    dgetrf_(&p.n, &p.n, p.tA.data(), &p.n, p.ipiv.data(), &info);
    benchmark::DoNotOptimize(p.tA.data());
}

void resoudre(Probleme &p, const std::vector<double> &M) {
    int info, un = 1;
    std::copy(M.begin(), M.end(), p.tA.begin());
    std::copy(p.b.begin(), p.b.end(), p.tb.begin());
    // Leaves the factors in tA and x in tb. The matrix is packed, so n serves as order and as both
    // leading dimensions; un is the single right-hand side.
    dgesv_(&p.n, &un, p.tA.data(), &p.n, p.ipiv.data(), p.tb.data(), &p.n, &info);
    benchmark::DoNotOptimize(p.tb.data());
}

void inverser(Probleme &p, const std::vector<double> &M) {
    // The length preparer gave work, 64 doubles per row: 64000 for n = 1000. dgetri needs at least
    // n, and more lets it work in blocks.
    int info, lwork = static_cast<int>(p.work.size());
    std::copy(M.begin(), M.end(), p.tA.begin());
    dgetrf_(&p.n, &p.n, p.tA.data(), &p.n, p.ipiv.data(), &info);
    // Must follow dgetrf: it reads the factors from tA and the row exchanges from ipiv, then
    // writes the inverse over the factors.
    dgetri_(&p.n, p.tA.data(), &p.n, p.ipiv.data(), p.work.data(), &lwork, &info);
    benchmark::DoNotOptimize(p.tA.data());
}

}  // namespace

void blasFactLU(Probleme &p) { factoriser(p, p.A); }
void blasResolutionLU(Probleme &p) { resoudre(p, p.A); }

void blasCholesky(Probleme &p) {
    int info;
    std::copy(p.A.begin(), p.A.end(), p.tA.begin());
    // "L" reads and writes the lower triangle alone; above the diagonal tA still holds A's
    // entries, not zeros.
    dpotrf_("L", &p.n, p.tA.data(), &p.n, &info);
    benchmark::DoNotOptimize(p.tA.data());
}

void blasResolutionCholesky(Probleme &p) {
    int info, un = 1;
    std::copy(p.A.begin(), p.A.end(), p.tA.begin());
    std::copy(p.b.begin(), p.b.end(), p.tb.begin());
    // Factors tA as dpotrf does, then overwrites tb with the solution.
    dposv_("L", &p.n, &un, p.tA.data(), &p.n, p.tb.data(), &p.n, &info);
    benchmark::DoNotOptimize(p.tb.data());
}

void blasInverse(Probleme &p) { inverser(p, p.A); }

void blasSolinf(Probleme &p) {
    int un = 1;
    std::copy(p.b.begin(), p.b.end(), p.tb.begin());
    // Lower triangle, not transposed, diagonal read from A rather than taken as ones. A is not
    // modified, so b is the one input copied.
    dtrsv_("L", "N", "N", &p.n, p.A.data(), &p.n, p.tb.data(), &un);
    benchmark::DoNotOptimize(p.tb.data());
}

void blasMultiply(Probleme &p) {
    const double un = 1.0, zero = 0.0;
    // With beta zero, dgemm sets tC without reading it, so what an earlier run left there does not
    // matter. A and B are only read and need no copy.
    dgemm_("N", "N", &p.n, &p.n, &p.n, &un, p.A.data(), &p.n, p.B.data(), &p.n, &zero, p.tC.data(), &p.n);
    benchmark::DoNotOptimize(p.tC.data());
}

// Same helpers as for A, so the two sets of timings differ by the matrix alone; dgetrf and dgesv
// pivot in both.
void blasFactLUPivot(Probleme &p) { factoriser(p, p.G); }
void blasResolutionLUPivot(Probleme &p) { resoudre(p, p.G); }
void blasInversePivot(Probleme &p) { inverser(p, p.G); }

}  // namespace pairs
