// Output in the whole program, under event scripts: File > Plot with the device dialog and the
// save dialog answered writes an HP-GL file that hp2xx renders; File > Print with page set-up
// and the job dialog answered writes a PDF that pdfinfo reads; File > Place on Page and a drag
// in the window leave the plot area's frame on the screen (headless, and on the SDL backend
// under a virtual X server).
#include <gtest/gtest.h>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include "patmodel/plotconfig.h"

namespace {

/* Place 0 of the headless screen: the window's view starts 81 pixels right of its left edge and
   52 below its top. */
constexpr int kWinLeft = 30, kWinTop = 50, kViewLeft = kWinLeft + 81, kViewTop = kWinTop + 52;

/* The run's document "boxes.PAT", graded over the new garment's sizes, opened into the place
   the garment's first window left. */
std::string openBoxes(const RunFolder &folder) {
  const std::vector<patfixture::Box> aBox = {{"front", 20, 20, 120, 90}, {"back", 160, 20, 240, 90}};
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), aBox, {"XS", "S", "M", "L", "XL"}, 2));
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

/* Replaces an edit text: the caret at its end, what was there deleted, the new text typed. */
std::string retype(DialogAt d, int top, int right, int bottom, const std::string &text) {
  std::string s = "click " + std::to_string(d.left + right - 3) + " " +
                  std::to_string(d.top + (top + bottom) / 2) + "\n";
  for (int i = 0; i < 40; i++) s += "key delete\n";
  return s + "text \"" + text + "\"\n";
}

