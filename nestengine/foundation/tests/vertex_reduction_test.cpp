// Vertex reduction: properties that every result must have, over generated star outlines and the
// ESICUP item outlines, then the stop rules, open chains and argument faults.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/self_intersection.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/foundation/trace.h"
#include "poly_fixtures.h"
#include "strip_packing_outlines.h"

namespace {

using polyfix::count;

const double kNone = 1.0e99;

struct Reduction {
  int32_t rc = -1;
  std::vector<double> points;
  std::vector<double> angles;
  double areaSum = -1;
};

struct Request {
  int32_t first = 0, last = 0, skip = 0, mode = 0, target = 0, floor = 0, options = 7;
  double budget = kNone, stepLimit = kNone, distanceLimit = kNone, meanLength = kNone;
};

Reduction reduce(const std::vector<double> &p, const Request &r) {
  Reduction out;
  double *aRes = nullptr, *aAng = nullptr;
  int32_t n = -1;
  out.rc = vbt(p.data(), nullptr, count(p), r.skip, r.first, r.last, r.budget, r.stepLimit,
               r.distanceLimit, &aRes, &aAng, &n, &out.areaSum, r.mode, r.target, r.floor,
               r.meanLength, r.options);
  if (out.rc == 0) {
    out.points.assign(aRes, aRes + 2 * n);
    out.angles.assign(aAng, aAng + n);
  }
  free(aRes);
  free(aAng);
  return out;
}

double area_of(const std::vector<double> &p) {
  double a = 0;
  polygon_signed_area(p.data(), count(p), &a);
  return a;
}

// 1 when some vertex of a lies strictly inside b (more than 10^-4 from its edges).
bool vertex_strictly_inside(const std::vector<double> &a, const std::vector<double> &b) {
  for (int32_t i = 0; i < count(a); i++) {
    int32_t flag = 1;
    if (point_in_polygon(a[2 * i], a[2 * i + 1], b.data(), count(b), 4, &flag) != 0 && flag == 1)
      return true;
  }
  return false;
}

bool all_vertices_inside_or_on(const std::vector<double> &a, const std::vector<double> &b) {
  for (int32_t i = 0; i < count(a); i++)
    if (point_in_polygon(a[2 * i], a[2 * i + 1], b.data(), count(b), 4, nullptr) == 0)
      return false;
  return true;
}

// Checks what every reduction of a simple, positively oriented outline must give.
// checkStop: also check that it stopped only at the target or when no step was left. That needs
// an outline without straight vertices: a straight vertex allows no step at its neighbours, and
// the clean-up that removes it from the result can free new steps for a second run.
void expect_sound_reduction(const std::vector<double> &in, const Request &r, const char *zWhat,
                            bool checkStop = true) {
  SCOPED_TRACE(zWhat);
  Reduction red = reduce(in, r);
  ASSERT_EQ(red.rc, 0);
  ASSERT_GE(count(red.points), 3);
  int32_t crossing = -1;
  polygon_self_intersection(red.points.data(), count(red.points), &crossing, nullptr, nullptr);
  EXPECT_NE(crossing, 2) << "the result crosses itself";
  double areaIn = area_of(in), areaOut = area_of(red.points);
  double slack = 1e-7 * fabs(areaIn) + 1e-6;
  if (r.mode == 0) {
    EXPECT_NEAR(areaIn - areaOut, red.areaSum, slack);
    EXPECT_TRUE(all_vertices_inside_or_on(red.points, in)) << "mode 0 left the outline";
    EXPECT_FALSE(vertex_strictly_inside(in, red.points)) << "mode 0 result covers a vertex";
  } else {
    EXPECT_NEAR(areaOut - areaIn, red.areaSum, slack);
    EXPECT_TRUE(all_vertices_inside_or_on(in, red.points)) << "mode 1 does not enclose";
    EXPECT_FALSE(vertex_strictly_inside(red.points, in)) << "mode 1 result enters the outline";
  }
  // Either the target was reached, or the reduction stopped because no step was left: the
  // same request on the result then makes no further step.
  if (checkStop && count(red.points) > r.target && r.first == r.last) {
    Reduction again = reduce(red.points, r);
    ASSERT_EQ(again.rc, 0);
    EXPECT_EQ(count(again.points), count(red.points)) << "stopped while steps were allowed";
  }
}

TEST(EngineVertexReduction, StarOutlinesReduceSoundlyInBothModes) {
  std::mt19937 rng(110);
  for (int round = 0; round < 60; round++) {
    std::vector<double> star = polyfix::random_star(rng, 0, 0, 30, 100, 12, 120);
    for (int32_t mode = 0; mode < 2; mode++) {
      Request r;
      r.mode = mode;
      r.target = count(star) / 4 > 4 ? count(star) / 4 : 4;
      r.options = round % 3 == 0 ? 5 : 7;
      std::string what = "round " + std::to_string(round) + " mode " + std::to_string(mode);
      expect_sound_reduction(star, r, what.c_str());
    }
  }
}

// A comb: teeth of random heights and widths on a base bar, clockwise. Its narrow gaps make
// many steps whose new edge would cut through a neighbouring tooth.
std::vector<double> random_comb(std::mt19937 &rng, int nTeeth) {
  std::uniform_int_distribution<int> height(5, 60), width(1, 4), gap(1, 3);
  std::vector<double> top;
  double x = 0;
  for (int t = 0; t < nTeeth; t++) {
    double w = width(rng), h = height(rng);
    top.insert(top.end(), {x, 10 + h, x + w, 10 + h, x + w, 10});
    x += w + gap(rng);
    top.insert(top.end(), {x, 10});
  }
  top.resize(top.size() - 2);  // the last tooth ends at the bar's right end
  std::vector<double> p = {0, 0};
  p.insert(p.end(), top.begin(), top.end());
  p.insert(p.end(), {top[top.size() - 2], 0});
  return p;
}

TEST(EngineVertexReduction, CombsReduceWithoutCuttingThroughTeeth) {
  std::mt19937 rng(114);
  for (int round = 0; round < 30; round++) {
    std::vector<double> comb = random_comb(rng, 4 + round % 8);
    for (int32_t mode = 0; mode < 2; mode++) {
      Request r;
      r.mode = mode;
      r.target = 4;
      std::string what = "comb " + std::to_string(round) + " mode " + std::to_string(mode);
      expect_sound_reduction(comb, r, what.c_str(), false);
    }
  }
}

TEST(EngineVertexReduction, StripPackingOutlinesReduceSoundly) {
#if VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  ASSERT_FALSE(outlines.empty());
  int nTested = 0;
  for (size_t k = 0; k < outlines.size(); k++) {
    const std::vector<double> &p = outlines[k];
    int32_t selfCrossing = -1;
    polygon_self_intersection(p.data(), count(p), &selfCrossing, nullptr, nullptr);
    if (count(p) < 6 || selfCrossing != 0) continue;
    nTested++;
    for (int32_t mode = 0; mode < 2; mode++) {
      Request r;
      r.mode = mode;
      r.target = 4;
      std::string what = "outline " + std::to_string(k) + " mode " + std::to_string(mode);
      expect_sound_reduction(p, r, what.c_str());
    }
  }
  EXPECT_GT(nTested, 20);
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

// The vertices outside an open chain and the chain's two ends come back unchanged, in order,
// after the chain's first vertex.
TEST(EngineVertexReduction, OpenChainsKeepTheirFixedVertices) {
  std::mt19937 rng(111);
  for (int round = 0; round < 40; round++) {
    std::vector<double> star = polyfix::random_star(rng, 0, 0, 30, 100, 30, 90);
    // The result is cleaned of straight vertices, fixed ones too: start without any.
    int32_t n = count(star);
    remove_straight_vertices(star.data(), nullptr, &n, 9, 9);
    star.resize(2 * n);
    Request r;
    r.mode = round % 2;
    r.target = 6;
    r.first = round % 4 < 2 ? 3 : n - 5;  // the second form wraps past vertex n - 1
    r.last = round % 4 < 2 ? n / 2 : n / 3;
    r.skip = round % 3 == 0;
    SCOPED_TRACE("round " + std::to_string(round));
    Reduction red = reduce(star, r);
    ASSERT_EQ(red.rc, 0);
    int32_t nFixed = (r.first - r.last + n) % n + 1;  // last, ..., first - 1, and first
    int32_t m = count(red.points);
    ASSERT_GE(m, nFixed);
    EXPECT_EQ(red.points[0], star[2 * r.first]);
    EXPECT_EQ(red.points[1], star[2 * r.first + 1]);
    for (int32_t j = 0; j < nFixed - 1; j++) {
      int32_t iIn = (r.last + j) % n, iOut = m - (nFixed - 1) + j;
      EXPECT_EQ(red.points[2 * iOut], star[2 * iIn]) << j;
      EXPECT_EQ(red.points[2 * iOut + 1], star[2 * iIn + 1]) << j;
    }
    int32_t crossing = -1;
    polygon_self_intersection(red.points.data(), m, &crossing, nullptr, nullptr);
    EXPECT_NE(crossing, 2);
  }
}

TEST(EngineVertexReduction, TargetAndLimitsDecideWhereItStops) {
  std::mt19937 rng(112);
  std::vector<double> star = polyfix::random_star(rng, 0, 0, 200, 400, 200, 200);
  ASSERT_EQ(count(star), 200);
  Request r;
  r.target = 50;
  Reduction toTarget = reduce(star, r);
  EXPECT_LE(count(toTarget.points), 50);
  EXPECT_GE(count(toTarget.points), 45);  // only the straight-vertex clean-up goes below

  // Above the target every step is taken whatever its key; at the target the limit stops it.
  r.stepLimit = 0;
  EXPECT_EQ(count(reduce(star, r).points), count(toTarget.points));
  // Without a target the step limit holds from the start.
  Request none;
  none.stepLimit = 0;
  Reduction untouched = reduce(star, none);
  EXPECT_EQ(untouched.points, star);
  EXPECT_EQ(untouched.areaSum, 0);

  // A budget lets it go on below the target while the keys fit into it.
  Request budget = r;
  budget.stepLimit = kNone;
  budget.budget = 2 * toTarget.areaSum;
  Reduction further = reduce(star, budget);
  EXPECT_LT(count(further.points), count(toTarget.points));
  EXPECT_LE(further.areaSum, budget.budget);
  EXPECT_GT(further.areaSum, toTarget.areaSum);

  // The floor count stops it before the target; a chain of two vertices is not reduced.
  Request floor = none;
  floor.stepLimit = kNone;
  floor.floor = 120;
  EXPECT_EQ(count(reduce(star, floor).points), 120);
  Request shortChain;
  shortChain.first = 198, shortChain.last = 199;
  Reduction same = reduce(star, shortChain);
  ASSERT_EQ(count(same.points), 200);
  EXPECT_EQ(same.points[0], star[2 * 198]);
  EXPECT_EQ(same.points[4], star[0]);
}

TEST(EngineVertexReduction, MeanEdgeLengthAndDistanceLimit) {
  std::mt19937 rng(113);
  std::vector<double> star = polyfix::random_star(rng, 0, 0, 200, 400, 150, 150);
  double perimeter = 0;
  polygon_perimeter(star.data(), count(star), 0, &perimeter);
  Request r;
  r.meanLength = 3 * perimeter / count(star);
  Reduction red = reduce(star, r);
  double after = 0;
  polygon_perimeter(red.points.data(), count(red.points), 0, &after);
  EXPECT_GE(after / count(red.points), r.meanLength * 0.999);
  EXPECT_LT(count(red.points), count(star) / 2);

  // A removal needs its vertex within the distance limit of the new edge: with limit 0 no
  // vertex of the star qualifies (none lies on the segment of its neighbours).
  Request d;
  d.options = 1;
  d.target = 20;
  d.distanceLimit = 0;
  EXPECT_EQ(reduce(star, d).points, star);
  d.distanceLimit = 1e9;
  EXPECT_LE(count(reduce(star, d).points), 20);
}

TEST(EngineVertexReduction, BadArgumentsAreRefused) {
  std::vector<double> sq = polyfix::rect(0, 0, 1, 1);
  std::vector<double> broken = {0, 0, 0, 1, NAN, 1, 1, 0};
  double *aRes = nullptr;
  int32_t n = -7;
  double sum = -3;
  struct Bad {
    const double *aPts;
    int32_t n, first, last;
    double **paRes;
    int32_t *pN;
  } bads[] = {{sq.data(), 0, 0, 0, &aRes, &n},  {sq.data(), 4, -1, 0, &aRes, &n},
              {sq.data(), 4, 4, 0, &aRes, &n},  {sq.data(), 4, 0, 4, &aRes, &n},
              {nullptr, 4, 0, 0, &aRes, &n},    {sq.data(), 4, 0, 0, nullptr, &n},
              {sq.data(), 4, 0, 0, &aRes, nullptr}, {broken.data(), 4, 0, 0, &aRes, &n}};
  for (const Bad &b : bads) {
    int32_t nTraced = trace_message_count();
    EXPECT_EQ(vbt(b.aPts, nullptr, b.n, 0, b.first, b.last, kNone, kNone, kNone, b.paRes,
                  nullptr, b.pN, &sum, 0, 0, 0, kNone, 7),
              9);
    EXPECT_EQ(trace_message_count(), nTraced + 1);
    EXPECT_EQ(std::string(trace_message_last()), "vbt(): Parameter fehlerhaft.");
  }
  EXPECT_EQ(aRes, nullptr);
  EXPECT_EQ(n, -7);
  EXPECT_EQ(sum, -3);
}

}  // namespace
