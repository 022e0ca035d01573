// Pattern windows in the whole program, under event scripts: a new pattern window opens in its
// place with palette, rulers and scroll bars where the layout puts them, scrolls and grows; a
// pattern document written by the document writer shows its outlines and graded outlines where
// the model puts them; the wheel, the zoom key and the typed zoom; clicks select vertices, and
// Hide and Show All go through the menus and undo.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "services/prefs/newdocprefs.h"
#include "shell/prefsfile/tests/prefsfixture.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"

#include <cstdlib>
#include <fstream>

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

/* Place 0 of a screen (1024 x 768 headless) with the garment window at its default width;
   each further place 10 pixels left and 16 down. */
WinLayout place(int k, int screenWidth = 1024, int screenHeight = 768) {
  return WinLayout{30 - 10 * k, 50 + 16 * k, screenWidth - 212, screenHeight - 10};
}

/* Mismatches of the furniture of a window whose view is scrolled by (hScroll, vScroll) pixels:
   the palette with its buttons and dividing line (the read-out bar above the rulers holds fields),
   major ruler lines every 25 pixels (5 cm at the
   default zoom) counted from the scrolled origin, the two scroll bars' hatched tracks. */
long furnitureFaults(const Image &im, const WinLayout &w, int hScroll, int vScroll,
                     std::string &why) {
  long nBad = 0;
  auto want = [&](int x, int y, bool ok, const char *what) {
    if (ok) return;
    if (nBad++ < 5) why += std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + "; ";
  };
  /* The palette strip holds the tool buttons on its grey: both show, and the dividing line runs
     its whole height. */
  long nGrey = 0, nButton = 0;
  for (int y = w.top + 1; y < w.bottom - 95; y += 7) {
    for (int x = w.left; x < w.left + 56; x += 5) (im.at(x, y) == kPaletteGrey ? nGrey : nButton)++;
    want(w.left + 56, y, im.at(w.left + 56, y) == kLineGrey, "palette line");
  }
  want(w.left, w.top + 1, nGrey > 0 && nButton > 0, "palette buttons");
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
int editItem(int item) { return menuItemMiddle(item, {3, 8, 11, 14, 18}); }
int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

/* The new garment "shirt.GAR"; its first pattern's Save As is cancelled, which leaves that
   window open in place 0. */
const char kNewGarment[] = "click 5 740\n"
                           "key n cmd shift\n"
                           "text \"shirt.GAR\"\n"
                           "key return\n"
                           "key escape\n";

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

/* ---- A pattern document open in place 0 ---- */

/* Two boxes graded over the garment's default sizes, XS to XL with M the base. */
const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 120, 100}, {"back", 160, 20, 240, 100}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};
constexpr int kBaseSize = 2;
/* The default colour table's size colours of XS, S, L and XL; the base size is drawn black. */
constexpr uint32_t kaSizeColour[5] = {0x008011, 0xFF007F, kBlack, 0x1082FF, 0x661933};

/* The run's document "boxes.PAT" opened by File > Open into the place the garment's first
   window left (closed unchanged). */
std::string openBoxes(const RunFolder &folder) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, kBaseSize));
  return std::string(kNewGarment) + "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

/* The screen point of a model point at zoom 1, unscrolled, in the window of place 0. */
struct Pix {
  int x, y;
};
Pix screenOf(double mx, double my) {
  const WinLayout w = place(0);
  return Pix{w.viewLeft() + (int)mx, w.viewTop() + (int)my};
}
std::string at(Pix p, const char *zMods = "") {
  return std::to_string(p.x) + " " + std::to_string(p.y) + (*zMods ? " " : "") + zMods;
}

/* The 9 x 9 pixels around p. */
std::vector<uint32_t> around(const Image &im, Pix p) {
  std::vector<uint32_t> a;
  for (int y = p.y - 4; y <= p.y + 4; y++)
    for (int x = p.x - 4; x <= p.x + 4; x++) a.push_back(im.at(x, y));
  return a;
}
std::vector<Pix> cornersOf(const patfixture::Box &b) {
  return {screenOf(b.x0, b.y0), screenOf(b.x1, b.y0), screenOf(b.x1, b.y1), screenOf(b.x0, b.y1)};
}
/* The view's pixels. */
std::vector<uint32_t> viewOf(const Image &im) {
  const WinLayout w = place(0);
  std::vector<uint32_t> a;
  for (int y = w.viewTop(); y < w.bottom - 15; y++)
    for (int x = w.viewLeft(); x < w.right - 15; x++) a.push_back(im.at(x, y));
  return a;
}

