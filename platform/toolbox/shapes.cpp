/*
 * shapes.cpp: the rasterisers that turn lines, rectangles, round rectangles, ovals, arcs and
 * even-odd paths into spans, and the shape calls of drawing.h.
 *
 * Conventions: a shape covers the pixels whose centres lie inside it; a frame lies inside the
 * shape, as thick as the pen; a line covers every pen rectangle hung below and right of the
 * points of its Bresenham path, both ends included. Each rasteriser emits every pixel at most
 * once. Painting the spans is raster.cpp's; polygons and regions call in from their own files.
 */
#include <algorithm>
#include <cmath>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"

namespace tb {
namespace {

/* floor(v + 0.5), so that shapes mirrored about a centre round the same way on both sides. */
int roundHalfUp(double v) { return (int)std::floor(v + 0.5); }

/* Columns [x0, x1) of row y of the round rectangle r with corner ovals ow x oh (already
   clamped to the rectangle); false when the row is outside. The inset is rounded on its own and
   then added to the sides, so a shape covers the same pixels wherever it is put: the frame rows
   cached below rely on that. */
bool rrectRow(const Rect &r, int ow, int oh, int y, int &x0, int &x1) {
  if (y < r.top || y >= r.bottom || r.left >= r.right) return false;
  if (ow <= 0 || oh <= 0) {
    x0 = r.left;
    x1 = r.right;
    return true;
  }
  double a = ow / 2.0, b = oh / 2.0, yc = (y - r.top) + 0.5, h = r.bottom - r.top, d = 0.0;
  if (yc < b) d = b - yc;
  else if (yc > h - b) d = yc - (h - b);
  double t = d / b;
  double inset = a - a * std::sqrt(std::max(0.0, 1.0 - t * t));
  x0 = r.left + roundHalfUp(inset);
  x1 = r.right + roundHalfUp(-inset);
  return x1 > x0;
}

void clampCorners(const Rect &r, int &ow, int &oh) {
  ow = std::clamp(ow, 0, r.right - r.left);
  oh = std::clamp(oh, 0, r.bottom - r.top);
}

/* Passes on only the pixels of an arc's angular range. */
class ArcFilter : public SpanSink {
 public:
  ArcFilter(const Rect &r, int startAngle, int arcAngle, SpanSink &sinkIn) : sink(sinkIn) {
    cx = (r.left + r.right) / 2.0;
    cy = (r.top + r.bottom) / 2.0;
    ax = std::max(0.5, (r.right - r.left) / 2.0);
    by = std::max(0.5, (r.bottom - r.top) / 2.0);
    int ext = std::clamp(arcAngle, -360, 360);
    int start = startAngle % 360;
    if (ext < 0) {
      start += ext;
      ext = -ext;
    }
    start = ((start % 360) + 360) % 360;
    startDeg = start;
    extentDeg = ext;
  }
  void span(int y, int x0, int x1) override {
    if (extentDeg >= 360) {
      sink.span(y, x0, x1);
      return;
    }
    /* Along a row the angle turns one way only, except where the row passes the centre, so
       the pixels between the places where the range's two edges cross the row all agree. Only
       the pixels next to those places (and the centre column) are tested one by one; each
       stretch between them takes the answer of one of its pixels. */
    double aCut[3];
    int nCut = 0;
    aCut[nCut++] = cx - 0.5;
    double ny = (y + 0.5 - cy) / by;
    for (double deg : {startDeg, startDeg + extentDeg}) {
      double rad = deg * M_PI / 180.0, up = -std::cos(rad);
      if (up == 0.0) continue;
      double t = ny / up;   /* the edge runs along (sin, -cos) from the centre */
      if (t > 0.0) aCut[nCut++] = cx + ax * t * std::sin(rad) - 0.5;
    }
    for (int i = 1; i < nCut; i++)  /* at most three cuts: sorted by insertion */
      for (int j = i; j > 0 && aCut[j] < aCut[j - 1]; j--) std::swap(aCut[j], aCut[j - 1]);
    int x = x0;
    for (int i = 0; i < nCut; i++) {
      double c = aCut[i];
      if (!(c > x0 - 3.0 && c < x1 + 3.0)) continue;
      int k = (int)std::floor(c);
      /* both ends inside the span: a cut just past its end must not stretch it */
      int zoneA = std::min(std::max(x, k - 1), x1), zoneB = std::min(x1, k + 3);
      if (zoneA > x) {
        run(y, x, zoneA, inside(x + (zoneA - x) / 2, y));
        x = zoneA;
      }
      for (; x < zoneB; x++) run(y, x, x + 1, inside(x, y));
    }
    if (x < x1) run(y, x, x1, inside(x + (x1 - x) / 2, y));
    flush(y);
  }
  SpanWindow window() const override { return sink.window(); }
 private:
  /* 0 at the top, clockwise, scaled so that 45 degrees meets the rectangle's corner */
  bool inside(int x, int y) const {
    double nx = (x + 0.5 - cx) / ax, ny = (y + 0.5 - cy) / by;
    double deg = std::atan2(nx, -ny) * 180.0 / M_PI;
    if (deg < 0) deg += 360.0;
    double rel = deg - startDeg;
    if (rel < 0) rel += 360.0;
    return rel < extentDeg;
  }
  /* Adds pixels a .. b-1 of row y, kept or not, to the run being built. */
  void run(int y, int a, int b, bool bKeep) {
    if (bKeep && nRunEnd == a) {
      nRunEnd = b;
      return;
    }
    flush(y);
    if (bKeep) {
      nRunStart = a;
      nRunEnd = b;
    }
  }
  void flush(int y) {
    if (nRunEnd > nRunStart) sink.span(y, nRunStart, nRunEnd);
    nRunStart = nRunEnd = INT32_MIN;
  }
  SpanSink &sink;          /* where the kept pixels go */
  int nRunStart = INT32_MIN, nRunEnd = INT32_MIN;  /* the kept run of the current row */
  double cx = 0, cy = 0;   /* centre of the oval */
  double ax = 1, by = 1;   /* half axes */
  double startDeg = 0;     /* start of the range, 0 to 359 */
  double extentDeg = 0;    /* clockwise extent, 0 to 360 */
};

struct Edge {
  int yTop, yBottom;       /* rows [yTop, yBottom) whose centres it crosses */
  double x, dxdy;          /* x at the centre of row yTop, and its change per row */
};

}  // namespace

void spansRect(const Rect &r, SpanSink &sink) {
  SpanWindow w = sink.window();
  int x0 = std::max<int>(r.left, w.left), x1 = std::min<int>(r.right, w.right);
  if (x0 >= x1) return;
  for (int y = std::max<int>(r.top, w.top); y < std::min<int>(r.bottom, w.bottom); y++)
    sink.span(y, x0, x1);
}

void spansRRect(const Rect &r, int ovalW, int ovalH, SpanSink &sink) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  clampCorners(r, ovalW, ovalH);
  SpanWindow w = sink.window();
  int x0, x1;
  for (int y = std::max<int>(r.top, w.top); y < std::min<int>(r.bottom, w.bottom); y++)
    if (rrectRow(r, ovalW, ovalH, y, x0, x1)) sink.span(y, x0, x1);
}

