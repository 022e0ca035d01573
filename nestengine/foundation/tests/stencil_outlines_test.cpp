// The derived outlines of a stencil: KBF (arcs replaced so that the material stays inside), GP
// (reduced within 1 % of the area), frames, extremes, EQD sets and the enclosing circle.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "error_list_aside.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/self_intersection.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "stencil_fixtures.h"
#include "strip_packing_outlines.h"

namespace {

// A table of stencils built by hand, freed at the end of each test.
class StencilOutlines : public ::testing::Test {
 protected:
  ErrorListAside aside;
  void SetUp() override {
    aside.set_aside();
    reset_engine_globals(0);
  }
  void TearDown() override {
    free_all_stencils();
    run_geometry[RUN_STENCIL_SPACING] = 0.0;
    aside.give_back();
  }
  // n stencils with defaults.
  void make_table(int32_t n) {
    grow_stencil_table(n);
    init_stencil_defaults(1, n);
    stencil_count = n;
  }
  // The kind-0 outline of stencil k, its area the stencil's as validation stores it; bulges
  // (or empty) per edge.
  StencilOutlineRec *request_outline(int32_t k, const std::vector<double> &pts,
                                     const std::vector<double> &bulges = {}) {
    int32_t n = (int32_t)pts.size() / 2;
    StencilOutlineRec *p = fixture_outline(&stencil_table[k], STENCIL_KIND_REQUEST,
                                           STENCIL_SLOT_OUTER, pts.data(), n, 0.0);
    polygon_signed_area(p->pts, n, &p->area);
    stencil_table[k].area = p->area;
    if (!bulges.empty()) {
      p->bulges = (double *)malloc(sizeof(double) * (size_t)n);
      memcpy(p->bulges, bulges.data(), sizeof(double) * (size_t)n);
    }
    return p;
  }
  StencilOutlineRec *outline(int32_t k, int32_t kind, int32_t slot = STENCIL_SLOT_OUTER) {
    StencilRec *p = &stencil_table[k];
    if (p->outline_counts[kind][slot] < 1) return nullptr;
    return p->outlines[kind][slot][0];
  }
  // Builds KBF, GP and extremes for stencil k as validation does.
  void derive(int32_t k) {
    ASSERT_EQ(erzeuge_kbf_umrisse(2, k), 0);
    ASSERT_EQ(erzeuge_gp_umriss(2, k), 0);
    ASSERT_EQ(compute_stencil_extremes(), 0);
  }
};

std::vector<double> circle_polygon(double cx, double cy, double r, int32_t n) {
  std::vector<double> v;
  for (int32_t i = 0; i < n; i++) {  // clockwise
    double a = -NEST_TWO_PI * i / n;
    v.push_back(cx + r * cos(a));
    v.push_back(cy + r * sin(a));
  }
  return v;
}

double signed_area(const StencilOutlineRec *p) {
  double a = 0.0;
  polygon_signed_area(p->pts, p->count, &a);
  return a;
}

// Every point of a outline lies inside or on b (within 1e-6).
bool outline_inside(const StencilOutlineRec *a, const std::vector<double> &b) {
  for (int32_t i = 0; i < a->count; i++)
    if (point_in_polygon(a->pts[2 * i], a->pts[2 * i + 1], b.data(), (int32_t)b.size() / 2, 6,
                         nullptr) == 0)
      return false;
  return true;
}

// The rectangle [0,10] x [0,4] run clockwise, its right edge an outward half circle (radius 2)
// and its left edge an inward arc of 106 degrees: true area 40 + 2 pi - 2.7956.
const std::vector<double> kArcRect = {0, 0, 0, 4, 10, 4, 10, 0};
const std::vector<double> kArcRectBulges = {0.5, 0.0, -1.0, 0.0};
const double kArcRectArea = 40.0 + 2.0 * NEST_PI - 3.125 * (4.0 * atan(0.5) - 0.96);

TEST_F(StencilOutlines, StraightOutlineGivesTheCleanedOutlineClockwiseWithItsValues) {
  make_table(2);
  // A square with a vertex in the middle of an edge, once clockwise, once counterclockwise.
  request_outline(1, {0, 0, 0, 5, 0, 10, 10, 10, 10, 0});
  request_outline(2, {0, 0, 10, 0, 10, 10, 0, 10});
  for (int32_t k = 1; k <= 2; k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(erzeuge_kbf_umrisse(2, k), 0);
    const StencilOutlineRec *p = outline(k, STENCIL_KIND_KBF);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 4);
    EXPECT_EQ(p->pts[0], 0.0);  // vertex 0 stays first, also when reversed
    EXPECT_EQ(p->pts[1], 0.0);
    EXPECT_DOUBLE_EQ(p->area, 100.0);
    EXPECT_DOUBLE_EQ(p->perimeter, 40.0);
    ASSERT_NE(p->inner_angles, nullptr);
    for (int32_t i = 0; i < 4; i++) EXPECT_NEAR(p->inner_angles[i], NEST_HALF_PI, 1e-9);
    EXPECT_GT(point_in_polygon(p->inner_x, p->inner_y, p->pts, p->count, NEST_NO_BOUNDARY,
                               nullptr), 0);
    EXPECT_EQ(p->bulges, nullptr);
  }
  EXPECT_EQ(error_list.count, 0);
}

