// solveurs tests: the command-line solver run end to end in a directory of
// its own, its solutions read back with the strict reader and compared with
// the library's own results.
#include "support.h"

#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/precision.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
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

// Exit statuses the tests expect. 0 also stands for the help and for an x written with warnings. 5
// comes with x written all the same, whereas 1 leaves both standard output and the -o file without
// x.
constexpr int kResolu = 0;
constexpr int kSansSolution = 1;
constexpr int kUsage = 2;
constexpr int kEntreeIllisible = 3;
constexpr int kEcritureImpossible = 4;
constexpr int kHorsTolerance = 5;

// Last line of each usage refusal; refuserLUsage appends it to the message a case expects.
const std::string kVoirAide = "Voir « solveurs-resoudre --help ».\n";
// Compared only with the start of the help, so the text after this line can change without
// touching the tests.
const std::string kUsageLigne = "Usage : solveurs-resoudre [-m METHODE] [-f FORMAT] [-o SORTIE] [-r] [-t TOLERANCE] A b\n";
// Each name is passed to -m, looked up by direct() and printed in the expected messages. A name
// added here also needs its branch in direct(), where an unknown one falls through to
// ResolutionGauss, and its place in the lists of methods the usage errors spell out.
const char *const kMethodes[] = {"cholesky", "lu", "gauss", "pivot", "raffinee"};

// Closing line of a refusal. The cases put the line explaining the cause before it, since standard
// error is compared whole and in order.
std::string refus(const std::string &methode) {
    return "[ERREUR] RESOLUTION IMPOSSIBLE PAR LA METHODE " + methode + "\n";
}

// Steps count from 1. kEchange has its zero in the first pivot, hence step 1. With rows (1 1 0),
// (1 1 1), (0 1 1) the first elimination leaves 1 - 1 = 0 as second pivot, hence step 2.
std::string pivotNul(int etape, const std::string &methode) {
    return "[ERREUR] PIVOT NUL A L'ETAPE " + std::to_string(etape) + ", RESOLUTION IMPOSSIBLE PAR LA METHODE " +
           methode + " (sans échange de lignes ; la méthode pivot en fait)\n";
}

// The step counts from 1 here too. A first entry of -1 fails at step 1. With rows (1e-17 1), (1 1)
// the first root exists, but the second is taken of 1 - 1/1e-17, about -1e17, which fails at step
// 2.
std::string nonDefinie(int etape) {
    return "[ERREUR] MATRICE NON DEFINIE POSITIVE : valeur négative ou nulle sous la racine à l'étape " +
           std::to_string(etape) + ", RESOLUTION IMPOSSIBLE PAR LA METHODE cholesky\n";
}

// The row and column count from 1, and `valeur` is the text as printed, sign included. For
// instance -1e300 divided by 1e-300 in the first row of b's second column overflows to "-inf" at
// row 1, column 2.
std::string nonFinie(const std::string &methode, const std::string &valeur, int ligne, int colonne) {
    return "[ERREUR] SOLUTION NON FINIE PAR LA METHODE " + methode + " : " + valeur + " en ligne " +
           std::to_string(ligne) + ", colonne " + std::to_string(colonne) + " de x, alors que A et b sont finis\n";
}

// A file that cannot be opened reads as the empty string, just like an empty one; existe() is what
// tells the two apart.
std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// True for a directory as well as for a file, since only the success of stat is looked at.
bool existe(const std::string &chemin) {
    struct stat st {};
    return stat(chemin.c_str(), &st) == 0;
}

