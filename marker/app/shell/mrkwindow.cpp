/*
 * mrkwindow.cpp: the marker windows from creation to disposal, their current-marker switch,
 * redraw requests and the update through two layers (see mrkwindow.h).
 */
#include "marker/app/shell/mrkwindow.h"

#include <stdio.h>
#include <string.h>

#include "marker/app/commands/mrksources.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkstartup.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkvalue.h"
#include "marker/app/shell/mrkview.h"
#include "marker/model/bundles.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "patmodel/docfileinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/dialogrunner.h"
#include "services/util/doubleclick.h"
#include "services/util/pstrconcat.h"
#include "shell/app/apphooks.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

// Indexed by the place kept in a window's record. newMarkerWindow raises an entry once the window
// can no longer fail, and disposeMarkerWindow lowers the same entry, so the two must stay paired.
int32_t gMrkPlaceCounts[kMrkWindowPlaces] = {0, 0, 0};
MrkWindowFrameHooks gMrkWindowFrameHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
MrkJobWindowHooks gMrkJobWindowHooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

/* Where the first window opens, and its size; the other places lie 10 right and 16 down each. */
constexpr short kFirstTop = 40, kFirstLeft = 4, kWinWidth = 860, kWinHeight = 600;

// The wait routine that was in gAppHooks.waitEvent before installMarkerWindows took its place.
// waitTakingMarkerEvents calls it without a nil test, so it has to be set before the hook is
// switched.
Boolean (*gWaitBefore)(EventMask, EventRecord *, uint32_t, RgnHandle, short) = nullptr;

// Compares pointers only and reads nothing through window, so a pointer to a window that is
// already gone can be asked about.
bool isOpen(WindowPtr window) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return true;
  return false;
}

// The comparison is strict, so the lowest place wins a tie: counts of 1, 0, 0 give place 1, and 1,
// 1, 1 give place 0.
int leastUsedMarkerPlace(void) {
  int best = 0;
  for (int i = 1; i < kMrkWindowPlaces; i++)
    if (gMrkPlaceCounts[i] < gMrkPlaceCounts[best]) best = i;
  return best;
}

Rect portRect(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  GetWindowPortBounds(window, &r);
  return r;
}

/* The two layers of a window, each nil when it could not be made. */
WinBuffersRec *newMarkerLayers(WindowPtr window) {
  // The cleared block leaves both layers nil, so a layer that cannot be made simply stays nil
  // beside the other one. The caller owns the result; in a window record it is freed by
  // disposeWindowBuffers.
  WinBuffersRec *buffers = (WinBuffersRec *)NewPtrClear(sizeof(WinBuffersRec));
  if (!buffers) return nullptr;
  OffscreenLayerHandle layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->base = layer;
  layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->overlay = layer;
  return buffers;
}

// A layer's handle can exist while it has no world, so both are tested before anything is drawn
// into it or copied from it.
bool hasPixels(OffscreenLayerHandle layer) { return layer && (*layer)->world; }

/* The job list window grown or shrunk by its grow box: its list follows the new size. */
void growJobWindow(WindowPtr window, const EventRecord *event) {
  const Rect limits = gGrowLimits;
  // GrowWindow answers the new height in the high word and the width in the low word, or 0 when
  // the size did not change. For example, 0x02580320 is 600 high and 800 wide.
  const long size = GrowWindow(window, event->where, &limits);
  if (size == 0) return;
  SizeWindow(window, (short)(size & 0xFFFF), (short)(size >> 16), 1);
  if (gMrkJobWindowHooks.resized) gMrkJobWindowHooks.resized(window);
}

// Follows marker, pattern document and state one step at a time and answers nil at the first one
// missing, so callers can pass a nil marker straight from windowMarker.
MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

/* Makes the window's marker the current one; the drawing's scale follows it. */
void makeCurrent(WindowPtr window) {
  // A window that shows no marker still becomes gMarkerWindow, but then gCurMarker turns nil and
  // the scale keeps its last value.
  gMarkerWindow = window;
  gCurMarker = windowMarker(window);
  if (MrkStateRec *st = stateOf(gCurMarker)) gMarkerViewScale = st->scale;
}

/* The layers drawn where dirty: the base drawn into its world, copied into the overlay, the
   overlay drawn over it and copied to the screen. */
