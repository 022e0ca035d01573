// Polygon set operations: difference, intersection and union against the Clipper oracle, the
// decisions without crossings, union holes, the plausibility repair and the common area.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_set_operations_int.h"
#include "error_list_aside.h"
#include "set_operation_fixtures.h"

namespace {

using setops::Outline;
using setops::count_of;

const char *const kOpNames[] = {"difference", "intersection", "union", "difference-no-hole"};

// The outputs of one operation, released when the test is done with them.
struct SetResult {
  double **aPolygons = nullptr;
  double **aAngles = nullptr;
  double *aAreas = nullptr;
  int32_t *aCounts = nullptr;
  int32_t number = 0;
  int32_t relation = -1;
  int32_t rc = -1;
  ~SetResult() { release_polygon_set(&aPolygons, &aAngles, &aAreas, &aCounts, &number); }
  Outline outline(int32_t j) const {
    return Outline(aPolygons[j], aPolygons[j] + 2 * aCounts[j]);
  }
};

class PolygonSetOperations : public ::testing::Test {
 protected:
  void SetUp() override { errors.set_aside(); }
  void TearDown() override { errors.give_back(); }

  // The walk and everything after it, from the crossing lists of two outlines in general
  // position (or from no crossings at all when bNoCrossings is set). areaA, areaB: the area
  // arguments (-1: computed).
  static void run_walk(const Outline &a, const Outline &b, int32_t op, SetResult *pOut,
                       double areaA = -1.0, double areaB = -1.0, bool bNoCrossings = false) {
    IntersectionData data = {};
    if (!bNoCrossings) setops::build_crossings(a, b, &data);
    const UdiCall call = {a.data(), 0, areaA, count_of(a), b.data(), 0, areaB, count_of(b),
                          &pOut->relation, 0, 0, &pOut->aPolygons, &pOut->aAngles,
                          &pOut->aAreas, &pOut->aCounts, &pOut->number, 0, op};
    pOut->rc = udi_from_intersections(&call, &data);
    intersection_data_release(&data);
  }

  static void run_full(const Outline &a, const Outline &b, int32_t op, SetResult *pOut,
                       double areaA = -1.0) {
    pOut->rc = npolygon_udi(a.data(), 0, areaA, count_of(a), b.data(), 0, -1.0, count_of(b),
                            &pOut->relation, 0, 0, &pOut->aPolygons, &pOut->aAngles,
                            &pOut->aAreas, &pOut->aCounts, &pOut->number, 0, op);
  }

  // Every outline handed out is positively oriented with the area reported for it, and has
  // as many inner angles as vertices.
  static void expect_well_formed(const SetResult &r, const char *zWhat) {
    ASSERT_EQ(r.rc, 0) << zWhat;
    for (int32_t j = 0; j < r.number; j++) {
      double area = 0.0;
      polygon_signed_area(r.aPolygons[j], r.aCounts[j], &area);
      EXPECT_GT(r.aAreas[j], 0.0) << zWhat << " outline " << j;
      EXPECT_NEAR(area, r.aAreas[j], 1e-9 * fabs(area) + 1e-12) << zWhat << " outline " << j;
      EXPECT_GE(r.aCounts[j], 3) << zWhat;
      ASSERT_NE(r.aAngles[j], nullptr) << zWhat;
    }
  }

  // The real intersection search is present (while it is provisional it refuses every call).
  static bool search_available() {
    const double a[] = {0, 0, 0, 2, 2, 2, 2, 0};
    const double b[] = {1, 1, 1, 3, 3, 3, 3, 1};
    int32_t k = 0;
    int32_t rc = polygon_intersection_points(a, 4, b, 4, 9, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, &k);
    return rc == 0;
  }

  static int32_t entries_of(const char *zFunction) {
    int32_t n = 0;
    for (int32_t i = 0; i < error_list.count; i++) {
      n += strcmp(error_list.entries[i]->function_name, zFunction) == 0;
    }
    return n;
  }