// The document's outlines are drawn where the model puts them at the window's zoom, each
// graded size one centimetre (5 pixels) further out in its size colour, the base in black.
TEST(DesignPatterns, OpenedDocumentShowsOutlinesAndGradedOutlinesInTheSizeColours) {
  RunFolder folder("patdraw");
  folder.write("script.txt", openBoxes(folder) + shot(folder, "opened"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const Image im = shotOf(folder, "opened");
  for (const patfixture::Box &b : kaBox) {
    for (int i = 0; i < 5; i++) {
      const int d = 5 * (i - kBaseSize);  /* outward */
      const Pix tl = screenOf(b.x0, b.y0), br = screenOf(b.x1, b.y1);
      int nWrong = 0;
      std::string where;
      auto expect = [&](int x, int y) {
        if (im.at(x, y) == kaSizeColour[i]) return;
        if (nWrong++ == 0) where = std::to_string(x) + "," + std::to_string(y);
      };
      for (int x = tl.x + 12; x <= br.x - 12; x += 7) {
        expect(x, tl.y - d);
        expect(x, br.y + d);
      }
      for (int y = tl.y + 12; y <= br.y - 12; y += 7) {
        expect(tl.x - d, y);
        expect(br.x + d, y);
      }
      EXPECT_EQ(nWrong, 0) << b.zName << " size " << kazSize[(size_t)i] << ", first at " << where;
    }
    const Pix mid = screenOf((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
    EXPECT_NE(im.at(mid.x, mid.y), kBlack) << "inside " << b.zName;
    EXPECT_EQ(im.at(screenOf(b.x1 + 14, b.y0).x, screenOf(b.x1 + 14, b.y0).y), kWhite)
        << "beyond the largest size of " << b.zName;
  }
  std::string why;
  EXPECT_EQ(furnitureFaults(im, place(0), 0, 0, why), 0) << why;
}

// A click on a vertex shows its handle there and nowhere else; a shift-click takes it away; a
// rubber band over both patterns selects all their vertices. A pattern hidden from the Edit
// menu greys and cannot be picked; Show All Hidden brings it back selected; Undo takes back
// Show All, then Hide, each restoring the view exactly.
TEST(DesignPatterns, ClicksSelectVerticesAndHideAndShowAllUndo) {
  RunFolder folder("patselect");
  const patfixture::Box &back = kaBox[1];
  const Pix corner = screenOf(back.x0, back.y0), inside = screenOf(200, 60), empty = screenOf(400, 300);
  folder.write("script.txt",
               openBoxes(folder) + shot(folder, "opened") +
                   "click " + at(corner) + "\n" + shot(folder, "picked") +
                   /* A second click on the same spot at once would be a double click. */
                   "wait seconds 1\n" +
                   "click " + at(corner, "shift") + "\n" + shot(folder, "unpicked") +
                   /* Released inside the view: a release over the rulers would leave the
                      band running until the next click in the view. */
                   "press " + at(empty) + "\nmove " + at(screenOf(10, 10)) + "\nrelease " +
                   at(screenOf(10, 10)) + "\n" + shot(folder, "banded") +
                   "click " + at(empty) + "\n" +
                   "click " + at(inside) + "\n" + shot(folder, "chosen") +
                   /* Copy draws the selection marks before and after: the window is as before. */
                   "key c cmd\n" + shot(folder, "copied") +
                   menuChoice(kEditLeft, editItem(15)) + shot(folder, "hidden") +
                   "click " + at(inside) + "\n" + shot(folder, "hiddenclick") +
                   menuChoice(kEditLeft, editItem(17)) + shot(folder, "shown") +
                   "key z cmd\n" + shot(folder, "undoshow") +
                   "key z cmd\n" + shot(folder, "undohide"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("doUndoableCmd 26 0 0 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("doUndoableCmd 27 0 0 0\n"), std::string::npos) << trace;
  EXPECT_EQ(countOf(trace, "undoCmd"), 2) << trace;

  const Image opened = shotOf(folder, "opened"), picked = shotOf(folder, "picked"),
              unpicked = shotOf(folder, "unpicked"), banded = shotOf(folder, "banded");
  for (const patfixture::Box &b : kaBox)
    for (Pix c : cornersOf(b)) {
      const bool bClicked = c.x == corner.x && c.y == corner.y;
      EXPECT_EQ(around(picked, c) != around(opened, c), bClicked) << b.zName << " " << at(c);
      EXPECT_EQ(around(unpicked, c), around(opened, c)) << "shift-click: " << at(c);
      EXPECT_NE(around(banded, c), around(opened, c)) << "rubber band: " << b.zName << " " << at(c);
    }
  EXPECT_EQ(around(banded, corner), around(picked, corner)) << "the same handle";

  const Image chosen = shotOf(folder, "chosen"), hidden = shotOf(folder, "hidden"),
              hiddenClick = shotOf(folder, "hiddenclick"), shown = shotOf(folder, "shown");
  /* Greyed: the fill is dithered with white; the other pattern is as it was. */
  long nWhite = 0;
  for (int x = inside.x - 20; x < inside.x + 20; x++) nWhite += hidden.at(x, inside.y) == kWhite;
  EXPECT_GT(nWhite, 10);
  for (Pix c : cornersOf(kaBox[0])) EXPECT_EQ(around(hidden, c), around(opened, c));
  EXPECT_EQ(viewOf(hiddenClick), viewOf(hidden)) << "a hidden pattern is not picked";
  EXPECT_EQ(viewOf(shotOf(folder, "copied")), viewOf(chosen)) << "Copy leaves the window as it was";
  EXPECT_GE(countOf(trace, "drawPatDoc"), 2) << trace;
  for (Pix c : cornersOf(back)) {
    EXPECT_NE(around(shown, c), around(opened, c)) << "shown selected: " << at(c);
    EXPECT_EQ(around(shown, c), around(chosen, c)) << at(c);
  }
  EXPECT_EQ(viewOf(shotOf(folder, "undoshow")), viewOf(hidden)) << "Undo of Show All";
  EXPECT_EQ(viewOf(shotOf(folder, "undohide")), viewOf(chosen)) << "Undo of Hide";
}

}  // namespace

namespace {

/* The black base outline's corner nearest p: the top edge found down the column 12 pixels to
   its right, the left edge along the row 12 pixels below it; (-1, -1) when either is missing
   within 6 pixels. */
Pix blackCornerNear(const Image &im, Pix p) {
  Pix c{-1, -1};
  for (int y = p.y - 6; y <= p.y + 6 && c.y < 0; y++)
    if (im.at(p.x + 12, y) == kBlack) c.y = y;
  for (int x = p.x - 6; x <= p.x + 6 && c.x < 0; x++)
    if (im.at(x, p.y + 12) == kBlack) c.x = x;
  return c.x < 0 || c.y < 0 ? Pix{-1, -1} : c;
}

/* The columns of the horizontal ruler's major lines. */
std::vector<int> majorLines(const Image &im, const WinLayout &w) {
  std::vector<int> a;
  for (int x = w.viewLeft() + 1; x < w.right - 16; x++)
    if (im.at(x, w.top + 40) == kLineGrey) a.push_back(x);
  return a;
}

/* The rows of the vertical ruler's major lines. */
std::vector<int> verticalMajorLines(const Image &im, const WinLayout &w) {
  std::vector<int> a;
  for (int y = w.viewTop() + 1; y < w.bottom - 16; y++)
    if (im.at(w.left + 75, y) == kLineGrey) a.push_back(y);
  return a;
}

/* The bounds of what the view shows other than white. */
struct Bounds {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
Bounds drawnBounds(const Image &im, const WinLayout &w) {
  Bounds b;
  for (int y = w.viewTop() + 1; y < w.bottom - 15; y++)  /* inside the rulers' edge lines */
    for (int x = w.viewLeft() + 1; x < w.right - 15; x++)
      if (im.at(x, y) != kWhite) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x + 1);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

}  // namespace

// Five wheel steps in and five out about a vertex keep it under the pointer within a pixel;
// two quick presses of the middle button fit the drawing to the view; typing 100 into the zoom
// box shows the drawing at its real size (the headless screen has 96 dots an inch).
TEST(DesignZoom, WheelKeepsThePointerPointZoomKeyFitsTypedZoomIsRealSize) {
  RunFolder folder("zoom");
  const WinLayout w = place(0);
  const Pix corner = screenOf(kaBox[1].x0, kaBox[1].y0);
  const Pix zoomBox{w.left + 28, w.bottom - 11};  /* under the zoom control */
  std::string script = openBoxes(folder) + shot(folder, "w0");
  for (int i = 1; i <= 10; i++)
    script += "wheel " + at(corner) + (i <= 5 ? " 1\n" : " -1\n") + shot(folder, "w" + std::to_string(i));
  script += "middle 500 400\nmiddle 500 400\n" + shot(folder, "fit") +
            "click " + at(zoomBox) + "\nclick " + at(zoomBox) + "\ntext \"100\"\nkey return\n" +
            shot(folder, "real");
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "zoomByStep 1 "), 5) << trace;
  EXPECT_EQ(countOf(trace, "zoomByStep 0 "), 5) << trace;
  EXPECT_NE(trace.find("zoomToFit"), std::string::npos) << trace;

  for (int i = 0; i <= 10; i++) {
    const Pix c = blackCornerNear(shotOf(folder, "w" + std::to_string(i)), corner);
    EXPECT_LE(std::abs(c.x - corner.x), 1) << "step " << i;
    EXPECT_LE(std::abs(c.y - corner.y), 1) << "step " << i;
  }
  EXPECT_EQ(viewOf(shotOf(folder, "w10")), viewOf(shotOf(folder, "w0"))) << "back at the start";

  /* Fitted: everything inside the view, across most of it (the drawing is wider than high). */
  const Bounds before = drawnBounds(shotOf(folder, "w0"), w), fit = drawnBounds(shotOf(folder, "fit"), w);
  const int viewWidth = w.right - 15 - w.viewLeft();
  EXPECT_GT(fit.left, w.viewLeft() + 1);
  EXPECT_GT(fit.top, w.viewTop() + 1);
  EXPECT_LT(fit.right, w.right - 15);
  EXPECT_LT(fit.bottom, w.bottom - 15);
  EXPECT_GT(fit.right - fit.left, viewWidth * 3 / 4);
  EXPECT_GT(fit.right - fit.left, 2 * (before.right - before.left));

  /* Real size: labelled major lines every 5 cm, 5 x 96 / 2.54 = 189 pixels apart. */
  const std::vector<int> aLine = majorLines(shotOf(folder, "real"), w);
  ASSERT_GE(aLine.size(), 3u);
  for (size_t i = 1; i < aLine.size(); i++) EXPECT_NEAR(aLine[i] - aLine[i - 1], 189, 1) << i;
}

using patfixture::readDocFile;

// A user's preferences file with imperial units, three sizes and a page of 118 x 118 inches:
// the garment made from the menu gets those sizes, its first document is imperial with that
// page, and its rulers label every 12 inches (152.4 pixels at the default zoom).
TEST(DesignPrefs, ImperialThreeSizePreferencesGiveTheNewGarmentAndDocument) {
  RunFolder folder("imperial");
  prefsfixture::Fix f;
  f.devs.resize(1);
  f.devDefault = 0;
  f.pageDim1 = f.pageDim2 = 118 * 2.54;
  const prefsfixture::Bytes bytes = f.bytes();
  mkdir((folder.path("data") + "/vestamo").c_str(), 0700);
  std::ofstream(folder.path("data") + "/vestamo/Vestamo Design Preferences", std::ios::binary)
      << std::string(bytes.begin(), bytes.end());
  folder.write("script.txt", "click 5 740\n"
                             "key n cmd shift\n"
                             "text \"shirt.GAR\"\n"
                             "key return\n"
                             "key return\n" +  /* the first document saved as shirt.PAT */
                                 shot(folder, "imperial"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");

  PatDoc **doc = readDocFile(folder.path("shirt.PAT"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ((*doc)->units, kUnitsImperial);
  EXPECT_EQ((*doc)->pageWidth, 118);
  EXPECT_EQ((*doc)->pageHeight, 118);
  disposePatDoc(doc);
  /* The garment file names its sizes as length-prefixed texts. */
  const std::string garment = readFile(folder.path("shirt.GAR"));
  for (const char *z : {"\x02" "34", "\x02" "36", "\x02" "38"})
    EXPECT_NE(garment.find(z), std::string::npos) << z + 1;

  /* The preferences keep a garment window 640 pixels wide, which leaves the pattern window
     narrow: the vertical ruler is long enough. */
  const std::vector<int> aLine = verticalMajorLines(shotOf(folder, "imperial"), place(0));
  ASSERT_GE(aLine.size(), 3u);
  for (size_t i = 1; i < aLine.size(); i++) EXPECT_NEAR(aLine[i] - aLine[i - 1], 152.4, 1) << i;
}

namespace {

/* Major ruler lines without a label just before them (left of a line of the horizontal ruler,
   above one of the vertical ruler): a label is a few grey text pixels. */
int unlabelledLines(const Image &im, const WinLayout &w) {
  auto isText = [](uint32_t c) {
    int r = (int)(c >> 16), g = (int)((c >> 8) & 0xFF), b = (int)(c & 0xFF);
    return r == g && g == b && c != kPaletteGrey && c != kLineGrey && r < 0xF0;
  };
  int nBad = 0;
  for (int x : majorLines(im, w)) {
    int n = 0;
    for (int y = w.top + 30; y < w.top + 40; y++)
      for (int dx = 1; dx <= 12; dx++) n += isText(im.at(x - dx, y));
    nBad += n < 3;
  }
  for (int y : verticalMajorLines(im, w)) {
    int n = 0;
    for (int dy = 1; dy <= 10; dy++)
      for (int x = w.left + 58; x < w.left + 75; x++) n += isText(im.at(x, y - dy));
    nBad += n < 3;
  }
  return nBad;
}

}  // namespace

// Under a virtual X server the SDL backend shows the opened document's window as the layout
// and the model put it: palette, labelled rulers, scroll bars, the outlines in the size colours
// and the handle of a clicked vertex.
TEST(SdlProgram, ShowsAPatternWindowWithLabelledRulersOutlinesAndAHandle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("sdlpattern");
  seedPrefs(folder);
  const Pix corner = screenOf(kaBox[1].x0, kaBox[1].y0);
  folder.write("script.txt", openBoxes(folder) + shot(folder, "before") + "click " + at(corner) +
                                 "\n" + shot(folder, "screen") + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image screen;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("screen.png"), screen); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const WinLayout w = place(0, screen.width, screen.height);
  std::string why;
  EXPECT_EQ(furnitureFaults(screen, w, 0, 0, why), 0) << why;
  EXPECT_GE(majorLines(screen, w).size(), 20u);
  EXPECT_GE(verticalMajorLines(screen, w).size(), 20u);
  EXPECT_EQ(unlabelledLines(screen, w), 0);
  for (int i = 0; i < 5; i++) {
    const Pix p = screenOf(70, kaBox[0].y0);  /* on the top edges of "front" */
    EXPECT_EQ(screen.at(p.x, p.y - 5 * (i - kBaseSize)), kaSizeColour[i]) << kazSize[(size_t)i];
  }
  EXPECT_NE(around(screen, corner), around(shotOf(folder, "before"), corner)) << "the handle";
}

namespace {

/* The imperial three-size preferences (34, 36, 38) of the user's own file in the run's data
   folder. */
void writeThreeSizePrefs(const RunFolder &folder) {
  prefsfixture::Fix f;
  f.devs.resize(1);
  f.devDefault = 0;
  f.pageDim1 = f.pageDim2 = 118 * 2.54;
  const prefsfixture::Bytes bytes = f.bytes();
  mkdir((folder.path("data") + "/vestamo").c_str(), 0700);
  std::ofstream(folder.path("data") + "/vestamo/Vestamo Design Preferences", std::ios::binary)
      << std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Garment > Add Pattern File adds a file's patterns as articles; a file graded over another
// size list adds nothing and shows message 78, and so does Add Garment File with a garment of
// another size list.
TEST(DesignGarment, AddingFilesOfAnotherSizeListAddsNothingAndSaysSo) {
  RunFolder folder("garmentadd");
  /* A garment of three sizes with one article, made by the program from its user's settings. */
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("sized.PAT"), {{"sleeve", 10, 10, 60, 40}},
                                     {"34", "36", "38"}, 1));
  RunFolder other("garmentadd_other");
  writeThreeSizePrefs(other);
  other.write("script.txt", "click 5 740\n"
                            "key n cmd shift\n"
                            "text \"small.GAR\"\n"
                            "key return\n"
                            "key escape\n" +
                                menuChoice(kGarmentLeft, garmentItem(17)) +
                                "text \"" + folder.path("sized.PAT") + "\"\nkey return\nkey escape\n" +
                                shot(other, "added"));
  Started first = start(other, other.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  EXPECT_EQ(readFile(first.errPath), "");
  ASSERT_NE(readFile(folder.path("small.GAR")).find("sleeve"), std::string::npos);

  folder.write("script.txt",
               openBoxes(folder).substr(0, std::string(kNewGarment).size()) +
                   menuChoice(kGarmentLeft, garmentItem(17)) +
                   "text \"boxes.PAT\"\nkey return\n"
                   "text \"sized.PAT\"\nkey return\n"
                   "wait message 78\n"
                   "key return\n"
                   "key escape\n" +
                   menuChoice(kGarmentLeft, garmentItem(18)) +
                   "text \"small.GAR\"\nkey return\n"
                   "wait message 78\n"
                   "key return\n"  /* message 78, then the two size lists side by side */
                   "key return\n"
                   "key escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("addPatFileToGarment"), std::string::npos) << trace;
  EXPECT_NE(trace.find("addGarmentFileCmd"), std::string::npos) << trace;
  const std::string garment = readFile(folder.path("shirt.GAR"));
  EXPECT_NE(garment.find("front"), std::string::npos);
  EXPECT_NE(garment.find("back"), std::string::npos);
  EXPECT_EQ(garment.find("sleeve"), std::string::npos) << "nothing of another size list";
}

/* ---- A pattern with an attached image ---- */

namespace {

/* "front" carries the image logo.png (3 x 2 pixels: red, green, blue over white, black, grey)
   over model (30, 30) to (60, 50). */
void attachLogo(PatRec **pat, const patfixture::Box &box) {
  if (std::string(box.zName) != "front") return;
  ImageObjRec *img = newImageObj();
  if (!img) return;
  setImageObjName(&img->fileName, "logo.png");
  img->bounds = DRect{30, 30, 60, 50};
  img->naturalWidth = 30;
  img->naturalHeight = 20;
  addImageObjToDoc(gCurPatDoc, img);
  deselectImage(img, 1);
  attachImageToPat(img, pat, 0);
}

uint32_t be32At(const std::string &s, size_t at) {
  return ((uint32_t)(uint8_t)s[at] << 24) | ((uint32_t)(uint8_t)s[at + 1] << 16) |
         ((uint32_t)(uint8_t)s[at + 2] << 8) | (uint8_t)s[at + 3];
}

// A document whose pattern carries an image opens with the image drawn where it was placed;
// saved, its file holds a JPEG picture of its patterns that another decoder reads.
TEST(DesignPatterns, AttachedImageIsDrawnAndTheSavedFileCarriesAPicture) {
  RunFolder folder("patimage");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("img.PAT"), kaBox, kazSize, kBaseSize, attachLogo));
  {
    std::ifstream in(std::string(VESTAMO_RESOURCE_SOURCES) + "/../../platform/imagelib/tests/data/rgb3x2.png",
                     std::ios::binary);
    std::ofstream out(folder.path("logo.png"), std::ios::binary);
    out << in.rdbuf();
  }
  const std::string before = readFile(folder.path("img.PAT"));
  folder.write("script.txt", std::string(kNewGarment) +
                                 "key w cmd\nkey o cmd\ntext \"img.PAT\"\nkey return\n" +
                                 shot(folder, "opened") +
                                 /* a nudge marks the document changed */
                                 "key a cmd\nkey left\nkey s cmd\n" + shot(folder, "saved"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const Image im = shotOf(folder, "opened");
  EXPECT_EQ(im.at(screenOf(35, 35).x, screenOf(35, 35).y), 0xFF0000u) << "the red pixel";
  EXPECT_EQ(im.at(screenOf(55, 35).x, screenOf(55, 35).y), 0x0000FFu) << "the blue pixel";
  EXPECT_EQ(im.at(screenOf(45, 45).x, screenOf(45, 45).y), 0x000000u) << "the black pixel";
  /* the saved file's picture block: a length, then a JPEG djpeg decodes */
  const std::string saved = readFile(folder.path("img.PAT"));
  ASSERT_NE(saved, before) << "the document was saved";
  const size_t soi = saved.find("\xFF\xD8\xFF");
  ASSERT_NE(soi, std::string::npos);
  ASSERT_GE(soi, 4u);
  const uint32_t length = be32At(saved, soi - 4);
  ASSERT_LE(soi + length, saved.size());
  {
    std::ofstream out(folder.path("picture.jpg"), std::ios::binary);
    out << saved.substr(soi, length);
  }
  ASSERT_EQ(std::system(("djpeg -outfile '" + folder.path("picture.ppm") + "' '" +
                         folder.path("picture.jpg") + "'").c_str()),
            0);
  const std::string ppm = readFile(folder.path("picture.ppm"));
  EXPECT_EQ(ppm.rfind("P6\n550 ", 0), 0u) << ppm.substr(0, 20);
}

}  // namespace
