// Containment pairs: which stencils fit into which, at which turn, for every member of an equal
// group; the grid positions are tried only up to 200 stencils.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>

#include "nestengine/foundation/containment_pairs.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stencil_fixtures.h"

namespace {

// Stencil k as a polygon at the origin (reference point (0,0)) with its KBF copy, area and
// box extremes in slots 0 and 1; turning allowed from 0 to maxTurn in steps of maxTurn.
void make_stencil(int32_t k, const double *aPts, int32_t n, double area, double maxTurn) {
  StencilRec *p = &stencil_table[k];
  p->ref_x = 0.0;
  p->ref_y = 0.0;
  p->area = area;
  for (int32_t kind = 0; kind <= 1; kind++) {
    ASSERT_NE(fixture_outline(p, kind, STENCIL_SLOT_OUTER, aPts, n, area), nullptr);
  }
  double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
  for (int32_t i = 0; i < n; i++) {
    xmin = fmin(xmin, aPts[2 * i]);
    xmax = fmax(xmax, aPts[2 * i]);
    ymin = fmin(ymin, aPts[2 * i + 1]);
    ymax = fmax(ymax, aPts[2 * i + 1]);
  }
  for (int32_t slot = 0; slot <= 1; slot++) {
    p->ext_xmin[slot] = xmin;
    p->ext_xmax[slot] = xmax;
    p->ext_ymin[slot] = ymin;
    p->ext_ymax[slot] = ymax;
  }
  if (maxTurn > 0.0) ASSERT_EQ(intervals_set_single(p, 0.0, maxTurn, maxTurn), 0);
  else ASSERT_EQ(intervals_reset(p), 0);
}

void make_box(int32_t k, double w, double h, double maxTurn) {
  const double aBox[8] = {0, 0, 0, h, w, h, w, 0};
  make_stencil(k, aBox, 4, w * h, maxTurn);
}

// A list as "angle:stencil ..." with the angle in degrees.
std::string list_text(ContainmentEntry **aLists, int32_t *aCounts, int32_t k) {
  std::string s;
  for (int32_t i = 0; i < aCounts[k]; i++) {
    char zEntry[32];
    snprintf(zEntry, sizeof zEntry, "%s%.0f:%d", i > 0 ? " " : "",
             aLists[k][i].angle * 180.0 / M_PI, aLists[k][i].stencil);
    s += zEntry;
    EXPECT_EQ(aLists[k][i].reserved, 0);
  }
  return s;
}

class ContainmentPairs : public ::testing::Test {
 protected:
  void TearDown() override {
    free_containment_lists(aContainers, aContainerCounts, stencil_count + 1);
    free_containment_lists(aContained, aContainedCounts, stencil_count + 1);
    free_all_stencils();
  }
  ContainmentEntry **aContainers = nullptr, **aContained = nullptr;
  int32_t *aContainerCounts = nullptr, *aContainedCounts = nullptr;
};

TEST_F(ContainmentPairs, WhatFitsWhereAtWhichTurnForWholeGroups) {
  fixture_table(5);
  make_box(1, 1.0, 3.0, 0.0);          // tall box, area 3
  make_box(2, 2.5, 0.5, M_PI / 2.0);   // bar: fits the tall box only when turned upright
  make_box(3, 0.4, 0.4, 0.0);          // small box, and stencil 4 the same: one group
  make_box(4, 0.4, 0.4, 0.0);
  make_box(5, 4.0, 0.6, 0.0);          // wide flat box
  ASSERT_EQ(order_stencils_by_area(), 0);
  ASSERT_EQ(build_equal_groups(), 0);
  ASSERT_EQ(stencil_table[4].equal_members[0], 3);

  ASSERT_EQ(find_containment_pairs(&aContainers, &aContainerCounts, &aContained,
                                   &aContainedCounts),
            0);
  EXPECT_EQ(aContainedCounts[0], 0);
  EXPECT_EQ(list_text(aContained, aContainedCounts, 1), "0:1 90:2 0:3 0:4");
  EXPECT_EQ(list_text(aContained, aContainedCounts, 2), "0:2 0:3 0:4");
  EXPECT_EQ(list_text(aContained, aContainedCounts, 3), "0:3 0:4");
  EXPECT_EQ(list_text(aContained, aContainedCounts, 4), "0:3 0:4");
  EXPECT_EQ(list_text(aContained, aContainedCounts, 5), "0:5 0:2 0:3 0:4");
  EXPECT_EQ(list_text(aContainers, aContainerCounts, 1), "0:1");
  // The bar lists the tall box at the reverse turn: the box turned by 270 degrees about the
  // bar's reference point holds the unturned bar.
  EXPECT_EQ(list_text(aContainers, aContainerCounts, 2), "270:1 0:5 0:2");
  EXPECT_EQ(list_text(aContainers, aContainerCounts, 3), "0:1 0:5 0:2 0:3 0:4");
  EXPECT_EQ(list_text(aContainers, aContainerCounts, 4), "0:1 0:5 0:2 0:3 0:4");
  EXPECT_EQ(list_text(aContainers, aContainerCounts, 5), "0:5");
}

TEST_F(ContainmentPairs, OnlyOnePairOfListsWhenOnlyOneIsAskedFor) {
  fixture_table(2);
  make_box(1, 2.0, 2.0, 0.0);
  make_box(2, 1.0, 1.0, 0.0);
  ASSERT_EQ(order_stencils_by_area(), 0);
  ASSERT_EQ(find_containment_pairs(nullptr, nullptr, &aContained, &aContainedCounts), 0);
  EXPECT_EQ(list_text(aContained, aContainedCounts, 1), "0:1 0:2");
  EXPECT_EQ(find_containment_pairs(nullptr, nullptr, nullptr, nullptr), 0);
}

// A U whose gap runs through the middle of its box: a small box centred in it falls into the
// gap, but fits at the grid position a third of the way in.
TEST_F(ContainmentPairs, GridPositionsOnlyUpToTwoHundredStencils) {
  const double aU[16] = {0, 0, 0, 3, 1.4, 3, 1.4, 0.5, 1.6, 0.5, 1.6, 3, 3, 3, 3, 0};
  const double area = 9.0 - 0.2 * 2.5;
  for (int32_t n : {200, 201}) {
    fixture_table(n);  // stencils above 2 have no outline and take no part
    make_stencil(1, aU, 8, area, 0.0);
    make_box(2, 0.5, 0.5, 0.0);
    ASSERT_EQ(order_stencils_by_area(), 0);
    ASSERT_EQ(find_containment_pairs(&aContainers, &aContainerCounts, &aContained,
                                     &aContainedCounts),
              0);
    EXPECT_EQ(list_text(aContained, aContainedCounts, 1), n <= 200 ? "0:1 0:2" : "0:1") << n;
    EXPECT_EQ(list_text(aContainers, aContainerCounts, 2), n <= 200 ? "0:1 0:2" : "0:2") << n;
    TearDown();
    aContainers = aContained = nullptr;
    aContainerCounts = aContainedCounts = nullptr;
  }
}

}  // namespace
