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

/* A copy of what a compaction changes in a placement: every entry's flip, angle, position,
   placed flag and stored outline, to put it back bit for bit. */
typedef struct PoseBackup {
  int32_t n;
  int32_t *flip;
  double *angle;
  double *pos;
  int32_t *placed;
  double **outline;
} PoseBackup;

static void backup_free(PoseBackup *b) {
  if (b->outline)
    for (int32_t e = 0; e <= b->n; e++) ne_free(b->outline[e]);
  ne_free(b->outline);
  ne_free(b->flip);
  ne_free(b->angle);
  ne_free(b->pos);
  ne_free(b->placed);
  memset(b, 0, sizeof *b);
}

/* 0, or 99 when memory is short (*b is then empty). */
static int32_t backup_take(PoseBackup *b, const PlacementRec *p) {
  memset(b, 0, sizeof *b);
  int32_t n = p->count;
  size_t m = (size_t)n + 1;
  b->n = n;
  b->flip = (int32_t *)ne_malloc(m * sizeof(int32_t));
  b->angle = (double *)ne_malloc(m * sizeof(double));
  b->pos = (double *)ne_malloc(2 * m * sizeof(double));
  b->placed = (int32_t *)ne_malloc(m * sizeof(int32_t));
  b->outline = (double **)ne_calloc(m, sizeof(double *));
  int32_t short_memory = !b->flip || !b->angle || !b->pos || !b->placed || !b->outline;
  for (int32_t e = 1; !short_memory && e <= n; e++) {
    if (p->outline == NULL || p->outline[e] == NULL || p->outline_count == NULL) continue;
    size_t bytes = 2 * (size_t)p->outline_count[e] * sizeof(double);
    b->outline[e] = (double *)ne_malloc(bytes ? bytes : 1);
    if (b->outline[e] == NULL) short_memory = 1; else memcpy(b->outline[e], p->outline[e], bytes);
  }
  if (short_memory) {
    backup_free(b);
    return 99;
  }
  memcpy(b->flip, p->flip, m * sizeof(int32_t));
  memcpy(b->angle, p->angle, m * sizeof(double));
  memcpy(b->pos, p->position, 2 * m * sizeof(double));
  memcpy(b->placed, p->placed, m * sizeof(int32_t));
  return 0;
}

static void backup_restore(const PoseBackup *b, PlacementRec *p) {
  size_t m = (size_t)b->n + 1;
  for (int32_t e = 1; e <= b->n; e++)
    if (b->outline[e] != NULL)
      memcpy(p->outline[e], b->outline[e], 2 * (size_t)p->outline_count[e] * sizeof(double));
  memcpy(p->flip, b->flip, m * sizeof(int32_t));
  memcpy(p->angle, b->angle, m * sizeof(double));
  memcpy(p->position, b->pos, 2 * m * sizeof(double));
  memcpy(p->placed, b->placed, m * sizeof(int32_t));
}

/* How far a layout's length may lie above the shortest one the passes reached and still be
   carried to the next pass: rounding only. The annealing measures its length from outlines it
   places afresh and moves back and forth, which leaves the same layout a few units in the last
   place longer than the placement's stored length; a pass that must beat that exactly would
   hand on nothing, and every pass would start again from the same marker. */
static double carry_tolerance(double length) { return 1e-10 * fmax(1.0, fabs(length)); }

/* The largest right edge of the free instances of the configuration: the length of the
   layout as the annealing measures it, from the outlines placed afresh. */
static double configuration_length(const AnnealConfRec *c) {
  double l = -1e99;
  for (int32_t i = 1; i <= c->n; i++)
    if (c->flags[i] == 0 && c->vcount[i] > 0 && c->max_x[i] > l) l = c->max_x[i];
  return l;
}

/* Copies the laid entries of pPlaz into the configuration of a fresh run (sa_init_run):
   flags from the entries' status, poses and outlines of the free ones. 0, or 99 when memory
   is short. */
static int32_t copy_placement_in(const PlacementRec *pPlaz) {
  AnnealConfRec *c = &g_sa_conf;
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
        if (sa_load_outlines(i, i) != 0) return 99;
      }
    }
  }
  return 0;
}

/* Shifts the entries of pPlaz that lie a hair beyond the surface back onto it, within the
   length the layout is taken with, and the configuration's instances with them. 0, 99 when
   memory is short (nothing moved). */
