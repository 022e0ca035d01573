// A program with nothing to do waits for input instead of asking again at once: in a real
// window on the virtual X server, the splash and the empty frame after it, the measuring tool
// waiting for its second point and an alert standing where a file dialog was each take a
// small share of a core. The bound is loose (a
// sanitizer build on a loaded machine) but far below what a loop that polls takes (a whole
// core).
#include <signal.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "platform/base/tests/cpushare.h"

namespace {

using namespace patwin;

constexpr double kMostShare = 0.20;
constexpr int kMeasuredSeconds = 5;

TEST(SdlProgram, AProgramWaitingForInputUsesAlmostNoProcessor) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  const struct {
    const char *state;
    std::string script;
  } kaState[] = {
      {"the splash, which goes by itself, and the frame after it", ""},
      /* Tool 7 chosen (an option-click steps the group on from the pair tool a new window
         remembers), its first point clicked, the pointer moved on: it waits for the second. */
      {"the measuring tool waiting for its second point",
       openDocument("box.PAT") + "click " + at(toolButton(7), "option") + "\n" + click(20, 20) +
           "move " + at(screenOf(120, 90)) + "\n"},
      /* The file dialog gone, its place behind the alert waits to be drawn. */
      {"an alert over the place of a closed file dialog",
       "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
       "key o cmd\ntext \"bad.PAT\"\nkey return\n"},
  };
  for (const auto &s : kaState) {
    RunFolder folder("idle");
    seedPrefs(folder);
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), {{"front", 20, 20, 220, 180}},
                                       {"S", "M"}, 1));
    folder.write("bad.PAT", "not a pattern document");
    folder.write("script.txt", s.script + "wait asleep\n" + shot(folder, "ready"));
    Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
    Image ready;
    ASSERT_TRUE(eventually([&] { return readPng(folder.path("ready.png"), ready); })) << s.state;
    const double share = cpushare::shareOver(run.pid, kMeasuredSeconds);
    kill(run.pid, SIGKILL);
    finish(run);
    EXPECT_GE(share, 0) << s.state << ": the program ended";
    EXPECT_LT(share, kMostShare) << s.state;
  }
}

}  // namespace
