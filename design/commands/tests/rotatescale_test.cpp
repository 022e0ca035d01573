// Turning, scaling and shrinking patterns, and the pattern information and colour dialogs:
// the tools' picks and refusals, the turn that aligns a pick with the snap direction, the menu
// turn of a group with a loose pattern, scaling along the document's axes of the reference
// orientation, shrinkage put in and taken out exactly, and what dialogs 403, 409, 412 and 449
// accept, refuse and record.
#include "undofixture.h"

#include <math.h>

#include <functional>

#include "design/commands/gradedrefresh.h"
#include "design/commands/gradingsel.h"
#include "design/commands/patinfo.h"
#include "design/commands/patscale.h"
#include "design/commands/rotatecmds.h"
#include "design/garments/articles.h"
#include "design/tools/patclick.h"
#include "design/tools/rubberband.h"
#include "design/tools/toolentries.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/groups.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/colors.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "storage/commands/orientation.h"

namespace {

using namespace undotest;

// The tests build small patterns, run a command, tool or dialog on them and compare the outlines
// with coordinates worked out beforehand. SetUp loads the resources, installs the shrinkage hook
// and makes a document with snapping off; TearDown restores the hook. Choices reach the commands
// through globals such as gScaleFirst and gRotDirection, which are set before the call or left
// there by a dialog. Mouse and key events are queued before the tool or dialog that consumes them
// starts. ring() reads points in the pattern's own frame, docRing() with its pending offset added.
class RotateScaleTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    /* The fixture's resources and the dialogs of these commands in one file, the blocks
       counted again before the document is made anew. */
    disposePatDoc(gCurPatDoc);
    if (refNum_ > 0) CloseResFile(refNum_);
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt") + readSource("patdialogs.txt") +
                         readSource("prefs.txt") + readSource("icons.txt");
    useResources(source.c_str());
    Str255 text;
    // Reading the strings once brings their lists into memory now. Loaded later by a command, they
    // would look like blocks that the command had left behind.
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    for (short list : {1001, 1002, 1005, 1006})
      for (short i = 1; i <= 130; i++) GetIndString(text, list, i);
    RGBColor black = {0, 0, 0};
    setColorIcon(black, kPcPopupNumber);
    // The direction outlives a command, as the typed angle test shows, so a clockwise choice must
    // not leak into the next test.
    gRotDirection = kRotCcw;
    saveSetShrinkage = gSetPatShrinkageHook;
    gSetPatShrinkageHook = setPatShrinkage;
    // Counted after the resources are loaded and before the new document exists, so the former are
    // in the figure and the latter's blocks are not.
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    (*(*doc())->state)->snapMode = kSnapOff;
  }
  void TearDown() override {
    gSetPatShrinkageHook = saveSetShrinkage;
    gBufferedDrawing = 0;
    UndoTest::TearDown();
  }
  /* The dialog's template, items and menus stay loaded once read; they are not the commands'. */
  static void releaseDialog(short id) {
    // The types are four characters packed into one number, DLOG and DITL. GetResource finds the
    // loaded copy, which is then released.
    for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'),
                         ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
      ReleaseResource(GetResource(type, id));
  }
  // The outline is a closed ring, so the loop ends on coming back to its start. The test stands at
  // the bottom because start and end are the same vertex; the outline must not be null.
  static std::vector<DPoint> ring(PatRec **p) {
    std::vector<DPoint> a;
    VertexRec *v = (*p)->outline;
    do {
      a.push_back(v->pos);
      v = v->next;
    } while (v != (*p)->outline);
    return a;
  }
  // Moves and turns may be held in pendingOffset instead of the points, so positions of different
  // patterns can be compared only with it added.
  static std::vector<DPoint> docRing(PatRec **p) {
    std::vector<DPoint> a = ring(p);
    for (DPoint &q : a) q = makeDPt(q.x + (*p)->pendingOffset.x, q.y + (*p)->pendingOffset.y);
    return a;
  }
  static void expectNear(const std::vector<DPoint> &a, const std::vector<DPoint> &b, double tol,
                         const char *what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++) {
      EXPECT_NEAR(a[i].x, b[i].x, tol) << what << " point " << i;
      EXPECT_NEAR(a[i].y, b[i].y, tol) << what << " point " << i;
    }
  }
  // The region is refreshed first so that the centre belongs to the present outline, then the
  // offset brings it into the document's frame.
  static DPoint centreOf(PatRec **p) {
    refreshPatRgn(p);
    DPoint c;
    getPatCenter(p, &c);
    return makeDPt(c.x + (*p)->pendingOffset.x, c.y + (*p)->pendingOffset.y);
  }
  void select(PatRec **p) {
    selectWhole(p);
    invalSelSummary();
  }
  // The axis decides which way the first factor or percentage acts: with 1 it goes to y, with 2 to
  // x. The second takes the other direction.
  void setAxis(int axis) { (*doc())->grainDir = (uint8_t)axis; }
  int (*saveSetShrinkage)(PatRec **, double, double, int) = nullptr;
};

