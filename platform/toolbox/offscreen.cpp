/*
 * offscreen.cpp: offscreen graphics worlds, copy-bits between pixel maps and ScrollRect.
 *
 * Owns the world record (a port, its pixel map and its device) and its pixels, which come from
 * the memory manager so that the injected allocation failures reach these paths too. Painting of
 * erased areas goes through raster.cpp; ports are ports.cpp's.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"

// The whole record is one pointer block. Both master pointers point back into it, so the handles
// built from their addresses are good only until DisposeGWorld, and a copied record would still
// point at the first one.
struct GWorld {
  GrafPort port;         /* first, so that a GWorldPtr is a GrafPtr */
  PixMap map;            /* the world's pixel map; baseAddr is a pointer block */
  PixMap *pMapMaster;    /* master pointer: &pMapMaster is the PixMapHandle */
  GDevice device;        /* the world's own device */
  GDevice *pDevMaster;   /* master pointer: &pDevMaster is the GDHandle */
};

namespace {

// At depth 8 a width of 10 gives 80 bits, (80 + 31) / 32 = 3 words, so 12 bytes. Widths 9 to 12
// share that row length.
long rowBytesFor(int depth, int width) {
  long bits = (long)width * depth;
  return ((bits + 31) / 32) * 4;   /* rows padded to 32 bits */
}

/* Checks what NewGWorld and UpdateGWorld are given; 0 when the world cannot be made. */
int checkedDepth(short pixelDepth, const Rect *r) {
  // Depth 0 means 32 for a new world only; UpdateGWorld puts in the world's present depth before
  // it calls here.
  int depth = pixelDepth == 0 ? 32 : pixelDepth;
  if (depth != 1 && depth != 8 && depth != 32) return 0;
  // Empty and inverted rectangles are refused, so later code can count on a width and height of at
  // least 1.
  if (!r || r->left >= r->right || r->top >= r->bottom) return 0;
  if (rowBytesFor(depth, r->right - r->left) > tbMaxWorldRowBytes) return 0;
  return depth;
}

// White is index 0 at depths 1 and 8, but all colour bits set at depth 32.
uint8_t whiteByte(int depth) { return depth == 1 ? 0x00 : depth == 8 ? 0x00 : 0xFF; }

/* New white pixels for a map of depth x rect; nil when memory is short. */
Ptr newPixels(int depth, const Rect &r, long &rowBytes) {
  rowBytes = rowBytesFor(depth, r.right - r.left);
  Size n = (Size)rowBytes * (r.bottom - r.top);
  Ptr p = NewPtr(n);
  if (!p) return nullptr;
  std::memset(p, whiteByte(depth), (size_t)n);
  if (depth == 32)   /* 0x00FFFFFF: the spare byte stays 0 */
    for (Size i = 3; i < n; i += 4) p[i] = 0;
  return p;
}

// Keeps map, device and port on the same rectangle. The old pixel block is not freed here; a
// caller that replaces it must do that first.
void setWorldGeometry(GWorld *gw, int depth, const Rect &r, Ptr pixels, long rowBytes) {
  gw->map.baseAddr = pixels;
  gw->map.rowBytes = (short)(rowBytes | pixMapFlag);
  gw->map.bounds = r;
  gw->map.pixelSize = (short)depth;
  gw->map.hRes = gw->map.vRes = 72;
  gw->device.gdRect = r;
  gw->port.portRect = r;
  // visRgn is still nil on the call from NewGWorld, which comes before the port is opened.
  if (gw->port.visRgn) RectRgn(gw->port.visRgn, &r);
}

// NewGWorld sets hWorldDevice as its last step, and that is what tells a world's port from others.
bool isWorld(GrafPtr port) { return port && port->state && port->state->hWorldDevice; }

/* The colour a source pixel gives and whether it is ink (not white). */
struct SrcPixel {
  RGBColor rgb;
  // The or, exclusive-or and bic modes leave the destination alone where this is false.
  bool bInk;
};

}  // namespace

