/*
 * gradedrefresh.h: bringing graded outlines up to date after a command changed grade rules or
 * geometry.
 *
 * A command marks every pattern it changed (kStatusGradedStale); the document-wide rebuild
 * builds the graded outlines of the marked patterns again and leaves the mark set. A vertex
 * that changed between corner and curve point, or whose direction point moved, is followed by
 * its graded copies without a rebuild of the whole pattern (unless relative rules need one).
 *
 * Owns these routines; building the outlines is patmodel/gradedbound.h's, drawing them
 * output/draw/gradeddraw.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GRADEDREFRESH_H
#define VESTAMO_DESIGN_COMMANDS_GRADEDREFRESH_H

#include <stdint.h>

struct EdgeRec;
struct PatDoc;
struct PatRec;
struct VertexRec;

/* Rebuilds the graded outlines of every marked pattern of doc that has them (with force, every
   marked pattern, so that one without gets them). With cursor the watch cursor shows meanwhile,
   the document is drawn first with the edit mode's marks, and the window is updated after (or
   only drawn when nothing was rebuilt). The number of patterns rebuilt. */
int32_t rebuildChangedGradedBounds(PatDoc **doc, int force, int cursor);
/* rebuildChangedGradedBounds(doc, 0, 1): what commands call after they changed rules. */
long rebuildDocGradedBounds(PatDoc **doc);
/* rebuildChangedGradedBounds(doc, 0, 0): no cursor, no drawing; what grading commands call
   inside their undoable command. */
long refreshDocGradedBounds(PatDoc **doc);

/* When pat has graded outlines: they are built anew, and so are its linked copies', the seam
   refreshed and the pattern invalidated; the window is erased on its next update. 1, or 0
   when a build failed (pat or its copies are then left without graded outlines); 1 at once
   when pat has none. */
int rebuildPatGradedBounds(PatRec **pat);

/* After v turned from corner into curve point or back, or its direction point was edited:
   the k-th vertex of every graded outline of v's pattern takes v's kind and direction point
   for its size, and the pattern is invalidated so that the graded notches are drawn anew.
   With relative rules the whole pattern is graded again. 0 when the pattern has no graded
   outlines, v lies on a split line or is not an outline vertex; else 1. */
int32_t drawVertexGradeMarks(VertexRec *v);

/* After v's own rule changed (a grade handle drag): the graded copies of v alone are graded
   again in every size, and those of the outline's proportional vertices when their rules had
   to be derived anew; a pattern that must be rebuilt whole (graded cut lines, relative rules)
   is. The pattern's box is updated, the pattern invalidated and the window updated. 1, or 0
   when v's pattern has no graded outlines or v lies on a split line. */
int32_t updateGradedVertex(VertexRec *v);
/* Grades the copies of v (position k of its ring: the inner points for an inner point, else
   the outline) in every graded outline of pat, whose sizes are count with base; for an outline
   vertex the spline edges on either side are graded along. */
void regradeVertexCopies(PatRec **pat, int32_t count, int32_t base, VertexRec *v);
/* The graded spline edge ge takes the source edge's control points and is mapped onto its own
   (graded) end points; not a spline, or spline counts that differ: left alone. 1, or 0 when
   the mapping failed. */
int gradeSplineEdgeForSize(const EdgeRec *source, EdgeRec *ge, int32_t size);
/* Derives every proportional rule of pat's outline again from its anchors; 1 when any was. */
int refreshProportionalGRules(PatRec **pat);
/* Frees the graded cut lines of pat's graded outlines (the outlines themselves stay). */
void disposeGradedBounds(PatRec **pat);
/* v's mark drawn in the highlight (exclusive-or) pen: drawn again, it is gone. */
void drawVertexMarkHilite(VertexRec *v);

/* Over every pattern window, front to back: the patterns with graded outlines invalidated (the
   garment commands changed what they are drawn with). */
void invalGradedPats(void);
/* Over every pattern window: each marked pattern's seam refreshed and its graded outlines, when
   it has them, built again; a window that had one rebuilt is laid out and invalidated. */
void refreshChangedGradedPats(void);

#endif
