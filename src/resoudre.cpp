// solveurs-resoudre: solves A.x = b, A and b read from two matrix files (the
// library's text, Matrix Market or .npy, told apart by their content), by
// the method asked, and writes x in the format asked (the text by default)
// with every number at full precision, so that reading it back gives the
// same bits.
//
// Exit statuses: 0 solved, 1 a system that cannot be solved, 2 bad usage,
// 3 an input that cannot be read, 4 an output that could not be written.
#include <solveurs/calculs_matrices.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/solveurs.hpp>

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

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
};

constexpr char kAide[] =
    "Usage : solveurs-resoudre [-m METHODE] [-f FORMAT] [-o SORTIE] A b\n"
    "Résout A.x = b, A et b lus dans deux fichiers de matrices (« - » : l'entrée\n"
    "standard, pour l'un des deux au plus), et écrit x au format demandé, chaque\n"
    "nombre en pleine précision (relu, il redonne les mêmes bits).\n"
    "\n"
    "  -m, --methode METHODE  pivot : LU avec pivotage partiel (par défaut) ;\n"
    "                         lu : LU sans pivotage ;\n"
    "                         cholesky : Cholesky (A symétrique définie positive) ;\n"
    "                         gauss : élimination de Gauss sans pivotage\n"
    "  -f, --format FORMAT    le format de x : texte (par défaut), mm (Matrix\n"
    "                         Market, tableau), mm-coordonnees (Matrix Market,\n"
    "                         les cellules non nulles) ou npy (NumPy)\n"
    "  -o, --sortie SORTIE    écrit x dans SORTIE (« - » : la sortie standard,\n"
    "                         par défaut)\n"
    "  -h, --help             affiche cette aide\n"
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
    "Statut de sortie :\n"
    "  0  système résolu, x écrit\n"
    "  1  système que la méthode ne résout pas : formes incompatibles, matrice\n"
    "     singulière (pivot), pivot nul (gauss), mémoire épuisée, ou solution\n"
    "     non finie alors que A et b sont finis\n"
    "  2  usage incorrect : option inconnue, argument manquant, méthode inconnue,\n"
    "     autre chose que deux fichiers\n"
    "  3  fichier d'entrée illisible ou mal formé\n"
    "  4  écriture de x impossible\n"
    "\n"
    "SOLVEURS_NUM_THREADS=N laisse la bibliothèque calculer sur N fils (0 : tous\n"
    "les processeurs) ; la solution garde les mêmes bits.\n";

constexpr char kOptionInconnue[] = "[ERREUR] OPTION INCONNUE : %s\n";
constexpr char kArgumentManquant[] = "[ERREUR] ARGUMENT MANQUANT POUR L'OPTION %s\n";
constexpr char kMethodeInconnue[] = "[ERREUR] METHODE INCONNUE : %s (cholesky, lu, pivot ou gauss)\n";
constexpr char kFormatInconnu[] = "[ERREUR] FORMAT INCONNU : %s (texte, mm, mm-coordonnees ou npy)\n";
constexpr char kDeuxFichiers[] = "[ERREUR] DEUX FICHIERS ATTENDUS : A et b\n";
constexpr char kDeuxFoisEntreeStandard[] = "[ERREUR] A ET b NE PEUVENT ETRE TOUS DEUX L'ENTREE STANDARD\n";
constexpr char kVoirAide[] = "Voir « solveurs-resoudre --help ».\n";
constexpr char kRefus[] = "[ERREUR] RESOLUTION IMPOSSIBLE PAR LA METHODE %s\n";
constexpr char kNonFinie[] =
    "[ERREUR] SOLUTION NON FINIE PAR LA METHODE %s : %.17g en ligne %d, colonne %d de x, "
    "alors que A et b sont finis\n";
constexpr char kEcriture[] = "[ERREUR] ECRITURE IMPOSSIBLE SUR %s : %s\n";

constexpr char kTiret[] = "-";
constexpr char kNomEntreeStandard[] = "<entrée standard>";
constexpr char kNomSortieStandard[] = "la sortie standard";

// Room for a reason that quotes a path as long as the system allows.
constexpr std::size_t kTailleRaison = 4096;

using Solveur = matrice *(*)(const matrice *, const matrice *) noexcept;

struct Methode {
    const char *nom;
    Solveur resoudre;
    bool colonneParColonne;  // its solver reads b's first column only
};

constexpr Methode kMethodes[] = {
    {"pivot", solveurs_resolutionLUPivot, false},
    {"lu", solveurs_resolutionLU, true},
    {"cholesky", solveurs_ResolutionCholesky, true},
    {"gauss", solveurs_ResolutionGauss, true},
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

// Reads the command line into `o`; false after a message for bad usage.
bool lireOptions(int argc, char **argv, Options &o) {
    static const option longues[] = {
        {"methode", required_argument, nullptr, 'm'},
        {"format", required_argument, nullptr, 'f'},
        {"sortie", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":m:f:o:h", longues, nullptr)) != -1) {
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

// Each column of b solved on its own by a solver that reads one column.
Matrice resoudreColonneParColonne(Solveur resoudre, const matrice *A, const matrice *b) {
    const int n = b->size_y;
    Matrice x(solveurs_constructMatrice(b->size_x, n, 0.0));
    Matrice colonne(solveurs_constructMatrice(1, n, 0.0));
    if (!x || !colonne) return nullptr;
    for (int j = 0; j < b->size_x; j++) {
        std::copy(b->values[j], b->values[j] + n, colonne->values[0]);
        Matrice xj(resoudre(A, colonne.get()));
        if (!xj || xj->size_x != 1 || xj->size_y != n) return nullptr;
        std::copy(xj->values[0], xj->values[0] + n, x->values[j]);
    }
    return x;
}

Matrice resoudre(const Methode &m, const matrice *A, const matrice *b) {
    // An empty system's solution is empty (FactLU reports cells for it).
    if (A->size_x == 0) return Matrice(solveurs_constructMatrice(b->size_x, 0, 0.0));
    if (m.colonneParColonne) return resoudreColonneParColonne(m.resoudre, A, b);
    return Matrice(m.resoudre(A, b));
}

bool colonneFinie(const matrice *m, int x) {
    return std::all_of(m->values[x], m->values[x] + m->size_y, [](double v) { return std::isfinite(v); });
}

bool finie(const matrice *m) {
    for (int x = 0; x < m->size_x; x++)
        if (!colonneFinie(m, x)) return false;
    return true;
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

// x, or null and the reasons on stderr: the shape's, the library's, then ours.
Matrice solution(const Methode &m, const matrice *A, const matrice *b) {
    if (const char *defaut = defautDeForme(A, b)) {
        std::fputs(defaut, stderr);
        std::fprintf(stderr, kRefus, m.nom);
        return nullptr;
    }
    Matrice x = resoudre(m, A, b);
    if (!x) {
        std::fprintf(stderr, kRefus, m.nom);
        return nullptr;
    }
    if (const std::optional<Case> c = caseNonFinie(A, b, x.get())) {
        std::fprintf(stderr, kNonFinie, m.nom, x->values[c->colonne][c->ligne], c->ligne + 1, c->colonne + 1);
        return nullptr;
    }
    return x;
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
    const Matrice x = solution(*o.methode, A.get(), b.get());
    if (!x) return kSansSolution;
    return ecrireSolution(o.sortie, *o.format, x.get());
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    if (!lireOptions(argc, argv, o)) {
        std::fputs(kVoirAide, stderr);
        return kUsage;
    }
    if (o.aide) return ecrireAide();
    return executer(o);
}
