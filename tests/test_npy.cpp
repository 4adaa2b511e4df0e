// solveurs tests: .npy files, read and written: the writer's files read
// back to the same bits, hand-built files of every order, byte order, type
// and version read to their cells from a file and from a pipe, invalid and
// hostile files refused with their reason in a bounded time and address
// space, write errors.
#include <gtest/gtest.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sous_limite.h"
#include "support.h"

using support::Aleatoire;
using support::bits;
using support::Mat;
using support::memesBits;
using support::Rows;

// Checks the .npy reader and writer byte by byte. Small builders assemble a file as a string, and
// the fixture puts it on disk or in a pipe, loads it and compares cells and reason text. Valid
// files take both paths through lire(), while each refused file takes one path inside a limit on
// its resources. Expected reasons carry byte offsets that follow from the builders' layout, so
// changing the text a builder emits moves the offsets in the tables. The builders copy values
// straight from memory, which is why the host must be little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the hand-built files' '<' is the host's order");

namespace {

// Copying the bits reaches values that a literal cannot spell, such as a NaN with a chosen
// payload; deBits(1) is the smallest positive denormal.
double deBits(std::uint64_t u) {
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Building files

// A .npy file: the preamble of `version`, the header `dict` padded with
// spaces and a line feed to a multiple of 64 bytes, then `donnees`.
std::string npy(const std::string &dict, const std::string &donnees, int version = 1) {
    // The header length takes two bytes in version 1 and four in the later ones, after eight bytes
    // of signature and version.
    const std::size_t preambule = version == 1 ? 10 : 12;
    // Rounds up to 64 with the line feed counted in. The usual "<f8", False, "(2, 3)" dict has 59
    // characters: 10 + 59 + 1 = 70 becomes 128, so the header is 118 bytes long and the data start
    // at byte 128.
    const std::size_t total = (preambule + dict.size() + 1 + 63) / 64 * 64;
    std::string tete = dict + std::string(total - preambule - dict.size() - 1, ' ') + "\n";
    std::string f = "\x93NUMPY";
    f += static_cast<char>(version);
    f += '\0';
    // The length goes out low byte first and counts the padding and the line feed, not the
    // preamble: 118 gives the bytes 0x76 and 0x00 in version 1.
    for (std::size_t i = 0; i < preambule - 8; i++) f += static_cast<char>((tete.size() >> (8 * i)) & 0xFF);
    return f + tete + donnees;
}

// Both strings go in verbatim, so a test can pass a malformed type or shape. In a version 1 file
// the type's opening quote falls at byte 20, and with a three-character type and False the shape
// opens at byte 60; the expected reasons rely on both.
std::string dict(const std::string &descr, bool fortran, const std::string &forme) {
    return "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") + ", 'shape': " + forme +
           ", }";
}

// The values' bytes, little-endian or big-endian.
template <typename T>
std::string valeurs(std::initializer_list<T> v, bool gros = false) {
    std::string s;
    for (T t : v) {
        char o[sizeof(T)];
        std::memcpy(o, &t, sizeof t);
        // The host's order is little-endian, so reversing each value alone gives the big-endian
        // form: the 16-bit 300 becomes 0x01 0x2C.
        if (gros) std::reverse(o, o + sizeof t);
        // The explicit length keeps zero bytes, which would end a C string.
        s.append(o, sizeof t);
    }
    return s;
}

// r rows of c cells, cell (y, x) being f(y, x).
Rows grille(int r, int c, const std::function<double(int, int)> &f) {
    Rows g(static_cast<std::size_t>(r), std::vector<double>(static_cast<std::size_t>(c)));
    for (int y = 0; y < r; y++)
        for (int x = 0; x < c; x++) g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = f(y, x);
    return g;
}

// The same cells in C order (rows one after another) or Fortran order.
template <typename T>
std::string enOrdre(const Rows &g, bool fortran, bool gros = false) {
    std::string s;
    // Without rows there is no g[0] to ask for a width; the product is then 0 and the loop below
    // never divides by r or c.
    const std::size_t r = g.size(), c = r == 0 ? 0 : g[0].size();
    for (std::size_t i = 0; i < r * c; i++) {
        // Turns the position in the file into a cell. For 2 rows of 3, position 3 is row 1, column
        // 1 in Fortran order (the 5 of k23) and row 1, column 0 in C order (the 4).
        const std::size_t y = fortran ? i % r : i / c, x = fortran ? i / r : i % c;
        // The cast needs cells that T can represent; the grids used with int32 hold only small
        // integers.
        s += valeurs<T>({static_cast<T>(g[y][x])}, gros);
    }
    return s;
}

// The sizes and the 64 bits of every cell; `colonnes` when there is no row.
::testing::AssertionResult cellules(const matrice *m, const Rows &attendu, int colonnes) {
    const auto sy = static_cast<int>(attendu.size());
    // Columns come before rows in the matrix's sizes. Three empty rows give a width of 0 from the
    // first row, whereas an empty Rows says nothing of its width and needs the argument.
    return support::cellules(m, sy == 0 ? colonnes : static_cast<int>(attendu[0].size()), sy, attendu);
}

class NpyTest : public ::testing::Test {
protected:
    // The test's name and the process number keep tests that run at the same time off each other's
    // file. The name is available here because the fixture is built once its test has become the
    // current one.
    std::string chemin_ = ::testing::TempDir() + "solveurs_npy_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                          std::to_string(getpid()) + ".npy";
    // Some tests never create the file, so the result of the removal is ignored.
    void TearDown() override { std::remove(chemin_.c_str()); }

