// solveurs tests: the strict reader, chargerMatrice and chargerMatriceFlux:
// well-formed files and their cells, malformed files and their reasons, the
// same bits as loadFromFile, streams and pipes, the reason buffer.
#include <gtest/gtest.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lecture_commune.h"
#include "sous_limite.h"
#include "support.h"

using support::Aleatoire;
using support::bits;
using support::cellules;
using support::erreurs;
using support::Mat;
using support::memesBits;
using support::sortie;
using support::Rows;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class StrictReaderTest : public ::testing::Test {
protected:
    // One file per test and process: ctest runs the tests side by side.
    std::string chemin_ = ::testing::TempDir() + "solveurs_stricte_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                          std::to_string(getpid()) + ".mat";
    void ecrire(const std::string &texte) const {
        std::ofstream f(chemin_, std::ios::binary);
        f << texte;
    }
    void TearDown() override { std::remove(chemin_.c_str()); }

    // The strict reader on the file, with its reason (or what the buffer held
    // before, on success); nothing may reach stdout or stderr.
    Mat charger(std::string *raison) const {
        char tampon[512] = "inchangée";
        Mat m;
        std::string sur1;
        const std::string sur2 = erreurs([&] { sur1 = sortie([&] { m.reset(chargerMatrice(chemin_.c_str(), tampon, sizeof tampon)); }); });
        EXPECT_EQ(sur1, "");
        EXPECT_EQ(sur2, "");
        *raison = tampon;
        return m;
    }
    void refuser(const std::vector<struct CasMalForme> &cas) const;
};

// ---------------------------------------------------------------------------
// Well-formed files

struct CasBienForme {
    const char *nom;
    std::string texte;
    int sx, sy;
    Rows attendu;
};

std::string longNombre() {
    // 1e-2001 * 1e2001: exactly 1, from a token far longer than a block's quote.
    return "0." + std::string(2000, '0') + "1e2001";
}

