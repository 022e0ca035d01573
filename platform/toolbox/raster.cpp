/*
 * raster.cpp: pixel formats, the effective clip of a port and the span painter.
 *
 * Owns the three pixel formats (32-bit 0x00RRGGBB, 8-bit indices into a fixed colour table,
 * 1-bit ink), the conversion of colours to and from them, and the application of transfer modes
 * and patterns to spans. Every shape, line, region, polygon and text of the layer is painted here;
 * what the spans are is decided by the files that draw the shapes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"

namespace tb {
namespace {

/* What a pattern bit does to a destination pixel. */
enum Action { actNone = 0, actFg, actBg, actInvert, actBlendFg, actBlendBg };

/* The actions of pattern bit 1 and bit 0 for a transfer mode. Source modes act as the matching
   pattern modes (the source of a shape is solid ink); unknown modes act as copy. */
void modeActions(short mode, int &a1, int &a0) {
  if (mode == blend) { a1 = actBlendFg; a0 = actBlendBg; return; }
  int m = (mode >= srcCopy && mode <= notSrcBic) ? mode + patCopy : mode;
  switch (m) {
    case patOr: a1 = actFg; a0 = actNone; break;
    case patXor: a1 = actInvert; a0 = actNone; break;
    case patBic: a1 = actBg; a0 = actNone; break;
    case notPatCopy: a1 = actBg; a0 = actFg; break;
    case notPatOr: a1 = actNone; a0 = actFg; break;
    case notPatXor: a1 = actNone; a0 = actInvert; break;
    case notPatBic: a1 = actNone; a0 = actBg; break;
    default: a1 = actFg; a0 = actBg; break;   /* patCopy */
  }
}

/* The 8-bit colour table: 0 to 215 a 6 x 6 x 6 cube from white (0) to black (215), 216 to 255
   a ramp of 40 greys between the cube's steps, light to dark. */
const int kGreyBase = 216;

uint16_t cubeLevel(int i) { return (uint16_t)(i * 0x3333); }   /* 0..5 -> 0..65535 */

uint8_t nearestIndex(const RGBColor &c) {
  int r6 = (c.red + 0x1999) / 0x3333, g6 = (c.green + 0x1999) / 0x3333;
  int b6 = (c.blue + 0x1999) / 0x3333;
  uint8_t cube = (uint8_t)((5 - r6) * 36 + (5 - g6) * 6 + (5 - b6));
  if (c.red != c.green || c.green != c.blue) return cube;
  /* a grey: the ramp or the cube's grey, whichever is nearer */
  int grey = c.red;
  int iRamp = 39 - (int)std::lround(grey / 65535.0 * 41.0 - 1.0);
  iRamp = std::clamp(iRamp, 0, 39);
  RGBColor rc;
  tbIndexToRGB((uint8_t)(kGreyBase + iRamp), &rc);
  int dRamp = std::abs((int)rc.red - grey), dCube = std::abs((int)cubeLevel(r6) - grey);
  return dRamp < dCube ? (uint8_t)(kGreyBase + iRamp) : cube;
}

/* 1-bit maps: a colour is ink when it is nearer black than white. */
bool isInk(const RGBColor &c) {
  return (299L * c.red + 587L * c.green + 114L * c.blue) / 1000 < 0x8000;
}

RGBColor mix(const RGBColor &src, const RGBColor &dst, const RGBColor &w) {
  auto one = [](unsigned s, unsigned d, unsigned wt) {
    return (uint16_t)((s * wt + d * (65535u - wt) + 32767u) / 65535u);
  };
  return RGBColor{one(src.red, dst.red, w.red), one(src.green, dst.green, w.green),
                  one(src.blue, dst.blue, w.blue)};
}

uint32_t invertPixel(int depth, uint32_t px) {
  return depth == 32 ? px ^ 0x00FFFFFFu : depth == 8 ? px ^ 0xFFu : px ^ 1u;
}

/* y / 255 (rounded down) without dividing, exact for every y below 65535. */
inline uint32_t div255(uint32_t y) { return (y + 1 + (y >> 8)) >> 8; }

/* Blends n 32-bit pixels (0x00RRGGBB) towards one colour in 8-bit components: each becomes
     (source x weight + destination x (255 - weight) + 127) / 255
   and the top byte 0. add[k] is source x weight + 127 and inv[k] is 255 - weight, for red,
   green and blue. The largest sum, 255 x 255 + 127 = 65152, keeps div255 exact and every
   16-bit step below 65536, so that eight components are blended at a time where the processor
   can. */
