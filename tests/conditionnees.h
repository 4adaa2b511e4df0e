// solveurs tests and benchmarks: square matrices of a set condition number
// in the 2-norm, for the refined solve's accuracy and bounds.
#ifndef SOLVEURS_TESTS_CONDITIONNEES_H
#define SOLVEURS_TESTS_CONDITIONNEES_H

#include <solveurs/matrices.h>

#include <cmath>
#include <random>
#include <vector>

namespace conditionnees {

// U.diag(s).V' with U and V products of n Householder reflections of
// random directions and s geometric from 1 to 1/cond; the caller frees it.
inline matrice *conditionnee(int n, double cond, std::mt19937_64 &gen) {
    std::normal_distribution<double> normale;
    matrice *A = constructMatrice(n, n, 0.0);
    if (A == nullptr) return nullptr;
    for (int i = 0; i < n; i++) A->values[i][i] = n > 1 ? std::pow(cond, -static_cast<double>(i) / (n - 1)) : 1.0;
    std::vector<double> u(static_cast<std::size_t>(n)), au(static_cast<std::size_t>(n));
    const auto direction = [&] {
        double s = 0;
        for (double &v : u) {
            v = normale(gen);
            s += v * v;
        }
        for (double &v : u) v /= std::sqrt(s);
    };
    for (int k = 0; k < n; k++) {
        direction();  // A = (I - 2uu').A
        for (int j = 0; j < n; j++) {
            double p = 0;
            for (int i = 0; i < n; i++) p += u[i] * A->values[j][i];
            for (int i = 0; i < n; i++) A->values[j][i] -= 2 * p * u[i];
        }
        direction();  // A = A.(I - 2uu')
        std::fill(au.begin(), au.end(), 0.0);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) au[i] += A->values[j][i] * u[j];
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) A->values[j][i] -= 2 * au[i] * u[j];
    }
    return A;
}

}  // namespace conditionnees

#endif