void redrawLayers(WindowPtr window) {
  // The overlay doubles as the place where the picture is put together, so without its pixels the
  // layers cannot be used at all. A missing base alone is less serious: its content is then drawn
  // directly where the copy would have gone.
  MrkWindowHandle rec = mrkWindowRec(window);
  WinBuffersRec *buffers = rec ? (*rec)->buffers : nullptr;
  Rect port = portRect(window);
  if (!buffers || !hasPixels(buffers->overlay)) {
    /* No layers: straight onto the screen. */
    SetPortWindowPort(window);
    // BeginUpdate limits the drawing to the update area and empties that area, so the same update
    // event does not come again. EndUpdate gives the window its normal visible region back.
    BeginUpdate(window);
    drawMarkerLayer(window, 0, 0);
    drawMarkerLayer(window, 0, 1);
    EndUpdate(window);
    return;
  }
  Rect global;
  getWindowGlobalRect(window, &global);
  Boolean mustDraw = 1;
  refreshOffscreenLayer(buffers->overlay, &global, &mustDraw);
  SetPortWindowPort(window);
  beginLayerUpdate(buffers->overlay, window);
  refreshOffscreenLayer(buffers->base, &global, &mustDraw);
  // Only the base can be skipped: when its refresh clears mustDraw, the picture it already holds
  // is copied again. The overlay's content is drawn on every pass, because the copy below covers
  // the whole port.
  if (mustDraw && hasPixels(buffers->base)) {
    beginLayerDrawing(buffers->base, window);
    drawMarkerLayer(window, 0, 0);
    endLayerDrawing(buffers->base);
  }
  if (hasPixels(buffers->base)) {
    // CopyBits tints what it copies with the port's foreground and background colours; black on
    // white leaves the pixels' own colours unchanged.
    ForeColor(blackColor);
    BackColor(whiteColor);
    GWorldPtr world = (*buffers->base)->world;
    // The pixels must stay where they are while CopyBits reads them, so they are locked for the
    // copy and unlocked straight after it.
    lockLayerPixels(world);
    GrafPtr current;
    // The copy goes to whichever port is current at this point, so a port switch added between
    // beginLayerUpdate and here would send it elsewhere.
    GetPort(&current);
    ClipRect(&port);
    CopyBits((const BitMap *)*GetGWorldPixMap(world), GetPortBitMapForCopyBits(current), &port, &port,
             srcCopy, nullptr);
    unlockLayerPixels(world);
    // Comes only after the base has been drawn if needed and copied, so the dirty area is not
    // dropped before it was used.
    validLayerRect(buffers->base, window, &port);
  } else {
    // Without a base world the base content goes straight into the port the overlay update set up,
    // still ahead of the overlay content so that it lies underneath.
    drawMarkerLayer(window, 0, 0);
  }
  drawMarkerLayer(window, 0, 1);
  endLayerUpdate(buffers->overlay, window);
}

/* The scroll bars and the grow box, over what the layers put on the screen. */
void drawMarkerBars(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  ScrollInfoRec *info = rec ? (*rec)->scroll : nullptr;
  if (!info) return;
  SetPortWindowPort(window);
  // The controls are placed in window coordinates, so a scrolled origin or a narrow clip left by
  // earlier drawing would shift them or cut them off.
  SetOrigin(0, 0);
  Rect port = portRect(window);
  ClipRect(&port);
  if (info->hBar) Draw1Control(info->hBar);
  if (info->vBar) Draw1Control(info->vBar);
  drawGrowBox(info, window);
}

// Stands in for the application's wait routine and lets the marker's windows have each event
// first. An event they take is turned into a null event and answered as 0, so the caller's loop
// sees an idle pass and does not handle it twice.
Boolean waitTakingMarkerEvents(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                               short tracking) {
  Boolean got = gWaitBefore(mask, event, sleep, mouseRgn, tracking);
  /* A tracker's own wait keeps its mouse-downs and mouse-ups; the mouse-up is still noted for
     the double-click test. */
  if (got && tracking && event->what == mouseUp) {
    isDoubleClick(event);
    return got;
  }
  if (got && !(tracking && event->what == mouseDown) && takeMarkerWindowEvent(event)) {
    event->what = nullEvent;
    return 0;
  }
  return got;
}

MrkDoc **frontMarkerOf(WindowPtr window) { return windowMarker(window); }

WinBuffersRec *layersOf(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec ? (*rec)->buffers : nullptr;
}

// A negative window kind marks a desk accessory, so that is settled before the record is looked
// up. A record's kind goes out as the same number, which means the menu's kind numbers have to
// agree with the kMrkWin values.
int windowKindOf(WindowPtr window) {
  if (!window) return kMrkKindNone;
  if (GetWindowKind(window) < 0) return kMrkKindDeskAcc;
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec ? (int)(*rec)->kind : (int)kMrkKindNone;
}

// Does nothing unless the marker's showMatch is set. It leaves showMatch as it is, and the port
// stays on the marker's window afterwards.
void eraseShownMeasureLine(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !(*(*doc)->options)->showMatch) return;
  WindowPtr w = findMarkerWindow(doc);
  if (w) SetPortWindowPort(w);
  drawMeasureLine(doc);
}

