// The placement entries made ready before a run: composite members, the variant choice and its
// check, double-layer pairs and their release, fold side classes and fixed positions.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_preparation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

namespace {

using plazfix::rect;

// Copies the list into memory from ne_malloc because the result is hung into a stencil record. The
// tests never free it themselves; clean-up goes through free_all_stencils().
int32_t *int_array(std::vector<int32_t> v) {
  int32_t *a = (int32_t *)ne_malloc(v.size() * sizeof(int32_t));
  memcpy(a, v.data(), v.size() * sizeof(int32_t));
  return a;
}

// The engine keeps its stencil table, layer type, run number and best length in globals, so the
// fixture resets them around each test. A test fills the table first, then calls start(), then
// marks single entries as fixed or excluded, and only then runs the step under test. Entries count
// from 1 and follow the table: with one copy per stencil, entry e belongs to stencil e.
class EntryPreparation : public ::testing::Test {
 protected:
  PlacementRec plaz{};
  void SetUp() override {
    clear_error_list();
    layer_type = 0;
    g_run_number = 0;
    g_best_length = g_best_length2 = 0.0;
    g_max_stencil_area = 100.0;
    g_surface_width = 100.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 20000.0, 100.0, 2000000.0};
  }
  // Runs after a failed ASSERT too, so a test that stops halfway still gives up its record and
  // table. Several tests have already freed both by then, so plaz_free() and free_all_stencils()
  // must accept a second call.
  void TearDown() override {
    plaz_free(&plaz);
    free_all_stencils();
    clear_error_list();
    layer_type = 0;
    g_run_number = 0;
    g_best_length = g_best_length2 = 0.0;
    g_max_stencil_area = 0.0;
  }
  // n stencils, each a 10 x 5 rectangle with the given copies.
  void table(std::vector<int32_t> copies) {
    plazfix::table((int32_t)copies.size());
    // Stencils count from 1 but the vector from 0, hence copies[k - 1].
    for (size_t k = 1; k <= copies.size(); k++)
      plazfix::stencil((int32_t)k, rect(20.0 * k, 0, 10, 5), copies[k - 1]);
  }
  // Stencil base gets one variant per list, each of the listed member stencils.
  static void variants(int32_t base, std::vector<std::vector<int32_t>> groups) {
    StencilRec *s = &stencil_table[base];
    s->variant_groups =
        (StencilVariantGroup *)ne_calloc(groups.size(), sizeof(StencilVariantGroup));
    s->variant_group_count = (int32_t)groups.size();
    for (size_t v = 0; v < groups.size(); v++) {
      // Groups are indexed from 0, while the members they hold are stencil numbers from 1. In
      // {{2}, {3}}, variant 0 is stencil 2 and variant 1 is stencil 3.
      s->variant_groups[v].members = int_array(groups[v]);
      s->variant_groups[v].member_count = (int32_t)groups[v].size();
      for (int32_t m : groups[v]) stencil_table[m].variant_role = 2;
    }
  }
  // Must follow the complete set-up of the stencil table, since the entries are built from it. A
  // failing ASSERT in here only leaves this helper; the calling test carries on.
  void start() {
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  }
  bool inactive(int32_t e) const { return plaz.status[e] & PLAZ_STATUS_INACTIVE_VARIANT; }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < error_list.count; i++) out.push_back(error_list.entries[i]->text);
    return out;
  }
};

