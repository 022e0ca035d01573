// The placement from stored markers: the decision table of compare_match, the area and overlap
// thresholds at their bounds, the area order; then the list from a supplier double: matching by
// code and by overlap, the width rule, the capacity rule, the left end, and a stored marker of
// the request's own stencils that comes back at its poses.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stepping_clock.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/stencil_preparation.h"
#include "nestengine/placement/template_list.h"
#include "validate_directly.h"

namespace {

using valfix::rect;

TEST(TemplateMatching, CompareMatchDecisionTable) {
  struct Case {
    double a, best, s_best, ov, s;
    int32_t expected;
  } aCases[] = {
      {10, -1, 0, 5, 10, 3},     // no best yet
      {10, 0, 0, 5, 10, 3},
      {10, 5, 10, 6, 12, 1},     // larger, but the holder's area is closer
      {10, 5, 12, 6, 10, 3},     // larger and closer
      {10, 5, 12, 6, 12, 3},     // larger, equally close: take
      {10, 5.6, 10, 5, 10, 0},   // 1.1 * 5 < 5.6: too far below
      {10, 5.5, 12, 5, 10, 2},   // within 10 percent and closer
      {10, 5.5, 10, 5, 12, 0},   // within 10 percent, not closer
      {10, 5, 12, 5, 10, 2},     // equal overlap, closer: take
      {10, 5, 10, 5, 10, 0},     // equal overlap, equal distance: the holder stays
  };
  for (const Case &c : aCases)
    EXPECT_EQ(compare_match(c.a, c.best, c.s_best, c.ov, c.s), c.expected)
        << c.a << " " << c.best << " " << c.s_best << " " << c.ov << " " << c.s;
}

TEST(TemplateMatching, ThresholdsAndScore) {
  EXPECT_EQ(similar_area(0.0, 1.0), 0);
  EXPECT_EQ(similar_area(1.0, 1.999), 1);
  EXPECT_EQ(similar_area(1.0, 2.0), 0);   // the ratio must stay below 2
  EXPECT_EQ(similar_area(2.0, 1.0), 0);
  EXPECT_EQ(overlap_sufficient(0.0, 1.0, 1.0), 0);
  EXPECT_EQ(overlap_sufficient(10.0, 13.0, 14.9), 1);  // 13.95 / 10 < 1.4
  EXPECT_EQ(overlap_sufficient(10.0, 14.0, 14.0), 0);  // exactly 1.4
  double score = 0.0;
  combined_score(100.0, 2.5, &score);
  EXPECT_DOUBLE_EQ(score, 125.0);
}

TEST(TemplateMatching, AreaOrderFallsAndKeepsPairs) {
  int32_t aIndex[5] = {0, 1, 2, 3, 4};
  double aArea[5] = {3.0, 9.0, 1.0, 9.5, 4.0};
  ASSERT_EQ(sort_pieces_by_area(5, aIndex, aArea), 0);
  const int32_t aExpected[5] = {3, 1, 4, 0, 2};
  for (int32_t i = 0; i < 5; i++) EXPECT_EQ(aIndex[i], aExpected[i]) << i;
  for (int32_t i = 0; i < 4; i++) EXPECT_GE(aArea[i], aArea[i + 1]);
  double aScores[3] = {5.0, -1.0, 2.0};
  qsort(aScores, 3, sizeof(double), compare_entry_score);
  EXPECT_EQ(aScores[0], -1.0);
  EXPECT_EQ(aScores[2], 5.0);
}

// ---------------------------------------------------------------------------------------------
// The list from a supplier double.

struct StoredMarker {
  double width;
  std::vector<std::vector<double>> pieces;
  std::vector<std::string> codes;   // empty: no codes
  std::vector<double> angles;       // degrees; empty: all 0
};

std::vector<StoredMarker> gMarkers;
size_t gNext = 0;
int32_t gSupplierCalls = 0;
// The views of the marker handed out last, alive until the next call.
std::vector<const double *> gPolyView;
std::vector<int32_t> gCountView;
std::vector<const char *> gCodeView;

int32_t supply_marker(const double *const **pPolys, const int32_t **pCounts, int32_t *pN,
                      NestStoredMarker *pInfo) {
  gSupplierCalls++;
  if (gNext >= gMarkers.size()) return 1;
  const StoredMarker &m = gMarkers[gNext++];
  gPolyView.clear();
  gCountView.clear();
  gCodeView.clear();
  for (const auto &p : m.pieces) {
    gPolyView.push_back(p.data());
    gCountView.push_back((int32_t)(p.size() / 2));
  }
  for (const auto &c : m.codes) gCodeView.push_back(c.c_str());
  *pPolys = gPolyView.data();
  *pCounts = gCountView.data();
  *pN = (int32_t)m.pieces.size();
  pInfo->width = m.width;
  pInfo->codes = m.codes.empty() ? nullptr : gCodeView.data();
  pInfo->angles = m.angles.empty() ? nullptr : m.angles.data();
  return 0;
}

// Stencil s (1-based) of the validated request laid at (x, y, degrees): its kind-0 contour
// moved from its stored pose.
std::vector<double> laid(int32_t s, double x, double y, double degrees) {
  const StencilOutlineRec *o = stencil_table[s].outlines[0][0][0];
  std::vector<double> a(o->pts, o->pts + 2 * o->count);
  move_polygon(a.data(), o->count, stencil_table[s].ref_x, stencil_table[s].ref_y, 0.0, x, y,
               degrees * M_PI / 180.0);
  return a;
}

class TemplateList : public ::testing::Test {
 protected:
  valfix::Request r;
  double **aaPos = nullptr, **aaAng = nullptr;
  int32_t **aaOut = nullptr;

