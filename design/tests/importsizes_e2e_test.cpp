// A block-per-size DXF file through File > Import > AAMA DXF under an event script: the saved
// document holds one graded pattern per piece with the other sizes hidden behind it, laid out
// apart, and the garment file the import saved lists the pieces over the file's sizes.
#include "design/tests/dxfsizes.h"
#include "design/tests/importmenu.h"
#include "design/tests/importrun.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include <filesystem>

#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "storage/garfile/garfile.h"

namespace {

/* Writes t as t.dxf, imports it through `design --import --out t.PAT` and reads the document
   the run saved into *doc. */
void importDxfText(const RunFolder &folder, const std::string &t, PatDoc ***doc) {
  folder.write("t.dxf", t);
  ImportRun r = runDesign(folder, {"--import", folder.path("t.dxf"), "--out", folder.path("t.PAT")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  *doc = patfixture::readDocFile(folder.path("t.PAT"));
  ASSERT_NE(*doc, nullptr);
}

TEST(ImportSizesE2E, ThreeSizesThroughTheImportMenuGiveGradedPiecesAndTheirGarment) {
  RunFolder folder("importsizes");
  folder.write("sizes.dxf", blockPerSizeDxf({"FRONT", "BACK"}, {"S", "M", "L"}, "M", {"Quantity: 2,1"}));
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"sizes.dxf\"\nkey return\n" +  // the file
                   "text \"style.GAR\"\nkey return\n" +                // the import's garment
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"style.PAT\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);

  PatDoc **doc = patfixture::readDocFile(folder.path("style.PAT"));
  ASSERT_NE(doc, nullptr) << readFile(run.errPath);
  long all = 0;
  std::vector<PatRec **> graded;
  bool hiddenSeen = false;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    all++;
    if ((*p)->attrs & kAttrLocked) {  // hidden behind its piece
      hiddenSeen = true;
      continue;
    }
    // The window draws the list from its end: the twins lie at the end, under every piece.
    EXPECT_FALSE(hiddenSeen) << (*p)->name << " comes after a hidden twin";
    graded.push_back(p);
  }
  EXPECT_EQ(all, 2 * 4);  // each piece, its S and L blocks and its ungraded copy of M
  ASSERT_EQ(graded.size(), 2u);
  double left[2];
  for (int k = 0; k < 2; k++) {
    PatRec **p = graded[(size_t)k];
    SCOPED_TRACE((*p)->name ? (*p)->name : "");
    GRuleRec **rule = (*p)->outline ? (*p)->outline->next->gRule : nullptr;
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ((*rule)->sizeCount, 3);
    EXPECT_EQ((*rule)->baseSize, 1);
    left[k] = 1e300;
    for (VertexRec *v = (*p)->outline;;) {
      left[k] = std::min(left[k], v->pos.x + (*p)->pendingOffset.x);
      if ((v = v->next) == (*p)->outline) break;
    }
  }
  // Laid out in a row: pieces over 40 cm wide do not start at the same place.
  EXPECT_GT(std::abs(left[0] - left[1]), 40 * 5.0);
  disposePatDoc(doc);

  // The garment the import saved, read back.
  const std::string bytes = readFile(folder.path("style.GAR"));
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(initSizeTables(), 1);  // the size names reading a garment installs
  GarmentRec **kept = gCurGarment;
  gCurGarment = newDefaultGarment();
  ASSERT_NE(gCurGarment, nullptr);
  int converted = 0;
  {
    MemFile f(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_EQ(readGarment(f.ref, &converted), 1);
  }
  EXPECT_EQ((*gCurGarment)->articleCount, 2);
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  std::vector<std::string> names;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    names.push_back((*a)->name ? (*a)->name : "");
    EXPECT_EQ((*a)->quantity, 2);
    EXPECT_EQ((*a)->quantity2, 1);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BACK", "FRONT"}));
  disposeGarment(gCurGarment);
  gCurGarment = kept;
}

// View > Pattern Names over an import's pieces: each piece shows its own name once. The size
// twins the import hides behind each piece are drawn grey, but their names (FRONT_S, FRONT_M...)
// stacked on the piece's own. The labels are what names on adds to the window: their rows form
// one line of text per piece.
TEST(ImportSizesE2E, PatternNamesShowEachPieceOnceNotItsHiddenSizes) {
  RunFolder folder("importsizesnames");
  folder.write("sizes.dxf", blockPerSizeDxf({"FRONT", "BACK"}, {"S", "M", "L"}, "M"));
  int names = kBarHeight;  /* View > Pattern Names */
  for (int i = 1; i < 13; i++) names += (i == 4 || i == 9) ? 9 : kItemHeight;
  const std::string toggle = menuChoice(228, names + kItemHeight / 2) + "key f6\n";
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"sizes.dxf\"\nkey return\n" + "text \"style.GAR\"\nkey return\n" +
                   "key f6\n" + shot(folder, "plain") + toggle + shot(folder, "named"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image plain = shotOf(folder, "plain"), named = shotOf(folder, "named");
  ASSERT_EQ(plain.width, named.width);
  ASSERT_EQ(plain.height, named.height);
  /* The rows the labels changed in the drawing area (below the rulers; the strip above them
     shows the pointer's place), in runs of consecutive rows. */
  std::vector<std::pair<int, int>> runs;
  for (int y = 110; y < named.height - 30; y++) {
    bool changed = false;
    for (int x = 112; x < named.width - 230 && !changed; x++) changed = plain.at(x, y) != named.at(x, y);
    if (!changed) continue;
    if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
    else runs.push_back({y, y});
  }
  ASSERT_FALSE(runs.empty()) << "the names are drawn";
  for (const auto &r : runs)
    EXPECT_LE(r.second - r.first + 1, 14) << "rows " << r.first << " to " << r.second << ": more than one line of text";
  std::string seen;
  for (const auto &r : runs) seen += std::to_string(r.first) + "-" + std::to_string(r.second) + " ";
  EXPECT_EQ(runs.size(), 2u) << "FRONT and BACK, one label each: " << seen;
}

// File > Export SVG of an import's document: the size's file draws each piece once, not also
// the size twins the import hides behind it (two pieces, three hidden twins each).
TEST(ImportSizesE2E, TheSvgOfASizeDrawsEachPieceOnce) {
  RunFolder folder("importsizessvg");
  folder.write("sizes.dxf", blockPerSizeDxf({"FRONT", "BACK"}, {"S", "M", "L"}, "M"));
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"sizes.dxf\"\nkey return\n" + "text \"style.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"style.PAT\"\nkey return\n" +
                   "menu 1002 17\nkey return\n");  /* Export SVG, the base size */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_OPENER_LOG=" + folder.path("opener.log")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::vector<std::string> svgs;
  for (const auto &f : std::filesystem::directory_iterator(folder.root))
    if (f.path().extension() == ".svg") svgs.push_back(f.path().string());
  ASSERT_EQ(svgs.size(), 1u) << readFile(run.errPath);
  const std::string svg = readFile(svgs[0]);
  long polygons = 0;
  for (size_t at = svg.find("<polygon"); at != std::string::npos; at = svg.find("<polygon", at + 1)) polygons++;
  EXPECT_EQ(polygons, 2) << svgs[0];
}


// An image linked to an imported piece and its Image Spec Report, as a user makes them: after
// File > Import and Save, Tools > Images > Insert Image, then Arrange > Link to Picked Pattern
// and a click on the corner of the piece's L outline, which the import's hidden L twin draws.
// The pick landed on the twin, which takes no link ("The pattern is locked"), so no imported
// piece could carry an image and the report had nothing to show. The link goes to the piece
// the twin's outline is a size of; the report's page names the piece and its image.
TEST(ImportSizesE2E, AnImageLinksToAnImportedPieceThroughItsSizeOutline) {
  RunFolder folder("importsizesimage");
  folder.write("sizes.dxf", blockPerSizeDxf({"FRONT"}, {"S", "M", "L"}, "M"));
  std::filesystem::copy_file(std::filesystem::path(VESTAMO_RESOURCE_SOURCES) / "../../platform/imagelib/tests/data/rgb3x2.png",
                             folder.path("logo.png"));
  const int lCornerX = 638, lCornerY = 147;  /* the L outline's top right corner after the import */
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" + importItem(1) +
                   "text \"sizes.dxf\"\nkey return\ntext \"style.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"style.PAT\"\nkey return\n" +
                   "menu 28 1\ntext \"logo.png\"\nkey return\n" +  /* Insert Image: it stays selected */
                   "menu 1007 24\nclick " + std::to_string(lCornerX) + " " + std::to_string(lCornerY) + "\n" +
                   "menu 28 3\n");  /* Image Spec Report */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_OPENER_LOG=" + folder.path("opener.log"),
                       "VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  ASSERT_NE(trace.find("insertImageCmd"), std::string::npos) << trace;
  const std::string page = readFile(folder.path("style-FRONT-M-1.html"));
  ASSERT_FALSE(page.empty()) << "the report's page of the piece: " << trace;
  EXPECT_NE(page.find("Pattern: FRONT</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("Reference: logo.png</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("xlink:href=\"logo.png\""), std::string::npos) << page;
}

// Wheel zoom into a piece of an import far from the page's origin (P5 ends the first row, 3.4
// to 4.2 m along): the piece under the pointer is drawn at every step, up to the largest zoom.
// The window drew only pieces within one window width of the origin once scrolled (the pieces
// were measured against the window's own port, whose origin buffered drawing leaves at 0), and
// the import's 5 m page kept the zoom limit of the 3 m page before it, so from zoom 13 on the
// view could not reach past 3.3 m (window coordinates are 16-bit) and left the pointer's point.
TEST(ImportSizesE2E, APieceFarFromTheOriginIsDrawnAtEveryZoom) {
  RunFolder folder("importsizesfar");
  folder.write("sizes.dxf", blockPerSizeDxf({"P1", "P2", "P3", "P4", "P5", "P6", "P7"}, {"S", "M", "L"}, "M"));
  const int h = 715, v = 215;  /* inside P5 in the fitted view after the import */
  std::string script = "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                       importItem(1) + "text \"sizes.dxf\"\nkey return\n" + "text \"style.GAR\"\nkey return\n" +
                       "key f6\n" + shot(folder, "w0");
  const int steps = 21;  /* 1.2 times each: from the fitted 0.33 past the largest zoom, 11.4 */
  for (int i = 1; i <= steps; i++) {
    script += "wheel " + std::to_string(h) + " " + std::to_string(v) + " 1\n";
    if (i % 4 == 0 || i == steps) script += "key f6\n" + shot(folder, "w" + std::to_string(i));
  }
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  for (int i = 0; i <= steps; i = i + 4 > steps && i < steps ? steps : i + 4) {
    const Image im = shotOf(folder, "w" + std::to_string(i));
    ASSERT_GT(im.width, h);
    EXPECT_NE(im.at(h, v), 0xFFFFFFu) << "step " << i << ": nothing drawn under the pointer";
  }
  /* The views the wheel steps gave (zoom in millionths, scroll origin): the last is at the
     largest zoom of the import's 5 m page, which keeps the page within the 16-bit window
     coordinates. */
  const std::string trace = readFile(folder.path("trace.txt"));
  double zMax = 0;
  for (size_t at = trace.find("\nview "); at != std::string::npos; at = trace.find("\nview ", at + 1)) {
    double z = 0;
    ASSERT_EQ(sscanf(trace.c_str() + at, "\nview %lf", &z), 1);
    zMax = std::max(zMax, z / 1e6);
  }
  EXPECT_GT(zMax, 10.0) << trace;
  EXPECT_LE(zMax * 5 * 500, 0.95 * 30000 + 1) << "the page runs past the 16-bit window coordinates";
}


// A plain piece text (a fabric, say) at each size block's piece centre comes in at that centre:
// its baseline where the file has it, in millimetres and in inches alike. The text's height
// (model units) was taken as file units before the piece was scaled: in inches it rose 12.7
// times its height, 40 cm here, in millimetres half of it. Until the piece is scaled the text's
// frame is held in whole file units, so it stands within half a file unit of the point.
TEST(ImportSizesE2E, APieceTextLandsWhereTheFileHasIt) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "millimetres");
    RunFolder folder("importsizestext");
    const double f = inches ? 1 / 25.4 : 1.0;  /* file units per millimetre */
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    auto text = [&t](double x, double y, const std::string &s) {
      t += "0\nTEXT\n8\n1\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n40\n10.0\n1\n" + s + "\n";
    };
    const char *sizes[] = {"S", "M", "L"};
    for (int p = 0; p < 2; p++)
      for (int s = 0; s < 3; s++) {
        /* The piece away from the block's origin, as another system's blocks may have it. */
        const double x0 = (300 + 1000 * p) * f, y0 = 200 * f, w = (400 + 20 * s) * f, h = (600 + 30 * s) * f;
        t += std::string("0\nBLOCK\n8\n1\n2\n") + (p ? "BACK_" : "FRONT_") + sizes[s] + "\n70\n0\n10\n0\n20\n0\n";
        t += "0\nPOLYLINE\n8\n1\n66\n1\n70\n1\n";
        for (auto v : {std::pair<double, double>{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}})
          t += "0\nVERTEX\n8\n1\n10\n" + std::to_string(v.first) + "\n20\n" + std::to_string(v.second) + "\n";
        t += "0\nSEQEND\n8\n1\n";
        text(x0 + w / 2, y0 + h / 2, std::string("Piece Name: ") + (p ? "BACK" : "FRONT"));
        text(x0 + w / 2, y0 + h / 2, std::string("Size: ") + sizes[s]);
        text(x0 + w / 2, y0 + h / 2, "SHELL");
        t += "0\nENDBLK\n";
      }
    t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int p = 0; p < 2; p++)
      for (int s = 0; s < 3; s++) t += std::string("0\nINSERT\n8\n1\n2\n") + (p ? "BACK_" : "FRONT_") + sizes[s] + "\n10\n0\n20\n0\n";
    text(0, 0, inches ? "UNITS: ENGLISH" : "UNITS: METRIC");
    text(0, 0, "SAMPLE SIZE: M");
    t += "0\nENDSEC\n0\nEOF\n";
    PatDoc **doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(importDxfText(folder, t, &doc));
    int texts = 0;
    for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next) {
      if (!(a->flags & kAnnotAttached) || !a->owner) continue;
      PatRec **p = a->owner;
      SCOPED_TRACE((*p)->name);
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (VertexRec *v = (*p)->outline;;) {
        x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
        y0 = std::min(y0, v->pos.y), y1 = std::max(y1, v->pos.y);
        if ((v = v->next) == (*p)->outline) break;
      }
      const double cx = (x0 + x1) / 2 + (*p)->pendingOffset.x, cy = (y0 + y1) / 2 + (*p)->pendingOffset.y;
      const double height = a->textRect.bottom - a->textRect.top;
      const double tol = inches ? 12.7 / 2 + 1 : 1.0;  /* model units */
      EXPECT_NEAR(a->textRect.left, cx, tol);
      EXPECT_NEAR(a->textRect.top + height, cy, tol) << "the baseline at the piece's centre";
      texts++;
    }
    EXPECT_EQ(texts, 2 * 4);  /* each piece's, its twins' and its ungraded copy's */
    disposePatDoc(doc);
  }
}

