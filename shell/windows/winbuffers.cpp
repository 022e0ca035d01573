/*
 * winbuffers.cpp: drawing through offscreen layers (see winbuffers.h).
 */
#include "shell/windows/winbuffers.h"

#include "output/draw/drawglobals.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

namespace {

/* The rectangle moved so its top-left is (0, 0): a layer's worlds use the window's own
   coordinates, whatever the window's place on the screen. */
Rect atOrigin(const Rect &global) {
  // A window at {50, 100, 350, 500} gives {0, 0, 300, 400}: the size is kept and the place
  // dropped.
  return Rect{0, 0, (short)(global.bottom - global.top), (short)(global.right - global.left)};
}

bool hasPixels(OffscreenLayerHandle layer) { return layer && (*layer)->world; }

void setWindowBackground(void) {
  if (gWindowBackOn) RGBBackColor(&gWindowBackColor);
  else BackColor(whiteColor);
}

void addToDirty(OffscreenLayerHandle layer, RgnHandle rgn) {
  if (layer && (*layer)->dirty && rgn) UnionRgn((*layer)->dirty, rgn, (*layer)->dirty);
}

// The window is invalidated by the region's bounding box, so two small areas far apart also redraw
// what lies between them. A layer's dirty region, in contrast, takes the exact shape.
void invalRgnBounds(WindowPtr window, RgnHandle rgn) {
  if (!window || !rgn || EmptyRgn(rgn)) return;
  Rect b;
  GetRegionBounds(rgn, &b);
  InvalWindowRect(window, &b);
}

} // namespace

WinBuffersRec *(*gOwnWindowBuffersHook)(WindowPtr window) = nullptr;

// A window without an info record can still have layers through the hook. The result may be null,
// and callers then either fall back to the window or do nothing.
WinBuffersRec *windowBuffersOf(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (info) return (*info)->buffers;
  return gOwnWindowBuffersHook ? gOwnWindowBuffersHook(window) : nullptr;
}

void getWindowGlobalRect(WindowPtr window, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  if (window) GetWindowContentRect(window, out);
}

// On failure *out stays null and whatever was already allocated is released. The dirty region is
// asked for only once the world exists, so a null region with err at noErr means memory ran out
// there.
OSErr newOffscreenLayer(const Rect *global, OffscreenLayerHandle *out) {
  *out = nullptr;
  OffscreenLayerHandle layer = (OffscreenLayerHandle)NewHandleClear(sizeof(OffscreenLayerRec));
  if (!layer) return memFullErr;
  Rect r = atOrigin(*global);
  GWorldPtr world = nullptr;
  OSErr err = NewGWorld(&world, 0, &r, nullptr, nullptr, 0);
  RgnHandle dirty = err == noErr ? NewRgn() : nullptr;
  if (err != noErr || !dirty) {
    DisposeGWorld(world);
    DisposeHandle((Handle)layer);
    return err != noErr ? err : (OSErr)memFullErr;
  }
  GetPortVisibleRegion(tbWorldPort(world), dirty);  /* a new layer is dirty all over */
  (*layer)->world = world;
  (*layer)->dirty = dirty;
  *out = layer;
  return noErr;
}

OSErr newWindowLayer(WindowPtr window, OffscreenLayerHandle *out) {
  Rect global;
  getWindowGlobalRect(window, &global);
  return newOffscreenLayer(&global, out);
}

void newWindowBuffers(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  if (!info) return;
  WinBuffersRec *buffers = (WinBuffersRec *)NewPtrClear(sizeof(WinBuffersRec));
  if (allocFailed(buffers)) return;
  // The record was allocated cleared, so a layer that can't be made stays null and the record is
  // installed all the same; the drawing functions skip such a layer.
  OffscreenLayerHandle layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->overlay = layer;
  layer = nullptr;
  if (newWindowLayer(window, &layer) == noErr) buffers->base = layer;
  // The old layers go only after the new record exists, so a failed record allocation leaves the
  // window with the ones it had.
  disposeWindowBuffers((*info)->buffers);
  (*info)->buffers = buffers;
}

