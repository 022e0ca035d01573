// The fixed-height, overlap and common-strip position strategies on hand-made solution spaces.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/strategy_fixed_height.h"
#include "nestengine/placement/strategy_lanes.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;
using spacefix::Ring;
using spacefix::Space;
using spacefix::error_texts;

class BoundStrategies : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  PlazCandidateRec c{};
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    spacefix::run_defaults(200.0, 20.0, 1);
    layer_type = 1;
    // Stencil 1: 10 x 5 (entries 1, 2); stencil 2: 5 wide, 10 tall (entry 3). Reference
    // points at the lower left corners.
    plazfix::table(2);
    plazfix::stencil(1, rect(0, 0, 10, 5), 2);
    plazfix::stencil(2, rect(0, 0, 5, 10), 1);
    g_max_stencil_area = 50.0;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 2;
    c.x_side = 2;
    c.y_side = 2;
  }
  void TearDown() override {
    free_run_state();
    free_all_stencils();
    strategy_choice_free();
    layer_type = 0;
    errs.give_back();
  }
  void fold(int32_t where, double y) {
    StencilRec *st = &stencil_table[1];
    if (!st->fold) st->fold = (StencilFold *)ne_calloc(1, sizeof(StencilFold));
    st->fold->where = where;
    st->fold->y = y;
    p->fold_side_class[2] = 2;
  }
  void lay(int32_t e, double x, double y) {
    p->placed[e] = 1;
    p->position[2 * e] = x;
    p->position[2 * e + 1] = y;
  }
  // Stencil 1's strip with stencil 2: offsets (ox, oy), widths, directions, mirror.
  StencilStrip *strip(double ox, double oy, double v, double h, int32_t dirs, int32_t mirror = 0) {
    spacefix::set_strip(2, 1, -ox, -oy, v, h, dirs, mirror);
    return spacefix::set_strip(1, 2, ox, oy, v, h, dirs, mirror);
  }
};

// ---- Fixed height ----

TEST_F(BoundStrategies, FoldPutsTheChosenEdgeOnTheMiddleOfTheWidth) {
  // The reference positions allowed: x from 2, y from 0 to 15. The fold line is y = 10.
  Space sp({rect(2, 0, 50, 15)});
  struct Case {
    int32_t where;
    double fold_y, want_y;
  } cases[] = {
      {3, 0.0, 5.0},   // top (y 5 above the reference) on the line
      {4, 0.0, 10.0},  // bottom
      {0, 0.0, 7.5},   // middle
      {1, 0.0, 10.0},  // the record's own height = the reference y: the reference on the line
      {1, 2.0, 8.0},
  };
  for (const Case &k : cases) {
    fold(k.where, k.fold_y);
    double pos[2] = {0, 0};
    int32_t poly = -1;
    EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, &poly, pos), 0);
    EXPECT_DOUBLE_EQ(pos[0], 2.0) << k.where;
    EXPECT_DOUBLE_EQ(pos[1], k.want_y) << k.where;
    EXPECT_EQ(poly, 0);
  }
  // where 3: the stencil's top lies exactly on the middle of the width.
  fold(3, 0.0);
  double pos[2];
  hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, nullptr, pos);
  EXPECT_EQ(pos[1] + 5.0, (g_surface_box.min_y + g_surface_box.max_y) * 0.5);
}

TEST_F(BoundStrategies, FixedHeightTakesTheLeftmostStartOverAllPolygons) {
  Space sp({rect(30, 0, 10, 15), rect(60, 0, 10, 15), rect(12, 0, 5, 15)});
  fold(3, 0.0);
  double pos[2];
  int32_t poly = -1;
  hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, &poly, pos);
  EXPECT_DOUBLE_EQ(pos[0], 12.0);
  EXPECT_EQ(poly, 2);
}

TEST_F(BoundStrategies, FixedHeightWithoutPositionOrReason) {
  double pos[2];
  // The line y = 5 misses a space that starts at y 12.
  Space high({rect(0, 12, 50, 3)});
  fold(3, 0.0);
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &high.s, nullptr, pos), 0);
  EXPECT_EQ(pos[0], 1e99);
  EXPECT_EQ(pos[1], 1e99);
  // An unknown where gives no position and a note.
  Space sp({rect(0, 0, 50, 15)});
  fold(7, 0.0);
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, nullptr, pos), 0);
  EXPECT_EQ(pos[0], 1e99);
  EXPECT_EQ(error_texts().back(), "where-info '7' unknown");
  // A fold on a layer type other than folded fails.
  fold(3, 0.0);
  layer_type = 2;
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, nullptr, pos), 1);
  EXPECT_EQ(error_texts().back(), "Lagenart '2' unknown");
  int32_t poly = -1;
  EXPECT_EQ(ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(-1, p, &c, &sp.s, &poly, pos,
                                                                    nullptr),
            ENTRY_POS_STRATEGY_FAILED);
  EXPECT_EQ(pos[0], 1e99);
  // Not at a fold and no tight stripe: no position.
  p->fold_side_class[2] = 0;
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, nullptr, pos), 0);
  EXPECT_EQ(pos[0], 1e99);
  EXPECT_EQ(error_texts().back(), "can't find reason for fixed y-coordinate");
}