void blendRow32(uint32_t *p, long n, const uint16_t add[3], const uint16_t inv[3]) {
#if defined(__SSE2__)
  /* Pixels are little-endian here: blue, green, red, top byte, in 16-bit lanes after
     widening; the top byte's lane gets 0 x 0 + 0. */
  const __m128i vAdd = _mm_set_epi16(0, (short)add[0], (short)add[1], (short)add[2], 0,
                                     (short)add[0], (short)add[1], (short)add[2]);
  const __m128i vInv = _mm_set_epi16(0, (short)inv[0], (short)inv[1], (short)inv[2], 0,
                                     (short)inv[0], (short)inv[1], (short)inv[2]);
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  auto blend8 = [&](__m128i d) {
    __m128i y = _mm_add_epi16(_mm_mullo_epi16(d, vInv), vAdd);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(y, one), _mm_srli_epi16(y, 8)), 8);
  };
  for (; n >= 4; n -= 4, p += 4) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i lo = blend8(_mm_unpacklo_epi8(d, zero)), hi = blend8(_mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; n > 0; n--, p++) {
    uint32_t d = *p;
    uint32_t r = div255(add[0] + (d >> 16 & 0xFF) * inv[0]);
    uint32_t g = div255(add[1] + (d >> 8 & 0xFF) * inv[1]);
    uint32_t b = div255(add[2] + (d & 0xFF) * inv[2]);
    *p = r << 16 | g << 8 | b;
  }
}

bool solid(const Pattern &p, uint8_t v) {
  for (uint8_t b : p.pat)
    if (b != v) return false;
  return true;
}

}  // namespace

/* ---- Pixels ---- */

uint32_t rgbToPixel(int depth, const RGBColor &c) {
  if (depth == 32) return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
  if (depth == 8) return nearestIndex(c);
  return isInk(c) ? 1u : 0u;
}

