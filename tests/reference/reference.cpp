// solveurs tests: the straightforward implementation (see reference.h).
//
// Where the library returns no result for a shape the algorithm cannot
// handle (short or column-less right-hand sides, non-square back
// substitutions, eliminations that would leave their copies), this does the
// same, at the same point, after the same messages.
#include "reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace reference {
namespace {

// The record's primitives of the reference's own, so that the comparison
// also checks the library's: the same layout (one malloc'd record, one
// array of column pointers, one array per column, as freeMatrice releases
// them) and the same invalid-cell message.
matrice *nouvelle(int sx, int sy, double def) {
    auto *m = static_cast<matrice *>(std::malloc(sizeof(matrice)));
    m->size_x = sx;
    m->size_y = sy;
    // At least one slot is asked for even when sx is 0, since malloc of zero bytes may return
    // null; the columns below do the same for sy.
    m->values = static_cast<double **>(std::malloc(sizeof(double *) * static_cast<std::size_t>(sx > 0 ? sx : 1)));
    for (int x = 0; x < sx; x++) {
        m->values[x] = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(sy > 0 ? sy : 1)));
        for (int y = 0; y < sy; y++) m->values[x][y] = def;
    }
    return m;
}

// Null is accepted, so a caller can release the result of a refused solve without testing it, as
// ResolutionCholesky does with y.
void liberer(matrice *m) {
    if (m == nullptr) return;
    for (int x = 0; x < m->size_x; x++) std::free(m->values[x]);
    std::free(m->values);
    std::free(m);
}

matrice *copie(const matrice *m) {
    matrice *c = nouvelle(m->size_x, m->size_y, 0.0);
    // memcpy moves the 64 bits of each cell as they are, so signed zeros and NaN payloads reach
    // the copy unchanged.
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++) std::memcpy(&c->values[x][y], &m->values[x][y], sizeof(double));
    return c;
}

matrice *identite(int n) {
    matrice *m = nouvelle(n, n, 0.0);
    for (int i = 0; i < n; i++) m->values[i][i] = 1.0;
    return m;
}

void remplir(matrice *m, double v) {
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++) m->values[x][y] = v;
}

int carree(const matrice *m) { return m->size_x == m->size_y; }

// x is the column and y the row, both zero-based, matching values[x][y].
bool dedans(int x, int y, const matrice *m) { return x >= 0 && x < m->size_x && y >= 0 && y < m->size_y; }

void horsMatrice(int x, int y, const matrice *m) {
    std::fprintf(stderr, "[ERREUR] ACCES A UNE CASE INVALIDE X=%d Y=%d S_X=%d S_Y=%d\n", x, y, m->size_x, m->size_y);
}

// A read outside the matrix writes the message and counts as 0.0, so the calling loop carries on
// instead of stopping.
double lit(int x, int y, const matrice *m) {
    if (dedans(x, y, m)) return m->values[x][y];
    horsMatrice(x, y, m);
    return 0.0;
}

// A write outside the matrix leaves it unchanged and only writes the message.
void ecrit(int x, int y, double v, matrice *m) {
    if (dedans(x, y, m))
        m->values[x][y] = v;
    else
        horsMatrice(x, y, m);
}

// One-based (row, column), as getMath and setMath take them.
double litMath(int i, int j, const matrice *m) { return lit(j - 1, i - 1, m); }
// The indices swap places as well as losing one: ecritMath(2, 1, v, m) writes row 2, column 1,
// which is values[0][1].
void ecritMath(int i, int j, double v, matrice *m) { ecrit(j - 1, i - 1, v, m); }

void err(const char *s) { std::fputs(s, stderr); }

// Only the missing column has a message here. A b that is too short is refused quietly, because
// solinf and solsup have already reported the different row counts. A longer b is accepted, and
// its rows past n are not read.
bool rhsOk(int n, const matrice *b) {
    if (b->size_x == 0) {
        err("b n'a aucune colonne.\n");
        return false;
    }
    return b->size_y >= n;
}

// The pair takes over both matrices: freePair releases them along with the array.
matricePair pair(matrice *a, matrice *b) {
    auto p = static_cast<matricePair>(std::malloc(2 * sizeof(matrice *)));
    p[0] = a;
    p[1] = b;
    return p;
}

}  // namespace

