// The legality test of a marker: the surface, its holes, fixed positions, overlaps, the
// double layer, minimum distances, common strips, splice marks and the pair cache; and a
// randomised comparison with Clipper on ESICUP pieces.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/tests/placed_outline.h"
#include "nestengine/placement/run_preparation.h"

namespace {

using plazfix::rect;

class Legality : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_error_list();
    layer_type = 0;
    g_surface_width = 100.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 100.0, 100000.0};
  }
  void TearDown() override {
    legality_pair_cache_free(&cache);
    plaz_free(&plaz);
    layer_type = 0;
    g_has_common_strip = 0;
    g_overlap_callback = nullptr;
    g_splice_max_distance = g_splice_max_length = 0.0;
    for (double &v : run_geometry) v = 0.0;
    free_request_constraint_lists();
    free_all_stencils();
    clear_error_list();
  }
  // Stencils from outlines (one copy each), and the placement with nothing placed.
  void make(const std::vector<std::vector<double>> &outlines,
            const std::vector<std::vector<std::vector<double>>> &holes = {}) {
    plazfix::table((int32_t)outlines.size());
    for (size_t k = 0; k < outlines.size(); k++)
      plazfix::stencil((int32_t)k + 1, outlines[k], 1, k < holes.size() ? holes[k]
                                                                         : std::vector<std::vector<double>>{});
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  }
  // Entry e placed with its reference point at (x, y).
  void put(int32_t e, double x, double y, double angle = 0.0, int32_t flip = 0) {
    plaz.placed[e] = 1;
    plaz.position[2 * e] = x;
    plaz.position[2 * e + 1] = y;
    plaz.angle[e] = angle;
    plaz.flip[e] = flip;
  }
  int32_t test(bool bCache = false) {
    return hg_teste_plaz_auf_legalitaet(&plaz, bCache ? &cache : nullptr);
  }
  std::string last_text() const {
    return error_list.count ? std::string(error_list.entries[error_list.count - 1]->text) : "";
  }
  PlacementRec plaz = {};
  LegalityPairCache cache = {};
};

TEST_F(Legality, SurfaceEdgesAreHeldToAShareOfTheWidth) {
  // The tolerance is 1e-10 of the width (1e-8 here): below what a host checking the layout on
  // its own allows. A piece 6.6e-3 below the strip (what a compaction once handed the
  // strip-packing driver) is off the surface.
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 5, -5e-9);
  put(2, 50, 0);
  EXPECT_EQ(test(), 0);
  EXPECT_EQ(error_list.count, 0);
  put(1, 5, -0.0066);
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap with surface (Snr=1)");
  EXPECT_EQ(g_legality_pair_tests, 0);  // at once: no pair is looked at
  EXPECT_STREQ(error_list.entries[0]->function_name, "hg_teste_plaz_auf_legalitaet");
  // The width and the left end likewise; the right end is open.
  put(1, 5, 90 + 2e-8);
  EXPECT_EQ(test(), 1);
  put(1, -2e-8, 0);
  EXPECT_EQ(test(), 1);
  put(1, 995, 90 + 5e-9);
  EXPECT_EQ(test(), 0);
  EXPECT_DOUBLE_EQ(legality_surface_tolerance(), 1e-8);
}

TEST_F(Legality, BaseContourIsHeldToTheSurfaceClosely) {
  make({rect(0, 0, 10, 10)});
  StencilRec *s = &stencil_table[1];
  s->base_contour = (StencilOutlineRec *)ne_calloc(1, sizeof(StencilOutlineRec));
  init_outline(s->base_contour);
  plazfix::fill_outline(s->base_contour, rect(0, 0, 10, 5));
  put(1, 5, -0.0005);
  EXPECT_EQ(test(), 1);
  put(1, 5, -5e-9);
  EXPECT_EQ(test(), 0);
  free_outline(s->base_contour);
  ne_free(s->base_contour);
  s->base_contour = nullptr;
}

