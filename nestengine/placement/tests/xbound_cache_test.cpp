// Partner activity of a placement entry, the reference point of a wanted box, and the
// x-bounds cache: recording, narrowing, the pair table, similar stencils, the fixing phase and
// the group bounds.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <set>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/box_reference.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/xbound_cache.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

using plazfix::rect;

class XboundCache : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  void SetUp() override {
    nest_request_number++;  // a request of its own
    g_run_number = 1;
    layer_type = 0;
    surface_pattern = 0;
    g_surface_box = SurfaceBox{0.0, 0.0, 20000.0, 100.0, 2000000.0};
    g_surface_width = 100.0;
    g_max_stencil_extent = 12.0;
    hodo_option_mask = 0;
    // Stencil 1: a 10 x 5 rectangle, two copies (entries 1 and 2); stencil 2: 4 x 4 (entry 3).
    // Reference points at the lower left corners.
    plazfix::table(2);
    plazfix::stencil(1, rect(0, 0, 10, 5), 2);
    plazfix::stencil(2, rect(0, 0, 4, 4), 1);
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    install_xbound_cache();
  }
  void TearDown() override {
    free_run_state();
    free_xbound_cache();
    free_all_stencils();
    g_run_number = 0;
    surface_pattern = 0;
    g_rapport_x = g_rapport_y = 0.0;
    hodo_option_mask = 0;
    g_cur_length = g_cur_length2 = 0.0;
    g_fix_request = 0;
    g_fix_phase = FIX_PHASE_FREE;
    ne_free(g_fix_remembered);
    g_fix_remembered = nullptr;
    g_fix_remembered_count = 0;
  }
  // The query of entry e: its lower and upper reference x.
  std::pair<double, double> query(int32_t e, double angle = 0.0, int32_t flip = 0) {
    double lo = 0.0, hi = 0.0;
    EXPECT_EQ(entry_xbound_cache(g_run_number, p, e, flip, angle, &lo, &hi, XBOUND_QUERY), 0);
    return {lo, hi};
  }
  void record(int32_t e, double lo, double hi, int32_t mode, double angle = 0.0,
              int32_t flip = 0) {
    EXPECT_EQ(entry_xbound_cache(g_run_number, p, e, flip, angle, &lo, &hi, mode), 0);
  }
  static bool open_below(double x) { return x <= -NEST_NO_LIMIT; }
  static bool open_above(double x) { return x >= NEST_NO_LIMIT; }
};

TEST_F(XboundCache, NothingRecordedNarrowsNothing) {
  for (int32_t e = 1; e <= 3; e++) {
    auto [lo, hi] = query(e);
    EXPECT_TRUE(open_below(lo)) << e;
    EXPECT_TRUE(open_above(hi)) << e;
  }
  double lo = 0.0, hi = 0.0;
  EXPECT_EQ(entry_xbound_cache(1, p, 4, 0, 0.0, &lo, &hi, XBOUND_QUERY), 9);
  EXPECT_TRUE(open_below(lo));
  EXPECT_TRUE(open_above(hi));
}

TEST_F(XboundCache, RecordedEdgesReachTheSameShapeThroughThePairTable) {
  ASSERT_EQ(build_pair_fits(), 0);  // each stencil fits itself
  record(1, 30.0, 80.0, XBOUND_RECORD_NARROW);
  // The box edges 30 and 90 at angle 0 back as reference x for both copies of the stencil.
  for (int32_t e : {1, 2}) {
    auto [lo, hi] = query(e);
    EXPECT_DOUBLE_EQ(lo, 30.0) << e;
    EXPECT_DOUBLE_EQ(hi, 80.0) << e;
  }
  EXPECT_TRUE(open_below(query(3).first));  // another shape
  EXPECT_TRUE(open_below(query(1, NEST_HALF_PI).first));  // another angle
  EXPECT_TRUE(open_below(query(1, 0.0, 1).first));  // another flip
  // Mode 0 only narrows, mode 3 overwrites.
  record(1, 20.0, 90.0, XBOUND_RECORD_NARROW);
  EXPECT_DOUBLE_EQ(query(1).first, 30.0);
  EXPECT_DOUBLE_EQ(query(1).second, 80.0);
  record(1, 20.0, 90.0, XBOUND_RECORD_SET);
  EXPECT_DOUBLE_EQ(query(1).first, 20.0);
  EXPECT_DOUBLE_EQ(query(1).second, 90.0);
  // The next run starts empty.
  g_run_number = 2;
  EXPECT_TRUE(open_below(query(1).first));
  EXPECT_EQ(xbound_cache_record(1)->slot_count, 0);
}

