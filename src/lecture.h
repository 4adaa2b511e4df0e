// solveurs: the matrix text reader as a function that reports its failure
// instead of ending the process (loadFromFile adds the message and the exit).
#ifndef SOLVEURS_LECTURE_H
#define SOLVEURS_LECTURE_H

#include <cstdio>

#include <solveurs/matrices.h>

namespace solveurs {

enum class ErreurLecture {
    aucune,          // *out holds the matrix
    enTete,          // the header does not give two integers
    horsLimites,     // a header integer lies beyond the range of int
    tailleNegative,  // a header integer is negative
    memoire,         // the matrix of the header's sizes cannot be allocated
    lecture,         // the stream reports a read error (a directory, say); errno tells
    corpsVide,       // the matrix has cells but not one number of the body can be read
    sansFin,         // a run of bytes without white space longer than any number
    tropCourt,       // the header announces far more cells than the file holds
};

// Reads a matrix from `in`, which stands at the start of the text. On
// success *out receives a new matrix owned by the caller. The sizes read
// are left in *s_x and *s_y for the caller's message.
ErreurLecture lireMatrice(std::FILE *in, matrice **out, int *s_x, int *s_y) noexcept;

}  // namespace solveurs

#endif
