// The offset of spline edges, checked against an independent evaluator: rays along the
// source's normal must meet the offset curve at the offset distance.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "geomtest.h"
#include "splinetest.h"

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/splineoffset.h"

namespace {

using SplineOffsetTest = LeakCheckTest;

DPoint refDeriv(const SplineRec *r, double u) {
  const double *t = knotsOf(r);
  double lo = t[3], hi = t[r->count + 1], h = (hi - lo) * 1e-6;
  double a = fmax(lo, u - h), b = fmin(hi, u + h);
  DPoint p = refEval(r, a), q = refEval(r, b);
  return makeDPt((q.x - p.x) / (b - a), (q.y - p.y) / (b - a));
}

// The smallest radius of curvature of the curve, from 400 samples.
double minRadius(const SplineRec *r) {
  const double *t = knotsOf(r);
  double lo = t[3], hi = t[r->count + 1], best = INFINITY;
  for (int s = 1; s < 400; s++) {
    double u = lo + (hi - lo) * s / 400.0, h = (hi - lo) / 4000.0;
    DPoint d1 = refDeriv(r, u), a = refDeriv(r, u - h), b = refDeriv(r, u + h);
    DPoint d2 = makeDPt((b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h));
    double speed = hypot(d1.x, d1.y), cross = fabs(d1.x * d2.y - d1.y * d2.x);
    if (cross > 1e-12) best = fmin(best, speed * speed * speed / cross);
  }
  return best;
}

// Distance from p along the unit direction r to the first crossing of the densely sampled
// curve; infinity when the ray misses it.
std::vector<DPoint> denseCurve(const SplineRec *curve) {
  const double *t = knotsOf(curve);
  double lo = t[3], hi = t[curve->count + 1];
  std::vector<DPoint> pts;
  for (int s = 0; s <= 3000; s++)  // the end exactly: a rounded parameter could lie past it
    pts.push_back(refEval(curve, s == 3000 ? hi : lo + (hi - lo) * s / 3000.0));
  return pts;
}

double rayHitDist(const std::vector<DPoint> &curve, DPoint p, DPoint r) {
  double best = INFINITY;
  DPoint prev = curve[0];
  for (size_t s = 1; s < curve.size(); s++) {
    DPoint q = curve[s];
    double ex = q.x - prev.x, ey = q.y - prev.y;
    double den = r.x * ey - r.y * ex;
    if (fabs(den) > 1e-12) {
      double wx = prev.x - p.x, wy = prev.y - p.y;
      double along = (wx * ey - wy * ex) / den, seg = (wx * r.y - wy * r.x) / den;
      if (along >= 0 && seg >= -1e-9 && seg <= 1 + 1e-9) best = fmin(best, along);
    }
    prev = q;
  }
  return best;
}

bool sameSpline(const SplineRec *a, const SplineRec *b) {
  if (a->count != b->count) return false;
  for (long i = 0; i <= a->count; i++)
    if (ctrlPtsOf(a)[i].x != ctrlPtsOf(b)[i].x || ctrlPtsOf(a)[i].y != ctrlPtsOf(b)[i].y) return false;
  for (long i = 0; i < a->count + 5; i++)
    if (knotsOf(a)[i] != knotsOf(b)[i]) return false;
  for (long i = 0; i < a->count - 1; i++)
    if (nodesOf(a)[i].x != nodesOf(b)[i].x || nodesOf(a)[i].y != nodesOf(b)[i].y) return false;
  return true;
}

// A random smooth run: steps of 12 to 40 units, each turning by up to +-maxTurn radians.
std::vector<DPoint> randomRun(std::mt19937 &rng, int n, double maxTurn) {
  std::uniform_real_distribution<double> step(12, 40), turn(-maxTurn, maxTurn);
  std::vector<DPoint> v{makeDPt(0, 0)};
  double dir = turn(rng);
  for (int i = 1; i < n; i++) {
    double s = step(rng);
    v.push_back(makeDPt(v.back().x + s * cos(dir), v.back().y + s * sin(dir)));
    dir += turn(rng);
  }
  return v;
}

TEST_F(SplineOffsetTest, RaysAlongTheNormalMeetTheOffsetWithinHalfAUnit) {
  std::mt19937 rng(4117);
  std::uniform_int_distribution<int> nodes(3, 7);
  std::uniform_real_distribution<double> unit(0, 1);
  int cases = 0, tight = 0;
  while (cases < 40) {
    bool tightCase = cases % 4 == 3;
    std::vector<DPoint> run = randomRun(rng, nodes(rng), tightCase ? 1.3 : 0.7);
    EdgeRec *e = splineEdgeThrough(run);
    ASSERT_NE(e, nullptr);
    double rmin = minRadius(e->spline);
    if (rmin < 6.0) {  // a kink, not a curve a pattern maker draws
      disposeEdge(e);
      continue;
    }
    // Tight cases take the offset to 0.8 of the radius on whichever side it falls.
    double mag = tightCase ? 0.8 * rmin : 1.0 + unit(rng) * fmin(15.0, 0.5 * rmin);
    if (tightCase && rmin < 25.0) tight++;
    double d = unit(rng) < 0.5 ? -mag : mag;
    SplineRec src;
    initSpline(&src, 0);
    ASSERT_TRUE(copySpline(e->spline, &src));
    int passes = 0;
    ASSERT_EQ(refineSplineOffset(e, d, &passes), 1) << "case " << cases;
    EXPECT_LE(passes, kMaxOffsetPasses);
    const double *t = knotsOf(&src);
    double lo = t[3], hi = t[src.count + 1];
    int misses = 0;
    std::vector<DPoint> dense = denseCurve(e->spline);
    for (int s = 1; s <= 200; s++) {
      double u = lo + (hi - lo) * s / 201.0;
      DPoint p = refEval(&src, u), dv = refDeriv(&src, u);
      double len = hypot(dv.x, dv.y);
      DPoint n = makeDPt(dv.y / len, -dv.x / len);
      DPoint r = d > 0 ? n : makeDPt(-n.x, -n.y);
      double hit = rayHitDist(dense, p, r);
      if (!(fabs(hit - fabs(d)) <= 0.5 + 1e-6)) misses++;
    }
    EXPECT_EQ(misses, 0) << "case " << cases << ": d " << d << ", radius " << rmin << ", "
                         << passes << " passes";
    freeSplineArrays(&src);
    disposeEdge(e);
    cases++;
  }
  EXPECT_GE(tight, 3);  // the table really holds tight curves
}

TEST_F(SplineOffsetTest, AFailedPassLeavesTheSplineAsItWas) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(6));
  ASSERT_NE(e, nullptr);
  SplineRec before;
  initSpline(&before, 0);
  ASSERT_TRUE(copySpline(e->spline, &before));
  long live = tbMemLiveBlocks();
  int result = 0;
  for (long n = 1; n < 5000 && result == 0; n++) {
    tbMemFailAfter(n, 0);
    gMemFailed = 0;
    result = refineSplineOffset(e, 4.0, nullptr);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (result == 0) {
      ASSERT_TRUE(fired) << "failed without a fault at " << n;
      ASSERT_TRUE(sameSpline(e->spline, &before)) << "allocation " << n;
      ASSERT_EQ(tbMemLiveBlocks(), live) << "allocation " << n;
    }
  }
  EXPECT_EQ(result, 1);
  freeSplineArrays(&before);
  disposeEdge(e);
}

