// Graded outlines, proportional and relative rules, and the grade-rule operations on whole
// patterns.
#include <math.h>
#include <string.h>

#include <complex>
#include <random>
#include <vector>

#include "docfixture.h"
#include "geometry/bspline.h"
#include "geometry/dirpoint.h"
#include "geometry/edgemeasure.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/bench/benchpattern.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/modelhooks.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/split.h"
#include "patmodel/splinegrules.h"
#include "services/util/program.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class Graded : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gGradeWarning = 0;
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    EXPECT_EQ(alertLogCount(), 0) << "no internal message while grading";
    DocTest::TearDown();
  }
  PatRec **polygon(const std::vector<DPoint> &pts) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    return pat;
  }
  static VertexRec *nth(PatRec **pat, int i) {
    VertexRec *v = (*pat)->outline;
    while (i-- > 0) v = v->next;
    return v;
  }
  // A rule of n sizes, base b, with the given delta in each size (and explicit everywhere).
  static GRuleRec **rule(int n, int b, DPoint (*delta)(int), int32_t kind = kGRuleAbsolute) {
    GRuleRec **r = newGRule(b, n);
    (*r)->kind = kind;
    for (int i = 0; i < n; i++) {
      (*r)->deltas[i] = i == b ? makeDPt(0, 0) : delta(i);
      (*r)->isExplicit[i] = 1;
    }
    return r;
  }
};

DPoint byIndex(int i) { return makeDPt(i, 2 * i); }
DPoint zero(int) { return makeDPt(0, 0); }

TEST_F(Graded, FiveSizesChainFromTheHighestIndexDownAndSkipTheBase) {
  PatRec **pat = square(10);
  (*nth(pat, 1)).gRule = rule(5, 2, byIndex);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_FALSE((*pat)->status & kStatusGradedStale);
  const int order[] = {4, 3, 1, 0};
  GradedBoundRec **g = (*pat)->gradedBounds;
  for (int s : order) {
    SCOPED_TRACE(s);
    ASSERT_NE(g, nullptr);
    VertexRec *gv = (*g)->outline->next, *src = nth(pat, 1);
    DPoint d = s == 2 ? makeDPt(0, 0) : byIndex(s);
    EXPECT_DOUBLE_EQ(gv->pos.x, src->pos.x + 5 * d.x);
    EXPECT_DOUBLE_EQ(gv->pos.y, src->pos.y + 5 * d.y);
    EXPECT_EQ(gv->gRule, nullptr) << "graded copies carry no rules";
    // Ungraded vertices stay where they are.
    EXPECT_TRUE(equalDPt((*g)->outline->pos, nth(pat, 0)->pos));
    g = (*g)->next;
  }
  EXPECT_EQ(g, nullptr);
  // A size index beyond the rule's range uses its last size.
  VertexRec *copy = copyBound((*pat)->outline, pat);
  gradeRingForSize((*pat)->outline, copy, 9);
  EXPECT_DOUBLE_EQ(copy->next->pos.x, nth(pat, 1)->pos.x + 5 * 4);
  disposeBound(copy);
  clearGradedBounds(pat);
  EXPECT_EQ((*pat)->gradedBounds, nullptr);
}

TEST_F(Graded, ARuleCountingMoreSizesThanTheLimitGradesOnlyTheLimitsSizes) {
  PatRec **pat = square(10);
  GRuleRec **r = rule(kMaxSizes, 0, byIndex);
  (*r)->sizeCount = 120;  /* what a damaged record in memory could hold */
  (*nth(pat, 1)).gRule = r;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  int built = 0;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) built++;
  EXPECT_EQ(built, kMaxSizes - 1) << "every size of the limit but the base";
  GradedBoundRec **top = (*pat)->gradedBounds;
  ASSERT_NE(top, nullptr);
  EXPECT_DOUBLE_EQ((*top)->outline->next->pos.x, nth(pat, 1)->pos.x + 5 * byIndex(kMaxSizes - 1).x);
  VertexRec *copy = copyBound((*pat)->outline, pat);
  gradeRingForSize((*pat)->outline, copy, 100);
  EXPECT_DOUBLE_EQ(copy->next->pos.y, nth(pat, 1)->pos.y + 5 * byIndex(kMaxSizes - 1).y)
      << "a size past the limit takes the limit's last size";
  disposeBound(copy);
  (*r)->sizeCount = kMaxSizes;
  clearGradedBounds(pat);
}

TEST_F(Graded, SplineEdgesFollowTheirMovedEndsAndStayWhenTheEndsStay) {
  PatRec **pat = square(10);
  giveEdgeSpline(nth(pat, 0)->outEdge, 5);   // (0,0)-(10,0); its end moves
  giveEdgeSpline(nth(pat, 2)->outEdge, 5);   // (10,10)-(0,10); both ends stay
  nth(pat, 1)->gRule = rule(3, 1, [](int) { return makeDPt(2, 0); });
  ASSERT_EQ(buildGradedBounds(pat), 1);
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    EdgeRec *moved = (*g)->outline->outEdge, *kept = (*g)->outline->next->next->outEdge;
    DPoint *ctrl = (DPoint *)*moved->spline->ctrlPts;
    EXPECT_DOUBLE_EQ(ctrl[moved->spline->count].x, 20);
    EXPECT_NEAR(ctrl[1].y, 0, 1e-9);  // inner points mapped onto the longer segment
    EXPECT_GT(ctrl[2].x, 10 * 2 / 3.0 + 1);
    DPoint *kc = (DPoint *)*kept->spline->ctrlPts;
    EXPECT_DOUBLE_EQ(kc[1].x, 10 - 10 / 3.0);
  }
}

