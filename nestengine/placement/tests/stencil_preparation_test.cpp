// The preparation of a request's stencils (left/right variants, overlaps, folds), the marker's
// lengths and yield, and the transfer of the final placement into the caller's arrays.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/stencil_preparation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using valfix::Finding;
using valfix::rect;
using valfix::square;

std::vector<Finding> g_findings;
int32_t collect(NestErrorDetails *pDetails) {
  g_findings.push_back(valfix::finding_of(pDetails));
  return 0;
}

class Preparation : public ::testing::Test {
 protected:
  void TearDown() override {
    plaz_free_record_one();
    free_engine_data();
    layer_type = 0;
    surface_pattern = 0;
    g_reference_length = -1.0;
    g_length_max_of_layers = 1;
    g_surface_box = SurfaceBox{};
  }
  // n unit squares validated into the stencil table (no reduction), findings cleared.
  void validate(valfix::Request &r) {
    nest_request_number++;
    ASSERT_EQ(valfix::validate_directly(r, collect, 0), VALIDATION_OK);
    g_findings.clear();
    g_surface_box = SurfaceBox{0.0, 0.0, 20000.0, r.surface_width, 20000.0 * r.surface_width};
  }
  static void set_groups(int32_t s, std::vector<std::vector<int32_t>> groups) {
    StencilRec *p = &stencil_table[s];
    p->variant_role = 1;
    p->variant_groups =
        (StencilVariantGroup *)ne_calloc(groups.size(), sizeof(StencilVariantGroup));
    p->variant_group_count = (int32_t)groups.size();
    for (size_t g = 0; g < groups.size(); g++) {
      StencilVariantGroup *pg = &p->variant_groups[g];
      pg->members = (int32_t *)ne_malloc(groups[g].size() * sizeof(int32_t));
      pg->member_count = (int32_t)groups[g].size();
      pg->group_index = (int32_t)g;
      for (size_t m = 0; m < groups[g].size(); m++) {
        pg->members[m] = groups[g][m];
        stencil_table[groups[g][m]].variant_role = 2;
      }
    }
  }
  static void pair(int32_t left, int32_t right) {
    stencil_table[left].lr_role = 1;
    stencil_table[left].lr_partner = right;
    stencil_table[right].lr_role = 2;
    stencil_table[right].lr_partner = left;
  }
  static void fold(int32_t s, int32_t where, double y, int32_t when) {
    stencil_table[s].fold = (StencilFold *)ne_malloc(sizeof(StencilFold));
    *stencil_table[s].fold = StencilFold{where, y, when};
  }
};

// Three left/right pairs: the first differs in its group count, the second in the members of
// its second group, the third has a member without its partner. Every one is found, though the
// first problem came before.
TEST_F(Preparation, EveryLeftRightVariantGroupIsCheckedAndTheWorstSeverityWins) {
  valfix::Request r(18);
  r.layer_type = 1;
  validate(r);
  pair(1, 2);
  pair(3, 4);
  pair(5, 6);
  set_groups(1, {{3}, {5}});
  set_groups(2, {{4}, {6}, {7}});
  pair(10, 11);
  pair(12, 14);
  pair(8, 9);
  set_groups(8, {{10}, {12, 13}});
  set_groups(9, {{11}, {14}});
  stencil_table[17].lr_role = 1;  // stands for 15's member, but names no partner
  stencil_table[18].lr_role = 2;
  stencil_table[18].lr_partner = 17;
  pair(15, 16);
  set_groups(15, {{17}});
  set_groups(16, {{18}});

  EXPECT_EQ(prepare_stencils(), PREPARATION_FAILED);
  std::vector<Finding> want = {{22, 5, "0 1"}, {23, 5, "7 8 2"}, {24, 9, "14 15"},
                               {24, 9, "15 14"}};
  EXPECT_EQ(g_findings, want);
  EXPECT_EQ(stencil_table[1].variant_group_count, 2);
  EXPECT_EQ(stencil_table[2].variant_group_count, 2);
  EXPECT_EQ(stencil_table[8].variant_groups[1].member_count, 1);
  EXPECT_EQ(stencil_table[9].variant_groups[1].member_count, 1);
}

