// solveurs kernels: recursive LU, Cholesky and Gaussian elimination.
//
// Each is a recursive blocked form of the straightforward loop. The columns
// [p, q) are split at m; the left half is done first, then every cell of the
// right half receives the left half's terms at once (through gemm, or a
// triangular update for the rows of the left half), then the right half is
// done. A cell thus still receives its terms in ascending k, each a rounded
// product then a rounded add or subtract, and is finished (subtracted from
// A, divided by its pivot, rooted) exactly when the straightforward loop
// finishes it. Below FEUILLE columns the loop itself runs.
//
//          p     m     q
//        p +-----+-----+
//          | left| T   |    T: rows [p, m) of the right half
//        m |     +-----+
//          | half| G   |    G: rows [m, n) of the right half, by gemm
//          |     |     |
//          +-----+-----+

constexpr int FEUILLE = 16;

inline int milieu(int p, int q) { return p + ((q - p + 2 * FEUILLE - 1) / (2 * FEUILLE)) * FEUILLE; }

// The rows below a leaf's diagonal block go sixteen at a time, four vectors
// a column. A block sees the leaf's columns through col(k), a pointer to its
// first row in column k: in place, or, for the last rows of a panel when
// fewer than sixteen remain, in a local copy padded with zeros, so that
// those rows take the same vector path (a cell's operations do not depend
// on the path; the padding's results are never stored back).
struct Lignes16 {
    double *const *cols;
    int r;
    double *col(int k) const { return cols[k] + r; }
};

struct Locales16 {
    double (*loc)[16];
    int p;
    double *col(int k) const { return loc[k - p]; }
};

// f(block, first row, rows) for the rows [r0, r1) of the columns [p, q)
// (at most FEUILLE of them), sixteen at a time.
template <typename F>
inline void parBlocs16(double *const *cols, int p, int q, int r0, int r1, F f) {
    int r = r0;
    for (; r + 16 <= r1; r += 16) f(Lignes16{cols, r}, r, 16);
    const int h = r1 - r;
    if (h <= 0) return;
    double loc[FEUILLE][16];
    for (int c = p; c < q; c++)
        for (int i = 0; i < 16; i++) loc[c - p][i] = i < h ? cols[c][r + i] : 0.0;
    f(Locales16{loc, p}, r, h);
    for (int c = p; c < q; c++)
        for (int i = 0; i < h; i++) cols[c][r + i] = loc[c - p][i];
}

// Rows [r0, r1) below the diagonal block [p, q) of a leaf whose terms are
// subtracted from the cell (Cholesky, the elimination): column j of a row
// takes the terms k in [p, j) in ascending order, each the cell minus
// coef(k, j) times the row's finished cell of column k, and is then
// divided by A(j, j).
template <typename Coef>
inline void dessousSoustrait(double *const *A, int p, int q, int r0, int r1, Coef coef) {
    parBlocs16(A, p, q, r0, r1, [&](const auto &b, int, int) {
        for (int j = p; j < q; j++) {
            double *cj = b.col(j);
            v4 a[4];
            for (int v = 0; v < 4; v++) a[v] = charger(cj + 4 * v);
            for (int k = p; k < j; k++) {
                const v4 l = diffuser(coef(k, j));
                const double *ck = b.col(k);
                for (int v = 0; v < 4; v++) a[v] = a[v] - l * charger(ck + 4 * v);
            }
            const v4 d = diffuser(A[j][j]);
            for (int v = 0; v < 4; v++) ranger(cj + 4 * v, a[v] / d);
        }
    });
}

