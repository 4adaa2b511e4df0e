// solveurs: Matrix Market files (placeholder until the reader lands).
#include <solveurs/fichiers.h>

#include "formats.h"

namespace solveurs::lecture {

matrice *lireMatrixMarket(Source &, const char *nom, Raison raison) {
    raison.ecrire(nom, nullptr, msg::kFormatInconnu, SOLVEURS_FORMAT_MATRIX_MARKET);
    return nullptr;
}

bool ecrireMatrixMarket(std::FILE *, const char *nom, const matrice *, bool, Raison raison) {
    raison.ecrire(nom, nullptr, msg::kFormatInconnu, SOLVEURS_FORMAT_MATRIX_MARKET);
    return false;
}

}  // namespace solveurs::lecture
