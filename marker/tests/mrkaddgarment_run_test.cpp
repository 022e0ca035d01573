// Adding a garment as a user does it: the real marker, Marker > Add Garment... with the shirt's
// garment file typed into the file dialog, the marker saved under a new name; the file read
// back holds the one garment in its four sizes with every piece, and opened and saved again it
// holds the same.
#include <cstdlib>
#include <cstring>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

/* marker --check on the file: its one line of JSON (empty when it could not run). */
std::string checkLine(const RunFolder &run, const std::string &file) {
  const std::string out = run.at("check.txt");
  const std::string command = "VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE='" +
                              run.resourceFile + "' '" + run.program + "' --check '" + file +
                              "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return "";
  return markerrun::contents(out);
}

}  // namespace

TEST(MarkerAddGarmentRun, TheShirtAddedFromTheMenuIsSavedAndReadBackWithItsPieces) {
  RunFolder run("addgarment");
  /* A click ends the splash; the untitled marker takes the garment. */
  run.put("script.txt",
          "click 5 740\nwait asleep\n"
          /* Marker > Add Garment... (item 6), the garment file typed into the file dialog */
          "menu 1004 6\nwait asleep\ntext \"" + run.at("SHIRT.GAR") +
          "\"\nkey return\nwait asleep\n"
          /* File > Save As (item 7) under a new name */
          "menu 1002 7\nwait asleep\ntext \"" + run.at("X.MRK") + "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";

  const std::string first = checkLine(run, run.at("X.MRK"));
  ASSERT_FALSE(first.empty()) << "the saved marker reads";
  EXPECT_NE(first.find("\"garments\": 1,"), std::string::npos) << first;
  EXPECT_NE(first.find("\"sizes\": 4"), std::string::npos) << first;
  /* Nothing is ordered yet, so no piece entries: the garment's pieces wait in its entry, each
     stored by its name, with the garment's size names. */
  EXPECT_NE(first.find("\"pieces\": 0"), std::string::npos) << first;
  const std::string bytes = markerrun::contents(run.at("X.MRK"));
  for (const char *name :
       {"FRONT", "BACK", "SLEEVE", "COLLAR", "CUFF", "POCKET", "S", "M", "L", "XL"})
    EXPECT_NE(bytes.find(std::string(1, (char)strlen(name)) + name), std::string::npos) << name;

  /* Opened again and saved under another name: the same garment, sizes and pieces. */
  run.put("again.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("X.MRK") +
                           "\"\nkey return\nwait asleep\nmenu 1002 7\nwait asleep\ntext \"" +
                           run.at("Y.MRK") + "\"\nkey return\nwait asleep\n");
  pid = run.start(run.at("again.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_EQ(checkLine(run, run.at("Y.MRK")), first);
}
