// Request validation and constraint translation: a table of requests, each run through
// textile_nesting_api in validation-only mode for its findings and result, and through the
// validation itself for the stencils and run state it leaves; vertex targets and reductions;
// and random and corrupted constraint records.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/placement/constraint_translation.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using valfix::Finding;
using valfix::Request;
using valfix::rect;
using valfix::square;

// record appends to this list and the tests read it. It is shared by the whole suite, so a test
// that runs a request twice has to clear it between the runs, or the second comparison would also
// see the findings of the first.
std::vector<Finding> gFindings;

// Passed to the engine as its error callback. It copies the finding out of pDetails during the
// call, so the tests hold no pointer to the engine's details afterwards, and it returns 0 for
// findings of every level.
int32_t record(NestErrorDetails *pDetails) {
  gFindings.push_back(valfix::finding_of(pDetails));
  return 0;
}

// The request's validation alone, leaving the stencil table for inspection (free_engine_data
// releases it).
int32_t validate_directly(Request &r, int32_t adaption = 1) {
  // With adaption 1 long outlines are reduced to the vertex target; with 0 they keep their
  // vertices, which the test of long outlines uses as its control.
  return valfix::validate_directly(r, record, adaption);
}

// k counts from 1, as stencil_table does here: polygon 0 of the request is stencil 1, named
// "POLYGON0". The checks below therefore use stencil numbers, while the constraint records and the
// findings use polygon indices one lower.
const StencilOutlineRec *first_outline(int32_t k) {
  return stencil_table[k].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
}

// Copies the x, y pairs, 2 * count doubles, into a vector, so that a whole outline can be compared
// in one expectation and the copy outlives free_engine_data.
std::vector<double> outline_points(int32_t k) {
  const StencilOutlineRec *p = first_outline(k);
  return std::vector<double>(p->pts, p->pts + 2 * p->count);
}

// Checks that stencil k has exactly one rotation interval, in radians, and the rotation scheme the
// engine derives from it. A failed ASSERT leaves this helper but not its caller; the message
// carries k, since the line number is the same for every call.
void expect_range(int32_t k, double lo, double hi, double step, int32_t scheme) {
  const IntervalList &r = stencil_table[k].rot_intervals;
  ASSERT_EQ(r.count, 1) << k;
  EXPECT_NEAR(r.lower[0], lo, 1e-12) << k;
  EXPECT_NEAR(r.upper[0], hi, 1e-12) << k;
  EXPECT_NEAR(r.step[0], step, 1e-12) << k;
  EXPECT_EQ(intervals_classify(&stencil_table[k]), scheme) << k;
}

// Nonzero when (x, y) lies inside surface obstacle i.
int32_t inside_obstacle(int32_t i, double x, double y) {
  // Obstacles count from 0, unlike the stencils.
  const StencilOutlineRec &o = surface_obstacles[i].outline;
  return point_in_polygon(x, y, o.pts, o.count, NEST_NO_BOUNDARY, nullptr);
}

// One row of the table. TableOfRequests builds the request once and runs it twice, through the API
// and through the validation alone; both runs must give the same findings, and check looks at what
// the second one leaves.
struct Case {
  const char *name;
  std::function<void(Request &)> build;
  int32_t api_result;
  // Code, level and arguments in the order reported. Level 9 alone does not mean a refused
  // request: a constraint can be skipped with level 9 while api_result stays 0, as with code 102.
  std::vector<Finding> findings;
  // Runs before free_engine_data and while the request still exists, so it may read the engine's
  // globals and the host's records. Its ASSERTs leave the function object alone, not the test.
  std::function<void()> check;  // on the stencils and run state, may be empty
};

// Four polygons: two squares, and an L with its mirror image about a horizontal line, as a
// left and a right piece are.
void four_pieces(Request &r, double rotation = 360.0) {
  // The default rotation of 360 fixes a polygon at angle 0, which the constraints that refuse
  // rotatable members need. Cases about rotation pass 90 or overwrite aRotation afterwards. The
  // polygons become stencils 1 to 4.
  r.add(square(0, 0, 2), rotation);
  r.add(square(5, 0, 2), rotation);
  r.add({10, 0, 10, 4, 11, 4, 11, 1, 13, 1, 13, 0}, rotation);   // foot at the bottom
  // The mirror image of the L above: x moves by 10 and y becomes 4 - y, so (13, 1) becomes (23,
  // 3). Both lists run clockwise from their lower left corner, so equal indices are not mirror
  // images of each other.
  r.add({20, 0, 20, 4, 23, 4, 23, 3, 21, 3, 21, 0}, rotation);   // foot at the top
}

const double kPi = M_PI;

