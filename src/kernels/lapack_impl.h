// solveurs kernels: what the BLAS and LAPACK routines need beyond the
// solvers' own kernels: products of transposed operands, and triangular
// solves of every kind with many right-hand sides. Each keeps the order of
// the solvers' kernels: a product's cell takes its terms in ascending k
// from the cell's own value; a solve's entry is (b - sum) / diagonal, the
// sum from +0.0 over the triangle's row in ascending column index.

bool produitGeneral(int m, int n, int p, double *const *A, bool At, double *const *B, bool Bt, double *const *C,
                    bool inferieur) {
    if (m == 0 || n == 0 || p == 0) return true;
    const int fils = filsPermis();
    Espace espace(tailleTampon(n, p, fils));
    if (espace.get() == nullptr) return false;
    gemm<false>(m, n, p, Vue{A, 0, 0, At}, Vue{B, 0, 0, Bt}, Vue{C, 0, 0, false}, inferieur,
                Tampon{espace.get(), fils});
    return true;
}

// The forward solve with the lower triangle of transpose(A): row y of the
// triangle is column y of A, one dot product a row.
template <bool Unite>
void descenteLignes(int n, double *const *A, const double *b, double *res) {
    for (int y = 0; y < n; y++) {
        const double *a = A[y];
        double sum = 0.0;
        for (int k = 0; k < y; k++) sum = sum + a[k] * res[k];
        res[y] = (b[y] - sum) / (Unite ? 1.0 : a[y]);
    }
}

// The back solve with a unit diagonal: U(y, x) from U's columns, or, for
// `Transposee`, from the lower triangle of B = transpose(U).
template <bool Transposee>
void remonteeUnite(int n, double *const *T, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + (Transposee ? T[y][x] : T[x][y]) * res[x];
        res[y] = (b[y] - sum) / 1.0;
    }
}

// One right-hand side: the solve of op(A).x = b into res (+0.0 on entry),
// op(A) = A or transpose(A), the triangle A's lower or upper one.
void resoudreUneColonne(int n, double *const *A, bool inferieure, bool transposee, bool unite, const double *b,
                        double *res) {
    if (inferieure && !transposee) {
        if (unite)
            descenteDe<true>(n, A, b, res);
        else
            descenteDe<false>(n, A, b, res);
    } else if (!inferieure && transposee) {
        if (unite)
            descenteLignes<true>(n, A, b, res);
        else
            descenteLignes<false>(n, A, b, res);
    } else if (!inferieure) {
        if (unite)
            remonteeUnite<false>(n, A, b, res);
        else
            remontee(n, A, b, res);
    } else {
        if (unite)
            remonteeUnite<true>(n, A, b, res);
        else
            remonteeDe<true>(n, A, b, res);
    }
}

// Right-hand sides [j0, j0 + LARG) of X side by side in Y (row y at
// Y + y * LARG), solved in place with the rows of op(A) in T, and put back.
void blocTriangulaire(int n, long ld, const double *T, bool basse, bool unite, int j0, int colonnes, double *Y,
                      double *const *X) {
    const int larg = minimum(LARG, colonnes - j0);
    for (int y = 0; y < n; y++)
        for (int v = 0; v < LARG; v++) Y[static_cast<long>(y) * LARG + v] = v < larg ? X[j0 + v][y] : 0.0;
    for (int i = 0; i < n; i++) {
        const int y = basse ? i : n - 1 - i;
        double *ligne = Y + static_cast<long>(y) * LARG;
        const double diag = unite ? 1.0 : T[y * ld + y];
        if (basse)
            ligneMulti(T, ld, y, 0, y, Y, ligne, ligne, diag);
        else
            ligneMulti(T, ld, y, y + 1, n, Y, ligne, ligne, diag);
    }
    for (int v = 0; v < larg; v++) {
        double *col = X[j0 + v];
        for (int y = 0; y < n; y++) col[y] = Y[static_cast<long>(y) * LARG + v];
    }
}

// From this many right-hand sides on, the rows of op(A) are copied once and
// the right-hand sides solved LARG at a time (the triangle read once a
// block rather than once a column).
constexpr int kSeuilBlocs = 4;

// Column j of X, for j < colonnes, becomes the solution of op(A).x = X(:, j),
// each with the arithmetic of resoudreUneColonne. false when the workspace
// cannot be had (X untouched then).
bool resoudreTriangulaire(int n, double *const *A, bool inferieure, bool transposee, bool unite, int colonnes,
                          double *const *X) {
    if (n == 0 || colonnes == 0) return true;
    if (colonnes < kSeuilBlocs) {
        Espace espace(n);
        double *b = espace.get();
        if (b == nullptr) return false;
        for (int j = 0; j < colonnes; j++) {
            double *x = X[j];
            for (int y = 0; y < n; y++) {
                b[y] = x[y];
                x[y] = 0.0;
            }
            resoudreUneColonne(n, A, inferieure, transposee, unite, b, x);
        }
        return true;
    }
    const long ld = pasDeLignes(n), carre = ld * n, taille = static_cast<long>(n) * LARG;
    const int blocs = (colonnes + LARG - 1) / LARG;
    const double travail = 0.5 * n * n * static_cast<double>(colonnes);
    int fils = blocs > 1 && travail >= kSeuilProduit ? filsPermis() : 1;
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(travail, fils);
    Espace espace(carre + static_cast<long>(fils) * taille);
    double *T = espace.get();
    if (T == nullptr) return false;
    const int morceaux = (n + LARG - 1) / LARG;
    enParallele(morceaux, fils, [&](int b, int) {
        const int y0 = b * LARG, y1 = minimum(n, y0 + LARG);
        if (!transposee) {
            parLignes(n, ld, A, T, y0, y1);
            return;
        }
        for (int y = y0; y < y1; y++) __builtin_memcpy(T + y * ld, A[y], sizeof(double) * static_cast<std::size_t>(n));
    });
    const bool basse = inferieure != transposee;
    enParallele(blocs, fils, [&](int b, int place) {
        blocTriangulaire(n, ld, T, basse, unite, b * LARG, colonnes, T + carre + static_cast<long>(place) * taille, X);
    });
    return true;
}