// Repairs alone let the request run; an overlapping left/right stencil fails it; on open
// fabric none of these checks runs.
TEST_F(Preparation, SeveritiesOfTheLeftRightChecksByLayerType) {
  struct Case {
    int32_t layer;
    bool overlap;
    int32_t severity;
    std::vector<Finding> findings;
  } aCases[] = {
      {1, false, PREPARATION_REPAIRED, {{22, 5, "0 1"}}},
      {2, true, PREPARATION_FAILED, {{22, 5, "0 1"}, {25, 9, "1"}}},
      {0, true, PREPARATION_CLEAN, {}},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.layer);
    valfix::Request r(8);
    r.layer_type = c.layer;
    validate(r);
    pair(1, 2);
    pair(3, 4);
    set_groups(1, {{3}});
    set_groups(2, {{4}, {5}});
    if (c.overlap) {
      stencil_table[2].overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
      stencil_table[2].overlap_partners[0] = 6;
      stencil_table[2].overlap_count = 1;
      stencil_table[3].overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
      stencil_table[3].overlap_partners[0] = 7;
      stencil_table[3].overlap_count = 1;
    }
    EXPECT_EQ(prepare_stencils(), c.severity);
    EXPECT_EQ(g_findings, c.findings);
    EXPECT_EQ(stencil_table[2].variant_group_count, c.layer == 0 ? 2 : 1);
    free_engine_data();
  }
}

// Folds a folded marker cannot honour are dropped with their finding; a fold that fits stays;
// other layer types keep every fold.
TEST_F(Preparation, FoldsThatCannotBeHonouredAreDroppedOnFoldedFabric) {
  for (int32_t layer : {1, 2}) {
    SCOPED_TRACE(layer);
    valfix::Request r;
    r.add(square(0, 0, 1), 360.0);                   // 1: always symmetrical pair member
    r.add(square(5, 0, 1), 360.0);                   // 2
    r.add(rect(10, 0, 2, 3), 90.0);                  // 3: may turn
    r.add(rect(20, 10, 2, 3), 360.0);                // 4: y range [10, 13], fold outside
    r.add(rect(30, 10, 2, 3), 360.0);                // 5: fold inside
    r.layer_type = layer;
    validate(r);
    pair(1, 2);
    stencil_table[1].lr_always_symmetrical = 1;
    fold(1, 1, 0.5, 1);
    fold(3, 1, 1.0, 2);
    fold(4, 1, 20.0, 1);
    fold(5, 1, 11.0, 2);
    if (layer == 1) {
      EXPECT_EQ(prepare_stencils(), PREPARATION_REPAIRED);
      std::vector<Finding> want = {{26, 5, "0"}, {27, 5, "2"}, {28, 5, "3 20 10 13"}};
      EXPECT_EQ(g_findings, want);
      EXPECT_EQ(stencil_table[1].fold, nullptr);
      EXPECT_EQ(stencil_table[3].fold, nullptr);
      EXPECT_EQ(stencil_table[4].fold, nullptr);
    } else {
      EXPECT_EQ(prepare_stencils(), PREPARATION_CLEAN);
      EXPECT_TRUE(g_findings.empty());
    }
    EXPECT_NE(stencil_table[5].fold, nullptr);
    free_engine_data();
  }
}

// Only the pair rule drops a constraint: severity 1.
TEST_F(Preparation, ASymmetricalPairFoldAloneIsADroppedConstraint) {
  valfix::Request r(2);
  r.layer_type = 1;
  validate(r);
  pair(1, 2);
  stencil_table[2].lr_always_symmetrical = 1;
  fold(2, 0, 0.5, 0);
  EXPECT_EQ(prepare_stencils(), PREPARATION_DROPPED);
  EXPECT_EQ(stencil_table[2].fold, nullptr);
}

// Two stencils tied by two relations each whose second point of stencil 1 is moved by dx: off
// the repeat, the pattern constraints contradict each other and the request cannot be placed.
TEST_F(Preparation, ContradictingPatternConstraintsFailTheRequest) {
  for (double dx : {4.0, 2.0}) {
    valfix::Request r(2);
    validate(r);
    surface_pattern = 2;
    g_rapport_x = 4.0;
    g_rapport_y = 6.0;
    auto relate = [](int32_t k, int32_t partner, double x2) {
      StencilRec *s = &stencil_table[k];
      s->ref_x = s->ref_y = 0.0;
      s->relations = (StencilRelation *)ne_calloc(2, sizeof(StencilRelation));
      s->relation_count = 2;
      for (int32_t i = 0; i < 2; i++)
        s->relations[i] = StencilRelation{8, nullptr, partner, 0, i, i ? x2 : 1.0 * k, 1.0 * k,
                                          0.0, -1, 0.0, 1};
    };
    relate(1, 2, 1.0 + dx);
    relate(2, 1, 2.0);
    EXPECT_EQ(prepare_stencils(), dx == 4.0 ? PREPARATION_CLEAN : PREPARATION_FAILED) << dx;
    EXPECT_EQ(g_findings.size(), dx == 4.0 ? 0u : 1u);
    surface_pattern = 0;
    g_rapport_x = g_rapport_y = 0.0;
    free_engine_data();
  }
}

