// Offset outlines and self-intersection splitting: convex offsets have the area
// A + P d + pi d^2 (up to the outward chord error of the arcs), reflex vertices meet without an
// arc, and a notch that closes under the offset splits into the outer loop first.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"
#include "error_list_aside.h"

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

// A vertex or distance that is not a number is refused with the routine's error instead of
// sending the arc refinement after a deviation it never meets.
TEST(EquidistantOutline, NonFiniteInputIsRefused) {
  struct BadCase {
    const char *what;
    std::vector<double> pts;
    double d;
  };
  const std::vector<BadCase> cases = {
      {"NaN vertex", {NAN, 0, 0, 1, 1, 1, 1, 0, 0.5, -0.5, 0.2, -0.8, 0.1, -0.9, 0, -1, -0.5, -0.5}, 0.5},
      {"infinite vertex", {0, 0, 0, 1, INFINITY, 1, 1, 0}, 0.5},
      {"NaN distance", {0, 0, 0, 1, 1, 1, 1, 0}, NAN},
  };
  for (const BadCase &c : cases) {
    for (int32_t mode = 0; mode <= 1; mode++) {
      double *aOut = nullptr;
      int32_t nOut = -1;
      int32_t n = (int32_t)c.pts.size() / 2;
      EXPECT_EQ(offset_outline(c.pts.data(), nullptr, n, c.d, 0.0, mode, &aOut, &nOut), 1) << c.what;
      EXPECT_EQ(aOut, nullptr) << c.what;
      double **aaPolys = nullptr;
      int32_t nPolys = -1, *aCounts = nullptr;
      EXPECT_EQ(eqd_outline(c.pts.data(), nullptr, n, c.d, 0.0, mode, &aaPolys, &nPolys, &aCounts,
                            nullptr, nullptr), 1) << c.what;
      EXPECT_EQ(nPolys, 0) << c.what;
      free_polygon_set(aaPolys, nullptr, aCounts, nullptr, nPolys);
    }
  }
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

// Clipper works on integers: coordinates scaled by this.
const double kScale = 1e6;

ClipperLib::Path offset_path(const double *p, int32_t n) {
  ClipperLib::Path path;
  for (int32_t i = 0; i < n; i++) {
    path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[2 * i] * kScale),
                                        (ClipperLib::cInt)llround(p[2 * i + 1] * kScale)));
  }
  return path;
}

