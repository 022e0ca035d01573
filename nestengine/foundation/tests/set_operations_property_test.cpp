// The set operations against Clipper over ten families of random pairs, the near-coincident
// and touching ones included: a result handed out with success has Clipper's area and simple
// outlines; anything else must be a failure with code 99. The pairs that once went wrong are
// fixed cases beside it.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "error_list_aside.h"
#include "set_operation_fixtures.h"

namespace {

using setops::Outline;
using setops::count_of;

struct SetResult {
  double **aPolygons = nullptr;
  double *aAreas = nullptr;
  int32_t *aCounts = nullptr;
  int32_t number = 0;
  int32_t relation = -1;
  int32_t rc = -1;
  ~SetResult() { release_polygon_set(&aPolygons, nullptr, &aAreas, &aCounts, &number); }
};

void run(const Outline &a, const Outline &b, int32_t op, SetResult *pOut) {
  pOut->rc = npolygon_udi(a.data(), 0, -1.0, count_of(a), b.data(), 0, -1.0, count_of(b),
                          &pOut->relation, 0, 0, &pOut->aPolygons, nullptr, &pOut->aAreas,
                          &pOut->aCounts, &pOut->number, 0, op);
}

double area_of(const Outline &o) {
  double area = 0.0;
  polygon_signed_area(o.data(), count_of(o), &area);
  return area;
}

double length_of(const Outline &o) {
  double length = 0.0;
  polygon_perimeter(o.data(), count_of(o), 0, &length);
  return length;
}

double diagonal_of(const Outline &o) {
  double xlo = o[0], xhi = o[0], ylo = o[1], yhi = o[1];
  for (size_t i = 0; i < o.size(); i += 2) {
    xlo = fmin(xlo, o[i]);
    xhi = fmax(xhi, o[i]);
    ylo = fmin(ylo, o[i + 1]);
    yhi = fmax(yhi, o[i + 1]);
  }
  return hypot(xhi - xlo, yhi - ylo);
}

// Sign of the turn a -> b -> c.
int turn(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Whether an outline crosses itself (two non-adjacent edges passing through each other) or
// runs one directed edge twice: every pair tested, independently of the engine's sweep.
bool crosses_itself(const double *aPts, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    const double *p = aPts + 2 * i, *q = aPts + 2 * ((i + 1) % n);
    for (int32_t j = i + 1; j < n; j++) {
      const double *r = aPts + 2 * j, *s = aPts + 2 * ((j + 1) % n);
      if (p[0] == r[0] && p[1] == r[1] && q[0] == s[0] && q[1] == s[1]) return true;
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      // Rounded turns of nearly collinear edges say nothing where the edges are apart.
      if (fmax(p[0], q[0]) < fmin(r[0], s[0]) || fmax(r[0], s[0]) < fmin(p[0], q[0]) ||
          fmax(p[1], q[1]) < fmin(r[1], s[1]) || fmax(r[1], s[1]) < fmin(p[1], q[1])) {
        continue;
      }
      if (turn(p, q, r) * turn(p, q, s) < 0 && turn(r, s, p) * turn(r, s, q) < 0) return true;
    }
  }
  return false;
}

// The simplest independent test of a pair: two outlines as the engine expects them.
bool acceptable_input(const Outline &o) {
  const int32_t n = count_of(o);
  if (n < 3 || area_of(o) <= 0.0 || crosses_itself(o.data(), n)) return false;
  for (int32_t i = 0; i < n; i++) {
    for (int32_t j = i + 1; j < n; j++) {
      if (o[2 * i] == o[2 * j] && o[2 * i + 1] == o[2 * j + 1]) return false;
    }
  }
  return true;
}

Outline moved(const Outline &o, double dx, double dy) {
  Outline m = o;
  for (size_t i = 0; i < m.size(); i += 2) {
    m[i] += dx;
    m[i + 1] += dy;
  }
  return m;
}

Outline turned(const Outline &o, double cx, double cy, double angle) {
  Outline t = o;
  const double c = cos(angle), s = sin(angle);
  for (size_t i = 0; i < t.size(); i += 2) {
    const double x = o[i] - cx, y = o[i + 1] - cy;
    t[i] = cx + c * x - s * y;
    t[i + 1] = cy + s * x + c * y;
  }
  return t;
}

// Mirrored about the vertical line x = cx, listed backwards to stay positively oriented.
Outline mirrored(const Outline &o, double cx) {
  Outline m;
  for (size_t i = o.size(); i >= 2; i -= 2) {
    m.push_back(2 * cx - o[i - 2]);
    m.push_back(o[i - 1]);
  }
  return m;
}

Outline rounded(Outline o) {
  for (double &v : o) v = round(v);
  return o;
}

// A skyline on an integer grid: columns of width 1 and heights 1 to 8 on the line y = 0,
// clockwise, without vertices on straight runs.
Outline skyline(std::mt19937 &rng, int32_t nColumns, double x0, double y0) {
  std::uniform_int_distribution<int32_t> height(1, 8);
  std::vector<int32_t> h(nColumns);
  for (int32_t &v : h) v = height(rng);
  Outline o = {x0, y0, x0, y0 + h[0]};
  for (int32_t c = 1; c < nColumns; c++) {
    if (h[c] == h[c - 1]) continue;
    o.insert(o.end(), {x0 + c, y0 + h[c - 1], x0 + c, y0 + h[c]});
  }
  o.insert(o.end(), {x0 + nColumns, y0 + h[nColumns - 1], x0 + nColumns, y0});
  return o;
}

struct Family {
  const char *zName;
  std::function<void(std::mt19937 &, Outline *, Outline *)> make;
};

const Family kFamilies[] = {
    {"continuous stars",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> offset(-8.0, 8.0);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       *pB = setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, vertices(rng));
     }},
    {"integer stars",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_int_distribution<int32_t> offset(-8, 8), vertices(3, 16);
       *pA = rounded(setops::random_star(rng, 50, 50, 4, 12, vertices(rng)));
       *pB = rounded(setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10,
                                         vertices(rng)));
     }},
    {"rectilinear shapes",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_int_distribution<int32_t> columns(1, 10), offset(-4, 4);
       *pA = skyline(rng, columns(rng), 0, 0);
       // Upside down above a shifted base line, so that the skylines meet from both sides;
       // listed backwards to stay positively oriented.
       const Outline b = skyline(rng, columns(rng), offset(rng), 0);
       const double top = 6 + offset(rng);
       pB->clear();
       for (size_t i = b.size(); i >= 2; i -= 2) {
         pB->push_back(b[i - 2]);
         pB->push_back(top - b[i - 1]);
       }
     }},
    {"shifted copies",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> offset(-4.0, 4.0);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       *pB = moved(*pA, offset(rng), offset(rng));
     }},
    {"turned copies",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> angle(0.01, 2 * M_PI - 0.01), centre(45, 55);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       *pB = turned(*pA, centre(rng), centre(rng), angle(rng));
     }},
    {"mirrored copies",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> axis(46, 54);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       *pB = mirrored(*pA, axis(rng));
     }},
    {"far offsets",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> offset(-8.0, 8.0);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 2e5, -3e5, 4, 12, vertices(rng));
       *pB = setops::random_star(rng, 2e5 + offset(rng), -3e5 + offset(rng), 3, 10,
                                 vertices(rng));
     }},
    {"large radii",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> offset(-2000.0, 2000.0);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 0, 0, 1000, 5000, vertices(rng));
       *pB = setops::random_star(rng, offset(rng), offset(rng), 800, 4000, vertices(rng));
     }},
    {"near-coincident shifted copies",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> exponent(-9.0, -4.0), angle(0, 2 * M_PI);
       std::uniform_int_distribution<int32_t> vertices(3, 30);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       const double d = pow(10.0, exponent(rng)), a = angle(rng);
       *pB = moved(*pA, d * cos(a), d * sin(a));
     }},
    {"near-coincident turned copies",
     [](std::mt19937 &rng, Outline *pA, Outline *pB) {
       std::uniform_real_distribution<double> exponent(-9.0, -4.0), centre(45, 55);
       std::uniform_int_distribution<int32_t> vertices(3, 30), sign(0, 1);
       *pA = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
       const double a = pow(10.0, exponent(rng)) * (sign(rng) ? 1 : -1);
       *pB = turned(*pA, centre(rng), centre(rng), a);
     }},
};

