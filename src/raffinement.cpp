// solveurs: the refined solve and its error bounds.
//
// A is factored once with row exchanges; each column's first answer is
// resolutionLUPivot's, bit for bit. Each step computes the residual in twice
// the working precision (kernels/residu_impl.h), solves for the correction
// with the same factors and adds it, until the correction stops shrinking
// or falls below the last bit, in the normwise and the componentwise sense
// alike: the stopping rules and the bounds of LAPACK's dgesvxx (Demmel et
// al., "Error bounds from extra-precise iterative refinement", 2006). When
// a correction stops shrinking while x is held in one double, x gets a
// trailing part (x + t in two doubles) that the residual takes in, and the
// refinement goes on.
#include <solveurs/precision.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "condition.h"
#include "kernels/kernels.h"
#include "messages.h"
#include "noms_courts.h"
#include "systeme.h"

namespace {

namespace k = solveurs::kernels;
namespace msg = solveurs::msg;

using solveurs::argumentNul;

// The relative machine precision, 2^-53: the unit roundoff, LAPACK's
// dlamch('Epsilon').
constexpr double kEps = 0x1p-53;
constexpr int kEtapesMax = 10;
// A correction more than this fraction of the one before it makes no
// progress.
constexpr double kRapportMax = 0.5;
// Componentwise, corrections above this fraction of x are not yet in the
// range where they shrink steadily.
constexpr double kComposanteMax = 0.25;
constexpr double kInfini = std::numeric_limits<double>::infinity();

std::nullptr_t sansMemoire(int sx, int sy) {
    solveurs::signaler(SOLVEURS_MEMOIRE, msg::kMemoireInsuffisante, sx, sy);
    return nullptr;
}

// The factors of P.A as factoriserLUPivot leaves them: W holds U and, below
// its diagonal, L's multipliers, which the solves and the estimate of rcond
// read as they are (L's unit diagonal implied, as resolutionLUPivot does).
struct Facteurs {
    int n = 0;
    int *perm = nullptr;
    matrice *W = nullptr;
    ~Facteurs() {
        solveurs_freeMatrice(W);
        std::free(perm);
    }
};

// False after the message of a singular A or of short memory, as
// resolutionLUPivot refuses.
bool factoriser(const matrice *A, Facteurs &f) {
    f.n = A->size_x;
    f.perm = solveurs::nouvellePermutation(f.n);
    if (f.perm == nullptr) {
        sansMemoire(f.n, f.n);
        return false;
    }
    f.W = solveurs::facteursPivot(A, f.perm);
    return f.W != nullptr;
}

// x = (LU)^-1 P b: resolutionLUPivot's solve. pb and y are n doubles.
void resoudre(const Facteurs &f, double *b, double *x, double *pb, double *y) {
    k::resoudreColonnes(f.n, f.perm, 1, &b, f.W->values, true, f.W->values, &x, pb, y);
}

// The progress of the corrections in one sense (normwise or componentwise).
enum class Etat { instable, enCours, convergee, sansProgres };

class Suivi {
public:
    // Componentwise, the corrections start out of their steady range.
    explicit Suivi(bool parComposantes)
        : etat_(parComposantes ? Etat::instable : Etat::enCours), parComposantes_(parComposantes) {}

    // dgesvxx's rules for a step's relative correction `c`, `rapport` times
    // the one before; `augmenter` asks for x's trailing part where it has
    // none yet.
    void suivre(double c, double rapport, bool avecQueue, bool &augmenter) {
        if (etat_ == Etat::instable && c <= kComposanteMax) etat_ = Etat::enCours;
        if (etat_ == Etat::sansProgres && rapport <= kRapportMax) etat_ = Etat::enCours;
        if (etat_ == Etat::enCours) {
            if (c <= kEps) {
                etat_ = Etat::convergee;
            } else if (parComposantes_ && c > kComposanteMax) {
                etat_ = Etat::instable;
                rapportMax_ = 0.0;
                finale_ = kInfini;
            } else if (rapport > kRapportMax) {
                if (avecQueue)
                    etat_ = Etat::sansProgres;
                else
                    augmenter = true;
            } else if (rapport > rapportMax_) {
                rapportMax_ = rapport;
            }
            if (etat_ == Etat::convergee || etat_ == Etat::sansProgres) finale_ = c;
        }
        derniere_ = c;
    }

