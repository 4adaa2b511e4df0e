// The time to read a matrix file with chargerMatriceFormat, best of several
// runs (bench/matrix_market.py compares it with scipy's mmread).
//
//     lecture_mm <fichier> [répétitions]
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lecture_mm <fichier> [répétitions]\n");
        return 2;
    }
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    double meilleur = 0.0;
    for (int i = 0; i < repetitions; i++) {
        char raison[512] = "";
        const auto debut = std::chrono::steady_clock::now();
        matrice *m = chargerMatriceFormat(argv[1], SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        if (m == nullptr) {
            std::fprintf(stderr, "%s\n", raison);
            return 1;
        }
        if (i == 0) std::printf("%d rows, %d columns\n", m->size_y, m->size_x);
        freeMatrice(m);
        if (i == 0 || s < meilleur) meilleur = s;
    }
    std::printf("solveurs: best of %d: %.3f s\n", repetitions, meilleur);
    return 0;
}
