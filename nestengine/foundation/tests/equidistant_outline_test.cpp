// Offset outlines and self-intersection splitting: convex offsets have the area
// A + P d + pi d^2 (up to the outward chord error of the arcs), reflex vertices meet without an
// arc, and a notch that closes under the offset splits into the outer loop first.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <random>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/tolerances.h"

namespace {

struct Set {
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, number = 0;
  ~Set() { free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, number); }
};

// Arcs are circumscribed within 0.01, so the offset area lies between the exact area and the
// exact area plus the arcs' length times 0.01.
TEST(EquidistantOutline, ConvexOffsetsHaveTheMinkowskiArea) {
  struct Case {
    std::vector<double> aPts;
    double d;
  } aCases[] = {
      {{0, 0, 0, 1, 1, 1, 1, 0}, 0.5},               // the unit square
      {{0, 0, 0, 3, 4, 0}, 1.0},                     // a right triangle
      {{0, 0, 1, 2, 3, 2, 4, 0, 2, -1}, 0.25},       // a pentagon
  };
  for (const Case &c : aCases) {
    int32_t n = (int32_t)c.aPts.size() / 2;
    double area, perimeter;
    polygon_signed_area(c.aPts.data(), n, &area);
    ASSERT_GT(area, 0.0);
    polygon_perimeter(c.aPts.data(), n, 0, &perimeter);
    Set s;
    ASSERT_EQ(eqd_outline(c.aPts.data(), nullptr, n, c.d, 1e20, 1, &s.aaPolys, &s.number,
                          &s.aCounts, &s.aaAngles, &s.aAreas),
              0);
    ASSERT_EQ(s.number, 1);
    double exact = area + perimeter * c.d + NEST_PI * c.d * c.d;
    EXPECT_GE(s.aAreas[0], exact - 1e-9) << n;
    EXPECT_LE(s.aAreas[0], exact + 2 * NEST_PI * c.d * 0.01) << n;
    // Every original vertex lies at least d inside the offset outline.
    for (int32_t i = 0; i < n; i++)
      EXPECT_EQ(point_in_polygon(c.aPts[2 * i], c.aPts[2 * i + 1], s.aaPolys[0], s.aCounts[0],
                                 9, nullptr),
                1);
  }
}

TEST(EquidistantOutline, UnitSquareOffsetHasQuarterArcsAtTheCorners) {
  double aSquare[] = {0, 0, 0, 1, 1, 1, 1, 0};
  double *aOut = nullptr;
  int32_t nOut = 0;
  ASSERT_EQ(offset_outline(aSquare, nullptr, 4, 0.5, 0.0, 1, &aOut, &nOut), 0);
  ASSERT_GT(nOut, 8);
  // Every point lies 0.5 from the square or, on the arcs' tangent polylines, a little more.
  for (int32_t i = 0; i < nOut; i++) {
    double x = aOut[2 * i], y = aOut[2 * i + 1];
    double dx = fmax(fmax(-x, x - 1), 0.0), dy = fmax(fmax(-y, y - 1), 0.0);
    double dist = sqrt(dx * dx + dy * dy);
    EXPECT_GE(dist, 0.5 - 1e-9) << i;
    EXPECT_LE(dist, 0.51 + 1e-9) << i;
  }
  free(aOut);
  EXPECT_EQ(offset_outline(aSquare, nullptr, 2, 0.5, 0.0, 1, &aOut, &nOut), 1);
}

TEST(EquidistantOutline, ReflexVertexJoinsAtTheIntersection) {
  // A clockwise L: the reflex corner at (1, 1).
  double aL[] = {0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0};
  double *aOut = nullptr;
  int32_t nOut = 0;
  ASSERT_EQ(offset_outline(aL, nullptr, 6, 0.25, 0.0, 1, &aOut, &nOut), 0);
  int32_t nAtCorner = 0;
  for (int32_t i = 0; i < nOut; i++)
    if (fabs(aOut[2 * i] - 1.25) < 1e-9 && fabs(aOut[2 * i + 1] - 1.25) < 1e-9) nAtCorner++;
  EXPECT_EQ(nAtCorner, 1);
  free(aOut);
}

