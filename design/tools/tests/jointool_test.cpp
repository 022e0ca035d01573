// The pattern join tools through posted picks in a real window, with the edit commands' undo
// recorder: the four pick orders of tool 602, the chord tolerance, turning, tool 603's pairs,
// the refusals and their highlights, and one undo step.
#include "tooltest.h"

#include <math.h>

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/jointool.h"
#include "design/tools/toolentries.h"
#include "design/tools/tests/dochash.h"
#include "design/tools/tests/gradedfixture.h"
#include "patmodel/undo.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"

namespace {

// Runs the join tools with the real command function in the tool table, so joins change the
// document and can be undone. Tests that loop over cases build two fresh rectangles for each
// round, run the tool or its checks on them and empty the document with clearDoc, so that neither
// patterns nor undo records reach the next round.
class JoinToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
  }
  /* Every pattern gone, with the undo records that refer to them. */
  static void clearDoc() {
    // The undo records go before the patterns. The loop then takes the head of the list again and
    // again, since a deleted pattern's next pointer can't be followed.
    clearUndoList(gCurPatDoc);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
  }
  void TearDown() override {
    // The table is global, so the real command function is taken out before the base fixture
    // closes down.
    resetToolEntries();
    ToolTest::TearDown();
  }
  // Node 0 is (x, y), then come (x + w, y), (x + w, y + h) and (x, y + h). The tests rely on this
  // order: nodes 1 and 2 end the right edge, nodes 3 and 0 the left one.
  PatRec **rect(double x, double y, double w, double h) {
    PatRec **p = addPat({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    makePatRgn(p);
    return p;
  }
  /* Posts picks 2 to 4, then runs the tool from the first. */
  long run(int32_t tool, const std::vector<DPoint> &picks) {
    // The later picks must be in the queue before the tool starts, because it takes them from
    // there while it runs; the first is handed over as an argument.
    for (size_t i = 1; i < picks.size(); i++) click(picks[i]);
    return joinPatsTool(tool, picks[0]);
  }
  // Measures the outline where it is shown, with the pending offset added. Only vertex positions
  // count, so a curve bulging past its vertices would not widen the box.
  static void bounds(PatRec **p, double *x0, double *y0, double *x1, double *y1) {
    *x0 = *y0 = 1e9;
    *x1 = *y1 = -1e9;
    for (VertexRec *v = (*p)->outline;;) {
      const double x = v->pos.x + (*p)->pendingOffset.x, y = v->pos.y + (*p)->pendingOffset.y;
      *x0 = fmin(*x0, x), *y0 = fmin(*y0, y), *x1 = fmax(*x1, x), *y1 = fmax(*y1, y);
      if ((v = v->next) == (*p)->outline) break;
    }
  }
  static long totalVertices() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n += vertexCount(p);
    return n;
  }
};

TEST_F(JoinToolTest, Tool602FindsTheSeamInEachPickOrderAndUndoTakesTheJoinBack) {
  /* The right edge of the first square meets the left edge of the second once moved. */
  const DPoint a = {120, 20}, b = {120, 120}, c = {200, 120}, d = {200, 20};
  // The picks a and b end the first pattern's seam, c and d the second's. Both pairs are given in
  // either direction, so the tool has to work out which ends meet.
  const std::vector<std::vector<DPoint>> orders = {{a, b, c, d}, {a, b, d, c}, {b, a, d, c},
                                                   {b, a, c, d}};
  for (const auto &o : orders) {
    rect(20, 20, 100, 100);
    rect(200, 20, 100, 100);
    const uint64_t before = dochash::docHash();
    clearMessageLog();
    clearBeepLog();
    EXPECT_EQ(run(kToolJoinShape, o), 1);
    EXPECT_EQ(gLastMessage, 0);
    ASSERT_EQ(patCount(), 1);
    double x0, y0, x1, y1;
    bounds((*gCurPatDoc)->firstPat, &x0, &y0, &x1, &y1);
    EXPECT_NEAR(x0, 20, 1e-9);
    // The second square moves 80 to the left, so its far edge goes from 300 to 220.
    EXPECT_NEAR(x1, 220, 1e-9);
    EXPECT_NEAR(y1 - y0, 100, 1e-9);
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(patCount(), 2);
    // The hash includes the pattern ids and the list order, so undo has to bring those back along
    // with the outlines.
    EXPECT_EQ(dochash::docHash(), before);
    clearDoc();
  }
}