namespace {

/* One row of a framed round rectangle: the outer run [o0, o1) and, where the frame is hollow
   there, the gap [i0, i1) inside it. */
struct FrameRow {
  bool bOuter = false, bGap = false;
  int o0 = 0, o1 = 0, i0 = 0, i1 = 0;
};

/* The geometry of a frame after its corners are clamped: the outer and inner rectangles. */
struct FrameShape {
  Rect out, in;
  int ovalW, ovalH, inW, inH;
  bool bHollow;
  FrameShape(const Rect &r, int ow, int oh, int penW, int penH) : out(r), ovalW(ow), ovalH(oh) {
    clampCorners(out, ovalW, ovalH);
    in = {(short)std::min<int>(r.top + penH, r.bottom), (short)std::min<int>(r.left + penW, r.right),
          (short)std::max<int>(r.bottom - penH, r.top), (short)std::max<int>(r.right - penW, r.left)};
    inW = std::max(0, ovalW - 2 * penW);
    inH = std::max(0, ovalH - 2 * penH);
    if (ovalW > 0 && ovalH > 0 && (inW == 0 || inH == 0)) inW = inH = 0;  /* corner gone */
    bHollow = in.left < in.right && in.top < in.bottom;
    if (bHollow) clampCorners(in, inW, inH);
  }
  FrameRow row(int y) const {
    FrameRow fr;
    if (!rrectRow(out, ovalW, ovalH, y, fr.o0, fr.o1)) return fr;
    fr.bOuter = true;
    if (bHollow && rrectRow(in, inW, inH, y, fr.i0, fr.i1)) {
      fr.i0 = std::max(fr.i0, fr.o0);
      fr.i1 = std::min(fr.i1, fr.o1);
      fr.bGap = fr.i0 < fr.i1;
    }
    return fr;
  }
};

/* ---- Spans of small shapes, kept by size ----

   Shapes of one size are drawn by the ten thousand (the rings round a pattern's corners, the
   marks of inner points): their spans depend only on the size, the corner ovals and the pen,
   never on where the shape is, so the spans of the last few sizes are kept relative to the
   shape's top-left corner and replayed at its place. Spans are kept top to bottom and never
   overlap, so replaying them paints each pixel once, as the rasterisers do (xor stays
   undoable). Only shapes up to kCachedShapeRows rows and kCachedShapeWidth columns are kept; a
   bigger one is worked out row by row over its visible rows alone. */
constexpr int kCachedShapeRows = 256, kCachedShapeWidth = 32767;
constexpr int kCachedShapes = 8;
/* Shapes of at most this many pixels also keep each pixel's byte offset for the row stride
   they were last painted with, so that a frame lying wholly inside a rectangular clip is
   painted with one store per pixel. */
constexpr long kPixelListMax = 128;

bool gShapeCacheOn = true;   /* off only in tests, to draw every shape from its geometry */

struct RelSpan {
  int16_t dy;                /* row below the top */
  int16_t x0, x1;            /* columns right of the left side */
};

struct ShapeSpans {
  /* key: a filled shape has penW = penH = 0 */
  int w = -1, h = -1, ovalW = 0, ovalH = 0, penW = 0, penH = 0;
  std::vector<RelSpan> aSpan;        /* top to bottom, left to right, disjoint */
  std::vector<uint32_t> aRowFirst;   /* index in aSpan of row dy's first span; h + 1 of them */
  int xMin = 0, xMax = 0;            /* columns covered: [xMin, xMax) */
  long nPixels = 0;
  std::vector<int32_t> aOff;         /* per pixel, bytes from (xMin, 0) ... */
  long nOffRowBytes = -1;            /* ... for this row stride; -1 while not made */
  bool is(int w2, int h2, int ow, int oh, int pw, int ph) const {
    return w == w2 && h == h2 && ovalW == ow && ovalH == oh && penW == pw && penH == ph;
  }
};

bool shapeCacheable(int w, int h) {
  return gShapeCacheOn && w > 0 && h > 0 && h <= kCachedShapeRows && w <= kCachedShapeWidth;
}

void buildShapeSpans(ShapeSpans &e) {
  e.aSpan.clear();
  e.aRowFirst.assign((size_t)e.h + 1, 0);
  e.aOff.clear();
  e.nOffRowBytes = -1;
  e.nPixels = 0;
  e.xMin = e.w;
  e.xMax = 0;
  auto add = [&e](int y, int x0, int x1) {
    if (x1 <= x0) return;
    e.aSpan.push_back(RelSpan{(int16_t)y, (int16_t)x0, (int16_t)x1});
    e.nPixels += x1 - x0;
    e.xMin = std::min(e.xMin, x0);
    e.xMax = std::max(e.xMax, x1);
  };
  const Rect r = {0, 0, (short)e.h, (short)e.w};
  if (e.penW > 0) {
    FrameShape shape(r, e.ovalW, e.ovalH, e.penW, e.penH);
    for (int y = 0; y < e.h; y++) {
      e.aRowFirst[(size_t)y] = (uint32_t)e.aSpan.size();
      FrameRow fr = shape.row(y);
      if (!fr.bOuter) continue;
      if (fr.bGap) {
        add(y, fr.o0, fr.i0);
        add(y, fr.i1, fr.o1);
      } else {
        add(y, fr.o0, fr.o1);
      }
    }
  } else {
    int ow = e.ovalW, oh = e.ovalH, x0, x1;
    clampCorners(r, ow, oh);
    for (int y = 0; y < e.h; y++) {
      e.aRowFirst[(size_t)y] = (uint32_t)e.aSpan.size();
      if (rrectRow(r, ow, oh, y, x0, x1)) add(y, x0, x1);
    }
  }
  e.aRowFirst[(size_t)e.h] = (uint32_t)e.aSpan.size();
  if (e.xMin > e.xMax) e.xMin = e.xMax = 0;
}

/* The kept spans of a shape w x h (corner ovals and pen as the key says), made on first use.
   The entry is valid until the next call. */
ShapeSpans &shapeSpans(int w, int h, int ovalW, int ovalH, int penW, int penH) {
  static thread_local ShapeSpans aEntry[kCachedShapes];
  static thread_local int iLast = 0, iNext = 0;
  if (aEntry[iLast].is(w, h, ovalW, ovalH, penW, penH)) return aEntry[iLast];
  for (int i = 0; i < kCachedShapes; i++)
    if (aEntry[i].is(w, h, ovalW, ovalH, penW, penH)) return aEntry[iLast = i];
  ShapeSpans &e = aEntry[iNext];
  iLast = iNext;
  iNext = (iNext + 1) % kCachedShapes;
  e.w = w;
  e.h = h;
  e.ovalW = ovalW;
  e.ovalH = ovalH;
  e.penW = penW;
  e.penH = penH;
  buildShapeSpans(e);
  return e;
}

/* Hands the kept spans, placed with their top-left corner at (left, top), to the sink: only the
   rows its window keeps. */
void replaySpans(const ShapeSpans &e, int left, int top, SpanSink &sink) {
  SpanWindow w = sink.window();
  int y0 = std::max(0, w.top - top), y1 = std::min(e.h, w.bottom - top);
  if (y0 >= y1) return;
  for (uint32_t i = e.aRowFirst[(size_t)y0], n = e.aRowFirst[(size_t)y1]; i < n; i++) {
    const RelSpan &s = e.aSpan[i];
    sink.span(top + s.dy, left + s.x0, left + s.x1);
  }
}

/* Whether the shape is small enough to keep each pixel's offset; makes the offsets for the row
   stride nRowBytes when they were made for another. */
bool pixelList(ShapeSpans &e, long nRowBytes) {
  if (e.nPixels > kPixelListMax) return false;
  if (e.nOffRowBytes != nRowBytes) {
    e.aOff.clear();
    for (const RelSpan &s : e.aSpan)
      for (int x = s.x0; x < s.x1; x++)
        e.aOff.push_back((int32_t)(s.dy * nRowBytes + (x - e.xMin) * 4));
    e.nOffRowBytes = nRowBytes;
  }
  return true;
}

/* Writes (or inverts) the 32-bit pixels at p0 + each offset. */
[[gnu::always_inline]] inline void storePixelList(uint8_t *p0, const int32_t *aOff, size_t n,
                                                  bool bInvert, uint32_t px) {
  auto at = [p0](int32_t off) { return reinterpret_cast<uint32_t *>(p0 + off); };
  size_t i = 0;
  if (bInvert) {
    for (; i + 4 <= n; i += 4) {
      *at(aOff[i]) ^= 0x00FFFFFFu;
      *at(aOff[i + 1]) ^= 0x00FFFFFFu;
      *at(aOff[i + 2]) ^= 0x00FFFFFFu;
      *at(aOff[i + 3]) ^= 0x00FFFFFFu;
    }
    for (; i < n; i++) *at(aOff[i]) ^= 0x00FFFFFFu;
  } else {
    for (; i + 4 <= n; i += 4) {
      *at(aOff[i]) = px;
      *at(aOff[i + 1]) = px;
      *at(aOff[i + 2]) = px;
      *at(aOff[i + 3]) = px;
    }
    for (; i < n; i++) *at(aOff[i]) = px;
  }
}

/* Whether the kept shape placed at (left, top) lies wholly inside the box. */
bool shapeInside(const ShapeSpans &e, int left, int top, const SpanWindow &box) {
  return left + e.xMin >= box.left && left + e.xMax <= box.right && top >= box.top &&
         top + e.h <= box.bottom;
}

/* The first pixel of the kept shape's covered columns in its top row, placed at (left, top). */
uint8_t *shapeOrigin(const ShapeSpans &e, int left, int top, const SpanPainter::Direct32 &d) {
  return d.pBase + (long)(top - d.top) * d.nRowBytes + (long)(left + e.xMin - d.left) * 4;
}

/* The same into 32-bit pixels directly, for a plain colour or an inversion under a clip of one
   rectangle: what the painter's span would do, without a call per span. */
void replayDirect(ShapeSpans &e, int left, int top, const SpanPainter::Direct32 &d) {
  const SpanWindow box = d.box;
  const bool bInvert = d.bInvert;
  const uint32_t px = d.px;
  auto fill = [bInvert, px](uint32_t *p, int n) {
    if (bInvert) {
      for (; n > 0; n--) *p++ ^= 0x00FFFFFFu;
    } else {
      for (; n > 0; n--) *p++ = px;
    }
  };
  if (shapeInside(e, left, top, box)) {   /* nothing to cut */
    uint8_t *p0 = shapeOrigin(e, left, top, d);
    if (pixelList(e, d.nRowBytes)) {
      storePixelList(p0, e.aOff.data(), e.aOff.size(), bInvert, px);
      return;
    }
    for (const RelSpan &s : e.aSpan)
      fill(reinterpret_cast<uint32_t *>(p0 + (long)s.dy * d.nRowBytes) + (s.x0 - e.xMin),
           s.x1 - s.x0);
    return;
  }
  int y0 = std::max(0, box.top - top), y1 = std::min(e.h, box.bottom - top);
  if (y0 >= y1 || left + e.xMax <= box.left || left + e.xMin >= box.right) return;
  for (uint32_t i = e.aRowFirst[(size_t)y0], n = e.aRowFirst[(size_t)y1]; i < n; i++) {
    const RelSpan &s = e.aSpan[i];
    int x0 = std::max(left + s.x0, box.left), x1 = std::min(left + s.x1, box.right);
    if (x0 >= x1) continue;
    int y = top + s.dy;
    fill(reinterpret_cast<uint32_t *>(d.pBase + (long)(y - d.top) * d.nRowBytes) + (x0 - d.left),
         x1 - x0);
  }
}

void emitFrameRow(const FrameRow &fr, int y, SpanSink &sink) {
  if (!fr.bOuter) return;
  if (fr.bGap) {
    sink.span(y, fr.o0, fr.i0);
    sink.span(y, fr.i1, fr.o1);
  } else {
    sink.span(y, fr.o0, fr.o1);
  }
}

}  // namespace

