/*
 * placement_pass.cpp: one run's pass over the laying order (see placement_pass.h).
 */
#include "nestengine/placement/placement_pass.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/laying_order.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/pattern_group_placement.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/rotation_angles.h"
#include "nestengine/placement/run_loop.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/start_positions.h"
#include "nestengine/placement/xbound_cache.h"

/* A share of the largest stencil area below which an entry counts as small. */
#define SMALL_SHARE 0.25
#define TWO_PI (2.0 * M_PI)
// Marks "no position" and the empty bounds. The tests in this code compare against 1e98 rather
// than for equality, so a marker value still counts as missing after small arithmetic on it.
#define NO_VALUE 1e99

/* The ratio bounds of the look-ahead, drawn once per run (at the first trial). */
static int32_t nBoundsRequest = -1, nBoundsRun = -1;
// Factors on the area of the entry that opens a position: look_ahead skips a candidate whose area
// lies outside ratioLow to ratioHigh times that area. They are redrawn when the run number or the
// request number changes, so one run keeps a single pair of bounds.
static double ratioLow = 0.0, ratioHigh = 0.0;

// Negative modes force one flip value, positive modes offer a choice; mode 3 yields 0, 1 and 2.
// The caller must supply room for three values, and an unknown mode leaves the array untouched.
int32_t pass_flip_values(int32_t mode, int32_t *a) {
  switch (mode) {
    case 0: a[0] = 0; return 1;
    case -1: a[0] = 1; return 1;
    case -2: a[0] = 2; return 1;
    case 1: a[0] = 0; a[1] = 1; return 2;
    case 2: a[0] = 0; a[1] = 2; return 2;
    case 3: a[0] = 0; a[1] = 1; a[2] = 2; return 3;
    default: return -1;
  }
}

// The more pieces there are, the fewer rotation attempts each trial gets, which bounds the work of
// a run: 120 pieces give N1 = 32, and above 300 pieces N1 is 2.
void pass_attempt_caps(int32_t *pN1, int32_t *pN2) {
  int32_t n = g_piece_count;
  *pN1 = n <= 50 ? 360 : n <= 100 ? 64 : n <= 150 ? 32 : n <= 200 ? 16 : n <= 250 ? 8
         : n <= 300 ? 4 : 2;
  // Pieces not counted as small are big here. Up to 10 of them give N2 = 2, 11 to 15 give 4, and
  // from 16 on the cap is the largest int32_t, which the attempt counter does not reach in
  // practice.
  int32_t big = g_piece_count - g_small_stencil_count;
  *pN2 = big < 11 ? 2 : big < 16 ? 4 : 2147483647;
}

static int32_t stencil_of(const PlacementRec *p, int32_t e) { return p->stencil[e]; }

static int32_t lower_piece(const PlacementRec *p, int32_t e) {
  return (layer_type == 1 || layer_type == 2) && p->dl_role[e] == PLAZ_ROLE_LOWER;
}

// Starts from a share of the remaining order and then only narrows it: by fixed limits, by the
// entry's area and by the recent statistics. The result is at least 1, so the entry at the
// position itself can be tried.
int32_t pass_lookahead_count(const PlacementRec *p, int32_t e, int32_t pos, int32_t count,
                             int32_t lookahead_made, double angle) {
  int32_t k = stencil_of(p, e);
  if ((layer_type == 1 || layer_type == 2) && p->dl_role[e] == PLAZ_ROLE_LOWER) return 1;
  int32_t bLong = 0;
  is_long_rect_stencil(k, angle, g_surface_width, nullptr, nullptr, &bLong);
  // As long as no position has looked ahead, a long rectangle is laid in its given order without
  // competitors.
  if (bLong && !lookahead_made) return 1;
  // Rounds 30 percent of the remaining positions to the nearest integer: 10 left give 3, while a
  // single one left gives 0, which the lower limit below raises to 1.
  int32_t K = (int32_t)floor((count - pos) * 0.3 + 0.5);
  if (K > 50) K = 50;
  if (K > g_base_stencil_count) K = g_base_stencil_count;
  if (K < 1) K = 1;
  double a = p->area[e], A = g_max_stencil_area;
  int32_t bMany = g_piece_count >= 251;
  // The smaller the entry against the largest stencil, the fewer candidates are worth trying. An
  // entry of 5 percent of the largest area gets at most 10 candidates with 100 pieces, but at most
  // 2 with 300.
  if (a < 0.02 * A) {
    int32_t cap = bMany ? 1 : 2;
    if (K > cap) K = cap;
  } else if (a < 0.1 * A) {
    int32_t cap = bMany ? 2 : 10;
    if (K > cap) K = cap;
  } else if (a < 0.25 * A) {
    int32_t cap = bMany ? 10 : 25;
    if (K > cap) K = cap;
  }
  // Small entries look ahead less when the statistic is low: below 0.95 only one candidate
  // remains, from 0.95 to below 0.98 at most five. A negative g_stat_large_x skips this step.
  // Since m starts at 0.0, a call that writes nothing would also lead to K = 1.
  if (a < 0.1 * A && g_stat_large_x >= 0) {
    double m = 0.0;
    statistik_mivasta_amw_over_last_n(g_stat_large_x, 10, 1, &m);
    if (m < 0.95) K = 1;
    else if (m < 0.98 && K > 5) K = 5;
  }
  return K;
}

