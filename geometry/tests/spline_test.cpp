// Spline records: fitting (and its failure), runs, resolutions, copies and reversal, the
// tangent at a node and re-shaping an edge's spline.
#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/proprules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "splinetest.h"

namespace {

class SplineRecTest : public LeakCheckTest {};

// Every polyline point lies on the curve of the record (dense independent check).
void expectPolylineOnCurve(const SplineRec *rec, double tol) {
  long n = splinePtCount(rec);
  for (long q = 0; q < n; q++) {
    EXPECT_LT(refDistToCurve(rec, polyOf(rec)[q]), tol) << q;
  }
}

TEST_F(SplineRecTest, NearlyCoincidentNodesFailTheFitAndKeepTheOldCurve) {
  SplineRec *rec = fitNodes({{0, 0}, {50, 20}, {100000, 0}});
  ASSERT_NE(rec, nullptr);
  Handle oldCtrl = rec->ctrlPts, oldKnots = rec->knots;
  std::vector<DPoint> before(ctrlPtsOf(rec), ctrlPtsOf(rec) + rec->count + 1);
  // The second node on the first: moved 0.0001 apart, the middle pivot is about 6e-5.
  ((DPoint *)*rec->nodes)[1] = makeDPt(0, 0);
  EXPECT_EQ(fitSplineCtrl(rec, 1), 0);
  EXPECT_EQ(rec->ctrlPts, oldCtrl);
  EXPECT_EQ(rec->knots, oldKnots);
  for (size_t j = 0; j < before.size(); j++) EXPECT_TRUE(equalDPt(ctrlPtsOf(rec)[j], before[j]));
  EXPECT_EQ(fitSpline(rec, 1), 0);
  disposeSpline(rec);
  // Coincident nodes in a normal run are separated and fit.
  SplineRec *dup = fitNodes({{0, 0}, {10, 0}, {10, 0}, {20, 5}});
  ASSERT_NE(dup, nullptr);
  EXPECT_DOUBLE_EQ(nodesOf(dup)[2].x, 10.0001);
  for (long i = 3; i <= dup->count; i++) EXPECT_LT(knotsOf(dup)[i], knotsOf(dup)[i + 1]);
  disposeSpline(dup);
}

TEST_F(SplineRecTest, RunOfTwoVerticesIsAStraightOneSpanSpline) {
  VertexRec *v = makeRing({{0, 0}, {30, 40}, {60, 0}});
  ASSERT_NE(v, nullptr);
  SplineRec *rec = makeSplineFromRun(v, v->next);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 3);
  const DPoint *c = ctrlPtsOf(rec);
  EXPECT_TRUE(equalDPt(c[0], c[1]));
  EXPECT_TRUE(equalDPt(c[2], c[3]));
  for (long q = 0; q < splinePtCount(rec); q++)
    EXPECT_NEAR(crossAtPts(c[0], c[3], polyOf(rec)[q]), 0, 1e-9);
  disposeSpline(rec);
  SplineRec *all = makeSplineFromRun(v, v->prev);  // three vertices, two spans
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->count, 4);
  EXPECT_TRUE(equalDPt(nodesOf(all)[1], makeDPt(30, 40)));
  expectPolylineOnCurve(all, 1e-6);
  disposeSpline(all);
  disposeBound(v);
}

