/*
 * sa_stages.cpp: the stages of an annealing run: the box the pieces may use, the history of
 * overlaps and lengths, the move to the next stage, the stage's limits and end, and the
 * enlargement of the surface when the overlap does not fall.
 *
 * Owns the stage routines; the run state g_sa is the configuration's.
 */
#include "nestengine/placement/sa_anneal_internal.h"

/* ---- stages ---- */

int32_t sa_set_box(double left, double bottom, double right, double top) {
  g_sa_conf.box_left = left;
  g_sa_conf.box_bottom = bottom;
  g_sa_conf.box_right = right;
  g_sa_conf.box_top = top;
  return 0;
}

// The sentinel also keeps sa_stage_finished from ending a stage on an unfilled history. Two
// lengths of -1e99 differ by 0, which is not below 0.005 times their negative sum, so the test
// there reads them as still changing.
int32_t sa_reset_history(void) {
  for (int32_t k = 0; k < SA_HISTORY; k++)
    g_sa.hist_cost[k] = g_sa.hist_sigma[k] = g_sa.hist_overlap[k] = g_sa.hist_length[k] =
        g_sa.hist_temp[k] = -1e99;
  return 0;
}

// Reads g_sa.stage, so it has to run after the stage number has moved on. With 40 pieces stage 2
// asks for 400 and the later stages for 2000.
int32_t sa_set_min_acceptances(void) {
  int32_t n = g_sa_conf.n;
  g_sa.min_accepted = g_sa.stage == 1 ? -1 : g_sa.stage == 2 ? 10 * n : 50 * n;
  return 0;
}

// Makes the current and previous values equal, so the next comparison does not set a new cost
// against one taken under the old weights, outlines or box. Callers therefore change those first.
void sa_recompute_as_previous(void) {
  sa_compute_cost(&g_sa_conf, &g_sa.cost, 0);
  g_sa.prev_cost = g_sa.cost;
  g_sa.prev_overlap = g_sa.overlap;
}

// Returns 0 while another stage follows and 1 once the run is over, which is also the answer for a
// stage number outside 0 to 3.
int32_t sa_next_stage(void) {
  AnnealConfRec *c = &g_sa_conf;
  switch (g_sa.stage) {
    case 0:
      g_sa.stage = 1;
      sa_move_probabilities(c, NULL, NULL, 0.0, SA_PROB_SETUP);
      break;
    case 1: {
      trace_message("Stage I (Coarse placement with approximated stencils) finished.", 1, 1);
      g_sa.stage = 2;
      double r = sa_free_length(c);
      // A result near -1e99 means no length was found, and the box then keeps its right end.
      if (r > -1e98) c->box_right = r;
      g_sa.stage_left = c->box_left; g_sa.stage_bottom = c->box_bottom;
      g_sa.stage_right = c->box_right; g_sa.stage_top = c->box_top;
      sa_set_box(c->box_left, c->box_bottom, c->box_right, c->box_top);
      sa_move_probabilities(c, NULL, NULL, 0.0, SA_PROB_SETUP);
      g_sa.w_overlap = 1000.0;
      g_sa.w_length = 0.0;
      sa_recompute_as_previous();
      sa_reset_history();
      // Solves exp(-w_overlap / T) = 0.01 for T: 1000 / 4.605 is about 217. That lies above the 50
      // at which sa_stage_finished begins to look at the results, so the stage has to cool first.
      g_sa.temperature = -g_sa.w_overlap / log(0.01);
      g_sa.lambda = fmax(g_sa.lambda, 0.5);
      g_sa.min_cooling = fmin(g_sa.min_cooling, 0.5);
      trace_message("Starting Stage II (overlap elimination).", 1, 1);
      break;
    }
    case 2:
      trace_message("Stage II (overlap elimination) finished.", 1, 1);
      g_sa.stage = 3;
      sa_move_probabilities(c, NULL, NULL, 0.0, SA_PROB_SETUP);
      g_sa.w_length = 1.0;
      sa_recompute_as_previous();
      sa_reset_history();
      g_sa.temperature = 0.0;
      trace_message("Starting Stage III (fine placement with approximated stencils).", 1, 1);
      break;
    case 3:
      trace_message("Stage III (fine placement with approximated stencils) finished.", 1, 1);
      // The outlines are exchanged before the cost is recomputed, so the baseline belongs to the
      // new ones.
      sa_load_outlines(1, c->n);
      g_sa.stage = 4;
      sa_recompute_as_previous();
      sa_reset_history();
      if (g_sa.length > -1e98) {
        c->box_right = g_sa.length;
        g_sa.stage_right = g_sa.length;
      }
      sa_set_box(c->box_left, c->box_bottom, c->box_right, c->box_top);
      g_sa.temperature = 0.0;
      trace_message("Starting Stage IV (fine placement with original stencils).", 1, 1);
      break;
    default:
      g_sa.stage = 5;
      trace_message("Annealing process finished.", 1, 1);
      return 1;
  }
  sa_set_min_acceptances();
  return 0;
}