bool have(const char *tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// File > Plot: dialog 421 for the factory device (type 7), the save dialog answered with a
// name in the run's folder; the plot file is HP-GL that hp2xx renders to a picture with ink.
TEST(DesignOutput, PlotWritesAnHpglFileThatHp2xxRenders) {
  if (!have("hp2xx")) GTEST_SKIP() << "hp2xx missing";
  RunFolder folder("plot");
  const DialogAt device = ruled(420, 240);
  folder.write("script.txt", openBoxes(folder) + menuChoice(kFileLeft, itemMiddle(14)) +
                                 clickAt(device, 200, 330, 220, 400) + /* Plot */
                                 "text \"boxes.PLT\"\nkey return\n" + shot(folder, "after"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(countOf(readFile(folder.path("trace.txt")), "cutPatDocCmd"), 1);
  const std::string plt = folder.path("boxes.PLT");
  ASSERT_TRUE(exists(plt)) << "the plot wrote no file";
  const std::string head = readFile(plt).substr(0, 7);
  EXPECT_EQ(head, "IN\rCS0\r") << "type 7 starts with IN and CS0, each ended by a return";
  const std::string png = folder.path("boxes.png");
  ASSERT_EQ(std::system(("hp2xx -q -m png -f '" + png + "' '" + plt + "' >/dev/null 2>&1").c_str()), 0);
  Image im;
  ASSERT_TRUE(readPng(png, im));
  long nInk = 0;
  for (uint32_t px : im.aPixel) nInk += px != 0xFFFFFF;
  EXPECT_GT(nInk, 100) << "the outlines are drawn";
}

// File > Print: page set-up confirmed, the job dialog told to print into boxes.pdf; pdfinfo
// reads as many pages as the page grid has.
TEST(DesignOutput, PrintWritesAPdfOfThePageGrid) {
  if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  RunFolder folder("print");
  const DialogAt setup{80, 80}, job{80, 80};
  folder.write("script.txt", openBoxes(folder) + menuChoice(kFileLeft, itemMiddle(15)) +
                                 clickAt(setup, 160, 270, 180, 340) +          /* OK */
                                 retype(job, 110, 420, 128, folder.path("boxes.pdf")) +
                                 clickAt(job, 180, 350, 200, 420) +            /* Print */
                                 shot(folder, "after"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "plotPatDocCmd"), 1) << trace;
  EXPECT_EQ(countOf(trace, "doPageSetup"), 1) << trace;
  const std::string pdf = folder.path("boxes.pdf");
  ASSERT_TRUE(exists(pdf)) << "the print wrote no PDF";
  FILE *p = popen(("pdfinfo '" + pdf + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256];
  int pages = 0;
  while (std::fgets(buf, sizeof buf, p))
    if (std::sscanf(buf, "Pages: %d", &pages) == 1) break;
  pclose(p);
  /* At full scale the boxes (4 to 48 cm along x, 4 to 18 cm across) fall on two pages of the
     A4 grid, whose pages run 28.4 cm along x and 19.7 across; the grid's empty pages never
     reach the printer. */
  EXPECT_EQ(pages, 2);
}

/* Pixels inside the view that differ between two screenshots. */
long changedInView(const Image &a, const Image &b) {
  long n = 0;
  for (int y = kViewTop; y < 700; y++)
    for (int x = kViewLeft; x < 790; x++) n += a.at(x, y) != b.at(x, y);
  return n;
}

/* The plot-area run: Place on Page, then a rectangle dragged in the view. */
std::string plotAreaScript(const RunFolder &folder) {
  const int x0 = kViewLeft + 200, y0 = kViewTop + 150, x1 = kViewLeft + 400, y1 = kViewTop + 300;
  return openBoxes(folder) + shot(folder, "before") + menuChoice(kFileLeft, itemMiddle(11)) +
         "press " + std::to_string(x0) + " " + std::to_string(y0) + "\n" +
         "move " + std::to_string(x1) + " " + std::to_string(y1) + "\n" +
         "release " + std::to_string(x1) + " " + std::to_string(y1) + "\n" +
         "click " + std::to_string(x1) + " " + std::to_string(y1) + "\n" + shot(folder, "area");
}

// Place on Page and a drag: the plot area's frame stays on the screen after the mode ends.
TEST(DesignOutput, ThePlotAreaDragLeavesItsFrame) {
  RunFolder folder("plotarea");
  folder.write("script.txt", plotAreaScript(folder));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  Image before, area;
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  ASSERT_TRUE(readPng(folder.path("area.png"), area));
  EXPECT_GT(changedInView(before, area), 200) << "the frame and its page lines are drawn";
}

// Place on Page once more, once a plot area is placed: the placement is removed (the frame
// leaves the screen, the saved document has no area), while a placed area is saved as placed.
TEST(DesignOutput, PlaceOnPageAgainRemovesThePlacement) {
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again);
    RunFolder folder(again ? "plotareareset" : "plotareakept");
    folder.write("script.txt", plotAreaScript(folder) +
                                   (again ? menuChoice(kFileLeft, itemMiddle(11)) : std::string()) +
                                   shot(folder, "after") + "key s cmd\n");
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    const std::string trace = readFile(folder.path("trace.txt"));
    EXPECT_EQ(countOf(trace, "resetPagePlacement "), again ? 1 : 0) << trace;
    EXPECT_EQ(countOf(trace, "notBuiltCmd"), 0) << trace;
    PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ((*(*doc)->plotConfig)->areaSet, again ? 0 : 1);
    disposePatDoc(doc);
    Image before, area, after;
    ASSERT_TRUE(readPng(folder.path("before.png"), before));
    ASSERT_TRUE(readPng(folder.path("area.png"), area));
    ASSERT_TRUE(readPng(folder.path("after.png"), after));
    if (again) {
      EXPECT_LT(changedInView(before, after), changedInView(before, area) / 2);
    }
  }
}

TEST(SdlProgram, ThePlotAreaDragLeavesItsFrameOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("sdlplotarea");
  seedPrefs(folder);
  folder.write("script.txt", plotAreaScript(folder));
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image area;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("area.png"), area); }));
  /* The document was changed: a quit would ask whether to save it, and nobody answers. */
  kill(run.pid, SIGKILL);
  finish(run);
  Image before;
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  EXPECT_GT(changedInView(before, area), 200);
}

}  // namespace