// Entries a hair beyond an edge get the shift onto it; nothing moves beyond the reach, for a
// fixed entry, past the length limit or for a piece wider than the surface.
TEST_F(Legality, SettleOffsetsPutAPieceAHairOutsideBackOnTheEdge) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 120)});
  struct Case {
    double x, y, length_limit;
    double dx, dy;
  } cases[] = {
      {13.157, -0.0066, 1e99, 0.0, 0.0066},   // below the strip
      {40.0, 90.05, 1e99, 0.0, -0.05},        // above it
      {-0.03, 20.0, 1e99, 0.03, 0.0},         // left of its start
      {-0.03, 20.0, 9.99, 0.0, 0.0},          // the shift would end it past the length limit
      {5.0, -0.2, 1e99, 0.0, 0.0},            // beyond the reach: the test refuses it
      {5.0, -5e-9, 1e99, 0.0, 0.0},           // within the tolerance: left as it is
  };
  for (const Case &k : cases) {
    put(1, k.x, k.y);
    put(2, 300, 0);
    double off[10] = {};
    int32_t moved = -1;
    ASSERT_EQ(legality_settle_offsets(&plaz, k.length_limit, off, &moved), 0);
    EXPECT_NEAR(off[2], k.dx, 1e-12) << k.x << " " << k.y;
    EXPECT_NEAR(off[3], k.dy, 1e-12) << k.x << " " << k.y;
    EXPECT_EQ(moved, k.dx != 0.0 || k.dy != 0.0 ? 1 : 0);
    EXPECT_EQ(off[4], 0.0);
    EXPECT_EQ(off[5], 0.0);
    if (moved == 1) {
      EXPECT_EQ(test(), 1);
      put(1, k.x + off[2], k.y + off[3]);
      EXPECT_EQ(test(), 0) << last_text();
    }
  }
  // A fixed entry stays; a piece higher than the surface has no place across it.
  put(1, 5, -0.0066);
  plaz.fixed[1] = 1;
  put(4, 500, -0.05);
  double off[10] = {};
  int32_t moved = -1;
  ASSERT_EQ(legality_settle_offsets(&plaz, 1e99, off, &moved), 0);
  EXPECT_EQ(moved, 0);
  plaz.fixed[1] = 0;
}

TEST_F(Legality, SharedEdgeIsLegalATinyOverlapIsNot) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 4, 4)});
  put(1, 0, 0);
  put(2, 10, 0);
  EXPECT_EQ(test(), 0);
  put(2, 10 - 2e-6, 0);  // 2e-5 in common
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=1(),S2=2(),A=0.00)");
  // One wholly inside another, edges apart: the smaller area.
  put(2, 30, 0);
  put(3, 3, 3);
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=1(),S2=3(),A=16.00)");
}

TEST_F(Legality, StencilInAnotherStencilsHoleIsLegal) {
  make({rect(0, 0, 30, 30), rect(0, 0, 4, 4)}, {{rect(10, 10, 10, 10)}});
  put(1, 0, 0);
  put(2, 12, 12);
  EXPECT_EQ(test(), 0);
  // Reaching from the hole into the frame's material.
  put(2, 18, 12);
  EXPECT_EQ(test(), 1);
  EXPECT_NE(last_text().find("S1=1(),S2=2()"), std::string::npos);
  // Wholly in the material beside the hole.
  put(2, 2, 2);
  EXPECT_EQ(test(), 1);
}

TEST_F(Legality, SurfaceHoles) {
  make({rect(0, 0, 10, 10), rect(0, 0, 2, 2)});
  surface_obstacle_append((double *)ne_malloc(8 * sizeof(double)), 4, 0);
  std::vector<double> h = rect(50, 40, 20, 20);
  memcpy(surface_obstacles[0].outline.pts, h.data(), 8 * sizeof(double));
  ASSERT_EQ(measure_obstacle_outline(&surface_obstacles[0].outline), 0);
  put(1, 0, 0);
  put(2, 20, 20);
  EXPECT_EQ(test(), 0);
  put(1, 45, 45);  // crossing the hole's edge
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S=1(),Hole=0,A=50.00)");
  put(1, 0, 0);
  put(2, 55, 45);  // inside the hole
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S=2(),Hole=0,A=4.00)");
  put(2, 40, 45);  // touching it from outside
  EXPECT_EQ(test(), 0);
}

