/*
 * fixing_phase.cpp: the fixing-phase controller.
 *
 * Two strategies take turns within one call: A fixes the big pieces (or starts a neighbour
 * search) for a number of runs, B analyses how full the strips of the run are and fixes the
 * front strips up to a cut. A strategy that leaves the phase free is disabled until the cut
 * moves or a run improves; when neither is left, both are enabled again and the search stays
 * free.
 */
#include "nestengine/placement/fixing_phase.h"

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"

// The request the controller state was set up for. 0 means no state, which makes the next control
// call of a numbered request set it up.
int32_t g_fix_request = 0;
int32_t g_fix_phase = FIX_PHASE_FREE;
// 1 while strategy A is in one of its sub-phases, big pieces or neighbour search; strip fixing
// does not set it.
int32_t g_fix_active = 0;
// Strips 0 to this one are held, -1 for none. It is the cut after all corrections, unlike
// sFix.raw_cut.
int32_t g_fix_cut_strip = -1;
double g_strip_width = 0.0;
// Counts what fix_entry fixed. Entries fixed by other code are not in it, so it can be lower than
// the number of set fixed flags.
int32_t g_fixed_count = 0;
// Indexed by entry number, with slot 0 unused. It keeps angle, flip and fold class of entries that
// were placed but left free by the strip strategy.
FixRememberedEntry *g_fix_remembered = NULL;
int32_t g_fix_remembered_count = 0;
int32_t g_first_variant_run = 0;
FixTrace g_fix_trace;

/* Constants of the strategies */
#define ALL_ENABLED 0xFFu
#define BIG_EXTENT_SHARE 0.2      /* of the largest stencil extent */
#define BIG_AREA_SHARE 0.25       /* of the largest stencil area; also the small-piece bound */
#define REACH_SLACK 0.01          /* an entry reaching to L - this ends the marker */
#define OCCUPANCY_MIN 25.0        /* percent a cut strip must exceed */
// The steps start at their maximum, shrink by one percent whenever strip fixing ends free, and
// grow slowly back while a cut holds.
#define RAISE_STEP_MAX 0.3
#define RAISE_STEP_MIN 0.05
#define KEEP_STEP_MAX 0.15
#define KEEP_STEP_MIN 0.03
#define BASE_DECREMENT 0.025
#define BASE_FLOOR_A (-20.0)      /* relative to the reference yield */
#define BASE_FLOOR_B (-3.0)
#define FORWARD_STEP 0.1
#define STEP_SHRINK 0.99
#define FEW_FREE_ENTRIES 15
#define SMALL_SHARE_LIMIT 0.9
#define GROUP_SHARE_MIN 0.1       /* of a rotation group's net area that must stay fixed */
#define HELMET_DROP_RUNS 5
#define STALL_TOLERANCE 1e-6
#define NO_RUN (-1)
#define NEVER INT_MAX
#define MAX_STRATEGY_ROUNDS 4     /* a call tries each strategy at most twice */
#define MAX_STRIPS 100000         /* a marker of more strips is not analysed */

/* ---- Controller state (one request) ---- */

typedef struct StripThresholds {
  // Thresholds are in percent of occupancy, like the yield they are derived from. The cut is
  // decided on b.
  double a, b;                /* current */
  // Raised while the cut goes back and copied into the current pair when the cut moves forward
  // over the strip again.
  double saved_a, saved_b;
  // The starting values for strips beyond the last raw cut, and for all strips after an
  // improvement.
  double base_a, base_b;
} StripThresholds;

typedef struct StripMember {
  // An entry that crosses a strip border is listed once in each strip it touches, with its full x
  // range each time.
  int32_t entry;
  double xmin, xmax;
  double overlap;             /* the area it takes of the strip */
} StripMember;

typedef struct StripRec {
  double occupancy;           /* percent */
  double free_area, area;
  double small_share;
  // Owned by the strip and released by drop_strips, together with the strip array.
  StripMember *members;
  int32_t member_count, member_capacity;
} StripRec;

static struct {
  int32_t end_run;            /* the big-piece sub-phase ends at this run; NO_RUN none */
  int32_t start_run;          /* the run at which it started */
  // Thresholds beyond this strip are set back to their base at the next analysis, so it is kept
  // even when the corrections move the real cut further back.
  int32_t raw_cut;            /* the cut the last strip analysis chose */
  uint32_t enable_mask;
  double gain;                /* yield gain of the last improvement */
  // Stays set until a calibration uses it up, which can be many calls after the improvement
  // itself.
  int32_t improved;
  int32_t improved_call;
  int32_t calls;
  int32_t non_big_count;      /* entries that are not big at angle 0 */
  double raise_step, keep_step;
  // Calls since the last step back and the free entries summed over them; together they decide
  // when the cut is taken back at random.
  int32_t tries, load;
  int32_t strip_fix_start;    /* the run strip fixing began; NEVER none */
  int32_t last_fix_change;
  int32_t furthest;           /* the furthest entry of the last analysis, -1 none */
  double furthest_x, furthest_y;
  // Tells the controller's own fixings from those made elsewhere, so that releasing entries leaves
  // the others fixed.
  uint8_t *by_control;        /* per entry: fixed by the controller */
  int32_t entry_count;
  // These outlive drop_strips, since a strip's thresholds are adjusted from one call to the next.
  StripThresholds *thresholds;/* per strip, kept from analysis to analysis */
  int32_t threshold_count;
  StripRec *strips;           /* the current analysis only */
  int32_t strip_count;
} sFix;

static void reset_run_markers(void) {
  sFix.end_run = NO_RUN;
  sFix.start_run = NO_RUN;
}

static void drop_strips(void) {
  for (int32_t i = 0; i < sFix.strip_count; i++) ne_free(sFix.strips[i].members);
  ne_free(sFix.strips);
  sFix.strips = NULL;
  sFix.strip_count = 0;
}

// Releases the controller's memory but leaves the fixed flags in the placement as they are;
// unfix_controller_entries has to run earlier if they are to go, because it needs by_control.
void fixing_phase_free(void) {
  drop_strips();
  ne_free(sFix.thresholds);
  sFix.thresholds = NULL;
  sFix.threshold_count = 0;
  ne_free(sFix.by_control);
  sFix.by_control = NULL;
  sFix.entry_count = 0;
  ne_free(g_fix_remembered);
  g_fix_remembered = NULL;
  g_fix_remembered_count = 0;
  g_fix_request = 0;
}