// The recursion shared by LU and the elimination, both of which finish a
// block row before the rows below it take the left half's terms. `a`
// gives the leaves (feuille: the columns [p, q) of a narrow panel, with -1
// or the first null pivot; ligneBlocFeuille: the rows [p, q) of columns
// [c0, c1)); Soustraire says whether a term is added to a separate sum (LU)
// or subtracted from the cell (elimination).
template <bool Soustraire, typename Algo>
void ligneBlocRecursif(Algo &a, double *const *W, int p, int q, int c0, int c1) {
    if (q - p <= FEUILLE) {
        a.ligneBlocFeuille(p, q, c0, c1);
        return;
    }
    const int m = milieu(p, q);
    ligneBlocRecursif<Soustraire>(a, W, p, m, c0, c1);
    gemm<Soustraire>(q - m, c1 - c0, m - p, Vue{W, m, p, false}, Vue{W, p, c0, false}, Vue{W, m, c0, false}, false,
                     a.tampon);
    ligneBlocRecursif<Soustraire>(a, W, m, q, c0, c1);
}

// Columns [p, q), rows [p, n), every term k < p already in.
template <bool Soustraire, typename Algo>
int panneauRecursif(Algo &a, double *const *W, int p, int q) {
    if (q - p <= FEUILLE) return a.feuille(p, q);
    const int m = milieu(p, q);
    const int nul = panneauRecursif<Soustraire>(a, W, p, m);
    if (nul >= 0) return nul;
    ligneBlocRecursif<Soustraire>(a, W, p, m, m, q);
    gemm<Soustraire>(a.n - m, q - m, m - p, Vue{W, m, p, false}, Vue{W, p, m, false}, Vue{W, m, m, false}, false,
                     a.tampon);
    return panneauRecursif<Soustraire>(a, W, m, q);
}

// --- LU ----------------------------------------------------------------------
// W holds the sums S(r,c) = sum over k < min(r,c) of L(r,k) U(k,c) (from
// +0.0) until the cell is finished: U(r,c) = A(r,c) - S for r <= c,
// L(r,c) = (A(r,c) - S) / U(c,c) for r > c.
//
// The rows of A are read as the factorisation sees them: directly, or, with
// partial pivoting, through the permutation found so far (row r of P*A is
// row perm[r] of A). A is never written, so pivoting needs no copy of it:
// every cell of A is read once, after the exchanges that move its row.

struct LignesDirectes {
    static constexpr bool permutees = false;
    double operator()(const double *col, int r) const { return col[r]; }
    v4 quatre(const double *col, int r) const { return charger(col + r); }
};

struct LignesPermutees {
    static constexpr bool permutees = true;
    int *perm;  // the pivoting writes it as it exchanges rows
    double operator()(const double *col, int r) const { return col[perm[r]]; }
    v4 quatre(const double *col, int r) const {
        return v4{col[perm[r]], col[perm[r + 1]], col[perm[r + 2]], col[perm[r + 3]]};
    }
};

template <typename Lignes>
struct LUDe {
    int n;
    double *const *A;
    double *const *W;
    Tampon tampon;
    Lignes a;

    // The leaf: its diagonal block cell by cell, then the rows below it
    // column by column, sixteen rows at a time. Row r of column c takes
    // the terms k in [p, c) in ascending order either way.
    int feuille(int p, int q) {
        for (int k = p; k < q; k++) {
            for (int c = k; c < q; c++) W[c][k] = a(A[c], k) - W[c][k];
            const double pivot = W[k][k];
            for (int r = k + 1; r < q; r++) W[k][r] = (a(A[k], r) - W[k][r]) / pivot;
            for (int c = k + 1; c < q; c++)
                for (int r = k + 1; r < q; r++) W[c][r] = W[c][r] + W[k][r] * W[c][k];
        }
        dessous(p, q, q, n);
        return -1;
    }

    // The sums of the block's sixteen rows of column c, each from W's cell
    // on, taking the leaf's terms k in [p, c) in ascending order.
    template <typename Bloc>
    void sommes16(const Bloc &b, int p, int c, v4 s[4]) const {
        const double *wc = W[c], *sc = b.col(c);
        for (int v = 0; v < 4; v++) s[v] = charger(sc + 4 * v);
        for (int k = p; k < c; k++) {
            const v4 u = diffuser(wc[k]);
            const double *ck = b.col(k);
            for (int v = 0; v < 4; v++) s[v] = s[v] + charger(ck + 4 * v) * u;
        }
    }

