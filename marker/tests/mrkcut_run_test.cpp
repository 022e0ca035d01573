// Cutting a marker as a user does: the placed fixture opened, Output > Write Cut File of Front
// Marker chosen and a name given in the save dialog, then Output > Write Cut File, which cuts
// every open marker. The cut file lands beside the
// marker under the marker's name with the cut file extension, and it is a well-formed cut
// program: header, one number block per placed piece, the end of the marker, the end block.
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

TEST(MarkerCutRun, TheFrontMarkerIsWrittenAsACutFileBesideIt) {
  RunFolder run("cutfile");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string open = "key o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\n";
  run.put("script.txt",
          /* a click ends the splash; the start's untitled window is closed */
          "click 5 740\nkey w cmd\nwait asleep\n" + open +
              /* Output item 10: the placement check says all is well, then the save dialog takes a name */
              "menu 1007 10\nwait asleep\nkey return\nwait asleep\ntext \"" + run.at("P.ICT") + "\"\nkey return\n"
              "wait asleep\n"
              /* Output item 11 cuts every open marker: the one window's, under another name */
              "menu 1007 11\nwait asleep\nkey return\nwait asleep\ntext \"" + run.at("ALL.ICT") +
              "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string cut = markerrun::contents(run.at("P.ICT"));
  ASSERT_FALSE(cut.empty()) << "the cut file was written; commands reached: "
                            << markerrun::contents(run.at("trace.txt"));
  EXPECT_EQ(cut.rfind("H1*ZX0*G71*D2*M15*M42*N1*", 0), 0u);
  EXPECT_EQ(cut.find('\n'), std::string::npos) << "no label block was asked for";
  /* The marker is 674.48 cm long (BACK laid whole, unfolded at its mirror line): its end
     block, then the end of the program. */
  const std::string end = "D2*M15*QX67448Y0*M15*M42*M0*";
  EXPECT_EQ(cut.substr(cut.size() - end.size()), end) << cut;
  size_t pieces = 0;
  for (size_t at = cut.find("*N"); at != std::string::npos; at = cut.find("*N", at + 1)) pieces++;
  EXPECT_EQ(pieces, 36u) << "one number block for each of the 36 placed pieces";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("cutMarkerCmd"), std::string::npos);
  EXPECT_NE(trace.find("cutAllMarkersCmd"), std::string::npos);
  EXPECT_EQ(markerrun::contents(run.at("ALL.ICT")), cut) << "the same marker, the same file";
}
