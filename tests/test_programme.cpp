// solveurs tests: the program run end to end in a directory of its own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef SOLVEURS_PROGRAMME
#error "SOLVEURS_PROGRAMME must name the program under test"
#endif

namespace {

// The expected outputs are compared byte for byte, so the dashes and the final newline of these
// titles count.
const std::string kBanniere32 = "---------------- 3.2 ---------------\n";
const std::string kBanniere33 = "---------------- 3.3 ---------------\n";
const std::string kBanniere4 = "---------------- 4 -----------------\n";

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps carriage returns and NUL bytes as they are.
std::string lire(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Execution {
    // The exit code, or -1 when the command did not exit normally.
    int statut;
    std::string sortie, erreurs;
};

// A fresh working directory, with the data files given (empty text: no file).
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char modele[] = "/tmp/solveurs_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier_ = modele;
    }
    void TearDown() override { std::system(("rm -rf '" + dossier_ + "'").c_str()); }

    void donnees(const std::string &mat, const std::string &vect) {
        // This may be called again in the same directory. An empty text leaves an earlier file in
        // place, so the tests that need a file to be absent in a later case remove the Matrices
        // folder first.
        std::system(("mkdir -p '" + dossier_ + "/Matrices'").c_str());
        if (!mat.empty()) std::ofstream(dossier_ + "/Matrices/32.mat", std::ios::binary) << mat;
        if (!vect.empty()) std::ofstream(dossier_ + "/Matrices/33.vect", std::ios::binary) << vect;
    }

    // The command changes directory first because the program reads its data by relative path.
    // Standard input is /dev/null, so a run cannot wait for the terminal. The program's path is
    // joined by literal concatenation and must therefore be a string literal.
    Execution lancer(const std::string &arguments = "", const std::string &sortie = "") {
        const std::string out = sortie.empty() ? dossier_ + "/out" : sortie;
        const std::string cmd = "cd '" + dossier_ + "' && '" SOLVEURS_PROGRAMME "' " + arguments + " > '" + out +
                                "' 2> '" + dossier_ + "/err' < /dev/null";
        int s = std::system(cmd.c_str());
        // Output sent elsewhere is not read back: /dev/full, for one, returns NUL bytes without
        // end when read.
        return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, sortie.empty() ? lire(out) : "", lire(dossier_ + "/err")};
    }

    std::string dossier_;
};

// The 55 lines of the benchmark, checked by pattern.
void verifierChronometrage(const std::string &texte) {
    std::istringstream in(texte);
    std::string ligne;
    const char *mesures[] = {"A\\*A \\(LU\\)", "A \\(LU\\)", "A\\*A \\(Cholesky\\)", "A \\(Cholesky\\)"};
    int lignes = 0;
    // Orders 150 to 250 by steps of 10 make 11 blocks of one title and four times: 11 * 5 = 55
    // lines.
    for (int ordre = 150; ordre <= 250; ordre += 10) {
        ASSERT_TRUE(std::getline(in, ligne));
        EXPECT_EQ(ligne, "I = " + std::to_string(ordre));
        lignes++;
        for (const char *m : mesures) {
            ASSERT_TRUE(std::getline(in, ligne));
            EXPECT_TRUE(std::regex_match(ligne, std::regex(std::string("Temps de resolution ") + m +
                                                            " : [0-9]+\\.[0-9]{6}")))
                << ligne;
            lignes++;
        }
    }
    EXPECT_FALSE(std::getline(in, ligne)) << "after the benchmark: " << ligne;
    EXPECT_EQ(lignes, 55);
    // getline also accepts a last line without its newline, so the ending is checked separately.
    EXPECT_EQ(texte.back(), '\n');
}

