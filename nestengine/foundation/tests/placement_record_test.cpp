// Placement records: slots and their blocks are reused, removal moves later entries down,
// positioned copies sit at the entry's pose, extremes at a flip and angle, the widest rotation
// and the deep copy of a star decomposition.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// Stencils whose kind-0, kind-1 and kind-2 outer outlines are the box [0,2]x[0,1] (reference
// point (0,0)), with the stored extremes of that box.
class PlacementRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_table(3);
    const double aBox[8] = {0, 0, 0, 1, 2, 1, 2, 0};
    for (int32_t k = 1; k <= 3; k++) {
      StencilRec *p = &stencil_table[k];
      p->ref_x = 0.0;
      p->ref_y = 0.0;
      for (int32_t kind = 0; kind <= 2; kind++) {
        StencilOutlineRec *pOutline = fixture_outline(p, kind, STENCIL_SLOT_OUTER, aBox, 4, 2.0);
        ASSERT_NE(pOutline, nullptr);
        pOutline->inner_x = 0.5;
        pOutline->inner_y = 0.5;
        p->ext_xmin[kind] = 0.0;
        p->ext_xmax[kind] = 2.0;
        p->ext_ymin[kind] = 0.0;
        p->ext_ymax[kind] = 1.0;
      }
    }
  }
  void TearDown() override { free_all_stencils(); }
};

TEST_F(PlacementRecord, InsertRemoveAndInsertAgainReuseTheSlot) {
  PlazRec *p = &plaz_records[1];
  int32_t iEntry = 0;
  ASSERT_EQ(insert_schabl_in_plaz(1, 1, 5.0, 6.0, 0, 0.0, &iEntry, PLAZ_OPTIONS_AFTER_RUN), 0);
  EXPECT_EQ(iEntry, 1);
  EXPECT_EQ(p->capacity, 2);
  EXPECT_EQ(p->count_blocks[1][1]->counts[STENCIL_SLOT_OUTER], 1);
  // Copies stay at the stencil's coordinates until positioned.
  EXPECT_EQ(p->outline_blocks[1][1]->lists[STENCIL_SLOT_OUTER][0]->pts[4], 2.0);
  PlazOutlineBlock *pBlock = p->outline_blocks[0][1];

  remove_plaz_entry(1, 1);
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(p->stencil[1], 0);
  ASSERT_EQ(insert_schabl_in_plaz(2, 1, 0.0, 0.0, 0, 0.0, &iEntry, 1), 0);
  EXPECT_EQ(iEntry, 1);
  EXPECT_EQ(p->capacity, 2);                  // no growth
  EXPECT_EQ(p->outline_blocks[0][1], pBlock); // the same block
  EXPECT_EQ(p->count_blocks[1][1]->counts[STENCIL_SLOT_OUTER], 0);  // bit 1 not asked for

  // Invalid stencil numbers change nothing.
  EXPECT_EQ(insert_schabl_in_plaz(0, 1, 0.0, 0.0, 0, 0.0, &iEntry, 7), 1);
  EXPECT_EQ(insert_schabl_in_plaz(4, 1, 0.0, 0.0, 0, 0.0, &iEntry, 7), 1);
  EXPECT_EQ(p->count, 1);
}

TEST_F(PlacementRecord, RemovingTheFirstOfThreeMovesTheOthersDown) {
  PlazRec *p = &plaz_records[1];
  int32_t iEntry = 0;
  for (int32_t k = 1; k <= 3; k++)
    insert_schabl_in_plaz(k, 1, 10.0 * k, 0.0, 0, 0.0, &iEntry, PLAZ_OPTIONS_AFTER_RUN);
  StencilOutlineRec *pSecond = p->outline_blocks[2][2]->lists[STENCIL_SLOT_OUTER][0];
  remove_plaz_entry(1, 1);
  ASSERT_EQ(p->count, 2);
  EXPECT_EQ(p->stencil[1], 2);
  EXPECT_EQ(p->stencil[2], 3);
  EXPECT_EQ(p->pos[2], 20.0);
  EXPECT_EQ(p->outline_blocks[2][1]->lists[STENCIL_SLOT_OUTER][0], pSecond);
  EXPECT_EQ(p->stencil[3], 0);
  // Teardown frees record 1: ASan reports any outline shared by two slots.
}

TEST_F(PlacementRecord, PositionedCopiesSitAtTheEntrysPose) {
  int32_t iEntry = 0;
  insert_schabl_in_plaz(1, 1, 10.0, 20.0, 0, M_PI / 2.0, &iEntry, 2);
  ASSERT_EQ(position_plaz_outlines(1, iEntry, 2), 0);
  position_plaz_outlines(1, iEntry, 2);  // again: fresh copies, not turned twice
  const StencilOutlineRec *pOutline =
      plaz_records[1].outline_blocks[1][iEntry]->lists[STENCIL_SLOT_OUTER][0];
  // Vertex (2, 1) turned a quarter about (0,0) is (-1, 2), then moved by (10, 20).
  EXPECT_NEAR(pOutline->pts[4], 9.0, 1e-12);
  EXPECT_NEAR(pOutline->pts[5], 22.0, 1e-12);
  EXPECT_NEAR(pOutline->inner_x, 9.5, 1e-12);
  EXPECT_NEAR(pOutline->inner_y, 20.5, 1e-12);
}

