// solveurs: the strict matrix text reader, chargerMatrice and
// chargerMatriceFlux.
//
// The text of loadFromFile, read so that a file which is not exactly a
// matrix is refused with its position instead of read as other numbers:
// - the header: two integers ([+-]digits, each followed by white space or
//   the end), the number of columns then the number of rows, separated by
//   any white space; the rest of the second one's line is a remark;
// - the cells, row by row, each a whole token (a run of bytes that are not
//   white space) read by strtod, but a NaN is written without its
//   parenthesised payload, as %lf reads it; white space of any kind,
//   line feeds included, separates them;
// - after a row's last cell, the rest of its line is blank or a remark;
//   after the last row, only blank lines and remarks;
// - a remark is the rest of a line; it may not begin with anything strtod
//   reads as a number ("12", "-.5", "inf", "nan", "infos" too), which is
//   how a row written on its predecessor's line shows.
// Lines are ended by a line feed (a carriage return is white space within
// its line); lines and columns count from 1, a column being one byte.
//
// The stream is read by blocks, one pass: what is held is one block and
// the token being read. Nothing here writes on stdout or stderr, throws or
// ends the process.
#include <solveurs/matrices.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include <solveurs/fichiers.h>

#include "formats.h"
#include "lecture_commune.h"
#include "messages.h"
#include "noms_courts.h"

namespace {

using namespace solveurs::lecture;
namespace msg = solveurs::msg;

class Lecteur : Jetons {
public:
    using Jetons::Jetons;

    matrice *lire() {
        int sx = 0, sy = 0;
        if (!taille(msg::kStricteColonnes, &sx) || !taille(msg::kStricteLignes, &sy)) return nullptr;
        if (!remarque()) {
            if (!dit_) refuser(msg::kStricteApresEnTete, citer(jeton_).texte);
            return nullptr;
        }
        const long long possibles = source_.cellulesPossibles();
        if (sy == 0 && sx > kColonnesLibres + (possibles < 0 ? 0 : possibles)) {
            dire(nullptr, msg::kStricteColonnesVides, sx);
            return nullptr;
        }
        Stockage cellules(sx, sy, possibles >= 0 && static_cast<long long>(sx) * sy + sx <= possibles);
        if (!cellules.pret()) {
            dire(nullptr, msg::kStricteMemoireMatrice, sx, sy);
            return nullptr;
        }
        if (!corps(cellules, sx, sy) || !suite(sx, sy) || !sansErreur()) return nullptr;
        matrice *m = cellules.rendre();
        if (m == nullptr) dire(nullptr, msg::kStricteMemoireMatrice, sx, sy);
        return m;
    }

private:
    bool taille(const char *quoi, int *out) {
        sauterBlancs(true);
        if (source_.regarder() == EOF) {
            const Position p = source_.position();
            dire(&p, msg::kStricteFinEnTete, quoi);
            return false;
        }
        if (!lireJeton(kSansLimite)) return false;
        long long v = 0;
        switch (entier(jeton_, &v)) {
            case Entier::pasEntier: return refuser(msg::kStricteEntierAttendu, quoi, citer(jeton_).texte);
            case Entier::horsLimites: return refuser(msg::kStricteHorsLimites, quoi, citer(jeton_).texte);
            case Entier::lu: break;
        }
        if (v < 0) return refuser(msg::kStricteNegatif, quoi, citer(jeton_).texte);
        *out = static_cast<int>(v);
        return true;
    }

    // The rest of the line, line feed included: blank, or a remark. False
    // when the remark begins with a number, which is then the token.
    bool remarque() {
        sauterBlancs(false);
        int c = source_.regarder();
        if (c != EOF && c != '\n' && (!lireJeton(kMontre) || commenceParUnNombre(jeton_))) return false;
        // The rest of the remark, its tokens bounded as the others.
        std::size_t suite = jeton_.longueur();
        for (c = source_.regarder(); c != EOF && c != '\n'; c = source_.regarder()) {
            suite = blanc(c) ? 0 : suite + 1;
            if (suite > kJetonMax) {
                debutJeton_ = source_.position();
                return refuser(msg::kStricteMalForme, "…");
            }
            source_.avancer();
        }
        if (c == '\n') source_.avancer();
        return true;
    }

    bool cellule(double *v, long long lus, int sx, int sy) {
        sauterBlancs(true);
        if (source_.regarder() == EOF) {
            const Position p = source_.position();
            dire(&p, msg::kStricteFinCorps, lus, static_cast<long long>(sx) * sy, sy, sx);
            return false;
        }
        if (decimalTenu(v)) return true;
        if (!lireJeton(kSansLimite)) return false;
        const std::size_t n = nombre(jeton_.texte(), v);
        if (n == 0) return refuser(msg::kStricteNombreAttendu, citer(jeton_).texte);
        if (n != jeton_.longueur()) return refuser(msg::kStricteMalForme, citer(jeton_).texte);
        return true;
    }

