/*
 * measuretable.h: a measurement in every size of a graded pattern. When the measuring tools
 * measure between two vertices of graded patterns they fill nine per-size arrays (length, dx
 * and dy, each absolute, relative to the base size and as the step from the neighbouring size
 * towards the base) and show them in dialog 420, fourteen sizes a page, with a pop-up for the
 * kind of value and F5 to copy the table as text.
 *
 * All values are centimetres. The arrays are indexed by size and zero-filled when made.
 *
 * The table's text is the shell's (copyMeasureTable, shell/tabletext/tabletext.h, which is the
 * measurement table's text routine measureTableText); the measure marks and the plain read-out
 * are measuretools.h's.
 *
 * Owns the arrays, the size list of the measurement and dialog 420.
 */
#ifndef VESTAMO_DESIGN_TOOLS_MEASURETABLE_H
#define VESTAMO_DESIGN_TOOLS_MEASURETABLE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"

struct VertexRec;

enum { kMeasureTableDialogId = 420, kMeasureKindsMenuId = 142, kMeasureRowsPerPage = 14 };
enum { kMeasureItemOK = 1, kMeasureItemPrev = 2, kMeasureItemNext = 3, kMeasureItemKind = 80 };
/* Which arrays a kind shows. */
enum { kMeasureAbsolute = 1, kMeasureRelative = 2, kMeasureStep = 3 };
/* Ring kinds of a measured vertex. */
enum { kMeasureRingOutline = 1, kMeasureRingInner = 3, kMeasureRingCut = 4 };

/* The size list of the measurement (the first vertex's pattern). */
extern int32_t gMeasureSizeCount;
extern int32_t gMeasureBaseSize;
extern char **gMeasureSizeNames;

/* The nine arrays, nil when not made: [kind - 1][quantity - 1], quantity 1 length, 2 dx,
   3 dy. */
extern double *gMeasureArrays[3][3];

int allocMeasureArrays(void);  /* 0 when any allocation failed (the others freed again) */
void freeMeasureArrays(void);
void computeMeasureDiffs(void);

/* Straight distances in every size between two vertices (outline, cut-line vertices or inner
   points, of one or two patterns), shown in dialog 420: 1 when shown, 0 when the table cannot
   be made (the caller then shows the plain read-out). */
int measureGradedDistance(VertexRec *a1, VertexRec *a2);
/* Lengths along the outline (or, onCut, the cut line) from a1 forward to a2 in every size, shown
   in dialog 420. */
void measureGradedPath(VertexRec *a1, VertexRec *a2, int onCut);
/* Adds (add 1) or subtracts the per-size path lengths and end offsets of the stretch to the
   absolute arrays; a pattern without graded outlines leaves them alone. */
void addGradedPathLengths(VertexRec *a1, VertexRec *a2, int add, int onCut);
/* Adds or subtracts the per-size straight distances between the nodes of the given ring kinds;
   offset is added to a1's points when the vertices lie on different patterns. 1, or 0 when a
   graded copy is missing. */
int addGradedNodeDistances(VertexRec *a1, VertexRec *a2, int add, int kind1, int kind2,
                           DPoint offset);

/* Dialog 420. */
void measureTableDialogProc(DialogPtr dialog);
Boolean measureDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
void setupMeasurePage(DialogPtr dialog, int page, int kind);
void fillMeasurePage(DialogPtr dialog, int kind, int page);
void redrawMeasureDialog(DialogPtr dialog);
void drawItemRule(DialogPtr dialog, short item);
void clearMeasureItemProcs(DialogPtr dialog);
/* F5: the table as text on the clipboard. */
void printMeasureTableKey(DialogPtr dialog);
int measureLastPage(void);   /* of the current size count */

#endif
