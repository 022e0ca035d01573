// Tests of edge picking for the curve-copy and edge-chain tools and of the pattern made from a
// picked chain: the join kinds, shift runs, gap marks, the refusals by beep, the pick loop's keys,
// and the new outline's corners, gaps and copied inner points, each command undone against the
// document written before it.
#include "undofixture.h"

#include <math.h>

#include "design/commands/edgechainpat.h"
#include "design/commands/edgepick.h"
#include "design/commands/runsplines.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edgeproject.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "output/images/imagedup.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patwalk.h"

using namespace undotest;
using uitest::postDown;
using uitest::postKey;
using uitest::pt;

namespace {

// The two modifier values are passed to pick() and posted with clicks: Shift picks a run of edges,
// Option marks the picked edge as a gap.
constexpr short kShift = 0x0200, kOption = 0x0800;

class EdgePickTest : public UndoTest {
 protected:
  // At zoom 1 a window pixel and a model unit are the same size, and winPt() depends on that when
  // it turns model points into clicks. The base class has to run first, because st() reaches the
  // state through the document.
  void SetUp() override {
    UndoTest::SetUp();
    st()->zoom = 1.0;
    st()->snapMode = 64;
  }
  // Runs after every test, including those that made no chain or have already released theirs, so
  // both calls must bear having nothing left to release.
  void TearDown() override {
    freeWork();
    endEdgePick();
    UndoTest::TearDown();
  }
  DocStateRec *st() { return *(*doc())->state; }
  /* Picking as mode 73 would, without the loop: the state and the work blocks made. */
  void startChain() {
    st()->editMode = kModeEdgeChain;
    // A fatal assertion inside a helper leaves the helper but not the test that called it, so when
    // the allocation fails the work arrays stay null.
    ASSERT_EQ(allocEdgePicks(), 1);
    // Each array has room for the largest chain and is indexed by pick number, so work.kind[i]
    // belongs to pickedEdge(i).
    work.x = (double *)NewPtrClear(kMaxEdgePicks * sizeof(double));
    work.y = (double *)NewPtrClear(kMaxEdgePicks * sizeof(double));
    work.kind = (int32_t *)NewPtrClear(kMaxEdgePicks * sizeof(int32_t));
    // The flags are set afresh for each chain: addChainEdgePick gets them by address and may
    // change them, and a gap flag left by one chain would falsify the next.
    flags = ChainFlags{-1, 0, 0};
  }
  // Setting the pointers back to null makes a second call do nothing. Tests that build several
  // chains call this between them, and TearDown calls it once more.
  void freeWork() {
    if (work.x) DisposePtr((Ptr)work.x);
    if (work.y) DisposePtr((Ptr)work.y);
    if (work.kind) DisposePtr((Ptr)work.kind);
    work = ChainWork{nullptr, nullptr, nullptr};
  }
  /* The first pick of the loop (no join), then each further one through addChainEdgePick. */
  int pick(EdgeRec *e, short mods = 0) {
    // The first edge has nothing to join, so it is pushed directly and answers 0. Later picks hand
    // on the answer of addChainEdgePick: 1 when the chain has closed, 0 when it stays open or the
    // pick was refused.
    if (pickedEdgeCount() == 0) {
      pushEdgePick(mods, e, 0, 0, 0, &work);
      return 0;
    }
    return addChainEdgePick(mods, e, &work, &flags);
  }
  // Edge n leaves vertex n. On square(0, 0, 40) edge 0 lies on y = 0, edge 1 on x = 40, edge 2 on
  // y = 40, and edge 3 runs back along x = 0 to (0, 0).
  static EdgeRec *edge(PatRec **pat, int n) { return nthVertex(pat, n)->outEdge; }
  static std::vector<DPoint> outlineOf(PatRec **pat) {
    std::vector<DPoint> v;
    // nextVertex() gives null after the last vertex, which ends this loop. Loops that follow
    // v->next instead go round a ring and must stop on meeting the first vertex again.
    for (VertexRec *p = (*pat)->outline; p; p = nextVertex(p, pat)) v.push_back(p->pos);
    return v;
  }
  // Compares with a tolerance because a corner of a new outline may be a computed crossing of two
  // edges and not a copied vertex.
  static bool hasPt(const std::vector<DPoint> &v, double x, double y) {
    for (DPoint p : v)
      if (fabs(p.x - x) < 1e-6 && fabs(p.y - y) < 1e-6) return true;
    return false;
  }
  /* The window point of a model point at zoom 1. */
  static Point winPt(double x, double y) { return pt((int)lround(y), (int)lround(x)); }
  // kind[i] says how pick i joins the pick before it. kind[0] joins the first edge to the last
  // one, so it is known only when the chain closes.
  ChainWork work = {nullptr, nullptr, nullptr};
  ChainFlags flags = {-1, 0, 0};
};

// Each new edge starts where the previous one ends: edge 1 starts at (40, 0), the end of edge 0.
// Edge 3 ends at (0, 0), where edge 0 starts, and that closes the chain.
TEST_F(EdgePickTest, RectangleClosesOnTheFourthPickWithStartOnEndJoins) {
  PatRec **sq = square(0, 0, 40);
  startChain();
  EXPECT_EQ(pick(edge(sq, 0)), 0);
  EXPECT_EQ(pick(edge(sq, 1)), 0);
  EXPECT_EQ(pick(edge(sq, 2)), 0);
  EXPECT_EQ(pick(edge(sq, 3)), 1) << "the fourth edge closes the chain";
  for (int i = 0; i < 4; i++) EXPECT_EQ(work.kind[i], kJoinStartOnEnd) << i;
  EXPECT_EQ(pickedEdgeCount(), 4);
  EXPECT_EQ(gBeepCount, 0);
}

// Going round backwards, the new edge's end meets the start of the edge before it: edge 2 ends at
// (0, 40), where edge 3 starts. Closing gives kind[0] the same join.
TEST_F(EdgePickTest, ReversedPickingJoinsEndOnStart) {
  PatRec **sq = square(0, 0, 40);
  startChain();
  pick(edge(sq, 3));
  pick(edge(sq, 2));
  pick(edge(sq, 1));
  EXPECT_EQ(pick(edge(sq, 0)), 1);
  for (int i = 0; i < 4; i++) EXPECT_EQ(work.kind[i], kJoinEndOnStart) << i;
}

TEST_F(EdgePickTest, ShiftRunAddsTheEdgesBetween) {
  PatRec **hex = addPat({{0, 0}, {20, 0}, {30, 10}, {20, 20}, {0, 20}, {-10, 10}});
  startChain();
  pick(edge(hex, 0));
  // Edge 3, from (20, 20) to (0, 20), does not touch edge 0. With Shift the edges 1 and 2 are put
  // in before it, making four picks in outline order; edges 4 and 5 are still wanted, so the
  // answer is 0.
  EXPECT_EQ(pick(edge(hex, 3), kShift), 0);
  ASSERT_EQ(pickedEdgeCount(), 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(pickedEdge(i), edge(hex, i)) << i;
}

TEST_F(EdgePickTest, RefusalsBeepByCause) {
  /* A non-joining edge of the same pattern. */
  {
    PatRec **hex = addPat({{0, 0}, {20, 0}, {30, 10}, {20, 20}, {0, 20}, {-10, 10}});
    startChain();
    pick(edge(hex, 0));
    clearBeepLog();
    // Edge 0 lies on y = 0 and edge 3 on y = 20, so they neither share a vertex nor cross. Without
    // Shift the pick is refused and the chain keeps its one edge.
    EXPECT_EQ(pick(edge(hex, 3)), 0);
    EXPECT_EQ(gLastBeepMessage, 95);
    EXPECT_EQ(pickedEdgeCount(), 1);
    freeWork();
    endEdgePick();
  }
  /* Another size list. */
  {
    PatRec **a = square(0, 0, 40);
    PatRec **b = square(40, 0, 40);
    // The two edges do meet at (40, 0), so the join itself is good, and grading b alone leaves the
    // size lists as the cause of the refusal.
    gradeOver(b, {"S", "M", "L"});
    startChain();
    pick(edge(a, 0));
    clearBeepLog();
    EXPECT_EQ(pick(edge(b, 3)), 0) << "b's left edge ends at a's corner (40, 0)";
    EXPECT_EQ(gLastBeepMessage, 89);
    freeWork();
    endEdgePick();
  }
  /* The seam on the other side. */
  {
    // Placed at x = 200, away from the patterns of the blocks above, which are still in the
    // document. The picked edges meet at (240, 0), so again the join is not what is refused.
    PatRec **a = square(200, 0, 40);
    PatRec **b = square(240, 0, 40);
    edge(a, 0)->ringSeamWidth = 1;
    edge(b, 3)->ringSeamWidth = 1;
    (*b)->seamMode |= kSeamExchanged;
    startChain();
    pick(edge(a, 0));
    // The seam side is set by hand, since the first pick goes through pushEdgePick, which is not
    // given the flags.
    flags.seamSide = 2;
    clearBeepLog();
    EXPECT_EQ(pick(edge(b, 3)), 0);
    EXPECT_EQ(gLastBeepMessage, 96);
  }
}

TEST_F(EdgePickTest, GapMarksInTwoRunsAreRefusedAndTheChainStaysOpen) {
  PatRec **sq = square(0, 0, 40);
  startChain();
  // Round the closed chain the picks alternate gap, edge, gap, edge, which makes two separate gap
  // runs. Unlike a pick that does not join, the fourth edge is kept although the chain is not
  // accepted as closed.
  pick(edge(sq, 0), kOption);
  pick(edge(sq, 1));
  pick(edge(sq, 2), kOption);
  clearBeepLog();
  EXPECT_EQ(pick(edge(sq, 3)), 0);
  EXPECT_EQ(gLastBeepMessage, 98);
  EXPECT_EQ(pickedEdgeCount(), 4) << "the chain stays open with its edges";
}

TEST_F(EdgePickTest, AllGapChainIsRefusedWhenItCloses) {
  PatRec **sq = square(0, 0, 40);
  startChain();
  // With every edge marked as a gap no edge would be left to draw. This has the same beep as two
  // gap runs, and asking checkChainGaps directly gives the same refusal.
  for (int i = 0; i < 3; i++) pick(edge(sq, i), kOption);
  clearBeepLog();
  EXPECT_EQ(pick(edge(sq, 3), kOption), 0);
  EXPECT_EQ(gLastBeepMessage, 98);
  int32_t gap = 0;
  EXPECT_EQ(checkChainGaps(&gap), 0);
}

TEST_F(EdgePickTest, ToolLoopBuildsThePatternAndUndoRemovesIt) {
  PatRec **sq = square(0, 0, 40);
  const std::string before = serialise(doc());
  st()->tool = 14;
  startEdgeChainPick();
  // The clicks are queued before the tool starts, because doEdgePickTool takes them from the event
  // queue itself. The first click, on edge 0, is not queued but passed as its argument.
  postDown(winPt(40, 20));  /* edge 1 at x = 40 */
  postDown(winPt(80, 20));  /* beside every edge: beep 94, picking goes on */
  postDown(winPt(20, 40));  /* edge 2 at y = 40 */
  postDown(winPt(0, 20));   /* edge 3 at x = 0 */
  clearBeepLog();
  EXPECT_EQ(doEdgePickTool(DPoint{20, 0}, 0), 1);
  // The log keeps the last message, so finding 94 here also shows that the two picks after the
  // stray click and the building of the pattern gave no other beep.
  EXPECT_EQ(gLastBeepMessage, 94);
  // A new pattern goes to the front of the document's list, so a first pattern other than the
  // source shows that one was made.
  PatRec **p = (*doc())->firstPat;
  ASSERT_NE(p, sq);
  EXPECT_EQ(countVertices((*p)->outline), 4);
  auto pts = outlineOf(p);
  for (DPoint c : {DPoint{0, 0}, DPoint{40, 0}, DPoint{40, 40}, DPoint{0, 40}})
    EXPECT_TRUE(hasPt(pts, c.x, c.y)) << c.x << "," << c.y;
  EXPECT_EQ(st()->editMode, 0);
  EXPECT_EQ(pickedEdgeCount(), 0);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(EdgePickTest, BackspaceAfterARunRemovesItsLastEdgeOnly) {
  // The hexagon is large enough for each posted click to fall on the middle of one edge, for
  // example (75, 15) between (60, 0) and (90, 30).
  PatRec **hex = addPat({{0, 0}, {60, 0}, {90, 30}, {60, 60}, {0, 60}, {-30, 30}});
  st()->tool = 14;
  startEdgeChainPick();
  postDown(winPt(75, 15), kShift);  /* edge 1, the next edge: a single pick */
  postDown(winPt(30, 60), kShift);  /* edge 3 (top) by a run: adds 2 and 3 */
  // The chain holds edges 0, 1, 2 and 3 at this point. Had Backspace taken the whole run, edge 3
  // would next be tried against edge 1, which it does not touch, and the pick would beep.
  postKey(8, 0x33);                 /* removes edge 3 only */
  postDown(winPt(30, 60));          /* edge 3 joins edge 2 again */
  postDown(winPt(-15, 45));         /* edge 4 */
  postDown(winPt(-15, 15));         /* edge 5 closes with edge 0 */
  clearBeepLog();
  EXPECT_EQ(doEdgePickTool(DPoint{30, 0}, 0), 1);
  EXPECT_EQ(gBeepCount, 0) << "edge 3 joined edge 2: the run lost only its last edge";
  PatRec **p = (*doc())->firstPat;
  ASSERT_NE(p, hex);
  EXPECT_EQ(countVertices((*p)->outline), 6);
}

TEST_F(EdgePickTest, EscapeLeavesWithoutACommand) {
  square(0, 0, 40);
  const long records = list()->count;
  startEdgeChainPick();
  // Edge 2 does not join edge 0, so this pick cannot advance the chain, and the loop is still
  // running when Escape arrives.
  postDown(winPt(20, 40));
  postKey(27, 0x35);
  EXPECT_EQ(doEdgePickTool(DPoint{20, 0}, 0), 0);
  EXPECT_EQ(list()->count, records);
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(EdgePickTest, CurveCopyClickBesideAllEdgesEndsWithoutACommand) {
  square(0, 0, 40);
  const long records = list()->count;
  startCurveCopyTool(13);
  EXPECT_EQ(st()->editMode, kModeCurveCopy1);
  // In curve copying a click beside all edges ends the picking, whereas the edge chain beeps and
  // goes on. Here it comes before any target was picked, so there is nothing to record.
  postDown(winPt(100, 100));
  EXPECT_EQ(doEdgePickTool(DPoint{20, 0}, 0), 0);
  EXPECT_EQ(list()->count, records);
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(EdgePickTest, OverlappingRectanglesGiveSharedVerticesAndCrossings) {
  PatRec **a = square(0, 0, 20);                                  /* (0,0)-(20,20) */
  PatRec **b = addPat({{10, 10}, {30, 10}, {30, 30}, {10, 30}});  /* (10,10)-(30,30) */
  startChain();
  pick(edge(a, 1));                       /* (20,0)-(20,20) */
  EXPECT_EQ(pick(edge(a, 2)), 0);         /* (20,20)-(0,20): kind 1 */
  EXPECT_EQ(pick(edge(b, 3)), 0);         /* (10,30)-(10,10): crosses at (10,20) */
  EXPECT_EQ(work.kind[2], kJoinCross);
  EXPECT_EQ(pick(edge(b, 0)), 1);         /* (10,10)-(30,10); closes, crossing (20,10) */
  EXPECT_EQ(work.kind[0], kJoinCross);
  // The edges are cut at their crossings: the one from (20, 0) to (20, 20) keeps its part from
  // (20, 10) on. What results is the overlap of the two squares, 10 units on a side.
  ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, flags.seamSide, flags.gapFlag,
                                 flags.altGrading), 1);
  PatRec **p = (*doc())->firstPat;
  auto pts = outlineOf(p);
  ASSERT_EQ(pts.size(), 4u);
  for (DPoint c : {DPoint{20, 10}, DPoint{20, 20}, DPoint{10, 20}, DPoint{10, 10}})
    EXPECT_TRUE(hasPt(pts, c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(EdgePickTest, TwoNeighbouringGapsGiveAnOpenPatternStartingAfterTheGap) {
  PatRec **sq = square(0, 0, 40);
  startChain();
  pick(edge(sq, 0));
  pick(edge(sq, 1), kOption);
  pick(edge(sq, 2), kOption);
  ASSERT_EQ(pick(edge(sq, 3)), 1);
  EXPECT_EQ(flags.gapFlag, 1);
  // The gap edges 1 and 2 become one gap from (40, 0) to (0, 40), and the corner (40, 40) between
  // them is dropped, which leaves three vertices.
  ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, flags.seamSide, flags.gapFlag,
                                 flags.altGrading), 1);
  PatRec **p = (*doc())->firstPat;
  EXPECT_TRUE((*p)->attrs & kAttrOpen);
  EXPECT_EQ(countVertices((*p)->outline), 3);
  int gaps = 0;
  VertexRec *v = (*p)->outline;
  // The ring of next pointers is closed even in an open pattern and contains the gap edge, so the
  // walk ends on coming back to the first vertex.
  do {
    if (v->outEdge->edgeFlags & kEdgeGap) gaps++;
    v = v->next;
  } while (v != (*p)->outline);
  EXPECT_EQ(gaps, 1);
  EXPECT_TRUE((*p)->outline->inEdge->edgeFlags & kEdgeGap) << "the outline starts after the gap";
}

TEST_F(EdgePickTest, InnerPointsAreCopiedWithTool1401Only) {
  PatRec **sq = square(0, 0, 40);
  addPatPoint(20, 20, sq);
  for (int32_t tool : {14, 1401}) {
    st()->tool = tool;
    startChain();
    for (int i = 0; i < 3; i++) pick(edge(sq, i));
    ASSERT_EQ(pick(edge(sq, 3)), 1);
    ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, -1, 0, 0), 1);
    PatRec **p = (*doc())->firstPat;
    int inner = 0;
    // The reference point is in the same list as the inner points, so it has to be left out of the
    // count.
    for (VertexRec *q = firstPatPoint(p); q; q = nextPatPoint(q, p))
      if (q != (*p)->refPoint) inner++;
    EXPECT_EQ(inner, tool == 1401 ? 1 : 0) << tool;
    // startChain() overwrites the pointers in work, so the arrays of this pass must be released
    // before the next one.
    freeWork();
    endEdgePick();
  }
}

TEST_F(EdgePickTest, Tool1401CopiesTheAttachmentsThatLieInTheNewPattern) {
  PatRec **sq = square(0, 0, 40, "sq");
  PatRec **inside = square(10, 10, 10, "copy"), **outside = square(100, 0, 10, "far copy");
  ASSERT_EQ(linkChildPat(inside, sq, kLinkOwned, 2), 1);
  ASSERT_EQ(linkChildPat(outside, sq, 0, 0), 1);
  AnnotRec *note = addAnnot("N", 12, 12);
  ImageObjRec *image = addImage("i.png", 5, 5);
  ASSERT_EQ(attachAnnotToPat(note, sq, kLinkOwned), 1);
  ASSERT_EQ(attachImageToPat(image, sq, 0), 1);
  for (PatRec **q : {inside, outside}) makePatRgn(q);
  // The hook is global, so the former one is kept and put back after the pattern is made.
  int (*savedDup)(ImageObjRec *) = gDuplicateImageObjHook;
  gDuplicateImageObjHook = duplicateImageObj;
  st()->tool = 1401;
  startChain();
  for (int i = 0; i < 3; i++) pick(edge(sq, i));
  ASSERT_EQ(pick(edge(sq, 3)), 1);
  // Taken before the command, so that an id given out during it is at least this number.
  const int32_t nextId = (*doc())->nextPatId;
  ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, -1, 0, 0), 1);
  gDuplicateImageObjHook = savedDup;
  PatRec **p = nullptr;
  // The copied child enters the list as well, so the first pattern need not be the new outline.
  // The search looks for a pattern other than the source that has linked copies.
  for (PatRec **q = (*doc())->firstPat; q; q = (*q)->next)
    if (q != sq && (*q)->copyLinks) p = q;
  ASSERT_NE(p, nullptr);
  /* One copy (the one inside), one annotation and one image, with their links' flags. */
  ASSERT_NE((*p)->copyLinks, nullptr);
  // The copy at 10 to 20 lies inside the outline of 0 to 40 and the one at x = 100 does not, so a
  // single link is expected.
  EXPECT_EQ((*p)->copyLinks->next, nullptr);
  PatRec **dup = (PatRec **)(*p)->copyLinks->object;
  EXPECT_EQ((*dup)->parent, p);
  EXPECT_EQ((*p)->copyLinks->linkFlags, kLinkOwned);
  EXPECT_EQ((*p)->copyLinks->linkFlags2, 2);
  EXPECT_GE((*dup)->id, nextId) << "a fresh id";
  EXPECT_STREQ((*dup)->name, "copy 2");
  ASSERT_NE((*p)->annotLinks, nullptr);
  EXPECT_NE((*p)->annotLinks->object, (void *)note);
  EXPECT_EQ(((AnnotRec *)(*p)->annotLinks->object)->owner, p);
  EXPECT_EQ((*p)->annotLinks->linkFlags, kLinkOwned);
  ASSERT_NE((*p)->imageLinks, nullptr);
  EXPECT_NE((*p)->imageLinks->object, (void *)image);
  /* The sources stay where they were. */
  EXPECT_EQ((*inside)->parent, sq);
  EXPECT_EQ(note->owner, sq);
  EXPECT_EQ(image->owner, sq);
  EXPECT_EQ(danglingRefs(doc()), "");
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(EdgePickTest, StrayNotchDirectionsTurnInsideUnlessTagged) {
  PatRec **p = addPat({{0, 0}, {20, 0}, {40, 0}, {40, 40}, {20, 40}, {0, 40}});
  VertexRec *bottom = nthVertex(p, 1), *top = nthVertex(p, 4);
  ASSERT_EQ(makeNotchVertex(bottom, 1), 1);
  ASSERT_EQ(makeNotchVertex(top, 1), 1);
  /* Both pointing out of the piece; the top one tagged as pointing out on purpose. */
  *bottom->dirPoint = makeDPt(20, -5);
  *top->dirPoint = makeDPt(20, 45);
  EXPECT_EQ(isNotchDirOutside(bottom), 1);
  // The tag spares the notch for one pass: fixStrayNotchDirs clears it as it goes by, so the
  // second call turns this notch and the third finds nothing to do.
  top->flags |= kVFlagRunMark;
  EXPECT_EQ(fixStrayNotchDirs(p), 1);
  EXPECT_EQ(isNotchDirOutside(bottom), 0);
  EXPECT_NEAR(bottom->dirPoint->x, 20, 1e-9);
  // Turning about the vertex mirrors the point through it: (20, -5) about (20, 0) becomes (20, 5).
  EXPECT_NEAR(bottom->dirPoint->y, 5, 1e-9) << "turned about the vertex";
  EXPECT_EQ(top->dirPoint->y, 45) << "the tagged notch keeps its direction";
  EXPECT_FALSE(top->flags & kVFlagRunMark);
  EXPECT_EQ(fixStrayNotchDirs(p), 1) << "untagged now, it is turned too";
  EXPECT_EQ(fixStrayNotchDirs(p), 0);
  /* An open outline has no outside. */
  *bottom->dirPoint = makeDPt(20, -5);
  (*p)->attrs |= kAttrOpen;
  EXPECT_EQ(isNotchDirOutside(bottom), 0);
  (*p)->attrs &= (uint8_t)~kAttrOpen;
}

TEST_F(EdgePickTest, SplinePickedAgainstItsDirectionIsCopiedReversed) {
  PatRec **pat = addPat({{0, 0}, {40, 0}, {40, 40}, {20, 50}, {0, 40}});
  // The run from (40, 40) to (0, 40) becomes one spline edge. Its middle vertex (20, 50) turns
  // into a node of the curve, so the outline drops from five vertices to four.
  ASSERT_EQ(convertRunToSpline(nthVertex(pat, 2), nthVertex(pat, 4)), 1);
  ASSERT_EQ(countVertices((*pat)->outline), 4);
  EdgeRec *curve = nthVertex(pat, 2)->outEdge;
  ASSERT_EQ(curve->curveType, kCurveSpline);
  startChain();
  // Picking edges 3, 2, 1, 0 goes round against the outline, so the new pattern passes the curve
  // from (0, 40) to (40, 40) and its nodes have to be in the opposite order.
  pick(edge(pat, 3));
  pick(edge(pat, 2));
  pick(edge(pat, 1));
  ASSERT_EQ(pick(edge(pat, 0)), 1);
  ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, -1, 0, 0), 1);
  PatRec **p = (*doc())->firstPat;
  int splines = 0;
  VertexRec *v = (*p)->outline;
  do {
    EdgeRec *e = v->outEdge;
    if (e->curveType == kCurveSpline) {
      splines++;
      const DPoint *nodes = (const DPoint *)*e->spline->nodes;
      // The last node is at index count - 2, the same bound the curve copy test uses to go through
      // the nodes.
      const long last = e->spline->count - 2;
      EXPECT_TRUE(isNearDPt(nodes[0], e->start->pos, 1e-6)) << "the copy starts at its start vertex";
      EXPECT_TRUE(isNearDPt(nodes[last], e->end->pos, 1e-6)) << "and ends at its end vertex";
      double dx, dy, t;
      DPoint foot;
      EXPECT_TRUE(projectPtOnEdge(DPoint{20, 50}, e, &dx, &dy, &t));
      foot = DPoint{dx, dy};
      EXPECT_LT(fabs(foot.y - 50), 0.5) << "the curve still passes the node (20, 50)";
    }
    v = v->next;
  } while (v != (*p)->outline);
  EXPECT_EQ(splines, 1);
}

