// Windows, views and zoom in the marker program as a user works them: File > New Marker from the
// menu and by Command-N opens untitled windows at the next places; a dropped marker file opens in
// front; five wheel steps in about a point and five out bring the picture back; a click in the
// value box goes to the view at scale 1.0 and a second one back to the zoomed view; View > Show
// Whole Marker and the window list reach their routines; a percentage typed into the value box
// sets the scale.
#include <sstream>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The first place's content stands at this screen point; the start's untitled window takes
   it, so a dropped file opens at the second place, 10 right and 16 down. */
constexpr int kFirstLeft = 4, kFirstTop = 40;
constexpr int kWinLeft = kFirstLeft + 10, kWinTop = kFirstTop + 16;
constexpr uint32_t kDesk = 0x808080;

int countNames(const std::string &trace, const std::string &name) {
  std::istringstream in(trace);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.substr(0, line.find(' ')) == name) n++;
  return n;
}

}  // namespace

TEST(MarkerViewRun, NewWindowsFromTheMenuAndItsKeyTakeTheNextPlaces) {
  RunFolder run("newwindows");
  /* The start opens one untitled window; the menu's item and its key open two more. */
  run.put("script.txt", "click 5 740\nwait asleep\nmenu 1002 1\nwait asleep\nkey n cmd\nwait asleep\nshot " +
                            run.at("three.png") + "\nmenu 11 3\nwait asleep\nshot " + run.at("first.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_EQ(countNames(trace, "newUntitledPWindow"), 2) << trace;
  Picture three, first;
  ASSERT_TRUE(markerrun::loadPicture(run.at("three.png"), three));
  ASSERT_TRUE(markerrun::loadPicture(run.at("first.png"), first));
  /* The third window stands 20 right and 32 down of the first: the desk shows left of it
     only where the first two do not reach, and it covers the first window's bottom. */
  const int right0 = kFirstLeft + 860;
  EXPECT_NE(three(right0 + 15, 300), kDesk) << "the third window reaches 20 pixels further right";
  EXPECT_EQ(three(right0 + 25, 300), kDesk);
  /* Choosing the first window in the window list (item 3, the oldest name) brings it forward:
     its frame then covers the strip where the third window's title bar stood. */
  EXPECT_GT(markerrun::countDiffering(three, first, kFirstLeft, kFirstTop + 20, kFirstLeft + 860, kFirstTop + 40), 100)
      << "the first window came to the front";
}

TEST(MarkerViewRun, WheelStepsAndTheValueBoxChangeTheViewAndBringItBack) {
  RunFolder run("views");
  const std::string fixture = run.placedCopy();
  /* The wheel point over the marker pane, right of the tool bar and below the band. */
  const std::string at = std::to_string(kWinLeft + 200) + " " + std::to_string(kWinTop + 260);
  std::string wheelIn, wheelOut;
  for (int i = 0; i < 5; i++) {
    wheelIn += "wheel " + at + " 1\nwait asleep\n";
    wheelOut += "wheel " + at + " -1\nwait asleep\n";
  }
  const std::string valueBox = "click " + std::to_string(kWinLeft + 25) + " " + std::to_string(kWinTop + 589) + "\n";
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nshot " + run.at("a.png") + "\n" + wheelIn + "shot " +
                            run.at("in.png") + "\n" + wheelOut + "shot " + run.at("b.png") + "\n" + valueBox +
                            "wait asleep\nwait seconds 1\nshot " + run.at("base.png") + "\n" + valueBox +
                            "wait asleep\nwait seconds 1\nshot " + run.at("back.png") + "\nmenu 1006 3\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture a, in, b, base, back;
  for (auto [name, pic] : {std::pair{"a.png", &a}, {"in.png", &in}, {"b.png", &b}, {"base.png", &base},
                           {"back.png", &back}})
    ASSERT_TRUE(markerrun::loadPicture(run.at(name), *pic)) << name;
  /* The marker pane of the window on the screen. */
  const int left = kWinLeft + 46, top = kWinTop + 184, right = kWinLeft + 826, bottom = kWinTop + 574;
  const int area = (right - left) * (bottom - top);
  EXPECT_GT(markerrun::countDiffering(a, in, left, top, right, bottom), area / 50) << "five steps in show another picture";
  const int wx = kWinLeft + 200, wy = kWinTop + 260;
  EXPECT_EQ(in(wx, wy), a(wx, wy)) << "the pointed model point stays under the pointer";
  EXPECT_LT(markerrun::countDiffering(a, b, left, top, right, bottom), area / 100) << "five steps out bring the picture back";
  EXPECT_GT(markerrun::countDiffering(b, base, left, top, right, bottom), area / 50) << "the value box goes to scale 1.0";
  EXPECT_LT(markerrun::countDiffering(b, back, left, top, right, bottom), area / 100) << "and a second click comes back";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_EQ(countNames(trace, "showWholeMarker"), 1) << trace;
}

// The marker pane's keys on the placed shirt marker: with everything selected the down arrow
// bumps the pieces across the fabric (the last column already ends the marker, so nothing goes
// further along it) and Undo puts them back; Delete clears the marker and Undo restores it; a press
// with the space bar held drags the view 100 pixels to the left.
TEST(MarkerViewRun, BumpAndDeleteComeBackWithUndoAndTheSpaceBarDragsTheView) {
  RunFolder run("panekeys");
  const std::string fixture = run.placedCopy();
  auto shot = [&](const char *name) { return "wait asleep\nshot " + run.at(name) + "\n"; };
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nkey a cmd\n" + shot("all.png") + "key down\n" +
                            shot("bumped.png") + "key z cmd\n" + shot("undone.png") + "key delete\n" +
                            shot("deleted.png") + "key z cmd\n" + shot("restored.png") +
                            "keydown space\npress 500 400\nmove 450 400\nmove 400 400\nrelease 400 400\n"
                            "keyup space\n" + shot("dragged.png"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  std::vector<std::string> names;
  {
    std::istringstream in(markerrun::contents(run.at("trace.txt")));
    std::string line;
    while (std::getline(in, line)) {
      const std::string name = line.substr(0, line.find(' '));
      if (name == "selectAllCmd" || name == "performMarkerUndo" || name == "deleteSelectionCmd") names.push_back(name);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"selectAllCmd", "performMarkerUndo", "deleteSelectionCmd",
                                             "performMarkerUndo"}));
  Picture all, bumped, undone, deleted, restored, dragged;
  for (auto [name, pic] : {std::pair{"all.png", &all}, {"bumped.png", &bumped}, {"undone.png", &undone},
                           {"deleted.png", &deleted}, {"restored.png", &restored}, {"dragged.png", &dragged}})
    ASSERT_TRUE(markerrun::loadPicture(run.at(name), *pic)) << name;
  const int left = kWinLeft + 46, top = kWinTop + 184, right = kWinLeft + 826, bottom = kWinTop + 574;
  const int area = (right - left) * (bottom - top);
  EXPECT_GT(markerrun::countDiffering(all, bumped, left, top, right, bottom), area / 100) << "the bump moved them";
  EXPECT_LT(markerrun::countDiffering(all, undone, left, top, right, bottom), area / 500) << "Undo put them back";
  EXPECT_GT(markerrun::countDiffering(all, deleted, left, top, right, bottom), area / 100) << "Delete took them";
  EXPECT_LT(markerrun::countDiffering(all, restored, left, top, right, bottom), area / 500) << "Undo restored them";
  /* The drag from 500 to 400: what stood at x + 100 now stands at x. */
  int moved = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right - 120; x++)
      if (dragged(x, y) != restored(x + 100, y)) moved++;
  EXPECT_LT(moved, area / 100) << "the view moved 100 pixels to the left";
  EXPECT_GT(markerrun::countDiffering(restored, dragged, left, top, right, bottom), area / 100);
}

// The Marker menu on the screen: under a virtual X server the SDL backend shows it open over
// the placed marker with Add Garment available and Group dimmed, since nothing is selected.
TEST(SdlProgram, TheOpenMarkerMenuOffersAddGarmentAndDimsGroup) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlmarkermenu");
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  const std::string fixture = run.placedCopy();
  run.put("script.txt", "drop " + fixture + "\nwait asleep\npress 190 10\nshot " + run.at("marker.png") +
                            "\nrelease 600 700\nwait asleep\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("marker.png"), screen); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* Items 18 pixels apart from row 28: item 6 at 118; Group (item 17) at 289. */
  constexpr int kMarkerLeft = 181, kAddGarmentRow = 118, kGroupRow = 289;
  EXPECT_GT(markerrun::menuInk(screen, kMarkerLeft, kMarkerLeft + 60, kAddGarmentRow), 20) << "Add Garment";
  EXPECT_EQ(markerrun::menuInk(screen, kMarkerLeft, kMarkerLeft + 60, kGroupRow), 0) << "Group dimmed";
}

TEST(MarkerViewRun, APercentageTypedIntoTheValueBoxSetsTheScale) {
  RunFolder run("typedscale");
  const std::string fixture = run.placedCopy();
  const std::string valueBox = "click " + std::to_string(kWinLeft + 25) + " " + std::to_string(kWinTop + 589) + "\n";
  /* A key takes the start-up splash away. A double click on the box; Escape empties the shown
     value (6.8 %), 20 % is typed and Return sets it. */
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nkey escape\nwait asleep\n" + valueBox + valueBox +
                            "wait asleep\nkey escape\ntext \"20\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  std::istringstream in(trace);
  std::string line;
  long scale = 0, screen = 0;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "typedMarkerScale") {
      words >> scale >> screen;
      n++;
    }
  }
  ASSERT_EQ(n, 1) << trace;
  EXPECT_NEAR((double)scale, 0.2 * (double)screen, 2.0) << "a fifth of the true size";
}

