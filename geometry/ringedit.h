/*
 * ringedit.h: editing boundary rings in place.
 *
 * Inserting a vertex into an edge, taking a vertex out and joining its neighbours, connecting
 * two vertices across a run, replacing an edge by a polyline, joining and splicing rings,
 * walking a distance along a ring, run marks and the coincident-vertex cleanup. Every
 * operation leaves the ring invariants of bound.h holding once it returns (the ring-joining
 * pair joinRingAtVertex / connectWithOldEdge only together), carries the flags that must
 * survive, and keeps seam widths, splines and grade rules with the edges and vertices that
 * stay.
 *
 * Lengths along rings are in centimetres, as edgeLength measures them (edgemeasure.h).
 *
 * Owns these operations; whole rings are in bound.h, direction points in dirpoint.h, splitting
 * and joining splines in splinesplit.h and splinejoin.h (gSplitAtEnd is there too).
 */
#ifndef VESTAMO_GEOMETRY_RINGEDIT_H
#define VESTAMO_GEOMETRY_RINGEDIT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct VertexRec;
struct EdgeRec;

/* ---- Linking ---- */
/* in becomes the edge entering v and out the edge leaving it; v, in, out and their far
   vertices are linked both ways (v.prev is in.start, v.next is out.end). */
void linkVertexBetween(VertexRec *v, EdgeRec *in, EdgeRec *out);
/* e becomes the edge from a to b, between a's incoming edge aIn and b's outgoing edge bOut. */
void linkEdgeBetween(VertexRec *a, VertexRec *b, EdgeRec *e, EdgeRec *aIn, EdgeRec *bOut);

/* ---- Inserting vertices ---- */
/* A new vertex of the kind at pt (on the curve, for a spline edge) that replaces edge by two
   new edges carrying its seam widths and marks; edge is left out of the ring, marked hidden,
   for the caller to free. A curve point gets a computed direction point. Nil on failure, the
   ring unchanged. */
VertexRec *splitEdgeAtPt(DPoint pt, EdgeRec *edge, int32_t kind);
/* The vertex at pt: for a curve point request, an end vertex within tolSq is made a curve
   point (computed direction when computeDir) and returned; otherwise a split (edge freed,
   the new vertex graded from its neighbours). When the spline split fails at an end, that end
   vertex. Nil on failure. */
VertexRec *addVertexOnEdge(DPoint pt, EdgeRec *edge, int32_t kind, double tolSq, int computeDir);
/* A copy of v joined to it by a new zero-length straight edge, after v (after set) or before
   it, with v's grade rules copied; nil on failure, the ring unchanged. */
VertexRec *insertVertexCopy(VertexRec *v, int after);

/* ---- Removing vertices ---- */
/* Takes v out of its ring and joins its neighbours with e, or with a new edge (e nil) that
   takes over or joins the splines on either side. The neighbours join selection 1, v is
   marked hidden, the dimensions ending at v are removed; the new edge's seam widths are the
   mean of the old ones. v and its two old edges are left to the caller. 1, or 0 (nothing
   changed) when the new edge cannot be made or v is one of only two vertices. */
int unlinkVertex(VertexRec *v, EdgeRec *e);
/* unlinkVertex with a new edge, then frees v and its old edges and refreshes the pattern. */
int deleteVertex(VertexRec *v);
/* A new straight edge from a to b; the vertices strictly between them (along next) and the
   edges between are freed, with the dimensions ending at those vertices. b == a.next changes
   nothing (1); a == b is refused (0), as it would leave a ring of one vertex. 0 when the edge
   cannot be made. */
int connectVertices(VertexRec *a, VertexRec *b);
/* The same, the new edge taking over the curve, spline rules, seam widths, edgeFlags and the
   low byte of flags of the edge that entered b. */
int connectVerticesKeepCurve(VertexRec *a, VertexRec *b);
/* Replaces e by a chain of n new kind-1 vertices at the points, joined by straight edges that
   carry e's seam widths; e's ends and the new vertices get kVFlagSel2, and e is freed. For
   n < 1 e only becomes straight. The chain is made before the ring is touched, so on failure
   (0) the ring is as it was. */
