// solveurs: owning handles for C++ callers of the C interface.
//
//   solveurs::Matrice A(loadFromFile("A.mat"));   // released with freeMatrice
//   solveurs::Paire lu(FactLU(A.get()));           // members, then the block
//   solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
//   solveurs::LUPivot lup(A.get());                // FactLUPivot, pair and perm
//   solveurs::Matrice y = lup.resoudre(b.get());   // resolutionLUPivot2
//   auto z = solveurs::exiger(resolutionLUPivot(A.get(), b.get()));  // or throws
//
// A handle owns what it holds and releases it exactly once; it can be moved
// but not copied. A null result stays a null handle (test it with `if`), or
// becomes a solveurs::Erreur thrown with the call's code through exiger.
// The handles call the prefixed names (solveurs_freeMatrice...), so they
// serve a program built with SOLVEURS_SANS_NOMS_COURTS too.
#ifndef SOLVEURS_SOLVEURS_HPP
#define SOLVEURS_SOLVEURS_HPP

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <stdexcept>
#include <string>

#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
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

// LU with partial pivoting: the pair (L, U) of FactLUPivot and its
// permutation (row perm()[i] of A is row i of P.A), owned and released
// together. A refused factorisation (A null, not square or singular, or
// memory short; the reason through the library's messages) gives a null
// handle, whose perm() is null, whose resoudre gives no result and whose
// erreur() says why.
class LUPivot {
public:
    LUPivot() noexcept = default;
    explicit LUPivot(const matrice *A) noexcept {
        if (A == nullptr || A->size_x != A->size_y) {
            lu_ = Paire(solveurs_FactLUPivot(A, nullptr));  // refused, with its message
            erreur_ = solveurs_detailErreur();
            return;
        }
        // perm lives in a column the library allocates: short of memory,
        // the library says so itself, through the program's receiver.
        const int n = A->size_x;
        stock_.reset(solveurs_constructMatrice(1, n > 0 ? n : 1, 0.0));
        if (stock_ != nullptr) {
            // The column's doubles give way to as many ints.
            int *p = static_cast<int *>(static_cast<void *>(stock_->values[0]));
            for (int i = 0; i < (n > 0 ? n : 1); i++) ::new (static_cast<void *>(p + i)) int(0);
            lu_ = Paire(solveurs_FactLUPivot(A, lignes()));
        }
        erreur_ = solveurs_detailErreur();
        if (!lu_) stock_.reset();
    }

    explicit operator bool() const noexcept { return static_cast<bool>(lu_); }
    // The order n of A (0 for a null handle).
    int ordre() const noexcept { return lu_ ? lu_.premier()->size_y : 0; }
    matricePair get() const noexcept { return lu_.get(); }
    const int *perm() const noexcept { return lignes(); }
    const Paire &facteurs() const noexcept { return lu_; }
    // The code of the factorisation: SOLVEURS_SUCCES for a handle that holds it.
    const solveursErreur &erreur() const noexcept { return erreur_; }

    // x of b's shape, column j solving A.x = b(column j): resolutionLUPivot2,
    // its messages and refusals included.
    Matrice resoudre(const matrice *b) const noexcept {
        return Matrice(solveurs_resolutionLUPivot2(lu_.get(), perm(), b));
    }

private:
    // n ints in the room of n doubles.
    int *lignes() const noexcept {
        return stock_ ? std::launder(static_cast<int *>(static_cast<void *>(stock_->values[0]))) : nullptr;
    }

    Paire lu_;
    Matrice stock_;
    solveursErreur erreur_{};
};

// A refusal of the interface as an exception: the code with its step or
// position (erreurs.h), and its name as what().
class Erreur : public std::runtime_error {
public:
    explicit Erreur(const solveursErreur &e) : std::runtime_error(texte(e)), e_(e) {}

    int code() const noexcept { return e_.code; }
    int etape() const noexcept { return e_.etape; }
    const solveursErreur &detail() const noexcept { return e_; }

private:
    static std::string texte(const solveursErreur &e) {
        std::string t = solveurs_nomErreur(e.code);
        if (e.etape != 0) t += " (étape " + std::to_string(e.etape) + ")";
        if (e.ligne != 0 || e.colonne != 0)
            t += " (ligne " + std::to_string(e.ligne) + ", colonne " + std::to_string(e.colonne) + ")";
        return t;
    }

    solveursErreur e_;
};

// The result of a call, or, when it was refused, an Erreur with the code it
// left (read at once, on the calling thread).
inline Matrice exiger(matrice *m) {
    if (m == nullptr) throw Erreur(solveurs_detailErreur());
    return Matrice(m);
}

inline Paire exiger(matricePair p) {
    if (p == nullptr) throw Erreur(solveurs_detailErreur());
    return Paire(p);
}

inline LUPivot exiger(LUPivot &&lu) {
    if (!lu) throw Erreur(lu.erreur());
    return std::move(lu);
}

}  // namespace solveurs

#endif
