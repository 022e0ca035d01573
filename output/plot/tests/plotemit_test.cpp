/*
 * plotemit_test.cpp: plot items, the pieces on a page, the page extras and the emission: a
 * recording driver for the pass plans and marks, the fixture document through the
 * text-command driver against golden files, and the document left as it was.
 */
#include "emitfixture.h"

#include <cstdlib>
#include <fstream>
#include <regex>

#include "output/plot/pageextras.h"
#include "output/plot/plotpiece.h"
#include "geometry/cutlineswap.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradedseam.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdup.h"
#include "platform/toolbox/resources.h"
#include "tools/rescomp/rescomp.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patdocfile.h"

namespace {

std::string goldenCheck(const std::string &name, const std::string &text) {
  std::string path = std::string(VESTAMO_SOURCE_DIR) + "/output/plot/tests/golden/" + name;
  if (std::getenv("VESTAMO_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class Emit : public EmitFixture {
 protected:
  /* Lays out the pages for the area through the text-command family, then hands every slot
     to the recording driver. */
  void recordingLayout(DPoint a, DPoint b) {
    installPlotDriver();
    ASSERT_EQ(setupPlotLayout(a, b), 1);
    double h, w;
    measureLabelBlock(&h, &w);
    installRecordingSlots();
    gPlotGetTextSizes(&gLabelTextSize, &gLabelCharWidth, &gHeaderTextSize, &gHeaderCharWidth);
    resetPageWindows();
  }
  /* The items of every visible pattern for size i, as the emission builds them. */
  void buildItems(int32_t i, uint8_t firstSize = 0) {
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (!isPatVisible(p)) continue;
      PlotItemRec **item = nullptr;
      ASSERT_EQ(makePlotItem(p, cfg()->sizeNames[i], i, firstSize, &item), kItemMade);
      (*item)->labelPos = DPoint{200, 250};  /* as a label placement would give */
      (*item)->labelPlaced = 1;
      insertPlotItem(item);
    }
  }
  PlotItemRec **itemOf(PatRec **p) {
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next)
      if ((*it)->pattern == p) return it;
    return nullptr;
  }
  void dropItems() {
    disposePlotItems(gPlotItems);
    gPlotItems = nullptr;
  }
  /* The whole page of the items through the recording driver. */
  std::vector<std::string> page(int type) {
    cfg()->deviceType = (uint8_t)type;
    gLog.clear();
    plotItemsOnPage("M");
    return gLog;
  }
  std::string emitted() { return folder.read("coat.PLT"); }
};

/* ---------------------------------------------------------------- page grid */

TEST_F(Emit, PagesFillTheAreaInRowsOrColumnsAndTheLastIsCut) {
  cfg()->plotLength = 40;  /* 200 model units along the advance */
  cfg()->plotWidth = 30;   /* 150 across it */
  DPoint a{0, 0}, b{500, 300};
  struct Case {
    uint8_t direction;
    int32_t total;
    std::vector<DRect> pages;
  };
  const Case cases[] = {
      {1, 6, {{0, 0, 200, 150}, {200, 0, 400, 150}, {400, 0, 500, 150},
              {0, 150, 200, 300}, {200, 150, 400, 300}, {400, 150, 500, 300}}},
      {2, 8, {{0, 0, 150, 200}, {0, 200, 150, 300}, {150, 0, 300, 200}, {150, 200, 300, 300},
              {300, 0, 450, 200}, {300, 200, 450, 300}, {450, 0, 500, 200}, {450, 200, 500, 300}}},
  };
  for (const Case &c : cases) {
    (*doc)->grainDir = c.direction;
    installPlotDriver();
    ASSERT_EQ(setupPlotLayout(a, b), 1);
    EXPECT_EQ(gPageTotal, c.total) << "direction " << (int)c.direction;
    EXPECT_EQ(gPageLenDev, 4000);
    EXPECT_EQ(gPageWidthDev, 3000);
    std::vector<DRect> seen;
    int exhausted = 0;
    for (int guard = 0; !exhausted && guard < 20; guard++) {
      seen.push_back(pageWindowRect());
      exhausted = gPlotNextPage(a, b);
    }
    ASSERT_EQ(seen.size(), c.pages.size()) << "direction " << (int)c.direction;
    for (size_t k = 0; k < seen.size(); k++) {
      EXPECT_EQ(seen[k].x0, c.pages[k].x0) << k;
      EXPECT_EQ(seen[k].y0, c.pages[k].y0) << k;
      EXPECT_EQ(seen[k].x1, c.pages[k].x1) << k;
      EXPECT_EQ(seen[k].y1, c.pages[k].y1) << k;
    }
  }
  /* the page range bounds the count */
  gFirstPage = 2;
  gLastPage = 3;
  ASSERT_EQ(setupPlotLayout(a, b), 1);
  EXPECT_EQ(gPageTotal, 2);
}

/* ---------------------------------------------------------------- items */

/* Vertex for vertex the same positions. */
void expectSameRing(VertexRec *a, VertexRec *b, const char *what) {
  ASSERT_EQ(countVertices(a), countVertices(b)) << what;
  VertexRec *v = a, *w = b;
  do {
    EXPECT_NEAR(v->pos.x, w->pos.x, 1e-9) << what;
    EXPECT_NEAR(v->pos.y, w->pos.y, 1e-9) << what;
    v = v->next;
    w = w->next;
  } while (v != a);
}

TEST_F(Emit, ItemsFollowTheGradingAndTheDerivedCutLine) {
  *plotOption(cfg(), kOptNotchShapes) = 0;
  recordingLayout(lo, hi);
  /* Cutting along the sew line: per size the outline graded into it. */
  (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  for (int32_t s : {0, 1, 2}) {
    PlotItemRec **item = nullptr;
    ASSERT_EQ(makePlotItem(pat, cfg()->sizeNames[s], s, 0, &item), kItemMade);
    EXPECT_EQ(gCutOutline, 0);
    VertexRec *expect = copyBound((*pat)->outline, pat);
    VertexRec *inner = duplicateVertexRing((*pat)->innerPoints, pat);
    if (s != 1) {
      int rel = 0, failed = 0, error = 0;
      expect = gradeBoundForSize(pat, expect, inner, s, 1, 0, nullptr, &rel, &failed, &error);
    }
    expectSameRing((*item)->outline, expect, "sew line");
    disposeBound(expect);
    disposeVertexRing(inner);
    disposePlotItems(item);
  }
  /* Cutting along the cut line derived from the sew line: the base size's own cut line, and
     in the other sizes the cut line of the graded sew line, never a graded base cut line. */
  (*pat)->seamMode |= kSeamExchanged | kSeamFollows;
  uint8_t upkeep = (*pat)->upkeep;
  for (int32_t s : {0, 1, 2}) {
    PlotItemRec **item = nullptr;
    ASSERT_EQ(makePlotItem(pat, cfg()->sizeNames[s], s, 0, &item), kItemMade);
    EXPECT_EQ(gCutOutline, 1);
    EXPECT_TRUE((*item)->flags3 & kItemDerivesCut);
    EXPECT_EQ((*pat)->upkeep, upkeep);
    VertexRec *expect;
    if (s == 1) {
      expect = copyBound((*pat)->cutLine, pat);
    } else {
      VertexRec *sew = copyBound((*pat)->outline, pat);
      VertexRec *inner = duplicateVertexRing((*pat)->innerPoints, pat);
      int rel = 0, failed = 0, error = 0;
      sew = gradeBoundForSize(pat, sew, inner, s, 1, 0, nullptr, &rel, &failed, &error);
      expect = computeCutLineFor(pat, sew, inner, nullptr);
      disposeBound(sew);
      disposeVertexRing(inner);
    }
    ASSERT_NE(expect, nullptr);
    expectSameRing((*item)->outline, expect, "cut line");
    disposeBound(expect);
    disposePlotItems(item);
  }
}

TEST_F(Emit, SizeNamesAreCheckedAndLabelsFollowTheOptions) {
  recordingLayout(lo, hi);
  PlotItemRec **item = nullptr;
  EXPECT_EQ(makePlotItem(pat, "XL", 1, 0, &item), kItemSizeMissing);
  EXPECT_EQ(makePlotItem(pat, "L", 1, 0, &item), kItemSizeMismatch);
  EXPECT_EQ(item, nullptr);
  /* with every size together, the first-size item names them all */
  select({0, 1, 2});
  cfg()->sizesTogether = 1;
  *plotOption(cfg(), kOptPercentLabel) = 0;
  ASSERT_EQ(makePlotItem(pat, "S", 0, 1, &item), kItemMade);
  EXPECT_STREQ((*item)->sizeText, "S-M-L");
  disposePlotItems(item);
  /* the percentages alone */
  *plotOption(cfg(), kOptSizeLabel) = 0;
  *plotOption(cfg(), kOptPercentLabel) = 1;
  ASSERT_EQ(makePlotItem(pat, "M", 1, 0, &item), kItemMade);
  EXPECT_STREQ((*item)->sizeText, " (0%)");
  disposePlotItems(item);
}

TEST_F(Emit, ItemsStandInPageOrderAndEqualKeysKeepTheirOrder) {
  recordingLayout(lo, hi);
  PatRec **twin = addLinkedCopy(pat, copyBound((*pat)->outline, nullptr), 1, 0, 0);
  ASSERT_NE(twin, nullptr);
  makePatRgn(twin);  /* the same place as the piece: taken after it, written after it */
  buildItems(1);
  std::vector<PatRec **> order;
  for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) order.push_back((*it)->pattern);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[2], copy) << "the copy lies 400 units further along x";
  std::vector<PatRec **> taken;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (p != copy) taken.push_back(p);
  EXPECT_EQ(order[0], taken[0]);
  EXPECT_EQ(order[1], taken[1]);
  dropItems();
}

