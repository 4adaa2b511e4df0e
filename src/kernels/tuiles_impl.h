// solveurs kernels: the factorisations on several threads, as graphs of
// tasks over blocks of NB columns (right-looking, with look-ahead).
//
// Step K of LU (and of the elimination) is: the panel K, columns [P0, P1)
// from row P0 down: its diagonal block by the one-thread recursion, then
// its rows below in chunks that threads share (with pivoting, whose search
// runs down the whole column, the panel is one task); then, for each
// block J to its right, the block row (rows [P0, P1) of J, finished from
// the panel's terms, after the panel's exchanges when pivoting) and the
// update of J's rows below it by the panel's terms, cut into chunks of HT
// rows. Every cell thus still receives its terms in ascending k (the steps
// come to a block in order, each step's terms in order within it) and is
// finished exactly when the one-thread recursion finishes it: the bits do
// not depend on the schedule. Cholesky is the same without the block row:
// the panel finishes every row below its diagonal block.
//
// Tasks are numbered block by block from the left, and within a block step
// by step: the ready task with the smallest number runs first, so the next
// panel (the critical path) goes before the updates of blocks further right,
// which fill the other threads meanwhile.
//
// The panel's L below its diagonal block is packed once, by the panel's
// task, into one of kAnneau slots (the panel K + kAnneau waits until every
// update by panel K is done), and the block row of J once, by its task: the
// update tasks share them (each cell's terms are the same whoever packed
// them).
//
// With pivoting, the update of step K reads the panel's L in the row order
// of step K, so the later steps' exchanges reach a panel's own columns only
// once every update by it is done (LAPACK's dgetrf applies them the same
// way, after the fact): one last task per panel.

constexpr int NB = kColonnesParBloc;
constexpr int HT = kLignesParTache;
static_assert(HT >= NB, "an update task below the diagonal block holds no cell of it");
static_assert(NB <= KC && HT % MR == 0 && NB % MR == 0 && HT % NB == 0,
              "a task's rows start on a packed sliver of the panel, a block's rows lie in one chunk");
constexpr int kAnneau = 4;  // packed panels at once: look-ahead of at most this many steps

// Doubles of a panel packed as A (rows [P1, n), NB terms) and of one block
// of NB columns packed as B.
inline long tailleL(int n) { return ligneDeCache(static_cast<long>((n + MR - 1) / MR) * MR * NB); }
inline long tailleU() { return ligneDeCache(static_cast<long>((NB + NR - 1) / NR) * NR * NB); }

// Rows [r0, r0 + h) of columns [J0, J0 + w) of C (+ or -)= the packed
// panel Lp (rows [P1, n) of the panel, as emballerA packs them, r0 - P1 a
// multiple of MR) times the packed block Up (as emballerB packs w columns),
// kc terms. With `inferieur`, the tiles wholly above the diagonal are
// skipped, and no cell above it is written.
template <bool Soustraire>
void miseAJour(const Vue &C, int n, int P1, int r0, int h, int J0, int w, int kc, const double *Lp, const double *Up,
               bool inferieur) {
    const int m = n - P1;
    for (int t = 0; t < w; t += NR)
        for (int s = r0 - P1; s < r0 - P1 + h; s += MR) {
            if (inferieur && P1 + minimum(s + MR, m) <= J0 + t) continue;
            tuileC<Soustraire>(C, P1, m, s, J0, w, t, kc, Lp + static_cast<long>(s) * kc, Up + t * kc, inferieur);
        }
}

// Slivers [s0, s1) of the panel's rows [P1, n) packed as emballerA packs
// all of them (the last sliver moved up within the last chunk).
inline void emballerPanneau(const Vue &L, int lignes, int s0, int s1, int kc, double *Lp) {
    emballerTranchesA(L, 0, lignes, s0, s1, 0, kc, Lp + static_cast<long>(s0) * kc);
}

inline void emballerBloc(const Vue &U, int kc, int w, double *Up) {
    for (int s = 0; s < w; s += NR) emballerB(U, 0, kc, 0, w, w, s, Up + s * kc);
}