void setShapeSpanCache(bool bOn) { gShapeCacheOn = bOn; }

void spansFrameRRect(const Rect &r, int ovalW, int ovalH, int penW, int penH, SpanSink &sink) {
  if (r.left >= r.right || r.top >= r.bottom || penW <= 0 || penH <= 0) return;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (shapeCacheable(width, height)) {
    replaySpans(shapeSpans(width, height, ovalW, ovalH, penW, penH), r.left, r.top, sink);
    return;
  }
  SpanWindow w = sink.window();
  int yTop = std::max<int>(r.top, w.top), yEnd = std::min<int>(r.bottom, w.bottom);
  FrameShape shape(r, ovalW, ovalH, penW, penH);
  for (int y = yTop; y < yEnd; y++) emitFrameRow(shape.row(y), y, sink);
}

/* A rectangle, round rectangle or oval (the corner ovals say which) framed with the pen when
   penW > 0, filled otherwise, through the painter: small ones from their kept spans, written
   directly where the painter allows it. */
void paintShape(const Rect &r, int ovalW, int ovalH, int penW, int penH, SpanPainter &painter) {
  if (penW < 0 || (penW > 0 && penH <= 0)) return;   /* no pen to frame with */
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!shapeCacheable(w, h)) {
    if (penW > 0) spansFrameRRect(r, ovalW, ovalH, penW, penH, painter);
    else spansRRect(r, ovalW, ovalH, painter);
    return;
  }
  ShapeSpans &e = shapeSpans(w, h, ovalW, ovalH, penW, penH);
  SpanPainter::Direct32 d;
  if (painter.direct32(d)) replayDirect(e, r.left, r.top, d);
  else replaySpans(e, r.left, r.top, painter);
}

