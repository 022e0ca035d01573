/*
 * mrkwindow.h: the marker windows: the record that ties a window to its marker, making and
 * disposing a marker window, the current-marker switch, the marker pane's redraw requests and
 * the update that draws the window through its two offscreen layers (base and overlay).
 *
 * A marker window is one of the program's own windows, but its record is a MrkWindowRec, not
 * the pattern windows' WindowInfoRec. So that no shared routine reads it as one, a marker
 * window carries its own platform window kind (kMrkWindowKind); its update and activate events
 * are taken here, from the event the loop waited for, before the shared routing sees them.
 *
 * The layer routines themselves are shell/windows/winbuffers.h's; what a layer holds is
 * marker/app/draw/mrkdraw.h's. Pane geometry is mrklayout.h's. The palette, tool bar, status
 * strip, scroll bars and the window list submenu are not drawn here.
 *
 * Owns MrkWindowRec, the marker windows' places and installMarkerWindows.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKWINDOW_H
#define VESTAMO_MARKER_APP_SHELL_MRKWINDOW_H

#include <stdint.h>

#include "patmodel/winbuffers.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct ScrollInfoRec;
struct TableModelRec;

/* Kinds of the record */
enum : uint8_t { kMrkWinMarker = 1, kMrkWinTable = 2, kMrkWinOther = 3, kMrkWinJob = 5 };

/* The platform window kind of the marker's own windows: beside the pattern windows' kind. */
enum { kMrkWindowKind = userKind + 1 };

enum { kMrkWindowPlaces = 3 };

/* One per own window, a handle in the window's reference value. */
struct MrkWindowRec {
  uint8_t kind;                  /* kMrkWin… */
  int32_t place;                 /* 0 to 2: which of the places the window took */
  ScrollInfoRec *scroll;         /* the window's scroll record; nil while it has none */
  ScrollInfoRec *paletteScroll;  /* the piece palette's scroll record; nil while it has none */
  WinBuffersRec *buffers;        /* the two offscreen layers; nil when they could not be made */
  MrkDoc **marker;               /* kind 1 only */
  uint8_t active;                /* 1 while the window is the active window */
  TableModelRec *table;          /* kind 2 only: the table's model (marker/app/tables) */
};
typedef MrkWindowRec **MrkWindowHandle;

extern int32_t gMrkPlaceCounts[kMrkWindowPlaces];  /* open marker windows per place */

/* The record of one of the marker's own windows, nil for any other window. */
MrkWindowHandle mrkWindowRec(WindowPtr window);
/* The marker a kind-1 window shows, else nil. */
MrkDoc **windowMarker(WindowPtr window);

/* A record of kind 1 with a new empty marker made current; nil when memory ran out. */
MrkWindowHandle newMarkerWindowInfo(void);
/* The marker (disposeMarkerDoc), clearing gCurMarker when it was current, the scroll records,
   the layers and the record; nil does nothing. */
void disposeMarkerWindowInfo(MrkWindowHandle rec);

/* A new hidden marker window with an empty title at the least used place, with its record,
   layers and laid-out panes; its new marker is current (gCurMarker, gMarkerWindow). Nil with
   nothing left behind when the window, the record or the marker cannot be made. */
WindowPtr newMarkerWindow(void);
/* The window, its record and its marker; the window becomes current no longer. */
void disposeMarkerWindow(WindowPtr window);
/* The window shows doc from now on (and it is current when the window is); the marker it showed
   is the caller's. */
void setWindowMarker(WindowPtr window, MrkDoc **doc);
/* The pane rectangles for the window's port. */
void layoutMarkerWindow(WindowPtr window);

/* The front-most marker window that shows doc; nil for nil or when none does. */
WindowPtr findMarkerWindow(MrkDoc **doc);
/* The title of gMarkerWindow into title: 0 (title empty) when there is no marker window. */
int markerWindowTitle(StringPtr title);

/* The rectangle (window coordinates) marked for redraw in the layers of which (1 base, 2 the
   overlay and the update area, 3 both). A window without layers gets an update area. */
void invalMarkerLayers(WindowPtr window, const Rect *r, int which);
/* The marker pane (pane 0) in both layers. */
void invalMarkerContent(WindowPtr window);
/* The whole window in both layers. */
void invalMarkerWindow(WindowPtr window);
/* The window drawn at once through its layers. */
void redrawMarkerWindow(WindowPtr window);

/* Draws one layer into the current port: 0 the base (the marker pane's base), 1 the overlay
   (the selection). The origin is (0, 0) and the clip the window's port rectangle after it. */
void drawMarkerLayer(WindowPtr window, long unused, int layer);
/* The update of a marker window: made current for the time of the drawing, its marker pane
   marked for redraw, its layers redrawn where dirty and copied to the screen; the previous
   current window and marker put back. Other windows are not touched. */
void updateMarkerWindow(WindowPtr window, int which);
void activateMrkWindow(WindowPtr window);
void deactivateMrkWindow(WindowPtr window);

/* An update or activate event of a marker window handled: 1 (the caller drops the event). */
int takeMarkerWindowEvent(const EventRecord *event);

/* What the window frame adds (mrktools.h installs them; nil does nothing): drawn after the
   base layer, and told when a marker window was made or is about to go. */
struct MrkWindowFrameHooks {
  void (*drawFrame)(WindowPtr window);
  void (*windowMade)(WindowPtr window);
  void (*windowGoing)(WindowPtr window);
  void (*contentClick)(WindowPtr window, const EventRecord *event);
};
extern MrkWindowFrameHooks gMrkWindowFrameHooks;

/* The marker windows' routines put into the marker model's and the shell's hooks, and their
   events taken from the event loop's wait: updates, activation and, with a content click hook,
   mouse-downs in the content of the front marker window. */
void installMarkerWindows(void);

#endif