// The processor time of the children this process has waited for.
double processeurEnfants() {
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The times the program prints are its own processor time: together at
// most what the run used (as the system counts it), and most of it, the
// solves being most of the work.
TEST_F(ProgramTest, PrintedTimesArePlausible) {
    // With data of order 1 the first two sections cost next to nothing, which leaves the benchmark
    // to dominate the measure.
    donnees("1 1\n4\n", "1 1\n2\n");
    const double avant = processeurEnfants();
    Execution e = lancer();
    const double processeur = processeurEnfants() - avant;
    ASSERT_EQ(e.statut, 0);
    std::istringstream in(e.sortie);
    std::string ligne;
    double somme = 0;
    int mesures = 0;
    const std::regex temps("Temps de resolution .* : ([0-9]+\\.[0-9]{6})");
    std::smatch m;
    while (std::getline(in, ligne))
        if (std::regex_match(ligne, m, temps)) {
            somme += std::stod(m[1]);
            mesures++;
        }
    // Eleven orders with four times each.
    EXPECT_EQ(mesures, 44);
    // Each time is printed to the microsecond, so rounding may add up to 1e-6 per line, 44e-6 in
    // total. A run that used 2 s must print a sum between 0.5 and 2.000044 s.
    EXPECT_LE(somme, processeur + 44e-6) << "printed " << somme << " s, the run used " << processeur << " s";
    EXPECT_GE(somme, 0.25 * processeur) << "printed " << somme << " s, the run used " << processeur << " s";
}

struct CasDonnees {
    const char *nom;
    std::string mat, vect;
    std::string attendu;  // standard output up to the benchmark
};

TEST_F(ProgramTest, CompleteRunsWriteWhatTheDataGives) {
    const std::string a1 = "A :\nM(1,1) :\n 4.000 \n\n";
    const std::string a2 = "A :\nM(2,2) :\n 4.000  2.000 \n\n 2.000  5.000 \n\n";
    // A header gives columns, then rows: "1 2" is one column of two. For order 2, B has sqrt(4) =
    // 2, 2/2 = 1 and sqrt(5 - 1) = 2. With b = (2, 7), y = (1, 3), then x2 = 3/2 = 1.5 and x1 = (1
    // - 1.5)/2 = -0.25. The digit in the remark "ligne 1" must not be read as a value.
    const std::vector<CasDonnees> cas = {
        {"order_1", "1 1\n4\n", "1 1\n2\n",
         kBanniere32 + a1 + "B :\nM(1,1) :\n 2.000 \n\n" + kBanniere33 + a1 + "b :\nM(1,1) :\n 2.000 \n\n" +
             "x :\nM(1,1) :\n 0.500 \n\n"},
        {"order_2_crlf_remarks_blank_lines", "2 2 A, symetrique\r\n\r\n4 2 ligne 1\r\n2 5\r\n",
         "1 2 b\n\n2e0\n0.7E1 reste\n",
         kBanniere32 + a2 + "B :\nM(2,2) :\n 2.000  0.000 \n\n 1.000  2.000 \n\n" + kBanniere33 + a2 +
             "b :\nM(1,2) :\n 2.000 \n\n 7.000 \n\n" + "x :\nM(1,2) :\n -0.250 \n\n 1.500 \n\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        donnees(c.mat, c.vect);
        Execution e = lancer();
        EXPECT_EQ(e.statut, 0);
        EXPECT_EQ(e.erreurs, "");
        // This has to be fatal: on an output shorter than expected, the substr below would throw.
        ASSERT_EQ(e.sortie.compare(0, c.attendu.size(), c.attendu), 0) << e.sortie;
        const std::string reste = e.sortie.substr(c.attendu.size());
        ASSERT_EQ(reste.compare(0, kBanniere4.size(), kBanniere4), 0) << reste;
        verifierChronometrage(reste.substr(kBanniere4.size()));
    }
}

TEST_F(ProgramTest, ArgumentsChangeNothing) {
    donnees("1 1\n4\n", "1 1\n2\n");
    Execution sans = lancer();
    Execution avec = lancer("--help -x 'Matrices/autre.mat'");
    EXPECT_EQ(avec.statut, sans.statut);
    EXPECT_EQ(avec.erreurs, sans.erreurs);
    // The times differ from run to run; everything else is the same.
    const std::regex temps(": [0-9]+\\.[0-9]{6}");
    EXPECT_EQ(std::regex_replace(avec.sortie, temps, ": t"), std::regex_replace(sans.sortie, temps, ": t"));
}

TEST_F(ProgramTest, MissingDataEndsTheRunWhereItIsRead) {
    struct Cas { const char *nom; bool dossier; std::string mat, vect, sortie, erreurs; };
    // The vector is read after the title of section 3.3, so a fault in it still leaves the whole
    // of section 3.2 on standard output. A fault in the matrix leaves the first title alone.
    const std::string sections32 =
        kBanniere32 + "A :\nM(1,1) :\n 4.000 \n\nB :\nM(1,1) :\n 2.000 \n\n" + kBanniere33;
    const std::vector<Cas> cas = {
        {"no_folder", false, "", "", kBanniere32, "Matrices/32.mat: No such file or directory\n"},
        {"no_matrix", true, "", "1 1\n2\n", kBanniere32, "Matrices/32.mat: No such file or directory\n"},
        {"no_vector", true, "1 1\n4\n", "", sections32, "Matrices/33.vect: No such file or directory\n"},
        {"bad_header", true, "1 1\n4\n", "une colonne\n",  sections32,
         "Matrices/33.vect: en-tête invalide (deux entiers attendus)\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Clears what the previous case wrote, since donnees does not delete anything.
        std::system(("rm -rf '" + dossier_ + "/Matrices'").c_str());
        if (c.dossier) donnees(c.mat, c.vect);
        Execution e = lancer();
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.sortie, c.sortie);
        EXPECT_EQ(e.erreurs, c.erreurs);
    }
}

TEST_F(ProgramTest, HostileMatrixFilesEndWithAMessageNamingThePath) {
    struct Cas { const char *nom; std::string contenu; std::string erreurs; };
    // The length given for nul_bytes keeps its five bytes; built from the literal alone, the
    // string would end at the first NUL. The number 99999999999 exceeds the largest 32-bit int,
    // 2147483647.
    const std::vector<Cas> cas = {
        {"empty", "", "Matrices/32.mat: en-tête invalide (deux entiers attendus)\n"},
        {"header_only", "3 3 rien d'autre\n", "Matrices/32.mat: aucun nombre lisible dans le corps de la matrice\n"},
        {"nul_bytes", std::string("\0\0\0\n\0", 5), "Matrices/32.mat: en-tête invalide (deux entiers attendus)\n"},
        {"beyond_int", "99999999999 2\n1 2\n", "Matrices/32.mat: taille hors limites dans l'en-tête\n"},
        {"negative", "2 -2\n", "Matrices/32.mat: taille de matrice négative (2 colonnes, -2 lignes)\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        std::system(("rm -rf '" + dossier_ + "/Matrices'").c_str());
        // The "x" is a placeholder: donnees would create no file for the empty case, which needs
        // one that exists and holds nothing. The next line replaces its content.
        donnees("x", "1 1\n2\n");
        std::ofstream(dossier_ + "/Matrices/32.mat", std::ios::binary | std::ios::trunc) << c.contenu;
        Execution e = lancer();
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.sortie, kBanniere32);
        EXPECT_EQ(e.erreurs, c.erreurs);
    }
}

TEST_F(ProgramTest, MatrixFileThatIsADirectory) {
    // The empty text creates the folder without 32.mat, which leaves the name free for a
    // directory. On Linux a directory can be opened for reading, and it is the read that fails.
    donnees("", "1 1\n2\n");
    std::system(("mkdir '" + dossier_ + "/Matrices/32.mat'").c_str());
    Execution e = lancer();
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.erreurs, "Matrices/32.mat: Is a directory\n");
}

TEST_F(ProgramTest, UnreadableMatrixFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    donnees("1 1\n4\n", "1 1\n2\n");
    // Deleting a file depends on the rights of its folder, so TearDown can still remove this one.
    std::system(("chmod 000 '" + dossier_ + "/Matrices/32.mat'").c_str());
    Execution e = lancer();
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.erreurs, "Matrices/32.mat: Permission denied\n");
}

