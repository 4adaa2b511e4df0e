// solveurs tests: helpers shared by the suites.
#ifndef SOLVEURS_TESTS_SUPPORT_H
#define SOLVEURS_TESTS_SUPPORT_H

#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace support {

struct LibererMatrice {
    void operator()(matrice *m) const { freeMatrice(m); }
};
using Mat = std::unique_ptr<matrice, LibererMatrice>;

struct LibererPaire {
    void operator()(matrice **p) const {
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
    }
};
using Paire = std::unique_ptr<matrice *, LibererPaire>;

// A matrix given by its rows, top row first.
inline Mat lignes(std::initializer_list<std::initializer_list<double>> rows) {
    int sy = static_cast<int>(rows.size());
    int sx = sy == 0 ? 0 : static_cast<int>(rows.begin()->size());
    Mat m(constructMatrice(sx, sy, 0.0));
    int y = 0;
    for (auto &row : rows) {
        int x = 0;
        for (double v : row) m->values[x++][y] = v;
        y++;
    }
    return m;
}

inline Mat colonne(std::initializer_list<double> v) {
    Mat m(constructMatrice(1, static_cast<int>(v.size()), 0.0));
    int y = 0;
    for (double e : v) m->values[0][y++] = e;
    return m;
}

inline std::uint64_t bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Same sizes and the same 64 bits in every cell, signed zeros and
// subnormals included. A NaN computed from two NaN operands carries the
// payload of one of them, and which one depends on the operand order the
// compiler picks for a commutative add or multiply (IEEE 754 leaves it
// open), so computed NaNs only have to be NaN on both sides; `exact` asks
// for the payloads too, for operations that only move values.
enum class Nan { quelconque, exact };

inline ::testing::AssertionResult memesBits(const matrice *a, const matrice *b, Nan nan = Nan::quelconque) {
    if (a == nullptr || b == nullptr) {
        if (a == b) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (a == nullptr ? "first" : "second") << " is null";
    }
    if (a->size_x != b->size_x || a->size_y != b->size_y)
        return ::testing::AssertionFailure() << "sizes " << a->size_x << "x" << a->size_y << " vs "
                                             << b->size_x << "x" << b->size_y;
    for (int x = 0; x < a->size_x; x++)
        for (int y = 0; y < a->size_y; y++) {
            const double u = a->values[x][y], v = b->values[x][y];
            if (nan == Nan::quelconque && u != u && v != v) continue;
            if (bits(u) != bits(v))
                return ::testing::AssertionFailure() << "cell (" << x << "," << y << "): " << u << " vs " << v;
        }
    return ::testing::AssertionSuccess();
}

using Rows = std::vector<std::vector<double>>;

// The sizes and the 64 bits of every cell, NaN payloads and signs included;
// `attendu` row by row, top row first.
inline ::testing::AssertionResult cellules(const matrice *m, int sx, int sy, const Rows &attendu) {
    if (m->size_x != sx || m->size_y != sy)
        return ::testing::AssertionFailure() << "sizes " << m->size_x << "x" << m->size_y;
    for (int y = 0; y < sy; y++)
        for (int x = 0; x < sx; x++) {
            const double v = attendu[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (bits(m->values[x][y]) != bits(v))
                return ::testing::AssertionFailure() << "cell (" << x << "," << y << "): " << m->values[x][y]
                                                     << " instead of " << v;
        }
    return ::testing::AssertionSuccess();
}

// The cells row by row, top row first, for readable expectations.
inline std::vector<std::vector<double>> rangees(const matrice *m) {
    std::vector<std::vector<double>> r(static_cast<std::size_t>(m->size_y));
    for (int y = 0; y < m->size_y; y++)
        for (int x = 0; x < m->size_x; x++) r[static_cast<std::size_t>(y)].push_back(m->values[x][y]);
    return r;
}

// Redirects a file descriptor into a temporary file and gives back the bytes
// written while the capture lasted.
class Capture {
public:
    explicit Capture(std::FILE *flux) : flux_(flux), fd_(fileno(flux)) {
        std::fflush(flux_);
        fichier_ = std::tmpfile();
        sauve_ = dup(fd_);
        dup2(fileno(fichier_), fd_);
    }
    ~Capture() { finir(); }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    std::string finir() {
        if (fichier_ == nullptr) return texte_;
        std::fflush(flux_);
        dup2(sauve_, fd_);
        close(sauve_);
        std::rewind(fichier_);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, fichier_)) > 0) texte_.append(buf, n);
        std::fclose(fichier_);
        fichier_ = nullptr;
        return texte_;
    }