/* ---- Companion operations ---- */

int32_t is_big_stencil(int32_t stencil, double angle) {
  if (stencil < 1 || stencil > stencil_count) return 0;
  const StencilRec *s = &stencil_table[stencil];
  // The area test comes first and spares the extreme value computation for small stencils. The
  // length test depends on the angle, so a long narrow piece may be big at one angle and not at
  // another.
  if (!(s->area >= BIG_AREA_SHARE * g_max_stencil_area)) return 0;
  double xmin = 0.0, xmax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(stencil, 0, angle, EXTREMES_REQUEST, NULL, &xmin,
                                              &xmax, NULL, NULL, NULL, NULL);
  return xmax - xmin >= BIG_EXTENT_SHARE * g_max_stencil_extent;
}

// Also answers 1 when everything is placed. Entries with a status in PLAZ_STATUS_NOT_LAID are
// ignored, as they are not waiting for a place.
int32_t only_small_unplaced(const PlacementRec *p) {
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->placed[e] || (p->status[e] & PLAZ_STATUS_NOT_LAID)) continue;
    if (is_big_stencil(p->stencil[e], p->angle[e])) return 0;
  }
  return 1;
}

static int32_t controller_fixed(int32_t e) {
  return sFix.by_control != NULL && e >= 1 && e <= sFix.entry_count && sFix.by_control[e];
}

/* Fixes entry e for the controller unless it is fixed already. 1 when it was fixed now. */
static int32_t fix_entry(PlacementRec *p, int32_t e) {
  // An entry already fixed is not claimed, otherwise a later release would free a piece that the
  // controller never fixed.
  if (p->fixed[e] || sFix.by_control == NULL || e > sFix.entry_count) return 0;
  p->fixed[e] = 1;
  sFix.by_control[e] = 1;
  g_fixed_count++;
  return 1;
}

/* Unfixes entry e when the controller fixed it. 1 when it did. */
static int32_t release_entry(PlacementRec *p, int32_t e) {
  if (!controller_fixed(e)) return 0;
  p->fixed[e] = 0;
  sFix.by_control[e] = 0;
  if (g_fixed_count > 0) g_fixed_count--;
  return 1;
}

// Releases e and the entries lying in its holes, as far as the controller fixed them. The caller
// owns the returned list and must free it. 99 means the list could not be allocated; the entries
// are released all the same.
int32_t unfix_entry(PlacementRec *p, int32_t e, int32_t **ppList, int32_t *pCount) {
  if (pCount) *pCount = 0;
  if (ppList) *ppList = NULL;
  if (p == NULL || e < 1 || e > p->count) return 0;
  int32_t nMembers = 0;
  // Counts the hole members first, so one allocation holds the longest possible list: all of them
  // and e itself.
  for (int32_t h = 0; p->hole_member_counts && p->hole_member_counts[e] &&
                      h < (p->hole_slots ? p->hole_slots[e] : 0);
       h++)
    nMembers += p->hole_member_counts[e][h];
  int32_t *aList = ppList ? (int32_t *)ne_malloc(((size_t)nMembers + 1) * sizeof(int32_t)) : NULL;
  int32_t n = 0;
  // release_entry stands first in the condition so that the entry is released even when there is
  // no list to write to.
  if (release_entry(p, e) && aList) aList[n++] = e;
  for (int32_t h = 0; nMembers > 0 && h < p->hole_slots[e]; h++) {
    if (!p->hole_members[e] || !p->hole_members[e][h]) continue;
    for (int32_t k = 0; k < p->hole_member_counts[e][h]; k++) {
      int32_t m = p->hole_members[e][h][k];
      if (m >= 1 && m <= p->count && release_entry(p, m) && aList) aList[n++] = m;
    }
  }
  if (ppList) {
    *ppList = aList;
    if (pCount) *pCount = n;
    return aList ? 0 : 99;
  }
  return 0;
}

void unfix_controller_entries(PlacementRec *p) {
  // The check on each entry sits in release_entry, so flags set by others survive. The counter is
  // then set to 0 outright.
  for (int32_t e = 1; p && p->fixed && e <= p->count; e++) release_entry(p, e);
  g_fixed_count = 0;
}

/* The placed outline's x range; 0 when the entry has no outline. */
static int32_t entry_x_range(const PlacementRec *p, int32_t e, double *pMin, double *pMax) {
  if (!p->outline || !p->outline[e] || p->outline_count[e] < 1) return 0;
  double lo = 1e99, hi = -1e99;
  for (int32_t k = 0; k < p->outline_count[e]; k++) {
    // Points are stored as x, y pairs, so the x values are at the even indices.
    double x = p->outline[e][2 * k];
    lo = x < lo ? x : lo;
    hi = x > hi ? x : hi;
  }
  *pMin = lo;
  *pMax = hi;
  return 1;
}

static double entry_max_x(const PlacementRec *p, int32_t e) {
  double xmax = -1e99;
  entry_extremes_at(p, e, p->position[2 * e], p->position[2 * e + 1], p->flip[e], p->angle[e],
                    NULL, &xmax, NULL, NULL);
  return xmax;
}

static void raise_lengths(const PlacementRec *p, int32_t e, double x, double y) {
  double xmax = -1e99, ymin = 1e99;
  entry_extremes_at(p, e, x, y, p->flip[e], p->angle[e], NULL, &xmax, &ymin, NULL);
  if (p->allowance) xmax += p->allowance[2 * e];
  double middle = g_surface_box.min_y + 0.5 * (g_surface_box.max_y - g_surface_box.min_y);
  // On layer type 2 an entry whose lower edge is at or above the middle, less 0.01, raises the
  // second length. On a surface from 0 to 150 a ymin of 80 counts for g_cur_length2 and a ymin of
  // 10 for g_cur_length.
  if (layer_type == 2 && !(ymin < middle - 0.01)) {
    if (xmax > g_cur_length2) g_cur_length2 = xmax;
  } else if (xmax > g_cur_length) {
    g_cur_length = xmax;
  }
}

