/*
 * run_loop.cpp: the run loop of the hodograph placement (see run_loop.h).
 */
#include "nestengine/placement/run_loop.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/hodographs/proximity_growth.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_preparation.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/neighbour_conf.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/placement_pass.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/rotation_angles.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/sa_compaction.h"
#include "nestengine/placement/start_positions.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/xbound_cache.h"

/* The share of a request's time that a compacting request leaves for the compaction: three
   fifths. Each shortening of the strip takes the overlap removal seconds on a marker of a few
   dozen pieces, while the runs find little in the last part of their time; with a fifth the
   tries of most markers ran out of time before their overlaps were gone, and on the thirteen
   shared instances at 30 s three fifths gave 0.35 points more than two fifths (two seeds side
   by side, 14 of the 24 pairs that differed higher). */
#define COMPACTION_TIME_SHARE 0.6

/* A compacting request with more time than a course runs that course first, exactly as a
   request of that time would, and then rounds as long as the course with the same shares: the
   runs go on from where they stopped, then the compaction has the rest of the round. A
   round's compaction goes on from the shortest compacted marker while the round before
   shortened it, else it starts afresh from the runs' best marker (another start, or the same
   one with other draws); the shortest compacted marker is the request's. So a longer time
   holds the course of a shorter one and adds rounds to it. One course stretched over the whole
   time gave its stages more time and no more: the shrinking of most markers finds its last
   shorter layout early and spends the rest on tries that fail, and the runs' best marker of a
   longer time does not compact shorter (the mean density of the 13 shared instances was
   84.0 % at 300 s and 83.9 % at 600 s). A course is COURSE_MINUTES long, or COURSE_RUNS times
   the time the first marker took when that is longer: a marker of thousands of pieces, whose
   runs take minutes, keeps one course, as before. */
#define COURSE_MINUTES 1.0
#define COURSE_RUNS 20.0

double g_target_yield = 101.0;
double g_target_length = 0.0, g_target_length2 = 0.0;
int32_t g_abandon_runs = 0;
int32_t g_runs_done = 0;
int32_t g_best_run = 0;
int32_t g_kept_runs = 0;
double g_cur_score = 0.0;
int64_t g_elapsed_ms = 0;
int32_t g_use_group_angle = 0;
int32_t g_cur_position = 0;
int32_t g_run_timer = -1;
YieldHistoryRec *g_yield_history = nullptr;
int32_t g_yield_history_count = 0;

static int32_t nYieldHistoryCapacity = 0;
static int64_t nLastPollMs = 0;

/* Checks of the laying order before a run is given up as inconsistent. */
#define ORDER_CHECKS 5
/* Interrupt polls: at most this often at the end of a run (ms of run time). */
#define RUN_END_POLL_MS 500
#define NO_VALUE 1e99

int32_t run_loop_start_request(void) {
  g_first_variant_run = 0;
  g_abandon_runs = 0;
  g_time_limit_min = nest_time_limit / 60.0;
  g_max_runs = nest_iteration_limit;
  g_target_yield = nest_stop_yield;
  g_target_length = nest_target_length[0];
  g_target_length2 = nest_target_length[1];
  g_runs_done = 0;
  g_best_run = 0;
  g_kept_runs = 0;
  g_cur_score = 0.0;
  g_elapsed_ms = 0;
  g_elapsed_s = 0.0;
  g_use_group_angle = 0;
  g_cur_position = 0;
  g_strategy_switched = 0;
  g_yield_history_count = 0;
  g_yield_step = 0.1;
  nLastPollMs = 0;
  return 0;
}

int64_t run_time_ms(void) {
  int64_t ms = 0;
  if (g_run_timer >= 0) timer_elapsed_ms(g_run_timer, &ms);
  return ms;
}

