// solveurs kernels: the product C += A*B (or C -= A*B) behind multiply and
// the trailing updates of the factorisations.
//
// Order kept: every cell of C is loaded into a register, receives its terms
// for k ascending (one rounded product, then one rounded add or subtract),
// and is stored back; a long k is cut into chunks taken in ascending order,
// the cell stored and reloaded in between. Only the cells are reordered,
// never the terms of one cell.
//
// The operands are packed: A in slivers of MR rows (k-major), B in slivers
// of NR columns (k-major), so the MR x NR register tile streams both. The
// tile is two vectors of VL doubles high (vecteur.h), its shape in
// decoupe.h. That shape, like every size below, changes the speed and never
// the bits.

constexpr TuileRegistres kTuile = VL == 8 ? kTuile8 : kTuile4;
constexpr int MR = kTuile.lignes;    // rows of a register tile: two vectors
constexpr int NR = kTuile.colonnes;  // columns of a register tile
static_assert(MR == 2 * VL, "the tile is two vectors high");
constexpr int KC = 256;  // terms per chunk: a B sliver stays in L1
constexpr int MC = 128;  // rows of A packed at once: stays in L2

// A view of a matrix stored as column arrays: element (r, c) is
// cols[c0 + c][r0 + r]; with `transposee` (for B only), element (r, c) is
// cols[c0 + r][r0 + c].
struct Vue {
    double *const *cols;
    int r0, c0;
    bool transposee;
    double *colonne(int c) const { return cols[c0 + c] + r0; }
};

// The register tile: c[j] points at rows 0..MR-1 of column j of C. 2 NR
// accumulators, two vectors of A and one broadcast of B: the multiplies and
// adds fill their pipes without running out of registers. Only the rows
// from `haut` on and the columns from `gauche` on are stored back: an edge
// tile is a full tile moved up or left over cells that the tile beside it
// has already finished, whose lanes it computes and discards.
template <bool Soustraire>
__attribute__((always_inline)) inline void tuile(int kc, const double *Ap, const double *Bp, double *const c[NR],
                                                 int haut = 0, int gauche = 0) {
    vt acc[NR][2];
    for (int j = 0; j < NR; j++) {
        acc[j][0] = chargerT(c[j]);
        acc[j][1] = chargerT(c[j] + VL);
    }
    for (int k = 0; k < kc; k++) {
        const vt a0 = chargerT(Ap), a1 = chargerT(Ap + VL);
        for (int j = 0; j < NR; j++) {
            const vt b = diffuserT(Bp[j]);
            if (Soustraire) {
                acc[j][0] = acc[j][0] - a0 * b;
                acc[j][1] = acc[j][1] - a1 * b;
            } else {
                acc[j][0] = acc[j][0] + a0 * b;
                acc[j][1] = acc[j][1] + a1 * b;
            }
        }
        Ap += MR;
        Bp += NR;
    }
    if (haut == 0 && gauche == 0) {
        for (int j = 0; j < NR; j++) {
            rangerT(c[j], acc[j][0]);
            rangerT(c[j] + VL, acc[j][1]);
        }
        return;
    }
    for (int j = gauche; j < NR; j++)
        for (int v = 0; v < 2; v++) {
            if (haut <= VL * v) {
                rangerT(c[j] + VL * v, acc[j][v]);
                continue;
            }
            for (int l = haut - VL * v; l < VL; l++) c[j][VL * v + l] = acc[j][v][l];
        }
}

// The first row of the sliver of MR rows starting at s in a block of m rows:
// a short last sliver is moved up to end with the block when the block has
// MR rows (edge tiles stay in registers, see tuile), else it stays, padded.
inline int debutTranche(int s, int m, int largeur) { return s + largeur > m && m >= largeur ? m - largeur : s; }