std::vector<Case> validation_cases() {
  return {
      {"counter-clockwise polygon is reversed keeping its first vertex",
       [](Request &r) { r.add({1, 1, 3, 1, 3, 2, 1, 2}); }, 0, {},
       [] {
         // The first vertex (1, 1) stays in front and the other three change order. Were the whole
         // list turned round, the reference point would move to another corner.
         EXPECT_EQ(outline_points(1), (std::vector<double>{1, 1, 1, 2, 3, 2, 3, 1}));
         EXPECT_DOUBLE_EQ(stencil_table[1].area, 2.0);
         // The reference point is the caller's first vertex, which is why the reversal has to keep
         // it.
         EXPECT_EQ(stencil_table[1].ref_x, 1.0);
         EXPECT_EQ(stencil_table[1].ref_y, 1.0);
         EXPECT_EQ(stencil_table[1].copies, 1);
         EXPECT_STREQ(stencil_table[1].name, "POLYGON0");
       }},
      {"repeated vertices and zero-area spikes are dropped first and noted",
       [](Request &r) {
         r.add(square(0, 0, 2));
         // The corner (0, 2) three times, and a spike out along the top edge and back.
         r.add({5, 0, 5, 2, 5, 2, 5, 2, 6, 2, 8, 2, 6, 2, 7, 2, 7, 0});
       },
       0, {{156, 1, "1 4"}},
       [] {
         // Nine vertices become five: two of the three (5, 2), the spike's tip (8, 2) and the
         // second (6, 2) go, which are the 4 in the finding "1 4". The first (6, 2) stays although
         // it lies on a straight edge.
         EXPECT_EQ(outline_points(2), (std::vector<double>{5, 0, 5, 2, 6, 2, 7, 2, 7, 0}));
         EXPECT_DOUBLE_EQ(stencil_table[2].area, 4.0);
       }},
      {"a two-vertex piece is refused before anything runs on it",
       [](Request &r) {
         r.add(square(0, 0, 2));
         r.add({5, 0, 7, 1});
       },
       1, {{157, 9, "1"}}, nullptr},
      {"a piece of collinear vertices has no area and is refused",
       [](Request &r) { r.add({0, 0, 1, 0, 3, 0, 2, 0}); }, 1, {{157, 9, "0"}}, nullptr},
      {"a piece of one repeated point is refused",
       [](Request &r) { r.add({4, 4, 4, 4, 4, 4}); }, 1, {{157, 9, "0"}}, nullptr},
      {"a crossing is repaired and reported as corrected",
       [](Request &r) { r.add({0, 0, 0, 2, 2, 0, 2, 2}); }, 0, {{101, 5, "0 1 3"}}, nullptr},
      {"a contact point is moved apart and noted",
       [](Request &r) { r.add({0, 0, 0, 4, 4, 4, 4, 0, 3, 0, 2, 4, 1, 0}); }, 0,
       {{99, 1, "0 1 5"}}, nullptr},
      {"rotation arguments: step, continuous, fixed, none",
       [](Request &r) {
         // A positive angle is a step, a negative one a fixed angle, 360 means no rotation and 0
         // any angle. The arguments are in degrees and the table holds radians.
         r.add(square(0, 0, 1), 90.0);
         r.add(square(2, 0, 1), -90.0);
         r.add(square(4, 0, 1), 360.0);
         r.add(square(6, 0, 1), 0.0);
         r.add(square(8, 0, 1), 180.0, -2, 2.0);
       },
       0, {},
       [] {
         expect_range(1, 0, 2 * kPi, kPi / 2, ROTATION_QUARTER_TURNS);
         // A fixed angle is an interval of no width: -90 gives pi/2 at both ends with step 0.
         expect_range(2, kPi / 2, kPi / 2, 0, ROTATION_FIXED_ANGLE);
         expect_range(3, 0, 0, 0, ROTATION_NONE);
         // Step 0 over the full turn means continuous rotation; the same step with equal ends
         // means a single angle.
         expect_range(4, 0, 2 * kPi, 0, ROTATION_FREE_FROM_0);
         expect_range(5, 0, 2 * kPi, kPi, ROTATION_HALF_TURNS);
         // The stencil keeps the sign of the flip argument.
         EXPECT_EQ(stencil_table[5].flip, -2);
         EXPECT_NEAR(stencil_table[5].rot_tolerance, 2.0 * kPi / 180, 1e-15);
       }},
      {"placement groups raise the largest group and give the second group",
       [](Request &r) {
         for (int i = 0; i < 3; i++) r.add(square(3.0 * i, 0, 1));
         // A group of 0 stands for none given: the third polygon must end in group 1 while the
         // largest becomes 4.
         r.aGroups = {1, 4, 0};
         r.combi = 0;
       },
       0, {},
       [] {
         EXPECT_EQ(g_max_group, 4);
         EXPECT_EQ(*stencil_table[2].group, 4);
         EXPECT_EQ(stencil_table[2].group_flag, 4);
         EXPECT_EQ(stencil_table[3].group_flag, 1);  // group 0: the default stays
         // Chain stays in force because there is more than one group. In the cases further down,
         // with no groups given, the same value becomes 3.
         EXPECT_EQ(g_marker_combi, 0);
       }},
      {"the largest group starts again at every request",
       [](Request &r) { r.add(square(0, 0, 1)); }, 0, {}, [] { EXPECT_EQ(g_max_group, 1); }},
      {"a surface without width is refused, the y repeat reported beside it",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.surface_width = 0.0;
       },
       1, {{131, 9, "0"}, {133, 5, "0"}}, nullptr},
      {"a negative x repeat becomes 1 and the request goes on",
       [](Request &r) {
         r.add(square(0, 0, 1));
         // Pattern 2 repeats in x and y and pattern 1 in y alone, so a negative x repeat can be
         // tested with pattern 2 but not with 1.
         r.surface_pattern = 2;
         r.x_rapport = -2.0;
         r.y_rapport = 3.0;
       },
       0, {{132, 5, "-2"}},
       [] {
         EXPECT_EQ(g_rapport_x, 1.0);
         EXPECT_EQ(g_rapport_y, 3.0);
         EXPECT_EQ(surface_pattern, 2);
       }},
      {"a y repeat not below the width becomes 1",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.surface_width = 148.0;
         r.surface_pattern = 1;
         r.y_rapport = 150.0;
         r.x_rapport = 5.0;
       },
       0, {{133, 5, "150"}},
       [] {
         // 150 is not below the width of 148, so 1 takes its place. The next case has a width of
         // 0.5, where 1 would not fit either.
         EXPECT_EQ(g_rapport_y, 1.0);
         EXPECT_EQ(g_rapport_x, 0.0);  // stripes repeat in y only
         EXPECT_EQ(current_surface_width, 148.0);
       }},
      {"on a narrow surface the y repeat becomes the width",
       [](Request &r) {
         // A side of 0.25 lets the piece fit the width of 0.5, so that the repeat is the sole
         // finding.
         r.add(square(0, 0, 0.25));
         r.surface_width = 0.5;
         r.surface_pattern = 1;
         r.y_rapport = 150.0;
       },
       0, {{133, 5, "150"}}, [] { EXPECT_EQ(g_rapport_y, 0.5); }},
      {"offsets are reduced into the repeat",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.surface_pattern = 2;
         r.x_rapport = 2.0;
         r.y_rapport = 3.0;
         r.x_offset = -0.5;
         r.y_offset = 7.0;
       },
       0, {},
       [] {
         // The offsets move by whole repeats: -0.5 + 2 = 1.5, and 7 - 2 * 3 = 1.
         EXPECT_DOUBLE_EQ(g_rapport_offset_x, 1.5);
         EXPECT_DOUBLE_EQ(g_rapport_offset_y, 1.0);
       }},
      {"without a pattern there are no repeats and no offsets",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.x_rapport = 2.0;
         r.x_offset = 0.5;
       },
       0, {},
       [] {
         EXPECT_EQ(g_rapport_x, 0.0);
         EXPECT_EQ(g_rapport_y, 0.0);
         // The x offset stays as the host gave it although the x repeat was cleared.
         EXPECT_DOUBLE_EQ(g_rapport_offset_x, 0.5);
         EXPECT_EQ(g_rapport_offset_y, 0.0);  // no y repeat: no offset
       }},
      {"unknown pattern, layer and combination values are corrected",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.surface_pattern = 7;
         r.layer_type = 3;
         r.combi = 9;
         r.length_option = 1;
       },
       0, {{134, 5, "7"}, {135, 5, "3"}, {138, 5, "9"}},
       [] {
         EXPECT_EQ(surface_pattern, 0);
         EXPECT_EQ(layer_type, 0);
         EXPECT_EQ(g_marker_combi, 3);
         // A length_option of 1 gives 0 here, and the default request gives 1 in the case of the
         // time and yield limits.
         EXPECT_EQ(g_length_max_of_layers, 0);
       }},
      {"chain without groups becomes mix", [](Request &r) {
         r.add(square(0, 0, 1));
         r.combi = 0;
       },
       0, {{136, 5, ""}}, [] { EXPECT_EQ(g_marker_combi, 3); }},
      {"gear without groups becomes mix", [](Request &r) {
         r.add(square(0, 0, 1));
         r.combi = 1;
       },
       0, {{137, 5, ""}}, [] { EXPECT_EQ(g_marker_combi, 3); }},
      {"time and yield limits in seconds",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.allowed_time = 0.0;
         r.termination_yield = -500.0;
       },
       0, {},
       [] {
         // An allowed time of 0 is not taken as it stands: the limit becomes 15 seconds.
         EXPECT_EQ(nest_time_limit, 15.0);
         EXPECT_EQ(nest_stop_yield, 101.0);
         // A negative termination yield is a length: -500 sets both targets to 500, and the stop
         // yield gets a fixed value in place of the argument.
         EXPECT_EQ(nest_target_length[0], 500.0);
         EXPECT_EQ(nest_target_length[1], 500.0);
         EXPECT_EQ(g_length_max_of_layers, 1);
       }},
      {"a product type sets the configuration code", [](Request &r) {
         r.add(square(0, 0, 1));
         r.product_type = 1;
         r.product_pieces = 3;
       },
       0, {}, [] {
         EXPECT_STREQ(g_config_code, "HHL");
         EXPECT_EQ(g_product_pieces, 3);
       }},
      {"an unknown product type gives the neutral code, not the one before", [](Request &r) {
         r.add(square(0, 0, 1));
         // The row before left "HHL" in the global code, so this one fails if an unknown type
         // leaves the code untouched. The order of the two rows matters.
         r.product_type = 14;
       },
       0, {}, [] { EXPECT_STREQ(g_config_code, "XXX"); }},
      {"holes: turned clockwise, unbounded marked, crossing repaired, long ones reduced",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.aHoles.push_back({10, 10, 12, 10, 12, 12, 10, 12});            // counter-clockwise
         // An x of -1e20 marks a hole without a left end. The check expects the unbounded flag for
         // this hole and not for the one before it.
         r.aHoles.push_back({-1e20, 0, -1e20, 5, 0, 5, 0, 0});
         r.aHoles.push_back({20, 0, 20, 2, 22, 0, 22, 2});                // a bow tie
         std::vector<double> circle;
         // 150 vertices clockwise on a circle of radius 10 about (50, 50), enough to be reduced;
         // the check allows at most 100.
         for (int i = 0; i < 150; i++)
           circle.insert(circle.end(), {50 + 10 * cos(-2 * kPi * i / 150),
                                        50 + 10 * sin(-2 * kPi * i / 150)});
         r.aHoles.push_back(circle);
         r.aHoles.push_back({100, 0, 100, 4, 104, 4, 104, 0, 102, 4, 101, 0});  // a contact
       },
       0, {{151, 5, "2 1 3"}, {149, 1, "4 1 4"}},
       [] {
         // The repaired bow tie is still one obstacle, so the indices below match the order in
         // aHoles.
         ASSERT_EQ(surface_obstacle_count, 5);
         const StencilOutlineRec &h = surface_obstacles[0].outline;
         EXPECT_EQ(std::vector<double>(h.pts, h.pts + 8),
                   (std::vector<double>{10, 10, 10, 12, 12, 12, 12, 10}));
         EXPECT_DOUBLE_EQ(h.area, 4.0);
         // The 0 is a vertex index and not a coordinate: vertex 0, at (10, 10), has the smallest x
         // of the square, which is 10.
         EXPECT_EQ(h.extra[0], 0);  // min x
         EXPECT_NE(inside_obstacle(0, h.inner_x, h.inner_y), 0);
         EXPECT_EQ(surface_obstacles[0].unbounded, 0);
         EXPECT_EQ(surface_obstacles[1].unbounded, 1);
         EXPECT_LE(surface_obstacles[3].outline.count, 100);
         // Stored outlines are clockwise with a positive area, so a reduction that turned the hole
         // round would show here.
         EXPECT_GE(surface_obstacles[3].outline.area, 0.0);
         // The edge nearest to (50, 60) has its middle at 10 * cos(pi / 150), about 9.998, from
         // the centre. The point at 9.9 lies inside the original circle and must stay inside the
         // reduced outline, while a reduction that cut corners off could lose it.
         EXPECT_NE(inside_obstacle(3, 50, 59.9), 0);  // reduced by enlarging only
       }},
      // ---- constraints ----
      {"simultaneous rotation: every member names the others; a second group is refused",
       [](Request &r) {
         four_pieces(r, 90.0);
         r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({0, 1, 2}), 3});
         // Polygon 2 already belongs to the first group, so this record yields finding "1 2":
         // constraint 1, polygon 2. Polygon 3 is new and is still entered.
         r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({3, 2}), 2});
       },
       0, {{103, 1, "1 2"}},
       [] {
         for (int32_t k = 1; k <= 3; k++) {
           ASSERT_EQ(stencil_table[k].relation_count, 2) << k;
           for (int32_t i = 0; i < 2; i++) {
             const StencilRelation &e = stencil_table[k].relations[i];
             EXPECT_EQ(e.type, 512);
             EXPECT_EQ(e.group, -1);
             EXPECT_EQ(e.enabled, 1);
             // The name is stored beside the number and must belong to the stencil that the number
             // points to.
             EXPECT_STREQ(e.partner_name, stencil_table[e.partner].name);
           }
         }
         EXPECT_EQ(stencil_table[1].relations[0].partner, 2);
         EXPECT_EQ(stencil_table[1].relations[1].partner, 3);
         EXPECT_EQ(stencil_table[3].relations[0].partner, 1);
         ASSERT_EQ(stencil_table[4].relation_count, 1);  // 4 joins; 3 was taken already
         // The relation goes one way: stencil 4 names 3, while the loop above found that 3 still
         // has just its two earlier partners.
         EXPECT_EQ(stencil_table[4].relations[0].partner, 3);
       }},
      {"simultaneous rotation skips a member whose rotation differs",
       [](Request &r) {
         four_pieces(r, 90.0);
         r.aRotation[1] = 180.0;
         r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({0, 1}), 2});
       },
       0, {{102, 9, "0 1"}},
       [] {
         // The skipped polygon gets no entry, yet the other member keeps the one that names it. A
         // relation_count of 1 therefore does not prove that the partner knows of the relation.
         EXPECT_EQ(stencil_table[1].relation_count, 1);
         EXPECT_EQ(stencil_table[2].relation_count, 0);
       }},
      {"variants: the base lists them, each variant its base",
       [](Request &r) {
         four_pieces(r);
         // The base is polygon 0 and its variants are 1 and 2. The engine's lists below hold
         // stencil numbers, hence 1 for the base and 2 and 3 for the variants.
         r.constrain(VARIANT, VariantData{0, r.array<int32_t>({1, 2}), 2});
       },
       0, {},
       [] {
         const StencilRec &b = stencil_table[1];
         EXPECT_EQ(b.variant_role, 1);
         ASSERT_EQ(b.variant_group_count, 1);
         EXPECT_EQ(b.variant_groups[0].member_count, 2);
         EXPECT_EQ(b.variant_groups[0].members[0], 2);
         EXPECT_EQ(b.variant_groups[0].members[1], 3);
         EXPECT_EQ(b.variant_groups[0].group_index, 0);
         EXPECT_EQ(b.variant_groups[0].state, 0);
         for (int32_t k : {2, 3}) {
           EXPECT_EQ(stencil_table[k].variant_role, 2);
           ASSERT_EQ(stencil_table[k].variant_group_count, 1);
           EXPECT_EQ(stencil_table[k].variant_groups[0].member_count, 1);
           EXPECT_EQ(stencil_table[k].variant_groups[0].members[0], 1);
           EXPECT_EQ(stencil_table[k].variant_groups[0].group_index, 0);
         }
       }},
      {"a variant of itself stops the validation",
       [](Request &r) {
         four_pieces(r);
         // The base appears in its own member list. This ends the validation with result 1, where
         // most other faulty records are skipped and the request goes on.
         r.constrain(VARIANT, VariantData{1, r.array<int32_t>({1}), 1});
         r.constrain(129, int32_t(0));  // never reached
       },
       1, {{104, 9, "0 1 1"}}, nullptr},
      {"left and right pieces that mirror each other are partnered",
       [](Request &r) {
         four_pieces(r);
         r.constrain(LEFT_RIGHT, LeftRightData{2, 3, 0});
       },
       0, {},
       [] {
         // The partners are entered in both stencils; role 1 is the polygon named first in the
         // record and role 2 the one named second.
         EXPECT_EQ(stencil_table[3].lr_partner, 4);
         EXPECT_EQ(stencil_table[3].lr_role, 1);
         EXPECT_STREQ(stencil_table[3].lr_partner_name, "POLYGON3");
         EXPECT_EQ(stencil_table[4].lr_partner, 3);
         EXPECT_EQ(stencil_table[4].lr_role, 2);
         EXPECT_EQ(stencil_table[4].lr_always_symmetrical, 0);
       }},
      {"left and right: not mirror images, rotatable, or flippable",
       [](Request &r) {
         four_pieces(r);
         r.aRotation[0] = r.aRotation[1] = 90.0;
         r.aFlips[3] = 1;
         // One record for each ground of refusal, so that the constraint number at the front of
         // every finding tells which ground was met.
         r.constrain(LEFT_RIGHT, LeftRightData{0, 2, 1});  // a square and an L
         r.constrain(LEFT_RIGHT, LeftRightData{0, 1, 1});  // quarter turns
         r.constrain(LEFT_RIGHT, LeftRightData{2, 3, 1});  // the right one may flip
       },
       0, {{105, 1, "0 0 2"}, {105, 1, "1 0 1"}, {152, 1, "2 2 3"}},
       [] { EXPECT_EQ(stencil_table[3].lr_role, 0); }},
      {"left and right fixed at the same angle are turned before the comparison",
       [](Request &r) {
         four_pieces(r);
         // -180 fixes both pieces at a half turn. They stay mirror images of each other, so the
         // pair must be accepted; the square and the L in the record before it must still fail.
         r.aRotation[2] = r.aRotation[3] = -180.0;
         r.constrain(LEFT_RIGHT, LeftRightData{0, 2, 1});
         r.constrain(LEFT_RIGHT, LeftRightData{2, 3, 1});
       },
       0, {{105, 1, "0 0 2"}, },
       [] { EXPECT_EQ(stencil_table[3].lr_role, 1); }},
      {"pattern: direction 90 gives 0 and 0 gives pi/2, both ways round",
       [](Request &r) {
         four_pieces(r);
         // The record names the type, two polygons, a point on each and the direction in degrees.
         // The direction is stored turned by a quarter: 90 gives 0 and 0 gives pi/2.
         r.constrain(PATTERN, PatternData{PATTERN_OS, 0, 1, {1, 1}, {6, 1}, 90.0});
         // The polygons are given the other way round here, so the entries must follow the
         // polygons named and not their place in the record.
         r.constrain(PATTERN, PatternData{PATTERN_S, 1, 0, {6, 2}, {1, 2}, 0.0});
       },
       0, {},
       [] {
         ASSERT_EQ(stencil_table[1].relation_count, 2);
         ASSERT_EQ(stencil_table[2].relation_count, 2);
         const StencilRelation &a = stencil_table[1].relations[0];
         EXPECT_EQ(a.type, PATTERN_OS);
         EXPECT_EQ(a.partner, 2);
         // The position of the matching entry in the partner's own list, by which the engine gets
         // from one side of a relation to the other. Both lists have to grow in step for it to
         // stay right.
         EXPECT_EQ(a.reverse_index, 0);
         EXPECT_EQ(a.x, 1.0);
         EXPECT_EQ(a.direction, 0.0);
         EXPECT_EQ(a.group, -1);
         // Each side stores its own point: x is 1 for stencil 1 and 6 for stencil 2.
         EXPECT_EQ(stencil_table[2].relations[0].x, 6.0);
         const StencilRelation &b = stencil_table[2].relations[1];
         EXPECT_EQ(b.type, PATTERN_S);
         EXPECT_EQ(b.partner, 1);
         EXPECT_EQ(b.reverse_index, 1);
         EXPECT_NEAR(b.direction, kPi / 2, 1e-15);
         EXPECT_EQ(stencil_table[1].relations[1].y, 2.0);
         EXPECT_EQ(stencil_table[1].relations[1].reverse_index, 1);
       }},
      {"pattern: an unsupported direction; rotatable polygons fixed; tolerances cleared",
       [](Request &r) {
         four_pieces(r);
         r.aRotation[2] = 90.0;
         r.aTolerance[3] = 1.0;
         // 45 is neither of the supported directions. The record is dropped and the validation
         // goes on, so the next two records are still read.
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {6, 1}, 45.0});
         r.constrain(PATTERN, PatternData{PATTERN_O, 2, 3, {10, 1}, {19, 1}, 0.0});
         // Comes after the pattern record on purpose: that one fixes polygon 2, which was
         // rotatable by quarter turns, and a common strip leaves rotatable members out. In the
         // other order the strip would not get this member.
         r.constrain(COMMON_STRIP, CommonStripData{r.array<int32_t>({2}),
                                                   r.array<double>({10, 0}), 1, 0, 0, 1, 0, 0});
       },
       0, {{107, 5, "0 45"}, {108, 1, "1 2 3"}, {141, 1, "1 2 3"}},
       [] {
         EXPECT_EQ(stencil_table[1].relation_count, 0);
         expect_range(3, 0, 0, 0, ROTATION_NONE);
         EXPECT_EQ(stencil_table[4].rot_tolerance, 0.0);
         // Shows that constraints take effect in the order given and that each sees the rotations
         // left by the ones before it.
         EXPECT_EQ(stencil_table[3].strip_count, 1);  // fixed: now a strip member
       }},
      {"pattern position: an entry per finite offset, naming the stencil itself",
       [](Request &r) {
         four_pieces(r);
         r.aRotation[1] = 45.0;
         r.aTolerance[1] = 3.0;
         // An offset of 1e20 means that the position is not bound in that direction, so this
         // record makes one entry and the next one two.
         r.constrain(PATTERN_POSITION, PatternPositionData{0, {1, 1}, {0.5, 1e20}});
         r.constrain(PATTERN_POSITION, PatternPositionData{1, {6, 1}, {0.25, 0.75}});
       },
       0, {{109, 1, "1 1"}, {142, 1, "1 1"}},
       [] {
         ASSERT_EQ(stencil_table[1].relation_count, 1);
         const StencilRelation &e = stencil_table[1].relations[0];
         EXPECT_EQ(e.type, 256);
         // The stencil is its own partner, and reverse_index is then the entry's own place in the
         // list: 0 for the first and 1 for the second.
         EXPECT_EQ(e.partner, 1);
         EXPECT_EQ(e.reverse_index, 0);
         EXPECT_EQ(e.offset, 0.5);
         EXPECT_EQ(e.direction, 0.0);
         ASSERT_EQ(stencil_table[2].relation_count, 2);
         EXPECT_EQ(stencil_table[2].relations[1].reverse_index, 1);
         EXPECT_EQ(stencil_table[2].relations[1].offset, 0.75);
         // The first offset goes with direction 0 and the second with pi/2.
         EXPECT_NEAR(stencil_table[2].relations[1].direction, kPi / 2, 1e-15);
         expect_range(2, 0, 0, 0, ROTATION_NONE);
         EXPECT_EQ(stencil_table[2].rot_tolerance, 0.0);
       }},
      {"common strip: a mirrored strip along direction 1; bad values skip it",
       [](Request &r) {
         four_pieces(r);
         // The records below share these two arrays, which the request keeps. They differ in their
         // scalar fields alone, so a finding can be traced to one value.
         int32_t *aM = r.array<int32_t>({0, 1});
         double *aP = r.array<double>({1, 1, 6, 2});
         r.constrain(COMMON_STRIP, CommonStripData{aM, aP, 2, 0.5, 0.25, 1, 1, 1});
         r.constrain(COMMON_STRIP, CommonStripData{aM, aP, 2, 0, 0, 0, 1, 0});
         // The last three records carry one bad value each: a direction of 3, a mirror of 5 and a
         // middle of 2. The value stands behind the constraint number in the finding.
         r.constrain(COMMON_STRIP, CommonStripData{aM, aP, 2, 0, 0, 3, 0, 0});
         r.constrain(COMMON_STRIP, CommonStripData{aM, aP, 2, 0, 0, 1, 5, 0});
         r.constrain(COMMON_STRIP, CommonStripData{aM, aP, 2, 0, 0, 1, 0, 2});
       },
       0, {{113, 9, "1 0 1"}, {110, 9, "2 3"}, {111, 9, "3 5"}, {112, 9, "4 2"}},
       [] {
         ASSERT_EQ(stencil_table[1].strip_count, 1);
         const StencilStrip &s = *stencil_table[1].strips[0];
         EXPECT_EQ(s.x, 1.0);
         EXPECT_EQ(s.partner_count, 1);
         EXPECT_EQ(s.partners[0], 2);
         EXPECT_EQ(s.partner_rec[0], 0);
         // (own reference - own point) - (partner's reference - partner's point)
         EXPECT_EQ(s.offsets[0], (0.0 - 1.0) - (5.0 - 6.0));
         // In y, -1 - (-2) = 1: the references must lie 1 apart for the two strip points to be
         // level.
         EXPECT_EQ(s.offsets[1], (0.0 - 1.0) - (0.0 - 2.0));
         EXPECT_EQ(s.width_v, 0.5);
         EXPECT_EQ(s.width_h, 0.25);
         EXPECT_EQ(s.dirs, 1);
         EXPECT_EQ(s.mirror, 1);
         EXPECT_EQ(s.middle, 1);
         EXPECT_EQ(s.enabled, 1);
       }},
      {"common strip: a rotatable member is left out and the others tie among themselves",
       [](Request &r) {
         four_pieces(r);
         // Polygon 0 turns in quarter steps, so the second strip must drop it and still tie 1 and
         // 2, with their own points and not those of the dropped member.
         r.aRotation[0] = 90.0;
         int32_t *aAll = r.array<int32_t>({1, 2});
         r.constrain(COMMON_STRIP, CommonStripData{aAll, r.array<double>({0, 0, 0, 0}), 2, 0, 0,
                                                   2, 0, 0});
         r.constrain(COMMON_STRIP, CommonStripData{r.array<int32_t>({0, 1, 2}),
                                                   r.array<double>({1, 1, 6, 1, 11, 1}), 3, 0, 0,
                                                   0, 0, 0});
       },
       0, {{114, 9, "1 0 90"}},
       [] {
         EXPECT_EQ(stencil_table[1].strip_count, 0);
         ASSERT_EQ(stencil_table[2].strip_count, 2);
         ASSERT_EQ(stencil_table[3].strip_count, 2);
         // strips[1] is the second strip; the first record made strips[0] for the same two
         // stencils. A stencil may belong to several strips.
         const StencilStrip &a = *stencil_table[2].strips[1], &b = *stencil_table[3].strips[1];
         EXPECT_EQ(a.partner_count, 1);
         EXPECT_EQ(a.partners[0], 3);
         EXPECT_EQ(a.partner_rec[0], 1);  // the partner's entry of this strip
         EXPECT_EQ(b.partners[0], 2);
         EXPECT_EQ(b.partner_rec[0], 1);
         // A direction of 0 in the record means both, and it is stored as the two bits together.
         EXPECT_EQ(a.dirs, STRIP_HORIZONTAL | STRIP_VERTICAL);
       }},
      {"overlapping stencils: a member keeps its earlier list",
       [](Request &r) {
         four_pieces(r);
         r.constrain(OVLP_STENCILS, OvlpStencilsData{r.array<int32_t>({0, 1, 2}), 3});
         // Polygon 0 has a list already, so it keeps that one and is reported as "1 0". Polygon 3
         // still gets its list.
         r.constrain(OVLP_STENCILS, OvlpStencilsData{r.array<int32_t>({3, 0}), 2});
       },
       0, {{115, 1, "1 0"}},
       [] {
         ASSERT_EQ(stencil_table[2].overlap_count, 2);
         EXPECT_EQ(stencil_table[2].overlap_partners[0], 1);
         EXPECT_EQ(stencil_table[2].overlap_partners[1], 3);
         ASSERT_EQ(stencil_table[1].overlap_count, 2);
         EXPECT_EQ(stencil_table[1].overlap_partners[1], 3);
         ASSERT_EQ(stencil_table[4].overlap_count, 1);
         // One way again: stencil 4 names 1, while the list of stencil 1, checked above, holds two
         // partners and not 4.
         EXPECT_EQ(stencil_table[4].overlap_partners[0], 1);
       }},
      {"fold and fixed positions",
       [](Request &r) {
         four_pieces(r, 90.0);
         r.aFlips[1] = -2;
         r.constrain(FOLD, FoldData{0, 3, 74.5, 1});
         // Both x tolerances are 1e20, so x is free and the entry becomes a band in y. The next
         // record has finite values for both axes and becomes a point.
         r.constrain(FIXED_POSITION, FixedPositionData{1, 5, 6, 1e20, 1e20, 1, 2});
         r.constrain(FIXED_POSITION, FixedPositionData{2, 7, 8, -1, 2, 3, -4});
       },
       0, {{116, 9, "2 2 90"}, {117, 9, "2 2"}},
       [] {
         ASSERT_NE(stencil_table[1].fold, nullptr);
         EXPECT_EQ(stencil_table[1].fold->where, 3);
         EXPECT_EQ(stencil_table[1].fold->y, 74.5);
         EXPECT_EQ(stencil_table[1].fold->when, 1);
         ASSERT_EQ(stencil_table[2].fixed_position_count, 1);
         const StencilFixedPosition &band = stencil_table[2].fixed_positions[0];
         EXPECT_EQ(band.kind, FIXED_KIND_BAND);
         EXPECT_EQ(band.height_class, FIXED_Y_TIGHT);  // the analysis's class beside the kind
         // The flip argument of the polygon is -2 and the entry holds 2.
         EXPECT_EQ(band.flip, 2);
         EXPECT_NEAR(band.angle, kPi / 2, 1e-15);  // a band leaves the rotation as it is
         expect_range(2, 0, 2 * kPi, kPi / 2, ROTATION_QUARTER_TURNS);
         const StencilFixedPosition &point = stencil_table[3].fixed_positions[0];
         EXPECT_EQ(point.kind, FIXED_KIND_POINT);
         EXPECT_EQ(point.height_class, FIXED_X_LIMITED);
         EXPECT_EQ(point.pos_x, 7.0);
         // The tolerances are stored as magnitudes: -1 gives 1 here and -4 gives 4 in py.
         EXPECT_EQ(point.nx, 1.0);
         EXPECT_EQ(point.py, 4.0);
         EXPECT_EQ(point.angle, 0.0);
         // A point fixes the rotation: polygon 2 could turn by quarters before, which is what
         // finding 116 reports.
         expect_range(3, 0, 0, 0, ROTATION_NONE);
       }},
      {"base contours: one beyond the polygons is refused",
       [](Request &r) {
         four_pieces(r);
         // Index 4 is the first beyond the four polygons. For this type it makes a finding and the
         // record is skipped; for other types an index out of range stops the validation with code
         // 139.
         r.constrain(STNCL_BASE_CONTOUR, StnclBaseContourData{4, r.array<double>(square(0, 0, 1)), 4});
         r.constrain(STNCL_BASE_CONTOUR, StnclBaseContourData{1, r.array<double>(square(5, 0, 1)), 4});
       },
       0, {{118, 9, "0 4 4"}},
       [] {
         const StencilOutlineRec *b = stencil_table[2].base_contour;
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->count, 4);
         EXPECT_DOUBLE_EQ(b->area, 1.0);
         EXPECT_NE(b->inner_angles, nullptr);
         // The inner point of the unit square at (5, 0) is its middle, at x = 5.5.
         EXPECT_NEAR(b->inner_x, 5.5, 1e-9);
       }},
      {"a remnant sheet across the width: two holes beside it, none on it",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.surface_width = 100.0;
         // The sheet reaches from y = 0 to y = 100, the whole width, so nothing has to be blocked
         // above or below it as a separate piece: the two holes take what lies to its left and to
         // its right.
         r.constrain(REMNANT_SHEET, RemnantSheetData{r.array<double>({20, 0, 10, 50, 20, 100,
                                                                      60, 90, 70, 10}), 5});
       },
       0, {},
       [] {
         ASSERT_EQ(surface_obstacle_count, 2);
         for (int32_t i = 0; i < 2; i++) EXPECT_GT(surface_obstacles[i].outline.area, 0.0);
         auto covered = [](double x, double y) {
           return inside_obstacle(0, x, y) != 0 || inside_obstacle(1, x, y) != 0;
         };
         EXPECT_FALSE(covered(40, 50));  // on the sheet
         // The bottom edge runs from (70, 10) to (20, 0) and is at y = 5 where x is 45. So (45, 6)
         // is on the sheet and (45, 4), tested below, is not.
         EXPECT_FALSE(covered(45, 6));
         EXPECT_TRUE(covered(9.9995, 50));  // between its left side and its leftmost x
         // The right side runs from (60, 90) to (70, 10) and is at x = 65 where y is 50, so 68
         // lies 3 beyond it.
         EXPECT_TRUE(covered(68, 50));      // right of its right side
         EXPECT_TRUE(covered(45, 4));       // below its bottom edge
         EXPECT_NE(inside_obstacle(1, 68, 50), 0);
       }},
      {"irregular surfaces: twice on a double layer, then refused; bad boundaries",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.layer_type = 2;
         // With a width of 100 the two layers take y from 0 to 100 and from 100 to 200, which the
         // boundaries below depend on.
         r.surface_width = 100.0;
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 0, 20, 0, 20, 100, 1e20, 100}), 4});
         // Unlike the accepted boundaries, this one starts at x = 10 and not at 1e20.
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({10, 0, 1e20, 100}), 2});
         // Both ends are at 1e20, but y falls from 100 to 50.
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 100, 1e20, 50}), 2});
         // The point (40, 250) lies above the second layer, which ends at 200. The finding gives
         // the constraint, the point's index and the point.
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 100, 30, 120, 40, 250, 1e20, 200}), 4});
         // The refused records have not used up a place, so this is the second surface, the one
         // for the upper layer. The record after it finds both places taken.
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 100, 30, 150, 1e20, 200}), 3});
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 0, 1e20, 100}), 2});
       },
       0, {{120, 9, "1"}, {121, 9, "2"}, {122, 9, "3 2 40 250"}, {119, 9, "5 2 2"}},
       [] {
         EXPECT_EQ(g_irregular_surface_count, 2);
         EXPECT_EQ(surface_obstacle_count, 2);
         EXPECT_NE(inside_obstacle(0, 10, 50), 0);   // left of the first boundary
         EXPECT_EQ(inside_obstacle(0, 30, 50), 0);
         // At y = 150 the second boundary is at x = 30, so 10 lies to its left. Together with the
         // two checks above this shows which side of a boundary is blocked.
         EXPECT_NE(inside_obstacle(1, 10, 150), 0);  // the second in the upper layer
       }},
      {"one irregular surface on a double layer is dropped, its hole kept",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.layer_type = 2;
         r.constrain(IRREGULAR_SURFACE,
                     IrregularSurfaceData{r.array<double>({1e20, 0, 20, 0, 20, 150, 1e20, 150}), 4});
       },
       0, {{130, 9, ""}},
       [] {
         EXPECT_EQ(g_irregular_surface_count, 0);
         // The count goes back to 0 but the obstacle made from the boundary stays. Code that reads
         // the obstacles cannot take the surface count for their number.
         EXPECT_EQ(surface_obstacle_count, 1);
       }},
      {"irregular pattern: needs checks and both repeats, once",
       [](Request &r) {
         r.add(square(0, 0, 1));
         // One array per column, holding the x, y pairs of its rows one after the other.
         double **aCols = r.array<double *>({r.array<double>({0, 0, 0, 3, 0, 6}),
                                             r.array<double>({2, 0, 2, 3, 2, 6})});
         r.constrain(IRREGULAR_PATTERN, IrregularPatternData{aCols, 2, 3});
         // Set after the first record was added, which makes no difference: the validation runs
         // once the request is complete, so both records meet pattern 2. The second is refused
         // because there is an irregular pattern already.
         r.surface_pattern = 2;
         r.x_rapport = 2;
         r.y_rapport = 3;
         r.constrain(IRREGULAR_PATTERN, IrregularPatternData{aCols, 2, 3});
       },
       0, {{125, 9, "1"}},
       [] {
         EXPECT_EQ(g_irregular_pattern_columns, 2);
         EXPECT_EQ(g_irregular_pattern_rows, 3);
         // Column 1, element 5: the y of its third row.
         EXPECT_EQ(g_irregular_pattern[1][5], 6.0);
       }},
      {"irregular pattern refused without checks",
       [](Request &r) {
         r.add(square(0, 0, 1));
         double **aCols = r.array<double *>({r.array<double>({0, 0})});
         r.constrain(IRREGULAR_PATTERN, IrregularPatternData{aCols, 1, 1});
       },
       0, {{123, 9, "0"}}, [] { EXPECT_EQ(g_irregular_pattern, nullptr); }},
      {"grain line: the first x is set to 0 on the engine's copy; a step back is refused",
       [](Request &r) {
         r.add(square(0, 0, 1));
         // The x values go 5, 50, 40. Point 2 lies before point 1, so the whole line is refused
         // with "0 2 1", after its first x has been reported as corrected.
         r.constrain(GRAIN_LINE, GrainLineData{r.array<double>({5, 1, 50, 2, 40, 3}), 3, 0});
         r.constrain(GRAIN_LINE, GrainLineData{r.array<double>({5, 1, 100, 4}), 2, 1});
       },
       0, {{126, 5, "0 5"}, {127, 9, "0 2 1"}, {126, 5, "1 5"}},
       [] {
         ASSERT_EQ(g_grain_line_count, 3);
         // The accepted line (0, 1), (100, 4) has gained a third point at x = 1e20 with the last
         // y, so that the line covers every length. This is why the count is 3 for two points
         // given.
         EXPECT_EQ(std::vector<double>(g_grain_line, g_grain_line + 6),
                   (std::vector<double>{0, 1, 100, 4, 1e20, 4}));
         EXPECT_EQ(grain_partner_mode, 1);
         const GrainLineData *p = (const GrainLineData *)nest_request.constraints[1].data;
         EXPECT_EQ(p->points[0], 5.0);  // the host's record is untouched
       }},
      {"fixed stripes: three refusals in the engine's words, then entries",
       [](Request &r) {
         r.add(square(0, 0, 1), 90.0, 1);
         r.add(square(3, 0, 1), -45.0, 3);
         // Entry 0 of each record is valid and entry 1 takes the arguments, so the messages must
         // name index [1]. One bad entry makes the engine ignore the whole record.
         auto stripe = [&r](int32_t polygon, double ymin, double ymax, int32_t flip, double angle) {
           r.constrain(FIXED_STRIPE_FLIP_ROT_DEP,
                       FixedStripeData{polygon, r.array<double>({0, ymin}), r.array<double>({5, ymax}),
                                       r.array<int32_t>({0, flip}), r.array<double>({0, angle}), 2});
         };
         stripe(0, 7, 7, 0, 0);
         stripe(0, 1, 2, 0, 45);
         stripe(0, 1, 2, 2, 90);
         // The one record for polygon 0 that passes: 180 is a multiple of its step of 90, and flip
         // 1 is its own flip value. Both of its entries are stored, hence the count of 2 below.
         stripe(0, 1, 2, 1, 180);
         r.constrain(FIXED_STRIPE_FLIP_ROT_DEP,
                     FixedStripeData{1, r.array<double>({1}), r.array<double>({2}),
                                     r.array<int32_t>({3}), r.array<double>({45}), 1});
       },
       0,
       {{1, 9,
         "Constraint 0 (fixed stripe rotation dependency): For polygon 0 you have set "
         "ymin[1]=7.000>=ymax[1]=7.000. This is not allowed. Ignoring constraint."},
        {1, 9,
         "Constraint 1 (fixed stripe flip rot dependency): For polygon 0 you have set "
         "angle[1]=45.000 which is not a multiple of the rotation angle/step 90.000 of this "
         "polygon. This is not allowed. Ignoring constraint."},
        {1, 9,
         "Constraint 2 (fixed stripe flip rot dependency): For polygon 0 you have set flip[1]=2 "
         "which is not compatible with the flip value 1 of this polygon. This is not allowed. "
         "Ignoring constraint."}},
       [] {
         ASSERT_EQ(stencil_table[1].fixed_position_count, 2);
         const StencilFixedPosition &e = stencil_table[1].fixed_positions[1];
         EXPECT_EQ(e.kind, FIXED_KIND_STRIPE);
         // A stripe limits y alone: the x limits are 1e20, and ny and py hold the entry's ymin and
         // ymax.
         EXPECT_EQ(e.nx, 1e20);
         EXPECT_EQ(e.px, 1e20);
         EXPECT_EQ(e.ny, 1.0);
         EXPECT_EQ(e.py, 2.0);
         EXPECT_EQ(e.flip, 1);
         EXPECT_NEAR(e.angle, kPi, 1e-15);
         EXPECT_EQ(stencil_table[2].fixed_position_count, 1);
       }},
      {"splice marks: the distance is raised to the longest polygon length",
       [](Request &r) {
         r.add(rect(0, 0, 10, 4), 90.0);   // at its narrowest 4 long
         r.add(rect(20, 0, 6, 5));          // fixed: 6
         // The least allowed distance is the largest of the polygons' shortest lengths: 4 for the
         // one that can turn and 6 for the fixed one. So 2.5 becomes 6.
         r.constrain(SPLICE_MARKS, SpliceMarksData{30.0, 2.5});
         r.constrain(SPLICE_MARKS, SpliceMarksData{20.0, 8.0});
       },
       0, {{143, 5, "0 2.5 6"}},
       [] {
         // The later record replaces the earlier one, and its distance of 8 is above 6 and stays
         // as given.
         EXPECT_EQ(g_splice_max_length, 20.0);
         EXPECT_EQ(g_splice_max_distance, 8.0);
       }},
      {"settings: bias, database, reference length, proximity, marks, overlap callback",
       [](Request &r) {
         four_pieces(r);
         r.constrain(DIRECTION_BIAS, DirectionBiasData{2, 30.0});
         r.constrain(DB_ALGORITHM, int32_t(1));
         r.constrain(REFERENCE_LENGTH, double(123.5));
         r.constrain(POLYGON_PROXIMITY, PolygonProximityData{r.array<int32_t>({0, 2}), 2, {1, 2},
                                                             {3, 4}, 0.25});
         r.constrain(POLYGON_PROXIMITY, PolygonProximityData{r.array<int32_t>({2, 3}), 2, {5, 6},
                                                             {7, 8}, 0.75});
         r.constrain(POLYGON_PROXIMITY, PolygonProximityData{r.array<int32_t>({1}), 1, {0, 0},
                                                             {0, 0}, 0.5});
         r.constrain(STENCIL_MARK, StencilListData{r.array<int32_t>({3}), 1});
         // Added without constrain because the data of this type is the integer array itself and
         // not a record holding a pointer to it.
         r.aConstraints.push_back(NestConstraint{RESERVED_4007, r.array<int32_t>({1, 2, 3, 4, 5})});
         r.constrain(OVERLAP_CALLBACK, OverlapCallbackData{valfix::never_overlap});
       },
       0, {},
       [] {
         EXPECT_EQ(g_direction_bias_mode, 2);
         EXPECT_EQ(g_direction_bias_percent, 30.0);
         EXPECT_EQ(g_use_db_algorithm, 1);
         EXPECT_EQ(g_reference_length, 123.5);
         EXPECT_EQ(g_proximity_on, 1);
         // The largest of 0.25, 0.75 and 0.5, and not the strength of the record read last.
         EXPECT_EQ(g_proximity_max_strength, 0.75);
         ASSERT_EQ(stencil_table[1].proximity_count, 2);
         EXPECT_EQ(stencil_table[1].proximity_a[1], 3);
         EXPECT_EQ(stencil_table[1].proximity_c[1], 4.0);
         // Polygon 2 is in two lists and the later one wins, while stencil 1 keeps the list that
         // names stencil 3.
         ASSERT_EQ(stencil_table[3].proximity_count, 2);  // replaced by the later list
         // Unlike the other relations, a proximity list includes the stencil itself: stencil 3 is
         // its own first entry.
         EXPECT_EQ(stencil_table[3].proximity_a[0], 3);
         EXPECT_EQ(stencil_table[3].proximity_a[1], 4);
         EXPECT_EQ(stencil_table[3].proximity_b[0], 5.0);
         EXPECT_EQ(stencil_table[3].proximity_strength, 0.75);
         EXPECT_EQ(g_overlap_callback, &valfix::never_overlap);
       }},
      {"a direction bias out of range means none",
       [](Request &r) {
         r.add(square(0, 0, 1));
         r.constrain(DIRECTION_BIAS, DirectionBiasData{1, 140.0});
       },
       0, {}, [] {
         // 140 percent is out of range. Mode and percentage are both cleared, and no finding is
         // made.
         EXPECT_EQ(g_direction_bias_mode, 0);
         EXPECT_EQ(g_direction_bias_percent, 0.0);
       }},
      {"types that are not read are reported with their number and skipped",
       [](Request &r) {
         r.add(square(0, 0, 1));
         for (int32_t type : {14, 16, 19, 2001, 2003, 4003, 4005, 4006, 4008, 5001, 6})
           r.constrain(type, int32_t(0));
       },
       0,
       {{129, 1, "0 14"}, {129, 1, "1 16"}, {129, 1, "2 19"}, {129, 1, "3 2001"},
        {129, 1, "4 2003"}, {129, 1, "5 4003"}, {129, 1, "6 4005"}, {129, 1, "7 4006"},
        {129, 1, "8 4008"}, {129, 1, "9 5001"}, {129, 1, "10 6"}},
       nullptr},
      {"a polygon index out of range stops the validation",
       [](Request &r) {
         four_pieces(r);
         // Polygon 4 does not exist. The finding gives the bad value, the constraint's number and
         // its type.
         r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({0, 4}), 2});
         // Its index is bad too. A second finding 139 would show that the validation had gone on.
         r.constrain(FOLD, FoldData{-1, 0, 0, 0});
       },
       1, {{139, 9, "4 0 0"}}, nullptr},
      {"an element count beyond the polygons stops the validation",
       [](Request &r) {
         four_pieces(r);
         r.constrain(FOLD, FoldData{0, 0, 0, 0});
         // Each of the five elements is a valid index, so the count alone, 5 for four polygons, is
         // what stops the validation.
         r.constrain(OVLP_STENCILS, OvlpStencilsData{r.array<int32_t>({0, 1, 2, 3, 0}), 5});
       },
       1, {{140, 9, "5 1 3"}}, nullptr},
      {"indices of the types beyond the first ten are checked too",
       [](Request &r) {
         four_pieces(r);
         r.constrain(PATTERN_POSITION, PatternPositionData{7, {0, 0}, {1, 1}});
       },
       1, {{139, 9, "7 0 11"}}, nullptr},
  };
}

