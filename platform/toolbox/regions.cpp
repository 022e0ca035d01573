/*
 * regions.cpp: regions as handles over pixman's regions, their arithmetic, recording regions
 * from traced outlines, and drawing them.
 *
 * Owns the region block (drawingInt.h, RegionBlock) and the region epoch that tells the ports'
 * clip caches that some region changed. The span fill of the traced outlines is in shapes.cpp;
 * the line tracing itself is routed here from LineTo by traceLine.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <new>
#include <vector>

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

/* Insetting works on a region's bands: rows [y1, y2) that share one sorted list of disjoint,
   non-touching column spans [x1, x2), which is how pixman keeps a region. The spans of all
   bands lie in one array, so that a region of many thousand bands costs a few allocations. */
struct Span {
  int x1, x2;
};
struct Band {
  int y1, y2;
  size_t first, count;  /* its spans in Bands::aSpan */
};
struct Bands {
  std::vector<Band> aBand;
  std::vector<Span> aSpan;
};

Bands bandsOf(pixman_region32_t *px) {
  Bands out;
  int n = 0;
  const pixman_box32_t *aBox = pixman_region32_rectangles(px, &n);
  out.aSpan.reserve((size_t)n);
  for (int i = 0; i < n; i++) {
    if (out.aBand.empty() || out.aBand.back().y1 != aBox[i].y1 || out.aBand.back().y2 != aBox[i].y2)
      out.aBand.push_back(Band{aBox[i].y1, aBox[i].y2, out.aSpan.size(), 0});
    out.aSpan.push_back(Span{aBox[i].x1, aBox[i].x2});
    out.aBand.back().count++;
  }
  return out;
}

/* px replaced by the bands, which are in order and do not overlap. */
void setBands(pixman_region32_t *px, const Bands &b) {
  std::vector<pixman_box32_t> aBox;
  aBox.reserve(b.aSpan.size());
  for (const Band &band : b.aBand)
    for (size_t i = band.first; i < band.first + band.count; i++)
      aBox.push_back(pixman_box32_t{b.aSpan[i].x1, band.y1, b.aSpan[i].x2, band.y2});
  pixman_region32_fini(px);
  if (aBox.empty() ||
      !pixman_region32_init_rects(px, aBox.data(), (int)std::min<size_t>(aBox.size(), INT32_MAX)))
    pixman_region32_init(px);
}

/* The rows [y1, y2) whose spans were just appended to out.aSpan from index first on become a
   band, merged into the band before when that one ends at y1 with the same spans; rows with
   no spans are left out. */
void closeBand(Bands &out, int64_t y1, int64_t y2, size_t first) {
  size_t count = out.aSpan.size() - first;
  if (y1 >= y2 || count == 0) {
    out.aSpan.resize(first);
    return;
  }
  if (!out.aBand.empty()) {
    Band &last = out.aBand.back();
    if (last.y2 == y1 && last.count == count &&
        std::equal(out.aSpan.begin() + (ptrdiff_t)first, out.aSpan.end(),
                   out.aSpan.begin() + (ptrdiff_t)last.first,
                   [](const Span &a, const Span &b) { return a.x1 == b.x1 && a.x2 == b.x2; })) {
      last.y2 = (int)y2;
      out.aSpan.resize(first);
      return;
    }
  }
  out.aBand.push_back(Band{(int)y1, (int)y2, first, count});
}

/* Appends to out the spans a and b, both sorted and disjoint, have in common (bMeet) or
   together. out is not a or b. */
void combineSpans(const Span *a, size_t na, const Span *b, size_t nb, bool bMeet,
                  std::vector<Span> &out) {
  size_t base = out.size();
  if (bMeet) {
    for (size_t i = 0, j = 0; i < na && j < nb;) {
      int x1 = std::max(a[i].x1, b[j].x1), x2 = std::min(a[i].x2, b[j].x2);
      if (x1 < x2) out.push_back(Span{x1, x2});
      if (a[i].x2 < b[j].x2) i++;
      else j++;
    }
    return;
  }
  for (size_t i = 0, j = 0; i < na || j < nb;) {
    const Span &s = j == nb || (i < na && a[i].x1 <= b[j].x1) ? a[i++] : b[j++];
    if (out.size() > base && s.x1 <= out.back().x2) out.back().x2 = std::max(out.back().x2, s.x2);
    else out.push_back(s);
  }
}

/* Each row's spans shrunk (d > 0) or grown (d < 0) by |d| at both ends. */
void insetRows(Bands &b, int d) {
  Bands out;
  out.aBand.reserve(b.aBand.size());
  out.aSpan.reserve(b.aSpan.size());
  for (const Band &band : b.aBand) {
    size_t first = out.aSpan.size();
    for (size_t i = band.first; i < band.first + band.count; i++) {
      int x1 = b.aSpan[i].x1 + d, x2 = b.aSpan[i].x2 - d;
      if (x1 >= x2) continue;
      if (out.aSpan.size() > first && x1 <= out.aSpan.back().x2)
        out.aSpan.back().x2 = std::max(out.aSpan.back().x2, x2);
      else out.aSpan.push_back(Span{x1, x2});
    }
    closeBand(out, band.y1, band.y2, first);
  }
  b = std::move(out);
}

