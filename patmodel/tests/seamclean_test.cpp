// Cut lines with shaped corners, cusps and self-crossings: the corners built on whole patterns,
// reversed runs cut out, figure eights and hole loops resolved, and a property test over random
// outlines whose cut lines are checked with a brute-force crossing test and point-in-polygon.
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "docfixture.h"
#include "seamtest.h"
#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "geometry/edge.h"
#include "geometry/seamcusp.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/bench/benchpattern.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"

namespace {

class SeamClean : public DocTest {
 protected:
  /* Cut lines are built outside the outline here: new patterns keep the two lines in place. */
  void SetUp() override {
    gNewPatOption = 0;
    DocTest::SetUp();
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    DocTest::TearDown();
    gNewPatOption = 1;
  }
};

VertexRec *nth(VertexRec *first, int i) {
  while (i-- > 0) first = first->next;
  return first;
}

// The closed polygon a ring draws: straight edges by their vertices, splines by their polyline.
std::vector<DPoint> ringPolygon(const VertexRec *first) {
  std::vector<DPoint> out;
  const VertexRec *v = first;
  do {
    const EdgeRec *e = v->outEdge;
    if (e->curveType == kCurveSpline && e->spline) {
      long n = splinePtCount(e->spline);
      const DPoint *p = polyOf(e->spline);
      for (long i = 0; i + 1 < n; i++) out.push_back(p[i]);
    } else {
      out.push_back(v->pos);
    }
    v = v->next;
  } while (v != first);
  return out;
}

// The records a ring is made of, vertices and edges in order, with their flag words.
std::vector<uintptr_t> ringRecords(const VertexRec *first) {
  std::vector<uintptr_t> out;
  const VertexRec *v = first;
  do {
    out.insert(out.end(), {(uintptr_t)v, (uintptr_t)v->outEdge, (uintptr_t)v->flags,
                           (uintptr_t)v->outEdge->edgeFlags, (uintptr_t)v->outEdge->spline});
    v = v->next;
  } while (v != first);
  return out;
}

bool samePoints(const std::vector<DPoint> &a, const std::vector<DPoint> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

double cross(DPoint o, DPoint a, DPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Proper crossing or touching of segments ab and cd, by orientation signs (exact predicates on
// doubles are enough here: the test rings are not near-degenerate by construction).
bool segmentsMeet(DPoint a, DPoint b, DPoint c, DPoint d) {
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  auto onSeg = [](DPoint p, DPoint q, DPoint r) {  // r on segment pq, collinear assumed
    return fmin(p.x, q.x) - 1e-12 <= r.x && r.x <= fmax(p.x, q.x) + 1e-12 &&
           fmin(p.y, q.y) - 1e-12 <= r.y && r.y <= fmax(p.y, q.y) + 1e-12;
  };
  if (d1 == 0 && onSeg(c, d, a)) return true;
  if (d2 == 0 && onSeg(c, d, b)) return true;
  if (d3 == 0 && onSeg(a, b, c)) return true;
  if (d4 == 0 && onSeg(a, b, d)) return true;
  return false;
}

// Every pair of segments that are not neighbours is compared.
bool isSimplePolygon(const std::vector<DPoint> &p) {
  size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; i++) {
    for (size_t j = i + 1; j < n; j++) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (segmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return true;
}

double polygonArea2(const std::vector<DPoint> &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) a += cross(makeDPt(0, 0), p[i], p[(i + 1) % p.size()]);
  return a;
}

double distToPolygon(const std::vector<DPoint> &p, DPoint q) {
  double best = INFINITY;
  for (size_t i = 0; i < p.size(); i++) {
    DPoint a = p[i], b = p[(i + 1) % p.size()];
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0;
    t = fmax(0, fmin(1, t));
    best = fmin(best, hypot(q.x - a.x - t * dx, q.y - a.y - t * dy));
  }
  return best;
}

bool insidePolygon(const std::vector<DPoint> &p, DPoint q) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > q.y) != (p[j].y > q.y) &&
        q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

// Signed distance of p from the line a-b, positive to the right of its direction.
double rightOf(DPoint a, DPoint b, DPoint p) {
  double dx = b.x - a.x, dy = b.y - a.y;
  return ((p.x - a.x) * dy - (p.y - a.y) * dx) / hypot(dx, dy);
}


void setWidths(PatRec **pat, const std::vector<double> &w) {
  VertexRec *v = (*pat)->outline;
  for (double x : w) {
    v->outEdge->ringSeamWidth = x;
    v = v->next;
  }
}

TEST_F(SeamClean, AStraightContinuationWithTwoWidthsStepsAcrossBetweenThem) {
  PatRec **pat = addPat({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}});
  setWidths(pat, {2, 1, 1, 1, 1});
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *cut = (*pat)->cutLine;
  ASSERT_EQ(countVertices(cut), 6);
  DPoint a = nth(cut, 1)->pos, b = nth(cut, 2)->pos;  // the pair in place of (50, 0)
  EXPECT_NEAR(a.x, 50, 1e-9);
  EXPECT_NEAR(a.y, -2, 1e-9);
  EXPECT_NEAR(b.x, 50, 1e-9);
  EXPECT_NEAR(b.y, -1, 1e-9);
  EXPECT_TRUE(checkBound(cut));
}

TEST_F(SeamClean, WithinFourDegreesOfStraightTheVertexMovesAcrossNotToTheCrossing) {
  for (double deg : {3.9, 4.1}) {
    double t = tan(deg * M_PI / 180);
    PatRec **pat = addPat({{0, 0}, {50, 0}, {100, 50 * t}, {100, 60}, {0, 60}});
    setRingSeamWidth((*pat)->outline, 3);
    ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
    DPoint v = nth((*pat)->cutLine, 1)->pos;
    if (deg < 4) {
      EXPECT_NEAR(v.x, 50, 1e-9) << deg;  // straight across, by the incoming offset
    } else {
      EXPECT_GT(fabs(v.x - 50), 0.05) << deg;  // the crossing of the two offset lines
      EXPECT_NEAR(rightOf(makeDPt(50, 0), makeDPt(100, 50 * t), v), 3, 1e-9);
    }
    EXPECT_NEAR(v.y, -3, 1e-9);
    deletePat(pat, 1);
  }
}

TEST_F(SeamClean, ShapedCornersOnAPatternKeepTheirPointsOnTheOffsetLines) {
  // A square whose four corners get types 1, 2, 13 and 7: eight corner points, each on the
  // offset line of its edge.
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  setRingSeamWidth((*pat)->outline, 5);
  const int types[4] = {1, 2, 13, 7};
  for (int k = 0; k < 4; k++) {
    VertexRec *v = nth((*pat)->outline, k);
    v->cornerType = types[k];
    v->cornerParam1 = v->cornerParam2 = 0.6;
  }
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *cut = (*pat)->cutLine;
  ASSERT_EQ(countVertices(cut), 8);
  EXPECT_TRUE(checkBound(cut));
  std::vector<DPoint> sew = ringPolygon((*pat)->outline), poly = ringPolygon(cut);
  EXPECT_TRUE(isSimplePolygon(poly));
  for (DPoint q : sew) EXPECT_TRUE(insidePolygon(poly, q));
  int generated = 0;
  VertexRec *v = cut;
  do {
    generated += (v->flags2 & kVFlag2SeamMade) != 0;
    EXPECT_FALSE(v->outEdge->flags & kEFlagSeamInvalid);
    v = v->next;
  } while (v != cut);
  EXPECT_EQ(generated, 8);
  // Type 13 at (100, 100): 0.6 cm (3 units) back from the natural corner (105, 105).
  bool found = false;
  v = cut;
  do {
    if (distSqDPt(v->pos, makeDPt(105, 102)) < 1e-18) found = true;
    v = v->next;
  } while (v != cut);
  EXPECT_TRUE(found);
}

// An L whose inner corner is rounded with radius 4 about (44, 44).
std::vector<DPoint> roundedL() {
  std::vector<DPoint> pts{{0, 0}, {100, 0}, {100, 40}};
  for (int i = 0; i <= 8; i++) {
    double a = -M_PI / 2 - i * (M_PI / 2) / 8;
    pts.push_back(makeDPt(44 + 4 * cos(a), 44 + 4 * sin(a)));
  }
  pts.push_back(makeDPt(40, 100));
  pts.push_back(makeDPt(0, 100));
  return pts;
}

// Its cut line at width 6: simple, nowhere nearer the sew line than 6, with the arc's cusp cut
// out to the sharp corner (46, 46).
void expectSharpInnerCorner(PatRec **pat) {
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_TRUE(checkBound(cut));
  std::vector<DPoint> sew = ringPolygon((*pat)->outline), poly = ringPolygon(cut);
  EXPECT_TRUE(isSimplePolygon(poly));
  bool corner = false;
  for (DPoint q : poly) {
    EXPECT_GT(distToPolygon(sew, q), 6 - 1e-6) << q.x << "," << q.y;
    if (distSqDPt(q, makeDPt(46, 46)) < 1e-12) corner = true;
  }
  EXPECT_TRUE(corner);
}

// The inner corner of an L rounded with a radius smaller than the seam width: the offset of
// the arc runs backwards and is cut out at the crossing of the offsets around it.
TEST_F(SeamClean, AConcaveArcTighterThanTheWidthHasItsCuspCutOut) {
  PatRec **pat = addPat(roundedL());
  setRingSeamWidth((*pat)->outline, 6);
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  expectSharpInnerCorner(pat);
  EXPECT_EQ(ringPolygon((*pat)->cutLine).size(), 6u);
}

// A narrow waist: inward offsets cross in the waist; the larger lobe is kept.
TEST_F(SeamClean, AFigureEightKeepsTheLargerPositiveLoop) {
  PatRec **pat = addPat({{0, 0}, {30, 0}, {30, 13}, {40, 13}, {40, -10}, {90, -10}, {90, 40},
                         {40, 40}, {40, 17}, {30, 17}, {30, 30}, {0, 30}});
  setRingSeamWidth((*pat)->outline, -3);
  (*pat)->upkeep |= kUpkeepNegSeam;
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_TRUE(checkBound(cut));
  std::vector<DPoint> poly = ringPolygon(cut);
  EXPECT_TRUE(isSimplePolygon(poly));
  EXPECT_NEAR(polygonArea2(poly) / 2, 44.0 * 44.0, 1e-6);
  for (DPoint q : poly) EXPECT_GT(q.x, 42.9);
}

// A keyhole cavity: the offset of the cavity forms a loop running the other way, which is
// never kept; the cut line runs straight across the cavity's neck.
TEST_F(SeamClean, ALoopRunningTheOtherWayNeverBecomesTheCutLine) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {52, 100}, {52, 80}, {80, 80}, {80, 40},
                         {20, 40}, {20, 80}, {48, 80}, {48, 100}, {0, 100}});
  setRingSeamWidth((*pat)->outline, 4);
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_TRUE(checkBound(cut));
  std::vector<DPoint> poly = ringPolygon(cut);
  EXPECT_TRUE(isSimplePolygon(poly));
  EXPECT_GT(polygonArea2(poly), 0);
  for (DPoint q : poly) EXPECT_FALSE(q.x > 21 && q.x < 79 && q.y > 41 && q.y < 99) << q.x << "," << q.y;
  EXPECT_TRUE(insidePolygon(poly, makeDPt(50, 60)));  // the cavity lies inside the cut line
}

