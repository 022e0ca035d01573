/*
 * bufoutline.h: the buffered outline of a marker piece: a closed ring of straight edges that
 * lies the piece's buffer distances outside its outline, used by placement, bumping and the
 * overlap test.
 *
 * Kinds (the buffer flag bits of a piece): 1 the box around the outline grown by the four side
 * distances; 8 four side distances along the outline (each edge takes the distance of the side
 * it faces), clipped to the grown box; 32 one distance (the left one) along the outline, made
 * as the four-side kind; any other kind the distances already on the outline's edges (the
 * second seam width of every EdgeRec). A distance below 0.0001 in magnitude counts as none.
 *
 * The construction works on a counter-clockwise ring (y up; a clockwise outline is reversed
 * first), where a positive distance moves an edge to its right, outwards. The edge-wise
 * construction offsets every vertex to the crossing of its two offset edge lines, cuts convex
 * corners by the square of the distance around the original corner instead of the long
 * mitre, removes the runs that reversed (cusps), cleans the ring and cuts its self-crossing
 * loops away. The box kind takes the box of the outline's curves, not only of its vertices,
 * so that a spline bulging past its ends stays inside.
 *
 * Results are new rings owned by the caller, never the input ring, which is not changed. An
 * allocation failure or a non-finite coordinate or distance gives nil (the outline builder
 * reports it); when only the final loop removal fails, the uncleaned offset ring is returned
 * with an alert beep.
 *
 * Owns the construction and gBufferOffsetMode; the ring clean-up passes are in ringcleanup.h,
 * the rectangle clipper in rectclip.h, the cusp and loop removal in geometry/seamcusp.h.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_BUFOUTLINE_H
#define VESTAMO_MARKER_APP_PREFS_BUFOUTLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "marker/model/refresh.h"

struct EdgeRec;
struct VertexRec;

/* The kind bits of a piece's buffer mode word (the marker model's bits, named by kind). */
enum {
  kBufKindBox = kBufferAlways,
  kBufKindSides = kBufferBySides,
  kBufKindOneDistance = kBufferFirstDistance,
  kBufKindCurvesShort = 0x40 /* the distances are on the edges: built edge-wise */
};

/* The tolerances of the construction. Distances and coordinates are model units of 1/5 cm;
   the squared tolerances below are tied to that unit (0.25 is half a model unit squared). */
constexpr double kBufTol = 0.0001;            /* a distance, an angle (radians), a parameter */
constexpr double kBufNearSq = 0.25;           /* squared: a point near another (divided by the
                                                 clean-up scales) */
constexpr double kBufStraightCos = 0.999848;  /* |cosine| of about 1 degree from straight */
constexpr double kBufStraightCross = 10.0;    /* cross product (squared units) of a straight
                                                 vertex's neighbours about it */
constexpr double kBufFlatCornerCos = -0.7069; /* a corner flatter than about 135 degrees */
constexpr double kBufFlattenNearScale = 50;   /* clean-up scales after flattening */
constexpr double kBufFlattenSpikeScale = 5;
constexpr double kBufOffsetNearScale = 50;    /* and after offsetting */
constexpr double kBufOffsetSpikeScale = 2;

/* On while the loop removal runs over a buffer's offset ring: the outline-sense test of the
   loop removal then answers true for every ring. Off again on every return. */
extern int gBufferOffsetMode;

/* The four split vertices of the side buffer and the ring's bounds. */
struct SideSplits {
  double xmin, ymin, xmax, ymax;
  VertexRec *split[4]; /* s1 to s4: where bottom, right, top and left begin */
};

/* ---- The whole construction ---- */
VertexRec *buildBufferedOutline(VertexRec *ring, uint32_t flags, double left, double right,
                                double bottom, double top);
/* The marker model's buffered-ring hook: d holds left, right, smaller-y and larger-y. */
VertexRec *makeBufferedRingHook(VertexRec *ring, uint32_t mode, const double d[4]);

/* ---- Kinds ---- */
VertexRec *boxBuffer(VertexRec *ring, double left, double right, double bottom, double top);
/* On a flattened ring (its edge distances are set): the clipped offset ring, or nil. */
VertexRec *sideBuffer(VertexRec *ring, double left, double right, double bottom, double top);
/* The offset ring of the ring by its edge distances, or nil; the ring is not changed. */
VertexRec *edgeBuffer(VertexRec *ring, int squareCorners);

/* ---- Steps ---- */
/* Every spline edge becomes straight edges through its points, every vertex a corner with
   flag bit 1, then the ring is cleaned; nil (the ring whole, partly flattened) on failure. */
VertexRec *flattenForBuffer(VertexRec *ring);
void ringBounds(const VertexRec *ring, double *xmin, double *ymin, double *xmax, double *ymax);
void findSideSplits(VertexRec *ring, SideSplits *s);
/* -2 straight or reversed, 0 a turn to the positive (inner) side, -3 flatter than about 135
   degrees, 1 a corner that may split the sides. */
int cornerTest(const VertexRec *v);
/* The edges from s1 up to s2 get bottom, from s2 right, from s3 top, from s4 left (an edge
   belongs to the vertex it leaves). */
void assignSideDistances(const SideSplits *s, double left, double right, double bottom,
                         double top);
/* The ring clipped to the box, as a new ring; the input ring is disposed. The input ring
   itself when its points cannot be taken or nothing of it lies in the box; nil when the new
   ring cannot be made. */
VertexRec *clipRingToBox(VertexRec *ring, double xmin, double ymin, double xmax, double ymax);

double edgeDistance(const EdgeRec *e);
/* Moves every vertex of copy (the twin ring of ring) whose edges carry a distance. */
void offsetVertices(VertexRec *ring, VertexRec *copy);
/* The offset position of v for the distances of its incoming and outgoing edges. */
DPoint offsetVertex(const VertexRec *v, double din, double dout);
/* Cuts the convex corners of copy by the square of the distance around ring's corner; 0 when
   an edge cannot be split (copy whole). */
int squareCorners(VertexRec *ring, VertexRec *copy);
/* 2 straight, 1 a turn to the other side, 3 an axis-parallel right angle, 0 a corner to
   square. */
int classifyCorner(const VertexRec *v);

#endif
