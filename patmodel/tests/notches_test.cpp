/*
 * notches_test.cpp: notch shapes by style and direction, the outward test, cutting notches
 * into a copy of an outline, and turning direction points back into a piece.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/intersect.h"
#include "geometry/vertex.h"
#include "patmodel/notches.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"

namespace {

std::vector<DPoint> ringPts(const VertexRec *first) {
  std::vector<DPoint> p;
  const VertexRec *v = first;
  do {
    p.push_back(v->pos);
    v = v->next;
  } while (v != first);
  return p;
}

double area(const std::vector<DPoint> &p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const DPoint &a = p[i], &b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

/* No two sides that do not share a vertex meet, and no side has zero length. */
bool isSimple(const std::vector<DPoint> &p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; i++) {
    if (distSqDPt(p[i], p[(i + 1) % n]) < 1e-12) return false;
    for (size_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;
      double x, y;
      if (intsctSegmentsCode(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n], &x, &y) != kIsctNone)
        return false;
    }
  }
  return true;
}

class NotchTest : public DocTest {
 protected:
  /* A 60 x 40 piece (inside above its bottom edge) with vertices on the bottom at x = 10, 30
     and 50 and one on the top at x = 30. */
  void SetUp() override {
    DocTest::SetUp();
    pat = addPat({{0, 0}, {10, 0}, {30, 0}, {50, 0}, {60, 0}, {60, 40}, {30, 40}, {0, 40}});
  }
  VertexRec *notchAt(long i, DPoint dir, int32_t kind, double width = 1.0) {
    VertexRec *v = getNthNode((*pat)->outline, i);
    makeNotchVertex(v, 0);
    *v->dirPoint = dir;
    v->curveKind = kind;
    v->curveParam = width;
    return v;
  }
  void setDefaultStyle(int32_t s) { (*(*gCurPatDoc)->plotConfig)->choiceA = s; }
  PatRec **pat = nullptr;
};

/* Shapes by style, default style and direction; widths in cm (1 cm is 5 units along the
   outline), so a box of width 1 with its direction point 0.5 cm inside is 1 x 0.5 cm. */
