// The free regions: cutting a placed polygon out of the region list (missing, splitting,
// holding, covering), the filters and the lost area they report, the holes of a piece as new
// regions; the contact score against an independent brute-force evaluator; the left-end order.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/difference_with_inner_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/free_regions.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_state.h"

namespace {

using plazfix::rect;
using Ring = std::vector<double>;

// A region list owned by the test, in the engine's layout.
struct Regions {
  double **rings = nullptr;
  int32_t *counts = nullptr;
  double *areas = nullptr;
  int32_t n = 0;
  explicit Regions(const std::vector<Ring> &rs) {
    n = (int32_t)rs.size();
    rings = (double **)ne_calloc((size_t)n + 1, sizeof(double *));
    counts = (int32_t *)ne_calloc((size_t)n + 1, sizeof(int32_t));
    areas = (double *)ne_calloc((size_t)n + 1, sizeof(double));
    for (int32_t i = 0; i < n; i++) {
      rings[i] = (double *)ne_malloc(rs[i].size() * sizeof(double));
      memcpy(rings[i], rs[i].data(), rs[i].size() * sizeof(double));
      counts[i] = (int32_t)(rs[i].size() / 2);
      polygon_signed_area(rings[i], counts[i], &areas[i]);
    }
  }
  ~Regions() { free_region_list(&rings, &counts, &areas, &n); }
  double total() const {
    double s = 0;
    for (int32_t i = 0; i < n; i++) s += areas[i];
    return s;
  }
  Ring ring(int32_t i) const { return Ring(rings[i], rings[i] + 2 * counts[i]); }
  int32_t cut(const Ring &placed, double min_area, double cut_width, int32_t split_vertices,
              int32_t *pChanged, double *pLost, const std::vector<Ring> &fresh = {}) {
    std::vector<double *> p;
    std::vector<int32_t> c;
    for (const Ring &r : fresh) {
      p.push_back(const_cast<double *>(r.data()));
      c.push_back((int32_t)(r.size() / 2));
    }
    return update_free_regions(placed.data(), -1.0, nullptr, (int32_t)(placed.size() / 2),
                               p.data(), nullptr, c.data(), (int32_t)p.size(), &rings, &counts,
                               &areas, &n, min_area, cut_width, 0, 0.0, 0.0, 0, split_vertices,
                               0, pChanged, pLost);
  }
};

double area_of(const Ring &r) {
  double a = 0;
  polygon_signed_area(r.data(), (int32_t)(r.size() / 2), &a);
  return a;
}

// The area the region list has in common with a polygon (Clipper).
double common_area(const Regions &rg, const Ring &poly) {
  ClipperLib::Paths a, b = {clipper_path(poly.data(), (int32_t)(poly.size() / 2))};
  for (int32_t i = 0; i < rg.n; i++) a.push_back(clipper_path(rg.rings[i], rg.counts[i]));
  return clipper_paths_area(clipper_op(ClipperLib::ctIntersection, a, b));
}

class FreeRegions : public ::testing::Test {
 protected:
  ErrorListAside errs;
  void SetUp() override { errs.set_aside(); }
  void TearDown() override { errs.give_back(); }
};

TEST_F(FreeRegions, APolygonMissingEveryRegionLeavesTheListUnchanged) {
  Regions rg({rect(0, 0, 100, 50), rect(200, 0, 30, 50)});
  Ring before0 = rg.ring(0), before1 = rg.ring(1);
  int32_t changed = -1;
  double lost = -1;
  // apart, and touching a region from outside along an edge
  for (const Ring &placed : {rect(120, 10, 20, 20), rect(100, 10, 20, 20)}) {
    EXPECT_EQ(rg.cut(placed, 1.0, -1.0, 500, &changed, &lost), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(lost, 0.0);
    ASSERT_EQ(rg.n, 2);
    EXPECT_EQ(rg.ring(0), before0);
    EXPECT_EQ(rg.ring(1), before1);
  }
}

TEST_F(FreeRegions, ASplitRegionBecomesTwoTheFirstPieceInPlace) {
  // The larger region comes first (the list is ordered by area); the bar across it leaves a
  // piece on either side: one takes the region's place, the other goes to the end.
  Regions rg({rect(0, 0, 100, 50), rect(200, 0, 30, 50)});
  int32_t changed = 0;
  double lost = -1;
  EXPECT_EQ(rg.cut(rect(30, -5, 10, 60), 1.0, -1.0, 500, &changed, &lost), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_NEAR(lost, 0.0, 1e-9);
  ASSERT_EQ(rg.n, 3);
  EXPECT_EQ(rg.ring(1), rect(200, 0, 30, 50));
  double a0 = rg.areas[0], a2 = rg.areas[2];
  EXPECT_NEAR(a0 + a2, 1500.0 + 3000.0, 1e-6);
  EXPECT_TRUE((fabs(a0 - 1500.0) < 1e-6 && fabs(a2 - 3000.0) < 1e-6) ||
              (fabs(a0 - 3000.0) < 1e-6 && fabs(a2 - 1500.0) < 1e-6));
  EXPECT_NEAR(common_area(rg, rect(30, -5, 10, 60)), 0.0, 1e-6);
}

TEST_F(FreeRegions, APieceInsideARegionIsCutOutOfIt) {
  // wholly inside, and inside touching the region's corner (where most pieces are laid)
  for (const Ring &placed : {rect(40, 20, 10, 10), rect(0, 0, 10, 10)}) {
    Regions rg({rect(0, 0, 100, 50)});
    int32_t changed = 0;
    double lost = -1;
    EXPECT_EQ(rg.cut(placed, 1.0, -1.0, 500, &changed, &lost), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(rg.n, 1);
    // the region is what the hole difference makes of it: the outline joined to the cut-out
    // by a slot
    Ring region = rect(0, 0, 100, 50), piece = placed;
    double **pp = nullptr, *pa = nullptr;
    int32_t *pc = nullptr, pn = 0;
    ASSERT_EQ(difference_with_inner_polygon(region.data(), 4, 5000.0, piece.data(), 4, 100.0, &pp,
                                            &pc, &pa, &pn),
              0);
    ASSERT_EQ(pn, 1);
    EXPECT_EQ(rg.ring(0), Ring(pp[0], pp[0] + 2 * pc[0]));
    release_polygon_set(&pp, nullptr, &pa, &pc, &pn);
    EXPECT_LE(rg.areas[0], 5000.0 - 100.0 + 1e-9);
    EXPECT_GT(rg.areas[0], 5000.0 - 100.0 - 50.0);
    EXPECT_NEAR(rg.areas[0], area_of(rg.ring(0)), 1e-9);
    EXPECT_NEAR(common_area(rg, placed), 0.0, 1e-6);
    double cx = placed[0] + 5, cy = placed[1] + 5;
    EXPECT_EQ(point_in_polygon(cx, cy, rg.rings[0], rg.counts[0], NEST_NO_BOUNDARY, nullptr), 0);
    EXPECT_NE(point_in_polygon(70, 40, rg.rings[0], rg.counts[0], NEST_NO_BOUNDARY, nullptr), 0);
  }
}

// A needle inside a region, narrower than the band the hole's bridge needs: no bridge can be
// cut, and the region must stay as it was with the cut reported as failed. Before, the failed
// join came back as an empty difference and the whole region was dropped.
TEST_F(FreeRegions, AHoleNoBridgeFitsKeepsTheRegion) {
  const Ring needle = {49.9996, 10, 50, 45, 50.0004, 10};
  double **pp = nullptr, *pa = nullptr;
  int32_t *pc = nullptr, pn = 0;
  Ring region = rect(0, 0, 100, 50), piece = needle;
  EXPECT_EQ(difference_with_inner_polygon(region.data(), 4, 5000.0, piece.data(), 3,
                                          area_of(needle), &pp, &pc, &pa, &pn),
            1);
  EXPECT_EQ(pn, 0);
  EXPECT_EQ(pp, nullptr);
  Regions rg({rect(0, 0, 100, 50)});
  int32_t changed = 0;
  double lost = -1;
  EXPECT_EQ(rg.cut(needle, 1.0, -1.0, 500, &changed, &lost), FREE_REGIONS_CUT_FAILED);
  ASSERT_EQ(rg.n, 1);
  // The join turns the region in place and back, which may leave rounding behind.
  const Ring kept = rg.ring(0), want = rect(0, 0, 100, 50);
  ASSERT_EQ(kept.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(kept[i], want[i], 1e-9) << i;
  EXPECT_NEAR(rg.areas[0], 5000.0, 1e-9);
}

TEST_F(FreeRegions, ARegionThePieceCoversGoes) {
  Regions rg({rect(0, 0, 100, 50), rect(40, 60, 10, 10)});
  int32_t changed = 0;
  double lost = -1;
  EXPECT_EQ(rg.cut(rect(35, 55, 20, 20), 1.0, -1.0, 500, &changed, &lost), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(rg.n, 1);
  EXPECT_EQ(rg.ring(0), rect(0, 0, 100, 50));
}

TEST_F(FreeRegions, HolesComeBackAsNewRegionsWhenLargeEnough) {
  Regions rg({rect(0, 0, 100, 50)});
  int32_t changed = 0;
  double lost = 0;
  Ring hole = rect(5, 5, 10, 10), tiny = rect(25, 5, 1, 1);
  EXPECT_EQ(rg.cut(rect(0, 0, 40, 20), 50.0, -1.0, 500, &changed, &lost, {hole, tiny}), 0);
  ASSERT_EQ(rg.n, 2);
  EXPECT_EQ(rg.ring(1), hole);
  EXPECT_NEAR(rg.areas[1], 100.0, 1e-9);
  // the new regions are copies: the caller's rings are not taken
  hole[0] = -1;
  EXPECT_EQ(rg.rings[1][0], 5.0);
}

TEST_F(FreeRegions, TheLostAreaIsWhatTheFiltersDrop) {
  struct Case {
    const char *what;
    std::vector<Ring> regions;
    Ring placed;
    double min_area, cut_width;
    int32_t split_vertices;
    double expect_lost;  // < 0: only the balance is checked
    int32_t expect_n;
  };
  // a dumbbell: two 40 x 40 squares joined by a corridor 1 high and 20 long
  Ring dumbbell = {0, 0,  0, 40, 40, 40, 40, 20.5, 60, 20.5, 60, 40,
                   100, 40, 100, 0, 60, 0, 60, 19.5, 40, 19.5, 40, 0};
  std::vector<Case> cases = {
      {"a sliver below the minimum area", {rect(0, 0, 100, 50)}, rect(2, -5, 58, 60), 150.0,
       -1.0, 500, 100.0, 1},
      {"the same sliver kept", {rect(0, 0, 100, 50)}, rect(2, -5, 58, 60), 50.0, -1.0, 500, 0.0,
       2},
      {"a neck narrower than the cut width", {dumbbell}, rect(75, -5, 10, 15), 30.0, 2.0, 4,
       20.0, 2},
      {"the neck split not asked for", {dumbbell}, rect(75, -5, 10, 15), 10.0, -1.0, 4, 0.0, 1},
      {"too few vertices for the neck split", {dumbbell}, rect(75, -5, 10, 15), 10.0, 2.0, 500,
       0.0, 1},
  };
  for (const Case &c : cases) {
    Regions rg(c.regions);
    double before = rg.total();
    double inside = common_area(rg, c.placed);
    int32_t changed = 0;
    double lost = -1;
    EXPECT_EQ(rg.cut(c.placed, c.min_area, c.cut_width, c.split_vertices, &changed, &lost), 0)
        << c.what;
    EXPECT_EQ(changed, 1) << c.what;
    EXPECT_EQ(rg.n, c.expect_n) << c.what;
    if (c.expect_lost >= 0.0) EXPECT_NEAR(lost, c.expect_lost, 1e-6) << c.what;
    else EXPECT_GT(lost, 0.0) << c.what;
    EXPECT_NEAR(before - inside - lost, rg.total(), 1e-6) << c.what;
    for (int32_t i = 0; i < rg.n; i++) {
      EXPECT_GE(rg.areas[i], c.min_area) << c.what;
      EXPECT_NEAR(rg.areas[i], area_of(rg.ring(i)), 1e-6) << c.what;
    }
  }
}

TEST_F(FreeRegions, ReductionKeepsTheRegionsInsideTheirCut) {
  // A ring of many small steps is reduced; mode 0 only cuts area off, so the reduced region
  // never reaches over what was cut away.
  Ring stairs;
  for (int32_t i = 0; i < 60; i++) {
    stairs.push_back(i);
    stairs.push_back(i % 2 ? 30.2 : 30.0);
  }
  // clockwise: up the left side, along the steps, down the right side
  Ring ring = {0, 0};
  ring.insert(ring.end(), stairs.begin(), stairs.end());
  ring.push_back(60);
  ring.push_back(0);
  ASSERT_GT(area_of(ring), 0.0);
  Regions rg({ring});
  Ring placed = rect(10, 5, 5, 5);
  int32_t changed = 0;
  double lost = 0;
  int32_t nBefore = rg.counts[0];
  ASSERT_EQ(update_free_regions(placed.data(), -1.0, nullptr, 4, nullptr, nullptr, nullptr, 0,
                                &rg.rings, &rg.counts, &rg.areas, &rg.n, 1.0, -1.0, 1,
                                0.02 * 25.0 * 10, 0.01 * 25.0 * 10, 0, 20, 1, &changed, &lost),
            0);
  ASSERT_EQ(rg.n, 1);
  EXPECT_LT(rg.counts[0], nBefore);
  EXPECT_NEAR(common_area(rg, placed), 0.0, 1e-6);
  ClipperLib::Paths mine = {clipper_path(rg.rings[0], rg.counts[0])};
  ClipperLib::Paths orig = {clipper_path(ring.data(), (int32_t)(ring.size() / 2))};
  EXPECT_NEAR(clipper_paths_area(clipper_op(ClipperLib::ctDifference, mine, orig)), 0.0, 1e-6);
}

// ---- Contact score ----

class ContactScore : public FreeRegions {
 protected:
  int32_t saved_hglr = 0, saved_layer = 0, saved_run = 0;
  double saved_gap = 0.0;
  void SetUp() override {
    FreeRegions::SetUp();
    saved_hglr = g_hglr.value.i;
    saved_layer = layer_type;
    saved_run = g_run_number;
    saved_gap = run_geometry[RUN_DISTANCE_MAX];
    g_hglr.value.i = 1;
    layer_type = 0;
    nest_request_number++;
    g_run_number = 1;
    rand_seed(7);
    plazfix::table(2);
    // stencil 1: a 10 x 5 rectangle; stencil 2: an L shape
    Ring shapes[2] = {rect(0, 0, 10, 5), {0, 0, 0, 8, 3, 8, 3, 3, 9, 3, 9, 0}};
    for (int32_t k = 1; k <= 2; k++) {
      plazfix::stencil(k, shapes[k - 1], 1);
      StencilRec *s = &stencil_table[k];
      stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
      plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], shapes[k - 1]);
    }
    run_geometry[RUN_DISTANCE_MAX] = 0.0;
  }
  void TearDown() override {
    free_all_stencils();
    g_hglr.value.i = saved_hglr;
    layer_type = saved_layer;
    g_run_number = saved_run;
    run_geometry[RUN_DISTANCE_MAX] = saved_gap;
    FreeRegions::TearDown();
  }
};

// The score by its definition, every EQD point against every edge, no boxes.
double brute_score(int32_t stencil, double x, double y, int32_t flip, double angle,
                   const Ring &boundary, int32_t v) {
  const StencilRec *h = &stencil_table[stencil_group_head(stencil)];
  int32_t set = -1;
  for (int32_t i = 0; i < h->eqd_count; i++)
    if (h->eqd_n[i] == v) set = i;
  if (set < 0) return -1;
  Ring q(h->eqd_pts[set], h->eqd_pts[set] + 2 * v);
  place_polygon(q.data(), nullptr, v, h->ref_x, h->ref_y, 0, 0.0, x, y, flip, angle);
  Ring placed(stencil_table[stencil].outlines[0][0][0]->pts,
              stencil_table[stencil].outlines[0][0][0]->pts + 2 * stencil_table[stencil].outlines[0][0][0]->count);
  int32_t m = (int32_t)(placed.size() / 2);
  place_polygon(placed.data(), nullptr, m, stencil_table[stencil].ref_x,
                stencil_table[stencil].ref_y, 0, 0.0, x, y, flip, angle);
  double x0 = 1e99, x1 = -1e99, y0 = 1e99, y1 = -1e99;
  for (int32_t i = 0; i < m; i++) {
    x0 = fmin(x0, placed[2 * i]);
    x1 = fmax(x1, placed[2 * i]);
    y0 = fmin(y0, placed[2 * i + 1]);
    y1 = fmax(y1, placed[2 * i + 1]);
  }
  double d = hypot(x1 - x0, y1 - y0) / eqd_contact_scale();
  int32_t nb = (int32_t)(boundary.size() / 2);
  double s = 0;
  for (int32_t i = 0; i < v; i++) {
    double D = 1e99, px = q[2 * i], py = q[2 * i + 1];
    for (int32_t j = 0; j < nb; j++) {
      double ax = boundary[2 * j], ay = boundary[2 * j + 1];
      double bx = boundary[2 * ((j + 1) % nb)], by = boundary[2 * ((j + 1) % nb) + 1];
      double L2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      double t = L2 > 0 ? ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / L2 : 0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      D = fmin(D, hypot(px - ax - t * (bx - ax), py - ay - t * (by - ay)));
    }
    double e = D / d;
    if (e < 1) s += (1 - e) / v;
  }
  return s;
}

TEST_F(ContactScore, PointsOnTheBoundaryScoreOneFarPointsZero) {
  double s = -1;
  // the boundary is the piece's own outline at the pose: every EQD point lies on it
  ASSERT_EQ(eqd_contact_score(1, 20, 10, 0, 0.0, rect(20, 10, 10, 5).data(), 4, 18, &s), 0);
  EXPECT_NEAR(s, 1.0, 1e-9);
  // a boundary far beyond the box diagonal over R (at most 7.5 / 0.5 diagonals away)
  ASSERT_EQ(eqd_contact_score(1, 20, 10, 0, 0.0, rect(2000, 2000, 10, 5).data(), 4, 18, &s), 0);
  EXPECT_EQ(s, 0.0);
  // the turned piece against its turned outline
  Ring turned = rect(0, 0, 10, 5);
  place_polygon(turned.data(), nullptr, 4, 0, 0, 0, 0.0, 50, 50, 0, M_PI / 2);
  ASSERT_EQ(eqd_contact_score(1, 50, 50, 0, M_PI / 2, turned.data(), 4, 18, &s), 0);
  EXPECT_NEAR(s, 1.0, 1e-9);
}

TEST_F(ContactScore, AVertexNumberOfZeroIsEighteenAndTheOutlineIsBuiltOnce) {
  double s = 0;
  ASSERT_EQ(eqd_contact_score(2, 0, 0, 0, 0.0, rect(0, 0, 9, 8).data(), 4, 0, &s), 0);
  ASSERT_EQ(stencil_table[2].eqd_count, 1);
  EXPECT_EQ(stencil_table[2].eqd_n[0], 18);
  ASSERT_EQ(eqd_contact_score(2, 5, 0, 0, 0.0, rect(0, 0, 9, 8).data(), 4, 18, &s), 0);
  EXPECT_EQ(stencil_table[2].eqd_count, 1);
  ASSERT_EQ(eqd_contact_score(2, 5, 0, 0, 0.0, rect(0, 0, 9, 8).data(), 4, 12, &s), 0);
  ASSERT_EQ(stencil_table[2].eqd_count, 2);
  EXPECT_EQ(stencil_table[2].eqd_n[1], 12);
  EXPECT_EQ(eqd_contact_score(3, 0, 0, 0, 0.0, rect(0, 0, 9, 8).data(), 4, 18, &s), 9);
}

TEST_F(ContactScore, RIsDrawnOncePerRunWithinItsRange) {
  double s = 0, seen_lo = 1e9, seen_hi = -1e9;
  for (int32_t run = 1; run <= 200; run++) {
    g_run_number = run;
    eqd_contact_score(1, 0, 0, 0, 0.0, rect(0, 0, 10, 5).data(), 4, 18, &s);
    double r = eqd_contact_scale();
    EXPECT_GE(r, 0.5);
    EXPECT_LE(r, 7.5);
    seen_lo = fmin(seen_lo, r);
    seen_hi = fmax(seen_hi, r);
    eqd_contact_score(1, 3, 0, 0, 0.0, rect(0, 0, 10, 5).data(), 4, 18, &s);
    EXPECT_EQ(eqd_contact_scale(), r) << "run " << run;
  }
  EXPECT_LT(seen_lo, 1.5);
  EXPECT_GT(seen_hi, 6.5);
}

TEST_F(ContactScore, AgreesWithTheBruteForceScore) {
  // Random poses of both stencils against random boundary rings around them.
  rand_seed(99);
  for (int32_t t = 0; t < 300; t++) {
    g_run_number = 1 + t / 20;
    int32_t k = 1 + t % 2;
    int32_t v = (t % 3 == 0) ? 12 : 18;
    double x = rand_uniform_real(0, 50), y = rand_uniform_real(0, 30);
    int32_t flip = rand_uniform_int(0, 3);
    double angle = rand_uniform_real(0, 2 * M_PI);
    Ring boundary;
    int32_t nb = rand_uniform_int(3, 12);
    for (int32_t i = 0; i < nb; i++) {
      double a = -2 * M_PI * i / nb, r = rand_uniform_real(3, 25);
      boundary.push_back(x + r * cos(a));
      boundary.push_back(y + r * sin(a));
    }
    double s = -1;
    ASSERT_EQ(eqd_contact_score(k, x, y, flip, angle, boundary.data(), nb, v, &s), 0);
    EXPECT_NEAR(s, brute_score(k, x, y, flip, angle, boundary, v), 1e-9) << "case " << t;
    EXPECT_GE(s, 0.0);
    EXPECT_LE(s, 1.0);
  }
}


TEST_F(ContactScore, TheFoldLineTheLengthLineAndSurfaceHolesAreEdgesToo) {
  // The piece (10 x 5) with its lower edge on the middle of a 100 wide surface, its right edge
  // at 0.999 of the best length, and a surface hole with its outline; the boundary far away.
  SurfaceBox saved_box = g_surface_box;
  double saved_best = g_best_length;
  SurfaceObstacle *saved_obstacles = surface_obstacles;
  int32_t saved_obstacle_count = surface_obstacle_count;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 100.0, 1e5};
  Ring far = rect(5000, 5000, 1, 1);
  struct Case {
    const char *what;
    int32_t layer, lr_role, hglr;
    double best_length;
    bool hole;
    bool scores;
  } cases[] = {
      {"nothing near", 0, 0, 1, 1e99, false, false},
      {"the fold line of a left piece on a folded layer", 1, 1, 1, 1e99, false, true},
      {"no fold line for a piece without partner", 1, 0, 1, 1e99, false, false},
      {"no fold line on an open layer", 0, 1, 1, 1e99, false, false},
      {"the length line with hglr 3", 0, 0, 3, 30.0 / 0.999, false, true},
      {"no length line with hglr 1", 0, 0, 1, 30.0 / 0.999, false, false},
      {"a surface hole", 0, 0, 1, 1e99, true, true},
  };
  for (const Case &k : cases) {
    layer_type = k.layer;
    stencil_table[1].lr_role = k.lr_role;
    g_hglr.value.i = k.hglr;
    g_best_length = k.best_length;
    Ring hole_pts = rect(20, 50, 10, 5);
    SurfaceObstacle hole{};
    hole.outline.pts = hole_pts.data();
    hole.outline.count = 4;
    surface_obstacles = k.hole ? &hole : nullptr;
    surface_obstacle_count = k.hole ? 1 : 0;
    double s = -1;
    ASSERT_EQ(eqd_contact_score(1, 20, 50, 0, 0.0, far.data(), 4, 18, &s), 0) << k.what;
    if (k.scores)
      EXPECT_GT(s, 0.1) << k.what;
    else
      EXPECT_EQ(s, 0.0) << k.what;
  }
  stencil_table[1].lr_role = 0;
  g_surface_box = saved_box;
  g_best_length = saved_best;
  surface_obstacles = saved_obstacles;
  surface_obstacle_count = saved_obstacle_count;
}

TEST_F(FreeRegions, EntriesByLeftEnd) {
  EntryLeftEnd r[] = {{1, 5.0, 2.0}, {2, 1.0, 9.0}, {3, 5.0, -1.0}, {4, 1.0, 9.0}, {5, -3.0, 0.0}};
  const EntryLeftEnd *p[5];
  for (int32_t i = 0; i < 5; i++) p[i] = &r[i];
  qsort(p, 5, sizeof p[0], compare_entries_by_left_end);
  int32_t order[5];
  for (int32_t i = 0; i < 5; i++) order[i] = p[i]->entry;
  EXPECT_EQ(order[0], 5);
  EXPECT_TRUE((order[1] == 2 && order[2] == 4) || (order[1] == 4 && order[2] == 2));
  EXPECT_EQ(order[3], 3);
  EXPECT_EQ(order[4], 1);
  EXPECT_EQ(compare_entries_by_left_end(&p[1], &p[2]), 0);
  EXPECT_EQ(compare_entries_by_left_end(&p[0], &p[4]), -1);
  EXPECT_EQ(compare_entries_by_left_end(&p[4], &p[3]), 1);
}

}  // namespace

namespace {

TEST_F(FreeRegions, ShortMemoryLeavesAWholeListAndNoLeak) {
  // Every allocation of a cut that splits a region, adds a hole and splits a neck fails in
  // turn: the result is 0 or 99, the list stays freeable, and nothing is left behind.
  Ring dumbbell = {0, 0,  0, 40, 40, 40, 40, 20.5, 60, 20.5, 60, 40,
                   100, 40, 100, 0, 60, 0, 60, 19.5, 40, 19.5, 40, 0};
  for (int64_t nth = 1; nth < 2000; nth++) {
    release_set_operation_pool();  // the set operations keep their working storage
    clear_error_list();            // and a failed cut leaves an entry
    int64_t live = ne_alloc_live_blocks();
    {
      Regions rg({dumbbell, rect(200, 0, 50, 50)});
      std::vector<double *> p = {nullptr};
      Ring hole = rect(210, 10, 10, 10);
      p[0] = hole.data();
      int32_t c = 4, changed = 0;
      double lost = 0;
      Ring placed = rect(75, -5, 10, 15);
      ne_alloc_fail_after(nth, 0);
      int32_t rc = update_free_regions(placed.data(), -1.0, nullptr, 4, p.data(), nullptr, &c, 1,
                                       &rg.rings, &rg.counts, &rg.areas, &rg.n, 30.0, 2.0, 1,
                                       10.0, 5.0, 0, 4, 0, &changed, &lost);
      bool fired = ne_alloc_fault_fired();
      ne_alloc_fail_after(0, 0);
      EXPECT_TRUE(rc == 0 || rc == 99 || rc == 9) << nth;
      for (int32_t i = 0; i < rg.n; i++) {
        ASSERT_NE(rg.rings[i], nullptr) << nth;
        EXPECT_GE(rg.counts[i], 3) << nth;
      }
      if (!fired) {
        EXPECT_EQ(rc, 0);
        break;
      }
    }
    release_set_operation_pool();
    clear_error_list();
    EXPECT_EQ(ne_alloc_live_blocks(), live) << nth;
  }
}

}  // namespace

// The region order on long lists (a big marker has thousands of regions, the two orders
// alternate from cut to cut): the same stable order an insertion sort gives, equal areas
// keeping their places, and a list with an area that is not a number ordered as the
// insertion sort orders it.
TEST(RegionOrder, LongListsTakeTheStableOrderInBothDirections) {
  auto reference = [](std::vector<int32_t> &ids, std::vector<double> &areas, bool largest) {
    for (size_t i = 1; i < ids.size(); i++) {
      int32_t id = ids[i];
      double a = areas[i];
      size_t j = i;
      while (j > 0 && (largest ? areas[j - 1] < a : areas[j - 1] > a)) {
        ids[j] = ids[j - 1];
        areas[j] = areas[j - 1];
        j--;
      }
      ids[j] = id;
      areas[j] = a;
    }
  };
  struct Case {
    const char *what;
    int32_t n, distinct;  // list length, distinct areas (few: many ties)
    bool nan;             // one area is not a number
  } cases[] = {{"short", 10, 4, false},
               {"long with ties", 600, 7, false},
               {"long, all distinct", 400, 1 << 30, false},
               {"long with an area that is not a number", 300, 5, true}};
  rand_seed(11);
  for (const Case &k : cases) {
    std::vector<double> areas(k.n), expectAreas;
    std::vector<int32_t> counts(k.n), expectIds(k.n);
    std::vector<double *> rings(k.n);
    std::vector<double> marks(k.n);
    for (int32_t i = 0; i < k.n; i++) {
      areas[i] = (double)rand_uniform_int(0, k.distinct < k.n ? k.distinct - 1 : k.n * 10);
      counts[i] = i;
      rings[i] = &marks[i];
      expectIds[i] = i;
    }
    if (k.nan) areas[k.n / 2] = NAN;
    expectAreas = areas;
    for (int32_t round = 0; round < 4; round++) {
      bool largest = round % 2 == 0;
      reference(expectIds, expectAreas, largest);
      order_free_regions(rings.data(), counts.data(), areas.data(), k.n, largest ? 1 : 0);
      for (int32_t i = 0; i < k.n; i++) {
        ASSERT_EQ(counts[i], expectIds[i]) << k.what << " round " << round << " at " << i;
        ASSERT_EQ(rings[i], &marks[expectIds[i]]) << k.what << " at " << i;
      }
    }
  }
}