// Packs rows [i0, i0+m) and terms [k0, k0+kc) of A, MR rows a sliver (the
// last one as debutTranche places it); a short sliver is padded with zeros
// (their results are never stored).
// Slivers [s0, s1) of them alone (s0 a multiple of MR), from Ap on.
inline void emballerTranchesA(const Vue &A, int i0, int m, int s0, int s1, int k0, int kc, double *Ap) {
    if (A.transposee) {
        // A(i, k) is cols[c0 + i][r0 + k]: a sliver's row is a column's run.
        for (int s = s0; s < s1; s += MR, Ap += MR * kc) {
            const int d = debutTranche(s, m, MR), h = minimum(MR, m - d);
            for (int r = 0; r < MR; r++) {
                const double *ligne = r < h ? A.cols[A.c0 + i0 + d + r] + A.r0 + k0 : nullptr;
                for (int k = 0; k < kc; k++) Ap[k * MR + r] = ligne != nullptr ? ligne[k] : 0.0;
            }
        }
        return;
    }
    for (int s = s0; s < s1; s += MR) {
        const int d = debutTranche(s, m, MR), h = minimum(MR, m - d);
        for (int k = 0; k < kc; k++) {
            const double *col = A.colonne(k0 + k) + i0 + d;
            if (h == MR) {
                __builtin_memcpy(Ap, col, sizeof(double) * MR);
            } else {
                for (int r = 0; r < h; r++) Ap[r] = col[r];
                for (int r = h; r < MR; r++) Ap[r] = 0.0;
            }
            Ap += MR;
        }
    }
}

inline void emballerA(const Vue &A, int i0, int m, int k0, int kc, double *Ap) {
    emballerTranchesA(A, i0, m, 0, m, k0, kc, Ap);
}

// One sliver of B: terms [k0, k0+kc) of columns [j, j+w), w <= NR,
// padded with zeros to NR columns.
inline void emballerTrancheB(const Vue &B, int k0, int kc, int j, int w, double *Bp) {
    if (B.transposee) {
        // B(k, c) is cols[c0 + k][r0 + c]: a sliver's row is contiguous.
        for (int k = 0; k < kc; k++, Bp += NR) {
            const double *ligne = B.cols[B.c0 + k0 + k] + B.r0 + j;
            if (w == NR) {
                __builtin_memcpy(Bp, ligne, sizeof(double) * NR);
                continue;
            }
            for (int jj = 0; jj < w; jj++) Bp[jj] = ligne[jj];
            for (int jj = w; jj < NR; jj++) Bp[jj] = 0.0;
        }
        return;
    }
    const double *col[NR];
    for (int jj = 0; jj < w; jj++) col[jj] = B.colonne(j + jj) + k0;
    if (w == NR) {
        for (int k = 0; k < kc; k++, Bp += NR)
            for (int jj = 0; jj < NR; jj++) Bp[jj] = col[jj][k];
        return;
    }
    for (int k = 0; k < kc; k++) {
        for (int jj = 0; jj < w; jj++) Bp[jj] = col[jj][k];
        for (int jj = w; jj < NR; jj++) Bp[jj] = 0.0;
        Bp += NR;
    }
}

// Sliver s of a chunk of nb columns of B cut into groups of `largeur`
// columns (a multiple of NR), the last sliver of a group as debutTranche
// places it within the group: a moved tile never reads the cells of
// another group, which may be another thread's.
inline void emballerB(const Vue &B, int k0, int kc, int jc, int nb, int largeur, int s, double *Bp) {
    const int g0 = (s / largeur) * largeur;
    const int d = g0 + debutTranche(s - g0, minimum(largeur, nb - g0), NR);
    emballerTrancheB(B, k0, kc, jc + d, minimum(NR, nb - d), Bp);
}

