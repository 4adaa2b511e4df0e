// solveurs: the thread count in force, from the environment or the caller.
//
// One atomic integer, 0 until the environment has been read: every read and
// write is a single atomic operation, so callers on several threads may set
// and read it at once. The kernels read it once per call, and a call never
// uses more threads than the count it read.
#include <solveurs/parallele.h>

#include <pthread.h>
#include <sched.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kernels/noyaux.h"
#include "messages.h"
#include "noms_courts.h"

namespace {

constexpr int kMaxFils = 1024;

std::atomic<int> filsEnVigueur{0};

// The threading runtime's teams do not survive fork: a child that enters
// the runtime after its parent made a team waits forever for threads that
// are not there. So a team made in this process marks it, and a child born
// after that runs every call on its calling thread (the same bits: they do
// not depend on the count); the parent keeps its team.
std::atomic<bool> equipeFaite{false};
std::atomic<bool> sansEquipe{false};

void apresForkEnfant() {
    if (equipeFaite.load(std::memory_order_relaxed)) sansEquipe.store(true, std::memory_order_relaxed);
}

__attribute__((constructor)) void surveillerFork() { pthread_atfork(nullptr, nullptr, apresForkEnfant); }

// The processors of the affinity mask (1 when it can't be read).
int processeursPermis() {
    cpu_set_t ens;
    CPU_ZERO(&ens);
    if (sched_getaffinity(0, sizeof ens, &ens) != 0) return 1;
    const int n = CPU_COUNT(&ens);
    return n > 0 ? n : 1;
}

int resoudre(int n) { return n == 0 ? processeursPermis() : n; }

// Whether v is digits alone (no sign, no white space on either side).
bool chiffres(const char *v) {
    for (const char *c = v; *c != '\0'; c++)
        if (*c < '0' || *c > '9') return false;
    return *v != '\0';
}

// SOLVEURS_NUM_THREADS: a whole number from 0 to kMaxFils, in digits and
// nothing else. Anything else means one thread, and says so, once.
int depuisEnvironnement() {
    const char *v = std::getenv("SOLVEURS_NUM_THREADS");
    if (v == nullptr || *v == '\0') return 1;
    char *fin = nullptr;
    errno = 0;
    const long n = chiffres(v) ? std::strtol(v, &fin, 10) : -1;
    if (errno != 0 || n < 0 || n > kMaxFils) {
        static std::atomic<bool> dit{false};
        if (!dit.exchange(true)) solveurs::signaler(SOLVEURS_NOMBRE_FILS, solveurs::msg::kNombreFilsEnvironnement, v, kMaxFils);
        return 1;
    }
    return resoudre(static_cast<int>(n));
}

}  // namespace

namespace solveurs::kernels {

int filsPermis() noexcept {
    if (sansEquipe.load(std::memory_order_relaxed)) return 1;
    int n = filsEnVigueur.load(std::memory_order_relaxed);
    if (n == 0) {
        int attendu = 0;
        n = depuisEnvironnement();
        // A count set meanwhile by the caller wins over the environment.
        if (!filsEnVigueur.compare_exchange_strong(attendu, n, std::memory_order_relaxed)) n = attendu;
    }
    return n;
}

void preparerEquipe(int fils) noexcept {
#ifdef _OPENMP
    // The size of the last team this thread started (1: none yet).
    thread_local int derniere = 1;
    if (fils <= 1 || fils == derniere || sansEquipe.load(std::memory_order_relaxed) || omp_in_parallel()) return;
    equipeFaite.store(true, std::memory_order_relaxed);
    // The region must stay: an empty one is removed by the compiler.
#pragma omp parallel num_threads(fils)
    {
        __asm__ __volatile__("" ::: "memory");
    }
    derniere = fils;
#else
    (void)fils;
#endif
}

}  // namespace solveurs::kernels

int solveurs_setNombreFils(int n) noexcept {
    solveurs::Appel appel;
    if (n < 0 || n > kMaxFils) {
        solveurs::signaler(SOLVEURS_NOMBRE_FILS, solveurs::msg::kNombreFilsInvalide, n);
        return 0;
    }
    const int fils = resoudre(n);
    filsEnVigueur.store(fils, std::memory_order_relaxed);
    solveurs::kernels::preparerEquipe(fils);
    return 1;
}

int solveurs_getNombreFils(void) noexcept {
    solveurs::Appel appel;
    return solveurs::kernels::filsPermis();
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(setNombreFils);
SOLVEURS_NOM_COURT(getNombreFils);
