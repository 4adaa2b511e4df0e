// solveurs tests: the cases of the differential check, shared by the test
// suite and the soak tool. Each operation draws one random input of every
// shape and value class from the generator it is given, runs the library
// and the straightforward implementation of tests/reference on it, and
// describes every difference: a bit of a cell, a byte on stderr, a missing
// result.
#include "differentiel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "reference/reference.h"

using support::Aleatoire;
using support::erreurs;
using support::Mat;
using support::memesBits;

namespace differentiel {
namespace {


using Classe = Aleatoire::Classe;


// Orders either side of the blocking and tiling boundaries of the kernels,
// and the program's orders, besides small ones.
int ordre(Aleatoire &r) {
    // Register tiles of 8 rows and 6 columns, leaves of 16, 32 right-hand
    // sides at a time, chunks of 128 rows and 256 terms.
    static const int bords[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   11,  12,  13,  15,  16,
                                17,  18,  19,  23,  24,  25,  31,  32,  33,  35,  36,  37,  47,  48,  49,
                                63,  64,  65,  95,  96,  97,  127, 128, 129, 150, 191, 192, 193, 250, 255,
                                256, 257, 300};
    if (r.entier(0, 2) == 0) return bords[r.entier(0, static_cast<int>(sizeof bords / sizeof *bords) - 1)];
    return r.entier(0, 40);
}

Classe classe(Aleatoire &r) { return r.entier(0, 2) == 0 ? Classe::speciale : Classe::ordinaire; }

// A square matrix of one of the kinds the solvers meet: diagonally dominant
// (well-conditioned), random, or sparse with exact zeros.
Mat carree(Aleatoire &r, int n) {
    switch (r.entier(0, 3)) {
        case 0: return r.remplie(n, n, classe(r));
        case 1: {
            Mat m = r.dominante(n, classe(r));
            for (int x = 0; x < n; x++)
                for (int y = 0; y < n; y++)
                    if (r.entier(0, 3) == 0) m->values[x][y] = 0.0;
            return m;
        }
        default: return r.dominante(n, classe(r));
    }
}

// Zeros the other triangle (most of the time) so the triangle tests pass.
Mat triangulaire(Aleatoire &r, int n, bool inf) {
    Mat m = carree(r, n);
    if (r.entier(0, 5) != 0)
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++)
                if (inf ? y < x : y > x) m->values[x][y] = r.entier(0, 9) == 0 ? -0.0 : 0.0;
    return m;
}

// A right-hand side for n rows: usually n rows, sometimes more, fewer, two
// columns or none.
Mat secondMembre(Aleatoire &r, int n) {
    switch (r.entier(0, 9)) {
        case 0: return r.remplie(1, n + r.entier(1, 3), classe(r));
        case 1: return r.remplie(1, std::max(0, n - r.entier(1, 3)), classe(r));
        case 2: return r.remplie(2, n, classe(r));
        case 3: return Mat(constructMatrice(0, n, 0.0));
        default: return r.remplie(1, n, classe(r));
    }
}

// A matrix of n columns and about n rows, sometimes not square.
Mat forme(Aleatoire &r, int n) {
    switch (r.entier(0, 5)) {
        case 0: return r.remplie(n, n + r.entier(1, 3), classe(r));
        case 1: return r.remplie(n, std::max(0, n - r.entier(1, 3)), classe(r));
        default: return carree(r, n);
    }
}

// Runs both implementations on the same inputs; results and stderr must be
// the same to the bit.
std::string comparerMessages(const std::string &ea, const std::string &eb) {
    return ea == eb ? "" : "stderr: library wrote \"" + ea + "\", reference wrote \"" + eb + "\"\n";
}

std::string comparerMatrices(const char *quoi, const matrice *a, const matrice *b, support::Nan nan) {
    ::testing::AssertionResult r = memesBits(a, b, nan);
    return r ? "" : std::string(quoi) + ": " + r.message() + "\n";
}

template <typename Lib, typename Ref>
std::string comparer(Lib lib, Ref ref) {
    Mat a, b;
    std::string ea = erreurs([&] { a.reset(lib()); });
    std::string eb = erreurs([&] { b.reset(ref()); });
    return comparerMessages(ea, eb) + comparerMatrices("result", a.get(), b.get(), support::Nan::quelconque);
}

template <typename Lib, typename Ref>
std::string comparerPaires(Lib lib, Ref ref) {
    matricePair a = nullptr, b = nullptr;
    std::string ea = erreurs([&] { a = lib(); });
    std::string eb = erreurs([&] { b = ref(); });
    std::string ecart = comparerMessages(ea, eb);
    if ((a == nullptr) != (b == nullptr)) {
        ecart += std::string("result: ") + (a == nullptr ? "library" : "reference") + " gave none\n";
    } else if (a != nullptr) {
        ecart += comparerMatrices("first of the pair", a[0], b[0], support::Nan::quelconque);
        ecart += comparerMatrices("second of the pair", a[1], b[1], support::Nan::quelconque);
    }
    reference::freePair(a);
    reference::freePair(b);
    return ecart;
}

}  // namespace

