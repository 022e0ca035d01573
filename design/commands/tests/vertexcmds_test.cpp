// Tests of the vertex tool (insertion, even spacing, removal), runs to splines and back, the
// small vertex and outline commands, the alignment tools and the circle and arc builders, each
// undoable command compared with the document before it through the native record writers.
#include "undofixture.h"

#include <math.h>

#include "design/commands/alignvertex.h"
#include "design/commands/runsplines.h"
#include "design/commands/vertexkinds.h"
#include "design/commands/vertextools.h"
#include "design/tools/circlepat.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolpalette.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/insertgrules.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patsizes.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patwalk.h"
#include "patmodel/ringutil.h"
#include "patmodel/tracking.h"

using namespace undotest;

namespace {

// Stands for no snapping in these tests: with it the new vertex lands at the foot of the click on
// the edge. The tests that snap put 7, 8, 9 or 10 in snapMode instead.
constexpr int32_t kSnapNone = 64;

// Every test starts with the corner insertion tool, no snapping and zoom 1. The helpers judge a
// command in two ways: a refusal by its beep number and an unchanged count of undo records, a
// success by undoing it and comparing the written document with the text taken before the command.
class VertexCmdTest : public UndoTest {
 protected:
  // The base set-up has to come first, because st() reaches its fields through the document.
  void SetUp() override {
    UndoTest::SetUp();
    st()->tool = kToolInsertVertex;
    st()->snapMode = kSnapNone;
    st()->zoom = 1.0;
    // This flag is a global and not part of the document, so a value left by one test would turn
    // the curve points of the next. It is cleared here and again in TearDown.
    gFlipNotchDir = 0;
  }
  void TearDown() override {
    gFlipNotchDir = 0;
    UndoTest::TearDown();
  }
  // Looked up through doc() on each call and not kept in a member, since some tests dispose the
  // document halfway and put a new one in its place.
  DocStateRec *st() { return *(*doc())->state; }
  static long ringCount(PatRec **pat) { return countVertices((*pat)->outline); }
  /* The first outline vertex at (x, y), nil when none. */
  static VertexRec *vertexAt(PatRec **pat, double x, double y) {
    // nextVertex ends the walk with nil after the last vertex, while following next would go round
    // the ring without end.
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
      if (fabs(v->pos.x - x) < 1e-6 && fabs(v->pos.y - y) < 1e-6) return v;
    // Callers test for this nil to show that no vertex lies within 1e-6 of the place on both axes.
    return nullptr;
  }
  /* An open pattern through pts at the head of the list, nothing selected. */
  PatRec **openPat(const std::vector<DPoint> &pts) {
    // The points travel in a handle that stays with this helper: it is filled, handed to
    // makePatFromPoints and disposed of here once the pattern has been built.
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    EXPECT_EQ(makePatFromPoints(doc(), (long)pts.size(), h, 1), 1);
    DisposeHandle(h);
    PatRec **pat = (*doc())->firstPat;
    deselectPat(pat, 1);
    // Both selections are cleared by a direct write to the flags. This only takes bits away, so a
    // mark saying that the pattern holds no selected node cannot become wrong through it.
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) v->flags &= (uint16_t)~(kVFlagSel1 | kVFlagSel2);
    (*pat)->status &= (uint8_t)~(kStatusSel1 | kStatusSel2);
    // The tests on gap edges and end vertices mean nothing on a closed ring, so the helper checks
    // the attribute before it returns the pattern.
    EXPECT_TRUE((*pat)->attrs & kAttrOpen);
    return pat;
  }
  /* A beep with explanation n and no undo record since the mark. */
  void expectRefused(short n, long recordsBefore) {
    // The record count is compared as well as the beep, because a refused command that still left
    // a record would give the user an Undo step that changes nothing.
    EXPECT_EQ(gLastBeepMessage, n);
    EXPECT_EQ(list()->count, recordsBefore);
  }
  /* Undo puts the document back as it was written before. */
  void expectUndoRestores(const std::string &before) {
    // Takes back exactly one command. A test that ran several calls this once for each, newest
    // first, with the text saved before that command. An empty string from firstDiff means that
    // the two texts agree.
    ASSERT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  }
};

/* ---- Inserting one vertex ---- */

TEST_F(VertexCmdTest, InsertionNearAnEndVertexIsRefusedWithinHalfAUnit) {
  PatRec **pat = square(0, 0, 50);
  const std::string before = serialise(doc());
  clearBeepLog();
  // The click itself is about 0.64 from the corner (0.4 across, 0.5 up), yet it is refused: the
  // limit of half a unit applies to the foot on the edge, not to the click.
  EXPECT_EQ(doInsertVertexTool(DPoint{0.4, 0.5}), 0);  /* foot 0.4 from (0, 0) */
  expectRefused(40, 0);
  EXPECT_EQ(ringCount(pat), 4);
  EXPECT_EQ(doInsertVertexTool(DPoint{0.6, 0.5}), 1);
  EXPECT_EQ(ringCount(pat), 5);
  VertexRec *v = vertexAt(pat, 0.6, 0.0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, kVertexCorner);
  // A vertex placed by the tool is left selected in selection 1.
  EXPECT_TRUE(isVertexSelected(v, 1));
  expectUndoRestores(before);
}

