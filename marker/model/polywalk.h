/*
 * polywalk.h: points at a distance along a piece polygon from one of its vertices, forwards or
 * backwards, without running past its ends. The cutter's shaped notches take the points half
 * a notch width before and after the notch vertex with them.
 *
 * Lengths are marker units, measured along the segments between the points (each segment's
 * Euclidean length). A walk that ends within kPolyWalkEndTol of a vertex ends on that vertex.
 *
 * Owns these two walks; the polygon record is piecepoly.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_POLYWALK_H
#define VESTAMO_MARKER_MODEL_POLYWALK_H

#include <stdint.h>

#include "geometry/dpoint.h"

/* A walk ending this close (marker units) to a vertex ends on it: a ten-thousandth of a unit,
   the geometry kernel's general tolerance, far below anything the cutter resolves. */
constexpr double kPolyWalkEndTol = 0.0001;

/* The point d along points[i] -> points[i + 1] -> ... -> points[n] and, through after, the
   index of the vertex after it (the vertex itself when the walk ends on it). false, with the
   outputs untouched, when vertex n is reached before d is used up, or for a bad index or a
   negative d. */
bool pointForwardAlongPoly(const DPoint *points, int32_t n, int32_t i, double d, DPoint *pt,
                           int32_t *after);
/* The same walking points[i] -> points[i - 1] -> ... -> points[0]; before gives the index of
   the vertex before the point (the vertex itself when the walk ends on it). false when vertex 0
   is reached first. */
bool pointBackAlongPoly(const DPoint *points, int32_t i, double d, DPoint *pt, int32_t *before);

#endif
