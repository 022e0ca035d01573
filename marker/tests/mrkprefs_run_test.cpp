// The preferences file of marker as a user meets it: the first start finds no file, the alert
// that says so is answered with its first button and the factory file is written into the
// application-data folder; a file of a newer release is reported and left as it was; Edit >
// Preferences > General changes the autosave minutes in the file, and a cancelled output page
// changes nothing; a file of an older release under an older name in the system preferences
// folder is read, brought to the current layout and written under the current name in the
// application-data folder.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "marker/app/tests/prefsfixture.h"
#include "markerrun.h"

using markerrun::RunFolder;

namespace {

std::string prefsPath(const RunFolder &run) {
  return run.at("data/vestamo/Vestamo Marker Preferences");
}

/* The virtual X server's screen as xwd dumps it (32-bit pixels, either byte order); false while
   it cannot be read. */
bool grabScreen(const std::string &path, markerrun::Picture &out) {
  if (std::system(("xwd -root -silent > '" + path + "' 2> /dev/null").c_str()) != 0) return false;
  const std::string d = markerrun::contents(path);
  auto be32 = [&](size_t at) {
    return (uint32_t)(uint8_t)d[at] << 24 | (uint32_t)(uint8_t)d[at + 1] << 16 | (uint32_t)(uint8_t)d[at + 2] << 8 |
           (uint8_t)d[at + 3];
  };
  if (d.size() < 100) return false;
  const uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28);
  const uint32_t rowBytes = be32(48), nColors = be32(76);
  const size_t pixels = headerSize + 12 * (size_t)nColors;
  if (width == 0 || rowBytes < 4 * width || d.size() < pixels + (size_t)rowBytes * height) return false;
  out.width = (int)width;
  out.height = (int)height;
  out.rgb.assign((size_t)width * height, 0);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t *p = (const uint8_t *)d.data() + pixels + (size_t)y * rowBytes + 4 * x;
      const uint32_t v = byteOrder == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 : (uint32_t)p[1] << 16 | p[2] << 8 | p[3];
      out.rgb[(size_t)y * width + x] = v & 0xFFFFFF;
    }
  return true;
}

/* An alert on the grey desk: the white box below the menu bar, its size, and the dark pixels
   of its text and frame inside it. */
struct WhiteBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, dark = 0;
};
WhiteBox whiteBoxBelowMenuBar(const markerrun::Picture &p) {
  WhiteBox b;
  for (int y = 30; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      if (p(x, y) == 0xFFFFFF) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x + 1);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y + 1);
      }
  for (int y = b.top; y < b.bottom; y++)
    for (int x = b.left; x < b.right; x++) {
      const uint32_t c = p(x, y);
      b.dark += ((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
    }
  return b;
}

}  // namespace

