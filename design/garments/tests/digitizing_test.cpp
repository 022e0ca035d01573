/*
 * digitizing_test.cpp: digitizing mode in a pattern window, driven by button codes through
 * handleDigitButton and by keys: the acceptance rules with their messages, the step-by-step
 * undo, the marks, the pattern made from the data (closing point, spline runs, notch
 * directions, grade deltas, rotation), reopening and abandoning, the tablet transform and
 * area, the pause, and leaving the mode.
 */
#include <gtest/gtest.h>

#include "shell/windows/tests/windowstest.h"

#include <math.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitmodels.h"
#include "design/garments/digitpat.h"
#include "design/garments/digitsettings.h"
#include "design/garments/digitwork.h"
#include "design/garments/modegarments.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "shell/app/apphooks.h"
#include "tools/rescomp/tests/compileonce.h"

namespace {

std::string source(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Digitizing : public WindowsTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    WindowsTest::SetUp();
    GetPort(&savedPort_);
    std::vector<uint8_t> bytes;
    std::string error, text = source("strings.txt") + source("alerts.txt") + source("digitizer.txt");
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text, "test", bytes, error)) << error;
    rsrcPath_ = ::testing::TempDir() + "digit_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(rsrcPath_, bytes));
    ASSERT_EQ(OpenResFilePath(rsrcPath_.c_str(), &refNum_), noErr);
    tbAdvanceTestClock(0);  /* the pause after a button is counted, not waited */
    setSizes(1, 0, {1});
    window_ = openWindow();
    (*(*gCurPatDoc)->state)->editMode = 50;
    (*(*gCurPatDoc)->state)->tool = 16;
    gDigitSettings.model = 1;
    ASSERT_EQ(setupDigitModel(), 1);
    ASSERT_EQ(newDigitContext(), 1);
    /* Tests speak in tenths of model units: ten counts to the unit, y as the model's. */
    DigitContextRec *c = *gDigitContext;
    c->scaleX = c->scaleY = 0.1;
    c->offsetX = c->offsetY = 0;
    gQuestionAnswer = 0;
    clearQuestionLog();
    alertLogClear();
    gDigitPauseCount = 0;
  }
  void TearDown() override {
    disposeDigitContext();
    gDigitModel = 0;
    gDigitModel32 = 0;
    gQuestionAnswer = 0;
    setSizes(1, 0, {1});
    if (refNum_ > 0) CloseResFile(refNum_);
    SetPort(savedPort_);
    WindowsTest::TearDown();
  }
  static void setSizes(int32_t count, int32_t base, std::vector<uint8_t> flags) {
    static const char *kNames[] = {"36", "38", "40", "42", "44"};
    gSizeCount = count;
    gBaseSize = base;
    for (int32_t i = 0; i < kMaxSizes; i++) gSizeFlags[i] = i < (int32_t)flags.size() ? flags[(size_t)i] : 0;
    for (int32_t i = 0; i < count; i++) strcpy(gSizeNames[i], kNames[i]);
    if (gDigitContext) (*gDigitContext)->gradedSizeCount = countGradedSizes();
  }
  /* A button at model point (x, y). */
  void press(uint32_t code, double x = 0, double y = 0) {
    handleDigitButton(code, (int32_t)lround(x * 10), (int32_t)lround(y * 10));
  }
  void direction() {
    press(128, 0, 0);
    press(128, 0, 100);
  }
  int32_t last() const { return (*gDigitContext)->lastMessage; }
  DigitWorkRec *work() const { return *gDigitWork; }
  int patCount() const {
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static int ringCount(VertexRec *first) {
    int n = 0;
    VertexRec *v = first;
    do {
      n++;
      v = v->next;
    } while (v && v != first);
    return n;
  }
  WindowPtr window_ = nullptr;
  GrafPtr savedPort_ = nullptr;
  std::string rsrcPath_;
  short refNum_ = -1;
};

TEST_F(Digitizing, RefusalsCarryTheirMessages) {
  EXPECT_EQ(last(), 2);  /* a new context's first message */
  press(8, 10, 10);
  EXPECT_EQ(last(), 6);
  EXPECT_EQ(work()->boundCount, 0);
  press(4, 10, 10);
  EXPECT_EQ(last(), 9);
  press(1, 10, 10);
  press(1, 10.4, 10);
  EXPECT_EQ(last(), 8);
  EXPECT_EQ(work()->boundCount, 1);
  press(1, 10.6, 10);
  EXPECT_EQ(work()->boundCount, 2);
  press(16, 20, 20);  /* no graded sizes: every grade point is one too many */
  EXPECT_EQ(last(), 12);
  press(2, 30, 30);
  press(4, 31, 31);
  press(4, 32, 32);
  EXPECT_EQ(last(), 10);
  press(128, 0, 0);
  press(128, 0.3, 0);
  EXPECT_EQ(last(), 4);
  press(128, 0, 50);
  press(128, 0, 60);
  EXPECT_EQ(last(), 5);
  EXPECT_EQ(work()->historyCount, 6);
}

