// Laying an entry with its pattern group: trials, the partner lines of direction 0 and 90
// degrees, the tie rule, and the members laid on their own. The solution spaces come from
// fakes, so that the line restrictions can be followed by hand.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/pattern_group_placement.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;
using spacefix::Ring;
using spacefix::Space;

// One ring as a freshly allocated space (its ring extremes when asked); none: no room.
int32_t g_plain_calls = 0, g_member_calls = 0;
Ring g_plain_ring, g_member_ring;
int32_t one_ring(const Ring &r, int32_t want_ext, EntrySolutionSpace *p) {
  memset(p, 0, sizeof *p);
  if (r.empty()) return 2;
  p->rings = (double **)ne_calloc(1, sizeof(double *));
  p->counts = (int32_t *)ne_calloc(1, sizeof(int32_t));
  p->areas = (double *)ne_calloc(1, sizeof(double));
  if (want_ext) p->ring_ext = (int32_t **)ne_calloc(1, sizeof(int32_t *));
  p->n = 1;
  if (!p->rings || !p->counts || !p->areas || (want_ext && !p->ring_ext)) {
    entry_space_free(p);
    return 99;
  }
  p->rings[0] = (double *)ne_malloc(r.size() * sizeof(double));
  if (want_ext) p->ring_ext[0] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  if (!p->rings[0] || (want_ext && !p->ring_ext[0])) {
    entry_space_free(p);
    return 99;
  }
  memcpy(p->rings[0], r.data(), r.size() * sizeof(double));
  p->counts[0] = (int32_t)(r.size() / 2);
  if (want_ext) polygon_extreme_vertices(p->rings[0], p->counts[0], p->ring_ext[0]);
  return 0;
}
int32_t plain_space(PlacementRec *, const PlazCandidateRec *, EntrySolutionSpace *p) {
  g_plain_calls++;
  return one_ring(g_plain_ring, 0, p);
}
int32_t member_space(PlacementRec *, const PlazCandidateRec *, EntrySolutionSpace *p) {
  g_member_calls++;
  return one_ring(g_member_ring, 1, p);
}

class PatternGroup : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  PlazCandidateRec c{};
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    spacefix::run_defaults(2000.0, 20.0, 1);
    surface_pattern = 1;
    // Stencils 1 (10 x 5), 2 (5 x 10) and 3 (5 x 5), one entry each, reference points at the
    // lower left corners.
    plazfix::table(3);
    plazfix::stencil(1, rect(0, 0, 10, 5), 1);
    plazfix::stencil(2, rect(0, 0, 5, 10), 1);
    plazfix::stencil(3, rect(0, 0, 5, 5), 1);
    for (int32_t k = 1; k <= 3; k++) {
      StencilRec *s = &stencil_table[k];
      stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
      plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0],
                            std::vector<double>(s->outlines[0][0][0]->pts,
                                                s->outlines[0][0][0]->pts + 8));
    }
    g_max_stencil_area = 50.0;
    entry_solution_space_fn = plain_space;
    pattern_member_space_fn = member_space;
    g_plain_calls = g_member_calls = 0;
    g_plain_ring = rect(0, 0, 100, 15);
    g_member_ring = rect(0, 0, 100, 10);
  }
  void TearDown() override {
    entry_solution_space_fn = entry_solution_space_default;
    pattern_member_space_fn = pattern_member_space_default;
    surface_pattern = 0;
    free_run_state();
    free_all_stencils();
    strategy_choice_free();
    errs.give_back();
  }
  // Relation of stencil s to `partner` at the point (x, y), its direction in degrees.
  void relate(int32_t s, int32_t partner, int32_t reverse, double x, double y, double degrees) {
    StencilRec *st = &stencil_table[s];
    st->relations = (StencilRelation *)ne_realloc(
        st->relations, (size_t)(st->relation_count + 1) * sizeof(StencilRelation));
    StencilRelation *r = &st->relations[st->relation_count++];
    memset(r, 0, sizeof *r);
    r->type = 1;
    r->partner = partner;
    r->reverse_index = reverse;
    r->x = x;
    r->y = y;
    r->direction = degrees * M_PI / 180.0;
    r->group = -1;
    r->enabled = 1;
  }
  void place() {
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 1;
    c.x_side = 2;
    c.y_side = -1;
  }
  int32_t group(std::vector<int32_t> *pEntries, std::vector<double> *pPos) {
    std::vector<int32_t> e(8, 0);
    std::vector<double> pos(16, 0.0);
    int32_t n = 0;
    int32_t r = plaz_pattern_group(p, &c, pos.data(), e.data(), &n);
    e.resize((size_t)n);
    pos.resize(2 * (size_t)n);
    *pEntries = e;
    *pPos = pos;
    return r;
  }
};

