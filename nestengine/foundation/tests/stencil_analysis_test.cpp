// Stencil analysis: exact lookup by name, the merge and ordering of rotation ranges, the area
// order and the groups of stencils of the same shape.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"

namespace {

// Boxes of widths 1, 3 and 2 and height 1 at the origin (area 1, 3, 2); stencil 4 is stencil
// 1 again. Each stencil has the rotation list [0, 0].
class StencilAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine_globals(0);
    grow_stencil_table(4);
    init_stencil_defaults(1, 4);
    stencil_count = 4;
    const double aWidths[5] = {0, 1, 3, 2, 1};
    for (int32_t k = 1; k <= 4; k++) {
      StencilRec *p = &stencil_table[k];
      double w = aWidths[k];
      const double aBox[8] = {0, 0, 0, 1, w, 1, w, 0};
      p->ref_x = 0.0;
      p->ref_y = 0.0;
      p->area = w;
      for (int32_t kind = 0; kind <= 1; kind++) {
        ASSERT_NE(fixture_outline(p, kind, STENCIL_SLOT_OUTER, aBox, 4, w), nullptr);
      }
      ASSERT_EQ(intervals_reset(p), 0);
    }
    strcpy(stencil_table[1].name, "POLYGON10");
    strcpy(stencil_table[2].name, "POLYGON1");
    strcpy(stencil_table[3].name, "SLEEVE");
    strcpy(stencil_table[4].name, "POLYGON100");
  }
  void TearDown() override { free_all_stencils(); }
};

TEST_F(StencilAnalysis, LookupByNameComparesTheWholeTrimmedName) {
  struct Case {
    const char *name;
    int32_t expected;
  } aCases[] = {{"POLYGON1", 2},     // not POLYGON10, which comes first
                {"POLYGON1 \n ", 2}, {"POLYGON100", 4}, {"SLEEVE\n", 3},
                {"POLYGON", -1},     {"", 0}};
  for (const Case &c : aCases) {
    StencilNameKey sKey = {c.name, &stencil_table[1].rot_intervals};
    EXPECT_EQ(bestimme_schabl_nr_aus_name(&sKey), c.expected) << c.name;
  }
  StencilNameKey sNoList = {"SLEEVE", nullptr};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sNoList), -1);
  ASSERT_EQ(intervals_set_single(&stencil_table[3], 0.0, 1.0, 0.0), 0);
  StencilNameKey sOtherList = {"SLEEVE", &stencil_table[1].rot_intervals};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sOtherList), -1);
  std::string sLong(200, 'A');
  StencilNameKey sTooLong = {sLong.c_str(), &stencil_table[1].rot_intervals};
  EXPECT_EQ(bestimme_schabl_nr_aus_name(&sTooLong), -1);
}

TEST(RotationRanges, MergeOverlappingAndOrderTheOthers) {
  double aLower[3] = {0.0, 0.5, 3.0}, aUpper[3] = {1.0, 2.0, 4.0}, aStep[3] = {0.1, 0.2, 0.3};
  IntervalList sList = {aLower, aUpper, aStep, 3};
  merge_rotation_ranges(&sList);
  ASSERT_EQ(sList.count, 2);
  EXPECT_EQ(aLower[0], 0.0);
  EXPECT_EQ(aUpper[0], 2.0);
  EXPECT_EQ(aStep[0], 0.1);  // the first range's step
  EXPECT_EQ(aLower[1], 3.0);

  double bLower[2] = {2.0, 0.0}, bUpper[2] = {3.0, 1.0}, bStep[2] = {0.5, 0.25};
  IntervalList sSwap = {bLower, bUpper, bStep, 2};
  merge_rotation_ranges(&sSwap);
  ASSERT_EQ(sSwap.count, 2);
  EXPECT_EQ(bLower[0], 0.0);
  EXPECT_EQ(bUpper[0], 1.0);
  EXPECT_EQ(bStep[0], 0.25);
  EXPECT_EQ(bLower[1], 2.0);

  double cLower[3] = {2.0, 0.0, 1.0}, cUpper[3] = {3.0, 1.0, 2.0}, cStep[3] = {0, 0, 0};
  IntervalList sChain = {cLower, cUpper, cStep, 3};  // touching ranges close up into one
  merge_rotation_ranges(&sChain);
  ASSERT_EQ(sChain.count, 1);
  EXPECT_EQ(cLower[0], 0.0);
  EXPECT_EQ(cUpper[0], 3.0);
}

TEST_F(StencilAnalysis, AreaOrderAndEqualGroups) {
  ASSERT_EQ(order_stencils_by_area(), 0);
  EXPECT_EQ(stencil_order[1], 2);
  EXPECT_EQ(stencil_order[2], 3);
  // Stencils 1 and 4 share area 1; their order between them is free.
  EXPECT_TRUE((stencil_order[3] == 1 && stencil_order[4] == 4) ||
              (stencil_order[3] == 4 && stencil_order[4] == 1));

  ASSERT_EQ(build_equal_groups(), 0);
  for (int32_t k : {1, 4}) {
    ASSERT_EQ(stencil_table[k].equal_count, 2) << k;
    EXPECT_EQ(stencil_table[k].equal_members[0], 1);  // the leader
    EXPECT_EQ(stencil_table[k].equal_members[1], 4);
    EXPECT_EQ(stencil_table[k].equal_swappable[1], 1);
  }
  ASSERT_EQ(stencil_table[2].equal_count, 1);
  EXPECT_EQ(stencil_table[2].equal_members[0], 2);
}

TEST_F(StencilAnalysis, PairFitsOfEqualGroupsAndPairClasses) {
  ASSERT_EQ(build_equal_groups(), 0);
  ASSERT_EQ(build_pair_fits(), 0);
  // Stencils 1 and 4 form one group: each lists both, sorted by partner, at the full turn.
  for (int32_t k : {1, 4}) {
    const StencilRec &s = stencil_table[k];
    ASSERT_EQ(s.pair_fit_count, 2) << k;
    EXPECT_EQ(s.pair_fits[0].partner, 1);
    EXPECT_EQ(s.pair_fits[1].partner, 4);
    EXPECT_DOUBLE_EQ(s.pair_fits[0].angle, 2.0 * M_PI);
    EXPECT_EQ(s.pair_fits[0].score, 1.0);
  }
  ASSERT_EQ(stencil_table[3].pair_fit_count, 1);
  EXPECT_EQ(stencil_table[3].pair_fits[0].partner, 3);

  assign_pair_classes();
  EXPECT_EQ(pair_class_count, 3);
  EXPECT_EQ(stencil_table[1].pair_class, 0);
  EXPECT_EQ(stencil_table[2].pair_class, 1);
  EXPECT_EQ(stencil_table[3].pair_class, 2);
  EXPECT_EQ(stencil_table[4].pair_class, 0);  // the class of its first partner, stencil 1
}

TEST_F(StencilAnalysis, NetAreasAndFillRatios) {
  StencilRec *p = &stencil_table[2];
  ASSERT_EQ(stencil_new_outlines(p, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES, 1), 0);
  p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][0]->area = 0.5;
  p->ext_xmin[0] = 0.0;
  p->ext_xmax[0] = 4.0;
  p->ext_ymin[0] = 0.0;
  p->ext_ymax[0] = 1.0;
  compute_net_areas();
  compute_fill_ratios();
  EXPECT_DOUBLE_EQ(p->net_area, 2.5);
  EXPECT_DOUBLE_EQ(p->fill_ratio, 0.75);
}

}  // namespace
