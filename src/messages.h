// solveurs: every fixed text the library writes, in one place so its bytes
// cannot drift. Every message handed to the receiver ends with its line
// feed but two, "Matrice non carrée" and "Pivot nul": whatever the stream
// receives next follows them on their line, as stored outputs and callers
// that compare the stream expect. The readers' reasons, written into the
// caller's buffer, have none.
#ifndef SOLVEURS_MESSAGES_H
#define SOLVEURS_MESSAGES_H

#include <solveurs/erreurs.h>

namespace solveurs::msg {

inline constexpr char kCaseInvalide[] =
    "[ERREUR] ACCES A UNE CASE INVALIDE X=%d Y=%d S_X=%d S_Y=%d\n";
inline constexpr char kTailleInvalide[] =
    "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=%d S_Y=%d\n";
inline constexpr char kMemoireInsuffisante[] =
    "[ERREUR] MEMOIRE INSUFFISANTE S_X=%d S_Y=%d\n";

inline constexpr char kFichierEnTete[] =
    "%s: en-tête invalide (deux entiers attendus)\n";
inline constexpr char kFichierHorsLimites[] =
    "%s: taille hors limites dans l'en-tête\n";
inline constexpr char kFichierTailleNegative[] =
    "%s: taille de matrice négative (%d colonnes, %d lignes)\n";
inline constexpr char kFichierCorpsVide[] =
    "%s: aucun nombre lisible dans le corps de la matrice\n";
inline constexpr char kFichierSansFin[] =
    "%s: plus de %zu octets sans blanc (ni nombre ni remarque n'est si long)\n";
inline constexpr char kFichierTropCourt[] =
    "%s: l'en-tête annonce %d colonnes et %d lignes, bien plus que le fichier n'en contient\n";
inline constexpr char kFichierMemoire[] =
    "%s: mémoire insuffisante pour une matrice de %d colonnes et %d lignes\n";

inline constexpr char kPasTriangInf[] = "L n'est pas triangulaire inférieure.\n";
inline constexpr char kPasTriangSup[] = "L n'est pas triangulaire supérieure.\n";
inline constexpr char kLignesLb[] = "L et b n'ont pas le même nombre de lignes.\n";
inline constexpr char kSansColonne[] = "b n'a aucune colonne.\n";
inline constexpr char kNonCarree[] = "Matrice non carrée";
inline constexpr char kANonCarree[] = "A non carrée\n";
inline constexpr char kLignesAb[] = "A et b n'ont pas le même nombre de lignes.\n";
inline constexpr char kPivotNul[] = "Pivot nul";

inline constexpr char kNombreFilsInvalide[] = "[ERREUR] NOMBRE DE FILS INVALIDE %d\n";
// The value quoted is cut to 64 bytes, so that the message always fits.
inline constexpr char kNombreFilsEnvironnement[] =
    "[ERREUR] SOLVEURS_NUM_THREADS INVALIDE : « %.64s » (un entier de 0 à %d attendu) : un seul fil\n";
// SOLVEURS_ISA (kernels/noyaux.cpp): a name it does not know or a set the
// processor lacks, the sets it has, and the one used then (the widest).
inline constexpr char kIsaInvalide[] =
    "[ERREUR] SOLVEURS_ISA INVALIDE : « %.64s » (ce processeur a : %s) : %s utilisé\n";
inline constexpr char kArgumentNul[] = "[ERREUR] ARGUMENT NUL : %s\n";
inline constexpr char kSinguliere[] = "Matrice singulière : pivot nul à l'étape %d.\n";
inline constexpr char kPermutationInvalide[] = "perm n'est pas une permutation des lignes 0 à %d.\n";
inline constexpr char kOrdresFacteurs[] = "L et U ne sont pas deux matrices carrées du même ordre.\n";
inline constexpr char kNormeNegative[] = "normeUnA négative : %g\n";

// The strict reader's reasons (lecture_stricte.cpp): no line feed, the
// caller decides how to show them. kStrictePosition or kStricteNom comes
// first, then one of the texts that follow it.
inline constexpr char kStrictePosition[] = "%s:%lld:%lld: ";
inline constexpr char kStricteNom[] = "%s: ";
inline constexpr char kStricteFichierNul[] = "chargerMatrice: argument nul « file »";
inline constexpr char kStricteFluxNul[] = "chargerMatriceFlux: argument nul « flux »";
inline constexpr char kStricteFluxSansNom[] = "<flux>";
inline constexpr char kStricteSysteme[] = "%s";
inline constexpr char kStricteLecture[] = "erreur de lecture : %s";
inline constexpr char kStricteColonnes[] = "nombre de colonnes";
inline constexpr char kStricteLignes[] = "nombre de lignes";
inline constexpr char kStricteFinEnTete[] = "fin du fichier, %s attendu";
inline constexpr char kStricteEntierAttendu[] = "%s attendu (un entier), trouvé « %s »";
inline constexpr char kStricteNegatif[] = "%s négatif : %s";
inline constexpr char kStricteHorsLimites[] = "%s hors des limites d'un int : %s";
inline constexpr char kStricteApresEnTete[] =
    "nombre après l'en-tête, trouvé « %s » (une remarque ne commence pas par un nombre)";
inline constexpr char kStricteMemoireMatrice[] = "mémoire insuffisante pour une matrice de %d colonnes et %d lignes";
inline constexpr char kStricteMemoireNombre[] = "mémoire insuffisante pour un nombre de plus de %zu octets";
inline constexpr char kStricteNombreAttendu[] = "nombre attendu, trouvé « %s »";
inline constexpr char kStricteMalForme[] = "nombre mal formé « %s »";
inline constexpr char kStricteFinCorps[] = "fin du fichier après %lld nombres sur %lld (%d lignes de %d colonnes)";
inline constexpr char kStricteEnTrop[] = "nombre en trop après la ligne %d de la matrice (%d colonnes), trouvé « %s »";
inline constexpr char kStricteApresMatrice[] =
    "nombre après la fin de la matrice (%d lignes de %d colonnes), trouvé « %s »";
inline constexpr char kStricteColonnesVides[] = "%d colonnes sans aucune ligne, plus que le fichier ne peut en justifier";
inline constexpr char kStricteSuite[] = "…";
// The Matrix Market reader's (format_mm.cpp), after kStrictePosition or
// kStricteNom as the strict reader's.
inline constexpr char kMmBanniere[] = "en-tête « %%%%MatrixMarket » attendu en début de fichier, trouvé « %s »";
inline constexpr char kMmMotManquant[] = "ligne d'en-tête incomplète, sans %s";
inline constexpr char kMmObjet[] = "objet (matrix)";
inline constexpr char kMmFormat[] = "format (array ou coordinate)";
inline constexpr char kMmChamp[] = "type des valeurs (real, integer ou pattern)";
inline constexpr char kMmSymetrie[] = "symétrie (general, symmetric ou skew-symmetric)";
inline constexpr char kMmMotInconnu[] = "%s : mot inconnu « %s »";
inline constexpr char kMmComplexe[] = "valeurs complexes non prises en charge (« %s »)";
inline constexpr char kMmHermitienne[] = "symétrie hermitienne non prise en charge (« %s »)";
inline constexpr char kMmMotifTableau[] = "type pattern impossible au format array";
inline constexpr char kMmMotifAntisymetrique[] = "type pattern impossible avec la symétrie skew-symmetric";
inline constexpr char kMmMotEnTrop[] = "mot en trop sur la ligne d'en-tête, trouvé « %s »";
inline constexpr char kMmCommentaireLong[] = "ligne de commentaire de plus de %zu octets";
inline constexpr char kMmFinEnTete[] = "fin du fichier, ligne des tailles attendue";
inline constexpr char kMmLignes[] = "nombre de lignes";
inline constexpr char kMmColonnes[] = "nombre de colonnes";
inline constexpr char kMmEntrees[] = "nombre d'entrées";
inline constexpr char kMmTailleIncomplete[] = "ligne des tailles incomplète, sans %s";
inline constexpr char kMmTailleEnTrop[] = "champ en trop sur la ligne des tailles (%d attendus), trouvé « %s »";
inline constexpr char kMmNonCarree[] = "matrice %s non carrée : %d lignes et %d colonnes";
inline constexpr char kMmTropDEntrees[] =
    "nombre d'entrées %s au-delà des %lld qu'une matrice %s de %d lignes et %d colonnes peut tenir";
inline constexpr char kMmFichierTropCourt[] =
    "%lld entrées annoncées, les %lld octets qui suivent n'en tiennent que %lld au plus";
inline constexpr char kMmTropGrande[] =
    "matrice de %d lignes et %d colonnes au-delà de 2 Gio (8 octets par case, 32 par colonne), "
    "pour un fichier qui n'en donne pas les cases";
inline constexpr char kMmValeurs[] = "valeurs";
inline constexpr char kMmEntreesPluriel[] = "entrées";
inline constexpr char kMmFinDonnees[] = "fin du fichier après %lld %s sur %lld";
inline constexpr char kMmApresFin[] = "texte après les %lld %s annoncées, trouvé « %s »";
inline constexpr char kMmValeurEnTrop[] = "champ en trop après la valeur %lld (une par ligne), trouvé « %s »";
inline constexpr char kMmEntreeEnTrop[] = "champ en trop après l'entrée %lld (%d champs), trouvé « %s »";
inline constexpr char kMmEntreeIncomplete[] = "entrée %lld incomplète, sans %s";
inline constexpr char kMmIndiceLigne[] = "indice de ligne";
inline constexpr char kMmIndiceColonne[] = "indice de colonne";
inline constexpr char kMmValeur[] = "valeur";
inline constexpr char kMmIndiceHorsLimites[] = "%s hors limites : %s (de 1 à %d)";
inline constexpr char kMmEntierAttendu[] = "entier attendu, trouvé « %s »";
inline constexpr char kMmEntierHorsLimites[] = "entier hors des limites d'un double : « %s »";
inline constexpr char kMmAuDessus[] =
    "entrée (%d, %d) au-dessus de la diagonale d'une matrice %s (seul le triangle inférieur est donné)";
inline constexpr char kMmDiagonaleAntisymetrique[] =
    "entrée (%d, %d) sur la diagonale d'une matrice skew-symmetric (nulle par définition)";
inline constexpr char kMmDoublon[] = "entrée (%d, %d) en double (une matrice dense ne peut additionner ses entrées)";
inline constexpr char kMmArrondis[] =
    "%lld entiers au-delà de 2^53 arrondis au double le plus proche, le premier « %s »";
inline constexpr char kFormatInconnu[] = "format de fichier inconnu : %d";
inline constexpr char kEcritureNul[] = "ecrireMatrice: argument nul « %s »";
inline constexpr char kEcritureSysteme[] = "%s";
inline constexpr char kEcritureMemoire[] = "mémoire insuffisante pour écrire la matrice";

// The .npy reader's reasons (format_npy.cpp): kNpyPosition, with the offset
// of the byte from the start of the stream, comes first. The texts after
// "%s attendu" are its expectations, those after "non pris en charge" the
// kinds of type refused; the conversion notes follow kStricteNom.
inline constexpr char kNpyPosition[] = "%s: octet %lld: ";
inline constexpr char kNpySignature[] = "signature .npy attendue (\\x93NUMPY)";
inline constexpr char kNpyFinPreambule[] =
    "fin du fichier dans le préambule (signature, version, longueur de l'en-tête)";
inline constexpr char kNpyVersion[] = "version %d.%d du format .npy inconnue (1.0, 2.0 ou 3.0 attendue)";
inline constexpr char kNpyEnTeteLong[] = "en-tête de %lld octets, plus que les %lld permis";
inline constexpr char kNpyMemoireEnTete[] = "mémoire insuffisante pour un en-tête de %lld octets";
inline constexpr char kNpyFinEnTete[] = "fin du fichier dans l'en-tête (%lld octets sur %lld)";
inline constexpr char kNpyAttendu[] = "en-tête : %s attendu, trouvé « %s »";
inline constexpr char kNpyAttenduFin[] = "en-tête : %s attendu, trouvé la fin de l'en-tête";
inline constexpr char kNpyAccolade[] = "« { »";
inline constexpr char kNpyCle[] = "un nom de clé entre apostrophes";
inline constexpr char kNpyDeuxPoints[] = "« : »";
inline constexpr char kNpyVirguleAccolade[] = "« , » ou « } »";
inline constexpr char kNpyChaineType[] = "un type entre apostrophes";
inline constexpr char kNpyBooleen[] = "un booléen (True ou False)";
inline constexpr char kNpyTuple[] = "un tuple d'entiers";
inline constexpr char kNpyEntier[] = "un entier";
inline constexpr char kNpyVirgule[] = "« , »";
inline constexpr char kNpyVirguleParenthese[] = "« , » ou « ) »";
inline constexpr char kNpyChaineSansFin[] = "en-tête : chaîne sans fin";
inline constexpr char kNpyApresDictionnaire[] = "en-tête : texte après le dictionnaire, trouvé « %s »";
inline constexpr char kNpyCleInconnue[] = "en-tête : clé « %s » inconnue (descr, fortran_order et shape attendues)";
inline constexpr char kNpyCleRepetee[] = "en-tête : clé « %s » répétée";
inline constexpr char kNpyCleAbsente[] = "en-tête : clé « %s » absente";
inline constexpr char kNpyDimensionNegative[] = "dimension négative : %s";
inline constexpr char kNpyDimensionHorsLimites[] = "dimension hors des limites d'un int : %s";
inline constexpr char kNpyDimensions[] = "tableau à %d dimensions, une matrice en a au plus 2";
inline constexpr char kNpyTropDeDonnees[] = "forme de %d lignes et %d colonnes : plus de 2^63 octets de données";
inline constexpr char kNpyTypeStructure[] = "type structuré non pris en charge (une liste de champs)";
inline constexpr char kNpyType[] = "type « %s » non pris en charge (%s)";
inline constexpr char kNpyComplexes[] = "nombres complexes";
inline constexpr char kNpyObjets[] = "objets Python";
inline constexpr char kNpyChaines[] = "chaînes de caractères";
inline constexpr char kNpyOctetsBruts[] = "octets bruts";
inline constexpr char kNpyDates[] = "dates ou durées";
inline constexpr char kNpyTaille[] = "pas de réel, d'entier ou de booléen de cette taille";
inline constexpr char kNpyOrdre[] = "« | » pour un type de plusieurs octets";
inline constexpr char kNpyInconnu[] = "type inconnu";
inline constexpr char kNpyFinDonnees[] =
    "fin du fichier après %lld octets de données sur %lld (%d lignes de %d colonnes)";
inline constexpr char kNpyApresDonnees[] = "octets après la fin des données (%d lignes de %d colonnes)";
inline constexpr char kNpyConversion[] = "valeurs %s converties en double";
inline constexpr char kNpyConversionArrondie[] =
    "valeurs %s converties en double, certaines au-delà de 2^53 arrondies au plus proche";

}  // namespace solveurs::msg

