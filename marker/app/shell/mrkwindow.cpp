/*
 * mrkwindow.cpp: the marker windows from creation to disposal, their current-marker switch,
 * redraw requests and the update through two layers (see mrkwindow.h).
 */
#include "marker/app/shell/mrkwindow.h"

#include <string.h>

#include "marker/app/draw/mrkdraw.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "shell/app/apphooks.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

int32_t gMrkPlaceCounts[kMrkWindowPlaces] = {0, 0, 0};
MrkWindowFrameHooks gMrkWindowFrameHooks = {nullptr, nullptr, nullptr, nullptr};

namespace {

/* Where the first window opens, and its size; the other places lie 10 right and 16 down each. */
constexpr short kFirstTop = 40, kFirstLeft = 4, kWinWidth = 860, kWinHeight = 600;

Boolean (*gWaitBefore)(EventMask, EventRecord *, uint32_t, RgnHandle, short) = nullptr;

bool isOpen(WindowPtr window) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return true;
  return false;
}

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
  WinBuffersRec *buffers = (WinBuffersRec *)NewPtrClear(sizeof(WinBuffersRec));
  if (!buffers) return nullptr;
  OffscreenLayerHandle layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->base = layer;
  layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->overlay = layer;
  return buffers;
}

bool hasPixels(OffscreenLayerHandle layer) { return layer && (*layer)->world; }

/* Makes the window's marker the current one. */
void makeCurrent(WindowPtr window) {
  gMarkerWindow = window;
  gCurMarker = windowMarker(window);
}

/* The layers drawn where dirty: the base drawn into its world, copied into the overlay, the
   overlay drawn over it and copied to the screen. */
void redrawLayers(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  WinBuffersRec *buffers = rec ? (*rec)->buffers : nullptr;
  Rect port = portRect(window);
  if (!buffers || !hasPixels(buffers->overlay)) {
    /* No layers: straight onto the screen. */
    SetPortWindowPort(window);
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
  if (mustDraw && hasPixels(buffers->base)) {
    beginLayerDrawing(buffers->base, window);
    drawMarkerLayer(window, 0, 0);
    endLayerDrawing(buffers->base);
  }
  if (hasPixels(buffers->base)) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    GWorldPtr world = (*buffers->base)->world;
    lockLayerPixels(world);
    GrafPtr current;
    GetPort(&current);
    ClipRect(&port);
    CopyBits((const BitMap *)*GetGWorldPixMap(world), GetPortBitMapForCopyBits(current), &port, &port,
             srcCopy, nullptr);
    unlockLayerPixels(world);
    validLayerRect(buffers->base, window, &port);
  } else {
    drawMarkerLayer(window, 0, 0);
  }
  drawMarkerLayer(window, 0, 1);
  endLayerUpdate(buffers->overlay, window);
}

Boolean waitTakingMarkerEvents(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                               short tracking) {
  Boolean got = gWaitBefore(mask, event, sleep, mouseRgn, tracking);
  /* A tracker's own wait keeps its mouse-downs. */
  if (got && !(tracking && event->what == mouseDown) && takeMarkerWindowEvent(event)) {
    event->what = nullEvent;
    return 0;
  }
  return got;
}

MrkDoc **frontMarkerOf(WindowPtr window) { return windowMarker(window); }

}  // namespace

MrkWindowHandle mrkWindowRec(WindowPtr window) {
  if (!window || !isOpen(window) || GetWindowKind(window) != kMrkWindowKind) return nullptr;
  Handle h = reinterpret_cast<Handle>(GetWRefCon(window));
  return h && IsHandleValid(h) ? reinterpret_cast<MrkWindowHandle>(h) : nullptr;
}

MrkDoc **windowMarker(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec && (*rec)->kind == kMrkWinMarker ? (*rec)->marker : nullptr;
}

MrkWindowHandle newMarkerWindowInfo(void) {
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
    if (gCurMarker == doc) gCurMarker = nullptr;
    disposeMarkerDoc(doc);
  }
  disposePtrIfAny((*rec)->scroll);
  disposePtrIfAny((*rec)->paletteScroll);
  disposeWindowBuffers((*rec)->buffers);
  DisposeHandle((Handle)rec);
}