// A one-edge "ring" around a spline edge: its neighbours are straight edges from the
// previous point and to the next one.
struct SplineCorner {
  VertexRec *ring;
  EdgeRec *spline;
};

SplineCorner splineBetween(DPoint before, const std::vector<DPoint> &nodes, DPoint after) {
  VertexRec *ring = makeRing({before, nodes.front(), nodes.back(), after});
  EdgeRec *e = ring->next->outEdge;
  e->curveType = kCurveSpline;
  e->spline = fitNodes(nodes);
  return {ring, e};
}

TEST_F(SplineOffsetTest, EndsAreExtendedOnlyAtCornersThatTurnEnough) {
  struct Case {
    const char *what;
    DPoint before;  // the incoming edge runs from here to the spline's first node (0, 0)
    double d;
    bool extended;
  };
  // The spline leaves (0, 0) along +x; with d > 0 its offset lies to the right (below).
  const Case cases[] = {
      {"left turn of 90 degrees, offset outside", makeDPt(0, 40), 5.0, true},
      {"same turn, offset inside", makeDPt(0, 40), -5.0, false},
      {"turn of 10 degrees", makeDPt(-40 * cos(0.17), 40 * sin(0.17)), 5.0, false},
      {"within 32 degrees of straight", makeDPt(-40 * cos(0.5), 40 * sin(0.5)), 5.0, false},
      {"sharper than 148 degrees", makeDPt(40 * cos(0.3), 40 * sin(0.3)), 5.0, false},
  };
  std::vector<DPoint> nodes{makeDPt(0, 0), makeDPt(30, 0), makeDPt(60, 0)};
  for (const Case &c : cases) {
    SplineCorner sc = splineBetween(c.before, nodes, makeDPt(60, -60));
    // Only the start corner is looked at (the first node).
    sc.spline->ringSeamWidth = c.d;
    sc.spline->prev->ringSeamWidth = c.d;
    SplineRec *rec = sc.spline->spline;
    ASSERT_EQ(extendSplineEdgeEnds(sc.spline, sc.spline), 1);
    DPoint first = nodesOf(rec)[0];
    bool moved = distSqDPt(first, makeDPt(0, 0)) > 1e-12;
    EXPECT_EQ(moved, c.extended) << c.what;
    if (c.extended) {  // back along the tangent by 2 |d / sin|, the sine being 1 here
      EXPECT_NEAR(first.y, 0.0, 1e-9) << c.what;
      EXPECT_NEAR(first.x, -2.0 * fabs(c.d), 1e-9) << c.what;
    }
    disposeBound(sc.ring);
  }
  // A straight edge is never extended.
  VertexRec *ring = makeRing({makeDPt(0, 0), makeDPt(10, 0), makeDPt(10, 10)});
  ring->outEdge->ringSeamWidth = 3;
  EXPECT_EQ(extendSplineEdgeEnds(ring->outEdge, ring->outEdge), 1);
  EXPECT_EQ(ring->outEdge->curveType, kCurveLine);
  disposeBound(ring);
}

