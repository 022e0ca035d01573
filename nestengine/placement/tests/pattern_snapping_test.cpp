// Snapping a proposed position to the pattern repeat, the grain-line correction and the
// left/right partner position.
#include <gtest/gtest.h>
#include <math.h>
#include <polyclipping/clipper.hpp>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/pattern_links.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/placement/grain_line.h"
#include "nestengine/placement/pattern_snapping.h"
#include "nestengine/placement/request_validation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using valfix::rect;
using valfix::square;

int32_t ignore(NestErrorDetails *) { return 0; }

class Snapping : public ::testing::Test {
 protected:
  PlacementRec plaz{};
  std::vector<double> grain;
  std::vector<std::vector<double>> grid;
  std::vector<double *> gridPtrs;
  void TearDown() override {
    // The grain line and the grid are the test's own: the engine must not free them.
    g_grain_line = nullptr;
    g_grain_line_count = 0;
    g_irregular_pattern = nullptr;
    g_irregular_pattern_rows = g_irregular_pattern_columns = 0;
    plaz_free(&plaz);
    free_engine_data();
    surface_pattern = 0;
    layer_type = 0;
    g_rapport_x = g_rapport_y = g_rapport_offset_x = g_rapport_offset_y = 0.0;
    g_grain_line = nullptr;
    g_grain_line_count = 0;
    g_irregular_pattern = nullptr;
    g_irregular_pattern_rows = g_irregular_pattern_columns = 0;
    g_surface_box = SurfaceBox{};
  }
  void validate(valfix::Request &r) {
    nest_request_number++;
    ASSERT_EQ(valfix::validate_directly(r, ignore, 0), VALIDATION_OK);
    g_surface_box = SurfaceBox{0.0, 0.0, 20000.0, r.surface_width, 20000.0 * r.surface_width};
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  }
  // Stencil k's pattern point at its reference point, tied to the repeat grid.
  static void on_grid(int32_t k) {
    StencilRec *s = &stencil_table[k];
    s->relations = (StencilRelation *)ne_calloc(1, sizeof(StencilRelation));
    s->relation_count = 1;
    s->relations[0] = StencilRelation{1, nullptr, 0, 0, 0, s->ref_x, s->ref_y, 0.0, -1, 0.0, 1};
    s->pattern_constraints = (PatternLink *)ne_calloc(1, sizeof(PatternLink));
    s->pattern_count = 1;
    s->pattern_constraints[0] = PatternLink{1, 0, 2.0, 2.0, 0.0, 0.0};
  }
  void set_grain(std::vector<double> points) {
    grain = std::move(points);
    g_grain_line = grain.data();
    g_grain_line_count = (int32_t)grain.size() / 2;
  }
  // Places stencil k's first entry at (x, y), angle 0, with its outline.
  void place(int32_t k, double x, double y) {
    int32_t e = plaz.stencil_entries[k][0];
    const StencilRec *s = &stencil_table[k];
    const StencilOutlineRec *o = s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    plaz.placed[e] = 1;
    plaz.position[2 * e] = x;
    plaz.position[2 * e + 1] = y;
    plaz.outline[e] = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
    for (int32_t i = 0; i < 2 * o->count; i++) plaz.outline[e][i] = o->pts[i];
    move_polygon(plaz.outline[e], o->count, s->ref_x, s->ref_y, 0.0, x, y, 0.0);
    plaz.outline_count[e] = o->count;
    plaz.area[e] = s->area;
    int32_t ext[4];
    polygon_extreme_vertices(plaz.outline[e], o->count, ext);
    plaz.min_x_vertex[e] = ext[0];
    plaz.max_x_vertex[e] = ext[1];
    plaz.max_y_vertex[e] = ext[2];
    plaz.min_y_vertex[e] = ext[3];
  }
};

