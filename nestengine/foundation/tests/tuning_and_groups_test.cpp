// Run-to-run tuning of parameters (re-weighting, draws, lookup), the simultaneous-rotation
// groups of stencil copies, and the shape comparison of two outlines.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_shapes.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"
#include "nestengine/foundation/trace.h"

namespace {

class Tuning : public ::testing::Test {
 protected:
  void TearDown() override { dyn_para_tune_free(); }
};

std::vector<double> cumulative(int32_t id) {
  const DynTuneRec &r = dyn_tune_registry[id];
  return std::vector<double>(r.cumulative, r.cumulative + r.range_count + 1);
}

TEST_F(Tuning, ReweightingFavoursTheRangesThatGainedMore) {
  const double aRanges[6] = {0, 1, 1, 2, 2, 3};
  int32_t id = -1;
  ASSERT_EQ(dyn_para_tune_init_para("p", aRanges, 3, 2147483647, 765, 187, 370, 130, &id), 0);
  ASSERT_EQ(id, 0);
  dyn_para_tune_add_result(id, "p", 0.5, 2.0);
  dyn_para_tune_add_result(-1, "p", 1.5, 4.0);  // by name
  dyn_para_tune_add_result(id, "p", 2.5, 6.0);
  EXPECT_EQ(dyn_tune_registry[id].reports, 3);
  ASSERT_EQ(dyn_para_tune_update_para(-1, "p"), 0);
  // v = 0, 0.5, 1; floor 1.5 / 11; cumulative 0, 1/12, 7/18, 1.
  std::vector<double> c = cumulative(id);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_NEAR(c[1], 1.0 / 12.0, 1e-12);
  EXPECT_NEAR(c[2], 7.0 / 18.0, 1e-12);
  EXPECT_NEAR(c[3], 1.0, 1e-12);
  const DynTuneRec &r = dyn_tune_registry[id];
  EXPECT_NEAR(r.scores[0], 0.375 * 1.5 / 11.0, 1e-12);  // 0.051136...
  EXPECT_NEAR(r.scores[1], 0.1875, 1e-12);
  EXPECT_NEAR(r.scores[2], 0.375, 1e-12);
  EXPECT_EQ(r.reports, 0);
  for (int32_t k = 0; k < 3; k++) {
    EXPECT_EQ(r.gain_sums[k], 0.0);
    EXPECT_EQ(r.use_counts[k], 0);
  }
  // Mean gains: two reports of 3 on the first range weigh like one of 3.
  dyn_para_tune_add_result(id, "p", 0.2, 3.0);
  dyn_para_tune_add_result(id, "p", 0.7, 3.0);
  dyn_para_tune_add_result(id, "p", 1.2, 3.0);
  dyn_para_tune_update_para(id, nullptr);
  // a = 3, 3, 0: d = 1, 1, 0; with the scores v = 1.0511, 1.1875, 0.375.
  c = cumulative(id);
  double v0 = 1.0 + 0.375 * 1.5 / 11.0, v1 = 1.1875, v2 = 0.375, T = v0 + v1 + v2;
  EXPECT_NEAR(c[1], v0 / T, 1e-12);
  EXPECT_NEAR(c[2], (v0 + v1) / T, 1e-12);
}

TEST_F(Tuning, TheFirstDrawReweightsAndLaterOnesWaitForTheInterval) {
  const double aRanges[8] = {12, 12, 14, 14, 16, 16, 18, 20};
  int32_t id = -1;
  ASSERT_EQ(dyn_para_tune_init_para("hgas5", aRanges, 4, 2147483647, -1, -1, -1, -1, &id), 0);
  EXPECT_EQ(dyn_tune_registry[id].current_range, -1);
  EXPECT_EQ(dyn_tune_registry[id].current_value, 1e100);
  EXPECT_EQ(cumulative(id), (std::vector<double>{0, 0, 0, 0, 0}));

  // The draw replays the generator: u picks the range, a second draw the value in it.
  rand_seed(99);
  double u = rand_unit();
  int32_t r = u >= 0.75 ? 3 : (int32_t)(u / 0.25);
  double expected = rand_uniform_real(aRanges[2 * r], aRanges[2 * r + 1]);
  rand_seed(99);
  double value = -1.0;
  ASSERT_EQ(dyn_para_tune_get_para(id, nullptr, 0, &value), 0);
  EXPECT_EQ(cumulative(id), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));  // uniform
  EXPECT_EQ(value, expected);
  EXPECT_EQ(dyn_tune_registry[id].current_range, r);
  EXPECT_EQ(dyn_tune_registry[id].current_value, value);
  EXPECT_EQ(dyn_tune_registry[id].draws_since_update, 0);

