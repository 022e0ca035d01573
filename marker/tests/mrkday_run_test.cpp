// A cutting room's day in one run of the program: the start's new marker set to 150 cm, the
// shirt and trouser garments added and ordered, pieces placed by hand (an overlapping one taken
// back with Undo), the marker saved and nested from empty with its versions kept, saved, closed
// and opened again, its cost report printed, plotted and cut. What the program showed and wrote
// is then held against `marker --check` of the saved file: the status strip's length,
// efficiency and piece count, the cost report's figures (with the cost per garment worked out
// from them), the plot and the cut file's length.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/tests/commandoutput.h"
#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The marker window at the first place: its strip past the information box, the overlap
   light's circle. */
constexpr int kStripLeft = 204, kStripTop = 197, kStripRight = 846, kStripBottom = 215;
bool lightRed(const Picture &p) {
  const uint32_t c = p(272, 206);
  return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
}

/* A number of the JSON line by its key; NaN when it is not there. */
double jsonNumber(const std::string &json, const std::string &key) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + key + "\": (-?[0-9.]+)"))) return NAN;
  return std::stod(m[1]);
}

/* The first number after the label in the report's text; NaN when the label is missing. */
double reportNumber(const std::string &report, const std::string &label, int which = 1) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex(label + "\\s+([0-9.]+)(?:\\s*[|/]\\s*([0-9.]+))?"))) return NAN;
  return m[which].matched ? std::stod(m[which]) : NAN;
}

}  // namespace