TEST_F(Emit, DartHolesAreSetBackTowardTheDartsMiddle) {
  recordingLayout(lo, hi);
  PlotItemRec **item = nullptr;
  ASSERT_EQ(makePlotItem(pat, "M", 1, 0, &item), kItemMade);
  /* the tip (250, 160) moves 5 x 0.4 = 2 units toward the middle (250, 100) */
  bool found = false;
  for (VertexRec *v = (*item)->inner;;) {
    if (fabs(v->pos.x - 250) < 1e-9 && fabs(v->pos.y - 158) < 1e-9) found = true;
    if ((v = v->next) == (*item)->inner) break;
  }
  EXPECT_TRUE(found);
  bool kept = false;
  for (VertexRec *v = (*pat)->innerPoints;;) {
    if (v->pos.x == 250 && v->pos.y == 160) kept = true;
    if ((v = v->next) == (*pat)->innerPoints) break;
  }
  EXPECT_TRUE(kept) << "the pattern keeps its tip";
  disposePlotItems(item);
}

/* ---------------------------------------------------------------- pass plans */

/* The position in the log of the first line starting with what, or of the last one. */
long firstOf(const std::vector<std::string> &log, const std::string &what) {
  for (size_t k = 0; k < log.size(); k++)
    if (log[k].rfind(what, 0) == 0) return (long)k;
  return -1;
}
long lastOf(const std::vector<std::string> &log, const std::string &what) {
  for (size_t k = log.size(); k-- > 0;)
    if (log[k].rfind(what, 0) == 0) return (long)k;
  return -1;
}

