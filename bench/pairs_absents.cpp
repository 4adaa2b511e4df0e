// solveurs benchmark: stand-ins for the peers that were not found; their
// columns stay empty.
#include "pairs.h"

namespace pairs {

void preparer(Probleme &p) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    p.tA.resize(n * n);
    p.tb.resize(n);
    p.tC.resize(n * n);
    p.work.resize(n * 64);  // dgetri's lwork = 64n
    p.ipiv.resize(n);
    preparerEigen(p);
}
#ifndef SOLVEURS_AVEC_OPENBLAS
bool openblas() { return false; }
void openblasUnCoeur() {}
const char *noyauOpenblas() { return ""; }
void blasFactLU(Probleme &) {}
void blasResolutionLU(Probleme &) {}
void blasCholesky(Probleme &) {}
void blasResolutionCholesky(Probleme &) {}
void blasInverse(Probleme &) {}
void blasSolinf(Probleme &) {}
void blasMultiply(Probleme &) {}
void blasFactLUPivot(Probleme &) {}
void blasResolutionLUPivot(Probleme &) {}
void blasInversePivot(Probleme &) {}
#endif
#ifndef SOLVEURS_AVEC_EIGEN
bool eigen() { return false; }
void preparerEigen(Probleme &) {}
void eigenResolutionLU(Probleme &) {}
void eigenResolutionCholesky(Probleme &) {}
void eigenInverse(Probleme &) {}
void eigenMultiply(Probleme &) {}
#endif
}  // namespace pairs