TEST_F(NotchTest, ShapesByStyleAndDirection) {
  struct Case {
    const char *what;
    int32_t kind, defStyle, useDefault;
    DPoint dir;
    int n;
    DPoint pts[4];
  } cases[] = {
      {"no depth", 1, 1, 1, {30, 0}, 0, {}},
      {"slit", 1, 1, 1, {30, 2.5}, 2, {{30, 0}, {30, 2.5}}},
      {"default slit, inward", 0, 1, 1, {30, 2.5}, 2, {{30, 0}, {30, 2.5}}},
      {"default slit, outward", 0, 1, 1, {30, -2.5}, 3, {{28.75, 0}, {30, -2.5}, {31.25, 0}}},
      {"default without the flags", 0, 1, 0, {30, 2.5}, 0, {}},
      {"V", 2, 1, 1, {30, 2.5}, 3, {{27.5, 0}, {30, 2.5}, {32.5, 0}}},
      {"box", 3, 1, 1, {30, 2.5}, 4, {{27.5, 0}, {27.5, 2.5}, {32.5, 2.5}, {32.5, 0}}},
      {"outward slit, box default", 1, 3, 1, {30, -2.5}, 4,
       {{28.75, 0}, {28.75, -2.5}, {31.25, -2.5}, {31.25, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    setDefaultStyle(c.defStyle);
    VertexRec *v = notchAt(2, c.dir, c.kind);
    DPoint p[4] = {};
    double half = -1;
    int outward = notchPointsOutward(v);
    EXPECT_EQ(outward, c.dir.y < 0);
    int n = notchShape(v, &p[0], &p[1], &p[2], &p[3], &half, c.useDefault, outward);
    ASSERT_EQ(n, c.n);
    /* Only a V or a box has a width of its own; the others take the default 0.5 cm. */
    if (n) {
      EXPECT_DOUBLE_EQ(half, c.kind >= 2 ? 0.5 : 0.25);
    }
    for (int i = 0; i < n; i++) {
      EXPECT_NEAR(p[i].x, c.pts[i].x, 1e-9) << i;
      EXPECT_NEAR(p[i].y, c.pts[i].y, 1e-9) << i;
    }
  }
  setDefaultStyle(1);
}

TEST_F(NotchTest, OutwardOnlyForVisibleClosedPatternsAndStyledRings) {
  VertexRec *v = notchAt(2, makeDPt(30, -3), 0);
  EXPECT_EQ(notchPointsOutward(v), 1);
  EXPECT_EQ(ringHasOutwardNotch((*pat)->outline), 1);
  EXPECT_EQ(ringHasStyledNotch((*pat)->outline), 0);
  (*pat)->status |= kStatusHidden;
  EXPECT_EQ(notchPointsOutward(v), 0);
  (*pat)->status &= (uint8_t)~kStatusHidden;
  (*pat)->attrs |= kAttrOpen;
  EXPECT_EQ(notchPointsOutward(v), 0);
  (*pat)->attrs &= (uint8_t)~kAttrOpen;
  *v->dirPoint = makeDPt(30, 3);
  EXPECT_EQ(notchPointsOutward(v), 0);
  EXPECT_EQ(notchPointsOutward(getNthNode((*pat)->outline, 1)), 0);  /* a corner */
  v->curveKind = 3;
  EXPECT_EQ(ringHasStyledNotch((*pat)->outline), 1);
}

/* A copy of the outline for a larger size (its bottom edge 10 units lower, the slit's
   direction point moved with its vertex) is tested against itself: the slit points into that
   size's piece, though its direction point lies outside the base outline, and stays a slit
   when the notches are cut, as in the base size. */
TEST_F(NotchTest, AGradedCopyOfTheOutlineIsTestedAgainstItself) {
  notchAt(2, makeDPt(30, 2.5), 1);
  VertexRec *copy = copyBoundWithRules((*pat)->outline, pat);
  ASSERT_NE(copy, nullptr);
  VertexRec *slit = nullptr;
  VertexRec *v = copy;
  do {
    if (v->pos.y == 0) v->pos.y = -10;
    if (v->kind == kVertexCurve) {
      slit = v;
      v->dirPoint->y -= 10;
    }
    v = v->next;
  } while (v != copy);
  ASSERT_NE(slit, nullptr);
  EXPECT_EQ(notchPointsOutward(slit), 0);
  EXPECT_EQ(ringHasOutwardNotch(copy), 0);
  int done = 0;
  VertexRec *cut = cutNotchesIntoRing(copy, 0, &done);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(ringPts(cut).size(), ringPts(copy).size()) << "the slit is not cut as a V";
  if (cut != copy) disposeBound(cut);
  disposeBound(copy);
}

/* Every style on one outline: slits stay uncut curve points, V and box notches become corners
   of a simple ring whose area changes by exactly the notches' areas; the original ring is
   untouched and every vertex of the copy is run-marked. */
TEST_F(NotchTest, CutsGiveASimpleRingForEveryStyle) {
  notchAt(1, makeDPt(10, 2.5), 1);             /* slit */
  notchAt(2, makeDPt(30, 2.5), 2, 2.0);        /* V 2 cm wide, inward: -0.5*10*2.5 */
  notchAt(3, makeDPt(50, 2.5), 3, 1.0);        /* box inward: -5*2.5 */
  notchAt(6, makeDPt(30, 43), 0);              /* default style, outward: a V, +0.5*2.5*3 */
  std::vector<DPoint> before = ringPts((*pat)->outline);
  int done = 0;
  VertexRec *cut = cutNotchesIntoRing((*pat)->outline, 0, &done);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(cut, (*pat)->outline);
  EXPECT_EQ(done, 1);
  std::vector<DPoint> after = ringPts(cut);
  EXPECT_TRUE(isSimple(after));
  EXPECT_EQ(after.size(), before.size() + 2 + 3 + 2);
  EXPECT_NEAR(area(after) - area(before), -12.5 - 12.5 + 3.75, 1e-9);
  EXPECT_EQ(ringPts((*pat)->outline).size(), before.size());
  int slits = 0;
  const VertexRec *v = cut;
  do {
    EXPECT_TRUE(v->flags & kVFlagRunMark);
    if (v->kind == kVertexCurve) {
      slits++;
      EXPECT_EQ(v->pos.x, 10);
    }
    v = v->next;
  } while (v != cut);
  EXPECT_EQ(slits, 1);
  disposeBound(cut);

  /* Only the outward ones: the top notch alone is cut. */
  cut = cutNotchesIntoRing((*pat)->outline, 1, &done);
  ASSERT_NE(cut, (*pat)->outline);
  EXPECT_EQ(ringPts(cut).size(), before.size() + 2);
  disposeBound(cut);
  *getNthNode((*pat)->outline, 6)->dirPoint = makeDPt(30, 37);
  EXPECT_EQ(cutNotchesIntoRing((*pat)->outline, 1, &done), (*pat)->outline);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(cutNotchesIntoRing(nullptr, 0, &done), nullptr);
}

/* A direction point outside the piece is turned back in, once. */
TEST_F(NotchTest, DirectionPointsTurnInward) {
  VertexRec *v = notchAt(2, makeDPt(30, -5), 0);
  VertexRec *w = notchAt(3, makeDPt(50, 5), 0);
  EXPECT_EQ(turnDirPointsInward(pat), 1);
  EXPECT_NEAR(v->dirPoint->x, 30, 1e-9);
  EXPECT_NEAR(v->dirPoint->y, 5, 1e-9);
  EXPECT_EQ(w->dirPoint->y, 5);
  EXPECT_EQ(turnDirPointsInward(pat), 0);
  EXPECT_FALSE(v->flags & kVFlagRunMark);
}

}  // namespace
