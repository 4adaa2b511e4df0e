// solveurs benchmark: stand-ins for the peers that were not found; their
// columns stay empty.
#include "pairs.h"

namespace pairs {
#ifndef SOLVEURS_AVEC_OPENBLAS
bool openblas() { return false; }
void openblasUnCoeur() {}
void blasFactLU(const Probleme &) {}
void blasResolutionLU(const Probleme &) {}
void blasCholesky(const Probleme &) {}
void blasResolutionCholesky(const Probleme &) {}
void blasInverse(const Probleme &) {}
void blasSolinf(const Probleme &) {}
void blasMultiply(const Probleme &) {}
void blasFactLUPivot(Probleme &) {}
void blasResolutionLUPivot(Probleme &) {}
void blasInversePivot(Probleme &) {}
#endif
#ifndef SOLVEURS_AVEC_EIGEN
bool eigen() { return false; }
void eigenResolutionLU(const Probleme &) {}
void eigenResolutionCholesky(const Probleme &) {}
void eigenInverse(const Probleme &) {}
void eigenMultiply(const Probleme &) {}
#endif
}  // namespace pairs
