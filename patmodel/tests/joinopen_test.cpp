/*
 * joinopen_test.cpp: joining open outlines, closing them, turning small pieces into inner points
 * and attaching loose annotations, as an import leaves its pieces. Joined rings are checked
 * against Clipper: one simple polygon of the original area.
 */
#include "docfixture.h"

#include <math.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <random>
#include <vector>

#include "annotfixture.h"
#include "geometry/boundcheck.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"
#include "patmodel/joinopen.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/ringutil.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

std::vector<DPoint> ringPoints(PatRec **p) {
  std::vector<DPoint> out;
  VertexRec *v = (*p)->outline;
  do {
    out.push_back(v->pos);
    v = v->next;
  } while (v != (*p)->outline);
  return out;
}

/* Clipper's view of a ring: the polygons that simplifying it gives, and its signed area. */
ClipperLib::Path toPath(const std::vector<DPoint> &pts) {
  ClipperLib::Path path;
  for (DPoint p : pts) path.push_back({(ClipperLib::cInt)llround(p.x * 1000), (ClipperLib::cInt)llround(p.y * 1000)});
  return path;
}

/* The ring is one simple polygon (Clipper finds nothing to split off) enclosing |area|. */
void expectSimpleWithArea(const std::vector<DPoint> &ring, double area) {
  ClipperLib::Paths simple;
  ClipperLib::SimplifyPolygon(toPath(ring), simple, ClipperLib::pftNonZero);
  ASSERT_EQ(simple.size(), 1u);
  double got = fabs(ClipperLib::Area(simple[0])) / 1e6;
  EXPECT_NEAR(got, fabs(area), 1e-6 * fabs(area) + 1e-6);
  EXPECT_NEAR(fabs(ClipperLib::Area(toPath(ring))) / 1e6, fabs(area), 1e-6 * fabs(area) + 1e-6);
}

int countPats() {
  int n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

bool hasGapEdge(PatRec **p) {
  VertexRec *v = (*p)->outline;
  do {
    if (v->outEdge->edgeFlags & kEdgeGap) return true;
    v = v->next;
  } while (v != (*p)->outline);
  return false;
}

}  // namespace

class JoinOpenTest : public DocTest {
 protected:
  /* An open piece through pts as an importer leaves it: unselected, marked for the orientation
     test. */
  PatRec **piece(const std::vector<DPoint> &pts) {
    PatRec **p = addPat(pts, true);
    (*p)->attrs |= kAttrTestOrient;
    return p;
  }
  static void selectAll() {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) selectPat(p, 1);
  }
};

// Ends 0.4 apart are joined with the importers' tolerance, 0.6 apart they are not; the end that
// meets another piece's end joins after that piece is turned round.
TEST_F(JoinOpenTest, EndsWithinTheToleranceJoin) {
  struct Case {
    double gap;
    bool reversed;  /* the second piece is drawn towards the joint */
    bool joins;
  };
  const Case cases[] = {{0.4, false, true}, {0.6, false, false}, {0.4, true, true},
                        {0.6, true, false}, {0.0, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << (c.reversed ? " reversed" : ""));
    /* Not marked for the orientation test, so that the joined ring keeps its direction. */
    PatRec **a = addPat({{0, 0}, {10, 0}}, true);
    std::vector<DPoint> second = {{10 + c.gap, 0}, {20, 5}, {30, 0}};
    if (c.reversed) std::reverse(second.begin(), second.end());
    addPat(second, true);
    int changed = 0;
    EXPECT_EQ(joinOpenPats(kJoinOpenTolSq, 0, &changed), c.joins ? 1 : 0);
    EXPECT_EQ(changed, c.joins ? 1 : 0);
    EXPECT_EQ(countPats(), c.joins ? 1 : 2);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    if (c.joins) {
      ASSERT_EQ((*gCurPatDoc)->firstPat, a);
      EXPECT_TRUE(checkBound((*a)->outline));
      EXPECT_TRUE((*a)->attrs & kAttrOpen);
      EXPECT_TRUE((*a)->outline->inEdge->edgeFlags & kEdgeGap);
      /* The joint lies on A's end; the rest of B follows in its own order. */
      std::vector<DPoint> want = {{0, 0}, {10, 0}, {20 - c.gap, 5}, {30 - c.gap, 0}};
      std::vector<DPoint> got = ringPoints(a);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); i++) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
      }
      VertexRec *v = (*a)->outline;
      do {
        EXPECT_EQ(v->owner, a);
        EXPECT_EQ(v->outEdge->owner, a);
        v = v->next;
      } while (v != (*a)->outline);
    }
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
  }
}

