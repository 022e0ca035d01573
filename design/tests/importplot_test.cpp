// `design --import PLOT` on the HP-GL road: a plot written by design's own HP-GL driver comes
// back through the command line as its pieces, at the scale asked for, and the plot options'
// bad command lines are usage errors.
#include <nlohmann/json.hpp>

#include "programrun.h"

namespace {

using nlohmann::json;

// exitCode stays -1 until the run has finished. summary is a discarded value, not an object, when
// the output was no JSON, so check is_object() before indexing it.
struct PlotRun {
  int exitCode = -1;
  std::string out, err;
  json summary;
};

/* design with the arguments; its standard output parsed when it is one JSON line. */
PlotRun runImport(const RunFolder &folder, const std::vector<std::string> &aArg) {
  // Numbers the output files so that several runs in one folder, as in the table of cases below,
  // each keep their own.
  static int nRun = 0;
  const std::string outPath = folder.path("plotout" + std::to_string(++nRun) + ".txt");
  Started run = start(folder, "", aArg, "headless", "", {}, outPath);
  PlotRun r;
  // Wait for the program first: the two files read next are complete only once it has ended.
  r.exitCode = finish(run);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  // With exceptions off, a usage error's empty output gives a discarded value instead of a throw
  // that would end the test.
  r.summary = json::parse(r.out, nullptr, false);
  return r;
}

/* The widest piece's box width and height in centimetres; 0 without pieces. */
void widestPiece(const json &summary, double *w, double *h) {
  *w = *h = 0;
  if (!summary.is_object() || !summary["pieces"].is_array()) return;
  for (const json &p : summary["pieces"]) {
    // A box is two opposite corners, x then y: entries 0 and 2 give the width, 1 and 3 the height.
    const double pw = p["box"][2].get<double>() - p["box"][0].get<double>();
    const double ph = p["box"][3].get<double>() - p["box"][1].get<double>();
    // Compared by area, not by width alone: 10 x 6 (60) beats 12 x 1 (12). On a tie the earlier
    // piece stays.
    if (pw * ph > *w * *h) *w = pw, *h = ph;
  }
}

/* The driver's plot of its fixture (device type 7): a 10 x 6 cm piece with a slanted corner,
   a spline run, a dashed line, a circle and a label. */
std::string goldenPlot(void) {
  return readFile(std::string(VESTAMO_RESOURCE_SOURCES) + "/../../output/plot/tests/golden/hpgl-07.plt");
}

TEST(ImportPlotCommandLine, DriversPlotComesBackAsItsPieces) {
  RunFolder folder("import_plot");
  folder.write("piece.PLT", goldenPlot());
  folder.write("piece.txt", goldenPlot());
  // The sizes follow from the scale: at the standard 400 units per cm the 10 cm side is 4000
  // units, which 800 units per cm reads as 5 cm.
  struct {
    const char *what;
    std::vector<std::string> extra;
    const char *file;
    double w, h;
  } aCase[] = {
      {"by its name, standard scale", {}, "piece.PLT", 10, 6},
      {"by --kind whatever its name", {"--kind", "hpgl"}, "piece.txt", 10, 6},
      {"twice the units per cm halves it", {"--units-per-cm", "800"}, "piece.PLT", 5, 3},
      {"without the clean-up", {"--no-cleanup"}, "piece.PLT", 10, 6},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--import", folder.path(c.file), "--print-summary"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    PlotRun r = runImport(folder, args);
    // These two must stop the test, since the lines after them index the summary.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.summary.is_object()) << "not one JSON line: " << r.out << "\n" << r.err;
    EXPECT_GE(r.summary["patterns"].get<int>(), 3) << r.out;
    // The count and the list are reported separately and must agree.
    EXPECT_EQ(r.summary["pieces"].size(), r.summary["patterns"].get<size_t>());
    double w = 0, h = 0;
    widestPiece(r.summary, &w, &h);
    EXPECT_NEAR(w, c.w, 0.01) << r.out;
    EXPECT_NEAR(h, c.h, 0.01) << r.out;
  }
}

// An explicit --kind wins over the .PLT name. A refusal exits with 1 and still prints a JSON
// summary, unlike a usage error, which exits with 2 and prints none.
TEST(ImportPlotCommandLine, APlotReadAsDxfIsRefused) {
  RunFolder folder("import_plot_dxf");
  folder.write("piece.PLT", goldenPlot());
  PlotRun r = runImport(folder, {"--import", folder.path("piece.PLT"), "--kind", "dxf", "--print-summary"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  ASSERT_TRUE(r.summary.is_object()) << r.out;
  EXPECT_TRUE(r.summary.contains("refused")) << r.out;
}

TEST(ImportPlotCommandLine, AMissingPlotIsRefused) {
  RunFolder folder("import_plot_missing");
  PlotRun r = runImport(folder, {"--import", folder.path("none.plt"), "--print-summary"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  ASSERT_TRUE(r.summary.is_object()) << r.out;
  EXPECT_TRUE(r.summary.contains("refused")) << r.out;
}

/* design --import with its standard input as the shell gives it: from /dev/null, or closed. */
PlotRun runWithInput(const RunFolder &folder, const std::vector<std::string> &aArg, const char *redirect) {
  // This counter also starts at 1, so the file prefix differs from runImport's to keep the two
  // from sharing a name.
  static int nRun = 0;
  const std::string outPath = folder.path("stdinout" + std::to_string(++nRun) + ".txt");
  // The shell script takes the program as $0 and its arguments as $@, quoted so that paths stay
  // whole. exec replaces the shell with design, so the exit code is design's own. redirect is
  // pasted in as shell text.
  Started run = start(folder, "", aArg, "headless", "", {}, outPath,
                      {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirect});
  PlotRun r;
  // The time limit is what ends a run that sits waiting for input.
  r.exitCode = finish(run, 60);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  r.summary = json::parse(r.out, nullptr, false);
  return r;
}

TEST(ImportPlotCommandLine, DamagedPlotsSayWhatTheyLackAndNothingWaitsForInput) {
  RunFolder folder("import_plot_damaged");
  const std::string plot = goldenPlot();
  folder.write("piece.PLT", plot);
  /* Cut inside the piece's coordinates: the strokes before the cut stand. */
  const size_t cut = plot.find("PD", plot.size() / 2);
  // Without a match, cut + 6 would wrap round to 5 and the file would hold only the plot's first
  // five bytes.
  ASSERT_NE(cut, std::string::npos);
  // Keeps the "PD" and the four characters after it, so the file stops within that command's
  // coordinates.
  folder.write("cut.PLT", plot.substr(0, cut + 6));
  folder.write("start.PLT", "IN;SP1;PU0,");
  // \x03 ends each HP-GL label. A hex escape runs on through any hex digits, so the character
  // after it must not be one; P is fine. No pen-down move here, hence no patterns.
  folder.write("labels.PLT", "IN;SP1;PU100,100;LBFRONT\x03PU900,100;LBBACK\x03");
  struct {
    const char *what;
    const char *file;
    int exitCode;
    // Null leaves the error output unchecked.
    const char *warning;
  } aCase[] = {
      {"a whole plot", "piece.PLT", 0, nullptr},
      {"a plot cut off inside a command", "cut.PLT", 0, "the plot is damaged: the file ends inside a command"},
      {"nothing usable before the cut", "start.PLT", 1, "the plot is damaged: the file ends inside a command"},
      {"labels only", "labels.PLT", 1, "read HPGL - no patterns found"},
      {"no such file", "none.PLT", 1, nullptr},
  };
  for (const char *redirect : {"</dev/null", "<&-"}) {
    for (const auto &c : aCase) {
      SCOPED_TRACE(std::string(c.what) + " " + redirect);
      PlotRun r = runWithInput(folder, {"--import", folder.path(c.file), "--kind", "hpgl", "--print-summary"}, redirect);
      ASSERT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
      ASSERT_TRUE(r.summary.is_object()) << r.out << r.err;
      if (c.warning) {
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
      }
    }
  }
  // Without --kind this time, so the .PLT name decides the format.
  PlotRun cut1 = runWithInput(folder, {"--import", folder.path("cut.PLT"), "--print-summary"}, "</dev/null");
  EXPECT_EQ(cut1.summary.value("truncated", false), true) << cut1.out;
  EXPECT_EQ(cut1.summary.value("incomplete", false), true) << cut1.out;
  EXPECT_GE(cut1.summary.value("patterns", 0), 1) << cut1.out;
  PlotRun labels = runWithInput(folder, {"--import", folder.path("labels.PLT"), "--print-summary"}, "</dev/null");
  // The fallback of -1 makes a missing key fail the comparison.
  EXPECT_EQ(labels.summary.value("labels", -1), 2) << labels.out;
  EXPECT_EQ(labels.summary.value("labelsDropped", -1), 2) << labels.out;
}

// a.plt is never written, yet 2 is expected and not the 1 of a missing file: the options have to
// be judged before the plot is opened. The cases cover a missing value, an unknown kind, a
// repeated option, and a scale that is no number, zero or negative.
TEST(ImportPlotCommandLine, BadPlotOptionsAreUsageErrors) {
  RunFolder folder("import_plot_usage");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--import", "a.plt", "--kind"},
           {"--import", "a.plt", "--kind", "svg"},
           {"--import", "a.plt", "--kind", "hpgl", "--kind", "dxf"},
           {"--import", "a.plt", "--units-per-cm"},
           {"--import", "a.plt", "--units-per-cm", "many"},
           {"--import", "a.plt", "--units-per-cm", "0"},
           {"--import", "a.plt", "--units-per-cm", "-40"}}) {
    // The last argument differs in every case, so it is enough to name the one that failed.
    SCOPED_TRACE(args.back());
    PlotRun r = runImport(folder, args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage: design --import"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