extern "C" OSErr NewGWorld(GWorldPtr *offscreen, short pixelDepth, const Rect *boundsRect,
                           void *, GDHandle, GWorldFlags) {
  // The result is set to nil before anything can fail, so after an error the caller holds nil and
  // not a stale pointer.
  if (!offscreen) return paramErr;
  *offscreen = nullptr;
  int depth = checkedDepth(pixelDepth, boundsRect);
  if (!depth) return paramErr;
  // The block must be zeroed: setWorldGeometry tests visRgn before the port exists.
  auto *gw = reinterpret_cast<GWorld *>(NewPtrClear((Size)sizeof(GWorld)));
  if (!gw) return memFullErr;
  long rowBytes = 0;
  Ptr pixels = newPixels(depth, *boundsRect, rowBytes);
  // No port has been opened yet, so the record is freed directly; DisposeGWorld would close the
  // port too.
  if (!pixels) {
    DisposePtr(reinterpret_cast<Ptr>(gw));
    return memFullErr;
  }
  // The master pointers must be set before the port is opened, since opening takes the address of
  // pMapMaster as its map handle.
  gw->pMapMaster = &gw->map;
  gw->pDevMaster = &gw->device;
  gw->device.gdPMap = &gw->pMapMaster;
  setWorldGeometry(gw, depth, *boundsRect, pixels, rowBytes);
  // The caller's current port is put back after opening, so making a world does not redirect
  // drawing.
  GrafPtr saved = tbCurrentPort();
  tbOpenPortOnPixMap(&gw->port, &gw->pMapMaster);
  SetPort(saved);
  // Without both regions the port is unusable. By now everything is in place for DisposeGWorld to
  // take it all down.
  if (!gw->port.visRgn || !gw->port.clipRgn) {
    DisposeGWorld(gw);
    return memFullErr;
  }
  tb::portState(&gw->port).hWorldDevice = &gw->pDevMaster;
  *offscreen = gw;
  return noErr;
}

// Returns 0 when only the coordinates changed, reallocPix with further flags when the pixels were
// replaced, and gwFlagErr on failure. An existing world is left as it was on failure.
extern "C" GWorldFlags UpdateGWorld(GWorldPtr *offscreen, short pixelDepth, const Rect *boundsRect,
                                    void *cTable, GDHandle device, GWorldFlags flags) {
  if (!offscreen) return gwFlagErr;
  if (!*offscreen) {
    OSErr err = NewGWorld(offscreen, pixelDepth, boundsRect, cTable, device, flags);
    return err == noErr ? (GWorldFlags)reallocPix : (GWorldFlags)gwFlagErr;
  }
  GWorld *gw = *offscreen;
  int depth = checkedDepth(pixelDepth == 0 ? gw->map.pixelSize : pixelDepth, boundsRect);
  if (!depth) {
    tb::setQDError(paramErr);
    return gwFlagErr;
  }
  const Rect &r = *boundsRect;
  int oldW = gw->map.bounds.right - gw->map.bounds.left;
  int oldH = gw->map.bounds.bottom - gw->map.bounds.top;
  int newW = r.right - r.left, newH = r.bottom - r.top;
  long rowBytes = gw->map.rowBytes & rowBytesMask;
  // Going from (0,0)-(100,50) to (10,10)-(110,60) at the same depth keeps the pixel block and its
  // contents, so pointers to the pixels stay good.
  if (depth == gw->map.pixelSize && oldW == newW && oldH == newH) {
    setWorldGeometry(gw, depth, r, gw->map.baseAddr, rowBytes);   /* moved only */
    return 0;
  }
  long nRowBytesNew = 0;
  Ptr pixels = newPixels(depth, r, nRowBytesNew);
  if (!pixels) {
    tb::setQDError(memFullErr);
    return gwFlagErr;
  }
  /* keep the old pixels, top-left aligned, as far as both maps reach */
  tb::Raster from, to;
  // Both rasters are taken before setWorldGeometry overwrites the map. The temporary map describes
  // the new block while the world still describes the old one.
  tb::rasterOf(reinterpret_cast<const BitMap *>(&gw->map), from);
  PixMap fresh = gw->map;
  fresh.baseAddr = pixels;
  fresh.rowBytes = (short)(nRowBytesNew | pixMapFlag);
  fresh.bounds = r;
  fresh.pixelSize = (short)depth;
  tb::rasterOf(reinterpret_cast<const BitMap *>(&fresh), to);
  // From 100x50 to 80x70 this copies 80x50 pixels; the 20 new rows below stay white from
  // newPixels.
  int w = std::min(oldW, newW), h = std::min(oldH, newH);
  for (int y = 0; y < h; y++) {
    // One-bit rows go pixel by pixel, because depth / 8 would be 0 bytes there.
    if (from.depth == to.depth && depth != 1) {
      std::memcpy(to.pBase + (long)y * to.nRowBytes, from.pBase + (long)y * from.nRowBytes,
                  (size_t)w * (size_t)(depth / 8));
      continue;
    }
    for (int x = 0; x < w; x++)
      tb::writePixel(to, x, y, tb::rgbToPixel(depth, tb::pixelToRGB(from.depth, tb::readPixel(from, x, y))));
  }
  // The old block is freed only after the copy has read it. From here on from.pBase is dead,
  // though from.depth is still used below.
  DisposePtr(gw->map.baseAddr);
  setWorldGeometry(gw, depth, r, pixels, nRowBytesNew);
  GWorldFlags result = reallocPix;
  // The old depth comes from the raster, as the map already holds the new one.
  if (depth != from.depth) result |= newDepth;
  if (nRowBytesNew != rowBytes) result |= newRowBytes;
  return result;
}

