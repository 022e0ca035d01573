// Bulge arcs against the textbook bulge formulas, computed here independently.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/bulge_arcs.h"

namespace {

// Centre and radius from the bulge relations: the centre lies on the chord's left normal at
// (c / 4)(1 / b - b) from the chord's midpoint, the radius is c (1 + b^2) / (4 |b|).
void bulge_circle(double x1, double y1, double x2, double y2, double b, double *pCx, double *pCy,
                  double *pR) {
  double dx = x2 - x1, dy = y2 - y1, c = hypot(dx, dy);
  double off = c / 4.0 * (1.0 / b - b);
  *pCx = 0.5 * (x1 + x2) - dy / c * off;
  *pCy = 0.5 * (y1 + y2) + dx / c * off;
  *pR = c * (1.0 + b * b) / (4.0 * fabs(b));
}

double angle_0_2pi(double a) {
  a = fmod(a, 2 * M_PI);
  return a < 0 ? a + 2 * M_PI : a;
}

TEST(EngineBulgeArcs, CentreRadiusAndAnglesAgreeWithTheBulgeRelations) {
  struct Case { double x1, y1, x2, y2, b; } cases[] = {
      {0, 0, 2, 0, 1},     {0, 0, 2, 0, -1},   {1, 1, 4, 5, 0.3},  {1, 1, 4, 5, -0.3},
      {0, 0, 0, 3, 0.7},   {0, 3, 0, 0, 0.7},  {5, 2, -1, 0, 2.5}, {5, 2, -1, 0, -2.5},
      {-2, -2, -2, 4, -0.05},
  };
  for (const Case &c : cases) {
    double centre[2], r, start, second, cx, cy, rr;
    arc_from_bulge(c.x1, c.y1, c.x2, c.y2, c.b, centre, &r, &start, &second);
    bulge_circle(c.x1, c.y1, c.x2, c.y2, c.b, &cx, &cy, &rr);
    EXPECT_NEAR(centre[0], cx, 1e-9) << c.b;
    EXPECT_NEAR(centre[1], cy, 1e-9) << c.b;
    EXPECT_NEAR(r, rr, 1e-9) << c.b;
    EXPECT_NEAR(start, angle_0_2pi(atan2(c.y1 - cy, c.x1 - cx)), 1e-9) << c.b;
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 2 * M_PI);
    EXPECT_NEAR(second, angle_0_2pi(start + fabs(4 * atan(c.b))), 1e-9) << c.b;
    if (c.b > 0) {  // for counterclockwise arcs the second angle points to P2
      EXPECT_NEAR(angle_0_2pi(second - atan2(c.y2 - cy, c.x2 - cx) + 1e-12), 1e-12, 1e-9);
    }
  }
  // The half circles of the table: centre (1, 0), start pi, second 0 (2pi brought back).
  double centre[2], r, start, second;
  arc_from_bulge(0, 0, 2, 0, 1, centre, &r, &start, &second);
  EXPECT_NEAR(r, 1.0, 1e-12);
  EXPECT_NEAR(start, M_PI, 1e-12);
  EXPECT_NEAR(second, 0.0, 1e-12);
  arc_from_bulge(0, 0, 2, 0, -1, centre, &r, nullptr, nullptr);
  EXPECT_NEAR(centre[0], 1.0, 1e-12);
}

struct Polyline {
  double *pts = nullptr;
  int32_t n = 0;
  ~Polyline() { free(pts); }
};

TEST(EngineBulgeArcs, InscribedPolylinesStopAtTheFirstCountWithinTheDeviation) {
  // A quarter circle of radius 10: the first m with 10 (1 - cos(pi / (4 (m + 1)))) <= 0.1.
  double b = tan(M_PI / 8);
  double x2 = 10 * cos(M_PI / 2), y2 = 10 * sin(M_PI / 2);
  int m = 0;
  while (10 * (1 - cos(M_PI / (4 * (m + 1)))) > 0.1) m++;
  Polyline pl;
  arc_to_polyline(10, 0, x2, y2, b, 1, &pl.pts, &pl.n, 0.1, -1);
  ASSERT_NE(pl.pts, nullptr);
  EXPECT_EQ(pl.n, m + 2);
  EXPECT_EQ(pl.pts[0], 10.0);
  EXPECT_EQ(pl.pts[2 * pl.n - 1], y2);
  for (int i = 0; i < pl.n; i++) {
    EXPECT_NEAR(hypot(pl.pts[2 * i], pl.pts[2 * i + 1]), 10.0, 1e-9) << "vertices on the arc";
  }
  Polyline capped;
  arc_to_polyline(10, 0, x2, y2, b, 1, &capped.pts, &capped.n, 1e-9, 4);
  EXPECT_EQ(capped.n, 4);
  Polyline straight;
  arc_to_polyline(1, 2, 3, 4, 0.0, 0, &straight.pts, &straight.n, 0.1, -1);
  ASSERT_EQ(straight.n, 2);
  EXPECT_EQ(straight.pts[3], 4.0);
}

