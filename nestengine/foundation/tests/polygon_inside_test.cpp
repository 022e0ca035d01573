// Point in polygon, inner angles and the inner point.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/segments.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;
using polyfix::rect;

TEST(EnginePointInPolygon, WindingSignsBoundaryAndHalfOpenRule) {
  std::vector<double> sq = rect(0, 0, 1, 1);
  std::vector<double> rev = {0, 0, 1, 0, 1, 1, 0, 1};
  struct Case {
    const std::vector<double> *pPoly;
    double x, y;
    int32_t k;
    int32_t want, wantFlag;
  } cases[] = {
      {&sq, 0.5, 0.5, NEST_NO_BOUNDARY, 1, 1},
      {&rev, 0.5, 0.5, NEST_NO_BOUNDARY, -1, 1},
      {&sq, 1.5, 0.5, NEST_NO_BOUNDARY, 0, 1},
      {&sq, 0.5, 1.0, 6, 1, 0},               // on the top edge, with a tolerance
      {&sq, 0.5, 1.0 + 5e-7, 6, 1, 0},        // within 1e-6 of it
      // Squared distance against squared tolerance: 1e-4 away is not on the edge for k = 6
      // (against e itself the band would reach 1e-3).
      {&sq, 0.5, 1.0 + 1e-4, 6, 0, 1},
      {&sq, 0.5, 1.0 - 1e-4, 6, 1, 1},
      {&sq, 0.5, 0.0, NEST_NO_BOUNDARY, 1, 0},  // exactly on an edge: cross product 0
      // Level with the left corners: the half-open rule counts the two meeting edges once.
      {&sq, -1.0, 1.0, NEST_NO_BOUNDARY, 0, 1},
      // Without a tolerance the boundary is still flagged on vertical edges and at an edge's
      // right end, which the half-open rule alone passes over.
      {&sq, 0.0, 0.5, NEST_NO_BOUNDARY, 1, 0},
      {&sq, 1.0, 0.5, NEST_NO_BOUNDARY, 1, 0},
      {&sq, 1.0, 1.0, NEST_NO_BOUNDARY, 1, 0},
      {&sq, 1.0, 0.0, NEST_NO_BOUNDARY, 1, 0},
      {&sq, 1.0, 1.5, NEST_NO_BOUNDARY, 0, 1},  // beyond the vertical edge: outside
  };
  for (const Case &c : cases) {
    int32_t flag = -1;
    EXPECT_EQ(point_in_polygon(c.x, c.y, c.pPoly->data(), count(*c.pPoly), c.k, &flag), c.want)
        << c.x << "," << c.y << " k " << c.k;
    EXPECT_EQ(flag, c.wantFlag) << c.x << "," << c.y << " k " << c.k;
  }
  // A point level with a vertex of a diamond, inside: one crossing, not two.
  const double diamond[] = {5, 0, 0, 5, 5, 10, 10, 5};
  EXPECT_EQ(point_in_polygon(3, 5, diamond, 4, NEST_NO_BOUNDARY, nullptr), 1);
  EXPECT_EQ(point_in_polygon(-3, 5, diamond, 4, NEST_NO_BOUNDARY, nullptr), 0);
}

