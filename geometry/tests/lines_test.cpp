// Lines, projections, sides and angles: the conventions the rest of the kernel builds on.
#include <gtest/gtest.h>

#include <math.h>

#include "geometry/lines.h"

namespace {

TEST(Lines, NormalisedLineRunsFromFirstPointAndFailsOnNearPoints) {
  double a = 7, b = 7, c = 7;
  EXPECT_EQ(normLineFromPts(makeDPt(0, 0), makeDPt(0.005, 0.005), &a, &b, &c), 0);
  EXPECT_EQ(a, 7);  // untouched
  ASSERT_EQ(normLineFromPts(makeDPt(0, 0), makeDPt(10, 0), &a, &b, &c), 1);
  EXPECT_DOUBLE_EQ(a, 0);
  EXPECT_DOUBLE_EQ(b, 1);
  EXPECT_DOUBLE_EQ(c, 0);
  // A point on the left of (2,1)->(6,4) has a positive signed distance equal to its distance.
  ASSERT_EQ(normLineFromPts(makeDPt(2, 1), makeDPt(6, 4), &a, &b, &c), 1);
  DPoint left = makeDPt(2 - 3, 1 + 4);  // 5 units along the left normal (-3, 4)/5 * 5
  EXPECT_NEAR(a * left.x + b * left.y + c, 5, 1e-12);
  double x, y;
  ptAlongLineEq(makeDPt(2, 1), a, b, 5, &x, &y);  // moves along (b, -a), towards P1
  EXPECT_NEAR(x, 6, 1e-12);
  EXPECT_NEAR(y, 4, 1e-12);
}

TEST(Lines, IntersectionsFeetAndReflections) {
  double x = 0, y = 0;
  EXPECT_EQ(intsctLineEqs(1, 0, -1, 2, 0, 5, &x, &y), 0);  // parallel
  ASSERT_EQ(intsctLineEqs(1, 0, -1, 0, 1, -2, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 2);
  ASSERT_EQ(footOnLineEq(makeDPt(3, 7), 0, 1, -2, &x, &y), 1);  // y = 2
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 2);
  reflectPtInLineEq(3, 4, 0, 1, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, -4);
  const double r = sqrt(0.5);  // the diagonal x = y
  reflectPtInLineEq(3, 1, r, -r, 0, &x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);

  Rect box = {0, 0, 10, 20}, out;  // top, left, bottom, right
  mirrorRectInLineEq(&box, 1, 0, 0, &out);  // in the y axis
  EXPECT_EQ(out.left, -21);
  EXPECT_EQ(out.right, 1);
  EXPECT_EQ(out.top, -1);
  EXPECT_EQ(out.bottom, 11);
}

TEST(Segments, DistanceAndProjection) {
  DPoint a = makeDPt(0, 0), b = makeDPt(10, 0);
  EXPECT_DOUBLE_EQ(distSqPtToSegment(makeDPt(5, 3), a, b), 9);
  EXPECT_DOUBLE_EQ(distSqPtToSegment(makeDPt(-3, 4), a, b), 25);
  EXPECT_DOUBLE_EQ(distSqPtToSegment(makeDPt(3, 4), a, a), 25);  // degenerate segment
  double x, y, t = -7;
  ASSERT_EQ(projectPtOnLine(makeDPt(15, 2), a, b, &x, &y, &t), 1);
  EXPECT_DOUBLE_EQ(t, 1.5);  // not clamped
  EXPECT_DOUBLE_EQ(x, 15);
  t = -7;
  EXPECT_EQ(projectPtOnLine(makeDPt(15, 2), a, a, &x, &y, &t), 0);
  EXPECT_EQ(t, -7);
  EXPECT_EQ(x, 0);
  ptTowardsAtDist(makeDPt(0, 5), makeDPt(0, 1), 2, &x, &y);
  EXPECT_DOUBLE_EQ(y, 3);
  ptTowardsAtDist(makeDPt(1, 1), makeDPt(1, 1), 1, &x, &y);  // coinciding: nudged, still finite
  EXPECT_TRUE(isfinite(x) && isfinite(y));
}

TEST(Sides, BandsAndTurns) {
  DPoint a = makeDPt(0, 0), b = makeDPt(10, 0);
  EXPECT_TRUE(ptLeftOfLine(a, b, makeDPt(5, 1)));
  EXPECT_FALSE(ptLeftOfLine(a, b, makeDPt(5, 0)));
  EXPECT_TRUE(ptLeftOrOnLine(a, b, makeDPt(5, 0)));
  EXPECT_TRUE(isLeftOrOn(makeDPt(5, 0), a, b));
  EXPECT_TRUE(ptOnLineTol(a, b, makeDPt(5, 0.000009), 0.0001));  // cross 0.00009
  EXPECT_FALSE(ptOnLineTol(a, b, makeDPt(5, -0.00002), 0.0001));  // cross -0.0002
  EXPECT_TRUE(ptWithinSegRange(makeDPt(0, 0), makeDPt(0, 10), makeDPt(3, 10)));  // vertical
  EXPECT_FALSE(ptWithinSegRange(a, b, makeDPt(10.1, 0)));
  // Along the x axis, (b, -a) = (1, 0): ahead means larger x.
  EXPECT_TRUE(isAheadAlongLine(makeDPt(3, 0), makeDPt(1, 0), 0, 1));
  EXPECT_FALSE(isAheadAlongLine(makeDPt(1, 0), makeDPt(3, 0), 0, 1));
  // Along the y axis downwards, (b, -a) = (0, -1).
  EXPECT_TRUE(isAheadAlongLine(makeDPt(0, -3), makeDPt(0, 0), 1, 0));
  // Heading east then turning north is a left turn; then south is not.
  EXPECT_TRUE(isLeftTurnAt(makeDPt(0, 0), 0, 1, -1, 0));
  EXPECT_FALSE(isLeftTurnAt(makeDPt(0, 0), 0, 1, 1, 0));
}

TEST(Angles, CosineSineAndUndefinedAngles) {
  int side = 0;
  EXPECT_EQ(cosAngleAtPts(makeDPt(1, 1), makeDPt(1, 1), makeDPt(5, 5), &side), 2.0);
  EXPECT_EQ(side, 1);
  double c, s;
  cosSinAngleAtPts(makeDPt(0, 0), makeDPt(10, 0), makeDPt(0, 10), &c, &s);
  EXPECT_NEAR(c, 0, 1e-12);
  EXPECT_NEAR(fabs(s), 1, 1e-12);
  cosSinAngleAtPts(makeDPt(0, 0), makeDPt(0, 0), makeDPt(0, 10), &c, &s);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(s, 0);  // not NaN
  EXPECT_EQ(cosBetweenDirs(1, 0, 1.0000001, 0), 1);  // clamped
  EXPECT_NEAR(acosDeg(0.5), 60, 1e-12);
  double x, y;
  rotateDPtByAngle(makeDPt(1, 1), makeDPt(2, 1), M_PI / 2, &x, &y);  // counter-clockwise
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  double a, b, cc;
  ASSERT_EQ(cornerBisectorLine(0, 1, 1, 0, makeDPt(0, 0), &a, &b, &cc), 1);
  EXPECT_NEAR(fabs(a), sqrt(0.5), 1e-12);  // the bisector of a right angle is diagonal
  EXPECT_EQ(cornerBisectorLine(0, 1, 0, -1, makeDPt(0, 0), &a, &b, &cc), 0);  // a U-turn
}

}  // namespace
