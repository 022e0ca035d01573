// Marker > Garment Quantities on the placed shirt marker as a user works it: the table opens with
// the edit in the first size's ordered quantity; Down and 3 give size M three garments, Return
// closes the table and the question about the saved versions is answered yes, and the palette's
// M rows then count three garments. Typing 0 for size S, of which one garment is placed, shows
// alert 505 and keeps one. The saved marker keeps its placement without the saved
// versions. Under a virtual X
// server a copy given three lanes shows the lane columns with the rows that do not add up in
// bold red.
#include <algorithm>
#include <cstring>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

std::string placedFixture() {
  return markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
}

/* The palette's size rows in the frame: S, M, L and XL have their baselines 16 pixels apart. */
constexpr int kPaletteLeft = 160, kPaletteRight = 800;
int sizeRowTop(int k) { return 121 + 16 * k; }

/* A copy of the marker with three lanes, a quantity per lane: the lane runs of the garment
   section are inserted before the outlines (the sections behind them move), and the parameter
   section's lane count and lane choice set. Size S gets its garment in lane 1, so only its row
   adds up. */
std::string withThreeLanes(std::string file) {
  auto be32 = [&](size_t at) {
    return (uint32_t)(uint8_t)file[at] << 24 | (uint32_t)(uint8_t)file[at + 1] << 16 |
           (uint32_t)(uint8_t)file[at + 2] << 8 | (uint8_t)file[at + 3];
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) file[at + k] = (char)(v >> (24 - 8 * k));
  };
  /* The section directory after the thumbnail: settings, garments, outlines, pieces, placed,
     params, guides, output, each a big-endian offset. */
  const size_t dir = markerrun::directoryAt(file);
  const size_t outlines = be32(dir + 8);
  std::string runs(3 * 80 * 4, '\0');
  runs[3] = 1;
  file.insert(outlines, runs);
  for (size_t entry = dir + 8; entry < dir + 32; entry += 4) put32(entry, be32(entry) + (uint32_t)runs.size());
  const size_t params = be32(dir + 20);
  put32(params + 257, 3);
  file[params + 261] = 1;
  return file;
}

bool reddish(uint32_t c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

/* Red pixels of the first picture that are not red in the second, and their horizontal extent. */
int redOnlyIn(const Picture &p, const Picture &q, int *left, int *right) {
  int n = 0;
  *left = p.width;
  *right = 0;
  for (int y = 0; y < p.height && y < q.height; y++)
    for (int x = 0; x < p.width && x < q.width; x++)
      if (reddish(p(x, y)) && !reddish(q(x, y))) {
        n++;
        *left = std::min(*left, x);
        *right = std::max(*right, x);
      }
  return n;
}

}  // namespace

TEST(MarkerQuantitiesRun, OrderedQuantitiesReachThePaletteAndNeverFallBelowThePlacedGarments) {
  RunFolder run("quantities");
  run.put("Q.MRK", placedFixture());
  run.put("script.txt", "drop " + run.at("Q.MRK") + "\nwait asleep\nshot " + run.at("before.png") +
                            "\nmenu 1004 3\nwait asleep\nkey down\ntext \"3\"\nkey return\nwait asleep\n"
                            /* the saved versions go */
                            "key return\nwait asleep\nshot " + run.at("after.png") +
                            "\nmenu 1004 3\nwait asleep\ntext \"0\"\nkey return\nwait asleep\n"
                            /* alert 505 */
                            "key return\nwait asleep\nkey s cmd\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");

  /* Only the M rows changed: they count three garments now. */
  Picture before, after;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("after.png"), after));
  for (int k = 0; k < 4; k++) {
    const int n = markerrun::countDiffering(before, after, kPaletteLeft, sizeRowTop(k), kPaletteRight, sizeRowTop(k) + 14);
    if (k == 1) EXPECT_GT(n, 100) << "the M rows";
    else EXPECT_EQ(n, 0) << "size row " << k;
  }

  /* S stays at its placed garment, with the alert naming the size and the garment. */
  const std::string alerts = markerrun::contents(run.at("alerts.txt"));
  EXPECT_NE(alerts.find("Alert 505: SSHIRT"), std::string::npos) << alerts;
  EXPECT_EQ(alerts.find("Alert 505: M"), std::string::npos) << alerts;

  /* The saved marker: every piece still placed, and without its two saved versions it is
     shorter (its thumbnail aside, which the fixture does not have). */
  const std::string saved = markerrun::contents(run.at("Q.MRK"));
  EXPECT_EQ(markerrun::placedSection(saved), markerrun::placedSection(placedFixture()));
  EXPECT_LT(saved.size() - markerrun::thumbnailLength(saved),
            placedFixture().size() - markerrun::thumbnailLength(placedFixture()));
}

// The lane columns on the screen: under a virtual X server the SDL backend shows the table of a
// copy given three lanes, and the rows whose lanes do not add up are bold red.
TEST(SdlProgram, TheQuantitiesTableShowsTheLaneColumnsAndTheRowsThatDoNotAddUp) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlquantities");
  run.put("L.MRK", withThreeLanes(placedFixture()));
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "drop " + run.at("L.MRK") + "\nwait asleep\nmenu 1004 3\nwait asleep\nshot " + run.at("table.png") +
                            "\nkey escape\nwait asleep\nshot " + run.at("closed.png") + "\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture table, closed;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("closed.png"), closed); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  ASSERT_TRUE(markerrun::loadPicture(run.at("table.png"), table));
  int left = 0, right = 0;
  EXPECT_GT(redOnlyIn(table, closed, &left, &right), 30) << "rows M, L and XL in bold red";
  /* The ordered quantities and the three lanes, 60 pixels each, are red across four columns. */
  EXPECT_GT(right - left, 3 * 60);
}

// Typing a quantity and going on to the next row: under a virtual X server the cell left keeps
// the value typed in it on the screen (the edit, moving on, used to wipe it blank), the cell
// taken shows its own value.
TEST(SdlProgram, AQuantityTypedStaysInItsCellWhenTheEditMovesOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdltyped");
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "click 5 740\nwait asleep\nmenu 1004 6\nwait asleep\ntext \"" + run.at("SHIRT.GAR") +
                            "\"\nkey return\nwait asleep\nmenu 1004 3\nwait asleep\n"
                            "text \"1\"\nkey down\ntext \"2\"\nkey down\nwait asleep\nshot " + run.at("table.png") +
                            "\nkey escape\nwait asleep\nkey q cmd\nwait asleep\nclick 426 250\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture table;
  ASSERT_TRUE(markerrun::finishSdlRun(run, pid, run.at("table.png"), table));
  /* The table's Ordered column, rows S, M, L (the edit) and XL, 18 pixels apart. */
  auto ink = [&](int row) {
    int n = 0;
    for (int y = 218 + 18 * row; y < 231 + 18 * row; y++)
      for (int x = 579; x < 634; x++)
        if (((table(x, y) >> 16) & 0xFF) < 0x60 && ((table(x, y) >> 8) & 0xFF) < 0x60) n++;
    return n;
  };
  EXPECT_GT(ink(0), 5) << "S keeps the 1 typed";
  EXPECT_GT(ink(1), 5) << "M keeps the 2 typed";
  EXPECT_GT(ink(3), 5) << "XL shows its 0";
}