inline int blocs(int n) { return (n + NB - 1) / NB; }
inline int tranches(int lignes) { return lignes > 0 ? (lignes + HT - 1) / HT : 0; }

// The chunks of a panel's rows below its diagonal block (m of them): HT
// rows each, the last one holding at least a sliver, so that packing it
// reads no row of another chunk; one empty chunk when there is no row.
inline int morceaux(int m) {
    int c = tranches(m);
    if (c > 1 && m - (c - 1) * HT < MR) c--;
    return c > 0 ? c : 1;
}
inline int finMorceau(int n, int P1, int c) { return c + 1 == morceaux(n - P1) ? n : P1 + (c + 1) * HT; }

// The rows [r0, r1) of the panel [p, q) below its diagonal block, that
// block finished: the one-thread recursion of the panel on those rows
// alone. A row's cells take the same terms in the same order as in the
// whole panel (the left half's through gemm, then the leaf's), each row on
// its own.
template <bool Soustraire, typename Algo>
void panneauLignes(Algo &a, double *const *W, int p, int q, int r0, int r1) {
    if (q - p <= FEUILLE) {
        a.dessous(p, q, r0, r1);
        return;
    }
    const int m = milieu(p, q);
    panneauLignes<Soustraire>(a, W, p, m, r0, r1);
    gemm<Soustraire>(r1 - r0, q - m, m - p, Vue{W, r0, p, false}, Vue{W, p, m, false}, Vue{W, r0, m, false}, false,
                     a.tampon);
    panneauLignes<Soustraire>(a, W, m, q, r0, r1);
}

// The last index i of the ascending array v[0..n] with v[i] <= x.
inline int chercher(const int *v, int n, int x) {
    int bas = 0, haut = n;
    while (haut - bas > 1) {
        const int m = (bas + haut) / 2;
        (v[m] <= x ? bas : haut) = m;
    }
    return bas;
}

// The workspace of a tiled factorisation: one gemm slice per thread, the
// packed operands the tasks share, and the graph's ints (its numbering, its
// counts and heap). Either part may be missing; the caller then runs on one
// thread.
struct EspaceTuiles {
    int fils;
    long parFil;
    Espace espace;
    int *entiers;
    EspaceTuiles(int fils_, long partages, long ints)
        : fils(fils_), parFil(tailleTampon(NB, NB, 1)), espace(parFil * fils_ + partages),
          entiers(static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(ints)))) {}
    ~EspaceTuiles() { std::free(entiers); }
    EspaceTuiles(const EspaceTuiles &) = delete;
    EspaceTuiles &operator=(const EspaceTuiles &) = delete;
    bool pret() const { return espace.get() != nullptr && entiers != nullptr; }
    Tampon tampon(int place) const { return Tampon{espace.get() + parFil * place, 1}; }
    double *partages() const { return espace.get() + parFil * fils; }
};

// --- LU and the elimination ---------------------------------------------------
// Block J's tasks: for each step K < J, its block row S(K,J) then its
// update chunks U(K,J,I); then its own panel, as a plan of stages (below);
// then the chunks L(J,c) of its rows below the diagonal block (finished
// there without pivoting, packed in any case); then P(J), which stands for
// the whole panel done. After every block, with pivoting, the exchanges
// F(K) of each panel but the last.
//
// Without pivoting the plan is one stage, the diagonal block. With
// pivoting, whose search runs down the whole column, it is the recursion
// of LUPivot::panneau laid flat: its leaves (each on one thread: a column's
// pivot needs the column's every row) and, between them, its exchanges and
// block rows (one task each) and its products of the rows below (in chunks
// of HT rows that threads share), each stage after the one before, in the
// recursion's own order.

// The cells a factorisation works on: LU's sums, the elimination's matrix.
template <typename Lignes>
double *const *cellules(const LUDe<Lignes> &a) { return a.W; }
inline double *const *cellules(const Gauss &g) { return g.A; }

// A stage of a panel's plan, columns relative to the panel's first.
struct Etape {
    enum Genre : unsigned char { diagonale, feuille, avant, produit, apres } genre;
    short p, m, q;
};
constexpr int kEtapesMax = 4 * (NB / FEUILLE) + 1;