TEST(MarkerDayRun, EveryFigureShownAndWrittenAgreesWithTheSavedMarker) {
  if (testcmd::output("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
  RunFolder run("day");
  const std::string trouser = markerrun::sourceRoot() + "/marker/files/tests/fixtures/trouser/";
  for (const char *f : {"TROUSER.GAR", "TROUSER.PAT"}) run.put(f, markerrun::contents(trouser + f));
  std::system(("touch -d 2000-01-01 '" + run.at("TROUSER.GAR") + "' '" + run.at("TROUSER.PAT") + "'").c_str());
  const std::string marker = run.at("D.MRK"), pdf = run.at("cost.pdf"), plot = run.at("D.PLT"),
                    cut = run.at("D.ICT");
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  auto addGarment = [&](const char *name) {
    return "menu 1004 6\nwait asleep\ntext \"" + run.at(name) + "\"\nkey return\nwait asleep\n";
  };
  /* Marker > Information (dialog 403, 644 x 460, at (190, 85)): a fabric weight typed into its
     first field, Recalculate, Print; the page set-up's OK; the job dialog's file field emptied
     and the PDF's path typed, then Print; Escape closes the dialog. */
  std::string report = "menu 1004 31\nwait asleep\ntext \"200\"\nclick 340 515\nwait asleep\n"
                       "click 245 515\nwait asleep\nclick 385 250\nwait asleep\nclick 495 199\n";
  for (int i = 0; i < 120; i++) report += "key delete\n";
  report += "text \"" + pdf + "\"\nclick 465 270\nwait asleep\nkey escape\nwait asleep\n";
  run.put("script.txt",
          "click 5 740\nwait asleep\n"
          /* Marker > Marker Settings: the width, then the two garments */
          "menu 1004 1\nwait asleep\ntext \"150\"\nkey return\nwait asleep\n" + addGarment("SHIRT.GAR") +
              addGarment("TROUSER.GAR") +
              /* Garment Quantities: one shirt of S and M, one trouser of 30 and 32 */
              "menu 1004 3\nwait asleep\ntext \"1\"\nkey down\ntext \"1\"\nkey down\nkey down\nkey down\n"
              "key down\ntext \"1\"\nkey down\ntext \"1\"\nkey return\nwait asleep\n" +
              shot("ordered.png") +
              /* the first cell's S and M fronts by hand, the second over the first; Undo */
              "press 190 114\nmove 250 300\nmove 300 400\nrelease 300 400\nwait asleep\n"
              "press 190 130\nmove 250 300\nmove 305 402\nrelease 305 402\nwait asleep\n" +
              shot("overlap.png") + "key z cmd\nwait asleep\n" + shot("undone.png") +
              /* File > Save As, then Automatic > Queue and Start from an empty marker; the test
                 clock passes the time limit and the finished run saves the marker */
              "menu 1002 7\nwait asleep\ntext \"" + marker + "\"\nkey return\nwait asleep\n"
              "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\nclick 416 336\nwait asleep\n"
              "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\n" + shot("nested.png") +
              "key s cmd\nwait asleep\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
              "\"\nkey return\nwait asleep\n" + shot("reopened.png") + report +
              /* File > Plot: the placement check's all-clear, the dialog's Plot, the file */
              "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\ntext \"" + plot +
              "\"\nkey return\nwait file " + plot + "\nwait asleep\n"
              /* Output > the front marker's cut file: the all-clear, the file */
              "menu 1007 10\nwait asleep\nkey return\nwait asleep\ntext \"" + cut + "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid, 180), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";

  /* The saved marker as --check reads it. */
  const std::string checkOut = run.at("check.txt");
  pid = run.start("", {"--check", marker}, "headless", {}, checkOut);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string check = markerrun::contents(checkOut);
  EXPECT_NE(check.find("\"garments\": 2,"), std::string::npos) << check;
  EXPECT_NE(check.find("\"legal\": true"), std::string::npos) << check;
  EXPECT_EQ(check.find("\"versions\": []"), std::string::npos) << "the run kept its versions\n" << check;
  const double length = jsonNumber(check, "length"), efficiency = jsonNumber(check, "efficiency");
  const double placed = jsonNumber(check, "placed"), ordered = jsonNumber(check, "ordered");
  EXPECT_EQ(placed, 30) << check;
  EXPECT_EQ(ordered, 30) << check;
  ASSERT_GT(length, 100.0) << check;

  /* The strip: red over the overlapping piece, off after its Undo and after the run; after
     reopening it shows the figures it showed when the run had finished, and the light agrees
     with the check. */
  std::vector<Picture> p(5);
  const char *names[] = {"ordered.png", "overlap.png", "undone.png", "nested.png", "reopened.png"};
  for (int i = 0; i < 5; i++) ASSERT_TRUE(markerrun::loadPicture(run.at(names[i]), p[(size_t)i])) << names[i];
  EXPECT_TRUE(lightRed(p[1]));
  EXPECT_FALSE(lightRed(p[2]));
  EXPECT_FALSE(lightRed(p[3]));
  EXPECT_FALSE(lightRed(p[4]));
  EXPECT_GT(markerrun::countDiffering(p[0], p[2], kStripLeft, kStripTop, kStripRight, kStripBottom), 20)
      << "one piece placed";
  EXPECT_EQ(markerrun::countDiffering(p[3], p[4], kStripLeft, kStripTop, kStripRight, kStripBottom), 0)
      << "the reopened marker's strip is the nested one's";

  /* The cost report: the check's length, efficiency and pieces, and the fabric per garment the
     cost functions take from them (laid area times the weight over the garments). */
  const std::string text = testcmd::output("pdftotext -layout '" + pdf + "' -");
  EXPECT_NEAR(reportNumber(text, "Marker length:") * 100.0, length, 0.006) << text;
  EXPECT_NEAR(reportNumber(text, "Waste of the marker:", 2), efficiency, 0.0051) << text;
  EXPECT_NEAR(reportNumber(text, "Waste of the marker:", 1), 100.0 - efficiency, 0.0051) << text;
  EXPECT_EQ(reportNumber(text, "Pieces placed:", 1), placed) << text;
  EXPECT_EQ(reportNumber(text, "Pieces placed:", 2), ordered) << text;
  const double garments = reportNumber(text, "Garments in the marker:");
  EXPECT_EQ(garments, 4) << text;
  const double laidLength = reportNumber(text, "Laid length:"), laidWidth = reportNumber(text, "Laid width:");
  EXPECT_EQ(laidWidth, 1.5) << text;
  EXPECT_NEAR(reportNumber(text, "Fabric per garment:"), laidLength * laidWidth * 200.0 / garments, 0.006) << text;

  /* The plot was written; the cut file ends at the marker's length and numbers every piece. */
  EXPECT_GT(markerrun::contents(plot).size(), 1000u);
  const std::string cutText = markerrun::contents(cut);
  ASSERT_FALSE(cutText.empty());
  char end[64];
  snprintf(end, sizeof end, "D2*M15*QX%.0fY0*M15*M42*M0*", length * 100.0);
  EXPECT_EQ(cutText.substr(cutText.size() - std::min(cutText.size(), strlen(end))), end) << cutText;
  size_t numbered = 0;
  for (size_t at = cutText.find("*N"); at != std::string::npos; at = cutText.find("*N", at + 1)) numbered++;
  EXPECT_EQ((double)numbered, placed);
}
