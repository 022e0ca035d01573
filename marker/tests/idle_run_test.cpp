// The marker program with nothing to do waits for input instead of asking again at once: in a
// real window on the virtual X server, its splash and what follows it, and an opened marker
// each take a small share of a core. The bound is loose (a sanitizer build on a loaded
// machine) but far below what a loop that polls takes (a whole core and more).
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "marker/tests/markerrun.h"
#include "platform/base/tests/cpushare.h"

namespace {

using markerrun::RunFolder;

constexpr double kMostShare = 0.20;
constexpr int kMeasuredSeconds = 5;

TEST(SdlProgram, TheMarkerWaitingForInputUsesAlmostNoProcessor) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  const std::string placed = markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK";
  const struct {
    const char *state;
    std::string script;
  } kaState[] = {
      {"the splash, which goes by itself, and the frame after it", ""},
      {"a marker open", "click 5 740\ndrop " + placed + "\nwait asleep\n"},
  };
  for (const auto &s : kaState) {
    RunFolder run("idle");
    pid_t seed = run.start("", {});
    ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
    run.put("script.txt", s.script + "wait asleep\nshot " + run.at("ready.png") + "\n");
    pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
    markerrun::Picture ready;
    ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("ready.png"), ready); }))
        << s.state;
    const double share = cpushare::shareOver(pid, kMeasuredSeconds);
    kill(pid, SIGKILL);
    markerrun::exitCode(pid);
    EXPECT_GE(share, 0) << s.state << ": the program ended";
    EXPECT_LT(share, kMostShare) << s.state;
  }
}

}  // namespace