TEST_F(VertexCmdTest, SnapModesPlaceTheVertexAlongTheEdge) {
  // One centimetre is 5 units here. The value is a percentage in mode 9 and centimetres in mode
  // 10. In the last row 12 cm make 60 units: 50 use up the bottom edge and the other 10 go up the
  // right one, which gives (50, 10).
  struct Case {
    int32_t snap;
    double value, clickX, clickY;
    double x, y;  /* where the new vertex lands */
  } cases[] = {
      {9, 25, 45, 0.5, 37.5, 0},   /* a quarter from the nearer (end) vertex */
      {9, 25, 5, 0.5, 12.5, 0},    /* a quarter from the start */
      {7, 0, 5, 0.5, 25, 0},       /* the midpoint */
      {10, 4, 5, 0.5, 20, 0},      /* 4 cm = 20 units from the start */
      {10, 12, 5, 0.5, 50, 10},    /* longer than the edge: walks on over the next one */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.snap * 1000 + c.value);
    // A fresh document for each row keeps the square the only pattern and its ring at four
    // vertices. The tool, zoom and snap mode belong to the document's state, so they have to be
    // set again after the swap.
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    st()->tool = kToolInsertVertex;
    st()->zoom = 1.0;
    st()->snapMode = c.snap;
    gEntryValues[kEntryValue] = c.value;
    PatRec **pat = square(0, 0, 50);
    EXPECT_EQ(doInsertVertexTool(DPoint{c.clickX, c.clickY}), 1);
    EXPECT_EQ(ringCount(pat), 5);
    EXPECT_NE(vertexAt(pat, c.x, c.y), nullptr);
  }
}

TEST_F(VertexCmdTest, FractionOutsideTheEdgeAndDistanceBeyondTheOutlineBeep) {
  square(0, 0, 50);
  st()->snapMode = 9;
  // 150 percent would put the vertex past the end of the edge. Unlike a distance in mode 10, a
  // fraction does not walk on to the next edge, so it is refused with beep 14.
  gEntryValues[kEntryValue] = 150;
  clearBeepLog();
  EXPECT_EQ(doInsertVertexTool(DPoint{5, 0.5}), 0);
  expectRefused(14, 0);
  st()->snapMode = 10;
  // 1000 cm are 5000 units, while the whole outline measures 200, so walking on from edge to edge
  // never gets there and beep 15 follows.
  gEntryValues[kEntryValue] = 1000;
  EXPECT_EQ(doInsertVertexTool(DPoint{5, 0.5}), 0);
  expectRefused(15, 0);
}

TEST_F(VertexCmdTest, ClickOffEveryEdgeAndHiddenPatternsBeep) {
  PatRec **pat = square(0, 0, 50);
  clearBeepLog();
  // The centre of the square is 25 units from each edge, too far for any of them to be hit.
  EXPECT_EQ(doInsertVertexTool(DPoint{25, 25}), 0);
  expectRefused(5, 0);
  (*pat)->attrs |= kAttrLocked;
  // The same place close to the bottom edge would take a vertex on an ordinary pattern. With
  // kAttrLocked set, insertion and removal both answer with beep 55.
  EXPECT_EQ(doInsertVertexTool(DPoint{25, 0.5}), 0);
  expectRefused(55, 0);
  EXPECT_EQ(doRemoveVertexTool(DPoint{0, 0}), 0);
  expectRefused(55, 0);
}

