// svgexport_test.cpp: the SVG export of a pattern document: the exact text of an edge-case
// document against its golden file, the turned drawing, file names and replacement, escaping
// read back through an XML parser, true size measured on a rendering, and the document left as
// it was.
#include "svgtest.h"

#include "output/svg/outfiles.h"
#include "output/svg/svgexport.h"
#include "output/svg/svgwriter.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/tests/splinetest.h"
#include "output/plot/devtext.h"
#include "output/plot/outtext.h"
#include "patmodel/darts.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"

namespace {

using namespace svgtest;

/* The golden files: VESTAMO_UPDATE_GOLDEN=1 writes them anew. */
fs::path goldenPath(const char *name) {
  return fs::path(VESTAMO_SOURCE_DIR) / "output/svg/tests/golden" / name;
}
void expectGolden(const std::string &text, const char *name) {
  const fs::path p = goldenPath(name);
  if (getenv("VESTAMO_UPDATE_GOLDEN")) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  EXPECT_EQ(text, readFile(p)) << "golden file " << p;
}

long countOf(const std::string &text, const std::string &piece) {
  long n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

class SvgExport : public SvgDocTest {
 protected:
  /* The edge-case document: a piece whose first vertex is (12.5, 3), a circle-marked inner
     point, an image turned by 45 degrees and an accented annotation attached to it, and a
     background image. */
  void buildEdgeCase() {
    pat = addPat({{12.5, 3}, {112.5, 3}, {112.5, 53}, {12.5, 53}});
    addPatPoint(60, 30, pat)->flags &= (uint16_t)~kVFlagSel1;
    image = addImage("logo.png", DRect{40, 15, 60, 25}, 45, pat);
    background = addImage("paper.jpg", DRect{0, 0, 1500, 1000}, 0, nullptr);
    background->flags |= kImageLocked;
    addAnnot("Caf\x8E cr\x8Fme", Rect{40, 20, 50, 60}, pat);
    option(kOptInnerMarks, true);
    option(kOptImageFrames, true);
    option(kOptLinkedCopies, true);
  }
  std::string exportM() {
    EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "M"), 1);
    return readFile(dir / "shirt-M.svg");
  }
  PatRec **pat = nullptr;
  ImageObjRec *image = nullptr, *background = nullptr;
};

