/*
 * winbuffers.h: the offscreen layers of a pattern window, as the window record holds them.
 *
 * A pattern window draws through two layers: the base holds the still picture, the overlay
 * receives a copy of the base with everything that moves drawn over it, and the overlay is
 * copied to the screen. The records live here, beside the window record that holds them and is
 * disposed with its document; making, refreshing and drawing through the layers belong to the
 * shell's windows (shell/windows/winbuffers.h).
 *
 * Owns OffscreenLayerRec, WinBuffersRec, disposeOffscreenLayer and disposeWindowBuffers.
 */
#ifndef VESTAMO_PATMODEL_WINBUFFERS_H
#define VESTAMO_PATMODEL_WINBUFFERS_H

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/windows.h"

/* One layer: a relocatable block. */
struct OffscreenLayerRec {
  GWorldPtr world;       /* the layer's pixels, at the screen's depth */
  RgnHandle dirty;       /* what must be redrawn before the layer is used (world coordinates) */
  WindowPtr window;      /* the window drawn through the layer, set while drawing */
  GrafPtr savedPort;     /* the port current before drawing into the layer */
  RgnHandle savedVisRgn; /* the window's visible region, replaced while drawing */
  GDHandle savedDevice;  /* the device current before drawing into the layer */
};
typedef OffscreenLayerRec **OffscreenLayerHandle;

/* The two layers of a window: a nonrelocatable block; either layer nil when it could not be
   made. */
struct WinBuffersRec {
  OffscreenLayerHandle base;     /* the still picture */
  OffscreenLayerHandle overlay;  /* base and moving objects composed */
};

void disposeOffscreenLayer(OffscreenLayerHandle layer);  /* world, regions, record; nil: nothing */
void disposeWindowBuffers(WinBuffersRec *buffers);        /* both layers and the record; nil: nothing */

#endif
