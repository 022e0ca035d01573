/*
 * regions.cpp: regions as handles over pixman's regions, their arithmetic, recording regions
 * from traced outlines, and drawing them.
 *
 * Owns the region block (drawingInt.h, RegionBlock) and the region epoch that tells the ports'
 * clip caches that some region changed. The span fill of the traced outlines is in shapes.cpp;
 * the line tracing itself is routed here from LineTo by traceLine.
 */
#include <algorithm>
#include <new>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/memory.h"


namespace tb {
namespace {

uint64_t gRegionEpoch = 1;  /* bumped by every region change; ports cache their clip by it */

/* Everything a 16-bit coordinate can address. */
const pixman_box32_t kPlane = {-32767, -32767, 32767, 32767};

void clampToPlane(pixman_region32_t *px) {
  pixman_region32_t plane;
  pixman_region32_init_rect(&plane, kPlane.x1, kPlane.y1, (unsigned)(kPlane.x2 - kPlane.x1),
                            (unsigned)(kPlane.y2 - kPlane.y1));
  pixman_region32_intersect(px, px, &plane);
  pixman_region32_fini(&plane);
}

/* px shrunk (d > 0) or grown (d < 0) by |d| on both sides along one axis: a pixel stays when
   every pixel (grown: any pixel) within |d| of it along the axis lies in px. The window of
   2|d| + 1 pixels is built from windows that double: a region whose pixels each begin a run of
   r + 1 pixels of px, met (or joined) with itself moved back by s <= r + 1, begins runs of
   r + s + 1. So the cost is about 2 log2 |d| region operations, not 2 |d|, whatever the
   region's shape. */
void insetAxis(pixman_region32_t *px, int d, bool bHorizontal) {
  if (d == 0) return;
  int n = d < 0 ? -d : d;
  pixman_region32_t moved;
  pixman_region32_init(&moved);
  for (int reach = 0; reach < 2 * n;) {
    int step = std::min(reach + 1, 2 * n - reach);
    pixman_region32_copy(&moved, px);
    pixman_region32_translate(&moved, bHorizontal ? -step : 0, bHorizontal ? 0 : -step);
    if (d > 0) pixman_region32_intersect(px, px, &moved);
    else pixman_region32_union(px, px, &moved);
    reach += step;
  }
  /* Each pixel now stands for the window that begins at it; the window is centred on it. */
  pixman_region32_translate(px, bHorizontal ? n : 0, bHorizontal ? 0 : n);
  pixman_region32_fini(&moved);
}

/* Pen sizes and insets beyond this would only cost time: no shape the programs draw is wider. */
const int kMaxInset = 256;

}  // namespace

uint64_t regionEpoch() { return gRegionEpoch; }

pixman_region32_t *rgnPix(RgnHandle rgn) {
  if (!rgn || !*rgn || GetHandleSize(reinterpret_cast<Handle>(rgn)) != (Size)sizeof(RegionBlock))
    return nullptr;
  return &reinterpret_cast<RegionBlock *>(*rgn)->px;
}

void rgnChanged(RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  MacRegion &head = reinterpret_cast<RegionBlock *>(*rgn)->head;
  if (!pixman_region32_not_empty(px)) {
    head.rgnBBox = Rect{0, 0, 0, 0};
  } else {
    const pixman_box32_t *e = pixman_region32_extents(px);
    head.rgnBBox = Rect{clamp16(e->y1), clamp16(e->x1), clamp16(e->y2), clamp16(e->x2)};
  }
  /* the classic size word: 10 for a rectangle, more for anything else */
  head.rgnSize = pixman_region32_n_rects(px) <= 1 ? 10 : (unsigned short)sizeof(RegionBlock);
  gRegionEpoch++;
}

void rgnFromSpans(RgnHandle rgn, const std::vector<pixman_box32_t> &aBox) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  pixman_region32_fini(px);
  if (aBox.empty() ||
      !pixman_region32_init_rects(px, aBox.data(), (int)std::min<size_t>(aBox.size(), INT32_MAX)))
    pixman_region32_init(px);
  clampToPlane(px);
  rgnChanged(rgn);
}

/* dst: the part of px that lies in the window grown by growW columns and growH rows on each
   side, so that the cost of a region's spans follows what can be seen, not its size. False when
   nothing is left. */
bool windowPart(pixman_region32_t *dst, pixman_region32_t *px, const SpanWindow &w, int growW,
                int growH) {
  int64_t left = (int64_t)w.left - growW, top = (int64_t)w.top - growH;
  int64_t right = (int64_t)w.right + growW, bottom = (int64_t)w.bottom + growH;
  left = std::max<int64_t>(left, INT32_MIN / 2);
  top = std::max<int64_t>(top, INT32_MIN / 2);
  right = std::min<int64_t>(right, INT32_MAX / 2);
  bottom = std::min<int64_t>(bottom, INT32_MAX / 2);
  if (right <= left || bottom <= top) {
    pixman_region32_init(dst);
    return false;
  }
  pixman_region32_init_rect(dst, (int)left, (int)top, (unsigned)(right - left),
                            (unsigned)(bottom - top));
  pixman_region32_intersect(dst, dst, px);
  return pixman_region32_not_empty(dst);
}

