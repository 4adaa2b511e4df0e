// solveurs: helpers of the text reader.
#include <solveurs/utils.h>

#include <cstdio>

#include "messages.h"
#include "noms_courts.h"

void solveurs_getLine(FILE *fichier) noexcept {
    solveurs::Appel appel;
    if (solveurs::argumentNul(fichier, "fichier")) return;
    int c;
    do {
        c = std::fgetc(fichier);
    } while (c != EOF && c != '\n');
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(getLine);