TEST_F(PlacementRecord, ExtremesAtFlipValuesAndAngles) {
  struct Case {
    int32_t flip;
    double angle;
    double xmin, xmax, ymin, ymax;
  } aCases[] = {
      {0, 0.0, 0, 2, 0, 1},          {0, M_PI / 2.0, -1, 0, 0, 2},
      {0, M_PI, -2, 0, -1, 0},       {0, 3.0 * M_PI / 2.0, 0, 1, -2, 0},
      {1, 0.0, 0, 2, -1, 0},         {2, 0.0, -2, 0, 0, 1},
      {0, M_PI / 4.0, -sqrt(0.5), sqrt(2.0), 0, 1.5 * sqrt(2.0)},  // measured turned copy
      {1, M_PI / 4.0, 0, 1.5 * sqrt(2.0), -sqrt(0.5), sqrt(2.0)},
  };
  for (const Case &c : aCases) {
    double xmin, xmax, ymin, ymax, width, height;
    bestimme_extremwerte_einer_flip_dreh_schabl(1, c.flip, c.angle, EXTREMES_REQUEST, nullptr,
                                                &xmin, &xmax, &ymin, &ymax, &width, &height);
    EXPECT_NEAR(xmin, c.xmin, 1e-9) << c.flip << " " << c.angle;
    EXPECT_NEAR(xmax, c.xmax, 1e-9) << c.flip << " " << c.angle;
    EXPECT_NEAR(ymin, c.ymin, 1e-9) << c.flip << " " << c.angle;
    EXPECT_NEAR(ymax, c.ymax, 1e-9) << c.flip << " " << c.angle;
    EXPECT_NEAR(width, c.xmax - c.xmin, 1e-9);
    EXPECT_NEAR(height, c.ymax - c.ymin, 1e-9);
  }
  const double aOffset[2] = {100.0, 200.0};
  double xmin = 0.0, ymax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(1, 0, M_PI / 2.0, EXTREMES_GP, aOffset, &xmin,
                                              nullptr, nullptr, &ymax, nullptr, nullptr);
  EXPECT_EQ(xmin, 99.0);
  EXPECT_EQ(ymax, 202.0);
}

TEST_F(PlacementRecord, WidestExtentOverTheAllowedAngles) {
  ASSERT_EQ(intervals_set_single(&stencil_table[1], 0.0, M_PI / 2.0, M_PI / 4.0), 0);
  // The diagonal of the box lies along x at atan(1/2), between the sampled angles; of 0, 45
  // and 90 degrees the widest is 45 degrees: sqrt(2) + sqrt(0.5).
  EXPECT_NEAR(max_width_over_rotations(1, 1), 1.5 * sqrt(2.0), 1e-9);
  ASSERT_EQ(intervals_reset(&stencil_table[2]), 0);
  EXPECT_NEAR(max_width_over_rotations(2, 4), 2.0, 1e-12);
}

// Five entries inserted (the record grows three times) with each allocation failing in turn:
// the failing insertion answers 99, the record takes five more entries with memory to spare,
// and freeing it leaves no engine block behind, whichever array or slot block was short.
TEST_F(PlacementRecord, AnInsertionShortOfMemoryLeavesTheRecordWhole) {
  plaz_free_record_one();
  const int64_t before = ne_alloc_live_blocks();
  long runs = sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    int32_t rc = sweep.run([] {
      int32_t iEntry = 0;
      for (int32_t k = 1; k <= 5; k++) {
        int32_t r = insert_schabl_in_plaz(1 + k % 3, 1, k, 0.0, 0, 0.0, &iEntry, PLAZ_OPTIONS_AFTER_RUN);
        if (r != 0) return r;
      }
      return 0;
    });
    EXPECT_EQ(rc, sweep.fired() ? 99 : 0);
    const int32_t nKept = plaz_records[1].count;
    int32_t iEntry = 0;
    for (int32_t k = 1; k <= 5; k++)
      ASSERT_EQ(insert_schabl_in_plaz(1, 1, 0.0, 0.0, 0, 0.0, &iEntry, PLAZ_OPTIONS_AFTER_RUN), 0);
    EXPECT_EQ(plaz_records[1].count, nKept + 5);
    EXPECT_GT(plaz_records[1].capacity, plaz_records[1].count);
    plaz_free_record_one();
    EXPECT_EQ(ne_alloc_live_blocks(), before);
  });
  EXPECT_GT(runs, 30);
}

TEST(StarDecompositionCopy, DeepCopyAndRelease) {
  double aPiece0[6] = {0, 0, 0, 1, 1, 0};
  double aPiece1[8] = {1, 0, 1, 1, 2, 1, 2, 0};
  double *aPieces[2] = {aPiece0, aPiece1};
  int32_t aCounts[2] = {3, 4};
  StarDecomposition sSource = {aPieces, 2, aCounts};
  StarDecomposition *pCopy = nullptr;
  ASSERT_EQ(copy_star_decomposition(&pCopy, &sSource), 0);
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->count, 2);
  EXPECT_NE(pCopy->pieces[1], aPiece1);
  EXPECT_EQ(pCopy->counts[1], 4);
  EXPECT_EQ(pCopy->pieces[1][6], 2.0);
  EXPECT_EQ(copy_star_decomposition(&pCopy, nullptr), 1);
  EXPECT_EQ(free_star_decomposition(pCopy), 0);
  EXPECT_EQ(free_star_decomposition(nullptr), 1);
  free(pCopy);
}

}  // namespace
