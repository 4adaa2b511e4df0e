/*
 * solveurs: the threads the library may use.
 *
 * The library runs on the calling thread alone unless asked. With a count
 * of N > 1 in force, a call large enough to gain from it uses up to N
 * threads (OpenMP); every result keeps the bits it has on one thread,
 * whatever the count.
 *
 * The count starts from the environment, read once at the first call of the
 * library that needs it: SOLVEURS_NUM_THREADS=N (1 <= N <= 1024) allows N
 * threads, 0 every processor the process may run on (its affinity mask).
 * Unset, or anything else (text, a negative number, more than 1024), means
 * one thread.
 */
#ifndef SOLVEURS_PARALLELE_H
#define SOLVEURS_PARALLELE_H

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the count in force for every later call, from any thread: n >= 1
 * allows n threads (at most 1024), 0 every processor of the affinity mask.
 * Returns 1 when the count was set; a negative n or one above 1024 writes
 * "[ERREUR] NOMBRE DE FILS INVALIDE %d\n" on stderr and returns 0, the
 * count unchanged. */
SOLVEURS_FONCTION(int, setNombreFils, (int n));

/* The count in force (at least 1). */
SOLVEURS_FONCTION(int, getNombreFils, (void));

#ifdef __cplusplus
}
#endif

#endif
