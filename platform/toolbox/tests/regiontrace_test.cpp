// regiontrace_test.cpp: regions recorded from traced outlines and polygons filled from paths.
// The scan conversion builds pixman's bands itself and keeps its crossings in order from row to
// row; here it is held against the plain routine it replaced (every row's crossings sorted
// afresh, one box per row, pixman sorting and merging them), kept below as the oracle, on
// thousands of random outlines: self-crossing ones, fine rings like traced splines, several
// paths at once, combs whose teeth start on one row, and outlines at the ends of the plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/tests/pixels.h"

namespace {

using tb::Path;

struct Span {
  int y, x0, x1;
  bool operator==(const Span &o) const { return y == o.y && x0 == o.x0 && x1 == o.x1; }
};

// The routine the scan conversion replaced: every row's crossings found and sorted afresh.
std::vector<Span> oracleSpans(const std::vector<Path> &aPath, const tb::SpanWindow &w) {
  struct Edge {
    int yTop, yBottom;
    double x, dxdy;
  };
  std::vector<Span> out;
  std::vector<Edge> aEdge;
  for (const Path &path : aPath) {
    size_t n = path.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; i++) {
      Point p = path[i], q = path[(i + 1) % n];
      if (p.v == q.v) continue;
      if (p.v > q.v) std::swap(p, q);
      double dxdy = (double)(q.h - p.h) / (double)(q.v - p.v);
      aEdge.push_back(Edge{p.v, q.v, p.h + 0.5 * dxdy, dxdy});
    }
  }
  if (aEdge.empty()) return out;
  std::sort(aEdge.begin(), aEdge.end(), [](const Edge &a, const Edge &b) { return a.yTop < b.yTop; });
  int yEnd = aEdge[0].yBottom;
  for (const Edge &e : aEdge) yEnd = std::max(yEnd, e.yBottom);
  std::vector<const Edge *> aActive;
  std::vector<double> aX;
  size_t iNext = 0;
  yEnd = std::min(yEnd, w.bottom);
  for (int y = std::max(aEdge[0].yTop, w.top); y < yEnd; y++) {
    while (iNext < aEdge.size() && aEdge[iNext].yTop <= y) aActive.push_back(&aEdge[iNext++]);
    aActive.erase(std::remove_if(aActive.begin(), aActive.end(),
                                 [y](const Edge *e) { return e->yBottom <= y; }),
                  aActive.end());
    if (aActive.empty()) {
      if (iNext < aEdge.size()) y = aEdge[iNext].yTop - 1;
      continue;
    }
    aX.clear();
    for (const Edge *e : aActive) aX.push_back(e->x + (y - e->yTop) * e->dxdy);
    std::sort(aX.begin(), aX.end());
    for (size_t i = 0; i + 1 < aX.size(); i += 2) {
      int x0 = (int)std::ceil(aX[i] - 0.5), x1 = (int)std::ceil(aX[i + 1] - 0.5);
      if (x1 > x0) out.push_back(Span{y, x0, x1});
    }
  }
  return out;
}

// The region the old recording made of those spans: a box per span, sorted and merged by
// pixman, then cut to the 16-bit plane.
std::vector<pixman_box32_t> oracleBoxes(const std::vector<Path> &aPath) {
  std::vector<pixman_box32_t> aBox;
  for (const Span &s : oracleSpans(aPath, tb::kWholePlane))
    aBox.push_back(pixman_box32_t{s.x0, s.y, s.x1, s.y + 1});
  pixman_region32_t px, plane;
  if (aBox.empty() || !pixman_region32_init_rects(&px, aBox.data(), (int)aBox.size()))
    pixman_region32_init(&px);
  pixman_region32_init_rect(&plane, -32767, -32767, 65534, 65534);
  pixman_region32_intersect(&px, &px, &plane);
  int n = 0;
  const pixman_box32_t *a = pixman_region32_rectangles(&px, &n);
  std::vector<pixman_box32_t> out(a, a + n);
  pixman_region32_fini(&plane);
  pixman_region32_fini(&px);
  return out;
}