TEST_F(XboundCache, EveryStencilOfAGroupLendsItsEdgesWhereverItsEntriesStand) {
  // A request of its own: stencils 1 and 3 are the same 10 x 5 rectangle (one group, head 1)
  // with the 4 x 4 box 2 between them, so the group's entries 1, 2 and 4 are not adjacent.
  plaz_free(p);
  free_all_stencils();
  nest_request_number++;
  plazfix::table(3);
  plazfix::stencil(1, rect(0, 0, 10, 5), 2);
  plazfix::stencil(2, rect(0, 0, 4, 4), 1);
  plazfix::stencil(3, rect(0, 0, 10, 5), 1);
  ASSERT_EQ(plaz_alloc(p), 0);
  ASSERT_EQ(plaz_reset_entries(p), 0);
  for (int32_t k : {1, 3}) {  // the group as the shape comparison of whole outlines makes it
    StencilRec *s = &stencil_table[k];
    s->equal_count = 2;
    s->equal_members = (int32_t *)ne_malloc(2 * sizeof(int32_t));
    s->equal_swappable = (int32_t *)ne_malloc(2 * sizeof(int32_t));
    s->equal_members[0] = 1;
    s->equal_members[1] = 3;
    s->equal_swappable[0] = s->equal_swappable[1] = 1;
  }
  ASSERT_EQ(build_pair_fits(), 0);  // each group fits itself
  ASSERT_EQ(p->stencil[4], 3);
  record(4, 30.0, 80.0, XBOUND_RECORD_NARROW);
  for (int32_t e : {1, 2, 4}) {
    auto [lo, hi] = query(e);
    EXPECT_DOUBLE_EQ(lo, 30.0) << e;
    EXPECT_DOUBLE_EQ(hi, 80.0) << e;
  }
  EXPECT_TRUE(open_below(query(3).first));
  // The tightest edges of the group win, whichever entry recorded them.
  record(2, 40.0, 70.0, XBOUND_RECORD_NARROW);
  record(3, 50.0, 60.0, XBOUND_RECORD_NARROW);  // another shape: no say
  EXPECT_DOUBLE_EQ(query(4).first, 40.0);
  EXPECT_DOUBLE_EQ(query(4).second, 70.0);
  // A new run starts from nothing, and its records are found again.
  g_run_number = 2;
  EXPECT_TRUE(open_below(query(1).first));
  record(1, 10.0, 90.0, XBOUND_RECORD_NARROW);
  EXPECT_DOUBLE_EQ(query(4).first, 10.0);
}

TEST_F(XboundCache, AFifthAngleAndFlipReplacesOneOfFourSlots) {
  const double aAngles[4] = {0.0, NEST_HALF_PI, NEST_PI, 1.5 * NEST_PI};
  std::set<int32_t> replaced;
  for (uint32_t seed = 1; seed <= 12; seed++) {
    g_run_number = (int32_t)seed + 10;  // a fresh run each time
    rand_seed(seed);
    for (double a : aAngles) record(1, 10.0, 50.0, XBOUND_RECORD_NARROW, a, 0);
    record(1, 10.0, 50.0, XBOUND_RECORD_NARROW, 0.0, 1);
    const XboundRec *r = xbound_cache_record(1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->slot_count, 4);
    int32_t nFlip1 = 0, nKept = 0;
    for (int32_t i = 0; i < 4; i++) {
      if (r->flip[i] == 1) {
        nFlip1++;
        EXPECT_EQ(r->angle[i], 0.0);
        replaced.insert(i);
      } else {
        EXPECT_EQ(r->angle[i], aAngles[i]);  // the others stay in their slots
        nKept++;
      }
    }
    EXPECT_EQ(nFlip1, 1);
    EXPECT_EQ(nKept, 3);
  }
  EXPECT_GE(replaced.size(), 2u);  // the slot replaced is drawn
}

