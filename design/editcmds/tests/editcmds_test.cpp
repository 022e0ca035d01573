// The editing-side commands in a real (headless) pattern window: arranging patterns in rows with
// the page growing in either unit system and one undo taking it back, the change-date filter
// dialog, grain-line drags by posted mouse events (ends along the line, the whole line, outside
// the pattern, back to the start) and the curve point settings with mixed values.
#include "design/tools/tests/tooltest.h"

#include <math.h>

#include "design/commands/cmdregister.h"
#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "platform/toolbox/regions.h"
#include "services/ui/dialogitems.h"
#include "geometry/dirpoint.h"
#include "output/draw/pattexts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/grule.h"
#include "patmodel/sizename.h"
#include "patmodel/undo.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "design/editcmds/arrange.h"
#include "design/editcmds/curvepoints.h"
#include "design/editcmds/editcmdcallbacks.h"
#include "design/editcmds/grainedit.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/strutils.h"
#include "shell/views/zoom.h"

namespace {

std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

class EditCmds : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    /* The tool resources and this folder's dialogs. */
    CloseResFile(refNum);
    std::string text = source("strings.txt") + source("alerts.txt") + source("tools.txt") +
                       source("editcmds.txt");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text.c_str(), "test", bytes, error)) << error;
    std::string path = ::testing::TempDir() + "editcmds_" + std::to_string(getpid()) + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
    installGrainEditMode();
    installEditCmdCallbacks();
    setPageSize(gCurPatDoc, 200, 200);
  }
  void TearDown() override {
    if (state()->editMode) exitEditMode();
    ToolTest::TearDown();
  }
  PatRec **box(double x0, double y0, double x1, double y1) {
    PatRec **p = addPat({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    refreshPatRgn(p);
    return p;
  }
  /* The top-left of the pattern's region box in document coordinates. */
  DPoint topLeft(PatRec **p) {
    Rect r;
    GetRegionBounds((*p)->region, &r);
    return makeDPt(r.left + (*p)->pendingOffset.x, r.top + (*p)->pendingOffset.y);
  }
  int32_t undoCount() { return (*(*gCurPatDoc)->undoList)->count; }
};

/* ---------------------------------------------------------------- arranging */

TEST_F(EditCmds, PageGrowsInCentimetresAndKeepsTheDocumentsUnit) {
  struct Case {
    uint8_t units;
    int32_t height;
    double bottom;  /* model units */
    int32_t grown;
  } const aCase[] = {
      {kUnitsMetric, 200, 1234, 300},    /* 246.8 cm: the next whole metre */
      {kUnitsMetric, 200, 900, 200},     /* 180 cm: fits */
      {kUnitsMetric, 200, 1000, 200},    /* exactly the page */
      {kUnitsMetric, 200, 20000, 3000},  /* capped */
      {kUnitsImperial, 79, 1234, 119},   /* 200.66 cm page: 300 cm is 118.1 in, rounded up */
      {kUnitsImperial, 79, 900, 79},     /* 180 cm fits into 79 in */
      {kUnitsImperial, 79, 20000, 1181}, /* the cap in whole inches: 2999.7 cm */
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(testing::Message() << (int)c.units << " " << c.height << " " << c.bottom);
    EXPECT_EQ(grownPageHeight(c.units, c.height, c.bottom), c.grown);
  }
}

TEST_F(EditCmds, ArrangeLaysPatternsInRowsAndOneUndoPutsThemBack) {
  /* Added at the head: the document order is wide, b, a. */
  PatRec **a = box(400, 700, 500, 760);
  PatRec **b = box(50, 30, 250, 130);
  PatRec **wide = box(0, 0, 1200, 300);
  const DPoint aWas = topLeft(a), bWas = topLeft(b), wideWas = topLeft(wide);
  const int32_t before = undoCount();
  EXPECT_EQ(arrangePatsCmd(), 1);
  EXPECT_EQ(undoCount(), before + 1);
  /* The page (1000 units wide) cannot hold the wide one, yet it is first and fits the first
     row; b does not fit beside it and starts the next row; a goes beside b. */
  EXPECT_NEAR(topLeft(wide).x, 100, 1);
  EXPECT_NEAR(topLeft(wide).y, 100, 1);
  EXPECT_NEAR(topLeft(b).x, 100, 1);
  EXPECT_NEAR(topLeft(b).y, 100 + 300 + 100, 2);
  EXPECT_NEAR(topLeft(a).x, 100 + 200 + 100, 2);
  EXPECT_NEAR(topLeft(a).y, topLeft(b).y, 1);
  /* The lowest bottom is about 600 units: 120 cm, within the 200 cm page. */
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 200);
  EXPECT_FALSE(isPatSelected(a, 1));

  EXPECT_EQ(undoCmd(gCurPatDoc), 1);
  PatRec **ua = findPatByID((*a)->id, gCurPatDoc), **ub = findPatByID((*b)->id, gCurPatDoc),
         **uw = findPatByID((*wide)->id, gCurPatDoc);
  ASSERT_TRUE(ua && ub && uw);
  for (PatRec **p : {ua, ub, uw}) refreshPatRgn(p);
  EXPECT_NEAR(topLeft(ua).x, aWas.x, 1e-6);
  EXPECT_NEAR(topLeft(ua).y, aWas.y, 1e-6);
  EXPECT_NEAR(topLeft(ub).x, bWas.x, 1e-6);
  EXPECT_NEAR(topLeft(uw).y, wideWas.y, 1e-6);
}

