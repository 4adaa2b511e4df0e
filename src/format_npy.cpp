// solveurs: NumPy .npy files (placeholder until the reader lands).
#include <solveurs/fichiers.h>

#include "formats.h"

namespace solveurs::lecture {

matrice *lireNpy(Source &, const char *nom, Raison raison) {
    raison.ecrire(nom, nullptr, msg::kFormatInconnu, SOLVEURS_FORMAT_NPY);
    return nullptr;
}

bool ecrireNpy(std::FILE *, const char *nom, const matrice *, Raison raison) {
    raison.ecrire(nom, nullptr, msg::kFormatInconnu, SOLVEURS_FORMAT_NPY);
    return false;
}

}  // namespace solveurs::lecture
