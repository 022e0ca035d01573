/*
 * plotmarks_test.cpp: marks and labels of a placed piece through a recording driver: internal
 * lines by pass with their point marks and annotations, dashed cut lines and frames, drill holes
 * by the panel test, symbols by inner point kind, label lines at the spot and along the grain
 * line with their direction codes, half-size labels, and the size label with its bundle number.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "marker/model/outlinebuild.h"
#include "marker/model/plotmarks.h"
#include "marker/model/bundles.h"
#include "patmodel/annot.h"
#include "patmodel/garment.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/pstrings.h"
#include "placedfixture.h"
#include "plotfixture.h"

namespace {

// Checks the plotting of marks and labels by comparing ordered lists of strings. The fixture
// starts a page, makes one 100 by 60 piece and keeps its outline record in o. The tests hang
// lines, points or label settings on that record, call a plotting function and compare what the
// recording callbacks appended to gRecorded. Expected strokes go through the same point mapping as
// the plotted ones, so the page layout must be in place before either is worked out. The log grows
// from call to call and is cleared between steps unless it is already empty.
PiecePolyRec *linePoly(const std::vector<DPoint> &pts) {
  // The argument is the index of the last point, not the number of points: two points give 1. The
  // list must therefore not be empty.
  PiecePolyRec *p = newPiecePoly((int32_t)pts.size() - 1);
  for (size_t i = 0; i < pts.size(); i++) polyPoints(p)[i] = pts[i];
  return p;
}

class PlotMarks : public MarkerPlotTest {
 protected:
  // The base set-up comes first because the layout reads the plot configuration it fills in.
  void SetUp() override {
    MarkerPlotTest::SetUp();
    layout(1000, 1000);
    e = m.entry(0, 100, 60);
    ASSERT_NE(e, nullptr);
    // A piece placed with orientation 0 still reads this record, so tests may change its flags or
    // label spot after placing it.
    o = (*e)->outline;
    (*m.garment)->piecePats[0] = m.pat;
    gLabelTextSize = 40;
    gLabelCharWidth = 24;
  }
  // The name is freed here while the pattern still exists: m, which owns the pattern handle, is
  // destroyed only after TearDown.
  void TearDown() override {
    if ((*m.pat)->name) DisposePtr((Ptr)(*m.pat)->name);
    (*m.pat)->name = nullptr;
    MarkerPlotTest::TearDown();
  }
  /* Adds a line to the end of the record's chain. */
  void addLine(const std::vector<DPoint> &pts, uint8_t flags, uint8_t flags2 = 0) {
    AttachLinkRec *chain = nullptr;
    pushOutlineLink(&chain, linePoly(pts), flags, flags2);
    // Walks to the end of the chain so that lines plot in the order they were added, which the
    // expected lists rely on.
    AttachLinkRec **tail = &(*o)->innerLinks;
    while (*tail) tail = &(*tail)->next;
    *tail = chain;
  }
  // One move to the first point, then a draw to each later one.
  std::vector<std::string> stroke(const std::vector<DPoint> &pts) {
    std::vector<std::string> out;
    for (size_t k = 0; k < pts.size(); k++) out.push_back(dev(k ? "L" : "M", pts[k]));
    return out;
  }
  // The upright arm comes before the level one. The comparison is by order, so swapping them would
  // fail although the picture is the same.
  std::vector<std::string> plus(DPoint p, double h) {
    return {dev("M", {p.x, p.y - h}), dev("L", {p.x, p.y + h}), dev("M", {p.x - h, p.y}),
            dev("L", {p.x + h, p.y})};
  }
  static std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }

  // Folded fabric matters to the bundle numbers, where two bundles share one number.
  MarkerFixture m{kFabricFolded};
  MPieceRec **e = nullptr;
  PieceOutlineRec **o = nullptr;
};

