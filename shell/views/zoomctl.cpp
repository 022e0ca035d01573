/*
 * zoomctl.cpp: the zoom control, zoom box, zoom mode, zoom keys, hand pan and typed zoom (see
 * zoomctl.h).
 */
#include "shell/views/zoomctl.h"

#include <string.h>

#include "geometry/pickradius.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/textedit.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/keystate.h"
#include "shell/views/screenbounds.h"
#include "services/ui/strutils.h"
#include "services/util/doubleclick.h"
#include "services/util/numbertext.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

// Turns clicks, key-downs and raw mouse input into changes of the current pattern window's view.
// Clicks enter at viewWindowClick, which first makes the clicked window and its document current,
// because the helpers work on those globals. Raw input enters at docWndProc, which posts key-downs
// instead of zooming; viewKeyDown acts on them when they are delivered. Zoom mode and typing both
// borrow the document's editMode and keep the mode to return to in file-wide variables, so each
// start must be paired with its own finish before the next start.
unsigned char gSpaceArmed = 1;
unsigned char gSpacePanning = 0;

namespace {

constexpr short kSpaceKeyCode = 0x31;

int32_t gZoomSavedEditMode = 0;   /* edit mode before the zoom mode */
int32_t gZoomSavedSnapMode = 0;   /* snap mode before the zoom mode */
int32_t gEntrySavedEditMode = 0;  /* edit mode before typing began */
uint32_t gZoomKeyWhen = 0;        /* the last zoom-key press */
Point gZoomKeyWhere = {0, 0};
bool gSkipPercentRedraw = false;  /* typing began: the percentage is not redrawn once */

constexpr unsigned kCommandKeyCode = 0x37;

// Null without a current document. The result is a raw pointer taken out of a handle;
// rubberBandFromMouse fetches it again after its tracking hook has run.
DocStateRec *curState() { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

// The bounds are strict on both sides: 1.00005 counts as 1, 1.0002 does not.
bool nearly(double a, double b) { return a - b < kZoomTolerance && b - a < kZoomTolerance; }

// Only modes 51 and 53 are ended. Zoom mode and typing survive, so the callers can still test for
// them or toggle them afterwards.
void endToolEditMode() {
  DocStateRec *st = curState();
  if (st && (st->editMode == 51 || st->editMode == 53)) gEndToolEditModeHook();
}

/* The palette's snap buttons and the zoom control's picture follow the zoom mode. */
void invalZoomModeButtons(WindowPtr window) {
  invalPalette(window);
  invalZoomControl(window);
}

void redrawPercent() {
  if (gCurPatWindow) invalZoomControl(gCurPatWindow);
}

/* Waits at most the double-click time for an event of mask; true when one is waiting. Returns
   as soon as no further input can come. */
bool waitForPending(EventMask mask, EventRecord *event) {
  uint32_t start = TickCount();
  for (;;) {
    // EventAvail leaves the event in the queue, so a caller that wants it must still take it.
    if (EventAvail(mask, event)) return true;
    if (tbNoMoreEvents()) return false;
    // The difference is unsigned, so it stays right when the tick count wraps.
    if (TickCount() - start > GetDblTime()) return false;
  }
}

void globalToWindow(WindowPtr window, Point *p) { GlobalToLocalWindow(window, p); }

} // namespace

/* ---- Zoom mode ---- */

void toggleZoomMode(void) {
  DocStateRec *st = curState();
  if (!st) return;
  if (st->editMode != kEditModeZoom) enterZoomMode();
  else leaveZoomMode();
}

// Must not be called while zoom mode is on: it would save mode 49 as the mode to return to, and
// leaveZoomMode could not get out. toggleZoomMode tests for this.
void enterZoomMode(void) {
  DocStateRec *st = curState();
  if (!st) return;
  gZoomSavedSnapMode = st->snapMode;
  gZoomSavedEditMode = st->editMode;
  st->snapMode = kSnapOff;
  st->editMode = kEditModeZoom;
  if (gCurPatWindow) invalZoomModeButtons(gCurPatWindow);
}

void leaveZoomMode(void) {
  DocStateRec *st = curState();
  if (!st) return;
  st->snapMode = gZoomSavedSnapMode;
  st->editMode = gZoomSavedEditMode;
  if (gCurPatWindow) {
    invalZoomModeButtons(gCurPatWindow);
    invalRulers();
  }
}

/* ---- Clicks ---- */

void zoomControlClick(Point p) {
  endToolEditMode();
  const Rect &control = gPWinRects[2];
  const short width = (short)(control.right - control.left);
  const short h = (short)(p.h - control.left);
  // Each zone owns its left edge: a click exactly on edge 1 toggles the mode, one exactly on edge
  // 2 zooms in.
  if (h < zoomControlZoneEdge(1, width)) zoomStepCentred(0);
  else if (h < zoomControlZoneEdge(2, width)) toggleZoomMode();
  else zoomStepCentred(1);
}

void zoomBoxClick(const EventRecord *event) {
  DocStateRec *st = curState();
  WindowPtr window = gCurPatWindow;
  if (!st || !window) return;
  endToolEditMode();
  if (st->editMode == kEditModeZoomEntry) {
    zoomEntryClick(event);
    return;
  }
  /* The click's own mouse-up is taken first, so that the second click can come (a script feeds
     its next line only once nothing waits). */
  EventRecord up, down;
  if (waitForPending(mUpMask, &up)) {
    GetNextEvent(mUpMask, &up);
    isDoubleClick(&up);
    // The second press is only peeked at until isDoubleClick accepts it; otherwise it stays queued
    // as a click of its own.
    if (waitForPending(mDownMask, &down) && isDoubleClick(&down)) {
      GetNextEvent(mDownMask, &down);
      WaitMouseUp();
      startZoomEntry();
      return;
    }
  }
  if (nearly(st->zoom, 1.0)) {
    // Both remembered views are at zoom 1, so there is nothing to jump to.
    if (nearly(st->lastView.zoom, 1.0)) return;
    ViewRec v = st->lastView;
    setPWindowView(&v, window);
  } else {
    ViewRec v = st->unitView;
    setPWindowView(&v, window);
  }
  Rect port;
  GetWindowPortBounds(window, &port);
  Rect r = {gRulerTop, gRulerLeft, port.bottom, port.right};
  InvalWindowRect(window, &r);
  redrawPercent();
  if (gBufferedDrawing) invalAllPWindows(1);
}

void zoomRealSizeClick(void) { zoomToRealSize(); }

int viewWindowClick(WindowPtr window, const EventRecord *event) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info || (*info)->winType != kWinPattern || !(*info)->doc) return 0;
  // Must come before curState and the layout calls below, which would otherwise work on the
  // previously current window.
  gCurPatWindow = window;
  gCurPatDoc = (*info)->doc;
  setRulerOffsets();
  SetPortWindowPort(window);
  // gPWinRects holds window coordinates, so the click is converted with the origin at 0,0 and
  // after the layout of this window.
  SetOrigin(0, 0);
  layoutPWindow(window);
  Point p = event->where;
  globalToWindow(window, &p);
  DocStateRec *st = curState();
  // Tested before typing is ended, so that a click inside the field moves the caret instead of
  // finishing the entry.
  if (PtInRect(p, &gPWinRects[3])) {
    zoomBoxClick(event);
    return 1;
  }
  // The click is not used up here: the typed zoom is applied first, then the same click may still
  // hit a control or go back to the caller with 0.
  if (st->editMode == kEditModeZoomEntry) finishValueEntry();
  if (PtInRect(p, &gPWinRects[2])) {
    zoomControlClick(p);
    return 1;
  }
  if (PtInRect(p, &gPWinRects[4])) {
    endToolEditMode();
    zoomRealSizeClick();
    return 1;
  }
  if (st->editMode == kEditModeZoom && PtInRect(p, &gPWinRects[0])) {
    setOriginFromScroll(window);
    zoomToDraggedRect(p);
    return 1;
  }
  return 0;
}