static int32_t settle_on_surface(PlacementRec *pPlaz, double length_limit) {
  double *offsets = (double *)ne_malloc(2 * ((size_t)pPlaz->count + 1) * sizeof(double));
  if (offsets == NULL) return 99;
  int32_t moved = 0;
  if (legality_settle_offsets(pPlaz, length_limit, offsets, &moved) != 0) {
    ne_free(offsets);
    return 99;
  }
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t s = 1; moved > 0 && s <= stencil_count && s <= pPlaz->stencil_count; s++) {
    for (int32_t k = 0; k < stencil_table[s].copies && k < pPlaz->stencil_entry_counts[s]; k++) {
      int32_t i = c->stencil_instances[s][k];
      int32_t e = pPlaz->stencil_entries[s][k];
      double dx = offsets[2 * e], dy = offsets[2 * e + 1];
      if (dx == 0.0 && dy == 0.0) continue;
      double x = pPlaz->position[2 * e], y = pPlaz->position[2 * e + 1];
      move_entry_outline(pPlaz, e, x, y, pPlaz->flip[e], pPlaz->angle[e], x + dx, y + dy,
                         pPlaz->flip[e], pPlaz->angle[e]);
      pPlaz->position[2 * e] = x + dx;
      pPlaz->position[2 * e + 1] = y + dy;
      if ((c->flags[i] & 0xff) == 0) {
        c->pos_x[i] = x + dx;
        c->pos_y[i] = y + dy;
      }
    }
  }
  ne_free(offsets);
  return 0;
}

/* Lays the configuration's layout into pPlaz, puts pieces a hair beyond the surface back onto
   it within the given length and tests it from scratch: *pLegal 1 when it passed; a layout
   that fails is taken back, the placement then is bit for bit as before. 0, or 99 when memory
   is short (the placement is unchanged). */
static int32_t take_configuration(PlacementRec *pPlaz, double length, int32_t *pLegal) {
  NEST_COUNT_CALL();
  *pLegal = 0;
  const AnnealConfRec *c = &g_sa_conf;
  PoseBackup backup;
  if (backup_take(&backup, pPlaz) != 0) {
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    return 99;
  }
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
  /* The annealing's moves may leave a piece a hair beyond the surface's edges; such a piece is
     put back onto the edge (the configuration with it, so that a following pass starts from
     where the marker's pieces are) and the test below measures it afresh against the rest. */
  if (settle_on_surface(pPlaz, length) != 0) {
    backup_restore(&backup, pPlaz);
    backup_free(&backup);
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    return 99;
  }
  if (hg_teste_plaz_auf_legalitaet(pPlaz, &g_pair_cache) == 0) {
    *pLegal = 1;
  } else {
    /* the stored outlines come back from their copies, bit for bit */
    backup_restore(&backup, pPlaz);
  }
  backup_free(&backup);
  return 0;
}

/* One annealing of pPlaz: a compaction in stage IV at temperature 0 (first_stage 4), or from
   stage II, the overlap elimination at T = -1000 / ln 0.01, through stages III and IV
   (first_stage 2). The annealed layout replaces the marker when it is legal, its yield is
   higher and, for a marker with lengths (not 1e99), it is shorter than the marker as the
   annealing measures it: the lengths a marker comes with are those of the placement's
   approximated outlines and may lie above the outlines' own extent, and a layout between the
   two would be longer than its start. With a carry limit (not negative) the layout is also
   taken when its length is at most that limit and not above its start (up to rounding), so
   that a following pass goes on from where this one left the pieces. *pStartLength (or null) gets the marker's length as the
   annealing measures it, -1e99 when the run could not start. */
static int32_t anneal_marker(PlacementRec *pPlaz, double *pLength, double *pLength2,
                             int32_t mode, int32_t first_stage, double carry_limit,
                             double *pStartLength, int32_t *pTaken) {
  *pTaken = 0;
  if (pStartLength) *pStartLength = -1e99;
  NEST_COUNT_CALL();
  int32_t saved_run = g_run_number;
  AnnealConfRec *c = &g_sa_conf;
  g_sa_margin = 0.0;
  /* the overlap elimination may lengthen the surface bound; it is the request's, not the run's */
  double saved_surface_length = g_surface_box.max_x;
  if (sa_init_run() != 0) {
    sa_restore_fold_width();
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    g_run_number = saved_run;
    return 99;
  }
  if (copy_placement_in(pPlaz) != 0) {
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    sa_release_timer();
    sa_restore_fold_width();
    g_surface_box.max_x = saved_surface_length;
    g_run_number = saved_run;
    return 99;
  }
  const double start_length = configuration_length(c);
  if (pStartLength) *pStartLength = start_length;
  sa_next_stage();
  if (first_stage == 4) {
    sa_next_stage();
    sa_next_stage();
    g_sa.temperature = 0.0;
  }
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
  g_surface_box.max_x = saved_surface_length;
  g_sa.level_factor = saved_factor;
  g_sa.max_level_steps = saved_steps;
  g_run_number = saved_run;

  double old_yield = 0.0, new_yield = 0.0;
  marker_yield(*pLength, *pLength2, g_total_net_area, g_surface_width, &old_yield);
  marker_yield(g_sa.length, g_sa.length, g_total_net_area, g_surface_width, &new_yield);
  if (g_sa.stopped) return 0;
  const double given = fmax(*pLength, *pLength2);
  if (!(new_yield > old_yield && g_sa.length <= given &&
        (given >= 1e99 || g_sa.length < start_length)) &&
      !(carry_limit >= 0.0 &&
        g_sa.length <= fmin(carry_limit, start_length + carry_tolerance(start_length))))
    return 0;

  int32_t legal = 0;
  if (take_configuration(pPlaz, g_sa.length, &legal) != 0) return 99;
  if (legal) {
    *pLength = g_sa.length;
    *pLength2 = g_sa.length;
    *pTaken = 1;
  }
  return 0;
}

