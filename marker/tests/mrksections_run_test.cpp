// The sections dialog as a user meets it: the split marks' margin set on the plot output
// preference page ("Plot value H"), the placed shirt marker opened, File > Guide Lines...,
// a section length of 200 cm and Compute. The split lines keep the margin on both sides, so a
// margin of 50 cm moves the second split line (from 482.40 to 547.33 cm) and leaves the first
// where it was; the table rows are compared between the shots of the two runs.
#include <string>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The section table after Compute, with the margin typed on the preference page. */
Picture sectionsWithMargin(const std::string &margin) {
  RunFolder run("sections" + margin);
  const std::string marker = run.placedCopy("P.MRK");
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\n"
          /* Preferences > Output...: the margin field, its old text deleted */
          "menu 12 3\nwait asleep\nclick 880 557\nkey right\nkey right\nkey right\n"
          "key delete\nkey delete\nkey delete\nkey delete\nkey delete\ntext \"" + margin + "\"\n"
          "click 954 643\nwait asleep\n"
          /* the marker, its source question answered */
          "key o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\nkey return\nwait asleep\n"
          /* File item 22: Guide Lines...; the section length, then Compute */
          "menu 1002 22\nwait asleep\ntext \"200\"\nclick 571 508\nwait asleep\n"
          "shot " + run.at("table.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {});
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  Picture p;
  EXPECT_TRUE(markerrun::loadPicture(run.at("table.png"), p));
  return p;
}

}  // namespace

TEST(MarkerSectionsRun, TheSplitMarksMarginLiesBetweenTheSections) {
  const Picture none = sectionsWithMargin("0"), wide = sectionsWithMargin("50");
  ASSERT_EQ(none.width, 1024);
  ASSERT_EQ(wide.width, 1024);
  /* The table's rows: the first split line at 234.40 cm in both, the second moved. */
  EXPECT_EQ(markerrun::countDiffering(none, wide, 254, 138, 750, 151), 0) << "first row";
  EXPECT_GT(markerrun::countDiffering(none, wide, 254, 152, 750, 165), 20) << "second row";
  /* Two split lines either way. */
  EXPECT_EQ(markerrun::countDiffering(none, wide, 360, 522, 420, 540), 0);
}
