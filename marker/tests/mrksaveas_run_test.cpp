// Save As of a marker in the whole program: a name typed with another document type's
// extension is saved under the marker's own, and a file of that other type beside it is
// neither asked about nor touched.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

TEST(MarkerSaveAsRun, ANameOfAnotherTypeIsSavedAsAMarkerAndTheOtherFileStays) {
  RunFolder run("saveas");
  run.put("SHIRT.GAR", "the garment file");
  run.put("script.txt", "click 5 740\nwait asleep\nkey s cmd\ntext \"" + run.at("SHIRT.GAR") +
                            "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(run.at("SHIRT.GAR")), "the garment file");
  struct stat st;
  EXPECT_EQ(stat(run.at("SHIRT.MRK").c_str(), &st), 0) << "saved as a marker";
}