namespace solveurs {

// The calling thread's last code (erreurs.h) and how deep it is in the
// interface: only the outermost call clears the code, so that what a call
// reports survives the calls it makes on the way (its own constructMatrice
// after a warning, say). Plain thread-local data without a constructor, in
// the initial-exec model: one load from the thread pointer, cheap enough
// for the cell accessors.
struct EtatDuFil {
    solveursErreur derniere;
    int profondeur;
};
extern __thread EtatDuFil etatDuFil __attribute__((tls_model("initial-exec")));

// Marks a call of the interface for its whole length.
class Appel {
public:
    Appel() noexcept {
        if (etatDuFil.profondeur++ == 0) etatDuFil.derniere = solveursErreur{};
    }
    ~Appel() { --etatDuFil.profondeur; }
    Appel(const Appel &) = delete;
    Appel &operator=(const Appel &) = delete;
};

// Sets the last code without a message (a result that says why it is what
// it is: a step that is not positive definite, say).
inline void noter(const solveursErreur &e) noexcept { etatDuFil.derniere = e; }
inline void noter(int code, int etape = 0) noexcept { noter(solveursErreur{code, etape, 0, 0, 0}); }

// Formats one message, sets the last code to e (or to the bare code) and
// hands both to the receiver set with setMessagerie or setMessagerieCodee,
// standard error by default (messagerie.cpp).
void signaler(const solveursErreur &e, const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));
void signaler(int code, const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));
// The same without setting the last code: the BLAS and LAPACK routines,
// which report through INFO.
void annoncer(int code, const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));

// Whether an argument is null, with its message (the argument's name) then.
inline bool argumentNul(const void *arg, const char *nom) noexcept {
    if (arg != nullptr) return false;
    signaler(SOLVEURS_ARGUMENT_NUL, msg::kArgumentNul, nom);
    return true;
}

}  // namespace solveurs

#endif