TEST_F(JoinToolTest, Tool602TurnsTheSecondPatternOntoTheSeam) {
  rect(20, 20, 100, 100);
  rect(200, 20, 100, 60);
  /* The second pattern's top edge goes onto the first one's right edge: a quarter turn. */
  EXPECT_EQ(run(kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}, {300, 20}}), 1);
  ASSERT_EQ(patCount(), 1);
  double x0, y0, x1, y1;
  bounds((*gCurPatDoc)->firstPat, &x0, &y0, &x1, &y1);
  // The 100 long top edge lies along the seam, so the side of 60 now points outwards: 100 + 60 =
  // 160 wide, and still 100 high.
  EXPECT_NEAR(x1 - x0, 160, 1e-6);
  EXPECT_NEAR(y1 - y0, 100, 1e-6);
}

TEST_F(JoinToolTest, ChordsWithinTwoMillimetresPassAndFurtherGiveMessage7) {
  // A centimetre is 5 model units, so the limit of 2 mm is 1 unit: a chord of 100.75 against 100
  // passes, one of 101.25 is refused.
  for (double extra : {0.75, 1.25}) {  /* 0.15 cm and 0.25 cm */
    SCOPED_TRACE(extra);
    rect(20, 20, 100, 100);
    rect(200, 20, 100, 100 + extra);
    clearMessageLog();
    const long r = run(kToolJoinShape, {{120, 20}, {120, 120}, {200, 120 + extra}, {200, 20}});
    EXPECT_EQ(r, extra < 1 ? 1 : 0);
    EXPECT_EQ(gLastMessage, extra < 1 ? 0 : kMsgJoinChords);
    clearDoc();
  }
}

/* The join turns the second pattern before it finds a split line there; the refused command
   is put back from the snapshot and records nothing. */
TEST_F(JoinToolTest, AJoinRefusedAfterTheTurnLeavesTheDocumentAsItWas) {
  PatRec **p1 = rect(20, 20, 100, 100);
  PatRec **p2 = rect(200, 20, 100, 60);
  Handle h = NewHandle((Size)(2 * sizeof(DPoint)));
  ((DPoint *)*h)[0] = {250, 20};
  ((DPoint *)*h)[1] = {250, 80};
  // The split runs straight from the middle of the top edge, which leaves node 0, to the middle of
  // the bottom edge, which leaves node 2.
  newPatSplit(2, h, getNthNode((*p2)->outline, 0)->outEdge, getNthNode((*p2)->outline, 2)->outEdge,
              0.5, 0.5);
  DisposeHandle(h);
  ASSERT_TRUE(patHasSplit(p2));
  // The command is called directly with the arguments it needs: the four seam ends as addresses in
  // ref1 to ref4, and the cosine and sine of the turn in pt3.
  CmdArgsRec a = cmdArgs(kToolJoinShape);
  VertexRec *j[4] = {getNthNode((*p1)->outline, 1), getNthNode((*p1)->outline, 2),
                     getNthNode((*p2)->outline, 0), getNthNode((*p2)->outline, 1)};
  double c, sn;
  ASSERT_EQ(matchSeamRotation(j[0], j[1], j[2], j[3], &c, &sn), 1);
  // Without a real turn the equal hashes below would not show that a turn was put back.
  ASSERT_GT(fabs(sn), 0.5);  /* a quarter turn */
  a.pt3 = makeDPt(c, sn);
  a.ref1 = (intptr_t)j[0], a.ref2 = (intptr_t)j[1], a.ref3 = (intptr_t)j[2], a.ref4 = (intptr_t)j[3];
  selectPat(p1, 1);
  selectPat(p2, 1);
  const uint64_t before = dochash::docHash();
  UndoList **undo = (*gCurPatDoc)->undoList;
  const int32_t undoBefore = undo ? (*undo)->count : 0;
  clearBeepLog();
  EXPECT_EQ(doRegisteredCmd(kCodeJoinPats, kFormUsual, a), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepJoinSplit);
  EXPECT_EQ(dochash::docHash(), before);
  // Read again, since the list may be null before the first command and created by a later one;
  // null counts as no records.
  undo = (*gCurPatDoc)->undoList;
  EXPECT_EQ(undo ? (*undo)->count : 0, undoBefore);
}

