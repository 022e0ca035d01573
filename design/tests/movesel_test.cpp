// Moving the selection in the whole program, under event scripts: a press held on a pattern,
// moved and released drags it by the pixel delta over the zoom, the screen then shows what a
// full redraw (F6) shows, and Undo takes it back without traces; two presses of the left arrow
// nudge it by one model unit, again without traces. A drag that leaves the view scrolls it and
// drops the pattern under the pointer. In windows drawn straight to the screen and through the
// offscreen layers.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/ringutil.h"
#include "shell/prefsfile/tests/prefsfixture.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

/* Place 0 of the headless screen: the view's top-left corner on the screen. */
constexpr int kViewLeft = 30 + 81, kViewTop = 50 + 52, kViewRight = 1024 - 212 - 15,
              kViewBottom = 768 - 10 - 15;

struct Pix {
  int x, y;
};
Pix screenOf(double mx, double my) { return Pix{kViewLeft + (int)mx, kViewTop + (int)my}; }
std::string at(Pix p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
/* The pixels around both patterns, with "back" at its place and at every place the runs move
   it to, its graded outlines and labels: where a move could leave traces, and where a partial
   update could draw the other pattern's antialiased labels over themselves. */
std::vector<uint32_t> viewOf(const Image &im) {
  std::vector<uint32_t> a;
  const Pix tl = screenOf(0, 0), br = screenOf(300, 160);
  for (int y = tl.y; y < br.y && y < im.height; y++)
    for (int x = tl.x; x < br.x && x < im.width; x++) a.push_back(im.at(x, y));
  return a;
}
long differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  long n = a.size() == b.size() ? 0 : 1000000;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
  return n;
}

/* Two boxes, the second ("back") moved by (dx, dy) model units. */
std::vector<patfixture::Box> boxes(double dx, double dy) {
  return {{"front", 20, 20, 120, 100}, {"back", 160 + dx, 20 + dy, 240 + dx, 100 + dy}};
}

/* The preferences of the run: fills (and with them the offscreen layers) on or off, the
   garment window at its default width and place (so that the pattern window opens in place 0
   as without a file), an arrow-key step of 1 mm. */
void writePrefs(const RunFolder &folder, bool layered) {
  prefsfixture::Fix f;
  f.devs.resize(1);
  f.devDefault = 0;
  f.sizes = {"XS", "S", "M", "L", "XL"};
  f.base = 2;
  f.patColorOn = layered ? 1 : 0;
  prefsfixture::Bytes bytes = f.bytes();
  prefsfixture::Enc head;
  head.be32(180);   /* garment window width */
  head.be32(0);     /*   and left */
  head.u8(f.units);
  head.u8(2);
  head.dbl(2.5);
  head.dbl(1.0);    /* arrow-key step, millimetres */
  std::copy(head.b.begin(), head.b.end(), bytes.begin() + 2);
  mkdir((folder.path("data") + "/vestamo").c_str(), 0700);
  std::ofstream(folder.path("data") + "/vestamo/Vestamo Design Preferences", std::ios::binary)
      << std::string(bytes.begin(), bytes.end());
}

/* The document written for the run and opened in place 0 (a new garment's first window is
   closed first); "back" clicked inside, so that it is selected. */
std::string openAndSelect(const RunFolder &folder, const std::string &file, double dx, double dy) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path(file), boxes(dx, dy), {"XS", "S", "M", "L", "XL"}, 2));
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"" + file + "\"\nkey return\n" +
         "click " + at(screenOf(200 + dx, 60 + dy)) + "\nwait seconds 1\n";
}

/* View > Pattern Names switched on: both patterns carry their antialiased name labels. */
std::string showNames() {
  int y = kBarHeight;
  for (int i = 1; i < 13; i++) y += (i == 4 || i == 9) ? 9 : kItemHeight;
  return menuChoice(228, y + kItemHeight / 2);
}

struct Runs {
  Image selected, dragged, draggedRedrawn, undone, undoneRedrawn, nudged, nudgedRedrawn;
  std::string trace;
};

/* The run of the drag, the Undo and the nudges; under the SDL backend (a virtual X server)
   when zDisplay says so. */
