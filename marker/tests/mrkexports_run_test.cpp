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

#include <ctype.h>
#include <math.h>

#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/dpoint.h"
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
  /* With the settings a new installation has, every line carries the piece's name: the header
     its title, each row its pattern (the shirt's pieces are named in capitals). */
  EXPECT_EQ(lines[0], "PatName\t");
  for (size_t k = 1; k < lines.size(); k++) {
    ASSERT_GE(lines[k].size(), 2u) << "line " << k << " is empty";
    EXPECT_EQ(lines[k].back(), '\t');
    EXPECT_TRUE(isupper((unsigned char)lines[k][0])) << "line " << k << ": " << lines[k];
  }

  /* The marker is 674.48 cm long: two sections of 400 cm, named after the chosen name. */
  for (const char *name : {"SEC (1).jpg", "SEC (2).jpg"}) {
    const std::string b = markerrun::contents(run.at(name));
    ASSERT_GE(b.size(), 54u) << name;
    EXPECT_EQ(b.substr(0, 2), "BM") << "BMP data under the chosen extension";
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 18), 2000u) << name;
    EXPECT_EQ((uint8_t)b[28], 32);
    EXPECT_EQ(le32(b, 38), 500u);
    /* The picture page's default is "Black and white": every pixel black or white, the waste
       between the pieces white, the pieces' outlines and names black. */
    const int32_t w = (int32_t)le32(b, 18), h = (int32_t)le32(b, 22);
    ASSERT_EQ(b.size(), 54u + (size_t)w * h * 4);
    size_t white = 0, black = 0, other = 0;
    for (size_t k = 54; k + 4 <= b.size(); k += 4) {
      const uint8_t p0 = (uint8_t)b[k], p1 = (uint8_t)b[k + 1], p2 = (uint8_t)b[k + 2];
      if (p0 == 255 && p1 == 255 && p2 == 255) white++;
      else if (p0 == 0 && p1 == 0 && p2 == 0) black++;
      else other++;
    }
    EXPECT_EQ(other, 0u) << name << ": pixels neither black nor white";
    EXPECT_GT(white, b.size() / 4 / 10) << name << ": the waste is white";
    EXPECT_GT(black, b.size() / 4 / 100) << name << ": the pieces are drawn";
  }
  /* Past the marker's end (674.48 cm, 5 pixels a centimetre in the second section from
     400 cm) the picture is the white of the paper inside its frame. */
  {
    const std::string b = markerrun::contents(run.at("SEC (2).jpg"));
    ASSERT_GE(b.size(), 54u);
    const int32_t w = (int32_t)le32(b, 18), h = (int32_t)le32(b, 22);
    for (int32_t x : {1450, 1700, 1950})
      for (int32_t y = 5; y < h - 5; y++) {
        const size_t at = 54 + ((size_t)y * w + x) * 4;
        ASSERT_LT(at + 3, b.size());
        ASSERT_EQ((uint8_t)b[at] + (uint8_t)b[at + 1] + (uint8_t)b[at + 2], 3 * 255)
            << "pixel (" << x << ", " << y << ") past the marker's end";
      }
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

namespace {

struct PlotPt {
  double x, y;
};
using Outline = std::vector<PlotPt>;

/* The closed polylines of a plot at least a centimetre both ways: the pieces' outlines, in
   plotter units (the reader's model units times 80). */
std::vector<Outline> pieceOutlines(const std::string &path) {
  std::vector<Outline> out;
  HpglPlotRec *rec = readPlotFile(path.c_str());
  if (!rec) return out;
  for (int32_t i = 0; i < rec->polylineCount; i++) {
    const HpglPolyline &pl = rec->polylines[i];
    if (pl.open) continue;
    const DPoint *p = (const DPoint *)*pl.points;
    Outline o;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int32_t k = 0; k < pl.count; k++) {
      o.push_back({p[k].x * 80, -p[k].y * 80});
      x0 = fmin(x0, o.back().x), x1 = fmax(x1, o.back().x), y0 = fmin(y0, o.back().y), y1 = fmax(y1, o.back().y);
    }
    if (x1 - x0 >= 400 && y1 - y0 >= 400) out.push_back(o);
  }
  disposePlotRec(rec);
  return out;
}

double segDist(PlotPt p, PlotPt a, PlotPt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  const double t = l > 0 ? fmax(0.0, fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l)) : 0;
  return hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

/* The farthest a vertex of a lies from the closed outline b. */
double farthestFrom(const Outline &a, const Outline &b) {
  double worst = 0;
  for (PlotPt p : a) {
    double best = 1e300;
    for (size_t j = 0; j < b.size(); j++) best = fmin(best, segDist(p, b[j], b[(j + 1) % b.size()]));
    worst = fmax(worst, best);
  }
  return worst;
}

}  // namespace

// The placed marker plotted, its pieces removed, the plot imported into it (File > Import
// HP-GL Marker) and the marker plotted again: the second plot draws every piece where the first
// drew it, within one plotter unit, and nothing more. The first plot also holds what is no
// piece: the fabric's edges (which the clean-up joins into a rectangle round all the pieces)
// and the crossed box beside the fabric at the split line; taken for pieces, they widened the
// fabric and were drawn again, and the pieces, bumped onto the fabric by their whole-unit boxes,
// came back half a unit off across it.
TEST(MarkerExportsRun, AMarkerPlotImportedBackPlotsEveryPieceWhereItWas) {
  RunFolder run("hpglroundtrip");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string plot = run.at("CUT.HPGL"), again = run.at("AGAIN.HPGL");
  auto plotTo = [](const std::string &file) {
    return "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\ntext \"" + file +
           "\"\nkey return\nwait file " + file + "\nwait asleep\n";
  };
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\n" +
              plotTo(plot) +
              /* Piece > Remove All Pieces, File > Import HP-GL Marker... of the plot (its options
                 confirmed), then Plot again: question 67 answered Yes, the placement check's
                 all-clear, the device dialog, the file name */
              "menu 1005 12\nwait asleep\nmenu 1002 23\nwait asleep\nkey return\nwait asleep\ntext \"" + plot +
              "\"\nkey return\nwait asleep\nkey p cmd\nwait asleep\nclick 651 242\nwait asleep\nkey return\nwait "
              "asleep\nkey return\nwait asleep\ntext \"" + again + "\"\nkey return\nwait file " + again + "\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::vector<Outline> before = pieceOutlines(plot), after = pieceOutlines(again);
  /* The shirt's 36 placed pieces and the split mark, in both plots. */
  ASSERT_EQ(before.size(), 37u);
  EXPECT_EQ(after.size(), before.size()) << "no fabric frame or second split mark drawn as a piece";
  /* Every outline of the first plot is drawn again where it was: each of its vertices within
     one plotter unit of an outline of the second plot, and that outline's within one of it. */
  for (const Outline &o : before) {
    double best = 1e300;
    for (const Outline &q : after) best = fmin(best, fmax(farthestFrom(o, q), farthestFrom(q, o)));
    EXPECT_LE(best, 1.0 + 1e-9) << "the outline at plot (" << o[0].x << ", " << o[0].y << ")";
  }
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
