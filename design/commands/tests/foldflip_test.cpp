// Folding a pattern at its split line and back, the fold line from two picks (through two
// vertices, or midway between two points), and the flip, mirror and unfold tools: what each
// does to the outline, the inner points and the groups, their refusals, and that one Undo
// gives back the saved bytes.
#include "undofixture.h"

#include <math.h>

#include <algorithm>

#include "design/commands/flipcmds.h"
#include "design/commands/foldcmds.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "patmodel/groups.h"
#include "patmodel/innerpts.h"
#include "patmodel/outlinerun.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/ui/messages.h"

namespace {

using namespace undotest;

using Pts = std::vector<std::pair<double, double>>;

/* The outline's points in document coordinates, sorted: rings compared whatever their start. */
Pts sortedRing(PatRec **p) {
  Pts a;
  const VertexRec *v = (*p)->outline;
  do {
    a.push_back({v->pos.x + (*p)->pendingOffset.x, v->pos.y + (*p)->pendingOffset.y});
    v = v->next;
  } while (v != (*p)->outline);
  std::sort(a.begin(), a.end());
  return a;
}

/* The outline in ring order from its first vertex. */
Pts ringOrder(PatRec **p) {
  Pts a;
  const VertexRec *v = (*p)->outline;
  do {
    a.push_back({v->pos.x, v->pos.y});
    v = v->next;
  } while (v != (*p)->outline);
  return a;
}

Pts innerPts(PatRec **p) {
  Pts a;
  VertexRec *v = (*p)->innerPoints;
  if (!v) return a;
  do {
    a.push_back({v->pos.x, v->pos.y});
    v = v->next;
  } while (v != (*p)->innerPoints);
  return a;
}

int patCount(PatDoc **doc) {
  int n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

int groupSize(PatRec **p) {
  if (!(*p)->groupNext) return 1;
  int n = 0;
  PatRec **g = p;
  do {
    n++;
    g = (*g)->groupNext;
  } while (g && g != p && n < 20);
  return n;
}

class FoldFlipTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    keepMessagesLoaded(kMsgFoldNotAllowed);
    (*(*doc())->state)->zoom = 1.0;  /* the pick distance is a few model units */
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    UndoTest::TearDown();
  }
  /* The rectangle 0..10 x 0..4 with vertices halfway along the bottom and the top, split from
     (5, 4) down to (5, 0); an inner point in each half. */
  PatRec **halvedRect() {
    PatRec **p = addPat({{0, 0}, {5, 0}, {10, 0}, {10, 4}, {5, 4}, {0, 4}}, "R");
    addSplitLine(p, {{5, 4}, {5, 0}}, 3, 0);
    addPatPoint(2, 2, p);
    addPatPoint(8, 1, p);
    deselectPat(p, 1);
    return p;
  }
  void select(PatRec **p) {
    selectWhole(p);
    invalSelSummary();
  }
  /* A second pick for the tools that wait for one (y below the menu bar). */
  static void postPick(double x, double y) { uitest::postDown(uitest::pt((int)y, (int)x)); }
};

/* ---------------------------------------------------------------- folding */