// How far an engine area may lie from Clipper's: 1e-6 of the larger input for rounding and
// 1e-6 per unit of outline length for the points the intersection search snaps together.
double tolerance(const Outline &a, const Outline &b) {
  return 1e-6 * fmax(area_of(a), area_of(b)) + 1e-6 * (length_of(a) + length_of(b));
}

class SetOperationsProperty : public ::testing::Test {
 protected:
  void SetUp() override { errors.set_aside(); }
  void TearDown() override { errors.give_back(); }
  ErrorListAside errors;
};

const char *const kOpNames[] = {"difference", "intersection", "union"};

// One operation on one pair: a success must be right, a failure must say 99. Returns whether
// the operation succeeded.
bool check_pair(const Outline &a, const Outline &b, int32_t op, const std::string &what) {
  SetResult r;
  run(a, b, op, &r);
  if (r.rc != 0) {
    EXPECT_EQ(r.rc, 99) << what;
    EXPECT_EQ(r.number, 0) << what;
    return false;
  }
  const bool bHoles = op == BOOLEAN_UNION && r.relation != POLYGON_RELATION_DISJOINT;
  double sum = 0.0;
  for (int32_t j = 0; j < r.number; j++) {
    EXPECT_GE(r.aCounts[j], 3) << what;
    EXPECT_GT(r.aAreas[j], 0.0) << what << " outline " << j;
    EXPECT_FALSE(crosses_itself(r.aPolygons[j], r.aCounts[j])) << what << " outline " << j;
    sum += (bHoles && j > 0) ? -r.aAreas[j] : r.aAreas[j];
  }
  const double want = setops::clipper_area(a, b, op);
  const double tol = tolerance(a, b);
  if (op == BOOLEAN_DIFFERENCE && r.relation == POLYGON_RELATION_B_IN_A) {
    // A bridged hole: A less B less the band of the bridge, at most 1.0 wide.
    EXPECT_LE(sum, want + tol) << what;
    EXPECT_GE(sum, want - diagonal_of(a) - tol) << what;
  } else {
    EXPECT_NEAR(sum, want, tol) << what << " relation " << r.relation;
  }
  return true;
}