TEST_F(Legality, FixedPositions) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  StencilRec *s = &stencil_table[1];
  s->fixed_positions = (StencilFixedPosition *)ne_calloc(2, sizeof(StencilFixedPosition));
  s->fixed_position_count = 1;
  s->fixed_positions[0] = StencilFixedPosition{FIXED_KIND_POINT, FIXED_X_LIMITED, 20, 30, 0, 0,
                                               0, 0, 0, 0.0, 0};
  put(1, 20, 30);
  put(2, 60, 0);
  EXPECT_EQ(test(), 0);
  put(1, 20 + 1e-5, 30);
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains stencil which is not located in one of its "
                         "given fixed positions (S=1())");
  // A band across the width: any x, the outline's y range within [ny, py].
  s->fixed_positions[0] = StencilFixedPosition{FIXED_KIND_BAND, FIXED_Y_STRIP, 0, 0, 1e20, 1e20,
                                               25, 40, 0, 0.0, 0};
  put(1, 300, 28);
  EXPECT_EQ(test(), 0);
  put(1, 300, 31);
  EXPECT_EQ(test(), 1);
  // A stripe holds only at its own angle and flip; a second entry may be met instead.
  s->fixed_positions[0].kind = FIXED_KIND_STRIPE;
  s->fixed_positions[0].flip = 1;
  put(1, 300, 38, 0.0, 1);  // flipped about y 38: covers 28 .. 38
  EXPECT_EQ(test(), 0);
  put(1, 300, 38, 0.0, 0);
  EXPECT_EQ(test(), 1);
  s->fixed_position_count = 2;
  s->fixed_positions[1] = StencilFixedPosition{FIXED_KIND_BAND, FIXED_Y_STRIP, 0, 0, 1e20, 1e20,
                                               30, 50, 0, 0.0, 0};
  EXPECT_EQ(test(), 0);
}

TEST_F(Legality, PointFixedStencilsAreNotTestedAgainstTheSurfaceOrEachOther) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  for (int32_t k = 1; k <= 2; k++) {
    StencilRec *s = &stencil_table[k];
    s->fixed_positions = (StencilFixedPosition *)ne_calloc(1, sizeof(StencilFixedPosition));
    s->fixed_position_count = 1;
    s->fixed_positions[0] =
        StencilFixedPosition{FIXED_KIND_POINT, FIXED_X_LIMITED, 0, -5, 0, 0, 0, 0, 0, 0.0, 0};
  }
  put(1, 0, -5);
  put(2, 0, -5);
  EXPECT_EQ(test(), 0);
}

int32_t always_overlap(int32_t, double, double, double, int32_t, double, double, double) {
  return 1;
}
int32_t nCalls = 0;
std::vector<double> aLastCall;
int32_t record_call(int32_t a, double angle_a, double xa, double ya, int32_t b, double angle_b,
                    double xb, double yb) {
  nCalls++;
  aLastCall = {(double)a, angle_a, xa, ya, (double)b, angle_b, xb, yb};
  return 0;
}

TEST_F(Legality, OverlapCallbackDecidesForBoxesThatMeet) {
  make({rect(1, 2, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 0, 0);
  put(2, 30, 0);
  put(3, 35, 5, NEST_PI / 2);
  g_overlap_callback = always_overlap;
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=2(),S2=3(),A=1000000.00)");
  g_overlap_callback = record_call;
  nCalls = 0;
  EXPECT_EQ(test(), 0);
  EXPECT_EQ(nCalls, 1);  // only the pair whose boxes meet
  std::vector<double> want = {1, 0.0, 30, 0, 2, 90.0, 35, 5};
  ASSERT_EQ(aLastCall.size(), want.size());
  for (size_t k = 0; k < want.size(); k++) EXPECT_NEAR(aLastCall[k], want[k], 1e-12) << k;
  put(1, 20, 20);  // translation: position minus reference point
  put(3, 300, 0);
  nCalls = 0;
  g_overlap_callback = record_call;
  put(2, 25, 20);
  EXPECT_EQ(test(), 0);
  EXPECT_EQ(nCalls, 1);
  EXPECT_EQ(aLastCall[2], 19.0);
  EXPECT_EQ(aLastCall[3], 18.0);
}

TEST_F(Legality, MinimumDistance) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  run_geometry[RUN_DISTANCE_X] = 2.0;
  run_geometry[RUN_DISTANCE_Y] = 1e20;  // open: counts as 0
  set_run_distance();
  put(1, 0, 0);
  put(2, 12, 0);
  EXPECT_EQ(test(), 0);
  put(2, 11.985, 0);  // 0.99 x 2 is still kept
  EXPECT_EQ(test(), 0);
  put(2, 11.9, 0);
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains stencils 1 and 2 with distance 1.90 (<msa=2.00).");
}

