/*
 * grainline.h: a pattern's grain line (grainStart, grainEnd and the arrow point grainArrow of
 * PatRec, in model coordinates without the pending translation), and the line-against-outline
 * intersections it and the tools need.
 *
 * The grain line is computed on the unrotated pattern: it runs along the document's grain axis
 * through the middle of the piece, from where that line enters the outline to where it leaves
 * it, one eighth of its length shorter at each end. options 0x40 of a pattern means the user
 * fixed the grain line: it is then not recomputed, and the pattern's rotation follows it.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_PATMODEL_GRAINLINE_H
#define VESTAMO_PATMODEL_GRAINLINE_H

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"

struct PatRec;
struct PatDoc;
struct VertexRec;
struct EdgeRec;

enum { kOptGrainFixed = 0x40 };  /* PatRec.options: the user fixed the grain line */

/* Hits ringLineHits records at most; the callers' arrays hold this many. */
constexpr int kMaxLineHits = 100;
/* lineBoundIntsct mode in which a hit at the start point itself counts. */
constexpr int kLineHitAtStart = -100;

/* ---- The grain line ---- */
/* A fixed grain line sets the pattern's rotation from it; else, while the document shows grain
   lines, the line is computed anew. The pattern's region is as it was afterwards. */
void calcPatGrainLine(PatDoc **doc, PatRec **pat);
/* The same as if grain lines were shown. */
void calcPatGrainLineNow(PatDoc **doc, PatRec **pat);
void calcAllGrainLines(PatDoc **doc);   /* calcPatGrainLineNow for every pattern */
/* grainArrow = grainEnd moved 5 units at right angles to the line, to one side for an
   unmirrored pattern and to the other for a mirrored one; grainEnd itself for a line without
   length. */
void calcGrainArrow(PatRec **pat);
void moveGrainLine(PatRec **pat, double dx, double dy);  /* the three points */
void copyGrainLine(PatRec **src, PatRec **dst);          /* the three points */
/* Both ends, at the pattern's pending translation, lie in the pattern. */
int grainInsidePat(PatRec **pat);
/* The accumulated rotation becomes the one that takes the document's grain axis (+x
   horizontal, +y vertical) onto the direction from start to end; 1. */
int setRotationFromGrain(PatRec **pat, DPoint start, DPoint end);

/* ---- Lines against outlines ---- */
/* The first two crossings, in order, of the line p0 + t (p1 - p0), t > 0, with the outline;
   a line through a vertex exactly does not cross there. 1 when two were found. */
int clipLineToOutline(DPoint p0, DPoint p1, PatRec **pat, DPoint *first, DPoint *second);
/* The crossing of the line through p0 and p1 with the ring nearest beyond p0 (or at p0 with
   mode kLineHitAtStart), with its edge; vertex is set to the edge's start or end vertex when
   the hit lies within tol (squared) of it, else left as it was. 1 when found. */
int lineBoundIntsct(DPoint p0, DPoint p1, VertexRec *ring, int mode, double tol, DPoint *hit,
                    EdgeRec **edge, VertexRec **vertex);
/* The edge leaving v (entering it with backwards set) extended beyond v, straight along a
   straight edge and along the tangent of a spline edge, and met with the ring as
   lineBoundIntsct meets it. */
int extendEdgeToBound(VertexRec *v, VertexRec *ring, int backwards, int mode, double tol,
                      DPoint *hit, EdgeRec **edge, VertexRec **vertex);
/* The crossings of the ring's edges with the line a x + b y + c = 0, in ring order with their
   edges (an edge on the line gives its two ends); at most kMaxLineHits, stopping before an
   edge whose hits would not all fit. */
long ringLineHits(VertexRec *ring, double a, double b, double c, DPoint *points,
                  EdgeRec **edges);
/* rect becomes the smallest rectangle holding its four corners turned about centre (each
   corner rounded half away from zero). */
void rotateRectBounds(Rect *rect, DPoint centre, double cosA, double sinA);

#endif
