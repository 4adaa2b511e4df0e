// solveurs tests: what every function of the interface does with a null
// pointer, and where the library's messages go.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/utils.h>

#include <functional>
#include <string>
#include <vector>

#include "support.h"

using support::colonne;
using support::erreurs;
using support::lignes;
using support::Mat;

namespace {

std::string nul(const char *nom) { return std::string("[ERREUR] ARGUMENT NUL : ") + nom + "\n"; }

// Each call gives a null pointer for one argument: its message names the
// argument, and the call gives no result (null, 0 or 0.0) or does nothing.
TEST(NullArgumentTest, EveryFunctionSaysWhichAndGivesNothing) {
    Mat A = lignes({{4, 3}, {6, 3}}), b = colonne({1, 2});
    matrice *sansU[2] = {A.get(), nullptr}, *sansL[2] = {nullptr, A.get()};
    int perm[2] = {0, 1};
    struct Cas {
        const char *nom;
        std::function<bool()> appel;  // true when the call gave nothing
        std::string message;
    };
    auto aucun = [](matrice *m) {
        const bool vide = m == nullptr;
        freeMatrice(m);
        return vide;
    };
    auto aucunePaire = [](matricePair p) {
        if (p == nullptr) return true;
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
        return false;
    };
    const std::vector<Cas> cas = {
        {"copy", [&] { return aucun(copy(nullptr)); }, nul("base")},
        {"resetMatrice", [&] { resetMatrice(nullptr, 1.0); return true; }, nul("m")},
        {"isPosValide", [&] { return isPosValide(0, 0, nullptr) == 0; }, nul("m")},
        {"get", [&] { return get(0, 0, nullptr) == 0.0; }, nul("m")},
        {"set", [&] { return set(0, 0, 1.0, nullptr) == 0; }, nul("m")},
        {"getMath", [&] { return getMath(1, 1, nullptr) == 0.0; }, nul("m")},
        {"setMath", [&] { return setMath(1, 1, 1.0, nullptr) == 0; }, nul("m")},
        {"isSquare", [&] { return isSquare(nullptr) == 0; }, nul("m")},
        {"isTriangInf", [&] { return isTriangInf(nullptr) == 0; }, nul("m")},
        {"isTriangSup", [&] { return isTriangSup(nullptr) == 0; }, nul("m")},
        {"transpose", [&] { return aucun(transpose(nullptr)); }, nul("A")},
        {"multiply_A", [&] { return aucun(multiply(nullptr, A.get())); }, nul("A")},
        {"multiply_B", [&] { return aucun(multiply(A.get(), nullptr)); }, nul("B")},
        {"printMatrice", [&] { return support::sortie([] { printMatrice(nullptr); }).empty(); }, nul("m")},
        {"getLine", [&] { getLine(nullptr); return true; }, nul("fichier")},
        {"solinf_L", [&] { return aucun(solinf(nullptr, b.get())); }, nul("L")},
        {"solinf_b", [&] { return aucun(solinf(A.get(), nullptr)); }, nul("b")},
        {"solsup_L", [&] { return aucun(solsup(nullptr, b.get())); }, nul("L")},
        {"solsup_b", [&] { return aucun(solsup(A.get(), nullptr)); }, nul("b")},
        {"Cholesky", [&] { return aucun(Cholesky(nullptr)); }, nul("B")},
        {"ResolutionCholesky_A", [&] { return aucun(ResolutionCholesky(nullptr, b.get())); }, nul("A")},
        {"ResolutionCholesky_b", [&] { return aucun(ResolutionCholesky(A.get(), nullptr)); }, nul("b")},
        {"FactLU", [&] { return aucunePaire(FactLU(nullptr)); }, nul("A")},
        {"resolutionLU_A", [&] { return aucun(resolutionLU(nullptr, b.get())); }, nul("A")},
        {"resolutionLU_b", [&] { return aucun(resolutionLU(A.get(), nullptr)); }, nul("b")},
        {"resolutionLU2_pair", [&] { return aucun(resolutionLU2(nullptr, b.get())); }, nul("facto")},
        {"resolutionLU2_L", [&] { return aucun(resolutionLU2(sansL, b.get())); }, nul("L")},
        {"resolutionLU2_U", [&] { return aucun(resolutionLU2(sansU, b.get())); }, nul("U")},
        {"inverse", [&] { return aucun(inverse(nullptr)); }, nul("A")},
        {"trigGauss_A", [&] { return aucunePaire(trigGauss(nullptr, b.get())); }, nul("A0")},
        {"trigGauss_b", [&] { return aucunePaire(trigGauss(A.get(), nullptr)); }, nul("b0")},
        {"ResolutionGauss_A", [&] { return aucun(ResolutionGauss(nullptr, b.get())); }, nul("A")},
        {"ResolutionGauss_b", [&] { return aucun(ResolutionGauss(A.get(), nullptr)); }, nul("b")},
        {"FactLUPivot", [&] { return aucunePaire(FactLUPivot(nullptr, perm)); }, nul("A")},
        {"resolutionLUPivot", [&] { return aucun(resolutionLUPivot(A.get(), nullptr)); }, nul("b")},
        {"resolutionLUPivot2", [&] { return aucun(resolutionLUPivot2(sansU, perm, b.get())); }, nul("U")},
        {"inversePivot", [&] { return aucun(inversePivot(nullptr)); }, nul("A")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        bool rien = false;
        EXPECT_EQ(erreurs([&] { rien = c.appel(); }), c.message);
        EXPECT_TRUE(rien);
    }
    // As free(NULL): releasing nothing is no error.
    EXPECT_EQ(erreurs([] { freeMatrice(nullptr); }), "");
}

TEST(NullArgumentDeathTest, LoadFromFileEndsAsForAMissingFile) {
    EXPECT_EXIT(loadFromFile(nullptr), ::testing::ExitedWithCode(1), "\\[ERREUR\\] ARGUMENT NUL : file\n");
}

// The receiver gets exactly the bytes standard error would have received,
// and standard error gets nothing meanwhile; a null receiver restores it.
TEST(MessageReceiverTest, ReceivesWhatStandardErrorWould) {
    const std::vector<std::pair<const char *, std::function<void()>>> appels = {
        {"invalid cell", [] { Mat m = lignes({{1}}); get(3, 4, m.get()); }},
        {"no line feed", [] { Mat m = lignes({{1, 2, 3}, {4, 5, 6}}); freeMatrice(inverse(m.get())); }},
        {"pivot", [] { Mat A = lignes({{0, 1}, {1, 0}}); freeMatrice(ResolutionGauss(A.get(), colonne({1, 1}).get())); }},
        {"several", [] {
             Mat L = lignes({{1, 0}, {0, 1}});
             freeMatrice(solinf(L.get(), colonne({1, 2, 3}).get()));
             Mat m = lignes({{1}});
             set(-1, 0, 2.0, m.get());
         }},
        {"long", [] { Mat m = lignes({{1}}); for (int i = 0; i < 40; i++) get(1000000 + i, 2000000, m.get()); }},
    };
    for (const auto &a : appels) {
        SCOPED_TRACE(a.first);
        const std::string attendu = erreurs(a.second);
        ASSERT_FALSE(attendu.empty());
        std::string recu;
        setMessagerie([](void *contexte, const char *m) { *static_cast<std::string *>(contexte) += m; }, &recu);
        const std::string surErreur = erreurs(a.second);
        setMessagerie(nullptr, nullptr);
        EXPECT_EQ(recu, attendu);
        EXPECT_EQ(surErreur, "");
        EXPECT_EQ(erreurs(a.second), attendu);
    }
}

}  // namespace
