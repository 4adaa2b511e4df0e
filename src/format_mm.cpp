// solveurs: Matrix Market files, read into a dense matrix and written.
//
// What the reader accepts, in one pass over the stream:
// - the banner line: "%%MatrixMarket" where the stream starts, then four
//   words separated by blanks, in any case: "matrix"; "array" or
//   "coordinate"; "real", "integer" or "pattern"; "general", "symmetric" or
//   "skew-symmetric"; nothing after them. Complex values and hermitian
//   matrices are refused, and pattern with array (it lists no value) or with
//   skew-symmetric (an entry would be 1 and its mirror -1);
// - comment lines (a '%' first, after blanks) and blank lines, then the
//   size line: "rows columns" (array) or "rows columns entries"
//   (coordinate), integers and nothing else; a symmetric or skew-symmetric
//   matrix is square;
// - array: one value a line, column by column: every cell or, symmetric,
//   the triangle below the diagonal with it, skew-symmetric the triangle
//   below it; the upper cells follow by symmetry (negated for
//   skew-symmetric, whose diagonal is zero);
// - coordinate: one entry a line, "row column value" from 1 (no value for
//   pattern: 1.0), the cells not given 0.0; a symmetric entry (i, j) sets
//   (j, i) too, a skew-symmetric one -value there. An entry above the
//   diagonal of those, on it for skew-symmetric, or given twice is refused:
//   a dense matrix cannot add entries up silently;
// - real values are whole tokens read as the strict reader reads its
//   cells; integer values are [+-]digits, and beyond 2^53 rounded to the
//   nearest double, which the success note says;
// - blank lines between values or entries and after the last, nothing else.
// Lines end with a line feed (a carriage return before it is blank); lines
// and columns count from 1, as the strict reader's.
//
// Memory follows the file. An array file's matrix is allocated at once when
// the rest of a regular file can hold its values, otherwise column by column
// as they arrive, each grown with its rows. A coordinate file's matrix is
// mostly zeros that the file does not hold: it may take at most 2 GiB,
// counting 8 bytes a cell and 32 a column (so may an array file without
// rows, all of whose columns are empty); on a regular file the bytes left
// must hold the entries announced; and a column is allocated when an entry
// first falls in it, the others once every entry has been read. Entries
// given twice are found with a bitmap of the cells, 1/64 of the matrix.
#include <solveurs/fichiers.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include <strings.h>

#include "formats.h"
#include "lecture_commune.h"
#include "messages.h"