    Etat etat() const { return etat_; }

    // The last settled correction (the last one while still at work) over
    // 1 - the largest ratio seen: the geometric tail of what is left.
    double borne() const { return (etat_ == Etat::enCours ? derniere_ : finale_) / (1.0 - rapportMax_); }

private:
    Etat etat_;
    bool parComposantes_;
    double rapportMax_ = 0.0;
    double finale_ = kInfini;
    double derniere_ = kInfini;
};

// What one step's correction dx is relative to y.
struct Correction {
    double normeDx;
    double normale;     // ||dx|| / ||y||
    double composantes; // max |dx_i| / |y_i|
    double yMin, yMax;
};
Correction mesurer(int n, const double *y, const double *dx) {
    double normeY = 0.0, normeDx = 0.0, composantes = 0.0, yMin = kInfini;
    for (int i = 0; i < n; i++) {
        const double yi = std::fabs(y[i]), di = std::fabs(dx[i]);
        if (yi != 0.0) {
            composantes = std::fmax(composantes, di / yi);
        } else if (di != 0.0) {
            composantes = kInfini;
        }
        yMin = std::fmin(yMin, yi);
        normeY = std::fmax(normeY, yi);
        normeDx = std::fmax(normeDx, di);
    }
    double normale = normeY != 0.0 ? normeDx / normeY : normeDx == 0.0 ? 0.0 : kInfini;
    // A correction that is not a number settles nothing: no digit is trusted.
    for (int i = 0; i < n; i++)
        if (std::isnan(dx[i])) normale = composantes = kInfini;
    return {normeDx, normale, composantes, yMin, normeY};
}

// y + t += dx, the sum kept in two doubles: the exact sum of y and dx,
// its error added to t, the pair renormalised.
void ajouterAvecQueue(int n, double *y, double *t, const double *dx) {
    for (int i = 0; i < n; i++) {
        const double s = y[i] + dx[i];
        const double v = s - y[i];
        const double e = (y[i] - (s - v)) + (dx[i] - v);
        const double queue = t[i] + e;
        const double h = s + queue;
        t[i] = queue - (h - s);
        y[i] = h;
    }
}

// The componentwise backward error of Oettli and Prager from the residual
// r of x and |A||x|: max_i |r_i| / (|A||x| + |b|)_i, 0/0 counting as 0.
double erreurArriere(int n, const double *r, const double *absolu, const double *b) {
    double e = 0.0;
    for (int i = 0; i < n; i++) {
        const double d = absolu[i] + std::fabs(b[i]);
        const double q = d != 0.0 ? std::fabs(r[i]) / d : r[i] == 0.0 ? 0.0 : kInfini;
        if (q > e || std::isnan(q)) e = q;
    }
    return e;
}

// A bound from the refinement, or 1 when no digit can be trusted; never
// below what the last roundings can leave.
double borneFinale(double borne, bool malConditionnee, int n) {
    if (malConditionnee || !(borne <= 1.0)) return 1.0;
    const double plancher = std::fmax(10.0, std::sqrt(static_cast<double>(n))) * kEps;
    return std::fmax(borne, plancher);
}

// The workspace of one column: 6n doubles.
struct Travail {
    double *r, *dx, *absolu, *queue, *pb, *y;
};

// Refines column x (resolutionLUPivot's answer on entry) of A.x = b; false
// without memory.
bool raffiner(const matrice *A, const Facteurs &f, double *b, double *x, double rcond, bool malConditionnee,
              const Travail &w, bornesErreur &bornes) {
    const int n = f.n;
    Suivi normale(false), composantes(true);
    double normeDxAvant = kInfini, composantesAvant = kInfini;
    bool avecQueue = false, residuAJour = false;
    for (int i = 0; i < n; i++) w.queue[i] = 0.0;
    int etapes = 0;
    while (etapes < kEtapesMax) {
        if (!k::residu(n, A->values, x, avecQueue ? w.queue : nullptr, b, w.r, w.absolu)) return false;
        etapes++;
        resoudre(f, w.r, w.dx, w.pb, w.y);
        const Correction c = mesurer(n, x, w.dx);
        // x's entries spread wider than the condition leaves digits for:
        // its trailing part is needed.
        bool augmenter = !avecQueue && c.yMin * rcond < n * kEps * c.yMax;
        normale.suivre(c.normale, c.normeDx / normeDxAvant, avecQueue, augmenter);
        composantes.suivre(c.composantes, c.composantes / composantesAvant, avecQueue, augmenter);
        normeDxAvant = c.normeDx;
        composantesAvant = c.composantes;
        const Etat z = composantes.etat();
        const bool finie = normale.etat() != Etat::enCours &&
                           (z == Etat::sansProgres || z == Etat::convergee || (z == Etat::instable && etapes > 1));
        if (finie || !std::isfinite(c.normale)) {
            residuAJour = !avecQueue;
            break;
        }
        if (augmenter) avecQueue = true;
        if (avecQueue)
            ajouterAvecQueue(n, x, w.queue, w.dx);
        else
            for (int i = 0; i < n; i++) x[i] = x[i] + w.dx[i];
    }
    // The residual of x itself, for its backward error.
    if (!residuAJour && !k::residu(n, A->values, x, nullptr, b, w.r, w.absolu)) return false;
    bornes.erreurArriere = erreurArriere(n, w.r, w.absolu, b);
    bornes.borneNormale = borneFinale(normale.borne(), malConditionnee, n);
    bornes.borneComposantes = borneFinale(composantes.borne(), malConditionnee, n);
    bornes.etapes = etapes;
    return true;
}

}  // namespace