void runAll(const std::string &name, bool layered, bool withUndoAndNudge, Runs &out,
            const char *zDisplay = "headless") {
  RunFolder folder(name);
  writePrefs(folder, layered);
  /* Away from the selecting click, so that the press is no double click. */
  const Pix grab = screenOf(190, 50);
  folder.write("script.txt",
               openAndSelect(folder, "boxes.PAT", 0, 0) + showNames() + "key f6\n" + shot(folder, "selected") +
                   /* Held past 25 ticks (the test clock passes a second), moved, released. */
                   "press " + at(grab) + "\nwait seconds 1\n" +
                   "move " + at(screenOf(205, 60)) + "\nmove " + at(screenOf(220, 70)) + "\n" +
                   "release " + at(screenOf(220, 70)) + "\n" + shot(folder, "dragged") +
                   /* F6 redraws the whole window. */
                   "key f6\n" + shot(folder, "draggedRedrawn") +
                   (withUndoAndNudge ? "key z cmd\n" + shot(folder, "undone") + "key f6\n" +
                                           shot(folder, "undoneRedrawn") +
                                           "key left\nwait seconds 1\nkey left\n" + shot(folder, "nudged") +
                                           "key f6\n" + shot(folder, "nudgedRedrawn")
                                     : std::string()));
  const std::vector<std::string> env = {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")};
  Started run = start(folder, folder.path("script.txt"), {}, zDisplay, folder.root, env);
  if (std::string(zDisplay) == "headless") {
    const int status = finish(run);
    ASSERT_EQ(status, 0) << readFile(run.errPath);
  } else {
    /* A real display waits for the person after the script: the last screenshot ends it (the
       changed document's question on quitting would go unanswered). */
    const std::string last = withUndoAndNudge ? "nudgedRedrawn" : "draggedRedrawn";
    Image im;
    ASSERT_TRUE(eventually([&] { return readPng(folder.path(last + ".png"), im); })) << readFile(run.errPath);
    kill(run.pid, SIGKILL);
    finish(run);
  }
  out.selected = shotOf(folder, "selected");
  out.dragged = shotOf(folder, "dragged");
  out.draggedRedrawn = shotOf(folder, "draggedRedrawn");
  out.trace = readFile(folder.path("trace.txt"));
  if (!withUndoAndNudge) return;
  out.nudgedRedrawn = shotOf(folder, "nudgedRedrawn");
  out.undone = shotOf(folder, "undone");
  out.undoneRedrawn = shotOf(folder, "undoneRedrawn");
  out.nudged = shotOf(folder, "nudged");
}

void checkDrag(const Runs &r) {
  for (const Image *im : {&r.selected, &r.dragged, &r.draggedRedrawn})
    ASSERT_GT(im->width, kViewRight) << "a screenshot is missing";
  /* The moved box's top-left corner is where 30 and 20 pixels at zoom 1 put it. */
  const Pix moved = screenOf(190, 40), old = screenOf(160, 20);
  EXPECT_EQ(r.dragged.at(moved.x + 10, moved.y), kBlack);
  EXPECT_NE(r.dragged.at(old.x + 10, old.y), kBlack);
  EXPECT_EQ(differing(viewOf(r.dragged), viewOf(r.draggedRedrawn)), 0) << "the drag left traces";
}

void checkRuns(const Runs &r) {
  checkDrag(r);
  for (const Image *im : {&r.undone, &r.undoneRedrawn, &r.nudged, &r.nudgedRedrawn})
    ASSERT_GT(im->width, kViewRight) << "a screenshot is missing";
  EXPECT_EQ(differing(viewOf(r.undoneRedrawn), viewOf(r.selected)), 0) << "Undo of the drag";
  /* The Undo's own update leaves no band of the moved image behind. */
  EXPECT_EQ(differing(viewOf(r.undone), viewOf(r.undoneRedrawn)), 0) << "the Undo left traces";
  EXPECT_EQ(differing(viewOf(r.nudged), viewOf(r.nudgedRedrawn)), 0) << "the nudge left traces";
  const Pix nudgedCorner = screenOf(159, 20);
  EXPECT_EQ(r.nudged.at(nudgedCorner.x + 10, nudgedCorner.y), kBlack);
  /* One drag and two nudges, each one command 19. */
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 19 "), 3) << r.trace;
  EXPECT_EQ(countOf(r.trace, "doPatInfoCmd"), 0) << "a double click";
  EXPECT_EQ(countOf(r.trace, "undoCmd"), 1) << r.trace;
}

TEST(DesignMoveSelection, DragUndoAndNudgeInWindowsWithoutLayers) {
  Runs r;
  runAll("movesel", false, true, r);
  checkRuns(r);
}

TEST(DesignMoveSelection, DragUndoAndNudgeThroughTheOffscreenLayers) {
  Runs r;
  runAll("moveselbuf", true, true, r);
  checkRuns(r);
}

/* Under the SDL backend, in a window without layers: the posted press holds the button, the
   posted moves carry the pointer, and the screen after the drag is what a full redraw draws. */
TEST(SdlProgram, AnUnlayeredDragLeavesTheScreenAsAFullRedrawDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  Runs r;
  runAll("sdlmovesel", false, false, r, "sdl");
  checkDrag(r);
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 19 "), 1) << r.trace;
}

/* A drag that goes out over the vertical scroll bar, three moves there, and back into the view:
   the view scrolls right; the pattern is dropped where the pointer is on the screen, so in the
   model by the pointer's movement plus the scroll; the screen equals a full redraw; one Undo
   puts it back. The document is saved after the drag; model x of "back" and the scroll come
   back. */
struct ScrollRun {
  Image dragged, draggedRedrawn, undone;
  double backX0 = 0, backY0 = 0, frontX1 = 0;
  std::string trace;
};

/* Where the run releases, and the grab. */
const Pix kScrollGrab = screenOf(190, 50), kScrollDrop = {600, kViewTop + 60};

/* withVertex: a vertex of "front" shift-clicked into the selection too, so that the drag shows
   moving outlines instead of a picture of whole patterns. */
void runScrollDrag(const std::string &name, bool layered, bool withVertex, ScrollRun &out) {
  RunFolder folder(name);
  writePrefs(folder, layered);
  const int outside = kViewRight + 8;
  std::string script = openAndSelect(folder, "boxes.PAT", 0, 0) +
                       (withVertex ? "click " + at(screenOf(120, 100)) + " shift\nwait seconds 1\n" : "") +
                       "key f6\n" + "press " +
                       at(kScrollGrab) + "\nwait seconds 1\n" + "move " + at(screenOf(260, 60)) + "\n";
  for (int i = 0; i < 3; i++) script += "move " + std::to_string(outside + i) + " " + std::to_string(kScrollDrop.y) + "\n";
  script += "move " + at(kScrollDrop) + "\nrelease " + at(kScrollDrop) + "\n" + shot(folder, "dragged") +
            "key f6\n" + shot(folder, "draggedRedrawn") + "key s cmd\nkey z cmd\nkey f6\n" +
            shot(folder, "undone");
  folder.write("script.txt", script);
  const std::vector<std::string> env = {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")};
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, env);
  /* The Undo left the document changed: the quit's question goes unanswered. */
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("undone.png"), out.undone); }));
  kill(run.pid, SIGKILL);
  finish(run);
  out.dragged = shotOf(folder, "dragged");
  out.draggedRedrawn = shotOf(folder, "draggedRedrawn");
  out.trace = readFile(folder.path("trace.txt"));
  PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  ASSERT_NE(doc, nullptr);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    double x0, y0, x1, y1;
    patExtent(p, &x0, &y0, &x1, &y1);
    if (!(*p)->name) continue;
    if (std::string((*p)->name) == "back") out.backX0 = x0, out.backY0 = y0;
    if (std::string((*p)->name) == "front") out.frontX1 = x1;
  }
  disposePatDoc(doc);
}

