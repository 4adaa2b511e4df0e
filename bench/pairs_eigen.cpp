// solveurs benchmark: Eigen 3.4 (header-only, compiled here for this
// machine's best instruction set, FMA included: the peer at its best).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include "pairs.h"

namespace pairs {

namespace {
Eigen::Map<const Eigen::MatrixXd> matrice(const std::vector<double> &v, int n) { return {v.data(), n, n}; }
Eigen::Map<const Eigen::VectorXd> vecteur(const std::vector<double> &v, int n) { return {v.data(), n}; }
}  // namespace

bool eigen() { return true; }

void eigenResolutionLU(const Probleme &p) {
    Eigen::VectorXd x = Eigen::PartialPivLU<Eigen::MatrixXd>(matrice(p.A, p.n)).solve(vecteur(p.b, p.n));
    benchmark::DoNotOptimize(x.data());
}

void eigenResolutionCholesky(const Probleme &p) {
    Eigen::VectorXd x = Eigen::LLT<Eigen::MatrixXd>(matrice(p.A, p.n)).solve(vecteur(p.b, p.n));
    benchmark::DoNotOptimize(x.data());
}

void eigenInverse(const Probleme &p) {
    Eigen::MatrixXd inv = matrice(p.A, p.n).inverse();
    benchmark::DoNotOptimize(inv.data());
}

void eigenMultiply(const Probleme &p) {
    Eigen::MatrixXd c = matrice(p.A, p.n) * matrice(p.B, p.n);
    benchmark::DoNotOptimize(c.data());
}

}  // namespace pairs