class SpanList : public tb::SpanSink {
 public:
  explicit SpanList(tb::SpanWindow w) : win(w) {}
  void span(int y, int x0, int x1) override { aSpan.push_back(Span{y, x0, x1}); }
  tb::SpanWindow window() const override { return win; }
  tb::SpanWindow win;
  std::vector<Span> aSpan;
};

// Random outlines of the kinds the programs trace, from fixed seeds.
class Outlines {
 public:
  explicit Outlines(unsigned seed) : rng(seed) {}
  enum Kind { kCrossing, kRing, kSeveral, kComb, kFar, nKinds };
  static const char *name(int kind) {
    static const char *const a[] = {"self-crossing", "fine ring", "several paths", "comb",
                                    "at the plane's ends"};
    return a[kind];
  }

  std::vector<Path> make(int kind) {
    std::vector<Path> aPath;
    switch (kind) {
      case kCrossing:  // few points in a small square: crossings, horizontal edges, repeats
        aPath.push_back(randomPath(uni(3, 12), uni(4, 40)));
        break;
      case kRing:
        aPath.push_back(ring());
        break;
      case kSeveral:  // overlapping paths, with single points and back-and-forth lines among them
        for (int i = 0, n = uni(2, 5); i < n; i++) aPath.push_back(randomPath(uni(1, 9), uni(2, 60)));
        if (uni(0, 1)) aPath.push_back(ring());
        break;
      case kComb:
        aPath.push_back(comb());
        break;
      default: {  // points near both ends of the coordinate range; now and then rows too
        Path p;
        bool bTall = uni(0, 59) == 0;
        for (int i = 0, n = uni(3, 8); i < n; i++)
          p.push_back(Point{bTall ? edgeCoord() : (short)uni(-50, 50), edgeCoord()});
        aPath.push_back(p);
        break;
      }
    }
    return aPath;
  }

  int uni(int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); }

 private:
  short edgeCoord() {
    int r = uni(0, 3);
    if (r == 0) return (short)uni(-32768, -32700);
    if (r == 1) return (short)uni(32700, 32767);
    return (short)uni(-100, 100);
  }
  Path randomPath(int n, int size) {
    Path p;
    for (int i = 0; i < n; i++) p.push_back(Point{(short)uni(-size, size), (short)uni(-size, size)});
    return p;
  }
  // A closed curve through many close points, as a traced spline outline is: an ellipse with
  // bulges, rounded to whole pixels; sometimes stretched flat or turned twice round.
  Path ring() {
    Path p;
    double a = uni(2, 1500), b = uni(2, uni(0, 9) ? 200 : 1500), cx = uni(-500, 500), cy = uni(-500, 500);
    double bulge = uni(0, 30) / 100.0, turns = uni(0, 5) == 0 ? 2 : 1;
    int n = uni(20, 400), lobes = uni(2, 9);
    for (int i = 0; i < n; i++) {
      double t = turns * 2 * M_PI * i / n, r = 1 + bulge * std::sin(lobes * t);
      p.push_back(Point{(short)std::lround(cy + b * r * std::sin(t)),
                        (short)std::lround(cx + a * r * std::cos(t))});
    }
    return p;
  }
  // Teeth from one row down to another: many edges start and end on the same rows, and the
  // rows in between hold many spans, some of them touching.
  Path comb() {
    Path p;
    int teeth = uni(3, 60), h = uni(1, 50), x = uni(-50, 50);
    for (int i = 0; i < teeth; i++) {
      p.push_back(Point{0, (short)x});
      x += uni(0, 4);
      p.push_back(Point{(short)(h + uni(0, 3)), (short)x});
      x += uni(0, 4);
    }
    p.push_back(Point{(short)(-uni(1, 20)), (short)x});
    return p;
  }
  std::mt19937 rng;
};

RgnHandle record(const std::vector<Path> &aPath) {
  RgnHandle rgn = NewRgn();
  OpenRgn();
  for (const Path &p : aPath) {
    MoveTo(p[0].h, p[0].v);
    for (size_t i = 1; i < p.size(); i++) LineTo(p[i].h, p[i].v);
  }
  CloseRgn(rgn);
  return rgn;
}

