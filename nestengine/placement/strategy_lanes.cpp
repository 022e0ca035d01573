/*
 * strategy_lanes.cpp: the lane filling position strategies (see strategy_lanes.h).
 */
#include "nestengine/placement/strategy_lanes.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/run_state.h"

/* Runs over which the length limit grows from 0.95 to its final share */
#define LANE_WARMUP_RUNS 20

/* ---- Module state, per request ---- */

static int32_t s_request = -1;       /* request the state belongs to */
static LaneRec *s_lanes = nullptr;   /* sorted by lo */
static int32_t s_lane_count = 0;
static int32_t s_lane_room = 0;
static int32_t *s_registered = nullptr; /* per entry 1 .. s_entries: counted in a lane */
static int32_t s_entries = 0;
static int32_t s_run_seen = -2147483647;
static int32_t s_first_run = 0;
static double s_lane_mode = 1.0;
static double s_best_yield_seen = 0.0;
static int32_t s_improved_in_mode = 0; /* runs after an improvement with the lane mode 1.0 */
static int32_t s_improved = 0;         /* runs after an improvement */

void free_lane_state(void) {
  ne_free(s_lanes);
  ne_free(s_registered);
  s_lanes = nullptr;
  s_registered = nullptr;
  s_lane_count = s_lane_room = s_entries = 0;
}

const LaneRec *lanes_of_run(int32_t *pCount, double *pMode) {
  if (pCount) *pCount = s_lane_count;
  if (pMode) *pMode = s_lane_mode;
  return s_lanes;
}

int32_t find_lane(double lo, double hi, const LaneRec *aLanes, int32_t count, int32_t *pIndex) {
  *pIndex = -1;
  for (int32_t k = 0; k < count; k++) {
    double third = (aLanes[k].hi - aLanes[k].lo) / 3.0;
    if (lo > aLanes[k].lo - third && hi < aLanes[k].hi + third) {
      *pIndex = k;
      break;
    }
  }
  return 0;
}

int32_t score_lane_position(double a0, double a1, double b0, double b1, int32_t k, int32_t m,
                            const LaneRec *L, int32_t n, double *pScore) {
  if (m != -1 && k != m) {
    *pScore = -1e99;
    return 0;
  }
  double da = a1 - a0, db = b1 - b0;
  double s1, s2, s3;
  if (k >= 0) {
    double c = L[k].count > 1 ? (double)L[k].count : 1.0;
    s1 = 1.0 - (b0 - L[k].lo) / db;
    s2 = 1.0 - (a0 - L[k].a_hi) / (L[k].a_hi / c);
    if (k == 0) s2 *= rand_uniform_real(0.99, 1.01);
    s3 = 1.0 - (b1 - L[k].hi) / (L[k].hi - L[k].lo);
  } else {
    double g = n > 0 ? b0 - L[n - 1].hi : b0;
    double c = n > 0 && L[n - 1].count > 1 ? (double)L[n - 1].count : 1.0;
    s1 = 1.0 - g / db;
    s3 = 1.0;
    if (n % 2 == 0 && s_lane_mode == 1.0) {
      double d = fabs(a0 - da / 2.0);
      s2 = n > 0 ? 1.0 - d / (L[n - 1].a_hi / c)
                 : (1.0 - d / da) * rand_uniform_real(0.99, 1.01);
    } else {
      s2 = n > 0 ? 1.0 - a0 / (L[n - 1].a_hi / c)
                 : (1.0 - b0 / da) * rand_uniform_real(0.99, 1.01);
    }
  }
  *pScore = s1 + 0.8 * s2 + 0.5 * s3;
  return 0;
}

/* The state of a new request. */
static void reset_for_request(void) {
  free_lane_state();
  s_request = nest_request_number;
  s_run_seen = -2147483647;
  s_first_run = g_run_number;
  s_lane_mode = 1.0;
  s_best_yield_seen = 0.0;
  s_improved_in_mode = s_improved = 0;
}