    // Rows [r, r + h) of column c of A (h <= 16), padded with zeros.
    void seizeDeA(const double *ac, int r, int h, v4 l[4]) const {
        if (h == 16) {
            for (int v = 0; v < 4; v++) l[v] = a.quatre(ac, r + 4 * v);
            return;
        }
        double t[16];
        for (int i = 0; i < 16; i++) t[i] = i < h ? a(ac, r + i) : 0.0;
        for (int v = 0; v < 4; v++) l[v] = charger(t + 4 * v);
    }

    // Rows [r0, r1) below a leaf's diagonal block, sixteen at a time.
    void dessous(int p, int q, int r0, int r1) {
        parBlocs16(W, p, q, r0, r1, [&](const auto &b, int r, int h) {
            for (int c = p; c < q; c++) {
                v4 s[4], l[4];
                sommes16(b, p, c, s);
                seizeDeA(A[c], r, h, l);
                const v4 pivot = diffuser(W[c][c]);
                for (int v = 0; v < 4; v++) ranger(b.col(c) + 4 * v, (l[v] - s[v]) / pivot);
            }
        });
    }

    // Rows [p, p + FEUILLE) of columns c..c+3 of A, one vector per row.
    void lignesDeA(int c, int p, v4 *lignes) const {
        if constexpr (Lignes::permutees) {
            for (int r = 0; r < FEUILLE; r++)
                lignes[r] = v4{a(A[c], p + r), a(A[c + 1], p + r), a(A[c + 2], p + r), a(A[c + 3], p + r)};
        } else {
            chargerLignes(A, c, p, FEUILLE / 4, lignes);
        }
    }

    // Columns [c0, c1) of the block row [p, q), four columns at a time, one
    // vector per row of the leaf (a full leaf is brought in and out by
    // transposing 4x4 blocks).
    void ligneBlocFeuille(int p, int q, int c0, int c1) {
        const int h = q - p;
        int c = c0;
        for (; h == FEUILLE && c + 4 <= c1; c += 4) {
            v4 w[FEUILLE], l[FEUILLE];
            chargerLignes(W, c, p, FEUILLE / 4, w);
            lignesDeA(c, p, l);
#pragma GCC unroll 16
            for (int k = 0; k < FEUILLE; k++) {
                w[k] = l[k] - w[k];
#pragma GCC unroll 16
                for (int r = k + 1; r < FEUILLE; r++) w[r] = w[r] + diffuser(W[p + k][p + r]) * w[k];
            }
            rangerLignes(W, c, p, FEUILLE / 4, w);
        }
        for (; c + 4 <= c1; c += 4) {
            v4 w[FEUILLE];
            for (int r = 0; r < h; r++) w[r] = v4{W[c][p + r], W[c + 1][p + r], W[c + 2][p + r], W[c + 3][p + r]};
            for (int k = 0; k < h; k++) {
                // cppcheck-suppress constStatement ; a vector expression, not an unused access
                w[k] = v4{a(A[c], p + k), a(A[c + 1], p + k), a(A[c + 2], p + k), a(A[c + 3], p + k)} - w[k];
                for (int r = k + 1; r < h; r++) w[r] = w[r] + diffuser(W[p + k][p + r]) * w[k];
            }
            for (int r = 0; r < h; r++)
                for (int j = 0; j < 4; j++) W[c + j][p + r] = w[r][j];
        }
        for (; c < c1; c++) {
            double *wc = W[c];
            for (int k = p; k < q; k++) {
                wc[k] = a(A[c], k) - wc[k];
                for (int r = k + 1; r < q; r++) wc[r] = wc[r] + W[k][r] * wc[k];
            }
        }
    }
};

using LU = LUDe<LignesDirectes>;


