// solveurs benchmark: reading a matrix file in each format, the time (best of
// several reads) and the peak memory of one read beside the matrix it gives.
//   bench_lecture --dossier DIR [--ordres 1000,2000] [--repetitions 5]
// Writes DIR/a<n>.mat (the text), DIR/a<n>.npy and DIR/a<n>.mtx for each
// order first, so that bench/lecture_numpy.py reads the very same files.
// One line per measure: format, order, seconds, peak MiB, matrix MiB.
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "options.h"

namespace {

struct Format {
    const char *nom, *extension;
    int valeur;
};

constexpr Format kFormats[] = {
    {"texte", ".mat", SOLVEURS_FORMAT_TEXTE},
    {"npy", ".npy", SOLVEURS_FORMAT_NPY},
    {"matrix-market", ".mtx", SOLVEURS_FORMAT_MATRIX_MARKET},
};

// Cells spread over many magnitudes, each needing its 17 digits.
matrice *aleatoire(int n) {
    matrice *m = constructMatrice(n, n, 0.0);
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            m->values[j][i] = (static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5) * 1e3;
        }
    return m;
}

// The resident set's high-water mark, in KiB, from /proc/self/status.
long kibs(const char *champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::strtol(ligne.c_str() + std::strlen(champ), nullptr, 10);
    return -1;
}

// One read in a child process, its peak resident memory from where it began
// (the high-water mark reset first), in MiB; -1 when the read failed.
double pic(const std::string &chemin, int format) {
    int tube[2];
    if (pipe(tube) != 0) return -1;
    const pid_t enfant = fork();
    if (enfant == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long avant = kibs("VmRSS:");
        char raison[512];
        matrice *m = format < 0 ? loadFromFile(chemin.c_str())
                                : chargerMatriceFormat(chemin.c_str(), format, raison, sizeof raison);
        const double mib = m != nullptr ? static_cast<double>(kibs("VmHWM:") - avant) / 1024.0 : -1.0;
        if (write(tube[1], &mib, sizeof mib) != sizeof mib) _exit(1);
        _exit(0);
    }
    close(tube[1]);
    double mib = -1;
    if (read(tube[0], &mib, sizeof mib) != sizeof mib) mib = -1;
    close(tube[0]);
    waitpid(enfant, nullptr, 0);
    return mib;
}

// The best of `repetitions` reads, in seconds; -1 when a read failed.
double meilleur(const std::string &chemin, int format, int repetitions) {
    double mieux = -1;
    for (int r = 0; r < repetitions; r++) {
        char raison[512];
        const auto debut = std::chrono::steady_clock::now();
        matrice *m = format < 0 ? loadFromFile(chemin.c_str())
                                : chargerMatriceFormat(chemin.c_str(), format, raison, sizeof raison);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        if (m == nullptr) {
            std::fprintf(stderr, "%s\n", raison);
            return -1;
        }
        freeMatrice(m);
        if (mieux < 0 || s < mieux) mieux = s;
    }
    return mieux;
}

}  // namespace

int main(int argc, char **argv) {
    std::string dossier;
    std::vector<int> ordres = {1000, 2000};
    int repetitions = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--dossier") == 0) dossier = argv[i + 1];
        else if (std::strcmp(argv[i], "--ordres") == 0) ordres = liste(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repetitions") == 0) repetitions = std::atoi(argv[i + 1]);
    }
    if (dossier.empty()) {
        std::fprintf(stderr, "usage: bench_lecture --dossier DIR [--ordres 1000,2000] [--repetitions 5]\n");
        return 2;
    }
    for (const int n : ordres) {
        matrice *m = aleatoire(n);
        const double matrice_mib = static_cast<double>(n) * n * 8 / (1024.0 * 1024.0);
        for (const Format &f : kFormats) {
            const std::string chemin = dossier + "/a" + std::to_string(n) + f.extension;
            char raison[512];
            if (ecrireMatrice(chemin.c_str(), m, f.valeur, raison, sizeof raison) != 1) {
                std::fprintf(stderr, "%s\n", raison);
                return 1;
            }
            std::printf("%s %d %.4f %.1f %.1f\n", f.nom, n, meilleur(chemin, f.valeur, repetitions), pic(chemin, f.valeur),
                        matrice_mib);
            if (f.valeur == SOLVEURS_FORMAT_TEXTE)
                std::printf("loadFromFile %d %.4f %.1f %.1f\n", n, meilleur(chemin, -1, repetitions), pic(chemin, -1),
                            matrice_mib);
            std::fflush(stdout);
        }
        freeMatrice(m);
    }
}