TEST_F(SplineOffsetTest, TrimmingDropsLeadingAndTrailingReversedRuns) {
  // Source nodes run along +x; the offsets of the first and last segments run backwards,
  // as they do past a concave corner.
  std::vector<DPoint> src{makeDPt(0, 0), makeDPt(10, 0), makeDPt(20, 0), makeDPt(30, 0),
                          makeDPt(40, 0), makeDPt(50, 0)};
  std::vector<DPoint> off{makeDPt(14, 5), makeDPt(12, 5), makeDPt(20, 5), makeDPt(30, 5),
                          makeDPt(38, 5), makeDPt(36, 5)};
  SplineRec *s = fitNodes(src), *o = fitNodes(off);
  ASSERT_TRUE(s && o);
  int changed = 0;
  EXPECT_FALSE(trimReversedOffsetNodes(s, o, &changed));
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(o->count - 1, 4);
  EXPECT_EQ(nodesOf(o)[0].x, 12);
  EXPECT_EQ(nodesOf(o)[3].x, 38);
  // Every segment reversed: nothing is dropped.
  SplineRec *back = fitNodes({makeDPt(50, 5), makeDPt(30, 5), makeDPt(10, 5)});
  SplineRec *fwd = fitNodes({makeDPt(0, 0), makeDPt(20, 0), makeDPt(40, 0)});
  changed = 0;
  EXPECT_FALSE(trimReversedOffsetNodes(fwd, back, &changed));
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(back->count - 1, 3);
  disposeSpline(s);
  disposeSpline(o);
  disposeSpline(back);
  disposeSpline(fwd);
}