// --- LU with partial pivoting (after LAPACK's dgetrf2 and dlaswp) --------------
// The recursion of LU above, with a leaf that looks left: column c of the
// leaf first takes its rows of U (rows [p, c), from the terms of the leaf),
// then every row r >= c takes its terms k in [p, c) and becomes the
// candidate v_r = A(r,c) - S(r,c), exactly the difference that LU divides.
// The pivot is the first row of largest |v_r| (a comparison with NaN is
// false, so NaN is never chosen over row c); rows c and the pivot's are
// exchanged at once in the leaf's columns and in perm, through which A is
// read. The other columns take the exchanges when the recursion reaches
// them (the right half of a panel just before its update, the left half
// when the right half is done), as dgetrf2 applies them: no one reads them
// meanwhile, and every cell of W in rows >= c has received the same terms
// in every column, so the exchange leaves W as LU would have it for the
// exchanged matrix. The factors are those of LU for P*A, bit for bit.

// x[r] / d for r in [r0, r1), four at a time (each lane one division).
inline void diviser(double *x, int r0, int r1, double d) {
    const v4 dv = diffuser(d);
    int r = r0;
    for (; r + 4 <= r1; r += 4) ranger(x + r, charger(x + r) / dv);
    for (; r < r1; r++) x[r] = x[r] / d;
}

struct LUPivot : LUDe<LignesPermutees> {
    int *pivots;  // pivots[c]: the row exchanged with row c at step c
    // Where a step whose candidates are all exact zeros is noted, the
    // factorisation going on past it (as dgetrf does: no exchange, no
    // division, the column's zeros kept); null, it stops at that step.
    std::atomic<int> *premierNul = nullptr;

    // The candidates of column c: rows [c, n), terms [p, c); returns the
    // pivot row. Row c stays the pivot unless a later row is strictly
    // larger in magnitude, and then the first such row of the largest
    // magnitude wins. The sixteen lanes of the vector loop each keep the
    // first of their largest (a NaN never compares larger), the lanes are
    // merged by magnitude then row, and the rows past the last full
    // sixteen follow in order: the same row as one scan from the top.
    int candidats(int p, int c) {
        v4 plus[4], ligne[4];
        for (int v = 0; v < 4; v++) plus[v] = ligne[v] = diffuser(-1.0);
        parBlocs16(W, p, c + 1, c, n, [&](const auto &b, int r, int h) {
            v4 s[4], l[4];
            sommes16(b, p, c, s);
            seizeDeA(A[c], r, h, l);
            for (int v = 0; v < 4; v++) {
                const v4 cand = l[v] - s[v];
                ranger(b.col(c) + 4 * v, cand);
                const v4 ici = v4{0, 1, 2, 3} + diffuser(r + 4 * v);
                const i4 mieux = (valeurAbsolue(cand) > plus[v]) & (ici < diffuser(n));
                plus[v] = choisir(mieux, valeurAbsolue(cand), plus[v]);
                ligne[v] = choisir(mieux, ici, ligne[v]);
            }
        });
        double meilleur = -1.0;
        int piv = c;
        for (int v = 0; v < 4; v++)
            for (int l = 0; l < 4; l++) {
                const int ici = static_cast<int>(ligne[v][l]);
                if (ici >= 0 && (plus[v][l] > meilleur || (plus[v][l] == meilleur && ici < piv))) {
                    meilleur = plus[v][l];
                    piv = ici;
                }
            }
        // A NaN in row c: no comparison with it is true, so it stays.
        const double *wc = W[c];
        return wc[c] != wc[c] ? c : piv;
    }

    // The exchanges of steps [s0, s1), in order, in columns [c0, c1).
    void echangerColonnes(int s0, int s1, int c0, int c1) const {
        for (int j = c0; j < c1; j++) {
            double *w = W[j];
            for (int c = s0; c < s1; c++) {
                const int s = pivots[c];
                const double t = w[c];
                w[c] = w[s];
                w[s] = t;
            }
        }
    }

