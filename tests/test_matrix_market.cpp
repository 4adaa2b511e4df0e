// solveurs tests: Matrix Market files: valid files and their dense cells,
// invalid and hostile files and their reasons, files written and read back
// to the same bits, from a file and through a pipe.
#include <gtest/gtest.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sous_limite.h"
#include "support.h"

using support::Aleatoire;
using support::cellules;
using support::Mat;
using support::memesBits;
using support::Rows;

namespace {

// A quiet NaN. Its negation differs only in the sign bit, so the writing tests use both signs to
// see that this bit survives the text form.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A file: its banner's last three words, then the rest.
std::string mm(const std::string &mots, const std::string &reste) {
    return "%%MatrixMarket matrix " + mots + "\n" + reste;
}

// Binary mode keeps the bytes as they are, so a comparison also covers line ends. A file that
// cannot be opened gives an empty string.
std::string lireTout(const std::string &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Tests write a text with ecrire, then read it with charger, both at chemin_. A test may do so
// many times, since each write replaces the last.
class MatrixMarketTest : public ::testing::Test {
protected:
    // One file per test and process: ctest runs the tests side by side.
    std::string chemin_ = ::testing::TempDir() + "solveurs_mm_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                          std::to_string(getpid()) + ".mtx";
    // Opening truncates the file, so nothing of a longer earlier case is left behind. Binary mode
    // keeps the CRLF cases intact, and the stream is flushed and closed on return, before the
    // loader opens the path.
    void ecrire(const std::string &texte) const {
        std::ofstream f(chemin_, std::ios::binary);
        f << texte;
    }
    // The result of the removal is ignored, because some tests never create the file.
    void TearDown() override { std::remove(chemin_.c_str()); }

    // The file read in `format`, with its reason or note; nothing may reach
    // stdout or stderr.
    Mat charger(std::string *raison, int format = SOLVEURS_FORMAT_AUTO) const {
        // Filled beforehand, so that a loader that leaves the buffer untouched shows up: the tests
        // expect an empty text when there is nothing to say.
        char tampon[512] = "inchangée";
        Mat m;
        std::string sur1;
        // The two captures are nested, stderr outside and stdout inside, so a single load is
        // watched on both streams. The matrix leaves the lambdas through `m`, which owns it from
        // then on.
        const std::string sur2 = support::erreurs([&] {
            sur1 = support::sortie([&] { m.reset(chargerMatriceFormat(chemin_.c_str(), format, tampon, sizeof tampon)); });
        });
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the matrix.
        EXPECT_EQ(sur1, "");
        EXPECT_EQ(sur2, "");
        *raison = tampon;
        return m;
    }
};

// Through a pipe: the matrix, and the reason or note.
Mat chargerParUnTube(const std::string &texte, std::string *raison) {
    // Declared before the matrix because the callback fills it while parUnTube runs. The text is
    // copied to `*raison` only afterwards.
    char tampon[512] = "";
    Mat m(support::parUnTube(texte, [&](std::FILE *f) {
        // A stream has no path, so the name "tube" is passed to take its place at the head of the
        // reasons, as in `tube:2:1:`. The format is named here, whereas charger leaves it to
        // detection by default.
        return chargerMatriceFluxFormat(f, "tube", SOLVEURS_FORMAT_MATRIX_MARKET, tampon, sizeof tampon);
    }));
    *raison = tampon;
    return m;
}

// ---------------------------------------------------------------------------
// Valid files

struct CasValide {
    // Shown by SCOPED_TRACE when a case fails, as every case runs through the same assertions.
    const char *nom;
    std::string texte;
    // The reverse of the size line, which gives rows first: a file saying `2 3` has sx = 3 and sy
    // = 2.
    int sx, sy;  // columns, rows
    // One inner list per row, whatever order the file uses. Two rows without columns are therefore
    // `{{}, {}}`, while a matrix without rows is `{}`.
    Rows attendu;
    std::string note;  // after the path; empty for none
};

// Each text is read twice, from a file and through a pipe, and must give the same cells both
// times. The note is compared for the file only.
TEST_F(MatrixMarketTest, ValidFilesGiveTheirDenseCells) {
    // 2^53, above which a double no longer holds every integer. 2^53 + 1 lies halfway between two
    // doubles and goes to the even one, 2^53; 2^53 + 3 goes likewise to 2^53 + 4, hence the
    // expected `-deux53 - 4`.
    const double deux53 = 9007199254740992.0;
    // Odd and far above 2^53, so no double holds it. The expected cell is what strtod makes of the
    // same digits.
    const std::string grand = "123456789012345678901234567";
    // In the first case 1 to 6 go down the columns of a 2 by 3 matrix, so its rows are 1 3 5 and 2
    // 4 6. A skew-symmetric array lists only what is below the diagonal: 0, -0, 5 are cells (2,1),
    // (3,1), (3,2), and their mirrors take the opposite sign, zeros included, giving -0, 0, -5. An
    // integer `-0` is expected as 0.0, a real one as -0.0.
    const std::vector<CasValide> cas = {
        // array: column by column, the triangles of the symmetries.
        {"array_real_general", mm("array real general", "2 3\n1\n2\n3\n4\n5\n6\n"), 3, 2, {{1, 3, 5}, {2, 4, 6}}, ""},
        {"array_integer_general", mm("array integer general", "3 1\n-4\n+0005\n-0\n"), 1, 3, {{-4}, {5}, {0.0}}, ""},
        {"array_symmetric", mm("array real symmetric", "3 3\n1\n2\n3\n4\n5\n6\n"), 3, 3,
         {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}}, ""},
        {"array_skew_symmetric", mm("array real skew-symmetric", "3 3\n0\n-0\n5\n"), 3, 3,
         {{0.0, -0.0, 0.0}, {0.0, 0.0, -5}, {-0.0, 5, 0.0}}, ""},
        {"array_integer_symmetric", mm("array integer symmetric", "2 2\n1\n2\n3\n"), 2, 2, {{1, 2}, {2, 3}}, ""},
        // coordinate: the cells not given are zero.
        {"coordinate_real_general", mm("coordinate real general", "3 2 3\n3 2 -1.5\n1 1 2\n2 1 -0\n"), 2, 3,
         {{2, 0}, {-0.0, 0}, {0, -1.5}}, ""},
        {"coordinate_integer_general", mm("coordinate integer general", "2 2 2\n1 2 7\n2 1 -3\n"), 2, 2,
         {{0, 7}, {-3, 0}}, ""},
        {"coordinate_pattern_general", mm("coordinate pattern general", "2 3 2\n1 3\n2 1\n"), 3, 2,
         {{0, 0, 1}, {1, 0, 0}}, ""},
        {"coordinate_symmetric", mm("coordinate real symmetric", "3 3 3\n1 1 1\n3 1 2\n3 2 -0.5\n"), 3, 3,
         {{1, 0, 2}, {0, 0, -0.5}, {2, -0.5, 0}}, ""},
        {"coordinate_skew_symmetric", mm("coordinate real skew-symmetric", "3 3 3\n2 1 4\n3 2 -1\n3 1 0\n"), 3, 3,
         {{0, -4, -0.0}, {4, 0, 1}, {0.0, -1, 0}}, ""},
        {"coordinate_pattern_symmetric", mm("coordinate pattern symmetric", "2 2 2\n1 1\n2 1\n"), 2, 2,
         {{1, 1}, {1, 0}}, ""},
        {"coordinate_integer_skew_symmetric", mm("coordinate integer skew-symmetric", "2 2 1\n2 1 -9\n"), 2, 2,
         {{0, 9}, {-9, 0}}, ""},
        // The layout.
        {"words_in_any_case", "%%MatrixMarket MATRIX Coordinate REAL General\n1 1 1\n1 1 3\n", 1, 1, {{3}}, ""},
        {"comments_and_blank_lines",
         mm("coordinate real general", "%comment\n\n% autre %\n   % en retrait\n\n2 2 1\n\n2 2 5\n\n\n"), 2, 2,
         {{0, 0}, {0, 5}}, ""},
        {"crlf", "%%MatrixMarket matrix array real general\r\n% c\r\n2 1\r\n1.5\r\n-2\r\n", 1, 2, {{1.5}, {-2}}, ""},
        {"tabs_and_trailing_blanks", "%%MatrixMarket\tmatrix  coordinate\treal general \n2\t2 1 \n 1\t2   3e1\t\n", 2,
         2, {{0, 30}, {0, 0}}, ""},
        {"no_final_line_feed", mm("coordinate real general", "1 1 1\n1 1 8"), 1, 1, {{8}}, ""},
        // Values as the strict reader reads them.
        {"special_values", mm("array real general", "6 1\ninf\n-Infinity\nnan\n-0\n0x1p-1074\n1e999\n"), 1, 6,
         {{kInf}, {-kInf}, {kNaN}, {-0.0}, {std::numeric_limits<double>::denorm_min()}, {kInf}}, ""},
        // Empty shapes.
        {"array_0_0", mm("array real general", "0 0\n"), 0, 0, {}, ""},
        {"array_without_rows", mm("array real general", "0 3\n"), 3, 0, {}, ""},
        {"array_without_columns", mm("array real general", "2 0\n"), 0, 2, {{}, {}}, ""},
        {"array_symmetric_0_0", mm("array real symmetric", "0 0\n"), 0, 0, {}, ""},
        {"coordinate_0_0", mm("coordinate real general", "0 0 0\n"), 0, 0, {}, ""},
        {"coordinate_without_entries", mm("coordinate real general", "2 3 0\n"), 3, 2, {{0, 0, 0}, {0, 0, 0}}, ""},
        // Integers: exact up to 2^53 and beyond when a double holds them,
        // otherwise rounded, and a note says so.
        {"integers_exact",
         mm("array integer general",
            "3 1\n9007199254740992\n-10000000000000000000000\n" + std::string(27, '0') + "123\n"),
         1, 3, {{deux53}, {-1e22}, {123}}, ""},
        {"integers_rounded",
         mm("array integer general", "3 1\n9007199254740993\n" + grand + "\n-00000000000000000000009007199254740995\n"), 1,
         3, {{deux53}, {std::strtod(grand.c_str(), nullptr)}, {-deux53 - 4}},
         ":3:1: 3 entiers au-delà de 2^53 arrondis au double le plus proche, le premier « 9007199254740993 »"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        std::string raison;
        Mat m = charger(&raison);
        // Fatal, since the cells are read through this pointer just below. The reason is printed
        // because a refused file explains itself there.
        ASSERT_NE(m, nullptr) << raison;
        // A successful load may still leave a note, which starts with the path and a position as
        // an error does. For the rounded integers it gives their count, 3, and quotes the first.
        EXPECT_EQ(raison, c.note.empty() ? "" : chemin_ + c.note);
        EXPECT_TRUE(cellules(m.get(), c.sx, c.sy, c.attendu));
        // Through a pipe, the columns grown as the cells arrive.
        Mat parTube = chargerParUnTube(c.texte, &raison);
        ASSERT_NE(parTube, nullptr) << raison;
        EXPECT_TRUE(cellules(parTube.get(), c.sx, c.sy, c.attendu));
    }
}

// Named formats read as the content does.
TEST_F(MatrixMarketTest, EitherMatrixMarketFormatReadsEitherLayout) {
    // Both texts describe one row holding 1 and 2; the coordinate one lists its entries in
    // reverse, so their order must not matter. Each is read under both format constants, so two of
    // the four pairs name the layout that the banner contradicts.
    for (const std::string &texte :
         {mm("array real general", "1 2\n1\n2\n"), mm("coordinate real general", "1 2 2\n1 2 2\n1 1 1\n")})
        for (int format : {SOLVEURS_FORMAT_MATRIX_MARKET, SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES}) {
            SCOPED_TRACE(texte + " as " + std::to_string(format));
            ecrire(texte);
            std::string raison;
            Mat m = charger(&raison, format);
            ASSERT_NE(m, nullptr) << raison;
            // Two columns and one row: the arguments follow sx, sy and not the `1 2` of the size
            // line.
            EXPECT_TRUE(cellules(m.get(), 2, 1, {{1, 2}}));
        }
}

// ---------------------------------------------------------------------------
// Invalid files

struct CasInvalide {
    // The expected reason is compared whole with the loader's text, once the path has been put
    // before it, so wording, position and quoted word all count.
    const char *nom;
    std::string texte;
    std::string raison;  // after the path
};

TEST_F(MatrixMarketTest, InvalidFilesAreRefusedWithTheirPosition) {
    const std::string A = "%%MatrixMarket matrix array real general\n";
    const std::string C = "%%MatrixMarket matrix coordinate real general\n";
    // Positions are line then column, both from 1. Counts are checked before entries: `2 2 3`
    // followed by the 6 bytes of `1 1 1` and its line feed is refused at the size line. To reach a
    // later check, a text must be long enough for its count; "fewer_entries" writes its value as
    // `1.5e+00`, making 12 bytes, room for two short entries, so the end of the file is what gets
    // reported. A 3 by 3 skew-symmetric matrix has 3 cells below its diagonal, so 4 entries are
    // too many.
    const std::vector<CasInvalide> cas = {
        // The banner.
        {"empty", "", ":1:1: en-tête « %%MatrixMarket » attendu en début de fichier, trouvé «  »"},
        {"banner_in_lower_case", "%%matrixmarket matrix array real general\n1 1\n1\n",
         ":1:1: en-tête « %%MatrixMarket » attendu en début de fichier, trouvé « %%matrixmarket »"},
        {"banner_not_at_the_start", "\n" + A + "1 1\n1\n",
         ":2:1: en-tête « %%MatrixMarket » attendu en début de fichier, trouvé « %%MatrixMarket »"},
        {"banner_glued_to_a_word", "%%MatrixMarketmatrix array real general\n",
         ":1:1: en-tête « %%MatrixMarket » attendu en début de fichier, trouvé « %%MatrixMarketmatrix »"},
        {"words_missing", "%%MatrixMarket matrix array\n2 2\n",
         ":1:28: ligne d'en-tête incomplète, sans type des valeurs (real, integer ou pattern)"},
        {"vector", "%%MatrixMarket vector array real general\n", ":1:16: objet (matrix) : mot inconnu « vector »"},
        {"unknown_format", mm("dense real general", ""), ":1:23: format (array ou coordinate) : mot inconnu « dense »"},
        {"complex", mm("coordinate complex general", ""), ":1:34: valeurs complexes non prises en charge (« complex »)"},
        {"unsigned_integer", mm("array unsigned-integer general", ""),
         ":1:29: type des valeurs (real, integer ou pattern) : mot inconnu « unsigned-integer »"},
        {"hermitian", mm("coordinate real hermitian", ""), ":1:39: symétrie hermitienne non prise en charge (« hermitian »)"},
        {"unknown_symmetry", mm("array real symetric", ""),
         ":1:34: symétrie (general, symmetric ou skew-symmetric) : mot inconnu « symetric »"},
        {"pattern_array", mm("array pattern general", ""), ":1:29: type pattern impossible au format array"},
        {"pattern_skew_symmetric", mm("coordinate pattern skew-symmetric", ""),
         ":1:42: type pattern impossible avec la symétrie skew-symmetric"},
        {"word_after_the_banner", mm("array real general x", ""),
         ":1:42: mot en trop sur la ligne d'en-tête, trouvé « x »"},
        // The size line.
        {"no_size_line", A + "% rien\n", ":3:1: fin du fichier, ligne des tailles attendue"},
        {"size_line_short", C + "3 3\n", ":2:4: ligne des tailles incomplète, sans nombre d'entrées"},
        {"size_line_long", A + "3 3 9\n", ":2:5: champ en trop sur la ligne des tailles (2 attendus), trouvé « 9 »"},
        {"size_real", A + "2.5 2\n", ":2:1: nombre de lignes attendu (un entier), trouvé « 2.5 »"},
        {"size_negative", A + "2 -1\n", ":2:3: nombre de colonnes négatif : -1"},
        {"size_beyond_int", C + "1 2147483648 0\n", ":2:3: nombre de colonnes hors des limites d'un int : 2147483648"},
        {"entries_negative", C + "2 2 -1\n", ":2:5: nombre d'entrées négatif : -1"},
        {"symmetric_not_square", mm("array real symmetric", "2 3\n"),
         ":2:1: matrice symmetric non carrée : 2 lignes et 3 colonnes"},
        {"more_entries_than_cells", C + "2 2 5\n",
         ":2:5: nombre d'entrées 5 au-delà des 4 qu'une matrice general de 2 lignes et 2 colonnes peut tenir"},
        {"more_entries_than_a_triangle", mm("coordinate real skew-symmetric", "3 3 4\n"),
         ":2:5: nombre d'entrées 4 au-delà des 3 qu'une matrice skew-symmetric de 3 lignes et 3 colonnes peut tenir"},
        {"entries_beyond_the_file", C + "2 2 3\n1 1 1\n",
         ":2:5: 3 entrées annoncées, les 6 octets qui suivent n'en tiennent que 1 au plus"},
        // Entries.
        {"comment_after_the_size_line", C + "2 2 1\n% c\n1 1 1\n",
         ":3:1: indice de ligne attendu (un entier), trouvé « % »"},
        {"row_index_zero", C + "2 2 1\n0 1 1\n", ":3:1: indice de ligne hors limites : 0 (de 1 à 2)"},
        {"column_index_beyond", C + "2 3 1\n1 4 1\n", ":3:3: indice de colonne hors limites : 4 (de 1 à 3)"},
        {"index_beyond_int", C + "2 2 1\n99999999999 1 1\n",
         ":3:1: indice de ligne hors limites : 99999999999 (de 1 à 2)"},
        {"index_real", C + "2 2 1\n1.0 1 1\n", ":3:1: indice de ligne attendu (un entier), trouvé « 1.0 »"},
        {"entry_without_value", C + "2 2 2\n1 1 1.000\n2 1\n", ":4:4: entrée 2 incomplète, sans valeur"},
        {"entry_without_column", C + "2 2 1\n1    \n", ":3:6: entrée 1 incomplète, sans indice de colonne"},
        {"entry_with_four_fields", C + "2 2 1\n1 1 1 1\n",
         ":3:7: champ en trop après l'entrée 1 (3 champs), trouvé « 1 »"},
        {"pattern_with_a_value", mm("coordinate pattern general", "2 2 1\n1 1 1\n"),
         ":3:5: champ en trop après l'entrée 1 (2 champs), trouvé « 1 »"},
        {"symmetric_above_the_diagonal", mm("coordinate real symmetric", "2 2 1\n1 2 5\n"),
         ":3:1: entrée (1, 2) au-dessus de la diagonale d'une matrice symmetric (seul le triangle inférieur est donné)"},
        {"skew_symmetric_diagonal", mm("coordinate real skew-symmetric", "2 2 1\n2 2 5\n"),
         ":3:1: entrée (2, 2) sur la diagonale d'une matrice skew-symmetric (nulle par définition)"},
        {"duplicate", C + "2 2 3\n2 1 3\n1 1 1\n2 1 4\n",
         ":5:1: entrée (2, 1) en double (une matrice dense ne peut additionner ses entrées)"},
        {"duplicate_pattern_symmetric", mm("coordinate pattern symmetric", "2 2 2\n2 1\n2 1\n"),
         ":4:1: entrée (2, 1) en double (une matrice dense ne peut additionner ses entrées)"},
        {"fewer_entries", C + "3 3 2\n1 1 1.5e+00\n", ":4:1: fin du fichier après 1 entrées sur 2"},
        {"more_entries", C + "3 3 1\n1 1 1\n\n2 2 2\n", ":5:1: texte après les 1 entrées annoncées, trouvé « 2 »"},
        {"decimal_comma", C + "2 2 1\n1 1 1,5\n", ":3:5: nombre mal formé « 1,5 »"},
        {"word_for_a_value", C + "2 2 1\n1 1 un\n", ":3:5: nombre attendu, trouvé « un »"},
        {"integer_with_decimals", mm("coordinate integer general", "2 2 1\n1 1 1.5\n"),
         ":3:5: entier attendu, trouvé « 1.5 »"},
        {"integer_beyond_double", mm("array integer general", "1 1\n1" + std::string(400, '0') + "\n"),
         ":3:1: entier hors des limites d'un double : « 100000000000000000000000… »"},
        {"crlf_positions", "%%MatrixMarket matrix coordinate real general\r\n2 2 1\r\n1 x 1\r\n",
         ":3:3: indice de colonne attendu (un entier), trouvé « x »"},
        // Array values.
        {"fewer_values", A + "2 2\n1\n2\n3\n", ":6:1: fin du fichier après 3 valeurs sur 4"},
        {"more_values", A + "1 2\n1\n2\n3\n", ":5:1: texte après les 2 valeurs annoncées, trouvé « 3 »"},
        {"two_values_on_a_line", A + "2 1\n1 2\n", ":3:3: champ en trop après la valeur 1 (une par ligne), trouvé « 2 »"},
        {"symmetric_listed_whole", mm("array real symmetric", "2 2\n1\n2\n3\n4\n"),
         ":6:1: texte après les 3 valeurs annoncées, trouvé « 4 »"},
        {"comment_among_values", A + "2 1\n1\n% c\n2\n", ":4:1: nombre attendu, trouvé « % »"},
        {"nan_payload", A + "1 1\nnan(1)\n", ":3:1: nombre mal formé « nan(1) »"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        std::string raison;
        // The format is named rather than detected, since several cases have no usable banner and
        // must still get a Matrix Market reason.
        Mat m = charger(&raison, SOLVEURS_FORMAT_MATRIX_MARKET);
        // Not fatal: the matrix is never dereferenced here, so the remaining cases can still run
        // after a failure.
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(raison, chemin_ + c.raison);
    }
}

TEST_F(MatrixMarketTest, AReadErrorGivesTheSystemText) {
    // A directory stands in for a file whose reading fails: on Linux it can be opened for reading,
    // but the read itself gives EISDIR. The process number keeps parallel runs apart.
    const std::string dossier = ::testing::TempDir() + "solveurs_mm_dossier_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
    char raison[256];
    EXPECT_EQ(chargerMatriceFormat(dossier.c_str(), SOLVEURS_FORMAT_MATRIX_MARKET, raison, sizeof raison), nullptr);
    // The expected text is built with strerror, so the test does not depend on the system's
    // wording. Nothing was read, hence position 1:1.
    EXPECT_EQ(std::string(raison), dossier + ":1:1: erreur de lecture : " + std::strerror(EISDIR));
    // TearDown removes only chemin_, so the directory has to be removed here.
    rmdir(dossier.c_str());
}

// ---------------------------------------------------------------------------
// Hostile headers and streams: refused with their reason, in a bounded time
// and within a bounded address space.

struct CasHostile {
    // Here the reason is searched for inside the loader's text, not compared whole, so a case can
    // stop partway through a long quoted word. Pipe cases include the "tube" prefix; for file
    // cases the path is checked apart.
    const char *nom;
    std::string texte;
    bool tube;           // through a pipe rather than a file
    std::string raison;  // part of the reason
};

TEST_F(MatrixMarketTest, HostileHeadersAndStreamsAreRefusedQuicklyInLittleMemory) {
    // Without the limit on the address space the memory half of the test would prove nothing, so
    // it is skipped rather than passed.
    if (!support::kLimiteAdresses) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string A = "%%MatrixMarket matrix array real general\n";
    const std::string C = "%%MatrixMarket matrix coordinate real general\n";
    // 2 MiB of a single character without a line feed, twice the 1048576 bytes allowed to a
    // comment line.
    const std::string sansFin(2u << 20, 'x');
    const std::string tropGrande = "matrice de 1000000000 lignes et 1000000000 colonnes au-delà de 2 Gio";
    // A coordinate matrix of 16000 by 16000 takes 256 million doubles, 2048000000 bytes, just
    // under 2 Gio (2147483648): it passes the size check and can fail only later. Huge arrays are
    // refused where their values stop, not at the header. The symmetric one expects n(n+1)/2
    // values, with n = 2147483647 giving 2305843008139952128, so the count needs 64 bits. An array
    // of 0 rows has no cells, yet 2147483647 columns exceed the bound, which thus counts more than
    // cells.
    const CasHostile cas[] = {
        {"coordinate, huge header", C + "1000000000 1000000000 1\n1 1 1\n", false, ":2:1: " + tropGrande},
        {"coordinate, huge header through a pipe", C + "1000000000 1000000000 1\n", true, "tube:2:1: " + tropGrande},
        {"coordinate, more entries than the file holds", C + "10000 10000 1000000\n1 1 1\n", false,
         ":2:13: 1000000 entrées annoncées, les 6 octets qui suivent n'en tiennent que 1 au plus"},
        // Within the bound, a stream cut short costs what it gave; a whole
        // one gets its zeros, here more than the limit.
        {"coordinate, within the bound through a pipe, cut short", C + "16000 16000 2\n1 1 1\n", true,
         "tube:4:1: fin du fichier après 1 entrées sur 2"},
        {"coordinate, within the bound through a pipe", C + "16000 16000 1\n1 1 1\n", true,
         "tube: mémoire insuffisante pour une matrice de 16000 colonnes et 16000 lignes"},
        {"array, huge header", A + "1000000000 1000000000\n1\n2\n", false,
         ":5:1: fin du fichier après 2 valeurs sur 1000000000000000000"},
        {"array, huge header through a pipe", A + "1000000000 1000000000\n1\n2\n", true,
         "tube:5:1: fin du fichier après 2 valeurs sur 1000000000000000000"},
        {"array, huge column through a pipe", A + "2147483647 1\n1\n2\n", true,
         "tube:5:1: fin du fichier après 2 valeurs sur 2147483647"},
        {"array, huge symmetric through a pipe", mm("array real symmetric", "2147483647 2147483647\n1\n2\n3\n"), true,
         "tube:6:1: fin du fichier après 3 valeurs sur 2305843008139952128"},
        {"array, columns without rows", A + "0 2147483647\n", false,
         ":2:1: matrice de 0 lignes et 2147483647 colonnes au-delà de 2 Gio"},
        {"array, columns without rows through a pipe", A + "0 2147483647\n", true,
         "tube:2:1: matrice de 0 lignes et 2147483647 colonnes au-delà de 2 Gio"},
        {"a value without end", A + "2 2\n" + sansFin, false, ":3:1: nombre mal formé « xxxxxxxxxxxxxxxxxxxxxxxx… »"},
        {"a comment without end through a pipe", A + "%" + sansFin, true,
         "tube:2:1: ligne de commentaire de plus de 1048576 octets"},
        {"a banner word without end through a pipe", "%%MatrixMarket matrix " + sansFin, true,
         "tube:1:23: nombre mal formé « xxx"},
    };
    for (const CasHostile &c : cas) {
        SCOPED_TRACE(c.nom);
        // Written before the limited call, so that preparing the file is neither timed nor held to
        // the limit.
        if (!c.tube) ecrire(c.texte);
        double ms = 0.0;
        // The load runs inside the lambda, under the limit. Only its text comes back, with the
        // elapsed milliseconds in `ms`.
        const std::string raison = support::sousLimite(
            [&] {
                char texte[512] = "";
                // A raw pointer, as both loaders return one, released a few lines below within the
                // same limited call.
                matrice *m = c.tube ? support::parUnTube(c.texte,
                                                         [&](std::FILE *f) {
                                                             return chargerMatriceFluxFormat(
                                                                 f, "tube", SOLVEURS_FORMAT_AUTO, texte, sizeof texte);
                                                         })
                                    : chargerMatriceFormat(chemin_.c_str(), SOLVEURS_FORMAT_AUTO, texte, sizeof texte);
                // An accepted matrix empties the text, so that a note left by a successful load
                // cannot pass for a refusal: the search below then fails on an empty string.
                if (m != nullptr) texte[0] = '\0';
                freeMatrice(m);
                return std::string(texte);
            },
            &ms);
        EXPECT_NE(raison.find(c.raison), std::string::npos) << raison;
        if (!c.tube) {
            // rfind from position 0 can match only at the very start, so this asks that the reason
            // begin with the path.
            EXPECT_EQ(raison.rfind(chemin_, 0), 0u) << raison;
        }
        // Bounds the time in milliseconds: a loader that walked or cleared the announced 10^18
        // cells would never finish within it.
        EXPECT_LT(ms, 1000.0);
    }
}

// ---------------------------------------------------------------------------
// Writing

// A matrix given by its columns.
Mat parColonnes(int sx, int sy, const std::vector<double> &cases) {
    // `cases` must hold at least sx * sy values, as the loop reads that many without checking. The
    // zeros given at construction are all overwritten.
    Mat m(constructMatrice(sx, sy, 0.0));
    std::size_t k = 0;
    // Columns outside, rows inside, the order of an array file. With sx = 3 and sy = 2, the values
    // a b c d e f make the rows a c e and b d f.
    for (int x = 0; x < sx; x++)
        for (int y = 0; y < sy; y++) m->values[x][y] = cases[k++];
    return m;
}

TEST_F(MatrixMarketTest, WrittenBytesAreTheLayoutsWithSeventeenDigits) {
    // Two rows, three columns.
    Mat m = parColonnes(3, 2, {1, -0.0, 0, 0.1, kNaN, -kInf});
    // The coordinate file announces 5 entries for 6 cells: only the +0 at (1,2) is left out, since
    // a cell not given reads back as +0. The -0 at (2,1) must be written or its sign would be
    // lost. With seventeen digits 0.1 becomes 0.10000000000000001.
    const struct {
        int format;
        const char *attendu;
    } cas[] = {
        {SOLVEURS_FORMAT_MATRIX_MARKET,
         "%%MatrixMarket matrix array real general\n2 3\n1\n-0\n0\n0.10000000000000001\nnan\n-inf\n"},
        {SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES,
         "%%MatrixMarket matrix coordinate real general\n2 3 5\n1 1 1\n2 1 -0\n2 2 0.10000000000000001\n1 3 nan\n"
         "2 3 -inf\n"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.format);
        // Filled beforehand so that the check below proves that a successful write empties the
        // buffer.
        char raison[256] = "inchangée";
        ASSERT_EQ(ecrireMatrice(chemin_.c_str(), m.get(), c.format, raison, sizeof raison), 1) << raison;
        EXPECT_STREQ(raison, "");
        // The whole file is compared, so spacing, the order of the entries and the last line feed
        // are fixed too.
        EXPECT_EQ(lireTout(chemin_), c.attendu);
    }
}

// Random matrices of every value class, and the empty shapes, written in
// either layout and read back from the file and through a pipe.
TEST_F(MatrixMarketTest, WrittenMatricesReadBackToTheSameBits) {
    // The values come from the seed that support::graine() returns, so the same seed gives the
    // same matrices.
    Aleatoire r(support::graine());
    std::vector<Mat> matrices;
    matrices.push_back(r.remplie(7, 5, Aleatoire::Classe::speciale));
    matrices.push_back(r.remplie(150, 90, Aleatoire::Classe::speciale));  // many read blocks
    // Columns first: 3 by 0 has three columns and no rows, 0 by 4 four rows and no columns. The 2
    // by 3 one is all zeros, so its coordinate file has a size line and no entries.
    for (auto [sx, sy] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 4}, std::pair{2, 3}})
        matrices.emplace_back(constructMatrice(sx, sy, 0.0));
    // Both zeros and both NaNs: pairs that an ordinary comparison of values cannot tell apart, or
    // never finds equal, hence the comparison of bits below.
    matrices.push_back(parColonnes(2, 2, {-0.0, kNaN, -kNaN, 0.0}));
    for (const Mat &m : matrices)
        for (int format : {SOLVEURS_FORMAT_AUTO, SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES}) {
            SCOPED_TRACE(std::to_string(m->size_x) + "x" + std::to_string(m->size_y) + " format " + std::to_string(format));
            char raison[256] = "";
            ASSERT_EQ(ecrireMatrice(chemin_.c_str(), m.get(), format, raison, sizeof raison), 1) << raison;
            std::string note;
            // Read with the default automatic format, so what was written must also be recognized
            // from the file alone.
            Mat lue = charger(&note);
            ASSERT_NE(lue, nullptr) << note;
            // Nan::exact asks that NaNs match as well, so a sign lost in the text would fail here.
            EXPECT_TRUE(memesBits(lue.get(), m.get(), support::Nan::exact));
            // The pipe gets the very bytes that were written, read back from the file, so both
            // readings start from the same text.
            Mat parTube = chargerParUnTube(lireTout(chemin_), &note);
            ASSERT_NE(parTube, nullptr) << note;
            EXPECT_TRUE(memesBits(parTube.get(), m.get(), support::Nan::exact));
        }
}

// The triangles of symmetric and skew-symmetric arrays, columns longer than
// a first allocation, from a file (allocated at once) and through a pipe
// (grown as the values arrive).
TEST_F(MatrixMarketTest, SymmetricArraysFromAFileAndThroughAPipe) {
    Aleatoire r(support::graine());
    // Gives 150 * 151 / 2 = 11325 values for the symmetric array and 150 * 149 / 2 = 11175 for the
    // skew-symmetric one, whose diagonal is not listed.
    const int n = 150;
    for (const bool antisymetrique : {false, true}) {
        SCOPED_TRACE(antisymetrique ? "skew-symmetric" : "symmetric");
        // The skew-symmetric loop never touches the diagonal, which keeps these +0.0 and must be
        // read back as such.
        Mat attendu(constructMatrice(n, n, 0.0));
        std::string texte = mm(antisymetrique ? "array real skew-symmetric" : "array real symmetric",
                               std::to_string(n) + " " + std::to_string(n) + "\n");
        char valeur[64];
        // `x` is the column and `y` the row, from the diagonal down, or from just below it when
        // skew-symmetric. The text is built in the same pass, so this order must stay that of the
        // file, column by column.
        for (int x = 0; x < n; x++)
            for (int y = antisymetrique ? x + 1 : x; y < n; y++) {
                const double v = r.valeur(Aleatoire::Classe::speciale);
                attendu->values[x][y] = v;
                // The mirrored cell. Negation flips the sign of zeros and NaNs too, and the bit
                // comparison expects the reader to do the same. On the diagonal of the symmetric
                // case it stores `v` again in the same cell.
                attendu->values[y][x] = antisymetrique ? -v : v;
                // Seventeen significant digits are enough to read any finite double back exactly.
                // The longest, such as -2.2250738585072014e-308, takes 24 characters, well within
                // the buffer with the line feed and the terminator.
                std::snprintf(valeur, sizeof valeur, "%.17g\n", v);
                texte += valeur;
            }
        ecrire(texte);
        std::string raison;
        Mat lue = charger(&raison);
        ASSERT_NE(lue, nullptr) << raison;
        EXPECT_TRUE(memesBits(lue.get(), attendu.get(), support::Nan::exact));
        Mat parTube = chargerParUnTube(texte, &raison);
        ASSERT_NE(parTube, nullptr) << raison;
        EXPECT_TRUE(memesBits(parTube.get(), attendu.get(), support::Nan::exact));
    }
}

// Outside the fixture, since it needs no temporary file: on Linux every write to /dev/full fails
// with ENOSPC.
TEST(MatrixMarketWriteTest, AWriteErrorGivesTheSystemText) {
    // In the array layout, 900 values of 4 bytes make only 3600 bytes. With buffered output, so
    // short a file may fail only when it is flushed or closed, and the error must be reported even
    // then.
    Mat m(constructMatrice(30, 30, 1.5));
    for (int format : {SOLVEURS_FORMAT_MATRIX_MARKET, SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES}) {
        char raison[256] = "";
        // Writing returns 0 on failure and 1 on success, unlike the loaders, which return a matrix
        // or null.
        EXPECT_EQ(ecrireMatrice("/dev/full", m.get(), format, raison, sizeof raison), 0);
        // A write error carries the path and the system text, without the line and column that
        // reading errors have.
        EXPECT_EQ(std::string(raison), std::string("/dev/full: ") + std::strerror(ENOSPC));
    }
}

}  // namespace
