// The run's placement record: entries from the stencil table, start values, status bits, deep
// and shallow copies, release, and memory failing at every allocation.
#include <gtest/gtest.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"

namespace {

using plazfix::rect;

// Holds no data of its own: the tests work on process-wide state, namely the stencil table,
// layer_type, g_max_limited_angles and the armed allocation failure. Teardown puts all four back,
// so a test that stops at a failed ASSERT does not pass its settings on to the next one.
class RunPlacement : public ::testing::Test {
 protected:
  void TearDown() override {
    layer_type = 0;
    g_max_limited_angles = 0;
    ne_alloc_fail_after(0, 0);
    free_all_stencils();
  }
};

// Stencils of quantities 3, 1 and 2; the first has two partner relations, the second is the
// lower piece of a double-layer pair and belongs to group 4 and second group 7.
void three_stencils() {
  // The quantities add up to six entries: 1 to 3 belong to stencil 1, 4 to stencil 2, and 5 and 6
  // to stencil 3. The tests below use these entry numbers directly.
  plazfix::table(3);
  plazfix::stencil(1, rect(0, 0, 10, 20), 3);
  plazfix::stencil(2, rect(5, 5, 30, 10), 1);
  plazfix::stencil(3, rect(0, 0, 4, 4), 2);
  StencilRec *s1 = &stencil_table[1];
  s1->relations = (StencilRelation *)ne_calloc(2, sizeof(StencilRelation));
  s1->relation_count = 2;
  StencilRec *s2 = &stencil_table[2];
  s2->dl_role = PLAZ_ROLE_LOWER;
  s2->group = (int32_t *)ne_malloc(sizeof(int32_t));
  *s2->group = 4;
  s2->group2 = 7;
  s2->allowance_x = 0.5;
  s2->allowance_y = 0.25;
}

// Gives entry e a placed outline, one hole and a host pair, as laying would.
void lay_by_hand(PlacementRec *p, int32_t e, double x) {
  // The outline starts at (x, 0) and the hole at (x + 2, 2), so x = 40 gives first coordinates 40
  // and 42, which the copy test looks for.
  std::vector<double> pts = rect(x, 0, 10, 20);
  p->outline[e] = (double *)ne_malloc(pts.size() * sizeof(double));
  memcpy(p->outline[e], pts.data(), pts.size() * sizeof(double));
  p->outline_count[e] = 4;
  p->hole_outlines[e] = (double **)ne_calloc(1, sizeof(double *));
  p->hole_counts[e] = (int32_t *)ne_calloc(1, sizeof(int32_t));
  p->hole_areas[e] = (double *)ne_calloc(1, sizeof(double));
  p->hole_slots[e] = 1;
  p->hole_outlines[e][0] = (double *)ne_malloc(8 * sizeof(double));
  std::vector<double> hole = rect(x + 2, 2, 2, 2);
  memcpy(p->hole_outlines[e][0], hole.data(), 8 * sizeof(double));
  p->hole_counts[e][0] = 4;
  p->hole_areas[e][0] = 4.0;
  p->hole_area[e] = 4.0;
  p->hole_number[e] = 1;
  // One host takes two ints, here 5 and 0, so a host_count of 1 goes with an array of two.
  p->host_list[e] = (int32_t *)ne_malloc(2 * sizeof(int32_t));
  p->host_list[e][0] = 5;
  p->host_list[e][1] = 0;
  p->host_count[e] = 1;
  p->hole_members[e] = (int32_t **)ne_calloc(1, sizeof(int32_t *));
  p->hole_member_counts[e] = (int32_t *)ne_calloc(1, sizeof(int32_t));
  p->hole_members[e][0] = (int32_t *)ne_malloc(sizeof(int32_t));
  p->hole_members[e][0][0] = 6;
  p->hole_member_counts[e][0] = 1;
  p->placed[e] = 1;
  p->placed_count += 1;
}

TEST_F(RunPlacement, EntriesAndStartValuesComeFromTheStencilTable) {
  three_stencils();
  struct Case {
    int32_t layer;
    int32_t role2;
    uint32_t status2;
  } aCases[] = {{0, 0, 0u}, {1, 2, PLAZ_STATUS_LOWER_PIECE}, {2, 2, PLAZ_STATUS_LOWER_PIECE}};
  // The lower-piece role of stencil 2 reaches its entry only with layer_type 1 or 2; with 0 the
  // role and the status bit must both stay 0.
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.layer);
    layer_type = c.layer;
    PlacementRec p = {};
    ASSERT_EQ(plaz_alloc(&p), 0);
    p.status[5] = PLAZ_STATUS_TEMPLATE_EXCLUDED;  // no bit is cleared by the reset
    // A stale count that the reset must bring back to 0.
    p.placed_count = 9;
    ASSERT_EQ(plaz_reset_entries(&p), 0);
    ASSERT_EQ(p.count, 6);
    // Entries are numbered from 1, so the range skips slot 0 and covers slots 1 to 6.
    EXPECT_EQ(std::vector<int32_t>(p.stencil + 1, p.stencil + 7),
              (std::vector<int32_t>{1, 1, 1, 2, 3, 3}));
    // Copy numbers restart at 0 for each stencil.
    EXPECT_EQ(std::vector<int32_t>(p.copy + 1, p.copy + 7),
              (std::vector<int32_t>{0, 1, 2, 0, 0, 1}));
    // The reverse mapping, from a stencil to its entries; the inner index starts at 0 although the
    // entry numbers start at 1.
    EXPECT_EQ(std::vector<int32_t>(p.stencil_entries[1], p.stencil_entries[1] + 3),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(p.stencil_entries[2][0], 4);
    EXPECT_EQ(std::vector<int32_t>(p.stencil_entries[3], p.stencil_entries[3] + 2),
              (std::vector<int32_t>{5, 6}));
    // Each entry of stencil 1 has its own flags, one per partner relation, and all start at 1.
    for (int32_t e = 1; e <= 3; e++) {
      ASSERT_NE(p.part_flags[e], nullptr);
      EXPECT_EQ(p.part_count[e], 2);
      EXPECT_EQ(p.part_flags[e][0], 1);
      EXPECT_EQ(p.part_flags[e][1], 1);
    }
    // Stencil 2 has no relations, so its entry has a null pointer.
    EXPECT_EQ(p.part_flags[4], nullptr);
    EXPECT_EQ(p.dl_role[4], c.role2);
    EXPECT_EQ(p.status[4], c.status2);
    EXPECT_EQ(p.status[5], PLAZ_STATUS_TEMPLATE_EXCLUDED);
    EXPECT_EQ(p.group[4], 4);
    EXPECT_EQ(p.group[1], 1);
    EXPECT_EQ(p.group2[4], 7);
    // Allowance and position hold x and y side by side, at 2 * e and 2 * e + 1; entry 4 therefore
    // uses slots 8 and 9.
    EXPECT_EQ(p.allowance[8], 0.5);
    EXPECT_EQ(p.allowance[9], 0.25);
    EXPECT_EQ(p.position[8], 5.0);
    EXPECT_EQ(p.position[9], 5.0);
    EXPECT_EQ(p.area[4], 300.0);
    EXPECT_EQ(p.min_x_vertex[2], -1);
    EXPECT_EQ(p.max_y_vertex[6], -1);
    EXPECT_EQ(p.placed_count, 0);
    plaz_free(&p);
  }
}

