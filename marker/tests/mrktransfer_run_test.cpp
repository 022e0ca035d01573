// A marker whose garment file changed, as a user meets it: the placed marker opened beside its
// garment and pattern files warns that a source file is newer (or, with the garment file gone,
// that it cannot be found); Marker > Update rebuilds it and the copy saved afterwards holds the
// same placement; File > Recover writes its pieces as a pattern file, which design opens.
#include <sys/stat.h>

#include <filesystem>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The placed marker with the shirt's garment and pattern files beside it; the garment file's
   modification time a day ahead of now, past the date its marker stored. */
void putMarkerWithSources(const RunFolder &run, bool withGarment) {
  const std::string fixtures = markerrun::sourceRoot() + "/marker/files/tests/fixtures";
  run.put("P.MRK", markerrun::contents(fixtures + "/placed.MRK"));
  run.put("SHIRT.PAT", markerrun::contents(fixtures + "/shirt/SHIRT.PAT"));
  namespace fs = std::filesystem;
  if (!withGarment) {
    fs::remove(run.at("SHIRT.GAR"));
    return;
  }
  run.put("SHIRT.GAR", markerrun::contents(fixtures + "/shirt/SHIRT.GAR"));
  fs::last_write_time(run.at("SHIRT.GAR"), fs::file_time_type::clock::now() + std::chrono::hours(24));
}

/* The marker file's bytes with the date its garment entry stored cleared, as in a marker written
   before garment dates were kept: the entry's flag word and index (0 and 0), the date, then the
   garment's fabric name. */
std::string withoutGarmentDate(std::string bytes) {
  const std::string fabric = std::string(1, 6) + "Cotton";
  for (size_t at = bytes.find(fabric); at != std::string::npos; at = bytes.find(fabric, at + 1)) {
    if (at < 12 || bytes.compare(at - 12, 8, std::string(8, '\0')) != 0) continue;
    if (bytes.compare(at - 4, 4, std::string(4, '\0')) == 0) continue;
    bytes.replace(at - 4, 4, std::string(4, '\0'));
    return bytes;
  }
  return "";
}

std::string openFile(const RunFolder &run, const char *name) {
  return "key o cmd\ntext \"" + run.at(name) + "\"\nkey return\n";
}

/* Whether the bytes hold the text as a length-prefixed string. */
bool holdsName(const std::string &bytes, const std::string &name) {
  return bytes.find(std::string(1, static_cast<char>(name.size())) + name) != std::string::npos;
}

}  // namespace

