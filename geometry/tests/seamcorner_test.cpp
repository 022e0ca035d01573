// Corners of the cut line: the points of each corner type on a right angle, the downgrade of a
// type to what the widths and angles allow, and the mirrored types as true mirror images.
#include <math.h>

#include <vector>

#include "geometry/lines.h"
#include "geometry/seamcorner.h"
#include "geometry/tests/geomtest.h"
#include "geometry/units.h"
#include "geometry/vertex.h"

namespace {

// The corner at P = (0, 0) from the incoming direction (cos a1, sin a1) to the outgoing one,
// with offsets w1 and w2 to the right of each edge.
CornerLines corner(double inDeg, double outDeg, double w1, double w2) {
  CornerLines g{};
  g.p = makeDPt(0, 0);
  double a1 = inDeg * M_PI / 180, a2 = outDeg * M_PI / 180;
  normLineFromPts(makeDPt(-10 * cos(a1), -10 * sin(a1)), g.p, &g.l1.a, &g.l1.b, &g.l1.c);
  normLineFromPts(g.p, makeDPt(10 * cos(a2), 10 * sin(a2)), &g.l2.a, &g.l2.b, &g.l2.c);
  g.l1o = SeamLine{g.l1.a, g.l1.b, g.l1.c + w1};
  g.l2o = SeamLine{g.l2.a, g.l2.b, g.l2.c + w2};
  g.w1 = w1;
  g.w2 = w2;
  return g;
}

struct TypeCase {
  int type;
  double c1, c2;
  int wantType;
  DPoint a, b;  // expected points (A = B for a one-point corner)
};

TEST(SeamCorner, EveryTypeOnALeftTurnByARightAngle) {
  // Incoming along +x, outgoing along +y, both offsets 1 cm to the right (outside the turn);
  // points in centimetres, corner lengths as stored (centimetres).
  const double u = kModelUnitsPerCm;
  const CornerLines g = corner(0, 90, u, u);
  const TypeCase cases[] = {
      {0, 0, 0, 0, {1, -1}, {1, -1}},          // natural corner, sqrt(2) from P
      {1, 0, 0, 1, {0, -1}, {1, 0}},           // bevel between the sew lines
      {2, 0, 0, 2, {0, -1}, {1, 0}},           // bevel between the perpendiculars
      {3, 0, 0, 0, {1, -1}, {1, -1}},          // square step: not within 4 degrees of 90
      {4, 0, 0, 0, {1, -1}, {1, -1}},
      {9, 0, 0, 0, {1, -1}, {1, -1}},
      {10, 0, 0, 0, {1, -1}, {1, -1}},
      {11, 0.5, 0, 0, {1, -1}, {1, -1}},
      {5, 0, 0, 5, {0, -1}, {1, -1}},          // fold-back: L1 mirrored in L2 through A
      {6, 0, 0, 6, {1, -1}, {1, 0}},
      {7, 0.5, 0, 7, {0, 0}, {0, 0}},             // points checked on their own below
      {13, 0.3, 0.3, 13, {0.7, -1}, {1, -0.7}},  // bevel 0.3 back from R along each line
      {13, 0.3, 0, 0, {1, -1}, {1, -1}},         // no second length: not applied
      {13, 0.05, 0.05, 0, {1, -1}, {1, -1}},     // A and B closer than 0.5: one point
  };
  for (const TypeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " c1 " << c.c1 << " c2 " << c.c2);
    VertexRec v{};
    v.cornerType = c.type;
    v.cornerParam1 = c.c1;
    v.cornerParam2 = c.c2;
    int32_t t;
    double c1, c2;
    resolveCornerType(&v, g.w1, g.w2, &t, &c1, &c2);
    DPoint r, a, b;
    EXPECT_EQ(computeCornerPoints(&t, c1, c2, &g, 1, &r, &a, &b), 1);
    EXPECT_NEAR(sqrt(distSqDPt(r, g.p)), sqrt(2.0) * u, 1e-12);
    EXPECT_EQ(t, c.wantType);
    if (c.type == 7) continue;  // checked on its own below
    EXPECT_NEAR(a.x, c.a.x * u, 1e-9);
    EXPECT_NEAR(a.y, c.a.y * u, 1e-9);
    EXPECT_NEAR(b.x, c.b.x * u, 1e-9);
    EXPECT_NEAR(b.y, c.b.y * u, 1e-9);
  }
}

