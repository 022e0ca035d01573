// Tests of the corner rounding, the curve copy (one click and several picked edges, with the
// chord limit), the edge collapse with its marked vertices, and the reference line, each run
// through the undo recorder and, where it refuses, checked to leave no record.
#include "undofixture.h"

#include <math.h>

#include "design/commands/cornerround.h"
#include "design/commands/curvecopy.h"
#include "design/commands/edgecollapse.h"
#include "design/commands/edgepick.h"
#include "design/commands/reflinecmd.h"
#include "design/commands/runsplines.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/spline.h"
#include "patmodel/patwalk.h"
#include "services/ui/messages.h"

using namespace undotest;

namespace {

// Adds to the undo fixture what the edge commands need: zoom 1, a block baseline that already
// holds the message and question resources, and helpers that find a vertex by position or build a
// spline edge.
class EdgeCmdTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    st()->zoom = 1.0;
    /* The messages and questions these tests show stay loaded once read: read them before
       the blocks are counted. */
    const long before = tbMemLiveBlocks();
    doMessage(kMsgChordsDiffer);
    askByIndex(kMsgChordsDiffer, 4);
    // Showing the texts above also filled the logs; they are emptied so that a test sees only its
    // own messages and questions.
    alertLogClear();
    clearMessageLog();
    clearQuestionLog();
    live += tbMemLiveBlocks() - before;
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave its edge picks open, so they are ended here
    // before the base class finishes.
    endEdgePick();
    alertLogClear();
    UndoTest::TearDown();
  }
  DocStateRec *st() { return *(*doc())->state; }
  // Walks the outline and matches each coordinate to within 1e-6. Null means no vertex lies there,
  // which the tests also use to show that a vertex has gone.
  static VertexRec *vertexAt(PatRec **pat, double x, double y) {
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
      if (fabs(v->pos.x - x) < 1e-6 && fabs(v->pos.y - y) < 1e-6) return v;
    return nullptr;
  }
  /* A pattern whose edge from (0, 0) to (len, 0) is a spline bulging to y = -5; that edge. */
  EdgeRec *splineEdge(double len, double y0 = 0) {
    // With len 40 and y0 0 the points are (0, 0), (20, -5), (40, 0), (40, 20) and (0, 20).
    PatRec **p = addPat({{0, y0}, {len / 2, y0 - 5}, {len, y0}, {len, y0 + 20}, {0, y0 + 20}});
    // The first two edges become one spline, which is then the first vertex's outEdge. EXPECT is
    // used because a gtest ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(convertRunToSpline(nthVertex(p, 0), nthVertex(p, 2)), 1);
    EdgeRec *e = (*p)->outline->outEdge;
    EXPECT_EQ(e->curveType, kCurveSpline);
    return e;
  }
};

// Unpacks the recorder's arguments: the corner vertex travels as an integer in ref1 and the two
// lengths in pt1.
int32_t roundCb(CmdArgsRec args) {
  return roundCornerAt((VertexRec *)args.ref1, args.pt1.x, args.pt1.y);
}

TEST_F(EdgeCmdTest, RoundingARightAngleGivesTheBisectorPointOnOneSpline) {
  PatRec **p = addPat({{-50, 0}, {0, 0}, {0, 50}, {-50, 50}});
  VertexRec *V = nthVertex(p, 1);
  selectVertex(V, 1);
  invalSelSummary();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)V;
  args.pt1 = DPoint{2, 2};  /* centimetres: 10 model units each */
  ASSERT_EQ(doUndoableCmd(kCodeRoundCorner, 0, 1, roundCb, args), 1);
  // The corner goes and two curve ends come in: 4 - 1 + 2 = 5. Both ends lie 10 model units from
  // the corner for a typed length of 2, so one typed unit is five model units.
  EXPECT_EQ(countVertices((*p)->outline), 5);
  VertexRec *a = vertexAt(p, -10, 0), *b = vertexAt(p, 0, 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(vertexAt(p, 0, 0), nullptr) << "the corner is no vertex any more";
  ASSERT_EQ(a->next, b) << "one edge runs from (-10, 0) to (0, 10)";
  EdgeRec *e = a->outEdge;
  ASSERT_EQ(e->curveType, kCurveSpline);
  const DPoint *nodes = (const DPoint *)*e->spline->nodes;
  bool through = false;
  // The last node on the curve has index count - 2, hence the bound. The point sought lies on the
  // corner's bisector y = -x, between the corner (0, 0) and the chord's middle (-5, 5).
  for (long k = 0; k <= e->spline->count - 2; k++)
    through |= fabs(nodes[k].x + 2.25) < 1e-6 && fabs(nodes[k].y - 2.25) < 1e-6;
  EXPECT_TRUE(through) << "the spline passes (-2.25, 2.25)";
  EXPECT_TRUE(isVertexSelected(a, 1) && isVertexSelected(b, 1));
}

