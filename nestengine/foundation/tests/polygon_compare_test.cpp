// compare_polygons: the same shape with another start vertex or extra vertices on edges is
// equal; different areas and different outlines are told apart, with where they differ.
#include <gtest/gtest.h>

#include <vector>

#include "nestengine/foundation/polygon_compare.h"

namespace {

// A clockwise 2 x 1 rectangle and variants of it.
const std::vector<double> kRect = {0, 0, 0, 1, 2, 1, 2, 0};

struct Case {
  const char *zName;
  std::vector<double> aB;
  int32_t outcome;
};

TEST(PolygonCompare, OutcomesTable) {
  const Case aCases[] = {
      {"identical", kRect, POLYGONS_EQUAL},
      {"start vertex rotated", {2, 1, 2, 0, 0, 0, 0, 1}, POLYGONS_EQUAL},
      {"extra vertex mid-edge in B", {0, 0, 0, 1, 1, 1, 2, 1, 2, 0}, POLYGONS_EQUAL},
      {"rotated and extra vertex", {1, 1, 2, 1, 2, 0, 0, 0, 0, 1}, POLYGONS_EQUAL},
      {"within the distance tolerance", {0.0005, 0, 0, 1, 2, 1.0004, 2, 0}, POLYGONS_EQUAL},
      {"same area, other outline", {0, 0, 0, 1.25, 1.6, 1.25, 1.6, 0}, POLYGONS_OUTLINES_DIFFER},
      {"area 0.5 % larger", {0, 0, 0, 1.005, 2, 1.005, 2, 0}, POLYGONS_AREAS_DIFFER},
  };
  for (const Case &c : aCases) {
    int32_t outcome = -1, iA = -1, iB = -1;
    double diff = -1, areaA = -1.0, areaB = -1.0;
    compare_polygons(kRect.data(), 4, c.aB.data(), (int32_t)c.aB.size() / 2, 1.0, 1e-3,
                     &outcome, &diff, &iA, &iB, &areaA, &areaB);
    EXPECT_EQ(outcome, c.outcome) << c.zName;
    EXPECT_DOUBLE_EQ(areaA, 2.0) << c.zName;  // computed and stored back
  }
}

TEST(PolygonCompare, ExtraVertexInAAndTheReportedDifference) {
  std::vector<double> aA = {0, 0, 0, 1, 1, 1, 2, 1, 2, 0};
  int32_t outcome = -1, iA = -1, iB = -1;
  double diff, areaA = -1.0, areaB = -1.0;
  compare_polygons(aA.data(), 5, kRect.data(), 4, 1.0, 1e-3, &outcome, &diff, &iA, &iB,
                   &areaA, &areaB);
  EXPECT_EQ(outcome, POLYGONS_EQUAL);

  // An area difference of 0.5 % is 5 per mille.
  std::vector<double> aTall = {0, 0, 0, 1.005, 2, 1.005, 2, 0};
  areaA = areaB = -1.0;
  compare_polygons(kRect.data(), 4, aTall.data(), 4, 10.0, 1e-3, &outcome, &diff, &iA, &iB,
                   &areaA, &areaB);
  EXPECT_NEAR(diff, 5.0, 1e-9);
  EXPECT_EQ(outcome, POLYGONS_OUTLINES_DIFFER);  // within 10 per mille, but the top moved
  // A's (0, 1) lies on B's raised left edge, so the walk first fails at A's (2, 1) against
  // B's (0, 1.005).
  EXPECT_EQ(iA, 2);
  EXPECT_EQ(iB, 1);

  // Shifted far away: no start vertex, indices 0 and 0.
  std::vector<double> aFar = {10, 0, 10, 1, 12, 1, 12, 0};
  areaA = areaB = -1.0;
  compare_polygons(kRect.data(), 4, aFar.data(), 4, 1.0, 1e-3, &outcome, &diff, &iA, &iB,
                   &areaA, &areaB);
  EXPECT_EQ(outcome, POLYGONS_OUTLINES_DIFFER);
  EXPECT_EQ(iA, 0);
  EXPECT_EQ(iB, 0);
}

}  // namespace
