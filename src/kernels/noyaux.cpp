// solveurs kernels: the choice of the instruction set, once per process.
#include "noyaux.h"

#include <pthread.h>
#include <solveurs/erreurs.h>

#include <cstdlib>
#include <cstring>

#include "../messages.h"

namespace solveurs::kernels {

namespace {

namespace msg = solveurs::msg;

// The sets, widest first, each with what the processor must have for it.
struct Jeu {
    const Noyaux *table;
    bool (*present)();
};

const Jeu kJeux[] = {
    {&avx512::table,
     [] {
         return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
     }},
    {&avx2::table, [] { return static_cast<bool>(__builtin_cpu_supports("avx2")); }},
    {&portable::table, [] { return true; }},
};

// "avx512, avx2, portable": the sets the processor has, widest first.
void jeuxPresents(char *liste, std::size_t taille) {
    liste[0] = '\0';
    for (const Jeu &j : kJeux) {
        if (!j.present()) continue;
        if (liste[0] != '\0') std::strncat(liste, ", ", taille - std::strlen(liste) - 1);
        std::strncat(liste, j.table->nom, taille - std::strlen(liste) - 1);
    }
}

const Noyaux &choisir() {
    __builtin_cpu_init();
    const Jeu *meilleur = kJeux;
    while (!meilleur->present()) meilleur++;
    const char *demande = std::getenv("SOLVEURS_ISA");
    if (demande == nullptr || *demande == '\0') return *meilleur->table;
    for (const Jeu &j : kJeux)
        if (std::strcmp(demande, j.table->nom) == 0 && j.present()) return *j.table;
    char presents[64];
    jeuxPresents(presents, sizeof presents);
    solveurs::annoncer(SOLVEURS_ARGUMENT_INVALIDE, msg::kIsaInvalide, demande, presents, meilleur->table->nom);
    return *meilleur->table;
}

double *allouer(long n) {
    const std::size_t octets = ((sizeof(double) * static_cast<std::size_t>(n) + 63) / 64) * 64;
    return static_cast<double *>(std::aligned_alloc(64, octets));
}

// The calling thread's kept block. Trivially destructible on purpose: a
// thread_local with a destructor makes glibc register it, at the thread's
// first use, with an allocation that, when it fails, aborts the process.
// The block is released instead by a thread-specific key's destructor when
// a thread ends, and for the main thread at exit; the key and the exit
// handler are set up once, before main, where nothing can have failed yet.
struct Garde {
    double *p;
    long taille;
    bool inscrite;  // whether the key will release it
};

thread_local Garde gardeDuFil = {nullptr, 0, false};

pthread_key_t cleGarde;
bool cleCreee = false;

void libererGarde(void *g) {
    auto *garde = static_cast<Garde *>(g);
    std::free(garde->p);
    garde->p = nullptr;
    garde->taille = 0;
}

void libererGardePrincipale() { libererGarde(&gardeDuFil); }

__attribute__((constructor)) void preparerGardes() {
    cleCreee = pthread_key_create(&cleGarde, libererGarde) == 0;
    std::atexit(libererGardePrincipale);
}

// Whether the thread's block will be released when the thread ends.
bool inscrire(Garde &g) {
    if (!g.inscrite) g.inscrite = cleCreee && pthread_setspecific(cleGarde, &g) == 0;
    return g.inscrite;
}

}  // namespace

Espace::Espace(long n) noexcept {
    if (n < 1) n = 1;
    if (n > kGarde) {
        p_ = allouer(n);
        propre_ = true;
        return;
    }
    Garde &g = gardeDuFil;
    if (!inscrire(g)) return;  // no block the thread could keep: none at all
    if (n > g.taille) {
        std::free(g.p);
        g.taille = 0;
        // Cache-line aligned: the packed operands are read 32 bytes at a time.
        g.p = allouer(n);
        if (g.p != nullptr) g.taille = n;
    }
    p_ = g.p;
}

Espace::~Espace() {
    if (propre_) std::free(p_);
}

const Noyaux &noyaux() noexcept {
    static const Noyaux &choisie = choisir();
    return choisie;
}

}  // namespace solveurs::kernels