int32_t poll_manual_interrupt(int64_t interval_ms) {
  /* Once the host asked to stop there is nothing more to ask. */
  if (!manual_interrupt_callback || g_interrupted) return 0;
  int64_t now = run_time_ms();
  if (now - nLastPollMs <= interval_ms) return 0;
  timer_stop(g_run_timer);
  nLastPollMs = now;
  int32_t answer = manual_interrupt_callback();
  timer_resume(g_run_timer);
  if (answer == 0) return 0;
  g_interrupted = 1;
  compaction = 0;
  return 1;
}

/* The first laying order of the loop, and the one after an inconsistent order: the AUTO
   choice, the entries prepared, a fresh order. */
static void fresh_laying_order(void) {
  if (strcmp(g_config_code, "AUTO") == 0) {
    int32_t s = g_hgas.value.i;
    hg_choose_run_strategy(&s);
    g_hgas.value.i = s;
  }
  prepare_run_entries(&g_cur_plaz);
  int32_t restart = 0;
  hg_neighbour_conf(NEIGHBOUR_FRESH, &g_run_order, &g_cur_order, &restart);
}

/* Reports every entry that is neither left out of the laying nor in g_cur_order; the count
   reported. */
static int32_t check_laying_order(int32_t *aSeen) {
  NEST_COUNT_CALL();
  const PlacementRec *p = &g_cur_plaz;
  for (int32_t e = 1; e <= p->count; e++) aSeen[e] = 0;
  for (int32_t i = 0; i < g_cur_order.count; i++) {
    int32_t e = g_cur_order.entry[i];
    if (e >= 1 && e <= p->count) aSeen[e] = 1;
  }
  int32_t n = 0;
  for (int32_t e = 1; e <= p->count; e++) {
    if (aSeen[e] || plaz_test_flags(p, e, PLAZ_STATUS_NOT_LAID)) continue;
    char zText[96];
    snprintf(zText, sizeof zText,
             "(INTERNAL ERROR) Stencil %d cannot be found in placement list.", (int)e);
    append_error_entry("hodograph_main()", g_run_number, 0, zText);
    n++;
  }
  (void)nCallCount;
  return n;
}

/* The largest y of the placed entries' highest vertices and the smallest of their lowest. */
static void used_band(const PlacementRec *p, double *pTop, double *pBottom) {
  double top = -NO_VALUE, bottom = NO_VALUE;
  for (int32_t e = 1; e <= p->count; e++) {
    if (!p->placed[e] || !p->outline[e] || p->max_y_vertex[e] < 0 || p->min_y_vertex[e] < 0)
      continue;
    double hi = p->outline[e][2 * p->max_y_vertex[e] + 1];
    double lo = p->outline[e][2 * p->min_y_vertex[e] + 1];
    if (hi > top) top = hi;
    if (lo < bottom) bottom = lo;
  }
  *pTop = top;
  *pBottom = bottom;
}

static double right_edge(const PlacementRec *p, int32_t e) {
  if (!p->outline[e] || p->max_x_vertex[e] < 0) return -NO_VALUE;
  return p->outline[e][2 * p->max_x_vertex[e]];
}

/* 1 when the kept run g_run_plaz improves on the best marker. */
static int32_t is_improvement(void) {
  if (fabs(g_cur_score - g_best_score) >= 1e-6) return g_cur_score > g_best_score;
  double runTop, runBottom, bestTop, bestBottom;
  used_band(&g_run_plaz, &runTop, &runBottom);
  used_band(&g_best_plaz, &bestTop, &bestBottom);
  double A = (runTop - runBottom) * g_cur_length;
  double B = g_best_length * (bestTop - bestBottom);
  if (fabs(A - B) >= 0.001) return A < B;
  if (g_direction_bias_mode == 1) return runTop < 0.999 * bestTop;
  if (g_direction_bias_mode == 2) return runBottom > 1.001 * bestBottom;
  return 0;
}

static int32_t append_history(void) {
  if (g_yield_history_count >= nYieldHistoryCapacity) {
    int32_t n = nYieldHistoryCapacity > 0 ? 2 * nYieldHistoryCapacity : 16;
    YieldHistoryRec *a =
        (YieldHistoryRec *)ne_realloc(g_yield_history, (size_t)n * sizeof(YieldHistoryRec));
    if (!a) return 99;
    g_yield_history = a;
    nYieldHistoryCapacity = n;
  }
  YieldHistoryRec *r = &g_yield_history[g_yield_history_count++];
  r->yield = g_best_yield;
  r->run = g_best_run;
  r->minutes = (int32_t)floor(g_elapsed_s / 60.0 + 0.5);
  return 0;
}