TEST_F(SvgExport, EdgeCaseDocumentMatchesItsGoldenText) {
  buildEdgeCase();
  const std::string svg = exportM();
  expectGolden(svg, "shirt-M.svg");
  /* What the golden text must show, checked on its own so that a regenerated golden file
     cannot hide a fault. */
  EXPECT_EQ(svg.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg xmlns=\"http://www.w3.org/2000/svg\""
                      " xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"220.0mm\""
                      " height=\"120.0mm\" viewBox = \"15.0 -4.0 220.0 120.0\">", 0),
            0u);
  /* The closed outline: four vertices, five points, the last the first. */
  EXPECT_NE(svg.find("<polygon fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"  points=\""
                     "   25.00,    6.00   225.00,    6.00   225.00,  106.00    25.00,  106.00 "
                     "   25.00,    6.00 \" />"),
            std::string::npos);
  EXPECT_NE(svg.find("r=\"3.0\""), std::string::npos) << "a 0.5 cm circle mark";
  EXPECT_NE(svg.find("matrix(     0.71     0.71    -0.71     0.71 "), std::string::npos);
  EXPECT_NE(svg.find("xlink:href=\"logo.png\""), std::string::npos);
  EXPECT_EQ(svg.find("paper.jpg"), std::string::npos) << "background images are not written";
  EXPECT_NE(svg.find("Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << "accents as UTF-8";
  EXPECT_TRUE(isUtf8(svg.data(), (long)svg.size()));
  EXPECT_EQ(countOf(svg, "font-size = \"7.5\""), 2) << "both anchor dimensions";
}

/* A document whose plot runs along x is drawn as its window shows it, not turned: the points
   are the model's, and the canvas the outline's box with its margin. */
TEST_F(SvgExport, EveryOrientationLiesAsTheWindowShowsIt) {
  (*gCurPatDoc)->grainDir = 1;
  addPat({{12.5, 3}, {112.5, 3}, {112.5, 53}});
  const std::string svg = exportM();
  EXPECT_NE(svg.find("width=\"220.0mm\" height=\"120.0mm\" viewBox = \"15.0 -4.0 220.0 120.0\""),
            std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("points=\"   25.00,    6.00   225.00,    6.00   225.00,  106.00    25.00,    6.00 \""),
            std::string::npos) << svg;
}

TEST_F(SvgExport, OpenOutlinesAndPatternsOutsideTheArea) {
  addPat({{10, 10}, {20, 10}, {20, 20}}, true);
  addPat({{1400, 900}, {1600, 900}, {1600, 950}});  /* beyond the area: left out */
  const std::string svg = exportM();
  EXPECT_EQ(countOf(svg, "<polyline"), 1);
  EXPECT_EQ(countOf(svg, "<polygon"), 0);
  EXPECT_NE(svg.find("points=\"   20.00,   20.00    40.00,   20.00    40.00,   40.00 \""),
            std::string::npos)
      << "an open outline of n vertices has n points";
}

TEST_F(SvgExport, PatternsHiddenByTheHideCommandAreLeftOutAsThePlotLeavesThem) {
  // An import's size twins: hidden patterns of the piece's name lying over it.
  addPat({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  for (double grow : {-4.0, 4.0}) {
    PatRec **twin = addPat({{10 - grow, 10 - grow}, {110 + grow, 10 - grow}, {110 + grow, 60 + grow},
                            {10 - grow, 60 + grow}});
    (*twin)->attrs |= kAttrLocked;
  }
  const std::string svg = exportM();
  EXPECT_EQ(countOf(svg, "<polygon"), 1);
}

TEST_F(SvgExport, PatternWithoutTheSizeIsReportedAndLeftOut) {
  addPat({{10, 10}, {20, 10}, {20, 20}});
  gQuietAlerts = 0;  /* no resource file is open: the alert is only recorded */
  alertLogClear();
  gSvgExporting = 1;  /* as the export command runs it */
  EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "XL"), 1);
  gSvgExporting = 0;
  gQuietAlerts = 1;
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.entry, 14) << "the export's own text of the missing size";
  const std::string svg = readFile(dir / "shirt-XL.svg");
  EXPECT_EQ(countOf(svg, "<polygon"), 0);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

TEST_F(SvgExport, ExportLeavesTheDocumentAsItWas) {
  buildEdgeCase();
  PatRec **mirrored = addPat({{200, 100}, {300, 100}, {300, 200}, {200, 200}});
  (void)mirrored;
  option(kOptNotchShapes, true);
  option(kOptGrainLines, true);
  const PatDoc before = **gCurPatDoc;
  std::vector<int32_t> ids;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) ids.push_back((*p)->id);
  const DPoint anchor = image->anchors[0].outlinePt;
  exportM();
  std::vector<int32_t> after;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) after.push_back((*p)->id);
  EXPECT_EQ(after, ids);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, before.nextPatId);
  EXPECT_EQ((*gCurPatDoc)->nextImageId, before.nextImageId);
  EXPECT_EQ(image->anchors[0].outlinePt.y, anchor.y);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