TEST_F(EdgeCmdTest, RoundingLongerThanTheEdgeBeeps15AndChangesNothing) {
  PatRec **p = addPat({{-50, 0}, {0, 0}, {0, 50}, {-50, 50}});
  VertexRec *V = nthVertex(p, 1);
  selectVertex(V, 1);
  invalSelSummary();
  const std::string before = serialise(doc());
  const long records = list()->count;
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)V;
  // Only the first length is too long: 12 comes to 60 model units and the edge has 50. The second
  // would fit, yet neither side may be rounded.
  args.pt1 = DPoint{12, 2};
  EXPECT_EQ(doUndoableCmd(kCodeRoundCorner, 0, 1, roundCb, args), 0);
  EXPECT_EQ(gLastBeepMessage, 15);
  EXPECT_EQ(list()->count, records);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(EdgeCmdTest, OneClickCopyObeysTheChordLimit) {
  struct Case {
    double shorter;
    bool copied;
  } kaCase[] = {{0.5, true}, {1.5, false}};
  double y = 0;
  for (const Case &c : kaCase) {
    splineEdge(40, y);
    PatRec **t = addPat({{0, y + 100}, {40 - c.shorter, y + 100}, {40 - c.shorter, y + 120}, {0, y + 120}});
    EdgeRec *T = (*t)->outline->outEdge;
    deselectAll(doc(), 1);
    // The selected edge is the target; the click further down chooses the source.
    selectEdge(T, 1);
    invalSelSummary();
    st()->editMode = kModeCurveCopy1;
    clearMessageLog();
    // Taken anew in each pass, because the pass that copies adds a record.
    const long records = list()->count;
    // The click lands on the top of the source's bulge, at (20, y - 5).
    long r = copyCurveToClickedEdge(Point{0, 0}, DPoint{20, y - 5}, 0, 1);
    EXPECT_EQ(st()->editMode, 0) << "the mode ends either way";
    if (c.copied) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(list()->count, records + 1);
      ASSERT_EQ(T->curveType, kCurveSpline);
      const DPoint *nodes = (const DPoint *)*T->spline->nodes;
      // The copied curve has to be fitted to the shorter chord, so its first and last nodes must
      // meet the target's own ends and not lie 40 apart.
      EXPECT_TRUE(isNearDPt(nodes[0], T->start->pos, 1e-9));
      EXPECT_TRUE(isNearDPt(nodes[T->spline->count - 2], T->end->pos, 1e-6));
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(gLastMessage, kMsgChordsDiffer);
      EXPECT_EQ(list()->count, records);
      EXPECT_EQ(T->curveType, kCurveLine);
    }
    // Moves the next pair of patterns clear of this one, so that the click cannot hit an edge of
    // the earlier pass.
    y += 300;
  }
}

