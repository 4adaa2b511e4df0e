// solveurs tests: every message of the library, each produced by a real
// call, handed byte for byte to the receiver (setMessagerieCodee with its
// code, setMessagerie without), line feed included: the messages of
// exhausted memory with allocations made to fail, and messages longer than
// any buffer the library formats into (paths of 600 and 4000 bytes). The
// table checks itself against the sources: every text of messages.h that is
// a message (one that ends with its line feed) and every format written out
// in a signalling call needs its row (contrats_generes.h, read at configure
// time by tests/contrats.cmake).
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/lapack.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "contrats_generes.h"
#include "jeux.h"
#include "lecture_commune.h"
#include "messages.h"
#include "support.h"

// The allocator, wrapped at link time (-Wl,--wrap=malloc,...) for the
// library's objects and the test's: an allocation fails when asked, by its
// rank from the plan or by its size.
extern "C" {
// With --wrap the linker binds these names to the allocator's own functions, so the wrappers below
// can pass on a call that is not to fail without calling themselves.
void *__real_malloc(std::size_t n);
void *__real_calloc(std::size_t n, std::size_t taille);
void *__real_realloc(void *p, std::size_t n);
void *__real_aligned_alloc(std::size_t alignement, std::size_t n);
}

namespace {

// Counts down as allocations come in. It is atomic because allocations may come from several
// threads at once, and they share this one plan.
std::atomic<long> echecAuRang{0};               // the allocation that fails, from 1 (0: none)
std::atomic<std::size_t> echecDesLaTaille{0};  // every allocation of this size or more fails (0: none)

// Both plans are consulted on each call: an allocation refused for its size still uses up a rank.
// errno is set as a real failure would set it, in case the caller reads it.
bool echouer(std::size_t taille) {
    const std::size_t seuil = echecDesLaTaille.load();
    bool echec = seuil != 0 && taille >= seuil;
    // fetch_sub gives the value before the subtraction, so a plan of 3 goes 3, 2, 1 and the third
    // call sees 1 and fails, leaving 0. Two threads that both pass the load can't both get 1, so
    // one plan fails one allocation.
    if (echecAuRang.load() > 0 && echecAuRang.fetch_sub(1) == 1) echec = true;
    if (echec) errno = ENOMEM;
    return echec;
}

// The k-th allocation from now fails, or none (0).
void echecAuRangDe(long k) { echecAuRang = k; }

}  // namespace

extern "C" {
void *__wrap_malloc(std::size_t n) { return echouer(n) ? nullptr : __real_malloc(n); }
// The threshold is in bytes, so the size tested is the product of the two arguments.
void *__wrap_calloc(std::size_t n, std::size_t t) { return echouer(n * t) ? nullptr : __real_calloc(n, t); }
// When the failure is forced, the block at p is left as it was and still belongs to the caller, as
// realloc promises.
void *__wrap_realloc(void *p, std::size_t n) { return echouer(n) ? nullptr : __real_realloc(p, n); }
void *__wrap_aligned_alloc(std::size_t a, std::size_t n) { return echouer(n) ? nullptr : __real_aligned_alloc(a, n); }
}

namespace {

using support::colonne;
using support::lignes;
using support::Mat;
namespace msg = solveurs::msg;

using support::Recus;
using support::recevoir;
using support::recevoirTexte;

// In a process the call ends (loadFromFile), the receiver compares the one
// message it gets and says so on stderr before the end.
struct Attendu {
    std::string texte;
    int code;
};
// Global because the receivers that read it are set with a null context. A test fills it before
// EXPECT_EXIT, so that the child process has it too.
Attendu attenduAvantLaFin;

// The verdict goes to stderr because that is what EXPECT_EXIT matches. Each message adds a line,
// so a second one breaks the pattern even if it is identical.
void comparerCode(void *, int code, const char *message) {
    if (message == attenduAvantLaFin.texte && code == attenduAvantLaFin.code)
        std::fputs("identique\n", stderr);
    else
        std::fprintf(stderr, "reçu %d « %s »\n", code, message);
}

// The string built for the mismatch lives until the end of the full expression, so its c_str() is
// still valid while fputs reads it.
void comparerTexte(void *, const char *message) {
    std::fputs(message == attenduAvantLaFin.texte ? "identique\n" : ("reçu « " + std::string(message) + " »\n").c_str(),
               stderr);
}

struct Message {
    const char *format;  // the text of messages.h, or the format written in place
    const char *cas;
    std::function<void()> appel;
    std::string attendu;
    int code;
    bool finit = false;  // the call ends the process with status 1
    // The value of `variable` for the call, in a fresh process (it is read once).
    const char *environnement = nullptr;
    const char *variable = "SOLVEURS_NUM_THREADS";
};

// A directory of its own, and paths in it as long as asked.
class Dossier {
public:
    // The process id keeps apart the directories of test processes running at the same time.
    Dossier() : racine_(::testing::TempDir() + "solveurs_contrats_" + std::to_string(getpid())) {
        std::filesystem::create_directories(racine_);
    }
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    // A child ended by exit() doesn't run this for the Dossier of the test's stack, so a forked
    // one leaves its parent's files in place.
    ~Dossier() {
        std::error_code e;
        std::filesystem::remove_all(racine_, e);
    }
    // A copy would remove the directory while the first object still uses it.
    Dossier(const Dossier &) = delete;
    Dossier &operator=(const Dossier &) = delete;