TEST_F(SeamClean, ARunThatLeavesOneValidEdgeEndsTheBuild) {
  VertexRec *ring = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  for (int k = 1; k < 4; k++) nth(ring, k)->outEdge->flags |= kEFlagSeamInvalid;
  alertLogClear();
  EXPECT_EQ(removeCusp(ring), nullptr);  // the ring is freed with it
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogInternal);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "removeCusp: One valid edge");
  alertLogClear();
  // Every edge marked: nothing can be kept, quietly.
  ring = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  for (int k = 0; k < 4; k++) nth(ring, k)->outEdge->flags |= kEFlagSeamInvalid;
  EXPECT_EQ(removeCusp(ring), nullptr);
  EXPECT_EQ(alertLogCount(), 0);
}

// A two-point corner inserts an edge without a sew edge; the reversed-edge check must still
// pair the rings, or the notch after it keeps its swallow-tail.
TEST_F(SeamClean, ATwoPointCornerFollowedByACuspGivesACleanCutLine) {
  // The L of the cusp test, its two outer corners before the arc bevelled.
  PatRec **pat = addPat(roundedL());
  setRingSeamWidth((*pat)->outline, 6);
  nth((*pat)->outline, 1)->cornerType = 2;
  nth((*pat)->outline, 2)->cornerType = 1;
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  expectSharpInnerCorner(pat);
  EXPECT_EQ(ringPolygon((*pat)->cutLine).size(), 8u);  // two bevels of two points, the inner corner, three more
}

