// Laying and lifting entries of the run's placement, marker lengths and score, the reference
// values, and the run state's release and queries.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/proximity_growth.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_choice.h"
#include "validation_fixtures.h"

namespace {

using plazfix::rect;

// The tests drive the engine through its globals, so SetUp gives layer, pattern, surface and
// lengths a known start, and TearDown undoes what the tests change further on. A test that sets
// another global has to restore it itself.
class RunLaying : public ::testing::Test {
 protected:
  void SetUp() override {
    layer_type = 0;
    surface_pattern = 0;
    g_surface_width = 1500.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 2000.0, 1500.0, 2000.0 * 1500.0};
    g_max_stencil_area = 0.0;
    g_cur_length = g_cur_length2 = 0.0;
  }
  // The placement and the run state go first, while the stencil table they were laid from still
  // exists; the table follows last. This also runs after a failed assertion, so it resets globals
  // that a test may have left half set.
  void TearDown() override {
    plaz_free(&plaz);
    free_run_state();
    layer_type = 0;
    surface_pattern = 0;
    g_has_common_strip = 0;
    g_max_group = 1;
    g_piece_count = 0;
    g_proximity_on = 0;
    g_proximity_max_strength = 0.0;
    g_best_length = g_best_length2 = g_best_yield = 0.0;
    proximity_growth_sum = 0.0;
    // Disarms an allocation fault that might still be pending, so that it cannot fire in the next
    // test.
    ne_alloc_fail_after(0, 0);
    free_all_stencils();
  }
  // Allocates the placement for the table and gives its entries their start values.
  void start() {
    // The stencil table must be filled before this call, because the placement is sized for it. A
    // failing ASSERT ends just this helper, not the test that called it.
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  }
  // Returns a copy of the x, y pairs, so a test can compare the outline of one laying with that of
  // a later one that overwrites the array.
  std::vector<double> outline(int32_t e) const {
    return std::vector<double>(plaz.outline[e], plaz.outline[e] + 2 * plaz.outline_count[e]);
  }
  // Zero-initialised so that TearDown can free it in tests that never call start().
  PlacementRec plaz = {};
};

// The placed polygon as the interface hands poses to its caller: the request polygon mirrored
// by the flip (1 about the horizontal, 2 about the vertical line through the first vertex),
// turned counter-clockwise by the angle about the first vertex, then moved by the translation.
std::vector<double> interface_pose(const std::vector<double> &poly, int32_t flip, double angle,
                                   double tx, double ty) {
  std::vector<double> out;
  // Example: with first vertex (10, 10), no flip, no translation and a quarter turn, vertex (30,
  // 12) has dx = 20 and dy = 2 and goes to (10 - 2, 10 + 20) = (8, 30).
  double x0 = poly[0], y0 = poly[1], c = cos(angle), s = sin(angle);
  for (size_t i = 0; i < poly.size(); i += 2) {
    double x = poly[i], y = poly[i + 1];
    // Mirroring has to come before the turn; done after it, the same flip would reverse the sense
    // of the angle.
    if (flip == 1) y = 2.0 * y0 - y;
    if (flip == 2) x = 2.0 * x0 - x;
    double dx = x - x0, dy = y - y0;
    out.push_back(x0 + dx * c - dy * s + tx);
    out.push_back(y0 + dx * s + dy * c + ty);
  }
  return out;
}