/* ---- Typed zoom ---- */

void zoomPercentText(StringPtr out) {
  DocStateRec *st = curState();
  // With gRealSizeZoom 0.5, a zoom of 1 reads as 200.
  realToText1(st ? st->zoom / gRealSizeZoom * 100.0 : 0.0, out);
}

void startZoomEntry(void) {
  DocStateRec *st = curState();
  WindowPtr window = gCurPatWindow;
  if (!st || !window) return;
  // Zoom mode is left first, so the mode saved next is the one from before it and the snap mode is
  // restored; finishing the entry then never returns to zoom mode.
  if (st->editMode == kEditModeZoom) leaveZoomMode();
  gEntrySavedEditMode = st->editMode;
  st->editMode = kEditModeZoomEntry;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Point origin;
  GetOrigin(&origin);
  SetOrigin(0, 0);
  Rect box = gPWinRects[3];
  box.top = (short)(box.top - 1);
  box.right = (short)(box.right - 1);
  // The field is made once per document and afterwards only moved to the current box. TENew ties
  // it to the current port, so the port is set beforehand.
  if (!st->entryField) {
    st->entryField = TENew(&box, &box);
    if (st->entryField) TESetSingleLine(st->entryField, 1);
  } else {
    TESetDestRect(st->entryField, &box);
    TESetViewRect(st->entryField, &box);
  }
  gSkipPercentRedraw = false;
  if (st->entryField) {
    Str255 text;
    zoomPercentText(text);
    TESetText(text + 1, text[0], st->entryField);
    // Everything is selected, so the first character typed replaces the old percentage.
    TESetSelect(0, 100, st->entryField);
    TEActivate(st->entryField);
    EraseRect(&box);
    TEUpdate(&box, st->entryField);
  }
  SetOrigin(origin.h, origin.v);
  SetPort(saved);
}

