// solveurs tests: each kernel that cuts its work among threads, called
// directly at shapes past every cut (seuils.h, from kernels/decoupe.h) and
// far cheaper than a solver of those orders: past two and four chunks of
// the product's columns (orders 2100 and 4148), every piece with its
// remainder. On 2, 3, 5, 8 threads and every processor, on both
// instruction sets, each call gives the bits of one thread on the
// processor's best.
#include <gtest/gtest.h>
#include <solveurs/matrices.h>
#include <solveurs/parallele.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jeux.h"
#include "kernels/noyaux.h"
#include "seuils.h"
#include "support.h"

namespace {

namespace k = solveurs::kernels;
using support::Mat;

// The outputs of a call, hashed bit by bit (the large ones would not fit
// twelve times over).
class Empreinte {
public:
    void ajouter(std::uint64_t u) { h_ = (h_ ^ u) * 1099511628211ull; }
    void ajouter(const double *v, long n) {
        for (long i = 0; i < n; i++) {
            std::uint64_t u;
            std::memcpy(&u, v + i, sizeof u);
            ajouter(u);
        }
    }
    void ajouter(const matrice *m) {
        for (int x = 0; x < m->size_x; x++) ajouter(m->values[x], m->size_y);
    }
    std::uint64_t valeur() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// A call on one table of kernels, its inputs prepared once; it writes only
// into what it makes itself.
using Appel = std::function<std::uint64_t(const k::Noyaux &)>;

struct Cas {
    const char *nom;
    std::function<Appel(support::Aleatoire &)> preparer;
};

std::shared_ptr<matrice> partagee(Mat m) { return std::shared_ptr<matrice>(m.release(), freeMatrice); }

std::shared_ptr<matrice> zeros(int sx, int sy) { return partagee(Mat(constructMatrice(sx, sy, 0.0))); }

// A triangle safe to divide by: its diagonal away from zero.
std::shared_ptr<matrice> diagonaleForte(support::Aleatoire &r, int n) {
    Mat m = r.remplie(n, n);
    for (int i = 0; i < n; i++) m->values[i][i] = 2.0 + r.uniforme(0.0, 1.0);
    return partagee(std::move(m));
}

Appel produit(support::Aleatoire &r, seuils::Forme f) {
    auto A = partagee(r.remplie(f.p, f.m)), B = partagee(r.remplie(f.n, f.p));
    return [=](const k::Noyaux &t) {
        auto C = zeros(f.n, f.m);
        EXPECT_TRUE(t.produit(f.m, f.n, f.p, A->values, B->values, C->values));
        Empreinte e;
        e.ajouter(C.get());
        return e.valeur();
    };
}

// LU with row exchanges in A's own place (the LAPACK routines'), m x n:
// the factors of the factorisation beside A, bit for bit.
Appel luEnPlace(support::Aleatoire &r, int m, int n) {
    auto A = partagee(r.remplie(n, m));
    return [=](const k::Noyaux &t) {
        Mat W(copy(A.get())), F(constructMatrice(n, m, 0.0));
        std::vector<int> pivots(static_cast<std::size_t>(m < n ? m : n)), perm(static_cast<std::size_t>(m));
        EXPECT_EQ(t.factoriserLUPivotEnPlace(m, n, W->values, pivots.data()), -1);
        EXPECT_EQ(t.factoriserLUPivotLapack(m, n, A->values, F->values, perm.data()), -1);
        EXPECT_TRUE(support::memesBits(W.get(), F.get(), support::Nan::exact));
        Empreinte e;
        e.ajouter(W.get());
        for (int p : pivots) e.ajouter(static_cast<std::uint64_t>(p));
        return e.valeur();
    };
}

// op(A) op(B) into C, its lower half only with `inferieur`.
Appel produitGeneral(support::Aleatoire &r, seuils::Forme f, bool At, bool Bt, bool inferieur) {
    auto A = partagee(At ? r.remplie(f.m, f.p) : r.remplie(f.p, f.m));
    auto B = partagee(Bt ? r.remplie(f.p, f.n) : r.remplie(f.n, f.p));
    return [=](const k::Noyaux &t) {
        auto C = zeros(f.n, f.m);
        EXPECT_TRUE(t.produitGeneral(f.m, f.n, f.p, A->values, At, B->values, Bt, C->values, inferieur));
        Empreinte e;
        e.ajouter(C.get());
        return e.valeur();
    };
}

// A (m rows, n columns) times a vector, or its transpose times one: pieces
// of kPieceVecteur entries of the result, enough entries for eight threads.
Appel produitVecteur(support::Aleatoire &r, int m, int n, bool transposee) {
    auto A = partagee(r.remplie(n, m));
    auto x = partagee(r.remplie(1, transposee ? m : n));
    return [=](const k::Noyaux &t) {
        std::vector<double> res(static_cast<std::size_t>(transposee ? n : m));
        t.produitVecteur(m, n, A->values, transposee, x->values[0], res.data());
        Empreinte e;
        e.ajouter(res.data(), static_cast<long>(res.size()));
        return e.valeur();
    };
}

// The residual in two doubles, by blocks of rows, with or without the
// trailing part of x.
Appel residu(support::Aleatoire &r, int n, bool queue) {
    auto A = partagee(r.remplie(n, n)), v = partagee(r.remplie(3, n));
    return [=](const k::Noyaux &t) {
        std::vector<double> res(static_cast<std::size_t>(n)), absolu(static_cast<std::size_t>(n));
        EXPECT_TRUE(t.residu(n, A->values, v->values[0], queue ? v->values[1] : nullptr, v->values[2], res.data(),
                             absolu.data()));
        Empreinte e;
        e.ajouter(res.data(), n);
        e.ajouter(absolu.data(), n);
        return e.valeur();
    };
}

// LU's cells split into L and U, by groups of columns.
Appel separer(support::Aleatoire &r, int n) {
    auto W = partagee(r.remplie(n, n));
    return [=](const k::Noyaux &t) {
        Mat U(copy(W.get())), L(constructMatrice(n, n, 0.0));
        t.separer(n, U->values, L->values);
        Empreinte e;
        e.ajouter(U.get());
        e.ajouter(L.get());
        return e.valeur();
    };
}

// The column operations: copies, the cells above the diagonal, row
// exchanges in every column.
Appel colonnes(support::Aleatoire &r, int m, int n) {
    auto A = partagee(r.remplie(n, m)), carre = partagee(r.remplie(n, n));
    std::vector<int> echanges(static_cast<std::size_t>(2 * m));
    for (int e = 0; e < m; e++) {
        echanges[static_cast<std::size_t>(2 * e)] = e;
        echanges[static_cast<std::size_t>(2 * e + 1)] = r.entier(e, m - 1);
    }
    return [=](const k::Noyaux &t) {
        auto B = zeros(n, m), D = zeros(n, n);
        t.copierColonnes(m, n, A->values, B->values);
        t.echangerLignes(n, B->values, m, echanges.data());
        t.copierAuDessus(n, carre->values, D->values);
        Empreinte e;
        e.ajouter(B.get());
        e.ajouter(D.get());
        return e.valeur();
    };
}

// op(A) X = B for many right-hand sides in place.
Appel triangulaire(support::Aleatoire &r, int n, int cols, bool inferieure, bool transposee, bool unite) {
    auto A = diagonaleForte(r, n), B = partagee(r.remplie(cols, n));
    return [=](const k::Noyaux &t) {
        Mat X(copy(B.get()));
        EXPECT_TRUE(t.resoudreTriangulaire(n, A->values, inferieure, transposee, unite, cols, X->values));
        Empreinte e;
        e.ajouter(X.get());
        return e.valeur();
    };
}

// The inverse from LU's cells, by blocks of right-hand sides.
Appel inverse(support::Aleatoire &r, int n, bool Lfini) {
    auto W = diagonaleForte(r, n);
    return [=](const k::Noyaux &t) {
        auto X = zeros(n, n);
        EXPECT_TRUE(t.inverserLU(n, W->values, X->values, Lfini));
        Empreinte e;
        e.ajouter(X.get());
        return e.valeur();
    };
}

// A solve by columns from LU's factors, through a permutation.
Appel resolutionColonnes(support::Aleatoire &r, int n, int cols) {
    auto L = diagonaleForte(r, n), U = diagonaleForte(r, n), B = partagee(r.remplie(cols, n));
    std::vector<int> perm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) perm[static_cast<std::size_t>(i)] = i;
    for (int i = n - 1; i > 0; i--) std::swap(perm[static_cast<std::size_t>(i)], perm[static_cast<std::size_t>(r.entier(0, i))]);
    return [=](const k::Noyaux &t) {
        auto X = zeros(cols, n);
        std::vector<double> pb(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        t.resoudreColonnes(n, perm.data(), cols, B->values, L->values, true, U->values, X->values, pb.data(), y.data());
        Empreinte e;
        e.ajouter(X.get());
        return e.valeur();
    };
}

// The tiled factorisations (W holds LU's sums, +0.0 on entry; Cholesky and
// the elimination work in place).
enum class Facto { lu, pivot, cholesky, gauss };

Appel factorisation(support::Aleatoire &r, int n, Facto genre) {
    auto A = partagee(genre == Facto::pivot ? r.remplie(n, n) : r.dominante(n));
    auto b = partagee(r.remplie(1, n));
    return [=](const k::Noyaux &t) {
        Empreinte e;
        Mat W(genre == Facto::lu || genre == Facto::pivot ? constructMatrice(n, n, 0.0) : copy(A.get()));
        Mat x(copy(b.get()));
        std::vector<int> perm(static_cast<std::size_t>(n));
        switch (genre) {
        case Facto::lu: EXPECT_TRUE(t.factoriserLU(n, A->values, W->values)); break;
        case Facto::pivot: EXPECT_EQ(t.factoriserLUPivot(n, A->values, W->values, perm.data()), -1); break;
        case Facto::cholesky: EXPECT_TRUE(t.factoriserCholesky(n, W->values, true)); break;
        case Facto::gauss: EXPECT_EQ(t.eliminer(n, W->values, x->values[0], 1e-300), -1); break;
        }
        e.ajouter(W.get());
        e.ajouter(x.get());
        for (int i : perm) e.ajouter(static_cast<std::uint64_t>(i));
        return e.valeur();
    };
}

// Eight threads' worth of work from each call below, at the least.
constexpr int kFilsMax = 8;
const double kTravailMax = kFilsMax * k::kTravailParFil;

// The orders past two and four chunks of the product's columns.
const int kDeuxChunks = seuils::produitAuDela(2).n;
const int kQuatreChunks = seuils::produitAuDela(4).n;
// Rows against columns: one side of a partial block of work, the other
// past chunks of columns, with cells enough for eight threads of the
// operations that move cells (a cell counting for 128 multiply-adds).
const int kLignes = seuils::produitAuDela(2).m;
// The solve of many right-hand sides: past two blocks of rows by part of
// a register tile, past four groups of columns by a partial one, with
// work for eight threads.
const int kOrdreDescente = 2 * seuils::kLignesDescente + 5;
const int kColonnesDescente = std::max(4 * seuils::kColonnesDescente + 5,
                                       static_cast<int>(2.0 * kTravailMax / (double(kOrdreDescente) * kOrdreDescente)) + 1);
// The factorisations: the first order with work for eight threads in
// Cholesky's tiles (the least work), then on to where the rows below the
// first panel make update chunks and a last piece of fewer rows than a
// register tile, which its chunk takes in.
int ordreTuiles() {
    int n = seuils::premierPartage(k::kSeuilTuiles, kFilsMax, [](double n) { return n * n * n / 6.0; });
    while ((n - k::kColonnesParBloc) % k::kLignesParTache != seuils::kLignesRegistre - 3) n++;
    return n;
}
// The inverse: the first order with work for eight threads past its
// threshold, then on to a partial block of right-hand sides.
int ordreInverse() {
    int n = seuils::premierPartage(k::kSeuilInverse, kFilsMax, [](double n) { return 2.0 * n * n * n / 3.0; });
    while (n % k::kSecondsMembres != 5) n++;
    return n;
}

const std::vector<Cas> &cas() {
    static const std::vector<Cas> tous = {
        {"ProductPastTwoChunks", [](support::Aleatoire &r) { return produit(r, seuils::produitAuDela(2)); }},
        {"ProductPastFourChunks", [](support::Aleatoire &r) { return produit(r, seuils::produitAuDela(4)); }},
        // Few rows for many terms: blocks of work shortened to give each
        // of eight threads one (hauteurBlocs).
        {"ProductOfFewRows", [](support::Aleatoire &r) { return produit(r, {300, 100, 6000}); }},
        // In place, left-looking: its blocks' products on the threads, the
        // last ones of few rows; tall and wide shapes too.
        {"LUPivotInPlace", [](support::Aleatoire &r) { return luEnPlace(r, 1500, 1500); }},
        {"LUPivotInPlaceTall", [](support::Aleatoire &r) { return luEnPlace(r, 1500, 700); }},
        {"LUPivotInPlaceWide", [](support::Aleatoire &r) { return luEnPlace(r, 700, 1500); }},
        {"ProductTransposedA",
         [](support::Aleatoire &r) { return produitGeneral(r, seuils::produitAuDela(2), true, false, false); }},
        {"ProductLowerHalf",
         [](support::Aleatoire &r) {
             return produitGeneral(r, {kDeuxChunks, kDeuxChunks, seuils::kTermesParChunk / 4 + 3}, false, true, true);
         }},
        {"VectorByRows", [](support::Aleatoire &r) { return produitVecteur(r, kQuatreChunks, kLignes, false); }},
        {"VectorByColumns", [](support::Aleatoire &r) { return produitVecteur(r, kLignes, kQuatreChunks, true); }},
        {"ResidualByRowBlocks", [](support::Aleatoire &r) { return residu(r, kQuatreChunks, false); }},
        {"ResidualWithTrailingPart", [](support::Aleatoire &r) { return residu(r, kQuatreChunks, true); }},
        {"SeparationByColumnGroups", [](support::Aleatoire &r) { return separer(r, 3 * k::kColonnesParChunk + 52); }},
        {"ColumnOperations", [](support::Aleatoire &r) { return colonnes(r, kLignes, kQuatreChunks); }},
        {"LowerSolveByColumnGroups",
         [](support::Aleatoire &r) { return triangulaire(r, kOrdreDescente, kColonnesDescente, true, false, false); }},
        {"UpperSolveByBlocks",
         [](support::Aleatoire &r) { return triangulaire(r, kOrdreDescente, kColonnesDescente, false, false, true); }},
        {"TransposedSolveByBlocks",
         [](support::Aleatoire &r) { return triangulaire(r, kOrdreDescente, kColonnesDescente, true, true, false); }},
        {"TiledLU", [](support::Aleatoire &r) { return factorisation(r, ordreTuiles(), Facto::lu); }},
        {"TiledLUPivot", [](support::Aleatoire &r) { return factorisation(r, ordreTuiles(), Facto::pivot); }},
        {"TiledCholesky", [](support::Aleatoire &r) { return factorisation(r, ordreTuiles(), Facto::cholesky); }},
        {"TiledElimination", [](support::Aleatoire &r) { return factorisation(r, ordreTuiles(), Facto::gauss); }},
        {"InverseByBlocks", [](support::Aleatoire &r) { return inverse(r, ordreInverse(), true); }},
        {"InverseByBlocksFromTheTop", [](support::Aleatoire &r) { return inverse(r, ordreInverse(), false); }},
        {"SolveByColumns",
         [](support::Aleatoire &r) {
             const int n = kLignes;
             return resolutionColonnes(r, n, seuils::colonnesPartagees(n, kFilsMax) + 3);
         }},
    };
    return tous;
}

class SharedKernelTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SharedKernelTest, EveryThreadCountAndInstructionSetKeepsOneThreadsBits) {
    const Cas &c = cas()[GetParam()];
    support::Aleatoire r(support::graine());
    const Appel appel = c.preparer(r);
    // The sets the processor has, widest first: one thread on the widest
    // is the reference.
    std::vector<const k::Noyaux *> tables;
    if (jeux::avx512()) tables.push_back(&k::avx512::table);
    if (jeux::avx2()) tables.push_back(&k::avx2::table);
    tables.push_back(&k::portable::table);
    const k::Noyaux &meilleure = *tables.front();
    ASSERT_EQ(setNombreFils(1), 1);
    const std::uint64_t un = appel(meilleure);
    std::vector<std::pair<const k::Noyaux *, int>> essais;
    for (int f : {2, 3, 5, 8, 0}) essais.emplace_back(&meilleure, f);
    for (std::size_t t = 1; t < tables.size(); t++)
        for (int f : {1, 2, 3, 5, 8, 0}) essais.emplace_back(tables[t], f);
    for (const auto &[table, fils] : essais) {
        ASSERT_EQ(setNombreFils(fils), 1);
        EXPECT_EQ(appel(*table), un) << c.nom << " on " << getNombreFils() << " threads (" << table->nom << ")";
    }
    setNombreFils(1);
}

// The product's shapes do reach a block of work for each of eight threads.
TEST(SharedKernelShapes, ProductsReachEveryThread) {
    for (int chunks : {2, 4}) {
        const seuils::Forme f = seuils::produitAuDela(chunks);
        EXPECT_GT(f.n, chunks * k::kColonnesParChunk);
        EXPECT_TRUE(seuils::produitPartage(f, kFilsMax)) << chunks;
    }
    EXPECT_TRUE(seuils::produitPartage(seuils::Forme{kDeuxChunks, kDeuxChunks, seuils::kTermesParChunk / 4 + 3},
                                       kFilsMax, true));
}

INSTANTIATE_TEST_SUITE_P(Cuts, SharedKernelTest, ::testing::Range<std::size_t>(0, cas().size()),
                         [](const ::testing::TestParamInfo<std::size_t> &i) { return std::string(cas()[i.param].nom); });

}  // namespace
