/*
 * winbuffers.cpp: disposing a window's offscreen layers (see winbuffers.h).
 */
#include "patmodel/winbuffers.h"

#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"

void disposeOffscreenLayer(OffscreenLayerHandle layer) {
  if (!layer) return;
  DisposeGWorld((*layer)->world);
  DisposeRgn((*layer)->dirty);
  DisposeRgn((*layer)->savedVisRgn);
  // The record goes last, because the calls above still read its fields through this handle.
  DisposeHandle((Handle)layer);
}

void disposeWindowBuffers(WinBuffersRec *buffers) {
  if (!buffers) return;
  // Either layer may be nil when it could not be made; the callee skips it, so half-built buffers
  // can be disposed too.
  disposeOffscreenLayer(buffers->overlay);
  disposeOffscreenLayer(buffers->base);
  DisposePtr((Ptr)buffers);
}