TEST(SeamCorner, BevelAcrossTheBisectorAndStepAlongIt) {
  // Type 7 at depth c1 cuts across the bisector: A and B lie on the offset lines, on the line
  // through P + c1 along the bisector perpendicular to it, symmetric for equal widths.
  const CornerLines g = corner(0, 90, 2, 2);
  VertexRec v{};
  v.cornerType = 7;
  v.cornerParam1 = 2.0 / kModelUnitsPerCm;
  int32_t t;
  double c1, c2;
  resolveCornerType(&v, g.w1, g.w2, &t, &c1, &c2);
  DPoint r, a, b;
  computeCornerPoints(&t, c1, c2, &g, 1, &r, &a, &b);
  ASSERT_EQ(t, 7);
  EXPECT_NEAR(a.y, -2, 1e-9);
  EXPECT_NEAR(b.x, 2, 1e-9);
  EXPECT_NEAR(a.x, -b.y, 1e-9);  // symmetric about the bisector
  EXPECT_NEAR(hypot((a.x + b.x) / 2, (a.y + b.y) / 2), 2.0, 1e-9);  // at depth c1 from P
  // Deeper than the natural corner: the natural corner instead.
  v.cornerParam1 = 4.0 / kModelUnitsPerCm;
  resolveCornerType(&v, g.w1, g.w2, &t, &c1, &c2);
  computeCornerPoints(&t, c1, c2, &g, 1, &r, &a, &b);
  EXPECT_EQ(t, 0);

  // Type 8 steps along the bisector from one offset line to the other (different widths).
  const CornerLines h = corner(0, 60, 1, 3);
  v.cornerType = 8;
  resolveCornerType(&v, h.w1, h.w2, &t, &c1, &c2);
  computeCornerPoints(&t, c1, c2, &h, 1, &r, &a, &b);
  ASSERT_EQ(t, 8);
  SeamLine k;
  ASSERT_TRUE(cornerBisectorLine(h.l1.a, h.l1.b, h.l2.a, h.l2.b, h.p, &k.a, &k.b, &k.c));
  for (DPoint q : {a, b}) EXPECT_NEAR(k.a * q.x + k.b * q.y + k.c, 0, 1e-9);
  EXPECT_NEAR(h.l1o.a * a.x + h.l1o.b * a.y + h.l1o.c, 0, 1e-9);
  EXPECT_NEAR(h.l2o.a * b.x + h.l2o.b * b.y + h.l2o.c, 0, 1e-9);
}

TEST(SeamCorner, MirroredTypesAreMirrorImages) {
  // A corner symmetric about the bisector: the mirrored type gives the mirror images of the
  // points, with A and B exchanged.
  const CornerLines g = corner(0, 70, 1.5, 1.5);
  SeamLine k;
  ASSERT_TRUE(cornerBisectorLine(g.l1.a, g.l1.b, g.l2.a, g.l2.b, g.p, &k.a, &k.b, &k.c));
  for (int base : {5, 11}) {
    SCOPED_TRACE(base);
    DPoint r, a, b, ma, mb;
    int32_t t = base, tm = base + 1;
    computeCornerPoints(&t, base == 11 ? 0.8 : 0, 0, &g, 1, &r, &a, &b);
    computeCornerPoints(&tm, base == 11 ? 0.8 : 0, 0, &g, 1, &r, &ma, &mb);
    ASSERT_EQ(t, base);
    ASSERT_EQ(tm, base + 1);
    DPoint ra = reflectPtInLine(a, k.a, k.b, k.c), rb = reflectPtInLine(b, k.a, k.b, k.c);
    EXPECT_NEAR(distSqDPt(ra, mb), 0, 1e-18);
    EXPECT_NEAR(distSqDPt(rb, ma), 0, 1e-18);
  }
}

struct DowngradeCase {
  int type;
  double w1, w2, c1, c2;
  int want;
};

