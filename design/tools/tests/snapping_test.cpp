// Snapping: every mode on a small fixture (its point or its beep), the construction lines of
// the line modes, and modes 5, 7, 9 and 10 against an exhaustive search over random patterns.
#include "seltest.h"

#include <math.h>

#include <random>

#include "design/tools/snapping.h"
#include "patmodel/edgepoints.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "services/ui/beeps.h"

namespace {

class SnapTest : public SelTest {
 protected:
  void SetUp() override {
    SelTest::SetUp();
    resetTrackConstraints();
    gEntryStates[kEntryValue] = kEntryStateEmpty;
    state()->tool = 0;
  }
  void TearDown() override {
    gEntryStates[kEntryValue] = kEntryStateEmpty;
    SelTest::TearDown();
  }
  void value(double v) {
    gEntryValues[kEntryValue] = v;
    gEntryStates[kEntryValue] = kEntryStateCommitted;
  }
  /* Snaps (x, y) by the mode: the result, the point and the beep it gave (0 for none). */
  struct Snap {
    int ok;
    DPoint p;
    short beep;
  };
  Snap snap(int32_t mode, double x, double y) {
    clearBeepLog();
    DPoint p = makeDPt(x, y);
    Point w = {-1, -1};
    int ok = snapPointToPattern(mode, &w, &p);
    if (ok && (p.x != x || p.y != y)) {
      Point expect;
      modelToViewPt(p, &expect);
      EXPECT_EQ(w.h, expect.h);
      EXPECT_EQ(w.v, expect.v);
    }
    return Snap{ok, p, gBeepCount ? gLastBeepMessage : (short)0};
  }
  void expectAt(const Snap &s, double x, double y) {
    EXPECT_EQ(s.ok, 1);
    EXPECT_EQ(s.beep, 0);
    EXPECT_NEAR(s.p.x, x, 1e-9);
    EXPECT_NEAR(s.p.y, y, 1e-9);
  }
  void expectBeep(const Snap &s, short beep, double x, double y) {
    EXPECT_EQ(s.ok, 0);
    EXPECT_EQ(s.beep, beep);
    EXPECT_EQ(s.p.x, x);  // left alone
    EXPECT_EQ(s.p.y, y);
  }
  ConstrLineRec *firstLine() { return (*(*gCurPatDoc)->objLists)->constrLines; }
};

TEST_F(SnapTest, EveryModeGivesItsPointOrItsBeep) {
  box(0, 0, 100);                      // edges of 100 units: 20 cm
  lineAdd(0, 1, -150);                 // y = 150
  lineAdd(1, 0, -40);                  // x = 40, crossing it at (40, 150)
  expectAt(snap(4, 70, 155), 70, 150);          // 5 px off the line: on it
  expectAt(snap(4, 70, 155.99), 70, 150);       // just inside six pixels
  expectBeep(snap(4, 70, 157), 10, 70, 157);    // 7 px off: none
  expectAt(snap(5, 103, 98), 100, 100);
  expectBeep(snap(5, 50, 50), 3, 50, 50);
  expectAt(snap(6, 43, 147), 40, 150);
  expectBeep(snap(6, 300, 300), 11, 300, 300);
  expectAt(snap(7, 30, 2), 50, 0);
  expectBeep(snap(7, 50, 50), 5, 50, 50);
  for (int32_t mode : {0, 1, 2, 3, 8, 11, 12}) expectAt(snap(mode, 33, 2), 33, 2);
}

TEST_F(SnapTest, PercentageAndDistanceFromTheNearerEnd) {
  box(0, 0, 100);  // edge 0 runs from (0, 0) to (100, 0)
  expectBeep(snap(9, 10, 1), 17, 10, 1);   // nothing committed
  expectBeep(snap(10, 10, 1), 17, 10, 1);
  struct Row {
    int32_t mode;
    double v, x;  // value typed, click x on the edge; the expected x
    double want;
  } rows[] = {
      {9, 0, 10, 0},     {9, 100, 10, 100}, {9, 0, 90, 100},  {9, 100, 90, 0},
      {9, 25, 50, 25},   // equidistant: from the start
      {9, 25, 80, 75},   {10, 4, 10, 20},   {10, 4, 90, 80},  {10, 4, 50, 20},
      {10, 19.9, 10, 99.5},
  };
  for (const Row &r : rows) {
    value(r.v);
    expectAt(snap(r.mode, r.x, 2), r.want, 0);
  }
  value(101);
  expectBeep(snap(9, 10, 2), 14, 10, 2);
  value(-1);
  expectBeep(snap(9, 10, 2), 14, 10, 2);
  value(20);  // the edge's own length
  expectBeep(snap(10, 10, 2), 15, 10, 2);
  value(25);
  expectBeep(snap(10, 10, 2), 15, 10, 2);
}

TEST_F(SnapTest, PendingTranslationIsIncluded) {
  PatRec **p = box(0, 0, 100);
  (*p)->pendingOffset = makeDPt(200, 30);  // drawn from (200, 30)
  expectAt(snap(5, 302, 131), 300, 130);
  expectAt(snap(7, 230, 32), 250, 30);
  value(25);
  expectAt(snap(9, 290, 32), 275, 30);
  value(4);
  expectAt(snap(10, 210, 31), 220, 30);
  expectBeep(snap(7, 30, 2), 5, 30, 2);  // where the geometry is stored, nothing is drawn
}

TEST_F(SnapTest, SnappingOffAndVertexCapture) {
  box(0, 0, 100);
  state()->dispC &= (uint8_t)~kDispCSnapVertex;
  Snap s = snap(64, 101, 2);
  EXPECT_EQ(s.ok, 1);
  EXPECT_EQ(s.beep, 0);
  EXPECT_EQ(s.p.x, 101);
  EXPECT_EQ(snap(64, 500, 500).beep, 0);
  state()->dispC |= kDispCSnapVertex;
  expectAt(snap(64, 101, 2), 100, 0);
  expectAt(snap(64, 50, 50), 50, 50);  // nothing under it: as clicked, no beep
}

TEST_F(SnapTest, SplitToolsOnlyNeedAnEdge) {
  box(0, 0, 100);
  value(25);
  for (int32_t tool : {6, 601})
    for (int32_t mode : {7, 9, 10}) {
      state()->tool = tool;
      expectAt(snap(mode, 30, 2), 30, 2);
      expectBeep(snap(mode, 50, 50), 5, 50, 50);
    }
}

TEST_F(SnapTest, LineModesAddConstructionLines) {
  box(0, 0, 100);
  state()->dispA |= kDispAConstrLines;
  struct Row {
    int32_t mode;
    double x, y;
    double a, b, c;  // up to sign
  } rows[] = {
      {0, 3, 4, 0, 1, -4},    {1, 3, 4, 1, 0, -3},
      {2, 30, 2, 0, 1, 0},    // along the edge y = 0 under the click
      {3, 30, 2, 1, 0, -30},  // perpendicular to it through the click
      {2, 98, 60, 1, 0, -100},
  };
  for (const Row &r : rows) {
    clearBeepLog();
    ASSERT_EQ(addConstrLineBySnap(makeDPt(r.x, r.y), r.mode), 1) << r.mode;
    ConstrLineRec *l = firstLine();
    double s = (l->a * r.a + l->b * r.b) < 0 ? -1 : 1;
    EXPECT_NEAR(l->a, s * r.a, 1e-9) << r.mode;
    EXPECT_NEAR(l->b, s * r.b, 1e-9) << r.mode;
    EXPECT_NEAR(l->c, s * r.c, 1e-9) << r.mode;
    EXPECT_EQ(l->flags & (kObjSel1 | kObjSel2), 0);
    EXPECT_EQ(gBeepCount, 0);
  }
  // On a construction line away from edges: mode 2 copies it with its selection, mode 3 is
  // perpendicular to it through the click.
  ConstrLineRec *diag = lineAdd(0.6, 0.8, -400);
  diag->flags |= kObjSel1;
  DPoint on = makeDPt(400 * 0.6, 400 * 0.8);  // (240, 320) lies on it
  ASSERT_EQ(addConstrLineBySnap(on, 2), 1);
  EXPECT_EQ(firstLine()->a, 0.6);
  EXPECT_EQ(firstLine()->c, -400);
  EXPECT_TRUE(firstLine()->flags & kObjSel1);
  ASSERT_EQ(addConstrLineBySnap(on, 3), 1);
  ConstrLineRec *perp = firstLine();
  EXPECT_NEAR(perp->a * 0.6 + perp->b * 0.8, 0, 1e-12);
  EXPECT_NEAR(perp->a * on.x + perp->b * on.y + perp->c, 0, 1e-9);
  // Nothing under the point: beep 12, nothing added; other modes add nothing.
  ConstrLineRec *head = firstLine();
  EXPECT_EQ(addConstrLineBySnap(makeDPt(600, 20), 2), 0);
  EXPECT_EQ(gLastBeepMessage, 12);
  EXPECT_EQ(addConstrLineBySnap(makeDPt(600, 20), 3), 0);
  EXPECT_EQ(addConstrLineBySnap(makeDPt(30, 2), 5), 1);
  EXPECT_EQ(firstLine(), head);
}

/* ---- Against an exhaustive search over random patterns ---- */

struct Seg {
  DPoint a, b;
};

double segDistSq(DPoint p, DPoint a, DPoint b, double *t) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  *t = u;
  if (u < 0) u = 0;
  if (u > 1) u = 1;
  double qx = a.x + u * dx - p.x, qy = a.y + u * dy - p.y;
  return qx * qx + qy * qy;
}

