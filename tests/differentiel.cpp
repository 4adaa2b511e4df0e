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
    // One draw in three picks from the table, the others are uniform over 0 to 40. The bounds of
    // entier are inclusive, hence the -1 on the element count. Both branches can give 0, so each
    // caller has to cope with an empty matrix.
    if (r.entier(0, 2) == 0) return bords[r.entier(0, static_cast<int>(sizeof bords / sizeof *bords) - 1)];
    return r.entier(0, 40);
}

// Special values come up in one matrix in three. The class is drawn once per matrix, so a system
// can pair an ordinary matrix with a special right-hand side.
Classe classe(Aleatoire &r) { return r.entier(0, 2) == 0 ? Classe::speciale : Classe::ordinaire; }

// A square matrix of one of the kinds the solvers meet: diagonally dominant
// (well-conditioned), random, or sparse with exact zeros.
Mat carree(Aleatoire &r, int n) {
    // Out of four draws, one is fully random, one is dominant with zeros punched in, and two are
    // dominant as they come.
    switch (r.entier(0, 3)) {
        case 0: return r.remplie(n, n, classe(r));
        case 1: {
            Mat m = r.dominante(n, classe(r));
            // About a quarter of the cells become zero, the diagonal included, so dominance can be
            // lost here and a solver may meet a zero pivot.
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
    // Cells are values[column][row], so y < x is above the diagonal. One matrix in six skips this
    // step and keeps its full content, which exercises the refusal path. About one written zero in
    // ten is -0.0, so the triangle tests meet both signs.
    if (r.entier(0, 5) != 0)
        for (int x = 0; x < n; x++)
            for (int y = 0; y < n; y++)
                if (inf ? y < x : y > x) m->values[x][y] = r.entier(0, 9) == 0 ? -0.0 : 0.0;
    return m;
}

// A right-hand side for n rows: usually n rows, sometimes more, fewer, two
// columns or none.
Mat secondMembre(Aleatoire &r, int n) {
    // Six draws in ten give the plain case of one column and n rows.
    switch (r.entier(0, 9)) {
        case 0: return r.remplie(1, n + r.entier(1, 3), classe(r));
        // The clamp keeps the row count valid for small orders: n = 2 with a draw of 3 gives 0
        // rows, not -1. For n = 0 the result has the right size after all.
        case 1: return r.remplie(1, std::max(0, n - r.entier(1, 3)), classe(r));
        case 2: return r.remplie(2, n, classe(r));
        case 3: return Mat(constructMatrice(0, n, 0.0));
        default: return r.remplie(1, n, classe(r));
    }
}

// A matrix of n columns and about n rows, sometimes not square.
Mat forme(Aleatoire &r, int n) {
    // The column count stays n in every case and only the rows vary, by 1 to 3. Four draws in six
    // are square, as is the shortened shape when n = 0.
    switch (r.entier(0, 5)) {
        case 0: return r.remplie(n, n + r.entier(1, 3), classe(r));
        case 1: return r.remplie(n, std::max(0, n - r.entier(1, 3)), classe(r));
        default: return carree(r, n);
    }
}

// A general square matrix, for the solvers that exchange rows: random
// values, ties of magnitude (small integers, signed zeros), exact
// singularities (equal rows, a zero column, a zero pivot that appears only
// at a later step), triangles with their rows shuffled, tiny leading
// entries; sometimes not square.
Mat generale(Aleatoire &r, int n) {
    // Values this small make equal magnitudes frequent within a column, so the choice among tied
    // pivots, which decides the row order, has to agree between the two implementations.
    auto entiers = [&r](int sx, int sy) {
        Mat m(constructMatrice(sx, sy, 0.0));
        for (int x = 0; x < sx; x++)
            for (int y = 0; y < sy; y++) {
                const int v = r.entier(-3, 3);
                // The sign is drawn only when v is 0, so the number of draws used depends on the
                // values. About half of the zeros come out negative.
                m->values[x][y] = v == 0 && r.entier(0, 1) ? -0.0 : v;
            }
        return m;
    };
    // A Fisher-Yates shuffle from the last row down. z is drawn once per row, before the loop over
    // the columns, so that whole rows move together; storage is by column, so the exchange goes
    // cell by cell. z == y leaves the row in place.
    auto melanger = [&r](Mat &m) {
        for (int y = m->size_y - 1; y > 0; y--) {
            const int z = r.entier(0, y);
            for (int x = 0; x < m->size_x; x++) std::swap(m->values[x][y], m->values[x][z]);
        }
    };
    switch (r.entier(0, 8)) {
        case 0: return r.remplie(n, n, classe(r));
        case 1: return entiers(n, n);
        case 2: {
            Mat m = r.entier(0, 1) ? entiers(n, n) : r.remplie(n, n, classe(r));
            if (n >= 2) {
                // a and b may be equal, and the matrix is then left as drawn. Otherwise row b
                // becomes a bit-for-bit copy of row a.
                const int a = r.entier(0, n - 1), b = r.entier(0, n - 1);
                for (int x = 0; x < n; x++) m->values[x][b] = m->values[x][a];
            }
            return m;
        }
        case 3: {
            Mat m = r.remplie(n, n, classe(r));
            if (n >= 1) {
                // The zeros of the column have mixed signs, so a search for the largest magnitude
                // sees only ties at zero there.
                const int c = r.entier(0, n - 1);
                for (int y = 0; y < n; y++) m->values[c][y] = r.entier(0, 1) ? -0.0 : 0.0;
            }
            return m;
        }
        case 4: {
            // L.U in small integers, exact, with U(k,k) = 0: singular, and
            // seen so only at step k or later.
            Mat L = entiers(n, n), U = entiers(n, n);
            // L becomes unit lower triangular and U upper triangular; the diagonal of U keeps its
            // drawn values, which may already hold zeros.
            for (int x = 0; x < n; x++)
                for (int y = 0; y < n; y++) {
                    if (y < x) L->values[x][y] = 0.0;
                    if (y == x) L->values[x][y] = 1.0;
                    if (y > x) U->values[x][y] = 0.0;
                }
            // One more zero at a random cell. It changes nothing when it lands below the diagonal,
            // where U is zero already.
            if (n >= 1) U->values[r.entier(0, n - 1)][r.entier(0, n - 1)] = 0.0;
            if (n >= 1) {
                const int k = r.entier(0, n - 1);
                U->values[k][k] = 0.0;
            }
            // Each cell sums at most n products of magnitude 9 or less, so at order 300 it stays
            // within 2700 and no rounding can hide the singularity. The shuffle that follows keeps
            // the matrix singular.
            Mat m(multiply(L.get(), U.get()));
            melanger(m);
            return m;
        }
        case 5: {
            Mat m = r.remplie(n, n, classe(r));
            // With its rows shuffled, the triangle generally has zeros where pivots are expected,
            // so the factorisation has to find the row exchanges that bring it back.
            const bool inf = r.entier(0, 1);
            for (int x = 0; x < n; x++)
                for (int y = 0; y < n; y++)
                    if (inf ? y < x : y > x) m->values[x][y] = 0.0;
            melanger(m);
            return m;
        }
        case 6: {
            Mat m = r.dominante(n, classe(r));
            // Up to three leading diagonal entries become tiny. 4.9e-324 is the smallest positive
            // double and its reciprocal overflows to infinity, so keeping it as a pivot would ruin
            // the result where a row exchange would not.
            for (int i = 0; i < n && i < 3; i++) m->values[i][i] = r.entier(0, 1) ? 1e-300 : 4.9e-324;
            return m;
        }
        case 7: return forme(r, n);
        default: return carree(r, n);
    }
}

// Right-hand sides for the solvers that take several: n rows and one to
// forty columns, sometimes none or the wrong number of rows.
Mat secondsMembres(Aleatoire &r, int n) {
    // Seven draws in ten give one to three columns, and one in ten gives up to 40, enough to pass
    // a block of 32 and leave a remainder.
    switch (r.entier(0, 9)) {
        case 0: return Mat(constructMatrice(0, n, 0.0));
        // The row count is off by 1 or 2 either way, clamped at 0. With n = 0 and a negative
        // offset it is therefore correct.
        case 1: return r.remplie(1, std::max(0, n + (r.entier(0, 1) ? 1 : -1) * r.entier(1, 2)), classe(r));
        case 2: return r.remplie(r.entier(2, 40), n, classe(r));
        default: return r.remplie(r.entier(1, 3), n, classe(r));
    }
}

// Stops at the first differing entry. Only the length of a is walked, so b must be at least as
// long; the caller builds both with the same size.
std::string comparerPermutations(const std::vector<int> &a, const std::vector<int> &b) {
    for (std::size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return "perm[" + std::to_string(i) + "]: " + std::to_string(a[i]) + " vs " + std::to_string(b[i]) + "\n";
    return "";
}

// Runs both implementations on the same inputs; results and stderr must be
// the same to the bit.
std::string comparerMessages(const std::string &ea, const std::string &eb) {
    // The whole texts are compared, so a missing, extra or reordered message counts as a
    // difference.
    return ea == eb ? "" : "stderr: library wrote \"" + ea + "\", reference wrote \"" + eb + "\"\n";
}

// Gives an empty string on equality, which lets callers join several comparisons with + and still
// read empty as agreement.
std::string comparerMatrices(const char *quoi, const matrice *a, const matrice *b, support::Nan nan) {
    ::testing::AssertionResult r = memesBits(a, b, nan);
    return r ? "" : std::string(quoi) + ": " + r.message() + "\n";
}

// Both callables work on the same input objects and the library goes first, so an input it
// modified would reach the reference changed. Each must return a matrix the caller owns, since a
// and b free it on return.
template <typename Lib, typename Ref>
std::string comparer(Lib lib, Ref ref) {
    Mat a, b;
    std::string ea = erreurs([&] { a.reset(lib()); });
    std::string eb = erreurs([&] { b.reset(ref()); });
    return comparerMessages(ea, eb) + comparerMatrices("result", a.get(), b.get(), support::Nan::quelconque);
}

// The counterpart of comparer for functions that return two matrices in a block. These are raw
// pointers, so they are freed by hand at the end.
template <typename Lib, typename Ref>
std::string comparerPaires(Lib lib, Ref ref) {
    matricePair a = nullptr, b = nullptr;
    std::string ea = erreurs([&] { a = lib(); });
    std::string eb = erreurs([&] { b = ref(); });
    std::string ecart = comparerMessages(ea, eb);
    // Exactly one missing pair is a difference in itself and the matrices are not looked at. Two
    // missing pairs agree, and then only the messages count.
    if ((a == nullptr) != (b == nullptr)) {
        ecart += std::string("result: ") + (a == nullptr ? "library" : "reference") + " gave none\n";
    } else if (a != nullptr) {
        ecart += comparerMatrices("first of the pair", a[0], b[0], support::Nan::quelconque);
        ecart += comparerMatrices("second of the pair", a[1], b[1], support::Nan::quelconque);
    }
    // Reached on every path, with null pointers too when a factorisation was refused, so freePair
    // has to accept null.
    reference::freePair(a);
    reference::freePair(b);
    return ecart;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. The lambdas capture nothing: a case depends only on the generator's state, and adding or
// removing a draw changes every later case from the same seed.
const std::vector<Operation> &operations() {
    static const std::vector<Operation> ops = {
        {"transpose",
         [](Aleatoire &r) -> std::string {
             Mat A = r.remplie(ordre(r), ordre(r), classe(r));
             Mat a(transpose(A.get())), b(reference::transpose(A.get()));
             // Transposing moves cells without arithmetic, so no new NaN can arise and the exact
             // mode is asked for. The other comparisons of matrices here use quelconque.
             return comparerMatrices("result", a.get(), b.get(), support::Nan::exact);
         }},
        {"multiply",
         [](Aleatoire &r) -> std::string {
             int m = ordre(r), p = ordre(r), n = ordre(r);
             // One case in five shifts the inner size by -2 to 2, which may still be 0. A has p
             // columns and B has pb rows, so the product is consistent only when they are equal.
             int pb = r.entier(0, 4) == 0 ? std::max(0, p + r.entier(-2, 2)) : p;
             // With two rows missing, 8 x 8 x 2 = 128 terms are absent at most, against 300 x 300
             // x 2 = 180000 at the largest order without this limit.
             if (pb < p) m = std::min(m, 8), n = std::min(n, 8);  // one message per missing term
             Mat A = r.remplie(p, m, classe(r));
             Mat B = r.remplie(n, pb, classe(r));
             return comparer([&] { return multiply(A.get(), B.get()); }, [&] { return reference::multiply(A.get(), B.get()); });
         }},
        {"triangle_tests",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             // Both predicates are asked about the same matrix, so a lower triangle also tests the
             // negative answer of isTriangSup, and the reverse.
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
             // Sized on n, the columns of L, so when forme gives L another number of rows, b can
             // fit one dimension and not the other.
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
             // Non-square shapes can come at any order here. One case in six is also held to order
             // 12 or less.
             Mat A = forme(r, r.entier(0, 5) == 0 ? std::min(n, 12) : n);
             return comparer([&] { return Cholesky(A.get()); }, [&] { return reference::Cholesky(A.get()); });
         }},
        {"ResolutionCholesky",
         [](Aleatoire &r) -> std::string {
             int n = ordre(r);
             Mat A = r.entier(0, 5) == 0 ? forme(r, std::min(n, 12)) : carree(r, n);
             // Sized on the rows of A, not on n, which may have been cut to 12 above. A wrong size
             // of b is thus drawn independently of a wrong shape of A.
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
             // carree rather than forme: the lines below write into p[0], so the factorisation has
             // to give a pair.
             Mat A = carree(r, n);
             matricePair p = nullptr;
             // The factors come from the reference, so both solves start from the same bits and a
             // difference comes from the solve alone. Running it inside erreurs keeps its messages
             // out of the comparison.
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
             // Table orders above 150 all fold onto 150.
             int n = std::min(ordre(r), 150);
             Mat A = r.entier(0, 9) == 0 ? forme(r, n) : carree(r, n);
             return comparer([&] { return inverse(A.get()); }, [&] { return reference::inverse(A.get()); });
         }},
        {"FactLUPivot",
         [](Aleatoire &r) -> std::string {
             Mat A = generale(r, ordre(r));
             // One entry per column of A, as generale can return a matrix whose row count differs.
             const std::size_t n = static_cast<std::size_t>(std::max(A->size_x, 0));
             // Untouched where the factorisation fails.
             std::vector<int> pa(n, -7), pb(n, -7);
             return comparerPaires([&] { return FactLUPivot(A.get(), pa.data()); },
                                   [&] { return reference::FactLUPivot(A.get(), pb.data()); }) +
                    comparerPermutations(pa, pb);
         }},
        {"FactLUPivot_is_FactLU_of_PA",
         [](Aleatoire &r) -> std::string {
             // A property of the library alone, without the reference: factoring with row
             // exchanges must give the same bits as applying the permutation first and factoring
             // without exchanges.
             int n = ordre(r);
             Mat A = generale(r, n);
             if (!isSquare(A.get())) return "";
             n = A->size_x;
             std::vector<int> perm(static_cast<std::size_t>(n));
             matricePair piv = nullptr;
             erreurs([&] { piv = FactLUPivot(A.get(), perm.data()); });
             // A refused matrix or an empty one leaves nothing to compare.
             if (piv == nullptr || n == 0) {
                 reference::freePair(piv);
                 return "";
             }
             Mat PA(constructMatrice(n, n, 0.0));
             // Row y of PA is row perm[y] of A: with perm = {2, 0, 1}, the first row of PA is the
             // third of A.
             for (int x = 0; x < n; x++)
                 for (int y = 0; y < n; y++) PA->values[x][y] = A->values[x][perm[static_cast<std::size_t>(y)]];
             matricePair lu = FactLU(PA.get());
             std::string ecart = comparerMatrices("L", piv[0], lu[0], support::Nan::quelconque) +
                                 comparerMatrices("U", piv[1], lu[1], support::Nan::quelconque);
             reference::freePair(piv);
             reference::freePair(lu);
             return ecart;
         }},
        {"resolutionLUPivot",
         [](Aleatoire &r) -> std::string {
             const int n = ordre(r);
             Mat A = generale(r, n);
             Mat b = secondsMembres(r, A->size_y);
             return comparer([&] { return resolutionLUPivot(A.get(), b.get()); },
                             [&] { return reference::resolutionLUPivot(A.get(), b.get()); });
         }},
        {"resolutionLUPivot2",
         [](Aleatoire &r) -> std::string {
             // At least 1, because an entry of perm is drawn from 0 to n - 1 below.
             const int n = std::max(1, ordre(r));
             Mat A = generale(r, n);
             if (!isSquare(A.get())) A = r.dominante(n, classe(r));
             std::vector<int> perm(static_cast<std::size_t>(n));
             matricePair p = nullptr;
             erreurs([&] { p = reference::FactLUPivot(A.get(), perm.data()); });
             // generale often gives singular matrices, for which there may be no pair. A dominant
             // matrix takes over so that the solve always has factors to work on.
             if (p == nullptr) {
                 A = r.dominante(n, classe(r));
                 p = reference::FactLUPivot(A.get(), perm.data());
             }
             // Four draws in thirteen damage one part of a valid factorisation, to compare how
             // both sides refuse it. At n = 1 three of them have nothing to damage and leave it
             // valid.
             switch (r.entier(0, 12)) {
                 case 0: if (n > 1) p[0]->values[1][0] = 1.0; break;   // not lower triangular
                 case 1: if (n > 1) p[1]->values[0][1] = -0.5; break;  // not upper triangular
                 // entier(-1, 0) gives -1, which is true and selects n, or 0, which selects -1:
                 // the nearest values outside 0 to n - 1 on either side.
                 case 2: perm[static_cast<std::size_t>(r.entier(0, n - 1))] = r.entier(-1, 0) ? n : -1; break;
                 // A repeated index stays in range, so a range check alone cannot catch it.
                 case 3: if (n > 1) perm[0] = perm[1]; break;
                 default: break;
             }
             Mat b = secondsMembres(r, n);
             std::string ecart = comparer([&] { return resolutionLUPivot2(p, perm.data(), b.get()); },
                                          [&] { return reference::resolutionLUPivot2(p, perm.data(), b.get()); });
             reference::freePair(p);
             return ecart;
         }},
        {"inversePivot",
         [](Aleatoire &r) -> std::string {
             Mat A = generale(r, std::min(ordre(r), 150));
             return comparer([&] { return inversePivot(A.get()); }, [&] { return reference::inversePivot(A.get()); });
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
             // The draws are the same, in the same order, as for trigGauss, so one generator state
             // gives both operations the same system.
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