// The one-pass test against point_in_polygon and point_polygon_distance run apart, over random
// outlines of both orientations and points that matter: anywhere, on vertices, on and beside
// edges within and beyond the tolerance, and level with vertices.
TEST(EnginePointInPolygon, OnePassDistanceAgreesWithTheTwoRoutines) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-120.0, 120.0), t(0.0, 1.0);
  const double e = 1e-6;
  const double offsets[] = {0.0, 0.4 * e, -0.4 * e, 3 * e, -3 * e, 0.5};
  int32_t inside = 0, boundary = 0;
  for (int shape = 0; shape < 60; shape++) {
    std::vector<double> p = polyfix::random_star(rng, 0, 0, 30, 100, 3, 24);
    if (shape % 2) {  // the other orientation
      std::vector<double> r;
      for (size_t k = p.size(); k >= 2; k -= 2) r.insert(r.end(), {p[k - 2], p[k - 1]});
      p = r;
    }
    const int32_t n = count(p);
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 40; k++) pts.push_back({u(rng), u(rng)});
    for (int32_t v = 0; v < n; v++) {
      const double *a = &p[2 * v], *b = &p[2 * ((v + 1) % n)];
      double len = hypot(b[0] - a[0], b[1] - a[1]), f = t(rng);
      double nx = (b[1] - a[1]) / len, ny = (a[0] - b[0]) / len;
      pts.push_back({a[0], a[1]});
      pts.push_back({-200.0, a[1]});  // level with the vertex
      for (double o : offsets)
        pts.push_back({a[0] + f * (b[0] - a[0]) + o * nx, a[1] + f * (b[1] - a[1]) + o * ny});
    }
    for (auto [x, y] : pts) {
      int32_t flag = -1, flagWant = -1;
      double d = -1.0, dWant = -2.0;
      int32_t got = point_in_polygon_distance(x, y, p.data(), n, 6, &flag, &d);
      int32_t want = point_in_polygon(x, y, p.data(), n, 6, &flagWant);
      point_polygon_distance(x, y, p.data(), n, 0, &dWant, nullptr, nullptr, nullptr);
      ASSERT_EQ(got, want) << shape << ": " << x << "," << y;
      ASSERT_EQ(flag, flagWant) << shape << ": " << x << "," << y;
      ASSERT_EQ(d, dWant) << shape << ": " << x << "," << y;
      inside += got != 0 && flag == 1;
      boundary += flag == 0;
    }
  }
  // the table reached every kind of answer
  EXPECT_GT(inside, 100);
  EXPECT_GT(boundary, 100);
  double d = 0.0;
  EXPECT_EQ(point_in_polygon_distance(0, 0, nullptr, 0, 6, nullptr, &d), 0);
  EXPECT_EQ(d, 1e99);
}