namespace solveurs::lecture {

namespace {

enum class Genre { tableau, coordonnees };
enum class Champ { reel, entier, motif };
enum class Symetrie { generale, symetrique, antisymetrique };

struct EnTete {
    Genre genre = Genre::tableau;
    Champ champ = Champ::reel;
    Symetrie symetrie = Symetrie::generale;
    int lignes = 0, colonnes = 0;
    long long donnees = 0;  // the values an array lists, the entries a coordinate file announces
};

const char *nomSymetrie(Symetrie s) {
    switch (s) {
        case Symetrie::symetrique: return "symmetric";
        case Symetrie::antisymetrique: return "skew-symmetric";
        case Symetrie::generale: break;
    }
    return "general";
}

// The cells a file of this symmetry gives: the values an array lists, the
// most entries a coordinate file may hold (each cell once).
long long cellulesDonnees(Symetrie s, int lignes, int colonnes) {
    const long long n = lignes;
    switch (s) {
        case Symetrie::symetrique: return n * (n + 1) / 2;
        case Symetrie::antisymetrique: return n * (n - 1) / 2;
        case Symetrie::generale: break;
    }
    return n * colonnes;
}

// The most a matrix whose cells the file does not hold may take: 2 GiB, as
// 8-byte cells, a column counting 4 more for its pointer and its block's
// overhead.
constexpr long long kCellulesSansDonnees = (1LL << 31) / 8;

bool tropGrandeSansDonnees(int lignes, int colonnes) {
    return (static_cast<long long>(lignes) + 4) * colonnes > kCellulesSansDonnees;
}

// An integer value, [+-]digits of any length, as the nearest double (ties
// to even, as strtod and the conversion of a long long round); `arrondi`
// when that is not the integer itself. "-0" is the integer 0.
Entier entierEnDouble(const Jeton &j, double *v, bool *arrondi) {
    const char *s = j.texte();
    const std::size_t n = j.longueur();
    const bool negatif = s[0] == '-';
    std::size_t i = (negatif || s[0] == '+') ? 1 : 0;
    if (i == n) return Entier::pasEntier;
    for (std::size_t k = i; k < n; k++)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return Entier::pasEntier;
    while (i + 1 < n && s[i] == '0') i++;
    double x = 0.0;
    if (n - i <= 18) {
        long long a = 0;
        for (std::size_t k = i; k < n; k++) a = a * 10 + (s[k] - '0');
        x = static_cast<double>(a);
        *arrondi = static_cast<long long>(x) != a;
    } else {
        x = std::strtod(s + i, nullptr);
        if (std::isinf(x)) return Entier::horsLimites;
        // %.0f writes a double's exact integer value.
        char exact[320];
        std::snprintf(exact, sizeof exact, "%.0f", x);
        *arrondi = std::strcmp(exact, s + i) != 0;
    }
    *v = negatif && x != 0.0 ? -x : x;
    return Entier::lu;
}

// The columns of an array file, which arrive one after another, each from
// its first listed row down: all allocated at once, or each when it begins,
// grown as its values arrive.
class Colonnes {
public:
    Colonnes(int sx, int sy, bool entiere) : sx_(sx), sy_(sy), entiere_(entiere) {
        m_ = allouer(entiere ? sx : 0, sy);
        capacite_ = entiere ? sx : 1;
    }
    Colonnes(const Colonnes &) = delete;
    Colonnes &operator=(const Colonnes &) = delete;
    ~Colonnes() { solveurs_freeMatrice(m_); }

    bool pret() const { return m_ != nullptr; }
    const matrice *lues() const { return m_; }

    // Column x, the next one, holding at least its first `n` rows; null
    // without memory.
    double *commencer(int x, int n) {
        if (entiere_) {
            lignes_ = sy_;
            return m_->values[x];
        }
        if (!placePourUneColonne(m_, &capacite_, sx_)) return nullptr;
        lignes_ = n > 64 ? n : (sy_ < 64 ? sy_ : 64);
        double *c = colonneDe(nullptr, lignes_);
        if (c == nullptr) return nullptr;
        m_->values[m_->size_x++] = c;
        return c;
    }

    int lignes() const { return lignes_; }  // rows the current column holds

    // The current column grown (its values arrive in order: it is full);
    // null without memory.
    double *agrandir() {
        const int n = lignes_ > sy_ / 2 ? sy_ : 2 * lignes_;
        double *c = colonneDe(m_->values[m_->size_x - 1], n);
        if (c == nullptr) return nullptr;
        m_->values[m_->size_x - 1] = c;
        lignes_ = n;
        return c;
    }

    // The matrix, every column read, handed over to the caller.
    matrice *rendre() {
        matrice *m = m_;
        m_ = nullptr;
        return m;
    }

private:
    int sx_, sy_;
    bool entiere_;
    matrice *m_ = nullptr;
    int capacite_ = 0;  // columns the pointer array holds
    int lignes_ = 0;
};

// The columns of a coordinate file's matrix, zeros: each allocated when an
// entry first falls in it, the others once every entry has been read, so
// that a file cut short costs what it gave and not what it announced.
class ColonnesDeZeros {
public:
    ColonnesDeZeros(int sx, int sy) : sy_(sy) {
        m_ = static_cast<matrice *>(std::malloc(sizeof(matrice)));
        if (m_ == nullptr) return;
        m_->values = static_cast<double **>(std::calloc(sx > 0 ? static_cast<std::size_t>(sx) : 1, sizeof(double *)));
        m_->size_x = sx;
        m_->size_y = sy;
        if (m_->values == nullptr) {
            std::free(m_);
            m_ = nullptr;
        }
    }
    ColonnesDeZeros(const ColonnesDeZeros &) = delete;
    ColonnesDeZeros &operator=(const ColonnesDeZeros &) = delete;
    ~ColonnesDeZeros() { solveurs_freeMatrice(m_); }  // the columns not allocated are null

