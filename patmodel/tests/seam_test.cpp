// The cut line of a pattern: offsets checked edge by edge and against Clipper's mitred offset,
// the refresh and failure behaviour, relative grade rules carried to the cut line, and the
// cut line of another ring leaving the pattern untouched, with every allocation failing in turn.
#include <math.h>
#include <polyclipping/clipper.hpp>

#include <random>
#include <vector>

#include "docfixture.h"
#include "patsnapshot.h"
#include "seamtest.h"
#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "services/util/program.h"

namespace {

class Seam : public DocTest {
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
  PatRec **polygon(const std::vector<DPoint> &pts) { return addPat(pts); }
};

VertexRec *nth(VertexRec *first, int i) {
  while (i-- > 0) first = first->next;
  return first;
}

// Signed distance of p from the line a-b, positive to the right of its direction.
double rightOf(DPoint a, DPoint b, DPoint p) {
  double dx = b.x - a.x, dy = b.y - a.y, len = hypot(dx, dy);
  return ((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

std::vector<DPoint> circlePolygon(std::mt19937 &rng, int n, double r) {
  // Angles at least 12 degrees apart, so that no two edges are within 4 degrees of parallel.
  std::uniform_real_distribution<double> jitter(0, 1);
  std::vector<DPoint> pts;
  double step = 2 * M_PI / n, minGap = 12 * M_PI / 180;
  for (int i = 0; i < n; i++) {
    double a = i * step + jitter(rng) * (step - minGap);
    pts.push_back(makeDPt(r * cos(a) + 200, r * sin(a) + 150));
  }
  return pts;
}

// Clipper's offset with mitred joins (the natural corner of every convex vertex).
std::vector<DPoint> clipperOffset(const std::vector<DPoint> &pts, double delta) {
  const double scale = 1e4;
  ClipperLib::Path path;
  for (DPoint p : pts) path.push_back({(ClipperLib::cInt)llround(p.x * scale), (ClipperLib::cInt)llround(p.y * scale)});
  ClipperLib::ClipperOffset co(1000.0);
  co.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  co.Execute(out, delta * scale);
  std::vector<DPoint> res;
  if (out.size() == 1)
    for (const ClipperLib::IntPoint &q : out[0]) res.push_back(makeDPt(q.X / scale, q.Y / scale));
  return res;
}

TEST_F(Seam, UniformWidthLiesExactlyThatFarOutsideEveryEdge) {
  std::mt19937 rng(41);
  std::vector<std::vector<DPoint>> shapes{
      {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
      {{0, 0}, {60, -10}, {110, 20}, {120, 80}, {50, 120}, {-10, 70}}};
  for (int i = 0; i < 6; i++) shapes.push_back(circlePolygon(rng, 5 + i, 80));
  for (const std::vector<DPoint> &pts : shapes) {
    for (double w : {3.0, 12.5}) {
      for (bool exchanged : {false, true}) {
        SCOPED_TRACE(testing::Message() << pts.size() << " vertices, w " << w
                                        << (exchanged ? ", exchanged" : ""));
        PatRec **pat = polygon(pts);
        ASSERT_GT(calcPatArea(pat), 0);
        setRingSeamWidth((*pat)->outline, w);
        if (exchanged) (*pat)->seamMode |= kSeamExchanged;
        ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
        VertexRec *sew = (*pat)->outline, *cut = (*pat)->cutLine;
        ASSERT_NE(cut, nullptr);
        ASSERT_EQ(countVertices(cut), (long)pts.size());
        double want = exchanged ? -w : w;
        for (size_t k = 0; k < pts.size(); k++) {
          VertexRec *s = nth(sew, (int)k), *c = nth(cut, (int)k);
          EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->pos), want, 1e-9) << "edge " << k;
          EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->next->pos), want, 1e-9) << "edge " << k;
        }
        std::vector<DPoint> oracle = clipperOffset(pts, want);
        ASSERT_EQ(oracle.size(), pts.size());
        for (size_t k = 0; k < pts.size(); k++) {
          DPoint p = nth(cut, (int)k)->pos;
          double best = INFINITY;
          for (DPoint q : oracle) best = fmin(best, distSqDPt(p, q));
          EXPECT_LT(sqrt(best), 0.001) << "corner " << k;
        }
        EXPECT_FALSE((*pat)->status & kStatusSeamStale);
        deletePat(pat, 1);
      }
    }
  }
}

TEST_F(Seam, EdgesWithoutWidthKeepTheirVerticesAndMixedWidthsMeetAtTheirLines) {
  PatRec **pat = polygon({{0, 0}, {100, 0}, {100, 60}, {50, 90}, {0, 60}});
  const double widths[5] = {5, 0, 2.5, 0, 0};
  VertexRec *v = (*pat)->outline;
  for (int k = 0; k < 5; k++, v = v->next) v->outEdge->ringSeamWidth = widths[k];
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *sew = (*pat)->outline, *cut = (*pat)->cutLine;
  for (int k = 0; k < 5; k++) {
    VertexRec *s = nth(sew, k), *c = nth(cut, k);
    EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->pos), widths[k], 1e-9) << k;
    EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->next->pos), widths[k], 1e-9) << k;
  }
  // Vertex 0 has widths 0 (in) and 5 (out): it moves down onto the offset of edge 0 along its
  // incoming edge; vertex 4 lies between two edges without width and stays where it is.
  EXPECT_EQ(nth(cut, 4)->pos.x, 0);
  EXPECT_EQ(nth(cut, 4)->pos.y, 60);
  EXPECT_NEAR(nth(cut, 0)->pos.x, 0, 1e-9);
  EXPECT_NEAR(nth(cut, 0)->pos.y, -5, 1e-9);
}