void addLayerDirtyRect(OffscreenLayerHandle layer, WindowPtr, const Rect *r) {
  if (!layer || !(*layer)->dirty || !r || EmptyRect(r)) return;
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return;
  RectRgn(rgn, r);
  addToDirty(layer, rgn);
  DisposeRgn(rgn);
}

void addLayerDirtyRgn(OffscreenLayerHandle layer, WindowPtr, RgnHandle rgn) { addToDirty(layer, rgn); }

// Without a layer nothing happens, not even to the window. invalWindowBuffers differs: it falls
// back to the window when there are no layers.
void invalLayerRect(OffscreenLayerHandle layer, WindowPtr window, const Rect *r) {
  if (!layer) return;
  addLayerDirtyRect(layer, window, r);
  if (window && r) InvalWindowRect(window, r);
}

void invalLayerRgn(OffscreenLayerHandle layer, WindowPtr window, RgnHandle rgn) {
  if (!layer) return;
  addToDirty(layer, rgn);
  invalRgnBounds(window, rgn);
}

void validLayerRect(OffscreenLayerHandle layer, WindowPtr window, const Rect *r) {
  if (!layer || !r) return;
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return;
  RectRgn(rgn, r);
  validLayerRgn(layer, window, rgn);
  DisposeRgn(rgn);
}

void validLayerRgn(OffscreenLayerHandle layer, WindowPtr window, RgnHandle rgn) {
  if (!layer || !rgn) return;
  if ((*layer)->dirty) DiffRgn((*layer)->dirty, rgn, (*layer)->dirty);
  if (window) {
    Rect b;
    GetRegionBounds(rgn, &b);
    ValidWindowRect(window, &b);
  }
}

// Bit 1 of which marks the base, bit 2 the overlay and the window. A value of 1 therefore queues
// no update by itself, and the base is redrawn when the window next updates; 3 does both. Without
// layers the window is invalidated whatever which says.
void invalWindowBuffers(WindowPtr window, Rect r, int which) {
  WinBuffersRec *buffers = windowBuffersOf(window);
  if (!buffers) {
    InvalWindowRect(window, &r);
    return;
  }
  if (which & 1) addLayerDirtyRect(buffers->base, window, &r);
  if (which & 2) {
    addLayerDirtyRect(buffers->overlay, window, &r);
    InvalWindowRect(window, &r);
  }
}

void invalWindowBuffersRgn(WindowPtr window, RgnHandle rgn, int which) {
  WinBuffersRec *buffers = windowBuffersOf(window);
  if (!buffers) {
    invalRgnBounds(window, rgn);
    return;
  }
  if (which & 1) addToDirty(buffers->base, rgn);
  if (which & 2) {
    addToDirty(buffers->overlay, rgn);
    invalRgnBounds(window, rgn);
  }
}

// Like invalWindowBuffers, but with layers present no update is queued, so this suits a caller
// that gets the window redrawn by other means.
void markWindowBuffersDirty(WindowPtr window, Rect r, int which) {
  WinBuffersRec *buffers = windowBuffersOf(window);
  if (!buffers) {
    InvalWindowRect(window, &r);
    return;
  }
  if (which & 1) addLayerDirtyRect(buffers->base, window, &r);
  if (which & 2) addLayerDirtyRect(buffers->overlay, window, &r);
}

// Moves the layer's pixels in its own port, with the origin at 0, 0 and the clip opened to the
// whole world so that neither cuts the move short. What the move uncovers joins the dirty region:
// dv = -40 leaves the bottom 40 rows of r to be drawn. If no region can be allocated, nothing
// moves.
void scrollLayerPixels(OffscreenLayerHandle layer, const Rect *r, short dh, short dv, RgnHandle) {
  if (!hasPixels(layer) || !r) return;
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  GWorldPtr world = (*layer)->world;
  SetGWorld(tbWorldPort(world), nullptr);
  SetOrigin(0, 0);
  Rect all = tbWorldPort(world)->portRect;
  ClipRect(&all);
  RgnHandle uncovered = NewRgn();
  if (!allocFailed(uncovered)) {
    ScrollRect(r, dh, dv, uncovered);
    addToDirty(layer, uncovered);
    DisposeRgn(uncovered);
  }
  SetGWorld(port, device);
}

