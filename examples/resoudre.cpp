// Solves A.x = b for several right-hand sides with one LU factorisation,
// the results held by owning handles:
//   resoudre_cpp A.mat b1.vect [b2.vect ...]
// Files are read with the strict reader: one that is not exactly a matrix
// is refused with its position and reason, and the program ends with
// status 1.
#include <solveurs/solveurs.hpp>

#include <cstdio>

namespace {

// The matrix of a file, or an empty handle after its reason on stderr.
solveurs::Matrice lire(const char *chemin) {
    char raison[1024];
    solveurs::Matrice m(chargerMatrice(chemin, raison, sizeof raison));
    if (!m) std::fprintf(stderr, "%s\n", raison);
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s A.mat b.vect [b.vect ...]\n", argv[0]);
        return 2;
    }
    const solveurs::Matrice A = lire(argv[1]);
    if (!A) return 1;
    const solveurs::Paire lu(FactLU(A.get()));
    if (!lu) return 1;  // not square or no memory: the reason is on stderr
    int echec = 0;
    for (int i = 2; i < argc; i++) {
        const solveurs::Matrice b = lire(argv[i]);
        const solveurs::Matrice x(b ? resolutionLU2(lu.get(), b.get()) : nullptr);
        if (x) {
            std::printf("%s :\n", argv[i]);
            printMatrice(x.get());
        } else {
            echec = 1;
        }
    }
    return echec;
}