TEST_F(JoinToolTest, ATurnBelowTheToleranceIsNoTurn) {
  PatRec **p1 = rect(20, 20, 100, 100);
  PatRec **p2 = rect(200, 20, 100, 100);
  VertexRec *j1 = getNthNode((*p1)->outline, 1), *j2 = getNthNode((*p1)->outline, 2);
  VertexRec *j3 = getNthNode((*p2)->outline, 3), *j4 = getNthNode((*p2)->outline, 0);
  j3->pos.x += 0.001;  /* a sine of 1e-5 */
  double c, s;
  ASSERT_EQ(matchSeamRotation(j1, j2, j3, j4, &c, &s), 1);
  // Exact comparison is meant here: a tiny turn has to come back as precisely 1 and 0, not as
  // values close to them.
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(s, 0.0);
  // This adds to the first shift, so the end is off by 0.101 over a chord of 100.
  j3->pos.x += 0.1;  /* a sine of 1e-3: turned */
  ASSERT_EQ(matchSeamRotation(j1, j2, j3, j4, &c, &s), 1);
  EXPECT_NEAR(s * s + c * c, 1.0, 1e-9);
  EXPECT_GT(fabs(s), 0.0001);
}

TEST_F(JoinToolTest, Tool603SplitsAnEdgeOnlyWhenThePairsLieAtDifferentOffsets) {
  for (double taller : {0.0, 20.0}) {
    SCOPED_TRACE(taller);
    rect(20, 20, 100, 100);
    rect(200, 20, 100, 100 + taller);
    const long before = totalVertices();
    /* A meets B, D meets C; with the taller second pattern the two pairs lie at different
       offsets. */
    EXPECT_EQ(run(kToolJoinPairs, {{120, 20}, {200, 20}, {200, 120 + taller}, {120, 120}}), 1);
    ASSERT_EQ(patCount(), 1);
    EXPECT_EQ(totalVertices(), before - 2 + (taller > 0 ? 1 : 0));  /* the seam's ends stay */
    clearDoc();
  }
}

TEST_F(JoinToolTest, RefusalsBeepAndTakeTheHighlightsAway) {
  // Each pick list ends at the pick, or the pattern state, that causes the refusal. The prepare
  // function, where there is one, alters the fresh pair first. A zero beep or message means that
  // none of that kind may appear.
  struct Case {
    const char *what;
    int32_t tool;
    std::vector<DPoint> picks;
    void (*prepare)(PatRec **first, PatRec **second);
    short beep, message;
  } cases[] = {
      {"no vertex", kToolJoinShape, {{70, 70}}, nullptr, kBeepJoinNoVertex, 0},
      {"602 second pick on nothing", kToolJoinShape, {{120, 20}, {70, 70}}, nullptr, kBeepJoinNoPick, 0},
      {"603 second pick on nothing", kToolJoinPairs, {{120, 20}, {70, 70}}, nullptr, kBeepJoinNoVertex, 0},
      {"the same vertex twice", kToolJoinShape, {{120, 20}, {120, 20}}, nullptr, kBeepJoinSame, 0},
      {"602 second pick off the first", kToolJoinShape, {{120, 20}, {200, 20}}, nullptr, kBeepJoinNotFirst, 0},
      {"602 third pick on the first", kToolJoinShape, {{120, 20}, {120, 120}, {20, 20}}, nullptr,
       kBeepJoinOnFirst, 0},
      {"602 fourth pick off the second", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}, {20, 20}},
       nullptr, kBeepJoinNotSecond, 0},
      {"602 fourth pick on nothing", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}, {250, 70}},
       nullptr, kBeepJoinNoPick, 0},
      {"603 second pick on the first", kToolJoinPairs, {{120, 20}, {120, 120}}, nullptr,
       kBeepJoinPairOnFirst, 0},
      {"603 third pick off the second", kToolJoinPairs, {{120, 20}, {200, 20}, {20, 20}}, nullptr,
       kBeepJoinPairNotSecond, 0},
      {"603 third pick the second again", kToolJoinPairs, {{120, 20}, {200, 20}, {200, 20}}, nullptr,
       kBeepJoinSame, 0},
      {"603 fourth pick off the first", kToolJoinPairs, {{120, 20}, {200, 20}, {200, 120}, {300, 20}},
       nullptr, kBeepJoinPairNotFirst, 0},
      {"603 fourth pick the first again", kToolJoinPairs, {{120, 20}, {200, 20}, {200, 120}, {120, 20}},
       nullptr, kBeepJoinSame, 0},
      {"locked first", kToolJoinShape, {{120, 20}}, [](PatRec **f, PatRec **) { (*f)->attrs |= kAttrLocked; },
       kBeepJoinLocked, 0},
      {"linked copy", kToolJoinShape, {{120, 20}},
       [](PatRec **f, PatRec **) { (*f)->attrs |= kAttrLinkedCopy; }, kBeepJoinLinked, 0},
      {"open outline", kToolJoinShape, {{120, 20}}, [](PatRec **f, PatRec **) { (*f)->attrs |= kAttrOpen; },
       kBeepJoinOpen, 0},
      {"second linked copy", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}},
       [](PatRec **, PatRec **s) { (*s)->attrs |= kAttrLinkedCopy; }, kBeepJoinLinked, 0},
      {"second open", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}},
       [](PatRec **, PatRec **s) { (*s)->attrs |= kAttrOpen; }, kBeepJoinOpen, 0},
      {"locked second", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}},
       [](PatRec **, PatRec **s) { (*s)->attrs |= kAttrLocked; }, kBeepJoinLocked, 0},
      {"cut-line flags differ", kToolJoinShape, {{120, 20}, {120, 120}, {200, 20}},
       [](PatRec **, PatRec **s) { (*s)->seamMode ^= kSeamExchanged; }, kBeepJoinFlags, 0},
      {"first not eligible", kToolJoinShape, {{120, 20}},
       [](PatRec **f, PatRec **) { (*f)->seamMode &= (uint8_t)~kSeamFollows; }, 0, kMsgJoinNotEligible},
      {"no matching seam", kToolJoinShape, {{120, 20}, {20, 120}, {200, 20}, {300, 120}},
       [](PatRec **, PatRec **s) {
         // The picked corners, nodes 0 and 2, stay where they are, so both chords are still about
         // 141.4 long and the chord check passes. Moving the two corners between them spoils the
         // outline on either side, which leaves no run of edges that fits.
         getNthNode((*s)->outline, 1)->pos = makeDPt(260, -10);
         getNthNode((*s)->outline, 3)->pos = makeDPt(230, 110);
       },
       0, kMsgJoinNoMatch},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **f = rect(20, 20, 100, 100);
    PatRec **s = rect(200, 20, 100, 100);
    if (k.prepare) k.prepare(f, s);
    // Drawn after the preparation, so that the kept pixels and the hash describe the altered pair
    // and any later difference comes from the tool.
    drawPatDoc();
    const std::vector<uint32_t> shown = viewPixels();
    const uint64_t before = dochash::docHash();
    clearBeepLog();
    clearMessageLog();
    EXPECT_EQ(run(k.tool, k.picks), 0);
    EXPECT_EQ(gLastBeepMessage, k.beep);
    EXPECT_EQ(gLastMessage, k.message);
    EXPECT_EQ(dochash::docHash(), before);
    EXPECT_EQ(differing(viewPixels(), shown), 0);  /* no highlight is left */
    // Events left over from a refused run would otherwise be taken as picks of the next case.
    FlushEvents(everyEvent, 0);
    clearDoc();
  }
}

