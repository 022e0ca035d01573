// Curve points carried to the cut line: a point whose direction was set from two points gets
// its counterpart where the line through its direction point crosses the cut line, a point
// tied to its previous vertex keeps its distance, and corner curves put their points on the
// sides their setting names.
#include <math.h>

#include <vector>

#include "docfixture.h"
#include "platform/base/tests/alloc_sweep.h"
#include "seamtest.h"
#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "geometry/dartgeom.h"
#include "geometry/dirpoint.h"
#include "geometry/edgemeasure.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/cutdarts.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"

namespace {

class SeamCarry : public DocTest {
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
  // A pattern through the points, every edge of width w (the widths as the seam command
  // leaves them), its seam set.
  PatRec **seamed(std::initializer_list<DPoint> pts, double w) {
    PatRec **pat = addPat(pts);
    setRingSeamWidth((*pat)->outline, w);
    commitPatSeamWidths(pat);
    (*pat)->upkeep |= kUpkeepHasSeam;
    if (w < 0) (*pat)->upkeep |= kUpkeepNegSeam;
    (*pat)->seamMode |= kSeamFollows;
    return pat;
  }
};

VertexRec *nth(VertexRec *first, int i) {
  VertexRec *v = first;
  while (i-- > 0) v = v->next;
  return v;
}

std::vector<VertexRec *> curvePoints(VertexRec *ring) {
  std::vector<VertexRec *> out;
  VertexRec *v = ring;
  do {
    if (v->kind == kVertexCurve) out.push_back(v);
    v = v->next;
  } while (v != ring);
  return out;
}

// The pattern's index-th vertex made a notch whose direction is set towards dir, the cut line
// built: the cut line's only curve point, nil (with a failure) when there is not exactly one.
VertexRec *carriedNotch(PatRec **pat, int index, DPoint dir) {
  VertexRec *s = nth((*pat)->outline, index);
  EXPECT_EQ(makeNotchVertex(s, 0), 1);
  setNotchDirToward(s, s->pos, dir, sqrt(distSqDPt(s->pos, dir)));
  EXPECT_EQ(s->dirMode, 1);
  EXPECT_EQ(refreshCutLine(pat), 1);
  VertexRec *cut = (*pat)->cutLine;
  if (cut == nullptr) return nullptr;
  EXPECT_TRUE(checkBound(cut));
  std::vector<VertexRec *> curves = curvePoints(cut);
  EXPECT_EQ(curves.size(), 1u);
  return curves.size() == 1 ? curves[0] : nullptr;
}

// The line through the point and its direction point (outside, so run from the direction
// point through the point) crosses the cut line where the counterpart goes; the point's moved
// copy is removed on a straight stretch and made a corner at a corner.
TEST_F(SeamCarry, AFixedTangentPointGetsItsCounterpartWhereItsLineCrossesTheCutLine) {
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    int index;
    DPoint dir, want, copy;
    bool copyStays;
  } cases[] = {
      {"straight stretch", {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, {60, -10},
       {55, -5}, {50, -5}, false},
      {"corner", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, {110, -20}, {102.5, -5},
       {105, -5}, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **pat = addPat(k.pts);
    setRingSeamWidth((*pat)->outline, 5);
    commitPatSeamWidths(pat);
    (*pat)->upkeep |= kUpkeepHasSeam;
    (*pat)->seamMode |= kSeamFollows;
    VertexRec *s = nth((*pat)->outline, k.index);
    VertexRec *c = carriedNotch(pat, k.index, k.dir);
    ASSERT_NE(c, nullptr);
    VertexRec *cut = (*pat)->cutLine;
    EXPECT_NEAR(c->pos.x, k.want.x, 1e-9);
    EXPECT_NEAR(c->pos.y, k.want.y, 1e-9);
    EXPECT_EQ(c->dirMode, 1);
    // The same direction at the same distance.
    EXPECT_NEAR(c->dirPoint->x - c->pos.x, k.dir.x - s->pos.x, 1e-9);
    EXPECT_NEAR(c->dirPoint->y - c->pos.y, k.dir.y - s->pos.y, 1e-9);
    bool copyFound = false;
    VertexRec *v = cut;
    do {
      if (distSqDPt(v->pos, k.copy) < 1e-12) {
        copyFound = true;
        EXPECT_EQ(v->kind, kVertexCorner);
      }
      v = v->next;
    } while (v != cut);
    EXPECT_EQ(copyFound, k.copyStays);
    EXPECT_EQ(countVertices(cut), (long)k.pts.size() + (k.copyStays ? 1 : 0));
    deletePat(pat, 1);
  }
  alertLogClear();
}

// A notch on the bottom edge, its direction set into the piece or out of it, shorter or longer
// than the seam: its counterpart lies where its line crosses the built line next to it (below
// the edge for a line built outside, above it for one inside), never on the line's far side,
// and points the way the notch points. With the two lines exchanged (the outline drawn is the
// cut line) a width builds the sew line on the other side.
TEST_F(SeamCarry, AFixedTangentPointIsCarriedToTheNearSideOfTheCutLine) {
  struct Case {
    const char *what;
    double width;
    DPoint dir;
    DPoint want;
  } cases[] = {
      {"into the piece, seam outside", 5, {50, 12}, {50, -5}},
      {"into the piece, short, seam outside", 5, {50, 3}, {50, -5}},
      {"into the piece askew, seam outside", 5, {60, 10}, {45, -5}},
      {"out of the piece, short, seam outside", 5, {50, -3}, {50, -5}},
      {"out of the piece, seam outside", 5, {50, -12}, {50, -5}},
      {"into the piece, seam inside", -5, {50, 12}, {50, 5}},
      {"into the piece, short, seam inside", -5, {50, 3}, {50, 5}},
      {"out of the piece, seam inside", -5, {50, -12}, {50, 5}},
  };
  for (bool exchanged : {false, true})
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    SCOPED_TRACE(exchanged ? "exchanged" : "in place");
    gNewPatOption = exchanged ? 1 : 0;
    PatRec **pat = seamed({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}}, k.width);
    gNewPatOption = 0;
    ASSERT_EQ(((*pat)->seamMode & kSeamExchanged) != 0, exchanged);
    const double wantY = exchanged ? -k.want.y : k.want.y;
    VertexRec *s = nth((*pat)->outline, 1);
    VertexRec *c = carriedNotch(pat, 1, k.dir);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->pos.x, exchanged ? 100 - k.want.x : k.want.x, 1e-9);
    EXPECT_NEAR(c->pos.y, wantY, 1e-9);
    EXPECT_NEAR(c->dirPoint->x - c->pos.x, k.dir.x - s->pos.x, 1e-9);
    EXPECT_NEAR(c->dirPoint->y - c->pos.y, k.dir.y - s->pos.y, 1e-9);
    deletePat(pat, 1);
  }
  alertLogClear();
}