TEST_F(StrictReaderTest, WellFormedFilesGiveTheirCellsAndTheSameBitsAsLoadFromFile) {
    const std::vector<CasBienForme> cas = {
        {"grid", "2 3\n1 2\n3 4\n5 6\n", 2, 3, {{1, 2}, {3, 4}, {5, 6}}},
        {"header_on_two_lines", "2\n3 remarque\n1 2\n3 4\n5 6\n", 2, 3, {{1, 2}, {3, 4}, {5, 6}}},
        {"remarks", "2 2 une matrice\n1 2 premiere ligne\n3 4 # seconde\n", 2, 2, {{1, 2}, {3, 4}}},
        {"remarks_strtod_reads_nothing_of", "1 3 - note\n1 +x\n2 .e\n3 x1\n", 1, 3, {{1}, {2}, {3}}},
        {"blank_lines", "2 2\n\n\n1 2\n\n   \n3 4\n", 2, 2, {{1, 2}, {3, 4}}},
        {"rows_over_several_lines", "3 2\n1\n2\n\n3\n4 5\n6\n", 3, 2, {{1, 2, 3}, {4, 5, 6}}},
        {"crlf", "2 2 texte\r\n1.5 -2\r\n3e2 4E-1\r\n", 2, 2, {{1.5, -2}, {300, 0.4}}},
        {"tabs_and_other_white_space", "2 2\t\v\f\n\t1\t2\f\n3\v4\n", 2, 2, {{1, 2}, {3, 4}}},
        {"exponents_signs_hex", "4 1\n+1e1 -.5 0x1p3 0X1.8P-1\n", 4, 1, {{10, -0.5, 8, 0.75}}},
        {"infinities_and_nan", "5 1\ninf -Infinity nan -NAN INF\n", 5, 1, {{kInf, -kInf, kNaN, -kNaN, kInf}}},
        {"signed_zeros", "2 1\n-0 +0.0\n", 2, 1, {{-0.0, 0.0}}},
        {"overflow_underflow_subnormal", "4 1\n1e999 -1e999 1e-400 0x1p-1074\n", 4, 1,
         {{kInf, -kInf, 0.0, std::numeric_limits<double>::denorm_min()}}},
        {"long_number", "1 1\n" + longNombre() + "\n", 1, 1, {{1.0}}},
        {"no_final_line_feed", "1 2\n1\n2", 1, 2, {{1}, {2}}},
        {"remarks_after_the_last_row", "1 1\n5 fin\n\n# autre\n   \n- 3\n", 1, 1, {{5}}},
        {"sizes_with_signs_and_zeros", "+002 -0\n", 2, 0, {}},
        {"empty_0_0_without_line_feed", "0 0", 0, 0, {}},
        {"no_rows", "3 0\n# rien\n", 3, 0, {}},
        {"no_columns", "0 2\nrien\n", 0, 2, {{}, {}}},
        {"nul_bytes_in_remarks", std::string("1 1 a\0b\n6 c\0\n", 13), 1, 1, {{6}}},
        {"utf8_remarks", "1 1 matrice à une case\n7 fin é\n", 1, 1, {{7}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        std::string raison;
        Mat m = charger(&raison);
        ASSERT_NE(m, nullptr) << raison;
        EXPECT_EQ(raison, "inchangée");
        EXPECT_TRUE(cellules(m.get(), c.sx, c.sy, c.attendu));
        Mat ancien(loadFromFile(chemin_.c_str()));
        EXPECT_TRUE(memesBits(m.get(), ancien.get(), support::Nan::exact));
    }
}

// ---------------------------------------------------------------------------
// Malformed files

struct CasMalForme {
    const char *nom;
    std::string texte;
    std::string raison;  // after the path
};

// Each file refused, with its reason.
void StrictReaderTest::refuser(const std::vector<CasMalForme> &cas) const {
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        ecrire(c.texte);
        std::string raison;
        Mat m = charger(&raison);
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(raison, chemin_ + c.raison);
    }
}

TEST_F(StrictReaderTest, MalformedFilesAreRefusedWithTheirPosition) {
    const std::vector<CasMalForme> cas = {
        // The header.
        {"empty", "", ":1:1: fin du fichier, nombre de colonnes attendu"},
        {"blank", "\n  \n", ":3:1: fin du fichier, nombre de colonnes attendu"},
        {"one_integer", "3\n", ":2:1: fin du fichier, nombre de lignes attendu"},
        {"words", "deux trois\n", ":1:1: nombre de colonnes attendu (un entier), trouvé « deux »"},
        {"real_size", "2.5 3\n", ":1:1: nombre de colonnes attendu (un entier), trouvé « 2.5 »"},
        {"size_glued_to_a_word", "2 3x\n", ":1:3: nombre de lignes attendu (un entier), trouvé « 3x »"},
        {"sign_alone", "- 3\n", ":1:1: nombre de colonnes attendu (un entier), trouvé « - »"},
        {"remark_between_sizes", "2 lignes\n3\n", ":1:3: nombre de lignes attendu (un entier), trouvé « lignes »"},
        {"negative_columns", "-2 3\n", ":1:1: nombre de colonnes négatif : -2"},
        {"negative_rows", "2 -3\n", ":1:3: nombre de lignes négatif : -3"},
        {"int_min", "-2147483648 1\n", ":1:1: nombre de colonnes négatif : -2147483648"},
        {"beyond_int", "2147483648 1\n", ":1:1: nombre de colonnes hors des limites d'un int : 2147483648"},
        {"far_below_int", "1 -99999999999999999999\n",
         ":1:3: nombre de lignes hors des limites d'un int : -99999999999999999999"},
        {"header_remark_is_a_row", "1 4 6 12 18 19\n",
         ":1:5: nombre après l'en-tête, trouvé « 6 » (une remarque ne commence pas par un nombre)"},
        {"header_remark_3x2", "3 2 3x2\n1 2 3\n4 5 6\n",
         ":1:5: nombre après l'en-tête, trouvé « 3x2 » (une remarque ne commence pas par un nombre)"},
        {"header_remark_strtod_reads_inf_of", "2 2 infos\n1 2\n3 4\n",
         ":1:5: nombre après l'en-tête, trouvé « infos » (une remarque ne commence pas par un nombre)"},
        {"lone_carriage_returns", "2 1\r1 2\r",
         ":1:5: nombre après l'en-tête, trouvé « 1 » (une remarque ne commence pas par un nombre)"},
        // A row written on one line.
        {"vector_on_one_line", "1 4\n6 12 18 19\n",
         ":2:3: nombre en trop après la ligne 1 de la matrice (1 colonnes), trouvé « 12 »"},
        {"two_rows_on_one_line", "2 2\n1 2 3 4\n",
         ":2:5: nombre en trop après la ligne 1 de la matrice (2 colonnes), trouvé « 3 »"},
        // Cells.
        {"decimal_comma", "2 1\n4,5 1\n", ":2:1: nombre mal formé « 4,5 »"},
        {"exponent_without_digits", "1 1\n1e\n", ":2:1: nombre mal formé « 1e »"},
        {"letter_after_digits", "2 1\n1 3x\n", ":2:3: nombre mal formé « 3x »"},
        {"hex_without_digits", "1 1\n0x\n", ":2:1: nombre mal formé « 0x »"},
        {"nan_payload", "1 1\nnan(12)\n", ":2:1: nombre mal formé « nan(12) »"},
        {"remark_glued_to_the_number", "1 1\n5#x\n", ":2:1: nombre mal formé « 5#x »"},
        {"word_in_a_row", "2 2\n1 2\n3 l\n", ":3:3: nombre attendu, trouvé « l »"},
        {"double_sign", "1 1\n--1\n", ":2:1: nombre attendu, trouvé « --1 »"},
        {"remark_line_between_rows", "2 2\n1 2\n# suite\n3 4\n", ":3:1: nombre attendu, trouvé « # »"},
        {"tabs_count_one_column", "2 1\n1\t\tx\n", ":2:4: nombre attendu, trouvé « x »"},
        {"crlf_positions", "2 2\r\n1 2\r\n3 y\r\n", ":3:3: nombre attendu, trouvé « y »"},
        {"nul_byte", std::string("1 1\n\0\n", 6), ":2:1: nombre attendu, trouvé « \\x00 »"},
        {"long_word_cut", "1 1\nabcdefghijklmnopqrstuvwxyz0123\n",
         ":2:1: nombre attendu, trouvé « abcdefghijklmnopqrstuvwx… »"},
        {"cut_between_utf8_characters", "1 1\n" + std::string(23, 'a') + "éz\n",
         ":2:1: nombre attendu, trouvé « " + std::string(23, 'a') + "… »"},
        {"utf8_word", "1 1\nété\n", ":2:1: nombre attendu, trouvé « été »"},
        // The end of the file.
        {"header_only", "2 2\n", ":2:1: fin du fichier après 0 nombres sur 4 (2 lignes de 2 colonnes)"},
        {"short_body", "2 2\n1 2\n3\n", ":4:1: fin du fichier après 3 nombres sur 4 (2 lignes de 2 colonnes)"},
        {"short_body_without_line_feed", "3 1\n1 2",
         ":2:4: fin du fichier après 2 nombres sur 3 (1 lignes de 3 colonnes)"},
        // What follows the last row.
        {"number_on_the_last_row_line", "1 1\n5 6\n",
         ":2:3: nombre après la fin de la matrice (1 lignes de 1 colonnes), trouvé « 6 »"},
        {"one_row_too_many", "2 1\n1 2\n3 4\n",
         ":3:1: nombre après la fin de la matrice (1 lignes de 2 colonnes), trouvé « 3 »"},
        {"number_after_remarks", "1 1\n5\n# fin\n\n  -7\n",
         ":5:3: nombre après la fin de la matrice (1 lignes de 1 colonnes), trouvé « -7 »"},
        {"numbers_without_columns", "0 2\n1\n",
         ":2:1: nombre après la fin de la matrice (2 lignes de 0 colonnes), trouvé « 1 »"},
        {"word_strtod_reads_inf_of", "1 1\n5\ninformation\n",
         ":3:1: nombre après la fin de la matrice (1 lignes de 1 colonnes), trouvé « information »"},
    };
    refuser(cas);
}

// A column is one byte (docs/API.md): after é (2 bytes), € (3) or 𝄞 (4)
// in a remark, the place where the file ends or a number goes wrong counts
// every byte of them. Remarks are read two ways, their first word whole and
// the rest a byte at a time, hence each character in both places.
TEST_F(StrictReaderTest, ColumnsCountBytesAfterMultibyteCharacters) {
    const std::string unBout = ": fin du fichier après 0 nombres sur 1 (1 lignes de 1 colonnes)";
    const std::vector<CasMalForme> cas = {
        {"e_acute_first_word", "1 1 é", ":1:7" + unBout},
        {"euro_first_word", "1 1 €", ":1:8" + unBout},
        {"four_bytes_first_word", "1 1 𝄞", ":1:9" + unBout},
        {"e_acute_later", "1 1 # é", ":1:9" + unBout},
        {"euro_later", "1 1 # €", ":1:10" + unBout},
        {"four_bytes_later", "1 1 # 𝄞", ":1:11" + unBout},
        {"after_a_row", "2 2\n1 2 é€𝄞 # é€𝄞",
         ":2:26: fin du fichier après 2 nombres sur 4 (2 lignes de 2 colonnes)"},
        {"bad_number_on_the_next_line", "2 1 é€𝄞\n1 x\n", ":2:3: nombre attendu, trouvé « x »"},
        {"bad_number_after_the_row_remark", "1 2\n1 # €\nx\n", ":3:1: nombre attendu, trouvé « x »"},
        // A remark past the bound of a token: the byte where it is refused.
        {"long_remark", "1 1 # " + [] {
             std::string r;
             while (r.size() <= solveurs::lecture::kJetonMax) r += "é€𝄞";
             return r;
         }(),
         ":1:" + std::to_string(7 + solveurs::lecture::kJetonMax) + ": nombre mal formé « … »"},
    };
    refuser(cas);
    // The Matrix Market reader counts as the text's.
    ecrire("%%MatrixMarket matrix array real general\n% é€𝄞");
    char raison[256] = "";
    EXPECT_EQ(chargerMatriceFormat(chemin_.c_str(), SOLVEURS_FORMAT_MATRIX_MARKET, raison, sizeof raison), nullptr);
    EXPECT_EQ(std::string(raison), chemin_ + ":2:12: fin du fichier, ligne des tailles attendue");
}

TEST_F(StrictReaderTest, FilesThatCannotBeOpenedOrReadGiveTheSystemText) {
    const std::string absent = ::testing::TempDir() + "solveurs_absent/32.mat";
    char raison[256];
    EXPECT_EQ(chargerMatrice(absent.c_str(), raison, sizeof raison), nullptr);
    EXPECT_EQ(std::string(raison), absent + ": " + std::strerror(ENOENT));

    const std::string dossier = ::testing::TempDir() + "solveurs_stricte_dossier_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
    EXPECT_EQ(chargerMatrice(dossier.c_str(), raison, sizeof raison), nullptr);
    EXPECT_EQ(std::string(raison), dossier + ":1:1: erreur de lecture : " + std::strerror(EISDIR));
    rmdir(dossier.c_str());
}

// ---------------------------------------------------------------------------
// The same bits as loadFromFile, on random files of every value class

// One of the ways a person or a program lays a matrix out: cells in
// shortest-exact decimal or hexadecimal, rows over several lines, blank
// lines, remarks, carriage returns, the header on two lines.
std::string disposer(const matrice *m, Aleatoire &r) {
    static const char *const remarques[] = {" # ligne", " fin", "\t- note", " x=1", "  .", " é"};
    auto remarque = [&] { return r.entier(0, 3) == 0 ? remarques[r.entier(0, 5)] : ""; };
    auto finDeLigne = [&] { return r.entier(0, 4) == 0 ? "\r\n" : "\n"; };
    std::string t = std::to_string(m->size_x) + (r.entier(0, 4) == 0 ? "\n" : " ") + std::to_string(m->size_y);
    t += remarque();
    t += finDeLigne();
    char cellule[64];
    for (int y = 0; y < m->size_y; y++) {
        if (r.entier(0, 9) == 0) t += finDeLigne();
        for (int x = 0; x < m->size_x; x++) {
            std::snprintf(cellule, sizeof cellule, r.entier(0, 1) ? "%.17g" : "%a", m->values[x][y]);
            t += cellule;
            if (x + 1 < m->size_x) {
                static const char *const blancs[] = {" ", "  ", "\t", "\n", " \n\n "};
                t += blancs[r.entier(0, 9) < 7 ? 0 : r.entier(1, 4)];
            }
        }
        if (m->size_x > 0) {
            t += remarque();
            if (y + 1 < m->size_y || r.entier(0, 3) != 0) t += finDeLigne();
        }
    }
    if (r.entier(0, 5) == 0) t += "\n# fin de la matrice\n";
    return t;
}

TEST_F(StrictReaderTest, SameBitsAsLoadFromFileOnRandomFiles) {
    Aleatoire r(support::graine());
    for (int i = 0; i < 300; i++) {
        // Mostly small; some large enough to cross many read blocks.
        const bool grande = r.entier(0, 19) == 0;
        const int sx = grande ? r.entier(50, 300) : r.entier(0, 12);
        const int sy = grande ? r.entier(20, 60) : r.entier(0, 12);
        Mat original = r.remplie(sx, sy, r.entier(0, 1) ? Aleatoire::Classe::speciale : Aleatoire::Classe::ordinaire);
        const std::string texte = disposer(original.get(), r);
        SCOPED_TRACE("case " + std::to_string(i) + ", text beginning: " + texte.substr(0, 200));
        ecrire(texte);
        std::string raison;
        Mat m = charger(&raison);
        ASSERT_NE(m, nullptr) << raison;
        ASSERT_TRUE(memesBits(m.get(), original.get(), support::Nan::exact));
        Mat ancien(loadFromFile(chemin_.c_str()));
        ASSERT_TRUE(memesBits(m.get(), ancien.get(), support::Nan::exact));
    }
}

// Decimal numbers are read in place by a faster parser than strtod: the
// forms where two correct parsers could still differ (halfway cases, long
// mantissas, subnormals, the edges of the range, signs and points), each
// to strtod's bits.
TEST_F(StrictReaderTest, DecimalFormsReadToStrtodsBits) {
    Aleatoire r(support::graine());
    std::vector<std::string> jetons = {"+1", "-0", "+0.0", ".5", "-.5", "5.", "1E5", "1e+05", "1e-05", "007",
                                       "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9e-324", "2.4e-324",
                                       "2.5e-324", "1.7976931348623157e308", "1.7976931348623158e308",
                                       "9007199254740993", "9007199254740992.5000000000000000001",
                                       "0.1000000000000000055511151231257827021181583404541015625",
                                       "0.1000000000000000055511151231257827021181583404541015624"};
    while (jetons.size() < 4000) {
        std::string t = r.entier(0, 1) ? "-" : "";
        const int chiffres = r.entier(1, 40);
        for (int i = 0; i < chiffres; i++) t += static_cast<char>('0' + r.entier(0, 9));
        if (r.entier(0, 1)) t.insert(t.size() - static_cast<std::size_t>(r.entier(0, chiffres - 1)), ".");
        if (r.entier(0, 2)) t += "e" + std::to_string(r.entier(-345, 330));
        jetons.push_back(t);
    }
    std::string texte = "1 " + std::to_string(jetons.size()) + "\n";
    for (const auto &t : jetons) texte += t + "\n";
    ecrire(texte);
    std::string raison;
    Mat m = charger(&raison);
    ASSERT_NE(m, nullptr) << raison;
    for (std::size_t i = 0; i < jetons.size(); i++)
        ASSERT_EQ(bits(m->values[0][i]), bits(std::strtod(jetons[i].c_str(), nullptr))) << jetons[i];
}

// ---------------------------------------------------------------------------
// Streams

struct FermerFlux {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using Flux = std::unique_ptr<std::FILE, FermerFlux>;

Flux tmpfileAvec(const std::string &texte) {
    Flux f(std::tmpfile());
    std::fwrite(texte.data(), 1, texte.size(), f.get());
    std::rewind(f.get());
    return f;
}

TEST(StrictReaderStreamTest, ReadsFromWhereTheStreamStandsAndLeavesItOpen) {
    const std::string texte = "première ligne, lue par l'appelant\n2 1\n3 4\n";
    Flux f = tmpfileAvec(texte);
    char ligne[128];
    ASSERT_NE(std::fgets(ligne, sizeof ligne, f.get()), nullptr);
    char raison[128] = "";
    Mat m(chargerMatriceFlux(f.get(), "entrée", raison, sizeof raison));
    ASSERT_NE(m, nullptr) << raison;
    EXPECT_TRUE(cellules(m.get(), 2, 1, {{3, 4}}));
    // Still open, at the end.
    EXPECT_EQ(std::ftell(f.get()), static_cast<long>(texte.size()));
    EXPECT_EQ(std::fgetc(f.get()), EOF);
    EXPECT_NE(fcntl(fileno(f.get()), F_GETFD), -1);
}

TEST(StrictReaderStreamTest, PositionsCountFromWhereTheStreamStandsAndNameIt) {
    struct Cas { const char *nom; const char *attendu; };
    for (Cas c : {Cas{"entrée", "entrée:2:3: nombre attendu, trouvé « x »"},
                  Cas{nullptr, "<flux>:2:3: nombre attendu, trouvé « x »"}}) {
        Flux f = tmpfileAvec("ignorée\n2 1\n3 x\n");
        char ligne[32];
        ASSERT_NE(std::fgets(ligne, sizeof ligne, f.get()), nullptr);
        char raison[128] = "";
        EXPECT_EQ(chargerMatriceFlux(f.get(), c.nom, raison, sizeof raison), nullptr);
        EXPECT_STREQ(raison, c.attendu);
    }
}

// A large matrix through a pipe, written while it is read: many blocks, and
// a stream that can't seek.
TEST(StrictReaderStreamTest, LargeMatrixThroughAPipe) {
    Aleatoire r(support::graine());
    Mat original = r.remplie(400, 300, Aleatoire::Classe::speciale);
    const std::string texte = disposer(original.get(), r);
    ASSERT_GT(texte.size(), 1000000u);
    // A reader that stops early closes the pipe: the writer then gets EPIPE.
    auto *avant = std::signal(SIGPIPE, SIG_IGN);
    for (const bool coupe : {false, true}) {
        SCOPED_TRACE(coupe ? "cut short" : "whole");
        int tube[2];
        ASSERT_EQ(pipe(tube), 0);
        // Cut between two tokens, so that the text ends and not a number.
        const std::size_t n = coupe ? texte.find_last_of(" \t\n", texte.size() / 2) : texte.size();
        std::thread ecrivain([&] {
            for (std::size_t fait = 0; fait < n;) {
                const ssize_t k = write(tube[1], texte.data() + fait, n - fait);
                if (k <= 0) break;
                fait += static_cast<std::size_t>(k);
            }
            close(tube[1]);
        });
        Flux f(fdopen(tube[0], "r"));
        char raison[256] = "";
        Mat m(chargerMatriceFlux(f.get(), "tube", raison, sizeof raison));
        f.reset();
        ecrivain.join();
        if (coupe) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(std::string(raison).rfind("tube:", 0), 0u) << raison;
            EXPECT_NE(std::strstr(raison, "sur 120000 (300 lignes de 400 colonnes)"), nullptr) << raison;
        } else {
            ASSERT_NE(m, nullptr) << raison;
            EXPECT_TRUE(memesBits(m.get(), original.get(), support::Nan::exact));
        }
    }
    std::signal(SIGPIPE, avant);
}

// ---------------------------------------------------------------------------
// The text written

// The bytes ecrireMatriceFlux writes in the text format, and that they read
// back to the same cells (a NaN as a NaN of the same sign).
TEST(TextWriterTest, WritesEveryCellToReadBackToItsBits) {
    const struct {
        const char *nom;
        Mat m;
        const char *octets;  // null: too long to spell out
    } cas[] = {
        {"classes", support::lignes({{0.1, -0.0, kInf}, {-kInf, 4.9406564584124654e-324, 1.7976931348623157e308}}),
         "3 2\n0.10000000000000001 -0 inf\n-inf 4.9406564584124654e-324 1.7976931348623157e+308\n"},
        {"nan", support::lignes({{kNaN, -kNaN}}), "2 1\nnan -nan\n"},
        {"no_rows", Mat(constructMatrice(3, 0, 0.0)), "3 0\n"},
        // Rows without cells are the header alone, however many there are.
        {"no_columns", Mat(constructMatrice(0, 1000000, 0.0)), "0 1000000\n"},
        {"random", Aleatoire(support::graine()).remplie(40, 30, Aleatoire::Classe::speciale), nullptr},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        char *texte = nullptr;
        std::size_t taille = 0;
        std::FILE *f = open_memstream(&texte, &taille);
        char raison[256] = "x";
        ASSERT_EQ(ecrireMatriceFlux(f, "m", c.m.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison), 1) << raison;
        EXPECT_STREQ(raison, "");
        std::fclose(f);
        const std::string ecrit(texte, taille);
        std::free(texte);
        if (c.octets != nullptr) {
            EXPECT_EQ(ecrit, c.octets);
        }
        Flux relu(fmemopen(const_cast<char *>(ecrit.data()), ecrit.size(), "r"));
        Mat m(chargerMatriceFlux(relu.get(), "relu", raison, sizeof raison));
        ASSERT_NE(m, nullptr) << raison;
        EXPECT_TRUE(memesBits(m.get(), c.m.get()));
        for (int x = 0; x < m->size_x; x++)
            for (int y = 0; y < m->size_y; y++)
                EXPECT_EQ(std::signbit(m->values[x][y]), std::signbit(c.m->values[x][y]));
    }
}

// Written to a path, the matrix replaces the file only once complete: a
// write that fails leaves what was there, and no file beside it.
TEST(TextWriterTest, APathIsReplacedWholeOrNotAtAll) {
    char modele[] = "/tmp/solveurs_ecriture_XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    const std::string dossier = modele, chemin = dossier + "/x.mat";
    std::ofstream(chemin) << "ancien\n";
    const Mat m = support::lignes({{1.5, 2.0}});
    char raison[512] = "";
    ASSERT_EQ(ecrireMatrice(chemin.c_str(), m.get(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison), 1) << raison;
    std::ifstream lu(chemin);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lu), {}), "2 1\n1.5 2\n");
    const std::string absent = dossier + "/absent/x.mat";
    EXPECT_EQ(ecrireMatrice(absent.c_str(), m.get(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison), 0);
    EXPECT_EQ(std::string(raison), absent + ": No such file or directory");
    EXPECT_EQ(ecrireMatrice("/dev/full", m.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison), 0);
    EXPECT_EQ(std::string(raison), "/dev/full: No space left on device");
    EXPECT_EQ(ecrireMatrice(chemin.c_str(), nullptr, SOLVEURS_FORMAT_AUTO, raison, sizeof raison), 0);
    EXPECT_EQ(std::string(raison), "ecrireMatrice: argument nul « m »");
    EXPECT_EQ(ecrireMatrice(chemin.c_str(), m.get(), 9, raison, sizeof raison), 0);
    EXPECT_EQ(std::string(raison), chemin + ": format de fichier inconnu : 9");
    std::ifstream relu(chemin);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(relu), {}), "2 1\n1.5 2\n");
    EXPECT_EQ(std::system(("test $(ls '" + dossier + "' | wc -l) -eq 1").c_str()), 0) << "a file left beside";
    std::system(("rm -rf '" + dossier + "'").c_str());
}