TEST_F(Seam, RefreshBuildsTheAppliedWidthsAndWithoutAnyKeepsTheCutLine) {
  PatRec **pat = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  (*pat)->upkeep |= kUpkeepHasSeam;
  setRingSeamWidth((*pat)->outline, 4);
  // Nothing applied yet: nothing to build, and no cut line appears.
  EXPECT_EQ(refreshCutLine(pat), 0);
  EXPECT_EQ((*pat)->cutLine, nullptr);
  commitPatSeamWidths(pat);
  ASSERT_EQ(refreshCutLine(pat), 1);
  VertexRec *cut = (*pat)->cutLine;
  ASSERT_NE(cut, nullptr);
  EXPECT_NEAR(cut->pos.y, -4, 1e-9);
  // An edited width is not what a refresh builds: the applied one is.
  setRingSeamWidth((*pat)->outline, 9);
  ASSERT_EQ(refreshCutLine(pat), 1);
  EXPECT_NEAR((*pat)->cutLine->pos.y, -4, 1e-9);
  // No applied width anywhere: 0, and the cut line (the same ring) stays.
  cut = (*pat)->cutLine;
  VertexRec *v = (*pat)->outline;
  do {
    v->outEdge->seamWidth = 0;
    v = v->next;
  } while (v != (*pat)->outline);
  EXPECT_EQ(refreshCutLine(pat), 0);
  EXPECT_EQ((*pat)->cutLine, cut);
  // An open outline has no cut line to refresh.
  (*pat)->attrs |= kAttrOpen;
  commitPatSeamWidths(pat);
  EXPECT_EQ(refreshCutLine(pat), 0);
  (*pat)->attrs &= (uint8_t)~kAttrOpen;
  (*pat)->upkeep &= (uint8_t)~kUpkeepHasSeam;
  EXPECT_EQ(refreshCutLine(pat), 0);
}

TEST_F(Seam, ARelativeRuleKeepsItsPlaceAlongTheCutLine) {
  // Vertex 1 is kept 3 cm (15 units) along the outline from vertex 0; on a cut line 2 units
  // outside, the corner moves back by 2 units, so the distance becomes 3.4 cm.
  PatRec **pat = polygon({{0, 0}, {15, 0}, {30, 0}, {30, 30}, {0, 30}});
  GRuleRec **r = newGRule(1, 3);
  (*r)->kind = kGRuleRelBefore;
  (*r)->refOffset = 1;
  const double dists[3] = {2.5, 3.0, 3.7};
  for (int i = 0; i < 3; i++) (*r)->dists[i] = dists[i];
  VertexRec *rel = (*pat)->outline->next;
  rel->gRule = r;
  setRingSeamWidth((*pat)->outline, 2);
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  VertexRec *image = (*pat)->cutLine->next;
  ASSERT_NE(image->gRule, nullptr);
  ASSERT_NE(image->gRule, r);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR((*image->gRule)->dists[i], dists[i] + 0.4, 1e-9) << i;
    EXPECT_EQ((*r)->dists[i], dists[i]) << "the sew line's rule is not touched";
  }
  EXPECT_NEAR(boundLengthBetween((*pat)->cutLine, image), 3.4, 1e-9);
}