class RequestValidation : public ::testing::Test {
 protected:
  void SetUp() override { gFindings.clear(); }
  void TearDown() override {
    // The run mode is global to the engine. Tests here switch to mode 0 and other suites in the
    // same program expect 1.
    textile_nesting_api_set_mode(1);
    error_message_callback = nullptr;
  }
};

TEST_F(RequestValidation, TableOfRequests) {
  for (const Case &c : validation_cases()) {
    SCOPED_TRACE(c.name);
    Request r;
    c.build(r);
    // Mode 0 ends the request after validation and preparation, so no polygon is placed and the -1
    // entries checked below must survive.
    textile_nesting_api_set_mode(0);
    gFindings.clear();
    EXPECT_EQ(r.run(textile_nesting_api, record), c.api_result);
    EXPECT_EQ(gFindings, c.findings);
    EXPECT_EQ(r.aPlaced, std::vector<int32_t>(r.aShapes.size(), -1));  // nothing written
    gFindings.clear();
    // The API run releases its stencils before it returns, so the table is built once more here
    // for check. The result needs no test of its own, since the findings must match those of the
    // API run.
    validate_directly(r);
    EXPECT_EQ(gFindings, c.findings);
    // After a fatal failure in one row the checks of the later rows are skipped too, because the
    // flag belongs to the whole test. Their findings are still compared.
    if (c.check && !::testing::Test::HasFatalFailure()) c.check();
    // The tables are global, and validate_directly leaves them filled, so they must be released
    // before the next request is validated.
    free_engine_data();
  }
}

}  // namespace