// ---------------------------------------------------------------------------
// Hostile headers and streams: refused with their reason, in a bounded time
// and within a bounded address space, whatever the header says.

struct CasHostile {
    const char *nom;
    std::string texte;   // the file's bytes, or empty for `chemin`
    const char *chemin;  // a path read as it is (/dev/zero)
    bool tube;           // through a pipe rather than a file
    const char *raison;  // part of the reason
    bool tolerant = false;  // read by loadFromFile, whose message ends the process
};

// loadFromFile, whose refusal ends the process, in a process of its own:
// the message it wrote on stderr, empty when it read a matrix.
std::string messageDeLoadFromFile(const char *chemin) {
    int tube[2];
    if (pipe(tube) != 0) return "pipe";
    const pid_t enfant = fork();
    if (enfant == 0) {
        dup2(tube[1], 2);
        // Nothing else inherited stays open: a pipe's write end held here
        // would keep the stream read from ever ending.
        for (int fd = 3; fd < 1024; fd++) close(fd);
        freeMatrice(loadFromFile(chemin));
        _exit(0);
    }
    close(tube[1]);
    const std::string texte = support::jusquALaFin(tube[0]);
    int etat = 0;
    waitpid(enfant, &etat, 0);
    return WIFEXITED(etat) && WEXITSTATUS(etat) <= 1 ? texte : "loadFromFile's process failed";
}