/* A mouse-down in one of the marker's windows: its content, grow, zoom and close boxes. */
int takeMarkerMouseDown(const EventRecord *event) {
  WindowPtr window = nullptr;
  const short part = FindWindow(event->where, &window);
  MrkWindowHandle rec = mrkWindowRec(window);
  /* A window behind the front one (a dialog's, say) is the shared loop's to bring forward. */
  if (!rec || window != FrontWindow()) return 0;
  const bool job = (*rec)->kind == kMrkWinJob;
  switch (part) {
    case inContent:
      // The job list gets the click whether or not its record is marked active, while a marker
      // window must be active first. The click counts as taken in both cases, so the shared loop
      // does not act on it.
      if (job) {
        if (gMrkJobWindowHooks.mouseDown) gMrkJobWindowHooks.mouseDown(window, event);
      } else if ((*rec)->active) {
        doMarkerClick(window, event);
      }
      return 1;
    case inGrow:
      if (job) growJobWindow(window, event);
      else growMarkerWindow(window, event);
      return 1;
    case inZoomIn:
    case inZoomOut: zoomBoxClick(window, event->where, part); return 1;
    case inGoAway:
      // TrackGoAway follows the mouse until it is released and answers true only if that happens
      // inside the box, so dragging off it cancels the close.
      if (TrackGoAway(window, event->where)) {
        // Closing runs as a named command instead of calling disposeMarkerWindow from here.
        // Holding Option closes all the marker windows.
        gMrkCmdHooks.run((event->modifiers & optionKey) ? "closeAllMrkWindows" : "closeMarkerWindow", 0);
      }
      return 1;
    // Other parts, such as the title bar, are left to the shared loop.
    default: return 0;
  }
}

/* A mouse-up over the job list window while it is in front: 1 when it took it. */
int takeJobWindowMouseUp(const EventRecord *event) {
  WindowPtr window = nullptr;
  if (FindWindow(event->where, &window) != inContent || window != FrontWindow()) return 0;
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || (*rec)->kind != kMrkWinJob || !gMrkJobWindowHooks.mouseUp) return 0;
  gMrkJobWindowHooks.mouseUp(window, event);
  return 1;
}

/* The window list submenu. */
MenuHandle windowListMenu(void) { return menuOfId(kMrkWindowListMenu); }

// Pascal strings: byte 0 is the length and the text follows. The match is byte for byte, so upper
// and lower case differ.
bool sameText(ConstStringPtr a, ConstStringPtr b) { return a[0] == b[0] && memcmp(a + 1, b + 1, a[0]) == 0; }

}  // namespace

// The order of the tests matters. The window must be known to be open before its kind is read, and
// the kind must be the marker's before the reference value is taken for a record handle, since
// other windows may keep something else there.
MrkWindowHandle mrkWindowRec(WindowPtr window) {
  if (!window || !isOpen(window) || GetWindowKind(window) != kMrkWindowKind) return nullptr;
  Handle h = reinterpret_cast<Handle>(GetWRefCon(window));
  return h && IsHandleValid(h) ? reinterpret_cast<MrkWindowHandle>(h) : nullptr;
}

MrkDoc **windowMarker(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec && (*rec)->kind == kMrkWinMarker ? (*rec)->marker : nullptr;
}

long runForEachPlacedMarkerWindow(long (*command)(void)) {
  long any = 0;
  // The marker, window and port are put back after each run, so the next pass and the caller start
  // from the same state. gMarkerViewScale is not switched, so a command that needs a window's
  // scale has to take it from that marker's state.
  MrkDoc **keptMarker = gCurMarker;
  WindowPtr keptWindow = gMarkerWindow;
  GrafPtr keptPort = nullptr;
  GetPort(&keptPort);
  // The next window is read from win after the command has run, so a command must not dispose the
  // window it is run for.
  for (WindowPtr win = FrontWindow(); win; win = GetNextWindow(win)) {
    MrkDoc **m = gMrkAppHooks.frontMarker ? gMrkAppHooks.frontMarker(win) : nullptr;
    if (!m || hasNoVisiblePieces(m)) continue;
    gCurMarker = m;
    gMarkerWindow = win;
    SetPortWindowPort(win);
    if (command()) any = 1;
    SetPort(keptPort);
    gCurMarker = keptMarker;
    gMarkerWindow = keptWindow;
  }
  return any;
}

MrkWindowHandle newMarkerWindowInfo(void) {
  // The cleared record is already valid for disposal: no scroll records, layers or table, not
  // active, and both saved views at zoom 0.
  MrkWindowHandle rec = (MrkWindowHandle)NewHandleClear(sizeof(MrkWindowRec));
  if (!rec) return nullptr;
  MrkDoc **doc = newMarkerDoc();
  if (!doc) {
    DisposeHandle((Handle)rec);
    return nullptr;
  }
  (*rec)->kind = kMrkWinMarker;
  (*rec)->marker = doc;
  gCurMarker = doc;
  return rec;
}

void disposeMarkerWindowInfo(MrkWindowHandle rec) {
  if (!rec) return;
  if (MrkDoc **doc = (*rec)->marker) {
    // Cleared before the marker goes, so nothing called during its disposal finds it as the
    // current one.
    if (gCurMarker == doc) gCurMarker = nullptr;
    disposeMarkerDoc(doc);
  }
  // The scroll records and layers are reached through the record, so the record itself has to be
  // disposed last.
  disposePtrIfAny((*rec)->scroll);
  disposePtrIfAny((*rec)->paletteScroll);
  disposeWindowBuffers((*rec)->buffers);
  DisposeHandle((Handle)rec);
}

