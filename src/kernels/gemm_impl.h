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
// of NR columns (k-major), so the 8x6 register tile streams both.

constexpr int MR = 8;   // rows of a register tile: two 4-double vectors
constexpr int NR = 6;   // columns of a register tile
constexpr int KC = 256; // terms per chunk: a B sliver stays in L1
constexpr int MC = 128; // rows of A packed at once: stays in L2

// A view of a matrix stored as column arrays: element (r, c) is
// cols[c0 + c][r0 + r]; with `transposee` (for B only), element (r, c) is
// cols[c0 + r][r0 + c].
struct Vue {
    double *const *cols;
    int r0, c0;
    bool transposee;
    double *colonne(int c) const { return cols[c0 + c] + r0; }
};

// The 8x6 register tile: c[j] points at rows 0..7 of column j of C. Twelve
// accumulators, two vectors of A and one broadcast of B: the multiplies and
// adds fill their pipes without running out of registers.
template <bool Soustraire>
__attribute__((always_inline)) inline void tuile(int kc, const double *Ap, const double *Bp, double *const c[NR]) {
    v4 acc[NR][2];
    for (int j = 0; j < NR; j++) {
        acc[j][0] = charger(c[j]);
        acc[j][1] = charger(c[j] + 4);
    }
    for (int k = 0; k < kc; k++) {
        const v4 a0 = charger(Ap), a1 = charger(Ap + 4);
        for (int j = 0; j < NR; j++) {
            const v4 b = diffuser(Bp[j]);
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
    for (int j = 0; j < NR; j++) {
        ranger(c[j], acc[j][0]);
        ranger(c[j] + 4, acc[j][1]);
    }
}

// Packs rows [i0, i0+m) and terms [k0, k0+kc) of A; short slivers are
// padded with zeros (their results are never stored).
inline void emballerA(const Vue &A, int i0, int m, int k0, int kc, double *Ap) {
    for (int s = 0; s < m; s += MR) {
        const int h = minimum(MR, m - s);
        for (int k = 0; k < kc; k++) {
            const double *col = A.colonne(k0 + k) + i0 + s;
            if (h == MR) {
                ranger(Ap, charger(col));
                ranger(Ap + 4, charger(col + 4));
            } else {
                for (int r = 0; r < h; r++) Ap[r] = col[r];
                for (int r = h; r < MR; r++) Ap[r] = 0.0;
            }
            Ap += MR;
        }
    }
}

// One sliver of B: terms [k0, k0+kc) of columns [j, j+w), w <= NR,
// padded with zeros to NR columns.
inline void emballerTrancheB(const Vue &B, int k0, int kc, int j, int w, double *Bp) {
    if (B.transposee) {
        // B(k, c) is cols[c0 + k][r0 + c]: a sliver's row is contiguous.
        for (int k = 0; k < kc; k++) {
            const double *ligne = B.cols[B.c0 + k0 + k] + B.r0 + j;
            for (int jj = 0; jj < w; jj++) Bp[jj] = ligne[jj];
            for (int jj = w; jj < NR; jj++) Bp[jj] = 0.0;
            Bp += NR;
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

// One tile of C at (i, j), h x w cells (a full tile in place, an edge tile
// through a local copy).
template <bool Soustraire>
inline void tuileC(const Vue &C, int i, int j, int h, int w, int kc, const double *Ap, const double *Bp) {
    if (h == MR && w == NR) {
        double *c[NR];
        for (int jj = 0; jj < NR; jj++) c[jj] = C.colonne(j + jj) + i;
        tuile<Soustraire>(kc, Ap, Bp, c);
        return;
    }
    double local[NR][MR] = {};
    for (int jj = 0; jj < w; jj++)
        for (int ii = 0; ii < h; ii++) local[jj][ii] = C.colonne(j + jj)[i + ii];
    double *c[NR];
    for (int jj = 0; jj < NR; jj++) c[jj] = local[jj];
    tuile<Soustraire>(kc, Ap, Bp, c);
    for (int jj = 0; jj < w; jj++)
        for (int ii = 0; ii < h; ii++) C.colonne(j + jj)[i + ii] = local[jj][ii];
}

// C[0:m, 0:n] (+ or -)= A[0:m, 0:p] * B[0:p, 0:n]. With `inferieur`, tiles
// wholly above the diagonal of C (every row index below every column index)
// are skipped.
//
// With threads, the chunks of terms still follow one another in ascending
// order, a barrier between two; within a chunk the threads share out the
// slivers of B to pack, then the blocks of C, each block packing its rows
// of A into the thread's own slice of the workspace. Every tile of C is
// updated by one thread at a time with its terms in order: the bits do not
// depend on the thread count.
constexpr int NC = 1024; // columns of B packed at once
constexpr int NG = 192;  // columns of C in one block of work for a thread

// The workspace of one call: packed B, then one packed block of A per
// thread the call may use.
struct Tampon {
    double *p;
    int fils;
};

inline long tailleTampon(int n, int p, int fils) {
    const long kc = minimum(KC, p < 1 ? 1 : p);
    const long larg = minimum(n < 1 ? 1 : n, NC);
    return kc * (((larg + NR - 1) / NR) * NR) + static_cast<long>(fils) * MC * kc;
}

// Below this many multiply-adds a product runs on one thread: the start of
// a team and its barriers cost more than they gain (measured: at 250^3 a
// product gains, a factorisation of order 500, whose products are smaller
// and follow one another, does not).
constexpr double kSeuilParallele = 2097152.0;  // 128^3, some 60 us on one core

// A block of work for a thread: MCF rows of C across NG columns, so that its
// packed rows of A and its slivers of B stay in the core's own caches
// rather than all threads streaming the whole packed B from the shared one.
constexpr int MCF = 64;

// How a chunk of C is cut into blocks of work: `hauteur` rows across
// `largeur` columns, `groupes` blocks side by side. On one thread a block
// spans the whole chunk (its rows of A packed once); with threads it is
// MCF x NG.
struct Decoupe {
    int hauteur, largeur, lignes, groupes;
    Decoupe(int m, int nb, int h, int l) : hauteur(h), largeur(l), lignes((m + h - 1) / h), groupes((nb + l - 1) / l) {}
    int blocs() const { return lignes * groupes; }
};

// The threads for a product: all that the call may use when the product is
// large enough (its lower half only, for `inferieur`) and cuts into at least
// one block per thread; one otherwise.
inline int filsPour(int m, int n, int p, bool inferieur, int fils) {
    if (fils <= 1 || omp_in_parallel()) return 1;
    const double travail = static_cast<double>(m) * n * p * (inferieur ? 0.5 : 1.0);
    if (travail < kSeuilParallele) return 1;
    return Decoupe(m, minimum(n, NC), MCF, NG).blocs() >= fils ? fils : 1;
}

// Block b of the chunk [jc, jc + nb) for terms [k0, k0 + kc): its rows of A
// packed into Ap, then its tiles from the packed chunk of B.
template <bool Soustraire>
inline void blocDeTravail(const Vue &A, const Vue &C, bool inferieur, int m, int nb, int k0, int kc, int jc,
                          const Decoupe &d, int b, double *Ap, const double *Bp) {
    const int i0 = (b / d.groupes) * d.hauteur, j0 = (b % d.groupes) * d.largeur;
    const int mc = minimum(d.hauteur, m - i0), w = minimum(d.largeur, nb - j0);
    if (inferieur && i0 + mc <= jc + j0) return;
    emballerA(A, i0, mc, k0, kc, Ap);
    for (int j = j0; j < j0 + w; j += NR) {
        const int wj = minimum(NR, j0 + w - j);
        for (int i = 0; i < mc; i += MR) {
            const int h = minimum(MR, mc - i);
            if (inferieur && i0 + i + h <= jc + j) continue;
            tuileC<Soustraire>(C, i0 + i, jc + j, h, wj, kc, Ap + i * kc, Bp + j * kc);
        }
    }
}

template <bool Soustraire>
void gemm(int m, int n, int p, const Vue &A, const Vue &B, const Vue &C, bool inferieur, const Tampon &t) {
    const int larg = minimum(n, NC);
    double *Bp = t.p;
    double *Ap0 = t.p + minimum(KC, p) * (((larg + NR - 1) / NR) * NR);
    const int fils = filsPour(m, n, p, inferieur, t.fils);
    if (fils <= 1) {
        for (int k0 = 0; k0 < p; k0 += KC) {
            const int kc = minimum(KC, p - k0);
            for (int jc = 0; jc < n; jc += NC) {
                const int nb = minimum(NC, n - jc);
                for (int s = 0; s < nb; s += NR) emballerTrancheB(B, k0, kc, jc + s, minimum(NR, nb - s), Bp + s * kc);
                const Decoupe d(m, nb, MC, nb);
                for (int b = 0; b < d.blocs(); b++)
                    blocDeTravail<Soustraire>(A, C, inferieur, m, nb, k0, kc, jc, d, b, Ap0, Bp);
            }
        }
        return;
    }
    SOLVEURS_OMP(omp parallel num_threads(fils))
    {
        double *Ap = Ap0 + static_cast<long>(omp_get_thread_num()) * MC * minimum(KC, p);
        for (int k0 = 0; k0 < p; k0 += KC) {
            const int kc = minimum(KC, p - k0);
            for (int jc = 0; jc < n; jc += NC) {
                const int nb = minimum(NC, n - jc);
                const int tranches = (nb + NR - 1) / NR;
                SOLVEURS_OMP(omp for schedule(static))
                for (int s = 0; s < tranches; s++)
                    emballerTrancheB(B, k0, kc, jc + s * NR, minimum(NR, nb - s * NR), Bp + s * NR * kc);
                const Decoupe d(m, nb, MCF, NG);
                SOLVEURS_OMP(omp for schedule(dynamic, 1))
                for (int b = 0; b < d.blocs(); b++)
                    blocDeTravail<Soustraire>(A, C, inferieur, m, nb, k0, kc, jc, d, b, Ap, Bp);
            }
        }
    }
}