/* The first stencil of k's second group (k itself without one). */
static int32_t first_of_second_group(int32_t k) {
  int32_t g = stencil_table[k].group2;
  if (g == 0) return k;
  // The lowest stencil number of the group serves as its representative, so two stencils belong to
  // the same second group exactly when this function returns the same number for both.
  for (int32_t j = 1; j <= stencil_count; j++)
    if (stencil_table[j].group2 == g) return j;
  return k;
}

/* 1 when the two stencils differ in placement group or in pattern partners: the look-ahead
   stops there. */
static int32_t differ_in_group_or_partners(int32_t a, int32_t b) {
  const StencilRec *s = &stencil_table[a], *t = &stencil_table[b];
  // Only the first group number counts, and only when both stencils have one; a stencil without
  // groups does not stop the look-ahead here.
  if (s->group && t->group && s->group[0] != t->group[0]) return 1;
  int32_t bS = s->relation_count > 0, bT = t->relation_count > 0;
  if (bS != bT) return 1;
  // With partners on both sides, only the type of the first relation is compared.
  if (bS && s->relations[0].type != t->relations[0].type) return 1;
  return 0;
}

// Returns 0 for "no group", also when the entry's copy number lies outside the stencil's copies,
// so the per-copy array is not read out of bounds.
static int32_t simrot_group_of(const PlacementRec *p, int32_t e) {
  const StencilRec *s = &stencil_table[stencil_of(p, e)];
  if (!s->simrot_groups) return 0;
  int32_t c = p->copy[e];
  if (c < 0 || c >= s->copies) return 0;
  return s->simrot_groups[c];
}

// Accepts 0 and out-of-range numbers and answers 0 for them, so the result of simrot_group_of can
// be passed in directly.
static int32_t group_fixed(int32_t g) {
  return g > 0 && g <= g_rot_group_count && g_rot_group_fixed && g_rot_group_fixed[g];
}

/* Side of an entry at order position p: 1 laid from the right end, 2 from the left. The x
   reference goes to *pX. */
static int32_t entry_side(const PlacementRec *p, int32_t e, int32_t pos, double *pX) {
  *pX = g_surface_box.min_x;
  // A lower piece skips the start position choice and keeps the left edge of the surface as its x
  // reference.
  if ((layer_type == 1 || layer_type == 2) && p->dl_role[e] == PLAZ_ROLE_LOWER) return 2;
  // Two encodings meet here: lr_start_positions works with side 0 or 1, the rest of the pass with
  // 1 or 2. An lr_choice of 1 becomes side 0, which is returned as 1 unless the call changes it.
  int32_t side = g_cur_order.lr_choice[pos] == 1 ? 0 : 1;
  lr_start_positions(p, e, g_cur_order.flip[pos], g_cur_order.angle[pos], side, pX, &side,
                     LR_POS_CHOOSE, g_stat_gain);
  return side == 0 ? 1 : 2;
}

/* The best trial of one position. */
typedef struct BestTrial {
  // value is compared between kind 5 trials, lane between trials of kinds 100 and 101; the other
  // kinds are judged by their x extremes.
  double value, lane;
  int32_t side;
  // The bounds are kept separately for each side, so a best trial on one side leaves the bounds
  // recorded for the other side in place.
  double s1_min, s1_max, s2_min, s2_max;
  double area, width, fill, dirpos;
  int32_t group_flag;
  int32_t kind5_taken;
  double x, y, angle;
  // index is a position in the laying order, not an entry number; -1 means that no trial was
  // recorded.
  int32_t flip, index;
} BestTrial;

// The start values let a first trial win: its xmin exceeds s1_min, its xmax stays below s2_max,
// and its lane exceeds the marker. hg_placement_pass also recognises from the untouched s1_max and
// s2_min that no trial was recorded.
static void best_reset(BestTrial *b) {
  b->value = -1.0;
  b->lane = -NO_VALUE;
  // A side that matches neither 1 nor 2, so that take_trial can tell "no best yet" from "best on
  // the other side" and does not draw lots over the first trial.
  b->side = 0x7fffffff;
  b->s1_min = b->s1_max = -NO_VALUE;
  b->s2_min = b->s2_max = NO_VALUE;
  b->area = b->width = b->fill = b->dirpos = 0.0;
  b->group_flag = 0;
  b->kind5_taken = 0;
  b->x = b->y = NO_VALUE;
  b->angle = 0.0;
  b->flip = 0;
  b->index = -1;
}

static double clamp1(double v) { return v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v; }

/* Everything known of a trial at its found position. */
typedef struct TrialFacts {
  int32_t side, kind, group_flag;
  double xmin, xmax, ymin, ymax, area, width, fill, value, lane, dirpos;
} TrialFacts;

