// solveurs tests: prints a fingerprint of every solver's results on seeded
// inputs. Built against the library once optimised and once without
// optimisation, by two compilers, run on both instruction sets and at
// several thread counts: every fingerprint must be the same.
//   empreinte [order,order,...]    (default: orders from 1 to 250)
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <vector>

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

int main(int argc, char **argv) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<int> ordres = {1, 2, 3, 5, 8, 17, 33, 64, 65, 100, 150, 250};
    if (argc > 1) {
        ordres.clear();
        for (char *s = argv[1]; *s != '\0';) {
            ordres.push_back(static_cast<int>(std::strtol(s, &s, 10)));
            if (*s == ',') s++;
        }
    }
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
        matrice *rp[] = {resolutionLUPivot(G, b), inversePivot(G)};
        for (matrice *m : rp) {
            melanger(m);
            freeMatrice(m);
        }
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
        freeMatrice(G);
        std::printf("%d %016llx\n", n, static_cast<unsigned long long>(h));
        freeMatrice(A);
        freeMatrice(b);
    }
    return 0;
}