TEST_F(Legality, DoubleLayerMirrorsTheFirstOutlineAtTheMiddle) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  layer_type = 1;
  put(1, 30, 10);
  put(2, 30, 80);
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=1(),S2=2(),A=100.00)");
  put(2, 30, 60);
  EXPECT_EQ(test(), 0);
  put(2, 35, 80);  // half overlapping the mirror image
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=1(),S2=2(),A=50.00)");
  layer_type = 0;  // an open layer has no mirror
  EXPECT_EQ(test(), 0);
  // A double-layer pair lies at its mirror on purpose.
  layer_type = 2;
  stencil_table[1].lr_partner = 2;
  stencil_table[2].lr_partner = 1;
  plaz.dl_role[1] = PLAZ_ROLE_UPPER;
  plaz.dl_role[2] = PLAZ_ROLE_LOWER;
  put(2, 30, 80);
  EXPECT_EQ(test(), 0);
}

TEST_F(Legality, OverlapPartnersOnADoubleLayer) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  layer_type = 2;
  StencilRec *s = &stencil_table[1];
  s->overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
  s->overlap_partners[0] = 2;
  s->overlap_count = 1;
  run_geometry[RUN_DISTANCE_X] = run_geometry[RUN_DISTANCE_Y] = 3.0;
  set_run_distance();
  put(1, 30, 10);
  put(2, 30, 80);  // on the mirror image
  EXPECT_EQ(test(), 0);
  put(2, 41, 10);  // closer than the distance
  EXPECT_EQ(test(), 0);
  put(2, 35, 10);  // a direct overlap is still one
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Best marker contains overlap (S1=1(),S2=2(),A=50.00)");
  s->overlap_count = 0;  // without the constraint both other tests apply
  put(2, 41, 10);
  EXPECT_EQ(test(), 1);
  put(2, 30, 80);
  EXPECT_EQ(test(), 1);
}

// Stencil k shares a strip with stencil partner: own strip point (px, py), the partner's
// record is its first.
void add_strip(int32_t k, int32_t partner, double px, double py, int32_t dirs, int32_t mirror,
               double width) {
  StencilRec *s = &stencil_table[k];
  s->strips = (StencilStrip **)ne_calloc(1, sizeof(StencilStrip *));
  s->strips[0] = (StencilStrip *)ne_calloc(1, sizeof(StencilStrip));
  s->strip_count = 1;
  StencilStrip *st = s->strips[0];
  st->x = px;
  st->y = py;
  st->partners = (int32_t *)ne_malloc(sizeof(int32_t));
  st->partners[0] = partner;
  st->partner_rec = (int32_t *)ne_malloc(sizeof(int32_t));
  st->partner_rec[0] = 0;
  st->offsets = (double *)ne_calloc(2, sizeof(double));
  st->partner_count = 1;
  st->width_v = st->width_h = width;
  st->dirs = dirs;
  st->mirror = mirror;
  st->enabled = 1;
}

TEST_F(Legality, CommonStrips) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  g_has_common_strip = 1;
  add_strip(1, 2, 5, 5, 3, 0, 0.5);
  add_strip(2, 1, 5, 5, 3, 0, 0.5);
  struct Case {
    double x2, y2;
    int32_t mirror;
    int32_t want;
  } aCases[] = {
      {40.3, 50, 0, 0},   // x within the strip width
      {70, 20.4, 0, 0},   // y within
      {70, 50, 0, 1},     // neither
      {70, 20.4, 2, 1},   // mirror 2: only the mirrored y counts
      {40.3, 50, 2, 0},   // the x condition still counts
      {70, 70.3, 2, 0},   // 25 + 75.3 = 100 within 0.3 of the width
      {70, 70.3, 1, 0},   // mirror 1: y or mirrored y
      {70, 20.2, 1, 0},
  };
  put(1, 40, 20);  // strip point (45, 25)
  for (const Case &c : aCases) {
    SCOPED_TRACE(::testing::Message() << c.x2 << ", " << c.y2 << " mirror " << c.mirror);
    stencil_table[1].strips[0]->mirror = c.mirror;
    put(2, c.x2, c.y2);
    EXPECT_EQ(test(), c.want);
  }
  EXPECT_EQ(last_text(),
            "Best marker contains stencils 1 and 2 which violate common strip constraint 0 of "
            "stencil 1.");
  stencil_table[1].strips[0]->enabled = 2;  // switched off
  stencil_table[1].strips[0]->mirror = 0;
  put(2, 70, 50);
  EXPECT_EQ(test(), 0);
}

