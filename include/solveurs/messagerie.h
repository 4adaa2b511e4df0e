/*
 * solveurs: where the library's messages go.
 *
 * Every message of the library (an invalid cell, a refused shape, a null
 * argument, a file that can't be read, exhausted memory...) goes to
 * standard error unless the program asks for it: with a messagerie set, the
 * library hands it each message instead, as the exact bytes standard error
 * would have received, with the context pointer given with it. Every
 * message ends with its line feed but "Matrice non carrée" and "Pivot nul",
 * which have none. setMessagerieCodee (erreurs.h) sets a receiver that
 * is handed the message's code too.
 */
#ifndef SOLVEURS_MESSAGERIE_H
#define SOLVEURS_MESSAGERIE_H

#include <solveurs/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives one message: `message` lives until the function returns. It may
 * be called from any thread that calls the library, several at once. */
typedef void (*messagerie)(void *contexte, const char *message);

/* Sends every later message to f with contexte; a null f sends them to
 * standard error again. Safe to call from any thread at any time: a message
 * goes wholly to the receiver set before or wholly to the one set after. */
SOLVEURS_FONCTION(void, setMessagerie, (messagerie f, void *contexte));

#ifdef __cplusplus
}
#endif

#endif