TEST_F(SetOperationsProperty, TenFamiliesAgreeWithClipperOrFail) {
  const int32_t kPairs = 2000;
  int32_t seed = 26001;
  for (const Family &family : kFamilies) {
    std::mt19937 rng(seed++);
    int32_t nPairs = 0, nFailed = 0;
    while (nPairs < kPairs) {
      Outline a, b;
      family.make(rng, &a, &b);
      if (!acceptable_input(a) || !acceptable_input(b)) continue;
      nPairs++;
      for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
        std::string what = std::string(family.zName) + " pair " + std::to_string(nPairs) + " " +
                           kOpNames[op];
        if (!check_pair(a, b, op, what)) nFailed++;
      }
      if (HasFailure()) break;
    }
    printf("[          ] %-32s %5d pairs, %4d of %d operations failed with 99\n",
           family.zName, nPairs, nFailed, 3 * nPairs);
    if (HasFailure()) break;
  }
}

// Visits nPairs acceptable pairs of every family (numbered from 1), the families drawn from the
// seeds seed, seed + 1, ...; stops at the first fatal failure.
void for_family_pairs(
    int32_t seed, int32_t nPairs,
    const std::function<void(const Family &, const Outline &, const Outline &, int32_t)> &visit) {
  for (const Family &family : kFamilies) {
    std::mt19937 rng(seed++);
    for (int32_t n = 0; n < nPairs;) {
      Outline a, b;
      family.make(rng, &a, &b);
      if (!acceptable_input(a) || !acceptable_input(b)) continue;
      n++;
      visit(family, a, b, n);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The common area by trapezoids against Clipper, near-coincident copies included: it is the
// reference every result is checked against. The form that first clips both outlines to the
// heights they share (the annealing's) gives the same area, either way round: the families'
// concave outlines reach above and below each other, and their runs beyond the band collapse
// onto its lines.
TEST_F(SetOperationsProperty, CommonAreaAgreesWithClipper) {
  for_family_pairs(26101, 300, [](const Family &family, const Outline &a, const Outline &b,
                                  int32_t nPair) {
    double common = -1.0;
    ASSERT_EQ(polygon_common_area(a.data(), count_of(a), b.data(), count_of(b), &common), 0);
    const double want = setops::clipper_area(a, b, BOOLEAN_INTERSECTION);
    const double tol = 1e-9 * (length_of(a) + length_of(b)) + 1e-12 * area_of(a);
    ASSERT_NEAR(common, want, tol) << family.zName << " pair " << nPair;
    double clipped = -1.0, swapped = -1.0;
    ASSERT_EQ(polygon_common_area_clipped(a.data(), count_of(a), b.data(), count_of(b), &clipped), 0);
    ASSERT_EQ(polygon_common_area_clipped(b.data(), count_of(b), a.data(), count_of(a), &swapped), 0);
    ASSERT_NEAR(clipped, want, tol) << family.zName << " pair " << nPair << " clipped";
    ASSERT_NEAR(swapped, want, tol) << family.zName << " pair " << nPair << " clipped, swapped";
  });
}


// The simplicity test of result outlines (pair by pair for small outlines, by a sweep for
// larger ones) against the test of every pair, over outlines of 3 to 40 vertices: stars, stars
// with two vertices swapped, integer stars (touching and collinear edges) and loops run twice.
TEST_F(SetOperationsProperty, SimplicityTestAgreesWithEveryPairTest) {
  std::mt19937 rng(26201);
  std::uniform_int_distribution<int32_t> vertices(3, 40);
  int32_t nSimple = 0;
  for (int32_t t = 0; t < 4000; t++) {
    const int32_t kind = t % 4;
    const int32_t n = vertices(rng);
    Outline o = setops::random_star(rng, 0, 0, 2, 10, kind == 3 ? std::max(3, (n + 1) / 2) : n);
    if (kind == 1) {
      std::uniform_int_distribution<int32_t> vertex(0, n - 1);
      const int32_t v = vertex(rng), w = vertex(rng);
      std::swap(o[2 * v], o[2 * w]);
      std::swap(o[2 * v + 1], o[2 * w + 1]);
    } else if (kind == 2) {
      for (double &c : o) c = round(c);
    } else if (kind == 3) {
      const Outline once = o;
      o.insert(o.end(), once.begin(), once.end());
    }
    int32_t simple = -1;
    ASSERT_EQ(outline_is_simple(o.data(), count_of(o), &simple), 0) << "outline " << t;
    EXPECT_EQ(simple, crosses_itself(o.data(), count_of(o)) ? 0 : 1)
        << "outline " << t << " of kind " << kind << ", " << count_of(o) << " vertices";
    nSimple += simple;
  }
  EXPECT_GT(nSimple, 1000);  // both answers are well represented
  EXPECT_LT(nSimple, 3000);
  const Outline square = {0, 0, 0, 10, 10, 10, 10, 0};
  const Outline notANumber = {0, 0, 0, NAN, 10, 10, 10, 0};
  int32_t simple = -1;
  EXPECT_EQ(outline_is_simple(square.data(), 2, &simple), 9);
  EXPECT_EQ(outline_is_simple(notANumber.data(), 4, &simple), 9);
}

// A comb on the line y = y0: nTeeth teeth of width w and heights 1 to 8 standing on a base 1
// high, gaps of width w between them, clockwise. Integer heights make neighbouring teeth of
// two combs share edges and corners.
Outline comb(std::mt19937 &rng, int32_t nTeeth, double w, bool bInteger) {
  std::uniform_real_distribution<double> height(1.0, 8.0);
  Outline o = {0, 0};
  double x = 0;
  for (int32_t t = 0; t < nTeeth; t++) {
    const double top = 1 + (bInteger ? round(height(rng)) : height(rng));
    o.insert(o.end(), {x, top, x + w, top});
    x += w;
    if (t + 1 < nTeeth) {
      o.insert(o.end(), {x, 1, x + w, 1});
      x += w;
    }
  }
  o.insert(o.end(), {x, 0});
  return o;
}

// Two combs, the second upside down with its teeth reaching into the first one's gaps: by
// whole tooth widths on integer heights (shared edges, collinear stretches, corners on edges)
// or by any amount.
void interlocking_combs(std::mt19937 &rng, Outline *pA, Outline *pB) {
  std::uniform_int_distribution<int32_t> teeth(2, 30), steps(-8, 8), coin(0, 1);
  std::uniform_real_distribution<double> width(0.5, 1.0), shift(-3.0, 3.0);
  const bool bInteger = coin(rng);
  const double w = bInteger ? 1.0 : width(rng);
  *pA = comb(rng, teeth(rng), w, bInteger);
  const Outline b = comb(rng, teeth(rng), w, bInteger);
  const double dx = bInteger ? w * steps(rng) : w * shift(rng);
  const double top = bInteger ? 10 + 0.5 * steps(rng) : 10 + shift(rng);
  pB->clear();
  for (size_t i = b.size(); i >= 2; i -= 2) {
    pB->push_back(b[i - 2] + dx);
    pB->push_back(top - b[i - 1]);
  }
}

// The clipped common area on outlines whose runs beyond the shared band hold many vertices, of
// pieces that meet, touch or only share boxes: interlocking combs (teeth into the gaps), a comb
// over a box whose top cuts the teeth at their middle, a tooth's tip exactly on the band's line.
TEST_F(SetOperationsProperty, ClippedCommonAreaOfCombsAgreesWithClipper) {
  std::mt19937 rng(26111);
  for (int32_t n = 0; n < 300; n++) {
    Outline a, b;
    interlocking_combs(rng, &a, &b);
    if (!acceptable_input(a) || !acceptable_input(b)) continue;
    const double want = setops::clipper_area(a, b, BOOLEAN_INTERSECTION);
    const double tol = 1e-9 * (length_of(a) + length_of(b)) + 1e-12 * area_of(a);
    double clipped = -1.0;
    ASSERT_EQ(polygon_common_area_clipped(a.data(), count_of(a), b.data(), count_of(b), &clipped), 0);
    ASSERT_NEAR(clipped, want, tol) << "combs " << n;
  }
  const Outline comb = {0, 0, 0, 4, 1, 4, 1, 1, 2, 1, 2, 4, 3, 4, 3, 1, 4, 1, 4, 4, 5, 4, 5, 0};
  struct Case {
    const char *zWhat;
    Outline box;
    double want;
  };
  const Case kCases[] = {
      {"top at the teeth's middle", {-1, -5, -1, 2.5, 6, 2.5, 6, -5}, 5 * 1 + 3 * 1.5},
      {"top on the teeth's tips", {-1, -5, -1, 4, 6, 4, 6, -5}, 5 * 1 + 3 * 3},
      {"bottom on the gaps' floor", {-1, 1, -1, 9, 6, 9, 6, 1}, 3 * 3},
      {"between two teeth", {1.25, 1.5, 1.25, 9, 1.75, 9, 1.75, 1.5}, 0.0},
      {"touching the foot from below", {-1, -5, -1, 0, 6, 0, 6, -5}, 0.0},
      {"above the teeth", {-1, 4, -1, 9, 6, 9, 6, 4}, 0.0},
  };
  for (const Case &c : kCases) {
    double area = -1.0, swapped = -1.0;
    ASSERT_EQ(polygon_common_area_clipped(comb.data(), count_of(comb), c.box.data(),
                                          count_of(c.box), &area),
              0);
    ASSERT_EQ(polygon_common_area_clipped(c.box.data(), count_of(c.box), comb.data(),
                                          count_of(comb), &swapped),
              0);
    EXPECT_NEAR(area, c.want, 1e-12) << c.zWhat;
    EXPECT_NEAR(swapped, c.want, 1e-12) << c.zWhat;
  }
}

// FNV-1a over the bytes of a block.
uint64_t fold(uint64_t digest, const void *pData, size_t nBytes) {
  const unsigned char *p = (const unsigned char *)pData;
  for (size_t i = 0; i < nBytes; i++) digest = (digest ^ p[i]) * 1099511628211ull;
  return digest;
}

// Folds in the intersection search's lists of a pair for the options of the three
// operations, and the results of all four operations.
uint64_t fold_pair(uint64_t digest, const Outline &a, const Outline &b) {
  for (int32_t options : {9, 15, 5}) {
    IntersectionData d = {};
    const int32_t rc = polygon_intersection_points(a.data(), count_of(a), b.data(), count_of(b),
                                                   options, &d.aA, &d.aAMap, &d.nA, &d.aB,
                                                   &d.aBMap, &d.nB, &d.aX, &d.aXToA, &d.aXToB,
                                                   &d.k);
    digest = fold(digest, &rc, sizeof rc);
    digest = fold(digest, &d.nA, sizeof d.nA);
    digest = fold(digest, &d.nB, sizeof d.nB);
    digest = fold(digest, &d.k, sizeof d.k);
    digest = fold(digest, d.aA, 2 * sizeof(double) * (size_t)d.nA);
    digest = fold(digest, d.aAMap, sizeof(int32_t) * (size_t)d.nA);
    digest = fold(digest, d.aB, 2 * sizeof(double) * (size_t)d.nB);
    digest = fold(digest, d.aBMap, sizeof(int32_t) * (size_t)d.nB);
    digest = fold(digest, d.aX, 2 * sizeof(double) * (size_t)d.k);
    digest = fold(digest, d.aXToA, sizeof(int32_t) * (size_t)d.k);
    digest = fold(digest, d.aXToB, sizeof(int32_t) * (size_t)d.k);
    intersection_data_release(&d);
  }
  for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_DIFFERENCE_NO_HOLE; op++) {
    SetResult r;
    run(a, b, op, &r);
    digest = fold(digest, &r.rc, sizeof r.rc);
    digest = fold(digest, &r.relation, sizeof r.relation);
    digest = fold(digest, &r.number, sizeof r.number);
    for (int32_t j = 0; j < r.number; j++) {
      digest = fold(digest, &r.aCounts[j], sizeof r.aCounts[j]);
      digest = fold(digest, &r.aAreas[j], sizeof r.aAreas[j]);
      digest = fold(digest, r.aPolygons[j], 2 * sizeof(double) * (size_t)r.aCounts[j]);
    }
  }
  return digest;
}

// The engine's runs repeat exactly under one seed only while every set operation gives the
// same result to the last bit: a faster search or walk must find the same points in the same
// order. Over the ten families, interlocking combs and detailed stars (fixed seeds), the
// search's lists and the results of every operation fold into one digest, which is the one
// the search gave before its edge pruning (changed since when the bridged differences' clean-up
// was kept to the bridge, and when spikes of no width, which a few of the rounded pairs have,
// were taken off first); the combs and detailed stars are also held against Clipper.
TEST_F(SetOperationsProperty, ResultsRepeatBitForBit) {
  uint64_t digest = 14695981039346656037ull;
  for_family_pairs(26301, 300, [&](const Family &, const Outline &a, const Outline &b, int32_t) {
    digest = fold_pair(digest, a, b);
  });
  std::mt19937 rng(26311);
  for (int32_t nPairs = 0; nPairs < 2000;) {
    Outline a, b;
    interlocking_combs(rng, &a, &b);
    if (!acceptable_input(a) || !acceptable_input(b)) continue;
    nPairs++;
    digest = fold_pair(digest, a, b);
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      check_pair(a, b, op, "combs pair " + std::to_string(nPairs) + " " + kOpNames[op]);
    }
    if (HasFailure()) break;
  }
  std::uniform_int_distribution<int32_t> vertices(60, 400);
  std::uniform_real_distribution<double> offset(-6.0, 6.0);
  for (int32_t nPairs = 0; nPairs < 40 && !HasFailure(); nPairs++) {
    const Outline a = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
    const Outline b =
        setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, vertices(rng));
    digest = fold_pair(digest, a, b);
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      check_pair(a, b, op, "detailed stars pair " + std::to_string(nPairs) + " " + kOpNames[op]);
    }
  }
  EXPECT_EQ(digest, 0x4ef031a0e051acd1ull) << std::hex << "digest 0x" << digest;
}