// The recursion of LUPivot::panneau over [p, q), stage by stage.
inline int planifier(int p, int q, Etape *e, int k) {
    if (q - p <= FEUILLE) {
        e[k++] = {Etape::feuille, static_cast<short>(p), 0, static_cast<short>(q)};
        return k;
    }
    const int m = milieu(p, q);
    k = planifier(p, m, e, k);
    e[k++] = {Etape::avant, static_cast<short>(p), static_cast<short>(m), static_cast<short>(q)};
    e[k++] = {Etape::produit, static_cast<short>(p), static_cast<short>(m), static_cast<short>(q)};
    k = planifier(m, q, e, k);
    e[k++] = {Etape::apres, static_cast<short>(p), static_cast<short>(m), static_cast<short>(q)};
    return k;
}

template <bool Soustraire, typename Algo>
struct GrapheLU {
    static constexpr bool pivote = std::is_same_v<Algo, LUPivot>;

    int n, T;
    const int *pre;    // pre[K]: tasks of the steps before K in a block (T+1)
    const int *col;    // col[J]: the first task of block J (T+1)
    const int *etape;  // etape[J * (kEtapesMax + 1) + i]: the first task of stage i of panel J, from its first
    Algo modele;       // copied for each task with the thread's workspace
    const EspaceTuiles *espace;
    std::atomic<int> *nul;  // the step of a null pivot, -1 without
    Etape plans[2][kEtapesMax];  // a whole block's panel, the last block's
    int longueurs[2];

    static int R(int n, int K) { return tranches(n - (K + 1) * NB); }
    static int C(int n, int J) { return morceaux(n - (J + 1) * NB); }
    int R(int K) const { return R(n, K); }
    int C(int J) const { return C(n, J); }

    const Etape *plan(int J) const { return plans[J == T - 1 ? 1 : 0]; }
    int longueur(int J) const { return longueurs[J == T - 1 ? 1 : 0]; }
    // The tasks of stage e of panel J: a chunk of rows each for a product.
    int tachesEtape(int J, const Etape &e) const {
        return e.genre == Etape::produit ? tranches(n - (J * NB + e.m)) : 1;
    }

    // The packed panels (kAnneau of them), then each block's block row.
    static long partages(int n) { return kAnneau * tailleL(n) + blocs(n) * tailleU(); }
    double *panneauEmballe(int K) const { return espace->partages() + (K % kAnneau) * tailleL(n); }
    double *blocEmballe(int J) const { return espace->partages() + kAnneau * tailleL(n) + J * tailleU(); }
    // The updates of step K (all blocks), which the panel K + kAnneau waits for.
    int miseAJourDe(int K) const { return K >= 0 ? (T - 1 - K) * R(K) : 0; }

    static long entiers(int n) {
        const int T = blocs(n);
        // A plan's stages have at most one task a chunk of HT rows each.
        const long parPanneau = kEtapesMax * (1 + tranches(n));
        long total = 0;
        for (int J = 0; J < T; J++) total += static_cast<long>(T - 1 - J) * (1 + R(n, J)) + parPanneau + 1 + C(n, J);
        total += pivote ? T - 1 : 0;
        return 2 * (T + 1) + static_cast<long>(T) * (kEtapesMax + 1) + memoireGraphe(static_cast<int>(total));
    }

    // The plans, then pre, col and etape in `v`; returns the ints used.
    long numeroter(int *v) {
        for (int k = 0; k < 2; k++) {
            const int largeur = k == 0 ? minimum(NB, n) : n - (T - 1) * NB;
            longueurs[k] = pivote ? planifier(0, largeur, plans[k], 0) : 1;
            if (!pivote) plans[k][0] = {Etape::diagonale, 0, 0, static_cast<short>(largeur)};
        }
        int *p = v, *c = v + T + 1, *e = v + 2 * (T + 1);
        p[0] = 0;
        for (int K = 0; K < T; K++) p[K + 1] = p[K] + 1 + R(K);
        c[0] = 0;
        for (int J = 0; J < T; J++) {
            int *ej = e + J * (kEtapesMax + 1);
            ej[0] = 0;
            for (int i = 0; i < longueur(J); i++) ej[i + 1] = ej[i] + tachesEtape(J, plan(J)[i]);
            c[J + 1] = c[J] + p[J] + ej[longueur(J)] + C(J) + 1;
        }
        pre = p;
        col = c;
        etape = e;
        return 2 * (T + 1) + static_cast<long>(T) * (kEtapesMax + 1);
    }

