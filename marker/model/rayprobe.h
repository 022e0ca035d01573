/*
 * rayprobe.h: rays cast from a point along an axis against a closed outline, the inside test
 * built on them, and two walkers that step a distance along a polyline.
 *
 * A polygon here is a count n and an array whose points 1..n are the vertices of a closed
 * outline (point 0 is not read: the points of a PiecePolyRec, piecepoly.h, serve as they are,
 * since their point n repeats point 0). Its edges are i -> i+1 and n -> 1. A ray has a length-10
 * direction along one axis, (-10, 0), (10, 0), (0, -10) or (0, 10), and its parameter t counts
 * in units of that direction, so a crossing d model units away has t = d / 10. Model y grows
 * downwards on the screen: (0, -10) points up. The probes' direction codes are the bump
 * directions: 1 towards smaller x, 2 larger x, 4 smaller y, 8 larger y.
 *
 * A vertex on the ray's line is answered by the vertex case, once; an edge is solved only when
 * it strictly straddles the line, so the two edges that meet at such a vertex never answer it
 * again. The side of a crossing is true where the ray enters an outline of positive signed area
 * (counter-clockwise with y taken upwards, as piece polygons run) and false where it leaves.
 * One tolerance, kGeomTol (0.0001), serves coordinates and ray parameters; an edge is crossed
 * only strictly inside (kRaySegMin..kRaySegMax, geometry/tolerances.h).
 *
 * The filtered probes take the bump flags (piecepoly.h) of the vertex that casts the ray (0xFFFF
 * for a plain point) and the flag array of the polygon hit (indexed as its points), and skip a
 * vertex where the two are opposite extremes across the ray, so that a slide grazes past.
 *
 * Pure geometry: nothing is allocated, nothing outside the result parameters changes.
 */
#ifndef VESTAMO_MARKER_MODEL_RAYPROBE_H
#define VESTAMO_MARKER_MODEL_RAYPROBE_H

#include <stdint.h>

#include "geometry/dpoint.h"

/* Direction codes */
enum { kDirLeft = 1, kDirRight = 2, kDirUp = 4, kDirDown = 8 };

/* The ray from P along D against the segment A-B (verticalRay for the rays along y): true when
   it crosses not behind the origin (t + tolerance >= 0); x, y, t and side are written whenever
   a crossing was computed. */
bool raySegmentHit(DPoint p, DPoint d, DPoint a, DPoint b, double *x, double *y, double *t,
                   bool verticalRay, bool *side);

/* P strictly inside the polygon: false on the outline and outside. */
bool ptInPolyRay(DPoint p, int32_t n, const DPoint *points);

/* ---- Reporting probes: the nearest crossing of every kind, the edge (or vertex) index it
   lies on and whether it is a vertex. ---- */
bool rayEdgeLeft(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                 int32_t *edgeIndex, bool *atVertex, bool *side);
bool rayEdgeRight(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                  int32_t *edgeIndex, bool *atVertex, bool *side);
bool rayEdgeUp(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
               int32_t *edgeIndex, bool *atVertex, bool *side);
bool rayEdgeDown(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                 int32_t *edgeIndex, bool *atVertex, bool *side);

/* ---- Filtered probes: entering crossings only, leaving ones only, or any. ---- */
bool rayEntryLeft(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                  const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayEntryRight(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                   const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayEntryUp(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayEntryDown(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                  const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayExitLeft(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                 const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayExitRight(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                  const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayExitUp(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
               const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayExitDown(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                 const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayAnyLeft(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayAnyRight(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                 const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayAnyUp(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
              const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayAnyDown(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,
                const uint32_t *otherFlags, DPoint *hit, bool *side);

/* The family member for direction code dir, from vertex 1; any other code gives no hit. */
bool rayEntryDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
                 const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayExitDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
                const uint32_t *otherFlags, DPoint *hit, bool *side);
bool rayAnyDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
               const uint32_t *otherFlags, DPoint *hit, bool *side);

/* ---- Walkers: the point the distance away along the polyline from points[start], backwards
   towards point 0 or forwards towards point n, with the index of the vertex it lies before
   (after); false when the polyline ends first. A distance that ends within the tolerance of a
   vertex gives that vertex itself. ---- */
bool ptBackAlongPolyline(const DPoint *points, int32_t n, int32_t start, double distance,
                         int32_t *index, DPoint *pt);
bool ptForwardAlongPolyline(const DPoint *points, int32_t n, int32_t start, double distance,
                            int32_t *index, DPoint *pt);

#endif