TEST_F(BoundStrategies, TightStripeOfTheCandidatesPoseFixesTheBottom) {
  Space sp({rect(4, 0, 50, 15)});
  StencilRec *st = &stencil_table[1];
  st->fixed_positions = (StencilFixedPosition *)ne_calloc(3, sizeof(StencilFixedPosition));
  st->fixed_position_count = 3;
  st->fixed_positions[0] = StencilFixedPosition{FIXED_KIND_STRIPE, FIXED_Y_STRIP, 0, 0, 0, 0,
                                                1.0, 9.0, 0, 0.0, 0};  // not tight
  st->fixed_positions[1] = StencilFixedPosition{FIXED_KIND_STRIPE, FIXED_Y_TIGHT, 0, 0, 0, 0,
                                                2.0, 9.0, 1, 0.0, 0};  // other flip
  st->fixed_positions[2] = StencilFixedPosition{FIXED_KIND_STRIPE, FIXED_Y_TIGHT, 0, 0, 0, 0,
                                                3.0, 9.0, 0, 0.0, 0};
  double pos[2];
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(p, &c, &sp.s, nullptr, pos), 0);
  EXPECT_DOUBLE_EQ(pos[0], 4.0);
  EXPECT_DOUBLE_EQ(pos[1], 3.0);
}

// ---- Overlap with the mirrored partner ----

TEST_F(BoundStrategies, OverlapCentresOverTheMirroredPartner) {
  // Stencil 1 may overlap stencil 2, whose entry 3 lies at (20, 2): box x 20..25, y 2..12,
  // mirrored across the width 20: y 8..18. Centred on it, the 10 x 5 candidate's box starts
  // at (17.5, 10.5).
  StencilRec *st = &stencil_table[1];
  st->overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
  st->overlap_partners[0] = 2;
  st->overlap_count = 1;
  lay(3, 20.0, 2.0);
  double pos[2];
  int32_t poly = -1;
  // Inside: taken exactly.
  Space open({rect(0, 0, 100, 15)});
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(p, &c, &open.s, &poly, pos),
            0);
  EXPECT_EQ(pos[0], 17.5);
  EXPECT_EQ(pos[1], 10.5);
  EXPECT_EQ(poly, 0);
  // Outside: the nearest boundary point.
  Space low({rect(50, 0, 50, 8), rect(0, 0, 40, 8)});
  hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(p, &c, &low.s, &poly, pos);
  EXPECT_NEAR(pos[0], 17.5, 1e-9);
  EXPECT_NEAR(pos[1], 8.0, 1e-9);
  EXPECT_EQ(poly, 1);
  // In a hole of the space (where other pieces lie): the nearest point of the hole's ring.
  Space holed({rect(0, 0, 100, 15)}, {{rect(10, 9, 20, 2)}});
  hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(p, &c, &holed.s, &poly, pos);
  EXPECT_NEAR(pos[0], 17.5, 1e-9);
  EXPECT_NEAR(pos[1], 11.0, 1e-9);
  // Beyond the reference length: the extreme vertex.
  g_ref_length = g_ref_length2 = 27.0;
  hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(p, &c, &open.s, &poly, pos);
  EXPECT_EQ(pos[0], 0.0);
  EXPECT_EQ(pos[1], 0.0);
}

TEST_F(BoundStrategies, OverlapWithoutLaidPartnerTakesTheExtremeVertex) {
  StencilRec *st = &stencil_table[1];
  st->overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
  st->overlap_partners[0] = 2;
  st->overlap_count = 1;
  Space sp({rect(5, 3, 100, 15)});
  double pos[2];
  EXPECT_EQ(hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(p, &c, &sp.s, nullptr, pos),
            0);
  EXPECT_EQ(pos[0], 5.0);
  EXPECT_EQ(pos[1], 3.0);
  EXPECT_EQ(error_texts().back(),
            "Plaznr. 2 soll ueberlappend plaziert werden, aber noch keine zu ueberlappende "
            "Plaznr. plaziert.");
}

// ---- Common strip ----