extern "C" void DisposeGWorld(GWorldPtr offscreen) {
  if (!offscreen) return;
  // The current port and device are let go first; otherwise they would point into freed memory.
  if (tbCurrentPort() == &offscreen->port) SetPort(nullptr);
  if (GetGDevice() == &offscreen->pDevMaster) SetGDevice(nullptr);
  // The port lies inside the record, so it is closed before the record is freed.
  ClosePort(&offscreen->port);
  DisposePtr(offscreen->map.baseAddr);
  DisposePtr(reinterpret_cast<Ptr>(offscreen));
}

extern "C" void GetGWorld(CGrafPtr *port, GDHandle *gdh) {
  if (port) *port = tbCurrentPort();
  if (gdh) *gdh = GetGDevice();
}

extern "C" void SetGWorld(CGrafPtr port, GDHandle gdh) {
  SetPort(port);
  // A world's own device wins over gdh, which counts only for other ports.
  if (isWorld(port)) SetGDevice(port->state->hWorldDevice);
  else SetGDevice(gdh);
}

extern "C" GDHandle GetGWorldDevice(GWorldPtr offscreen) {
  return offscreen ? &offscreen->pDevMaster : nullptr;
}

extern "C" PixMapHandle GetGWorldPixMap(GWorldPtr offscreen) {
  return offscreen ? &offscreen->pMapMaster : nullptr;
}

extern "C" GrafPtr tbWorldPort(GWorldPtr offscreen) { return offscreen ? &offscreen->port : nullptr; }

// The pixels are in a pointer block, which does not move, so locking only reports whether there
// are pixels.
extern "C" Boolean LockPixels(PixMapHandle pm) { return pm && *pm && (*pm)->baseAddr; }
extern "C" void UnlockPixels(PixMapHandle) {}
extern "C" Ptr GetPixBaseAddr(PixMapHandle pm) { return (pm && *pm) ? (*pm)->baseAddr : nullptr; }
// The stored value also carries pixMapFlag, which is masked off to give the plain row length.
extern "C" short GetPixRowBytes(PixMapHandle pm) {
  return (pm && *pm) ? (short)((*pm)->rowBytes & rowBytesMask) : 0;
}

// CopyBits compares this very pointer with the current port's map to decide on port clipping and
// recording, so a copy of the map would not be treated as the port.
extern "C" const BitMap *GetPortBitMapForCopyBits(GrafPtr port) {
  PixMap *pm = tb::portMap(port);
  return reinterpret_cast<const BitMap *>(pm);
}

/* ---- Copy-bits ---- */

