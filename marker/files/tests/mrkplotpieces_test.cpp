/*
 * mrkplotpieces_test.cpp: placed pieces on a marker plot page through a recording driver: the
 * outline and marks passes by tool and garment kind, the first-piece outline mode, the partner
 * half of a pair, rings with line and slot notches as one contour of a continuous cutter,
 * printer point dropping, the slot corners against the lines they are made from, and a piece
 * name holding the label terminator read back from the HP-GL driver's bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkplotoutline.h"
#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/outlinexform.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/model/tests/plotfixture.h"
#include "output/plot/tests/hpglreader.h"
#include "platform/toolbox/memory.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"

namespace {

void logCut(void) { gRecorded.push_back("cut"); }
int selectCut(void) {
  logCut();
  return 1;
}
int selectPen(void) {
  gRecorded.push_back("pen");
  return 1;
}
/* Lines with the HP-GL driver's pen-down and pair-end flags: "L x y pd pe". */
void recordFlaggedLine(int32_t x, int32_t y) {
  gRecorded.push_back("L " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(gHpglPenDownCmd) + " " + std::to_string(gHpglPairEnd));
}

/* Gives the fixture's plain configuration the marker's options behind its output record. */
MrkPlotOptions *attachOptions(PlotConfig **config) {
  const Size base = (Size)sizeof(MrkOutputRec);
  Size old = GetHandleSize((Handle)config);
  SetHandleSize((Handle)config, base + (Size)sizeof(MrkPlotOptions));
  memset((char *)*config + old, 0, (size_t)(base + (Size)sizeof(MrkPlotOptions) - old));
  MrkPlotOptions *o = (MrkPlotOptions *)((char *)*config + base);
  o->magic = kPlotOptionsMagic;
  o->plotNotches = o->plotThreePointMarkOpt = o->plotSymbols = o->plotSizeName = 1;
  o->plotPieceTextOpt = o->plotBundleNumber = o->plotInternalRingsOpt = 1;
  o->outlineMode = kOutlineEvery;
  return o;
}

class PlotPieces : public MarkerPlotTest {
 protected:
  void SetUp() override {
    MarkerPlotTest::SetUp();
    opts = attachOptions(config);
    ASSERT_EQ(curPlotOptions(), opts);
    (*config)->labelSize = 0.5;
    (*config)->markSize = 0.5;
    (*config)->plotLength = 300;  /* one page holds every piece of the tests */
    layout(1400, 400);
    gPlotSelectCut = selectCut;
    gPlotSelectPen = selectPen;
    gFirstPieceOfPage = 1;
    gPageOffset = DPoint{0, 0};
    gMrkOutputMode = kMrkOutputFile;
    gLabelTextSize = 40;
    gLabelCharWidth = 24;
    e = m.entry(0, 100, 60, 4);
    (*m.garment)->piecePats[0] = m.pat;
    (*m.pat)->name = (char *)NewPtr(6);
    strcpy((*m.pat)->name, "FRONT");
  }
  void TearDown() override {
    DisposePtr((Ptr)(*m.pat)->name);
    (*m.pat)->name = nullptr;
    gMrkOutputMode = kMrkOutputFile;
    gFirstPieceOfPage = 0;
    gContourStart = gContourEnd = 1;
    MarkerPlotTest::TearDown();
  }
  /* The outline of a record at a position, as the recording driver logs it. */
  std::vector<std::string> outlineOf(PieceOutlineRec **rec, DPoint at) {
    std::vector<std::string> out;
    const PiecePolyRec *p = (*rec)->main;
    for (int32_t k = 0; k <= p->count; k++) out.push_back(dev(k ? "L" : "M", polyPoints(p)[k], at));
    return out;
  }
  static bool holds(const std::vector<std::string> &log, const std::vector<std::string> &run) {
    for (size_t i = 0; i + run.size() <= log.size(); i++)
      if (std::equal(run.begin(), run.end(), log.begin() + (long)i)) return true;
    return false;
  }
  static int labels(const std::vector<std::string> &log, const std::string &text) {
    int n = 0;
    for (const std::string &l : log)
      if (l.rfind("T ", 0) == 0 && l.size() >= text.size() &&
          l.compare(l.size() - text.size(), text.size(), text) == 0)
        n++;
    return n;
  }
  MarkerFixture m;
  MPieceRec **e = nullptr;
  MrkPlotOptions *opts = nullptr;
};

