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

// The forward solve; with a unit diagonal (the L of the LU workspace, whose
// own diagonal cells hold U) the division is by 1.0 and the diagonal is not
// read. Columns go kGroupeDescente at a time: within the group's own
// triangle one by one, then every row below takes the group's terms in
// ascending order at once, its sum loaded and stored once for all of them
// (a row's terms and their order are those of one column at a time).
constexpr int kGroupeDescente = 8;

template <bool DiagonaleUnite>
__attribute__((always_inline)) inline double entree(const double *l, int x, const double *b, const double *res) {
    return (b[x] - res[x]) / (DiagonaleUnite ? 1.0 : l[x]);
}

template <bool DiagonaleUnite>
void descenteDe(int n, double *const *L, const double *b, double *res) {
    constexpr int G = kGroupeDescente;
    int x = 0;
    for (; x + G <= n; x += G) {
        const double *l[G];
        double r[G];
        for (int j = 0; j < G; j++) {
            l[j] = L[x + j];
            r[j] = entree<DiagonaleUnite>(l[j], x + j, b, res);
            res[x + j] = r[j];
            for (int y = x + j + 1; y < x + G; y++) res[y] = res[y] + l[j][y] * r[j];
        }
        vt rv[G];
        for (int j = 0; j < G; j++) rv[j] = diffuserT(r[j]);
        int y = x + G;
        for (; y + VL <= n; y += VL) {
            vt somme = chargerT(res + y);
            for (int j = 0; j < G; j++) somme = somme + chargerT(l[j] + y) * rv[j];
            rangerT(res + y, somme);
        }
        for (; y < n; y++) {
            double somme = res[y];
            for (int j = 0; j < G; j++) somme = somme + l[j][y] * r[j];
            res[y] = somme;
        }
    }
    for (; x < n; x++) {
        const double *l = L[x];
        const double r = entree<DiagonaleUnite>(l, x, b, res);
        res[x] = r;
        for (int y = x + 1; y < n; y++) res[y] = res[y] + l[y] * r;
    }
}

void descente(int n, double *const *L, const double *b, double *res) { descenteDe<false>(n, L, b, res); }
void descenteUnite(int n, double *const *L, const double *b, double *res) { descenteDe<true>(n, L, b, res); }

// The back solve with U(y, x) read from U's columns, or, `Transposee`, from
// B's columns as U = transpose of B (row y of U is then column y of B).
template <bool Transposee>
void remonteeDe(int n, double *const *T, const double *b, double *res) {
    for (int y = n - 1; y >= 0; y--) {
        double sum = 0.0;
        for (int x = y + 1; x < n; x++) sum = sum + (Transposee ? T[y][x] : T[x][y]) * res[x];
        res[y] = (b[y] - sum) / T[y][y];
    }
}

// The back solve with U read from its columns, its rows copied kRangs at a
// time into a block (each row's terms then in sequence): above some order
// a row's terms, one a column, would each take a page of their own, more
// pages than the processor keeps at hand (measured here: at 4000, 62 ms
// against 28 by blocks; at 3000, 11 against 15). Each entry's sum is the
// one of remonteeDe, term for term; without the block's memory, remonteeDe
// itself.
constexpr int kRangs = 256;
constexpr int kSeuilRangs = 3500;

__attribute__((noinline, cold)) bool remonteeParRangs(int n, double *const *U, const double *b, double *res) {
    Espace espace(static_cast<long>(kRangs) * n);
    double *R = espace.get();  // R[i * n + x]: U(y0 + i, x)
    if (R == nullptr) return false;
    for (int y1 = n; y1 > 0; y1 -= kRangs) {
        const int y0 = y1 > kRangs ? y1 - kRangs : 0;
        for (int x = y0 + 1; x < n; x++) {
            const double *u = U[x];
            for (int y = y0; y < y1 && y < x; y++) R[static_cast<long>(y - y0) * n + x] = u[y];
        }
        for (int y = y1 - 1; y >= y0; y--) {
            const double *r = R + static_cast<long>(y - y0) * n;
            double sum = 0.0;
            for (int x = y + 1; x < n; x++) sum = sum + r[x] * res[x];
            res[y] = (b[y] - sum) / U[y][y];
        }
    }
    return true;
}

void remontee(int n, double *const *U, const double *b, double *res) {
    if (n < kSeuilRangs || !remonteeParRangs(n, U, b, res)) remonteeDe<false>(n, U, b, res);
}
void remonteeTransposee(int n, double *const *B, const double *b, double *res) {
    remonteeDe<true>(n, B, b, res);
}

// Column j of X solves L.U.x = P.b(column j) for j in [0, colonnes): the
// right-hand side's rows in the order of perm into pb, the forward solve
// (with a unit diagonal for `unite`) into y, the back solve into X's
// column. On several threads the columns are shared out, each thread with
// a pb and a y of its own (on the calling thread's pb and y when those
// cannot be allocated); each column's arithmetic is the same.
// Kept out of line: inlined, it moved the forward solve's loop to where
// it ran 10 % slower (measured in solinf at 250).
__attribute__((noinline)) void resoudreUne(int n, const int *perm, const double *bj, double *const *L, bool unite,
                                           double *const *U, double *xj, double *pb, double *y) {
    for (int i = 0; i < n; i++) {
        pb[i] = bj[perm[i]];
        y[i] = 0.0;
    }
    if (unite)
        descenteDe<true>(n, L, pb, y);
    else
        descenteDe<false>(n, L, pb, y);
    remonteeDe<false>(n, U, y, xj);
}

