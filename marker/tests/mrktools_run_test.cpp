// The marker window's tools in the running program: a dropped marker shows the tool bar with
// the arrow current, a key typed on the main keyboard makes its keypad tool current, the status
// strip shows its figures, and a pointer resting on a button shows that button's tip.
#include <signal.h>

#include <cstdlib>
#include <set>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;
using markerrun::countDiffering;

namespace {

/* The window's second place (the untitled window of the start holds the first): content at
   screen (14, 56); the tool bar's buttons 24 pixels square, 27 apart, from 178 below the
   content's top. */
constexpr int kLeft = 14, kTop = 56;
constexpr uint32_t kCurrentGround = 0x465A82, kButtonGround = 0xECECEC;

int buttonTop(int n) { return kTop + 178 + 27 * n; }
uint32_t buttonGround(const Picture &p, int n) { return p(kLeft + 7 + 1, buttonTop(n) + 1); }

int countDark(const Picture &p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if ((p(x, y) & 0xFF) < 0x60 && ((p(x, y) >> 8) & 0xFF) < 0x60) n++;
  return n;
}

/* The script, after the placed fixture was dropped and opened, run to the program's end;
   "SHOT name" lines become shots into the run folder, loaded into pictures in their order. */
std::vector<Picture> runOnFixture(RunFolder &run, const std::string &body, const std::string &display = "headless") {
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  std::string script = "drop " + source + "/marker/files/tests/fixtures/rich-placed.MRK\nwait asleep\n";
  std::vector<std::string> shots;
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(at, end - at);
    if (line.rfind("SHOT ", 0) == 0) {
      shots.push_back(run.at(line.substr(5)));
      line = "shot " + shots.back();
    }
    script += line + "\n";
    at = end + 1;
  }
  if (display == "sdl") script += markerrun::kQuit;
  run.put("script.txt", script);
  if (display == "sdl") {
    /* A first run headless leaves the preferences file, so that no question about a missing
       one waits for an answer on the screen. */
    pid_t seed = run.start("", {});
    EXPECT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  }
  pid_t pid = run.start(run.at("script.txt"), {}, display);
  if (display == "sdl" && !shots.empty()) {
    Picture last;
    markerrun::finishSdlRun(run, pid, shots.back(), last);
  } else {
    EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
    EXPECT_EQ(run.errors(pid), "");
  }
  std::vector<Picture> pictures(shots.size());
  for (size_t i = 0; i < shots.size(); i++)
    EXPECT_TRUE(markerrun::loadPicture(shots[i], pictures[i])) << shots[i];
  return pictures;
}

void expectToolsStripAndTip(const std::string &display) {
  RunFolder run("tools" + display);
  const int tipX = kLeft + 7 + 12, tipY = buttonTop(4) + 12;
  const std::vector<Picture> p =
      runOnFixture(run, "SHOT start.png\nkey 8\nwait asleep\nSHOT tool9.png\nmove " +
                            std::to_string(tipX) + " " + std::to_string(tipY) +
                            "\nwait asleep\nwait seconds 2\nwait asleep\nSHOT tip.png", display);
  ASSERT_EQ(p.size(), 3u);
  const Picture &start = p[0], &tool9 = p[1], &tip = p[2];
  if (start.width == 0 || tool9.width == 0 || tip.width == 0) return;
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

}  // namespace

TEST(MarkerToolsRun, KeysChooseToolsTheStripShowsFiguresAndButtonsShowTips) { expectToolsStripAndTip("headless"); }

TEST(SdlProgram, TheToolBarTheStripsFiguresAndATipShowOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectToolsStripAndTip("sdl");
}

// The polyline tool in the running program: three clicks and Return close the outline, dialog
// 431 asks for its name, and with OK the piece is added as a new garment of the palette and the
// arrow is current again.
TEST(MarkerToolsRun, ThePolylineToolDrawsAPieceNamedInItsDialog) {
  RunFolder run("polyline");
  const std::vector<Picture> p =
      runOnFixture(run, "key /\nwait asleep\nclick 300 300\nclick 400 300\nclick 350 380\n"
                        "key return\nwait asleep\nSHOT dialog.png\nkey return\nwait asleep\n"
                        "SHOT after.png");
  ASSERT_EQ(p.size(), 2u);
  const Picture &dialog = p[0], &after = p[1];
  if (dialog.width == 0 || after.width == 0) return;
  EXPECT_EQ(buttonGround(dialog, 11), kCurrentGround) << "the polyline tool while the dialog asks";
  /* The outline's edges stay drawn while the dialog asks. */
  EXPECT_GT(countDark(dialog, 320, 299, 380, 302), 40);
  EXPECT_EQ(buttonGround(after, 11), kButtonGround);
  EXPECT_EQ(buttonGround(after, 0), kCurrentGround) << "the arrow after a piece was made";
  /* The drawn piece is a new garment of the palette: a cell of its own after the fixture's six,
     with its outline. */
  EXPECT_GT(countDiffering(dialog, after, kLeft + 628, kTop + 4, kLeft + 706, kTop + 64), 300);
  /* The strip's figures changed with the new piece. */
  EXPECT_GT(countDiffering(dialog, after, kLeft + 280, kTop + 158, kLeft + 720, kTop + 172), 20);
}