TEST_F(Digitizing, GradePointsFollowTheGradedSizes) {
  setSizes(3, 1, {1, 1, 1});
  ASSERT_EQ((*gDigitContext)->gradedSizeCount, 2);
  press(1, 10, 10);
  press(16, 9, 9);
  press(1, 50, 10);
  EXPECT_EQ(last(), 7);  /* the first point's grading is incomplete */
  press(16, 11, 11);
  press(16, 12, 12);
  EXPECT_EQ(last(), 12);
  EXPECT_EQ(work()->boundGradeCount, 2);
  press(1, 50, 10);
  EXPECT_EQ(work()->boundCount, 2);
  /* Undoing the second point, then once more, reopens the first point's grading. */
  press(16384);
  press(16384);
  EXPECT_EQ(work()->gradeProgress, 1);
  EXPECT_EQ(digitFlag(work()->boundFlags, 0) & kDigitGraded, kDigitGraded);
}

TEST_F(Digitizing, UndoTakesBackNewestFirst) {
  setSizes(2, 0, {1, 1});
  press(1, 0, 0);
  press(2, 10, 0);
  press(4, 10, 5);
  press(16, 11, 1);
  ASSERT_EQ(digitFlag(work()->boundFlags, 1), 2 | 16 | 32);
  press(16384);
  EXPECT_EQ(digitFlag(work()->boundFlags, 1), 2 | 16);
  press(16384);
  EXPECT_EQ(digitFlag(work()->boundFlags, 1), 2);
  press(16384);
  EXPECT_EQ(work()->boundCount, 1);
  EXPECT_EQ(work()->historyCount, 1);
  press(16384);
  EXPECT_EQ(work()->historyCount, 0);
  (*gDigitContext)->lastMessage = 0;
  press(16384);
  EXPECT_EQ(last(), 16);
}

TEST_F(Digitizing, GradePointWithEmptiedInnerListIsRefused) {
  setSizes(2, 0, {1, 1});
  press(1, 0, 0);
  press(32, 5, 5);
  press(16384);  /* the inner point is gone; the outline point is the last point again */
  press(16, 6, 6);
  EXPECT_EQ(work()->innerGradeCount, 0);
  EXPECT_EQ(work()->boundGradeCount, 1);
  /* With only an inner point that undo took back, there is nothing to grade. */
  ASSERT_EQ(newDigitWork(), 1);
  press(32, 5, 5);
  press(16384);
  EXPECT_EQ(work()->innerCount, 0);
  press(16, 6, 6);
  EXPECT_EQ(last(), 11);
  EXPECT_EQ(work()->innerGradeCount + work()->boundGradeCount, 0);
}

TEST_F(Digitizing, MarksDrawnTwiceRestoreTheWindow) {
  press(1, 20, 20);
  press(2, 40, 20);
  press(4, 40, 30);
  press(8, 60, 40);
  press(32, 30, 30);
  direction();
  setOriginFromScroll(window_);
  std::vector<uint32_t> with = pixelsOf(window_);
  drawDigitMarks();
  std::vector<uint32_t> without = pixelsOf(window_);
  EXPECT_NE(with, without);
  drawDigitMarks();
  EXPECT_EQ(pixelsOf(window_), with);
  /* Undo erases what it takes back: all the way back is the window without marks. */
  for (int i = 0; i < 8; i++) press(16384);
  EXPECT_EQ(work()->historyCount, 0);
  EXPECT_EQ(pixelsOf(window_), without);
}

TEST_F(Digitizing, ClosingPointNearTheStartIsDropped) {
  direction();
  press(1, 0, 0);
  press(1, 100, 0);
  press(1, 100, 100);
  press(1, 0, 100);
  press(1, 0.4, 0);
  press(32768);
  ASSERT_EQ(patCount(), 1);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(ringCount((*pat)->outline), 4);
  EXPECT_TRUE((*gDigitContext)->finished);
  /* The direction line is vertical in a horizontal-grain document: a quarter turn. */
  EXPECT_NEAR((*pat)->rotCos, 0, 1e-12);
  EXPECT_NEAR(fabs((*pat)->rotSin), 1, 1e-12);
}