  ErrorListAside errors;
};

Outline square(double x0, double y0, double side) {
  // Clockwise with y up: the engine's positive orientation.
  return {x0, y0, x0, y0 + side, x0 + side, y0 + side, x0 + side, y0};
}

// Two thousand random pairs of crossing outlines per operation, areas against Clipper.
TEST_F(PolygonSetOperations, CrossingPairsAgreeWithClipper) {
  std::mt19937 rng(1807);
  std::uniform_real_distribution<double> offset(-6.0, 6.0);
  std::uniform_int_distribution<int32_t> vertices(3, 24);
  int32_t nPairs = 0;
  while (nPairs < 2000) {
    Outline a = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
    Outline b = setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, vertices(rng));
    IntersectionData data = {};
    setops::build_crossings(a, b, &data);
    const int32_t k = data.k;
    intersection_data_release(&data);
    if (k < 2) continue;  // the walk needs crossing outlines; containment is tested below
    nPairs++;
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      SetResult r;
      run_walk(a, b, op, &r);
      std::string what = std::string(kOpNames[op]) + " pair " + std::to_string(nPairs);
      expect_well_formed(r, what.c_str());
      EXPECT_EQ(r.relation, POLYGON_RELATION_CROSSING) << what;
      const double want = setops::clipper_area(a, b, op);
      EXPECT_NEAR(setops::result_area(r.aAreas, r.number, op), want, 1e-6 * fmax(want, 1.0))
          << what;
      if (op == BOOLEAN_UNION) {
        for (int32_t j = 1; j < r.number; j++) EXPECT_LT(r.aAreas[j], r.aAreas[0]) << what;
      }
    }
    if (HasFailure()) break;
  }
  EXPECT_EQ(error_list.count, 0) << "valid input must not write error entries";
}

// Two squares overlapping in a corner: every crossing starts a walk, the copies are dropped.
TEST_F(PolygonSetOperations, CornerOverlapGivesOneOutlinePerOperation) {
  const Outline a = square(0, 0, 10), b = square(5, 5, 10);
  struct Case {
    int32_t op;
    double area;
    int32_t nVertices;
  } const aCases[] = {{BOOLEAN_DIFFERENCE, 75, 6}, {BOOLEAN_INTERSECTION, 25, 4},
                      {BOOLEAN_UNION, 175, 8}, {BOOLEAN_DIFFERENCE_NO_HOLE, 75, 6}};
  for (const Case &c : aCases) {
    SetResult r;
    run_walk(a, b, c.op, &r);
    expect_well_formed(r, kOpNames[c.op]);
    EXPECT_EQ(r.relation, POLYGON_RELATION_CROSSING);
    ASSERT_EQ(r.number, 1) << kOpNames[c.op];
    EXPECT_NEAR(r.aAreas[0], c.area, 1e-9) << kOpNames[c.op];
    EXPECT_EQ(r.aCounts[0], c.nVertices) << kOpNames[c.op];
  }
}

// A U closed by a bar: the union has an outer outline and a hole, the hole second, turned
// positive; the net area is the outer minus the hole.
TEST_F(PolygonSetOperations, UnionHoleFollowsTheOuterOutline) {
  const Outline u = {0, 0, 0, 30, 10, 30, 10, 10, 20, 10, 20, 30, 30, 30, 30, 0};
  const Outline bar = {-5, 20, -5, 25, 35, 25, 35, 20};
  for (int32_t bSwap = 0; bSwap < 2; bSwap++) {
    SetResult r;
    run_walk(bSwap ? bar : u, bSwap ? u : bar, BOOLEAN_UNION, &r);
    expect_well_formed(r, bSwap ? "bar with U" : "U with bar");
    ASSERT_EQ(r.number, 2);
    EXPECT_NEAR(r.aAreas[0], 900.0, 1e-9);
    EXPECT_NEAR(r.aAreas[1], 100.0, 1e-9);
    EXPECT_NEAR(setops::result_area(r.aAreas, r.number, BOOLEAN_UNION),
                setops::clipper_area(u, bar, BOOLEAN_UNION), 1e-6);
    // The hole is the square between the arms, below the bar.
    for (int32_t i = 0; i < r.aCounts[1]; i++) {
      EXPECT_GE(r.aPolygons[1][2 * i], 10.0 - 1e-9);
      EXPECT_LE(r.aPolygons[1][2 * i], 20.0 + 1e-9);
      EXPECT_LE(r.aPolygons[1][2 * i + 1], 20.0 + 1e-9);
    }
  }
}

