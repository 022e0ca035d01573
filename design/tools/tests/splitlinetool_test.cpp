// The cutting tools through posted clicks and keys in a real window, with the edit commands'
// undo recorder, vertex insertion and cut: refusals, where the end lands on an edge, the
// repeated click, Escape, tools 601 and 1201, and one undo step each.
#include "tooltest.h"

#include <math.h>

#include "design/commands/splitpat.h"
#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/commands/vertextools.h"
#include "design/tools/constraints.h"
#include "design/tools/splitlinetool.h"
#include "design/tools/toolentries.h"
#include "design/tools/tests/dochash.h"
#include "design/tools/tests/gradedfixture.h"
#include "patmodel/undo.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/groups.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"

namespace {

// The tests drive the whole cutting tool: a helper queues the clicks, and an Escape if asked, and
// then calls the tool, which works through the queue until the line is finished, refused or
// cancelled. The fixture plugs the real command, vertex insertion and cut routines into the tool's
// hooks, so the document really changes and undo can be tried. Most checks compare a document hash
// taken before the run with one taken after a refusal, an Escape or a single undo. Patterns are
// fetched from the document again after a run.
class SplitLineTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    // Set after the reset so that it stays in place; through it the tool's edits reach the undo
    // recorder that undoCmd relies on below.
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    gSplitToolHooks.insertVertexAtClick = insertVertexOnEdge;
    gSplitToolHooks.splitPatAlongSplit = splitPatAtSplit;
  }
  /* Every pattern gone, with the undo records that refer to them. */
  static void clearDoc() {
    // The undo list goes first, while the patterns its records refer to still exist.
    clearUndoList(gCurPatDoc);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
  }
  void TearDown() override {
    resetSplitToolHooks();
    resetToolEntries();
    ToolTest::TearDown();
  }
  /* A square of side 100 at (x, y), its region built, nothing selected. */
  PatRec **square(double x, double y) {
    // Edge 0 lies on the side y, edge 1 on x + 100, edge 2 on y + 100 and edge 3 on x; the start
    // and end checks below depend on this order.
    PatRec **p = addPat({{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}});
    makePatRgn(p);
    return p;
  }
  /* Posts the clicks (and a trailing Escape when escape is set), then runs the tool from p. */
  long run(DPoint p, const std::vector<DPoint> &clicks, int32_t variant = 1, bool escape = false) {
    // Everything is queued before the call because the tool does not return until it is done. Each
    // move goes ahead of its click so that the mouse is already at the point when the click is
    // read.
    for (DPoint c : clicks) {
      move(c);
      click(c);
    }
    // Ends a line that the clicks leave unfinished; without it the tool would still be waiting for
    // input after a refused point.
    if (escape) key(0x35, 0x1B);
    // Indexed by variant, so slot 0 is only a filler: 1 draws the split line, 2 also cuts, 3 cuts
    // and removes the new piece.
    static const int32_t codes[] = {0, kCodeSplitLine, kCodeSplitAndCut, kCodeSplitCutAway};
    return splitToolClick(p, variant, codes[variant]);
  }
  // Gives the points from the start of the line to its end, or an empty list when the pattern has
  // no split. The ring is circular, so the walk stops when it comes back to its head.
  static std::vector<DPoint> splitPts(PatRec **p) {
    std::vector<DPoint> out;
    if (!(*p)->split) return out;
    for (VertexRec *v = (*p)->split->ring;;) {
      out.push_back(v->pos);
      if ((v = v->next) == (*p)->split->ring) break;
    }
    return out;
  }
};

TEST_F(SplitLineTest, AFinishedLineBecomesTheSplitRecordAndIsOneUndoStep) {
  PatRec **p = square(20, 20);
  const uint64_t before = dochash::docHash();
  // Both ends fall on existing corners, so the ring holds just the start, (60, 70) and the end.
  EXPECT_EQ(run(makeDPt(20, 20), {makeDPt(60, 70), makeDPt(120, 120)}), 1);
  p = (*gCurPatDoc)->firstPat;
  std::vector<DPoint> pts = splitPts(p);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, 20);
  EXPECT_EQ(pts[2].x, 120);
  EXPECT_EQ(pts[2].y, 120);
  // The split keeps the edge that arrives at the start corner. The edge leaving (20, 20) ends at x
  // = 120 and would fail here.
  EXPECT_EQ((*p)->split->startEdge->end->pos.x, 20);
  EXPECT_EQ((*p)->split->endEdge->end->pos.y, 120);
  EXPECT_TRUE(patHasSplit(p));
  EXPECT_TRUE((*p)->status & kStatusSeamStale);
  EXPECT_EQ(state()->pointList, nullptr);
  EXPECT_EQ(patCount(), 1);
  // One undo has to bring back the earlier hash, so the tool may not leave several steps behind.
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
  EXPECT_EQ((*(*gCurPatDoc)->firstPat)->split, nullptr);
}

