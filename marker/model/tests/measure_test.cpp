// measure_test.cpp: the free distances of a point on a small marker (borders where nothing is in
// the way, exact gaps where a piece is), and the measuring tool driven by scripted input on the
// headless display: a held press draws the cross and shows the spans, a click starts the
// triangle, which follows the mouse and leaves the port as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bumpfixture.h"
#include "marker/model/bump.h"
#include "marker/model/measuretriangle.h"
#include "patmodel/viewmap.h"
#include "platform/display/display.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/util/program.h"

namespace {

using FreeDistances = BumpTest;

TEST_F(FreeDistances, BordersWhereNothingIsInTheWayAndGapsWhereAPieceIs) {
  BumpMarker m;
  m.fabric(10, 10, 1000, 400, 900);
  double up, down, right, left;
  // With no piece on the marker the point sees just the borders: 500 - 0 to the left, 900 - 500 =
  // 400 to the right, 200 - 0 up and 400 - 200 = 200 down. The right limit is the used length 900,
  // not the fabric length 1000.
  freeDistances4(DPoint{500, 200}, &up, &down, &right, &left);
  EXPECT_DOUBLE_EQ(left, 500) << "to x 0";
  EXPECT_DOUBLE_EQ(right, 400) << "to the used length";
  EXPECT_DOUBLE_EQ(up, 200) << "to y 0";
  EXPECT_DOUBLE_EQ(down, 200) << "to the fabric's bottom";

  m.put(m.rect(0, 50, 100), 300, 150);    /* left: its right side at 350 */
  m.put(m.rect(1, 100, 50), 450, 300);    /* below: its top at 300 */
  m.put(m.rect(2, 30, 30), 480, 60);      /* above: its bottom at 90 */
  m.put(m.rect(3, 30, 300), 700, 50);     /* right: its left side at 700 */
  m.put(m.rect(4, 30, 30), 600, 260);     /* right, but not across the point's way */
  // The gaps are 500 - 350 = 150, 700 - 500 = 200, 200 - 90 = 110 and 300 - 200 = 100. Piece 4
  // covers y 260 to 290, so the level line y 200 misses it; counted, it would cut the right gap to
  // 100.
  freeDistances4(DPoint{500, 200}, &up, &down, &right, &left);
  EXPECT_NEAR(std::fabs(left), 150, 1e-9);
  EXPECT_NEAR(std::fabs(right), 200, 1e-9);
  EXPECT_NEAR(std::fabs(up), 110, 1e-9);
  EXPECT_NEAR(std::fabs(down), 100, 1e-9);
}

class MeasureTool : public uitest::UiTest {
 protected:
  void SetUp() override {
    // The port is taken before the base class sets up and is put back last in TearDown, after the
    // base class has finished.
    port_ = tbCurrentPort();
    UiTest::SetUp();
    program_ = gProgram;
    scale_ = gMarkerViewScale;
    // The hooks are saved before the BumpMarker is made and put back after it is deleted.
    hooks_ = gBumpHooks;
    gBumpReadouts = {};
    // The shots are static and outlive a test; left over, they would upset the count
    // drawnCondition compares with.
    shots_.clear();
    marker_ = new BumpMarker();
    gProgram = kProgramMarker;
    gMarkerViewScale = 1.0;
    marker_->put(marker_->rect(0, 20, 20), 50, 50);
    const Rect bounds = {0, 0, 300, 400};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld((CGrafPtr)world_, nullptr);
    EraseRect(&bounds);
  }
  void TearDown() override {
    displaySetScriptCondition(nullptr);
    displayRunScript("/dev/null");
    if (!path_.empty()) unlink(path_.c_str());
    // Leave the offscreen world before disposing it, so the current port does not point at freed
    // memory.
    SetPort(port_);
    DisposeGWorld(world_);
    delete marker_;
    gBumpHooks = hooks_;
    gProgram = program_;
    gMarkerViewScale = scale_;
    UiTest::TearDown();
    SetPort(port_);
  }
  static std::vector<uint32_t> pixels() {
    PixMapHandle pm = GetGWorldPixMap(world_);
    const short rowBytes = GetPixRowBytes(pm);
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    std::vector<uint32_t> out(300 * 400);
    // Rows are copied one at a time because rowBytes may be larger than 400 * 4; the packed result
    // can then be compared as a whole.
    for (int y = 0; y < 300; y++) memcpy(&out[(size_t)y * 400], base + (size_t)y * rowBytes, 400 * 4);
    return out;
  }
  void runScript(const std::string &lines) {
    path_ = ::testing::TempDir() + "measure_" + std::to_string(getpid()) + ".txt";
    // The unnamed stream closes at the end of this statement, so the lines are on disk before the
    // script is run.
    std::ofstream(path_) << lines;
    displayRunScript(path_.c_str());
  }
  /* The scripted press, taken as the event loop takes it. */
  static Point nextPress() {
    EventRecord e;
    for (int i = 0; i < 50; i++)
      if (GetNextEvent(mDownMask, &e)) return e.where;
    ADD_FAILURE() << "no press came";
    return Point{0, 0};
  }
  /* "wait drawn": met once something was shown, when the screen is kept. */
  static Boolean drawnCondition(const char *) {
    // Each readout raises one of the two counts and each shot adds one to shots_, so the condition
    // is met once per readout: with two readouts and one shot it keeps a second screen, then waits
    // for a third.
    if (gBumpReadouts.spanCount + gBumpReadouts.measureCount == (int32_t)shots_.size())
      return false;
    shots_.push_back(pixels());
    return true;
  }
  static inline GWorldPtr world_ = nullptr;
  static inline std::vector<std::vector<uint32_t>> shots_;
  GrafPtr port_ = nullptr;
  ProgramKind program_ = kProgramDesign;
  double scale_ = 1;
  BumpHooks hooks_{};
  BumpMarker *marker_ = nullptr;
  std::string path_;
};

TEST_F(MeasureTool, AHeldPressShowsTheFreeSpaceCross) {
  displaySetScriptCondition(drawnCondition);
  const std::vector<uint32_t> before = pixels();
  runScript("press 100 60\nwait seconds 1\nwait drawn\nrelease 100 60\n");
  const Point p = nextPress();
  doMeasureClick(p);
  EXPECT_EQ(gBumpReadouts.spanCount, 1);
  EXPECT_EQ(gBumpReadouts.measureCount, 0) << "no triangle";
  // The piece covers 50 to 70 both ways. From (100, 60) the left gap is 100 - 70 = 30; at x 100
  // nothing lies above or below, so the vertical span is the full 400. Five units make a
  // centimetre.
  EXPECT_NEAR(gBumpReadouts.spanH, (30 + 900) / 5.0, 1e-9);
  EXPECT_NEAR(gBumpReadouts.spanV, 400 / 5.0, 1e-9);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_NE(shots_[0], before) << "the cross was drawn";
  EXPECT_EQ(pixels(), before) << "and erased on the release";
}

TEST_F(MeasureTool, AClickStartsTheTriangleThatFollowsTheMouse) {
  displaySetScriptCondition(drawnCondition);
  (*(*marker_->doc)->patDoc)->units = 1;
  const std::vector<uint32_t> before = pixels();
  runScript("click 100 60\nwait drawn\nmove 150 100\nwait drawn\nmove 150 140\nwait drawn\n"
            "click 200 140\n");
  const Point p = nextPress();
  doMeasureClick(p);
  EXPECT_EQ(gBumpReadouts.spanCount, 0) << "no cross";
  // One readout for the start at the click and one for each of the two moves. The last corner
  // gives (150 - 100) / 5 = 10 and (140 - 60) / 5 = 16.
  ASSERT_EQ(gBumpReadouts.measureCount, 3);
  EXPECT_DOUBLE_EQ(gBumpReadouts.dx, 10) << "straight down: dx stays, the values change";
  EXPECT_DOUBLE_EQ(gBumpReadouts.dy, 16);
  EXPECT_DOUBLE_EQ(gBumpReadouts.distance, std::sqrt(10.0 * 10 + 16 * 16));
  ASSERT_EQ(shots_.size(), 3u);
  EXPECT_NE(shots_[1], before);
  EXPECT_NE(shots_[2], shots_[1]);
  EXPECT_EQ(pixels(), before) << "the next click erased the triangle and the mark";
}

TEST_F(MeasureTool, InchesDivideTheCentimetres) {
  (*(*marker_->doc)->patDoc)->units = 2;
  runScript("click 100 60\nmove 100 187\nclick 10 10\n");
  doMeasureClick(nextPress());
  // The mouse moves from 60 to 187, which is 127 units or 25.4 cm, so 10 inches.
  EXPECT_NEAR(gBumpReadouts.dy, 127 / 5.0 / 2.54, 1e-9);
}

TEST_F(MeasureTool, APressBeyondTheUsedLengthOnlyBeeps) {
  const std::vector<uint32_t> before = pixels();
  const long beeps = tbSoundBeepCount();
  Point p;
  p.h = 390;
  p.v = 60;
  (*(*marker_->doc)->options)->markerLength = 390;
  // The point lies exactly at the used length of 390, which already counts as beyond it.
  showFreeSpaceAt(p);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gBumpReadouts.spanCount, 0);
  EXPECT_EQ(pixels(), before);
}

}  // namespace