// The slab index answers as the one-pass routine does, bit for bit, and with a bound gives the
// distances below it and no other: outlines of a few to a few hundred vertices (stars, combs
// with vertical teeth, both orientations) and points anywhere, on and beside edges, level with
// vertices, on slab sides and outside the outline's x range.
TEST(EnginePointInPolygon, SlabIndexAnswersAsTheOnePassRoutine) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> u(-150.0, 150.0), t(0.0, 1.0), r(30.0, 100.0);
  const double e = 1e-6;
  const double offsets[] = {0.0, 0.4 * e, -0.4 * e, 3 * e, -3 * e, 0.5, -2.0};
  int32_t indexed = 0, inside = 0, boundary = 0, below = 0, beyond = 0;
  for (int shape = 0; shape < 36; shape++) {
    std::vector<double> p;
    if (shape % 3 == 0) {
      p = polyfix::random_star(rng, 0, 0, 30, 100, 3, 24);
    } else if (shape % 3 == 1) {
      int n = 40 + (int)(t(rng) * 60);  // a fine star, vertices not rounded
      for (int i = 0; i < n; i++) {
        double a = -(i + 0.5 * t(rng)) * 2 * M_PI / n, rad = r(rng);
        p.insert(p.end(), {rad * cos(a), rad * sin(a)});
      }
    } else {
      int teeth = 5 + (int)(t(rng) * 40);  // a comb: vertical edges, many vertices level
      p = {0, 0, 0, 80};
      for (int k = 0; k < teeth; k++) {
        double x = 4.0 * k;
        p.insert(p.end(), {x + 2, 80, x + 2, 20 + 50 * t(rng), x + 4, 20 + 50 * t(rng)});
      }
      p.insert(p.end(), {4.0 * teeth + 2, 80, 4.0 * teeth + 2, 0});
    }
    if (shape % 2) {  // the other orientation
      std::vector<double> rv;
      for (size_t k = p.size(); k >= 2; k -= 2) rv.insert(rv.end(), {p[k - 2], p[k - 1]});
      p = rv;
    }
    const int32_t n = count(p);
    PolygonSlabs slabs;
    ASSERT_EQ(polygon_slabs_build(&slabs, p.data(), n), 0);
    indexed += slabs.slabs > 1;
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 60; k++) pts.push_back({u(rng), u(rng)});
    for (int32_t j = 0; j <= slabs.slabs; j++) {
      double side = slabs.x0 + j * slabs.width;
      pts.push_back({side, u(rng)});
      pts.push_back({nextafter(side, -1e9), u(rng)});
    }
    for (int32_t v = 0; v < n; v++) {
      const double *a = &p[2 * v], *b = &p[2 * ((v + 1) % n)];
      double len = hypot(b[0] - a[0], b[1] - a[1]), f = t(rng);
      if (len == 0.0) continue;
      double nx = (b[1] - a[1]) / len, ny = (a[0] - b[0]) / len;
      pts.push_back({a[0], a[1]});
      pts.push_back({-300.0, a[1]});
      pts.push_back({300.0, a[1]});
      for (double o : offsets)
        pts.push_back({a[0] + f * (b[0] - a[0]) + o * nx, a[1] + f * (b[1] - a[1]) + o * ny});
    }
    for (auto [x, y] : pts) {
      int32_t flag = -1, flagWant = -1;
      double d = -1.0, dWant = -2.0;
      int32_t got = point_in_slabs_distance(&slabs, x, y, 6, INFINITY, &flag, &d);
      int32_t want = point_in_polygon_distance(x, y, p.data(), n, 6, &flagWant, &dWant);
      ASSERT_EQ(got, want) << shape << ": " << x << "," << y;
      ASSERT_EQ(flag, flagWant) << shape << ": " << x << "," << y;
      ASSERT_EQ(d, dWant) << shape << ": " << x << "," << y;
      inside += got != 0 && flag == 1;
      boundary += flag == 0;
      // the winding alone: the same answer off the boundary
      if (flagWant == 1) {
        ASSERT_EQ(point_in_slabs_winding(&slabs, x, y), want) << shape;
      }
      // with a bound: the same answer, the distance only when it lies below the bound (a
      // bound under twice the tolerance still finds the edges that make the boundary)
      const double within = t(rng) < 0.2 ? 0.0 : dWant * (t(rng) < 0.5 ? 0.7 : 1.4);
      int32_t flagBound = -1;
      double dBound = -1.0;
      ASSERT_EQ(point_in_slabs_distance(&slabs, x, y, 6, within, &flagBound, &dBound), want);
      ASSERT_EQ(flagBound, flagWant) << shape << ": " << x << "," << y;
      ASSERT_EQ(dBound, dWant < fmax(within, 2 * e) ? dWant : 1e99)
          << shape << ": " << x << "," << y << " within " << within;
      below += dBound < 1e99 && within > 2 * e;
      beyond += dBound == 1e99;
      // the query for the inside only: stops where the winding number says outside (flag and
      // distance untouched), else the bounded query's answer
      for (double w : {(double)INFINITY, within}) {
        int32_t flagIn = -1;
        double dIn = -1.0;
        const int32_t gotIn = point_in_slabs_inside_distance(&slabs, x, y, 6, w, &flagIn, &dIn);
        if (point_in_slabs_winding(&slabs, x, y) == 0) {
          ASSERT_EQ(gotIn, 0) << shape << ": " << x << "," << y;
          ASSERT_EQ(flagIn, -1);
          ASSERT_EQ(dIn, -1.0);
          continue;
        }
        int32_t flagAll = -1;
        double dAll = -2.0;
        ASSERT_EQ(gotIn, point_in_slabs_distance(&slabs, x, y, 6, w, &flagAll, &dAll));
        ASSERT_EQ(flagIn, flagAll) << shape << ": " << x << "," << y;
        ASSERT_EQ(dIn, dAll) << shape << ": " << x << "," << y << " within " << w;
      }
    }
    polygon_slabs_free(&slabs);
  }
  EXPECT_GT(indexed, 20);
  EXPECT_GT(inside, 300);
  EXPECT_GT(boundary, 300);
  EXPECT_GT(below, 300);
  EXPECT_GT(beyond, 300);
  // too few edges for slabs, or none: the plain routine answers
  PolygonSlabs few;
  const double tri[] = {0, 0, 0, 10, 10, 0};
  ASSERT_EQ(polygon_slabs_build(&few, tri, 3), 0);
  EXPECT_EQ(few.slabs, 0);
  double d = 0.0;
  EXPECT_EQ(point_in_slabs_distance(&few, 1, 1, 6, INFINITY, nullptr, &d), 1);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(point_in_slabs_distance(&few, 1, 1, 6, 0.5, nullptr, &d), 1);
  EXPECT_EQ(d, 1e99);
  EXPECT_EQ(point_in_slabs_inside_distance(&few, 1, 1, 6, INFINITY, nullptr, &d), 1);
  EXPECT_EQ(d, 1.0);
  d = -1.0;
  EXPECT_EQ(point_in_slabs_inside_distance(&few, 20, 1, 6, INFINITY, nullptr, &d), 0);
  EXPECT_EQ(d, -1.0);
  polygon_slabs_free(&few);
}