// Device type 4 splits the lines between the passes by flag 0x04, while type 7 draws all three
// plain lines in both. The cut line, the marked kind and the frame appear in no expected list, as
// plotFlaggedElements handles them.
TEST_F(PlotMarks, InternalLinesGoToTheirPassWithTheirMarks) {
  const std::vector<DPoint> first = {{10, 10}, {20, 10}}, second = {{10, 20}, {20, 20}},
                            marked = {{30, 30}, {40, 30}};
  addLine(first, 0);
  addLine(second, 0x04);
  addLine({{1, 1}, {2, 2}}, 0x01);        /* the cut line */
  addLine({{1, 1}, {3, 3}}, 0x40);        /* the marked kind */
  addLine({{1, 1}, {4, 4}}, 0, 0x01);     /* a picture frame */
  addLine(marked, 0x10);                  /* point marks in pass 1 */
  AnnotRec *a = newAnnot();
  // Rect lists top, left, bottom, right, so this one has left 20 and bottom 60, the point at which
  // the annotation is expected.
  a->textRect = Rect{50, 20, 60, 40};
  a->style.size = 10;
  pushOutlineLink(&(*o)->annotLinks, a, 0, 0);
  cfg()->choiceC = 3;  /* point marks: a plus 1 cm across */
  cfg()->distanceC = 1.0;
  // One cm is 5 model units, so a plus 1 cm across reaches 2.5 units each way from its point.
  auto marks = join({plus(marked[0], 2.5), plus(marked[1], 2.5)});
  auto annot = std::vector<std::string>{dev("A", {20, 60})};
  struct Case {
    int type, pass;
    std::vector<std::string> expect;
  } cases[] = {
      {4, 1, join({stroke(first), stroke(marked), marks, annot})},
      {4, 2, stroke(second)},
      {7, 1, join({stroke(first), stroke(second), stroke(marked), marks, annot})},
      {7, 2, join({stroke(first), stroke(second), stroke(marked), marks})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " pass " << c.pass);
    cfg()->deviceType = (uint8_t)c.type;
    gRecorded.clear();
    plotInternalRings(o, DPoint{0, 0}, c.pass);
    EXPECT_EQ(gRecorded, c.expect);
  }
  EXPECT_EQ(a->textRect.left, 20) << "the annotation is put back";
}

TEST_F(PlotMarks, CutLinesAreDashedAndFoldedFramesGetTheirFoldLine) {
  const std::vector<DPoint> cut = {{0, 0}, {100, 0}}, kind = {{5, 5}, {6, 6}},
                            frame = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  addLine(cut, 0x01);
  addLine(kind, 0x40);
  addLine(frame, 0, 0x01);
  // The first switch selects the cut lines, the second the marked kind and the frames, and the
  // third adds the fold line to a frame.
  plotFlaggedElements(o, DPoint{0, 0}, true, false, false);
  // Style 2 follows the line, so strokes drawn later do not stay in style 1.
  EXPECT_EQ(gRecorded, join({{"S 1"}, stroke(cut), {"S 2"}}));
  gRecorded.clear();
  plotFlaggedElements(o, DPoint{0, 0}, false, true, true);
  // The fold line is the diagonal between opposite corners, here (10, 10) to (30, 30).
  EXPECT_EQ(gRecorded, join({stroke(kind), stroke(frame), stroke({frame[0], frame[2]})}));
  gRecorded.clear();
  plotFlaggedElements(o, DPoint{0, 0}, false, true, false);
  EXPECT_EQ(gRecorded, join({stroke(kind), stroke(frame)}));
}

TEST_F(PlotMarks, DrillHolesNearThePanelAndSymbolsByKind) {
  cfg()->choiceB = 1;  /* circles 0.4 cm across */
  cfg()->distanceB = 0.4;
  // The points bracket the margin on two sides. Across the panel, 90 cm is 450 units, so y 495
  // lies 45 beyond the edge and is drawn, while 505 lies 55 beyond and is not.
  InnerPointRec pts[] = {{1, {-40, 100}, {0, 0}}, {1, {-60, 100}, {0, 0}},
                         {1, {100, 495}, {0, 0}}, {1, {100, 505}, {0, 0}}};
  (*o)->innerCount = 4;
  (*o)->innerPoints = NewHandle(sizeof pts);
  std::memcpy(*(*o)->innerPoints, pts, sizeof pts);
  EXPECT_EQ(plotPieceSymbols(o, DPoint{0, 0}), o);
  LongPt a, b;
  markerToPlotPt(DPoint{-40, 100}, DPoint{0, 0}, &a);
  markerToPlotPt(DPoint{100, 495}, DPoint{0, 0}, &b);
  // The radius is half of 0.4 and stays in cm, while the centre is in device units.
  EXPECT_EQ(gRecorded, (std::vector<std::string>{
                          "C " + std::to_string(a.x) + " " + std::to_string(a.y) + " 0.200000",
                          "C " + std::to_string(b.x) + " " + std::to_string(b.y) + " 0.200000"}))
      << "40 units beyond the panel are drawn, 60 are not";

  /* Inner kind 3 draws nothing; kind 2 the symbol and a square */
  const DPoint p{50, 50};
  // Half the symbol's size: 0.8 cm is 4 units, so strokes around 50 run from 48 to 52.
  const double h = 2;
  gRecorded.clear();
  plotSymbol(kSymbolCross, kInnerPointHidden, p, DPoint{0, 0}, 0.8, 4, h);
  EXPECT_TRUE(gRecorded.empty());
  plotSymbol(kSymbolCross, kInnerPointBoxed, p, DPoint{0, 0}, 0.8, 4, h);
  EXPECT_EQ(gRecorded, join({stroke({{48, 48}, {52, 52}}), stroke({{48, 52}, {52, 48}}),
                            stroke({{48, 48}, {52, 48}, {52, 52}, {48, 52}, {48, 48}})}));
  gRecorded.clear();
  plotSymbol(kSymbolPlus, kInnerPointMark, p, DPoint{0, 0}, 0.8, 4, h);
  EXPECT_EQ(gRecorded, plus(p, h));
  gRecorded.clear();
  plotSymbol(9, kInnerPointMark, p, DPoint{0, 0}, 0.8, 4, h);
  EXPECT_TRUE(gRecorded.empty()) << "an unknown symbol";
}

