/*
 * displaycmds.h: the Display menu's switches of what a pattern window shows, and the commands
 * that change the drawing order of the selection, its graded and cut lines and the
 * construction lines.
 *
 * Each switch flips one display bit of the current document (the names of patmodel/patdoc.h:
 * showRulers ... showGrainLines) and redraws what it changes; gShowPathInTitles and
 * gPatNameAltMode are the program-wide ones (services/prefs/displayflags.h). All act on the
 * current document and its window, which the menus' enabling guarantees; without them they do
 * nothing. The switches answer 0 (no document content changed); the other commands 1 when they
 * changed something.
 *
 * toggleEdgeLengths(1) switches the lengths of all edges; toggleEdgeLengths(2) the lengths of
 * marked edges (an edge's kEdgeLengthShown mark): switched on it marks the selected visible
 * edges, or with none selected every edge of every pattern that is not a linked copy; while on
 * it toggles the selected edges' marks, or with none selected switches off and clears every
 * mark. Marking an edge makes its pattern's graded outlines stale.
 *
 * bringSelToFront(1 / 0) moves the first selected visible pattern to the end (front) or head
 * (back) of the drawing list, else the first selected image, else the first selected dart
 * within its pattern's dart chain. deleteAllConstrLines deletes every construction line that
 * is not hidden as one Undo step (code 2). movePatsToHead puts the selected visible patterns at
 * the head of the list in their order.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_MENUS_DISPLAYCMDS_H
#define VESTAMO_DESIGN_MENUS_DISPLAYCMDS_H

#include <stdint.h>

struct EdgeRec;

long togglePathInTitles(void);
long toggleConstrLines(void);
long togglePageLayout(void);
long toggleVertexMarks(void);
long togglePatNames(void);
long toggleGrainLines(void);
long togglePointIcons(void);
long togglePointTexts(void);
long toggleVertexDetails(void);
long toggleLinkedCopies(void);
long togglePatSizes(void);
long toggleEdgeLengths(int32_t which);
long togglePatXY(void);
long toggleAltSnap(void);
long togglePatDates(void);
long toggleRulers(void);
long bringSelToFront(int32_t toFront);
long toggleSelPatLines(int32_t which);
long deleteAllConstrLines(void);
void movePatsToHead(void);

/* ---- Helpers of the switches ---- */
void eraseVertexMarks(void);
void drawAllPatNames(void);
void drawAllPatInfo(int which);       /* 0 the dates */
void markEdgeLength(EdgeRec *edge);
void unmarkEdgeLength(EdgeRec *edge);
void toggleEdgeLengthMark(EdgeRec *edge);
void markAllEdgeLengths(int mark);

#endif