TEST(EngineInnerAngles, OrientationSelfIntersectionSpikesAndErrors) {
  double a[8];
  int32_t flag = -1;
  std::vector<double> sq = rect(0, 0, 1, 1);
  EXPECT_EQ(inner_angles(sq.data(), 4, a, &flag), 0);
  EXPECT_EQ(flag, 0);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(a[i], M_PI / 2, 1e-12);
  const double rev[] = {0, 0, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(inner_angles(rev, 4, a, &flag), 1);
  EXPECT_EQ(flag, 1);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(a[i], M_PI / 2, 1e-12);
  // An L shape: the reflex corner (1, 1) is vertex 3.
  const double ell[] = {0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0};
  EXPECT_EQ(inner_angles(ell, 6, a, nullptr), 0);
  EXPECT_NEAR(a[3], 1.5 * M_PI, 1e-12);

  int32_t before = error_list.count;
  const double eight[] = {0, 0, 1, 1, 1, 0, 0, 1};
  EXPECT_EQ(inner_angles(eight, 4, a, &flag), 2);
  EXPECT_EQ(polyfix::last_error(), "inner_angles|Selbstueb.  4E.");
  EXPECT_EQ(inner_angles(eight, 2, a, &flag), 9);
  EXPECT_EQ(polyfix::last_error(), "inner_angles|Poly < 3 Ecken");
  const double broken[] = {0, 0, 0, NAN, 1, 1, 1, 0};
  EXPECT_EQ(inner_angles(broken, 4, a, &flag), 9);
  EXPECT_EQ(polyfix::last_error(), "inner_angles|Polygon entartet, NaN aufgetreten.");
  EXPECT_EQ(error_list.count, before + 3);

  // A spike into the square from its top edge: its tip (vertex 3) comes after a reflex turn
  // at vertex 2 and becomes the full turn.
  const double notch[] = {0, 0, 0, 4, 2, 4, 2, 2, 2, 4, 4, 4, 4, 0};
  EXPECT_EQ(inner_angles(notch, 7, a, nullptr), 0);
  EXPECT_NEAR(a[3], 2 * M_PI, 1e-12);
  // A hair sticking out of the top edge: its tip measures 0.
  const double hair[] = {0, 0, 0, 4, 2, 4, 2, 6, 2, 4, 4, 4, 4, 0};
  inner_angles(hair, 7, a, nullptr);
  EXPECT_EQ(a[3], 0.0);

  double *pAngles = nullptr;
  EXPECT_EQ(compute_inner_angles(sq.data(), 4, &pAngles, &flag), 0);
  ASSERT_NE(pAngles, nullptr);
  EXPECT_NEAR(pAngles[2], M_PI / 2, 1e-12);
  free(pAngles);
}

TEST(EngineInnerPoint, FlatOutlineULegsAndFailure) {
  double p[2];
  const double flat[] = {0, 3, 4, 3, 10, 3};
  EXPECT_EQ(bestimme_inneren_punkt(flat, 3, p), 0);
  EXPECT_EQ(p[0], 5.0);
  EXPECT_EQ(p[1], 3.0);
  // A U open at the top: legs x 0..2 and 8..10, gap 2..8 above y = 2.
  const double u[] = {0, 0, 0, 10, 2, 10, 2, 2, 8, 2, 8, 10, 10, 10, 10, 0};
  EXPECT_EQ(bestimme_inneren_punkt(u, 8, p), 0);
  EXPECT_TRUE(p[0] < 2 || p[0] > 8) << p[0];
  EXPECT_NE(point_in_polygon(p[0], p[1], u, 8, NEST_NO_BOUNDARY, nullptr), 0);
  // A zero-area outline has no inside to find.
  const double line[] = {0, 0, 5, 5, 10, 10};
  EXPECT_EQ(bestimme_inneren_punkt(line, 3, p), 1);
  EXPECT_EQ(polyfix::last_error(), "bestimme_inneren_punkt|(FEHLER): Keinen inneren Punkt gefunden.");
}

}  // namespace