// Outlines that do not cross: the result follows from containment; disjoint polygons give
// A for a difference, nothing for an intersection and both polygons for a union.
TEST_F(PolygonSetOperations, NonCrossingPairsDecideByContainment) {
  const Outline a = square(0, 0, 10);
  const Outline far = square(20, 0, 4), inner = square(3, 3, 4), outer = square(-5, -5, 20);
  enum { NONE = 0, COPY_A = 1, COPY_B = 2, COPY_A_B = 3 };
  struct Case {
    const Outline *pB;
    int32_t op;
    int32_t relation;
    int32_t result;
  } const aCases[] = {
      {&far, BOOLEAN_DIFFERENCE, POLYGON_RELATION_DISJOINT, COPY_A},
      {&far, BOOLEAN_DIFFERENCE_NO_HOLE, POLYGON_RELATION_DISJOINT, COPY_A},
      {&far, BOOLEAN_INTERSECTION, POLYGON_RELATION_DISJOINT, NONE},
      {&far, BOOLEAN_UNION, POLYGON_RELATION_DISJOINT, COPY_A_B},
      {&inner, BOOLEAN_DIFFERENCE_NO_HOLE, POLYGON_RELATION_B_IN_A, NONE},
      {&inner, BOOLEAN_INTERSECTION, POLYGON_RELATION_B_IN_A, COPY_B},
      {&inner, BOOLEAN_UNION, POLYGON_RELATION_B_IN_A, COPY_A},
      {&outer, BOOLEAN_DIFFERENCE, POLYGON_RELATION_A_IN_B, NONE},
      {&outer, BOOLEAN_DIFFERENCE_NO_HOLE, POLYGON_RELATION_A_IN_B, NONE},
      {&outer, BOOLEAN_INTERSECTION, POLYGON_RELATION_A_IN_B, COPY_A},
      {&outer, BOOLEAN_UNION, POLYGON_RELATION_A_IN_B, COPY_B},
  };
  for (const Case &c : aCases) {
    SetResult r;
    run_walk(a, *c.pB, c.op, &r, -1.0, -1.0, true);
    std::string what = std::string(kOpNames[c.op]) + " relation " + std::to_string(c.relation);
    expect_well_formed(r, what.c_str());
    EXPECT_EQ(r.relation, c.relation) << what;
    std::vector<const Outline *> want;
    if (c.result & COPY_A) want.push_back(&a);
    if (c.result & COPY_B) want.push_back(c.pB);
    ASSERT_EQ(r.number, (int32_t)want.size()) << what;
    for (int32_t j = 0; j < r.number; j++) EXPECT_EQ(r.outline(j), *want[j]) << what;
  }
}

// A caller's area that the result cannot have makes the result implausible: the operation is
// repeated with B moved, and when that fails too the message goes to the error list and no
// result is handed out.
TEST_F(PolygonSetOperations, ImplausibleResultIsRetriedThenReported) {
  const Outline a = square(0, 0, 10), b = square(5, 5, 10);
  // A corner that is not a number: the walk still runs through it (it is far from the
  // crossings), and the outline built through it has no area.
  const Outline aBroken = {NAN, NAN, 0, 10, 10, 10, 10, 0};
  // The inner angles of the outline built through it refuse the corner first.
  struct Case {
    const Outline *pA;
    int32_t op;
    double areaA, areaB;
    const char *zText;
    const char *zFunction = "npolygon_udi";
  } const aCases[] = {
      {&aBroken, BOOLEAN_DIFFERENCE, -1.0, -1.0, "Polygon entartet, NaN aufgetreten.",
       "inner_angles"},
      {&a, BOOLEAN_DIFFERENCE, 50.0, -1.0,
       "(DIFFERENCE): Flaechensumme der Restumrisse (75.000) groesser als Flaeche von Umriss1 "
       "(50.000)."},
      {&a, BOOLEAN_INTERSECTION, -1.0, 20.0,
       "(INTERSECTION): Flaechensumme der Restumrisse (25.000) groesser als "
       "min(Flaeche1,Flaeche2) (20.000)."},
      {&a, BOOLEAN_UNION, 400.0, -1.0,
       "(UNION): Flaechensumme Restumrisse (175.000) groesser (Flaeche1+Flaeche2) (500.000) "
       "oder kleiner max(Flaeche1,Flaeche2) (400.000)."},
      {&a, BOOLEAN_UNION, 50.0, 50.0,
       "(UNION): Flaechensumme Restumrisse (175.000) groesser (Flaeche1+Flaeche2) (100.000) "
       "oder kleiner max(Flaeche1,Flaeche2) (50.000)."},
  };
  for (const Case &c : aCases) {
    SetResult r;
    run_walk(*c.pA, b, c.op, &r, c.areaA, c.areaB);
    EXPECT_EQ(r.rc, 99) << c.zText;
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.aPolygons, nullptr);
    EXPECT_EQ(r.aAreas, nullptr);
    EXPECT_EQ(r.aCounts, nullptr);
    ASSERT_GT(error_list.count, 0);
    const NestErrorEntry *pLast = error_list.entries[error_list.count - 1];
    EXPECT_STREQ(pLast->function_name, c.zFunction);
    EXPECT_STREQ(pLast->text, c.zText);
  }
}

// The common area when one polygon holds the other or they are apart.
TEST_F(PolygonSetOperations, OverlapAreaByContainment) {
  const Outline a = square(0, 0, 10);
  struct Case {
    Outline b;
    double area;
    int32_t code;
  } const aCases[] = {
      {square(-5, -5, 20), 100.0, OVERLAP_A_IN_B},
      {square(2, 2, 3), 9.0, OVERLAP_B_IN_A},
      {square(30, 30, 3), 0.0, OVERLAP_DISJOINT},
  };
  for (const Case &c : aCases) {
    double area = -1.0;
    int32_t code = -1;
    EXPECT_EQ(polygon_overlap_area(a.data(), -1.0, 4, nullptr, c.b.data(), -1.0, 4, nullptr, 0,
                                   &area, &code),
              0);
    EXPECT_EQ(code, c.code);
    EXPECT_NEAR(area, c.area, 1e-9) << c.code;
  }
}