TEST_F(SnapTest, MatchesExhaustiveSearchOnRandomPatterns) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<DPoint> verts;
  std::vector<Seg> segs;
  // Six convex patterns in a grid of 220-unit cells, each with its own pending translation.
  for (int cell = 0; cell < 6; cell++) {
    double cx = 110 + 220 * (cell % 3), cy = 110 + 220 * (cell / 3);
    int n = 4 + (int)(unit(rng) * 5);
    std::vector<double> ang;
    double a0 = unit(rng) * 6.28;
    for (int i = 0; i < n; i++) ang.push_back(a0 + 6.2832 * i / n + (unit(rng) - 0.5) * 0.3);
    std::vector<DPoint> pts;
    for (double a : ang) {
      double r = 50 + unit(rng) * 40;
      pts.push_back(makeDPt(cx + r * cos(a), cy - r * sin(a)));
    }
    PatRec **p = addPat(pts);
    makePatRgn(p);
    DPoint off = makeDPt((unit(rng) - 0.5) * 20, (unit(rng) - 0.5) * 20);
    (*p)->pendingOffset = off;
    for (size_t i = 0; i < pts.size(); i++) {
      DPoint a = makeDPt(pts[i].x + off.x, pts[i].y + off.y);
      DPoint b = makeDPt(pts[(i + 1) % pts.size()].x + off.x, pts[(i + 1) % pts.size()].y + off.y);
      verts.push_back(a);
      segs.push_back(Seg{a, b});
    }
  }
  const double tol = 36.0;  // six pixels at zoom 1
  int checked = 0;
  for (int trial = 0; trial < 400; trial++) {
    // A click near a random vertex, edge or anywhere.
    DPoint c;
    int kind = trial % 3;
    if (kind == 0) {
      DPoint v = verts[rng() % verts.size()];
      double r = unit(rng) * 5.9, a = unit(rng) * 6.28;
      c = makeDPt(v.x + r * cos(a), v.y + r * sin(a));
    } else if (kind == 1) {
      Seg s = segs[rng() % segs.size()];
      double t = 0.05 + unit(rng) * 0.9, h = (unit(rng) - 0.5) * 11.8;
      double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len = hypot(dx, dy);
      c = makeDPt(s.a.x + t * dx - h * dy / len, s.a.y + t * dy + h * dx / len);
    } else {
      c = makeDPt(unit(rng) * 660, unit(rng) * 440);
    }
    // Vertices: the ones within the tolerance.
    int nearV = -1, countV = 0;
    for (size_t i = 0; i < verts.size(); i++)
      if (distSqDPt(c, verts[i]) < tol) {
        nearV = (int)i;
        countV++;
      }
    // Edges: the ones within the tolerance.
    int nearE = -1, countE = 0;
    double tE = 0, dNear = 1e30;
    for (size_t i = 0; i < segs.size(); i++) {
      double t, d = segDistSq(c, segs[i].a, segs[i].b, &t);
      if (d < tol) {
        countE++;
        if (d < dNear) {
          dNear = d;
          nearE = (int)i;
          tE = t;
        }
      }
    }
    // Where two are within the tolerance the first in document order wins: not compared.
    if (countV <= 1) {
      checked++;
      if (countV == 0) expectBeep(snap(5, c.x, c.y), 3, c.x, c.y);
      else expectAt(snap(5, c.x, c.y), verts[nearV].x, verts[nearV].y);
    }
    if (countE > 1) continue;
    checked++;
    if (countE == 0) {
      expectBeep(snap(7, c.x, c.y), 5, c.x, c.y);
      continue;
    }
    const Seg &s = segs[nearE];
    expectAt(snap(7, c.x, c.y), (s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2);
    // From the end nearer to the click's projection (the start on a tie).
    bool fromEnd = tE > 0.5;
    DPoint from = fromEnd ? s.b : s.a, to = fromEnd ? s.a : s.b;
    double pct = unit(rng) * 100;
    value(pct);
    expectAt(snap(9, c.x, c.y), from.x + (to.x - from.x) * pct / 100,
             from.y + (to.y - from.y) * pct / 100);
    double lenCm = hypot(s.b.x - s.a.x, s.b.y - s.a.y) / 5.0;
    double d = unit(rng) * lenCm * 1.2;
    value(d);
    Snap got = snap(10, c.x, c.y);
    if (d >= lenCm) {
      expectBeep(got, 15, c.x, c.y);
    } else {
      double f = d / lenCm;
      expectAt(got, from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
    }
    gEntryStates[kEntryValue] = kEntryStateEmpty;
  }
  EXPECT_GT(checked, 600);
}

/* ---- The two point-on-edge routines on a spline and with the walk ---- */

TEST_F(SnapTest, DistanceWalksOnAlongTheRing) {
  PatRec **p = box(0, 0, 100);
  EdgeRec *e = edge(p, 0);  // (0, 0) -> (100, 0), 20 cm; the ring is 80 cm
  double t = -1, x = 0, y = 0;
  EdgeRec *on = nullptr;
  // Without the walk a distance longer than the edge is refused.
  EXPECT_EQ(ptAtEdgeDistance(makeDPt(10, 0), e, 0, 25, 0, &t, &x, &y, &on), 0);
  // With it, 25 cm from the start (the click nearer to it) lies 5 cm down the next edge.
  ASSERT_EQ(ptAtEdgeDistance(makeDPt(10, 0), e, 0, 25, 1, &t, &x, &y, &on), 1);
  EXPECT_EQ(on, edge(p, 1));
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 25, 1e-9);
  // Nearer the end: backward from the end vertex, onto the last edge.
  ASSERT_EQ(ptAtEdgeDistance(makeDPt(90, 0), e, 0, 25, 1, &t, &x, &y, &on), 1);
  EXPECT_EQ(on, edge(p, 3));
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 25, 1e-9);
  // Longer than the whole ring: refused.
  EXPECT_EQ(ptAtEdgeDistance(makeDPt(10, 0), e, 0, 90, 1, &t, &x, &y, &on), 0);
  // Within the edge: the fraction is reported.
  ASSERT_EQ(ptAtEdgeDistance(makeDPt(10, 0), e, 0, 5, 1, &t, &x, &y, &on), 1);
  EXPECT_NEAR(t, 0.25, 1e-12);
  EXPECT_EQ(on, e);
}

}  // namespace