// Every vertex of a has a vertex of b within tol, and both have as many.
::testing::AssertionResult same_vertices(const std::vector<double> &a,
                                         const std::vector<double> &b, double tol) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "vertex counts differ";
  // Start vertex and running direction are left out of the comparison, since validation may
  // reverse the polygon. The search goes one way, from a to b, and two vertices of a may match the
  // same vertex of b.
  for (size_t i = 0; i < a.size(); i += 2) {
    bool bFound = false;
    for (size_t j = 0; j < b.size() && !bFound; j += 2)
      bFound = fabs(a[i] - b[j]) <= tol && fabs(a[i + 1] - b[j + 1]) <= tol;
    if (!bFound)
      return ::testing::AssertionFailure() << "no vertex at (" << a[i] << ", " << a[i + 1] << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RunLaying, LaidOutlineFollowsTheInterfacesPoseRule) {
  // A request polygon running counter-clockwise: validation turns it clockwise and keeps its
  // first vertex as the reference point.
  std::vector<double> poly = {10, 10, 30, 12, 35, 25, 20, 35, 8, 24};
  valfix::Request r;
  r.add(poly, 0.0, 3);
  r.prepare();
  // The request state holds pointers into the arrays of r, so r has to stay alive and unchanged
  // while the engine reads them.
  nest_request = NestRequestState{r.aPolys.data(), r.aCounts.data(), r.aRotation.data(),
                                  r.aFlips.data(), r.aTolerance.data(), nullptr, 1,
                                  r.surface_width, 0, 0.0, 0.0, 0, 0, nullptr, nullptr, 0, 0, 1,
                                  2, r.allowed_time, 0.0, nullptr, 0};
  // The globals are reset before validation, because validation fills the stencil table that the
  // checks below and start() rely on.
  reset_engine_globals(0);
  ASSERT_EQ(validate_request(nullptr, nullptr, 0.0, 0.0, 0), VALIDATION_OK);
  ASSERT_EQ(stencil_table[1].ref_x, poly[0]);
  ASSERT_EQ(stencil_table[1].ref_y, poly[1]);
  start();
  const double x = 57.25, y = -13.5;
  for (double degrees : {0.0, 90.0, 180.0, 270.0, 37.0}) {
    for (int32_t flip : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << degrees << " degrees, flip " << flip);
      double a = degrees * M_PI / 180.0;
      // The rule turns about the first vertex where it lies and then translates, while
      // plaz_move_entry takes the target of the reference point. The translation is therefore the
      // difference: 57.25 - 10 = 47.25 in x and -13.5 - 10 = -23.5 in y.
      std::vector<double> rule = interface_pose(poly, flip, a, x - poly[0], y - poly[1]);
      ASSERT_EQ(plaz_move_entry(&plaz, 1, x, y, flip, a, LAY_FROM_STENCIL, 1), 0);
      EXPECT_TRUE(same_vertices(rule, outline(1), 1e-9));
      // Compared without a tolerance: a laying from the stencil starts from the same source
      // coordinates, so repeating it must not let rounding errors build up.
      std::vector<double> once = outline(1);
      ASSERT_EQ(plaz_move_entry(&plaz, 1, x, y, flip, a, LAY_FROM_STENCIL, 1), 0);
      EXPECT_EQ(outline(1), once);  // laid twice at one pose: one outline
      // Moved on from another pose, the copies end where a fresh laying puts them.
      ASSERT_EQ(plaz_move_entry(&plaz, 1, 3.0, 4.0, 3 - flip % 3, 1.0, LAY_FROM_STENCIL, 1), 0);
      // Mode 1 starts from the coordinates as they lie now, not from the stencil, hence the
      // tolerance in the comparison below.
      ASSERT_EQ(plaz_move_entry(&plaz, 1, x, y, flip, a, 1, 1), 0);
      EXPECT_TRUE(same_vertices(rule, outline(1), 1e-9));
    }
  }
  // Five angles, three flips and four moves make 60 layings of one entry, yet it counts as placed
  // once.
  EXPECT_EQ(plaz.placed_count, 1);
}

// A 100 x 100 piece with a 40 x 40 hole, and a 10 x 10 piece.
void frame_and_square() {
  // With 10000 as the largest area the quarter is 2500, so the square (100) counts as a small
  // entry and the frame does not.
  plazfix::table(2);
  plazfix::stencil(1, rect(0, 0, 100, 100), 1, {rect(30, 30, 40, 40)});
  plazfix::stencil(2, rect(0, 0, 10, 10), 1);
  g_max_stencil_area = 10000.0;
}

// Checks the relation from both sides: the frame (entry 1) lists the square in its hole 0, and the
// square (entry 2) names the frame and that hole as its host. After a relation is dissolved the
// frame's member list may stay allocated, but its count must be 0.
void expect_relation(const PlacementRec &p, bool bInside) {
  EXPECT_EQ(p.hole_sitter_count[1], bInside ? 1 : 0);
  EXPECT_EQ(p.host_count[2], bInside ? 1 : 0);
  if (bInside) {
    ASSERT_NE(p.host_list[2], nullptr);
    EXPECT_EQ(p.host_list[2][0], 1);
    EXPECT_EQ(p.host_list[2][1], 0);
    ASSERT_NE(p.hole_members[1], nullptr);
    ASSERT_EQ(p.hole_member_counts[1][0], 1);
    EXPECT_EQ(p.hole_members[1][0][0], 2);
  } else if (p.hole_members[1]) {
    EXPECT_EQ(p.hole_member_counts[1][0], 0);
  }
}