    // A file `nom` at least `longueur` bytes down, its directories made.
    std::string fichier(const std::string &nom, const std::string &contenu, std::size_t longueur = 0) const {
        std::string chemin = racine_;
        // The length is spread over directories because common file systems refuse a single name
        // of more than 255 bytes.
        const std::string etage(200, 'r');
        // Each turn adds 201 bytes. With a root of 40 bytes, the 11 of "en-tete.mat" and 600 asked
        // for, the total with the name goes 52, 253, 454, 655 and stops there: the path may pass
        // the length asked for, by less than one level.
        while (chemin.size() + 1 + nom.size() < longueur) {
            chemin += "/" + etage;
            // The result is not looked at: a level may exist already, since the paths of 600 and
            // 4000 bytes share their first directories.
            mkdir(chemin.c_str(), 0700);
        }
        chemin += "/" + nom;
        // The temporary stream is closed at the end of the statement, so the contents are written
        // out before the path is returned. Empty contents still create the file.
        std::ofstream(chemin, std::ios::binary) << contenu;
        return chemin;
    }
    const std::string &racine() const { return racine_; }

private:
    std::string racine_;
};

const char *const kCentChiffres =
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999";

std::vector<Message> messages(const Dossier &d) {
    static const Mat carre = lignes({{4, 2}, {2, 5}});
    static const Mat large = lignes({{1, 2, 3}, {4, 5, 6}});
    static const Mat echange = lignes({{0, 1}, {1, 0}});
    static const Mat egales = lignes({{1, 2}, {2, 4}});
    static const Mat b = colonne({1, 2});
    static const Mat b3 = colonne({1, 2, 3});
    static const Mat unite(id(2));
    const std::string enTete = d.fichier("en-tete.mat", "deux trois\n");
    const std::string enTete600 = d.fichier("en-tete.mat", "deux trois\n", 600);
    const std::string enTete4000 = d.fichier("en-tete.mat", "deux trois\n", 4000);
    const std::string absent = d.racine() + "/absent.mat";
    const std::string absent4000 = d.fichier("present.mat", "", 4000) + ".absent";
    const std::string horsLimites = d.fichier("hors-limites.mat", "99999999999 1\n");
    const std::string negative = d.fichier("negative.mat", "-2 3\n");
    const std::string corpsVide = d.fichier("corps-vide.mat", "2 2\nx y z w\n");
    const std::string sansFin = d.fichier("sans-fin.mat", "1 1\n" + std::string(solveurs::lecture::kJetonMax + 1, '7'));
    const std::string tropCourt = d.fichier("trop-court.mat", "1000 1000\n1\n");
    std::string colonneLongue = "1 100000\n";
    for (int i = 0; i < 100000; i++) colonneLongue += "1\n";
    const std::string grande = d.fichier("grande.mat", colonneLongue);
    const auto charger = [](const std::string &chemin) { return [chemin] { freeMatrice(loadFromFile(chemin.c_str())); }; };
    const auto sansFinDe = [](const std::string &chemin) {
        return chemin + ": plus de " + std::to_string(solveurs::lecture::kJetonMax) +
               " octets sans blanc (ni nombre ni remarque n'est si long)\n";
    };
    return {
        {msg::kCaseInvalide, "get outside", [] { get(5, 1, carre.get()); },
         "[ERREUR] ACCES A UNE CASE INVALIDE X=5 Y=1 S_X=2 S_Y=2\n", SOLVEURS_CASE_INVALIDE},
        {msg::kTailleInvalide, "constructMatrice, negative size", [] { freeMatrice(constructMatrice(-1, 2, 0.0)); },
         "[ERREUR] TAILLE DE MATRICE INVALIDE S_X=-1 S_Y=2\n", SOLVEURS_TAILLE_INVALIDE},
        {msg::kMemoireInsuffisante, "constructMatrice, first allocation failed",
         [] {
             echecAuRangDe(1);
             freeMatrice(constructMatrice(3, 2, 0.0));
             echecAuRangDe(0);
         },
         "[ERREUR] MEMOIRE INSUFFISANTE S_X=3 S_Y=2\n", SOLVEURS_MEMOIRE},
        {msg::kFichierEnTete, "loadFromFile, header", charger(enTete),
         enTete + ": en-tête invalide (deux entiers attendus)\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierEnTete, "loadFromFile, header, path of 600 bytes", charger(enTete600),
         enTete600 + ": en-tête invalide (deux entiers attendus)\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierEnTete, "loadFromFile, header, path of 4000 bytes", charger(enTete4000),
         enTete4000 + ": en-tête invalide (deux entiers attendus)\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierHorsLimites, "loadFromFile, size beyond int", charger(horsLimites),
         horsLimites + ": taille hors limites dans l'en-tête\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierTailleNegative, "loadFromFile, negative size", charger(negative),
         negative + ": taille de matrice négative (-2 colonnes, 3 lignes)\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierCorpsVide, "loadFromFile, no number", charger(corpsVide),
         corpsVide + ": aucun nombre lisible dans le corps de la matrice\n", SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierSansFin, "loadFromFile, a token past the bound", charger(sansFin), sansFinDe(sansFin),
         SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierTropCourt, "loadFromFile, header beyond the file", charger(tropCourt),
         tropCourt + ": l'en-tête annonce 1000 colonnes et 1000 lignes, bien plus que le fichier n'en contient\n",
         SOLVEURS_FICHIER_MAL_FORME, true},
        {msg::kFichierMemoire, "loadFromFile, the cells' allocation failed",
         [grande] {
             echecDesLaTaille = 100000 * sizeof(double);
             freeMatrice(loadFromFile(grande.c_str()));
         },
         grande + ": mémoire insuffisante pour une matrice de 1 colonnes et 100000 lignes\n", SOLVEURS_MEMOIRE, true},
        {"%s%s%s\n", "loadFromFile, no such file", charger(absent), absent + ": No such file or directory\n",
         SOLVEURS_LECTURE, true},
        {"%s%s%s\n", "loadFromFile, no such file, path of 4000 bytes", charger(absent4000),
         absent4000 + ": No such file or directory\n", SOLVEURS_LECTURE, true},
        {"%s%s%s\n", "loadFromFile, empty path", charger(""), "No such file or directory\n", SOLVEURS_LECTURE, true},
        {"%s: %s\n", "loadFromFile, a directory", charger(d.racine()), d.racine() + ": Is a directory\n",
         SOLVEURS_LECTURE, true},
        {msg::kPasTriangInf, "solinf, not lower", [] { freeMatrice(solinf(large.get(), b.get())); },
         "L n'est pas triangulaire inférieure.\n", SOLVEURS_FORME},
        {msg::kPasTriangSup, "solsup, not upper", [] { freeMatrice(solsup(egales.get(), b.get())); },
         "L n'est pas triangulaire supérieure.\n", SOLVEURS_FORME},
        {msg::kLignesLb, "solinf, rows of b", [] { freeMatrice(solinf(unite.get(), b3.get())); },
         "L et b n'ont pas le même nombre de lignes.\n", SOLVEURS_FORME},
        {msg::kSansColonne, "resolutionLUPivot, b without a column",
         [] {
             Mat vide(constructMatrice(0, 2, 0.0));
             freeMatrice(resolutionLUPivot(carre.get(), vide.get()));
         },
         "b n'a aucune colonne.\n", SOLVEURS_FORME},
        {msg::kNonCarree, "inverse, not square", [] { freeMatrice(inverse(large.get())); }, "Matrice non carrée",
         SOLVEURS_FORME},
        {msg::kANonCarree, "FactLUPivot, not square",
         [] {
             int perm[3];
             support::Paire p(FactLUPivot(large.get(), perm));
         },
         "A non carrée\n", SOLVEURS_FORME},
        {msg::kLignesAb, "resolutionLUPivot, rows of b", [] { freeMatrice(resolutionLUPivot(carre.get(), b3.get())); },
         "A et b n'ont pas le même nombre de lignes.\n", SOLVEURS_FORME},
        {msg::kPivotNul, "trigGauss, pivot below the threshold",
         [] { support::Paire p(trigGauss(echange.get(), b.get())); }, "Pivot nul", SOLVEURS_PIVOT_NUL},
        {msg::kNombreFilsInvalide, "setNombreFils, beyond 1024", [] { setNombreFils(1025); },
         "[ERREUR] NOMBRE DE FILS INVALIDE 1025\n", SOLVEURS_NOMBRE_FILS},
        {msg::kNombreFilsEnvironnement, "SOLVEURS_NUM_THREADS=abc", [] { getNombreFils(); },
         "[ERREUR] SOLVEURS_NUM_THREADS INVALIDE : « abc » (un entier de 0 à 1024 attendu) : un seul fil\n",
         SOLVEURS_NOMBRE_FILS, false, "abc"},
        {msg::kNombreFilsEnvironnement, "SOLVEURS_NUM_THREADS of 100 digits, quoted to 64", [] { getNombreFils(); },
         "[ERREUR] SOLVEURS_NUM_THREADS INVALIDE : « " + std::string(64, '9') +
             " » (un entier de 0 à 1024 attendu) : un seul fil\n",
         SOLVEURS_NOMBRE_FILS, false, kCentChiffres},
        {msg::kIsaInvalide, "SOLVEURS_ISA=sse9", [] { freeMatrice(multiply(carre.get(), carre.get())); },
         "[ERREUR] SOLVEURS_ISA INVALIDE : « sse9 » (ce processeur a : " + jeux::presents() + ") : " + jeux::meilleur() +
             " utilisé\n",
         SOLVEURS_ARGUMENT_INVALIDE, false, "sse9", "SOLVEURS_ISA"},
        {msg::kArgumentNul, "copy of null", [] { freeMatrice(copy(nullptr)); }, "[ERREUR] ARGUMENT NUL : base\n",
         SOLVEURS_ARGUMENT_NUL},
        {msg::kSinguliere, "FactLUPivot, singular",
         [] {
             int perm[2];
             support::Paire p(FactLUPivot(egales.get(), perm));
         },
         "Matrice singulière : pivot nul à l'étape 1.\n", SOLVEURS_SINGULIERE},
        {msg::kPermutationInvalide, "resolutionLUPivot2, not a permutation",
         [] {
             support::Paire lu(FactLU(carre.get()));
             const int p[2] = {1, 1};
             freeMatrice(resolutionLUPivot2(lu.get(), p, b.get()));
         },
         "perm n'est pas une permutation des lignes 0 à 1.\n", SOLVEURS_PERMUTATION},
        {msg::kOrdresFacteurs, "rcondLU, factors of two orders",
         [] {
             Mat L(id(2)), U(id(3));
             matrice *paire[2] = {L.get(), U.get()};
             rcondLU(paire, 1.0);
         },
         "L et U ne sont pas deux matrices carrées du même ordre.\n", SOLVEURS_FORME},
        {msg::kNormeNegative, "rcondLU, negative norm",
         [] {
             support::Paire lu(FactLU(carre.get()));
             rcondLU(lu.get(), -1.5);
         },
         "normeUnA négative : -1.5\n", SOLVEURS_ARGUMENT_INVALIDE},
        {"%s : mémoire insuffisante pour l'espace de travail\n", "dgemm_, its workspace's allocation failed",
         [] {
             const int n = 2;
             const double un = 1.0, zero = 0.0;
             double a[4] = {1, 2, 3, 4}, c[4] = {0, 0, 0, 0};
             echecAuRangDe(1);
             dgemm_("N", "N", &n, &n, &n, &un, a, &n, a, &n, &zero, c, &n);
             echecAuRangDe(0);
         },
         "DGEMM : mémoire insuffisante pour l'espace de travail\n", SOLVEURS_MEMOIRE},
    };
}

// The table covers what the sources hold: each text of messages.h that
// ends with a line feed or is one of the two messages without one (the
// readers' reasons have none and go to the caller's buffer) and each format
// written in place.
TEST(MessageContractTest, EveryMessageOfTheSourcesHasItsRow) {
    const Dossier d;
    std::set<std::string> formats;
    for (const Message &m : messages(d)) formats.insert(m.format);
#define SOLVEURS_TEXTE(nom) {#nom, msg::nom},
    const std::pair<const char *, const char *> textes[] = {SOLVEURS_CONSTANTES_MESSAGES(SOLVEURS_TEXTE)};
#undef SOLVEURS_TEXTE
    for (const auto &t : textes) {
        const std::string texte = t.second;
        const bool message = (!texte.empty() && texte.back() == '\n') || texte == msg::kNonCarree || texte == msg::kPivotNul;
        if (message) {
            EXPECT_EQ(formats.count(texte), 1u) << "msg::" << t.first << " has no row in messages()";
        }
    }
    for (const char *f : {SOLVEURS_FORMATS_LITTERAUX}) EXPECT_EQ(formats.count(f), 1u) << "\"" << f << "\" has no row";
}

TEST(MessageContractTest, EachReachesBothReceiversWholeWithItsCode) {
    const Dossier d;
    for (const Message &m : messages(d)) {
        if (m.environnement != nullptr) continue;  // below
        SCOPED_TRACE(m.cas);
        attenduAvantLaFin = {m.attendu, m.code};
        if (m.finit) {
            EXPECT_EXIT((setMessagerieCodee(comparerCode, nullptr), m.appel()), ::testing::ExitedWithCode(1),
                        "^identique\n$");
            EXPECT_EXIT((setMessagerie(comparerTexte, nullptr), m.appel()), ::testing::ExitedWithCode(1),
                        "^identique\n$");
            continue;
        }
        Recus avecCode, sansCode;
        setMessagerieCodee(recevoir, &avecCode);
        m.appel();
        setMessagerie(recevoirTexte, &sansCode);
        m.appel();
        setMessagerie(nullptr, nullptr);
        EXPECT_EQ(avecCode.texte, m.attendu);
        EXPECT_EQ(avecCode.appels, 1);
        EXPECT_EQ(avecCode.codes, std::vector<int>{m.code});
        EXPECT_EQ(sansCode.texte, m.attendu);
        EXPECT_EQ(sansCode.appels, 1);
    }
    setNombreFils(1);
}

// SOLVEURS_NUM_THREADS and SOLVEURS_ISA are read once per process: each
// value in a process of its own, started afresh, where it is first needed.
TEST(MessageContractTest, SettingsFromTheEnvironment) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const Dossier d;
    for (const Message &m : messages(d)) {
        if (m.environnement == nullptr) continue;
        SCOPED_TRACE(m.cas);
        attenduAvantLaFin = {m.attendu, m.code};
        EXPECT_EXIT(
            {
                setenv(m.variable, m.environnement, 1);
                setMessagerieCodee(comparerCode, nullptr);
                m.appel();
                std::fprintf(stderr, "fils=%d\n", getNombreFils());
                std::exit(1);
            },
            ::testing::ExitedWithCode(1), "^identique\nfils=1\n$");
    }
}

