// Angle, line and triangle primitives and the qsort comparators of the engine.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/trace.h"

namespace {

const double kPi = M_PI;

TEST(EngineAngles, SignedVectorAngleMatchesAtan2AndGivesPlusPiForOpposites) {
  // The angle runs from u to v and is positive counterclockwise, so turning from +y to +x gives
  // -pi/2. The vector (2, 0) shows that length has no influence.
  struct Case { double ux, uy, vx, vy, want; } cases[] = {
      {1, 0, -1, 0, kPi},        // opposite: +pi, never -pi
      {1, 0, 0, -1, -kPi / 2},
      {1, 0, 0, 1, kPi / 2},
      {1, 0, 2, 0, 0.0},
      {0, 1, 1, 0, -kPi / 2},
      {-1, 0, 1, 0, kPi},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(signed_vector_angle(c.ux, c.uy, c.vx, c.vy), c.want)
        << c.ux << "," << c.uy << " -> " << c.vx << "," << c.vy;
  }
  // Away from the axes it agrees with atan2(u x v, u . v).
  srand(7);
  // The fixed seed repeats the same vectors on a given C library. Components lie between -0.5 and
  // 0.5, so all four quadrants can occur.
  for (int i = 0; i < 200; i++) {
    double ux = rand() / (double)RAND_MAX - 0.5, uy = rand() / (double)RAND_MAX - 0.5;
    double vx = rand() / (double)RAND_MAX - 0.5, vy = rand() / (double)RAND_MAX - 0.5;
    EXPECT_NEAR(signed_vector_angle(ux, uy, vx, vy), atan2(ux * vy - uy * vx, ux * vx + uy * vy),
                1e-12);
  }
}

TEST(EngineAngles, VertexAngleAndItsSnapAtTwoPi) {
  // The points are P0, P1, P2 with the angle taken at P1, and ccw selects the turning direction:
  // the same right angle reads pi/2 with 1 and 3pi/2 with 0. The last two rows fit a snap width of
  // 10^-k: 1e-8 short of 2pi becomes 0 at k = 6 but is kept at k = 9.
  struct Case { double pts[6]; int ccw, k; double want; } cases[] = {
      {{-1, 0, 0, 0, 1, 0}, 1, 6, kPi},            // straight on
      {{1, 0, 0, 0, 1, 0}, 1, 6, 0.0},             // P0 == P2: a spike
      {{1, 0, 0, 0, 2, 0}, 0, 6, 0.0},             // clockwise 0 is 2pi, snapped back to 0
      {{1, 0, 0, 0, 2, 0}, 0, -1, 2 * kPi},        // k < 0: no snap
      {{1, 0, 0, 0, 0, 1}, 1, 6, kPi / 2},         // ray to P0 then ccw to P2
      {{1, 0, 0, 0, 0, 1}, 0, 6, 3 * kPi / 2},
      {{0, 0, 0, 0, 1, 1}, 1, 6, 0.0},             // P0 == P1
      {{1, 0, 0, 0, cos(-1e-8), sin(-1e-8)}, 1, 6, 0.0},  // within 1e-6 below 2pi
      {{1, 0, 0, 0, cos(-1e-8), sin(-1e-8)}, 1, 9, 2 * kPi - 1e-8},
  };
  for (const Case &c : cases) {
    const double *p = c.pts;
    EXPECT_NEAR(vertex_angle(p, c.ccw, c.k), c.want, 1e-12) << p[4] << "," << p[5];
    // Exact equality is intended: the array form and the coordinate form must return the same
    // double, not merely close ones.
    EXPECT_EQ(vertex_angle(p, c.ccw, c.k),
              vertex_angle_of_coords(p[0], p[1], p[2], p[3], p[4], p[5], c.ccw, c.k));
  }
}

TEST(EngineAngles, DirectionsAndCcwDifferences) {
  // Directions to a point cover the full turn, so straight down is 3pi/2 rather than -pi/2.
  // Coinciding points give 0.0.
  EXPECT_DOUBLE_EQ(angle_to_point(1, 1, 1, -3), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(angle_to_point(1, 1, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(angle_to_point(0, 0, -1, 0), kPi);
  // A line has no sense of direction, so opposite directions share one angle below pi: left reads
  // as 0.0 and down as pi/2.
  EXPECT_DOUBLE_EQ(line_direction_angle(0, 0, -5, 0), 0.0);  // never pi
  EXPECT_DOUBLE_EQ(line_direction_angle(0, 0, 0, -5), kPi / 2);
  EXPECT_DOUBLE_EQ(line_direction_angle(0, 0, -1, 1), 3 * kPi / 4);
  // The result is the turn from the first angle to the second, brought into one full turn: 0.25 -
  // 0.5 = -0.25 becomes 2pi - 0.25.
  EXPECT_NEAR(angle_difference_ccw(0.5, 0.25), 2 * kPi - 0.25, 1e-12);
  EXPECT_NEAR(angle_difference_ccw(-0.5, 2 * kPi + 0.5), 1.0, 1e-12);
  // The tolerance is wider here because doubles near 6.3 million are already about 1e-9 apart, so
  // the small remainder loses digits.
  EXPECT_NEAR(angle_difference_ccw(1.0, 1e6 * 2 * kPi + 1.5), 0.5, 1e-6);
  // Subtracting full turns from an infinite difference never brings it into range, so a plain
  // reduction loop would hang on this input.
  EXPECT_TRUE(isnan(angle_difference_ccw(INFINITY, 1.0)));  // and it returns at all
}

TEST(EngineAngles, AngleInIntervalIsHalfOpenAndWraps) {
  // The start belongs to the interval and the end does not. With a above b it passes through 0:
  // from 5.0 to 1.0 it holds 5.5 and 0.5 but not 3.0. Equal bounds give an empty interval.
  struct Case { double x, a, b; int want; } cases[] = {
      {0.5, 5.0, 1.0, 1}, {5.5, 5.0, 1.0, 1}, {3.0, 5.0, 1.0, 0}, {1.0, 5.0, 1.0, 0},
      {5.0, 5.0, 1.0, 1}, {1.0, 1.0, 5.0, 1}, {5.0, 1.0, 5.0, 0}, {0.5, 1.0, 5.0, 0},
      {2.0, 2.0, 2.0, 0}, {3.0, 1.0, 5.0, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(angle_in_interval(c.x, c.a, c.b), c.want) << c.x << " in [" << c.a << "," << c.b;
  }
}

// Open at both ends, unlike angle_in_interval; a == b leaves out only a itself.
TEST(EngineAngles, AngleInRangeIsOpenAndWraps) {
  // The bounds come first and the tested angle last, the reverse of angle_in_interval, where the
  // angle leads.
  struct Case { double a, b, c; int want; } cases[] = {
      {1.0, 5.0, 3.0, 1}, {1.0, 5.0, 1.0, 0}, {1.0, 5.0, 5.0, 0}, {1.0, 5.0, 0.5, 0},
      {5.0, 1.0, 5.5, 1}, {5.0, 1.0, 0.5, 1}, {5.0, 1.0, 5.0, 0}, {5.0, 1.0, 1.0, 0},
      {5.0, 1.0, 3.0, 0}, {2.0, 2.0, 2.0, 0}, {2.0, 2.0, 2.5, 1}, {2.0, 2.0, 0.0, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(angle_in_range(c.a, c.b, c.c), c.want) << c.c << " in (" << c.a << "," << c.b;
  }
}

TEST(EngineAngles, LineFunctionsAndSides) {
  // p1 and p2 span the line y = 2x. pv lies only 1e-10 to the side of p1, so that line counts as
  // vertical and has no usable y at a given x; 1e99 reports this.
  double p1[2] = {0, 0}, p2[2] = {2, 4}, pv[2] = {1e-10, 3};
  EXPECT_DOUBLE_EQ(line_y_at_x(p1, p2, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(line_x_at_y(p1, p2, 1.0), 0.5);
  EXPECT_EQ(line_y_at_x(p1, pv, 1.0), 1e99);
  double ph[2] = {5, 1e-10};
  EXPECT_EQ(line_x_at_y(p1, ph, 1.0), 1e99);

  // P1, P2 0.5 apart: the tolerance is compared with twice the triangle area.
  double a[2] = {0, 0}, b[2] = {0.5, 0};
  // With base 0.5, a height of 1.5e-3 gives twice the area as 7.5e-4, within 10^-3, hence code 4
  // for on the line. A height of 2.5e-3 gives 1.25e-3 and so a side: 0 for left, 1 for right. The
  // points at x = 7 show that the line extends past the segment.
  struct Case { double x, y; int k, code; } cases[] = {
      {0.2, 1.5e-3, 3, 4}, {0.2, 2.5e-3, 3, 0}, {0.2, -2.5e-3, 3, 1}, {7, 1, 6, 0}, {7, -1, 6, 1},
  };
  for (const Case &c : cases) {
    double p[2] = {c.x, c.y};
    int32_t code = -1;
    EXPECT_EQ(point_side_of_line(a, b, p, c.k, &code), 0);
    EXPECT_EQ(code, c.code) << c.x << "," << c.y;
  }
  double tri[6] = {0, 0, 4, 0, 0, 3};
  EXPECT_DOUBLE_EQ(triangle_area(tri), 6.0);
  // These vertices run clockwise and those of tri counterclockwise, yet both areas are positive:
  // the function drops the sign.
  EXPECT_DOUBLE_EQ(triangle_area_of_coords(0, 0, 0, 3, 4, 0), 6.0);
}

TEST(EngineAngles, WhereAPointLiesAlongALine) {
  // Codes follow the direction from P1 to P2: 0 before P1, 1 between them, 2 beyond P2. Swapping
  // the ends therefore swaps 0 and 2. P2 itself counts as between, and so does a point 5e-13
  // before P1.
  struct Case { double px, py, x1, y1, x2, y2; int code; } cases[] = {
      {-1, 0, 0, 0, 2, 0, 0}, {1, 0, 0, 0, 2, 0, 1}, {2, 0, 0, 0, 2, 0, 1}, {3, 0, 0, 0, 2, 0, 2},
      {3, 0, 2, 0, 0, 0, 0},  {-1, 0, 2, 0, 0, 0, 2}, {0, -1, 0, 0, 0, 2, 0}, {0, 3, 0, 0, 0, 2, 2},
      {0, 3, 0, 2, 0, 0, 0},  {0, 1, 0, 2, 0, 0, 1},  {-5e-13, 0, 0, 0, 2, 0, 1},
  };
  for (const Case &c : cases) {
    // -1 is not among the expected codes, so a call that leaves the output unwritten fails the
    // check.
    int32_t code = -1;
    EXPECT_EQ(wo_liegt_p_bzgl_p1p2_auf_g(c.px, c.py, c.x1, c.y1, c.x2, c.y2, &code), 0);
    EXPECT_EQ(code, c.code) << c.px << "," << c.py;
  }
  // The count is compared relative to this value, because earlier tests in the same process may
  // have left messages.
  int32_t nBefore = trace_message_count();
  int32_t code = -1;
  // Coinciding line points give status 9, yet the code is still written as 1. The message is
  // checked before the next failing call replaces it as the last one.
  EXPECT_EQ(wo_liegt_p_bzgl_p1p2_auf_g(1, 1, 2, 2, 2, 2, &code), 9);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::string(trace_message_last()),
            "wo_liegt_p_bzgl_p1p2_auf_g():Gerade zu kurz (Laenge < 1e-12) !");
  EXPECT_EQ(wo_liegt_p_bzgl_p1p2_auf_g(1, 1, 0, 0, 2, 2, nullptr), 9);
  EXPECT_EQ(std::string(trace_message_last()), "wo_liegt_p_bzgl_p1p2_auf_g():Parameterfehler !");
  EXPECT_EQ(trace_message_count(), nBefore + 2);
}

TEST(EngineSortCompare, ComparatorsSortWithQsortAndTreatNearCoordinatesAsEqual) {
  // A difference of 5e-7 compares as equal and 2e-6 does not, so the comparators' tolerance lies
  // between the two.
  struct Case { double a, b; int asc, desc; } cases[] = {
      {1.0, 2.0, -1, 1}, {2.0, 1.0, 1, -1}, {1.0, 1.0 + 5e-7, 0, 0}, {1.0, 1.0 + 2e-6, -1, 1},
  };
  for (const Case &c : cases) {
    // Each point repeats its value in x and y, so one row tests the comparators of both axes.
    double pa[2] = {c.a, c.a}, pb[2] = {c.b, c.b};
    EXPECT_EQ(compare_points_x_asc(pa, pb), c.asc);
    EXPECT_EQ(compare_points_y_asc(pa, pb), c.asc);
    EXPECT_EQ(compare_points_x_desc(pa, pb), c.desc);
    EXPECT_EQ(compare_points_y_desc(pa, pb), c.desc);
  }
  // All x values, and all y values, differ by far more than the tolerance, so the sorted order is
  // unique and the strict checks below hold.
  double pts[5][2] = {{3, 0}, {1, 9}, {4, 1}, {1.5, 2}, {0, 5}};
  qsort(pts, 5, sizeof pts[0], compare_points_x_asc);
  for (int i = 0; i < 4; i++) EXPECT_LT(pts[i][0], pts[i + 1][0]);
  qsort(pts, 5, sizeof pts[0], compare_points_y_desc);
  for (int i = 0; i < 4; i++) EXPECT_GT(pts[i][1], pts[i + 1][1]);

  // The first two columns rise while the third falls, so sorting by the wrong column would leave 5
  // in front.
  double recs[3][3] = {{0, 0, 5}, {9, 9, -1}, {1, 1, 2}};
  qsort(recs, 3, sizeof recs[0], compare_by_third_double);
  EXPECT_EQ(recs[0][2], -1);
  EXPECT_EQ(recs[2][2], 5);
  // The value 2 occurs twice, so only the ends are checked; the order of equal elements after
  // qsort is unspecified.
  double v[4] = {2, -1, 7, 2};
  qsort(v, 4, sizeof v[0], compare_doubles_desc);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[3], -1);
  qsort(v, 4, sizeof v[0], compare_doubles_asc);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(v[3], 7);
}

}  // namespace
