// solveurs: a square matrix factored with row exchanges for the calls to
// which a singular matrix is a result, not a refusal (rcond 0, a
// determinant of 0): its code SINGULIERE with the step, and no message.
#ifndef SOLVEURS_FACTEURS_PIVOTES_H
#define SOLVEURS_FACTEURS_PIVOTES_H

#include <solveurs/matrices.h>

#include <cstdlib>

#include "kernels/kernels.h"
#include "messages.h"

namespace solveurs {

class FacteursPivotes {
public:
    enum Etat { faits, singuliere, sansMemoire };

    // A square of order n > 0; W gets L below its diagonal (a unit one
    // implied) and U on and above it, as the kernel leaves them.
    explicit FacteursPivotes(const matrice *A) : n_(A->size_x) {
        perm_ = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(n_)));
        if (perm_ == nullptr) {
            signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, n_, n_);
            return;
        }
        W_ = solveurs_constructMatrice(n_, n_, 0.0);  // short of memory, its own message
        if (W_ == nullptr) return;
        const int etape = kernels::factoriserLUPivot(n_, A->values, W_->values, perm_);
        if (etape == -2) {
            signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, n_, n_);
        } else if (etape >= 0) {
            noter(SOLVEURS_SINGULIERE, etape + 1);
            etat_ = singuliere;
        } else {
            etat_ = faits;
        }
    }
    ~FacteursPivotes() {
        solveurs_freeMatrice(W_);
        std::free(perm_);
    }
    FacteursPivotes(const FacteursPivotes &) = delete;
    FacteursPivotes &operator=(const FacteursPivotes &) = delete;

    Etat etat() const { return etat_; }
    double *const *W() const { return W_->values; }
    const int *perm() const { return perm_; }

private:
    int n_;
    int *perm_ = nullptr;
    matrice *W_ = nullptr;
    Etat etat_ = sansMemoire;
};

}  // namespace solveurs

#endif
