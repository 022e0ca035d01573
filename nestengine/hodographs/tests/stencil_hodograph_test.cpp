// The stencil hodograph: frames, placement transforms, coarsening, hole regions, surface
// obstacles with base contours, and a property test against Clipper.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "hg_test_shapes.h"
#include "placement_fixtures.h"
#include "stencil_hodo_oracle.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/hodograph.h"
#include "nestengine/hodographs/star_pieces.h"

namespace {

using shoracle::Pose;

// Stencil k with the KBF outline and holes given, its reference point at the first vertex.
void kbf_stencil(int32_t k, const Points &outer, const std::vector<Points> &holes = {}) {
  StencilRec *s = &stencil_table[k];
  stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
  plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], outer);
  if (!holes.empty()) {
    stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES, (int32_t)holes.size());
    for (size_t j = 0; j < holes.size(); j++)
      plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][j], holes[j]);
  }
  s->ref_x = outer[0];
  s->ref_y = outer[1];
  s->copies = 1;
}

Points box(double x0, double y0, double x1, double y1) {
  return plazfix::rect(x0, y0, x1 - x0, y1 - y0);
}

void bounds(const Points &p, double *x0, double *y0, double *x1, double *y1) {
  *x0 = *y0 = 1e300;
  *x1 = *y1 = -1e300;
  for (size_t i = 0; i < p.size(); i += 2) {
    *x0 = fmin(*x0, p[i]);
    *x1 = fmax(*x1, p[i]);
    *y0 = fmin(*y0, p[i + 1]);
    *y1 = fmax(*y1, p[i + 1]);
  }
}

struct FrameResult {
  int32_t rc;
  std::vector<Points> polys;
  std::vector<double> areas;
};

FrameResult frame(const Points &p, double fx, double fy) {
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, n = 0;
  FrameResult r;
  r.rc = ermittle_rahmen_umriss_mit_hodo(p.data(), nullptr, -1.0, nullptr, nullptr,
                                         point_count(p), fx, fy, 1, &aaPolys, &n, &aCounts,
                                         &aaAngles, &aAreas);
  for (int32_t i = 0; i < n; i++) {
    r.polys.push_back(points_of(aaPolys[i], aCounts[i]));
    r.areas.push_back(aAreas[i]);
  }
  free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, nullptr, n);
  return r;
}

class StencilHodograph : public ::testing::Test {
 protected:
  void SetUp() override {
    plazfix::table(4);
    allowance_cache_free();
    clear_error_list();
  }
  void TearDown() override {
    allowance_cache_free();
    free_request_constraint_lists();
    free_engine_data();
    clear_error_list();
  }
};

const Points kUnit = box(0, 0, 1, 1);

TEST_F(StencilHodograph, RectangleFrameGrowsTheUnitSquareByItsHalfSizes) {
  FrameResult r = frame(kUnit, 2.0, 1.0);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.polys.size(), 1u);
  double x0, y0, x1, y1;
  bounds(r.polys[0], &x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, -2.0, 1e-9);
  EXPECT_NEAR(x1, 3.0, 1e-9);
  EXPECT_NEAR(y0, -1.0, 1e-9);
  EXPECT_NEAR(y1, 2.0, 1e-9);
  EXPECT_NEAR(r.areas[0], 15.0, 1e-9);
  EXPECT_EQ(frame({0, 0, 1, 1}, 2.0, 1.0).rc, 1);  // fewer than three points
}

TEST_F(StencilHodograph, CircleFrameStaysWithinTheChordToleranceOfTheTrueOffset) {
  // fy < 0 and fy at the circle limit both ask for a circle of radius fx.
  for (double fy : {-1.0, FRAME_CIRCLE_LIMIT}) {
    FrameResult r = frame(kUnit, 1.0, fy);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.polys.size(), 1u);
    const Points &p = r.polys[0];
    ASSERT_GT(point_count(p), 16);
    for (size_t i = 0; i < p.size(); i += 2) {
      double dx = fmax(fmax(-p[i], p[i] - 1.0), 0.0), dy = fmax(fmax(-p[i + 1], p[i + 1] - 1.0), 0.0);
      double d = hypot(dx, dy);  // distance from the unit square
      EXPECT_LE(d, 1.0 + 1e-9);
      EXPECT_GE(d, 1.0 - 0.004 - 1e-9);
    }
    // The offset of a square by a disc: 1 + 4 + pi, a little less for the inscribed arcs.
    EXPECT_LT(r.areas[0], 5.0 + NEST_PI + 1e-9);
    EXPECT_GT(r.areas[0], 5.0 + NEST_PI - 0.05);
  }
  // Without a frame the outline itself comes back.
  FrameResult none = frame(kUnit, 0.0, 0.0);
  ASSERT_EQ(none.rc, 0);
  expect_same_points(none.polys[0], kUnit, 0.0);
}

