// solveurs: the one way out of the library for its messages.
//
// Every message is formatted whole, then handed to the receiver in force,
// read under a lock as a pair (function, context), or written to standard
// error in one write of the stream.
#include <solveurs/messagerie.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "messages.h"
#include "noms_courts.h"

namespace {

struct Destinataire {
    messagerie f = nullptr;
    void *contexte = nullptr;
};

std::mutex verrou;
Destinataire destinataire;

Destinataire enVigueur() {
    std::lock_guard<std::mutex> garde(verrou);
    return destinataire;
}

void remettre(const char *texte) {
    const Destinataire d = enVigueur();
    if (d.f != nullptr)
        d.f(d.contexte, texte);
    else
        std::fputs(texte, stderr);
}

}  // namespace

namespace solveurs {

void signaler(const char *format, ...) noexcept {
    char court[512];
    va_list args;
    va_start(args, format);
    // clang 14's analyser takes a va_list begun by va_start for an
    // uninitialised one here (clang-analyzer-valist.Uninitialized).
    const int n = std::vsnprintf(court, sizeof court, format, args);  // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof court) {
        remettre(court);
        return;
    }
    // A long path: the whole message, or its first 511 bytes without memory.
    char *long_ = static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (long_ != nullptr) {
        va_start(args, format);
        std::vsnprintf(long_, static_cast<std::size_t>(n) + 1, format, args);  // NOLINT(clang-analyzer-valist.Uninitialized)
        va_end(args);
    }
    remettre(long_ != nullptr ? long_ : court);
    std::free(long_);
}

}  // namespace solveurs

void solveurs_setMessagerie(messagerie f, void *contexte) noexcept {
    std::lock_guard<std::mutex> garde(verrou);
    destinataire = Destinataire{f, contexte};
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(setMessagerie);