/* The evaluation of a found trial; 1 when it becomes the best of its position. */
static int32_t take_trial(TrialFacts *t, const BestTrial *b, int32_t pos, int32_t count) {
  // Each kind of trial has its own measure. Kind 5 weighs its value against area, width, fill and
  // side; kinds 100 and 101 compare only the lane; the others compare how far the piece lies
  // towards its own end. The random draws make the choice differ between otherwise equal calls.
  double extent = g_max_stencil_extent;
  int32_t bLast = pos == count - 1;
  if (t->kind == 5) {
    double dirterm = 0.0;
    t->dirpos = 0.0;
    // dirpos is the distance to the upper edge in mode 1 and to the lower edge in mode 2. With a
    // positive percentage, a trial nearer to that edge than the best has to clear a higher
    // threshold.
    if (g_direction_bias_mode == 1) t->dirpos = g_surface_box.max_y - t->ymax;
    else if (g_direction_bias_mode == 2) t->dirpos = t->ymin - g_surface_box.min_y;
    if (g_direction_bias_mode == 1 || g_direction_bias_mode == 2)
      dirterm = (b->dirpos - t->dirpos) * (g_direction_bias_percent * 0.5);
    double V = t->value;
    if (bLast) return t->xmax < b->s2_max;
    // Outside a band around the best value the answer is clear. With a best of 100 and no
    // direction bias, 80 or less loses and more than 130 wins; only values in between reach the
    // weighted comparison.
    if (!(V > 0.8 * b->value)) return 0;
    if (V > 1.3 * b->value + dirterm) return 1;
    double wFill = 0.13, wWidth = 0.09, wArea = 0.17, wSide = 0.05;
    if (g_product_class == 3) {
      wFill = 0.0;
      wWidth = 0.1;
      wArea = 0.0;
      wSide = 0.3;
    }
    // Varies the best value by up to 0.1 percent, so near ties are not settled the same way each
    // time.
    double r = rand_uniform_real(0.999, 1.001);
    // Positive when the trial lies further from its own end than the best of that side. The clamp
    // matters for the marker values: while that side has no recorded trial the term becomes -1, a
    // bounded bonus instead of a huge number.
    double sideterm = t->side == 2 ? clamp1((t->xmin - b->s2_min) / extent)
                                   : clamp1((b->s1_max - t->xmax) / extent);
    double aMax = t->area > b->area ? t->area : b->area;
    double wMax = t->width > b->width ? t->width : b->width;
    // Each positive term raises the threshold. A trial of area 100 against a best of 200 adds 0.17
    // * 100 / 200 = 0.085, so smaller pieces need a higher value. The tests on aMax and wMax
    // prevent a division by zero.
    double rhs = (aMax > 0.0 ? wArea * (b->area - t->area) / aMax : 0.0) +
                 (wMax > 0.0 ? wWidth * (b->width - t->width) / wMax : 0.0) + wSide * sideterm +
                 r * b->value + 0.02 * (b->group_flag - t->group_flag) +
                 wFill * (t->fill - b->fill) + dirterm / g_surface_width;
    return V >= rhs;
  }
  if (t->kind == 100 || t->kind == 101) return t->lane > b->lane;
  // With this setting, a recorded kind 5 trial of positive value can no longer be displaced by a
  // trial of these remaining kinds.
  if (g_hgas.value.i == 5 && b->kind5_taken) return 0;
  // Positions at opposite ends cannot be compared by x, so the trial replaces the best with a
  // probability of 40 percent.
  if (b->side != 0x7fffffff && t->side != b->side) return rand_unit() < 0.4;
  // A trial whose rotation group is already fixed gets an allowance of one percent of the largest
  // extent over a best without that flag; in the reverse case the allowance turns against it.
  double shift = (t->group_flag - b->group_flag) * 0.01 * extent;
  if (t->side == 2) {
    // Comparing xmin + xmax compares the middles of the pieces. In the last ten positions only the
    // far edge counts, since it decides the marker length: with 40 positions, 0 to 29 use the
    // middle and 30 to 39 the edge.
    if (pos < count - 10) return t->xmin + t->xmax < b->s2_max + b->s2_min + shift;
    return t->xmax < b->s2_max;
  }
  // The mirror image of the rule above for pieces laid from the right end: here the larger x wins,
  // so the allowance is subtracted.
  if (pos < count - 10) return t->xmin + t->xmax > b->s1_max + b->s1_min - shift;
  return t->xmin > b->s1_min;
}

static void record_trial(BestTrial *b, const TrialFacts *t, const PlazCandidateRec *c,
                         const double *aPos, int32_t index) {
  b->side = t->side;
  if (t->side == 1) {
    b->s1_min = t->xmin;
    b->s1_max = t->xmax;
  } else {
    b->s2_min = t->xmin;
    b->s2_max = t->xmax;
  }
  // Trials of other kinds leave value alone, so a later kind 5 trial is still measured against the
  // last recorded kind 5 value.
  if (t->kind == 5) {
    b->value = t->value;
    b->kind5_taken = t->value > 0.0;
  }
  if (t->kind == 100 || t->kind == 101) b->lane = t->lane;
  b->area = t->area;
  b->width = t->width;
  b->fill = t->fill;
  b->group_flag = t->group_flag;
  b->dirpos = t->dirpos;
  b->x = aPos[0];
  b->y = aPos[1];
  b->angle = c->angle;
  b->flip = c->flip;
  b->index = index;
}

/* The repetition scaling of a kind-5 value: a trial whose second group was laid just before
   is worth a little more. */
static double repetition_scaled(double V, int32_t k, int32_t pos) {
  // The division is an integer one, so scaling starts at an average of 21 pieces per group.
  if (g_group_count <= 0 || g_piece_count / g_group_count <= 20) return V;
  static const double aFactor[5] = {1.0, 0.98, 0.96, 0.94, 0.92};
  double s = g_product_class == 3 ? 1.5 : 1.1;
  int32_t first = first_of_second_group(k);
  // Searches backwards up to five positions and stops at the nearest match, so the bonus shrinks
  // with distance. Two positions back and outside product class 3, the value is multiplied by 1.1
  // * 0.98 = 1.078.
  for (int32_t d = 1; d <= 5 && pos - d >= 0; d++) {
    int32_t e = g_cur_order.entry[pos - d];
    if (first_of_second_group(stencil_of(&g_cur_plaz, e)) == first) return V * s * aFactor[d - 1];
  }
  return V;
}