std::vector<uint32_t> wholeView(const Image &im) {
  std::vector<uint32_t> a;
  for (int y = kViewTop; y < kViewBottom && y < im.height; y++)
    for (int x = kViewLeft; x < kViewRight && x < im.width; x++) a.push_back(im.at(x, y));
  return a;
}

/* The run checked; the scroll it made in model units (zoom 1). */
double checkScrollDrag(const ScrollRun &r) {
  for (const Image *im : {&r.dragged, &r.draggedRedrawn, &r.undone})
    if (im->width <= kViewRight) {
      ADD_FAILURE() << "a screenshot is missing";
      return 0;
    }
  const int dx = kScrollDrop.x - kScrollGrab.x, dy = kScrollDrop.y - kScrollGrab.y;
  const double scroll = r.backX0 - (160 + dx);
  EXPECT_GT(scroll, 0) << "the view did not scroll";
  EXPECT_EQ(r.backY0, 20 + dy) << "moved down by the pointer alone";
  /* On the screen the box stands where the pointer left it. */
  const Pix corner = {screenOf(160, 20).x + dx, screenOf(160, 20).y + dy};
  EXPECT_EQ(r.dragged.at(corner.x + 10, corner.y), kBlack);
  EXPECT_EQ(differing(wholeView(r.dragged), wholeView(r.draggedRedrawn)), 0) << "the drag left traces";
  /* Undone: back at model (160, 20), in the view scrolled by the drag. */
  const int undoneX = screenOf(160, 20).x - (int)scroll;
  if (undoneX + 10 > kViewLeft) {
    EXPECT_EQ(r.undone.at(undoneX + 10, screenOf(160, 20).y), kBlack);
  }
  EXPECT_NE(r.undone.at(corner.x + 10, corner.y), kBlack);
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 19 "), 1) << r.trace;
  EXPECT_EQ(countOf(r.trace, "undoCmd"), 1) << r.trace;
  return scroll;
}

TEST(DesignMoveSelection, ADragOutOfTheViewScrollsItAndDropsUnderThePointer) {
  ScrollRun plain, outlines, layered;
  runScrollDrag("scrolldrag", false, false, plain);
  runScrollDrag("scrolldragxor", false, true, outlines);
  runScrollDrag("scrolldragbuf", true, false, layered);
  const double scroll = checkScrollDrag(plain);
  /* Every feedback scrolls the same steps and moves the model the same. */
  EXPECT_EQ(checkScrollDrag(outlines), scroll);
  EXPECT_EQ(plain.frontX1, 120);
  EXPECT_EQ(outlines.frontX1, 120 + kScrollDrop.x - kScrollGrab.x + scroll) << "the vertex moved along";
  EXPECT_EQ(checkScrollDrag(layered), scroll);
}

}  // namespace