TEST(SeamCorner, TypesDowngradeToWhatTheWidthsAllow) {
  const DowngradeCase cases[] = {
      {1, 0, 1, 0, 0, 0},      // a bevel needs both widths
      {2, 1, 0, 0, 0, 10},     // one-sided variants of the perpendicular and square types
      {3, 1, 0, 0, 0, 10},
      {9, 1, 0, 0, 0, 10},
      {3, 0, 1, 0, 0, 9},
      {4, 0, 1, 0, 0, 9},
      {5, 1, 0, 0, 0, 6},      // fold-back to the side that has a width
      {6, 0, 1, 0, 0, 5},
      {11, 1, 0, 1, 0, 12},
      {12, 0, 1, 1, 0, 11},
      {8, 2, 2, 0, 0, 0},      // no step along the bisector between equal widths
      {11, 1, 1, 0, 0, 9},     // no shift: the plain perpendicular
      {12, 1, 1, 0, 0, 10},
      {13, 1, 1, 0.3, 0, 0},
      {3, -1, -1, 0, 0, 2},    // offset to the other side
      {10, -1, -1, 0, 0, 2},
      {7, -1, -1, 0.5, 0, 7},
      {14, 1, 1, 0, 0, 0},     // not a type
  };
  for (const DowngradeCase &c : cases) {
    VertexRec v{};
    v.cornerType = c.type;
    v.cornerParam1 = c.c1;
    v.cornerParam2 = c.c2;
    int32_t t;
    double c1, c2;
    resolveCornerType(&v, c.w1, c.w2, &t, &c1, &c2);
    EXPECT_EQ(t, c.want) << "type " << c.type << " widths " << c.w1 << "/" << c.w2;
    if (c.type == 7) {
      EXPECT_EQ(c1, -0.5 * kModelUnitsPerCm);  // the corner length turns with the offset
    }
  }
}

TEST(SeamCorner, TheTurnAndTheRightAngleDecideWhatAppliesOnTheOffsetLines) {
  // Turning towards the offset side (not outward), only 8 and, while the offset normals make
  // an angle below about 94 degrees, 9 to 12 keep their shape.
  const CornerLines inward = corner(0, -60, 1, 3);
  for (int type : {1, 2, 3, 5, 7, 13, 8, 9, 10}) {
    VertexRec v{};
    v.cornerType = type;
    v.cornerParam1 = v.cornerParam2 = 0.4;
    int32_t t;
    double c1, c2;
    resolveCornerType(&v, 1, 3, &t, &c1, &c2);
    DPoint r, a, b;
    computeCornerPoints(&t, c1, c2, &inward, 0, &r, &a, &b);
    bool keeps = type == 8 || type == 9 || type == 10;
    EXPECT_EQ(t != 0, keeps) << "type " << type;
  }
  // Square steps are not built within 4 degrees of a right angle.
  for (double deg : {85.9, 86.1, 93.9, 94.1}) {
    const CornerLines g = corner(0, deg, 1, 1);
    int32_t t = 3;
    DPoint r, a, b;
    computeCornerPoints(&t, 0, 0, &g, 1, &r, &a, &b);
    bool near = fabs(deg - 90) < 4;
    EXPECT_EQ(t == 0, near) << deg;
  }
}

TEST(SeamCorner, PointsAheadOnALine) {
  // A line running along +x: normal (0, 1).
  EXPECT_TRUE(isAheadOnLine(makeDPt(0, 0), makeDPt(1, 0), 0, 1, 0));
  EXPECT_FALSE(isAheadOnLine(makeDPt(0, 0), makeDPt(-1, 0), 0, 1, 0));
  EXPECT_TRUE(isAheadOnLine(makeDPt(0, 0), makeDPt(-1, 0), 0, 1, 1));
  EXPECT_TRUE(isAheadOnLine(makeDPt(0, 0), makeDPt(0.00005, 0), 0, -1, 0));  // coincide
  // Along +y (normal (-1, 0)): tested on y.
  EXPECT_TRUE(isAheadOnLine(makeDPt(0, 0), makeDPt(0, 2), -1, 0, 0));
  EXPECT_FALSE(isAheadOnLine(makeDPt(0, 0), makeDPt(0, -2), -1, 0, 0));
}

}  // namespace
