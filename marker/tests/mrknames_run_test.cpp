// Names beyond ASCII through every output of the marker, as a cutting room makes them: a DXF
// file "Hemd-ÄÖÜäöüßéèç.dxf" (code page 1252) whose pieces are "ÄRMELß" and "ÄÖÜäöüßéèç"
// imported by `design --import` into a pattern document and garment of that name, laid by
// `marker --new-marker` into "Lage-ÄÖÜäöüßéèç.MRK" and nested; then from the marker window the
// costing XML, the piece list, the cost report and the piece lists printed to PDF, the HP-GL
// plot and the cut file. Each is read as its format declares: the XML through its parser, the
// PDFs' text through poppler, the plot's and the cut file's texts as the devices' ASCII with
// the letters they lack spelled out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"
#include "platform/base/tests/commandoutput.h"
#include "platform/base/tests/plotlabels.h"

using markerrun::clickAt;
using markerrun::inDialog;
using markerrun::inPrintDialog;
using markerrun::printTo;
using markerrun::RunFolder;
using markerrun::kCostW;
using markerrun::kCostH;
using markerrun::kListsW;
using markerrun::kListsH;

namespace {

const char kUtf8Arm[] = "\xC3\x84RMEL\xC3\x9F";
const char kUtf8All[] = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7";
/* The same names in code page 1252, as the DXF file holds them. */
const char kAnsiArm[] = "\xC4RMEL\xDF";
const char kAnsiAll[] = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9\xE8\xE7";

std::string sh(const std::string &cmd) { return testcmd::output(cmd); }

std::string groups(std::initializer_list<std::pair<int, std::string>> g) {
  std::string s;
  for (const auto &[code, value] : g) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

/* Two box pieces in millimetres, each a block of its name with a notch on its lower edge. */
std::string namedDxf() {
  std::string s = groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "BLOCKS"}});
  int w = 200;
  for (const char *name : {kAnsiArm, kAnsiAll}) {
    s += groups({{0, "BLOCK"}, {8, "1"}, {2, name}, {10, "0"}, {20, "0"}, {70, "0"},
                 {0, "POLYLINE"}, {8, "1"}, {66, "1"}, {70, "1"}});
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {w, 0}, {w, 150}, {0, 150}})
      s += groups({{0, "VERTEX"}, {8, "1"}, {10, std::to_string(x)}, {20, std::to_string(y)}});
    s += groups({{0, "SEQEND"}, {0, "POINT"}, {8, "4"}, {10, std::to_string(w / 2)}, {20, "0"}, {50, "90"}});
    s += groups({{0, "TEXT"}, {8, "1"}, {10, "5"}, {20, "5"}, {40, "2"}, {1, std::string("Piece Name: ") + name}});
    s += groups({{0, "TEXT"}, {8, "1"}, {10, "5"}, {20, "9"}, {40, "2"}, {1, "Size: M"}, {0, "ENDBLK"}});
    w += 50;
  }
  s += groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  s += groups({{0, "INSERT"}, {8, "1"}, {2, kAnsiArm}, {10, "0"}, {20, "0"}});
  s += groups({{0, "INSERT"}, {8, "1"}, {2, kAnsiAll}, {10, "400"}, {20, "0"}});
  s += groups({{0, "TEXT"}, {8, "1"}, {10, "0"}, {20, "-50"}, {40, "2"}, {1, "UNITS: METRIC"}});
  return s + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

}  // namespace