TEST_F(Graded, MapPtToSegmentKeepsTheAnglesAtBothEnds) {
  struct {
    const char *what;
    DPoint p, pg, n, ng, v, want;
  } cases[] = {
      {"off the segment", {0, 0}, {0, 0}, {10, 0}, {20, 0}, {5, 5}, {10, 10}},
      {"on the segment", {0, 0}, {0, 0}, {10, 0}, {20, 0}, {5, 0}, {10, 0}},
      {"moved and turned", {0, 0}, {0, 10}, {10, 0}, {0, 20}, {5, 5}, {-5, 15}},
      {"degenerate base segment", {0, 0}, {1, 1}, {0, 0}, {5, 5}, {3, 4}, {3, 4}},
      {"degenerate graded segment", {0, 0}, {7, 7}, {10, 0}, {7, 7}, {3, 4}, {7, 7}},
      {"V at P", {0, 0}, {1, 2}, {10, 0}, {20, 0}, {0, 0}, {1, 2}},
      {"V at N", {0, 0}, {1, 2}, {10, 0}, {20, 3}, {10, 0}, {20, 3}},
      {"on the line behind P", {0, 0}, {0, 0}, {10, 0}, {20, 0}, {-5, 0}, {-10, 0}},
      {"on the line beyond N", {0, 0}, {0, 0}, {10, 0}, {20, 0}, {15, 0}, {30, 0}},
      {"behind P, moved and turned", {0, 0}, {0, 10}, {10, 0}, {0, 20}, {-5, 0}, {0, 5}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DPoint w;
    EXPECT_EQ(mapPtToSegment(c.p, c.pg, c.n, c.ng, c.v, &w), 1);
    EXPECT_NEAR(w.x, c.want.x, 1e-9);
    EXPECT_NEAR(w.y, c.want.y, 1e-9);
  }
}

// The segment map as it was written first, on the line routines, against the one that works
// the lines out in place: the same bits for random segments and points, among them points
// near either end, near the line and on it, and segments that are nearly a point.
void referenceSegmentMap(DPoint p, DPoint pg, DPoint n, DPoint ng, DPoint v, DPoint *w) {
  double a1, b1, c1, a2, b2, c2, a3, b3, c3, a4, b4, c4;
  if (!normLineFromPts(p, n, &a1, &b1, &c1)) {
    *w = v;
    return;
  }
  if (!normLineFromPts(pg, ng, &a2, &b2, &c2) || !normLineFromPts(p, v, &a3, &b3, &c3)) {
    *w = pg;
    return;
  }
  if (!normLineFromPts(n, v, &a4, &b4, &c4)) {
    *w = ng;
    return;
  }
  auto along = [&] {
    double t = ((v.x - p.x) * (n.x - p.x) + (v.y - p.y) * (n.y - p.y)) / distSqDPt(p, n);
    return makeDPt(pg.x + t * (ng.x - pg.x), pg.y + t * (ng.y - pg.y));
  };
  if (fabs(a1 * v.x + b1 * v.y + c1) < 0.005) {
    *w = along();
    return;
  }
  double la, lb, lc, ma, mb, mc;
  rotateLineEqAbout(a2, b2, c2, pg.x, pg.y, b1 * b3 + a1 * a3, b3 * a1 - b1 * a3, &la, &lb, &lc);
  a1 = -a1;
  b1 = -b1;
  rotateLineEqAbout(a2, b2, c2, ng.x, ng.y, b1 * b4 + a1 * a4, b4 * a1 - b1 * a4, &ma, &mb,
                    &mc);
  if (!intsctLineEqs(la, lb, lc, ma, mb, mc, &w->x, &w->y)) *w = along();
}

TEST_F(Graded, SegmentMapGivesTheLineRoutinesResultToTheBit) {
  std::mt19937 rng(93);
  std::uniform_real_distribution<double> coord(-300, 300), small(-0.012, 0.012), unit(0, 1);
  long differing = 0, cases = 0;
  for (int trial = 0; trial < 20000; trial++) {
    DPoint p = makeDPt(coord(rng), coord(rng)), n = makeDPt(coord(rng), coord(rng));
    DPoint pg = makeDPt(p.x + small(rng) * 300, p.y + small(rng) * 300);
    DPoint ng = makeDPt(n.x + small(rng) * 300, n.y + small(rng) * 300);
    switch (trial % 10) {
      case 0: n = makeDPt(p.x + small(rng), p.y + small(rng)); break;      // base nearly a point
      case 1: ng = makeDPt(pg.x + small(rng), pg.y + small(rng)); break;   // graded likewise
      default: break;
    }
    SegmentMapRec map, base;
    initSegmentMap(&map, p, pg, n, ng);
    initSegmentMap(&base, p, p, n, n);  // what the angles are worked out with, once per curve
    for (int k = 0; k < 8; k++) {
      double t = unit(rng) * 2.2 - 0.6;
      DPoint v = makeDPt(p.x + t * (n.x - p.x), p.y + t * (n.y - p.y));
      switch (k) {
        case 0: v = makeDPt(p.x + small(rng), p.y + small(rng)); break;   // at P
        case 1: v = makeDPt(n.x + small(rng), n.y + small(rng)); break;   // at N
        case 2: v.x += small(rng) / 2; break;                            // by the line
        case 3: break;                                                   // on it
        default: v = makeDPt(v.x + coord(rng) / 3, v.y + coord(rng) / 3); break;
      }
      DPoint want, got;
      referenceSegmentMap(p, pg, n, ng, v, &want);
      mapPtWithSegment(&map, v, &got);
      SegmentAnglesRec ang;
      DPoint byAngles;
      segmentAnglesOf(&base, v, &ang);
      mapPtsWithAngles(&map, &v, &ang, 1, &byAngles);
      cases++;
      if (memcmp(&want, &got, sizeof want) != 0 && differing++ < 5)
        ADD_FAILURE() << "trial " << trial << " point " << k << ": (" << want.x << ", " << want.y
                      << ") became (" << got.x << ", " << got.y << ")";
      if (memcmp(&want, &byAngles, sizeof want) != 0 && differing++ < 5)
        ADD_FAILURE() << "trial " << trial << " point " << k << ": (" << want.x << ", " << want.y
                      << ") became (" << byAngles.x << ", " << byAngles.y << ") by its angles";
    }
  }
  EXPECT_EQ(differing, 0) << "of " << cases;
}

// Random cubic spline edges whose two ends are graded: in every size the graded curve is the
// base curve carried by the similarity that takes the base ends onto the graded ends (worked
// out here with complex numbers), also where control points lie on the chord's line behind
// the start or beyond the end.
TEST_F(Graded, GradedSplinesStayOnTheScaledBaseCurve) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> coord(-200, 200), along(-0.6, 1.6), across(-0.5, 0.5),
      delta(-4, 4);
  for (int trial = 0; trial < 300; trial++) {
    SCOPED_TRACE(trial);
    DPoint P = makeDPt(coord(rng), coord(rng)), N = makeDPt(coord(rng), coord(rng));
    std::complex<double> p(P.x, P.y), chord(N.x - P.x, N.y - P.y);
    if (std::abs(chord) < 20) continue;
    std::complex<double> side = chord * std::complex<double>(0, 1);
    DPoint apex = makeDPt((P.x + N.x) / 2 + side.real(), (P.y + N.y) / 2 + side.imag());
    PatRec **pat = polygon({P, N, apex});
    EdgeRec *e = nth(pat, 0)->outEdge;
    giveEdgeSpline(e, 5);
    DPoint *ctrl = (DPoint *)*e->spline->ctrlPts;
    for (int i = 1; i <= 2; i++) {
      double off = rng() % 3 == 0 ? 0.0 : across(rng);  // a third on the chord's line
      std::complex<double> c = p + chord * along(rng) + off * side;
      ctrl[i] = makeDPt(c.real(), c.imag());
    }
    refreshSpline(e->spline);
    for (int v = 0; v < 2; v++) {
      nth(pat, v)->gRule = rule(3, 1, zero);
      for (int s : {0, 2}) (*nth(pat, v)->gRule)->deltas[s] = makeDPt(delta(rng), delta(rng));
    }
    ASSERT_EQ(buildGradedBounds(pat), 1);
    const double *knots = (const double *)*e->spline->knots;
    for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
      EdgeRec *ge = (*g)->outline->outEdge;
      ASSERT_EQ(ge->curveType, kCurveSpline);
      std::complex<double> pg(ge->start->pos.x, ge->start->pos.y),
          ng(ge->end->pos.x, ge->end->pos.y), scale = (ng - pg) / chord;
      double worst = 0;
      for (int k = 0; k <= 40; k++) {
        DPoint b, w;
        evalSplinePt(kSplineOrder, e->spline->count, ctrl, knots, k / 40.0, &b);
        evalSplinePt(kSplineOrder, ge->spline->count, (const DPoint *)*ge->spline->ctrlPts,
                     (const double *)*ge->spline->knots, k / 40.0, &w);
        std::complex<double> want = pg + (std::complex<double>(b.x, b.y) - p) * scale;
        worst = fmax(worst, std::abs(want - std::complex<double>(w.x, w.y)));
      }
      EXPECT_LT(worst, 1e-6 * std::abs(chord));
    }
  }
}

