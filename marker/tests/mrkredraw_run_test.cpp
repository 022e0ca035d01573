// What stays on the screen when alerts and dialogs close, under a virtual X server with the SDL
// backend: the placed shirt marker's palette behind the nesting question and after it, and
// Marker Information through Recalculate, Print (its page set-up and job dialogs, cancelled)
// and a second opening. Every window behind a dialog is drawn again where the dialog stood,
// a recalculated figure replaces the one before it, and each text is drawn once.
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* Darkness of the rectangle: the sum over its pixels of how far each is from white. Text drawn
   twice over itself is darker than text drawn once. */
long ink(const Picture &p, int left, int top, int right, int bottom) {
  long n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) {
      const uint32_t c = p(x, y);
      n += 255 - (int)(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    }
  return n;
}

/* The marker window's palette band; Marker Information (dialog 403) stands at (190, 85), its
   items at their template places from there. */
constexpr int kBandLeft = 15, kBandTop = 57, kBandRight = 855, kBandBottom = 210;
struct Box {
  int left, top, right, bottom;
};
constexpr Box kMarkerLength{365, 173, 455, 191}, kFabricPerGarment{365, 407, 455, 425},
    kFabricToOrder{695, 385, 765, 403};
long inkOf(const Picture &p, Box b) { return ink(p, b.left, b.top, b.right, b.bottom); }
int differing(const Picture &a, const Picture &b, Box r) {
  return markerrun::countDiffering(a, b, r.left, r.top, r.right, r.bottom);
}

}  // namespace

TEST(SdlProgram, WhatDialogsCoveredIsDrawnAgainAndEveryFigureOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlredraw");
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  const std::string marker = run.placedCopy("R.MRK");
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  run.put("script.txt",
          "drop " + marker + "\nwait asleep\n" + shot("start.png") +
              /* Automatic > Queue and Start asks about the placed pieces; Cancel */
              "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\n" + shot("question.png") +
              "key escape\nwait asleep\n" + shot("answered.png") +
              /* Marker Information: a fabric weight, Recalculate */
              "menu 1004 31\nwait asleep\n" + shot("info.png") + "text \"200\"\nclick 340 515\nwait asleep\n" +
              shot("recalculated.png") +
              /* Print: the page set-up's OK, the job dialog cancelled */
              "click 245 515\nwait asleep\nclick 385 250\nwait asleep\nkey escape\nwait asleep\n" +
              shot("printed.png") +
              /* OK keeps the weight; the dialog opened again shows the same figures */
              "key return\nwait asleep\nmenu 1004 31\nwait asleep\n" + shot("again.png") +
              "key escape\nwait asleep\nkey s cmd\nwait asleep\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture last;
  ASSERT_TRUE(markerrun::finishSdlRun(run, pid, run.at("again.png"), last));
  std::vector<Picture> p(6);
  const char *names[] = {"start.png", "question.png", "answered.png", "info.png", "recalculated.png", "printed.png"};
  for (int i = 0; i < 6; i++) ASSERT_TRUE(markerrun::loadPicture(run.at(names[i]), p[(size_t)i])) << names[i];
  const Picture &start = p[0], &question = p[1], &answered = p[2], &info = p[3], &recalculated = p[4],
                &printed = p[5];

  /* The palette behind the question (which stands at x 278..745) keeps its rows, and shows
     them whole once the question is answered. */
  EXPECT_EQ(differing(start, question, {kBandLeft, kBandTop, 278, kBandBottom}), 0);
  EXPECT_EQ(differing(start, question, {746, kBandTop, kBandRight, kBandBottom}), 0);
  EXPECT_EQ(differing(start, answered, {kBandLeft, kBandTop, kBandRight, kBandBottom}), 0);

  /* Marker Information: each figure drawn once when it opens (as it is drawn where the print
     dialogs stood), a recalculated figure over nothing of the one before (as the dialog opened
     again shows it), and after Print the figures outside the print dialogs still there. */
  EXPECT_GT(inkOf(info, kMarkerLength), 1000);
  EXPECT_EQ(inkOf(info, kMarkerLength), inkOf(printed, kMarkerLength));
  EXPECT_EQ(differing(recalculated, last, kFabricPerGarment), 0);
  EXPECT_EQ(differing(info, printed, kFabricToOrder), 0);
  EXPECT_GT(inkOf(printed, kFabricToOrder), 1000);
  /* The palette left of the dialog, where the page set-up stood, is the palette again. */
  EXPECT_EQ(differing(start, printed, {kBandLeft, kBandTop, 186, kBandBottom}), 0);
}
