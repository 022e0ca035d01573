/*
 * clipoutline.h: piece outlines in the polygon clipper's form (platform/polyclip) and back,
 * the overlap-area test on an intersection, the clean-up sweeps of clip results, the rebuilt
 * buffered outline of a placed piece and the union outline of the selection.
 *
 * Owns the four current spacing buffers gBufLeft, gBufRight, gBufTop and gBufBottom (model
 * units: the margin on the smaller-x, larger-x, smaller-y and larger-y side), which the
 * selection union widens for its duration. The overlap check itself is overlapcheck.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_CLIPOUTLINE_H
#define VESTAMO_MARKER_MODEL_CLIPOUTLINE_H

#include <cstdint>

#include "geometry/dpoint.h"
#include "platform/polyclip/polyclip.h"
#include "platform/toolbox/types.h"

struct PiecePolyRec;
struct PieceOutlineRec;
struct PatInstance;

extern double gBufLeft, gBufRight, gBufTop, gBufBottom;

/* One outer contour of the polygon's points without the closing one, each moved by offset. */
void polyToClipPolygon(const PiecePolyRec *poly, DPoint offset, ClipPolygon *out);
/* The box of every contour's vertices (left, top, right, bottom); false when there are none. */
bool clipPolygonBox(const ClipPolygon *polygon, double box[4]);
/* Cuts every contour down to its part inside the box (left, top, right, bottom) in place: the
   region the polygon covers inside the box stays the same, so an intersection or overlap area
   with anything else inside the box is unchanged, while the clipper gets far fewer vertices. A
   contour that leaves fewer than three vertices is dropped; an allocation failure keeps the
   contour whole. */
void cutClipPolygonToBox(ClipPolygon *polygon, const double box[4]);
/* The target takes over the source's contours (the source is emptied) when it has any. */
void moveClipPolygon(ClipPolygon *source, ClipPolygon *target);
/* A handle of contour k's vertices in reverse order with their count, for an outer contour;
   nil with count 0 for a hole, an index out of range or no contours. */
Handle outerContourPoints(const ClipPolygon *polygon, int32_t k, int32_t *count);
/* The polygon's one outer contour, reversed: nil for no contours, and (with the alert beep)
   when not exactly one contour is outer. */
Handle singleOuterContour(const ClipPolygon *polygon, int32_t *count);
/* Some outer contour is wider and higher than sizeTol (model units) and larger in area than
   areaTol square centimetres. */
bool overlapAreaExceeds(const ClipPolygon *polygon, double sizeTol, double areaTol);
/* Sweeps of near-duplicate, collinear and spike removal until one removes nothing. */
void simplifyClipPolygon(ClipPolygon *polygon, double t1, double t2, double t3);

/* The placed piece's outline rebuilt in its orientation with the buffer mode and the four
   buffer widths, or nil. The caller frees it (freeOutlineData, DisposeHandle). */
PieceOutlineRec **buildInstanceBufferedOutline(PatInstance **inst, uint32_t mode, double left,
                                               double right, double top, double bottom);
/* The placed piece's rebuilt outline with the current buffers, at its position; empty when it
   cannot be built. */
void instanceClipPolygon(PatInstance **inst, ClipPolygon *out);
/* The union of the selected visible pieces' buffered outlines as one outline (reversed), or nil:
   no selection, or (with the alert beep) a union of more than one outer contour. */
Handle selectionUnionOutline(int32_t *count);

#endif