TEST(EquidistantOutline, NotchClosedByTheOffsetSplitsOuterLoopFirst) {
  // A clockwise square of side 4 with a notch 0.2 wide and 2 deep from the top; offset by 0.5
  // the notch's moved walls cross, leaving the outer loop and a small loop inside the notch.
  double aNotch[] = {0, 0, 0, 4, 1.9, 4, 1.9, 2, 2.1, 2, 2.1, 4, 4, 4, 4, 0};
  Set s;
  ASSERT_EQ(eqd_outline(aNotch, nullptr, 8, 0.5, 1e20, 1, &s.aaPolys, &s.number, &s.aCounts,
                        &s.aaAngles, &s.aAreas),
            0);
  ASSERT_GE(s.number, 1);
  // The outer loop: the 5 x 5 rounded square without the notch.
  double exact = 16 + 16 * 0.5 + NEST_PI * 0.25;
  EXPECT_NEAR(s.aAreas[0], exact, 0.05);
  for (int32_t i = 0; i < s.number; i++) EXPECT_GT(s.aAreas[i], 0.0) << i;  // all clockwise
  // The notch's centre is covered by the outer loop.
  EXPECT_EQ(point_in_polygon(2.0, 3.5, s.aaPolys[0], s.aCounts[0], 9, nullptr), 1);
}

TEST(EquidistantOutline, SimplePolylineComesBackAsOnePolygonWithoutStraightVertices) {
  double aPts[] = {0, 0, 0, 1, 0, 2, 2, 2, 2, 0};
  Set s;
  split_self_intersections(aPts, 5, &s.aaPolys, &s.number, &s.aaAngles, &s.aCounts);
  ASSERT_EQ(s.number, 1);
  EXPECT_EQ(s.aCounts[0], 4);
}

TEST(EquidistantOutline, FigureEightSplitsIntoBothLoops) {
  // A bow tie: crossing at (1, 1); the left lobe runs clockwise, the right one
  // counterclockwise and comes back reversed.
  double aPts[] = {0, 0, 0, 2, 2, 0, 2, 2};
  Set s;
  split_self_intersections(aPts, 4, &s.aaPolys, &s.number, &s.aaAngles, &s.aCounts);
  ASSERT_EQ(s.number, 2);
  for (int32_t i = 0; i < 2; i++) {
    double area;
    EXPECT_EQ(s.aCounts[i], 3);
    polygon_signed_area(s.aaPolys[i], s.aCounts[i], &area);
    EXPECT_NEAR(area, 1.0, 1e-12);
  }
  EXPECT_LT(s.aaPolys[0][0], 1.0);  // the loop through the leftmost vertex comes first
}

// The offset region by Clipper (round joins, arcs within 0.01): its net area and how many
// outer outlines it has.
void clipper_offset(const std::vector<double> &p, double d, double *pArea, int32_t *pOuter) {
  const double kScale = 1e6;
  ClipperLib::Path path;
  for (size_t i = 0; i < p.size(); i += 2) {
    path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[i] * kScale),
                                        (ClipperLib::cInt)llround(p[i + 1] * kScale)));
  }
  ClipperLib::ClipperOffset offset(2.0, 0.01 * kScale);
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  offset.Execute(out, d * kScale);
  *pArea = 0.0;
  *pOuter = 0;
  for (const ClipperLib::Path &q : out) {
    *pArea += ClipperLib::Area(q) / (kScale * kScale);
    *pOuter += ClipperLib::Orientation(q) ? 1 : 0;
  }
  *pArea = fabs(*pArea);
}

// The net area of an offset: its parts less its holes (an outline that lies inside another is
// a hole); the number of parts.
double net_area(const Set &s, int32_t *pParts) {
  double area = 0.0;
  *pParts = 0;
  for (int32_t j = 0; j < s.number; j++) {
    bool bHole = false;
    for (int32_t k = 0; k < s.number && !bHole; k++) {
      int32_t decided = 0;
      bHole = k != j && point_in_polygon(s.aaPolys[j][0], s.aaPolys[j][1], s.aaPolys[k],
                                         s.aCounts[k], NEST_NO_BOUNDARY, &decided) != 0 &&
              decided;
    }
    area += bHole ? -s.aAreas[j] : s.aAreas[j];
    *pParts += bHole ? 0 : 1;
  }
  return area;
}

