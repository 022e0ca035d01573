/*
 * trackprov.h: the services the tracking loops of the tools call but that belong to the tool
 * dispatcher (the click of other window parts, the cursor) and to the keyboard entry fields,
 * track constraints and snapping.
 *
 * PROVISIONAL until those modules are built. Until then:
 *   - handleTrackMouseDown takes a mouse event that falls outside the view and the rulers of
 *     the current pattern window (the palette, the read-out bar with the snap buttons, the
 *     scroll bars, the menu bar, other windows) and does nothing else with it; a click in the
 *     view or on the rulers is left to the tool (0);
 *   - adjustCursorAt shows the cross cursor in the view;
 *   - snapPointToPattern accepts every point unchanged (correct for snapping off, 64; the other
 *     modes do not snap yet) and gives no object;
 *   - handleToolKey knows no entry field: Return and Enter answer 2, Backspace and Delete -1,
 *     every other key 0;
 *   - buildTrackConstraint reports no change, applyTrackConstraint leaves the point as it is,
 *     constrainToSnapEdge and commitEntryField do nothing;
 *   - addConstrLineBySnap records itself and answers 0 (no line) after the "not available yet"
 *     beep.
 * Each call is counted in gTrackProvCalls so tests can see they were reached.
 *
 * Owns gTrackProvCalls.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TRACKPROV_H
#define VESTAMO_DESIGN_TOOLS_TRACKPROV_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

/* Results of handleToolKey */
enum { kToolKeyCancel = -1, kToolKeyHandled = 0, kToolKeyCommit = 1, kToolKeyReturn = 2 };

extern long gTrackProvCalls;

/* A mouse-down (or mouse-up) during tracking: 1 when the window's own parts took it, 0 when
   it is a click for the tool. */
int handleTrackMouseDown(const EventRecord *event);
void adjustCursorAt(Point where);
/* Snaps the window point and the model point (both in/out) by the snap mode; 0 when the mode
   refuses the point. obj receives the object snapped to, or nil. */
int snapPointToPattern(int32_t snapMode, Point *winPt, DPoint *modelPt, void **obj);
/* A key during tracking: kToolKey... */
int handleToolKey(const EventRecord *event);
/* 1 when typed values changed the constraint measured from the anchor position (ax, ay). */
int buildTrackConstraint(double ax, double ay);
/* The point p (window) under the current constraint from the anchor position (ax, ay): the
   constrained window point and its exact position. */
void applyTrackConstraint(double ax, double ay, Point p, Point *outPt, double *outX, double *outY);
/* Ties the drag to the snap line through the anchor position in line snap modes 0 to 3. */
void constrainToSnapEdge(double ax, double ay);
void commitEntryField(void);
/* The construction line of a line snap mode (0 to 3) through pt; 1 when one was added. */
int addConstrLineBySnap(DPoint pt, int32_t snapMode);

#endif