void scrollWindowBuffers(WindowPtr window, const Rect *r, short dh, short dv, RgnHandle updateRgn) {
  WinBuffersRec *buffers = windowBuffersOf(window);
  if (!buffers) return;
  scrollLayerPixels(buffers->base, r, dh, dv, updateRgn);
  scrollLayerPixels(buffers->overlay, r, dh, dv, updateRgn);
}

// *mustDraw becomes 0 only when the pixels were kept and the dirty region is empty or absent. A
// missing layer, a failed update and newly made pixels leave it at 1.
void refreshOffscreenLayer(OffscreenLayerHandle layer, const Rect *global, Boolean *mustDraw) {
  *mustDraw = 1;
  if (!layer || !(*layer)->world) return;
  Rect r = atOrigin(*global);
  GWorldPtr world = (*layer)->world;
  // The call may replace the world, so the pointer is stored back before the flags are looked at.
  GWorldFlags flags = UpdateGWorld(&world, 0, &r, nullptr, nullptr, clipPix);
  (*layer)->world = world;
  if (flags & gwFlagErr) return;
  if (flags & reallocPix) {
    /* Pixels made anew: all of them must be drawn before the layer is used. */
    if ((*layer)->dirty) RectRgn((*layer)->dirty, &r);
    return;
  }
  *mustDraw = (*layer)->dirty && !EmptyRgn((*layer)->dirty);
}

Boolean lockLayerPixels(GWorldPtr world) { return world ? LockPixels(GetGWorldPixMap(world)) : 0; }

void unlockLayerPixels(GWorldPtr world) {
  if (world) UnlockPixels(GetGWorldPixMap(world));
}

PixMapHandle getLayerPixMap(OffscreenLayerHandle layer) {
  return hasPixels(layer) ? GetGWorldPixMap((*layer)->world) : nullptr;
}

GWorldPtr getLayerWorld(OffscreenLayerHandle layer) { return layer ? (*layer)->world : nullptr; }

// Redirects drawing into the layer until endLayerDrawing. The current port and device are saved
// before SetGWorld changes them, and the window's visible region is saved and widened to the
// layer's, so that covered parts of the window are not cut from the layer.
void beginLayerDrawing(OffscreenLayerHandle layer, WindowPtr window) {
  if (!hasPixels(layer) || !lockLayerPixels((*layer)->world)) return;
  OffscreenLayerRec *l = *layer;
  GrafPtr worldPort = tbWorldPort(l->world);
  l->window = window;
  CGrafPtr port;
  GetGWorld(&port, &l->savedDevice);
  l->savedPort = port;
  GrafPtr windowPort = window ? GetWindowPort(window) : nullptr;
  if (windowPort) {
    if (!l->savedVisRgn) l->savedVisRgn = NewRgn();
    if (l->savedVisRgn) {
      GetPortVisibleRegion(windowPort, l->savedVisRgn);
      SetPortVisibleRegion(windowPort, worldPort->visRgn);
    }
  }
  SetGWorld(worldPort, nullptr);
  SetOrigin(0, 0);
  if (windowPort) {
    // The layer's port has text settings of its own, so the window's are copied over for text to
    // look the same in both.
    TextFont(windowPort->txFont);
    TextFace(windowPort->txFace);
    TextMode(windowPort->txMode);
    TextSize(windowPort->txSize);
  }
  // Limits drawing to the dirty part: with only the bottom 40 rows dirty, a full redraw leaves the
  // rows above untouched.
  if (l->dirty) SectRgn(worldPort->visRgn, l->dirty, worldPort->visRgn);
}