// The cases go from refusals of the first click, through the pattern's state, to refusals of a
// later point. The last two aim at the middles of the two edges that meet at the start corner,
// where the line would only run along the outline.
TEST_F(SplitLineTest, RefusalsBeepWithTheirExplanations) {
  struct Case {
    const char *what;
    void (*prepare)(PatRec **p);
    DPoint start;
    std::vector<DPoint> clicks;
    // Zero means that none is expected: the seam case explains itself by a message and the others
    // by a beep.
    short beep, message;
  } cases[] = {
      {"no outline under the first click", nullptr, {70, 70}, {}, kBeepSplitNoEdge, 0},
      {"locked", [](PatRec **p) { (*p)->attrs |= kAttrLocked; }, {20, 20}, {}, kBeepSplitLocked, 0},
      {"linked copy", [](PatRec **p) { (*p)->attrs |= kAttrLinkedCopy; }, {20, 20}, {},
       kBeepSplitLinkedCopy, 0},
      {"open outline", [](PatRec **p) { (*p)->attrs |= kAttrOpen; }, {20, 20}, {}, kBeepSplitOpen, 0},
      {"cut line not following", [](PatRec **p) { (*p)->seamMode &= (uint8_t)~kSeamFollows; },
       {20, 20}, {}, 0, kMsgSplitNotEligible},
      {"a point outside the pattern", nullptr, {20, 20}, {{300, 300}}, kBeepSplitOutside, 0},
      {"a vertex of another pattern", nullptr, {20, 20}, {{200, 20}}, kBeepSplitOutside, 0},
      {"straight on to the start vertex's next edge", nullptr, {20, 20}, {{70, 20}},
       kBeepSplitOwnEdge, 0},
      {"back on the start vertex's own edge", nullptr, {20, 20}, {{20, 70}}, kBeepSplitOwnEdge, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = square(20, 20);
    // Supplies the foreign corner at (200, 20); it lies clear of the first square, which ends at x
    // = 120.
    square(200, 20);
    if (k.prepare) k.prepare(p);
    clearBeepLog();
    clearMessageLog();
    // Taken after prepare, so only changes made by the tool count.
    const uint64_t before = dochash::docHash();
    EXPECT_EQ(run(k.start, k.clicks, 1, true), 0);
    EXPECT_EQ(gLastBeepMessage, k.beep);
    EXPECT_EQ(gLastMessage, k.message);
    EXPECT_EQ(dochash::docHash(), before);
    clearDoc();
    FlushEvents(everyEvent, 0);  /* what a refusal before the line left unread */
  }
}

// The hidden flag on the head of the split's ring is what decides between refusing and replacing.
TEST_F(SplitLineTest, AnExistingSplitLineRefusesAndAHiddenOneIsReplaced) {
  PatRec **p = square(20, 20);
  EXPECT_EQ(run(makeDPt(20, 20), {makeDPt(60, 70), makeDPt(120, 120)}), 1);
  p = (*gCurPatDoc)->firstPat;
  clearBeepLog();
  EXPECT_EQ(run(makeDPt(120, 20), {makeDPt(60, 40), makeDPt(20, 120)}, 1, true), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSplitExists);
  p = (*gCurPatDoc)->firstPat;
  (*p)->split->ring->flags |= kVFlagHidden;
  EXPECT_EQ(run(makeDPt(120, 20), {makeDPt(60, 40), makeDPt(20, 120)}), 1);
  p = (*gCurPatDoc)->firstPat;
  std::vector<DPoint> pts = splitPts(p);
  ASSERT_EQ(pts.size(), 3u);
  // The old line began at x = 20, so 120 proves that the new one took its place.
  EXPECT_EQ(pts[0].x, 120);
}

TEST_F(SplitLineTest, AnEndOnAnEdgeLandsOnTheEdgeAndARepeatedClickIsIgnored) {
  /* Snapping off: the end click two pixels inside the right edge lands on it. */
  PatRec **p = square(20, 20);
  const DPoint nearEdge = besides(makeDPt(120, 83), -2, 0);
  EXPECT_EQ(run(makeDPt(20, 20), {makeDPt(60, 70), makeDPt(60, 70), nearEdge}), 1);
  p = (*gCurPatDoc)->firstPat;
  std::vector<DPoint> pts = splitPts(p);
  ASSERT_EQ(pts.size(), 3u);  /* the second click on (60, 70) added nothing */
  EXPECT_DOUBLE_EQ(pts[2].x, 120);
  // One unit of slack admits both a straight projection, y = 83, and the line from (60, 70)
  // carried on to the edge, about 83.45.
  EXPECT_NEAR(pts[2].y, 83, 1.0);
  EXPECT_EQ(vertexCount(p), 5);  /* a vertex was inserted at the end */
  EXPECT_EQ((*p)->split->endEdge->end->pos.x, 120);
}

// Mode 0 is the horizontal snap. The end is compared with the point before it and not with 53, so
// the check holds whatever height the snap gave the inner point.
TEST_F(SplitLineTest, WithAHorizontalSnapTheEndIsTheSnapLinesCrossing) {
  PatRec **p = square(20, 20);
  state()->snapMode = 0;
  /* From the left edge to an inner point, then towards the right edge; the band runs along
     the horizontal through the last point, whatever the mouse's height. */
  EXPECT_EQ(run(makeDPt(20, 50), {makeDPt(60, 53), makeDPt(119, 62)}), 1);
  p = (*gCurPatDoc)->firstPat;
  std::vector<DPoint> pts = splitPts(p);
  ASSERT_GE(pts.size(), 3u);
  const DPoint last = pts.back(), prev = pts[pts.size() - 2];
  EXPECT_DOUBLE_EQ(last.x, 120);
  EXPECT_NEAR(last.y, prev.y, 1e-9);
}

// The start lies in the middle of an edge, where there is no corner to use, so cancelling must
// also leave no inserted vertex behind: the count stays at 4.
TEST_F(SplitLineTest, EscapeAfterAStartOnAnEdgeLeavesTheDocumentAsItWas) {
  PatRec **p = square(20, 20);
  const uint64_t before = dochash::docHash();
  const long vertices = vertexCount(p);
  EXPECT_EQ(run(makeDPt(70, 20), {makeDPt(60, 70)}, 1, true), 0);
  p = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(dochash::docHash(), before);
  EXPECT_EQ(vertexCount(p), vertices);
  EXPECT_EQ((*p)->split, nullptr);
  EXPECT_EQ(state()->pointList, nullptr);
}

TEST_F(SplitLineTest, EscapeLeavesTheGradedOutlinesAsTheyWere) {
  PatRec **p = square(20, 20);
  // The offset depends on both vertex and size, so mixed-up corners would show: vertex 3 at size 4
  // moves by (3, 0.5), and size 2 does not move.
  ASSERT_EQ(gradePat(p, [](int v, int s) { return makeDPt(0.5 * v * (s - 2), 0.25 * (s - 2)); }), 1);
  auto graded = [](PatRec **q) {
    std::vector<DPoint> out;
    for (GradedBoundRec **g = (*q)->gradedBounds; g; g = (*g)->next)
      for (VertexRec *v = (*g)->outline;;) {
        out.push_back(v->pos);
        if ((v = v->next) == (*g)->outline) break;
      }
    return out;
  };
  const std::vector<DPoint> before = graded(p);
  // Four corners in each of four graded outlines; the check also keeps the comparison below from
  // passing on empty lists.
  ASSERT_EQ(before.size(), 16u);
  const uint64_t hash = dochash::docHash();
  EXPECT_EQ(run(makeDPt(70, 20), {makeDPt(60, 70)}, 1, true), 0);
  p = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(dochash::docHash(), hash);
  const std::vector<DPoint> after = graded(p);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++) {
    EXPECT_NEAR(after[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(after[i].y, before[i].y, 1e-9);
  }
}

// Both ends lie inside edges, so one undo has to take back the inserted vertices, the cut and the
// change to the group together.
TEST_F(SplitLineTest, Tool601CutsInTwoAndTheNewPieceJoinsTheGroup) {
  PatRec **p = square(20, 20);
  PatRec **q = square(300, 20);
  const int32_t id = (*p)->id;
  (*p)->groupNext = q;
  (*q)->groupNext = p;
  const uint64_t before = dochash::docHash();
  EXPECT_EQ(run(makeDPt(70, 20), {makeDPt(70, 120)}, 2), 1);
  EXPECT_EQ(patCount(), 3);
  PatRec **piece = (*gCurPatDoc)->firstPat;
  ASSERT_NE((*piece)->id, id);
  // The cut pattern is found by its id, since the new piece now heads the list.
  PatRec **cut = findPatByID(id, gCurPatDoc);
  ASSERT_NE(cut, nullptr);
  EXPECT_NE((*piece)->groupNext, nullptr);
  bool inRing = false;
  for (PatRec **g = (*cut)->groupNext; g && g != cut; g = (*g)->groupNext) inRing |= g == piece;
  EXPECT_TRUE(inRing);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(patCount(), 2);
  EXPECT_EQ(dochash::docHash(), before);
}

TEST_F(SplitLineTest, Tool1201DeletesTheNewPieceAndSelectsTheCutOne) {
  PatRec **p = square(20, 20);
  const int32_t id = (*p)->id;
  const uint64_t before = dochash::docHash();
  EXPECT_EQ(run(makeDPt(70, 20), {makeDPt(70, 120)}, 3), 1);
  EXPECT_EQ(patCount(), 1);
  p = (*gCurPatDoc)->firstPat;
  EXPECT_EQ((*p)->id, id);
  EXPECT_TRUE((*p)->status & kStatusSel1);
  // The two inserted ends bring the square to 6 vertices, so fewer than that shows the outline was
  // really cut.
  EXPECT_LT(vertexCount(p), 6);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
}

}  // namespace