namespace {

// The area of `outline` that `cover` leaves uncovered, by Clipper.
double uncovered_area(const std::vector<double> &outline, const std::vector<double> &cover) {
  // Clipper works on integers, so coordinates are taken in millionths and rounded, and the area is
  // divided by the square of the scale at the end.
  const double kScale = 1e6;
  auto path = [&](const std::vector<double> &p) {
    ClipperLib::Path out;
    for (size_t i = 0; i + 1 < p.size(); i += 2)
      out.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[i] * kScale),
                                         (ClipperLib::cInt)llround(p[i + 1] * kScale)));
    return out;
  };
  ClipperLib::Clipper c;
  c.AddPath(path(outline), ClipperLib::ptSubject, true);
  c.AddPath(path(cover), ClipperLib::ptClip, true);
  ClipperLib::Paths rest;
  // With the non-zero rule a simple outline counts as filled whichever way it runs, so a change of
  // direction by the engine does not affect the result.
  c.Execute(ClipperLib::ctDifference, rest, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  // Parts are added by magnitude. A hole in the remainder thus adds to the sum instead of reducing
  // it, and the result can be too large but not too small.
  for (const auto &p : rest) area += fabs(ClipperLib::Area(p));
  return area / (kScale * kScale);
}

std::vector<double> circle(double cx, double cy, double r, int32_t n) {
  std::vector<double> p;
  for (int32_t i = 0; i < n; i++) {
    double a = -2.0 * M_PI * i / n;  // clockwise
    p.push_back(cx + r * cos(a) + 0.1 * r * cos(7 * a));  // wavy, with reflex corners
    p.push_back(cy + r * sin(a) + 0.1 * r * sin(7 * a));
  }
  return p;
}

