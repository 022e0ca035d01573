/*
 * rottext.cpp: the one-bit picture of a rotated annotation (see rottext.h).
 */
#include "patmodel/rottext.h"

#include "geometry/lines.h"
#include "patmodel/annot.h"
#include "patmodel/geommove.h"
#include "patmodel/seam.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/util/program.h"

static int32_t roundHalfAway(double x) {
  return x < 0 ? (int32_t)(x - 0.5) : (int32_t)(x + 0.5);
}

static void releaseWorld(GWorldPtr w, bool locked) {
  if (w == nullptr) return;
  if (locked) UnlockPixels(GetGWorldPixMap(w));
  DisposeGWorld(w);
}

/* The most pixels a picture of rotated text is made with: 4096 units square, eight metres a
   side, far past any annotation. Both pictures are cleared and the turned one is filled pixel
   by pixel, so a damaged file's rectangle of the whole 16-bit range would take a gigabyte and
   minutes to turn; such a picture is as impossible to make as one memory is short for. */
enum { kMaxTextWorldPixels = 1 << 24 };

/* A blank world of depth 1 for bounds; nil after the message when it cannot be made. */
static GWorldPtr newTextWorld(const Rect *bounds) {
  const int64_t pixels = (int64_t)(bounds->right - bounds->left) * (bounds->bottom - bounds->top);
  if (pixels > kMaxTextWorldPixels) {
    internalMessageC("Not enough memory to rotate text");
    return nullptr;
  }
  GWorldPtr w = nullptr;
  OSErr err = NewGWorld(&w, 1, bounds, nullptr, nullptr, 0);
  if (err != noErr || w == nullptr) {
    DisposeGWorld(w);
    internalMessageC("Not enough memory to rotate text");
    return nullptr;
  }
  return w;
}

/* Makes w current with its whole port visible, clipped to it and erased. */
static void clearWorld(GWorldPtr w) {
  SetGWorld((CGrafPtr)w, nullptr);
  GrafPtr port = tbWorldPort(w);
  const Rect r = port->portRect;
  ClipRect(&r);
  RectRgn(port->visRgn, &r);
  EraseRect(&r);
}

GWorldPtr buildRotatedText(const AnnotRec *annot) {
  const double cosA = annot->rotCos, sinA = annot->rotSin;
  const DPoint centre = annot->rotCentre;
  const Rect textRect = annot->textRect, rotRect = annot->rotRect;
  CGrafPtr savedPort;
  GDHandle savedDev;
  GetGWorld(&savedPort, &savedDev);

  GWorldPtr src = newTextWorld(&textRect);
  if (src == nullptr) return nullptr;
  GWorldPtr pic = newTextWorld(&rotRect);
  if (pic == nullptr) {
    releaseWorld(src, false);
    return nullptr;
  }
  if (!LockPixels(GetGWorldPixMap(src))) {
    internalMessageC("Failure to lock, can't rotate text.");
    releaseWorld(src, false);
    releaseWorld(pic, false);
    return nullptr;
  }
  if (!LockPixels(GetGWorldPixMap(pic))) {
    internalMessageC("Failure to lock, can't rotate text.");
    releaseWorld(src, true);
    releaseWorld(pic, false);
    return nullptr;
  }

  clearWorld(pic);
  clearWorld(src);
  renderAnnotText(annot, &textRect);
  SetGWorld(savedPort, savedDev);

  /* A map without pixels leaves the picture blank, which still shows nothing wrong. */
  (void)rotateTextBits(GetGWorldPixMap(src), GetGWorldPixMap(pic), &textRect, &rotRect, centre,
                       cosA, sinA);
  releaseWorld(src, true);
  UnlockPixels(GetGWorldPixMap(pic));
  return pic;
}

void beginBitAccess(PixMapHandle) {}
void endBitAccess(PixMapHandle) {}

int testMapBit(const uint8_t *base, int32_t rowBits, int32_t totalBytes, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return 0;
  const int64_t bit = (int64_t)y * rowBits + x;
  const int64_t byte = bit / 8;
  if (byte >= totalBytes) return 0;
  const uint8_t mask = (uint8_t)(0x80 >> (bit - 8 * byte));
  return (base[byte] & mask) != 0 ? 1 : 0;
}