// Pairs that were once handed out wrong with success: each now gives the right area or 99.
TEST_F(SetOperationsProperty, ReproducersGiveTheRightAreaOrFail) {
  const Outline quad = {58.270816220144503, 45.655117602749179, 53.638156839591751,
                        47.98438500733004,  58.665495482889085, 42.526486588621239,
                        45.347207974747015, 53.560617969249002};
  const Outline square = {0, 0, 0, 10, 10, 10, 10, 0};
  const Outline aBridge = {5, -5, 4, -4, 6, -7, -9, -5, -10, 4, -2, 4, -4, 10};
  const Outline bBridge = {0, 0, -2, 3, -1, 3};
  const Outline sliver = {-1, 5, -1, 5.000001, 11, 5.000001, 11, 5};
  struct Case {
    const char *zWhat;
    Outline a, b;
  } const aCases[] = {
      {"quadrilateral and its copy moved by 6e-7", quad, moved(quad, -2.03e-7, -6.18e-7)},
      {"square and its copy turned by 1e-6", square, turned(square, 0, 0, 1e-6)},
      {"square and its copy turned by 1e-6 about its centre", square,
       turned(square, 5, 5, 1e-6)},
      {"outline and a hole whose extreme vertex anchors the bridge", aBridge, bBridge},
      {"square and a sliver across it", square, sliver},
  };
  for (const Case &c : aCases) {
    ASSERT_TRUE(acceptable_input(c.a) && acceptable_input(c.b)) << c.zWhat;
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      check_pair(c.a, c.b, op, std::string(c.zWhat) + " " + kOpNames[op]);
    }
  }
}