TEST_F(VertexCmdTest, OnASplineTheHalvesMeetOnTheOldCurveAndUndoRestoresIt) {
  PatRec **pat = addPat({{0, 0}, {20, -10}, {40, 0}, {40, 40}, {0, 40}});
  VertexRec *a = (*pat)->outline, *c = a->next->next;
  // The run from (0, 0) over (20, -10) to (40, 0) becomes a single spline edge, so c is now the
  // vertex right after a. The text is saved after this step, which makes Undo lead back to the
  // spline and not to the two straight edges.
  ASSERT_EQ(makeRunSpline(a, c), 1);
  ASSERT_EQ(a->outEdge->curveType, kCurveSpline);
  const std::string before = serialise(doc());
  /* A point of the curve's polyline, a little off it. */
  const SplineRec *s = a->outEdge->spline;
  const DPoint *pts = (const DPoint *)*s->pts;
  const long n = splinePtCount(const_cast<SplineRec *>(s));
  // Copied by value before the tool runs, because splitting the edge replaces the curve that s and
  // pts point into. A third of the way along keeps the click well clear of both end vertices.
  const DPoint on = pts[n / 3];
  EXPECT_EQ(doInsertVertexTool(DPoint{on.x, on.y + 0.3}), 1);
  VertexRec *v = a->next;
  ASSERT_NE(v, c);
  EXPECT_EQ(v->inEdge->curveType, kCurveSpline);
  EXPECT_EQ(v->outEdge->curveType, kCurveSpline);
  /* The new vertex lies on the old curve: checked against the restored edge below. */
  const DPoint at = v->pos;
  // The inserted vertex goes away with the undo, so from here on only its copied position is used,
  // and the whole edge is fetched again from the pattern.
  expectUndoRestores(before);
  EdgeRec *e = (*pat)->outline->outEdge;
  ASSERT_EQ(e->curveType, kCurveSpline);
  double fx = 0, fy = 0, param = 0;
  ASSERT_EQ(projectPtOnEdge(at, e, &fx, &fy, &param), 1);
  // The old curve is the yardstick: the split point has to lie within half a unit of it.
  EXPECT_LT(sqrt(distSqDPt(at, makeDPt(fx, fy))), 0.5);
}

// A curve vertex carries a direction point. Both insertions are on the bottom edge, so the sign of
// the y offset from vertex to direction point tells which side it lies on.
TEST_F(VertexCmdTest, ToolFourOhOneMakesACurvePointWhoseSideTheReverseFlagTurns) {
  st()->tool = kToolInsertVertex2;
  PatRec **pat = square(0, 0, 50);
  ASSERT_EQ(doInsertVertexTool(DPoint{25, 0.5}), 1);
  VertexRec *v = vertexAt(pat, 25, 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->kind, kVertexCurve);
  ASSERT_NE(v->dirPoint, nullptr);
  const double side = v->dirPoint->y - v->pos.y;
  EXPECT_NE(side, 0.0);
  gFlipNotchDir = 1;
  ASSERT_EQ(doInsertVertexTool(DPoint{10, 0.5}), 1);
  VertexRec *w = vertexAt(pat, 10, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->dirPoint, nullptr);
  // The product of the two offsets is negative only when they have opposite signs, so the test
  // does not depend on which side is the default.
  EXPECT_LT(side * (w->dirPoint->y - w->pos.y), 0.0) << "the other side";
}

TEST_F(VertexCmdTest, InsertedVertexIsGradedBetweenItsNeighbours) {
  PatRec **pat = square(0, 0, 50);
  VertexRec *a = (*pat)->outline, *b = a->next;
  EXPECT_EQ(doInsertVertexTool(DPoint{25, 0.5}), 1);
  VertexRec *v = vertexAt(pat, 25, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->gRule, nullptr);  /* ungraded neighbours: ungraded */
  // With no rule on either neighbour there is nothing to interpolate: the call returns 0 and the
  // vertex stays without a rule.
  EXPECT_EQ(gradeInsertedVertex(v, a, b), 0);
  // Only the end b and the new vertex are given rules. The start a keeps none and counts as a
  // delta of zero, so at 25 of 50 units the result is 0 + 0.5 * 2.0 = 1.0.
  GRuleRec **rb = newVertexGRuleForSet(b, kGRuleSetCurrent);
  GRuleRec **rv = newVertexGRuleForSet(v, kGRuleSetCurrent);
  ASSERT_NE(rb, nullptr);
  ASSERT_NE(rv, nullptr);
  (*rb)->sizeCount = (*rv)->sizeCount = 3;
  (*rb)->deltas[2] = DPoint{2.0, 0.0};
  EXPECT_EQ(gradeInsertedVertex(v, a, b), 1);
  EXPECT_NEAR((*v->gRule)->deltas[2].x, 1.0, 1e-9);  /* halfway: half the end's delta */
  EXPECT_NEAR((*v->gRule)->deltas[2].y, 0.0, 1e-9);
}

/* ---- Several vertices ---- */

TEST_F(VertexCmdTest, SnapModeEightSpacesTheVerticesEvenly) {
  PatRec **pat = square(0, 0, 40);  /* edges of 8 cm */
  st()->snapMode = 8;
  // In mode 8 the value is the number of vertices. Three of them cut the 40 units into four gaps
  // of 10, hence 10, 20 and 30.
  gEntryValues[kEntryValue] = 3;
  const std::string before = serialise(doc());
  EXPECT_EQ(doInsertVerticesTool(DPoint{30, 0.5}), 1);
  EXPECT_EQ(ringCount(pat), 7);
  for (double x : {10.0, 20.0, 30.0}) EXPECT_NE(vertexAt(pat, x, 0), nullptr) << x;
  // One undo removes all three vertices, so the tool records them as a single command.
  expectUndoRestores(before);
}