TEST_F(EdgePickTest, Tool1401CopiesADartWhosePointsAllLieInTheNewOutline) {
  PatRec **pat = addPat({{0, 0}, {20, 0}, {25, 0}, {30, 0}, {50, 0}, {50, 50}, {0, 50}});
  VertexRec *tip = addPatPoint(25, 20, pat);
  ASSERT_NE(tip, nullptr);
  ASSERT_EQ(addDart(tip, nthVertex(pat, 2), nthVertex(pat, 1), nthVertex(pat, 3), pat), 1);
  markDartVertices((*pat)->darts);
  st()->tool = 1401;
  startChain();
  pick(edge(pat, 0));
  // Edge 6 touches edge 0 at (0, 0), yet the run goes forward through edges 1 to 5 first. It
  // thereby takes in the dart's outline points (20, 0), (25, 0) and (30, 0).
  ASSERT_EQ(pick(edge(pat, 6), kShift), 1) << "the run closes the chain";
  ASSERT_EQ(makePatFromEdgeChain(work.x, work.y, work.kind, -1, 0, 0), 1);
  PatRec **p = (*doc())->firstPat;
  ASSERT_NE(p, pat);
  DartRec *d = (*p)->darts;
  ASSERT_NE(d, nullptr) << "the dart came along";
  // The dart's points must belong to the new pattern; sharing the source's vertices would give the
  // right positions but the wrong owner.
  EXPECT_EQ(d->tip->owner, p);
  EXPECT_TRUE(isNearDPt(d->tip->pos, DPoint{25, 20}, 1e-9));
  EXPECT_TRUE(isNearDPt(d->mid->pos, DPoint{25, 0}, 1e-9));
  EXPECT_EQ(d->mid->owner, p);
}

