/*
 * outlinetool.h: the outline tools (3 closed, 301 open): the user clicks the corners of a new
 * pattern one by one, a rubber band following the mouse from the last point, and finishes by
 * clicking the first or the last point again or pressing Return. Backspace takes the last
 * point back, Escape abandons the outline.
 *
 * While the tool runs the points (DPoints, model coordinates) are also the document state's
 * point list (DocStateRec.pointList and pointCount), so that an update redraws them; the list
 * the state held before comes back when the tool ends.
 *
 * Beeps (string list 1006): 13 Return with too few points (3 closed, 2 open). A point list
 * that cannot grow ends the program (fatalErrorAlert with the memory manager's code).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_OUTLINETOOL_H
#define VESTAMO_DESIGN_TOOLS_OUTLINETOOL_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct RubberBandRec;

enum { kBeepTooFewPoints = 13 };
enum { kEscapeKeyCode = 0x35 };

/* 1 when a pattern was added (the first of the current document), else 0. */
int trackPolygonPat(DPoint start, int open);
/* A click at the window point p: 1 when the outline is finished (a click on the first or last
   point with enough points), 0 when the point was added or the click ignored. */
int addOutlineToolPoint(Point p, RubberBandRec *band, long *count, Handle points, int open);
/* Takes the last point back (nothing with fewer than 2): the removed segment and the band are
   erased and a new band starts at the new last point, toward the mouse at p. (dx, dy) is the
   translation of the points on screen (the split-line tool's pattern offset). */
void removeLastToolPoint(Point p, RubberBandRec *band, long *count, Handle points, double dx,
                         double dy);

#endif