const std::vector<Operation> &operations() {
    static const std::vector<Operation> ops = {
        {"transpose",
         [](Aleatoire &r) -> std::string {
             Mat A = r.remplie(ordre(r), ordre(r), classe(r));
             Mat a(transpose(A.get())), b(reference::transpose(A.get()));
             return comparerMatrices("result", a.get(), b.get(), support::Nan::exact);
         }},
        {"multiply",
         [](Aleatoire &r) -> std::string {
             int m = ordre(r), p = ordre(r), n = ordre(r);
             int pb = r.entier(0, 4) == 0 ? std::max(0, p + r.entier(-2, 2)) : p;
             if (pb < p) m = std::min(m, 8), n = std::min(n, 8);  // one message per missing term
             Mat A = r.remplie(p, m, classe(r));
             Mat B = r.remplie(n, pb, classe(r));
             return comparer([&] { return multiply(A.get(), B.get()); }, [&] { return reference::multiply(A.get(), B.get()); });
         }},
        {"triangle_tests",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 1) ? triangulaire(r, n, r.entier(0, 1)) : forme(r, n);
             std::string ecart;
             if (isTriangInf(A.get()) != reference::isTriangInf(A.get())) ecart += "isTriangInf differs\n";
             if (isTriangSup(A.get()) != reference::isTriangSup(A.get())) ecart += "isTriangSup differs\n";
             return ecart;
         }},
        {"solinf",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat L = r.entier(0, 9) ? triangulaire(r, n, true) : forme(r, n);
             Mat b = secondMembre(r, n);
             return comparer([&] { return solinf(L.get(), b.get()); }, [&] { return reference::solinf(L.get(), b.get()); });
         }},
        {"solsup",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat U = r.entier(0, 9) ? triangulaire(r, n, false) : forme(r, n);
             Mat b = secondMembre(r, n);
             return comparer([&] { return solsup(U.get(), b.get()); }, [&] { return reference::solsup(U.get(), b.get()); });
         }},
        {"Cholesky",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = forme(r, r.entier(0, 5) == 0 ? std::min(n, 12) : n);
             return comparer([&] { return Cholesky(A.get()); }, [&] { return reference::Cholesky(A.get()); });
         }},
        {"ResolutionCholesky",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 5) == 0 ? forme(r, std::min(n, 12)) : carree(r, n);
             Mat b = secondMembre(r, A->size_y);
             return comparer([&] { return ResolutionCholesky(A.get(), b.get()); },
                      [&] { return reference::ResolutionCholesky(A.get(), b.get()); });
         }},
        {"FactLU",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = forme(r, r.entier(0, 5) == 0 ? std::min(n, 12) : n);
             return comparerPaires([&] { return FactLU(A.get()); }, [&] { return reference::FactLU(A.get()); });
         }},
        {"resolutionLU",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 5) == 0 ? forme(r, std::min(n, 12)) : carree(r, n);
             Mat b = secondMembre(r, n);
             return comparer([&] { return resolutionLU(A.get(), b.get()); },
                      [&] { return reference::resolutionLU(A.get(), b.get()); });
         }},
        {"resolutionLU2",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = carree(r, n);
             matricePair p = nullptr;
             erreurs([&] { p = reference::FactLU(A.get()); });
             if (r.entier(0, 9) == 0 && n > 1) p[0]->values[1][0] = 1.0;  // a pair solinf refuses
             Mat b = secondMembre(r, n);
             std::string ecart = comparer([&] { return resolutionLU2(p, b.get()); },
                                          [&] { return reference::resolutionLU2(p, b.get()); });
             reference::freePair(p);
             return ecart;
         }},
        {"inverse",
         [](Aleatoire &r) -> std::string {
             int n = std::min(ordre(r), 150);
             Mat A = r.entier(0, 9) == 0 ? forme(r, n) : carree(r, n);
             return comparer([&] { return inverse(A.get()); }, [&] { return reference::inverse(A.get()); });
         }},
        {"trigGauss",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 5) == 0 ? forme(r, n) : carree(r, n);
             Mat b = secondMembre(r, n);
             return comparerPaires([&] { return trigGauss(A.get(), b.get()); },
                            [&] { return reference::trigGauss(A.get(), b.get()); });
         }},
        {"ResolutionGauss",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 5) == 0 ? forme(r, n) : carree(r, n);
             Mat b = secondMembre(r, n);
             return comparer([&] { return ResolutionGauss(A.get(), b.get()); },
                      [&] { return reference::ResolutionGauss(A.get(), b.get()); });
         }},
    };
    return ops;
}

}  // namespace differentiel
