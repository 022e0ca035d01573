// Faults of the pattern window's interface in the whole program (headless): a reverted window
// keeps its tooltips.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

constexpr uint32_t kTipPale = 0xFFFFE1;
constexpr int kEditLeft = 119;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 120, 100}};
const std::vector<const char *> kazSize = {"M"};

/* The pale tip box's widest row within 40 rows below y0 and 20 pixels right of x. */
int tipWidthBelow(const Image &im, int x, int y0) {
  int widest = 0;
  for (int y = y0; y < y0 + 40 && y < im.height; y++) {
    int n = 0;
    for (int h = x; h < im.width && (h < x + 20 || n > 0); h++) {
      if (im.at(h, y) == kTipPale) n++;
      else if (n > 0) break;
    }
    if (n > widest) widest = n;
  }
  return widest;
}

TEST(DesignInterface, ARevertedWindowKeepsItsTooltips) {
  RunFolder folder("uirevert");
  seedPrefs(folder);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 0));
  /* The arrow button of the window in place 0 (content from (30, 50)). */
  const int arrowX = 30 + 15, arrowY = 50 + 15;
  const std::string rest = "release " + std::to_string(arrowX) + " " + std::to_string(arrowY) +
                           "\nwait seconds 1\nwait seconds 1\nwait seconds 1\n";
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
               "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n"
               "key a cmd\n" +
                   menuChoice(kEditLeft, menuItemMiddle(15, {3, 8, 11, 14, 18})) + /* Hide Selection */
                   menuChoice(kFileLeft, itemMiddle(9)) +                           /* Revert to Saved */
                   "key return\nmove 600 400\nwait seconds 1\n" + shot(folder, "reverted") + rest +
                   shot(folder, "tip"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  ASSERT_NE(trace.find("revertPatternCmd"), std::string::npos) << trace;
  const Image reverted = shotOf(folder, "reverted"), tip = shotOf(folder, "tip");
  EXPECT_EQ(tipWidthBelow(reverted, arrowX, arrowY + 10), 0);
  EXPECT_GT(tipWidthBelow(tip, arrowX, arrowY + 10), 20) << "the arrow's tip after Revert";
}

}  // namespace
