// solveurs kernels: blocked LU, Cholesky and Gaussian elimination.
//
// Each is the right-looking blocked form of the straightforward loop: the
// columns are taken NB at a time; the block's panel (and, for LU and the
// elimination, its block row) is done cell by cell with the terms of the
// block in ascending order, then every cell right and below receives the
// block's terms at once through gemm. A cell thus still receives its terms
// in ascending k, each term a rounded product then a rounded add or
// subtract, and is finished (subtracted from A, divided by the pivot, rooted)
// exactly when the straightforward loop finishes it.
//
//        p     q
//     +--+-----+--------+
//     |  |     |        |     [p, q): the block's columns and rows
//   p +--+-----+--------+
//     |  |diag | block  |     block row: rows [p, q), columns [q, n)
//   q |  +-----+--------+
//     |  |panel| trail- |     trailing: rows and columns [q, n), updated
//     |  |     |  ing   |     by gemm with the panel and the block row
//     +--+-----+--------+

constexpr int NB = 48;

// --- LU ----------------------------------------------------------------------
// W holds the sums S(r,c) = sum over k < min(r,c) of L(r,k) U(k,c) (from
// +0.0) until the cell is finished: U(r,c) = A(r,c) - S for r <= c,
// L(r,c) = (A(r,c) - S) / U(c,c) for r > c.

inline void luPanneau(int n, int p, int q, double *const *A, double *const *W) {
    for (int k = p; k < q; k++) {
        for (int c = k; c < q; c++) W[c][k] = A[c][k] - W[c][k];
        const double pivot = W[k][k];
        double *lk = W[k];
        const double *ak = A[k];
        for (int r = k + 1; r < n; r++) lk[r] = (ak[r] - lk[r]) / pivot;
        for (int c = k + 1; c < q; c++) {
            const double u = W[c][k];
            double *wc = W[c];
            for (int r = k + 1; r < n; r++) wc[r] = wc[r] + lk[r] * u;
        }
    }
}

inline void luLigneBloc(int n, int p, int q, double *const *A, double *const *W) {
    for (int c = q; c < n; c++) {
        double *wc = W[c];
        const double *ac = A[c];
        for (int k = p; k < q; k++) {
            wc[k] = ac[k] - wc[k];
            const double u = wc[k];
            const double *lk = W[k];
            for (int r = k + 1; r < q; r++) wc[r] = wc[r] + lk[r] * u;
        }
    }
}

void factoriserLU(int n, double *const *A, double *const *W) {
    double *tampon = static_cast<double *>(__builtin_malloc(sizeof(double) * tailleTampon(n, NB)));
    for (int p = 0; p < n; p += NB) {
        const int q = minimum(p + NB, n);
        luPanneau(n, p, q, A, W);
        luLigneBloc(n, p, q, A, W);
        if (q < n)
            gemm<false>(n - q, n - q, q - p, Vue{W, q, p, false}, Vue{W, p, q, false}, Vue{W, q, q, false}, false,
                        tampon);
    }
    __builtin_free(tampon);
}

// --- Cholesky ------------------------------------------------------------------
// In place on the leading n x n block: each cell on or below the diagonal
// takes A(i,j) - L(j,k) L(i,k) for k ascending, written back each time;
// then the root of the diagonal and one division of the cells below it.
// Tiles of the trailing update that cross the diagonal also write above
// it; those cells are set to 0.0 at the end, as the loop sets them.

inline void choleskyPanneau(int n, int p, int q, double *const *A) {
    for (int j = p; j < q; j++) {
        double *cj = A[j];
        for (int k = p; k < j; k++) {
            const double *ck = A[k];
            const double ljk = ck[j];
            for (int i = j; i < n; i++) cj[i] = cj[i] - ljk * ck[i];
        }
        cj[j] = __builtin_sqrt(cj[j]);
        const double d = cj[j];
        for (int i = j + 1; i < n; i++) cj[i] = cj[i] / d;
    }
}

void factoriserCholesky(int n, double *const *A) {
    double *tampon = static_cast<double *>(__builtin_malloc(sizeof(double) * tailleTampon(n, NB)));
    for (int p = 0; p < n; p += NB) {
        const int q = minimum(p + NB, n);
        choleskyPanneau(n, p, q, A);
        // C(i,j) -= L(i,k) * L(j,k): B is the panel read transposed.
        if (q < n)
            gemm<true>(n - q, n - q, q - p, Vue{A, q, p, false}, Vue{A, q, p, true}, Vue{A, q, q, false}, true,
                       tampon);
    }
    __builtin_free(tampon);
    for (int j = 1; j < n; j++)
        for (int i = 0; i < j; i++) A[j][i] = 0.0;
}

// --- Gaussian elimination --------------------------------------------------------
// Step k: c = A(i,k) / A(k,k) for each row i > k, then A(i,j) - A(k,j) c for
// j > k. The multipliers wait in column k (below the diagonal) until the
// end, where they become exactly 0.0; the right-hand side takes them then,
// row by row in ascending k, as the loop gives it b(i) - b(k) c.

inline int gaussPanneau(int n, int p, int q, double *const *A, double eps) {
    for (int k = p; k < q; k++) {
        double *ck = A[k];
        const double pivot = ck[k];
        if (k + 1 < n && __builtin_fabs(pivot) < eps) return k;
        for (int i = k + 1; i < n; i++) ck[i] = ck[i] / pivot;
        for (int j = k + 1; j < q; j++) {
            double *cj = A[j];
            const double akj = cj[k];
            for (int i = k + 1; i < n; i++) cj[i] = cj[i] - akj * ck[i];
        }
    }
    return -1;
}

inline void gaussLigneBloc(int n, int p, int q, double *const *A) {
    for (int j = q; j < n; j++) {
        double *cj = A[j];
        for (int k = p; k < q; k++) {
            const double akj = cj[k];
            const double *ck = A[k];
            for (int i = k + 1; i < q; i++) cj[i] = cj[i] - akj * ck[i];
        }
    }
}

int eliminer(int n, double *const *A, double *b, double eps) {
    double *tampon = static_cast<double *>(__builtin_malloc(sizeof(double) * tailleTampon(n, NB)));
    int nul = -1;
    for (int p = 0; p < n && nul < 0; p += NB) {
        const int q = minimum(p + NB, n);
        nul = gaussPanneau(n, p, q, A, eps);
        if (nul >= 0) break;
        gaussLigneBloc(n, p, q, A);
        if (q < n)
            gemm<true>(n - q, n - q, q - p, Vue{A, q, p, false}, Vue{A, p, q, false}, Vue{A, q, q, false}, false,
                       tampon);
    }
    __builtin_free(tampon);
    if (nul >= 0) return nul;
    for (int k = 0; k + 1 < n; k++) {
        const double *ck = A[k];
        for (int i = k + 1; i < n; i++) b[i] = b[i] - b[k] * ck[i];
    }
    for (int k = 0; k + 1 < n; k++)
        for (int i = k + 1; i < n; i++) A[k][i] = 0.0;
    return -1;
}