TEST_F(JoinToolTest, GradedSeamsMustAgreeInEverySizeAndSizeListsMustMatch) {
  struct Case {
    const char *what;
    double shift;  /* cm, the second pattern's lower seam end in size E */
    int sizes2;
    int result;
  } cases[] = {
      {"0.1 cm in one size passes", 0.1, 5, 1},
      {"0.3 cm in one size gives message 28", 0.3, 5, kMsgJoinGraded},
      {"other size lists give message 27", 0.0, 4, kMsgJoinSizes},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p1 = rect(20, 20, 100, 100);
    PatRec **p2 = rect(200, 20, 100, 100);
    // gradePat takes a plain function pointer, so the lambda can't capture; a static can be read
    // without capturing. It is assigned on every round because an initializer would run just once.
    static double shift;
    shift = k.shift;
    ASSERT_EQ(gradePat(p1, [](int, int) { return makeDPt(0, 0); }), 1);
    // Vertex 3 is the lower end of the left edge and size index 4 is E, so the seam changes in
    // that size alone: 20.1 or 20.3 cm against 20. With four sizes, index 4 is never reached and
    // the differing lists are the sole cause.
    ASSERT_EQ(gradePat(p2, [](int v, int s) { return makeDPt(0, v == 3 && s == 4 ? shift : 0); }, k.sizes2), 1);
    VertexRec *j1 = getNthNode((*p1)->outline, 1), *j2 = j1->next;
    VertexRec *j3 = getNthNode((*p2)->outline, 3), *j4 = (*p2)->outline;
    // The check answers 1 for agreement or else the number of the message, which the tool run
    // below must show while itself answering 0.
    EXPECT_EQ(checkJoinGrading(kToolJoinShape, j1, j2, j3, j4), k.result);
    clearMessageLog();
    EXPECT_EQ(run(kToolJoinShape, {{120, 20}, {120, 120}, {200, 120}, {200, 20}}), k.result == 1 ? 1 : 0);
    EXPECT_EQ(gLastMessage, k.result == 1 ? 0 : k.result);
    clearDoc();
  }
}

}  // namespace

