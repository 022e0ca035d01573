/*
 * mrkplotoutline.h: the steps of a placed piece's output on a marker plot page
 * (plotPlacedPiece, mrkplotpieces.h): its two passes, the contour of an outline record, one
 * ring with its notches, and the corners of a shaped notch.
 *
 * A ring is a piece polygon (PiecePolyRec): points 0 to n relative to the piece position, one
 * mark byte per point (kPolyMarkNotch a notch at this point, kPolyMarkVertex a point that must
 * not be dropped) and one notch point per notched point. The outer ring of an outline record is
 * its main (buffered) polygon; a piece with a buffer has its own outline as inner ring (sew).
 *
 * The outline pass uses the tool of gPlotSelectPen for tool 2, of gPlotSelectCut otherwise; the
 * marks pass the same for its own tool; tool 3 leaves the pass out. Devices 16, 29 and 32 get
 * every ring as one contour: gContourStart and gContourEnd (plotpages.h) say where a contour
 * starts, goes on and ends, and the plot file gets one pen-down list per stretch.
 *
 * Owns these routines. What each mark draws is the marker model's (plotmarks.h, plotnotches.h);
 * the notch shapes of the cut file are patmodel/notches.h's and have rules of their own.
 */
#ifndef VESTAMO_MARKER_FILES_MRKPLOTOUTLINE_H
#define VESTAMO_MARKER_FILES_MRKPLOTOUTLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatInstance;
struct PiecePolyRec;
struct PieceOutlineRec;

/* The two passes of a placed piece: withOuter also outputs the outer ring of a piece that has
   an inner one. A piece of a marker-made garment gets its outline but no marks; one whose
   garment carries the second mark is left out. */
void plotPieceMarks(PatInstance **piece, int outlineTool, int marksTool, uint8_t withOuter);
/* The contour of an outline record at a position (piece position less the page origin): the
   outer ring first when withOuter and the record has an inner ring, then the ring with its
   notches cut in where the marker model can build them, else plainly (plotPieceRing). */
void plotPieceContour(PieceOutlineRec **outline, DPoint position, uint8_t withOuter);
/* The inner ring when there is one, else the outer ring. */
void plotPieceRing(PieceOutlineRec **outline, DPoint position);
/* One ring from point 0 through point n, with a line notch (notch style 1) or a slot (style 3)
   at every notched point. On the printer points closer than 3 device units to the last drawn
   one are left out unless marked or last. */
void plotOutlinePoints(const PiecePolyRec *ring, DPoint pageOffset);
/* The four device corners of the slot of the notch at vertex v (0..n) with its notch point:
   half the configured notch width either side of the line from the vertex to the notch point,
   from the outline edges at the vertex to the notch point's depth. 0 when the slot cannot be
   built (the notch point on the vertex, a vertex too close to its neighbour, parallel lines). */
int32_t calcNotchShape(const DPoint *points, int32_t n, int32_t vertex, DPoint notchPoint,
                       DPoint pageOffset, LongPt corners[4]);

#endif
