// Outline cleaning: each pass on a small fixture that shows what it must and must not remove,
// and the angle array kept in step over random outlines.
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/clean_polygon.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;

struct CleanCase {
  const char *zName;
  std::vector<double> points;  // input, engine orientation
  int32_t options;
  int32_t mode;
  double spikeArea, spikeAngle, cornerArea;
  std::vector<double> expected;  // the cleaned outline
};

// The square 0..10 with extra vertices on its top edge (y = 10, run left to right).
std::vector<double> square_with_top(std::vector<double> top) {
  std::vector<double> p = {0, 0, 0, 10};
  p.insert(p.end(), top.begin(), top.end());
  p.insert(p.end(), {10, 10, 10, 0});
  return p;
}

// A vertex on the top edge at x = 5 that bends the edge by e radians (e > 0 convex).
std::vector<double> bent_top(double e) { return square_with_top({5, 10 + 5 * tan(e / 2)}); }

TEST(EngineCleanPolygon, PassesRemoveExactlyWhatTheyShould) {
  const std::vector<double> square = polyfix::rect(0, 0, 10, 10);
  // A needle on the top edge: tip angle 0.001, area 0.05.
  const std::vector<double> needle = square_with_top({4.995, 10, 5, 20, 5.005, 10});
  const std::vector<double> needleCut = square_with_top({4.995, 10, 5.005, 10});
  // A hairline notch into the square 0..30 from its top: angle 2pi - 0.0004, area 0.08.
  const std::vector<double> notch = {0, 0, 0, 30, 14.996, 30, 15, 10, 15.004, 30, 30, 30, 30, 0};
  const std::vector<double> notchFilled = {0, 0, 0, 30, 14.996, 30, 15.004, 30, 30, 30, 30, 0};
  // A shallow reflex corner: filling it would widen the angle at its predecessor.
  const std::vector<double> dent = square_with_top({4, 10, 5, 9.99, 6, 10});
  // A small convex corner, once free and once with a notch tip on its shortcut.
  const std::vector<double> bump = square_with_top({4, 10, 5, 10.1, 6, 10});
  std::vector<double> bumpTouched = bump;
  bumpTouched.insert(bumpTouched.end(), {5.1, 0, 5, 10, 4.9, 0});
  const std::vector<double> bumpCut = square_with_top({4, 10, 6, 10});
  // Edge 2 crosses edge 4: the loop (6,11), (4,11) is cut off at (5, 10.5).
  const std::vector<double> bowTie = square_with_top({4, 10, 6, 11, 4, 11, 6, 10});
  const std::vector<double> bowTieCut = square_with_top({4, 10, 5, 10.5, 6, 10});

  const CleanCase cases[] = {
      {"coincident 0.0005 goes", square_with_top({0.0005, 10}), 1, 0, 0, 0, 0, square},
      {"coincident 0.002 stays", square_with_top({0.002, 10}), 1, 0, 0, 0, 0,
       square_with_top({0.002, 10})},
      {"needle cut in mode 0", needle, 2, 0, 0.1, 0.017, 0.01, needleCut},
      {"needle stays in mode 1", needle, 2, 1, 0.1, 0.017, 0.01, needle},
      {"hairline goes in mode 0", notch, 2, 0, 0, 0, 0, notchFilled},
      {"hairline goes in mode 1", notch, 2, 1, 0, 0, 0, notchFilled},
      {"hairline goes in other modes", notch, 2, 7, 0, 0, 0, notchFilled},
      {"dent stays in mode 1", dent, 2, 1, 0.1, 0.017, 0.5, dent},
      {"bump cut in mode 0", bump, 2, 0, 0.1, 0.017, 0.5, bumpCut},
      {"bump stays in mode 1", bump, 2, 1, 0.1, 0.017, 0.5, bump},
      {"bump stays when its shortcut touches", bumpTouched, 2, 0, 0.1, 0.017, 0.5, bumpTouched},
      {"bow tie becomes its crossing", bowTie, 4, 0, 0, 0, 0, bowTieCut},
      {"1e-10 reflex is straight", bent_top(-1e-10), 8, 0, 0, 0, 0, square},
      {"1e-7 reflex stays", bent_top(-1e-7), 8, 0, 0, 0, 0, bent_top(-1e-7)},
      {"1e-7 convex is straight", bent_top(1e-7), 8, 0, 0, 0, 0, square},
      {"all passes", square_with_top({0.0005, 10, 4.995, 10, 5, 20, 5.005, 10, 7, 10}), 15, 0,
       0.1, 0.017, 0.01, square},
  };
  for (const CleanCase &c : cases) {
    SCOPED_TRACE(c.zName);
    std::vector<double> p = c.points;
    int32_t n = count(p);
    EXPECT_EQ(clean_polygon(p.data(), nullptr, &n, c.options, c.mode, c.spikeArea, c.spikeAngle,
                            c.cornerArea),
              0);
    ASSERT_EQ(n, count(c.expected));
    for (int32_t i = 0; i < 2 * n; i++) EXPECT_NEAR(p[i], c.expected[i], 1e-9) << i;
  }
}