// Every option on for a piece with a dart, notches of the three styles, a curved edge, a
// linked copy and an attached image: the file parses, the slit notch has its line, the curve is
// written through its points, the copy has its outline, and the document is as it was (the
// fixture checks that no block is left behind).
TEST_F(SvgExport, EveryOptionOnAFullPiece) {
  pat = addPat({{100, 100}, {230, 100}, {250, 100}, {270, 100}, {400, 100}, {400, 160},
                {400, 240}, {400, 300}, {100, 300}, {100, 200}});
  const struct {
    long vertex;
    DPoint dir;
    int32_t style;
  } notches[] = {{5, {395, 160}, 1}, {6, {395, 240}, 2}, {9, {105, 200}, 3}};
  for (const auto &n : notches) {
    VertexRec *v = getNthNode((*pat)->outline, n.vertex);
    makeNotchVertex(v, 0);
    *v->dirPoint = n.dir;
    v->curveKind = n.style;
    v->curveParam = 2.0;
  }
  EdgeRec *top = getNthNode((*pat)->outline, 7)->outEdge;
  top->curveType = kCurveSpline;
  top->spline = fitNodes({{400, 300}, {250, 330}, {100, 300}});
  VertexRec *tip = addPatPoint(250, 160, pat);
  DartRec *d = newDart(tip, getNthNode((*pat)->outline, 2), getNthNode((*pat)->outline, 1),
                       getNthNode((*pat)->outline, 3));
  d->next = (*pat)->darts;
  (*pat)->darts = d;
  markDartVertices(d);
  addPatPoint(170, 220, pat)->flags |= 0x10;  /* boxed */
  PatRec **copy = addLinkedCopy(pat, copyBound((*pat)->outline, nullptr), 1, 0, 0);
  ASSERT_NE(copy, nullptr);
  setPatOffset(copy, 400, 0);
  image = addImage("logo.png", DRect{300, 120, 360, 180}, 30, pat);
  addAnnot("NOTE", Rect{250, 150, 266, 200}, pat);
  for (int n = 1; n <= kPlotOptBytes; n++) option(n, true);
  cfg()->choiceA = 1;
  cfg()->choiceB = 2;
  const long pats = [&] {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }();
  const std::string svg = exportM();
  long after = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) after++;
  EXPECT_EQ(after, pats);
  EXPECT_NE(svg.find("points=\"  800.00,  320.00   790.00,  320.00 \""), std::string::npos)
      << "the slit notch from (400, 160) to (395, 160)";
  EXPECT_NE(svg.find("  790.00,  480.00 "), std::string::npos) << "the V notch cut in";
  EXPECT_NE(svg.find("  500.00,  660.00 "), std::string::npos) << "the curve through its points";
  EXPECT_GE(countOf(svg, "<polygon"), 3) << "the piece, the copy, the boxed point and frame";
  EXPECT_NE(svg.find(">NOTE</text>"), std::string::npos);
  const std::string xmllint = findProgram("xmllint");
  if (!xmllint.empty()) {
    EXPECT_EQ(runProgram({xmllint, "--noout", (dir / "shirt-M.svg").string()}, nullptr), 0);
  }
}

/* ---------------------------------------------------------------- files */

TEST_F(SvgExport, FileNamesAreCleanedAndKeepTheirExtension) {
  struct Case {
    const char *config, *size, *file;
  };
  const Case cases[] = {
      {"shirt.pat", "M", "shirt-M.svg"},
      {"shirt.PAT", "m", "shirt-m.svg"},
      {"coat", "38/40", "coat-38-40.svg"},
      {"../../etc/passwd", "M", "-.-..-etc-passwd-M.svg"},
      {".hidden", "S", "-hidden-S.svg"},
      {"a:b*c?\"<>|\\", "L", "a-b-c-------L.svg"},
  };
  for (const Case &c : cases) {
    CopyCStringToPascal(c.config, cfg()->configName);
    Str255 name;
    svgFileName(gCurPatDoc, c.size, name);
    EXPECT_EQ(std::string((const char *)name + 1, name[0]), c.file) << c.config;
  }
  std::string longName(300, 'x');
  Str255 p;
  p[0] = 255;
  memcpy(p + 1, longName.data(), 255);
  memcpy(cfg()->configName, p, 256);
  Str255 name;
  svgFileName(gCurPatDoc, "M", name);
  EXPECT_EQ(name[0], 255);
  EXPECT_EQ(std::string((const char *)name + 252, 4), ".svg");
}

TEST_F(SvgExport, ReExportReplacesItsFileAndEachFileIsOpenedOnce) {
  addPat({{10, 10}, {20, 10}, {20, 20}});
  std::ofstream(dir / "shirt-M.svg") << "old";
  EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "M"), 1);
  EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "M"), 1);
  EXPECT_EQ(readFile(dir / "shirt-M.svg").rfind("<?xml", 0), 0u);
  const std::vector<std::string> calls = openerCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find((dir / "shirt-M.svg").string()), std::string::npos);
  /* Only the file itself is left in the folder: no temporary file stays behind. */
  long files = 0;
  for (auto &e : fs::directory_iterator(dir)) files += e.path().extension() != ".log";
  EXPECT_EQ(files, 1);
}

