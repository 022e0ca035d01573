// Polylines and polygons: point-in-polygon codes, line hits, polyline crossings and their
// out-of-memory paths.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include <vector>

#include "geomtest.h"
#include "geometry/intersect.h"
#include "geometry/polyline.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

const DPoint kSquare[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PointInPolygon, CodesZeroToThree) {
  struct Case {
    DPoint p;
    double tol;
    int code;
  } cases[] = {
      {{5, 5}, 0.0001, kPolyInside},       {{20, 5}, 0.0001, kPolyOutside},
      {{10, 5}, 0.0001, kPolyOnBoundary},  {{5, 0}, 0.0001, kPolyOnBoundary},
      {{0, 0}, 0.0001, kPolyOnBoundary},   // a vertex is on two sides first
      {{14, 14}, 6, kPolyAtVertex},        // 5.66 from the corner: beyond the squared side
                                           // tolerance but within 6 in x and y
      {{-1, 5}, 0.0001, kPolyOutside},     {{5, 10.5}, 0.0001, kPolyOutside},
      {{9.9, 0.1}, 0.0001, kPolyInside},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ptInPolygonTol(c.p, kSquare, 4, c.tol), c.code) << c.p.x << "," << c.p.y;
}

TEST(PointInPolygon, ConcaveOutlineAgreesWithEvenOddCount) {
  // A comb: the rays from inner points cross several teeth. Compared with a plain even-odd
  // count on points kept clear of the boundary, with a fixed seed.
  const DPoint comb[] = {{0, 0}, {50, 0}, {50, 30}, {40, 30}, {40, 10}, {30, 10}, {30, 30},
                         {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  const long n = sizeof comb / sizeof comb[0];
  srand(17);
  for (int k = 0; k < 2000; k++) {
    // Multiples of 0.1 plus 0.05: at least 0.05 from every side, beyond the tolerance.
    DPoint p = makeDPt(rand() % 600 / 10.0 - 5 + 0.05, rand() % 400 / 10.0 - 5 + 0.05);
    bool inside = false;
    for (long i = 0, j = n - 1; i < n; j = i++)
      if ((comb[i].y > p.y) != (comb[j].y > p.y) &&
          p.x < (comb[j].x - comb[i].x) * (p.y - comb[i].y) / (comb[j].y - comb[i].y) + comb[i].x)
        inside = !inside;
    EXPECT_EQ(ptInPolygonTol(p, comb, n, 0.0001), inside ? kPolyInside : kPolyOutside)
        << p.x << "," << p.y;
  }
}

class PolylineTest : public LeakCheckTest {};

TEST_F(PolylineTest, LineAgainstPolygonAndRectangle) {
  Handle h = newPtsHandle({kSquare[0], kSquare[1], kSquare[2], kSquare[3]});
  double x1, y1, x2, y2;
  ASSERT_EQ(intsctLineEqPolygon(0, 1, 0, 4, h, &x1, &y1, &x2, &y2), 1);  // y = 0 lies on a side
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 10);
  EXPECT_EQ(y2, 0);
  ASSERT_EQ(intsctLineEqPolygon(1, 0, -5, 4, h, &x1, &y1, &x2, &y2), 1);  // x = 5
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, 10);
  EXPECT_EQ(intsctLineEqPolygon(1, 0, -50, 4, h, &x1, &y1, &x2, &y2), 0);
  Point tl = {0, 0}, br = {10, 10};  // v, h
  ASSERT_EQ(intsctLineEqRect(0, 1, -4, tl, br, &x1, &y1, &x2, &y2), 1);  // y = 4
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(x2, 0);
  DisposeHandle(h);
}