// The matrix text format, every cell at full precision.
std::string texte(const matrice *m) {
    // The header gives the columns first, then the rows: "3 2" announces two lines of three
    // numbers. Storage is by column, values[x][y], so the outer loop below has to run over the
    // rows.
    std::string t = std::to_string(m->size_x) + " " + std::to_string(m->size_y) + "\n";
    // The longest number, such as -1.2345678901234567e-308, takes 24 characters; the separator and
    // the final zero bring it to 26.
    char nombre[40];
    for (int y = 0; y < m->size_y; y++) {
        for (int x = 0; x < m->size_x; x++) {
            // 17 significant digits are enough for a finite double to read back to the same bits.
            // With fewer, the program would solve a slightly different system from the one drawn.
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
    // These two take b whole, with all its columns, and need no loop.
    if (methode == "pivot") return Mat(resolutionLUPivot(A, b));
    if (methode == "raffinee") return Mat(resolutionRaffinee(A, b, nullptr, nullptr));
    // The three solvers share one signature, so a single pointer can hold the one chosen. Since
    // C++17 noexcept is part of the function type. Any name other than lu and cholesky ends on
    // ResolutionGauss.
    matrice *(*solveur)(const matrice *, const matrice *) noexcept =
        methode == "lu" ? resolutionLU : methode == "cholesky" ? ResolutionCholesky : ResolutionGauss;
    // x takes b's shape, which is right only because A is square in the systems passed here: the
    // rows of x are A's columns.
    Mat x(constructMatrice(b->size_x, b->size_y, 0.0));
    Mat colonne(constructMatrice(1, b->size_y, 0.0));
    for (int j = 0; j < b->size_x; j++) {
        for (int i = 0; i < b->size_y; i++) colonne->values[0][i] = b->values[j][i];
        Mat xj(solveur(A, colonne.get()));
        // One refused column makes the whole result null, so that callers cannot mistake a partly
        // filled x for the reference; they assert that it is not null.
        if (!xj) return nullptr;
        for (int i = 0; i < b->size_y; i++) x->values[j][i] = xj->values[0][i];
    }
    return x;
}

// Loads a matrix with the library's reader. ASSERT macros return void and cannot be used in a
// function with a result, so a failure is recorded with its reason and the null pointer is handed
// to the caller.
Mat charger(const std::string &chemin) {
    char raison[512] = "";
    Mat m(chargerMatrice(chemin.c_str(), raison, sizeof raison));
    EXPECT_TRUE(m) << raison;
    return m;
}

// What one run left behind. `sortie` stays empty when the caller sent standard output to a path of
// its own, so an empty string says nothing about the output in that case.
struct Execution {
    int statut;
    std::string sortie, erreurs;
};

// A fresh working directory for the program and its files.
class ResoudreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char modele[] = "/tmp/solveurs_resoudre_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier_ = modele;
    }
    // Removes the directory with all that the program and the tests put in it. The single quotes
    // suffice because the name comes from the template in SetUp, which holds none.
    void TearDown() override { std::system(("rm -rf '" + dossier_ + "'").c_str()); }

    // The absolute path, for this process, which does not change its own directory. The program
    // runs inside dossier_, so the command lines can use bare names.
    std::string chemin(const std::string &nom) const { return dossier_ + "/" + nom; }

    void ecrire(const std::string &nom, const std::string &contenu) const {
        // The temporary stream is closed at the end of the statement, so the contents are on file
        // before the program starts. Truncation matters because the cases of a table reuse the
        // same names.
        std::ofstream(chemin(nom), std::ios::binary | std::ios::trunc) << contenu;
    }

    // Runs the program in the directory; `entree` is its standard input,
    // `sortie` where its standard output goes (its own file when empty).
    Execution lancer(const std::string &arguments, const std::string &entree = "/dev/null",
                     const std::string &sortie = "") const {
        // By default standard output goes to a file beside the matrices, overwritten at each run
        // and read back once the program has ended.
        const std::string out = sortie.empty() ? chemin("stdout") : sortie;
        // The shell changes directory first, so relative redirections would resolve inside
        // dossier_; callers pass absolute paths. `arguments` is left unquoted for the shell to
        // split, hence the quotes that some cases put around words holding a space or nothing at
        // all.
        const std::string cmd = "cd '" + dossier_ + "' && '" SOLVEURS_PROGRAMME "' " + arguments + " < '" + entree +
                                "' > '" + out + "' 2> '" + chemin("stderr") + "'";
        const int s = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code. If the shell did not exit normally
        // the result is -1, which equals none of the expected statuses and so fails the test.
        return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, sortie.empty() ? lire(out) : "", lire(chemin("stderr"))};
    }

    // Bad usage: its message, the pointer to the help, status 2, no output.
    void refuserLUsage(const std::string &arguments, const std::string &erreur) const {
        // Standard error is compared whole: a warning printed before the refusal, or a second
        // error after it, fails as well.
        const Execution e = lancer(arguments);
        EXPECT_EQ(e.statut, kUsage);
        EXPECT_EQ(e.erreurs, erreur + kVoirAide);
        EXPECT_EQ(e.sortie, "");
    }

    // Absolute and without a final slash; set by SetUp before each test, so no two tests share
    // files.
    std::string dossier_;
};