TEST_F(EdgeCmdTest, PickedEdgesAskTheChordQuestionOnlyBeyondTheLimit) {
  for (double shorter : {0.5, 1.5}) {
    EdgeRec *S = splineEdge(40, shorter * 1000);
    PatRec **t = addPat({{0, 100 + shorter * 1000}, {40 - shorter, 100 + shorter * 1000},
                         {40 - shorter, 120 + shorter * 1000}, {0, 120 + shorter * 1000}});
    st()->editMode = kModeCurveCopy1;
    ASSERT_EQ(allocEdgePicks(), 1);
    // The source is pushed first and the target after it.
    pushEdgePick(0, S, 0, 0, 0, nullptr);
    pushEdgePick(0, (*t)->outline->outEdge, 0, 0, 0, nullptr);
    clearQuestionLog();
    gQuestionAnswer = 1;
    // A difference of 0.5 passes without a question whatever the answer is set to. At 1.5 one
    // question is asked and its answer becomes the result: 1 goes on, 0 stops.
    EXPECT_EQ(checkCurveCopyChords(), 1);
    EXPECT_EQ(gQuestionCount, shorter > 1 ? 1 : 0) << shorter;
    gQuestionAnswer = 0;
    EXPECT_EQ(checkCurveCopyChords(), shorter > 1 ? 0 : 1) << shorter;
    // The copy succeeds even with the answer still 0 and a difference of 1.5, so the chord
    // question belongs to checkCurveCopyChords alone and a caller has to run that first.
    EXPECT_EQ(copyCurveToPickedEdges(1), 1);
    EXPECT_EQ((*t)->outline->outEdge->curveType, kCurveSpline);
    // The next pass allocates its picks again, so these must be ended first.
    endEdgePick();
  }
}

// Unpacks source edge, target edge and the two target vertices from ref1 to ref4; the order must
// match the way the test fills them.
int32_t copyCb(CmdArgsRec args) {
  return copyCurveToEdge((EdgeRec *)args.ref1, (EdgeRec *)args.ref2, (VertexRec *)args.ref3,
                         (VertexRec *)args.ref4, args.mode);
}

TEST_F(EdgeCmdTest, CopyingBetweenStraightEdgesRecordsNothing) {
  PatRec **a = square(0, 0, 40), **b = square(100, 0, 40);
  EdgeRec *S = (*a)->outline->outEdge, *T = (*b)->outline->outEdge;
  selectEdge(T, 1);
  invalSelSummary();
  const long records = list()->count;
  CmdArgsRec args = cmdArgs(1);
  args.ref1 = (intptr_t)S;
  args.ref2 = (intptr_t)T;
  args.ref3 = (intptr_t)T->start;
  args.ref4 = (intptr_t)T->end;
  // A straight source has no curve to give, so the callback returns 0 and the recorder keeps
  // nothing.
  EXPECT_EQ(doUndoableCmd(33, 1, 0, copyCb, args), 0);
  EXPECT_EQ(list()->count, records);
}

