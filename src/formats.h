// solveurs: the readers and writers of each file format, behind
// chargerMatriceFormat and ecrireMatrice (fichiers.h).
#ifndef SOLVEURS_FORMATS_H
#define SOLVEURS_FORMATS_H

#include <cstdio>

#include <solveurs/matrices.h>

#include "lecture_commune.h"

namespace solveurs::lecture {

// Each reader takes the stream standing at the start of the file (nothing
// consumed yet) and returns the matrix, or null with the reason written.
// On success the reason is left as it is ("") unless the values were
// converted, which a note then says.
matrice *lireMatrixMarket(Source &source, const char *nom, Raison raison);
matrice *lireNpy(Source &source, const char *nom, Raison raison);

// Each writer writes the whole matrix on `flux`; false with the reason
// written (a write error: the system's text).
bool ecrireTexte(std::FILE *flux, const char *nom, const matrice *m, Raison raison);
bool ecrireMatrixMarket(std::FILE *flux, const char *nom, const matrice *m, bool coordonnees, Raison raison);
bool ecrireNpy(std::FILE *flux, const char *nom, const matrice *m, Raison raison);

}  // namespace solveurs::lecture

#endif
