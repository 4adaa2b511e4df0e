// solveurs tests: the command-line solver run end to end in a directory of
// its own, its solutions read back with the strict reader and compared with
// the library's own results.
#include "support.h"

#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef SOLVEURS_PROGRAMME
#error "SOLVEURS_PROGRAMME must name the program under test"
#endif

namespace {

using support::Mat;

constexpr int kResolu = 0;
constexpr int kSansSolution = 1;
constexpr int kUsage = 2;
constexpr int kEntreeIllisible = 3;
constexpr int kEcritureImpossible = 4;

const std::string kVoirAide = "Voir « solveurs-resoudre --help ».\n";
const std::string kUsageLigne = "Usage : solveurs-resoudre [-m METHODE] [-f FORMAT] [-o SORTIE] A b\n";
const char *const kMethodes[] = {"cholesky", "lu", "gauss", "pivot"};

std::string refus(const std::string &methode) {
    return "[ERREUR] RESOLUTION IMPOSSIBLE PAR LA METHODE " + methode + "\n";
}

std::string nonFinie(const std::string &methode, const std::string &valeur, int ligne, int colonne) {
    return "[ERREUR] SOLUTION NON FINIE PAR LA METHODE " + methode + " : " + valeur + " en ligne " +
           std::to_string(ligne) + ", colonne " + std::to_string(colonne) + " de x, alors que A et b sont finis\n";
}

std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool existe(const std::string &chemin) {
    struct stat st {};
    return stat(chemin.c_str(), &st) == 0;
}

// The matrix text format, every cell at full precision.
std::string texte(const matrice *m) {
    std::string t = std::to_string(m->size_x) + " " + std::to_string(m->size_y) + "\n";
    char nombre[40];
    for (int y = 0; y < m->size_y; y++) {
        for (int x = 0; x < m->size_x; x++) {
            std::snprintf(nombre, sizeof nombre, "%s%.17g", x == 0 ? "" : " ", m->values[x][y]);
            t += nombre;
        }
        t += "\n";
    }
    return t;
}

// What the library gives for the method, called directly: the solvers that
// read one right-hand side are called once per column of b.
Mat direct(const std::string &methode, const matrice *A, const matrice *b) {
    if (methode == "pivot") return Mat(resolutionLUPivot(A, b));
    matrice *(*solveur)(const matrice *, const matrice *) noexcept =
        methode == "lu" ? resolutionLU : methode == "cholesky" ? ResolutionCholesky : ResolutionGauss;
    Mat x(constructMatrice(b->size_x, b->size_y, 0.0));
    Mat colonne(constructMatrice(1, b->size_y, 0.0));
    for (int j = 0; j < b->size_x; j++) {
        for (int i = 0; i < b->size_y; i++) colonne->values[0][i] = b->values[j][i];
        Mat xj(solveur(A, colonne.get()));
        if (!xj) return nullptr;
        for (int i = 0; i < b->size_y; i++) x->values[j][i] = xj->values[0][i];
    }
    return x;
}

Mat charger(const std::string &chemin) {
    char raison[512] = "";
    Mat m(chargerMatrice(chemin.c_str(), raison, sizeof raison));
    EXPECT_TRUE(m) << raison;
    return m;
}

struct Execution {
    int statut;
    std::string sortie, erreurs;
};

// A fresh working directory for the program and its files.
class ResoudreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/solveurs_resoudre_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier_ = modele;
    }
    void TearDown() override { std::system(("rm -rf '" + dossier_ + "'").c_str()); }

    std::string chemin(const std::string &nom) const { return dossier_ + "/" + nom; }

    void ecrire(const std::string &nom, const std::string &contenu) const {
        std::ofstream(chemin(nom), std::ios::binary | std::ios::trunc) << contenu;
    }

    // Runs the program in the directory; `entree` is its standard input,
    // `sortie` where its standard output goes (its own file when empty).
    Execution lancer(const std::string &arguments, const std::string &entree = "/dev/null",
                     const std::string &sortie = "") const {
        const std::string out = sortie.empty() ? chemin("stdout") : sortie;
        const std::string cmd = "cd '" + dossier_ + "' && '" SOLVEURS_PROGRAMME "' " + arguments + " < '" + entree +
                                "' > '" + out + "' 2> '" + chemin("stderr") + "'";
        const int s = std::system(cmd.c_str());
        return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, sortie.empty() ? lire(out) : "", lire(chemin("stderr"))};
    }

    std::string dossier_;
};