    const int *etapesDe(int J) const { return etape + J * (kEtapesMax + 1); }
    int debutPanneau(int J) const { return col[J] + pre[J]; }
    int tacheEtape(int J, int i) const { return debutPanneau(J) + etapesDe(J)[i]; }
    int morceau(int J, int c) const { return debutPanneau(J) + etapesDe(J)[longueur(J)] + c; }
    int panneau(int J) const { return morceau(J, C(J)); }
    int ligneBloc(int K, int J) const { return col[J] + pre[K]; }
    int echanges(int K) const { return col[T] + K; }
    int taches() const { return col[T] + (pivote ? T - 1 : 0); }

    struct Tache {
        enum { E, L, P, S, U, F } genre;
        int K, J, I;  // for E: the stage in K's plan, and its chunk in I
    };
    Tache decoder(int t) const {
        if (t >= col[T]) return {Tache::F, t - col[T], 0, 0};
        const int J = chercher(col, T, t), local = t - col[J];
        if (local >= pre[J]) {
            const int q = local - pre[J], *ej = etapesDe(J), l = longueur(J);
            if (q < ej[l]) {
                const int i = chercher(ej, l, q);
                return {Tache::E, J, i, q - ej[i]};
            }
            return q - ej[l] < C(J) ? Tache{Tache::L, J, J, q - ej[l]} : Tache{Tache::P, J, J, 0};
        }
        const int K = chercher(pre, J, local), i = local - pre[K];
        return i == 0 ? Tache{Tache::S, K, J, 0} : Tache{Tache::U, K, J, i - 1};
    }

    int dependances(int t) const {
        const Tache d = decoder(t);
        switch (d.genre) {
        case Tache::E:
            if (d.J == 0) return (d.K == 0 ? 0 : R(d.K - 1)) + miseAJourDe(d.K - kAnneau);
            return tachesEtape(d.K, plan(d.K)[d.J - 1]);
        case Tache::L: return tachesEtape(d.K, plan(d.K)[longueur(d.K) - 1]);
        case Tache::P: return C(d.K);
        case Tache::S: return 1 + (d.K == 0 ? 0 : R(d.K - 1));
        case Tache::U: return 1;
        case Tache::F: return 1 + (T - 1 - d.K) * R(d.K);
        }
        return 0;
    }

    template <typename F>
    void successeurs(int t, F f) const {
        const Tache d = decoder(t);
        switch (d.genre) {
        case Tache::E:
            if (d.J + 1 < longueur(d.K)) {
                for (int i = 0; i < tachesEtape(d.K, plan(d.K)[d.J + 1]); i++) f(tacheEtape(d.K, d.J + 1) + i);
            } else {
                for (int c = 0; c < C(d.K); c++) f(morceau(d.K, c));
            }
            break;
        case Tache::L: f(panneau(d.K)); break;
        case Tache::P:
            for (int J = d.K + 1; J < T; J++) f(ligneBloc(d.K, J));
            if (pivote && d.K == T - 1)
                for (int K = 0; K + 1 < T; K++) f(echanges(K));
            break;
        case Tache::S:
            for (int I = 0; I < R(d.K); I++) f(ligneBloc(d.K, d.J) + 1 + I);
            break;
        case Tache::U:
            f(d.J == d.K + 1 ? tacheEtape(d.J, 0) : ligneBloc(d.K + 1, d.J));
            if (d.K + kAnneau < T) f(tacheEtape(d.K + kAnneau, 0));
            if (pivote) f(echanges(d.K));
            break;
        case Tache::F: break;
        }
    }

