// solveurs benchmark: the time of every solver and of the product across a
// range of orders, on the calling thread, to show how smoothly it grows.
//
//   balayage [--ordres n,n,...|a-b[:pas],...] [--operations name,...]
//            [--essais R] [--duree-min s]
//
// Inputs are dense random (fixed seed per order): symmetric positive
// definite by diagonal dominance for Cholesky and its solve, diagonally
// dominant for LU, its solve, the inverse and the elimination, general
// (entries in [-1, 1]) for the pivoting solvers, a triangle of it for the
// triangular solves. Each measurement repeats the call until at least
// `duree-min` seconds have gone and divides; R passes over each group of
// orders print one line per operation, order and pass: "name n seconds".
// bench/balayage.sh runs it over 100..4000 and checks the steps.
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// "150,160,200-300:4" -> 150 160 200 204 ... 300
std::vector<int> ordres(const char *s) {
    std::vector<int> v;
    for (char *p = const_cast<char *>(s); *p != '\0';) {
        const int a = static_cast<int>(std::strtol(p, &p, 10));
        int b = a, pas = 1;
        if (*p == '-') b = static_cast<int>(std::strtol(p + 1, &p, 10));
        if (*p == ':') pas = static_cast<int>(std::strtol(p + 1, &p, 10));
        for (int n = a; n <= b; n += std::max(pas, 1)) v.push_back(n);
        if (*p == ',') p++;
    }
    return v;
}

std::vector<std::string> noms(const char *s) {
    std::vector<std::string> v;
    std::string courant;
    for (const char *p = s;; p++) {
        if (*p == ',' || *p == '\0') {
            if (!courant.empty()) v.push_back(courant);
            courant.clear();
            if (*p == '\0') break;
        } else {
            courant += *p;
        }
    }
    return v;
}

enum class Genre { generale, dominante, inferieure, superieure };

matrice *entree(int n, Genre g) {
    std::mt19937_64 gen(20261223u + static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    matrice *M = constructMatrice(n, n, 0.0);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) M->values[x][y] = u(gen);
    if (g == Genre::dominante) {
        for (int x = 0; x < n; x++)
            for (int y = 0; y < x; y++) M->values[x][y] = M->values[y][x];
        for (int i = 0; i < n; i++) M->values[i][i] = n + 1.0 + u(gen);
    }
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) {
            if (g == Genre::inferieure && y < x) M->values[x][y] = 0.0;
            if (g == Genre::superieure && y > x) M->values[x][y] = 0.0;
        }
    if (g == Genre::inferieure || g == Genre::superieure)
        for (int i = 0; i < n; i++) M->values[i][i] = 2.0 + u(gen);
    return M;
}

struct Operation {
    const char *nom;
    Genre genre;
    std::function<void(const matrice *, const matrice *, int *)> appel;  // A, b, perm
};

template <typename F>
std::function<void(const matrice *, const matrice *, int *)> unique(F f) {
    return [f](const matrice *A, const matrice *b, int *perm) { freeMatrice(f(A, b, perm)); };
}

template <typename F>
std::function<void(const matrice *, const matrice *, int *)> paire(F f) {
    return [f](const matrice *A, const matrice *, int *perm) {
        matricePair p = f(A, perm);
        if (p == nullptr) return;
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
    };
}