// 1 when turning by a carries angle alpha to beta, all modulo a full turn.
bool turn_carries(double beta, double alpha, double a) {
  double d = fmod(fmod(beta - alpha - a, NEST_TWO_PI) + NEST_TWO_PI, NEST_TWO_PI);
  return d < 1e-6 || NEST_TWO_PI - d < 1e-6;
}

// A query answered from every entry's record: the tightest edges of the entries of the groups
// that fit entry e's stencil, at the poses the fits turn onto (angle, flip), as reference x.
std::pair<double, double> query_by_every_record(const PlacementRec *p, int32_t e, double angle,
                                                int32_t flip) {
  double lo = -NEST_INFINITY, hi = NEST_INFINITY;
  const StencilRec *s = &stencil_table[p->stencil[e]];
  for (int32_t i = 0; i < s->pair_fit_count; i++)
    for (int32_t j = 1; j <= p->count; j++) {
      const XboundRec *r = xbound_cache_record(j);
      if (!r || stencil_group_head(p->stencil[j]) != s->pair_fits[i].partner) continue;
      for (int32_t k = 0; k < r->slot_count; k++) {
        if (r->flip[k] != flip || !turn_carries(r->angle[k], angle, s->pair_fits[i].angle))
          continue;
        lo = std::max(lo, r->lower[k]);
        hi = std::min(hi, r->upper[k]);
      }
    }
  double mid = (g_surface_box.min_y + g_surface_box.max_y) * 0.5, aLo[2], aHi[2];
  ref_point_for_box(p, e, flip, angle, lo, NEST_INFINITY, mid, NEST_INFINITY, aLo);
  ref_point_for_box(p, e, flip, angle, NEST_INFINITY, hi, mid, NEST_INFINITY, aHi);
  return {aLo[0], aHi[0]};
}

// Many entries of one group narrowed and overwritten at random at more poses than a record
// has slots (so that slots are taken over): every query gives what every entry's record says.
TEST_F(XboundCache, QueriesAgreeWithEveryRecordOfTheGroup) {
  plaz_free(p);
  free_all_stencils();
  nest_request_number++;
  plazfix::table(2);
  plazfix::stencil(1, rect(0, 0, 10, 5), 3);
  plazfix::stencil(2, rect(0, 0, 4, 4), 2);
  ASSERT_EQ(plaz_alloc(p), 0);
  ASSERT_EQ(plaz_reset_entries(p), 0);
  ASSERT_EQ(build_pair_fits(), 0);
  ASSERT_GT(stencil_table[1].pair_fit_count, 0);
  const double aAngles[4] = {0.0, NEST_HALF_PI, NEST_PI, 1.5 * NEST_PI};
  std::mt19937 rng(11);
  rand_seed(3);
  int32_t nChecked = 0;
  for (int step = 0; step < 600; step++) {
    int32_t e = 1 + (int32_t)(rng() % 5);
    double angle = aAngles[rng() % 4];
    int32_t flip = (int32_t)(rng() % 2);
    if (step % 97 == 96) g_run_number++;  // a new run now and then
    if (rng() % 3 != 0) {
      double lo = (double)(rng() % 300), hi = lo + 20.0 + (double)(rng() % 300);
      record(e, lo, hi, rng() % 3 == 0 ? XBOUND_RECORD_SET : XBOUND_RECORD_NARROW, angle, flip);
      continue;
    }
    SCOPED_TRACE("step " + std::to_string(step));
    auto got = query(e, angle, flip);
    auto want = query_by_every_record(p, e, angle, flip);
    EXPECT_EQ(got.first, want.first);
    EXPECT_EQ(got.second, want.second);
    nChecked += !open_below(want.first);
  }
  EXPECT_GT(nChecked, 50);  // most queries were narrowed
}