// A chain of three pieces closes into one counter-clockwise pattern without gap, open flag or
// dimensions, whose ring is simple and encloses the square.
TEST_F(JoinOpenTest, ChainOfThreeClosesIntoOnePattern) {
  PatRec **a = piece({{0, 0}, {0, 10}});        /* clockwise as drawn */
  piece({{0, 10}, {10, 10}});
  piece({{10, 10}, {10, 0}, {0.3, 0}});
  VertexRec *v0 = (*a)->outline;
  (*a)->dims = newDim(nullptr, v0, v0->next, 1, 0);
  int changed = 0;
  EXPECT_EQ(joinOpenPats(kJoinOpenTolSq, 0, &changed), 1);
  ASSERT_EQ(countPats(), 1);
  PatRec **p = (*gCurPatDoc)->firstPat;
  EXPECT_FALSE((*p)->attrs & kAttrOpen);
  EXPECT_FALSE(hasGapEdge(p));
  EXPECT_EQ((*p)->dims, nullptr);
  EXPECT_FALSE((*p)->attrs & kAttrTestOrient);
  EXPECT_GT(calcPatArea(p), 0);  /* made counter-clockwise */
  EXPECT_TRUE(checkBound((*p)->outline));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  expectSimpleWithArea(ringPoints(p), 100.0);
  /* The closed outline's region is its shape, so that pieces inside it are found. */
  EXPECT_TRUE(hitTestPat(5, 5, p));
  EXPECT_FALSE(hitTestPat(20, 5, p));
}

// A's grading stays at the joint and B's part follows it: B's rules become relative to its
// first vertex and are then carried by A's rule there.
TEST_F(JoinOpenTest, JoinKeepsTheFirstPiecesGradingAtTheJoint) {
  PatRec **a = piece({{0, 0}, {10, 0}});
  PatRec **b = piece({{10, 0}, {10, 10}, {20, 10}});
  getNthNode((*a)->outline, 1)->gRule = threeSizeRule(1, 0);
  getNthNode((*b)->outline, 0)->gRule = threeSizeRule(0, 1);
  getNthNode((*b)->outline, 1)->gRule = threeSizeRule(2, 2);
  ASSERT_EQ(buildGradedBounds(b), 1);
  int changed = 0;
  ASSERT_EQ(joinOpenPats(kJoinOpenTolSq, 0, &changed), 1);
  ASSERT_EQ(countPats(), 1);
  struct Want {
    double x, y;  /* size 2's delta; size 0 the opposite */
  };
  const Want want[] = {{0, 0}, {1, 0}, {3, 1}, {1, -1}};
  VertexRec *v = (*a)->outline;
  for (const Want &w : want) {
    DPoint d2 = v->gRule ? (*v->gRule)->deltas[2] : makeDPt(0, 0);
    DPoint d0 = v->gRule ? (*v->gRule)->deltas[0] : makeDPt(0, 0);
    EXPECT_NEAR(d2.x, w.x, 1e-9);
    EXPECT_NEAR(d2.y, w.y, 1e-9);
    EXPECT_NEAR(d0.x, -w.x, 1e-9);
    EXPECT_NEAR(d0.y, -w.y, 1e-9);
    v = v->next;
  }
  /* B had graded outlines, so the joined pattern has them. */
  EXPECT_NE((*a)->gradedBounds, nullptr);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// Property test against Clipper: a random star-shaped polygon cut into open pieces, listed in a
// random order and each drawn in a random direction, joins back into one closed simple ring of
// the polygon's area when every piece is selected (every pair is tried).
TEST_F(JoinOpenTest, RandomCutPolygonsJoinBackWhole) {
  std::mt19937 rng(61);
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    int n = 5 + (int)(rng() % 20);
    std::vector<DPoint> poly;
    for (int i = 0; i < n; i++) {
      double ang = 2 * M_PI * i / n, r = 40 + (double)(rng() % 600) / 10;
      poly.push_back(makeDPt(200 + r * cos(ang), 200 + r * sin(ang)));
    }
    std::vector<int> cuts;
    for (int i = 0; i < n; i++)
      if (rng() % 3 == 0) cuts.push_back(i);
    if (cuts.size() < 2) cuts = {0, n / 2};
    std::vector<std::vector<DPoint>> pieces;
    for (size_t k = 0; k < cuts.size(); k++) {
      int from = cuts[k], to = k + 1 < cuts.size() ? cuts[k + 1] : cuts[0] + n;
      std::vector<DPoint> pc;
      for (int i = from; i <= to; i++) pc.push_back(poly[(size_t)(i % n)]);
      if (rng() % 2) std::reverse(pc.begin(), pc.end());
      pieces.push_back(pc);
    }
    std::shuffle(pieces.begin(), pieces.end(), rng);
    for (const auto &pc : pieces) piece(pc);
    selectAll();
    int changed = 0;
    EXPECT_EQ(joinOpenPats(kJoinOpenTolSq, 1, &changed), 1);
    ASSERT_EQ(countPats(), 1);
    PatRec **p = (*gCurPatDoc)->firstPat;
    EXPECT_FALSE((*p)->attrs & kAttrOpen);
    EXPECT_FALSE(hasGapEdge(p));
    EXPECT_TRUE(checkBound((*p)->outline));
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    EXPECT_GT(calcPatArea(p), 0);
    /* The closing joint keeps both of its ends: one vertex more than the polygon. */
    EXPECT_EQ(countVertices((*p)->outline), n + 1);
    double area = fabs(ClipperLib::Area(toPath(poly))) / 1e6;
    expectSimpleWithArea(ringPoints(p), area);
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
  }
}

