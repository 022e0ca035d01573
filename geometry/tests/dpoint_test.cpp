// Points, vectors and rectangles: the nearest-integer rule, clamping and saturation, and the
// strict comparisons.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "geometry/dpoint.h"

namespace {

// Rounding adds a half away from zero and drops the fraction, so 2.5 gives 3 and -1.5 gives -2;
// results beyond int32_t stop at the nearer limit, and NaN gives 0.
TEST(NearestInteger, HalvesGoAwayFromZeroAndOutOfRangeSaturates) {
  struct Case {
    double v;
    int32_t want;
  } cases[] = {
      {2.5, 3},          {-2.5, -3},         {-0.4, 0},           {0.0, 0},
      {0.5, 1},          {-0.5, -1},         {1.49, 1},           {-1.5, -2},
      {2147483647.4, INT32_MAX},             {2147483648.0, INT32_MAX},
      {-2147483648.4, INT32_MIN},            {-1e300, INT32_MIN}, {1e300, INT32_MAX},
      {INFINITY, INT32_MAX},                 {-INFINITY, INT32_MIN}, {NAN, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(nint(c.v), c.want) << "nint(" << c.v << ")";
}

// The conversions against a reference written with libm's trunc: values around every whole
// bound, halves, tiny fractions, huge values, infinities and NaN.
TEST(NearestInteger, ConversionsEqualTheTruncReference) {
  // The range is checked before the cast because casting an out-of-range double to an integer is
  // undefined in C++. NaN fails all three comparisons and falls through to 0.
  auto sat = [](double t, double lo, double hi) -> int32_t {
    if (t >= lo && t <= hi) return (int32_t)t;
    if (t < lo) return (int32_t)lo;
    if (t > hi) return (int32_t)hi;
    return 0;
  };
  auto refNint = [&](double v) { return sat(v > 0 ? trunc(v + 0.5) : trunc(v - 0.5), INT32_MIN, INT32_MAX); };
  // 0.49999999999999994 is the double just below one half: adding 0.5 rounds the sum to 1.0, so
  // the reference gives 1, and nint has to agree.
  std::vector<double> vs = {NAN, INFINITY, -INFINITY, 0.0, -0.0, 1e300, -1e300,
                            0.49999999999999994, -0.49999999999999994, 4503599627370495.5};
  for (double b : {0.0, 1.0, 32767.0, 32768.0, 2147483647.0, 2147483648.0}) {
    for (double s : {1.0, -1.0}) {
      for (double d : {-1.0, -0.5, -0.4999, -1e-9, 0.0, 1e-9, 0.4999, 0.5, 0.5000001, 1.0}) {
        double v = s * b + d;
        vs.push_back(v);
        // The adjacent doubles on both sides catch a comparison that is off by one representable
        // value at a bound or a half.
        vs.push_back(nextafter(v, INFINITY));
        vs.push_back(nextafter(v, -INFINITY));
      }
    }
  }
  // The fixed seed makes the xorshift sequence the same on each run, so a failing value can be
  // reproduced.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; i++) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // Odd rounds give multiples of 1/64 within ±15625, which include exact halves; even rounds
    // shrink the range to ±1093.75.
    vs.push_back(((double)(x % 2000001) - 1000000.0) / 64.0 * ((i & 1) ? 1.0 : 70000.0 / 1e6));
  }
  for (double v : vs) {
    EXPECT_EQ(nint(v), refNint(v)) << v;
    EXPECT_EQ(saturateToInt32(v), sat(trunc(v), INT32_MIN, INT32_MAX)) << v;
    EXPECT_EQ(saturateToShort(v), (short)sat(trunc(v), INT16_MIN, INT16_MAX)) << v;
    Point pt;
    dPtToPt(makeDPt(v, -v), &pt);
    // The clamp comes before rounding and is symmetric, so -32768 never comes out of dPtToPt. NaN
    // fails both tests and reaches sat unchanged, giving 0.
    double c = v > 32767.0 ? 32767.0 : v < -32767.0 ? -32767.0 : v;
    EXPECT_EQ(pt.h, (short)sat(c > 0 ? trunc(c + 0.5) : trunc(c - 0.5), INT16_MIN, INT16_MAX)) << v;
  }
}

TEST(PlatformConversion, DPtToPtClampsToPlusMinus32767) {
  struct Case {
    DPoint p;
    short h, v;
  } cases[] = {
      {{40000.2, -40000.7}, 32767, -32767}, {{0.5, -0.5}, 1, -1},   {{-0.4, 0.4}, 0, 0},
      {{32767.4, -32767.4}, 32767, -32767}, {{-1e300, 1e300}, -32767, 32767},
      {{NAN, 12.5}, 0, 13},
  };
  for (const Case &c : cases) {
    Point pt;
    dPtToPt(c.p, &pt);
    EXPECT_EQ(pt.h, c.h) << c.p.x;
    EXPECT_EQ(pt.v, c.v) << c.p.y;
  }
}

TEST(PlatformConversion, RectAndIntegersRoundAndSaturateInsteadOfOverflowing) {
  Rect r;
  // DRect lists x before y: 1.5 becomes left 2, and 2.5 becomes top 3.
  dRectToRect(DRect{1.5, 2.5, 10.49, 20.5}, &r);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 21);
  EXPECT_EQ(r.right, 10);

  // Unlike dPtToPt, which stops at -32767, the rectangle conversion uses the full short range down
  // to -32768.
  dRectToRect(DRect{-1e9, -40000, 40000, 1e9}, &r);  // beyond 16 bits: saturated
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, -32768);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 32767);

  LongPt l = dPtToLongPt(makeDPt(3e10, -3e10));
  EXPECT_EQ(l.x, INT32_MAX);
  EXPECT_EQ(l.y, INT32_MIN);
  int32_t x, y;
  dPtToInts(makeDPt(-7.5, 1e20), &x, &y);
  EXPECT_EQ(x, -8);
  EXPECT_EQ(y, INT32_MAX);

  Point pt = {-3, 7};  // v, h
  DPoint d = ptToDPt(pt);
  EXPECT_EQ(d.x, 7);
  EXPECT_EQ(d.y, -3);
}