// The tile of C whose slivers start at row s of a block of m rows at i0
// and column t of a group of nb columns at jc. A sliver moved up or left
// (debutTranche) makes a full tile that stores only its own cells; a tile
// still short (a block under MR rows or a chunk under NR columns) goes
// through a local copy. With `inferieur`, a tile across the diagonal of C's
// matrix goes through the local copy too and reads and stores only its
// cells on and below it: the cells above stay as they were, and need not
// even be there (LAPACK's dpotrf and dsyrk do not touch that triangle).
template <bool Soustraire>
inline void tuileC(const Vue &C, int i0, int m, int s, int jc, int nb, int t, int kc, const double *Ap,
                   const double *Bp, bool inferieur = false) {
    const int i = debutTranche(s, m, MR), j = debutTranche(t, nb, NR);
    const int h = minimum(MR, m - i), w = minimum(NR, nb - j);
    // The global row of the tile's first row, the global column of its first column.
    const int ligne0 = C.r0 + i0 + i, colonne0 = C.c0 + jc + j;
    const bool travers = inferieur && ligne0 < colonne0 + w - 1;
    if (h == MR && w == NR && !travers) {
        double *c[NR];
        for (int jj = 0; jj < NR; jj++) c[jj] = C.colonne(jc + j + jj) + i0 + i;
        tuile<Soustraire>(kc, Ap, Bp, c, s - i, t - j);
        return;
    }
    double local[NR][MR] = {};
    for (int jj = 0; jj < w; jj++)
        for (int ii = 0; ii < h; ii++)
            if (!travers || ligne0 + ii >= colonne0 + jj) local[jj][ii] = C.colonne(jc + j + jj)[i0 + i + ii];
    double *c[NR];
    for (int jj = 0; jj < NR; jj++) c[jj] = local[jj];
    tuile<Soustraire>(kc, Ap, Bp, c);
    for (int jj = t - j; jj < w; jj++)
        for (int ii = s - i; ii < h; ii++)
            if (!travers || ligne0 + ii >= colonne0 + jj) C.colonne(jc + j + jj)[i0 + i + ii] = local[jj][ii];
}

// C[0:m, 0:n] (+ or -)= A[0:m, 0:p] * B[0:p, 0:n]. With `inferieur`, tiles
// wholly above the diagonal of C (every row index below every column index)
// are skipped, and no cell above it is written.
//
// With threads (gemmEnGraphe below), every tile of C is still updated by
// one thread at a time with its terms in order: the bits do not depend on
// the thread count.
constexpr int NC = kColonnesParChunk;
constexpr int NG = kColonnesParGroupe;
constexpr int kAnneauB = 4;  // packed chunks of B at once, with threads

// The workspace of one call: packed B (kAnneauB chunks with threads), then
// one packed block of A per thread the call may use.
struct Tampon {
    double *p;
    int fils;
};

// Doubles up to the next cache line: each part of a workspace starts on one,
// so that the packed operands' 32-byte loads never straddle two lines.
inline long ligneDeCache(long n) { return (n + 7) / 8 * 8; }

// The packed B of a chunk, then the packed blocks of A.
inline long tailleB(int n, int p) {
    const long kc = minimum(KC, p < 1 ? 1 : p);
    const long larg = minimum(n < 1 ? 1 : n, NC);
    return ligneDeCache(kc * (((larg + NR - 1) / NR) * NR));
}

// With threads, a chunk of B is packed group by group, each group of NG
// columns at a place of its own whatever the chunk's count of terms.
inline long tailleBGroupes(int n, int p) {
    const long kc = minimum(KC, p < 1 ? 1 : p);
    const long larg = minimum(n < 1 ? 1 : n, NC);
    return ligneDeCache(kc * (((larg + NG - 1) / NG) * NG));
}

inline long tailleTampon(int n, int p, int fils) {
    return (fils > 1 ? kAnneauB * tailleBGroupes(n, p) : tailleB(n, p)) +
           static_cast<long>(fils) * MC * minimum(KC, p < 1 ? 1 : p);
}


// A block of work for a thread: MCF rows of C across NG columns, so that its
// packed rows of A and its slivers of B stay in the core's own caches
// rather than all threads streaming the whole packed B from the shared one.
constexpr int MCF = kLignesParBloc;

// How a chunk of C is cut into blocks of work: `hauteur` rows across
// `largeur` columns, `groupes` blocks side by side. On one thread a block
// spans the whole chunk (its rows of A packed once); with threads it is
// MCF x NG.
struct Decoupe {
    int hauteur, largeur, lignes, groupes;
    Decoupe(int m, int nb, int h, int l) : hauteur(h), largeur(l), lignes((m + h - 1) / h), groupes((nb + l - 1) / l) {}
    int blocs() const { return lignes * groupes; }
};