// ---- Through the intersection search: these run once the search is built. ----

// Degenerate pairs whose meetings are touches, shared edges and collinear overlaps.
TEST_F(PolygonSetOperations, DegeneratePairsAgreeWithClipper) {
  if (!search_available()) GTEST_SKIP() << "the intersection search is provisional";
  const Outline a = square(0, 0, 10);
  const std::vector<Outline> aB = {
      square(10, 0, 10),                     // shared edge, from outside
      square(10, 3, 4),                      // part of an edge shared
      square(10, 10, 5),                     // touching vertices
      {10, 5, 15, 8, 15, 2},                 // a vertex on an edge
      square(5, 0, 10),                      // collinear overlap of two edges
      square(0, 0, 10),                      // identical
      square(0, 0, 5),                       // inside, touching in a corner
      {0, 2, 0, 8, 6, 8, 6, 2},              // inside, sharing an edge stretch
      {-2, 4, -2, 6, 12, 6, 12, 4},          // a bar through A
      square(2, 2, 6),                       // a hole: B strictly inside A
  };
  for (size_t i = 0; i < aB.size(); i++) {
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      SetResult r;
      run_full(a, aB[i], op, &r);
      std::string what = std::string(kOpNames[op]) + " case " + std::to_string(i);
      expect_well_formed(r, what.c_str());
      const double want = setops::clipper_area(a, aB[i], op);
      // A bridged hole loses at most a band 1.0 wide along the shortest connection.
      const double slack = (i == aB.size() - 1 && op == BOOLEAN_DIFFERENCE) ? 2.0 + 1e-6
                                                                            : 1e-6 * fmax(want, 1.0);
      EXPECT_NEAR(setops::result_area(r.aAreas, r.number, op, r.relation), want, slack) << what;
    }
  }
}

// An outline of three points on one line is nothing but a spike of no width; the clean-up
// cannot take it off (it keeps three points), so the operation goes on with it as it stands,
// once: cleaning it again and again ran the stack out in a long nesting run. Either way round,
// every operation ends, and what it hands out covers no more than the square does.
TEST_F(PolygonSetOperations, AnOutlineThatIsOneSpikeEndsTheOperation) {
  const Outline square10 = square(0, 0, 10);
  const std::vector<Outline> aSpikes = {
      {2, 5, 8, 5, 5, 5},   // out along a line and halfway back, across the square
      {-5, 5, 5, 5, 0, 5},  // from outside into the square
      {2, 2, 8, 8, 4, 4},   // on a diagonal
  };
  for (size_t i = 0; i < aSpikes.size(); i++) {
    for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
      for (int32_t swap = 0; swap < 2; swap++) {
        SetResult r;
        run_full(swap ? square10 : aSpikes[i], swap ? aSpikes[i] : square10, op, &r);
        std::string what = std::string(kOpNames[op]) + " spike " + std::to_string(i) +
                           (swap ? " second" : " first");
        EXPECT_TRUE(r.rc == 0 || r.rc == 99) << what << " rc " << r.rc;
        double sum = 0.0;
        for (int32_t j = 0; r.rc == 0 && j < r.number; j++) sum += r.aAreas[j];
        EXPECT_LE(sum, 100.0 + 1e-6) << what;
      }
    }
  }
}

TEST_F(PolygonSetOperations, RepairMakesAtMostThreeRetries) {
  if (!search_available()) GTEST_SKIP() << "the intersection search is provisional";
  SetResult r;
  run_full(square(0, 0, 10), square(5, 5, 10), BOOLEAN_DIFFERENCE, &r, 50.0);
  EXPECT_EQ(r.rc, 99);
  EXPECT_EQ(r.number, 0);
  // Each level whose retry failed writes its message: the first attempt and three retries,
  // the last of which is refused before it computes anything.
  EXPECT_EQ(entries_of("npolygon_udi"), 3);
}

TEST_F(PolygonSetOperations, OverlapAreaOfCrossingOutlines) {
  if (!search_available()) GTEST_SKIP() << "the intersection search is provisional";
  double area = -1.0;
  int32_t code = -1;
  const Outline a = square(0, 0, 10), b = square(5, 5, 10);
  for (int32_t force = 0; force < 2; force++) {
    EXPECT_EQ(polygon_overlap_area(a.data(), -1.0, 4, nullptr, b.data(), -1.0, 4, nullptr, force,
                                   &area, &code),
              0);
    EXPECT_EQ(code, OVERLAP_COMPUTED);
    EXPECT_NEAR(area, 25.0, 1e-9);
  }
}

}  // namespace