TEST_F(Digitizing, RunsOfNotchesBecomeSplineEdges) {
  direction();
  /* A closed outline needs three points that are not notches: corner, curve, curve, corner,
     corner, curve. */
  press(1, 0, 0);
  press(8, 50, -20);
  press(8, 100, 0);
  press(1, 100, 100);
  press(1, 0, 100);
  press(8, -20, 50);
  press(32768);
  ASSERT_EQ(patCount(), 1);
  VertexRec *first = (*(*gCurPatDoc)->firstPat)->outline;
  ASSERT_EQ(ringCount(first), 3);
  int splines = 0, wraps = 0;
  VertexRec *v = first;
  do {
    if (v->outEdge->curveType == kCurveSpline) {
      splines++;
      /* One run ends at the digitized start (0, 0): the run that wraps. */
      if (v->outEdge->end->pos.x == 0 && v->outEdge->end->pos.y == 0) wraps++;
      if (v->pos.x == 0 && v->pos.y == 0) wraps++;
    }
    v = v->next;
  } while (v != first);
  EXPECT_EQ(splines, 2);
  EXPECT_EQ(wraps, 2);  /* both runs touch the first digitized vertex */
}

TEST_F(Digitizing, OpenOutlineEndsItsSplineAtTheLastVertex) {
  direction();
  press(1, 0, 0);
  press(1, 100, 0);
  press(8, 150, 50);
  press(8, 200, 40);
  press(64);
  ASSERT_EQ(patCount(), 1);
  VertexRec *first = (*(*gCurPatDoc)->firstPat)->outline;
  ASSERT_EQ(ringCount(first), 3);
  /* The run ends at the last digitized vertex; the edge that closes the ring stays straight. */
  int splines = 0;
  VertexRec *v = first;
  do {
    if (v->outEdge->curveType == kCurveSpline) {
      splines++;
      EXPECT_DOUBLE_EQ(v->pos.x, 100);
      EXPECT_DOUBLE_EQ(v->outEdge->end->pos.x, 200);
    }
    v = v->next;
  } while (v != first);
  EXPECT_EQ(splines, 1);
}

TEST_F(Digitizing, NotchPointKeepsItsDigitizedDirection) {
  direction();
  press(1, 0, 0);
  press(2, 100, 0);
  press(4, 100, 17);
  press(1, 100, 100);
  press(1, 0, 100);
  press(32768);
  VertexRec *v = (*(*gCurPatDoc)->firstPat)->outline;
  int found = 0;
  do {
    if (v->kind == kVertexCurve) {
      found++;
      ASSERT_NE(v->dirPoint, nullptr);
      EXPECT_DOUBLE_EQ(v->dirPoint->x, 100);
      EXPECT_DOUBLE_EQ(v->dirPoint->y, 17);
    }
    v = v->next;
  } while (v != (*(*gCurPatDoc)->firstPat)->outline);
  EXPECT_EQ(found, 1);
}

TEST_F(Digitizing, GradeDeltasAreAFifthSmallerSizeFirst) {
  setSizes(3, 1, {1, 1, 1});
  direction();
  press(1, 0, 0);
  press(16, -5, -10);
  press(16, 10, 5);
  press(1, 100, 0);
  press(1, 100, 100);
  press(32, 50, 50);
  press(16, 45, 40);
  press(16, 55, 60);
  press(32768);
  ASSERT_EQ(patCount(), 1);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  VertexRec *a = (*pat)->outline;
  ASSERT_NE(a->gRule, nullptr);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[0].x, -1);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[0].y, -2);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[2].x, 2);
  EXPECT_DOUBLE_EQ((*a->gRule)->deltas[2].y, 1);
  EXPECT_EQ(a->next->gRule, nullptr);
  VertexRec *in = (*pat)->innerPoints;
  ASSERT_NE(in, nullptr);
  ASSERT_NE(in->gRule, nullptr);
  EXPECT_DOUBLE_EQ((*in->gRule)->deltas[0].x, -1);
  EXPECT_DOUBLE_EQ((*in->gRule)->deltas[2].y, 2);
}

TEST_F(Digitizing, FinishRefusals) {
  press(1, 0, 0);
  press(1, 100, 0);
  press(32768);
  EXPECT_EQ(last(), 13);
  /* A third point back on the start is no third point: refused, nothing changed. */
  direction();
  press(1, 0.3, 0.3);
  (*gDigitContext)->lastMessage = 0;
  press(32768);
  EXPECT_EQ(last(), 13);
  EXPECT_EQ(work()->boundCount, 3);
  press(16384);
  press(16384);
  press(16384);
  press(1, 100, 100);
  press(32768);
  EXPECT_EQ(last(), 14);
  EXPECT_EQ(patCount(), 0);
  ASSERT_EQ(newDigitWork(), 1);
  press(1, 0, 0);
  press(64);
  EXPECT_EQ(last(), 17);
}