TEST_F(PlotMarks, LabelLinesTheirPlacesAndDirections) {
  (*o)->labelSpot = DPoint{50, 30};
  gMrkPlotSwitches.labelPieceName = gMrkPlotSwitches.labelSize = 1;
  cfg()->labelSize = 0.5;
  initPieceTextLayout();
  EXPECT_EQ(gPlotLabels.lineOffset, 2);
  EXPECT_DOUBLE_EQ(gPlotLabels.lineStep, 4.0);
  // The character width over the text size: 24 / 40.
  EXPECT_DOUBLE_EQ(gPlotLabels.widthFactor, 0.6);
  (*m.pat)->name = (char *)NewPtr(6);
  std::strcpy((*m.pat)->name, "FRONT");
  PatInstance **inst = m.place(e, 0, 0, 0);
  ASSERT_NE(inst, nullptr);

  /* A full-size label writes its lines from the spot down by the step */
  int32_t counter = 1;
  plotPieceOwnText(inst, &counter, DPoint{0, 0});
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(gRecorded, (std::vector<std::string>{dev("M", {50, 26}), dev("T", {50, 26}) +
                                                                     " 1 FRONT"}));
  /* A half-size label starts at the label line offset with half the step */
  (*o)->flags |= kOutlineLabelHalf;
  int32_t step, height, width;
  labelTextSize(o, &step, &height, &width);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(width, 12);
  counter = 0;
  gRecorded.clear();
  plotPieceOwnText(inst, &counter, DPoint{0, 0});
  EXPECT_EQ(gRecorded.back(), dev("T", {50, 26}) + " 1 FRONT");
  (*o)->flags &= (uint8_t)~kOutlineLabelHalf;
  /* Nothing to write leaves the counter */
  counter = 3;
  // A null text and an empty file name must not use up a line, or the label would show a gap.
  plotFreeText(inst, nullptr, &counter, DPoint{0, 0});
  plotMarkerNameText(inst, &counter, DPoint{0, 0});
  EXPECT_EQ(counter, 3);
  /* The marker's file name, UTF-8 from the file system, is labelled in the program's set. */
  CopyCStringToPascal("Lage-M\xC3\xBC.MRK", (*(*m.doc)->patDoc)->fileInfo.name);
  gRecorded.clear();
  plotMarkerNameText(inst, &counter, DPoint{0, 0});
  EXPECT_EQ(counter, 4);
  ASSERT_FALSE(gRecorded.empty());
  const std::string named = gRecorded.back();
  // The two UTF-8 bytes of the umlaut become the single byte 9F, so the tail is 12 bytes long,
  // leading space included.
  EXPECT_EQ(named.substr(named.size() - 12), " Lage-M\x9F.MRK") << named;
  (*(*m.doc)->patDoc)->fileInfo.name[0] = 0;

  /* Direction codes at the spot */
  struct SpotCase {
    uint8_t mode;
    bool rotated, turned;
    int dir;
  } spots[] = {{kMrkOutputFile, false, false, 1}, {kMrkOutputFile, false, true, 2},
               {kMrkOutputFile, true, true, 5},   {kMrkOutputFile, true, false, 1},
               {kMrkOutputPrinter, false, false, 2}, {kMrkOutputPrinter, false, true, 1}};
  for (const SpotCase &c : spots) {
    SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode << " rotated " << c.rotated
                                    << " turned " << c.turned);
    gMrkOutputMode = c.mode;
    // Rotation belongs to the page layout, so each case lays the page out again before plotting.
    layout(1000, 1000, c.rotated);
    (*o)->flags = c.turned ? kOutlineLabelTurned : 0;
    gRecorded.clear();
    plotLabelLine(o, DPoint{0, 0}, "X", kPlotTextZeroEnded, 0);
    ASSERT_EQ(gRecorded.size(), 2u);
    // The last three characters are the direction digit, a space and the one-letter text.
    EXPECT_EQ(gRecorded[1].substr(gRecorded[1].size() - 3), std::to_string(c.dir) + " X");
  }
  // The grain cases expect device directions on an unrotated page, so the mode and layout left by
  // the last spot case are replaced.
  gMrkOutputMode = kMrkOutputFile;
  layout(1000, 1000);

  /* Along the grain line: the direction from the line's device direction */
  struct GrainCase {
    DPoint to;
    int dir;
  } grains[] = {{{60, 10}, 1}, {{-40, 10}, 4}, {{10, 60}, 5}, {{10, -40}, 2}, {{40, 40}, 3}};
  (*o)->flags = 0x40;
  for (const GrainCase &c : grains) {
    SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
    (*o)->grain[0] = DPoint{10, 10};
    (*o)->grain[1] = c.to;
    gRecorded.clear();
    plotLabelLine(o, DPoint{0, 0}, "G", kPlotTextZeroEnded, 1);
    ASSERT_EQ(gRecorded.size(), 2u);
    EXPECT_EQ(gRecorded[1].substr(gRecorded[1].size() - 3), std::to_string(c.dir) + " G");
  }
  (*o)->flags = 0;
}