// View > Whole Marker (Command-3) shows the whole 6.5 m shirt marker, its four sizes from the
// first piece of S to the last of XL, where Base View (Command-1) shows only its start (S and
// a piece of M).
TEST(MarkerViewRun, WholeMarkerShowsTheMarkerFromItsStartToItsEnd) {
  RunFolder run("wholemarker");
  const std::string marker = run.placedCopy("P.MRK");
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
                            "\"\nkey return\nwait asleep\nkey 1 cmd\nwait asleep\nshot " + run.at("base.png") +
                            "\nkey 3 cmd\nwait asleep\nshot " + run.at("whole.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  Picture base, whole;
  ASSERT_TRUE(markerrun::loadPicture(run.at("base.png"), base));
  ASSERT_TRUE(markerrun::loadPicture(run.at("whole.png"), whole));
  /* Outline pixels of a size colour in the pane of the window at the first place. */
  auto inPane = [](const Picture &p, uint32_t colour) {
    int n = 0;
    for (int y = 241; y < 618; y++)
      for (int x = 44; x < 846; x++) n += p(x, y) == colour;
    return n;
  };
  constexpr uint32_t kS = 0xF53A3E, kL = 0xF8A549, kXL = 0x6ACB56;
  EXPECT_GT(inPane(base, kS), 500);
  EXPECT_EQ(inPane(base, kXL), 0) << "the base view shows the marker's start";
  for (uint32_t c : {kS, kL, kXL}) EXPECT_GT(inPane(whole, c), 500) << std::hex << c;
}

// View > Fit Window to Screen: the palette's scroll bar goes with the window's right edge,
// none is left standing where the edge was.
TEST(MarkerViewRun, FitWindowToScreenMovesThePalettesScrollBarToTheNewEdge) {
  RunFolder run("fitwindow");
  const std::string marker = run.placedCopy("P.MRK");
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
                            "\"\nkey return\nwait asleep\nmenu 1006 8\nwait asleep\nshot " + run.at("fit.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  Picture fit;
  ASSERT_TRUE(markerrun::loadPicture(run.at("fit.png"), fit));
  /* Dark pixels of the palette band's rows between the two x; a bar's two edges are 290. */
  auto dark = [&](int left, int right) {
    int n = 0;
    for (int y = 45; y < 190; y++)
      for (int x = left; x < right; x++) {
        const uint32_t c = fit(x, y);
        n += ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
      }
    return n;
  };
  EXPECT_EQ(dark(835, 870), 0) << "nothing where the window's edge was (x 843 to 862)";
  EXPECT_GE(dark(995, 1024), 2 * 145) << "the bar at the screen's right edge";
}