TEST_F(Graded, ProportionalVerticesFollowTheirAnchors) {
  // A triangle with a proportional midpoint on its first edge: anchors move (0,0) and (2,0).
  PatRec **pat = polygon({{0, 0}, {5, 0}, {10, 0}, {5, 8}});
  VertexRec *a = nth(pat, 0), *mid = nth(pat, 1), *b = nth(pat, 2), *top = nth(pat, 3);
  a->gRule = rule(3, 1, zero);
  b->gRule = rule(3, 1, [](int) { return makeDPt(2, 0); });
  top->gRule = rule(3, 1, zero);
  mid->gRule = rule(3, 1, zero, kGRuleProportional);
  (*mid->gRule)->isExplicit[0] = (*mid->gRule)->isExplicit[2] = 0;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_NEAR((*mid->gRule)->deltas[2].x, 1, 1e-12);
  EXPECT_NEAR((*mid->gRule)->deltas[2].y, 0, 1e-12);
  EXPECT_EQ((*mid->gRule)->isExplicit[2], 1) << "explicit where an anchor is";
  VertexRec *gmid = (*(*pat)->gradedBounds)->outline->next;
  EXPECT_NEAR(gmid->pos.x, 10, 1e-9);

  // The only anchor on both sides is the same vertex: the rule is copied, kind included.
  disposeGRule(top->gRule);
  top->gRule = rule(3, 1, zero, kGRuleProportional);
  disposeGRule(a->gRule);
  a->gRule = rule(3, 1, zero, kGRuleProportional);
  GRuleRec **r = newGRule(1, 3);
  recomputeProportionalGRule(mid, r);
  EXPECT_TRUE(equalGRules(r, b->gRule));
  disposeGRule(r);
  // No anchor at all: zero deltas.
  disposeGRule(b->gRule);
  b->gRule = rule(3, 1, zero, kGRuleProportional);
  r = rule(3, 1, byIndex, kGRuleProportional);
  recomputeProportionalGRule(mid, r);
  EXPECT_TRUE(isZeroGRule(r));
  disposeGRule(r);
}

// A horizontal strip whose vertex 1 is kept at a distance along the outline from vertex 0.
class Relative : public Graded {
 protected:
  PatRec **strip(double refMove) {
    PatRec **pat = polygon({{0, 0}, {10, 0}, {50, 0}, {50, 50}, {0, 50}});
    static double move;
    move = refMove;
    nth(pat, 0)->gRule = rule(3, 1, [](int i) { return makeDPt(move * (i - 1), 0); });
    GRuleRec **r = rule(3, 1, zero, kGRuleRelBefore);
    const double dists[] = {1, 2, 3.5};  // cm along the outline from vertex 0
    for (int i = 0; i < 3; i++) (*r)->dists[i] = dists[i];
    nth(pat, 1)->gRule = r;
    return pat;
  }
};

TEST_F(Relative, ARelativeVertexKeepsItsDistanceInEverySize) {
  PatRec **pat = strip(1);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_EQ(gGradeWarning, 0);
  GRuleRec **r = nth(pat, 1)->gRule;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    int s = (*g)->next == nullptr ? 0 : 2;
    SCOPED_TRACE(s);
    VertexRec *ref = (*g)->outline, *rel = ref->next;
    EXPECT_EQ(countVertices((*g)->outline), 5);
    EXPECT_TRUE(rel->flags2 & kVFlag2RelInserted);
    EXPECT_NEAR(boundLengthBetween(ref, rel), (*r)->dists[s], 1e-9);
    // The delta of the source rule is written back from the placed vertex.
    EXPECT_NEAR((*r)->deltas[s].x, (rel->pos.x - 10) / 5, 1e-12);
    EXPECT_NEAR(ref->pos.x, 5 * (s - 1), 1e-12);
    EXPECT_EQ(findGradedVertex(nth(pat, 1), (*pat)->outline, s, (*g)->outline), rel);
  }
}

TEST_F(Graded, RelativeVerticesAreMeasuredFromTheirReferenceOnEitherSide) {
  // The bottom of a strip, (0,0) (10,0) (50,0): vertex 1 is relative to vertex 0 (kind 2,
  // measured forward) or to vertex 2 (kind 3, measured backward); the reference moves right by
  // 1 cm per size, and the distance is 2 cm at the base, 1 and 5 cm in sizes 0 and 2.
  struct {
    int32_t kind;
    int ref;
    double dists[3];
    double wantX[3];  // where vertex 1 lands in each size
  } cases[] = {
      {kGRuleRelBefore, 0, {1, 2, 5}, {5 - 5, 10, 25 + 5}},
      {kGRuleRelAfter, 2, {1, 8, 5}, {50 - 5 - 5, 10, 50 + 5 - 25}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    PatRec **pat = polygon({{0, 0}, {10, 0}, {50, 0}, {50, 50}, {0, 50}});
    nth(pat, c.ref)->gRule = rule(3, 1, [](int i) { return makeDPt(i - 1.0, 0); });
    GRuleRec **r = rule(3, 1, zero, c.kind);
    for (int i = 0; i < 3; i++) (*r)->dists[i] = c.dists[i];
    nth(pat, 1)->gRule = r;
    ASSERT_EQ(buildGradedBounds(pat), 1);
    for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
      int s = (*g)->next == nullptr ? 0 : 2;
      VertexRec *rel = (*g)->outline->next;
      ASSERT_TRUE(rel->flags2 & kVFlag2RelInserted) << s;
      EXPECT_NEAR(rel->pos.x, c.wantX[s], 1e-9) << s;
      EXPECT_NEAR(rel->pos.y, 0, 1e-9) << s;
      EXPECT_NEAR((*r)->deltas[s].x, (c.wantX[s] - 10) / 5, 1e-12) << s;
      EXPECT_EQ(findGradedVertex(nth(pat, 1), (*pat)->outline, s, (*g)->outline), rel) << s;
    }
  }
}