TEST_F(Digitizing, FinishClosedAgainReopensOnlyTheMadePattern) {
  PatRec **other = addPat({{500, 500}, {600, 500}, {600, 600}});
  const int32_t otherId = (*other)->id;
  direction();
  press(1, 0, 0);
  press(1, 100, 0);
  press(1, 100, 100);
  press(32768);
  ASSERT_EQ(patCount(), 2);
  press(32768);  /* taken back: digitizing goes on with the same data */
  EXPECT_EQ(patCount(), 1);
  EXPECT_EQ((*(*gCurPatDoc)->firstPat)->id, otherId);
  EXPECT_FALSE((*gDigitContext)->finished);
  EXPECT_EQ(work()->boundCount, 3);
  press(1, 0, 100);
  press(32768);
  EXPECT_EQ(patCount(), 2);
  EXPECT_EQ(ringCount((*(*gCurPatDoc)->firstPat)->outline), 4);
  /* After an abandon nothing was made: finish closed deletes nothing. */
  press(1, 300, 300);  /* a new pattern starts */
  gQuestionAnswer = 1;
  press(4096);
  EXPECT_EQ(gDigitWork, nullptr);
  press(32768);
  EXPECT_EQ(patCount(), 2);
  EXPECT_EQ(last(), 16);
  /* Finish open after a finish or an abandon starts a new, empty pattern and is refused. */
  press(64);
  ASSERT_NE(gDigitWork, nullptr);
  EXPECT_EQ(work()->boundCount, 0);
  EXPECT_EQ(patCount(), 2);
  EXPECT_EQ(last(), 17);
}

TEST_F(Digitizing, TabletTransformAndArea) {
  struct Case {
    int16_t model;
    int32_t counts;
    double units;
    short width, height;
  } cases[] = {{1, 1000, 12.7, 765, 550}, {9, 400, 5.0, 765, 550}, {14, 10, 0.5, 1650, 1250}};
  for (const Case &c : cases) {
    gDigitSettings.model = c.model;
    ASSERT_EQ(setupDigitModel(), 1);
    ASSERT_EQ(newDigitContext(), 1);
    double x0, y0, x1, y1;
    digitToModel(0, 0, &x0, &y0);
    digitToModel(c.counts, c.counts, &x1, &y1);
    EXPECT_NEAR(x1 - x0, c.units, 1e-9) << c.model;
    EXPECT_NEAR(y1 - y0, -c.units, 1e-9) << c.model;  /* upward on screen */
    const Rect &a = (*gDigitContext)->area;
    EXPECT_EQ(a.right - a.left, c.width);
    EXPECT_EQ(a.bottom - a.top, c.height);
    EXPECT_DOUBLE_EQ(y0, a.bottom);  /* count (0, 0) at the bottom-left corner */
    EXPECT_DOUBLE_EQ(x0, a.left);
    EXPECT_EQ((*gDigitContext)->lastMessage, 2);
  }
  gDigitSettings.model = 0;
  EXPECT_EQ(setupDigitModel(), 0);
  EXPECT_EQ(alertLogCount(), 1);
}

TEST_F(Digitizing, MessageButtonShowsTheLastMessage) {
  press(8192);  /* a new context's first message */
  AlertLogRec rec;
  ASSERT_EQ(alertLogCount(), 1);
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogOwn);
  EXPECT_EQ(rec.entry, 2);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "Digitize the first point of the outline.");
  press(8, 0, 0);
  press(8192);
  ASSERT_TRUE(alertLogGet(1, &rec));
  EXPECT_EQ(rec.entry, 6);
  /* Outside the mode there is nothing to show. */
  (*(*gCurPatDoc)->state)->editMode = 0;
  EXPECT_EQ(doDigitMessage(), 0);
  EXPECT_EQ(alertLogCount(), 2);
}

