// The marker program started as a user starts it: headless with a script and folders of its
// own it shows its splash with the status line above the first text line and quits at the end
// of its input with its profile written; a second start hands its marker file over and ends;
// under a virtual X server the SDL backend shows the same splash, and closing the frame ends
// the program.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "marker/tests/markerrun.h"

namespace {

using markerrun::Picture;
using markerrun::RunFolder;

Picture splashPicture() {
  Picture p;
  EXPECT_TRUE(markerrun::loadPicture(std::string(VESTAMO_RESOURCE_SOURCES) + "/splash.png", p));
  return p;
}

/* The splash as start-up places it on the screen (centred across, its middle at a height of
   screen / 2.3): the picture's pixels away from the text lines, the status line in the
   foreground's black 30 pixels above the first text line (whose base line is 215 pixels down,
   174 in), and the program's name in the title colour on that first line. */
void expectSplash(const Picture &screen) {
  Picture picture = splashPicture();
  ASSERT_GT(picture.width, 0);
  int left = screen.width / 2 - picture.width / 2;
  int top = static_cast<int>(screen.height / 2.3) - picture.height / 2;
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  long nWrong = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++)
      if (x < 168 || y < 170) nWrong += screen(left + x, top + y) != picture(x, y);
  EXPECT_EQ(nWrong, 0);
  /* Text is smoothed: its ink is the pixels near the colour. */
  auto count = [&](int y0, int y1, uint32_t colour) {
    auto near = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -0x30 || d > 0x30) return false;
      }
      return true;
    };
    long n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = 174; x < 360; x++) n += near(screen(left + x, top + y), colour);
    return n;
  };
  EXPECT_GT(count(176, 188, 0x000000), 30) << "the status line";
  EXPECT_EQ(count(188, 196, 0x000000), 0) << "nothing below its base line";
  EXPECT_GT(count(198, 220, 0x2D5479), 20) << "the program's name";
}

TEST(MarkerProgram, ShowsItsSplashAndQuitsAtTheEndOfItsInputWithTheProfileWritten) {
  RunFolder run("splash");
  run.put("script.txt", "shot " + run.at("splash.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  Picture screen;
  ASSERT_TRUE(markerrun::loadPicture(run.at("splash.png"), screen));
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.height, 768);
  expectSplash(screen);
  std::map<std::string, std::string> expected = {
      {"FRAME.left", "0"},      {"FRAME.top", "0"}, {"FRAME.right", "1024"},   {"FRAME.bottom", "768"},
      {"FRAME.Maximized", "1"}, {"MDI.3D", "1"},    {"MDI.ScrollBars", "1"}};
  EXPECT_EQ(markerrun::profileKeys(run.profile()), expected);
}

/* The hand-over between copies that show windows on one display (a headless start runs on its
   own): both copies run with the SDL backend on the virtual X server. */
TEST(SdlProgram, ASecondStartHandsItsMarkerFileOverAndEnds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("instance");
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  mkdir(run.at("lay plans").c_str(), 0755);
  const std::string marker = run.at("lay plans/shirts.MRK"), pattern = run.at("front.PAT");
  run.put("lay plans/shirts.MRK", "marker");
  run.put("front.PAT", "pattern");
  /* The first takes the handed-over marker (quoted, a blank in its folder), passes over the
     pattern file and refuses the missing marker aloud. The handed-over file is no marker
     inside, so reading it ends in the read error's alert, which the script confirms. */
  run.put("script.txt", "click 5 740\nwait opened " + marker + "\nkey return\nwait refused 1\nkey q cmd\n");
  pid_t first = run.start(run.at("script.txt"), {}, "sdl");
  struct stat st;
  ASSERT_TRUE(markerrun::within([&] { return stat(run.socket().c_str(), &st) == 0; }));
  pid_t second = run.start("", {"\"" + marker + "\"", pattern, run.at("gone.MRK")}, "sdl");
  EXPECT_EQ(markerrun::exitCode(second), 0);
  /* It makes no window and says nothing (the sanitizer may list the display library's
     suppressed leaks). */
  EXPECT_EQ(run.errors(second).find("rror"), std::string::npos) << run.errors(second);
  ASSERT_EQ(markerrun::exitCode(first), 0) << run.errors(first);
  EXPECT_NE(run.errors(first).find("Error: Unable to open file\n"), std::string::npos) << run.errors(first);
  EXPECT_NE(stat(run.socket().c_str(), &st), 0) << "the socket goes with the program";
}

TEST(SdlProgram, ShowsTheMarkerSplashOnTheScreenAndEndsWhenTheFrameCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdl");
  /* A first run headless leaves the preferences file, so that no question about a missing
     one waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", "shot " + run.at("screen.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("screen.png"), screen); }));
  kill(pid, SIGTERM);  /* the session's end closes the frame, as its close box does */
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  expectSplash(screen);
  EXPECT_EQ(markerrun::profileKeys(run.profile()).count("FRAME.Maximized"), 1u);
}

} // namespace

// A first start on the screen asks what to do without a preferences file; a script run there
// answers that question like any dialog (its first line is taken while the question waits):
// Use Defaults writes the factory settings and the program goes on to its splash.
TEST(SdlProgram, TheFirstStartsQuestionIsAnsweredByTheScript) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlfirst");
  run.put("script.txt", "wait dialog 510\nshot " + run.at("question.png") + "\nkey return\nwait asleep\nshot " +
                            run.at("screen.png") + "\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture question, screen;
  const bool asked = markerrun::within([&] { return markerrun::loadPicture(run.at("question.png"), question); }, 60);
  if (!asked) kill(pid, SIGTERM);
  ASSERT_TRUE(asked) << "the script did not run while the question waited";
  ASSERT_TRUE(markerrun::finishSdlRun(run, pid, run.at("screen.png"), screen));
  /* The question: alert 510 centred in the screen's upper part, its text dark on white. */
  long dark = 0;
  for (int y = 150; y < 290; y++)
    for (int x = 300; x < 725; x++) dark += (question(x, y) & 0xFF) < 0x60;
  EXPECT_GT(dark, 500);
  expectSplash(screen);
  EXPECT_EQ(access(run.at("data/vestamo/Vestamo Marker Preferences").c_str(), F_OK), 0)
      << "Use Defaults writes the factory settings";
  EXPECT_EQ(run.errors(pid).find("condition was not met"), std::string::npos) << run.errors(pid);
}
