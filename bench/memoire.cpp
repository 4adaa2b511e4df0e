// solveurs benchmark: the memory of one call, in a process of its own.
//
//   memoire <operation> <n> [threads]
//
// Builds A (dense, diagonally dominant) and a right-hand side, makes one
// call, releases its result and prints, in MiB: A itself, the peak resident
// memory of the process beyond what it held before the call, and what the
// process still holds beyond that once the result is released (after
// malloc_trim, so that pages the allocator merely keeps free, behind a
// small block of the thread runtime's, say, are not counted).
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A field of /proc/self/status, in KiB.
long statut(const char *champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::atol(ligne.c_str() + std::strlen(champ));
    return -1;
}

void liberer(matricePair p) {
    if (p == nullptr) return;
    freeMatrice(p[0]);
    freeMatrice(p[1]);
    std::free(p);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s operation n [threads]\n", argv[0]);
        return 2;
    }
    const std::string op = argv[1];
    const int n = std::atoi(argv[2]);
    if (argc > 3) setNombreFils(std::atoi(argv[3]));
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    matrice *A = constructMatrice(n, n, 0.0);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) A->values[x][y] = u(gen);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < x; y++) A->values[x][y] = A->values[y][x];
    for (int i = 0; i < n; i++) A->values[i][i] = n + 1.0;
    matrice *b = constructMatrice(1, n, 1.0);
    std::vector<int> perm(static_cast<std::size_t>(n));
    // The peak is counted from here: clear_refs 5 resets VmHWM to VmRSS.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long avant = statut("VmRSS:");
    if (op == "Cholesky") freeMatrice(Cholesky(A));
    else if (op == "ResolutionCholesky") freeMatrice(ResolutionCholesky(A, b));
    else if (op == "resolutionLU") freeMatrice(resolutionLU(A, b));
    else if (op == "resolutionLUPivot") freeMatrice(resolutionLUPivot(A, b));
    else if (op == "multiply") freeMatrice(multiply(A, A));
    else if (op == "ResolutionGauss") freeMatrice(ResolutionGauss(A, b));
    else if (op == "FactLU") liberer(FactLU(A));
    else if (op == "FactLUPivot") liberer(FactLUPivot(A, perm.data()));
    else if (op == "inverse") freeMatrice(inverse(A));
    else if (op == "inversePivot") freeMatrice(inversePivot(A));
    else {
        std::fprintf(stderr, "unknown operation %s\n", op.c_str());
        return 2;
    }
    const long pic = statut("VmHWM:");
    malloc_trim(0);
    const long apres = statut("VmRSS:");
    const double mib = 1024.0;
    std::printf("| %s | %d | %d | %.0f | %.0f | %.1f |\n", op.c_str(), n, getNombreFils(),
                8.0 * n * n / (1024.0 * 1024.0), (pic - avant) / mib, (apres - avant) / mib);
    freeMatrice(b);
    freeMatrice(A);
    return 0;
}