// View > Units > Imperial: the status strip shows the length in feet and the width in inches.
TEST(MarkerToolsRun, ChangingTheUnitsChangesTheStripsTexts) {
  RunFolder run("units");
  const std::vector<Picture> p =
      runOnFixture(run, "SHOT metric.png\npress 292 9\nmove 300 154\nmove 600 154\n"
                        "move 620 172\nrelease 620 172\nwait asleep\nSHOT imperial.png");
  ASSERT_EQ(p.size(), 2u);
  const Picture &metric = p[0], &imperial = p[1];
  if (metric.width == 0 || imperial.width == 0) return;
  /* The figures and units after the overlap indicator are redrawn. */
  EXPECT_GT(countDiffering(metric, imperial, kLeft + 280, kTop + 158, kLeft + 720, kTop + 172), 50);
  /* The tool bar stays as it was. */
  EXPECT_EQ(countDiffering(metric, imperial, kLeft, kTop + 178, kLeft + 38, kTop + 520), 0);
}

// The rubber band on the placed shirt marker: a band dragged with the arrow from above the
// fabric selects the pieces whose boxes it meets, a second band replaces that selection, and a
// band released on its start row selects nothing. What was selected is read from the placed
// section of a copy saved after each band (the selection mark is part of a piece's record).
namespace {

/* The ids of the selected pieces of the placed section of a marker file without a cut order. */
std::set<int32_t> selectedIds(const std::string &file) {
  const std::string s = markerrun::placedSection(file);
  auto be32 = [&](size_t at) {
    return (int32_t)((uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
                     (uint32_t)(uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3]);
  };
  std::set<int32_t> out;
  EXPECT_GE(s.size(), 9u);
  if (s.size() < 9) return out;
  const int32_t count = be32(4);
  EXPECT_GT(count, 0);
  EXPECT_EQ(s.back(), '\0') << "no cut order";
  if (count <= 0 || (s.size() - 9) % (size_t)count) return out;
  const size_t size = (s.size() - 9) / (size_t)count;
  for (int32_t k = 0; k < count; k++) {
    const size_t at = 8 + (size_t)k * size;
    if (s[at] & 0x01) out.insert(be32(at + 1 + 16 + 4 + 16));  /* flags, box, orientation, position */
  }
  return out;
}

}  // namespace

TEST(MarkerToolsRun, ARubberBandSelectsThePiecesWhoseBoxesItMeets) {
  RunFolder run("rubberband");
  const std::string fixture = run.placedCopy();
  /* The window opens at the second place at scale 6.8 %: the fabric's top left corner (model
     0, 0) at screen (52, 256), 0.513 pixels a model unit. The fourth column's top piece (id 9,
     box x 737..887, y 0..375) lies at screen x 430..507 and the fifth's (id 10, x 889..1039)
     at 508..585; the pane above the fabric (y 240) is empty. */
  auto band = [](int x1, int y1, int x2, int y2) {
    return "press " + std::to_string(x1) + " " + std::to_string(y1) + "\nmove " +
           std::to_string((x1 + x2) / 2) + " " + std::to_string((y1 + y2) / 2) + "\nmove " +
           std::to_string(x2) + " " + std::to_string(y2) + "\nrelease " + std::to_string(x2) + " " +
           std::to_string(y2) + "\nwait asleep\n";
  };
  auto saveAs = [&](const char *name) {
    return "press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"" + run.at(name) +
           "\"\nkey return\nwait asleep\n";
  };
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nshot " + run.at("before.png") + "\n" +
                            /* across the two top pieces, above the pieces below them */
                            band(470, 240, 545, 300) + "shot " + run.at("band.png") + "\n" + saveAs("A.MRK") +
                            /* down the fourth column alone: the selection is replaced */
                            band(470, 240, 490, 600) + saveAs("B.MRK") +
                            /* released on the start row */
                            band(470, 240, 545, 240) + saveAs("C.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  EXPECT_TRUE(selectedIds(markerrun::contents(fixture)).empty()) << "nothing selected in the fixture";
  EXPECT_EQ(selectedIds(markerrun::contents(run.at("A.MRK"))), (std::set<int32_t>{9, 10}));
  EXPECT_EQ(selectedIds(markerrun::contents(run.at("B.MRK"))), (std::set<int32_t>{9}));
  EXPECT_EQ(selectedIds(markerrun::contents(run.at("C.MRK"))), (std::set<int32_t>{}));
  /* The two selected pieces are drawn in the selection's colour, the rest as before. */
  Picture before, after;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("band.png"), after));
  EXPECT_GT(countDiffering(before, after, 428, 254, 588, 450), 300);
  EXPECT_EQ(countDiffering(before, after, 52, 254, 420, 630), 0);
  EXPECT_EQ(countDiffering(before, after, 600, 254, 850, 630), 0);
}