TEST_F(RunLaying, HoleRelationsAreKeptInBothDirections) {
  frame_and_square();
  start();
  // The host first, then the sitter; the sitter first, then the host.
  for (bool bHostFirst : {true, false}) {
    SCOPED_TRACE(bHostFirst);
    int32_t first = bHostFirst ? 1 : 2, second = bHostFirst ? 2 : 1;
    // Row 0 is a filler because entries count from 1. The frame at x = 200 has its hole at 230 ..
    // 270 by 30 .. 70, and the square covers 245 .. 255 by 45 .. 55, well inside it.
    double aPos[3][2] = {{0, 0}, {200, 0}, {245, 45}};  // by entry: frame at 200, square in hole
    ASSERT_EQ(plaz_move_entry(&plaz, first, aPos[first][0], aPos[first][1], 0, 0.0, 2, 1), 0);
    ASSERT_EQ(plaz_move_entry(&plaz, second, aPos[second][0], aPos[second][1], 0, 0.0, 2, 1), 0);
    expect_relation(plaz, true);
    EXPECT_EQ(plaz.hole_number[1], 1);
    EXPECT_EQ(plaz.hole_area[1], 1600.0);
    // Lifting either dissolves the relation on both sides.
    int32_t lifted = bHostFirst ? 1 : 2;
    // The entry laid first is lifted first, so one pass removes the host from under its sitter and
    // the other removes the sitter from its host. 3 - lifted is the remaining entry.
    ASSERT_EQ(plaz_entry_unlink(&plaz, lifted, 1), 0);
    expect_relation(plaz, false);
    EXPECT_EQ(plaz.placed[lifted], 0);
    EXPECT_EQ(plaz.placed_count, 1);
    plaz_entry_unlink(&plaz, 3 - lifted, 1);
    EXPECT_EQ(plaz.placed_count, 0);
  }
  // Overlapping the frame's material, or not placed at all: no relation.
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 200, 0, 0, 0.0, 2, 1), 0);
  // The square now spans 225 .. 235 in x and so crosses the hole's left edge at 230.
  ASSERT_EQ(plaz_move_entry(&plaz, 2, 225, 50, 0, 0.0, 2, 1), 0);
  expect_relation(plaz, false);
  plaz_entry_unlink(&plaz, 2, 1);
  plaz_entry_unlink(&plaz, 1, 1);
  ASSERT_EQ(plaz_move_entry(&plaz, 2, 245, 45, 0, 0.0, 2, 1), 0);
  // The last argument 0 lays the frame without marking it placed, which is why placed_count below
  // is 1, for the square alone.
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 200, 0, 0, 0.0, 2, 0), 0);  // laid, not yet placed
  expect_relation(plaz, true);  // the entry being laid takes part
  plaz_entry_unlink(&plaz, 2, 0);
  expect_relation(plaz, false);
  EXPECT_EQ(plaz.placed[2], 1);  // mode 0 lifts the relations only
  EXPECT_EQ(plaz.placed_count, 1);
}

TEST_F(RunLaying, HoleCopiesFollowThePoseFromEitherStart) {
  frame_and_square();
  start();
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 200, 30, 1, M_PI / 2, 2, 1), 0);
  // Copies the four corners, eight doubles, because the two moves below write to the same array.
  std::vector<double> fresh(plaz.hole_outlines[1][0], plaz.hole_outlines[1][0] + 8);
  // The hole mirrored about y = 0 (through the frame's reference point), turned a quarter
  // counter-clockwise about it and moved to (200, 30): (x, y) goes to (200 + y, 30 + x).
  std::vector<double> hole = rect(30, 30, 40, 40), rule;
  for (size_t i = 0; i < hole.size(); i += 2) {
    // Example: hole corner (70, 30) is mirrored to (70, -30), turned to (30, 70) and moved to
    // (230, 100), which is (200 + y, 30 + x).
    rule.push_back(200 + hole[i + 1]);
    rule.push_back(30 + hole[i]);
  }
  EXPECT_TRUE(same_vertices(rule, fresh, 1e-9));
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 10, 10, 2, 1.0, 2, 1), 0);
  // Mode 1 carries the hole on from the pose just before, so it has to end where the laying from
  // the stencil put it.
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 200, 30, 1, M_PI / 2, 1, 1), 0);
  EXPECT_TRUE(same_vertices(fresh, std::vector<double>(plaz.hole_outlines[1][0],
                                                       plaz.hole_outlines[1][0] + 8),
                            1e-9));
}