TEST(PointTests, ComparisonsAreStrict) {
  // The tolerance is compared with the squared distance: 0.5 squared is exactly 0.25 and fails,
  // while 0.49 squared is 0.2401 and passes.
  EXPECT_FALSE(isNearDPt(makeDPt(0, 0), makeDPt(0.5, 0), 0.25));
  EXPECT_TRUE(isNearDPt(makeDPt(0, 0), makeDPt(0.49, 0), 0.25));
  DRect r = {0, 0, 10, 10};
  EXPECT_FALSE(ptInDRectTol(10, 5, &r, 0));
  EXPECT_FALSE(ptInDRectTol(5, 0, &r, 0));
  EXPECT_TRUE(ptInDRectTol(10, 5, &r, 0.01));
  // Equality is exact, with no tolerance: the two zeros compare equal, but a difference of 1e-300
  // counts.
  EXPECT_TRUE(equalDPt(makeDPt(0, 0), makeDPt(-0.0, 0)));
  EXPECT_FALSE(equalDPt(makeDPt(0, 0), makeDPt(1e-300, 0)));
}

TEST(PointTests, LerpInSegmentRejectsParametersOutsideZeroToOne) {
  DPoint a = makeDPt(1, 2), b = makeDPt(5, 10);
  double x = -99, y = -99;
  EXPECT_EQ(lerpDPtInSeg(a, b, 1.0000001, &x, &y), 0);
  EXPECT_EQ(x, -99);  // untouched
  EXPECT_EQ(lerpDPtInSeg(a, b, -1e-12, &x, &y), 0);
  EXPECT_EQ(lerpDPtInSeg(a, b, 1, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(lerpDPtInSeg(a, b, 0, &x, &y), 1);
  EXPECT_EQ(x, 1);
  // With parameter 2, x is 1 + 2 * (5 - 1) = 9, beyond b.
  lerpDPt(a, b, 2, &x, &y);  // the plain form extrapolates
  EXPECT_EQ(x, 9);
}

TEST(PointTests, ExtentCoversEveryPoint) {
  // The first point holds no extreme, so a result that kept only the starting values would fail.
  DPoint pts[] = {{3, 3}, {-1, 8}, {7, -2}, {2, 2}};
  double x0, y0, x1, y1;
  ptsExtent(pts, 4, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, -1);
  EXPECT_EQ(y0, -2);
  EXPECT_EQ(x1, 7);
  EXPECT_EQ(y1, 8);
  ptsExtent(pts, 1, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 3);
  EXPECT_EQ(x1, 3);
}

}  // namespace