TEST_F(Emit, PassPlansPutTheInnerWorkBeforeTheOutlines) {
  recordingLayout(lo, hi);
  buildItems(1);
  /* type 12: each piece's labels before its own outline, with tool 1 then tool 2 */
  std::vector<std::string> log = page(12);
  long label = firstOf(log, "X "), pen = firstOf(log, "T2");
  ASSERT_GE(label, 0);
  ASSERT_GE(pen, 0);
  EXPECT_LT(label, pen);
  EXPECT_EQ(log.back(), "T1") << "the device ends with tool 1";
  /* types 4, 8, 10, 14, 18, 27: all inner work of the page before any outline */
  for (int type : {4, 8, 10, 14, 18, 27}) {
    log = page(type);
    long lastLabel = lastOf(log, "X "), firstPen = firstOf(log, "T2");
    ASSERT_GE(lastLabel, 0) << type;
    EXPECT_LT(lastLabel, firstPen) << type;
    EXPECT_EQ(log.back(), "T1") << type;
  }
  /* every other type: one pass with tool 1 only */
  log = page(1);
  EXPECT_EQ(firstOf(log, "T2"), -1);
  dropItems();
}

TEST_F(Emit, LinkedCopiesFollowTheirParentAndOtherPagesWriteNothing) {
  /* pages of 60 x 90 cm: the piece on page 1, its copy (x 500..700) on page 2 */
  cfg()->plotLength = 60;
  recordingLayout(lo, hi);
  buildItems(1);
  PlotItemRec **copyItem = itemOf(copy);
  ASSERT_NE(copyItem, nullptr);
  EXPECT_TRUE(itemOnPage(itemOf(pat)));
  EXPECT_FALSE(itemOnPage(copyItem));
  EXPECT_TRUE(itemOrParentOnPage(copyItem)) << "a linked copy goes on every page of its parent";
  /* on page 3 (x 650..900) the copy alone: the piece writes nothing there */
  gPlotNextPage(lo, hi);
  gPlotNextPage(lo, hi);
  EXPECT_FALSE(itemOrParentOnPage(itemOf(pat)));
  EXPECT_TRUE(itemOnPage(copyItem));
  PlotItemRec **rest = (*copyItem)->next;
  PlotItemRec **before = gPlotItems;
  while (before && (*before)->next != copyItem) before = (*before)->next;
  if (before) (*before)->next = rest;
  else gPlotItems = rest;
  (*copyItem)->next = nullptr;
  std::vector<std::string> log = page(1);
  (*copyItem)->next = gPlotItems;
  gPlotItems = copyItem;
  EXPECT_TRUE(log.empty()) << log.size() << " calls, the first " << (log.empty() ? "" : log[0]);
  /* the copies stay out with the option off */
  resetPageWindow(lo, hi);
  *plotOption(cfg(), kOptLinkedCopies) = 0;
  gLog.clear();
  plotItem(copyItem, "M", kToolCut, kToolCut, kToolCut);
  EXPECT_TRUE(gLog.empty());
  dropItems();
}