void freePair(matricePair p) {
    if (p == nullptr) return;
    liberer(p[0]);
    liberer(p[1]);
    std::free(p);
}

// y < x is a cell above the diagonal. The comparison is exact: -0.0 passes as zero, while a NaN
// there makes the matrix not triangular. A matrix of order 0 passes.
int isTriangInf(const matrice *m) {
    if (!carree(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++)
            if (y < x && lit(x, y, m) != 0.0) return 0;
    return 1;
}

int isTriangSup(const matrice *m) {
    if (!carree(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++)
            if (y > x && lit(x, y, m) != 0.0) return 0;
    return 1;
}

matrice *transpose(const matrice *A) {
    matrice *B = nouvelle(A->size_y, A->size_x, 0.0);
    for (int x = 0; x < A->size_y; x++)
        for (int y = 0; y < A->size_x; y++) ecrit(x, y, lit(y, x, A), B);
    return B;
}

// The result has B's columns and A's rows. k follows A's columns alone, so when B has fewer rows,
// each missing cell is read as 0.0 with a message, and when B has more, the extra rows are
// ignored.
matrice *multiply(const matrice *A, const matrice *B) {
    matrice *res = nouvelle(B->size_x, A->size_y, 0.0);
    for (int x = 0; x < res->size_x; x++)
        for (int y = 0; y < res->size_y; y++)
            for (int k = 0; k < A->size_x; k++) {
                // The sum is kept in the result's cell and grows in the order of k. Another order
                // could round differently and break a comparison bit for bit.
                double s = lit(x, y, res);
                double a = lit(k, y, A);
                double b = lit(x, k, B);
                ecrit(x, y, s + a * b, res);
            }
    return res;
}

// Forward substitution on b's first column. With L = [1 0; 0.5 1] and b = (8, 22), y is 8, then
// (22 - 0.5 * 8) / 1 = 18.
matrice *solinf(const matrice *L, const matrice *b) {
    if (!reference::isTriangInf(L)) {
        err("L n'est pas triangulaire inférieure.\n");
        return nullptr;
    }
    // Different row counts only give a warning here; rhsOk then decides whether b has enough rows
    // to go on.
    if (L->size_y != b->size_y) err("L et b n'ont pas le même nombre de lignes.\n");
    if (!rhsOk(L->size_y, b)) return nullptr;
    int n = L->size_y;
    matrice *res = nouvelle(1, n, 0.0);
    for (int y = 0; y < n; y++) {
        double sum = 0.0;
        for (int x = 0; x < y; x++) sum = sum + L->values[x][y] * res->values[0][x];
        res->values[0][y] = (b->values[0][y] - sum) / L->values[y][y];
    }
    return res;
}

// Back substitution on b's first column. Unlike solinf, a matrix that is not triangular is only
// reported: the solve goes on and reads nothing below the diagonal.
matrice *solsup(const matrice *L, const matrice *b) {
    if (!reference::isTriangSup(L)) err("L n'est pas triangulaire supérieure.\n");
    if (L->size_y != b->size_y) err("L et b n'ont pas le même nombre de lignes.\n");
    // The loops index columns by row number without a check, so a non-square matrix has to stop
    // here. Its message was already written, as isTriangSup refuses non-square matrices.
    if (!carree(L)) return nullptr;
    if (!rhsOk(L->size_y, b)) return nullptr;
    int n = L->size_y;
    matrice *res = nouvelle(1, n, 0.0);
    // The last unknown comes first because each row needs those after it. With U = [4 2; 0 9] and
    // y = (8, 18), x is 18 / 9 = 2 at the bottom, then (8 - 2 * 2) / 4 = 1.
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < L->size_x; x++) sum = sum + L->values[x][y] * res->values[0][x];
        res->values[0][y] = (b->values[0][y] - sum) / L->values[y][y];
    }
    return res;
}