// ---- The property test ----

struct Outline {
  std::vector<DPoint> pts;
  std::vector<double> bulges;  // 0 for a straight edge
};

// A star-shaped outline: sorted angles, random radii, some edges bulging splines.
Outline randomOutline(std::mt19937 &rng) {
  std::uniform_int_distribution<int> count(4, 11);
  std::uniform_real_distribution<double> u(0, 1);
  int n = count(rng);
  Outline o;
  std::vector<double> ang;
  for (int i = 0; i < n; i++) ang.push_back(u(rng) * 2 * M_PI);
  std::sort(ang.begin(), ang.end());
  for (int i = 0; i < n; i++) {
    double r = 40 + 80 * u(rng);
    o.pts.push_back(makeDPt(200 + r * cos(ang[i]), 200 + r * sin(ang[i])));
  }
  for (int i = 0; i < n; i++) {
    DPoint a = o.pts[i], b = o.pts[(i + 1) % n];
    double len = hypot(b.x - a.x, b.y - a.y);
    o.bulges.push_back(u(rng) < 0.35 && len > 20 ? (u(rng) - 0.5) * 0.3 * len : 0.0);
  }
  return o;
}

// The shortest distance between the segments of the ring that are not neighbours.
bool outlineUsable(const std::vector<DPoint> &poly) {
  if (!isSimplePolygon(poly) || polygonArea2(poly) <= 0) return false;
  for (size_t i = 0; i < poly.size(); i++) {
    DPoint a = poly[i], b = poly[(i + 1) % poly.size()];
    if (hypot(b.x - a.x, b.y - a.y) < 1e-3) return false;
  }
  return true;
}