matrice *solveurs_resolutionRaffinee(const matrice *A, const matrice *b, bornesErreur *bornes,
                                     double *rcondA) noexcept {
    solveurs::Appel appel;
    if (!solveurs::systemeCarre(A, b)) return nullptr;
    Facteurs f;
    if (!factoriser(A, f)) return nullptr;
    const int n = f.n, colonnes = b->size_x;
    matrice *x = solveurs_constructMatrice(colonnes, n, 0.0);
    double *espace = static_cast<double *>(std::malloc(sizeof(double) * 6 * static_cast<std::size_t>(n > 0 ? n : 1)));
    if (x == nullptr || espace == nullptr) {
        std::free(espace);
        solveurs_freeMatrice(x);
        return sansMemoire(colonnes, n);
    }
    const Travail w{espace, espace + n, espace + 2L * n, espace + 3L * n, espace + 4L * n, espace + 5L * n};
    // An order 0 has nothing to estimate, as LAPACK's dgecon says.
    const double rcond = n > 0 ? solveurs::rcondFacteurs(n, f.W->values, true, f.W->values, solveurs_normeUn(A)) : 1.0;
    bool ok = solveurs_derniereErreur() != SOLVEURS_MEMOIRE;
    const bool malConditionnee = !(rcond >= kEps);
    for (int j = 0; j < colonnes && ok; j++) {
        resoudre(f, b->values[j], x->values[j], w.pb, w.y);
        bornesErreur bj{};
        ok = raffiner(A, f, b->values[j], x->values[j], rcond, malConditionnee, w, bj);
        if (bornes != nullptr) bornes[j] = bj;
    }
    std::free(espace);
    if (!ok) {
        solveurs_freeMatrice(x);
        return sansMemoire(colonnes, n);
    }
    if (rcondA != nullptr) *rcondA = rcond;
    if (malConditionnee) solveurs::noter(SOLVEURS_MAL_CONDITIONNEE);
    return x;
}

SOLVEURS_NOM_COURT(resolutionRaffinee);
