// Cutting spline edges back to a parameter, a point, a line, a segment, a crossing or a length.
#include <math.h>

#include <vector>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/splinetrim.h"
#include "splinetest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class SplineTrimTest : public LeakCheckTest {};

// A gentle wave from (0, 0) to (100, 0), crossing every vertical line between once.
std::vector<DPoint> waveNodes() {
  return {{0, 0}, {20, 8}, {40, 4}, {60, -6}, {80, -3}, {100, 0}};
}

// Every polyline point of the cut edge lies on the curve it was cut from.
void expectOnCurve(const SplineRec *cut, const SplineRec *old) {
  for (long q = 0; q < splinePtCount(cut); q += 3)
    EXPECT_LT(refDistToCurve(old, polyOf(cut)[q]), 1e-6) << q;
}

struct OldCurve {
  SplineRec rec;
  explicit OldCurve(const SplineRec *src) {
    initSpline(&rec, 0);
    EXPECT_TRUE(copySpline(src, &rec));
  }
  ~OldCurve() { freeSplineArrays(&rec); }
};

TEST_F(SplineTrimTest, CutAtAParameterKeepsTheChosenPart) {
  for (int keepEnd = 0; keepEnd <= 1; keepEnd++) {
    EdgeRec *e = splineEdgeThrough(waveNodes());
    ASSERT_NE(e->spline, nullptr);
    OldCurve old(e->spline);
    const double *t = knotsOf(&old.rec);
    double u = (t[5] + t[6]) / 2;
    DPoint at = refEval(&old.rec, u), pt = makeDPt(-1, -1);
    ASSERT_EQ(trimSplineAt(e, u, -1, keepEnd, &pt), 1);
    EXPECT_LT(distDPt(pt, at), 1e-9);
    const SplineRec *cut = e->spline;
    DPoint first = nodesOf(cut)[0], last = nodesOf(cut)[cut->count - 2];
    EXPECT_LT(distDPt(keepEnd ? first : last, at), 1e-9);
    EXPECT_LT(distDPt(keepEnd ? last : first, keepEnd ? makeDPt(100, 0) : makeDPt(0, 0)), 1e-9);
    expectOnCurve(cut, &old.rec);
    disposeEdge(e);
  }
}

TEST_F(SplineTrimTest, CutAtAnEndCutsNothingOrCarriesTheEnd) {
  EdgeRec *e = splineEdgeThrough(waveNodes());
  ASSERT_NE(e->spline, nullptr);
  long n = e->spline->count;
  double end = knotsOf(e->spline)[n + 4];
  // Within 0.0001 of an end of the knots: nothing is cut, the point is that end's node.
  Handle ctrl = e->spline->ctrlPts;
  DPoint pt = makeDPt(7, 7);
  EXPECT_EQ(trimSplineAt(e, 0.00005, -1, 1, &pt), 1);
  EXPECT_TRUE(equalDPt(pt, makeDPt(0, 0)));
  EXPECT_EQ(trimSplineAt(e, end - 0.00005, -1, 0, &pt), 1);
  EXPECT_TRUE(equalDPt(pt, makeDPt(100, 0)));
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  EXPECT_EQ(e->spline->count, n);
  // Within the split's snapping of an end: the end moves to the given point.
  pt = makeDPt(-0.5, 0.25);
  EXPECT_EQ(trimSplineAt(e, 0.005, -1, 1, &pt), 1);
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[0], pt));
  EXPECT_TRUE(equalDPt(ctrlPtsOf(e->spline)[0], pt));
  EXPECT_TRUE(equalDPt(polyOf(e->spline)[0], pt));
  pt = makeDPt(100.5, 0.25);
  EXPECT_EQ(trimSplineAt(e, end - 0.005, -1, 1, &pt), 1);
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[n - 2], pt));
  EXPECT_EQ(e->spline->count, n);
  disposeEdge(e);
}

