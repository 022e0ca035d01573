// Arranging patterns and editing a grain line in the whole program, under event scripts: a
// document of three patterns opened from its file is arranged in a row from (100, 100) from
// the View menu and saved, or arranged, taken back with one Undo and saved; a pattern's grain
// line is edited by posted mouse events, started by a double click or from the Arrange menu: its
// end handle slides along the line, and a drag that leaves the pattern is reverted with beep 8.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/grainline.h"
#include "patmodel/ringutil.h"

#include <math.h>

namespace {

/* Menu titles from 10 pixels in, 7 pixels a character plus 16: Vestamo File Edit Pattern
   View Grading Arrange. */
constexpr int kViewLeft = 228;
/* Place 0 of the headless screen: where a pattern model point (zoom 1, unscrolled) shows. */
constexpr int kViewX = 30 + 81, kViewY = 50 + 52;

const std::string kArrangeItem = menuChoice(kViewLeft, menuItemMiddle(7, {4}));

const std::vector<patfixture::Box> kaBox = {
    {"front", 60, 250, 160, 330}, {"back", 300, 300, 400, 380}, {"sleeve", 200, 40, 280, 100}};

/* The front piece's grain line, fixed by the user so that it can be edited: across its middle,
   an eighth of its width in from each side. */
constexpr double kGrainY = 290, kGrainX0 = 72.5, kGrainX1 = 147.5;
void fixFrontGrain(PatRec **pat, const patfixture::Box &b) {
  if (strcmp(b.zName, "front") != 0) return;
  (*pat)->options |= kOptGrainFixed;
  (*pat)->grainStart = DPoint{kGrainX0, kGrainY};
  (*pat)->grainEnd = DPoint{kGrainX1, kGrainY};
  calcGrainArrow(pat);
}

/* A new garment, then boxes.PAT (written by the document writer) opened into it. */
std::string openBoxes(const RunFolder &folder) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"M"}, 0, fixFrontGrain));
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

std::string pt(double mx, double my, const char *zVerb) {
  return std::string(zVerb) + " " + std::to_string(kViewX + (int)lround(mx)) + " " +
         std::to_string(kViewY + (int)lround(my)) + "\n";
}

struct Extent {
  std::string name;
  double x0, y0, x1, y1;
};
/* Every pattern's outline extent in document coordinates, in document order. */
std::vector<Extent> extentsOf(PatDoc **doc) {
  std::vector<Extent> a;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    Extent e{(*p)->name ? (*p)->name : "", 0, 0, 0, 0};
    patExtent(p, &e.x0, &e.y0, &e.x1, &e.y1);
    a.push_back(e);
  }
  return a;
}

std::vector<Extent> runAndRead(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  folder.write("script.txt", openBoxes(folder) + steps + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("doUndoableCmd 105 0 0 0"), std::string::npos) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  EXPECT_NE(doc, nullptr);
  if (!doc) return {};
  std::vector<Extent> a = extentsOf(doc);
  disposePatDoc(doc);
  return a;
}

// View > Arrange Patterns lays the three patterns in one row from (100, 100), 100 units
// apart, in document order.
TEST(DesignArrange, ArrangeLaysThePatternsInARowFrom100And100) {
  const std::vector<Extent> a = runAndRead("arrange", kArrangeItem);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_NEAR(a[0].x0, 100, 1);
  for (size_t i = 0; i < a.size(); i++) {
    SCOPED_TRACE(a[i].name);
    EXPECT_NEAR(a[i].y0, 100, 1);
    if (i) {
      EXPECT_NEAR(a[i].x0, a[i - 1].x1 + 100, 2);
    }
  }
}

// One Undo puts every pattern back where it was.
TEST(DesignArrange, OneUndoPutsThePatternsBack) {
  const std::vector<Extent> a = runAndRead("arrangeundo", kArrangeItem + "key z cmd\n");
  ASSERT_EQ(a.size(), 3u);
  for (const Extent &e : a) {
    const patfixture::Box *b = nullptr;
    for (const patfixture::Box &x : kaBox)
      if (e.name == x.zName) b = &x;
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_NEAR(e.x0, b->x0, 1e-6) << e.name;
    EXPECT_NEAR(e.y0, b->y0, 1e-6) << e.name;
    EXPECT_NEAR(e.x1, b->x1, 1e-6) << e.name;
  }
}

/* The grain line of the front piece as saved, read back from the file. */
struct Grain {
  DPoint start, end;
};
Grain savedGrain(const RunFolder &folder) {
  PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  EXPECT_NE(doc, nullptr);
  Grain g{};
  if (!doc) return g;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->name && strcmp((*p)->name, "front") == 0) g = Grain{(*p)->grainStart, (*p)->grainEnd};
  disposePatDoc(doc);
  return g;
}