int replaceEdgeByPolyline(long n, const DPoint *points, EdgeRec *e);
/* Takes the edge between two adjacent vertices and the second of them out of the ring, both
   marked hidden and left to the caller, the dimensions ending at that vertex removed; returns
   the vertex that stays. Nil when the two are not adjacent or form a two-vertex ring (which
   would be left with one vertex). */
VertexRec *collapseEdge(VertexRec *a, VertexRec *b);
/* Removes v (forward) or v's next vertex (backward), the neighbour taking over its merge mark,
   its grade rules when it has none, and the spline end; the dimensions ending at the removed
   vertex are removed. changed is set when the ring's first vertex was the one removed.
   Returns the (possibly new) first vertex; a two-vertex ring is left as it is. */
VertexRec *mergeVertexIntoNeighbour(VertexRec *first, VertexRec *v, int forward, int *changed);
/* Removes vertices that coincide with their next (squared distance below tolSq, 0.25 for the
   plain form) until none is left, never below three vertices; returns the first vertex. */
VertexRec *removeCoincidentVertices(VertexRec *first);
VertexRec *removeCoincidentVerticesTol(VertexRec *first, double tolSq);
int isCollinearVertices(const VertexRec *a, const VertexRec *b, const VertexRec *c);

/* ---- Walking a distance ---- */
/* The point at dist centimetres (at least 0.1) from v along the ring, forward or backward, and
   the edge that holds it; nil when the ring is shorter. */
EdgeRec *ptAtDistFromVertex(VertexRec *v, double dist, int forward, DPoint *pt);
/* The vertex at dist from v: with snap an end vertex within 0.5 of the point, else a new one
   split into the edge. A curve point gets its direction point at its position plus offset and
   the given curve settings. Nil on failure. */
VertexRec *splitBoundAtDist(VertexRec *v, int32_t kind, DPoint offset, double dist, int forward,
                            int snap, int32_t curveKind, double curveParam);

/* ---- Run marks ---- */
void markRunVertices(VertexRec *first, VertexRec *last);    /* first to last, both included */
void unmarkRunVertices(VertexRec *first, VertexRec *last);
VertexRec *findMarkedInRun(VertexRec *first, VertexRec *last); /* first marked, or nil */

/* ---- Joining rings ---- */
/* Moves b's ring so that b lies on a; a's old outgoing edge becomes straight, a takes over b's
   outgoing edge and b is freed, with the dimensions ending at it. a's old outgoing edge and
   b's old incoming edge are left for the caller to relink (connectWithOldEdge) or free. */
void joinRingAtVertex(VertexRec *a, VertexRec *b);
/* a's outgoing edge becomes straight (no gap) and is relinked to run from a to b. */
void connectWithOldEdge(VertexRec *a, VertexRec *b);
/* Opens b's ring at b and inserts it before a: the walk from a's predecessor passes b, the
   rest of b's old ring, a copy of b, then a. 1, or 0 (nothing changed) on failure. */
int spliceRingAt(VertexRec *a, VertexRec *b);


/* ---- Chains of open rings ----
   A chain is an open ring: its last vertex (first.prev) leaves by the gap edge back to first. */
/* Appends the open ring `ring` at the chain's end: ring is moved so that its first vertex lies
   on the chain's last vertex, which takes over ring's edges; ring's last vertex becomes the
   chain's last, leaving by the chain's gap edge. ring's first vertex and its gap edge are
   freed. Nothing is allocated. */
void appendRingAt(VertexRec *chain, VertexRec *ring);
/* The edge leaving last (a chain's last vertex) becomes a straight edge, no longer a gap, to
   target: the chain's first vertex closes the chain; the first vertex of another chain joins
   that chain in after last, and a second call from that chain's last vertex closes the whole.
   The edge is relinked, never freed. */
void closeChainAt(VertexRec *last, VertexRec *target);
/* Cuts a closed ring in two at its vertices a and b (b after a): a keeps the run a .. b, b
   replaced by a copy of it, closed by a straight edge from the copy back to a; b keeps the
   rest, b .. a.prev, closed by a straight edge from a.prev back to b. *second gets b. 1, or 0
   (ring unchanged) when a == b, b follows a directly or the back, or memory is short. */
int splitRingAt(VertexRec *a, VertexRec *b, VertexRec **second);

#endif
