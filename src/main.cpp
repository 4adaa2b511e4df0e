// solveurs: the demonstration run and the timing benchmark.
//
// Section 3.2 loads Matrices/32.mat and prints it with its Cholesky factor,
// section 3.3 loads Matrices/33.vect and prints the solution by Cholesky,
// section 4 times the LU and Cholesky solves on tridiagonal matrices. All of
// it goes to standard output; the exit status is 0 for a complete run and 1
// when a data file can't be used, a result is missing or the output could
// not be written.
#include <solveurs/calculs_matrices.h>
#include <solveurs/matrices.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" {
matrice *generateMatrice(int n);
void computeTimes(void);
}

namespace {

constexpr char kSansResultat[] = "[ERREUR] PAS DE RESULTAT A AFFICHER POUR %s\n";
constexpr char kSystemeInvalide[] =
    "[ERREUR] RESOLUTION IMPOSSIBLE : Matrices/32.mat doit être carrée et "
    "Matrices/33.vect avoir une colonne et autant de lignes\n";
constexpr char kSortieEnErreur[] = "[ERREUR] ECRITURE IMPOSSIBLE SUR LA SORTIE STANDARD\n";

// Prints a result under its label; a missing one ends the run with status 1,
// after what was printed before it.
void afficher(const char *label, const matrice *m) {
    if (m == nullptr) {
        std::fprintf(stderr, kSansResultat, label);
        std::exit(1);
    }
    std::printf("%s\n", label);
    printMatrice(m);
}

// One measurement: the processor time of `travail`, printed with `ligne`.
template <typename Travail>
void mesurer(const char *ligne, Travail travail) {
    long t = static_cast<long>(std::clock());
    travail();
    t = static_cast<long>(std::clock()) - t;
    const double time_taken = static_cast<double>(t) / 1000000.0;
    std::printf(ligne, time_taken);
}

}  // namespace

matrice *generateMatrice(int n) {
    matrice *A = constructMatrice(n, n, 0.0);
    if (A == nullptr) return nullptr;
    for (int i = 0; i < n; i++) {
        set(i, i, 3.0, A);
        if (i > 0) set(i, i - 1, 1.0, A);
        if (i < n - 1) set(i, i + 1, 1.0, A);
    }
    return A;
}

void computeTimes(void) {
    for (int i = 150; i <= 250; i += 10) {
        std::printf("I = %d\n", i);
        matrice *A = generateMatrice(i);
        matrice *AA = multiply(A, A);
        matrice *b = constructMatrice(1, i, 1.0);
        matrice *res = nullptr;
        matrice *temp = nullptr;

        mesurer("Temps de resolution A*A (LU) : %f\n", [&] { res = resolutionLU(AA, b); });
        freeMatrice(res);

        mesurer("Temps de resolution A (LU) : %f\n", [&] {
            temp = resolutionLU(A, b);
            res = resolutionLU(A, temp);
        });
        freeMatrice(temp);
        freeMatrice(res);

        mesurer("Temps de resolution A*A (Cholesky) : %f\n", [&] { res = ResolutionCholesky(AA, b); });
        freeMatrice(res);

        mesurer("Temps de resolution A (Cholesky) : %f\n", [&] {
            temp = ResolutionCholesky(A, b);
            res = ResolutionCholesky(A, temp);
        });
        freeMatrice(temp);
        freeMatrice(res);

        freeMatrice(AA);
        freeMatrice(A);
        freeMatrice(b);
    }
}

int main() {
    std::puts("---------------- 3.2 ---------------");
    matrice *A = loadFromFile("Matrices/32.mat");
    afficher("A :", A);
    matrice *B = Cholesky(A);
    afficher("B :", B);
    freeMatrice(B);

    std::puts("---------------- 3.3 ---------------");
    matrice *b = loadFromFile("Matrices/33.vect");
    afficher("A :", A);
    afficher("b :", b);
    matrice *x = ResolutionCholesky(A, b);
    if (x == nullptr) {
        std::fputs(kSystemeInvalide, stderr);
        std::exit(1);
    }
    afficher("x :", x);
    freeMatrice(b);
    freeMatrice(A);
    freeMatrice(x);

    std::puts("---------------- 4 -----------------");
    computeTimes();

    // A run whose output was lost is not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs(kSortieEnErreur, stderr);
        return 1;
    }
    return 0;
}
