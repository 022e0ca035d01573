/*
 * hittest.h: what lies under a model point in the current document: patterns, edges,
 * vertices, inner points and construction lines, and the intersection to snap to near it.
 *
 * Every search runs over gCurPatDoc in the order of its pattern list (then along each
 * pattern's rings) and returns the first match, with the cheap tests first: a pattern's outline
 * is tested against the point before any of its edges. The per-object tests are the object
 * kinds' own (patmodel/objkinds.h). Screen tolerances are squared window pixels divided by the
 * square of the document's zoom; edges are compared at their pattern's pending translation.
 *
 * Owns nothing; intersections and projections on single edges are in edgeproject.h.
 */
#ifndef VESTAMO_GEOMETRY_HITTEST_H
#define VESTAMO_GEOMETRY_HITTEST_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;
struct PatRec;
struct ConstrLineRec;

/* ---- Patterns ---- */
PatRec **findPatInsidePt(DPoint p);      /* first whose screen region contains p */
PatRec **findPatAtPt(DPoint p);          /* first whose outline is within the pick distance */

/* ---- Edges ---- */
/* The first edge (outline, then split line) passing hitTestEdge, of the first pattern whose
   outline is near p. */
EdgeRec *findEdgeAtPt(DPoint p);
EdgeRec *findPatEdgeAtPt(DPoint p, PatRec **pat);
/* The first edge of v's ring, from v's outgoing edge on, passing hitTestEdge. */
EdgeRec *findRingEdgeAtPt(DPoint p, VertexRec *v);
/* As findEdgeAtPt with edgeNearPt at 36 squared pixels; a spline hit's polyline segment goes
   to seg. */
EdgeRec *findEdgeNearPt(DPoint p, long *seg);
EdgeRec *findEdgeNearPtFrom(PatRec **first, DPoint p, long *seg);
/* One pattern at 0.25 squared pixels; nil for a nil pattern. */
EdgeRec *findPatEdgeNearPt(PatRec **pat, DPoint p, long *seg);
/* The first edge of a cut line near p, over the patterns that have one. */
EdgeRec *findCutEdgeNearPt(DPoint p, long *seg);
/* Is p within tolPixelsSq / zoom^2 of the edge? Not for a hidden pattern, a hidden split line's
   edge or a linked copy the document does not let the user edit. */
int edgeNearPt(DPoint p, const EdgeRec *edge, long *seg, double tolPixelsSq);
/* Squared model distance below tolSq: straight and spline edges; other types are never near. */
int isPtNearEdge(DPoint p, const EdgeRec *edge, double tolSq);
int hitTestGrainLine(DPoint p, PatRec **pat);

/* ---- Vertices and points ---- */
VertexRec *findBoundVertexAtPt(DPoint p);
/* With next set and a vertex found, the next vertex after it that passes, else that first. */
VertexRec *findBoundVertexAtPtNext(DPoint p, int next);
/* The first vertex of pat (nil: the document's first pattern) within 0.5 model units, at
   every zoom. */
VertexRec *findVertexNearPt(DPoint p, PatRec **pat);
VertexRec *findInnerPointAtPt(DPoint p);
VertexRec *findAnyVertexAtPt(DPoint p);  /* each pattern's outline, then its inner points */

/* ---- Construction lines and snapping ---- */
ConstrLineRec *findConstrLineAtPt(DPoint p);
/* Moves p onto an intersection near it: two construction lines first, then a construction line
   with an edge, then two edges of different patterns. 1, or 0 with p unchanged. */
int snapToIntersection(DPoint *p);

#endif
