/*
 * movedraw.h: drawing the objects that move with the selection, and erasing the moved selection
 * from a window without offscreen layers.
 *
 * The moving parts are the selected patterns whole (with their cut lines and unselected
 * followers), of every other pattern the edges, darts, vertex marks and inner points that move
 * with its selected nodes, and the selected construction lines (while shown). The drawing
 * routines draw in the current port with the caller's pen, so drawn in exclusive-or a second
 * time they remove what the first call drew.
 *
 * Erasing at an offset draws the objects again in the erase style (the background colour) as
 * they stood at (dx, dy) from their stored place: patterns by a temporary change of their
 * position, partly selected patterns by moving their selected nodes and putting every moved
 * value back exactly afterwards. Where pattern names or dates are shown, whose pixels drawing
 * cannot clear, a pattern's region box in the window grown by 5 pixels is erased and
 * invalidated instead, so that the next update draws it again. In a window drawn through
 * offscreen layers the layers are redrawn instead and eraseSelectionAt does nothing.
 *
 * After every routine here the document is exactly as before: positions, vertices, splines,
 * annotations and the patterns' flags.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_OUTPUT_DRAW_MOVEDRAW_H
#define VESTAMO_OUTPUT_DRAW_MOVEDRAW_H

#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;
struct DartRec;
struct ConstrLineRec;
struct AnnotRec;

/* Both |dx| and |dy| below this: the erase routines erase in place. */
constexpr double kEraseMoveTol = 0.0001;
/* Pixels the region box of a labelled pattern is grown by before it is erased. */
constexpr short kLabelEraseMargin = 5;

/* ---- Drawing what moves ---- */
void drawMovingParts(void);
void drawMovingSelection(void);   /* the moving parts and the selected annotations */
void drawMovingFeedback(void);    /* the parts without labels, the annotations' frames */
void xorMovingFeedback(void);     /* the same in exclusive-or */

/* In the pattern's coordinates (the caller has moved the origin to its position). */
void drawMovingEdges(VertexRec *ring);    /* edges touching a selected vertex */
void drawSelDarts(DartRec *first);        /* darts with a selected vertex */
void drawSelVertexMarks(VertexRec *ring);
void drawSelPointMarks(PatRec **pat);     /* the selected inner points */

/* In window coordinates. */
void drawSelConstrLines(ConstrLineRec *first);
void drawSelAnnots(AnnotRec *first);
void eraseSelAnnots(AnnotRec *first);
void xorSelAnnotFrames(AnnotRec *first);
void eraseSelConstrLinesAt(ConstrLineRec *first, DPoint d);
void eraseSelAnnotsAt(AnnotRec *first, DPoint d);

/* ---- Erasing the moved selection ---- */
void eraseSelectionAt(double dx, double dy);
/* Every locked pattern of the current document (the undo recorder, when hidden patterns
   change). */
void eraseLockedPats(void);
/* With the origin at the pattern's position. */
void eraseMovedPartsAt(PatRec **pat, double dx, double dy);
void eraseFollowersAt(PatRec **pat, double dx, double dy);

#endif
