// The groups that constraints leave on the stencils: pattern-matching groups of the relations
// (numbered only with a fabric pattern) and simultaneous-rotation groups of the copies, both
// directly after validation and through a validation-only request of the export.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/pattern_groups.h"
#include "nestengine/placement/request_validation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using valfix::Request;

int32_t ignore(NestErrorDetails *) { return 0; }

int32_t validate(Request &r) { return valfix::validate_directly(r, ignore); }

// The groups of stencil k's relations, in list order.
std::vector<int32_t> groups(int32_t k) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < stencil_table[k].relation_count; i++)
    v.push_back(stencil_table[k].relations[i].group);
  return v;
}

void five_squares(Request &r) {
  for (int32_t i = 0; i < 5; i++) r.add(valfix::square(3.0 * i, 0, 2));
  r.surface_pattern = 1;
  r.y_rapport = 3.0;
}

TEST(PatternGroups, NumberedWhenAPatternIsInForce) {
  struct Case {
    const char *name;
    std::function<void(Request &)> build;
    std::vector<std::vector<int32_t>> groups;  // per stencil 1 to 5
  } aCases[] = {
      {"one pattern constraint: both entries in group 1; a position 0, rotation -1",
       [](Request &r) {
         five_squares(r);
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {4, 1}, 0.0});
         r.constrain(PATTERN_POSITION, PatternPositionData{2, {7, 1}, {0.5, 1e20}});
         r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({3, 4}), 2});
       },
       {{1}, {1}, {0}, {-1}, {-1}}},
      {"no pattern: every group stays -1",
       [](Request &r) {
         five_squares(r);
         r.surface_pattern = 0;
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {4, 1}, 0.0});
         r.constrain(PATTERN_POSITION, PatternPositionData{2, {7, 1}, {0.5, 1e20}});
       },
       {{-1}, {-1}, {-1}, {}, {}}},
      {"two entries of one stencil at one point share a group with both partners",
       [](Request &r) {
         five_squares(r);
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {4, 1}, 0.0});
         r.constrain(PATTERN, PatternData{PATTERN_OS, 0, 2, {1, 1}, {7, 1}, 0.0});
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 3, {1, 1.5}, {10, 1}, 0.0});
       },
       {{1, 1, 2}, {1}, {1}, {2}, {}}},
      {"groups reach the partners' matching entries and no further",
       [](Request &r) {
         five_squares(r);
         r.constrain(PATTERN, PatternData{PATTERN_O, 3, 4, {10, 1}, {13, 1}, 0.0});
         r.constrain(PATTERN, PatternData{PATTERN_O, 1, 3, {4, 1}, {10, 1}, 0.0});
         r.constrain(PATTERN, PatternData{PATTERN_O, 0, 1, {1, 1}, {4, 1.5}, 0.0});
       },
       // 1 founds group 1 with 2's matching entry; 2's entry at (4, 1) founds 2 with 4's
       // matching entry; 4's other entry at that point still has none and founds 3 with 5's.
       {{1}, {2, 1}, {}, {3, 2}, {3}}},
  };
  for (const auto &c : aCases) {
    Request r;
    c.build(r);
    ASSERT_EQ(validate(r), VALIDATION_OK) << c.name;
    for (int32_t k = 1; k <= 5; k++) EXPECT_EQ(groups(k), c.groups[k - 1]) << c.name << " " << k;
    // Numbering again changes nothing.
    group_pattern_partners();
    for (int32_t k = 1; k <= 5; k++) EXPECT_EQ(groups(k), c.groups[k - 1]) << c.name << " " << k;
    free_engine_data();
  }
}

// What a finding of a validation-only request shows of the stencils while it runs.
struct Snapshot {
  std::vector<std::vector<int32_t>> relation_groups, copy_groups;
  int32_t rot_group_count = -1;
};
std::vector<Snapshot> gSnapshots;

int32_t snapshot(NestErrorDetails *) {
  Snapshot s;
  for (int32_t k = 1; k <= stencil_count; k++) {
    s.relation_groups.push_back(groups(k));
    const StencilRec &p = stencil_table[k];
    s.copy_groups.push_back(p.simrot_groups ? std::vector<int32_t>(p.simrot_groups,
                                                                   p.simrot_groups + p.copies)
                                            : std::vector<int32_t>{});
  }
  s.rot_group_count = g_rot_group_count;
  gSnapshots.push_back(s);
  return 0;
}

TEST(ConstraintGroups, AValidationOnlyRequestLeavesTheGroupsOnTheStencils) {
  textile_nesting_api_set_mode(0);
  Request r;
  for (int32_t i = 0; i < 6; i++) r.add(valfix::square(3.0 * i, 0, 2), 90.0);
  r.surface_pattern = 2;
  r.x_rapport = 2.0;
  r.y_rapport = 3.0;
  r.combi = 0;  // without placement groups: finding 136, the last the validation makes
  r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({0, 1, 2}), 3});
  r.constrain(SIMULT_ROTATION, SimultRotationData{r.array<int32_t>({3, 4}), 2});
  r.constrain(PATTERN, PatternData{PATTERN_O, 3, 5, {10, 1}, {16, 1}, 90.0});
  gSnapshots.clear();
  EXPECT_EQ(r.run(textile_nesting_api, snapshot), 0);
  textile_nesting_api_set_mode(1);
  ASSERT_FALSE(gSnapshots.empty());
  const Snapshot &s = gSnapshots.back();  // the 136
  ASSERT_EQ(s.copy_groups.size(), 6u);
  std::vector<std::vector<int32_t>> aCopies = {{1}, {1}, {1}, {2}, {2}, {}};
  EXPECT_EQ(s.copy_groups, aCopies);
  EXPECT_EQ(s.rot_group_count, 2);
  // Stencil 4: two rotation entries, then the pattern entry; stencil 6 its partner.
  EXPECT_EQ(s.relation_groups[3], (std::vector<int32_t>{-1, 1}));
  EXPECT_EQ(s.relation_groups[5], (std::vector<int32_t>{1}));
  EXPECT_EQ(s.relation_groups[0], (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(stencil_table, nullptr);  // and the request freed them
  EXPECT_EQ(g_rot_group_ranges, nullptr);
}

}  // namespace