TEST_F(SvgExport, AFileThatCannotBeWrittenIsNotOpened) {
  addPat({{10, 10}, {20, 10}, {20, 20}});
  gQuietAlerts = 1;
  fs::remove_all(dir / "gone");
  fs::create_directories(dir / "gone");
  int16_t v = 0;
  int32_t d = 0;
  PathToDirID((dir / "gone").c_str(), &v, &d);
  fs::remove_all(dir / "gone");
  (*gCurPatDoc)->fileInfo.dirID = d;
  EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "M"), 0);
  EXPECT_TRUE(openerCalls().empty());
}

/* ---------------------------------------------------------------- texts */

TEST(SvgTexts, MarkupAndLinksAreEscaped) {
  EXPECT_EQ(markupEscape("a & b < c > d \" e ' f"), "a &amp; b &lt; c &gt; d &quot; e &#39; f");
  EXPECT_EQ(imageLinkText("my logo #1.png"), "my%20logo%20%231.png");
  EXPECT_EQ(imageLinkText("logo.png"), "logo.png");
  for (const char *bad : {"../x.png", "/etc/x.png", "a\\b.png", ".png", "c:x.png", ""})
    EXPECT_EQ(imageLinkText(bad), "") << bad;
  EXPECT_EQ(programTextToUtf8("\x8Et\x8E", 3), "\xC3\xA9t\xC3\xA9");
}

/* ---------------------------------------------------------------- independent checkers */

