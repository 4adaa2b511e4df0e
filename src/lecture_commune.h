// solveurs: what the readers of matrix files share: the stream read by
// blocks with the position of each byte, tokens, numbers read as strtod
// reads them, reasons written into the caller's buffer, and the storage
// that grows with the cells read instead of trusting a header.
#ifndef SOLVEURS_LECTURE_COMMUNE_H
#define SOLVEURS_LECTURE_COMMUNE_H

#include <solveurs/matrices.h>

#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <sys/stat.h>

#include "colonnes.h"
#include "messages.h"

namespace solveurs::lecture {

constexpr std::size_t kBloc = 8192;   // bytes read from the stream at a time
constexpr std::size_t kMontre = 24;   // bytes of a token quoted in a reason
constexpr std::size_t kSansLimite = SIZE_MAX;
// No number is longer: a token past this many bytes is refused as it
// stands, so that a stream without white space (/dev/zero) ends quickly.
constexpr std::size_t kJetonMax = std::size_t{1} << 20;

// Columns with no cell still take memory: a header without rows may announce
// no more of them than this beyond what a regular file could hold of cells.
constexpr long long kColonnesLibres = 1 << 16;

struct Position {
    long long ligne = 1;
    long long colonne = 1;
};

inline bool blanc(int c) { return c != EOF && std::isspace(c); }

// Whether the bytes at `s` begin a number that from_chars and strtod read
// alike: an optional sign, then a digit or a point, and no "0x". Both round
// correctly to nearest, so a decimal number reads to the same double either
// way; what from_chars reads otherwise (infinities, NaN, out of range) or
// not at all (a '+', hexadecimal) is left to nombre().
inline bool debutDecimal(const char *s, const char *fin) {
    const char *d = s;
    if (d < fin && (*d == '+' || *d == '-')) d++;
    if (d == fin || !(std::isdigit(static_cast<unsigned char>(*d)) || *d == '.')) return false;
    return !(d + 1 < fin && d[0] == '0' && (d[1] == 'x' || d[1] == 'X'));
}

// The bytes of a regular file from where `flux` stands; -1 for a stream
// of unknown length (a pipe, a terminal, /dev/zero).
inline long long octetsApres(std::FILE *flux) {
    struct stat st;
    const long long ici = std::ftell(flux);
    if (fstat(fileno(flux), &st) != 0 || !S_ISREG(st.st_mode) || ici < 0) return -1;
    return static_cast<long long>(st.st_size) > ici ? static_cast<long long>(st.st_size) - ici : 0;
}

// The stream, a block at a time, and the position of the next byte.
class Source {
public:
    explicit Source(std::FILE *flux) : flux_(flux), restantsAuDepart_(octetsApres(flux)) {
        // White space as the locale's isspace says, looked up without a call.
        for (int c = 0; c < 256; c++) blancs_[c] = std::isspace(c) != 0;
    }

    // How many cells the rest of a regular file can hold (each at least one
    // byte and a separator); -1 for a stream of unknown length.
    long long cellulesPossibles() const {
        const long long restants = octetsRestants();
        return restants < 0 ? -1 : restants / 2 + 1;
    }

    // The next byte, or EOF at the end of the stream or after a read error.
    int regarder() {
        if (debut_ == fin_ && !remplir()) return EOF;
        return tampon_[debut_];
    }

    // Skips white space, line feeds too when `lignes` is true: the bytes held
    // are scanned where they lie, the next block read when they run out.
    void sauterBlancs(bool lignes) {
        for (;;) {
            if (debut_ == fin_ && !remplir()) return;
            std::size_t i = debut_;
            for (; i < fin_ && blancs_[tampon_[i]]; i++) {
                if (tampon_[i] != '\n') continue;
                if (!lignes) break;
                pos_.ligne++;
                pos_.colonne = 1 - static_cast<long long>(i + 1 - debut_);
            }
            pos_.colonne += static_cast<long long>(i - debut_);
            debut_ = i;
            if (i < fin_) return;
        }
    }

    // The decimal number that stands next, parsed where it lies in the block
    // (see debutDecimal): its value and length, without moving; false when
    // it is not one, or may run past the block.
    bool decimalTenu(double *v, std::size_t *n) {
        if (debut_ == fin_ && !remplir()) return false;
        const char *s = reinterpret_cast<const char *>(tampon_ + debut_);
        const char *fin = reinterpret_cast<const char *>(tampon_ + fin_);
        if (!debutDecimal(s, fin)) return false;
        double x = 0.0;
        const auto r = std::from_chars(*s == '+' ? s + 1 : s, fin, x, std::chars_format::general);
        if (r.ec != std::errc()) return false;
        // The number must be the whole token: white space after it, or the end.
        if (r.ptr == fin ? !fini_ : !blancs_[static_cast<unsigned char>(*r.ptr)]) return false;
        *v = x;
        *n = static_cast<std::size_t>(r.ptr - s);
        return true;
    }