void resoudreColonnes(int n, const int *perm, int colonnes, double *const *B, double *const *L, bool unite,
                      double *const *U, double *const *X, double *pb, double *y) {
    const double travail = static_cast<double>(n) * n * colonnes;
    int fils = colonnes > 1 && travail >= kSeuilProduit ? filsPermis() : 1;
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(travail, fils);
    Espace espace(fils > 1 ? 2L * n * fils : 1);
    if (fils > 1 && espace.get() == nullptr) fils = 1;
    enParallele(colonnes, fils, [&](int j, int place) {
        double *p = fils > 1 ? espace.get() + 2L * n * place : pb;
        resoudreUne(n, perm, B[j], L, unite, U, X[j], p, fils > 1 ? p + n : y);
    });
}

// Right-hand sides side by side: R[x * LARG + v] is entry x of right-hand
// side i0 + v, for a block of LARG of them. Row y is solved from the terms k
// in [debut, fin) ascending (the caller leaves out only terms that are exact
// zeros added to a +0.0 sum), then divided by the diagonal. T is the
// triangle row by row: T[y * ld + k] is T(y,k).
constexpr int LARG = kSecondsMembres;

__attribute__((always_inline)) inline void ligneMulti(const double *T, long ld, int y, int debut, int fin,
                                                      const double *R, const double *b, double *dest, double diag) {
    v4 s[LARG / 4];
    for (int v = 0; v < LARG / 4; v++) s[v] = diffuser(0.0);
    const double *t = T + y * ld;
    for (int k = debut; k < fin; k++) {
        const v4 tk = diffuser(t[k]);
        const double *rk = R + static_cast<long>(k) * LARG;
        for (int v = 0; v < LARG / 4; v++) s[v] = s[v] + tk * charger(rk + 4 * v);
    }
    const v4 d = diffuser(diag);
    for (int v = 0; v < LARG / 4; v++) ranger(dest + 4 * v, (charger(b + 4 * v) - s[v]) / d);
}

// The factors row by row in one block, so that a row's terms are read in
// sequence: T[y * ld + k] is L(y,k) below the diagonal, U(y,k) on and above.
// Rows start on cache lines, an odd number of lines apart, so that the
// columns written across them do not crowd into a few cache sets.
inline long pasDeLignes(int n) {
    const long ld = ligneDeCache(n);
    return (ld / 8) % 2 == 0 ? ld + 8 : ld;
}

// Rows [y0, y1) of T, by tiles that stay in L1 both ways.
void parLignes(int n, long ld, double *const *W, double *T, int y0, int y1) {
    constexpr int kTuile = 32;
    for (int x0 = 0; x0 < n; x0 += kTuile)
        for (int y = y0; y < y1; y++) {
            double *t = T + y * ld;
            for (int x = x0; x < n && x < x0 + kTuile; x++) t[x] = W[x][y];
        }
}

// Right-hand sides [i0, i0 + LARG): the unit vectors, then the forward
// solve with L (unit diagonal: a division by 1.0, as solinf divides by L's
// diagonal of ones) and the back solve with U, into columns i0.. of final.
void blocInverse(int n, long ld, const double *T, int i0, bool Lfini, double *E, double *Y, double *X,
                 double *const *final) {
    const long taille = static_cast<long>(n) * LARG;
    for (long e = 0; e < taille; e++) E[e] = 0.0;
    for (int v = 0; v < LARG && i0 + v < n; v++) E[static_cast<long>(i0 + v) * LARG + v] = 1.0;
    const int saut = Lfini ? i0 : 0;
    for (int y = 0; y < n; y++) {
        double *dest = Y + static_cast<long>(y) * LARG;
        if (y < saut) {
            for (int v = 0; v < LARG; v++) dest[v] = 0.0;
            continue;
        }
        ligneMulti(T, ld, y, saut, y, Y, E + static_cast<long>(y) * LARG, dest, 1.0);
    }
    for (int y = n - 1; y >= 0; y--)
        ligneMulti(T, ld, y, y + 1, n, X, Y + static_cast<long>(y) * LARG, X + static_cast<long>(y) * LARG,
                   T[y * ld + y]);
    for (int v = 0; v < LARG && i0 + v < n; v++) {
        double *col = final[i0 + v];
        for (int y = 0; y < n; y++) col[y] = X[static_cast<long>(y) * LARG + v];
    }
}

// The inverse from the LU factors in W (U on and above the diagonal, L's
// cells below it), column i being the solution for the i-th unit vector,
// LARG columns at a time, the blocks shared out among the threads. W is
// read only before the first column is written, so it may be `final`'s own
// storage. With a finite L, the forward solve of unit vector i gives +0.0
// above row i and its sums take only zero products before the term k = i;
// those terms are left out, which changes no bit.
bool inverserLU(int n, double *const *W, double *const *final, bool Lfini) {
    const long ld = pasDeLignes(n), carre = ld * n, taille = static_cast<long>(n) * LARG;
    const int blocs = (n + LARG - 1) / LARG;
    int fils = n >= kSeuilInverse && blocs > 1 ? filsPermis() : 1;
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(2.0 / 3.0 * n * n * n, fils);
    Espace espace(carre + static_cast<long>(fils) * 3 * taille);
    double *T = espace.get();
    if (T == nullptr) return false;
    // Each thread takes the next piece: a thread that the system holds up
    // delays one piece, not the others.
    enParallele(blocs, fils, [&](int b, int) { parLignes(n, ld, W, T, b * LARG, minimum(n, (b + 1) * LARG)); });
    enParallele(blocs, fils, [&](int b, int place) {
        double *E = T + carre + static_cast<long>(place) * 3 * taille;
        blocInverse(n, ld, T, b * LARG, Lfini, E, E + taille, E + 2 * taille, final);
    });
    return true;
}