const std::string kGrainLinesItem = menuChoice(kViewLeft, menuItemMiddle(14, {4, 9}));
/* Arrange menu: its title after Grading; Edit Grain Line is item 9, below one separator. */
constexpr int kArrangeLeft = 337;
const std::string kEditGrainItem = menuChoice(kArrangeLeft, menuItemMiddle(9, {6}));

// Grain lines switched on from the View menu, a double click on the front piece's fixed grain
// line starts editing it: the end handle dragged 40 pixels left and 6 down slides 40 units
// along the line; the whole line dragged out below the piece is put back with beep 8, leaving
// no trace where it was dragged to, and the saved line is the slid one.
TEST(DesignGrainLine, TheEndHandleSlidesAlongTheLineAndADragOutsideIsReverted) {
  RunFolder folder("grainedit");
  const double ex = kGrainX1, ey = kGrainY;
  folder.write("script.txt",
               openBoxes(folder) + kGrainLinesItem + pt(110, ey, "click") + pt(110, ey, "click") +
                   pt(ex, ey, "press") + pt(ex - 20, ey + 3, "move") + pt(ex - 40, ey + 6, "move") +
                   pt(ex - 40, ey + 6, "release") + shot(folder, "slid") + pt(90, ey, "press") +
                   pt(90, ey + 30, "move") + pt(90, ey + 60, "move") + pt(90, ey + 60, "release") +
                   "wait beep 8\n" + shot(folder, "reverted") + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("toggleGrainLines"), std::string::npos) << trace;
  EXPECT_NE(trace.find("startGrainEdit"), std::string::npos) << trace;
  EXPECT_NE(trace.find("dragGrainLine 1 -40 0 1"), std::string::npos) << trace;
  EXPECT_NE(trace.find("dragGrainLine 2 0 0 0"), std::string::npos) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 114 0 0 0"), 2) << trace;

  const Image slid = shotOf(folder, "slid"), reverted = shotOf(folder, "reverted");
  ASSERT_EQ(slid.width, reverted.width);
  /* Where the line was dragged to, below the piece, nothing of it is left; on its own row the
     line is still drawn between its ends. */
  long nTrace = 0;
  for (int y = kViewY + (int)ey + 50; y < kViewY + (int)ey + 70; y++)
    for (int x = kViewX + 40; x < kViewX + 180; x++) nTrace += slid.at(x, y) != reverted.at(x, y);
  EXPECT_EQ(nTrace, 0);
  long nLine = 0;
  for (int x = kViewX + 80; x < kViewX + 100; x++) nLine += reverted.at(x, kViewY + (int)ey) != 0xFFFFFF;
  EXPECT_EQ(nLine, 20);
  const Grain g = savedGrain(folder);
  EXPECT_NEAR(g.start.x, kGrainX0, 1e-9);
  EXPECT_NEAR(g.start.y, ey, 1e-9);
  /* The drag runs in whole window pixels: from the pixel the handle was grabbed at (147.5
     rounded to 148) to the one 40 to the left. */
  EXPECT_NEAR(g.end.x, lround(ex) - 40, 1e-9);
  EXPECT_NEAR(g.end.y, ey, 1e-9);
}

// With grain lines hidden, the front piece selected by a click and Arrange > Edit Grain Line
// chosen, the mode starts (and shows the lines); the end handle dragged along the line past
// the piece's right side is put back with beep 8, and the saved line is as it was.
TEST(DesignGrainLine, TheArrangeMenuStartsEditingAndAnEndLeftOutsideGoesBack) {
  RunFolder folder("grainmenu");
  const double ex = kGrainX1, ey = kGrainY;
  folder.write("script.txt", openBoxes(folder) + pt(110, 270, "click") + kEditGrainItem +
                                 pt(ex, ey, "press") + pt(ex + 20, ey, "move") +
                                 pt(ex + 40, ey, "move") + pt(ex + 40, ey, "release") +
                                 "wait beep 8\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("startGrainEdit"), std::string::npos) << trace;
  EXPECT_NE(trace.find("dragGrainLine 1 0 0 0"), std::string::npos) << trace;
  const Grain g = savedGrain(folder);
  EXPECT_NEAR(g.start.x, kGrainX0, 1e-9);
  EXPECT_NEAR(g.end.x, ex, 1e-9);
  EXPECT_NEAR(g.end.y, ey, 1e-9);
}

}  // namespace