    void ecrire(const std::string &octets) const {
        // Opening truncates, so a case leaves nothing of the longer file before it; the stream's
        // destructor flushes and closes before anyone reads the path.
        std::ofstream f(chemin_, std::ios::binary);
        f << octets;
    }
    std::string contenu() const {
        std::ifstream f(chemin_, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The file read from its path, then the same bytes through a pipe: the
    // matrix (or null) and the reason of each, and the name it gave.
    struct Lecture {
        Mat m;
        // The loader starts its reasons with the name it was given, so the expected text has to be
        // built for each reading from nom.
        std::string raison, nom;
    };
    std::array<Lecture, 2> lire(const std::string &octets) const {
        ecrire(octets);
        std::array<Lecture, 2> l;
        // Shared by both calls and left unset: each call must write a terminated text, even on
        // success, before it is copied out.
        char raison[512];
        l[0].m.reset(chargerMatriceFormat(chemin_.c_str(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison));
        l[0].raison = raison;
        l[0].nom = chemin_;
        // The pipe has to outlive the load that reads from its stream, hence a named object rather
        // than a temporary.
        support::Tube t(octets);
        l[1].m.reset(chargerMatriceFluxFormat(t.flux(), "tube", SOLVEURS_FORMAT_AUTO, raison, sizeof raison));
        l[1].raison = raison;
        l[1].nom = "tube";
        return l;
    }
};

// ---------------------------------------------------------------------------
// The writer's files

TEST_F(NpyTest, WrittenFilesReadBackToTheSameBits) {
    Aleatoire r(support::graine());
    // Values that a careless copy or a test by == would lose: the sign of zero, NaN payloads (the
    // second has its quiet bit clear and its sign set), and the denormals at both ends of their
    // range.
    Mat speciale = support::lignes({{-0.0, kInf, -kInf}, {deBits(0x7FF8000000000001), deBits(0xFFF4000000000123), 0.0},
                                    {deBits(1), deBits(0x800FFFFFFFFFFFFF), 1e300}, {-1e-300, 1.5, -2.25}});
    // constructMatrice and remplie take columns first, so (3, 0) is three columns without a row
    // and remplie(1, 9) is one column of nine cells.
    const struct {
        const char *nom;
        Mat m;
    } cas[] = {
        {"special_values", std::move(speciale)},
        {"no_rows", Mat(constructMatrice(3, 0, 0.0))},
        {"no_columns", Mat(constructMatrice(0, 3, 0.0))},
        {"empty", Mat(constructMatrice(0, 0, 0.0))},
        {"vector", r.remplie(1, 9, Aleatoire::Classe::speciale)},
        {"row", r.remplie(9, 1, Aleatoire::Classe::speciale)},
        {"large", r.remplie(300, 200, Aleatoire::Classe::speciale)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // The text put here beforehand shows that a successful write really empties the reason
        // instead of leaving it alone.
        char raison[256] = "inchangée";
        ASSERT_EQ(ecrireMatrice(chemin_.c_str(), c.m.get(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison), 1) << raison;
        EXPECT_STREQ(raison, "");
        // Version 1.0, float64 in Fortran order, the data at a multiple of 64.
        const std::string f = contenu();
        // The shape lists rows before columns, the reverse of the constructor's arguments: the
        // large case, built as (300, 200), is written as (200, 300).
        const std::string tete = "{'descr': '<f8', 'fortran_order': True, 'shape': (" + std::to_string(c.m->size_y) +
                                 ", " + std::to_string(c.m->size_x) + "), }";
        // The same rounding as in npy(), repeated to find where the data begin. For the large case
        // the dict has 62 characters, so the data start at 128 and the file ends at 128 + 8 *
        // 60000 = 480128 bytes.
        const std::size_t debut = (10 + tete.size() + 1 + 63) / 64 * 64;
        ASSERT_EQ(f.substr(0, debut), npy(tete, ""));
        EXPECT_EQ(f.size(), debut + 8u * static_cast<std::size_t>(c.m->size_x) * static_cast<std::size_t>(c.m->size_y));
        for (const Lecture &l : lire(f)) {
            SCOPED_TRACE(l.nom);
            ASSERT_NE(l.m, nullptr) << l.raison;
            // NaNs must match in their payload too, not merely both be NaN.
            EXPECT_TRUE(memesBits(l.m.get(), c.m.get(), support::Nan::exact));
            EXPECT_EQ(l.raison, "");
        }
    }
}

TEST_F(NpyTest, WriteErrorsGiveTheSystemText) {
    Aleatoire r(support::graine());
    Mat petite = r.remplie(1, 1), grande = r.remplie(300, 200);
    // /dev/full takes the bytes straight: the small matrix fails at the
    // flush, the large one within its columns.
    for (const matrice *m : {petite.get(), grande.get()}) {
        char raison[256] = "";
        EXPECT_EQ(ecrireMatrice("/dev/full", m, SOLVEURS_FORMAT_NPY, raison, sizeof raison), 0);
        // The whole text is compared: the path, then the system's message for a full device,
        // whichever step of the writing failed.
        EXPECT_EQ(std::string(raison), std::string("/dev/full: ") + std::strerror(ENOSPC));
    }
}

// ---------------------------------------------------------------------------
// Hand-built files

struct CasBienForme {
    const char *nom;
    std::string octets;
    Rows attendu;
    std::string note;  // after "<path>: ", empty without a conversion
    // The width to expect when attendu has no row to show it: 3 for the shape (0, 3), and 1 for
    // the empty vector, which loads as one column.
    int colonnesSansLignes = 0;
};

const Rows k23 = {{1, 2, 3}, {4, 5, 6}};
const std::string kC23 = valeurs<double>({1, 2, 3, 4, 5, 6});
// The cells of k23 column by column: 1, 4, then 2, 5, then 3, 6.
const std::string kF23 = valeurs<double>({1, 4, 2, 5, 3, 6});

std::string conversion(const char *type) { return std::string("valeurs ") + type + " converties en double"; }
// Expected only when a value really changes. 2^62 lies beyond 2^53 but is exact as a double, so it
// keeps the plain note; 2^53 + 1 is not, and gets this one.
std::string arrondie(const char *type) {
    return conversion(type) + ", certaines au-delà de 2^53 arrondies au plus proche";
}

TEST_F(NpyTest, HandBuiltFilesGiveTheirCellsFromAFileAndFromAPipe) {
    // The values of the float16 case in double, one per input and in the same order. Widening
    // moves a half's ten fraction bits to the top of the double's 52, so the lowest bit of the NaN
    // 0x7E01 lands on bit 42, as the pattern here shows.
    const Rows demis = {{1.0, -2.0, 65504.0}, {0x1p-24, kInf, -0.0}, {deBits(0x7FF8040000000000), 0x1p-14, -0x1p-23}};
    // Each cell holds a different number, so a cell put in the wrong place cannot go unnoticed; a
    // row takes 160000 bytes.
    const Rows larges = grille(3, 20000, [](int y, int x) { return y * 20000.0 + x; });
    // Also distinct from cell to cell, with values from -2 to 59997, which the int32 case can
    // store exactly.
    const Rows hautes = grille(20000, 3, [](int y, int x) { return y * 3.0 - x; });
    // Expected values follow the conversion to the nearest double, ties to even: 2^53 + 1 lies
    // halfway between two doubles and gives 2^53, the largest int64 gives 2^63 and the largest
    // uint64 gives 2^64. A bool byte of 2 reads as 1, like other nonzero bytes. A scalar loads as
    // one cell and a vector as a single column.
    const std::vector<CasBienForme> cas = {
        // Orders and byte orders.
        {"c_order", npy(dict("<f8", false, "(2, 3)"), kC23), k23, ""},
        {"fortran_order", npy(dict("<f8", true, "(2, 3)"), kF23), k23, ""},
        {"c_order_big_endian", npy(dict(">f8", false, "(2, 3)"), valeurs<double>({1, 2, 3, 4, 5, 6}, true)), k23, ""},
        {"fortran_order_big_endian", npy(dict(">f8", true, "(2, 3)"), valeurs<double>({1, 4, 2, 5, 3, 6}, true)), k23,
         ""},
        {"native_order", npy(dict("=f8", false, "(2, 3)"), kC23), k23, ""},
        // Every other real type, converted.
        {"float32", npy(dict("<f4", false, "(2, 3)"), valeurs<float>({1, 2, 3, 4, 5, 6})), k23, conversion("float32")},
        {"float32_big_endian_fortran", npy(dict(">f4", true, "(2, 3)"), valeurs<float>({1, 4, 2, 5, 3, 6}, true)), k23,
         conversion("float32")},
        {"float16",
         npy(dict("<f2", false, "(3, 3)"), valeurs<std::uint16_t>({0x3C00, 0xC000, 0x7BFF, 0x0001, 0x7C00, 0x8000,
                                                                   0x7E01, 0x0400, 0x8002})),
         demis, conversion("float16")},
        {"int8", npy(dict("|i1", false, "(2, 2)"), valeurs<std::int8_t>({-128, 127, 0, -1})), {{-128, 127}, {0, -1}},
         conversion("int8")},
        {"int16_big_endian", npy(dict(">i2", false, "(1, 2)"), valeurs<std::int16_t>({-32768, 300}, true)),
         {{-32768, 300}}, conversion("int16")},
        {"int32", npy(dict("<i4", true, "(2, 3)"), enOrdre<std::int32_t>(k23, true)), k23, conversion("int32")},
        {"int64_exact", npy(dict("<i8", false, "(1, 2)"), valeurs<std::int64_t>({-(1LL << 53), 1LL << 62})),
         {{-0x1p53, 0x1p62}}, conversion("int64")},
        {"int64_rounded",
         npy(dict(">i8", false, "(1, 3)"),
             valeurs<std::int64_t>({(1LL << 53) + 1, std::numeric_limits<std::int64_t>::max(), -7}, true)),
         {{0x1p53, 0x1p63, -7}}, arrondie("int64")},
        {"uint8", npy(dict("|u1", false, "(1, 3)"), valeurs<std::uint8_t>({0, 200, 255})), {{0, 200, 255}},
         conversion("uint8")},
        {"uint16", npy(dict("<u2", false, "(1, 2)"), valeurs<std::uint16_t>({65535, 1})), {{65535, 1}},
         conversion("uint16")},
        {"uint32_big_endian", npy(dict(">u4", false, "(1, 2)"), valeurs<std::uint32_t>({4294967295u, 2}, true)),
         {{4294967295.0, 2}}, conversion("uint32")},
        {"uint64_rounded",
         npy(dict("<u8", false, "(1, 2)"), valeurs<std::uint64_t>({std::numeric_limits<std::uint64_t>::max(), 9})),
         {{0x1p64, 9}}, arrondie("uint64")},
        {"bool", npy(dict("|b1", false, "(1, 3)"), valeurs<std::uint8_t>({0, 1, 2})), {{0, 1, 1}}, conversion("bool")},
        // Versions 2.0 and 3.0.
        {"version_2", npy(dict("<f8", false, "(2, 3)"), kC23, 2), k23, ""},
        {"version_3", npy(dict("<f8", true, "(2, 3)"), kF23, 3), k23, ""},
        // Headers as Python reads them.
        {"keys_in_another_order_without_final_comma",
         npy("{'shape': (2, 3), 'fortran_order': True, 'descr': '<f8'}", kF23), k23, ""},
        {"double_quotes_and_white_space",
         npy("{ \"descr\" :'<f8' ,\n\t'fortran_order':False,'shape':( 2 ,3 , ) }", kC23), k23, ""},
        {"python2_long_sizes", npy(dict("<f8", false, "(2L, 3L)"), kC23), k23, ""},
        // Shapes.
        {"vector", npy(dict("<f8", false, "(3,)"), valeurs<double>({7, 8, 9})), {{7}, {8}, {9}}, ""},
        {"scalar", npy(dict("<f8", false, "()"), valeurs<double>({2.5})), {{2.5}}, ""},
        {"row", npy(dict("<f8", false, "(1, 4)"), valeurs<double>({1, 2, 3, 4})), {{1, 2, 3, 4}}, ""},
        {"no_rows", npy(dict("<f8", false, "(0, 3)"), ""), Rows{}, "", 3},
        {"no_columns", npy(dict("<f8", true, "(3, 0)"), ""), {{}, {}, {}}, ""},
        {"empty_vector", npy(dict("<i4", false, "(0,)"), ""), Rows{}, conversion("int32"), 1},
        // Rows across blocks of cells; columns longer than a stream's first block.
        {"wide_c_order", npy(dict("<f8", false, "(3, 20000)"), enOrdre<double>(larges, false)), larges, ""},
        {"tall_fortran_order", npy(dict("<f8", true, "(20000, 3)"), enOrdre<double>(hautes, true)), hautes, ""},
        {"tall_c_order_converted", npy(dict(">i4", false, "(20000, 3)"), enOrdre<std::int32_t>(hautes, false, true)),
         hautes, conversion("int32")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        for (const Lecture &l : lire(c.octets)) {
            SCOPED_TRACE(l.nom);
            // Stops here on a refusal, since the checks below need a matrix; the reason says why
            // it was refused.
            ASSERT_NE(l.m, nullptr) << l.raison;
            EXPECT_TRUE(cellules(l.m.get(), c.attendu, c.colonnesSansLignes));
            // A successful load may still leave a note about its conversion, so a text in the
            // reason does not by itself mean failure; the returned pointer does.
            EXPECT_EQ(l.raison, c.note.empty() ? "" : l.nom + ": " + c.note);
        }
    }
}

// ---------------------------------------------------------------------------
// Invalid and hostile files

struct CasInvalide {
    const char *nom;
    std::string octets;
    // Compared in full, including the byte offset counted from the start of the file or pipe.
    std::string raison;  // after "<path>: "
    bool tube = false;   // through a pipe rather than a file
};

TEST_F(NpyTest, InvalidFilesAreRefusedWithTheirReasonQuicklyInLittleMemory) {
    const std::string f8 = dict("<f8", false, "(2, 3)");
    // Shape and data stay valid for 8-byte cells, so the type alone is there to be refused.
    const auto type = [](const std::string &descr) { return npy(dict(descr, false, "(2, 3)"), kC23); };
    // Only the preamble, announcing whatever length is asked for: with nothing or too little
    // behind it, the header is cut short or its length is refused before it is read.
    const auto longueur = [](int version, std::uint32_t n) {
        std::string f = "\x93NUMPY";
        f += static_cast<char>(version);
        f += '\0';
        for (int i = 0; i < (version == 1 ? 2 : 4); i++) f += static_cast<char>((n >> (8 * i)) & 0xFF);
        return f;
    };
    // A million rows of a million cells announce 8 * 10^12 bytes; reserving them on the header's
    // word would break the address space limit.
    const std::string enorme = dict("<f8", false, "(1000000, 1000000)");
    // In Fortran order a single column already announces 800 MB, so reserving just one column at a
    // time would not be modest either.
    const std::string hauteF = dict("<f8", true, "(100000000, 3)");
    // Two MiB, built by count because the bytes are zeros. They serve as surplus after complete
    // data, and as a first row that stops early: a row of the huge shape needs 8000000 bytes.
    const std::string zeros(2u << 20, '\0');
    const std::string fin = "fin du fichier dans le préambule (signature, version, longueur de l'en-tête)";
    // Offsets add the preamble to the position in the dict: a repeated key after 17 characters is
    // at 10 + 17 = 27, and data cut after 40 bytes end at 128 + 40 = 168. Version 3 has a 12-byte
    // preamble, which puts the size "2L" at 63 rather than 61; it also refuses that suffix, which
    // version 1 accepts. Columns without any row have no data to run short of, so their reason has
    // no offset.
    const std::vector<CasInvalide> cas = {
        // The preamble.
        {"empty", "", "octet 0: " + fin},
        {"text_file", "2 2\n1 2\n3 4\n", "octet 0: signature .npy attendue (\\x93NUMPY)"},
        {"bad_magic", "\x93NUMPZ\x01" + npy(f8, kC23).substr(7), "octet 5: signature .npy attendue (\\x93NUMPY)"},
        {"cut_in_the_magic", "\x93NUM", "octet 4: " + fin},
        {"cut_in_the_length", longueur(1, 118).substr(0, 9), "octet 9: " + fin},
        {"version_4", "\x93NUMPY\x04" + npy(f8, kC23).substr(7),
         "octet 6: version 4.0 du format .npy inconnue (1.0, 2.0 ou 3.0 attendue)"},
        {"version_1_1", "\x93NUMPY\x01\x01" + npy(f8, kC23).substr(8),
         "octet 6: version 1.1 du format .npy inconnue (1.0, 2.0 ou 3.0 attendue)"},
        {"header_too_long", longueur(2, (1u << 20) + 1) + "{}",
         "octet 8: en-tête de 1048577 octets, plus que les 1048576 permis"},
        {"cut_in_the_header", longueur(1, 118) + std::string(20, ' '),
         "octet 30: fin du fichier dans l'en-tête (20 octets sur 118)"},
        // The dict.
        {"not_a_dict", npy("[1, 2]", ""), "octet 10: en-tête : « { » attendu, trouvé « [ »"},
        {"unknown_key", npy("{'desc': '<f8', 'fortran_order': False, 'shape': (2, 3), }", kC23),
         "octet 11: en-tête : clé « desc » inconnue (descr, fortran_order et shape attendues)"},
        {"repeated_key", npy("{'descr': '<f8', 'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }", kC23),
         "octet 27: en-tête : clé « descr » répétée"},
        {"missing_key", npy("{'descr': '<f8', 'shape': (2, 3), }", kC23),
         "octet 44: en-tête : clé « fortran_order » absente"},
        {"key_without_quotes", npy("{descr: '<f8'}", ""),
         "octet 11: en-tête : un nom de clé entre apostrophes attendu, trouvé « descr »"},
        {"two_entries_without_comma", npy("{'descr': '<f8' 'fortran_order': False, 'shape': (2, 3)}", kC23),
         "octet 26: en-tête : « , » ou « } » attendu, trouvé « 'fortran_order' »"},
        {"fortran_order_not_a_bool", npy("{'descr': '<f8', 'fortran_order': 0, 'shape': (2, 3)}", kC23),
         "octet 44: en-tête : un booléen (True ou False) attendu, trouvé « 0 »"},
        {"shape_a_list", npy(dict("<f8", false, "[2, 3]"), kC23),
         "octet 60: en-tête : un tuple d'entiers attendu, trouvé « [ »"},
        {"shape_an_int_in_parentheses", npy(dict("<f8", false, "(6)"), kC23),
         "octet 62: en-tête : « , » attendu, trouvé « ) »"},
        {"negative_dimension", npy(dict("<f8", false, "(-2, 3)"), kC23), "octet 61: dimension négative : -2"},
        {"dimension_beyond_int", npy(dict("<f8", false, "(2147483648,)"), kC23),
         "octet 61: dimension hors des limites d'un int : 2147483648"},
        {"leading_zero", npy(dict("<f8", false, "(02, 3)"), kC23), "octet 61: en-tête : un entier attendu, trouvé « 02 »"},
        {"long_suffix_in_version_3", npy(dict("<f8", false, "(2L, 3)"), kC23, 3),
         "octet 63: en-tête : un entier attendu, trouvé « 2L »"},
        {"string_without_end", npy("{'descr': '<f8}", ""), "octet 20: en-tête : chaîne sans fin"},
        {"text_after_the_dict", npy(f8 + " 0", kC23), "octet 70: en-tête : texte après le dictionnaire, trouvé « 0 »"},
        {"cut_in_the_dict", npy("{'descr': '<f8', ", ""),
         "octet 64: en-tête : un nom de clé entre apostrophes attendu, trouvé la fin de l'en-tête"},
        // Types and shapes that are not a real matrix.
        {"structured", npy("{'descr': [('a', '<f8')], 'fortran_order': False, 'shape': (2,)}", ""),
         "octet 20: type structuré non pris en charge (une liste de champs)"},
        {"complex", type("<c16"), "octet 20: type « <c16 » non pris en charge (nombres complexes)"},
        {"object", type("|O"), "octet 20: type « |O » non pris en charge (objets Python)"},
        {"unicode", type("<U5"), "octet 20: type « <U5 » non pris en charge (chaînes de caractères)"},
        {"datetime", type("<M8[ns]"), "octet 20: type « <M8[ns] » non pris en charge (dates ou durées)"},
        {"float128", type("<f16"),
         "octet 20: type « <f16 » non pris en charge (pas de réel, d'entier ou de booléen de cette taille)"},
        {"no_byte_order_for_8_bytes", type("|f8"),
         "octet 20: type « |f8 » non pris en charge (« | » pour un type de plusieurs octets)"},
        {"without_byte_order", type("f8"), "octet 20: type « f8 » non pris en charge (type inconnu)"},
        {"nul_for_byte_order", type(std::string("\0f8", 3)), "octet 20: type « \\x00f8 » non pris en charge (type inconnu)"},
        {"three_dimensions", npy(dict("<f8", false, "(2, 2, 2)"), kC23 + kC23.substr(0, 16)),
         "octet 60: tableau à 3 dimensions, une matrice en a au plus 2"},
        {"more_than_2_63_bytes", npy(dict("<f8", false, "(2147483647, 2147483647)"), ""),
         "octet 60: forme de 2147483647 lignes et 2147483647 colonnes : plus de 2^63 octets de données"},
        // The data: short, long, or far shorter than the shape.
        {"cut_in_the_data", npy(f8, kC23.substr(0, 40)),
         "octet 168: fin du fichier après 40 octets de données sur 48 (2 lignes de 3 colonnes)"},
        {"cut_in_the_data_of_a_pipe", npy(f8, kC23.substr(0, 40)),
         "octet 168: fin du fichier après 40 octets de données sur 48 (2 lignes de 3 colonnes)", true},
        {"cut_in_a_column_of_a_pipe", npy(dict("<f8", true, "(2, 3)"), kF23.substr(0, 21)),
         "octet 149: fin du fichier après 21 octets de données sur 48 (2 lignes de 3 colonnes)", true},
        {"bytes_after_the_data", npy(f8, kC23 + "x"), "octet 176: octets après la fin des données (2 lignes de 3 colonnes)"},
        {"bytes_after_the_data_of_a_pipe", npy(f8, kC23 + zeros),
         "octet 176: octets après la fin des données (2 lignes de 3 colonnes)", true},
        {"huge_shape_on_a_small_file", npy(enorme, kC23.substr(0, 16)),
         "octet 144: fin du fichier après 16 octets de données sur 8000000000000 (1000000 lignes de 1000000 colonnes)"},
        {"huge_shape_on_a_pipe", npy(enorme, kC23.substr(0, 16)),
         "octet 144: fin du fichier après 16 octets de données sur 8000000000000 (1000000 lignes de 1000000 colonnes)",
         true},
        {"huge_column_in_fortran_order_on_a_pipe", npy(hauteF, kC23.substr(0, 16)),
         "octet 144: fin du fichier après 16 octets de données sur 2400000000 (100000000 lignes de 3 colonnes)", true},
        {"columns_without_rows", npy(dict("<f8", false, "(0, 2147483647)"), ""),
         "2147483647 colonnes sans aucune ligne, plus que le fichier ne peut en justifier"},
        {"columns_without_rows_on_a_pipe", npy(dict("<f8", false, "(0, 2147483647)"), ""),
         "2147483647 colonnes sans aucune ligne, plus que le fichier ne peut en justifier", true},
        {"first_row_without_end_on_a_pipe", npy(enorme, zeros),
         "octet 2097280: fin du fichier après 2097152 octets de données sur 8000000000000 (1000000 lignes de 1000000 "
         "colonnes)",
         true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // Written before the limited part starts, so the time measured is the loader's and not
        // that of creating the file.
        if (!c.tube) ecrire(c.octets);
        double ms = 0.0;
        // The limited call only hands back a text; the checks come after it, outside the limit.
        const std::string raison = support::sousLimite(
            [&] {
                char texte[512] = "";
                matrice *m = nullptr;
                if (c.tube) {
                    support::Tube t(c.octets);
                    m = chargerMatriceFluxFormat(t.flux(), "tube", SOLVEURS_FORMAT_NPY, texte, sizeof texte);
                } else {
                    // The format is named rather than detected, so that empty input and plain text
                    // reach the .npy reader and get its complaint about the signature.
                    m = chargerMatriceFormat(chemin_.c_str(), SOLVEURS_FORMAT_NPY, texte, sizeof texte);
                }
                // Replaces whatever the loader left by a text that no case expects, so a file
                // wrongly accepted fails the comparison below and says so.
                if (m != nullptr) std::snprintf(texte, sizeof texte, "read a matrix");
                // Reached on refusal as well, with a null pointer.
                freeMatrice(m);
                return std::string(texte);
            },
            &ms);
        EXPECT_EQ(raison, (c.tube ? std::string("tube") : chemin_) + ": " + c.raison);
        // Two seconds leave room for a slow machine, yet not for work in proportion to the sizes
        // the header claims.
        EXPECT_LT(ms, 2000.0);
    }
}

TEST_F(NpyTest, ReadErrorsGiveTheSystemText) {
    const std::string dossier = ::testing::TempDir();
    char raison[256];
    // A directory can be opened for reading on Linux but its first read fails, which tests the
    // error path of reading rather than that of opening; nothing has been read by then, hence byte
    // 0.
    EXPECT_EQ(chargerMatriceFormat(dossier.c_str(), SOLVEURS_FORMAT_NPY, raison, sizeof raison), nullptr);
    EXPECT_EQ(std::string(raison), dossier + ": octet 0: erreur de lecture : " + std::strerror(EISDIR));
}

// Every size of buffer around a reason's length: cut to fit, terminated,
// nothing past the buffer touched.
TEST_F(NpyTest, ReasonIsCutToFitAndTerminated) {
    // There are no data after the header: the type is refused first, so their absence is not what
    // gets reported.
    ecrire(npy(dict("<c16", false, "(1,)"), ""));
    const std::string attendu = chemin_ + ": octet 20: type « <c16 » non pris en charge (nombres complexes)";
    // Sizes are in bytes, as is size(), and the whole reason needs size() + 1 with its terminator;
    // the last two sizes are the exact fit and one byte to spare.
    for (std::size_t taille = 0; taille <= attendu.size() + 2; taille++) {
        // Eight extra bytes lie past the size announced to the loader; a write beyond that size
        // changes a '#' without leaving the vector.
        std::vector<char> tampon(taille + 8, '#');
        EXPECT_EQ(chargerMatriceFormat(chemin_.c_str(), SOLVEURS_FORMAT_NPY, tampon.data(), taille), nullptr);
        // With size 0 there is no room even for a terminator, so the buffer holds no string to
        // read; the loop below then checks that all eight bytes are untouched.
        if (taille > 0) {
            // One byte goes to the terminator: size 1 gives an empty text, size() + 1 the full
            // one. The cut counts bytes and may fall inside a multi-byte character such as «.
            EXPECT_EQ(std::string(tampon.data()), attendu.substr(0, std::min(attendu.size(), taille - 1))) << taille;
        }
        for (std::size_t i = taille; i < tampon.size(); i++) ASSERT_EQ(tampon[i], '#') << taille << ", byte " << i;
    }
}

}  // namespace
