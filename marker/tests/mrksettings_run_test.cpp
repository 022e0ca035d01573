// The marker's settings dialogs as a user reaches them: Marker > Settings on the placed fixture,
// a refused OK then Cancel, a narrower width with the bottom edge kept, a piece angle, and
// Marker > Lanes; what the saved copies hold.
#include <signal.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

using markerrun::clickAt;
using markerrun::inDialog;
using markerrun::Spot;

/* The parameter section of a marker file (between the directory's placed-piece and guide-line
   entries' neighbours: parameters start at entry 6 and end where the guide lines start). */
std::string paramSection(const std::string &file) { return markerrun::fileSection(file, 5); }
[[maybe_unused]] double beDouble(const std::string &s, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v = v << 8 | (uint8_t)s.at(at + i);
  double d;
  memcpy(&d, &v, sizeof d);
  return d;
}
[[maybe_unused]] int32_t beLong(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | (uint8_t)s.at(at + i);
  return (int32_t)v;
}
/* Offsets in the parameter section. */
[[maybe_unused]] constexpr size_t kWidthAt = 4, kAngleAt = 32, kLanesAt = 209, kLaneCountAt = 257;


/* Black pixels of the repeat group's edit fields in a shot of dialog 402. */
int repeatFieldInk(const Picture &shot) {
  const Spot from = inDialog(640, 526, 80, 290, shot.width, shot.height),
             to = inDialog(640, 526, 400, 312, shot.width, shot.height);
  int ink = 0;
  for (int y = from.v; y < to.v; y++)
    for (int x = from.h; x < to.h; x++) ink += shot(x, y) == 0x000000;
  return ink;
}

/* The background colours down the marker pane of a shot, top to bottom: per row the colour
   most pixels of the fabric have (piece outlines are thin), runs of at least ten rows kept. */
std::vector<uint32_t> fabricColourRuns(const Picture &shot) {
  std::vector<uint32_t> runs;
  uint32_t last = 0xFFFFFFFFu;
  int length = 0;
  for (int y = 240; y < 610 && y < shot.height; y++) {
    std::map<uint32_t, int> count;
    for (int x = 50; x < 840 && x < shot.width; x++) count[shot(x, y)]++;
    uint32_t mode = 0;
    int best = -1;
    for (const auto &[colour, n] : count)
      if (n > best) best = n, mode = colour;
    length = mode == last ? length + 1 : 1;
    last = mode;
    if (length == 10 && (runs.empty() || runs.back() != mode)) runs.push_back(mode);
  }
  return runs;
}

/* An edit item of dialog 402 emptied and typed anew. */
std::string retype402(int h, int v, const char *text) {
  std::string out = clickAt(inDialog(640, 526, h, v));
  for (int i = 0; i < 12; i++) out += "key right\n";
  for (int i = 0; i < 12; i++) out += "key delete\n";
  return out + "text \"" + text + "\"\n";
}

}  // namespace