/* The entries that one committed position enters, with their poses. */
typedef struct EnterRec {
  int32_t entry;
  double x, y, angle;
  int32_t flip;
} EnterRec;

/* Re-assigns the double-layer pair that follows a placed piece with a common strip (layer
   types 1 and 2). */
static void reassign_strip_pairs(PlacementRec *p, int32_t e, int32_t pos) {
  const StencilRec *s = &stencil_table[stencil_of(p, e)];
  for (int32_t i = 0; i < s->strip_count; i++) {
    const StencilStrip *st = s->strips[i];
    if (!st || !(st->dirs & 1)) continue;
    double pt[2] = {st->x, st->y};
    // Carries the strip's point from stencil coordinates into the marker by the pose of the laid
    // piece; the strip's side can only be judged there.
    place_polygon(pt, nullptr, 1, s->ref_x, s->ref_y, 0, 0.0, p->position[2 * e],
                  p->position[2 * e + 1], p->flip[e], p->angle[e]);
    int32_t side = pt[1] >= 0.5 * (g_surface_box.min_y + g_surface_width) ? 1 : 2;
    for (int32_t j = 0; j < st->partner_count; j++) {
      int32_t l = st->partners[j];
      if (l < 1 || l > stencil_count || stencil_table[l].dl_role == 0) continue;
      int32_t q = -1;
      // Takes the first later position holding the partner stencil; positions up to pos are
      // already settled and must not be reordered by this search.
      for (int32_t r = pos + 1; r < g_cur_order.count && q < 0; r++)
        if (stencil_of(p, g_cur_order.entry[r]) == l) q = r;
      if (q < 0) continue;
      // Tells whether the found piece comes first in its pair, with its partner directly behind
      // it. If not, the partner is taken to stand directly before it.
      int32_t bAdjacent = q < g_cur_order.count - 1 &&
                          stencil_of(p, g_cur_order.entry[q + 1]) == stencil_table[l].dl_partner;
      int32_t lower = -1, upper = -1;
      if (bAdjacent && ((side == 1 && st->mirror == 0) || (side == 2 && st->mirror == 2))) {
        lower = q;
        upper = q + 1;
      } else if (!bAdjacent && q > 0 &&
                 ((side == 2 && st->mirror == 0) || (side == 1 && st->mirror == 2))) {
        lower = q - 1;
        upper = q;
      }
      if (lower < 0) continue;
      int32_t eLow = g_cur_order.entry[lower], eUp = g_cur_order.entry[upper];
      // The status flag and dl_role both record which piece is the lower one, so they are changed
      // together for both pieces.
      plaz_set_flags(p, eLow, PLAZ_STATUS_LOWER_PIECE);
      p->dl_role[eLow] = PLAZ_ROLE_LOWER;
      plaz_clear_flags(p, eUp, PLAZ_STATUS_LOWER_PIECE);
      p->dl_role[eUp] = PLAZ_ROLE_UPPER;
      // Brings the new upper piece to the front of the pair, because a lower piece is laid from
      // the pose of the upper piece before it.
      laying_order_swap(&g_cur_order, lower, upper);
    }
  }
}

/* The entries a committed position enters: the entry itself, or the first copy of every member
   of a composite at its fixed position or carried along by the composite's pose. n entries;
   -1 when memory is short. */
static int32_t entries_to_enter(const PlacementRec *p, const EnterRec *pChosen, EnterRec **ppOut) {
  const StencilRec *s = &stencil_table[stencil_of(p, pChosen->entry)];
  int32_t n = s->composite ? s->composite_member_count : 1;
  // The caller owns the array and frees it. At least one element is requested, so a composite
  // without members does not look like a failed allocation.
  EnterRec *a = (EnterRec *)ne_calloc((size_t)(n > 0 ? n : 1), sizeof(EnterRec));
  if (!a) return -1;
  if (!s->composite) {
    a[0] = *pChosen;
    *ppOut = a;
    return 1;
  }
  int32_t m = 0;
  for (int32_t i = 0; i < s->composite_member_count; i++) {
    int32_t k = s->composite_members[i];
    // Members without an entry are skipped, so the returned count can be smaller than the member
    // count, even 0.
    if (k < 1 || k > p->stencil_count || p->stencil_entry_counts[k] < 1) continue;
    int32_t e = p->stencil_entries[k][0];
    EnterRec r = {e, p->position[2 * e], p->position[2 * e + 1], p->angle[e], p->flip[e]};
    if (!p->fixed[e]) {
      // The member's reference point is transformed as if it were a point of the composite, which
      // keeps the members' relative arrangement under flip and rotation. A fixed member keeps its
      // own pose instead.
      double pt[2] = {stencil_table[k].ref_x, stencil_table[k].ref_y};
      place_polygon(pt, nullptr, 1, s->ref_x, s->ref_y, 0, 0.0, pChosen->x, pChosen->y,
                    pChosen->flip, pChosen->angle);
      r.x = pt[0];
      r.y = pt[1];
      r.angle = pChosen->angle;
      r.flip = pChosen->flip;
    }
    a[m++] = r;
  }
  *ppOut = a;
  return m;
}