// Asks whether the present fixing still allows the best yield: it keeps just the fixed entries as
// placed, seeks a position for the largest free one and estimates the yield from the resulting
// length. Placed flags and lengths are put back before it returns.
int32_t probe_largest_unplaced(PlacementRec *p, int32_t *pReachable) {
  *pReachable = 0;
  int32_t *aPlaced = (int32_t *)ne_malloc(((size_t)p->count + 1) * sizeof(int32_t));
  if (aPlaced == NULL) return 9;
  memcpy(aPlaced, p->placed, ((size_t)p->count + 1) * sizeof(int32_t));
  int32_t nPlacedCount = p->placed_count;
  double saved1 = g_cur_length, saved2 = g_cur_length2;
  // The lengths start again at the left edge, so that they reflect the fixed entries and the
  // probed one and not the whole finished run.
  g_cur_length = g_cur_length2 = g_surface_box.min_x;
  int32_t largest = 0;
  double largest_area = -1.0;
  for (int32_t e = 1; e <= p->count; e++) {
    int32_t bFixed = p->fixed[e] && p->outline && p->outline[e] && p->outline_count[e] > 0;
    p->placed[e] = bFixed;
    if (bFixed) {
      update_marker_length(p, e);
    } else if (p->status[e] == 0) {
      double a = stencil_table[p->stencil[e]].area;
      // The strict comparison keeps the lowest entry number among equal areas.
      if (a > largest_area) {
        largest_area = a;
        largest = e;
      }
    }
  }
  // Stays 1 when there is no entry to probe. Both callers treat any value but 0 like an
  // unreachable yield and give up the fixing they tried.
  int32_t rc = 1;
  if (largest > 0) {
    int32_t nSavedRun = g_run_number, nSavedHgas = g_hgas.value.i;
    // Run number and g_hgas are changed for this one search and restored right after it, before
    // its result is judged, so that both outcomes leave them as before.
    g_run_number = -1;
    g_hgas.value.i = 1;
    PlazCandidateRec cand;
    plaz_candidate_init(&cand);
    cand.stencil = p->stencil[largest];
    cand.entry = largest;
    cand.angle = p->angle[largest];
    cand.flip = p->flip[largest];
    cand.factor = 1.0;
    cand.left_edge = g_surface_box.min_x;
    cand.x_side = 2;
    cand.y_side = 1;
    double aPos[2] = {NO_POSITION, NO_POSITION};
    StrategyOutcome *pOutcome = NULL;
    int32_t found = hg_find_entry_position(p, &cand, aPos, &pOutcome);
    ne_free(pOutcome);
    g_run_number = nSavedRun;
    g_hgas.value.i = nSavedHgas;
    if (found != ENTRY_POS_OK || !(aPos[0] > -1e98 && aPos[0] < 1e98)) {
      rc = 9;
    } else {
      raise_lengths(p, largest, aPos[0], aPos[1]);
      double length = g_cur_length;
      if (layer_type == 2)
        length = g_length_max_of_layers == 1 ? fmax(g_cur_length, g_cur_length2)
                                              : 0.5 * (g_cur_length + g_cur_length2);
      // A net area of 900000 on a width of 1500 and a length of 750 gives 80 percent. The length
      // covers just the fixed pieces and one more, so the figure is optimistic and is capped at
      // 100.
      double estimate = length > 0.0 && g_surface_width > 0.0
                            ? 100.0 * g_total_net_area / (g_surface_width * length)
                            : 100.0;
      if (estimate > 100.0) estimate = 100.0;
      *pReachable = estimate >= g_best_yield;
      rc = 0;
    }
  }
  memcpy(p->placed, aPlaced, ((size_t)p->count + 1) * sizeof(int32_t));
  p->placed_count = nPlacedCount;
  ne_free(aPlaced);
  g_cur_length = saved1;
  g_cur_length2 = saved2;
  return rc;
}

/* ---- Start of a request ---- */

static int32_t init_for_request(const PlacementRec *p) {
  fixing_phase_free();
  memset(&g_fix_trace, 0, sizeof g_fix_trace);
  sFix.by_control = (uint8_t *)ne_calloc((size_t)p->count + 1, 1);
  g_fix_remembered = (FixRememberedEntry *)ne_calloc((size_t)p->count + 1,
                                                     sizeof(FixRememberedEntry));
  // On failure everything is freed again and g_fix_request stays 0, so the next call tries the
  // set-up anew.
  if (sFix.by_control == NULL || g_fix_remembered == NULL) {
    fixing_phase_free();
    return 99;
  }
  sFix.entry_count = p->count;
  g_fix_remembered_count = p->count;
  sFix.non_big_count = 0;
  // Counted at angle 0 once per request; start_big_pieces derives the length of its sub-phase from
  // it.
  for (int32_t e = 1; e <= p->count; e++)
    if (!is_big_stencil(p->stencil[e], 0.0)) sFix.non_big_count++;
  sFix.raise_step = RAISE_STEP_MAX;
  sFix.keep_step = KEEP_STEP_MAX;
  sFix.enable_mask = ALL_ENABLED;
  reset_run_markers();
  sFix.strip_fix_start = NEVER;
  sFix.last_fix_change = NO_RUN;
  g_fix_phase = FIX_PHASE_FREE;
  g_fix_active = 0;
  g_fix_cut_strip = -1;
  sFix.raw_cut = -1;
  g_fixed_count = 0;
  sFix.tries = sFix.load = 0;
  sFix.improved = 0;
  sFix.improved_call = 0;
  sFix.calls = 0;
  sFix.gain = 0.0;
  sFix.furthest = -1;
  sFix.furthest_x = sFix.furthest_y = 0.0;
  // Set last, so that the state counts as ready only when all of it has been filled in.
  g_fix_request = nest_request_number;
  return 0;
}

/* ---- Strategy A: big pieces, or a neighbour search ---- */

typedef struct CallValues {
  PlacementRec *p;
  int32_t improved;
  double yield;               /* the reference yield Y */
  double run_yield;
  double length;              /* L */
  uint32_t options;
  double *pReach;
} CallValues;

static int32_t big_entry_ends_marker(const CallValues *v) {
  const PlacementRec *p = v->p;
  for (int32_t e = 1; e <= p->count; e++)
    if (p->placed[e] && is_big_stencil(p->stencil[e], p->angle[e]) &&
        entry_max_x(p, e) >= v->length - REACH_SLACK)
      return 1;
  return 0;
}

static void end_big_pieces(PlacementRec *p) {
  unfix_controller_entries(p);
  g_fix_active = 0;
  g_fix_phase = FIX_PHASE_FREE;
}

