// solveurs: the matrix record, checked cell access, shape tests, transpose,
// product, the text reader and the console printer.
//
// Storage is one malloc'd array of column pointers and one malloc'd array per
// column, so that freeMatrice (and a C caller's free) releases exactly what
// was allocated. Nothing here throws.
#include <solveurs/matrices.h>
#include <solveurs/utils.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "colonnes.h"
#include "kernels/kernels.h"
#include "lecture.h"
#include "lecture_commune.h"
#include "messages.h"
#include "noms_courts.h"

namespace {

// malloc(0) may return null; a size of 0 still gets a block of its own.
void *allouer(std::size_t n, std::size_t taille) {
    return std::malloc((n == 0 ? 1 : n) * taille);
}

void libererColonnes(double **values, int n) {
    for (int x = 0; x < n; x++) std::free(values[x]);
    std::free(values);
}

// A matrix of the given sizes (both >= 0) whose columns are copied from
// `source` (its sizes) or, without source, have every cell `def`; null when
// an allocation fails, everything already allocated being released then.
matrice *nouvelleMatrice(int s_x, int s_y, double def, const matrice *source = nullptr) {
    auto *m = static_cast<matrice *>(std::malloc(sizeof(matrice)));
    if (m == nullptr) return nullptr;
    auto **values = static_cast<double **>(allouer(static_cast<std::size_t>(s_x), sizeof(double *)));
    if (values == nullptr) {
        std::free(m);
        return nullptr;
    }
    for (int x = 0; x < s_x; x++) {
        auto *col = static_cast<double *>(
            std::malloc(solveurs::doublesParColonne(static_cast<std::size_t>(s_y)) * sizeof(double)));
        if (col == nullptr) {
            libererColonnes(values, x);
            std::free(m);
            return nullptr;
        }
        if (source != nullptr) {
            // memcpy moves all 64 bits: NaN payloads and -0.0 survive.
            std::memcpy(col, source->values[x], sizeof(double) * static_cast<std::size_t>(s_y));
        } else {
            for (int y = 0; y < s_y; y++) col[y] = def;
        }
        values[x] = col;
    }
    m->values = values;
    m->size_x = s_x;
    m->size_y = s_y;
    return m;
}

}  // namespace

matrice *solveurs_constructMatrice(int s_x, int s_y, double def) noexcept {
    solveurs::Appel appel;
    if (s_x < 0 || s_y < 0) {
        solveurs::signaler(SOLVEURS_TAILLE_INVALIDE, solveurs::msg::kTailleInvalide, s_x, s_y);
        return nullptr;
    }
    matrice *m = nouvelleMatrice(s_x, s_y, def);
    if (m == nullptr) solveurs::signaler(SOLVEURS_MEMOIRE, solveurs::msg::kMemoireInsuffisante, s_x, s_y);
    return m;
}

void solveurs_freeMatrice(matrice *base) noexcept {
    solveurs::Appel appel;
    if (base == nullptr) return;
    libererColonnes(base->values, base->size_x);
    std::free(base);
}

using solveurs::argumentNul;

matrice *solveurs_copy(const matrice *base) noexcept {
    solveurs::Appel appel;
    if (argumentNul(base, "base")) return nullptr;
    matrice *res = nouvelleMatrice(base->size_x, base->size_y, 0.0, base);
    if (res == nullptr) solveurs::signaler(SOLVEURS_MEMOIRE, solveurs::msg::kMemoireInsuffisante, base->size_x, base->size_y);
    return res;
}

void solveurs_resetMatrice(matrice *m, double val) noexcept {
    solveurs::Appel appel;
    if (argumentNul(m, "m")) return;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++) m->values[x][y] = val;
}

matrice *solveurs_id(int k) noexcept {
    solveurs::Appel appel;
    matrice *res = solveurs_constructMatrice(k, k, 0.0);
    if (res == nullptr) return nullptr;
    for (int i = 0; i < k; i++) res->values[i][i] = 1.0;
    return res;
}

namespace {

bool dedans(int x, int y, const matrice *m) { return x >= 0 && x < m->size_x && y >= 0 && y < m->size_y; }

}  // namespace

int solveurs_isPosValide(int x, int y, const matrice *m) noexcept {
    solveurs::Appel appel;
    return !argumentNul(m, "m") && dedans(x, y, m);
}

