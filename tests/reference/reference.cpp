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
#include <utility>
#include <vector>

namespace reference {
namespace {

void err(const char *s) { std::fputs(s, stderr); }

bool rhsOk(int n, const matrice *b) {
    if (b->size_x == 0) {
        err("b n'a aucune colonne.\n");
        return false;
    }
    return b->size_y >= n;
}

matricePair pair(matrice *a, matrice *b) {
    auto p = static_cast<matricePair>(std::malloc(2 * sizeof(matrice *)));
    p[0] = a;
    p[1] = b;
    return p;
}

}  // namespace

void freePair(matricePair p) {
    if (p == nullptr) return;
    freeMatrice(p[0]);
    freeMatrice(p[1]);
    std::free(p);
}

int isTriangInf(const matrice *m) {
    if (!isSquare(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++)
            if (y < x && get(x, y, m) != 0.0) return 0;
    return 1;
}

int isTriangSup(const matrice *m) {
    if (!isSquare(m)) return 0;
    for (int x = 0; x < m->size_x; x++)
        for (int y = 0; y < m->size_y; y++)
            if (y > x && get(x, y, m) != 0.0) return 0;
    return 1;
}

matrice *transpose(const matrice *A) {
    matrice *B = constructMatrice(A->size_y, A->size_x, 0.0);
    for (int x = 0; x < A->size_y; x++)
        for (int y = 0; y < A->size_x; y++) set(x, y, get(y, x, A), B);
    return B;
}

matrice *multiply(const matrice *A, const matrice *B) {
    matrice *res = constructMatrice(B->size_x, A->size_y, 0.0);
    for (int x = 0; x < res->size_x; x++)
        for (int y = 0; y < res->size_y; y++)
            for (int k = 0; k < A->size_x; k++) {
                double s = get(x, y, res);
                double a = get(k, y, A);
                double b = get(x, k, B);
                set(x, y, s + a * b, res);
            }
    return res;
}

matrice *solinf(const matrice *L, const matrice *b) {
    if (!reference::isTriangInf(L)) {
        err("L n'est pas triangulaire inférieure.\n");
        return nullptr;
    }
    if (L->size_y != b->size_y) err("L et b n'ont pas le même nombre de lignes.\n");
    if (!rhsOk(L->size_y, b)) return nullptr;
    int n = L->size_y;
    matrice *res = constructMatrice(1, n, 0.0);
    for (int y = 0; y < n; y++) {
        double sum = 0.0;
        for (int x = 0; x < y; x++) sum = sum + L->values[x][y] * res->values[0][x];
        res->values[0][y] = (b->values[0][y] - sum) / L->values[y][y];
    }
    return res;
}

matrice *solsup(const matrice *L, const matrice *b) {
    if (!reference::isTriangSup(L)) err("L n'est pas triangulaire supérieure.\n");
    if (L->size_y != b->size_y) err("L et b n'ont pas le même nombre de lignes.\n");
    if (!isSquare(L)) return nullptr;
    if (!rhsOk(L->size_y, b)) return nullptr;
    int n = L->size_y;
    matrice *res = constructMatrice(1, n, 0.0);
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < L->size_x; x++) sum = sum + L->values[x][y] * res->values[0][x];
        res->values[0][y] = (b->values[0][y] - sum) / L->values[y][y];
    }
    return res;
}

matrice *Cholesky(const matrice *B) {
    matrice *A = copy(B);
    int n = A->size_x;
    for (int j = 1; j <= n; j++) {
        for (int k = 1; k <= j - 1; k++) {
            double ajj = getMath(j, j, A);
            double ajk = getMath(j, k, A);
            setMath(j, j, ajj - ajk * ajk, A);
        }
        setMath(j, j, std::sqrt(getMath(j, j, A)), A);
        for (int i = j + 1; i <= n; i++) {
            for (int k = 1; k <= j - 1; k++) {
                double aij = getMath(i, j, A);
                double ajk = getMath(j, k, A);
                double aik = getMath(i, k, A);
                setMath(i, j, aij - ajk * aik, A);
            }
            double aij = getMath(i, j, A);
            double ajj = getMath(j, j, A);
            setMath(i, j, aij / ajj, A);
        }
    }
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) set(i, j, 0.0, A);
    return A;
}