int32_t sa_compaction_main(PlacementRec *pPlaz, double *pLength, double *pLength2, int32_t mode,
                           int32_t display) {
  (void)display;
  if (!compaction_applicable(pPlaz)) return 0;
  int32_t taken = 0;
  int32_t rc = anneal_marker(pPlaz, pLength, pLength2, mode, 4, -1.0, NULL, &taken);
  /* The configuration served this marker only: nothing of it outlives the compaction. */
  sa_free_configuration(&g_sa_conf);
  return rc;
}

int32_t sa_anneal_stored_marker(PlacementRec *pPlaz, double *pLength, double *pLength2,
                                double minutes) {
  if (!compaction_applicable(pPlaz)) return 0;
  double saved_minutes = g_sa_compaction_minutes;
  g_sa_compaction_minutes = minutes > 0.0 ? minutes : 30.0;
  int32_t taken = 0;
  int32_t rc = anneal_marker(pPlaz, pLength, pLength2, 0, 2, -1.0, NULL, &taken);
  g_sa_compaction_minutes = saved_minutes;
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


/* The poses of the free instances of the configuration, to go back to a layout. */
typedef struct ConfPoses {
  int32_t n;
  double *x, *y, *angle;
} ConfPoses;

static void poses_free(ConfPoses *p) {
  ne_free(p->x);
  ne_free(p->y);
  ne_free(p->angle);
  memset(p, 0, sizeof *p);
}

/* 0, or 99 when memory is short. */
static int32_t poses_alloc(ConfPoses *p, int32_t n) {
  memset(p, 0, sizeof *p);
  size_t m = (size_t)n + 1;
  p->n = n;
  p->x = (double *)ne_malloc(m * sizeof(double));
  p->y = (double *)ne_malloc(m * sizeof(double));
  p->angle = (double *)ne_malloc(m * sizeof(double));
  if (p->x && p->y && p->angle) return 0;
  poses_free(p);
  return 99;
}

static void poses_take(ConfPoses *p) {
  const AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= p->n; i++) {
    p->x[i] = c->pos_x[i];
    p->y[i] = c->pos_y[i];
    p->angle[i] = c->angle[i];
  }
}

/* Puts the free instances back at the poses, with their outlines placed afresh, and
   recomputes the cost. 0, or 99 when memory is short. */
static int32_t poses_put(const ConfPoses *p) {
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= p->n; i++) {
    if (c->flags[i] != 0) continue;
    c->pos_x[i] = p->x[i];
    c->pos_y[i] = p->y[i];
    c->angle[i] = p->angle[i];
    if (sa_load_outlines(i, i) != 0) return 99;
  }
  sa_compute_cost(c, &g_sa.cost, 0);
  g_sa.prev_cost = g_sa.cost;
  g_sa.prev_overlap = g_sa.overlap;
  return 0;
}

/* The share of its length by which the strip is shortened at first and at most, the
   smallest share (failed tries halve it down to this), the growth of the share after a
   layout was taken, and the steps without progress an overlap removal may take per
   instance. */
#define SHRINK_FIRST 0.005
#define SHRINK_SMALLEST 0.0005
#define SHRINK_GROWTH 1.25
#define SHRINK_IDLE_STEPS 200
/* The part of the time left that one try may take: a try that cannot remove its overlaps
   leaves room for the smaller shares after it (without a bound one try of a marker whose
   pieces stay jammed took all the time). */