    // Moves past `n` bytes that hold no line feed.
    void avancerDe(std::size_t n) {
        debut_ += n;
        pos_.colonne += static_cast<long long>(n);
    }

    // Moves past the byte regarder() has just given.
    void avancer() {
        if (tampon_[debut_++] == '\n') {
            pos_.ligne++;
            pos_.colonne = 1;
        } else {
            pos_.colonne++;
        }
    }

    Position position() const { return pos_; }
    int erreur() const { return erreur_; }  // errno of a failed read, 0 if none

    // Bytes from the start of the stream to the next one.
    long long octet() const { return lus_ - static_cast<long long>(fin_ - debut_); }

    // How many bytes a regular file holds from the next one on; -1 for a
    // stream of unknown length.
    long long octetsRestants() const {
        if (restantsAuDepart_ < 0) return -1;
        const long long restants = restantsAuDepart_ - octet();
        return restants < 0 ? 0 : restants;
    }

    // The bytes held from the next one on (a whole block, unless the stream
    // is shorter), for a look at what the file begins with.
    std::size_t aVenir(const unsigned char **octets) {
        regarder();
        *octets = tampon_ + debut_;
        return fin_ - debut_;
    }

    // Moves `n` bytes into `dst` (binary data: lines are not counted), the
    // held ones first, the rest straight from the stream; how many came.
    std::size_t lireOctets(void *dst, std::size_t n) {
        auto *o = static_cast<unsigned char *>(dst);
        std::size_t faits = fin_ - debut_ < n ? fin_ - debut_ : n;
        std::memcpy(o, tampon_ + debut_, faits);
        debut_ += faits;
        if (faits == n || fini_) return faits;
        errno = 0;
        const std::size_t lus = std::fread(o + faits, 1, n - faits, flux_);
        lus_ += static_cast<long long>(lus);
        if (lus < n - faits) {
            fini_ = true;
            if (std::ferror(flux_)) erreur_ = errno != 0 ? errno : EIO;
        }
        return faits + lus;
    }

private:
    bool remplir() {
        if (fini_) return false;
        errno = 0;
        fin_ = std::fread(tampon_, 1, sizeof tampon_, flux_);
        lus_ += static_cast<long long>(fin_);
        debut_ = 0;
        if (fin_ < sizeof tampon_) {
            fini_ = true;  // fread stops short only at the end or on an error
            if (std::ferror(flux_)) erreur_ = errno != 0 ? errno : EIO;
        }
        return fin_ > 0;
    }

    std::FILE *flux_;
    unsigned char tampon_[kBloc] = {};
    bool blancs_[256] = {};
    std::size_t debut_ = 0, fin_ = 0;
    bool fini_ = false;
    int erreur_ = 0;
    Position pos_;
    long long restantsAuDepart_;  // octetsApres() when the read began
    long long lus_ = 0;
};

// A token: its length, and its first bytes (all of them up to a limit),
// terminated by a NUL.
class Jeton {
public:
    static constexpr std::size_t kCourt = 64;  // bytes held without an allocation

    Jeton() = default;
    Jeton(const Jeton &) = delete;
    Jeton &operator=(const Jeton &) = delete;
    ~Jeton() {
        if (texte_ != court_) std::free(texte_);
    }

    void vider() {
        longueur_ = 0;
        gardes_ = 0;
        texte_[0] = '\0';
    }

    // False when the byte should be kept but memory runs out.
    bool ajouter(unsigned char c, std::size_t limite) {
        longueur_++;
        if (gardes_ >= limite) return true;
        if (gardes_ + 1 == capacite_ && !agrandir()) return false;
        texte_[gardes_++] = static_cast<char>(c);
        texte_[gardes_] = '\0';
        return true;
    }

    const char *texte() const { return texte_; }
    std::size_t longueur() const { return longueur_; }
    std::size_t gardes() const { return gardes_; }

private:
    bool agrandir() {
        if (capacite_ > SIZE_MAX / 2) return false;
        const std::size_t n = capacite_ * 2;
        char *t = static_cast<char *>(texte_ == court_ ? std::malloc(n) : std::realloc(texte_, n));
        if (t == nullptr) return false;
        if (texte_ == court_) std::memcpy(t, court_, gardes_ + 1);
        texte_ = t;
        capacite_ = n;
        return true;
    }