WindowPtr newMarkerWindow(void) {
  const int place = leastUsedMarkerPlace();
  const short top = (short)(kFirstTop + 16 * place), left = (short)(kFirstLeft + 10 * place);
  Rect bounds = {top, left, (short)(top + kWinHeight), (short)(left + kWinWidth)};
  static const unsigned char kNoTitle[1] = {0};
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
  WinBuffersRec *buffers = newMarkerLayers(window);
  (*rec)->buffers = buffers;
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
  if (gMrkWindowFrameHooks.windowGoing) gMrkWindowFrameHooks.windowGoing(window);
  const int32_t place = (*rec)->place;
  if (place >= 0 && place < kMrkWindowPlaces && gMrkPlaceCounts[place] > 0) gMrkPlaceCounts[place]--;
  if (gMarkerWindow == window) gMarkerWindow = nullptr;
  SetWRefCon(window, 0);
  disposeMarkerWindowInfo(rec);
  DisposeWindow(window);
}

void setWindowMarker(WindowPtr window, MrkDoc **doc) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || (*rec)->kind != kMrkWinMarker) return;
  (*rec)->marker = doc;
  if (gMarkerWindow == window) gCurMarker = doc;
}

void layoutMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Rect port = portRect(window);
  /* The band is as high as the marker's palette asks. */
  MrkDoc **doc = windowMarker(window);
  const short band = doc && (*doc)->options ? (short)(*(*doc)->options)->statusBase : (short)kMrkNoMarkerBand;
  layoutMarkerPanes(&port, band, gToolBarWidth, gToolBarHeight);
}

WindowPtr findMarkerWindow(MrkDoc **doc) {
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
  if (!buffers) {
    InvalWindowRect(window, r);
    return;
  }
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

void invalMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  Rect port = portRect(window);
  invalMarkerLayers(window, &port, 3);
}

void redrawMarkerWindow(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  invalMarkerWindow(window);
  updateMarkerWindow(window, 3);
}

void drawMarkerLayer(WindowPtr window, long, int layer) {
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

void updateMarkerWindow(WindowPtr window, int) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || (*rec)->kind != kMrkWinMarker) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  WindowPtr previous = gMarkerWindow;
  MrkDoc **previousMarker = gCurMarker;
  makeCurrent(window);
  layoutMarkerWindow(window);
  invalMarkerContent(window);
  redrawLayers(window);
  /* The layers are copied over the whole port: the controls go on top again. */
  DrawControls(window);
  gMarkerWindow = previous;
  gCurMarker = previousMarker;
  if (previous && previous != window) layoutMarkerWindow(previous);
  SetPort(savedPort);
}

void activateMrkWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  SetPortWindowPort(window);
  if ((*rec)->kind == kMrkWinMarker) {
    makeCurrent(window);
    layoutMarkerWindow(window);
  }
  (*rec)->active = 1;
}

void deactivateMrkWindow(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (rec) (*rec)->active = 0;
}

int takeMarkerWindowEvent(const EventRecord *event) {
  if (event->what == mouseDown && gMrkWindowFrameHooks.contentClick) {
    WindowPtr window = nullptr;
    if (FindWindow(event->where, &window) != inContent || window != FrontWindow() ||
        !windowMarker(window))
      return 0;
    gMrkWindowFrameHooks.contentClick(window, event);
    return 1;
  }
  if (event->what != updateEvt && event->what != activateEvt) return 0;
  WindowPtr window = GetEventWindow(event);
  if (!mrkWindowRec(window)) return 0;
  if (event->what == updateEvt) updateMarkerWindow(window, 0);
  else if (event->modifiers & activeFlag) activateMrkWindow(window);
  else deactivateMrkWindow(window);
  return 1;
}

void installMarkerWindows(void) {
  gMrkAppHooks.frontMarker = frontMarkerOf;
  gMrkShellHooks.markerWindowTitle = markerWindowTitle;
  gMrkShellHooks.findMarkerWindow = findMarkerWindow;
  gMrkShellHooks.invalMarkerContent = invalMarkerContent;
  if (gAppHooks.waitEvent != waitTakingMarkerEvents) {
    gWaitBefore = gAppHooks.waitEvent;
    gAppHooks.waitEvent = waitTakingMarkerEvents;
  }
}