// A spike of one outline that reaches across the other by less than the search tolerance
// crosses it twice within that tolerance: once where the search records the point and once on
// the way back, which the point takes for its own. Every operation must succeed with the right
// area, not fail after three shifted retries.
TEST_F(SetOperationsProperty, SpikesReachingAcrossByLessThanTheToleranceSucceed) {
  const Outline square = {0, 0, 0, 10, 10, 10, 10, 0};
  const Outline needle = {4.999, -1, 5, 10.000003, 5, -1};
  const Outline wide = {4.99, -1, 5, 10.000003, 5, -1};
  const Outline tilted = {4.999, -1, 5.2, 10.000003, 5.2003, -1};
  // Two of the 600-vertex star pairs of the set operation benchmark, which hit such spikes.
  std::vector<std::pair<Outline, Outline>> stars;
  std::mt19937 rng(2600 + 600);
  std::uniform_real_distribution<double> offset(-6.0, 6.0);
  for (int32_t p = 0; p <= 25; p++) {
    Outline a = setops::random_star(rng, 50, 50, 4, 12, 600);
    Outline b = setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, 600);
    if (p == 4 || p == 25) stars.push_back({a, b});
  }
  struct Case {
    const char *zWhat;
    Outline a, b;
  } const aCases[] = {
      {"square and a needle whose tip pokes out by 3e-6", square, needle},
      {"the same needle listed from its tip", square, {5, 10.000003, 5, -1, 4.999, -1}},
      {"a wider needle", square, wide},
      {"a tilted needle", square, tilted},
      {"the needle as A", needle, square},
      {"600-vertex stars, pair 4", stars[0].first, stars[0].second},
      {"600-vertex stars, pair 25", stars[1].first, stars[1].second},
  };
  for (const Case &c : aCases) {
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      EXPECT_TRUE(check_pair(c.a, c.b, op, std::string(c.zWhat) + " " + kOpNames[op]))
          << c.zWhat << " " << kOpNames[op] << " failed";
    }
  }
}

