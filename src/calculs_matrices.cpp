// solveurs: the direct solvers.
//
// Each entry point checks its arguments first, in the order of its messages,
// then hands the arithmetic to a kernel working on the column arrays. Where
// an odd shape makes the algorithm reach cells outside a matrix through the
// checked accessors (FactLU with fewer rows than columns or no column,
// Cholesky with more columns than rows), the entry point runs the algorithm
// through those accessors, so that the invalid-cell messages come out
// exactly, in order.
#include <solveurs/calculs_matrices.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernels/kernels.h"
#include "messages.h"
#include "systeme.h"
#include "noms_courts.h"

namespace {

namespace k = solveurs::kernels;
namespace msg = solveurs::msg;

void ecrire(int code, const char *texte) { solveurs::signaler(code, "%s", texte); }
void ecrireForme(const char *texte) { ecrire(SOLVEURS_FORME, texte); }

// A kernel found no memory for its workspace: say so, release, no result.
std::nullptr_t sansMemoire(int sx, int sy) {
    solveurs::signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, sx, sy);
    return nullptr;
}

matricePair nouvellePaire(matrice *premier, matrice *second) {
    auto pair = static_cast<matricePair>(std::malloc(2 * sizeof(matrice *)));
    if (pair == nullptr) {
        solveurs_freeMatrice(premier);
        solveurs_freeMatrice(second);
        return nullptr;
    }
    pair[0] = premier;
    pair[1] = second;
    return pair;
}

void libererPaire(matricePair pair) {
    solveurs_freeMatrice(pair[0]);
    solveurs_freeMatrice(pair[1]);
    std::free(pair);
}

// A right-hand side can serve a system of n rows only with a column and at
// least n rows; without a column it gets a message of its own.
bool secondMembreUtilisable(int n, const matrice *b) {
    if (b->size_x == 0) {
        ecrireForme(msg::kSansColonne);
        return false;
    }
    return b->size_y >= n;
}

// The checks of a forward substitution on a triangle of n rows that is
// lower triangular: the right-hand side's alone.
bool secondMembreAccepte(int n, const matrice *b) {
    if (n != b->size_y) ecrireForme(msg::kLignesLb);
    return secondMembreUtilisable(n, b);
}

// The checks of the forward substitution, in the order of their messages.
bool descentePossible(const matrice *L, const matrice *b) {
    if (!solveurs_isTriangInf(L)) {
        ecrireForme(msg::kPasTriangInf);
        return false;
    }
    return secondMembreAccepte(L->size_y, b);
}

matrice *vecteurNul(int n) { return solveurs_constructMatrice(1, n, 0.0); }

// L.y = b, then U.res = y, for factors made here: L is square and exactly
// lower triangular, U exactly upper, and y has their row count, so the
// triangle tests would pass and the back substitution has nothing to
// report. The kernels say how the factors are stored: L with its diagonal
// or unit, U as such or as the transpose of L.
using Substitution = void (*)(int, double *const *, const double *, double *);

matrice *deuxSubstitutions(const matrice *L, Substitution descente, const matrice *U, Substitution remontee,
                           const matrice *b) {
    const int n = L->size_y;
    matrice *y = vecteurNul(n);
    matrice *res = vecteurNul(n);
    if (y != nullptr && res != nullptr) {
        descente(n, L->values, b->values[0], y->values[0]);
        remontee(n, U->values, y->values[0], res->values[0]);
    } else {
        solveurs_freeMatrice(res);
        res = nullptr;
    }
    solveurs_freeMatrice(y);
    return res;
}

// The cells of W below its diagonal move to L (made by id), leaving U.
void separerFacteurs(int n, matrice *W, matrice *L) { k::separer(n, W->values, L->values); }

// Whether every cell of L below its diagonal is finite.
bool inferieureFinie(int n, const matrice *L) {
    bool fini = true;
    for (int c = 0; c < n && fini; c++)
        for (int r = c + 1; r < n; r++) fini = fini && std::isfinite(L->values[c][r]);
    return fini;
}