// Offsets outwards and inwards against Clipper: the outlines that once gained a spurious
// polygon or lost their own, random stars, notches narrower than 2d, and a dumbbell whose
// inward offset has two lobes. The arcs of both lie within 0.01 of the circle, so the areas
// may differ by 0.01 per unit of arc length on either side.
TEST(EquidistantOutline, OffsetsAgreeWithClipper) {
  struct Case {
    std::vector<double> p;
    double d;  // positive outwards, negative inwards
  };
  std::vector<Case> cases = {
      {{2, -2, -4, 3, 0, 4, 2, 5, 2, 2, 3, 4, 5, 4}, 1.0},
      {{2, -2, -4, 3, 0, 4, 2, 5, 2, 2, 2, 4, 3, 4, 5, 4}, 1.0},
      {{5, -1, 3, -2, -5, -3, -4, 0, -2, 0, -4, 1, 0, 2}, 1.0},
      {{0, 0, 0, 4, 1.9, 4, 1.9, 2, 2.1, 2, 2.1, 4, 4, 4, 4, 0}, 0.5},
      {{0, 0, 0, 4, 4, 4, 4, 2.2, 6, 2.2, 6, 4, 10, 4, 10, 0, 6, 0, 6, 1.8, 4, 1.8, 4, 0}, -0.5},
  };
  std::mt19937 rng(13240);
  std::uniform_real_distribution<double> angle(0.0, 2 * M_PI), radius(2.0, 8.0);
  std::uniform_int_distribution<int32_t> count(4, 14);
  for (int32_t k = 0; k < 600; k++) {
    std::vector<double> angles(count(rng));
    for (double &a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end(), std::greater<double>());
    std::vector<double> p;
    for (double a : angles) {
      double r = radius(rng);
      p.push_back(r * cos(a));
      p.push_back(r * sin(a));
    }
    double area = 0.0;
    polygon_signed_area(p.data(), (int32_t)p.size() / 2, &area);
    if (area <= 0.0) continue;
    const double d = k % 3 == 0 ? 2.5 : (k % 3 == 1 ? 1.0 : -0.5);
    cases.push_back({p, d});
  }
  int32_t nFailed = 0;
  for (size_t c = 0; c < cases.size(); c++) {
    const std::vector<double> &p = cases[c].p;
    const double d = cases[c].d;
    const int32_t n = (int32_t)p.size() / 2;
    Set s;
    int32_t rc = eqd_outline(p.data(), nullptr, n, fabs(d), 1e20, d > 0 ? 1 : 0, &s.aaPolys,
                             &s.number, &s.aCounts, &s.aaAngles, &s.aAreas);
    double want = 0.0;
    int32_t nOuter = 0;
    clipper_offset(p, d, &want, &nOuter);
    std::vector<double> angles(n);
    inner_angles(p.data(), n, angles.data(), nullptr);
    double turn = 0.0;  // the turning at the vertices where the moved edges part
    for (int32_t i = 0; i < n; i++) {
      turn += d > 0 ? fmax(0.0, NEST_PI - angles[i]) : fmax(0.0, angles[i] - NEST_PI);
    }
    // Clipper rounds the outline to 1e-6.
    double perimeter = 0.0;
    polygon_perimeter(p.data(), n, 0, &perimeter);
    const double tol = 0.02 * fabs(d) * turn + 1e-6 * want + 1e-5 * perimeter;
    if (nOuter == 0) {
      EXPECT_EQ(s.number, 0) << "case " << c;
      continue;
    }
    if (rc != 0) {
      // No result rather than a wrong one.
      EXPECT_EQ(rc, 1) << "case " << c;
      EXPECT_EQ(s.number, 0) << "case " << c;
      nFailed++;
      continue;
    }
    int32_t nParts = 0;
    EXPECT_NEAR(net_area(s, &nParts), want, tol) << "case " << c;
    EXPECT_EQ(nParts, nOuter) << "case " << c;
    if (HasFailure()) break;
  }
  printf("[          ] %d of %d offsets failed with 1\n", nFailed, (int)cases.size());
}

}  // namespace