TEST_F(EditCmds, ArrangeGrowsThePageAndSkipsCopiesAndImportTwins) {
  PatRec **twin = box(0, 0, 100, 100);
  (*twin)->attrs |= kAttrLocked;
  for (int i = 0; i < 4; i++) box(0, 0, 900, 250);   /* one a row: bottoms 350 .. 1400 */
  const DPoint twinWas = topLeft(twin);
  arrangePats(1, 1);
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 300);         /* 1400 units = 280 cm */
  refreshPatRgn(twin);
  EXPECT_NEAR(topLeft(twin).x, twinWas.x, 1e-6);     /* not placed itself */
  /* Without the twin rule it is placed like any other pattern. */
  arrangePats(1, 0);
  EXPECT_NEAR(topLeft(twin).x, 100, 1);
}

TEST_F(EditCmds, AnEmptyDocumentIsLeftAlone) {
  EXPECT_EQ(arrangePatsCmd(), 0);
  EXPECT_EQ(undoCount(), 0);
}

/* ---------------------------------------------------------------- the date filter */

TEST_F(EditCmds, DateFilterShowsNowOnANewDocumentAndRefusesBadTexts) {
  gChangedSince = 0;
  DialogPtr d = GetNewDialog(kDateFilterDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  uint32_t now = 0;
  GetDateTime(&now);
  setupDateFilterDialog(d);
  Str255 date, time, nowDate, nowTime, text;
  secondsToDateText(now, nowDate, nowTime);
  getItemText(d, 6, date);
  getItemText(d, 7, time);
  EXPECT_EQ(pstr(date), pstr(nowDate));
  EXPECT_EQ(pstr(time).substr(0, 5), pstr(nowTime).substr(0, 5));

  short bad = 0;
  const long beeps = tbSoundBeepCount();
  setItemText(d, 7, (ConstStringPtr) "\x08" "25:61:99");
  EXPECT_EQ(readDateFilterDialog(d, &bad), 0);
  EXPECT_EQ(bad, 7);
  setItemText(d, 7, time);
  setItemText(d, 6, (ConstStringPtr) "\x05" "hello");
  EXPECT_EQ(readDateFilterDialog(d, &bad), 0);
  EXPECT_EQ(bad, 6);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 2);
  EXPECT_EQ(gChangedSince, 0u);

  /* OK with readable texts stores them, and the check box sets the display bit. */
  setItemText(d, 6, date);
  setCtlItemValue(d, 5, 1);
  EXPECT_EQ(readDateFilterDialog(d, &bad), 1);
  EXPECT_NE(gChangedSince, 0u);
  EXPECT_LE(gChangedSince, now + 1);
  EXPECT_TRUE(state()->dispB & kDispBRecentOnly);
  EXPECT_EQ(gDateFilterRedraw, 1);
  secondsToDateText(gChangedSince, text, nowTime);
  EXPECT_EQ(pstr(text), pstr(date));
  DisposeDialog(d);
  gChangedSince = 0;
  state()->dispB &= (uint8_t)~kDispBRecentOnly;
}