TEST_F(RequestValidation, VertexTargetsByPolygonCountAndTime) {
  // At 300 s and more the target is 200 for up to 50 polygons, 150 up to 100, 100 up to 200 and 75
  // beyond. The rows from 180 to 250 s give two thirds of that, cut to an integer (200 gives 133,
  // 100 gives 66), and those below 180 s give 0.4 of it (200 gives 80).
  struct Case { int32_t polygons; double seconds; int32_t target; } aCases[] = {
      {40, 0.0, 80},    {40, -5.0, 80},  {40, 179.9, 80}, {40, 180.0, 133}, {40, 240.0, 133},
      {40, 300.0, 200}, {40, 360.0, 200}, {50, 360.0, 200}, {51, 360.0, 150}, {100, 0.0, 60},
      {101, 360.0, 100}, {200, 240.0, 66}, {201, 360.0, 75}, {201, 0.0, 30}, {300, 250.0, 50},
  };
  for (const Case &c : aCases)
    EXPECT_EQ(vertex_target(c.polygons, c.seconds), c.target) << c.polygons << " " << c.seconds;
}

// 40 polygons, one of 250 vertices: reduced to at most the target of the allowed time, and
// the reduced outline encloses the polygon; without adaption it keeps every vertex.
TEST_F(RequestValidation, LongOutlinesAreReducedToTheTargetAndStillEncloseThePolygon) {
  struct Case { double seconds; int32_t adaption; int32_t most; } aCases[] = {
      {0.0, 1, 80}, {240.0, 1, 133}, {360.0, 1, 200}, {0.0, 0, 250},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.seconds);
    // With the wavy outline added to these 39 there are 40 polygons, which gives the targets of
    // the 40-polygon rows above. The outline becomes stencil 40.
    Request r(39);
    std::vector<double> wavy = circle(200, 50, 20, 250);
    r.add(wavy, 90.0);
    r.allowed_time = c.seconds;
    gFindings.clear();
    ASSERT_EQ(validate_directly(r, c.adaption), VALIDATION_OK);
    EXPECT_TRUE(gFindings.empty());
    std::vector<double> got = outline_points(40);
    EXPECT_LE((int32_t)got.size() / 2, c.most);
    if (c.adaption == 0) EXPECT_EQ(got, wavy);
    else EXPECT_LT((int32_t)got.size() / 2, 250);
    // The bound is relative to the area and leaves room for the rounding to Clipper's grid. A
    // reduction that cut off even a small corner would exceed it.
    EXPECT_LT(uncovered_area(wavy, got), 1e-7 * stencil_table[40].area);  // rounding only
    // The stencil's area must follow the reduced outline, which is larger than the polygon given.
    EXPECT_DOUBLE_EQ(stencil_table[40].area, first_outline(40)->area);
    EXPECT_GE(stencil_table[40].area, 0.0);
    // Holds even when the reduction has removed that vertex: placements refer to the caller's
    // polygon and not to the reduced outline.
    EXPECT_EQ(stencil_table[40].ref_x, wavy[0]);  // the caller's first vertex
    EXPECT_EQ(first_outline(1)->count, 4);         // short outlines stay as they are
    free_engine_data();
  }
}