const std::string kSpd = "2 2\n4 2\n2 5\n";
const std::string kSpdDeuxSeconds = "2 2\n2 6\n7 9\n";
const std::string kSpdSolution = "2 2\n-0.25 0.75\n1.5 1.5\n";
const std::string kEchange = "2 2\n0 1\n1 0\n";  // LU without exchanges divides by its zero
const std::string kEchangeSecond = "1 2\n3\n5\n";

TEST_F(ResoudreTest, MethodsSolveSystemsWithAKnownSolution) {
    struct Cas { std::string nom, arguments, A, b, x; };
    std::vector<Cas> cas;
    for (const std::string m : kMethodes) {
        cas.push_back({m + "_two_right_hand_sides", "-m " + m, kSpd, kSpdDeuxSeconds, kSpdSolution});
        cas.push_back({m + "_negative_zero", "-m " + m, "1 1\n2\n", "1 1\n-0\n", "1 1\n-0\n"});
        cas.push_back({m + "_empty_system", "-m " + m, "0 0\n", "2 0\n", "2 0\n"});
    }
    cas.push_back({"pivot_exchanges_rows", "-m pivot", kEchange, kEchangeSecond, "1 2\n5\n3\n"});
    cas.push_back({"default_is_pivot", "", kEchange, kEchangeSecond, "1 2\n5\n3\n"});
    cas.push_back({"long_option", "--methode=gauss", kSpd, kSpdDeuxSeconds, kSpdSolution});
    cas.push_back({"options_after_paths", "A.mat b.mat -m lu --", kSpd, kSpdDeuxSeconds, kSpdSolution});
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        const bool chemins = c.arguments.find("A.mat") != std::string::npos;
        const Execution e = lancer(chemins ? c.arguments : c.arguments + " A.mat b.mat");
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, c.x);
    }
}

TEST_F(ResoudreTest, SolutionsReadBackToTheBitsOfTheLibrary) {
    struct Systeme { const char *nom; Mat A, b; };
    support::Aleatoire alea(support::graine());
    std::vector<Systeme> systemes;
    // Every class of value through a 1x1 system, a column each.
    systemes.push_back({"value_classes", support::lignes({{0.5}}),
                        support::lignes({{HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), -0.0, 4.9406564584124654e-324,
                                          0.1, 1.0 / 3.0, -1e300}})});
    systemes.push_back({"dense_order_7", alea.dominante(7), alea.remplie(3, 7)});
    systemes.push_back({"dense_order_40", alea.dominante(40), alea.remplie(2, 40)});
    for (const auto &s : systemes) {
        ecrire("A.mat", texte(s.A.get()));
        ecrire("b.mat", texte(s.b.get()));
        // The system exactly as the program reads it.
        const Mat A = charger(chemin("A.mat")), b = charger(chemin("b.mat"));
        ASSERT_TRUE(A && b);
        for (const std::string m : kMethodes) {
            SCOPED_TRACE(std::string(s.nom) + " " + m);
            std::remove(chemin("x.mat").c_str());
            const Execution e = lancer("-m " + m + " -o x.mat A.mat b.mat");
            ASSERT_EQ(e.statut, kResolu) << e.erreurs;
            EXPECT_EQ(e.erreurs, "");
            EXPECT_EQ(e.sortie, "");
            const Mat attendu = direct(m, A.get(), b.get());
            ASSERT_TRUE(attendu);
            const Mat x = charger(chemin("x.mat"));
            EXPECT_TRUE(support::memesBits(x.get(), attendu.get(), support::Nan::exact));
        }
    }
}