/* The expected-yield test of the configurations that lay from both ends: 1 when the run can no
   longer reach the best yield. */
static int32_t expected_yield_too_low(const PlacementRec *p, int32_t e, double area_placed) {
  int32_t bDHL = strcmp(g_config_code, "DHL") == 0;
  int32_t bHHL = strcmp(g_config_code, "HHL") == 0 && !p->fixed[e] && g_hglr.value.i == 1 &&
                 g_cur_length > 1.8 * g_max_stencil_extent;
  if (!bDHL && !bHHL) return 0;
  // Without a best marker there is nothing to compare with, and the division by g_best_length
  // below needs a positive length.
  if (g_best_length <= 0.0) return 0;
  double s = 0.0;
  for (int32_t i = 1; i <= p->count; i++)
    if (p->area[i] < SMALL_SHARE * g_max_stencil_area) s += p->area[i];
  // Credits small pieces that may still fill gaps, in proportion to the length used beyond one
  // extent. With a current length of 500, an extent of 100, a best length of 800 and a small area
  // of 40, the credit is 400 * 40 / 800 = 20.
  double extra = (g_cur_length - g_max_stencil_extent) * s / g_best_length;
  if (extra < 0.0) extra = 0.0;
  // Assumes that one extent of the marker is filled at the best yield and adds the area laid so
  // far. The entry's own net area is taken off because enter_position has already added it to
  // area_placed.
  double area = g_max_stencil_extent * g_surface_width * g_best_yield * 0.01 + area_placed +
                extra - (p->area[e] - p->hole_area[e]);
  double expected = 0.0;
  marker_yield(g_cur_length, g_cur_length2, area, g_surface_width, &expected);
  return expected < g_best_yield;
}

/* Lays the entries of one committed position. Returns 0, 1 when the run is to end (abandoned
   or the expected yield is too low), 99 when memory is short. */
static int32_t enter_position(PlacementPassState *st, const EnterRec *pChosen, int32_t pos,
                              int32_t bLayIt) {
  // Each entry is moved, added to the area and length, tested against the score to beat, and only
  // then allowed to affect later entries through rotation groups, strip pairs and splice
  // intervals. Those effects are not undone here, so the abandon test must come before them.
  PlacementRec *p = &g_cur_plaz;
  EnterRec *a = nullptr;
  int32_t n = entries_to_enter(p, pChosen, &a);
  if (n < 0) return 99;
  int32_t rc = 0;
  for (int32_t i = 0; i < n && rc == 0; i++) {
    const EnterRec *r = &a[i];
    int32_t e = r->entry;
    // An entry without a found position is counted as unplaced and the run goes on; it adds
    // neither area nor length.
    if (fabs(r->x) >= 1e98) {
      p->placed[e] = 0;
      st->unplaced++;
      continue;
    }
    int32_t bWasPlaced = p->placed[e];
    // Members of a composite are moved even when the caller asks for no laying, since their poses
    // have just been derived from the composite.
    if (bLayIt || n > 1) {
      int32_t m = plaz_move_entry(p, e, r->x, r->y, r->flip, r->angle, LAY_FROM_STENCIL, 1);
      if (m == 99) {
        rc = 99;
        break;
      }
      if (m != 0) {
        p->placed[e] = 0;
        st->unplaced++;
        continue;
      }
    } else if (!p->placed[e]) {
      p->placed[e] = 1;
      p->placed_count++;
    }
    // Kept so that an abandoned entry can be taken back without recomputing the lengths.
    double L1 = g_cur_length, L2 = g_cur_length2;
    double net = p->area[e] - p->hole_area[e];
    st->area_placed += net;
    update_marker_length(p, e);
    marker_yield(g_cur_length, g_cur_length2, st->area_placed, g_surface_width, &st->run_yield);
    double bound = 0.0;
    // The yield if all the net area still fitted into the present length. As the length only has
    // to grow from here, this is the most the run can still reach.
    marker_yield(g_cur_length, g_cur_length2, g_total_net_area, g_surface_width, &bound);
    // With many pieces and a large share of small ones the run must beat the score by 0.2 percent:
    // a score of 80 then demands 80.16. Otherwise a tiny tolerance absorbs rounding.
    double f = g_piece_count >= 301 && g_small_stencil_count > 0.2 * g_piece_count ? 1.002
                                                                                  : 0.999999;
    if (g_abandon_runs && adjusted_yield(p, bound) < f * g_abandon_score) {
      // Only an entry that was not placed before this call is unlinked; one that came in already
      // placed stays linked.
      if (!bWasPlaced) plaz_entry_unlink(p, e, 1);
      st->area_placed -= net;
      g_cur_length = L1;
      g_cur_length2 = L2;
      st->discarded = 1;
      rc = 1;
      break;
    }
    int32_t g = simrot_group_of(p, e);
    // The first laid entry of a rotation group settles the angle for the whole group, and every
    // unfixed entry of the group in the order takes it over. Later trials then see the group as
    // fixed.
    if (g > 0 && g <= g_rot_group_count && g_rot_group_fixed && !g_rot_group_fixed[g]) {
      g_rot_group_fixed[g] = 1;
      g_rot_group_angle[g] = g_cur_order.angle[pos];
      for (int32_t q = 0; q < g_cur_order.count; q++) {
        int32_t o = g_cur_order.entry[q];
        if (!p->fixed[o] && simrot_group_of(p, o) == g) g_cur_order.angle[q] = g_rot_group_angle[g];
      }
    }
    if (layer_type == 1 || layer_type == 2) reassign_strip_pairs(p, e, pos);
    hg_verwalte_begrenzte_drehwinkel(p, p->angle[e], 1);
    if (g_splice_max_distance != 0.0 && p->outline[e] && p->min_x_vertex[e] >= 0 &&
        p->max_x_vertex[e] >= 0)
      splice_intervals_add(p->outline[e][2 * p->min_x_vertex[e]],
                           p->outline[e][2 * p->max_x_vertex[e]]);
    // Unlike the abandon test above, this one ends the run with the entry left in place and its
    // area and length counted.
    if (expected_yield_too_low(p, e, st->area_placed)) {
      st->discarded = 1;
      rc = 1;
    }
  }
  ne_free(a);
  return rc;
}