void zoomEntryClick(const EventRecord *event) {
  DocStateRec *st = curState();
  if (!st || !st->entryField || !gCurPatWindow) return;
  Point p = event->where;
  globalToWindow(gCurPatWindow, &p);
  RGBColor back;
  GetBackColor(&back);
  BackColor(whiteColor);
  TEClick(p, (event->modifiers & shiftKey) != 0, st->entryField);
  RGBBackColor(&back);
}

void valueEntryKey(short ch, short keyCode) {
  (void)keyCode;
  DocStateRec *st = curState();
  if (!st || st->editMode != kEditModeZoomEntry) return;
  if (ch == 13 || ch == 3) {
    finishValueEntry();
    return;
  }
  if (!isEntryFieldChar(ch) || !st->entryField) return;
  // Delete (127) and Escape (27) empty the whole field by selecting all and sending a backspace.
  // Finishing an empty field leaves the zoom as it was.
  if (ch == 127 || ch == 27) {
    TESetSelect(0, 32767, st->entryField);
    TEKey(8, st->entryField);
  } else {
    TEKey(ch, st->entryField);
  }
  gSkipPercentRedraw = true;
}

void finishValueEntry(void) {
  DocStateRec *st = curState();
  if (!st || st->editMode != kEditModeZoomEntry) return;
  // Restored before anything else, so a repeated call stops at the test above.
  st->editMode = gEntrySavedEditMode;
  // Skipped once after a key was typed; an empty or refused entry still asks for a redraw below.
  if (!gSkipPercentRedraw) redrawPercent();
  gSkipPercentRedraw = false;
  if (st->entryField) TEDeactivate(st->entryField);
  long n = st->entryField ? TEGetTextLength(st->entryField) : 0;
  if (n <= 0) {
    redrawPercent();
    return;
  }
  Str255 text;
  // Clamped before the length goes into a single byte, where 256 would become 0.
  if (n > 255) n = 255;
  memcpy(text + 1, *TEGetText(st->entryField), (size_t)n);
  text[0] = (unsigned char)n;
  double p = 0;
  textToReal(text, &p);
  // The inverse of zoomPercentText: 150 typed with gRealSizeZoom 0.4 gives 0.6. checkZoomLimits
  // may then clamp z in place.
  double z = p * gRealSizeZoom / 100.0;
  if (!checkZoomLimits(&z)) {
    redrawPercent();
    return;
  }
  setZoom(z, 1, Point{0, 0});
  traceCmd("typedZoom", roundHalfAway(curState()->zoom * 1e6), roundHalfAway(gRealSizeZoom * 1e6), 0, 0);
}

void zoomEntryIdle(WindowPtr window) {
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  if (!info || !(*info)->doc) return;
  // Taken from the window passed in, which need not be the current one.
  DocStateRec *st = *(*(*info)->doc)->state;
  if (st->editMode == kEditModeZoomEntry && st->entryField) TEIdle(st->entryField);
}

/* ---- Keys ---- */

void doZoomKey(const EventRecord *event) {
  if (!curState() || !gCurPatWindow) return;
  gZoomKeyWhen = event->when;
  gZoomKeyWhere = event->where;
  EventRecord next;
  // Any key-down ends the wait. Unless it is a second zoom key in time and within 3 pixels each
  // way (100,100 then 103,97 pairs; 104,100 does not), it stays queued and this press counts as
  // single.
  if (waitForPending(keyDownMask, &next) && (next.message & 0xFFFF) == kZoomKeyMsg &&
      next.when - gZoomKeyWhen <= GetDblTime() && next.where.h - gZoomKeyWhere.h <= 3 &&
      gZoomKeyWhere.h - next.where.h <= 3 && next.where.v - gZoomKeyWhere.v <= 3 &&
      gZoomKeyWhere.v - next.where.v <= 3) {
    // Drops the second press too, which would otherwise arrive later and toggle zoom mode.
    FlushEvents(keyDownMask, 0);
    traceCmd("doZoomKey", 1, 0, 0, 0);
    zoomToFit(0);
    return;
  }
  toggleZoomMode();
  traceCmd("doZoomKey", 0, curState()->editMode, 0, 0);
  if (curState()->editMode == kEditModeZoom) {
    Point p = event->where;
    globalToWindow(gCurPatWindow, &p);
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    zoomToDraggedRect(p);
  }
}