RGBColor pixelToRGB(int depth, uint32_t px) {
  if (depth == 32)
    return RGBColor{(uint16_t)(((px >> 16) & 0xFF) * 257), (uint16_t)(((px >> 8) & 0xFF) * 257),
                    (uint16_t)((px & 0xFF) * 257)};
  if (depth == 8) {
    RGBColor c;
    tbIndexToRGB((uint8_t)px, &c);
    return c;
  }
  return px ? RGBColor{0, 0, 0} : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

uint32_t readPixel(const Raster &r, int x, int y) {
  const uint8_t *pRow = r.pBase + (long)y * r.nRowBytes;
  if (r.depth == 32) {
    uint32_t v;
    std::memcpy(&v, pRow + 4L * x, 4);
    return v;
  }
  if (r.depth == 8) return pRow[x];
  return (pRow[x >> 3] >> (7 - (x & 7))) & 1u;
}

void writePixel(const Raster &r, int x, int y, uint32_t px) {
  uint8_t *pRow = r.pBase + (long)y * r.nRowBytes;
  if (r.depth == 32) {
    std::memcpy(pRow + 4L * x, &px, 4);
  } else if (r.depth == 8) {
    pRow[x] = (uint8_t)px;
  } else {
    uint8_t mask = (uint8_t)(0x80 >> (x & 7));
    pRow[x >> 3] = px ? (uint8_t)(pRow[x >> 3] | mask) : (uint8_t)(pRow[x >> 3] & ~mask);
  }
}

bool rasterOf(const BitMap *bits, Raster &out) {
  out = Raster{};
  if (!bits || !bits->baseAddr) return false;
  int depth = 1;
  if (bits->rowBytes & pixMapFlag) depth = reinterpret_cast<const PixMap *>(bits)->pixelSize;
  if (depth != 1 && depth != 8 && depth != 32) return false;
  long rowBytes = bits->rowBytes & rowBytesMask;
  int w = bits->bounds.right - bits->bounds.left, h = bits->bounds.bottom - bits->bounds.top;
  if (w <= 0 || h <= 0 || rowBytes * 8 < (long)w * depth) return false;
  out.pBase = reinterpret_cast<uint8_t *>(bits->baseAddr);
  out.nRowBytes = rowBytes;
  out.depth = depth;
  out.left = bits->bounds.left;
  out.top = bits->bounds.top;
  out.width = w;
  out.height = h;
  return true;
}

/* ---- Clip ---- */

ClipBands::ClipBands(const pixman_region32_t *clip) {
  aBox = clip ? pixman_region32_rectangles(const_cast<pixman_region32_t *>(clip), &nBox) : nullptr;
  if (!aBox) nBox = 0;
  if (nBox > 0) {
    ext = SpanWindow{aBox[0].y1, aBox[0].x1, aBox[nBox - 1].y2, aBox[0].x2};
    for (int i = 1; i < nBox; i++) {
      ext.left = std::min(ext.left, (int)aBox[i].x1);
      ext.right = std::max(ext.right, (int)aBox[i].x2);
    }
  }
}

const pixman_region32_t *portClip(GrafPtr port) {
  TbPortState &st = portState(port);
  PixMap *pm = portMap(port);
  Rect bounds = pm ? pm->bounds : Rect{0, 0, 0, 0};
  Ptr base = pm ? pm->baseAddr : nullptr;
  if (st.bClipValid && st.clipEpoch == regionEpoch() && st.clipBase == base &&
      EqualRect(&st.clipBounds, &bounds))
    return &st.clip;
  pixman_region32_t *vis = rgnPix(port->visRgn), *clip = rgnPix(port->clipRgn);
  pixman_region32_fini(&st.clip);
  if (!base || !vis || !clip) {
    pixman_region32_init(&st.clip);   /* no pixels or no regions: nothing is drawn */
  } else {
    pixman_region32_init_rect(&st.clip, bounds.left, bounds.top,
                              (unsigned)std::max(0, bounds.right - bounds.left),
                              (unsigned)std::max(0, bounds.bottom - bounds.top));
    pixman_region32_intersect(&st.clip, &st.clip, vis);
    pixman_region32_intersect(&st.clip, &st.clip, clip);
  }
  st.bClipValid = true;
  st.clipBuild++;
  st.clipEpoch = regionEpoch();
  st.clipBounds = bounds;
  st.clipBase = base;
  return &st.clip;
}

namespace {

bool sameColour(const RGBColor &a, const RGBColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

/* Whether the ink is the port's pen ink (penInk) without making that. */
bool isPenInk(const Ink &ink, GrafPtr port) {
  return ink.mode == port->pnMode &&
         std::memcmp(ink.pat.pat, port->pnPat.pat, sizeof ink.pat.pat) == 0 &&
         sameColour(ink.fg, port->rgbFgColor) && sameColour(ink.bg, port->rgbBkColor) &&
         sameColour(ink.op, port->rgbOpColor);
}

}  // namespace

SpanPainter &penPainter(GrafPtr port) {
  TbPortState &st = portState(port);
  PixMap *pm = portMap(port);
  if (st.penPainter && pm && st.bClipValid && st.clipEpoch == regionEpoch() &&
      st.clipBase == pm->baseAddr && st.clipBounds.top == pm->bounds.top &&
      st.clipBounds.left == pm->bounds.left && st.clipBounds.bottom == pm->bounds.bottom &&
      st.clipBounds.right == pm->bounds.right && st.clipBuild == st.penPainterClipBuild &&
      st.penPainterRowBytes == pm->rowBytes && st.penPainterDepth == pm->pixelSize &&
      isPenInk(st.penPainterInk, port))
    return *st.penPainter;
  st.penPainterInk = penInk(port);
  st.penPainter.emplace(port, st.penPainterInk);  /* brings the port's clip up to date first */
  st.penPainterClipBuild = st.clipBuild;
  st.penPainterRowBytes = pm ? pm->rowBytes : 0;
  st.penPainterDepth = pm ? pm->pixelSize : 0;
  return *st.penPainter;
}

/* ---- Inks ---- */

Ink penInk(GrafPtr port) {
  return Ink{port->pnMode, port->pnPat, port->rgbFgColor, port->rgbBkColor, port->rgbOpColor};
}

Ink fillInk(GrafPtr port, const Pattern &pat) {
  port->fillPat = pat;
  return Ink{patCopy, pat, port->rgbFgColor, port->rgbBkColor, port->rgbOpColor};
}

/* Erasing paints the background pattern with both of its colours set to the background, so the
   erased area is plain background whatever the pattern. */
Ink eraseInk(GrafPtr port) {
  return Ink{patCopy, port->bkPat, port->rgbBkColor, port->rgbBkColor, port->rgbOpColor};
}

Ink invertInk(GrafPtr port) {
  Pattern black;
  GetQDGlobalsBlack(&black);
  return Ink{patXor, black, port->rgbFgColor, port->rgbBkColor, port->rgbOpColor};
}

Ink verbInk(GrafPtr port, Verb eVerb, const Pattern *pat) {
  switch (eVerb) {
    case Verb::erase: return eraseInk(port);
    case Verb::invert: return invertInk(port);
    case Verb::fill: return fillInk(port, pat ? *pat : port->fillPat);
    default: return penInk(port);
  }
}

/* ---- Painting ---- */

SpanPainter::SpanPainter(GrafPtr port, const Ink &inkIn) : clip(portClip(port)), ink(inkIn) {
  PixMap *pm = portMap(port);
  if (!pm || clip.empty() || !rasterOf(reinterpret_cast<const BitMap *>(pm), ras)) return;
  fgPx = rgbToPixel(ras.depth, ink.fg);
  bgPx = rgbToPixel(ras.depth, ink.bg);
  modeActions(ink.mode, action1, action0);
  if (solid(ink.pat, 0xFF)) action0 = action1;
  else if (solid(ink.pat, 0x00)) action1 = action0;
  bLive = !(action1 == actNone && action0 == actNone);
  if (bLive && ras.depth == 32 && action1 == action0 && (action1 == actFg || action1 == actBg)) {
    bSolid32 = true;
    solidPx = action1 == actFg ? fgPx : bgPx;
    bSolidRect32 = clip.rect();
    rectBox = clip.extent();
  }
}

void SpanPainter::span(int y, int x0, int x1) {
  if (bSolidRect32) {  /* the same, inside one clip rectangle: the spans of a pixel or two
                          that rings and lines are made of cost little more than their pixels */
    const SpanWindow &box = rectBox;
    if (y < box.top || y >= box.bottom) return;
    if (x0 < box.left) x0 = box.left;
    if (x1 > box.right) x1 = box.right;
    if (x0 >= x1) return;
    auto *p = reinterpret_cast<uint32_t *>(ras.pBase + (long)(y - ras.top) * ras.nRowBytes) +
              (x0 - ras.left);
    const uint32_t v = solidPx;
    for (int n = x1 - x0; n > 0; n--) *p++ = v;
    return;
  }
  paintSpan(y, x0, x1);
}

/* The general case, kept out of span so that its short path stays short. */
void SpanPainter::paintSpan(int y, int x0, int x1) {
  if (!bLive) return;
  if (bSolid32) {  /* one plain colour into 32-bit pixels: most lines and frames */
    clip.each(y, x0, x1, [&](int a, int b) {
      auto *pRow = reinterpret_cast<uint32_t *>(ras.pBase + (long)(y - ras.top) * ras.nRowBytes);
      std::fill(pRow + (a - ras.left), pRow + (b - ras.left), solidPx);
    });
    return;
  }
  clip.each(y, x0, x1, [&](int a, int b) { fillRow(y, a, b); });
}

bool SpanPainter::repaintHarmless() const {
  auto harmless = [](int act) { return act == actNone || act == actFg || act == actBg; };
  return harmless(action1) && harmless(action0);
}

bool SpanPainter::direct32(Direct32 &out) const {
  if (!bLive || ras.depth != 32 || !clip.rect()) return false;
  bool bInvert = action1 == actInvert && action0 == actInvert;
  if (!bSolid32 && !bInvert) return false;
  out = Direct32{ras.pBase, ras.nRowBytes, ras.left, ras.top, clip.extent(), solidPx, bInvert};
  return true;
}

/* Paints local pixels a..b-1 of row y, already clipped to the map. */
void SpanPainter::fillRow(int y, int a, int b) {
  int py = y - ras.top, px0 = a - ras.left, px1 = b - ras.left;
  assert(py >= 0 && py < ras.height && px0 >= 0 && px1 <= ras.width);
  uint8_t patRow = ink.pat.pat[y & 7];
  auto apply = [&](int act, int px, int localX) {
    uint32_t v;
    switch (act) {
      case actFg: v = fgPx; break;
      case actBg: v = bgPx; break;
      case actInvert: v = invertPixel(ras.depth, readPixel(ras, px, py)); break;
      case actBlendFg:
      case actBlendBg: {
        RGBColor d = pixelToRGB(ras.depth, readPixel(ras, px, py));
        v = rgbToPixel(ras.depth, mix(act == actBlendFg ? ink.fg : ink.bg, d, ink.op));
        break;
      }
      default: return;
    }
    (void)localX;
    writePixel(ras, px, py, v);
  };
  if (action1 == action0) {
    /* solid: the common case, with fast fills for plain colours */
    if (ras.depth == 32 && (action1 == actFg || action1 == actBg)) {
      uint32_t v = action1 == actFg ? fgPx : bgPx;
      auto *pRow = reinterpret_cast<uint32_t *>(ras.pBase + (long)py * ras.nRowBytes);
      std::fill(pRow + px0, pRow + px1, v);
      return;
    }
    if (ras.depth == 32 && action1 == actInvert) {
      auto *pRow = reinterpret_cast<uint32_t *>(ras.pBase + (long)py * ras.nRowBytes);
      for (int x = px0; x < px1; x++) pRow[x] ^= 0x00FFFFFFu;
      return;
    }
    if (ras.depth == 32 && (action1 == actBlendFg || action1 == actBlendBg)) {
      /* blend in 8-bit components, the precision of the map */
      const RGBColor &c = action1 == actBlendFg ? ink.fg : ink.bg;
      const uint16_t w[3] = {(uint16_t)(ink.op.red >> 8), (uint16_t)(ink.op.green >> 8),
                             (uint16_t)(ink.op.blue >> 8)};
      const uint16_t add[3] = {(uint16_t)((c.red >> 8) * w[0] + 127),
                               (uint16_t)((c.green >> 8) * w[1] + 127),
                               (uint16_t)((c.blue >> 8) * w[2] + 127)};
      const uint16_t inv[3] = {(uint16_t)(255 - w[0]), (uint16_t)(255 - w[1]),
                               (uint16_t)(255 - w[2])};
      auto *pRow = reinterpret_cast<uint32_t *>(ras.pBase + (long)py * ras.nRowBytes);
      blendRow32(pRow + px0, px1 - px0, add, inv);
      return;
    }
    if (ras.depth == 8 && (action1 == actFg || action1 == actBg)) {
      std::memset(ras.pBase + (long)py * ras.nRowBytes + px0, (int)(action1 == actFg ? fgPx : bgPx),
                  (size_t)(px1 - px0));
      return;
    }
    for (int x = px0; x < px1; x++) apply(action1, x, 0);
    return;
  }
  for (int x = px0; x < px1; x++) {
    int localX = x + ras.left;
    bool bit = (patRow >> (7 - (localX & 7))) & 1;
    apply(bit ? action1 : action0, x, localX);
  }
}

void SpanPainter::coverage(int y, int x, const uint8_t *aCov, int n) {
  if (!bLive || n <= 0) return;
  int m = (ink.mode >= patCopy && ink.mode <= notPatBic) ? ink.mode - patCopy : ink.mode & 3;
  clip.each(y, x, x + n, [&](int a, int b) {
    int py = y - ras.top;
    for (int lx = a; lx < b; lx++) {
      unsigned cov = aCov[lx - x];
      if (cov == 0) continue;
      int px = lx - ras.left;
      uint32_t d = readPixel(ras, px, py);
      uint32_t v;
      if (m == srcXor) {
        if (cov < 128) continue;
        v = invertPixel(ras.depth, d);
      } else if (ras.depth == 1) {
        if (cov < 128) continue;
        v = m == srcBic ? bgPx : fgPx;
      } else {
        uint16_t w = (uint16_t)(cov * 257);
        v = rgbToPixel(ras.depth, mix(m == srcBic ? ink.bg : ink.fg, pixelToRGB(ras.depth, d),
                                      RGBColor{w, w, w}));
      }
      writePixel(ras, px, py, v);
    }
  });
}

}  // namespace tb

extern "C" void tbIndexToRGB(uint8_t index, RGBColor *c) {
  if (!c) return;
  if (index < tb::kGreyBase) {
    int r6 = 5 - index / 36, g6 = 5 - (index / 6) % 6, b6 = 5 - index % 6;
    *c = RGBColor{tb::cubeLevel(r6), tb::cubeLevel(g6), tb::cubeLevel(b6)};
    return;
  }
  /* ramp: 40 greys evenly between white and black, both excluded */
  int i = index - tb::kGreyBase;
  uint16_t g = (uint16_t)std::lround(65535.0 * (40 - i) / 41.0);
  *c = RGBColor{g, g, g};
}