// dgetrf_ with each of its allocations failing in turn (in place, its block
// of sums a call's own for a tall A, and through the task graphs on two
// threads, which fall back to the in-place form): INFO = -1010 with A as it
// was and a message, or, when the fallback had its memory, the factors and
// pivots of the run without failure. No process ends.
TEST(LapackWorkspaceTest, EachAllocationOfDgetrfFailingInTurn) {
    struct Cas {
        int m, n, fils;
    };
    for (const Cas c : {Cas{9000, 16, 1}, Cas{300, 300, 1}, Cas{300, 300, 2}}) {
        SCOPED_TRACE(std::to_string(c.m) + "x" + std::to_string(c.n) + " on " + std::to_string(c.fils));
        ASSERT_EQ(setNombreFils(c.fils), 1);
        std::vector<double> A(static_cast<std::size_t>(c.m) * c.n);
        unsigned g = 7;
        for (double &v : A) v = static_cast<double>((g = g * 1103515245u + 12345u) >> 8) / 16777216.0 - 0.5;
        const int k = c.m < c.n ? c.m : c.n;
        std::vector<double> attendu = A;
        std::vector<int> pivotsAttendus(static_cast<std::size_t>(k));
        int info = 0;
        dgetrf_(&c.m, &c.n, attendu.data(), &c.m, pivotsAttendus.data(), &info);
        ASSERT_EQ(info, 0);
        int echecs = 0;
        for (long rang = 1;; rang++) {
            Recus recus;
            setMessagerieCodee(recevoir, &recus);
            std::vector<double> W = A;
            std::vector<int> pivots(static_cast<std::size_t>(k), -1);
            echecAuRangDe(rang);
            dgetrf_(&c.m, &c.n, W.data(), &c.m, pivots.data(), &info);
            const bool atteint = echecAuRang.load() <= 0;
            echecAuRangDe(0);
            setMessagerie(nullptr, nullptr);
            if (!atteint) break;  // fewer allocations than that: all have failed in turn
            echecs++;
            if (info == -1010) {
                EXPECT_EQ(W, A) << "allocation " << rang;
                EXPECT_EQ(recus.texte, "DGETRF : mémoire insuffisante pour l'espace de travail\n") << rang;
            } else {
                EXPECT_EQ(info, 0) << "allocation " << rang;
                EXPECT_TRUE(W == attendu && pivots == pivotsAttendus) << "allocation " << rang;
            }
        }
        EXPECT_GT(echecs, 0);
    }
    setNombreFils(1);
}

}  // namespace