TEST_F(Graded, ADuplicatedRelativeRuleCountsItsReferenceAnew) {
  // Vertex 2 is kept 2 cm from vertex 0, two steps back. In size 2 vertex 1 moves from 5 to
  // 12 on the x axis, so the placed vertex comes before it: one step from its reference.
  PatRec **pat = polygon({{0, 0}, {5, 0}, {10, 0}, {50, 0}, {50, 50}, {0, 50}});
  nth(pat, 1)->gRule = rule(3, 1, [](int i) { return makeDPt(1.4 * (i - 1), 0); });
  GRuleRec **r = rule(3, 1, zero, kGRuleRelBefore);
  (*r)->refOffset = 2;
  for (int i = 0; i < 3; i++) (*r)->dists[i] = 2;
  nth(pat, 2)->gRule = r;
  VertexRec *g = copyBound((*pat)->outline, pat);
  int relative = 0, failed = 0, error = 0;
  g = gradeBoundForSize(pat, g, nullptr, 2, 1, 1, nullptr, &relative, &failed, &error);
  EXPECT_EQ(relative, 1);
  VertexRec *placed = g->next;
  ASSERT_TRUE(placed->flags2 & kVFlag2RelInserted);
  EXPECT_NEAR(placed->pos.x, 10, 1e-9);
  EXPECT_NEAR(placed->next->pos.x, 12, 1e-9);
  ASSERT_NE(placed->gRule, nullptr) << "the duplicate-rules flag gives it a copy";
  EXPECT_NE(placed->gRule, r);
  EXPECT_EQ((*placed->gRule)->refOffset, 1);
  EXPECT_EQ((*r)->refOffset, 2) << "the pattern's own rule keeps its count";
  disposeBound(g);
}

TEST_F(Relative, AStartVertexThatIsRelativeStaysTheStart) {
  PatRec **pat = strip(1);
  (*pat)->outline = nth(pat, 1);  // the relative vertex starts the ring
  ASSERT_EQ(buildGradedBounds(pat), 1);
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    EXPECT_TRUE((*g)->outline->flags2 & kVFlag2RelInserted);
    EXPECT_EQ(countVertices((*g)->outline), 5);
  }
}

TEST_F(Relative, AChainOfRelativeRulesWarnsAndKeepsTheDeltas) {
  PatRec **pat = strip(1);
  // Size 0 moves back and down, size 2 forward: the deltas keep their directions.
  GRuleRec **r2 = rule(3, 1, [](int i) { return i == 0 ? makeDPt(-2, -1) : makeDPt(0.5, 0); },
                       kGRuleRelBefore);
  nth(pat, 2)->gRule = r2;  // refers to vertex 1, which is relative itself
  int failed = 0;
  EXPECT_EQ(patHasRelativeGRules(pat, &failed), 1);
  EXPECT_EQ(failed, 1);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_EQ(gGradeWarning, 1);
  EXPECT_DOUBLE_EQ((*r2)->deltas[2].x, 0.5);
  EXPECT_DOUBLE_EQ((*r2)->deltas[0].x, -2);
  GradedBoundRec **big = (*pat)->gradedBounds, **small = (*big)->next;
  ASSERT_NE(small, nullptr);
  EXPECT_NEAR((*big)->outline->next->next->pos.x, 50 + 2.5, 1e-12);
  DPoint p0 = (*small)->outline->next->next->pos;
  EXPECT_NEAR(p0.x, 50 - 10, 1e-12);
  EXPECT_NEAR(p0.y, -5, 1e-12);
}

TEST_F(Relative, TwoHundredFiftyRelativeVerticesAreAllPlaced) {
  // A long zigzag-free strip: every odd vertex is relative to the even one before it.
  const int nRel = 250;
  std::vector<DPoint> pts;
  for (int i = 0; i <= 2 * nRel; i++) pts.push_back(makeDPt(10.0 * i, 0));
  pts.push_back(makeDPt(10.0 * (2 * nRel), 100));
  pts.push_back(makeDPt(0, 100));
  PatRec **pat = polygon(pts);
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i <= 2 * nRel; i++, v = v->next) {
    if (i % 2 == 0) {
      v->gRule = rule(3, 1, [](int s) { return makeDPt(0, s - 1.0); });
    } else {
      v->gRule = rule(3, 1, zero, kGRuleRelBefore);
      for (int s = 0; s < 3; s++) (*v->gRule)->dists[s] = 1 + 0.5 * s;
    }
  }
  ASSERT_EQ(buildGradedBounds(pat), 1);
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    int s = (*g)->next == nullptr ? 0 : 2;
    ASSERT_EQ(countVertices((*g)->outline), (long)pts.size());
    VertexRec *w = (*g)->outline;
    int placed = 0;
    for (int i = 0; i < 2 * nRel; i++, w = w->next) {
      if (i % 2 == 0) continue;
      ASSERT_TRUE(w->flags2 & kVFlag2RelInserted) << i;
      EXPECT_NEAR(boundLengthBetween(w->prev, w), 1 + 0.5 * s, 1e-9);
      EXPECT_NEAR(w->pos.y, 5.0 * (s - 1), 1e-9);
      placed++;
    }
    EXPECT_EQ(placed, nRel);
  }
}

TEST_F(Relative, RulesToOutlinesAndBackGiveTheSameDeltas) {
  PatRec **pat = strip(1);
  nth(pat, 2)->gRule = rule(3, 1, [](int i) { return makeDPt(1.5 * (i - 1), -0.5 * i); });
  nth(pat, 3)->gRule = rule(3, 1, [](int i) { return makeDPt(2.0 * i, 1.0 * (i - 1)); });
  nth(pat, 4)->gRule = rule(3, 1, [](int i) { return makeDPt(0, 3.0 * (i - 1)); });
  ASSERT_EQ(buildGradedBounds(pat), 1);
  // Keep what the build left in the rules, then clear them and derive them again.
  std::vector<GRuleRec **> saved;
  for (int i = 0; i < 5; i++) {
    saved.push_back(dupGRule(nth(pat, i)->gRule, nullptr, kGRuleAxisBoth));
    GRuleRec *r = *nth(pat, i)->gRule;
    for (int s = 0; s < 3; s++) {
      if (s == 1) continue;
      r->deltas[s] = makeDPt(0, 0);
      r->isExplicit[s] = 0;
      if (r->kind != kGRuleAbsolute) r->dists[s] = 0;
    }
  }
  VertexRec *outlines[3];
  outlines[1] = (*pat)->outline;
  outlines[2] = (*(*pat)->gradedBounds)->outline;
  outlines[0] = (*(*(*pat)->gradedBounds)->next)->outline;
  ASSERT_EQ(gradeRulesFromSizePatterns(outlines, 3, 1, 0, 1), 1);
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    GRuleRec *r = *nth(pat, i)->gRule, *o = *saved[i];
    for (int s : {0, 2}) {
      EXPECT_EQ(r->isExplicit[s], 1);
      if (r->kind == kGRuleAbsolute) {
        EXPECT_NEAR(r->deltas[s].x, o->deltas[s].x, 1e-9);
        EXPECT_NEAR(r->deltas[s].y, o->deltas[s].y, 1e-9);
      } else {
        EXPECT_NEAR(r->dists[s], o->dists[s], 1e-9);
      }
    }
    disposeGRule(saved[i]);
  }
}