static void start_big_pieces(const CallValues *v) {
  PlacementRec *p = v->p;
  // The sub-phase lasts as many runs as the percentage of entries that are not big, between 30 and
  // 100: 40 of 60 give 66 runs, 10 of 60 give 16 and are raised to 30.
  int32_t k = g_piece_count > 0 ? (int32_t)(100.0 * sFix.non_big_count / g_piece_count) : 100;
  k = k < 30 ? 30 : (k > 100 ? 100 : k);
  g_fix_active = 1;
  sFix.start_run = g_run_number;
  // The end is moved later but not earlier, so a restart does not cut short a sub-phase already
  // under way.
  if (sFix.end_run < g_run_number + k) sFix.end_run = g_run_number + k;
  if (big_entry_ends_marker(v)) {
    g_fix_active = 0;
    g_fix_phase = FIX_PHASE_FREE;
    return;
  }
  // With both options set the choice is about even between the two; with one of them there is no
  // draw. The neighbour search fixes nothing.
  if (!(v->options & FIX_OPTION_BIG_PIECES) ||
      ((v->options & FIX_OPTION_NEIGHBOURS) && rand_unit() > 0.5)) {
    g_fix_phase = FIX_PHASE_NEIGHBOURS;
    g_first_variant_run = sFix.end_run;
    if (g_aux_order.count >= g_cur_order.count) laying_order_copy(&g_aux_order, &g_cur_order);
    return;
  }
  for (int32_t e = 1; e <= p->count; e++)
    if (p->placed[e] && is_big_stencil(p->stencil[e], p->angle[e])) fix_entry(p, e);
  g_fix_phase = FIX_PHASE_BIG_PIECES;
  int32_t bReachable = 0;
  // Fixing comes first, as the probe judges exactly the entries that are fixed. If the best yield
  // is out of reach, all are released and the run markers cleared, so a later start sets its own
  // end.
  if (probe_largest_unplaced(p, &bReachable) != 0 || !bReachable) {
    end_big_pieces(p);
    reset_run_markers();
  }
}

static void strategy_big_pieces(const CallValues *v) {
  PlacementRec *p = v->p;
  if (g_fix_active) {
    // An improved run brings a new arrangement, so the old fixings are dropped and the sub-phase
    // starts again from it. Without an improvement it runs until end_run.
    if (v->improved) {
      unfix_controller_entries(p);
      start_big_pieces(v);
    } else if (g_run_number >= sFix.end_run) {
      end_big_pieces(p);
    }
  } else if (v->improved || only_small_unplaced(p)) {
    start_big_pieces(v);
  } else {
    g_fix_phase = FIX_PHASE_FREE;
  }
  // A strategy that ended free is switched off here, which lets the control loop pass on to the
  // strips and keeps it from trying this one again at once.
  if (g_fix_phase == FIX_PHASE_FREE)
    sFix.enable_mask &= ~(FIX_OPTION_BIG_PIECES | FIX_OPTION_NEIGHBOURS);
}

/* ---- Strategy B: the strip analysis ---- */

static int32_t strip_add_member(StripRec *s, int32_t e, double xmin, double xmax) {
  // The capacity doubles from 8 on. If the memory runs out, the strip keeps its old array and
  // drop_strips still frees it.
  if (s->member_count == s->member_capacity) {
    int32_t cap = s->member_capacity ? 2 * s->member_capacity : 8;
    StripMember *m = (StripMember *)ne_realloc(s->members, (size_t)cap * sizeof(StripMember));
    if (m == NULL) return 99;
    s->members = m;
    s->member_capacity = cap;
  }
  s->members[s->member_count++] = StripMember{e, xmin, xmax, 0.0};
  return 0;
}

/* The area polygon pts (n points) has in common with the strip [x1, x2] across the surface. */
static double strip_overlap(const double *pts, int32_t n, double area, double x1, double x2) {
  // The rectangle reaches one unit past the surface on both sides, so that just the x borders cut
  // the shape.
  double aRect[8] = {x1, g_surface_box.min_y - 1.0, x1, g_surface_box.max_y + 1.0,
                     x2, g_surface_box.max_y + 1.0, x2, g_surface_box.min_y - 1.0};
  double common = 0.0;
  polygon_overlap_area(pts, area, n, NULL, aRect, -1.0, 4, NULL, 1, &common, NULL);
  return common > 0.0 ? common : 0.0;
}

static double strip_start(int32_t i) { return g_surface_box.min_x + i * g_strip_width; }