    bool pret() const { return m_ != nullptr; }

    // Column x; null without memory.
    double *colonne(int x) {
        double *&c = m_->values[x];
        if (c == nullptr)
            c = static_cast<double *>(
                std::calloc(solveurs::doublesParColonne(static_cast<std::size_t>(sy_)), sizeof(double)));
        return c;
    }

    // The matrix, every column allocated, handed over; null without memory.
    matrice *rendre() {
        for (int x = 0; x < m_->size_x; x++)
            if (colonne(x) == nullptr) return nullptr;
        matrice *m = m_;
        m_ = nullptr;
        return m;
    }

private:
    int sy_;
    matrice *m_ = nullptr;
};

struct Liberer {
    void operator()(void *p) const { std::free(p); }
};

class LecteurMM : Jetons {
public:
    using Jetons::Jetons;

    matrice *lire() {
        EnTete e;
        if (!banniere(&e) || !commentaires() || !tailles(&e)) return nullptr;
        matrice *m = e.genre == Genre::tableau ? tableau(e) : coordonnees(e);
        if (m != nullptr && arrondis_ > 0)
            raison_.ecrire(nom_, &premierArrondi_, msg::kMmArrondis, arrondis_, arrondi_.texte);
        return m;
    }

private:
    // The banner line, where the stream starts.
    bool banniere(EnTete *e) {
        const Position debut = source_.position();
        sauterBlancs(true);
        if (!lireJeton(kSansLimite)) return false;
        if (debutJeton_.ligne != debut.ligne || debutJeton_.colonne != debut.colonne ||
            std::strcmp(jeton_.texte(), "%%MatrixMarket") != 0 || jeton_.longueur() != 14)
            return refuser(msg::kMmBanniere, citer(jeton_).texte);
        int i = 0;
        if (!mot(msg::kMmObjet, {"matrix"}, &i) || !mot(msg::kMmFormat, {"array", "coordinate"}, &i)) return false;
        e->genre = i == 0 ? Genre::tableau : Genre::coordonnees;
        if (!mot(msg::kMmChamp, {"real", "integer", "pattern", "complex"}, &i)) return false;
        if (i == 3) return refuser(msg::kMmComplexe, citer(jeton_).texte);
        e->champ = i == 0 ? Champ::reel : i == 1 ? Champ::entier : Champ::motif;
        if (e->champ == Champ::motif && e->genre == Genre::tableau) return refuser(msg::kMmMotifTableau);
        if (!mot(msg::kMmSymetrie, {"general", "symmetric", "skew-symmetric", "hermitian"}, &i)) return false;
        if (i == 3) return refuser(msg::kMmHermitienne, citer(jeton_).texte);
        e->symetrie = i == 0 ? Symetrie::generale : i == 1 ? Symetrie::symetrique : Symetrie::antisymetrique;
        if (e->champ == Champ::motif && e->symetrie == Symetrie::antisymetrique)
            return refuser(msg::kMmMotifAntisymetrique);
        if (!finDeLigne()) return !dit_ && refuser(msg::kMmMotEnTrop, citer(jeton_).texte);
        return true;
    }

    // The next word of the banner line, one of `mots` in any case: its index.
    bool mot(const char *quoi, std::initializer_list<const char *> mots, int *i) {
        if (!champ(msg::kMmMotManquant, quoi)) return false;
        *i = 0;
        for (const char *m : mots) {
            if (std::strlen(m) == jeton_.longueur() && strcasecmp(m, jeton_.texte()) == 0) return true;
            ++*i;
        }
        return refuser(msg::kMmMotInconnu, quoi, citer(jeton_).texte);
    }