TEST_F(EdgePickTest, CurveCopyLoopCopiesTheTemplateOntoThePickedEdges) {
  PatRec **src = addPat({{0, 0}, {20, -5}, {40, 0}, {40, 20}, {0, 20}});
  ASSERT_EQ(convertRunToSpline(nthVertex(src, 0), nthVertex(src, 2)), 1);
  PatRec **dst = square(0, 100, 40);
  const std::string before = serialise(doc());
  startCurveCopyTool(13);
  postDown(winPt(20, 100));   /* the target: dst's top edge */
  postDown(winPt(300, 300));  /* beside every edge: done */
  clearQuestionLog();
  // The argument is the click on the template, at its node (20, -5). The queued clicks then name
  // the target and end the picking.
  EXPECT_EQ(doEdgePickTool(DPoint{20, -5}, 0), 1);
  EXPECT_EQ(gQuestionCount, 0) << "equal chords ask nothing";
  EdgeRec *top = (*dst)->outline->outEdge;
  ASSERT_EQ(top->curveType, kCurveSpline);
  const DPoint *nodes = (const DPoint *)*top->spline->nodes;
  bool bulge = false;
  // Template and target both have a chord of 40 units and differ by 100 in y, so the node (20, -5)
  // must arrive at (20, 95) without scaling.
  for (long k = 0; k <= top->spline->count - 2; k++)
    bulge |= fabs(nodes[k].x - 20) < 1e-6 && fabs(nodes[k].y - 95) < 1e-6;
  EXPECT_TRUE(bulge) << "the template's node (20, -5) lands at (20, 95)";
  EXPECT_EQ(st()->editMode, 0);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

}  // namespace