TEST_F(StencilOutlines, ArcStencilGivesItsDerivedOutlinesWithinOnePercentOfItsArea) {
  make_table(1);
  request_outline(1, kArcRect, kArcRectBulges);
  derive(1);
  const StencilOutlineRec *pKbf = outline(1, STENCIL_KIND_KBF);
  const StencilOutlineRec *pGp = outline(1, STENCIL_KIND_GP);
  ASSERT_NE(pKbf, nullptr);
  ASSERT_NE(pGp, nullptr);
  // The material stays inside: the outlines never lose area, and grow by less than 1 %.
  EXPECT_GE(pKbf->area, kArcRectArea - 1e-9);
  EXPECT_LE(pKbf->area, kArcRectArea * 1.005);
  EXPECT_GE(pGp->area, pKbf->area - 1e-9);
  EXPECT_LE(pGp->area, kArcRectArea * 1.01);
  EXPECT_NEAR(pGp->area, signed_area(pGp), 1e-9);
  EXPECT_LE(pGp->count, 50);
  EXPECT_GE(pGp->count, 4);
  // The KBF outline lies inside the GP outline, which only grows.
  std::vector<double> gp(pGp->pts, pGp->pts + 2 * pGp->count);
  EXPECT_TRUE(outline_inside(pKbf, gp));

  // Extremes: the request outline's box includes the outward half circle (x up to 12), not the
  // inward arc; the KBF box lies around it within the chord tolerance.
  const StencilRec *p = &stencil_table[1];
  EXPECT_DOUBLE_EQ(p->ext_xmin[0], 0.0);
  EXPECT_NEAR(p->ext_xmax[0], 12.0, 1e-12);
  EXPECT_DOUBLE_EQ(p->ext_ymin[0], 0.0);
  EXPECT_DOUBLE_EQ(p->ext_ymax[0], 4.0);
  EXPECT_GE(p->ext_xmax[1], 12.0 - 1e-9);
  EXPECT_LE(p->ext_xmax[1], 12.0 + KBF_CHORD_TOLERANCE + 1e-9);
  EXPECT_GE(p->ext_xmax[2], p->ext_xmax[1] - 1e-9);
  // Kind 3 is empty: its slot stays as the defaults left it.
  EXPECT_EQ(p->ext_xmin[3], NEST_INFINITY);
  // The stencil's area was set by validation and is kept; the request outline carries it.
  EXPECT_DOUBLE_EQ(p->area, 40.0);
  EXPECT_DOUBLE_EQ(outline(1, STENCIL_KIND_REQUEST)->area, 40.0);

  // Its frame outlines at distance 0 keep the area, apart from the small reduction.
  ASSERT_EQ(erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF | FRAME_FROM_GP), 0);
  const StencilOutlineRec *pFrameKbf = outline(1, STENCIL_KIND_FRAME_KBF);
  const StencilOutlineRec *pFrameGp = outline(1, STENCIL_KIND_FRAME_GP);
  ASSERT_NE(pFrameKbf, nullptr);
  ASSERT_NE(pFrameGp, nullptr);
  EXPECT_NEAR(pFrameKbf->area, pKbf->area, pKbf->area * 0.0011);
  EXPECT_NEAR(pFrameGp->area, pGp->area, pGp->area * 0.011);
  EXPECT_LE(pFrameKbf->area, kArcRectArea * 1.01);
  EXPECT_LE(pFrameGp->area, kArcRectArea * 1.02);
  EXPECT_NEAR(pFrameKbf->area, signed_area(pFrameKbf), 1e-6);
}