TEST(EngineCleanPolygon, CountMinusOneAndShortOutlinesChangeNothing) {
  std::vector<double> p = square_with_top({0.0005, 10});
  const std::vector<double> before = p;
  int32_t n = -1;
  EXPECT_EQ(clean_polygon(p.data(), nullptr, &n, 15, 0, 1, 1, 1), 0);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(p, before);
  // Two vertices: only the coincidence pass can work; one vertex always stays.
  std::vector<double> pair = {1, 1, 1.0001, 1};
  n = 2;
  clean_polygon(pair.data(), nullptr, &n, 15, 0, 1, 1, 1);
  EXPECT_EQ(n, 1);
}

// Angles handed in with the points still are the vertex angles after any cleaning.
TEST(EngineCleanPolygon, AnglesStayInStepWithThePoints) {
  std::mt19937 rng(16);
  std::uniform_int_distribution<int> pick(0, 3);
  for (int round = 0; round < 200; round++) {
    std::vector<double> star = polyfix::random_star(rng, 0, 0, 30, 100, 8, 40);
    // Sprinkle near-duplicates, needles and straight vertices after some vertices.
    std::vector<double> p;
    int32_t n0 = count(star);
    for (int32_t i = 0; i < n0; i++) {
      double x = star[2 * i], y = star[2 * i + 1];
      double nx = star[2 * ((i + 1) % n0)], ny = star[2 * ((i + 1) % n0) + 1];
      p.insert(p.end(), {x, y});
      switch (pick(rng)) {
        case 1: p.insert(p.end(), {x + 0.0004, y - 0.0003}); break;
        case 2: p.insert(p.end(), {(x + nx) / 2, (y + ny) / 2}); break;
        case 3: p.insert(p.end(), {0.9 * x + 0.1 * nx + 0.001 * (ny - y), 0.9 * y + 0.1 * ny}); break;
        default: break;
      }
    }
    int32_t n = count(p);
    std::vector<double> angles(n);
    for (int32_t i = 0; i < n; i++) {
      int32_t h = (i + n - 1) % n, j = (i + 1) % n;
      angles[i] = vertex_angle_of_coords(p[2 * h], p[2 * h + 1], p[2 * i], p[2 * i + 1], p[2 * j],
                                         p[2 * j + 1], 1, 6);
    }
    clean_polygon(p.data(), angles.data(), &n, 15, round % 2, 0.1, 0.017, 0.01);
    ASSERT_GE(n, 3);
    for (int32_t i = 0; i < n; i++) {
      int32_t h = (i + n - 1) % n, j = (i + 1) % n;
      double expect = vertex_angle_of_coords(p[2 * h], p[2 * h + 1], p[2 * i], p[2 * i + 1],
                                             p[2 * j], p[2 * j + 1], 1, 6);
      ASSERT_NEAR(angles[i], expect, 1e-9) << "round " << round << " vertex " << i;
    }
  }
}

}  // namespace
