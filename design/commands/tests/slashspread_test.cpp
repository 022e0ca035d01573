// Slash and spread on small rectangles: pivoting, parallel and shared-out openings, side 2 as
// the mirror image of side 1, kept slash lines, smoothing, graded sizes, and the recorder
// putting the document back when a spread fails; closing a spread again with codes 70 and 72;
// dialog 443's checks.
#include <math.h>

#include <algorithm>
#include <vector>

#include "design/commands/closespread.h"
#include "design/commands/slashspread.h"
#include "design/commands/tests/undofixture.h"
#include "design/tools/selection.h"
#include "services/ui/tests/dialogclicks.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "platform/toolbox/resources.h"

namespace {

using namespace undotest;

std::vector<DPoint> outlinePts(PatRec **pat) {
  std::vector<DPoint> out;
  VertexRec *v = (*pat)->outline;
  do {
    out.push_back(v->pos);
    v = v->next;
  } while (v != (*pat)->outline);
  return out;
}

double area(const std::vector<DPoint> &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const DPoint &u = p[i], &w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return fabs(a) / 2;
}

void extent(const std::vector<DPoint> &p, double *minX, double *maxX) {
  *minX = 1e300, *maxX = -1e300;
  for (const DPoint &q : p) *minX = std::min(*minX, q.x), *maxX = std::max(*maxX, q.x);
}

/* The points sorted, for comparing outlines whatever their first vertex and direction. */
std::vector<DPoint> sorted(std::vector<DPoint> p) {
  std::sort(p.begin(), p.end(), [](DPoint a, DPoint b) {
    if (fabs(a.x - b.x) > 1e-6) return a.x < b.x;
    return a.y < b.y - 1e-6;
  });
  return p;
}

class SpreadTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    gSpreadSide = 1;
    gAmountDivision = 0;
    gKeepSlashLines = 0;
    gEdgeSectionMode = 0;
    gOffsetDist = 0;
    gOffsetDist2 = 0;
  }
  void TearDown() override {
    gSpreadSide = 2;
    gKeepSlashLines = 0;
    gAmountDivision = 0;
    UndoTest::TearDown();
  }
  /* The rectangle 0..100 x 0..40: edge 0 the top (0,0)-(100,0), edge 2 the bottom. */
  PatRec **rect() { return addPat({{0, 0}, {100, 0}, {100, 40}, {0, 40}}, "rect"); }
  int32_t spread(PatRec **pat, long count, double a1, double a2, int32_t smooth1 = 0,
                 int32_t smooth2 = 0) {
    CmdArgsRec args = cmdArgs(smooth1);
    args.param = smooth2;
    args.pt1 = makeDPt((double)count, 0);
    args.pt3 = makeDPt(a1, a2);
    args.ref1 = (intptr_t)nthVertex(pat, 0)->outEdge;
    args.ref2 = (intptr_t)nthVertex(pat, 2)->outEdge;
    selectPat(pat, 1);
    return doUndoableCmd(kCodeSlashSpread, 1, 1, slashSpreadCallback, args);
  }
  /* A parallel spread of the rectangle by 10 at one slash, then a split line across the strip
     through its short edges at the fraction f of each (0.5 the middle); the edge to select. */
  EdgeRec *spreadAndSplitStrip(PatRec **p, double f) {
    EXPECT_EQ(spread(p, 1, 10, 10), 1);
    VertexRec *s = gSpreadJoinStart, *e = gSpreadJoinEnd;
    auto twin = [](VertexRec *v) {
      return hypot(v->next->pos.x - v->pos.x, v->next->pos.y - v->pos.y) <
                     hypot(v->prev->pos.x - v->pos.x, v->prev->pos.y - v->pos.y)
                 ? v->next
                 : v->prev;
    };
    VertexRec *s2 = twin(s), *e2 = twin(e);
    auto at = [f](VertexRec *a, VertexRec *b) {
      return makeDPt(a->pos.x + f * (b->pos.x - a->pos.x), a->pos.y + f * (b->pos.y - a->pos.y));
    };
    EdgeRec *edge1 = s2 == s->next ? s->outEdge : s->inEdge;
    EdgeRec *edge2 = e2 == e->next ? e->outEdge : e->inEdge;
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = at(s, s2);
    ((DPoint *)*h)[1] = at(e, e2);
    newPatSplit(2, h, edge1, edge2, 0.5, 0.5);
    DisposeHandle(h);
    EXPECT_TRUE(patHasSplit(p));
    deselectAll(doc(), 1);
    selectEdge(edge2, 1);
    return edge2;
  }
  void freshDoc() {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  int countPats() {
    int n = 0;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
    return n;
  }
};

