// The status strip as a user reads it while placing by hand and nesting: its overlap light,
// used length, efficiency and piece count follow every change, Undo and Redo included; after a
// nesting run, and when the marker is opened again, the light agrees with `marker --check`
// even where the file carries an overlap flag left from before.
#include <initializer_list>
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The marker window at the first place: its strip (past the 200-pixel information box) and
   the inside of the overlap light's circle. */
constexpr int kStripLeft = 204, kStripTop = 197, kStripRight = 846, kStripBottom = 215;
constexpr int kLightX = 272, kLightY = 206;

bool lightRed(const Picture &p) {
  const uint32_t c = p(kLightX, kLightY);
  return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
}

int stripDiff(const Picture &a, const Picture &b) {
  return markerrun::countDiffering(a, b, kStripLeft, kStripTop, kStripRight, kStripBottom);
}

/* Palette cell 7 of the shirt (2:2 in every size): its M and L rows dragged into the pane. */
const char *const kPlaceM = "press 660 131\nmove 500 300\nmove 400 400\nrelease 400 400\nwait asleep\n";
const char *const kPlaceLOverM = "press 660 147\nmove 500 300\nmove 410 402\nrelease 410 402\nwait asleep\n";

std::string openFile(const std::string &path) {
  return "key o cmd\ntext \"" + path + "\"\nkey return\nwait asleep\n";
}

void newShirtMarker(RunFolder &run, const std::string &out) {
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", out});
  ASSERT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
}

std::vector<Picture> loadShots(const RunFolder &run, std::initializer_list<const char *> names) {
  std::vector<Picture> out;
  for (const char *n : names) {
    out.emplace_back();
    EXPECT_TRUE(markerrun::loadPicture(run.at(n), out.back())) << n;
  }
  return out;
}

}  // namespace

TEST(MarkerStripRun, UndoAndRedoBringBackTheFiguresAndTheLightOfTheirPlacement) {
  RunFolder run("strip");
  newShirtMarker(run, run.at("N.MRK"));
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run.at("N.MRK")) + kPlaceM +
              "click 800 600\nwait asleep\n" + shot("placed.png") +
              /* the move tool drags the piece along the marker: the used length grows */
              "key .\nwait asleep\npress 430 408\nmove 500 408\nmove 600 408\nrelease 600 408\nwait asleep\n" +
              shot("moved.png") + "key z cmd\nwait asleep\n" + shot("undone.png") + "key z cmd\nwait asleep\n" +
              shot("redone.png") + "key z cmd\nwait asleep\nclick 800 600\nwait asleep\n" +
              /* a second piece dropped over the first lights the overlap; Undo takes it off */
              kPlaceLOverM + shot("overlap.png") + "key z cmd\nwait asleep\nclick 800 600\nwait asleep\n" +
              shot("taken.png") + "key s cmd\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::vector<Picture> p =
      loadShots(run, {"placed.png", "moved.png", "undone.png", "redone.png", "overlap.png", "taken.png"});
  const Picture &placed = p[0], &moved = p[1], &undone = p[2], &redone = p[3], &overlap = p[4], &taken = p[5];
  if (placed.width == 0 || taken.width == 0) return;
  EXPECT_GT(stripDiff(placed, moved), 20) << "the move changed the length and the efficiency";
  EXPECT_EQ(stripDiff(placed, undone), 0) << "Undo shows the figures of the placement it put back";
  EXPECT_EQ(stripDiff(moved, redone), 0) << "Redo shows those of the move again";
  EXPECT_FALSE(lightRed(placed));
  EXPECT_TRUE(lightRed(overlap)) << "the dropped piece overlaps the first";
  EXPECT_FALSE(lightRed(taken)) << "Undo took the overlapping piece off";
  EXPECT_EQ(stripDiff(placed, taken), 0) << "and the strip is the one-piece marker's";
}

TEST(MarkerStripRun, AfterNestingAndOpeningTheLightAgreesWithTheCheck) {
  RunFolder run("stripnest");
  const std::string marker = run.at("Q.MRK");
  newShirtMarker(run, marker);
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  /* Two pieces overlapping by hand, then Automatic > Queue and Start from an empty marker (the
     question's first button); the test clock passes the run's time limit, and the finished
     run saves the marker. */
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\ndrop " + marker + "\nwait asleep\n" + kPlaceM +
                            kPlaceLOverM + shot("hand.png") +
                            "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\nclick 416 336\nwait asleep\n"
                            "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\n" +
                            shot("nested.png") + "key w cmd\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string check = run.at("check.txt");
  pid = run.start("", {"--check", marker}, "headless", {}, check);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  ASSERT_NE(markerrun::contents(check).find("\"legal\": true"), std::string::npos) << markerrun::contents(check);

  /* A copy whose settings still carry the overlap flag (bit 0 of their first word), as a marker
     saved with a stale light did. */
  std::string stale = markerrun::contents(marker);
  ASSERT_GE(markerrun::fileSection(stale, 0).size(), 4u);
  const size_t dir = markerrun::directoryAt(stale);
  const size_t at = (size_t)(uint8_t)stale[dir] << 24 | (size_t)(uint8_t)stale[dir + 1] << 16 |
                    (size_t)(uint8_t)stale[dir + 2] << 8 | (uint8_t)stale[dir + 3];
  stale[at + 3] = (char)(stale[at + 3] | 1);
  run.put("S.MRK", stale);
  run.put("script2.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openFile(marker) + shot("reopened.png") +
                             "key w cmd\nwait asleep\n" + openFile(run.at("S.MRK")) + shot("stale.png"));
  pid = run.start(run.at("script2.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::vector<Picture> p = loadShots(run, {"hand.png", "nested.png", "reopened.png", "stale.png"});
  if (p[0].width == 0 || p[3].width == 0) return;
  EXPECT_TRUE(lightRed(p[0])) << "the hand placement overlaps";
  EXPECT_FALSE(lightRed(p[1])) << "the nested marker is legal";
  EXPECT_FALSE(lightRed(p[2])) << "and so it is when opened again";
  EXPECT_FALSE(lightRed(p[3])) << "whatever flag the file holds";
  EXPECT_EQ(stripDiff(p[2], p[3]), 0);
}