  // Gains on one range change nothing until a draw is forced.
  dyn_para_tune_add_result(id, nullptr, 19.0, 10.0);
  dyn_para_tune_get_para(id, nullptr, 0, &value);
  EXPECT_EQ(dyn_tune_registry[id].draws_since_update, 1);
  EXPECT_EQ(cumulative(id)[1], 0.25);
  dyn_para_tune_get_para(-1, "hgas5", 1, &value);
  EXPECT_LT(cumulative(id)[3], 0.75);  // the last range now takes more than a quarter
  EXPECT_EQ(dyn_tune_registry[id].draws_since_update, 0);
}

TEST_F(Tuning, AResultGoesToTheDrawnRangeEvenWhereRangesOverlap) {
  const double aRanges[4] = {0, 1, 0, 1};
  int32_t id = -1;
  ASSERT_EQ(dyn_para_tune_init_para("o", aRanges, 2, 5, 0, 0, 0, 0, &id), 0);
  rand_seed(3);
  double value = 0.0;
  int32_t r = -1;
  // Draw until the second range comes up; its value lies in the first range as well.
  for (int i = 0; i < 100 && r != 1; i++) {
    dyn_para_tune_get_para(id, nullptr, 0, &value);
    r = dyn_tune_registry[id].current_range;
  }
  ASSERT_EQ(r, 1);
  dyn_para_tune_add_result(id, nullptr, value, 2.0);
  EXPECT_EQ(dyn_tune_registry[id].use_counts[1], 1);
  EXPECT_EQ(dyn_tune_registry[id].use_counts[0], 0);
  dyn_para_tune_add_result(id, nullptr, value == 0.5 ? 0.25 : 0.5, 2.0);  // another: the first
  EXPECT_EQ(dyn_tune_registry[id].use_counts[0], 1);
}

TEST_F(Tuning, LookupIsExactAndUnknownNamesTuneNothing) {
  const double aRanges[2] = {1, 4};
  int32_t idA = -1, idB = -1, id = 7;
  ASSERT_EQ(dyn_para_tune_init_para("hg_links", aRanges, 1, 1, 0, 0, 0, 0, &idA), 0);
  ASSERT_EQ(dyn_para_tune_init_para("hg_links_rechts", aRanges, 1, 1, 0, 0, 0, 0, &idB), 0);
  EXPECT_EQ(idB, 1);
  EXPECT_EQ(dyn_para_tune_ermittle_id_aus_name("hg_links_rechts", &id), 0);
  EXPECT_EQ(id, 1);
  int32_t nTraces = trace_message_count();
  EXPECT_EQ(dyn_para_tune_ermittle_id_aus_name("hg_links_r", &id), 1);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(trace_message_count(), nTraces + 1);
  EXPECT_STREQ(trace_message_last(),
               "dyn_para_tune_ermittle_id_aus_name(): Parameternamen 'hg_links_r' nicht "
               "gefunden ...");
  double value = 42.0;
  EXPECT_EQ(dyn_para_tune_get_para(-1, "nosuch", 1, &value), 0);
  EXPECT_EQ(value, 42.0);
  EXPECT_EQ(dyn_para_tune_add_result(-1, "nosuch", 1.0, 1.0), 0);
  EXPECT_EQ(dyn_para_tune_get_para(17, nullptr, 1, &value), 0);  // an id never handed out
  EXPECT_EQ(value, 42.0);
  // A parameter registered without ranges draws nothing.
  ASSERT_EQ(dyn_para_tune_init_para("empty", nullptr, 0, 1, 0, 0, 0, 0, &id), 0);
  EXPECT_EQ(dyn_para_tune_get_para(id, nullptr, 0, &value), 0);
  EXPECT_EQ(value, 42.0);
  dyn_para_tune_free();
  EXPECT_EQ(dyn_tune_count, 0);
  EXPECT_EQ(dyn_tune_registry, nullptr);
  EXPECT_EQ(dyn_para_tune_ermittle_id_aus_name("hg_links", &id), 1);
}

