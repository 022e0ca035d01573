// Segment, ray and circle intersections and rectangle overlap, as tables of cases.
#include <gtest/gtest.h>

#include "geometry/intersect.h"

namespace {

struct SegCase {
  const char *name;
  DPoint a, b, c, d;
  int code;      // expected kIsct... code
  DPoint at;     // expected point when code != 0
};

TEST(SegmentIntersection, CodesOfTheSegmentCases) {
  const SegCase cases[] = {
      {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, kIsctProper, {5, 5}},
      {"meeting at an end", {0, 0}, {10, 0}, {10, 0}, {10, 5}, kIsctAtEnd, {10, 0}},
      {"T at mid of AB", {0, 0}, {10, 0}, {5, 0}, {5, 5}, kIsctAtEnd, {5, 0}},
      {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, kIsctOverlap, {5, 0}},
      {"CD contains AB", {2, 0}, {3, 0}, {0, 0}, {10, 0}, kIsctOverlap, {2, 0}},
      {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {15, 0}, kIsctNone, {0, 0}},
      {"parallel apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, kIsctNone, {0, 0}},
      {"would cross beyond B", {0, 0}, {10, 0}, {12, -1}, {12, 1}, kIsctNone, {0, 0}},
  };
  for (const SegCase &c : cases) {
    double x = -1, y = -1;
    EXPECT_EQ(intsctSegmentsCode(c.a, c.b, c.c, c.d, &x, &y), c.code) << c.name;
    if (c.code == kIsctNone) continue;
    EXPECT_NEAR(x, c.at.x, 1e-9) << c.name;
    EXPECT_NEAR(y, c.at.y, 1e-9) << c.name;
  }
}

TEST(SegmentIntersection, SegSegSnapsParametersAtSharedEnds) {
  double x, y;
  // Q ends a hair (parameter within 0.0001 of 1) short of P: still found, at P's line.
  ASSERT_EQ(intsctSegSeg(makeDPt(0, 0), makeDPt(10, 0), makeDPt(5, 5), makeDPt(5, 0.0002), &x, &y),
            1);
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  EXPECT_EQ(intsctSegSeg(makeDPt(0, 0), makeDPt(10, 0), makeDPt(10, 0), makeDPt(20, 0), &x, &y),
            0);  // parallel segments never cross
  EXPECT_EQ(intsctSegSeg(makeDPt(0, 0), makeDPt(10, 0), makeDPt(5, 5), makeDPt(5, 1), &x, &y), 0);
}

TEST(RayIntersection, TheRayHasNoFarEnd) {
  double x, y, t;
  ASSERT_EQ(intsctRaySegment(makeDPt(0, 0), makeDPt(1, 0), makeDPt(50, -1), makeDPt(50, 1), &x,
                             &y, &t),
            kIsctProper);
  EXPECT_NEAR(t, 50, 1e-9);
  EXPECT_EQ(intsctRaySegment(makeDPt(0, 0), makeDPt(1, 0), makeDPt(-5, -1), makeDPt(-5, 1), &x,
                             &y, &t),
            kIsctNone);  // behind the start
  // Collinear, entirely beyond B: the nearer end.
  ASSERT_EQ(intsctRaySegment(makeDPt(0, 0), makeDPt(1, 0), makeDPt(9, 0), makeDPt(4, 0), &x, &y,
                             &t),
            kIsctOverlap);
  EXPECT_EQ(x, 4);
  EXPECT_NEAR(t, 4, 1e-12);
  // Collinear, behind A.
  EXPECT_EQ(intsctRaySegment(makeDPt(0, 0), makeDPt(1, 0), makeDPt(-9, 0), makeDPt(-4, 0), &x,
                             &y, &t),
            kIsctNone);
  // A single-point segment on the ray's line.
  ASSERT_EQ(intsctRaySegment(makeDPt(0, 0), makeDPt(0, 2), makeDPt(0, 7), makeDPt(0, 7), &x, &y,
                             &t),
            kIsctOverlap);
  EXPECT_NEAR(t, 3.5, 1e-12);
}

TEST(RayCrossSegment, TheLineIsUnboundedAndOnlyTheSegmentInteriorCounts) {
  double x = -1, y = -1, t = -1;
  /* Behind P: the line still crosses, t negative. */
  EXPECT_EQ(rayCrossSegment({0, 0}, {1, 0}, {-3, -1}, {-3, 1}, &x, &y, &t), 1);
  EXPECT_DOUBLE_EQ(t, -3);
  EXPECT_DOUBLE_EQ(x, -3);
  /* Beyond the segment: no crossing, but t is written before the segment test. */
  x = y = t = -1;
  EXPECT_EQ(rayCrossSegment({0, 0}, {1, 0}, {5, -1}, {5, -0.5}, &x, &y, &t), 0);
  EXPECT_DOUBLE_EQ(t, 5);
  EXPECT_EQ(x, -1) << "the point is not written";
  /* At an end exactly: outside [0.000001, 0.999999]. */
  EXPECT_EQ(rayCrossSegment({0, 0}, {1, 0}, {5, 0}, {5, 2}, &x, &y, &t), 0);
  /* Parallel: t untouched. */
  t = 42;
  EXPECT_EQ(rayCrossSegment({0, 0}, {1, 0}, {1, 1}, {5, 1}, &x, &y, &t), 0);
  EXPECT_EQ(t, 42);
}

TEST(CircleIntersection, CircleCircleCases) {
  struct Case {
    DPoint c1;
    double r1;
    DPoint c2;
    double r2;
    int n;
    DPoint p0, p1;
  } cases[] = {
      {{0, 0}, 25, {6, 0}, 25, 2, {3, 4}, {3, -4}},     // radius 5 each, 6 apart
      {{0, 0}, 25, {10, 0}, 25, 1, {5, 0}, {0, 0}},     // touching from outside
      {{0, 0}, 100, {5, 0}, 25, 1, {10, 0}, {0, 0}},    // touching from inside
      {{0, 0}, 25, {20, 0}, 25, 0, {0, 0}, {0, 0}},     // apart
      {{0, 0}, 100, {1, 0}, 1, 0, {0, 0}, {0, 0}},      // one inside the other
      {{2, 2}, 25, {2, 2}, 25, 0, {0, 0}, {0, 0}},      // concentric
  };
  for (const Case &c : cases) {
    DPoint out[2] = {{-1, -1}, {-1, -1}};
    ASSERT_EQ(intsctCircles(c.c1, c.r1, c.c2, c.r2, out), c.n) << c.c2.x << " r2 " << c.r2;
    if (c.n >= 1) {
      EXPECT_NEAR(out[0].x, c.p0.x, 1e-9);
      EXPECT_NEAR(out[0].y, c.p0.y, 1e-9);
    }
    if (c.n == 2) {
      EXPECT_NEAR(out[1].x, c.p1.x, 1e-9);
      EXPECT_NEAR(out[1].y, c.p1.y, 1e-9);
    }
  }
}

TEST(CircleIntersection, LineCircle) {
  double t1 = 0, t2 = 0;
  EXPECT_EQ(intsctLineCircle(makeDPt(-10, 0), 1, 0, makeDPt(0, 0), 25, &t1, &t2), 2);
  EXPECT_DOUBLE_EQ(t1, 5);
  EXPECT_DOUBLE_EQ(t2, 15);
  EXPECT_EQ(intsctLineCircle(makeDPt(-10, 5), 1, 0, makeDPt(0, 0), 25, &t1, &t2), 1);
  EXPECT_DOUBLE_EQ(t1, 10);
  EXPECT_EQ(intsctLineCircle(makeDPt(-10, 6), 1, 0, makeDPt(0, 0), 25, &t1, &t2), 0);
}

TEST(Rectangles, WithinCrossingAndOverlap) {
  DRect big = {0, 0, 10, 10}, inner = {2, 2, 3, 3}, cross = {-1, 4, 11, 6}, apart = {20, 20, 30, 30};
  EXPECT_TRUE(drectWithin(inner, big));
  EXPECT_TRUE(drectWithin(big, big));  // borders included
  EXPECT_FALSE(drectWithin(big, inner));
  EXPECT_TRUE(drectSidesCross(cross, big));  // a plus sign: no corner inside the other
  EXPECT_TRUE(drectsOverlap(cross, big));
  EXPECT_TRUE(drectsOverlap(big, inner));
  EXPECT_FALSE(drectsOverlap(big, apart));
}

}  // namespace