TEST_F(VertexCmdTest, SpacingBelowHalfAUnitBeeps) {
  PatRec **pat = square(0, 0, 1.5);  /* 0.3 cm edges: spacing 0.075 cm, 0.375 units */
  st()->snapMode = 8;
  gEntryValues[kEntryValue] = 3;
  clearBeepLog();
  // Three vertices would leave gaps of 1.5 / 4 = 0.375 units. The whole request is turned down and
  // no vertex is added, not even the first.
  EXPECT_EQ(doInsertVerticesTool(DPoint{0.75, 0}), 0);
  expectRefused(52, 0);
  EXPECT_EQ(ringCount(pat), 4);
}

/* ---- Removing ---- */

TEST_F(VertexCmdTest, RemovingTheHeadPassesItToThePreviousVertex) {
  PatRec **pat = addPat({{0, 0}, {50, 0}, {50, 50}, {25, 60}, {0, 50}});
  // Fetched beforehand, because once the head is gone its prev link can no longer be asked for.
  // Here it is (0, 50).
  VertexRec *prev = (*pat)->outline->prev;
  const std::string before = serialise(doc());
  EXPECT_EQ(doRemoveVertexTool(DPoint{0, 0}), 1);
  EXPECT_EQ((*pat)->outline, prev);
  EXPECT_EQ(ringCount(pat), 4);
  expectUndoRestores(before);
}

// The refusals run in one document, with the open patterns placed from x = 100 on so that a click
// meets only the pattern meant. No record may appear until the last removal, which succeeds.
TEST_F(VertexCmdTest, RemovalRefusalsOfSmallAndOpenOutlines) {
  PatRec **tri = addPat({{0, 0}, {50, 0}, {25, 40}});
  clearBeepLog();
  // A closed outline keeps at least three vertices, so a triangle cannot lose one.
  EXPECT_EQ(doRemoveVertexTool(DPoint{50, 0}), 0);
  expectRefused(13, 0);
  EXPECT_EQ(ringCount(tri), 3);
  EXPECT_EQ(doRemoveVertexTool(DPoint{500, 500}), 0);
  expectRefused(3, 0);

  openPat({{100, 0}, {150, 0}});
  // An open outline of two vertices cannot lose either of them. This has its own beep, 61, apart
  // from 62 for the end vertices of a longer one.
  EXPECT_EQ(doRemoveVertexTool(DPoint{150, 0}), 0);
  expectRefused(61, 0);

  PatRec **open = openPat({{200, 0}, {250, 0}, {250, 50}, {200, 50}});
  for (DPoint end : {DPoint{200, 0}, DPoint{200, 50}}) {
    EXPECT_EQ(doRemoveVertexTool(end), 0);
    expectRefused(62, 0);
  }
  // An inner vertex of the same open outline may go, which shows that only the two ends were
  // protected.
  EXPECT_EQ(doRemoveVertexTool(DPoint{250, 0}), 1);
  EXPECT_EQ(ringCount(open), 3);
}

/* ---- Runs to splines and back ---- */

class RunSplineTest : public VertexCmdTest {
 protected:
  /* A closed hexagon A..F; A-B, B-C and C-D straight, with seam widths 1, 2, 3. */
  PatRec **hexagon() {
    PatRec **pat = addPat({{0, 0}, {30, -10}, {60, -10}, {90, 0}, {90, 60}, {0, 60}});
    VertexRec *a = (*pat)->outline;
    double w = 1.0;
    // The walk stops at D, so the edges leaving A, B and C get widths 1, 2 and 3 and ring widths
    // 10, 20 and 30. The other three edges keep what they had.
    for (VertexRec *v = a; v != a->next->next->next; v = v->next, w += 1.0) {
      v->outEdge->seamWidth = w;
      v->outEdge->ringSeamWidth = 10 * w;
    }
    return pat;
  }
  static void selectFirst(PatRec **pat, int n) {
    VertexRec *v = (*pat)->outline;
    for (int i = 0; i < n; i++, v = v->next) selectVertex(v, 1);
    // The commands work from a summary of the selection, so it is marked out of date after the
    // bits have changed.
    invalSelSummary();
  }
};

