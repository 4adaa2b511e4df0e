// solveurs tests: a reader run in a process of its own under an
// address-space limit and an alarm, and bytes fed to a stream through a
// pipe, for the readers' hostile inputs.
#ifndef SOLVEURS_TESTS_SOUS_LIMITE_H
#define SOLVEURS_TESTS_SOUS_LIMITE_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define SOLVEURS_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVEURS_TESTS_ASAN 1
#endif
#endif

namespace support {

// Whether the address space can be limited: AddressSanitizer reserves more
// than the limit.
#ifdef SOLVEURS_TESTS_ASAN
constexpr bool kLimiteAdresses = false;
#else
constexpr bool kLimiteAdresses = true;
#endif

// Everything `fd` gives until its end, then closed.
inline std::string jusquALaFin(int fd) {
    std::string texte;
    char bloc[256];
    for (ssize_t k; (k = read(fd, bloc, sizeof bloc)) > 0;) texte.append(bloc, static_cast<std::size_t>(k));
    close(fd);
    return texte;
}

// Runs `lire` in a child process limited to 256 MiB of address space (a
// header's cells reserved up front would not fit; not under
// AddressSanitizer) and ended by an alarm after 10 s; the text it
// returned, and the milliseconds it took. The child's failure gives a text
// saying so.
template <typename F>
std::string sousLimite(F lire, double *ms) {
    int tube[2];
    if (pipe(tube) != 0) return "pipe";
    const auto debut = std::chrono::steady_clock::now();
    const pid_t enfant = fork();
    if (enfant == 0) {
        close(tube[0]);
        const rlimit limite{256L << 20, 256L << 20};
        if (kLimiteAdresses) setrlimit(RLIMIT_AS, &limite);
        alarm(10);
        const std::string texte = lire();
        const ssize_t ecrit = write(tube[1], texte.data(), texte.size());
        _exit(ecrit < 0 ? 2 : 0);
    }
    close(tube[1]);
    const std::string texte = jusquALaFin(tube[0]);
    int etat = 0;
    waitpid(enfant, &etat, 0);
    *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0 ? texte : "the reader's process failed";
}

// A stream of unknown length: the bytes written into a pipe by a thread
// while the stream is read. A reader that stops early closes the pipe, and
// the writer then gets EPIPE (SIGPIPE is ignored meanwhile).
class Tube {
public:
    explicit Tube(const std::string &octets) : octets_(octets) {
        avant_ = std::signal(SIGPIPE, SIG_IGN);
        int fd[2];
        if (pipe(fd) != 0) return;
        ecrivain_ = std::thread([this, ecriture = fd[1]] {
            for (std::size_t fait = 0; fait < octets_.size();) {
                const ssize_t k = write(ecriture, octets_.data() + fait, octets_.size() - fait);
                if (k <= 0) break;
                fait += static_cast<std::size_t>(k);
            }
            close(ecriture);
        });
        flux_ = fdopen(fd[0], "r");
    }
    Tube(const Tube &) = delete;
    Tube &operator=(const Tube &) = delete;
    ~Tube() {
        if (flux_ != nullptr) std::fclose(flux_);
        if (ecrivain_.joinable()) ecrivain_.join();
        std::signal(SIGPIPE, avant_);
    }

    std::FILE *flux() const { return flux_; }

private:
    std::string octets_;
    std::thread ecrivain_;
    std::FILE *flux_ = nullptr;
    void (*avant_)(int) = nullptr;
};

// `lire(flux)` on a Tube of `texte`: what it returned.
template <typename F>
auto parUnTube(const std::string &texte, F &&lire) {
    Tube t(texte);
    return lire(t.flux());
}

}  // namespace support

#endif
