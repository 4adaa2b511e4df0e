// solveurs kernels: triangular solves, with one right-hand side or many.
//
// Order kept: each entry's sum starts at +0.0 and takes its terms in
// increasing column index, each a rounded product then a rounded add; the
// entry is (b - sum) / diagonal. The forward solve of one right-hand side
// accumulates the sums of all later rows at once, column by column, which
// gives each sum the same terms in the same order. The back solve cannot:
// row y's first term needs the entry just solved, so it is one dot product
// per row. With many right-hand sides, the sums of LARG of them go side by
// side in vectors instead.

void descente(int n, double *const *L, const double *b, double *res) {
    for (int x = 0; x < n; x++) {
        const double *l = L[x];
        const double r = (b[x] - res[x]) / l[x];
        res[x] = r;
        for (int y = x + 1; y < n; y++) res[y] = res[y] + l[y] * r;
    }
}

void remontee(int n, double *const *U, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + U[x][y] * res[x];
        res[y] = (b[y] - sum) / U[y][y];
    }
}

void remonteeTransposee(int n, double *const *B, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        const double *u = B[y];  // row y of the transpose
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + u[x] * res[x];
        res[y] = (b[y] - sum) / u[y];
    }
}

// Right-hand sides side by side: R[x * ld + i] is entry x of right-hand side
// i, for LARG of them from i0. Row y is solved from the terms k in
// [debut, fin) ascending (the caller drops only terms that are exact
// zeros added to a +0.0 sum), then divided by the diagonal T(y,y).
constexpr int LARG = 32;

__attribute__((always_inline)) inline void ligneMulti(double *const *T, int y, int debut, int fin, const double *R,
                                                      int ld, int i0, const double *b, double *dest) {
    v4 s[LARG / 4];
    for (int v = 0; v < LARG / 4; v++) s[v] = diffuser(0.0);
    for (int k = debut; k < fin; k++) {
        const v4 t = diffuser(T[k][y]);
        const double *rk = R + static_cast<long>(k) * ld + i0;
        for (int v = 0; v < LARG / 4; v++) s[v] = s[v] + t * charger(rk + 4 * v);
    }
    const v4 d = diffuser(T[y][y]);
    for (int v = 0; v < LARG / 4; v++) ranger(dest + 4 * v, (charger(b + 4 * v) - s[v]) / d);
}

// The inverse from the LU factors: column i is the solution for the i-th
// unit vector. With a finite L, the forward solve of unit vector i gives
// +0.0 above row i and its sums take only zero products before the term
// k = i, so those terms are left out; they change no bit.
void inverserLU(int n, double *const *L, double *const *U, double *const *final, bool Lfini) {
    const int ld = ((n + LARG - 1) / LARG) * LARG;
    const long taille = static_cast<long>(n) * ld;
    double *E = static_cast<double *>(__builtin_malloc(sizeof(double) * (taille > 0 ? taille : 1)));
    double *Y = static_cast<double *>(__builtin_malloc(sizeof(double) * (taille > 0 ? taille : 1)));
    double *X = static_cast<double *>(__builtin_malloc(sizeof(double) * (taille > 0 ? taille : 1)));
    for (long e = 0; e < taille; e++) E[e] = 0.0;
    for (int i = 0; i < n; i++) E[static_cast<long>(i) * ld + i] = 1.0;
    for (int i0 = 0; i0 < ld; i0 += LARG) {
        const int saut = Lfini ? minimum(i0, n) : 0;
        for (int y = 0; y < n; y++) {
            const int debut = minimum(saut, y);
            if (Lfini && y < i0) {
                for (int v = 0; v < LARG; v++) Y[static_cast<long>(y) * ld + i0 + v] = 0.0;
                continue;
            }
            ligneMulti(L, y, debut, y, Y, ld, i0, E + static_cast<long>(y) * ld + i0, Y + static_cast<long>(y) * ld + i0);
        }
        for (int y = n - 1; y >= 0; y--)
            ligneMulti(U, y, y + 1, n, X, ld, i0, Y + static_cast<long>(y) * ld + i0, X + static_cast<long>(y) * ld + i0);
    }
    for (int i = 0; i < n; i++)
        for (int y = 0; y < n; y++) final[i][y] = X[static_cast<long>(y) * ld + i];
    __builtin_free(E);
    __builtin_free(Y);
    __builtin_free(X);
}
