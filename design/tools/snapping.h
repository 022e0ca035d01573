/*
 * snapping.h: moving a clicked point onto the geometry of the current document by its snap
 * mode (DocStateRec.snapMode), and the construction lines of the line snap modes.
 *
 * Modes: 0 to 3 constrain a drag to a horizontal, vertical, parallel or perpendicular line
 * through its anchor (constraints.h) and leave the point alone here; 4 the foot on the
 * construction line under the point; 5 the vertex or inner point under it; 6 an intersection
 * near it; 7 the middle of the edge under it; 8 only carries the count of the vertex-insertion
 * tool; 9 the point at the typed percentage of the edge's length and 10 the point at the typed
 * distance (centimetres) along it, both from the end nearer to the click; 11 and 12 do nothing;
 * 64 is snapping off, where a click on a vertex moves onto it while the vertex-capture display
 * option is on. The typed value of modes 9 and 10 is the value field's, and counts only when it
 * is committed. Snapped points lie where their pattern is drawn (its pending translation
 * included). "Under the point" is the hit tests' six window pixels (geometry/hittest.h).
 *
 * A point that cannot be snapped beeps with the reason (string list 1006): 3 no vertex, 5 no
 * edge, 10 no construction line, 11 no intersection, 12 neither an edge nor a construction line
 * for a line, 14 a percentage outside 0 to 100, 15 a distance not shorter than the edge, 17 no
 * value committed.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SNAPPING_H
#define VESTAMO_DESIGN_TOOLS_SNAPPING_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

enum {
  kBeepNoVertex = 3, kBeepNoEdge = 5, kBeepNoConstrLine = 10, kBeepNoIntersection = 11,
  kBeepNoLineBase = 12, kBeepBadPercent = 14, kBeepBadDistance = 15, kBeepNoSnapValue = 17
};

/* Snaps pt (model, in and out) by the mode; window receives its window position. 1 when the
   point may be used (snapped, or the mode does not snap); 0 after a beep (or, in mode 4, when
   the foot cannot be found) with the click to be dropped and both points left alone. */
int snapPointToPattern(int32_t mode, Point *window, DPoint *pt);
/* 1 when a typed percentage or distance (modes 9 and 10) snaps the clicks of tool: the ruler
   origin's mode 47 is running, or the tool is one of the drawing, cutting and measuring tools
   that take their points on edges (1, 3, 6, 7, 17, 47, 301, 601, 701, 1201). The vertex
   insertion tool (4) is asked for on its own. */
int toolUsesEdgeSnap(int32_t tool);

/* The construction line of line mode 0 to 3 through p: horizontal, vertical, along the edge
   (or a copy of the construction line) under p, or perpendicular to the edge or construction
   line under p. Pushed at the head of the document's list, unselected (a copy keeps its
   selection), and the window redrawn. 1 when a line was added or its record could not be
   allocated (the out-of-memory flag tells), 0 after beep 12; any other mode adds nothing and
   answers 1. */
int addConstrLineBySnap(DPoint p, int32_t mode);

#endif