// A and b in any format the library writes, x in each format -f names: the
// same bits as the library's solution once read back.
TEST_F(ResoudreTest, EveryFormatInAndOut) {
    support::Aleatoire alea(support::graine());
    const Mat A = alea.dominante(9), b = alea.remplie(2, 9);
    const Mat attendu = direct("pivot", A.get(), b.get());
    ASSERT_TRUE(attendu);
    const struct {
        const char *nom;
        int valeur;
    } formats[] = {{"texte", SOLVEURS_FORMAT_TEXTE},
                   {"mm", SOLVEURS_FORMAT_MATRIX_MARKET},
                   {"mm-coordonnees", SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES},
                   {"npy", SOLVEURS_FORMAT_NPY}};
    for (const auto &entree : formats) {
        char raison[512] = "";
        ASSERT_EQ(ecrireMatrice(chemin("A").c_str(), A.get(), entree.valeur, raison, sizeof raison), 1) << raison;
        ASSERT_EQ(ecrireMatrice(chemin("b").c_str(), b.get(), entree.valeur, raison, sizeof raison), 1) << raison;
        for (const auto &sortie : formats) {
            SCOPED_TRACE(std::string(entree.nom) + " in, " + sortie.nom + " out");
            const Execution e = lancer(std::string("-f ") + sortie.nom + " -o x A b");
            ASSERT_EQ(e.statut, kResolu) << e.erreurs;
            EXPECT_EQ(e.erreurs, "");
            Mat x(chargerMatriceFormat(chemin("x").c_str(), sortie.valeur, raison, sizeof raison));
            ASSERT_TRUE(x) << raison;
            EXPECT_TRUE(support::memesBits(x.get(), attendu.get(), support::Nan::exact));
        }
    }
}

