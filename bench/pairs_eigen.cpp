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

// Eigen's objects for one order, made once: compute() and assignments to
// objects of the right size reuse their storage.
struct Espaces {
    Eigen::PartialPivLU<Eigen::MatrixXd> lu;
    Eigen::LLT<Eigen::MatrixXd> llt;
    Eigen::VectorXd x;
    Eigen::MatrixXd c;
    explicit Espaces(int n) : lu(n), llt(n), x(n), c(n, n) {}
};

Espaces &espaces(Probleme &p) { return *static_cast<Espaces *>(p.eigen.get()); }

void preparerEigen(Probleme &p) { p.eigen = std::make_shared<Espaces>(p.n); }

bool eigen() { return true; }

void eigenResolutionLU(Probleme &p) {
    Espaces &e = espaces(p);
    e.lu.compute(matrice(p.A, p.n));
    e.x = e.lu.solve(vecteur(p.b, p.n));
    benchmark::DoNotOptimize(e.x.data());
}

void eigenResolutionCholesky(Probleme &p) {
    Espaces &e = espaces(p);
    e.llt.compute(matrice(p.A, p.n));
    e.x = e.llt.solve(vecteur(p.b, p.n));
    benchmark::DoNotOptimize(e.x.data());
}

void eigenInverse(Probleme &p) {
    Espaces &e = espaces(p);
    e.lu.compute(matrice(p.A, p.n));
    e.c = e.lu.inverse();
    benchmark::DoNotOptimize(e.c.data());
}

void eigenMultiply(Probleme &p) {
    Espaces &e = espaces(p);
    e.c.noalias() = matrice(p.A, p.n) * matrice(p.B, p.n);
    benchmark::DoNotOptimize(e.c.data());
}

}  // namespace pairs