TEST_F(PlotMarks, SizeLabelCarriesTheBundleNumber) {
  if (!gSizeNames[0]) initSizeTables();
  GarmentRec **savedGarment = gCurGarment;
  GarmentRec **g = newGarment(1);
  gCurGarment = g;
  char *names[1] = {(char *)"M"};
  ASSERT_EQ(setGarmentSizes(1, 0, names, g), 1);
  gCurGarment = savedGarment;
  (*m.garment)->garmentRec = g;
  PatInstance **inst = m.place(e, 0, 0, 0);
  ASSERT_NE(inst, nullptr);
  (*inst)->bundle = 7;
  (*o)->labelSpot = DPoint{50, 30};
  // Integer division gives bundles 6 and 7 the same number on folded fabric. In the third row,
  // offset 2 and first 1 raise the 4 to 7. With the size switched off, the space before the number
  // remains.
  struct Case {
    int32_t layout;
    uint8_t size, bundle;
    int32_t offset, first;
    const char *text;
  } cases[] = {
      /* Bundle 7 counted from 1, as the cut labels count it: 7 / 2 + 1 on folded fabric. */
      {kFabricFolded, 1, 1, 0, 0, "M <4>"},  {kFabricOpen, 1, 1, 0, 0, "M <8>"},
      {kFabricFolded, 1, 1, 2, 1, "M <7>"},  {kFabricFolded, 0, 1, 0, 0, " <4>"},
      {kFabricFolded, 1, 0, 0, 0, "M"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    (*(*m.doc)->params)->fabricLayout = c.layout;
    gMrkPlotSwitches.labelSize = c.size;
    gMrkPlotSwitches.labelBundle = c.bundle;
    gMrkPlotSwitches.firstBundleOffset = c.offset;
    (*m.garment)->firstBundle[0] = c.first;
    int32_t counter = 0;
    gRecorded.clear();
    plotSizeText(inst, &counter, DPoint{0, 0});
    EXPECT_EQ(counter, 1);
    ASSERT_FALSE(gRecorded.empty());
    EXPECT_EQ(gRecorded.back(), dev("T", {50, 30}) + " 1 " + c.text);
    // Only rows that print a number without a plot offset are compared with the cut label's
    // number.
    if (c.bundle && c.offset == 0) {
      // A Pascal string: byte 0 holds the length and the text starts at byte 1.
      Str255 cut;
      bundleNumberText(pieceBundleNumber(inst), cut);
      EXPECT_NE(std::string(c.text).find("<" + std::string((const char *)cut + 1, cut[0]) + ">"),
                std::string::npos) << "the plot and the cut labels give the piece one number";
    }
  }
  /* A missing size name writes nothing */
  (*m.garment)->firstBundle[0] = 0;
  gMrkPlotSwitches.labelSize = 1;
  (*e)->sizeIndex = 5;
  int32_t counter = 0;
  gRecorded.clear();
  // The garment has one size, so index 5 has no name. The bundle switch is still off from the last
  // row, which leaves nothing to write.
  plotSizeText(inst, &counter, DPoint{0, 0});
  EXPECT_EQ(counter, 0);
  EXPECT_TRUE(gRecorded.empty());
  (*e)->sizeIndex = 0;
}

}  // namespace