/* ---------------------------------------------------------------- grain-line editing */

class GrainEdit : public EditCmds {
 protected:
  void SetUp() override {
    EditCmds::SetUp();
    pat = box(0, 0, 400, 200);
    selectPat(pat, 1);
    ASSERT_EQ(startGrainEdit(), 0);
    ASSERT_EQ(state()->editMode, kModeGrainEdit);
    ASSERT_EQ(state()->pointCount, 2);
    s0 = docPt((*pat)->grainStart);
    e0 = docPt((*pat)->grainEnd);
    a0 = docPt((*pat)->grainArrow);
    ASSERT_GT(e0.x - s0.x, 100);  /* horizontal, along the grain */
  }
  DPoint docPt(DPoint p) {
    return makeDPt(p.x + (*pat)->pendingOffset.x, p.y + (*pat)->pendingOffset.y);
  }
  /* A press at from, the mouse moved over the path and released at its last point. */
  long drag(DPoint from, std::vector<DPoint> path) {
    for (size_t i = 0; i + 1 < path.size(); i++) move(path[i]);
    up(path.back());
    return grainEditClick(viewOf(from), from);
  }
  PatRec **pat = nullptr;
  DPoint s0, e0, a0;
};

TEST_F(GrainEdit, AnEndDragSlidesTheEndAndArrowAlongTheLine) {
  const int32_t before = undoCount();
  EXPECT_EQ(drag(e0, {besides(e0, -20, 6), besides(e0, -40, 9)}), 1);
  const double dx = docPt((*pat)->grainEnd).x - e0.x;
  EXPECT_NEAR(dx, -40 / state()->zoom, 1.0);
  EXPECT_NEAR(docPt((*pat)->grainEnd).y, e0.y, 1e-6);    /* along the line, not off it */
  EXPECT_NEAR(docPt((*pat)->grainArrow).x, a0.x + dx, 1e-6);
  EXPECT_NEAR(docPt((*pat)->grainArrow).y, a0.y, 1e-6);
  EXPECT_EQ(docPt((*pat)->grainStart).x, s0.x);
  EXPECT_EQ(undoCount(), before + 1);
  EXPECT_TRUE(isPatSelected(pat, 1));
}

TEST_F(GrainEdit, AStartDragMovesOnlyTheStart) {
  EXPECT_EQ(drag(s0, {besides(s0, 30, -5)}), 1);
  EXPECT_NEAR(docPt((*pat)->grainStart).x, s0.x + 30 / state()->zoom, 1.0);
  EXPECT_NEAR(docPt((*pat)->grainStart).y, s0.y, 1e-6);
  EXPECT_EQ(docPt((*pat)->grainEnd).x, e0.x);
  EXPECT_EQ(docPt((*pat)->grainArrow).x, a0.x);
}

TEST_F(GrainEdit, AWholeLineDragMovesFreelyWithSnappingOff) {
  state()->snapMode = 5;
  const DPoint mid = makeDPt((s0.x + e0.x) / 2, s0.y);
  EXPECT_EQ(drag(mid, {besides(mid, 10, 10), besides(mid, 20, 15)}), 1);
  EXPECT_EQ(state()->snapMode, kSnapOff);
  const double dx = docPt((*pat)->grainStart).x - s0.x, dy = docPt((*pat)->grainStart).y - s0.y;
  EXPECT_NEAR(dx, 20 / state()->zoom, 1.0);
  EXPECT_NEAR(dy, 15 / state()->zoom, 1.0);
  EXPECT_NEAR(docPt((*pat)->grainEnd).x - e0.x, dx, 1e-6);
  EXPECT_NEAR(docPt((*pat)->grainArrow).y - a0.y, dy, 1e-6);
}