// Amount 1 of 0 pivots: no vertex is doubled at the first edge, each slash opens by 15 at the
// second; equal amounts give parallel strips and the width grows by count x amount; shared out
// with count 4, 40 and 40 (8 cm) open each slash by 5 (1 cm).
TEST_F(SpreadTest, PivotingParallelAndSharedOutOpenings) {
  struct Case {
    const char *name;
    long count;
    double a1, a2;
    uint8_t division;
    long vertices;
    double width, area;
  } const aCase[] = {
      {"pivot", 2, 0, 15, 0, 4 + 2 * 3, -1, 4000 + 2 * 0.5 * 40 * 40 * (15.0 / 40)},
      {"parallel", 2, 5, 5, 0, 4 + 2 * 4, 110, 110 * 40},
      {"shared", 4, 40, 40, 1, 4 + 4 * 4, 120, 120 * 40},
  };
  for (const Case &c : aCase) {
    PatRec **p = rect();
    gAmountDivision = c.division;
    ASSERT_EQ(spread(p, c.count, c.a1, c.a2), 1) << c.name;
    std::vector<DPoint> pts = outlinePts(p);
    EXPECT_EQ((long)pts.size(), c.vertices) << c.name;
    EXPECT_NEAR(area(pts), c.area, 1e-6) << c.name;
    double lo = 0, hi = 0;
    extent(pts, &lo, &hi);
    if (c.width > 0) {
      EXPECT_NEAR(hi - lo, c.width, 1e-6) << c.name;
    }
    EXPECT_EQ((*p)->split, nullptr) << c.name;
    EXPECT_FALSE(ringCrossesItself((*p)->outline)) << c.name;
    EXPECT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(countVertices((*(*doc())->firstPat)->outline), 4) << c.name;
    freshDoc();
  }
}

// Side 2 mirrors, spreads and mirrors back: on a pattern symmetric about x = 50 the result is
// side 1's mirrored about that line.
TEST_F(SpreadTest, SideTwoIsTheMirrorImageOfSideOne) {
  for (double a1 : {0.0, 5.0}) {
    PatRec **p1 = rect();
    gSpreadSide = 1;
    ASSERT_EQ(spread(p1, 2, a1, 10), 1);
    std::vector<DPoint> one = outlinePts(p1);
    PatRec **p2 = rect();
    gSpreadSide = 2;
    ASSERT_EQ(spread(p2, 2, a1, 10), 1);
    EXPECT_EQ(gSpreadSide, 2) << "the setting is put back";
    std::vector<DPoint> two = outlinePts(p2);
    for (DPoint &q : one) q.x = 100 - q.x;
    ASSERT_EQ(one.size(), two.size());
    one = sorted(one);
    two = sorted(two);
    for (size_t i = 0; i < one.size(); i++) {
      EXPECT_NEAR(one[i].x, two[i].x, 1e-6) << a1 << " " << i;
      EXPECT_NEAR(one[i].y, two[i].y, 1e-6) << a1 << " " << i;
    }
  }
}

// Kept slash lines are two-point linked copies 2 cm (10 units) short of the outline.
TEST_F(SpreadTest, KeptSlashLinesStopShortOfTheOutline) {
  PatRec **p = rect();
  gKeepSlashLines = 1;
  ASSERT_EQ(spread(p, 2, 5, 5), 1);
  int lines = 0;
  for (PatRec **q = (*doc())->firstPat; q; q = (*q)->next) {
    if (q == p) continue;
    lines++;
    EXPECT_TRUE((*q)->attrs & kAttrLinkedCopy);
    EXPECT_EQ((*q)->parent, p);
    ASSERT_EQ(countVertices((*q)->outline), 2);
    VertexRec *a = (*q)->outline, *b = a->next;
    EXPECT_NEAR(fabs(a->pos.x - b->pos.x), 0, 1e-6) << "a vertical slash";
    EXPECT_NEAR(std::min(a->pos.y, b->pos.y), 10, 1e-6);
    EXPECT_NEAR(std::max(a->pos.y, b->pos.y), 30, 1e-6);
  }
  EXPECT_EQ(lines, 2);
}

