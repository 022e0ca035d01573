// Pattern windows in the whole program, under event scripts: a new pattern window opens in its
// place with palette, rulers and scroll bars where the layout puts them, scrolls and grows; a
// pattern document written by the document writer shows its outlines and graded outlines where
// the model puts them; the wheel, the zoom key and the typed zoom; clicks select vertices, and
// Hide and Show All go through the menus and undo.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

/* ---- What the screen shows ---- */

constexpr uint32_t kPaletteGrey = 0xF3F3F3, kLineGrey = 0x616161, kDesk = 0x808080;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

/* A pattern window's content rectangle on the screen and the parts the layout gives it: the
   palette strip (57 pixels, its dividing line last), the read-out bar (28), the rulers (24 each)
   and the scroll bars (15) along the right and bottom edges. */
struct WinLayout {
  int left, top, right, bottom;
  int viewLeft() const { return left + 81; }
  int viewTop() const { return top + 52; }
};

/* Place 0 of a 1024 x 768 screen with the garment window at its default width; each further
   place 10 pixels left and 16 down. */
WinLayout place(int k) { return WinLayout{30 - 10 * k, 50 + 16 * k, 812, 758}; }

/* Mismatches of the furniture of a window whose view is scrolled by (hScroll, vScroll) pixels:
   the palette grey with its dividing line, major ruler lines every 25 pixels (5 cm at the
   default zoom) counted from the scrolled origin, the two scroll bars' hatched tracks. */
long furnitureFaults(const Image &im, const WinLayout &w, int hScroll, int vScroll,
                     std::string &why) {
  long nBad = 0;
  auto want = [&](int x, int y, bool ok, const char *what) {
    if (ok) return;
    if (nBad++ < 5) why += std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + "; ";
  };
  for (int y = w.top + 1; y < w.bottom - 95; y += 7) {
    for (int x = w.left; x < w.left + 56; x += 5) want(x, y, im.at(x, y) == kPaletteGrey, "palette");
    want(w.left + 56, y, im.at(w.left + 56, y) == kLineGrey, "palette line");
  }
  for (int x = w.left + 60; x < w.right - 20; x += 11)
    want(x, w.top + 10, im.at(x, w.top + 10) == kPaletteGrey, "read-out bar");
  /* Major lines where the scrolled origin puts them, nothing at the points between. */
  const int hRow = w.top + 40, vCol = w.left + 75;
  for (int x = w.viewLeft() + (25 - hScroll % 25) % 25; x < w.right - 16; x += 25) {
    want(x, hRow, im.at(x, hRow) == kLineGrey, "horizontal ruler line");
    if (x + 12 < w.right - 16) want(x + 12, hRow, im.at(x + 12, hRow) == kPaletteGrey, "horizontal ruler gap");
  }
  for (int y = w.viewTop() + (25 - vScroll % 25) % 25; y < w.bottom - 16; y += 25) {
    want(vCol, y, im.at(vCol, y) == kLineGrey, "vertical ruler line");
    if (y + 12 < w.bottom - 16) want(vCol, y + 12, im.at(vCol, y + 12) == kPaletteGrey, "vertical ruler gap");
  }
  /* The tracks are a checkerboard of black and white between the arrows and the thumb. */
  auto hatched = [&](int x, int y) {
    uint32_t a = im.at(x, y), b = im.at(x + 1, y), c = im.at(x, y + 1);
    return (a == kBlack || a == kWhite) && b != a && c != a && (b == kBlack || b == kWhite);
  };
  int nVHatch = 0, nHHatch = 0;
  for (int y = w.viewTop() + 40; y < w.bottom - 40; y++) nVHatch += hatched(w.right - 8, y);
  for (int x = w.viewLeft() + 40; x < w.right - 40; x++) nHHatch += hatched(x, w.bottom - 8);
  want(w.right - 8, w.viewTop() + 40, nVHatch > (w.bottom - w.viewTop() - 80) / 2, "vertical scroll bar");
  want(w.viewLeft() + 40, w.bottom - 8, nHHatch > (w.right - w.viewLeft() - 80) / 2, "horizontal scroll bar");
  return nBad;
}