TEST_F(Emit, NotchesMarksAndLabelsAreWrittenAsTheirFlagsSay) {
  recordingLayout(lo, hi);
  /* a notch whose inner point lies on it: the box fails, the slit of length zero remains */
  VertexRec *v = getNthNode((*pat)->outline, 5);
  DPoint corners[4];
  EXPECT_EQ(boxNotchPoints(v, v->pos, 2.5, corners), 0);
  DPoint saved = *v->dirPoint;
  *v->dirPoint = v->pos;
  gLog.clear();
  plotNotch(v, DPoint{0, 0});
  EXPECT_EQ(gLog, (std::vector<std::string>{"P 8000 3200 1", "P 8000 3200 1"}));
  /* a real box: four corners, then the slit and back */
  *v->dirPoint = saved;
  gLog.clear();
  plotNotch(v, DPoint{0, 0});
  EXPECT_EQ(gLog.size(), 6u);
  *v->dirPoint = saved;
  /* marks: none for flag 0x20, a square around a boxed point */
  gLog.clear();
  plotPointMark(kPointNoMark, 3, DPoint{10, 10}, DPoint{0, 0}, 0.5, 2.5, 1.25);
  EXPECT_TRUE(gLog.empty());
  plotPointMark(kPointBoxed, 2, DPoint{10, 10}, DPoint{0, 0}, 0.5, 2.5, 1.25);
  EXPECT_EQ(gLog.size(), 9u);
  gLog.clear();
  plotPointMark(0, 1, DPoint{10, 10}, DPoint{0, 0}, 0.5, 2.5, 1.25);
  EXPECT_EQ(gLog, (std::vector<std::string>{"C 200 200 0.25"}));
  /* a quarter-size label: a quarter of the line height and of the text sizes */
  PlotItemRec **item = nullptr;
  ASSERT_EQ(makePlotItem(pat, "M", 1, 0, &item), kItemMade);
  (*item)->labelPos = DPoint{200, 250};
  (*item)->labelScale = kLabelQuarter;
  int32_t line = 1;
  gLog.clear();
  plotLabelLine(item, &line, DPoint{0, 0}, "FRONT");
  EXPECT_EQ(line, 2);
  double step = gLabelLineHeight / 4;
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0], "M 4000 " + num(nint((250 - step) * 20)));
  EXPECT_EQ(gLog[1], "X FRONT 10 1");
  gLog.clear();
  plotLabelLine(item, &line, DPoint{0, 0}, nullptr);
  EXPECT_EQ(line, 2) << "a missing text counts no line";
  EXPECT_TRUE(gLog.empty());
  disposePlotItems(item);
}

TEST_F(Emit, LabelsAndGrainLinesGoWithTheFirstSizeOnly) {
  select({0, 1, 2});
  cfg()->sizesTogether = 1;
  recordingLayout(lo, hi);
  for (int32_t i = 0; i < 3; i++) buildItems(i, i == 0);
  for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
    (*it)->labelPos = DPoint{200, 250};
    (*it)->labelPlaced = 1;
  }
  int labelled = 0;
  for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
    gLog.clear();
    plotItem(it, "S", kToolNone, kToolCut, kToolNone);
    bool hasLabel = firstOf(gLog, "X ") >= 0;
    bool hasGrain = firstOf(gLog, "L ") >= 0;
    bool expect = (*it)->firstSize && (*it)->pattern == pat;
    EXPECT_EQ(hasLabel, expect);
    EXPECT_EQ(hasGrain, expect);
    labelled += hasLabel;
  }
  EXPECT_EQ(labelled, 1);
  dropItems();
}

/* ---------------------------------------------------------------- page extras */

TEST_F(Emit, HeaderOnTheFirstWrittenPageOfEveryLoop) {
  *plotOption(cfg(), kOptPageHeader) = 1;
  cfg()->plotLength = 30;  /* pages along x of 150 units: 6 of them over 50..900 */
  recordingLayout(lo, hi);
  buildItems(1);
  gFirstPage = 3;
  gLastPage = 4;
  gLog.clear();
  ASSERT_EQ(plotPages(lo, hi, 1), 1);
  /* the header is the text of the header size (60 device units), along +y */
  auto isHeader = [](const std::string &l) {
    return l.rfind("X ", 0) == 0 && l.size() > 5 && l.compare(l.size() - 5, 5, " 60 2") == 0;
  };
  long begin3 = firstOf(gLog, "B 3"), header = -1, headers = 0;
  for (size_t k = 0; k < gLog.size(); k++)
    if (isHeader(gLog[k])) {
      if (header < 0) header = (long)k;
      headers++;
    }
  EXPECT_EQ(firstOf(gLog, "B 1"), -1);
  EXPECT_EQ(firstOf(gLog, "B 2"), -1);
  ASSERT_GE(begin3, 0);
  ASSERT_GE(header, begin3);
  EXPECT_LT(header, firstOf(gLog, "B 4"));
  EXPECT_EQ(headers, 1) << "once per page loop";
  dropItems();
}