TEST_F(RunPlacement, StatusBits) {
  three_stencils();
  PlacementRec p = {};
  ASSERT_EQ(plaz_alloc(&p), 0);
  for (uint32_t bit : {1u, 2u, 4u, 8u, 16u, 32u}) {
    SCOPED_TRACE(bit);
    plaz_set_flags(&p, 2, bit);
    // Each of the six bits is enough by itself to count as not laid, and setting it on entry 2
    // must leave entry 3 alone.
    EXPECT_EQ(plaz_test_flags(&p, 2, PLAZ_STATUS_NOT_LAID), 1);
    EXPECT_EQ(plaz_test_flags(&p, 3, PLAZ_STATUS_NOT_LAID), 0);
    plaz_clear_flags(&p, 2, bit);
    EXPECT_EQ(plaz_test_flags(&p, 2, PLAZ_STATUS_NOT_LAID), 0);
  }
  plaz_set_flags(&p, 2, 64u);
  // Bit 64 lies outside the not-laid mask, so the entry still counts as laid.
  EXPECT_EQ(plaz_test_flags(&p, 2, PLAZ_STATUS_NOT_LAID), 0);
  // One matching bit is enough: 64 is set, while 1 was cleared in the loop.
  EXPECT_EQ(plaz_test_flags(&p, 2, 64u | 1u), 1);
  EXPECT_EQ(plaz_test_flags(&p, 99, 64u), 0);  // outside the placement: nothing set
  plaz_free(&p);
}

