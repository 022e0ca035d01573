/*
 * ringutil.h: small services on a pattern's rings and on whole patterns: positions of nodes in
 * their rings, membership, the signed area and perimeter of an outline, extents and centres,
 * whether one pattern lies on another, the outline's start vertex, the clean-up and spline
 * resolution of a pattern with its linked copies, and lookup by name.
 *
 * The rings are the circular vertex rings of geometry/bound.h; a pattern's outline, cut line and
 * inner points are its rings (pattern.h). Lengths are in centimetres (model units divided by
 * gPickRadius), areas in square centimetres.
 *
 * Owns these queries and the start mark. Walks over a pattern's nodes are in patwalk.h.
 */
#ifndef VESTAMO_PATMODEL_RINGUTIL_H
#define VESTAMO_PATMODEL_RINGUTIL_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct VertexRec;
struct PatRec;
struct PatDoc;
struct AnnotRec;
struct ImageObjRec;

/* VertexRec.flags2 bit: the vertex is marked as the outline's next start vertex. */
enum { kVFlag2StartMark = 0x0040 };

/* Ring selectors of getNodeIndexInRing */
enum { kRingOutline = 1, kRingCutLine = 2, kRingInnerPoints = 3 };

/* ---- Positions in rings ---- */
long getNodeIndex(const VertexRec *v, const VertexRec *first); /* steps from first, or -1 */
/* Position in pat's outline (pat nil: v's owner's), -1 if absent. */
long getVertexIndex(const VertexRec *v, PatRec **pat);
/* Position among pat's inner points (pat nil: v's owner's), -1 if absent. */
long getPointIndex(const VertexRec *v, PatRec **pat);
/* Position in the owner's outline, cut line or inner points; any other selector means the cut
   line. -1 for nil or when absent. */
long getNodeIndexInRing(const VertexRec *v, int ring);
/* n steps along next (wrapping round the ring); nil for a negative n or a nil ring. */
VertexRec *getNthNode(VertexRec *first, long n);
/* The first node from first whose squared distance to p is below tolSq; nil when none. */
VertexRec *findNodeNearPt(DPoint p, VertexRec *first, double tolSq);
int isNodeInRing(const VertexRec *v, const VertexRec *first);
/* An inner point (kind 3) in pat's inner points, any other vertex in its outline. */
int isVertexOnPat(const VertexRec *v, PatRec **pat);
/* v is first or last or lies strictly between them along next. */
int isNodeInSpan(const VertexRec *v, const VertexRec *first, const VertexRec *last);
/* On an open outline, or on the split line of a closed pattern: 1 when b lies at or before a
   along the line; 0 otherwise and for vertices of different patterns. */
int isVertexBefore(const VertexRec *a, const VertexRec *b);

/* ---- Measures ---- */
/* Twice the signed area enclosed by the ring in square model units, spline edges followed
   along their polylines; positive when the ring runs counter-clockwise (y up). */
double ringDoubleArea(const VertexRec *first);
/* The same, with *rounding set to a bound of the rounding error of the sum: an area within it
   (a ring folded onto itself, a bow tie of two equal halves) has no sign to trust. */
double ringDoubleAreaErr(const VertexRec *first, double *rounding);
/* Signed area of the outline in square centimetres; 0 without an outline. */
double calcPatArea(PatRec **pat);
/* The same with the perimeter (centimetres) and the number of outline edges; all 0 without an
   outline. */
void calcPatArea(PatRec **pat, double *area, double *perimeter, long *edgeCount);
/* Centre of the bounding box of the pattern's screen region; 0 when it has no region. */
int getPatCenter(PatRec **pat, DPoint *centre);
/* Extent of the outline's vertices at the pending translation; 0 without an outline. */
int patExtent(PatRec **pat, double *minX, double *minY, double *maxX, double *maxY);
int docExtent(PatDoc **doc, double *minX, double *minY, double *maxX, double *maxY);
int patSize(PatRec **pat, double *width, double *height, DPoint *centre);
int patSizeScaled(PatRec **pat, double *width, double *height, DPoint *centre); /* in cm */

/* ---- Containment in another pattern's screen region ---- */
int patTouchesPat(PatRec **a, PatRec **b);      /* some outline vertex of a in b */
int isPatInsidePat(PatRec **a, PatRec **b);       /* every outline vertex of a in b */
int annotTouchesPat(const AnnotRec *annot, PatRec **pat);
int imageTouchesPat(const ImageObjRec *image, PatRec **pat);
int annotCentreInPat(const AnnotRec *annot, PatRec **pat);

/* ---- Start vertex ---- */
int markSecondPoint(VertexRec *v);
int setOutlineStart(VertexRec *v);
int clearSecondPoints(PatRec **pat);             /* 1 when an outline mark was found */
int hasSecondPoint(PatRec **pat);

/* ---- Clean-up, resolution, position and lookup ---- */
/* Removes coincident neighbours (within 0.5) from the outline of pat and of each linked copy,
   installing the first vertex that stays; 1. */
int cleanPatRings(PatRec **pat);
int cleanDocOutlines(void);                        /* every original of the current document */
/* Every spline edge of the outline of pat and of each linked copy; 0 when one failed (the
   others are still set), else 1. */
int setPatSplineRes(PatRec **pat, int32_t res);
/* Moves a through its pending translation so that the centres of the two region boxes (at the
   pending translations) coincide, and its linked copies and annotations by the same amount;
   0 when either is nil or has no region, or a has attached images, which cannot follow yet. */
int alignPatCentres(PatRec **a, PatRec **b);
/* The first pattern from first on whose name is pat's (bytes); linked copies only with
   withCopies. */
PatRec **findPatWithSameName(PatRec **pat, PatRec **first, int withCopies);

#endif