    // Stage e of panel [P0, ...), chunk c for a product; the step of a null
    // pivot, or -1.
    int executerEtape(Algo &a, int P0, const Etape &e, int c) {
        double *const *W = cellules(a);
        const int p = P0 + e.p, m = P0 + e.m, q = P0 + e.q;
        switch (e.genre) {
        case Etape::diagonale:
            a.n = q;  // the diagonal block's rows alone
            return panneauRecursif<Soustraire>(a, W, p, q);
        case Etape::feuille: return a.feuille(p, q);
        case Etape::avant:
            if constexpr (pivote) a.echangerColonnes(p, m, m, q);
            ligneBlocRecursif<Soustraire>(a, W, p, m, m, q);
            return -1;
        case Etape::produit: {
            const int r0 = m + c * HT, h = minimum(HT, n - r0);
            gemm<Soustraire>(h, q - m, m - p, Vue{W, r0, p, false}, Vue{W, p, m, false}, Vue{W, r0, m, false},
                             false, a.tampon);
            return -1;
        }
        case Etape::apres:
            if constexpr (pivote) a.echangerColonnes(m, q, p, m);
            return -1;
        }
        return -1;
    }

    bool executer(int t, int place) {
        const Tache d = decoder(t);
        Algo a = modele;
        a.tampon = espace->tampon(place);
        double *const *W = cellules(a);
        const int P0 = d.K * NB, P1 = minimum(n, P0 + NB);
        const int J0 = d.J * NB, J1 = minimum(n, J0 + NB);
        switch (d.genre) {
        case Tache::E: {
            const int etape = executerEtape(a, P0, plan(d.K)[d.J], d.I);
            if (etape < 0) return true;
            nul->store(etape, std::memory_order_relaxed);
            return false;
        }
        case Tache::L: {
            const int r0 = P1 + d.I * HT, r1 = finMorceau(n, P1, d.I);
            if constexpr (!pivote) panneauLignes<Soustraire>(a, W, P0, P1, r0, r1);
            emballerPanneau(Vue{W, P1, P0, false}, n - P1, r0 - P1, r1 - P1, P1 - P0, panneauEmballe(d.K));
            return true;
        }
        case Tache::P: return true;
        case Tache::S:
            if constexpr (pivote) a.echangerColonnes(P0, P1, J0, J1);
            ligneBlocRecursif<Soustraire>(a, W, P0, P1, J0, J1);
            emballerBloc(Vue{W, P0, J0, false}, P1 - P0, J1 - J0, blocEmballe(d.J));
            return true;
        case Tache::U: {
            const int r0 = P1 + d.I * HT;
            miseAJour<Soustraire>(Vue{W, 0, 0, false}, n, P1, r0, minimum(HT, n - r0), J0, J1 - J0, P1 - P0,
                                  panneauEmballe(d.K), blocEmballe(d.J), false);
            return true;
        }
        case Tache::F:
            if constexpr (pivote) a.echangerColonnes(P1, n, P0, P1);
            return true;
        }
        return true;
    }
};

// Runs the factorisation `a` (LU, LUPivot or Gauss) on `fils` threads.
// Returns -1, the step of the first null pivot, or -3 when the workspace
// is missing (nothing has been done then: the caller goes on one thread).
template <bool Soustraire, typename Algo>
int factoriserEnTuiles(int n, Algo &a, int fils) {
    using G = GrapheLU<Soustraire, Algo>;
    fils = filsActifs(static_cast<double>(n) * n * n / 3.0, fils);
    EspaceTuiles e(fils, G::partages(n), G::entiers(n));
    if (!e.pret()) return -3;
    std::atomic<int> nul{-1};
    G g{n, blocs(n), nullptr, nullptr, nullptr, a, &e, &nul, {}, {}};
    const long numeros = g.numeroter(e.entiers);
    Ordonnanceur<G> o(g, e.entiers + numeros);
    o.executer(fils);
    return nul.load(std::memory_order_relaxed);
}

// --- Cholesky ------------------------------------------------------------------
// Block J's tasks: for each step K < J its update chunks U(K,J,I), rows
// [J0, n) of block J cut into chunks of HT rows from J0 (the first holds
// the diagonal block: its tiles above the diagonal are skipped); then its
// panel: D(J), the chunks L(J,c), and P(J) for the whole panel done. A
// chunk of updates takes step K after step K - 1, and after the chunks of
// panel K that hold its rows and block J's rows (it reads them packed); the
// diagonal block D(J) waits for the first chunk of updates only, a chunk of
// the panel for the updates of its own rows: the next panel starts while
// the last step's updates of the rows further down still run.