TEST(MarkerYield, LengthsAreCountedByLayerTypeAndLengthOption) {
  struct Case {
    int32_t layer, longer;
    double l1, l2, area, width, yield;
  } aCases[] = {
      {0, 1, 1000, 0, 120000, 150, 80.0},
      {1, 0, 1000, 7, 120000, 150, 80.0},
      {2, 1, 800, 1000, 240000, 300, 80.0},
      {2, 0, 800, 1000, 270000, 300, 100.0},
      {0, 1, 0, 0, 0, 150, 0.0},  // nothing placed: 0, not NaN
      {0, 1, -1e99, 0, 50, 150, 0.0},
  };
  for (const Case &c : aCases) {
    layer_type = c.layer;
    g_length_max_of_layers = c.longer;
    double y = -1.0;
    EXPECT_EQ(marker_yield(c.l1, c.l2, c.area, c.width, &y), 0);
    EXPECT_NEAR(y, c.yield, 1e-9) << c.layer << " " << c.l1 << " " << c.l2;
  }
  layer_type = 0;
  g_length_max_of_layers = 1;
}

// A 1000 x 120 stencil on a 150 wide surface; a small square that mode 1 counts unplaced.
TEST_F(Preparation, PlacementYieldCountsPlacedAreaAgainstTheUsedFabricLessObstacles) {
  struct Case {
    std::vector<std::vector<double>> holes;
    int32_t mode;
    double yield;
  } aCases[] = {
      {{}, YIELD_PLACED, 80.0},
      {{}, YIELD_ALL, 100.0 * 120100.0 / 150000.0},
      {{rect(100, 130, 10, 10)}, YIELD_PLACED, 100.0 * 120000.0 / 149900.0},
      // straddles the end: only its 100 x 10 before it counts
      {{rect(900, 130, 200, 10)}, YIELD_PLACED, 100.0 * 120000.0 / 149000.0},
      {{rect(1100, 130, 10, 10)}, YIELD_PLACED, 80.0},
  };
  for (const Case &c : aCases) {
    valfix::Request r;
    r.add(rect(0, 0, 1000, 120), 360.0);
    r.add(square(0, 0, 10), 360.0);
    r.aHoles = c.holes;
    validate(r);
    PlacementRec plaz{};
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
    ASSERT_EQ(plaz.count, 2);
    plaz.placed[1] = 1;
    double aPos[6] = {0, 0, 0, 0, 5000, 0};
    double y = -1.0;
    placement_yield(&plaz, nullptr, aPos, nullptr, nullptr, c.mode, &y);
    EXPECT_NEAR(y, c.yield, 1e-9) << c.mode << " " << c.holes.size();
    plaz.placed[1] = 0;
    placement_yield(&plaz, nullptr, aPos, nullptr, nullptr, YIELD_PLACED, &y);
    EXPECT_EQ(y, 0.0);
    plaz_free(&plaz);
    free_engine_data();
  }
}

