/*
 * rubberband.h: the rubber band of the interactive tools: one record for the whole program,
 * drawn in exclusive-or so that drawing a shape twice erases it, and the tracking loop that
 * feeds mouse, key and idle events through the drag constraint and snapping until a click, a
 * release or a typed value finishes.
 *
 * Coordinates: window points and exact positions are those of the current port with its
 * origin set from the scroll bars (model point x zoom); the caller sets the port and origin.
 *
 * Shape kinds (drawRubberBand): 0, 1, 2 a line from the anchor; 4 a rectangle frame (right and
 * bottom one pixel further out); 5 a circle about the anchor through the point; 6 a cross-hair
 * across the window's visible area; 7 and 11 the rectangle in grey; 8 and 9 a point marker at
 * the anchor (and at the accepted point); 10 lines to the fixed points of the document state
 * (DocStateRec.auxList, up to two DPoints in model coordinates, auxCount of them) with a marker
 * at the moving point; 20 the grab-and-drag pan (drawPanBand); 255, at the finish only, the
 * last fixed segment and the band together, erased. Phases: 1 start, 2 move, 3 finish.
 *
 * Every shape is drawn as the band's own shape at the anchor in phase 1 (a line, frame or
 * circle of one pixel, the cross-hair, the marker), so that the band on screen is always the
 * shape between the anchor and the current point and drawing it once more removes it.
 *
 * Tracking loops (trackRubberBand, and the tools that collect several points) end only through
 * an accepted click, release or typed value. When no further input can come (the headless
 * backend with an empty queue and no script), a loop ends as if the user had clicked at the
 * current point, so that scripted runs never hang.
 *
 * Owns RubberBandRec, gRubberBand and gDragKind.
 */
#ifndef VESTAMO_DESIGN_TOOLS_RUBBERBAND_H
#define VESTAMO_DESIGN_TOOLS_RUBBERBAND_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

enum {
  kBandLine = 0, kBandLine1 = 1, kBandLine2 = 2, kBandRect = 4, kBandCircle = 5,
  kBandCrossHair = 6, kBandGreyRect = 7, kBandPointMark = 8, kBandOutlineMark = 9,
  kBandFixedLines = 10, kBandOutputRect = 11, kBandPan = 20, kBandEraseLast = 255
};
enum { kBandStart = 1, kBandMove = 2, kBandFinish = 3 };
enum { kClickToFinish = 1, kReleaseToFinish = 2,
       kClickOrDragToFinish = 3 /* a click, or the release of the press that started the band
                                   once it was dragged away: a drag does what two clicks do */ };
enum { kSnapOff = 64 };
constexpr int kPanThreshold = 6;   /* pixels a pan must move in one direction before it scrolls */

struct RubberBandRec;
typedef void (*RubberBandDrawProc)(RubberBandRec *band, Point p, double x, double y, int phase);

struct RubberBandRec {
  Point anchor;            /* where the band starts */
  Point current;           /* the last point drawn */
  double anchorX, anchorY; /* the anchor's exact window position; constraints start there */
  int32_t kind;            /* shape kind */
  RubberBandDrawProc draw; /* drawPanBand for kind 20, drawRubberBand otherwise */
};

extern RubberBandRec gRubberBand;
extern int32_t gDragKind;  /* the kind of the last band started */

RubberBandRec *initRubberBand(int32_t kind, Point anchor, double x, double y);
void drawRubberBand(RubberBandRec *band, Point p, double x, double y, int phase);
void drawPanBand(RubberBandRec *band, Point p, double x, double y, int phase);

/* Draws the band's shape from the anchor to the current point once more, which erases it
   (the kinds whose shape follows the point; others: nothing). */
void eraseRubberBand(RubberBandRec *band);

/* Tracks from the model point start until a click (clickMode 1), the release of the button
   (2), or either (3: the press that started the band dragged away and released). startWin gets start in window pixels, endWin the band's current point when tracking
   ended, endModel the accepted, constrained and snapped point. Always 1. */
int trackRubberBand(int32_t kind, int clickMode, Point *startWin, Point *endWin, DPoint start,
                    DPoint *endModel);
/* A finishing click at the window point p: constrained, converted and snapped; 1 when
   accepted (phases 2 and 3 drawn there), 0 when snapping refused it. */
int acceptRubberBandClick(Point p, RubberBandRec *band, DPoint *out);

/* 1 when the 50 % grey pen pattern sets the pixel at window point p: its screen coordinates
   are both even or both odd. */
int isGreyPatternPixel(Point p);
/* The smaller y, smaller x, larger y and larger x of two points; a tie keeps p1's value. */
void orderDPtBounds(DPoint p1, DPoint p2, double *minY, double *minX, double *maxY, double *maxX);

/* ---- The tracking loop's parts, for the tools that run their own loop ---- */

/* What the next event is to a tracking loop. */
enum {
  kTrackIdle = 0,       /* null, mouse-moved, key-up: move the band */
  kTrackClick = 1,      /* a mouse-down (trackClaims tells whether the window's parts take it) */
  kTrackRelease = 2,    /* a mouse-up */
  kTrackKey = 3,        /* key-down or auto-key */
  kTrackEnd = 4         /* no more input can come */
};

struct TrackLoop {
  int32_t snapMode;     /* the document's snap mode last seen */
  Point mouseGlobal;    /* the mouse as last known, global */
  Point polled;         /* the last GetMouse reading, global */
  Point lastMoved;      /* window point of the last band move */
  EventRecord event;    /* the event of the last step */
};

void beginTrackLoop(TrackLoop *loop);
/* Waits for the next event; the kind above. where gets the event's (or the mouse's) window
   point. */
int nextTrackEvent(TrackLoop *loop, Point *where);
/* The mouse event of the last step is the window's own (handleTrackMouseDown). */
int trackClaims(TrackLoop *loop);
/* The key of the last step through the entry fields (handleToolKey): kToolKey... */
int toolKey(TrackLoop *loop);
/* After a claimed click or a key: when the document's snap mode has changed, the typed
   constraint is cleared and, in a line snap mode below 4, the band tied to its snap line
   from the anchor (lineModesOnly 0: any mode but 64). 1 when it changed. */
int trackSnapModeCheck(TrackLoop *loop, RubberBandRec *band, int lineModesOnly);
/* An idle step: the entry field refreshed, the band moved to the mouse through the drag
   constraint (or re-applied when a typed value changed it). */
void trackIdleStep(TrackLoop *loop, RubberBandRec *band, Point mouse);
/* The current mouse position of the loop, in window pixels. */
Point trackMousePt(TrackLoop *loop);
/* The constraint applied from the band's anchor to p: the window point, its exact position
   and the model point of that position. */
void constrainFromAnchor(RubberBandRec *band, Point p, Point *outPt, double *x, double *y,
                         DPoint *model);
int32_t curSnapMode(void);   /* of the current document; 64 without one */

/* Waits for the next click in the view that the window's parts do not take: 1 with its model
   point and the click's modifiers (mods may be nil), 0 when no more input can come. Keys
   meanwhile go to onKey when there is one. */
int waitToolClick(DPoint *out, EventModifiers *mods, void (*onKey)(const EventRecord *event) = nullptr);

#endif