TEST_F(StencilOutlines, ArcStencilRunEitherWayGivesTheSameOutlinesAndExtremes) {
  // kArcRect reversed with vertex 0 first: each edge's bulge negated and moved with its edge.
  // Stencil 3 is stencil 2 with a vanishing bulge on a straight edge, whose circle segment
  // cannot be measured.
  make_table(3);
  request_outline(1, kArcRect, kArcRectBulges);
  request_outline(2, {0, 0, 10, 0, 10, 4, 0, 4}, {0.0, 1.0, 0.0, -0.5});
  request_outline(3, {0, 0, 10, 0, 10, 4, 0, 4}, {0.0, 1.0, 1e-300, -0.5});
  for (int32_t k = 1; k <= 3; k++) derive(k);
  for (int32_t k = 1; k <= 3; k++) {
    SCOPED_TRACE(k);
    const StencilRec *p = &stencil_table[k];
    const StencilOutlineRec *pKbf = outline(k, STENCIL_KIND_KBF);
    EXPECT_GE(pKbf->area, kArcRectArea - 1e-9);
    EXPECT_NEAR(pKbf->area, outline(1, STENCIL_KIND_KBF)->area, 1e-9);
    EXPECT_DOUBLE_EQ(p->ext_xmin[0], 0.0);
    EXPECT_NEAR(p->ext_xmax[0], 12.0, 1e-12);  // the outward half circle, not the inward arc
    EXPECT_DOUBLE_EQ(p->ext_ymin[0], 0.0);
    EXPECT_DOUBLE_EQ(p->ext_ymax[0], 4.0);
    EXPECT_GE(p->ext_xmax[1], 12.0 - 1e-9);
  }
}

TEST_F(StencilOutlines, UnsetStencilAreaIsSettledFromTheKbfOutline) {
  make_table(1);
  request_outline(1, kArcRect, kArcRectBulges);
  stencil_table[1].area = -1.0;
  derive(1);
  EXPECT_DOUBLE_EQ(stencil_table[1].area, outline(1, STENCIL_KIND_KBF)->area);
  EXPECT_DOUBLE_EQ(outline(1, STENCIL_KIND_REQUEST)->area, stencil_table[1].area);
}

TEST_F(StencilOutlines, TwoVertexCircles) {
  make_table(3);
  // Clockwise: two outward half circles of radius 5 around (0, 0); counterclockwise: the same
  // circle with its bulges the other sign. Both are gone around, the tangents following the
  // chord tolerance (a single corner around a half circle would lie at infinity), and come out
  // clockwise.
  request_outline(1, {-5, 0, 5, 0}, {-1.0, -1.0});
  request_outline(2, {-5, 0, 5, 0}, {1.0, 1.0});
  // A circular hole of radius 10 in a square, either way round: chords inside it, at most three
  // points per arc, so that the hole shrinks and the material stays.
  request_outline(3, {-50, -50, -50, 50, 50, 50, 50, -50});
  std::vector<double> hole = {-10, 0, 10, 0};
  fixture_outline(&stencil_table[3], STENCIL_KIND_REQUEST, STENCIL_SLOT_HOLES, hole.data(), 2,
                  0.0);
  StencilOutlineRec *pHole = stencil_table[3].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES][0];
  pHole->bulges = (double *)malloc(2 * sizeof(double));
  double circle = NEST_PI * 25.0;
  for (double b : {-1.0, 1.0}) {
    SCOPED_TRACE(b);
    pHole->bulges[0] = pHole->bulges[1] = b;
    for (int32_t k = 1; k <= 3; k++) ASSERT_EQ(erzeuge_kbf_umrisse(2, k), 0);
    for (int32_t k = 1; k <= 2; k++) {
      SCOPED_TRACE(k);
      const StencilOutlineRec *pOut = outline(k, STENCIL_KIND_KBF);
      EXPECT_GE(pOut->area, circle - 1e-9);
      EXPECT_LE(pOut->area, circle * 1.01);
      EXPECT_GT(pOut->count, 6);
      for (int32_t i = 0; i < pOut->count; i++) {
        EXPECT_GE(hypot(pOut->pts[2 * i], pOut->pts[2 * i + 1]), 5.0 - 1e-9) << i;
        EXPECT_LE(hypot(pOut->pts[2 * i], pOut->pts[2 * i + 1]), 5.0 + 0.02) << i;
      }
    }
    const StencilOutlineRec *pIn = outline(3, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES);
    ASSERT_EQ(pIn->count, 4);  // two arcs of three points, each without its last
    EXPECT_NEAR(pIn->area, 200.0, 1e-9);  // the inscribed square, clockwise
    for (int32_t i = 0; i < pIn->count; i++)
      EXPECT_NEAR(hypot(pIn->pts[2 * i], pIn->pts[2 * i + 1]), 10.0, 1e-9) << i;
  }
  EXPECT_EQ(error_list.count, 0);
}

