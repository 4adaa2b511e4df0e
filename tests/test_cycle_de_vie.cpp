// solveurs tests: what a long-running process sees. Thousands of calls of
// every reader, writer and solver in one process leave no descriptor open
// and no memory held past a warm-up; receivers switched from one thread
// while others send messages get every message whole, each by the
// receiver in force when it was sent. Each test runs in a process of its
// own (what it counts is process-wide).
#include <dirent.h>
#include <gtest/gtest.h>
#include <solveurs/calculs_matrices.h>
#include <solveurs/erreurs.h>
#include <solveurs/fichiers.h>
#include <solveurs/matrices.h>
#include <solveurs/messagerie.h>
#include <solveurs/parallele.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "seuils.h"
#include "kernels/noyaux.h"
#include "support.h"

using support::Mat;
using support::memesBits;

namespace {

// The entries of a directory, . and .. left out (-1 when it can't be read).
int entrees(const char *chemin) {
    DIR *d = opendir(chemin);
    if (d == nullptr) return -1;
    int n = 0;
    while (const dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) n++;
    closedir(d);
    return n;
}

// The open descriptors (opendir's own, closed before it returns, not
// counted: it is open while the listing is read, whatever the count).
int descripteurs() { return entrees("/proc/self/fd") - 1; }

// The resident memory, in bytes.
long resident() {
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long taille = 0, pages = -1;
    if (std::fscanf(f, "%ld %ld", &taille, &pages) != 2) pages = -1;
    std::fclose(f);
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}

// Resident memory a process may take on past its warm-up without holding
// anything: the allocator's arenas and caches settling. A call that keeps
// what it took keeps more than this over the rounds below.
constexpr long kMarge = 24L << 20;

// f(round) for `tours` rounds after `echauffement` rounds: the descriptors
// the same, the resident memory within kMarge.
void sansCroissance(int echauffement, int tours, const std::function<void(int)> &f) {
    for (int t = 0; t < echauffement; t++) f(t);
    const int fd = descripteurs();
    const long avant = resident();
    ASSERT_GT(fd, 0);
    ASSERT_GT(avant, 0);
    for (int t = 0; t < tours && !::testing::Test::HasFailure(); t++) f(echauffement + t);
    EXPECT_EQ(descripteurs(), fd) << "descriptors after " << tours << " rounds";
#ifndef SOLVEURS_SOUS_SANITISEURS
    EXPECT_LE(resident() - avant, kMarge) << "resident bytes after " << tours << " rounds, from " << avant;
#endif
}

// A directory of its own under TMPDIR (or /tmp), removed with its files.
class Repertoire {
public:
    Repertoire() {
        const char *base = std::getenv("TMPDIR");
        chemin_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/solveurs-cycle-XXXXXX";
        if (mkdtemp(chemin_.data()) == nullptr) chemin_.clear();
    }
    ~Repertoire() {
        if (chemin_.empty()) return;
        if (DIR *d = opendir(chemin_.c_str())) {
            while (const dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    std::remove((chemin_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(chemin_.c_str());
    }
    Repertoire(const Repertoire &) = delete;
    Repertoire &operator=(const Repertoire &) = delete;
    bool pret() const { return !chemin_.empty(); }
    const std::string &chemin() const { return chemin_; }
    std::string operator/(const char *nom) const { return chemin_ + "/" + nom; }

private:
    std::string chemin_;
};

void ecrireOctets(const std::string &chemin, const std::string &octets) {
    std::FILE *f = std::fopen(chemin.c_str(), "wb");
    ASSERT_NE(f, nullptr) << chemin;
    ASSERT_EQ(std::fwrite(octets.data(), 1, octets.size(), f), octets.size());
    ASSERT_EQ(std::fclose(f), 0);
}

std::string lireOctets(const std::string &chemin) {
    std::string s;
    if (std::FILE *f = std::fopen(chemin.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Cells enough that a matrix kept each round shows in the resident memory
// (some 10 KB each, thousands of rounds).
constexpr int kColonnes = 40, kLignes = 30;

// Every reader, on files that are fine (the matrix back, bit for bit) and
// on files it refuses (missing, malformed in each format: nothing back);
// loadFromFile on the files that are fine (a refused one ends the process).
TEST(LongRunningProcessTest, ReadersLeaveNoDescriptorNorMemory) {
    Repertoire rep;
    ASSERT_TRUE(rep.pret());
    support::Aleatoire r(support::graine());
    const Mat m = r.remplie(kColonnes, kLignes);
    char raison[256];
    struct Fichier {
        const char *nom;
        int format;
    };
    const std::vector<Fichier> bons = {{"texte.mat", SOLVEURS_FORMAT_TEXTE},
                                       {"tableau.mtx", SOLVEURS_FORMAT_MATRIX_MARKET},
                                       {"coordonnees.mtx", SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES},
                                       {"valeurs.npy", SOLVEURS_FORMAT_NPY}};
    for (const Fichier &f : bons)
        ASSERT_EQ(ecrireMatrice((rep / f.nom).c_str(), m.get(), f.format, raison, sizeof raison), 1) << raison;
    ecrireOctets(rep / "texte_mal.mat", "2 2\n1 2\n3 x\n");
    ecrireOctets(rep / "tableau_mal.mtx", "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n");
    ecrireOctets(rep / "valeurs_mal.npy", lireOctets(rep / "valeurs.npy").substr(0, 140));
    // The format a refused file is read as (the coordinate one's reader is
    // the array one's).
    const std::vector<Fichier> refuses = {{"texte_mal.mat", SOLVEURS_FORMAT_TEXTE},
                                          {"tableau_mal.mtx", SOLVEURS_FORMAT_MATRIX_MARKET},
                                          {"valeurs_mal.npy", SOLVEURS_FORMAT_NPY},
                                          {"absent.mat", SOLVEURS_FORMAT_TEXTE},
                                          {"absent.npy", SOLVEURS_FORMAT_NPY}};
    const auto lu = [&](matrice *l, const std::string &quoi) {
        Mat garde(l);
        EXPECT_TRUE(memesBits(garde.get(), m.get())) << quoi;
    };
    const auto refuse = [&](matrice *l, const std::string &quoi) {
        Mat garde(l);
        EXPECT_EQ(garde, nullptr) << quoi;
        EXPECT_NE(raison[0], '\0') << quoi;
    };
    const std::string texte = rep / "texte.mat";
    sansCroissance(20, 1500, [&](int) {
        lu(chargerMatrice(texte.c_str(), raison, sizeof raison), "chargerMatrice");
        lu(loadFromFile(texte.c_str()), "loadFromFile");
        for (const Fichier &f : bons) {
            const std::string chemin = rep / f.nom;
            lu(chargerMatriceFormat(chemin.c_str(), f.format, raison, sizeof raison), f.nom);
            lu(chargerMatriceFormat(chemin.c_str(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison), f.nom);
        }
        for (const Fichier &f : refuses) {
            const std::string chemin = rep / f.nom;
            refuse(chargerMatriceFormat(chemin.c_str(), f.format, raison, sizeof raison), f.nom);
            refuse(chargerMatriceFormat(chemin.c_str(), SOLVEURS_FORMAT_AUTO, raison, sizeof raison), f.nom);
            if (f.format == SOLVEURS_FORMAT_TEXTE) refuse(chargerMatrice(chemin.c_str(), raison, sizeof raison), f.nom);
        }
    });
}

// Every writer over files that exist (each written beside and renamed over
// it), and refused: a directory that does not exist, a device that is full.
// Nothing is left beside the files written.
TEST(LongRunningProcessTest, WritersLeaveNoDescriptorNorMemoryNorFile) {
    Repertoire rep;
    ASSERT_TRUE(rep.pret());
    support::Aleatoire r(support::graine());
    const Mat m = r.remplie(kColonnes, kLignes);
    char raison[256];
    const std::vector<std::pair<const char *, int>> ecrits = {
        {"texte.mat", SOLVEURS_FORMAT_TEXTE},
        {"tableau.mtx", SOLVEURS_FORMAT_MATRIX_MARKET},
        {"coordonnees.mtx", SOLVEURS_FORMAT_MATRIX_MARKET_COORDONNEES},
        {"valeurs.npy", SOLVEURS_FORMAT_NPY},
        {"par_le_nom.npy", SOLVEURS_FORMAT_AUTO}};
    const std::string absent = rep / "absent/texte.mat";
    const bool plein = access("/dev/full", W_OK) == 0;
    sansCroissance(20, 1000, [&](int) {
        for (const auto &[nom, format] : ecrits)
            EXPECT_EQ(ecrireMatrice((rep / nom).c_str(), m.get(), format, raison, sizeof raison), 1) << nom << raison;
        EXPECT_EQ(ecrireMatrice(absent.c_str(), m.get(), SOLVEURS_FORMAT_TEXTE, raison, sizeof raison), 0);
        if (plein) {
            EXPECT_EQ(ecrireMatrice("/dev/full", m.get(), SOLVEURS_FORMAT_NPY, raison, sizeof raison), 0);
        }
    });
    EXPECT_EQ(entrees(rep.chemin().c_str()), static_cast<int>(ecrits.size()));
    Mat relu(chargerMatriceFormat((rep / "valeurs.npy").c_str(), SOLVEURS_FORMAT_NPY, raison, sizeof raison));
    EXPECT_TRUE(memesBits(relu.get(), m.get()));
}

// The solvers with threads asked for: small orders thousands of times (the
// calling thread's kept workspace), and orders whose calls go to two
// threads, with a product whose workspace is larger than a thread keeps
// (the call's own). Every workspace is given back.
TEST(LongRunningProcessTest, SolversWithThreadsGiveBackTheirWorkspaces) {
    ASSERT_EQ(setNombreFils(2), 1);
    support::Aleatoire r(support::graine());
    struct Entrees {
        Mat A, G, b, B;
    };
    const auto entrees = [&](int n, int colonnes) {
        return Entrees{r.dominante(n), r.remplie(n, n), r.remplie(1, n), r.remplie(colonnes, n)};
    };
    const auto resoudre = [](const Entrees &e) {
        const matrice *A = e.A.get(), *G = e.G.get(), *b = e.b.get(), *B = e.B.get();
        std::vector<int> perm(static_cast<std::size_t>(G->size_x));
        Mat res[] = {Mat(multiply(A, G)),      Mat(Cholesky(A)),          Mat(ResolutionCholesky(A, b)),
                     Mat(resolutionLU(A, b)),  Mat(resolutionLUPivot(G, B)), Mat(ResolutionGauss(A, b)),
                     Mat(inverse(A)),          Mat(inversePivot(G))};
        for (const Mat &m : res) EXPECT_NE(m, nullptr);
        support::Paire p(FactLUPivot(G, perm.data()));
        EXPECT_NE(p, nullptr);
    };
    const Entrees petites = entrees(40, 3);
    sansCroissance(20, 3000, [&](int) { resoudre(petites); });
    const int n = seuils::ordrePartage(0, 2);
    const Entrees grandes = entrees(n, seuils::colonnesPartagees(n, 2));
    // B of more columns than a chunk: the packed chunks of B alone are
    // more than a thread keeps.
    const Mat A = r.remplie(200, 200), B = r.remplie(solveurs::kernels::kColonnesParChunk + 76, 200);
    sansCroissance(2, 20, [&](int) {
        resoudre(grandes);
        EXPECT_NE(Mat(multiply(A.get(), B.get())), nullptr);
    });
    setNombreFils(1);
}

// On one thread, calls whose workspace is larger than a thread keeps (the
// inverses of order 1100 copy their factors, n^2 doubles, into a block of
// the call's own): each block is given back when its call returns.
TEST(LongRunningProcessTest, LargeCallsGiveBackTheirOwnWorkspace) {
    constexpr int n = 1100;
    static_assert(static_cast<long>(n) * n > solveurs::kernels::Espace::kGarde, "a workspace of the call's own");
    ASSERT_EQ(setNombreFils(1), 1);
    support::Aleatoire r(support::graine());
    const Mat A = r.dominante(n), G = r.remplie(n, n);
    sansCroissance(8, 24, [&](int) {
        EXPECT_NE(Mat(inverse(A.get())), nullptr);
        EXPECT_NE(Mat(inversePivot(G.get())), nullptr);
    });
}

// --- Receivers switched while threads send ------------------------------------
// One thread sets receiver after receiver, each with a context of its own
// (a plain receiver, then a coded one, and so on), and publishes the number
// of the last set once the call has returned. The others send messages: a
// message is received once, whole, by a receiver of its own kind for its
// context (the pair read together), set no earlier than the last one
// published before the message was sent.

struct Contexte {
    bool code;  // set with setMessagerieCodee
    long numero;
};

std::atomic<long> publie{0};
thread_local long vuAvant = 0;   // the number published before this thread's message
thread_local int recus = 0;      // the messages this thread has been handed
thread_local const std::string *attendu = nullptr;
thread_local int codeAttendu = 0;
std::atomic<long> fautes{0};

void verifier(const Contexte *c, bool code, const char *message) {
    recus++;
    if (c->code != code || c->numero < vuAvant || attendu == nullptr || *attendu != message) fautes++;
}

void simple(void *contexte, const char *message) { verifier(static_cast<const Contexte *>(contexte), false, message); }

void codee(void *contexte, int code, const char *message) {
    verifier(static_cast<const Contexte *>(contexte), true, message);
    if (code != codeAttendu) fautes++;
}

TEST(LongRunningProcessTest, ReceiversSwitchedWhileThreadsSendMessages) {
    const Mat large = support::lignes({{1, 2, 3}});
    const Mat petite = support::lignes({{1}});
    struct Envoi {
        std::function<void()> appel;
        int code;
        std::string texte;
    };
    std::vector<Envoi> envois = {
        {[] { freeMatrice(copy(nullptr)); }, SOLVEURS_ARGUMENT_NUL, ""},
        {[&] { freeMatrice(inverse(large.get())); }, SOLVEURS_FORME, ""},
        {[&] { get(3, 4, petite.get()); }, SOLVEURS_CASE_INVALIDE, ""},
    };
    for (Envoi &e : envois) {
        e.texte = support::erreurs(e.appel);
        ASSERT_FALSE(e.texte.empty()) << e.code;
        // One message: a line feed at its end if any ("Matrice non carrée" has none).
        ASSERT_EQ(e.texte.find('\n'), e.texte.back() == '\n' ? e.texte.size() - 1 : std::string::npos) << e.texte;
    }
    // Receivers set until the senders have sent this many messages between
    // them, all at once; the setter waits when it is a thousand receivers
    // ahead of the messages, so that on a loaded machine, where the senders
    // may wait their turn, the contexts never run out first.
    constexpr long kReceveursMax = 400000, kMessages = 200000;
    std::vector<Contexte> contextes(kReceveursMax + 1);
    for (long i = 0; i <= kReceveursMax; i++) contextes[static_cast<std::size_t>(i)] = {i % 2 == 1, i};
    setMessagerie(simple, &contextes[0]);
    publie = 0;
    fautes = 0;
    std::atomic<bool> fini{false};
    std::atomic<long> envoyes{0}, manques{0};
    std::vector<std::thread> fils;
    for (std::size_t s = 0; s < 2 * envois.size(); s++)
        fils.emplace_back([&, s] {
            const Envoi &e = envois[s % envois.size()];
            attendu = &e.texte;
            codeAttendu = e.code;
            while (!fini.load()) {
                vuAvant = publie.load();
                const int avant = recus;
                e.appel();
                if (recus != avant + 1) manques++;
                envoyes++;
            }
        });
    long i = 1;
    for (; i <= kReceveursMax && envoyes.load() < kMessages; i++) {
        while (i > envoyes.load() + 1000) std::this_thread::yield();
        Contexte *c = &contextes[static_cast<std::size_t>(i)];
        if (c->code)
            setMessagerieCodee(codee, c);
        else
            setMessagerie(simple, c);
        publie = i;
    }
    fini = true;
    for (std::thread &t : fils) t.join();
    setMessagerie(nullptr, nullptr);
    EXPECT_GE(envoyes.load(), kMessages / 100) << "receivers set: " << i - 1;
    EXPECT_EQ(fautes.load(), 0) << "of " << envoyes.load() << " messages";
    EXPECT_EQ(manques.load(), 0) << "of " << envoyes.load() << " messages";
}

}  // namespace