TEST_F(SeamClean, RandomOutlinesGetSimpleCutLinesAtTheirWidths) {
  std::mt19937 rng(43);
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> anyType(0, 13);
  int built = 0, tried = 0, inwardFailed = 0;
  for (int iter = 0; iter < 300; iter++) {
    Outline o = randomOutline(rng);
    PatRec **pat = addPat(o.pts);
    VertexRec *sewRing = (*pat)->outline;
    for (size_t k = 0; k < o.pts.size(); k++)
      if (o.bulges[k] != 0) bulgeEdge(nth(sewRing, (int)k)->outEdge, o.bulges[k]);
    std::vector<DPoint> sew = ringPolygon(sewRing);
    if (!outlineUsable(sew)) {
      deletePat(pat, 1);
      continue;
    }
    int mode = iter % 3;  // uniform, mixed, inward
    std::vector<double> w;
    double base = 1 + 14 * u(rng);
    for (size_t k = 0; k < o.pts.size(); k++) {
      if (mode == 0) w.push_back(base);
      else if (mode == 1) w.push_back(u(rng) < 0.2 ? 0.0 : 1 + 14 * u(rng));
      else w.push_back(-(1 + 4 * u(rng)));
    }
    setWidths(pat, w);
    if (mode == 2) (*pat)->upkeep |= kUpkeepNegSeam;
    VertexRec *v = sewRing;
    for (size_t k = 0; k < o.pts.size(); k++, v = v->next) {
      v->cornerType = u(rng) < 0.5 ? 0 : anyType(rng);
      v->cornerParam1 = 0.2 + u(rng);
      v->cornerParam2 = 0.2 + u(rng);
    }
    tried++;
    SCOPED_TRACE(testing::Message() << "outline " << iter << " mode " << mode);
    alertLogClear();
    int r = buildCutLine(pat, pat, 0, 0, 0);
    if (mode == 2 && r == -1) {  // an inward seam wider than the piece allows
      inwardFailed++;
      deletePat(pat, 1);
      continue;
    }
    ASSERT_EQ(r, 1);
    built++;
    VertexRec *cut = (*pat)->cutLine;
    ASSERT_TRUE(checkBound(cut));
    std::vector<DPoint> poly = ringPolygon(cut);
    ASSERT_TRUE(isSimplePolygon(poly)) << "the cut line crosses itself";
    EXPECT_GT(polygonArea2(poly), 0);
    if (mode != 2) {
      for (DPoint q : sew)
        EXPECT_TRUE(insidePolygon(poly, q) || distToPolygon(poly, q) < 0.5) << q.x << "," << q.y;
    } else {
      for (DPoint q : poly)
        EXPECT_TRUE(insidePolygon(sew, q) || distToPolygon(sew, q) < 0.5) << q.x << "," << q.y;
    }
    // Every straight cut edge between two images of sew vertices, with straight neighbours,
    // lies on the offset line of a straight sew edge at that edge's width (a reversed run that
    // no crossing closes stays, on its line).
    VertexRec *c = cut;
    do {
      const EdgeRec *e = c->outEdge;
      // An edge that starts or ends at a corner point may be (what is left of) a corner edge,
      // and one next to a spline may run along the spline's extension to a crossing.
      bool cornerEdge = (c->flags2 & kVFlag2SeamMade) || (c->next->flags2 & kVFlag2SeamMade) ||
                        c->inEdge->curveType != kCurveLine || c->next->outEdge->curveType != kCurveLine;
      if (e->curveType == kCurveLine && !cornerEdge && distSqDPt(c->pos, c->next->pos) > 1.0) {
        bool onLine = false;
        double bestErr = INFINITY;
        VertexRec *s = sewRing;
        for (size_t k = 0; k < o.pts.size(); k++, s = s->next) {
          if (s->outEdge->curveType != kCurveLine) continue;
          DPoint a = s->pos, b = s->next->pos;
          double want = s->outEdge->ringSeamWidth;
          bestErr = fmin(bestErr, fmax(fabs(rightOf(a, b, c->pos) - want), fabs(rightOf(a, b, c->next->pos) - want)));
          if (fabs(rightOf(a, b, c->pos) - want) < 0.5 && fabs(rightOf(a, b, c->next->pos) - want) < 0.5)
            onLine = true;
        }
        EXPECT_TRUE(onLine) << "edge from " << c->pos.x << "," << c->pos.y << " to "
                            << c->next->pos.x << "," << c->next->pos.y << ", off by " << bestErr;
      }
      c = c->next;
    } while (c != cut);
    deletePat(pat, 1);
  }
  EXPECT_GT(tried, 200);
  EXPECT_GT(built, tried * 3 / 4);
  EXPECT_LT(inwardFailed, tried / 3);
  alertLogClear();
}