TEST_F(StencilHodograph, ScaleAboutACentreOrTheOrigin) {
  Points p = {1, 2, 3, 4};
  const double c[2] = {1, 1};
  scale_polygon(p.data(), 2, 2.0, c);
  expect_same_points(p, {1, 3, 5, 7}, 1e-12);
  scale_polygon(p.data(), 2, 0.5, nullptr);
  expect_same_points(p, {0.5, 1.5, 2.5, 3.5}, 1e-12);
  double x = 3, y = -1;
  scale_point(&x, &y, 3.0, c);
  EXPECT_DOUBLE_EQ(x, 7.0);
  EXPECT_DOUBLE_EQ(y, -5.0);
}

TEST_F(StencilHodograph, PlainStencilsUseTheStoredOutlinesAndDecompositions) {
  Points a = {0, 0, 0, 4, 4, 4, 4, 3, 1, 3, 1, 0};  // an L
  Points b = box(0, 0, 2, 1);
  free_engine_data();
  plazfix::table(2);
  kbf_stencil(1, a);
  kbf_stencil(2, b);
  ASSERT_EQ(build_stencil_star_decompositions(), 0);
  const StencilOutlineRec *pKbf = stencil_table[1].outlines[STENCIL_KIND_KBF][0][0];
  double *aShared = nullptr;
  int32_t n = 0;
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 0.0, 0.0, &aShared, nullptr, &n, nullptr, 1), 0);
  EXPECT_EQ(aShared, pKbf->pts);  // shared, not copied

  // The stencil hodograph of the plain pair is the thinned hodograph of the stored outlines
  // with the stored decompositions; changing the stored decomposition changes the result.
  shoracle::StencilHodo h = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0);
  ASSERT_EQ(h.rc, 0);
  const double ref[2] = {0, 0};
  HodoResult direct = run_hodograph(a, b, ref, 1, true, stencil_table[1].star_decomposition,
                                    stencil_table[2].star_decomposition);
  ASSERT_EQ(direct.rc, 0);
  EXPECT_LT(symmetric_difference_area(hodograph_region(h.polys), hodograph_region(direct.polys)),
            1e-6);

  StarDecomposition *pStars = stencil_table[1].star_decomposition;
  ASSERT_GE(pStars->count, 1);
  double saved[2] = {pStars->pieces[0][0], pStars->pieces[0][1]};
  pStars->pieces[0][0] -= 1.0;  // a piece that reaches out of the outline
  pStars->pieces[0][1] -= 1.0;
  shoracle::StencilHodo changed = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0);
  pStars->pieces[0][0] = saved[0];
  pStars->pieces[0][1] = saved[1];
  ASSERT_EQ(changed.rc, 0);
  EXPECT_GT(symmetric_difference_area(hodograph_region(changed.polys), hodograph_region(h.polys)),
            1e-3);
  // Turned, the stencil works on a turned copy: the stored decomposition is not touched.
  shoracle::StencilHodo turned = shoracle::run(1, Pose{0, 0.5}, 2, Pose{}, 0.0, 0.0);
  ASSERT_EQ(turned.rc, 0);
  EXPECT_EQ(pStars->pieces[0][0], saved[0]);
}