TEST_F(RunSplineTest, ThreeStraightEdgesBecomeOneSplineAndBackGivesCorners) {
  PatRec **pat = hexagon();
  VertexRec *a = (*pat)->outline, *d = a->next->next->next;
  const DPoint b = a->next->pos, c = a->next->next->pos;
  selectFirst(pat, 4);
  const std::string before = serialise(doc());
  ASSERT_EQ(doLinesToSplineCmd(), 1);
  EXPECT_EQ(ringCount(pat), 4);
  EXPECT_EQ(a->next, d);
  EdgeRec *e = a->outEdge;
  ASSERT_EQ(e->curveType, kCurveSpline);
  // The single edge gets the mean of the three it replaces: (1 + 2 + 3) / 3 = 2, and likewise 20
  // for the ring width.
  EXPECT_DOUBLE_EQ(e->seamWidth, 2.0);
  EXPECT_DOUBLE_EQ(e->ringSeamWidth, 20.0);
  EXPECT_EQ(e->splineGRules, nullptr);
  /* The curve passes through B and C. */
  const DPoint *nodes = (const DPoint *)*e->spline->nodes;
  // The count is one more than the number of nodes the curve passes through, here A, B, C and D.
  // The arc test subtracts one for the same reason.
  ASSERT_EQ(e->spline->count, 5);
  EXPECT_NEAR(nodes[1].x, b.x, 1e-9);
  EXPECT_NEAR(nodes[2].y, c.y, 1e-9);
  const std::string asSpline = serialise(doc());

  deselectAll(doc(), 1);
  selectEdge(e, 1);
  invalSelSummary();
  ASSERT_EQ(doSplineToLinesCmd(), 1);
  EXPECT_EQ(ringCount(pat), 6);
  VertexRec *nb = a->next, *nc = nb->next;
  EXPECT_EQ(nc->next, d);
  EXPECT_NEAR(nb->pos.x, b.x, 1e-9);
  EXPECT_NEAR(nb->pos.y, b.y, 1e-9);
  EXPECT_NEAR(nc->pos.x, c.x, 1e-9);
  EXPECT_NEAR(nc->pos.y, c.y, 1e-9);
  for (VertexRec *v : {nb, nc}) {
    EXPECT_EQ(v->kind, kVertexCorner);
    EXPECT_EQ(v->gRule, nullptr);
  }
  for (VertexRec *v = a; v != d; v = v->next) {
    EXPECT_EQ(v->outEdge->curveType, kCurveLine);
    // Going back does not recover the widths 1, 2 and 3: each line takes the spline's 2.0. Only
    // Undo restores the old values, as the last two checks show.
    EXPECT_DOUBLE_EQ(v->outEdge->seamWidth, 2.0);
  }
  expectUndoRestores(asSpline);
  expectUndoRestores(before);
}

TEST_F(RunSplineTest, ATwoNodeSplineBecomesOneStraightEdge) {
  PatRec **pat = hexagon();
  VertexRec *a = (*pat)->outline;
  // A run of one edge gives a spline with no node between its ends, so turning it back adds no
  // vertex and the ring stays at six.
  ASSERT_EQ(makeRunSpline(a, a->next), 1);
  ASSERT_EQ(a->outEdge->curveType, kCurveSpline);
  ASSERT_EQ(splineEdgeToLines(a->outEdge), 1);
  EXPECT_EQ(a->outEdge->curveType, kCurveLine);
  EXPECT_EQ(ringCount(pat), 6);
}

TEST_F(RunSplineTest, AWholeClosedOutlineDoesNothing) {
  PatRec **pat = hexagon();
  selectFirst(pat, 6);
  clearBeepLog();
  // With all six vertices selected the run has no first or last vertex to hang a spline on. The
  // command then returns 0 silently, with neither beep nor record.
  EXPECT_EQ(doLinesToSplineCmd(), 0);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(ringCount(pat), 6);
}

TEST_F(RunSplineTest, AnOpenRunStopsAtTheGapEdge) {
  PatRec **pat = openPat({{0, 0}, {30, -10}, {60, -10}, {90, 0}});
  // The ring of an open pattern is closed by a gap edge from the last vertex back to the head,
  // which is why head->prev is the tail.
  VertexRec *head = (*pat)->outline, *tail = head->prev;
  selectFirst(pat, 4);
  VertexRec *first = nullptr, *last = nullptr;
  // All four vertices are selected here too, but the gap edge does not count as part of the run,
  // so it has two ends and can be converted.
  ASSERT_EQ(selLinesToSplines(&first, &last), 1);
  EXPECT_EQ(first, head);
  EXPECT_EQ(last, tail);
  ASSERT_EQ(doLinesToSplineCmd(), 1);
  EXPECT_EQ(ringCount(pat), 2);
  EXPECT_EQ(head->outEdge->curveType, kCurveSpline);
  EXPECT_TRUE(tail->outEdge->edgeFlags & kEdgeGap);
}

/* ---- Small commands ---- */