matrice *ResolutionCholesky(const matrice *A, const matrice *b) {
    matrice *B = reference::Cholesky(A);
    matrice *Bt = reference::transpose(B);
    matrice *y = reference::solinf(B, b);
    matrice *res = y != nullptr ? reference::solsup(Bt, y) : nullptr;
    freeMatrice(B);
    freeMatrice(Bt);
    freeMatrice(y);
    return res;
}

matricePair FactLU(const matrice *A) {
    int n = A->size_x;
    matrice *L = id(n);
    matrice *U = constructMatrice(n, n, 0.0);
    for (int i = 1; i <= n - 1; i++) {
        for (int j = i; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + getMath(i, k, L) * getMath(k, j, U);
            setMath(i, j, getMath(i, j, A) - sum, U);
        }
        for (int j = i + 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + getMath(j, k, L) * getMath(k, i, U);
            setMath(j, i, (getMath(j, i, A) - sum) / getMath(i, i, U), L);
        }
    }
    double sum = 0.0;
    for (int k = 1; k <= n - 1; k++) sum = sum + getMath(n, k, L) * getMath(k, n, U);
    setMath(n, n, getMath(n, n, A) - sum, U);
    return pair(L, U);
}

matrice *resolutionLU2(matricePair facto, const matrice *b) {
    matrice *y = reference::solinf(facto[0], b);
    if (y == nullptr) return nullptr;
    matrice *res = reference::solsup(facto[1], y);
    freeMatrice(y);
    return res;
}

matrice *resolutionLU(const matrice *A, const matrice *b) {
    matricePair facto = reference::FactLU(A);
    matrice *res = reference::resolutionLU2(facto, b);
    freePair(facto);
    return res;
}

matrice *inverse(const matrice *A) {
    if (!isSquare(A)) {
        err("Matrice non carrée");
        return nullptr;
    }
    int n = A->size_x;
    matricePair facto = reference::FactLU(A);
    matrice *b = constructMatrice(1, n, 0.0);
    matrice *final = constructMatrice(A->size_x, A->size_y, 0.0);
    for (int i = 0; i < n; i++) {
        resetMatrice(b, 0.0);
        set(0, i, 1.0, b);
        matrice *res = reference::resolutionLU2(facto, b);
        for (int j = 0; j < n; j++) set(i, j, get(0, j, res), final);
        freeMatrice(res);
    }
    freePair(facto);
    freeMatrice(b);
    return final;
}