TEST_F(GrainEdit, LeavingThePatternRevertsWithBeep8AndRecordsNothing) {
  const int32_t before = undoCount();
  clearBeepLog();
  const DPoint far = makeDPt(e0.x + 600, e0.y);
  EXPECT_EQ(drag(e0, {besides(e0, 50, 0), far}), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepGrainOutside);
  EXPECT_EQ(docPt((*pat)->grainEnd).x, e0.x);
  EXPECT_EQ(docPt((*pat)->grainArrow).x, a0.x);
  EXPECT_EQ(undoCount(), before);
  EXPECT_EQ(state()->editMode, kModeGrainEdit);
}

TEST_F(GrainEdit, ADragBackToItsStartLeavesNoUndoEntry) {
  const int32_t before = undoCount();
  EXPECT_EQ(drag(e0, {besides(e0, -30, 0), e0}), 0);
  EXPECT_EQ(undoCount(), before);
  EXPECT_FALSE(isPatSelected(pat, 1));
  EXPECT_EQ(docPt((*pat)->grainEnd).x, e0.x);
}

TEST_F(GrainEdit, AClickBesideTheLineEndsTheModeWithSnappingOff) {
  state()->snapMode = 2;
  const DPoint beside = makeDPt(s0.x, s0.y + 60);
  EXPECT_EQ(grainEditClick(viewOf(beside), beside), 0);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->snapMode, kSnapOff);
  EXPECT_EQ(state()->pointList, nullptr);
  EXPECT_TRUE(isPatSelected(pat, 1));
  /* Without a selected pattern the mode does not start. */
  deselectAll(gCurPatDoc, 1);
  EXPECT_EQ(startGrainEdit(), 0);
  EXPECT_EQ(state()->editMode, 0);
}

/* ---------------------------------------------------------------- curve points */

class CurvePoints : public EditCmds {
 protected:
  /* A pattern whose first two vertices are curve points with handles of the given lengths. */
  void twoCurvePoints(double len1, double len2) {
    PatRec **p = box(0, 0, 300, 200);
    v1 = (*p)->outline;
    v2 = v1->next;
    ASSERT_TRUE(makeNotchVertex(v1, 0));
    ASSERT_TRUE(makeNotchVertex(v2, 0));
    *v1->dirPoint = makeDPt(v1->pos.x + len1, v1->pos.y);
    *v2->dirPoint = makeDPt(v2->pos.x, v2->pos.y + len2);
    v1->curveKind = v2->curveKind = 1;
    v1->dirMode = v2->dirMode = 2;
    v1->curveParam = v2->curveParam = 3.0;
    v1->flags |= kVFlagSel1;
    v2->flags |= kVFlagSel1;
  }
  VertexRec *v1 = nullptr, *v2 = nullptr;
};

TEST_F(CurvePoints, CommonValuesAreShownAndMixedOnesTakeTheDefaults) {
  struct Case {
    double len1, len2;
    bool mixed;
  } const aCase[] = {{5.0, 5.00005, false}, {5.0, 5.5, true}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.len2);
    twoCurvePoints(c.len1, c.len2);
    v2->curveKind = c.mixed ? 3 : 1;
    ASSERT_EQ(collectCurvePointSettings(), 1);
    if (c.mixed) {
      EXPECT_DOUBLE_EQ(gCurveHandleLen, 5.0 * gHitTolerance);
      EXPECT_EQ(gCurveChoice1, -1);
    } else {
      EXPECT_NEAR(gCurveHandleLen, 5.0, 1e-9);
      EXPECT_EQ(gCurveChoice1, 1);
    }
    EXPECT_EQ(gCurveChoice2, 2);
    EXPECT_DOUBLE_EQ(gCurveLen2, 3.0);
    DialogPtr d = GetNewDialog(kCurvePointDialogId, nullptr, (WindowPtr)-1);
    ASSERT_NE(d, nullptr);
    fillCurvePointDialog(d);
    Str255 text;
    getItemText(d, 4, text);
    EXPECT_EQ(pstr(text), c.mixed ? "1.00" : "1.00");  /* 5 units, or the 1 cm default */
    DisposeDialog(d);
    deletePat((*gCurPatDoc)->firstPat, 1);
  }
}