// Symmetric and positive definite, so that cholesky can take it too. Its factor has the entries 2,
// 1 and 2, and elimination uses the multiplier 0.5, so every step is exact and the methods print
// the same text. First column: 4 * -0.25 + 2 * 1.5 = 2 and 2 * -0.25 + 5 * 1.5 = 7.
const std::string kSpd = "2 2\n4 2\n2 5\n";
const std::string kSpdDeuxSeconds = "2 2\n2 6\n7 9\n";
const std::string kSpdSolution = "2 2\n-0.25 0.75\n1.5 1.5\n";
const std::string kEchange = "2 2\n0 1\n1 0\n";  // LU without exchanges divides by its zero
// Exchanging the rows of kEchange gives the identity, so x is this column upside down: 5, then 3.
const std::string kEchangeSecond = "1 2\n3\n5\n";

// Without -o the solution goes to standard output, where it is compared as text: the layout, the
// shortness of the numbers and the sign of zero are checked along with the values.
TEST_F(ResoudreTest, MethodsSolveSystemsWithAKnownSolution) {
    struct Cas { std::string nom, arguments, A, b, x; };
    std::vector<Cas> cas;
    for (const std::string m : kMethodes) {
        cas.push_back({m + "_two_right_hand_sides", "-m " + m, kSpd, kSpdDeuxSeconds, kSpdSolution});
        // -0 / 2 is -0. Adding +0 to it anywhere on the way would give +0 and print "0", which the
        // comparison as text catches and a comparison of numbers would not.
        cas.push_back({m + "_negative_zero", "-m " + m, "1 1\n2\n", "1 1\n-0\n", "1 1\n-0\n"});
        // Order 0 with two right-hand sides is solved, not refused: the answer is a header with
        // two columns and no rows. A b without columns is refused instead, as the b_without_column
        // case further down shows.
        cas.push_back({m + "_empty_system", "-m " + m, "0 0\n", "2 0\n", "2 0\n"});
    }
    cas.push_back({"pivot_exchanges_rows", "-m pivot", kEchange, kEchangeSecond, "1 2\n5\n3\n"});
    cas.push_back({"default_is_pivot", "", kEchange, kEchangeSecond, "1 2\n5\n3\n"});
    cas.push_back({"long_option", "--methode=gauss", kSpd, kSpdDeuxSeconds, kSpdSolution});
    // The paths are already among the arguments here, and "--" closes the options with nothing
    // after it.
    cas.push_back({"options_after_paths", "A.mat b.mat -m lu --", kSpd, kSpdDeuxSeconds, kSpdSolution});
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        // A case that names A.mat itself must not get the two paths appended again, which would
        // make four.
        const bool chemins = c.arguments.find("A.mat") != std::string::npos;
        const Execution e = lancer(chemins ? c.arguments : c.arguments + " A.mat b.mat");
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, c.x);
    }
}

TEST_F(ResoudreTest, SolutionsReadBackToTheBitsOfTheLibrary) {
    struct Systeme { const char *nom; Mat A, b; };
    // The order-1 system multiplies each entry of b by two, which is exact, so each value stays in
    // its class: the smallest subnormal stays subnormal, and -1e300 becomes -2e300, far from
    // overflow.
    support::Aleatoire alea(support::graine());
    std::vector<Systeme> systemes;
    // Every class of value through a 1x1 system, a column each.
    systemes.push_back({"value_classes", support::lignes({{0.5}}),
                        support::lignes({{HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), -0.0, 4.9406564584124654e-324,
                                          0.1, 1.0 / 3.0, -1e300}})});
    // Each method must accept these matrices, since status 0 is asserted for all of kMethodes,
    // including those that exchange no rows and cholesky, which needs a positive definite matrix.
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
            // Otherwise a run that exits with 0 but writes nothing would be compared with the file
            // of the previous method, and would pass whenever the two agree.
            std::remove(chemin("x.mat").c_str());
            const Execution e = lancer("-m " + m + " -o x.mat A.mat b.mat");
            // The infinities and NaNs in b do not change the status: a non-finite x is refused
            // only when A and b are both finite.
            ASSERT_EQ(e.statut, kResolu) << e.erreurs;
            EXPECT_EQ(e.erreurs, "");
            EXPECT_EQ(e.sortie, "");
            // Computed from the matrices read back, not from those drawn: text keeps neither the
            // payload of a NaN nor anything else beyond its digits, so both sides must start from
            // the same reading.
            const Mat attendu = direct(m, A.get(), b.get());
            ASSERT_TRUE(attendu);
            const Mat x = charger(chemin("x.mat"));
            EXPECT_TRUE(support::memesBits(x.get(), attendu.get(), support::Nan::exact));
        }
    }
}