// The shortest distance between the outlines of A and B: every vertex of each against every
// edge of the other.
double outline_gap(const Outline &a, const Outline &b) {
  double gap = INFINITY;
  auto pass = [&gap](const Outline &p, const Outline &q) {
    const int32_t nQ = count_of(q);
    for (size_t v = 0; v < p.size(); v += 2) {
      for (int32_t e = 0; e < nQ; e++) {
        const double *q0 = &q[2 * e], *q1 = &q[2 * ((e + 1) % nQ)];
        const double dx = q1[0] - q0[0], dy = q1[1] - q0[1];
        double t = ((p[v] - q0[0]) * dx + (p[v + 1] - q0[1]) * dy) / (dx * dx + dy * dy);
        t = fmin(1.0, fmax(0.0, t));
        gap = fmin(gap, hypot(p[v] - q0[0] - t * dx, p[v + 1] - q0[1] - t * dy));
      }
    }
  };
  pass(a, b);
  pass(b, a);
  return gap;
}

// B inside A at gaps from 0.002 to 3: B a copy of A shrunk towards the centre A is star-shaped
// around, or a small star placed near A's outline. The bridged difference has Clipper's A - B
// less at most the bridge band, which is no wider than 1.0 along the connection of the two
// outlines (counted 0.01 long at least): the clean-up after the join must not cut away corners
// of A or B elsewhere. Before, about one in sixteen lost more, up to several times the band.
TEST_F(SetOperationsProperty, BridgedDifferencesLoseNoMoreThanTheBand) {
  std::mt19937 rng(26301);
  std::uniform_int_distribution<int32_t> vertices(3, 30), coin(0, 1);
  std::uniform_real_distribution<double> exponent(-2.7, 0.5), unit(0.0, 1.0);
  int32_t nPairs = 0, nFailed = 0, nOver = 0, nTouching = 0;
  while (nPairs < 2000) {
    Outline a = setops::random_star(rng, 50, 50, 4, 12, vertices(rng)), b;
    const double want_gap = pow(10.0, exponent(rng));
    if (coin(rng)) {
      // Shrunk about the centre by the factor that leaves about the wanted gap.
      const double s = 1.0 - want_gap / 4.0;
      for (size_t i = 0; i < a.size(); i += 2) {
        b.push_back(50 + s * (a[i] - 50));
        b.push_back(50 + s * (a[i + 1] - 50));
      }
    } else {
      // A small star on the way from the centre to one of A's vertices.
      const int32_t v = (int32_t)(unit(rng) * count_of(a)) % count_of(a);
      const double r = 0.5 + 2.0 * unit(rng), f = 0.4 + 0.55 * unit(rng);
      b = setops::random_star(rng, 50 + f * (a[2 * v] - 50), 50 + f * (a[2 * v + 1] - 50),
                              0.5 * r, r, vertices(rng));
    }
    if (!acceptable_input(a) || !acceptable_input(b)) continue;
    const double gap = outline_gap(a, b);
    // Strictly inside and apart: Clipper's difference is A's area less B's.
    const double want = setops::clipper_area(a, b, BOOLEAN_DIFFERENCE);
    if (!(gap > 1e-3) || fabs(want - (area_of(a) - area_of(b))) > tolerance(a, b)) continue;
    nPairs++;
    const std::string what = "pair " + std::to_string(nPairs);
    SetResult r;
    run(a, b, BOOLEAN_DIFFERENCE, &r);
    if (r.rc != 0) {
      EXPECT_EQ(r.rc, 99) << what;
      nFailed++;
      continue;
    }
    // Outlines this close may meet within the search's tolerance: not a bridged difference.
    if (r.relation != POLYGON_RELATION_B_IN_A) {
      nTouching++;
      continue;
    }
    // One outline, or none where the band may take all that is left.
    ASSERT_LE(r.number, 1) << what;
    const double area = r.number == 1 ? r.aAreas[0] : 0.0;
    if (r.number == 1) {
      EXPECT_FALSE(crosses_itself(r.aPolygons[0], r.aCounts[0])) << what;
    }
    const double tol = tolerance(a, b);
    EXPECT_LE(area, want + tol) << what;
    if (area < want - fmax(gap, 0.01) - tol && nOver++ == 0) {
      ADD_FAILURE() << what << ": gap " << gap << ", lost " << want - area << " of " << want;
    }
    if (HasFatalFailure()) break;
  }
  EXPECT_EQ(nOver, 0) << "pairs that lost more than the band";
  // Rings narrower than the narrowest band (0.01) may fail.
  EXPECT_LE(nFailed, 40);
  EXPECT_LE(nTouching, 20);
  printf("[          ] %d B-inside-A pairs: %d failed with 99, %d taken as touching, %d lost more "
         "than the band\n", nPairs, nFailed, nTouching, nOver);
}