matricePair trigGauss(const matrice *A0, const matrice *b0) {
    if (!isSquare(A0)) err("A non carrée\n");
    if (A0->size_y != b0->size_y) err("A et b n'ont pas le même nombre de lignes.\n");
    matrice *A = copy(A0);
    matrice *b = copy(b0);
    double eps = 0.001;
    int n = A->size_x;
    if (n >= 2) {
        if (b->size_x == 0) err("b n'a aucune colonne.\n");
        if (b->size_x == 0 || A->size_y < n || b->size_y < n) {
            freeMatrice(A);
            freeMatrice(b);
            return nullptr;
        }
    }
    double **a = A->values;  // a[j-1][i-1] is A(i,j)
    double *v = n >= 2 ? b->values[0] : nullptr;
    for (int k = 1; k <= n - 1; k++) {
        if (std::fabs(a[k - 1][k - 1]) < eps) {
            err("Pivot nul");
            freeMatrice(A);
            freeMatrice(b);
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
    if (!isSquare(A)) {
        err("A non carrée\n");
        return nullptr;
    }
    int n = A->size_x;
    matrice *W = copy(A);
    matrice *L = id(n);
    matrice *U = constructMatrice(n, n, 0.0);
    std::vector<int> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) p[static_cast<std::size_t>(i)] = i;
    for (int i = 1; i <= n; i++) {
        std::vector<double> v(static_cast<std::size_t>(n) + 1);
        for (int r = i; r <= n; r++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + getMath(r, k, L) * getMath(k, i, U);
            v[static_cast<std::size_t>(r)] = getMath(r, i, W) - sum;
        }
        int piv = i;
        for (int r = i + 1; r <= n; r++)
            if (std::fabs(v[static_cast<std::size_t>(r)]) > std::fabs(v[static_cast<std::size_t>(piv)])) piv = r;
        if (v[static_cast<std::size_t>(piv)] == 0.0) {
            std::fprintf(stderr, "Matrice singulière : pivot nul à l'étape %d.\n", i - 1);
            freeMatrice(W);
            freeMatrice(L);
            freeMatrice(U);
            return nullptr;
        }
        for (int j = 1; j <= n; j++) {
            double t = getMath(i, j, W);
            setMath(i, j, getMath(piv, j, W), W);
            setMath(piv, j, t, W);
        }
        for (int k = 1; k < i; k++) {
            double t = getMath(i, k, L);
            setMath(i, k, getMath(piv, k, L), L);
            setMath(piv, k, t, L);
        }
        std::swap(p[static_cast<std::size_t>(i - 1)], p[static_cast<std::size_t>(piv - 1)]);
        for (int j = i; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + getMath(i, k, L) * getMath(k, j, U);
            setMath(i, j, getMath(i, j, W) - sum, U);
        }
        for (int j = i + 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= i - 1; k++) sum = sum + getMath(j, k, L) * getMath(k, i, U);
            setMath(j, i, (getMath(j, i, W) - sum) / getMath(i, i, U), L);
        }
    }
    freeMatrice(W);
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
        if (perm[i] < 0 || perm[i] >= n || vu[static_cast<std::size_t>(perm[i])]++) {
            std::fprintf(stderr, "perm n'est pas une permutation des lignes 0 à %d.\n", n - 1);
            return nullptr;
        }
    }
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
    matrice *x = constructMatrice(b->size_x, n, 0.0);
    matrice *Pb = constructMatrice(1, n, 0.0);
    for (int j = 0; j < b->size_x; j++) {
        for (int i = 0; i < n; i++) set(0, i, get(j, perm[i], b), Pb);
        matrice *y = reference::solinf(L, Pb);
        matrice *xj = constructMatrice(1, n, 0.0);
        for (int r = n - 1; r >= 0; r--) {
            double sum = 0.0;
            for (int c = r + 1; c < n; c++) sum = sum + get(c, r, U) * get(0, c, xj);
            set(0, r, (get(0, r, y) - sum) / get(r, r, U), xj);
        }
        for (int i = 0; i < n; i++) set(j, i, get(0, i, xj), x);
        freeMatrice(y);
        freeMatrice(xj);
    }
    freeMatrice(Pb);
    return x;
}

matrice *resolutionLUPivot(const matrice *A, const matrice *b) {
    if (!isSquare(A)) {
        err("A non carrée\n");
        return nullptr;
    }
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
    if (!isSquare(A)) {
        err("Matrice non carrée");
        return nullptr;
    }
    int n = A->size_x;
    std::vector<int> perm(static_cast<std::size_t>(n));
    matricePair LU = reference::FactLUPivot(A, perm.data());
    if (LU == nullptr) return nullptr;
    freePair(LU);
    matrice *res = constructMatrice(n, n, 0.0);
    if (n == 0) return res;
    matrice *PA = constructMatrice(n, n, 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) set(j, i, get(j, perm[static_cast<std::size_t>(i)], A), PA);
    matrice *X = reference::inverse(PA);
    for (int i = 0; i < n; i++)
        for (int r = 0; r < n; r++) set(perm[static_cast<std::size_t>(i)], r, get(i, r, X), res);
    freeMatrice(PA);
    freeMatrice(X);
    return res;
}

}  // namespace reference