namespace {

SrcPixel sourcePixel(const tb::Raster &src, int x, int y, int mode, const GrafPort &port) {
  uint32_t px = tb::readPixel(src, x, y);
  SrcPixel s;
  if (src.depth == 1) {
    // For a one-bit source the inverted modes swap ink and paper first; the port's colours are
    // then chosen from the result.
    s.bInk = px != 0;
    if (mode >= notSrcCopy && mode <= notSrcBic) s.bInk = !s.bInk;
    s.rgb = s.bInk ? port.rgbFgColor : port.rgbBkColor;
    return s;
  }
  s.rgb = tb::pixelToRGB(src.depth, px);
  if (mode >= notSrcCopy && mode <= notSrcBic)
    s.rgb = RGBColor{(uint16_t)~s.rgb.red, (uint16_t)~s.rgb.green, (uint16_t)~s.rgb.blue};
  // Ink is judged after inversion, so under an inverted mode a white source pixel becomes black
  // and counts as ink.
  s.bInk = !(s.rgb.red == 0xFFFF && s.rgb.green == 0xFFFF && s.rgb.blue == 0xFFFF);
  return s;
}

/* The destination pixel after combining a source pixel into it. */
bool combine(const tb::Raster &dst, uint32_t d, const SrcPixel &s, int mode, const GrafPort &port,
             bool bMonoSource, uint32_t &out) {
  // The source was already inverted in sourcePixel, so the inverted modes fold onto their plain
  // partners here. Returning false means the pixel is not to be written.
  int base = (mode >= notSrcCopy && mode <= notSrcBic) ? mode - notSrcCopy : mode;
  switch (base) {
    case srcCopy: out = tb::rgbToPixel(dst.depth, s.rgb); return true;
    case srcOr:
      if (!s.bInk) return false;
      out = tb::rgbToPixel(dst.depth, s.rgb);
      return true;
    case srcXor:
      if (!s.bInk) return false;
      // One-bit sources and indexed destinations flip all pixel bits, so drawing the same thing
      // twice restores the destination.
      if (bMonoSource || dst.depth != 32) {
        out = dst.depth == 32 ? d ^ 0x00FFFFFFu : dst.depth == 8 ? d ^ 0xFFu : d ^ 1u;
      } else {
        // A black source gives the mask 0x00FFFFFF and inverts fully; grey 0x00808080 gives
        // 0x007F7F7F.
        out = d ^ (~tb::rgbToPixel(32, s.rgb) & 0x00FFFFFFu);   /* white leaves it alone */
      }
      return true;
    case srcBic:
      if (!s.bInk) return false;
      out = tb::rgbToPixel(dst.depth, port.rgbBkColor);
      return true;
    case blend: {
      RGBColor dc = tb::pixelToRGB(dst.depth, d);
      // The weight w runs from 0 (destination) to 65535 (source), and 32767 rounds. The largest
      // sum, 65535 * 65535 + 32767, still fits in 32 unsigned bits.
      auto one = [](unsigned sv, unsigned dv, unsigned w) {
        return (uint16_t)((sv * w + dv * (65535u - w) + 32767u) / 65535u);
      };
      RGBColor m = {one(s.rgb.red, dc.red, port.rgbOpColor.red),
                    one(s.rgb.green, dc.green, port.rgbOpColor.green),
                    one(s.rgb.blue, dc.blue, port.rgbOpColor.blue)};
      out = tb::rgbToPixel(dst.depth, m);
      return true;
    }
    // Modes not listed act as a plain copy.
    default: out = tb::rgbToPixel(dst.depth, s.rgb); return true;
  }
}

}  // namespace