    char court_[kCourt] = {};
    char *texte_ = court_;
    std::size_t capacite_ = sizeof court_;
    std::size_t longueur_ = 0, gardes_ = 0;
};

// How many bytes at the start of `s` make a number, and its value: what
// strtod reads, but a NaN stops after "nan" since %lf, which loadFromFile
// uses, does not read the parenthesised payload strtod takes.
inline std::size_t nombre(const char *s, double *v) {
    char *fin = nullptr;
    *v = std::strtod(s, &fin);
    auto n = static_cast<std::size_t>(fin - s);
    const std::size_t signe = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const char *nan = s + signe;
    const bool estNan = n > signe + 3 && std::tolower(static_cast<unsigned char>(nan[0])) == 'n' &&
                        std::tolower(static_cast<unsigned char>(nan[1])) == 'a' &&
                        std::tolower(static_cast<unsigned char>(nan[2])) == 'n';
    return estNan ? signe + 3 : n;
}

// A remark's first bytes are held without an allocation.
static_assert(kMontre < Jeton::kCourt, "a quoted token fits the token's own storage");

inline bool commenceParUnNombre(const Jeton &j) {
    double v;
    return nombre(j.texte(), &v) > 0;
}

// The token as a reason quotes it: its first kMontre bytes (not cutting a
// UTF-8 character), control bytes as \xHH, "…" when cut.
struct Citation {
    char texte[kMontre * 4 + sizeof msg::kStricteSuite];
};

inline Citation citer(const Jeton &j) {
    Citation c{};
    std::size_t n = j.gardes() < kMontre ? j.gardes() : kMontre;
    const bool coupe = j.longueur() > n;
    const auto *s = reinterpret_cast<const unsigned char *>(j.texte());
    if (coupe)
        while (n > 0 && (s[n] & 0xC0) == 0x80) n--;
    char *o = c.texte;
    for (std::size_t i = 0; i < n; i++) {
        if (s[i] < 0x20 || s[i] == 0x7F)
            o += std::snprintf(o, 5, "\\x%02x", s[i]);
        else
            *o++ = static_cast<char>(s[i]);
    }
    if (coupe) {
        std::memcpy(o, msg::kStricteSuite, sizeof msg::kStricteSuite);
    } else {
        *o = '\0';
    }
    return c;
}

// The code a reason sets (erreurs.h): a note on a conversion sets none, a
// system's text the errno in force as it is written.
inline solveursErreur codeDeLaRaison(const char *format, const Position *p) {
    const auto parmi = [format](std::initializer_list<const char *> textes) {
        for (const char *t : textes)
            if (format == t) return true;
        return false;
    };
    solveursErreur e{SOLVEURS_FICHIER_MAL_FORME, 0, p != nullptr ? p->ligne : 0, p != nullptr ? p->colonne : 0, 0};
    if (parmi({msg::kNpyConversion, msg::kNpyConversionArrondie, msg::kMmArrondis}))
        e = solveursErreur{};
    else if (parmi({msg::kStricteSysteme, msg::kStricteLecture}))
        e = solveursErreur{SOLVEURS_LECTURE, 0, e.ligne, e.colonne, errno};
    else if (format == msg::kEcritureSysteme)
        e = solveursErreur{SOLVEURS_ECRITURE, 0, 0, 0, errno};
    else if (parmi({msg::kStricteMemoireMatrice, msg::kStricteMemoireNombre, msg::kNpyMemoireEnTete,
                    msg::kEcritureMemoire}))
        e = solveursErreur{SOLVEURS_MEMOIRE, 0, 0, 0, 0};
    else if (format == msg::kFormatInconnu)
        e = solveursErreur{SOLVEURS_FORMAT_INCONNU, 0, 0, 0, 0};
    return e;
}

// Writes a reason into the caller's buffer, cut to fit and terminated;
// nothing without a buffer. Each reason sets its code, with or without a
// buffer.
class Raison {
public:
    Raison(char *texte, std::size_t taille) : texte_(texte), taille_(taille) {}

    // A text of its own: nothing to clear the buffer, the code given else.
    void ecrire(const char *texte, int code = SOLVEURS_SUCCES) const {
        if (code != SOLVEURS_SUCCES) noter(code);
        if (texte_ != nullptr && taille_ > 0) std::snprintf(texte_, taille_, "%s", texte);
    }