/* The look-ahead of one position: tries the entries at positions pos .. pos + K - 1 and
   leaves the best in *b. Returns 0, or 1 when the run is to be discarded at once (a failed
   search). */
static int32_t look_ahead(PlacementPassState *st, int32_t pos, int32_t K, BestTrial *b) {
  // Each candidate is swapped to pos, tried with its flips and angles, and swapped back, so the
  // order is unchanged for the next candidate and pos + j still names the winner. Moving the
  // winner is left to hg_placement_pass.
  PlacementRec *p = &g_cur_plaz;
  int32_t count = g_cur_order.count;
  int32_t e = g_cur_order.entry[pos];
  int32_t k = stencil_of(p, e);
  double a = p->area[e], A = g_max_stencil_area;
  double fill = stencil_table[k].fill_ratio;
  int32_t *aHeads = (int32_t *)ne_calloc((size_t)K + 1, sizeof(int32_t));
  if (!aHeads) return 99;
  int32_t nHeads = 0, nExtra = 0;
  int32_t N1 = 0, N2 = 0;
  pass_attempt_caps(&N1, &N2);
  int32_t big = g_piece_count - g_small_stencil_count;
  // Limits the large candidates, growing over the first three positions: with K = 20 it is 3 at
  // position 0, 7 at position 1 and 10 from position 2 on.
  int32_t maxExtra = (int32_t)floor(K * 0.5 * (pos + 1 < 3 ? pos + 1 : 3) / 3.0 + 0.5);
  if (maxExtra < 1) maxExtra = 1;
  int32_t rc = 0;
  for (int32_t j = 0; j < K && pos + j < count && rc == 0; j++) {
    int32_t ej = g_cur_order.entry[pos + j];
    int32_t kj = stencil_of(p, ej);
    // Ends the look-ahead instead of skipping the candidate, so no later entry is pulled forward
    // across a group boundary.
    if (differ_in_group_or_partners(k, kj)) break;
    if (nBoundsRun != g_run_number || nBoundsRequest != nest_request_number) {
      nBoundsRun = g_run_number;
      nBoundsRequest = nest_request_number;
      ratioLow = rand_uniform_real(0.05, 0.8);
      ratioHigh = rand_uniform_real(2.5, 10000.0);
    }
    double aj = p->area[ej];
    // The entry at pos itself passes this test, because the bounds are drawn from ranges on either
    // side of 1.
    if (!(ratioLow * a <= aj && aj <= ratioHigh * a)) continue;
    if (stencil_table[kj].fill_ratio > 1.5 * fill) continue;
    // One candidate per stencil group head is enough; further copies of an equal shape would only
    // repeat the same search.
    int32_t head = stencil_group_head(kj), bSeen = 0;
    for (int32_t h = 0; h < nHeads; h++) bSeen |= aHeads[h] == head;
    if (bSeen) continue;
    if (layer_type == 1) {
      // When the entry at pos has fold class 1 or 2, a candidate outside these classes is tried in
      // only about one case in ten.
      int32_t cj = p->fold_side_class[ej], c0 = p->fold_side_class[e];
      if ((cj < 1 || cj > 2) && c0 >= 1 && c0 <= 2 && rand_unit() < 0.9) continue;
    }
    if ((layer_type == 1 || layer_type == 2) && p->dl_role[ej] == PLAZ_ROLE_LOWER) continue;
    if (aj > 0.25 * A && big <= 15) {
      if (nExtra >= maxExtra) continue;
      nExtra++;
    }
    /* The trial: its entry brought to position pos. */
    laying_order_swap(&g_cur_order, pos, pos + j);
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = kj;
    c.entry = ej;
    c.angle = g_cur_order.angle[pos];
    c.flip = g_cur_order.flip[pos];
    c.factor = 1.0;
    c.y_side = g_cur_order.y_choice[pos];
    double xRef = 0.0;
    c.x_side = entry_side(p, ej, pos, &xRef) == 1 ? 1 : 2;
    c.left_edge = xRef;
    aHeads[nHeads++] = head;
    double dummy = 0.0;
    // Forgets the angles drawn earlier for this stencil, so the non-repeating draws below start
    // afresh.
    hg_bestimme_sinnvollen_drehwinkel(kj, 0, ROT_DRAW_RESET, -1.0, &dummy);
    int32_t aFlips[3];
    int32_t nFlips = pass_flip_values(stencil_table[kj].flip, aFlips);
    if (nFlips < 0) {
      char zText[64];
      snprintf(zText, sizeof zText, "Flip value %d unknown.", stencil_table[kj].flip);
      append_error_entry("hodograph_main", g_run_number, -1, zText);
      // The unknown mode is logged and the candidate gets no trials; the other candidates are
      // still tried.
      nFlips = 0;
    }
    const StencilRec *sj = &stencil_table[kj];
    int32_t scheme = intervals_classify(sj);
    int32_t gj = simrot_group_of(p, ej);
    for (int32_t fi = 0; fi < nFlips && rc == 0; fi++) {
      int32_t f = aFlips[fi];
      for (int32_t t = 1;; t++) {
        // The order's angle is passed on as reference when the group's angle is fixed or group
        // angles are off, and for half-turn stencils with a tolerance above 0.999. Otherwise the
        // reference stays at -1.0.
        double ref = -1.0;
        if ((gj > 0 && (group_fixed(gj) || g_use_group_angle == 0)) ||
            (sj->rot_tolerance > 0.999 && scheme == ROTATION_HALF_TURNS))
          ref = g_cur_order.angle[pos];
        double angle = g_cur_order.angle[pos];
        if (scheme == ROTATION_FIXED_ANGLE) {
          // A fixed angle allows one attempt per flip value, with the angle from the order.
          if (t > 1) break;
        } else {
          int32_t r = hg_bestimme_sinnvollen_drehwinkel(kj, f, ROT_DRAW_NO_REPEAT, ref, &angle);
          if (r == ROT_DRAWN_WRAPPED || r == ROT_NONE) break;
        }
        // Tiny pieces stop after N1 attempts, those from an eighth to below a quarter of the
        // largest area after 2 * N1, larger ones after N2. With N1 = 32 that means 32 and 64
        // attempts.
        if ((t > 2 * N1 && aj < 0.25 * A) || (t > N1 && aj < 0.125 * A) ||
            (t > N2 && aj > 0.25 * A))
          break;
        // Brings the angle into the range from 0 to 2 pi; fmod keeps the sign, so a negative
        // remainder needs one more turn.
        angle = fmod(angle, TWO_PI);
        if (angle < 0.0) angle += TWO_PI;
        g_cur_order.angle[pos] = angle;
        c.angle = angle;
        c.flip = f;
        double *aPos = &st->positions[2 * j];
        StrategyOutcome *o = nullptr;
        int32_t res = hg_find_entry_position(p, &c, aPos, &o);
        if (poll_manual_interrupt(2000)) res = 99;
        if (res == 99) {
          /* The trials of this position so far are forgotten; the other flip values of this
             trial are still tried. */
          g_interrupted = 1;
          best_reset(b);
          ne_free(o);
          break;
        } else if (res == 1) {
          // A failed search ends all loops through rc, but only after the outcome is freed and the
          // swap is undone.
          rc = 1;
        } else if (res == 0 && fabs(aPos[0]) < 1e98 && fabs(aPos[1]) < 1e98) {
          TrialFacts tf = {};
          entry_extremes_at(p, ej, aPos[0], aPos[1], f, angle, &tf.xmin, &tf.xmax, &tf.ymin,
                            &tf.ymax);
          tf.side = c.x_side == 1 ? 1 : 2;
          tf.kind = o ? o->strategy : 0;
          tf.width = tf.xmax - tf.xmin;
          tf.group_flag = group_fixed(gj);
          tf.area = aj;
          tf.fill = sj->fill_ratio;
          tf.value = o ? o->measure : -1.0;
          tf.lane = o ? o->measure : -NO_VALUE;
          if (tf.kind == 5) {
            tf.value = repetition_scaled(tf.value, kj, pos);
            if (o) o->measure = tf.value;
          }
          if (take_trial(&tf, b, pos, count)) record_trial(b, &tf, &c, aPos, pos + j);
        }
        ne_free(o);
        if (rc) break;
      }
    }
    laying_order_swap(&g_cur_order, pos, pos + j);
    // g_interrupted stays set, so each later position also stops after its first tried candidate.
    if (g_interrupted) break;
  }
  ne_free(aHeads);
  return rc;
}

