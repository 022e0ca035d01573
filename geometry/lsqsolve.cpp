/*
 * lsqsolve.cpp: singular value decomposition and Householder QR with their stored
 * factorisations.
 *
 * SVDCMP follows the published Golub-Reinsch procedure on 1-based arrays. A decomposition that
 * does not converge is reported and refused as a whole: a half-diagonalised factorisation
 * gives singular values that mean nothing, so svdSolve answers 0.0 (singular) and the fit that
 * asked fails instead of solving with it. Leaves the assembly of the fitting system to
 * splinefit.cpp.
 */
#include "geometry/lsqsolve.h"

#include <math.h>
#include <string.h>

#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

static const unsigned char kSvdAugment[] = "\x2f" "SVDCMP: You must augment A with extra zero rows";
static_assert(sizeof kSvdAugment == 0x2f + 2, "length byte of kSvdAugment");
static const unsigned char kSvdNoConvergence[] = "\x26" "No convergence in 30 SVDCMP iterations";
static_assert(sizeof kSvdNoConvergence == 0x26 + 2, "length byte of kSvdNoConvergence");

/* ---------------------------------------------------------------- stored factorisations */

/* The SVD of the last matrix svdSolve factorised. */
static double *gSvdU = nullptr;     /* (m+1) x (n+1), 1-based */
static double *gSvdW = nullptr;     /* max(m, n) + 2 singular values, 1-based */
static double *gSvdV = nullptr;     /* (n+1) x (n+1), 1-based */
static double *gSvdWork = nullptr;  /* rv1 of the decomposition and tmp of the solve; grows
                                       while a factorisation lives, freed with it */
static long gSvdWorkLen = 0;        /* entries of gSvdWork; it only grows */
static long gSvdM = 0, gSvdN = 0;   /* shape of the stored factorisation, 0 when none */

/* The QR factorisation of A^T that minNormSolve made. */
static double *gQrQt = nullptr;     /* Q^T restricted to its first m rows: m x n */
static double *gQrRt = nullptr;     /* R^T of the leading m x m block, lower triangular */
static double *gQrWork = nullptr;   /* y of the forward substitution, freed with the factors */
static long gQrWorkLen = 0;         /* entries of gQrWork; it only grows */
static long gQrM = 0, gQrN = 0;     /* shape of the stored factorisation, 0 when none */

static double *newDoubles(long count) {
  double *p = (double *)NewPtrClear((Size)((count > 0 ? count : 1) * (long)sizeof(double)));
  return allocFailed(p) ? nullptr : p;
}

/* Grows a work vector to at least len entries; 0 when it cannot be made (it is then gone). */
static int growWork(double **work, long *have, long len) {
  if (*have >= len) return 1;
  DisposePtr((Ptr)*work);
  *work = newDoubles(len);
  *have = *work != nullptr ? len : 0;
  return *work != nullptr;
}

static void freeSvd(void) {
  DisposePtr((Ptr)gSvdU);
  DisposePtr((Ptr)gSvdW);
  DisposePtr((Ptr)gSvdV);
  gSvdU = gSvdW = gSvdV = nullptr;
  gSvdM = gSvdN = 0;
}

static void freeQr(void) {
  DisposePtr((Ptr)gQrQt);
  DisposePtr((Ptr)gQrRt);
  gQrQt = gQrRt = nullptr;
  gQrM = gQrN = 0;
}

/* ---------------------------------------------------------------- SVD */

static double signOf(double a, double b) { return b >= 0.0 ? fabs(a) : -fabs(a); }