TEST_F(PlotPieces, EachPassGoesWithItsToolAndMarkerMadePiecesGetNoMarks) {
  struct Case {
    int outlineTool, marksTool;
    uint32_t garmentFlags;
    const char *firstTool;   /* nil: nothing at all */
    bool outline, marks;
  } cases[] = {
      {kPlotToolCut, kPlotToolCut, 0, "cut", true, true},
      {kPlotToolNone, kPlotToolCut, 0, "cut", false, true},   /* device 12: marks first, */
      {kPlotToolPen, kPlotToolNone, 0, "pen", true, false},   /*   then the outline */
      {kPlotToolCut, kPlotToolCut, kGarmentMarkerMade, "cut", true, false},
      {kPlotToolCut, kPlotToolCut, kGarmentMarkerMade | kGarmentSecondMark, nullptr, false, false},
      {kPlotToolNone, kPlotToolNone, 0, nullptr, false, false},
  };
  PatInstance **p = m.place(e, 50, 40, kOrientNormal);
  ASSERT_NE(p, nullptr);
  const std::vector<std::string> outline = outlineOf((*p)->outline, (*p)->position);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.outlineTool) + "/" + std::to_string(c.marksTool) + " flags " +
                 std::to_string(c.garmentFlags));
    (*m.garment)->flags = c.garmentFlags;
    gRecorded.clear();
    gFirstPieceOfPage = 1;
    plotPlacedPiece(p, c.outlineTool, c.marksTool);
    if (!c.firstTool) {
      EXPECT_TRUE(gRecorded.empty());
      continue;
    }
    ASSERT_FALSE(gRecorded.empty());
    EXPECT_EQ(gRecorded[0], c.firstTool);
    EXPECT_EQ(holds(gRecorded, outline), c.outline);
    EXPECT_EQ(labels(gRecorded, "FRONT"), c.marks ? 1 : 0);
  }
}

TEST_F(PlotPieces, FirstPieceOutlineModeCutsOnlyTheFirstOutlineOfAPage) {
  std::vector<PatInstance **> pieces = {m.place(e, 0, 0, 0), m.place(e, 150, 0, 0),
                                        m.place(e, 300, 0, 0)};
  opts->outlineMode = kOutlineFirstOfPage;
  gFirstPieceOfPage = 1;
  for (PatInstance **p : pieces) plotPlacedPiece(p, kPlotToolCut, kPlotToolCut);
  EXPECT_TRUE(holds(gRecorded, outlineOf((*pieces[0])->outline, (*pieces[0])->position)));
  EXPECT_FALSE(holds(gRecorded, outlineOf((*pieces[1])->outline, (*pieces[1])->position)));
  EXPECT_FALSE(holds(gRecorded, outlineOf((*pieces[2])->outline, (*pieces[2])->position)));
  EXPECT_EQ(labels(gRecorded, "FRONT"), 3) << "every piece keeps its marks";
  /* the next page starts again with its first piece; no outline at all in mode 2 */
  gRecorded.clear();
  gFirstPieceOfPage = 1;
  opts->outlineMode = kOutlineNone;
  plotPlacedPiece(pieces[0], kPlotToolCut, kPlotToolCut);
  EXPECT_FALSE(holds(gRecorded, outlineOf((*pieces[0])->outline, (*pieces[0])->position)));
  EXPECT_EQ(labels(gRecorded, "FRONT"), 1);
}

TEST_F(PlotPieces, APairGetsItsPartnerHalfOnlyWithTheCuttingTool) {
  PatInstance **p = m.place(e, 100, 100, kOrientNormal);
  /* The two halves of the pair's code 9: the piece lies in the larger. */
  PieceOutlineRec **own = (*e)->outline, **half = copyPieceOutline(own);
  ASSERT_NE(half, nullptr);
  for (int32_t k = 0; k <= (*half)->main->count; k++) polyPoints((*half)->main)[k].y *= 0.5;
  ASSERT_EQ(addPieceOutline(half, m.doc), 1);
  orientSlot(e, 8) = own;
  orientSlot(e, 13) = half;
  (*p)->orientation = kOrientPair;
  ASSERT_EQ(cachedOutlineFor(e, kOrientPair), own);
  (*p)->outline = own;
  const std::vector<std::string> mine = outlineOf(own, (*p)->position),
                                 partner = outlineOf(half, (*p)->position);
  plotPlacedPiece(p, kPlotToolCut, kPlotToolCut);
  EXPECT_TRUE(holds(gRecorded, mine));
  EXPECT_TRUE(holds(gRecorded, partner));
  gRecorded.clear();
  plotPlacedPiece(p, kPlotToolPen, kPlotToolNone);
  EXPECT_TRUE(holds(gRecorded, mine));
  EXPECT_FALSE(holds(gRecorded, partner));
  /* the second half in the smaller slot: the same pair */
  EXPECT_EQ(pairPartnerOutline(e, kOrientPair, half), own);
  EXPECT_EQ(pairPartnerOutline(e, kOrientPair, nullptr), nullptr);
  orientSlot(e, 8) = orientSlot(e, 13) = nullptr;
}

