// solveurs kernels: sharing a loop of independent rows or columns among the
// threads a call may use. The pieces never share a cell and each cell's
// own sequence of operations does not depend on the piece it falls in, so
// the bits are those of the whole range done at once.

// f(debut, fin) over [debut, fin), cut into pieces of a multiple of `pas`
// elements, of at least `minimum` elements each, one piece a thread, on a
// team of `fils` threads (always the whole team: starting a team of another
// size than the last costs more than idle threads); on the calling thread
// alone when that leaves fewer than two pieces.
template <typename F>
inline void partager(int debut, int fin, int pas, int minimum, int fils, F f) {
    const int longueur = fin - debut;
    int morceaux = longueur / (minimum > 0 ? minimum : 1);
    if (morceaux > fils) morceaux = fils;
    if (morceaux < 2 || omp_in_parallel()) {
        f(debut, fin);
        return;
    }
    int taille = (longueur + morceaux - 1) / morceaux;
    taille = ((taille + pas - 1) / pas) * pas;
    morceaux = (longueur + taille - 1) / taille;
    SOLVEURS_OMP(omp parallel for num_threads(fils) schedule(static, 1))
    for (int i = 0; i < morceaux; i++) {
        const int d = debut + i * taille;
        f(d, d + taille < fin ? d + taille : fin);
    }
}

// Rows of a leaf's panel below its diagonal block, and columns of a block
// row, of which a piece must have at least this many to go to a thread of
// its own: each takes about FEUILLE * FEUILLE / 2 multiply-adds a row.
constexpr int kLignesParFil = 1024;
