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

// The forward solve (op(A) lower) of many right-hand sides by blocks of
// kBlocDescente rows, most of its terms through the product: row y's sum
// S(y), kept apart from b(y), receives the terms of the blocks above its
// own from the product (which adds them to the cell's value in ascending
// k, block after block), then those of its own block in ascending k, and
// x(y) = (b(y) - S(y)) / diagonal: descenteDe's arithmetic, term for term.
// Right-hand sides are independent: they go by groups (of kColonnesDescente
// on one thread, narrower with threads so that each has some), each group
// solved whole by one thread with its own sums and product workspace. A
// column's arithmetic does not depend on its group.
constexpr int kBlocDescente = 128;
constexpr int kColonnesDescente = 512;

struct Descente {
    int n;
    double *const *A;
    bool transposee, unite;
    const double *D;  // the diagonal blocks of op(A): block J0's column k at D + (J0 + k) * kBlocDescente
    int largeur;      // the columns of a group

    double op(int y, int k) const { return transposee ? A[y][k] : A[k][y]; }

    long tailleEspace() const {
        return static_cast<long>(n) * largeur + tailleTampon(largeur, kBlocDescente, 1);
    }

    void diagonales(double *d) const {
        for (int J0 = 0; J0 < n; J0 += kBlocDescente) {
            const int h = minimum(kBlocDescente, n - J0);
            for (int k = 0; k < h; k++)
                for (int y = 0; y < kBlocDescente; y++)
                    d[static_cast<long>(J0 + k) * kBlocDescente + y] = y > k && y < h ? op(J0 + y, J0 + k) : 0.0;
        }
    }

    // Columns [c0, c1) of X (at most `largeur`), with the sums in `espace`
    // (tailleEspace doubles) and the pointers in `p` (n + 2 * largeur).
    void colonnes(int c0, int c1, double *const *X, double *espace, double **p) const {
        const int w = c1 - c0;
        double **pA = p, **pX = p + n, **pS = p + n + largeur;
        double *S = espace, *tampon = espace + static_cast<long>(n) * largeur;
        for (long i = 0; i < static_cast<long>(n) * w; i++) S[i] = 0.0;
        for (int J0 = 0; J0 < n; J0 += kBlocDescente) {
            const int J1 = minimum(n, J0 + kBlocDescente);
            for (int j = 0; j < w; j++) diagonale(J0, J1, X[c0 + j] + J0, S + static_cast<long>(j) * n + J0);
            const int lignes = n - J1, termes = J1 - J0;
            if (lignes == 0) break;
            if (transposee)
                for (int i = 0; i < lignes; i++) pA[i] = A[J1 + i] + J0;
            else
                for (int k = 0; k < termes; k++) pA[k] = A[J0 + k] + J1;
            for (int j = 0; j < w; j++) {
                pX[j] = X[c0 + j] + J0;
                pS[j] = S + static_cast<long>(j) * n + J1;
            }
            gemm<false>(lignes, w, termes, Vue{pA, 0, 0, transposee}, Vue{pX, 0, 0, false}, Vue{pS, 0, 0, false},
                        false, Tampon{tampon, 1});
        }
    }

    // Rows [J0, J1) of one right-hand side: each row's own-block terms,
    // then its entry.
    void diagonale(int J0, int J1, double *x, double *s) const {
        const double *d = D + static_cast<long>(J0) * kBlocDescente;
        for (int k = 0; k < J1 - J0; k++) {
            const double xk = (x[k] - s[k]) / (unite ? 1.0 : op(J0 + k, J0 + k));
            x[k] = xk;
            const double *dk = d + k * kBlocDescente;
            for (int y = k + 1; y < J1 - J0; y++) s[y] = s[y] + dk[y] * xk;
        }
    }
};

