// Drawing patterns into an offscreen world: outlines and marks, splines, darts, split lines,
// the mirror image of folded patterns, cut lines, graded outlines in their size colours, texts
// and the grain line; drawing twice in exclusive-or, erasing, and the document left unchanged.
#include <math.h>

#include "drawtest.h"
#include "geometry/bound.h"
#include "geometry/seamwidth.h"
#include "output/draw/drawmarks.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/edgedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "output/draw/pattexts.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"
#include "patmodel/mirrorline.h"
#include "patmodel/notches.h"
#include "patmodel/patdup.h"
#include "patmodel/objkinds.h"
#include "patmodel/seam.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "patmodel/tests/patsnapshot.h"
#include "platform/toolbox/polygons.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/colors.h"

namespace {

class PatDraw : public DrawTest {
 protected:
  void TearDown() override {
    gDupPatIntoDocHook = savedDup;
    gNewPatOption = 1;
    DrawTest::TearDown();
  }
  /* Five sizes, base 2: every corner of the square moves outward by 5 (i - 2) model units. */
  void gradeFiveSizes(PatRec **pat) {
    const double dirs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    VertexRec *v = (*pat)->outline;
    for (int k = 0; k < 4; k++, v = v->next) {
      GRuleRec **r = newGRule(2, 5);
      for (int i = 0; i < 5; i++) {
        (*r)->deltas[i] = makeDPt(dirs[k][0] * (i - 2), dirs[k][1] * (i - 2));
        (*r)->isExplicit[i] = 1;
      }
      v->gRule = r;
    }
    ASSERT_EQ(buildGradedBounds(pat), 1);
  }
  /* The whole document as the window draws it. */
  void drawDoc() {
    PatRec **pats[64];
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p && n < 64; p = (*p)->next) pats[n++] = p;
    while (n-- > 0) {
      drawPat(pats[n]);
      drawCutLine(pats[n]);
      drawGradedOutlines(pats[n]);
    }
  }
  void eraseDoc() {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      erasePat(p);
      eraseCutLine(p);
      eraseGradedOutlines(p);
    }
  }
  int (*savedDup)(PatRec **, const char *, int) = gDupPatIntoDocHook;
};

TEST_F(PatDraw, OutlineEdgesAreInkAndTheInsideIsNot) {
  PatRec **pat = squareAt(20, 20, 100);
  drawPat(pat);
  EXPECT_TRUE(ink(70, 20));
  EXPECT_TRUE(ink(120, 70));
  EXPECT_FALSE(ink(70, 70));
  EXPECT_FALSE(ink(17, 20));  // corner rings are off
  // The position moves the drawing, and the zoom scales it.
  clear();
  (*pat)->pendingOffset = makeDPt(30, 10);
  state()->zoom = 2.0;
  drawPat(pat);
  EXPECT_TRUE(ink(100, 60));   // (20 + 30) x 2, (20 + 10) x 2
  EXPECT_TRUE(ink(300, 150));  // (120 + 30) x 2 on the right edge
  EXPECT_FALSE(ink(70, 20));
}