/* The right edges of the best marker per placement group. */
static void refresh_group_right_edges(void) {
  if (!g_group_right_edge) return;
  int32_t nGroups = g_max_group > 0 ? g_max_group : 0;
  for (int32_t g = 1; g <= nGroups; g++) g_group_right_edge[g] = g_surface_box.min_x;
  const PlacementRec *p = &g_best_plaz;
  for (int32_t e = 1; e <= p->count; e++) {
    if (!p->placed[e]) continue;
    const StencilRec *s = &stencil_table[p->stencil[e]];
    int32_t g = s->group ? s->group[0] : 1;
    if (g < 1 || g > nGroups) continue;
    double x = right_edge(p, e);
    if (x > g_group_right_edge[g]) g_group_right_edge[g] = x;
  }
}

/* The small-piece statistics of a run that laid most small entries. */
static void record_small_piece_reach(void) {
  const PlacementRec *p = &g_cur_plaz;
  if (p->small_placed_count <= (int32_t)(0.9 * g_small_stencil_count)) return;
  if (g_best_length <= 0.0) return;
  double A = g_max_stencil_area, tiny = -NO_VALUE, small = -NO_VALUE;
  for (int32_t e = 1; e <= p->count; e++) {
    if (!p->placed[e]) continue;
    double a = p->area[e], x = right_edge(p, e);
    if (a < 0.1 * A) {
      if (x > tiny) tiny = x;
    } else if (a < 0.25 * A) {
      if (x > small) small = x;
    }
  }
  if (tiny > -1e98) stat_add(g_stat_large_x, tiny / g_best_length);
  if (small > -1e98) stat_add(g_stat_small_x, small / g_best_length);
}

/* The tuned parameters credited with the best yield over the net area laid in this run. */
static void credit_tuning(void) {
  const PlacementRec *p = &g_cur_plaz;
  double net = 0.0;
  for (int32_t e = 1; e <= p->count; e++)
    if (p->placed[e]) net += p->area[e] - p->hole_area[e];
  double y7 = 0.0;
  marker_yield(g_best_length, g_best_length2, net, g_surface_width, &y7);
  if (g_arf_exp.dyn_kind == NAMED_PARAM_DYNAMIC)
    dyn_para_tune_add_result(-1, TUNE_NAME_LAYING_EXP, g_arf_exp.value.d, y7);
  if (g_hglr.dyn_kind == NAMED_PARAM_DYNAMIC && g_fresh_order_count > g_lr_warmup)
    dyn_para_tune_add_result(-1, TUNE_NAME_LEFT_RIGHT, (double)g_hglr.value.i, y7);
  if (g_hgas5eqd.dyn_kind == NAMED_PARAM_DYNAMIC)
    dyn_para_tune_add_result(-1, TUNE_NAME_STRAT5_EQD, (double)g_hgas5eqd.value.i, y7);
}

/* The start state of a run's entries. */
static void start_run_state(void) {
  PlacementRec *p = &g_cur_plaz;
  g_cur_length = g_cur_length2 = g_surface_box.min_x;
  p->small_placed_area = 0.0;
  p->small_placed_count = 0;
  p->placed_count = 0;
  for (int32_t e = 1; e <= p->count; e++) p->placed[e] = 0;
}

/* A marker of the run state's best (g_best_plaz and its figures), kept aside. */
typedef struct KeptMarker {
  int32_t have;
  PlacementRec plaz;
  double length, length2, yield, score;
  int32_t run;
} KeptMarker;