TEST(MarkerTransferRun, ChangedGarmentWarnsUpdateKeepsThePlacementRecoverWritesPatterns) {
  RunFolder run("transfer");
  putMarkerWithSources(run, true);
  const std::string original = markerrun::contents(run.at("P.MRK"));
  ASSERT_FALSE(markerrun::placedSection(original).empty());
  run.put("script.txt",
          /* a click ends the splash; the start's untitled window is closed */
          "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run, "P.MRK") +
              /* warning 49 when the window is first shown */
              "wait message 49\nkey return\nwait asleep\n"
              /* Marker > Update, its question answered; once rebuilt, the marker's saved
                 placement versions may go */
              "menu 1004 10\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\n"
              /* File > Save As (item 7) under a new name */
              "menu 1002 7\nwait asleep\ntext \"Q.MRK\"\nkey return\nwait asleep\n"
              /* File > Recover (item 25) under the name typed */
              "menu 1002 25\nwait asleep\ntext \"R.PAT\"\nkey return\nwait asleep\nshot " + run.at("done.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("updateMarkerCmd"), std::string::npos);
  EXPECT_NE(trace.find("recoverPatterns"), std::string::npos);

  const std::string copy = markerrun::contents(run.at("Q.MRK"));
  ASSERT_FALSE(copy.empty()) << "Save As wrote the updated marker";
  EXPECT_EQ(markerrun::placedSection(copy), markerrun::placedSection(original))
      << "the rebuilt marker holds the placement, piece for piece";
  EXPECT_EQ(markerrun::contents(run.at("P.MRK")), original) << "the original is left as it was";

  const std::string pat = markerrun::contents(run.at("R.PAT"));
  ASSERT_GT(pat.size(), 100u) << "Recover wrote the pattern file";
  EXPECT_NE(pat.find("PATW"), std::string::npos);
  for (const char *piece : {"FRONT", "BACK", "SLEEVE", "COLLAR", "CUFF", "POCKET"})
    EXPECT_TRUE(holdsName(pat, piece)) << piece;
  for (const char *size : {"S", "M", "L", "XL"}) EXPECT_TRUE(holdsName(pat, size)) << size;

  /* design opens the recovered file headless, its garment question answered with the
     shirt's garment file. */
  run.useDesign();
  run.put("design.txt", "click 5 740\nwait asleep\ntext \"" + run.at("SHIRT.GAR") + "\"\nkey return\nwait asleep\n");
  pid = run.start(run.at("design.txt"), {run.at("R.PAT")}, "headless",
                  {"VESTAMO_COMMAND_TRACE=" + run.at("design-trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_NE(markerrun::contents(run.at("design-trace.txt")).find("openRequestPattern 1 1"), std::string::npos)
      << "design opened the recovered patterns";
}

TEST(MarkerTransferRun, MissingGarmentFileWarnsThatItCannotBeFound) {
  RunFolder run("transfermissing");
  putMarkerWithSources(run, false);
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run, "P.MRK") +
                            "wait message 51\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless");
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "warning 51 was shown";
}

TEST(MarkerTransferRun, ACopyWithoutItsGarmentDateWarnsThatItCannotBeChecked) {
  RunFolder run("transferundated");
  putMarkerWithSources(run, true);
  const std::string undated = withoutGarmentDate(markerrun::contents(run.at("P.MRK")));
  ASSERT_FALSE(undated.empty()) << "the garment entry's date was found";
  run.put("U.MRK", undated);
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run, "U.MRK") +
                            "wait message 50\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless");
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "warning 50 was shown, not 49 for the newer garment file";
  /* The copy still reads: only the date went. */
  pid = run.start("", {"--check", run.at("U.MRK")});
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
}

// A second garment with sizes of its own: added to the placed shirt marker, the marker is
// rebuilt from both garment files, and the recovered pattern file carries the trouser's pieces
// graded over 28 to 34 beside the shirt's over S to XL.
TEST(MarkerTransferRun, ASecondGarmentKeepsItsOwnSizesThroughUpdateAndRecover) {
  RunFolder run("transfertwo");
  run.placedCopy("P.MRK");
  const std::string trouser = markerrun::sourceRoot() + "/marker/files/tests/fixtures/trouser/";
  namespace fs = std::filesystem;
  for (const char *name : {"TROUSER.GAR", "TROUSER.PAT"}) {
    run.put(name, markerrun::contents(trouser + name));
    /* as old as the shirt's files beside it: nothing to warn of */
    fs::last_write_time(run.at(name), fs::last_write_time(run.at("SHIRT.GAR")));
  }
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openFile(run, "P.MRK") +
                            "wait asleep\n"
                            /* Marker > Add Garment: the saved versions may go, the garment file */
                            "menu 1004 6\nwait asleep\nkey return\nwait asleep\ntext \"" +
                            run.at("TROUSER.GAR") + "\"\nkey return\nwait asleep\n"
                            /* Marker > Update, its question answered */
                            "menu 1004 10\nwait asleep\nkey return\nwait asleep\n"
                            "menu 1002 7\nwait asleep\ntext \"Q.MRK\"\nkey return\nwait asleep\n"
                            "menu 1002 25\nwait asleep\ntext \"R.PAT\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("updateMarkerCmd"), std::string::npos) << trace;

  const std::string copy = markerrun::contents(run.at("Q.MRK"));
  ASSERT_FALSE(copy.empty()) << "Save As wrote the updated marker";
  EXPECT_TRUE(holdsName(copy, "TROUSER.GAR")) << "the rebuilt marker keeps both garments";
  EXPECT_EQ(markerrun::placedSection(copy), markerrun::placedSection(markerrun::contents(run.at("P.MRK"))))
      << "the shirt's placement, piece for piece";

  const std::string pat = markerrun::contents(run.at("R.PAT"));
  ASSERT_GT(pat.size(), 100u) << "Recover wrote the pattern file";
  auto count = [&](const std::string &name) {
    const std::string needle = std::string(1, static_cast<char>(name.size())) + name;
    int n = 0;
    for (size_t at = pat.find(needle); at != std::string::npos; at = pat.find(needle, at + 1)) n++;
    return n;
  };
  for (const char *piece : {"FRONT", "BACK", "POCKET"}) EXPECT_EQ(count(piece), 2) << piece << " of each garment";
  EXPECT_EQ(count("SLEEVE"), 1) << "the shirt's alone";
  for (const char *size : {"28", "30", "32", "34", "S", "M", "L", "XL"}) EXPECT_GT(count(size), 0) << size;
}

// Under a virtual X server the SDL backend shows the warning over the marker window.
TEST(SdlProgram, TheSourceWarningShowsOnTheScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdltransfer");
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  putMarkerWithSources(run, true);
  run.put("script.txt", "drop " + run.at("P.MRK") + "\nwait message 49\nshot " + run.at("screen.png") +
                            "\nkey return\nwait asleep\nshot " + run.at("done.png") + "\n" + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture screen;
  Picture done;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("done.png"), done); }));
  ASSERT_TRUE(markerrun::loadPicture(run.at("screen.png"), screen));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* The alert's white box with black text stands over the window. */
  int white = 0;
  for (int y = 0; y < screen.height; y++)
    for (int x = 0; x < screen.width; x++) white += screen(x, y) == 0xFFFFFF;
  EXPECT_GT(white, 2000);
  EXPECT_GT(markerrun::countDiffering(screen, done, 0, 0, screen.width, screen.height), 2000)
      << "the alert went when it was answered";
}