double solveurs_get(int x, int y, const matrice *m) noexcept {
    solveurs::Appel appel;
    if (argumentNul(m, "m")) return 0.0;
    if (dedans(x, y, m)) return m->values[x][y];
    solveurs::signaler(solveursErreur{SOLVEURS_CASE_INVALIDE, 0, y, x, 0}, solveurs::msg::kCaseInvalide, x, y, m->size_x, m->size_y);
    return 0.0;
}

int solveurs_set(int x, int y, double v, matrice *m) noexcept {
    solveurs::Appel appel;
    if (argumentNul(m, "m")) return 0;
    if (dedans(x, y, m)) {
        m->values[x][y] = v;
        return 1;
    }
    solveurs::signaler(solveursErreur{SOLVEURS_CASE_INVALIDE, 0, y, x, 0}, solveurs::msg::kCaseInvalide, x, y, m->size_x, m->size_y);
    return 0;
}

double solveurs_getMath(int y, int x, const matrice *m) noexcept {
    solveurs::Appel appel;
    return solveurs_get(x - 1, y - 1, m);
}

int solveurs_setMath(int y, int x, double v, matrice *m) noexcept {
    solveurs::Appel appel;
    return solveurs_set(x - 1, y - 1, v, m);
}

int solveurs_isSquare(const matrice *m) noexcept {
    solveurs::Appel appel;
    return !argumentNul(m, "m") && m->size_x == m->size_y;
}

namespace {

// Whether a cell of column segment [debut, fin) is not exactly zero (NaN
// included): a double equals 0.0 exactly when its bits but the sign are all
// zero. The whole segment is read, which lets the loop run on vectors.
bool nonNul(const double *col, int debut, int fin) {
    std::uint64_t bits = 0;
    for (int y = debut; y < fin; y++) {
        std::uint64_t u;
        std::memcpy(&u, &col[y], sizeof u);
        bits |= u << 1;
    }
    return bits != 0;
}

}  // namespace