// A smoothed first edge becomes one spline edge from its start to its end vertex, with the mean
// seam widths of the edges it replaced.
TEST_F(SpreadTest, SmoothingLeavesOneSplineEdgeWithTheMeanSeamWidths) {
  PatRec **p = rect();
  nthVertex(p, 0)->outEdge->ringSeamWidth = 3;
  VertexRec *topStart = nthVertex(p, 0), *topEnd = nthVertex(p, 1);
  ASSERT_EQ(spread(p, 2, 0, 15, 1, 0), 1);
  EdgeRec *e = topStart->outEdge;
  EXPECT_EQ(e->curveType, kCurveSpline);
  EXPECT_EQ(e->end, topEnd) << "one edge across the whole first edge";
  EXPECT_NEAR(e->ringSeamWidth, 3, 1e-9) << "every edge of the pivoted top had width 3";
}

// Every size opens alike: the graded outlines of a parallel spread are the base outline's
// widths plus the opening.
TEST_F(SpreadTest, GradedSizesOpenAlike) {
  PatRec **p = rect();
  gradeOver(p, {"S", "M", "L"});
  ASSERT_EQ(buildGradedBounds(p), 1);
  std::vector<double> before;
  for (GradedBoundRec **r = (*p)->gradedBounds; r; r = (*r)->next) {
    std::vector<DPoint> q;
    VertexRec *v = (*r)->outline;
    do q.push_back(v->pos), v = v->next;
    while (v != (*r)->outline);
    double lo, hi;
    extent(q, &lo, &hi);
    before.push_back(hi - lo);
  }
  ASSERT_EQ(spread(p, 2, 5, 5), 1);
  ASSERT_NE((*p)->gradedBounds, nullptr);
  size_t i = 0;
  for (GradedBoundRec **r = (*p)->gradedBounds; r; r = (*r)->next, i++) {
    std::vector<DPoint> q;
    VertexRec *v = (*r)->outline;
    do q.push_back(v->pos), v = v->next;
    while (v != (*r)->outline);
    double lo, hi;
    extent(q, &lo, &hi);
    ASSERT_LT(i, before.size());
    EXPECT_NEAR(hi - lo, before[i] + 10, 1e-6) << "size " << i;
  }
}

// An opening wider than the slash is long cannot be made: beep 100 and the recorder puts the
// document back; the retries never shrink the amount below half of it.
TEST_F(SpreadTest, AnImpossibleOpeningFailsAndChangesNothing) {
  PatRec **p = rect();
  const std::string was = serialise(doc());
  ASSERT_EQ(spread(p, 1, 0, 200), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSpreadFailed);
  EXPECT_EQ(serialise(doc()), was);
  EXPECT_EQ(gOffsetDist, 0) << "the working distance is put back";
}

