// A marker made by hand from the piece palette, as a user does it on a new marker of the shirt
// (marker --new-marker SHIRT.GAR): a drag from a size row into the pane places a piece, Undo
// gives it back, a drag released over the status strip places nothing, a Shift-drop places one
// at once, the divider drag grows the band by whole rows, and an S-click selects a cell; the
// saved copy holds the one piece the script left. Under a virtual X server the band shows its
// outlines and counts.
#include <sstream>
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The window's content starts at frame pixel (4, 40); cell 7 (2:2 in every size) spans window x
   620 to 700, its size rows have their baselines at 63 + 16 k. */
const char *const kDragM = "press 660 131\nmove 500 300\nmove 400 400\nrelease 400 400\nwait asleep\n";
const char *const kDropOnStrip = "press 660 131\nmove 500 206\nrelease 500 206\nwait asleep\n";
const char *const kShiftDropL = "press 660 147 shift\nrelease 660 147 shift\nwait asleep\n";
const char *const kDivider = "press 854 198\nmove 854 215\nmove 854 230\nrelease 854 230\nwait asleep\n";
const char *const kSelectCell = "keydown s\nclick 664 80\nkeyup s\nwait asleep\n";

std::string openFile(const std::string &path) {
  return "key o cmd\ntext \"" + path + "\"\nkey return\nwait asleep\n";
}

std::string saveAs(const std::string &name) {
  return "press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"" + name + "\"\nkey return\nwait asleep\n";
}

/* The marker made from the shirt fixture in the run's folder. */
void newShirtMarker(RunFolder &run, const std::string &out) {
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) run.put(f, markerrun::contents(shirt + f));
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", out});
  ASSERT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
}


/* Pixels of the palette's fill colour (the cells' outlines) in the frame rectangle. */
int fillPixels(const Picture &p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < p.height; y++)
    for (int x = left; x < right && x < p.width; x++)
      if (p(x, y) == 0x87B8E3u) n++;
  return n;
}

}  // namespace

TEST(MarkerPaletteRun, DragsFromTheSizeRowsPlaceUndoAndGiveBackAsTheUserExpects) {
  RunFolder run("palette");
  newShirtMarker(run, run.at("N.MRK"));
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run.at("N.MRK")) + kDragM + "shot " + run.at("placed.png") +
                            "\nkey z cmd\nwait asleep\n" + kDropOnStrip + kShiftDropL + kDivider + kSelectCell +
                            "shot " + run.at("end.png") + "\n" + saveAs("A.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  /* The untitled window of the start is closed, so the marker opens at the first place. One
     drag reached the pane: the strip's release gave its piece back before any drag. The band's
     move hands its views to the marker's views (no record; the shots below show the move). */
  const std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt"));
  const std::vector<std::string> expected = {"closeMarkerWindow", "openMarkerCmd", "openMarkerDoc", "afterReadWorkTool", "trackDragPieces",
                                             "performMarkerUndo", "saveMarkerAsCmd"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + (long)expected.size()), expected);

  /* The band grew by 32 pixels: the strip under it stands 32 lower in the last shot. */
  Picture placed, end;
  ASSERT_TRUE(markerrun::loadPicture(run.at("placed.png"), placed));
  ASSERT_TRUE(markerrun::loadPicture(run.at("end.png"), end));
  EXPECT_EQ(placed(854, 198), 0x000000u) << "the divider handle";
  EXPECT_EQ(end(854, 198 + 32), 0x000000u);
  EXPECT_NE(end(854, 198), 0x000000u);
  EXPECT_GT(fillPixels(end, 148, 60, 780, 105), 500) << "the cells' outlines";

  /* The saved copy holds the Shift-dropped piece: its placed section grew from the new
     marker's empty one. */
  const std::string before = markerrun::placedSection(markerrun::contents(run.at("N.MRK")));
  const std::string after = markerrun::placedSection(markerrun::contents(run.at("A.MRK")));
  EXPECT_GT(after.size(), before.size());
}

// A hand on the mouse does not jump from the band into the pane: the pointer passes over the
// band and the status strip first, and may come into the pane with the release already on its
// way. Every path places a piece that ends at the release (the next line of the script waits
// for the program to be idle again); each drop is given back with Undo before the next.
TEST(MarkerPaletteRun, ADragOverTheBandAndTheStripEndsAtTheRelease) {
  RunFolder run("palettepath");
  newShirtMarker(run, run.at("N.MRK"));
  const char *const paths[] = {
      "move 500 300\nmove 400 400\n",                          /* straight into the pane */
      "move 560 206\nmove 400 400\n",                          /* over the status strip */
      "move 600 150\nmove 560 206\nmove 480 300\nmove 400 400\n", /* along the band, over the strip */
  };
  std::string script = "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run.at("N.MRK"));
  for (const char *path : paths)
    script += std::string("press 660 131\n") + path + "release 400 400\nwait asleep\nkey z cmd\nwait asleep\n";
  run.put("script.txt", script);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every drag ended at its release";
  std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt")), drops;
  for (const std::string &n : names)
    if (n == "trackDragPieces" || n == "performMarkerUndo") drops.push_back(n);
  const std::vector<std::string> expected = {"trackDragPieces", "performMarkerUndo", "trackDragPieces",
                                             "performMarkerUndo", "trackDragPieces", "performMarkerUndo"};
  EXPECT_EQ(drops, expected);
}

// The band on the screen: under a virtual X server the SDL backend shows the cells' outlines.
TEST(SdlProgram, ThePaletteBandShowsItsOutlinesAndCounts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlpalette");
  newShirtMarker(run, run.at("N.MRK"));
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "drop " + run.at("N.MRK") + "\nwait asleep\nshot " + run.at("screen.png") + "\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("screen.png"), screen); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_GT(fillPixels(screen, 4, 40, 860, 200), 300);
}
