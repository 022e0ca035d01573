/*
 * splineruns.h: turning runs of selected outline points into spline edges, and back.
 *
 * In a ring, the vertices in selection 1 are the interior points of curves and the others the
 * points where curves end: every run of selected vertices between two unselected ones becomes
 * one spline edge through all the points of the run. The importers mark the points to convert
 * and call selVerticesToCurvePoints; the two-pattern and digitizing commands use
 * replaceSpanBySpline, the edit commands splineEdgeToPoints.
 *
 * Owns these conversions; fitting the spline is in geometry/spline.h, the ring edits in
 * geometry/ringedit.h.
 */
#ifndef VESTAMO_PATMODEL_SPLINERUNS_H
#define VESTAMO_PATMODEL_SPLINERUNS_H

#include <stdint.h>

#include "geometry/spline.h"

struct VertexRec;
struct EdgeRec;

/* Converts the selected runs of first's ring. Returns the vertex where the conversion started
   (the first unselected vertex from first, which no conversion removes; callers make it the
   pattern's outline), first itself when nothing was converted, nil for a nil ring or on a
   failure (the runs converted so far stay). With refine set each spline is built with Bessel
   ends, its spans halved and refitted once. On success no vertex is left in selection 1. */
VertexRec *selVerticesToCurvePoints(VertexRec *first, uint8_t refine);
/* Removes the vertices strictly between from and to with their edges and joins from to to by
   one new spline edge that takes over spline's arrays. 1, or 0 with nothing changed (the
   arrays still the caller's). A pattern starting at a removed vertex starts at from. */
int replaceSpanBySpline(VertexRec *from, VertexRec *to, SplineRec spline);
/* Replaces a spline edge by straight edges through its interior control points, dropping its
   per-node grade rules, and refreshes the pattern. 1, or 0 with the edge as it was. */
int splineEdgeToPoints(EdgeRec *edge);
/* The same through the spline's interior nodes, the points the curve passes through: new corner
   vertices (kVFlagSel2 on them and on the edge's ends) joined by straight edges that carry the
   edge's seam widths. A spline without interior nodes only becomes straight. The inverse of
   splineEdgeFromRun for the vertex positions. 1, or 0 with the edge as it was. */
int splineEdgeToNodes(EdgeRec *edge);
/* The vertices from first to last (ring order, both kept) become the nodes of one new spline
   edge from first to last, the vertices between removed with their dimensions; the edge has no
   spline grade rules and the means of the run's two seam widths. 1, or 0 with the ring as it
   was. The pattern is not refreshed. */
int splineEdgeFromRun(VertexRec *first, VertexRec *last);
/* Adds the seam widths of the edges from `from` up to `to` to the two sums (which the caller
   starts at 0) and divides them by the number of edges; from == to changes nothing. */
void averageSeamWidths(VertexRec *from, VertexRec *to, double *seamWidth, double *ringSeamWidth);

#endif