// Works in place on a copy, column by column, reading only B's diagonal and the cells below it.
// For [4 2; 2 10] the factor is [2 0; 1 3]: sqrt(4), then 2 / 2, then sqrt(10 - 1 * 1).
matrice *Cholesky(const matrice *B) {
    matrice *A = copie(B);
    int n = A->size_x;
    for (int j = 1; j <= n; j++) {
        for (int k = 1; k <= j - 1; k++) {
            double ajj = litMath(j, j, A);
            double ajk = litMath(j, k, A);
            ecritMath(j, j, ajj - ajk * ajk, A);
        }
        // The square root must follow all the subtractions on the diagonal and precede the rows
        // below, which divide by it. A negative value gives NaN and the factorisation continues.
        ecritMath(j, j, std::sqrt(litMath(j, j, A)), A);
        for (int i = j + 1; i <= n; i++) {
            for (int k = 1; k <= j - 1; k++) {
                double aij = litMath(i, j, A);
                double ajk = litMath(j, k, A);
                double aik = litMath(i, k, A);
                ecritMath(i, j, aij - ajk * aik, A);
            }
            double aij = litMath(i, j, A);
            double ajj = litMath(j, j, A);
            ecritMath(i, j, aij / ajj, A);
        }
    }
    // Here i is the column and j the row, so this clears what is left of B above the diagonal.
    // Without it solinf would refuse the factor as not lower triangular.
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) ecrit(i, j, 0.0, A);
    return A;
}

matrice *ResolutionCholesky(const matrice *A, const matrice *b) {
    matrice *B = reference::Cholesky(A);
    matrice *Bt = reference::transpose(B);
    matrice *y = reference::solinf(B, b);
    matrice *res = y != nullptr ? reference::solsup(Bt, y) : nullptr;
    liberer(B);
    liberer(Bt);
    liberer(y);
    return res;
}

// Row i of U is made first, then column i of L, which divides by U(i,i). For [4 2; 2 10], U's
// first row is (4, 2), L(2,1) = 2 / 4 = 0.5 and U(2,2) = 10 - 0.5 * 2 = 9. There is no row
// exchange and no test of the pivot.
matricePair FactLU(const matrice *A) {
    int n = A->size_x;
    matrice *L = identite(n);
    matrice *U = nouvelle(n, n, 0.0);
    for (int i = 1; i <= n - 1; i++) {
        for (int j = i; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + litMath(i, k, L) * litMath(k, j, U);
            ecritMath(i, j, litMath(i, j, A) - sum, U);
        }
        for (int j = i + 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + litMath(j, k, L) * litMath(k, i, U);
            ecritMath(j, i, (litMath(j, i, A) - sum) / litMath(i, i, U), L);
        }
    }
    // The last diagonal cell of U stands apart because no column of L follows it. With n = 0 these
    // accesses fall outside the matrices and write the invalid-cell message.
    double sum = 0.0;
    for (int k = 1; k <= n - 1; k++) sum = sum + litMath(n, k, L) * litMath(k, n, U);
    ecritMath(n, n, litMath(n, n, A) - sum, U);
    return pair(L, U);
}

// facto holds L, then U, and stays the caller's; only the intermediate y is released here.
matrice *resolutionLU2(matricePair facto, const matrice *b) {
    matrice *y = reference::solinf(facto[0], b);
    if (y == nullptr) return nullptr;
    matrice *res = reference::solsup(facto[1], y);
    liberer(y);
    return res;
}

matrice *resolutionLU(const matrice *A, const matrice *b) {
    matricePair facto = reference::FactLU(A);
    matrice *res = reference::resolutionLU2(facto, b);
    freePair(facto);
    return res;
}

matrice *inverse(const matrice *A) {
    if (!carree(A)) {
        err("Matrice non carrée");
        return nullptr;
    }
    int n = A->size_x;
    matricePair facto = reference::FactLU(A);
    matrice *b = nouvelle(1, n, 0.0);
    matrice *final = nouvelle(A->size_x, A->size_y, 0.0);
    for (int i = 0; i < n; i++) {
        remplir(b, 0.0);
        ecrit(0, i, 1.0, b);
        matrice *res = reference::resolutionLU2(facto, b);
        for (int j = 0; j < n; j++) ecrit(i, j, lit(0, j, res), final);
        liberer(res);
    }
    freePair(facto);
    liberer(b);
    return final;
}

