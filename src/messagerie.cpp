// solveurs: the one way out of the library for its messages, and the
// calling thread's last code.
//
// Every message is formatted whole, then handed to the receiver in force,
// read under a lock as a pair (function, context), or written to standard
// error in one write of the stream.
#include <solveurs/erreurs.h>
#include <solveurs/messagerie.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "messages.h"
#include "noms_courts.h"

namespace solveurs {

__thread EtatDuFil etatDuFil __attribute__((tls_model("initial-exec")));

}  // namespace solveurs

namespace {

// One of the two kinds of receiver, or none (standard error).
struct Destinataire {
    messagerie f = nullptr;
    messagerieCodee codee = nullptr;
    void *contexte = nullptr;
};

std::mutex verrou;
Destinataire destinataire;

Destinataire enVigueur() {
    std::lock_guard<std::mutex> garde(verrou);
    return destinataire;
}

void remettre(int code, const char *texte) {
    const Destinataire d = enVigueur();
    if (d.codee != nullptr)
        d.codee(d.contexte, code, texte);
    else if (d.f != nullptr)
        d.f(d.contexte, texte);
    else
        std::fputs(texte, stderr);
}

void formaterEtRemettre(int code, const char *format, va_list args) {
    char court[512];
    va_list copie;
    va_copy(copie, args);
    // clang 14's analyser takes a va_list begun by va_start for an
    // uninitialised one here (clang-analyzer-valist.Uninitialized).
    const int n = std::vsnprintf(court, sizeof court, format, args);  // NOLINT(clang-analyzer-valist.Uninitialized)
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof court) {
        remettre(code, court);
    } else if (n >= 0) {
        // A long path: the whole message, or its first 511 bytes without memory.
        char *long_ = static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1));
        if (long_ != nullptr)
            std::vsnprintf(long_, static_cast<std::size_t>(n) + 1, format, copie);  // NOLINT(clang-analyzer-valist.Uninitialized)
        remettre(code, long_ != nullptr ? long_ : court);
        std::free(long_);
    }
    va_end(copie);
}

}  // namespace

namespace solveurs {

void signaler(const solveursErreur &e, const char *format, ...) noexcept {
    noter(e);
    va_list args;
    va_start(args, format);
    formaterEtRemettre(e.code, format, args);
    va_end(args);
}

void signaler(int code, const char *format, ...) noexcept {
    noter(code);
    va_list args;
    va_start(args, format);
    formaterEtRemettre(code, format, args);
    va_end(args);
}

void annoncer(int code, const char *format, ...) noexcept {
    va_list args;
    va_start(args, format);
    formaterEtRemettre(code, format, args);
    va_end(args);
}

}  // namespace solveurs

void solveurs_setMessagerie(messagerie f, void *contexte) noexcept {
    solveurs::Appel appel;
    std::lock_guard<std::mutex> garde(verrou);
    destinataire = Destinataire{f, nullptr, contexte};
}

void solveurs_setMessagerieCodee(messagerieCodee f, void *contexte) noexcept {
    solveurs::Appel appel;
    std::lock_guard<std::mutex> garde(verrou);
    destinataire = Destinataire{nullptr, f, contexte};
}

int solveurs_derniereErreur(void) noexcept { return solveurs::etatDuFil.derniere.code; }

solveursErreur solveurs_detailErreur(void) noexcept { return solveurs::etatDuFil.derniere; }

namespace {

constexpr const char *kNoms[] = {
    "SOLVEURS_SUCCES",
    "SOLVEURS_ARGUMENT_NUL",
    "SOLVEURS_FORME",
    "SOLVEURS_SINGULIERE",
    "SOLVEURS_PIVOT_NUL",
    "SOLVEURS_NON_DEFINIE_POSITIVE",
    "SOLVEURS_MEMOIRE",
    "SOLVEURS_LECTURE",
    "SOLVEURS_FICHIER_MAL_FORME",
    "SOLVEURS_CASE_INVALIDE",
    "SOLVEURS_NOMBRE_FILS",
    "SOLVEURS_PERMUTATION",
    "SOLVEURS_FORMAT_INCONNU",
    "SOLVEURS_TAILLE_INVALIDE",
    "SOLVEURS_ECRITURE",
    "SOLVEURS_MAL_CONDITIONNEE",
    "SOLVEURS_ARGUMENT_INVALIDE",
};
static_assert(sizeof kNoms / sizeof kNoms[0] == SOLVEURS_ARGUMENT_INVALIDE + 1, "a name for every code");

}  // namespace

const char *solveurs_nomErreur(int code) noexcept {
    const int n = static_cast<int>(sizeof kNoms / sizeof kNoms[0]);
    return code >= 0 && code < n ? kNoms[code] : "SOLVEURS_INCONNU";
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(setMessagerie);
SOLVEURS_NOM_COURT(setMessagerieCodee);
SOLVEURS_NOM_COURT(derniereErreur);
SOLVEURS_NOM_COURT(detailErreur);
SOLVEURS_NOM_COURT(nomErreur);