TEST_F(PolylineTest, LineAgainstPolylineReportsAVertexOnTheLineOnce) {
  // A zigzag whose middle vertices lie on y = 0.
  Handle h = newPtsHandle({{0, 5}, {10, 0}, {20, 5}, {30, 0}, {40, -5}});
  Handle out = NewHandle(0);
  long n = -1;
  ASSERT_EQ(intsctLineEqPolyline(0, 1, 0, 5, h, 1, out, &n), out);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(((DPoint *)*out)[0].x, 10);
  EXPECT_EQ(((DPoint *)*out)[1].x, 30);
  EXPECT_EQ(GetHandleSize(out), 2 * (Size)sizeof(DPoint));
  double x, y;
  ASSERT_EQ(firstIntsctLineEqPolyline(0, 1, 0, 5, h, 1, 0, &x, &y), 1);  // backward: last seg
  EXPECT_EQ(x, 30);

  DisposeHandle(out);
  out = NewHandle(0);    // an empty block must really grow
  tbMemFailAfter(1, 0);  // growing the result fails: nil after the memory alert
  EXPECT_EQ(intsctLineEqPolyline(0, 1, 0, 5, h, 1, out, &n), nullptr);
  ASSERT_GE(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, 3);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "-108");
  DisposeHandle(out);
  DisposeHandle(h);
}

TEST_F(PolylineTest, SegmentAndRayAgainstPolylineRankHits) {
  Handle h = newPtsHandle({kSquare[0], kSquare[1], kSquare[2], kSquare[3]});
  double x, y;
  long seg = -1;
  // From inside to the right: the ray meets only the right side.
  ASSERT_EQ(intsctSegPolyline(makeDPt(5, 5), makeDPt(0, 1), 1, 4, h, 0, 1, &x, &y, &seg), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(seg, 1);
  // A segment through the whole square: nearest is the left side, farthest the right.
  ASSERT_EQ(intsctSegPolyline(makeDPt(-5, 5), makeDPt(15, 5), 0, 4, h, 0, 1, &x, &y, &seg), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(seg, 3);
  ASSERT_EQ(intsctSegPolyline(makeDPt(-5, 5), makeDPt(15, 5), 0, 4, h, 0, 0, &x, &y, &seg), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(intsctSegPolyline(makeDPt(-5, 5), makeDPt(-1, 5), 0, 4, h, 0, 1, &x, &y, &seg), 0);
  DisposeHandle(h);
}

TEST_F(PolylineTest, PolylineCrossingsGrowAndFailWithoutLeaking) {
  // A comb of 20 teeth crossing a line: 40 crossings, past the first block of 8.
  std::vector<DPoint> comb;
  for (int i = 0; i < 20; i++) {
    comb.push_back(makeDPt(i * 2.0, -1));
    comb.push_back(makeDPt(i * 2.0 + 1, 1));
  }
  const DPoint line[2] = {{-5, 0}, {100, 0}};
  long n = 0;
  DPoint *pts = intsctPolylines((long)comb.size(), comb.data(), 1, 2, line, 1, &n);
  ASSERT_NE(pts, nullptr);
  EXPECT_EQ(n, 39);  // one crossing per segment of the open comb
  EXPECT_NEAR(pts[0].x, 0.5, 1e-12);
  EXPECT_NEAR(pts[38].x, 38.5, 1e-12);
  double x, y;
  long i = -1, j = -1;
  ASSERT_EQ(firstIntsctPolylines((long)comb.size(), comb.data(), 1, 2, line, 1, &x, &y, &i, &j), 1);
  EXPECT_EQ(x, pts[0].x);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(j, 0);
  DisposePtr((Ptr)pts);

  EXPECT_EQ(intsctPolylines(2, line, 1, 2, line + 0, 1, &n), nullptr);  // parallel: none
  EXPECT_EQ(n, 0);
  EXPECT_EQ(gMemFailed, 0);

  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) { // fail each block of the growing result in turn
    const long nth = sweep.n();
    pts = sweep.run([&] { return intsctPolylines((long)comb.size(), comb.data(), 1, 2, line, 1, &n); });
    if (!sweep.fired()) {
      ASSERT_NE(pts, nullptr);
      DisposePtr((Ptr)pts);
      return;
    }
    EXPECT_EQ(pts, nullptr) << nth;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(gMemFailed, 1);
    gMemFailed = 0;
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << nth;
  });
}

}  // namespace