/* Builds the strips of the run and their occupancy. 0, 99 when memory is short. */
static int32_t analyse_strips(const CallValues *v) {
  const PlacementRec *p = v->p;
  // The strips of an earlier analysis go first. After a failure in here the partly built ones stay
  // in sFix, and the caller drops them.
  drop_strips();
  double x0 = g_surface_box.min_x, w = g_strip_width;
  int32_t last = -1;
  for (int32_t e = 1; e <= p->count; e++) {
    double xmin, xmax;
    if (!p->placed[e] || !entry_x_range(p, e, &xmin, &xmax)) continue;
    // Compared as a double before the cast, so an extreme coordinate cannot overflow the integer
    // index.
    double to = floor((xmax - x0) / w);
    if (to >= MAX_STRIPS) return 99;
    if (to > last) last = (int32_t)to;
  }
  if (last < 0) return 0;
  if (last >= MAX_STRIPS) return 99;
  sFix.strips = (StripRec *)ne_calloc((size_t)last + 1, sizeof(StripRec));
  if (sFix.strips == NULL) return 99;
  sFix.strip_count = last + 1;
  for (int32_t e = 1; e <= p->count; e++) {
    double xmin, xmax;
    if (!p->placed[e] || !entry_x_range(p, e, &xmin, &xmax)) continue;
    double dFrom = floor((xmin - x0) / w);
    // Entries that start left of the surface are counted from strip 0. With w = 500 a range from
    // 300 to 900 goes into strips 0 and 1.
    int32_t from = dFrom > 0.0 ? (int32_t)dFrom : 0, to = (int32_t)floor((xmax - x0) / w);
    for (int32_t i = from; i <= to; i++)
      if (strip_add_member(&sFix.strips[i], e, xmin, xmax) != 0) return 99;
  }
  double width = g_surface_width;
  int32_t S = sFix.strip_count;
  for (int32_t i = 0; i < S; i++) {
    StripRec *s = &sFix.strips[i];
    double x1 = strip_start(i), x2 = x1 + w;
    s->area = w * width;
    s->free_area = s->area;
    for (int32_t k = 0; k < s->member_count; k++) {
      StripMember *m = &s->members[k];
      int32_t e = m->entry;
      const StencilRec *st = &stencil_table[p->stencil[e]];
      double taken;
      // An entry wholly inside the strip takes its net area directly. One that crosses a border is
      // clipped, and its clipped holes are taken off again.
      if (m->xmin >= x1 && m->xmax <= x2) {
        taken = st->net_area;
      } else {
        taken = strip_overlap(p->outline[e], p->outline_count[e], p->area[e], x1, x2);
        for (int32_t h = 0; p->hole_outlines && p->hole_outlines[e] && h < p->hole_number[e]; h++)
          if (p->hole_outlines[e][h])
            taken -= strip_overlap(p->hole_outlines[e][h], p->hole_counts[e][h],
                                   p->hole_areas[e][h], x1, x2);
      }
      m->overlap = taken;
      s->free_area -= taken;
      // Small stencils are summed separately, as an area, for the correction after the obstacles.
      if (st->area <= BIG_AREA_SHARE * g_max_stencil_area) s->small_share += taken;
    }
    for (int32_t h = 0; h < surface_obstacle_count; h++) {
      const StencilOutlineRec *o = &surface_obstacles[h].outline;
      if (o->pts == NULL || o->count < 3) continue;
      double lo = 1e99, hi = -1e99;
      for (int32_t k = 0; k < o->count; k++) {
        lo = o->pts[2 * k] < lo ? o->pts[2 * k] : lo;
        hi = o->pts[2 * k] > hi ? o->pts[2 * k] : hi;
      }
      if (hi <= x1 || lo >= x2) continue;
      double area = o->area < 1e98 ? fabs(o->area) : -1.0;
      double common = lo >= x1 && hi <= x2 ? fabs(area) : strip_overlap(o->pts, o->count, area, x1, x2);
      // An obstacle counts as if its area were filled at the run's yield, so that it makes a strip
      // look neither fuller nor emptier than the rest: 1000 at a yield of 80 takes 800.
      s->free_area -= common * v->run_yield / 100.0;
    }
    // The limit is 0.9 of the average small area per strip: 9000 over 9 strips gives 900. With
    // g_marker_combi 3 the excess counts as free, so a strip packed with small pieces does not
    // pass as well filled for that reason alone.
    double small_limit = SMALL_SHARE_LIMIT * (g_small_net_area / S);
    if (s->small_share >= small_limit && g_marker_combi == 3)
      s->free_area += s->small_share - small_limit;
    s->occupancy = (s->area - s->free_area) / s->area * 100.0;
  }
  return 0;
}

static int32_t grow_thresholds(int32_t n) {
  if (n <= sFix.threshold_count) return 0;
  StripThresholds *t =
      (StripThresholds *)ne_realloc(sFix.thresholds, (size_t)n * sizeof(StripThresholds));
  if (t == NULL) return 99;
  // New slots begin at 0 and the old ones keep their values. The array does not shrink when a run
  // has fewer strips.
  memset(t + sFix.threshold_count, 0, (size_t)(n - sFix.threshold_count) * sizeof(*t));
  sFix.thresholds = t;
  sFix.threshold_count = n;
  return 0;
}

// A piece from 90 to 130 lies mostly after 100, with 30 beyond and 10 before; one from 50 to 130
// does not. An even split counts as before.
static int32_t mostly_after(const StripMember *m, double at) { return m->xmax - at > at - m->xmin; }

/* Unfixes entry e with its hole members; the members' overlaps go back to the free area of
   the nearest strip up to `before` that lists them. */
static void unfix_giving_back(PlacementRec *p, int32_t e, int32_t before) {
  int32_t *aList = NULL, n = 0;
  unfix_entry(p, e, &aList, &n);
  for (int32_t k = 0; aList && k < n; k++) {
    // Only the hole members give their area back; e itself stays in the occupancy of its strips.
    if (aList[k] == e) continue;
    // Searches backwards from the given strip and stops at the first that lists the member, so its
    // area is given back once even if it spans several strips.
    for (int32_t i = before; i >= 0; i--) {
      StripRec *s = &sFix.strips[i];
      int32_t bFound = 0;
      for (int32_t j = 0; j < s->member_count && !bFound; j++) {
        if (s->members[j].entry != aList[k]) continue;
        s->free_area += s->members[j].overlap;
        s->occupancy = (s->area - s->free_area) / s->area * 100.0;
        bFound = 1;
      }
      if (bFound) break;
    }
  }
  ne_free(aList);
}

/* Unfixes the entries of strip i that lie mostly after its start. */
static void unfix_strip_rear(PlacementRec *p, int32_t i) {
  if (i < 0 || i >= sFix.strip_count) return;
  StripRec *s = &sFix.strips[i];
  // Pieces that reach in from the strip before mostly lie ahead of the start and stay fixed, since
  // they belong to the part that is still held.
  for (int32_t k = 0; k < s->member_count; k++)
    if (mostly_after(&s->members[k], strip_start(i))) unfix_giving_back(p, s->members[k].entry, i);
}

static void unfix_strip(PlacementRec *p, int32_t i) {
  StripRec *s = &sFix.strips[i];
  for (int32_t k = 0; k < s->member_count; k++) unfix_giving_back(p, s->members[k].entry, i);
}

/* Rotation groups of which only a small share is fixed are freed whole. */
static void free_thin_rotation_groups(PlacementRec *p) {
  for (int32_t g = 1; g <= g_rot_group_count; g++) {
    double fixed = 0.0, total = 0.0;
    for (int32_t e = 1; e <= p->count; e++) {
      const StencilRec *s = &stencil_table[p->stencil[e]];
      if (!s->simrot_groups || p->copy[e] < 0 || p->copy[e] >= s->copies ||
          s->simrot_groups[p->copy[e]] != g)
        continue;
      total += s->net_area;
      // One fixed big piece lifts the sum to 1e99, so its group is kept whatever its share.
      // Otherwise a group of net area 1000 with 80 fixed is below 100 and is released.
      if (p->fixed[e])
        fixed = s->area >= BIG_AREA_SHARE * g_max_stencil_area ? 1e99 : fixed + s->net_area;
    }
    if (!(fixed < GROUP_SHARE_MIN * total)) continue;
    for (int32_t e = 1; e <= p->count; e++) {
      const StencilRec *s = &stencil_table[p->stencil[e]];
      if (s->simrot_groups && p->copy[e] >= 0 && p->copy[e] < s->copies &&
          s->simrot_groups[p->copy[e]] == g)
        release_entry(p, e);
    }
  }
}