// A and b in any format the library writes, x in each format -f names: the
// same bits as the library's solution once read back, and the very bytes
// the library's writer gives it in that format (its banner and layout).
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
            ASSERT_EQ(ecrireMatrice(chemin("x_attendu").c_str(), attendu.get(), sortie.valeur, raison, sizeof raison), 1)
                << raison;
            EXPECT_EQ(lire(chemin("x")), lire(chemin("x_attendu")));
        }
    }
}

TEST_F(ResoudreTest, UnsolvableSystemsWriteNothing) {
    // `erreurs` is the whole of standard error: the line giving the cause where there is one, then
    // the program's own line.
    struct Cas { const char *nom; std::string methode, A, b, erreurs; };
    // Three columns and two rows, as the header puts the columns first.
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
        {"singular_refined", "raffinee", "2 2\n1 2\n2 4\n", "1 2\n1\n1\n",
         "Matrice singulière : pivot nul à l'étape 1.\n" + refus("raffinee")},
        {"null_pivot", "gauss", kEchange, kEchangeSecond, "Pivot nul\n" + pivotNul(1, "gauss")},
        {"zero_pivot_untested", "lu", kEchange, kEchangeSecond, pivotNul(1, "lu")},
        {"zero_pivot_at_second_step", "lu", "3 3\n1 1 0\n1 1 1\n0 1 1\n", "1 3\n1\n1\n1\n", pivotNul(2, "lu")},
        {"not_definite", "cholesky", "2 2\n-1 0\n0 1\n", "1 2\n1\n1\n", nonDefinie(1)},
        {"not_definite_at_second_step", "cholesky", "2 2\n1e-17 1\n1 1\n", "1 2\n1\n2\n", nonDefinie(2)},
        {"overflow", "pivot", "1 1\n1e-300\n", "1 1\n1e300\n", nonFinie("pivot", "inf", 1, 1)},
        {"overflow_in_second_column", "lu", "2 2\n1e-300 0\n0 1\n", "2 2\n1 -1e300\n1 1\n",
         nonFinie("lu", "-inf", 1, 2)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        // The option comes after the paths here, so this also checks that -o is honoured in that
        // position.
        const Execution e = lancer("-m " + c.methode + " A.mat b.mat -o x.mat");
        EXPECT_EQ(e.statut, kSansSolution);
        EXPECT_EQ(e.erreurs, c.erreurs);
        EXPECT_EQ(e.sortie, "");
        // No case may create x.mat, so none removes it beforehand; once one has written it, the
        // cases after it fail too.
        EXPECT_FALSE(existe(chemin("x.mat")));
    }
}

// The counterpart of the overflow cases above: when the data already hold a NaN or an infinity, a
// non-finite x is their answer and ends with status 0. In the first case the NaN sits in one entry
// of the second column, and elimination then substitution carry it to both entries of that column
// of x.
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

