// Piece buffers and preference pages on the placed shirt marker as a user works them: a palette
// cell selected, Marker > Buffers gives it one distance of 1 cm, Apply previews the buffered
// outline and OK rebuilds the placed copies, which the saved marker holds. Preferences > General
// stores the autosave minutes; the cut-file page refuses the extension "../X", stays open, and
// its Cancel leaves the preferences file as it was. Under a virtual X server the buffer dialog
// shows its preview and the plot page its device pop-up.
#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

std::string placedFixture() {
  return markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
}

/* The outline section of a marker file: the third of the section directory. */
std::string outlineSection(const std::string &file) { return markerrun::fileSection(file, 2); }

/* The first palette cell's image, Marker > Buffers, four Tabs to the distance, 1 cm, Apply. */
const char *const kBufferToApply =
    "click 195 90\nwait asleep\nmenu 1004 14\nwait asleep\n"
    "key tab\nkey tab\nkey tab\nkey tab\ntext \"1\"\nclick 210 530\nwait asleep\n";
/* The preview item of dialog 418 in the frame. */
constexpr int kPreviewLeft = 552, kPreviewTop = 102, kPreviewRight = 850, kPreviewBottom = 380;

/* Pixels of the buffer's outline colour (yellow) in the rectangle. */
int yellow(const Picture &p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < p.height; y++)
    for (int x = left; x < right && x < p.width; x++) {
      const uint32_t c = p(x, y);
      if ((c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x60) n++;
    }
  return n;
}

std::string prefsPath(const RunFolder &run) { return run.at("data/vestamo/Vestamo Marker Preferences"); }

}  // namespace

TEST(MarkerBuffersRun, OneDistanceOnTheSelectedPieceIsPreviewedAndRebuildsItsPlacedCopies) {
  RunFolder run("buffers");
  run.put("B.MRK", placedFixture());
  run.put("script.txt", "drop " + run.at("B.MRK") + "\nwait asleep\n" + kBufferToApply + "shot " + run.at("preview.png") +
                            "\nkey return\nwait asleep\nkey s cmd\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  EXPECT_EQ(markerrun::contents(run.at("alerts.txt")), "") << "no piece was refused";
  Picture preview;
  ASSERT_TRUE(markerrun::loadPicture(run.at("preview.png"), preview));
  EXPECT_GT(yellow(preview, kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom), 100) << "the buffered outline";
  /* The saved marker holds the buffered outlines of the piece's sizes; its pieces stay where
     they were laid. */
  const std::string saved = markerrun::contents(run.at("B.MRK")), original = placedFixture();
  EXPECT_GT(outlineSection(saved).size(), outlineSection(original).size());
  EXPECT_EQ(markerrun::placedSection(saved).size(), markerrun::placedSection(original).size());
}

TEST(MarkerBuffersRun, TheGeneralPageFromTheMenuStoresAndTheCutFilePageRefusesAPath) {
  RunFolder run("prefmenu");
  run.put("first.txt", "key return\nwait asleep\n");
  pid_t pid = run.start(run.at("first.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string factory = markerrun::contents(prefsPath(run));
  ASSERT_FALSE(factory.empty());
  run.put("B.MRK", placedFixture());
  /* The minutes field is selected when the general page opens; on the cut-file page two Tabs
     reach the extension. Its text is selected before the picture, as the refusal leaves it. */
  run.put("pages.txt", "drop " + run.at("B.MRK") + "\nwait asleep\nmenu 12 1\nwait asleep\ntext \"5\"\nkey return\nwait asleep\n" +
                           "menu 1007 1\nwait asleep\nkey tab\nkey tab\ntext \"../X\"\nkey a cmd\nwait asleep\nshot " + run.at("typed.png") +
                           "\nkey return\nwait asleep\nshot " + run.at("refused.png") + "\nkey return\nwait asleep\nshot " +
                           run.at("still.png") + "\nkey escape\nwait asleep\n");
  pid = run.start(run.at("pages.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* 300 seconds where the factory file holds 600, and nothing else changed. */
  std::string after = markerrun::contents(prefsPath(run));
  const std::string was("\0\0\x02\x58", 4), now("\0\0\x01\x2c", 4);
  const size_t at = after.find(now);
  ASSERT_NE(at, std::string::npos) << "no autosave interval of 300 seconds";
  EXPECT_EQ(factory.substr(at, 4), was);
  after.replace(at, 4, was);
  EXPECT_EQ(after, factory) << "the refused extension reached the file";
  /* The refusal was told over the page, and the page was still there afterwards. */
  Picture typed, refused, still;
  ASSERT_TRUE(markerrun::loadPicture(run.at("typed.png"), typed));
  ASSERT_TRUE(markerrun::loadPicture(run.at("refused.png"), refused));
  ASSERT_TRUE(markerrun::loadPicture(run.at("still.png"), still));
  EXPECT_GT(markerrun::countDiffering(typed, refused, 320, 160, 700, 270), 500) << "the message";
  /* The typed extension and the page's buttons, as they were. */
  EXPECT_EQ(markerrun::countDiffering(typed, still, 641, 527, 729, 551), 0) << "the extension field";
  EXPECT_EQ(markerrun::countDiffering(typed, still, 724, 613, 896, 637), 0) << "OK and Cancel";
}

// Under a virtual X server the SDL backend shows dialog 418 with its preview, and page 414 with
// its device pop-up open.
TEST(SdlProgram, TheBufferPreviewAndTheOpenDevicePopUpOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlbuffers");
  run.put("B.MRK", placedFixture());
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "drop " + run.at("B.MRK") + "\nwait asleep\n" + kBufferToApply + "shot " + run.at("preview.png") +
                            "\nkey escape\nwait asleep\nmenu 12 3\nwait asleep\nshot " + run.at("page.png") +
                            "\npress 300 124\nshot " + run.at("popup.png") +
                            "\nrelease 300 124\nwait asleep\nkey escape\nwait asleep\nshot " + run.at("done.png") + "\n" +
                            markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture preview, page, popup, done;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("done.png"), done); }));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  ASSERT_TRUE(markerrun::loadPicture(run.at("preview.png"), preview));
  ASSERT_TRUE(markerrun::loadPicture(run.at("page.png"), page));
  ASSERT_TRUE(markerrun::loadPicture(run.at("popup.png"), popup));
  EXPECT_GT(yellow(preview, kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom), 100) << "the buffered outline";
  /* The device menu's 32 entries hang below the pop-up over the page. */
  EXPECT_GT(markerrun::countDiffering(page, popup, 222, 140, 366, 590), 5000);
}
