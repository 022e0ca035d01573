// The marker window frame: the current tool's highlighted picture, the indicator's pictures
// for nesting, queued and zoom, the value box's percentage, the read-out's names only after
// the pointer rested, and fourteen tool tips that follow a resize.
#include <gtest/gtest.h>

#include <string>

#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tooltips.h"
#include "platform/winsvc/tooltip.h"
#include "shell/views/zoom.h"
#include "toolsfixture.h"

namespace {

using uitest::pt;

// Drives the marker window's frame without a display: each case sets document or tool state, posts
// pointer moves or advances the test clock, calls the frame routines, then checks pixels, picture
// numbers or the last read-out text. The read-out cases depend on call order, since a pointer move
// counts only once updateCursorReadout has run after it. A static counter records how often the
// names under the pointer were asked for. The real-size zoom is global, so it is saved and put
// back around each case.
class Frame : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    savedZoom = gRealSizeZoom;
    sDescribed = 0;
  }
  void TearDown() override {
    gRealSizeZoom = savedZoom;
    ToolsTest::TearDown();
  }
  uint32_t pixelAt(Point local) const {
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(window));
    // The upper bits of rowBytes are flags, so they are masked off before the row offset is
    // computed. Subtracting the bounds turns local coordinates into bitmap ones.
    const uint8_t *row = (const uint8_t *)bm->baseAddr +
                         (size_t)(bm->rowBytes & rowBytesMask) * (local.v - bm->bounds.top);
    return ((const uint32_t *)row)[local.h - bm->bounds.left] & 0xFFFFFF;
  }
  void mouseTo(Point local) {
    // 0xFA in the top byte of the message marks a mouse-moved event. GetNextEvent then takes it
    // off the queue, so that it does not wait there for a later call.
    headlessPostEvent(osEvt, 0xFAu << 24, globalOf(window, local), 0);
    EventRecord e;
    GetNextEvent(osMask, &e);
  }
  /* The names under the pointer: the shirt's front in M, counted. */
  static void describeFront(WindowPtr, Point, StringPtr piece, StringPtr garment, StringPtr size) {
    sDescribed++;
    CopyCStringToPascal("Front", piece);
    CopyCStringToPascal("Shirt", garment);
    CopyCStringToPascal("M", size);
  }
  double savedZoom = 0;
  // Static because describeFront is installed as a plain function hook and has no fixture object
  // to count in; SetUp therefore has to zero it.
  static int sDescribed;
};
int Frame::sDescribed = 0;

TEST_F(Frame, TheCurrentToolShowsItsHighlightedPicture) {
  state()->word1 = 3;
  SetPortWindowPort(window);
  drawMarkerFrame();
  // One pixel in from the button's corner samples the picture's ground.
  const Rect b3 = toolButtonRect(3), b2 = toolButtonRect(2);
  const uint32_t current = pixelAt(pt(b3.top + 1, b3.left + 1));
  const uint32_t other = pixelAt(pt(b2.top + 1, b2.left + 1));
  EXPECT_EQ(current, 0x465A82u) << "the highlighted picture's ground";
  EXPECT_EQ(other, 0xECECECu);
}

TEST_F(Frame, TheIndicatorShowsNestingQueuedAndZoom) {
  EXPECT_EQ(stateIndicatorPicture(doc), 2100);
  state()->word1 = kToolZoom;
  EXPECT_EQ(stateIndicatorPicture(doc), 2110);
  // The states pile up on purpose: a queued job wins over the zoom tool still set above, and busy
  // then wins over the job still queued.
  gMrkAppHooks.findQueuedNestJob = [](MrkDoc **) { return 1; };
  EXPECT_EQ(stateIndicatorPicture(doc), 509);
  (*doc)->busy = 1;
  EXPECT_EQ(stateIndicatorPicture(doc), 508);
  (*doc)->busy = 0;
}

TEST_F(Frame, TheValueBoxShowsTheScaleInPercentOfTrueSize) {
  // True size is about 7.56 here, so a scale of 0.5 gives 0.5 / 7.56, shown as 6.6 percent.
  gRealSizeZoom = 96 / 2.54 / 5;
  struct Case {
    double scale;
    const char *want;
  } cases[] = {{96 / 2.54 / 5, "100.0"}, {96 / 2.54 / 10, "50.0"}, {0.5, "6.6"}};
  for (const Case &c : cases) {
    char z[32];
    valueBoxText(c.scale, z);
    EXPECT_STREQ(z, c.want);
  }
}