struct GrapheCholesky {
    int n, T;
    const int *col;  // col[J]: the first task of block J (T+1)
    Cholesky modele;
    const EspaceTuiles *espace;

    static int RC(int n, int J) { return tranches(n - J * NB); }
    static int C(int n, int J) { return morceaux(n - (J + 1) * NB); }
    int RC(int J) const { return RC(n, J); }
    int C(int J) const { return C(n, J); }

    // The packed panels: each as A (its rows below its diagonal block), then
    // as B for each block to its right (those same rows, read transposed).
    static long tailleLB(int n) { return tailleL(n) + blocs(n) * tailleU(); }
    static long partages(int n) { return kAnneau * tailleLB(n); }
    double *panneauEmballe(int K) const { return espace->partages() + (K % kAnneau) * tailleLB(n); }
    double *blocEmballe(int K, int J) const { return panneauEmballe(K) + tailleL(n) + (J - K - 1) * tailleU(); }
    // The updates of step K, which the panel K + kAnneau waits for.
    int miseAJourDe(int K) const {
        int total = 0;
        for (int J = K + 1; K >= 0 && J < T; J++) total += RC(J);
        return total;
    }

    static void numeroter(int n, int *c) {
        const int T = blocs(n);
        c[0] = 0;
        for (int J = 0; J < T; J++) c[J + 1] = c[J] + J * RC(n, J) + 2 + C(n, J);
    }
    static long entiers(int n) {
        const int T = blocs(n);
        long total = 0;
        for (int J = 0; J < T; J++) total += static_cast<long>(J) * RC(n, J) + 2 + C(n, J);
        return (T + 1) + memoireGraphe(static_cast<int>(total));
    }

    // The chunk of panel K that holds row r (r at or below its diagonal
    // block's end), and the chunk of updates of block J that holds it.
    int morceauDe(int K, int r) const { return minimum((r - (K + 1) * NB) / HT, C(K) - 1); }
    static int trancheDe(int J, int r) { return (r - J * NB) / HT; }
    // Whether U(K,J,I) reads chunk c of panel K: its rows, or block J's.
    bool lit(int K, int J, int I, int c) const {
        const int r0 = J * NB + I * HT, r1 = minimum(n, r0 + HT) - 1;
        return c == morceauDe(K, J * NB) || (c >= morceauDe(K, r0) && c <= morceauDe(K, r1));
    }
    int lectures(int K, int J, int I) const {
        int total = 0;
        for (int c = 0; c < C(K); c++) total += lit(K, J, I, c) ? 1 : 0;
        return total;
    }
    // The chunks of updates of block J that hold rows of chunk c of its panel.
    int premiereTranche(int J, int c) const { return trancheDe(J, (J + 1) * NB + c * HT); }
    int derniereTranche(int J, int c) const { return trancheDe(J, finMorceau(n, (J + 1) * NB, c) - 1); }

    int taches() const { return col[T]; }
    int tacheMiseAJour(int K, int J, int I) const { return col[J] + K * RC(J) + I; }
    int diagonale(int J) const { return col[J] + J * RC(J); }
    int panneau(int J) const { return diagonale(J) + 1 + C(J); }

    struct Tache {
        enum { D, L, P, U } genre;
        int K, J, I;
    };
    Tache decoder(int t) const {
        const int J = chercher(col, T, t), local = t - col[J];
        if (local < J * RC(J)) return {Tache::U, local / RC(J), J, local % RC(J)};
        const int q = local - J * RC(J);
        if (q == 0) return {Tache::D, J, J, 0};
        return q <= C(J) ? Tache{Tache::L, J, J, q - 1} : Tache{Tache::P, J, J, 0};
    }