TEST_F(SvgExport, XmlParserReadsTheTextsBackAsTheyWere) {
  const std::string xmllint = findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  buildEdgeCase();
  const char *hostile = "a & b < c \" d ' e </text><script>alert(1)</script>";
  addAnnot(hostile, Rect{30, 20, 40, 60}, pat);
  setImageObjName(&image->fileName, "x\"><script>alert(2)</script>.png");
  exportM();
  const std::string file = (dir / "shirt-M.svg").string();
  EXPECT_EQ(runProgram({xmllint, "--noout", file}, nullptr), 0);
  auto query = [&](const std::string &xpath) {
    std::string out;
    EXPECT_EQ(runProgram({xmllint, "--xpath", xpath, file}, &out), 0) << xpath;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(query("string(//*[local-name()='text'][contains(., 'alert')])"), hostile);
  EXPECT_EQ(query("count(//*[local-name()='script'])"), "0");
  EXPECT_EQ(query("count(//*[local-name()='image'])"), "0")
      << "a stored name that is not a plain file name links nothing";
  EXPECT_EQ(query("count(//*[local-name()='polygon'])"), "2") << "the outline and the frame";
}

/* Names beyond ASCII: the annotation's in the program's set, the document's as the file system
   gives it (UTF-8); an XML parser reads the text back as it was, and the file is named in
   UTF-8. (The labels are the whole program's test.) */
TEST_F(SvgExport, NamesBeyondAsciiReadBackAsTheyWere) {
  const std::string xmllint = findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  GarmentRec **garment = (GarmentRec **)NewHandleClear(sizeof(GarmentRec));
  CopyCStringToPascal("Hemd-M\xC3\xBC\xC3\x9Fig.GAR", (*garment)->fileInfo.name);
  GarmentRec **savedGarment = gCurGarment;
  gCurGarment = garment;
  CopyCStringToPascal("Hemd-M\xC3\xBC\xC3\x9Fig.pat", cfg()->configName);
  PatRec **p = addPat({{12.5, 3}, {212.5, 3}, {212.5, 153}, {12.5, 153}});
  DisposePtr((Ptr)(*p)->name);
  (*p)->name = (char *)NewPtr(8);
  strcpy((*p)->name, "\x80RMEL\xA7");  /* ÄRMELß */
  addAnnot("\x80\x85\x86\x8A\x9A\x9F\xA7\x8E\x8F\x8D", Rect{40, 20, 50, 60}, p);
  option(kOptLinkedCopies, true);
  EXPECT_EQ(exportSvgFile(gCurPatDoc, 0, "M"), 1);
  gCurGarment = savedGarment;
  DisposeHandle((Handle)garment);
  const fs::path file = dir / "Hemd-M\xC3\xBC\xC3\x9Fig-M.svg";
  ASSERT_TRUE(fs::exists(file)) << "named in UTF-8";
  EXPECT_EQ(runProgram({xmllint, "--noout", file.string()}, nullptr), 0);
  auto query = [&](const std::string &xpath) {
    std::string out;
    EXPECT_EQ(runProgram({xmllint, "--xpath", xpath, file.string()}, &out), 0) << xpath;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(query("count(//*[local-name()='text'][.='\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6"
                  "\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7'])"),
            "1");
}

/* An annotation of the default size (0) is written at the 12 points it is drawn with, never
   at font size 0, which no viewer shows. */
TEST_F(SvgExport, AnAnnotationOfTheDefaultSizeHasItsSize) {
  PatRec **p = addPat({{12.5, 3}, {212.5, 3}, {212.5, 153}, {12.5, 153}});
  addAnnot("twelve", Rect{40, 20, 50, 60}, p)->style.size = 12;
  addAnnot("default", Rect{60, 20, 70, 60}, p)->style.size = 0;
  option(kOptLinkedCopies, true);
  const std::string svg = exportM();
  auto sizeOf = [&](const std::string &text) {
    const size_t at = svg.find(">" + text + "</text>");
    const size_t start = svg.rfind("<text", at);
    const size_t f = svg.find("font-size", start);
    return at == std::string::npos || f > at ? std::string() : svg.substr(f, svg.find('"', svg.find('"', f) + 1) - f + 1);
  };
  EXPECT_EQ(sizeOf("default"), sizeOf("twelve"));
  EXPECT_NE(sizeOf("twelve"), "");
  EXPECT_EQ(svg.find("font-size =\"0.0\""), std::string::npos) << svg;
}

TEST_F(SvgExport, RenderingHasTheOutlineAtTrueSize) {
  const std::string rsvg = findProgram("rsvg-convert");
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed";
  PlotConfig *own = *(*gCurPatDoc)->plotConfig;
  own->areaMax = DPoint{100, 60};
  /* 80 by 40 model units: 160 by 80 mm, 1600 by 800 pixels at 254 dpi (10 per mm). */
  addPat({{10, 10}, {90, 10}, {90, 50}, {10, 50}});
  exportM();
  const fs::path png = dir / "shirt-M.png";
  ASSERT_EQ(runProgram({rsvg, "--dpi-x", "254", "--dpi-y", "254", "-b", "white", "-o",
                        png.string(), (dir / "shirt-M.svg").string()},
                       nullptr),
            0);
  const InkBox ink = inkOfPng(png);
  ASSERT_GT(ink.count, 0);
  /* The stroke is 0.5 mm wide: 2.5 pixels either side of the line; the canvas keeps 10 mm
     (100 pixels) round the outline. */
  EXPECT_NEAR(ink.x1 - ink.x0 + 1 - 5, 1600, 1);
  EXPECT_NEAR(ink.y1 - ink.y0 + 1 - 5, 800, 1);
  EXPECT_NEAR(ink.x0 + 2.5, 100, 1);
  EXPECT_NEAR(ink.y0 + 2.5, 100, 1);
  EXPECT_NEAR(ink.width, 1800, 1) << "the canvas fits the drawing";
  EXPECT_NEAR(ink.height, 1000, 1);
}

TEST_F(SvgExport, BrowserRendersTheDrawing) {
  const std::string chromium = findProgram("chromium-headless-shell");
  if (chromium.empty()) GTEST_SKIP() << "chromium-headless-shell is not installed";
  PlotConfig *own = *(*gCurPatDoc)->plotConfig;
  own->areaMax = DPoint{100, 60};
  addPat({{10, 10}, {90, 10}, {90, 50}, {10, 50}});
  exportM();
  const fs::path png = dir / "shot.png";
  const std::string profile = (dir / "profile").string();
  runProgram({chromium, "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
              "--window-size=800,600", "--screenshot=" + png.string(),
              "file://" + (dir / "shirt-M.svg").string()},
             nullptr);
  ASSERT_TRUE(fs::exists(png));
  EXPECT_GT(inkOfPng(png).count, 100);
}

}  // namespace
