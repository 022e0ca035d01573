/*
 * sa_driver.cpp: the annealing's driver: Metropolis acceptance, the end of a temperature
 * level, the adaptive cooling, and the loop of sa_anneal over levels and stages.
 *
 * Owns sa_anneal and its acceptance and cooling routines.
 */
#include "nestengine/placement/sa_anneal_internal.h"

/* ---- driver ---- */

int32_t sa_set_step(int32_t value) {
  // The substitute 1001 is already more than 1000 past the zero that sa_anneal gives
  // last_shift_step, so the first finished level goes into the history.
  g_sa.step = value == -1 ? 1001 : value;
  return 0;
}

int32_t sa_accept_move(double cost, double prev_cost, double overlap, double prev_overlap) {
  if (g_sa.stage == 4 && overlap > prev_overlap) return 0;
  if (cost <= prev_cost + 0.001) return 1;
  // Must come before the division below. At temperature 0 only a cost up to 0.001 above the
  // previous one is accepted.
  if (g_sa.temperature == 0.0) return 0;
  double u;
  do { u = rand_unit(); } while (u == 0.0 || u >= 1.0);
  double x = -(cost - prev_cost) / g_sa.temperature;
  // A cost rise of 2 at temperature 4 gives x = -0.5 and is accepted with probability of about
  // 0.61. For x at or below -700 the probability is set to 0, which no draw can be below.
  double p = x > -700.0 ? exp(x) : 0.0;
  return u < p ? 1 : 0;
}

int32_t sa_level_finished(double temperature, double cost, int32_t accepted, const StatSlot *pStat) {
  (void)temperature;
  g_sa.level_steps++;
  if (g_sa.level_steps > g_sa.max_level_steps) {
    g_sa.level_steps = g_sa.in_band = g_sa.out_band = 0;
    return 1;
  }
  // Rejected moves count as steps but not towards the band, which reaches half a sigma either side
  // of the mean cost.
  if (accepted && g_sa.accepted_in_level >= g_sa.min_accepted) {
    double m = stat_mean(pStat), s = stat_sigma(pStat);
    if (cost < m - 0.5 * s || cost > m + 0.5 * s) g_sa.out_band++; else g_sa.in_band++;
  }
  int32_t n = g_sa_conf.n;
  // With n = 10 and a level factor of 1, 3 costs inside the band end the level, while 6 outside it
  // (checked below) restart both counts and the level goes on.
  if (g_sa.in_band >= (int32_t)(0.38 * n * g_sa.level_factor)) {
    g_sa.in_band = g_sa.out_band = 0;
    return 1;
  }
  if (g_sa.out_band >= (int32_t)(0.62 * n * g_sa.level_factor)) g_sa.in_band = g_sa.out_band = 0;
  return 0;
}

int32_t sa_cool(double *pT, double sigma) {
  double factor;
  if (sigma != 0.0) {
    g_sa.zero_sigma_steps = 0;
    double x = -g_sa.lambda * *pT / sigma;
    // The hotter the level is relative to its cost spread, the stronger the cooling: lambda * T /
    // sigma = 0.5 gives a factor of about 0.61. min_cooling bounds the drop below.
    factor = x > -700.0 ? exp(x) : 0.0;
  } else {
    // Without spread the last factor is reused until these levels add up to 10001 steps; then the
    // factor is 0 and min_cooling alone sets the drop.
    g_sa.zero_sigma_steps += g_sa.step - g_sa.step_at_last_cooling;
    factor = g_sa.zero_sigma_steps < 10001 ? g_sa.prev_cool_factor : 0.0;
  }
  g_sa.prev_cool_factor = factor;
  *pT = *pT * fmax(factor, g_sa.min_cooling);
  g_sa.step_at_last_cooling = g_sa.step;
  return 0;
}

