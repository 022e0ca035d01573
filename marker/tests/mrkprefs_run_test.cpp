// The preferences file of marker as a user meets it: the first start finds no file, the alert
// that says so is answered with its first button and the factory file is written into the
// application-data folder; a file of a newer release is reported and left as it was; Edit >
// Preferences > General changes the autosave minutes in the file, and a cancelled output page
// changes nothing; a file of an older release under an older name in the system preferences
// folder is read, brought to the current layout and written under the current name in the
// application-data folder.

#include <sys/stat.h>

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