matricePair trigGauss(const matrice *A0, const matrice *b0) {
    if (!carree(A0)) err("A non carrée\n");
    if (A0->size_y != b0->size_y) err("A et b n'ont pas le même nombre de lignes.\n");
    matrice *A = copie(A0);
    matrice *b = copie(b0);
    double eps = 0.001;
    int n = A->size_x;
    if (n >= 2) {
        if (b->size_x == 0) err("b n'a aucune colonne.\n");
        if (b->size_x == 0 || A->size_y < n || b->size_y < n) {
            liberer(A);
            liberer(b);
            return nullptr;
        }
    }
    double **a = A->values;  // a[j-1][i-1] is A(i,j)
    double *v = n >= 2 ? b->values[0] : nullptr;
    for (int k = 1; k <= n - 1; k++) {
        if (std::fabs(a[k - 1][k - 1]) < eps) {
            err("Pivot nul");
            liberer(A);
            liberer(b);
            return nullptr;
        }
        for (int i = k + 1; i <= n; i++) {
            double c = a[k - 1][i - 1] / a[k - 1][k - 1];
            v[i - 1] = v[i - 1] - v[k - 1] * c;
            a[k - 1][i - 1] = 0;
            for (int j = k + 1; j <= n; j++) a[j - 1][i - 1] = a[j - 1][i - 1] - a[j - 1][k - 1] * c;
        }
    }
    return pair(A, b);
}

matrice *ResolutionGauss(const matrice *A, const matrice *b) {
    matricePair trig = reference::trigGauss(A, b);
    if (trig == nullptr) return nullptr;
    matrice *res = reference::solsup(trig[0], trig[1]);
    freePair(trig);
    return res;
}

// Partial pivoting, step by step as it is defined: the candidates of column
// i, the first of largest magnitude, the exchange of rows i and p in the
// working copy of A, in L's finished columns and in perm, then row i of U
// and column i of L as FactLU makes them.
matricePair FactLUPivot(const matrice *A, int *perm) {
    if (!carree(A)) {
        err("A non carrée\n");
        return nullptr;
    }
    int n = A->size_x;
    matrice *W = copie(A);
    matrice *L = identite(n);
    matrice *U = nouvelle(n, n, 0.0);
    std::vector<int> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) p[static_cast<std::size_t>(i)] = i;
    for (int i = 1; i <= n; i++) {
        // Indexed from 1 like the rows; slot 0 is unused. v[r] is the value U(i,i) would take if
        // row r were moved to row i.
        std::vector<double> v(static_cast<std::size_t>(n) + 1);
        for (int r = i; r <= n; r++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + litMath(r, k, L) * litMath(k, i, U);
            v[static_cast<std::size_t>(r)] = litMath(r, i, W) - sum;
        }
        int piv = i;
        // The strict comparison keeps the first of equal magnitudes. A NaN met later is not
        // chosen, and one already at row i stays, as every comparison with it is false.
        for (int r = i + 1; r <= n; r++)
            if (std::fabs(v[static_cast<std::size_t>(r)]) > std::fabs(v[static_cast<std::size_t>(piv)])) piv = r;
        // Only an exact zero is singular; there is no tolerance as in trigGauss. The step in the
        // message counts from 0.
        if (v[static_cast<std::size_t>(piv)] == 0.0) {
            std::fprintf(stderr, "Matrice singulière : pivot nul à l'étape %d.\n", i - 1);
            liberer(W);
            liberer(L);
            liberer(U);
            return nullptr;
        }
        for (int j = 1; j <= n; j++) {
            double t = litMath(i, j, W);
            ecritMath(i, j, litMath(piv, j, W), W);
            ecritMath(piv, j, t, W);
        }
        // Only the columns before i are exchanged: L's unit diagonal must stay in place, and
        // column i is not computed yet.
        for (int k = 1; k < i; k++) {
            double t = litMath(i, k, L);
            ecritMath(i, k, litMath(piv, k, L), L);
            ecritMath(piv, k, t, L);
        }
        std::swap(p[static_cast<std::size_t>(i - 1)], p[static_cast<std::size_t>(piv - 1)]);
        for (int j = i; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + litMath(i, k, L) * litMath(k, j, U);
            ecritMath(i, j, litMath(i, j, W) - sum, U);
        }
        for (int j = i + 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + litMath(j, k, L) * litMath(k, i, U);
            ecritMath(j, i, (litMath(j, i, W) - sum) / litMath(i, i, U), L);
        }
    }
    liberer(W);
    // perm is written only on success, and perm[i] is the row of A that ends up as row i. For A =
    // [0 1; 2 3], perm is (1, 0), L the identity and U = [2 3; 0 1].
    for (int i = 0; i < n; i++) perm[i] = p[static_cast<std::size_t>(i)];
    return pair(L, U);
}