WindowPtr newMarkerWindow(void) {
  const int place = leastUsedMarkerPlace();
  // Place 2, for example, gives top 40 + 32 = 72 and left 4 + 20 = 24, so the window runs to
  // bottom 672 and right 884.
  const short top = (short)(kFirstTop + 16 * place), left = (short)(kFirstLeft + 10 * place);
  Rect bounds = {top, left, (short)(top + kWinHeight), (short)(left + kWinWidth)};
  static const unsigned char kNoTitle[1] = {0};
  // Made invisible, so the title, scale and scroll bars can be set before the caller shows it.
  WindowPtr window = NewCWindow(nullptr, &bounds, kNoTitle, 0, zoomDocProc, kWindowInFront, 1, 0);
  if (!window) return nullptr;
  MrkDoc **before = gCurMarker;
  MrkWindowHandle rec = newMarkerWindowInfo();
  if (!rec) {
    DisposeWindow(window);
    gCurMarker = before;
    return nullptr;
  }
  (*rec)->place = place;
  // Nil is accepted here: the window then works without layers, and redrawLayers draws it directly
  // on the screen.
  WinBuffersRec *buffers = newMarkerLayers(window);
  (*rec)->buffers = buffers;
  // The window kind and the reference value must both be set before the layout and the windowMade
  // hook below, because mrkWindowRec does not recognise the window without them.
  SetWindowKind(window, kMrkWindowKind);
  SetWRefCon(window, reinterpret_cast<long>(rec));
  gMrkPlaceCounts[place]++;
  gMarkerWindow = window;
  layoutMarkerWindow(window);
  if (gMrkWindowFrameHooks.windowMade) gMrkWindowFrameHooks.windowMade(window);
  return window;
}

void disposeMarkerWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  // Both hooks run while the window, its record and its marker are still whole, so they can look
  // up whatever they have to release.
  if ((*rec)->kind == kMrkWinJob && gMrkJobWindowHooks.closing) gMrkJobWindowHooks.closing(window);
  if (gMrkWindowFrameHooks.windowGoing) gMrkWindowFrameHooks.windowGoing(window);
  dropMrkValueEntry(window);
  // The scroll record is freed with the window's record further down, so the global pointer to it
  // is dropped first.
  if (gCurScrollInfo && gCurScrollInfo == (*rec)->scroll) gCurScrollInfo = nullptr;
  const int32_t place = (*rec)->place;
  if (place >= 0 && place < kMrkWindowPlaces && gMrkPlaceCounts[place] > 0) gMrkPlaceCounts[place]--;
  if (gMarkerWindow == window) gMarkerWindow = nullptr;
  // From here on mrkWindowRec answers nil for the window, so nothing called while the record is
  // being disposed can reach it through the window.
  SetWRefCon(window, 0);
  disposeMarkerWindowInfo(rec);
  DisposeWindow(window);
}

// Takes only windows of kind 1. The marker shown before is not disposed, only separated from the
// window's scroll bars.
void setWindowMarker(WindowPtr window, MrkDoc **doc) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || (*rec)->kind != kMrkWinMarker) return;
  /* The window's scroll bars are the marker's from now on. */
  MrkStateRec *before = stateOf((*rec)->marker);
  ControlHandle hBar = before ? before->hScroll : nullptr, vBar = before ? before->vScroll : nullptr;
  // Two markers must not both hold the same controls, so the old one lets go first. When doc is
  // the marker already shown, its bars are left alone.
  if (before && (*rec)->marker != doc) before->hScroll = before->vScroll = nullptr;
  (*rec)->marker = doc;
  // If the window had no bars to hand over, the new marker keeps whatever it has instead of having
  // it overwritten with nil.
  if (MrkStateRec *now = stateOf(doc); now && (hBar || vBar)) {
    now->hScroll = hBar;
    now->vScroll = vBar;
  }
  // A window that is not current can change its marker without disturbing gCurMarker or the
  // drawing scale.
  if (gMarkerWindow == window) makeCurrent(window);
}

// The result goes into gMrkPanes, a single set shared by all windows. Code that reads a pane must
// therefore lay out its own window first, as the last layout may have been for another one.
void layoutMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Rect port = portRect(window);
  /* The band is as high as the marker's palette asks. */
  MrkDoc **doc = windowMarker(window);
  const short band = doc && (*doc)->options ? (short)(*(*doc)->options)->statusBase : (short)kMrkNoMarkerBand;
  layoutMarkerPanes(&port, band, gToolBarWidth, gToolBarHeight);
}

WindowPtr findMarkerWindow(MrkDoc **doc) {
  // windowMarker answers nil for each window without a marker, so without this test a nil doc
  // would match the first such window.
  if (!doc) return nullptr;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (windowMarker(w) == doc) return w;
  return nullptr;
}

int markerWindowTitle(StringPtr title) {
  title[0] = 0;
  if (!mrkWindowRec(gMarkerWindow)) return 0;
  GetWTitle(gMarkerWindow, title);
  return 1;
}

void invalMarkerLayers(WindowPtr window, const Rect *r, int which) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  WinBuffersRec *buffers = (*rec)->buffers;
  // With no layers to remember a dirty area, the request goes to the window's update area whatever
  // which says.
  if (!buffers) {
    InvalWindowRect(window, r);
    return;
  }
  // which is read bit by bit. A request for 1 only marks the base and brings no update event, so
  // it shows at the next update; 2 and 3 also add the rectangle to the update area.
  if (which & 1) addLayerDirtyRect(buffers->base, window, r);
  if (which & 2) {
    addLayerDirtyRect(buffers->overlay, window, r);
    InvalWindowRect(window, r);
  }
}