TEST(MarkerPrefsRun, TheFirstStartWritesTheFactoryFileAndANewerOneIsLeftAsItWas) {
  RunFolder run("prefs");
  run.put("first.txt", "key return\nwait asleep\n");
  pid_t pid = run.start(run.at("first.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string factory = markerrun::contents(prefsPath(run));
  ASSERT_GT(factory.size(), 100u) << "no preferences file after the first start";
  EXPECT_EQ(static_cast<uint8_t>(factory[0]), 51);  // the version word, low byte first
  EXPECT_EQ(static_cast<uint8_t>(factory[1]), 0);

  /* The same file read back at the next start stays as it is. */
  pid = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(prefsPath(run)), factory);

  /* Version 52: reported as damaged, nothing applied and the file untouched. */
  std::string newer = factory;
  newer[0] = 52;
  {
    std::ofstream out(prefsPath(run), std::ios::binary | std::ios::trunc);
    out << newer;
  }
  run.put("newer.txt", "wait asleep\nkey return\nwait asleep\n");
  pid = run.start(run.at("newer.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(prefsPath(run)), newer);
}

TEST(MarkerPrefsRun, AnOlderFileUnderAnOlderNameInTheSystemFolderMovesToTheCurrentOne) {
  RunFolder run("migrate");
  /* A file of layout 45 with settings of its own, under the older name "Marker Preferences" in
     the system preferences folder; its output device of type 6 is type 5 since layout 46. */
  prefsfixture::Fix old;
  old.version = 45;
  old.num["autoSaveSeconds"] = 300;
  old.num["dbServerPort"] = 5432;
  old.str["dbServerAddress"] = "db.example";
  old.configs[0].deviceType = 6;
  old.configs[0].name = "Cutter";
  mkdir(run.at("config/Vestamo").c_str(), 0755);
  const prefsfixture::Bytes bytes = old.bytes();
  {
    std::ofstream out(run.at("config/Vestamo/Marker Preferences"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
  }
  pid_t pid = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "no question and no message";
  prefsfixture::Fix now = old;
  now.version = 51;
  now.configs[0].deviceType = 5;
  const prefsfixture::Bytes expected = now.bytes();
  const std::string moved = markerrun::contents(prefsPath(run));
  EXPECT_EQ(moved, std::string(expected.begin(), expected.end()))
      << "the current layout with the old file's settings";

  /* The next start reads the current name and leaves the file as it is. */
  pid = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(prefsPath(run)), moved);
}

// Under a virtual X server a damaged preferences file is reported on the screen as the program
// starts: the alert waits there for its answer, which is typed as a person types it, and the
// file stays as it was. The alert comes before the program reads its event script, so the
// screen is taken from the X server.
TEST(SdlProgram, ADamagedPreferencesFileIsReportedOnTheScreenAndLeftAsItWas) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  if (std::system("command -v xwd > /dev/null && command -v xdotool > /dev/null") != 0)
    GTEST_SKIP() << "xwd or xdotool missing";
  RunFolder run("sdldamaged");
  run.put("first.txt", "key return\nwait asleep\n");
  pid_t seed = run.start(run.at("first.txt"), {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  std::string newer = markerrun::contents(prefsPath(run));
  ASSERT_FALSE(newer.empty());
  newer[0] = 52;
  {
    std::ofstream out(prefsPath(run), std::ios::binary | std::ios::trunc);
    out << newer;
  }
  pid_t pid = run.start("", {}, "sdl");
  markerrun::Picture screen;
  WhiteBox box;
  const bool shown = markerrun::within([&] {
    if (!grabScreen(run.at("screen.xwd"), screen)) return false;
    box = whiteBoxBelowMenuBar(screen);
    return box.right - box.left > 250 && box.bottom - box.top > 100 && box.dark > 300;
  });
  EXPECT_TRUE(shown) << "the alert box " << box.left << "," << box.top << " to " << box.right << ","
                     << box.bottom << " with " << box.dark << " dark pixels";
  EXPECT_LT(box.right - box.left, 450) << "one alert, not a window";
  EXPECT_LT(box.bottom - box.top, 200);
  EXPECT_EQ(std::system("xdotool key Return"), 0);
  markerrun::within([&] { return grabScreen(run.at("screen.xwd"), screen) && whiteBoxBelowMenuBar(screen).dark != box.dark; });
  /* The alert answered, the user quits by the File menu's Exit key. */
  EXPECT_EQ(std::system("xdotool key ctrl+q"), 0);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(prefsPath(run)), newer);
}

/* The menu rows as the menu manager lays them out: Edit's Preferences item, and its submenu
   beside the Edit menu. */
constexpr int kEditTitleX = 137, kPreferencesRow = 217, kSubmenuX = 440;
constexpr int kGeneralRow = 217, kOutputRow = 253;

TEST(MarkerPrefsRun, TheGeneralPageStoresTheAutosaveMinutesAndACancelledPageNothing) {
  RunFolder run("prefpages");
  run.put("first.txt", "key return\nwait asleep\n");
  pid_t pid = run.start(run.at("first.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string factory = markerrun::contents(prefsPath(run));
  ASSERT_FALSE(factory.empty());
  auto choose = [&](int row) {
    return "press " + std::to_string(kEditTitleX) + " 10\nmove 150 " +
           std::to_string(kPreferencesRow) + "\nmove 200 " + std::to_string(kPreferencesRow) +
           "\nmove " + std::to_string(kSubmenuX) + " " + std::to_string(row) + "\nrelease " +
           std::to_string(kSubmenuX) + " " + std::to_string(row) + "\nwait asleep\n";
  };
  /* A key first takes the start-up splash away. The minutes field is selected when the page
     opens: typing replaces the 10 minutes. */
  run.put("pages.txt", "key escape\nwait asleep\n" + choose(kGeneralRow) + "text \"5\"\nkey return\nwait asleep\n" +
                           choose(kOutputRow) + "shot " + run.at("output.png") +
                           "\nkey escape\nwait asleep\n");
  pid = run.start(run.at("pages.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  std::string after = markerrun::contents(prefsPath(run));
  ASSERT_EQ(after.size(), factory.size());
  /* 300 seconds where the factory file holds 600, and nothing else changed. */
  const std::string was("\0\0\x02\x58", 4), now("\0\0\x01\x2c", 4);
  const size_t at = after.find(now);
  ASSERT_NE(at, std::string::npos) << "no autosave interval of 300 seconds";
  EXPECT_EQ(factory.substr(at, 4), was);
  after.replace(at, 4, was);
  EXPECT_EQ(after, factory);
  markerrun::Picture shot;
  ASSERT_TRUE(markerrun::loadPicture(run.at("output.png"), shot));
}
