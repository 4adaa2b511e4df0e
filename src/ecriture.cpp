// solveurs: ecrireMatrice and ecrireMatriceFlux, and the library's text
// written so that it reads back to the same bits.
#include <solveurs/fichiers.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats.h"
#include "messages.h"
#include "noms_courts.h"

namespace solveurs::lecture {

namespace {

// %.17g: seventeen significant digits always give the same double back.
char *chiffres(char *o, char *fin, double v) {
    // The digits use '.' as decimal point whatever the locale, and no terminating nul is written:
    // the returned end is where the caller goes on.
    return std::to_chars(o, fin, v, std::chars_format::general, 17).ptr;
}

}  // namespace

// The header gives the columns first, then the rows: 2 columns and 3 rows give "2 3" and three
// lines of two numbers. The stream is flushed but stays open, its closing being left to the
// caller.
bool ecrireTexte(std::FILE *flux, const char *nom, const matrice *m, Raison raison) {
    // A stream call may fail without setting errno; EIO then stands in, as the text for 0 would
    // describe a success.
    const auto erreur = [&] {
        raison.ecrire(nom, nullptr, msg::kEcritureSysteme, std::strerror(errno != 0 ? errno : EIO));
        return false;
    };
    // Cleared so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    if (std::fprintf(flux, "%d %d\n", m->size_x, m->size_y) < 0) return erreur();
    // Rows without cells are blank lines, which every reader skips: the
    // header alone says them.
    if (m->size_x == 0) return std::fflush(flux) == 0 || erreur();
    // One row at a time: each number takes at most 24 bytes and its separator.
    std::string ligne;
    try {
        // The longest case is a sign, 17 digits, a point and an exponent such as e-308: 1 + 17 + 1
        // + 5 = 24. The size is widened before the product, which could overflow an int.
        ligne.resize(static_cast<std::size_t>(m->size_x) * 25 + 1);
    } catch (...) {
        raison.ecrire(nom, nullptr, msg::kEcritureMemoire);
        return false;
    }
    for (int y = 0; y < m->size_y; y++) {
        char *o = ligne.data(), *fin = ligne.data() + ligne.size();
        for (int x = 0; x < m->size_x; x++) {
            if (x > 0) *o++ = ' ';
            o = chiffres(o, fin, m->values[x][y]);
        }
        *o++ = '\n';
        const auto n = static_cast<std::size_t>(o - ligne.data());
        if (std::fwrite(ligne.data(), 1, n, flux) != n) return erreur();
    }
    if (std::fflush(flux) != 0) return erreur();
    return true;
}

}  // namespace solveurs::lecture