TEST_F(SplineRecTest, ResolutionsAndPointCounts) {
  SplineRec r = {};
  initSpline(&r, 5);
  EXPECT_EQ(splinePtCount(&r), 22);  // (5 - 2) * 7 + 1
  SplineRec *rec = fitNodes(wavyNodes(6));
  ASSERT_NE(rec, nullptr);
  EXPECT_NE(rec->fixedPtCount, 0);
  expectPolylineOnCurve(rec, 1e-6);
  Handle pts = rec->pts;
  EXPECT_EQ(changeSplineRes(rec, rec->resolution), 1);
  EXPECT_EQ(rec->pts, pts);
  for (int bad : {0, -3}) {
    alertLogClear();
    EXPECT_EQ(changeSplineRes(rec, bad), 0);
    AlertLogRec log;
    ASSERT_TRUE(alertLogGet(0, &log));
    EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]),
              "neg resolution in changeSplineRes() ");
  }
  ASSERT_EQ(setSplineRes(rec, 3), 1);
  EXPECT_EQ(rec->fixedPtCount, 0);
  EXPECT_EQ(splinePtCount(rec), (rec->count - 2) * 3 + 1);
  SplineRec copy;
  ASSERT_EQ(copySpline(rec, &copy), 1);
  EXPECT_EQ(splinePtCount(&copy), splinePtCount(rec));
  EXPECT_EQ(copy.fixedPtCount, 0) << "a uniform polyline is copied as uniform";
  freeSplineArrays(&copy);
  /* A fitted (fixed-count) polyline keeps its count. */
  SplineRec *fitted = fitNodes(wavyNodes(6));
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(copySpline(fitted, &copy), 1);
  EXPECT_EQ(copy.fixedPtCount, fitted->fixedPtCount);
  EXPECT_EQ(memcmp(*copy.pts, *fitted->pts, (size_t)splinePtCount(fitted) * sizeof(DPoint)), 0);
  freeSplineArrays(&copy);
  disposeSpline(fitted);
  disposeSpline(rec);
}

// A refresh gives the record the adaptive polyline, however long it is (this one is longer
// than what a refresh keeps on the stack): the points the handle form of the flattening gives.
// Memory running out at any step leaves a uniform polyline as it was.
TEST_F(SplineRecTest, RefreshingWritesTheAdaptivePolylineOrKeepsTheOldOne) {
  SplineRec *rec = fitNodes(wavyNodes(80, 30.0));
  ASSERT_NE(rec, nullptr);
  auto handleForm = [&](std::vector<DPoint> *out) {
    Handle h = NewHandle(sizeof(DPoint));
    long count = 0;
    ASSERT_NE(flattenSpline(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 7, h, 1, &count, 1.5,
                            0.5),
              nullptr);
    out->assign((const DPoint *)*h, (const DPoint *)*h + count);
    DisposeHandle(h);
  };
  std::vector<DPoint> want;
  ((DPoint *)*rec->ctrlPts)[4].y += 7;
  ASSERT_EQ(refreshSpline(rec), 1);
  handleForm(&want);
  ASSERT_GT(want.size(), 300u);
  ASSERT_EQ(splinePtCount(rec), (long)want.size());
  EXPECT_EQ(memcmp(polyOf(rec), want.data(), want.size() * sizeof(DPoint)), 0);
  bool failed = false, kept = false;
  for (int nth = 1; nth <= 8; nth++) {
    SCOPED_TRACE(nth);
    ASSERT_EQ(setSplineRes(rec, 2), 1);
    std::vector<DPoint> uniform(polyOf(rec), polyOf(rec) + splinePtCount(rec));
    tbMemFailAfter(nth, 0);
    int ok = flattenSplineStd(rec);
    failed = failed || tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (ok) {
      ASSERT_EQ(splinePtCount(rec), (long)want.size());
      EXPECT_EQ(memcmp(polyOf(rec), want.data(), want.size() * sizeof(DPoint)), 0);
    } else {
      kept = true;
      EXPECT_EQ(rec->fixedPtCount, 0);
      ASSERT_EQ(splinePtCount(rec), (long)uniform.size());
      EXPECT_EQ(memcmp(polyOf(rec), uniform.data(), uniform.size() * sizeof(DPoint)), 0);
    }
  }
  EXPECT_TRUE(failed && kept);
  gMemFailed = 0;
  disposeSpline(rec);
}