TEST_F(StencilHodograph, HolesLargerThanTheMovingStencilAddTheirInnerFits) {
  // A 20 x 10 with three holes: 4 x 4 (area 16), 1 x 1 (area 1, smaller than B) and a
  // 10 x 0.5 slot (area 5, larger than B, but B does not fit).
  Points a = box(0, 0, 20, 10);
  Points big = box(2, 2, 6, 6), small = box(8, 2, 9, 3), slot = box(8, 8, 18, 8.5);
  kbf_stencil(1, a, {big, small, slot});
  kbf_stencil(2, box(0, 0, 2, 2));
  shoracle::StencilHodo h = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0);
  ASSERT_EQ(h.rc, 0);
  ASSERT_EQ(h.polys.size(), 2u);  // the outer boundary and the big hole's region
  double x0, y0, x1, y1;
  bounds(h.polys[0], &x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, -2.0, 1e-9);
  EXPECT_NEAR(x1, 20.0, 1e-9);
  bounds(h.polys[1], &x0, &y0, &x1, &y1);  // B's first vertex (0, 0) may go from (2, 2) to (4, 4)
  EXPECT_NEAR(x0, 2.0, 1e-6);
  EXPECT_NEAR(y0, 2.0, 1e-6);
  EXPECT_NEAR(x1, 4.0, 1e-6);
  EXPECT_NEAR(y1, 4.0, 1e-6);
  // The extreme-vertex blocks describe each polygon's box.
  for (size_t i = 0; i < h.polys.size(); i++) {
    bounds(h.polys[i], &x0, &y0, &x1, &y1);
    EXPECT_DOUBLE_EQ(h.polys[i][2 * h.extremes[i][0]], x0);
    EXPECT_DOUBLE_EQ(h.polys[i][2 * h.extremes[i][1]], x1);
    EXPECT_DOUBLE_EQ(h.polys[i][2 * h.extremes[i][2] + 1], y1);
    EXPECT_DOUBLE_EQ(h.polys[i][2 * h.extremes[i][3] + 1], y0);
  }
}

TEST_F(StencilHodograph, CoarseningModeFourWorksOnRectanglesAndFourVertexHoles) {
  // A: a 24-gon with a 24-gon hole; B a triangle. Mode 4 turns both outlines into rectangles,
  // so the hodograph is the sum of two rectangles; the hole becomes a quadrilateral inside it,
  // so the inner fit of B's rectangle has at most four vertices and keeps B inside the hole.
  Points a, hole;
  for (int i = 0; i < 24; i++) {
    double t = -2.0 * NEST_PI * i / 24.0;
    a.insert(a.end(), {10 + 10 * cos(t), 10 + 10 * sin(t)});
    hole.insert(hole.end(), {10 + 6 * cos(t), 10 + 6 * sin(t)});
  }
  Points b = {0, 0, 1, 2, 2, 0};  // reference point (0, 0)
  kbf_stencil(1, a, {hole});
  kbf_stencil(2, b);
  shoracle::StencilHodo h = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0,
                                          STENCIL_HODO_TWO_STENCILS, 4);
  ASSERT_EQ(h.rc, 0);
  ASSERT_EQ(h.polys.size(), 2u);
  // The sum of two rectangles: convex, at most eight vertices.
  EXPECT_LE(point_count(h.polys[0]), 8);
  EXPECT_LE(point_count(h.polys[1]), 4);
  // B at every corner of the coarse free region lies inside the true hole.
  ClipperLib::Paths holePaths = paths_of({hole});
  for (int32_t v = 0; v < point_count(h.polys[1]); v++) {
    Points moved = translated(b, h.polys[1][2 * v], h.polys[1][2 * v + 1]);
    EXPECT_LT(clipper_paths_area(clipper_op(ClipperLib::ctDifference, paths_of({moved}),
                                            holePaths)),
              1e-6)
        << v;
  }
  // Modes 2 and 3 keep the forbidden region enclosing the exact one.
  shoracle::StencilHodo plain = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0);
  ASSERT_EQ(plain.rc, 0);
  for (int32_t mode : {2, 3, 4}) {
    shoracle::StencilHodo c = shoracle::run(1, Pose{}, 2, Pose{}, 0.0, 0.0,
                                            STENCIL_HODO_TWO_STENCILS, mode);
    ASSERT_EQ(c.rc, 0) << mode;
    EXPECT_LT(clipper_paths_area(clipper_op(ClipperLib::ctDifference, paths_of({plain.polys[0]}),
                                            paths_of({c.polys[0]}))),
              1e-6)
        << mode;
    EXPECT_EQ(hodo_method_switch, 1);
  }
}