// The limit is strict: 10 x 10 = 100 is not below 400 / 4, while 9.99 x 10 = 99.9 is. A composite
// stencil is not counted as small, whatever its area.
TEST_F(RunLaying, SmallEntriesAreBelowAQuarterOfTheLargestArea) {
  struct Case {
    double side;
    int32_t composite;
    int32_t small;
  } aCases[] = {{10.0, 0, 0}, {9.99, 0, 1}, {9.99, 1, 0}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(::testing::Message() << c.side << " composite " << c.composite);
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 0, c.side, 10), 1);
    stencil_table[1].composite = c.composite;
    g_max_stencil_area = 400.0;  // a quarter is exactly the area of the 10 x 10 piece
    start();
    ASSERT_EQ(plaz_move_entry(&plaz, 1, 0, 0, 0, 0.0, 2, 1), 0);
    EXPECT_EQ(plaz.small_placed_count, c.small);
    EXPECT_EQ(plaz.small_placed_area, c.small ? plaz.area[1] : 0.0);
    // Laying an entry that is already placed must not add to the counts or the small area again;
    // otherwise the single unlink below would not bring them back to zero.
    ASSERT_EQ(plaz_move_entry(&plaz, 1, 5, 0, 0, 0.0, 2, 1), 0);  // counted once
    EXPECT_EQ(plaz.placed_count, 1);
    plaz_entry_unlink(&plaz, 1, 1);
    EXPECT_EQ(plaz.small_placed_count, 0);
    EXPECT_EQ(plaz.small_placed_area, 0.0);
    // The placement was allocated for this case's table, so both are dropped before the next case
    // builds new ones.
    plaz_free(&plaz);
    free_all_stencils();
  }
}

// The middle is 1500 / 2 = 750. A piece above it gets 1, one below it -1 and one across it 0;
// touching the middle, as 100 .. 750 does, is not crossing. Roles 1 and 2 override the position:
// 760 .. 800 with role 1 gives -1, and 100 .. 200 with role 2 gives 1.
TEST_F(RunLaying, FoldSideAgainstTheMiddleOfTheWidth) {
  struct Case {
    int32_t layer;
    int32_t role;
    double lo, hi;
    int32_t side;
  } aCases[] = {
      {1, 0, 700, 760, 0},  {1, 0, 760, 800, 1}, {1, 0, 100, 750, -1}, {2, 0, 750, 751, 1},
      {1, 1, 760, 800, -1}, {1, 2, 100, 200, 1}, {0, 0, 760, 800, 7},  // open: left alone
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(::testing::Message() << c.layer << " role " << c.role << " " << c.lo);
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 5, 20, c.hi - c.lo), 1);  // reference point at its bottom
    stencil_table[1].dl_role = c.role;
    layer_type = c.layer;
    start();
    // 7 is a value the cases do not otherwise expect, so the open layer's row can show that the
    // field was not written.
    plaz.fold_side[1] = 7;
    ASSERT_EQ(plaz_move_entry(&plaz, 1, 10, c.lo, 0, 0.0, 2, 1), 0);
    EXPECT_EQ(plaz.fold_side[1], c.side);
    plaz_free(&plaz);
    free_all_stencils();
  }
}

