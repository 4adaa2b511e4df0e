/* solveurs: helpers of the text reader. */
#ifndef SOLVEURS_UTILS_H
#define SOLVEURS_UTILS_H

#include <stdio.h>

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Discards characters up to and including the next line feed, or to the
 * end of the stream (a read error counts as the end). */
SOLVEURS_FONCTION(void, getLine, (FILE *fichier));

#ifdef __cplusplus
}
#endif

#endif
