// solveurs tests: what every function of the interface does with a null
// pointer, and where the library's messages go.
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <solveurs/precision.h>
#include <solveurs/utils.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "contrats_generes.h"
#include "support.h"

using support::colonne;
using support::erreurs;
using support::lignes;
using support::Mat;

namespace {

// Builds the full expected text, final line feed included, because the tests compare whole
// outputs: nul("L") gives "[ERREUR] ARGUMENT NUL : L" and its line feed. A message said twice, or
// a second one after it, therefore fails the comparison too.
std::string nul(const char *nom) { return std::string("[ERREUR] ARGUMENT NUL : ") + nom + "\n"; }

// Each call gives a null pointer for one argument: its message names the
// argument, and the call gives no result (null, 0 or 0.0) or does nothing.
TEST(NullArgumentTest, EveryFunctionSaysWhichAndGivesNothing) {
    // The rows' calls capture these by reference, so they must stay alive until the loop below has
    // run. A is square with determinant 4*3 - 3*6 = -6: where only b is null, A gives no other
    // ground for refusal by its shape or by singularity.
    Mat A = lignes({{4, 3}, {6, 3}}), b = colonne({1, 2});
    // Pairs with one factor null. They live on the stack and borrow A's matrix, which its Mat
    // still owns, so no row may release them.
    matrice *sansU[2] = {A.get(), nullptr}, *sansL[2] = {nullptr, A.get()};
    int perm[2] = {0, 1};
    struct Cas {
        const char *nom;
        // Where the function returns nothing (resetMatrice, getLine), the call answers true by
        // itself and the row rests on its message alone.
        std::function<bool()> appel;  // true when the call gave nothing
        std::string message;
    };
    // Takes the answer before the release, so a matrix returned against expectation is freed and
    // shows up as a failed row rather than as a leak besides.
    auto aucun = [](matrice *m) {
        const bool vide = m == nullptr;
        freeMatrice(m);
        return vide;
    };
    // A pair is three blocks: its two matrices, then the array that holds them, released last
    // since the pointers are read from it.
    auto aucunePaire = [](matricePair p) {
        if (p == nullptr) return true;
        freeMatrice(p[0]);
        freeMatrice(p[1]);
        std::free(p);
        return false;
    };
    // The part of a name after the underscore tells which argument is null, for the functions that
    // take more than one. The message names the parameter as the library spells it: solsup's
    // matrix is reported as L, trigGauss's arguments as A0 and b0.
    const std::vector<Cas> cas = {
        {"copy", [&] { return aucun(copy(nullptr)); }, nul("base")},
        {"resetMatrice", [&] { resetMatrice(nullptr, 1.0); return true; }, nul("m")},
        {"isPosValide", [&] { return isPosValide(0, 0, nullptr) == 0; }, nul("m")},
        {"get", [&] { return get(0, 0, nullptr) == 0.0; }, nul("m")},
        {"set", [&] { return set(0, 0, 1.0, nullptr) == 0; }, nul("m")},
        {"getMath", [&] { return getMath(1, 1, nullptr) == 0.0; }, nul("m")},
        {"setMath", [&] { return setMath(1, 1, 1.0, nullptr) == 0; }, nul("m")},
        {"isSquare", [&] { return isSquare(nullptr) == 0; }, nul("m")},
        {"isTriangInf", [&] { return isTriangInf(nullptr) == 0; }, nul("m")},
        {"isTriangSup", [&] { return isTriangSup(nullptr) == 0; }, nul("m")},
        {"transpose", [&] { return aucun(transpose(nullptr)); }, nul("A")},
        {"multiply_A", [&] { return aucun(multiply(nullptr, A.get())); }, nul("A")},
        {"multiply_B", [&] { return aucun(multiply(A.get(), nullptr)); }, nul("B")},
        {"printMatrice", [&] { return support::sortie([] { printMatrice(nullptr); }).empty(); }, nul("m")},
        {"getLine", [&] { getLine(nullptr); return true; }, nul("fichier")},
        {"solinf_L", [&] { return aucun(solinf(nullptr, b.get())); }, nul("L")},
        {"solinf_b", [&] { return aucun(solinf(A.get(), nullptr)); }, nul("b")},
        {"solsup_L", [&] { return aucun(solsup(nullptr, b.get())); }, nul("L")},
        {"solsup_b", [&] { return aucun(solsup(A.get(), nullptr)); }, nul("b")},
        {"Cholesky", [&] { return aucun(Cholesky(nullptr)); }, nul("B")},
        {"ResolutionCholesky_A", [&] { return aucun(ResolutionCholesky(nullptr, b.get())); }, nul("A")},
        {"ResolutionCholesky_b", [&] { return aucun(ResolutionCholesky(A.get(), nullptr)); }, nul("b")},
        {"FactLU", [&] { return aucunePaire(FactLU(nullptr)); }, nul("A")},
        {"resolutionLU_A", [&] { return aucun(resolutionLU(nullptr, b.get())); }, nul("A")},
        {"resolutionLU_b", [&] { return aucun(resolutionLU(A.get(), nullptr)); }, nul("b")},
        {"resolutionLU2_pair", [&] { return aucun(resolutionLU2(nullptr, b.get())); }, nul("facto")},
        {"resolutionLU2_L", [&] { return aucun(resolutionLU2(sansL, b.get())); }, nul("L")},
        {"resolutionLU2_U", [&] { return aucun(resolutionLU2(sansU, b.get())); }, nul("U")},
        {"inverse", [&] { return aucun(inverse(nullptr)); }, nul("A")},
        {"trigGauss_A", [&] { return aucunePaire(trigGauss(nullptr, b.get())); }, nul("A0")},
        {"trigGauss_b", [&] { return aucunePaire(trigGauss(A.get(), nullptr)); }, nul("b0")},
        {"ResolutionGauss_A", [&] { return aucun(ResolutionGauss(nullptr, b.get())); }, nul("A")},
        {"ResolutionGauss_b", [&] { return aucun(ResolutionGauss(A.get(), nullptr)); }, nul("b")},
        {"FactLUPivot", [&] { return aucunePaire(FactLUPivot(nullptr, perm)); }, nul("A")},
        {"resolutionLUPivot", [&] { return aucun(resolutionLUPivot(A.get(), nullptr)); }, nul("b")},
        {"resolutionLUPivot2", [&] { return aucun(resolutionLUPivot2(sansU, perm, b.get())); }, nul("U")},
        {"inversePivot", [&] { return aucun(inversePivot(nullptr)); }, nul("A")},
    };
    // Both halves are needed: the text shows that the right argument was blamed, the flag that the
    // call stopped there instead of returning something after its message.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The captured text is what erreurs returns, so the call's own answer comes out through
        // this reference. Starting from false, a call that never ran fails the row.
        bool rien = false;
        EXPECT_EQ(erreurs([&] { rien = c.appel(); }), c.message);
        EXPECT_TRUE(rien);
    }
    // As free(NULL): releasing nothing is no error.
    EXPECT_EQ(erreurs([] { freeMatrice(nullptr); }), "");
}