TEST_F(Seam, FiveHundredRelativeVerticesBuildWithoutOverrun) {
  std::vector<DPoint> pts;
  for (int i = 0; i < 500; i++)
    pts.push_back(makeDPt(300 * cos(2 * M_PI * i / 500), 300 * sin(2 * M_PI * i / 500)));
  PatRec **pat = polygon(pts);
  VertexRec *v = (*pat)->outline->next;
  for (int i = 1; i < 500; i++, v = v->next) {
    GRuleRec **r = newGRule(0, 2);
    ASSERT_NE(r, nullptr);
    (*r)->kind = kGRuleRelBefore;
    (*r)->refOffset = 1;
    (*r)->dists[0] = (*r)->dists[1] = 1.0;
    v->gRule = r;
  }
  setRingSeamWidth((*pat)->outline, 5);
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  // Every vertex's image was corrected, the last one as well as the first.
  VertexRec *c = (*pat)->cutLine->next;
  for (int i = 1; i < 500; i++, c = c->next) {
    ASSERT_NE(c->gRule, nullptr);
    ASSERT_GT((*c->gRule)->dists[1], 1.0) << i;
  }
}

TEST_F(Seam, AnAppliedSplitIsCutAlongItsLineAndARefreshWithoutWidthsKeepsTheCutLine) {
  PatRec **pat = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  applyDiagonalSplit(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  setRingSeamWidth((*pat)->outline, 3);
  commitPatSeamWidths(pat);
  ASSERT_EQ(refreshCutLine(pat), 1);
  // The part from the second end (100, 100) round to the first (0, 0), closed along the split.
  VertexRec *cut = (*pat)->cutLine;
  ASSERT_EQ(countVertices(cut), 3);
  EXPECT_NEAR(rightOf(makeDPt(100, 100), makeDPt(0, 100), cut->next->pos), 3, 1e-9);
  // The joining edge has no width of its own: the ends stay on the split line.
  EXPECT_NEAR(cut->pos.x, 103, 1e-9);
  EXPECT_NEAR(cut->pos.y, 103, 1e-9);
  EXPECT_NEAR(cut->prev->pos.x, -3, 1e-9);
  EXPECT_NEAR(cut->prev->pos.y, -3, 1e-9);
  // The outline itself is whole.
  EXPECT_EQ(countVertices((*pat)->outline), 4);
  // Widths no longer applied: nothing to build, and the cut line survives the split step.
  VertexRec *v = (*pat)->outline;
  do {
    v->outEdge->seamWidth = 0;
    v = v->next;
  } while (v != (*pat)->outline);
  (*pat)->status |= kStatusSeamShown;
  EXPECT_EQ(refreshCutLine(pat), 0);
  EXPECT_EQ((*pat)->cutLine, cut);
  EXPECT_TRUE((*pat)->status & kStatusSeamShown);
  EXPECT_TRUE(checkBound(cut));
}


// A pattern the way the program makes one: points, a reference point, two spline edges, mixed
// widths, relative and absolute grade rules over three sizes and a dart. The runs that fail
// every allocation in turn use it smaller and with one spline edge (fewer allocations).
PatRec **richPattern(double scale = 1.0, bool twoSplines = true, bool dart = true) {
  DPoint pts[] = {{0, 0}, {40, 0}, {80, 0}, {120, 10}, {130, 80}, {90, 120}, {30, 120}, {-10, 60}};
  for (DPoint &p : pts) p = makeDPt(p.x * scale, p.y * scale);
  Handle h = NewHandle(sizeof(pts));
  memcpy(*h, pts, sizeof(pts));
  EXPECT_EQ(makePatFromPoints(gCurPatDoc, 8, h, 0), 1);
  DisposeHandle(h);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  VertexRec *o = (*pat)->outline;
  bulgeEdge(nth(o, 3)->outEdge, 8 * scale);
  if (twoSplines) bulgeEdge(nth(o, 6)->outEdge, -5 * scale);
  const double widths[8] = {5, 5, 7.5, 2.5, 5, 0, 5, 2.5};
  for (int k = 0; k < 8; k++) nth(o, k)->outEdge->ringSeamWidth = widths[k];
  for (int k : {1, 5}) {
    GRuleRec **r = newGRule(1, 3);
    (*r)->kind = kGRuleRelBefore;
    (*r)->refOffset = 1;
    for (int i = 0; i < 3; i++) (*r)->dists[i] = 8.0 + i;
    nth(o, k)->gRule = r;
  }
  for (int k : {0, 4}) {
    GRuleRec **r = newGRule(1, 3);
    for (int i = 0; i < 3; i++) (*r)->deltas[i] = makeDPt(i - 1.0, 0.5 * (i - 1));
    nth(o, k)->gRule = r;
  }
  if (!dart) return pat;
  EXPECT_EQ(addDart((*pat)->innerPoints, nth(o, 2), nth(o, 1), nth(o, 3), pat), 1);
  markDartVertices((*pat)->darts);
  return pat;
}

TEST_F(Seam, TheCutLineOfAnotherRingLeavesThePatternAsItWasEvenWhenMemoryRunsOut) {
  PatRec **pat = richPattern(0.4, false);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->status |= kStatusSeamShown;
  ASSERT_EQ(refreshCutLine(pat), 1);
  VertexRec *line = makeRing({makeDPt(4, 8), makeDPt(40, 40)}, pat);
  VertexRec *o = (*pat)->outline;
  ASSERT_EQ(attachPatSplit(line, o->outEdge, nth(o, 4)->outEdge, 0.5, 0.5), 1);
  VertexRec *ring = copyBound((*pat)->outline, pat);
  ASSERT_NE(ring, nullptr);
  for (VertexRec *v = ring;;) {  // a ring in another size: moved a little, curves and all
    v->pos.x += 3;
    moveSplineEdge(v->outEdge, 3, 0);
    if ((v = v->next) == ring) break;
  }
  const Snapshot before = snap(pat);
  const long live = tbMemLiveBlocks();
  alertLogClear();
  DartRec *darts = nullptr;
  VertexRec *cut = computeCutLineFor(pat, ring, nullptr, &darts);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(snap(pat) == before);
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ(countVertices(cut), countVertices((*pat)->cutLine));
  EXPECT_NEAR(cut->pos.x, (*pat)->cutLine->pos.x + 3, 1e-9);
  disposeBound(cut);
  disposeDartList(darts);
  EXPECT_EQ(tbMemLiveBlocks(), live);

  long n = 1;
  for (; n < 20000; n++) {
    tbMemFailAfter(n, 0);
    cut = computeCutLineFor(pat, ring, nullptr, &darts);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    ASSERT_TRUE(snap(pat) == before) << "allocation " << n;
    disposeBound(cut);
    disposeDartList(darts);
    ASSERT_EQ(tbMemLiveBlocks(), live) << "allocation " << n;
    if (!fired) break;
  }
  EXPECT_LT(n, 20000);
  gMemFailed = 0;
  alertLogClear();
  disposeBound(ring);
}

TEST_F(Seam, AFailedRefreshLeavesThePatternAndItsOldCutLineAsTheyWere) {
  PatRec **pat = richPattern(0.4, false);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->status |= kStatusSeamShown;
  ASSERT_EQ(refreshCutLine(pat), 1);
  const long live = tbMemLiveBlocks();
  int failures = 0;
  long n = 1;
  for (; n < 20000; n++) {
    // Taken afresh each time: a build that succeeds replaces the cut line with a new ring.
    const Snapshot before = snap(pat);
    tbMemFailAfter(n, 0);
    int r = refreshCutLine(pat);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (r == -1) {
      failures++;
      // Same rings, same vertices, same darts and flags: the old cut line stands.
      ASSERT_TRUE(snap(pat) == before) << "allocation " << n;
      ASSERT_NE((*pat)->cutLine, nullptr) << n;
      gMemFailed = 0;
    } else {
      ASSERT_EQ(r, 1);
      ASSERT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
    }
    ASSERT_EQ(tbMemLiveBlocks(), live) << "allocation " << n;
    if (!fired) break;
  }
  EXPECT_LT(n, 20000);
  EXPECT_GT(failures, 0);
  gMemFailed = 0;
  alertLogClear();
}

TEST_F(Seam, AFailedBuildKeepsTheOldCutLineWhetherOwnedOrSharedWithItsSource) {
  PatRec **src = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  setRingSeamWidth((*src)->outline, 4);
  ASSERT_EQ(buildCutLine(src, src, 0, 0, 0), 1);
  // A duplicate that shares the source's cut line, as a build on a working copy does.
  PatRec **dup = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  setRingSeamWidth((*dup)->outline, 4);
  (*dup)->cutLine = (*src)->cutLine;
  (*dup)->upkeep |= kUpkeepSharedSeam;
  (*dup)->status |= kStatusSeamShown;
  const Snapshot dupBefore = snap(dup);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(buildCutLine(dup, dup, 0, 0, 0), -1);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_TRUE(snap(dup) == dupBefore);
  EXPECT_TRUE(checkBound((*src)->cutLine));  // still whole: freed with src at the end
  (*dup)->cutLine = nullptr;
  // The pattern's own cut line stays too (the fixture's leak check sees it freed with src).
  const Snapshot srcBefore = snap(src);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(buildCutLine(src, src, 0, 0, 0), -1);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_TRUE(snap(src) == srcBefore);
  alertLogClear();
}

// (The dart of the rich pattern has its tip at the reference point, far outside; carried darts
// are checked on a real dart in the carry-over tests.)
TEST_F(Seam, EndToEndAPatternGetsItsCutLineAndItsGradedOutlinesBuild) {
  PatRec **pat = richPattern(1.0, true, false);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->status |= kStatusSeamShown;
  (*pat)->seamMode |= kSeamFollows;
  alertLogClear();
  ASSERT_EQ(refreshCutLine(pat), 1);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  VertexRec *sew = (*pat)->outline, *cut = (*pat)->cutLine;
  ASSERT_EQ(countVertices(cut), 8);
  for (int k = 0; k < 8; k++) {
    VertexRec *s = nth(sew, k), *c = nth(cut, k);
    double w = s->outEdge->ringSeamWidth;
    if (s->outEdge->curveType == kCurveLine) {
      EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->pos), w, 1e-9) << k;
      EXPECT_NEAR(rightOf(s->pos, s->next->pos, c->next->pos), w, 1e-9) << k;
      continue;
    }
    // The offset spline runs at its width from the sew spline away from its corners.
    ASSERT_EQ(c->outEdge->curveType, kCurveSpline) << k;
    const SplineRec *cs = c->outEdge->spline;
    long np = splinePtCount(cs);
    const DPoint *p = (const DPoint *)*cs->pts;
    for (long i = np / 10; i < np - np / 10; i++)
      EXPECT_NEAR(refDistToCurve(s->outEdge->spline, p[i]), w, 0.5) << k << " point " << i;
  }
  // The relative rules of the cut line were moved on.
  EXPECT_GT((*nth(cut, 1)->gRule)->dists[0], (*nth(sew, 1)->gRule)->dists[0]);
  // Its graded outlines build, and each gets a cut line of its own size.
  ASSERT_EQ(buildGradedBounds(pat), 1);
  alertLogClear();  // the graded darts report that they are not graded yet
  int sizes = 0;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, sizes++) {
    VertexRec *gc = computeCutLineFor(pat, (*g)->outline, (*g)->innerPoints, nullptr);
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(countVertices(gc), 8);
    disposeBound(gc);
  }
  EXPECT_EQ(sizes, 2);
  EXPECT_EQ(gradedOutlinesCross(pat), 0);
  EXPECT_EQ(alertLogCount(), 0);
}