TEST_F(Emit, TheHeaderNamesGarmentScalesAndDate) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/strings.txt");
  std::string source((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rescomp::compileResourceText(source, "strings", bytes, error)) << error;
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_strings.rsrc";
  ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
  short ref = -1;
  ASSERT_EQ(OpenResFilePath(path.c_str(), &ref), noErr);
  cfg()->scaleY = 0.955;
  Str255 text;
  pageHeaderText(16, 12, 2026, text);
  CloseResFile(ref);
  std::remove(path.c_str());
  EXPECT_EQ(std::string((char *)text + 1, text[0]),
            "Garment:    Scale X: 100.0%   Scale Y: 95.5%   Date: 16-12-2026");
}

TEST_F(Emit, AnnotationsAndImageFramesOnTheirPages) {
  cfg()->plotLength = 30;  /* the annotation (150..200) lies on pages 1 (50..200) and 2 */
  SetRect(&annot->textRect, 150, 250, 260, 266);
  recordingLayout(lo, hi);
  gLog.clear();
  plotAnnotsOnPage();
  EXPECT_EQ(gLog.size(), 2u) << "page 1";
  gPlotNextPage(lo, hi);
  gLog.clear();
  plotAnnotsOnPage();
  EXPECT_EQ(gLog.size(), 2u) << "page 2";
  gPlotNextPage(lo, hi);
  gLog.clear();
  plotAnnotsOnPage();
  EXPECT_TRUE(gLog.empty()) << "page 3";
  /* attached annotations stay out without linked copies; later free ones still go */
  resetPageWindow(lo, hi);
  AnnotRec *free2 = newAnnot();
  free2->style.size = 12;
  SetRect(&free2->textRect, 100, 100, 120, 116);
  addAnnotToDoc(doc, free2);
  ASSERT_EQ(attachAnnotToPat(annot, pat, 0), 1);
  *plotOption(cfg(), kOptLinkedCopies) = 0;
  gLog.clear();
  plotAnnotsOnPage();
  EXPECT_EQ(gLog.size(), 2u);
  detachAnnotFromPat(annot, pat);
  /* image frames: only for flag 0x40 */
  gPlotNextPage(lo, hi);  /* 200..350 holds the image (300..360) */
  gLog.clear();
  plotImageFrames();
  EXPECT_EQ(gLog.size(), 9u);
  image->flags &= (uint16_t)~kImageAttached;
  gLog.clear();
  plotImageFrames();
  EXPECT_TRUE(gLog.empty());
}

/* ---------------------------------------------------------------- emissions to files */

/* The date in a header changes; nothing else does. */
std::string withoutDate(std::string s) {
  return std::regex_replace(s, std::regex("[0-9]{1,2}-[0-9]{1,2}-[0-9]{4}"), "D-M-Y");
}

TEST_F(Emit, OneSizeAndSeveralSizesTogetherAndApartAsTheGoldenFiles) {
  *plotOption(cfg(), kOptPageHeader) = 1;
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  std::string one = withoutDate(emitted());
  EXPECT_EQ(one, goldenCheck("emit-one-size.plt", one));
  select({0, 1, 2});
  cfg()->sizesTogether = 1;
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  std::string together = withoutDate(emitted());
  EXPECT_EQ(together, goldenCheck("emit-together.plt", together));
  cfg()->sizesTogether = 0;
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  std::string apart = withoutDate(emitted());
  EXPECT_EQ(apart, goldenCheck("emit-apart.plt", apart));
  EXPECT_NE(together, apart);
  /* apart: a header for every size's loop; together: one */
  EXPECT_EQ(std::count(apart.begin(), apart.end(), 'G'), 3 * std::count(one.begin(), one.end(), 'G'));
}

TEST_F(Emit, PageRangeTwoToFourWithOneFilePerPage) {
  cfg()->plotLength = 40;  /* 200 units along x: pages 1..5 in a row */
  cfg()->plotWidth = 30;   /* 150 units across: 3 rows */
  gOneFilePerPage = 1;
  gFirstPage = 2;
  gLastPage = 4;
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  std::vector<std::string> names = folder.names();
  std::string all;
  for (const std::string &n : names) all += "== " + n + "\n" + folder.read(n) + "\n";
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(all, goldenCheck("emit-pages-2-4.plt", all));
}