namespace {

namespace lecture = solveurs::lecture;
namespace msg = solveurs::msg;

// Case is ignored. The length test comes first, since nom + n - k would otherwise point before the
// start of a shorter name.
bool finitPar(const char *nom, const char *fin) {
    const std::size_t n = std::strlen(nom), k = std::strlen(fin);
    return n >= k && strcasecmp(nom + n - k, fin) == 0;
}

int formatDuNom(const char *nom) {
    if (finitPar(nom, ".npy")) return SOLVEURS_FORMAT_NPY;
    if (finitPar(nom, ".mtx") || finitPar(nom, ".mm")) return SOLVEURS_FORMAT_MATRIX_MARKET;
    return SOLVEURS_FORMAT_TEXTE;
}

// SOLVEURS_FORMAT_AUTO means text here: a caller that wants the extension to decide resolves it
// beforehand.
bool ecrire(std::FILE *flux, const char *nom, const matrice *m, int format, lecture::Raison raison) {
    switch (format) {
        case SOLVEURS_FORMAT_AUTO:
        case SOLVEURS_FORMAT_TEXTE: return lecture::ecrireTexte(flux, nom, m, raison);
        case SOLVEURS_FORMAT_MATRIX_MARKET: return lecture::ecrireMatrixMarket(flux, nom, m, false, raison);
        case SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES: return lecture::ecrireMatrixMarket(flux, nom, m, true, raison);
        case SOLVEURS_FORMAT_NPY: return lecture::ecrireNpy(flux, nom, m, raison);
        default: raison.ecrire(nom, nullptr, msg::kFormatInconnu, format); return false;
    }
}

bool argumentsValides(const void *a, const char *nomA, const matrice *m, lecture::Raison raison) {
    const char *nul = a == nullptr ? nomA : m == nullptr ? "m" : nullptr;
    if (nul == nullptr) return true;
    char texte[64];
    std::snprintf(texte, sizeof texte, msg::kEcritureNul, nul);
    raison.ecrire(texte, SOLVEURS_ARGUMENT_NUL);
    return false;
}

// A new file beside the one named, renamed over it once complete: a write
// that fails leaves what was there before.
class FichierProvisoire {
public:
    // O_EXCL refuses a name already taken, and only that error leads to the next suffix; another
    // one ends the loop with errno kept for the caller's message. The name extends the target's
    // own path, so the later rename stays within one directory.
    explicit FichierProvisoire(const char *file) : cible_(file) {
        for (int essai = 0; essai < 100 && fd_ < 0; essai++) {
            char suffixe[48];
            std::snprintf(suffixe, sizeof suffixe, ".ecriture-%ld-%d", static_cast<long>(getpid()), essai);
            nom_ = cible_ + suffixe;
            fd_ = ::open(nom_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
    }
    FichierProvisoire(const FichierProvisoire &) = delete;
    FichierProvisoire &operator=(const FichierProvisoire &) = delete;
    // fclose closes the descriptor too, hence one or the other. fd_ keeps its number after that
    // and still tells that the file was created here, so a name that could not be opened is never
    // unlinked.
    ~FichierProvisoire() {
        if (flux_ != nullptr) std::fclose(flux_);
        else if (fd_ >= 0) ::close(fd_);
        if (!rendu_ && fd_ >= 0) ::unlink(nom_.c_str());
    }

    std::FILE *ouvrir() {
        if (fd_ >= 0) flux_ = ::fdopen(fd_, "wb");
        return flux_;
    }

    // To be called only after ouvrir has succeeded. flux_ is cleared first because fclose ends the
    // stream even when it fails, and the destructor must not close it again. Closing precedes the
    // rename since the last buffered bytes may fail only then.
    bool remplacer() {
        std::FILE *f = flux_;
        flux_ = nullptr;
        if (std::fclose(f) != 0) return false;
        if (std::rename(nom_.c_str(), cible_.c_str()) != 0) return false;
        rendu_ = true;
        return true;
    }

private:
    std::string cible_, nom_;
    int fd_ = -1;
    std::FILE *flux_ = nullptr;
    bool rendu_ = false;
};

// Where the path names something other than a regular file (a terminal,
// /dev/stdout, a pipe), the bytes go straight to it.
bool fichierOrdinaireOuAbsent(const char *file) {
    struct stat st;
    return ::stat(file, &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

int solveurs_ecrireMatriceFlux(FILE *flux, const char *nom, const matrice *m, int format, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    const lecture::Raison r(raison, taille);
    if (!argumentsValides(flux, "flux", m, r)) return 0;
    r.ecrire("");
    return ecrire(flux, nom != nullptr ? nom : msg::kStricteFluxSansNom, m, format, r) ? 1 : 0;
}

int solveurs_ecrireMatrice(const char *file, const matrice *m, int format, char *raison, size_t taille) noexcept {
    solveurs::Appel appel;
    const lecture::Raison r(raison, taille);
    if (!argumentsValides(file, "file", m, r)) return 0;
    r.ecrire("");
    if (format == SOLVEURS_FORMAT_AUTO) format = formatDuNom(file);
    // The message is built before provisoire's destructor runs, whose close and unlink could
    // change errno.
    const auto systeme = [&] {
        r.ecrire(file, nullptr, msg::kEcritureSysteme, std::strerror(errno));
        return 0;
    };
    if (!fichierOrdinaireOuAbsent(file)) {
        std::FILE *flux = std::fopen(file, "wb");
        if (flux == nullptr) return systeme();
        const bool ecrit = ecrire(flux, file, m, format, r);
        // The stream is closed in both cases, but a failed close is reported only after a
        // successful write: the first reason is kept.
        if (std::fclose(flux) != 0 && ecrit) return systeme();
        return ecrit ? 1 : 0;
    }
    FichierProvisoire provisoire(file);
    std::FILE *flux = provisoire.ouvrir();
    if (flux == nullptr) return systeme();
    if (!ecrire(flux, file, m, format, r)) return 0;
    return provisoire.remplacer() ? 1 : systeme();
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(ecrireMatrice);
SOLVEURS_NOM_COURT(ecrireMatriceFlux);