TEST_F(ProgramTest, HeaderFarBeyondItsFileIsRefusedWithinTheMemoryLimit) {
#ifdef SOLVEURS_SOUS_SANITISEURS
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
    // 100000 x 100000 doubles need 80 GB; the address space is limited to 1 GB.
    // The file cannot hold them: refused before anything is reserved.
    donnees("100000 100000\n1\n", "1 1\n2\n");
    // The limit, counted in units of 1024 bytes, is set in the child bash and so binds that run
    // and not the test process. Single quotes surround the paths because the whole command goes
    // between double quotes.
    const std::string cmd = "cd '" + dossier_ + "' && ulimit -v 1000000 && '" SOLVEURS_PROGRAMME "' > out 2> err";
    int s = std::system(("bash -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(s));
    EXPECT_EQ(WEXITSTATUS(s), 1);
    EXPECT_EQ(lire(dossier_ + "/err"),
              "Matrices/32.mat: l'en-tête annonce 100000 colonnes et 100000 lignes, bien plus que le fichier n'en "
              "contient\n");
    EXPECT_EQ(lire(dossier_ + "/out"), kBanniere32);
}

// The k-th allocation of the run made to fail (a preloaded allocator), for
// every k of sections 3.2 and 3.3 and a sample of section 4: the run ends
// normally, writes a prefix of the complete run's output (the times aside),
// and every line on standard error is one of the system's messages, byte
// for byte.
TEST_F(ProgramTest, EveryAllocationFailureEndsCleanly) {
#if defined(SOLVEURS_SOUS_SANITISEURS) || !defined(SOLVEURS_ECHEC_ALLOCATION)
    GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
    donnees("2 2\n4 2\n2 5\n", "1 2\n1\n2\n");
    // Each line kept gets a newline, so an output cut in the middle of a line would no longer be a
    // prefix of the complete one. The "I = ..." titles stay in the comparison.
    auto sansTemps = [](const std::string &texte) {
        std::istringstream in(texte);
        std::string ligne, reste;
        while (std::getline(in, ligne))
            if (ligne.rfind("Temps de resolution", 0) != 0) reste += ligne + "\n";
        return reste;
    };
    const std::string complete = sansTemps(lancer().sortie);
    // Matched against whole lines, so a truncated message or two messages run together would be
    // refused.
    const std::regex permis(
        "\\[ERREUR\\] MEMOIRE INSUFFISANTE S_X=[0-9]+ S_Y=[0-9]+|"
        "\\[ERREUR\\] PAS DE RESULTAT A AFFICHER POUR (A|B|b|x) :|"
        "\\[ERREUR\\] ARGUMENT NUL : (A|B|b|m|base|L|U|facto)|"
        "\\[ERREUR\\] RESOLUTION IMPOSSIBLE : Matrices/32\\.mat doit être carrée et Matrices/33\\.vect avoir une "
        "colonne et autant de lignes|"
        "Matrices/3[23]\\.(mat|vect): mémoire insuffisante pour une matrice de [0-9]+ colonnes et [0-9]+ lignes|"
        "Matrices/3[23]\\.(mat|vect): Cannot allocate memory");
    int fins = 0;
    // k takes each value up to 400, then goes on by 997 (1397, 2394, ...) to 59223: 399 + 60 = 459
    // runs.
    for (long k = 1; k < 60000; k += k < 400 ? 1 : 997) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        // Inside the quotes the name is the environment variable that carries k; outside them it
        // is the macro holding the path of the preloaded library. Both settings are prefixed to
        // the program's command, so the shell's own allocations are not counted.
        const std::string cmd = "cd '" + dossier_ + "' && SOLVEURS_ECHEC_ALLOCATION=" + std::to_string(k) +
                                " LD_PRELOAD='" SOLVEURS_ECHEC_ALLOCATION "' '" SOLVEURS_PROGRAMME "' > out 2> err";
        const int s = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(s)) << "ended by a signal";
        const int statut = WEXITSTATUS(s);
        // Shells report a child killed by a signal as 128 plus its number, 139 for signal 11, so
        // such an ending fails here too.
        EXPECT_TRUE(statut == 0 || statut == 1) << statut;
        const std::string sortie = sansTemps(lire(dossier_ + "/out"));
        EXPECT_EQ(complete.compare(0, sortie.size(), sortie), 0) << sortie;
        std::istringstream err(lire(dossier_ + "/err"));
        std::string ligne;
        while (std::getline(err, ligne)) EXPECT_TRUE(std::regex_match(ligne, permis)) << ligne;
        if (statut == 1) fins++;
    }
    // If the library had not been loaded, each run would complete and the checks above would pass
    // without testing anything.
    EXPECT_GT(fins, 0) << "no failure reached the program";
#endif
}