TEST_F(XboundCache, GroupBoundsStartEveryEntryAtTheMarkerLength) {
  ASSERT_EQ(laying_order_alloc(&g_cur_order, 3), 0);
  for (int32_t i = 0; i < 3; i++) g_cur_order.entry[i] = i + 1;
  g_cur_order.angle[0] = NEST_HALF_PI;  // entry 1 lies turned
  p->group[3] = 2;                       // entry 3 is in another group
  struct Case {
    int32_t mode;
    double x0;  // where the boxes may start; 1e99: not raised
  } aCases[] = {{0, 50.0}, {1, 38.0}, {2, 1e99}, {3, 1e99}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.mode);
    g_run_number++;
    g_cur_length = 50.0;
    ASSERT_EQ(raise_group_xbounds(p, 1, c.mode), 0);
    for (int32_t e = 1; e <= 3; e++) {
      double angle = g_cur_order.angle[e - 1];
      auto [lo, hi] = query(e, angle);
      EXPECT_TRUE(open_above(hi)) << e;
      if (c.x0 > 1e98 || e == 3) {
        EXPECT_TRUE(open_below(lo)) << e;
        continue;
      }
      double xmin = 0.0;
      entry_extremes_at(p, e, lo, 0.0, 0, angle, &xmin, nullptr, nullptr, nullptr);
      EXPECT_NEAR(xmin, c.x0, 1e-9) << e;
    }
  }
}

TEST_F(XboundCache, SimilarStencilsLendTheirEdgesWhileTheCacheIsOn) {
  // Stencil 1 (area 50) is similar to stencil 2 (16): 50 / 16 > 0.9; not the other way round.
  record(3, 100.0, 200.0, XBOUND_RECORD_NARROW);
  EXPECT_TRUE(open_below(query(1).first));
  hodo_option_mask = 1;
  auto [lo, hi] = query(1);
  EXPECT_DOUBLE_EQ(lo, 100.0 - 0.5 * 12.0);
  // The box must end by 204 + 6; the reference x of that end.
  EXPECT_DOUBLE_EQ(hi, 204.0 + 6.0 - 10.0);
  record(1, 300.0, 400.0, XBOUND_RECORD_NARROW);
  g_run_number = 2;
  record(1, 300.0, 400.0, XBOUND_RECORD_NARROW);
  EXPECT_TRUE(open_below(query(3).first));
}

TEST_F(XboundCache, TheFrontStripPhaseKeepsFixedEntriesAndHoldsBackFreeOnes) {
  g_fix_request = nest_request_number;
  g_fix_phase = FIX_PHASE_FRONT_STRIPS;
  g_fix_cut_strip = 1;
  g_strip_width = 20.0;  // the fixed strips end at 40
  g_fix_remembered = (FixRememberedEntry *)ne_calloc(4, sizeof(FixRememberedEntry));
  g_fix_remembered_count = 3;
  g_fix_remembered[2] = FixRememberedEntry{0.0, 1, 0, 0};
  int32_t hglr = g_hglr.value.i, hgas = g_hgas.value.i;
  g_hglr.value.i = 1;
  g_hgas.value.i = 1;
  p->fixed[1] = 1;
  record(1, 30.0, 80.0, XBOUND_RECORD_NARROW, 0.0, 0);
  record(1, 40.0, 80.0, XBOUND_RECORD_NARROW, NEST_HALF_PI, 0);
  g_run_number = 2;
  query(3);  // the first call of the run
  const XboundRec *r = xbound_cache_record(1);
  ASSERT_EQ(r->slot_count, 2);
  EXPECT_EQ(r->lower[0], 30.0);  // its own pose keeps its lower edge
  EXPECT_EQ(r->upper[0], 1e99);
  EXPECT_EQ(r->lower[1], -1e99);  // another angle keeps nothing
  // A free entry in its remembered pose starts no further left than 40 - max(10, 20).
  EXPECT_DOUBLE_EQ(query(2).first, 20.0);
  EXPECT_TRUE(open_below(query(2, NEST_HALF_PI).first));  // not its remembered angle
  g_hglr.value.i = 3;
  EXPECT_TRUE(open_below(query(2).first));
  g_hglr.value.i = hglr;
  g_hgas.value.i = hgas;
}