#define SHRINK_TRY_PART 3
/* The share of the time the passes at temperature 0 take before the strip shrinking: they
   close the gaps single moves can close within a few passes, and the shrinking, whose
   pushes close gaps along whole rows, makes more of the rest (with three tenths it had a
   fifth less time, and the same start markers came out 0.15 points less dense on average). */
#define SHRINK_PASS_SHARE 0.1

/* Shortens pPlaz by strip shrinking until the process time reaches deadline_ms: the shortest
   legal layout is pressed into a strip shorter by a share of its length, the overlaps are
   moved away, and a layout without overlap that passes the legality test becomes the marker
   and the next start, with a larger share; otherwise (or when the try took its part of the
   time left) the next try starts from the shortest legal layout again with half the share,
   except that a try left with less overlap than it began with first goes on, once, in a
   strip longer by half the share.
   Before the overlaps are moved away, the pieces pressed onto the new end push the rows
   they were pressed into (sa_push_pass), and each piece that still overlaps is relocated
   where it overlaps nothing, where such a place exists. *pStartLength gets the marker's
   length as the annealing measures it (-1e99 when the run could not start), *pTaken 1 when a
   shorter layout was taken. 0, or 99 when memory is short (what was taken stays). */
static int32_t shrink_marker(PlacementRec *pPlaz, double *pLength, double *pLength2,
                             int64_t deadline_ms, double *pStartLength, int32_t *pTaken) {
  *pTaken = 0;
  *pStartLength = -1e99;
  NEST_COUNT_CALL();
  int32_t saved_run = g_run_number;
  AnnealConfRec *c = &g_sa_conf;
  g_sa_margin = 0.0;
  double saved_surface_length = g_surface_box.max_x;
  int32_t rc = 0;
  ConfPoses best_poses = {};
  if (sa_init_run() != 0 || copy_placement_in(pPlaz) != 0 || poses_alloc(&best_poses, c->n) != 0) {
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    rc = 99;
  } else {
    /* stage IV: the original outlines, the box ending at the layout's length */
    sa_next_stage();
    sa_next_stage();
    sa_next_stage();
    g_sa.temperature = 0.0;
    double best = configuration_length(c);
    *pStartLength = best;
    const double given = fmax(*pLength, *pLength2);
    poses_take(&best_poses);
    double share = SHRINK_FIRST;
    const double left = c->box_left;
    int32_t carried = 0;  /* 1 while a near miss goes on in a longer strip */
    for (;;) {
      int64_t now = 0;
      if (process_time_ms(&now) != 0 || now >= deadline_ms || !(best > left)) break;
      sa_shrink_strip(left + (best - left) * (1.0 - share));
      /* the pieces pressed onto the new end push the rows they were pressed into, which
         closes the gaps along those rows; each piece that still overlaps then goes where it
         overlaps nothing, if there is room */
      sa_push_pass();
      for (int32_t i = 1; i <= c->n; i++) {
        double delta = 0.0;
        if (c->flags[i] == 0 && c->pair_count[i] > 0) sa_relocate_instance(i, &delta);
      }
      const double start_overlap = g_sa.overlap;
      const int64_t try_end = now + (deadline_ms - now) / SHRINK_TRY_PART + 1;
      int32_t removed = sa_remove_overlaps((int64_t)SHRINK_IDLE_STEPS * c->n + 200, try_end);
      if (removed == 2 && try_end < deadline_ms) {
        /* the try's own end (not the deadline, not the host's interrupt) is a failed try */
        int64_t t = 0;
        if (process_time_ms(&t) == 0 && t >= try_end && t < deadline_ms) removed = 1;
      }
      if (removed == 0) {
        double len = configuration_length(c);
        int32_t legal = 0;
        if (len < best && len < given && take_configuration(pPlaz, len, &legal) != 0) {
          rc = 99;
          break;
        }
        if (legal) {
          best = len;
          *pLength = len;
          *pLength2 = len;
          *pTaken = 1;
          poses_take(&best_poses);
          share = fmin(share * SHRINK_GROWTH, SHRINK_FIRST);
          carried = 0;
          continue;
        }
      }
      /* A try that ends with less overlap than it started with is a near miss: its layout
         goes on in a strip longer by half the share (the pieces keep their places, the end
         gains room), once per shortening, rather than starting again from the shortest legal
         layout; on markers of many pieces, whose tries are long, this keeps the work of the
         tries that came close. */
      if (removed == 1 && !carried && g_sa.overlap < start_overlap) {
        share /= 2.0;
        carried = 1;
        continue;
      }
      carried = 0;
      if (poses_put(&best_poses) != 0) {
        rc = 99;
        break;
      }
      if (removed == 2) break;
      share = fmax(share / 2.0, SHRINK_SMALLEST);
    }
  }
  poses_free(&best_poses);
  sa_release_timer();
  sa_restore_fold_width();
  g_surface_box.max_x = saved_surface_length;
  g_run_number = saved_run;
  return rc;
}


