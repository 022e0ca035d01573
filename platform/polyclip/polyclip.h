/*
 * polyclip.h: the polygon clipper of the marker. Owns the ClipPolygon form (contours with hole
 * flags, plain malloc'd blocks), its release, and one clip operation giving the intersection or
 * the union of two ClipPolygons with the holes of the result flagged. The clipping itself is
 * Clipper's (libpolyclipping); conversion of piece outlines to and from this form is the marker
 * model's.
 *
 * Inputs are read with the even-odd rule, so a hole needs no particular orientation. Results
 * come back with outer contours clockwise and holes anticlockwise (in a y-up frame: a negative
 * shoelace area for an outer contour), each without a repeated closing vertex; every block of a
 * result comes from malloc, so freeClipPolygon (free) releases it.
 */
#ifndef VESTAMO_PLATFORM_POLYCLIP_POLYCLIP_H
#define VESTAMO_PLATFORM_POLYCLIP_POLYCLIP_H

#include <cstddef>
#include <cstdint>

struct ClipVertex {
  double x;
  double y;
};

struct ClipVertexList {
  int32_t numVertices;
  ClipVertex *vertex;
};

struct ClipPolygon {
  int32_t numContours;
  int32_t *hole;            /* one flag per contour, nonzero = the contour is a hole */
  ClipVertexList *contour;
};

enum ClipOperation {
  kClipIntersection = 1,
  kClipUnion = 3,
};

/* Coordinates are scaled to Clipper's integers by 2^kClipScaleBits; a coordinate whose
   magnitude reaches kClipCoordLimit (or that is not finite) is refused. */
constexpr int kClipScaleBits = 32;
constexpr double kClipCoordLimit = 536870912.0; /* 2^29 */

/* Clips subject with clip by the operation (kClipIntersection or kClipUnion) into result,
   which is overwritten (it is not freed first). Gives false with an empty result for an unknown
   operation, a contour with a coordinate out of range, or a null argument; an allocation failure
   prints "gpc malloc failure: %s\n" on stderr and gives an empty result (true: the inputs were
   valid). Contours of fewer than three vertices are ignored. */
bool clipPolygons(int operation, const ClipPolygon *subject, const ClipPolygon *clip,
                  ClipPolygon *result);

/* The intersection computed the second way clipPolygons falls back to when Clipper's own
   intersection disagrees with the union's area (it can lose the overlap of a pair sharing a
   vertex): subject minus its part outside clip. Same conventions as clipPolygons. */
bool clipIntersectionByDifference(const ClipPolygon *subject, const ClipPolygon *clip,
                                  ClipPolygon *result);

/* Frees every contour's vertex array, the hole flags and the contour array (each when present)
   and sets the contour count to 0; nothing for a polygon with no contours or a null pointer. */
void freeClipPolygon(ClipPolygon *polygon);

/* The signed shoelace area of one contour (positive when anticlockwise in a y-up frame). */
double clipContourArea(const ClipVertexList *contour);

/* Total area of a polygon: outer contours add their area, holes take theirs away. */
double clipPolygonArea(const ClipPolygon *polygon);

/* The allocator results are made with (malloc by default; null restores it). Tests install a
   failing one to reach the allocation-failure path. */
using ClipAllocFn = void *(*)(size_t);
void setClipAllocator(ClipAllocFn alloc);

#endif