TEST_F(SplineRecTest, ReversingTwiceRestoresTheSpline) {
  SplineRec *rec = fitNodes(wavyNodes(9));
  ASSERT_NE(rec, nullptr);
  SplineRec rev, back;
  ASSERT_EQ(copySplineReversed(rec, &rev), 1);
  long n = rec->count;
  EXPECT_EQ(knotsOf(&rev)[0], 0);
  // The reversed curve runs the other way: its nodes are the nodes backwards.
  for (long j = 0; j <= n - 2; j++)
    EXPECT_LT(distDPt(nodesOf(&rev)[j], nodesOf(rec)[n - 2 - j]), 1e-9);
  EXPECT_TRUE(equalDPt(polyOf(&rev)[0], ctrlPtsOf(rec)[n]));
  ASSERT_EQ(copySplineReversed(&rev, &back), 1);
  for (long j = 0; j <= n; j++) EXPECT_TRUE(equalDPt(ctrlPtsOf(&back)[j], ctrlPtsOf(rec)[j]));
  for (long j = 0; j <= n + 4; j++) EXPECT_NEAR(knotsOf(&back)[j], knotsOf(rec)[j], 1e-12);
  freeSplineArrays(&rev);
  freeSplineArrays(&back);
  // Out of memory at each allocation: 0 and nothing left owned.
  for (int nth = 1; nth <= 6; nth++) {
    SplineRec r2;
    tbMemFailAfter(nth, 0);
    int ok = copySplineReversed(rec, &r2);
    tbMemFailAfter(0, 0);
    if (ok) freeSplineArrays(&r2);
    else EXPECT_EQ(r2.ctrlPts, nullptr);
  }
  disposeSpline(rec);
}

