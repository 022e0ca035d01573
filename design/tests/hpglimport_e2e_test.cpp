// File > Import > HP-GL Plot File in the whole program, under an event script: a plot written
// by design's own HP-GL driver is imported with the options answered and the file dialog
// answered; the new document, saved, holds the plotted outlines at their sizes.
#include <gtest/gtest.h>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/ringutil.h"

namespace {

/* File > Import opens its submenu at item 18; HP-GL is the submenu's last item. */
std::string importHpglChoice(void) {
  const int v = itemMiddle(18);
  return "press 85 10\nmove 105 " + std::to_string(v) + "\nmove 330 " + std::to_string(v) +
         "\nmove 380 577\nshot /tmp/hpt/dbg.png\nrelease 380 577\n";
}

TEST(DesignHpglImport, APlotOfDesignsOwnDriverComesBackAsItsPieces) {
  RunFolder folder("hpglimport");
  /* The HP-GL driver's plot of its fixture (device type 7): a 10 x 6 cm piece with a slanted
     corner, a spline run, a dashed line, a circle and a label. */
  folder.write("piece.PLT", readFile(std::string(VESTAMO_RESOURCE_SOURCES) +
                                     "/../../output/plot/tests/golden/hpgl-07.plt"));
  const std::string script =
      "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n" +
      importHpglChoice() +
      "key return\n"                           /* the options as they stand */
      "text \"piece.PLT\"\nkey return\n" +   /* the open dialog */
      shot(folder, "imported") + menuChoice(kFileLeft, itemMiddle(7)) +
      "text \"imported.PAT\"\nkey return\n";
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "importHpglCmd"), 1) << trace;
  EXPECT_EQ(countOf(trace, "convertSpikesToNotches"), 1) << "the plot gave polylines\n" << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("imported.PAT"));
  ASSERT_NE(doc, nullptr) << "the imported document was not saved\n" << trace << readFile(run.errPath);
  /* The piece comes back at its plotted size, 50 x 30 model units, within a plotter unit
     (1/80 of a model unit at 400 units per centimetre). */
  double best = 0, w = 0, h = 0;
  long n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next, n++) {
    double x0, y0, x1, y1;
    ASSERT_EQ(patExtent(p, &x0, &y0, &x1, &y1), 1);
    if ((x1 - x0) * (y1 - y0) > best) {
      best = (x1 - x0) * (y1 - y0);
      w = x1 - x0;
      h = y1 - y0;
    }
  }
  EXPECT_GE(n, 3) << "the piece, the spline run, the line and the circle";
  EXPECT_NEAR(w, 50, 1.01 / 80);
  EXPECT_NEAR(h, 30, 1.01 / 80);
  disposePatDoc(doc);
}

// From the command line, --out writes the imported document, or the run fails: it never ends
// with success and no file.
TEST(DesignHpglImport, TheCommandLineImportWritesItsOutOrFails) {
  RunFolder folder("hpglimport_cli");
  folder.write("piece.PLT", readFile(std::string(VESTAMO_RESOURCE_SOURCES) +
                                     "/../../output/plot/tests/golden/hpgl-07.plt"));
  mkdir(folder.path("taken.PAT").c_str(), 0755);  /* a folder where the document would go */
  struct Case {
    const char *out;
    int exitCode;
    bool written;
  };
  for (const Case &c : {Case{"D.PAT", 0, true}, Case{"taken.PAT", 1, false}}) {
    Started run = start(folder, "", {"--import", folder.path("piece.PLT"), "--kind", "hpgl", "--out",
                                     folder.path(c.out)},
                        "headless", folder.root);
    EXPECT_EQ(finish(run), c.exitCode) << c.out << "\n" << readFile(run.errPath);
    PatDoc **doc = c.written ? patfixture::readDocFile(folder.path(c.out)) : nullptr;
    EXPECT_EQ(doc != nullptr, c.written) << c.out;
    if (doc) {
      long n = 0;
      for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) n++;
      EXPECT_GE(n, 3) << "the plot's pieces";
      disposePatDoc(doc);
    }
  }
}

}  // namespace
