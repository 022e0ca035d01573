// The preferences file of marker as a user meets it: the first start finds no file, the alert
// that says so is answered with its first button and the factory file is written into the
// application-data folder; a file of a newer release is reported and left as it was.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