static void strategy_front_strips(const CallValues *v, uint8_t *aSaved) {
  PlacementRec *p = v->p;
  double x0 = g_surface_box.min_x;
  // The strip width follows the largest stencil extent and is set anew at each call, before
  // anything uses a strip index.
  g_strip_width = g_max_stencil_extent;
  double w = g_strip_width;
  int32_t prev_cut = g_fix_cut_strip, prev_raw = sFix.raw_cut;
  if (!(w > 0.0)) {
    g_fix_phase = FIX_PHASE_FREE;
    sFix.enable_mask &= ~FIX_OPTION_FRONT_STRIPS;
    return;
  }
  // K is the number of strips in the reference length, while S below is that of the present run.
  // At least 1, because it is a divisor further down.
  int32_t K = (int32_t)ceil(v->length / w);
  if (K < 1) K = 1;
  // Taken before the array grows, so that strips without calibrated thresholds can be recognised
  // by S > nOld.
  int32_t nOld = sFix.threshold_count;
  if (analyse_strips(v) != 0 || grow_thresholds(sFix.strip_count) != 0) {
    /* Without the strips nothing is fixed: the search stays free. */
    drop_strips();
    unfix_controller_entries(p);
    g_fix_cut_strip = -1;
    g_fix_phase = FIX_PHASE_FREE;
    sFix.enable_mask &= ~FIX_OPTION_FRONT_STRIPS;
    return;
  }
  int32_t S = sFix.strip_count;
  StripThresholds *t = sFix.thresholds;
  /* Calibration */
  if ((sFix.improved && (sFix.calls - sFix.improved_call > 30 || g_run_number < 50)) ||
      S > nOld) {
    // Half the last gain is added on top, so the strips must be fuller after a large improvement;
    // a gain of 30 or more gives a flat 4.
    double g = sFix.improved ? (sFix.gain >= 30.0 ? 4.0 : 0.5 * sFix.gain) : 0.0;
    sFix.improved = 0;
    for (int32_t i = 0; i < S; i++) {
      t[i].base_a = g + v->yield - 1.0;
      // The demand falls towards the end of the marker. With a yield of 80, a gain of 2 and K =
      // 10, strip 0 needs 83 and strip 5 needs 82.
      t[i].base_b = g + v->yield + 2.0 * (1.0 - (double)i / K);
    }
  }
  /* The fixing of the last call is undone first. */
  memset(aSaved, 0, (size_t)p->count + 1);
  if (prev_cut >= 0) {
    // Which entries were held is noted before they are released, so that the end of this method
    // can tell newly fixed entries from those fixed again.
    for (int32_t e = 1; e <= p->count; e++) aSaved[e] = (uint8_t)controller_fixed(e);
    unfix_controller_entries(p);
    g_fix_cut_strip = -1;
    if (v->pReach) *v->pReach = x0 + w;
  }
  // After an improvement all strips start from their base. Otherwise strips up to the last raw cut
  // keep the values adjusted in earlier calls.
  for (int32_t i = v->improved ? 0 : prev_raw + 1; i < S; i++) {
    if (i < 0) continue;
    t[i].a = t[i].saved_a = t[i].base_a;
    t[i].b = t[i].saved_b = t[i].base_b;
  }
  /* The cut: the last strip whose running mean reaches its threshold B and which is itself
     more than a quarter full. */
  int32_t cut = -1;
  double sum = 0.0;
  // The last strip is left out, so the end of the marker stays open for change. A later strip can
  // pass after one that failed: occupancies 80, 70, 90 have means 80, 75, 80, and with a threshold
  // of 78 the cut is strip 2.
  for (int32_t i = 0; i <= S - 2; i++) {
    sum += sFix.strips[i].occupancy;
    if (sum / (i + 1) >= t[i].b && sFix.strips[i].occupancy > OCCUPANCY_MIN) cut = i;
  }
  int32_t nFixedNow = 0;
  for (int32_t i = 0; i <= cut; i++)
    for (int32_t k = 0; k < sFix.strips[i].member_count; k++)
      nFixedNow += fix_entry(p, sFix.strips[i].members[k].entry);
  sFix.raw_cut = cut;
  if (v->pReach) *v->pReach = cut >= 0 ? x0 + (cut + 2) * w : x0 + w;
  if (cut >= 0) {
    /* Entries that lie mostly beyond the cut strip, or end the marker, stay free. */
    StripRec *s = &sFix.strips[cut];
    // Strips up to the cut were fixed with every entry that touches them, so pieces reaching over
    // its end were caught too. Those lying mostly beyond it are released again here.
    double end = strip_start(cut) + w;
    for (int32_t k = 0; k < s->member_count; k++) {
      StripMember *m = &s->members[k];
      if (m->xmax - end > end - m->xmin) unfix_giving_back(p, m->entry, cut);
    }
    for (int32_t e = 1; e <= p->count; e++)
      if (controller_fixed(e) && entry_max_x(p, e) >= v->length - REACH_SLACK)
        unfix_giving_back(p, e, cut);
    free_thin_rotation_groups(p);
    int32_t bReachable = 0;
    // If the largest free piece no longer allows the best yield, the cut goes back one strip. Just
    // the rear of the cut strip is released, as its other pieces reach into the strip before.
    if (probe_largest_unplaced(p, &bReachable) != 0 || !bReachable) {
      unfix_strip_rear(p, cut);
      reset_run_markers();
      cut--;
    }
  }
  /* Step-back rule: with few free entries, or big ones still to lay, the cut goes back to a
     random strip once the tries outweigh the load. */
  if (cut >= 0) {
    int32_t nFree = g_piece_count - g_fixed_count;
    int32_t nt = 0, nl = 0;
    // Outside these two cases nt and nl stay 0 and the counters below are cleared, so just an
    // unbroken series of such calls leads to a step back.
    if (nFree < FEW_FREE_ENTRIES ||
        (p->count - g_small_stencil_count) - (p->placed_count - p->small_placed_count) > 1) {
      nt = sFix.tries + 1;
      nl = sFix.load + nFree;
    }
    // The comparison makes the patience grow with the number of free entries. With 5 free at each
    // call it first holds at the 11th try: 2 * 55 / 11 = 10 is less than 11.
    if (2 * nl / (nt > 1 ? nt : 1) < nt) {
      sFix.tries = sFix.load = 0;
      // f lies between 0 and cut. Strips after f are released whole and f itself from its start
      // on, which leaves f - 1 as the cut; f = 0 gives up all strips.
      int32_t f = cut - rand_uniform_int(0, cut);
      for (int32_t i = f + 1; i <= cut; i++) unfix_strip(p, i);
      if (f == 0) unfix_strip(p, 0);
      else unfix_strip_rear(p, f);
      cut = f - 1;
    } else {
      sFix.tries = nt;
      sFix.load = nl;
    }
  }
  // For this product class a cut is held for 5 runs at most and then dropped entirely, so that the
  // front does not stay frozen.
  if (g_product_class == PRODUCT_CLASS_HELMETS && prev_cut >= 0 && sFix.strip_fix_start != NEVER &&
      g_run_number - sFix.strip_fix_start >= HELMET_DROP_RUNS) {
    unfix_controller_entries(p);
    cut = -1;
  }
  /* A cut whose marker ends with the same entry at the same place as before gains nothing:
     it goes back one strip. */
  if (cut >= 0) {
    int32_t furthest = -1;
    double best = -1e99;
    for (int32_t e = 1; e <= p->count; e++) {
      double xmin, xmax;
      if (p->placed[e] && entry_x_range(p, e, &xmin, &xmax) && xmax > best) {
        best = xmax;
        furthest = e;
      }
    }
    // The same last entry within 1e-6 of its old place means that the runs since then did not move
    // the end of the marker. The stored place is updated just when it differs.
    if (furthest > 0 && furthest == sFix.furthest &&
        fabs(p->position[2 * furthest] - sFix.furthest_x) <= STALL_TOLERANCE &&
        fabs(p->position[2 * furthest + 1] - sFix.furthest_y) <= STALL_TOLERANCE) {
      unfix_strip_rear(p, cut);
      cut--;
    } else if (furthest > 0) {
      sFix.furthest = furthest;
      sFix.furthest_x = p->position[2 * furthest];
      sFix.furthest_y = p->position[2 * furthest + 1];
    }
  }
  if (cut < 0) {
    /* Whatever is still fixed belonged to a strip that was given up. */
    unfix_controller_entries(p);
  }
  // Remembered before the next run moves them. The marks are cleared at the start of every control
  // call, so they describe this call or nothing.
  for (int32_t e = 1; e <= p->count; e++) {
    if (!p->placed[e] || p->fixed[e]) continue;
    g_fix_remembered[e].valid = 1;
    g_fix_remembered[e].angle = p->angle[e];
    g_fix_remembered[e].flip = p->flip[e];
    g_fix_remembered[e].fold_class = p->fold_side_class ? p->fold_side_class[e] : 0;
  }
  int32_t bNewlyFixed = 0, bAnyBefore = 0;
  for (int32_t e = 1; e <= p->count; e++) {
    if (controller_fixed(e) && !aSaved[e]) bNewlyFixed = 1;
    if (aSaved[e]) bAnyBefore = 1;
  }
  (void)nFixedNow;
  if (bNewlyFixed || (cut >= 0 && !bAnyBefore)) sFix.last_fix_change = g_run_number;
  // The start is noted when a cut appears after none, and kept while the cut moves, so the run
  // limit above counts from the first fixing.
  if (cut < 0) sFix.strip_fix_start = NEVER;
  else if (prev_cut < 0) sFix.strip_fix_start = g_run_number;
  // Giving up the cut altogether is not a step back: bBack needs a cut that is still there.
  int32_t bBack = cut >= 0 && cut < prev_cut, bForward = cut > prev_cut;
  if (!v->improved) {
    if (bBack) {
      // The raise goes into the saved values, not the current ones, and takes effect when the cut
      // moves forward again and copies them.
      for (int32_t i = 0; i <= cut; i++) {
        t[i].saved_a += sFix.raise_step;
        t[i].saved_b += sFix.raise_step;
      }
    } else if (cut == prev_cut) {
      // A cut that stays put makes its own strips harder to pass at each call, while the strips
      // behind it get easier. In time the cut has to move one way or the other.
      for (int32_t i = 0; i <= sFix.raw_cut && i < S; i++) {
        t[i].a += sFix.keep_step;
        t[i].b += sFix.keep_step;
      }
      for (int32_t i = sFix.raw_cut + 1; i <= S - 2; i++) {
        if (i < 0) continue;
        // With a yield of 80 the bases sink by 0.025 per call, base_a down to 60 and base_b down
        // to 77 at the lowest.
        t[i].base_a = fmax(t[i].base_a - BASE_DECREMENT, v->yield + BASE_FLOOR_A);
        t[i].base_b = fmax(t[i].base_b - BASE_DECREMENT, v->yield + BASE_FLOOR_B);
      }
    } else if (bForward) {
      for (int32_t i = 0; i <= prev_cut; i++) {
        t[i].a = t[i].saved_a;
        t[i].b = t[i].saved_b;
      }
      for (int32_t i = prev_cut + 1; i <= cut; i++) {
        // Strips newly taken in get a slightly higher base, which counters the lowering that
        // helped to let them in.
        t[i].base_a += FORWARD_STEP;
        t[i].base_b += FORWARD_STEP;
      }
    }
  }
  g_fix_cut_strip = cut;
  if (cut < 0) {
    g_fix_phase = FIX_PHASE_FREE;
    sFix.tries = sFix.load = 0;
    sFix.raise_step = fmax(sFix.raise_step * STEP_SHRINK, RAISE_STEP_MIN);
    sFix.keep_step = fmax(sFix.keep_step * STEP_SHRINK, KEEP_STEP_MIN);
    if (v->pReach) *v->pReach = FIX_NO_REACH;
  } else {
    g_fix_phase = FIX_PHASE_FRONT_STRIPS;
    // The growth is spread over the strips: K = 10 gives a factor of 1.001 per call, against a
    // shrink of 0.99 when the search goes free.
    double grow = 1.0 + 0.01 / K;
    sFix.raise_step = fmin(sFix.raise_step * grow, RAISE_STEP_MAX);
    sFix.keep_step = fmin(sFix.keep_step * grow, KEEP_STEP_MAX);
    if (v->pReach) *v->pReach = x0 + (cut + 2) * w;
  }
  if (g_fix_phase == FIX_PHASE_FREE) sFix.enable_mask &= ~FIX_OPTION_FRONT_STRIPS;
  // Hands over to strategy A: once the cut goes back and only small pieces are unplaced, all is
  // released and the phase set free, so the control loop goes on to another round, where A comes
  // first.
  if ((v->options & (FIX_OPTION_BIG_PIECES | FIX_OPTION_NEIGHBOURS)) &&
      (sFix.enable_mask & (FIX_OPTION_BIG_PIECES | FIX_OPTION_NEIGHBOURS)) && bBack &&
      only_small_unplaced(p)) {
    unfix_controller_entries(p);
    g_fix_cut_strip = -1;
    g_fix_phase = FIX_PHASE_FREE;
    reset_run_markers();
    if (v->pReach) *v->pReach = FIX_NO_REACH;
  }
  // A moved cut changes the situation for both strategies, so both may be tried again. A first cut
  // after none does not count as a move.
  if (bBack || (bForward && prev_cut >= 0)) sFix.enable_mask = ALL_ENABLED;
  g_fix_trace.raw_cut = sFix.raw_cut;
  g_fix_trace.strip_count = S;
  for (int32_t i = 0; i < 8; i++) {
    g_fix_trace.occupancy[i] = i < S ? sFix.strips[i].occupancy : 0.0;
    g_fix_trace.threshold_b[i] = i < sFix.threshold_count ? t[i].b : 0.0;
  }
  // The strips point to entries of this run and are not used by the next call, which builds its
  // own; the thresholds remain.
  drop_strips();
}

