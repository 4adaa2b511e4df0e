// solveurs benchmark: a .npy file read with chargerMatriceFormat.
//
//   lecture_npy <file.npy> [runs]
//
// Reads the file `runs` times (10 by default), releasing the matrix each
// time, and prints in ms the first run (the process's memory fresh: every
// page of the matrix faulted in), then the best and the median of the
// others (memory the allocator may hand back). bench/lecture_npy.py runs it
// beside numpy's np.load on the same files.
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s file.npy [runs]\n", argv[0]);
        return 2;
    }
    const int essais = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<double> ms;
    char raison[512];
    for (int i = 0; i < essais; i++) {
        const auto debut = std::chrono::steady_clock::now();
        matrice *m = chargerMatriceFormat(argv[1], SOLVEURS_FORMAT_NPY, raison, sizeof raison);
        const auto fin = std::chrono::steady_clock::now();
        if (m == nullptr) {
            std::fprintf(stderr, "%s\n", raison);
            return 1;
        }
        freeMatrice(m);
        ms.push_back(std::chrono::duration<double, std::milli>(fin - debut).count());
    }
    std::printf("first %.3f", ms[0]);
    if (ms.size() > 1) {
        std::sort(ms.begin() + 1, ms.end());
        std::printf(" best %.3f median %.3f", ms[1], ms[1 + (ms.size() - 1) / 2]);
    }
    std::printf("\n");
    return 0;
}