TEST_F(PlotPieces, APieceOfAMarkerMadeGarmentWritesBelowTheEnabledLines) {
  PatInstance **p = m.place(e, 50, 40, kOrientNormal);
  initPieceTextLayout();
  auto nameAt = [&]() {
    gRecorded.clear();
    plotPieceMarks(p, kPlotToolNone, kPlotToolCut, 0);
    for (const std::string &l : gRecorded)
      if (l.size() > 6 && l.compare(l.size() - 6, 6, " FRONT") == 0) return l;
    return std::string();
  };
  const std::string own = nameAt();
  (*p)->flags |= kInstSetAside;
  const std::string shared = nameAt();
  /* piece name, size and bundle number are on: three lines further along the label */
  const int32_t step = (int32_t)gPlotLabels.lineStep;
  ASSERT_GT(step, 0);
  int ox, oy, sx, sy;
  ASSERT_EQ(sscanf(own.c_str(), "T %d %d", &ox, &oy), 2) << own;
  ASSERT_EQ(sscanf(shared.c_str(), "T %d %d", &sx, &sy), 2) << shared;
  LongPt a, b;
  markerToPlotPt(DPoint{0, 0}, DPoint{0, 0}, &a);
  markerToPlotPt(DPoint{0, -3.0 * step}, DPoint{0, 0}, &b);
  EXPECT_EQ(sx, ox);
  EXPECT_EQ(sy - oy, b.y - a.y);
}

/* ---------------------------------------------------------------- rings */

/* A rectangle 100 by 60 with a notch at (50, 0) on its bottom edge and its notch point. */
PiecePolyRec *notchedRectangle(DPoint tip) {
  const DPoint pts[] = {{0, 0}, {50, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}};
  PiecePolyRec *p = newPiecePoly(5);
  for (int k = 0; k <= 5; k++) {
    polyPoints(p)[k] = pts[k];
    polyMarks(p)[k] = 0;
  }
  polyMarks(p)[1] = kPolyMarkNotch;
  p->notchCount = 1;
  p->notchTips = NewHandle((Size)sizeof(DPoint));
  polyNotchTips(p)[0] = tip;
  return p;
}

TEST_F(PlotPieces, NotchesAreLinesOrSlotsAndAContinuousCutterGetsOneContour) {
  const DPoint v{50, 0};
  struct Case {
    const char *name;
    int32_t style;
    DPoint tip;
    uint8_t notchesOn;
    std::vector<DPoint> notch;  /* what is drawn after the vertex before returning to it */
  } cases[] = {
      {"slot", 3, {50, 5}, 1, {{51.25, 0}, {51.25, 5}, {48.75, 5}, {48.75, 0}}},
      {"line", 1, {50, 5}, 1, {{50, 5}}},
      {"zero-length line", 3, {50, 0}, 1, {{50, 0}}},
      {"notches off", 3, {50, 5}, 0, {}},
  };
  (*config)->deviceType = 16;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    (*config)->choiceA = c.style;
    opts->plotNotches = c.notchesOn;
    PiecePolyRec *ring = notchedRectangle(c.tip);
    gRecorded.clear();
    gPlotLineTo = recordFlaggedLine;
    plotOutlinePoints(ring, DPoint{0, 0});
    gPlotLineTo = recordLine;
    std::vector<DPoint> path = {{0, 0}, v};
    if (!c.notch.empty()) {
      path.insert(path.end(), c.notch.begin(), c.notch.end());
      path.push_back(v);
    }
    for (DPoint q : {DPoint{100, 0}, DPoint{100, 60}, DPoint{0, 60}, DPoint{0, 0}}) path.push_back(q);
    ASSERT_EQ(gRecorded.size(), path.size());
    EXPECT_EQ(gRecorded[0], dev("M", path[0]));
    int penDowns = 0;
    for (size_t k = 1; k < path.size(); k++) {
      EXPECT_EQ(gRecorded[k].substr(0, dev("L", path[k]).size()), dev("L", path[k])) << k;
      penDowns += gRecorded[k][gRecorded[k].size() - 3] == '1';
    }
    /* one move: a single contour; pen-down commands only where a stretch starts */
    EXPECT_LT(penDowns, (int)path.size() - 1);
    EXPECT_EQ(gHpglPenDownCmd, 1);
    EXPECT_EQ(gHpglPairEnd, 1);
    EXPECT_EQ(gContourEnd, 1);
    freePiecePoly(ring);
  }
}