namespace {

/* Where a kept shape of listed pixels can be written directly: the places (left, top) where it
   lies wholly inside the clip rectangle, and its first listed pixel's address as a function of
   them. */
struct ListedPlace {
  int leftLo, leftHi, topLo, topHi;
  uintptr_t base;
  long nRowBytes;
  bool has(int left, int top) const {
    return left >= leftLo && left <= leftHi && top >= topLo && top <= topHi;
  }
  uint8_t *at(int left, int top) const {
    return reinterpret_cast<uint8_t *>(base + (uintptr_t)((long)top * nRowBytes) +
                                       (uintptr_t)((long)left * 4));
  }
};

ListedPlace listedPlace(const ShapeSpans &e, const SpanPainter::Direct32 &d) {
  return ListedPlace{d.box.left - e.xMin, d.box.right - e.xMax, d.box.top, d.box.bottom - e.h,
                     reinterpret_cast<uintptr_t>(d.pBase) - (uintptr_t)((long)d.top * d.nRowBytes) +
                         (uintptr_t)((long)(e.xMin - d.left) * 4),
                     d.nRowBytes};
}

/* Writes the listed pixels of the ovals aRect[i], aRect[i + 1], ... while they are w x h and lie
   inside the clip; answers the index of the first it leaves. */
template <bool bInvert>
long storeListedRun(const Rect *aRect, long i, long nRect, int w, int h, const ListedPlace &place,
                    const ShapeSpans &e, uint32_t px) {
  const int32_t *aOff = e.aOff.data();
  const size_t n = e.aOff.size();
  for (; i < nRect; i++) {
    const Rect r = aRect[i];
    if (r.right - r.left != w || r.bottom - r.top != h || !place.has(r.left, r.top)) break;
    storePixelList(place.at(r.left, r.top), aOff, n, bInvert, px);
  }
  return i;
}

/* Frames the ovals of aRect in turn through one painter, looking up the kept spans again only
   when the size changes. Ovals of listed pixels wholly inside the clip rectangle (the usual
   rings) cost their stores and a few tests each. */
void frameOvals(const Rect *aRect, long nRect, int penW, int penH, SpanPainter &painter) {
  SpanPainter::Direct32 d;
  const bool bDirect = painter.direct32(d);
  ShapeSpans *pKept = nullptr;
  int w = -1, h = -1;          /* pKept's size */
  bool bList = false;          /* pKept's pixels are listed for d's row stride */
  ListedPlace place{};
  for (long i = 0; i < nRect;) {
    const Rect &r = aRect[i];
    if (r.right - r.left != w || r.bottom - r.top != h || !pKept) {
      w = r.right - r.left;
      h = r.bottom - r.top;
      if (!shapeCacheable(w, h)) {
        pKept = nullptr;
        spansFrameRRect(r, w, h, penW, penH, painter);
        i++;
        continue;
      }
      pKept = &shapeSpans(w, h, w, h, penW, penH);
      bList = bDirect && pixelList(*pKept, d.nRowBytes);
      if (bList) place = listedPlace(*pKept, d);
    }
    if (bList) {
      long iNext = d.bInvert ? storeListedRun<true>(aRect, i, nRect, w, h, place, *pKept, d.px)
                             : storeListedRun<false>(aRect, i, nRect, w, h, place, *pKept, d.px);
      if (iNext > i) {
        i = iNext;
        continue;
      }
    }
    if (bDirect) replayDirect(*pKept, r.left, r.top, d);
    else replaySpans(*pKept, r.left, r.top, painter);
    i++;
  }
}

}  // namespace

