// solveurs: owning handles for C++ callers of the C interface.
//
//   solveurs::Matrice A(loadFromFile("A.mat"));   // released with freeMatrice
//   solveurs::Paire lu(FactLU(A.get()));           // members, then the block
//   solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
//   solveurs::LUPivot lup(A.get());                // FactLUPivot, pair and perm
//   solveurs::Matrice y = lup.resoudre(b.get());   // resolutionLUPivot2
//
// A handle owns what it holds and releases it exactly once; it can be moved
// but not copied. A null result stays a null handle (test it with `if`).
// The handles call the prefixed names (solveurs_freeMatrice...), so they
// serve a program built with SOLVEURS_SANS_NOMS_COURTS too.
#ifndef SOLVEURS_SOLVEURS_HPP
#define SOLVEURS_SOLVEURS_HPP

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/utils.h>

namespace solveurs {

struct LibererMatrice {
    void operator()(matrice *m) const noexcept { solveurs_freeMatrice(m); }
};

// A matrix returned by the interface.
using Matrice = std::unique_ptr<matrice, LibererMatrice>;

struct LibererPaire {
    void operator()(matrice **p) const noexcept {
        solveurs_freeMatrice(p[0]);
        solveurs_freeMatrice(p[1]);
        std::free(p);
    }
};

// A matricePair returned by FactLU, FactLUPivot or trigGauss: both members,
// then the block, are released. get() gives the matricePair for resolutionLU2.
class Paire {
public:
    Paire() noexcept = default;
    explicit Paire(matricePair p) noexcept : p_(p) {}

    matricePair get() const noexcept { return p_.get(); }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // The members; null for a null handle.
    const matrice *premier() const noexcept { return p_ ? p_.get()[0] : nullptr; }
    const matrice *second() const noexcept { return p_ ? p_.get()[1] : nullptr; }
    matricePair release() noexcept { return p_.release(); }

private:
    std::unique_ptr<matrice *, LibererPaire> p_;
};

struct LibererTableau {
    void operator()(int *p) const noexcept { std::free(p); }
};

// LU with partial pivoting: the pair (L, U) of FactLUPivot and its
// permutation (row perm()[i] of A is row i of P.A), owned and released
// together. A refused factorisation (A null, not square or singular, or
// memory short; the reason on stderr) gives a null handle, whose perm() is
// null and whose resoudre gives no result.
class LUPivot {
public:
    LUPivot() noexcept = default;
    explicit LUPivot(const matrice *A) noexcept {
        if (A == nullptr || A->size_x != A->size_y) {
            lu_ = Paire(solveurs_FactLUPivot(A, nullptr));  // refused, with its message
            return;
        }
        const int n = A->size_x;
        perm_.reset(static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(n > 0 ? n : 1))));
        if (perm_ == nullptr) {
            std::fprintf(stderr, "[ERREUR] MEMOIRE INSUFFISANTE S_X=%d S_Y=%d\n", 1, n);
            return;
        }
        lu_ = Paire(solveurs_FactLUPivot(A, perm_.get()));
        if (!lu_) perm_.reset();
    }

    explicit operator bool() const noexcept { return static_cast<bool>(lu_); }
    // The order n of A (0 for a null handle).
    int ordre() const noexcept { return lu_ ? lu_.premier()->size_y : 0; }
    matricePair get() const noexcept { return lu_.get(); }
    const int *perm() const noexcept { return perm_.get(); }
    const Paire &facteurs() const noexcept { return lu_; }

    // x of b's shape, column j solving A.x = b(column j): resolutionLUPivot2,
    // its messages and refusals included.
    Matrice resoudre(const matrice *b) const noexcept {
        return Matrice(solveurs_resolutionLUPivot2(lu_.get(), perm_.get(), b));
    }

private:
    Paire lu_;
    std::unique_ptr<int, LibererTableau> perm_;
};

}  // namespace solveurs

#endif