int32_t sa_compaction_in_time(PlacementRec *pPlaz, double *pLength, double *pLength2,
                              double minutes, int32_t *pPasses, int32_t *pChanged) {
  if (pPasses) *pPasses = 0;
  if (pChanged) *pChanged = 0;
  if (!compaction_applicable(pPlaz) || !(minutes > 0.0)) return 0;
  NEST_COUNT_CALL();
  /* The marker as it was given: unless the passes end shorter, it comes back bit for bit. */
  PoseBackup given;
  if (backup_take(&given, pPlaz) != 0) {
    append_error_entry("sa_compaction_main", dl, nCallCount, "out of memory");
    return 99;
  }
  double given_length = *pLength, given_length2 = *pLength2;
  double given_yield = 0.0;
  marker_yield(given_length, given_length2, g_total_net_area, g_surface_width, &given_yield);
  double shortest = fmax(*pLength, *pLength2);
  double measured = 1e99;  /* the given marker's length as the annealing measures it */
  int32_t passes = 0;
  double saved_minutes = g_sa_compaction_minutes;
  double start = 0.0, now = 0.0;
  /* without a clock there is no time to share out: one pass, ended by its own rules */
  timing_init();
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
    double start_length = -1e99;
    rc = anneal_marker(pPlaz, pLength, pLength2, 10, 4, shortest + carry_tolerance(shortest),
                       &start_length, &taken);
    if (passes == 0 && start_length > -1e98) {
      /* the marker as the annealing measures it: a carried layout may not be longer */
      measured = start_length;
      shortest = fmin(shortest, measured);
    }
    passes++;
    if (pPasses) *pPasses = passes;
    if (taken) shortest = fmin(shortest, fmax(*pLength, *pLength2));
    /* an interrupted pass ends the compaction; a pass that drew no move would draw none again */
    if (rc != 0 || g_sa.stopped || !clock) break;
  }
  double yield = 0.0;
  marker_yield(*pLength, *pLength2, g_total_net_area, g_surface_width, &yield);
  double given_max = fmax(given_length, given_length2);
  double reached = fmax(*pLength, *pLength2);
  if (yield > given_yield && reached < given_max - carry_tolerance(given_max) &&
      reached < measured - carry_tolerance(measured)) {
    if (pChanged) *pChanged = 1;
  } else {
    backup_restore(&given, pPlaz);
    *pLength = given_length;
    *pLength2 = given_length2;
  }
  backup_free(&given);
  g_sa_compaction_minutes = saved_minutes;
  sa_free_configuration(&g_sa_conf);
  return rc;
}


int32_t sa_shrink_in_time(PlacementRec *pPlaz, double *pLength, double *pLength2,
                          double minutes, int32_t *pChanged) {
  if (pChanged) *pChanged = 0;
  if (!compaction_applicable(pPlaz) || !(minutes > 0.0)) return 0;
  timing_init();
  int64_t start = 0;
  if (!sa_shrink_applicable() || process_time_ms(&start) != 0)
    return sa_compaction_in_time(pPlaz, pLength, pLength2, minutes, NULL, pChanged);
  int64_t deadline = start + (int64_t)(minutes * 60000.0);
  double given_length = *pLength, given_length2 = *pLength2;
  double given_yield = 0.0, yield = 0.0, measured = -1e99;
  marker_yield(given_length, given_length2, g_total_net_area, g_surface_width, &given_yield);
  /* First the passes at temperature 0 close the gaps single moves can close; the strip
     shrinking then starts from their marker. An interrupt in the passes ends both. */
  int32_t passed = 0, taken = 0, rc = 0;
  g_sa.stopped = 0;
  rc = sa_compaction_in_time(pPlaz, pLength, pLength2, minutes * SHRINK_PASS_SHARE, NULL, &passed);
  if (rc == 0 && !g_sa.stopped)
    rc = shrink_marker(pPlaz, pLength, pLength2, deadline, &measured, &taken);
  sa_free_configuration(&g_sa_conf);
  marker_yield(*pLength, *pLength2, g_total_net_area, g_surface_width, &yield);
  /* every layout taken was legal and shorter than the one before; the last stays */
  if ((passed || taken) && yield > given_yield && pChanged) *pChanged = 1;
  return rc;
}