void spansArc(const Rect &r, int startAngle, int arcAngle, bool frame, int penW, int penH,
              SpanSink &sink) {
  if (arcAngle == 0) return;
  ArcFilter filter(r, startAngle, arcAngle, sink);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (frame) spansFrameRRect(r, w, h, penW, penH, filter);
  else spansRRect(r, w, h, filter);
}

namespace {

/* ceil(v) for v well inside the range of int, without the library call. */
int ceilToInt(double v) {
  int t = (int)v;
  return (double)t < v ? t + 1 : t;
}

/* The first column a span from crossing x covers: pixel x is inside when its centre x + 0.5 lies
   in [xa, xb). */
int firstColumn(double x) { return ceilToInt(x - 0.5); }

/* Where an edge crosses the centre of the row at hand. */
struct Crossing {
  double x;
  const Edge *e;
};

/* More edges than this starting at one row are sorted by their crossings, not inserted. */
constexpr size_t kFewNew = 16;

/* The even-odd fill of the paths, row by row: row(y, aCross, n) for each row in [top, bottom)
   that edges cross, aCross their n crossings at the row's centre by rising x (n is even). The
   crossings are worked out from each edge's start for every row, not summed along it, so that
   every caller sees the same columns. The crossings stay in the order of the row before, so
   that sorting them costs a pass while no edges cross; the active edges are only looked over
   at the rows where one starts or ends. */
template <typename RowFn>
void scanPaths(const std::vector<Path> &aPath, int top, int bottom, RowFn &&row) {
  thread_local std::vector<Edge> tEdge;
  thread_local std::vector<Crossing> tCross;
  std::vector<Edge> &aEdge = tEdge;
  aEdge.clear();
  size_t nPt = 0;
  for (const Path &path : aPath) nPt += path.size();
  aEdge.reserve(nPt);
  for (const Path &path : aPath) {
    size_t n = path.size();
    if (n < 2) continue;
    Point p = path[n - 1];   /* closed implicitly */
    for (size_t i = 0; i < n; i++) {
      Point a = p, b = path[i];
      p = b;
      if (a.v == b.v) continue;
      if (a.v > b.v) std::swap(a, b);
      double dxdy = (double)(b.h - a.h) / (double)(b.v - a.v);
      aEdge.push_back(Edge{a.v, b.v, a.h + 0.5 * dxdy, dxdy});
    }
  }
  if (aEdge.empty()) return;
  std::sort(aEdge.begin(), aEdge.end(), [](const Edge &a, const Edge &b) { return a.yTop < b.yTop; });
  const Edge *edge = aEdge.data();
  const size_t nEdge = aEdge.size();
  int yEnd = edge[0].yBottom;
  for (size_t i = 0; i < nEdge; i++) yEnd = std::max(yEnd, edge[i].yBottom);
  yEnd = std::min(yEnd, bottom);
  tCross.resize(nEdge);
  Crossing *cross = tCross.data();
  size_t nActive = 0, iNext = 0;
  int yChange = INT32_MIN;   /* the next row where an active edge ends or a new one starts */
  for (int y = std::max(edge[0].yTop, top); y < yEnd; y++) {
    bool bSortAll = false;   /* many edges start here: their crossings are sorted at once */
    if (y >= yChange) {
      size_t nBefore = nActive;
      while (iNext < nEdge && edge[iNext].yTop <= y) cross[nActive++].e = &edge[iNext++];
      bSortAll = nActive - nBefore > kFewNew;
      size_t k = 0;
      for (size_t i = 0; i < nActive; i++)
        if (cross[i].e->yBottom > y) cross[k++] = cross[i];
      nActive = k;
      if (nActive == 0) {
        if (iNext == nEdge) break;
        y = edge[iNext].yTop - 1;   /* skip the gap */
        yChange = INT32_MIN;
        continue;
      }
      yChange = iNext < nEdge ? edge[iNext].yTop : INT32_MAX;
      for (size_t i = 0; i < nActive; i++) yChange = std::min(yChange, cross[i].e->yBottom);
    }
    if (nActive == 2) {   /* the usual row of a simple outline */
      const Edge *a = cross[0].e, *b = cross[1].e;
      cross[0].x = a->x + (y - a->yTop) * a->dxdy;
      cross[1].x = b->x + (y - b->yTop) * b->dxdy;
      if (cross[0].x > cross[1].x) std::swap(cross[0], cross[1]);
      row(y, (const Crossing *)cross, nActive);
      continue;
    }
    for (size_t i = 0; i < nActive; i++) {
      const Edge *e = cross[i].e;
      cross[i].x = e->x + (y - e->yTop) * e->dxdy;
    }
    if (bSortAll)
      std::sort(cross, cross + nActive, [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
    for (size_t i = 1; i < nActive; i++) {
      if (!(cross[i - 1].x > cross[i].x)) continue;
      Crossing c = cross[i];
      size_t j = i;
      for (; j > 0 && cross[j - 1].x > c.x; j--) cross[j] = cross[j - 1];
      cross[j] = c;
    }
    row(y, (const Crossing *)cross, nActive);
  }
}

}  // namespace

void spansPaths(const std::vector<Path> &aPath, SpanSink &sink) {
  SpanWindow w = sink.window();
  scanPaths(aPath, w.top, w.bottom, [&sink](int y, const Crossing *aCross, size_t n) {
    for (size_t i = 0; i + 1 < n; i += 2) {
      int x0 = firstColumn(aCross[i].x), x1 = firstColumn(aCross[i + 1].x);
      if (x1 > x0) sink.span(y, x0, x1);
    }
  });
}

void bandsOfPaths(const std::vector<Path> &aPath, std::vector<pixman_box32_t> &aBox) {
  /* The boxes are written through a pointer into aBox, grown by doubling as needed, and cut to
     the boxes made at the end. It starts at the size the last call left, whose boxes are simply
     overwritten: growing it to its capacity would clear the whole buffer on every call, so that
     after one tall region every later one paid for that size. The last band's boxes get their
     bottom when the band is done: a row with the same columns right below it only moves
     bandEnd. */
  aBox.resize(std::max<size_t>(aBox.size(), 64));
  pixman_box32_t *box = aBox.data();
  size_t nBox = 0, nRoom = aBox.size();
  size_t bandFirst = 0;   /* the last band's first box */
  int bandEnd = INT32_MIN;
  auto endBand = [&](size_t end) {   /* the band's boxes are bandFirst .. end */
    if (end - bandFirst == 1) box[bandFirst].y2 = bandEnd;   /* the usual band */
    else
      for (size_t i = bandFirst; i < end; i++) box[i].y2 = bandEnd;
  };
  scanPaths(aPath, kWholePlane.top, kWholePlane.bottom,
            [&](int y, const Crossing *aCross, size_t n) {
    if (n == 2) {   /* one span: the usual row */
      int x0 = firstColumn(aCross[0].x), x1 = firstColumn(aCross[1].x);
      if (x1 <= x0) return;
      if (nBox - bandFirst == 1) {   /* the last band is one box: ends or goes on here */
        pixman_box32_t &last = box[bandFirst];
        if (bandEnd == y && last.x1 == x0 && last.x2 == x1) {
          bandEnd = y + 1;
          return;
        }
        last.y2 = bandEnd;
      } else {
        endBand(nBox);
      }
      if (nBox == nRoom) {
        aBox.resize(2 * nRoom);
        box = aBox.data();
        nRoom = aBox.size();
      }
      bandFirst = nBox;
      bandEnd = y + 1;
      box[nBox++] = pixman_box32_t{x0, y, x1, y + 1};
      return;
    }
    if (nRoom - nBox < n / 2) {
      aBox.resize(std::max(2 * nRoom, nBox + n / 2));
      box = aBox.data();
      nRoom = aBox.size();
    }
    const size_t first = nBox;
    for (size_t i = 0; i + 1 < n; i += 2) {
      int x0 = firstColumn(aCross[i].x), x1 = firstColumn(aCross[i + 1].x);
      if (x1 <= x0) continue;
      /* spans that touch are one box, as in pixman */
      if (nBox > first && x0 <= box[nBox - 1].x2) box[nBox - 1].x2 = std::max(box[nBox - 1].x2, x1);
      else box[nBox++] = pixman_box32_t{x0, y, x1, y + 1};
    }
    const size_t count = nBox - first;
    if (count == 0) return;
    if (count == first - bandFirst && bandEnd == y &&
        std::equal(box + first, box + nBox, box + bandFirst,
                   [](const pixman_box32_t &a, const pixman_box32_t &b) {
                     return a.x1 == b.x1 && a.x2 == b.x2;
                   })) {
      nBox = first;
      bandEnd = y + 1;
      return;
    }
    endBand(first);
    bandFirst = first;
    bandEnd = y + 1;
  });
  endBand(nBox);
  aBox.resize(nBox);
}

void spansLine(int x0, int y0, int x1, int y1, int penW, int penH, SpanSink &sink) {
  if (penW <= 0 || penH <= 0) return;
  int yMin = std::min(y0, y1), yMax = std::max(y0, y1);
  int nRow = yMax - yMin + 1;
  /* per row of the path: the leftmost and rightmost point */
  thread_local std::vector<int> aMin, aMax;
  aMin.assign((size_t)nRow, INT32_MAX);
  aMax.assign((size_t)nRow, INT32_MIN);
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, x = x0, y = y0;
  for (;;) {
    int iRow = y - yMin;
    aMin[(size_t)iRow] = std::min(aMin[(size_t)iRow], x);
    aMax[(size_t)iRow] = std::max(aMax[(size_t)iRow], x);
    if (x == x1 && y == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  /* Each output row is covered by the pen rectangles of the path rows at most penH - 1 above;
     their x ranges touch, so the union is one span. Only the rows the sink keeps are made, and
     the window of path rows slides down with them, its extremes kept in two queues of
     candidates, so that a pen of any size costs a constant per row. */
  SpanWindow w = sink.window();
  int yFirst = std::max(yMin, w.top), yLast = std::min(yMax + penH - 1, w.bottom - 1);
  if (yFirst > yLast) return;
  thread_local std::vector<int> aLoQ, aHiQ;   /* path rows, by rising aMin / falling aMax */
  aLoQ.clear();
  aHiQ.clear();
  size_t iLoHead = 0, iHiHead = 0;
  int rNext = std::max(yMin, yFirst - penH + 1);
  for (int yy = yFirst; yy <= yLast; yy++) {
    int rLo = std::max(yMin, yy - penH + 1), rHi = std::min(yMax, yy);
    for (; rNext <= rHi; rNext++) {
      int v = aMin[(size_t)(rNext - yMin)];
      while (aLoQ.size() > iLoHead && aMin[(size_t)(aLoQ.back() - yMin)] >= v) aLoQ.pop_back();
      aLoQ.push_back(rNext);
      v = aMax[(size_t)(rNext - yMin)];
      while (aHiQ.size() > iHiHead && aMax[(size_t)(aHiQ.back() - yMin)] <= v) aHiQ.pop_back();
      aHiQ.push_back(rNext);
    }
    while (iLoHead < aLoQ.size() && aLoQ[iLoHead] < rLo) iLoHead++;
    while (iHiHead < aHiQ.size() && aHiQ[iHiHead] < rLo) iHiHead++;
    if (rLo > rHi || iLoHead == aLoQ.size() || iHiHead == aHiQ.size()) continue;
    int lo = aMin[(size_t)(aLoQ[iLoHead] - yMin)], hi = aMax[(size_t)(aHiQ[iHiHead] - yMin)];
    sink.span(yy, std::max(lo, w.left), std::min(hi + penW, w.right));
  }
}

void spansThinLine(int x0, int y0, int x1, int y1, int penW, SpanSink &sink) {
  if (penW <= 0) return;
  SpanWindow w = sink.window();
  if (std::max(y0, y1) < w.top || std::min(y0, y1) >= w.bottom ||
      std::max(x0, x1) + penW <= w.left || std::min(x0, x1) >= w.right)
    return;
  /* The same Bresenham path as spansLine; a one-row pen covers, in each row of the path, the
     points of that row widened by the pen. The points of a row are consecutive, so each row is
     one run, emitted when the path leaves the row. */
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, x = x0, y = y0;
  int lo = x0, hi = x0;
  auto emit = [&](int yy) {
    if (yy >= w.top && yy < w.bottom) sink.span(yy, std::max(lo, w.left), std::min(hi + penW, w.right));
  };
  for (;;) {
    if (x == x1 && y == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) {
      err += dx;
      emit(y);
      y += sy;
      lo = hi = x;
    } else {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  emit(y);
}

void paintPenLine(GrafPtr port, SpanPainter &painter, Point from, Point to) {
  if (port->pnSize.v == 1 && from.h == to.h && from.v == to.v)  /* one pen's width */
    painter.span(to.v, to.h, to.h + port->pnSize.h);
  else if (port->pnSize.v == 1)   /* the common thin pen: no row tables */
    spansThinLine(from.h, from.v, to.h, to.v, port->pnSize.h, painter);
  else
    spansLine(from.h, from.v, to.h, to.v, port->pnSize.h, port->pnSize.v, painter);
}

namespace {

/* The Bresenham path of each segment of a one-pixel pen, written straight into 32-bit pixels.
   The points of one segment are distinct, so each is painted (or inverted) once per segment, as
   spansThinLine paints them. With bSkipShared the first point of every segment after the
   first, already painted as the end of the one before, is not painted again. */
void directPolyline(const SpanPainter::Direct32 &d, const Point *aPt, long nPt, bool bSkipShared) {
  const SpanWindow box = d.box;
  auto paint = [&d](int x, int y) {
    auto *p = reinterpret_cast<uint32_t *>(d.pBase + (long)(y - d.top) * d.nRowBytes) +
              (x - d.left);
    if (d.bInvert) *p ^= 0x00FFFFFFu;
    else *p = d.px;
  };
  auto plot = [&](int x, int y) {
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) paint(x, y);
  };
  for (long i = 1; i < nPt; i++) {
    int x0 = aPt[i - 1].h, y0 = aPt[i - 1].v, x1 = aPt[i].h, y1 = aPt[i].v;
    bool bSkipFirst = bSkipShared && i > 1;
    if (bSkipFirst && x0 == x1 && y0 == y1) continue;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    if (dx <= 1 && dy >= -1) {   /* a step to a neighbour: the path is its two ends */
      if (!bSkipFirst) plot(x0, y0);
      if (dx != 0 || dy != 0) plot(x1, y1);
      continue;
    }
    int xLo = std::min(x0, x1), xHi = std::max(x0, x1);
    int yLo = std::min(y0, y1), yHi = std::max(y0, y1);
    if (xHi < box.left || xLo >= box.right || yHi < box.top || yLo >= box.bottom) continue;
    const bool bInside = xLo >= box.left && xHi < box.right && yLo >= box.top && yHi < box.bottom;
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0;
    for (;;) {
      if (!bSkipFirst) {
        if (bInside) paint(x, y);
        else plot(x, y);
      }
      bSkipFirst = false;
      if (x == x1 && y == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
  }
}

}  // namespace

void paintPenPolyline(GrafPtr port, const Point *aPt, long nPt) {
  if (nPt < 2) return;
  SpanPainter &painter = penPainter(port);
  if (!painter.live()) return;
  const bool bHarmless = painter.repaintHarmless();
  SpanPainter::Direct32 d;
  if (port->pnSize.h == 1 && port->pnSize.v == 1 && painter.direct32(d)) {
    directPolyline(d, aPt, nPt, bHarmless);
    return;
  }
  for (long i = 1; i < nPt; i++) {
    Point from = aPt[i - 1], to = aPt[i];
    /* A line to where the last one ended covers the pen at that end, painted already. */
    if (bHarmless && i > 1 && from.h == to.h && from.v == to.v) continue;
    paintPenLine(port, painter, from, to);
  }
}

}  // namespace tb

namespace {

void drawShape(int kind, tb::Verb eVerb, const Rect *r, int a, int b, const Pattern *pat) {
  if (!r) return;
  GrafPtr port = tb::curPort();
  tb::picRecShape(port, eVerb, kind, *r, a, b, pat);
  const Rect rc = *r;
  tb::drawVerb(port, eVerb, pat, [&](tb::SpanPainter &painter, bool bFrame, int pw, int ph) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (!bFrame) pw = ph = 0;   /* filled */
    switch (kind) {
      case tb::shapeRect:
        if (bFrame) tb::paintShape(rc, 0, 0, pw, ph, painter);
        else tb::spansRect(rc, painter);
        break;
      case tb::shapeRRect:
        tb::paintShape(rc, a, b, pw, ph, painter);
        break;
      case tb::shapeOval:
        tb::paintShape(rc, w, h, pw, ph, painter);
        break;
      default:
        tb::spansArc(rc, a, b, bFrame, pw, ph, painter);
        break;
    }
  });
}

}  // namespace

using tb::Verb;

extern "C" void FrameRect(const Rect *r) { drawShape(tb::shapeRect, Verb::frame, r, 0, 0, nullptr); }
extern "C" void PaintRect(const Rect *r) { drawShape(tb::shapeRect, Verb::paint, r, 0, 0, nullptr); }
extern "C" void EraseRect(const Rect *r) { drawShape(tb::shapeRect, Verb::erase, r, 0, 0, nullptr); }
extern "C" void InvertRect(const Rect *r) { drawShape(tb::shapeRect, Verb::invert, r, 0, 0, nullptr); }
extern "C" void FillRect(const Rect *r, const Pattern *pat) {
  drawShape(tb::shapeRect, Verb::fill, r, 0, 0, pat);
}

extern "C" void FrameRoundRect(const Rect *r, short ow, short oh) {
  drawShape(tb::shapeRRect, Verb::frame, r, ow, oh, nullptr);
}
extern "C" void PaintRoundRect(const Rect *r, short ow, short oh) {
  drawShape(tb::shapeRRect, Verb::paint, r, ow, oh, nullptr);
}
extern "C" void EraseRoundRect(const Rect *r, short ow, short oh) {
  drawShape(tb::shapeRRect, Verb::erase, r, ow, oh, nullptr);
}
extern "C" void InvertRoundRect(const Rect *r, short ow, short oh) {
  drawShape(tb::shapeRRect, Verb::invert, r, ow, oh, nullptr);
}
extern "C" void FillRoundRect(const Rect *r, short ow, short oh, const Pattern *pat) {
  drawShape(tb::shapeRRect, Verb::fill, r, ow, oh, pat);
}

extern "C" void FrameOval(const Rect *r) { drawShape(tb::shapeOval, Verb::frame, r, 0, 0, nullptr); }
extern "C" void PaintOval(const Rect *r) { drawShape(tb::shapeOval, Verb::paint, r, 0, 0, nullptr); }
extern "C" void EraseOval(const Rect *r) { drawShape(tb::shapeOval, Verb::erase, r, 0, 0, nullptr); }
extern "C" void InvertOval(const Rect *r) { drawShape(tb::shapeOval, Verb::invert, r, 0, 0, nullptr); }
extern "C" void FillOval(const Rect *r, const Pattern *pat) {
  drawShape(tb::shapeOval, Verb::fill, r, 0, 0, pat);
}

extern "C" void tbFrameOvals(const Rect *aRect, long nRect) {
  if (!aRect || nRect <= 0) return;
  if (tbPortRecording()) {   /* recordings see the calls it stands for */
    for (long i = 0; i < nRect; i++) FrameOval(&aRect[i]);
    return;
  }
  tb::drawVerb(tb::curPort(), Verb::frame, nullptr,
               [&](tb::SpanPainter &painter, bool, int pw, int ph) {
                 tb::frameOvals(aRect, nRect, pw, ph, painter);
               });
}

extern "C" void FrameArc(const Rect *r, short start, short extent) {
  drawShape(tb::shapeArc, Verb::frame, r, start, extent, nullptr);
}
extern "C" void PaintArc(const Rect *r, short start, short extent) {
  drawShape(tb::shapeArc, Verb::paint, r, start, extent, nullptr);
}
extern "C" void EraseArc(const Rect *r, short start, short extent) {
  drawShape(tb::shapeArc, Verb::erase, r, start, extent, nullptr);
}
extern "C" void InvertArc(const Rect *r, short start, short extent) {
  drawShape(tb::shapeArc, Verb::invert, r, start, extent, nullptr);
}
extern "C" void FillArc(const Rect *r, short start, short extent, const Pattern *pat) {
  drawShape(tb::shapeArc, Verb::fill, r, start, extent, pat);
}
