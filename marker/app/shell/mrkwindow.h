/*
 * mrkwindow.h: the marker windows: the record that ties a window to its marker, making and
 * disposing a marker window, the current-marker switch, the changed state, the marker pane's
 * redraw requests, the update that draws the window through its two offscreen layers (base and
 * overlay), the content click that routes to the panes, and the window list (menu 11), whose
 * items are the windows' titles.
 *
 * The update ends by clearing the layer's resized option (95, which a grow or zoom of the
 * window sets) and, for a marker read from its file, by checking its source files once
 * (warnSourcesChanged). Coming back from the background sets gResumeRedraw: the next
 * activation of a marker window draws it whole.
 *
 * A marker window is one of the program's own windows, but its record is a MrkWindowRec, not
 * the pattern windows' WindowInfoRec. So that no shared routine reads it as one, a marker
 * window carries its own platform window kind (kMrkWindowKind); its update, activate and
 * mouse-down events are taken here, from the event the loop waited for, before the shared
 * routing sees them.
 *
 * The layer routines themselves are shell/windows/winbuffers.h's; what a layer holds is
 * marker/app/draw/mrkdraw.h's. Pane geometry is mrklayout.h's; the views, scroll bars, grow
 * and zoom boxes are mrkview.h's. The palette, tool bar and status strip are not drawn here.
 *
 * Owns MrkWindowRec, the marker windows' places, the window list and installMarkerWindows.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKWINDOW_H
#define VESTAMO_MARKER_APP_SHELL_MRKWINDOW_H

#include <stdint.h>

#include "patmodel/patdoc.h"
#include "patmodel/winbuffers.h"
#include "platform/toolbox/controls.h"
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
  ViewRec baseView;              /* the last view shown at scale 1.0; zoom 0 while none */
  ViewRec zoomedView;            /* the last view shown at any other scale; zoom 0 while none */
  TableModelRec *table;          /* kind 2 only: the table's model (marker/app/tables) */
};
typedef MrkWindowRec **MrkWindowHandle;

extern int32_t gMrkPlaceCounts[kMrkWindowPlaces];  /* open marker windows per place */

/* The record of one of the marker's own windows, nil for any other window. */
MrkWindowHandle mrkWindowRec(WindowPtr window);
/* The marker a kind-1 window shows, else nil. */
MrkDoc **windowMarker(WindowPtr window);
/* The command run once for each marker window that shows a visible placed piece, front to back,
   with that window and its marker current; the current marker, window and port come back after
   each run. 1 when the command answered nonzero for any of them. */
long runForEachPlacedMarkerWindow(long (*command)(void));

/* A record of kind 1 with a new empty marker made current; nil when memory ran out. */
MrkWindowHandle newMarkerWindowInfo(void);
/* The marker (disposeMarkerDoc), clearing gCurMarker when it was current, the scroll records,
   the layers and the record; nil does nothing. */
void disposeMarkerWindowInfo(MrkWindowHandle rec);

/* An untitled marker window ("Untitled" and a running number), shown in front with its scroll
   bars and its name in the window list; 1, or 0 when none could be made. */
long newUntitledMarkerWindow(void);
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
/* The marker pane marked as drawn in both layers. */
void validMarkerContent(WindowPtr window);
/* The marker pane grown by 20 pixels right and down, and the 50 x 20 box at the bottom-left
   corner, both layers. */
void invalMarkerPane(WindowPtr window);
/* The two-pixel strip at the marker's used length, unless the end line is off. */
void invalEndLine(WindowPtr window);

/* The changed state of a kind-1 window's marker; other windows have none. */
int isMarkerDirty(WindowPtr window);
void setMarkerDirty(WindowPtr window);
void clearMarkerDirty(WindowPtr window);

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

/* The update event of one of the marker's own windows: kinds 1 and 2 drawn; others nothing.
   Answers the window. */
WindowPtr updateOwnWindow(WindowPtr window);
/* A mouse-down in the content of the front marker window: a busy or queued marker only takes a
   click in its state indicator; otherwise the scroll bars, then the pane under the point. */
void doMarkerClick(WindowPtr window, const EventRecord *event);
/* A double click in the tool bar (pane 4) goes to the current tool. */
void toolBarDoubleClick(Point pt, int pane);

/* ---- The window list (menu 11): one item per marker window, by title ---- */
void addWindowMenuName(ConstStringPtr name);
void removeWindowMenuName(ConstStringPtr name);
/* The first item whose text is the name exactly, 0 when none. */
short findWindowMenuName(ConstStringPtr name);
/* Only the item of the name checked. */
void checkOnlyWindowItem(ConstStringPtr name);
/* The item chosen: the front-most window of that title comes to the front. */
void selectWindowMenuName(short item);
void addMarkerWindowMenuItem(WindowPtr window);
void removeMarkerWindowMenuItem(WindowPtr window);

/* The program going to the background (suspend) or coming back (resume), after the shared
   handling of the event: the front marker window is deactivated or activated, and on resume
   drawn again whole. */
void resumeMarkerWindow(const EventRecord *event);

/* The control's title from now on in the font and size as the current port takes them; the
   port's own text settings are left as they were. Nil does nothing. */
void setControlFont(ControlHandle control, short font, short size);
/* The marker's answer to a query of a document window's procedure: never handled (0). */
long childWindowQuery(short item, long *value);

/* An update, activate or mouse-down event of a marker window handled: 1 (the caller drops
   the event). */
int takeMarkerWindowEvent(const EventRecord *event);

/* What the window frame and the piece palette add (mrktools.h installs the frame's; nil does
   nothing): drawn after the base layer, and told when a marker window was made or is about to
   go. */
struct MrkWindowFrameHooks {
  void (*drawFrame)(WindowPtr window);
  void (*windowMade)(WindowPtr window);
  void (*windowGoing)(WindowPtr window);
  /* The click in the piece palette band (pane 1) and on its divider (pane 5), which the piece
     palette installs; nil does nothing. */
  void (*paletteClick)(Point pt, int16_t modifiers, int doubleClick);
  void (*paletteDividerClick)(Point pt, int16_t modifiers);
  /* The palette's own scroll bars take the click: 1 when they did. Nil: there are none. */
  int (*paletteScrollClick)(WindowPtr window, Point pt);
  /* The nesting driver draws its own results: the update then leaves the pane as it is. Nil:
     never. */
  int (*noRedraw)(void);
};
extern MrkWindowFrameHooks gMrkWindowFrameHooks;

/* The nesting job list window (a record of kind 5), which the nesting driver installs; nil does
   nothing. The update draws the window; a mouse-down in its content and a mouse-up over it while
   it is in front go to it; after its grow box changed its size it is told; before the window
   and its record go it frees what it keeps of them. Its keys go through gMrkKeyHooks. */
struct MrkJobWindowHooks {
  void (*update)(WindowPtr window);
  void (*mouseDown)(WindowPtr window, const EventRecord *event);
  void (*mouseUp)(WindowPtr window, const EventRecord *event);
  void (*resized)(WindowPtr window);
  void (*closing)(WindowPtr window);
};
extern MrkJobWindowHooks gMrkJobWindowHooks;

/* The marker windows' routines put into the marker model's and the shell's hooks, and their
   events taken from the event loop's wait: updates, activation and mouse-downs in a marker
   window (content, grow box, zoom box, close box). */
void installMarkerWindows(void);

#endif
