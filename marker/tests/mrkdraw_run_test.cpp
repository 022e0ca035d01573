// The marker pane as a user switches its views: the placed fixture opened, View > Filled
// Pieces switched on and off, View > Drill Marks switched on, Edit > Select All and Edit >
// Copy; each shot compared with the one before, headless and on the SDL screen.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The marker pane of the program's first window, fabric and margins. */
constexpr int kLeft = 40, kTop = 236, kRight = 848, kBottom = 626;

bool inPane(int x, int y) { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }

/* Where two shots differ: the count outside the pane, and the pixels inside it. */
struct Diff {
  int outside = 0;
  std::vector<std::pair<int, int>> inside;
};
Diff diff(const Picture &a, const Picture &b) {
  Diff d;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      if (a(x, y) == b(x, y)) continue;
      if (inPane(x, y)) d.inside.emplace_back(x, y);
      else d.outside++;
    }
  return d;
}

/* The pieces as the filled view shows them (every pane pixel but the fabric's white), grown by
   a few pixels for outlines and highlights drawn on their edges. */
std::vector<uint8_t> pieceArea(const Picture &filled, int grow) {
  std::vector<uint8_t> area((size_t)filled.width * filled.height, 0);
  for (int y = kTop; y < kBottom; y++)
    for (int x = kLeft; x < kRight; x++) {
      if (filled(x, y) == 0xFFFFFF) continue;
      for (int yy = std::max(0, y - grow); yy <= std::min(filled.height - 1, y + grow); yy++)
        for (int xx = std::max(0, x - grow); xx <= std::min(filled.width - 1, x + grow); xx++)
          area[(size_t)yy * filled.width + xx] = 1;
    }
  return area;
}

int beyond(const Diff &d, const std::vector<uint8_t> &area, int width) {
  int n = 0;
  for (const auto &[x, y] : d.inside) n += !area[(size_t)y * width + x];
  return n;
}

/* Outline pixels by the hue of the size colours: S red, M blue, L orange. */
struct Hues {
  int red = 0, blue = 0, orange = 0;
};
Hues hues(const Picture &p) {
  Hues h;
  for (int y = kTop; y < kBottom; y++)
    for (int x = kLeft; x < kRight; x++) {
      const uint32_t c = p(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r > 180 && g < 110 && b < 110) h.red++;
      else if (b > 180 && r < 150 && g > 100) h.blue++;
      else if (r > 200 && g > 110 && g < 200 && b < 120) h.orange++;
    }
  return h;
}