// With c variants the base should come up with probability 1 / (10c + 1) and each variant with 10
// / (10c + 1). For c = 1 that is about 909 bases in 10000 draws with a standard deviation near
// 28.7, so the count may be off by about 86.
TEST_F(EntryPreparation, TheBaseIsDrawnOnceInTenTimesTheVariantsPlusOne) {
  for (int32_t c : {1, 2, 3}) {
    SCOPED_TRACE(c);
    std::vector<int32_t> copies(c + 1, 1);
    table(copies);
    std::vector<std::vector<int32_t>> groups;
    for (int32_t v = 0; v < c; v++) groups.push_back({2 + v});
    variants(1, groups);
    start();
    // The fixed seed makes the counts repeatable, so the bound of three standard deviations cannot
    // fail by chance from one run to the next.
    rand_seed(4800 + c);
    const int32_t kDraws = 10000;
    std::vector<int32_t> chosen(c + 1, 0);  // 0 the base, 1 + v variant v
    for (int32_t d = 0; d < kDraws; d++) {
      ASSERT_EQ(hg_waehle_schabl_varianten(&plaz), 0);
      int32_t nFree = 0, which = -1;
      for (int32_t e = 1; e <= c + 1; e++)
        if (!inactive(e)) {
          nFree++;
          which = e - 1;
        }
      // Besides checking the rule of exactly one free entry, this keeps which from being used as
      // an index while it is still -1.
      ASSERT_EQ(nFree, 1) << "draw " << d;
      chosen[which]++;
    }
    double p = 1.0 / (10.0 * c + 1.0), sd = sqrt(kDraws * p * (1.0 - p));
    EXPECT_NEAR(chosen[0], kDraws * p, 3.0 * sd);
    double q = (1.0 - p) / c, sdq = sqrt(kDraws * q * (1.0 - q));
    for (int32_t v = 1; v <= c; v++) EXPECT_NEAR(chosen[v], kDraws * q, 3.0 * sdq) << v;
    EXPECT_TRUE(errors().empty());
    plaz_free(&plaz);
    free_all_stencils();
  }
}

TEST_F(EntryPreparation, FixedAndBlockedEntriesDecideTheVariant) {
  struct Case {
    const char *zWhat;
    int32_t fixed;        // entry made fixed (0 none)
    int32_t blocked;      // entry given status bit 32 (0 none)
    // Zero means that the outcome may vary; then only the blocked entry is checked.
    int32_t free_entry;   // the one entry left free every time
  } aCases[] = {
      {"a fixed member selects its variant", 3, 0, 3},
      {"a fixed base is chosen", 1, 0, 1},
      {"a base left out by a template is never chosen ...", 0, 1, 0},
      {"... nor is a variant whose member is", 0, 2, 0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.zWhat);
    table({1, 1, 1});
    variants(1, {{2}, {3}});
    start();
    if (c.fixed) plaz.fixed[c.fixed] = 1;
    if (c.blocked) plaz_set_flags(&plaz, c.blocked, PLAZ_STATUS_TEMPLATE_EXCLUDED);
    rand_seed(77);
    // One draw would prove little for a blocked base, as it comes up only once in 21 draws with
    // two variants. Over 200 draws an ignored block would show about nine or ten times.
    for (int32_t d = 0; d < 200; d++) {
      ASSERT_EQ(hg_waehle_schabl_varianten(&plaz), 0);
      if (c.free_entry) {
        for (int32_t e = 1; e <= 3; e++) ASSERT_EQ(inactive(e), e != c.free_entry) << e;
      } else {
        ASSERT_TRUE(inactive(c.blocked)) << "draw " << d;
      }
    }
    plaz_free(&plaz);
    free_all_stencils();
  }
}

TEST_F(EntryPreparation, ADrawAtTheUpperEndChoosesTheLastVariant) {
  // u = 1.0 gives r = 10 c: variant c would lie beyond the list.
  table({1, 1, 1});
  variants(1, {{2}, {3}});
  start();
  rand_seed(5);
  IsaacState *g = rand_state();
  // Leaves a single value in the generator and makes it the largest one, so the next draw takes
  // it. This has to come after rand_seed(), which fills the state anew. With two variants r
  // becomes 20, which would point at variant 2, while the list ends at variant 1; entry 3 is
  // expected.
  g->count = 1;
  g->results[0] = 0xFFFFFFFFu;
  ASSERT_EQ(hg_waehle_schabl_varianten(&plaz), 0);
  EXPECT_TRUE(inactive(1));
  EXPECT_TRUE(inactive(2));
  EXPECT_FALSE(inactive(3));
}

