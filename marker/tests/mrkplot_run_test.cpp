// Plotting and printing a marker in the whole program, under event scripts: the placed fixture
// opened, File > Plot with the marker's plot-file dialog and the save dialog answered writes an
// HP-GL file that hp2xx (an independent reader) renders with the fabric's edge lines; File >
// Print with page set-up and the job dialog answered writes a PDF with a page for every page
// of the marker's page grid.
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

bool have(const char *tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/* The placed fixture opened from the run's folder, after the splash and the untitled window. */
std::string openPlaced(const RunFolder &run) {
  return "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.placedCopy("P.MRK") +
         "\"\nkey return\nwait asleep\n";
}

/* hp2xx's strokes of an HP-GL file, millimetres from the drawing's lower-left corner. */
struct Stroke {
  double x0, y0, x1, y1;
};
std::vector<Stroke> hp2xxStrokes(const std::string &file) {
  std::string cmd = "hp2xx -q -t -m gpt -f - '" + file + "' 2>/dev/null";
  std::vector<Stroke> out;
  FILE *pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  char buf[256];
  bool up = true;
  double px = 0, py = 0;
  while (fgets(buf, sizeof buf, pipe)) {
    if (!strncmp(buf, "#PU", 3)) {
      up = true;
      continue;
    }
    double x, y;
    if (sscanf(buf, "%lf %lf", &x, &y) != 2) continue;
    if (!up) out.push_back(Stroke{px, py, x, y});
    up = false;
    px = x;
    py = y;
  }
  pclose(pipe);
  return out;
}

}  // namespace