TEST_F(SplineOffsetTest, NodeLoopsAreCutAtTheirCrossing) {
  // A node polygon that crosses itself once: segment 0-1 and segment 3-4 meet at (5, 0).
  SplineRec *r = fitNodes({makeDPt(0, 0), makeDPt(10, 0), makeDPt(10, 10), makeDPt(5, 10),
                           makeDPt(5, -10), makeDPt(0, -20)});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(removeSplineNodeLoops(r), 1);
  ASSERT_EQ(r->count - 1, 4);
  EXPECT_NEAR(nodesOf(r)[1].x, 5, 1e-9);
  EXPECT_NEAR(nodesOf(r)[1].y, 0, 1e-9);
  EXPECT_EQ(removeSplineNodeLoops(r), 0);
  disposeSpline(r);
}

TEST_F(SplineOffsetTest, SeamWidthsOfARing) {
  VertexRec *ring = makeRing({makeDPt(0, 0), makeDPt(10, 0), makeDPt(10, 10), makeDPt(0, 10)});
  EdgeRec *e[4] = {ring->outEdge, ring->next->outEdge, ring->next->next->outEdge,
                   ring->prev->outEdge};
  const double ring0[4] = {5, 0.0, -2, 3}, seam0[4] = {1, 7, -2, 0};
  for (int i = 0; i < 4; i++) {
    e[i]->ringSeamWidth = ring0[i];
    e[i]->seamWidth = seam0[i];
  }
  negateRingSeamWidths(ring, 0);
  const double ring1[4] = {-5, 0.0, 2, -3}, seam1[4] = {-1, 7, 2, 0};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(e[i]->ringSeamWidth, ring1[i]) << i;
    EXPECT_EQ(e[i]->seamWidth, seam1[i]) << i;  // an exact-zero edge keeps its applied width
  }
  negateRingSeamWidths(ring, 1);
  EXPECT_EQ(e[0]->seamWidth, 0.0);
  EXPECT_EQ(e[1]->seamWidth, 7.0);
  EXPECT_TRUE(ringHasSeamChange(ring));
  commitRingSeamWidths(ring);
  EXPECT_FALSE(ringHasSeamChange(ring));
  EXPECT_TRUE(restoreAppliedSeamWidths(ring, 0));
  EXPECT_FALSE(restoreAppliedSeamWidths(ring, 1));  // nothing applied any more
  setRingSeamWidth(ring, 0.00005);
  EXPECT_FALSE(ringHasSeamWidth(ring));
  setRingSeamWidth(ring, -0.0001);
  EXPECT_TRUE(ringHasSeamWidth(ring));
  disposeBound(ring);
}

TEST_F(SplineOffsetTest, TheSignedOffsetOfAnEdge) {
  VertexRec *ring = makeRing({makeDPt(0, 0), makeDPt(10, 0), makeDPt(10, 10)});
  EdgeRec *e = ring->outEdge;
  e->ringSeamWidth = 5;
  e->seamWidth = 2;
  EXPECT_EQ(edgeSeamOffset(e, 0), 3.0);
  EXPECT_EQ(edgeSeamOffset(e, 1), -3.0);
  struct Case {
    uint8_t *mode;
    bool marked, gap;
    double want;
  };
  const Case cases[] = {
      {&gLineOffsetMode0, true, false, 7.5}, {&gLineOffsetMode0, true, true, 0.0},
      {&gLineOffsetMode0, false, false, 0.0}, {&gLineOffsetMode1, true, true, 7.5},
      {&gLineOffsetMode1, false, false, 0.0}, {&gLineOffsetMode2, true, false, 7.5},
      {&gLineOffsetMode3, false, false, 0.0}, {&gLineOffsetMode4, true, false, 7.5},
      {&gLineOffsetMode4, true, true, 0.0},   {&gLineOffsetMode4, false, false, 0.0},
  };
  gOffsetDist = 7.5;
  for (const Case &c : cases) {
    *c.mode = 1;
    e->flags = c.marked ? kEFlagOffsetMark : 0;
    e->edgeFlags = c.gap ? kEdgeGap : 0;
    EXPECT_EQ(edgeSeamOffset(e, 0), c.want) << (c.mode - &gLineOffsetMode0);
    *c.mode = 0;
  }
  gOffsetDist = 0;
  disposeBound(ring);
}

}  // namespace