TEST(EngineBulgeArcs, CircumscribedPolylinesHaveTangentEdgesOutsideTheArc) {
  // Counterclockwise quarter circle of radius 10 about the origin, mode 0: circumscribed.
  double b = tan(M_PI / 8);
  Polyline pl;
  arc_to_polyline(10, 0, 0, 10, b, 0, &pl.pts, &pl.n, 0.05, -1);
  ASSERT_GE(pl.n, 3);
  int k = pl.n - 2;
  EXPECT_LE(10 / cos(M_PI / 4 / k) - 10, 0.05);            // this count is within the deviation
  EXPECT_GT(10 / cos(M_PI / 4 / (k - 1)) - 10, 0.05 - 1e-15) << "and the one before was not";
  for (int i = 1; i + 1 < pl.n; i++) {
    EXPECT_NEAR(hypot(pl.pts[2 * i], pl.pts[2 * i + 1]), 10 / cos(M_PI / 4 / k), 1e-9);
  }
  // The same arc as a clockwise edge with mode 1 is circumscribed too; mode 1 on the
  // counterclockwise edge is inscribed.
  Polyline cw, inscribed;
  arc_to_polyline(0, 10, 10, 0, -b, 1, &cw.pts, &cw.n, 0.05, -1);
  EXPECT_EQ(cw.n, pl.n);
  arc_to_polyline(10, 0, 0, 10, b, 1, &inscribed.pts, &inscribed.n, 0.05, -1);
  EXPECT_NEAR(hypot(inscribed.pts[2], inscribed.pts[3]), 10.0, 1e-9);

  // More than half a circle never stops at three points, even with a huge deviation.
  Polyline big;
  arc_to_polyline(0, 0, 2, 0, 3.0, 0, &big.pts, &big.n, 1e6, -1);
  EXPECT_EQ(big.n, 4);
  Polyline capped;
  arc_to_polyline(10, 0, 0, 10, b, 0, &capped.pts, &capped.n, 1e-12, 4);
  EXPECT_EQ(capped.n, 4);
}

}  // namespace

// The refinement always ends: input that is not a number is refused before it starts, and a
// deviation that can never be met stops at the count bound, inscribed and circumscribed alike.
TEST(EngineBulgeArcs, RefinementRefusesNonFiniteInputAndIsBounded) {
  const double kNaN = NAN, kInf = INFINITY;
  const double aBad[][6] = {  // x1, y1, x2, y2, bulge, deviation
      {kNaN, 0, 0, 10, 0.4, 0.1}, {10, 0, 0, kInf, 0.4, 0.1}, {10, 0, 0, 10, kNaN, 0.1},
      {10, 0, 0, 10, 0.4, kNaN},  {10, 0, 0, 10, -kInf, 0.1}, {kNaN, kNaN, kNaN, kNaN, 0, 0.1},
  };
  for (const auto &c : aBad) {
    for (int32_t mode = 0; mode <= 1; mode++) {
      Polyline pl;
      pl.n = 7;
      EXPECT_EQ(arc_to_polyline(c[0], c[1], c[2], c[3], c[4], mode, &pl.pts, &pl.n, c[5], -1), 1);
      EXPECT_EQ(pl.pts, nullptr);
      EXPECT_EQ(pl.n, 0);
    }
  }
  for (double deviation : {0.0, -1.0}) {
    for (double b : {0.4, -0.4}) {
      Polyline pl;
      ASSERT_EQ(arc_to_polyline(10, 0, 0, 10, b, 0, &pl.pts, &pl.n, deviation, -1), 0);
      EXPECT_EQ(pl.n, NEST_ARC_MAX_POINTS) << deviation << " " << b;
      EXPECT_EQ(pl.pts[2 * pl.n - 2], 0.0);
      EXPECT_EQ(pl.pts[2 * pl.n - 1], 10.0);
    }
  }
}
