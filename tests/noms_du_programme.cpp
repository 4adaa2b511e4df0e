// solveurs tests: the C++ handles in a program with a `copy` and a `get` of
// its own under C linkage, the short names hidden (SOLVEURS_SANS_NOMS_COURTS):
// the handles reach the library through the prefixed names, statically
// linked or shared. Argument: the fixture A = [4 2; 2 10].
#define SOLVEURS_SANS_NOMS_COURTS
#include <solveurs/solveurs.hpp>

#include <cstdio>

namespace {
int appels = 0;
}

extern "C" int copy(int n) {
    appels++;
    return n + 1;
}
extern "C" int get(int n) {
    appels++;
    return 2 * n;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int echecs = 0;
    solveurs::Matrice A(solveurs_loadFromFile(argv[1]));
    solveurs::Matrice b(solveurs_constructMatrice(1, 2, 0.0));
    b->values[0][0] = 8.0;
    b->values[0][1] = 22.0;
    // [4 2; 2 10] = P.L.U with P = I, L = [1 0; 0.5 1], U = [4 2; 0 9].
    const solveurs::LUPivot lu(A.get());
    const solveurs::Matrice x = lu ? lu.resoudre(b.get()) : nullptr;
    if (!lu || lu.perm()[0] != 0 || lu.perm()[1] != 1 || lu.facteurs().second()->values[1][1] != 9.0) {
        std::printf("LUPivot: no factors or not the expected ones\n");
        echecs++;
    }
    if (!x || x->values[0][0] != 1.0 || x->values[0][1] != 2.0) {
        std::printf("LUPivot::resoudre: x is not (1, 2)\n");
        echecs++;
    }
    const solveurs::Paire facto(solveurs_FactLU(A.get()));
    const solveurs::Matrice y(solveurs_resolutionLU2(facto.get(), b.get()));
    if (!y || y->values[0][0] != 1.0 || y->values[0][1] != 2.0) {
        std::printf("Paire, resolutionLU2: x is not (1, 2)\n");
        echecs++;
    }
    if (appels != 0 || copy(get(20)) != 41 || appels != 2) {
        std::printf("the program's own copy and get are not the ones its calls reach\n");
        echecs++;
    }
    if (echecs == 0) std::printf("C++ handles beside the program's names: all checks passed\n");
    return echecs == 0 ? 0 : 1;
}