// The first step (from 1) whose diagonal cell of W is an exact zero, 0 if
// none: where a substitution or a factorisation without exchanges divides
// by zero.
int diagonaleNulle(int n, const matrice *W) {
    for (int j = 0; j < n; j++)
        if (W->values[j][j] == 0.0) return j + 1;
    return 0;
}

// The first step (from 1) of a Cholesky factor whose diagonal is not
// positive (0, NaN: the value under the root was not positive), 0 if none.
int diagonaleNonPositive(int n, const matrice *L) {
    for (int j = 0; j < n; j++)
        if (!(L->values[j][j] > 0.0)) return j + 1;
    return 0;
}

// A zero met on the diagonal of a factor: the code with its step, no
// message (the solvers without exchanges test no pivot, and say nothing).
void noterDiagonale(int code, int etape) {
    if (etape > 0) solveurs::noter(code, etape);
}

using solveurs::argumentNul;

// A pair with both its members, or its message.
bool paireNulle(matricePair p, const char *nom) {
    return argumentNul(p, nom) || argumentNul(p[0], "L") || argumentNul(p[1], "U");
}

// Cholesky through the checked one-based accessors, for the inputs with more
// columns than rows: every access to a missing row writes its message, so
// the reads of each update are made one by one, left to right.
void choleskyParAccesseurs(matrice *A) {
    const int n = A->size_x;
    for (int j = 1; j <= n; j++) {
        for (int kk = 1; kk <= j - 1; kk++) {
            const double ajj = solveurs_getMath(j, j, A);
            const double ajk = solveurs_getMath(j, kk, A);
            // The square as a product: the exact, correctly rounded square.
            solveurs_setMath(j, j, ajj - ajk * ajk, A);
        }
        solveurs_setMath(j, j, std::sqrt(solveurs_getMath(j, j, A)), A);
        for (int i = j + 1; i <= n; i++) {
            for (int kk = 1; kk <= j - 1; kk++) {
                const double aij = solveurs_getMath(i, j, A);
                const double ajk = solveurs_getMath(j, kk, A);
                const double aik = solveurs_getMath(i, kk, A);
                solveurs_setMath(i, j, aij - ajk * aik, A);
            }
            const double aij = solveurs_getMath(i, j, A);
            const double ajj = solveurs_getMath(j, j, A);
            solveurs_setMath(i, j, aij / ajj, A);
        }
    }
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) solveurs_set(i, j, 0.0, A);
}

// Doolittle LU through the checked one-based accessors, for the inputs with
// fewer rows than columns or without a column.
void factLUParAccesseurs(const matrice *A, matrice *L, matrice *U) {
    const int n = A->size_x;
    for (int i = 1; i <= n - 1; i++) {
        for (int j = i; j <= n; j++) {
            double sum = 0.0;
            for (int kk = 1; kk <= i - 1; kk++) sum = sum + solveurs_getMath(i, kk, L) * solveurs_getMath(kk, j, U);
            solveurs_setMath(i, j, solveurs_getMath(i, j, A) - sum, U);
        }
        for (int j = i + 1; j <= n; j++) {
            double sum = 0.0;
            for (int kk = 1; kk <= i - 1; kk++) sum = sum + solveurs_getMath(j, kk, L) * solveurs_getMath(kk, i, U);
            solveurs_setMath(j, i, (solveurs_getMath(j, i, A) - sum) / solveurs_getMath(i, i, U), L);
        }
    }
    double sum = 0.0;
    for (int kk = 1; kk <= n - 1; kk++) sum = sum + solveurs_getMath(n, kk, L) * solveurs_getMath(kk, n, U);
    solveurs_setMath(n, n, solveurs_getMath(n, n, A) - sum, U);
}

}  // namespace

matrice *solveurs_solinf(const matrice *L, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (argumentNul(L, "L") || argumentNul(b, "b")) return nullptr;
    if (!descentePossible(L, b)) return nullptr;
    const int n = L->size_y;
    matrice *res = vecteurNul(n);
    if (res == nullptr) return nullptr;
    k::descente(n, L->values, b->values[0], res->values[0]);
    noterDiagonale(SOLVEURS_SINGULIERE, diagonaleNulle(n, L));
    return res;
}

