// solveurs-resoudre: solves A.x = b, A and b read from two matrix files (the
// library's text, Matrix Market or .npy, told apart by their content), by
// the method asked, and writes x in the format asked (the text by default)
// with every number at full precision, so that reading it back gives the
// same bits.
//
// Exit statuses: 0 solved, 1 a system that cannot be solved, 2 bad usage,
// 3 an input that cannot be read, 4 an output that could not be written,
// 5 x written but its error bound above the tolerance asked.
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/precision.h>
#include <solveurs/solveurs.hpp>

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "messages.h"

namespace {

namespace msg = solveurs::msg;
using solveurs::Matrice;

enum Statut : int {
    kResolu = 0,
    kSansSolution = 1,
    kUsage = 2,
    kEntreeIllisible = 3,
    kEcritureImpossible = 4,
    kHorsTolerance = 5,
};

constexpr char kAide[] =
    "Usage : solveurs-resoudre [-m METHODE] [-f FORMAT] [-o SORTIE] [-r] [-t TOLERANCE] A b\n"
    "Résout A.x = b, A et b lus dans deux fichiers de matrices (« - » : l'entrée\n"
    "standard, pour l'un des deux au plus), et écrit x au format demandé, chaque\n"
    "nombre en pleine précision (relu, il redonne les mêmes bits).\n"
    "\n"
    "  -m, --methode METHODE  pivot : LU avec pivotage partiel (par défaut) ;\n"
    "                         raffinee : LU avec pivotage partiel, la réponse\n"
    "                         raffinée (résidus en précision double-double) et\n"
    "                         ses bornes d'erreur ;\n"
    "                         lu : LU sans pivotage ;\n"
    "                         cholesky : Cholesky (A symétrique définie positive) ;\n"
    "                         gauss : élimination de Gauss sans pivotage\n"
    "  -f, --format FORMAT    le format de x : texte (par défaut), mm (Matrix\n"
    "                         Market, tableau), mm-coordonnees (Matrix Market,\n"
    "                         les cellules non nulles) ou npy (NumPy)\n"
    "  -o, --sortie SORTIE    écrit x dans SORTIE (« - » : la sortie standard,\n"
    "                         par défaut)\n"
    "  -r, --rapport          écrit sur l'erreur standard, pour chaque colonne de x,\n"
    "                         le résidu, l'erreur arrière, le conditionnement\n"
    "                         estimé et la borne de l'erreur\n"
    "  -t, --tolerance T      statut 5 quand la borne de l'erreur d'une colonne\n"
    "                         dépasse T (un nombre positif) ; x est écrit\n"
    "  -h, --help             affiche cette aide\n"
    "\n"
    "La méthode pivot reste celle par défaut : x y est, au bit près, celui de\n"
    "resolutionLUPivot, et il ne coûte qu'une factorisation. raffinee coûte un\n"
    "peu plus (un quart au plus à l'ordre 1000) et donne, quand A n'est pas trop\n"
    "mal conditionnée, x au dernier bit près avec une borne garantie.\n"
    "\n"
    "Formats lus, reconnus à leur contenu :\n"
    "  texte          le nombre de colonnes PUIS le nombre de lignes (l'inverse\n"
    "                 de NumPy et de Matrix Market), puis les lignes de la\n"
    "                 matrice, nombres séparés par des blancs ; le reste d'une\n"
    "                 ligne, s'il ne commence pas par un nombre, est une remarque.\n"
    "                 Une matrice de 2 lignes et 3 colonnes :\n"
    "                     3 2\n"
    "                     1 2 3\n"
    "                     4 5 6\n"
    "  Matrix Market  la bannière %%MatrixMarket, les lignes puis les colonnes ;\n"
    "                 array (par colonnes) ou coordinate (i j valeur), real,\n"
    "                 integer ou pattern, general, symmetric ou skew-symmetric :\n"
    "                     %%MatrixMarket matrix array real general\n"
    "                     2 3\n"
    "                     1\n"
    "                     4\n"
    "                     2\n"
    "                     5\n"
    "                     3\n"
    "                     6\n"
    "  npy            le format de numpy.save (versions 1 à 3, float64 dans\n"
    "                 les deux ordres d'octets et de mémoire ; les autres types\n"
    "                 réels sont convertis, et un avis le dit sur l'erreur\n"
    "                 standard) : np.save(\"A.npy\", A)\n"
    "Un fichier qui n'est pas exactement une matrice de son format est refusé,\n"
    "avec sa position (ligne:colonne, ou l'octet pour npy) et la raison.\n"
    "\n"
    "Chaque colonne de b est un second membre ; cholesky, lu et gauss les\n"
    "résolvent une à une.\n"
    "\n"
    "Un avertissement, sans changer le statut, quand A est singulière à la\n"
    "précision de travail (conditionnement estimé au-delà de 1/epsilon) et, pour\n"
    "lu, cholesky et gauss, quand x ne résout pas le système à la précision de\n"
    "travail (son erreur arrière).\n"
    "\n"
    "Statut de sortie :\n"
    "  0  système résolu, x écrit\n"
    "  1  système que la méthode ne résout pas : formes incompatibles, matrice\n"
    "     singulière, pivot nul, matrice non définie positive (cholesky), mémoire\n"
    "     épuisée, ou solution non finie alors que A et b sont finis ; la cause\n"
    "     est dite, avec l'étape\n"
    "  2  usage incorrect : option inconnue, argument manquant, méthode ou format\n"
    "     inconnu, tolérance invalide, autre chose que deux fichiers\n"
    "  3  fichier d'entrée illisible ou mal formé\n"
    "  4  écriture de x impossible\n"
    "  5  x écrit, mais la borne de son erreur dépasse la tolérance (-t)\n"
    "\n"
    "SOLVEURS_NUM_THREADS=N laisse la bibliothèque calculer sur N fils (0 : tous\n"
    "les processeurs) ; la solution garde les mêmes bits.\n";

constexpr char kOptionInconnue[] = "[ERREUR] OPTION INCONNUE : %s\n";
constexpr char kArgumentManquant[] = "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION %s\n";
constexpr char kMethodeInconnue[] = "[ERREUR] METHODE INCONNUE : %s (cholesky, lu, pivot, raffinee ou gauss)\n";
constexpr char kFormatInconnu[] = "[ERREUR] FORMAT INCONNU : %s (texte, mm, mm-coordonnees ou npy)\n";
constexpr char kToleranceInvalide[] = "[ERREUR] TOLERANCE INVALIDE : %s (un nombre positif attendu)\n";
constexpr char kDeuxFichiers[] = "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n";
constexpr char kDeuxFoisEntreeStandard[] = "[ERREUR] A ET b NE PEUVENT ETRE TOUS DEUX L'ENTREE STANDARD\n";
constexpr char kVoirAide[] = "Voir « solveurs-resoudre --help ».\n";
constexpr char kRefus[] = "[ERREUR] RESOLUTION IMPOSSIBLE PAR LA METHODE %s\n";
constexpr char kNonDefiniePositive[] =
    "[ERREUR] MATRICE NON DEFINIE POSITIVE : valeur négative ou nulle sous la racine à l'étape %d, "
    "RESOLUTION IMPOSSIBLE PAR LA METHODE %s\n";
constexpr char kPivotNul[] =
    "[ERREUR] PIVOT NUL A L'ETAPE %d, RESOLUTION IMPOSSIBLE PAR LA METHODE %s "
    "(sans échange de lignes ; la méthode pivot en fait)\n";
constexpr char kNonFinie[] =
    "[ERREUR] SOLUTION NON FINIE PAR LA METHODE %s : %.17g en ligne %d, colonne %d de x, "
    "alors que A et b sont finis\n";
constexpr char kEcriture[] = "[ERREUR] ECRITURE IMPOSSIBLE SUR %s : %s\n";
constexpr char kSinguliereEnPratique[] =
    "[AVERTISSEMENT] MATRICE SINGULIERE A LA PRECISION DE TRAVAIL : conditionnement estimé %.3g, "
    "aucun chiffre de x n'est sûr\n";
constexpr char kErreurArriere[] =
    "[AVERTISSEMENT] ERREUR ARRIERE DE %.3g PAR LA METHODE %s, colonne %d de x : x ne résout pas "
    "le système à la précision de travail (la méthode pivot échange les lignes)\n";
constexpr char kHorsToleranceTexte[] =
    "[ERREUR] BORNE DE L'ERREUR %.3g AU-DELA DE LA TOLERANCE %.3g, colonne %d de x\n";
constexpr char kRapportEnTete[] = "rapport de la méthode %s, conditionnement estimé %.3e (1-norme)\n";
constexpr char kRapportColonne[] =
    "colonne %d : résidu %.3e, erreur arrière %.3e, borne de l'erreur %.3e";
constexpr char kRapportEtapes[] = " (étapes de raffinement : %d)";
constexpr char kRapportEstimee[] = " (estimée : conditionnement fois erreur arrière)";

constexpr char kTiret[] = "-";
constexpr char kNomEntreeStandard[] = "<entrée standard>";
constexpr char kNomSortieStandard[] = "la sortie standard";

// Room for a reason that quotes a path as long as the system allows.
constexpr std::size_t kTailleRaison = 4096;

using Solveur = matrice *(*)(const matrice *, const matrice *) noexcept;

enum class Voie {
    pivot,           // the factors kept: x, then rcond from them
    raffinee,        // the refined solve with its bounds
    colonneParColonne,  // a solver that reads b's first column only
};

struct Methode {
    const char *nom;
    Voie voie;
    Solveur resoudre;
};

constexpr Methode kMethodes[] = {
    {"pivot", Voie::pivot, nullptr},
    {"raffinee", Voie::raffinee, nullptr},
    {"lu", Voie::colonneParColonne, solveurs_resolutionLU},
    {"cholesky", Voie::colonneParColonne, solveurs_ResolutionCholesky},
    {"gauss", Voie::colonneParColonne, solveurs_ResolutionGauss},
};

struct Format {
    const char *nom;
    int valeur;
};

constexpr Format kFormats[] = {
    {"texte", SOLVEURS_FORMAT_TEXTE},
    {"mm", SOLVEURS_FORMAT_MATRIX_MARKET},
    {"mm-coordonnees", SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES},
    {"npy", SOLVEURS_FORMAT_NPY},
};

struct Options {
    const Methode *methode = &kMethodes[0];
    const Format *format = &kFormats[0];
    const char *sortie = kTiret;
    const char *cheminA = nullptr;
    const char *cheminB = nullptr;
    bool rapport = false;
    double tolerance = INFINITY;  // none asked
    bool aide = false;
};

bool estTiret(const char *chemin) { return std::strcmp(chemin, kTiret) == 0; }

// The entry of `table` named exactly `nom`.
template <typename T, std::size_t N>
const T *nommee(const T (&table)[N], const char *nom) {
    for (const T &t : table)
        if (std::strcmp(t.nom, nom) == 0) return &t;
    return nullptr;
}

// The option getopt_long stopped at: a long one as written, a short one by
// its letter (in "-xy" the word in argv does not say which letter failed).
void signalerOption(const char *format, const char *mot, int lettre) {
    if (std::strncmp(mot, "--", 2) == 0 || lettre == 0) {
        std::fprintf(stderr, format, mot);
    } else {
        const char courte[] = {'-', static_cast<char>(lettre), '\0'};
        std::fprintf(stderr, format, courte);
    }
}

// A tolerance is a number as strtod reads it, finite and above 0.
bool lireTolerance(const char *texte, double &tolerance) {
    char *fin = nullptr;
    errno = 0;
    const double t = std::strtod(texte, &fin);
    if (fin == texte || *fin != '\0' || errno == ERANGE || !std::isfinite(t) || !(t > 0.0)) return false;
    tolerance = t;
    return true;
}

// The word of the long option getopt_long has just returned: the one before
// optind, or the one before its argument when that is a word of its own.
const char *motDeLOption(char **argv, int optind) {
    return optarg != nullptr && optarg == argv[optind - 1] ? argv[optind - 2] : argv[optind - 1];
}

// Whether the long option was written whole: getopt_long takes any prefix
// that is not ambiguous, and a name is a name only when written out.
bool nomEntier(char **argv, int optind, const char *nom) {
    const char *mot = motDeLOption(argv, optind) + 2;
    const std::size_t n = std::strcspn(mot, "=");
    return std::strlen(nom) == n && std::strncmp(mot, nom, n) == 0;
}

// Reads the command line into `o`; false after a message for bad usage.
bool lireOptions(int argc, char **argv, Options &o) {
    static const option longues[] = {
        {"methode", required_argument, nullptr, 'm'},
        {"format", required_argument, nullptr, 'f'},
        {"sortie", required_argument, nullptr, 'o'},
        {"rapport", no_argument, nullptr, 'r'},
        {"tolerance", required_argument, nullptr, 't'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c, indice = -1;
    while ((c = getopt_long(argc, argv, ":m:f:o:rt:h", longues, &indice)) != -1) {
        if (indice >= 0 && !nomEntier(argv, optind, longues[indice].name)) {
            signalerOption(kOptionInconnue, motDeLOption(argv, optind), 0);
            return false;
        }
        indice = -1;
        switch (c) {
            case 'm':
                o.methode = nommee(kMethodes, optarg);
                if (o.methode == nullptr) {
                    std::fprintf(stderr, kMethodeInconnue, optarg);
                    return false;
                }
                break;
            case 'f':
                o.format = nommee(kFormats, optarg);
                if (o.format == nullptr) {
                    std::fprintf(stderr, kFormatInconnu, optarg);
                    return false;
                }
                break;
            case 'o':
                o.sortie = optarg;
                break;
            case 'r':
                o.rapport = true;
                break;
            case 't':
                if (!lireTolerance(optarg, o.tolerance)) {
                    std::fprintf(stderr, kToleranceInvalide, optarg);
                    return false;
                }
                break;
            case 'h':
                o.aide = true;
                break;
            case ':':
                signalerOption(kArgumentManquant, argv[optind - 1], optopt);
                return false;
            default:
                signalerOption(kOptionInconnue, argv[optind - 1], optopt);
                return false;
        }
    }
    if (o.aide) return true;
    if (argc - optind != 2) {
        std::fputs(kDeuxFichiers, stderr);
        return false;
    }
    o.cheminA = argv[optind];
    o.cheminB = argv[optind + 1];
    if (estTiret(o.cheminA) && estTiret(o.cheminB)) {
        std::fputs(kDeuxFoisEntreeStandard, stderr);
        return false;
    }
    return true;
}

// The matrix of a file in any format, or of standard input for "-"; null
// after the strict reader's reason. A conversion's note goes to stderr too.
Matrice lire(const char *chemin) {
    char raison[kTailleRaison] = "";
    matrice *m = estTiret(chemin)
                     ? solveurs_chargerMatriceFluxFormat(stdin, kNomEntreeStandard, SOLVEURS_FORMAT_AUTO, raison, sizeof raison)
                     : solveurs_chargerMatriceFormat(chemin, SOLVEURS_FORMAT_AUTO, raison, sizeof raison);
    if (m == nullptr || raison[0] != '\0') std::fprintf(stderr, "%s\n", raison);
    return Matrice(m);
}

// Whether A and b make a system, with the texts and in the order of
// resolutionLUPivot's checks, for every method: the others solve some of
// these shapes after a mere warning.
const char *defautDeForme(const matrice *A, const matrice *b) {
    if (A->size_x != A->size_y) return msg::kANonCarree;
    if (b->size_y != A->size_y) return msg::kLignesAb;
    if (b->size_x == 0) return msg::kSansColonne;
    return nullptr;
}

bool colonneFinie(const matrice *m, int x) {
    return std::all_of(m->values[x], m->values[x] + m->size_y, [](double v) { return std::isfinite(v); });
}

bool finie(const matrice *m) {
    for (int x = 0; x < m->size_x; x++)
        if (!colonneFinie(m, x)) return false;
    return true;
}

// x with what is known of its accuracy: rcond, NaN until estimated; the
// bounds of each column for the refined solve.
struct Reponse {
    Matrice x;
    double rcond = NAN;
    std::vector<bornesErreur> bornes;
};

// A column solve that the library refused by its code alone (its cells are
// then NaN or infinite): the cause in words, true. With a non-finite A the
// code tells nothing more than the NaN cells do.
bool refuseParCode(const solveursErreur &e, const char *methode, bool finieA) {
    if (e.code == SOLVEURS_NON_DEFINIE_POSITIVE && finieA) {
        std::fprintf(stderr, kNonDefiniePositive, e.etape, methode);
        return true;
    }
    if (e.code == SOLVEURS_PIVOT_NUL && finieA) {
        std::fprintf(stderr, kPivotNul, e.etape, methode);
        return true;
    }
    return false;
}

// Each column of b solved on its own by a solver that reads one column;
// null after the reasons on stderr.
Matrice resoudreColonneParColonne(const Methode &m, const matrice *A, const matrice *b) {
    const int n = b->size_y;
    Matrice x(solveurs_constructMatrice(b->size_x, n, 0.0));
    Matrice colonne(solveurs_constructMatrice(1, n, 0.0));
    if (!x || !colonne) {
        std::fprintf(stderr, kRefus, m.nom);
        return nullptr;
    }
    const bool finieA = finie(A);
    for (int j = 0; j < b->size_x; j++) {
        std::copy(b->values[j], b->values[j] + n, colonne->values[0]);
        Matrice xj(m.resoudre(A, colonne.get()));
        const solveursErreur e = solveurs_detailErreur();
        if (refuseParCode(e, m.nom, finieA)) return nullptr;
        if (!xj || xj->size_x != 1 || xj->size_y != n) {
            std::fprintf(stderr, kRefus, m.nom);
            return nullptr;
        }
        std::copy(xj->values[0], xj->values[0] + n, x->values[j]);
    }
    return x;
}

// x by the method, with rcond where it comes from the factors; a null x
// after the reasons on stderr.
Reponse resoudre(const Methode &m, const matrice *A, const matrice *b) {
    Reponse r;
    // An empty system's solution is empty (FactLU reports cells for it).
    if (A->size_x == 0) {
        r.x = Matrice(solveurs_constructMatrice(b->size_x, 0, 0.0));
        r.rcond = 1.0;
        return r;
    }
    switch (m.voie) {
        case Voie::pivot: {
            // resolutionLUPivot's x (the same factors and solve), and the
            // factors left for the estimate.
            const solveurs::LUPivot lu(A);
            if (lu) {
                r.x = lu.resoudre(b);
                if (r.x) r.rcond = solveurs_rcondLU(lu.get(), solveurs_normeUn(A));
            }
            break;
        }
        case Voie::raffinee:
            r.bornes.resize(static_cast<std::size_t>(b->size_x));
            r.x = Matrice(solveurs_resolutionRaffinee(A, b, r.bornes.data(), &r.rcond));
            break;
        case Voie::colonneParColonne:
            r.x = resoudreColonneParColonne(m, A, b);
            // Their own factors may be unstable: A's condition is measured
            // with row exchanges.
            if (r.x) r.rcond = solveurs_rcond(A);
            return r;
    }
    if (!r.x) std::fprintf(stderr, kRefus, m.nom);
    return r;
}

struct Case {
    int colonne, ligne;
};

// The first cell of x that is not finite in a column whose system is: the
// solvers without pivoting test no pivot, and any may overflow.
std::optional<Case> caseNonFinie(const matrice *A, const matrice *b, const matrice *x) {
    if (!finie(A)) return std::nullopt;
    for (int j = 0; j < x->size_x; j++) {
        if (!colonneFinie(b, j)) continue;
        for (int i = 0; i < x->size_y; i++)
            if (!std::isfinite(x->values[j][i])) return Case{j, i};
    }
    return std::nullopt;
}

// x with its rcond, or a null x and the reasons on stderr: the shape's, the
// library's, then ours.
Reponse solution(const Methode &m, const matrice *A, const matrice *b) {
    if (const char *defaut = defautDeForme(A, b)) {
        std::fputs(defaut, stderr);
        std::fprintf(stderr, kRefus, m.nom);
        return {};
    }
    Reponse r = resoudre(m, A, b);
    if (!r.x) return r;
    if (const std::optional<Case> c = caseNonFinie(A, b, r.x.get())) {
        std::fprintf(stderr, kNonFinie, m.nom, r.x->values[c->colonne][c->ligne], c->ligne + 1, c->colonne + 1);
        r.x.reset();
    }
    return r;
}

// What column j of x leaves of b: ||b - A.x||_inf and the backward error of
// Oettli and Prager, max_i |r_i| / (|A||x| + |b|)_i, both in working
// precision (each sum from +0.0 in increasing column). As LAPACK's dgerfs,
// the denominators get (n + 1) times the smallest normal number, so that a
// residual left by underflow is not taken for an error.
struct Residu {
    double norme = 0.0, erreurArriere = 0.0;
};

Residu residu(const matrice *A, const matrice *b, const matrice *x, int j) {
    Residu r;
    const int n = A->size_y;
    const double plancher = (n + 1) * DBL_MIN;
    for (int i = 0; i < n; i++) {
        double s = 0.0, t = 0.0;
        for (int k = 0; k < A->size_x; k++) {
            s = s + A->values[k][i] * x->values[j][k];
            t = t + std::fabs(A->values[k][i]) * std::fabs(x->values[j][k]);
        }
        const double ri = std::fabs(b->values[j][i] - s);
        const double e = ri / (t + std::fabs(b->values[j][i]) + plancher);
        r.norme = std::fmax(r.norme, ri);
        if (e > r.erreurArriere || std::isnan(e)) r.erreurArriere = e;
    }
    return r;
}

// Beyond this backward error a solution is not the exact one of a nearby
// system: the residual's own roundings stay near n.eps.
double erreurArriereTolerable(int n) { return 1000.0 * n * DBL_EPSILON; }

// The bound of column j's error: the refined solve's own, or the estimate
// cond(A).(berr + (n + 1).eps), the second term for the residual's own
// roundings as LAPACK's dgerfs counts them; at most 1 (no digit trusted).
double borne(const Reponse &r, const Residu &e, int n, int j) {
    if (!r.bornes.empty()) return r.bornes[static_cast<std::size_t>(j)].borneNormale;
    if (!(r.rcond > 0.0)) return 1.0;
    return std::fmin(1.0, (e.erreurArriere + (n + 1) * (DBL_EPSILON / 2)) / r.rcond);
}

// The warnings, the report (-r) and the tolerance (-t) on x: true when a
// column's bound is above the tolerance.
bool juger(const Options &o, const Methode &m, const matrice *A, const matrice *b, const Reponse &r) {
    const bool raffinee = !r.bornes.empty();
    if (r.rcond < DBL_EPSILON / 2) std::fprintf(stderr, kSinguliereEnPratique, 1.0 / r.rcond);
    if (o.rapport) std::fprintf(stderr, kRapportEnTete, m.nom, 1.0 / r.rcond);
    bool horsTolerance = false;
    for (int j = 0; j < r.x->size_x; j++) {
        const Residu e = residu(A, b, r.x.get(), j);
        const double erreurArriere = raffinee ? r.bornes[static_cast<std::size_t>(j)].erreurArriere : e.erreurArriere;
        if (m.voie == Voie::colonneParColonne && erreurArriere > erreurArriereTolerable(A->size_x))
            std::fprintf(stderr, kErreurArriere, erreurArriere, m.nom, j + 1);
        const double bj = borne(r, e, A->size_x, j);
        if (o.rapport) {
            std::fprintf(stderr, kRapportColonne, j + 1, e.norme, erreurArriere, bj);
            if (raffinee)
                std::fprintf(stderr, kRapportEtapes, r.bornes[static_cast<std::size_t>(j)].etapes);
            else
                std::fputs(kRapportEstimee, stderr);
            std::fputc('\n', stderr);
        }
        if (bj > o.tolerance) {
            std::fprintf(stderr, kHorsToleranceTexte, bj, o.tolerance, j + 1);
            horsTolerance = true;
        }
    }
    return horsTolerance;
}

int echecEcriture(const char *nom, const char *texte) {
    std::fprintf(stderr, kEcriture, nom, texte);
    return kEcritureImpossible;
}

int echecEcriture(const char *nom, int erreur) { return echecEcriture(nom, std::strerror(erreur != 0 ? erreur : EIO)); }

// Everything written reached the stream's file, or its error.
int terminerFlux(std::FILE *f, const char *nom, bool ecrit, bool fermer) {
    int erreur = errno;
    if (std::fflush(f) != 0 || std::ferror(f)) ecrit = false;
    if (!ecrit && erreur == 0) erreur = errno;
    if (fermer && std::fclose(f) != 0 && ecrit) {
        ecrit = false;
        erreur = errno;
    }
    return ecrit ? kResolu : echecEcriture(nom, erreur);
}

// Opened only once x is known: a refused system leaves no file behind.
int ecrireSolution(const char *chemin, const Format &format, const matrice *x) {
    const bool standard = estTiret(chemin);
    const char *nom = standard ? kNomSortieStandard : chemin;
    std::FILE *f = standard ? stdout : std::fopen(chemin, "wb");
    if (f == nullptr) return echecEcriture(nom, errno);
    char raison[kTailleRaison] = "";
    if (solveurs_ecrireMatriceFlux(f, nom, x, format.valeur, raison, sizeof raison) == 0) {
        if (!standard) std::fclose(f);
        // The writer's reason is "name: the system's text".
        const std::size_t n = std::strlen(nom);
        const bool prefixe = std::strncmp(raison, nom, n) == 0 && std::strncmp(raison + n, ": ", 2) == 0;
        return echecEcriture(nom, prefixe ? raison + n + 2 : raison);
    }
    errno = 0;
    return terminerFlux(f, nom, true, !standard);
}

int ecrireAide() {
    errno = 0;
    const bool ecrit = std::fputs(kAide, stdout) != EOF;
    return terminerFlux(stdout, kNomSortieStandard, ecrit, false);
}

int executer(const Options &o) {
    const Matrice A = lire(o.cheminA);
    if (!A) return kEntreeIllisible;
    const Matrice b = lire(o.cheminB);
    if (!b) return kEntreeIllisible;
    const Reponse r = solution(*o.methode, A.get(), b.get());
    if (!r.x) return kSansSolution;
    const bool horsTolerance = juger(o, *o.methode, A.get(), b.get(), r);
    const int statut = ecrireSolution(o.sortie, *o.format, r.x.get());
    return statut == kResolu && horsTolerance ? kHorsTolerance : statut;
}

// The library's messages on standard error, each on a line of its own:
// "Pivot nul" and "Matrice non carrée" come without a line feed.
void messageSurSaLigne(void *, const char *message) {
    const std::size_t n = std::strlen(message);
    std::fputs(message, stderr);
    if (n == 0 || message[n - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char **argv) {
    solveurs_setMessagerie(messageSurSaLigne, nullptr);
    Options o;
    if (!lireOptions(argc, argv, o)) {
        std::fputs(kVoirAide, stderr);
        return kUsage;
    }
    if (o.aide) return ecrireAide();
    return executer(o);
}
