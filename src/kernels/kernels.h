// solveurs: the loops behind the matrix operations and the solvers.
//
// They work on the column arrays directly (cols[x][y] is column x, row y) and
// never check a position: the callers pass shapes for which every index lies
// inside its matrix. Each kernel gives every cell exactly the sequence of
// roundings of the straightforward loop it replaces (same products, same
// order, same starting value), so any of them can be swapped for a faster
// one without changing a bit.
#ifndef SOLVEURS_KERNELS_H
#define SOLVEURS_KERNELS_H

namespace solveurs::kernels {

// C(y,x) += A(y,k)*B(k,x) for k = 0..p-1 ascending, for the m rows and n
// columns of C. C starts at +0.0 for a product.
void produit(int m, int n, int p, double *const *A, double *const *B, double **C);

// B(x,y) = A(y,x) for A of sx columns and sy rows.
void transposer(int sx, int sy, double *const *A, double **B);

// Doolittle LU of the leading n x n block of A (which has at least n rows)
// into L (unit lower, given as the identity) and U (given as zeros): every
// entry is A minus a sum started at +0.0 and taken in increasing k.
void factoriserLU(int n, double *const *A, double **L, double **U);

// Left-looking Cholesky in place on the leading n x n block of A (at least n
// rows): each cell takes its terms in increasing k, subtracted from the cell
// itself; the block's upper triangle becomes 0.0.
void factoriserCholesky(int n, double **A);

// Forward substitution with the n x n lower triangle of L: res must hold
// +0.0 on entry; res(y) = (b(y) - sum_{x<y} L(y,x) res(x)) / L(y,y), each
// sum from +0.0 in increasing x.
void descente(int n, double *const *L, const double *b, double *res);

// Back substitution with the n x n upper triangle of U:
// res(y) = (b(y) - sum_{x>y} U(y,x) res(x)) / U(y,y), y descending, each sum
// from +0.0 in increasing x.
void remontee(int n, double *const *U, const double *b, double *res);

// The back substitution above with U = transpose of the lower triangle of B,
// reading B's columns (which are U's rows) directly.
void remonteeTransposee(int n, double *const *B, const double *b, double *res);

// Gaussian elimination without pivoting on the leading n columns and rows of
// A with right-hand side b. Returns the zero-based step whose pivot is below
// the threshold, or -1 when every step could be made.
int eliminer(int n, double **A, double *b, double eps);

}  // namespace solveurs::kernels

#endif
