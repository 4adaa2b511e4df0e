// solveurs benchmark: the peak of this core for the arithmetic the library
// does, a rounded multiply then a rounded add, never fused, on vectors of 4
// and of 8 doubles (the latter where the processor has AVX-512).
// Independent sums, each adding a fresh product every turn, so that the
// multiplies and adds fill their pipes and no chain waits on another.
//
//   crete [seconds]     (default 1 a width; best of three)
//
// Prints GF/s for each width: two flops (a multiply, an add) per lane; then
// the latency of one add, from a chain of dependent ones, and the bound it
// sets on a back substitution of order n.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// N sums, each with a factor of its own (2N + 1 registers: 15 of AVX2's 16,
// 29 of AVX-512's 32), so that no two products are the same.
template <typename V, int N>
__attribute__((always_inline)) inline double tours(long n) {
    V acc[N] = {}, b[N];
    for (int j = 0; j < N; j++) b[j] = V{} + (1.0 + 1e-9 * j);
    V a = V{} + 1e-12;
    for (long t = 0; t < n; t++) {
        asm volatile("" : "+v"(a));  // a fresh operand each turn: no product is hoisted
        for (int j = 0; j < N; j++) acc[j] = acc[j] + a * b[j];
    }
    double s = 0;
    for (int j = 0; j < N; j++)
        for (unsigned l = 0; l < sizeof(V) / sizeof(double); l++) s += acc[j][l];
    return s;
}

// One chain of n dependent adds: its time is n times the add's latency,
// the bound of a back substitution (each row's sum waits on its last term).
__attribute__((noinline)) double chaine(long n) {
    double s = 0.0, x = 1e-300;
    for (long t = 0; t < n; t++) {
        asm volatile("" : "+x"(x));  // an operand the add cannot fold away
        s = s + x;
    }
    return s;
}

typedef double v4 __attribute__((vector_size(32)));
typedef double v8 __attribute__((vector_size(64)));

constexpr int kSommes4 = 7, kSommes8 = 14;
__attribute__((target("avx2"), noinline)) double tours4(long n) { return tours<v4, kSommes4>(n); }
__attribute__((target("avx512f"), noinline)) double tours8(long n) { return tours<v8, kSommes8>(n); }

// GF/s of `f` over about `secondes`, the best of three.
template <typename F>
double mesurer(F f, int largeur, int sommes, double secondes) {
    using horloge = std::chrono::steady_clock;
    long n = 1 << 20;
    double meilleur = 0, puits = 0;
    for (;;) {  // turns enough to fill the time asked
        const auto t0 = horloge::now();
        puits += f(n);
        const double s = std::chrono::duration<double>(horloge::now() - t0).count();
        if (s > secondes / 4) break;
        n *= 2;
    }
    for (int r = 0; r < 3; r++) {
        const auto t0 = horloge::now();
        puits += f(n);
        const double s = std::chrono::duration<double>(horloge::now() - t0).count();
        const double gf = 2.0 * sommes * largeur * n / s / 1e9;
        if (gf > meilleur) meilleur = gf;
    }
    if (puits == 0.123) std::puts("");  // keeps the sums alive
    return meilleur;
}

}  // namespace

int main(int argc, char **argv) {
    const double secondes = argc > 1 ? std::atof(argv[1]) : 1.0;
    __builtin_cpu_init();
    std::printf("multiply then add, never fused, one core\n");
    if (__builtin_cpu_supports("avx2")) std::printf("4 doubles (AVX2):    %.1f GF/s\n", mesurer(tours4, 4, kSommes4, secondes));
    if (__builtin_cpu_supports("avx512f"))
        std::printf("8 doubles (AVX-512): %.1f GF/s\n", mesurer(tours8, 8, kSommes8, secondes));
    // mesurer counts two flops a lane and turn: one add a turn is half that.
    const double adds = mesurer(chaine, 1, 1, secondes) / 2.0;
    std::printf("dependent adds: %.3f ns each (%.2f G/s)\n", 1.0 / adds, adds);
    std::printf("back substitution's bound, n(n-1)/2 dependent adds:");
    for (long n : {150L, 250L, 1000L, 4000L}) std::printf(" n=%ld %.1f us;", n, n * (n - 1) / 2.0 / adds / 1e3);
    std::printf("\n");
    return 0;
}