private:
    std::FILE *flux_;
    int fd_;
    int sauve_ = -1;
    std::FILE *fichier_ = nullptr;
    std::string texte_;
};

// What a call wrote on stderr.
template <typename F>
std::string erreurs(F &&f) {
    Capture c(stderr);
    f();
    return c.finir();
}

// What a call wrote on stdout.
template <typename F>
std::string sortie(F &&f) {
    Capture c(stdout);
    f();
    return c.finir();
}

inline std::string caseInvalide(int x, int y, int sx, int sy) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "[ERREUR] ACCES A UNE CASE INVALIDE X=%d Y=%d S_X=%d S_Y=%d\n", x, y, sx, sy);
    return buf;
}

// What a receiver was handed: setMessagerieCodee(recevoir, &recus), or
// setMessagerie(recevoirTexte, &recus) for the text alone.
struct Recus {
    std::vector<int> codes;
    std::string texte;
    int appels = 0;
};

inline void recevoir(void *contexte, int code, const char *message) {
    auto *r = static_cast<Recus *>(contexte);
    r->codes.push_back(code);
    r->texte += message;
    r->appels++;
}

inline void recevoirTexte(void *contexte, const char *message) {
    auto *r = static_cast<Recus *>(contexte);
    r->texte += message;
    r->appels++;
}

// The seed of the random suites: SOLVEURS_SEED replays a failure.
inline std::uint64_t graine() {
    const char *s = std::getenv("SOLVEURS_SEED");
    return s != nullptr ? std::strtoull(s, nullptr, 10) : 20261222u;
}

// Random values of every class the solvers must carry through exactly.
class Aleatoire {
public:
    enum class Classe { ordinaire, speciale };

    explicit Aleatoire(std::uint64_t seed) : gen_(seed) {}

    int entier(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    double uniforme(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }

    // Mostly ordinary numbers; with `speciale`, one in eight is NaN, an
    // infinity, a signed zero, a subnormal, a huge or a tiny magnitude.
    double valeur(Classe c = Classe::ordinaire) {
        if (c == Classe::speciale && entier(0, 7) == 0) {
            switch (entier(0, 8)) {
                case 0: return std::numeric_limits<double>::quiet_NaN();
                case 1: return std::numeric_limits<double>::infinity();
                case 2: return -std::numeric_limits<double>::infinity();
                case 3: return -0.0;
                case 4: return 0.0;
                case 5: return std::numeric_limits<double>::denorm_min() * entier(1, 1000);
                case 6: return uniforme(-1, 1) * 1e300;
                case 7: return uniforme(-1, 1) * 1e-300;
                default: return 1.0;
            }
        }
        return uniforme(-1.0, 1.0);
    }

    Mat remplie(int sx, int sy, Classe c = Classe::ordinaire) {
        Mat m(constructMatrice(sx, sy, 0.0));
        for (int x = 0; x < sx; x++)
            for (int y = 0; y < sy; y++) m->values[x][y] = valeur(c);
        return m;
    }

    // Symmetric and diagonally dominant: positive definite, and safe for LU
    // and elimination without pivoting.
    Mat dominante(int n, Classe c = Classe::ordinaire) {
        Mat m = remplie(n, n, c);
        for (int x = 0; x < n; x++)
            for (int y = 0; y < x; y++) m->values[x][y] = m->values[y][x];
        for (int i = 0; i < n; i++) m->values[i][i] = n + 1.0 + uniforme(0.0, 1.0);
        return m;
    }

    std::mt19937_64 &gen() { return gen_; }

private:
    std::mt19937_64 gen_;
};

}  // namespace support

#endif
