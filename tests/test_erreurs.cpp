// solveurs tests: the code every call leaves. Each refusal and each result
// that says why it is what it is, with its code, its step or position and
// its text through the receiver; codes kept per thread; the C++ handles'
// exceptions.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/solveurs.hpp>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

using support::colonne;
using support::lignes;
using support::Mat;

using support::Recus;
using support::recevoir;

// Runs library calls and compares the code each leaves, with its step, position and system error
// number, against a table. The calling thread's last code is shared state that the next library
// call can overwrite, so a result goes straight to donne, which copies the code into vu and only
// then frees the matrix. The table loop reads vu, or the library's own record when the call had
// nothing to free. The other tests cover reading the code, threads running together and the C++
// exceptions. A test that installs a message receiver puts the default back with
// setMessagerie(nullptr, nullptr).
struct Cas {
    const char *nom;
    // The call; true when it gave a result.
    std::function<bool()> appel;
    solveursErreur attendu;
    std::string texte;
};

// The code a call left, read before its result is released (a release is
// a call too, which clears it).
thread_local std::optional<solveursErreur> vu;

// Takes ownership of m, which garde frees on return, so the caller must not use the pointer
// afterwards. Null is accepted, and the code is recorded in that case too. detailErreur has to
// stay the first statement.
bool donne(matrice *m) {
    vu = detailErreur();
    Mat garde(m);
    return m != nullptr;
}