void spansOfBoxes(pixman_region32_t *px, SpanSink &sink) {
  int n = 0;
  const pixman_box32_t *aBox = pixman_region32_rectangles(px, &n);
  for (int i = 0; i < n; i++)
    for (int y = aBox[i].y1; y < aBox[i].y2; y++) sink.span(y, aBox[i].x1, aBox[i].x2);
}

void spansRegion(RgnHandle rgn, SpanSink &sink) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  pixman_region32_t seen;
  if (windowPart(&seen, px, sink.window(), 0, 0)) spansOfBoxes(&seen, sink);
  pixman_region32_fini(&seen);
}

/* The frame of a region lies inside it: the region less itself inset by the pen. Inside the
   window the inset depends only on the region within a pen of it, so only that part is inset. */
void spansFrameRegion(RgnHandle rgn, int penW, int penH, SpanSink &sink) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  int pw = std::min(penW, kMaxInset), ph = std::min(penH, kMaxInset);
  SpanWindow w = sink.window();
  pixman_region32_t part, inner, frame, seen;
  pixman_region32_init(&inner);
  pixman_region32_init(&frame);
  if (windowPart(&part, px, w, pw, ph)) {
    pixman_region32_copy(&inner, &part);
    insetAxis(&inner, pw, true);
    insetAxis(&inner, ph, false);
    pixman_region32_subtract(&frame, &part, &inner);
  }
  if (windowPart(&seen, &frame, w, 0, 0)) spansOfBoxes(&seen, sink);
  pixman_region32_fini(&seen);
  pixman_region32_fini(&frame);
  pixman_region32_fini(&inner);
  pixman_region32_fini(&part);
}

/* Region and polygon recording: the traced line joins the open outline. */
void traceLine(GrafPtr port, Point from, Point to) {
  TbPortState *st = port->state;
  if (!st) return;
  if (st->bRgnOpen) {
    if (st->aRgnPath.empty()) st->aRgnPath.emplace_back(1, from);
    st->aRgnPath.back().push_back(to);
  }
  if (PolyHandle poly = st->hPolyOpen) {
    long n = tbPolyPointCount(poly);
    Size need = (Size)(offsetof(MacPolygon, polyPoints) + sizeof(Point) * (n + 2));
    SetHandleSize(reinterpret_cast<Handle>(poly), need);
    if (MemError() != noErr) {
      setQDError(memFullErr);
      return;
    }
    Point *aPt = (*poly)->polyPoints;
    if (n == 0 || aPt[n - 1].h != from.h || aPt[n - 1].v != from.v) aPt[n++] = from;
    aPt[n++] = to;
    SetHandleSize(reinterpret_cast<Handle>(poly),
                  (Size)(offsetof(MacPolygon, polyPoints) + sizeof(Point) * n));
  }
}

}  // namespace tb

using tb::rgnPix;

extern "C" RgnHandle NewRgn(void) {
  Handle h = NewHandleClear((Size)sizeof(tb::RegionBlock));
  if (!h) {
    tb::setQDError(memFullErr);
    return nullptr;
  }
  auto *blk = reinterpret_cast<tb::RegionBlock *>(*h);
  pixman_region32_init(&blk->px);
  auto rgn = reinterpret_cast<RgnHandle>(h);
  tb::rgnChanged(rgn);
  return rgn;
}

extern "C" void DisposeRgn(RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  pixman_region32_fini(px);
  DisposeHandle(reinterpret_cast<Handle>(rgn));
  tb::gRegionEpoch++;   /* a new region may get this block's address */
}

extern "C" void CopyRgn(RgnHandle src, RgnHandle dst) {
  pixman_region32_t *a = rgnPix(src), *b = rgnPix(dst);
  if (!a || !b || a == b) return;
  pixman_region32_copy(b, a);
  tb::rgnChanged(dst);
}

extern "C" void SetEmptyRgn(RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  pixman_region32_clear(px);
  tb::rgnChanged(rgn);
}

extern "C" void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  pixman_region32_fini(px);
  if (left >= right || top >= bottom) pixman_region32_init(px);
  else pixman_region32_init_rect(px, left, top, (unsigned)(right - left), (unsigned)(bottom - top));
  tb::rgnChanged(rgn);
}