// The reader under support::sousLimite: the reason it gives, empty when it
// read a matrix, and the milliseconds it took.
std::string lireSousLimite(const CasHostile &c, const std::string &chemin, double *ms) {
    return support::sousLimite(
        [&] {
            char raison[512] = "";
            matrice *m = nullptr;
            if (c.tube) {
                support::Tube t(c.texte);
                if (c.tolerant) {
                    dup2(fileno(t.flux()), 0);
                    const std::string message = messageDeLoadFromFile("/dev/stdin");
                    close(0);  // the pipe's last reader but the stream: the writer may end
                    return message;
                }
                m = chargerMatriceFlux(t.flux(), "tube", raison, sizeof raison);
            } else {
                if (c.tolerant) return messageDeLoadFromFile(chemin.c_str());
                m = chargerMatrice(chemin.c_str(), raison, sizeof raison);
            }
            if (m != nullptr) raison[0] = '\0';
            freeMatrice(m);
            return std::string(raison);
        },
        ms);
}

TEST_F(StrictReaderTest, HostileHeadersAndStreamsAreRefusedQuicklyInLittleMemory) {
    if (!support::kLimiteAdresses) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    const std::string sansFin(2u << 20, 'x'), zeros(2u << 20, '\0');
    // 300 x 300 announced, half the rows there: a file that could hold them.
    std::string moitie = "300 300\n";
    for (int k = 0; k < 150 * 300; k++) moitie += k % 300 == 299 ? "7\n" : "7 ";
    const CasHostile cas[] = {
        {"huge column count", "1000000000 3\n1 2 3\n", nullptr, false,
         ":3:1: fin du fichier après 3 nombres sur 3000000000 (3 lignes de 1000000000 colonnes)"},
        {"huge row count", "3 100000000\n1 2 3\n4 5 6\n", nullptr, false,
         ":4:1: fin du fichier après 6 nombres sur 300000000 (100000000 lignes de 3 colonnes)"},
        {"both at their largest", "2147483647 2147483647\n1\n", nullptr, false, "fin du fichier après 1 nombres sur"},
        {"huge header through a pipe", "100000 100000\n1 2\n", nullptr, true,
         "tube:3:1: fin du fichier après 2 nombres sur 10000000000 (100000 lignes de 100000 colonnes)"},
        {"/dev/zero", "", "/dev/zero", false, "/dev/zero:1:1: nombre mal formé « \\x00"},
        {"a cell without end", "2 2\n" + sansFin, nullptr, false, ":2:1: nombre mal formé « xxxx"},
        {"a remark without end", "2 2 remarque " + zeros, nullptr, false, "nombre mal formé « … »"},
        {"a remark without end through a pipe", "2 2 remarque " + zeros, nullptr, true, "nombre mal formé « … »"},
        {"columns without rows", "1000000000 0\n", nullptr, false,
         ": 1000000000 colonnes sans aucune ligne, plus que le fichier ne peut en justifier"},
        {"columns without rows through a pipe", "1000000000 0\n", nullptr, true, "tube: 1000000000 colonnes sans"},
        // loadFromFile fills a short body with the last value read, but not a
        // body that its header outgrows by more than the file could hold.
        {"tolerant: huge column count", "1000000000 3\n1 2 3\n", nullptr, false,
         ": l'en-tête annonce 1000000000 colonnes et 3 lignes, bien plus que le fichier n'en contient\n", true},
        {"tolerant: both at their largest", "2147483647 2147483647\n1\n", nullptr, false, "bien plus que", true},
        {"tolerant: huge header through a pipe", "100000 100000\n1 2\n", nullptr, true,
         "/dev/stdin: l'en-tête annonce 100000 colonnes et 100000 lignes", true},
        {"tolerant: columns without rows", "1000000000 0\n", nullptr, true, "annonce 1000000000 colonnes et 0", true},
        {"tolerant: rows without columns", "0 2000000000\n", nullptr, false, "", true},
        {"tolerant: half a body is filled with the last value", moitie, nullptr, false, "", true},
        {"tolerant: half a body through a pipe", moitie, nullptr, true, "", true},
        {"tolerant: /dev/zero", "", "/dev/zero", false, "/dev/zero: en-tête invalide (deux entiers attendus)\n", true},
        {"tolerant: header digits without end", std::string(2u << 20, '7'), nullptr, true,
         "/dev/stdin: taille hors limites dans l'en-tête\n", true},
        {"tolerant: a cell without end", "2 2\n" + std::string(2u << 20, '1'), nullptr, false,
         "plus de 1048576 octets sans blanc", true},
        {"tolerant: a remark without end", "2 2 remarque " + zeros, nullptr, true, "octets sans blanc", true},
    };
    for (const CasHostile &c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.chemin == nullptr && !c.tube) ecrire(c.texte);
        double ms = 0.0;
        const std::string raison = lireSousLimite(c, c.chemin != nullptr ? c.chemin : chemin_, &ms);
        EXPECT_NE(raison.find(c.raison), std::string::npos) << raison;
        EXPECT_LT(ms, 2000.0);
    }
}