int32_t hg_placement_pass(PlacementPassState *st) {
  NEST_COUNT_CALL();
  PlacementRec *p = &g_cur_plaz;
  int32_t count = g_cur_order.count;
  int32_t rc = 0;
  int32_t pos = 0;
  for (pos = 0; pos < count; pos++) {
    g_cur_position = pos;
    int32_t e = g_cur_order.entry[pos];
    // Such an entry was laid along with an earlier one, for example as a composite member. Fixed
    // entries still go on, because their area and length have to be counted.
    if (p->placed[e] && !p->fixed[e]) continue;
    double xRef = 0.0;
    int32_t side = entry_side(p, e, pos, &xRef);
    if (pos > 0 && p->group[e] != p->group[g_cur_order.entry[pos - 1]])
      raise_group_xbounds(p, p->group[e], g_marker_combi);
    int32_t bLast = pos == count - 1;
    int32_t savedHgas = g_hgas.value.i;
    // The last position is searched with this setting at 1. It is restored before the loop can
    // end, so a new exit inside the loop body must not bypass that.
    if (bLast) g_hgas.value.i = 1;
    const StencilRec *s = &stencil_table[stencil_of(p, e)];
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = stencil_of(p, e);
    c.entry = e;
    c.angle = g_cur_order.angle[pos];
    c.flip = g_cur_order.flip[pos];
    c.factor = 1.0;
    c.y_side = g_cur_order.y_choice[pos];
    c.x_side = side == 1 ? 1 : 2;
    c.left_edge = xRef;
    int32_t bFull = surface_pattern == 0 || s->pattern_count == 0 || p->fixed[e] ||
                    (g_rapport_x <= 0.0 && g_rapport_y <= 0.0);
    int32_t step = 0;  /* 0 go on, 1 the run ends */
    if (!bFull) {
      int32_t n = 0;
      if (plaz_pattern_group(p, &c, st->positions, st->lookahead, &n) != 0) {
        st->discarded = 1;
        step = 1;
      } else {
        st->lookahead_count = n;
        for (int32_t i = 0; i < n && step == 0; i++) {
          int32_t ei = st->lookahead[i];
          EnterRec r = {ei, p->position[2 * ei], p->position[2 * ei + 1], p->angle[ei],
                        p->flip[ei]};
          // A group of one takes its pose from the search result and is laid here; larger groups
          // are entered at the poses already stored in the placement.
          if (n == 1) {
            r.x = st->positions[0];
            r.y = st->positions[1];
          }
          int32_t er = enter_position(st, &r, pos, n == 1);
          if (er == 99) rc = 99;
          if (er) step = 1;
        }
      }
    } else if (p->fixed[e] || lower_piece(p, e)) {
      /* Neither is searched for: a fixed entry keeps its place, and the lower piece of a
         double-layer pair lies as the mirror image of its upper piece, laid just before it
         (the look-ahead never tries a lower piece). */
      int32_t res = hg_find_entry_position(p, &c, st->positions, nullptr);
      g_cur_order.angle[pos] = c.angle;
      // Result 1 ends the run in any case; results 2 and 3 do so only when runs may be abandoned.
      if (res == 1 || ((res == 2 || res == 3) && g_abandon_runs)) {
        st->discarded = 1;
        step = 1;
      } else if (res == 99) {
        st->discarded = 1;
        g_interrupted = 1;
        step = 1;
      } else {
        // The marker makes enter_position count the entry as unplaced instead of laying it, and
        // the run continues.
        if (res != 0) st->positions[0] = st->positions[1] = NO_VALUE;
        st->lookahead[0] = e;
        st->lookahead_count = 1;
        EnterRec r = {e, st->positions[0], st->positions[1], c.angle, c.flip};
        int32_t er = enter_position(st, &r, pos, 1);
        if (er == 99) rc = 99;
        if (er) step = 1;
      }
    } else {
      int32_t K = pass_lookahead_count(p, e, pos, count, st->lookahead_made,
                                       g_cur_order.angle[pos]);
      int32_t bLookahead = !(((layer_type == 1 || layer_type == 2) &&
                              p->dl_role[e] == PLAZ_ROLE_LOWER));
      if (bLookahead) {
        int32_t bLong = 0;
        is_long_rect_stencil(stencil_of(p, e), g_cur_order.angle[pos], g_surface_width,
                             nullptr, nullptr, &bLong);
        // Long rectangles at the start leave the flag at 0, so each of them is laid without
        // competitors until another piece comes up.
        if (!(bLong && !st->lookahead_made)) st->lookahead_made = 1;
      }
      BestTrial b;
      best_reset(&b);
      int32_t la = look_ahead(st, pos, K, &b);
      if (la == 99) {
        rc = 99;
        st->discarded = 1;
        step = 1;
      } else if (la == 1) {
        st->discarded = 1;
        step = 1;
      } else if (b.s2_min >= 1e98 && b.s1_max <= -1e98) {
        // Neither side has a recorded trial, so nothing fits at this position.
        st->discarded = 1;
        step = 1;
      } else {
        /* Commit the best trial. */
        int32_t from = b.index;
        if (from != pos) {
          laying_order_move(&g_cur_order, from, pos);
          if ((layer_type == 1 || layer_type == 2) &&
              p->dl_role[g_cur_order.entry[pos]] == PLAZ_ROLE_UPPER && from + 1 < count) {
            // The lower piece must follow its upper piece directly. With pos 4 and from 9, the
            // upper piece moves from 9 to 4, its partner is still at 10 and moves to 5.
            laying_order_move(&g_cur_order, from + 1, pos + 1);
          }
        }
        st->positions[0] = b.x;
        st->positions[1] = b.y;
        g_cur_order.flip[pos] = b.flip;
        g_cur_order.angle[pos] = b.angle;
        // The lower piece is not searched for, so its angle is set here: the same angle in partner
        // mode 1, otherwise the mirrored one, for example 3/2 pi for an upper piece at pi/2.
        if ((layer_type == 1 || layer_type == 2) &&
            p->dl_role[g_cur_order.entry[pos]] == PLAZ_ROLE_UPPER && pos + 1 < count)
          g_cur_order.angle[pos + 1] =
              grain_partner_mode == 1 ? b.angle : TWO_PI - b.angle;
        int32_t ec = g_cur_order.entry[pos];
        st->lookahead[0] = ec;
        st->lookahead_count = 1;
        EnterRec r = {ec, b.x, b.y, b.angle, b.flip};
        int32_t er = enter_position(st, &r, pos, 1);
        if (er == 99) rc = 99;
        if (er) step = 1;
      }
    }
    if (bLast) g_hgas.value.i = savedHgas;
    if (step || st->discarded) break;
  }
  // Equals count after a complete pass; otherwise it names the position at which the loop was
  // left.
  st->stop_position = pos < count ? pos : count;
  return rc;
}