    // Comment lines and blank lines, up to the first byte of the size line.
    // A comment is bounded as a token is, so that an endless one ends.
    bool commentaires() {
        for (;;) {
            sauterBlancs(true);
            if (source_.regarder() != '%') return true;
            const Position debut = source_.position();
            std::size_t n = 0;
            for (int c = source_.regarder(); c != EOF && c != '\n'; c = source_.regarder()) {
                if (++n > kJetonMax) {
                    dire(&debut, msg::kMmCommentaireLong, kJetonMax);
                    return false;
                }
                source_.avancer();
            }
        }
    }

    bool tailles(EnTete *e) {
        if (source_.regarder() == EOF) {
            const Position p = source_.position();
            dire(&p, msg::kMmFinEnTete);
            return false;
        }
        const Position debut = source_.position();
        if (!lireJeton(kSansLimite) || !taille(msg::kMmLignes, &e->lignes)) return false;
        if (!champ(msg::kMmTailleIncomplete, msg::kMmColonnes) || !taille(msg::kMmColonnes, &e->colonnes))
            return false;
        const bool coordonnees = e->genre == Genre::coordonnees;
        Position posEntrees;
        Citation entrees{};
        if (coordonnees && (!champ(msg::kMmTailleIncomplete, msg::kMmEntrees) || !nombreDEntrees(&e->donnees)))
            return false;
        if (coordonnees) {
            posEntrees = debutJeton_;
            entrees = citer(jeton_);
        }
        if (!finDeLigne()) return !dit_ && refuser(msg::kMmTailleEnTrop, coordonnees ? 3 : 2, citer(jeton_).texte);

        if (e->symetrie != Symetrie::generale && e->lignes != e->colonnes) {
            dire(&debut, msg::kMmNonCarree, nomSymetrie(e->symetrie), e->lignes, e->colonnes);
            return false;
        }
        const long long cellules = cellulesDonnees(e->symetrie, e->lignes, e->colonnes);
        if (!coordonnees) {
            e->donnees = cellules;
            if (e->lignes > 0 || !tropGrandeSansDonnees(e->lignes, e->colonnes)) return true;
            dire(&debut, msg::kMmTropGrande, e->lignes, e->colonnes);
            return false;
        }
        if (e->donnees > cellules) {
            dire(&posEntrees, msg::kMmTropDEntrees, entrees.texte, cellules, nomSymetrie(e->symetrie), e->lignes,
                 e->colonnes);
            return false;
        }
        if (tropGrandeSansDonnees(e->lignes, e->colonnes)) {
            dire(&debut, msg::kMmTropGrande, e->lignes, e->colonnes);
            return false;
        }
        // Each entry takes at least "i j v\n" ("i j\n" for pattern), the last
        // one without its line feed.
        const long long restants = source_.octetsRestants();
        const long long tenables = restants < 0 ? -1 : (restants + 1) / (e->champ == Champ::motif ? 4 : 6);
        if (tenables >= 0 && e->donnees > tenables) {
            dire(&posEntrees, msg::kMmFichierTropCourt, e->donnees, restants, tenables);
            return false;
        }
        return true;
    }

    bool taille(const char *quoi, int *out) {
        long long v = 0;
        const Entier lu = entier(jeton_, &v);
        if (lu == Entier::pasEntier) return refuser(msg::kStricteEntierAttendu, quoi, citer(jeton_).texte);
        if (jeton_.texte()[0] == '-' && v != 0) return refuser(msg::kStricteNegatif, quoi, citer(jeton_).texte);
        if (lu == Entier::horsLimites) return refuser(msg::kStricteHorsLimites, quoi, citer(jeton_).texte);
        *out = static_cast<int>(v);
        return true;
    }

    // The entries announced: beyond int, a count that entier() stops
    // short of, which is still more than any matrix allowed here holds.
    bool nombreDEntrees(long long *out) {
        const Entier lu = entier(jeton_, out);
        if (lu == Entier::pasEntier) return refuser(msg::kStricteEntierAttendu, msg::kMmEntrees, citer(jeton_).texte);
        if (jeton_.texte()[0] == '-' && *out != 0)
            return refuser(msg::kStricteNegatif, msg::kMmEntrees, citer(jeton_).texte);
        return true;
    }