    // kStrictePosition with the position, or kStricteNom without, then the
    // format with its arguments.
    template <typename... Args>
    void ecrire(const char *nom, const Position *p, const char *format, Args... args) const {
        noter(codeDeLaRaison(format, p));
        if (texte_ == nullptr || taille_ == 0) return;
        const int n = p != nullptr ? std::snprintf(texte_, taille_, msg::kStrictePosition, nom, p->ligne, p->colonne)
                                   : std::snprintf(texte_, taille_, msg::kStricteNom, nom);
        if (n < 0 || static_cast<std::size_t>(n) >= taille_ - 1) return;
        suite(texte_ + n, taille_ - static_cast<std::size_t>(n), format, args...);
    }

    // A text without arguments is written as it stands, never as a format.
    template <typename... Args>
    static void suite(char *o, std::size_t n, const char *format, Args... args) {
        if constexpr (sizeof...(Args) == 0)
            std::snprintf(o, n, "%s", format);
        else
            std::snprintf(o, n, format, args...);
    }

    // kNpyPosition with the offset of a byte, then the format with its
    // arguments (the binary formats, which have no lines).
    template <typename... Args>
    void ecrireOctet(const char *nom, long long octet, const char *format, Args... args) const {
        const Position p{0, octet};
        noter(codeDeLaRaison(format, &p));
        if (texte_ == nullptr || taille_ == 0) return;
        const int n = std::snprintf(texte_, taille_, msg::kNpyPosition, nom, octet);
        if (n < 0 || static_cast<std::size_t>(n) >= taille_ - 1) return;
        suite(texte_ + n, taille_ - static_cast<std::size_t>(n), format, args...);
    }

private:
    char *texte_;
    std::size_t taille_;
};

enum class Entier { lu, pasEntier, horsLimites };

// A header size: [+-]digits and nothing else, within the range of int.
inline Entier entier(const Jeton &j, long long *v) {
    const char *s = j.texte();
    const bool negatif = s[0] == '-';
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == j.longueur()) return Entier::pasEntier;
    long long a = 0;
    for (; i < j.longueur(); i++) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return Entier::pasEntier;
        if (a <= static_cast<long long>(INT_MAX) + 1) a = a * 10 + (s[i] - '0');
    }
    *v = negatif ? -a : a;
    return *v < INT_MIN || *v > INT_MAX ? Entier::horsLimites : Entier::lu;
}

// A matrix of `sy` rows with room for `places` column pointers and no
// column yet (size_x 0), which freeMatrice releases; null without memory.
inline matrice *sansColonnes(int sy, int places) {
    auto *m = static_cast<matrice *>(std::malloc(sizeof(matrice)));
    if (m == nullptr) return nullptr;
    m->values = static_cast<double **>(std::malloc(static_cast<std::size_t>(places > 0 ? places : 1) * sizeof(double *)));
    m->size_x = 0;
    m->size_y = sy;
    if (m->values == nullptr) {
        std::free(m);
        return nullptr;
    }
    return m;
}

// Columns of `sx` pointers and `sy` cells each, the layout freeMatrice
// releases; the cells are left for the reader to fill.
inline matrice *allouer(int sx, int sy) {
    const auto ny = static_cast<std::size_t>(sy);
    if (ny > SIZE_MAX / sizeof(double)) return nullptr;
    matrice *m = sansColonnes(sy, sx);
    if (m == nullptr) return nullptr;
    for (; m->size_x < sx; m->size_x++) {
        auto *col = static_cast<double *>(std::malloc(solveurs::doublesParColonne(ny) * sizeof(double)));
        if (col == nullptr) {
            solveurs_freeMatrice(m);
            return nullptr;
        }
        m->values[m->size_x] = col;
    }
    return m;
}

// A column (new when `c` is null) resized to hold `lignes` rows, in the
// padded block freeMatrice releases; null without memory, `c` then intact.
inline double *colonneDe(double *c, long long lignes) {
    return static_cast<double *>(
        std::realloc(c, solveurs::doublesParColonne(static_cast<std::size_t>(lignes)) * sizeof(double)));
}

// Room in m's pointer array for one column more, doubling its `capacite`
// up to the matrix's `colonnes`; false without memory.
inline bool placePourUneColonne(matrice *m, int *capacite, int colonnes) {
    if (m->size_x < *capacite) return true;
    const int n = *capacite > colonnes / 2 ? colonnes : 2 * *capacite;
    auto *v = static_cast<double **>(std::realloc(m->values, static_cast<std::size_t>(n) * sizeof(double *)));
    if (v == nullptr) return false;
    m->values = v;
    *capacite = n;
    return true;
}