matrice *solveurs_solsup(const matrice *L, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (argumentNul(L, "L") || argumentNul(b, "b")) return nullptr;
    if (!solveurs_isTriangSup(L)) ecrireForme(msg::kPasTriangSup);
    if (L->size_y != b->size_y) ecrireForme(msg::kLignesLb);
    // Only a square L has a back substitution that stays inside it.
    if (!solveurs_isSquare(L) || !secondMembreUtilisable(L->size_y, b)) return nullptr;
    const int n = L->size_y;
    matrice *res = vecteurNul(n);
    if (res == nullptr) return nullptr;
    k::remontee(n, L->values, b->values[0], res->values[0]);
    noterDiagonale(SOLVEURS_SINGULIERE, diagonaleNulle(n, L));
    return res;
}

matrice *solveurs_Cholesky(const matrice *B) noexcept {
    solveurs::Appel appel;
    if (argumentNul(B, "B")) return nullptr;
    matrice *A = solveurs_copy(B);
    if (A == nullptr) return nullptr;
    if (A->size_y < A->size_x) {
        choleskyParAccesseurs(A);
    } else if (!k::factoriserCholesky(A->size_x, A->values)) {
        solveurs_freeMatrice(A);
        return sansMemoire(B->size_x, B->size_y);
    } else {
        noterDiagonale(SOLVEURS_NON_DEFINIE_POSITIVE, diagonaleNonPositive(A->size_x, A));
    }
    return A;
}

matrice *solveurs_ResolutionCholesky(const matrice *A, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A") || argumentNul(b, "b")) return nullptr;
    matrice *B = solveurs_Cholesky(A);
    if (B == nullptr) return nullptr;
    // B.y = b, then Bt.res = y; the factor of a non-square A is refused by
    // the triangle test as solinf refuses it.
    matrice *res = nullptr;
    if (solveurs_isSquare(B) ? secondMembreAccepte(B->size_y, b) : descentePossible(B, b))
        res = deuxSubstitutions(B, k::descente, B, k::remonteeTransposee, b);
    solveurs_freeMatrice(B);
    return res;
}

matricePair solveurs_FactLU(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return nullptr;
    const int n = A->size_x;
    matrice *L = solveurs_id(n);
    matrice *U = solveurs_constructMatrice(n, n, 0.0);
    if (L == nullptr || U == nullptr) {
        solveurs_freeMatrice(L);
        solveurs_freeMatrice(U);
        return nullptr;
    }
    if (n == 0 || A->size_y < n) {
        factLUParAccesseurs(A, L, U);
    } else {
        // U serves as the workspace; the cells below its diagonal are L's.
        if (!k::factoriserLU(n, A->values, U->values)) {
            solveurs_freeMatrice(L);
            solveurs_freeMatrice(U);
            return sansMemoire(n, n);
        }
        separerFacteurs(n, U, L);
        noterDiagonale(SOLVEURS_PIVOT_NUL, diagonaleNulle(n, U));
    }
    return nouvellePaire(L, U);
}

matrice *solveurs_resolutionLU2(matricePair facto, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (paireNulle(facto, "facto") || argumentNul(b, "b")) return nullptr;
    matrice *y = solveurs_solinf(facto[0], b);
    if (y == nullptr) return nullptr;
    matrice *res = solveurs_solsup(facto[1], y);
    solveurs_freeMatrice(y);
    return res;
}

matrice *solveurs_resolutionLU(const matrice *A, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A") || argumentNul(b, "b")) return nullptr;
    const int n = A->size_x;
    if (n == 0 || A->size_y < n) {
        // The shapes whose factorisation reports cells: the composition as it is.
        matricePair facto = solveurs_FactLU(A);
        if (facto == nullptr) return nullptr;
        matrice *res = solveurs_resolutionLU2(facto, b);
        libererPaire(facto);
        return res;
    }
    // The factors in one matrix W, L below the diagonal (its unit diagonal
    // implied) and U on and above it, solved from there: the arithmetic of
    // FactLU, solinf and solsup, without building L and U apart.
    matrice *W = solveurs_constructMatrice(n, n, 0.0);
    if (W == nullptr) return nullptr;
    matrice *res = nullptr;
    if (!k::factoriserLU(n, A->values, W->values)) {
        sansMemoire(n, n);
    } else {
        noterDiagonale(SOLVEURS_PIVOT_NUL, diagonaleNulle(n, W));
        if (secondMembreAccepte(n, b)) res = deuxSubstitutions(W, k::descenteUnite, W, k::remontee, b);
    }
    solveurs_freeMatrice(W);
    return res;
}

