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
