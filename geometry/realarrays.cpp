/*
 * realarrays.cpp: insertion and merging into arrays of doubles and points.
 *
 * One template serves both element types, so the double and the point forms cannot drift
 * apart. Leaves allocation of the destination to the caller, and the point comparison to the
 * geometry kernel.
 */
#include "geometry/realarrays.h"

template <typename T>
static void insertAt(const T *src, long n, long m, T value, long after, T *dst) {
  if (after < -1) after = -1;
  if (after > n - 1) after = n - 1;
  if (m < 0) m = 0;
  long o = 0;
  for (long i = 0; i <= after; i++) dst[o++] = src[i];
  for (long j = 0; j < m; j++) dst[o++] = value;
  for (long i = after + 1; i < n; i++) dst[o++] = src[i];
}

/* The bound i < n on the copy loop is what keeps a position beyond the end from reading past
   the source: it acts exactly as clamping the position to n - 1. */
template <typename T>
static void mergeAt(const T *src, long n, long m, const T *values, const long *positions,
                    T *dst) {
  long i = 0, o = 0;
  for (long s = 0; s < m; s++) {
    while (i <= positions[s] && i < n) dst[o++] = src[i++];
    dst[o++] = values[s];
  }
  while (i < n) dst[o++] = src[i++];
}

void insertRealsAt(const double *src, long n, long m, double value, long after, double *dst) {
  insertAt(src, n, m, value, after, dst);
}

void insertDPtsAt(const DPoint *src, long n, long m, DPoint value, long after, DPoint *dst) {
  insertAt(src, n, m, value, after, dst);
}

void mergeRealsAt(const double *src, long n, long m, const double *values, const long *positions,
                  double *dst) {
  mergeAt(src, n, m, values, positions, dst);
}

void mergeDPtsAt(const DPoint *src, long n, long m, const DPoint *values, const long *positions,
                 DPoint *dst) {
  mergeAt(src, n, m, values, positions, dst);
}

long dropNearPts(DPoint *pts, long n, double tolSq, long *dropped) {
  if (n < 1) return 0;
  long kept = 1, nDropped = 0;
  for (long i = 1; i < n; i++) {
    if (isNearDPt(pts[i], pts[kept - 1], tolSq)) {
      if (dropped != nullptr) dropped[nDropped] = i;
      nDropped++;
    } else {
      pts[kept++] = pts[i];
    }
  }
  return nDropped;
}