    int feuille(int p, int q) {
        for (int c = p; c < q; c++) {
            double *wc = W[c];
            for (int r = p; r < c; r++) {
                double sum = wc[r];
                for (int k = p; k < r; k++) sum = sum + W[k][r] * wc[k];
                wc[r] = a(A[c], r) - sum;
            }
            const int piv = candidats(p, c);
            if (wc[piv] == 0.0) {
                // Every candidate is zero, so piv is c itself.
                if (premierNul == nullptr) return c;
                int aucun = -1;
                premierNul->compare_exchange_strong(aucun, c, std::memory_order_relaxed);
                pivots[c] = c;
                continue;
            }
            pivots[c] = piv;
            echangerColonnes(c, c + 1, p, q);
            const int t = a.perm[c];
            a.perm[c] = a.perm[piv];
            a.perm[piv] = t;
            diviser(wc, c + 1, n, wc[c]);
        }
        return -1;
    }

    // Columns [p, q), rows [p, n): panneauRecursif with the exchanges.
    int panneau(int p, int q) {
        if (q - p <= FEUILLE) return feuille(p, q);
        const int m = milieu(p, q);
        int nul = panneau(p, m);
        if (nul >= 0) return nul;
        echangerColonnes(p, m, m, q);
        ligneBlocRecursif<false>(*this, W, p, m, m, q);
        gemm<false>(n - m, q - m, m - p, Vue{W, m, p, false}, Vue{W, p, m, false}, Vue{W, m, m, false}, false,
                    tampon);
        nul = panneau(m, q);
        if (nul >= 0) return nul;
        echangerColonnes(m, q, p, m);
        return -1;
    }
};


// --- Cholesky ------------------------------------------------------------------
// In place on the leading n x n block: each cell on or below the diagonal
// takes A(i,j) - L(j,k) L(i,k) for k ascending, written back each time;
// then the root of the diagonal and one division of the cells below it.
// No cell above the diagonal is written on the way (the updates' tiles
// across it store their lower cells alone); at the end those cells are set
// to 0.0, as the loop sets them, unless the caller keeps them.

struct Cholesky {
    int n;
    double *const *A;
    Tampon tampon;
    // Whether the cells above the diagonal become 0.0 (the interface's
    // Cholesky), or stay as they were (LAPACK's dpotrf, which never reads
    // nor writes them).
    bool effacer = true;

    void panneau(int p, int q) {
        if (q - p <= FEUILLE) {
            feuille(p, q);
            return;
        }
        const int m = milieu(p, q);
        panneau(p, m);
        // C(i,j) -= L(i,k) * L(j,k): B is the left half read transposed.
        gemm<true>(n - m, q - m, m - p, Vue{A, m, p, false}, Vue{A, m, p, true}, Vue{A, m, m, false}, true, tampon);
        panneau(m, q);
    }

    // The leaf: its diagonal block cell by cell, then the rows below it
    // column by column, sixteen rows at a time.
    void feuille(int p, int q) {
        for (int j = p; j < q; j++) {
            double *cj = A[j];
            for (int k = p; k < j; k++)
                for (int i = j; i < q; i++) cj[i] = cj[i] - A[k][j] * A[k][i];
            cj[j] = __builtin_sqrt(cj[j]);
            for (int i = j + 1; i < q; i++) cj[i] = cj[i] / cj[j];
        }
        dessous(p, q, q, n);
    }

    // The rows [r0, r1) of the panel [p, q) below its finished diagonal
    // block, as the recursion above gives them (each row on its own).
    void panneauLignes(int p, int q, int r0, int r1) {
        if (q - p <= FEUILLE) {
            dessous(p, q, r0, r1);
            return;
        }
        const int m = milieu(p, q);
        panneauLignes(p, m, r0, r1);
        gemm<true>(r1 - r0, q - m, m - p, Vue{A, r0, p, false}, Vue{A, m, p, true}, Vue{A, r0, m, false}, false,
                   tampon);
        panneauLignes(m, q, r0, r1);
    }