TEST_F(SeamCarry, ATiedCurvePointKeepsItsDistanceFromItsPreviousVertex) {
  // (10, 0) is 2.0 cm from (0, 0) and tied to it. With the left edge offset too, the cut corner
  // moves to (-5, -5) and the copy would lie 3.0 cm from it; without, 2.0 cm as it is.
  struct Case {
    double leftWidth;
    double wantX;
  } cases[] = {{5, 5}, {0, 10}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.leftWidth);
    PatRec **pat = seamed({{0, 0}, {10, 0}, {100, 0}, {100, 100}, {0, 100}}, 5);
    (*pat)->outline->prev->outEdge->seamWidth = (*pat)->outline->prev->outEdge->ringSeamWidth = k.leftWidth;
    VertexRec *s = nth((*pat)->outline, 1);
    ASSERT_EQ(makeNotchVertex(s, 1), 1);
    s->dirMode = 2;
    ASSERT_EQ(refreshCutLine(pat), 1);
    VertexRec *cut = (*pat)->cutLine;
    EXPECT_TRUE(checkBound(cut));
    std::vector<VertexRec *> curves = curvePoints(cut);
    ASSERT_EQ(curves.size(), 1u);
    VertexRec *c = curves[0];
    EXPECT_EQ(c->dirMode, 2);
    EXPECT_NEAR(c->pos.x, k.wantX, 1e-6);
    EXPECT_NEAR(c->pos.y, -5, 1e-9);
    if (k.leftWidth != 0) {
      EXPECT_NEAR(boundLengthBetween(c->prev, c), 2.0, 1e-9);
    }
    EXPECT_EQ(countVertices(cut), 5);
    deletePat(pat, 1);
  }
  alertLogClear();
}