#ifdef VESTAMO_HAVE_STRIP_PACKING
// The ESICUP item outlines, 201 of them at no time (a target of 30): those above 30 vertices
// are reduced, each outline encloses its polygon, and none is reported.
TEST_F(RequestValidation, StripPackingOutlinesInARequestOfTwoHundredAndOnePolygons) {
  std::vector<std::vector<double>> aOutlines = polyfix::load_strip_packing_outlines();
  ASSERT_FALSE(aOutlines.empty());
  Request r;
  // The index wraps round, so a set of fewer than 201 outlines is used more than once.
  for (int32_t i = 0; i < 201; i++) {
    std::vector<double> p = aOutlines[i % aOutlines.size()];
    for (size_t j = 0; j < p.size(); j += 2) p[j] += 1000.0 * i;  // apart from one another
    r.add(p, 90.0);
  }
  r.allowed_time = 0.0;
  r.surface_width = 5000.0;
  gFindings.clear();
  ASSERT_EQ(validate_directly(r), VALIDATION_OK);
  EXPECT_TRUE(gFindings.empty()) << gFindings.size();
  int32_t nLong = 0;
  for (int32_t k = 1; k <= 201; k++) {
    const std::vector<double> &p = r.aShapes[k - 1];
    std::vector<double> got = outline_points(k);
    int32_t n = (int32_t)p.size() / 2;
    if (n > 30) {
      nLong++;
      EXPECT_LE((int32_t)got.size() / 2, 30) << k;
    } else {
      // Outlines within the target keep their vertex count.
      EXPECT_EQ(got.size(), p.size()) << k;
    }
    // The constant part keeps the bound above zero for outlines of very small area.
    EXPECT_LT(uncovered_area(p, got), 1e-7 * fabs(stencil_table[k].area) + 1e-9) << k;
  }
  // Guards against a data set without long outlines, for which the loop would pass without testing
  // a reduction.
  EXPECT_GT(nLong, 0);
  free_engine_data();
}
#endif

