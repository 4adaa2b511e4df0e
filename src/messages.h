// solveurs: every fixed text the library writes, in one place so its bytes
// cannot drift. The two texts without a line feed are meant to be followed
// on the same line by whatever the stream receives next.
#ifndef SOLVEURS_MESSAGES_H
#define SOLVEURS_MESSAGES_H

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
inline constexpr char kArgumentNul[] = "[ERREUR] ARGUMENT NUL : %s\n";
inline constexpr char kSinguliere[] = "Matrice singulière : pivot nul à l'étape %d.\n";
inline constexpr char kPermutationInvalide[] = "perm n'est pas une permutation des lignes 0 à %d.\n";
inline constexpr char kOrdresFacteurs[] = "L et U ne sont pas deux matrices carrées du même ordre.\n";

}  // namespace solveurs::msg

#endif
