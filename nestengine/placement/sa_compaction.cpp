/*
 * sa_compaction.cpp: the annealing compaction of a finished marker (see sa_compaction.h).
 */
#include "nestengine/placement/sa_compaction.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/sa_anneal.h"

double g_sa_compaction_minutes = 1.0;

/* Moves entry e's stored outline from one pose to another. */
static void move_entry_outline(PlacementRec *p, int32_t e, double fx, double fy, int32_t fflip,
                               double fangle, double tx, double ty, int32_t tflip, double tangle) {
  if (p->outline == NULL || p->outline[e] == NULL || p->outline_count == NULL) return;
  place_polygon(p->outline[e], NULL, p->outline_count[e], fx, fy, fflip, fangle, tx, ty, tflip,
                tangle);
}

static void free_backups(double **bout, int32_t n) {
  if (bout == NULL) return;
  for (int32_t e = 0; e <= n; e++) ne_free(bout[e]);
  ne_free(bout);
}

/* One compaction of pPlaz. The annealed layout replaces the marker when it is legal and its
   yield is higher; with keep_equal also when the yield is the same (the length not longer), so
   that a following pass goes on from where this one left the pieces. */
static int32_t compact_marker(PlacementRec *pPlaz, double *pLength, double *pLength2,
                              int32_t mode, int32_t keep_equal, int32_t *pTaken) {
  *pTaken = 0;
  NEST_COUNT_CALL();
  int32_t saved_run = g_run_number;
  AnnealConfRec *c = &g_sa_conf;
  g_sa_margin = 0.0;
  if (sa_init_run() != 0) {
    sa_restore_fold_width();
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    g_run_number = saved_run;
    return 99;
  }
  /* Copy the placement in. */
  for (int32_t s = 1; s <= stencil_count && s <= pPlaz->stencil_count; s++) {
    for (int32_t k = 0; k < stencil_table[s].copies && k < pPlaz->stencil_entry_counts[s]; k++) {
      int32_t i = c->stencil_instances[s][k];
      int32_t e = pPlaz->stencil_entries[s][k];
      uint32_t st = pPlaz->status[e];
      if (st == 0) sa_clear_flags(c, i, 0x7f); else sa_set_flags(c, i, (int32_t)st);
      if (!pPlaz->placed[e]) sa_set_flags(c, i, 0x40);  /* not laid: neither moves nor counts */
      if (c->flags[i] == 0) {
        c->pos_x[i] = pPlaz->position[2 * e];
        c->pos_y[i] = pPlaz->position[2 * e + 1];
        c->flip[i] = pPlaz->flip[e];
        c->angle[i] = pPlaz->angle[e];
        if (sa_load_outlines(i, i) != 0) {
          append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
          sa_release_timer();
          sa_restore_fold_width();
          g_run_number = saved_run;
          return 99;
        }
      }
    }
  }
  sa_next_stage();
  sa_next_stage();
  sa_next_stage();
  g_sa.temperature = 0.0;
  double saved_factor = g_sa.level_factor;
  int32_t saved_steps = g_sa.max_level_steps;
  if (mode == 10) {
    g_sa.level_factor = 5.0;
    g_sa.max_level_steps = 100;
  }
  g_sa.time_limit_min = g_sa_compaction_minutes;
  sa_set_step(-1);
  sa_anneal();
  sa_restore_fold_width();
  g_sa.level_factor = saved_factor;
  g_sa.max_level_steps = saved_steps;
  g_run_number = saved_run;

  double old_yield = 0.0, new_yield = 0.0;
  marker_yield(*pLength, *pLength2, g_total_net_area, g_surface_width, &old_yield);
  marker_yield(g_sa.length, g_sa.length, g_total_net_area, g_surface_width, &new_yield);
  if (g_sa.stopped || !(g_sa.length <= fmax(*pLength, *pLength2))) return 0;
  if (!(new_yield > old_yield) && !(keep_equal && new_yield >= old_yield)) return 0;

  int32_t n = pPlaz->count;
  size_t m = (size_t)n + 1;
  int32_t *bflip = (int32_t *)ne_malloc(m * sizeof(int32_t));
  double *bangle = (double *)ne_malloc(m * sizeof(double));
  double *bpos = (double *)ne_malloc(2 * m * sizeof(double));
  int32_t *bplaced = (int32_t *)ne_malloc(m * sizeof(int32_t));
  double **bout = (double **)ne_calloc(m, sizeof(double *));
  int32_t short_memory = !bflip || !bangle || !bpos || !bplaced || !bout;
  for (int32_t e = 1; !short_memory && e <= n; e++) {
    if (pPlaz->outline == NULL || pPlaz->outline[e] == NULL || pPlaz->outline_count == NULL) continue;
    size_t bytes = 2 * (size_t)pPlaz->outline_count[e] * sizeof(double);
    bout[e] = (double *)ne_malloc(bytes ? bytes : 1);
    if (bout[e] == NULL) short_memory = 1; else memcpy(bout[e], pPlaz->outline[e], bytes);
  }
  if (short_memory) {
    free_backups(bout, n);
    ne_free(bflip); ne_free(bangle); ne_free(bpos); ne_free(bplaced);
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    return 99;
  }
  memcpy(bflip, pPlaz->flip, m * sizeof(int32_t));
  memcpy(bangle, pPlaz->angle, m * sizeof(double));
  memcpy(bpos, pPlaz->position, 2 * m * sizeof(double));
  memcpy(bplaced, pPlaz->placed, m * sizeof(int32_t));
  for (int32_t s = 1; s <= stencil_count && s <= pPlaz->stencil_count; s++) {
    for (int32_t k = 0; k < stencil_table[s].copies && k < pPlaz->stencil_entry_counts[s]; k++) {
      int32_t i = c->stencil_instances[s][k];
      int32_t e = pPlaz->stencil_entries[s][k];
      if ((c->flags[i] & 0xff) == 0) {
        move_entry_outline(pPlaz, e, pPlaz->position[2 * e], pPlaz->position[2 * e + 1],
                           pPlaz->flip[e], pPlaz->angle[e], c->pos_x[i], c->pos_y[i], c->flip[i],
                           c->angle[i]);
        pPlaz->position[2 * e] = c->pos_x[i];
        pPlaz->position[2 * e + 1] = c->pos_y[i];
        pPlaz->angle[e] = c->angle[i];
        pPlaz->flip[e] = c->flip[i];
        pPlaz->placed[e] = 1;
      } else if ((c->flags[i] & 0x40) == 0) {
        /* a flagged instance (an unused variant, say) gets no placement */
        pPlaz->placed[e] = 0;
      }
    }
  }
  if (hg_teste_plaz_auf_legalitaet(pPlaz, &g_pair_cache) == 0) {
    *pLength = g_sa.length;
    *pLength2 = g_sa.length;
    *pTaken = 1;
  } else {
    /* the stored outlines come back from their copies, bit for bit */
    for (int32_t e = 1; e <= n; e++)
      if (bout[e] != NULL)
        memcpy(pPlaz->outline[e], bout[e], 2 * (size_t)pPlaz->outline_count[e] * sizeof(double));
    memcpy(pPlaz->flip, bflip, m * sizeof(int32_t));
    memcpy(pPlaz->angle, bangle, m * sizeof(double));
    memcpy(pPlaz->position, bpos, 2 * m * sizeof(double));
    memcpy(pPlaz->placed, bplaced, m * sizeof(int32_t));
  }
  free_backups(bout, n);
  ne_free(bflip); ne_free(bangle); ne_free(bpos); ne_free(bplaced);
  return 0;
}

