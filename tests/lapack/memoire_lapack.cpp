// solveurs tests, the LAPACK interface: the memory each routine takes
// beyond the caller's arrays, at order 2000 on one thread, against its
// bound (docs/API.md). Every allocation is counted (the allocator wrapped
// at link time): the peak of the bytes held during the call, the caller's
// arrays allocated before it.
#include <malloc.h>

#include <solveurs/lapack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
void *__real_malloc(size_t);
void *__real_calloc(size_t, size_t);
void *__real_realloc(void *, size_t);
void *__real_aligned_alloc(size_t, size_t);
void __real_free(void *);
}

namespace {

long courant = 0, pic = 0;
bool compter = false;

void ajouter(void *p) {
    if (p == nullptr || !compter) return;
    courant += static_cast<long>(malloc_usable_size(p));
    if (courant > pic) pic = courant;
}
void retirer(void *p) {
    if (p != nullptr && compter) courant -= static_cast<long>(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void *__wrap_malloc(size_t n) {
    void *p = __real_malloc(n);
    ajouter(p);
    return p;
}
void *__wrap_calloc(size_t n, size_t t) {
    void *p = __real_calloc(n, t);
    ajouter(p);
    return p;
}
void *__wrap_realloc(void *q, size_t n) {
    retirer(q);
    void *p = __real_realloc(q, n);
    ajouter(p != nullptr ? p : q);
    return p;
}
void *__wrap_aligned_alloc(size_t a, size_t n) {
    void *p = __real_aligned_alloc(a, n);
    ajouter(p);
    return p;
}
void __wrap_free(void *p) {
    retirer(p);
    __real_free(p);
}
}

namespace {

constexpr int N = 2000;

template <typename F>
long picDe(F f) {
    courant = pic = 0;
    compter = true;
    f();
    compter = false;
    return pic;
}

}  // namespace

int main() {
    const int n = N, nrhs = 1;
    std::vector<double> A(static_cast<std::size_t>(n) * n), S(A.size()), W(A.size()), b(n), x(n);
    std::vector<int> ipiv(n);
    unsigned g = 1;
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) {
            g = g * 1103515245u + 12345u;
            const double v = static_cast<double>(g >> 8) / 16777216.0 - 0.5;
            A[i + static_cast<std::size_t>(j) * n] = A[j + static_cast<std::size_t>(i) * n] = v;
        }
    for (int i = 0; i < n; i++) A[i + static_cast<std::size_t>(i) * n] += n, b[i] = 1.0;
    const long matrice = static_cast<long>(sizeof(double)) * n * n;
    // The tiles' workspace: a ring of packed panels and blocks, about
    // 8 n x 128 doubles, and the graph's ints.
    const long borne = 8L * 12 * n * 128;
    int info = 0, echecs = 0;
    struct Cas {
        const char *nom;
        long limite;
        long pic;
    };
    std::vector<Cas> cas;
    // dpotrf_ L in place; U through the packed lower triangle of its mirror.
    W = A;
    cas.push_back({"dpotrf_ L", borne, picDe([&] { dpotrf_("L", &n, W.data(), &n, &info); })});
    S = W;
    x = b;
    cas.push_back({"dpotrs_ L", borne, picDe([&] { dpotrs_("L", &n, &nrhs, S.data(), &n, x.data(), &n, &info); })});
    W = A;
    x = b;
    cas.push_back({"dposv_ L", borne, picDe([&] { dposv_("L", &n, &nrhs, W.data(), &n, x.data(), &n, &info); })});
    W = A;
    cas.push_back({"dpotrf_ U", matrice / 2 + borne, picDe([&] { dpotrf_("U", &n, W.data(), &n, &info); })});
    // The solves with LU factors: in B's place.
    W = A;
    dgetrf_(&n, &n, W.data(), &n, ipiv.data(), &info);
    x = b;
    cas.push_back({"dgetrs_", borne, picDe([&] { dgetrs_("N", &n, &nrhs, W.data(), &n, ipiv.data(), x.data(), &n, &info); })});
    x = b;
    cas.push_back({"dtrtrs_", borne, picDe([&] { dtrtrs_("L", "N", "N", &n, &nrhs, S.data(), &n, x.data(), &n, &info); })});
    // LU with row exchanges in place, one block of sums beside A.
    W = A;
    cas.push_back({"dgetrf_", borne, picDe([&] { dgetrf_(&n, &n, W.data(), &n, ipiv.data(), &info); })});
    W = A;
    x = b;
    cas.push_back({"dgesv_", borne, picDe([&] { dgesv_(&n, &nrhs, W.data(), &n, ipiv.data(), x.data(), &n, &info); })});
    for (const Cas &c : cas) {
        const bool ok = c.pic <= c.limite;
        std::printf("%s: %.1f MiB beyond the arrays (bound %.1f MiB, the matrix %.1f MiB)%s\n", c.nom, c.pic / 1048576.0,
                    c.limite / 1048576.0, matrice / 1048576.0, ok ? "" : ": over");
        echecs += !ok;
    }
    if (echecs == 0) std::printf("all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
