/*
 * patclick.h: a mouse-down in the content of a pattern window, and the tool dispatcher.
 *
 * doPatWindowClick decides which part of the window was hit, in this order: a scroll bar; the
 * view's own controls (zoom control, zoom box, real-size button, a drag in zoom mode:
 * shell/views/zoomctl.h); then the first of the layout regions gPWinRects that holds the point:
 *   0 view, 5 tool buttons, 6 snap buttons, 8 percentage-scale button, 9 read-out and entry
 *   strip, 10 ruler corner; 1 and 7 take nothing (2, 3 and 4 are the view's controls).
 * A click in the view becomes a document point (scrolled, constrained and snapped) and goes to
 * the current tool's handler; after a non-arrow tool changed the document the arrow returns.
 *
 * Modifier word of a click: 0x0100 command, 0x0200 shift, 0x0800 option.
 *
 * An option-click with a vertex tool inverts the side on which the new vertex's direction point
 * is computed for that click only (gFlipNotchDir, patmodel/tracking.h).
 *
 * Owns gDoubleClick and gClickSnapped, the dispatcher, the arrow tool's
 * click and double click, handleTrackMouseDown, the ruler corner and the percentage-scale
 * button. Choosing tools and snap modes is toolpalette.h's; the handlers other modules own are
 * reached through toolentries.h; the event wait of tracking and the changed mark are
 * selsummary.h's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_PATCLICK_H
#define VESTAMO_DESIGN_TOOLS_PATCLICK_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct VertexRec;

constexpr uint32_t kHoldTicks = 25;      /* a press held this long on a pick is a drag */
constexpr uint32_t kPopOutTicks = 15;    /* a palette button held this long shows variants */
enum { kBeepClickStateShown = 121, kMsgNoSuchTool = 12, kQuestionPercentMarks = 81 };
enum { kCmdShapeTool = 3, kCmdConstrLine = 5, kCmdArrowDrag = 19, kCmdPercentScale = 115 };

extern unsigned char gDoubleClick;       /* the mouse-down being handled is a double click */
extern unsigned char gClickSnapped;      /* its point was moved onto geometry */

/* ---- Clicks ---- */
void doPatWindowClick(WindowPtr window, const EventRecord *event);
/* A click in the view of the current pattern window: where is a window point (origin (0, 0)). */
void doViewClick(Point where, short modifiers);
/* Runs tool on the click; nonzero when it changed the document (then marked changed). */
int32_t dispatchToolClick(Point where, int32_t tool, short modifiers);
/* 1 when an editor was opened for what lies under the document point. */
int doArrowDoubleClick(DPoint p);
/* The vertex (outline or inner point) under the document point, nil when none; the grab offset
   becomes (0, 0). */
VertexRec *findVertexAtClick(DPoint *p, Point *offset);

/* ---- While a tool tracks the mouse ---- */
/* A mouse-down at the global point where: 1 when it was used here and the tool must stop, 0
   when it lies in the view (or the ruler corner while the ruler origin is dragged) and belongs
   to the tool. */
int handleTrackMouseDown(Point where);
/* The button still held after ticks (or released before). With input at its end (headless,
   nothing queued) the press can no longer end, so it counts as held at once. */
int buttonHeldFor(uint32_t ticks);
/* Waits until the press that began is over (at once when input is at its end). */
void waitButtonUp(void);

/* ---- Ruler corner and percentage scale ---- */
void doRulerCornerClick(Point where);
void doPercentScaleClick(void);
int applyPercentScaleToggle(void);   /* the work of command 115; 1 */
void flipPercentScaleState(void);    /* the state alone, when Undo brings one back */

#endif