TEST_F(Emit, APlotAreaSmallerThanAPageGivesOneClippedPage) {
  DPoint a{150, 150}, b{260, 250};
  ASSERT_EQ(emitPlotFile(a, b), 1);
  EXPECT_EQ(gPageTotal, 1);
  std::string file = emitted();
  /* a page feed is " F" and its length; label texts such as FRONT follow other characters */
  const std::regex feed(" F[0-9]");
  EXPECT_EQ(std::distance(std::sregex_iterator(file.begin(), file.end(), feed),
                          std::sregex_iterator()), 1) << "one page feed";
  EXPECT_EQ(file, goldenCheck("emit-clipped.plt", file));
}

TEST_F(Emit, APatternWithoutTheSizeIsSkippedAndTheOthersWritten) {
  PatRec **plain = newPat();
  std::vector<DPoint> pts = {{500, 300}, {560, 300}, {560, 360}};
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  ASSERT_EQ(addPatWithBound(doc, plain, makeBoundFromPts(plain, 3, h), 0), 1);
  DisposeHandle(h);
  makePatRgn(plain);
  DisposePtr((Ptr)(*plain)->name);
  (*plain)->name = (char *)NewPtr(7);
  strcpy((*plain)->name, "POCKET");
  select({2});  /* L: the plain pattern's sizes are the program's, without L */
  recordingLayout(lo, hi);
  PlotItemRec **item = nullptr;
  EXPECT_EQ(makePlotItem(plain, "L", 2, 0, &item), kItemSizeMissing);
  gQuietAlerts = 0;  /* no resource file is open: the alert is only recorded */
  alertLogClear();
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  gQuietAlerts = 1;
  std::string file = emitted();
  EXPECT_NE(file.find("D 8"), std::string::npos) << "the graded piece is written";
  EXPECT_EQ(file.find("U 10000 "), std::string::npos) << "the plain one is not";
  /* one missing-size alert (first text: entry 1), naming the size and the pattern */
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogOwn);
  EXPECT_EQ(rec.entry, 1);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), " 'L' 'POCKET'");
}

/* ---------------------------------------------------------------- the document after */

TEST_F(Emit, TheDocumentIsAsItWasAfterEveryEmission) {
  /* folded: the piece gets a mirror line along its left edge */
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 8)->outEdge), 1);
  VertexRec *m1, *m2;
  ASSERT_EQ(getPatMirrorLine(pat, &m1, &m2, 0), 1);
  *plotOption(cfg(), kOptDartPieces) = 1;
  select({0, 1, 2});
  std::string before = docHash(doc);
  long live = tbMemLiveBlocks();
  ASSERT_EQ(emitPlotFile(lo, hi), 1);
  EXPECT_EQ(docHash(doc), before);
  EXPECT_EQ(tbMemLiveBlocks(), live);
  /* An allocation failure at every step, the fold's unfolding among them. */
  select({2});
  before = docHash(doc);
  live = tbMemLiveBlocks();
  /* Every allocation of the first steps, then ever wider apart: with the unfolding the
     emission makes tens of thousands (the unfolding has its own sweep below). */
  long runs = 0;
  for (long n = 1;; n += n < 80 ? 1 : 1 + n / 30) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    gMemFailed = 0;
    tbMemFailAfter(n, 0);
    emitPlotFile(lo, hi);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    ASSERT_EQ(docHash(doc), before);
    ASSERT_EQ(gPlotItems, nullptr);
    ASSERT_EQ(tbMemLiveBlocks(), live) << "nothing left behind";
    runs++;
    if (!fired) break;
  }
  EXPECT_GT(runs, 100);
  gMemFailed = 0;
}

/* The unfolding of a folded pattern and its undoing, with an allocation failing at each of
   their steps: the document afterwards is the one before, and nothing is left behind. */
TEST_F(Emit, UnfoldingAndRestoringSurviveAFailedAllocationAtEveryStep) {
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 8)->outEdge), 1);
  const std::string before = docHash(doc);
  const long live = tbMemLiveBlocks();
  const int32_t ids[3] = {(*doc)->nextPatId, (*doc)->nextAnnotId, (*doc)->nextImageId};
  long runs = 0, refused = 0;
  /* every allocation of the copy and the join's preparation, then every 29th */
  for (long n = 1;; n += n < 1000 ? 1 : 29) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    gMemFailed = 0;
    tbMemFailAfter(n, 0);
    int unfolded = unfoldMirroredForPlot(lo, hi);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    restoreAfterPlot();
    /* the emission puts back the id counters the temporary patterns took */
    (*doc)->nextPatId = ids[0];
    (*doc)->nextAnnotId = ids[1];
    (*doc)->nextImageId = ids[2];
    ASSERT_EQ(docHash(doc), before);
    ASSERT_EQ(tbMemLiveBlocks(), live) << "nothing left behind";
    if (!fired) {
      EXPECT_EQ(unfolded, 1);
      break;
    }
    /* A shortage the join itself reports (a cut line it could not rebuild is left stale for
       the seam preparation) leaves a sound piece; any other refuses the emission. */
    refused += unfolded == 0;
    runs++;
  }
  EXPECT_GT(refused, 500) << "the copy and the join's preparation report their shortage";
  EXPECT_GT(runs, 900);
  gMemFailed = 0;
}