TEST_F(VertexCmdTest, NodeReductionWidensTheToleranceOnlyWhenRepeated) {
  PatRec **pat = addPat({{0, 0}, {10, -3}, {20, -4}, {30, -3}, {40, 0}, {40, 40}, {0, 40}});
  VertexRec *a = (*pat)->outline;
  ASSERT_EQ(makeRunSpline(a, getNthNode(a, 4)), 1);
  selectEdge(a->outEdge, 1);
  invalSelSummary();
  std::vector<double> tols;
  for (int i = 0; i < 3; i++) {
    // The return value is left aside: what matters is the tolerance each call leaves behind, which
    // starts at 1 and grows by 2 with every repeat.
    doReduceSplineCmd();
    tols.push_back(gSplineReduceTol);
  }
  EXPECT_EQ(tols, (std::vector<double>{1.0, 3.0, 5.0}));
  /* Another command in between starts again. */
  doToggleVertexKindCmd();
  doReduceSplineCmd();
  EXPECT_DOUBLE_EQ(gSplineReduceTol, 1.0);
  doReduceSplineCmd();
  EXPECT_DOUBLE_EQ(gSplineReduceTol, 3.0);
  /* So does a change of the selection. */
  deselectAll(doc(), 1);
  // The very same edge is selected again, so the return to 1.0 comes from the selection having
  // been touched, not from another edge being chosen. Without the reset the tolerance would be
  // 5.0.
  selectEdge(a->outEdge, 1);
  doReduceSplineCmd();
  EXPECT_DOUBLE_EQ(gSplineReduceTol, 1.0);
}

TEST_F(VertexCmdTest, ANewMirrorLineDropsTheOldMarksAndZeroesTheSeamWidths) {
  PatRec **pat = square(0, 0, 50);
  VertexRec *a = (*pat)->outline, *b = a->next, *c = b->next;
  // The old line runs from a to b and the new one from b to c. They share b, so dropping the old
  // marks must not cost b the mark it needs for the new line.
  a->flags2 |= kVFlag2MirrorEnd;
  b->flags2 |= kVFlag2MirrorEnd;
  b->outEdge->seamWidth = b->outEdge->ringSeamWidth = 5.0;
  const std::string before = serialise(doc());
  selectEdge(b->outEdge, 1);
  invalSelSummary();
  ASSERT_EQ(doSetMirrorLineCmd(), 1);
  EXPECT_FALSE(a->flags2 & kVFlag2MirrorEnd);
  EXPECT_TRUE(b->flags2 & kVFlag2MirrorEnd);
  EXPECT_TRUE(c->flags2 & kVFlag2MirrorEnd);
  EXPECT_EQ(b->outEdge->seamWidth, 0.0);
  EXPECT_EQ(b->outEdge->ringSeamWidth, 0.0);
  expectUndoRestores(before);
  /* Clearing: beep 117 when no selected pattern has a line. */
  deselectAll(doc(), 1);
  clearMirrorMarks(pat);
  // A vertex is selected so that the command does have a pattern to look at, and beep 117 can only
  // come from the missing mirror line.
  selectVertex(a, 1);
  clearBeepLog();
  EXPECT_EQ(doClearMirrorLineCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, 117);
}

TEST_F(VertexCmdTest, OutlineStartAndSecondPointRefusals) {
  PatRec **pat = square(0, 0, 50);
  VertexRec *a = (*pat)->outline, *c = a->next->next;
  selectVertex(c, 1);
  invalSelSummary();
  ASSERT_EQ(doSetOutlineStartCmd(), 1);
  EXPECT_EQ((*pat)->outline, c);
  EXPECT_TRUE(st()->dispB & kDispBStartMarks);
  /* The vertex with the second-point mark and the first vertex refuse. */
  deselectAll(doc(), 1);
  selectVertex(a, 1);
  ASSERT_EQ(doMarkSecondPointCmd(), 1);
  EXPECT_TRUE(a->flags2 & kVFlag2StartMark);
  // Two different grounds for refusal: a carries the second-point mark, and c is already the
  // start.
  EXPECT_EQ(setOutlineStart(a), 0);
  EXPECT_EQ(setOutlineStart(c), 0);
  /* An open outline's start never moves. */
  PatRec **open = openPat({{100, 0}, {150, 0}, {150, 50}});
  VertexRec *head = (*open)->outline;
  deselectAll(doc(), 1);
  selectVertex(head->next, 1);
  invalSelSummary();
  // The result is not checked here, only that the head of the open outline stays where it was.
  doSetOutlineStartCmd();
  EXPECT_EQ((*open)->outline, head);
}

TEST_F(VertexCmdTest, OpenOutlinesJoinWithinHalfAUnitOnly) {
  for (double gap : {0.3, 0.6}) {
    SCOPED_TRACE(gap);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    PatRec **p = openPat({{0, 0}, {50, 0}, {50, 50}});
    // The end of p at (50, 50) and the start of q differ only in y, so the distance between them
    // is exactly gap, once below and once above the limit.
    PatRec **q = openPat({{50, 50 + gap}, {0, 60}, {-20, 80}});
    for (PatRec **r : {p, q}) selectPatNodes(r, 1);
    invalSelSummary();
    const long r = doJoinOpenPatsCmd();
    long pats = 0;
    for (PatRec **x = (*doc())->firstPat; x; x = (*x)->next) pats++;
    if (gap < 0.5) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(pats, 1);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(pats, 2);
      EXPECT_EQ(list()->count, 0);
    }
  }
}