TEST_F(EdgeCmdTest, CollapsingAnEdgeKeepsTheClickedEndAndTheNeighboursShape) {
  PatRec **p = square(0, 0, 40);  /* A (0,0), B (40,0), C (40,40), D (0,40) */
  VertexRec *A = nthVertex(p, 0), *B = nthVertex(p, 1), *C = nthVertex(p, 2);
  // Widths set before the snapshot, so that they can be followed through the collapse and are part
  // of the comparison after Undo.
  A->outEdge->ringSeamWidth = 3;
  A->outEdge->seamWidth = 3;
  const std::string before = serialise(doc());
  selectEdge(B->outEdge, 1);
  invalSelSummary();
  ASSERT_EQ(doCollapseEdgeCmd(), 1);
  EXPECT_EQ(st()->editMode, kModeCollapse);
  // The command only enters the mode; this click chooses which end stays. C is clicked, so B goes
  // and the edge from A now ends at C, keeping its widths.
  ASSERT_EQ(pickCollapseEnd(Point{40, 40}, C->pos, 0), 1);
  EXPECT_EQ(st()->editMode, 0);
  EXPECT_EQ(countVertices((*p)->outline), 3);
  EXPECT_EQ(vertexAt(p, 40, 0), nullptr) << "B is gone";
  ASSERT_EQ(A->next, C);
  EXPECT_EQ(A->outEdge->ringSeamWidth, 3);
  EXPECT_EQ(A->outEdge->seamWidth, 3);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(EdgeCmdTest, MarkedVerticesFollowTheCollapse) {
  PatRec **p = addPat({{0, 0}, {20, 0}, {40, 0}, {40, 20}});
  // M lies halfway between (0, 0) and S at (40, 0). The edge from S to (40, 20) is collapsed onto
  // its far end, so M has to move halfway along the new line from (0, 0) to (40, 20), which is
  // (20, 10).
  VertexRec *M = nthVertex(p, 1), *S = nthVertex(p, 2);
  M->flags |= kVFlagMark;
  selectEdge(S->outEdge, 1);
  invalSelSummary();
  ASSERT_EQ(doCollapseEdgeCmd(), 1);
  ASSERT_EQ(pickCollapseEnd(Point{20, 40}, DPoint{40, 20}, 0), 1);
  EXPECT_NEAR(M->pos.x, 20, 1e-9);
  EXPECT_NEAR(M->pos.y, 10, 1e-9);
}

TEST_F(EdgeCmdTest, CollapseRefusals) {
  PatRec **tri = addPat({{0, 0}, {40, 0}, {40, 40}});
  EXPECT_EQ(doCollapseEdgeCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, 81) << "nothing selected";
  selectEdge((*tri)->outline->outEdge, 1);
  invalSelSummary();
  // Collapsing one of three edges would leave two vertices, so the command refuses before it
  // enters the mode.
  EXPECT_EQ(doCollapseEdgeCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, 13) << "a closed outline keeps three vertices";
  PatRec **sq = square(100, 0, 40);
  // The triangle's edge is still selected and has to be released, so that the square's edge is the
  // only one.
  deselectAll(doc(), 1);
  selectEdge((*sq)->outline->outEdge, 1);
  invalSelSummary();
  ASSERT_EQ(doCollapseEdgeCmd(), 1);
  // (120, 20) is the middle of the square and neither end of the selected edge, so the pick is
  // refused and the mode still ends.
  EXPECT_EQ(pickCollapseEnd(Point{0, 0}, DPoint{120, 20}, 0), 0);
  EXPECT_EQ(gLastBeepMessage, 80);
  EXPECT_EQ(st()->editMode, 0);
}

// Takes nothing from its arguments; the line comes from the current selection.
int32_t refLineCb(CmdArgsRec) { return setRefLineFromSel(); }

TEST_F(EdgeCmdTest, ReferenceLineChosenTwiceChangesNothingAndUndoGivesTheHeldLine) {
  ConstrLineRec *l1 = addLine(1, 0, -10);
  ConstrLineRec *l2 = addLine(0, 1, -20);
  st()->dispA |= kDispAConstrLines;
  // The selection bit is set directly here, so the selection summary has to be invalidated before
  // the command reads it.
  l1->flags |= kObjSel1;
  invalSelSummary();
  ASSERT_EQ(doUndoableCmd(kCodeRefLine, 0, 0, refLineCb, cmdArgs(0)), 1);
  // The choice shows in three places that must agree: docRefLine, curConstrLine and the line's
  // mark.
  EXPECT_EQ(docRefLine(doc()), l1);
  EXPECT_EQ(st()->curConstrLine, l1);
  EXPECT_TRUE(l1->flags & kConstrLineMarked);
  const long records = list()->count;
  EXPECT_EQ(doUndoableCmd(kCodeRefLine, 0, 0, refLineCb, cmdArgs(0)), 0);
  EXPECT_EQ(list()->count, records) << "the same line again is no change";
  l1->flags &= (uint16_t)~kObjSel1;
  l2->flags |= kObjSel1;
  invalSelSummary();
  ASSERT_EQ(doUndoableCmd(kCodeRefLine, 0, 0, refLineCb, cmdArgs(0)), 1);
  EXPECT_EQ(docRefLine(doc()), l2);
  int marked = 0;
  for (ConstrLineRec *c = (*(*doc())->objLists)->constrLines; c; c = c->next)
    if (c->flags & kConstrLineMarked) marked++;
  EXPECT_EQ(marked, 1) << "the former line lost its mark";
  ASSERT_EQ(undoCmd(doc()), 1);
  // Undo may put another record in place of the old line, so it is looked up again and compared by
  // its coefficients, not with l1.
  ConstrLineRec *held = docRefLine(doc());
  ASSERT_NE(held, nullptr) << "the snap modes find the line the document holds now";
  EXPECT_EQ(held->a, 1);
  EXPECT_EQ(held->c, -10);
  EXPECT_EQ(st()->curConstrLine, held);
}

TEST_F(EdgeCmdTest, ReferenceLineThroughASelectedStraightEdge) {
  PatRec **p = square(0, 0, 40);
  selectEdge((*p)->outline->outEdge, 1);
  invalSelSummary();
  ASSERT_EQ(doUndoableCmd(kCodeRefLine, 0, 0, refLineCb, cmdArgs(0)), 1);
  ConstrLineRec *line = docRefLine(doc());
  ASSERT_NE(line, nullptr);
  // The sign of b depends on the direction chosen for the line, so only its size is checked.
  EXPECT_NEAR(fabs(line->b), 1, 1e-9) << "the line y = 0";
  EXPECT_NEAR(line->c, 0, 1e-9);
  EXPECT_FALSE(isEdgeSelected((*p)->outline->outEdge, 1));
}

/* Dialog 437 from the program's resources, driven by posted keys. */
class RoundCornerDlgTest : public UndoTest {
 protected:
  // Replaces the base fixture's document and resources with a set that also holds the dialog. The
  // order matters: the old document goes before its resource file, and the texts are loaded before
  // the blocks are counted.
  void SetUp() override {
    UndoTest::SetUp();
    disposePatDoc(gCurPatDoc);
    if (refNum_ > 0) CloseResFile(refNum_);
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt") + readSource("edgecmds.txt");
    useResources(source.c_str());
    Str255 text;
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    for (short list : {1001, 1005, 1006})
      for (short i = 1; i <= 130; i++) GetIndString(text, list, i);
    // Assigned and not added to, since the earlier baseline belonged to the closed resource file.
    // The new document is made after the count and so is not part of it.
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    // These globals outlive a test, so they are reset to keep one run from feeding the next.
    gRoundCornerLen1 = gRoundCornerLen2 = 0;
  }
  void TearDown() override {
    // The dialog and its item list are first loaded by the test, after the count, so they are
    // released before the base class finishes.
    for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'),
                         ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
      ReleaseResource(GetResource(type, kRoundCornerDialogId));
    UndoTest::TearDown();
  }
};

TEST_F(RoundCornerDlgTest, TypedLengthsAreKeptAndANonNumberKeepsTheDialogOpen) {
  // The keys are queued before the dialog runs: 2, Tab to the second field, 3, then Return for OK.
  uitest::postKey('2', 0x13);
  uitest::postKey(0x09, 0x30);
  uitest::postKey('3', 0x14);
  uitest::postKey(0x0D, 0x24);
  EXPECT_EQ(runRoundCornerDialog(), 1);
  EXPECT_EQ(gRoundCornerLen1, 2);
  EXPECT_EQ(gRoundCornerLen2, 3);
  /* "x" over the first length: OK beeps and the dialog stays until Escape. */
  uitest::postKey('x', 0x07);
  uitest::postKey(0x0D, 0x24);
  uitest::postKey(0x1B, 0x35);
  // One run has to use up all three keys: Return must not close the dialog, and Escape then gives
  // 0. The lengths are stored only on a good OK, so 2 and 3 remain.
  EXPECT_EQ(runRoundCornerDialog(), 0);
  EXPECT_EQ(gRoundCornerLen1, 2) << "the lengths stay as they were";
  EXPECT_EQ(gRoundCornerLen2, 3);
}

}  // namespace