TEST_F(PatDraw, HiddenPatternsAndUnshownLinkedCopiesDrawNothing) {
  PatRec **pat = squareAt(20, 20, 100);
  (*pat)->status |= kStatusHidden;
  drawPat(pat);
  EXPECT_EQ(inkCount(), 0);
  (*pat)->status &= (uint8_t)~kStatusHidden;
  (*pat)->attrs |= kAttrLinkedCopy;
  state()->dispB &= (uint8_t)~kDispBEditCopies;
  drawPat(pat);
  EXPECT_EQ(inkCount(), 0);
  state()->dispB |= kDispBEditCopies;
  drawPat(pat);
  EXPECT_TRUE(shows(70, 20, gPenColors[kPenCopy]));  // linked copies in their colour
  (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
}

TEST_F(PatDraw, CornerRingsNotchesAndInnerPointsByKind) {
  PatRec **pat = squareAt(20, 20, 100);
  state()->dispA |= kDispACornerMarks;
  VertexRec *slit = notchAt(pat, 1, makeDPt(110, 30), kNotchSlit);
  ASSERT_NE(addPatPoint(60, 60, pat), nullptr);
  drawPat(pat);
  EXPECT_TRUE(ink(17, 20));   // corner ring of vertex 0, 3 left of it
  EXPECT_TRUE(ink(20, 123));  // and of vertex 3, below it
  EXPECT_FALSE(ink(120, 17)); // a notch has no ring
  EXPECT_TRUE(ink(115, 25));  // on the slit from (120, 20) to (110, 30)
  EXPECT_TRUE(shows(115, 25, gPenColors[kPenNotchShape]));  // the shape drawn over the slit
  // Inner point: a dot and a circle of half a centimetre on screen (3 pixels at zoom 1).
  EXPECT_TRUE(ink(60, 60));
  EXPECT_TRUE(ink(57, 60));
  EXPECT_FALSE(ink(55, 60));
  clear();
  state()->zoom = 2.0;
  drawPat(pat);
  EXPECT_TRUE(ink(115, 120));  // r = 5 at zoom 2
  EXPECT_FALSE(ink(117, 120));
  (void)slit;
}

TEST_F(PatDraw, SplineEdgesFollowTheirEvaluatedPointsAndTracingDoesToo) {
  PatRec **pat = squareAt(20, 20, 100);
  EdgeRec *top = (*pat)->outline->outEdge;
  top->curveType = kCurveSpline;
  top->spline = fitNodes({{20, 20}, {70, 5}, {120, 20}});
  ASSERT_NE(top->spline, nullptr);
  drawPat(pat);
  const DPoint *pts = polyOf(top->spline);
  long n = splinePtCount(top->spline);
  ASSERT_GT(n, 4);
  DPoint mid = pts[n / 2];
  EXPECT_TRUE(ink((int)lround(mid.x), (int)lround(mid.y)));
  EXPECT_FALSE(ink(70, 20));  // the chord is not drawn
  // The polygon of the outline (what fills and picks use) holds the curve too.
  (*pat)->upkeep |= kUpkeepPolyStale;
  PolyHandle poly = getPatPolygon(pat);
  ASSERT_NE(poly, nullptr);
  Rect box = (*poly)->polyBBox;
  EXPECT_LE(box.top, 9);
}

TEST_F(PatDraw, DartsSplitLinesAndVertexNumbers) {
  PatRec **pat = squareAt(20, 20, 100);
  VertexRec *tip = addPatPoint(70, 60, pat);
  ASSERT_NE(tip, nullptr);
  VertexRec *a = (*pat)->outline;
  ASSERT_EQ(addDart(tip, a->next, a, a->next->next, pat), 1);
  drawPat(pat);
  EXPECT_TRUE(ink(95, 40));   // tip to the middle vertex (120, 20): solid
  long leg = 0;               // tip to the leg start (20, 20): grey
  for (int h = 30; h < 60; h++) leg += ink(h, 20 + (h - 20) * 40 / 50);
  EXPECT_LT(leg, 30);
  clear();
  // Split line from the top edge to the bottom edge, drawn in its colour with its arrow.
  DPoint pts[2] = {{70, 20}, {70, 120}};
  Handle h = NewHandle(sizeof pts);
  memcpy(*h, pts, sizeof pts);
  EdgeRec *e0 = (*pat)->outline->outEdge, *e2 = e0->next->next;
  newPatSplit(2, h, e0, e2, 0.5, 0.5);
  DisposeHandle(h);
  ASSERT_NE((*pat)->split, nullptr);
  removeDartList((*pat)->darts);
  (*pat)->darts = nullptr;
  drawPat(pat);
  EXPECT_TRUE(shows(70, 100, gPenColors[kPenSplitLine]));
  DPoint arm1, middle, arm2;
  ASSERT_EQ(calcSplitArrow((*pat)->split->ring->outEdge, &arm1, &middle, &arm2), 1);
  EXPECT_NEAR(middle.y, 70, 1e-9);
  EXPECT_NEAR(hypot(arm1.x - middle.x, arm1.y - middle.y), 10, 1e-3);  // cos 30 taken as 0.866
  EXPECT_NEAR(fabs(arm1.y - middle.y), fabs(arm2.y - middle.y), 1e-6);
  EXPECT_TRUE(ink((int)lround(arm1.x), (int)lround(arm1.y)));
  // With numbering on, the vertices carry 1 to 4 above and right of them.
  clear();
  disposePatSplit((*pat)->split);
  (*pat)->split = nullptr;
  state()->dispB |= kDispBNumbered;
  drawPat(pat);
  EXPECT_GT(inkOnRow(14, 22, 30), 0);  // "1" centred on (25, 15)
}

TEST_F(PatDraw, LockedPatternsAreGreyAndTheirMarksSolid) {
  PatRec **pat = squareAt(20, 20, 100);
  (*pat)->attrs |= kAttrLocked;
  state()->dispA |= kDispACornerMarks;
  drawPat(pat);
  long on = inkOnRow(20, 30, 109);
  EXPECT_GT(on, 20);
  EXPECT_LT(on, 60);  // the grey pen pattern leaves about half
  // The corner ring of vertex 0 stays solid.
  EXPECT_TRUE(ink(17, 20));
  EXPECT_TRUE(ink(20, 17));
  EXPECT_TRUE(ink(18, 18) || ink(18, 19));
}

TEST_F(PatDraw, FoldedPatternShowsAGreyMirrorImageAndLeavesTheDocumentAsItWas) {
  PatRec **other = squareAt(250, 250, 40);
  PatRec **pat = squareAt(20, 20, 100);
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 1)->outEdge), 1);
  selectPat(other, 1);
  const Snapshot before = snapDoc(gCurPatDoc);
  const long blocks = tbMemLiveBlocks();
  drawPat(pat);
  EXPECT_TRUE(ink(70, 20));
  // The mirror image about x = 120 reaches x = 220, in the grey pen pattern.
  long far = 0;
  for (int v = 30; v < 110; v++) far += ink(220, v);
  EXPECT_GT(far, 20);
  EXPECT_LT(far, 60);
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
  EXPECT_TRUE(isPatSelected(other, 1));
  EXPECT_FALSE(isPatSelected(pat, 1));
  EXPECT_EQ(tbMemLiveBlocks(), blocks);
}