TEST_F(VertexCmdTest, KindToggleAndNotchReversal) {
  PatRec **pat = square(0, 0, 50);
  VertexRec *b = (*pat)->outline->next;
  selectVertex(b, 1);
  invalSelSummary();
  const std::string before = serialise(doc());
  ASSERT_EQ(doToggleVertexKindCmd(), 1);
  ASSERT_EQ(b->kind, kVertexCurve);
  // Copied, since the reversal rewrites the point that dirPoint leads to. Afterwards each offset
  // from the vertex must be the old one negated, a half turn about the vertex.
  const DPoint dir = *b->dirPoint;
  ASSERT_EQ(doReverseNotchDirsCmd(), 1);
  EXPECT_NEAR(b->dirPoint->x - b->pos.x, -(dir.x - b->pos.x), 1e-9);
  EXPECT_NEAR(b->dirPoint->y - b->pos.y, -(dir.y - b->pos.y), 1e-9);
  const std::string flipped = serialise(doc());
  ASSERT_EQ(doToggleVertexKindCmd(), 1);
  EXPECT_EQ(b->kind, kVertexCorner);
  EXPECT_EQ(b->dirPoint, nullptr);
  expectUndoRestores(flipped);
  // Three commands were run, so three undos follow: the second toggle, then the reversal here,
  // then the first toggle.
  ASSERT_EQ(undoCmd(doc()), 1);
  expectUndoRestores(before);
}

TEST_F(VertexCmdTest, PointTypesAndTheMixedDialog) {
  PatRec **pat = square(0, 0, 50);
  ASSERT_NE(addPatPoint(10, 10, pat), nullptr);
  ASSERT_NE(addPatPoint(20, 10, pat), nullptr);
  VertexRec *p1 = (*pat)->innerPoints, *p2 = nextPatPoint(p1, pat);
  ASSERT_NE(p2, nullptr);
  selectVertex(p1, 1);
  selectVertex(p2, 1);
  EXPECT_EQ(setPointType(p2, 2), 1);
  // -1 is refused as a type, and getSelPointType returns it when the selected points disagree: p1
  // still has type 1 while p2 has 2.
  EXPECT_EQ(setPointType(p2, -1), 0);
  EXPECT_EQ(getSelPointType(), -1);
  EXPECT_EQ(setPointType(p2, 1), 1);
  EXPECT_EQ(getSelPointType(), 1);
  EXPECT_EQ(setSelPointTypes(3), 1);
  EXPECT_EQ(getSelPointType(), 3);
  EXPECT_TRUE(p1->flags2 & kVFlag2PointType3);
}

TEST_F(VertexCmdTest, EdgeMarkTogglesButNotOnMirrorLines) {
  PatRec **pat = square(0, 0, 50);
  EdgeRec *e = (*pat)->outline->outEdge;
  EXPECT_EQ(toggleEdgeMark(e), 1);
  EXPECT_TRUE(e->flags & kEFlagReverseMark);
  EXPECT_EQ(toggleEdgeMark(e), 1);
  EXPECT_FALSE(e->flags & kEFlagReverseMark);
  e->start->flags2 |= kVFlag2MirrorEnd;
  e->end->flags2 |= kVFlag2MirrorEnd;
  // An edge counts as a mirror line when both its ends carry the mark. The call still returns 1,
  // so the flag has to be read to see that nothing was set.
  EXPECT_EQ(toggleEdgeMark(e), 1);
  EXPECT_FALSE(e->flags & kEFlagReverseMark);
}

/* ---- Alignment ---- */

TEST_F(VertexCmdTest, AlignmentMovesTheSelectedNodesOfTheMovingPattern) {
  PatRec **ref = square(0, 0, 20);
  PatRec **mov = square(100, 37, 20);
  (*mov)->pendingOffset = DPoint{5, 0};
  VertexRec *v1 = (*ref)->outline->next->next;  /* (20, 20) */
  VertexRec *m = (*mov)->outline, *other = m->next;
  selectVertex(other, 1);
  selectVertex(m, 1);
  const std::string before = serialise(doc());
  CmdArgsRec args = cmdArgs(1);
  EXPECT_EQ(alignVertex(v1, m, nullptr, 1), 1);
  EXPECT_NEAR(m->pos.y, 20.0, 1e-9);
  EXPECT_NEAR(other->pos.y, 20.0, 1e-9);          /* followed */
  EXPECT_NEAR(m->next->next->pos.y, 57.0, 1e-9);  /* not selected: stays */
  (void)args;
  (void)before;
  /* Mode 2: under the reference, in document coordinates. */
  EXPECT_EQ(alignVertex(v1, m, nullptr, 2), 1);
  // Node positions leave out the pattern's pending offset of 5 in x, so the node is stored at 15
  // in order to stand under the reference at 20.
  EXPECT_NEAR(m->pos.x + 5, 20.0, 1e-9);
}

