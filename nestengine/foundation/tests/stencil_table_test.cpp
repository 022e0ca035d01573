// The stencil table's life cycle (growth, defaults, release, free-all), outline copies and the
// small helpers on stencils.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/foundation/fabric_layout.h"

namespace {

// Runs the global stencil table through growth, defaults, release and free-all, then checks
// outline copies, option bits and overlap lookups. The table, its order array, the counts and the
// layer type are globals, so the fixture resets the engine before each test and frees the stencils
// after it. A table has to be grown before its defaults are written. Several ownership checks
// assert little themselves and rely on the address sanitizer to report a double free or overrun.
class StencilTable : public ::testing::Test {
 protected:
  void SetUp() override { reset_engine_globals(0); }
  void TearDown() override {
    free_all_stencils();
    layer_type = 0;
  }
  // A table of n stencils with defaults, as validation starts it.
  static void make_table(int32_t n) {
    // The argument is the number of entries to add, not the new total: growing by 1 and then by 2
    // gives a capacity of 3. Stencils are numbered from 1.
    grow_stencil_table(n);
    init_stencil_defaults(1, n);
    stencil_count = n;
  }
};

TEST_F(StencilTable, DefaultsAreWrittenIntoEveryEntry) {
  make_table(2);
  const StencilRec &s = stencil_table[2];
  EXPECT_EQ(s.nr, 2);
  EXPECT_EQ(s.area, -1.0);
  EXPECT_EQ(s.fill_ratio, -1.0);
  EXPECT_EQ(s.copies, -1);
  EXPECT_EQ(s.ref_x, 1e99);
  EXPECT_EQ(s.pair_class, -1);
  EXPECT_EQ(s.sa_marker, -1);
  EXPECT_EQ(s.splice_state, -1);
  EXPECT_EQ(s.variant_role, 1);
  EXPECT_EQ(s.lr_always_symmetrical, 1);
  EXPECT_EQ(s.group_flag, 1);
  EXPECT_STREQ(s.config_code, "XXX");
  // The box starts inverted, minimum at 1e99 and maximum at -1e99, so the first real coordinate
  // replaces both.
  EXPECT_EQ(s.ext_xmin[0], 1e99);
  EXPECT_EQ(s.ext_xmax[3], -1e99);
  EXPECT_EQ(s.ext_ymin[4], 0.0);
  EXPECT_EQ(s.outlines[1][0], nullptr);
}

TEST_F(StencilTable, EveryRequestStartsWithZeroedBlocksOfCountPlusOne) {
  for (int32_t round = 0; round < 2; round++) {
    reset_engine_globals(0);
    grow_stencil_table(3);
    EXPECT_EQ(stencil_capacity_count, 3);
    // Entry 0 and the order array are zeroed; ASan checks that exactly 4 entries exist.
    EXPECT_EQ(stencil_table[0].nr, 0);
    EXPECT_EQ(stencil_order[3], 0);
    // Leaves a mark in the last order entry, so the second round fails above if it gets a block
    // that was not zeroed.
    stencil_order[3] = 7;
    init_stencil_defaults(1, 3);
    stencil_count = 3;
    free_all_stencils();
    EXPECT_EQ(stencil_table, nullptr);
  }
  // A growth within the same request keeps the entries already filled.
  make_table(1);
  strcpy(stencil_table[1].name, "A");
  grow_stencil_table(2);
  // Defaults go only to the new entries 2 to 3; entry 1 is already filled.
  init_stencil_defaults(2, 3);
  EXPECT_EQ(stencil_capacity_count, 3);
  EXPECT_STREQ(stencil_table[1].name, "A");
}

TEST_F(StencilTable, ReleaseFreesEverythingAndRenames) {
  make_table(1);
  StencilRec *p = &stencil_table[1];
  ASSERT_EQ(stencil_new_outlines(p, STENCIL_KIND_KBF, STENCIL_SLOT_HOLES, 2), 0);
  p->outlines[1][5][0]->pts = (double *)calloc(6, sizeof(double));
  p->outlines[1][5][0]->count = 3;
  p->outlines[1][5][1]->extra = (int32_t *)calloc(4, sizeof(int32_t));  // count 0, owns extra
  p->relations = (StencilRelation *)calloc(1, sizeof(StencilRelation));
  p->relations[0].partner_name = strdup("POLYGON3");
  p->relation_count = 1;
  p->base_contour = (StencilOutlineRec *)malloc(sizeof(StencilOutlineRec));
  // malloc leaves the fields undefined, so they must be set before release looks at the pointers.
  init_outline(p->base_contour);
  release_stencil(1);
  EXPECT_STREQ(p->name, "UNGUELTIG");
  for (int32_t kind = 0; kind < STENCIL_KIND_COUNT; kind++)
    for (int32_t slot = 0; slot < STENCIL_SLOT_COUNT; slot++)
      EXPECT_EQ(p->outline_counts[kind][slot], 0);
  EXPECT_EQ(p->config_code, nullptr);
  release_stencil(1);  // a second release finds nothing to free twice
}

TEST_F(StencilTable, SharedStarDecompositionIsFreedOnce) {
  make_table(3);
  StarDecomposition *pShared = (StarDecomposition *)calloc(1, sizeof(StarDecomposition));
  pShared->count = 1;
  pShared->pieces = (double **)calloc(1, sizeof(double *));
  pShared->pieces[0] = (double *)calloc(6, sizeof(double));
  pShared->counts = (int32_t *)calloc(1, sizeof(int32_t));
  pShared->counts[0] = 3;
  // The three stencils hold the same decomposition pointer, but each owns its own member list.
  // That list is 1, 2, 3, the stencil's own number included.
  for (int32_t k = 1; k <= 3; k++) {
    stencil_table[k].star_decomposition = pShared;
    stencil_table[k].equal_members = (int32_t *)malloc(3 * sizeof(int32_t));
    for (int32_t j = 0; j < 3; j++) stencil_table[k].equal_members[j] = j + 1;
    stencil_table[k].equal_count = 3;
  }
  free_all_stencils();  // ASan reports a second free of the shared record
  EXPECT_EQ(stencil_table, nullptr);
}

TEST_F(StencilTable, CopyOutline) {
  StencilOutlineRec src, dst;
  init_outline(&src);
  src.extra = (int32_t *)malloc(4 * sizeof(int32_t));
  for (int32_t i = 0; i < 4; i++) src.extra[i] = i + 10;
  src.area = 2.5;
  // dst was never initialised, so the copy itself must set its pointers.
  copy_outline(&src, &dst);  // no vertices: scalars and the extra block only
  EXPECT_EQ(dst.pts, nullptr);
  EXPECT_EQ(dst.area, 2.5);
  ASSERT_NE(dst.extra, nullptr);
  EXPECT_NE(dst.extra, src.extra);
  EXPECT_EQ(dst.extra[3], 13);
  free_outline(&dst);

  double aPts[6] = {0, 0, 0, 1, 1, 0};
  // The points now live on the stack, so src must not go to free_outline; only its extra block is
  // freed at the end.
  src.pts = aPts;
  src.count = 3;
  copy_outline(&src, &dst);
  ASSERT_NE(dst.pts, nullptr);
  EXPECT_NE(dst.pts, aPts);
  EXPECT_EQ(memcmp(dst.pts, aPts, sizeof aPts), 0);
  EXPECT_EQ(dst.inner_angles, nullptr);
  free_outline(&dst);
  free(src.extra);
}

TEST_F(StencilTable, OptionBitsAndOverlapPartners) {
  // 7 is binary 111: bits 0 to 2 are set and bit 3 is clear.
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(option_bit_set(7, k), k < 3 ? 1 : 0) << k;
  make_table(2);
  stencil_table[1].overlap_partners = (int32_t *)malloc(sizeof(int32_t));
  stencil_table[1].overlap_partners[0] = 2;
  stencil_table[1].overlap_count = 1;
  // Starts at -1 so that a call that writes nothing cannot pass for a 0.
  int32_t out = -1;
  layer_type = 0;  // open fabric: never an overlap partner
  is_overlap_partner(1, 2, &out);
  EXPECT_EQ(out, 0);
  layer_type = 2;
  is_overlap_partner(1, 2, &out);
  EXPECT_EQ(out, 1);
  // Only stencil 1 lists a partner, so the swapped call gives 0: the lookup is not symmetrical.
  is_overlap_partner(2, 1, &out);
  EXPECT_EQ(out, 0);
}

}  // namespace