// Makes the first, second, third and so on allocation fail until both layings pass without
// reaching the fault. After each failure the placement must still allow unlinking, copying and
// freeing, with no block left over.
TEST_F(RunLaying, MemoryFailingWhileLayingLeavesAFreeablePlacement) {
  frame_and_square();
  // Counted before start(), so it is the level to return to once the placement is freed; the
  // stencil table is already included.
  int64_t nLive = ne_alloc_live_blocks();
  start();
  for (int64_t nth = 1; nth < 200; nth++) {
    ne_alloc_fail_after(nth, 0);
    int32_t rc = plaz_move_entry(&plaz, 1, 200, 0, 0, 0.0, 2, 1);
    // The second laying is skipped once the first has failed, so rc keeps the code of the
    // allocation that failed.
    if (rc == 0) rc = plaz_move_entry(&plaz, 2, 245, 45, 0, 0.0, 2, 1);
    // The fired flag is read before the fault is disarmed, and the cleanup below then runs with
    // working memory. It also decides the expected code: 99 if an allocation failed, 0 if not.
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    EXPECT_EQ(rc, bFired ? 99 : 0) << nth;
    plaz_entry_unlink(&plaz, 1, 1);
    plaz_entry_unlink(&plaz, 2, 1);
    PlacementRec copy = {};
    // A deep copy walks the lists of the half-laid placement, so a count without its list would
    // show up here. The target is zeroed and gets its own arrays through the ALLOC variant.
    plaz_copy(&copy, &plaz, PLAZ_COPY_ALLOC_DEEP);
    plaz_free(&copy);
    plaz_free(&plaz);
    EXPECT_EQ(ne_alloc_live_blocks(), nLive) << nth;
    // Allocates again before the loop may end, so each further round, and TearDown, finds a fresh
    // placement.
    start();
    if (!bFired) break;
  }
}

// The length is the right end plus the allowance: 10 + 20 + 0.5 = 30.5. Layers 0 and 1 book it in
// the first length and layer 3 in the second. Layer 2 decides by the lowest point: 99.99, the
// middle 100 less 0.01, goes to the second length, 99.98 to the first.
TEST_F(RunLaying, MarkerLengthsByLayerType) {
  const double mid = (0.0 + 200.0) * 0.5 - 0.01;  // the middle less the margin
  struct Case {
    int32_t layer;
    double lowest;
    double length1, length2;
  } aCases[] = {
      {0, 150.0, 30.5, 0.0}, {1, 150.0, 30.5, 0.0},   {2, mid, 0.0, 30.5},
      {2, 99.98, 30.5, 0.0}, {3, 0.0, 0.0, 30.5},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(::testing::Message() << c.layer << " lowest " << c.lowest);
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 0, 20, 10), 1);
    stencil_table[1].allowance_x = 0.5;
    layer_type = c.layer;
    g_surface_width = 200.0;
    g_cur_length = g_cur_length2 = 0.0;
    start();
    ASSERT_EQ(plaz_move_entry(&plaz, 1, 10, c.lowest, 0, 0.0, 2, 1), 0);
    ASSERT_EQ(update_marker_length(&plaz, 1), 0);
    EXPECT_EQ(g_cur_length, c.length1);
    EXPECT_EQ(g_cur_length2, c.length2);
    // At x = 0 the piece ends at 20.5, short of the 30.5 already recorded. One of the two lengths
    // is 0 in each case, so their sum shows the one in use.
    ASSERT_EQ(plaz_move_entry(&plaz, 1, 0, c.lowest, 0, 0.0, 2, 1), 0);
    ASSERT_EQ(update_marker_length(&plaz, 1), 0);  // the lengths only grow
    EXPECT_EQ(g_cur_length + g_cur_length2, 30.5);
    plaz_free(&plaz);
    free_all_stencils();
  }
}

TEST_F(RunLaying, SubstituteOutlineMeasuresTheLength) {
  plazfix::table(1);
  plazfix::stencil(1, rect(0, 0, 20, 10), 1);
  StencilOutlineRec *pSub = (StencilOutlineRec *)ne_malloc(sizeof(StencilOutlineRec));
  init_outline(pSub);
  plazfix::fill_outline(pSub, rect(0, 0, 35, 10));
  // From here on the outline belongs to the stencil table; the test does not free it.
  stencil_table[1].base_contour = pSub;
  start();
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 100, 0, 0, M_PI, 2, 1), 0);  // turned: spans 65 .. 100
  ASSERT_EQ(update_marker_length(&plaz, 1), 0);
  EXPECT_NEAR(g_cur_length, 100.0, 1e-9);
  // Unturned, the substitute reaches 100 + 35 = 135, where the piece's own outline would end at
  // 100 + 20 = 120.
  ASSERT_EQ(plaz_move_entry(&plaz, 1, 100, 0, 0, 0.0, 2, 1), 0);
  ASSERT_EQ(update_marker_length(&plaz, 1), 0);
  EXPECT_EQ(g_cur_length, 135.0);  // not the outline's 120
  double xmin, xmax, ymin, ymax;
  // The extremes come from the piece's own outline: x runs 50 .. 70, not to 85 as the substitute
  // would. Flip 1 mirrors the height downwards from y = 7, giving -3 .. 7.
  ASSERT_EQ(entry_extremes_at(&plaz, 1, 50, 7, 1, 0.0, &xmin, &xmax, &ymin, &ymax), 0);
  EXPECT_EQ(std::vector<double>({xmin, xmax, ymin, ymax}), std::vector<double>({50, 70, -3, 7}));
}