TEST_F(CurvePoints, ImperialShowsInchesAndZeroIsRefused) {
  (*gCurPatDoc)->units = kUnitsImperial;
  twoCurvePoints(12.7, 12.7);
  ASSERT_EQ(collectCurvePointSettings(), 1);
  DialogPtr d = GetNewDialog(kCurvePointDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  fillCurvePointDialog(d);
  Str255 text;
  getItemText(d, 4, text);
  EXPECT_EQ(pstr(text), "1.00");
  /* Confirmed unchanged, the handle keeps its length. */
  short bad = 0;
  EXPECT_EQ(readCurvePointDialog(d, &bad), 1);
  EXPECT_NEAR(gCurveHandleLen, 12.7, 1e-9);
  clearBeepLog();
  setItemText(d, 4, (ConstStringPtr) "\x01" "0");
  EXPECT_EQ(readCurvePointDialog(d, &bad), 0);
  EXPECT_EQ(bad, 4);
  EXPECT_EQ(gLastBeepMessage, kBeepBadLength);
  DisposeDialog(d);
  (*gCurPatDoc)->units = kUnitsMetric;
}

TEST_F(CurvePoints, TheSettingsReachEveryCurvePointAsOneCommand) {
  twoCurvePoints(5.0, 8.0);
  gCurveHandleLen = 10.0;
  gCurveLen2 = 2.0;
  gCurveChoice1 = 3;
  gCurveChoice2 = -1;
  const int32_t before = undoCount();
  EXPECT_EQ(doRegisteredCmdMode(kCurvePointCmdCode, kFormUsual, 0), 1);
  EXPECT_EQ(undoCount(), before + 1);
  PatRec **p = (*gCurPatDoc)->firstPat;
  for (VertexRec *v : {(*p)->outline, (*p)->outline->next}) {
    double d = 0;
    calcPtDistance(v->pos, *v->dirPoint, &d);
    EXPECT_NEAR(d, 10.0, 1e-9);
    EXPECT_EQ(v->curveKind, 3);
    EXPECT_EQ(v->dirMode, -1);
    EXPECT_EQ(v->curveParam, 2.0);
  }
}

// On a pattern that shows graded outlines the command runs without a beep, and every graded
// copy of a curve point gets the new handle length.
TEST_F(CurvePoints, TheGradedCopiesFollowWithoutABeep) {
  twoCurvePoints(5.0, 8.0);
  PatRec **p = (*gCurPatDoc)->firstPat;
  VertexRec *v = (*p)->outline;
  do {
    GRuleRec **r = newGRule(0, 3);
    for (int32_t i = 0; i < 3; i++) {
      (*r)->deltas[i] = DPoint{(double)i, 0.0};
      (*r)->isExplicit[i] = 1;
      (*r)->sizeNames[i] = dupSizeName(i == 0 ? "S" : i == 1 ? "M" : "L", nullptr);
    }
    v->gRule = r;
    v = v->next;
  } while (v != (*p)->outline);
  ASSERT_EQ(buildGradedBounds(p), 1);
  gCurveHandleLen = 10.0;
  gCurveLen2 = 2.0;
  gCurveChoice1 = gCurveChoice2 = 1;
  clearBeepLog();
  EXPECT_EQ(doRegisteredCmdMode(kCurvePointCmdCode, kFormUsual, 0), 1);
  EXPECT_EQ(gBeepCount, 0);
  int n = 0;
  for (GradedBoundRec **r = (*p)->gradedBounds; r; r = (*r)->next, n++) {
    VertexRec *w = (*r)->outline;
    ASSERT_EQ(w->kind, kVertexCurve);
    ASSERT_NE(w->dirPoint, nullptr);
    double d = 0;
    calcPtDistance(w->pos, *w->dirPoint, &d);
    EXPECT_NEAR(d, 10.0, 1e-9);
  }
  EXPECT_EQ(n, 2);
}

TEST_F(CurvePoints, NoCurvePointBeeps99AndOpensNoDialog) {
  PatRec **p = box(0, 0, 100, 100);
  (*p)->outline->flags |= kVFlagSel1;
  clearBeepLog();
  EXPECT_EQ(curvePointSettingsCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoCurvePoint);
  EXPECT_EQ(FrontWindow(), w);
}

}  // namespace
