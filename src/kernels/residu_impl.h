// solveurs kernels: the residual b - A.x in twice the working precision.
//
// Order kept: row i's sum starts at (b_i, +0.0) and takes its terms for
// j ascending. Each product a_ij * x_j is split exactly into p + q (Dekker's
// product, the factors cut in halves by Veltkamp's split: no fused
// multiply-add), p joins the leading part by an exact sum (Knuth's TwoSum)
// whose error, then q, join the trailing part; with a trailing part of x,
// its rounded product a_ij * t_j joins last. The residual is the two parts'
// rounded sum. Each row is a lane doing the scalar operations, so the
// vectors give the bits of the scalar loop; rows are independent, so
// blocks of rows shared among threads give them too.

constexpr double kScinder = 134217729.0;  // 2^27 + 1
// Above this magnitude the split's product by kScinder could overflow: the
// factor is cut at 2^-28 times itself, then scaled back (both exact).
constexpr double kGrandScinde = 0x1p995;
// A thread's piece of the residual: the rows of one of the factorisation's
// update tasks (decoupe.h), from which the tests derive the orders to check.
constexpr int kLignesResidu = kLignesParTache;

struct Moities {
    double haut, bas;
};

inline Moities scinder(double a) {
    const bool grand = __builtin_fabs(a) > kGrandScinde;
    const double s = grand ? a * 0x1p-28 : a;
    const double c = kScinder * s;
    const double h = c - (c - s);
    const double l = s - h;
    return grand ? Moities{h * 0x1p28, l * 0x1p28} : Moities{h, l};
}

// One row: the scalar statement of the order, for the rows past the last
// whole vector.
template <bool AvecQueue>
inline void ligneResidu(int n, double *const *A, int i, const double *xh, const double *xl, const double *nx,
                        const double *nt, double b, double &r, double &absolu) {
    double haut = b, bas = 0.0, somme = 0.0;
    for (int j = 0; j < n; j++) {
        const double a = A[j][i];
        const Moities m = scinder(a);
        const double p = a * nx[j];
        const double q = m.bas * xl[j] - (((p - m.haut * xh[j]) - m.bas * xh[j]) - m.haut * xl[j]);
        const double s = haut + p;
        const double v = s - haut;
        const double e = (haut - (s - v)) + (p - v);
        double terme = e + q;
        if (AvecQueue) terme = terme + a * nt[j];
        haut = s;
        bas = bas + terme;
        somme = somme + __builtin_fabs(a) * __builtin_fabs(nx[j]);
    }
    r = haut + bas;
    absolu = somme;
}

// The multipliers of one column j of the block: the halves of -x_j, -x_j,
// -t_j and |x_j|, in every lane.
struct ColonneResidu {
    v4 h2, l2, x, t, absx;
};

template <bool AvecQueue>
__attribute__((always_inline)) inline ColonneResidu colonneResidu(int j, const double *xh, const double *xl,
                                                                  const double *nx, const double *nt) {
    const v4 x = diffuser(nx[j]);
    return {diffuser(xh[j]), diffuser(xl[j]), x, diffuser(AvecQueue ? nt[j] : 0.0), valeurAbsolue(x)};
}

// One term a * x_j of four rows: ligneResidu's operations, lane by lane.
template <bool AvecQueue>
__attribute__((always_inline)) inline void termeResidu(v4 av, const ColonneResidu &c, v4 &haut, v4 &bas,
                                                       v4 &somme) {
    const v4 absa = valeurAbsolue(av);
    const i4 masque = absa > diffuser(kGrandScinde);
    const v4 s0 = choisir(masque, av * diffuser(0x1p-28), av);
    const v4 cs = diffuser(kScinder) * s0;
    v4 h1 = cs - (cs - s0);
    v4 l1 = s0 - h1;
    h1 = choisir(masque, h1 * diffuser(0x1p28), h1);
    l1 = choisir(masque, l1 * diffuser(0x1p28), l1);
    const v4 p = av * c.x;
    const v4 q = l1 * c.l2 - (((p - h1 * c.h2) - l1 * c.h2) - h1 * c.l2);
    const v4 s = haut + p;
    const v4 w = s - haut;
    const v4 e = (haut - (s - w)) + (p - w);
    v4 terme = e + q;
    if (AvecQueue) terme = terme + av * c.t;
    haut = s;
    bas = bas + terme;
    somme = somme + absa * c.absx;
}