// The origin goes back to 0, 0 first because the drawing may have moved it and portRect is used
// below. Resetting the visible region to all of portRect undoes the narrowing to the dirty part,
// so the next drawing starts from the whole layer.
void endLayerDrawing(OffscreenLayerHandle layer) {
  if (!hasPixels(layer)) return;
  OffscreenLayerRec *l = *layer;
  GrafPtr worldPort = tbWorldPort(l->world);
  SetGWorld(worldPort, nullptr);
  SetOrigin(0, 0);
  GrafPtr windowPort = l->window ? GetWindowPort(l->window) : nullptr;
  if (windowPort && l->savedVisRgn) {
    SetPort(windowPort);
    SetPortVisibleRegion(windowPort, l->savedVisRgn);
  }
  SetGWorld(l->savedPort, l->savedDevice);
  unlockLayerPixels(l->world);
  RectRgn(worldPort->visRgn, &worldPort->portRect);
  l->window = nullptr;
}

void beginLayerUpdate(OffscreenLayerHandle layer, WindowPtr window) {
  BeginUpdate(window);
  if (!hasPixels(layer)) return;
  beginLayerDrawing(layer, window);
  // Emptied after beginLayerDrawing, which has already cut the visible region to it; emptied
  // earlier, it would leave nothing to draw in.
  if ((*layer)->dirty) SetEmptyRgn((*layer)->dirty);
}

void endLayerUpdate(OffscreenLayerHandle layer, WindowPtr window) {
  if (hasPixels(layer)) {
    endLayerDrawing(layer);
    SetPortWindowPort(window);
    SetOrigin(0, 0);
    // CopyBits tints its result with the port's colours, so black on white is set for a true copy
    // and the window's background is put back afterwards.
    ForeColor(blackColor);
    BackColor(whiteColor);
    GWorldPtr world = (*layer)->world;
    lockLayerPixels(world);
    Rect port;
    GetWindowPortBounds(window, &port);
    ClipRect(&port);
    CopyBits((const BitMap *)*GetGWorldPixMap(world), GetPortBitMapForCopyBits(GetWindowPort(window)),
             &port, &port, srcCopy, nullptr);
    unlockLayerPixels(world);
    setWindowBackground();
  }
  EndUpdate(window);
}

// The base is redrawn only if it is dirty or new, then copied into the overlay; the rest of the
// contents is drawn on top there, and endLayerUpdate copies the result to the window in one step,
// which avoids flicker.
void redrawWindowBuffered(WindowPtr window, int direction) {
  Rect global;
  getWindowGlobalRect(window, &global);
  WinBuffersRec *buffers = windowBuffersOf(window);
  if (!buffers) return;
  Boolean mustDraw;
  refreshOffscreenLayer(buffers->overlay, &global, &mustDraw);
  SetPortWindowPort(window);
  beginLayerUpdate(buffers->overlay, window);
  refreshOffscreenLayer(buffers->base, &global, &mustDraw);
  Rect port;
  GetWindowPortBounds(window, &port);
  if (mustDraw && hasPixels(buffers->base)) {
    // Nested inside the overlay's drawing: the port saved here is the overlay's, so after
    // endLayerDrawing the current port is the overlay again and receives the copy below.
    beginLayerDrawing(buffers->base, window);
    ClipRect(&port);
    setWindowBackground();
    EraseRect(&port);
    drawPWindowContents(window, direction, 0, 1);
    endLayerDrawing(buffers->base);
  }
  if (hasPixels(buffers->base)) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    GWorldPtr world = (*buffers->base)->world;
    lockLayerPixels(world);
    GrafPtr current;
    GetPort(&current);
    Rect all = current->portRect;
    ClipRect(&all);
    CopyBits((const BitMap *)*GetGWorldPixMap(world), GetPortBitMapForCopyBits(current), &port, &all,
             srcCopy, nullptr);
    unlockLayerPixels(world);
    // The base now matches the contents, so its dirty region is cleared; otherwise it would be
    // redrawn at the next update.
    validLayerRect(buffers->base, window, &port);
  }
  setWindowBackground();
  drawPWindowContents(window, direction, 1, 0);
  endLayerUpdate(buffers->overlay, window);
  // The update has ended, so these go straight into the window, over the copied picture.
  DrawControls(window);
  drawGrowBox(scrollInfoOf(window), window);
  drawRightEndButton(window, direction);
}