// ---- Simultaneous-rotation groups ----

// Relations of type 512 among the members, as the constraint translation makes them.
void join_simultaneous(std::vector<int32_t> aMembers) {
  for (int32_t s : aMembers) {
    StencilRec *p = &stencil_table[s];
    for (int32_t t : aMembers) {
      if (t == s) continue;
      p->relations = (StencilRelation *)realloc(p->relations,
                                                (p->relation_count + 1) * sizeof(StencilRelation));
      ASSERT_NE(p->relations, nullptr);
      StencilRelation *pRel = &p->relations[p->relation_count++];
      memset(pRel, 0, sizeof *pRel);
      pRel->type = RELATION_SIMULTANEOUS_ROTATION;
      pRel->partner_name = strdup(stencil_table[t].name);
      pRel->partner = t;
      pRel->group = -1;
    }
  }
}

TEST(RotationGroups, EachConstraintIsOneGroupOfItsFoundersRanges) {
  fixture_table(6);
  for (int32_t k = 1; k <= 6; k++) stencil_table[k].copies = 1;
  join_simultaneous({1, 2, 3});
  join_simultaneous({4, 5});
  ASSERT_EQ(assign_simultaneous_rotation_groups(), 0);
  EXPECT_EQ(g_rot_group_count, 2);
  for (int32_t k = 1; k <= 5; k++) {
    ASSERT_NE(stencil_table[k].simrot_groups, nullptr) << k;
    EXPECT_EQ(stencil_table[k].simrot_groups[0], k <= 3 ? 1 : 2) << k;
  }
  EXPECT_EQ(stencil_table[6].simrot_groups, nullptr);  // no relation: no group
  ASSERT_NE(g_rot_group_ranges, nullptr);
  EXPECT_EQ(g_rot_group_ranges[1], &stencil_table[1].rot_intervals);
  EXPECT_EQ(g_rot_group_ranges[2], &stencil_table[4].rot_intervals);
  // Numbering again starts afresh, so the list and the copies' numbers keep agreeing.
  ASSERT_EQ(assign_simultaneous_rotation_groups(), 0);
  EXPECT_EQ(g_rot_group_count, 2);
  EXPECT_EQ(stencil_table[5].simrot_groups[0], 2);
  EXPECT_EQ(g_rot_group_ranges[2], &stencil_table[4].rot_intervals);
  free_all_stencils();
  EXPECT_EQ(g_rot_group_ranges, nullptr);
  EXPECT_EQ(g_rot_group_count, 0);
}

// ---- Shape comparison ----

ShapeOutline outline_of(const std::vector<double> &aPts, const IntervalList *pRotations) {
  ShapeOutline s = {aPts.data(), nullptr, 0.0, 1e99, 1e99, (int32_t)aPts.size() / 2, 0,
                    pRotations};
  return s;
}

struct Rated {
  int32_t rc, flag;
  double angle, overlap, area, scale, score;
};