// A bevel next to a spline whose points fall behind the spline's end: the natural corner R is
// found on the curve, the point on the spline lies the corner length back along the curve and
// the point on the straight side the same length along its offset line.
TEST_F(SeamClean, ABevelIsMeasuredBackAlongTheOffsetSpline) {
  for (double bulge : {6.0, -6.0}) {  // the spline bulging out, and in
    SCOPED_TRACE(bulge);
    auto build = [&](int type) {
      PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
      bulgeEdge(nth((*pat)->outline, 3)->outEdge, bulge);
      setRingSeamWidth((*pat)->outline, 5);
      commitPatSeamWidths(pat);
      (*pat)->upkeep |= kUpkeepHasSeam;
      VertexRec *p = (*pat)->outline;
      p->cornerType = type;
      p->cornerParam1 = p->cornerParam2 = 2.0;  // cm: 10 model units, more than the width
      EXPECT_EQ(refreshCutLine(pat), 1);
      return pat;
    };
    PatRec **natural = build(0);
    PatRec **bevel = build(13);
    ASSERT_EQ(countVertices((*natural)->cutLine), 4);
    ASSERT_EQ(countVertices((*bevel)->cutLine), 5);
    // R: the natural corner's vertex on the straight offset line of edge 0 (y = -5 or 5).
    VertexRec *r = (*natural)->cutLine;
    while (fabs(fabs(r->pos.y) - 5) > 1e-6 || r->pos.x > 50) r = r->next;
    const double ry = r->pos.y;
    VertexRec *b = (*bevel)->cutLine;
    for (int k = 0; k < 5 && !(fabs(b->pos.y - ry) < 1e-9 && b->pos.x < 50); k++) b = b->next;
    ASSERT_NEAR(b->pos.y, ry, 1e-9);
    EXPECT_NEAR(b->pos.x - r->pos.x, 10, 1e-6);
    VertexRec *a = b->prev;
    ASSERT_EQ(a->outEdge->curveType, kCurveLine);
    ASSERT_EQ(a->inEdge->curveType, kCurveSpline);
    // A lies on the natural corner's offset spline, 10 back from R along it.
    const SplineRec *sp = r->inEdge->spline;
    const DPoint *poly = polyOf(sp);
    long n = splinePtCount(sp);
    double along = 0, best = 1e9, bestAlong = 0;
    for (long i = n - 1; i > 0; i--) {  // the nearest point of each leg, walking back from R
      DPoint p = poly[i], q = poly[i - 1];
      double len = hypot(q.x - p.x, q.y - p.y);
      double f = len > 0 ? ((a->pos.x - p.x) * (q.x - p.x) + (a->pos.y - p.y) * (q.y - p.y)) / (len * len) : 0;
      f = std::clamp(f, 0.0, 1.0);
      double d = hypot(p.x + f * (q.x - p.x) - a->pos.x, p.y + f * (q.y - p.y) - a->pos.y);
      if (d < best) best = d, bestAlong = along + f * len;
      along += len;
    }
    EXPECT_LT(best, 0.1);
    EXPECT_NEAR(bestAlong, 10, 0.2);
    EXPECT_NEAR(hypot(a->pos.x - r->pos.x, a->pos.y - r->pos.y), 10, 0.5);
    EXPECT_TRUE(checkBound((*bevel)->cutLine));
  }
  alertLogClear();
}