TEST_F(SeamCarry, ACornerCurvePutsItsPointsOnTheSidesItsSettingNames) {
  // The inner corner (50, 50) of an L with an inward seam of 5: its image is (45, 45), the foot
  // of the sew corner on the incoming cut edge (50, 45), on the outgoing one (45, 50).
  struct Case {
    int32_t side;
    bool onIn, onOut;
  } cases[] = {{1, true, false}, {2, false, true}, {0, true, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.side);
    PatRec **pat = seamed({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, -5);
    VertexRec *s = nth((*pat)->outline, 3);
    s->cornerMode = 1;
    s->cornerSide = k.side;
    ASSERT_EQ(refreshCutLine(pat), 1);
    VertexRec *cut = (*pat)->cutLine;
    EXPECT_TRUE(checkBound(cut));
    bool in = false, out = false;
    for (VertexRec *c : curvePoints(cut)) {
      EXPECT_TRUE(c->flags2 & kVFlag2SeamMade);
      EXPECT_EQ(c->cornerMode, 1);
      if (distSqDPt(c->pos, makeDPt(50, 45)) < 1e-12) in = true;
      else if (distSqDPt(c->pos, makeDPt(45, 50)) < 1e-12) out = true;
      else ADD_FAILURE() << "a curve point at " << c->pos.x << "," << c->pos.y;
      EXPECT_NEAR(sqrt(distSqDPt(*c->dirPoint, c->pos)), 5.0, 1e-9);
    }
    EXPECT_EQ(in, k.onIn);
    EXPECT_EQ(out, k.onOut);
    EXPECT_EQ(countVertices(cut), 6 + (k.onIn ? 1 : 0) + (k.onOut ? 1 : 0));
    deletePat(pat, 1);
  }
  alertLogClear();
}


// A cut line carrying every kind of point, built with the n-th allocation failing for every n:
// the build either succeeds or fails with the pattern and its old cut line as they were.
TEST_F(SeamCarry, EveryAllocationFailureWhileCarryingLeavesThePatternAsItWas) {
  PatRec **pat = seamed({{0, 0}, {10, 0}, {50, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, 5);
  VertexRec *o = (*pat)->outline;
  VertexRec *fixed = nth(o, 2), *tied = nth(o, 1), *corner = nth(o, 5);
  ASSERT_EQ(makeNotchVertex(fixed, 0), 1);
  setNotchDirToward(fixed, fixed->pos, makeDPt(60, -10), sqrt(200.0));
  ASSERT_EQ(makeNotchVertex(tied, 1), 1);
  tied->dirMode = 2;
  corner->cornerMode = 1;
  ASSERT_EQ(refreshCutLine(pat), 1);
  const std::vector<DPoint> outline = ringPoints((*pat)->outline);
  const std::vector<DPoint> cut = ringPoints((*pat)->cutLine);
  int failed = 0;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    (*pat)->status |= kStatusSeamStale;
    int r = sweep.run([&] { return refreshCutLine(pat); });
    gMemFailed = 0;
    ASSERT_TRUE(r == 1 || r == -1);
    std::vector<DPoint> o2 = ringPoints((*pat)->outline), c2 = ringPoints((*pat)->cutLine);
    ASSERT_EQ(o2.size(), outline.size());
    for (size_t i = 0; i < o2.size(); i++) EXPECT_EQ(distSqDPt(o2[i], outline[i]), 0.0);
    ASSERT_EQ(c2.size(), cut.size());
    for (size_t i = 0; i < c2.size(); i++) EXPECT_NEAR(sqrt(distSqDPt(c2[i], cut[i])), 0.0, 1e-9);
    EXPECT_TRUE(checkBound((*pat)->cutLine));
    if (r != 1) failed++;
  });
  EXPECT_GT(failed, 0);
  alertLogClear();
}

long patCount() {
  long n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

// A dart of equal legs 40..60 on the bottom edge with its tip at (50, 30), and a seam of 5.
PatRec **dartPattern(DocTest *) {
  PatRec **pat = (*gCurPatDoc)->firstPat;
  VertexRec *tip = addPatPoint(50, 30, pat);
  int code = 0;
  EXPECT_NE(addDartAtLegs(tip, nth((*pat)->outline, 1), nth((*pat)->outline, 2), 0, &code), nullptr) << code;
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  return pat;
}

// The dart reaches the cut line where the lines from its tip through its legs cross it, with
// equal legs, its marks, and a cap that folds away from the tip; no scratch copy is left.
TEST_F(SeamCarry, ADartIsCarriedToTheCutLineAlongItsLegs) {
  addPat({{0, 0}, {40, 0}, {60, 0}, {100, 0}, {100, 60}, {0, 60}});
  PatRec **pat = dartPattern(this);
  ASSERT_NE((*pat)->darts, nullptr);
  long pats = patCount();
  gCutDartFailed = 0;
  ASSERT_EQ(refreshCutLine(pat), 1);
  EXPECT_EQ(patCount(), pats);
  EXPECT_EQ(gCutDartFailed, 0);
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_TRUE(checkBound(cut));
  DartRec *d = (*pat)->cutDarts;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->next, nullptr);
  ASSERT_TRUE(d->legStart && d->legEnd && d->mid);
  EXPECT_EQ(validateDartRefs(d, cut, (*pat)->innerPoints), 0) << "every reference and mark in place";
  DartRec *sew = (*pat)->darts;
  EXPECT_EQ(d->tip, sew->tip);
  // Each leg on its sew leg's line, beyond the sew leg, on the cut line's bottom (y = -5).
  for (int k = 0; k < 2; k++) {
    const VertexRec *c = k ? d->legEnd : d->legStart, *s = k ? sew->legEnd : sew->legStart;
    double cross = (s->pos.x - d->tip->pos.x) * (c->pos.y - d->tip->pos.y) -
                   (s->pos.y - d->tip->pos.y) * (c->pos.x - d->tip->pos.x);
    EXPECT_NEAR(cross, 0, 1e-6) << k;
    EXPECT_NEAR(c->pos.y, -5, 1e-6) << k;
  }
  EXPECT_NEAR(sqrt(distSqDPt(d->tip->pos, d->legStart->pos)), sqrt(distSqDPt(d->tip->pos, d->legEnd->pos)), 0.375);
  EXPECT_GT(d->tip->pos.y - d->mid->pos.y, d->tip->pos.y - d->legStart->pos.y) << "the cap folds away from the tip";
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  alertLogClear();
}

// With the n-th allocation failing for every n, the build with a dart either succeeds or leaves
// the pattern as it was; no scratch copy stays in the document and nothing leaks.
TEST_F(SeamCarry, EveryAllocationFailureWhileCarryingADartLeavesNoCopyBehind) {
  addPat({{0, 0}, {40, 0}, {60, 0}, {100, 0}, {100, 60}, {0, 60}});
  PatRec **pat = dartPattern(this);
  ASSERT_EQ(refreshCutLine(pat), 1);
  const std::vector<DPoint> cutBefore = ringPoints((*pat)->cutLine);
  const long pats = patCount();
  int failed = 0;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    (*pat)->status |= kStatusSeamStale;
    DartRec *cutDarts = (*pat)->cutDarts;
    int r = sweep.run([&] { return refreshCutLine(pat); });
    gMemFailed = 0;
    ASSERT_TRUE(r == 1 || r == -1);
    EXPECT_EQ(patCount(), pats);
    if (r == -1) {
      failed++;
      EXPECT_EQ((*pat)->cutDarts, cutDarts);
    }
    std::vector<DPoint> now = ringPoints((*pat)->cutLine);
    ASSERT_EQ(now.size(), cutBefore.size());
    for (size_t i = 0; i < now.size(); i++) EXPECT_LT(distSqDPt(now[i], cutBefore[i]), 1e-12);
    ASSERT_TRUE(checkPatDoc(gCurPatDoc));
  });
  EXPECT_GT(failed, 0);
  alertLogClear();
}


}  // namespace