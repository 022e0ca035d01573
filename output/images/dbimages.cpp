/*
 * dbimages.cpp: the database exports' pictures (see dbimages.h).
 */
#include "output/images/dbimages.h"

#include <math.h>
#include <string.h>

#include "output/draw/drawglobals.h"
#include "output/images/capture.h"
#include "output/images/docpicture.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"
#include "services/ui/strutils.h"

// Records one pattern as a picture and turns pictures into BMP handles or JPEG blocks. Recording
// borrows the current document's state: zoom, display bits and the pattern's pending offset are
// changed, the pattern is drawn, and they are put back. Both converters play a copy of the picture
// into a DIB, encode it and free the DIB, leaving the picture to the caller.
PicHandle recordPatternPicture(PatRec **pat) {
  if (!pat || !gCurPatDoc) return nullptr;
  if (!(*pat)->region || ((*pat)->status & kStatusRgnStale)) makePatRgn(pat);
  if (!(*pat)->region) return nullptr;
  Rect r;
  GetRegionBounds((*pat)->region, &r);
  if (EmptyRect(&r)) return nullptr;
  const double z = kDbPictureZoom * 1.0;
  // Rounding goes outward so that no edge is cut: bounds from 3 to 10 become 3 (from 3.75) and 13
  // (from 12.5), then -7 and 23 with the margin.
  r.left = (short)floor(r.left * z);
  r.top = (short)floor(r.top * z);
  r.right = (short)ceil(r.right * z);
  r.bottom = (short)ceil(r.bottom * z);
  InsetRect(&r, -kDbPictureMargin, -kDbPictureMargin);
  PicHandle pic = openOffscreen(&r, 8);
  if (!pic) {
    closeOffscreen();
    return nullptr;
  }
  DocStateRec *st = *(*gCurPatDoc)->state;
  const double zoom = st->zoom;
  const uint8_t dispA = st->dispA;
  st->zoom = z;
  st->dispA = (uint8_t)(dispA & ~kDispACornerMarks);
  // The frame comes from the region without this offset, so drawing with it would move the outline
  // within the frame.
  const DPoint offset = (*pat)->pendingOffset;
  (*pat)->pendingOffset = DPoint{0, 0};
  PenSize(1, 1);
  gDrawingPicture = 1;
  drawPatPicture(pat, 1, 1);
  gDrawingPicture = 0;
  (*pat)->pendingOffset = offset;
  closeOffscreen();
  // Fetched again through the handles, since drawing may have moved the block.
  st = *(*gCurPatDoc)->state;
  st->zoom = zoom;
  st->dispA = dispA;
  return pic;
}

/* The picture played into a 32-bit bitmap (fitted into 550 x 550 with fit). */
static Ptr dbRenderPicture(Handle picture, int fit) {
  if (!picture) return nullptr;
  PicHandle meta = pictToEnhMetafile((PicHandle)picture, 0);
  if (!meta) return nullptr;
  Ptr dib = renderMetafileToDIB(meta, fit, 0, 1.0, 1.0);
  KillPicture(meta);
  return dib;
}

Handle pictureToBMPHandle(Handle picture) {
  Ptr dib = dbRenderPicture(picture, 0);
  if (!dib) return nullptr;
  int32_t nSize = 0;
  Ptr bmp = dibToBMPFile(dib, &nSize);
  DisposePtr(dib);
  if (!bmp) return nullptr;
  Handle h = nSize > 0 ? NewHandle(nSize) : nullptr;
  if (h) memcpy(*h, bmp, (size_t)nSize);
  DisposePtr(bmp);
  return h;
}

Ptr pictureToJPEGPtr(Handle picture, int32_t *size) {
  *size = 0;
  Ptr dib = dbRenderPicture(picture, 1);
  if (!dib) return nullptr;
  Ptr jpeg = dibToJPEGMem(dib, 80, size, 1, 1);
  DisposePtr(dib);
  return jpeg;
}