TEST_F(PatDraw, GradedOutlinesTakeTheirSizeColoursFromTheTopDownSkippingTheBase) {
  PatRec **pat = squareAt(50, 50, 100);
  gradeFiveSizes(pat);
  drawPat(pat);
  drawGradedOutlines(pat);
  // Sizes 4, 3, 1, 0 lie at y = 40, 45, 55, 60 and take colours 3, 2, 1, 0.
  EXPECT_TRUE(shows(100, 40, gSizeColors[3]));
  EXPECT_TRUE(shows(100, 45, gSizeColors[2]));
  EXPECT_TRUE(shows(100, 55, gSizeColors[1]));
  EXPECT_TRUE(shows(100, 60, gSizeColors[0]));
  EXPECT_TRUE(shows(100, 50, gPenColors[0]));  // the base outline itself
  // A size switched off in the pattern's list is skipped but still uses up its colour.
  clear();
  ASSERT_NE((*pat)->sizeList, nullptr);
  (*pat)->sizeList->sizeFlags[3] = 1;
  drawGradedOutlines(pat);
  EXPECT_FALSE(ink(100, 45));
  EXPECT_TRUE(shows(100, 55, gSizeColors[1]));
  EXPECT_TRUE(shows(100, 40, gSizeColors[3]));
  // Graded outlines are left out of a drag redraw in an unlayered window.
  clear();
  gDragRedraw = 1;
  drawGradedOutlines(pat);
  gDragRedraw = 0;
  EXPECT_EQ(inkCount(), 0);
}

TEST_F(PatDraw, FoldedGradedPatternMirrorsItsGradedNestThroughTemporaryCopies) {
  PatRec **pat = squareAt(50, 50, 100);
  gradeFiveSizes(pat);
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 1)->outEdge), 1);
  static int dups = 0;
  dups = 0;
  gDupPatIntoDocHook = [](PatRec **p, const char *suffix, int) {
    dups++;
    EXPECT_STREQ(suffix, "_X");
    return dupPatFamily(p);
  };
  const Snapshot before = snapDoc(gCurPatDoc);
  drawPat(pat);
  EXPECT_EQ(dups, 4);
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
  // The fold line does not grade: size 4 spans 30..150 and its mirror image reaches x = 270.
  long far = 0;
  for (int v = 50; v < 150; v++) far += ink(270, v);
  EXPECT_GT(far, 20);
  // Without the services nothing is duplicated and the mirror image still shows.
  gDupPatIntoDocHook = savedDup;
  clear();
  drawPat(pat);
  EXPECT_TRUE(ink(250, 100) || ink(250, 101));
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
}