/* ---- The controller ---- */

/* A member laid only with its composite hands its fixed flag to the composite's first entry. */
static void composites_take_over(PlacementRec *p) {
  for (int32_t k = 1; k <= stencil_count; k++) {
    const StencilRec *c = &stencil_table[k];
    if (!c->composite || !c->composite_members_held || !c->composite_members) continue;
    int32_t head = p->stencil_entries && k <= p->stencil_count && p->stencil_entry_counts[k] > 0
                       ? p->stencil_entries[k][0]
                       : 0;
    if (head < 1) continue;
    for (int32_t j = 0; j < c->composite_member_count; j++) {
      int32_t m = c->composite_members[j];
      if (m < 1 || m > stencil_count || stencil_table[m].composite) continue;
      // The flag is copied directly and not through fix_entry, so by_control and g_fixed_count do
      // not record the composite's entry. It is copied afresh at each control call.
      for (int32_t n = 0; m <= p->stencil_count && n < p->stencil_entry_counts[m]; n++)
        p->fixed[head] = p->fixed[p->stencil_entries[m][n]];
    }
  }
}

int32_t fixing_phase_control(PlacementRec *pPlaz, int32_t improved, double run_yield,
                             double length, double length2, int32_t unplaced,
                             uint32_t option_mask, double *pFixedReach) {
  (void)unplaced;
  if (pFixedReach) *pFixedReach = FIX_NO_REACH;
  if (pPlaz == NULL || pPlaz->count < 1 || pPlaz->fixed == NULL) return 0;
  // A new request or a changed number of entries makes the per-entry arrays useless, so all state
  // is set up again.
  if (g_fix_request < nest_request_number || sFix.entry_count != pPlaz->count) {
    if (init_for_request(pPlaz) != 0) return 0;  /* stale state: the queries answer nothing */
  }
  uint8_t *aSaved = (uint8_t *)ne_calloc((size_t)pPlaz->count + 1, 1);
  if (aSaved == NULL) return 0;
  sFix.calls++;
  for (int32_t e = 1; e <= g_fix_remembered_count; e++) g_fix_remembered[e].valid = 0;
  CallValues v;
  v.p = pPlaz;
  v.improved = improved;
  v.run_yield = run_yield;
  v.options = option_mask;
  v.pReach = pFixedReach;
  double l1, l2;
  if (improved) {
    // The gain is taken against g_best_yield, so for an improved run this call must come before
    // the best values are replaced by the run's own.
    sFix.gain = run_yield - g_best_yield;
    sFix.improved = 1;
    sFix.improved_call = sFix.calls;
    v.yield = run_yield;
    l1 = length;
    l2 = length2;
    sFix.enable_mask = ALL_ENABLED;
  } else {
    v.yield = g_best_yield;
    l1 = g_best_length;
    l2 = g_best_length2;
  }
  // With two layers the longer one sets the end of the marker, against which entries are tested
  // and the strips are counted.
  v.length = l1 > l2 ? l1 : l2;
  g_fix_trace.strategies = 0;
  const uint32_t kA = FIX_OPTION_BIG_PIECES | FIX_OPTION_NEIGHBOURS;
  // A strategy that takes hold ends the loop. If both leave the phase free, each has disabled
  // itself, the next round tries neither, and both are enabled for the next call while the search
  // stays free.
  for (int32_t round = 0;; round++) {
    int32_t bTried = 0;
    if ((option_mask & kA) && (sFix.enable_mask & kA) &&
        (g_fix_phase == FIX_PHASE_FREE || g_fix_phase == FIX_PHASE_BIG_PIECES ||
         g_fix_phase == FIX_PHASE_NEIGHBOURS)) {
      bTried = 1;
      g_fix_trace.strategies |= 1;
      strategy_big_pieces(&v);
      if (g_fix_phase != FIX_PHASE_FREE) break;
    }
    if ((option_mask & FIX_OPTION_FRONT_STRIPS) && (sFix.enable_mask & FIX_OPTION_FRONT_STRIPS) &&
        (g_fix_phase == FIX_PHASE_FREE || g_fix_phase == FIX_PHASE_FRONT_STRIPS)) {
      bTried = 1;
      g_fix_trace.strategies |= 2;
      strategy_front_strips(&v, aSaved);
      if (g_fix_phase != FIX_PHASE_FREE) break;
    }
    if (!bTried || round + 1 >= MAX_STRATEGY_ROUNDS) {
      if (!bTried) sFix.enable_mask = ALL_ENABLED;
      break;
    }
  }
  // Runs after the strategies have settled, because it copies the final fixed flags of the
  // members.
  composites_take_over(pPlaz);
  ne_free(aSaved);
  g_fix_trace.phase = g_fix_phase;
  g_fix_trace.cut = g_fix_cut_strip;
  g_fix_trace.enable_mask = sFix.enable_mask;
  g_fix_trace.raise_step = sFix.raise_step;
  g_fix_trace.keep_step = sFix.keep_step;
  return 0;
}