matrice *solveurs_inverse(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return nullptr;
    if (!solveurs_isSquare(A)) {
        ecrireForme(msg::kNonCarree);
        return nullptr;
    }
    const int n = A->size_x;
    if (n == 0) {
        // The factorisation of a matrix without cells reports the cells it
        // names; the inverse is as empty.
        matricePair facto = solveurs_FactLU(A);
        if (facto == nullptr) return nullptr;
        libererPaire(facto);
        return solveurs_constructMatrice(0, 0, 0.0);
    }
    // FactLU's factors are made in the result's own storage, copied row by
    // row by the kernel, then replaced by the n solves of resolutionLU2 with
    // the unit vectors, side by side (with such factors they write no
    // message): the result and one copy of the factors, nothing more.
    matrice *final = solveurs_constructMatrice(n, n, 0.0);
    if (final == nullptr) return nullptr;
    const bool factorisee = k::factoriserLU(n, A->values, final->values);
    const int pivotNul = factorisee ? diagonaleNulle(n, final) : 0;
    if (!factorisee || !k::inverserLU(n, final->values, final->values, inferieureFinie(n, final))) {
        solveurs_freeMatrice(final);
        return sansMemoire(n, n);
    }
    noterDiagonale(SOLVEURS_PIVOT_NUL, pivotNul);
    return final;
}

matricePair solveurs_trigGauss(const matrice *A0, const matrice *b0) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A0, "A0") || argumentNul(b0, "b0")) return nullptr;
    if (!solveurs_isSquare(A0)) ecrireForme(msg::kANonCarree);
    if (A0->size_y != b0->size_y) ecrireForme(msg::kLignesAb);
    matrice *A = solveurs_copy(A0);
    matrice *b = solveurs_copy(b0);
    if (A == nullptr || b == nullptr) {
        solveurs_freeMatrice(A);
        solveurs_freeMatrice(b);
        return nullptr;
    }
    const int n = A->size_x;
    // With at least one step the elimination reaches n rows of A and of b's
    // first column; shapes that lack them have no reduction.
    bool possible = true;
    if (n >= 2) {
        if (b->size_x == 0) ecrireForme(msg::kSansColonne);
        possible = b->size_x > 0 && A->size_y >= n && b->size_y >= n;
    }
    if (possible) {
        const int nul = k::eliminer(n, A->values, n >= 2 ? b->values[0] : nullptr, 0.001);
        if (nul == -2) sansMemoire(n, n);
        if (nul >= 0) solveurs::signaler(solveursErreur{SOLVEURS_PIVOT_NUL, nul + 1, 0, 0, 0}, "%s", msg::kPivotNul);
        possible = nul == -1;
    }
    if (!possible) {
        solveurs_freeMatrice(A);
        solveurs_freeMatrice(b);
        return nullptr;
    }
    return nouvellePaire(A, b);
}

matrice *solveurs_ResolutionGauss(const matrice *A, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A") || argumentNul(b, "b")) return nullptr;
    matricePair trig = solveurs_trigGauss(A, b);
    if (trig == nullptr) return nullptr;
    matrice *res = solveurs_solsup(trig[0], trig[1]);
    libererPaire(trig);
    return res;
}

// --- LU with partial pivoting -------------------------------------------------
// The factors are those of FactLU for P*A, bit for bit; a solve with them is
// resolutionLU2 applied to P*b, column by column.

