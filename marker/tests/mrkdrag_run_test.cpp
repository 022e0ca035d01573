// Dragging placed pieces in the program as a user does it on the placed shirt marker: a piece
// pressed on with the move tool and dragged along the marker, Undo; dragged again and deleted with the Delete key
// during the drag, Undo; nudged one pixel with the S key held. Each step is saved: the drag
// changes the placement, each Undo gives back the placement of the start exactly, the Delete
// takes the piece off and the nudge moves it.
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The same placement: of equal size, and where bytes differ they differ only in a piece's
   selected, marked and moved bits (0x13 of its flag byte), which a click, a move and its undo
   leave as they happen to be. */
bool samePlacement(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if ((((uint8_t)a[i] ^ (uint8_t)b[i]) & ~0x13) != 0) return false;
  return true;
}

}  // namespace

TEST(MarkerDragRun, DragDeleteDuringTheDragAndNudgeComeBackWithUndo) {
  RunFolder run("dragging");
  run.put("P.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK"));
  /* File > Save As (item 7), the new name typed over the proposed one. */
  auto saveAs = [&](const char *name) {
    return std::string("press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"") + name +
           "\"\nkey return\nwait asleep\n";
  };
  /* With the move tool (keypad ".") a press on a piece selects it and drags it: the piece at
     window x 118 to 186, the second from the left. A click selects it without moving it. */
  const std::string select = "click 150 330\nwait asleep\n";
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("P.MRK") +
              "\"\nkey return\nwait asleep\nkey .\nwait asleep\n" + saveAs("O.MRK") + select + "shot " + run.at("before.png") + "\n" +
              "press 150 330\nmove 180 330\nmove 230 331\nrelease 230 331\nwait asleep\n" + "shot " +
              run.at("dragged.png") + "\n" + saveAs("A.MRK") + "key z cmd\nwait asleep\n" + saveAs("B.MRK") +
              select + "press 150 330\nmove 200 330\nkey delete\nwait asleep\n" + saveAs("C.MRK") +
              "key z cmd\nwait asleep\n" + saveAs("D.MRK") + select +
              "keydown s\nkey right\nkeyup s\nwait asleep\n" + saveAs("E.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");

  auto placed = [&](const char *name) { return markerrun::placedSection(markerrun::contents(run.at(name))); };
  const std::string o = placed("O.MRK");
  ASSERT_FALSE(o.empty());
  EXPECT_FALSE(samePlacement(placed("A.MRK"), o)) << "the drag moved the piece";
  EXPECT_EQ(placed("A.MRK").size(), o.size());
  EXPECT_TRUE(samePlacement(placed("B.MRK"), o)) << "Undo put it back";
  EXPECT_LT(placed("C.MRK").size(), o.size()) << "Delete during the drag took it off";
  EXPECT_TRUE(samePlacement(placed("D.MRK"), o)) << "Undo brought it back where the drag found it";
  EXPECT_FALSE(samePlacement(placed("E.MRK"), o)) << "the nudge moved it";
  EXPECT_EQ(placed("E.MRK").size(), o.size());

  /* Every press of the move tool went through the placement command's drag: the three clicks
     and the two drags. */
  int drags = 0;
  for (const std::string &n : markerrun::traceNames(run.at("trace.txt"))) drags += n == "trackDragPieces";
  EXPECT_EQ(drags, 5);

  /* What stood at the piece's old place is gone from there after the drag. */
  Picture before, dragged;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("dragged.png"), dragged));
  EXPECT_GT(markerrun::countDiffering(before, dragged, 110, 235, 330, 430), 100);
}