// The rows of a block of work on `fils` threads: MCF, or fewer, by whole
// register tiles, when blocks of MCF rows would leave a thread without one
// (a product of few rows, such as a left-looking factorisation's update of
// its last block rows, still goes to every thread).
inline int hauteurBlocs(int m, int n, int fils) {
    int h = MCF;
    while (h > MR && Decoupe(m, minimum(n, NC), h, NG).blocs() < fils) h -= MR;
    return h;
}

// The threads for a product: all that the call may use when the product is
// large enough (its lower half only, for `inferieur`) and cuts into at least
// one block per thread; one otherwise.
inline int filsPour(int m, int n, int p, bool inferieur, int fils) {
    if (fils <= 1 || omp_in_parallel()) return 1;
    const double travail = static_cast<double>(m) * n * p * (inferieur ? 0.5 : 1.0);
    if (travail < kSeuilProduit || filsActifs(travail, fils) == 1) return 1;
    return Decoupe(m, minimum(n, NC), hauteurBlocs(m, n, fils), NG).blocs() >= fils ? fils : 1;
}

// Block b of the chunk [jc, jc + nb) for terms [k0, k0 + kc): its rows of A
// packed into Ap, then its tiles from its group's packed slivers of B, Bg
// (the group's first sliver).
template <bool Soustraire>
inline void blocDeTravail(const Vue &A, const Vue &C, bool inferieur, int m, int nb, int k0, int kc, int jc,
                          const Decoupe &d, int b, double *Ap, const double *Bg) {
    const int i0 = (b / d.groupes) * d.hauteur, j0 = (b % d.groupes) * d.largeur;
    const int mc = minimum(d.hauteur, m - i0), w = minimum(d.largeur, nb - j0);
    if (inferieur && i0 + mc <= jc + j0) return;
    emballerA(A, i0, mc, k0, kc, Ap);
    for (int j = j0; j < j0 + w; j += NR)
        for (int i = 0; i < mc; i += MR) {
            if (inferieur && i0 + minimum(i + MR, mc) <= jc + j) continue;
            tuileC<Soustraire>(C, i0, mc, i, jc + j0, w, j - j0, kc, Ap + i * kc, Bg + (j - j0) * kc, inferieur);
        }
}

// On the calling thread: the chunks of terms in ascending order, each chunk
// of B packed once, then the blocks of C (the whole chunk's width).
template <bool Soustraire>
void gemmUnFil(int m, int n, int p, const Vue &A, const Vue &B, const Vue &C, bool inferieur, double *Bp,
               double *Ap) {
    for (int k0 = 0; k0 < p; k0 += KC) {
        const int kc = minimum(KC, p - k0);
        for (int jc = 0; jc < n; jc += NC) {
            const int nb = minimum(NC, n - jc);
            const Decoupe d(m, nb, MC, nb);
            for (int s = 0; s < nb; s += NR) emballerB(B, k0, kc, jc, nb, d.largeur, s, Bp + s * kc);
            for (int b = 0; b < d.blocs(); b++) blocDeTravail<Soustraire>(A, C, inferieur, m, nb, k0, kc, jc, d, b, Ap, Bp);
        }
    }
}

// On several threads, a graph of tasks (graphe_impl.h). A step is a chunk
// of terms and a chunk of columns, in the order of the loop above. In each
// step the group g of NG columns of B is packed once, by PB(s,g), into one
// of kAnneauB slots; the blocks of C across that group, CB(s,g,i) for
// hauteurBlocs rows each, start once it is packed, each packing its rows of A into its
// thread's slice, and take step s after the step of the previous chunk of
// terms, so that every cell still receives its terms in ascending order.
// No barrier: a thread that the system holds up delays its own block, and
// the blocks that wait on it, only.