  void SetUp() override {
    steppingclock::install(1);
    gMarkers.clear();
    gNext = 0;
    gSupplierCalls = 0;
    textile_nesting_set_template_supplier(supply_marker);
  }
  void TearDown() override {
    template_list_release();
    free_engine_data();
    textile_nesting_set_template_supplier(nullptr);
    steppingclock::remove();
  }
  // Validates and prepares the request's stencils as a full request has them.
  void prepare(double width = 20.0) {
    r.surface_width = width;
    ASSERT_EQ(valfix::validate_directly(r, nullptr), VALIDATION_OK);
    manual_interrupt_callback = nullptr;
    intermediate_solution_callback = nullptr;
    set_named_param_base_values();
    apply_product_presets();
    set_run_limits();
    ASSERT_NE(prepare_stencils(), 9);
  }
  void set_code(int32_t s, const char *zCode) {
    ne_free(stencil_table[s].config_code);
    stencil_table[s].config_code = string_duplicate(zCode);
  }
  int32_t first(int32_t N = 1) { return template_list_next(&aaPos, &aaAng, &aaOut, N, 0); }
};

// A marker of the request's own stencils at known poses (one matched by its code, the others by
// overlap, turned ones among them) comes back as the best template with those poses; a marker of
// the same pieces shifted to start left of 0 is moved back and scores no better.
TEST_F(TemplateList, OwnStencilsAtKnownPosesComeBackAtThosePoses) {
  r.add(rect(0, 0, 4, 3));
  r.add(rect(0, 0, 6, 2));
  r.add({0, 0, 0, 5, 2, 5, 5, 0});  // a wedge
  prepare();
  set_code(1, "TOP");
  struct Pose {
    double x, y, deg;
  } aPose[4] = {{}, {0.0, 0.0, 0.0}, {10.0, 2.0, 90.0}, {20.0, 9.0, 180.0}};
  StoredMarker m{20.0, {}, {"TOP-1", "", ""}, {0.0, 90.0, 180.0}};
  for (int32_t s = 1; s <= 3; s++) m.pieces.push_back(laid(s, aPose[s].x, aPose[s].y, aPose[s].deg));
  gMarkers.push_back(m);
  ASSERT_EQ(first(), 0);
  for (int32_t s = 1; s <= 3; s++) {
    EXPECT_NEAR(aaPos[s][0], aPose[s].x, 1e-9) << s;
    EXPECT_NEAR(aaPos[s][1], aPose[s].y, 1e-9) << s;
    EXPECT_NEAR(aaAng[s][0], aPose[s].deg * M_PI / 180.0, 1e-12) << s;
    EXPECT_EQ(aaOut[s][0], 0) << s;
  }
  // the list of one is exhausted: the continuing call gives nulls
  EXPECT_EQ(template_list_next(&aaPos, &aaAng, &aaOut, 1, 1), 1);
  EXPECT_EQ(aaPos, nullptr);
  EXPECT_EQ(aaOut, nullptr);
  EXPECT_EQ(gSupplierCalls, 2);  // the marker, then the end
}

// Short memory at any allocation of the collection gives no layout or a whole one, and the list
// keeps nothing it does not free.
TEST_F(TemplateList, ShortMemoryLeavesNothingBehind) {
  r.add(rect(0, 0, 4, 3));
  r.add(rect(0, 0, 6, 2));
  prepare();
  StoredMarker m{20.0, {laid(1, 0, 0, 0), laid(2, 10, 2, 90)}, {}, {0.0, 90.0}};
  template_list_release();
  clear_error_list();
  release_set_operation_pool();
  int64_t nLive = ne_alloc_live_blocks();
  gMarkers = {m};
  gNext = 0;
  for (int64_t nth = 1; nth < 400; nth++) {
    gMarkers = {m};
    gNext = 0;
    ne_alloc_fail_after(nth, 0);
    int32_t rc = first();
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    if (rc == 0) {
      EXPECT_NEAR(aaPos[2][0], 10.0, 1e-9) << nth;
    }
    template_list_release();
    clear_error_list();  // the short memory was noted there
    release_set_operation_pool();  // the overlap areas' working storage is kept by design
    EXPECT_EQ(ne_alloc_live_blocks(), nLive) << nth;
    if (!bFired) break;
  }
}

// "XXX" takes no piece by its code: a piece of similar area but a poor overlap stays unmatched
// for it, while a coded stencil takes such a piece. Of two pieces with the same exact overlap
// the larger one, first in the area order, wins.
TEST_F(TemplateList, CodesOverlapAndTheEarlierOfEqualOverlaps) {
  r.add(rect(0, 0, 4, 3));    // 1: coded
  r.add(rect(0, 0, 2, 5));    // 2: "XXX"
  r.add(rect(0, 0, 3, 3));    // 3: "XXX", two candidates of equal overlap
  prepare(40.0);
  set_code(1, "AB");
  StoredMarker m{40.0,
                 {rect(20, 0, 6, 2),      // 0: for stencil 1 by its code, though a poor fit
                  rect(30, 0, 5, 2),      // 1: code XXX, similar area, poor overlap with 2
                  rect(0, 10, 3, 3),      // 2: overlap 9 with stencil 3, area 9
                  rect(10, 10, 3, 3.5)},  // 3: overlap 9, area 10.5: first in area order
                 {"ABC", "XXX", "", ""},
                 {}};
  gMarkers.push_back(m);
  ASSERT_EQ(first(), 0);
  // stencil 1 on piece 0's box centre (23, 1), then moved up by the 0.5 it reached below 0
  EXPECT_NEAR(aaPos[1][0], 23.0 - 2.0, 1e-9);
  EXPECT_NEAR(aaPos[1][1], 0.0, 1e-9);
  // stencil 3 on piece 3's box centre (11.5, 11.75), not on piece 2
  EXPECT_NEAR(aaPos[3][0], 10.0, 1e-9);
  EXPECT_NEAR(aaPos[3][1], 11.75 - 1.5, 1e-9);
  // stencil 2 was laid by the runs, not put on piece 1's box centre (32.5, 1)
  EXPECT_EQ(aaOut[2][0], 0);
  EXPECT_FALSE(fabs(aaPos[2][0] - 31.5) < 1e-6 && fabs(aaPos[2][1] + 1.5) < 1e-6);
}

// The width rule: W + 1.0 is used, W + 1.01 ends the collection (the markers after it are never
// asked for); without a supplier, or with N below 1, there is no layout.
TEST_F(TemplateList, WidthToleranceEndsTheCollection) {
  r.add(rect(0, 0, 4, 3));
  prepare(20.0);
  gMarkers = {{21.0, {rect(0, 0, 4, 3)}, {}, {}}};
  EXPECT_EQ(first(), 0);
  gMarkers = {{21.01, {rect(0, 0, 4, 3)}, {}, {}}, {20.0, {rect(0, 0, 4, 3)}, {}, {}}};
  gNext = 0;
  gSupplierCalls = 0;
  double **aSentinel = (double **)&gMarkers;
  aaPos = aSentinel;
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(aaPos, aSentinel);  // a first call leaves the outputs untouched
  EXPECT_EQ(gSupplierCalls, 1);
  gNext = 0;
  EXPECT_EQ(first(0), 1);
  textile_nesting_set_template_supplier(nullptr);
  gNext = 0;
  EXPECT_EQ(first(), 1);
}

// With capacity 1 a later marker replaces the kept layout only with a strictly lower score; with
// capacity 2 both are kept, best first, and handed out in order.
TEST_F(TemplateList, CapacityOneReplacesOnlyOnAStrictlyLowerScore) {
  r.add(rect(0, 0, 4, 3));
  r.add(rect(0, 0, 2, 5));
  prepare(20.0);
  StoredMarker a{20.0, {rect(0, 0, 4, 3), rect(4, 0, 2, 5)}, {}, {}};  // box 6 x 5 = 30
  StoredMarker b{20.0, {rect(0, 5, 4, 3), rect(4, 5, 2, 5)}, {}, {}};  // the same, higher up
  StoredMarker c{20.0, {rect(0, 0, 4, 3), rect(0, 3, 2, 5)}, {}, {}};  // box 4 x 8 = 32
  gMarkers = {a, b};
  ASSERT_EQ(first(), 0);
  EXPECT_NEAR(aaPos[2][1], 0.0, 1e-9);  // a stays: b is only as good
  gMarkers = {a, c};
  gNext = 0;
  ASSERT_EQ(first(), 0);
  EXPECT_NEAR(aaPos[2][0], 4.0, 1e-9);  // c (32) does not replace a (30)
  gMarkers = {c, a};
  gNext = 0;
  ASSERT_EQ(first(), 0);
  EXPECT_NEAR(aaPos[2][0], 4.0, 1e-9);  // a (30) replaced c (32)
  gMarkers = {c, a};
  gNext = 0;
  ASSERT_EQ(first(2), 0);
  EXPECT_NEAR(aaPos[2][0], 4.0, 1e-9);  // best first
  ASSERT_EQ(template_list_next(&aaPos, &aaAng, &aaOut, 2, 1), 0);
  EXPECT_NEAR(aaPos[2][0], 0.0, 1e-9);  // then c
  EXPECT_EQ(template_list_next(&aaPos, &aaAng, &aaOut, 2, 1), 1);
}

// A layout more than half of 1e-8 left of 0 moves to start at 0; one less far left keeps its
// positions.
TEST_F(TemplateList, LeftEndSnapsToZeroBeyondHalfTheResolution) {
  r.add(rect(0, 0, 4, 3));
  prepare(20.0);
  for (double left : {-0.6e-8, -0.4e-8}) {
    gMarkers = {{20.0, {rect(left, 0, 4, 3)}, {}, {}}};
    gNext = 0;
    ASSERT_EQ(first(), 0);
    EXPECT_NEAR(aaPos[1][0], left < -0.5e-8 ? 0.0 : left, 1e-12) << left;
  }
}

// The score: box area plus ten times the overlap, copies of one stencil compared too; a limit
// stops it early.
TEST_F(TemplateList, LayoutScoreCountsOverlapTenfold) {
  r.add(rect(0, 0, 4, 3));
  r.add(rect(0, 0, 2, 2));
  prepare(20.0);
  std::vector<double> p1 = {0, 0}, p2 = {3, 0}, a1 = {0}, a2 = {0};
  std::vector<int32_t> s1 = {1}, s2 = {1};
  double *aaP[3] = {nullptr, p1.data(), p2.data()}, *aaA[3] = {nullptr, a1.data(), a2.data()};
  int32_t *aaS[3] = {nullptr, s1.data(), s2.data()};
  double score = 0, ov = 0, box = 0;
  EXPECT_EQ(template_layout_score(aaP, aaA, aaS, 1e99, &score, &ov, &box), 0);
  EXPECT_NEAR(box, 5.0 * 3.0, 1e-9);
  EXPECT_NEAR(ov, 2.0, 1e-9);  // the 1 x 2 strip the two share
  EXPECT_NEAR(score, 15.0 + 20.0, 1e-9);
  EXPECT_EQ(template_layout_score(aaP, aaA, aaS, 20.0, &score, &ov, &box), 1);
  s2[0] = 0;  // left out: no overlap, the box of the first alone
  EXPECT_EQ(template_layout_score(aaP, aaA, aaS, 1e99, &score, &ov, &box), 0);
  EXPECT_NEAR(score, 12.0, 1e-9);
}

}  // namespace