// What the program tells of x besides writing it: the warnings, the report
// (-r), the tolerance (-t) and its status. `erreurs` is matched line by line
// against patterns, so that the figures the report computes are checked
// where they are known and their form elsewhere.
TEST_F(ResoudreTest, WarningsReportAndToleranceTellHowFarXCanBeTrusted) {
    // `lignes` holds one pattern for each line of standard error, in order; an empty list demands
    // silence. An empty `x` leaves the digits of the solution unchecked.
    struct Cas { const char *nom; std::string arguments, A, b, x; int statut; std::vector<std::string> lignes; };
    // Without exchanges the multiplier is 1e17, and both 1 - 1e17 and 2 - 1e17 round to -1e17. So
    // x2 = 1, then x1 = (1 - 1) / 1e-17 = 0, where the true solution is close to (1, 1). The
    // second row is left with 2 - 1 = 1, against 2 + 0 + 1 = 3: a backward error of 0.333. The
    // condition number is 2 * 2 = 4, and the estimated bound 4 * 0.333 is reported as 1, its
    // ceiling.
    const std::string kPetitPivot = "2 2\n1e-17 1\n1 1\n", kPetitPivotB = "1 2\n1\n2\n";
    // The last entry is 1 + 2^-52, so the determinant is 2^-52. The 1-norm of A is about 2 and
    // that of its inverse about 2 * 2^52, which makes 2^54, or 1.8e16.
    const std::string kPresqueSinguliere = "2 2\n1 1\n1 1.0000000000000002\n";
    // One digit, three decimals and a two-digit exponent, without a sign: a negative figure, a NaN
    // or an infinity does not match.
    const std::string nombre = "[0-9]\\.[0-9]{3}e[-+][0-9]{2}";
    // The part common to all methods. What follows tells where the bound comes from: `estimee` for
    // the plain methods, the number of refinement steps for raffinee.
    const std::string colonne = "colonne 1 : résidu " + nombre + ", erreur arrière " + nombre + ", borne de l'erreur " +
                                nombre;
    const std::string estimee = " \\(estimée : conditionnement fois erreur arrière\\)";
    // Spelled out to the end of the line, because the match below covers whole lines.
    const std::string singuliere = "\\[AVERTISSEMENT\\] MATRICE SINGULIERE A LA PRECISION DE TRAVAIL : "
                                   "conditionnement estimé 1\\.8e\\+16, aucun chiffre de x n'est sûr";
    const std::vector<Cas> cas = {
        // Without row exchanges x = (0, 1) for (1, 1): a third of b is left.
        {"lu_unstable", "-m lu", kPetitPivot, kPetitPivotB, "1 2\n0\n1\n", kResolu,
         {"\\[AVERTISSEMENT\\] ERREUR ARRIERE DE 0\\.333 PAR LA METHODE lu, colonne 1 de x : x ne résout "
          "pas le système à la précision de travail \\(la méthode pivot échange les lignes\\)"}},
        {"lu_unstable_reported", "-m lu -r", kPetitPivot, kPetitPivotB, "1 2\n0\n1\n", kResolu,
         {"rapport de la méthode lu, conditionnement estimé 4\\.000e\\+00 \\(1-norme\\)",
          "\\[AVERTISSEMENT\\] ERREUR ARRIERE DE 0\\.333 PAR LA METHODE lu, colonne 1 de x : .*",
          "colonne 1 : résidu 1\\.000e\\+00, erreur arrière 3\\.333e-01, borne de l'erreur 1\\.000e\\+00" + estimee}},
        {"pivot_reported", "-r", kPetitPivot, kPetitPivotB, "1 2\n1\n1\n", kResolu,
         {"rapport de la méthode pivot, conditionnement estimé 4\\.000e\\+00 \\(1-norme\\)", colonne + estimee}},
        {"refined_reported", "-m raffinee --rapport", kPetitPivot, kPetitPivotB, "1 2\n1\n1\n", kResolu,
         {"rapport de la méthode raffinee, conditionnement estimé 4\\.000e\\+00 \\(1-norme\\)",
          colonne + " \\(étapes de raffinement : [1-9]\\)"}},
        {"one_line_per_column", "-r -m cholesky", kSpd, kSpdDeuxSeconds, kSpdSolution, kResolu,
         {"rapport de la méthode cholesky, .*", colonne + estimee,
          "colonne 2 : résidu " + nombre + ", erreur arrière " + nombre + ", borne .*"}},
        {"singular_in_practice", "", kPresqueSinguliere, kPetitPivotB, "", kResolu, {singuliere}},
        {"singular_in_practice_refined", "-m raffinee", kPresqueSinguliere, kPetitPivotB, "", kResolu, {singuliere}},
        {"within_tolerance", "-m raffinee -t 1e-10", kPetitPivot, kPetitPivotB, "1 2\n1\n1\n", kResolu, {}},
        {"beyond_tolerance", "-m raffinee -t 1e-20", kPetitPivot, kPetitPivotB, "1 2\n1\n1\n", kHorsTolerance,
         {"\\[ERREUR\\] BORNE DE L'ERREUR [0-9.e-]+ AU-DELA DE LA TOLERANCE 1e-20, colonne 1 de x"}},
        {"estimate_beyond_tolerance", "--tolerance=0.5 -m lu", kPetitPivot, kPetitPivotB, "1 2\n0\n1\n",
         kHorsTolerance,
         {"\\[AVERTISSEMENT\\] ERREUR ARRIERE DE 0\\.333 .*",
          "\\[ERREUR\\] BORNE DE L'ERREUR 1 AU-DELA DE LA TOLERANCE 0\\.5, colonne 1 de x"}},
        {"singular_beyond_tolerance", "-t 1e-3", kPresqueSinguliere, kPetitPivotB, "", kHorsTolerance,
         {singuliere, "\\[ERREUR\\] BORNE DE L'ERREUR 1 AU-DELA DE LA TOLERANCE 0\\.001, colonne 1 de x"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire("A.mat", c.A);
        ecrire("b.mat", c.b);
        const Execution e = lancer(c.arguments + " A.mat b.mat");
        EXPECT_EQ(e.statut, c.statut) << e.erreurs;
        // For the nearly singular matrix no digit of x is certain, so the case only requires that
        // some x was written.
        if (!c.x.empty()) {
            EXPECT_EQ(e.sortie, c.x);
        }
        // x is written whatever its bound.
        EXPECT_NE(e.sortie, "");
        // getline yields no extra empty line after the last newline, so the count is that of the
        // messages printed.
        std::vector<std::string> lignes;
        std::istringstream flux(e.erreurs);
        for (std::string l; std::getline(flux, l);) lignes.push_back(l);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(lignes.size(), c.lignes.size()) << e.erreurs;
        // regex_match must cover the whole line, so trailing text fails unless the pattern ends
        // with ".*".
        for (std::size_t i = 0; i < lignes.size(); i++)
            EXPECT_TRUE(std::regex_match(lignes[i], std::regex(c.lignes[i]))) << lignes[i] << "\n  against " << c.lignes[i];
    }
}

// The expected text is not written out: the library's reader is called on the same path, and the
// program must print that reason unchanged, followed by a newline.
TEST_F(ResoudreTest, UnreadableInputGivesTheReadersReason) {
    struct Fichier { const char *nom; std::string contenu; };
    // `arguments`: "@" stands for the directory, so that this process reads
    // the same paths; `refuse`: the file whose reason is expected, "-" for
    // standard input (stdin.mat).
    struct Cas { const char *nom; std::vector<Fichier> fichiers; std::string arguments, refuse; };
    // A well-formed b, so that the failure can only come from the file named by `refuse`.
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
        // Starts each case from an empty directory, since a file left by the previous one would
        // stand in for the missing ones. The star is outside the quotes for the shell to expand
        // it. The empty subdirectory serves the case that gives a directory as A.
        std::system(("rm -rf '" + dossier_ + "'/* && mkdir '" + chemin("dossier") + "'").c_str());
        for (const auto &f : c.fichiers) ecrire(f.nom, f.contenu);
        std::string arguments = c.arguments;
        // Searches from the start each time, and ends because the directory's name holds no "@".
        for (std::size_t p; (p = arguments.find('@')) != std::string::npos;) arguments.replace(p, 1, dossier_);
        const bool entree = c.refuse == "-";
        // The name under which the reasons about standard input are expected to begin; it is
        // passed to the reader below so that both texts agree.
        const std::string nom = entree ? "<entrée standard>" : chemin(c.refuse);
        char raison[4096] = "";
        if (entree) {
            // This reader takes a stream already open, as the program has with its standard input,
            // and the test closes it itself afterwards.
            std::FILE *f = std::fopen(chemin("stdin.mat").c_str(), "r");
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(Mat(chargerMatriceFlux(f, nom.c_str(), raison, sizeof raison)));
            std::fclose(f);
        } else {
            EXPECT_FALSE(Mat(chargerMatrice(nom.c_str(), raison, sizeof raison)));
        }
        const Execution e = lancer(arguments, entree ? chemin("stdin.mat") : "/dev/null");
        EXPECT_EQ(e.statut, kEntreeIllisible);
        // rfind from position 0 looks only at the beginning. The equality below would also hold if
        // the reader left the file's name out of its reason on both sides; this check would not.
        EXPECT_EQ(e.erreurs.rfind(nom, 0), 0u) << e.erreurs;
        EXPECT_EQ(e.erreurs, std::string(raison) + "\n");
        EXPECT_EQ(e.sortie, "");
    }
}

// Neither A.mat nor b.mat exists in this test. A program that opened them before checking its
// arguments would end with status 3 instead of 2.
TEST_F(ResoudreTest, BadUsageIsRefusedBeforeAnyFileIsRead) {
    struct Cas { std::string nom, arguments, erreur; };
    std::vector<Cas> cas = {
        {"unknown_option", "-x A.mat b.mat", "[ERREUR] OPTION INCONNUE : -x\n"},
        {"unknown_option_in_a_cluster", "-hx A.mat b.mat", "[ERREUR] OPTION INCONNUE : -x\n"},
        {"unknown_long_option", "--inconnue A.mat b.mat", "[ERREUR] OPTION INCONNUE : --inconnue\n"},
        {"argument_to_help", "--help=oui", "[ERREUR] OPTION INCONNUE : --help=oui\n"},
        {"method_without_name", "A.mat b.mat -m", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION -m\n"},
        {"output_without_path", "A.mat b.mat --sortie", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION --sortie\n"},
        {"unknown_method", "-m qr A.mat b.mat", "[ERREUR] METHODE INCONNUE : qr (cholesky, lu, pivot, raffinee ou gauss)\n"},
        {"method_by_prefix", "-m raff A.mat b.mat",
         "[ERREUR] METHODE INCONNUE : raff (cholesky, lu, pivot, raffinee ou gauss)\n"},
        {"tolerance_without_value", "A.mat b.mat --tolerance", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION --tolerance\n"},
        {"argument_to_report", "--rapport=oui A.mat b.mat", "[ERREUR] OPTION INCONNUE : --rapport=oui\n"},
        {"unknown_format", "-f csv A.mat b.mat", "[ERREUR] FORMAT INCONNU : csv (texte, mm, mm-coordonnees ou npy)\n"},
        {"format_by_prefix", "--format=mm-coord A.mat b.mat",
         "[ERREUR] FORMAT INCONNU : mm-coord (texte, mm, mm-coordonnees ou npy)\n"},
        {"format_without_name", "A.mat b.mat -f", "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION -f\n"},
        {"no_path", "", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"one_path", "A.mat", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"three_paths", "A.mat b.mat c.mat", "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n"},
        {"standard_input_twice", "- -", "[ERREUR] A ET b NE PEUVENT ETRE TOUS DEUX L'ENTREE STANDARD\n"},
    };
    // Besides what is not a positive number, the ends of the range: 1e-400 is below the smallest
    // double and becomes 0, 1e400 is above the largest and becomes infinite. The quotes around the
    // value let the empty string reach the program as an argument.
    for (const char *t : {"0", "-1e-8", "abc", "1e-8x", "", "1e-400", "1e400", "inf", "nan"})
        cas.push_back({t, std::string("-t '") + t + "' A.mat b.mat",
                       std::string("[ERREUR] TOLERANCE INVALIDE : ") + t + " (un nombre positif attendu)\n"});
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        refuserLUsage(c.arguments, c.erreur);
    }
}

// Every name the command line knows, and its near misses: a prefix, a
// letter more, the wrong case, a trailing space.
std::vector<std::string> voisins(const std::string &nom) {
    // "lu" gives "l", "lus", "LU" and "lu ", in that order. Callers rely on it, taking [0] for the
    // prefix and [1] for the longer word. The name must not be empty, or size() - 1 would wrap
    // around.
    std::string majuscules = nom;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast. The
    // hyphen of mm-coordonnees is left as it is.
    for (char &c : majuscules) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {nom.substr(0, nom.size() - 1), nom + "s", majuscules, nom + " "};
}

TEST_F(ResoudreTest, NearMissesOfEveryNameAreRefused) {
    struct Cas { std::string arguments, erreur; };
    std::vector<Cas> cas;
    // The message repeats the word as typed, with "=1" when a value was attached.
    const auto inconnue = [](const std::string &option) { return "[ERREUR] OPTION INCONNUE : " + option + "\n"; };
    for (const char *methode : kMethodes)
        for (const std::string &v : voisins(methode)) {
            const std::string erreur = "[ERREUR] METHODE INCONNUE : " + v + " (cholesky, lu, pivot, raffinee ou gauss)\n";
            cas.push_back({"-m '" + v + "' A.mat b.mat", erreur});
            // The quotes enclose the whole word, so that a trailing space is part of the name and
            // not a separator.
            cas.push_back({"'--methode=" + v + "' A.mat b.mat", erreur});
        }
    for (const char *format : {"texte", "mm", "mm-coordonnees", "npy"})
        for (const std::string &v : voisins(format)) {
            const std::string erreur = "[ERREUR] FORMAT INCONNU : " + v + " (texte, mm, mm-coordonnees ou npy)\n";
            cas.push_back({"-f '" + v + "' A.mat b.mat", erreur});
            cas.push_back({"'--format=" + v + "' A.mat b.mat", erreur});
        }
    // Parsers in the manner of getopt_long accept any unambiguous beginning of a long option; here
    // "--method" and "--hel" must be refused like any unknown word.
    for (const char *longue : {"methode", "format", "sortie", "rapport", "tolerance", "help"}) {
        const std::vector<std::string> v = voisins(longue);
        for (const std::string &mot : v) cas.push_back({"'--" + mot + "' A.mat b.mat", inconnue("--" + mot)});
        // A prefix with its argument in the next word or after '='.
        cas.push_back({"--" + v[0] + " 1 A.mat b.mat", inconnue("--" + v[0])});
        // With the value attached the refusal must still concern the option, and quote the word
        // whole, not complain about the value 1.
        cas.push_back({"'--" + v[0] + "=1' A.mat b.mat", inconnue("--" + v[0] + "=1")});
        cas.push_back({"'--" + v[1] + "=1' A.mat b.mat", inconnue("--" + v[1] + "=1")});
    }
    // Capitals of the six short options, which must not be taken for the lower-case ones.
    for (const char *courte : {"-M", "-F", "-O", "-R", "-T", "-H"}) cas.push_back({std::string(courte) + " A.mat b.mat", inconnue(courte)});
    // A letter the option does not know, after one that takes no argument.
    for (const char *groupe : {"-r ", "-h ", "-rs", "-hs"})
        cas.push_back({std::string("'") + groupe + "' A.mat b.mat", inconnue(std::string("-") + groupe[2])});
    for (const auto &c : cas) {
        SCOPED_TRACE(c.arguments);
        refuserLUsage(c.arguments, c.erreur);
    }
}

TEST_F(ResoudreTest, HelpGoesToStandardOutput) {
    // This first output serves as the reference for the other spellings, which must reproduce it
    // byte for byte.
    const Execution aide = lancer("--help");
    EXPECT_EQ(aide.statut, kResolu);
    EXPECT_EQ(aide.erreurs, "");
    EXPECT_EQ(aide.sortie.rfind(kUsageLigne, 0), 0u) << aide.sortie;
    // Whatever else the line holds, and before the files are looked for.
    for (const char *arguments : {"-h", "-m lu --help absent.mat", "absent.mat -h"}) {
        SCOPED_TRACE(arguments);
        const Execution e = lancer(arguments);
        // absent.mat does not exist and is one path too few, yet the status is 0: the help takes
        // precedence over both errors.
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
        // The check on existe() below must speak of this run, not of a case before it that wrote
        // the file.
        std::remove(chemin("x.mat").c_str());
        ecrire("A.mat", kSpd);
        ecrire("b.mat", kSpdDeuxSeconds);
        // Written for all cases but read only by the last, where "--" makes "-b" a path and not an
        // option.
        ecrire("-b", kSpdDeuxSeconds);
        // An entry beginning with "/" is taken as it is, such as /dev/null; any other is a file of
        // the test directory.
        const Execution e = lancer(c.arguments, c.entree[0] == '/' ? c.entree : chemin(c.entree));
        EXPECT_EQ(e.statut, kResolu);
        EXPECT_EQ(e.erreurs, "");
        EXPECT_EQ(e.sortie, c.sortie);
        // Checked both ways: a solution sent to standard output must not appear in x.mat as well.
        EXPECT_EQ(existe(chemin("x.mat")), !c.fichier.empty());
        if (!c.fichier.empty()) {
            EXPECT_EQ(lire(chemin("x.mat")), c.fichier);
        }
    }
}

// On Linux /dev/full opens normally and fails each write for lack of space. With buffered output
// the error may surface only at the flush or the close, so a program that does not check those
// would report success for a solution that was lost.
TEST_F(ResoudreTest, LostOutputIsNotASuccess) {
    struct Cas { const char *nom; std::string arguments, sortie, erreurs; };
    // The system's own text for the error, in its untranslated form.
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
    // Written once, before the loop, because no case changes them.
    ecrire("A.mat", kSpd);
    ecrire("b.mat", kSpdDeuxSeconds);
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Where a case names its own standard output, lancer does not read it back; the status and
        // the message are what is checked here.
        const Execution e = lancer(c.arguments, "/dev/null", c.sortie);
        EXPECT_EQ(e.statut, kEcritureImpossible);
        EXPECT_EQ(e.erreurs, c.erreurs);
    }
}

}  // namespace
