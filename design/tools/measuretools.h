/*
 * measuretools.h: the distance measuring tools. Tool 7 measures the straight distance between
 * two points, tool 701 (the tape) the length along an outline or cut line of one pattern; both
 * show the length and the horizontal and vertical offsets in read-out dialog 407, or, between
 * two vertices of graded patterns, the table of every size (measuretable.h).
 *
 * Lengths are centimetres: model distances divided by 5, edge lengths as edgeLength gives them.
 * The read-out shows them in the document's units (inches with fractions in imperial ones).
 *
 * While a graded table is up, the measured points are the measure marks: the document state's
 * point list (DocStateRec.pointList and pointCount, grown 10 entries at a time), drawn as
 * exclusive-or crosses by drawMeasureMarks (modetools.h).
 *
 * Refusals: beep 5 (string list 1006) when the tape's first click finds no edge; the internal
 * messages "doMTapeTool: can't find 1st snapped-to vertex" and "... 2nd ..." when a vertex pick
 * cannot be found again.
 *
 * Owns the read-out values, the next-mark index and these tools.
 */
#ifndef VESTAMO_DESIGN_TOOLS_MEASURETOOLS_H
#define VESTAMO_DESIGN_TOOLS_MEASURETOOLS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;

enum { kMeasureReadoutDialogId = 407 };
enum { kPointKindVertex = 5 };

extern double gMeasureLength, gMeasureDX, gMeasureDY;
extern int32_t gMeasureMarkNext;

/* Tool 7: 1 after a measurement, 0 when the second point was not given. */
long measureDistanceTool(DPoint p);
/* Tool 701: 1 after a measurement, 0 when refused or cancelled. */
long doMTapeTool(DPoint p);

/* The length in centimetres along edge from its start vertex to the point (mode 1) or from the
   point to its end vertex (mode 2); the point is taken at its foot on the edge. */
double partialEdgeLength(const EdgeRec *edge, DPoint p, long seg, int mode);
/* p (model, in and out) moved onto the edge's start vertex, else its end vertex, when within
   six pixels of it; kind then 5 and that vertex the result; else nil. */
VertexRec *snapToEdgeEnd(DPoint *p, EdgeRec *edge, int32_t *kind);
/* The two points' positions along edge: 0 the same (within 0.0001), 1 a before b, 2 after. */
int compareEdgePositions(DPoint a, DPoint b, const EdgeRec *edge);

/* Dialog 407 with gMeasureLength, gMeasureDX and gMeasureDY until the next click or key, which
   it takes. */
void showMeasureReadout(void);

/* The marks: 1, or 0 when the list cannot grow. freeMeasureMarks empties it. */
int addMeasureMark(DPoint p);
void freeMeasureMarks(void);

#endif