int32_t sa_anneal(void) {
  AnnealConfRec *c = &g_sa_conf;
  if (g_sa_timer_taken) timer_restart(g_sa.timer);
  g_sa.last_shift_step = 0;
  g_sa.levels_at_last_enlargement = 0;
  for (;;) {
    /* one temperature level */
    for (;;) {
      if (sa_do_move(c, &g_sa, SA_MAKE_MOVE) != 0) {
        g_sa.length = 1e99;
        g_sa.stopped = 1;
        break;
      }
      g_sa.step++;
      g_run_number = g_sa.step;
      int32_t acc = sa_accept_move(g_sa.cost, g_sa.prev_cost, g_sa.overlap, g_sa.prev_overlap);
      if (!acc) {
        sa_do_move(c, &g_sa, SA_UNDO_MOVE);
      } else {
        g_sa.accepted_in_level++;
        g_sa.accepted_total++;
        stat_add(&g_sa.stat_cost, g_sa.cost);
        stat_add(&g_sa.stat_overlap, g_sa.overlap);
        stat_add(&g_sa.stat_length, g_sa.length);
        // Needs the cost change, so it runs before prev_cost is overwritten.
        sa_move_probabilities(c, NULL, NULL, g_sa.cost - g_sa.prev_cost, SA_PROB_REWARD);
        g_sa.prev_cost = g_sa.cost;
        g_sa.prev_overlap = g_sa.overlap;
      }
      if (sa_level_finished(g_sa.temperature, g_sa.cost, acc, &g_sa.stat_cost)) {
        g_sa.accepted_in_level = 0;
        g_sa.levels++;
        sa_move_probabilities(c, NULL, NULL, 0.0, SA_PROB_ADAPT);
        break;
      }
      if (g_sa.step % 50 == 0 && manual_interrupt_callback != NULL && manual_interrupt_callback()) {
        g_sa.length = 1e99;
        g_sa.stopped = 1;
        break;
      }
    }
    if (g_sa.stopped) break;
    // Stands when the level accepted nothing: sigma 0 sends sa_cool into its zero-spread branch.
    double mean_cost = g_sa.cost, sigma = 0.0, mean_ov = g_sa.overlap, mean_len = g_sa.length;
    if (g_sa.stat_cost.count > 0) {
      mean_cost = stat_mean(&g_sa.stat_cost);
      sigma = stat_sigma(&g_sa.stat_cost);
      mean_ov = stat_mean(&g_sa.stat_overlap);
      mean_len = stat_mean(&g_sa.stat_length);
    }
    // Index 0 holds the oldest entry and drops out. This precedes sa_cool, so hist_temp gets the
    // temperature the level ran at.
    if (g_sa.step - g_sa.last_shift_step > 1000) {
      g_sa.last_shift_step = g_sa.step;
      memmove(g_sa.hist_cost, g_sa.hist_cost + 1, (SA_HISTORY - 1) * sizeof(double));
      memmove(g_sa.hist_sigma, g_sa.hist_sigma + 1, (SA_HISTORY - 1) * sizeof(double));
      memmove(g_sa.hist_overlap, g_sa.hist_overlap + 1, (SA_HISTORY - 1) * sizeof(double));
      memmove(g_sa.hist_length, g_sa.hist_length + 1, (SA_HISTORY - 1) * sizeof(double));
      memmove(g_sa.hist_temp, g_sa.hist_temp + 1, (SA_HISTORY - 1) * sizeof(double));
      g_sa.hist_cost[SA_HISTORY - 1] = mean_cost;
      g_sa.hist_sigma[SA_HISTORY - 1] = sigma;
      g_sa.hist_overlap[SA_HISTORY - 1] = mean_ov;
      g_sa.hist_length[SA_HISTORY - 1] = mean_len;
      g_sa.hist_temp[SA_HISTORY - 1] = g_sa.temperature;
    }
    g_sa.prev_cost = g_sa.cost;
    g_sa.prev_overlap = g_sa.overlap;
    sa_cool(&g_sa.temperature, sigma);
    if (sa_stage_finished() && sa_next_stage() == 1) break;
    if (g_sa.stage == 2 && g_sa.levels - g_sa.levels_at_last_enlargement > 5) {
      g_sa.levels_at_last_enlargement = g_sa.levels;
      sa_enlarge_surface();
    }
    // Cleared only after cooling has used them, so the next level's band and sigma rest on its own
    // accepted moves.
    stat_reset(&g_sa.stat_cost);
    stat_reset(&g_sa.stat_overlap);
    stat_reset(&g_sa.stat_length);
  }
  sa_release_timer();
  return 0;
}