TEST_F(Legality, SpliceMarksOnlyWithADistance) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 0, 0);
  put(2, 20, 0);
  ASSERT_EQ(splice_intervals_init(5.0, 0.0), 0);
  splice_intervals_add(0, 10);
  splice_intervals_add(20, 30);
  g_splice_max_distance = 0.0;
  EXPECT_EQ(test(), 0);
  g_splice_max_distance = 5.0;
  EXPECT_EQ(test(), 1);
  EXPECT_EQ(last_text(), "Splice marks of best marker are not legal");
  g_splice_max_distance = 10.0;
  EXPECT_EQ(test(), 0);
  free_constraint_buffers();
}

TEST_F(Legality, PairCacheSkipsOnlyUnchangedPairs) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  ASSERT_EQ(legality_pair_cache_alloc(&cache, plaz.count), 0);
  put(1, 0, 0);
  put(2, 10, 0);
  put(3, 40, 0);
  EXPECT_EQ(test(true), 0);
  EXPECT_EQ(g_legality_pair_tests, 3);
  EXPECT_EQ(test(true), 0);
  EXPECT_EQ(g_legality_pair_tests, 0);
  put(2, 10 - 1e-5, 0);  // into an overlap of 1e-4
  EXPECT_EQ(test(true), 1);
  put(2, 10, 0);
  plaz.angle[3] = 2e-6;  // beyond the angle tolerance: pairs with 3 again
  EXPECT_EQ(test(true), 0);
  // (1,2) is back at the poses its legal record was stored with; only the pairs with 3.
  EXPECT_EQ(g_legality_pair_tests, 2);
  plaz.angle[3] = 2.5e-6;
  EXPECT_EQ(test(true), 0);
  EXPECT_EQ(g_legality_pair_tests, 0);
  plaz.flip[1] = 2;  // a flip about x 0: the outline now lies left of the surface
  EXPECT_EQ(test(true), 1);
  // A cache for another entry count is not used.
  plaz.flip[1] = 0;
  LegalityPairCache other = {};
  ASSERT_EQ(legality_pair_cache_alloc(&other, plaz.count + 1), 0);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, &other), 0);
  EXPECT_EQ(g_legality_pair_tests, 3);
  legality_pair_cache_free(&other);
  EXPECT_EQ(legality_pair_cache_alloc(&other, LEGALITY_PAIR_CACHE_MAX_ENTRIES), 9);
}

