/*
 * solveurs: matrix files in the formats users already have, read and
 * written.
 *
 * Formats:
 * - SOLVEURS_FORMAT_TEXTE: the library's own text, the number of columns
 *   then the number of rows, then the rows (loadFromFile's format); written
 *   with %.17g, so that it reads back to the same bits.
 * - SOLVEURS_FORMAT_MATRIX_MARKET: "%%MatrixMarket matrix" files, array or
 *   coordinate, real, integer or pattern, general, symmetric or
 *   skew-symmetric, read into a dense matrix; written as array.
 *   SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES writes the nonzero cells as
 *   coordinate entries (reading it is the same as reading MATRIX_MARKET).
 * - SOLVEURS_FORMAT_NPY: NumPy's .npy, versions 1 to 3, float64 in either
 *   byte order and either memory order; the other real types are read and
 *   converted to double.
 * - SOLVEURS_FORMAT_AUTO: when reading, the format the content shows (the
 *   .npy magic, the Matrix Market banner, else the text); when writing to a
 *   path, the name's ending (.npy, .mtx or .mm, else the text), and the text
 *   on a stream.
 *
 * The readers are the strict reader's (chargerMatrice): a file that is not
 * exactly a matrix of its format is refused, with the reason in `raison`
 * ("path:line:column: ..." for the text formats, "path: octet N: ..." for
 * .npy), cut to fit `taille` bytes and always terminated. On success
 * `raison` holds "" or, when the values had to be converted (an integer or
 * a float32 .npy, say), a note that says so. Nothing here writes on stdout
 * or stderr or ends the process; memory follows what the file holds, never
 * the sizes its header announces alone, but for the zeros of a Matrix Market
 * coordinate file: its dense matrix is allocated when its entries have been
 * read, and only within 2 GiB (8 bytes a cell, 32 a column; docs/API.md).
 *
 * The writers return 1 when the whole matrix was written and 0 otherwise,
 * with the reason in `raison`.
 */
#ifndef SOLVEURS_FICHIERS_H
#define SOLVEURS_FICHIERS_H

#include <stddef.h>
#include <stdio.h>

#include <solveurs/export.h>
#include <solveurs/matrices.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SOLVEURS_FORMAT_AUTO = 0,
    SOLVEURS_FORMAT_TEXTE = 1,
    SOLVEURS_FORMAT_MATRIX_MARKET = 2,
    SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES = 3,
    SOLVEURS_FORMAT_NPY = 4
};

SOLVEURS_FONCTION(matrice *, chargerMatriceFormat, (const char *file, int format, char *raison, size_t taille));
SOLVEURS_FONCTION(matrice *, chargerMatriceFluxFormat,
                  (FILE *flux, const char *nom, int format, char *raison, size_t taille));

SOLVEURS_FONCTION(int, ecrireMatrice, (const char *file, const matrice *m, int format, char *raison, size_t taille));
SOLVEURS_FONCTION(int, ecrireMatriceFlux,
                  (FILE *flux, const char *nom, const matrice *m, int format, char *raison, size_t taille));

#ifdef __cplusplus
}
#endif

#endif