TEST_F(FoldFlipTest, FoldingTwiceGivesBackTheOutlineAndTheInnerPoints) {
  PatRec **p = halvedRect();
  const Pts outline = sortedRing(p), inner = innerPts(p);
  select(p);
  const std::string before = serialise(doc());
  ASSERT_EQ(doFoldAtSplit(), 1);
  EXPECT_TRUE((*p)->attrs & kAttrSplitApplied);
  /* The run from the line's first end forward to its last lies mirrored on the other half. */
  EXPECT_EQ(ringOrder(p), (Pts{{5, 4}, {10, 4}, {10, 0}, {5, 0}, {10, 0}, {10, 4}}));
  /* The inner point in the mirrored half went along and is marked; the other stays. */
  for (VertexRec *q : {(*p)->innerPoints, (*p)->innerPoints->next})
    EXPECT_EQ((q->flags2 & kVFlag2FoldMirrored) != 0, q->pos.y == 2) << q->pos.x << ", " << q->pos.y;
  Pts folded = innerPts(p);
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(folded, (Pts{{8, 1}, {8, 2}}));
  EXPECT_TRUE(checkPatDoc(doc()));
  /* Selecting the pattern selects every inner point: the fold back still moves only the
     point the fold moved. */
  select(p);
  ASSERT_EQ(doFoldAtSplit(), 1);
  EXPECT_FALSE((*p)->attrs & kAttrSplitApplied);
  EXPECT_EQ(sortedRing(p), outline);
  EXPECT_EQ(innerPts(p), inner);
  for (VertexRec *q : {(*p)->innerPoints, (*p)->innerPoints->next})
    EXPECT_FALSE(q->flags2 & kVFlag2FoldMirrored);
  EXPECT_TRUE(checkPatDoc(doc()));
  /* Two commands, two Undos back to the bytes before the first fold. */
  ASSERT_EQ(undoCmd(doc()), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(FoldFlipTest, FoldRefusalsChangeNothing) {
  /* The split's ends inside edges: not outline vertices. */
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 4}, {0, 4}});
  addSplitLine(p, {{5, 4}, {5, 0}}, 2, 0);
  select(p);
  const std::string before = serialise(doc());
  clearBeepLog();
  EXPECT_EQ(doFoldAtSplit(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepFoldNoEnds);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  /* A pattern whose cut line does not follow its outline may not be folded. */
  (*p)->seamMode &= (uint8_t)~kSeamFollows;
  clearMessageLog();
  EXPECT_EQ(doFoldAtSplit(), 0);
  EXPECT_EQ(gLastMessage, kMsgFoldNotAllowed);
  (*p)->seamMode |= kSeamFollows;
  /* Without a split nothing is said. */
  disposePatSplit((*p)->split);
  (*p)->split = nullptr;
  clearBeepLog();
  EXPECT_EQ(doFoldAtSplit(), 0);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(list()->count, 0);
}