TEST(BoxReference, ReferencePointOfAWantedBox) {
  plazfix::table(1);
  plazfix::stencil(1, rect(0, 0, 10, 5), 1);
  PlacementRec p{};
  ASSERT_EQ(plaz_alloc(&p), 0);
  ASSERT_EQ(plaz_reset_entries(&p), 0);
  struct Case {
    int32_t flip;
    double angle, left, right, bottom, top, x, y;
  } aCases[] = {
      {0, 0.0, 7, 1e99, 3, 1e99, 7, 3},
      {0, 0.0, 1e98, 30, 1e98, 20, 20, 15},     // right and top edges
      {0, NEST_HALF_PI, 7, 1e99, 3, 1e99, 12, 3}, // turned: x from -5 to 0
      {0, -0.2, 7, 1e99, 3, 1e99, 7, 3},        // at or below 0 counts as 0
      {0, 2e-6, 7, 1e99, 3, 1e99, 7, 3},        // a quarter turn within 1e-5
      {1, 0.0, 7, 1e99, 3, 1e99, 7, 8},         // mirrored: y from -5 to 0
  };
  for (const Case &c : aCases) {
    double pos[2] = {-1, -1};
    ASSERT_EQ(ref_point_for_box(&p, 1, c.flip, c.angle, c.left, c.right, c.bottom, c.top, pos),
              0);
    EXPECT_NEAR(pos[0], c.x, 1e-9) << c.angle << " " << c.flip;
    EXPECT_NEAR(pos[1], c.y, 1e-9) << c.angle << " " << c.flip;
  }
  double pos[2] = {-1, -1};
  EXPECT_EQ(ref_point_for_box(&p, 2, 0, 0.0, 0, 0, 0, 0, pos), 9);
  EXPECT_EQ(pos[0], -1);
  plaz_free(&p);
  free_all_stencils();
}

int32_t ignore_findings(NestErrorDetails *) { return 0; }

TEST(BoxReference, AnyPoseAgainstTheOutlineMovedByHand) {
  // A validated stencil (its outlines built as for a request) at random flips and angles: the
  // outline mirrored, turned and moved to the position found has its box where it was asked.
  valfix::Request r;
  r.add({3, 1, 2, 6, 7, 9, 11, 4, 8, 0}, 0.0, 3);
  nest_request_number++;
  ASSERT_EQ(valfix::validate_directly(r, ignore_findings), VALIDATION_OK);
  PlacementRec p{};
  ASSERT_EQ(plaz_alloc(&p), 0);
  ASSERT_EQ(plaz_reset_entries(&p), 0);
  const StencilRec *s = &stencil_table[1];
  const StencilOutlineRec *o = s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  std::mt19937 rng(214);
  std::uniform_real_distribution<double> uAngle(0.0, NEST_TWO_PI), uEdge(-50.0, 50.0);
  for (int32_t trial = 0; trial < 60; trial++) {
    int32_t flip = trial % 4;
    double angle = trial < 8 ? (trial % 4) * NEST_HALF_PI : uAngle(rng);
    double left = uEdge(rng), bottom = uEdge(rng);
    bool bRight = trial % 3 == 1;  // the right and top edges instead
    double pos[2];
    ASSERT_EQ(ref_point_for_box(&p, 1, flip, angle, bRight ? 1e99 : left, left,
                                bRight ? 1e99 : bottom, bottom, pos), 0);
    std::vector<double> q(o->pts, o->pts + 2 * o->count);
    double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
    for (size_t i = 0; i < q.size(); i += 2) {
      double x = q[i] - s->ref_x, y = q[i + 1] - s->ref_y;
      if (flip == 1 || flip == 3) y = -y;
      if (flip == 2 || flip == 3) x = -x;
      double X = pos[0] + x * cos(angle) - y * sin(angle);
      double Y = pos[1] + x * sin(angle) + y * cos(angle);
      xmin = fmin(xmin, X), xmax = fmax(xmax, X), ymin = fmin(ymin, Y), ymax = fmax(ymax, Y);
    }
    EXPECT_NEAR(bRight ? xmax : xmin, left, 1e-6) << trial;
    EXPECT_NEAR(bRight ? ymax : ymin, bottom, 1e-6) << trial;
  }
  plaz_free(&p);
  free_engine_data();
}