// The triangle tests read only inside the matrix, so they read directly.
int solveurs_isTriangInf(const matrice *m) noexcept {
    solveurs::Appel appel;
    if (!solveurs_isSquare(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        if (nonNul(m->values[x], 0, x)) return 0;
    return 1;
}

int solveurs_isTriangSup(const matrice *m) noexcept {
    solveurs::Appel appel;
    if (!solveurs_isSquare(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        if (nonNul(m->values[x], x + 1, m->size_y)) return 0;
    return 1;
}

matrice *solveurs_transpose(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return nullptr;
    matrice *B = solveurs_constructMatrice(A->size_y, A->size_x, 0.0);
    if (B == nullptr) return nullptr;
    solveurs::kernels::transposer(A->size_x, A->size_y, A->values, B->values);
    return B;
}

namespace {

// The product when A has more columns than B has rows: each missing row of B
// is read through get, which writes the invalid-cell message and gives 0.0,
// one message per result cell and surplus term, in loop order.
void multiplyAvecLignesManquantes(const matrice *A, const matrice *B, matrice *res) {
    for (int x = 0; x < res->size_x; x++)
        for (int y = 0; y < res->size_y; y++)
            for (int k = 0; k < A->size_x; k++) {
                const double sum = solveurs_get(x, y, res);
                const double a = solveurs_get(k, y, A);
                const double b = solveurs_get(x, k, B);
                solveurs_set(x, y, sum + a * b, res);
            }
}

}  // namespace

matrice *solveurs_multiply(const matrice *A, const matrice *B) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A") || argumentNul(B, "B")) return nullptr;
    matrice *res = solveurs_constructMatrice(B->size_x, A->size_y, 0.0);
    if (res == nullptr) return nullptr;
    if (A->size_x > B->size_y) {
        multiplyAvecLignesManquantes(A, B, res);
    } else if (!solveurs::kernels::produit(A->size_y, B->size_x, A->size_x, A->values, B->values, res->values)) {
        solveurs::signaler(SOLVEURS_MEMOIRE, solveurs::msg::kMemoireInsuffisante, res->size_x, res->size_y);
        solveurs_freeMatrice(res);
        return nullptr;
    }
    return res;
}

// ---------------------------------------------------------------------------
// The text reader.

namespace solveurs {
namespace {

// Reads one integer as "%d" does (white space skipped, optional sign,
// digits), telling apart a value beyond the range of int.
enum class Entier { lu, absent, horsLimites };

Entier lireEntier(std::FILE *in, int *out) {
    int c;
    do {
        c = std::fgetc(in);
    } while (c != EOF && std::isspace(c));
    bool negatif = false;
    if (c == '+' || c == '-') {
        negatif = c == '-';
        c = std::fgetc(in);
    }
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF) std::ungetc(c, in);
        return Entier::absent;
    }
    const long long limite = negatif ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long v = 0;
    bool deborde = false;
    // Digits without end (a stream of them) are beyond the range all the same.
    for (std::size_t n = 0; c != EOF && std::isdigit(c) && n <= lecture::kJetonMax; c = std::fgetc(in), n++) {
        if (!deborde) v = v * 10 + (c - '0');
        if (v > limite) deborde = true;
    }
    if (c != EOF && std::isdigit(c)) deborde = true;
    if (c != EOF) std::ungetc(c, in);
    if (deborde) return Entier::horsLimites;
    *out = static_cast<int>(negatif ? -v : v);
    return Entier::lu;
}

}  // namespace

namespace {

// No number or remark is longer: past this many bytes without white space
// the read stops, so that a stream without end (/dev/zero) returns.
constexpr std::size_t kSansBlancMax = lecture::kJetonMax;

// The stream and how many of its bytes the reads have consumed, so that
// what a file can hold is known of a pipe too once it ends.
struct Flux {
    std::FILE *in;
    long long octets = 0;
};

// getLine, but false after a run of kSansBlancMax bytes without white space.
bool passerLigne(Flux &f) {
    std::size_t suite = 0;
    for (int c = std::getc(f.in); c != EOF; c = std::getc(f.in)) {
        f.octets++;
        if (c == '\n') break;
        suite = std::isspace(c) ? 0 : suite + 1;
        if (suite > kSansBlancMax) return false;
    }
    return true;
}

// One number read as "%lf" reads it; false for a number that runs on past
// kSansBlancMax bytes. *lu tells whether the read converted a number; *fin
// whether it met the end of the stream instead.
bool lireNombre(Flux &f, double *cur, bool *lu, bool *fin) {
    static_assert(kSansBlancMax == 1 << 20, "the width below is kSansBlancMax");
    int avant = 0, apres = 0;
    const int r = std::fscanf(f.in, " %n%1048576lf%n", &avant, cur, &apres);
    *lu = r == 1;
    *fin = r == EOF;
    f.octets += *lu ? apres : avant;
    return !(*lu && static_cast<std::size_t>(apres - avant) >= kSansBlancMax);
}

// What a matrix of the header's sizes costs against what `octets` bytes of
// body can hold: a cell takes at least a byte and a separator, and a column
// counts as a cell, since an empty one still takes memory. A body shorter
// than its header is filled with the last value read (the reader's rule),
// so long as the file could have held the cells so filled, give or take a
// little: memory then follows the file, never the header's word alone.
bool tenable(int s_x, int s_y, long long octets) {
    const long long cout = static_cast<long long>(s_x) * s_y + s_x;
    return cout <= octets / 2 + 1 + lecture::kColonnesLibres;
}

}  // namespace

ErreurLecture lireMatrice(std::FILE *in, matrice **out, int *s_x, int *s_y) noexcept {
    *out = nullptr;
    *s_x = 0;
    *s_y = 0;
    for (int *taille : {s_x, s_y}) {
        const Entier e = lireEntier(in, taille);
        if (e == Entier::horsLimites) return ErreurLecture::horsLimites;
        if (e == Entier::absent) return std::ferror(in) ? ErreurLecture::lecture : ErreurLecture::enTete;
    }
    if (*s_x < 0 || *s_y < 0) return ErreurLecture::tailleNegative;
    Flux f{in};
    if (!passerLigne(f)) return ErreurLecture::sansFin;

    // A regular file tells up front what it can hold; a stream, once it ends.
    const long long cellules = static_cast<long long>(*s_x) * *s_y;
    const long long octets = lecture::octetsApres(in);
    if (octets >= 0 && !tenable(*s_x, *s_y, octets)) return ErreurLecture::tropCourt;
    if (octets < 0 && *s_y == 0 && !tenable(*s_x, 0, 0)) return ErreurLecture::tropCourt;
    lecture::Stockage res(*s_x, *s_y, octets >= 0);
    if (!res.pret()) return ErreurLecture::memoire;
    // One value for the whole file: a failed read leaves the last value read
    // (0.0 before the first), and the cell receives it all the same.
    double cur = 0.0;
    long long lus = 0, ranges = 0;
    bool fin = false;
    for (int y = 0; y < *s_y && !fin; y++) {
        for (int x = 0; x < *s_x && !fin; x++) {
            bool lu = false;
            if (!lireNombre(f, &cur, &lu, &fin)) return ErreurLecture::sansFin;
            if (fin) break;
            if (lu) lus++;
            if (!res.ranger(x, y, cur)) return ErreurLecture::memoire;
            ranges++;
        }
        if (!fin && !passerLigne(f)) return ErreurLecture::sansFin;
        fin = fin || std::feof(in);
    }
    if (std::ferror(in)) return ErreurLecture::lecture;
    if (lus == 0 && cellules > 0) return ErreurLecture::corpsVide;
    // At the end of the file every read fails: the cells left take the last
    // value read.
    if (octets < 0 && !tenable(*s_x, *s_y, f.octets)) return ErreurLecture::tropCourt;
    for (long long k = ranges; k < cellules; k++)
        if (!res.ranger(static_cast<int>(k % *s_x), static_cast<int>(k / *s_x), cur)) return ErreurLecture::memoire;
    *out = res.rendre();
    return *out != nullptr ? ErreurLecture::aucune : ErreurLecture::memoire;
}

}  // namespace solveurs

matrice *solveurs_loadFromFile(const char *file) noexcept {
    solveurs::Appel appel;
    // Without a path, the way the reader fails: a message and the end.
    if (argumentNul(file, "file")) std::exit(1);
    std::FILE *in = std::fopen(file, "r");
    if (in == nullptr) {
        const int erreur = errno;
        solveurs::signaler(solveursErreur{SOLVEURS_LECTURE, 0, 0, 0, erreur}, "%s%s%s\n", file, *file != '\0' ? ": " : "",
                           std::strerror(erreur));
        std::exit(1);
    }
    matrice *res = nullptr;
    int s_x = 0, s_y = 0;
    errno = 0;
    solveurs::ErreurLecture e = solveurs::lireMatrice(in, &res, &s_x, &s_y);
    const int erreur = errno;
    std::fclose(in);
    switch (e) {
        case solveurs::ErreurLecture::aucune:
            return res;
        case solveurs::ErreurLecture::enTete:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierEnTete, file);
            break;
        case solveurs::ErreurLecture::horsLimites:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierHorsLimites, file);
            break;
        case solveurs::ErreurLecture::tailleNegative:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierTailleNegative, file, s_x, s_y);
            break;
        case solveurs::ErreurLecture::memoire:
            solveurs::signaler(SOLVEURS_MEMOIRE, solveurs::msg::kFichierMemoire, file, s_x, s_y);
            break;
        case solveurs::ErreurLecture::lecture:
            solveurs::signaler(solveursErreur{SOLVEURS_LECTURE, 0, 0, 0, erreur != 0 ? erreur : EIO}, "%s: %s\n", file,
                               std::strerror(erreur != 0 ? erreur : EIO));
            break;
        case solveurs::ErreurLecture::corpsVide:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierCorpsVide, file);
            break;
        case solveurs::ErreurLecture::sansFin:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierSansFin, file, solveurs::lecture::kJetonMax);
            break;
        case solveurs::ErreurLecture::tropCourt:
            solveurs::signaler(SOLVEURS_FICHIER_MAL_FORME, solveurs::msg::kFichierTropCourt, file, s_x, s_y);
            break;
    }
    std::exit(1);
}