TEST_F(SplineRecTest, TangentAtNodesAndItsFallbacks) {
  SplineRec *rec = fitNodes({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
  ASSERT_NE(rec, nullptr);
  double a, b, c;
  // Inner node: along the first derivative, through the node.
  ASSERT_EQ(splineTangentNode(rec, 1, &a, &b, &c), 1);
  DPoint d;
  evalSplineDeriv(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), knotsOf(rec)[4], 1, &d);
  EXPECT_NEAR(a * 10 + b * 10 + c, 0, 1e-9);
  EXPECT_NEAR(b * d.y + a * d.x, 0, 1e-9 * hypot(d.x, d.y));  // normal is perpendicular
  EXPECT_GT(b * d.x - a * d.y, 0);                             // runs forward
  // Start with its doubled end pair: the line from ctrl[1] towards ctrl[2].
  ASSERT_EQ(splineEndTangent(rec, 1, &a, &b, &c), 1);
  const DPoint *q = ctrlPtsOf(rec);
  EXPECT_NEAR(a * q[2].x + b * q[2].y + c, 0, 1e-9);
  // End: backward, from ctrl[count-1] towards ctrl[count-2].
  ASSERT_EQ(splineEndTangent(rec, 0, &a, &b, &c), 1);
  long n = rec->count;
  EXPECT_NEAR(a * q[n - 2].x + b * q[n - 2].y + c, 0, 1e-9);
  DPoint dir = makeDPt(q[n - 2].x - q[n - 1].x, q[n - 2].y - q[n - 1].y);
  EXPECT_GT(b * dir.x - a * dir.y, 0);
  alertLogClear();
  EXPECT_EQ(splineTangentNode(rec, rec->count - 1, &a, &b, &c), 0);
  EXPECT_EQ(alertLogCount(), 1);
  // An inner node with a vanishing derivative falls back to the chord of the end nodes.
  DPoint *cc = (DPoint *)*rec->ctrlPts;
  for (long j = 1; j < n; j++) cc[j] = makeDPt(15, 5);
  refreshSpline(rec);
  ASSERT_EQ(splineTangentNode(rec, 1, &a, &b, &c), 1);
  EXPECT_NEAR(a * 0 + b * 0 + c, 0, 1e-9);
  EXPECT_NEAR(a * 30 + b * 10 + c, 0, 1e-9);
  disposeSpline(rec);
}

class SplineEdgeTest : public LeakCheckTest {
 protected:
  void SetUp() override {
    LeakCheckTest::SetUp();
    ring = makeRing({{0, 0}, {40, 0}, {40, 30}});
    ASSERT_NE(ring, nullptr);
    SplineRec *rec = makeSplineFromRun(ring, ring->next);
    ASSERT_NE(rec, nullptr);
    // Bend it: a third node above the chord, refitted.
    std::vector<DPoint> nodes = {{0, 0}, {20, 8}, {40, 0}};
    SplineRec *bent = fitNodes(nodes);
    ASSERT_NE(bent, nullptr);
    ASSERT_EQ(setEdgeSpline(ring->outEdge, bent), 1);
    DisposePtr((Ptr)bent);  // the edge owns the arrays now
    disposeSpline(rec);
    edge = ring->outEdge;
  }
  void TearDown() override {
    disposeBound(ring);
    LeakCheckTest::TearDown();
  }
  VertexRec *ring = nullptr;
  EdgeRec *edge = nullptr;
};

TEST_F(SplineEdgeTest, EndOperationsMoveTheDoubledPairTogether) {
  ASSERT_EQ(setSplineEnd(edge, makeDPt(-5, 2), 1), 1);
  const DPoint *c = ctrlPtsOf(edge->spline);
  EXPECT_TRUE(equalDPt(c[0], makeDPt(-5, 2)));
  EXPECT_TRUE(equalDPt(c[1], makeDPt(-5, 2)));
  EXPECT_LT(distDPt(nodesOf(edge->spline)[0], makeDPt(-5, 2)), 1e-9);
  ASSERT_EQ(setSplineEndPt(edge, makeDPt(41, 1), 0), 1);
  long n = edge->spline->count;
  EXPECT_TRUE(equalDPt(ctrlPtsOf(edge->spline)[n - 1], makeDPt(41, 1)));
  EXPECT_TRUE(equalDPt(nodesOf(edge->spline)[n - 2], makeDPt(41, 1)));
  EXPECT_TRUE(equalDPt(polyOf(edge->spline)[splinePtCount(edge->spline) - 1], makeDPt(41, 1)));
}

TEST_F(SplineEdgeTest, DraggingAnEndTurnsTheCurveAboutTheOtherEnd) {
  std::vector<DPoint> before(ctrlPtsOf(edge->spline), ctrlPtsOf(edge->spline) + 4);
  // Move the end (40, 0) to (0, 40): a quarter turn about the start (0, 0).
  ASSERT_EQ(dragSplineEnd(edge, -40, 40, 0), 1);
  const DPoint *c = ctrlPtsOf(edge->spline);
  for (int j = 1; j < 3; j++) {
    EXPECT_NEAR(c[j].x, -before[j].y, 1e-9);
    EXPECT_NEAR(c[j].y, before[j].x, 1e-9);
  }
  // With the moving end on the pivot only that point moves.
  edge->end->pos = ctrlPtsOf(edge->spline)[0];
  std::vector<DPoint> mid(c, c + 4);
  ASSERT_EQ(dragSplineEnd(edge, 3, 4, 1), 1);
  c = ctrlPtsOf(edge->spline);
  EXPECT_TRUE(equalDPt(c[0], makeDPt(mid[0].x + 3, mid[0].y + 4)));
  for (int j = 1; j < 4; j++) EXPECT_TRUE(equalDPt(c[j], mid[j]));
}

TEST_F(SplineEdgeTest, TransformsMapEveryControlPointAndDoublingKeepsTheShape) {
  std::vector<DPoint> before(ctrlPtsOf(edge->spline), ctrlPtsOf(edge->spline) + 4);
  ASSERT_EQ(mirrorSplineX(edge, 10), 1);
  ASSERT_EQ(mirrorSplineY(edge, 4), 1);
  ASSERT_EQ(scaleSpline(edge, 2, 3), 1);
  ASSERT_EQ(rotateSpline(edge, makeDPt(0, 0), 0, 1), 1);  // quarter turn
  for (int j = 0; j < 4; j++) {
    DPoint m = makeDPt(2 * (10 - before[j].x), 3 * (4 - before[j].y));
    EXPECT_NEAR(ctrlPtsOf(edge->spline)[j].x, -m.y, 1e-9);
    EXPECT_NEAR(ctrlPtsOf(edge->spline)[j].y, m.x, 1e-9);
  }
  SplineRec copy;
  ASSERT_EQ(copySpline(edge->spline, &copy), 1);
  ASSERT_EQ(doubleSplineNodes(edge), 1);
  EXPECT_EQ(edge->spline->count, 2 * copy.count - 2);
  const double *t = knotsOf(&copy);
  for (int s = 0; s <= 100; s++) {
    double u = t[3] + (t[copy.count + 1] - t[3]) * s / 100.0;
    EXPECT_LT(distDPt(refEval(&copy, u), refEval(edge->spline, u)), 1e-9);
  }
  freeSplineArrays(&copy);
  // Straight edges are left alone.
  EXPECT_EQ(scaleSpline(ring->prev->outEdge, 2, 2), 1);
  EXPECT_EQ(setRingSplineRes(ring, 4), ring);
  EXPECT_EQ(edge->spline->resolution, 4);
}

// Remapping onto moved ends carries every inner control point as mapPtToSegment carries it
// from the original points (the mapping is done in place: no point may see an already mapped
// neighbour), puts the end points on the new ends and refreshes polyline and nodes.
TEST_F(SplineEdgeTest, RemappingOntoMovedEndsMapsEachControlPointFromTheOriginal) {
  VertexRec *moved = makeRing({{3, -2}, {47, 5}, {40, 30}});
  ASSERT_NE(moved, nullptr);
  SplineRec copy;
  ASSERT_EQ(copySpline(edge->spline, &copy), 1);
  ASSERT_EQ(setEdgeSpline(moved->outEdge, &copy), 1);
  EdgeRec *ge = moved->outEdge;
  long n = edge->spline->count;
  const DPoint *src = ctrlPtsOf(edge->spline);
  EXPECT_EQ(remapSplineToEnds(edge, ge), 1);
  const DPoint *got = ctrlPtsOf(ge->spline);
  EXPECT_TRUE(equalDPt(got[0], ge->start->pos));
  EXPECT_TRUE(equalDPt(got[n], ge->end->pos));
  for (long i = 1; i <= n - 1; i++) {
    DPoint want;
    mapPtToSegment(edge->start->pos, ge->start->pos, edge->end->pos, ge->end->pos, src[i], &want);
    EXPECT_EQ(memcmp(&got[i], &want, sizeof want), 0) << i;
  }
  const DPoint *poly = polyOf(ge->spline);
  EXPECT_TRUE(equalDPt(poly[0], ge->start->pos));
  EXPECT_TRUE(equalDPt(poly[splinePtCount(ge->spline) - 1], ge->end->pos));
  DPoint mid;
  evalSplinePt(4, n, got, knotsOf(ge->spline), knotsOf(ge->spline)[4], &mid);
  EXPECT_LT(distDPt(nodesOf(ge->spline)[1], mid), 1e-9);
  disposeBound(moved);
}

TEST_F(SplineEdgeTest, RemappingOntoTheSameEndsKeepsTheCurve) {
  std::vector<DPoint> before(ctrlPtsOf(edge->spline), ctrlPtsOf(edge->spline) + 4);
  alertLogClear();
  EXPECT_EQ(remapSplineToEnds(edge, edge), 1);
  EXPECT_EQ(alertLogCount(), 0);
  for (int j = 0; j < 4; j++) {
    EXPECT_NEAR(ctrlPtsOf(edge->spline)[j].x, before[j].x, 1e-9);
    EXPECT_NEAR(ctrlPtsOf(edge->spline)[j].y, before[j].y, 1e-9);
  }
}

}  // namespace