// Rows [i0, i1) of the residual, four at a time, two columns at a time
// (each row still takes its terms for j ascending). xh and xl are the
// halves of -x, nx = -x, nt = -t.
template <bool AvecQueue>
void blocResidu(int n, double *const *A, int i0, int i1, const double *xh, const double *xl, const double *nx,
                const double *nt, const double *b, double *r, double *absolu) {
    double haut[kLignesResidu], bas[kLignesResidu], somme[kLignesResidu];
    const int vecteurs = (i1 - i0) / 4;
    for (int v = 0; v < vecteurs; v++) {
        ranger(haut + 4 * v, charger(b + i0 + 4 * v));
        ranger(bas + 4 * v, diffuser(0.0));
        ranger(somme + 4 * v, diffuser(0.0));
    }
    int j = 0;
    for (; j + 1 < n; j += 2) {
        const double *a0 = A[j] + i0, *a1 = A[j + 1] + i0;
        const ColonneResidu c0 = colonneResidu<AvecQueue>(j, xh, xl, nx, nt);
        const ColonneResidu c1 = colonneResidu<AvecQueue>(j + 1, xh, xl, nx, nt);
        for (int v = 0; v < vecteurs; v++) {
            v4 hv = charger(haut + 4 * v), bv = charger(bas + 4 * v), sv = charger(somme + 4 * v);
            termeResidu<AvecQueue>(charger(a0 + 4 * v), c0, hv, bv, sv);
            termeResidu<AvecQueue>(charger(a1 + 4 * v), c1, hv, bv, sv);
            ranger(haut + 4 * v, hv);
            ranger(bas + 4 * v, bv);
            ranger(somme + 4 * v, sv);
        }
    }
    if (j < n) {
        const double *a0 = A[j] + i0;
        const ColonneResidu c0 = colonneResidu<AvecQueue>(j, xh, xl, nx, nt);
        for (int v = 0; v < vecteurs; v++) {
            v4 hv = charger(haut + 4 * v), bv = charger(bas + 4 * v), sv = charger(somme + 4 * v);
            termeResidu<AvecQueue>(charger(a0 + 4 * v), c0, hv, bv, sv);
            ranger(haut + 4 * v, hv);
            ranger(bas + 4 * v, bv);
            ranger(somme + 4 * v, sv);
        }
    }
    for (int v = 0; v < vecteurs; v++) {
        ranger(r + i0 + 4 * v, charger(haut + 4 * v) + charger(bas + 4 * v));
        ranger(absolu + i0 + 4 * v, charger(somme + 4 * v));
    }
    for (int i = i0 + 4 * vecteurs; i < i1; i++)
        ligneResidu<AvecQueue>(n, A, i, xh, xl, nx, nt, b[i], r[i], absolu[i]);
}

// r = b - A.(x + t) and absolu = |A|.|x| (each sum from +0.0, j ascending),
// for the n x n A; t may be null (no trailing part). The halves of -x and
// -t take a workspace of 4n doubles; without it, false and nothing written.
bool residu(int n, double *const *A, const double *x, const double *t, const double *b, double *r, double *absolu) {
    if (n == 0) return true;
    Espace espace(4L * n);
    double *xh = espace.get();
    if (xh == nullptr) return false;
    double *xl = xh + n, *nx = xh + 2L * n, *nt = xh + 3L * n;
    for (int j = 0; j < n; j++) {
        nx[j] = -x[j];
        nt[j] = t != nullptr ? -t[j] : 0.0;
        const Moities m = scinder(nx[j]);
        xh[j] = m.haut;
        xl[j] = m.bas;
    }
    const int blocs = (n + kLignesResidu - 1) / kLignesResidu;
    int fils = blocs > 1 ? filsPermis() : 1;
    // A term costs about as much as a dozen multiply-adds.
    if (fils > 1) fils = omp_in_parallel() ? 1 : filsActifs(12.0 * n * n, fils);
    enParallele(blocs, fils, [&](int k, int) {
        const int i0 = k * kLignesResidu, i1 = minimum(n, i0 + kLignesResidu);
        if (t != nullptr)
            blocResidu<true>(n, A, i0, i1, xh, xl, nx, nt, b, r, absolu);
        else
            blocResidu<false>(n, A, i0, i1, xh, xl, nx, nt, b, r, absolu);
    });
    return true;
}
