// solveurs: helpers of the text reader.
#include <solveurs/utils.h>

#include <cstdio>

void getLine(FILE *fichier) noexcept {
    int c;
    do {
        c = std::fgetc(fichier);
    } while (c != EOF && c != '\n');
}
