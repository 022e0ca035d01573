// The measuring tool in the whole program, under event scripts: a press dragged to the second
// point and released there ends the measurement (the read-out, dialog 407, stands); a click
// leaves the tool waiting for the second click, which ends it. The pair tool's redraws draw
// its marks through the program's own routine, not a hook's default.
#include <algorithm>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

namespace {

using namespace patwin;

/* Dialog 407 stands at its template's place, (60, 60) to (150, 320): a line of its frame runs
   black across just below it, and its last row below the text is white. */
bool readoutShown(const Image &im) {
  int white = 0, line = 0;
  for (int x = 64; x < 316; x++) white += im.at(x, 140) == 0xFFFFFFu;
  for (int y = 148; y < 156; y++) {
    int black = 0;
    for (int x = 64; x < 316; x++) black += im.at(x, y) == 0x000000u;
    line = std::max(line, black);
  }
  return line > 240 && white > 240;
}

TEST(MeasureToolE2E, ADragEndsOnReleaseAndAClickWaitsForTheSecondClick) {
  /* Two points inside the pattern, off its outline: the plain read-out. */
  const Pix a = screenOf(60, 60), b = screenOf(160, 60);
  const std::string press = "press " + at(a) + "\n", release = "release " + at(b) + "\n";
  const struct {
    const char *what;
    std::string steps;
    bool shown;
  } kaCase[] = {
      {"press, drag, release", press + "move " + at(screenOf(110, 60)) + "\nmove " + at(b) + "\n" + release, true},
      {"a click", "click " + at(a) + "\nmove " + at(b) + "\n", false},
      {"a click, then a second", "click " + at(a) + "\nmove " + at(b) + "\nclick " + at(b) + "\n", true},
  };
  for (const auto &c : kaCase) {
    RunFolder folder("measuredrag");
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), {{"front", 20, 20, 220, 180}}, {"S", "M"}, 1));
    /* A new window remembers the pair tool (702) for the measuring group: an option-click on
       its button steps on to the distance tool, the group's first. */
    folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(7), "option") + "\n" + c.steps +
                                   "wait asleep\n" + shot(folder, "after"));
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    EXPECT_EQ(readoutShown(shotOf(folder, "after")), c.shown) << c.what;
  }
}

TEST(MeasureToolE2E, ThePairToolsRedrawDrawsItsMarks) {
  RunFolder folder("measurepairs");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), {{"front", 20, 20, 220, 180}}, {"S", "M"}, 1));
  /* The pair tool (702), two corners of the box, a click beside it that ends the pairs and
     shows their table, closed by Return: the window is drawn again while the tool waits. */
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(7)) + "\nclick " +
                                 at(screenOf(20, 20)) + "\nclick " + at(screenOf(220, 20)) + "\nclick " +
                                 at(screenOf(300, 100)) + "\nkey return\nwait asleep\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "hookDefault gViewHooks."), 0) << trace;
}

}  // namespace