matrice *resolutionLUPivot2(matricePair LU, const int *perm, const matrice *b) {
    const matrice *L = LU[0], *U = LU[1];
    if (!reference::isTriangInf(L)) {
        err("L n'est pas triangulaire inférieure.\n");
        return nullptr;
    }
    int n = L->size_y;
    if (U->size_x != n || U->size_y != n) {
        err("L et U ne sont pas deux matrices carrées du même ordre.\n");
        return nullptr;
    }
    if (!reference::isTriangSup(U)) err("L n'est pas triangulaire supérieure.\n");
    std::vector<int> vu(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; i++) {
        // The range test comes first because perm[i] then indexes vu. The post-increment gives 0
        // at the first sight of a row and 1 at the second, so perm = (0, 0) is refused at i = 1.
        if (perm[i] < 0 || perm[i] >= n || vu[static_cast<std::size_t>(perm[i])]++) {
            std::fprintf(stderr, "perm n'est pas une permutation des lignes 0 à %d.\n", n - 1);
            return nullptr;
        }
    }
    // Stricter than rhsOk: a b longer than n is refused too, since perm covers exactly n rows.
    if (b->size_y != n) {
        err("L et b n'ont pas le même nombre de lignes.\n");
        return nullptr;
    }
    if (b->size_x == 0) {
        err("b n'a aucune colonne.\n");
        return nullptr;
    }
    // Both substitutions stay quiet: the shapes are checked, and U's
    // warning, if any, was written once above.
    matrice *x = nouvelle(b->size_x, n, 0.0);
    matrice *Pb = nouvelle(1, n, 0.0);
    for (int j = 0; j < b->size_x; j++) {
        // b's rows take the order the factorisation gave A's: with perm = (1, 0), a column (5, 7)
        // is solved as (7, 5).
        for (int i = 0; i < n; i++) ecrit(0, i, lit(j, perm[i], b), Pb);
        matrice *y = reference::solinf(L, Pb);
        matrice *xj = nouvelle(1, n, 0.0);
        for (int r = n - 1; r >= 0; r--) {
            double sum = 0.0;
            for (int c = r + 1; c < n; c++) sum = sum + lit(c, r, U) * lit(0, c, xj);
            ecrit(0, r, (lit(0, r, y) - sum) / lit(r, r, U), xj);
        }
        for (int i = 0; i < n; i++) ecrit(j, i, lit(0, i, xj), x);
        liberer(y);
        liberer(xj);
    }
    liberer(Pb);
    return x;
}

matrice *resolutionLUPivot(const matrice *A, const matrice *b) {
    if (!carree(A)) {
        err("A non carrée\n");
        return nullptr;
    }
    // The shapes are checked before factorising, so a wrong b is reported even when A is singular,
    // and no factors have to be released.
    if (b->size_y != A->size_x) {
        err("A et b n'ont pas le même nombre de lignes.\n");
        return nullptr;
    }
    if (b->size_x == 0) {
        err("b n'a aucune colonne.\n");
        return nullptr;
    }
    std::vector<int> perm(static_cast<std::size_t>(A->size_x));
    matricePair LU = reference::FactLUPivot(A, perm.data());
    if (LU == nullptr) return nullptr;
    matrice *x = reference::resolutionLUPivot2(LU, perm.data(), b);
    freePair(LU);
    return x;
}

// The inverse of P*A by the straightforward inverse, its column i becoming
// column perm[i].
matrice *inversePivot(const matrice *A) {
    if (!carree(A)) {
        err("Matrice non carrée");
        return nullptr;
    }
    int n = A->size_x;
    std::vector<int> perm(static_cast<std::size_t>(n));
    matricePair LU = reference::FactLUPivot(A, perm.data());
    if (LU == nullptr) return nullptr;
    freePair(LU);
    matrice *res = nouvelle(n, n, 0.0);
    if (n == 0) return res;
    matrice *PA = nouvelle(n, n, 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) ecrit(j, i, lit(j, perm[static_cast<std::size_t>(i)], A), PA);
    matrice *X = reference::inverse(PA);
    for (int i = 0; i < n; i++)
        for (int r = 0; r < n; r++) ecrit(perm[static_cast<std::size_t>(i)], r, lit(i, r, X), res);
    liberer(PA);
    liberer(X);
    return res;
}

}  // namespace reference