TEST_F(StencilOutlines, BulgeThatIsNotANumberIsTakenStraight) {
  make_table(2);
  request_outline(1, {0, 0, 0, 10, 10, 10, 10, 0}, {(double)NAN, 0.0, (double)INFINITY, 0.0});
  // Nearly straight arcs, out and in, whose circles lie far beyond any coordinate: the square.
  request_outline(2, {0, 0, 0, 10, 10, 10, 10, 0}, {-1e-300, 1e-20, -1e-20, 1e-300});
  for (int32_t k = 1; k <= 2; k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(erzeuge_kbf_umrisse(2, k), 0);  // returns at all: the refinement cannot run away
    EXPECT_EQ(outline(k, STENCIL_KIND_KBF)->count, 4);
    EXPECT_NEAR(outline(k, STENCIL_KIND_KBF)->area, 100.0, 1e-9);
  }
  ASSERT_EQ(compute_stencil_extremes(), 0);
  EXPECT_EQ(stencil_table[2].ext_xmin[0], 0.0);
  EXPECT_EQ(stencil_table[2].ext_ymin[0], 0.0);
  EXPECT_NEAR(stencil_table[2].ext_xmax[0], 10.0, 1e-12);
  EXPECT_NEAR(stencil_table[2].ext_ymax[0], 10.0, 1e-12);
}

TEST_F(StencilOutlines, ShortKbfOutlineIsRecordedAndKept) {
  make_table(1);
  request_outline(1, {0, 0, 5, 0});  // a two-vertex outline without arcs
  ASSERT_EQ(erzeuge_kbf_umrisse(2, 1), 0);
  const StencilOutlineRec *p = outline(1, STENCIL_KIND_KBF);
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p->count, 3);
  EXPECT_EQ(p->inner_angles, nullptr);  // nothing was measured
  bool bFound = false;
  for (int32_t i = 0; i < error_list.count; i++)
    if (std::string(error_list.entries[i]->text) == "KBF-Polygon has less than 3 vertices." &&
        std::string(error_list.entries[i]->function_name) == "erzeuge_kbf_umrisse")
      bFound = true;
  EXPECT_TRUE(bFound);
  // The later builders take the short outline without failing.
  EXPECT_EQ(erzeuge_gp_umriss(2, 1), 0);
  EXPECT_EQ(compute_stencil_extremes(), 0);
  EXPECT_EQ(erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF), 99);
  EXPECT_EQ(outline(1, STENCIL_KIND_FRAME_KBF)->count, 0);
}