TEST_F(PatternGroup, GroupOfOneIsOneTrialAtThePlainPosition) {
  place();
  g_plain_ring = rect(3, 2, 50, 10);
  std::vector<int32_t> e;
  std::vector<double> pos;
  EXPECT_EQ(group(&e, &pos), 0);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(pos[0], 3.0);
  EXPECT_EQ(pos[1], 2.0);
  EXPECT_EQ(g_plain_calls, 1);
  EXPECT_EQ(p->placed[1], 1);
  EXPECT_EQ(p->position[2], 3.0);
}

TEST_F(PatternGroup, DirectionZeroFixesTheReferenceX) {
  // Stencil 1's pattern point (2, 1) meets stencil 2's (1, 3) on a vertical line.
  relate(1, 2, 0, 2.0, 1.0, 0.0);
  relate(2, 1, 0, 1.0, 3.0, 0.0);
  place();
  std::vector<int32_t> e;
  std::vector<double> pos;
  EXPECT_EQ(group(&e, &pos), 0);
  ASSERT_EQ(e.size(), 2u);
  // The first trial places both: no second one.
  EXPECT_EQ(g_plain_calls, 1);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(e[1], 2);
  EXPECT_EQ(pos[0], 0.0);
  // Q = entry 1's point on the surface (2, 1): x0 = Q.x + 1e-6 - (p.x - r.x).
  EXPECT_NEAR(pos[2], 2.0 + 1e-6 - (1.0 - 0.0), 1e-9);
  EXPECT_EQ(pos[3], 0.0);  // the lowest end of the line piece
  EXPECT_EQ(p->placed[2], 1);
  EXPECT_EQ(p->position[4], pos[2]);
}

TEST_F(PatternGroup, DirectionNinetyFixesTheReferenceYAndMorePlacedWins) {
  // On a horizontal line: for entry 2 after entry 1 the line y = 1 - 3 misses the space, so
  // the first trial places one member; the second (entry 2 first) places both.
  relate(1, 2, 0, 2.0, 1.0, 90.0);
  relate(2, 1, 0, 1.0, 3.0, 90.0);
  place();
  std::vector<int32_t> e;
  std::vector<double> pos;
  EXPECT_EQ(group(&e, &pos), 0);
  EXPECT_EQ(g_plain_calls, 2);
  ASSERT_EQ(e.size(), 2u);
  // Entry 2 lies at (0, 0); its point (1, 3) gives y0 = 3 - (1 - 0) for entry 1.
  EXPECT_EQ(pos[2], 0.0);
  EXPECT_EQ(pos[3], 0.0);
  EXPECT_EQ(pos[0], 0.0);
  EXPECT_NEAR(pos[1], 3.0 - (1.0 - 0.0), 1e-9);
  // A line piece of the restriction is a two-point ring with its extremes.
  EntrySolutionSpace S, R;
  one_ring(g_member_ring, 1, &S);
  ASSERT_EQ(restrict_to_partner_line(p, 1, 2, 0, &S, &R), 0);
  ASSERT_EQ(R.n, 1);
  EXPECT_EQ(R.counts[0], 2);
  EXPECT_NEAR(R.rings[0][1], 2.0, 1e-9);
  EXPECT_NEAR(R.rings[0][3], 2.0, 1e-9);
  EXPECT_EQ(R.ring_ext[0][EXTREME_MIN_Y], R.ring_ext[0][EXTREME_MAX_Y]);
  EXPECT_LT(R.rings[0][2 * R.ring_ext[0][EXTREME_MIN_X]],
            R.rings[0][2 * R.ring_ext[0][EXTREME_MAX_X]]);
  entry_space_free(&R);
  // Any other direction restricts to nothing.
  stencil_table[1].relations[0].direction = 45.0 * M_PI / 180.0;
  ASSERT_EQ(restrict_to_partner_line(p, 1, 2, 0, &S, &R), 0);
  EXPECT_EQ(R.n, 0);
  entry_space_free(&S);
}

