// The Edit menu of a marker as a user meets it: Select All on the placed shirt marker makes
// the selection's commands available and leaves Undo dimmed; Select Marked Guide Lines then
// selects the length-marker line alone, so the piece commands of the Marker menu go dim.
// What the menus reached is read from the command trace; what they offer, from the shots of
// the open menus.
#include <algorithm>
#include <sstream>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

int ink(const Picture &p, int left, int right, int y) { return markerrun::menuInk(p, left, right, y); }

std::vector<std::string> traceNames(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(markerrun::contents(path));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("hookDefault ", 0) != 0) out.push_back(line.substr(0, line.find(' ')));
  return out;
}

/* The menu rows of the Edit and Marker menus as the menu manager lays them out (items 18 px
   apart, separators 9): the centre of each item's text. */
constexpr int kEditLeft = 137, kMarkerLeft = 181;
constexpr int kUndoRow = 28, kDeleteRow = 109, kMarkedLinesRow = 172, kDuplicateRow = 190;
constexpr int kGroupRow = 289, kUngroupRow = 307;

}  // namespace

TEST(MarkerEditRun, SelectAllThenTheMarkedGuideLinesSetWhatTheMenusOffer) {
  RunFolder run("editmenu");
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = run.placedCopy();
  auto shotOf = [&](int titleX, const char *name) {
    return "press " + std::to_string(titleX) + " 10\nshot " + run.at(name) + "\nrelease 600 700\nwait asleep\n";
  };
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nkey a cmd\nwait asleep\n" +
                            shotOf(137, "edit1.png") + shotOf(190, "marker1.png") +
                            /* Edit > Select Marked Guide Lines, chosen from the open menu */
                            "press 137 10\nmove 200 172\nrelease 200 172\nwait asleep\n" +
                            shotOf(137, "edit2.png") + shotOf(190, "marker2.png"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");

  std::vector<std::string> names = traceNames(run.at("trace.txt"));
  auto at = [&](const char *name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  ASSERT_LT(at("openMarkerDoc"), (long)names.size());
  ASSERT_LT(at("selectAllCmd"), (long)names.size());
  ASSERT_LT(at("selectLinesWithBit7"), (long)names.size());
  EXPECT_LT(at("openMarkerDoc"), at("selectAllCmd"));
  EXPECT_LT(at("selectAllCmd"), at("selectLinesWithBit7"));
  EXPECT_EQ(at("performMarkerUndo"), (long)names.size()) << "nothing undone";

  Picture edit1, marker1, edit2, marker2;
  ASSERT_TRUE(markerrun::loadPicture(run.at("edit1.png"), edit1));
  ASSERT_TRUE(markerrun::loadPicture(run.at("marker1.png"), marker1));
  ASSERT_TRUE(markerrun::loadPicture(run.at("edit2.png"), edit2));
  ASSERT_TRUE(markerrun::loadPicture(run.at("marker2.png"), marker2));
  /* Everything selected: Delete, the marked lines and Duplicate on, Undo dimmed (nothing done
     yet); Group and Ungroup on for several pieces. */
  EXPECT_EQ(ink(edit1, kEditLeft, kEditLeft + 60, kUndoRow), 0) << "Undo dimmed";
  EXPECT_GT(ink(edit1, kEditLeft, kEditLeft + 60, kDeleteRow), 20);
  EXPECT_GT(ink(edit1, kEditLeft, kEditLeft + 60, kMarkedLinesRow), 20);
  EXPECT_GT(ink(edit1, kEditLeft, kEditLeft + 60, kDuplicateRow), 20);
  EXPECT_GT(ink(marker1, kMarkerLeft, kMarkerLeft + 40, kGroupRow), 20);
  EXPECT_GT(ink(marker1, kMarkerLeft, kMarkerLeft + 40, kUngroupRow), 20);
  /* The length-marker line alone: the line can still be deleted and duplicated, the piece
     commands go dim. */
  EXPECT_EQ(ink(edit2, kEditLeft, kEditLeft + 60, kUndoRow), 0);
  EXPECT_GT(ink(edit2, kEditLeft, kEditLeft + 60, kDeleteRow), 20);
  EXPECT_EQ(ink(marker2, kMarkerLeft, kMarkerLeft + 40, kGroupRow), 0);
  EXPECT_EQ(ink(marker2, kMarkerLeft, kMarkerLeft + 40, kUngroupRow), 0);
}

// The same Edit menu on the screen: under a virtual X server the SDL backend shows the open
// menu after Select All with Undo dimmed and Delete and Duplicate available.
TEST(SdlProgram, TheOpenEditMenuShowsWhatSelectAllMadeAvailable) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdledit");
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = run.placedCopy();
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nkey a cmd\nwait asleep\npress 137 10\nshot " +
                            run.at("edit.png") + "\nrelease 600 700\nwait asleep\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("edit.png"), screen); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(ink(screen, kEditLeft, kEditLeft + 60, kUndoRow), 0) << "Undo dimmed";
  EXPECT_GT(ink(screen, kEditLeft, kEditLeft + 60, kDeleteRow), 20);
  EXPECT_GT(ink(screen, kEditLeft, kEditLeft + 60, kDuplicateRow), 20);
}