void invalMarkerContent(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  layoutMarkerWindow(window);
  invalMarkerLayers(window, &gMrkPanes[0], 3);
}

void validMarkerContent(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  layoutMarkerWindow(window);
  if (WinBuffersRec *buffers = (*rec)->buffers) {
    if (buffers->base) validLayerRect(buffers->base, window, &gMrkPanes[0]);
    if (buffers->overlay) validLayerRect(buffers->overlay, window, &gMrkPanes[0]);
  }
  // Removing the pane from the update area as well keeps an update event from drawing again what
  // has just been marked as drawn.
  ValidWindowRect(window, &gMrkPanes[0]);
}

void invalMarkerPane(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  layoutMarkerWindow(window);
  // Works on a copy, so the shared pane rectangle keeps its true size.
  Rect pane = gMrkPanes[0];
  pane.right = (short)(pane.right + 20);
  pane.bottom = (short)(pane.bottom + 20);
  invalMarkerLayers(window, &pane, 3);
  const Rect port = portRect(window);
  // In a port 860 wide and 600 high with its corner at 0, 0, this is the box from left 0 to 50 and
  // top 580 to 600.
  const Rect corner = {(short)(port.bottom - 20), port.left, port.bottom, (short)(port.left + 50)};
  invalMarkerLayers(window, &corner, 3);
}

void invalEndLine(WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  if (!doc || ((*(*doc)->options)->flags & kMrkOptEndLineOff)) return;
  MrkStateRec *st = stateOf(doc);
  int32_t h = 0, v = 0;
  getMarkerOrigin(window, &h, &v);
  MrkDoc **saved = gCurMarker;
  // markerUsedLength takes no argument and measures the current marker, so doc is made current
  // just for the call.
  gCurMarker = doc;
  // The position is scaled, then shifted by the scroll origin. With a used length of 100, a scale
  // of 2.5 and h at 40, x is 250 and the strip runs from 210 to 212.
  const int32_t x = roundHalfAway(markerUsedLength() * st->scale);
  gCurMarker = saved;
  layoutMarkerWindow(window);
  const Rect &pane = gMrkPanes[0];
  Rect strip = {pane.top, (short)(x - h), pane.bottom, (short)(x - h + 2)};
  invalMarkerLayers(window, &strip, 3);
}

// A window without a marker reads as unchanged, since windowMarker and stateOf both pass nil
// along.
int isMarkerDirty(WindowPtr window) {
  MrkStateRec *st = stateOf(windowMarker(window));
  return st && (st->flags & kMrkStateDirty) ? 1 : 0;
}

void setMarkerDirty(WindowPtr window) {
  MrkStateRec *st = stateOf(windowMarker(window));
  if (!st) return;
  /* The marker's autosave reads the same bit as its changed-since-autosave mark. */
  st->flags |= kMrkStateDirty;
}

void clearMarkerDirty(WindowPtr window) {
  // Clears just this bit; the other flags in the state keep their values.
  if (MrkStateRec *st = stateOf(windowMarker(window))) st->flags &= (uint8_t)~kMrkStateDirty;
}

void invalMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Rect port = portRect(window);
  invalMarkerLayers(window, &port, 3);
}

// Marks the whole port dirty and draws it in the same call, without waiting for an update event.
void redrawMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  invalMarkerWindow(window);
  updateMarkerWindow(window, 3);
}

void drawMarkerLayer(WindowPtr window, long, int layer) {
  // The window supplies only the size and the hook's argument. The drawing goes into whatever port
  // is current, which may be a layer's world or the screen.
  Rect port = portRect(window);
  SetOrigin(0, 0);
  ClipRect(&port);
  /* A layer's world starts with whatever pen it was left with: the drawing expects the plain one. */
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
  if (layer == 0) {
    drawMarkerBase();
    if (gMrkWindowFrameHooks.drawFrame) {
      // The frame is drawn in window coordinates, so the origin and clip are set again in case the
      // base drawing moved them.
      SetOrigin(0, 0);
      ClipRect(&port);
      gMrkWindowFrameHooks.drawFrame(window);
    }
  } else {
    drawMarkerOverlay();
  }
  SetOrigin(0, 0);
  ClipRect(&port);
}

// Sends the update to the routine for the record's kind. A window without a marker record is
// handed back untouched.
WindowPtr updateOwnWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return window;
  if ((*rec)->kind == kMrkWinMarker || (*rec)->kind == kMrkWinTable) {
    updateMarkerWindow(window, 0);
  } else if ((*rec)->kind == kMrkWinJob && gMrkJobWindowHooks.update) {
    gMrkJobWindowHooks.update(window);
  } else {
    /* Nothing of the marker's draws it: validated so the update does not come back. */
    BeginUpdate(window);
    EndUpdate(window);
  }
  return window;
}

void toolBarDoubleClick(Point, int pane) {
  if (pane == 4) toolDoubleClick();
}

