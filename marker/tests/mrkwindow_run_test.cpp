// The marker program opening a marker file into a window: a dropped file is read, its window
// comes to the front titled with the file's name and shows the marker through its layers.
#include <set>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

constexpr uint32_t kDesk = 0x808080;

/* Pixels of the rectangle that are none of the given colours. */
int countOther(const Picture &p, int left, int top, int right, int bottom, std::set<uint32_t> colours) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if (!colours.count(p(x, y))) n++;
  return n;
}

}  // namespace

TEST(MarkerWindowRun, ADroppedMarkerFileOpensInAWindowThatShowsItsPieces) {
  RunFolder run("window");
  /* The source tree is two folders above the program's resource sources. */
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = source + "/marker/files/tests/fixtures/rich-placed.MRK";
  /* The untitled window of the start holds the first place; the file takes the second. */
  run.put("script.txt", "drop " + fixture + "\nwait asleep\nshot " + run.at("opened.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture screen;
  ASSERT_TRUE(markerrun::loadPicture(run.at("opened.png"), screen));
  ASSERT_EQ(screen.width, 1024);
  /* The window stands at the second place, 860 wide: the desk shows right of it only. */
  EXPECT_EQ(screen(950, 300), kDesk);
  EXPECT_NE(screen(430, 300), kDesk);
  /* Its title bar, 16 pixels below the first place's, holds the file's name: dark text in the
     middle of the bar. */
  EXPECT_GT(countOther(screen, 370, 40, 510, 54, {screen(200, 46)}), 40);
  /* The marker's content is drawn: pieces in colour at the marker pane's top-left, below the
     band and right of the tool bar. */
  const uint32_t pane = screen(600, 500);
  EXPECT_GT(countOther(screen, 44, 240, 160, 280, {pane, 0x000000, 0xFFFFFF}), 20);
  /* The band above is the piece palette's: its garment column (left of the first cell's grid
     line, above the size rows' line) shows no placed piece, only the band's own background
     (the fixture's lanes paint the fabric in other colours). */
  EXPECT_EQ(countOther(screen, 44, 60, 150, 115, {screen(46, 62), pane, 0x000000, 0xFFFFFF}), 0)
      << "none in the band";
}

// File > Open by its command key: the file dialog takes the marker file's path and the marker
// opens into its window at the first place, as a dropped file does.
TEST(MarkerWindowRun, FileOpenByItsCommandKeyOpensTheMarkerInAWindow) {
  RunFolder run("menuopen");
  std::string source = VESTAMO_RESOURCE_SOURCES;
  source = source.substr(0, source.rfind("/resources/"));
  const std::string fixture = source + "/marker/files/tests/fixtures/rich-placed.MRK";
  /* A click ends the splash; the menu bar then takes the command key. */
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + fixture + "\"\nkey return\nwait asleep\nshot " +
                            run.at("opened.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture screen;
  ASSERT_TRUE(markerrun::loadPicture(run.at("opened.png"), screen));
  EXPECT_EQ(screen(950, 300), kDesk);
  EXPECT_NE(screen(430, 300), kDesk) << "the window stands at the first place";
  EXPECT_GT(countOther(screen, 360, 24, 500, 38, {screen(200, 30)}), 40) << "its title";
  const uint32_t pane = screen(600, 500);
  EXPECT_GT(countOther(screen, 44, 240, 160, 280, {pane, 0x000000, 0xFFFFFF}), 20) << "its pieces";
}