TEST_F(PatDraw, CutLineInItsColourDarkGreyUnlessItIsTheCuttingOutline) {
  gNewPatOption = 0;  /* the cut line outside the outline; exchanged further down */
  PatRec **pat = squareAt(50, 50, 100);
  (*pat)->upkeep |= kUpkeepHasSeam;
  setRingSeamWidth((*pat)->outline, 4);
  commitPatSeamWidths(pat);
  ASSERT_EQ(refreshCutLine(pat), 1);
  drawCutLine(pat);
  EXPECT_EQ(inkCount(), 0);  // not shown
  (*pat)->status |= kStatusSeamShown;
  drawCutLine(pat);
  long on = inkOnRow(46, 60, 139);
  EXPECT_GT(on, 40);
  EXPECT_LT(on, 80);  // the dark grey pen pattern: three pixels in four
  bool coloured = false;
  for (int h = 60; h < 140 && !coloured; h++) coloured = shows(h, 46, gPenColors[kPenSeamCutLine]);
  EXPECT_TRUE(coloured);
  clear();
  (*pat)->seamMode |= kSeamExchanged;
  drawCutLine(pat);
  EXPECT_EQ(inkOnRow(46, 60, 139), 80);
  (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  // A cut line drawn by hand takes the other colour.
  clear();
  (*pat)->seamMode &= (uint8_t)~kSeamFollows;
  drawCutLine(pat);
  coloured = false;
  for (int h = 60; h < 140 && !coloured; h++) coloured = shows(h, 46, gPenColors[kPenOtherCutLine]);
  EXPECT_TRUE(coloured);
}

TEST_F(PatDraw, GrainLineNamesAndSizeLabels) {
  PatRec **pat = squareAt(50, 50, 100);
  (*pat)->grainStart = makeDPt(100, 70);
  (*pat)->grainEnd = makeDPt(100, 130);
  (*pat)->grainArrow = makeDPt(95, 125);
  makePatRgn(pat);
  drawPat(pat);
  EXPECT_FALSE(ink(100, 100));  // grain lines are off
  state()->dispC |= kDispCGrainLines;
  drawPat(pat);
  EXPECT_TRUE(ink(100, 100));
  EXPECT_TRUE(ink(97, 127));  // the arrow's stroke
  clear();
  state()->dispC &= (uint8_t)~kDispCGrainLines;
  state()->dispA |= kDispAPatNames;
  drawPat(pat);
  Point c = patTextCentre(pat);
  EXPECT_EQ(c.h, 100);
  EXPECT_EQ(c.v, 97);
  long named = 0;
  for (int v = c.v - 12; v <= c.v; v++) named += inkOnRow(v, 60, 140);
  EXPECT_GT(named, 0);
  // Linked copies show no texts.
  clear();
  (*pat)->attrs |= kAttrLinkedCopy;
  state()->dispB |= kDispBEditCopies;
  drawPatTexts(pat);
  EXPECT_EQ(inkCount(), 0);
  (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
}

TEST_F(PatDraw, PatternsHiddenByTheHideCommandShowNoLabels) {
  // An import's size twin under its piece: drawn grey, but its name, date and size labels
  // would stack on the piece's own.
  PatRec **pat = squareAt(50, 50, 100);
  makePatRgn(pat);
  (*pat)->attrs |= kAttrLocked;
  state()->dispA |= kDispAPatNames;
  state()->dispB |= kDispBDates | kDispBBaseSize;
  const Point c = patTextCentre(pat);
  drawPatTexts(pat);
  EXPECT_EQ(inkCount(), 0);
  drawPat(pat);
  long inside = 0;
  for (int v = c.v - 40; v <= c.v + 40; v++) inside += inkOnRow(v, 60, 140);
  EXPECT_EQ(inside, 0) << "only the grey outline is drawn";
  EXPECT_GT(inkOnRow(50, 60, 140), 0);
  (*pat)->attrs &= (uint8_t)~kAttrLocked;
  drawPatTexts(pat);
  EXPECT_GT(inkCount(), 0);
}

TEST_F(PatDraw, DrawingTwiceInExclusiveOrRestoresTheRaster) {
  PatRec **pat = squareAt(50, 50, 100);
  gradeFiveSizes(pat);
  notchAt(pat, 1, makeDPt(140, 60), kNotchV);
  ASSERT_NE(addPatPoint(90, 90, pat), nullptr);
  state()->dispA |= kDispACornerMarks;
  state()->dispC |= kDispCGrainLines;
  (*pat)->grainStart = makeDPt(100, 70);
  (*pat)->grainEnd = makeDPt(100, 130);
  (*pat)->grainArrow = makeDPt(95, 125);
  squareAt(200, 200, 50);
  drawDiscMark(Point{300, 300});
  const std::vector<uint32_t> before = raster();
  PenMode(kModeXor);
  drawDoc();
  EXPECT_NE(raster(), before);
  drawDoc();
  EXPECT_EQ(raster(), before);
}

TEST_F(PatDraw, ErasingAfterDrawingLeavesTheBackground) {
  PatRec **pat = squareAt(50, 50, 100);
  gradeFiveSizes(pat);
  notchAt(pat, 1, makeDPt(140, 60), kNotchBox);
  ASSERT_NE(addPatPoint(90, 90, pat), nullptr);
  (*pat)->upkeep |= kUpkeepHasSeam;
  setRingSeamWidth((*pat)->outline, 4);
  commitPatSeamWidths(pat);
  ASSERT_EQ(refreshCutLine(pat), 1);
  (*pat)->status |= kStatusSeamShown;
  state()->dispA |= kDispACornerMarks;
  drawDoc();
  EXPECT_GT(inkCount(), 0);
  eraseDoc();
  EXPECT_EQ(inkCount(), 0);
}

TEST_F(PatDraw, LayeredWindowsFillPatternsSoTheyShowTheirColour) {
  PatRec **pat = squareAt(50, 50, 100);
  gBufferedDrawing = 1;
  drawPat(pat);
  EXPECT_TRUE(shows(100, 100, gPatColor));
  EXPECT_TRUE(ink(100, 50));
  // Over the window background colour, when the window uses it.
  clear();
  gWindowBackOn = 1;
  RGBBackColor(&gWindowBackColor);
  Rect all = {0, 0, kWorldSize, kWorldSize};
  EraseRect(&all);
  (*pat)->colorIndex = 8;  // its own colour, reachable over the grey
  (*pat)->color = RGBColor{40000, 50000, 30000};
  drawPat(pat);
  gWindowBackOn = 0;
  EXPECT_TRUE(shows(100, 100, (*pat)->color)) << std::hex << pixel(100, 100) << " " << rgb((*pat)->color);
  EXPECT_TRUE(shows(10, 10, gWindowBackColor));
  // An open outline is never filled.
  clear();
  (*pat)->attrs |= kAttrOpen;
  drawPat(pat);
  EXPECT_FALSE(ink(100, 100));
  (*pat)->attrs &= (uint8_t)~kAttrOpen;
}

TEST_F(PatDraw, ArcsAreDrawnAsArcsUnlessTooLarge) {
  PatRec **pat = squareAt(50, 50, 100);
  EdgeRec *top = (*pat)->outline->outEdge;
  ArcRec arc = {50, 0, 180, 360, 100, 50};  // the upper half of a circle through both ends
  drawArcShape(top, &arc);
  EXPECT_TRUE(ink(100, 0) || ink(100, 1));
  EXPECT_FALSE(ink(100, 50));  // no chord
  clear();
  ArcRec huge = {1001, 0, 180, 360, 100, 50};
  drawArcShape(top, &huge);
  EXPECT_TRUE(ink(100, 50));  // the chord instead
}

}  // namespace

namespace {

class PatDrawMore : public DrawTest {};

TEST_F(PatDrawMore, ADragRedrawLeavesOutTheSelectedVerticesAndTheirEdges) {
  PatRec **pat = squareAt(20, 20, 100);
  getNthNode((*pat)->outline, 1)->flags |= kVFlagSel1;
  gDragRedraw = 1;
  drawPat(pat);
  gDragRedraw = 0;
  EXPECT_FALSE(ink(70, 20));   // edge 0 -> 1
  EXPECT_FALSE(ink(120, 70));  // edge 1 -> 2
  EXPECT_TRUE(ink(70, 120));   // edge 2 -> 3
  EXPECT_TRUE(ink(20, 70));    // edge 3 -> 0
  // A layered window redraws the whole outline.
  clear();
  gBufferedDrawing = 1;
  gDragRedraw = 1;
  drawPat(pat);
  gDragRedraw = 0;
  gBufferedDrawing = 0;
  EXPECT_TRUE(ink(70, 20));
}

TEST_F(PatDrawMore, EdgeLengthsAndCentreMarksOnTheirEdgesOnly) {
  PatRec **pat = squareAt(20, 20, 100);
  EdgeRec *top = (*pat)->outline->outEdge, *right = top->next;
  top->edgeFlags |= kEdgeLengthShown;
  right->flags |= kEFlagCentreMark;
  drawPat(pat);
  EXPECT_FALSE(ink(70, 12));  // lengths are off
  Point q = edgeLabelPos(right);
  EXPECT_EQ(q.h, 120);
  EXPECT_EQ(q.v, 70);
  EXPECT_TRUE(shows(116, 66, gPenColors[kPenCentreMark]));  // the cross at the middle
  clear();
  state()->dispC |= kDispCEdgeLengths;
  drawPat(pat);
  EXPECT_GT(inkOnRow(15, 72, 100), 0);  // "20.00" from the middle of the top edge, above it
  EXPECT_EQ(inkOnRow(60, 121, 160), 0);  // the right edge shows no length
}

}  // namespace