extern "C" void CopyBits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect,
                         const Rect *dstRect, short mode, RgnHandle maskRgn) {
  tb::setQDError(noErr);
  tb::Raster src, dst;
  if (!srcRect || !dstRect || !tb::rasterOf(srcBits, src) || !tb::rasterOf(dstBits, dst)) {
    tb::setQDError(paramErr);
    return;
  }
  if (EmptyRect(srcRect) || EmptyRect(dstRect)) return;
  int m = mode & ~64;                                      /* the dither flag changes nothing */
  if (m >= patCopy && m <= notPatBic) m -= patCopy;        /* pattern modes as source modes */
  GrafPtr port = tb::curPort();
  bool bToPort = reinterpret_cast<const BitMap *>(tb::portMap(port)) == dstBits;
  // This call gets the full rectangles and the already reduced mode, before any clipping.
  if (bToPort) tb::picRecBits(port, src, *srcRect, *dstRect, (short)m, maskRgn);

  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, dstRect->left, dstRect->top,
                            (unsigned)(dstRect->right - dstRect->left),
                            (unsigned)(dstRect->bottom - dstRect->top));
  pixman_region32_t bounds;
  pixman_region32_init_rect(&bounds, dst.left, dst.top, (unsigned)dst.width, (unsigned)dst.height);
  // Cutting to the destination map's bounds is what keeps the writes below inside its pixels.
  pixman_region32_intersect(&clip, &clip, &bounds);
  pixman_region32_fini(&bounds);
  // The port's clip applies only when drawing into the port's own map; other maps are limited by
  // their bounds and maskRgn.
  if (bToPort) pixman_region32_intersect(&clip, &clip, const_cast<pixman_region32_t *>(tb::portClip(port)));
  if (maskRgn) {
    if (pixman_region32_t *mask = tb::rgnPix(maskRgn)) pixman_region32_intersect(&clip, &clip, mask);
    else pixman_region32_clear(&clip);
  }

  /* Overlapping maps: read from a copy so no source pixel is overwritten before it is read. */
  std::vector<uint8_t> aCopy;
  if (src.pBase == dst.pBase) {
    aCopy.assign(src.pBase, src.pBase + src.nRowBytes * src.height);
    src.pBase = aCopy.data();
  }

  long sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  long dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  bool bScaled = sw != dw || sh != dh;
  bool bMono = src.depth == 1;
  int n = 0;
  // The boxes belong to clip, so it must not be changed or freed until the loop is done.
  const pixman_box32_t *aBox = pixman_region32_rectangles(&clip, &n);
  for (int i = 0; i < n; i++) {
    const pixman_box32_t &b = aBox[i];
    for (int y = b.y1; y < b.y2; y++) {
      // Scaling takes the nearest earlier source row: with sh 10 and dh 20, destination row 5
      // reads source row 5 * 10 / 20 = 2.
      long sy = srcRect->top + (bScaled ? (long)(y - dstRect->top) * sh / dh : (long)(y - dstRect->top));
      int syMap = (int)(sy - src.top);
      // Destination rows whose source lies outside the source map keep their pixels.
      if (syMap < 0 || syMap >= src.height) continue;
      int dyMap = y - dst.top;
      /* same depth, unscaled copy: whole rows at once */
      if (m == srcCopy && !bScaled && src.depth == dst.depth && dst.depth != 1) {
        long sx0 = srcRect->left + (b.x1 - dstRect->left) - src.left;
        long sx1 = sx0 + (b.x2 - b.x1);
        // Cuts the run to the source's width. With sx0 = -3, lo becomes 0 and the lo - sx0 below
        // moves the destination 3 pixels right to match.
        long lo = std::max(0L, sx0), hi = std::min((long)src.width, sx1);
        if (lo < hi) {
          int bpp = dst.depth / 8;
          std::memcpy(dst.pBase + (long)dyMap * dst.nRowBytes + (long)(b.x1 - dst.left + (lo - sx0)) * bpp,
                      src.pBase + (long)syMap * src.nRowBytes + lo * bpp, (size_t)((hi - lo) * bpp));
        }
        continue;
      }
      /* 32-bit exclusive-or, unscaled (the drag picture of the tools): whole rows at once; a
         white source pixel leaves the destination alone, any other inverts by its complement,
         as combine() does. */
      if (m == srcXor && !bScaled && src.depth == 32 && dst.depth == 32) {
        long sx0 = srcRect->left + (b.x1 - dstRect->left) - src.left;
        long lo = std::max(0L, sx0), hi = std::min((long)src.width, sx0 + (b.x2 - b.x1));
        const uint32_t *ps = reinterpret_cast<const uint32_t *>(src.pBase + (long)syMap * src.nRowBytes);
        // The pointer is shifted by sx0 so that one index, sx, serves both rows; it is valid only
        // for sx from lo to hi.
        uint32_t *pd = reinterpret_cast<uint32_t *>(dst.pBase + (long)dyMap * dst.nRowBytes) +
                       (b.x1 - dst.left) - sx0;
        for (long sx = lo; sx < hi; sx++) {
          // The spare byte is masked out so it cannot hide a white pixel, and the destination's
          // spare byte is never flipped.
          const uint32_t c = ps[sx] & 0x00FFFFFFu;
          if (c != 0x00FFFFFFu) pd[sx] ^= ~c & 0x00FFFFFFu;
        }
        continue;
      }
      // The general path handles scaling, differing depths, one-bit maps and the remaining modes
      // one pixel at a time.
      for (int x = b.x1; x < b.x2; x++) {
        long sx = srcRect->left + (bScaled ? (long)(x - dstRect->left) * sw / dw : (long)(x - dstRect->left));
        int sxMap = (int)(sx - src.left);
        if (sxMap < 0 || sxMap >= src.width) continue;
        SrcPixel s = sourcePixel(src, sxMap, syMap, m, *port);
        int dxMap = x - dst.left;
        uint32_t out;
        if (combine(dst, tb::readPixel(dst, dxMap, dyMap), s, m, *port, bMono, out))
          tb::writePixel(dst, dxMap, dyMap, out);
      }
    }
  }
  pixman_region32_fini(&clip);
}