TEST_F(StencilOutlines, GpReductionKeepsWithinOnePercentOfTheArea) {
  // Many-vertex circles (above and below the 50-vertex target) and a rectangle whose long
  // edges zigzag by a little: the reduction reaches its target or stops at the budget.
  std::vector<double> zigzag;
  for (int32_t i = 0; i <= 60; i++) {
    zigzag.push_back(i * 1.0);
    zigzag.push_back(20.0 + ((i % 2) ? 0.05 : 0.0));
  }
  zigzag.push_back(60.0);
  zigzag.push_back(0.0);
  zigzag.push_back(0.0);
  zigzag.push_back(0.0);
  // zigzag runs along the top left to right, then down: clockwise.
  const std::vector<std::vector<double>> shapes = {circle_polygon(0, 0, 50, 200),
                                                   circle_polygon(0, 0, 50, 40), zigzag};
  make_table((int32_t)shapes.size());
  for (int32_t k = 1; k <= (int32_t)shapes.size(); k++) request_outline(k, shapes[k - 1]);
  for (int32_t k = 1; k <= (int32_t)shapes.size(); k++) {
    SCOPED_TRACE(k);
    derive(k);
    const StencilOutlineRec *pKbf = outline(k, STENCIL_KIND_KBF);
    const StencilOutlineRec *pGp = outline(k, STENCIL_KIND_GP);
    double a = stencil_table[k].area;
    EXPECT_GE(pGp->area, pKbf->area - 1e-9);
    EXPECT_LE(pGp->area - a, 0.01 * a + 1e-9);
    EXPECT_LE(pGp->count, 50);
    EXPECT_LE(pGp->count, pKbf->count);
    std::vector<double> gp(pGp->pts, pGp->pts + 2 * pGp->count);
    EXPECT_TRUE(outline_inside(pKbf, gp));
    // The enclosing circle holds every GP vertex.
    ASSERT_LT(pGp->circle_r2, NEST_NO_LIMIT);
    for (int32_t i = 0; i < pGp->count; i++) {
      double dx = pGp->pts[2 * i] - pGp->circle_x, dy = pGp->pts[2 * i + 1] - pGp->circle_y;
      EXPECT_LE(dx * dx + dy * dy, pGp->circle_r2 + 1e-6);
    }
  }
  // The 200-vertex circle goes below the target while the budget lasts; its circle stays
  // close around it.
  EXPECT_LT(outline(1, STENCIL_KIND_GP)->count, 50);
  EXPECT_GE(outline(1, STENCIL_KIND_GP)->circle_r2, 2500.0 - 1e-6);
  EXPECT_LE(outline(1, STENCIL_KIND_GP)->circle_r2, 52.0 * 52.0);
}

// The true piece of an outline with arcs: its boundary sampled densely (the arcs at many points)
// and its area (the chord polygon with the circle segments added or cut off).
struct TruePiece {
  std::vector<double> boundary;
  double area = 0.0;
};

TruePiece true_piece(const std::vector<double> &pts, const std::vector<double> &bulges) {
  TruePiece t;
  int32_t n = (int32_t)pts.size() / 2;
  polygon_signed_area(pts.data(), n, &t.area);
  for (int32_t i = 0; i < n; i++) {
    double x1 = pts[2 * i], y1 = pts[2 * i + 1];
    double x2 = pts[2 * ((i + 1) % n)], y2 = pts[2 * ((i + 1) % n) + 1];
    double b = bulges[i];
    t.boundary.push_back(x1);
    t.boundary.push_back(y1);
    if (b == 0.0) continue;
    double theta = 4.0 * atan(b), c = hypot(x2 - x1, y2 - y1);
    double r = c / (2.0 * sin(fabs(theta) / 2.0));
    // A clockwise outline: a negative bulge bulges out of the piece, a positive one into it.
    t.area += (b < 0 ? 1.0 : -1.0) * 0.5 * r * r * (fabs(theta) - sin(fabs(theta)));
    // The arc's points: the chord's midpoint moved sideways by the sagitta profile.
    double mx = 0.5 * (x1 + x2), my = 0.5 * (y1 + y2), ux = (x2 - x1) / c, uy = (y2 - y1) / c;
    double h = (b > 0 ? 1.0 : -1.0) * r * cos(theta / 2.0);  // centre left of the chord for b > 0
    double cx = mx - uy * h, cy = my + ux * h;
    double a0 = atan2(y1 - cy, x1 - cx);
    for (int32_t j = 1; j < 32; j++) {
      double a = a0 + theta * j / 32.0;
      t.boundary.push_back(cx + r * cos(a));
      t.boundary.push_back(cy + r * sin(a));
    }
  }
  return t;
}