namespace {


// Whether perm holds each of 0 .. n-1 exactly once, with its message when
// it does not (or when there is no memory to tell).
bool permutationAcceptee(int n, const int *perm) {
    unsigned char *vu = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), 1));
    if (vu == nullptr) {
        sansMemoire(1, n);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < n && ok; i++) {
        ok = perm[i] >= 0 && perm[i] < n && !vu[perm[i]];
        if (ok) vu[perm[i]] = 1;
    }
    std::free(vu);
    if (!ok) solveurs::signaler(SOLVEURS_PERMUTATION, msg::kPermutationInvalide, n - 1);
    return ok;
}

// Column j of x solves L.U.x = P.b(column j): y = P.b(j), then the two
// substitutions, as resolutionLU2 makes them (L's unit diagonal implied
// for `unite`).
matrice *resoudreColonnes(int n, const int *perm, const matrice *b, const matrice *L, bool unite,
                          const matrice *U) {
    matrice *x = solveurs_constructMatrice(b->size_x, n, 0.0);
    matrice *Pb = vecteurNul(n);
    matrice *y = vecteurNul(n);
    if (x != nullptr && Pb != nullptr && y != nullptr) {
        k::resoudreColonnes(n, perm, b->size_x, b->values, L->values, unite, U->values, x->values, Pb->values[0],
                            y->values[0]);
    } else {
        solveurs_freeMatrice(x);
        x = sansMemoire(b->size_x, n);
    }
    solveurs_freeMatrice(Pb);
    solveurs_freeMatrice(y);
    return x;
}

}  // namespace

// The checks of a square system and its right-hand sides, in argument
// order; one message, for the first that fails.
bool solveurs::systemeCarre(const matrice *A, const matrice *b) noexcept {
    if (argumentNul(A, "A") || argumentNul(b, "b")) return false;
    if (!solveurs_isSquare(A)) {
        ecrireForme(msg::kANonCarree);
        return false;
    }
    if (b->size_y != A->size_x) {
        ecrireForme(msg::kLignesAb);
        return false;
    }
    if (b->size_x == 0) {
        ecrireForme(msg::kSansColonne);
        return false;
    }
    return true;
}

int *solveurs::nouvellePermutation(int n) noexcept {
    return static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(n > 0 ? n : 1)));
}

// Into W (n x n, all +0.0 on entry); perm then holds partial work when it
// fails.
bool solveurs::factoriserPivot(const matrice *A, matrice *W, int *perm) noexcept {
    const int n = A->size_x;
    const int etape = k::factoriserLUPivot(n, A->values, W->values, perm);
    if (etape >= 0) solveurs::signaler(solveursErreur{SOLVEURS_SINGULIERE, etape + 1, 0, 0, 0}, msg::kSinguliere, etape);
    if (etape == -2) sansMemoire(n, n);
    return etape == -1;
}

matrice *solveurs::facteursPivot(const matrice *A, int *perm) noexcept {
    const int n = A->size_x;
    matrice *W = solveurs_constructMatrice(n, n, 0.0);
    if (W != nullptr && !factoriserPivot(A, W, perm)) {
        solveurs_freeMatrice(W);
        W = nullptr;
    }
    return W;
}

matricePair solveurs_FactLUPivot(const matrice *A, int *perm) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return nullptr;
    if (!solveurs_isSquare(A)) {
        ecrireForme(msg::kANonCarree);
        return nullptr;
    }
    const int n = A->size_x;
    // A matrix without cells has no row to place: perm may then be null.
    if (n > 0 && argumentNul(perm, "perm")) return nullptr;
    // The caller's perm is written only on success: the work goes to a
    // permutation of our own first.
    int *p = solveurs::nouvellePermutation(n);
    matrice *L = p != nullptr ? solveurs_id(n) : nullptr;
    matrice *U = L != nullptr ? solveurs::facteursPivot(A, p) : nullptr;
    if (p == nullptr) sansMemoire(n, n);
    if (U == nullptr) {
        solveurs_freeMatrice(L);
        std::free(p);
        return nullptr;
    }
    for (int i = 0; i < n; i++) perm[i] = p[i];
    std::free(p);
    separerFacteurs(n, U, L);
    return nouvellePaire(L, U);
}