void setMapBit(uint8_t *base, int32_t rowBits, int32_t totalBytes, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return;
  const int64_t bit = (int64_t)y * rowBits + x;
  const int64_t byte = bit / 8;
  if (byte >= totalBytes) return;
  base[byte] |= (uint8_t)(0x80 >> (bit - 8 * byte));
}

namespace {
struct MapGeom {
  int32_t width, height, rowBits, totalBytes;
};
}  // namespace

static MapGeom mapGeom(PixMapHandle map) {
  const Rect &b = (*map)->bounds;
  MapGeom g;
  g.width = b.right - b.left;
  g.height = b.bottom - b.top;
  const int32_t rowBytes = (*map)->rowBytes & 0x3FFF;  /* without the flag bits */
  g.rowBits = 8 * rowBytes;
  g.totalBytes = g.height * rowBytes;
  return g;
}

int rotateTextBits(PixMapHandle srcMap, PixMapHandle dstMap, const Rect *srcRect,
                   const Rect *dstRect, DPoint centre, double cosA, double sinA) {
  if (srcMap == nullptr || dstMap == nullptr || *srcMap == nullptr || *dstMap == nullptr)
    return 0;
  const MapGeom sg = mapGeom(srcMap), dg = mapGeom(dstMap);
  if (!gGeneratingPlot) beginBitAccess(srcMap);
  const uint8_t *sBase = (const uint8_t *)(*srcMap)->baseAddr;
  if (sBase == nullptr) return 0;
  if (!gGeneratingPlot) beginBitAccess(dstMap);
  uint8_t *dBase = (uint8_t *)(*dstMap)->baseAddr;
  if (dBase == nullptr) return 0;

  const Rect &sb = (*srcMap)->bounds, &db = (*dstMap)->bounds;
  DPoint c;
  c.x = centre.x - sb.left;
  c.y = centre.y - sb.top;
  const int32_t dx = sb.left - db.left, dy = sb.top - db.top;
  const int32_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  const int32_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;

  /* Storage order; the spare bits at the end of each row are never written. */
  const int32_t cols = dg.width < dw ? dg.width : dw, rows = dg.height < dh ? dg.height : dh;
  for (int32_t y = 0; y < rows; y++)
    for (int32_t x = 0; x < cols; x++) {
      DPoint p;
      p.x = (double)(x - dx);
      p.y = (double)(y - dy);
      double rx, ry;
      rotateDPtAbout(c, p, cosA, -sinA, &rx, &ry);
      const int32_t u = roundHalfAway(rx), v = roundHalfAway(ry);
      if (u >= 0 && u < sw && v >= 0 && v < sh &&
          testMapBit(sBase, sg.rowBits, sg.totalBytes, u, v))
        setMapBit(dBase, dg.rowBits, dg.totalBytes, x, y);
    }

  if (!gGeneratingPlot) {
    endBitAccess(srcMap);
    endBitAccess(dstMap);
  }
  return 1;
}

void drawAnnotPicture(const AnnotRec *annot, const Rect *rect, double sx, double sy) {
  if (annot->rotPicture == nullptr) {
    internalMessageC("Can't display rotated text.  GWorld NIL.");
    return;
  }
  const Rect from = annot->rotRect;
  Rect to;
  if (gProgram == kProgramMarker) {
    to = *rect;
    scaleRect(&to, sx, sy);
  } else {
    to = annot->rotRect;
    scaleRect(&to, sx, sy);
    modelRectToView(&to);
  }
  PixMapHandle pm = GetGWorldPixMap(annot->rotPicture);
  if (!LockPixels(pm)) {
    internalMessageC("Failure to lock, can't draw rotated text.");
    return;
  }
  GrafPtr port;
  GetPort(&port);
  CopyBits(GetPortBitMapForCopyBits(tbWorldPort(annot->rotPicture)),
           GetPortBitMapForCopyBits(port), &from, &to, srcOr, nullptr);
  if (QDError() != noErr) internalMessageC("Can't display rotated text.  Low on memory.");
}