    bool corps(Stockage &cellules, int sx, int sy) {
        if (sx == 0) return true;
        long long lus = 0;
        for (int y = 0; y < sy; y++) {
            for (int x = 0; x < sx; x++, lus++) {
                double v = 0.0;
                if (!cellule(&v, lus, sx, sy)) return false;
                if (!cellules.ranger(x, y, v)) {
                    dire(nullptr, msg::kStricteMemoireMatrice, sx, sy);
                    return false;
                }
            }
            if (y + 1 < sy && !remarque()) return !dit_ && refuser(msg::kStricteEnTrop, y + 1, sx, citer(jeton_).texte);
        }
        return true;
    }

    // What follows the last row: blank lines and remarks.
    bool suite(int sx, int sy) {
        while (source_.regarder() != EOF)
            if (!remarque()) return !dit_ && refuser(msg::kStricteApresMatrice, sy, sx, citer(jeton_).texte);
        return true;
    }

};

// The format the first bytes show: the .npy magic, the Matrix Market
// banner, else the library's text.
int formatDuContenu(Source &source) {
    const unsigned char *o = nullptr;
    const std::size_t n = source.aVenir(&o);
    const auto commence = [&](const char *debut) {
        const std::size_t k = std::strlen(debut);
        return n >= k && std::memcmp(o, debut, k) == 0;
    };
    if (commence("\x93NUMPY")) return SOLVEURS_FORMAT_NPY;
    if (commence("%%MatrixMarket")) return SOLVEURS_FORMAT_MATRIX_MARKET;
    return SOLVEURS_FORMAT_TEXTE;
}

matrice *lireFormat(std::FILE *flux, const char *nom, int format, Raison raison) {
    Source source(flux);
    if (format == SOLVEURS_FORMAT_AUTO) format = formatDuContenu(source);
    switch (format) {
        case SOLVEURS_FORMAT_TEXTE: return Lecteur(source, nom, raison).lire();
        case SOLVEURS_FORMAT_MATRIX_MARKET:
        case SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES: return lireMatrixMarket(source, nom, raison);
        case SOLVEURS_FORMAT_NPY: return lireNpy(source, nom, raison);
        default: raison.ecrire(nom, nullptr, msg::kFormatInconnu, format); return nullptr;
    }
}

}  // namespace

namespace {

matrice *lireFluxFormat(FILE *flux, const char *nom, int format, Raison r) {
    if (flux == nullptr) {
        r.ecrire(msg::kStricteFluxNul, SOLVEURS_ARGUMENT_NUL);
        return nullptr;
    }
    return lireFormat(flux, nom != nullptr ? nom : msg::kStricteFluxSansNom, format, r);
}

matrice *lireFichierFormat(const char *file, int format, Raison r) {
    if (file == nullptr) {
        r.ecrire(msg::kStricteFichierNul, SOLVEURS_ARGUMENT_NUL);
        return nullptr;
    }
    std::FILE *flux = std::fopen(file, "rb");
    if (flux == nullptr) {
        r.ecrire(file, nullptr, msg::kStricteSysteme, std::strerror(errno));
        return nullptr;
    }
    matrice *m = lireFormat(flux, file, format, r);
    std::fclose(flux);
    return m;
}

}  // namespace

// The functions of a format clear the reason first; the older two leave the
// caller's buffer as it was on success (save a conversion's note).
matrice *solveurs_chargerMatriceFluxFormat(FILE *flux, const char *nom, int format, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    const Raison r(raison, taille);
    r.ecrire("");
    return lireFluxFormat(flux, nom, format, r);
}

matrice *solveurs_chargerMatriceFormat(const char *file, int format, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    const Raison r(raison, taille);
    r.ecrire("");
    return lireFichierFormat(file, format, r);
}

matrice *solveurs_chargerMatriceFlux(FILE *flux, const char *nom, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    return lireFluxFormat(flux, nom, SOLVEURS_FORMAT_AUTO, Raison(raison, taille));
}

matrice *solveurs_chargerMatrice(const char *file, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    return lireFichierFormat(file, SOLVEURS_FORMAT_AUTO, Raison(raison, taille));
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(chargerMatrice);
SOLVEURS_NOM_COURT(chargerMatriceFlux);
SOLVEURS_NOM_COURT(chargerMatriceFormat);
SOLVEURS_NOM_COURT(chargerMatriceFluxFormat);