// A stream's matrix grows as its cells arrive: one without a row or without
// a column still has the header's shape.
TEST(StrictReaderStreamTest, EmptyShapesFromAStreamKeepTheHeader) {
    const struct {
        const char *texte;
        int sx, sy;
    } cas[] = {{"3 0\n", 3, 0}, {"0 5\n", 0, 5}, {"0 0\n", 0, 0}, {"2 1\n7 8\n", 2, 1}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        std::string texte = c.texte;
        Flux f(fmemopen(texte.data(), texte.size(), "r"));
        ASSERT_NE(f, nullptr);
        char raison[256] = "";
        Mat m(chargerMatriceFlux(f.get(), "flux", raison, sizeof raison));
        ASSERT_NE(m, nullptr) << raison;
        EXPECT_EQ(m->size_x, c.sx);
        EXPECT_EQ(m->size_y, c.sy);
    }
}

// ---------------------------------------------------------------------------
// Null arguments and the reason buffer

TEST(StrictReaderReasonTest, NullArgumentsAreNamed) {
    char raison[128];
    std::string sur;
    sur = erreurs([&] { EXPECT_EQ(chargerMatrice(nullptr, raison, sizeof raison), nullptr); });
    EXPECT_STREQ(raison, "chargerMatrice: argument nul « file »");
    sur += erreurs([&] { EXPECT_EQ(chargerMatriceFlux(nullptr, "x", raison, sizeof raison), nullptr); });
    EXPECT_STREQ(raison, "chargerMatriceFlux: argument nul « flux »");
    sur += erreurs([&] {
        EXPECT_EQ(chargerMatrice(nullptr, nullptr, 100), nullptr);
        EXPECT_EQ(chargerMatriceFlux(nullptr, nullptr, nullptr, 0), nullptr);
    });
    EXPECT_EQ(sur, "");
}

