/*
 * realarrays.h: inserting, merging and dropping values in arrays of doubles and of points.
 *
 * The knot and control point arrays of splines grow by copying: the source array is copied into
 * a destination that has room for the new entries, with the new entries placed after given
 * indices. Source and destination are distinct arrays; nothing here allocates. Thinning a run
 * of points compacts it in place.
 *
 * Owns these copies only; the arrays belong to their callers.
 */
#ifndef VESTAMO_GEOMETRY_REALARRAYS_H
#define VESTAMO_GEOMETRY_REALARRAYS_H

#include "geometry/dpoint.h"

/* dst := src[0..after], m copies of value, src[after+1..n-1]. after is clamped to -1..n-1 and
   a negative m counts as 0; dst holds n + m entries. */
void insertRealsAt(const double *src, long n, long m, double value, long after, double *dst);
void insertDPtsAt(const DPoint *src, long n, long m, DPoint value, long after, DPoint *dst);

/* For each s in turn: the source up to and including index positions[s], then values[s]; then
   the rest of the source. positions must not decrease; a position below -1 acts as -1 and one
   beyond n-1 as n-1, so the source is never read past its end. A negative m counts as 0; dst
   holds n + m entries. */
void mergeRealsAt(const double *src, long n, long m, const double *values, const long *positions,
                  double *dst);
void mergeDPtsAt(const DPoint *src, long n, long m, const DPoint *values, const long *positions,
                 DPoint *dst);

/* Compacts pts in place: point 0 stays, and every later point within the squared distance
   tolSq of the last point that stayed is dropped, its index before compaction appended to
   dropped (room for n - 1 entries; nil when the indices are not wanted). The number dropped. */
long dropNearPts(DPoint *pts, long n, double tolSq, long *dropped);

#endif