TEST_F(RunLaying, ScoreAndReferenceValues) {
  EXPECT_EQ(adjusted_yield(&g_best_plaz, 81.25), 81.25);  // no proximity constraint
  // A growth sum alone changes nothing while the proximity constraint is off. Once it is on, the
  // score drops by 1.0, which equals 2.0 * 0.5.
  proximity_growth_sum = 2.0;
  EXPECT_EQ(adjusted_yield(&g_best_plaz, 81.25), 81.25);
  g_proximity_on = 1;
  g_proximity_max_strength = 0.5;
  EXPECT_EQ(adjusted_yield(&g_best_plaz, 81.25), 80.25);
  g_best_length = 400.0;
  g_best_length2 = 200.0;
  g_best_yield = 82.0;
  // 250 is the last piece count that keeps the full lengths. From 251 on they are taken at 0.995,
  // so 400 becomes 398 and 200 becomes 199; the reference yield and the abandon score, one below
  // the best yield, do not change.
  for (int32_t pieces : {250, 251}) {
    SCOPED_TRACE(pieces);
    g_piece_count = pieces;
    set_reference_lengths();
    double share = pieces > 250 ? 0.995 : 1.0;
    EXPECT_EQ(g_ref_length, 400.0 * share);
    EXPECT_EQ(g_ref_length2, 200.0 * share);
    EXPECT_EQ(g_ref_yield, 82.0);
    EXPECT_EQ(g_abandon_score, 81.0);
  }
  EXPECT_EQ(current_yield_step(), 0.1);
}

// Starts from a state in which compaction is allowed, then applies one rule at a time and takes it
// back. The check after undo proves that the denial came from that rule and that nothing carries
// over to the next one.
TEST_F(RunLaying, CompactionIsDeniedByEachOfItsRules) {
  plazfix::table(2);
  plazfix::stencil(1, rect(0, 0, 20, 10), 1);
  plazfix::stencil(2, rect(0, 0, 5, 5), 2);
  start();
  ASSERT_EQ(compaction_applicable(&plaz), 1);
  StencilRec *s2 = &stencil_table[2];
  struct Rule {
    const char *name;
    void (*set)(StencilRec *);
    void (*undo)(StencilRec *);
  } aRules[] = {
      {"folded layer", [](StencilRec *) { layer_type = 1; }, [](StencilRec *) { layer_type = 0; }},
      {"pattern", [](StencilRec *) { surface_pattern = 2; },
       [](StencilRec *) { surface_pattern = 0; }},
      {"surface hole", [](StencilRec *) { surface_obstacle_count = 1; },
       [](StencilRec *) { surface_obstacle_count = 0; }},
      {"groups chained",
       [](StencilRec *) {
         // More than one group denies compaction in combination with marker mode 0; the last check
         // of the test shows that the same group count with mode 3 is allowed.
         g_max_group = 2;
         g_marker_combi = 0;
       },
       [](StencilRec *) {
         g_max_group = 1;
         g_marker_combi = 3;
       }},
      {"grain line", [](StencilRec *) { g_grain_line_count = 2; },
       [](StencilRec *) { g_grain_line_count = 0; }},
      {"one fixed piece",
       [](StencilRec *s) {
         // The stencil has two pieces, and a single fixed position is enough to deny.
         s->fixed_positions = (StencilFixedPosition *)ne_calloc(1, sizeof(StencilFixedPosition));
         s->fixed_position_count = 1;
       },
       [](StencilRec *s) {
         ne_free(s->fixed_positions);
         s->fixed_positions = nullptr;
         s->fixed_position_count = 0;
       }},
      {"substitute outline",
       [](StencilRec *s) {
         // The outline is initialised but gets no vertices, so its mere presence must deny.
         s->base_contour = (StencilOutlineRec *)ne_malloc(sizeof(StencilOutlineRec));
         init_outline(s->base_contour);
       },
       [](StencilRec *s) {
         ne_free(s->base_contour);
         s->base_contour = nullptr;
       }},
      {"common strip", [](StencilRec *) { g_has_common_strip = 1; },
       [](StencilRec *) { g_has_common_strip = 0; }},
  };
  for (const Rule &r : aRules) {
    SCOPED_TRACE(r.name);
    r.set(s2);
    EXPECT_EQ(compaction_applicable(&plaz), 0);
    r.undo(s2);
    EXPECT_EQ(compaction_applicable(&plaz), 1);
  }
  g_max_group = 2;
  g_marker_combi = 3;  // groups mixed: allowed
  EXPECT_EQ(compaction_applicable(&plaz), 1);
}