TEST_F(BoundStrategies, StripOfNoWidthPutsTheEntryOnItsLine) {
  lay(3, 30.0, 1.0);
  Space sp({rect(0, 0, 100, 15)});
  double pos[2];
  StrategyOutcome o{0, 0.0};
  // Vertical: x = 30 + 10; the lowest point of the line in the space.
  strip(10.0, 2.0, 0.0, 0.0, STRIP_VERTICAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, &o), 0);
  EXPECT_DOUBLE_EQ(pos[0], 40.0);
  EXPECT_DOUBLE_EQ(pos[1], 0.0);
  EXPECT_EQ(o.strategy, -3);
  EXPECT_EQ(o.measure, -1.0);
  // Horizontal: y = 1 + 2; the leftmost point.
  strip(10.0, 2.0, 0.0, 0.0, STRIP_HORIZONTAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, &o), 0);
  EXPECT_DOUBLE_EQ(pos[0], 0.0);
  EXPECT_DOUBLE_EQ(pos[1], 3.0);
}

TEST_F(BoundStrategies, VerticalStripBandLeavesOnlyPositionsNearItsLine) {
  // The line x = 30 + 10 with a width of 2.0 on either side: whatever the follow-up strategy
  // picks lies within [38, 42]. The space has a hole across the line.
  lay(3, 30.0, 1.0);
  Space sp({rect(0, 0, 100, 15), rect(120, 0, 30, 15)}, {{rect(39, 5, 10, 4)}, {}});
  strip(10.0, 2.0, 2.0, 0.0, STRIP_VERTICAL);
  struct Case {
    int32_t hgas, x_side, y_side;
    double want_x;
  } cases[] = {{1, 2, 2, 38.0}, {1, 1, 2, 42.0}, {3, 2, 1, 38.0}, {3, 1, 2, 42.0}, {7, 2, 1, 38.0}};
  for (const Case &k : cases) {
    g_hgas.value.i = k.hgas;
    c.x_side = k.x_side;
    c.y_side = k.y_side;
    double pos[2];
    int32_t poly = -1;
    ASSERT_EQ(plaz_pos_common_strip(p, &c, &sp.s, &poly, pos, nullptr), 0) << k.hgas;
    EXPECT_NEAR(pos[0], k.want_x, 1e-6) << k.hgas << "/" << k.x_side;
    EXPECT_GE(pos[1], -1e-6);
    EXPECT_LE(pos[1], 15.0 + 1e-6);
  }
}

TEST_F(BoundStrategies, HorizontalStripBandAndMirroredStrip) {
  lay(3, 30.0, 1.0);
  Space sp({rect(0, 0, 100, 15)});
  double pos[2];
  // y = 1 + 2 within 1.5: the lowest of the leftmost positions is y 1.5.
  strip(0.0, 2.0, 0.0, 1.5, STRIP_HORIZONTAL);
  g_hgas.value.i = 1;
  ASSERT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, nullptr), 0);
  EXPECT_NEAR(pos[0], 0.0, 1e-6);
  EXPECT_NEAR(pos[1], 1.5, 1e-6);
  // Mirror 2: only the mirrored strip, around c = (20 + 0 - 0) - ((0 - 0) + 1) = 19, of which
  // the space holds 15 only down to 17.5: y 17.5 is outside, so the band is empty... the space
  // reaches 15, so take a space that reaches the mirrored strip.
  Space tall({rect(0, 0, 100, 20)});
  strip(0.0, 2.0, 0.0, 1.5, STRIP_HORIZONTAL, 2);
  ASSERT_EQ(plaz_pos_common_strip(p, &c, &tall.s, nullptr, pos, nullptr), 0);
  EXPECT_NEAR(pos[1], 17.5, 1e-6);
  // Mirror 1 with no width: on the line y = 3 (the plain strip, found first from the left),
  // and, with the plain line missing the space, on the mirrored one.
  strip(0.0, 2.0, 0.0, 0.0, STRIP_HORIZONTAL, 1);
  ASSERT_EQ(plaz_pos_common_strip(p, &c, &tall.s, nullptr, pos, nullptr), 0);
  EXPECT_DOUBLE_EQ(pos[1], 3.0);
  Space top({rect(5, 10, 100, 10)});
  ASSERT_EQ(plaz_pos_common_strip(p, &c, &top.s, nullptr, pos, nullptr), 0);
  EXPECT_DOUBLE_EQ(pos[0], 5.0);
  EXPECT_DOUBLE_EQ(pos[1], 19.0);
}