// RANDOM_SEED seeds the engine's generator with |value| mod 65535.
TEST_F(RequestValidation, RandomSeedTakesTheValueModulo65535) {
  // -7 gives 7, 65535 gives 0 and 65536 gives 1: the sign is dropped first and the remainder taken
  // after that.
  struct Case { int32_t value; uint32_t seed; } aCases[] = {{-7, 7}, {65535, 0}, {65536, 1}};
  for (const Case &c : aCases) {
    Request r(1);
    r.constrain(RANDOM_SEED, c.value);
    ASSERT_EQ(validate_directly(r), VALIDATION_OK);
    // Drawn before anything else can use the generator. They must equal the first three values
    // after a plain rand_seed, so the validation may not draw any number after it has set the
    // seed. The braces make the order of the three calls certain.
    double got[3] = {rand_unit(), rand_unit(), rand_unit()};
    free_engine_data();
    rand_seed(c.seed);
    for (double g : got) EXPECT_EQ(g, rand_unit()) << c.value;
  }
}

// The request with one constraint of every type read gives its findings, and the stencils and
// run state it should.
TEST_F(RequestValidation, EveryConstraintTypeInOneRequest) {
  Request r;
  valfix::build_every_constraint_request(r);
  textile_nesting_api_set_mode(0);
  EXPECT_EQ(r.run(textile_nesting_api, record), 0);
  EXPECT_EQ(gFindings, valfix::every_constraint_findings());
  gFindings.clear();
  // The second run fills the tables for the checks below. The run through the API has released its
  // own.
  ASSERT_EQ(validate_directly(r), VALIDATION_OK);
  EXPECT_EQ(gFindings, valfix::every_constraint_findings());
  EXPECT_EQ(stencil_table[3].relation_count, 1);  // simultaneous rotation
  EXPECT_EQ(stencil_table[1].variant_group_count, 1);
  EXPECT_EQ(stencil_table[1].lr_role, 1);
  EXPECT_EQ(stencil_table[1].overlap_count, 1);
  EXPECT_EQ(stencil_table[1].relation_count, 1);   // pattern
  EXPECT_EQ(stencil_table[2].relation_count, 2);   // pattern and pattern position
  EXPECT_NE(stencil_table[1].fold, nullptr);
  EXPECT_EQ(stencil_table[3].fixed_position_count, 1);
  EXPECT_NE(stencil_table[2].base_contour, nullptr);
  EXPECT_EQ(stencil_table[1].strip_count, 1);
  EXPECT_EQ(g_irregular_surface_count, 1);
  EXPECT_EQ(g_irregular_pattern_columns, 2);
  EXPECT_EQ(g_grain_line_count, 3);
  EXPECT_EQ(g_splice_max_distance, 2.0);
  EXPECT_EQ(stencil_table[4].fixed_position_count, 0);  // the stripe was refused
  EXPECT_EQ(g_direction_bias_mode, 1);
  EXPECT_EQ(stencil_table[2].proximity_count, 2);
  // One from the irregular surface and two from the remnant sheet, one on each side of it.
  EXPECT_EQ(surface_obstacle_count, 3);  // irregular surface and remnant sheet
  EXPECT_EQ(g_reference_length, 500.0);
  EXPECT_EQ(g_overlap_callback, &valfix::never_overlap);
  free_engine_data();
  // The callback belongs to the host. If it outlived the request, the next one could call a
  // function its own host never gave.
  EXPECT_EQ(g_overlap_callback, nullptr);  // gone with the request
}

}  // namespace

namespace {

// Random constraint records over five polygons, each corrupted now and then: an index or a
// count out of range, or a missing array. The generator knows whether it corrupted a record.
struct ConstraintFuzzer {
  // Seeded with the test's counter, so the seed in a failure message is enough to build the same
  // request again.
  std::mt19937 rng;
  Request &r;
  // Read once in the constructor, so the polygons must be in the request before the fuzzer is
  // made.
  int32_t n;
  // Set in every branch that spoils a record and never reset. The test expects a refusal exactly
  // when it is set, so a new way to corrupt a record must set it too.
  bool corrupted = false;

  ConstraintFuzzer(uint32_t seed, Request &req) : rng(seed), r(req), n((int32_t)req.aShapes.size()) {}

  int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  bool chance(int32_t percent) { return uniform(1, 100) <= percent; }

  // In about 8 of 100 calls the index is out of range, to either side; with five polygons the
  // valid ones are 0 to 4.
  int32_t index() {
    if (!chance(8)) return uniform(0, n - 1);
    corrupted = true;
    return chance(50) ? uniform(-1000, -1) : uniform(n, n + 1000);
  }
  // A member list: its count (possibly beyond the polygons or negative) and an array of at least
  // the valid elements (possibly missing).
  int32_t *members(int32_t *pCount) {
    int32_t count = uniform(0, n);
    std::vector<int32_t> a;
    for (int32_t i = 0; i < count; i++) a.push_back(index());
    if (chance(6)) {
      corrupted = true;
      count = chance(50) ? uniform(-5, -1) : uniform(n + 1, n + 50);
      // The array grows with the count, so that reading it stays within bounds and the refusal has
      // to come from comparing the count with the polygons.
      if (count > 0) a.resize(count, 0);  // room for them: the count alone is wrong
    }
    *pCount = count;
    // The array is left out only when elements are announced. A list of none needs no array, so
    // its absence would not have to be refused and the flag would be wrong.
    if (count > 0 && chance(4)) {
      corrupted = true;
      return nullptr;
    }
    return r.array<int32_t>(a.empty() ? std::vector<int32_t>{0} : a);
  }
  // A point list of at least `least` points, or a corrupt count with a short array.
  double *points(int32_t least, int32_t *pCount) {
    int32_t count = uniform(least, least + 6);
    std::vector<double> a;
    for (int32_t i = 0; i < count; i++) a.insert(a.end(), {real(-50, 250), real(-10, 160)});
    if (chance(6)) {
      corrupted = true;
      // The array stays short here, so the count has to be refused before the points are read. The
      // lower range covers counts below the least number of points the type needs.
      count = chance(50) ? uniform(-5, least - 1) : uniform(2000000, 2147483647);
    }
    *pCount = count;
    if (chance(4)) {
      corrupted = true;
      return nullptr;
    }
    return r.array<double>(a.empty() ? std::vector<double>{0, 0} : a);
  }