TEST_F(ProgramTest, UnsolvableDataNeverReachesThePrinter) {
    const std::string systeme =
        "[ERREUR] RESOLUTION IMPOSSIBLE : Matrices/32.mat doit être carrée et Matrices/33.vect avoir une colonne "
        "et autant de lignes\n";
    // Everything up to the solution is delivered, byte for byte; no "x :".
    const std::string carreeA = "M(2,2) :\n 4.000  2.000 \n\n 2.000  5.000 \n\n";
    const std::string carreeB = "M(2,2) :\n 2.000  0.000 \n\n 1.000  2.000 \n\n";
    const std::string hauteA = "M(2,3) :\n 4.000  2.000 \n\n 2.000  5.000 \n\n 1.000  1.000 \n\n";
    const std::string hauteB = "M(2,3) :\n 2.000  0.000 \n\n 1.000  2.000 \n\n 1.000  1.000 \n\n";
    const auto avantSolution = [](const std::string &A, const std::string &B, const std::string &b) {
        return kBanniere32 + "A :\n" + A + "B :\n" + B + kBanniere33 + "A :\n" + A + "b :\n" + b;
    };
    struct Cas { const char *nom; std::string mat, vect, sortie, erreurs; };
    const std::vector<Cas> cas = {
        {"matrix_not_square", "2 3\n4 2\n2 5\n1 1\n", "1 3\n1\n1\n1\n",
         avantSolution(hauteA, hauteB, "M(1,3) :\n 1.000 \n\n 1.000 \n\n 1.000 \n\n"),
         "L n'est pas triangulaire inférieure.\n" + systeme},
        {"vector_too_short", "2 2\n4 2\n2 5\n", "1 1\n1\n", avantSolution(carreeA, carreeB, "M(1,1) :\n 1.000 \n\n"),
         "L et b n'ont pas le même nombre de lignes.\n" + systeme},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        donnees(c.mat, c.vect);
        Execution e = lancer();
        EXPECT_EQ(e.statut, 1);
        EXPECT_EQ(e.erreurs, c.erreurs);
        EXPECT_EQ(e.sortie, c.sortie);
    }
}

TEST_F(ProgramTest, LostOutputIsNotASuccess) {
    donnees("1 1\n4\n", "1 1\n2\n");
    // Writing to /dev/full fails as on a full disk. With buffered output the error may appear only
    // at a flush, so the program has to check the stream before it reports success.
    Execution e = lancer("", "/dev/full");
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.erreurs, "[ERREUR] ECRITURE IMPOSSIBLE SUR LA SORTIE STANDARD\n");
}

}  // namespace