const std::vector<Operation> &operations() {
    using M = const matrice *;
    static const std::vector<Operation> ops = {
        {"multiply", Genre::generale, unique([](M A, M, int *) { return multiply(A, A); })},
        {"FactLU", Genre::dominante, paire([](M A, int *) { return FactLU(A); })},
        {"resolutionLU", Genre::dominante, unique([](M A, M b, int *) { return resolutionLU(A, b); })},
        {"FactLUPivot", Genre::generale, paire([](M A, int *perm) { return FactLUPivot(A, perm); })},
        {"resolutionLUPivot", Genre::generale, unique([](M A, M b, int *) { return resolutionLUPivot(A, b); })},
        {"inverse", Genre::dominante, unique([](M A, M, int *) { return inverse(A); })},
        {"inversePivot", Genre::generale, unique([](M A, M, int *) { return inversePivot(A); })},
        {"Cholesky", Genre::dominante, unique([](M A, M, int *) { return Cholesky(A); })},
        {"ResolutionCholesky", Genre::dominante,
         unique([](M A, M b, int *) { return ResolutionCholesky(A, b); })},
        {"ResolutionGauss", Genre::dominante, unique([](M A, M b, int *) { return ResolutionGauss(A, b); })},
        {"solinf", Genre::inferieure, unique([](M A, M b, int *) { return solinf(A, b); })},
        {"solsup", Genre::superieure, unique([](M A, M b, int *) { return solsup(A, b); })},
    };
    return ops;
}

// One measurement: the call repeated until `dureeMin` seconds have gone,
// after one call that warms the caches and the workspace; a call that
// alone takes four times that long is its own measurement.
double mesurer(const Operation &op, const matrice *A, const matrice *b, int *perm, double dureeMin) {
    using horloge = std::chrono::steady_clock;
    const auto chaud = horloge::now();
    op.appel(A, b, perm);
    const double premier = std::chrono::duration<double>(horloge::now() - chaud).count();
    if (premier >= 4 * dureeMin) return premier;
    const auto t0 = horloge::now();
    long fois = 0;
    double ecoule = 0.0;
    do {
        op.appel(A, b, perm);
        fois++;
        ecoule = std::chrono::duration<double>(horloge::now() - t0).count();
    } while (ecoule < dureeMin);
    return ecoule / static_cast<double>(fois);
}

// Every chosen operation at one order, one line each.
void mesurerOrdre(int ordre, const std::vector<std::string> &choisies, double dureeMin) {
    matrice *b = constructMatrice(1, ordre, 1.0);
    std::vector<int> perm(static_cast<std::size_t>(ordre));
    matrice *entrees[4] = {};
    for (const Operation &op : operations()) {
        if (!choisies.empty() && std::find(choisies.begin(), choisies.end(), op.nom) == choisies.end()) continue;
        matrice *&A = entrees[static_cast<int>(op.genre)];
        if (A == nullptr) A = entree(ordre, op.genre);
        std::printf("%s %d %.9g\n", op.nom, ordre, mesurer(op, A, b, perm.data(), dureeMin));
        std::fflush(stdout);
    }
    for (matrice *A : entrees) freeMatrice(A);
    freeMatrice(b);
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<int> n = ordres("100-300");
    std::vector<std::string> choisies;
    int essais = 5;
    double dureeMin = 0.01;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ordres") == 0) n = ordres(argv[i + 1]);
        else if (std::strcmp(argv[i], "--operations") == 0) choisies = noms(argv[i + 1]);
        else if (std::strcmp(argv[i], "--essais") == 0) essais = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--duree-min") == 0) dureeMin = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "balayage: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The orders go by groups, from a multiple of 16 to the next, and each
    // group is measured pass after pass before the next: an order and the
    // multiple it is compared with are thus measured close together in
    // time, on a machine whose speed drifts, and a disturbance spoils one
    // pass, not all. bench/marches.py keeps the best of the passes.
    std::sort(n.begin(), n.end());
    for (std::size_t debut = 0; debut < n.size();) {
        std::size_t fin = debut + 1;
        while (fin < n.size() && (n[fin] - 1) / 16 == (n[debut] - 1) / 16) fin++;
        std::vector<int> groupe(n.begin() + static_cast<long>(debut), n.begin() + static_cast<long>(fin));
        const int dessous = ((n[debut] - 1) / 16) * 16;  // the multiple below, when it is measured too
        if (debut > 0 && n[debut - 1] == dessous) groupe.insert(groupe.begin(), dessous);
        for (int passe = 0; passe < essais; passe++)
            for (int ordre : groupe) mesurerOrdre(ordre, choisies, dureeMin);
        debut = fin;
    }
    return 0;
}