TEST_F(EntryPreparation, TwoFreeChoicesAreReportedAndLeftAsTheyAre) {
  // Stencils 1 and 3 both list stencil 2 as their variant. 1 is fixed and keeps its base; 2 is
  // fixed, so 3 takes its variant and frees 2 again: 1 and its variant are free together.
  table({1, 1, 1});
  variants(1, {{2}});
  variants(3, {{2}});
  start();
  plaz.fixed[1] = 1;
  plaz.fixed[2] = 1;
  // The conflict goes to the error list only: the call still returns 0 and does not change the
  // choice to resolve it.
  ASSERT_EQ(hg_waehle_schabl_varianten(&plaz), 0);
  EXPECT_FALSE(inactive(1));
  EXPECT_FALSE(inactive(2));
  EXPECT_TRUE(inactive(3));
  std::vector<std::string> expected = {
      "Original stencil (pnr=1,snr=1) and variant 0 (pnr=2,snr=2) are free at the same time."};
  EXPECT_EQ(errors(), expected);
  // Stops the test before entries[0] is read if the list is empty.
  ASSERT_EQ(error_list.count, 1);
  EXPECT_STREQ(error_list.entries[0]->function_name, "hg_waehle_schabl_varianten");

  // A base left out with two free variants: the second variant is reported against the first.
  plaz_free(&plaz);
  free_all_stencils();
  clear_error_list();
  table({1, 1, 1, 1, 1});
  // Stencil 1 is barred and both its variants are fixed, so whichever of them it switches off is
  // freed again: entry 3 by stencil 4, entry 2 by stencil 5. With the base out, variant 0 is the
  // first free choice and variant 1 is the one reported.
  variants(1, {{2}, {3}});
  variants(4, {{3}});
  variants(5, {{2}});
  start();
  plaz.fixed[2] = 1;
  plaz.fixed[3] = 1;
  plaz_set_flags(&plaz, 1, PLAZ_STATUS_TEMPLATE_EXCLUDED);
  ASSERT_EQ(hg_waehle_schabl_varianten(&plaz), 0);
  EXPECT_FALSE(inactive(2));
  EXPECT_FALSE(inactive(3));
  expected = {"Variant 0 and variant 1 (pnr=3,snr=3) are free at the same time."};
  EXPECT_EQ(errors(), expected);
}

TEST_F(EntryPreparation, CompositeMembersLeaveTheLaying) {
  // Members are taken out only when the composite holds them; with 0 the same member list must
  // leave all entries unmarked.
  for (int32_t held : {1, 0}) {
    SCOPED_TRACE(held);
    table({1, 2, 1});
    StencilRec *s = &stencil_table[1];
    s->composite = 1;
    s->composite_members_held = held;
    s->composite_members = int_array({2, 3});
    s->composite_member_count = 2;
    start();
    ASSERT_EQ(mark_composite_members(&plaz), 0);
    // Entries: 1 the composite, 2 and 3 the copies of stencil 2, 4 stencil 3.
    std::vector<bool> marked;
    for (int32_t e = 1; e <= 4; e++)
      marked.push_back(plaz_test_flags(&plaz, e, PLAZ_STATUS_COMPOSITE_MEMBER));
    // One listing of stencil 2 uses up one copy: entry 2 is marked, while entry 3, the second
    // copy, stays available for laying.
    std::vector<bool> expected = {false, held != 0, false, held != 0};
    EXPECT_EQ(marked, expected);
    plaz_free(&plaz);
    free_all_stencils();
  }
}

// Stencils 1 (upper, partner 2, always paired), 2, 3 (a fold piece laid at the fold) and 4
// (one fixed position limited in x at (33, 44)).
void fold_fixture() {
  plazfix::table(4);
  for (int32_t k = 1; k <= 4; k++) plazfix::stencil(k, rect(20.0 * k, 0, 10, 5), 1);
  stencil_table[1].dl_role = 1;
  stencil_table[1].dl_partner = 2;
  stencil_table[1].dl_pair_mode = 1;
  stencil_table[2].dl_role = 2;
  stencil_table[3].fold = (StencilFold *)ne_calloc(1, sizeof(StencilFold));
  stencil_table[3].fold->when = 1;
  StencilRec *s = &stencil_table[4];
  s->fixed_positions = (StencilFixedPosition *)ne_calloc(1, sizeof(StencilFixedPosition));
  s->fixed_position_count = 1;
  // The point (33, 44) lies midway in the ranges 30 to 36 and 40 to 48. The tests expect the point
  // itself as the position, not a range end.
  s->fixed_positions[0] = StencilFixedPosition{FIXED_KIND_POINT, FIXED_X_LIMITED, 33.0, 44.0,
                                               30.0, 36.0, 40.0, 48.0, 0, 0.0, 0};
}