TEST(MarkerNamesRun, EveryOutputReadsTheNamesBackAsTheyWere) {
  if (sh("command -v pdftotext").empty() || sh("command -v xmllint").empty())
    GTEST_SKIP() << "poppler-utils or xmllint missing";
  RunFolder run("names");
  const std::string style = run.at(std::string("Hemd-") + kUtf8All);
  run.put(std::string("Hemd-") + kUtf8All + ".dxf", namedDxf());
  const std::string program = run.program, resources = run.resourceFile;
  run.useDesign();
  pid_t pid = run.start("", {"--import", style + ".dxf", "--out", style + ".PAT"});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  run.program = program;
  run.resourceFile = resources;
  const std::string laid = run.at(std::string("Lage-") + kUtf8All + ".MRK");
  pid = run.start("", {"--new-marker", style + ".GAR", "--out", laid});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  pid = run.start("", {"--nest", laid, "--seconds", "2", "--seed", "1"});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);

  const std::string xml = run.at("costing.xml"), list = run.at("list.TXT"), cost = run.at("cost.pdf"),
                    lists = run.at("lists.pdf"), plot = run.at("plot.PLT"), cut = run.at("cut.ICT");
  auto save = [](const std::string &path) { return "text \"" + path + "\"\nkey return\nwait asleep\n"; };
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + laid + "\"\nkey return\nwait asleep\n" +
              "menu 1002 21\nwait asleep\n" + save(xml) + "menu 1007 9\nwait asleep\n" + save(list) +
              "menu 1004 31\nwait asleep\n" + clickAt(inDialog(kCostW, kCostH, 55, 430)) + "wait asleep\n" +
              clickAt(inPrintDialog(305, 170)) + "wait asleep\n" + printTo(cost) + "key escape\nwait asleep\n" +
              "menu 1002 13\nwait asleep\n" + clickAt(inDialog(kListsW, kListsH, 305, 170)) + "wait asleep\n" +
              printTo(lists) +
              "menu 1007 10\nwait asleep\nkey return\nwait asleep\n" + save(cut) +
              "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\ntext \"" + plot +
              "\"\nkey return\nwait file " + plot + "\nwait asleep\n");
  pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  const std::string markerName = std::string("Lage-") + kUtf8All + ".MRK";

  /* The costing XML: well formed, and its marker's file name the one on disk. */
  ASSERT_TRUE(std::filesystem::exists(xml)) << trace;
  EXPECT_EQ(sh("xmllint --xpath 'string(//MarkerFileName)' '" + xml + "'"), markerName + "\n")
      << markerrun::contents(xml);
  EXPECT_EQ(sh("xmllint --xpath 'string(//GarmentCode)' '" + xml + "'"), std::string("Hemd-") + kUtf8All + "\n");

  /* The printed cost report and piece lists, their text decoded through their fonts. */
  ASSERT_TRUE(std::filesystem::exists(cost)) << trace;
  const std::string report = sh("pdftotext -enc UTF-8 '" + cost + "' -");
  EXPECT_NE(report.find(markerName), std::string::npos) << report;
  ASSERT_TRUE(std::filesystem::exists(lists)) << trace;
  const std::string pieces = sh("pdftotext -enc UTF-8 '" + lists + "' -");
  EXPECT_NE(pieces.find(markerName), std::string::npos) << pieces;
  EXPECT_NE(pieces.find(kUtf8Arm), std::string::npos) << pieces;
  EXPECT_NE(pieces.find(kUtf8All), std::string::npos) << pieces;

  /* The plot's labels in the plotter's ASCII, the letters it lacks spelled out. */
  const std::string plt = markerrun::contents(plot);
  ASSERT_FALSE(plt.empty()) << trace;
  const std::vector<std::string> labels = testplot::labels(plt);
  for (const std::string &l : labels)
    for (unsigned char ch : l) EXPECT_LT(ch, 0x80) << l;
  auto has = [&](const std::string &want) { return testplot::anyHolds(labels, want); };
  EXPECT_TRUE(has("AERMELSS")) << plt.substr(0, 3000);
  EXPECT_TRUE(has("AEOEUeaeoeuesseec"));
  EXPECT_TRUE(has("Lage-AEOEUeaeoeuesseec.MRK"));

  /* The cut file: the cutter's ASCII throughout. */
  const std::string c = markerrun::contents(cut);
  ASSERT_FALSE(c.empty()) << trace;
  for (unsigned char ch : c) EXPECT_LT(ch, 0x80);
}