static double run_minutes(void) {
  int64_t ms = 0;
  if (timer_elapsed_ms(g_sa.timer, &ms) != 0) return 0.0;
  return (double)ms / 60000.0;
}

// Returns 1 when the limits alone decide, with the answer in *pResult, and 0 when the history must
// decide, leaving *pResult untouched. In stage 2 an overlap of 0.3 lies between both bounds and is
// undecided.
int32_t sa_stage_limits(int32_t *pResult) {
  if (run_minutes() > g_sa.time_limit_min) { *pResult = 1; return 1; }
  double o = g_sa.overlap;
  if (g_sa.stage == 2) {
    if (o < 0.01) { *pResult = 1; return 1; }
    if (o > 1.0) { *pResult = 0; return 1; }
  } else if (g_sa.stage == 3) {
    if (o > 1.0) { *pResult = 0; return 1; }
  } else if (g_sa.stage == 4) {
    if (o > 0.0001) { *pResult = 0; return 1; }
  }
  return 0;
}

int32_t sa_stage_finished(void) {
  if (g_sa.temperature > 50.0) return 0;
  int32_t r = 0;
  if (sa_stage_limits(&r)) return r;
  for (int32_t k = SA_HISTORY - 5; k < SA_HISTORY - 1; k++) {
    double a = g_sa.hist_overlap[k], b = g_sa.hist_overlap[k + 1];
    // An overlap going from 100 to 100.6 is within the relative bound of 1.003 but still counts as
    // moving, because it changed by more than 0.5.
    if ((fabs(b - a) >= 0.005 * (a + b) && b > 0.001) || fabs(b - a) > 0.5) return 0;
    a = g_sa.hist_length[k];
    b = g_sa.hist_length[k + 1];
    if (fabs(b - a) >= 0.005 * (a + b)) return 0;
  }
  return 1;
}

int32_t sa_enlarge_surface(void) {
  double h1 = g_sa.hist_overlap[SA_HISTORY - 1], h0 = g_sa.hist_overlap[SA_HISTORY - 2];
  // A fall from 0.4 to 0.15 is more than half and leaves the surface alone; a fall to 0.3 enlarges
  // it.
  if (h1 < h0 / 2.0 || h1 < 0.01) {
    trace_message("Surface was NOT enlarged.", 1, 1);
    return 0;
  }
  g_surface_box.max_x += 1.0;
  g_sa_conf.box_right = g_sa.stage_right + 1.0;
  g_sa.stage_right = g_sa_conf.box_right;
  sa_set_box(g_sa_conf.box_left, g_sa_conf.box_bottom, g_sa_conf.box_right, g_sa_conf.box_top);
  sa_recompute_as_previous();
  trace_message("Surface was enlarged.", 1, 1);
  return 0;
}
