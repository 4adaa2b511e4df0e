// solveurs: NumPy's .npy files, read and written.
//
// A file is the magic "\x93NUMPY", the version's two bytes (1.0, 2.0 or
// 3.0), the header's length (two bytes little-endian in 1.0, four after),
// the header, then the array's bytes and nothing after them. The header is
// a Python dict literal padded with spaces and ended by a line feed
// (latin-1 up to 2.0, UTF-8 in 3.0):
//   {'descr': '<f8', 'fortran_order': False, 'shape': (3, 4), }
// Its three keys in any order, each once, white space between the tokens,
// a comma after the last entry or not; an array of shape (r, c) is a matrix
// of r rows and c columns, (n,) a column of n rows, () a single cell.
//
// The values go straight from the stream into the columns: in Fortran
// order column after column (float64 in the host's byte order without a
// pass of their own), in C order a block of rows at a time, scattered from
// a buffer. A regular file must hold exactly the shape's bytes, which is
// checked before anything is allocated; a stream's columns and rows grow
// as its bytes arrive, so that memory follows what was read.
#include <solveurs/fichiers.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "formats.h"

namespace solveurs::lecture {

namespace {

constexpr unsigned char kMagie[] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
constexpr long long kEnTeteMax = 1LL << 20;  // bytes of a header, at most
constexpr std::size_t kValeursParBloc = 32768;  // cells of C order scattered at a time (256 KiB)
constexpr std::size_t kOctetsBruts = 65536;     // bytes converted at a time
constexpr long long kPremieresLignes = 8192;    // rows a column of a stream starts with
constexpr bool kPetitBoutiste = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

struct LibererOctets {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Bloc = std::unique_ptr<T, LibererOctets>;

// ---------------------------------------------------------------------------
// Values converted to double

enum class Genre { reel, entier, naturel, booleen };

struct Type {
    Genre genre = Genre::reel;
    int octets = 8;
    bool inverse = false;  // stored in the byte order the host does not use
};

const char *nomDuType(const Type &t) {
    switch (t.genre) {
        case Genre::reel: return t.octets == 2 ? "float16" : t.octets == 4 ? "float32" : "float64";
        case Genre::entier: return t.octets == 1 ? "int8" : t.octets == 2 ? "int16" : t.octets == 4 ? "int32" : "int64";
        case Genre::naturel:
            return t.octets == 1 ? "uint8" : t.octets == 2 ? "uint16" : t.octets == 4 ? "uint32" : "uint64";
        case Genre::booleen: return "bool";
    }
    return "";
}

bool exacte(const Type &t) { return t.genre == Genre::reel && t.octets == 8; }

// `n` values from `o` into `d`; `*arrondi` set when one was rounded.
using Conversion = void (*)(const unsigned char *o, double *d, std::size_t n, bool *arrondi);

template <typename U>
U retourner(U u) {
    if constexpr (sizeof(U) == 2) return __builtin_bswap16(u);
    if constexpr (sizeof(U) == 4) return __builtin_bswap32(u);
    if constexpr (sizeof(U) == 8) return __builtin_bswap64(u);
    return u;
}

template <std::size_t N>
struct Mot;
template <> struct Mot<1> { using type = std::uint8_t; };
template <> struct Mot<2> { using type = std::uint16_t; };
template <> struct Mot<4> { using type = std::uint32_t; };
template <> struct Mot<8> { using type = std::uint64_t; };

template <typename T, bool inverse>
T charger(const unsigned char *o) {
    typename Mot<sizeof(T)>::type u;
    std::memcpy(&u, o, sizeof u);
    if constexpr (inverse) u = retourner(u);
    T t;
    std::memcpy(&t, &u, sizeof t);
    return t;
}

// Whether a 64-bit integer is the double it converted to.
template <typename T>
bool memeValeur(T i, double v) {
    constexpr double kBorne = std::is_signed_v<T> ? 0x1p63 : 0x1p64;
    return v < kBorne && static_cast<T>(v) == i;
}

// The C++ conversion, numpy's astype(float64): exact but for 64-bit
// integers beyond 2^53, rounded to nearest; a float's NaN keeps its payload.
template <typename T, bool inverse>
void convertir(const unsigned char *o, double *d, std::size_t n, bool *arrondi) {
    bool inexacte = false;
    for (std::size_t i = 0; i < n; i++) {
        const T t = charger<T, inverse>(o + i * sizeof(T));
        d[i] = static_cast<double>(t);
        if constexpr (std::is_integral_v<T> && sizeof(T) == 8) inexacte |= !memeValeur(t, d[i]);
    }
    if (inexacte) *arrondi = true;
}

// float16 by its bits: every one is a double, NaN payloads kept (shifted
// into the double's fraction, as numpy does).
template <bool inverse>
void convertirDemis(const unsigned char *o, double *d, std::size_t n, bool *) {
    for (std::size_t i = 0; i < n; i++) {
        const std::uint16_t h = charger<std::uint16_t, inverse>(o + 2 * i);
        const std::uint64_t signe = static_cast<std::uint64_t>(h & 0x8000u) << 48;
        const unsigned e = (h >> 10) & 0x1Fu;
        const std::uint64_t f = h & 0x3FFu;
        double v;
        if (e == 0) {
            v = static_cast<double>(f) * 0x1p-24;  // zero or subnormal, exact
            if (signe != 0) v = -v;
        } else {
            const std::uint64_t exposant = e == 0x1F ? 0x7FF : e - 15 + 1023;
            const std::uint64_t b = signe | exposant << 52 | f << 42;
            std::memcpy(&v, &b, sizeof v);
        }
        d[i] = v;
    }
}

void convertirBooleens(const unsigned char *o, double *d, std::size_t n, bool *) {
    for (std::size_t i = 0; i < n; i++) d[i] = o[i] != 0 ? 1.0 : 0.0;
}

template <bool inverse>
Conversion conversion(const Type &t) {
    switch (t.genre) {
        case Genre::reel:
            return t.octets == 2 ? convertirDemis<inverse>
                   : t.octets == 4 ? convertir<float, inverse>
                                   : convertir<double, inverse>;
        case Genre::entier:
            return t.octets == 1   ? convertir<std::int8_t, inverse>
                   : t.octets == 2 ? convertir<std::int16_t, inverse>
                   : t.octets == 4 ? convertir<std::int32_t, inverse>
                                   : convertir<std::int64_t, inverse>;
        case Genre::naturel:
            return t.octets == 1   ? convertir<std::uint8_t, inverse>
                   : t.octets == 2 ? convertir<std::uint16_t, inverse>
                   : t.octets == 4 ? convertir<std::uint32_t, inverse>
                                   : convertir<std::uint64_t, inverse>;
        case Genre::booleen: return convertirBooleens;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The header

struct EnTete {
    Type type;
    bool fortran = false;
    int lignes = 1, colonnes = 1;
};

constexpr const char *kCles[] = {"descr", "fortran_order", "shape"};
enum Cle { kDescr, kFortran, kForme, kNombreDeCles };

Citation citerOctets(const unsigned char *s, std::size_t n) {
    Jeton j;
    for (std::size_t i = 0; i < n; i++) j.ajouter(s[i], kMontre);  // the first kept, all counted
    return citer(j);
}

// Whether `c` is one of the bytes of `ensemble` (NUL never is).
bool parmi(const char *ensemble, unsigned char c) { return c != 0 && std::strchr(ensemble, c) != nullptr; }
bool blancPython(unsigned char c) { return parmi(" \t\n\r\f\v", c); }
bool delimiteur(unsigned char c) { return blancPython(c) || parmi(",:{}()[]", c); }
bool suiteDeNom(unsigned char c) { return std::isalnum(c) || c == '_'; }

// The header's dict, parsed as Python reads it but only in the forms
// numpy writes: strings between quotes without escapes, True and False,
// tuples of decimal integers (with Python 2's "L" suffix before 3.0).
class Dictionnaire {
public:
    Dictionnaire(const unsigned char *s, std::size_t n, long long debut, int version, const char *nom, Raison raison)
        : s_(s), n_(n), debut_(debut), python2_(version < 3), nom_(nom), raison_(raison) {}

    bool lire(EnTete *e) {
        if (!car('{', msg::kNpyAccolade)) return false;
        bool vues[kNombreDeCles] = {};
        for (bool suite = true; suite;) {
            blancs();
            if (regarder('}')) break;
            const std::size_t debutCle = i_;
            std::size_t d = 0, l = 0;
            if (!chaine(msg::kNpyCle, &d, &l)) return false;
            int k = 0;
            while (k < kNombreDeCles && !(std::strlen(kCles[k]) == l && std::memcmp(kCles[k], s_ + d, l) == 0)) k++;
            if (k == kNombreDeCles) return refuser(debutCle, msg::kNpyCleInconnue, citerOctets(s_ + d, l).texte);
            if (vues[k]) return refuser(debutCle, msg::kNpyCleRepetee, kCles[k]);
            vues[k] = true;
            if (!car(':', msg::kNpyDeuxPoints) || !valeur(static_cast<Cle>(k), e)) return false;
            blancs();
            if (regarder(',')) continue;
            if (!regarder('}')) return attendu(msg::kNpyVirguleAccolade);
            suite = false;
        }
        for (int k = 0; k < kNombreDeCles; k++)
            if (!vues[k]) return refuser(i_ - 1, msg::kNpyCleAbsente, kCles[k]);
        blancs();
        if (i_ < n_) return refuser(i_, msg::kNpyApresDictionnaire, trouve().texte);
        const long long cellules = static_cast<long long>(e->lignes) * e->colonnes;
        if (cellules > LLONG_MAX / e->type.octets) return refuser(forme_, msg::kNpyTropDeDonnees, e->lignes, e->colonnes);
        return true;
    }

private:
    template <typename... Args>
    bool refuser(std::size_t i, const char *format, Args... args) const {
        raison_.ecrireOctet(nom_, debut_ + static_cast<long long>(i), format, args...);
        return false;
    }

    // The token that stands at the current byte, for a reason.
    Citation trouve() const {
        std::size_t j = i_ + 1;
        if (!delimiteur(s_[i_]))
            while (j < n_ && !delimiteur(s_[j])) j++;
        return citerOctets(s_ + i_, j - i_);
    }

    bool attendu(const char *quoi) const {
        if (i_ == n_) return refuser(i_, msg::kNpyAttenduFin, quoi);
        return refuser(i_, msg::kNpyAttendu, quoi, trouve().texte);
    }

    void blancs() {
        while (i_ < n_ && blancPython(s_[i_])) i_++;
    }

    // Moves past `c` when it stands next.
    bool regarder(char c) {
        if (i_ == n_ || s_[i_] != static_cast<unsigned char>(c)) return false;
        i_++;
        return true;
    }

    bool car(char c, const char *quoi) {
        blancs();
        return regarder(c) || attendu(quoi);
    }

    // A string between ' or ": the offset and length of its bytes.
    bool chaine(const char *quoi, std::size_t *d, std::size_t *l) {
        blancs();
        if (i_ == n_ || (s_[i_] != '\'' && s_[i_] != '"')) return attendu(quoi);
        const unsigned char guillemet = s_[i_];
        std::size_t j = i_ + 1;
        while (j < n_ && s_[j] != guillemet && s_[j] != '\n') j++;
        if (j == n_ || s_[j] != guillemet) return refuser(i_, msg::kNpyChaineSansFin);
        *d = i_ + 1;
        *l = j - i_ - 1;
        i_ = j + 1;
        return true;
    }

    bool mot(const char *m) {
        const std::size_t k = std::strlen(m);
        if (n_ - i_ < k || std::memcmp(s_ + i_, m, k) != 0 || (i_ + k < n_ && suiteDeNom(s_[i_ + k]))) return false;
        i_ += k;
        return true;
    }

    bool valeur(Cle k, EnTete *e) {
        blancs();
        switch (k) {
            case kDescr: return descr(&e->type);
            case kFortran:
                if (mot("True")) e->fortran = true;
                else if (mot("False")) e->fortran = false;
                else return attendu(msg::kNpyBooleen);
                return true;
            case kForme: return forme(e);
            case kNombreDeCles: break;
        }
        return false;
    }

    // '<f8', '>i4', '|u1', '|b1': the byte order, the kind, the size.
    bool descr(Type *t) {
        if (i_ < n_ && s_[i_] == '[') return refuser(i_, msg::kNpyTypeStructure);
        const std::size_t debut = i_;
        std::size_t d = 0, l = 0;
        if (!chaine(msg::kNpyChaineType, &d, &l)) return false;
        const char *refus = type(reinterpret_cast<const char *>(s_ + d), l, t);
        if (refus != nullptr) return refuser(debut, msg::kNpyType, citerOctets(s_ + d, l).texte, refus);
        return true;
    }

    // The type a descr names, or why it is refused.
    static const char *type(const char *s, std::size_t l, Type *t) {
        const bool ordre = l > 0 && parmi("<>=|", static_cast<unsigned char>(s[0]));
        const std::size_t k = ordre ? 1 : 0;
        if (l <= k) return msg::kNpyInconnu;
        switch (s[k]) {
            case 'c': return msg::kNpyComplexes;
            case 'O': return msg::kNpyObjets;
            case 'S': case 'a': case 'U': return msg::kNpyChaines;
            case 'V': return msg::kNpyOctetsBruts;
            case 'M': case 'm': return msg::kNpyDates;
            case 'f': t->genre = Genre::reel; break;
            case 'i': t->genre = Genre::entier; break;
            case 'u': t->genre = Genre::naturel; break;
            case 'b': t->genre = Genre::booleen; break;
            default: return msg::kNpyInconnu;
        }
        if (!ordre || l == k + 1 || l > k + 3 || s[k + 1] == '0') return msg::kNpyInconnu;
        t->octets = 0;
        for (std::size_t i = k + 1; i < l; i++) {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return msg::kNpyInconnu;
            t->octets = t->octets * 10 + (s[i] - '0');
        }
        const bool connue = t->genre == Genre::reel      ? (t->octets == 2 || t->octets == 4 || t->octets == 8)
                            : t->genre == Genre::booleen ? t->octets == 1
                                                         : (t->octets == 1 || t->octets == 2 || t->octets == 4 ||
                                                            t->octets == 8);
        if (!connue) return msg::kNpyTaille;
        if (s[0] == '|' && t->octets > 1) return msg::kNpyOrdre;
        t->inverse = t->octets > 1 && (s[0] == '<' || s[0] == '>') && (s[0] == '<') != kPetitBoutiste;
        return nullptr;
    }

    // (), (n,), (r, c) and their spacings.
    bool forme(EnTete *e) {
        forme_ = i_;
        if (!regarder('(')) return attendu(msg::kNpyTuple);
        long long dims[2] = {1, 1};
        int n = 0;
        blancs();
        if (!regarder(')')) {
            for (;;) {
                long long v = 0;
                if (!entier(&v)) return false;
                if (n < 2) dims[n] = v;
                if (n < INT_MAX) n++;
                blancs();
                if (regarder(',')) {
                    blancs();
                    if (regarder(')')) break;
                    continue;
                }
                if (n > 1 && regarder(')')) break;
                return attendu(n == 1 ? msg::kNpyVirgule : msg::kNpyVirguleParenthese);
            }
        }
        if (n > 2) return refuser(forme_, msg::kNpyDimensions, n);
        e->lignes = static_cast<int>(dims[0]);
        e->colonnes = static_cast<int>(n == 2 ? dims[1] : 1);
        return true;
    }

    // A dimension: decimal digits, without a leading zero, within int.
    bool entier(long long *v) {
        blancs();
        const std::size_t debut = i_;
        const bool negatif = regarder('-');
        const std::size_t chiffres = i_;
        long long a = 0;
        for (; i_ < n_ && std::isdigit(s_[i_]); i_++)
            if (a <= INT_MAX) a = a * 10 + (s_[i_] - '0');
        const std::size_t fin = i_;
        if (python2_ && i_ < n_ && (s_[i_] == 'L' || s_[i_] == 'l')) i_++;
        const bool zeroEnTete = fin - chiffres > 1 && s_[chiffres] == '0';
        if (fin == chiffres || zeroEnTete || (i_ < n_ && suiteDeNom(s_[i_]))) {
            i_ = debut;
            return attendu(msg::kNpyEntier);
        }
        const Citation texte = citerOctets(s_ + debut, fin - debut);
        if (negatif && a != 0) return refuser(debut, msg::kNpyDimensionNegative, texte.texte);
        if (a > INT_MAX) return refuser(debut, msg::kNpyDimensionHorsLimites, texte.texte);
        *v = a;
        return true;
    }

    const unsigned char *s_;
    std::size_t n_, i_ = 0;
    long long debut_;  // offset of the header's first byte in the stream
    bool python2_;
    const char *nom_;
    Raison raison_;
    std::size_t forme_ = 0;
};

// ---------------------------------------------------------------------------
// The columns

// The matrix as its columns arrive, each holding the rows asked for (at
// most the matrix's, in the block freeMatrice releases).
class Colonnes {
public:
    Colonnes(int lignes, int colonnes) : lignes_(lignes), colonnes_(colonnes) {
        places_ = colonnes < 16 ? (colonnes > 0 ? colonnes : 1) : 16;
        m_ = sansColonnes(lignes, places_);
    }
    Colonnes(const Colonnes &) = delete;
    Colonnes &operator=(const Colonnes &) = delete;
    ~Colonnes() { solveurs_freeMatrice(m_); }

    bool pret() const { return m_ != nullptr; }
    int nombre() const { return m_->size_x; }
    double *operator[](int x) const { return m_->values[x]; }

    // A new column able to hold `lignes` rows.
    bool ajouter(long long lignes) {
        if (!placePourUneColonne(m_, &places_, colonnes_)) return false;
        double *c = colonneDe(nullptr, lignes);
        if (c == nullptr) return false;
        m_->values[m_->size_x++] = c;
        return true;
    }

    // Column x holds `lignes` rows from now on.
    bool agrandir(int x, long long lignes) {
        double *c = colonneDe(m_->values[x], lignes);
        if (c == nullptr) return false;
        m_->values[x] = c;
        return true;
    }

    // The matrix, every column there, handed over; null without memory.
    matrice *rendre() {
        while (m_->size_x < colonnes_)
            if (!ajouter(lignes_)) return nullptr;
        matrice *m = m_;
        m_ = nullptr;
        return m;
    }

private:
    int lignes_, colonnes_;
    matrice *m_ = nullptr;
    int places_ = 0;  // columns the pointer array holds
};

// ---------------------------------------------------------------------------
// The reader

class LecteurNpy {
public:
    LecteurNpy(Source &source, const char *nom, Raison raison) : source_(source), nom_(nom), raison_(raison) {}

    matrice *lire() {
        if (!preambule() || !enTete(&e_)) return nullptr;
        const EnTete &e = e_;
        const long long octets = static_cast<long long>(e.lignes) * e.colonnes * e.type.octets;
        debut_ = source_.octet();
        attendus_ = octets;
        // A regular file holds exactly the data, or is refused before any allocation.
        const long long restants = source_.octetsRestants();
        if (restants >= 0 && restants < octets)
            return refus(debut_ + restants, msg::kNpyFinDonnees, restants, octets, e.lignes, e.colonnes);
        if (restants > octets) return refus(debut_ + octets, msg::kNpyApresDonnees, e.lignes, e.colonnes);
        // Empty columns have no bytes to show for them, yet take memory.
        if (e.lignes == 0 && e.colonnes > kColonnesLibres) {
            raison_.ecrire(nom_, nullptr, msg::kStricteColonnesVides, e.colonnes);
            return nullptr;
        }
        entiere_ = restants >= 0;
        if (!exacte(e.type) || e.type.inverse) {
            convertir_ = e.type.inverse ? conversion<true>(e.type) : conversion<false>(e.type);
            brut_.reset(static_cast<unsigned char *>(std::malloc(kOctetsBruts)));
            if (brut_ == nullptr) return sansMemoire();
        }
        Colonnes m(e.lignes, e.colonnes);
        if (!m.pret()) return sansMemoire();
        // A single column is the same bytes in either order.
        const bool lu = e.fortran || e.colonnes == 1 ? parColonnes(m) : parLignes(m);
        if (!lu || !finDesDonnees()) return nullptr;
        matrice *r = m.rendre();
        if (r == nullptr) return sansMemoire();
        if (!exacte(e.type))
            raison_.ecrire(nom_, nullptr, arrondi_ ? msg::kNpyConversionArrondie : msg::kNpyConversion,
                           nomDuType(e.type));
        return r;
    }

private:
    template <typename... Args>
    bool refuser(long long octet, const char *format, Args... args) const {
        raison_.ecrireOctet(nom_, octet, format, args...);
        return false;
    }
    template <typename... Args>
    matrice *refus(long long octet, const char *format, Args... args) const {
        refuser(octet, format, args...);
        return nullptr;
    }

    // A read that stopped short: the system's text when it failed, else the
    // reason given for the end of the file.
    template <typename... Args>
    bool court(const char *format, Args... args) const {
        if (source_.erreur() != 0) return refuser(source_.octet(), msg::kStricteLecture, std::strerror(source_.erreur()));
        return refuser(source_.octet(), format, args...);
    }

    bool memoire() const {
        raison_.ecrire(nom_, nullptr, msg::kStricteMemoireMatrice, e_.colonnes, e_.lignes);
        return false;
    }
    matrice *sansMemoire() const {
        memoire();
        return nullptr;
    }

    bool preambule() {
        unsigned char p[12];
        const std::size_t n = source_.lireOctets(p, 8);
        for (std::size_t i = 0; i < n && i < sizeof kMagie; i++)
            if (p[i] != kMagie[i]) return refuser(static_cast<long long>(i), msg::kNpySignature);
        if (n < 8) return court(msg::kNpyFinPreambule);
        if (p[6] < 1 || p[6] > 3 || p[7] != 0) return refuser(6, msg::kNpyVersion, p[6], p[7]);
        version_ = p[6];
        const std::size_t k = version_ == 1 ? 2 : 4;
        if (source_.lireOctets(p + 8, k) < k) return court(msg::kNpyFinPreambule);
        longueur_ = 0;
        for (std::size_t i = k; i-- > 0;) longueur_ = longueur_ << 8 | p[8 + i];
        if (longueur_ > kEnTeteMax) return refuser(8, msg::kNpyEnTeteLong, longueur_, kEnTeteMax);
        return true;
    }

    bool enTete(EnTete *e) {
        const long long debut = source_.octet();
        const auto n = static_cast<std::size_t>(longueur_);
        Bloc<unsigned char> texte(static_cast<unsigned char *>(std::malloc(n + 1)));
        if (texte == nullptr) {
            raison_.ecrire(nom_, nullptr, msg::kNpyMemoireEnTete, longueur_);
            return false;
        }
        const std::size_t lus = source_.lireOctets(texte.get(), n);
        if (lus < n) return court(msg::kNpyFinEnTete, static_cast<long long>(lus), longueur_);
        return Dictionnaire(texte.get(), n, debut, version_, nom_, raison_).lire(e);
    }

    // Up to `n` values into `d`, converted; how many came whole.
    std::size_t valeurs(double *d, std::size_t n) {
        if (convertir_ == nullptr) return source_.lireOctets(d, n * sizeof(double)) / sizeof(double);
        const auto taille = static_cast<std::size_t>(e_.type.octets);
        std::size_t faits = 0;
        while (faits < n) {
            const std::size_t voulus = n - faits < kOctetsBruts / taille ? n - faits : kOctetsBruts / taille;
            const std::size_t k = source_.lireOctets(brut_.get(), voulus * taille) / taille;
            convertir_(brut_.get(), d + faits, k, &arrondi_);
            faits += k;
            if (k < voulus) break;
        }
        return faits;
    }

    bool donneesCourtes() const {
        return court(msg::kNpyFinDonnees, source_.octet() - debut_, attendus_, e_.lignes, e_.colonnes);
    }

    // Fortran order: each column's cells one after another. A stream's
    // column starts small and doubles as its values arrive.
    bool parColonnes(Colonnes &m) {
        const long long r = e_.lignes;
        for (int x = 0; x < e_.colonnes; x++) {
            long long place = entiere_ || r < kPremieresLignes ? r : kPremieresLignes;
            if (!m.ajouter(place)) return memoire();
            for (long long faits = 0; faits < r;) {
                if (faits == place) {
                    place = place > r / 2 ? r : 2 * place;
                    if (!m.agrandir(x, place)) return memoire();
                }
                const auto voulus = static_cast<std::size_t>(place - faits);
                const std::size_t k = valeurs(m[x] + faits, voulus);
                faits += static_cast<long long>(k);
                if (k < voulus) return donneesCourtes();
            }
        }
        return true;
    }

    // C order: the rows one after another, read a block of cells at a time
    // and scattered into the columns.
    bool parLignes(Colonnes &m) {
        const long long cellules = static_cast<long long>(e_.lignes) * e_.colonnes;
        if (cellules == 0) return true;
        if (entiere_) {
            for (int x = 0; x < e_.colonnes; x++)
                if (!m.ajouter(e_.lignes)) return memoire();
            place_ = e_.lignes;
        }
        const std::size_t parBloc =
            cellules < static_cast<long long>(kValeursParBloc) ? static_cast<std::size_t>(cellules) : kValeursParBloc;
        Bloc<double> tampon(static_cast<double *>(std::malloc(parBloc * sizeof(double))));
        if (tampon == nullptr) return memoire();
        for (long long lus = 0; lus < cellules;) {
            const std::size_t voulus = cellules - lus < static_cast<long long>(parBloc)
                                           ? static_cast<std::size_t>(cellules - lus)
                                           : parBloc;
            const std::size_t k = valeurs(tampon.get(), voulus);
            if (!entiere_ && !assurer(m, lus + static_cast<long long>(k))) return memoire();
            disperser(m, tampon.get(), k, lus);
            lus += static_cast<long long>(k);
            if (k < voulus) return donneesCourtes();
        }
        return true;
    }

    // Room for the cells before `fin` (in C order) in a stream's matrix:
    // the columns they reach, and their rows, doubled as they grow.
    bool assurer(Colonnes &m, long long fin) {
        const long long c = e_.colonnes, r = e_.lignes;
        const long long lignes = (fin + c - 1) / c;
        if (lignes > place_) {
            long long n = 2 * place_ < r ? 2 * place_ : r;
            if (n < lignes) n = lignes;
            for (int x = 0; x < m.nombre(); x++)
                if (!m.agrandir(x, n)) return false;
            place_ = n;
        }
        const long long colonnes = fin < c ? fin : c;
        while (m.nombre() < colonnes)
            if (!m.ajouter(place_)) return false;
        return true;
    }

    // Cells `premiere` to `premiere + n` of C order into their columns:
    // whole rows a column at a time, the ends of a row cut by the block one
    // by one.
    void disperser(Colonnes &m, const double *t, std::size_t n, long long premiere) const {
        const int c = e_.colonnes;
        int x = static_cast<int>(premiere % c);
        long long y = premiere / c;
        std::size_t i = 0;
        for (; i < n && x != 0; i++) {
            m[x][y] = t[i];
            if (++x == c) {
                x = 0;
                y++;
            }
        }
        const std::size_t lignes = (n - i) / static_cast<std::size_t>(c);
        if (lignes > 0) {
            for (int k = 0; k < c; k++) {
                double *d = m[k] + y;
                const double *s = t + i + k;
                for (std::size_t j = 0; j < lignes; j++) d[j] = s[j * static_cast<std::size_t>(c)];
            }
            i += lignes * static_cast<std::size_t>(c);
            y += static_cast<long long>(lignes);
        }
        for (; i < n; i++) m[x++][y] = t[i];
    }

    // Nothing after the data.
    bool finDesDonnees() const {
        unsigned char o;
        if (source_.lireOctets(&o, 1) == 1) return refuser(source_.octet() - 1, msg::kNpyApresDonnees, e_.lignes, e_.colonnes);
        if (source_.erreur() != 0) return refuser(source_.octet(), msg::kStricteLecture, std::strerror(source_.erreur()));
        return true;
    }

    Source &source_;
    const char *nom_;
    Raison raison_;
    int version_ = 1;
    long long longueur_ = 0;     // the header's bytes
    EnTete e_;
    long long debut_ = 0;        // offset of the data's first byte
    long long attendus_ = 0;     // the data's bytes
    bool entiere_ = false;       // the whole matrix allocated at once
    long long place_ = 0;        // rows each column holds, in C order
    Conversion convertir_ = nullptr;  // null: float64 in the host's order, read as it is
    Bloc<unsigned char> brut_;
    bool arrondi_ = false;
};

}  // namespace

matrice *lireNpy(Source &source, const char *nom, Raison raison) { return LecteurNpy(source, nom, raison).lire(); }

// ---------------------------------------------------------------------------
// The writer: version 1.0, float64 in the host's byte order, Fortran order
// so that each column is written from where it stands, the header padded
// with spaces so that the data starts at a multiple of 64 bytes.

bool ecrireNpy(std::FILE *flux, const char *nom, const matrice *m, Raison raison) {
    const auto erreur = [&] {
        raison.ecrire(nom, nullptr, msg::kEcritureSysteme, std::strerror(errno != 0 ? errno : EIO));
        return false;
    };
    constexpr std::size_t kPreambule = 10;
    // The header takes at most 78 bytes (both sizes of 11 characters).
    char tete[128];
    std::memcpy(tete, kMagie, sizeof kMagie);
    tete[6] = 1;
    tete[7] = 0;
    const int n = std::snprintf(tete + kPreambule, sizeof tete - kPreambule,
                                "{'descr': '%s', 'fortran_order': True, 'shape': (%d, %d), }",
                                kPetitBoutiste ? "<f8" : ">f8", m->size_y, m->size_x);
    const std::size_t total = (kPreambule + static_cast<std::size_t>(n) + 1 + 63) / 64 * 64;
    std::memset(tete + kPreambule + n, ' ', total - kPreambule - static_cast<std::size_t>(n));
    tete[total - 1] = '\n';
    const std::size_t longueur = total - kPreambule;
    tete[8] = static_cast<char>(longueur & 0xFF);
    tete[9] = static_cast<char>(longueur >> 8);
    errno = 0;
    if (std::fwrite(tete, 1, total, flux) != total) return erreur();
    const auto lignes = static_cast<std::size_t>(m->size_y);
    for (int x = 0; x < m->size_x && lignes > 0; x++)
        if (std::fwrite(m->values[x], sizeof(double), lignes, flux) != lignes) return erreur();
    if (std::fflush(flux) != 0) return erreur();
    return true;
}

}  // namespace solveurs::lecture