// A parallel spread, then a split through the middle of the strip's two short edges and code
// 70, gives the rectangle back (where the part that was kept lies); a pivoting one with a split
// from the pivot to the middle of the opening and code 72 likewise.
TEST_F(SpreadTest, ClosingASpreadGivesTheOutlineBack) {
  for (bool pivot : {false, true}) {
    PatRec **p = rect();
    const std::vector<DPoint> original = sorted(outlinePts(p));
    ASSERT_EQ(spread(p, 1, pivot ? 0 : 10, 10), 1);
    VertexRec *s = gSpreadJoinStart, *e = gSpreadJoinEnd;
    ASSERT_NE(s, nullptr);
    /* The opening's far ends: the moved twins beside the ends that stayed. */
    auto twin = [](VertexRec *v) {
      return (v->next->pos.x - v->pos.x) * (v->next->pos.x - v->pos.x) +
                         (v->next->pos.y - v->pos.y) * (v->next->pos.y - v->pos.y) <
                     (v->prev->pos.x - v->pos.x) * (v->prev->pos.x - v->pos.x) +
                         (v->prev->pos.y - v->pos.y) * (v->prev->pos.y - v->pos.y)
                 ? v->next
                 : v->prev;
    };
    VertexRec *e2 = twin(e);
    DPoint mid2 = makeDPt((e->pos.x + e2->pos.x) / 2, (e->pos.y + e2->pos.y) / 2);
    DPoint mid1 = s->pos;
    EdgeRec *edge1 = s->outEdge;
    if (!pivot) {
      VertexRec *s2 = twin(s);
      mid1 = makeDPt((s->pos.x + s2->pos.x) / 2, (s->pos.y + s2->pos.y) / 2);
      edge1 = s2 == s->next ? s->outEdge : s->inEdge;
    }
    EdgeRec *edge2 = e2 == e->next ? e->outEdge : e->inEdge;
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = mid1;
    ((DPoint *)*h)[1] = mid2;
    newPatSplit(2, h, edge1, edge2, 0.5, 0.5);
    DisposeHandle(h);
    ASSERT_TRUE(patHasSplit(p));
    deselectAll(doc(), 1);
    ASSERT_EQ(selectEdge(edge2, 1), 1);
    ASSERT_EQ(doCloseSpreadCmd(pivot ? kCodeClosePivot : kCodeCloseParallel,
                               pivot ? kCloseKindPivot : kCloseKindParallel),
              1)
        << pivot;
    EXPECT_EQ(countPats(), 1);
    std::vector<DPoint> back = outlinePts((*doc())->firstPat);
    /* Collinear leftovers of the slash ends may stay on the edges: compare the corners. */
    std::vector<DPoint> corners;
    for (size_t i = 0; i < back.size(); i++) {
      const DPoint &a = back[(i + back.size() - 1) % back.size()], &b = back[i],
                   &c = back[(i + 1) % back.size()];
      if (fabs((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)) > 1e-6) corners.push_back(b);
    }
    /* The same rectangle, turned and moved with the part that was kept: its sides and
       diagonals. */
    ASSERT_EQ(corners.size(), original.size()) << pivot;
    std::vector<double> lengths;
    for (size_t i = 0; i < corners.size(); i++)
      for (size_t j = i + 1; j < corners.size(); j++)
        lengths.push_back(hypot(corners[i].x - corners[j].x, corners[i].y - corners[j].y));
    std::sort(lengths.begin(), lengths.end());
    const double d = hypot(100, 40);
    const std::vector<double> want = {40, 40, 100, 100, d, d};
    for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(lengths[i], want[i], 1e-6) << pivot << " " << i;
    EXPECT_NEAR(area(back), 4000, 1e-6) << pivot;
    freshDoc();
  }
}

// Parts that do not fit give message 29 (70) or 30 (72) and leave the document as it was; a
// pattern whose cut line does not follow its outline gives message 48.
TEST_F(SpreadTest, ClosingRefusalsChangeNothing) {
  keepMessagesLoaded(kMsgCloseParallelMisfit);
  struct Case {
    int32_t code, kind;
    double f;
    bool follows;
    short message;
  } const aCase[] = {
      {kCodeCloseParallel, kCloseKindParallel, 0.3, true, kMsgCloseParallelMisfit},
      {kCodeClosePivot, kCloseKindPivot, 0.3, true, kMsgClosePivotMisfit},
      {kCodeCloseParallel, kCloseKindParallel, 0.5, false, kMsgCloseNotCuttable},
  };
  for (const Case &c : aCase) {
    PatRec **p = rect();
    spreadAndSplitStrip(p, c.f);
    if (!c.follows) (*p)->seamMode &= (uint8_t)~kSeamFollows;
    const std::string was = serialise(doc());
    clearMessageLog();
    EXPECT_EQ(doCloseSpreadCmd(c.code, c.kind), 0) << c.message;
    EXPECT_EQ(gLastMessage, c.message);
    EXPECT_EQ(serialise(doc()), was) << c.message;
    EXPECT_EQ(gSpreadOpen, 0);
    freshDoc();
  }
}