TEST_F(Graded, UpdatingFromExplicitSizesInterpolatesTheRest) {
  // Five sizes, base 2, sizes 0 and 3 explicit: the array holds sizes 0, 2 and 3.
  PatRec **pat = square(10);
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i < 4; i++, v = v->next) {
    v->gRule = newGRule(2, 5);
    for (int s = 0; s < 5; s++) (*v->gRule)->isExplicit[s] = s == 0 || s == 3;
  }
  PatRec **size0 = square(10), **size3 = square(10);
  movePatGeometry(size0, -10, 0);
  movePatGeometry(size3, 5, 5);
  VertexRec *outlines[3] = {(*size0)->outline, (*pat)->outline, (*size3)->outline};
  ASSERT_EQ(gradeRulesFromSizePatterns(outlines, 5, 2, 1, 1), 1);
  GRuleRec *r = *(*pat)->outline->gRule;
  const double wantX[] = {-2, -1, 0, 1, 2}, wantY[] = {0, 0, 0, 1, 2};
  for (int s = 0; s < 5; s++) {
    EXPECT_NEAR(r->deltas[s].x, wantX[s], 1e-12) << s;
    EXPECT_NEAR(r->deltas[s].y, wantY[s], 1e-12) << s;
  }
}

TEST_F(Graded, DirectionsThatDifferByLessThanHalfAUnitGetNoRule) {
  PatRec **a = square(10), **b = square(10);
  VertexRec *v = (*a)->outline, *w = (*b)->outline;
  v->gRule = newGRule(0, 2);
  v->kind = w->kind = kVertexCurve;
  v->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
  w->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
  *v->dirPoint = makeDPt(0, 5);
  *w->dirPoint = makeDPt(0.3, 5.3);
  setSizeDeltaFromPair(a, b, 1, v, w, nullptr, 0);
  EXPECT_EQ(v->dirGRule, nullptr);
  *w->dirPoint = makeDPt(1, 5);
  setSizeDeltaFromPair(a, b, 1, v, w, nullptr, 0);
  ASSERT_NE(v->dirGRule, nullptr);
  EXPECT_DOUBLE_EQ((*v->dirGRule)->deltas[1].x, 0.2);
}

TEST_F(Graded, AlignSizesToLineTurnsEachSizeBackToTheBaseDirection) {
  PatRec **pat = square(10);
  VertexRec *a = nth(pat, 0), *b = nth(pat, 1), *c = nth(pat, 2);
  a->gRule = rule(3, 1, zero);
  b->gRule = rule(3, 1, zero);
  c->gRule = rule(3, 1, [](int i) { return makeDPt(i, i); });
  int32_t count = 0;
  double cosA[3], sinA[3];
  // Parallel in every size: nothing turns and the cosines are 1.
  alignSizesToLine(a, b, &count, cosA, sinA);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(cosA[i], 1);
  EXPECT_DOUBLE_EQ((*c->gRule)->deltas[2].x, 2);
  // Size 2 lifts B by 2 cm (10 units): the line turns by 45 degrees and is turned back.
  (*b->gRule)->deltas[2] = makeDPt(0, 2);
  alignSizesToLine(a, b, &count, cosA, sinA);
  EXPECT_NEAR(cosA[2], sqrt(0.5), 1e-12);
  DPoint ga = gradedVertexPos(a, 2), gb = gradedVertexPos(b, 2);
  EXPECT_NEAR(gb.y - ga.y, 0, 1e-9);
  EXPECT_NEAR(gb.x - ga.x, sqrt(200.0), 1e-9);
  EXPECT_DOUBLE_EQ((*b->gRule)->deltas[0].y, 0) << "other sizes untouched";
}

TEST_F(Graded, GradeOriginAndSlidingAlongALine) {
  PatRec **pat = square(10);
  VertexRec *a = nth(pat, 0), *b = nth(pat, 1);
  a->gRule = rule(3, 1, [](int) { return makeDPt(1, 1); });
  ASSERT_EQ(makeVertexGradeOrigin(pat, a), 1);
  EXPECT_TRUE(isZeroGRule(a->gRule));
  for (int i = 1; i < 4; i++) {
    ASSERT_NE(nth(pat, i)->gRule, nullptr);
    EXPECT_DOUBLE_EQ((*nth(pat, i)->gRule)->deltas[2].x, -1);
    EXPECT_DOUBLE_EQ((*nth(pat, i)->gRule)->deltas[1].x, 0) << "the base stays";
  }
  PatRec **q = square(10);
  EXPECT_EQ(makeVertexGradeOrigin(q, nth(q, 0)), 0) << "an ungraded vertex";

  // Sliding along the horizontal line A-B: A keeps dx, its dy goes to the others.
  for (int i = 0; i < 4; i++) zeroGRule(nth(pat, i)->gRule);
  (*a->gRule)->deltas[2] = makeDPt(1, 1);
  ASSERT_EQ(slideGRuleAlongLine(pat, a, b), 1);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[2].x, 1);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[2].y, 0);
  for (int i = 1; i < 4; i++) EXPECT_DOUBLE_EQ((*nth(pat, i)->gRule)->deltas[2].y, -1);
  // Coinciding ends and ungraded ends change nothing.
  EXPECT_EQ(slideGRuleAlongLine(q, nth(q, 0), nth(q, 1)), 0);
  EXPECT_EQ(slideGRuleAlongLine(pat, a, a), 0);
}

