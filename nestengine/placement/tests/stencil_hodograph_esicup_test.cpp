// The stencil hodograph of validated ESICUP stencils at random flips, angles, scales and
// rectangle frames, judged by Clipper; and the pattern point and irregular grid cell.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/star_pieces.h"
#include "nestengine/hodographs/tests/stencil_hodo_oracle.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/pattern_snapping.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/stencil_preparation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

// Returns 0 for every finding and records none, so a test judges validation by its return code
// alone.
int32_t ignore_findings(NestErrorDetails *) { return 0; }

int32_t validate(valfix::Request &r) { return valfix::validate_directly(r, ignore_findings); }

// Ten outlines are validated into the stencil table, then up to twelve random pose pairs of them
// go to the oracle. Both generators have fixed seeds, so a failing trial comes back on the next
// run.
TEST(StencilHodographEsicup, ValidatedStencilsAgreeWithClipper) {
#if VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) GTEST_SKIP() << "no strip-packing instances";
  valfix::Request r;
  std::mt19937 pick(40);
  const int32_t kStencils = 10;
  // Drawn with replacement, so the same outline may be added more than once.
  for (int32_t i = 0; i < kStencils; i++) r.add(outlines[pick() % outlines.size()], 180.0);
  r.allowed_time = 0.0;
  r.surface_width = 5000.0;
  ASSERT_EQ(validate(r), VALIDATION_OK);
  build_stencil_star_decompositions();
  allowance_cache_free();
  std::mt19937 rng(4040);
  std::uniform_real_distribution<double> uAngle(0.0, 2.0 * NEST_PI), uScale(0.7, 1.3);
  int judged = 0;
  // Stops at the first failing trial, so the output stays with one pair.
  for (int trial = 0; trial < 12 && !::testing::Test::HasFailure(); trial++) {
    // Stencils are numbered from 1, hence the added 1; a and b may be the same stencil.
    int32_t a = 1 + (int32_t)(rng() % kStencils), b = 1 + (int32_t)(rng() % kStencils);
    const StencilOutlineRec *pB = stencil_table[b].outlines[STENCIL_KIND_KBF][0][0];
    // A length that grows with stencil b, whatever the sign of its area: an area of 400 gives 20,
    // and so a frame of 1.0 by 0.6 below.
    double size = sqrt(fabs(pB->area));
    shoracle::Pose pa, pb;
    pa.flip = (int32_t)(rng() % 4);
    pa.angle = uAngle(rng);
    pb.flip = (int32_t)(rng() % 4);
    pb.angle = uAngle(rng);
    // Trials 0, 3, 6 and 9 keep scale 1, and 0, 4 and 8 have no frame; only trial 0 has neither. A
    // kept scale draws no number, so changing this condition shifts all later draws.
    pb.scale = trial % 3 == 0 ? 1.0 : uScale(rng);
    double fx = trial % 4 == 0 ? 0.0 : 0.05 * size, fy = trial % 4 == 0 ? 0.0 : 0.03 * size;
    judged += shoracle::check(a, pa, b, pb, fx, fy, rng, 120,
                              "stencils " + std::to_string(a) + " and " + std::to_string(b) +
                                  ", trial " + std::to_string(trial));
  }
  // Twelve trials at 120 each make 1440; more than half must have been judged, or agreement would
  // rest on too few comparisons.
  EXPECT_GT(judged, 12 * 60);
  allowance_cache_free();
  free_engine_data();
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

// Stencil 1 carries two relations and stencil 2 none, over a repeat of 4 by 6 that starts at (1,
// 2).
class PatternPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_globals(0);
    grow_stencil_table(2);
    init_stencil_defaults(1, 2);
    stencil_count = 2;
    g_rapport_x = 4.0;
    g_rapport_y = 6.0;
    g_rapport_offset_x = 1.0;
    g_rapport_offset_y = 2.0;
    StencilRec *s = &stencil_table[1];
    s->ref_x = 0.0;
    s->ref_y = 0.0;
    s->relations = (StencilRelation *)ne_calloc(2, sizeof(StencilRelation));
    s->relation_count = 2;
    s->relations[0].type = 512;
    s->relations[1].type = 8;
    s->relations[1].x = 1.0;
    s->relations[1].y = 0.0;
    // A grid of 3 corners along x and 2 across: corner (i, j) measured 0.1 * (i + j) off.
    g_irregular_pattern = (double **)ne_calloc(2, sizeof(double *));
    // Columns count the outer array, index j; rows count the corners i within each.
    g_irregular_pattern_columns = 2;
    g_irregular_pattern_rows = 3;
    for (int32_t j = 0; j < 2; j++) {
      g_irregular_pattern[j] = (double *)ne_malloc(6 * sizeof(double));
      for (int32_t i = 0; i < 3; i++) {
        // Corner (2, 1) lies at (9.3, 8.3) instead of the regular (9, 8).
        g_irregular_pattern[j][2 * i] = i * 4.0 + 1.0 + 0.1 * (i + j);
        g_irregular_pattern[j][2 * i + 1] = j * 6.0 + 2.0 + 0.1 * (i + j);
      }
    }
  }
  void TearDown() override {
    free_request_constraint_lists();
    // Reset by hand so that the repeat does not reach later tests.
    g_rapport_x = g_rapport_y = g_rapport_offset_x = g_rapport_offset_y = 0.0;
    free_engine_data();
  }
};