// In marker a piece that holds both ends of its mirror line gets the cut line of one half,
// unfolded about the line: it must equal the cut line of the whole piece built directly.
TEST_F(Seam, MarkerUnfoldsTheHalfCutLineAboutTheMirrorLine) {
  const std::vector<DPoint> pts{{0, 0},   {60, 0},   {80, 50},  {60, 100},
                                {0, 100}, {-50, 110}, {-80, 50}, {-60, 0}};
  std::vector<DPoint> sym;  // the left half mirrored onto the right
  for (DPoint p : pts) sym.push_back(p);
  sym[1] = makeDPt(60, 0);
  sym[2] = makeDPt(80, 50);
  sym[3] = makeDPt(50, 110);
  PatRec **whole = polygon(sym);
  setRingSeamWidth((*whole)->outline, 5);
  ASSERT_EQ(buildCutLine(whole, whole, 0, 0, 0), 1);

  PatRec **half = polygon(pts);  // its right half differs: the left one is unfolded
  setRingSeamWidth((*half)->outline, 5);
  nth((*half)->outline, 0)->flags2 |= kVFlag2MirrorEnd;
  nth((*half)->outline, 4)->flags2 |= kVFlag2MirrorEnd;
  Snapshot before;
  snapRing(before, (*half)->outline);
  gProgram = kProgramMarker;
  int r = buildCutLine(half, half, 0, 0, 0);
  gProgram = kProgramDesign;
  ASSERT_EQ(r, 1);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  Snapshot after;
  snapRing(after, (*half)->outline);
  EXPECT_TRUE(after == before);  // the outline itself is not folded
  VertexRec *a = (*whole)->cutLine, *b = (*half)->cutLine;
  ASSERT_EQ(countVertices(b), countVertices(a));
  EXPECT_GT(ringDoubleArea(b), 0);
  VertexRec *v = a;
  do {  // every corner of the direct cut line is a corner of the unfolded one
    double best = INFINITY;
    VertexRec *u = b;
    do {
      best = fmin(best, distSqDPt(u->pos, v->pos));
      u = u->next;
    } while (u != b);
    EXPECT_LT(best, 1e-12) << v->pos.x << "," << v->pos.y;
    v = v->next;
  } while (v != a);

  // In design the same marks change nothing: the whole outline is offset.
  ASSERT_EQ(buildCutLine(half, half, 0, 0, 0), 1);
  EXPECT_NEAR(rightOf(pts[3], pts[4], nth((*half)->cutLine, 3)->pos), 5, 1e-9);
}

