// Splitting a spline edge into two edges, with the snapping onto knots and the report of ends.
#include <math.h>

#include <vector>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/splinesplit.h"
#include "splinetest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class SplineSplitTest : public LeakCheckTest {};

TEST_F(SplineSplitTest, EdgeSplitGivesMeetingPiecesOrReportsWhichEnd) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(7));
  ASSERT_NE(e->spline, nullptr);
  const SplineRec *rec = e->spline;
  const double *t = knotsOf(rec);
  long n = rec->count;
  DPoint first = nodesOf(rec)[0], last = nodesOf(rec)[n - 2];
  struct {
    double t;        // -1: project the point
    DPoint pt;
    int ok, atEnd;
    double cutKnot;  // where the first piece must end (NAN: anywhere inside)
  } cases[] = {
      {(t[5] + t[6]) / 2, {0, 0}, 1, 0, NAN},
      {t[5] + 0.008, {0, 0}, 1, 0, t[5]},  // within 0.01 of a knot: exactly at the knot
      {t[6] - 0.008, {0, 0}, 1, 0, t[6]},
      {t[3] + 0.008, {0, 0}, 0, 1, NAN},   // within 0.01 of the start
      {t[n + 1] - 0.008, {0, 0}, 0, 2, NAN},
      {-1, first, 0, 1, NAN},              // a point at the start node
      {-1, {last.x + 0.3, last.y}, 0, 2, NAN},
      {-1, refEval(rec, (t[4] + t[5]) / 2), 1, 0, NAN},
  };
  for (const auto &c : cases) {
    EdgeRec *a = newEdge(), *b = newEdge();
    DPoint pt = c.pt;
    long interval = -1;
    if (c.t >= 0) findInterval(4, n, c.t, t, &interval);
    gSplitAtEnd = 7;
    EXPECT_EQ(splitEdgeSpline(e, &pt, c.t, interval, a, b), c.ok) << c.t;
    EXPECT_EQ(gSplitAtEnd, c.atEnd) << c.t;
    if (c.ok) {
      ASSERT_EQ(a->curveType, kCurveSpline);
      ASSERT_EQ(b->curveType, kCurveSpline);
      const SplineRec *sa = a->spline, *sb = b->spline;
      EXPECT_TRUE(equalDPt(pt, ctrlPtsOf(sa)[sa->count]));
      EXPECT_TRUE(equalDPt(ctrlPtsOf(sb)[0], pt));
      EXPECT_LT(distDPt(nodesOf(sa)[0], first), 1e-9);
      EXPECT_LT(distDPt(nodesOf(sb)[sb->count - 2], last), 1e-9);
      double cut = knotsOf(sa)[sa->count + 4];
      if (!isnan(c.cutKnot)) {
        EXPECT_EQ(cut, c.cutKnot);
      }
      EXPECT_LT(distDPt(pt, refEval(rec, cut)), 1e-9);
      EXPECT_EQ(sa->count + sb->count, n + (isnan(c.cutKnot) ? 3 : 2));
    } else {
      EXPECT_EQ(a->curveType, kCurveLine);
      EXPECT_EQ(b->spline, nullptr);
    }
    disposeEdge(a);
    disposeEdge(b);
  }
  disposeEdge(e);
}

TEST_F(SplineSplitTest, FailedEdgeSplitLeavesNothingBehind) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(5));
  ASSERT_NE(e->spline, nullptr);
  const double *t = knotsOf(e->spline);
  double u = (t[4] + t[5]) / 2;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    EdgeRec *a = newEdge(), *b = newEdge();
    long live = tbMemLiveBlocks();
    DPoint pt = makeDPt(0, 0);
    int ok = sweep.run([&] { return splitEdgeSpline(e, &pt, u, 4, a, b); });
    bool fired = sweep.fired();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      disposeEdge(a);
      disposeEdge(b);
      return;
    }
    EXPECT_EQ(ok, 0) << nth;
    EXPECT_EQ(gSplitAtEnd, 0) << nth;  // a failed split is not an end
    gMemFailed = 0;
    // Whatever a piece got is owned by its edge and goes with it.
    disposeEdge(a);
    disposeEdge(b);
    EXPECT_EQ(tbMemLiveBlocks(), live - 2) << nth;
  });
  disposeEdge(e);
}

// A spline whose knots are not clamped (as stored files may hold) has its domain inside the
// knot vector: a split at either domain end is refused as an end, never made into a piece too
// short to evaluate, and a split inside still makes two pieces.
TEST_F(SplineSplitTest, AnUnclampedSplineSplitsOnlyInsideItsDomain) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(6));
  ASSERT_NE(e->spline, nullptr);
  SplineRec *rec = e->spline;
  long n = rec->count;
  double *t = (double *)*rec->knots;
  for (long j = 0; j <= n + 4; j++) t[j] = 0.5 * (double)j;
  struct {
    long i;
    double t;
    int ok;
    int emptyA, emptyB;
  } cases[] = {
      {3, t[3], 0, 1, 0},
      {3, t[3] + 0.008, 0, 1, 0},
      {n, t[n + 1], 0, 0, 1},
      {n, t[n + 1] - 0.008, 0, 0, 1},
      {4, (t[4] + t[5]) / 2, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SplineRec a, b;
    EXPECT_EQ(splitSpline(rec, c.i, c.t, &a, &b), c.ok) << c.t;
    if (c.ok) {
      EXPECT_GE(a.count, 3) << c.t;
      EXPECT_GE(b.count, 3) << c.t;
      freeSplineArrays(&a);
      freeSplineArrays(&b);
    } else {
      EXPECT_EQ(a.count == 0, c.emptyA == 1) << c.t;
      EXPECT_EQ(b.count == 0, c.emptyB == 1) << c.t;
    }
  }
  disposeEdge(e);
}

}  // namespace