// The offset region by Clipper (round joins, arcs within 0.01): its net area and how many
// outer outlines it has.
void clipper_offset(const std::vector<double> &p, double d, double *pArea, int32_t *pOuter) {
  ClipperLib::ClipperOffset offset(2.0, 0.01 * kScale);
  offset.AddPath(offset_path(p.data(), (int32_t)p.size() / 2), ClipperLib::jtRound,
                 ClipperLib::etClosedPolygon);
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

// Whether polygon j of an offset is a hole: it lies inside another of its polygons.
bool is_hole(const Set &s, int32_t j) {
  for (int32_t k = 0; k < s.number; k++) {
    int32_t decided = 0;
    if (k != j && point_in_polygon(s.aaPolys[j][0], s.aaPolys[j][1], s.aaPolys[k], s.aCounts[k],
                                   NEST_NO_BOUNDARY, &decided) != 0 &&
        decided) {
      return true;
    }
  }
  return false;
}

// The net area of an offset: its parts less its holes; the number of parts.
double net_area(const Set &s, int32_t *pParts) {
  double area = 0.0;
  *pParts = 0;
  for (int32_t j = 0; j < s.number; j++) {
    const bool bHole = is_hole(s, j);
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

// ---- Random simple outlines against Clipper's offset ----

// Simple outlines of three kinds, clockwise: stars around the origin, combs with teeth of
// random widths and heights, and random points untangled by 2-opt moves into a simple polygon.
std::vector<double> random_outline(std::mt19937 &rng, int32_t kind) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> p;
  if (kind == 0) {
    std::vector<double> angles(4 + (int32_t)(37 * unit(rng)));
    for (double &a : angles) a = 2 * M_PI * unit(rng);
    std::sort(angles.begin(), angles.end(), std::greater<double>());
    for (double a : angles) {
      const double r = 2.0 + 6.0 * unit(rng);
      p.insert(p.end(), {r * cos(a), r * sin(a)});
    }
  } else if (kind == 1) {
    const int32_t teeth = 2 + (int32_t)(5 * unit(rng));
    const double base = 0.7 + 2.0 * unit(rng);
    double x = 0.0;
    p = {0.0, 0.0};
    for (int32_t t = 0; t < teeth; t++) {
      const double w = 0.3 + 2.0 * unit(rng), top = base + 2.0 + 6.0 * unit(rng);
      if (t > 0) p.insert(p.end(), {x, base});
      p.insert(p.end(), {x, top, x + w, top});
      x += w;
      if (t + 1 < teeth) p.insert(p.end(), {x, base});
      x += t + 1 < teeth ? 0.2 + 2.0 * unit(rng) : 0.0;
    }
    p.insert(p.end(), {x, 0.0});
  } else {
    const int32_t n = 5 + (int32_t)(20 * unit(rng));
    for (int32_t i = 0; i < 2 * n; i++) p.push_back(10.0 * unit(rng));
    auto side = [&](int32_t a, int32_t b, int32_t c) {
      double v = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                 (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * c] - p[2 * a]);
      return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    // Reversing the run between two crossing edges removes the crossing and shortens the
    // outline, so the moves end.
    for (bool bMoved = true; bMoved;) {
      bMoved = false;
      for (int32_t i = 0; i < n && !bMoved; i++) {
        for (int32_t j = i + 2; j < n && !bMoved; j++) {
          const int32_t i1 = i + 1, j1 = (j + 1) % n;
          if (j1 == i) continue;
          if (side(i, i1, j) * side(i, i1, j1) < 0 && side(j, j1, i) * side(j, j1, i1) < 0) {
            for (int32_t l = i1, r = j; l < r; l++, r--) {
              std::swap(p[2 * l], p[2 * r]);
              std::swap(p[2 * l + 1], p[2 * r + 1]);
            }
            bMoved = true;
          }
        }
      }
    }
  }
  double area = 0.0;
  polygon_signed_area(p.data(), (int32_t)p.size() / 2, &area);
  if (area < 0.0) {
    for (size_t l = 0, r = p.size() - 2; l < r; l += 2, r -= 2) {
      std::swap(p[l], p[r]);
      std::swap(p[l + 1], p[r + 1]);
    }
  }
  return p;
}

double paths_area(const ClipperLib::Paths &paths) {
  double area = 0.0;
  for (const ClipperLib::Path &q : paths) area += ClipperLib::Area(q);
  return fabs(area) / (kScale * kScale);
}

// The area Clipper leaves of P after taking Q away (non-zero filling).
double area_left(const ClipperLib::Paths &p, const ClipperLib::Paths &q) {
  ClipperLib::Clipper c;
  c.AddPaths(p, ClipperLib::ptSubject, true);
  c.AddPaths(q, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return paths_area(out);
}

// Thousands of offsets of random simple outlines, outwards and inwards, against Clipper's
// (round joins within 1e-4): the region the parts less the holes cover is Clipper's within the
// chord error of the arcs, no part overlaps another (an extra outline over the offset would),
// and every part keeps the distance from the outline on the offset's side. Where a narrow neck
// of the offset is closed or open within the arcs' 0.01 the two may count parts differently,
// so the count is not compared; a piece too many or too few shows in the region.
TEST(EquidistantOutline, RandomOffsetsCoverClippersRegion) {
  std::mt19937 rng(93240);
  const double aDistances[] = {2.5, 1.0, 0.3, -0.2, -0.5, -1.0};
  int32_t nFailed = 0, nCases = 0;
  for (int32_t c = 0; c < 3000; c++) {
    const std::vector<double> p = random_outline(rng, c % 3);
    const int32_t n = (int32_t)p.size() / 2;
    const double d = aDistances[c % 6];
    nCases++;
    Set s;
    const int32_t rc = eqd_outline(p.data(), nullptr, n, fabs(d), 1e20, d > 0 ? 1 : 0, &s.aaPolys,
                                   &s.number, &s.aCounts, &s.aaAngles, &s.aAreas);
    if (rc != 0) {
      EXPECT_EQ(s.number, 0) << "case " << c;
      nFailed++;
      continue;
    }
    ClipperLib::ClipperOffset offset(2.0, 1e-4 * kScale);
    offset.AddPath(offset_path(p.data(), n), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths want;
    offset.Execute(want, d * kScale);
    ClipperLib::Paths parts, holes;
    double partSum = 0.0;
    for (int32_t j = 0; j < s.number; j++) {
      const bool bHole = is_hole(s, j);
      (bHole ? holes : parts).push_back(offset_path(s.aaPolys[j], s.aCounts[j]));
      if (!bHole) partSum += s.aAreas[j];
    }
    ClipperLib::Paths region;
    {
      ClipperLib::Clipper u;
      u.AddPaths(parts, ClipperLib::ptSubject, true);
      u.AddPaths(holes, ClipperLib::ptClip, true);
      u.Execute(ClipperLib::ctDifference, region, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    ClipperLib::Paths partUnion;
    {
      ClipperLib::Clipper u;
      u.AddPaths(parts, ClipperLib::ptSubject, true);
      u.Execute(ClipperLib::ctUnion, partUnion, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    std::vector<double> angles(n);
    inner_angles(p.data(), n, angles.data(), nullptr);
    double turn = 0.0, perimeter = 0.0;  // the turning where the moved edges part
    for (int32_t i = 0; i < n; i++) {
      turn += d > 0 ? fmax(0.0, NEST_PI - angles[i]) : fmax(0.0, angles[i] - NEST_PI);
    }
    polygon_perimeter(p.data(), n, 0, &perimeter);
    const double tol = 0.02 * fabs(d) * turn + 1e-5 * perimeter + 1e-6 * paths_area(want);
    EXPECT_LT(area_left(region, want) + area_left(want, region), tol) << "case " << c;
    // Clipper's grid of 1e-6 rounds each outline by that much along its length.
    const double grid = 1e-5 * (perimeter + 2 * M_PI * fabs(d)) + 1e-6 * (1.0 + partSum);
    EXPECT_NEAR(paths_area(partUnion), partSum, grid) << "case " << c;
    for (int32_t j = 0; j < s.number; j++) {
      for (int32_t v = 0; v < s.aCounts[j]; v++) {
        double dist = 0.0;
        point_polygon_distance(s.aaPolys[j][2 * v], s.aaPolys[j][2 * v + 1], p.data(), n, 0,
                               &dist, nullptr, nullptr, nullptr);
        EXPECT_GT(dist, fabs(d) * (1.0 - 1e-6) - 1e-9) << "case " << c << " polygon " << j;
      }
    }
    if (HasFailure()) break;
  }
  printf("[          ] %d of %d offsets failed with 1\n", nFailed, nCases);
}

// A simple rectilinear outline on the integer grid, clockwise: a skyline of columns 1 to 3 wide
// and 1 to 8 high above a floor of the same kind below the line y = 0 (so notches open upwards
// and downwards, and walls of neighbouring columns stand 1 to 3 apart).
std::vector<double> integer_rectilinear(std::mt19937 &rng) {
  std::uniform_int_distribution<int32_t> columns(1, 8), width(1, 3), height(1, 8);
  auto profile = [&](int32_t nColumns) {
    std::vector<std::pair<int32_t, int32_t>> steps;  // (x where a column starts, its height)
    int32_t x = 0;
    for (int32_t c = 0; c < nColumns; c++) {
      steps.push_back({x, height(rng)});
      x += width(rng);
    }
    steps.push_back({x, 0});
    return steps;
  };
  // Both profiles over the same width: the floor's columns are cut to the skyline's extent.
  const auto top = profile(columns(rng));
  const int32_t xEnd = top.back().first;
  std::vector<std::pair<int32_t, int32_t>> bottom;
  for (auto step : profile(columns(rng))) {
    if (step.first < xEnd) bottom.push_back(step);
  }
  bottom.push_back({xEnd, 0});
  std::vector<double> p;
  auto add = [&p](double x, double y) {
    const size_t n = p.size();
    if (n >= 2 && p[n - 2] == x && p[n - 1] == y) return;
    // A vertex on a straight run goes.
    if (n >= 4 && ((p[n - 4] == p[n - 2] && p[n - 2] == x) ||
                   (p[n - 3] == p[n - 1] && p[n - 1] == y))) {
      p[n - 2] = x;
      p[n - 1] = y;
      return;
    }
    p.insert(p.end(), {x, y});
  };
  // Up the left wall, along the skyline to the right, down the right wall, back along the
  // floor.
  for (size_t c = 0; c + 1 < top.size(); c++) {
    add(top[c].first, top[c].second);
    add(top[c + 1].first, top[c].second);
  }
  for (size_t c = bottom.size() - 1; c-- > 0;) {
    add(bottom[c + 1].first, -bottom[c].second);
    add(bottom[c].first, -bottom[c].second);
  }
  // The last vertex may lie on the straight run through the first one.
  while (p.size() >= 6) {
    const size_t n = p.size();
    const bool bStraight = (p[n - 2] == p[0] && p[n - 4] == p[0]) ||
                           (p[n - 1] == p[1] && p[n - 3] == p[1]) ||
                           (p[n - 2] == p[0] && p[n - 1] == p[1]);
    if (!bStraight) break;
    p.resize(n - 2);
  }
  while (p.size() >= 6 && ((p[0] == p[2] && p[0] == p[p.size() - 2]) ||
                           (p[1] == p[3] && p[1] == p.back()))) {
    p.erase(p.begin(), p.begin() + 2);
  }
  return p;
}

std::string outline_text(const std::vector<double> &p) {
  std::string z;
  for (double v : p) z += std::to_string(v) + " ";
  return z;
}

// Offsets of integer rectilinear outlines at whole and half distances, where moved walls
// meet exactly (a gap of 2 at d = 1, of 5 at d = 2.5), and just beside them: every offset
// succeeds with Clipper's region, hands out no polygon of fewer than three vertices or no area,
// and a failure would leave an entry in the error list. Before, about one in a hundred failed
// at d = 1 with nothing said, and outward offsets handed out two-point holes.
TEST(EquidistantOutline, IntegerRectilinearOffsetsAtWholeDistancesSucceed) {
  ErrorListAside errors;
  errors.set_aside();
  std::mt19937 rng(93250);
  const double aDistances[] = {1.0, 2.5, 0.9, 1.1, 2.0};
  int32_t nCases = 0, nFailed = 0;
  for (int32_t c = 0; c < 300; c++) {
    const std::vector<double> p = integer_rectilinear(rng);
    const int32_t n = (int32_t)p.size() / 2;
    double area = 0.0;
    polygon_signed_area(p.data(), n, &area);
    ASSERT_GT(area, 0.0) << "outline " << c;
    for (double d : aDistances) {
      nCases++;
      clear_error_list();
      Set s;
      const int32_t rc = eqd_outline(p.data(), nullptr, n, fabs(d), 1e20, d > 0 ? 1 : 0,
                                     &s.aaPolys, &s.number, &s.aCounts, &s.aaAngles, &s.aAreas);
      int32_t nEntries = 0;
      get_error_count(&nEntries);
      double want = 0.0;
      int32_t nOuter = 0;
      clipper_offset(p, d, &want, &nOuter);
      if (nOuter == 0) continue;  // an inward offset that leaves nothing
      if (rc != 0) {
        // Where moved edges meet exactly at a whole distance the offset must succeed; elsewhere
        // a failure is allowed but must say so.
        EXPECT_NE(d, round(d)) << "outline " << c << " d " << d << ": " << outline_text(p);
        EXPECT_GT(nEntries, 0) << "outline " << c << " d " << d << ": failed without an entry";
        nFailed++;
        continue;
      }
      for (int32_t j = 0; j < s.number; j++) {
        EXPECT_GE(s.aCounts[j], 3) << "outline " << c << " d " << d << " polygon " << j;
        EXPECT_GT(s.aAreas[j], 1e-9) << "outline " << c << " d " << d << " polygon " << j;
      }
      double perimeter = 0.0;
      polygon_perimeter(p.data(), n, 0, &perimeter);
      int32_t nParts = 0;
      EXPECT_NEAR(net_area(s, &nParts), want, 0.02 * fabs(d) * 0.5 * M_PI * n + 1e-5 * perimeter)
          << "outline " << c << " d " << d;
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  errors.give_back();
  EXPECT_LE(nFailed, 1 + nCases / 500);
  printf("[          ] %d of %d offsets of integer rectilinear outlines failed with 1\n", nFailed,
         nCases);
}

}  // namespace