int SVDCMP(double *a, long m, long n, double *w, double *v, double *rv1) {
#define A_(i, j) a[(i) * (n + 1) + (j)]
#define V_(i, j) v[(i) * (n + 1) + (j)]
  if (m < n) {
    internalMessage(kSvdAugment);
    return 0;
  }
  long i, its, j, jj, k, l = 1, nm = 0;
  double anorm = 0.0, c, f, g = 0.0, h, s, scale = 0.0, x, y, z;
  /* Householder reduction to bidiagonal form */
  for (i = 1; i <= n; i++) {
    l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0.0;
    for (k = i; k <= m; k++) scale += fabs(A_(k, i));
    if (scale != 0.0) {
      for (k = i; k <= m; k++) {
        A_(k, i) /= scale;
        s += A_(k, i) * A_(k, i);
      }
      f = A_(i, i);
      g = -signOf(sqrt(s), f);
      h = f * g - s;
      A_(i, i) = f - g;
      for (j = l; j <= n; j++) {
        for (s = 0.0, k = i; k <= m; k++) s += A_(k, i) * A_(k, j);
        f = s / h;
        for (k = i; k <= m; k++) A_(k, j) += f * A_(k, i);
      }
      for (k = i; k <= m; k++) A_(k, i) *= scale;
    }
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i != n) {
      for (k = l; k <= n; k++) scale += fabs(A_(i, k));
      if (scale != 0.0) {
        for (k = l; k <= n; k++) {
          A_(i, k) /= scale;
          s += A_(i, k) * A_(i, k);
        }
        f = A_(i, l);
        g = -signOf(sqrt(s), f);
        h = f * g - s;
        A_(i, l) = f - g;
        for (k = l; k <= n; k++) rv1[k] = A_(i, k) / h;
        for (j = l; j <= m; j++) {
          for (s = 0.0, k = l; k <= n; k++) s += A_(j, k) * A_(i, k);
          for (k = l; k <= n; k++) A_(j, k) += s * rv1[k];
        }
        for (k = l; k <= n; k++) A_(i, k) *= scale;
      }
    }
    anorm = fmax(anorm, fabs(w[i]) + fabs(rv1[i]));
  }
  /* accumulation of the right-hand transformations */
  for (i = n; i >= 1; i--) {
    if (i < n) {
      if (g != 0.0) {
        for (j = l; j <= n; j++) V_(j, i) = (A_(i, j) / A_(i, l)) / g;  /* double division
                                                                        avoids underflow */
        for (j = l; j <= n; j++) {
          for (s = 0.0, k = l; k <= n; k++) s += A_(i, k) * V_(k, j);
          for (k = l; k <= n; k++) V_(k, j) += s * V_(k, i);
        }
      }
      for (j = l; j <= n; j++) V_(i, j) = V_(j, i) = 0.0;
    }
    V_(i, i) = 1.0;
    g = rv1[i];
    l = i;
  }
  /* accumulation of the left-hand transformations */
  for (i = n; i >= 1; i--) {
    l = i + 1;
    g = w[i];
    for (j = l; j <= n; j++) A_(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (j = l; j <= n; j++) {
        for (s = 0.0, k = l; k <= m; k++) s += A_(k, i) * A_(k, j);
        f = (s / A_(i, i)) * g;
        for (k = i; k <= m; k++) A_(k, j) += f * A_(k, i);
      }
      for (j = i; j <= m; j++) A_(j, i) *= g;
    } else {
      for (j = i; j <= m; j++) A_(j, i) = 0.0;
    }
    ++A_(i, i);
  }
  /* diagonalisation of the bidiagonal form: singular value k, at most 30 iterations */
  for (k = n; k >= 1; k--) {
    for (its = 1; its <= 30; its++) {
      int flag = 1;
      for (l = k; l >= 1; l--) {  /* test for splitting; rv1[1] is always 0 */
        nm = l - 1;
        if (fabs(rv1[l]) + anorm == anorm) {
          flag = 0;
          break;
        }
        if (fabs(w[nm]) + anorm == anorm) break;
      }
      if (flag) {  /* cancellation of rv1[l] when l > 1 */
        c = 0.0;
        s = 1.0;
        for (i = l; i <= k; i++) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (fabs(f) + anorm == anorm) break;
          g = w[i];
          h = hypot(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (j = 1; j <= m; j++) {
            y = A_(j, nm);
            z = A_(j, i);
            A_(j, nm) = y * c + z * s;
            A_(j, i) = z * c - y * s;
          }
        }
      }
      z = w[k];
      if (l == k) {  /* converged: make the singular value non-negative */
        if (z < 0.0) {
          w[k] = -z;
          for (j = 1; j <= n; j++) V_(j, k) = -V_(j, k);
        }
        break;
      }
      if (its == 30) {
        internalMessage(kSvdNoConvergence);
        return 0;
      }
      x = w[l];  /* shift from the bottom 2 x 2 minor */
      nm = k - 1;
      y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;
      c = s = 1.0;  /* next QR transformation */
      for (j = l; j <= nm; j++) {
        i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (jj = 1; jj <= n; jj++) {
          x = V_(jj, j);
          z = V_(jj, i);
          V_(jj, j) = x * c + z * s;
          V_(jj, i) = z * c - x * s;
        }
        z = hypot(f, h);
        w[j] = z;
        if (z != 0.0) {  /* the rotation can be arbitrary when z is 0 */
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (jj = 1; jj <= m; jj++) {
          y = A_(jj, j);
          z = A_(jj, i);
          A_(jj, j) = y * c + z * s;
          A_(jj, i) = z * c - y * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  return 1;
#undef A_
#undef V_
}

static double svdFactorise(const double *A, long m, long n) {
  freeSvd();
  long big = m > n ? m : n;
  gSvdU = newDoubles((m + 1) * (n + 1));
  gSvdW = gSvdU != nullptr ? newDoubles(big + 2) : nullptr;
  gSvdV = gSvdW != nullptr ? newDoubles((n + 1) * (n + 1)) : nullptr;
  if (gSvdV == nullptr || !growWork(&gSvdWork, &gSvdWorkLen, 2 * n + 1)) {
    freeSvd();
    return 0.0;
  }
  for (long i = 0; i < m; i++)
    for (long j = 0; j < n; j++) gSvdU[(i + 1) * (n + 1) + j + 1] = A[i * n + j];
  if (!SVDCMP(gSvdU, m, n, gSvdW, gSvdV, gSvdWork)) {
    freeSvd();
    return 0.0;
  }
  gSvdM = m;
  gSvdN = n;
  double wMin = gSvdW[1], wMax = gSvdW[1];
  for (long j = 2; j <= n; j++) {
    wMin = fmin(wMin, gSvdW[j]);
    wMax = fmax(wMax, gSvdW[j]);
  }
  return wMax > 0.0 ? wMin / wMax : 0.0;
}

double svdSolve(const double *A, double *x, const double *b, long m, long n) {
  if (A != nullptr) return svdFactorise(A, m, n);
  if (x == nullptr) {  /* the work vector goes too, so no block outlives the fit */
    freeSvd();
    DisposePtr((Ptr)gSvdWork);
    gSvdWork = nullptr;
    gSvdWorkLen = 0;
    return 0.0;
  }
  if (gSvdM != m || gSvdN != n || m == 0) return 0.0;  /* nothing stored for this shape */
  double *tmp = gSvdWork + n + 1;
  for (long j = 1; j <= n; j++) {
    double s = 0.0;
    if (gSvdW[j] != 0.0) {
      for (long i = 1; i <= m; i++) s += b[i - 1] * gSvdU[i * (n + 1) + j];
      s /= gSvdW[j];
    }
    tmp[j - 1] = s;
  }
  for (long j = 1; j <= n; j++) {
    double s = 0.0;
    for (long jj = 1; jj <= n; jj++) s += gSvdV[j * (n + 1) + jj] * tmp[jj - 1];
    x[j - 1] = s;
  }
  return 1.0;
}

/* ---------------------------------------------------------------- QR */

int qrDecomp(const double *mat, long rows, long cols, double *Q, double *R) {
  int singular = 0;
  memcpy(R, mat, (size_t)(rows * cols) * sizeof(double));
  for (long i = 0; i < rows; i++)
    for (long j = 0; j < rows; j++) Q[i * rows + j] = i == j ? 1.0 : 0.0;
  for (long c = 0; c < cols && c < rows; c++) {
    /* the reflection that maps column c below the diagonal onto the diagonal, from the column
       scaled by its largest entry (no overflow in the norm) */
    double scale = 0.0;
    for (long i = c; i < rows; i++) scale = fmax(scale, fabs(R[i * cols + c]));
    if (scale == 0.0) {  /* a zero column: R gets a zero diagonal */
      singular = 1;
      continue;
    }
    double norm = 0.0;
    for (long i = c; i < rows; i++) norm += (R[i * cols + c] / scale) * (R[i * cols + c] / scale);
    double sigma = signOf(sqrt(norm), R[c * cols + c]) * scale;
    /* v = column + sigma e_c, kept in the column itself; H = I - v v^T / (sigma v_c) */
    R[c * cols + c] += sigma;
    double vc = R[c * cols + c], beta = sigma * vc;
    for (long j = c + 1; j < cols; j++) {
      double s = 0.0;
      for (long i = c; i < rows; i++) s += R[i * cols + c] * R[i * cols + j];
      s /= beta;
      for (long i = c; i < rows; i++) R[i * cols + j] -= s * R[i * cols + c];
    }
    for (long r = 0; r < rows; r++) {  /* Q := Q H */
      double s = 0.0;
      for (long i = c; i < rows; i++) s += Q[r * rows + i] * R[i * cols + c];
      s /= beta;
      for (long i = c; i < rows; i++) Q[r * rows + i] -= s * R[i * cols + c];
    }
    for (long i = c + 1; i < rows; i++) R[i * cols + c] = 0.0;
    R[c * cols + c] = -sigma;
  }
  return singular;
}

static int qrFactorise(const double *A, long m, long n) {
  freeQr();
  double *At = newDoubles(n * m), *Q = At != nullptr ? newDoubles(n * n) : nullptr;
  double *R = Q != nullptr ? newDoubles(n * m) : nullptr;
  gQrQt = R != nullptr ? newDoubles(m * n) : nullptr;
  gQrRt = gQrQt != nullptr ? newDoubles(m * m) : nullptr;
  int ok = gQrRt != nullptr && growWork(&gQrWork, &gQrWorkLen, m);
  int singular = 1;
  if (ok) {
    for (long i = 0; i < m; i++)
      for (long j = 0; j < n; j++) At[j * m + i] = A[i * n + j];
    singular = qrDecomp(At, n, m, Q, R);
    for (long i = 0; i < m; i++)
      for (long j = 0; j < n; j++) gQrQt[i * n + j] = Q[j * n + i];
    for (long i = 0; i < m; i++)
      for (long j = 0; j < m; j++) gQrRt[i * m + j] = R[j * m + i];
    gQrM = m;
    gQrN = n;
  } else {
    freeQr();
  }
  DisposePtr((Ptr)At);
  DisposePtr((Ptr)Q);
  DisposePtr((Ptr)R);
  return singular;
}

int minNormSolve(const double *A, double *x, const double *b, long m, long n) {
  if (A != nullptr) return qrFactorise(A, m, n);
  if (x == nullptr) {  /* the work vector goes too, so no block outlives the fit */
    freeQr();
    DisposePtr((Ptr)gQrWork);
    gQrWork = nullptr;
    gQrWorkLen = 0;
    return 0;
  }
  if (gQrM != m || gQrN != n || m == 0) return 1;  /* nothing stored for this shape */
  double *y = gQrWork;
  for (long i = 0; i < m; i++) {  /* R^T y = b, R^T lower triangular */
    double s = b[i];
    for (long j = 0; j < i; j++) s -= gQrRt[i * m + j] * y[j];
    if (gQrRt[i * m + i] == 0.0) return 1;
    y[i] = s / gQrRt[i * m + i];
  }
  for (long j = 0; j < n; j++) {
    double s = 0.0;
    for (long i = 0; i < m; i++) s += y[i] * gQrQt[i * n + j];
    x[j] = s;
  }
  return 0;
}