    // The next token of the current line; at its end, the reason given.
    template <typename... Args>
    bool champ(const char *format, Args... args) {
        sauterBlancs(false);
        const int c = source_.regarder();
        if (c == '\n' || c == EOF) {
            const Position p = source_.position();
            dire(&p, format, args...);
            return false;
        }
        return lireJeton(kSansLimite);
    }

    // The rest of the line is blank: true, past its line feed. Otherwise
    // false, with the token that stands there read.
    bool finDeLigne() {
        sauterBlancs(false);
        const int c = source_.regarder();
        if (c == EOF) return true;
        if (c == '\n') {
            source_.avancer();
            return true;
        }
        lireJeton(kSansLimite);
        return false;
    }

    // The token just read as a value of the field.
    bool valeur(Champ champ, double *v) {
        if (champ == Champ::reel) {
            const std::size_t n = nombre(jeton_.texte(), v);
            if (n == 0) return refuser(msg::kStricteNombreAttendu, citer(jeton_).texte);
            if (n != jeton_.longueur()) return refuser(msg::kStricteMalForme, citer(jeton_).texte);
            return true;
        }
        bool arrondi = false;
        switch (entierEnDouble(jeton_, v, &arrondi)) {
            case Entier::pasEntier: return refuser(msg::kMmEntierAttendu, citer(jeton_).texte);
            case Entier::horsLimites: return refuser(msg::kMmEntierHorsLimites, citer(jeton_).texte);
            case Entier::lu: break;
        }
        if (arrondi && arrondis_++ == 0) {
            premierArrondi_ = debutJeton_;
            arrondi_ = citer(jeton_);
        }
        return true;
    }

    // The start of the next value or entry, past blank lines; at the end of
    // the file after `lus` of them, the reason given.
    bool suivante(long long lus, long long annoncees, const char *quoi) {
        sauterBlancs(true);
        if (source_.regarder() != EOF) return true;
        const Position p = source_.position();
        dire(&p, msg::kMmFinDonnees, lus, quoi, annoncees);
        return false;
    }

    // What follows the last value or entry: blank lines.
    bool fin(long long annoncees, const char *quoi) {
        sauterBlancs(true);
        if (source_.regarder() == EOF) return sansErreur();
        return lireJeton(kSansLimite) && refuser(msg::kMmApresFin, annoncees, quoi, citer(jeton_).texte);
    }

    matrice *sansMemoire(const EnTete &e) {
        dire(nullptr, msg::kStricteMemoireMatrice, e.colonnes, e.lignes);
        return nullptr;
    }

    // The reason for a field after the last one of its line, unless reading
    // it gave one.
    template <typename... Args>
    matrice *enTrop(const char *format, Args... args) {
        if (!dit_) refuser(format, args..., citer(jeton_).texte);
        return nullptr;
    }

    matrice *tableau(const EnTete &e) {
        const long long possibles = source_.cellulesPossibles();
        Colonnes colonnes(e.colonnes, e.lignes, e.lignes == 0 || (possibles >= 0 && e.donnees <= possibles));
        if (!colonnes.pret()) return sansMemoire(e);
        long long lus = 0;
        for (int x = 0; x < e.colonnes; x++) {
            const int premiere = e.symetrie == Symetrie::generale ? 0 : e.symetrie == Symetrie::symetrique ? x : x + 1;
            double *c = colonnes.commencer(x, premiere);
            if (c == nullptr) return sansMemoire(e);
            remplirParSymetrie(colonnes.lues(), e.symetrie, x, c);
            for (int y = premiere; y < e.lignes; y++, lus++) {
                if (y >= colonnes.lignes() && (c = colonnes.agrandir()) == nullptr) return sansMemoire(e);
                if (!suivante(lus, e.donnees, msg::kMmValeurs)) return nullptr;
                if (!(e.champ == Champ::reel && decimalTenu(&c[y])) && (!lireJeton(kSansLimite) || !valeur(e.champ, &c[y])))
                    return nullptr;
                if (!finDeLigne()) return enTrop(msg::kMmValeurEnTrop, lus + 1);
            }
        }
        if (!fin(e.donnees, msg::kMmValeurs)) return nullptr;
        return colonnes.rendre();
    }

