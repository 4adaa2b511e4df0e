// solveurs: the loops behind the matrix operations and the solvers.
//
// They work on the column arrays directly (cols[x][y] is column x, row y) and
// never check a position: the callers pass shapes for which every index lies
// inside its matrix. Each kernel gives every cell exactly the sequence of
// roundings of the straightforward loop it replaces (same products, same
// order, same starting value); the instruction set they run with, chosen
// once (noyaux.h), changes only the speed.
#ifndef SOLVEURS_KERNELS_H
#define SOLVEURS_KERNELS_H

#include "noyaux.h"

namespace solveurs::kernels {

// C(y,x) += A(y,k)*B(k,x) for k = 0..p-1 ascending, for the m rows and n
// columns of C. C starts at +0.0 for a product.
// The four kernels below that need a workspace return false (or -2) when it
// cannot be allocated; nothing has been computed then.
inline bool produit(int m, int n, int p, double *const *A, double *const *B, double *const *C) {
    return noyaux().produit(m, n, p, A, B, C);
}

// B(x,y) = A(y,x) for A of sx columns and sy rows.
inline void transposer(int sx, int sy, double *const *A, double *const *B) { noyaux().transposer(sx, sy, A, B); }

// Doolittle LU of the leading n x n block of A (at least n rows) into W
// (n x n, all +0.0 on entry): W ends with U on and above the diagonal and
// L's cells below it. Every entry is A minus a sum started at +0.0 and
// taken in increasing k, divided by the pivot below the diagonal.
inline bool factoriserLU(int n, double *const *A, double *const *W) { return noyaux().factoriserLU(n, A, W); }

// The same with partial pivoting: at each step the first row of largest
// |A(r,c) - S(r,c)| becomes the pivot row. perm (n ints) receives the rows
// of A in the order of P*A, and W the factors LU gives for P*A, bit for
// bit. Returns -1, the zero-based step whose every candidate is an exact
// zero (A is singular; W and perm then hold partial work), or -2 without
// workspace.
inline int factoriserLUPivot(int n, double *const *A, double *const *W, int *perm) {
    return noyaux().factoriserLUPivot(n, A, W, perm);
}

// Cholesky in place on the leading n x n block of A (at least n rows): each
// cell takes its terms in increasing k, subtracted from the cell itself; the
// block's upper triangle becomes 0.0, or, without `effacer`, is neither
// read nor written.
inline bool factoriserCholesky(int n, double *const *A, bool effacer = true) {
    return noyaux().factoriserCholesky(n, A, effacer);
}

// Gaussian elimination without pivoting on the leading n columns and rows of
// A with right-hand side b. Returns the zero-based step whose pivot is below
// eps in magnitude (A and b then hold partial work), -1, or -2 without
// workspace.
inline int eliminer(int n, double *const *A, double *b, double eps) { return noyaux().eliminer(n, A, b, eps); }

// Forward substitution with the n x n lower triangle of L; res holds +0.0
// on entry.
inline void descente(int n, double *const *L, const double *b, double *res) { noyaux().descente(n, L, b, res); }

// The forward substitution above with a unit diagonal: only the cells below
// L's diagonal are read, and each entry is divided by 1.0.
inline void descenteUnite(int n, double *const *L, const double *b, double *res) {
    noyaux().descenteUnite(n, L, b, res);
}

// Back substitution with the n x n upper triangle of U.
inline void remontee(int n, double *const *U, const double *b, double *res) { noyaux().remontee(n, U, b, res); }

// Back substitution with the transpose of the lower triangle of B, read
// from B's columns.
inline void remonteeTransposee(int n, double *const *B, const double *b, double *res) {
    noyaux().remonteeTransposee(n, B, b, res);
}

// The inverse from the LU factors in W (U on and above the diagonal, L's
// cells below it, its unit diagonal implied), column i being the solution
// for the i-th unit vector as resolutionLU2 gives it. `Lfini` says that
// every cell of L is finite. W is read before final is written: it may be
// final's own storage.
inline bool inverserLU(int n, double *const *W, double *const *final, bool Lfini) {
    return noyaux().inverserLU(n, W, final, Lfini);
}

// L's cells below the diagonal moved from W (the LU workspace) to L, where
// they were 0.0; W keeps U, with 0.0 below its diagonal.
inline void separer(int n, double *const *W, double *const *L) { noyaux().separer(n, W, L); }

// Column j of X (+0.0 on entry or not: it is written whole) solves
// L.U.x = P.b(column j) for the columns of B: b's rows in the order of perm,
// then the forward solve with L (a unit diagonal for `unite`) and the back
// solve with U, each as descente / descenteUnite and remontee give them.
// pb and y are n doubles each, the calling thread's.
inline void resoudreColonnes(int n, const int *perm, int colonnes, double *const *B, double *const *L, bool unite,
                             double *const *U, double *const *X, double *pb, double *y) {
    noyaux().resoudreColonnes(n, perm, colonnes, B, L, unite, U, X, pb, y);
}

// LU with partial pivoting as dgetrf gives it, of the m x n A (its first m
// rows) into W (m x n, +0.0 on entry), perm (m ints) as above, the square
// ones from kSeuilTuiles on through the task graphs (threads with look-ahead):
// a step whose candidates are all exact zeros exchanges nothing and divides
// nothing, and the factorisation goes on. The factors and perm are those of
// factoriserLUPivotEnPlace below, bit for bit. Returns -1, the first such
// step, or -2 without workspace.
inline int factoriserLUPivotLapack(int m, int n, double *const *A, double *const *W, int *perm) {
    return noyaux().factoriserLUPivotLapack(m, n, A, W, perm);
}

// LU with partial pivoting of an m x n A in its own place, as dgetrf
// (beside A, one block of m x 128 sums and the product's workspace):
// A ends holding L below the diagonal (its unit diagonal implied) and U on
// and above, pivots[c] the row exchanged with row c at step c, for the
// min(m, n) steps. A step whose candidates are all exact zeros exchanges
// nothing and divides nothing, and the factorisation goes on. Square, the
// factors and pivots are factoriserLUPivot's bit for bit. Returns -1, the
// first such step, or -2 without workspace.
inline int factoriserLUPivotEnPlace(int m, int n, double *const *A, int *pivots) {
    return noyaux().factoriserLUPivotEnPlace(m, n, A, pivots);
}

// C (m x n) += op(A) op(B), op(A) m x p: A itself, or, for At, the transpose
// of A's p x m columns (the same for B). Each cell takes its p terms in
// ascending order from its own value; `inferieur` asks for the cells on and
// below the diagonal only (none above it is read or written).
inline bool produitGeneral(int m, int n, int p, double *const *A, bool At, double *const *B, bool Bt,
                           double *const *C, bool inferieur) {
    return noyaux().produitGeneral(m, n, p, A, At, B, Bt, C, inferieur);
}

// Columns [0, colonnes) of X (n rows each) become the solutions of
// op(A).x = X(:, j) in place, op(A) = A or its transpose, A's lower triangle
// or its upper one, with A's diagonal or a unit one (not read). Each entry
// is (b - sum) / diagonal, the sum from +0.0 over op(A)'s row in ascending
// column index: descente, descenteUnite, remontee and remonteeTransposee's
// bits for the cases they solve.
inline bool resoudreTriangulaire(int n, double *const *A, bool inferieure, bool transposee, bool unite, int colonnes,
                                 double *const *X) {
    return noyaux().resoudreTriangulaire(n, A, inferieure, transposee, unite, colonnes, X);
}

// t = A.x (m entries, A of m rows and n columns) or, `transposee`,
// transpose(A).x (n entries): each entry's sum from +0.0 over its terms in
// ascending order, multiply's bits for an x of one column. t is written
// whole.
inline void produitVecteur(int m, int n, double *const *A, bool transposee, const double *x, double *t) {
    noyaux().produitVecteur(m, n, A, transposee, x, t);
}

// In each column of B, rows echanges[2e] and echanges[2e + 1] exchanged, for
// e = 0 .. paires-1 in order.
inline void echangerLignes(int colonnes, double *const *B, int paires, const int *echanges) {
    noyaux().echangerLignes(colonnes, B, paires, echanges);
}

// Rows [0, m) of the n columns of `de` into `vers`, or +0.0 for a null de.
inline void copierColonnes(int m, int n, double *const *de, double *const *vers) {
    noyaux().copierColonnes(m, n, de, vers);
}

// Rows [0, j) of column j of `de` into column j of `vers`, for j < n.
inline void copierAuDessus(int n, double *const *de, double *const *vers) { noyaux().copierAuDessus(n, de, vers); }

// r = b - A.(x + t) for the n x n A, in twice the working precision, and
// absolu = |A|.|x|: row i's sum from (b_i, +0.0) over j ascending, each
// product split exactly into two doubles (Dekker's product on Veltkamp's
// halves, no fused multiply-add) gathered by exact sums (TwoSum) into a
// leading and a trailing part, the rounded product with t_j added to the
// trailing part; r_i is the parts' rounded sum. absolu_i's sum starts at
// +0.0. t may be null (a zero trailing part, left out). False without
// workspace (4n doubles); nothing is written then.
inline bool residu(int n, double *const *A, const double *x, const double *t, const double *b, double *r,
                   double *absolu) {
    return noyaux().residu(n, A, x, t, b, r, absolu);
}

}  // namespace solveurs::kernels

#endif
