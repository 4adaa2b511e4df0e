// solveurs kernels: the factorisations' entry points. Below kSeuilTuiles,
// the recursion of factorisations_impl.h on the calling thread; from it on,
// the task graphs of tuiles_impl.h, which give the same bits, on the
// threads allowed (on the calling thread alone for one: the graph's packed
// panels make it faster than the recursion there too, measured at 1000 and
// 2000). When the graphs' workspace cannot be had, the recursion.

// The workspace of the one-thread recursion of order n.
struct EspaceFacto {
    Espace espace;
    explicit EspaceFacto(int n) : espace(tailleTampon(n, n, 1)) {}
    Tampon tampon() const { return Tampon{espace.get(), 1}; }
};

bool factoriserLU(int n, double *const *A, double *const *W) {
    if (n >= kSeuilTuiles) {
        LU lu{n, A, W, {}, {}};
        if (factoriserEnTuiles<false>(n, lu, filsDeTuiles()) != -3) return true;
    }
    EspaceFacto e(n);
    LU lu{n, A, W, e.tampon(), {}};
    if (lu.tampon.p == nullptr) return false;
    panneauRecursif<false>(lu, W, 0, n);
    return true;
}

// LU with partial pivoting of an m x n A (m rows read) into W (m x n, +0.0
// on entry), perm (m ints). Square, from kSeuilTuiles on, the graphs;
// otherwise the recursion on the calling thread: its panel [0, min(m, n))
// over the m rows, then, for a wide A, the rows of U to the right, as a
// panel gives them to its right half. Without `nul`, a step whose
// candidates are all zero ends it (its number returned); with it, the step
// is noted there and the factorisation goes on, as dgetrf does.
int factoriserPivot(int m, int n, double *const *A, double *const *W, int *perm, std::atomic<int> *nul) {
    for (int i = 0; i < m; i++) perm[i] = i;
    const int k = minimum(m, n);
    int *pivots = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(k > 0 ? k : 1)));
    if (pivots == nullptr) return -2;
    int etat = -3;
    if (m == n && n >= kSeuilTuiles) {
        LUPivot lu{{n, A, W, {}, {perm}}, pivots, nul};
        etat = factoriserEnTuiles<false>(n, lu, filsDeTuiles());
    }
    if (etat == -3) {
        EspaceFacto e(m > n ? m : n);
        LUPivot lu{{m, A, W, e.tampon(), {perm}}, pivots, nul};
        etat = lu.tampon.p == nullptr ? -2 : lu.panneau(0, k);
        if (etat == -1 && n > m) {
            lu.echangerColonnes(0, m, m, n);
            ligneBlocRecursif<false>(lu, W, 0, m, m, n);
        }
    }
    std::free(pivots);
    return etat;
}

int factoriserLUPivot(int n, double *const *A, double *const *W, int *perm) {
    return factoriserPivot(n, n, A, W, perm, nullptr);
}

int factoriserLUPivotLapack(int m, int n, double *const *A, double *const *W, int *perm) {
    std::atomic<int> nul{-1};
    const int etat = factoriserPivot(m, n, A, W, perm, &nul);
    return etat == -2 ? -2 : nul.load(std::memory_order_relaxed);
}

