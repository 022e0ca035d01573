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

#endif