int32_t sa_compaction_main(PlacementRec *pPlaz, double *pLength, double *pLength2, int32_t mode,
                           int32_t display) {
  (void)display;
  if (!compaction_applicable(pPlaz)) return 0;
  int32_t taken = 0;
  int32_t rc = compact_marker(pPlaz, pLength, pLength2, mode, 0, &taken);
  /* The configuration served this marker only: nothing of it outlives the compaction. */
  sa_free_configuration(&g_sa_conf);
  return rc;
}

/* Processor minutes of the process into *pMinutes; 1 when the clock cannot be read. */
static int32_t process_minutes(double *pMinutes) {
  int64_t ms = 0;
  if (process_time_ms(&ms) != 0) return 1;
  *pMinutes = (double)ms / 60000.0;
  return 0;
}

int32_t sa_compaction_in_time(PlacementRec *pPlaz, double *pLength, double *pLength2,
                              double minutes, int32_t *pPasses, int32_t *pChanged) {
  if (pPasses) *pPasses = 0;
  if (pChanged) *pChanged = 0;
  if (!compaction_applicable(pPlaz) || !(minutes > 0.0)) return 0;
  double saved_minutes = g_sa_compaction_minutes;
  double start = 0.0, now = 0.0;
  /* without a clock there is no time to share out: one pass, ended by its own rules */
  int32_t clock = process_minutes(&start) == 0;
  int32_t rc = 0;
  for (;;) {
    double left = minutes;
    if (clock) {
      if (process_minutes(&now) != 0) break;
      left = minutes - (now - start);
      if (!(left > 0.0)) break;
    }
    g_sa_compaction_minutes = left;
    int32_t taken = 0;
    rc = compact_marker(pPlaz, pLength, pLength2, 10, 1, &taken);
    if (pPasses) (*pPasses)++;
    if (pChanged && taken) *pChanged = 1;
    /* an interrupted pass ends the compaction; a pass that drew no move would draw none again */
    if (rc != 0 || g_sa.stopped || !clock) break;
  }
  g_sa_compaction_minutes = saved_minutes;
  sa_free_configuration(&g_sa_conf);
  return rc;
}
