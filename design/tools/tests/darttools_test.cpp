// The dart tools through posted clicks in a real window with the undo recorder: defining a
// dart and its refusals, inserting one into a refused pattern, dialog 428's remembered lengths
// in both unit systems, rotating a dart across vertices, the percentage's range, the rotation
// list's bound, and removing a dart whose apex another dart shares.
#include "tooltest.h"

#include <math.h>

#include <algorithm>

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/dartcmds.h"
#include "design/tools/dartplace.h"
#include "design/tools/entryfields.h"
#include "design/tools/tests/dochash.h"
#include "design/tools/selection.h"
#include "services/ui/tests/dialogclicks.h"
#include "design/tools/toolentries.h"
#include "geometry/dartgeom.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/ringutil.h"
#include "patmodel/tracking.h"
#include "patmodel/undo.h"
#include "services/prefs/newdocprefs.h"

namespace {

/* Model points are the fixture's coordinates times 4, moved by (100, 100). */
DPoint at(double x, double y) { return makeDPt(100 + 4 * x, 100 + 4 * y); }

class DartToolsTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    gDartLength1 = 5.0;
    gDartLength2 = 10.0;
    gRotateDartFraction = 1.0;
    makeFixture();
  }
  /* Every pattern gone, with the undo records that refer to them. */
  static void clearDoc() {
    clearUndoList(gCurPatDoc);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
  }
  void makeFixture() {
    /* Bottom (-20,0) (0,0) (10,0) (20,0) (30,0), right (30,30), top (20,30) (10,30) (-20,30);
       the apex at (15,10) is as far from (10,0) as from (20,0), and from (20,30) as from
       (10,30). */
    pat = addPat({at(-20, 0), at(0, 0), at(10, 0), at(20, 0), at(30, 0), at(30, 30),
                  at(20, 30), at(10, 30), at(-20, 30)});
    (*pat)->seamMode |= kSeamFollows;
    makePatRgn(pat);
    apex = addPatPoint(at(15, 10).x, at(15, 10).y, pat);
  }
  void TearDown() override {
    resetToolEntries();
    ToolTest::TearDown();
  }
  VertexRec *node(long i) { return getNthNode((*pat)->outline, i); }
  DartRec *dartAt(long a, long b) {
    int code = 0;
    DartRec *d = addDartAtLegs(apex, node(a), node(b), 0, &code);
    EXPECT_NE(d, nullptr) << code;
    return d;
  }
  long visibleDarts() {
    long n = 0;
    for (DartRec *d = (*pat)->darts; d; d = d->next) n += !(d->flags & kDartHidden);
    return n;
  }
  std::vector<double> openings() {
    std::vector<double> out;
    for (DartRec *d = (*pat)->darts; d; d = d->next) {
      if (d->flags & kDartHidden) continue;
      double c, s;
      EXPECT_EQ(dartOpening(d, &c, &s), 1);
      out.push_back(acos(c));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static void clearAlertLogForTest() { alertLogClear(); }
  static const DPoint kNowhere;
  PatRec **pat = nullptr;
  VertexRec *apex = nullptr;
};
const DPoint DartToolsTest::kNowhere = {400, 60};

TEST_F(DartToolsTest, DefiningADartRefusesWithItsBeepsAndLeavesTheMode) {
  PatRec **other = addPat({{300, 300}, {340, 300}, {340, 340}});
  makePatRgn(other);
  const DPoint a = node(2)->pos, b = node(3)->pos, far = node(5)->pos, ip = apex->pos;
  struct Case {
    const char *what;
    DPoint first;
    std::vector<DPoint> then;
    short beep;
  } cases[] = {
      {"no inner point", a, {}, kBeepDartNoInnerPt},
      {"no vertex", ip, {kNowhere}, kBeepDartNoVertex},
      {"another pattern", ip, {(*other)->outline->pos}, kBeepDartOtherPat},
      {"not neighbours", ip, {a, far}, kBeepDartNotNeighbours},
      {"the same vertex", ip, {a, a}, kBeepDartNoSecond},
      {"no second vertex", ip, {a, kNowhere}, kBeepDartNoSecond},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    enterDefineDartMode();
    for (DPoint p : c.then) click(p);
    clearBeepLog();
    EXPECT_EQ(defineDartClick(c.first), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(state()->editMode, 0);
    EXPECT_EQ(visibleDarts(), 0);
  }
  (void)b;
}

TEST_F(DartToolsTest, ADefinedDartIsOneUndoStep) {
  const uint64_t before = dochash::docHash();
  enterDefineDartMode();
  click(node(2)->pos);
  click(node(3)->pos);
  EXPECT_EQ(defineDartClick(apex->pos), 1);
  EXPECT_EQ(visibleDarts(), 1);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
}

TEST_F(DartToolsTest, APatternRefusedForDartsIsRefusedAlsoWithoutAnInnerPoint) {
  struct Case {
    const char *what;
    void (*spoil)(PatRec **pat);
    short beep, message;
  } cases[] = {
      {"locked", [](PatRec **p) { (*p)->attrs |= kAttrLocked; }, kBeepDartLocked, 0},
      {"open", [](PatRec **p) { (*p)->attrs |= kAttrOpen; }, kBeepDartOpen, 0},
      {"cut line apart", [](PatRec **p) { (*p)->seamMode &= (uint8_t)~kSeamFollows; }, 0,
       kMsgDartNotEligible},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t attrs = (*pat)->attrs, seam = (*pat)->seamMode;
    c.spoil(pat);
    enterInsertDartMode();
    click(node(4)->pos);
    clearBeepLog();
    clearMessageLog();
    EXPECT_EQ(insertDartClick(node(1)->pos), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(gLastMessage, c.message);
    EXPECT_EQ(state()->editMode, 0);
    EXPECT_EQ(visibleDarts(), 0);
    (*pat)->attrs = attrs;
    (*pat)->seamMode = seam;
    FlushEvents(everyEvent, 0);
  }
}

TEST_F(DartToolsTest, TheDialogKeepsItsLengthsInCentimetresInBothUnitSystems) {
  double l1 = 0, l2 = 0;
  int32_t choice = 0;
  /* Untouched, an imperial document gives back the remembered centimetres exactly. */
  (*gCurPatDoc)->units = kUnitsImperial;
  returnKey();
  ASSERT_EQ(runDartDialog(&l1, &l2, &choice, 1, 1), 1);
  EXPECT_EQ(l1, 5.0);
  EXPECT_EQ(l2, 10.0);
  EXPECT_EQ(choice, 1);
  /* 2 inches typed are 5.08 cm, remembered as such, and a metric document shows them so. */
  typeText("2");
  returnKey();
  ASSERT_EQ(runDartDialog(&l1, &l2, &choice, 1, 0), 1);
  EXPECT_NEAR(l1, 5.08, 1e-9);
  EXPECT_NEAR(gDartLength1, 5.08, 1e-9);
  EXPECT_EQ(gDartLength2, 10.0);
  (*gCurPatDoc)->units = kUnitsMetric;
  returnKey();
  ASSERT_EQ(runDartDialog(&l1, &l2, &choice, 1, 1), 1);
  EXPECT_NEAR(l1, 5.08, 1e-9);
  /* A negative length keeps the dialog open with beep 51; Cancel then gives 0. */
  clearBeepLog();
  typeText("-1");
  returnKey();
  key(0x35, 0x1B);
  EXPECT_EQ(runDartDialog(&l1, &l2, &choice, 1, 1), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepDartNegative);
  EXPECT_NEAR(gDartLength1, 5.08, 1e-9);
}

TEST_F(DartToolsTest, RotatingSharesTheDartEquallyAcrossTheClickedVertices) {
  struct Case {
    double fraction;
    std::vector<long> vertices;   /* node indexes in click order, before the dart was made */
    std::vector<double> shares;   /* the openings afterwards, as parts of the whole, sorted */
  } cases[] = {
      {1.0, {1, 0, 8}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
      {0.5, {1, 0}, {0.25, 0.25, 0.5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fraction);
    std::vector<VertexRec *> vs;
    for (long i : c.vertices) vs.push_back(node(i));
    DartRec *d = dartAt(2, 3);
    ASSERT_NE(d, nullptr);
    const double whole = openings()[0];
    const uint64_t before = dochash::docHash();
    deselectAll(gCurPatDoc, 1);
    selectDart(d, 1);
    gRotateDartFraction = c.fraction;
    ASSERT_EQ(setupRotateDart(), 1);
    EXPECT_EQ(state()->editMode, kModeRotateDart);
    EXPECT_NEAR(gEntryValues[kEntryValue], 100 * c.fraction, 1e-9);
    for (size_t i = 1; i < vs.size(); i++) click(vs[i]->pos);
    click(vs[1]->pos);  /* clicked twice: taken once */
    click(kNowhere);
    EXPECT_EQ(rotateDartModeClick(Point{0, 0}, vs[0]->pos, 0), 1);
    EXPECT_EQ(state()->editMode, 0);
    const std::vector<double> got = openings();
    ASSERT_EQ(got.size(), c.shares.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i] / whole, c.shares[i], 1e-9) << i;
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(dochash::docHash(), before);
    clearDoc();
    makeFixture();
  }
}

TEST_F(DartToolsTest, APercentageOutsideTheRangeShowsMessage37) {
  for (double typed : {120.0, -5.0}) {
    SCOPED_TRACE(typed);
    gEntryValues[kEntryValue] = typed;
    clearMessageLog();
    EXPECT_EQ(readRotateDartPercent(), 0);
    EXPECT_EQ(gLastMessage, kMsgRotatePercent);
    EXPECT_EQ(gEntryValues[kEntryValue], typed > 0 ? 100.0 : 0.0);
  }
  gEntryValues[kEntryValue] = 40;
  EXPECT_EQ(readRotateDartPercent(), 1);
  EXPECT_NEAR(gRotateDartFraction, 0.4, 1e-12);
}

TEST_F(DartToolsTest, TheRotationTakesAtMost25Vertices) {
  /* A long bottom edge of 31 vertices 15 pixels apart, the dart between the 14th and 15th. */
  std::vector<DPoint> pts;
  for (int k = 0; k <= 30; k++) pts.push_back(makeDPt(20 + 15 * k, 400));
  pts.push_back(makeDPt(470, 600));
  pts.push_back(makeDPt(20, 600));
  PatRec **big = addPat(pts);
  (*big)->seamMode |= kSeamFollows;
  makePatRgn(big);
  VertexRec *tip = addPatPoint(222.5, 440, big);
  int code = 0;
  DartRec *d = addDartAtLegs(tip, getNthNode((*big)->outline, 13), getNthNode((*big)->outline, 14),
                             0, &code);
  ASSERT_NE(d, nullptr) << code;
  deselectAll(gCurPatDoc, 1);
  selectDart(d, 1);
  ASSERT_EQ(setupRotateDart(), 1);
  /* V0 is the first vertex; 25 further clicks on vertices outside the dart. */
  std::vector<VertexRec *> vs;
  for (VertexRec *v = (*big)->outline;; v = v->next) {
    if (!(v->flags & kDartMarks) && !isVertexSelected(v, 1)) vs.push_back(v);
    if (v->next == (*big)->outline) break;
  }
  ASSERT_GE(vs.size(), 26u);
  for (int i = 1; i < 26; i++) click(vs[i]->pos);
  click(kNowhere);
  clearBeepLog();
  rotateDartModeClick(Point{0, 0}, vs[0]->pos, 0);
  EXPECT_EQ(gBeepCount, 1);
  EXPECT_EQ(gLastBeepMessage, kBeepRotateListFull);
}

TEST_F(DartToolsTest, RemovingADartKeepsAnApexThatAnotherDartShares) {
  DartRec *bottom = dartAt(2, 3);
  ASSERT_NE(bottom, nullptr);
  /* The top dart opens between (20,30) and (10,30): nodes 7 and 8 once the bottom cap came. */
  int code = 0;
  DartRec *top = addDartAtLegs(apex, node(7), node(8), 0, &code);
  ASSERT_NE(top, nullptr) << code;
  ASSERT_EQ(visibleDarts(), 2);
  const uint64_t before = dochash::docHash();
  deselectAll(gCurPatDoc, 1);
  selectDart(bottom, 1);
  EXPECT_EQ(dartMenuCmd(2), 1);
  EXPECT_EQ(visibleDarts(), 1);
  EXPECT_EQ((*pat)->innerPoints, apex);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  deselectAll(gCurPatDoc, 1);
  selectDart((*pat)->darts, 1);
  EXPECT_EQ(dartMenuCmd(2), 1);
  EXPECT_EQ(visibleDarts(), 0);
  EXPECT_EQ((*pat)->innerPoints, nullptr);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
}

TEST_F(DartToolsTest, ClosingWithoutASecondVertexClosesAtTheFirst) {
  DartRec *d = dartAt(2, 3);
  ASSERT_NE(d, nullptr);
  /* The cap is node 3 now; node 1 is two steps before it. */
  struct Case {
    long v1;
    short beep;
  } cases[] = {{1, kBeepCloseNextToMid}, {0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v1);
    deselectAll(gCurPatDoc, 1);
    selectDart((*pat)->darts, 1);
    ASSERT_EQ(setupCloseDart(), 1);
    EXPECT_EQ(state()->editMode, kModeCloseDart);
    const DPoint v1 = node(c.v1)->pos;
    if (!c.beep) {
      click(kNowhere);  /* no second vertex */
      returnKey();      /* dialog 428 without lengths */
    }
    clearBeepLog();
    EXPECT_EQ(closeDartModeClick(Point{0, 0}, v1, 0), c.beep ? 0 : 1);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(state()->editMode, 0);
    EXPECT_EQ(visibleDarts(), c.beep ? 1 : 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

TEST_F(DartToolsTest, TheDartMenuCommandsNeedASelectedDartOfAnEligiblePattern) {
  EXPECT_EQ(dartMenuCmd(1), 0);
  clearAlertLogForTest();
  EXPECT_EQ(setupRotateDart(), 0);
  EXPECT_EQ(setupCloseDart(), 0);
  EXPECT_EQ(alertLogCount(), 2) << "the two internal messages";
  DartRec *d = dartAt(2, 3);
  ASSERT_NE(d, nullptr);
  (*pat)->seamMode &= (uint8_t)~kSeamFollows;
  deselectAll(gCurPatDoc, 1);
  selectDart(d, 1);
  clearMessageLog();
  EXPECT_EQ(dartMenuCmd(1), 0);
  EXPECT_EQ(gLastMessage, kMsgDartNotEligible);
  (*pat)->seamMode |= kSeamFollows;
  /* Turned over, the dart keeps its apex and the pattern stays sound; one undo step. */
  const uint64_t before = dochash::docHash();
  EXPECT_EQ(dartMenuCmd(1), 1);
  EXPECT_EQ(visibleDarts(), 1);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
}


/* A click on the dialog's option box switches it once (before, the handler switched it back). */
TEST_F(DartToolsTest, AClickedOptionBoxIsSwitchedOnce) {
  double l1 = 0, l2 = 0;
  int32_t choice = 0;
  gDartOption = 0;
  ::click(kDlog, kDartLengthsDialogId, kDartItemOption);
  returnKey();
  ASSERT_EQ(runDartDialog(&l1, &l2, &choice, 1, 1), 1);
  EXPECT_EQ(gDartOption, 1);
}

}  // namespace