TEST_F(EntryPreparation, OpenFabricKeepsFoldSidesAndOnlyFixesPositions) {
  fold_fixture();
  start();
  // The 7 is a marker value: if it is still there afterwards, neither step wrote a fold class with
  // layer_type 0.
  for (int32_t e = 1; e <= 4; e++) plaz.fold_side_class[e] = 7;
  // Five values are copied because entries start at 1; index 0 comes along unused.
  std::vector<uint32_t> status(plaz.status, plaz.status + 5);
  std::vector<int32_t> roles(plaz.dl_role, plaz.dl_role + 5);
  rand_seed(3);
  ASSERT_EQ(assign_fold_sides(&plaz, 1), 0);
  ASSERT_EQ(prepare_fold_and_fixed_entries(&plaz), 0);
  EXPECT_EQ(std::vector<uint32_t>(plaz.status, plaz.status + 5), status);
  EXPECT_EQ(std::vector<int32_t>(plaz.dl_role, plaz.dl_role + 5), roles);
  for (int32_t e = 1; e <= 4; e++) EXPECT_EQ(plaz.fold_side_class[e], 7) << e;
  for (int32_t e = 1; e <= 3; e++) EXPECT_EQ(plaz.fixed[e], 0) << e;
  EXPECT_EQ(plaz.fixed[4], 1);
  // Positions are stored as x, y pairs at 2e and 2e + 1, so entry 4 has its x at 8 and its y at 9.
  EXPECT_EQ(plaz.position[8], 33.0);
  EXPECT_EQ(plaz.position[9], 44.0);
}

TEST_F(EntryPreparation, DoubleLayerMakesPairsAndFoldedFabricFoldClasses) {
  fold_fixture();
  layer_type = 2;
  start();
  rand_seed(3);
  ASSERT_EQ(assign_fold_sides(&plaz, 1), 0);
  // Either piece of the pair may become the lower one, so the test reads the outcome and takes the
  // other as upper: 3 - 1 = 2 and 3 - 2 = 1. If neither is lower, the next check fails.
  int32_t lower = plaz.dl_role[1] == PLAZ_ROLE_LOWER ? 1 : 2, upper = 3 - lower;
  EXPECT_EQ(plaz.dl_role[lower], PLAZ_ROLE_LOWER);
  EXPECT_EQ(plaz.dl_role[upper], PLAZ_ROLE_UPPER);
  EXPECT_TRUE(plaz_test_flags(&plaz, lower, PLAZ_STATUS_LOWER_PIECE));
  EXPECT_FALSE(plaz_test_flags(&plaz, upper, PLAZ_STATUS_LOWER_PIECE));

  plaz_free(&plaz);
  layer_type = 1;
  // The pair is dissolved before start() so that the new entries are built without layer roles and
  // entry 1 counts as an ordinary piece.
  stencil_table[1].dl_role = stencil_table[2].dl_role = 0;
  start();
  ASSERT_EQ(prepare_fold_and_fixed_entries(&plaz), 0);
  EXPECT_EQ(plaz.fold_side_class[3], FOLD_CLASS_AT_FOLD_SIDE);  // at the fold, "where" 0
  EXPECT_EQ(plaz.fold_side_class[1], FOLD_CLASS_FREE);
  // The table is changed without another start(): the step reads the fold rule afresh and
  // overwrites the class from the call before.
  stencil_table[3].fold->when = 0;
  ASSERT_EQ(prepare_fold_and_fixed_entries(&plaz), 0);
  EXPECT_EQ(plaz.fold_side_class[3], FOLD_CLASS_OFF_FOLD);
}