// The call ends the process, so EXPECT_EXIT runs it in a child and checks the exit code, 1, and
// what it wrote to standard error. The brackets are escaped because the expected text is a regular
// expression. A suite whose name ends in DeathTest is run by googletest before the others.
TEST(NullArgumentDeathTest, LoadFromFileEndsAsForAMissingFile) {
    EXPECT_EXIT(loadFromFile(nullptr), ::testing::ExitedWithCode(1), "\\[ERREUR\\] ARGUMENT NUL : file\n");
}

// The receiver gets exactly the bytes standard error would have received,
// and standard error gets nothing meanwhile; a null receiver restores it.
TEST(MessageReceiverTest, ReceivesWhatStandardErrorWould) {
    // Each call breaks a different rule: a cell outside a 1x1 matrix, the inverse of a matrix that
    // is not square, a zero first pivot in a method without exchanges, two errors in one go, and
    // forty invalid reads with x from 1000000 to 1000039, which make a long output. They capture
    // nothing, so the same call can be run again for each of the three measures below.
    const std::vector<std::pair<const char *, std::function<void()>>> appels = {
        {"invalid cell", [] { Mat m = lignes({{1}}); get(3, 4, m.get()); }},
        {"no line feed", [] { Mat m = lignes({{1, 2, 3}, {4, 5, 6}}); freeMatrice(inverse(m.get())); }},
        {"pivot", [] { Mat A = lignes({{0, 1}, {1, 0}}); freeMatrice(ResolutionGauss(A.get(), colonne({1, 1}).get())); }},
        {"several", [] {
             Mat L = lignes({{1, 0}, {0, 1}});
             freeMatrice(solinf(L.get(), colonne({1, 2, 3}).get()));
             Mat m = lignes({{1}});
             set(-1, 0, 2.0, m.get());
         }},
        {"long", [] { Mat m = lignes({{1}}); for (int i = 0; i < 40; i++) get(1000000 + i, 2000000, m.get()); }},
    };
    // Three runs of the same call: to standard error for the reference, to the receiver, then to
    // standard error again once the receiver is removed.
    for (const auto &a : appels) {
        SCOPED_TRACE(a.first);
        const std::string attendu = erreurs(a.second);
        // Without this, a call that says nothing would pass the comparisons below, empty text
        // against empty text.
        ASSERT_FALSE(attendu.empty());
        std::string recu;
        // A lambda without captures converts to the plain function pointer wanted here, so the
        // string travels through the context pointer. It appends, since a call may hand over
        // several messages and their concatenation is what is compared.
        setMessagerie([](void *contexte, const char *m) { *static_cast<std::string *>(contexte) += m; }, &recu);
        const std::string surErreur = erreurs(a.second);
        // Removed before the checks, while recu still exists: the library holds its address as the
        // context, and a later message would otherwise write into a string that has ended.
        setMessagerie(nullptr, nullptr);
        EXPECT_EQ(recu, attendu);
        EXPECT_EQ(surErreur, "");
        // The last run shows that the null receiver gave standard error back, with the same bytes
        // as before.
        EXPECT_EQ(erreurs(a.second), attendu);
    }
}