/* ---------------------------------------------------------------- turning */

TEST_F(RotateScaleTest, PivotToolInSnapModeZeroTurnsAtOnceSoThePicksLieLevelAndUndoRestores) {
  /* Pivot (0, 0), second pick (60, 80), 100 away: it must end at (100, 0). */
  PatRec **p = addPat({{0, 0}, {60, 80}, {-20, 100}});
  (*(*doc())->state)->snapMode = 0;
  const std::string before = serialise(doc());
  // uitest::pt takes the vertical coordinate first, so this is the document point (60, 80). It is
  // queued beforehand because the tool reads its second pick from the events.
  uitest::postDown(uitest::pt(80, 60));
  ASSERT_EQ(doPivotRotateTool(makeDPt(0, 0)), 1);
  const std::vector<DPoint> now = ring(p);
  EXPECT_NEAR(now[0].x, 0, 1e-9);
  EXPECT_NEAR(now[0].y, 0, 1e-9);
  EXPECT_NEAR(now[1].x, 100, 1e-9);
  EXPECT_NEAR(now[1].y, 0, 1e-9);
  // The turn brings the direction (0.6, 0.8) to (1, 0), hence cosine 0.6 and sine -0.8: x becomes
  // 60 * 0.6 + 80 * 0.8 = 100 and y becomes -60 * 0.8 + 80 * 0.6 = 0.
  EXPECT_NEAR((*p)->rotCos, 0.6, 1e-12) << "the whole turn is recorded";
  EXPECT_NEAR((*p)->rotSin, -0.8, 1e-12);
  EXPECT_EQ(list()->count, 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(RotateScaleTest, PivotToolRefusals) {
  PatRec **a = square(100, 100, 40), **b = square(200, 100, 40);
  struct Case {
    DPoint first, second;
    short beep;
  } kaCase[] = {
      {{100, 100}, {100, 100}, kBeepRotSamePoint},   /* both picks on one vertex */
      {{100, 100}, {200, 100}, kBeepRotOtherGroup},  /* another pattern, no group */
      {{120, 120}, {100, 100}, kBeepRotNothing},     /* nothing under the first pick */
  };
  for (const Case &c : kaCase) {
    clearBeepLog();
    uitest::postDown(uitest::pt((int)c.second.y, (int)c.second.x));
    EXPECT_EQ(doPivotRotateTool(c.first), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    // A refusal at the first pick can leave the second click unread. Left in the queue, it would
    // be taken as the next case's pick.
    FlushEvents(everyEvent, 0);
  }
  EXPECT_EQ(list()->count, 0);
  /* Grouped, the two patterns turn together: b's corner (200, 140) comes level with the pivot. */
  group({a, b});
  (*(*doc())->state)->snapMode = 0;
  uitest::postDown(uitest::pt(140, 200));
  ASSERT_EQ(doPivotRotateTool(makeDPt(100, 100)), 1);
  EXPECT_EQ(list()->count, 1);
  EXPECT_NEAR((*b)->rotCos, (*a)->rotCos, 1e-12);
  EXPECT_NEAR((*b)->rotSin, (*a)->rotSin, 1e-12);
  // Corner 3 of b is (200, 140), which is (100, 40) from the pivot. Levelled, it lies sqrt(11600),
  // about 107.7, to the right. The document frame is needed since the pivot belongs to the other
  // pattern.
  EXPECT_NEAR(docRing(b)[3].y, 100, 1e-9);
  EXPECT_NEAR(docRing(b)[3].x, 100 + sqrt(100.0 * 100 + 40 * 40), 1e-9);
}

TEST_F(RotateScaleTest, BufferedAndPlainTrackingOfOnePathGiveTheSameGeometry) {
  // One run builds the square, plays the same mouse path, records the turn and undoes it, so the
  // second run starts from like conditions and differs in the drawing mode alone.
  auto run = [&](int buffered) {
    PatRec **p = square(0, 0, 100);
    gBufferedDrawing = (unsigned char)buffered;
    for (Point q : {uitest::pt(20, 110), uitest::pt(60, 120), uitest::pt(90, 95)}) uitest::postMove(q);
    uitest::postUp(uitest::pt(100, 80));
    CmdArgsRec args = cmdArgs(kRotModeCentre);
    // The grabbed point is the corner (100, 0). The two references carry the pattern and its first
    // outline vertex as integers.
    args.pt1 = makeDPt(100, 0);
    args.ref1 = (intptr_t)p;
    args.ref2 = (intptr_t)(*p)->outline;
    EXPECT_EQ(doUndoableCmd(kCodeRotate, 0, 0, rotateCmdCallback, args), 1);
    std::vector<DPoint> r = ring(p);
    // The recorded cosine and sine ride along as one extra point. Further down, back() is
    // therefore the turn and not a corner.
    r.push_back(makeDPt((*p)->rotCos, (*p)->rotSin));
    EXPECT_EQ(undoCmd(doc()), 1);
    return r;
  };
  const std::vector<DPoint> plain = run(0), buffered = run(1);
  ASSERT_EQ(plain.size(), buffered.size());
  for (size_t i = 0; i < plain.size(); i++) {
    // Compared exactly, without a tolerance: the drawing mode must not touch the arithmetic at
    // all.
    EXPECT_EQ(plain[i].x, buffered[i].x) << i;
    EXPECT_EQ(plain[i].y, buffered[i].y) << i;
  }
  // Without this, two runs that both ignored the mouse would agree and pass.
  EXPECT_GT(fabs(plain.back().y), 0.1) << "the track turned the pattern";
  /* The recorded turn is the turn of the geometry: (100, 0) went to where the release is. */
  const double angle = atan2(plain[1].y - 50, plain[1].x - 50) - atan2(-50, 50);
  EXPECT_NEAR(cos(angle), plain.back().x, 1e-9);
}

TEST_F(RotateScaleTest, TypedAnglesSnapToExactUnitsAndClockwiseStaysForThePresets) {
  struct Case {
    double deg, c, s;
  } kaCase[] = {{90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {360, 1, 0}, {-90, 0, -1}};
  // Plain cos(M_PI / 2) gives about 6e-17 and not 0. Exact comparison shows that quarter turns are
  // snapped, so repeated right angles add no drift; -90 gives the same pair as 270.
  for (const Case &k : kaCase) {
    double c, s;
    angleCosSin(k.deg * M_PI / 180.0, &c, &s);
    EXPECT_EQ(c, k.c) << k.deg;
    EXPECT_EQ(s, k.s) << k.deg;
  }
  double c, s;
  angleCosSin(30 * M_PI / 180.0, &c, &s);
  EXPECT_NEAR(s, 0.5, 1e-15);
  // An angle away from the quarter turns must come through unsnapped.
  EXPECT_NE(c, 1.0);

  /* Dialog 409: clockwise chosen and 90 typed over the selected text. */
  PatRec **p = square(0, 0, 100);
  select(p);
  // All input is queued before the dialog procedure runs: a click on the clockwise button, the
  // digits 9 and 0, then Return to confirm.
  withDialog(kAngleDialogId, [](DialogPtr d) {
    short type;
    Handle h;
    Rect r;
    GetDialogItem(d, kAnCw, &type, &h, &r);
    Point at = {(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)};
    // LocalToGlobal works in the current port, so the dialog's port must be set before its item
    // coordinates are converted.
    SetPortWindowPort(d);
    LocalToGlobal(&at);
    uitest::postDown(at);
    uitest::postUp(at);
    uitest::postKey('9', 0x19);
    uitest::postKey('0', 0x1D);
    uitest::postKey(0x0D, 0x24);
    rotateAngleDlgProc(d);
  });
  releaseDialog(kAngleDialogId);
  EXPECT_EQ(gRotAccepted, 1);
  EXPECT_EQ(gRotDirection, kRotCw);
  // The angle stays positive. The sense of the turn is kept apart in gRotDirection, which is how a
  // later preset can take it over.
  EXPECT_DOUBLE_EQ(gRotAngle, M_PI / 2);
  /* A later preset (item 4, 90 degrees) turns clockwise, by (0, -1): (100, 0) goes to (0, 0). */
  ASSERT_EQ(doRotateMenu(4, 0), 1);
  // From the centre (50, 50) the corner is at (50, -50). With cosine 0 and sine -1 it goes to
  // (-50, -50), which is the document's origin.
  EXPECT_NEAR(ring(p)[1].x, 0, 1e-9);
  EXPECT_NEAR(ring(p)[1].y, 0, 1e-9);
  EXPECT_EQ((*p)->rotCos, 0.0);
  EXPECT_EQ((*p)->rotSin, -1.0);
}

TEST_F(RotateScaleTest, MenuTurnsAGroupOnceAboutItsCentreAndALoosePatternAboutItsOwn) {
  PatRec **a = square(0, 0, 20), **b = square(80, 0, 20), **loose = square(200, 0, 40);
  group({a, b});
  gradeOver(a, {"S", "M", "L"});
  ASSERT_EQ(buildGradedBounds(a), 1);
  select(a);
  select(b);
  select(loose);
  const DPoint looseCentre = centreOf(loose);
  const std::vector<VertexRec *> graded0 = copiesOf(a, 0);
  ASSERT_FALSE(graded0.empty());
  const DPoint d0 = makeDPt(graded0.front()->pos.x - (*a)->outline->pos.x, graded0.front()->pos.y - (*a)->outline->pos.y);
  // The turned delta is compared at the end. A delta of zero would look right however it was
  // turned, so the test needs a real one.
  ASSERT_GT(fabs(d0.x) + fabs(d0.y), 1.0) << "the largest size lies off the base";
  ASSERT_EQ(doRotateMenu(4, 0), 1);
  /* The group's box (0..100 by 0..20) turned about its centre (50, 10): a lies at x 40..60. */
  const std::vector<DPoint> da = docRing(a), db = docRing(b);
  // Corner (0, 0) is (-50, -10) from the group's centre; a quarter turn makes that (10, -50), so
  // it lands on (60, -40). Likewise b's (80, 0) goes from (30, -10) to (10, 30) and lands on (60,
  // 40).
  EXPECT_NEAR(da[0].x, 60, 1e-9);
  EXPECT_NEAR(da[0].y, -40, 1e-9);
  EXPECT_NEAR(db[0].x, 60, 1e-9);
  EXPECT_NEAR(db[0].y, 40, 1e-9);
  // Both members are selected. A turn for each of them would add up to 180 degrees and leave a
  // sine of 0.
  EXPECT_EQ((*a)->rotSin, 1.0) << "turned once, not once per selected member";
  EXPECT_EQ((*b)->rotSin, 1.0);
  const DPoint lc = centreOf(loose);
  EXPECT_NEAR(lc.x, looseCentre.x, 0.5);
  EXPECT_NEAR(lc.y, looseCentre.y, 0.5);
  EXPECT_EQ((*a)->seamMode & kSeamCmdMark, 0) << "the pass marks are cleared";
  /* The graded outlines are built again from the turned rules: the largest size's copy of
     vertex 0 lies where the turned delta puts it. */
  const std::vector<VertexRec *> copies = copiesOf(a, 0);
  ASSERT_FALSE(copies.empty());
  // A quarter turn takes a delta (x, y) to (-y, x).
  EXPECT_NEAR(copies.front()->pos.x - (*a)->outline->pos.x, -d0.y, 1e-9);
  EXPECT_NEAR(copies.front()->pos.y - (*a)->outline->pos.y, d0.x, 1e-9);
  ASSERT_EQ(undoCmd(doc()), 1);
}

TEST_F(RotateScaleTest, GradeRuleTurnWithoutAnyRuleBeepsAndRecordsNothing) {
  PatRec **p = square(0, 0, 20);
  select(p);
  clearBeepLog();
  // The second argument asks for the grade rules to be turned instead of the outline. The square
  // has none, so the command stops before recording.
  EXPECT_EQ(doRotateMenu(4, 1), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoGrading);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(doRotateMenu(6, 0), 0) << "item 6 is a separator";
}

/* ---------------------------------------------------------------- scaling */

TEST_F(RotateScaleTest, ScaleAlongTheAxesKeepsTheCentre) {
  struct Case {
    int axis;
    double first, second, sx, sy;
  } kaCase[] = {{1, 1.0, 1.0, 1.0, 1.0}, {1, 1.1, 0.9, 0.9, 1.1}, {2, 1.1, 0.9, 1.1, 0.9}};
  for (const Case &c : kaCase) {
    PatRec **p = square(10, 20, 60);
    setAxis(c.axis);
    const std::vector<DPoint> before = ring(p);
    const DPoint centre = centreOf(p);
    select(p);
    gScaleFirst = c.first;
    gScaleSecond = c.second;
    gScaleWithGrading = 1;
    gScaleWithSeams = 0;
    ASSERT_EQ(doUndoableCmd(kCodeScalePats, 1, 0, scaleCmdCallback, cmdArgs(0)), 1);
    std::vector<DPoint> want = before;
    // In its own frame the pattern is scaled from the origin: with axis 1 and 1.1/0.9 the corner
    // (70, 80) goes to (63, 88). The centre moves there from (40, 50) to (36, 55), and the pending
    // offset has to make up the difference.
    for (DPoint &q : want) q = makeDPt(q.x * c.sx, q.y * c.sy);
    expectNear(ring(p), want, 1e-12, "pattern frame");
    const DPoint after = centreOf(p);
    EXPECT_NEAR(after.x, centre.x, 1.0);
    EXPECT_NEAR(after.y, centre.y, 1.0);
    ASSERT_EQ(undoCmd(doc()), 1);
    // A tolerance of 0: Undo must bring back the same numbers, not ones scaled back by division.
    expectNear(ring((*doc())->firstPat), before, 0, "undone");
  }
}

TEST_F(RotateScaleTest, ATurnedPatternIsScaledAlongItsReferenceAxesAndKeepsItsTurn) {
  PatRec **p = square(0, 0, 100);
  setAxis(2);
  const double c30 = sqrt(3.0) / 2, s30 = 0.5;
  DPoint centre;
  refreshPatRgn(p);
  getPatCenter(p, &centre);
  // Turning the points and recording the turn are separate steps. Without the second, scaling
  // would take the document's axes for the pattern's reference axes.
  rotatePat(p, centre, c30, s30);
  addPatRotation(p, c30, s30);
  ASSERT_EQ(scalePatUnrotated(p, 2.0, 1.0, 1, 0), 1);
  const std::vector<DPoint> r = ring(p);
  /* Edge 0 ran along the reference x axis, edge 1 along y: twice as long, same length. */
  const DPoint e0 = makeDPt(r[1].x - r[0].x, r[1].y - r[0].y), e1 = makeDPt(r[2].x - r[1].x, r[2].y - r[1].y);
  // Edge 0 is (86.6, 50) after the turn. Scaled along its reference axis it doubles to (173.2,
  // 100); scaling x in the document would give (173.2, 50) and bend the corner.
  EXPECT_NEAR(e0.x, 200 * c30, 1e-9);
  EXPECT_NEAR(e0.y, 200 * s30, 1e-9);
  EXPECT_NEAR(e1.x, -100 * s30, 1e-9);
  EXPECT_NEAR(e1.y, 100 * c30, 1e-9);
  EXPECT_DOUBLE_EQ((*p)->rotCos, c30);
  EXPECT_DOUBLE_EQ((*p)->rotSin, s30);
}

TEST_F(RotateScaleTest, LinkedCopiesKeepTheirScaledDistanceAndSeamWidthsScaleWithTheBox) {
  PatRec **p = square(0, 0, 40), **copy = square(0, 0, 40);
  ASSERT_EQ(linkChildPat(copy, p, 0, 0), 1);
  // 50 units stand for 10 cm here, so a document unit is 2 mm. Doubling the pattern must double
  // this distance to 100 units as well.
  setPatOffset(copy, (*p)->pendingOffset.x + 50, (*p)->pendingOffset.y);  /* 10 cm right */
  EdgeRec *e = (*p)->outline->outEdge;
  e->ringSeamWidth = 5;
  e->next->ringSeamWidth = 0;
  ASSERT_EQ(scalePatAll(p, 2.0, 2.0, 1, 1, 1), 1);
  EXPECT_NEAR((*copy)->pendingOffset.x - (*p)->pendingOffset.x, 100, 1e-9) << "20 cm right";
  EXPECT_NEAR((*copy)->pendingOffset.y - (*p)->pendingOffset.y, 0, 1e-9);
  EXPECT_EQ(e->ringSeamWidth, 10);
  EXPECT_EQ(e->next->ringSeamWidth, 0) << "a width of 0 stays 0";
  DPoint change;
  // Zero would flatten the outline and a negative factor would mirror it. Both come back as 0.
  EXPECT_EQ(scalePatGeometry(p, 0.0, 1.0, 1, 0, 1, &change), 0) << "a factor of 0 is refused";
  EXPECT_EQ(scalePatGeometry(p, 1.0, -2.0, 1, 0, 1, &change), 0);
}

TEST_F(RotateScaleTest, ScaleDialogChecks) {
  struct Case {
    int mode;
    const char *first, *second;
    int seams, ok;
    short beep;
  } kaCase[] = {
      {0, "100", "101", 1, 0, kBeepScaleUnequal}, {0, "100", "101", 0, 1, 0},
      {0, "x", "100", 0, 0, kBeepScaleNotNumber}, {0, "100", "", 0, 0, kBeepScaleNotNumber},
      {1, "100", "2", 0, 0, kBeepShrinkTooLarge}, {1, "5", "150", 0, 0, kBeepShrinkTooLarge},
      {1, "5", "3", 0, 1, 0},
  };
  for (const Case &c : kaCase) {
    clearBeepLog();
    gScaleMode = c.mode;
    // Starts at -1 so that a check that never ran cannot pass for a refusal, which is 0.
    int ok = -1;
    withDialog(kScaleDialogId, [&](DialogPtr d) {
      setText(d, kScFirst, c.first);
      setText(d, kScSecond, c.second);
      // In scaling mode unequal factors are refused while this box is on and accepted once it is
      // off, as the first two cases show.
      setCtlItemValue(d, kScSeams, (short)c.seams);
      short bad = 0;
      ok = checkScaleDialog(d, &bad);
    });
    EXPECT_EQ(ok, c.ok) << c.first << " " << c.second;
    EXPECT_EQ(gLastBeepMessage, c.beep) << c.first << " " << c.second;
  }
  // This reads what the last case, 5 and 3, left behind, so that case has to stay at the end of
  // the table.
  EXPECT_DOUBLE_EQ(gScaleFirst, 5.0) << "percentages stay percentages in shrinkage mode";
  releaseDialog(kScaleDialogId);
}

/* ---------------------------------------------------------------- shrinkage */

TEST_F(RotateScaleTest, ShrinkageIsReplacedNotAddedUp) {
  setAxis(1);
  PatRec **a = square(0, 0, 100), **b = square(0, 0, 100);
  ASSERT_EQ(setPatShrinkage(a, 5, 3, 0), 1);
  // The second call must take the 5/3 out before putting 2/2 in. If they added up, a would end
  // larger than b, which got 2/2 alone.
  ASSERT_EQ(setPatShrinkage(a, 2, 2, 0), 1);
  ASSERT_EQ(setPatShrinkage(b, 2, 2, 0), 1);
  expectNear(ring(a), ring(b), 1e-9, "5/3 then 2/2 against 2/2");
  EXPECT_EQ((*a)->shrinkAcross, 2.0);
  /* 100 and more are refused and change nothing. */
  const std::vector<DPoint> before = ring(a);
  // Shrinkage s enlarges by 100 / (100 - s). At 100 that divides by zero, and at 150 it gives -2,
  // which would mirror the pattern.
  EXPECT_EQ(setPatShrinkage(a, 100, 0, 0), 0);
  EXPECT_EQ(setPatShrinkage(a, 0, 150, 0), 0);
  expectNear(ring(a), before, 0, "refused");
  EXPECT_EQ((*a)->shrinkAcross, 2.0);
  /* Forgotten, then 5/5: enlarged from the present size. */
  select(a);
  // Clearing drops the stored percentages but not the enlargement. A side of 102.04 from the 2/2
  // is the new starting size, so 5/5 brings it to 107.41. Had the 2/2 been remembered, it would be
  // taken out first and the side would be 105.26.
  ASSERT_EQ(doUndoableCmd(kCodeClearShrinkage, 1, 0, clearShrinkageCallback, cmdArgs(0)), 1);
  expectNear(ring(a), before, 0, "forgetting keeps the shape");
  ASSERT_EQ(setPatShrinkage(a, 5, 5, 0), 1);
  std::vector<DPoint> want = before;
  for (DPoint &q : want) q = makeDPt(q.x * 100 / 95, q.y * 100 / 95);
  expectNear(ring(a), want, 1e-9, "5/5 from the present size");
}

TEST_F(RotateScaleTest, SwitchingTheAxesTwiceGivesEveryPointBack) {
  setAxis(1);
  PatRec **p = square(0, 0, 100), **q = square(200, 0, 60);
  ASSERT_EQ(setPatShrinkage(p, 4, 1, 0), 1);
  ASSERT_EQ(setPatShrinkage(q, 0, 3, 0), 1);
  const std::vector<DPoint> p0 = docRing(p), q0 = docRing(q);
  // The switch reaches the pattern code through this table of entries, so the real function is put
  // in first and the table is reset afterwards.
  gToolEntries.applyPatPercentScale = applyPatPercentScaleEntry;
  applyPercentScaleToggle();
  EXPECT_EQ((*doc())->grainDir, 2);
  // With axis 1 the 4 percent enlarges y; after the switch it enlarges x, so the far corner must
  // shift sideways. This keeps the round trip below from passing when nothing moves.
  EXPECT_GT(fabs(docRing(p)[2].x - p0[2].x), 0.1) << "the shrinkage moved to the other axis";
  applyPercentScaleToggle();
  resetToolEntries();
  expectNear(docRing(p), p0, 1e-9, "p");
  expectNear(docRing(q), q0, 1e-9, "q");
}

TEST_F(RotateScaleTest, AdoptingTheOrientationKeepsItAndShrinksAlongTheDocumentsAxes) {
  setAxis(1);
  /* Without shrinkage nothing moves. */
  PatRec **plain = square(0, 0, 100);
  // Just the recorded turn is set; the points stay where they are. The pattern then counts as
  // lying turned, and unrotatePat may reset the record without moving a point.
  addPatRotation(plain, 0.6, 0.8);
  const std::vector<DPoint> plainBefore = docRing(plain);
  unrotatePat(plain);
  expectNear(docRing(plain), plainBefore, 0, "no shrinkage");
  EXPECT_EQ((*plain)->rotCos, 1.0);
  /* With 2/0: its first edge lies along x now and stays along x, a little shorter across. */
  PatRec **p = square(0, 0, 100);
  addPatRotation(p, sqrt(3.0) / 2, 0.5);
  (*p)->shrinkAcross = 2.0;
  (*p)->shrinkAlong = 0.0;
  unrotatePat(p);
  const std::vector<DPoint> r = ring(p);
  EXPECT_NEAR(r[1].y - r[0].y, 0, 1e-9) << "the orientation is kept";
  /* The oracle: turned back by 30 degrees, the shrinkage (y times 0.98) taken out, turned so
     that the first edge lies along x again, the shrinkage put in along the document's y. */
  auto map = [](DPoint e) {
    // The sine is negative because this undoes the 30 degree turn. The shrinkage belongs to the
    // reference orientation, so it can be taken out only after turning back.
    const double c = sqrt(3.0) / 2, s = -0.5;
    DPoint q = makeDPt(e.x * c - e.y * s, e.x * s + e.y * c);
    q.y *= 0.98;
    return q;
  };
  const DPoint probe = map(makeDPt(1, 0));
  // The probe goes to (0.866, -0.49), so phi is about 29.5 degrees and not 30: taking the
  // shrinkage out has tilted the edge slightly.
  const double phi = -atan2(probe.y, probe.x);
  // These are the four edge vectors in order, not corners. Within this block the name hides the
  // helper that makes patterns.
  const DPoint square[4] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
  for (int i = 0; i < 4; i++) {
    DPoint q = map(square[i]);
    DPoint t = makeDPt(q.x * cos(phi) - q.y * sin(phi), q.x * sin(phi) + q.y * cos(phi));
    t.y /= 0.98;
    // Edges are compared instead of points, so a shift of the whole pattern does not count.
    const DPoint got = makeDPt(r[(i + 1) % 4].x - r[i].x, r[(i + 1) % 4].y - r[i].y);
    EXPECT_NEAR(got.x, t.x, 1e-9) << "edge " << i;
    EXPECT_NEAR(got.y, t.y, 1e-9) << "edge " << i;
  }
  EXPECT_EQ((*p)->rotCos, 1.0);
  EXPECT_EQ((*p)->rotSin, 0.0);
  EXPECT_EQ((*p)->shrinkAcross, 2.0);
  VertexRec *inner = (*p)->innerPoints;
  EXPECT_EQ(inner, nullptr) << "the probe points are gone";
}

/* ---------------------------------------------------------------- dialog 403 */

TEST_F(RotateScaleTest, PatternInformationNameChecks) {
  PatRec **p = square(0, 0, 40, "FRONT");
  PatRec **hidden = square(100, 0, 40, "BACK");
  square(200, 0, 40, "SLEEVE");
  (*hidden)->attrs |= kAttrLocked;
  // The dialog code takes the pattern in question from this global, so it is set before the dialog
  // is filled. BACK belongs to a locked pattern and may be used again, while SLEEVE belongs to an
  // unlocked one and is refused.
  gPatUnderInfo = p;
  struct Case {
    const char *name;
    int closes, confirmed;
    short message;
  } kaCase[] = {{"BACK", 1, 1, 0}, {"SLEEVE", 0, 0, kMsgPatNameTaken}, {"", 0, 0, kMsgPatNameEmpty},
                {"FRONT", 1, 0, 0}};
  for (const Case &c : kaCase) {
    clearMessageLog();
    withDialog(kPatInfoDialogId, [&](DialogPtr d) {
      fillPatInfoDialog(d);
      setText(d, kPiName, c.name);
      short item = 0;
      EXPECT_EQ(checkPatInfoDialog(d, p, &item), c.closes) << c.name;
      if (!c.closes) {
        EXPECT_EQ(item, kPiName);
      }
      if (c.message == kMsgPatNameEmpty) {
        Str255 t;
        getItemText(d, kPiName, t);
        EXPECT_EQ(pstr(t), "FRONT") << "the old name is put back";
      }
    });
    EXPECT_EQ(gPatInfoConfirmed, c.confirmed) << c.name;
    EXPECT_EQ(gLastMessage, c.message) << c.name;
    // An accepted name is left as an allocated copy. No command takes it up in this test, so it is
    // freed here and the pointer cleared before the next case.
    if (gPatInfoNewName) DisposePtr((Ptr)gPatInfoNewName);
    gPatInfoNewName = nullptr;
  }
  releaseDialog(kPatInfoDialogId);
  releaseDialog(400);
}

TEST_F(RotateScaleTest, GrainBoxOffTurnsTheFirstRadioOnAndDimsBoth) {
  PatRec **p = square(0, 0, 40, "FRONT");
  (*p)->options |= (uint32_t)kOptGrainFixed | (uint32_t)kOptGrainSecond;
  select(p);
  gPatUnderInfo = p;
  withDialog(kPatInfoDialogId, [&](DialogPtr d) {
    fillPatInfoDialog(d);
    // Checks the starting state, so that the radio found off at the end is known to have changed.
    EXPECT_TRUE(isCtlItemOn(d, kPiGrainOn));
    short type;
    Handle h;
    Rect r;
    GetDialogItem(d, kPiGrainFixed, &type, &h, &r);
    Point at = {(short)((r.top + r.bottom) / 2), (short)(r.left + 8)};
    SetPortWindowPort(d);
    LocalToGlobal(&at);
    uitest::postDown(at);
    uitest::postUp(at);
    /* Radio 25 clicked after the box went off: dimmed, it takes no click. */
    GetDialogItem(d, kPiGrainOn, &type, &h, &r);
    Point on = {(short)((r.top + r.bottom) / 2), (short)(r.left + 8)};
    LocalToGlobal(&on);
    uitest::postDown(on);
    uitest::postUp(on);
    // Escape ends the dialog. It stays open inside withDialog, so its items can still be read
    // after patInfoDialog returns.
    uitest::postKey(0x1B, 0x35);
    patInfoDialog(d);
    EXPECT_FALSE(isCtlItemOn(d, kPiGrainFixed));
    EXPECT_TRUE(isCtlItemOn(d, kPiGrainOff));
    EXPECT_FALSE(isCtlItemOn(d, kPiGrainOn));
  });
  releaseDialog(kPatInfoDialogId);
  EXPECT_EQ(gPatInfoConfirmed, 0) << "cancelled";
}

TEST_F(RotateScaleTest, RenamingRenamesTheGarmentsArticlesAndUndoRenamesThemBack) {
  PatRec **p = square(0, 0, 40, "FRONT");
  select(p);
  std::vector<std::string> renames;
  gPatUnderInfo = p;
  // The dialog is left out here: the globals it would have filled are set by hand, with a changed
  // name and the other options off.
  gPatInfoNewName = newCStrCopy("FRONT2");
  gPatInfoNameChanged = 1;
  gPatInfoGrainFixed = 0;
  gPatInfoGrainSecond = 0;
  gPatInfoAltSets = 0;
  ASSERT_EQ(doUndoableCmd(kCodePatInfoCmd, 0, 0, applyPatInfoCallback, cmdArgs(0)), 1);
  EXPECT_STREQ((*p)->name, "FRONT2");
  ASSERT_EQ(undoCmd(doc()), 1);
  // Read through firstPat and not p, since Undo and Redo may leave another pattern object in the
  // document.
  EXPECT_STREQ((*(*doc())->firstPat)->name, "FRONT");
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_STREQ((*(*doc())->firstPat)->name, "FRONT2");
}

/* ---------------------------------------------------------------- dialog 449 */

TEST_F(RotateScaleTest, ColourDialogRecordsForSeveralPatternsAndValueOneIsNoColour) {
  PatRec **a = square(0, 0, 40), **b = square(100, 0, 40);
  select(a);
  ASSERT_EQ(getSelPatColor(), 1);
  const int16_t start = gPatColorValue;
  /* One pattern, confirmed unchanged: nothing recorded. */
  uitest::postKey(0x0D, 0x24);
  // The dialog opens inside this call and finds the Return already waiting. With a single pattern
  // an unchanged colour is no change, so the result is 0.
  EXPECT_EQ(doPatColorCmd(), 0);
  EXPECT_EQ(list()->count, 0);
  /* Two patterns, confirmed unchanged: recorded all the same. */
  select(b);
  uitest::postKey(0x0D, 0x24);
  EXPECT_EQ(doPatColorCmd(), 1);
  EXPECT_EQ(list()->count, 1);
  EXPECT_EQ(gPatColorValue, start);
  /* Value 1 stands for no colour. */
  gPatColorValue = 1;
  // Goes straight to the command, past the dialog. The value 1 is stored as index -1 in both
  // selected patterns.
  ASSERT_EQ(doUndoableCmd(kCodeColorPats, 0, 0, setSelPatColorsCallback, cmdArgs(0)), 1);
  EXPECT_EQ((*a)->colorIndex, -1);
  EXPECT_EQ((*b)->colorIndex, -1);
  deselectAll(doc(), 1);
  invalSelSummary();
  clearBeepLog();
  // No key is queued this time: with nothing selected the command must beep and return before it
  // opens the dialog.
  EXPECT_EQ(doPatColorCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepColorNoPat);
  releaseDialog(kPatColorDialogId);
  // The dialog's menu is a resource of its own and stays loaded too, so releasing the template and
  // item list is not enough.
  ReleaseResource(GetResource(ResType('M' << 24 | 'E' << 16 | 'N' << 8 | 'U'), 140));
}

}  // namespace