void solveurs_printMatrice(const matrice *m) noexcept {
    solveurs::Appel appel;
    if (argumentNul(m, "m")) return;
    std::printf("M(%d,%d) :\n", m->size_x, m->size_y);
    for (int y = 0; y < m->size_y; y++) {
        for (int x = 0; x < m->size_x; x++) std::printf(" %.3f ", m->values[x][y]);
        std::printf("\n\n");
    }
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(constructMatrice);
SOLVEURS_NOM_COURT(freeMatrice);
SOLVEURS_NOM_COURT(copy);
SOLVEURS_NOM_COURT(resetMatrice);
SOLVEURS_NOM_COURT(id);
SOLVEURS_NOM_COURT(isPosValide);
SOLVEURS_NOM_COURT(get);
SOLVEURS_NOM_COURT(set);
SOLVEURS_NOM_COURT(getMath);
SOLVEURS_NOM_COURT(setMath);
SOLVEURS_NOM_COURT(isSquare);
SOLVEURS_NOM_COURT(isTriangInf);
SOLVEURS_NOM_COURT(isTriangSup);
SOLVEURS_NOM_COURT(transpose);
SOLVEURS_NOM_COURT(multiply);
SOLVEURS_NOM_COURT(loadFromFile);
SOLVEURS_NOM_COURT(printMatrice);
