/*
 * piecepoly.h: the piece polygon, the flattened closed outline that placement, bumping, overlap
 * tests, drawing and output of the marker work on, and its making from a boundary ring.
 *
 * A PiecePolyRec holds points 0..n relative to a reference point (marker units, five to the
 * centimetre), each rounded to 4 decimals; for a closed polygon point n repeats point 0. Per
 * point it keeps the direction angle of the segment into it, a mark byte (kPolyMark... below), the
 * ring position of the pattern vertex it stands for (-1 none) and, once updateIsConcave ran, a
 * concavity flag; per notch vertex of the ring the notch's inner end, kind and width.
 *
 * patternToPoly flattens a ring: spline edges are re-evaluated on a copy with the adaptive
 * polyline, and a point is dropped where the outline runs straight on or where two points
 * coincide, unless a mark protects it (a notch, the start mark, an edge marked by the user).
 * makeVertexBumpInfo derives per point the contact bits the bump engine reads; their four side
 * bits carry the direction codes 1, 2, 4 and 8 (towards smaller x, larger x, smaller y, larger y).
 *
 * Every block of a polygon is sized once from an upper bound of its points and shrunk once at the
 * end. Failed allocations go through allocFailed (services/ui/memfail.h) and give nil.
 *
 * Owns PiecePolyRec and these routines; the notch shape table is the plot side's
 * (freeNotchShapes runs before freePiecePoly), the probes against a polygon are in rayprobe.h.
 */
#ifndef VESTAMO_MARKER_MODEL_PIECEPOLY_H
#define VESTAMO_MARKER_MODEL_PIECEPOLY_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/types.h"

struct VertexRec;

/* Bits of the point marks */
enum {
  kPolyMarkNotch = 0x01,     /* a notch vertex (it also has a notch entry): never dropped */
  kPolyMarkVertex = 0x02,    /* a pattern vertex kept as a point of its own: its number recorded */
  kPolyMarkStart = 0x04,     /* the pattern's start-marked vertex: never dropped */
  kPolyMarkEdge = 0x10       /* the edge from here is user-marked: this point and the next stay */
};

/* Bits of the vertex bump information */
enum {
  kBumpSideLeft = 0x01,      /* side bits: the bump directions 1, 2 (y analysis) */
  kBumpSideRight = 0x02,
  kBumpSideUp = 0x04,        /*   and 4, 8 (x analysis) */
  kBumpSideDown = 0x08,
  kBumpMaxX = 0x10,          /* convex, no neighbour more than the tolerance greater in x */
  kBumpMinX = 0x20,          /*   else none smaller in x */
  kBumpMaxY = 0x40,          /* convex, no neighbour more than the tolerance greater in y */
  kBumpMinY = 0x80,          /*   else none smaller in y */
  kBumpSegXGrowYFalls = 0x100,   /* class of the segment from the previous point */
  kBumpSegXGrows = 0x200,
  kBumpSegYGrows = 0x400,
  kBumpSegOther = 0x800,
  kBumpSegHorizontal = 0x1000,
  kBumpSegVertical = 0x2000
};

/* The direction angle given to point 0 until the closing point's angle replaces it. */
constexpr double kPolyNoAngle = -100.0;

struct PiecePolyRec {
  int32_t count;            /* n: the index of the last point */
  Handle points;            /* n + 1 DPoints */
  Handle notchTips;         /* DPoint per notch entry (inner end minus the reference), or nil */
  int32_t notchCount;       /* entries of the three notch blocks */
  int32_t *notchKinds;      /* pointer block: the notch vertex's notch kind, or nil */
  double *notchWidths;      /* pointer block: its notch width (0.5 when never set), or nil */
  Handle angle;             /* n + 1 doubles; entry 0 repeats entry n */
  uint8_t *isconcave;       /* pointer block of n + 1 flags, nil until updateIsConcave */
  Handle marks;             /* n + 1 bytes of kPolyMark... bits */
  Handle notchShapes;       /* the plot side's notch shape table; nil when built */
  Handle vertexNumbers;     /* n + 1 int16: ring position of the vertex at the point, or -1 */
  uint16_t vertexCount;     /* vertices of the ring the polygon was made from */
};

/* Typed views of the blocks (nil for a missing block). */
inline DPoint *polyPoints(const PiecePolyRec *p) { return p->points ? (DPoint *)*p->points : nullptr; }
inline double *polyAngles(const PiecePolyRec *p) { return p->angle ? (double *)*p->angle : nullptr; }
inline uint8_t *polyMarks(const PiecePolyRec *p) { return p->marks ? (uint8_t *)*p->marks : nullptr; }
inline int16_t *polyVertexNumbers(const PiecePolyRec *p) {
  return p->vertexNumbers ? (int16_t *)*p->vertexNumbers : nullptr;
}
inline DPoint *polyNotchTips(const PiecePolyRec *p) {
  return p->notchTips ? (DPoint *)*p->notchTips : nullptr;
}

/* ---- Life cycle ---- */
/* Points, marks, angles and vertex numbers (all -1) for n + 1 points; nil on failure. */
PiecePolyRec *newPiecePoly(int32_t n);
void freePiecePoly(PiecePolyRec *poly);            /* nil does nothing; not the notch shapes */
/* A deep copy without notch shapes; nil after error message 3 when memory is short. */
PiecePolyRec *copyPiecePoly(const PiecePolyRec *poly);
/* dst's vertex numbers from src's for a polygon whose point order a mirror reversed: point 0 and
   vertex 0 stay, -1 stays -1. Nothing when either has no vertex numbers. */
void copyReversedVertexNumbers(PiecePolyRec *dst, const PiecePolyRec *src);
/* rev(i, m): -1 for i < 0, 0 for 0, else m - i. */
int32_t reversedVertexNumber(int32_t i, int32_t m);
/* dst[i] = rev(src[rev(i, n)], vertexCount) for i = 0..n-1, then dst[n] = dst[0]. */
void reverseVertexNumbers(int16_t *dst, const int16_t *src, int32_t n, int32_t vertexCount);

/* ---- Building ---- */
/* The polygon of the ring relative to (refX, refY), which is not changed; with dropClosing (an
   open outline) the repeated first point is left off. Nil when memory is short. */
PiecePolyRec *patternToPoly(const VertexRec *ring, double refX, double refY, uint8_t dropClosing);
/* Upper bound of the points of the ring's polygon, and its notch vertices. */
long countPolyNodes(const VertexRec *ring, long *notchVertices);
/* Direction of the segment into point i plus a quarter turn, in [0, 2 pi); points closer than
   0.001 (squared) to point i are stepped over. Where every earlier point coincides with it no
   direction exists and the angle of point i - 1 is given, so that the point merges. */
double pointDirAngle(const PiecePolyRec *poly, int32_t i);

/* ---- Derived data ---- */
void updateIsConcave(PiecePolyRec *poly);          /* makes (or refills) isconcave */
int isConcaveTurn(double a, double b);
Handle makeVertexBumpInfo(const PiecePolyRec *poly); /* n + 1 uint32 words, or nil */
void polyBounds(const PiecePolyRec *poly, double *minX, double *minY, double *maxX, double *maxY);
RgnHandle polyToRegion(const PiecePolyRec *poly);  /* nil when memory is short */
int32_t findMarkedPolyVertex(const PiecePolyRec *poly); /* index of the start mark, or -1 */
/* v to the given decimals: the digit after them decides, halves away from zero, the digits
   beyond it are ignored. */
double roundToDecimals(double v, int decimals);

#endif
