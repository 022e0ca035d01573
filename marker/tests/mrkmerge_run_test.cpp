// Merging and appending markers as a user does: the placed fixture open, Marker > Append of a
// copy of it (the file typed into the open dialog) adds the copy's garments and lays its pieces
// behind the end; a new marker of the shirt (nothing placed), Marker > Merge of the placed
// fixture confirmed in the pairing dialog takes every placed piece. Each result is saved under
// a new name and read back by marker --check.
#include <string>

#include "marker/tests/markerrun.h"
#include "platform/base/tests/commandoutput.h"

using markerrun::clickAt;
using markerrun::inDialog;
using markerrun::RunFolder;

namespace {

/* The number --check gives for a key of its line. */
long checkValue(const std::string &file, const std::string &key) {
  const std::string line = testcmd::output("VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE='" +
                                           std::string(VESTAMO_RESOURCE_FILE) + "' '" + VESTAMO_PROGRAM +
                                           "' --check '" + file + "' 2>&1");
  const size_t at = line.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::atol(line.c_str() + at + key.size() + 4);
}

std::string saveAs(const std::string &name) {
  return "press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"" + name + "\"\nkey return\nwait asleep\n";
}

}  // namespace

TEST(MarkerMergeRun, AppendAndMergeLayTheOtherMarkersPiecesBehindTheEnd) {
  RunFolder run("mergerun");
  const std::string marker = run.placedCopy("P.MRK"), other = run.placedCopy("Q.MRK");
  const long before = checkValue(marker, "placed");
  ASSERT_GT(before, 0);
  const std::string open = "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\n";
  const std::string choose = "wait asleep\ntext \"" + other + "\"\nkey return\nwait asleep\n";
  /* The fixture's saved versions: the question whether they may go is answered yes. */
  run.put("append.txt", open + "menu 1004 11\n" + choose + "key return\nwait asleep\n" + saveAs("A.MRK"));
  pid_t made = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("N.MRK")});
  ASSERT_EQ(markerrun::exitCode(made), 0) << run.errors(made);
  ASSERT_EQ(checkValue(run.at("N.MRK"), "placed"), 0);
  /* Dialog 411 (480 by 420): Merge is its first button. */
  run.put("merge.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("N.MRK") +
                           "\"\nkey return\nwait asleep\nmenu 1004 12\n" + choose +
                           clickAt(inDialog(480, 420, 425, 395)) + "wait asleep\n" + saveAs("M.MRK"));
  for (const char *script : {"append.txt", "merge.txt"}) {
    pid_t pid = run.start(run.at(script), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
    ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
    EXPECT_EQ(run.errors(pid), "") << script << ": every wait met";
  }
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("appendMarkerCmd"), std::string::npos) << trace;
  EXPECT_NE(trace.find("doMergeMarker"), std::string::npos) << trace;
  EXPECT_EQ(checkValue(run.at("A.MRK"), "placed"), 2 * before) << "appended";
  EXPECT_EQ(checkValue(run.at("M.MRK"), "placed"), before) << "merged";
  EXPECT_EQ(checkValue(run.at("A.MRK"), "garments"), checkValue(marker, "garments"))
      << "the same garment gets the quantities";
}
