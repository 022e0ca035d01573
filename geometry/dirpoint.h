/*
 * dirpoint.h: notches (the vertices of kind 2, called curve points in the menus) and their
 * direction points, the tangent lines and corner measures at a vertex, and fitting an edge's
 * curve between two new end vertices.
 *
 * A notch owns a one-DPoint block, its direction point: a second point that gives the notch
 * its direction and depth and is drawn as a line from the vertex. The default direction point
 * lies gNotchLength pick radii from the vertex on the outline's normal: on the
 * left of the incoming direction (x right, y up), the other side while gFlipNotchDir is set,
 * along the bisector of the two edge normals at a corner, and on the mirror line at an end of a
 * pattern's mirror line. Flag kVFlagDirStale asks refreshDirPoint to compute it again.
 *
 * Lines are (a, b, c) with a*x + b*y + c = 0 (lines.h); the tangent lines here run along the
 * ring's direction.
 *
 * Owns these operations; the vertex record is in vertex.h, moving with grade rules in
 * patmodel/geommove.h.
 */
#ifndef VESTAMO_GEOMETRY_DIRPOINT_H
#define VESTAMO_GEOMETRY_DIRPOINT_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;

/* ---- Lines at the ends of edges ---- */
/* Straight edge: edgePerpLineAt with the mode (1 the line through p perpendicular to the
   edge); spline edge: splineEdgeEndLine at its start (atStart set) or end. 0 on failure. */
int edgeEndLine(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode,
                int atStart);
/* The tangent of the edge's spline at its first or last node; with mode 1 the line through p
   whose (a, b) is the tangent's direction, the normal line at p. 0 when the tangent fails. */
int splineEdgeEndLine(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode,
                      int atStart);

/* ---- Direction points ---- */
/* Computes and stores v's default direction point; edge tells whether the owner is an open
   outline. Cannot fail: every degenerate case has a fallback. v must own a direction point
   block. */
void setDefaultNotchDir(VertexRec *v, const EdgeRec *edge);
int refreshDirPoint(VertexRec *v);                 /* stale curve points only; 1 */
/* Direction point at distance d from v along A->B; dirMode (the direction-set flag) 1.
   Coinciding A and B keep the present direction point (only dirMode changes). */
void setNotchDirToward(VertexRec *v, DPoint a, DPoint b, double d);
/* Keeps the direction, puts the point at distance d, and keeps the direction-point rule
   consistent with the change. A point on its vertex has no direction and stays. */
void setDirPointDist(VertexRec *v, double d);
int turnNotchDirection(VertexRec *v);              /* half turn about the vertex; 0 not a notch */
/* Makes v a notch with a new direction point (the default direction when compute is set),
   notch fields 0 and 0.5 and the direction-set flag 0; 0 when it was one already or the block
   cannot be made. */
int makeNotchVertex(VertexRec *v, int compute);
/* Makes a notch or inner point a corner, freeing the direction point and its rules; 0
   when v was a corner already. */
int makeCornerVertex(VertexRec *v);

/* ---- Tangents and corners ---- */
/* The incoming and outgoing normalised lines at v, along the ring; a line that cannot be made
   (coinciding points) comes out as (0, 0, 0). */
void vertexTangentLines(const VertexRec *v, double *a1, double *b1, double *c1, double *a2,
                        double *b2, double *c2);
int isLeftTurnAtVertex(const VertexRec *v);        /* counter-clockwise or straight */
void cornerCosSin(const VertexRec *v, double *cosA, double *sinA);
int isCornerFlatOrSharp(const VertexRec *v, double tol);

/* ---- Curves between new ends ---- */
enum { kFitSameDir = 1, kFitReversed = 2 };
/* Gives dst (which already records its start s and end e) a copy of src's curve, forward or
   reversed, moved from the old ends a-b onto s-e, turned to the new direction and, when the
   length changed, with its far end put (or with endFlag dragged) onto the new end. 1, or 0
   when a copy fails (dst is then straight). */
int fitEdgeCurveToEnds(const EdgeRec *src, DPoint a, DPoint b, EdgeRec *dst, VertexRec *s,
                       VertexRec *e, int mode, int endFlag);

#endif