TEST_F(ResoudreTest, UnsolvableSystemsWriteNothing) {
    struct Cas { const char *nom; std::string methode, A, b, erreurs; };
    const std::string nonCarree = "3 2\n1 2 3\n4 5 6\n";
    const std::vector<Cas> cas = {
        {"not_square", "pivot", nonCarree, "1 2\n1\n1\n", "A non carrée\n" + refus("pivot")},
        // The solvers without pivoting would solve these after a mere warning.
        {"not_square_lu", "lu", "2 3\n1 0\n0 1\n1 1\n", "1 3\n1\n1\n1\n", "A non carrée\n" + refus("lu")},
        {"b_with_more_rows", "cholesky", kSpd, "1 3\n1\n2\n3\n",
         "A et b n'ont pas le même nombre de lignes.\n" + refus("cholesky")},
        {"b_with_fewer_rows", "gauss", kSpd, "1 1\n1\n", "A et b n'ont pas le même nombre de lignes.\n" + refus("gauss")},
        {"b_without_column", "lu", kSpd, "0 2\n", "b n'a aucune colonne.\n" + refus("lu")},
        {"singular", "pivot", "2 2\n1 2\n2 4\n", "1 2\n1\n1\n",
         "Matrice singulière : pivot nul à l'étape 1.\n" + refus("pivot")},
        {"null_pivot", "gauss", kEchange, kEchangeSecond, "Pivot nul\n" + refus("gauss")},
        {"zero_pivot_untested", "lu", kEchange, kEchangeSecond, nonFinie("lu", "-nan", 1, 1)},
        {"not_definite", "cholesky", "2 2\n-1 0\n0 1\n", "1 2\n1\n1\n", nonFinie("cholesky", "-nan", 1, 1)},
        {"overflow", "pivot", "1 1\n1e-300\n", "1 1\n1e300\n", nonFinie("pivot", "inf", 1, 1)},
        {"overflow_in_second_column", "lu", "2 2\n1e-300 0\n0 1\n", "2 2\n1 -1e300\n1 1\n",
         nonFinie("lu", "-inf", 1, 2)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        const Execution e = lancer("-m " + c.methode + " A.mat b.mat -o x.mat");
        EXPECT_EQ(e.statut, kSansSolution);
        EXPECT_EQ(e.erreurs, c.erreurs);
        EXPECT_EQ(e.sortie, "");
        EXPECT_FALSE(existe(chemin("x.mat")));
    }
}

TEST_F(ResoudreTest, NonFiniteDataGiveTheirNonFiniteSolution) {
    struct Cas { const char *nom; std::string methode, A, b, x; };
    const std::vector<Cas> cas = {
        // The finite column is solved as any other, the other carries its NaN.
        {"nan_in_one_column_of_b", "lu", kSpd, "2 2\n2 nan\n7 1\n", "2 2\n-0.25 nan\n1.5 nan\n"},
        {"infinity_in_b", "gauss", "1 1\n4\n", "1 1\n-inf\n", "1 1\n-inf\n"},
        {"nan_in_A", "pivot", "1 1\nnan\n", "1 1\n1\n", "1 1\nnan\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        const Execution e = lancer("-m " + c.methode + " A.mat b.mat");
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, c.x);
    }
}

TEST_F(ResoudreTest, UnreadableInputGivesTheReadersReason) {
    struct Fichier { const char *nom; std::string contenu; };
    // `arguments`: "@" stands for the directory, so that this process reads
    // the same paths; `refuse`: the file whose reason is expected, "-" for
    // standard input (stdin.mat).
    struct Cas { const char *nom; std::vector<Fichier> fichiers; std::string arguments, refuse; };
    const Fichier b{"b.mat", kSpdDeuxSeconds};
    const std::vector<Cas> cas = {
        {"missing_A", {b}, "@/A.mat @/b.mat", "A.mat"},
        {"missing_b", {{"A.mat", kSpd}}, "@/A.mat @/b.mat", "b.mat"},
        {"malformed_header", {{"A.mat", "deux deux\n"}, b}, "@/A.mat @/b.mat", "A.mat"},
        {"empty_file", {{"A.mat", ""}, b}, "@/A.mat @/b.mat", "A.mat"},
        {"text_in_body", {{"A.mat", kSpd}, {"b.mat", "1 2\n1\nun\n"}}, "@/A.mat @/b.mat", "b.mat"},
        {"missing_row", {{"A.mat", kSpd}, {"b.mat", "1 2\n1\n"}}, "@/A.mat @/b.mat", "b.mat"},
        {"directory", {b}, "@/dossier @/b.mat", "dossier"},
        {"malformed_standard_input", {{"stdin.mat", "2 2\n4 2\nx 5\n"}, b}, "- @/b.mat", "-"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        std::system(("rm -rf '" + dossier_ + "'/* && mkdir '" + chemin("dossier") + "'").c_str());
        for (const auto &f : c.fichiers) ecrire(f.nom, f.contenu);
        std::string arguments = c.arguments;
        for (std::size_t p; (p = arguments.find('@')) != std::string::npos;) arguments.replace(p, 1, dossier_);
        const bool entree = c.refuse == "-";
        const std::string nom = entree ? "<entrée standard>" : chemin(c.refuse);
        char raison[4096] = "";
        if (entree) {
            std::FILE *f = std::fopen(chemin("stdin.mat").c_str(), "r");
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(Mat(chargerMatriceFlux(f, nom.c_str(), raison, sizeof raison)));
            std::fclose(f);
        } else {
            EXPECT_FALSE(Mat(chargerMatrice(nom.c_str(), raison, sizeof raison)));
        }
        const Execution e = lancer(arguments, entree ? chemin("stdin.mat") : "/dev/null");
        EXPECT_EQ(e.statut, kEntreeIllisible);
        EXPECT_EQ(e.erreurs.rfind(nom, 0), 0u) << e.erreurs;
        EXPECT_EQ(e.erreurs, std::string(raison) + "\n");
        EXPECT_EQ(e.sortie, "");
    }
}

TEST_F(ResoudreTest, BadUsageIsRefusedBeforeAnyFileIsRead) {
    struct Cas { const char *nom; std::string arguments, erreur; };
    const std::vector<Cas> cas = {
        {"unknown_option", "-x A.mat b.mat", "[ERREUR] OPTION INCONNUE : -x\n"},
        {"unknown_option_in_a_cluster", "-hx A.mat b.mat", "[ERREUR] OPTION INCONNUE : -x\n"},
        {"unknown_long_option", "--inconnue A.mat b.mat", "[ERREUR] OPTION INCONNUE : --inconnue\n"},
        {"argument_to_help", "--help=oui", "[ERREUR] OPTION INCONNUE : --help=oui\n"},
        {"method_without_name", "A.mat b.mat -m", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION -m\n"},
        {"output_without_path", "A.mat b.mat --sortie", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION --sortie\n"},
        {"unknown_method", "-m qr A.mat b.mat", "[ERREUR] METHODE INCONNUE : qr (cholesky, lu, pivot ou gauss)\n"},
        {"unknown_format", "-f csv A.mat b.mat", "[ERREUR] FORMAT INCONNU : csv (texte, mm, mm-coordonnees ou npy)\n"},
        {"format_by_prefix", "--format=mm-coord A.mat b.mat",
         "[ERREUR] FORMAT INCONNU : mm-coord (texte, mm, mm-coordonnees ou npy)\n"},
        {"format_without_name", "A.mat b.mat -f", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION -f\n"},
        {"no_path", "", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"one_path", "A.mat", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"three_paths", "A.mat b.mat c.mat", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"standard_input_twice", "- -", "[ERREUR] A ET b NE PEUVENT ETRE TOUS DEUX L'ENTREE STANDARD\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const Execution e = lancer(c.arguments);
        EXPECT_EQ(e.statut, kUsage);
        EXPECT_EQ(e.erreurs, c.erreur + kVoirAide);
        EXPECT_EQ(e.sortie, "");
    }
}

TEST_F(ResoudreTest, HelpGoesToStandardOutput) {
    const Execution aide = lancer("--help");
    EXPECT_EQ(aide.statut, kResolu);
    EXPECT_EQ(aide.erreurs, "");
    EXPECT_EQ(aide.sortie.rfind(kUsageLigne, 0), 0u) << aide.sortie;
    // Whatever else the line holds, and before the files are looked for.
    for (const char *arguments : {"-h", "-m lu --help absent.mat", "absent.mat -h"}) {
        SCOPED_TRACE(arguments);
        const Execution e = lancer(arguments);
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, aide.sortie);
    }
}

TEST_F(ResoudreTest, StandardStreamsStandForADash) {
    struct Cas { const char *nom; std::string arguments, entree, sortie, fichier; };
    // `fichier`: what x.mat must hold afterwards (empty: no such file).
    const std::vector<Cas> cas = {
        {"A_from_standard_input", "- b.mat", "A.mat", kSpdSolution, ""},
        {"b_from_standard_input", "A.mat -", "b.mat", kSpdSolution, ""},
        {"dash_for_the_output", "-o - A.mat b.mat", "/dev/null", kSpdSolution, ""},
        {"output_file", "-o x.mat A.mat b.mat", "/dev/null", "", kSpdSolution},
        {"file_named_like_an_option", "-m cholesky -o x.mat -- A.mat -b", "/dev/null", "", kSpdSolution},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        std::remove(chemin("x.mat").c_str());
        ecrire("A.mat", kSpd);
        ecrire("b.mat", kSpdDeuxSeconds);
        ecrire("-b", kSpdDeuxSeconds);
        const Execution e = lancer(c.arguments, c.entree[0] == '/' ? c.entree : chemin(c.entree));
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, c.sortie);
        EXPECT_EQ(existe(chemin("x.mat")), !c.fichier.empty());
        if (!c.fichier.empty()) {
            EXPECT_EQ(lire(chemin("x.mat")), c.fichier);
        }
    }
}

TEST_F(ResoudreTest, LostOutputIsNotASuccess) {
    struct Cas { const char *nom; std::string arguments, sortie, erreurs; };
    const std::string disquePlein = "No space left on device\n";
    const std::vector<Cas> cas = {
        {"full_file", "-o /dev/full A.mat b.mat", "", "[ERREUR] ECRITURE IMPOSSIBLE SUR /dev/full : " + disquePlein},
        {"full_standard_output", "A.mat b.mat", "/dev/full",
         "[ERREUR] ECRITURE IMPOSSIBLE SUR la sortie standard : " + disquePlein},
        {"help_on_full_output", "--help", "/dev/full", "[ERREUR] ECRITURE IMPOSSIBLE SUR la sortie standard : " + disquePlein},
        {"missing_directory", "-o absent/x.mat A.mat b.mat", "",
         "[ERREUR] ECRITURE IMPOSSIBLE SUR absent/x.mat : No such file or directory\n"},
        {"output_is_a_directory", "-o . A.mat b.mat", "", "[ERREUR] ECRITURE IMPOSSIBLE SUR . : Is a directory\n"},
    };
    ecrire("A.mat", kSpd);
    ecrire("b.mat", kSpdDeuxSeconds);
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const Execution e = lancer(c.arguments, "/dev/null", c.sortie);
        EXPECT_EQ(e.statut, kEcritureImpossible);
        EXPECT_EQ(e.erreurs, c.erreurs);
    }
}

}  // namespace
