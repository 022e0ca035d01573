// The marker's exports as a user makes them: the placed fixture opened, then File > Export
// Costing XML..., Output > Piece List and File > Database Picture... (its page confirmed), each
// answered in the save dialog; the files are checked by readers of their own: xmllint for the
// XML, a tab splitter for the piece list, the BMP headers of the section pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "marker/tests/markerrun.h"
#include "platform/base/tests/commandoutput.h"

using markerrun::RunFolder;

namespace {

std::vector<std::string> splitOn(const std::string &text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

uint32_t le32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 |
         (uint32_t)(uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

}  // namespace

TEST(MarkerExportsRun, CostingPieceListAndSectionPicturesFromTheirMenus) {
  RunFolder run("exportsrun");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string xml = run.at("P Costing.xml"), list = run.at("P.TXT"), picture = run.at("SEC.jpg");
  auto save = [](const std::string &path) { return "text \"" + path + "\"\nkey return\nwait asleep\n"; };
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
              "\"\nkey return\nwait asleep\n"
              /* File item 21, Output item 9 */
              "menu 1002 21\nwait asleep\n" + save(xml) + "menu 1007 9\nwait asleep\n" + save(list) +
              /* File item 20: the picture page confirmed with Return, then the first section's
                 name */
              "menu 1002 20\nwait asleep\nkey return\nwait asleep\n" + save(picture));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  for (const char *cmd : {"exportMarkerCostingXml", "exportPieceList", "exportMarkerPictureSections"})
    EXPECT_NE(trace.find(cmd), std::string::npos) << cmd << " reached; trace:\n" << trace;

  const std::string x = markerrun::contents(xml);
  ASSERT_FALSE(x.empty()) << "the XML was written";
  EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0) << x;
  EXPECT_NE(x.find("<MarkerFileName>P.MRK</MarkerFileName>"), std::string::npos) << x;

  const std::string t = markerrun::contents(list);
  ASSERT_FALSE(t.empty()) << "the piece list was written";
  const std::vector<std::string> lines = splitOn(t, '\n');
  ASSERT_GE(lines.size(), 2u);
  /* As many fields in every line as titles in the header (the label settings choose them). */
  auto tabs = [](const std::string &l) { return std::count(l.begin(), l.end(), '\t'); };
  for (size_t k = 1; k < lines.size(); k++) EXPECT_EQ(tabs(lines[k]), tabs(lines[0])) << "line " << k;
  EXPECT_EQ(lines.size(), 37u) << "the header and the 36 placed pieces";

  /* The marker is 674.31 cm long: two sections of 400 cm, named after the chosen name. */
  for (const char *name : {"SEC (1).jpg", "SEC (2).jpg"}) {
    const std::string b = markerrun::contents(run.at(name));
    ASSERT_GE(b.size(), 54u) << name;
    EXPECT_EQ(b.substr(0, 2), "BM") << "BMP data under the chosen extension";
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 18), 2000u) << name;
    EXPECT_EQ((uint8_t)b[28], 32);
    EXPECT_EQ(le32(b, 38), 500u);
  }
  EXPECT_TRUE(markerrun::contents(run.at("SEC (3).jpg")).empty()) << "674 cm is below 2 x 400 cm: the second section is the last";
}

TEST(MarkerExportsRun, AMarkerPlotImportsBackAsAGarmentThatDesignOpens) {
  RunFolder run("hpglimportrun");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string plot = run.at("CUT.HPGL");
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
              "\"\nkey return\nwait asleep\n"
              /* File > Plot into CUT.HPGL: the placement check and the plot-file dialog answered */
              "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\ntext \"" + plot +
              "\"\nkey return\nwait file " + plot + "\nwait asleep\n"
              /* Piece > Remove All Pieces, then File > Import HP-GL Marker...: the options
                 confirmed, the plot chosen; then File > Save */
              "menu 1005 12\nwait asleep\nmenu 1002 23\nwait asleep\nkey return\nwait asleep\ntext \"" +
              plot + "\"\nkey return\nwait asleep\nkey s cmd\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("importHpglMarkerCmd"), std::string::npos) << trace;
  ASSERT_FALSE(markerrun::contents(run.at("CUT.pat")).empty()) << "the patterns beside the marker\n" << trace;
  ASSERT_FALSE(markerrun::contents(run.at("CUT.gar")).empty()) << "the garment beside them";

  /* The saved marker holds the shirt and the imported garment, whose pieces are placed: the
     shirt's 36 were taken off first. */
  const std::string check = testcmd::output("VESTAMO_DISPLAY=headless VESTAMO_RESOURCE_FILE='" +
                                            run.resourceFile + "' '" + run.program + "' --check '" +
                                            marker + "'");
  EXPECT_NE(check.find("\"garments\": 2,"), std::string::npos) << check;
  EXPECT_EQ(check.find("\"placed\": 0,"), std::string::npos) << check;

  /* design opens the imported patterns, its garment question answered with CUT.gar. */
  run.useDesign();
  run.put("design.txt", "click 5 740\nwait asleep\ntext \"" + run.at("CUT.gar") + "\"\nkey return\nwait asleep\n");
  pid = run.start(run.at("design.txt"), {run.at("CUT.pat")}, "headless",
                  {"VESTAMO_COMMAND_TRACE=" + run.at("design-trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_NE(markerrun::contents(run.at("design-trace.txt")).find("openRequestPattern 1 1"), std::string::npos)
      << "design opened the imported patterns";
}

TEST(MarkerExportsRun, MarkerDataGoesToTheDbFolderOfTheDatabasePreferences) {
  RunFolder run("dbfolderrun");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string db = run.at("DB");
  mkdir(db.c_str(), 0700);
  /* The database preferences: the DB folder's path, then an empty DB root. */
  mkdir(run.at("data/vestamo").c_str(), 0700);
  run.put("data/vestamo/Vestamo Database Preferences", std::string(1, (char)db.size()) + db + std::string(1, '\0'));
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
              "\"\nkey return\nwait asleep\n"
              /* File item 27: no hand-over program is set up, which the user is told */
              "menu 1002 27\nwait asleep\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string data = markerrun::contents(db + "/MarkerData.txt");
  ASSERT_FALSE(data.empty()) << markerrun::contents(run.at("trace.txt"));
  const std::vector<std::string> f = splitOn(data, '\t');
  ASSERT_EQ(f.size(), 17u) << data;
  EXPECT_EQ(f[4], "Open");
  EXPECT_EQ(f[15], marker) << "outside the (empty) DB root: the whole path";
  EXPECT_EQ(f[16], "1\n");
  const std::vector<std::string> s = splitOn(markerrun::contents(db + "/mSearch.txt"), '\t');
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], "SHIRT");
}