/* The best marker into *k. 0, 99 when memory is short (*k then has none). */
static int32_t keep_best_marker(KeptMarker *k) {
  k->have = 0;
  if (plaz_copy(&k->plaz, &g_best_plaz, k->plaz.count > 0 ? PLAZ_COPY_DEEP
                                                          : PLAZ_COPY_ALLOC_DEEP) == 99)
    return 99;
  k->have = 1;
  k->length = g_best_length;
  k->length2 = g_best_length2;
  k->yield = g_best_yield;
  k->score = g_best_score;
  k->run = g_best_run;
  return 0;
}

/* *k back as the best marker. 0, 99 when memory is short (the best marker is then not
   usable). */
static int32_t restore_best_marker(const KeptMarker *k) {
  if (plaz_copy(&g_best_plaz, &k->plaz, PLAZ_COPY_DEEP) == 99) return 99;
  g_best_length = k->length;
  g_best_length2 = k->length2;
  g_best_yield = k->yield;
  g_best_score = k->score;
  g_best_run = k->run;
  return 0;
}

/* Compacts the best marker until end_min minutes of run time (without a time limit one
   compaction runs) and gives it its yield and score; 1 when it came out shorter. */
static int32_t compact_best_marker(double end_min) {
  double given_length = g_best_length, given_length2 = g_best_length2;
  int32_t changed = 0;
  if (g_time_limit_min >= 0.0) {
    double left = end_min - (double)run_time_ms() / 60000.0;
    sa_shrink_in_time(&g_best_plaz, &g_best_length, &g_best_length2, left, &changed);
  } else {
    sa_compaction_main(&g_best_plaz, &g_best_length, &g_best_length2, 10, 0);
    changed = g_best_length != given_length || g_best_length2 != given_length2;
  }
  marker_yield(g_best_length, g_best_length2, g_total_net_area, g_surface_width,
               &g_best_yield);
  g_best_score = adjusted_yield(&g_best_plaz, g_best_yield);
  return changed;
}

/* Compacts a round's marker until end_min minutes of run time: the shortest compacted marker
   *kept when the round before shortened it (*pGoOn) and no run laid a better one since, else
   the best marker as the runs left it. *kept becomes the result when that is shorter (the host
   hears of it; of the first one only when the compaction shortened it, the runs' marker was
   reported already), and *pGoOn tells whether it did. 0, 99 when memory is short (the best
   marker is then not usable). */
static int32_t compact_round(double end_min, KeptMarker *kept, int32_t *pGoOn) {
  if (kept->have && *pGoOn && !(g_best_yield > kept->yield) && restore_best_marker(kept) != 0)
    return 99;
  int32_t changed = compact_best_marker(end_min);
  *pGoOn = !kept->have || g_best_yield > kept->yield;
  if (*pGoOn) {
    int32_t first = !kept->have;
    if (keep_best_marker(kept) != 0) return 99;
    if (changed || !first) report_intermediate_solution();
  }
  return 0;
}

/* The end of a round that another follows: its marker compacted (compact_round), then the
   runs' own best marker back for the next round's runs (*runs holds it meanwhile). 0, 99 when
   memory is short. */
static int32_t end_round(double end_min, KeptMarker *runs, KeptMarker *kept, int32_t *pGoOn) {
  if (keep_best_marker(runs) != 0) return 99;
  if (compact_round(end_min, kept, pGoOn) != 0) return 99;
  return restore_best_marker(runs);
}