// Outlines with spikes of no width (out along a line and straight back, the base point
// repeated or not): the spike bounds no area, so every operation gives what it gives for the
// outline without it, and Clipper's area (a bridged difference less at most its band). Spikes
// inside A, touching A's outline, crossing it and reaching out of A, on B and on A. Before, a
// square with a spike to A's edge failed, and one whose spike crossed A's outline was taken for
// a hole inside A (the difference short of Clipper's by the band of a bridge along the spike).
TEST_F(SetOperationsProperty, SpikesOfNoWidthChangeNoResult) {
  const Outline square = {0, 0, 0, 10, 10, 10, 10, 0};
  const Outline hole = {3, 3, 3, 7, 7, 7, 7, 3}, corner = {6, 6, 6, 12, 12, 12, 12, 6};
  struct Case {
    const char *zWhat;
    Outline a, b, plainA, plainB;
  } const aCases[] = {
      {"hole with a spike to A's edge", square, {3, 3, 3, 5, 0, 5, 3, 5, 3, 7, 7, 7, 7, 3},
       square, hole},
      {"hole with a spike across A's edge", square, {3, 3, 3, 5, -1, 5, 3, 5, 3, 7, 7, 7, 7, 3},
       square, hole},
      {"hole with a spike inside A", square, {3, 3, 3, 5, 1, 5, 3, 5, 3, 7, 7, 7, 7, 3}, square,
       hole},
      {"hole with a spike from its corner", square, {3, 3, 1, 1, 3, 3, 3, 7, 7, 7, 7, 3}, square,
       hole},
      {"hole with a spike out through A's top", square,
       {3, 3, 3, 7, 5, 7, 5, 12, 5, 7, 7, 7, 7, 3}, square, hole},
      {"hole with a spike whose base is not repeated", square,
       {3, 3, 3, 5, 0, 5, 3, 5.000000000001, 3, 7, 7, 7, 7, 3}, square, hole},
      {"crossing square with a spike into A", square,
       {6, 6, 6, 8, 2, 8, 6, 8, 6, 12, 12, 12, 12, 6}, square, corner},
      {"A with a spike into the hole", {0, 0, 0, 10, 10, 10, 10, 5, 5, 5, 10, 5, 10, 0}, hole,
       square, hole},
  };
  for (const Case &c : aCases) {
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      const std::string what = std::string(c.zWhat) + " " + kOpNames[op];
      SetResult r, plain;
      run(c.a, c.b, op, &r);
      run(c.plainA, c.plainB, op, &plain);
      ASSERT_EQ(plain.rc, 0) << what;
      EXPECT_EQ(r.rc, 0) << what;
      EXPECT_EQ(r.relation, plain.relation) << what;
      ASSERT_EQ(r.number, plain.number) << what;
      const double area = setops::result_area(r.aAreas, r.number, op, r.relation);
      EXPECT_NEAR(area, setops::result_area(plain.aAreas, plain.number, op, plain.relation),
                  1e-9)
          << what;
      check_pair(c.plainA, c.plainB, op, what);
      const double want = setops::clipper_area(c.a, c.b, op);
      if (op == BOOLEAN_DIFFERENCE && r.relation == POLYGON_RELATION_B_IN_A) {
        EXPECT_LE(area, want + 1e-9) << what;
        EXPECT_GE(area, want - fmax(outline_gap(c.plainA, c.plainB), 0.01) - 1e-9) << what;
      } else {
        EXPECT_NEAR(area, want, 1e-9) << what;
      }
    }
  }
}

