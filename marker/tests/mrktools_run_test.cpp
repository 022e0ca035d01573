// The marker window's tools in the running program: a dropped marker shows the tool bar with
// the arrow current, a key typed on the main keyboard makes its keypad tool current, the status
// strip shows its figures, and a pointer resting on a button shows that button's tip.
#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The window's first place: content at screen (4, 40); the tool bar's buttons 24 pixels
   square, 27 apart, from 178 below the content's top. */
constexpr int kLeft = 4, kTop = 40;
constexpr uint32_t kCurrentGround = 0x465A82, kButtonGround = 0xECECEC;

int buttonTop(int n) { return kTop + 178 + 27 * n; }
uint32_t buttonGround(const Picture &p, int n) { return p(kLeft + 7 + 1, buttonTop(n) + 1); }

int countDiffering(const Picture &a, const Picture &b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if (a(x, y) != b(x, y)) n++;
  return n;
}

int countDark(const Picture &p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if ((p(x, y) & 0xFF) < 0x60 && ((p(x, y) >> 8) & 0xFF) < 0x60) n++;
  return n;
}

}  // namespace

TEST(MarkerToolsRun, KeysChooseToolsTheStripShowsFiguresAndButtonsShowTips) {
  RunFolder run("tools");
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = source + "/marker/files/tests/fixtures/rich-placed.MRK";
  const int tipX = kLeft + 7 + 12, tipY = buttonTop(4) + 12;
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nshot " + run.at("start.png") +
                            "\nkey 8\nwait asleep\nshot " + run.at("tool9.png") + "\nmove " +
                            std::to_string(tipX) + " " + std::to_string(tipY) +
                            "\nwait asleep\nwait seconds 2\nwait asleep\nshot " + run.at("tip.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture start, tool9, tip;
  ASSERT_TRUE(markerrun::loadPicture(run.at("start.png"), start));
  ASSERT_TRUE(markerrun::loadPicture(run.at("tool9.png"), tool9));
  ASSERT_TRUE(markerrun::loadPicture(run.at("tip.png"), tip));
  /* The arrow is current in a new window; '8' makes the guide-line tool (keypad 8) current. */
  EXPECT_EQ(buttonGround(start, 0), kCurrentGround);
  EXPECT_EQ(buttonGround(start, 9), kButtonGround);
  EXPECT_EQ(buttonGround(tool9, 0), kButtonGround);
  EXPECT_EQ(buttonGround(tool9, 9), kCurrentGround);
  /* The status strip under the band holds its labels and figures. */
  EXPECT_GT(countDark(start, kLeft + 200, kTop + 155, kLeft + 800, kTop + 175), 100);
  /* The resting pointer shows a tip beside the button. */
  EXPECT_GT(countDiffering(tool9, tip, kLeft + 20, tipY, kLeft + 400, tipY + 40), 100);
}

// The polyline tool in the running program: three clicks and Return close the outline, dialog
// 431 asks for its name, and with OK the piece is added and the arrow is current again.
TEST(MarkerToolsRun, ThePolylineToolDrawsAPieceNamedInItsDialog) {
  RunFolder run("polyline");
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = source + "/marker/files/tests/fixtures/rich-placed.MRK";
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nkey /\nwait asleep\nclick 300 300\n"
                        "click 400 300\nclick 350 380\nkey return\nwait asleep\nshot " +
                            run.at("dialog.png") + "\nkey return\nwait asleep\nshot " +
                            run.at("after.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture dialog, after;
  ASSERT_TRUE(markerrun::loadPicture(run.at("dialog.png"), dialog));
  ASSERT_TRUE(markerrun::loadPicture(run.at("after.png"), after));
  EXPECT_EQ(buttonGround(dialog, 11), kCurrentGround) << "the polyline tool while the dialog asks";
  /* The outline's edges stay drawn while the dialog asks. */
  EXPECT_GT(countDark(dialog, 320, 299, 380, 302), 40);
  EXPECT_EQ(buttonGround(after, 11), kButtonGround);
  EXPECT_EQ(buttonGround(after, 0), kCurrentGround) << "the arrow after a piece was made";
  /* The strip's figures changed with the new piece. */
  EXPECT_GT(countDiffering(dialog, after, kLeft + 280, kTop + 158, kLeft + 720, kTop + 172), 20);
}