TEST_F(PlotPieces, ThePrinterLeavesOutPointsCloserThanThreeDotsButKeepsMarkedAndLast) {
  gMrkOutputMode = kMrkOutputPrinter;
  gPlotPanel.transform = nullptr;  /* model units straight to dots */
  gPlotPanel.origin = DPoint{0, 0};
  gPlotPanel.deviceAcross = gPlotPanel.deviceAlong = 10000;
  startPlotPage();
  PiecePolyRec *run = newPiecePoly(10);
  for (int k = 0; k <= 10; k++) {
    polyPoints(run)[k] = DPoint{100.0 + k, 100};
    polyMarks(run)[k] = 0;
  }
  polyMarks(run)[4] = kPolyMarkVertex;
  plotOutlinePoints(run, DPoint{0, 0});
  EXPECT_EQ(gRecorded, (std::vector<std::string>{"M 100 100", "L 103 100", "L 104 100",
                                                 "L 107 100", "L 110 100"}));
  freePiecePoly(run);
}

TEST_F(PlotPieces, SlotCornersLieOnTheLinesTheyAreMadeFrom) {
  gPlotPanel.transform = nullptr;
  gPlotPanel.origin = DPoint{0, 0};
  const double w = 1.25;  /* half of 0.5 cm */
  /* A vertex between two edges at odd angles, the notch point into the piece. */
  struct Case {
    DPoint prev, v, next, tip;
  } cases[] = {
      {{-400, -300}, {0, 0}, {500, -120}, {80, 400}},
      {{300, 900}, {1000, 1000}, {1800, 700}, {1100, 600}},
      {{0, 0}, {400, 400}, {800, 0}, {380, 10}},
  };
  for (const Case &c : cases) {
    const DPoint pts[4] = {c.prev, c.v, c.next, c.prev};
    LongPt k[4];
    ASSERT_EQ(calcNotchShape(pts, 3, 1, c.tip, DPoint{0, 0}, k), 1);
    const double len = std::hypot(c.tip.x - c.v.x, c.tip.y - c.v.y);
    const DPoint u{(c.tip.x - c.v.x) / len, (c.tip.y - c.v.y) / len};
    auto along = [&](LongPt p) { return (p.x - c.v.x) * u.x + (p.y - c.v.y) * u.y; };
    auto side = [&](LongPt p) { return (p.x - c.v.x) * u.y - (p.y - c.v.y) * u.x; };
    auto offLine = [](LongPt p, DPoint a, DPoint b) {
      double l = std::hypot(b.x - a.x, b.y - a.y);
      return std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / l;
    };
    /* corners 1 and 4 on the edges, 2 and 3 at the notch point's depth; 1, 2 on one side */
    EXPECT_LE(offLine(k[0], c.v, c.next), 1.0);
    EXPECT_LE(offLine(k[3], c.v, c.prev), 1.0);
    EXPECT_NEAR(along(k[1]), len, 1.0);
    EXPECT_NEAR(along(k[2]), len, 1.0);
    for (int j = 0; j < 4; j++) EXPECT_NEAR(std::fabs(side(k[j])), w, 1.0) << j;
    EXPECT_GT(side(k[0]) * side(k[1]), 0);
    EXPECT_LT(side(k[1]) * side(k[2]), 0);
  }
  /* An edge along the notch line gives no corner: the line notch is drawn instead. */
  const DPoint flat[4] = {{-100, 0}, {0, 0}, {0, -100}, {-100, 0}};
  LongPt k[4];
  EXPECT_EQ(calcNotchShape(flat, 3, 1, DPoint{0, -50}, DPoint{0, 0}, k), 1)
      << "along an axis the slot needs no edges";
  const DPoint along[4] = {{-100, -100}, {0, 0}, {50, 50}, {-100, -100}};
  EXPECT_EQ(calcNotchShape(along, 3, 1, DPoint{30, 30}, DPoint{0, 0}, k), 0);
}

/* ---------------------------------------------------------------- label bytes */

TEST_F(PlotPieces, APieceNamedWithTheLabelTerminatorStaysOneHpglLabel) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  ASSERT_NE(ref, 0);
  const short savedRef = gHpglPlotRef;
  gHpglPlotRef = ref;
  gPlotText = kHpglDriverProcs.text;
  DisposePtr((Ptr)(*m.pat)->name);
  const char name[] = "FR\x03PU0,0;PD9999,0;\nNT";
  (*m.pat)->name = (char *)NewPtr(sizeof name);
  memcpy((*m.pat)->name, name, sizeof name);
  opts->plotSizeName = opts->plotBundleNumber = 0;
  PatInstance **p = m.place(e, 50, 40, kOrientNormal);
  plotPlacedPiece(p, kPlotToolNone, kPlotToolCut);
  gHpglPlotRef = savedRef;
  std::string bytes((const char *)mem.aData, (size_t)mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  EXPECT_EQ(hpglLabels(bytes), (std::vector<std::string>{"FR PU0,0;PD9999,0; NT"}));
  for (const HpglCommand &c : readHpglCommands(bytes)) EXPECT_NE(c.name, "PD") << bytes;
}

}  // namespace
