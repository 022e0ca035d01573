// The plot emission in the whole program: the emission tests' fixture document (a graded piece
// with seam allowance, dart, notches of every style, inner marks, a spline edge, a linked copy,
// an annotation and an image frame) written by the program's document writer, opened in
// design under an event script, saved, plotted through File > Plot and the plot dialog to the
// text-command plotter, and saved again. The plot file is the emission tests' golden file and
// the two saved documents are the same bytes.
#include <gtest/gtest.h>

#include <regex>

#include "design/tests/programrun.h"
#include "output/plot/tests/emitfixture.h"
#include "patmodel/patlinks.h"
#include "shell/prefsfile/tests/prefsfixture.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patdocfile.h"

namespace {

/* The date of a page header changes every day; nothing else does. */
std::string withoutDate(const std::string &s) {
  return std::regex_replace(s, std::regex("[0-9]{1,2}-[0-9]{1,2}-[0-9]{4}"), "D-M-Y");
}

/* The text of the first label command ("S(...)" up to its end character 3). */
std::string firstLabel(const std::string &plot) {
  size_t at = plot.find("S(");
  if (at == std::string::npos) return "";
  at = plot.find(')', at);
  size_t end = plot.find('\x03', at);
  return at == std::string::npos || end == std::string::npos ? "" : plot.substr(at + 1, end - at - 1);
}

/* The label text at the start of the first label command replaced by the one given. */
std::string withFirstLabel(const std::string &plot, const std::string &text) {
  size_t at = plot.find("S(");
  if (at == std::string::npos) return plot;
  at = plot.find(')', at);
  size_t end = plot.find('\x03', at);
  if (at == std::string::npos || end == std::string::npos) return plot;
  return plot.substr(0, at + 1) + text + plot.substr(end);
}

class PlotGolden : public EmitFixture {
 protected:
  /* The fixture document as the one-size golden file plots it (page header on, the plot
     area of the emission tests), written by the program's writer. */
  void writeDocument(const std::string &path) {
    *plotOption(cfg(), kOptPageHeader) = 1;
    cfg()->areaSet = 1;
    cfg()->areaMin = lo;
    cfg()->areaMax = hi;
    /* a file keeps an image's frame flag for an attached image alone */
    ASSERT_EQ(attachImageToPat(image, pat, 0), 1);
    std::vector<unsigned char> bytes;
    {
      MemFile f;
      ASSERT_EQ(writePatDoc(f.ref), 1);
      bytes = f.bytes();
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    ASSERT_TRUE(out.good());
  }
  /* Preferences whose one plot device is the fixture's text-command plotter (device type 1,
     100 x 90 cm, full scale, one file), with the fixture's size list S, M, L (base M). */
  void writePrefs(const RunFolder &run) {
    const PlotConfig *c = cfg();
    prefsfixture::Fix f;
    f.units = 1;
    f.sizes = {"S", "M", "L"};
    f.base = 1;
    f.newDocMode = (*doc)->grainDir;  /* new documents advance their pages as the fixture's */
    prefsfixture::Dev d;
    d.w = c->plotWidth;
    d.len = c->plotLength;
    d.scale = 1.0;
    d.type = c->deviceType;
    d.p1 = c->dashLength;
    d.p2 = c->dashGap;
    d.i1 = c->penToolNumber;
    d.i2 = c->cutToolNumber;
    d.suffix = "PLT";
    d.name = "Text plotter";
    d.o84 = 0;
    d.o81 = c->strokeText;
    d.o96 = c->dashAllowed;
    d.useFolder = 0;
    d.folder = "";
    f.devs = {d};
    f.devDefault = 0;
    const prefsfixture::Bytes bytes = f.bytes();
    mkdir((run.path("data") + "/vestamo").c_str(), 0700);
    std::ofstream(run.path("data") + "/vestamo/Vestamo Design Preferences", std::ios::binary)
        << std::string(bytes.begin(), bytes.end());
  }
};

std::string goldenFile(const std::string &name) {
  return readFile(std::string(VESTAMO_RESOURCE_SOURCES) + "/../../output/plot/tests/golden/" + name);
}

/* Opens the fixture document, saves it as before.PAT, plots it through File > Plot (the plot
   dialog's Plot button, the save dialog answered with coat.PLT) and saves it as after.PAT. */
std::string plotRunScript(void) {
  const int dialogLeft = (1024 - 420) / 2, dialogTop = 30 + (768 - 30 - 240) / 5;
  const std::string plotButton =
      "click " + std::to_string(dialogLeft + 365) + " " + std::to_string(dialogTop + 210) + "\n";
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"coat.PAT\"\nkey return\n" +
         menuChoice(kFileLeft, itemMiddle(7)) + "text \"before.PAT\"\nkey return\n" +
         menuChoice(kFileLeft, itemMiddle(14)) + plotButton + "text \"coat.PLT\"\nkey return\n" +
         menuChoice(kFileLeft, itemMiddle(7)) + "text \"after.PAT\"\nkey return\n";
}

// File > Plot through the plot dialog (all pages, the one device) and the save dialog: the
// file is the one-size golden file of the emission tests, apart from the page header's words,
// which come from the program's resources.
TEST_F(PlotGolden, FilePlotWritesTheGoldenFile) {
  RunFolder run("plotgolden");
  writeDocument(run.path("coat.PAT"));
  writePrefs(run);
  run.write("script.txt", plotRunScript());
  Started program = start(run, run.path("script.txt"), {}, "headless", run.root,
                          {"VESTAMO_COMMAND_TRACE=" + run.path("trace.txt")});
  ASSERT_EQ(finish(program), 0) << readFile(program.errPath);
  EXPECT_EQ(countOf(readFile(run.path("trace.txt")), "cutPatDocCmd"), 1);

  const std::string plot = readFile(run.path("coat.PLT"));
  ASSERT_FALSE(plot.empty()) << "the plot wrote no file";
  std::string golden = goldenFile("emit-one-size.plt");
  ASSERT_FALSE(golden.empty());
  /* The header names the garment and labels the scales and the date with the resources'
     words; the emission tests run without them. */
  EXPECT_EQ(withoutDate(firstLabel(plot)),
            "Garment: shirt.GAR   Scale X: 100.0%   Scale Y: 100.0%   Date: D-M-Y");
  EXPECT_EQ(withFirstLabel(withoutDate(plot), firstLabel(golden)), golden);
}

// The document saved after the plot is the one saved before it, byte for byte: the file
// reader leaves the piece's seam marked stale, and the plot builds the seam for itself and
// puts the document's cut line and marks back.
TEST_F(PlotGolden, TheDocumentSavedAfterThePlotIsTheOneSavedBefore) {
  RunFolder run("plotsaves");
  writeDocument(run.path("coat.PAT"));
  writePrefs(run);
  run.write("script.txt", plotRunScript());
  Started program = start(run, run.path("script.txt"), {}, "headless", run.root);
  ASSERT_EQ(finish(program), 0) << readFile(program.errPath);
  const std::string before = readFile(run.path("before.PAT"));
  const std::string after = readFile(run.path("after.PAT"));
  ASSERT_FALSE(before.empty()) << "nothing saved before the plot";
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) at++;
  EXPECT_TRUE(before == after) << "the plot changed the document: " << before.size() << " and "
                               << after.size() << " bytes, the first difference at " << at;
}

}  // namespace