// The click passes a fixed series of tests: busy marker, queued marker, palette scroll bars,
// marker scroll bars, area outside the panes, open value entry, and at last the pane itself. Each
// test that takes the click ends the routine, so moving one changes who gets it.
void doMarkerClick(WindowPtr window, const EventRecord *event) {
  MrkDoc **doc = windowMarker(window);
  if (!doc) return;
  GrafPtr saved;
  // Each return below puts this port back, and a new early return has to do the same.
  GetPort(&saved);
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Point p = event->where;
  // The origin was set to 0, 0 above so that the local point is in the same coordinates as the
  // pane rectangles.
  GlobalToLocal(&p);
  layoutMarkerWindow(window);
  /* A marker the nesting works on only takes the restart request. */
  if (gMrkAppHooks.isMarkerBusy(doc)) {
    if (markerPaneAt(p) == 2) (*doc)->restartRequest = 1;
    else SysBeep(10);
    SetPort(saved);
    return;
  }
  // A queued marker takes no click at all; unlike a busy one, it beeps in pane 2 as well.
  if (gMrkAppHooks.findQueuedNestJob(doc)) {
    SysBeep(10);
    SetPort(saved);
    return;
  }
  if (gMrkWindowFrameHooks.paletteScrollClick && gMrkWindowFrameHooks.paletteScrollClick(window, p)) {
    SetPort(saved);
    return;
  }
  drawMeasureLine(doc);
  if (markerScrollBarClick(window, p)) {
    SetPort(saved);
    return;
  }
  MrkStateRec *st = stateOf(doc);
  const int pane = markerPaneAt(p);
  if (pane < 0) {
    // A click outside the panes calls drawMeasureLine a second time and leaves showMatch set as it
    // was, whereas a click in a pane goes on to clear showMatch.
    drawMeasureLine(doc);
    if (p.h < gMrkPanes[3].right && st->word2 == kValueEntryMode) {
      gMrkViewHooks.finishValueEntry();
      updateMarkerWindow(window, 0);
    }
    SetPort(saved);
    return;
  }
  (*(*doc)->options)->showMatch = 0;
  // While a value is being typed, a click in another pane only ends the entry. It is used up here
  // and does not also act on that pane.
  if (st->word2 == kValueEntryMode && pane != 3) {
    gMrkViewHooks.finishValueEntry();
    updateMarkerWindow(window, 0);
    SetPort(saved);
    return;
  }
  EventRecord at = *event;
  // The event belongs to the caller and is const, so the local point goes into a copy for the
  // value box. The double-click test below still gets the original event with its global point.
  at.where = p;
  const Boolean twice = isDoubleClick(event);
  if (twice) toolBarDoubleClick(p, pane);
  const int16_t mods = (int16_t)event->modifiers;
  switch (pane) {
    case 0: clickWithTool(p, mods); break;
    case 1:
      if (gMrkWindowFrameHooks.paletteClick) gMrkWindowFrameHooks.paletteClick(p, mods, twice);
      break;
    case 2: setMarkerTool(kToolZoom); break;
    case 3: clickValueBox(&at); break;
    case 4:
      // The second click of a pair has already gone to toolBarDoubleClick, so the palette must not
      // take it as another single click.
      if (!twice) clickToolPalette(p);
      break;
    case 5:
      if (gMrkWindowFrameHooks.paletteDividerClick) gMrkWindowFrameHooks.paletteDividerClick(p, mods);
      break;
    default: break;
  }
  SetPort(saved);
}

/* ---------------------------------------------------------------- the window list */

void addWindowMenuName(ConstStringPtr name) {
  MenuHandle menu = windowListMenu();
  if (!menu) return;
  static const unsigned char kPlaceholder[2] = {1, 'a'};
  // InsertMenuItem gives some characters in its text a special meaning, while SetMenuItemText
  // takes the text as it is. The item therefore goes in with a plain placeholder and gets the
  // title afterwards. Inserting after item 0 makes it item 1.
  InsertMenuItem(menu, kPlaceholder, 0);
  SetMenuItemText(menu, 1, name);
  checkOnlyWindowItem(name);
}

void removeWindowMenuName(ConstStringPtr name) {
  MenuHandle menu = windowListMenu();
  // Takes out one item only, the first with that text. Without a menu or a match the answer is 0
  // and nothing is deleted.
  const short item = findWindowMenuName(name);
  if (menu && item > 0) DeleteMenuItem(menu, item);
}

short findWindowMenuName(ConstStringPtr name) {
  MenuHandle menu = windowListMenu();
  if (!menu) return 0;
  const short n = CountMItems(menu);
  for (short i = 1; i <= n; i++) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    if (sameText(text, name)) return i;
  }
  return 0;
}

void checkOnlyWindowItem(ConstStringPtr name) {
  MenuHandle menu = windowListMenu();
  if (!menu) return;
  // Items count from 1, so a name that is not found gives 0 and the loop leaves each item
  // unchecked. Of several items with the same title, only the first is checked.
  const short n = CountMItems(menu), item = findWindowMenuName(name);
  for (short i = 1; i <= n; i++) CheckItem(menu, i, i == item);
}

