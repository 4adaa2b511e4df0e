// solveurs tests: a reader run under an address-space limit and an alarm,
// and streams given through a pipe.
#ifndef SOLVEURS_TESTS_SOUS_LIMITE_H
#define SOLVEURS_TESTS_SOUS_LIMITE_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace support {

// AddressSanitizer reserves more address space than any limit worth setting.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// `lire(flux)` on a stream through a pipe that a thread fills with `texte`
// meanwhile; what it returned. A reader that stops early closes the pipe:
// the writer then gets EPIPE (SIGPIPE is ignored for the call).
template <typename F>
auto parUnTube(const std::string &texte, F &&lire) {
    auto *avant = std::signal(SIGPIPE, SIG_IGN);
    int tube[2];
    if (pipe(tube) != 0) std::abort();
    std::thread ecrivain([&] {
        for (std::size_t fait = 0; fait < texte.size();) {
            const ssize_t k = write(tube[1], texte.data() + fait, texte.size() - fait);
            if (k <= 0) break;
            fait += static_cast<std::size_t>(k);
        }
        close(tube[1]);
    });
    std::FILE *f = fdopen(tube[0], "r");
    auto resultat = lire(f);
    std::fclose(f);
    ecrivain.join();
    std::signal(SIGPIPE, avant);
    return resultat;
}

// `lire()`, which gives a reason (empty when it read a matrix), in a child
// process under an address-space limit of 256 MiB (a header's cells
// reserved up front would not fit) and a 10 s alarm: the reason, or a
// failure text when the child did not end well, and the milliseconds taken.
template <typename F>
std::string sousLimite(F &&lire, double *ms) {
    int tube[2];
    if (pipe(tube) != 0) return "pipe";
    const auto debut = std::chrono::steady_clock::now();
    const pid_t enfant = fork();
    if (enfant == 0) {
        close(tube[0]);
        const rlimit limite{256L << 20, 256L << 20};
        setrlimit(RLIMIT_AS, &limite);
        alarm(10);  // a reader that never returns fails the case
        const std::string raison = lire();
        const ssize_t ecrit = write(tube[1], raison.data(), raison.size());
        _exit(ecrit < 0 ? 2 : 0);
    }
    close(tube[1]);
    std::string raison;
    char bloc[256];
    for (ssize_t k; (k = read(tube[0], bloc, sizeof bloc)) > 0;) raison.append(bloc, static_cast<std::size_t>(k));
    close(tube[0]);
    int etat = 0;
    waitpid(enfant, &etat, 0);
    *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0 ? raison : "the reader's process failed";
}

}  // namespace support

#endif