// ---------------------------------------------------------------------------
// Every pointer parameter of every function of the interface, null in turn.
// The functions are those of the headers (SOLVEURS_FONCTIONS_INTERFACE, read
// at configure time), their pointer parameters found from their types: a
// function added to a header without its rows fails below, by name.

// The positions (from 0) of a function's pointer parameters.
template <typename F>
struct Parametres;
// Only a pointer to a noexcept function matches, noexcept being part of a function's type since
// C++17. The general template has no definition, so a function of the interface declared without
// noexcept stops the compilation here instead of escaping the check.
template <typename R, typename... A>
struct Parametres<R (*)(A...) noexcept> {
    // Positions count all the parameters, not just the pointers: isPosValide(0, 0, m) gives {2}
    // and set(0, 0, 1.0, m) gives {3}. Function pointers count as pointers too, so setMessagerie
    // gives {0, 1}.
    static std::vector<int> pointeurs() {
        // The extra false keeps the array from having no element when a function takes no
        // parameter. The loop stops at the number of parameters and never reads it.
        const bool estPointeur[] = {std::is_pointer_v<A>..., false};
        std::vector<int> p;
        for (int i = 0; i < static_cast<int>(sizeof...(A)); i++)
            if (estPointeur[i]) p.push_back(i);
        return p;
    }
};

// Makes one map entry per function: copy becomes the key "copy" with the positions {0}. The type
// is read from the symbol solveurs_copy through decltype, which evaluates nothing, while the key
// stays the short name that the rows below use.
#define SOLVEURS_PARAMETRES(nom) {#nom, Parametres<decltype(&solveurs_##nom)>::pointeurs()},
// A function without pointer parameters keeps its entry with an empty list: its name is known, and
// no row is asked for it.
const std::map<std::string, std::vector<int>> kInterface = {SOLVEURS_FONCTIONS_INTERFACE(SOLVEURS_PARAMETRES)};
#undef SOLVEURS_PARAMETRES

using support::Recus;
using support::recevoir;

// The code a call left, read before its result is released.
thread_local std::optional<int> codeVu;

// The code is taken first because freeMatrice is itself a function of the interface, whose row
// below expects a code of its own: read after the release, the code might no longer be that of the
// call under test.
bool aucune(matrice *m) {
    codeVu = derniereErreur();
    freeMatrice(m);
    return m == nullptr;
}

// The guard releases the pair when the function returns, after the comparison has been evaluated,
// so a pair given against expectation is reported without leaking.
bool aucunePaire(matricePair p) {
    codeVu = derniereErreur();
    support::Paire garde(p);
    return p == nullptr;
}

// For the rows where a null is allowed and a matrix must come back. It goes through aucune, so the
// code is recorded and the matrix released in the same way.
bool une(matrice *m) { return !aucune(m); }

// Stands in a row's code column. The loop skips the code checks on it, because the error happens
// in the child process and leaves no code in this one.
constexpr int kDansSonProcessus = -1;  // the call ends the process: checked there
// Written in the reason buffer before each call, so that a buffer left alone can be told from one
// that was emptied: a successful ecrireMatriceFlux must leave "", a function that was not given
// the buffer must leave this word.
const char kInchangee[] = "inchangée";

// One null argument and all that must follow from it. The function's name and the position
// together are what the coverage check looks up. Several rows may share them: resolutionLU2 has
// three for its argument 0, a null pair, a null L and a null U.
struct CasNul {
    const char *fonction;
    int argument;  // the null parameter, from 0
    const char *quoi;
    // True when the call did as documented: no result (null, 0, 0.0, NaN,
    // nothing done), or, where a null is allowed, its result.
    std::function<bool()> appel;
    // Empty for the functions on files, which give their reason in the caller's buffer instead,
    // and for the rows where the call succeeds or puts another receiver in place.
    std::string message;  // handed to the receiver
    // Compared both with the last error left by the call and with each code the receiver was
    // handed.
    int code;
    std::string raison = kInchangee;  // the reason buffer after the call
};