// Every geometric cut at x = 50, keeping either side; then the conditions that find no cut.
TEST_F(SplineTrimTest, CutsByPointLineSegmentAndLength) {
  enum Kind { kPt, kLine, kSeg, kRay, kLength };
  for (Kind kind : {kPt, kLine, kSeg, kRay, kLength}) {
    for (int keepEnd = 0; keepEnd <= 1; keepEnd++) {
      EdgeRec *e = splineEdgeThrough(waveNodes());
      ASSERT_NE(e->spline, nullptr);
      OldCurve old(e->spline);
      double total = edgeLength(e) * 5, x = NAN, y = NAN;
      int ok = 0;
      switch (kind) {
        case kPt: ok = trimSplineToPt(e, makeDPt(50, 10), keepEnd, &x, &y); break;
        case kLine: ok = trimSplineToLine(e, 1, 0, -50, keepEnd, &x, &y); break;
        case kSeg: ok = trimSplineToSegment(e, {50, -40}, {50, 40}, 0, keepEnd, &x, &y); break;
        case kRay: ok = trimSplineToSegment(e, {50, -40}, {50, -35}, 1, keepEnd, &x, &y); break;
        case kLength: ok = trimSplineByLength(e, total / 3, keepEnd, &x, &y); break;
      }
      ASSERT_EQ(ok, 1) << kind << " " << keepEnd;
      const SplineRec *cut = e->spline;
      DPoint newEnd = keepEnd ? nodesOf(cut)[0] : nodesOf(cut)[cut->count - 2];
      EXPECT_TRUE(equalDPt(newEnd, makeDPt(x, y))) << kind;
      expectOnCurve(cut, &old.rec);
      if (kind == kLength) {
        // A third of the length is gone from the start (keepEnd) or the end.
        EXPECT_NEAR(edgeLength(e) * 5, total * 2 / 3, 0.2) << keepEnd;
        EXPECT_EQ(x < 50, keepEnd == 1);
      } else if (kind == kPt) {
        // The cut is at the curve point nearest to the given point.
        EXPECT_NEAR(distDPt(makeDPt(50, 10), makeDPt(x, y)), refDistToCurve(&old.rec, {50, 10}),
                    1e-3);
      } else {
        EXPECT_NEAR(x, 50, 1e-3) << kind;
      }
      disposeEdge(e);
    }
  }
  EdgeRec *e = splineEdgeThrough(waveNodes());
  ASSERT_NE(e->spline, nullptr);
  Handle ctrl = e->spline->ctrlPts;
  double x, y, total = edgeLength(e) * 5;
  EXPECT_EQ(trimSplineToLine(e, 1, 0, -150, 1, &x, &y), 0);
  EXPECT_EQ(trimSplineToSegment(e, {50, -40}, {50, -30}, 0, 1, &x, &y), 0);  // stops short
  EXPECT_EQ(trimSplineToSegment(e, {50, -40}, {50, -50}, 1, 1, &x, &y), 0);  // ray points away
  EXPECT_EQ(trimSplineByLength(e, total, 1, &x, &y), 0);
  EXPECT_EQ(trimSplineByLength(e, total + 3, 0, &x, &y), 0);
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  disposeEdge(e);
}

TEST_F(SplineTrimTest, TwoSplinesAreCutAtTheirCrossingAndMeetThere) {
  for (int firstFlag = 0; firstFlag <= 1; firstFlag++) {
    EdgeRec *a = splineEdgeThrough({{0, 0}, {30, 25}, {60, 55}, {100, 100}});
    EdgeRec *b = splineEdgeThrough({{0, 100}, {40, 62}, {70, 28}, {100, 0}});
    ASSERT_NE(a->spline, nullptr);
    ASSERT_NE(b->spline, nullptr);
    OldCurve oldA(a->spline), oldB(b->spline);
    double x, y;
    ASSERT_EQ(trimSplinesAtCrossing(a, b, &x, &y, firstFlag), 1);
    EXPECT_LT(refDistToCurve(&oldA.rec, makeDPt(x, y)), 0.05);
    EXPECT_LT(refDistToCurve(&oldB.rec, makeDPt(x, y)), 0.05);
    // The first edge keeps its start, the second its end; they meet exactly at the crossing.
    EdgeRec *first = firstFlag ? a : b, *second = firstFlag ? b : a;
    const SplineRec *f = first->spline, *s = second->spline;
    EXPECT_TRUE(equalDPt(nodesOf(f)[f->count - 2], makeDPt(x, y)));
    EXPECT_TRUE(equalDPt(nodesOf(s)[0], makeDPt(x, y)));
    EXPECT_LT(distDPt(nodesOf(f)[0], firstFlag ? makeDPt(0, 0) : makeDPt(0, 100)), 1e-9);
    EXPECT_LT(distDPt(nodesOf(s)[s->count - 2], firstFlag ? makeDPt(100, 0) : makeDPt(100, 100)),
              1e-9);
    disposeEdge(a);
    disposeEdge(b);
  }
  EdgeRec *a = splineEdgeThrough({{0, 0}, {50, 10}, {100, 0}});
  EdgeRec *b = splineEdgeThrough({{0, 50}, {50, 60}, {100, 50}});
  double x, y;
  EXPECT_EQ(trimSplinesAtCrossing(a, b, &x, &y, 1), 0);
  disposeEdge(a);
  disposeEdge(b);
}

// Out of memory at any allocation: the cut fails and both splines stay as they were.
TEST_F(SplineTrimTest, FailedCutsLeaveTheSplines) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    EdgeRec *a = splineEdgeThrough({{0, 0}, {30, 25}, {60, 55}, {100, 100}});
    EdgeRec *b = splineEdgeThrough({{0, 100}, {40, 62}, {70, 28}, {100, 0}});
    ASSERT_NE(b->spline, nullptr);
    OldCurve oldA(a->spline), oldB(b->spline);
    double x, y;
    int ok = sweep.run([&] { return trimSplinesAtCrossing(a, b, &x, &y, 1); });
    bool fired = sweep.fired();
    if (fired && ok == 0) {
      EXPECT_EQ(gMemFailed, 1) << nth;
      EXPECT_EQ(a->spline->count, oldA.rec.count) << nth;
      EXPECT_EQ(b->spline->count, oldB.rec.count) << nth;
      EXPECT_EQ(memcmp(*a->spline->ctrlPts, *oldA.rec.ctrlPts,
                       (size_t)(oldA.rec.count + 1) * sizeof(DPoint)), 0) << nth;
      EXPECT_EQ(memcmp(*b->spline->ctrlPts, *oldB.rec.ctrlPts,
                       (size_t)(oldB.rec.count + 1) * sizeof(DPoint)), 0) << nth;
    } else {
      EXPECT_EQ(ok, 1) << nth;
    }
    gMemFailed = 0;
    disposeEdge(a);
    disposeEdge(b);
    if (!fired) return;
  });
}

}  // namespace