/* Row y of the result: the rows y - n .. y + n met (d = n > 0) or joined (d = -n < 0). The
   rows are cut into blocks of w = 2n + 1; a window whose first row lies in block k is what
   the rows from its first to the block's end combine to, combined with what the rows from the
   next block's start to its last combine to. Both are built once per block (the van Herk /
   Gil-Werman scheme), so the cost follows the number of bands and spans, not n. A window that
   holds no band boundary lies in one band or one gap and takes that band's spans as they are,
   so only blocks where windows holding a boundary begin are worked out. */
void insetColumns(Bands &b, int d) {
  if (b.aBand.empty()) return;
  const std::vector<Band> &aBand = b.aBand;
  const bool bMeet = d > 0;
  const int64_t n = d < 0 ? -(int64_t)d : d, w = 2 * n + 1;
  const int64_t origin = (int64_t)aBand.front().y1 - 2 * n - w;
  auto blockOf = [&](int64_t y) { return (y - origin) / w; };

  /* A stretch of rows [from, to) of a block whose rows combine to the spans pool[first ..
     first + count); bAll marks the combination of no rows (everything when meeting). */
  struct Piece {
    int64_t from, to;
    bool bAll;
    size_t first, count;
    bool bPooled;  /* first counts in pool, else in b.aSpan */
  };
  std::vector<Span> pool;  /* spans of the pieces of the block at hand */
  std::vector<Piece> aSuf, aPre;
  /* Rows [lo, hi) cut where bands start and end, each piece with its band's spans, or none in
     a gap, then each combined with the pieces after it (bSuffix) or before it. */
  auto build = [&](std::vector<Piece> &aPiece, int64_t lo, int64_t hi, bool bSuffix) {
    aPiece.clear();
    size_t i = (size_t)(std::lower_bound(aBand.begin(), aBand.end(), lo,
                                         [](const Band &band, int64_t y) { return band.y2 <= y; }) -
                        aBand.begin());
    for (int64_t y = lo; y < hi;) {
      bool bIn = i < aBand.size() && aBand[i].y1 <= y;
      int64_t to = bIn ? std::min<int64_t>(aBand[i].y2, hi)
                       : i < aBand.size() ? std::min<int64_t>(aBand[i].y1, hi) : hi;
      aPiece.push_back(Piece{y, to, false, bIn ? aBand[i].first : 0, bIn ? aBand[i].count : 0, false});
      if (bIn) i++;
      y = to;
    }
    auto spans = [&](size_t k) {
      return (aPiece[k].bPooled ? pool.data() : b.aSpan.data()) + aPiece[k].first;
    };
    size_t m = aPiece.size();
    for (size_t step = 1; step < m; step++) {
      size_t k = bSuffix ? m - 1 - step : step, prev = bSuffix ? k + 1 : k - 1;
      size_t need = pool.size() + aPiece[k].count + aPiece[prev].count;
      if (pool.capacity() < need) pool.reserve(std::max(need, 2 * pool.capacity()));
      size_t first = pool.size();
      combineSpans(spans(k), aPiece[k].count, spans(prev), aPiece[prev].count, bMeet, pool);
      aPiece[k].first = first;
      aPiece[k].count = pool.size() - first;
      aPiece[k].bPooled = true;
    }
    /* every piece's spans into the pool, so that they read from one place */
    for (size_t k = 0; k < m; k++)
      if (!aPiece[k].bPooled) {
        size_t first = pool.size();
        pool.insert(pool.end(), b.aSpan.begin() + (ptrdiff_t)aPiece[k].first,
                    b.aSpan.begin() + (ptrdiff_t)(aPiece[k].first + aPiece[k].count));
        aPiece[k].first = first;
        aPiece[k].bPooled = true;
      }
  };

  /* the blocks in which windows holding a boundary b begin: those of b - 2n and b - 1; each
     list grows with the bands, so the two merge in order */
  std::vector<int64_t> aEarly, aLate, aBlock;
  for (const Band &band : aBand)
    for (int64_t y : {(int64_t)band.y1, (int64_t)band.y2})
      for (auto [list, at] : {std::pair{&aEarly, y - 2 * n}, std::pair{&aLate, y - 1}})
        if (list->empty() || list->back() != blockOf(at)) list->push_back(blockOf(at));
  std::merge(aEarly.begin(), aEarly.end(), aLate.begin(), aLate.end(), std::back_inserter(aBlock));
  aBlock.erase(std::unique(aBlock.begin(), aBlock.end()), aBlock.end());

  Bands out;
  out.aBand.reserve(b.aBand.size() + 1);
  out.aSpan.reserve(b.aSpan.size() + 1);
  size_t at = 0;  /* the band at or after the row written next */
  int64_t done = origin + aBlock.front() * w + n;  /* result rows before this are written */
  for (int64_t k : aBlock) {
    const int64_t b0 = origin + k * w, b1 = b0 + w;
    if (done < b0 + n) {  /* rows whose windows lie in one band or one gap */
      while (at < aBand.size() && aBand[at].y2 <= done) at++;
      size_t first = out.aSpan.size();
      if (at < aBand.size() && aBand[at].y1 <= done)
        out.aSpan.insert(out.aSpan.end(), b.aSpan.begin() + (ptrdiff_t)aBand[at].first,
                         b.aSpan.begin() + (ptrdiff_t)(aBand[at].first + aBand[at].count));
      closeBand(out, done, b0 + n, first);
    }
    pool.clear();
    build(aSuf, b0, b1, true);
    build(aPre, b1, b1 + w, false);
    /* the window that begins at b0 ends at b1 - 1, in this block: it needs no prefix */
    aPre.insert(aPre.begin(), Piece{b1 - 1, b1, true, 0, 0, true});
    /* window [y, y + 2n] for y in [b0, b1): suffix at y, prefix at y + 2n */
    size_t i = 0, j = 0;
    for (int64_t y = b0; y < b1;) {
      while (aSuf[i].to <= y) i++;
      while (aPre[j].to <= y + 2 * n) j++;
      int64_t to = std::min(aSuf[i].to, aPre[j].to - 2 * n);
      size_t first = out.aSpan.size();
      const Piece &s = aSuf[i], &p = aPre[j];
      if (p.bAll) out.aSpan.insert(out.aSpan.end(), pool.begin() + (ptrdiff_t)s.first,
                                   pool.begin() + (ptrdiff_t)(s.first + s.count));
      else combineSpans(pool.data() + s.first, s.count, pool.data() + p.first, p.count, bMeet, out.aSpan);
      closeBand(out, y + n, to + n, first);
      y = to;
    }
    done = b1 + n;
  }
  b = std::move(out);
}