// A stream on a temporary file that already holds the given text, for the functions that take a
// FILE. It owns the stream for the length of one call; a file made by tmpfile disappears once
// closed.
struct Flux {
    std::FILE *f;
    explicit Flux(const std::string &contenu) : f(std::tmpfile()) {
        std::fputs(contenu.c_str(), f);
        // Back to the first byte: after the write the position is at the end, and a reader would
        // find nothing.
        std::rewind(f);
    }
    ~Flux() { std::fclose(f); }
    // A copy would hold the same stream and close it a second time.
    Flux(const Flux &) = delete;
    Flux &operator=(const Flux &) = delete;
};

// First the inputs and the rows, then a check that the rows and the headers' functions cover each
// other, then the rows one by one under a fresh receiver.
TEST(NullArgumentTest, EveryPointerOfEveryFunctionInTurn) {
    // spd is symmetric with a positive determinant, 4*5 - 2*2 = 16, which Cholesky's method needs;
    // A is not symmetric. With spd, the row of ResolutionCholesky's null b has no other reason to
    // be refused.
    const Mat A = lignes({{4, 3}, {6, 3}}), b = colonne({1, 2}), spd = lignes({{4, 2}, {2, 5}});
    const Mat vide(constructMatrice(0, 0, 0.0));
    // The factors of A without exchanges: the pivots are 4 and 3 - 6*3/4 = -1.5, whose product is
    // the determinant, -6. The identity permutation perm below goes with them.
    support::Paire lu(FactLU(A.get()));
    matrice *sansU[2] = {A.get(), nullptr}, *sansL[2] = {nullptr, A.get()};
    int perm[2] = {0, 1};
    // One buffer shared by the rows and refilled before each, longer than any of the reasons
    // expected below.
    char raison[128];
    // The process number keeps test processes running side by side from writing over each other's
    // files.
    const std::string chemin = ::testing::TempDir() + "solveurs_nul_" + std::to_string(getpid()) + ".mat";
    // Two well-formed numbers. The row that writes with a null reason buffer later replaces this
    // content with A, so rows that read the file should come before it or accept either matrix.
    std::ofstream(chemin) << "2 1\n1 2\n";
    const std::string malForme = chemin + ".mal";
    // The same header with a word where the second number should be, which the reader must refuse.
    std::ofstream(malForme) << "2 1\n1 x\n";
    // NaN compares unequal to everything, itself included, so the refusals of the functions
    // returning a number cannot be checked with ==.
    const auto nan = [](double v) { return std::isnan(v); };
    // Where the reason buffer is the null argument, its size is still given as 64, so the function
    // cannot rely on a size of 0 to know that there is nowhere to write.
    const std::vector<CasNul> cas = {
        {"freeMatrice", 0, "base: released as free(NULL)", [] { freeMatrice(nullptr); return true; }, "",
         SOLVEURS_SUCCES},
        {"copy", 0, "base", [] { return aucune(copy(nullptr)); }, nul("base"), SOLVEURS_ARGUMENT_NUL},
        {"resetMatrice", 0, "m", [] { resetMatrice(nullptr, 1.0); return true; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"isPosValide", 2, "m", [] { return isPosValide(0, 0, nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"get", 2, "m", [] { return get(0, 0, nullptr) == 0.0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"set", 3, "m", [] { return set(0, 0, 1.0, nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"getMath", 2, "m", [] { return getMath(1, 1, nullptr) == 0.0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"setMath", 3, "m", [] { return setMath(1, 1, 1.0, nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"isSquare", 0, "m", [] { return isSquare(nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"isTriangInf", 0, "m", [] { return isTriangInf(nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"isTriangSup", 0, "m", [] { return isTriangSup(nullptr) == 0; }, nul("m"), SOLVEURS_ARGUMENT_NUL},
        {"transpose", 0, "A", [] { return aucune(transpose(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"multiply", 0, "A", [&] { return aucune(multiply(nullptr, A.get())); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"multiply", 1, "B", [&] { return aucune(multiply(A.get(), nullptr)); }, nul("B"), SOLVEURS_ARGUMENT_NUL},
        {"loadFromFile", 0, "file: the end of the process",
         [] {
             // The coded receiver is installed in the child only and prints the code before the
             // message, hence the "1 " that opens the pattern. The anchors refuse anything before
             // or after it. The outer parentheses keep the comma between the two calls from
             // splitting the macro's arguments.
             EXPECT_EXIT((setMessagerieCodee([](void *, int code, const char *m) { std::fprintf(stderr, "%d %s", code, m); },
                                             nullptr),
                          loadFromFile(nullptr)),
                         ::testing::ExitedWithCode(1), "^1 \\[ERREUR\\] ARGUMENT NUL : file\n$");
             // EXPECT_EXIT reports its own failure. This process saw no message, so the row
             // expects an empty text.
             return true;
         },
         "", kDansSonProcessus},
        {"printMatrice", 0, "m", [] { return support::sortie([] { printMatrice(nullptr); }).empty(); }, nul("m"),
         SOLVEURS_ARGUMENT_NUL},
        {"chargerMatrice", 0, "file", [&] { return aucune(chargerMatrice(nullptr, raison, sizeof raison)); }, "",
         SOLVEURS_ARGUMENT_NUL, "chargerMatrice: argument nul « file »"},
        {"chargerMatrice", 1, "raison: refused all the same", [&] { return aucune(chargerMatrice(malForme.c_str(), nullptr, 64)); },
         "", SOLVEURS_FICHIER_MAL_FORME},
        {"chargerMatriceFlux", 0, "flux", [&] { return aucune(chargerMatriceFlux(nullptr, "x", raison, sizeof raison)); },
         "", SOLVEURS_ARGUMENT_NUL, "chargerMatriceFlux: argument nul « flux »"},
        {"chargerMatriceFlux", 1, "nom: the stream named <flux>",
         [&] {
             Flux f("1 1\nx\n");
             return aucune(chargerMatriceFlux(f.f, nullptr, raison, sizeof raison));
         },
         "", SOLVEURS_FICHIER_MAL_FORME, "<flux>:2:1: nombre attendu, trouvé « x »"},
        {"chargerMatriceFlux", 2, "raison: read all the same",
         [&] {
             Flux f("1 1\n5\n");
             return une(chargerMatriceFlux(f.f, "x", nullptr, 64));
         },
         "", SOLVEURS_SUCCES},
        {"chargerMatriceFormat", 0, "file",
         [&] { return aucune(chargerMatriceFormat(nullptr, SOLVEURS_FORMAT_AUTO, raison, sizeof raison)); }, "",
         SOLVEURS_ARGUMENT_NUL, "chargerMatrice: argument nul « file »"},
        {"chargerMatriceFormat", 2, "raison: read all the same",
         [&] { return une(chargerMatriceFormat(chemin.c_str(), SOLVEURS_FORMAT_AUTO, nullptr, 64)); }, "",
         SOLVEURS_SUCCES},
        {"chargerMatriceFluxFormat", 0, "flux",
         [&] { return aucune(chargerMatriceFluxFormat(nullptr, "x", SOLVEURS_FORMAT_TEXTE, raison, sizeof raison)); },
         "", SOLVEURS_ARGUMENT_NUL, "chargerMatriceFlux: argument nul « flux »"},
        {"chargerMatriceFluxFormat", 1, "nom: the stream named <flux>",
         [&] {
             Flux f("1 1\nx\n");
             return aucune(chargerMatriceFluxFormat(f.f, nullptr, SOLVEURS_FORMAT_TEXTE, raison, sizeof raison));
         },
         "", SOLVEURS_FICHIER_MAL_FORME, "<flux>:2:1: nombre attendu, trouvé « x »"},
        {"chargerMatriceFluxFormat", 3, "raison: refused all the same",
         [&] {
             Flux f("1 1\nx\n");
             return aucune(chargerMatriceFluxFormat(f.f, "x", SOLVEURS_FORMAT_TEXTE, nullptr, 64));
         },
         "", SOLVEURS_FICHIER_MAL_FORME},
        {"ecrireMatrice", 0, "file",
         [&] { return ecrireMatrice(nullptr, A.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 0; }, "",
         SOLVEURS_ARGUMENT_NUL, "ecrireMatrice: argument nul « file »"},
        {"ecrireMatrice", 1, "m",
         [&] { return ecrireMatrice(chemin.c_str(), nullptr, SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 0; }, "",
         SOLVEURS_ARGUMENT_NUL, "ecrireMatrice: argument nul « m »"},
        {"ecrireMatrice", 3, "raison: written all the same",
         [&] { return ecrireMatrice(chemin.c_str(), A.get(), SOLVEURS_FORMAT_TEXTE, nullptr, 64) == 1; }, "",
         SOLVEURS_SUCCES},
        {"ecrireMatriceFlux", 0, "flux",
         [&] { return ecrireMatriceFlux(nullptr, "x", A.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 0; },
         "", SOLVEURS_ARGUMENT_NUL, "ecrireMatrice: argument nul « flux »"},
        {"ecrireMatriceFlux", 1, "nom: written all the same",
         [&] {
             // An empty stream to write into. The reason expected is "", not the untouched word: a
             // success empties the buffer.
             Flux f("");
             return ecrireMatriceFlux(f.f, nullptr, A.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 1;
         },
         "", SOLVEURS_SUCCES, ""},
        {"ecrireMatriceFlux", 2, "m",
         [&] {
             Flux f("");
             return ecrireMatriceFlux(f.f, "x", nullptr, SOLVEURS_FORMAT_TEXTE, raison, sizeof raison) == 0;
         },
         "", SOLVEURS_ARGUMENT_NUL, "ecrireMatrice: argument nul « m »"},
        {"ecrireMatriceFlux", 4, "raison: written all the same",
         [&] {
             Flux f("");
             return ecrireMatriceFlux(f.f, "x", A.get(), SOLVEURS_FORMAT_TEXTE, nullptr, 64) == 1;
         },
         "", SOLVEURS_SUCCES},
        {"getLine", 0, "fichier", [] { getLine(nullptr); return true; }, nul("fichier"), SOLVEURS_ARGUMENT_NUL},
        {"solinf", 0, "L", [&] { return aucune(solinf(nullptr, b.get())); }, nul("L"), SOLVEURS_ARGUMENT_NUL},
        {"solinf", 1, "b", [&] { return aucune(solinf(A.get(), nullptr)); }, nul("b"), SOLVEURS_ARGUMENT_NUL},
        {"solsup", 0, "L", [&] { return aucune(solsup(nullptr, b.get())); }, nul("L"), SOLVEURS_ARGUMENT_NUL},
        {"solsup", 1, "b", [&] { return aucune(solsup(A.get(), nullptr)); }, nul("b"), SOLVEURS_ARGUMENT_NUL},
        {"Cholesky", 0, "B", [] { return aucune(Cholesky(nullptr)); }, nul("B"), SOLVEURS_ARGUMENT_NUL},
        {"ResolutionCholesky", 0, "A", [&] { return aucune(ResolutionCholesky(nullptr, b.get())); }, nul("A"),
         SOLVEURS_ARGUMENT_NUL},
        {"ResolutionCholesky", 1, "b", [&] { return aucune(ResolutionCholesky(spd.get(), nullptr)); }, nul("b"),
         SOLVEURS_ARGUMENT_NUL},
        {"FactLU", 0, "A", [] { return aucunePaire(FactLU(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU", 0, "A", [&] { return aucune(resolutionLU(nullptr, b.get())); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU", 1, "b", [&] { return aucune(resolutionLU(A.get(), nullptr)); }, nul("b"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU2", 0, "facto", [&] { return aucune(resolutionLU2(nullptr, b.get())); }, nul("facto"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU2", 0, "facto[0], L", [&] { return aucune(resolutionLU2(sansL, b.get())); }, nul("L"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU2", 0, "facto[1], U", [&] { return aucune(resolutionLU2(sansU, b.get())); }, nul("U"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLU2", 1, "b", [&] { return aucune(resolutionLU2(lu.get(), nullptr)); }, nul("b"),
         SOLVEURS_ARGUMENT_NUL},
        {"inverse", 0, "A", [] { return aucune(inverse(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"FactLUPivot", 0, "A", [&] { return aucunePaire(FactLUPivot(nullptr, perm)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"FactLUPivot", 1, "perm", [&] { return aucunePaire(FactLUPivot(A.get(), nullptr)); }, nul("perm"),
         SOLVEURS_ARGUMENT_NUL},
        {"FactLUPivot", 1, "perm of an order 0: two 0x0 factors",
         [&] { return !aucunePaire(FactLUPivot(vide.get(), nullptr)); }, "", SOLVEURS_SUCCES},
        {"resolutionLUPivot", 0, "A", [&] { return aucune(resolutionLUPivot(nullptr, b.get())); }, nul("A"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot", 1, "b", [&] { return aucune(resolutionLUPivot(A.get(), nullptr)); }, nul("b"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot2", 0, "LU", [&] { return aucune(resolutionLUPivot2(nullptr, perm, b.get())); }, nul("LU"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot2", 0, "LU[0], L", [&] { return aucune(resolutionLUPivot2(sansL, perm, b.get())); }, nul("L"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot2", 0, "LU[1], U", [&] { return aucune(resolutionLUPivot2(sansU, perm, b.get())); }, nul("U"),
         SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot2", 1, "perm", [&] { return aucune(resolutionLUPivot2(lu.get(), nullptr, b.get())); },
         nul("perm"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionLUPivot2", 2, "b", [&] { return aucune(resolutionLUPivot2(lu.get(), perm, nullptr)); }, nul("b"),
         SOLVEURS_ARGUMENT_NUL},
        {"inversePivot", 0, "A", [] { return aucune(inversePivot(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"trigGauss", 0, "A0", [&] { return aucunePaire(trigGauss(nullptr, b.get())); }, nul("A0"), SOLVEURS_ARGUMENT_NUL},
        {"trigGauss", 1, "b0", [&] { return aucunePaire(trigGauss(A.get(), nullptr)); }, nul("b0"), SOLVEURS_ARGUMENT_NUL},
        {"ResolutionGauss", 0, "A", [&] { return aucune(ResolutionGauss(nullptr, b.get())); }, nul("A"),
         SOLVEURS_ARGUMENT_NUL},
        {"ResolutionGauss", 1, "b", [&] { return aucune(ResolutionGauss(A.get(), nullptr)); }, nul("b"),
         SOLVEURS_ARGUMENT_NUL},
        {"normeUn", 0, "A", [&] { return nan(normeUn(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"normeInf", 0, "A", [&] { return nan(normeInf(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"rcondLU", 0, "LU", [&] { return nan(rcondLU(nullptr, 1.0)); }, nul("LU"), SOLVEURS_ARGUMENT_NUL},
        {"rcondLU", 0, "LU[0], L", [&] { return nan(rcondLU(sansL, 1.0)); }, nul("L"), SOLVEURS_ARGUMENT_NUL},
        {"rcondLU", 0, "LU[1], U", [&] { return nan(rcondLU(sansU, 1.0)); }, nul("U"), SOLVEURS_ARGUMENT_NUL},
        {"rcondCholesky", 0, "L", [&] { return nan(rcondCholesky(nullptr, 1.0)); }, nul("L"), SOLVEURS_ARGUMENT_NUL},
        {"rcond", 0, "A", [&] { return nan(rcond(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"determinantLU", 0, "LU", [&] { return nan(determinantLU(nullptr, perm)); }, nul("LU"), SOLVEURS_ARGUMENT_NUL},
        {"determinantLU", 0, "LU[1], U", [&] { return nan(determinantLU(sansU, perm)); }, nul("U"), SOLVEURS_ARGUMENT_NUL},
        {"determinantLU", 1, "perm", [&] { return nan(determinantLU(lu.get(), nullptr)); }, nul("perm"),
         SOLVEURS_ARGUMENT_NUL},
        {"logDeterminantLU", 0, "LU",
         [&] {
             // Starts at 0.0 so that the NaN can only come from the call: a refusal must mark the
             // sign as well as the returned logarithm.
             double s = 0.0;
             return nan(logDeterminantLU(nullptr, perm, &s)) && nan(s);
         },
         nul("LU"), SOLVEURS_ARGUMENT_NUL},
        {"logDeterminantLU", 0, "LU[0], L",
         [&] {
             double s = 0.0;
             return nan(logDeterminantLU(sansL, perm, &s)) && nan(s);
         },
         nul("L"), SOLVEURS_ARGUMENT_NUL},
        {"logDeterminantLU", 1, "perm",
         [&] {
             double s = 0.0;
             return nan(logDeterminantLU(lu.get(), nullptr, &s)) && nan(s);
         },
         nul("perm"), SOLVEURS_ARGUMENT_NUL},
        {"logDeterminantLU", 2, "signe: the logarithm alone",
         [&] {
             double s = 0.0;
             // The reference with the sign. The same computation without it must give an equal
             // logarithm, compared exactly, and the sign is -1 because the determinant is 4 * -1.5
             // = -6.
             const double avecSigne = logDeterminantLU(lu.get(), perm, &s);
             return logDeterminantLU(lu.get(), perm, nullptr) == avecSigne && s == -1.0;
         },
         "", SOLVEURS_SUCCES},
        {"determinant", 0, "A", [&] { return nan(determinant(nullptr)); }, nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"logDeterminant", 0, "A",
         [&] {
             double s = 0.0;
             return nan(logDeterminant(nullptr, &s)) && nan(s);
         },
         nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"logDeterminant", 1, "signe: the logarithm alone",
         [&] {
             double s = 0.0;
             // Same check from the matrix itself: its determinant is -6 whatever exchanges the
             // factorisation makes, so the sign is again -1.
             const double avecSigne = logDeterminant(A.get(), &s);
             return logDeterminant(A.get(), nullptr) == avecSigne && s == -1.0;
         },
         "", SOLVEURS_SUCCES},
        {"resolutionRaffinee", 0, "A", [&] { return aucune(resolutionRaffinee(nullptr, b.get(), nullptr, nullptr)); },
         nul("A"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionRaffinee", 1, "b", [&] { return aucune(resolutionRaffinee(A.get(), nullptr, nullptr, nullptr)); },
         nul("b"), SOLVEURS_ARGUMENT_NUL},
        {"resolutionRaffinee", 2, "bornes: x all the same",
         [&] {
             double r = 0.0;
             // A is invertible, so its rcond must be above 0; the initial 0.0 would fail if the
             // call wrote nothing.
             return une(resolutionRaffinee(A.get(), b.get(), nullptr, &r)) && r > 0.0;
         },
         "", SOLVEURS_SUCCES},
        {"resolutionRaffinee", 3, "rcondA: x all the same",
         [&] {
             bornesErreur e{};
             // An impossible number of steps, so that a value of 0 or more proves that the bounds
             // were filled. One element is enough, b having a single column.
             e.etapes = -1;
             return une(resolutionRaffinee(A.get(), b.get(), &e, nullptr)) && e.etapes >= 0;
         },
         "", SOLVEURS_SUCCES},
        {"setMessagerie", 0, "f: standard error again",
         [] {
             // This capture sits inside the loop's own. It takes the message for itself, so the
             // loop still sees an empty standard error, and its receiver, just removed, gets
             // nothing.
             const std::string sur = support::erreurs([] {
                 setMessagerie(nullptr, nullptr);
                 copy(nullptr);
             });
             return sur == nul("base");
         },
         "", SOLVEURS_ARGUMENT_NUL},
        {"setMessagerie", 1, "contexte: handed as given",
         [&] {
             // Static so that a lambda without captures can reach it. It starts as its own
             // address, which is not null: a receiver never called would leave it so and fail the
             // row.
             static void *vu = &vu;
             setMessagerie([](void *c, const char *) { vu = c; }, nullptr);
             copy(nullptr);
             return vu == nullptr;
         },
         "", SOLVEURS_ARGUMENT_NUL},
        {"setMessagerieCodee", 0, "f: standard error again",
         [] {
             // As for setMessagerie, with the receiver that also takes the code: a null one must
             // bring back the same text on standard error, without the code.
             const std::string sur = support::erreurs([] {
                 setMessagerieCodee(nullptr, nullptr);
                 copy(nullptr);
             });
             return sur == nul("base");
         },
         "", SOLVEURS_ARGUMENT_NUL},
        {"setMessagerieCodee", 1, "contexte: handed as given",
         [&] {
             // A variable distinct from the one in the setMessagerie row, again not null at first,
             // so neither row can pass on what the other left.
             static void *vu = &vu;
             setMessagerieCodee([](void *c, int, const char *) { vu = c; }, nullptr);
             copy(nullptr);
             return vu == nullptr;
         },
         "", SOLVEURS_ARGUMENT_NUL},
    };

    // Every pointer parameter of every function has its row, and every row
    // a function of the interface.
    std::set<std::pair<std::string, int>> couverts;
    // The first direction: a misspelt name, or a function gone from the headers, fails here. The
    // set merges the rows that share a function and a position.
    for (const CasNul &c : cas) {
        EXPECT_EQ(kInterface.count(c.fonction), 1u) << c.fonction << " is not a function of the headers";
        couverts.insert({c.fonction, c.argument});
    }
    // The other direction: each pointer position read from the types must be in the set. A second
    // pointer added to a function that has a row for its first one fails with that function's name
    // and the position 1.
    for (const auto &[fonction, pointeurs] : kInterface)
        for (int p : pointeurs)
            EXPECT_EQ(couverts.count({fonction, p}), 1u)
                << fonction << ": no row for its parameter " << p << " (from 0) null";

    // The rows share the buffer, the recorded code and the library's receiver, so the three are
    // set again before each call.
    for (const CasNul &c : cas) {
        SCOPED_TRACE(std::string(c.fonction) + ", " + c.quoi);
        Recus recus;
        setMessagerieCodee(recevoir, &recus);
        std::snprintf(raison, sizeof raison, "%s", kInchangee);
        // Otherwise a row that does not go through aucune, aucunePaire or une would be judged on
        // the code of an earlier row.
        codeVu.reset();
        bool commeDit = false;
        const std::string surErreur = support::erreurs([&] { commeDit = c.appel(); });
        // The code recorded by the helpers wins, having been read before the release. The other
        // rows fall back on the last error, read here before setMessagerie, another function of
        // the interface, is called.
        const int code = codeVu.value_or(derniereErreur());
        // Also drops the receivers some rows installed themselves, and the pointer to recus before
        // it goes out of scope.
        setMessagerie(nullptr, nullptr);
        EXPECT_TRUE(commeDit);
        EXPECT_EQ(recus.texte, c.message);
        EXPECT_EQ(surErreur, "");
        // The comparison with a std::string is on the characters, so it covers both a reason
        // written in full and a buffer left alone.
        EXPECT_EQ(raison, c.raison);
        if (c.code == kDansSonProcessus) continue;
        EXPECT_EQ(code, c.code) << nomErreur(code);
        // The receiver's code and the last error must agree, and a call that sends several
        // messages must give the same code with each.
        for (int recu : recus.codes) EXPECT_EQ(recu, c.code);
    }
    std::remove(chemin.c_str());
    std::remove(malForme.c_str());
}

}  // namespace