// Without a pair cache only the pairs whose x ranges meet are tested; with one every pair is.
// On a long marker of scattered entries, a long thin piece among them and faults between
// entries far apart in number, both find the same first fault and count the same pairs.
TEST_F(Legality, PairsNearEachOtherFindWhatAllPairsFind) {
  std::mt19937 rng(199);
  const int32_t n = 90;
  std::vector<std::vector<double>> outlines = {rect(0, 0, 400, 5)};  // entry 1: the long one
  for (int32_t k = 2; k <= n; k++)
    outlines.push_back(rect(0, 0, 5.0 + (double)(rng() % 15), 5.0 + (double)(rng() % 15)));
  make(outlines);
  // the small entries each in a cell of 25 by 25 in three rows, in scrambled order
  std::vector<int32_t> cells(120);
  for (int32_t c = 0; c < 120; c++) cells[(size_t)c] = c;
  std::shuffle(cells.begin(), cells.end(), rng);
  auto base = [&]() {
    put(1, 100, 80);
    for (int32_t k = 2; k <= n; k++)
      put(k, 25.0 * (cells[(size_t)k] % 40), 25.0 * (cells[(size_t)k] / 40));
  };
  struct Case {
    const char *what;
    std::vector<std::vector<double>> moves;  // entry, x, y
    double distance;
  } aCases[] = {
      {"legal", {}, 0.0},
      {"a late entry onto an early one", {{80, -1, -1}}, 0.0},
      {"two faults: the one of the lower entry is found", {{60, -1, -1}, {30, -1, -1}}, 0.0},
      {"onto the far end of the long entry", {{45, 495, 78}}, 0.0},
      {"too close to its neighbour in x", {{20, 600, 72}, {70, -2, 20}}, 2.0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.what);
    base();
    run_geometry[RUN_DISTANCE_X] = run_geometry[RUN_DISTANCE_Y] = c.distance;
    set_run_distance();
    for (const std::vector<double> &m : c.moves) {
      int32_t e = (int32_t)m[0];
      if (m[1] == -1) {  // onto the entry of the next lower number, 3 to the right
        put(e, plaz.position[2 * (e - 7)] + 3, plaz.position[2 * (e - 7) + 1]);
      } else if (m[1] == -2) {  // 1.5 right of entry m[2], where nothing else lies
        int32_t f = (int32_t)m[2];
        const std::vector<double> &o = outlines[(size_t)f - 1];
        put(e, plaz.position[2 * f] + o[4] + 1.5, plaz.position[2 * f + 1]);
      } else {
        put(e, m[1], m[2]);
      }
    }
    clear_error_list();
    int32_t rcNear = test();
    int32_t nNear = g_legality_pair_tests;
    std::string sNear = last_text();
    ASSERT_EQ(legality_pair_cache_alloc(&cache, plaz.count), 0);  // empty: every pair
    clear_error_list();
    EXPECT_EQ(test(true), rcNear);
    EXPECT_EQ(g_legality_pair_tests, nNear);
    EXPECT_EQ(last_text(), sNear);
    EXPECT_EQ(rcNear, c.moves.empty() ? 0 : 1);
    if (c.distance > 0.0) {
      EXPECT_EQ(sNear, "Best marker contains stencils 20 and 70 with distance 1.50 (<msa=2.00).");
    }
    if (c.moves.empty()) {
      EXPECT_EQ(nNear, n * (n - 1) / 2);
    }
  }
}

TEST_F(Legality, ShortMemoryIsNeverAPass) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 0, 0);
  put(2, 20, 0);
  for (int32_t n = 1; n <= 4; n++) {
    ne_alloc_fail_after(n, 1);
    int32_t rc = test();
    ne_alloc_fail_after(0, 0);
    if (rc == 0) break;  // the test needed fewer allocations than n
    EXPECT_EQ(rc, 1) << n;
  }
  EXPECT_EQ(test(), 0);
}

