/*
 * lsqsolve.h: the dense least-squares solvers under spline fitting.
 *
 * An over-determined system (m >= n) is solved through a singular value decomposition
 * (Golub-Reinsch: Householder bidiagonalisation, then implicit shifted QR steps) and an
 * under-determined one (m < n) by the minimum-norm solution from a Householder QR factorisation
 * of A^T. Matrices are row-major blocks of doubles, m rows by n columns; the SVD itself works
 * on 1-based copies (row and column 0 unused).
 *
 * Each solver keeps one factorisation between its calls in storage of its own (the fitter
 * factorises once and solves for x and for y); one factorisation per solver is live at a time
 * and the caller frees it. The spline fits built on these are in splinefit.h.
 */
#ifndef VESTAMO_GEOMETRY_LSQSOLVE_H
#define VESTAMO_GEOMETRY_LSQSOLVE_H

/* ---- Singular value decomposition ---- */

/* a: (m+1) x (n+1) 1-based matrix, replaced by U; w: n+1 singular values (w[1..n]); v:
   (n+1) x (n+1), receives V; rv1: n+1 doubles of work. a = U diag(w) V^T. 1 on success; 0
   with an internal message when m < n or when a singular value has not converged after 30
   iterations (the arrays then hold no usable factorisation). */
int SVDCMP(double *a, long m, long n, double *w, double *v, double *rv1);

/* With A (m by n): factorises it and returns w_min / w_max, or 0.0 when the decomposition
   failed or a block could not be made (the caller treats 0 as singular). With x: solves
   A x = b by the stored factorisation (least squares for m > n), singular values that are
   exactly 0 contributing nothing. With neither: frees the stored factorisation and its work
   vector. */
double svdSolve(const double *A, double *x, const double *b, long m, long n);

/* ---- Minimum-norm solution through QR ---- */

/* Householder QR of mat (rows by cols, rows >= cols): Q is rows by rows, R rows by cols, both
   row-major. 1 when a diagonal element of R is exactly 0 (a zero column), else 0. */
int qrDecomp(const double *mat, long rows, long cols, double *Q, double *R);

/* With A (m by n, m < n): factorises A^T = Q R and returns 1 when R has a zero on its diagonal
   or a block could not be made, else 0. With x: x = Q (R^T)^-1 b, the solution of least norm;
   1 when a zero pivot stops the substitution. With neither: frees the stored factorisation and
   its work vector. */
int minNormSolve(const double *A, double *x, const double *b, long m, long n);

#endif