/* px shrunk (d > 0) or grown (d < 0) by |dh| along the rows, then by |dv| along the columns: a
   pixel stays when every pixel (grown: any pixel) within |d| of it along the axis lies in px. */
void insetRegion(pixman_region32_t *px, int dh, int dv) {
  if ((dh == 0 && dv == 0) || !pixman_region32_not_empty(px)) return;
  Bands b = bandsOf(px);
  if (dh != 0) insetRows(b, dh);
  if (dv != 0) insetColumns(b, dv);
  setBands(px, b);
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

/* px replaced by boxes already in pixman's banded form (bandsOfPaths'), without the sorting
   and merging pixman_region32_init_rects does on any list of boxes. The block is laid out as
   pixman.h describes pixman_region32_data_t (the rectangles after its head) and allocated with
   malloc, since pixman frees and grows it with free and realloc. */
void setBandedBoxes(pixman_region32_t *px, const std::vector<pixman_box32_t> &aBox) {
  pixman_region32_fini(px);
  const size_t n = aBox.size();
  if (n <= 1) {
    if (n == 0) pixman_region32_init(px);
    else pixman_region32_init_with_extents(px, &aBox[0]);
    return;
  }
  auto *data = static_cast<pixman_region32_data_t *>(
      std::malloc(sizeof(pixman_region32_data_t) + n * sizeof(pixman_box32_t)));
  if (!data) {
    pixman_region32_init(px);
    return;
  }
  data->size = (long)n;
  data->numRects = (long)n;
  std::memcpy(data + 1, aBox.data(), n * sizeof(pixman_box32_t));
  pixman_box32_t ext = {aBox[0].x1, aBox[0].y1, aBox[0].x2, aBox[n - 1].y2};
  for (const pixman_box32_t &b : aBox) {
    ext.x1 = std::min(ext.x1, b.x1);
    ext.x2 = std::max(ext.x2, b.x2);
  }
  px->extents = ext;
  px->data = data;
}

void rgnFromBands(RgnHandle rgn, const std::vector<pixman_box32_t> &aBox) {
  pixman_region32_t *px = rgnPix(rgn);
  if (!px) return;
  setBandedBoxes(px, aBox);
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
    insetRegion(&inner, pw, ph);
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
  thread_local std::vector<pixman_box32_t> aBox;   /* kept for the next region's boxes */
  tb::bandsOfPaths(st.aRgnPath, aBox);
  st.aRgnPath.clear();
  tb::rgnFromBands(dstRgn, aBox);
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
  tb::insetRegion(px, std::clamp((int)dh, -tb::kMaxInset, tb::kMaxInset),
                  std::clamp((int)dv, -tb::kMaxInset, tb::kMaxInset));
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
