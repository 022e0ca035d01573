/*
 * ringedit.h: editing rings in place.
 *
 * PROVISIONAL, partly: unlinkVertex is here for straight edges; joining two spline edges into
 * one needs the spline-editing module, so a vertex between spline edges is refused (0) until
 * then rather than joined wrongly.
 *
 * Owns unlinkVertex and replaceEdgeByPolyline.
 */
#ifndef VESTAMO_GEOMETRY_RINGEDIT_H
#define VESTAMO_GEOMETRY_RINGEDIT_H

#include "geometry/dpoint.h"

struct VertexRec;
struct EdgeRec;

/* Takes v out of its ring and joins its neighbours with a new straight edge (e nil) or the
   given edge; the neighbours join selection 1, v is marked hidden, and the dimensions ending
   at v are removed. v and its two old edges are left to the caller. 1, or 0 on failure. */
int unlinkVertex(VertexRec *v, EdgeRec *e);

/* Replaces e by a chain of n new kind-1 vertices at the points, joined by straight edges that
   carry e's seam widths; e's ends and the new vertices get kVFlagSel2, and e is freed. For
   n < 1 e only loses its curve. The chain is made before the ring is touched, so on failure
   (0) the ring is as it was. */
int replaceEdgeByPolyline(long n, const DPoint *points, EdgeRec *e);

#endif
