// solveurs: owning handles for C++ callers of the C interface.
//
//   solveurs::Matrice A(loadFromFile("A.mat"));   // released with freeMatrice
//   solveurs::Paire lu(FactLU(A.get()));           // members, then the block
//   solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
//
// A handle owns what it holds and releases it exactly once; it can be moved
// but not copied. A null result stays a null handle (test it with `if`).
#ifndef SOLVEURS_SOLVEURS_HPP
#define SOLVEURS_SOLVEURS_HPP

#include <cstdlib>
#include <memory>

#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/utils.h>

namespace solveurs {

struct LibererMatrice {
    void operator()(matrice *m) const noexcept { freeMatrice(m); }
};

// A matrix returned by the interface.
using Matrice = std::unique_ptr<matrice, LibererMatrice>;

struct LibererPaire {
    void operator()(matrice **p) const noexcept {
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
    }
};

// A matricePair returned by FactLU or trigGauss: both members, then the
// block, are released. get() gives the matricePair for resolutionLU2.
class Paire {
public:
    Paire() noexcept = default;
    explicit Paire(matricePair p) noexcept : p_(p) {}

    matricePair get() const noexcept { return p_.get(); }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    const matrice *premier() const noexcept { return p_.get()[0]; }
    const matrice *second() const noexcept { return p_.get()[1]; }
    matricePair release() noexcept { return p_.release(); }

private:
    std::unique_ptr<matrice *, LibererPaire> p_;
};

}  // namespace solveurs

#endif