// Over the item outlines of the strip-packing instances, given arcs bulging out and in on some
// of their edges and run either way round: the KBF outline holds the whole piece and never
// loses area, the GP outline holds the KBF outline, and the reduction stays within the 1 %
// budget unless it had to come down to its target count.
TEST_F(StencilOutlines, DerivedOutlinesHoldTheWholePieceWithinOnePercent) {
#if VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  ASSERT_FALSE(outlines.empty());
  struct Case {
    std::vector<double> pts, bulges;
    TruePiece piece;
  };
  // Gentle and strong arcs, at the instances' own size and shrunk until the chord tolerance
  // is a visible share of the piece.
  struct Variant {
    double bulge[4];
    double scale;
  };
  const Variant variants[] = {{{-0.25, 0.0, 0.12, 0.0}, 1.0},
                              {{-0.7, 0.3, 0.0, -0.1}, 1.0},
                              {{-0.25, 0.0, 0.12, 0.0}, 0.05},
                              {{-0.7, 0.3, 0.0, -0.1}, 0.05}};
  std::vector<Case> cases;
  for (const Variant &v : variants) {
    for (size_t k = 0; k < outlines.size(); k++) {
      std::vector<double> pts = outlines[k];
      for (double &c : pts) c *= v.scale;
      int32_t n = (int32_t)pts.size() / 2;
      std::vector<double> bulges(n);
      for (int32_t i = 0; i < n; i++) bulges[i] = v.bulge[(i + k) % 4];
      TruePiece piece = true_piece(pts, bulges);
      int32_t crossing = -1;
      polygon_self_intersection(piece.boundary.data(), (int32_t)piece.boundary.size() / 2,
                                &crossing, nullptr, nullptr);
      if (crossing != 0 || !(piece.area > 0.0)) continue;  // the arcs ran into other edges
      cases.push_back({pts, bulges, piece});
      // The same piece run the other way round: reversed with vertex 0 first, each edge's bulge
      // negated.
      std::vector<double> rPts = {pts[0], pts[1]}, rBulges;
      for (int32_t j = n - 1; j >= 1; j--) {
        rPts.push_back(pts[2 * j]);
        rPts.push_back(pts[2 * j + 1]);
      }
      for (int32_t j = 0; j < n; j++) rBulges.push_back(-bulges[n - 1 - j]);
      cases.push_back({rPts, rBulges, piece});
    }
  }
  ASSERT_GT(cases.size(), 400u);
  make_table((int32_t)cases.size());
  for (int32_t k = 1; k <= (int32_t)cases.size(); k++) {
    request_outline(k, cases[k - 1].pts, cases[k - 1].bulges);
    stencil_table[k].area = cases[k - 1].piece.area;
  }
  for (int32_t k = 1; k <= (int32_t)cases.size(); k++) {
    SCOPED_TRACE("stencil " + std::to_string(k));
    const TruePiece &piece = cases[k - 1].piece;
    ASSERT_EQ(erzeuge_kbf_umrisse(2, k), 0);
    ASSERT_EQ(erzeuge_gp_umriss(2, k), 0);
    const StencilOutlineRec *pKbf = outline(k, STENCIL_KIND_KBF);
    const StencilOutlineRec *pGp = outline(k, STENCIL_KIND_GP);
    ASSERT_GE(pKbf->count, 3);
    ASSERT_GE(pGp->count, 3);
    double a = piece.area, eps = 1e-9 * a;
    EXPECT_GE(pKbf->area, a - eps);
    EXPECT_GE(pGp->area, pKbf->area - eps);
    // The reduction spends at most what the KBF outline left of the budget, unless it had to
    // come down to its target count.
    if (pGp->count < GP_TARGET_COUNT) {
      EXPECT_LE(pGp->area, fmax(1.01 * a, pKbf->area) + eps);
    }
    std::vector<double> kbf(pKbf->pts, pKbf->pts + 2 * pKbf->count);
    std::vector<double> gp(pGp->pts, pGp->pts + 2 * pGp->count);
    int32_t nOutside = 0;
    for (size_t i = 0; i < piece.boundary.size(); i += 2)
      if (point_in_polygon(piece.boundary[i], piece.boundary[i + 1], kbf.data(), pKbf->count, 6,
                           nullptr) != 1)
        nOutside++;
    EXPECT_EQ(nOutside, 0) << "piece points outside the KBF outline";
    EXPECT_TRUE(outline_inside(pKbf, gp));
  }
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

TEST_F(StencilOutlines, HolesAreReducedInsideTheirKbfHole) {
  make_table(1);
  request_outline(1, {0, 0, 0, 100, 100, 100, 100, 0});
  std::vector<double> hole = circle_polygon(50, 50, 20, 24);
  fixture_outline(&stencil_table[1], STENCIL_KIND_REQUEST, STENCIL_SLOT_HOLES, hole.data(), 24,
                  0.0);
  derive(1);
  ASSERT_EQ(stencil_table[1].outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES], 1);
  ASSERT_EQ(stencil_table[1].outline_counts[STENCIL_KIND_GP][STENCIL_SLOT_HOLES], 1);
  const StencilOutlineRec *pKbfHole = outline(1, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES);
  const StencilOutlineRec *pGpHole = outline(1, STENCIL_KIND_GP, STENCIL_SLOT_HOLES);
  EXPECT_LE(pGpHole->count, GP_HOLE_TARGET_COUNT);  // reached whatever it costs
  EXPECT_GE(pGpHole->count, 3);
  EXPECT_LE(pGpHole->area, pKbfHole->area + 1e-9);  // the hole shrinks: more material
  EXPECT_GT(pGpHole->area, 0.0);
  EXPECT_NEAR(pGpHole->area, signed_area(pGpHole), 1e-9);
  std::vector<double> kbfHole(pKbfHole->pts, pKbfHole->pts + 2 * pKbfHole->count);
  EXPECT_TRUE(outline_inside(pGpHole, kbfHole));
}