// The region recorded from an outline is the old routine's, rectangle by rectangle, and a
// sound pixman region; the spans a polygon is painted from are the old ones, row by row, also
// within a window that cuts the outline.
TEST(RegionTrace, RecordedRegionsAndPathSpansAreThoseOfThePlainScan) {
  tbtest::World w;
  Outlines gen(20261217);
  int nonEmpty = 0;
  for (int round = 0; round < 6000; round++) {
    int kind = round % Outlines::nKinds;
    std::vector<Path> aPath = gen.make(kind);
    SCOPED_TRACE(testing::Message() << Outlines::name(kind) << " outline, round " << round);

    RgnHandle rgn = record(aPath);
    pixman_region32_t *px = tb::rgnPix(rgn);
    ASSERT_NE(px, nullptr);
    EXPECT_TRUE(pixman_region32_selfcheck(px));
    int n = 0;
    const pixman_box32_t *got = pixman_region32_rectangles(px, &n);
    std::vector<pixman_box32_t> want = oracleBoxes(aPath);
    ASSERT_EQ((size_t)n, want.size());
    for (int i = 0; i < n; i++) {
      const pixman_box32_t &g = got[i], &o = want[(size_t)i];
      ASSERT_TRUE(g.x1 == o.x1 && g.y1 == o.y1 && g.x2 == o.x2 && g.y2 == o.y2)
          << "box " << i << ": " << g.x1 << "," << g.y1 << "," << g.x2 << "," << g.y2 << " instead of "
          << o.x1 << "," << o.y1 << "," << o.x2 << "," << o.y2;
    }
    nonEmpty += n > 0;
    // the head the programs read follows the pixels
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    if (n > 0) {
      const pixman_box32_t *e = pixman_region32_extents(px);
      EXPECT_EQ(bounds.top, e->y1);
      EXPECT_EQ(bounds.bottom, e->y2);
      EXPECT_EQ(bounds.left, e->x1);
      EXPECT_EQ(bounds.right, e->x2);
    } else {
      EXPECT_TRUE(EmptyRgn(rgn));
    }
    DisposeRgn(rgn);

    tb::SpanWindow win = tb::kWholePlane;
    if (round % 2) win = tb::SpanWindow{gen.uni(-60, 20), tb::kWholePlane.left, gen.uni(-20, 60),
                                        tb::kWholePlane.right};
    SpanList spans(win);
    tb::spansPaths(aPath, spans);
    ASSERT_TRUE(spans.aSpan == oracleSpans(aPath, win)) << "spans differ";
  }
  EXPECT_GT(nonEmpty, 4000) << "the outlines mostly hold pixels";
  EXPECT_EQ(w.inkCount(), 0) << "recording draws nothing";
}

// A region recorded once, then grown, cut and joined by pixman, stays sound: the block the
// recording hands to pixman is one pixman can realloc and free.
TEST(RegionTrace, RecordedRegionsGoOnThroughPixmansArithmetic) {
  tbtest::World w;
  Outlines gen(7);
  long baseline = tbMemLiveBlocks();
  for (int round = 0; round < 200; round++) {
    RgnHandle a = record(gen.make(Outlines::kRing)), b = record(gen.make(Outlines::kComb));
    RgnHandle both = NewRgn();
    UnionRgn(a, b, both);
    for (short v = -40; v < 60; v += 7)
      for (short h = -60; h < 60; h += 5)
        ASSERT_EQ(PtInRgn(Point{v, h}, both), PtInRgn(Point{v, h}, a) || PtInRgn(Point{v, h}, b));
    UnionRgn(a, b, a);   // into the recorded block itself
    EXPECT_TRUE(EqualRgn(a, both));
    InsetRgn(b, -3, -2);
    OffsetRgn(b, 5, 5);
    EXPECT_TRUE(pixman_region32_selfcheck(tb::rgnPix(b)));
    DisposeRgn(both);
    DisposeRgn(b);
    DisposeRgn(a);
  }
  EXPECT_EQ(tbMemLiveBlocks(), baseline);
}

}  // namespace