// With the only-selected flag an unselected piece is left out even where its end meets.
TEST_F(JoinOpenTest, OnlySelectedPiecesJoin) {
  piece({{0, 0}, {10, 0}});
  PatRec **b = piece({{10, 0}, {20, 0}});
  PatRec **c = piece({{20, 0}, {30, 0}});
  selectPat(b, 1);
  selectPat(c, 1);
  int changed = 0;
  EXPECT_EQ(joinOpenPats(kJoinOpenTolSq, 1, &changed), 1);
  EXPECT_EQ(countPats(), 2);  /* the unselected first piece stays apart */
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// Every allocation of a chain join may fail: each run ends consistent and without leaks.
TEST_F(JoinOpenTest, JoiningUnderAllocationFailures) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    piece({{0, 0}, {0, 10}});
    PatRec **b = piece({{0, 10}, {10, 10}});
    piece({{10, 10}, {10, 0}, {0, 0}});
    getNthNode((*b)->outline, 1)->gRule = threeSizeRule(1, 1);
    int changed = 0;
    int r = sweep.run([&] { return joinOpenPats(kJoinOpenTolSq, 0, &changed); });
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) EXPECT_TRUE(checkBound((*p)->outline));
    if (!sweep.fired()) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(countPats(), 1);
    }
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
    gMemFailed = 0;
  });
}

// A small piece inside a larger one becomes an inner point there and goes; one outside every
// piece, one too large and a selected pattern the user chose stay.
TEST_F(JoinOpenTest, SmallPiecesInsideBecomeInnerPoints) {
  PatRec **big = square(100);
  PatRec **drill = addPat({{40, 40}, {42, 40}, {42, 42}, {40, 42}});
  PatRec **outside = addPat({{140, 40}, {142, 40}, {142, 42}, {140, 42}});
  PatRec **inner = addPat({{60, 60}, {80, 60}, {80, 80}, {60, 80}});  /* 4 cm: not small */
  PatRec **chosen = addPat({{300, 0}, {400, 0}, {400, 100}, {300, 100}});
  selectPat(chosen, 1);
  (void)drill;
  long before = countVertices((*big)->innerPoints);
  EXPECT_EQ(convertSmallPiecesToPoints(1.0), 1);
  EXPECT_EQ(countPats(), 4);
  bool outsideStays = false, innerStays = false, chosenStays = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    outsideStays |= p == outside;
    innerStays |= p == inner;
    chosenStays |= p == chosen;
  }
  EXPECT_TRUE(outsideStays);
  EXPECT_TRUE(innerStays);
  EXPECT_TRUE(chosenStays);
  ASSERT_EQ(countVertices((*big)->innerPoints), before + 1);
  EXPECT_EQ((*big)->innerPoints->pos.x, 41);
  EXPECT_EQ((*big)->innerPoints->pos.y, 41);
  EXPECT_EQ((*big)->innerPoints->kind, kVertexInner);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// The point lands on the piece's own geometry when the piece carries a pending translation.