TEST_F(StencilHodograph, SurfaceObstacleMovesTheBaseContourAndMirrorsAboutTheSurfaceMiddle) {
  Points ob = box(10, 0, 12, 2);
  double *aPts = (double *)ne_malloc(ob.size() * sizeof(double));
  memcpy(aPts, ob.data(), ob.size() * sizeof(double));
  ASSERT_EQ(surface_obstacle_append(aPts, 4, 0), 0);
  ASSERT_EQ(measure_obstacle_outline(&surface_obstacles[0].outline), 0);
  kbf_stencil(1, box(0, 0, 1, 1));
  // Its base contour: a 3 x 1 bar from the same reference point.
  StencilRec *s = &stencil_table[1];
  s->base_contour = (StencilOutlineRec *)ne_calloc(1, sizeof(StencilOutlineRec));
  init_outline(s->base_contour);
  plazfix::fill_outline(s->base_contour, box(0, 0, 3, 1));
  shoracle::StencilHodo h = shoracle::run(0, Pose{}, 1, Pose{}, 0.0, 0.0,
                                          STENCIL_HODO_SURFACE_OBSTACLE);
  ASSERT_EQ(h.rc, 0);
  ASSERT_EQ(h.polys.size(), 1u);
  double x0, y0, x1, y1;
  bounds(h.polys[0], &x0, &y0, &x1, &y1);
  EXPECT_NEAR(x0, 7.0, 1e-9);  // 10 - 3: the bar, not the unit square
  EXPECT_NEAR(x1, 12.0, 1e-9);
  EXPECT_NEAR(y0, -1.0, 1e-9);
  EXPECT_NEAR(y1, 2.0, 1e-9);

  // Mirrored about the middle of a surface 10 wide: the obstacle moves to y 8 .. 10.
  g_surface_box = SurfaceBox{0.0, 0.0, 100.0, 10.0, 1000.0};
  Pose mirrored;
  mirrored.mirror = 1;
  shoracle::StencilHodo m = shoracle::run(0, mirrored, 1, Pose{}, 0.0, 0.0,
                                          STENCIL_HODO_SURFACE_OBSTACLE);
  g_surface_box = SurfaceBox{};
  ASSERT_EQ(m.rc, 0);
  bounds(m.polys[0], &x0, &y0, &x1, &y1);
  EXPECT_NEAR(y0, 7.0, 1e-9);
  EXPECT_NEAR(y1, 10.0, 1e-9);
  EXPECT_EQ(stencil_table[1].base_contour->pts[0], 0.0);  // stored contour untouched
  EXPECT_EQ(surface_obstacles[0].outline.pts[1], 0.0);
}

TEST_F(StencilHodograph, BadArgumentsFailWithoutOutputs) {
  kbf_stencil(1, kUnit);
  kbf_stencil(2, kUnit);
  for (int32_t type : {2, 4}) EXPECT_EQ(shoracle::run(1, Pose{}, 2, Pose{}, 0, 0, type).rc, 99);
  EXPECT_EQ(shoracle::run(1, Pose{}, 9, Pose{}, 0, 0).rc, 99);
  EXPECT_EQ(shoracle::run(0, Pose{}, 2, Pose{}, 0, 0, STENCIL_HODO_SURFACE_OBSTACLE).rc, 99);
  // A stencil without a KBF outline has no hodograph.
  shoracle::StencilHodo h = shoracle::run(3, Pose{}, 2, Pose{}, 0, 0);
  EXPECT_NE(h.rc, 0);
  EXPECT_TRUE(h.polys.empty());
}

// A radial polygon about (cx, cy): clockwise, radii in [r0, r1].
Points radial(std::mt19937 &rng, int n, double cx, double cy, double r0, double r1) {
  std::uniform_real_distribution<double> ur(r0, r1);
  Points p;
  for (int i = 0; i < n; i++) {
    double t = -2.0 * NEST_PI * i / n;
    double r = ur(rng);
    p.insert(p.end(), {cx + r * cos(t), cy + r * sin(t)});
  }
  return p;
}

