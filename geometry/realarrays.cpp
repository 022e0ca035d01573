/*
 * realarrays.cpp: insertion, merging and removal in arrays of doubles, points and bytes.
 *
 * One template serves every element type, so the forms cannot drift apart. Leaves allocation of the destination to the caller, and the point comparison to the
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

void insertDoubles(const double *src, long n, long m, double value, long after, double *dst) {
  insertAt(src, n, m, value, after, dst);
}

void insertDPoints(const DPoint *src, long n, long m, DPoint value, long after, DPoint *dst) {
  insertAt(src, n, m, value, after, dst);
}

void insertBytes(const uint8_t *src, long n, long m, uint8_t value, long after, uint8_t *dst) {
  insertAt(src, n, m, value, after, dst);
}

template <typename T>
static void removeAt(const T *src, long n, long at, T *dst) {
  if (n < 1) return;
  if (at < 1) at = 0;
  if (at > n - 1) at = n - 1;
  long o = 0;
  for (long i = 0; i < n; i++)
    if (i != at) dst[o++] = src[i];
}

void removeDPoint(const DPoint *src, long n, long at, DPoint *dst) { removeAt(src, n, at, dst); }

void removeByte(const uint8_t *src, long n, long at, uint8_t *dst) { removeAt(src, n, at, dst); }

void removeDoublesAt(const double *src, long n, const long *indices, long k, double *dst) {
  if (k < 1) return;
  long next = 0, o = 0;
  for (long i = 0; i < n; i++) {
    while (next < k && indices[next] < i) next++;
    if (next < k && indices[next] == i) continue;
    dst[o++] = src[i];
  }
}

void sortRealsWithTags(double *values, int32_t *tags, long n) {
  bool bSwapped = true;
  while (bSwapped) {
    bSwapped = false;
    for (long i = 0; i + 1 < n; i++) {
      if (!(values[i + 1] < values[i])) continue;
      double v = values[i];
      values[i] = values[i + 1];
      values[i + 1] = v;
      int32_t t = tags[i];
      tags[i] = tags[i + 1];
      tags[i + 1] = t;
      bSwapped = true;
    }
  }
}

long indexOfShort(const int16_t *values, long n, int16_t value) {
  for (long i = 0; i < n; i++)
    if (values[i] == value) return i;
  return -1;
}

void insertDoublesAt(const double *src, long n, long m, const double *values,
                     const long *positions, double *dst) {
  mergeAt(src, n, m, values, positions, dst);
}

void insertDPointsAt(const DPoint *src, long n, long m, const DPoint *values,
                     const long *positions, DPoint *dst) {
  mergeAt(src, n, m, values, positions, dst);
}

long removeNearDuplicates(DPoint *pts, long n, double tolSq, long *dropped) {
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