class PartnerActivity : public XboundCache {
 protected:
  void SetUp() override {
    XboundCache::SetUp();
    // Stencil 1 links to stencil 2 along x, stencil 2 back along y; each is the other's
    // relation 0.
    for (int32_t k = 1; k <= 2; k++) {
      StencilRec *s = &stencil_table[k];
      s->relations = (StencilRelation *)ne_calloc(1, sizeof(StencilRelation));
      s->relation_count = 1;
      s->relations[0].partner = 3 - k;
      s->relations[0].reverse_index = 0;
      s->relations[0].direction = k == 1 ? 0.0 : NEST_HALF_PI;
      s->allowance_x = 0.5;
      s->allowance_y = 0.25;
    }
    ASSERT_EQ(plaz_reset_entries(p), 0);
    surface_pattern = 2;
    g_rapport_x = 6.0;
    g_rapport_y = 4.0;
  }
  std::vector<int32_t> state() const {  // flag and count of entries 1, 2, 3
    std::vector<int32_t> v;
    for (int32_t e = 1; e <= 3; e++) {
      v.push_back(p->part_flags[e][0]);
      v.push_back(p->part_count[e]);
    }
    return v;
  }
};

TEST_F(PartnerActivity, SwitchingOffAndRestoringBringsBothEntriesBack) {
  const std::vector<int32_t> on = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(state(), on);
  ASSERT_EQ(plaz_pattern_activity(p, 1, 0, ACTIVITY_OFF_AND_SAVE), 0);
  // Entry 1 and the partner's first entry (3) go off; the second copy (2) stays.
  EXPECT_EQ(state(), (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(p->allowance[2], -6.0);  // along x on checks: the repeat
  EXPECT_EQ(p->allowance[3], 0.25);
  // Switching off again changes no count.
  ASSERT_EQ(plaz_pattern_activity(p, 1, -1, ACTIVITY_OFF_AND_SAVE), 0);
  EXPECT_EQ(state(), (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));
  ASSERT_EQ(plaz_pattern_activity(p, 3, -1, ACTIVITY_OFF_AND_SAVE), 0);
  EXPECT_EQ(p->allowance[7], -4.0);  // entry 3 links along y
  ASSERT_EQ(plaz_pattern_activity(p, 0, -1, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(state(), on);
  EXPECT_EQ(p->allowance[2], 0.5);
  EXPECT_EQ(p->allowance[7], 0.25);
  // A fixed entry keeps its allowance, yet its partner flags come back.
  p->fixed[3] = 1;
  ASSERT_EQ(plaz_pattern_activity(p, 1, 0, ACTIVITY_OFF_AND_SAVE), 0);
  ASSERT_EQ(plaz_pattern_activity(p, 3, 0, ACTIVITY_OFF_AND_SAVE), 0);
  ASSERT_EQ(plaz_pattern_activity(p, 0, -1, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(state(), on);
  EXPECT_EQ(p->allowance[2], 0.5);
  EXPECT_EQ(p->allowance[7], -4.0);
  p->fixed[3] = 0;
  p->allowance[7] = 0.25;
  // Restored once: a second restore changes nothing.
  ASSERT_EQ(plaz_pattern_activity(p, 0, -1, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(state(), on);
}

TEST_F(PartnerActivity, WhatWasNotSavedOrWithoutPatternStaysOff) {
  ASSERT_EQ(plaz_pattern_activity(p, 1, 0, ACTIVITY_OFF), 0);
  ASSERT_EQ(plaz_pattern_activity(p, 1, 0, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(state(), (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));
  ASSERT_EQ(plaz_reset_entries(p), 0);
  ASSERT_EQ(plaz_pattern_activity(p, 2, 0, ACTIVITY_OFF_AND_SAVE), 0);
  surface_pattern = 0;
  ASSERT_EQ(plaz_pattern_activity(p, 2, 0, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(p->part_flags[2][0], 0);
  surface_pattern = 2;
  ASSERT_EQ(plaz_pattern_activity(p, 2, 0, ACTIVITY_RESTORE), 0);
  EXPECT_EQ(p->part_flags[2][0], 1);
  EXPECT_EQ(plaz_pattern_activity(p, 2, 0, 2), 0);  // an unknown mode does nothing
  EXPECT_EQ(p->part_flags[2][0], 1);
}

}  // namespace