    // Column x's cells above the diagonal from row x of the columns before
    // it, and the diagonal of a skew-symmetric matrix.
    static void remplirParSymetrie(const matrice *m, Symetrie s, int x, double *c) {
        if (s == Symetrie::generale) return;
        for (int y = 0; y < x; y++) c[y] = s == Symetrie::symetrique ? m->values[y][x] : -m->values[y][x];
        if (s == Symetrie::antisymetrique) c[x] = 0.0;
    }

    matrice *coordonnees(const EnTete &e) {
        ColonnesDeZeros colonnes(e.colonnes, e.lignes);
        const auto cellules = static_cast<std::size_t>(e.lignes) * static_cast<std::size_t>(e.colonnes);
        std::unique_ptr<std::uint64_t, Liberer> vus(
            static_cast<std::uint64_t *>(std::calloc(cellules / 64 + 1, sizeof(std::uint64_t))));
        if (!colonnes.pret() || vus == nullptr) return sansMemoire(e);
        const int champs = e.champ == Champ::motif ? 2 : 3;
        for (long long k = 0; k < e.donnees; k++) {
            if (!suivante(k, e.donnees, msg::kMmEntreesPluriel)) return nullptr;
            const Position debut = source_.position();
            int i = 0, j = 0;
            double v = 1.0;
            if (!lireJeton(kSansLimite) || !indice(msg::kMmIndiceLigne, e.lignes, &i) ||
                !champ(msg::kMmEntreeIncomplete, k + 1, msg::kMmIndiceColonne) ||
                !indice(msg::kMmIndiceColonne, e.colonnes, &j))
                return nullptr;
            if (e.champ != Champ::motif &&
                (!champ(msg::kMmEntreeIncomplete, k + 1, msg::kMmValeur) || !valeur(e.champ, &v)))
                return nullptr;
            if (!finDeLigne()) return enTrop(msg::kMmEntreeEnTrop, k + 1, champs);
            if (!admise(e, i, j, debut, vus.get())) return nullptr;
            if (!placer(colonnes, e.symetrie, i - 1, j - 1, v)) return sansMemoire(e);
        }
        if (!fin(e.donnees, msg::kMmEntreesPluriel)) return nullptr;
        matrice *m = colonnes.rendre();
        return m != nullptr ? m : sansMemoire(e);
    }

    bool indice(const char *quoi, int n, int *out) {
        long long v = 0;
        const Entier lu = entier(jeton_, &v);
        if (lu == Entier::pasEntier) return refuser(msg::kStricteEntierAttendu, quoi, citer(jeton_).texte);
        if (lu == Entier::horsLimites || v < 1 || v > n)
            return refuser(msg::kMmIndiceHorsLimites, quoi, citer(jeton_).texte, n);
        *out = static_cast<int>(v);
        return true;
    }

    // Whether entry (i, j), from 1, may stand: in the triangle its symmetry
    // gives, and not given before.
    bool admise(const EnTete &e, int i, int j, const Position &debut, std::uint64_t *vus) {
        if (e.symetrie != Symetrie::generale && j > i) {
            dire(&debut, msg::kMmAuDessus, i, j, nomSymetrie(e.symetrie));
            return false;
        }
        if (e.symetrie == Symetrie::antisymetrique && i == j) {
            dire(&debut, msg::kMmDiagonaleAntisymetrique, i, j);
            return false;
        }
        const std::size_t bit = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(e.lignes) + (i - 1);
        const std::uint64_t masque = std::uint64_t{1} << (bit % 64);
        if ((vus[bit / 64] & masque) != 0) {
            dire(&debut, msg::kMmDoublon, i, j);
            return false;
        }
        vus[bit / 64] |= masque;
        return true;
    }

    // Cell (row y, column x) and its mirror; false without memory.
    static bool placer(ColonnesDeZeros &colonnes, Symetrie s, int y, int x, double v) {
        double *c = colonnes.colonne(x);
        if (c == nullptr) return false;
        c[y] = v;
        if (s == Symetrie::generale || x == y) return true;
        double *miroir = colonnes.colonne(y);
        if (miroir == nullptr) return false;
        miroir[x] = s == Symetrie::symetrique ? v : -v;
        return true;
    }

