/*
 * plotnotches_test.cpp: the notch shape decision for plot and cutter, when a polygon plots its
 * notches, the tables built (the pair at point 0, swallowed notches, notches too near an open
 * end, castles, inconsistent data) and the stroke order through a recording driver, the
 * continuous cutters' one command per outline, and freeing every table of a marker.
 */
#include <gtest/gtest.h>

#include "marker/model/notchkind.h"
#include "marker/model/piecepoly.h"
#include "marker/model/plotnotches.h"
#include "patmodel/notches.h"
#include "placedfixture.h"
#include "plotfixture.h"

namespace {

struct Notch {
  int32_t at;     /* point index */
  DPoint tip;
  int32_t kind;
  double width;   /* cm */
};

/* A polygon of the points (closed when the last repeats the first) with the notches in point
   order; a closed outline notched at point 0 repeats that entry for point n. */
PiecePolyRec *notchedPoly(const std::vector<DPoint> &pts, std::vector<Notch> notches) {
  int32_t n = (int32_t)pts.size() - 1;
  PiecePolyRec *p = newPiecePoly(n);
  for (int32_t i = 0; i <= n; i++) polyPoints(p)[i] = pts[(size_t)i];
  bool closed = pts.front().x == pts.back().x && pts.front().y == pts.back().y;
  if (closed && !notches.empty() && notches[0].at == 0) {
    Notch last = notches[0];
    last.at = n;
    notches.push_back(last);
  }
  p->notchCount = (int32_t)notches.size();
  p->notchTips = NewHandle((Size)(notches.size() * sizeof(DPoint)));
  p->notchKinds = (int32_t *)NewPtr((Size)(notches.size() * sizeof(int32_t)));
  p->notchWidths = (double *)NewPtr((Size)(notches.size() * sizeof(double)));
  for (size_t g = 0; g < notches.size(); g++) {
    polyMarks(p)[notches[g].at] |= kPolyMarkNotch;
    polyNotchTips(p)[g] = notches[g].tip;
    p->notchKinds[g] = notches[g].kind;
    p->notchWidths[g] = notches[g].width;
  }
  return p;
}

const std::vector<DPoint> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

class PlotNotches : public MarkerPlotTest {
 protected:
  void SetUp() override {
    MarkerPlotTest::SetUp();
    layout(1000, 1000);
    gNotchShapesBuilt = 0;
  }
  void TearDown() override {
    gCutDefaultNotchesAsV = gCutAllNotchesAsV = 0;
    MarkerPlotTest::TearDown();
  }
  /* The expected stroke: a move to the first point and draws to the rest. */
  std::vector<std::string> path(const std::vector<DPoint> &pts) {
    std::vector<std::string> out;
    for (size_t k = 0; k < pts.size(); k++) out.push_back(dev(k ? "L" : "M", pts[k]));
    return out;
  }
  static std::vector<std::string> text(const std::vector<DPoint> &pts) {
    std::vector<std::string> out;
    for (DPoint p : pts) out.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
    return out;
  }
  std::vector<std::string> shapePoints(const PiecePolyRec *p, int g) {
    const NotchShapeRec &e = ((NotchShapeRec *)*p->notchShapes)[g];
    const DPoint *d = (const DPoint *)*e.points;
    return text(std::vector<DPoint>(d, d + e.count));
  }
};

TEST_F(PlotNotches, ShapeKindsForThePlotAndTheCutter) {
  uint8_t marks[2] = {0, kPolyMarkNotch};
  struct Case {
    bool cutter;
    uint8_t defaultV, allV;
    int32_t style, kind;
    bool result;
    int32_t shape;
  } cases[] = {
      /* plot */
      {false, 0, 0, 1, 1, false, 0}, {false, 0, 0, 2, 1, false, 0},
      {false, 0, 0, 1, 0, false, 0}, {false, 0, 0, 2, 0, true, 2},
      {false, 0, 0, 3, 0, true, 3},  {false, 0, 0, 1, 2, true, 2},
      {false, 0, 0, 1, 3, true, 3},  {false, 0, 0, 1, 5, true, 5},
      {false, 1, 1, 1, 0, false, 0}, /* the cutter preferences do not touch the plot */
      /* cutter */
      {true, 1, 1, 1, 1, true, 2},   {true, 1, 1, 1, 3, true, 2},
      {true, 1, 0, 1, 0, true, 2},   {true, 0, 0, 3, 0, false, 0},
      {true, 0, 1, 1, 0, false, 0},  {true, 1, 0, 1, 1, false, 0},
      {true, 0, 0, 1, 2, true, 2},   {true, 0, 0, 1, 3, true, 3},
      {true, 0, 0, 1, 5, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "cutter " << c.cutter << " prefs " << (int)c.defaultV
                                    << (int)c.allV << " style " << c.style << " kind " << c.kind);
    gCutDefaultNotchesAsV = c.defaultV;
    gCutAllNotchesAsV = c.allV;
    cfg()->choiceA = c.style;
    int32_t shape = 0;
    EXPECT_EQ(notchShapeKind(1, nullptr, marks, c.kind, c.cutter, &shape), c.result);
    if (c.result) {
      EXPECT_EQ(shape, c.shape);
    }
    EXPECT_FALSE(notchShapeKind(0, nullptr, marks, c.kind, c.cutter, &shape))
        << "a point without its notch mark";
  }
}

TEST_F(PlotNotches, WhichPolygonsPlotTheirNotches) {
  PiecePolyRec *plain = notchedPoly(kSquare, {});
  PiecePolyRec *defaults = notchedPoly(kSquare, {{1, {95, 5}, 0, 0.5}, {2, {95, 95}, 0, 0.5}});
  PiecePolyRec *oneV = notchedPoly(kSquare, {{1, {95, 5}, 0, 0.5}, {2, {95, 95}, 2, 0.5}});
  struct Case {
    const char *name;
    PiecePolyRec *poly;
    uint8_t plotNotches;
    int32_t style;
    bool result;
  } cases[] = {
      {"no notches", plain, 1, 2, false},
      {"notches not plotted", oneV, 0, 2, false},
      {"slit style, default kinds only", defaults, 1, 1, false},
      {"slit style, one V notch", oneV, 1, 1, true},
      {"V style, default kinds", defaults, 1, 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gMrkPlotSwitches.plotNotches = c.plotNotches;
    cfg()->choiceA = c.style;
    EXPECT_EQ(polyHasPlotNotches(c.poly), c.result);
  }
  EXPECT_FALSE(buildNotchShapes(plain)) << "nothing to build";
  EXPECT_EQ(plain->notchShapes, nullptr);
  for (PiecePolyRec *p : {plain, defaults, oneV}) freePiecePoly(p);
}

TEST_F(PlotNotches, AVNotchAtPointZeroStartsAndEndsAtItsTip) {
  /* Width 2 cm: A and B lie 5 units along the outline either side of point 0. */
  PiecePolyRec *p = notchedPoly(kSquare, {{0, {5, 5}, 2, 2.0}});
  ASSERT_TRUE(buildNotchShapes(p));
  EXPECT_EQ(gNotchShapesBuilt, 1);
  const NotchShapeRec *t = (const NotchShapeRec *)*p->notchShapes;
  EXPECT_EQ(t[0].start, 0);
  EXPECT_EQ(t[0].end, 1);
  EXPECT_EQ(t[1].start, 3);
  EXPECT_EQ(t[1].end, 4);
  plotNotchedPoly(p, DPoint{0, 0});
  EXPECT_EQ(gRecorded, path({{5, 5}, {5, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 5}, {5, 5}}));
  /* Built once: a later panel or copy uses the same table */
  Handle table = p->notchShapes;
  EXPECT_TRUE(buildNotchShapes(p));
  EXPECT_EQ(p->notchShapes, table);
  gRecorded.clear();
  plotNotchedPoly(p, DPoint{200, 0});
  EXPECT_EQ(gRecorded.front(), dev("M", {205, 5}));
  freeNotchShapes(p);
  EXPECT_EQ(p->notchShapes, nullptr);
  freePiecePoly(p);
}

TEST_F(PlotNotches, AShapeSwallowsTheNotchesItCoversAndTheIndexMovesPastThem) {
  const std::vector<DPoint> pts = {{0, 0}, {50, 0}, {52, 0}, {100, 0}, {100, 100}, {0, 100},
                                   {0, 0}};
  PiecePolyRec *p =
      notchedPoly(pts, {{1, {50, 5}, 2, 2.0}, {2, {52, 3}, 1, 0.5}, {4, {95, 95}, 1, 0.5}});
  ASSERT_TRUE(buildNotchShapes(p));
  const NotchShapeRec *t = (const NotchShapeRec *)*p->notchShapes;
  EXPECT_EQ(t[0].start, 0);
  EXPECT_EQ(t[0].end, 3);
  EXPECT_EQ(t[1].start, -1) << "the covered notch has no shape";
  EXPECT_EQ(t[2].start, -1);
  EXPECT_EQ(shapePoints(p, 0), text({{45, 0}, {50, 5}, {55, 0}}));
  plotNotchedPoly(p, DPoint{0, 0});
  /* No slit for the covered notch; the slit at point 4 goes to its own tip. */
  EXPECT_EQ(gRecorded, path({{0, 0}, {45, 0}, {50, 5}, {55, 0}, {100, 0}, {100, 100}, {95, 95},
                            {100, 100}, {0, 100}, {0, 0}}));
  freeNotchShapes(p);
  freePiecePoly(p);
}

TEST_F(PlotNotches, ANotchReachingBackOverAWalkedSlitStaysASlit) {
  /* The slit at point 1 is drawn before point 2's V notch would begin behind it. */
  const std::vector<DPoint> pts = {{0, 0}, {48, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100},
                                   {0, 0}};
  PiecePolyRec *p =
      notchedPoly(pts, {{1, {48, 3}, 1, 0.5}, {2, {50, 5}, 2, 2.0}, {4, {95, 95}, 1, 0.5}});
  ASSERT_TRUE(buildNotchShapes(p));
  const NotchShapeRec *t = (const NotchShapeRec *)*p->notchShapes;
  EXPECT_EQ(t[1].start, -1);
  plotNotchedPoly(p, DPoint{0, 0});
  EXPECT_EQ(gRecorded, path({{0, 0}, {48, 0}, {48, 3}, {48, 0}, {50, 0}, {50, 5}, {50, 0},
                            {100, 0}, {100, 100}, {95, 95}, {100, 100}, {0, 100}, {0, 0}}))
      << "every notch keeps its own tip";
  freeNotchShapes(p);
  freePiecePoly(p);
}

TEST_F(PlotNotches, OpenLinesCastlesAndInconsistentData) {
  /* A notch nearer than half its width to an open end is a slit, and so is one at point 0. */
  PiecePolyRec *line = notchedPoly({{0, 0}, {3, 0}, {100, 0}},
                                   {{0, {0, 4}, 2, 2.0}, {1, {3, 4}, 2, 2.0}});
  ASSERT_TRUE(buildNotchShapes(line));
  EXPECT_EQ(gNotchShapesBuilt, 0);
  plotNotchedPoly(line, DPoint{0, 0});
  EXPECT_EQ(gRecorded, path({{0, 0}, {0, 4}, {0, 0}, {3, 0}, {3, 4}, {3, 0}, {100, 0}}));
  freeNotchShapes(line);
  freePiecePoly(line);

  /* A castle: A, the feet of A and B on the line through the tip across the notch, B. */
  PiecePolyRec *castle = notchedPoly({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                                     {{1, {50, 4}, 3, 2.0}});
  ASSERT_TRUE(buildNotchShapes(castle));
  EXPECT_EQ(shapePoints(castle, 0), text({{45, 0}, {45, 4}, {55, 4}, {55, 0}}));
  gRecorded.clear();
  plotNotchedPoly(castle, DPoint{0, 0});
  EXPECT_EQ(gRecorded, path({{0, 0}, {45, 0}, {45, 4}, {55, 4}, {55, 0}, {100, 0}, {100, 100},
                            {0, 100}, {0, 0}}));
  freeNotchShapes(castle);
  freePiecePoly(castle);

  /* More notched points than entries: no table, and the writer strokes it plainly. */
  PiecePolyRec *bad = notchedPoly(kSquare, {{1, {95, 5}, 2, 2.0}});
  polyMarks(bad)[2] |= kPolyMarkNotch;
  polyMarks(bad)[3] |= kPolyMarkNotch;
  EXPECT_FALSE(buildNotchShapes(bad));
  EXPECT_EQ(bad->notchShapes, nullptr);
  freePiecePoly(bad);
}

TEST_F(PlotNotches, ContinuousCuttersSendAnOutlineAsOneCommand) {
  cfg()->deviceType = 16;
  PiecePolyRec *p = notchedPoly(kSquare, {{2, {95, 95}, 2, 2.0}});
  ASSERT_TRUE(buildNotchShapes(p));
  gPlotLineTo = [](int32_t, int32_t) {
    gRecorded.push_back("L" + std::to_string(gHpglPenDownCmd) + std::to_string(gHpglPairEnd));
  };
  gRecorded.clear();
  plotNotchedPoly(p, DPoint{0, 0});
  /* One pen-down command; the pair list ends with the last point. */
  EXPECT_EQ(gRecorded, (std::vector<std::string>{"M 0 9001", "L10", "L00", "L00", "L00", "L00",
                                                "L01"}));
  EXPECT_EQ(gHpglPenDownCmd, 1);
  EXPECT_EQ(gHpglPairEnd, 1);
  /* Other devices chain nothing */
  cfg()->deviceType = 7;
  gRecorded.clear();
  plotNotchedPoly(p, DPoint{0, 0});
  for (size_t k = 1; k < gRecorded.size(); k++) EXPECT_EQ(gRecorded[k], "L11");
  freeNotchShapes(p);
  freePiecePoly(p);
}

TEST(MarkerNotchTables, FreeingAllLeavesNoTable) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 100, 60);
  ASSERT_NE(e, nullptr);
  PieceOutlineRec **o = (*e)->outline;
  PiecePolyRec *poly = (*o)->main;
  /* Give the outline a notch of its own */
  poly->notchCount = 1;
  poly->notchTips = NewHandle(sizeof(DPoint));
  poly->notchKinds = (int32_t *)NewPtrClear(sizeof(int32_t));
  poly->notchWidths = (double *)NewPtrClear(sizeof(double));
  polyNotchTips(poly)[0] = DPoint{50, 5};
  poly->notchKinds[0] = 2;
  poly->notchWidths[0] = 2.0;
  polyMarks(poly)[1] |= kPolyMarkNotch;
  PatInstance **inst = newPatInstance(e, 10, 10, 0, 1, m.doc);
  ASSERT_NE(inst, nullptr);
  ASSERT_TRUE(buildOutlineNotchShapes((*inst)->outline));
  ASSERT_NE(outlineOutputPoly((*inst)->outline)->notchShapes, nullptr);
  freeAllNotchShapes();
  EXPECT_EQ(outlineOutputPoly((*inst)->outline)->notchShapes, nullptr);
  EXPECT_EQ(poly->notchShapes, nullptr);
  EXPECT_FALSE(buildOutlineNotchShapes(nullptr));
}

}  // namespace
