// The outline tool's finishing rules, construction lines (builders, the two-click tool, the
// hidden-lines refusal), parallel lines through dialog 427, and picking from a shown state.
#include "tooltest.h"

#include <math.h>

#include "design/tools/constrtool.h"
#include "patmodel/constrbuild.h"
#include "design/tools/drawtoolcmds.h"
#include "design/tools/outlinetool.h"
#include "design/tools/parallines.h"
#include "design/tools/selection.h"
#include "design/tools/statepick.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patview.h"
#include "patmodel/savedstate.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"

namespace {

// Drives the interactive tools without a user: the input is posted first through helpers such as
// click, move, key and typeText, then the command is called and works through it. The starting
// point is not posted but passed in as pt1 or as an argument. What the command did is read from
// the current document, gCurPatDoc, and from the message and beep globals. The parallel-line tests
// also go beneath the dialog, handing distances over in gDistanceList and gDistanceCount. Lengths
// are in model units, 5 to the centimetre.
class OutlineToolTest : public ToolTest {
 protected:
  /* Runs the tool from p[0] with the other steps posted: a point index clicks it, -1
     Backspace, -2 Escape, -3 Return. */
  int run(const std::vector<DPoint> &p, const std::vector<int> &steps, int open) {
    // The whole list is posted before the call because patToolCmd handles the outline from start
    // to end in one go. A list must therefore end with a step that finishes or abandons the
    // outline.
    for (int s : steps) {
      if (s >= 0) {
        move(p[(size_t)s]);
        click(p[(size_t)s]);
      } else if (s == -1) {
        key(0x33, 0x08);
      } else if (s == -2) {
        key(0x35, 0x1B);
      } else {
        returnKey();
      }
    }
    CmdArgsRec args = {};
    args.mode = open ? 301 : 3;
    // The first point goes in here and not as a click, so a step of 0 means a second visit to it,
    // which closes the outline.
    args.pt1 = p[0];
    return patToolCmd(args);
  }
  std::vector<DPoint> outline(PatRec **pat) {
    std::vector<DPoint> out;
    // The outline is a ring. The test comes after the advance, so the starting vertex is taken
    // once and a ring of one vertex ends too; the outline must not be null.
    for (VertexRec *v = (*pat)->outline;;) {
      out.push_back(v->pos);
      if ((v = v->next) == (*pat)->outline) break;
    }
    return out;
  }
  // Compares positions only and ignores order, so the caller must check the number of points as
  // well.
  static bool holds(const std::vector<DPoint> &pts, DPoint q) {
    for (DPoint p : pts)
      if (fabs(p.x - q.x) < 1e-9 && fabs(p.y - q.y) < 1e-9) return true;
    return false;
  }
};

TEST_F(OutlineToolTest, FinishingRules) {
  const std::vector<DPoint> p = {makeDPt(100, 100), makeDPt(200, 100), makeDPt(200, 180),
                                 makeDPt(120, 200)};
  struct Case {
    const char *what;
    std::vector<int> steps;
    int open, made;
    std::vector<int> kept;  /* the points of the pattern made */
    short beep;
  } cases[] = {
      {"closed on the first point", {1, 2, 0}, 0, 1, {0, 1, 2}, 0},
      {"closed needs three points", {1, 0, 2, 3, 0}, 0, 1, {0, 1, 2, 3}, 0},
      {"open with two points on the second", {1, 1}, 1, 1, {0, 1}, 0},
      {"a click on the last point adds no duplicate", {1, 2, 2}, 0, 1, {0, 1, 2}, 0},
      {"Backspace with two points goes back to one", {1, -1, 2, 3, 0}, 0, 1, {0, 2, 3}, 0},
      {"Backspace with one point does nothing", {-1, 1, 2, 0}, 0, 1, {0, 1, 2}, 0},
      {"Escape adds nothing", {1, 2, 3, -2}, 0, 0, {}, 0},
      {"Return with too few beeps 13", {1, -3, 2, -3}, 0, 1, {0, 1, 2}, kBeepTooFewPoints},
      {"open Return with two points", {1, -3}, 1, 1, {0, 1}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    clearBeepLog();
    // The cases share one document and their patterns pile up in it, so each case counts from what
    // it finds.
    const long before = patCount();
    EXPECT_EQ(run(p, k.steps, k.open), k.made);
    // The collected points must be gone after every ending, Escape included, or the next outline
    // would start with leftovers.
    EXPECT_EQ(state()->pointList, nullptr);
    EXPECT_EQ(state()->pointCount, 0);
    EXPECT_EQ(gLastBeepMessage, k.beep);
    ASSERT_EQ(patCount(), before + k.made);
    // After Escape the first pattern is one left by an earlier case, so there is nothing to
    // compare.
    if (!k.made) continue;
    PatRec **pat = (*gCurPatDoc)->firstPat;
    std::vector<DPoint> got = outline(pat);
    ASSERT_EQ(got.size(), k.kept.size());
    // Point 0 arrives in model units and must be kept exactly. The others arrive as clicks, so the
    // expected value makes the same trip to view coordinates and back before it is compared.
    for (int i : k.kept) {
      DPoint q;
      viewPtToModel(viewOf(p[(size_t)i]), &q);
      EXPECT_TRUE(holds(got, i == 0 ? p[0] : q)) << "point " << i;
    }
  }
}

class ConstrLineTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    runRegisteredCmdsNow();
  }
  // A new line is put at the front of the list, so right after a builder succeeds this is the line
  // it made. It changes with the next addition; keep the pointer if the older line is still
  // needed.
  ConstrLineRec *head() { return (*(*gCurPatDoc)->objLists)->constrLines; }
};