// Stencils 1 to 5 are paired with 6 to 10. Each released pair advances the start by 20, two pieces
// of length 10, and a pair is released while its start is within 70 % of the best length. For a
// best length of 200 the limit is 140, so all five pairs go, the last starting at 80.
TEST_F(EntryPreparation, PairsOfModeTwoAreReleasedUntilSeventyPercentOfTheBestLength) {
  struct Case {
    int32_t run;
    double best;
    int32_t released;
  } aCases[] = {
      {1, 100.0, 0},  // never in the first run
      {2, 100.0, 4},  // 0, 20, 40, 60 up to 70; the fifth would start at 80
      {2, 0.0, 1},    // the first release starts at 0, within 70 % of nothing
      {5, 200.0, 5},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << "run " << c.run << ", best " << c.best);
    plazfix::table(10);
    for (int32_t k = 1; k <= 10; k++) plazfix::stencil(k, rect(20.0 * k, 0, 10, 5), 1);
    for (int32_t k = 1; k <= 5; k++) {
      StencilRec *s = &stencil_table[k];
      s->dl_role = 1;
      s->dl_partner = 5 + k;
      s->dl_pair_mode = 2;
      s->fold = (StencilFold *)ne_calloc(1, sizeof(StencilFold));
      s->fold->when = 1;
      stencil_table[5 + k].dl_role = 2;
    }
    layer_type = 2;
    g_run_number = c.run;
    g_best_length = c.best;
    start();
    rand_seed(11);
    ASSERT_EQ(assign_fold_sides(&plaz, 1), 0);
    int32_t released = 0;
    for (int32_t k = 1; k <= 5; k++) {
      int32_t e = k, f = 5 + k;
      if (plaz.dl_role[e] == PLAZ_ROLE_NONE) {
        released++;
        EXPECT_EQ(plaz.dl_role[f], PLAZ_ROLE_NONE);
        EXPECT_FALSE(plaz_test_flags(&plaz, e, PLAZ_STATUS_LOWER_PIECE));
        EXPECT_FALSE(plaz_test_flags(&plaz, f, PLAZ_STATUS_LOWER_PIECE));
      } else {
        // A pair that was kept must have one upper and one lower piece; the sum checks this
        // without fixing which is which.
        EXPECT_EQ(plaz.dl_role[e] + plaz.dl_role[f], PLAZ_ROLE_UPPER + PLAZ_ROLE_LOWER);
      }
    }
    EXPECT_EQ(released, c.released);
    // Released pairs are the first ones in stencil order.
    for (int32_t k = 1; k <= c.released; k++) EXPECT_EQ(plaz.dl_role[k], PLAZ_ROLE_NONE) << k;
    plaz_free(&plaz);
    free_all_stencils();
  }
}

// The role depends on the top edge against the middle of the surface width, with the middle itself
// counting as upper: y = 45.0 gives a top of 50 and upper, y = 45.01 gives 50.01 and lower.
TEST_F(EntryPreparation, AFixedPairedPieceTakesTheLayerOfItsTop) {
  struct Case {
    double y;  // the fixed reference y (the stencil is 5 high from its reference point)
    int32_t role;
  } aCases[] = {{40.0, PLAZ_ROLE_UPPER}, {45.0, PLAZ_ROLE_UPPER}, {45.01, PLAZ_ROLE_LOWER},
                {70.0, PLAZ_ROLE_LOWER}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.y);
    fold_fixture();
    // A partner makes stencil 4 a paired piece, while its own dl_role in the table stays 0, so the
    // role checked below can only come from the fixed position.
    stencil_table[4].dl_partner = 1;
    stencil_table[4].fixed_positions[0].pos_y = c.y;
    layer_type = 2;
    start();
    ASSERT_EQ(prepare_fold_and_fixed_entries(&plaz), 0);
    EXPECT_EQ(plaz.fixed[4], 1);
    EXPECT_EQ(plaz.dl_role[4], c.role);  // the middle of 100 is 50; the top y + 5
    plaz_free(&plaz);
    free_all_stencils();
  }
}

// Runs the preparation through its common entry point. Without composites, pairs or folds in the
// table, the variant choice is what shows: the fixed member, entry 2, switches off its base.
TEST_F(EntryPreparation, TheFourStepsInOrder) {
  table({1, 1});
  variants(1, {{2}});
  start();
  plaz.fixed[2] = 1;
  ASSERT_EQ(prepare_run_entries(&plaz), 0);
  EXPECT_TRUE(inactive(1));
  EXPECT_FALSE(inactive(2));
  // A zeroed record that was never allocated must be refused with code 9.
  PlacementRec empty{};
  EXPECT_EQ(prepare_run_entries(&empty), 9);
}

}  // namespace