// Where the cells go. When the header's cells fit in what the data can
// hold (the rest of a regular file), the whole matrix at once; otherwise (a
// header larger than its file, a stream) the columns and their rows grow as
// the cells arrive, row by row, so that memory follows what has been read
// and never the header's word alone.
class Stockage {
public:
    Stockage(int sx, int sy, bool entiere) : sx_(sx), sy_(sy) {
        if (entiere) {
            m_ = allouer(sx, sy);
            lignes_ = sy;
            return;
        }
        capacite_ = sx < 16 ? (sx > 0 ? sx : 1) : 16;
        m_ = sansColonnes(sy, capacite_);
        lignes_ = sy < 64 ? sy : 64;
    }
    Stockage(const Stockage &) = delete;
    Stockage &operator=(const Stockage &) = delete;
    ~Stockage() { solveurs_freeMatrice(m_); }

    bool pret() const { return m_ != nullptr; }

    // Cell (x, y), the cells arriving row by row; false without memory.
    bool ranger(int x, int y, double v) {
        if (x >= m_->size_x && !nouvelleColonne()) return false;
        if (y >= lignes_ && !plusDeLignes(y)) return false;
        m_->values[x][y] = v;
        return true;
    }

    // The matrix, whole (its columns all there, rows or not), handed over
    // to the caller; null without memory.
    matrice *rendre() {
        while (m_->size_x < sx_)
            if (!nouvelleColonne()) return nullptr;
        matrice *m = m_;
        m_ = nullptr;
        return m;
    }

private:
    bool nouvelleColonne() {
        if (!placePourUneColonne(m_, &capacite_, sx_)) return false;
        double *c = colonneDe(nullptr, lignes_);
        if (c == nullptr) return false;
        m_->values[m_->size_x++] = c;
        return true;
    }

    bool plusDeLignes(int y) {
        const int voulu = lignes_ > sy_ / 2 ? sy_ : 2 * lignes_;
        const int n = voulu > y ? voulu : y + 1;
        for (int x = 0; x < m_->size_x; x++) {
            double *c = colonneDe(m_->values[x], n);
            if (c == nullptr) return false;
            m_->values[x] = c;
        }
        lignes_ = n;
        return true;
    }

    int sx_, sy_;
    matrice *m_ = nullptr;
    int capacite_ = 0;  // columns the pointer array holds
    int lignes_ = 0;    // rows each column holds
};

// A stream read token by token, with the reason of a refusal written once.
class Jetons {
public:
    Jetons(Source &source, const char *nom, Raison raison) : source_(source), nom_(nom), raison_(raison) {}

protected:
    // Writes the reason; a read error met on the way takes its place, since
    // whatever went wrong then comes from the bytes it kept from being read.
    template <typename... Args>
    void dire(const Position *p, const char *format, Args... args) {
        if (sansErreur()) raison_.ecrire(nom_, p, format, args...);
        dit_ = true;
    }

    // The reason at the start of the token just read.
    template <typename... Args>
    bool refuser(const char *format, Args... args) {
        dire(&debutJeton_, format, args...);
        return false;
    }

    bool sansErreur() {
        if (source_.erreur() == 0) return true;
        const Position ici = source_.position();
        errno = source_.erreur();
        raison_.ecrire(nom_, &ici, msg::kStricteLecture, std::strerror(source_.erreur()));
        return false;
    }

    // Skips white space, line feeds too when `lignes` is true.
    void sauterBlancs(bool lignes) { source_.sauterBlancs(lignes); }

    // Reads the token that stands next, keeping at most `limite` bytes.
    bool lireJeton(std::size_t limite) {
        jeton_.vider();
        debutJeton_ = source_.position();
        for (int c = source_.regarder(); c != EOF && !blanc(c); c = source_.regarder()) {
            if (!jeton_.ajouter(static_cast<unsigned char>(c), limite)) {
                dire(&debutJeton_, msg::kStricteMemoireNombre, jeton_.gardes());
                return false;
            }
            source_.avancer();
            if (jeton_.longueur() > kJetonMax) return refuser(msg::kStricteMalForme, citer(jeton_).texte);
        }
        return true;
    }

    // Most numbers are decimal and held whole in the block: one is read in
    // place and passed. False, nothing moved, for anything else, which
    // lireJeton and nombre() then read.
    bool decimalTenu(double *v) {
        std::size_t n = 0;
        if (!source_.decimalTenu(v, &n)) return false;
        debutJeton_ = source_.position();
        source_.avancerDe(n);
        return true;
    }

    Source &source_;
    const char *nom_;
    Raison raison_;
    Jeton jeton_;
    Position debutJeton_;
    bool dit_ = false;  // a reason has been written: a caller adds none of its own
};

}  // namespace solveurs::lecture

#endif