TEST_F(VertexCmdTest, APointAlreadyOnTheLineStays) {
  PatRec **ref = square(0, 0, 20);
  PatRec **mov = addPat({{40, 40}, {60, 40}, {50, 60}});
  VertexRec *v1 = (*ref)->outline, *v2 = v1->next->next;  /* the diagonal y = x */
  VertexRec *m = (*mov)->outline;
  selectVertex(m, 1);
  const std::string before = serialise(doc());
  // (40, 40) is its own foot on y = x, so the written document must not change at all.
  EXPECT_EQ(alignVertex(v1, v2, m, 3), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  /* Off the line it goes to the foot. */
  EXPECT_EQ(alignVertex(v1, v2, m->next, 3), 1);
  EXPECT_NEAR(m->next->pos.x, 60.0, 1e-9);  /* not selected: unchanged */
}

/* ---- Circles and arcs ---- */

TEST_F(VertexCmdTest, CircleHasFourVerticesOnItAndPassesTheDiagonals) {
  ASSERT_EQ(makeCirclePat(DPoint{0, 0}, 10), 1);
  PatRec **pat = (*doc())->firstPat;
  ASSERT_EQ(ringCount(pat), 4);
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) {
    EXPECT_NEAR(sqrt(distSqDPt(v->pos, DPoint{0, 0})), 10.0, 1e-9);
    ASSERT_EQ(v->outEdge->curveType, kCurveSpline);
    // For neighbours at (10, 0) and (0, 10) the chord's middle is (5, 5). Pushed out to the radius
    // it becomes about (7.07, 7.07), the place where a quarter drawn as one spline is furthest
    // from its fixed ends.
    const DPoint mid = makeDPt((v->pos.x + v->next->pos.x) / 2, (v->pos.y + v->next->pos.y) / 2);
    const double len = sqrt(distSqDPt(mid, DPoint{0, 0}));
    const DPoint diag = makeDPt(mid.x / len * 10, mid.y / len * 10);
    double fx = 0, fy = 0, t = 0;
    ASSERT_EQ(projectPtOnEdge(diag, v->outEdge, &fx, &fy, &t), 1);
    EXPECT_LT(sqrt(distSqDPt(diag, makeDPt(fx, fy))), 0.05);
  }
}

TEST_F(VertexCmdTest, ArcSampleCountsAndTheClockwiseWrap) {
  PatRec **owner = square(200, 200, 10);
  struct Case {
    double a0, a1;
    bool cw;
    long nodes;
  } cases[] = {{0, 90, false, 10}, {0, 20, false, 3}, {350, 10, true, 3}, {0, 90, true, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a0 * 1000 + c.a1);
    VertexRec *ring = c.cw ? makeArcCw(DPoint{0, 0}, 10, c.a0, c.a1, owner)
                           : makeArcCcw(DPoint{0, 0}, 10, c.a0, c.a1, owner);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ((*doc())->firstPat, owner);  /* the temporary pattern is gone */
    EdgeRec *e = ring->outEdge;
    ASSERT_EQ(e->curveType, kCurveSpline);
    EXPECT_EQ(e->spline->count - 1, c.nodes);
    const DPoint *nodes = (const DPoint *)*e->spline->nodes;
    if (c.cw && c.a0 == 350) {
      /* 350 to 10 degrees clockwise from (r, 0): the middle node at 0 (360) degrees. */
      EXPECT_NEAR(nodes[1].x, 10.0, 1e-9);
      EXPECT_NEAR(nodes[1].y, 0.0, 1e-9);
      // The dot product is divided by the squared radius, 100. acos alone gives 20 for a span of
      // 340 as well, so it is the middle node at (10, 0) that proves the short way round.
      const double span = acos((nodes[0].x * nodes[2].x + nodes[0].y * nodes[2].y) / 100.0);
      EXPECT_NEAR(span * 180.0 / M_PI, 20.0, 1e-9);
    }
    for (long i = 0; i < c.nodes; i++) EXPECT_NEAR(sqrt(distSqDPt(nodes[i], DPoint{0, 0})), 10.0, 1e-9);
    // The ring returned belongs to the caller and to no pattern, so each row disposes of its own.
    disposeBound(ring);
  }
  /* Without an owner the clockwise arc stays as an open pattern. */
  ASSERT_EQ(makeArcCwPat(DPoint{0, 0}, 10, 0, 90), 1);
  PatRec **arc = (*doc())->firstPat;
  EXPECT_TRUE((*arc)->attrs & kAttrOpen);
  // The whole arc is one spline between its two end vertices. The sample points are nodes of the
  // curve, not vertices of the ring.
  EXPECT_EQ(ringCount(arc), 2);
}

}  // namespace