TEST_F(Graded, DirectionPointRules) {
  PatRec **pat = square(10);
  VertexRec *v = nth(pat, 1);
  v->kind = kVertexCurve;
  v->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
  *v->dirPoint = makeDPt(15, 0);
  v->gRule = rule(3, 1, zero);
  ASSERT_NE(makeRelativeDirGRule(v), nullptr);
  EXPECT_DOUBLE_EQ((*v->dirGRule)->dists[0], 1);
  keepDirGRuleOnDistChange(v, 1);
  EXPECT_DOUBLE_EQ((*v->dirGRule)->dists[0], 1.2);
  EXPECT_DOUBLE_EQ((*v->dirGRule)->dists[1], 1) << "the base keeps its distance";
  // A relative direction rule puts the graded direction point at its distance.
  (*v->dirGRule)->dists[2] = 2;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  VertexRec *g = (*(*pat)->gradedBounds)->outline->next;
  EXPECT_NEAR(g->dirPoint->x, 20, 1e-9);
  clearGradedBounds(pat);

  // Aligned to the segment from vertex 0: when vertex 1 rises by 2 cm in size 2, its graded
  // direction point continues the graded segment at the same length.
  removeVertexDirGRules(v);
  VertexRec *a = nth(pat, 0);
  a->gRule = rule(3, 1, zero);
  (*v->gRule)->deltas[2] = makeDPt(0, 2);
  alignDirGRuleToSegment(a, v, 2);
  ASSERT_NE(v->dirGRule, nullptr);
  DPoint gv = gradedVertexPos(v, 2);
  DPoint h = makeDPt(v->dirPoint->x + 5 * ((*v->gRule)->deltas[2].x + (*v->dirGRule)->deltas[2].x),
                     v->dirPoint->y + 5 * ((*v->gRule)->deltas[2].y + (*v->dirGRule)->deltas[2].y));
  EXPECT_NEAR(h.x - gv.x, 5 * sqrt(0.5), 1e-9);
  EXPECT_NEAR(h.y - gv.y, 5 * sqrt(0.5), 1e-9);
  EXPECT_EQ((*v->dirGRule)->isExplicit[2], 1);
  EXPECT_DOUBLE_EQ((*v->dirGRule)->deltas[0].x, 0) << "size 0 did not turn";
}

TEST_F(Graded, GradedDirectionPointsTurnAndStretchWithTheirSize) {
  // A curve point at (10, 0) with its direction point 5 units to the right; size 2 lifts the
  // point by 2 cm and tilts its direction by an absolute direction-point rule.
  PatRec **pat = square(10);
  VertexRec *v = nth(pat, 1);
  v->kind = kVertexCurve;
  v->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
  *v->dirPoint = makeDPt(15, 0);
  v->gRule = rule(3, 1, [](int i) { return makeDPt(0, i == 2 ? 2 : 0); });
  v->dirGRule = rule(3, 1, [](int i) { return makeDPt(0, i == 2 ? 1 : 0); });
  auto gradedDir = [&](int size) {  // graded direction point minus graded position
    VertexRec *g = copyBound((*pat)->outline, pat);
    gradeRingForSize((*pat)->outline, g, size);
    DPoint d = makeDPt(g->next->dirPoint->x - g->next->pos.x,
                       g->next->dirPoint->y - g->next->pos.y);
    disposeBound(g);
    return d;
  };
  DPoint before = gradedDir(2);
  EXPECT_NEAR(before.x, 5, 1e-12);
  EXPECT_NEAR(before.y, 5, 1e-12);

  // Turning size 2 a quarter turn about (0, 0) turns the graded direction with it.
  rotateSizeGRules(pat, 2, makeDPt(0, 0), 0, 1);
  DPoint turned = gradedDir(2);
  EXPECT_NEAR(turned.x, -before.y, 1e-9);
  EXPECT_NEAR(turned.y, before.x, 1e-9);
  EXPECT_EQ((*v->dirGRule)->isExplicit[2], 1);

  // The direction point moved 1 further out at the base: the graded one moves 1 further along
  // its own graded direction.
  v->dirPoint->x += 1;
  keepDirGRuleOnDistChange(v, 1);
  DPoint longer = gradedDir(2);
  double len = sqrt(turned.x * turned.x + turned.y * turned.y);
  EXPECT_NEAR(longer.x, turned.x * (len + 1) / len, 1e-9);
  EXPECT_NEAR(longer.y, turned.y * (len + 1) / len, 1e-9);
  DPoint base = gradedDir(1);
  EXPECT_NEAR(base.x, 6, 1e-12) << "the base has no direction-point delta";
}

TEST_F(Graded, FindGradedVertexFallsBackOnTheRingPosition) {
  PatRec **pat = square(10);
  nth(pat, 2)->gRule = rule(3, 1, byIndex);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  VertexRec *h = (*(*pat)->gradedBounds)->outline;  // size 2
  EXPECT_EQ(findGradedVertex(nth(pat, 2), (*pat)->outline, 2, h), h->next->next);
  EXPECT_EQ(findGradedVertex(nth(pat, 0), (*pat)->outline, 2, h), h);
  // The rule changed since the build: no graded vertex lies where it says.
  (*nth(pat, 2)->gRule)->deltas[2] = makeDPt(7, 7);
  EXPECT_EQ(findGradedRulePoint(nth(pat, 2), 2, h), nullptr);
  EXPECT_EQ(findGradedVertex(nth(pat, 2), (*pat)->outline, 2, h), h->next->next);
}

// The same record, field by field and bit for bit (positions, direction points, curves with
// every array of their splines); links are compared by walking both rings in step.
void expectSameGradedRing(const VertexRec *got, const VertexRec *want) {
  ASSERT_EQ(countVertices(got), countVertices(want));
  const VertexRec *g = got, *w = want;
  int i = 0;
  do {
    SCOPED_TRACE(i);
    EXPECT_EQ(memcmp(&g->pos, &w->pos, sizeof(DPoint)), 0);
    EXPECT_EQ(g->kind, w->kind);
    EXPECT_EQ(g->flags, w->flags);
    EXPECT_EQ(g->flags2, w->flags2);
    EXPECT_EQ(g->dirMode, w->dirMode);
    EXPECT_EQ(g->curveKind, w->curveKind);
    EXPECT_EQ(g->owner, w->owner);
    EXPECT_EQ(g->gRule, nullptr);
    EXPECT_EQ(g->dirGRule, nullptr);
    ASSERT_EQ(g->dirPoint == nullptr, w->dirPoint == nullptr);
    if (g->dirPoint != nullptr) {
      EXPECT_EQ(memcmp(g->dirPoint, w->dirPoint, sizeof(DPoint)), 0);
    }
    const EdgeRec *ge = g->outEdge, *we = w->outEdge;
    EXPECT_EQ(ge->start, g);
    EXPECT_EQ(ge->end, g->next);
    EXPECT_EQ(ge->owner, w->owner);
    EXPECT_EQ(ge->curveType, we->curveType);
    EXPECT_EQ(ge->flags, we->flags);
    EXPECT_EQ(ge->splineGRules, nullptr);
    ASSERT_EQ(ge->spline == nullptr, we->spline == nullptr);
    if (ge->spline != nullptr) {
      const SplineRec *a = ge->spline, *b = we->spline;
      ASSERT_EQ(a->count, b->count);
      EXPECT_EQ(a->resolution, b->resolution);
      ASSERT_EQ(splinePtCount(a), splinePtCount(b));
      EXPECT_EQ(memcmp(*a->knots, *b->knots, (size_t)(a->count + 5) * sizeof(double)), 0);
      EXPECT_EQ(memcmp(*a->ctrlPts, *b->ctrlPts, (size_t)(a->count + 1) * sizeof(DPoint)), 0);
      EXPECT_EQ(memcmp(*a->nodes, *b->nodes, (size_t)(a->count - 1) * sizeof(DPoint)), 0);
      EXPECT_EQ(memcmp(*a->pts, *b->pts, (size_t)splinePtCount(a) * sizeof(DPoint)), 0);
    }
    g = g->next;
    w = w->next;
    i++;
  } while (g != got);
}