TEST(MarkerSettingsRun, SettingsWidthAngleAndLanesReachTheSavedMarker) {
  RunFolder run("settingsrun");
  const std::string original =
      markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  ASSERT_FALSE(paramSection(original).empty());
  run.put("P.MRK", original);
  const std::string open = "key o cmd\ntext \"" + run.at("P.MRK") + "\"\nkey return\nwait asleep\n";
  auto saveAs = [&](const char *name) {
    return std::string("press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"") + name +
           "\"\nkey return\nwait asleep\n";
  };
    const Spot keepEdge = inDialog(380, 182, 30, 49), repeatBox = inDialog(640, 526, 24, 273);
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\n" + open +
              /* Settings: a new width and a numbering base of 0, refused; then Cancel */
              "menu 1004 1\nwait asleep\ntext \"140\"\n" + retype402(205, 453, "0") +
              "key return\nwait asleep\nkey escape\nwait asleep\n" + saveAs("R.MRK") +
              /* Settings: the repeat group shown, then 150 -> 140 cm keeping the bottom edge */
              "menu 1004 1\nwait asleep\n" + clickAt(repeatBox) + "wait asleep\nshot " +
              run.at("settings.png") + "\n" + clickAt(repeatBox) + "text \"140\"\nkey return\nwait asleep\n" +
              clickAt(keepEdge) + "wait asleep\nshot " + run.at("width.png") + "\nkey return\nwait asleep\n" +
              /* Settings: a piece angle of 2 degrees, the question answered yes */
              "menu 1004 1\nwait asleep\n" + retype402(450, 147, "2") +
              "key return\nwait asleep\nkey return\nwait asleep\n" + saveAs("Q.MRK") +
              /* Lanes at 50 and 100 cm, saved */
              "shot " + run.at("before.png") + "\nmenu 1004 4\nwait asleep\ntext \"50\"\nkey tab\ntext \"100\"\nkey return\nwait asleep\n"
              "key s cmd\nwait asleep\nshot " + run.at("lanes.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  /* Dialog 402 with the repeat group along the marker shown: its edit fields' frames. */
  Picture settings;
  ASSERT_TRUE(markerrun::loadPicture(run.at("settings.png"), settings));
  EXPECT_GT(repeatFieldInk(settings), 200) << "the repeat fields are shown";

  /* The refused OK and Cancel changed nothing of the marker. */
  const std::string refused = markerrun::contents(run.at("R.MRK"));
  EXPECT_EQ(paramSection(refused), paramSection(original));
  EXPECT_EQ(markerrun::placedSection(refused), markerrun::placedSection(original));

  const std::string q = markerrun::contents(run.at("Q.MRK"));
  const std::string params = paramSection(q);
  ASSERT_FALSE(params.empty());
  EXPECT_NEAR(beDouble(params, kWidthAt), 1400.0001, 1e-9);
  EXPECT_NEAR(beDouble(params, kAngleAt), 2.0, 1e-12);
  EXPECT_NE(markerrun::placedSection(q), markerrun::placedSection(original)) << "the pieces moved and turned";
  EXPECT_EQ(beLong(params, kLaneCountAt), 3);
  EXPECT_NEAR(beDouble(params, kLanesAt), 50.0, 1e-12);
  EXPECT_NEAR(beDouble(params, kLanesAt + 8), 100.0, 1e-12);
  EXPECT_EQ(beDouble(params, kLanesAt + 16), 0.0);
  EXPECT_TRUE(markerrun::contents(run.at("P.MRK")) == original) << "the original is left alone";
  Picture before, lanes;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("lanes.png"), lanes));
  const std::vector<uint32_t> runs = fabricColourRuns(lanes);
  ASSERT_EQ(runs.size(), 3u) << "three lanes down the fabric";
  EXPECT_EQ(runs[1], 0xFFFFFFu) << "the middle lane is white";
  EXPECT_EQ(runs[0], runs[2]);
  EXPECT_EQ(fabricColourRuns(before).size(), 1u) << "no lanes before";
}

/* The same dialog and lanes on the screen of the SDL backend: dialog 402 shows its repeat
   group, and two lane gaps are painted across the fabric. */
TEST(SdlProgram, TheSettingsDialogShowsItsRepeatGroupAndTheFabricItsLanes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("settingssdl");
  run.put("P.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK"));
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  const std::string open = "key o cmd\ntext \"" + run.at("P.MRK") + "\"\nkey return\nwait asleep\n";
  /* The screen's size decides where the dialog stands: a first shot tells it. */
  run.put("size.txt", "shot " + run.at("size.png") + "\nclick 5 740\n" + markerrun::kQuit);
  pid_t sizer = run.start(run.at("size.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("size.png"), screen); }));
  ASSERT_EQ(markerrun::exitCode(sizer), 0) << run.errors(sizer);
  const Spot repeatBox = inDialog(640, 526, 24, 273, screen.width, screen.height);
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + open + "menu 1004 1\nwait asleep\n" +
                            clickAt(repeatBox) + "wait asleep\nshot " + run.at("settings.png") +
                            "\nkey escape\nwait asleep\nshot " + run.at("before.png") +
                            "\nmenu 1004 4\nwait asleep\ntext \"50\"\nkey tab\ntext \"100\"\nkey return\n"
                            "wait asleep\nshot " + run.at("lanes.png") + "\nkey s cmd\nwait asleep\nkey q cmd\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  ASSERT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  Picture settings, before, lanes;
  ASSERT_TRUE(markerrun::loadPicture(run.at("settings.png"), settings));
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("lanes.png"), lanes));
  EXPECT_GT(repeatFieldInk(settings), 200) << "the repeat fields are shown";
  const std::vector<uint32_t> runs = fabricColourRuns(lanes);
  ASSERT_EQ(runs.size(), 3u) << "three lanes down the fabric";
  EXPECT_EQ(runs[1], 0xFFFFFFu) << "the middle lane is white";
  EXPECT_EQ(fabricColourRuns(before).size(), 1u) << "no lanes before";
}