TEST_F(RunLaying, FixingPhaseQueriesAreStaleInANewRequest) {
  // Entries count from 1, so row 0 is a filler. Row 1 is a remembered entry with angle 1.25 and
  // fold 2; row 2 is not valid.
  FixRememberedEntry aRemembered[3] = {{0, 0, 0, 0}, {1.25, 1, 2, 1}, {0, 0, 0, 0}};
  g_fix_remembered = aRemembered;
  g_fix_remembered_count = 2;
  // The state counts as current while this number equals nest_request_number. The queries compare
  // the two, so a new request makes old values stale without anyone clearing them.
  g_fix_request = nest_request_number;
  g_fix_phase = FIX_PHASE_FRONT_STRIPS;
  g_fix_cut_strip = 3;
  g_strip_width = 40.0;
  g_fixed_count = 5;
  double end = -1.0, width = -1.0, angle = 0.0;
  int32_t valid = -1, flip = -1, fold = -1;
  EXPECT_EQ(fix_phase_query(), FIX_PHASE_FRONT_STRIPS);
  EXPECT_EQ(fixed_region_query(&end, &width), 0);
  // Cut strip 3 ends after four strips, counted from 0: (3 + 1) * 40 = 160.
  EXPECT_EQ(end, 160.0);
  EXPECT_EQ(width, 40.0);
  EXPECT_EQ(fixed_count_query(), 5);
  remembered_entry_query(1, &valid, &flip, &angle, &fold);
  EXPECT_EQ(std::vector<double>({(double)valid, (double)flip, angle, (double)fold}),
            std::vector<double>({1, 1, 1.25, 2}));
  remembered_entry_query(2, &valid, &flip, &angle, &fold);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(angle, 1e99);

  // Nothing but the request number changes here; the phase, the counts and the remembered rows
  // keep their old contents, and the queries must still answer as if there were none.
  nest_request_number += 1;  // a new request starts
  EXPECT_EQ(fix_phase_query(), 0);
  EXPECT_EQ(fixed_count_query(), 0);
  EXPECT_EQ(fixed_region_query(&end, &width), 1);
  EXPECT_EQ(end, 0.0);
  EXPECT_EQ(width, 0.0);
  flip = fold = -1;
  for (int32_t e : {1, 2}) {
    remembered_entry_query(e, &valid, &flip, &angle, &fold);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(angle, 1e99);
    EXPECT_EQ(flip, -1);  // left as it was
    EXPECT_EQ(fold, -1);
  }
  g_fix_request = nest_request_number;
  g_fix_phase = FIX_PHASE_BIG_PIECES;
  EXPECT_EQ(fixed_region_query(&end, &width), 1);  // not the strip phase: outputs unchanged
  EXPECT_EQ(end, 0.0);
  plazfix::table(1);
  plazfix::stencil(1, rect(0, 0, 2, 2), 2);
  start();
  // These two flags were set directly, without the controller remembering them, so resetting the
  // phase must leave them fixed.
  plaz.fixed[1] = plaz.fixed[2] = 1;  // fixed by the request, not by the controller
  unfix_all_and_reset_phase(&plaz);
  EXPECT_EQ(plaz.fixed[1] + plaz.fixed[2], 2);
  EXPECT_EQ(fix_phase_query(), 0);
  EXPECT_EQ(g_fix_cut_strip, -1);
  // The array lives on this test's stack, so the global must let go of it before the test returns.
  g_fix_remembered = nullptr;
  g_fix_remembered_count = 0;
  g_fix_request = 0;
}