void selectWindowMenuName(short item) {
  MenuHandle menu = windowListMenu();
  if (!menu || item < 1 || item > CountMItems(menu)) return;
  Str255 text, frontTitle;
  GetMenuItemText(menu, item, text);
  WindowPtr front = FrontWindow();
  frontTitle[0] = 0;
  if (front) GetWTitle(front, frontTitle);
  if (front && sameText(text, frontTitle)) return;
  // The check mark is moved here at once. When the chosen marker window is activated,
  // checkOnlyWindowItem sets it again from the title.
  CheckItem(menu, item, 1);
  if (const short frontItem = front ? findWindowMenuName(frontTitle) : 0) CheckItem(menu, frontItem, 0);
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    Str255 title;
    GetWTitle(w, title);
    // Menu items keep no window pointer, so the window is found by comparing titles, starting from
    // the front of the window list.
    if (sameText(title, text)) {
      SelectWindow(w);
      return;
    }
  }
}

void addMarkerWindowMenuItem(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Str255 title;
  GetWTitle(window, title);
  addWindowMenuName(title);
}

void removeMarkerWindowMenuItem(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Str255 title;
  // The item is looked up by the title the window has now, so a window that is renamed needs its
  // old name taken out of the menu before the title changes.
  GetWTitle(window, title);
  removeWindowMenuName(title);
}

long newUntitledMarkerWindow(void) {
  WindowPtr window = newMarkerWindow();
  if (!window) return 0;
  Str255 title;
  // The title has to be set before addMarkerWindowMenuItem below, which reads it back from the
  // window.
  nextUntitledTitle(title);
  SetWTitle(window, title);
  MrkDoc **doc = windowMarker(window);
  /* The marker was made before its window had its title, so it took the title of the window
     in front then; an untitled marker has no file name (its window's title stands for it). */
  if (doc && (*doc)->patDoc) setFileInfoName(&(*(*doc)->patDoc)->fileInfo, (ConstStringPtr) "");
  // The scale is worked out before it is copied to gMarkerViewScale. newMarkerWindow made the
  // marker current but did not touch the drawing scale.
  calcMarkerScale(doc);
  gMarkerViewScale = stateOf(doc)->scale;
  initMarkerScroll(window);
  SelectWindow(window);
  ShowWindow(window);
  addMarkerWindowMenuItem(window);
  gUntitledCount++;
  return 1;
}

void updateMarkerWindow(WindowPtr window, int) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || (*rec)->kind != kMrkWinMarker) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  // Window, marker and scale are saved together because makeCurrent can change all three, and an
  // update may be for a window that is not the current one.
  WindowPtr previous = gMarkerWindow;
  MrkDoc **previousMarker = gCurMarker;
  const double previousScale = gMarkerViewScale;
  makeCurrent(window);
  layoutMarkerWindow(window);
  // Normally the whole marker pane is marked, so it is redrawn even if nothing else was dirty.
  // When noRedraw answers nonzero, only what was already dirty is drawn.
  if (!gMrkWindowFrameHooks.noRedraw || !gMrkWindowFrameHooks.noRedraw()) invalMarkerContent(window);
  redrawLayers(window);
  /* The layers are copied over the whole port: the controls go on top again, then the
     marker's scroll bars and grow box. */
  DrawControls(window);
  drawMarkerBars(window);
  drawMrkValueEntry(window);
  gMarkerWindow = previous;
  gCurMarker = previousMarker;
  gMarkerViewScale = previousScale;
  // The panes are shared and now describe the window just drawn, so they are laid out again for
  // the window that becomes current once more.
  if (previous && previous != window) layoutMarkerWindow(previous);
  SetPort(savedPort);
  setLayerOption(kLayerOptionResized, 0);
  /* A marker read from its file checks its source files once its window has been drawn. */
  MrkDoc **doc = (*rec)->marker;
  // Runs after the previous window and marker are back, so the hook gets its marker as an argument
  // and cannot count on gCurMarker. The flag is only tested here, not cleared.
  if (doc && (*doc)->options && ((*(*doc)->options)->flags & kMrkOptSourcesPending))
    gWarnSourcesChangedHook(doc);
}

// Only a window of kind 1 becomes the current marker window; activating another kind leaves
// gMarkerWindow and gCurMarker alone. The active mark set here is what lets content clicks through
// in takeMarkerMouseDown.
void activateMrkWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  SetPortWindowPort(window);
  if ((*rec)->kind == kMrkWinMarker) {
    drawGrowBox((*rec)->scroll, window);
    activateScrollBars((*rec)->paletteScroll);
    activateScrollBars((*rec)->scroll);
    makeCurrent(window);
    layoutMarkerWindow(window);
    Str255 title;
    GetWTitle(window, title);
    checkOnlyWindowItem(title);
    (*rec)->active = 1;
    /* Back from the background: the whole window is drawn again. */
    if (gResumeRedraw) {
      // Only adds to the dirty areas; the drawing follows with the update event. The flag is
      // cleared so the next ordinary activation does not redraw everything.
      invalMarkerWindow(window);
      gResumeRedraw = 0;
    }
    return;
  } else if ((*rec)->kind == kMrkWinOther) {
    layoutMarkerWindow(window);
    drawGrowBox((*rec)->scroll, window);
  }
  (*rec)->active = 1;
}

void deactivateMrkWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  // A window that is already inactive is left alone, so being told twice, by a suspend and by an
  // activate event, has no further effect.
  if (!rec || !(*rec)->active) return;
  if ((*rec)->kind == kMrkWinMarker) {
    /* A value being typed is taken as it stands when the window goes to the back. */
    finishMrkValueEntry();
    drawGrowBox((*rec)->scroll, window);
    deactivateScrollBars((*rec)->paletteScroll);
    deactivateScrollBars((*rec)->scroll);
  } else if ((*rec)->kind == kMrkWinOther) {
    drawGrowBox((*rec)->scroll, window);
  }
  (*rec)->active = 0;
}

void setControlFont(ControlHandle control, short font, short size) {
  // The font and size are set in the port only long enough to be read back, and the saved state
  // then returns the port to what it was.
  TextState saved;
  GetPortTextState(&saved);
  TextFont(font);
  TextSize(size);
  /* The control takes the port's font as the port now has it. */
  TextState now;
  GetPortTextState(&now);
  if (control) SetControlTextFont(control, now.txFont, now.txSize);
  SetPortTextState(&saved);
}

long childWindowQuery(short, long *) { return 0; }

// A message of 0x01000001 activates the front marker window and 0x01000000 deactivates it.
// Operating-system events with another top byte, and a front window that is not the marker's, are
// ignored.
void resumeMarkerWindow(const EventRecord *event) {
  /* The operating-system event of the suspend and resume: 1 in the top byte, bit 0 set on
     resume. */
  if (event->what != osEvt || (event->message >> 24) != 1) return;
  WindowPtr front = FrontWindow();
  if (!mrkWindowRec(front)) return;
  if (event->message & 1) activateMrkWindow(front);
  else deactivateMrkWindow(front);
}

// Mouse events are dealt with first because they find their window from the mouse position. Update
// and activate events name theirs, and those for windows without a marker record answer 0 and go
// on to the shared routing.
int takeMarkerWindowEvent(const EventRecord *event) {
  if (event->what == mouseUp) {
    /* Kept for the double-click test of the next click; the event goes on unless the job list
       window takes it. */
    isDoubleClick(event);
    return takeJobWindowMouseUp(event);
  }
  if (event->what == mouseDown) return takeMarkerMouseDown(event);
  if (event->what != updateEvt && event->what != activateEvt) return 0;
  WindowPtr window = GetEventWindow(event);
  if (!mrkWindowRec(window)) return 0;
  if (event->what == updateEvt) updateOwnWindow(window);
  else if (event->modifiers & activeFlag) activateMrkWindow(window);
  else deactivateMrkWindow(window);
  return 1;
}

namespace {
/* An update of a window behind an alert, a dialog or a file dialog: the marker's windows draw
   themselves, the shared ones (help) by their type; what the dialog covered does not stay a
   white hole. */
void updateWindowUnderDialog(WindowPtr window) {
  if (mrkWindowRec(window)) updateOwnWindow(window);
  else updateWindowByType(window);
}
}  // namespace

void installMarkerWindows(void) {
  gUpdateOwnWindow = updateWindowUnderDialog;
  /* The pieces' numbers on the marker read as their cut labels: letters with the letters
     setting. */
  gMrkDrawHooks.formatInstanceNumber = [](int32_t n, char *out, int outSize) {
    // The label comes back as a Pascal string with its length in byte 0 and no closing zero, so
    // the length is passed to snprintf. A label too long for out is cut to outSize - 1 characters.
    Str255 text;
    bundleNumberText(n, text);
    snprintf(out, (size_t)outSize, "%.*s", (int)text[0], (const char *)text + 1);
  };
  // runForEachPlacedMarkerWindow finds each window's marker through this hook and passes over all
  // windows while it is nil.
  gMrkAppHooks.frontMarker = frontMarkerOf;
  gMrkShellHooks.markerWindowTitle = markerWindowTitle;
  gMrkShellHooks.findMarkerWindow = findMarkerWindow;
  gMrkShellHooks.invalMarkerContent = invalMarkerContent;
  gMrkAppHooks.newUntitledMrkWindow = [] { newUntitledMarkerWindow(); };
  gMrkMenuHooks.windowKind = windowKindOf;
  /* The shared redraw requests (a piece, the selection) reach the marker window's layers. */
  gOwnWindowBuffersHook = layersOf;
  gMrkMenuHooks.setMarkerDirty = setMarkerDirty;
  gMrkMenuHooks.eraseMeasureLine = eraseShownMeasureLine;
  gMrkMenuHooks.selectWindowListItem = selectWindowMenuName;
  gRefreshHooks.advanceBusyCursor = stepBusyCursor;
  // The test keeps a second call from saving waitTakingMarkerEvents as its own predecessor, which
  // would make it call itself without end.
  if (gAppHooks.waitEvent != waitTakingMarkerEvents) {
    gWaitBefore = gAppHooks.waitEvent;
    gAppHooks.waitEvent = waitTakingMarkerEvents;
  }
}
