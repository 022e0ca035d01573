/*
 * selmove.h: moving the selected objects of the current document by an offset in model units.
 *
 * A wholly selected pattern moves by its pending translation only (its geometry is untouched
 * until the translation is applied) and its unselected followers come with it. Of a partly
 * selected pattern only the selected vertices and inner points move: the spline edges at those
 * vertices are bent to follow (one end selected: that end's control point; both: the whole
 * spline), a moved end of a split line is put back onto the outline edge it stands on, and a
 * moved dart apex rebuilds its dart. Every moved pattern gets kStatusRgnStale (refreshed by
 * updateChangedPats) and kAttrTestOrient (consumed by assureCcwiseOfMovedPats) once the last
 * step is done; the moves themselves never refresh anything.
 *
 * Offsets whose squared length is below kMoveTolSq move nothing, except in moveSelConstrLines
 * and moveDartPoint, which move by whatever they are given. Selection means selection 1.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_PATMODEL_SELMOVE_H
#define VESTAMO_PATMODEL_SELMOVE_H

#include "geometry/dpoint.h"

struct PatDoc;
struct PatRec;
struct VertexRec;
struct EdgeRec;
struct ConstrLineRec;
struct AnnotRec;
struct ImageObjRec;

constexpr double kMoveTolSq = 1e-6;   /* an offset with a smaller squared length is no move */

/* Beep numbers of the drag refusals and of the stretch without anchors. */
enum { kBeepSplitEndDrag = 44, kBeepDartVertexDrag = 47, kBeepNoStretchAnchors = 79 };

/* ---- Nodes of one pattern ---- */
/* The selected vertices (outline, then split line) and inner points of pat, with the splines at
   the moved vertices bent to follow. */
void moveSelNodesOfPat(PatRec **pat, DPoint d);
/* The selected vertices of first's pattern: the outline and then the split line. A moved end of
   the split line (while the split is shown) goes back onto its outline edge. */
void moveSelVertices(VertexRec *first, DPoint d);
/* The spline edges of the outline and split line that touch a selected vertex. */
void adjustSplinesOfMovedVerts(VertexRec *first, DPoint d);
/* One spline edge: start selected alone shifts its first control point, end alone its last,
   both move the whole spline. */
void adjustSplineOfMovedEdge(EdgeRec *edge, DPoint d);
/* Mode 1 shifts the first control point of a spline edge, mode 2 the last; the polyline is
   evaluated anew. Straight edges are left alone. */
void shiftSplineEndCtl(EdgeRec *edge, double dx, double dy, int mode);
/* The selected inner points of first's ring; a dart apex moves through moveDartPoint. */
void moveSelInnerPoints(VertexRec *first, DPoint d);
/* Moves a dart apex point: shared by a later dart, the first dart gets a copy of it (selected
   in its place) that moves alone; the dart is rebuilt, and when that fails the point goes back.
   The point that now stands in the dart (P when not split; P itself without a dart). */
VertexRec *moveDartPoint(VertexRec *p, DPoint d);

/* ---- The document's other objects ---- */
void moveSelConstrLines(ConstrLineRec *first, DPoint d);
void moveSelAnnots(AnnotRec *first, DPoint d);
/* The selected annotations and those attached to a selected pattern. */
void moveSelAndAttachedAnnots(AnnotRec *first, DPoint d);
void moveSelImages(ImageObjRec *first, DPoint d);

/* ---- After the last step ---- */
/* Every pattern of doc marked kAttrTestOrient made counter-clockwise, the mark cleared; 1. */
int assureCcwiseOfMovedPats(PatDoc **doc);

#endif