void runAndCheck(const std::string &display) {
  RunFolder run("drawrun" + display);
  if (display == "sdl") {
    /* A first run headless leaves the preferences file, so that no question about a missing
       one waits for an answer on the screen. */
    pid_t seed = run.start("", {});
    ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  }
  const std::string marker = run.placedCopy("P.MRK");
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
                            "\"\nkey return\nwait asleep\n" + shot("base.png") +
                            "menu 1006 13\nwait asleep\n" + shot("filled.png") +
                            "menu 1006 13\nwait asleep\n" + shot("unfilled.png") +
                            "menu 1006 17\nwait asleep\n" + shot("drill.png") +
                            "menu 1006 17\nwait asleep\nmenu 1003 8\nwait asleep\nmenu 1003 4\nwait asleep\n" +
                            shot("all.png") + (display == "sdl" ? markerrun::kQuit : ""));
  pid_t pid = run.start(run.at("script.txt"), {}, display,
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  Picture base, filled, unfilled, drill, all;
  ASSERT_EQ(markerrun::exitCode(pid, 180), 0) << run.errors(pid);
  /* The SDL run has the sanitizer's notes on its standard error. */
  if (display != "sdl") {
    EXPECT_EQ(run.errors(pid), "") << "every wait met";
  }
  for (auto [name, pic] : {std::pair{"base.png", &base}, {"filled.png", &filled}, {"unfilled.png", &unfilled},
                           {"drill.png", &drill}, {"all.png", &all}})
    ASSERT_TRUE(markerrun::loadPicture(run.at(name), *pic)) << name;

  /* The fixture's sizes S, M and L in their colours. */
  const Hues h = hues(base);
  EXPECT_GT(h.red, 300);
  EXPECT_GT(h.blue, 300);
  EXPECT_GT(h.orange, 100);

  const std::vector<uint8_t> pieces = pieceArea(filled, 3);
  const Diff fill = diff(base, filled), back = diff(base, unfilled), drills = diff(unfilled, drill),
             selected = diff(base, all);
  EXPECT_EQ(fill.outside, 0) << "filling redraws the pane only";
  EXPECT_GT(fill.inside.size(), 100000u);
  EXPECT_EQ(back.outside + (int)back.inside.size(), 0) << "switched off again, the pane is as before";
  EXPECT_EQ(drills.outside, 0);
  EXPECT_EQ(beyond(drills, pieces, base.width), 0) << "drill marks lie on the pieces";
  EXPECT_EQ(beyond(selected, pieces, base.width), 0) << "selecting redraws the pieces only";
  EXPECT_GT(selected.inside.size(), 1000u) << "every piece shows its selection";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("selectAllCmd"), std::string::npos) << trace;
  EXPECT_NE(trace.find("copyMarkerPicture"), std::string::npos) << trace;
}

}  // namespace

TEST(MarkerDrawRun, ViewSwitchesAndSelectAllRedrawOnlyThePiecesAndCopyMakesAPicture) {
  runAndCheck("headless");
}

TEST(SdlProgram, TheViewSwitchesAndTheSelectionRedrawThePiecesOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  runAndCheck("sdl");
}

// A marker shows its fabric and filled pieces from its first draw, as a new marker's view is:
// the untitled marker of the start and one made headless by --new-marker and opened show the
// fabric white inside its frame (an outline view paints it grey), and a piece dragged from the
// palette is drawn filled (the selection's yellow), not as a white outline.
TEST(MarkerDrawRun, NewAndOpenedMarkersShowTheFabricAndFilledPiecesFromTheFirstDraw) {
  RunFolder run("firstdraw");
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  ASSERT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  run.put("script.txt", "click 5 740\nwait asleep\nshot " + run.at("untitled.png") +
                            "\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("N.MRK") +
                            "\"\nkey return\nwait asleep\nshot " + run.at("opened.png") +
                            /* size M of the seventh cell into the pane */
                            "\npress 660 131\nmove 500 300\nmove 400 400\nrelease 400 400\nwait asleep\nshot " +
                            run.at("placed.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  Picture untitled, opened, placed;
  ASSERT_TRUE(markerrun::loadPicture(run.at("untitled.png"), untitled));
  ASSERT_TRUE(markerrun::loadPicture(run.at("opened.png"), opened));
  ASSERT_TRUE(markerrun::loadPicture(run.at("placed.png"), placed));
  /* The fabric's inside, and its frame's top edge one pixel above the pane's first row. */
  auto whitePixels = [](const Picture &p) {
    int n = 0;
    for (int y = 300; y < 600; y += 10)
      for (int x = 100; x < 800; x += 10) n += p(x, y) == 0xFFFFFFu;
    return n;
  };
  EXPECT_EQ(whitePixels(untitled), 30 * 70) << "the new marker's fabric is white";
  EXPECT_EQ(whitePixels(opened), 30 * 70) << "the opened marker's fabric is white";
  EXPECT_EQ(opened(300, 240), 0x000000u) << "the fabric's frame";
  int yellow = 0;
  for (int y = kTop; y < kBottom; y++)
    for (int x = kLeft; x < kRight; x++) {
      const uint32_t c = placed(x, y);
      yellow += ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) < 0x40;
    }
  EXPECT_GT(yellow, 300) << "the placed piece is filled";
}
