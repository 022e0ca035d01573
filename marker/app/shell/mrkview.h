/*
 * mrkview.h: what part of its marker a marker window shows: the drawing origin that follows the
 * scroll bars, the scroll bars' extents at the display scale, the scale with its limits and
 * steps, the two remembered views, the View menu's commands, the value box click, the grow and
 * zoom boxes, and the mouse wheel and space-click turned into posted keys.
 *
 * Coordinates: the scale is pixels per model unit (the state record's scale, mirrored in the
 * drawing's gMarkerViewScale while the marker is current). The scroll bars step by one pixel,
 * so their raw values are pixels. With the origin (h, v) from getMarkerOrigin, a model point m
 * draws at the port point m x scale, which is the window point m x scale - (h, v); (h, v) is
 * the scroll position less pane 0's top-left corner, and 25 more pixels above the fabric.
 *
 * The remembered views: the base view is the last one taken at scale 1.0, the zoomed view the
 * last at any other scale; both are kept in the window's record (MrkWindowRec). A scale counts
 * as 1.0 within 0.0001.
 *
 * Owns these routines and gMrkViewHooks.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKVIEW_H
#define VESTAMO_MARKER_APP_SHELL_MRKVIEW_H

#include <stdint.h>

#include "patmodel/patdoc.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

/* The posted keys of the wheel (0x45 in, 0x4E out) and of the space-click (241, a space). */
enum { kWheelKeyChar = 255, kSpaceClickKeyCode = 241 };

/* Services of modules that are not the views'. Defaults: the palette has no scroll bars to
   mark, and typing a value into the value box is not built (recorded, beeps) until
   installMarkerViews installs the value box's own (mrkvalue.h). */
struct MrkViewHooks {
  void (*invalPaletteScrollBars)(WindowPtr window);
  void (*layoutPaletteScrollBars)(WindowPtr window);
  void (*startValueEntry)(void);
  void (*valueEntryClick)(const EventRecord *event);
  void (*finishValueEntry)(void);
};
extern MrkViewHooks gMrkViewHooks;

/* ---- Origin and scroll bars ---- */
/* The window's origin; nil means the current marker window. (0, 0) for any other window. */
void getMarkerOrigin(WindowPtr window, int32_t *h, int32_t *v);
/* The current port's origin set to the window's marker origin, clipped to the marker pane. */
void setMrkOriginFromScroll(WindowPtr window);
/* The point (current port coordinates) lies outside the area below the band, right of the tool
   bar and 20 pixels inside the port's right and bottom edges. */
bool isOutsideMarkerArea(Point pt);
/* The window's scroll record with both bars at the current scale; the bars go into the
   marker's state record as well. */
void initMarkerScroll(WindowPtr window);
void setMarkerScrollRanges(WindowPtr window);
/* Scrolls by (dh, dv), each bar kept between 0 and its maximum; the pane marked for redraw. */
void scrollMarkerBy(WindowPtr window, int32_t dh, int32_t dv);
/* A click (window point) on one of the window's scroll bars scrolls the view: 1 when a bar
   took it. */
int markerScrollBarClick(WindowPtr window, Point pt);
/* The view extents of the current marker for its scale; every outline marked for rebuild. */
void updateMarkerExtent(void);

/* ---- Views and scale ---- */
/* The scale of from's state into to's (and the drawing's, when to is current). */
void copyMarkerViewSettings(MrkDoc **from, MrkDoc **to);
/* Kind-1 windows only; any other window gets the internal message and the view is left. */
void getMarkerView(ViewRec *out, WindowPtr window);
void setMarkerView(const ViewRec *view, WindowPtr window);
double getMaxMarkerScale(void);
/* Strictly between the current marker's smallest and largest scale. */
bool checkMarkerScale(double scale);
/* The scale set with the model point under the anchor (the point, or pane 0's centre) kept
   where it is; with redraw the pane is marked. 0 without a marker window. */
int setMarkerScale(double scale, int useCentre, Point anchor, int redraw);
/* One step in (direction 1) or out (2) about the window point; 0 with nothing changed when the
   scale would leave its limits. */
int zoomMarkerStep(Point pt, int direction, int redraw);
/* A step about pane 0's centre; 1 when no marker window exists. */
int zoomAroundCenter(int direction);
/* The window rectangle scaled to fill the marker pane (bounded by the largest scale). */
void zoomMarkerToRect(const Rect *r);
/* The zoom tool's rectangle (port coordinates with the pane origin): the current view
   remembered, then zoomed to it (1); an empty one beeps (0). */
int zoomIntoRect(const Rect *paneRect);

/* ---- The View menu and the value box ---- */
void showBaseView(void);
void showZoomedView(void);
void showWholeMarker(void);
void updateMarkerScroll(void);
void scrollToMarkerEnd(int start);  /* 1 the start, 0 the end */
/* The view scrolled so that the selected pieces show: along each axis on which their box does
   not lie wholly in pane 0, its top or left edge comes to the pane's, 20 pixels in (the bars
   keep their range). 1 when the view moved. */
int scrollToMrkSelection(void);
/* The window sized to the screen's work area. */
void zoomWindowToWorkArea(void);
void clickValueBox(const EventRecord *event);

/* ---- Grow and zoom boxes, wheel and space-click ---- */
/* Resizes the window's content and keeps its scroll bars, panes and tool tips right. */
void resizeMarkerWindow(WindowPtr window, short width, short height, int update);
void growMarkerWindow(WindowPtr window, const EventRecord *event);
void zoomBoxClick(WindowPtr window, Point where, short part);
/* A wheel turn over the front marker window (global point): a posted key-down, one zoom step
   about the point. 1 when posted. */
int wheelZoom(int up, Point global);
/* A left press with the space bar held: a posted key-down that drags the view. 1 when posted. */
int spaceClickScroll(void);
/* The marker's raw input: the wheel and the space-click. */
Boolean markerRawInput(short kind, Point where, short delta);

/* The views' routines into the hooks of the drawing, the trackers, the keys, the tools, the
   placement, the model and the menus' command chain. */
void installMarkerViews(void);

#endif