/* The first call of a run: no lane, nothing registered, the lane mode drawn. 0, or 99. */
static int32_t start_run(const PlacementRec *p) {
  s_run_seen = g_run_number;
  if (!s_registered || s_entries != p->count) {
    ne_free(s_registered);
    s_registered = (int32_t *)ne_calloc((size_t)p->count + 1, sizeof(int32_t));
    s_entries = s_registered ? p->count : 0;
    if (!s_registered) return 99;
  } else {
    memset(s_registered, 0, ((size_t)s_entries + 1) * sizeof(int32_t));
  }
  s_lane_count = 0;
  if (g_best_yield != s_best_yield_seen && g_run_number != s_first_run) {
    s_improved++;
    if (s_lane_mode == 1.0) s_improved_in_mode++;
  }
  int32_t r = rand_uniform_int(0, s_improved);
  s_lane_mode = r < s_improved_in_mode || r < 2 ? 1.0 : 0.0;
  s_best_yield_seen = g_best_yield;
  return 0;
}

/* Puts laid entry e into its lane, or opens a lane for it. 0, or 99. */
static int32_t register_entry(const PlacementRec *p, int32_t e, int32_t mode) {
  const double *q = p->outline[e];
  if (!q || p->min_x_vertex[e] < 0 || p->max_x_vertex[e] < 0 || p->min_y_vertex[e] < 0 ||
      p->max_y_vertex[e] < 0)
    return 0;
  double xmin = q[2 * p->min_x_vertex[e]], xmax = q[2 * p->max_x_vertex[e]];
  double ymin = q[2 * p->min_y_vertex[e] + 1], ymax = q[2 * p->max_y_vertex[e] + 1];
  double amin = mode == LANES_VERTICAL ? ymin : xmin, amax = mode == LANES_VERTICAL ? ymax : xmax;
  double bmin = mode == LANES_VERTICAL ? xmin : ymin, bmax = mode == LANES_VERTICAL ? xmax : ymax;
  s_registered[e] = 1;
  int32_t k = -1;
  find_lane(bmin, bmax, s_lanes, s_lane_count, &k);
  if (k >= 0) {
    LaneRec *l = &s_lanes[k];
    l->count++;
    l->width = l->width > bmax - bmin ? l->width : bmax - bmin;
    l->a_hi = l->a_hi > amax ? l->a_hi : amax;
    l->a_lo = l->a_lo < amin ? l->a_lo : amin;
    return 0;
  }
  if (s_lane_count >= s_lane_room) {
    int32_t room = s_lane_room > 0 ? 2 * s_lane_room : 8;
    LaneRec *a = (LaneRec *)ne_realloc(s_lanes, (size_t)room * sizeof(LaneRec));
    if (!a) return 99;
    s_lanes = a;
    s_lane_room = room;
  }
  int32_t at = 0;
  for (int32_t i = 0; i < s_lane_count; i++)
    if (s_lanes[i].lo < bmin) at = i + 1;
  memmove(&s_lanes[at + 1], &s_lanes[at], (size_t)(s_lane_count - at) * sizeof(LaneRec));
  s_lanes[at] = LaneRec{amin, amax, bmin, bmax, bmax - bmin, 1};
  s_lane_count++;
  return 0;
}

/* The entry's along-span [a0, a1] and across-span [b0, b1] with its reference point at (x, y);
   rel: its box about the reference point (x from, x to, y from, y to). */
static void entry_spans(int32_t mode, double x, double y, const double *rel, double *pA0,
                        double *pA1, double *pB0, double *pB1) {
  int32_t bVert = mode == LANES_VERTICAL;
  *pA0 = bVert ? y + rel[2] : x + rel[0];
  *pA1 = bVert ? y + rel[3] : x + rel[1];
  *pB0 = bVert ? x + rel[0] : y + rel[2];
  *pB1 = bVert ? x + rel[1] : y + rel[3];
}