// Seven vertices over five sizes (base 2): a curve through moving ends, one between ends that
// stay, one between ends that stay but with node rules, a notch with a rule of its own for its
// direction, a relative and a proportional vertex.
class Curved : public Graded {
 protected:
  PatRec **curvedGradedPattern() {
    PatRec **pat = polygon({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 20}, {15, 25}, {0, 20}});
    benchpattern::giveBulgingSpline(nth(pat, 0)->outEdge, 6, 0.1);
    benchpattern::giveBulgingSpline(nth(pat, 4)->outEdge, 5, 0.2);
    benchpattern::giveBulgingSpline(nth(pat, 5)->outEdge, 4, 0.15);
    EdgeRec *ruled = nth(pat, 5)->outEdge;
    setSplineGRules(ruled, newSplineGRuleArray(ruled->spline));
    nth(pat, 0)->gRule = rule(5, 2, byIndex);
    VertexRec *notch = nth(pat, 1);
    notch->gRule = rule(5, 2, [](int i) { return makeDPt(0.5 * i, -0.25 * i); });
    makeNotchVertex(notch, 1);
    notch->dirGRule = rule(5, 2, [](int i) { return makeDPt(0.1 * i, 0.2); });
    GRuleRec **rel = rule(5, 2, zero, kGRuleRelBefore);
    for (int i = 0; i < 5; i++) (*rel)->dists[i] = 1.5 + 0.25 * i;
    nth(pat, 2)->gRule = rel;
    nth(pat, 3)->gRule = rule(5, 2, zero, kGRuleProportional);
    nth(pat, 4)->gRule = rule(5, 2, [](int i) { return makeDPt(-0.3 * i, 0.7 * i); });
    return pat;
  }
};

TEST_F(Curved, TheBuildGivesEverySizeWhatCopyingAndGradingTheOutlineGives) {
  PatRec **pat = curvedGradedPattern();
  ASSERT_NE(getSplineGRules(nth(pat, 5)->outEdge), nullptr);
  ASSERT_EQ(nth(pat, 1)->kind, kVertexCurve);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  const int order[] = {4, 3, 1, 0};
  int sizes = 0;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr && sizes < 4; g = (*g)->next) {
    int s = order[sizes++];
    SCOPED_TRACE(s);
    int relative = 0, failed = 0, error = 0;
    VertexRec *want = gradeBoundForSize(pat, copyBound((*pat)->outline, pat), nullptr, s, 1, 0,
                                        nullptr, &relative, &failed, &error);
    ASSERT_NE(want, nullptr);
    expectSameGradedRing((*g)->outline, want);
    disposeBound(want);
  }
  EXPECT_EQ(sizes, 4);
  clearGradedBounds(pat);
}

TEST_F(Curved, OutOfMemoryWithCurvesLeavesTheWholeChainOrNone) {
  PatRec **pat = curvedGradedPattern();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    SCOPED_TRACE(sweep.n());
    gMemFailed = 0;
    int ok = sweep.run([&] { return buildGradedBounds(pat); });
    EXPECT_TRUE(ok || sweep.fired());
    if (!ok) {
      EXPECT_EQ((*pat)->gradedBounds, nullptr);
      return;
    }
    // Built (a curve's refresh that ran short falls back on its old polyline): every size,
    // and every curve of each with its spline.
    int sizes = 0;
    for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next, sizes++) {
      const VertexRec *v = (*g)->outline;
      do {
        EXPECT_TRUE(v->outEdge->curveType != kCurveSpline || v->outEdge->spline != nullptr);
        v = v->next;
      } while (v != (*g)->outline);
    }
    EXPECT_EQ(sizes, 4);
    clearGradedBounds(pat);
  });
}

TEST_F(Graded, OutOfMemoryLeavesNoChainAndNoLeak) {
  PatRec **pat = square(10);
  nth(pat, 1)->gRule = rule(5, 2, byIndex);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    SCOPED_TRACE(n);
    gMemFailed = 0;
    int ok = sweep.run([&] { return buildGradedBounds(pat); });
    bool fired = sweep.fired();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ((*pat)->gradedBounds, nullptr);
    EXPECT_EQ(gMemFailed, 1);
  });
  clearGradedBounds(pat);
}

// A parent square with a midpoint on its bottom side, graded at vertex 0 by (1, 1) in size 2 of
// three, and a linked copy of it that lies 20 units further right on the sheet through its
// pending translation.
class Family : public Graded {
 protected:
  void SetUp() override {
    Graded::SetUp();
    parent = polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    copy = polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
    (*copy)->pendingOffset = makeDPt(20, 0);
    nth(parent, 0)->gRule = rule(3, 1, [](int) { return makeDPt(1, 1); });
  }
  PatRec **parent = nullptr, **copy = nullptr;
};

TEST_F(Family, TheGradeOriginMovesInTheLinkedCopiesToo) {
  ASSERT_EQ(makeVertexGradeOrigin(parent, nth(parent, 0)), 1);
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    ASSERT_NE(nth(copy, i)->gRule, nullptr);
    EXPECT_DOUBLE_EQ((*nth(copy, i)->gRule)->deltas[2].x, -1);
    EXPECT_DOUBLE_EQ((*nth(copy, i)->gRule)->deltas[2].y, -1);
    EXPECT_DOUBLE_EQ((*nth(copy, i)->gRule)->deltas[1].x, 0) << "the base stays";
  }
  EXPECT_TRUE(isZeroGRule(nth(parent, 0)->gRule));
}

TEST_F(Family, TurningASizeTurnsTheCopiesAboutTheSamePointOfTheSheet) {
  // A quarter turn of size 2 about the parent's (0, 0), which is (-20, 0) for the copy.
  rotatePatSizeGRules(parent, 2, makeDPt(0, 0), 0, 1);
  GRuleRec *p1 = *nth(parent, 1)->gRule;  // (5, 0) turns to (0, 5)
  EXPECT_NEAR(p1->deltas[2].x, -1, 1e-12);
  EXPECT_NEAR(p1->deltas[2].y, 1, 1e-12);
  ASSERT_NE(nth(copy, 1)->gRule, nullptr);
  GRuleRec *c1 = *nth(copy, 1)->gRule;  // (5, 0) turns about (-20, 0) to (-20, 25)
  EXPECT_NEAR(c1->deltas[2].x, -5, 1e-12);
  EXPECT_NEAR(c1->deltas[2].y, 5, 1e-12);
  EXPECT_EQ(c1->isExplicit[2], 1);
  EXPECT_DOUBLE_EQ(c1->deltas[0].x, 0) << "other sizes untouched";
}

