/*
 * ringutil.h: positions of vertices in a pattern's rings, and the pattern's signed area.
 *
 * PROVISIONAL, partly: only the ring utilities that dimensions and orientation need so far are
 * here, with their full behaviour; the rest (walks with copies, perimeter, extents, containment)
 * come with the ring-utility module.
 *
 * Owns these queries. Rings themselves are in geometry/bound.h.
 */
#ifndef VESTAMO_PATMODEL_RINGUTIL_H
#define VESTAMO_PATMODEL_RINGUTIL_H

struct VertexRec;
struct PatRec;

long getNodeIndex(const VertexRec *v, const VertexRec *first); /* steps from first, or -1 */
long getVertexIndex(const VertexRec *v, PatRec **pat);  /* position in the outline, -1 if absent */
long getPointIndex(const VertexRec *v, PatRec **pat);   /* position among inner points, or -1 */
VertexRec *getNthNode(VertexRec *first, long n);        /* n steps along next (wraps round) */
int isVertexOnPat(const VertexRec *v, PatRec **pat);    /* in the outline or the inner points */
/* Signed area of the outline's vertex polygon in square centimetres: positive when the ring
   runs counter-clockwise (y up); 0 without an outline. */
double calcPatArea(PatRec **pat);

#endif