TEST_F(Digitizing, IdlePicksUpOneWaitingRecord) {
  gDigitRecordState = kDigitRecordReady;
  EXPECT_FALSE(pollDigitRecord());
  gDigitRecord = DigitRecord{104.6f, -19.5f, 1};
  gDigitRecordState = kDigitRecordWaiting;
  EXPECT_TRUE(pollDigitRecord());
  EXPECT_EQ(gDigitRecordState, kDigitRecordReady);
  ASSERT_EQ(work()->boundCount, 1);
  EXPECT_DOUBLE_EQ(digitPt(work()->boundPts, 0).x, 10.5);  /* counts rounded half away from 0 */
  EXPECT_DOUBLE_EQ(digitPt(work()->boundPts, 0).y, -2.0);
  /* Codes 1024 and 2048 are consumed without an action. */
  gDigitRecord = DigitRecord{500, 500, 1024};
  gDigitRecordState = kDigitRecordWaiting;
  EXPECT_TRUE(pollDigitRecord());
  EXPECT_EQ(work()->historyCount, 1);
  /* Not while the window is out of the mode. */
  (*(*gCurPatDoc)->state)->editMode = 0;
  gDigitRecordState = kDigitRecordWaiting;
  EXPECT_FALSE(pollDigitRecord());
  gDigitRecordState = 0;
}

TEST_F(Digitizing, CodesAndPauses) {
  press(3, 10, 10);
  EXPECT_EQ(work()->historyCount, 0);
  EXPECT_EQ(gDigitPauseCount, 1);
  press(0, 10, 10);
  EXPECT_EQ(gDigitPauseCount, 1);
  press(1, 10, 10);
  EXPECT_EQ(gDigitPauseCount, 2);
  /* The large tablet does not pause; its notch point replaces the corner sent before it. */
  gDigitModel32 = kDigitModelLarge;
  press(2, 10, 10);
  EXPECT_EQ(gDigitPauseCount, 2);
  EXPECT_EQ(work()->boundCount, 1);
  EXPECT_EQ(digitFlag(work()->boundFlags, 0), 2);
  EXPECT_EQ(digitHistoryAt(0), 2);
}

TEST_F(Digitizing, KeysUndoFinishAndAbandon) {
  auto key = [](int code) {
    EventRecord e = {};
    e.what = keyDown;
    e.message = (uint32_t)code << 8;
    handleDigitKey(&e);
  };
  direction();
  press(1, 0, 0);
  press(1, 100, 0);
  press(1, 100, 100);
  press(1, 50, 150);
  key(51);  /* Delete: undo */
  EXPECT_EQ(work()->boundCount, 3);
  key(76);  /* Enter: finish closed */
  EXPECT_EQ(patCount(), 1);
  press(1, 300, 300);
  key(117);  /* forward delete: abandon, asked first */
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_NE(gDigitWork, nullptr);  /* the answer was no */
  gQuestionAnswer = 1;
  key(117);
  EXPECT_EQ(gDigitWork, nullptr);
}

TEST_F(Digitizing, LeavingWithDataAsksAndCancelKeepsBoth) {
  press(1, 0, 0);
  drawDigitMarks();  /* as after an update: the area and marks are on view */
  gQuestionAnswer = 0;
  exitDigitizing();
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ((*(*gCurPatDoc)->state)->editMode, 50);
  ASSERT_NE(gDigitContext, nullptr);
  EXPECT_EQ(work()->boundCount, 1);
  EXPECT_FALSE(endDigitizingOnClose(window_));
  EXPECT_EQ(gQuestionCount, 2);
  gQuestionAnswer = 1;
  EXPECT_TRUE(endDigitizingOnClose(window_));
  EXPECT_EQ(gQuestionCount, 3);
  EXPECT_EQ(gDigitContext, nullptr);
  EXPECT_EQ((*(*gCurPatDoc)->state)->editMode, 0);
  /* Without data nothing is asked. */
  (*(*gCurPatDoc)->state)->editMode = 50;
  ASSERT_EQ(newDigitContext(), 1);
  exitDigitizing();
  EXPECT_EQ(gQuestionCount, 3);
  EXPECT_EQ((*(*gCurPatDoc)->state)->editMode, 0);
}

TEST_F(Digitizing, TabletStartFailsWithThePortError) {
  disposeDigitContext();
  gDigitizingOn = 1;
  gDigitSettings.inputKind = 2;
  gDigitSettings.model = 2;
  EXPECT_EQ(handleDigitizerInput(), 0);
  AlertLogRec rec;
  ASSERT_EQ(alertLogCount(), 1);
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, 32);
  EXPECT_EQ(gDigitContext, nullptr);
  gDigitizingOn = 0;
  EXPECT_EQ(handleDigitizerInput(), 0);
  EXPECT_EQ(alertLogCount(), 1);
  defaultDigitSettings(&gDigitSettings);
  gDigitizerKind = 0;
}

}  // namespace