// A cut line that cannot be rebuilt after an edit hides the seam (the old ring kept), keeps it stale so that it is
// tried again, and tells the user which pattern it was; the outline is untouched.
TEST_F(Seam, AFailedRebuildAfterAnEditIsReportedAndLeavesTheSeamStale) {
  PatRec **pat = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  appendPatName(pat, "Front");
  setRingSeamWidth((*pat)->outline, 4);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->status |= kStatusSeamShown;
  (*pat)->seamMode |= kSeamFollows;
  ASSERT_EQ(refreshCutLine(pat), 1);
  Snapshot before;
  snapRing(before, (*pat)->outline);
  alertLogClear();
  tbMemFailAfter(1, 0);
  VertexRec *oldCut = (*pat)->cutLine;
  EXPECT_EQ(updatePatAfterEdit(pat), 1);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*pat)->cutLine, oldCut);  // kept, stale, until a rebuild succeeds
  EXPECT_FALSE((*pat)->status & kStatusSeamShown);
  EXPECT_TRUE((*pat)->status & kStatusSeamStale);
  Snapshot after;
  snapRing(after, (*pat)->outline);
  EXPECT_TRUE(after == before);
  EXPECT_EQ(countErrorAlerts(47), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_NE(std::string((const char *)rec.text + 1, rec.text[0]).find("Front'"), std::string::npos);
  EXPECT_EQ(gMemFailed, 0);  // reported once, here
  // Shown again later, it is rebuilt.
  (*pat)->status |= kStatusSeamShown;
  updatePatAfterEdit(pat);
  EXPECT_NE((*pat)->cutLine, nullptr);
  alertLogClear();
}

}  // namespace