extern "C" void RectRgn(RgnHandle rgn, const Rect *r) {
  if (r) SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

extern "C" void OpenRgn(void) {
  GrafPtr port = tb::curPort();
  tb::TbPortState &st = tb::portState(port);
  if (!st.bRgnOpen) HidePen();
  st.bRgnOpen = true;
  st.aRgnPath.clear();
}

extern "C" void CloseRgn(RgnHandle dstRgn) {
  GrafPtr port = tb::curPort();
  tb::TbPortState &st = tb::portState(port);
  if (!st.bRgnOpen) return;
  st.bRgnOpen = false;
  ShowPen();
  tb::BoxSink sink;
  tb::spansPaths(st.aRgnPath, sink);
  st.aRgnPath.clear();
  tb::rgnFromSpans(dstRgn, sink.aBox);
}

namespace {
enum class RgnOp { unite, sect, diff, exclusive };

void rgnOp(RgnHandle a, RgnHandle b, RgnHandle dst, RgnOp op) {
  pixman_region32_t *pa = rgnPix(a), *pb = rgnPix(b), *pd = rgnPix(dst);
  if (!pa || !pb || !pd) return;
  pixman_region32_t out;
  pixman_region32_init(&out);
  switch (op) {
    case RgnOp::unite: pixman_region32_union(&out, pa, pb); break;
    case RgnOp::sect: pixman_region32_intersect(&out, pa, pb); break;
    case RgnOp::diff: pixman_region32_subtract(&out, pa, pb); break;
    case RgnOp::exclusive: {
      pixman_region32_t both;
      pixman_region32_init(&both);
      pixman_region32_intersect(&both, pa, pb);
      pixman_region32_union(&out, pa, pb);
      pixman_region32_subtract(&out, &out, &both);
      pixman_region32_fini(&both);
      break;
    }
  }
  pixman_region32_copy(pd, &out);
  pixman_region32_fini(&out);
  tb::rgnChanged(dst);
}
}  // namespace

extern "C" void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { rgnOp(a, b, dst, RgnOp::unite); }
extern "C" void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { rgnOp(a, b, dst, RgnOp::sect); }
extern "C" void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { rgnOp(a, b, dst, RgnOp::diff); }
extern "C" void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { rgnOp(a, b, dst, RgnOp::exclusive); }

extern "C" void OffsetRgn(RgnHandle rgn, short dh, short dv) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px || (dh == 0 && dv == 0)) return;
  pixman_region32_translate(px, dh, dv);
  tb::clampToPlane(px);
  tb::rgnChanged(rgn);
}

extern "C" void InsetRgn(RgnHandle rgn, short dh, short dv) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  tb::insetAxis(px, std::clamp((int)dh, -tb::kMaxInset, tb::kMaxInset), true);
  tb::insetAxis(px, std::clamp((int)dv, -tb::kMaxInset, tb::kMaxInset), false);
  tb::clampToPlane(px);
  tb::rgnChanged(rgn);
}

extern "C" Boolean EmptyRgn(RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  return !px || !pixman_region32_not_empty(px);
}

extern "C" Boolean EqualRgn(RgnHandle a, RgnHandle b) {
  pixman_region32_t *pa = rgnPix(a), *pb = rgnPix(b);
  return pa && pb && pixman_region32_equal(pa, pb);
}

extern "C" void GetRegionBounds(RgnHandle rgn, Rect *bounds) {
  if (!bounds) return;
  *bounds = rgnPix(rgn) ? (**rgn).rgnBBox : Rect{0, 0, 0, 0};
}

extern "C" Boolean PtInRgn(Point pt, RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  return px && pixman_region32_contains_point(px, pt.h, pt.v, nullptr);
}

extern "C" Boolean RectInRgn(const Rect *r, RgnHandle rgn) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px || EmptyRect(r)) return 0;
  pixman_box32_t box = {r->left, r->top, r->right, r->bottom};
  return pixman_region32_contains_rectangle(px, &box) != PIXMAN_REGION_OUT;
}

namespace {
void drawRgn(RgnHandle rgn, tb::Verb eVerb, const Pattern *pat) {
  if (!rgnPix(rgn)) return;
  GrafPtr port = tb::curPort();
  tb::picRecRgn(port, eVerb, rgn, pat);
  tb::drawVerb(port, eVerb, pat, [&](tb::SpanSink &sink, bool bFrame, int pw, int ph) {
    if (bFrame) tb::spansFrameRegion(rgn, pw, ph, sink);
    else tb::spansRegion(rgn, sink);
  });
}
}  // namespace

extern "C" void FrameRgn(RgnHandle rgn) { drawRgn(rgn, tb::Verb::frame, nullptr); }
extern "C" void PaintRgn(RgnHandle rgn) { drawRgn(rgn, tb::Verb::paint, nullptr); }
extern "C" void EraseRgn(RgnHandle rgn) { drawRgn(rgn, tb::Verb::erase, nullptr); }
extern "C" void InvertRgn(RgnHandle rgn) { drawRgn(rgn, tb::Verb::invert, nullptr); }
extern "C" void FillRgn(RgnHandle rgn, const Pattern *pat) { drawRgn(rgn, tb::Verb::fill, pat); }