#if VESTAMO_HAVE_STRIP_PACKING
// Clipper's common area of two placed polygons, the first with holes.
double clipper_common(const std::vector<double> &a, const std::vector<std::vector<double>> &aHoles,
                      const std::vector<double> &b) {
  ClipperLib::Paths pa = {clipper_path(a.data(), (int32_t)a.size() / 2)};
  for (const auto &h : aHoles) {
    ClipperLib::Path ph = clipper_path(h.data(), (int32_t)h.size() / 2);
    pa.push_back(ph);
  }
  // Outer and holes by even-odd: a hole inside the outline is cut out whatever its direction.
  ClipperLib::Clipper c;
  c.AddPaths(pa, ClipperLib::ptSubject, true);
  c.AddPath(clipper_path(b.data(), (int32_t)b.size() / 2), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
  return clipper_paths_area(out);
}

void box_of(const std::vector<double> &p, double *b) {
  b[0] = b[2] = 1e99;
  b[1] = b[3] = -1e99;
  for (size_t i = 0; i < p.size(); i += 2) {
    b[0] = std::min(b[0], p[i]);
    b[1] = std::max(b[1], p[i]);
    b[2] = std::min(b[2], p[i + 1]);
    b[3] = std::max(b[3], p[i + 1]);
  }
}

TEST_F(Legality, AgreesWithClipperOnEsicupPieces) {
  std::vector<std::vector<double>> all = polyfix::load_strip_packing_outlines();
  if (all.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::mt19937 rng(6060);
  std::vector<std::vector<double>> outlines;
  for (int k = 0; k < 24; k++) outlines.push_back(all[rng() % all.size()]);
  // A frame with a square hole, for pieces lying in holes of others.
  outlines.push_back(rect(0, 0, 120, 120));
  std::vector<double> hole = rect(20, 20, 80, 80);
  std::vector<std::vector<std::vector<double>>> holes(outlines.size());
  holes.back() = {hole};
  make(outlines, holes);
  g_surface_box = SurfaceBox{-1e5, -1e5, 1e6, 1e5, 1e10};
  const int32_t frame = (int32_t)outlines.size();
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int32_t nLegal = 0, nIllegal = 0, nSkipped = 0, nTouch = 0, nInHole = 0;
  for (int trial = 0; trial < 4000 && !HasFailure(); trial++) {
    for (int32_t e = 1; e <= plaz.count; e++) plaz.placed[e] = 0;
    int32_t a = trial % 5 == 0 ? frame : 1 + (int32_t)(rng() % (outlines.size() - 1));
    int32_t b = 1 + (int32_t)(rng() % (outlines.size() - 1));
    if (b == a) continue;
    int kind = (int)(rng() % 4);  // 0 random, 1 touching in x, 2 just apart, 3 turned freely
    double angA = kind == 3 ? 2.0 * NEST_PI * u(rng) : 0.5 * NEST_PI * (double)(rng() % 4);
    double angB = kind == 3 ? 2.0 * NEST_PI * u(rng) : 0.5 * NEST_PI * (double)(rng() % 4);
    int32_t flipA = (int32_t)(rng() % 4), flipB = (int32_t)(rng() % 4);
    const std::vector<double> &oa = outlines[a - 1], &ob = outlines[b - 1];
    std::vector<double> pa = placed(oa, 0, 0, angA, flipA);
    std::vector<double> pb0 = placed(ob, 0, 0, angB, flipB);
    double ba[4], bb[4];
    box_of(pa, ba);
    box_of(pb0, bb);
    double x = 0, y = 0;
    if (a == frame && trial % 2 == 0) {
      // Inside the hole, maybe reaching into the frame.
      x = 20 + (80 - (bb[1] - bb[0])) * (1.2 * u(rng) - 0.1) - bb[0];
      y = 20 + (80 - (bb[3] - bb[2])) * (1.2 * u(rng) - 0.1) - bb[2];
    } else if (kind == 1 || kind == 2) {
      x = ba[1] - bb[0] + (kind == 2 ? 0.01 : 0.0);
      y = round(ba[2] + (ba[3] - ba[2]) * u(rng) - bb[2]);
    } else {
      x = ba[0] - bb[1] + (ba[1] - ba[0] + bb[1] - bb[0]) * u(rng);
      y = ba[2] - bb[3] + (ba[3] - ba[2] + bb[3] - bb[2]) * u(rng);
    }
    std::vector<double> pb = placed(ob, x, y, angB, flipB);
    // The frame's hole placed as the frame is (about the frame's reference point).
    std::vector<std::vector<double>> holesA;
    if (a == frame) {
      std::vector<double> shifted = hole;
      std::vector<double> withRef = {oa[0], oa[1]};
      withRef.insert(withRef.end(), shifted.begin(), shifted.end());
      std::vector<double> h = placed(withRef, 0, 0, angA, flipA);
      holesA.push_back(std::vector<double>(h.begin() + 2, h.end()));
    }
    double common = clipper_common(pa, holesA, pb);
    // Clipper rounds to 1e-6: near the thresholds neither answer is wrong.
    int32_t want = common < 1e-9 ? 0 : (common > 1e-2 ? 1 : -1);
    if (want < 0) {
      nSkipped++;
      continue;
    }
    plaz.placed[a] = plaz.placed[b] = 1;
    plaz.position[2 * a] = plaz.position[2 * a + 1] = 0.0;
    plaz.angle[a] = angA;
    plaz.flip[a] = flipA;
    plaz.position[2 * b] = x;
    plaz.position[2 * b + 1] = y;
    plaz.angle[b] = angB;
    plaz.flip[b] = flipB;
    clear_error_list();
    int32_t got = test();
    ASSERT_EQ(got, want) << "trial " << trial << " stencils " << a << ", " << b << " kind "
                         << kind << " common " << common << " " << last_text();
    (got ? nIllegal : nLegal)++;
    if (kind == 1 && want == 0) nTouch++;
    if (a == frame && want == 0 && trial % 2 == 0) nInHole++;
  }
  EXPECT_GT(nLegal, 800);
  EXPECT_GT(nIllegal, 800);
  EXPECT_GT(nTouch, 100);
  EXPECT_GT(nInHole, 50);
  EXPECT_LT(nSkipped, 400);
}
#endif

}  // namespace