TEST_F(PatternPoint, FirstRelationThatIsNotASimultaneousRotation) {
  int32_t r = 7;
  EXPECT_EQ(first_pattern_relation(1, &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(first_pattern_relation(2, &r), 1);  // no relations
  EXPECT_EQ(r, -1);
  // With both relations of type 512 none is left to find, and the index becomes -1 as for a
  // stencil without relations.
  stencil_table[1].relations[1].type = 512;
  EXPECT_EQ(first_pattern_relation(1, &r), 1);
  EXPECT_EQ(r, -1);
}

TEST_F(PatternPoint, IrregularCellOfThePatternPoint) {
  // The relation's point (1, 0) is turned by the angle and added to the position. In the third
  // case it becomes (0, 1), giving (8, 2): 7 / 4 = 1.75 repeats along x, so i is 2, and j is 0.
  // Outside the grid the result is 1, yet i and j still tell the cell.
  struct Case {
    double x, y, angle;
    int32_t rc, i, j;
  } cases[] = {
      {0.0, 2.0, 0.0, 0, 0, 0},          // point (1, 2): corner (0, 0)
      {4.0, 7.0, 0.0, 0, 1, 1},          // (5, 7): 0.5 of a repeat up rounds up
      {8.0, 1.0, NEST_HALF_PI, 0, 2, 0}, // turned: the point (8, 2)
      {12.0, 2.0, 0.0, 1, 3, 0},         // beyond the last row
      {-4.0, 2.0, 0.0, 1, -1, 0},        // before the first
  };
  for (const Case &c : cases) {
    // Start values that no case expects, so an output left unwritten shows up.
    int32_t entry = -2, i = -9, j = -9;
    double point[2];
    EXPECT_EQ(irregular_pattern_cell(1, c.x, c.y, c.angle, &entry, point, &i, &j), c.rc) << c.x;
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(i, c.i) << c.x;
    EXPECT_EQ(j, c.j) << c.x;
  }
  int32_t entry = 0, i = 0, j = 0;
  double point[2];
  EXPECT_EQ(irregular_pattern_cell(2, 0, 0, 0, &entry, point, &i, &j), 1);
  EXPECT_EQ(entry, -1);
}

TEST_F(PatternPoint, PreparationFailsOnContradictingLinks) {
  surface_pattern = 2;
  StencilRec *s = &stencil_table[1];
  // Replaces both relations of the fixture; the count of 2 still holds.
  s->relations[0] = StencilRelation{256, nullptr, 0, 0, 0, 0.0, 0.0, 0.0, -1, 1.0, 1};
  s->relations[1] = StencilRelation{256, nullptr, 0, 0, 1, 0.0, 0.0, 0.0, -1, 1.5, 1};
  EXPECT_EQ(prepare_stencils(), 9);
  s->relations[1].offset = 3.0;  // half the repeat from the first line
  // The list left by the failing run is dropped, pointer and count together, so the second run
  // starts from an empty one.
  ne_free(s->pattern_constraints);
  s->pattern_constraints = nullptr;
  s->pattern_count = 0;
  EXPECT_EQ(prepare_stencils(), 0);
  surface_pattern = 0;
}

}  // namespace
