// solveurs kernels: a graph of tasks run by a team of threads, each task
// started once every task it depends on has finished, the ready task with
// the smallest number first (a graph numbers its tasks in the order it
// would rather see them run).
//
// The graph is fixed before the run: a task's dependencies are a count,
// its successors a function of its number. The ready tasks wait in a heap
// under one lock; a thread that finds none sleeps on a condition variable
// until a task finishes, so a thread the system takes away holds up only
// the task it was running, and the waiting ones leave their cores to it.
// The only barrier is the team's end. Nothing is allocated once the team
// has started: the counts and the heap are the caller's (memoireGraphe).
//
// The schedule changes which thread runs a task and when, never what a task
// does to a cell, nor the order in which the tasks that write one cell run
// (each such pair is a dependency): the bits are those of one thread.

// The ints a graph of `taches` tasks needs: a count and a heap slot a task.
inline long memoireGraphe(int taches) { return 2L * taches; }

// G provides: int taches() const; int dependances(int t) const;
// void successeurs(int t, F f) const calling
// f(s) for each task s that waits on t; bool executer(int t, int place),
// `place` the thread's slot in [0, fils) (its workspace), false to stop the
// run (the tasks not yet started are then dropped).
template <typename G>
class Ordonnanceur {
public:
    Ordonnanceur(G &g, int *memoire) : g_(g), attente_(memoire), tas_(memoire + g.taches()) {
        for (int t = 0; t < g_.taches(); t++)
            if ((attente_[t] = g_.dependances(t)) == 0) pousser(t);
        fin_ = g_.taches() == 0;
    }

    // Runs the graph on `fils` threads (the calling one among them; on it
    // alone, without the runtime, for one); false when a task stopped it.
    bool executer(int fils) {
        if (fils <= 1) {
            travailler(0);
            return !arret_;
        }
        preparerEquipe(fils);
        SOLVEURS_OMP(omp parallel num_threads(fils))
        travailler(places_.fetch_add(1, std::memory_order_relaxed));
#ifdef SOLVEURS_TRACE_GRAPHE
        double tot = 0;
        for (double o : occupe_) tot += o;
        const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut_).count();
        std::fprintf(stderr, "graph of %d tasks: wall %.1f ms, busy %.1f ms (%.1f threads)\n", g_.taches(), mur * 1e3,
                     tot * 1e3, tot / mur);
#endif
        return !arret_;
    }

private:
    void travailler(int place) {
        std::unique_lock<std::mutex> verrou(m_);
        for (;;) {
            if (taille_ == 0 && !fin_) attendre(verrou);
            if (fin_) return;
            const int t = extraire();
            verrou.unlock();
#ifdef SOLVEURS_TRACE_GRAPHE
            const auto t0 = std::chrono::steady_clock::now();
#endif
            const bool suite = g_.executer(t, place);
#ifdef SOLVEURS_TRACE_GRAPHE
            occupe_[place % 64] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
#endif
            verrou.lock();
            int nouvelles = 0;
            g_.successeurs(t, [&](int s) {
                if (--attente_[s] == 0) {
                    pousser(s);
                    nouvelles++;
                }
            });
            if (!suite) arret_ = true;
            if (++faites_ == g_.taches() || arret_) {
                fin_ = true;
                termine_.store(true, std::memory_order_relaxed);
                pret_.notify_all();
            } else if (nouvelles > 1) {
                // One of them is this thread's next task.
                for (int i = 1; i < nouvelles; i++) pret_.notify_one();
            }
        }
    }

    // Until a task is ready or the run is over: a short while awake (a
    // panel's stages follow one another faster than a sleeping thread
    // wakes), then asleep.
    void attendre(std::unique_lock<std::mutex> &verrou) {
        verrou.unlock();
        const auto debut = std::chrono::steady_clock::now();
        while (prets_.load(std::memory_order_relaxed) == 0 && !termine_.load(std::memory_order_relaxed) &&
               std::chrono::steady_clock::now() - debut < std::chrono::microseconds(kEveil))
            __builtin_ia32_pause();
        verrou.lock();
        while (taille_ == 0 && !fin_) pret_.wait(verrou);
    }

    static bool avant(int a, int b) { return a < b; }

    void pousser(int t) {
        int i = taille_++;
        prets_.store(taille_, std::memory_order_relaxed);
        while (i > 0 && avant(t, tas_[(i - 1) / 2])) {
            tas_[i] = tas_[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        tas_[i] = t;
    }

    int extraire() {
        const int premier = tas_[0], dernier = tas_[--taille_];
        prets_.store(taille_, std::memory_order_relaxed);
        int i = 0;
        for (;;) {
            int e = 2 * i + 1;
            if (e >= taille_) break;
            if (e + 1 < taille_ && avant(tas_[e + 1], tas_[e])) e++;
            if (!avant(tas_[e], dernier)) break;
            tas_[i] = tas_[e];
            i = e;
        }
        tas_[i] = dernier;
        return premier;
    }

    G &g_;
    int *attente_, *tas_;
    static constexpr int kEveil = 50;  // microseconds
    int taille_ = 0, faites_ = 0;
    // taille_ and fin_, for the threads awake without the lock
    std::atomic<int> prets_{0};
    std::atomic<bool> termine_{false};
    bool fin_ = false, arret_ = false;
    std::atomic<int> places_{0};
#ifdef SOLVEURS_TRACE_GRAPHE
    double occupe_[64] = {};
    std::chrono::steady_clock::time_point debut_ = std::chrono::steady_clock::now();
#endif
    std::mutex m_;
    std::condition_variable pret_;
};

// The threads for a call of `travail` multiply-adds: all `fils` (the whole
// team) or the calling one alone.
inline int filsActifs(double travail, int fils) { return travail >= kTravailParFil * fils ? fils : 1; }

// f(i, place) for the independent pieces i in [0, morceaux), each taken by
// the next thread free among `fils` (on the calling thread alone for one:
// the runtime is not entered), `place` the thread's slot in [0, fils).
template <typename F>
void enParallele(int morceaux, int fils, F f) {
    if (fils <= 1 || morceaux < 2) {
        for (int i = 0; i < morceaux; i++) f(i, 0);
        return;
    }
    preparerEquipe(fils);
    std::atomic<int> suivant{0}, places{0};
    SOLVEURS_OMP(omp parallel num_threads(fils))
    {
        const int place = places.fetch_add(1, std::memory_order_relaxed);
        for (int i; (i = suivant.fetch_add(1, std::memory_order_relaxed)) < morceaux;) f(i, place);
    }
}