TEST_F(StencilOutlines, FramesAtADistanceAndTheirExtremes) {
  make_table(1);
  request_outline(1, {0, 0, 0, 10, 10, 10, 10, 0});
  derive(1);
  run_geometry[RUN_STENCIL_SPACING] = 2.0;  // frame distance 1
  ASSERT_EQ(erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF | FRAME_FROM_GP), 0);
  const StencilRec *p = &stencil_table[1];
  for (int32_t kind : {STENCIL_KIND_FRAME_KBF, STENCIL_KIND_FRAME_GP}) {
    SCOPED_TRACE(kind);
    const StencilOutlineRec *pFrame = outline(1, kind);
    ASSERT_NE(pFrame, nullptr);
    double rounded = 100.0 + 40.0 + NEST_PI;
    EXPECT_GE(pFrame->area, rounded - 0.05);
    EXPECT_LE(pFrame->area, rounded * 1.011);
    int32_t slot = kind == STENCIL_KIND_FRAME_KBF ? 8 : 9;
    EXPECT_NEAR(p->ext_xmin[slot], -1.0, 0.02);
    EXPECT_NEAR(p->ext_xmax[slot], 11.0, 0.02);
    EXPECT_NEAR(p->ext_ymin[slot], -1.0, 0.02);
    EXPECT_NEAR(p->ext_ymax[slot], 11.0, 0.02);
  }
  EXPECT_DOUBLE_EQ(p->ext_xmin[7], -1.0);
  EXPECT_DOUBLE_EQ(p->ext_xmax[7], 11.0);
  EXPECT_DOUBLE_EQ(p->ext_ymin[7], -1.0);
  EXPECT_DOUBLE_EQ(p->ext_ymax[7], 11.0);

  // Only the frames asked for are built, and anew on each call.
  ASSERT_EQ(erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF), 0);
  EXPECT_EQ(p->outline_counts[STENCIL_KIND_FRAME_KBF][0], 1);
}

TEST_F(StencilOutlines, FrameWithoutASourceOutlineFailsAndStopsThere) {
  make_table(1);
  request_outline(1, {0, 0, 0, 10, 10, 10, 10, 0});
  ASSERT_EQ(erzeuge_kbf_umrisse(2, 1), 0);  // no GP outline yet
  stencil_table[1].ext_xmin[7] = 123.0;
  EXPECT_EQ(erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF | FRAME_FROM_GP), 99);
  EXPECT_GE(outline(1, STENCIL_KIND_FRAME_KBF)->count, 4);  // built before the failure
  ASSERT_NE(outline(1, STENCIL_KIND_FRAME_GP), nullptr);
  EXPECT_EQ(outline(1, STENCIL_KIND_FRAME_GP)->count, 0);   // one empty outline
  EXPECT_EQ(stencil_table[1].ext_xmin[7], 123.0);           // nothing after it
}

