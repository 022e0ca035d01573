/*
 * winbuffers.h: drawing a pattern window through its two offscreen layers (the records are in
 * patmodel/winbuffers.h).
 *
 * A layer's world covers the window's port rectangle; its local coordinates are the window's
 * with the origin at (0, 0), and so is its dirty region. A new layer is dirty all over; drawing
 * into a layer reaches only its dirty part. Every routine does nothing for a nil layer, so a
 * window without layers, or with one missing, still draws (directly on the screen).
 *
 * which: 1 the base layer only (no update event), 2 the overlay and the window's update area,
 * 3 both layers and the update area.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_SHELL_WINDOWS_WINBUFFERS_H
#define VESTAMO_SHELL_WINDOWS_WINBUFFERS_H

#include "patmodel/winbuffers.h"
#include "platform/toolbox/windows.h"

WinBuffersRec *windowBuffersOf(WindowPtr window);   /* nil for none */
/* The layers of a program's own window whose record is not a WindowInfoRec (marker's windows);
   the program installs it. Nil: such windows have none. */
extern WinBuffersRec *(*gOwnWindowBuffersHook)(WindowPtr window);

void newWindowBuffers(WindowPtr window);
void invalWindowBuffers(WindowPtr window, Rect r, int which);
void invalWindowBuffersRgn(WindowPtr window, RgnHandle rgn, int which);
void markWindowBuffersDirty(WindowPtr window, Rect r, int which);
void scrollWindowBuffers(WindowPtr window, const Rect *r, short dh, short dv, RgnHandle updateRgn);
void redrawWindowBuffered(WindowPtr window, int direction);

OSErr newOffscreenLayer(const Rect *global, OffscreenLayerHandle *out);
OSErr newWindowLayer(WindowPtr window, OffscreenLayerHandle *out);
void invalLayerRect(OffscreenLayerHandle layer, WindowPtr window, const Rect *r);
void invalLayerRgn(OffscreenLayerHandle layer, WindowPtr window, RgnHandle rgn);
void addLayerDirtyRect(OffscreenLayerHandle layer, WindowPtr window, const Rect *r);
void addLayerDirtyRgn(OffscreenLayerHandle layer, WindowPtr window, RgnHandle rgn);
void validLayerRect(OffscreenLayerHandle layer, WindowPtr window, const Rect *r);
void validLayerRgn(OffscreenLayerHandle layer, WindowPtr window, RgnHandle rgn);
void refreshOffscreenLayer(OffscreenLayerHandle layer, const Rect *global, Boolean *mustDraw);
void beginLayerDrawing(OffscreenLayerHandle layer, WindowPtr window);
void endLayerDrawing(OffscreenLayerHandle layer);
void beginLayerUpdate(OffscreenLayerHandle layer, WindowPtr window);
void endLayerUpdate(OffscreenLayerHandle layer, WindowPtr window);
void scrollLayerPixels(OffscreenLayerHandle layer, const Rect *r, short dh, short dv, RgnHandle updateRgn);
Boolean lockLayerPixels(GWorldPtr world);
void unlockLayerPixels(GWorldPtr world);
PixMapHandle getLayerPixMap(OffscreenLayerHandle layer);
GWorldPtr getLayerWorld(OffscreenLayerHandle layer);
void getWindowGlobalRect(WindowPtr window, Rect *out);

#endif