// The distance from q to the polyline of a spline.
double distToSpline(const SplineRec *sp, DPoint q) {
  const DPoint *poly = polyOf(sp);
  long n = splinePtCount(sp);
  double best = 1e18;
  for (long i = 0; i + 1 < n; i++) {
    DPoint p = poly[i], r = poly[i + 1];
    double dx = r.x - p.x, dy = r.y - p.y, len2 = dx * dx + dy * dy;
    double f = len2 > 0 ? std::clamp(((q.x - p.x) * dx + (q.y - p.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, hypot(p.x + f * dx - q.x, p.y + f * dy - q.y));
  }
  return best;
}

// The fold-back corner next to a spline: the offset spline is folded back in the other side's
// sew line, and that mirror image is the curved middle edge from A (on the sew line) to B (on
// the other side's offset line). Type 5 folds the incoming side, type 6 the outgoing one.
TEST_F(SeamClean, AFoldBackCornerMirrorsTheOffsetSplineIntoItsMiddleEdge) {
  for (int type : {5, 6}) {
    for (double bulge : {8.0, -8.0}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " bulge " << bulge);
      PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
      // Type 5 folds edge 3 (x = 0, into vertex 0) back in y = 0; type 6 edge 0 in x = 0.
      EdgeRec *curved = type == 5 ? nth((*pat)->outline, 3)->outEdge : (*pat)->outline->outEdge;
      bulgeEdge(curved, bulge);
      setRingSeamWidth((*pat)->outline, 5);
      commitPatSeamWidths(pat);
      (*pat)->upkeep |= kUpkeepHasSeam;
      (*pat)->outline->cornerType = type;
      ASSERT_EQ(refreshCutLine(pat), 1);
      VertexRec *cut = (*pat)->cutLine;
      ASSERT_EQ(countVertices(cut), 5);
      EXPECT_TRUE(checkBound(cut));
      // The middle edge is the one whose ends lie on the sew line and the offset line.
      auto onFold = [&](DPoint p) { return fabs(type == 5 ? p.y : p.x) < 1e-6; };
      auto onOffset = [&](DPoint p) { return fabs((type == 5 ? p.y : p.x) + 5) < 1e-6; };
      VertexRec *a = cut;
      for (int k = 0; k < 5; k++, a = a->next) {
        bool found = type == 5 ? onFold(a->pos) && onOffset(a->next->pos)
                               : onOffset(a->pos) && onFold(a->next->pos);
        if (found && fabs(a->pos.x) < 20 && fabs(a->pos.y) < 20) break;
      }
      ASSERT_TRUE(type == 5 ? onFold(a->pos) : onOffset(a->pos));
      EdgeRec *middle = a->outEdge;
      ASSERT_EQ(middle->curveType, kCurveSpline);
      // Its mirror image in the fold line lies on the folded side's offset spline.
      EdgeRec *side = type == 5 ? a->inEdge : a->next->outEdge;
      ASSERT_EQ(side->curveType, kCurveSpline);
      const DPoint *poly = polyOf(middle->spline);
      long n = splinePtCount(middle->spline);
      double worst = 0;
      for (long i = 0; i < n; i++) {
        DPoint m = type == 5 ? makeDPt(poly[i].x, -poly[i].y) : makeDPt(-poly[i].x, poly[i].y);
        worst = std::max(worst, distToSpline(side->spline, m));
      }
      EXPECT_LT(worst, 0.2);
    }
  }
  alertLogClear();
}

// A pattern with shaped corners, spline edges and a cusp, built with every allocation failing
// in turn: a failed build leaves the outline, its widths and the old cut line as they were,
// and leaks nothing.
TEST_F(SeamClean, EveryAllocationFailureLeavesThePatternAsItWas) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 40}, {98, 42}, {100, 44}, {90, 100}, {0, 100}});
  bulgeEdge(nth((*pat)->outline, 5)->outEdge, 6);
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  nth((*pat)->outline, 1)->cornerType = 2;
  nth((*pat)->outline, 6)->cornerType = 13;
  nth((*pat)->outline, 6)->cornerParam1 = nth((*pat)->outline, 6)->cornerParam2 = 0.5;
  ASSERT_EQ(refreshCutLine(pat), 1);
  const std::vector<DPoint> want = ringPolygon((*pat)->cutLine);
  const std::vector<DPoint> sew = ringPolygon((*pat)->outline);
  const long live = tbMemLiveBlocks();
  long n = 1;
  for (; n < 20000; n++) {
    VertexRec *const old = (*pat)->cutLine;
    const std::vector<uintptr_t> oldRecords = ringRecords(old);
    tbMemFailAfter(n, 0);
    int r = refreshCutLine(pat);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    ASSERT_TRUE(samePoints(ringPolygon((*pat)->outline), sew)) << "allocation " << n;
    if (r == -1) {
      // The very ring that was there, record for record and point for point.
      ASSERT_EQ((*pat)->cutLine, old) << n;
      ASSERT_TRUE(checkBound((*pat)->cutLine)) << n;
      ASSERT_EQ(ringRecords((*pat)->cutLine), oldRecords) << n;
      gMemFailed = 0;
    } else {
      ASSERT_EQ(r, 1) << n;
    }
    ASSERT_TRUE(samePoints(ringPolygon((*pat)->cutLine), want)) << "allocation " << n;
    ASSERT_EQ(tbMemLiveBlocks(), live) << "allocation " << n;
    if (!fired) break;
  }
  EXPECT_LT(n, 20000);
  gMemFailed = 0;
  alertLogClear();
}