TEST_F(PatternGroup, EqualCountsKeepTheEarlierTrialAndTheRestIsLaidAlone) {
  // Entry 1 with partners 2 (direction 0) and 3 (45 degrees: never a line). Every trial
  // places two members; the first trial's positions stay. Entry 3 has no position there and is
  // laid by the plain search with its relations switched off.
  relate(1, 2, 0, 2.0, 1.0, 0.0);
  relate(1, 3, 0, 0.0, 0.0, 45.0);
  relate(2, 1, 0, 1.0, 3.0, 0.0);
  relate(3, 1, 1, 0.0, 0.0, 45.0);
  place();
  g_plain_ring = rect(499, 0, 100, 15);
  g_member_ring = rect(499.5, 0, 200, 10);
  std::vector<int32_t> e;
  std::vector<double> pos;
  EXPECT_EQ(group(&e, &pos), 0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(g_plain_calls, 3 + 1);  // three trials, then entry 3 alone
  // Trial 0: entry 1 at (499, 0), entry 2 on x0 = 501 + 1e-6 - 1: at x 500, laid in the
  // second step. (Trial 1 puts entry 1 on x = 498, outside its space.)
  EXPECT_EQ(pos[0], 499.0);
  EXPECT_NEAR(pos[2], 500.0 + 1e-6, 1e-9);
  EXPECT_EQ(p->position[4], pos[2]);
  // Entry 3 had x = 1e99 and was laid again by the plain search.
  EXPECT_EQ(pos[4], 499.0);
  EXPECT_EQ(p->placed[3], 1);
  EXPECT_EQ(p->position[6], 499.0);
  EXPECT_EQ(p->part_flags[3][0], 0);
  EXPECT_EQ(p->placed_count, 3);
}

TEST_F(PatternGroup, MemberWithoutLaidPartnersTakesTheLeftmostLowestVertex) {
  relate(2, 1, 0, 1.0, 3.0, 0.0);
  place();
  g_member_ring = {7, 4, 7, 9, 30, 9, 30, 2, 7.0005, 1};
  double pos[2];
  EXPECT_EQ(pattern_member_position(p, 2, pos), 0);
  EXPECT_EQ(pos[0], 7.0005);
  EXPECT_EQ(pos[1], 1.0);
  // A member whose space is empty has no position.
  g_member_ring.clear();
  EXPECT_EQ(pattern_member_position(p, 2, pos), 1);
  EXPECT_EQ(pos[0], 1e99);
}

TEST_F(PatternGroup, ShortMemoryLeaksNothing) {
  // Every allocation made to fail in turn: the group placement reports what it could not lay
  // and gives every block back with the placement.
  relate(1, 2, 0, 2.0, 1.0, 0.0);
  relate(1, 3, 0, 0.0, 0.0, 45.0);
  relate(2, 1, 0, 1.0, 3.0, 0.0);
  relate(3, 1, 1, 0.0, 0.0, 45.0);
  std::vector<int32_t> e;
  std::vector<double> pos;
  place();
  group(&e, &pos);  // the polygon operations set up their pools
  free_run_state();
  int32_t fired = 1;
  int64_t nth = 1;
  for (; fired && nth < 5000; nth++) {
    int64_t before = ne_alloc_live_blocks();
    place();
    ne_alloc_fail_after(nth, 1);
    int32_t r = group(&e, &pos);
    fired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    EXPECT_TRUE(r == 0 || r == 1);
    free_run_state();
    EXPECT_EQ(ne_alloc_live_blocks(), before) << "failing at " << nth;
    if (HasFailure()) return;
  }
  EXPECT_GT(nth, 20);  // the sweep reached allocations of every stage
}

}  // namespace
