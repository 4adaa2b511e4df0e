// solveurs tests: prints a fingerprint of every solver's results on seeded
// inputs. Built against the library once optimised and once without
// optimisation; the two fingerprints must be the same, so that a Debug and a
// Release build give the same bits.
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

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

}  // namespace

int main() {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int ordres[] = {1, 2, 3, 5, 8, 17, 33, 64, 65, 100, 150, 250};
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
        matricePair p = FactLU(A);
        melanger(p[0]);
        melanger(p[1]);
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
        std::printf("%d %016llx\n", n, static_cast<unsigned long long>(h));
        freeMatrice(A);
        freeMatrice(b);
    }
    return 0;
}
