/*
 * dimpick_test.cpp: the measurement pick mode on a rectangle, driven by posted events: the
 * dialog's defaults and value, a confirmed pick running command 82 with its arguments, the
 * command key keeping the measurement single, and the refusals with their beeps.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/dimpick.h"
#include "design/garments/modegarments.h"
#include "design/garments/patdims.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"

namespace {

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CmdArgsRec gSeenArgs;
int32_t gSeenCode = 0;
// Takes the place of the undoable command runner: it records the code and arguments, then calls
// the callback at once, so a test sees the changed pattern as soon as the pick returns.
int32_t runNow(int32_t code, uint8_t, uint8_t, CmdCallback cb, CmdArgsRec args) {
  gSeenCode = code;
  gSeenArgs = args;
  return cb(args);
}

class DimPick : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("dimdialogs.txt") + readSource("strings.txt");
    useResources(source.c_str());
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    clearBeepLog();
    // The runner is a global pointer, so the old one is kept for TearDown to restore; otherwise
    // later tests would still go through runNow.
    saved = gDimUndoableCmd;
    gDimUndoableCmd = runNow;
    // Zero means that no command has run, which the cancel test relies on.
    gSeenCode = 0;
    /* Clear of the menu band: 40 x 20 cm. */
    const DPoint pts[4] = {{300, 300}, {500, 300}, {500, 400}, {300, 400}};
    pat = newPat();
    Handle h = NewHandle((Size)sizeof pts);
    memcpy(*h, pts, sizeof pts);
    VertexRec *ring = makeBoundFromPts(pat, 4, h);
    // The points' handle is released here once the ring has been built from it.
    DisposeHandle(h);
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    // A pick leaves the mode whether it succeeds or not, so a test that picks again must start the
    // mode again first.
    startDimPickMode();
  }
  void TearDown() override {
    gDimUndoableCmd = saved;
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    UiTest::TearDown();
  }
  // Counts k steps along the outline from its first vertex; 0 and 2 are opposite corners of the
  // rectangle.
  VertexRec *vtx(int k) {
    VertexRec *v = (*pat)->outline;
    while (k-- > 0) v = v->next;
    return v;
  }
  Point at(int k) {
    Point p;
    modelToViewPt(vtx(k)->pos, &p);
    return p;
  }
  // Passes the first click directly, in both view and model coordinates. The second click and the
  // dialog's key must already be posted, because the call takes them from the event queue before
  // it returns.
  long pick(int k) { return pickDimVertices(at(k), vtx(k)->pos, 0); }
  int32_t mode() { return (*(*gCurPatDoc)->state)->editMode; }
  short lastBeep() { return gLastBeepMessage; }
  PatRec **pat = nullptr;
  int32_t (*saved)(int32_t, uint8_t, uint8_t, CmdCallback, CmdArgsRec) = nullptr;
};

TEST_F(DimPick, ConfirmedPickAddsTheMeasurement) {
  uitest::postDown(at(2));
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(pick(0), 1);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(gSeenCode, kCodeAddDim);
  EXPECT_EQ(gSeenArgs.mode, kDimAlongOutline);  /* the default for outline vertices */
  // The argument carries the number of measurements present before the new one, which also goes
  // into the label: 0 for the first, 1 for the second.
  EXPECT_EQ(gSeenArgs.param, 0);
  ASSERT_EQ(countPatDims(pat), 1);
  DimRec *d = (*pat)->dims;
  EXPECT_STREQ(d->label, "Measurement 0");
  EXPECT_EQ(d->vertex1, vtx(0));
  EXPECT_EQ(d->vertex2, vtx(2));
  /* A second one counts the first; the command key keeps it single. */
  startDimPickMode();
  uitest::postDown(at(1), cmdKey);
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(pick(0), 1);
  EXPECT_EQ(gSeenArgs.param, 1);
  // The newest measurement is at the head of the list, so dims now points to the second one.
  EXPECT_STREQ((*pat)->dims->label, "Measurement 1");
  EXPECT_EQ((*pat)->dims->dimValue, 1);
}

TEST_F(DimPick, CancelAddsNothing) {
  uitest::postDown(at(1));
  uitest::postKey(0x1B, 0x35);
  EXPECT_EQ(pick(0), 0);
  // The code is still the 0 from SetUp: Escape ends the pick before any command is issued.
  EXPECT_EQ(gSeenCode, 0);
  EXPECT_EQ(countPatDims(pat), 0);
  EXPECT_EQ(mode(), 0);
}

TEST_F(DimPick, RefusalsBeepAndLeaveTheMode) {
  /* Nothing under the first click. */
  EXPECT_EQ(pickDimVertices(Point{300, 300}, DPoint{1000, 1000}, 0), 0);
  EXPECT_EQ(lastBeep(), kBeepDimNoFirst);
  EXPECT_EQ(mode(), 0);
  /* The same vertex twice. */
  startDimPickMode();
  uitest::postDown(at(0));
  EXPECT_EQ(pick(0), 0);
  // The last beep is a single value that the next refusal overwrites, so it is checked after each
  // pick.
  EXPECT_EQ(lastBeep(), kBeepDimSameVertex);
  /* No second click can come. */
  startDimPickMode();
  // Nothing is posted, so the queue is empty when the pick looks for its second click.
  EXPECT_EQ(pick(0), 0);
  EXPECT_EQ(lastBeep(), kBeepDimNoSecond);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(countPatDims(pat), 0);
}

TEST_F(DimPick, DialogShowsTheChosenTypesValue) {
  DialogPtr d = GetNewDialog(kDimDialogId, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(initDimDialog(d, vtx(0), vtx(2), 0), kDimAlongOutline);
  Str255 t;
  getItemText(d, kDimItemValue, t);
  // Opposite corners are 40 + 20 = 60 cm apart along the outline, whichever way round it is
  // followed.
  EXPECT_EQ(std::string((char *)t + 1, t[0]), "60.00");
  getItemText(d, kDimItemUnit, t);
  EXPECT_EQ(std::string((char *)t + 1, t[0]), "cm");
  selectDimType(d, kDimVertical, vtx(0), vtx(2), 0);
  getItemText(d, kDimItemValue, t);
  // The corners differ by 100 model units in height, and 200 units are 40 cm, so the vertical
  // distance reads 20.00.
  EXPECT_EQ(std::string((char *)t + 1, t[0]), "20.00");
  EXPECT_TRUE(isCtlItemOn(d, kDimItemFirstType + 1));
  EXPECT_FALSE(isCtlItemOn(d, kDimItemFirstType + 3));
  DisposeDialog(d);
}

} // namespace
