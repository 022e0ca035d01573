// The digitizer settings in the whole program, under an event script: Preferences > Digitizer
// with a tablet model, a baud rate and the serial tablet chosen writes the settings file byte
// for byte; the digitizer tool then tries the port, which is refused with its error, and the
// arrow tool stays; while digitizing is off the tool's button is dimmed and does nothing.
#include <gtest/gtest.h>

#include "design/tests/programrun.h"

#include <string>
#include <vector>

namespace {


/* Dialog 430 is 580 by 420, centred across the 1024 x 768 frame, a fifth of the free height
   below the 30-pixel menu band. */
constexpr int kDialogLeft = (1024 - 580) / 2, kDialogTop = 30 + (768 - 30 - 420) / 5;
std::string clickAt(int h, int v) {
  return "click " + std::to_string(kDialogLeft + h) + " " + std::to_string(kDialogTop + v) + "\n";
}
/* A pop-up whose box has its top-left at (left, top) in the dialog: pressed in the box, the
   menu opens with the current entry (at least the first) over the box, 18 pixels an entry. */
std::string popupChoice(int left, int top, int current, int entry) {
  const int h = kDialogLeft + left + 20, v = kDialogTop + top + 6;
  const int at = kDialogTop + top + (entry - (current < 1 ? 1 : current)) * 18 + 9;
  return "press " + std::to_string(h) + " " + std::to_string(v) + "\nmove " + std::to_string(h) +
         " " + std::to_string(at) + "\nrelease " + std::to_string(h) + " " + std::to_string(at) + "\n";
}

/* The palette button of tool group 16 in the window of place 0: 3 pixels in from the content's
   left (30) and top (50), 27 pixels a button. */
constexpr int kButtonLeft = 33;
constexpr int buttonTop(int group) { return 50 + 3 + group * 27; }
std::string digitizerButton() {
  return "click " + std::to_string(kButtonLeft + 12) + " " + std::to_string(buttonTop(16) + 12) + "\n";
}
std::vector<uint32_t> buttonPixels(const Image &im, int group = 16) {
  std::vector<uint32_t> a;
  for (int y = buttonTop(group); y < buttonTop(group) + 24; y++)
    for (int x = kButtonLeft; x < kButtonLeft + 24; x++) a.push_back(im.at(x, y));
  return a;
}

TEST(DigitizerSettingsE2E, TabletSettingsAreWrittenAndTheToolReportsThePort) {
  RunFolder folder("digitset");
  const std::string script =
      "click 5 740\n"
      "key n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"  /* a pattern window */
      "shot " + folder.path("off.png") + "\n" + digitizerButton() +       /* dimmed: nothing */
      preferencesItem(6) +
      popupChoice(360, 200, 0, 2) +   /* model 2 */
      popupChoice(360, 64, 1, 7) +    /* 19200 baud */
      clickAt(110, 71) +              /* serial tablet */
      clickAt(525, 394) +             /* OK */
      "shot " + folder.path("on.png") + "\n" + digitizerButton() +
      "key return\n"                  /* the port error */
      "shot " + folder.path("after.png") + "\n";
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt"),
                       "VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  const std::string alerts = readFile(folder.path("alerts.txt"));
  const std::string settings = readFile(folder.path("data/vestamo/Vestamo Digipen Settings"));
  const std::string golden =
      readFile(std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/garments/tests/fixtures/digitsettings-tablet.bin");
  ASSERT_EQ(golden.size(), 542u);
  EXPECT_EQ(settings, golden) << trace;
  EXPECT_EQ(countOf(trace, "doToolPaletteClick 16 "), 2) << trace;
  EXPECT_EQ(countOf(trace, "openCommPort "), 1) << "only the second click tries the port: " << trace;
  EXPECT_NE(alerts.find("Error 32: "), std::string::npos) << alerts;
  EXPECT_EQ(countOf(alerts, "Error"), 1) << alerts;
  Image off, on, after;
  ASSERT_TRUE(readPng(folder.path("off.png"), off));
  ASSERT_TRUE(readPng(folder.path("on.png"), on));
  ASSERT_TRUE(readPng(folder.path("after.png"), after));
  EXPECT_NE(buttonPixels(off), buttonPixels(on)) << "the button is dimmed while digitizing is off";
  /* The refused start leaves the arrow tool chosen: neither button changed. */
  EXPECT_EQ(buttonPixels(on, 0), buttonPixels(after, 0));
  EXPECT_EQ(buttonPixels(on), buttonPixels(after));
}

}  // namespace