    int dependances(int t) const {
        const Tache d = decoder(t);
        switch (d.genre) {
        case Tache::D: return (d.J == 0 ? 0 : 1) + miseAJourDe(d.K - kAnneau);
        case Tache::L:
            if (d.K == 0 || (d.K + 1) * NB >= n) return 1;
            return 1 + derniereTranche(d.K, d.I) - premiereTranche(d.K, d.I) + 1;
        case Tache::P: return C(d.K);
        case Tache::U: return lectures(d.K, d.J, d.I) + (d.K > 0 ? 1 : 0);
        }
        return 0;
    }

    template <typename F>
    void successeurs(int t, F f) const {
        const Tache d = decoder(t);
        switch (d.genre) {
        case Tache::D:
            for (int c = 0; c < C(d.K); c++) f(diagonale(d.K) + 1 + c);
            break;
        case Tache::L:
            f(panneau(d.K));
            if ((d.K + 1) * NB >= n) break;
            for (int J = d.K + 1; J < T; J++)
                for (int I = 0; I < RC(J); I++)
                    if (lit(d.K, J, I, d.I)) f(tacheMiseAJour(d.K, J, I));
            break;
        case Tache::P: break;
        case Tache::U:
            if (d.K + 1 < d.J) {
                f(tacheMiseAJour(d.K + 1, d.J, d.I));
            } else {
                if (d.I == 0) f(diagonale(d.J));
                if ((d.J + 1) * NB < n)
                    for (int c = 0; c < C(d.J); c++)
                        if (d.I >= premiereTranche(d.J, c) && d.I <= derniereTranche(d.J, c))
                            f(diagonale(d.J) + 1 + c);
            }
            if (d.K + kAnneau < T) f(diagonale(d.K + kAnneau));
            break;
        }
    }

    bool executer(int t, int place) {
        const Tache d = decoder(t);
        Cholesky ch = modele;
        ch.tampon = espace->tampon(place);
        double *const *A = ch.A;
        const int P0 = d.K * NB, P1 = minimum(n, P0 + NB);
        switch (d.genre) {
        case Tache::D:
            ch.n = P1;  // the diagonal block's rows alone
            ch.panneau(P0, P1);
            ch.effacerAuDessus(P0, P1);
            return true;
        case Tache::L: {
            const int r0 = P1 + d.I * HT, r1 = finMorceau(n, P1, d.I);
            ch.panneauLignes(P0, P1, r0, r1);
            emballerPanneau(Vue{A, P1, P0, false}, n - P1, r0 - P1, r1 - P1, P1 - P0, panneauEmballe(d.K));
            // C(i,j) -= L(i,k) * L(j,k): B is the panel's rows of block J
            // read transposed; the blocks whose rows this chunk holds.
            for (int J = d.K + 1; J < T; J++)
                if (J * NB >= r0 && J * NB < r1)
                    emballerBloc(Vue{A, J * NB, P0, true}, P1 - P0, minimum(NB, n - J * NB), blocEmballe(d.K, J));
            return true;
        }
        case Tache::P: return true;
        case Tache::U: {
            const int J0 = d.J * NB, r0 = J0 + d.I * HT;
            miseAJour<true>(Vue{A, 0, 0, false}, n, P1, r0, minimum(HT, n - r0), J0, minimum(NB, n - J0), P1 - P0,
                            panneauEmballe(d.K), blocEmballe(d.K, d.J), d.I == 0);
            return true;
        }
        }
        return true;
    }
};

// false when the workspace is missing (nothing done: one thread then).
inline bool choleskyEnTuiles(int n, Cholesky &ch, int fils) {
    fils = filsActifs(static_cast<double>(n) * n * n / 6.0, fils);
    EspaceTuiles e(fils, GrapheCholesky::partages(n), GrapheCholesky::entiers(n));
    if (!e.pret()) return false;
    GrapheCholesky::numeroter(n, e.entiers);
    GrapheCholesky g{n, blocs(n), e.entiers, ch, &e};
    Ordonnanceur<GrapheCholesky> o(g, e.entiers + blocs(n) + 1);
    o.executer(fils);
    return true;
}

// The threads of a graph: the count in force, one inside a caller's own
// parallel region (the runtime is asked only when the count is above one).
inline int filsDeTuiles() {
    const int fils = filsPermis();
    return fils > 1 && !omp_in_parallel() ? fils : 1;
}