TEST_F(Emit, AScaleOfZeroOrAPageOfNoUnitIsRefused) {
  std::string before = docHash(doc);
  for (double s : {0.0, -1.0}) {
    cfg()->scaleX = s;
    EXPECT_EQ(emitPlotFile(lo, hi), 0);
    cfg()->scaleX = 1.0;
  }
  cfg()->plotLength = 0.05;  /* 0.25 model units */
  EXPECT_EQ(emitPlotFile(lo, hi), 0);
  EXPECT_TRUE(folder.names().empty()) << "nothing was opened";
  EXPECT_EQ(docHash(doc), before);
}

}  // namespace

namespace {

/* The current document's bytes as the document writer saves them. */
std::vector<unsigned char> savedBytes(void) {
  MemFile f;
  EXPECT_EQ(writePatDoc(f.ref), 1);
  return f.bytes();
}

std::string firstDifference(const std::vector<unsigned char> &a,
                            const std::vector<unsigned char> &b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  return std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         " bytes, the first difference at " + std::to_string(at);
}

// A pattern copied with its family takes copies of its attached images: a new id, the link
// byte, the image's own fields. Deleting the copy with its dependants takes them away, and a
// copy that runs out of memory anywhere leaves the image list as it was.
TEST_F(Emit, AFamilyCopyCarriesItsAttachedImages) {
  image->bounds = DRect{300, 120, 360, 180};
  ASSERT_EQ(attachImageToPat(image, pat, kLinkOwned), 1);
  auto images = [&]() {
    std::vector<ImageObjRec *> out;
    for (ImageObjRec *im = (*(*doc)->objLists)->images; im; im = im->next) out.push_back(im);
    return out;
  };
  const std::vector<ImageObjRec *> before = images();
  const int32_t nextId = (*doc)->nextImageId;
  ASSERT_EQ(dupPatFamily(pat), 1);
  PatRec **dup = (*doc)->firstPat;
  ASSERT_NE(dup, pat);
  ASSERT_NE((*dup)->imageLinks, nullptr);
  EXPECT_EQ((*dup)->imageLinks->next, nullptr);
  EXPECT_EQ((*dup)->imageLinks->linkFlags, kLinkOwned);
  ImageObjRec *c = (ImageObjRec *)(*dup)->imageLinks->object;
  EXPECT_NE(c, image);
  EXPECT_EQ(images().front(), c);
  EXPECT_EQ(images().size(), before.size() + 1);
  EXPECT_EQ(c->id, nextId);
  EXPECT_EQ((*doc)->nextImageId, nextId + 1);
  EXPECT_EQ(c->owner, dup);
  EXPECT_TRUE(c->flags & kImageAttached);
  EXPECT_EQ(c->bounds.x0, 300);
  EXPECT_EQ(c->bounds.y1, 180);
  EXPECT_EQ(image->owner, pat) << "the source's image stays with the source";
  (*doc)->firstPat = deleteFirstPat(dup, 1);
  EXPECT_EQ(images(), before);
  (*doc)->nextImageId = nextId;

  const long live = tbMemLiveBlocks();
  for (long n = 1;; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    tbMemFailAfter(n, 0);
    int ok = dupPatFamily(pat);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    if (!fired) {
      ASSERT_EQ(ok, 1);
      (*doc)->firstPat = deleteFirstPat((*doc)->firstPat, 1);
      (*doc)->nextImageId = nextId;
      break;
    }
    ASSERT_EQ(ok, 0);
    ASSERT_EQ(images(), before);
    ASSERT_EQ((*doc)->nextImageId, nextId);
    ASSERT_EQ(tbMemLiveBlocks(), live);
  }
  EXPECT_EQ(images(), before);
  EXPECT_EQ(tbMemLiveBlocks(), live);
}

/* The strokes of the fixture image's frame, (300, 120)..(360, 180), through the text-command
   driver. */
const char *const kImageFrame = "U 5000 6400 D 5000 7600 D 6200 7600 D 6200 6400 D 5000 6400 "
                                "U 5000 7600 D 6200 6400 U 6200 7600 D 5000 6400 ";

/* The fixture document saved and opened again, as a user's file comes in: the reader leaves
   the piece's seam marked stale, so the plot has to build it. */
class EmitReadBack : public Emit {
 protected:
  void SetUp() override {
    Emit::SetUp();
    /* the image attached to the piece: a file keeps its frame flag only so */
    ASSERT_EQ(attachImageToPat(image, pat, 0), 1);
    const std::vector<unsigned char> written = savedBytes();
    read = newPatDoc();
    ASSERT_NE(read, nullptr);
    gCurPatDoc = read;
    MemFile f(written);
    ASSERT_EQ(readPatDoc(f.ref), 1);
    gCurPlotConfig = (*read)->plotConfig;
    CopyCStringToPascal("coat.pat", (*read)->fileInfo.name);
    (*read)->fileInfo.dirID = folder.dirID;
    configure();
    for (PatRec **p = (*read)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy)) piece = p;
    ASSERT_NE(piece, nullptr);
    ASSERT_TRUE((*piece)->status & kStatusSeamStale) << "the case this fixture is for";
  }
  void TearDown() override {
    gCurPatDoc = doc;
    gCurPlotConfig = (*doc)->plotConfig;
    disposePatDoc(read);
    Emit::TearDown();
  }
  PatDoc **read = nullptr;
  PatRec **piece = nullptr;
};