// A notch keeps the depth the file gives it, in millimetres and in inches: the design piece's
// notch is as long as the file's, and the export writes that length back in the file's units.
// The import took the file's length as model units (twice as deep in a millimetre file, a
// twelfth of it in an inch file: a 1/4" V cut 0.5 mm deep), and the export wrote model units
// as file units. A notch with no length gets the default length, 1 cm.
TEST(ImportSizesE2E, ANotchIsAsDeepAsTheFileHasIt) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "millimetres");
    RunFolder folder("importnotchdepth");
    const double f = inches ? 1 / 25.4 : 1.0;  /* file units per millimetre */
    const double depth = inches ? 0.25 : 8.0;  /* file units */
    auto num = [](double v) { return std::to_string(v); };
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    auto text = [&t](const std::string &s) { t += "0\nTEXT\n8\n1\n10\n0\n20\n0\n1\n" + s + "\n"; };
    const char *sizes[] = {"S", "M", "L"};
    for (int s = 0; s < 3; s++) {
      const double w = (400 + 20 * s) * f, h = 600 * f;
      t += std::string("0\nBLOCK\n8\n1\n2\nFRONT_") + sizes[s] + "\n70\n0\n10\n0\n20\n0\n";
      t += "0\nPOLYLINE\n8\n1\n66\n1\n70\n1\n";
      for (auto v : {std::pair<double, double>{0, 0}, {w / 2, 0}, {w, 0}, {w, h}, {0, h}})
        t += "0\nVERTEX\n8\n1\n10\n" + num(v.first) + "\n20\n" + num(v.second) + "\n";
      t += "0\nSEQEND\n8\n1\n";
      /* A V notch into the piece with its depth (Z) and one with neither angle nor length. */
      t += "0\nPOINT\n8\n4\n10\n" + num(w / 2) + "\n20\n0\n30\n" + num(depth) + "\n50\n90\n39\n" + num(depth) + "\n";
      t += "0\nPOINT\n8\n4\n10\n" + num(w) + "\n20\n" + num(h) + "\n";
      text("Piece Name: FRONT");
      text(std::string("Size: ") + sizes[s]);
      t += "0\nENDBLK\n";
    }
    t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const char *s : sizes) t += std::string("0\nINSERT\n8\n1\n2\nFRONT_") + s + "\n10\n0\n20\n0\n";
    text(inches ? "UNITS: ENGLISH" : "UNITS: METRIC");
    text("SAMPLE SIZE: M");
    t += "0\nENDSEC\n0\nEOF\n";
    PatDoc **doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(importDxfText(folder, t, &doc));
    const double given = depth / f / 10.0 * 5.0;  /* the file's depth in model units */
    int pieces = 0;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      SCOPED_TRACE((*p)->name ? (*p)->name : "");
      std::vector<double> lengths;
      for (VertexRec *v = (*p)->outline;;) {
        if (v->kind == kVertexCurve && v->dirPoint)
          lengths.push_back(hypot(v->dirPoint->x - v->pos.x, v->dirPoint->y - v->pos.y));
        if ((v = v->next) == (*p)->outline) break;
      }
      std::sort(lengths.begin(), lengths.end());
      ASSERT_EQ(lengths.size(), 2u);
      EXPECT_NEAR(lengths[0], std::min(given, 5.0), 1e-6) << "the file's depth, or 1 cm";
      EXPECT_NEAR(lengths[1], std::max(given, 5.0), 1e-6) << "the file's depth, or 1 cm";
      pieces++;
    }
    EXPECT_GE(pieces, 3);
    disposePatDoc(doc);

    /* The export gives the file's depth back, in the file's units. */
    ImportRun r = runDesign(folder, {"--import", folder.path("t.dxf"), "--export-dxf", folder.path("o.dxf"), "--format", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string o = readFile(folder.path("o.dxf"));
    std::vector<double> zs;
    for (size_t at = o.find("POINT\n  8\n4\n"); at != std::string::npos; at = o.find("POINT\n  8\n4\n", at + 1)) {
      const size_t z = o.find("\n 30\n", at), end = o.find("\n  0\n", at);
      if (z != std::string::npos && z < end) zs.push_back(atof(o.c_str() + z + 5));
    }
    ASSERT_EQ(zs.size(), 2u) << o;
    std::sort(zs.begin(), zs.end());
    /* The export writes the document's units: millimetres, or inches when it says so. */
    const double out = o.find("UNITS: ENGLISH") != std::string::npos ? 1 / 25.4 : 1.0;  /* per mm */
    const double depthOut = depth / f * out, defaultOut = 10.0 * out;
    EXPECT_NEAR(zs[0], std::min(depthOut, defaultOut), 1e-3);
    EXPECT_NEAR(zs[1], std::max(depthOut, defaultOut), 1e-3);
  }
}

}  // namespace
