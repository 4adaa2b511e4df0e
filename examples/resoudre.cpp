// Solves A.x = b for several right-hand sides with one LU factorisation,
// the results held by owning handles:
//   resoudre_cpp A.mat b1.vect [b2.vect ...]
#include <solveurs/solveurs.hpp>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s A.mat b.vect [b.vect ...]\n", argv[0]);
        return 2;
    }
    const solveurs::Matrice A(loadFromFile(argv[1]));
    const solveurs::Paire lu(FactLU(A.get()));
    int echec = 0;
    for (int i = 2; i < argc; i++) {
        const solveurs::Matrice b(loadFromFile(argv[i]));
        const solveurs::Matrice x(resolutionLU2(lu.get(), b.get()));
        std::printf("%s :\n", argv[i]);
        if (x)
            printMatrice(x.get());
        else
            echec = 1;
    }
    return echec;
}