// The same for the calls that return two factors; the overload is chosen by the pointer's type.
bool donne(matricePair p) {
    vu = detailErreur();
    support::Paire garde(p);
    return p != nullptr;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a reader. A file already at that path is overwritten.
std::string fichierTemporaire(const char *nom, const std::string &contenu) {
    const std::string chemin = ::testing::TempDir() + nom;
    std::ofstream(chemin) << contenu;
    return chemin;
}

TEST(ErrorCodeTest, EveryRefusalAndEveryTellingResultLeavesItsCode) {
    const Mat carre = lignes({{4, 2}, {2, 5}});
    const Mat large = lignes({{1, 2, 3}, {4, 5, 6}});
    const Mat indefinie = lignes({{1, 2}, {2, 1}});
    const Mat echange = lignes({{0, 1}, {1, 0}});
    const Mat egales = lignes({{1, 2}, {2, 4}});
    const Mat superieureNulle = lignes({{1, 2}, {0, 0}});
    const Mat b = colonne({1, 2});
    const Mat b3 = colonne({1, 2, 3});
    const Mat sansColonne(constructMatrice(0, 2, 0.0));
    const Mat unite(id(2));
    const std::string malForme = fichierTemporaire("erreurs-mal-forme.mat", "2 2\n1 2\n3 x\n");
    const std::string absent = ::testing::TempDir() + "erreurs-absent/aucun.mat";
    int perm[2] = {0, 0};
    char raison[256];
    const auto deb = [](int code, int etape = 0) { return solveursErreur{code, etape, 0, 0, 0}; };
    const std::vector<Cas> cas = {
        {"constructMatrice, negative size", [&] { return donne(constructMatrice(-1, 2, 0.0)); },
         deb(SOLVEURS_TAILLE_INVALIDE), "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=-1 S_Y=2\n"},
        {"copy of null", [&] { return donne(copy(nullptr)); }, deb(SOLVEURS_ARGUMENT_NUL),
         "[ERREUR] ARGUMENT NUL : base\n"},
        {"get outside", [&] { return get(5, 1, carre.get()) == 0.0; }, {SOLVEURS_CASE_INVALIDE, 0, 1, 5, 0},
         "[ERREUR] ACCES A UNE CASE INVALIDE X=5 Y=1 S_X=2 S_Y=2\n"},
        {"setMath outside", [&] { return setMath(3, 1, 1.0, const_cast<matrice *>(carre.get())) == 1; },
         {SOLVEURS_CASE_INVALIDE, 0, 2, 0, 0}, "[ERREUR] ACCES A UNE CASE INVALIDE X=0 Y=2 S_X=2 S_Y=2\n"},
        {"solinf, not lower", [&] { return donne(solinf(large.get(), b.get())); }, deb(SOLVEURS_FORME),
         "L n'est pas triangulaire inférieure.\n"},
        {"solinf, extra rows of b: a result", [&] { return donne(solinf(unite.get(), b3.get())); }, deb(SOLVEURS_FORME),
         "L et b n'ont pas le même nombre de lignes.\n"},
        {"solsup, zero on the diagonal: a result", [&] { return donne(solsup(superieureNulle.get(), b.get())); },
         deb(SOLVEURS_SINGULIERE, 2), ""},
        {"Cholesky, not positive definite: the factor", [&] { return donne(Cholesky(indefinie.get())); },
         deb(SOLVEURS_NON_DEFINIE_POSITIVE, 2), ""},
        {"Cholesky, zero first diagonal: the factor", [&] { return donne(Cholesky(lignes({{0, 0}, {0, 1}}).get())); },
         deb(SOLVEURS_NON_DEFINIE_POSITIVE, 1), ""},
        {"ResolutionCholesky, not positive definite: x",
         [&] { return donne(ResolutionCholesky(indefinie.get(), b.get())); }, deb(SOLVEURS_NON_DEFINIE_POSITIVE, 2),
         ""},
        {"Cholesky, positive definite", [&] { return donne(Cholesky(carre.get())); }, deb(SOLVEURS_SUCCES), ""},
        {"FactLU, zero pivot: the factors", [&] { return donne(FactLU(echange.get())); }, deb(SOLVEURS_PIVOT_NUL, 1),
         ""},
        {"resolutionLU, zero pivot: x", [&] { return donne(resolutionLU(echange.get(), b.get())); },
         deb(SOLVEURS_PIVOT_NUL, 1), ""},
        {"inverse, zero pivot: the inverse", [&] { return donne(inverse(echange.get())); },
         deb(SOLVEURS_PIVOT_NUL, 1), ""},
        {"inverse, not square", [&] { return donne(inverse(large.get())); }, deb(SOLVEURS_FORME),
         "Matrice non carrée"},
        {"trigGauss, pivot below the threshold", [&] { return donne(trigGauss(echange.get(), b.get())); },
         deb(SOLVEURS_PIVOT_NUL, 1), "Pivot nul"},
        {"ResolutionGauss, a later pivot", [&] { return donne(ResolutionGauss(lignes({{1, 2, 3}, {2, 4, 5}, {1, 1, 1}}).get(), b3.get())); },
         deb(SOLVEURS_PIVOT_NUL, 2), "Pivot nul"},
        {"FactLUPivot, singular", [&] { return donne(FactLUPivot(egales.get(), perm)); }, deb(SOLVEURS_SINGULIERE, 2),
         "Matrice singulière : pivot nul à l'étape 1.\n"},
        {"FactLUPivot, not square", [&] { return donne(FactLUPivot(large.get(), perm)); }, deb(SOLVEURS_FORME),
         "A non carrée\n"},
        {"FactLUPivot, perm null", [&] { return donne(FactLUPivot(carre.get(), nullptr)); },
         deb(SOLVEURS_ARGUMENT_NUL), "[ERREUR] ARGUMENT NUL : perm\n"},
        {"resolutionLUPivot, rows of b", [&] { return donne(resolutionLUPivot(carre.get(), b3.get())); },
         deb(SOLVEURS_FORME), "A et b n'ont pas le même nombre de lignes.\n"},
        {"resolutionLUPivot, b without a column", [&] { return donne(resolutionLUPivot(carre.get(), sansColonne.get())); },
         deb(SOLVEURS_FORME), "b n'a aucune colonne.\n"},
        {"resolutionLUPivot2, not a permutation",
         [&] {
             support::Paire lu(FactLU(carre.get()));
             const int p[2] = {1, 1};
             return donne(resolutionLUPivot2(lu.get(), p, b.get()));
         },
         deb(SOLVEURS_PERMUTATION), "perm n'est pas une permutation des lignes 0 à 1.\n"},
        {"resolutionLUPivot, solved", [&] { return donne(resolutionLUPivot(echange.get(), b.get())); },
         deb(SOLVEURS_SUCCES), ""},
        {"chargerMatrice, no such file", [&] { return donne(chargerMatrice(absent.c_str(), raison, sizeof raison)); },
         {SOLVEURS_LECTURE, 0, 0, 0, ENOENT}, ""},
        {"chargerMatrice, malformed", [&] { return donne(chargerMatrice(malForme.c_str(), raison, sizeof raison)); },
         {SOLVEURS_FICHIER_MAL_FORME, 0, 3, 3, 0}, ""},
        {"chargerMatrice, null path", [&] { return donne(chargerMatrice(nullptr, raison, sizeof raison)); },
         deb(SOLVEURS_ARGUMENT_NUL), ""},
        {"chargerMatriceFormat, unknown format",
         [&] { return donne(chargerMatriceFormat(malForme.c_str(), 9, raison, sizeof raison)); },
         deb(SOLVEURS_FORMAT_INCONNU), ""},
        {"ecrireMatrice, no such directory",
         [&] { return ecrireMatrice(absent.c_str(), carre.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 1; },
         {SOLVEURS_ECRITURE, 0, 0, 0, ENOENT}, ""},
        {"ecrireMatrice, null matrix",
         [&] { return ecrireMatrice(malForme.c_str(), nullptr, SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 1; },
         deb(SOLVEURS_ARGUMENT_NUL), ""},
        {"setNombreFils, out of range", [&] { return setNombreFils(-1) == 1; }, deb(SOLVEURS_NOMBRE_FILS),
         "[ERREUR] NOMBRE DE FILS INVALIDE -1\n"},
    };
    Recus recus;
    setMessagerieCodee(recevoir, &recus);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A failure first: the call's own code replaces it.
        copy(nullptr);
        recus = Recus{};
        vu.reset();
        const bool resultat = c.appel();
        const solveursErreur e = vu.value_or(detailErreur());
        EXPECT_EQ(e.code, c.attendu.code) << nomErreur(e.code);
        EXPECT_EQ(e.etape, c.attendu.etape);
        EXPECT_EQ(e.ligne, c.attendu.ligne);
        EXPECT_EQ(e.colonne, c.attendu.colonne);
        EXPECT_EQ(e.systeme, c.attendu.systeme);
        EXPECT_EQ(recus.texte, c.texte);
        // The receiver is handed the code the call leaves with each message.
        for (int code : recus.codes) EXPECT_EQ(code, c.attendu.code);
        if (c.attendu.code == SOLVEURS_SUCCES) {
            EXPECT_TRUE(resultat);
        }
    }
    setMessagerie(nullptr, nullptr);
    setNombreFils(1);
}

TEST(ErrorCodeTest, ReadingTheCodeSetsNoneAndEveryCodeHasItsName) {
    copy(nullptr);
    EXPECT_EQ(derniereErreur(), SOLVEURS_ARGUMENT_NUL);
    EXPECT_EQ(detailErreur().code, SOLVEURS_ARGUMENT_NUL);
    EXPECT_STREQ(nomErreur(derniereErreur()), "SOLVEURS_ARGUMENT_NUL");
    EXPECT_EQ(derniereErreur(), SOLVEURS_ARGUMENT_NUL);
    std::set<std::string> noms;
    for (int c = SOLVEURS_SUCCES; c <= SOLVEURS_ARGUMENT_INVALIDE; c++) noms.insert(nomErreur(c));
    EXPECT_EQ(noms.size(), static_cast<std::size_t>(SOLVEURS_ARGUMENT_INVALIDE + 1));
    EXPECT_STREQ(nomErreur(SOLVEURS_SINGULIERE), "SOLVEURS_SINGULIERE");
    // Every code's name, as the header's table gives it (read from the
    // header itself, so that a code added or two names swapped show).
    std::ifstream entete(SOLVEURS_ENTETE_ERREURS);
    ASSERT_TRUE(entete.good()) << SOLVEURS_ENTETE_ERREURS;
    const std::string texte((std::istreambuf_iterator<char>(entete)), std::istreambuf_iterator<char>());
    int lus = 0;
    for (std::size_t i = texte.find("    SOLVEURS_"); i != std::string::npos; i = texte.find("    SOLVEURS_", i + 1)) {
        const std::size_t egal = texte.find(" = ", i), fin = texte.find('\n', i);
        if (egal == std::string::npos || egal > fin) continue;
        const std::string nom = texte.substr(i + 4, egal - i - 4);
        EXPECT_EQ(nomErreur(std::stoi(texte.substr(egal + 3))), nom);
        lus++;
    }
    EXPECT_EQ(lus, SOLVEURS_ARGUMENT_INVALIDE + 1) << "codes read from the header";
    EXPECT_STREQ(nomErreur(-1), "SOLVEURS_INCONNU");
    EXPECT_STREQ(nomErreur(SOLVEURS_ARGUMENT_INVALIDE + 1), "SOLVEURS_INCONNU");
    // A successful call clears it, even one that reports nothing ever.
    Mat m(id(2));
    EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES);
    copy(nullptr);
    freeMatrice(nullptr);
    EXPECT_EQ(derniereErreur(), SOLVEURS_SUCCES);
}

// Threads each make their own refusal over and over, all at once: each
// reads its own code, never another's.
TEST(ErrorCodeTest, EachThreadReadsItsOwnCode) {
    const Mat indefinie = lignes({{1, 2, 3}, {2, 1, 0}, {3, 0, 1}});
    const Mat large = lignes({{1, 2, 3}});
    const Mat echange = lignes({{0, 1}, {1, 0}});
    // Called from several threads at once, so it keeps no state.
    setMessagerie([](void *, const char *) {}, nullptr);
    struct Role {
        std::function<void()> appel;
        int code, etape;
    };
    const std::vector<Role> roles = {
        {[&] { donne(Cholesky(indefinie.get())); }, SOLVEURS_NON_DEFINIE_POSITIVE, 2},
        {[&] { donne(inverse(large.get())); }, SOLVEURS_FORME, 0},
        {[&] { donne(FactLU(echange.get())); }, SOLVEURS_PIVOT_NUL, 1},
        {[&] { donne(copy(nullptr)); }, SOLVEURS_ARGUMENT_NUL, 0},
        {[&] { donne(id(3)); }, SOLVEURS_SUCCES, 0},
    };
    // One counter per thread, so no two threads write the same element; they are read only after
    // the joins.
    std::vector<int> fautes(roles.size(), 0);
    std::vector<std::thread> fils;
    // r is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and only read, apart from fautes.
    for (std::size_t r = 0; r < roles.size(); r++)
        fils.emplace_back([&, r] {
            for (int i = 0; i < 20000; i++) {
                roles[r].appel();
                // vu is thread-local and each role ends in donne, so it is set here and holds this
                // thread's last call.
                const solveursErreur e = *vu;
                if (e.code != roles[r].code || e.etape != roles[r].etape) fautes[r]++;
            }
        });
    for (std::thread &t : fils) t.join();
    setMessagerie(nullptr, nullptr);
    for (std::size_t r = 0; r < roles.size(); r++) EXPECT_EQ(fautes[r], 0) << "role " << r;
}

TEST(ErrorCodeTest, HandlesThrowTheCodeTheyWereRefusedWith) {
    setMessagerie([](void *, const char *) {}, nullptr);
    const Mat egales = lignes({{1, 2}, {2, 4}});
    const Mat b = colonne({1, 2});
    try {
        // exiger throws on the refused result; reaching the next line means that it didn't.
        solveurs::exiger(resolutionLUPivot(egales.get(), b.get()));
        ADD_FAILURE() << "no exception";
    } catch (const solveurs::Erreur &e) {
        EXPECT_EQ(e.code(), SOLVEURS_SINGULIERE);
        EXPECT_EQ(e.etape(), 2);
        EXPECT_STREQ(e.what(), "SOLVEURS_SINGULIERE (étape 2)");
    }
    try {
        solveurs::exiger(solveurs::LUPivot(lignes({{1, 2, 3}}).get()));
        ADD_FAILURE() << "no exception";
    } catch (const solveurs::Erreur &e) {
        EXPECT_EQ(e.code(), SOLVEURS_FORME);
    }
    try {
        // The unnamed matrix is freed at the end of the whole statement, so its release can't
        // clear the code before exiger has run. The first pivot is 0 and trigGauss doesn't
        // exchange rows.
        solveurs::exiger(trigGauss(lignes({{0, 1}, {1, 1}}).get(), b.get()));
        ADD_FAILURE() << "no exception";
    } catch (const solveurs::Erreur &e) {
        EXPECT_EQ(e.code(), SOLVEURS_PIVOT_NUL);
    }
    setMessagerie(nullptr, nullptr);
    // A result is handed over, a handle that holds its factors too.
    const solveurs::Matrice x = solveurs::exiger(resolutionLUPivot(lignes({{0, 1}, {1, 0}}).get(), b.get()));
    // The matrix swaps the unknowns: x2 = 1 and x1 = 2.
    EXPECT_TRUE(support::cellules(x.get(), 1, 2, {{2}, {1}}));
    const solveurs::LUPivot lu = solveurs::exiger(solveurs::LUPivot(lignes({{0, 1}, {1, 0}}).get()));
    EXPECT_EQ(lu.erreur().code, SOLVEURS_SUCCES);
    // Row 1 holds the only nonzero entry of the first column, so it becomes the first pivot row.
    EXPECT_EQ(lu.perm()[0], 1);
}

}  // namespace