// A note stays in the read-out while the pointer rests, also when the names under it would
// be shown, is drawn again with the frame, and gives way to the position once it moves.
TEST_F(Frame, ANoteStaysUntilThePointerMoves) {
  addPiece(90, 290);
  gMrkFrameHooks.describePieceAt = describeFront;
  mouseTo(pt(300, 100));
  // Registers the pointer's position before the note appears, so that the updates in the loop see
  // a resting pointer.
  updateCursorReadout(window);
  Str255 note;
  CopyCStringToPascal("Plot file written: P.PLT", note);
  showReadoutNote(window, note);
  for (int i = 0; i < 3; i++) {
    tbAdvanceTestClock(20);
    updateCursorReadout(window);
  }
  SetPortWindowPort(window);
  drawMarkerFrame();
  drawReadoutNote(window);
  EXPECT_EQ(std::string(lastReadoutText()), "Plot file written: P.PLT");
  EXPECT_EQ(sDescribed, 0) << "the names wait for the note to go";
  mouseTo(pt(310, 100));
  updateCursorReadout(window);
  // Ten pixels down from 300 adds 2.0 to the second value, 0.2 cm a pixel.
  EXPECT_EQ(std::string(lastReadoutText()), "X: Y: 20.0 62.0 cm");
  drawReadoutNote(window);
  EXPECT_EQ(std::string(lastReadoutText()), "X: Y: 20.0 62.0 cm") << "the note is gone";
}

TEST_F(Frame, NamesShowOnlyAfterTheMouseRested) {
  addPiece(90, 290);
  gMrkFrameHooks.describePieceAt = describeFront;
  mouseTo(pt(300, 100));
  updateCursorReadout(window);
  EXPECT_EQ(sDescribed, 0);
  EXPECT_EQ(std::string(lastReadoutText()), "X: Y: 20.0 60.0 cm");
  tbAdvanceTestClock(1);
  // Same position, later clock: only this second update asks the hook for names.
  updateCursorReadout(window);
  EXPECT_EQ(sDescribed, 1);
  EXPECT_EQ(std::string(lastReadoutText()), "X: Y: 20.0 60.0 cm Shirt   |   Front   |   M");
  /* Moving clears the names. */
  mouseTo(pt(310, 100));
  updateCursorReadout(window);
  EXPECT_EQ(std::string(lastReadoutText()), "X: Y: 20.0 62.0 cm");
  /* A marker being nested is never read. */
  (*doc)->busy = 1;
  tbAdvanceTestClock(1);
  updateCursorReadout(window);
  EXPECT_EQ(sDescribed, 1);
  (*doc)->busy = 0;
}

TEST_F(Frame, TheBumpReadoutsShowTheirValuesUnconverted) {
  SetPortWindowPort(window);
  drawTwoValueReadout(1.5, 3);
  EXPECT_EQ(std::string(lastReadoutText()), "Moved: Gap: 1.5 3.0 cm");
  (*(*doc)->patDoc)->units = 2;
  drawThreeValueReadout(1.5, 3, 12.25);
  // Changing the units swaps only the suffix; 1.5 and 3.0 stay as passed. 12.25 appears as 12.2,
  // not 12.3.
  EXPECT_EQ(std::string(lastReadoutText()), "Moved: Gap: Free: 1.5 3.0 12.2 in");
}

TEST_F(Frame, FourteenToolTipsFollowAResize) {
  createToolTips(window);
  ToolInfoRec *tool = nullptr;
  for (int n = 0; n < kToolTipCount; n++) {
    ASSERT_NE(windowToolTip(window, n, &tool), nullptr) << n;
    Str255 s;
    // String lists count from 1, tips from 0.
    GetIndString(s, kToolTipList, (short)(n + 1));
    EXPECT_EQ(std::string(tool->text), std::string((const char *)s + 1, s[0])) << n;
  }
  SizeWindow(window, 900, 700, 1);
  // The panes must be laid out for the new size first, because the tip rectangles are compared
  // with them after the move.
  layoutMarkerWindow(window);
  moveToolTips(window);
  windowToolTip(window, 13, &tool);
  EXPECT_EQ(tool->rect.top, gMrkPanes[2].top);
  EXPECT_EQ(tool->rect.left, gMrkPanes[2].left);
  windowToolTip(window, 5, &tool);
  const Rect b5 = toolButtonRect(5);
  EXPECT_EQ(tool->rect.top, b5.top);
  /* The resting pointer shows the button's tip. */
  const Point g = globalOf(window, pt(b5.top + 4, b5.left + 4));
  const uint32_t now = TickCount();
  // The first call starts the hover at this spot; the second comes 5 ticks past the wait, so the
  // tip is up.
  tbTooltipIdle(g, now);
  tbTooltipIdle(g, now + kTooltipHoverTicks + 5);
  Rect box;
  const char *shown = tbShownTooltip(&box);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown), "Turn by 0.1 degree (keypad 4)");
  tbTooltipsHide();
  disposeToolTips(window);
  EXPECT_EQ(windowToolTip(window, 0, &tool), nullptr);
}

} // namespace
