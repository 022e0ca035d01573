/*
 * mrktrack.h: the mouse trackers of the marker window. While the button is used for a gesture,
 * a tracker runs its own event loop, draws exclusive-or feedback and returns the gesture's
 * result: the rubber band (rubber-band selection and the zoom tool), a line across the pane
 * (the palette's band resizing), the polyline tool that draws a new piece, and the hand that
 * drags the view. Every figure drawn while tracking is drawn a second time to erase it, so the
 * pane's pixels are as before unless a line is meant to stay.
 *
 * Kinds of TrackerRec: 0 rectangle, 1 horizontal line across the pane, 2 rubber line from the
 * anchor, 3 the closing lines of a polyline (erasing), 4 vertical line across the pane, 20 hand.
 * Phases of a feedback call: 1 start, 2 the mouse moved, 3 the gesture ends.
 *
 * The polyline keeps its vertices (model units) in the marker's state record while it runs, so
 * that an update draws them; points are pulled onto the fabric's edge and Shift keeps a point
 * on the last vertex's row or column. Return or Enter closes an outline of three or more
 * vertices, as does a click on the first or last vertex; Backspace or Delete takes the last
 * vertex back. The closed outline becomes a pattern, dialog 431 names it, and the marker files
 * add it as a new garment placed where it was drawn; Cancel removes the pattern again.
 *
 * The view's scrolling, the marker files' garments and the names of drawn pieces belong to
 * other modules and are reached through gMrkTrackHooks; each default records the call in the
 * command trace and changes nothing (adding a drawn piece answers 0: not added).
 *
 * Owns gTracker, gMrkTrackHooks, gDrawnPieceNamed, gDrawnPieceName and these routines.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_MRKTRACK_H
#define VESTAMO_MARKER_APP_EDIT_MRKTRACK_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct PatRec;

enum : uint8_t {
  kTrackRect = 0, kTrackLineH = 1, kTrackRubber = 2, kTrackClosing = 3, kTrackLineV = 4,
  kTrackHand = 20
};
enum { kPhaseStart = 1, kPhaseMove = 2, kPhaseEnd = 3 };
enum {
  kDrawnPieceDialog = 431, kDrawnPieceNameItem = 4,
  kTrackingMask = 0x3e,       /* mouse-down, mouse-up, key-down, key-up, auto-key */
  kHandMinMove = 6
};
constexpr double kPolylineNearSq = 0.25;  /* model units, squared */

struct TrackerRec {
  uint8_t kind;
  Point anchor;
  Point last;
  void (*feedback)(TrackerRec *tracker, Point point, int phase);
};
extern TrackerRec gTracker;

struct MrkTrackHooks {
  /* The marker pane's origin from the scroll position and its clip. Default: the origin the
     marker queries give, the clip the pane. */
  void (*setMrkOriginFromScroll)(WindowPtr window);
  /* One scroll step towards a point outside the view; 1 when it scrolled. Default: 0. */
  int (*autoScrollTowards)(Point panePoint);
  void (*setMarkerScrollRanges)(WindowPtr window);
  void (*scrollMarkerBy)(WindowPtr window, int32_t dh, int32_t dv);
  /* The pattern (first of doc, which is gCurPatDoc while this runs) added to the current
     marker as a new garment named name and placed where it was drawn; 1 on success. A marker
     that takes the document over clears gCurPatDoc; otherwise the tracker disposes of it. */
  int (*addDrawnPattern)(PatRec **pat, PatDoc **doc, const char *name);
  /* The default name of a drawn piece (zero-terminated, at most 255 bytes). */
  void (*makeDrawnPieceName)(char *out);
};
extern MrkTrackHooks gMrkTrackHooks;

extern uint8_t gDrawnPieceNamed;
extern char gDrawnPieceName[256];

TrackerRec *startTracker(Point point, uint8_t kind);
void drawTrackerFeedback(TrackerRec *tracker, Point point, int phase);
void handScrollFeedback(TrackerRec *tracker, Point point, int phase);

/* point in window coordinates; rect in the marker pane's (origin included). 0 when the end
   point shares the anchor's h or v. */
int trackSelectRect(Point point, Rect *rect, int endEventKind);
/* In the current port as it is: 1 when the end point's v (horizontal) or h (vertical) differs
   from the start's; *out is the last point in every case. */
int trackLineAcross(Point point, Point *out, int endEventKind, int horizontal);
int trackPolyline(Point point);
int trackHandScroll(Point point);

/* Pane point (origin included) of the polyline pulled onto the fabric and, with shift, onto the
   anchor's row or column. */
Point constrainPolylinePoint(Point p, Point anchor, int shift);
/* 1 when the click closed the outline; the vertex added otherwise (0). */
int addPolylinePoint(Point point, TrackerRec *tracker);
/* 1 when the last vertex was taken back. */
int removePolylinePoint(Point point, TrackerRec *tracker);
/* Dialog 431 for the newest pattern of doc; 1 when the piece was added to the marker. */
int nameDrawnPiece(PatDoc **doc);
short nameDrawnPieceProc(DialogPtr dialog);

/* The trackers into the tool and selection hooks. */
void installMarkerTrackers(void);

#endif
