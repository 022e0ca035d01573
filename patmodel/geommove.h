/*
 * geommove.h: moving and scaling pattern geometry with everything that travels with a point.
 *
 * A curve point's direction point moves with its vertex; a spline edge's nodes, control points
 * and evaluated polyline move with the edge; moving a vertex marks its pattern's region stale
 * and its orientation untested. Scaling moves direction points by their vertex's displacement
 * (a direction point keeps its length and direction) and, when asked, scales the grade rules.
 * Every ring scale does nothing unless both factors are positive, so a mistyped factor cannot
 * fold a ring onto a line.
 *
 * Owns these primitives and the text of a pattern's shrinkage factors. The per-node grade
 * rules of spline edges are in splinegrules.h, the spline record in geometry/spline.h, the
 * hit test of a vertex (isVertexNearPt) with the other object-kind tests in objkinds.h.
 */
#ifndef VESTAMO_PATMODEL_GEOMMOVE_H
#define VESTAMO_PATMODEL_GEOMMOVE_H

#include <stddef.h>

#include "platform/toolbox/types.h"

struct EdgeRec;
struct VertexRec;
struct PatRec;

/* ---- Moving ---- */
/* Adds (dx, dy) to the position and, for a curve point, to its direction point. */
void moveVertexPosition(VertexRec *v, double dx, double dy);
/* moveVertexPosition, then marks the owner pattern's region stale and its orientation
   untested (a vertex without owner only moves). */
void moveVertex(VertexRec *v, double dx, double dy);
/* moveVertex, then drags the matching ends of the splines of its incoming (end 2) and outgoing
   (end 1) edges along, so that the curves stay attached. */
void moveVertexWithSplineEnds(VertexRec *v, double dx, double dy);
/* Adds (dx, dy) to the nodes, control points and evaluated points of the edge's spline;
   knots stay and nothing is evaluated anew. */
void offsetSpline(EdgeRec *edge, double dx, double dy);
void moveSplineEdge(EdgeRec *edge, double dx, double dy);   /* straight edges: nothing */
void moveRingSplines(VertexRec *ring, double dx, double dy); /* every edge once; nil: nothing */
/* moveVertex on every outline (and split-line) vertex, moveSplineEdge on every edge, moveVertex
   on every inner point of the pattern. */
void moveBoundVertices(PatRec **pat, double dx, double dy);
void moveBoundSplines(PatRec **pat, double dx, double dy);
void moveInnerPoints(PatRec **pat, double dx, double dy);

/* ---- Scaling ---- */
/* Position (x*sx, y*sy); a curve point's direction point moves by the vertex's displacement;
   with rules set the vertex's position rules are scaled too. */
void scaleVertexWithDirPoint(VertexRec *v, double sx, double sy, int rules);
void scaleRingWithDirPoints(VertexRec *first, double sx, double sy, int rules);
/* Every position of the ring scaled, direction points left where they are; nil: nothing. */
void scaleBound(VertexRec *first, double sx, double sy, int rules);
/* scaleSpline on every spline edge of the ring. */
void scaleBoundSplines(VertexRec *first, double sx, double sy);
/* In place: left and right times sx, top and bottom times sy, each to the nearest integer
   with halves away from zero, saturated to 16 bits. */
void scaleRect(Rect *r, double sx, double sy);

/* ---- Text ---- */
/* " (across,along)" of the pattern's shrinkage, " %)" at the end unless plain, " (0)" or
   " (0%)" when both are zero; length-prefixed, cut at 255 characters. */
void formatPatXYPair(PatRec **pat, StringPtr out, int plain);
/* The same text zero-terminated in out, cut to fit outSize bytes; returns out. The plot's size
   label appends it (appendPatXYPair). */
char *formatPatXYPairCStr(PatRec **pat, char *out, size_t outSize, int plain);

#endif
