// The plot clean-up on strokes of a plot: spikes, slit and V marks and end stubs become notches,
// a box around everything is a frame, pieces inside pieces become their internals, flat runs
// become curves and labels become turned annotations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/plotcleanup.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/garment.h"
#include "patmodel/patlinks.h"
#include "patmodel/patattrs.h"
#include "shell/windows/tests/windowstest.h"

namespace {

// Strokes are made by hand through makePatFromPolyline, a clean-up step is run over the whole
// document, and the test then walks the outline ring to see what became of the vertices. Lengths
// are in model units, five to a centimetre. Patterns stay in the document from one case to the
// next unless a test deletes them, so each check looks at the pattern it has just made.
class PlotCleanup : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    openWindow();
  }
  void TearDown() override {
    // The info blocks are freed while the list can still be walked, before the base class tears
    // down the rest.
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) disposePatInfoBlock(p);
    WindowsTest::TearDown();
  }
  /* A pattern from the points as the import makes one; the document's first. */
  static PatRec **stroke(const std::vector<DPoint> &pts, bool open) {
    HpglPolyline pl{(int32_t)pts.size(), NewHandle((Size)(pts.size() * sizeof(DPoint))), (uint8_t)open};
    memcpy(*pl.points, pts.data(), pts.size() * sizeof(DPoint));
    EXPECT_EQ(makePatFromPolyline(&pl), 1);
    DisposeHandle(pl.points);
    return (*gCurPatDoc)->firstPat;
  }
  static std::vector<DPoint> box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  // The outline is a closed ring, so the walk ends back at the first vertex. It also ends at a
  // null link or after some 10000 vertices, so that a broken ring cannot hang the test.
  static std::vector<VertexRec *> ring(PatRec **p) {
    std::vector<VertexRec *> v;
    for (VertexRec *x = (*p)->outline; x;) {
      v.push_back(x);
      if ((x = x->next) == (*p)->outline || v.size() > 10000) break;
    }
    return v;
  }
  // A notch is known by two things together: the vertex is of the curve kind and it carries a
  // direction point.
  static std::vector<VertexRec *> notches(PatRec **p) {
    std::vector<VertexRec *> v;
    for (VertexRec *x : ring(p))
      if (x->kind == kVertexCurve && x->dirPoint) v.push_back(x);
    return v;
  }
  static long patCount() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static double d(DPoint a, DPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(PlotCleanup, AnOutAndBackExcursionBecomesANotch) {
  // B (10, 0) out to P (10, -3) and back to B' (10.3, 0), within 0.5 of B.
  PatRec **p = stroke({{0, 0}, {10, 0}, {10, -3}, {10.3, 0}, {20, 0}, {20, 20}, {0, 20}}, false);
  convertSpikesToNotches();
  // Seven points go in; the two feet and the tip of the spike become one vertex, which leaves
  // five. It may sit anywhere between the feet, 0.3 apart, and its direction is the tip.
  EXPECT_EQ(ring(p).size(), 5u);
  const std::vector<VertexRec *> n = notches(p);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_LE(d(n[0]->pos, {10, 0}), 0.3 + 1e-9);
  EXPECT_NEAR(n[0]->dirPoint->x, 10, 1e-9);
  EXPECT_NEAR(n[0]->dirPoint->y, -3, 1e-9);
  // An open stroke that is nothing but the excursion stays a pattern of its own.
  PatRec **out = stroke({{50, 50}, {55, 50}, {50.2, 50}}, true);
  convertSpikesToNotches();
  EXPECT_GE(ring(out).size(), 2u);
  // A plain square has no spike.
  PatRec **q = stroke(box(40, 0, 60, 20), false);
  convertSpikesToNotches();
  EXPECT_EQ(ring(q).size(), 4u);
  EXPECT_TRUE(notches(q).empty());
}

TEST_F(PlotCleanup, MarksOnAnEdgeBecomeInwardNotchesAndOthersStay) {
  // The x of the V's second foot, about 5.208, which makes the leg from the tip at (4.6, 0.8)
  // 1.005 long. The notch is expected midway between the feet, at about 4.604, and points to the
  // tip.
  const double c = 4.6 + std::sqrt(1.005 * 1.005 - 0.8 * 0.8);
  struct {
    const char *what;
    std::vector<DPoint> mark;
    bool placed;
    DPoint at, dir;
  } cases[] = {
      {"slit from the edge inwards", {{5, 0}, {5, 1.5}}, true, {5, 0}, {5, 1.5}},
      {"slit from inside to the edge", {{15, 1.5}, {15, 0}}, true, {15, 0}, {15, 1.5}},
      {"slit outside every piece", {{30, 0}, {30, 1.5}}, false, {}, {}},
      {"slit longer than 2", {{5, 0}, {5, 2.5}}, false, {}, {}},
      {"V with legs 1.0 and 1.005", {{4, 0}, {4.6, 0.8}, {c, 0}}, true, {(4 + c) / 2, 0}, {4.6, 0.8}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    PatRec **piece = stroke(box(0, 0, 20, 20), false);
    stroke(k.mark, true);
    convertMarkPatsToNotches();
    // A placed mark is used up and its pattern goes away; a refused one stays beside the piece.
    EXPECT_EQ(patCount(), k.placed ? 1 : 2);
    const std::vector<VertexRec *> n = notches(piece);
    ASSERT_EQ(n.size(), k.placed ? 1u : 0u);
    if (!k.placed) continue;
    EXPECT_NEAR(n[0]->pos.x, k.at.x, 1e-9);
    EXPECT_NEAR(n[0]->pos.y, k.at.y, 1e-9);
    EXPECT_NEAR(n[0]->dirPoint->x, k.dir.x, 1e-9);
    EXPECT_NEAR(n[0]->dirPoint->y, k.dir.y, 1e-9);
    EXPECT_TRUE(isPatVisible(piece));
  }
}

TEST_F(PlotCleanup, AShortStubAtAnAngleToItsEdgeBecomesANotch) {
  const double a = 10 * M_PI / 180;
  struct {
    const char *what;
    DPoint stub;
    bool notch;
  } cases[] = {{"right angle", {0, 0.8}, true},
               {"10 degrees", {0.8 * std::cos(a), 0.8 * std::sin(a)}, false},
               {"1.2 long", {0, 1.2}, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = stroke({k.stub, {0, 0}, {10, 0}, {10, 10}}, true);
    const size_t before = ring(p).size();
    convertEndStubsAll();
    const std::vector<VertexRec *> n = notches(p);
    ASSERT_EQ(n.size(), k.notch ? 1u : 0u);
    // The stub's free end goes, so the ring drops from 4 vertices to 3 and the corner at (0, 0)
    // becomes the first vertex.
    EXPECT_EQ(ring(p).size(), before - (k.notch ? 1 : 0));
    if (!k.notch) continue;
    EXPECT_EQ(n[0], (*p)->outline);
    EXPECT_NEAR(n[0]->dirPoint->y, 0.8, 1e-9);
    // The stroke stays open: the edge into its new first vertex is the gap.
    EXPECT_TRUE((*p)->outline->inEdge->edgeFlags & kEdgeGap);
  }
  /* After the curves: a stub at right angles to the start of a half circle, whose chord runs
     straight back along the stub. The direction is the curve's own where it starts. */
  std::vector<DPoint> arc = {{-0.8, 0}};
  // A half circle of radius 20 from (0, 0) through (20, -20) to (40, 0). It starts out along y, at
  // right angles to the stub, while its chord lies in one line with the stub and would make the
  // angle look flat.
  for (int i = 0; i <= 72; i++) arc.push_back({20 - 20 * std::cos(M_PI * i / 72), -20 * std::sin(M_PI * i / 72)});
  PatRec **p = stroke(arc, true);
  smoothAllPats();
  ASSERT_EQ((*p)->outline->next->outEdge->curveType, kCurveSpline) << "the half circle is one curve";
  convertEndStubsAll();
  ASSERT_EQ(notches(p).size(), 1u);
  EXPECT_NEAR((*p)->outline->pos.x, 0, 1e-9);
  EXPECT_NEAR((*p)->outline->dirPoint->x, -0.8, 1e-9);
}

TEST_F(PlotCleanup, ABoxAroundEverythingIsAFrameAndHoldsNoInternals) {
  for (double share : {0.99, 0.98}) {
    SCOPED_TRACE(share);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    PatRec **frame = stroke(box(0, 0, 100 * share, 100), false);
    PatRec **piece = stroke(box(10, 10, 50, 50), false);
    stroke({{100, 50}, {100, 60}}, true);  // the drawing reaches x = 100
    // The mark makes the drawing 100 wide. A box 99 wide covers 0.99 of it and just counts as a
    // frame; one 98 wide does not.
    EXPECT_EQ(markFramePats(), share >= 0.99 ? 1 : 0);
    linkInnerPats(0);
    // Not a frame, the box is a piece: the square inside becomes its internal.
    EXPECT_EQ(((*piece)->attrs & kAttrLinkedCopy) != 0, share < 0.99);
    if (share < 0.99) {
      EXPECT_EQ((*piece)->parent, frame);
    }
  }
}

TEST_F(PlotCleanup, PatternsInsideAClosedPieceAreLinkedNotInsideAnOpenOne) {
  PatRec **piece = stroke(box(0, 0, 50, 50), false);
  PatRec **inner = stroke(box(10, 10, 20, 20), false);
  PatRec **open = stroke({{100, 0}, {150, 0}, {150, 50}, {100, 50}}, true);
  // This square lies within the four points of the open stroke, but only a closed outline takes
  // internals.
  PatRec **inOpen = stroke(box(110, 10, 120, 20), false);
  linkInnerPats(0);
  EXPECT_TRUE((*inner)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*inner)->parent, piece);
  EXPECT_EQ((*(*inner)->importInfo).containment, 2);
  EXPECT_FALSE((*inOpen)->attrs & kAttrLinkedCopy);
  EXPECT_FALSE((*open)->attrs & kAttrLinkedCopy);
  EXPECT_FALSE((*piece)->attrs & kAttrLinkedCopy);
}

TEST_F(PlotCleanup, ForTheDxfImportTheInternalTakesTheNameWithTheGarmentsStyle) {
  gCurGarment = newDefaultGarment();
  ASSERT_NE(gCurGarment, nullptr);
  // The old style name is freed before its pointer is replaced. The new block of 6 bytes holds
  // five letters and the closing zero.
  DisposePtr((*gCurGarment)->styleName);
  (*gCurGarment)->styleName = NewPtr(6);
  strcpy((*gCurGarment)->styleName, "SHIRT");
  PatRec **piece = stroke(box(0, 0, 50, 50), false);
  PatRec **inner = stroke(box(10, 10, 20, 20), false);
  setPatName(piece, "SHIRT FRONT");
  setPatName(inner, "P1");
  linkInnerPats(0);
  EXPECT_EQ((*inner)->parent, piece);
  EXPECT_STREQ((*piece)->name, "SHIRT FRONT");
  unlinkCopy(inner, piece);
  // With 1 the names change places: the one containing the style SHIRT moves to the internal and
  // the outer piece gets P1. With 0 above, the piece kept its name. The pair had to be unlinked
  // first so that it could be linked anew.
  linkInnerPats(1);
  EXPECT_EQ((*inner)->parent, piece);
  EXPECT_STREQ((*piece)->name, "P1");
  EXPECT_STREQ((*inner)->name, "SHIRT FRONT");
  disposeGarment(gCurGarment);
  gCurGarment = nullptr;
}

TEST_F(PlotCleanup, FlatRunsBecomeOneSplineAndCornersStay) {
  // The top side from (40, 20) back to (0, 20) in seven nearly straight steps.
  std::vector<DPoint> pts = {{0, 0}, {40, 0}, {40, 20}};
  // The side bulges by at most 0.2, at (20, 20.2), so one curve can stand for all its steps.
  for (int i = 1; i < 8; i++) pts.push_back({40 - 5.0 * i, 20 + 0.2 * std::sin(M_PI * i / 8)});
  pts.push_back({0, 20});
  PatRec **p = stroke(pts, false);
  smoothAllPats();
  long splines = 0;
  for (VertexRec *v : ring(p)) splines += v->outEdge && v->outEdge->curveType == kCurveSpline;
  EXPECT_GE(splines, 1);
  EXPECT_LT(ring(p).size(), pts.size());
  bool corner = false;
  for (VertexRec *v : ring(p)) corner |= d(v->pos, {40, 0}) < 1e-9;
  EXPECT_TRUE(corner);
}

/* The largest distance from a point of a to the closed polyline b. */
double farthest(const std::vector<DPoint> &a, const std::vector<DPoint> &b) {
  // The closing segment from the last point to the first is included. The measure goes one way
  // only, so the test calls it in both directions. An empty a gives 0, which would pass unnoticed;
  // hence the check below that the drawn outline has points.
  double worst = 0;
  for (DPoint p : a) {
    double best = INFINITY;
    for (size_t j = 0; j < b.size(); j++) best = std::min(best, distSqPtToSegment(p, b[j], b[(j + 1) % b.size()]));
    worst = std::max(worst, std::sqrt(best));
  }
  return worst;
}

std::vector<DPoint> drawnOutline(PatRec **p) {
  long n = 0;
  Handle h = boundToCurvePts((*p)->outline, &n, NewHandle(0));
  std::vector<DPoint> v;
  if (h) v.assign((const DPoint *)*h, (const DPoint *)*h + n);
  DisposeHandle(h);
  return v;
}

std::vector<DPoint> ellipse(double rx, double ry, int n, DPoint c = {100, 100}) {
  std::vector<DPoint> v;
  for (int i = 0; i < n; i++) v.push_back({c.x + rx * std::cos(2 * M_PI * i / n), c.y + ry * std::sin(2 * M_PI * i / n)});
  return v;
}

TEST_F(PlotCleanup, CurvesStayWithinTheToleranceOfTheStrokesTheyReplace) {
  // In the last case the sides are about 70 long, and a circle through the corners would bulge
  // about 0.76 beyond them. Small turns alone therefore do not prove that a curve fits.
  struct Smooth {
    const char *name;
    std::vector<DPoint> pts;
  } cases[] = {
      {"a circle of 72 steps, 2.5 cm across", ellipse(12.5, 12.5, 72)},
      {"a circle of 360 steps", ellipse(50, 50, 360)},
      {"a wide flat ellipse", ellipse(200, 10, 144)},
      {"a polygon of long sides turning 5 degrees", ellipse(800, 800, 72)},
  };
  // The constant is a squared distance, hence the root; the small addend allows for rounding.
  const double tol = std::sqrt(kHpglCleanupTolSq) + 1e-9;
  for (const Smooth &c : cases) {
    PatRec **p = stroke(c.pts, false);
    smoothAllPats();
    const std::vector<DPoint> drawn = drawnOutline(p);
    ASSERT_GE(drawn.size(), 3u) << c.name;
    EXPECT_LE(farthest(drawn, c.pts), tol) << c.name << ": the curve leaves the strokes";
    EXPECT_LE(farthest(c.pts, drawn), tol) << c.name << ": a stroke point is left behind";
    double x0, y0, x1, y1, a0, b0, a1, b1;
    boundCurveExtent((*p)->outline, &x0, &y0, &x1, &y1);
    ptsExtent(c.pts.data(), (long)c.pts.size(), &a0, &b0, &a1, &b1);
    // Each end of the span may move by tol, so the span may differ by twice that.
    EXPECT_NEAR(x1 - x0, a1 - a0, 2 * tol) << c.name;
    EXPECT_NEAR(y1 - y0, b1 - b0, 2 * tol) << c.name;
    deletePat(p, 1);
  }
}

TEST_F(PlotCleanup, ALabelTurnedAQuarterTurnsItsAnnotation) {
  HpglPlotRec *rec = newPlotRec();
  ASSERT_NE(rec, nullptr);
  // addPlotLabel is given no record and works on this global, which is set only while the labels
  // are added.
  gCurPlotRec = rec;
  ASSERT_NE(addPlotLabel(4000, 2000, M_PI / 2, 150, 100, "FRONT"), nullptr);
  ASSERT_NE(addPlotLabel(800, 400, 0, 150, 100, "BACK"), nullptr);
  gCurPlotRec = nullptr;
  labelsToAnnots(rec);
  // The record goes before the checks, so the annotations must hold a text of their own.
  disposePlotRec(rec);
  std::vector<AnnotRec *> list;
  // Inserting at the front turns the list round, which brings the labels back into the order in
  // which they were added.
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) list.insert(list.begin(), a);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0]->text, "FRONT");
  EXPECT_NEAR(list[0]->rotCos, 0, 1e-9);
  // A quarter turn has sine 1 in the plot, but the import turns y over, so the annotation has -1.
  EXPECT_NEAR(list[0]->rotSin, -1, 1e-9);
  EXPECT_NEAR(list[1]->rotCos, 1, 1e-12);
  EXPECT_NEAR(list[1]->rotSin, 0, 1e-12);
  // BACK: its left edge at the label's x (800 units at 400 a centimetre: 10 model units).
  EXPECT_NEAR(list[1]->textRect.left, 10, 1);
}

}  // namespace