TEST_F(Preparation, VariantPartsShareTheAreaOfTheBaseTheyReplace) {
  valfix::Request r;
  r.add(rect(0, 0, 30, 10), 360.0);   // 1: base, 300
  r.add(rect(0, 0, 10, 10), 360.0);   // 2: part, 100
  r.add(rect(0, 0, 20, 10.5), 360.0); // 3: part, 210
  validate(r);
  set_groups(1, {{2, 3}});
  for (int32_t v : {2, 3}) {
    StencilRec *p = &stencil_table[v];
    p->variant_groups = (StencilVariantGroup *)ne_calloc(1, sizeof(StencilVariantGroup));
    p->variant_group_count = 1;
    p->variant_groups[0].members = (int32_t *)ne_malloc(sizeof(int32_t));
    p->variant_groups[0].members[0] = 1;
    p->variant_groups[0].member_count = 1;
  }
  PlacementRec plaz{};
  ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  plaz.placed[2] = 1;  // part 2 alone at the origin: 100 / 310 of 300 on 10 x 150
  double aPos[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double y = -1.0;
  placement_yield(&plaz, nullptr, aPos, nullptr, nullptr, YIELD_PLACED, &y);
  EXPECT_NEAR(y, 100.0 * (100.0 / 310.0 * 300.0) / 1500.0, 1e-9);
  placement_yield(&plaz, nullptr, aPos, nullptr, nullptr, YIELD_ALL, &y);
  EXPECT_NEAR(y, 100.0 * 300.0 / 1500.0, 1e-9);
  plaz_free(&plaz);
}

// Lane 1 ends at 1000; the square whose lowest point lies at W - 0.001 is lane 2's.
TEST_F(Preparation, MarkerResultSplitsTheLanesAtTheRequestWidth) {
  valfix::Request r;
  r.add(rect(0, 0, 1000, 120), 360.0);
  r.add(square(0, 0, 10), 360.0);
  r.layer_type = 2;
  validate(r);
  double aX[2] = {0, 1190}, aY[2] = {0, 150 - 0.001}, aRot[2] = {0, 0};
  int32_t aFlip[2] = {0, 0}, aPlaced[2] = {1, 1};
  struct Case {
    int32_t longer;
    double reference, length2, yield;
  } aCases[] = {
      {1, -1.0, 1200, 100.0 * 120100.0 / (1200 * 300)},
      {0, -1.0, 1200, 100.0 * 120100.0 / (1100 * 300)},
      {1, 500.0, 1200, 100.0 * 500.0 / (1200 * 300)},
  };
  for (const Case &c : aCases) {
    g_length_max_of_layers = c.longer;
    g_reference_length = c.reference;
    double l1 = -1, l2 = -1, y = -1;
    compute_marker_result(aX, aY, aRot, aFlip, aPlaced, &l1, &l2, &y);
    EXPECT_NEAR(l1, 1000.0, 1e-9);
    EXPECT_NEAR(l2, c.length2, 1e-9);
    EXPECT_NEAR(y, c.yield, 1e-9);
  }
  aY[1] = 150 - 0.0011;  // now below the border: lane 1
  double l1 = -1, l2 = -1, y = -1;
  compute_marker_result(aX, aY, aRot, aFlip, aPlaced, &l1, &l2, &y);
  EXPECT_NEAR(l1, 1200.0, 1e-9);
  EXPECT_EQ(l2, 0.0);
  int32_t aNone[2] = {0, 0};
  compute_marker_result(aX, aY, aRot, aFlip, aNone, &l1, &l2, &y);
  EXPECT_EQ(l1, 0.0);
  EXPECT_EQ(l2, 0.0);
  EXPECT_EQ(y, 0.0);
}

// Validation builds the stencils, the test lays them into record 1, and the transfer writes the
// arrays: each input polygon, flipped about its first vertex, turned about it and moved, is
// the placed outline.
TEST_F(Preparation, TransferWritesPosesThatReproduceThePlacedOutlines) {
  valfix::Request r;
  std::vector<double> aL = {0, 0, 0, 40, 10, 40, 10, 10, 30, 10, 30, 0};
  std::vector<double> aTri = {50, 5, 55, 30, 70, 5};
  r.add(aL, 90.0, 1);
  r.add(aTri, 45.0, 2);
  r.add(square(100, 0, 5), 360.0);  // left unplaced
  r.constrain(STNCL_BASE_CONTOUR, StnclBaseContourData{1, r.array<double>(square(100, 0, 5)), 4});
  validate(r);
  struct Pose {
    int32_t k, flip;
    double x, y, angle;
  } aPoses[] = {{1, 1, 40.0, 60.0, M_PI / 2}, {2, 2, 200.0, 20.0, M_PI / 4}};
  for (const Pose &p : aPoses) {
    int32_t e = 0;
    ASSERT_EQ(insert_schabl_in_plaz(p.k, 1, p.x, p.y, p.flip, p.angle, &e, 1), 0);
    ASSERT_EQ(position_plaz_outlines(1, e, 1), 0);
  }
  loop_marker_length[0] = loop_marker_length[1] = loop_yield = -7.0;
  r.prepare();
  r.aX[2] = 11.0;
  r.aRot[2] = 12.0;
  double l1 = -1, l2 = -1, y = -1;
  ASSERT_EQ(transfer_results(r.aPlaced.data(), r.aX.data(), r.aY.data(), r.aRot.data(),
                             r.aFlipOut.data(), &l1, &l2, &y),
            0);
  EXPECT_EQ(r.aPlaced, (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(r.aX[2], 11.0);
  EXPECT_EQ(r.aRot[2], 12.0);
  double xmax = -1e99;
  for (int32_t i = 0; i < 2; i++) {
    std::vector<double> a = r.aShapes[i];
    int32_t n = (int32_t)a.size() / 2;
    double fx = a[0], fy = a[1];
    flip_polygon(a.data(), nullptr, n, fx, fy, r.aFlipOut[i]);
    rotate_polygon_about(a.data(), n, fx, fy, r.aRot[i] * M_PI / 180.0, 1);
    for (int32_t v = 0; v < n; v++) {
      a[2 * v] += r.aX[i];
      a[2 * v + 1] += r.aY[i];
      if (i == 0) xmax = fmax(xmax, a[2 * v]);
    }
    const StencilOutlineRec *o = plaz_records[1].outline_blocks[0][i + 1]->lists[0][0];
    ASSERT_EQ(o->count, n);
    for (int32_t v = 0; v < n; v++) {
      double best = 1e99;
      for (int32_t u = 0; u < n; u++)
        best = fmin(best, hypot(o->pts[2 * u] - a[2 * v], o->pts[2 * u + 1] - a[2 * v + 1]));
      EXPECT_LT(best, 1e-9) << "polygon " << i << " vertex " << v;
    }
  }
  // Polygon 1's length is measured with its base contour, posed like the polygon.
  std::vector<double> b = square(100, 0, 5);
  flip_polygon(b.data(), nullptr, 4, 50, 5, 2);
  rotate_polygon_about(b.data(), 4, 50, 5, M_PI / 4, 1);
  for (int32_t v = 0; v < 4; v++) xmax = fmax(xmax, b[2 * v] + r.aX[1]);
  EXPECT_NEAR(l1, xmax, 1e-9);
  EXPECT_EQ(l2, 0.0);
  // Net area: the L (600), the base contour (25) and the unplaced square (25).
  EXPECT_NEAR(y, 100.0 * 650.0 / (xmax * 150.0), 1e-9);
}

// On a 150 wide surface: a 10 x 200 strip fits only across, a 10 x 150 strip fits as it is
// (an extent equal to the width fits), a 200 x 200 square nowhere; a base contour decides
// where there is one.
TEST_F(Preparation, FittingRotationAnglesAreTheAllowedAnglesWithinTheWidth) {
  valfix::Request r;
  r.add(rect(0, 0, 10, 200), 90.0);
  r.add(rect(0, 0, 10, 150), 90.0);
  r.add(square(0, 0, 200), 90.0);
  r.add(square(0, 0, 200), 90.0);
  r.constrain(STNCL_BASE_CONTOUR, StnclBaseContourData{3, r.array<double>(rect(0, 0, 300, 20)), 4});
  validate(r);
  struct Case {
    int32_t k, result;
    std::vector<double> angles;
  } aCases[] = {{1, 0, {M_PI / 2, 3 * M_PI / 2}},
                {2, 0, {0.0, M_PI / 2, M_PI, 3 * M_PI / 2}},
                {3, 1, {}},
                {4, 0, {0.0, M_PI}}};
  for (const Case &c : aCases) {
    double *aAngles = nullptr;
    int32_t n = -1;
    EXPECT_EQ(fitting_rotation_angles(c.k, 150.0, &aAngles, &n), c.result) << c.k;
    ASSERT_EQ(n, (int32_t)c.angles.size()) << c.k;
    for (int32_t i = 0; i < n; i++) EXPECT_NEAR(aAngles[i], c.angles[i], 1e-9) << c.k;
    ne_free(aAngles);
    EXPECT_EQ(fitting_rotation_angles(c.k, 150.0, nullptr, nullptr), c.result) << c.k;
  }
}

TEST(HodoFileStore, HoldsNothing) {
  int32_t data = 5;
  EXPECT_EQ(hodo_file_access_stub(0, "key", &data), 99);
  EXPECT_EQ(hodo_file_access_stub(1, nullptr, nullptr), 99);
  EXPECT_EQ(data, 5);
}

}  // namespace
