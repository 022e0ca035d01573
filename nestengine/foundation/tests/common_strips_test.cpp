// Strip closure: two strips through one stencil give its partners a strip of their own, as wide
// as both, at the height that keeps all three aligned; the strips of a left-right pair join
// the partners of both sides; nothing is added twice.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/common_strips.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"

namespace {

// Unit boxes at different reference points, each with a KBF outline whose inner point is
// (0.5, 0.5); no strips yet.
class CommonStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_table(5);
    const double aBox[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int32_t k = 1; k <= 5; k++) {
      StencilRec *p = &stencil_table[k];
      p->ref_x = k;
      p->ref_y = 10.0 * k;
      StencilOutlineRec *pOutline =
          fixture_outline(p, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, aBox, 4, 1.0);
      ASSERT_NE(pOutline, nullptr);
      pOutline->inner_x = 0.5;
      pOutline->inner_y = 0.5;
      p->ext_ymin[0] = 0.0;
      p->ext_ymax[0] = 1.0;
    }
  }
  void TearDown() override { free_all_stencils(); }

  // A request strip between a and b with the given strip points on each side.
  static void strip(int32_t a, double ya, int32_t b, double yb, int32_t dirs, double width) {
    StencilStrip sA, sB;
    memset(&sA, 0, sizeof sA);
    sA.y = ya;
    sA.dirs = dirs;
    sA.width_h = (dirs & STRIP_HORIZONTAL) ? width : 0.0;
    sA.width_v = (dirs & STRIP_VERTICAL) ? width : 0.0;
    sA.mirror = 1;
    sA.middle = 1;
    sB = sA;
    sB.y = yb;
    ASSERT_EQ(strip_add_pair(a, &sA, b, &sB), 0);
    stencil_table[a].strips[stencil_table[a].strip_count - 1]->origin = STRIP_FROM_REQUEST;
    stencil_table[b].strips[stencil_table[b].strip_count - 1]->origin = STRIP_FROM_REQUEST;
  }

  // The one record of stencil k that lists partner, or null (and a failure) when there are
  // none or several.
  static const StencilStrip *record_with(int32_t k, int32_t partner) {
    const StencilStrip *pFound = nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < stencil_table[k].strip_count; i++) {
      const StencilStrip *p = stencil_table[k].strips[i];
      for (int32_t j = 0; j < p->partner_count; j++) {
        if (p->partners[j] == partner) {
          pFound = p;
          n++;
        }
      }
    }
    EXPECT_EQ(n, 1) << k << " with " << partner;
    return n == 1 ? pFound : nullptr;
  }
};

TEST_F(CommonStrips, PairRecordsListEachOtherWithOffsets) {
  strip(1, 2.0, 2, 3.0, STRIP_HORIZONTAL, 0.5);
  const StencilStrip *p1 = record_with(1, 2);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(strip_partner_record(p1, 0), stencil_table[2].strips[0]);
  EXPECT_EQ(strip_partner_record(stencil_table[2].strips[0], 0), p1);
  // (ref 1 - ref 2) - own point + partner's point: x (1 - 2) - 0.5 + 0.5, y (10 - 20) - 2 + 3.
  EXPECT_DOUBLE_EQ(p1->offsets[0], -1.0);
  EXPECT_DOUBLE_EQ(p1->offsets[1], -9.0);
}

TEST_F(CommonStrips, TwoStripsThroughOneStencilJoinItsPartners) {
  // S = 1 shares a horizontal strip with B = 2 and another with C = 3.
  strip(1, 2.0, 2, 3.0, STRIP_HORIZONTAL, 0.5);
  strip(1, 4.0, 3, 1.0, STRIP_HORIZONTAL, 0.25);
  ASSERT_EQ(close_common_strips(), 0);

  const StencilStrip *pB = record_with(2, 3);
  const StencilStrip *pC = record_with(3, 2);
  ASSERT_NE(pB, nullptr);
  ASSERT_NE(pC, nullptr);
  EXPECT_EQ(pB->origin, STRIP_FROM_CLOSURE);
  EXPECT_EQ(pB->dirs, STRIP_HORIZONTAL);
  EXPECT_DOUBLE_EQ(pB->width_h, 0.75);
  EXPECT_DOUBLE_EQ(pC->width_h, 0.75);
  EXPECT_EQ(pB->mirror, 1);
  EXPECT_EQ(pB->middle, 1);
  // Halfway between S's strip points (3.0), carried over through each one's strip with S.
  EXPECT_DOUBLE_EQ(pB->y, 3.0 - 2.0 + 3.0);
  EXPECT_DOUBLE_EQ(pC->y, 3.0 - 4.0 + 1.0);
  // Not fixed in x: the strip point keeps the KBF inner point there.
  EXPECT_DOUBLE_EQ(pB->x, 0.5);
  // With S placed anywhere, B and C aligned to it by their strips with S are aligned to each
  // other: B's strip point sits where C's does.
  double yS = 7.0;
  double yB = yS + 2.0 - 3.0, yC = yS + 4.0 - 1.0;  // reference heights from the S strips
  EXPECT_DOUBLE_EQ(yB + pB->y, yC + pC->y);
  EXPECT_EQ(strip_partner_record(pB, 0), pC);
  EXPECT_EQ(strip_partner_record(pC, 0), pB);
  EXPECT_DOUBLE_EQ(pB->offsets[1], (20.0 - 30.0) - pB->y + pC->y);

  // Closed: a second run adds nothing.
  int32_t nB = stencil_table[2].strip_count, nC = stencil_table[3].strip_count;
  ASSERT_EQ(close_common_strips(), 0);
  EXPECT_EQ(stencil_table[2].strip_count, nB);
  EXPECT_EQ(stencil_table[3].strip_count, nC);
}