/* The entry with its reference point at vertex i of ring r: its spans (along from, along to,
   across from, across to) in aSpans and the lane they lie in through *pLane (-1 none). 0 when
   the entry there reaches the limit (nothing is then set). */
static int32_t vertex_lane(const EntrySolutionSpace *pSpace, int32_t r, int32_t i, int32_t mode,
                           const double *rel, double limit, double *aSpans, int32_t *pLane) {
  double x = pSpace->rings[r][2 * i], y = pSpace->rings[r][2 * i + 1];
  if (x + rel[1] >= limit) return 0;
  entry_spans(mode, x, y, rel, &aSpans[0], &aSpans[1], &aSpans[2], &aSpans[3]);
  *pLane = -1;
  find_lane(aSpans[2], aSpans[3], s_lanes, s_lane_count, pLane);
  return 1;
}

int32_t plaz_pos_lanes(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                       const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                       StrategyOutcome *pOutcome, int32_t mode) {
  NEST_COUNT_CALL();
  if (nest_request_number != s_request) reset_for_request();
  int32_t bReady = 1;
  if (g_run_number != s_run_seen || !s_registered || s_entries != pPlaz->count)
    bReady = start_run(pPlaz) == 0;
  for (int32_t e = 1; bReady && e <= pPlaz->count; e++)
    if (pPlaz->placed[e] && !s_registered[e] && register_entry(pPlaz, e, mode) != 0) bReady = 0;
  if (pOutcome) {
    pOutcome->strategy = mode == LANES_VERTICAL ? 101 : 100;
    pOutcome->measure = 0.0;
  }
  aPos[0] = aPos[1] = NO_POSITION;
  const StencilRec *st = &stencil_table[pCand->stencil];
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  candidate_extremes(pCand, &xmin, &xmax, &ymin, &ymax);
  const double rel[4] = {xmin - st->ref_x, xmax - st->ref_x, ymin - st->ref_y,
                         ymax - st->ref_y};
  int32_t since = g_run_number - s_first_run;
  double f = since >= 0 && since < LANE_WARMUP_RUNS ? 0.95 + 0.002 * since : 0.9975;
  double limit = f * (g_ref_length > g_ref_length2 ? g_ref_length : g_ref_length2);
  /* The lowest lane any vertex within the limit reaches. */
  int32_t m = -1;
  double sp[4];
  int32_t k = -1;
  for (int32_t r = 0; bReady && r < pSpace->n; r++) {
    for (int32_t i = 0; i < pSpace->counts[r]; i++) {
      if (!vertex_lane(pSpace, r, i, mode, rel, limit, sp, &k)) continue;
      if (k >= 0 && (m < 0 || k < m)) m = k;
    }
  }
  double best = -1e99;
  for (int32_t r = 0; bReady && r < pSpace->n; r++) {
    for (int32_t i = 0; i < pSpace->counts[r]; i++) {
      if (!vertex_lane(pSpace, r, i, mode, rel, limit, sp, &k)) continue;
      if (k == -1 && m != -1) continue;
      double s = -1e99;
      score_lane_position(sp[0], sp[1], sp[2], sp[3], k, m, s_lanes, s_lane_count, &s);
      if (s > best) {
        aPos[0] = pSpace->rings[r][2 * i];
        aPos[1] = pSpace->rings[r][2 * i + 1];
        if (pPoly) *pPoly = r;
        best = s;
      }
    }
  }
  if (aPos[0] > 1e98) {
    int32_t rc = plaz_pos_band(pPlaz, pCand, pSpace, pPoly, aPos);
    if (pOutcome) {
      pOutcome->strategy = 3;
      pOutcome->measure = -1.0;
    }
    return rc != 0 ? 1 : 0;
  }
  if (pOutcome) pOutcome->measure = best;
  return 0;
}