TEST_F(Family, ACopyWithRelativeRulesIsMadeAbsoluteWhenItsParentHasNone) {
  // The copy's midpoint is kept 0.5, 1 and 3 cm along the outline from its vertex 0.
  GRuleRec **r = rule(3, 1, zero, kGRuleRelBefore);
  const double dists[] = {0.5, 1, 3};
  for (int i = 0; i < 3; i++) (*r)->dists[i] = dists[i];
  nth(copy, 1)->gRule = r;
  EXPECT_EQ(makePatRelativeGRulesAbsolute(parent), 1);
  EXPECT_EQ((*r)->kind, kGRuleAbsolute);
  EXPECT_NEAR((*r)->deltas[0].x, -0.5, 1e-9);  // 2.5 units along the bottom from (0, 0)
  EXPECT_NEAR((*r)->deltas[2].x, 1, 1e-9);     // 15 units: round the corner to (10, 5)
  EXPECT_NEAR((*r)->deltas[2].y, 1, 1e-9);
  EXPECT_EQ((*copy)->gradedBounds, nullptr) << "the outlines built for it are gone again";
}

TEST_F(Family, RelativeRulesStayRelativeWhenTheirDeltasCannotBeUpdated) {
  GRuleRec **r = rule(3, 1, zero, kGRuleRelBefore);
  const double dists[] = {0.5, 1, 3};
  for (int i = 0; i < 3; i++) (*r)->dists[i] = dists[i];
  nth(copy, 1)->gRule = r;
  tbMemFailAfter(1, 1);  // every allocation fails: the copy's outlines cannot be built
  makePatRelativeGRulesAbsolute(parent);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*r)->kind, kGRuleRelBefore) << "stale deltas are not frozen";
  EXPECT_EQ((*copy)->gradedBounds, nullptr);
  gMemFailed = 0;
  EXPECT_EQ(makePatRelativeGRulesAbsolute(parent), 1);
  EXPECT_EQ((*r)->kind, kGRuleAbsolute);
}

TEST_F(Graded, TheGradeOriginLeavesTheEndsOfTheSplitLineAlone) {
  // A square with midpoints on its bottom and top and a split line between them.
  PatRec **pat = polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
  const DPoint line[] = {{5, 0}, {5, 5}, {5, 10}};
  Handle h = NewHandle((Size)sizeof line);
  memcpy(*h, line, sizeof line);
  VertexRec *ring = makeBoundFromPts(pat, 3, h);
  DisposeHandle(h);
  ASSERT_EQ(attachPatSplit(ring, nth(pat, 1)->outEdge, nth(pat, 4)->outEdge, 0, 0), 1);
  VertexRec *a = nth(pat, 0);
  a->gRule = rule(3, 1, [](int) { return makeDPt(1, 1); });
  ASSERT_EQ(makeVertexGradeOrigin(pat, a), 1);
  EXPECT_EQ(ring->gRule, nullptr) << "the first vertex of the split line";
  EXPECT_EQ(ring->prev->gRule, nullptr) << "its last vertex";
  ASSERT_NE(ring->next->gRule, nullptr) << "an inner vertex of the split line";
  EXPECT_DOUBLE_EQ((*ring->next->gRule)->deltas[2].x, -1);
  for (int i = 1; i < 6; i++) {
    ASSERT_NE(nth(pat, i)->gRule, nullptr) << i;
    EXPECT_DOUBLE_EQ((*nth(pat, i)->gRule)->deltas[2].y, -1) << i;
  }
}

TEST_F(Graded, ADocumentBuildThatRanOutOfMemoryReportsNothingBuilt) {
  PatRec **pat = square(10);
  nth(pat, 1)->gRule = rule(3, 1, byIndex);
  tbMemFailAfter(1, 1);
  EXPECT_EQ(buildMissingGradedBounds(gCurPatDoc), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*pat)->gradedBounds, nullptr);
  gMemFailed = 0;
  EXPECT_EQ(buildMissingGradedBounds(gCurPatDoc), 1);
  EXPECT_NE((*pat)->gradedBounds, nullptr);
}

TEST_F(Graded, MarkerBuildsNoGradedCutLinesAndKeepsThePatternsBox) {
  PatRec **pat = square(10);
  nth(pat, 2)->gRule = rule(3, 1, [](int) { return makeDPt(4, 4); });  // 20 units out
  (*pat)->options |= 0x08;
  Rect before = (*pat)->bounds;
  gProgram = kProgramMarker;
  int ok = buildGradedBounds(pat);
  gProgram = kProgramDesign;
  EXPECT_EQ(ok, 1);
  EXPECT_NE((*pat)->gradedBounds, nullptr);
  EXPECT_FALSE((*pat)->status & kStatusGradedStale);
  EXPECT_TRUE((*pat)->options & 0x08) << "no graded cut line was asked for, none failed";
  EXPECT_EQ((*pat)->bounds.right, before.right);
  EXPECT_EQ((*pat)->bounds.bottom, before.bottom);
  // design takes the graded outlines into the box.
  (*pat)->options &= ~0x08u;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_GT((*pat)->bounds.right, before.right);
}

// Erasing graded outlines and moving import twins belong to higher layers; the model reaches
// them only through its hooks, and only where the program and the call ask for them.
TEST_F(Graded, HigherLayerServicesAreReachedThroughTheInstalledHooks) {
  static std::vector<PatRec **> erased;
  static std::vector<DPoint> twinMoves;
  erased.clear();
  twinMoves.clear();
  void (*oldErase)(PatRec **) = gEraseGradedOutlinesHook;
  void (*oldTwins)(PatRec **, double, double) = gMoveHiddenTwinPatsHook;
  gEraseGradedOutlinesHook = [](PatRec **p) { erased.push_back(p); };
  gMoveHiddenTwinPatsHook = [](PatRec **, double dx, double dy) {
    twinMoves.push_back(makeDPt(dx, dy));
  };

  PatRec **pat = square(10);
  nth(pat, 1)->gRule = rule(3, 1, byIndex);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  clearGradedBounds(pat);
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0], pat);
  clearGradedBounds(pat);
  EXPECT_EQ(erased.size(), 1u) << "no graded outlines left to erase";
  ASSERT_EQ(buildGradedBounds(pat), 1);
  gProgram = kProgramMarker;
  clearGradedBounds(pat);
  gProgram = kProgramDesign;
  EXPECT_EQ(erased.size(), 1u) << "marker draws no graded outlines";

  (*pat)->pendingOffset = makeDPt(7, -3);
  DPoint first = (*pat)->outline->pos;
  homePatFamily(pat, 1);
  ASSERT_EQ(twinMoves.size(), 1u);
  // The twins follow the pattern's whole way home: its geometry and its pending offset.
  EXPECT_DOUBLE_EQ(twinMoves[0].x, -(7 + first.x));
  EXPECT_DOUBLE_EQ(twinMoves[0].y, -(-3 + first.y));
  homePatFamily(pat, 0);
  EXPECT_EQ(twinMoves.size(), 1u) << "twins move only when asked";

  gEraseGradedOutlinesHook = oldErase;
  gMoveHiddenTwinPatsHook = oldTwins;
}

}  // namespace