// Every size of buffer around the reason's length: the reason is cut to
// fit, terminated, and nothing past the buffer is touched.
TEST(StrictReaderReasonTest, ReasonIsCutToFitAndTerminated) {
    const std::string attendu = "m:2:3: nombre attendu, trouvé « x »";
    Flux f = tmpfileAvec("2 1\n1 x\n");
    char complet[128];
    ASSERT_EQ(chargerMatriceFlux(f.get(), "m", complet, sizeof complet), nullptr);
    ASSERT_EQ(std::string(complet), attendu);
    for (std::size_t taille = 0; taille <= attendu.size() + 2; taille++) {
        SCOPED_TRACE(taille);
        std::vector<char> tampon(taille + 8, '#');
        f = tmpfileAvec("2 1\n1 x\n");
        EXPECT_EQ(chargerMatriceFlux(f.get(), "m", tampon.data(), taille), nullptr);
        const std::size_t garde = taille == 0 ? 0 : std::min(attendu.size(), taille - 1);
        if (taille > 0) {
            EXPECT_EQ(std::string(tampon.data()), attendu.substr(0, garde));
        }
        for (std::size_t i = taille; i < tampon.size(); i++) ASSERT_EQ(tampon[i], '#') << "byte " << i;
    }
    // The same for a file that can't be opened, and no buffer at all.
    char petit[6] = "#####";
    EXPECT_EQ(chargerMatrice("/solveurs/absent", petit, 5), nullptr);
    EXPECT_STREQ(petit, "/sol");
    f = tmpfileAvec("2 1\n1 x\n");
    EXPECT_EQ(chargerMatriceFlux(f.get(), "m", nullptr, 64), nullptr);
}

}  // namespace