TEST_F(StencilHodograph, RandomStencilsWithHolesAgreeWithClipper) {
  std::mt19937 rng(4011);
  std::uniform_real_distribution<double> uAngle(0.0, 2.0 * NEST_PI), uScale(0.6, 1.4),
      uFrame(0.0, 0.6);
  int judged = 0;
  free_engine_data();
  for (int trial = 0; trial < 24 && !HasFailure(); trial++) {
    plazfix::table(2);
    allowance_cache_free();
    Points a = radial(rng, 7 + trial % 6, 10, 10, 7, 10);
    Points hole = radial(rng, 5 + trial % 4, 10, 10, 2.5, 4);
    Points b = random_simple_polygon(rng, 4 + trial % 5);
    for (double &v : b) v *= 0.2;
    kbf_stencil(1, a, {hole});
    kbf_stencil(2, b);
    Pose pa, pb;
    pa.flip = (int32_t)(rng() % 4);
    pa.angle = uAngle(rng);
    pa.mirror = (int32_t)(rng() % 2);
    pb.flip = (int32_t)(rng() % 4);
    pb.angle = uAngle(rng);
    pb.scale = trial % 3 == 0 ? 1.0 : uScale(rng);
    double fx = trial % 4 == 0 ? 0.0 : uFrame(rng), fy = trial % 4 == 0 ? 0.0 : uFrame(rng);
    char zWhat[200];
    snprintf(zWhat, sizeof zWhat, "trial %d: A flip %d angle %g mirror %d, B flip %d angle %g "
             "scale %g, frame (%g, %g)", trial, pa.flip, pa.angle, pa.mirror, pb.flip, pb.angle,
             pb.scale, fx, fy);
    judged += shoracle::check(1, pa, 2, pb, fx, fy, rng, 300, zWhat);
    free_engine_data();
  }
  EXPECT_GT(judged, 24 * 150);
}

}  // namespace
namespace {

// The inner fit of a hole, judged by Clipper on a grid: a position well inside a region must
// keep B inside the hole, one well outside every region must not. Both pairs once came back
// with no region at all: the cut of the slit frame went to the far copy of the slit's end.
TEST(StencilHodographInnerFit, RegionsAreThePositionsThatKeepBInsideTheHole) {
  Points gon;  // regular 24-gon of radius 6, clockwise
  for (int i = 0; i < 24; i++) {
    double t = -2.0 * NEST_PI * i / 24;
    gon.insert(gon.end(), {6.0 * cos(t), 6.0 * sin(t)});
  }
  struct Case {
    const char *name;
    Points hole, b;
    double ref[2];
  } cases[] = {
      {"24-gon hole, 2 x 2 box", gon, box(0, 0, 2, 2), {0.0, 0.0}},
      {"framed, flipped and turned stencil in a turned hole",
       {23.21760363369863, 9.4779960956107274, 25.081120383720567, 11.439538461192289, 27.271264869022897, 11.633830070376581, 30.018361975430427, 11.486016910420931, 30.933588082889599, 8.6208266741112638, 28.72301345457041, 6.8873658845969894, 26.567039896318065, 5.2946061062073859, 24.54203406537933, 7.1047681036734645},
       {0.21564928780986742, 1.7768000514808038, 0.72969465123321164, 0.84847918559452751, 0.69737658255790236, 0.057414217963629222, 0.23997946193108632, -0.25572617354592059, -0.57136575578672222, -0.58682793529580779, -0.86127450664058403, -0.1633647491963249, -0.58595947316670871, 1.0293165825965649, -0.56914715150906892, 1.5314208214752236, -0.4730970538444017, 1.7651600105594589, -0.53165658367081026, 1.8871228460707368, -0.074259463043994334, 2.2002632375802866},
       {0.35604171549287278, 0.90364058288949412}},
  };
  for (const Case &c : cases) {
    HodoResult fit = run_hodograph(c.hole, c.b, c.ref, 0);
    ASSERT_EQ(fit.rc, 0) << c.name;
    ASSERT_FALSE(fit.polys.empty()) << c.name;
    double x0, y0, x1, y1;
    bounds(c.hole, &x0, &y0, &x1, &y1);
    ClipperLib::Paths holePaths = paths_of({c.hole});
    int inside = 0, wrong = 0;
    for (int ix = 0; ix <= 60 && wrong < 3; ix++) {
      for (int iy = 0; iy <= 60 && wrong < 3; iy++) {
        double px = x0 + (x1 - x0) * ix / 60.0, py = y0 + (y1 - y0) * iy / 60.0;
        if (distance_to_boundaries(px, py, fit.polys) < 0.02) continue;
        bool bRegion = false;
        for (const Points &r : fit.polys) bRegion = bRegion || inside_polygon(px, py, r);
        Points moved = translated(c.b, px - c.ref[0], py - c.ref[1]);
        bool bFits = clipper_paths_area(clipper_op(ClipperLib::ctDifference, paths_of({moved}),
                                                   holePaths)) < 1e-9;
        inside += bFits;
        if (bRegion != bFits) {
          wrong++;
          ADD_FAILURE() << c.name << ": at (" << px << ", " << py << ") the inner fit says "
                        << (bRegion ? "inside" : "outside") << ", Clipper the opposite";
        }
      }
    }
    EXPECT_GT(inside, 20) << c.name;
  }
}

}  // namespace