// The common area of a B inside A is B's area, computed in full or by containment.
TEST_F(SetOperationsProperty, OverlapAreaOfAContainedPolygonIsItsArea) {
  const Outline a = {0, 0, 0, 10, 10, 10, 10, 0}, b = {4, 4, 4, 6, 6, 6, 6, 4};
  for (int32_t force = 0; force < 2; force++) {
    double area = -1.0;
    EXPECT_EQ(polygon_overlap_area(a.data(), -1.0, 4, nullptr, b.data(), -1.0, 4, nullptr, force,
                                   &area, nullptr),
              0);
    EXPECT_NEAR(area, 4.0, 1e-9) << "force " << force;
  }
}

// Coordinates that are not numbers are refused before any work.
TEST_F(SetOperationsProperty, NonFiniteInputIsRefused) {
  const Outline a = {0, 0, 0, 10, 10, 10, 10, 0};
  const Outline aBad[] = {{0, 0, 0, NAN, 10, 10, 10, 0}, {0, 0, 0, 10, INFINITY, 10, 10, 0}};
  for (const Outline &bad : aBad) {
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      SetResult r1, r2;
      run(a, bad, op, &r1);
      run(bad, a, op, &r2);
      EXPECT_EQ(r1.rc, 99);
      EXPECT_EQ(r2.rc, 99);
      EXPECT_EQ(r1.number + r2.number, 0);
    }
  }
}

}  // namespace