// With a seam allowance the closed pattern's cut line is built again; another pattern at the
// head of the list keeps its own, untouched.
TEST_F(SpreadTest, ClosingRebuildsTheClosedPatternsCutLineOnly) {
  PatRec **p = rect();
  PatRec **other = addPat({{300, 0}, {340, 0}, {340, 40}, {300, 40}}, "other");
  for (PatRec **q : {p, other}) {
    VertexRec *v = (*q)->outline;
    do v->outEdge->ringSeamWidth = 5, v = v->next;
    while (v != (*q)->outline);
    (*q)->upkeep |= kUpkeepHasSeam;
    (*q)->status |= kStatusSeamShown;
    ASSERT_EQ(applyPatSeam(q, 0), 1) << (q == p ? "p" : "other");
    ASSERT_NE((*q)->cutLine, nullptr);
  }
  spreadAndSplitStrip(p, 0.5);
  ASSERT_EQ((*doc())->firstPat, other) << "the other pattern heads the list";
  auto record = [other] {
    return writeRecord([other](short ref) {
      Boolean skip = 1;
      return writePat(other, ref, &skip) != 0;
    });
  };
  const std::string otherWas = record();
  VertexRec *otherCut = (*other)->cutLine;
  deselectAll(doc(), 1);
  ASSERT_TRUE(patHasSplit(p));
  EdgeRec *e = (*p)->split->endEdge;
  selectEdge(e, 1);
  ASSERT_EQ(doCloseSpreadCmd(kCodeCloseParallel, kCloseKindParallel), 1);
  PatRec **closed = nullptr;
  for (PatRec **q = (*doc())->firstPat; q; q = (*q)->next)
    if (q != other) closed = q;
  ASSERT_NE(closed, nullptr);
  EXPECT_NE((*closed)->cutLine, nullptr);
  EXPECT_TRUE((*closed)->status & kStatusSeamShown);
  EXPECT_EQ((*other)->cutLine, otherCut) << "the other pattern's cut line was not rebuilt";
  EXPECT_EQ(record(), otherWas);
}

// Section mode 2 bounds the second edge between the verticals through the first edge's ends:
// on a trapezoid whose bottom is wider the slashes stay in the middle part of it, and the two
// bounding vertices go again afterwards; mode 1 (horizontals) meets nothing and beeps 101.
TEST_F(SpreadTest, TheSecondEdgesSectionBoundsTheSlashes) {
  struct Case {
    uint8_t mode;
    int32_t result;
    short beep;
  } const aCase[] = {{2, 1, 0}, {1, 0, kBeepSpreadSection}};
  for (const Case &c : aCase) {
    PatRec **p = addPat({{20, 0}, {80, 0}, {100, 40}, {0, 40}}, "trap");
    gEdgeSectionMode = c.mode;
    clearBeepLog();
    ASSERT_EQ(spread(p, 1, 5, 5), c.result) << (int)c.mode;
    gEdgeSectionMode = 0;
    if (!c.result) {
      EXPECT_EQ(gLastBeepMessage, c.beep);
      EXPECT_EQ(countVertices((*(*doc())->firstPat)->outline), 4) << "put back by the recorder";
      freshDoc();
      continue;
    }
    /* One slash from (50, 0) to the middle of the section, (50, 40): a vertical strip. */
    std::vector<DPoint> pts = outlinePts(p);
    EXPECT_EQ(pts.size(), 4u + 4u) << "the section's bounds are gone again";
    int onBottom = 0;
    for (const DPoint &q : pts) onBottom += fabs(q.y - 40) < 1e-9 && q.x > 20 && q.x < 80;
    EXPECT_EQ(onBottom, 2) << "the slash's two ends on the bottom, inside the section";
    EXPECT_NEAR(area(pts), 0.5 * (60 + 100) * 40 + 5 * 40, 1e-6);
    freshDoc();
  }
}


/* A click on a box of the spread dialog switches it once (before, the handler switched it
   back, so the smoothing and the kept slash lines could not be chosen). */
TEST_F(SpreadTest, AClickedSpreadBoxIsSwitchedOnce) {
  /* The spread dialog's resources in place of the fixture's, read once before the blocks are
     counted (what they load stays loaded). */
  disposePatDoc(gCurPatDoc);
  std::string source = readSource("strings.txt") + readSource("alerts.txt") + readSource("spreaddialogs.txt");
  useResources(source.c_str());
  gCurPatDoc = newPatDoc();
  escape();
  runSpreadDialog();
  disposePatDoc(gCurPatDoc);
  live = tbMemLiveBlocks();
  gCurPatDoc = newPatDoc();
  gSmoothEdge1 = 0;
  gSmoothEdge2 = 0;
  gKeepSlashLines = 0;
  click(kDlog, kSpreadDialogId, 23);  // keep the slash lines
  uitest::postKey('\r', 0x24);
  runSpreadDialog();
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(gKeepSlashLines, 1);
  EXPECT_EQ(gSmoothEdge1, 0);
}

}  // namespace