TEST_F(StencilOutlines, EqdSetsStepAlongTheClosedKbfOutline) {
  make_table(1);
  request_outline(1, {0, 0, 0, 10, 10, 10, 10, 0});
  ASSERT_EQ(erzeuge_kbf_umrisse(2, 1), 0);
  ASSERT_EQ(erzeuge_eqd_umrisse(2, 1, 2, -8.0), 0);
  ASSERT_EQ(erzeuge_eqd_umrisse(2, 1, 2, -3.0), 0);   // steps over whole segments
  ASSERT_EQ(erzeuge_eqd_umrisse(2, 1, 2, -2.5), 0);   // n truncated, the step is not
  const StencilRec *p = &stencil_table[1];
  ASSERT_EQ(p->eqd_count, 3);

  struct Expect {
    int32_t n;
    double step;
    std::vector<double> pts;
    std::vector<int32_t> src;
  };
  const double t = 40.0 / 3.0;
  const Expect cases[] = {
      {8, 5.0, {0, 0, 0, 5, 0, 10, 5, 10, 10, 10, 10, 5, 10, 0, 5, 0}, {0, 0, 0, 1, 1, 2, 2, 3}},
      {3, t, {0, 0, t - 10.0, 10, 10, 30.0 - 2.0 * t}, {0, 1, 2}},
      {2, 16.0, {0, 0, 6, 10}, {0, 1}},
  };
  for (int32_t s = 0; s < 3; s++) {
    SCOPED_TRACE(s);
    const Expect &e = cases[s];
    ASSERT_EQ(p->eqd_n[s], e.n);
    EXPECT_DOUBLE_EQ(p->eqd_step[s], e.step);
    for (int32_t i = 0; i < e.n; i++) {
      EXPECT_NEAR(p->eqd_pts[s][2 * i], e.pts[2 * i], 1e-9) << i;
      EXPECT_NEAR(p->eqd_pts[s][2 * i + 1], e.pts[2 * i + 1], 1e-9) << i;
      EXPECT_EQ(p->eqd_src[s][i], e.src[i]) << i;
    }
  }
}

TEST_F(StencilOutlines, BadArgumentsChangeNothing) {
  make_table(1);
  request_outline(1, {0, 0, 0, 10, 10, 10, 10, 0});
  // No KBF outline yet: no EQD set.
  EXPECT_EQ(erzeuge_eqd_umrisse(2, 1, 2, -4.0), 9);
  ASSERT_EQ(erzeuge_kbf_umrisse(2, 1), 0);
  for (double negated : {0.0, 4.0, -0.5, (double)NAN, -1e12}) {
    SCOPED_TRACE(negated);
    EXPECT_EQ(erzeuge_eqd_umrisse(2, 1, 2, negated), 9);
  }
  EXPECT_EQ(erzeuge_eqd_umrisse(2, 1, 1, -4.0), 9);  // only the KBF outline is a source
  EXPECT_EQ(stencil_table[1].eqd_count, 0);

  for (int32_t k : {0, 2, -1}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(erzeuge_kbf_umrisse(2, k), 9);
    EXPECT_EQ(erzeuge_gp_umriss(2, k), 9);
    EXPECT_EQ(erzeuge_rahmen_umrisse(2, k, 6), 9);
    EXPECT_EQ(erzeuge_eqd_umrisse(2, k, 2, -4.0), 9);
    EXPECT_EQ(set_enclosing_circles(2, k), 9);
  }
  // A stencil without a request outline gets empty derived outlines and untouched extremes.
  grow_stencil_table(1);
  init_stencil_defaults(2, 2);
  stencil_count = 2;
  EXPECT_EQ(erzeuge_kbf_umrisse(2, 2), 0);
  EXPECT_EQ(erzeuge_gp_umriss(2, 2), 0);
  EXPECT_EQ(compute_stencil_extremes(), 0);
  EXPECT_EQ(outline(2, STENCIL_KIND_KBF), nullptr);
  EXPECT_EQ(outline(2, STENCIL_KIND_GP)->count, 0);
  EXPECT_EQ(stencil_table[2].ext_xmin[0], NEST_INFINITY);
  EXPECT_EQ(stencil_table[2].area, -1.0);
}

}  // namespace
