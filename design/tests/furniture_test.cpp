// The pattern window's furniture in the whole program, headless and under Xvfb: with a pattern
// document open the palette shows both button columns with their pictures, the read-out bar its
// label and the zoom box its percentage; the Display menu's Vertex Marks item takes the corner
// marks away; resting the pointer on a button shows its tooltip.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kTipPale = 0xFFFFE1;

/* Place 0 of the frame: the window's content from (30, 50) to 10 pixels above the frame's
   bottom, 212 pixels left of its right edge. */
struct Place {
  int left = 30, top = 50, right, bottom;
};
Place place0(const Image &im) { return Place{30, 50, im.width - 212, im.height - 10}; }

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 120, 100}, {"back", 160, 20, 240, 100}};
const std::vector<const char *> kazSize = {"M"};

/* The View menu's item n (separators after items 4, 9, 23, 25 and 28). */
constexpr int kViewLeft = 228;
int viewItemMiddle(int item) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) y += (i == 4 || i == 9 || i == 23 || i == 25 || i == 28) ? 9 : kItemHeight;
  return y + kItemHeight / 2;
}

/* The picture file of the resource sources drawn pixel for pixel at (x, y) of the screen. */
long pictureMismatches(const Image &screen, int x, int y, int picture) {
  Image pic;
  if (!readPng(std::string(VESTAMO_RESOURCE_SOURCES) + "/tool" + std::to_string(picture) + ".png", pic)) return -1;
  long bad = 0;
  for (int v = 0; v < pic.height; v++)
    for (int h = 1; h < pic.width; h++)  /* column 0 carries the button's edge line */
      bad += screen.at(x + h, y + v) != pic.at(h, v);
  return bad;
}

/* The run's document "boxes.PAT", opened in place 0 of a new garment; then the script's rest. */
std::string openBoxes(const RunFolder &folder) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 0));
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

/* The width of the pale tip box on row y from x on, 0 when there is none. */
int tipWidthAt(const Image &im, int x, int y) {
  int n = 0;
  for (int h = x; h < im.width && im.at(h, y) == kTipPale; h++) n++;
  return n;
}
/* The first row below y0 within 40 where a pale box starts near x, and its width there. */
int tipWidthBelow(const Image &im, int x, int y0) {
  for (int y = y0; y < y0 + 40 && y < im.height; y++)
    for (int h = x; h < x + 20 && h < im.width; h++)
      if (im.at(h, y) == kTipPale) return tipWidthAt(im, h, y + 2);
  return 0;
}

/* The pointer brought to (x, y) without a click: a bare mouse-up there, which moves the
   pointer of either backend and leaves any tip to come. */
std::string rest(int x, int y) { return "release " + std::to_string(x) + " " + std::to_string(y); }

void expectFurniture(const char *zDisplay) {
  RunFolder folder(std::string("furniture_") + zDisplay);
  seedPrefs(folder);
  const int arrowX = 30 + 15, arrowY = 50 + 15, snapX = 30 + 42, snapY = 50 + 15;
  /* Corner of "front" at (20, 20) in a view that starts 81 and 52 pixels in (rulers shown). */
  const int cornerX = 30 + 81 + 20, cornerY = 50 + 52 + 20;
  const std::string marks = menuChoice(kViewLeft, viewItemMiddle(12));
  folder.write("script.txt", openBoxes(folder) + "move 600 400\nwait seconds 1\n" + shot(folder, "open") + marks +
                                 "move 600 400\nwait seconds 1\n" + shot(folder, "nomarks") +
                                 rest(arrowX, arrowY) +
                                 "\nwait seconds 1\nwait seconds 1\nwait seconds 1\n" + shot(folder, "arrowtip") +
                                 rest(snapX, snapY) +
                                 "\nwait seconds 1\nwait seconds 1\nwait seconds 1\n" + shot(folder, "snaptip") +
                                 quitAtEnd(zDisplay));
  Started run = start(folder, folder.path("script.txt"), {}, zDisplay, folder.root);
  Image open, nomarks, arrowTip, snapTip;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("snaptip.png"), snapTip); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  ASSERT_TRUE(readPng(folder.path("open.png"), open));
  ASSERT_TRUE(readPng(folder.path("nomarks.png"), nomarks));
  ASSERT_TRUE(readPng(folder.path("arrowtip.png"), arrowTip));
  const Place w = place0(open);

  /* Both columns: the vertex tools' button (group 4, its main tool's picture 21000) and snap
     button 0 (picture 400) pixel for pixel; the arrow is the current tool, highlighted (20610). */
  EXPECT_EQ(pictureMismatches(open, w.left + 3, w.top + 3 + 4 * 27, 21000), 0);
  EXPECT_EQ(pictureMismatches(open, w.left + 30, w.top + 3, 400), 0);
  EXPECT_EQ(pictureMismatches(open, w.left + 3, w.top + 3, 20610), 0);
  /* The read-out bar's label picture 5001. */
  EXPECT_EQ(pictureMismatches(open, w.left + 57 + 1, w.top + 4, 5001), 0);
  /* The zoom box: white with the percentage's black text. */
  int white = 0, black = 0;
  for (int y = w.bottom - 20; y < w.bottom - 2; y++)
    for (int x = w.left + 2; x < w.left + 55; x++) {
      white += open.at(x, y) == kWhite;
      black += open.at(x, y) == kBlack;
    }
  EXPECT_GT(white, 300) << "the zoom box";
  EXPECT_GT(black, 15) << "the percentage";

  /* Vertex Marks switched off: the corner's marks go. */
  auto around = [](const Image &im, int x, int y) {
    std::vector<uint32_t> a;
    for (int v = y - 4; v <= y + 4; v++)
      for (int h = x - 4; h <= x + 4; h++) a.push_back(im.at(h, v));
    return a;
  };
  EXPECT_NE(around(open, cornerX, cornerY), around(nomarks, cornerX, cornerY)) << "the corner marks";

  /* The tips: the arrow's "Select" (list 1014 entry 1), shorter than snap button 0's
     "Horizontal" (list 1015 entry 1); none before the pointer rested there. Posted input moves
     the pointer of either backend. */
  EXPECT_EQ(tipWidthBelow(open, arrowX + 8, arrowY + 18), 0);
  const int arrowWidth = tipWidthBelow(arrowTip, arrowX + 6, arrowY + 18);
  const int snapWidth = tipWidthBelow(snapTip, snapX + 6, snapY + 18);
  EXPECT_GT(arrowWidth, 20) << "the arrow's tip";
  EXPECT_LT(arrowWidth, 60) << "six letters";
  EXPECT_GT(snapWidth, arrowWidth + 12) << "four letters more";
}

}  // namespace

TEST(DesignFurniture, PaletteReadoutBarVertexMarksAndTooltips) { expectFurniture("headless"); }

TEST(SdlProgram, ShowsThePaletteReadoutBarVertexMarksAndTooltips) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectFurniture("sdl");
}
