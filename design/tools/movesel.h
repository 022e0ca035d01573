/*
 * movesel.h: moving the selection of the current document (selection 1) by an offset in model
 * units, the running totals of a drag or nudge and the settling of annotations after it, the
 * proportional stretch of marked vertices after a drag, and the line through a point of the
 * line snap modes.
 *
 * Annotations hold whole-unit positions, so every step of a drag moves them by its offset
 * rounded; gDragTotal keeps the exact sum of the steps and gDragRoundedTotal the sum of the
 * rounded steps, and settling moves each dragged annotation back by the rounded sum and on by
 * the exact one, so that it ends at its start plus the exact total rounded once.
 *
 * Marked vertices (kVFlagMark) stay behind during a drag; afterwards each is placed on the
 * segment from its nearest fixed vertex to its nearest moved one, where it stood on that segment
 * before the move.
 *
 * Owns gDragTotal, gDragRoundedTotal and these routines; the model moves are
 * patmodel/selmove.h's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_MOVESEL_H
#define VESTAMO_DESIGN_TOOLS_MOVESEL_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;

extern DPoint gDragTotal;         /* exact sum of the steps of the running drag or nudge */
extern DPoint gDragRoundedTotal;  /* the same steps each rounded to whole units */

/* The whole selection by d: selected patterns by their pending translation with their
   unselected followers, the selected nodes of the other patterns, the selected construction
   lines, annotations and images. Nothing for a zero offset. */
void moveSelection(DPoint d);
/* Every pattern, annotation, image and construction line of the current document; 1. */
int moveWholeDocument(DPoint d);
/* The selected visible patterns to the head of the pattern list, in their order. */
void raiseSelPats(void);

/* exact += d; rounded += d rounded half away from zero (clamped to +-32767). */
void accumulateDragOffset(DPoint d, DPoint *exact, DPoint *rounded);
/* The dragged annotations from start + rounded to start + exact, unless only annotations are
   selected (their steps then were the whole move). */
void settleAnnotsAfterSteps(DPoint exact, DPoint rounded);
void settleDraggedAnnots(void);   /* with gDragTotal and gDragRoundedTotal */

/* ---- Marked vertices ---- */
/* stretchMarkedVerts on every pattern; 1 when any pattern had a marked vertex. */
int stretchAllMarkedVerts(DPoint d);
/* The marked outline vertices of pat placed after a drag of its selected vertices by d; 1 when
   a vertex moved. A marked vertex without anchors moves by d, and beep 79 follows once. */
int stretchMarkedVerts(PatRec **pat, DPoint d);
/* The moved anchor (the nearest selected, unmarked vertex; forward on a tie) and the fixed one
   (the nearest unselected vertex on the other side) of the marked vertex m; 1 when both exist. */
int findStretchAnchors(VertexRec *m, DPoint *moved, DPoint *fixed);

/* ---- Snap lines ---- */
/* The line a x + b y + c = 0 through (x, y) of the snap mode: (a, b) of modes 0 to 3
   (constraints.h), the caller's (a, b) for other modes; 1, or 0 for modes 2 and 3 without a
   reference line (beep 16, snapping off). */
int snapLineEquation(double x, double y, double *a, double *b, double *c);

#endif