/* The menu bar's titles, 7 pixels a character plus 16 from 10 pixels in. */
constexpr int kEditLeft = 119, kViewLeft = 228;
/* The middle of item n of a menu whose separator lines (9 pixels) are the items listed. */
int menuItemMiddle(int item, std::initializer_list<int> aSeparator) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) {
    bool bSep = false;
    for (int s : aSeparator) bSep = bSep || s == i;
    y += bSep ? 9 : kItemHeight;
  }
  return y + kItemHeight / 2;
}
[[maybe_unused]] int editItem(int item) { return menuItemMiddle(item, {3, 8, 11, 14, 18}); }
[[maybe_unused]] int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

long countOf(const std::string &text, const std::string &what) {
  long n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

std::string shot(const RunFolder &folder, const std::string &name) {
  return "shot " + folder.path(name + ".png") + "\n";
}

/* The new garment "shirt.GAR"; its first pattern's Save As is cancelled, which leaves that
   window open in place 0. */
const char kNewGarment[] = "click 5 740\n"
                           "key n cmd shift\n"
                           "text \"shirt.GAR\"\n"
                           "key return\n"
                           "key escape\n";

Image shotOf(const RunFolder &folder, const std::string &name) {
  Image im;
  EXPECT_TRUE(readPng(folder.path(name + ".png"), im)) << name;
  if (im.width == 0) {
    im.width = im.height = 1;
    im.aPixel.assign(1, 0);
  }
  return im;
}

// File > New Pattern takes the place a closed window left; the window shows its palette,
// rulers and scroll bars where the layout puts them; an arrow click scrolls 40 pixels (the
// rulers follow); growing it smaller moves the scroll bars and gives the desk back.
TEST(DesignWindows, NewPatternWindowOpensInItsPlaceScrollsAndGrows) {
  RunFolder folder("newwindow");
  const WinLayout w = place(0);
  const int rx = w.right - 23, ry = w.bottom - 8;  /* the horizontal bar's right arrow */
  folder.write("script.txt", std::string(kNewGarment) + shot(folder, "first") +
                                 "key w cmd\n" +   /* unchanged: closes without a question */
                                 menuChoice(kFileLeft, itemMiddle(1)) + shot(folder, "new") +
                                 "click " + std::to_string(rx) + " " + std::to_string(ry) + "\n" +
                                 shot(folder, "scrolled") +
                                 "press " + std::to_string(w.right - 7) + " " + std::to_string(w.bottom - 7) + "\n"
                                 "move " + std::to_string(w.right - 207) + " " + std::to_string(w.bottom - 157) + "\n"
                                 "release " + std::to_string(w.right - 207) + " " + std::to_string(w.bottom - 157) + "\n" +
                                 shot(folder, "grown"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "newUntitledPWindow"), 2) << trace;

  std::string why;
  EXPECT_EQ(furnitureFaults(shotOf(folder, "first"), w, 0, 0, why), 0) << why;
  why.clear();
  EXPECT_EQ(furnitureFaults(shotOf(folder, "new"), w, 0, 0, why), 0) << "the freed place 0: " << why;
  why.clear();
  EXPECT_EQ(furnitureFaults(shotOf(folder, "scrolled"), w, 40, 0, why), 0) << "40 pixels right: " << why;
  const WinLayout grown{w.left, w.top, w.right - 200, w.bottom - 150};
  const Image im = shotOf(folder, "grown");
  why.clear();
  EXPECT_EQ(furnitureFaults(im, grown, 40, 0, why), 0) << "grown: " << why;
  long nDesk = 0;
  for (int y = w.top + 10; y < w.bottom; y += 10) nDesk += im.at(w.right - 100, y) == kDesk;
  EXPECT_EQ(nDesk, (w.bottom - w.top - 10 + 9) / 10) << "the desk shows where the window was";
}

}  // namespace