TEST_F(CommonStrips, AChainClosesIntoEveryPairAndStrangersStayApart) {
  // 1-2, 2-3, 3-4 horizontally; 5 shares only a vertical strip with 1.
  strip(1, 0.0, 2, 0.0, STRIP_HORIZONTAL, 0.1);
  strip(2, 0.0, 3, 0.0, STRIP_HORIZONTAL, 0.1);
  strip(3, 0.0, 4, 0.0, STRIP_HORIZONTAL, 0.1);
  strip(1, 0.0, 5, 0.0, STRIP_VERTICAL, 0.1);
  ASSERT_EQ(close_common_strips(), 0);
  for (int32_t a = 1; a <= 4; a++) {
    for (int32_t b = 1; b <= 4; b++) {
      if (a != b) {
        EXPECT_NE(record_with(a, b), nullptr);
      }
    }
  }
  const StencilStrip *p14 = record_with(1, 4);
  ASSERT_NE(p14, nullptr);
  EXPECT_NEAR(p14->width_h, 0.3, 1e-12);  // across two links: three strip widths
  // The vertical strip shares no direction with the horizontal ones.
  for (int32_t k = 2; k <= 4; k++) {
    for (int32_t i = 0; i < stencil_table[k].strip_count; i++) {
      EXPECT_NE(stencil_table[k].strips[i]->partners[0], 5) << k;
    }
  }
  EXPECT_EQ(stencil_table[5].strip_count, 1);
}

TEST_F(CommonStrips, LeftRightPairJoinsThePartnersOfBothSides) {
  // L = 1 (left) and R = 2 (right) are a pair; L shares a horizontal strip with P = 3, R one
  // with Q = 4.
  stencil_table[1].lr_role = 1;
  stencil_table[1].lr_partner = 2;
  stencil_table[2].lr_role = 2;
  stencil_table[2].lr_partner = 1;
  stencil_table[2].ext_ymin[0] = 0.0;
  stencil_table[2].ext_ymax[0] = 3.0;  // centre 1.5; L's is 0.5
  strip(1, 0.2, 3, 0.7, STRIP_HORIZONTAL, 0.5);
  strip(2, 1.0, 4, 2.0, STRIP_HORIZONTAL, 0.5);
  stencil_table[1].strips[0]->mirror = 1;
  stencil_table[2].strips[0]->mirror = 2;
  ASSERT_EQ(close_common_strips(), 0);

  const StencilStrip *pPQ = record_with(3, 4), *pQP = record_with(4, 3);
  const StencilStrip *pLQ = record_with(1, 4), *pPR = record_with(3, 2);
  const StencilStrip *pRP = record_with(2, 3);
  ASSERT_NE(pRP, nullptr);
  ASSERT_NE(pPQ, nullptr);
  ASSERT_NE(pQP, nullptr);
  ASSERT_NE(pLQ, nullptr);
  ASSERT_NE(pPR, nullptr);
  EXPECT_DOUBLE_EQ(pPQ->y, (0.5 - 0.2) + 0.7);  // P's point at L's centre
  EXPECT_DOUBLE_EQ(pQP->y, (1.5 - 1.0) + 2.0);  // Q's point at R's centre
  EXPECT_DOUBLE_EQ(pLQ->y, 0.5);
  EXPECT_DOUBLE_EQ(pPR->y, (0.5 - 0.2) + 0.7);
  EXPECT_DOUBLE_EQ(pRP->y, 1.5);
  EXPECT_DOUBLE_EQ(pPQ->width_h, 1.0);
  EXPECT_EQ(pPQ->width_v, 0.0);
  EXPECT_EQ(pPQ->dirs, STRIP_HORIZONTAL);
  EXPECT_EQ(pPQ->middle, 0);
  EXPECT_EQ(pPQ->mirror, 2);  // mirrors 1 and 2

  struct MirrorCase {
    int32_t m1, m2, expected;
  } aMirrors[] = {{1, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 2}, {1, 0, 2}};
  for (const MirrorCase &c : aMirrors) {
    free_all_stencils();
    SetUp();
    stencil_table[1].lr_role = 1;
    stencil_table[1].lr_partner = 2;
    strip(1, 0.0, 3, 0.0, STRIP_HORIZONTAL, 0.5);
    strip(2, 0.0, 4, 0.0, STRIP_HORIZONTAL, 0.5);
    stencil_table[1].strips[0]->mirror = c.m1;
    stencil_table[2].strips[0]->mirror = c.m2;
    ASSERT_EQ(close_common_strips(), 0);
    const StencilStrip *p = record_with(3, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mirror, c.expected) << c.m1 << " " << c.m2;
  }
}

TEST_F(CommonStrips, BrokenPartnerIndicesAreSkipped) {
  strip(1, 0.0, 2, 0.0, STRIP_HORIZONTAL, 0.1);
  strip(1, 0.0, 3, 0.0, STRIP_HORIZONTAL, 0.1);
  stencil_table[1].strips[1]->partner_rec[0] = 7;  // no such record on stencil 3
  stencil_table[1].strips[0]->partners[0] = 99;    // no such stencil
  ASSERT_EQ(close_common_strips(), 0);
  EXPECT_EQ(stencil_table[2].strip_count, 1);
  EXPECT_EQ(stencil_table[3].strip_count, 1);
}

}  // namespace