TEST_F(JoinOpenTest, SmallPieceIntoATranslatedPiece) {
  PatRec **big = square(100);
  setPatOffset(big, 200, 0);
  addPat({{240, 40}, {242, 40}, {242, 42}, {240, 42}});
  EXPECT_EQ(findLargestPatAt(nullptr, makeDPt(241, 41)), big);
  EXPECT_EQ(convertSmallPiecesToPoints(1.0), 1);
  EXPECT_EQ(countPats(), 1);
  ASSERT_NE((*big)->innerPoints, nullptr);
  EXPECT_EQ((*big)->innerPoints->pos.x, 41);
  EXPECT_EQ((*big)->innerPoints->pos.y, 41);
}

// Each annotation goes to the first closed piece that holds its centre, with the owned flag;
// one outside every piece, one on an open piece and one already attached stay as they were.
TEST_F(JoinOpenTest, AnnotationsAttachToThePieceHoldingTheirCentre) {
  PatRec **left = square(100);
  PatRec **right = addPat({{200, 0}, {300, 0}, {300, 100}, {200, 100}});
  addPat({{400, 0}, {500, 0}, {500, 100}}, true);
  AnnotRec *onRight = addTestAnnot("B", 240, 40);
  AnnotRec *onLeft = addTestAnnot("A", 20, 20);
  AnnotRec *nowhere = addTestAnnot("C", 150, 40);
  AnnotRec *onOpen = addTestAnnot("D", 460, 20);
  AnnotRec *already = addTestAnnot("E", 30, 60);
  ASSERT_EQ(attachAnnotToPat(already, right, 0), 1);
  EXPECT_EQ(attachAnnotsToPats(gCurPatDoc), 1);
  EXPECT_EQ(onLeft->owner, left);
  EXPECT_EQ(onRight->owner, right);
  EXPECT_FALSE(nowhere->flags & kAnnotAttached);
  EXPECT_FALSE(onOpen->flags & kAnnotAttached);
  EXPECT_EQ(already->owner, right);
  ASSERT_NE(findAnnotLink(onLeft), nullptr);
  EXPECT_EQ(findAnnotLink(onLeft)->linkFlags, kLinkOwned);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  EXPECT_EQ(attachAnnotsToPats(gCurPatDoc), 0);
}

// End to end: the open pieces of a drawn piece, a drill hole and two texts as an importer leaves
// them are tidied into one closed counter-clockwise pattern with an inner point and both texts.
TEST_F(JoinOpenTest, ImportedPiecesAreTidied) {
  piece({{0, 0}, {0, 60}});
  piece({{80, 0}, {0.2, 0.2}});
  piece({{0, 60}, {40, 80}, {80, 60}});
  piece({{80, 0}, {80, 60}});  /* drawn towards the joint: turned round */
  PatRec **drill = addPat({{39, 29}, {41, 29}, {41, 31}, {39, 31}});
  (*drill)->attrs |= kAttrTestOrient;
  AnnotRec *name = addTestAnnot("FRONT", 20, 20);
  AnnotRec *size = addTestAnnot("M", 50, 40);
  int changed = 0;
  EXPECT_EQ(joinOpenPats(kJoinOpenTolSq, 0, &changed), 1);
  /* The join selects what it joined; the importer clears the selection before the next step. */
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) deselectPat(q, 1);
  EXPECT_EQ(convertSmallPiecesToPoints(1.0), 1);
  EXPECT_EQ(attachAnnotsToPats(gCurPatDoc), 1);
  ASSERT_EQ(countPats(), 1);
  PatRec **p = (*gCurPatDoc)->firstPat;
  EXPECT_FALSE((*p)->attrs & kAttrOpen);
  EXPECT_GT(calcPatArea(p), 0);
  ASSERT_NE((*p)->innerPoints, nullptr);
  EXPECT_EQ((*p)->innerPoints->pos.x, 40);
  EXPECT_EQ((*p)->innerPoints->pos.y, 30);
  EXPECT_EQ(name->owner, p);
  EXPECT_EQ(size->owner, p);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  /* The last piece ends 0.2 above the start: the closing edge cuts a sliver of 80 x 0.2 / 2. */
  expectSimpleWithArea(ringPoints(p), 80.0 * 60 + 80.0 * 20 / 2 - 8.0);
}