Rated rate(const std::vector<double> &aA, const std::vector<double> &aB,
           const IntervalList *pRotations) {
  ShapeOutline sA = outline_of(aA, nullptr), sB = outline_of(aB, pRotations);
  Rated r = {-1, -1, 9, 9, 9, 9, 9};
  r.rc = compare_stencil_shapes(&sA, &sB, &r.flag, &r.angle, &r.overlap, &r.area, &r.scale,
                                &r.score);
  return r;
}

TEST(ShapeSimilarity, AnOutlineAgainstItselfScoresOne) {
  // An L shape, clockwise.
  const std::vector<double> aL = {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 0};
  double aLower[1] = {0.0}, aUpper[1] = {0.0}, aStep[1] = {0.0};
  IntervalList sFixed = {aLower, aUpper, aStep, 1};
  Rated r = rate(aL, aL, &sFixed);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.angle, 0.0);
  EXPECT_NEAR(r.overlap, 1.0, 1e-9);
  EXPECT_NEAR(r.area, 1.0, 1e-12);
  EXPECT_NEAR(r.scale, 1.0, 1e-12);
  EXPECT_NEAR(r.score, 1.0, 1e-9);
  // Turned by a quarter it is a different shape on the same box.
  aLower[0] = aUpper[0] = M_PI / 2;
  r = rate(aL, aL, &sFixed);
  EXPECT_EQ(r.angle, M_PI / 2);
  EXPECT_LT(r.overlap, 0.9);
  EXPECT_NEAR(r.scale, 4.0 / 9.0, 1e-9);  // 3 x 2 box onto a 2 x 3 one: 2/3 and 3/2
}

TEST(ShapeSimilarity, AScoreAboveNinetyNineHundredthsEndsTheSearch) {
  // A is 1 x 1.01, B 1.01 x 1. At angle 0 B maps onto A with scale ratio 1/1.0201: score
  // 0.995, enough to stop; at a quarter turn it would fit exactly (score 1).
  const std::vector<double> aA = {0, 0, 0, 1.01, 1, 1.01, 1, 0};
  const std::vector<double> aB = {0, 0, 0, 1, 1.01, 1, 1.01, 0};
  double aLower[1] = {0.0}, aUpper[1] = {M_PI / 2}, aStep[1] = {M_PI / 2};
  IntervalList sTwo = {aLower, aUpper, aStep, 1};
  Rated r = rate(aA, aB, &sTwo);
  EXPECT_EQ(r.angle, 0.0);
  EXPECT_NEAR(r.score, 0.25 * (3.0 + 1.0 / 1.0201), 1e-9);
  // Without the early angle the quarter turn is found and fits.
  aLower[0] = M_PI / 2;
  r = rate(aA, aB, &sTwo);
  EXPECT_EQ(r.angle, M_PI / 2);
  EXPECT_NEAR(r.score, 1.0, 1e-9);
}

TEST(ShapeSimilarity, NoAngleToTryLeavesMinusOne) {
  const std::vector<double> aBox = {0, 0, 0, 1, 1, 1, 1, 0};
  IntervalList sNone = {nullptr, nullptr, nullptr, 0};
  Rated r = rate(aBox, aBox, &sNone);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.score, -1.0);
  EXPECT_EQ(r.overlap, -1.0);
  EXPECT_EQ(r.area, -1.0);
  EXPECT_EQ(r.scale, -1.0);
  EXPECT_EQ(r.angle, 0.0);
  // A flat outline cannot be scaled onto the box: no angle is rated.
  double aLower[1] = {0.0}, aUpper[1] = {0.0}, aStep[1] = {0.0};
  IntervalList sFixed = {aLower, aUpper, aStep, 1};
  const std::vector<double> aFlat = {0, 0, 1, 0, 2, 0};
  r = rate(aBox, aFlat, &sFixed);
  EXPECT_EQ(r.score, -1.0);
}

}  // namespace