bool descenteParBlocs(int n, double *const *A, bool transposee, bool unite, int colonnes, double *const *X) {
    const double travail = 0.5 * n * n * static_cast<double>(colonnes);
    int fils = colonnes > kColonnesDescente ? filsPermis() : 1;
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(travail, fils);
    // With threads, groups of a multiple of 8 columns, at least 48, at most
    // kColonnesDescente, so that there are about as many as threads.
    const int voulue = ((colonnes + fils - 1) / fils + 7) / 8 * 8;
    const int largeur = fils == 1 ? kColonnesDescente : minimum(kColonnesDescente, voulue < 48 ? 48 : voulue);
    const int groupes = (colonnes + largeur - 1) / largeur;
    const long diag = static_cast<long>((n + kBlocDescente - 1) / kBlocDescente) * kBlocDescente * kBlocDescente;
    const Descente modele{n, A, transposee, unite, nullptr, largeur};
    const long parFil = modele.tailleEspace();
    const long pointeurs = n + 2 * largeur;
    double *espace = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(diag + fils * parFil)));
    double **p = static_cast<double **>(std::malloc(sizeof(double *) * static_cast<std::size_t>(fils * pointeurs)));
    const bool ok = espace != nullptr && p != nullptr;
    if (ok) {
        const Descente d{n, A, transposee, unite, espace, largeur};
        d.diagonales(espace);
        enParallele(groupes, fils, [&](int g, int place) {
            d.colonnes(g * largeur, minimum(colonnes, (g + 1) * largeur), X,
                       espace + diag + place * parFil, p + place * pointeurs);
        });
    }
    std::free(p);
    std::free(espace);
    return ok;
}