// LU with partial pivoting of an m x n A in its own place, as dgetrf:
// left-looking by blocks of NB columns, with one block of sums beside A.
// Block J (columns [J0, J1)) starts with its sums at +0.0 in S; its rows
// of U above it take the terms of the rows above them (ligneBlocRecursif,
// reading the finished L where it lies in A), its rows below take the terms
// k < J0 at once (gemm), and its panel is LUPivot's over rows [J0, m),
// reading A through the panel's own exchanges. Then the panel's exchanges
// go to A's other columns (LAPACK's dlaswp) and the block's factors from S
// to A. Every cell takes its terms in ascending k from +0.0 and is
// finished as the right-looking recursion finishes it: the same factors and
// pivots, bit for bit. pivots[c] (min(m, n) of them) is the row exchanged
// with row c at step c. Returns -1, the first step whose candidates are all
// exact zeros (the factorisation going on past it), or -2 without memory.
int factoriserLUPivotEnPlace(int m, int n, double *const *A, int *pivots) {
    const int k = minimum(m, n);
    if (k == 0) return -1;
    const int fils = filsPermis();
    const long ld = ligneDeCache(m), tailleS = ld * NB;
    // One workspace: a thread keeps one block of its own (noyaux.h).
    Espace espace(tailleS + tailleTampon(NB, m > n ? m : n, fils));
    double **W = static_cast<double **>(std::malloc(sizeof(double *) * static_cast<std::size_t>(n)));
    int *perm = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(m)));
    if (espace.get() == nullptr || W == nullptr || perm == nullptr) {
        std::free(W);
        std::free(perm);
        return -2;
    }
    double *const S = espace.get();
    const Tampon tampon{S + tailleS, fils};
    std::atomic<int> nul{-1};
    for (int c = 0; c < n; c++) W[c] = A[c];
    for (int J0 = 0; J0 < n; J0 += NB) {
        const int J1 = minimum(n, J0 + NB), w = J1 - J0;
        const int P1 = minimum(J1, k);   // the panel's columns: none past the last row
        const int haut = minimum(J0, k);  // the rows of U above the panel
        for (int c = J0; c < J1; c++) {
            W[c] = S + static_cast<long>(c - J0) * ld;
            for (int r = 0; r < m; r++) W[c][r] = 0.0;
        }
        for (int r = 0; r < m; r++) perm[r] = r;
        LUPivot lu{{m, A, W, tampon, {perm}}, pivots, &nul};
        if (haut > 0) {
            ligneBlocRecursif<false>(lu, W, 0, haut, J0, J1);
            if (m > haut)
                gemm<false>(m - haut, w, haut, Vue{W, haut, 0, false}, Vue{W, 0, J0, false}, Vue{W, haut, J0, false},
                            false, tampon);
        }
        if (J0 < k) {
            lu.panneau(J0, P1);
            // A wide A's last block: its columns past the last row take the
            // panel's rows of U.
            if (J1 > P1) {
                lu.echangerColonnes(J0, P1, P1, J1);
                ligneBlocRecursif<false>(lu, W, J0, P1, P1, J1);
            }
            // The panel's exchanges in A's other columns (W's, outside the block).
            lu.echangerColonnes(J0, P1, 0, J0);
            lu.echangerColonnes(J0, P1, J1, n);
        }
        for (int c = J0; c < J1; c++) {
            for (int r = 0; r < m; r++) A[c][r] = W[c][r];
            W[c] = A[c];
        }
    }
    std::free(W);
    std::free(perm);
    return nul.load(std::memory_order_relaxed);
}

bool factoriserCholesky(int n, double *const *A, bool effacer) {
    if (n >= kSeuilTuiles) {
        Cholesky ch{n, A, {}, effacer};
        if (choleskyEnTuiles(n, ch, filsDeTuiles())) return true;
    }
    EspaceFacto e(n);
    Cholesky ch{n, A, e.tampon(), effacer};
    if (ch.tampon.p == nullptr) return false;
    ch.panneau(0, n);
    ch.effacerAuDessus(0, n);
    return true;
}

int eliminer(int n, double *const *A, double *b, double eps) {
    int nul = -3;
    if (n >= kSeuilTuiles) {
        Gauss g{n, A, eps, {}, n};
        nul = factoriserEnTuiles<true>(n, g, filsDeTuiles());
    }
    if (nul == -3) {
        EspaceFacto e(n);
        Gauss g{n, A, eps, e.tampon(), n};
        if (g.tampon.p == nullptr) return -2;
        nul = panneauRecursif<true>(g, A, 0, n);
    }
    if (nul >= 0) return nul;
    for (int k = 0; k + 1 < n; k++) {
        const double *ck = A[k];
        for (int i = k + 1; i < n; i++) b[i] = b[i] - b[k] * ck[i];
    }
    for (int k = 0; k + 1 < n; k++)
        for (int i = k + 1; i < n; i++) A[k][i] = 0.0;
    return -1;
}