// A 5 x 5 stencil whose free positions are the rectangle [20, 100] x [0, 140].
TEST_F(Snapping, StripesSlideLeftOnTheRepeatChecksStayOnTheNearestCorner) {
  struct Case {
    int32_t pattern;
    double x, y, wantX, wantY;
  } aCases[] = {
      {1, 50, 33, 20, 30},  // stripes: y on the repeat, slid to the region's left edge
      {2, 53, 33, 50, 30},  // checks: the nearest corner, no slide
      {2, 55, 35, 60, 40},  // half a period rounds forwards in both directions
      {1, 50, 35, 20, 40},
  };
  for (const Case &c : aCases) {
    valfix::Request r;
    r.add(square(0, 0, 5), 360.0);
    validate(r);
    surface_pattern = c.pattern;
    g_rapport_x = c.pattern == 2 ? 10.0 : 0.0;
    g_rapport_y = 10.0;
    on_grid(1);
    std::vector<double> region = rect(20, 0, 80, 140);
    double *aRegions[1] = {region.data()};
    int32_t aCounts[1] = {4}, aHolesPer[1] = {0};
    double pos[2] = {c.x, c.y}, angle = 0.0;
    int32_t found = -1;
    EXPECT_EQ(snap_stencil_to_pattern(&plaz, 1, aRegions, aCounts, 1, nullptr, nullptr,
                                      aHolesPer, pos, 0, &angle, &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(pos[0], c.wantX, 1e-9) << c.pattern << " " << c.x << " " << c.y;
    EXPECT_NEAR(pos[1], c.wantY, 1e-9) << c.pattern << " " << c.x << " " << c.y;
    EXPECT_EQ(angle, 0.0);
    TearDown();
  }
}

// A hole in the region at the nearest corner sends the stencil to the next one; a stencil
// without a pattern relation is not snapped.
TEST_F(Snapping, HolesOfTheRegionAreNotFreeAndUnrelatedStencilsStay) {
  valfix::Request r;
  r.add(square(0, 0, 5), 360.0);
  r.add(square(0, 0, 5), 360.0);
  validate(r);
  surface_pattern = 2;
  g_rapport_x = g_rapport_y = 10.0;
  on_grid(1);
  std::vector<double> region = rect(20, 0, 80, 140), hole = rect(48, 28, 4, 4);
  double *aRegions[1] = {region.data()};
  double *aHole[1] = {hole.data()};
  double **aHoles[1] = {aHole};
  int32_t aHoleCount[1] = {4};
  int32_t *aHoleCounts[1] = {aHoleCount};
  int32_t aCounts[1] = {4}, aHolesPer[1] = {1};
  double pos[2] = {51, 31}, angle = 0.0;
  int32_t found = -1;
  ASSERT_EQ(snap_stencil_to_pattern(&plaz, 1, aRegions, aCounts, 1, aHoles, aHoleCounts,
                                    aHolesPer, pos, 0, &angle, &found),
            0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(hypot(pos[0] - 51, pos[1] - 31), hypot(9, 1), 1e-9);  // (60, 30) or (50, 40)
  double pos2[2] = {51, 31};
  EXPECT_EQ(snap_stencil_to_pattern(&plaz, 2, aRegions, aCounts, 1, nullptr, nullptr, aHolesPer,
                                    pos2, 0, &angle, &found),
            0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(pos2[0], 51.0);
}

TEST_F(Snapping, AnIrregularGridMovesTheStencilToTheMeasuredCorner) {
  valfix::Request r;
  r.add(square(0, 0, 5), 360.0);
  validate(r);
  surface_pattern = 2;
  g_rapport_x = g_rapport_y = 10.0;
  on_grid(1);
  const int32_t rows = 12, columns = 10;
  for (int32_t j = 0; j < columns; j++) {
    std::vector<double> col;
    for (int32_t i = 0; i < rows; i++) {
      col.push_back(i * 10.0);
      col.push_back(j * 10.0);
    }
    grid.push_back(col);
  }
  grid[3][2 * 5] = 51.5;  // corner (5, 3) measured at (51.5, 29)
  grid[3][2 * 5 + 1] = 29.0;
  for (auto &c : grid) gridPtrs.push_back(c.data());
  g_irregular_pattern = gridPtrs.data();
  g_irregular_pattern_rows = rows;
  g_irregular_pattern_columns = columns;
  std::vector<double> region = rect(0, 0, 200, 140);
  double *aRegions[1] = {region.data()};
  int32_t aCounts[1] = {4}, aHolesPer[1] = {0};
  double pos[2] = {50.4, 30.3}, angle = 0.0;
  int32_t found = -1;
  ASSERT_EQ(snap_stencil_to_pattern(&plaz, 1, aRegions, aCounts, 1, nullptr, nullptr, aHolesPer,
                                    pos, 0, &angle, &found),
            0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(pos[0], 51.5, 1e-9);
  EXPECT_NEAR(pos[1], 29.0, 1e-9);
}

TEST(GrainAngle, LengthWeightedMeanOfTheSegmentsUnderTheRange) {
  std::vector<double> g = {0, 0, 100, 0, 200, 100, 300, 0, 1e20, 0};
  g_grain_line = g.data();
  g_grain_line_count = 5;
  struct Case {
    double x1, x2, angle;
  } aCases[] = {{10, 50, 0.0},
                {150, 190, M_PI / 4},
                {50, 150, M_PI / 8},
                {250, 280, -M_PI / 4},  // falling: a small negative turn, not 7pi/4
                {150, 250, 0.0}};
  for (const Case &c : aCases) {
    double a = -9.0;
    mean_grain_angle(c.x1, c.x2, &a);
    EXPECT_NEAR(a, c.angle, 1e-12) << c.x1 << " " << c.x2;
  }
  g_grain_line_count = 0;
  double a = -9.0;
  mean_grain_angle(10, 50, &a);
  EXPECT_EQ(a, 0.0);
  g_grain_line = nullptr;
}

TEST_F(Snapping, PartnerPositionMirrorsTheTopEdgeAndIsUndefinedOnOpenFabric) {
  valfix::Request r;
  r.add(square(0, 0, 10), 360.0);
  r.add(square(0, 0, 10), 360.0);
  validate(r);
  stencil_table[1].lr_partner = 2;
  stencil_table[1].lr_role = 1;
  double surface[4] = {0, 0, 20000, 150};
  double out[2] = {-1, -1};
  layer_type = 0;
  EXPECT_EQ(lr_partner_position(1, surface, 20, 10, 0, 0.0, out, 0, 0.0), 1);
  EXPECT_EQ(out[0], -1.0);
  EXPECT_EQ(out[1], -1.0);
  layer_type = 1;
  EXPECT_EQ(lr_partner_position(1, surface, 20, 10, 0, 0.0, out, 0, 0.0), 0);
  EXPECT_NEAR(out[0], 20.0, 1e-12);
  EXPECT_NEAR(out[1] + 10.0, 150.0 - 20.0, 1e-12);  // partner's top = W - own top
}

ClipperLib::Path clip_path(const double *p, int32_t n) {
  ClipperLib::Path out;
  for (int32_t i = 0; i < n; i++)
    out.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[2 * i] * 1e6),
                                       (ClipperLib::cInt)llround(p[2 * i + 1] * 1e6)));
  return out;
}
double common_area(const double *a, int32_t na, const double *b, int32_t nb) {
  ClipperLib::Clipper c;
  c.AddPath(clip_path(a, na), ClipperLib::ptSubject, true);
  c.AddPath(clip_path(b, nb), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  for (const auto &p : out) area += fabs(ClipperLib::Area(p));
  return area * 1e-12;
}

// A 20 x 10 stencil proposed between a placed stencil and a surface hole under a grain line
// rising at 1 in 10: it turns by the grain angle, overlaps neither, and stays in the band.
TEST_F(Snapping, TheGrainLineTurnsTheStencilClearOfEverything) {
  valfix::Request r;
  r.add(rect(0, 0, 20, 10), 360.0);
  r.add(rect(0, 0, 30, 30), 360.0);
  r.aHoles = {rect(60, 0, 10, 40)};
  validate(r);
  set_grain({0, 0, 20000, 2000});
  place(2, 100, 0);
  for (double y0 : {0.0, 20.0, 60.0}) {
    double pos[2] = {75.0, y0}, angle = 0.0;
    int32_t found = 0;
    ASSERT_EQ(follow_grain_line(&plaz, 1, pos, &angle, &found), 0) << y0;
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(angle, atan(0.1), 1e-9);
    std::vector<double> q = rect(0, 0, 20, 10);
    move_polygon(q.data(), 4, 0, 0, 0.0, pos[0], pos[1], angle);
    const StencilOutlineRec *ob = &surface_obstacles[0].outline;
    EXPECT_LT(common_area(q.data(), 4, ob->pts, ob->count), 1e-6) << y0;
    int32_t e = plaz.stencil_entries[2][0];
    EXPECT_LT(common_area(q.data(), 4, plaz.outline[e], 4), 1e-6) << y0;
    EXPECT_GT(polygon_min_y(q.data(), 4), -1e-6);
    EXPECT_LT(polygon_max_y(q.data(), 4), 150.0 + 1e-6);
  }
}

// Nothing legal (taller than the surface): the search ends with 1 and writes nothing. A pair
// leader on folded fabric keeps its top at or below the middle.
TEST_F(Snapping, GrainSearchGivesUpAndPairLeadersStayInTheLowerHalf) {
  valfix::Request r;
  r.add(rect(0, 0, 10, 200), 360.0);
  r.add(rect(0, 0, 20, 10), 360.0);
  r.layer_type = 1;
  validate(r);
  double pos[2] = {50.0, 0.0}, angle = 0.0;
  int32_t found = -1;
  EXPECT_EQ(follow_grain_line(&plaz, 1, pos, &angle, &found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(pos[0], 50.0);
  EXPECT_EQ(pos[1], 0.0);
  set_grain({0, 0, 20000, 0});
  plaz.dl_role[plaz.stencil_entries[2][0]] = PLAZ_ROLE_UPPER;
  ASSERT_EQ(is_pair_leader(&plaz, 2), 1);
  double pos2[2] = {50.0, 50.0};
  ASSERT_EQ(follow_grain_line(&plaz, 2, pos2, &angle, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(pos2[1] + 10.0, 75.0, 1e-6);  // moved up into contact with the middle
}

// Under a grain line rising at 1 in 10 a snapped stencil turns about its pattern point; the
// nearest corner lies under a surface hole, so the turned stencil takes another one.
TEST_F(Snapping, TurnedSnapCandidatesKeepClearOfSurfaceHoles) {
  for (bool bHole : {false, true}) {
    valfix::Request r;
    r.add(square(0, 0, 5), 360.0);
    if (bHole) r.aHoles = {rect(47, 27, 9, 9)};
    validate(r);
    surface_pattern = 2;
    g_rapport_x = g_rapport_y = 10.0;
    on_grid(1);
    set_grain({0, 0, 20000, 2000});
    std::vector<double> region = rect(0, 0, 200, 140);
    double *aRegions[1] = {region.data()};
    int32_t aCounts[1] = {4}, aHolesPer[1] = {0};
    double pos[2] = {50.0, 30.0}, angle = 0.0;
    int32_t found = -1;
    ASSERT_EQ(snap_stencil_to_pattern(&plaz, 1, aRegions, aCounts, 1, nullptr, nullptr,
                                      aHolesPer, pos, 0, &angle, &found),
              0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(angle, atan(0.1), 1e-9);
    if (!bHole) {
      EXPECT_NEAR(pos[0], 50.0, 1e-9);  // the pattern point is the reference point
      EXPECT_NEAR(pos[1], 30.0, 1e-9);
    } else {
      EXPECT_GT(hypot(pos[0] - 50.0, pos[1] - 30.0), 9.0);
      std::vector<double> q = square(0, 0, 5);
      move_polygon(q.data(), 4, 0, 0, 0.0, pos[0], pos[1], angle);
      const StencilOutlineRec *ob = &surface_obstacles[0].outline;
      EXPECT_LT(common_area(q.data(), 4, ob->pts, ob->count), 1e-6);
    }
    TearDown();
  }
}

// A left/right stencil on folded fabric whose partner's mirrored place is taken by a surface
// hole: with the partner priority the partner is carried and the stencil moves until both are
// clear; without it the partner's place is not looked at.
TEST_F(Snapping, TheCarriedPartnerMustFindRoomToo) {
  for (int32_t mode : {1, 2}) {
    valfix::Request r;
    r.add(rect(0, 0, 20, 10), 360.0);
    r.add(rect(0, 0, 20, 10), 360.0);
    r.aHoles = {rect(45, 110, 30, 30)};
    r.layer_type = 1;
    validate(r);
    stencil_table[1].lr_role = 1;
    stencil_table[1].lr_partner = 2;
    stencil_table[2].lr_role = 2;
    stencil_table[2].lr_partner = 1;
    set_grain({0, 0, 20000, 0});
    grain_partner_mode = mode;
    double pos[2] = {50.0, 5.0}, angle = 0.0;
    int32_t found = 0;
    ASSERT_EQ(follow_grain_line(&plaz, 1, pos, &angle, &found), 0) << mode;
    double surface[4] = {0, 0, 20000, 150}, partner[2];
    ASSERT_EQ(lr_partner_position(1, surface, pos[0], pos[1], 0, angle, partner, 0, 0.0), 0);
    std::vector<double> q = rect(partner[0], partner[1], 20, 10);
    const StencilOutlineRec *ob = &surface_obstacles[0].outline;
    double common = common_area(q.data(), 4, ob->pts, ob->count);
    if (mode == 1) EXPECT_LT(common, 1e-6);
    else EXPECT_NEAR(pos[0], 0.0, 1e-9);  // slid along the grain to the edge, partner unseen
    grain_partner_mode = 2;
    TearDown();
  }
}

}  // namespace