TEST_F(BoundStrategies, CommonStripFailures) {
  Space sp({rect(0, 0, 100, 15)});
  double pos[2];
  // No partner laid: nothing to go by.
  strip(10.0, 0.0, 2.0, 0.0, STRIP_VERTICAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, nullptr), 1);
  EXPECT_EQ(pos[0], 1e99);
  // A strip that misses the space: the rebuilt space is empty.
  lay(3, 30.0, 1.0);
  strip(500.0, 0.0, 2.0, 0.0, STRIP_VERTICAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, nullptr), 9);
  int32_t poly = -1;
  EXPECT_EQ(ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(-3, p, &c, &sp.s, &poly, pos,
                                                                    nullptr),
            ENTRY_POS_STRATEGY_FAILED);
  EXPECT_EQ(pos[0], 1e99);
  // A vertical strip line that misses the space falls back to the horizontal line through
  // the partner's strip point; when that misses too, there is no position.
  strip(500.0, 0.0, 0.0, 0.0, STRIP_VERTICAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, nullptr), 0);
  EXPECT_DOUBLE_EQ(pos[1], 1.0);
  strip(500.0, 500.0, 0.0, 0.0, STRIP_VERTICAL);
  EXPECT_EQ(plaz_pos_common_strip(p, &c, &sp.s, nullptr, pos, nullptr), 1);
  EXPECT_EQ(pos[0], 1e99);
}

// The space the fake solution-space service hands out.
int32_t strip_space(PlacementRec *, const PlazCandidateRec *, EntrySolutionSpace *p) {
  memset(p, 0, sizeof *p);
  Ring r = rect(0, 0, 100, 15);
  p->rings = (double **)ne_calloc(1, sizeof(double *));
  p->counts = (int32_t *)ne_calloc(1, sizeof(int32_t));
  p->areas = (double *)ne_calloc(1, sizeof(double));
  p->rings[0] = (double *)ne_malloc(r.size() * sizeof(double));
  memcpy(p->rings[0], r.data(), r.size() * sizeof(double));
  p->counts[0] = 4;
  p->n = 1;
  return 0;
}

TEST_F(BoundStrategies, LaidStripPartnerSendsTheEntryToItsStrip) {
  layer_type = 0;
  lay(3, 30.0, 1.0);
  strip(10.0, 2.0, 0.0, 0.0, STRIP_VERTICAL);
  entry_solution_space_fn = strip_space;
  double pos[2];
  StrategyOutcome *o = nullptr;
  int32_t rc = hg_find_entry_position(p, &c, pos, &o);
  entry_solution_space_fn = entry_solution_space_default;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(o->strategy, -3);
  EXPECT_DOUBLE_EQ(pos[0], 40.0);
  ne_free(o);
}

TEST_F(BoundStrategies, ShortMemoryGivesNoPositionOrAValidOneAndLeaksNothing) {
  // Every allocation of each strategy made to fail in turn: the result is a position of the
  // space or none, and every block is given back.
  lay(3, 30.0, 1.0);
  StencilRec *st = &stencil_table[1];
  st->overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
  st->overlap_partners[0] = 2;
  st->overlap_count = 1;
  fold(3, 0.0);
  strip(10.0, 2.0, 2.0, 1.5, STRIP_VERTICAL | STRIP_HORIZONTAL, 1);
  Space sp({rect(0, 0, 100, 15), rect(120, 0, 30, 15)}, {{rect(39, 5, 10, 4)}, {}});
  for (int32_t s : {-1, -2, -3, 4, 100, 101}) {
    for (int32_t hgas : {3, 4}) {
      g_hgas.value.i = hgas;
      int32_t fired = 1;
      // A first call lets the polygon operations set up the working pools they keep.
      {
        double pos[2];
        ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(s, p, &c, &sp.s, nullptr, pos,
                                                                nullptr);
      }
      for (int64_t nth = 1; fired && nth < 2000; nth++) {
        double pos[2] = {0, 0};
        int32_t poly = -1;
        StrategyOutcome o{0, 0.0};
        free_lane_state();
        int64_t before = ne_alloc_live_blocks();
        ne_alloc_fail_after(nth, 1);
        int32_t rc = ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(s, p, &c, &sp.s,
                                                                             &poly, pos, &o);
        fired = ne_alloc_fault_fired();
        ne_alloc_fail_after(0, 0);
        free_lane_state();
        EXPECT_EQ(ne_alloc_live_blocks(), before) << "strategy " << s << " failing at " << nth;
        EXPECT_TRUE(rc == 0 || rc == ENTRY_POS_STRATEGY_FAILED) << s;
        if (pos[0] < 1e98) {
          EXPECT_GE(pos[0], -1e-6) << s << " at " << nth;
          EXPECT_LE(pos[0], 150.0 + 1e-6) << s << " at " << nth;
          EXPECT_GE(pos[1], -1e-6) << s << " at " << nth;
          EXPECT_LE(pos[1], 15.0 + 1e-6) << s << " at " << nth;
        }
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