int32_t hodograph_main(void) {
  NEST_COUNT_CALL();
  PlacementRec *p = &g_cur_plaz;
  int32_t n = p->count;

  /* Setup */
  if (g_run_timer < 0) timer_start(TIMER_SOURCE_PROCESS, &g_run_timer);
  else timer_restart(g_run_timer);
  g_best_length = g_best_length2 = g_surface_box.max_x;
  g_ref_length = g_ref_length2 = g_surface_box.max_x;
  g_ref_yield = g_best_yield = g_abandon_score = g_best_score = g_cur_score = 0.0;
  g_kept_runs = 0;
  g_best_run = 0;
  nLastPollMs = 0;

  int32_t *aSeen = (int32_t *)ne_calloc((size_t)n + 1, sizeof(int32_t));
  /* One slot per entry, and at least one per member of the largest pattern group. */
  int32_t nSlots = n > 0 ? n : 1;
  for (int32_t k = 1; k <= stencil_count; k++)
    if (stencil_table[k].relation_count + 1 > nSlots) nSlots = stencil_table[k].relation_count + 1;
  PlacementPassState st = {};
  st.positions = (double *)ne_calloc((size_t)nSlots * 2, sizeof(double));
  st.lookahead = (int32_t *)ne_calloc((size_t)nSlots, sizeof(int32_t));
  int32_t nGroups = g_rot_group_count > 0 ? g_rot_group_count : 0;
  g_rot_group_fixed = (int32_t *)ne_calloc((size_t)nGroups + 1, sizeof(int32_t));
  g_rot_group_angle = (double *)ne_calloc((size_t)nGroups + 1, sizeof(double));
  int32_t bCache = n > 0 && n < LEGALITY_PAIR_CACHE_MAX_ENTRIES;
  int32_t bMemory = aSeen && st.positions && st.lookahead && g_rot_group_fixed &&
                    g_rot_group_angle;
  if (bMemory && bCache && legality_pair_cache_alloc(&g_pair_cache, n) == 99) bMemory = 0;

  /* Runs that ended, neither interrupted nor short of memory, with pieces they found no place
     for: when no run laid them all, the request is told that its surface is too short. */
  int32_t nShortRuns = 0;
  /* The course ends at round_end, set at the first marker; with more time a round follows
     (the runs' best marker in runs while a round compacts it, the shortest compacted marker
     in kept). */
  double round_start = 0.0, round_end = g_time_limit_min, course_minutes = COURSE_MINUTES;
  /* the longest run so far and where the current one started (the first with the request's
     preparation), in minutes of run time */
  double longest_run = 0.0, run_start = 0.0;
  KeptMarker runs = {}, kept = {};
  int32_t bRoundFailed = 0, bGoOn = 0;
  if (bMemory && n > 0) {
    fresh_laying_order();
    for (;;) {
      /* The run's start values. */
      proximity_growth_sum = proximity_growth_max = 0.0;
      hg_verwalte_begrenzte_drehwinkel(p, 0.0, 3);
      g_use_group_angle = g_piece_count / 5 <= g_rot_group_count ? 1 : rand_uniform_int(0, 1);
      if (g_splice_max_distance != 0.0)
        splice_intervals_init(g_splice_max_distance, g_splice_max_length);
      double x = 0.0;
      int32_t flag = 0;
      lr_start_positions(p, -1, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, g_stat_gain);
      plaz_pattern_activity(p, -1, -1, ACTIVITY_RESTORE);
      for (int32_t g = 0; g <= nGroups; g++) {
        g_rot_group_fixed[g] = 0;
        g_rot_group_angle[g] = -1.0;
      }
      st.area_placed = 0.0;
      st.run_yield = 0.0;
      st.discarded = 0;
      st.unplaced = 0;
      st.stop_position = 0;
      st.lookahead_made = 0;
      st.lookahead_count = 0;

      /* The order must hold every entry that is laid. */
      for (int32_t check = 1; check <= ORDER_CHECKS; check++) {
        if (check_laying_order(aSeen) == 0) break;
        if (check == ORDER_CHECKS) st.discarded = 1;
        else fresh_laying_order();
      }

      /* The pass. */
      start_run_state();
      int32_t rcPass = st.discarded ? 0 : hg_placement_pass(&st);
      if (rcPass == 99) st.discarded = 1;
      g_elapsed_ms = run_time_ms();
      g_elapsed_s = (double)g_elapsed_ms / 1000.0;
      g_cur_score = adjusted_yield(p, st.run_yield);
      longest_run = fmax(longest_run, g_elapsed_s / 60.0 - run_start);
      run_start = g_elapsed_s / 60.0;

      /* Positions the pass did not reach. */
      int32_t count = g_cur_order.count;
      if (st.stop_position < count) {
        st.unplaced += count - st.stop_position;
        if (p->fixed[g_cur_order.entry[st.stop_position]]) {
          g_strategy_switched = 1;
          for (int32_t q = st.stop_position; q < count; q++) {
            int32_t eq = g_cur_order.entry[q];
            if (!p->fixed[eq]) break;
            p->placed[eq] = 0;
          }
        }
      }
      if (st.unplaced > 0) {
        if (rcPass != 99 && !g_interrupted) nShortRuns++;
        st.discarded = 1;
      }

      /* The run's statistics, yield and tuning credit. */
      record_small_piece_reach();
      if (!st.discarded) {
        marker_yield(g_cur_length, g_cur_length2, g_total_net_area, g_surface_width,
                     &st.run_yield);
        g_cur_score = adjusted_yield(p, st.run_yield);
      }
      credit_tuning();

      /* Acceptance: a run that may become the best must be legal. */
      int32_t bKept = 1;
      int32_t bReset = 0;
      if (st.discarded || !(g_cur_score > g_abandon_score) ||
          hg_teste_plaz_auf_legalitaet(p, bCache ? &g_pair_cache : nullptr) == 0) {
        if (g_strategy_switched || (g_best_yield <= 0.0 && st.unplaced > 0)) {
          bReset = 1;
        } else {
          int32_t bNewBest = g_cur_score > g_best_score && st.unplaced == 0;
          fixing_phase_control(p, bNewBest, st.run_yield, g_cur_length, g_cur_length2,
                               st.unplaced, (uint32_t)g_fixts.value.i, nullptr);
        }
      } else {
        st.discarded = 1;
        bKept = 0;
        bReset = 1;
      }
      if (bReset) {
        unfix_all_and_reset_phase(p);
        g_strategy_switched = 0;
      }

      if (strcmp(g_config_code, "AUTO") == 0)
        auto_strategy_record_run(st.run_yield <= g_best_yield || st.unplaced > 0 ||
                                 st.discarded || !bKept);

      if (st.discarded) {
        /* Back to the last kept run. */
        if (g_run_plaz.position) {
          for (int32_t e = 1; e <= n; e++) {
            if (p->fixed[e]) continue;
            p->position[2 * e] = g_run_plaz.position[2 * e];
            p->position[2 * e + 1] = g_run_plaz.position[2 * e + 1];
          }
        }
        stat_add(g_stat_gain, 0.0);
      } else {
        /* A kept run; the best marker when it improves on it. */
        g_kept_runs++;
        laying_order_copy(&g_run_order, &g_cur_order);
        if (plaz_copy(&g_run_plaz, p, PLAZ_COPY_DEEP) == 99) break;
        if (is_improvement()) {
          if (g_best_yield > 0.0) {
            stat_add(g_stat_gain, g_cur_score - g_best_score);
          } else {
            course_minutes = fmax(COURSE_MINUTES, COURSE_RUNS * g_elapsed_s / 60.0);
            if (compaction && g_time_limit_min > course_minutes) round_end = course_minutes;
          }
          g_best_yield = st.run_yield;
          g_best_score = g_cur_score;
          g_best_length = g_cur_length;
          g_best_length2 = g_cur_length2;
          g_best_run = g_run_number;
          set_reference_lengths();
          append_history();
          laying_order_copy(&g_best_order, &g_run_order);
          if (plaz_copy(&g_best_plaz, &g_run_plaz, PLAZ_COPY_DEEP) == 99) {
            g_best_yield = 0.0;
            break;
          }
          refresh_group_right_edges();
          /* after a round the host hears only of markers shorter than the compacted one */
          if (!kept.have || g_best_yield > kept.yield) report_intermediate_solution();
        } else {
          stat_add(g_stat_gain, 0.0);
        }
      }

      /* The host's interrupt, then the stop conditions. */
      poll_manual_interrupt(RUN_END_POLL_MS);
      g_run_number += 1;
      double minutes = g_elapsed_s / 60.0;
      if (g_run_number >= g_max_runs) break;
      if (g_best_yield >= g_target_yield - 1e-6) break;
      if (g_best_length <= g_target_length - 1e-6 && g_best_length2 <= g_target_length2 - 1e-6)
        break;
      if (g_time_limit_min >= 0.0 && g_time_limit_min <= minutes) break;
      /* The runs leave the rest of the course to the compaction once there is a marker to
         compact, or as soon as another run as long as the longest so far would reach into the
         compaction's share (a run of a marker of thousands of pieces takes a third of the
         course and more; started anyway, the second run of shirts x32 at 30 s took the whole
         share and the compaction had none); at the end of a course with a round after it the
         next round begins. */
      const double compaction_start =
          round_start + (round_end - round_start) * (1.0 - COMPACTION_TIME_SHARE);
      if (g_time_limit_min >= 0.0 && minutes + longest_run >= compaction_start &&
          compaction && g_best_yield > 0.0 && compaction_applicable(&g_best_plaz)) {
        if (!(round_end < g_time_limit_min)) break;
        if (end_round(round_end, &runs, &kept, &bGoOn) != 0) {
          bRoundFailed = 1;
          break;
        }
        /* a host that asked to stop during the compaction is heard before another run */
        poll_manual_interrupt(0);
        round_start = round_end;
        round_end = fmin(g_time_limit_min, round_start + course_minutes);
        run_start = round_start;  /* the compaction had the course's rest */
      }
      if (g_single_run || g_interrupted) break;

      /* The next run's order. */
      if (strcmp(g_config_code, "AUTO") == 0) {
        int32_t s = g_hgas.value.i;
        hg_choose_run_strategy(&s);
        g_hgas.value.i = s;
      }
      int32_t mode = g_run_number < g_first_variant_run ? NEIGHBOUR_STEP : NEIGHBOUR_FRESH;
      if (mode == NEIGHBOUR_FRESH) prepare_run_entries(p);
      int32_t restart = 0;
      hg_neighbour_conf(mode, &g_run_order, &g_cur_order, &restart);
      for (int32_t q = 0; q < g_run_order.count; q++) {
        int32_t e = g_run_order.entry[q];
        if (e >= 1 && e <= n) plaz_entry_unlink(p, e, 0);
      }
    }
  }

  /* Finish; the order dump of the next request prints where this loop stopped. */
  g_runs_done = g_run_number;
  loop_stop_iteration = g_run_number;
  if (compaction && !bRoundFailed && g_best_yield > 0.0 && compaction_applicable(&g_best_plaz)) {
    /* The compaction has the rest of the request's time (the share the loop left it), in
       passes that each go on from the last; without a time limit one compaction runs. After
       rounds it is the last round's. */
    if (!kept.have) {
      /* a shortened marker is a new best marker: the host hears of it like of any other */
      if (compact_best_marker(g_time_limit_min)) report_intermediate_solution();
    } else if (compact_round(g_time_limit_min, &kept, &bGoOn) != 0) {
      bRoundFailed = 1;
    }
  }
  /* After rounds the shortest compacted marker is the request's, unless a run laid a better
     one that no compaction had. */
  if (kept.have && (bRoundFailed || !(g_best_yield > kept.yield)) &&
      restore_best_marker(&kept) != 0)
    g_best_yield = 0.0;
  plaz_free(&runs.plaz);
  plaz_free(&kept.plaz);
  ne_free(g_rot_group_fixed);
  g_rot_group_fixed = nullptr;
  ne_free(g_rot_group_angle);
  g_rot_group_angle = nullptr;
  ne_free(aSeen);
  ne_free(st.positions);
  ne_free(st.lookahead);
  legality_pair_cache_free(&g_pair_cache);
  if (!bMemory) {
    append_error_entry("hodograph_main()", g_run_number, nCallCount,
                       "not enough memory for the runs");
    return 1;
  }
  if (g_best_yield <= 0.0 && nShortRuns > 0)
    validation_report(159, 9, "idd", nShortRuns, max_surface_length, g_surface_width);
  return g_best_yield <= 0.0 ? 1 : 0;
}
