// Hand placement in the program as a user does it on the placed shirt marker: Select All,
// Marker > Rotate 90° and Undo three times (undo, redo, undo), Ungroup and Group, Edit >
// Delete and Undo, then Save As. The copy, reopened and saved again, holds the same placement
// piece for piece, and it is the turned one the script left.
#include <algorithm>
#include <sstream>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

TEST(MarkerPlaceRun, TurnUndoGroupDeleteThenSavedAndReopenedKeepsThePlacement) {
  RunFolder run("placing");
  const std::string original =
      markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  run.put("P.MRK", original);
  auto open = [&](const char *name) {
    return "key o cmd\ntext \"" + run.at(name) + "\"\nkey return\nwait asleep\n";
  };
  /* File > Save As (item 7), the new name typed over the proposed one. */
  auto saveAs = [&](const char *name) {
    return std::string("press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"") + name +
           "\"\nkey return\nwait asleep\n";
  };
  run.put("script.txt", "click 5 740\n" + open("P.MRK") +
                            "key a cmd\nwait asleep\nkey r cmd\nwait asleep\n"
                            "key z cmd\nwait asleep\nkey z cmd\nwait asleep\nkey z cmd\nwait asleep\n"
                            "key u cmd\nwait asleep\nkey g cmd\nwait asleep\n"
                            /* Edit > Delete (item 6), then Undo */
                            "press 137 10\nmove 150 109\nrelease 150 109\nwait asleep\nkey z cmd\nwait asleep\n" +
                            saveAs("A.MRK") + "key w cmd\nwait asleep\n" + open("A.MRK") + saveAs("B.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt"));
  const std::vector<std::string> expected = {
      "openMarkerCmd", "openMarkerDoc", "afterReadWorkTool", "selectAllCmd", "rotateSelectionCmd",
      "performMarkerUndo", "performMarkerUndo", "performMarkerUndo", "ungroupCmd", "groupCmd",
      "deleteSelectionCmd", "performMarkerUndo", "saveMarkerAsCmd", "closeMarkerWindow",
      "openMarkerCmd", "openMarkerDoc", "afterReadWorkTool", "saveMarkerAsCmd"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + (long)expected.size()), expected);

  const std::string a = markerrun::placedSection(markerrun::contents(run.at("A.MRK")));
  const std::string b = markerrun::placedSection(markerrun::contents(run.at("B.MRK")));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(b, a) << "the reopened copy holds the placement the script left";
  EXPECT_NE(a, markerrun::placedSection(original)) << "the turn stands after undo, redo, undo";
  EXPECT_EQ(a.size(), markerrun::placedSection(original).size()) << "every piece is still placed";
}