    long long arrondis_ = 0;  // integers rounded to a double
    Position premierArrondi_;
    Citation arrondi_{};
};

// The bytes of a file, gathered a block at a time; every block written is
// checked.
class Ecrivain {
public:
    static constexpr std::size_t kLigneMax = 64;  // two indices and a value, with their separators

    explicit Ecrivain(std::FILE *flux) : flux_(flux) {}

    // Room for a line of at most kLigneMax bytes; null on a write error.
    char *ligne() {
        if (fin_ + kLigneMax > sizeof tampon_ && !vider()) return nullptr;
        return tampon_ + fin_;
    }
    void finLigne(const char *o) { fin_ = static_cast<std::size_t>(o - tampon_); }

    bool finir() { return vider() && std::fflush(flux_) == 0; }

private:
    bool vider() {
        const std::size_t n = fin_;
        fin_ = 0;
        return std::fwrite(tampon_, 1, n, flux_) == n;
    }

    std::FILE *flux_;
    char tampon_[1 << 15] = {};
    std::size_t fin_ = 0;
};

// snprintf, not the integer to_chars: that one's digit table would be a
// symbol the shared library exports.
char *ecrireEntier(char *o, long long v) { return o + std::snprintf(o, 21, "%lld", v); }

// %.17g: seventeen significant digits always give the same double back.
char *ecrireValeur(char *o, double v) {
    return std::to_chars(o, o + 32, v, std::chars_format::general, 17).ptr;
}

bool zeroPositif(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u == 0;
}

}  // namespace

matrice *lireMatrixMarket(Source &source, const char *nom, Raison raison) {
    return LecteurMM(source, nom, raison).lire();
}

bool ecrireMatrixMarket(std::FILE *flux, const char *nom, const matrice *m, bool coordonnees, Raison raison) {
    const auto erreur = [&] {
        raison.ecrire(nom, nullptr, msg::kEcritureSysteme, std::strerror(errno != 0 ? errno : EIO));
        return false;
    };
    errno = 0;
    // Every cell that is not +0.0: -0.0 and NaN are not zeros bit for bit.
    long long nonNuls = 0;
    if (coordonnees)
        for (int x = 0; x < m->size_x; x++)
            for (int y = 0; y < m->size_y; y++) nonNuls += zeroPositif(m->values[x][y]) ? 0 : 1;

    Ecrivain ecrivain(flux);
    static constexpr char kTableau[] = "%%MatrixMarket matrix array real general\n";
    static constexpr char kCoordonnees[] = "%%MatrixMarket matrix coordinate real general\n";
    static_assert(sizeof kCoordonnees <= Ecrivain::kLigneMax, "the banner fits a line");
    char *o = ecrivain.ligne();
    if (o == nullptr) return erreur();
    const char *banniere = coordonnees ? kCoordonnees : kTableau;
    ecrivain.finLigne(std::copy(banniere, banniere + std::strlen(banniere), o));
    if ((o = ecrivain.ligne()) == nullptr) return erreur();
    o = ecrireEntier(o, m->size_y);
    *o++ = ' ';
    o = ecrireEntier(o, m->size_x);
    if (coordonnees) {
        *o++ = ' ';
        o = ecrireEntier(o, nonNuls);
    }
    *o++ = '\n';
    ecrivain.finLigne(o);
    for (int x = 0; x < m->size_x; x++) {
        const double *colonne = m->values[x];
        for (int y = 0; y < m->size_y; y++) {
            if (coordonnees && zeroPositif(colonne[y])) continue;
            if ((o = ecrivain.ligne()) == nullptr) return erreur();
            if (coordonnees) {
                o = ecrireEntier(o, y + 1LL);
                *o++ = ' ';
                o = ecrireEntier(o, x + 1LL);
                *o++ = ' ';
            }
            o = ecrireValeur(o, colonne[y]);
            *o++ = '\n';
            ecrivain.finLigne(o);
        }
    }
    return ecrivain.finir() || erreur();
}

}  // namespace solveurs::lecture