TEST_F(FoldFlipTest, BisectorOfPointsOnTheSidesFoldsAtTheMiddleWithTwoNewVertices) {
  /* Picked points lie well beyond the pick distance of each other. */
  PatRec **p = addPat({{0, 0}, {100, 0}, {100, 20}, {100, 40}, {0, 40}, {0, 20}});
  addPatPoint(20, 30, p);
  deselectPat(p, 1);
  const std::string before = serialise(doc());
  startFoldLinePick(kModeFoldBisector);
  EXPECT_EQ((*(*doc())->state)->editMode, kModeFoldBisector);
  postPick(100, 20);
  clearBeepLog();
  ASSERT_EQ(pickFoldLineVertices(Point{20, 0}, makeDPt(0, 20), 0, kModeFoldBisector), 1)
      << "beep " << gLastBeepMessage;
  EXPECT_EQ((*(*doc())->state)->editMode, 0);
  ASSERT_TRUE(patHasSplit(p));
  EXPECT_EQ(countVertices((*p)->outline), 8);
  EXPECT_TRUE((*p)->attrs & kAttrSplitApplied);
  /* The fold line is x = 50 from one new vertex to the other; the left half lies on the right. */
  const VertexRec *r = (*p)->split->ring;
  EXPECT_EQ(r->pos.x, 50);
  EXPECT_EQ(r->prev->pos.x, 50);
  EXPECT_EQ(fabs(r->pos.y - r->prev->pos.y), 40);
  for (const auto &q : sortedRing(p)) EXPECT_GE(q.first, 50) << q.first << ", " << q.second;
  EXPECT_EQ(innerPts(p), (Pts{{80, 30}}));
  EXPECT_TRUE(checkPatDoc(doc()));
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(FoldFlipTest, FoldLineThroughTwoVerticesAndTheBisectorThatMeetsTheOutlineOnce) {
  /* Mode 76 through the middle vertices of the top and the bottom (clicks in the window, below
     the menu bar). */
  PatRec **p = addPat({{0, 100}, {50, 100}, {100, 100}, {100, 140}, {50, 140}, {0, 140}});
  deselectPat(p, 1);
  postPick(50, 100);
  clearBeepLog();
  ASSERT_EQ(pickFoldLineVertices(Point{140, 50}, makeDPt(50, 140), 0, kModeFoldThroughVertices), 1)
      << "beep " << gLastBeepMessage;
  EXPECT_EQ(countVertices((*p)->outline), 6);
  for (const auto &q : sortedRing(p)) EXPECT_GE(q.first, 50);
  EXPECT_TRUE(checkPatDoc(doc()));

  /* A triangle whose apex (250, 50) is all that the line y = 50, midway between (250, 30)
     and (250, 70), meets: no fold line, no change, nothing recorded. */
  PatRec **t = addPat({{200, 0}, {300, 0}, {250, 50}}, "T");
  addPatPoint(250, 30, t);
  addPatPoint(250, 70, t);
  deselectPat(t, 1);
  const std::string before = serialise(doc());
  const long records = list()->count;
  postPick(250, 70);
  EXPECT_EQ(pickFoldLineVertices(Point{30, 250}, makeDPt(250, 30), 0, kModeFoldBisector), 0);
  t = (*doc())->firstPat;  /* the recorder put the pattern back from its snapshot */
  EXPECT_FALSE(patHasSplit(t));
  EXPECT_EQ(list()->count, records);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(FoldFlipTest, PickRefusals) {
  /* Shapes well apart (the pick distance is 6 units) and below the menu bar, where the second
     clicks go. */
  PatRec **p = addPat({{0, 100}, {100, 100}, {100, 140}, {0, 140}}, "P");
  addPatPoint(50, 120, p);
  PatRec **o = square(200, 100, 100, "O");
  PatRec **s = square(400, 100, 100, "S");
  addSplitLine(s, {{450, 200}, {450, 100}}, 2, 0);
  PatRec **op = square(600, 100, 100, "Open");
  (*op)->attrs |= kAttrOpen;
  PatRec **lc = square(800, 100, 100, "Copy");
  ASSERT_EQ(linkChildPat(lc, o, 0, 0), 1);
  for (PatRec **q : {p, o, s, op, lc}) deselectPat(q, 1);
  struct Case {
    const char *name;
    int32_t mode;
    DPoint first;
    bool second;  /* a second click is waited for */
    DPoint then;
    short beep;
    bool modeStays;
  };
  const Case cases[] = {
      {"nothing under the first pick", 77, {50, 300}, false, {}, kBeepFoldNothing, false},
      {"inner point first through vertices", 76, {50, 120}, false, {}, kBeepFoldInnerFirst, false},
      {"already split", 77, {400, 100}, false, {}, kBeepFoldHasSplit, true},
      {"open outline", 77, {600, 100}, false, {}, kBeepFoldOpen, true},
      {"linked copy", 77, {800, 100}, false, {}, kBeepFoldLinkedCopy, true},
      {"the same point twice", 77, {0, 100}, true, {0, 100}, kBeepFoldSamePoint, false},
      {"nothing under the second pick", 77, {0, 100}, true, {50, 300}, kBeepFoldSamePoint, false},
      {"inner point second through vertices", 76, {0, 100}, true, {50, 120}, kBeepFoldNothing, false},
      {"another pattern", 77, {0, 100}, true, {200, 100}, kBeepFoldOtherPattern, false},
      {"no second click", 77, {0, 100}, false, {}, kBeepFoldSamePoint, false},
  };
  const std::string before = serialise(doc());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    (*(*doc())->state)->editMode = c.mode;
    clearBeepLog();
    if (c.second) postPick(c.then.x, c.then.y);
    EXPECT_EQ(pickFoldLineVertices(Point{0, 0}, c.first, 0, c.mode), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ((*(*doc())->state)->editMode, c.modeStays ? c.mode : 0);
    FlushEvents(everyEvent, 0);
  }
  (*(*doc())->state)->editMode = 0;
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(FoldFlipTest, FoldCommandUnderFailingMemoryLeavesTheDocumentAsItWas) {
  gQuietAlerts = 1;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    PatRec **p = addPat({{0, 0}, {100, 0}, {100, 20}, {100, 40}, {0, 40}, {0, 20}});
    addPatPoint(20, 30, p);
    deselectPat(p, 1);
    const std::string before = serialise(doc());
    postPick(100, 20);
    long ok = sweep.run([&] {
      return pickFoldLineVertices(Point{20, 0}, makeDPt(0, 20), 0, kModeFoldBisector);
    });
    FlushEvents(everyEvent, 0);
    gMemFailed = 0;
    expectCommandWholeOrNothing(sweep, ok, doc(), before);
  });
  gQuietAlerts = 0;
}

/* ---------------------------------------------------------------- flip and mirror */

TEST_F(FoldFlipTest, FlippingOneGroupMemberMirrorsTheWholeGroupAboutItsBounds) {
  PatRec **a = square(0, 0, 10, "A");
  PatRec **b = addPat({{20, 0}, {30, 0}, {30, 5}, {20, 10}}, "B");
  setPatOffset(b, 5, 0);  /* drawn at 25..35: the group spans 0..35 */
  group({a, b});
  const std::string before = serialise(doc());
  ASSERT_EQ(doFlipTool(makeDPt(0, 5), kFlipLeftRight), 1);
  /* About x = 17.5: a lands on 25..35, b's right-angled side on 0. */
  EXPECT_EQ(sortedRing(a), (Pts{{25, 0}, {25, 10}, {35, 0}, {35, 10}}));
  EXPECT_EQ(sortedRing(b), (Pts{{0, 0}, {0, 5}, {10, 0}, {10, 10}}));
  EXPECT_TRUE(checkPatDoc(doc()));
  EXPECT_TRUE(checkGroupRings());
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");

  /* Top to bottom, alone: about its own middle. */
  PatRec **c = addPat({{50, 0}, {60, 0}, {50, 6}}, "C");
  ASSERT_EQ(doFlipTool(makeDPt(50, 3), kFlipTopBottom), 1);
  EXPECT_EQ(sortedRing(c), (Pts{{50, 0}, {50, 6}, {60, 6}}));
  clearBeepLog();
  EXPECT_EQ(doFlipTool(makeDPt(200, 200), kFlipLeftRight), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepFlipNoPat);
  (*c)->attrs |= kAttrLocked;
  EXPECT_EQ(doFlipTool(makeDPt(50, 3), kFlipLeftRight), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepFlipHidden);
}

TEST_F(FoldFlipTest, MirrorAcrossAnEdgeLandsBeyondItsLine) {
  struct Case {
    const char *name;
    std::vector<DPoint> outline;
    int edge;      /* the clicked edge runs from vertex edge to the next */
    DPoint click;
  };
  const Case cases[] = {
      {"horizontal", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, 2, {50, 40}},
      {"vertical", {{0, 0}, {100, 0}, {100, 40}, {30, 60}}, 1, {100, 20}},
      {"slanted", {{0, 0}, {80, 0}, {120, 60}, {0, 30}}, 1, {100, 30}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    while ((*doc())->firstPat) deletePat((*doc())->firstPat, 1);
    PatRec **p = addPat(c.outline);
    setPatOffset(p, 3, -2);  /* the tool works on the drawn place */
    std::vector<DPoint> drawn;
    for (DPoint q : c.outline) drawn.push_back(makeDPt(q.x + 3, q.y - 2));
    double a, b, l;
    ASSERT_EQ(normLineFromPts(drawn[(size_t)c.edge], drawn[(size_t)(c.edge + 1) % drawn.size()], &a, &b, &l), 1);
    Pts want;
    for (DPoint q : drawn) {
      double x, y;
      reflectPtInLineEq(q.x, q.y, a, b, l, &x, &y);
      want.push_back({x, y});
    }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(doMirrorTool(makeDPt(c.click.x + 3, c.click.y - 2)), 1);
    const Pts got = sortedRing(p);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
    }
    /* Every point of the mirror image lies on the far side of the line (or on it). */
    for (const auto &q : got) EXPECT_LE(a * q.first + b * q.second + l, 1e-9);
    EXPECT_TRUE(checkPatDoc(doc()));
  }
  clearBeepLog();
  EXPECT_EQ(doMirrorTool(makeDPt(300, 300)), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepFlipNoEdge);
}

/* ---------------------------------------------------------------- unfold */

TEST_F(FoldFlipTest, UnfoldedGroupedHalfStaysInTheGroupAndKeepsItsGradingKind) {
  for (bool graded : {false, true}) {
    SCOPED_TRACE(graded ? "graded" : "ungraded");
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    PatRec **half = addPat({{0, 0}, {50, 0}, {50, 40}, {0, 40}}, "Half");
    PatRec **other = square(200, 0, 40, "Other");
    group({half, other});
    if (graded) {
      gradeOver(half, {"S", "M", "L"});
      ASSERT_EQ(buildGradedBounds(half), 1);
    }
    const std::string before = serialise(doc());
    ASSERT_EQ(doUnfoldTool(makeDPt(50, 20)), 1);
    ASSERT_EQ(patCount(doc()), 2);
    PatRec **whole = (*doc())->firstPat;
    EXPECT_EQ(sortedRing(whole), (Pts{{0, 0}, {0, 40}, {50, 0}, {50, 40}, {100, 0}, {100, 40}}))
        << "the half and its mirror image across x = 50";
    EXPECT_EQ(groupSize(whole), 2);
    EXPECT_TRUE(isSameGroup(whole, other, 0));
    EXPECT_EQ((*whole)->gradedBounds != nullptr, graded);
    EXPECT_TRUE(checkGroupRings());
    EXPECT_TRUE(checkPatDoc(doc()));
    ASSERT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  }
}

TEST_F(FoldFlipTest, UnfoldRefusals) {
  PatRec **p = addPat({{0, 0}, {50, 0}, {50, 40}, {0, 40}}, "Half");
  deselectPat(p, 1);
  struct Case {
    const char *name;
    void (*set)(PatRec **);
    short beep;
    short message;
  };
  const Case cases[] = {
      {"hidden", [](PatRec **q) { (*q)->attrs |= kAttrLocked; }, kBeepFlipHidden, 0},
      {"linked copy", [](PatRec **q) { (*q)->attrs |= kAttrLinkedCopy; }, kBeepFlipLinkedCopy, 0},
      {"open", [](PatRec **q) { (*q)->attrs |= kAttrOpen; }, kBeepFlipOpen, 0},
      {"may not be cut", [](PatRec **q) { (*q)->seamMode &= (uint8_t)~kSeamFollows; }, 0,
       kMsgUnfoldNotAllowed},
      {"split", [](PatRec **q) { addSplitLine(q, {{20, 40}, {20, 0}}, 2, 0); }, kBeepFlipHasSplit, 0},
  };
  const uint8_t attrs = (*p)->attrs, seamMode = (*p)->seamMode;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.set(p);
    clearBeepLog();
    clearMessageLog();
    EXPECT_EQ(doUnfoldTool(makeDPt(50, 20)), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    if (c.message) {
      EXPECT_EQ(gLastMessage, c.message);
    }
    (*p)->attrs = attrs;
    (*p)->seamMode = seamMode;
  }
  clearBeepLog();
  EXPECT_EQ(doUnfoldTool(makeDPt(500, 500)), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepFlipBadEdge);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(patCount(doc()), 1);
}

}  // namespace