matrice *solveurs_resolutionLUPivot2(const matricePair LU, const int *perm, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (paireNulle(LU, "LU")) return nullptr;
    const matrice *L = LU[0], *U = LU[1];
    if ((L->size_y > 0 && argumentNul(perm, "perm")) || argumentNul(b, "b")) return nullptr;
    if (!solveurs_isTriangInf(L)) {
        ecrireForme(msg::kPasTriangInf);
        return nullptr;
    }
    const int n = L->size_y;
    if (U->size_x != n || U->size_y != n) {
        ecrireForme(msg::kOrdresFacteurs);
        return nullptr;
    }
    // As solsup: a warning, and U's upper triangle is used.
    if (!solveurs_isTriangSup(U)) ecrireForme(msg::kPasTriangSup);
    if (!permutationAcceptee(n, perm)) return nullptr;
    if (b->size_y != n) {
        ecrireForme(msg::kLignesLb);
        return nullptr;
    }
    if (b->size_x == 0) {
        ecrireForme(msg::kSansColonne);
        return nullptr;
    }
    return resoudreColonnes(n, perm, b, L, false, U);
}

matrice *solveurs_resolutionLUPivot(const matrice *A, const matrice *b) noexcept {
    solveurs::Appel appel;
    if (!solveurs::systemeCarre(A, b)) return nullptr;
    const int n = A->size_x;
    int *perm = solveurs::nouvellePermutation(n);
    if (perm == nullptr) return sansMemoire(n, n);
    matrice *W = solveurs::facteursPivot(A, perm);
    // L's unit diagonal is implied: the division by 1.0 of descente.
    matrice *x = W != nullptr ? resoudreColonnes(n, perm, b, W, true, W) : nullptr;
    solveurs_freeMatrice(W);
    std::free(perm);
    return x;
}

matrice *solveurs_inversePivot(const matrice *A) noexcept {
    solveurs::Appel appel;
    if (argumentNul(A, "A")) return nullptr;
    if (!solveurs_isSquare(A)) {
        ecrireForme(msg::kNonCarree);
        return nullptr;
    }
    const int n = A->size_x;
    const std::size_t taille = static_cast<std::size_t>(n > 0 ? n : 1);
    int *perm = solveurs::nouvellePermutation(n);
    double **colonnes = static_cast<double **>(std::malloc(sizeof(double *) * taille));
    matrice *final = solveurs_constructMatrice(n, n, 0.0);
    bool ok = perm != nullptr && colonnes != nullptr && final != nullptr;
    if (!ok) sansMemoire(n, n);
    // The factors are made in the result's storage, as for inverse.
    ok = ok && solveurs::factoriserPivot(A, final, perm);
    if (ok) {
        // (P.A)^-1 = A^-1 . P^T: column i of the inverse of P*A is column
        // perm[i] of A's.
        for (int i = 0; i < n; i++) colonnes[i] = final->values[perm[i]];
        ok = k::inverserLU(n, final->values, colonnes, inferieureFinie(n, final));
        if (!ok) sansMemoire(n, n);
    }
    if (!ok) {
        solveurs_freeMatrice(final);
        final = nullptr;
    }
    std::free(colonnes);
    std::free(perm);
    return final;
}

// The short names, after every call of this unit (noms_courts.h).
SOLVEURS_NOM_COURT(solinf);
SOLVEURS_NOM_COURT(solsup);
SOLVEURS_NOM_COURT(Cholesky);
SOLVEURS_NOM_COURT(ResolutionCholesky);
SOLVEURS_NOM_COURT(FactLU);
SOLVEURS_NOM_COURT(resolutionLU);
SOLVEURS_NOM_COURT(resolutionLU2);
SOLVEURS_NOM_COURT(inverse);
SOLVEURS_NOM_COURT(FactLUPivot);
SOLVEURS_NOM_COURT(resolutionLUPivot);
SOLVEURS_NOM_COURT(resolutionLUPivot2);
SOLVEURS_NOM_COURT(inversePivot);
SOLVEURS_NOM_COURT(trigGauss);
SOLVEURS_NOM_COURT(ResolutionGauss);
