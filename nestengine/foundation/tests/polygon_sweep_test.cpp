// Polygon sweeps: the unit square swept along x, backwards and along x then y gives the
// expected rectangles; a point gives a segment; a C shape opening to the right is swept through
// the splitting.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_sweep.h"
#include "nestengine/foundation/tolerances.h"

namespace {

struct Set {
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, number = 0;
  ~Set() { free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, number); }
};

const double kSquare[] = {0, 0, 0, 1, 1, 1, 1, 0};  // clockwise, y up

// The bounding box of polygon 0, as xmin, ymin, xmax, ymax.
std::vector<double> box(const Set &s) {
  std::vector<double> b = {1e99, 1e99, -1e99, -1e99};
  for (int32_t i = 0; i < s.aCounts[0]; i++) {
    b[0] = std::min(b[0], s.aaPolys[0][2 * i]);
    b[1] = std::min(b[1], s.aaPolys[0][2 * i + 1]);
    b[2] = std::max(b[2], s.aaPolys[0][2 * i]);
    b[3] = std::max(b[3], s.aaPolys[0][2 * i + 1]);
  }
  return b;
}

void expect_box(const Set &s, std::vector<double> expected, const char *zName) {
  std::vector<double> b = box(s);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(b[i], expected[i], 1e-9) << zName << " " << i;
}

TEST(PolygonSweep, RectanglesFromTheUnitSquare) {
  struct Case {
    const char *zName;
    double d, direction, area;  // area given, or -1 to compute
    std::vector<double> box;
    double expectedArea;
  } aCases[] = {
      {"by 2 along x", 2.0, 0.0, 1.0, {0, 0, 3, 1}, 3.0},
      {"by 2 along x, area computed", 2.0, 0.0, -1.0, {0, 0, 3, 1}, 3.0},
      {"by -2 along x", -2.0, 0.0, -1.0, {-2, 0, 1, 1}, 3.0},
      {"by 1 along y", 1.0, NEST_HALF_PI, -1.0, {0, 0, 1, 2}, 2.0},
      {"by 0", 0.0, 0.3, 1.0, {0, 0, 1, 1}, 1.0},
  };
  for (const Case &c : aCases) {
    Set s;
    ASSERT_EQ(sweep_polygon(kSquare, nullptr, c.area, 4, &s.aaPolys, &s.number, &s.aaAngles,
                            &s.aAreas, &s.aCounts, c.d, c.direction, 0),
              0)
        << c.zName;
    ASSERT_EQ(s.number, 1) << c.zName;
    EXPECT_EQ(s.aCounts[0], 4) << c.zName;  // collinear vertices dropped
    expect_box(s, c.box, c.zName);
    EXPECT_NEAR(s.aAreas[0], c.expectedArea, 1e-9) << c.zName;
    double area;
    polygon_signed_area(s.aaPolys[0], s.aCounts[0], &area);
    EXPECT_NEAR(area, c.expectedArea, 1e-9) << c.zName;  // clockwise
    for (int32_t i = 0; i < 4; i++) EXPECT_NEAR(s.aaAngles[0][i], NEST_HALF_PI, 1e-9);
  }
}

TEST(PolygonSweep, MultiSweepGivesTheSumWithARectangle) {
  double aD[] = {2, 1}, aDir[] = {0, NEST_HALF_PI};
  Set s;
  ASSERT_EQ(sweep_polygon_multi(kSquare, nullptr, -1.0, 4, &s.aaPolys, &s.number, &s.aaAngles,
                                &s.aAreas, &s.aCounts, aD, aDir, 2, 0),
            0);
  ASSERT_EQ(s.number, 1);
  expect_box(s, {0, 0, 3, 2}, "multi");
  EXPECT_NEAR(s.aAreas[0], 6.0, 1e-9);
  Set none;
  EXPECT_EQ(sweep_polygon_multi(kSquare, nullptr, -1.0, 4, &none.aaPolys, &none.number, nullptr,
                                nullptr, &none.aCounts, aD, aDir, 0, 0),
            1);
  EXPECT_EQ(none.number, 0);
}

TEST(PolygonSweep, SinglePointGivesASegment) {
  double aPoint[] = {1, 2};
  Set s;
  ASSERT_EQ(sweep_polygon(aPoint, nullptr, -1.0, 1, &s.aaPolys, &s.number, &s.aaAngles,
                          &s.aAreas, &s.aCounts, 3.0, NEST_HALF_PI, 0),
            0);
  ASSERT_EQ(s.number, 1);
  ASSERT_EQ(s.aCounts[0], 2);
  EXPECT_NEAR(s.aaPolys[0][2], 1.0, 1e-12);
  EXPECT_NEAR(s.aaPolys[0][3], 5.0, 1e-12);
  EXPECT_EQ(s.aAreas[0], 0.0);
  EXPECT_EQ(s.aaAngles[0][0], 0.0);
}

TEST(PolygonSweep, ShapesWithASlot) {
  struct Case {
    const char *zName;
    std::vector<double> aPts;
    double d;
    int32_t monotone;
    std::vector<double> box;
    double area;
  } aCases[] = {
      // A clockwise C opening to the right is y-monotone: swept directly, its arms shift and
      // its slot narrows from 2 to 1, covering 12 - 2.
      {"C open to the right", {0, 0, 0, 3, 3, 3, 3, 2, 1, 2, 1, 1, 3, 1, 3, 0}, 1.0, 1,
       {0, 0, 4, 3}, 10.0},
      // A clockwise U opening upwards is not: swept through the splitting, the left arm closes
      // the slot from x = 1 to 1.5 and it stays open from 1.5 to 2: 3.5 + 2 * 1.5 * 2.
      {"U open upwards", {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 0}, 0.5, 0,
       {0, 0, 3.5, 3}, 9.5},
  };
  for (const Case &c : aCases) {
    int32_t top, bottom;
    EXPECT_EQ(is_y_monotone(c.aPts.data(), 8, &top, &bottom), c.monotone) << c.zName;
    Set s;
    ASSERT_EQ(sweep_polygon(c.aPts.data(), nullptr, -1.0, 8, &s.aaPolys, &s.number, &s.aaAngles,
                            &s.aAreas, &s.aCounts, c.d, 0.0, 0),
              0);
    ASSERT_GE(s.number, 1) << c.zName;
    expect_box(s, c.box, c.zName);
    EXPECT_NEAR(s.aAreas[0], c.area, 1e-9) << c.zName;
  }
}

}  // namespace