TEST_F(RunPlacement, DeepCopyOwnsItsArraysShallowCopySharesThem) {
  three_stencils();
  g_max_limited_angles = 4;
  // Taken after the stencil table is built, so that the table's blocks are not counted as leaks at
  // the end.
  int64_t nLive = ne_alloc_live_blocks();
  PlacementRec src = {}, deep = {}, again = {}, shallow = {};
  ASSERT_EQ(plaz_alloc(&src), 0);
  ASSERT_EQ(plaz_reset_entries(&src), 0);
  lay_by_hand(&src, 2, 40.0);
  src.limited_angles[0] = 1.5;
  src.limited_angle_count = 1;
  src.penalty_count = 3;

  // Three ways to fill a record: allocate and copy into an empty one, copy deep into one already
  // allocated, and share the source's arrays.
  ASSERT_EQ(plaz_copy(&deep, &src, PLAZ_COPY_ALLOC_DEEP), 0);
  ASSERT_EQ(plaz_alloc(&again), 0);
  ASSERT_EQ(plaz_copy(&again, &src, PLAZ_COPY_DEEP), 0);
  ASSERT_EQ(plaz_copy(&shallow, &src, PLAZ_COPY_SHALLOW), 0);
  for (PlacementRec *d : {&deep, &again}) {
    ASSERT_NE(d->outline[2], src.outline[2]);
    EXPECT_EQ(d->outline[2][0], 40.0);
    EXPECT_EQ(d->hole_outlines[2][0][0], 42.0);
    EXPECT_EQ(d->host_list[2][0], 5);
    EXPECT_EQ(d->hole_members[2][0][0], 6);
    EXPECT_EQ(d->part_flags[1][1], 1);
    EXPECT_EQ(d->stencil_entries[3][1], 6);
    EXPECT_EQ(d->placed_count, 1);
    EXPECT_EQ(d->penalty_count, 3);
    EXPECT_EQ(d->limited_angle_count, 1);
    EXPECT_EQ(d->limited_angles[0], 1.5);
    EXPECT_EQ(d->outline[1], nullptr);  // no outline in the source, none in the copy
  }
  // Writing through the source's pointers tells the copies apart: the deep ones keep 40, 42, 5 and
  // 1, while the shallow one shows the new values.
  src.outline[2][0] = -1.0;
  src.hole_outlines[2][0][0] = -2.0;
  src.host_list[2][0] = -3;
  src.part_flags[1][1] = 0;
  EXPECT_EQ(deep.outline[2][0], 40.0);
  EXPECT_EQ(again.hole_outlines[2][0][0], 42.0);
  EXPECT_EQ(deep.host_list[2][0], 5);
  EXPECT_EQ(again.part_flags[1][1], 1);
  EXPECT_EQ(shallow.outline[2][0], -1.0);
  EXPECT_EQ(shallow.host_list[2][0], -3);

  // A deep copy into the sharing record gives it arrays of its own.
  ASSERT_EQ(plaz_copy(&shallow, &deep, PLAZ_COPY_DEEP), 0);
  EXPECT_NE(shallow.outline[2], src.outline[2]);
  // The shared arrays must be let go without being freed, since src still uses them.
  EXPECT_EQ(src.outline[2][0], -1.0);
  EXPECT_EQ(shallow.outline[2][0], 40.0);

  // src is listed twice on purpose: releasing a record again must succeed and do nothing, which
  // works because the first release nulls its pointers.
  for (PlacementRec *p : {&shallow, &src, &deep, &again, &src}) EXPECT_EQ(plaz_free(p), 0);
  EXPECT_EQ(src.outline, nullptr);
  EXPECT_EQ(ne_alloc_live_blocks(), nLive);
}

