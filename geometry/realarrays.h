/*
 * realarrays.h: inserting, merging, removing and dropping values in arrays of doubles, points
 * and bytes; sorting doubles with tags; finding a 16-bit value.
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

#include <stdint.h>

#include "geometry/dpoint.h"

/* dst := src[0..after], m copies of value, src[after+1..n-1]. after is clamped to -1..n-1 and
   a negative m counts as 0; dst holds n + m entries. */
void insertDoubles(const double *src, long n, long m, double value, long after, double *dst);
void insertDPoints(const DPoint *src, long n, long m, DPoint value, long after, DPoint *dst);
void insertBytes(const uint8_t *src, long n, long m, uint8_t value, long after, uint8_t *dst);

/* For each s in turn: the source up to and including index positions[s], then values[s]; then
   the rest of the source. positions must not decrease; a position below -1 acts as -1 and one
   beyond n-1 as n-1, so the source is never read past its end. A negative m counts as 0; dst
   holds n + m entries. */
void insertDoublesAt(const double *src, long n, long m, const double *values,
                     const long *positions, double *dst);
void insertDPointsAt(const DPoint *src, long n, long m, const DPoint *values,
                     const long *positions, DPoint *dst);

/* dst := src without element min(n - 1, at), a position below 1 removing element 0; dst holds
   n - 1 entries. Nothing for an empty source. */
void removeDPoint(const DPoint *src, long n, long at, DPoint *dst);
void removeByte(const uint8_t *src, long n, long at, uint8_t *dst);
/* dst := src without the k elements whose (ascending) indices are listed; nothing at all when k
   is below 1. Indices outside 0..n-1 remove nothing. */
void removeDoublesAt(const double *src, long n, const long *indices, long k, double *dst);

/* Sorts values ascending in place, tags[i] moving with values[i]; equal values keep their order. */
void sortRealsWithTags(double *values, int32_t *tags, long n);

/* Index of the first element equal to value, else -1. */
long indexOfShort(const int16_t *values, long n, int16_t value);

/* Compacts pts in place: point 0 stays, and every later point within the squared distance
   tolSq of the last point that stayed is dropped, its index before compaction appended to
   dropped (room for n - 1 entries; nil when the indices are not wanted). The number dropped. */
long removeNearDuplicates(DPoint *pts, long n, double tolSq, long *dropped);

#endif
