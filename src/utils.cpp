// solveurs: helpers of the text reader.
#include <solveurs/utils.h>

#include <cstdio>

#include "messages.h"

void getLine(FILE *fichier) noexcept {
    if (solveurs::argumentNul(fichier, "fichier")) return;
    int c;
    do {
        c = std::fgetc(fichier);
    } while (c != EOF && c != '\n');
}