TEST_F(RunPlacement, CopyOfEntriesWithoutHolesLeavesNoHoleArrays) {
  three_stencils();
  PlacementRec src = {}, dst = {};
  ASSERT_EQ(plaz_alloc(&src), 0);
  ASSERT_EQ(plaz_reset_entries(&src), 0);
  ASSERT_EQ(plaz_copy(&dst, &src, PLAZ_COPY_ALLOC_DEEP), 0);
  // Gives the target arrays that the source lacks for entry 2; the next copy must remove them, or
  // stale holes and hosts would survive.
  lay_by_hand(&dst, 2, 0.0);
  dst.fold_side[2] = 1;
  ne_free(src.fold_side);  // the source has no fold sides
  src.fold_side = nullptr;
  ASSERT_EQ(plaz_copy(&dst, &src, PLAZ_COPY_DEEP), 0);
  EXPECT_EQ(dst.hole_outlines[2], nullptr);
  EXPECT_EQ(dst.hole_counts[2], nullptr);
  EXPECT_EQ(dst.hole_members[2], nullptr);
  EXPECT_EQ(dst.host_list[2], nullptr);
  EXPECT_EQ(dst.hole_number[2], 0);
  EXPECT_EQ(dst.outline[2], nullptr);
  EXPECT_EQ(dst.fold_side, nullptr);
  EXPECT_EQ(dst.placed[2], 0);
  plaz_free(&src);
  plaz_free(&dst);
}

TEST_F(RunPlacement, MemoryFailingAtEveryAllocationLeavesAFreeableRecord) {
  three_stencils();
  g_max_limited_angles = 2;
  PlacementRec src = {};
  ASSERT_EQ(plaz_alloc(&src), 0);
  ASSERT_EQ(plaz_reset_entries(&src), 0);
  lay_by_hand(&src, 1, 0.0);
  lay_by_hand(&src, 5, 30.0);
  int64_t nLive = ne_alloc_live_blocks();
  // Each round makes a later allocation fail, so every allocation in the sequence gets its turn;
  // 500 is only an upper limit.
  for (int64_t nth = 1; nth < 500; nth++) {
    PlacementRec p = {}, q = {};
    ne_alloc_fail_after(nth, 0);
    int32_t rc = plaz_alloc(&p);
    // The first failure skips the remaining steps, leaving p or q partly built, or q still all
    // zero.
    if (rc == 0) rc = plaz_reset_entries(&p);
    if (rc == 0) rc = plaz_copy(&q, &src, PLAZ_COPY_ALLOC_DEEP);
    if (rc == 0) rc = plaz_copy(&p, &src, PLAZ_COPY_DEEP);
    bool bFired = ne_alloc_fault_fired();
    // Disarmed before the checks and releases, so that the failure can only strike the calls under
    // test.
    ne_alloc_fail_after(0, 0);
    EXPECT_EQ(rc, bFired ? 99 : 0) << nth;
    plaz_free(&p);
    plaz_free(&q);
    // Whatever step failed, releasing both records must return the block count to its starting
    // value, with the source untouched.
    EXPECT_EQ(ne_alloc_live_blocks(), nLive) << nth;
    // No failure fired, so nth has passed the last allocation and the whole sequence has succeeded
    // once.
    if (!bFired) break;
  }
  plaz_free(&src);
}

}  // namespace