template <bool Soustraire>
struct GrapheProduit {
    int m, n, p;
    Vue A, B, C;
    bool inferieur;
    int NK, NJ, G, hauteur, lignes;  // chunks of terms, of columns; groups a chunk; a block's rows; blocks a group
    double *Bp0, *Ap0;
    long tailleSlot, parFil;
    int kcMax;

    int parGroupe() const { return 1 + lignes; }
    int etapes() const { return NK * NJ; }
    int taches() const { return etapes() * G * parGroupe(); }
    int tache(int s, int g, int x) const { return (s * G + g) * parGroupe() + x; }  // x: 0 packs, 1 + i block i

    int dependances(int t) const {
        const int x = t % parGroupe(), s = t / parGroupe() / G;
        if (x == 0) return s >= kAnneauB ? lignes : 0;
        return 1 + (s >= NJ ? 1 : 0);
    }

    template <typename F>
    void successeurs(int t, F f) const {
        const int x = t % parGroupe(), g = (t / parGroupe()) % G, s = t / parGroupe() / G;
        if (x == 0) {
            for (int i = 0; i < lignes; i++) f(tache(s, g, 1 + i));
            return;
        }
        if (s + NJ < etapes()) f(tache(s + NJ, g, x));
        if (s + kAnneauB < etapes()) f(tache(s + kAnneauB, g, 0));
    }

    bool executer(int t, int place) {
        const int x = t % parGroupe(), g = (t / parGroupe()) % G, s = t / parGroupe() / G;
        const int k0 = (s / NJ) * KC, kc = minimum(KC, p - k0);
        const int jc = (s % NJ) * NC, nb = minimum(NC, n - jc);
        const Decoupe d(m, nb, hauteur, NG);
        // The group's place in its slot: the same for every step that uses
        // the slot, so that packing it never reaches another group's.
        double *Bg = Bp0 + (s % kAnneauB) * tailleSlot + static_cast<long>(g) * NG * kcMax;
        if (g >= d.groupes) return true;  // a narrower last chunk of columns
        if (x == 0) {
            for (int sl = g * NG; sl < minimum(nb, (g + 1) * NG); sl += NR)
                emballerB(B, k0, kc, jc, nb, NG, sl, Bg + (sl - g * NG) * kc);
            return true;
        }
        blocDeTravail<Soustraire>(A, C, inferieur, m, nb, k0, kc, jc, d, (x - 1) * d.groupes + g,
                                  Ap0 + parFil * place, Bg);
        return true;
    }
};

// false when the graph's ints cannot be had (nothing done then).
template <bool Soustraire>
bool gemmEnGraphe(int m, int n, int p, const Vue &A, const Vue &B, const Vue &C, bool inferieur, const Tampon &t,
                  int fils) {
    const int h = hauteurBlocs(m, n, fils);
    GrapheProduit<Soustraire> g{m, n, p, A, B, C, inferieur, (p + KC - 1) / KC, (n + NC - 1) / NC,
                                (minimum(n, NC) + NG - 1) / NG, h, (m + h - 1) / h, t.p, nullptr,
                                tailleBGroupes(n, p), static_cast<long>(MC) * minimum(KC, p), minimum(KC, p)};
    g.Ap0 = t.p + kAnneauB * g.tailleSlot;
    int *entiers = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(memoireGraphe(g.taches()))));
    if (entiers == nullptr) return false;
    Ordonnanceur<GrapheProduit<Soustraire>> o(g, entiers);
    o.executer(fils);
    std::free(entiers);
    return true;
}

template <bool Soustraire>
void gemm(int m, int n, int p, const Vue &A, const Vue &B, const Vue &C, bool inferieur, const Tampon &t) {
    const int fils = filsPour(m, n, p, inferieur, t.fils);
    if (fils > 1 && gemmEnGraphe<Soustraire>(m, n, p, A, B, C, inferieur, t, fils)) return;
    gemmUnFil<Soustraire>(m, n, p, A, B, C, inferieur, t.p,
                          t.p + (t.fils > 1 ? kAnneauB * tailleBGroupes(n, p) : tailleB(n, p)));
}