  void add_one() {
    // The last two, 14 and 4008, are types the engine does not read. They give finding 129 and are
    // skipped, which is no corruption.
    static const int32_t aTypes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18,
                                     2000, 2002, 3000, 4000, 4001, 4002, 4007, 5003, 14, 4008};
    int32_t type = aTypes[uniform(0, (int32_t)(sizeof aTypes / sizeof aTypes[0]) - 1)];
    bool bRead = type != 14 && type != 4008;
    // A type that is not read may have any data, so a null pointer is tried with the others alone.
    if (bRead && chance(3)) {
      corrupted = true;
      r.aConstraints.push_back(NestConstraint{type, nullptr});
      return;
    }
    int32_t c = 0;
    switch (type) {
      case SIMULT_ROTATION: { int32_t *a = members(&c); r.constrain(type, SimultRotationData{a, c}); break; }
      // The base may turn up among its own members. This stops the validation with code 104
      // although nothing was corrupted, and the test allows for it.
      case VARIANT: { int32_t b = index(); int32_t *a = members(&c); r.constrain(type, VariantData{b, a, c}); break; }
      case LEFT_RIGHT: r.constrain(type, LeftRightData{index(), index(), uniform(0, 1)}); break;
      case OVLP_STENCILS: { int32_t *a = members(&c); r.constrain(type, OvlpStencilsData{a, c}); break; }
      case PATTERN:
        r.constrain(type, PatternData{1 << uniform(0, 4), index(), index(), {real(0, 9), real(0, 9)},
                                      {real(0, 9), real(0, 9)}, chance(80) ? 90.0 * uniform(0, 1) : 45.0});
        break;
      case FOLD: r.constrain(type, FoldData{index(), uniform(0, 4), real(0, 150), uniform(0, 2)}); break;
      case FIXED_POSITION:
        r.constrain(type, FixedPositionData{index(), real(0, 99), real(0, 99), chance(30) ? 1e20 : real(-2, 2),
                                            real(-2, 2), real(-2, 2), real(-2, 2)});
        break;
      case STNCL_BASE_CONTOUR: {
        int32_t polygon = index();
        // An index of 7 becomes -7, which does stop the validation, so that the corrupted flag
        // keeps its meaning for this type.
        if (polygon >= n) polygon = -polygon;  // too large is a finding of its own, not a stop
        double *a = points(3, &c);
        r.constrain(type, StnclBaseContourData{polygon, a, c});
        break;
      }
      case COMMON_STRIP: {
        int32_t *a = members(&c);
        // Sized by the count from members, a corrupt one included, and by 1 when that is zero or
        // negative.
        std::vector<double> pts(2 * (c > 0 ? c : 1), 1.0);
        double *p = r.array<double>(pts);
        if (c > 0 && chance(4)) corrupted = true, p = nullptr;
        r.constrain(type, CommonStripData{a, p, c, real(0, 2), real(0, 2), uniform(0, 2), uniform(0, 2), uniform(0, 1)});
        break;
      }
      case IRREGULAR_SURFACE: { double *a = points(2, &c); r.constrain(type, IrregularSurfaceData{a, c}); break; }
      case PATTERN_POSITION:
        r.constrain(type, PatternPositionData{index(), {1, 1}, {real(0, 2), chance(50) ? 1e20 : 0.5}});
        break;
      case IRREGULAR_PATTERN: {
        int32_t cols = uniform(1, 3), rows = uniform(1, 3);
        std::vector<double *> aCols;
        for (int32_t i = 0; i < cols; i++) aCols.push_back(r.array<double>(std::vector<double>(2 * rows, 1.0)));
        // Just the first column is missing: the array of columns is there, so each column pointer
        // has to be checked and not the outer one alone.
        if (chance(6)) corrupted = true, aCols[0] = nullptr;
        int32_t nCols = cols, nRows = rows;
        // The arrays keep their true size while the counts given are wrong, so the counts have to
        // be refused before any column is read.
        if (chance(6)) corrupted = true, nCols = chance(50) ? 0 : 5000000;
        if (chance(6)) corrupted = true, nRows = chance(50) ? -1 : 2000000;
        r.constrain(type, IrregularPatternData{r.array<double *>(aCols), nCols, nRows});
        break;
      }
      case GRAIN_LINE: { double *a = points(1, &c); r.constrain(type, GrainLineData{a, c, uniform(0, 2)}); break; }
      case SPLICE_MARKS: r.constrain(type, SpliceMarksData{real(0, 50), real(0, 50)}); break;
      case FIXED_STRIPE_FLIP_ROT_DEP: {
        int32_t polygon = index(), count = uniform(0, 3);
        // One element more than the count, so that none of the arrays is empty when the count is
        // 0.
        std::vector<double> lo(count + 1, 0.0), hi(count + 1, 5.0), angle(count + 1, 0.0);
        std::vector<int32_t> flip(count + 1, 0);
        double *pLo = r.array<double>(lo);
        if (count > 0 && chance(5)) corrupted = true, pLo = nullptr;
        // Done after the arrays are built, so they stay small while the count says 2000000.
        if (chance(5)) corrupted = true, count = chance(50) ? -1 : 2000000;
        r.constrain(type, FixedStripeData{polygon, pLo, r.array<double>(hi), r.array<int32_t>(flip),
                                          r.array<double>(angle), count});
        break;
      }
      case DIRECTION_BIAS: r.constrain(type, DirectionBiasData{uniform(0, 3), real(-10, 110)}); break;
      case DB_ALGORITHM: r.constrain(type, int32_t(0)); break;
      case POLYGON_PROXIMITY: {
        int32_t *a = members(&c);
        r.constrain(type, PolygonProximityData{a, c, {1, 1}, {2, 2}, real(0, 1)});
        break;
      }
      case REMNANT_SHEET: { double *a = points(3, &c); r.constrain(type, RemnantSheetData{a, c}); break; }
      case REFERENCE_LENGTH: r.constrain(type, real(0, 500)); break;
      case RANDOM_SEED: r.constrain(type, uniform(-100000, 100000)); break;
      case STENCIL_MARK: { int32_t *a = members(&c); r.constrain(type, StencilListData{a, c}); break; }
      case RESERVED_4007: r.aConstraints.push_back(NestConstraint{type, r.array<int32_t>({1, 2, 3, 4, 5})}); break;
      case OVERLAP_CALLBACK:
        if (chance(5)) corrupted = true, r.constrain(type, OverlapCallbackData{nullptr});
        else r.constrain(type, OverlapCallbackData{valfix::never_overlap});
        break;
      default: r.constrain(type, int32_t(0)); break;
    }
  }
};

TEST_F(RequestValidation, RandomAndCorruptedConstraintRecords) {
  textile_nesting_api_set_mode(0);
  int32_t nCorrupted = 0, nClean = 0;
  for (uint32_t seed = 1; seed <= 400; seed++) {
    SCOPED_TRACE(seed);
    Request r;
    r.add(square(0, 0, 2));
    r.add(square(5, 0, 2));
    r.add(rect(10, 0, 2, 3), 90.0);
    r.add(rect(15, 0, 2, 3), -90.0, 1);
    r.add({20, 0, 20, 4, 23, 4, 23, 3, 21, 3, 21, 0}, 360.0, -1);
    // A pattern with both repeats, so that the pattern constraints and the irregular pattern are
    // not turned away for want of one.
    r.surface_pattern = 2;
    r.x_rapport = 2.0;
    r.y_rapport = 3.0;
    ConstraintFuzzer fuzz(seed, r);
    int32_t count = fuzz.uniform(1, 5);
    for (int32_t i = 0; i < count; i++) fuzz.add_one();
    std::vector<std::string> before = r.snapshot();
    gFindings.clear();
    int32_t rc = r.run(textile_nesting_api, record);
    // Compares the records byte contents taken before the run, for refused requests as well as
    // accepted ones.
    EXPECT_EQ(r.snapshot(), before);  // the host's records are never written
    bool bRefused = false;
    for (const Finding &f : gFindings) {
      // 139 is an index out of range and 140 a count out of range. Both must be the last finding,
      // which the comparison of addresses within the vector checks.
      if (f.code == 139 || f.code == 140) {
        EXPECT_EQ(f.level, 9);
        EXPECT_EQ(&f, &gFindings.back());  // the validation stops there
        bRefused = true;
      }
      // A missing array or record has no code of its own: it comes as code 1 with a text, so the
      // words have to be searched for.
      if (f.code == 1 && f.args.find("is missing") != std::string::npos) {
        EXPECT_EQ(f.level, 9);
        bRefused = true;
      }
    }
    if (fuzz.corrupted) {
      nCorrupted++;
      EXPECT_EQ(rc, 1);
      ASSERT_FALSE(gFindings.empty());
      EXPECT_EQ(gFindings.back().level, 9);
      // Stopped by the corruption, or earlier by an impossible variant.
      EXPECT_TRUE(bRefused || gFindings.back().code == 104);
    } else {
      nClean++;
      // The result is not tested here, because an uncorrupted request may still end with 1 through
      // such a variant.
      EXPECT_FALSE(bRefused);
    }
  }
  // Both kinds must turn up often enough in the 400 requests; otherwise a change to the
  // percentages could leave one branch nearly untested.
  EXPECT_GT(nCorrupted, 50);
  EXPECT_GT(nClean, 50);
}

}  // namespace

namespace {

// Memory running short at any allocation of the validation of the request with every
// constraint type stops it with error 9 or lets it finish; nothing leaks (the leak checker
// of the sanitizer build sees every block) and the host's records stay as they were.
TEST_F(RequestValidation, MemoryShortAtAnyAllocationStopsCleanly) {
  textile_nesting_api_set_mode(0);
  int32_t nStopped = 0;
  // The failure moves one allocation further with each round. The loop normally ends at the break
  // below, and 4000 is just an upper limit.
  for (int64_t nth = 1; nth <= 4000; nth++) {
    Request r;
    valfix::build_every_constraint_request(r);
    std::vector<std::string> before = r.snapshot();
    gFindings.clear();
    ne_alloc_fail_after(nth, 0);
    int32_t rc = r.run(textile_nesting_api, record);
    // Read before the failure is switched off in the next line, which comes before the
    // expectations so that they run with memory to spare.
    bool bFired = ne_alloc_fault_fired() != 0;
    ne_alloc_fail_after(0, 0);
    EXPECT_EQ(r.snapshot(), before) << nth;
    EXPECT_EQ(stencil_table, nullptr) << nth;
    EXPECT_EQ(surface_obstacle_count, 0) << nth;
    // No failure happened, so the request makes fewer than nth allocations and a larger nth would
    // change nothing.
    if (!bFired) break;  // past the request's last allocation
    // A result of 0 is allowed as well: some allocations can fail and the request still finishes.
    // A stopped request must have reported at least one finding.
    if (rc == 1) {
      nStopped++;
      ASSERT_FALSE(gFindings.empty()) << nth;
    }
  }
  // Without this the test would also pass if the failures never reached the request.
  EXPECT_GT(nStopped, 0);
}

}  // namespace