TEST_F(RunLaying, AutoStatisticsRecordARun) {
  double aScore[2] = {0, 0}, aIncrement[1] = {0.25}, aSum[1] = {0};
  int32_t aUses[2] = {0, 0}, aParamUses[1] = {0};
  // the statistics an earlier request left (its arrays) come back afterwards, not lost
  const AutoStrategyStats saved = g_auto_stats;
  // The statistics work on the caller's arrays. Element 1 of the strategy arrays is the one in
  // use, as the checks on aScore[1] and aUses[1] show.
  g_auto_stats = AutoStrategyStats{1, 1, 2, aScore, aUses, 1, aIncrement, aSum, aParamUses};
  g_run_number = 7;
  auto_strategy_record_run(0);
  auto_strategy_record_run(1);
  // Both calls count as a use, but the increment of 0.25 and the parameter use are booked once,
  // and the score holds the run number 7 once.
  EXPECT_EQ(aScore[1], 7.0);
  EXPECT_EQ(aUses[1], 2);
  EXPECT_EQ(aSum[0], 0.25);
  EXPECT_EQ(aParamUses[0], 1);
  g_auto_stats.active = 0;
  auto_strategy_record_run(0);
  EXPECT_EQ(aUses[1], 2);
  // Restoring also removes the pointers to the local arrays, which would dangle after the test.
  g_auto_stats = saved;
  g_run_number = 0;
}

TEST_F(RunLaying, FreeRunStateClearsEveryPointer) {
  frame_and_square();
  int32_t nWarm = -1;  // the slot table itself is made on first use and kept
  ASSERT_EQ(stat_create(&nWarm), 0);
  stat_free(nWarm);
  // Taken after the slot table exists; otherwise that lasting block would look like a leak at the
  // end.
  int64_t nLive = ne_alloc_live_blocks();
  for (PlacementRec *p : {&g_cur_plaz, &g_run_plaz, &g_best_plaz}) {
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
  }
  ASSERT_EQ(plaz_move_entry(&g_cur_plaz, 1, 200, 0, 0, 0.0, 2, 1), 0);
  // The square goes into the frame's hole so that the placement owns relation lists as well, which
  // the deep copies then duplicate and free_run_state has to release in all three records.
  ASSERT_EQ(plaz_move_entry(&g_cur_plaz, 2, 245, 45, 0, 0.0, 2, 1), 0);
  ASSERT_EQ(plaz_copy(&g_run_plaz, &g_cur_plaz, PLAZ_COPY_DEEP), 0);
  ASSERT_EQ(plaz_copy(&g_best_plaz, &g_run_plaz, PLAZ_COPY_DEEP), 0);
  for (LayingOrderList *o : {&g_cur_order, &g_run_order, &g_best_order, &g_aux_order})
    ASSERT_EQ(laying_order_alloc(o, 2), 0);
  g_group_right_edge = (double *)ne_calloc(2, sizeof(double));
  ASSERT_EQ(stat_create(&g_stat_gain), 0);
  ASSERT_EQ(stat_keep_values(g_stat_gain, 10), 0);
  ASSERT_EQ(free_run_state(), 0);
  const PlacementRec empty = {};
  for (PlacementRec *p : {&g_cur_plaz, &g_run_plaz, &g_best_plaz})
    EXPECT_EQ(memcmp(p, &empty, sizeof empty), 0);
  EXPECT_EQ(g_cur_order.entry, nullptr);
  EXPECT_EQ(g_aux_order.y_choice, nullptr);
  EXPECT_EQ(g_group_right_edge, nullptr);
  // -1 marks that no slot is held, so a later release cannot hit a slot that has since been given
  // to someone else.
  EXPECT_EQ(g_stat_gain, -1);
  EXPECT_EQ(ne_alloc_live_blocks(), nLive);
  EXPECT_EQ(plaz_free(&g_cur_plaz), 0);  // twice is harmless
  EXPECT_EQ(free_run_state(), 0);
}

}  // namespace