// A line is the set of points with a*x + b*y + c = 0. The horizontal through (3, 4) is 0*x + 1*y -
// 4, the vertical 1*x + 0*y - 3.
TEST_F(ConstrLineTest, BuildersGiveTheLinesCoefficients) {
  const DPoint p = makeDPt(3, 4);
  ASSERT_EQ(addHorizConstrLine(gCurPatDoc, p), 1);
  EXPECT_EQ(head()->a, 0.0);
  EXPECT_EQ(head()->b, 1.0);
  EXPECT_EQ(head()->c, -4.0);
  EXPECT_FALSE(isConstrSelected(head(), 1));
  ASSERT_EQ(addVertConstrLine(gCurPatDoc, p), 1);
  EXPECT_EQ(head()->a, 1.0);
  EXPECT_EQ(head()->b, 0.0);
  EXPECT_EQ(head()->c, -3.0);
  // Points only 0.001 apart on each axis give no usable direction: the builder returns 0 and adds
  // nothing, which the count of 4 below confirms.
  EXPECT_EQ(addConstrLineThroughPts(gCurPatDoc, p, makeDPt(3.001, 4.001)), 0);
  ASSERT_EQ(addConstrLineThroughPts(gCurPatDoc, p, makeDPt(13, 14)), 1);
  // The normal (a, b) has length 1, which is what lets a parallel line be made by changing c by
  // the distance alone.
  EXPECT_NEAR(head()->a * head()->a + head()->b * head()->b, 1.0, 1e-12);
  EXPECT_NEAR(head()->a * 13 + head()->b * 14 + head()->c, 0.0, 1e-9);
  ConstrLineRec *l = head();
  ASSERT_EQ(addPerpToConstrLine(gCurPatDoc, makeDPt(0, 0), l), 1);
  // Two lines are perpendicular when the product of their normals is zero.
  EXPECT_NEAR(head()->a * l->a + head()->b * l->b, 0.0, 1e-9);
  EXPECT_EQ(lineCount(), 4);
  /* Unlinking: the successor of the head goes, then the head itself. */
  EXPECT_EQ(removeNextConstrLine(head()), head());
  EXPECT_EQ(lineCount(), 3);
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  // disposeConstrLine returns what follows the freed line. The result must be stored as the new
  // head, or the list would start at freed memory.
  lists->constrLines = disposeConstrLine(lists->constrLines);
  EXPECT_EQ(lineCount(), 2);
}

TEST_F(ConstrLineTest, TwoClicksMakeALineAndTheSameSpotMakesNone) {
  state()->dispA |= kDispAConstrLines;
  const DPoint a = makeDPt(100, 120), b = makeDPt(260, 180);
  CmdArgsRec args = {};
  args.pt1 = a;
  // This click falls on the starting point, so the first call makes no line; the second call gets
  // its own click at b.
  click(a);
  EXPECT_EQ(constrLineToolCmd(args), 0);
  EXPECT_EQ(lineCount(), 0);
  move(b);
  click(b);
  EXPECT_EQ(constrLineToolCmd(args), 1);
  ASSERT_EQ(lineCount(), 1);
  DPoint bm;
  viewPtToModel(viewOf(b), &bm);
  EXPECT_NEAR(head()->a * a.x + head()->b * a.y + head()->c, 0.0, 1e-9);
  EXPECT_NEAR(head()->a * bm.x + head()->b * bm.y + head()->c, 0.0, 1e-9);
}