int viewKeyDown(const EventRecord *event) {
  uint32_t msg = event->message & 0xFFFF;
  /* The space bar's repeats while it pans belong to the pan. */
  if (gSpacePanning && !gSpaceArmed && ((event->message & keyCodeMask) >> 8) == kSpaceKeyCode)
    return 1;
  if (!curState()) return 0;
  // These keys are matched before typing is considered, so the wheel still zooms while the field
  // is open.
  switch (msg) {
    case kZoomKeyMsg: doZoomKey(event); return 1;
    case kWheelInKeyMsg: zoomByStep(1); return 1;
    case kWheelOutKeyMsg: zoomByStep(0); return 1;
    case kPanKeyMsg: rubberBandFromMouse(); return 1;
    default: break;
  }
  // Command combinations are left to the caller even during typing.
  if (curState()->editMode == kEditModeZoomEntry && !(event->modifiers & cmdKey)) {
    valueEntryKey((short)(event->message & charCodeMask), (short)((event->message & keyCodeMask) >> 8));
    return 1;
  }
  return 0;
}

/* ---- Raw input to key events ---- */

void viewKeyUp(const EventRecord *event) {
  if (((event->message & keyCodeMask) >> 8) != kSpaceKeyCode) return;
  // A key-up that arrives while the bar still reads as held changes nothing.
  if (!gSpaceArmed && !isKeyPressed(kSpaceKeyCode)) {
    gSpaceArmed = 1;
    gSpacePanning = 0;
  }
}

int postedKeyAllowed(int forWheel) {
  DocStateRec *st = curState();
  if (!st || !gCurPatWindow || gCurPatWindow != FrontWindow()) return 0;
  KeyMap keys;
  GetKeys(keys);
  // Key code 0x37 is 55: byte 6, bit 7 of the key map.
  if (((const uint8_t *)keys)[kCommandKeyCode / 8] & (1u << (kCommandKeyCode % 8))) return 0;
  if (forWheel && st->tool == kNoWheelTool) return 0;
  return 1;
}

void postZoomKey(void) {
  if (postedKeyAllowed(0)) PostEvent(keyDown, kZoomKeyMsg);
}

void postWheelZoomKey(Point global, short delta) {
  // Only the sign of delta counts, so a large turn is still one step.
  if (!postedKeyAllowed(1) || delta == 0) return;
  gWheelScreenPoint = global;
  Point p = global;
  globalToWindow(gCurPatWindow, &p);
  // Stored before posting, since zoomByStep reads it when the key-down is handled; steps still
  // queued use the latest point.
  gWheelPoint = p;
  PostEvent(keyDown, delta > 0 ? kWheelInKeyMsg : kWheelOutKeyMsg);
}

void postPanKey(void) {
  if (postedKeyAllowed(1)) PostEvent(keyDown, kPanKeyMsg);
}

void saveSnapForPan(void) {
  DocStateRec *st = curState();
  if (st) st->savedSnapMode = st->snapMode;
}

// The middle button and the wheel are answered with 1 even if no key was posted; a refused space
// press returns 0 and is left to the caller.
Boolean docWndProc(short kind, Point where, short delta) {
  switch (kind) {
    case kRawMiddleDown: postZoomKey(); return 1;
    case kRawWheel: postWheelZoomKey(where, delta); return 1;
    case kRawSpaceClick:
      if (!postedKeyAllowed(1)) return 0;
      postPanKey();
      gSpacePanning = 1;
      return 1;
    case kRawSpaceDown:
      /* The first press saves the snap mode; the bar is armed again when it is released. */
      if (gSpaceArmed) {
        // Key repeats find the bar disarmed, so they cannot overwrite the saved mode after a pan
        // has changed it.
        saveSnapForPan();
        gSpaceArmed = 0;
      }
      return 0;
    default: return 0;
  }
}

/* The hand pan; afterwards the snap mode held when the space bar went down is toggled: chosen
   again, or switched off when it is the current one. */
int rubberBandFromMouse(void) {
  DocStateRec *st = curState();
  WindowPtr window = gCurPatWindow;
  if (!st || !window) return 1;
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  Point mouse;
  GetMouse(&mouse);
  // The mouse is read after the origin is set, so dividing by the zoom gives model units: port 300
  // at zoom 1.5 is 200.
  gTrackHandPanHook(makeDPt(mouse.h / st->zoom, mouse.v / st->zoom));
  st = curState();
  // With 2 saved, a current 2 becomes 64 and a current 64 becomes 2, so a second drag under the
  // same press of the bar undoes the first one's change.
  st->snapMode = st->snapMode == st->savedSnapMode ? kSnapOff : st->savedSnapMode;
  SetOrigin(0, 0);
  return 1;
}