extern "C" void ScrollRect(const Rect *r, short dh, short dv, RgnHandle updateRgn) {
  // Emptied first, so the early returns below leave the caller with an empty region rather than
  // old contents.
  if (updateRgn) SetEmptyRgn(updateRgn);
  if (!r || EmptyRect(r)) return;
  GrafPtr port = tb::curPort();
  tb::Raster ras;
  if (!tb::rasterOf(GetPortBitMapForCopyBits(port), ras)) return;
  pixman_region32_t area, moved, uncovered;
  pixman_region32_init_rect(&area, r->left, r->top, (unsigned)(r->right - r->left),
                            (unsigned)(r->bottom - r->top));
  // Only pixels inside both the rectangle and the port's clip take part, as source and as
  // destination.
  pixman_region32_intersect(&area, &area, const_cast<pixman_region32_t *>(tb::portClip(port)));
  pixman_region32_init(&moved);
  pixman_region32_copy(&moved, &area);
  pixman_region32_translate(&moved, dh, dv);
  // For a rectangle from 0 to 100 across and dh = 10, moved spans 10 to 100 and uncovered 0 to 10.
  // A shift as large as the area leaves moved empty, and everything is erased.
  pixman_region32_intersect(&moved, &moved, &area);   /* pixels that receive moved pixels */
  pixman_region32_init(&uncovered);
  pixman_region32_subtract(&uncovered, &area, &moved);

  // Old and new places can overlap, so pixels are read from a copy and the loops need no special
  // direction.
  std::vector<uint8_t> aCopy(ras.pBase, ras.pBase + ras.nRowBytes * ras.height);
  tb::Raster from = ras;
  from.pBase = aCopy.data();
  int n = 0;
  const pixman_box32_t *aBox = pixman_region32_rectangles(&moved, &n);
  for (int i = 0; i < n; i++)
    for (int y = aBox[i].y1; y < aBox[i].y2; y++)
      for (int x = aBox[i].x1; x < aBox[i].x2; x++)
        tb::writePixel(ras, x - ras.left, y - ras.top,
                       tb::readPixel(from, x - dh - ras.left, y - dv - ras.top));

  RgnHandle hUncovered = NewRgn();
  // The region's contents are written directly, so rgnChanged must follow before EraseRgn uses it.
  // If there is no region to fill, the erase is skipped and updateRgn stays empty.
  if (pixman_region32_t *px = tb::rgnPix(hUncovered)) {
    pixman_region32_copy(px, &uncovered);
    tb::rgnChanged(hUncovered);
    EraseRgn(hUncovered);
    if (updateRgn) CopyRgn(hUncovered, updateRgn);
  }
  DisposeRgn(hUncovered);
  pixman_region32_fini(&uncovered);
  pixman_region32_fini(&moved);
  pixman_region32_fini(&area);
}