    // The cells above the diagonal of columns [c0, c1), as the loop leaves
    // them: 0.0 (an update's tiles that cross the diagonal wrote some).
    void effacerAuDessus(int c0, int c1) const {
        if (!effacer) return;
        for (int j = c0; j < c1; j++)
            for (int i = 0; i < j; i++) A[j][i] = 0.0;
    }

    // Rows [r0, r1) below a leaf's diagonal block: L(i,j) takes
    // L(j,k) L(i,k) for k ascending.
    void dessous(int p, int q, int r0, int r1) {
        dessousSoustrait(A, p, q, r0, r1, [this](int k, int j) { return A[k][j]; });
    }
};


// --- Gaussian elimination --------------------------------------------------------
// Step k: c = A(i,k) / A(k,k) for each row i > k, then A(i,j) - A(k,j) c for
// j > k. The multipliers wait in column k (below the diagonal) until the
// end, where they become exactly 0.0; the right-hand side takes them then,
// row by row in ascending k, as the loop gives it b(i) - b(k) c. The pivots
// are tested in ascending k, each as the earlier steps left it.

struct Gauss {
    int n;  // the rows worked on
    double *const *A;
    double eps;
    Tampon tampon;
    int ordre;  // the order of A: its last pivot is not tested

    // The leaf: its diagonal block cell by cell (with the pivot tests), then
    // the rows below it column by column, sixteen rows at a time.
    int feuille(int p, int q) {
        for (int k = p; k < q; k++) {
            double *ck = A[k];
            const double pivot = ck[k];
            if (k + 1 < ordre && __builtin_fabs(pivot) < eps) return k;
            for (int i = k + 1; i < q; i++) ck[i] = ck[i] / pivot;
            for (int j = k + 1; j < q; j++)
                for (int i = k + 1; i < q; i++) A[j][i] = A[j][i] - A[j][k] * ck[i];
        }
        dessous(p, q, q, n);
        return -1;
    }

    // Rows [r0, r1) below a leaf's diagonal block: column j of a row takes
    // the steps k in [p, j) in ascending order (A(k,j) times the row's
    // multiplier of step k), then becomes the row's multiplier of step j.
    void dessous(int p, int q, int r0, int r1) {
        dessousSoustrait(A, p, q, r0, r1, [this](int k, int j) { return A[j][k]; });
    }

    // Columns [c0, c1) of the block row [p, q), four columns at a time, one
    // vector per row of the leaf (a full leaf is brought in and out by
    // transposing 4x4 blocks).
    void ligneBlocFeuille(int p, int q, int c0, int c1) {
        const int h = q - p;
        int j = c0;
        for (; h == FEUILLE && j + 4 <= c1; j += 4) {
            v4 w[FEUILLE];
            chargerLignes(A, j, p, FEUILLE / 4, w);
#pragma GCC unroll 16
            for (int k = 0; k < FEUILLE; k++)
#pragma GCC unroll 16
                for (int r = k + 1; r < FEUILLE; r++) w[r] = w[r] - w[k] * diffuser(A[p + k][p + r]);
            rangerLignes(A, j, p, FEUILLE / 4, w);
        }
        for (; j + 4 <= c1; j += 4) {
            v4 w[FEUILLE];
            for (int r = 0; r < h; r++) w[r] = v4{A[j][p + r], A[j + 1][p + r], A[j + 2][p + r], A[j + 3][p + r]};
            for (int k = 0; k < h; k++)
                for (int r = k + 1; r < h; r++) w[r] = w[r] - w[k] * diffuser(A[p + k][p + r]);
            for (int r = 0; r < h; r++)
                for (int jj = 0; jj < 4; jj++) A[j + jj][p + r] = w[r][jj];
        }
        for (; j < c1; j++) {
            double *cj = A[j];
            for (int k = p; k < q; k++)
                for (int i = k + 1; i < q; i++) cj[i] = cj[i] - cj[k] * A[k][i];
        }
    }
};