// A document of twenty patterns with mixed corner types and spline edges: every cut line is
// a whole ring and the document stays consistent.
TEST_F(SeamClean, EveryPatternOfADocumentGetsItsCutLine) {
  std::mt19937 rng(20);
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> anyType(0, 13);
  int made = 0;
  while (made < 20) {
    Outline o = randomOutline(rng);
    for (DPoint &p : o.pts) p.x += 300 * made;
    PatRec **pat = addPat(o.pts);
    for (size_t k = 0; k < o.pts.size(); k++)
      if (o.bulges[k] != 0) bulgeEdge(nth((*pat)->outline, (int)k)->outEdge, o.bulges[k]);
    if (!outlineUsable(ringPolygon((*pat)->outline))) {
      deletePat(pat, 1);
      continue;
    }
    VertexRec *v = (*pat)->outline;
    do {
      v->outEdge->ringSeamWidth = 2 + 8 * u(rng);
      v->cornerType = anyType(rng);
      v->cornerParam1 = v->cornerParam2 = 0.3 + u(rng);
      v = v->next;
    } while (v != (*pat)->outline);
    commitPatSeamWidths(pat);
    (*pat)->upkeep |= kUpkeepHasSeam;
    made++;
  }
  int n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next, n++) {
    ASSERT_EQ(refreshCutLine(p), 1) << n;
    ASSERT_TRUE(checkBound((*p)->cutLine)) << n;
    EXPECT_TRUE(isSimplePolygon(ringPolygon((*p)->cutLine))) << n;
  }
  EXPECT_EQ(n, 20);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  alertLogClear();
}

}  // namespace
namespace {

// Short spline edges whose ends turn well away from their straight neighbours, with widths
// alternating between 5 and 7.5: the corners there step back across the spline's end and the
// ring crosses itself in slivers; the outer loop must win, not a sliver.
TEST_F(SeamClean, AManyVertexOutlineWithBulgingSplinesAndAlternatingWidths) {
  const int n = 300;
  std::vector<DPoint> pts;
  for (int i = 0; i < n; i++) pts.push_back(makeDPt(500 * cos(2 * M_PI * i / n), 300 * sin(2 * M_PI * i / n)));
  PatRec **pat = addPat(pts);
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i < n; i++, v = v->next) {
    if (i % (n / 40) == 0) benchpattern::giveBulgingSpline(v->outEdge, 5, 0.15);  // as the benchmark
    v->outEdge->ringSeamWidth = i % 2 ? 7.5 : 5.0;
  }
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_TRUE(checkBound(cut));
  EXPECT_GT(countVertices(cut), n);
  std::vector<DPoint> sew = ringPolygon((*pat)->outline), poly = ringPolygon(cut);
  EXPECT_TRUE(isSimplePolygon(poly));
  for (DPoint q : sew) EXPECT_TRUE(insidePolygon(poly, q)) << q.x << "," << q.y;
  for (DPoint q : poly) EXPECT_GT(distToPolygon(sew, q), 5 - 0.5) << q.x << "," << q.y;
}

}  // namespace
