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

int factoriserLUPivot(int n, double *const *A, double *const *W, int *perm) {
    for (int i = 0; i < n; i++) perm[i] = i;
    int *pivots = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(n > 0 ? n : 1)));
    if (pivots == nullptr) return -2;
    int etat = -3;
    if (n >= kSeuilTuiles) {
        LUPivot lu{{n, A, W, {}, {perm}}, pivots};
        etat = factoriserEnTuiles<false>(n, lu, filsDeTuiles());
    }
    if (etat == -3) {
        EspaceFacto e(n);
        LUPivot lu{{n, A, W, e.tampon(), {perm}}, pivots};
        etat = lu.tampon.p == nullptr ? -2 : lu.panneau(0, n);
    }
    std::free(pivots);
    return etat;
}

bool factoriserCholesky(int n, double *const *A) {
    if (n >= kSeuilTuiles) {
        Cholesky ch{n, A, {}};
        if (choleskyEnTuiles(n, ch, filsDeTuiles())) return true;
    }
    EspaceFacto e(n);
    Cholesky ch{n, A, e.tampon()};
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