TEST(MarkerPlotRun, PlotWritesAnHpglFileWithTheFabricEdgesThatHp2xxRenders) {
  if (!have("hp2xx")) GTEST_SKIP() << "hp2xx missing";
  RunFolder run("plot");
  const std::string plt = run.at("P.PLT");
  run.put("script.txt", openPlaced(run) +
                            /* File > Plot: the placement check's all-clear answered, the
                               plot-file dialog's Plot, then the file named */
                            "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\n"
                            "wait asleep\ntext \"" + plt + "\"\nkey return\nwait file " + plt +
                            "\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  ASSERT_EQ(access(plt.c_str(), F_OK), 0) << "the plot wrote no file\n"
                                           << markerrun::contents(run.at("trace.txt"));
  const std::string png = run.at("P.png");
  ASSERT_EQ(std::system(("hp2xx -q -m png -f '" + png + "' '" + plt + "' >/dev/null 2>&1").c_str()), 0);
  markerrun::Picture picture;
  ASSERT_TRUE(markerrun::loadPicture(png, picture));
  long ink = 0;
  for (uint32_t px : picture.rgb) ink += px != 0xFFFFFF;
  EXPECT_GT(ink, 100);
  /* The two fabric edges: level strokes as long as the marker, the fabric width apart. */
  std::vector<Stroke> strokes = hp2xxStrokes(plt);
  double longest = 0;
  for (const Stroke &s : strokes)
    if (std::fabs(s.y0 - s.y1) < 0.01) longest = std::max(longest, std::fabs(s.x1 - s.x0));
  std::vector<double> edges;
  for (const Stroke &s : strokes)
    if (std::fabs(s.y0 - s.y1) < 0.01 && std::fabs(s.x1 - s.x0) > 0.95 * longest) edges.push_back(s.y0);
  ASSERT_GE(edges.size(), 2u);
  std::sort(edges.begin(), edges.end());
  EXPECT_GT(longest, 100.0) << "the edges run the marker's length, mm";
  EXPECT_GT(edges.back() - edges.front(), 100.0) << "the fabric width apart, mm";
}

namespace {

/* File > Print (item 12) or Print Fitted to One Page (item 14) into a PDF: the placement
   check's all-clear, the page set-up's OK, the job dialog's file field (item 7) retyped, Print.
   The number of pages pdfinfo reads, 0 when there is no PDF. */
int printPages(RunFolder &run, int item, const std::string &pdf) {
  std::string script = openPlaced(run) + "menu 1002 " + std::to_string(item) +
                       "\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\n"
                       "click 497 199\n";
  for (int i = 0; i < 40; i++) script += "key delete\n";
  script += "text \"" + pdf + "\"\nkey return\nwait file " + pdf + "\nwait asleep\n";
  run.put("print.txt", script);
  pid_t pid = run.start(run.at("print.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("print-trace.txt")});
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  FILE *p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
  if (!p) return 0;
  char buf[256];
  int pages = 0;
  while (fgets(buf, sizeof buf, p))
    if (sscanf(buf, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

/* The words pdftotext finds on the pages of a PDF, with their boxes (points, y down). */
struct PdfWord {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};
std::vector<PdfWord> pdfWords(const std::string &pdf) {
  std::vector<PdfWord> out;
  FILE *p = popen(("pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char line[512];
  int page = 0;
  while (fgets(line, sizeof line, p)) {
    if (strstr(line, "<page ")) page++;
    PdfWord w{page, 0, 0, 0, 0, ""};
    char word[128];
    if (sscanf(line, " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%127[^<]", &w.x0, &w.y0,
               &w.x1, &w.y1, word) != 5)
      continue;
    w.text = word;
    out.push_back(w);
  }
  pclose(p);
  return out;
}

const char *const kPieceNames[] = {"FRONT", "BACK", "SLEEVE", "CUFF", "POCKET", "COLLAR"};
bool isPieceName(const std::string &w) {
  for (const char *n : kPieceNames)
    if (w == n) return true;
  return false;
}
/* A piece name with more after it: the next label line printed on the same line. */
bool runsOnFromPieceName(const std::string &w) {
  for (const char *n : kPieceNames)
    if (w.size() > strlen(n) && w.compare(0, strlen(n), n) == 0) return true;
  return false;
}

}  // namespace

TEST(MarkerPlotRun, PrintWritesAPageForEveryPageOfTheGridAndFittedOnePage) {
  if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  RunFolder run("print");
  /* The fixture's marker, 674.3 cm by 150 cm (BACK laid whole), on the A4 page's printable
     19.7 by 28.4 cm (a quarter inch off each side): 24 pages along the marker times 8 rows
     across the fabric, and one more for the information block, which does not fit behind the
     marker's end. */
  EXPECT_EQ(printPages(run, 12, run.at("grid.pdf")), 24 * 8 + 1);
  EXPECT_EQ(printPages(run, 14, run.at("fitted.pdf")), 1);
  const std::string trace = markerrun::contents(run.at("print-trace.txt"));
  EXPECT_NE(trace.find("printMarker 1"), std::string::npos) << trace;
  /* On the fitted page the pieces' labels shrink with the marker (at full size, 20 points
     high, they buried it): every piece name is a few points high. */
  if (!have("pdftotext")) return;
  int names = 0;
  double tallest = 0;
  for (const PdfWord &w : pdfWords(run.at("fitted.pdf"))) {
    if (!isPieceName(w.text)) continue;
    names++;
    tallest = std::max(tallest, w.y1 - w.y0);
  }
  EXPECT_GT(names, 0) << "the labels are printed";
  EXPECT_LT(tallest, 6.0) << "points";
  /* At 1:1 each label line stands on its own line at the label's size (0.5 cm, about 14
     points, its box about 16): the piece name, its size and bundle number and the marker name
     one above the other inside the piece, none run on into the next ("FRONTS <1>P.M" at 81
     points, where the last stroke left the pen, before). */
  names = 0;
  tallest = 0;
  std::vector<std::string> runOn;
  for (const PdfWord &w : pdfWords(run.at("grid.pdf"))) {
    if (runsOnFromPieceName(w.text)) runOn.push_back(w.text);
    if (!isPieceName(w.text)) continue;
    names++;
    tallest = std::max(tallest, w.y1 - w.y0);
  }
  EXPECT_GT(names, 20) << "the labels are printed";
  EXPECT_LT(tallest, 20.0) << "points";
  EXPECT_GT(tallest, 12.0) << "points";
  EXPECT_TRUE(runOn.empty()) << runOn.size() << " label lines run on, the first " << runOn.front();
}

// Pieces that carry text annotations print them on the tiled pages (the jacket's pieces have
// their style name, category and cutting notes as texts): the print ends, and each cuff's
// "CUFF 2X" stands on the page of the cuff, near its label. The marker's pages had no plot
// transform of the shared driver, and printing the first annotation crashed the program.
TEST(MarkerPlotRun, PrintedAnnotationsStandOnTheirPieces) {
  if (!have("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  namespace fs = std::filesystem;
  RunFolder run("printannot");
  const std::string jacket = markerrun::sourceRoot() + "/marker/files/tests/fixtures/jacket/";
  for (const char *name : {"JKT.GAR", "JKT.PAT", "JACKET.MRK"}) {
    run.put(name, markerrun::contents(jacket + name));
    std::error_code ec;
    /* the sources older than the marker: no changed-source warning on opening */
    if (std::strcmp(name, "JACKET.MRK") != 0)
      fs::last_write_time(run.at(name), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20), ec);
  }
  const std::string pdf = run.at("jacket.pdf");
  std::string script = "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("JACKET.MRK") +
                       "\"\nkey return\nwait asleep\nmenu 1002 12\nwait asleep\nkey return\nwait asleep\n"
                       "key return\nwait asleep\nclick 497 199\n";
  for (int i = 0; i < 40; i++) script += "key delete\n";
  script += "text \"" + pdf + "\"\nkey return\nwait file " + pdf + "\nwait asleep\n";
  run.put("print.txt", script);
  pid_t pid = run.start(run.at("print.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::vector<PdfWord> words = pdfWords(pdf);
  int styles = 0, cuffNotes = 0;
  for (const PdfWord &w : words) {
    styles += w.text == "JACKET";
    if (w.text != "2X") continue;
    cuffNotes++;
    double nearest = 1e9;
    for (const PdfWord &l : words)
      if (l.page == w.page && l.text == "CUFF" && l.y1 - l.y0 < 20)  /* a label line */
        nearest = std::min(nearest, std::hypot(l.x0 - w.x0, l.y0 - w.y0));
    EXPECT_LT(nearest, 283.0) << "within 10 cm of a cuff's label, page " << w.page;
  }
  EXPECT_GT(styles, 0) << "the annotations are printed";
  EXPECT_EQ(cuffNotes, 2) << "one note on each of the two cuffs";
}

// Printing over a file that is there asks first: File > Print Fitted to One Page into a PDF
// of that name shows the replace question; Cancel keeps the file and the job dialog, a second
// Print with Replace writes the page.
TEST(MarkerPlotRun, PrintingOverAFileAsksBeforeItIsReplaced) {
  if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  RunFolder run("printover");
  const std::string pdf = run.at("old.pdf");
  run.put("old.pdf", "kept");
  std::string script = openPlaced(run) + "menu 1002 14\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\n"
                       "click 497 199\n";
  for (int i = 0; i < 40; i++) script += "key delete\n";
  script += "text \"" + pdf + "\"\nkey return\nwait asleep\n";
  /* the question's Cancel, then the job dialog's */
  run.put("cancel.txt", script + "key escape\nwait asleep\nkey escape\nwait asleep\n");
  pid_t pid = run.start(run.at("cancel.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_EQ(markerrun::contents(pdf), "kept");

  run.put("replace.txt", script + "key return\nwait asleep\n");
  pid = run.start(run.at("replace.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(pdf).substr(0, 5), "%PDF-");
}

namespace {

/* Dark pixels of the read-out strip along the window's bottom (left of the scroll bar). */
int readoutInk(const markerrun::Picture &p) {
  int n = 0;
  for (int y = 624; y < 639; y++)
    for (int x = 56; x < 700; x++)
      if ((p(x, y) & 0xFF) < 0x60) n++;
  return n;
}

}  // namespace

// A written plot or cut file is confirmed without a dialog that would stop a script: the note
// stands in the marker window's read-out strip until the pointer moves, through the redraw
// that follows the output.
TEST(MarkerPlotRun, AWrittenPlotOrCutFileIsConfirmedInTheReadout) {
  RunFolder run("written");
  const std::string plt = run.at("P.PLT"), cut = run.at("P.ICT");
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  run.put("script.txt", openPlaced(run) + shot("before.png") +
                            "key p cmd\nwait asleep\nkey return\nwait asleep\nkey return\n"
                            "wait asleep\ntext \"" + plt + "\"\nkey return\nwait file " + plt +
                            "\nwait asleep\n" + shot("plot.png") +
                            "menu 1007 10\nwait asleep\nkey return\nwait asleep\ntext \"" + cut +
                            "\"\nkey return\nwait file " + cut + "\nwait asleep\n" + shot("cut.png"));
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  ASSERT_EQ(access(plt.c_str(), F_OK), 0);
  ASSERT_EQ(access(cut.c_str(), F_OK), 0);
  markerrun::Picture before, plot, written;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("plot.png"), plot));
  ASSERT_TRUE(markerrun::loadPicture(run.at("cut.png"), written));
  /* The pointer lies outside the window all along: the strip shows no position. */
  EXPECT_EQ(readoutInk(before), 0);
  EXPECT_GT(readoutInk(plot), 100) << "the plot's note";
  EXPECT_GT(readoutInk(written), 100) << "the cut file's note";
  EXPECT_GT(markerrun::countDiffering(plot, written, 56, 624, 700, 639), 50) << "two notes";
}

namespace {

/* The output settings dialog (404) as the program places it. */
constexpr int kOutputW = 780, kOutputH = 590;
std::string outputItem(int h, int v) { return markerrun::clickAt(markerrun::inDialog(kOutputW, kOutputH, h, v)); }

}  // namespace

// The output settings are what the plot and the print take: with the fabric edges and the
// piece names unticked in File > Output Settings, the plot file has no edge lines and the
// print no piece name (the print before the change has one in every piece).
TEST(MarkerPlotRun, TheOutputSettingsSetWhatThePlotAndThePrintWrite) {
  if (!have("hp2xx") || !have("pdftotext")) GTEST_SKIP() << "hp2xx or pdftotext missing";
  RunFolder run("outputsettings");
  const std::string plt = run.at("P.PLT"), before = run.at("before.pdf"), after = run.at("after.pdf");
  /* File > Print Fitted to One Page into the PDF. */
  auto fittedPrint = [](const std::string &pdf) {
    return "menu 1002 14\nwait asleep\nkey return\nwait asleep\nkey return\nwait asleep\n" +
           markerrun::printTo(pdf) + "wait file " + pdf + "\n";
  };
  run.put("script.txt", openPlaced(run) + fittedPrint(before) + "menu 1002 10\nwait asleep\n" +
                            outputItem(30, 89) /* 7: piece names */ +
                            outputItem(230, 49) /* 31: fabric edges */ + "shot " +
                            run.at("dialog.png") + "\n" + outputItem(735, 570) /* OK */ +
                            "wait asleep\nkey p cmd\nwait asleep\nkey return\nwait asleep\nkey return\n"
                            "wait asleep\ntext \"" + plt + "\"\nkey return\nwait file " + plt +
                            "\nwait asleep\n" + fittedPrint(after));
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  ASSERT_EQ(access(plt.c_str(), F_OK), 0);
  /* No level stroke runs the marker's length: the edges are not plotted. */
  double longest = 0, widest = 0;
  for (const Stroke &s : hp2xxStrokes(plt)) {
    widest = std::max({widest, s.x0, s.x1});
    if (std::fabs(s.y0 - s.y1) < 0.01) longest = std::max(longest, std::fabs(s.x1 - s.x0));
  }
  EXPECT_GT(widest, 1000.0) << "the marker is plotted, mm";
  EXPECT_LT(longest, 0.5 * widest) << "an edge line is plotted";
  auto pieceNames = [](const std::string &pdf) {
    int n = 0;
    for (const PdfWord &w : pdfWords(pdf)) n += isPieceName(w.text);
    return n;
  };
  EXPECT_GT(pieceNames(before), 20) << "the pieces' names in the pieces";
  EXPECT_EQ(pieceNames(after), 0);
}