TEST_F(ConstrLineTest, WithSnappingOffTheSecondClickTakesAVertexUnderIt) {
  state()->dispA |= kDispAConstrLines;
  PatRec **pat = addPat({{200, 100}, {300, 100}, {300, 200}, {200, 200}});
  setPatOffset(pat, 11, -4);
  makePatRgn(pat);
  // The outline vertex (300, 200) is shifted by the pattern's offset, so it shows at (311, 196).
  // The click lands slightly beside it, yet the line must pass through the vertex itself.
  const DPoint vertex = makeDPt(300 + 11, 200 - 4);
  click(besides(vertex, 2, -1));
  CmdArgsRec args = {};
  args.pt1 = makeDPt(50, 60);
  EXPECT_EQ(constrLineToolCmd(args), 1);
  ASSERT_EQ(lineCount(), 1);
  EXPECT_NEAR(head()->a * vertex.x + head()->b * vertex.y + head()->c, 0.0, 1e-9);
}

TEST_F(ConstrLineTest, HiddenLinesShowMessageThreeAndRecordNothing) {
  state()->dispA &= (uint8_t)~kDispAConstrLines;
  // Posted before the call, since the message waits for an answer inside the command.
  returnKey();  /* answers the message */
  CmdArgsRec args = {};
  args.pt1 = makeDPt(100, 100);
  EXPECT_EQ(constrLineToolCmd(args), 0);
  EXPECT_EQ(gLastMessage, kMsgConstrLinesHidden);
  EXPECT_EQ(lineCount(), 0);
}

// A positive distance moves the line towards larger x or y whichever way its normal points. For 0,
// 1, -4 (y = 4) a distance of 10 gives c = -14, so y = 14; for 0, -1, 4, the same line, it gives c
// = 14 and again y = 14.
TEST_F(ConstrLineTest, ParallelDistancesKeepTheirOrderAndSides) {
  struct Case {
    double a, b, c, expect;
  } cases[] = {{0, 1, -4, -14}, {1, 0, -3, -13}, {0, -1, 4, 14}, {-1, 0, 3, 13}};
  for (const Case &k : cases) {
    ConstrLineRec *line = newConstrLine(k.a, k.b, k.c);
    // makeParallelConstrLines uses up the list and leaves the global null, so each call needs a
    // new handle.
    gDistanceList = NewHandle(sizeof(double));
    gDistanceCount = 1;
    *(double *)*gDistanceList = 10.0;  /* 2 cm */
    EXPECT_EQ(makeParallelConstrLines(line), 1);
    EXPECT_EQ(gDistanceList, nullptr);
    EXPECT_EQ(head()->a, k.a);
    EXPECT_EQ(head()->b, k.b);
    EXPECT_DOUBLE_EQ(head()->c, k.expect);
    // This line was only the model for the parallels and is not in the document's list, so the
    // test frees it itself.
    DisposePtr((Ptr)line);
  }
  /* 1, 2 and -1 cm listed in that order: the last one first. */
  ConstrLineRec *line = newConstrLine(0, 1, -4);
  gDistanceList = NewHandle(3 * sizeof(double));
  gDistanceCount = 3;
  // Each parallel goes to the front, so the list reads backwards: from c = -4, the distance -5
  // gives 1, then 10 gives -14, and 5 gives -9.
  const double d[3] = {5, 10, -5};
  memcpy(*gDistanceList, d, sizeof d);
  makeParallelConstrLines(line);
  ConstrLineRec *l = head();
  EXPECT_DOUBLE_EQ(l->c, 1.0);
  EXPECT_DOUBLE_EQ(l->next->c, -14.0);
  EXPECT_DOUBLE_EQ(l->next->next->c, -9.0);
  DisposePtr((Ptr)line);
}

TEST_F(ConstrLineTest, DialogAddsOnlyListedDistancesInTheDocumentsUnits) {
  struct Case {
    uint8_t units;
    const char *added, *typed;
    // Metric 2 is 10 units, so c goes from -4 to -14. Imperial 1 is 2.54 cm or 12.7 units, giving
    // -16.7.
    double expect;
  } cases[] = {{kUnitsMetric, "2", "3", -14.0}, {kUnitsImperial, "1", "", -4.0 - 2.54 * 5}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.units);
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    // Empties the list between cases, so that the count of 2 below means the source line and one
    // parallel.
    disposeNodeChain(lists->constrLines);
    lists->constrLines = nullptr;
    (*gCurPatDoc)->units = k.units;
    state()->dispA |= kDispAConstrLines;
    ASSERT_EQ(addConstrLine(gCurPatDoc, 0, 1, -4), 1);
    selectConstr(head(), 1);
    invalSelSummary();
    typeText(k.added);
    key(0x7F, '+');   /* adds the field's distance */
    typeText(k.typed); /* typed but never added */
    returnKey();
    EXPECT_EQ(parallelConstrLinesCmd(), 1);
    ASSERT_EQ(lineCount(), 2);
    EXPECT_NEAR(head()->c, k.expect, 1e-9);
    // The new line is at the head, so the next one is the source, which loses its selection when
    // parallels are made.
    EXPECT_FALSE(isConstrSelected(head()->next, 1));
  }
  /* Cancel: nothing made, the line selected again. */
  ConstrLineRec *line = head();
  selectConstr(line, 1);
  invalSelSummary();
  typeText("5");
  key(0x7F, '+');
  key(0x35, 0x1B);
  EXPECT_EQ(parallelConstrLinesCmd(), 0);
  EXPECT_EQ(lineCount(), 2);
  EXPECT_TRUE(isConstrSelected(line, 1));
  /* A distance that does not parse beeps 54 and is not listed. */
  clearBeepLog();
  typeText("x");
  key(0x7F, '+');
  returnKey();
  // The rejected text left the list empty, so confirming with Return still makes nothing.
  EXPECT_EQ(parallelConstrLinesCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepUnreadDistance);
}

class StatePickTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    runRegisteredCmdsNow();
  }
};

TEST_F(StatePickTest, DraggedRectangleTakesThePatternsOfTheShownState) {
  void (*heldHide)(PatRec **) = gHidePatWithAttachmentsHook;
  // The hook is global, so the earlier value is kept and put back at the end for the tests that
  // follow.
  gHidePatWithAttachmentsHook = hidePatWithAttachments;  /* as the program installs it */
  PatRec **p = addPat({{100, 100}, {160, 100}, {160, 150}, {100, 150}});
  makePatRgn(p);
  ASSERT_EQ(saveState(), 1);
  EXPECT_EQ(pickFromShownState(makeDPt(50, 50)), 0);  /* no state on view */
  // The first argument is the state to show and the second the one being left; -1 stands for the
  // document's own patterns.
  ASSERT_EQ(switchShownState(0, -1), 1);
  state()->editMode = kEditModePickFromState;
  const long own = 1;
  /* A drag around the state's pattern. */
  move(makeDPt(200, 200));
  up(makeDPt(200, 200));
  EXPECT_EQ(pickFromShownState(makeDPt(50, 50)), 1);
  EXPECT_EQ((*gCurPatDoc)->shownState, 0);
  EXPECT_EQ(state()->editMode, 0);
  // Picking leaves the state on view, so the test returns to the document's own patterns before it
  // counts them.
  ASSERT_EQ(switchShownState(-1, 0), 1);
  EXPECT_EQ(patCount(), own + 1);
  long hidden = 0;  /* hidden patterns are greyed: locked */
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) hidden += ((*q)->attrs & kAttrLocked) != 0;
  EXPECT_EQ(hidden, 1);
  /* A drag around nothing leaves the pick mode with nothing taken. */
  ASSERT_EQ(switchShownState(0, -1), 1);
  state()->editMode = kEditModePickFromState;
  move(makeDPt(400, 300));
  up(makeDPt(400, 300));
  EXPECT_EQ(pickFromShownState(makeDPt(300, 250)), 0);
  EXPECT_EQ(state()->editMode, 0);
  ASSERT_EQ(switchShownState(-1, 0), 1);
  EXPECT_EQ(patCount(), own + 1);
  gHidePatWithAttachmentsHook = heldHide;
}

}  // namespace

namespace {

TEST_F(ConstrLineTest, DistanceRowsAddDropAndDeleteTogether) {
  DialogPtr d = GetNewDialog(kParallelLinesDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setupDistanceListDialog(d), 1);
  // These are Pascal strings with the length in the first byte, so t[t[0]] below is the last
  // character. For "3+" that is t[2], the plus sign, and the second argument becomes 1.
  const char *texts[] = {"\x01" "1", "\x03" "2.5", "\x02" "3+", "\x01" "y"};
  for (const char *t : texts) {
    setItemText(d, kDistItemField, (ConstStringPtr)t);
    addDistanceFromField(d, t[(unsigned char)t[0]] == '+');
  }
  EXPECT_EQ(gDistanceRowCount, 3);  /* "y" does not parse */
  EXPECT_EQ(gLastBeepMessage, kBeepUnreadDistance);
  // Selects the first and third rows, which are not adjacent: deleting one must not make the other
  // miss its row. The middle one, 2.5 cm or 12.5 units, stays.
  LSetSelect(1, Cell{0, 0}, gDistanceRows);
  LSetSelect(1, Cell{2, 0}, gDistanceRows);
  deleteSelectedDistances();
  EXPECT_EQ(gDistanceRowCount, 1);
  ASSERT_EQ(collectDistances(), 1);
  ASSERT_EQ(gDistanceCount, 1);
  EXPECT_DOUBLE_EQ(*(double *)*gDistanceList, 12.5);  /* the row left is 2.5 cm */
  LDispose(gDistanceRows);
  gDistanceRows = nullptr;
  DisposeHandle(gDistanceList);
  gDistanceList = nullptr;
  gDistanceCount = 0;
  DisposeDialog(d);
}

}  // namespace