// Column j of X, for j < colonnes, becomes the solution of op(A).x = X(:, j),
// each with the arithmetic of resoudreUneColonne. false when the workspace
// cannot be had (X untouched then).
bool resoudreTriangulaire(int n, double *const *A, bool inferieure, bool transposee, bool unite, int colonnes,
                          double *const *X) {
    if (n == 0 || colonnes == 0) return true;
    if (colonnes < kSeuilBlocs) {
        // Not an Espace: remontee takes the thread's kept block itself.
        double *b = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
        if (b == nullptr) return false;
        for (int j = 0; j < colonnes; j++) {
            double *x = X[j];
            for (int y = 0; y < n; y++) {
                b[y] = x[y];
                x[y] = 0.0;
            }
            resoudreUneColonne(n, A, inferieure, transposee, unite, b, x);
        }
        std::free(b);
        return true;
    }
    if (inferieure != transposee && n >= 2 * kBlocDescente) return descenteParBlocs(n, A, transposee, unite, colonnes, X);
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

// --- Matrix times vector ------------------------------------------------------
// t = A.x (m rows, n terms) or transpose(A).x (n entries, m terms), each
// entry's sum from +0.0 in ascending term index. Rows (or columns) are
// shared out among threads by pieces, each entry computed whole by one.

constexpr int kPieceVecteur = 128;

// Rows [r0, r1) of A.x: C columns at a time, each lane a row whose sum
// takes the C terms in order (one load and store of the sums for C terms).
template <int C>
inline void vecteurLignesPar(int r0, int r1, int j, double *const *A, const double *x, double *t) {
    const double *a[C];
    v4 xv[C];
    for (int c = 0; c < C; c++) {
        a[c] = A[j + c];
        xv[c] = diffuser(x[j + c]);
    }
    int i = r0;
    for (; i + 4 <= r1; i += 4) {
        v4 s = charger(t + i);
        for (int c = 0; c < C; c++) s = s + charger(a[c] + i) * xv[c];
        ranger(t + i, s);
    }
    for (; i < r1; i++) {
        double s = t[i];
        for (int c = 0; c < C; c++) s = s + a[c][i] * x[j + c];
        t[i] = s;
    }
}

void vecteurLignes(int r0, int r1, int n, double *const *A, const double *x, double *t) {
    for (int i = r0; i < r1; i++) t[i] = 0.0;
    int j = 0;
    for (; j + 8 <= n; j += 8) vecteurLignesPar<8>(r0, r1, j, A, x, t);
    for (; j < n; j++) vecteurLignesPar<1>(r0, r1, j, A, x, t);
}

// Entries [j, j + 4G) of transpose(A).x: G vectors of four columns, each
// lane one column's sum over the rows in order (4 x 4 blocks transposed
// so that a vector holds one row of four columns).
template <int G>
void vecteurColonnes(int j, int m, double *const *A, const double *x, double *t) {
    v4 s[G];
    for (int g = 0; g < G; g++) s[g] = diffuser(0.0);
    int i = 0;
    for (; i + 4 <= m; i += 4) {
        const v4 xi[4] = {diffuser(x[i]), diffuser(x[i + 1]), diffuser(x[i + 2]), diffuser(x[i + 3])};
        for (int g = 0; g < G; g++) {
            v4 c[4];
            for (int l = 0; l < 4; l++) c[l] = charger(A[j + 4 * g + l] + i);
            transposer4(c);
            for (int r = 0; r < 4; r++) s[g] = s[g] + c[r] * xi[r];
        }
    }
    for (; i < m; i++)
        for (int g = 0; g < G; g++) {
            const int c = j + 4 * g;
            const v4 ligne = {A[c][i], A[c + 1][i], A[c + 2][i], A[c + 3][i]};
            s[g] = s[g] + ligne * diffuser(x[i]);
        }
    for (int g = 0; g < G; g++) ranger(t + j + 4 * g, s[g]);
}

void vecteurColonnesDe(int j0, int j1, int m, double *const *A, const double *x, double *t) {
    int j = j0;
    for (; j + 16 <= j1; j += 16) vecteurColonnes<4>(j, m, A, x, t);
    for (; j + 4 <= j1; j += 4) vecteurColonnes<1>(j, m, A, x, t);
    for (; j < j1; j++) {
        const double *a = A[j];
        double s = 0.0;
        for (int i = 0; i < m; i++) s = s + a[i] * x[i];
        t[j] = s;
    }
}

void produitVecteur(int m, int n, double *const *A, bool transposee, const double *x, double *t) {
    const int sortie = transposee ? n : m;
    const int morceaux = (sortie + kPieceVecteur - 1) / kPieceVecteur;
    int fils = morceaux > 1 ? filsPermis() : 1;
    // Each cell is read once: the threads are there for the memory's
    // bandwidth more than for the arithmetic.
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(128.0 * m * n, fils);
    enParallele(morceaux, fils, [&](int b, int) {
        const int d = b * kPieceVecteur, f = minimum(sortie, d + kPieceVecteur);
        if (transposee)
            vecteurColonnesDe(d, f, m, A, x, t);
        else
            vecteurLignes(d, f, n, A, x, t);
    });
}

// f(j) for each column j < n, the columns shared among threads by groups
// of 16 when the `cellules` touched are enough: each is read or written
// once, so a cell counts as 128 multiply-adds (the threads are there for
// the memory's bandwidth more than for the arithmetic).
template <typename F>
void parColonnes(int n, double cellules, F f) {
    constexpr int kGroupe = 16;
    const int groupes = (n + kGroupe - 1) / kGroupe;
    int fils = groupes > 1 ? filsPermis() : 1;
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(128.0 * cellules, fils);
    enParallele(groupes, fils, [&](int g, int) {
        for (int j = g * kGroupe; j < n && j < (g + 1) * kGroupe; j++) f(j);
    });
}

// Row exchanges, in the order of the list (echanges[2e] with echanges[2e+1],
// 0-based), in each of the columns of B.
void echangerLignes(int colonnes, double *const *B, int paires, const int *echanges) {
    parColonnes(colonnes, static_cast<double>(colonnes) * paires, [&](int j) {
        double *b = B[j];
        for (int e = 0; e < paires; e++) {
            const int i = echanges[2 * e], s = echanges[2 * e + 1];
            const double v = b[i];
            b[i] = b[s];
            b[s] = v;
        }
    });
}

// The m rows of n columns of `de` copied into `vers`, or, de null, set to
// +0.0 (a first touch of fresh pages then spread over the threads too).
void copierColonnes(int m, int n, double *const *de, double *const *vers) {
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(m);
    parColonnes(n, static_cast<double>(m) * n, [&](int j) {
        if (de != nullptr)
            __builtin_memcpy(vers[j], de[j], octets);
        else
            __builtin_memset(vers[j], 0, octets);
    });
}

// Rows [0, j) of column j of `de` into column j of `vers`, for j < n: the
// cells above the diagonal.
void copierAuDessus(int n, double *const *de, double *const *vers) {
    parColonnes(n, 0.5 * n * n, [&](int j) {
        __builtin_memcpy(vers[j], de[j], sizeof(double) * static_cast<std::size_t>(j));
    });
}