// The document saved after an emission is the one saved before it, byte for byte: the
// seam the plot builds, the marks the plot items leave on their patterns and the fold's
// unfolding all go again. One size, all sizes together with dart pieces, and a folded piece.
TEST_F(EmitReadBack, TheSavedDocumentIsTheSameBytesAfterAnEmission) {
  for (const char *what : {"one size", "all sizes together with dart pieces",
                           "folded, sizes apart"}) {
    SCOPED_TRACE(what);
    const std::string c = what;
    if (c == "all sizes together with dart pieces") {
      cfg()->sizesTogether = 1;
      *plotOption(cfg(), kOptDartPieces) = 1;
      select({0, 1, 2});
    } else if (c == "folded, sizes apart") {
      cfg()->sizesTogether = 0;
      ASSERT_EQ(setMirrorLineEdge(getNthNode((*piece)->outline, 8)->outEdge), 1);
      select({0, 2});
    }
    const std::vector<unsigned char> before = savedBytes();
    const long live = tbMemLiveBlocks();
    ASSERT_EQ(emitPlotFile(lo, hi), 1);
    EXPECT_NE(emitted().find(kImageFrame), std::string::npos) << "the attached image's frame";
    const std::vector<unsigned char> after = savedBytes();
    EXPECT_TRUE(before == after) << firstDifference(before, after);
    EXPECT_EQ(tbMemLiveBlocks(), live) << "the plot's own seam is freed";
    EXPECT_TRUE((*piece)->status & kStatusSeamStale) << "the mark stays for the document";
  }
}

// An allocation failing at each step of an emission of the read-back document (the seam's
// build among them) leaves the same bytes to save and nothing behind.
TEST_F(EmitReadBack, AFailedAllocationLeavesTheSameBytesToSave) {
  const std::vector<unsigned char> before = savedBytes();
  const long live = tbMemLiveBlocks();
  long runs = 0;
  for (long n = 1;; n += n < 60 ? 1 : 1 + n / 12) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    gMemFailed = 0;
    tbMemFailAfter(n, 0);
    emitPlotFile(lo, hi);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    const std::vector<unsigned char> after = savedBytes();
    ASSERT_TRUE(before == after) << firstDifference(before, after);
    ASSERT_EQ(gPlotItems, nullptr);
    ASSERT_EQ(tbMemLiveBlocks(), live) << "nothing left behind";
    runs++;
    if (!fired) break;
  }
  EXPECT_GT(runs, 60);
}

}  // namespace

namespace {

/* A folded piece with an attached image unfolds and is restored without a message, the image
   back where it was. */
TEST_F(Emit, FoldedPieceWithAnAttachedImageUnfoldsWithoutMessages) {
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 8)->outEdge), 1);
  ImageObjRec *img = newImageObj();
  ASSERT_NE(img, nullptr);
  img->bounds = DRect{(*pat)->outline->pos.x + 2, (*pat)->outline->pos.y + 2,
                      (*pat)->outline->pos.x + 6, (*pat)->outline->pos.y + 5};
  addImageObjToDoc(doc, img);
  ASSERT_EQ(attachImageToPat(img, pat, 0), 1);
  const DRect where = img->bounds;
  const long alerts = alertLogCount();
  EXPECT_EQ(unfoldMirroredForPlot(lo, hi), 1);
  restoreAfterPlot();
  EXPECT_EQ(alertLogCount(), alerts);
  EXPECT_EQ(img->bounds.x0, where.x0);
  EXPECT_EQ(img->bounds.y1, where.y1);
}

}  // namespace
