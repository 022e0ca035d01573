/*
 * sa_anneal.cpp: configuration, cost, moves, stages and driver of the annealing
 * (see sa_anneal.h).
 */
#include "nestengine/placement/sa_anneal.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/foundation/trace.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/polygon_fold.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

#define SA_TWO_PI 6.283185307179586
/* Common area of two pieces that only touch: the rounding sliver of the intersection, which
   counts as no overlap (as touching boxes do). Far below the 1e-5 the legality test allows a
   pair, and judged per pair, so slivers cannot add up to an overlap it would refuse. Without
   it a piece sliding along a neighbour would raise the overlap by rounding and a compaction
   at temperature 0 would refuse the move. */
#define SA_OVERLAP_NOISE 1e-7

AnnealConfRec g_sa_conf = {};
AnnealState g_sa = {};
MoveKindRec *g_sa_kinds = NULL;
int32_t g_sa_kind_count = 0;
double g_sa_margin = 0.0;

static int32_t s_timer_taken = 0;     /* 1 once the annealing holds a timer slot */
static int32_t s_last_kind = 0;       /* kind of the last drawn move, for the reward */
static MoveRec *s_moves = NULL;       /* the move list (room for every instance) */
static int32_t s_move_count = 0;
static double s_saved_cost, s_saved_overlap, s_saved_length;
static int32_t *s_saved_pair_count = NULL;
static int32_t **s_saved_partner = NULL;
static double **s_saved_overlap_list = NULL;
static int32_t s_state_initialised = 0;
/* A move saves a pair list when it first changes it, not every list at every move: it changes
   only the lists of the pieces it moves and of their partners before and after, and copying
   every list of a large marker at every move took a fifth of the overlap removal's time. An
   instance whose mark is the current stamp has its list saved; s_touched names them for the
   restore. */
static uint32_t *s_saved_mark = NULL;
static uint32_t s_save_stamp = 0;
static int32_t *s_touched = NULL;
static int32_t s_touched_count = 0;
static int32_t s_saving = 0;
static void sa_free_pair_weights(void);

/* ---- statistics slots ---- */

void stat_reset(StatSlot *p) { p->count = 0; p->sum = p->sum_sq = 0.0; }
void stat_add(StatSlot *p, double v) { p->count++; p->sum += v; p->sum_sq += v * v; }
double stat_mean(const StatSlot *p) { return p->count > 0 ? p->sum / (double)p->count : 0.0; }
double stat_sigma(const StatSlot *p) {
  if (p->count < 2) return 0.0;
  double m = stat_mean(p);
  double v = p->sum_sq / (double)p->count - m * m;
  return v > 0.0 ? sqrt(v) : 0.0;
}

/* ---- configuration ---- */

static void free_saved_pairs(int32_t n) {
  if (s_saved_partner)
    for (int32_t i = 0; i <= n; i++) ne_free(s_saved_partner[i]);
  if (s_saved_overlap_list)
    for (int32_t i = 0; i <= n; i++) ne_free(s_saved_overlap_list[i]);
  ne_free(s_saved_partner);
  ne_free(s_saved_overlap_list);
  ne_free(s_saved_pair_count);
  ne_free(s_saved_mark);
  ne_free(s_touched);
  s_saved_mark = NULL;
  s_touched = NULL;
  s_touched_count = 0;
  s_saving = 0;
  s_saved_partner = NULL;
  s_saved_overlap_list = NULL;
  s_saved_pair_count = NULL;
}

void sa_free_configuration(AnnealConfRec *c) {
  int32_t n = c->n;
  for (int32_t i = 0; i <= n; i++) {
    if (c->pair_partner) ne_free(c->pair_partner[i]);
    if (c->pair_overlap) ne_free(c->pair_overlap[i]);
    if (c->pair_weighted) ne_free(c->pair_weighted[i]);
    if (c->outline) ne_free(c->outline[i]);
    if (c->frame) ne_free(c->frame[i]);
    if (c->saved_outline) ne_free(c->saved_outline[i]);
  }
  if (c->stencil_instances)
    for (int32_t s = 0; s <= c->stencils; s++) ne_free(c->stencil_instances[s]);
  ne_free(c->stencil_instances);
  ne_free(c->inst_stencil); ne_free(c->flags); ne_free(c->pair_partner); ne_free(c->pair_overlap);
  ne_free(c->pair_weighted); ne_free(c->pair_count); ne_free(c->min_x); ne_free(c->max_x);
  ne_free(c->min_y); ne_free(c->max_y); ne_free(c->outline); ne_free(c->vcount);
  ne_free(c->area); ne_free(c->pos_x); ne_free(c->pos_y); ne_free(c->flip); ne_free(c->angle);
  ne_free(c->dl_role); ne_free(c->frame); ne_free(c->frame_count); ne_free(c->frame_area);
  ne_free(c->fmin_x); ne_free(c->fmax_x); ne_free(c->fmin_y); ne_free(c->fmax_y);
  ne_free(c->fold_side); ne_free(c->saved_outline); ne_free(c->saved_vcount);
  ne_free(c->saved_area); ne_free(c->smin_x); ne_free(c->smax_x); ne_free(c->smin_y);
  ne_free(c->smax_y);
  free_saved_pairs(n);
  sa_free_pair_weights();
  ne_free(s_moves);
  s_moves = NULL;
  memset(c, 0, sizeof *c);
}

int32_t sa_alloc_configuration(AnnealConfRec *c) {
  int32_t n = 0;
  for (int32_t s = 1; s <= stencil_count; s++) n += stencil_table[s].copies > 0 ? stencil_table[s].copies : 0;
  sa_free_configuration(c);  /* a new run frees the previous run's arrays */
  size_t m = (size_t)n + 1;
  c->n = n;
  c->stencils = stencil_count;
#define SA_ALLOC(f, T) c->f = (T *)ne_calloc(m, sizeof(T))
  SA_ALLOC(inst_stencil, int32_t); SA_ALLOC(flags, int32_t); SA_ALLOC(pair_partner, int32_t *);
  SA_ALLOC(pair_overlap, double *); SA_ALLOC(pair_weighted, double *); SA_ALLOC(pair_count, int32_t);
  SA_ALLOC(min_x, double); SA_ALLOC(max_x, double); SA_ALLOC(min_y, double); SA_ALLOC(max_y, double);
  SA_ALLOC(outline, double *); SA_ALLOC(vcount, int32_t); SA_ALLOC(area, double);
  SA_ALLOC(pos_x, double); SA_ALLOC(pos_y, double); SA_ALLOC(flip, int32_t);
  SA_ALLOC(angle, double); SA_ALLOC(dl_role, int32_t); SA_ALLOC(frame, double *);
  SA_ALLOC(frame_count, int32_t); SA_ALLOC(frame_area, double); SA_ALLOC(fmin_x, double);
  SA_ALLOC(fmax_x, double); SA_ALLOC(fmin_y, double); SA_ALLOC(fmax_y, double);
  SA_ALLOC(fold_side, int32_t); SA_ALLOC(saved_outline, double *); SA_ALLOC(saved_vcount, int32_t);
  SA_ALLOC(saved_area, double); SA_ALLOC(smin_x, double); SA_ALLOC(smax_x, double);
  SA_ALLOC(smin_y, double); SA_ALLOC(smax_y, double);
#undef SA_ALLOC
  c->stencil_instances = (int32_t **)ne_calloc((size_t)stencil_count + 1, sizeof(int32_t *));
  s_saved_pair_count = (int32_t *)ne_calloc(m, sizeof(int32_t));
  s_saved_partner = (int32_t **)ne_calloc(m, sizeof(int32_t *));
  s_saved_overlap_list = (double **)ne_calloc(m, sizeof(double *));
  s_saved_mark = (uint32_t *)ne_calloc(m, sizeof(uint32_t));
  s_touched = (int32_t *)ne_calloc(m, sizeof(int32_t));
  s_touched_count = 0;
  s_saving = 0;
  s_moves = (MoveRec *)ne_calloc(m + 1, sizeof(MoveRec));
  if (!c->inst_stencil || !c->flags || !c->pair_partner || !c->pair_overlap || !c->pair_weighted ||
      !c->pair_count || !c->min_x || !c->max_x || !c->min_y || !c->max_y || !c->outline ||
      !c->vcount || !c->area || !c->pos_x || !c->pos_y || !c->flip || !c->angle || !c->dl_role ||
      !c->frame || !c->frame_count || !c->frame_area || !c->fmin_x || !c->fmax_x || !c->fmin_y ||
      !c->fmax_y || !c->fold_side || !c->saved_outline || !c->saved_vcount || !c->saved_area ||
      !c->smin_x || !c->smax_x || !c->smin_y || !c->smax_y || !c->stencil_instances || !s_saved_pair_count || !s_saved_partner || !s_saved_overlap_list ||
      !s_saved_mark || !s_touched || !s_moves)
    return 99;
  for (int32_t i = 0; i <= n; i++) c->fold_side[i] = -1;
  for (int32_t i = 1; i <= n; i++) {
    size_t cap = (size_t)n + 1;
    c->pair_partner[i] = (int32_t *)ne_calloc(cap, sizeof(int32_t));
    c->pair_overlap[i] = (double *)ne_calloc(cap, sizeof(double));
    c->pair_weighted[i] = (double *)ne_calloc(cap, sizeof(double));
    s_saved_partner[i] = (int32_t *)ne_calloc(cap, sizeof(int32_t));
    s_saved_overlap_list[i] = (double *)ne_calloc(cap, sizeof(double));
    if (!c->pair_partner[i] || !c->pair_overlap[i] || !c->pair_weighted[i] || !s_saved_partner[i] ||
        !s_saved_overlap_list[i])
      return 99;
  }
  for (int32_t s = 1; s <= stencil_count; s++) {
    int32_t q = stencil_table[s].copies > 0 ? stencil_table[s].copies : 0;
    c->stencil_instances[s] = (int32_t *)ne_calloc((size_t)q + 1, sizeof(int32_t));
    if (!c->stencil_instances[s]) return 99;
  }
  sa_set_box(g_sa.stage_left, g_sa.stage_bottom, g_sa.stage_right, g_sa.stage_top);
  return 0;
}

int32_t sa_set_flags(AnnealConfRec *c, int32_t i, int32_t bits) { c->flags[i] |= bits; return 0; }
int32_t sa_clear_flags(AnnealConfRec *c, int32_t i, int32_t bits) { c->flags[i] &= ~bits; return 0; }
int32_t sa_test_flags(const AnnealConfRec *c, int32_t i, int32_t bits) {
  return (c->flags[i] & bits) != 0 ? 1 : 0;
}

int32_t sa_instance_box(AnnealConfRec *c, int32_t i) {
  c->min_x[i] = c->min_y[i] = 1e99;
  c->max_x[i] = c->max_y[i] = -1e99;
  const double *p = c->outline[i];
  for (int32_t k = 0; p && k < c->vcount[i]; k++) {
    if (p[2 * k] < c->min_x[i]) c->min_x[i] = p[2 * k];
    if (p[2 * k] > c->max_x[i]) c->max_x[i] = p[2 * k];
    if (p[2 * k + 1] < c->min_y[i]) c->min_y[i] = p[2 * k + 1];
    if (p[2 * k + 1] > c->max_y[i]) c->max_y[i] = p[2 * k + 1];
  }
  return 0;
}

static void frame_box(AnnealConfRec *c, int32_t i) {
  c->fmin_x[i] = c->fmin_y[i] = 1e99;
  c->fmax_x[i] = c->fmax_y[i] = -1e99;
  const double *p = c->frame[i];
  for (int32_t k = 0; p && k < c->frame_count[i]; k++) {
    c->fmin_x[i] = fmin(c->fmin_x[i], p[2 * k]);
    c->fmax_x[i] = fmax(c->fmax_x[i], p[2 * k]);
    c->fmin_y[i] = fmin(c->fmin_y[i], p[2 * k + 1]);
    c->fmax_y[i] = fmax(c->fmax_y[i], p[2 * k + 1]);
  }
}

/* The minimum distance the run keeps between pieces (the legality test's); 0: none. */
static double s_min_distance = 0.0;
/* 1 while a run on folded fabric anneals on half the surface width. */
static int32_t s_width_halved = 0;
static int32_t folds_at(const AnnealConfRec *c, int32_t i);

/* The frame an instance keeps its distance with: the stencil's fine frame outline, built from
   the stencil's working outline at half the distance; null without one. */
static const StencilOutlineRec *frame_outline(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  if (s_min_distance <= 0.0 || st->outline_counts[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER] < 1 ||
      !st->outlines[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER])
    return NULL;
  const StencilOutlineRec *o = st->outlines[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER][0];
  return o && o->pts && o->count >= 3 ? o : NULL;
}

/* Builds the frames of every stencil that has a working outline, at half the minimum
   distance, unless the first stencil has its frame already. A stencil whose frame cannot be
   built (memory short, an outline that cannot be widened) keeps none: its outline stands in,
   and the legality test has the last word on the result. */
static void build_frames(void) {
  if (s_min_distance <= 0.0 || stencil_count < 1) return;
  if (stencil_table[1].outline_counts[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER] > 0) return;
  /* The frame builder widens by half the run's stencil spacing: for the annealing that is the
     distance the legality test will demand. */
  double spacing = run_geometry[RUN_STENCIL_SPACING];
  run_geometry[RUN_STENCIL_SPACING] = s_min_distance;
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilRec *st = &stencil_table[s];
    if (st->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1 ||
        !st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] ||
        !st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0] ||
        !st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0]->pts)
      continue;
    if (erzeuge_rahmen_umrisse(2, s, FRAME_FROM_KBF) != 0)
      stencil_free_outlines(&stencil_table[s], STENCIL_KIND_FRAME_KBF, STENCIL_SLOT_OUTER);
  }
  run_geometry[RUN_STENCIL_SPACING] = spacing;
}

/* The outline an instance is annealed with: the stencil's first request outline (the one the
   legality test checks). The coarse stages use the same outline: this engine keeps no coarse
   outline apart from it that the cost could trust to be conservative. */
static const StencilOutlineRec *anneal_outline(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  if (st->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 ||
      !st->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER])
    return NULL;
  return st->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
}

/* Places the stencil outline at the instance's position, flip and angle: a flipped instance
   is mirrored, so the cost measures the piece as it is laid. */
int32_t sa_load_outlines(int32_t first, int32_t last) {
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = first; i <= last; i++) {
    int32_t s = c->inst_stencil[i];
    const StencilOutlineRec *o = anneal_outline(s);
    ne_free(c->saved_outline[i]);
    c->saved_outline[i] = NULL;
    c->fold_side[i] = -1;
    ne_free(c->outline[i]);
    c->outline[i] = NULL;
    c->vcount[i] = 0;
    c->area[i] = 0.0;
    if (o == NULL || o->pts == NULL || o->count < 1) { sa_instance_box(c, i); continue; }
    c->outline[i] = (double *)ne_malloc(2 * (size_t)o->count * sizeof(double));
    if (c->outline[i] == NULL) return 99;
    memcpy(c->outline[i], o->pts, 2 * (size_t)o->count * sizeof(double));
    c->vcount[i] = o->count;
    double a = 0.0;
    polygon_signed_area(o->pts, o->count, &a);
    c->area[i] = fabs(a);
    const StencilRec *st = &stencil_table[s];
    place_polygon(c->outline[i], NULL, o->count, st->ref_x, st->ref_y, 0, 0.0, c->pos_x[i],
                  c->pos_y[i], c->flip[i], c->angle[i]);
    sa_instance_box(c, i);
    ne_free(c->frame[i]);
    c->frame[i] = NULL;
    c->frame_count[i] = 0;
    const StencilOutlineRec *f = frame_outline(s);
    if (f == NULL) continue;
    c->frame[i] = (double *)ne_malloc(2 * (size_t)f->count * sizeof(double));
    if (c->frame[i] == NULL) return 99;
    memcpy(c->frame[i], f->pts, 2 * (size_t)f->count * sizeof(double));
    c->frame_count[i] = f->count;
    c->frame_area[i] = fabs(f->area);
    place_polygon(c->frame[i], NULL, f->count, st->ref_x, st->ref_y, 0, 0.0, c->pos_x[i],
                  c->pos_y[i], c->flip[i], c->angle[i]);
    frame_box(c, i);
  }
  for (int32_t i = first; i <= last; i++)
    if (folds_at(c, i) && sa_fold_back_instance(c, i) != 0) return 99;
  return 0;
}

/* ---- folded fabric ---- */

static int32_t layered(void) { return layer_type == 1 || layer_type == 2; }

/* 1 when instance i reaches beyond the fold line and is to be folded back. */
static int32_t folds_at(const AnnealConfRec *c, int32_t i) {
  return layered() && c->vcount[i] > 0 && c->fold_side[i] == -1 && c->max_y[i] > g_sa.width + 1e-6;
}

/* The box a move of instance i starts from: the whole outline's, also when it is folded. */
static void move_box(const AnnealConfRec *c, int32_t i, double *b) {
  int32_t f = c->fold_side[i] != -1;
  b[0] = f ? c->smin_x[i] : c->min_x[i];
  b[1] = f ? c->smax_x[i] : c->max_x[i];
  b[2] = f ? c->smin_y[i] : c->min_y[i];
  b[3] = f ? c->smax_y[i] : c->max_y[i];
}

/* The top a piece may reach: on folded fabric the far side of the fold. */
static double top_limit(const AnnealConfRec *c) {
  return layered() ? 2.0 * c->box_top - c->box_bottom : c->box_top;
}

int32_t sa_fold_back_instance(AnnealConfRec *c, int32_t i) {
  double W = g_sa.width;
  double *aWhole = c->outline[i];
  int32_t nWhole = c->vcount[i];
  double aP1[2] = {g_sa.stage_left, W}, aP2[2] = {g_sa.stage_right, W};
  if (!(aP2[0] > aP1[0])) aP2[0] = aP1[0] + 1.0;
  double **aaFolded = NULL, *aAreas = NULL;
  int32_t *aCounts = NULL, nFolded = 0;
  int32_t rc = fold_polygon_at_line(aWhole, NULL, c->area[i], nWhole, &aaFolded, NULL, &aAreas,
                                    &aCounts, &nFolded, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                    NULL, NULL, NULL, aP1, aP2);
  if (rc == 99) return 99;
  double *aNew = NULL;
  int32_t nNew = 0;
  double areaNew = 0.0;
  if (nFolded >= 1 && aaFolded && aaFolded[0] && aCounts[0] >= 3) {
    aNew = aaFolded[0];
    aaFolded[0] = NULL;
    nNew = aCounts[0];
    areaNew = aAreas ? fabs(aAreas[0]) : 0.0;
  }
  free_polygon_set(aaFolded, NULL, aCounts, aAreas, nFolded);
  if (aNew == NULL) {
    /* the rectangle the folded piece can cover */
    double y0 = fmin(c->min_y[i], 2.0 * W - (c->max_y[i] - g_sa.stage_bottom));
    aNew = (double *)ne_malloc(8 * sizeof(double));
    if (aNew == NULL) return 99;
    double r[8] = {c->min_x[i], y0, c->min_x[i], W, c->max_x[i], W, c->max_x[i], y0};
    memcpy(aNew, r, sizeof r);
    nNew = 4;
    areaNew = (c->max_x[i] - c->min_x[i]) * (W - y0);
  }
  ne_free(c->saved_outline[i]);
  c->saved_outline[i] = aWhole;
  c->saved_vcount[i] = nWhole;
  c->saved_area[i] = c->area[i];
  c->smin_x[i] = c->min_x[i]; c->smax_x[i] = c->max_x[i];
  c->smin_y[i] = c->min_y[i]; c->smax_y[i] = c->max_y[i];
  c->outline[i] = aNew;
  c->vcount[i] = nNew;
  c->area[i] = areaNew;
  c->max_y[i] = fmin(2.0 * W - c->smin_y[i], W);
  c->min_y[i] = fmin(c->smin_y[i], 2.0 * W - c->smax_y[i]);
  c->fold_side[i] = c->smin_y[i] >= W || (c->dl_role[i] != 0 && c->smin_y[i] >= W - 0.01) ? 1 : 0;
  return 0;
}

/* Makes a folded instance whole again before it moves. */
static void unfold_instance(AnnealConfRec *c, int32_t i) {
  if (c->fold_side[i] == -1) return;
  ne_free(c->outline[i]);
  c->outline[i] = c->saved_outline[i];
  c->saved_outline[i] = NULL;
  c->vcount[i] = c->saved_vcount[i];
  c->area[i] = c->saved_area[i];
  c->min_x[i] = c->smin_x[i]; c->max_x[i] = c->smax_x[i];
  c->min_y[i] = c->smin_y[i]; c->max_y[i] = c->smax_y[i];
  c->fold_side[i] = -1;
}

int32_t sa_restore_fold_width(void) {
  if (s_width_halved) g_surface_width *= 2.0;
  s_width_halved = 0;
  return 0;
}

int32_t sa_build_configuration(AnnealConfRec *c) {
  int32_t i = 0;
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilRec *st = &stencil_table[s];
    for (int32_t k = 0; k < st->copies; k++) {
      i++;
      c->dl_role[i] = (layer_type == 1 || layer_type == 2) ? st->dl_role : 0;
      if (c->dl_role[i] == 2) c->flags[i] |= SA_FLAG_LOWER_PIECE;
      if (st->variant_role == 1 && st->variant_group_count > 0) c->flags[i] |= SA_FLAG_VARIANT_HEAD;
      c->inst_stencil[i] = s;
      c->stencil_instances[s][k] = i;
      const StencilOutlineRec *o = anneal_outline(s);
      double cx = st->ref_x, cy = st->ref_y;
      if (o && o->pts && o->count > 0) {
        double x0 = 1e99, x1 = -1e99, y0 = 1e99, y1 = -1e99;
        for (int32_t v = 0; v < o->count; v++) {
          x0 = fmin(x0, o->pts[2 * v]); x1 = fmax(x1, o->pts[2 * v]);
          y0 = fmin(y0, o->pts[2 * v + 1]); y1 = fmax(y1, o->pts[2 * v + 1]);
        }
        cx = (x0 + x1) / 2.0;
        cy = (y0 + y1) / 2.0;
      }
      c->pos_x[i] = c->box_left + (c->box_right - c->box_left) / 2.0 - (cx - st->ref_x);
      c->pos_y[i] = c->box_bottom + (g_sa.stage_top - c->box_bottom) / 2.0 - (cy - st->ref_y);
      c->angle[i] = 0.0;
      c->flip[i] = 0;
      if (sa_load_outlines(i, i) != 0) return 99;
    }
  }
  c->n = i;
  return 0;
}

int32_t sa_release_timer(void) {
  if (s_timer_taken) timer_stop(g_sa.timer);
  return 0;
}

int32_t sa_init_run(void) {
  if (!s_state_initialised) {
    g_sa.prev_cool_factor = 0.99;
    g_sa.time_limit_min = 30.0;
    s_state_initialised = 1;
  }
  /* Each request starts afresh: the settings its presets chose, its own limits and counters. */
  g_sa.lambda = sa_rate;
  g_sa.min_cooling = sa_cooling;
  g_sa.level_factor = sa_steps_per_stencil;
  g_sa.max_level_steps = sa_step_limit;
  g_sa.time_limit_min = 30.0;
  g_sa.levels = 0;
  g_sa.level_steps = g_sa.in_band = g_sa.out_band = 0;
  g_sa.prev_cool_factor = 0.99;
  g_sa.zero_sigma_steps = g_sa.step_at_last_cooling = 0;
  s_min_distance = legality_min_distance();
  build_frames();
  sa_restore_fold_width();
  double w = g_surface_width;
  if (layer_type == 1) {
    /* folded fabric: the run lays pieces on the half below the fold */
    w /= 2.0;
    g_surface_width = w;
    s_width_halved = 1;
  }
  g_sa.width = w;
  double len = g_surface_box.max_x > 0.0 ? g_surface_box.max_x : max_surface_length;
  g_sa.stage_left = 0.0;
  g_sa.stage_bottom = 0.0;
  g_sa.stage_right = len;
  g_sa.stage_top = w;
  g_sa.stage = 0;
  g_sa.temperature = 0.0;
  if (sa_alloc_configuration(&g_sa_conf) != 0) return 99;
  if (sa_build_configuration(&g_sa_conf) != 0) return 99;
  sa_init_weights();
  /* The callers place the instances before the first full recomputation (every stage change
     makes one), so the stacked start positions are not measured here. */
  g_sa.cost = 0.0;
  g_sa.prev_cost = g_sa.cost;
  g_sa.prev_overlap = g_sa.overlap;
  stat_reset(&g_sa.stat_cost); stat_reset(&g_sa.stat_overlap); stat_reset(&g_sa.stat_length);
  sa_next_stage();
  g_sa.step = 0;
  g_run_number = 0;
  g_sa.accepted_in_level = g_sa.accepted_total = 0;
  g_sa.stopped = 0;
  /* One timer slot serves every run: slots are never freed, so a slot per run would run out. */
  if (!s_timer_taken) {
    if (timer_start(TIMER_SOURCE_PROCESS, &g_sa.timer) == 0) s_timer_taken = 1;
  } else {
    timer_restart(g_sa.timer);
  }
  return 0;
}

/* ---- cost ---- */

double sa_weighted_cost(double overlap, double length, double third) {
  (void)third;
  return g_sa.w_overlap * overlap + g_sa.w_length * length;
}

int32_t sa_init_weights(void) {
  g_sa.w_overlap = 10.0;
  g_sa.w_length = 1.0;
  g_sa.overlap = 0.0;
  g_sa.length = 0.0;
  return 0;
}

static int32_t is_free(const AnnealConfRec *c, int32_t i) { return c->flags[i] == 0; }

static double free_length(const AnnealConfRec *c) {
  double l = -1e99;
  for (int32_t i = 1; i <= c->n; i++)
    if (is_free(c, i) && c->vcount[i] > 0 && c->max_x[i] > l) l = c->max_x[i];
  return l;
}

/* Saves instance i's pair list before it changes, when a saved cost state is live and the
   list is not saved in it yet. */
static void keep_pair_list(const AnnealConfRec *c, int32_t i) {
  if (!s_saving || s_saved_mark[i] == s_save_stamp) return;
  s_saved_mark[i] = s_save_stamp;
  s_touched[s_touched_count++] = i;
  s_saved_pair_count[i] = c->pair_count[i];
  memcpy(s_saved_partner[i], c->pair_partner[i], (size_t)c->pair_count[i] * sizeof(int32_t));
  memcpy(s_saved_overlap_list[i], c->pair_overlap[i], (size_t)c->pair_count[i] * sizeof(double));
}

int32_t sa_compute_cost(AnnealConfRec *c, double *pCost, int32_t request) {
  (void)request;
  g_sa.overlap = 0.0;
  g_sa.length = 0.0;
  for (int32_t i = 1; i <= c->n; i++) {
    keep_pair_list(c, i);
    c->pair_count[i] = 0;
  }
  for (int32_t i = 1; i <= c->n; i++)
    for (int32_t j = i + 1; j <= c->n; j++)
      if (is_free(c, i) && is_free(c, j)) sa_pair_overlap(i, j, 1);
  g_sa.length = free_length(c);
  *pCost = sa_weighted_cost(g_sa.overlap, g_sa.length, 0.0);
  return 0;
}

double sa_overlap_area(const double *aA, double areaA, int32_t nA, const double *boxA,
                       const double *aB, double areaB, int32_t nB, const double *boxB) {
  /* boxes: min x, max x, min y, max y; touching counts as apart */
  if (boxA[3] <= boxB[2] || boxB[3] <= boxA[2] || boxA[1] <= boxB[0] || boxB[1] <= boxA[0])
    return 0.0;
  if (nA < 3 || nB < 3) return 0.0;
  double a = 0.0;
  if (polygon_common_area(aA, nA, aB, nB, &a) != 0) return fmin(areaA, areaB);
  a = fabs(a);
  return a > SA_OVERLAP_NOISE ? a : 0.0;
}

int32_t sa_pair_overlap(int32_t i, int32_t j, int32_t record) {
  AnnealConfRec *c = &g_sa_conf;
  int32_t permitted = 0;
  is_overlap_partner(c->inst_stencil[i], c->inst_stencil[j], &permitted);
  /* on folded fabric only pieces on the two sides of the fold may share the place */
  if (permitted && layered())
    permitted = c->fold_side[i] != 0 && c->fold_side[j] != 0 && c->fold_side[i] != c->fold_side[j];
  if (permitted) return 0;
  /* With a minimum distance the frames meet where the pieces come too close. */
  const double *pi = c->outline[i], *pj = c->outline[j];
  double ai = c->area[i], aj = c->area[j];
  int32_t ni = c->vcount[i], nj = c->vcount[j];
  double bi[4] = {c->min_x[i], c->max_x[i], c->min_y[i], c->max_y[i]};
  double bj[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
  if (c->frame[i] && c->fold_side[i] == -1) {
    pi = c->frame[i]; ai = c->frame_area[i]; ni = c->frame_count[i];
    bi[0] = c->fmin_x[i]; bi[1] = c->fmax_x[i]; bi[2] = c->fmin_y[i]; bi[3] = c->fmax_y[i];
  }
  if (c->frame[j] && c->fold_side[j] == -1) {
    pj = c->frame[j]; aj = c->frame_area[j]; nj = c->frame_count[j];
    bj[0] = c->fmin_x[j]; bj[1] = c->fmax_x[j]; bj[2] = c->fmin_y[j]; bj[3] = c->fmax_y[j];
  }
  double a = sa_overlap_area(pi, ai, ni, bi, pj, aj, nj, bj);
  if (a > 0.0) {
    g_sa.overlap += a;
    if (record) {
      keep_pair_list(c, i);
      keep_pair_list(c, j);
      int32_t ni = c->pair_count[i]++, nj = c->pair_count[j]++;
      c->pair_partner[i][ni] = j; c->pair_overlap[i][ni] = a; c->pair_weighted[i][ni] = a;
      c->pair_partner[j][nj] = i; c->pair_overlap[j][nj] = a; c->pair_weighted[j][nj] = a;
    }
  }
  return 0;
}

int32_t sa_update_cost(double *pCost, int32_t k, int32_t mode, int32_t part) {
  AnnealConfRec *c = &g_sa_conf;
  if (part == 0 && mode == 1) {
    double s = 0.0;
    keep_pair_list(c, k);
    for (int32_t q = 0; q < c->pair_count[k]; q++) {
      int32_t p = c->pair_partner[k][q];
      s += c->pair_weighted[k][q];
      keep_pair_list(c, p);
      for (int32_t r = 0; r < c->pair_count[p]; r++) {
        if (c->pair_partner[p][r] != k) continue;
        int32_t last = --c->pair_count[p];
        c->pair_partner[p][r] = c->pair_partner[p][last];
        c->pair_overlap[p][r] = c->pair_overlap[p][last];
        c->pair_weighted[p][r] = c->pair_weighted[p][last];
        break;
      }
    }
    c->pair_count[k] = 0;
    g_sa.overlap -= s;
  } else if (part == 0 && mode == 0) {
    for (int32_t j = 1; j <= c->n; j++)
      if (j != k && is_free(c, j)) sa_pair_overlap(k, j, 1);
  } else if (part == 1) {
    g_sa.length = free_length(c);
  }
  *pCost = sa_weighted_cost(g_sa.overlap, g_sa.length, 0.0);
  return 0;
}

/* ---- moves ---- */

static int32_t kinds_resize(int32_t count) {
  MoveKindRec *p = (MoveKindRec *)ne_realloc(g_sa_kinds, ((size_t)count + 1) * sizeof(MoveKindRec));
  if (p == NULL) return 99;
  g_sa_kinds = p;
  return 0;
}

static void kinds_equal(void) {
  for (int32_t j = 0; j < g_sa_kind_count; j++) {
    g_sa_kinds[j].lower = (double)j / (double)g_sa_kind_count;
    g_sa_kinds[j].score = 0.0;
    g_sa_kinds[j].accepted = 0;
  }
  g_sa_kinds[g_sa_kind_count].lower = 1.0;
}

static int32_t kind_add(int32_t kind, double x1, double y1, double a1) {
  if (kinds_resize(g_sa_kind_count + 1) != 0) return 99;
  MoveKindRec *k = &g_sa_kinds[g_sa_kind_count++];
  memset(k, 0, sizeof *k);
  k->kind = kind;
  k->x_range[1] = x1;
  k->y_range[1] = y1;
  k->angle_range[1] = a1;
  memset(&g_sa_kinds[g_sa_kind_count], 0, sizeof(MoveKindRec));
  g_sa_kinds[g_sa_kind_count].lower = 1.0;
  return 0;
}

static int32_t kinds_setup(void) {
  const AnnealConfRec *c = &g_sa_conf;
  if (g_sa.stage == 1) {
    g_sa_kind_count = 0;
    double L = fmax(c->box_right - c->box_left, c->box_top - g_sa.stage_bottom);
    for (int32_t e = 1; e < 64; e++) {
      double step = 0.1 * pow(2.0, e);
      if (kind_add(SA_MOVE_TRANSLATION, fmin(step, L), fmin(step, L), 0.0) != 0) return 99;
      if (!(step < L)) break;
    }
    if (kind_add(SA_MOVE_ROTATION, 0.0, 0.0, SA_TWO_PI) != 0) return 99;
    if (kind_add(SA_MOVE_EXCHANGE, 0.0, 0.0, 0.0) != 0) return 99;
    trace_message("Move-Probabilities (Stage I)", 1, 1);
  } else if (g_sa.stage == 2) {
    double tol = 0.0;
    for (int32_t s = 1; s <= stencil_count; s++) tol = fmax(tol, stencil_table[s].rot_tolerance);
    if (kind_add(SA_MOVE_ROTATION, 0.0, 0.0, tol) != 0) return 99;
    if (kind_add(SA_MOVE_ROTATION, 0.0, 0.0, 0.0872664626) != 0) return 99;
  }
  if (g_sa.stage >= 1 && g_sa.stage <= 3) kinds_equal();
  return 0;
}

static void kinds_adapt(void) {
  int32_t k = g_sa_kind_count;
  if (k < 1) return;
  double S = 0.0;
  int32_t z = 0;
  for (int32_t j = 0; j < k; j++) {
    if (g_sa_kinds[j].accepted > 0 && g_sa_kinds[j].score <= 0.0) g_sa_kinds[j].score = 0.0;
    if (g_sa_kinds[j].score < 0.0) g_sa_kinds[j].score = 0.0;
    S += g_sa_kinds[j].score;
    if (g_sa_kinds[j].score == 0.0) z++;
  }
  if (S == 0.0) {
    z = 0;
    for (int32_t j = 0; j < k; j++) {
      g_sa_kinds[j].score = (double)g_sa_kinds[j].accepted;
      S += g_sa_kinds[j].score;
      if (g_sa_kinds[j].score == 0.0) z++;
    }
  }
  double f = S == 0.0 ? 1.0 : S / (double)(2 * k - z);
  S = 0.0;
  for (int32_t j = 0; j < k; j++) {
    if (g_sa_kinds[j].score < f) g_sa_kinds[j].score = f;
    S += g_sa_kinds[j].score;
  }
  g_sa_kinds[0].lower = 0.0;
  for (int32_t j = 1; j < k; j++)
    g_sa_kinds[j].lower = g_sa_kinds[j - 1].lower + g_sa_kinds[j - 1].score / S;
  g_sa_kinds[k].lower = 1.0;
  for (int32_t j = 0; j < k; j++) { g_sa_kinds[j].score = 0.0; g_sa_kinds[j].accepted = 0; }
}

int32_t sa_clear_move(MoveRec *m) { m->instance = 0; m->dx = m->dy = m->dangle = 0.0; return 0; }

int32_t sa_move_probabilities(AnnealConfRec *c, MoveRec *aMoves, int32_t *pCount, double delta,
                              int32_t request) {
  switch (request) {
    case SA_PROB_DRAW: {
      int32_t kind = 0, cls = 0;
      return sa_generate_move(c, aMoves, pCount, &kind, &cls);
    }
    case SA_PROB_ADAPT: kinds_adapt(); return 0;
    case SA_PROB_REWARD:
      if (s_last_kind >= 0 && s_last_kind < g_sa_kind_count) {
        g_sa_kinds[s_last_kind].score -= delta;
        g_sa_kinds[s_last_kind].accepted++;
      }
      return 0;
    case SA_PROB_SETUP: return kinds_setup();
    default: return 0;
  }
}

static int32_t draw_kind(void) {
  double u = rand_unit();
  if (u >= 1.0) u = 0.999999999999;
  int32_t lo = 0, hi = g_sa_kind_count - 1;
  while (lo < hi) {
    int32_t mid = (lo + hi + 1) / 2;
    if (g_sa_kinds[mid].lower <= u) lo = mid; else hi = mid - 1;
  }
  return lo;
}

static int32_t has_partners(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  return st->relation_count > 0 || st->pattern_count > 0 || st->fixed_position_count > 0 ||
         st->surface_pos_mode != 0;
}

/* The last check of a moved box (the whole outline's): inside the box, with 0.1 to spare. */
static int32_t inside_box(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  double b[4];
  move_box(c, i, b);
  return b[0] + dx >= c->box_left - 0.1 && b[1] + dx <= c->box_right + 0.1 &&
         b[2] + dy >= c->box_bottom - 0.1 && b[3] + dy <= top_limit(c) + 0.1;
}

int32_t sa_limit_move_at_fold(const AnnealConfRec *c, int32_t i, int32_t direction, double *pS,
                              double *pL) {
  const StencilRec *st = &stencil_table[c->inst_stencil[i]];
  if (st->surface_pos_mode == 1) {
    /* the piece moves onto its reference line: the fold on folded fabric, else the middle */
    double line = layer_type == 1 ? g_sa.stage_top
                                  : g_sa.stage_bottom + (g_sa.stage_top - g_sa.stage_bottom) / 2.0;
    double y0 = 0.0, y1 = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(c->inst_stencil[i], c->flip[i], c->angle[i],
                                                EXTREMES_REQUEST, NULL, NULL, NULL, &y0, &y1,
                                                NULL, NULL);
    double dy = c->pos_y[i] - st->ref_y;
    double target = st->surface_pos_kind == 3   ? y1 + dy
                    : st->surface_pos_kind == 4 ? y0 + dy
                                                : (y0 + y1) / 2.0 + dy;
    *pS = *pL = line - target;
    return 1;
  }
  if (!(layer_type == 2 || (layer_type == 1 && c->dl_role[i] != 0))) return 0;
  double W = g_sa.width, b[4];
  move_box(c, i, b);
  if (direction == 2 && b[3] <= W + 0.001 && b[3] + *pL > W) {
    if (W - b[2] <= *pL) *pS = W - b[2];
    else *pL = W - b[3];
  } else if (direction == 1 && b[2] >= W - 0.001 && b[2] - *pL < W) {
    if (b[3] - W <= *pL) *pS = b[3] - W;
    else *pL = b[2] - W;
  }
  return 0;
}

static int32_t try_translation(const AnnealConfRec *c, int32_t i, const MoveKindRec *k, MoveRec *m) {
  double p_left = g_sa.stage == 1 ? 0.5 : g_sa.stage == 2 ? 0.4 : 0.7;
  int32_t left = rand_unit() < p_left;
  double b[4];
  move_box(c, i, b);
  double room_x = left ? b[0] - c->box_left : c->box_right - b[1];
  int32_t down = rand_uniform_int(1, 2) == 1;
  double room_y = down ? b[2] - c->box_bottom : top_limit(c) - b[3];
  double lx = fmin(k->x_range[1], room_x), sx = k->x_range[0];
  double ly = fmin(k->y_range[1], room_y), sy = k->y_range[0];
  int32_t fixed_y = sa_limit_move_at_fold(c, i, down ? 1 : 2, &sy, &ly);
  int32_t drawn = 0;
  m->instance = i;
  m->dx = m->dy = m->dangle = 0.0;
  if (lx - sx >= 0.0) { m->dx = rand_uniform_real(sx, lx) * (left ? -1.0 : 1.0); drawn = 1; }
  if (fixed_y) {
    m->dy = sy;  /* the displacement onto the reference line, either way */
    drawn = 1;
  } else if (ly - sy >= 0.0) {
    m->dy = rand_uniform_real(sy, ly) * (down ? -1.0 : 1.0);
    drawn = 1;
  }
  if (!drawn) return 1;
  return inside_box(c, i, m->dx, m->dy) ? 0 : 1;
}

/* Where an exchanged instance may go: a folded one with its whole outline on the fabric and
   its fold (on layer type 2 either below the top or wholly above it), any other inside the
   box. */
static int32_t exchange_fits(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  if (!layered() || c->fold_side[i] == -1) return inside_box(c, i, dx, dy);
  double b[4];
  move_box(c, i, b);
  if (b[0] + dx < c->box_left || b[1] + dx > c->box_right || b[2] + dy < c->box_bottom ||
      b[3] + dy > top_limit(c))
    return 0;
  if (layer_type == 2 && !(b[3] + dy <= c->box_top || b[2] + dy >= c->box_top)) return 0;
  return 1;
}

static int32_t try_exchange(const AnnealConfRec *c, MoveRec *aMoves) {
  int32_t a = 0, b = 0;
  for (int32_t t = 0; t < 99 && a == 0; t++) {
    int32_t i = rand_uniform_int(1, c->n);
    if (is_free(c, i) && !has_partners(c->inst_stencil[i])) a = i;
  }
  for (int32_t t = 0; t < 99 && b == 0; t++) {
    int32_t i = rand_uniform_int(1, c->n);
    if (i != a && is_free(c, i) && !has_partners(c->inst_stencil[i])) b = i;
  }
  if (a == 0 || b == 0) return 1;
  double dx = (c->min_x[b] + c->max_x[b]) / 2.0 - (c->min_x[a] + c->max_x[a]) / 2.0;
  double dy = (c->min_y[b] + c->max_y[b]) / 2.0 - (c->min_y[a] + c->max_y[a]) / 2.0;
  aMoves[0] = MoveRec{a, dx, dy, 0.0};
  aMoves[1] = MoveRec{b, -dx, -dy, 0.0};
  return exchange_fits(c, a, dx, dy) && exchange_fits(c, b, -dx, -dy) ? 0 : 1;
}

/* A rotation keeps the stencil within its allowed angles: a continuous range, or within the
   rotation tolerance of one of the angles the stencil's interval list enumerates. */
static int32_t angle_allowed(int32_t s, double a) {
  const StencilRec *st = &stencil_table[s];
  const IntervalList *L = &st->rot_intervals;
  double tol = st->rot_tolerance + 1e-12;
  for (int32_t q = 0; q < L->count; q++) {
    double lo = L->lower[q], hi = L->upper[q], step = L->step[q];
    for (double base = -SA_TWO_PI; base <= SA_TWO_PI; base += SA_TWO_PI) {
      double x = a - base;
      if (x < lo - tol || x > hi + tol) continue;
      if (step <= 0.0) return 1;  /* every angle of the range */
      double j = floor((x - lo) / step + 0.5);
      if (fabs(x - (lo + j * step)) <= tol) return 1;
    }
  }
  return 0;
}

/* 1 when instance i's outline, turned by a about its position and moved by (dx, dy), lies
   inside the box (closed edges). */
static int32_t turned_inside_box(const AnnealConfRec *c, int32_t i, double a, double dx,
                                 double dy) {
  double ca = cos(a), sn = sin(a), top = top_limit(c);
  int32_t f = c->fold_side[i] != -1;
  const double *p = f ? c->saved_outline[i] : c->outline[i];
  int32_t n = f ? c->saved_vcount[i] : c->vcount[i];
  for (int32_t v = 0; v < n; v++) {
    double x = p[2 * v] - c->pos_x[i], y = p[2 * v + 1] - c->pos_y[i];
    double rx = c->pos_x[i] + dx + ca * x - sn * y, ry = c->pos_y[i] + dy + sn * x + ca * y;
    if (rx < c->box_left || rx > c->box_right || ry < c->box_bottom || ry > top) return 0;
  }
  return 1;
}

/* The instances that turn with the copies of stencil s: every laid copy of each stencil that
   a simultaneous-rotation entry of s names. An iterator: *pQ (the entry) and *pK (the copy)
   start at 0; returns the next such instance, 0 when there is none left. */
static int32_t next_rotation_partner(const AnnealConfRec *c, int32_t s, int32_t *pQ,
                                     int32_t *pK) {
  const StencilRec *st = &stencil_table[s];
  for (; *pQ < st->relation_count; (*pQ)++, *pK = 0) {
    if (st->relations[*pQ].type != RELATION_SIMULTANEOUS_ROTATION) continue;
    int32_t b = st->relations[*pQ].partner;
    if (b < 1 || b > stencil_count || b > c->stencils || !c->stencil_instances[b]) continue;
    while (*pK < stencil_table[b].copies) {
      int32_t j = c->stencil_instances[b][(*pK)++];
      if (j >= 1 && j <= c->n && is_free(c, j) && c->vcount[j] > 0) return j;
    }
  }
  return 0;
}

static int32_t try_rotation(const AnnealConfRec *c, int32_t i, const MoveKindRec *k, MoveRec *m) {
  double a = rand_uniform_real(k->angle_range[0], k->angle_range[1]);
  if (rand_unit() < 0.5) a = -a;
  if (a == 0.0) return 1;
  double na = c->angle[i] + a;
  if (na >= SA_TWO_PI) na -= SA_TWO_PI;
  if (na <= -SA_TWO_PI) na += SA_TWO_PI;
  if (!angle_allowed(c->inst_stencil[i], na)) return 1;
  /* every turned vertex inside the box, the piece's own and those of the pieces that turn
     with it */
  if (!turned_inside_box(c, i, a, 0.0, 0.0)) return 1;
  int32_t q = 0, k2 = 0, j;
  while ((j = next_rotation_partner(c, c->inst_stencil[i], &q, &k2)) != 0)
    if (!turned_inside_box(c, j, a, 0.0, 0.0)) return 1;
  *m = MoveRec{i, 0.0, 0.0, a};
  return 0;
}

/* Appends the simultaneous-rotation partners of the drawn records: every laid copy of a
   partner stencil turns by the record's angle about its own position and does not move (a
   translation or an exchange turns it by 0). An instance already in the list is not added
   again. Returns the new count. */
static int32_t append_rotation_partners(const AnnealConfRec *c, MoveRec *aMoves, int32_t count) {
  int32_t drawn = count;
  for (int32_t r = 0; r < drawn; r++) {
    double a = aMoves[r].dangle;
    int32_t q = 0, k = 0, j;
    while ((j = next_rotation_partner(c, c->inst_stencil[aMoves[r].instance], &q, &k)) != 0) {
      int32_t listed = 0;
      for (int32_t t = 0; t < count && !listed; t++) listed = aMoves[t].instance == j;
      if (!listed && count < c->n) aMoves[count++] = MoveRec{j, 0.0, 0.0, a};
    }
  }
  return count;
}

/* What the pattern alignment reads of the annealing: the configuration with the move being
   drawn, so that a copy is aligned at its new angle and with its partners where they go. */
struct CompactionState {
  const AnnealConfRec *conf;
  const MoveRec *moves;
  int32_t count;
};

static const MoveRec *pending_record(const CompactionState *st, int32_t i) {
  for (int32_t q = 0; q < st->count; q++)
    if (st->moves[q].instance == i) return &st->moves[q];
  return NULL;
}

static int32_t sa_copy_pose(const CompactionState *st, int32_t i, int32_t *pStencil,
                            double *pAngle) {
  const AnnealConfRec *c = st->conf;
  if (i < 1 || i > c->n) return 1;
  const MoveRec *m = pending_record(st, i);
  *pStencil = c->inst_stencil[i];
  *pAngle = c->angle[i] + (m ? m->dangle : 0.0);
  return 0;
}

static int32_t sa_first_copy_pose(const CompactionState *st, int32_t s, double *pX, double *pY,
                                  double *pAngle) {
  const AnnealConfRec *c = st->conf;
  if (s < 1 || s > c->stencils || !c->stencil_instances[s] || stencil_table[s].copies < 1)
    return 1;
  int32_t j = c->stencil_instances[s][0];
  if (j < 1 || j > c->n) return 1;
  const MoveRec *m = pending_record(st, j);
  *pX = c->pos_x[j] + (m ? m->dx : 0.0);
  *pY = c->pos_y[j] + (m ? m->dy : 0.0);
  *pAngle = c->angle[j] + (m ? m->dangle : 0.0);
  return 0;
}

static int32_t pattern_aligns_moves(void) {
  return (surface_pattern == 2 && g_rapport_x > 0.0) ||
         ((surface_pattern == 1 || surface_pattern == 2) && g_rapport_y > 0.0);
}

/* On a pattern every record's target is replaced by the next position at which its pattern
   relations meet their partners, and its distances reach that position. */
static void align_moves_to_pattern(const AnnealConfRec *c, MoveRec *aMoves, int32_t count) {
  compaction_copy_access.copy_pose = sa_copy_pose;
  compaction_copy_access.first_copy_pose = sa_first_copy_pose;
  PatternOriginRec origin = {g_rapport_offset_x, g_rapport_offset_y};
  CompactionState st = {c, aMoves, count};
  for (int32_t r = 0; r < count; r++) {
    int32_t i = aMoves[r].instance;
    double out[2];
    abricht_align_copy(&st, i, &origin, c->pos_x[i] + aMoves[r].dx, c->pos_y[i] + aMoves[r].dy,
                       out);
    aMoves[r].dx = out[0] - c->pos_x[i];
    aMoves[r].dy = out[1] - c->pos_y[i];
  }
}

/* The last check of a move: every record's moved piece inside the box (boxes for moves
   without a turn, the turned vertices otherwise). */
static int32_t moves_inside_box(const AnnealConfRec *c, const MoveRec *aMoves, int32_t count) {
  for (int32_t r = 0; r < count; r++) {
    const MoveRec *m = &aMoves[r];
    if (m->dangle == 0.0) {
      if (!inside_box(c, m->instance, m->dx, m->dy)) return 0;
    } else if ((m->dx != 0.0 || m->dy != 0.0) &&
               !turned_inside_box(c, m->instance, m->dangle, m->dx, m->dy)) {
      return 0;
    }
  }
  return 1;
}

int32_t sa_instance_class(int32_t s, int32_t *pClass) {
  (void)s;
  *pClass = 0;  /* one class: every stencil draws from the same kind table */
  return 0;
}

int32_t pattern_constraint_axes(const StencilRelation *pEntry, int32_t *pX, int32_t *pY) {
  const double eps = 1e-9;
  int32_t pattern = (pEntry->type & 0xf) != 0;
  double d = pEntry->direction;
  int32_t vertical = fabs(d - M_PI / 2.0) < eps || fabs(d - 3.0 * M_PI / 2.0) < eps;
  int32_t horizontal = fabs(d) < eps || fabs(d - M_PI) < eps;
  *pX = pattern && !vertical ? 1 : 0;
  *pY = pattern && !horizontal ? 1 : 0;
  return 0;
}

int32_t sa_generate_move(AnnealConfRec *c, MoveRec *aMoves, int32_t *pCount, int32_t *pKind,
                         int32_t *pClass) {
  *pClass = 0;
  *pCount = 0;
  int32_t nfree = 0;
  for (int32_t i = 1; i <= c->n; i++) nfree += is_free(c, i) && c->vcount[i] > 0;
  if (nfree == 0 || g_sa_kind_count == 0) return 1;  /* nothing can move */
  for (int32_t attempt = 0; attempt < 100000; attempt++) {
    int32_t i;
    do { i = rand_uniform_int(1, c->n); } while (!is_free(c, i) || c->vcount[i] == 0);

    int32_t kidx = draw_kind();
    const MoveKindRec *k = &g_sa_kinds[kidx];
    int32_t rc = 1, count = 1;
    if (k->kind == SA_MOVE_TRANSLATION) {
      rc = try_translation(c, i, k, &aMoves[0]);
    } else if (k->kind == SA_MOVE_ROTATION) {
      rc = try_rotation(c, i, k, &aMoves[0]);
    } else {
      rc = try_exchange(c, aMoves);
      count = 2;
    }
    if (rc != 0) continue;
    count = append_rotation_partners(c, aMoves, count);
    if (pattern_aligns_moves()) {
      align_moves_to_pattern(c, aMoves, count);
      if (!moves_inside_box(c, aMoves, count)) continue;
    }
    *pCount = count;
    *pKind = kidx;
    sa_instance_class(c->inst_stencil[i], pClass);
    s_last_kind = kidx;
    return 0;
  }
  return 1;
}

/* A double-layer upper piece carries its lower piece as its mirror image at the fold. */
static void follow_lower_piece(AnnealConfRec *c, int32_t i) {
  int32_t t = stencil_table[c->inst_stencil[i]].dl_partner;
  if (t < 1 || t > c->stencils || !c->stencil_instances[t] || stencil_table[t].copies < 1) return;
  int32_t j = c->stencil_instances[t][0];
  if (j < 1 || j > c->n) return;
  double W = g_sa.width;
  c->pos_x[j] = c->pos_x[i];
  c->pos_y[j] = 2.0 * W - c->pos_y[i];
  c->angle[j] = SA_TWO_PI - c->angle[i];
  c->min_x[j] = c->min_x[i];
  c->max_x[j] = c->max_x[i];
  c->min_y[j] = 2.0 * W - c->max_y[i];
  c->max_y[j] = 2.0 * W - c->min_y[i];
}

static void apply_record(AnnealConfRec *c, const MoveRec *m) {
  int32_t i = m->instance;
  if (layered()) unfold_instance(c, i);
  if (m->dx != 0.0 || m->dy != 0.0) {
    translate_polygon(c->outline[i], c->vcount[i], m->dx, m->dy);
    c->pos_x[i] += m->dx;
    c->pos_y[i] += m->dy;
    c->min_x[i] += m->dx; c->max_x[i] += m->dx;
    c->min_y[i] += m->dy; c->max_y[i] += m->dy;
    if (c->frame[i]) {
      translate_polygon(c->frame[i], c->frame_count[i], m->dx, m->dy);
      c->fmin_x[i] += m->dx; c->fmax_x[i] += m->dx;
      c->fmin_y[i] += m->dy; c->fmax_y[i] += m->dy;
    }
  }
  if (m->dangle != 0.0) {
    c->angle[i] += m->dangle;
    if (c->angle[i] >= SA_TWO_PI) c->angle[i] -= SA_TWO_PI;
    rotate_polygon_about(c->outline[i], c->vcount[i], c->pos_x[i], c->pos_y[i], m->dangle, 1);
    sa_instance_box(c, i);
    if (c->frame[i]) {
      rotate_polygon_about(c->frame[i], c->frame_count[i], c->pos_x[i], c->pos_y[i], m->dangle, 1);
      frame_box(c, i);
    }
  }
  if (!layered()) return;
  /* a failed fold-back leaves the piece whole: the cost then sees it unfolded */
  if (folds_at(c, i)) sa_fold_back_instance(c, i);
  if (c->dl_role[i] == 1) follow_lower_piece(c, i);
}

/* The cost state a move may have to give back: cost, overlap and length, and every
   instance's pair list (only free instances have entries). The move list is the one about to
   be made; every instance's list is saved, since a moved instance's partners change too. */
int32_t sa_save_cost_state(double cost, const MoveRec *aMoves, int32_t count) {
  (void)aMoves;
  (void)count;
  const AnnealConfRec *c = &g_sa_conf;
  s_saved_cost = cost;
  s_saved_overlap = g_sa.overlap;
  s_saved_length = g_sa.length;
  if (s_saved_mark == NULL) return 0;
  if (++s_save_stamp == 0) {
    memset(s_saved_mark, 0, ((size_t)c->n + 1) * sizeof(uint32_t));
    s_save_stamp = 1;
  }
  s_touched_count = 0;
  s_saving = 1;
  return 0;
}

int32_t sa_restore_cost_state(double *pCost, const MoveRec *aMoves, int32_t count) {
  (void)aMoves;
  (void)count;
  AnnealConfRec *c = &g_sa_conf;
  *pCost = s_saved_cost;
  g_sa.overlap = s_saved_overlap;
  g_sa.length = s_saved_length;
  for (int32_t t = 0; t < s_touched_count; t++) {
    int32_t i = s_touched[t];
    c->pair_count[i] = s_saved_pair_count[i];
    memcpy(c->pair_partner[i], s_saved_partner[i], (size_t)c->pair_count[i] * sizeof(int32_t));
    memcpy(c->pair_overlap[i], s_saved_overlap_list[i], (size_t)c->pair_count[i] * sizeof(double));
    memcpy(c->pair_weighted[i], s_saved_overlap_list[i], (size_t)c->pair_count[i] * sizeof(double));
  }
  return 0;
}

/* Makes the move in the move list: saves the cost state, takes each moved instance out of
   the cost, moves it and puts it back, then measures the length. */
static void make_listed_moves(AnnealConfRec *c, AnnealState *st) {
  sa_save_cost_state(st->cost, s_moves, s_move_count);
  for (int32_t r = 0; r < s_move_count; r++) {
    sa_update_cost(&st->cost, s_moves[r].instance, 1, 0);
    apply_record(c, &s_moves[r]);
    sa_update_cost(&st->cost, s_moves[r].instance, 0, 0);
  }
  sa_update_cost(&st->cost, -1, 0, 1);
}

int32_t sa_do_move(AnnealConfRec *c, AnnealState *st, int32_t request) {
  if (request == SA_MAKE_MOVE) {
    if (sa_move_probabilities(c, s_moves, &s_move_count, 0.0, SA_PROB_DRAW) != 0) return 1;
    make_listed_moves(c, st);
    return 0;
  }
  if (request == SA_RESTORE_COST) {
    st->cost = s_saved_cost;
    return 0;
  }
  if (request == SA_UNDO_MOVE) {
    for (int32_t r = s_move_count - 1; r >= 0; r--) {
      MoveRec m = s_moves[r];
      m.dx = -m.dx; m.dy = -m.dy; m.dangle = -m.dangle;
      apply_record(c, &m);
    }
    sa_restore_cost_state(&st->cost, s_moves, s_move_count);
    return 0;
  }
  return 0;
}

/* ---- stages ---- */

int32_t sa_set_box(double left, double bottom, double right, double top) {
  g_sa_conf.box_left = left;
  g_sa_conf.box_bottom = bottom;
  g_sa_conf.box_right = right;
  g_sa_conf.box_top = top;
  return 0;
}

int32_t sa_reset_history(void) {
  for (int32_t k = 0; k < SA_HISTORY; k++)
    g_sa.hist_cost[k] = g_sa.hist_sigma[k] = g_sa.hist_overlap[k] = g_sa.hist_length[k] =
        g_sa.hist_temp[k] = -1e99;
  return 0;
}

int32_t sa_set_min_acceptances(void) {
  int32_t n = g_sa_conf.n;
  g_sa.min_accepted = g_sa.stage == 1 ? -1 : g_sa.stage == 2 ? 10 * n : 50 * n;
  return 0;
}

static void recompute_as_previous(void) {
  sa_compute_cost(&g_sa_conf, &g_sa.cost, 0);
  g_sa.prev_cost = g_sa.cost;
  g_sa.prev_overlap = g_sa.overlap;
}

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
      double r = free_length(c);
      if (r > -1e98) c->box_right = r;
      g_sa.stage_left = c->box_left; g_sa.stage_bottom = c->box_bottom;
      g_sa.stage_right = c->box_right; g_sa.stage_top = c->box_top;
      sa_set_box(c->box_left, c->box_bottom, c->box_right, c->box_top);
      sa_move_probabilities(c, NULL, NULL, 0.0, SA_PROB_SETUP);
      g_sa.w_overlap = 1000.0;
      g_sa.w_length = 0.0;
      recompute_as_previous();
      sa_reset_history();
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
      recompute_as_previous();
      sa_reset_history();
      g_sa.temperature = 0.0;
      trace_message("Starting Stage III (fine placement with approximated stencils).", 1, 1);
      break;
    case 3:
      trace_message("Stage III (fine placement with approximated stencils) finished.", 1, 1);
      sa_load_outlines(1, c->n);
      g_sa.stage = 4;
      recompute_as_previous();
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
    if ((fabs(b - a) >= 0.005 * (a + b) && b > 0.001) || fabs(b - a) > 0.5) return 0;
    a = g_sa.hist_length[k];
    b = g_sa.hist_length[k + 1];
    if (fabs(b - a) >= 0.005 * (a + b)) return 0;
  }
  return 1;
}

int32_t sa_enlarge_surface(void) {
  double h1 = g_sa.hist_overlap[SA_HISTORY - 1], h0 = g_sa.hist_overlap[SA_HISTORY - 2];
  if (h1 < h0 / 2.0 || h1 < 0.01) {
    trace_message("Surface was NOT enlarged.", 1, 1);
    return 0;
  }
  g_surface_box.max_x += 1.0;
  g_sa_conf.box_right = g_sa.stage_right + 1.0;
  g_sa.stage_right = g_sa_conf.box_right;
  sa_set_box(g_sa_conf.box_left, g_sa_conf.box_bottom, g_sa_conf.box_right, g_sa_conf.box_top);
  recompute_as_previous();
  trace_message("Surface was enlarged.", 1, 1);
  return 0;
}

/* ---- driver ---- */

int32_t sa_set_step(int32_t value) {
  g_sa.step = value == -1 ? 1001 : value;
  return 0;
}

int32_t sa_accept_move(double cost, double prev_cost, double overlap, double prev_overlap) {
  if (g_sa.stage == 4 && overlap > prev_overlap) return 0;
  if (cost <= prev_cost + 0.001) return 1;
  if (g_sa.temperature == 0.0) return 0;
  double u;
  do { u = rand_unit(); } while (u == 0.0 || u >= 1.0);
  double x = -(cost - prev_cost) / g_sa.temperature;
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
  if (accepted && g_sa.accepted_in_level >= g_sa.min_accepted) {
    double m = stat_mean(pStat), s = stat_sigma(pStat);
    if (cost < m - 0.5 * s || cost > m + 0.5 * s) g_sa.out_band++; else g_sa.in_band++;
  }
  int32_t n = g_sa_conf.n;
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
    factor = x > -700.0 ? exp(x) : 0.0;
  } else {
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
  if (s_timer_taken) timer_restart(g_sa.timer);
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
    double mean_cost = g_sa.cost, sigma = 0.0, mean_ov = g_sa.overlap, mean_len = g_sa.length;
    if (g_sa.stat_cost.count > 0) {
      mean_cost = stat_mean(&g_sa.stat_cost);
      sigma = stat_sigma(&g_sa.stat_cost);
      mean_ov = stat_mean(&g_sa.stat_overlap);
      mean_len = stat_mean(&g_sa.stat_length);
    }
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
    stat_reset(&g_sa.stat_cost);
    stat_reset(&g_sa.stat_overlap);
    stat_reset(&g_sa.stat_length);
  }
  sa_release_timer();
  return 0;
}

/* ---- strip shrinking ---- */

/* A share of a piece's larger extent by which an overlap-removing shift moves it at most:
   drawn log-uniformly between these, so that deep overlaps and slivers both find their move. */
#define SA_SHIFT_SMALLEST 1e-3
#define SA_SHIFT_LARGEST 0.5

int32_t sa_shrink_applicable(void) { return layer_type != 1 && !pattern_aligns_moves(); }

int32_t sa_shrink_strip(double right) {
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= c->n; i++) {
    if (!is_free(c, i) || c->vcount[i] == 0) continue;
    double b[4];
    move_box(c, i, b);
    /* only the pieces beyond the new end move, onto it: the overlaps appear at the ragged
       end of the marker, where it has room, and the rest of it keeps its contacts */
    if (b[1] <= right) continue;
    double dx = fmax(right - b[1], c->box_left - b[0]);
    if (dx == 0.0) continue;
    MoveRec m = {i, dx, 0.0, 0.0};
    apply_record(c, &m);
  }
  c->box_right = right;
  g_sa.stage_right = right;
  sa_set_box(c->box_left, c->box_bottom, c->box_right, c->box_top);
  recompute_as_previous();
  return 0;
}

/* The allowed angle a turn of instance i goes to, as the turn: one of the angles its
   stencil's interval list enumerates, or any angle of a continuous range. 1 when the draw
   gives no other allowed angle. */
static int32_t draw_allowed_turn(const AnnealConfRec *c, int32_t i, double *pTurn) {
  int32_t s = c->inst_stencil[i];
  const IntervalList *L = &stencil_table[s].rot_intervals;
  if (L->count < 1) return 1;
  int32_t q = rand_uniform_int(0, L->count - 1);
  double lo = L->lower[q], hi = L->upper[q], step = L->step[q], a = lo;
  if (step > 0.0) {
    int32_t m = (int32_t)floor((hi - lo) / step + 1e-9) + 1;
    a = lo + step * (double)rand_uniform_int(0, m > 1 ? m - 1 : 0);
  } else if (hi > lo) {
    a = rand_uniform_real(lo, hi);
  }
  double d = fmod(a - c->angle[i], SA_TWO_PI);
  if (d > M_PI) d -= SA_TWO_PI;
  if (d <= -M_PI) d += SA_TWO_PI;
  if (fabs(d) < 1e-9) return 1;
  double na = c->angle[i] + d;
  if (na >= SA_TWO_PI) na -= SA_TWO_PI;
  if (na <= -SA_TWO_PI) na += SA_TWO_PI;
  if (!angle_allowed(s, na)) return 1;
  *pTurn = d;
  return 0;
}

/* A turn of instance i to another allowed angle, shifted back into the box when the turned
   piece would stick out of it. */
/* The box of instance i's whole outline turned by a about its position: x0, x1, y0, y1. */
static void turned_box(const AnnealConfRec *c, int32_t i, double a, double *b) {
  double ca = cos(a), sn = sin(a);
  int32_t f = c->fold_side[i] != -1;
  const double *p = f ? c->saved_outline[i] : c->outline[i];
  int32_t n = f ? c->saved_vcount[i] : c->vcount[i];
  b[0] = b[2] = 1e99;
  b[1] = b[3] = -1e99;
  for (int32_t v = 0; v < n; v++) {
    double x = p[2 * v] - c->pos_x[i], y = p[2 * v + 1] - c->pos_y[i];
    double rx = c->pos_x[i] + ca * x - sn * y, ry = c->pos_y[i] + sn * x + ca * y;
    b[0] = fmin(b[0], rx); b[1] = fmax(b[1], rx); b[2] = fmin(b[2], ry); b[3] = fmax(b[3], ry);
  }
}

static int32_t draw_turn(const AnnealConfRec *c, int32_t i, MoveRec *m) {
  double a = 0.0;
  if (draw_allowed_turn(c, i, &a) != 0) return 1;
  double b[4];
  turned_box(c, i, a, b);
  double x0 = b[0], x1 = b[1], y0 = b[2], y1 = b[3];
  double top = top_limit(c);
  if (x1 - x0 > c->box_right - c->box_left || y1 - y0 > top - c->box_bottom) return 1;
  double dx = x0 < c->box_left ? c->box_left - x0 : x1 > c->box_right ? c->box_right - x1 : 0.0;
  double dy = y0 < c->box_bottom ? c->box_bottom - y0 : y1 > top ? top - y1 : 0.0;
  /* a piece held on a reference line or kept on one side of the fold does not leave it */
  if (dy != 0.0 && (stencil_table[c->inst_stencil[i]].surface_pos_mode == 1 || layered()))
    return 1;
  *m = MoveRec{i, dx, dy, a};
  return 0;
}

/* 1 when instance i's box, moved by (dx, dy), lies inside the box without the 0.1 the
   annealing's moves may reach beyond it: a layout taken from the strip shrinking must pass
   the legality test, which allows nothing beyond the surface. */
static int32_t inside_box_exactly(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  double b[4];
  move_box(c, i, b);
  return b[0] + dx >= c->box_left && b[1] + dx <= c->box_right && b[2] + dy >= c->box_bottom &&
         b[3] + dy <= top_limit(c);
}

/* A shift of instance i by up to a drawn share of its size, along x, along y or both, inside
   the box. */
static int32_t draw_shift(const AnnealConfRec *c, int32_t i, MoveRec *m) {
  double b[4];
  move_box(c, i, b);
  double size = fmax(b[1] - b[0], b[3] - b[2]);
  double d = size * exp(rand_uniform_real(log(SA_SHIFT_SMALLEST), log(SA_SHIFT_LARGEST)));
  MoveKindRec k = {};
  k.kind = SA_MOVE_TRANSLATION;
  k.x_range[1] = d;
  k.y_range[1] = d;
  if (try_translation(c, i, &k, m) != 0) return 1;
  int32_t axis = rand_uniform_int(0, 2);
  if (axis == 1) m->dx = 0.0;
  /* a vertical move onto a reference line is the piece's only one */
  if (axis == 2 && stencil_table[c->inst_stencil[i]].surface_pos_mode != 1) m->dy = 0.0;
  if (m->dx == 0.0 && m->dy == 0.0) return 1;
  return inside_box_exactly(c, i, m->dx, m->dy) ? 0 : 1;
}

/* An exchange of instance i with another free one without partners: their box centres swap. */
static int32_t draw_swap(const AnnealConfRec *c, int32_t i, MoveRec *aMoves) {
  if (has_partners(c->inst_stencil[i])) return 1;
  int32_t b = rand_uniform_int(1, c->n);
  if (b == i || !is_free(c, b) || c->vcount[b] == 0 || has_partners(c->inst_stencil[b])) return 1;
  double dx = (c->min_x[b] + c->max_x[b]) / 2.0 - (c->min_x[i] + c->max_x[i]) / 2.0;
  double dy = (c->min_y[b] + c->max_y[b]) / 2.0 - (c->min_y[i] + c->max_y[i]) / 2.0;
  aMoves[0] = MoveRec{i, dx, dy, 0.0};
  aMoves[1] = MoveRec{b, -dx, -dy, 0.0};
  int32_t fits = layered() ? exchange_fits(c, i, dx, dy) && exchange_fits(c, b, -dx, -dy)
                           : inside_box_exactly(c, i, dx, dy) && inside_box_exactly(c, b, -dx, -dy);
  return fits ? 0 : 1;
}

/* The instance an overlap-removing move starts from: mostly one that overlaps another (0
   when none does), now and then any free one, to make room. */
static int32_t draw_overlapping_instance(const AnnealConfRec *c, int32_t *pOverlapping) {
  int32_t count = 0;
  for (int32_t i = 1; i <= c->n; i++) count += is_free(c, i) && c->pair_count[i] > 0;
  *pOverlapping = count;
  if (count == 0) return 0;
  if (rand_unit() < 0.1) {
    for (int32_t t = 0; t < 100; t++) {
      int32_t i = rand_uniform_int(1, c->n);
      if (is_free(c, i) && c->vcount[i] > 0) return i;
    }
  }
  int32_t k = rand_uniform_int(1, count);
  for (int32_t i = 1; i <= c->n; i++)
    if (is_free(c, i) && c->pair_count[i] > 0 && --k == 0) return i;
  return 0;
}

/* Penalty weights of the instance pairs while overlaps are removed, (n + 1) x (n + 1), 1 at
   the start of each removal: a pair that keeps overlapping where the moves are stuck weighs
   more, so that the moves push those two apart even at the price of a little overlap
   elsewhere. */
static double *s_pair_weight = NULL;
static int32_t s_pair_weight_n = 0;

static double pair_weight(int32_t i, int32_t j) {
  return s_pair_weight ? s_pair_weight[(size_t)i * (size_t)(s_pair_weight_n + 1) + (size_t)j] : 1.0;
}

/* What an overlapping pair costs in the weighted overlap beyond its common area, as a share of
   the smaller piece's area. On the area alone a sliver where two pieces of a jammed row meet
   is nearly free: the moves spread the overlap of a shortened strip over many such slivers,
   and only weights raised a thousandfold and more, which then make every fresh overlap look
   cheap, would end them. With the charge an overlapping pair costs about what a real overlap
   does, and ending a pair pays even where its area is tiny. The share was measured on the
   strip-packing instances (a hundredth to a half gave denser markers than none, a tenth the
   densest). */
#define SA_PAIR_OVERLAP_CHARGE 0.1

/* The weighted overlap of the pairs that the listed instances are in, each pair once: per
   pair its weight times its common area and the charge of an overlapping pair. */
static double listed_weighted_overlap(const AnnealConfRec *c, const MoveRec *aMoves,
                                      int32_t count) {
  double sum = 0.0;
  for (int32_t r = 0; r < count; r++) {
    int32_t i = aMoves[r].instance;
    for (int32_t q = 0; q < c->pair_count[i]; q++) {
      int32_t j = c->pair_partner[i][q];
      int32_t listed_before = 0;
      for (int32_t t = 0; t < r && !listed_before; t++) listed_before = aMoves[t].instance == j;
      if (listed_before) continue;
      double charge = SA_PAIR_OVERLAP_CHARGE * fmin(c->area[i], c->area[j]);
      sum += pair_weight(i, j) * (c->pair_overlap[i][q] + charge);
    }
  }
  return sum;
}

/* Makes the first count moves of the move list, and undoes them when they raise the
   weighted overlap of the moved pieces' pairs: 1 when they stay (*pDelta then the change),
   else 0. */
static int32_t make_unless_worse(AnnealConfRec *c, int32_t count, double *pDelta) {
  s_move_count = count;
  double before = listed_weighted_overlap(c, s_moves, count);
  make_listed_moves(c, &g_sa);
  double after = listed_weighted_overlap(c, s_moves, count);
  if (after > before + 1e-12 * fabs(before)) {
    sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    return 0;
  }
  *pDelta = after - before;
  return 1;
}

/* The factor by which a pair's weight grows each time the moves are stuck while the two
   overlap, and the most it may come to. */
#define SA_PAIR_WEIGHT_GROWTH 2.0
#define SA_PAIR_WEIGHT_MOST 1e9

/* Doubles the weight of every overlapping pair, however small its overlap. A pair jammed in a
   chain of touching pieces often overlaps by a sliver (a thousandth of the deepest pair or
   less); a raise in proportion to the overlap would leave its weight near 1, and moving one of
   the two off the chain, which costs overlap elsewhere, would never pay. Doubling brings such
   a pair to the weights it needs within a few raises. */
static void raise_pair_weights(const AnnealConfRec *c) {
  size_t m = (size_t)s_pair_weight_n + 1;
  for (int32_t i = 1; i <= c->n; i++)
    for (int32_t q = 0; q < c->pair_count[i]; q++) {
      double *w = &s_pair_weight[(size_t)i * m + (size_t)c->pair_partner[i][q]];
      *w = fmin(*w * SA_PAIR_WEIGHT_GROWTH, SA_PAIR_WEIGHT_MOST);
    }
}

/* Places tried by a line search: across the whole box and near where the piece is. */
#define SA_LINE_FAR 4
#define SA_LINE_NEAR 6
#define SA_LINE_CONTACTS 6
#define SA_LINE_REFINE 6

/* The change of the weighted overlap of instance i's pairs when it moves by d along x
   (horizontal) or y; the move is undone. */
static double shift_delta(AnnealConfRec *c, int32_t i, int32_t horizontal, double d,
                          double before) {
  s_moves[0] = MoveRec{i, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
  s_move_count = 1;
  make_listed_moves(c, &g_sa);
  double delta = listed_weighted_overlap(c, s_moves, 1) - before;
  sa_do_move(c, &g_sa, SA_UNDO_MOVE);
  return delta;
}

/* The displacements along the horizontal (or vertical) line through instance i that keep its
   box inside the box, [*pLo, *pHi], 0 included; 1 when the piece has no room to move. */
static int32_t line_range(const AnnealConfRec *c, int32_t i, int32_t horizontal, double *pLo,
                          double *pHi) {
  double b[4];
  move_box(c, i, b);
  double lo = horizontal ? c->box_left - b[0] : c->box_bottom - b[2];
  double hi = horizontal ? c->box_right - b[1] : top_limit(c) - b[3];
  *pLo = fmin(lo, 0.0);
  *pHi = fmax(hi, 0.0);
  return *pHi - *pLo > 0.0 ? 0 : 1;
}

/* The best of the n places along the line (displacements) for instance i: where the weighted
   overlap of its pairs is lowest, and not above where it is (an even draw among the places as
   good as the best). Measured in turn; when one of the first nFree leaves i without overlap,
   the rest are not. *pBest gets the displacement, 0 when no place is as good; the return is
   the change it gives. */
static double best_line_place(AnnealConfRec *c, int32_t i, int32_t horizontal,
                              const double *aPlaces, int32_t n, int32_t nFree, double before,
                              double *pBest) {
  const double eps = 1e-12 * fabs(before);
  double best_d = 0.0, best_delta = 0.0;
  int32_t ties = 0;
  for (int32_t k = 0; k < n; k++) {
    double d = aPlaces[k];
    if (d == 0.0) continue;
    double delta = shift_delta(c, i, horizontal, d, before);
    if (delta < best_delta - eps) {
      best_delta = delta;
      best_d = d;
      ties = 1;
    } else if (fabs(delta - best_delta) <= eps && rand_uniform_int(0, ties++) == 0) {
      best_d = d;
    }
    if (k < nFree && before > 0.0 && best_delta <= -before + eps) break;
  }
  *pBest = best_d;
  return best_delta;
}

/* Moves instance i by d along the line (nothing when d is 0); *pDelta gets the change of the
   weighted overlap of its pairs against before. */
static void move_along_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double d,
                            double before, double *pDelta) {
  if (d == 0.0) return;
  s_moves[0] = MoveRec{i, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
  s_move_count = 1;
  make_listed_moves(c, &g_sa);
  *pDelta = listed_weighted_overlap(c, s_moves, 1) - before;
}

/* Tries instance i at places along the horizontal (or vertical) line through it: drawn
   across the whole box and near where it is, and where its box touches the box of a piece it
   overlaps or of a piece beside the line (the places where a tight layout has room), and
   leaves it at the one where the weighted overlap of its pairs is lowest, refined by halving
   steps about it (at one of the places where it is as low as now, when none is lower).
   *pDelta gets the change of the weighted overlap. 1 when the piece has no room to move. */
static int32_t search_line_sampled(AnnealConfRec *c, int32_t i, int32_t horizontal,
                                   double *pDelta) {
  *pDelta = 0.0;
  double b[4];
  move_box(c, i, b);
  const int32_t a0 = horizontal ? 0 : 2, a1 = horizontal ? 1 : 3;  /* along the line */
  const int32_t p0 = horizontal ? 2 : 0, p1 = horizontal ? 3 : 1;  /* across it */
  double lo = 0.0, hi = 0.0;
  if (line_range(c, i, horizontal, &lo, &hi) != 0) return 1;
  double size = fmax(b[1] - b[0], b[3] - b[2]);
  double cand[SA_LINE_FAR + SA_LINE_NEAR + 4 * SA_LINE_CONTACTS];
  int32_t nc = 0;
  for (int32_t k = 0; k < SA_LINE_FAR; k++) cand[nc++] = rand_uniform_real(lo, hi);
  for (int32_t k = 0; k < SA_LINE_NEAR; k++) {
    double d = size * exp(rand_uniform_real(log(SA_SHIFT_SMALLEST), log(SA_SHIFT_LARGEST)));
    cand[nc++] = rand_unit() < 0.5 ? -d : d;
  }
  /* box contacts: with the pieces it overlaps, then with pieces drawn beside the line */
  for (int32_t q = 0; q < c->pair_count[i] && q < SA_LINE_CONTACTS; q++) {
    double o[4];
    move_box(c, c->pair_partner[i][q], o);
    cand[nc++] = o[a1] - b[a0];
    cand[nc++] = o[a0] - b[a1];
  }
  for (int32_t t = 0, found = 0; t < 4 * SA_LINE_CONTACTS && found < SA_LINE_CONTACTS; t++) {
    int32_t j = rand_uniform_int(1, c->n);
    if (j == i || !is_free(c, j) || c->vcount[j] == 0) continue;
    double o[4];
    move_box(c, j, o);
    if (o[p1] <= b[p0] || o[p0] >= b[p1]) continue;
    cand[nc++] = o[a1] - b[a0];
    cand[nc++] = o[a0] - b[a1];
    found++;
  }
  s_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  s_move_count = 1;
  double before = listed_weighted_overlap(c, s_moves, 1);
  const double eps = 1e-12 * fabs(before);
  for (int32_t k = 0; k < nc; k++) cand[k] = fmin(fmax(cand[k], lo), hi);
  double best_d = 0.0;
  double best_delta = best_line_place(c, i, horizontal, cand, nc, 0, before, &best_d);
  double step = fmax(fabs(best_d) * 0.25, size * SA_SHIFT_SMALLEST * 8.0);
  for (int32_t t = 0; t < SA_LINE_REFINE && best_delta < 0.0; t++, step *= 0.5) {
    for (int32_t side = -1; side <= 1; side += 2) {
      double d = fmin(fmax(best_d + side * step, lo), hi);
      if (d == 0.0 || d == best_d) continue;
      double delta = shift_delta(c, i, horizontal, d, before);
      if (delta < best_delta - eps) {
        best_delta = delta;
        best_d = d;
      }
    }
  }
  move_along_line(c, i, horizontal, best_d, before, pDelta);
  return 0;
}

/* ---- exact line moves ---- */

/* Places of an exact line move whose overlap is measured before it moves: the nearest free
   place on either side, else those where the sum of the pairs' depths is lowest. */
#define SA_LINE_EXACT_TRIES 4

/* A stretch of displacements along the line, open at both ends, on which instance i overlaps
   one other instance; weight: the pair's weight times the extent the two boxes share across
   the line, so that a depth along the line weighs about like an area. */
typedef struct LineStretch {
  double lo, hi, weight;
} LineStretch;

/* Room for need elements in *pArray of *pCapacity, grown by doubling. 0, 99 when memory is
   short (the array is then as it was). */
template <typename T>
static int32_t line_room(T **pArray, int32_t *pCapacity, int32_t need) {
  if (need <= *pCapacity) return 0;
  int32_t cap = *pCapacity > 0 ? *pCapacity : 16;
  while (cap < need) cap *= 2;
  T *p = (T *)ne_realloc(*pArray, (size_t)cap * sizeof(T));
  if (p == NULL) return 99;
  *pArray = p;
  *pCapacity = cap;
  return 0;
}

/* The stretches of the line (coordinate `along`, 0 x or 1 y, at `at` on the other axis) that
   lie inside a hodograph set: the crossings with every edge whose ends lie on opposite sides
   of the line (an end on it counts above), sorted, in pairs (even-odd over the outer boundary
   and its holes). *paX gets 2 * *pN ends. 0, 99 when memory is short. */
static int32_t line_inside(double *const *aPolys, const int32_t *aCounts, int32_t nPolys,
                           int32_t along, double at, double **paX, int32_t *pN,
                           int32_t *pCapacity) {
  const int32_t across = 1 - along;
  int32_t n = 0;
  for (int32_t k = 0; k < nPolys; k++) {
    const double *p = aPolys[k];
    int32_t m = aCounts[k];
    for (int32_t v = 0; p && v < m; v++) {
      const double *u = &p[2 * v], *w = &p[2 * ((v + 1) % m)];
      if ((u[across] > at) == (w[across] > at)) continue;
      if (line_room(paX, pCapacity, n + 1) != 0) return 99;
      double t = (at - u[across]) / (w[across] - u[across]);
      (*paX)[n++] = u[along] + t * (w[along] - u[along]);
    }
  }
  /* (no buffer yet when nothing crosses the line: qsort must not be handed a null) */
  if (n > 1) qsort(*paX, (size_t)n, sizeof(double), compare_doubles_asc);
  *pN = n / 2;
  return 0;
}

/* The buffers of one exact line move. */
typedef struct LineWork {
  double *above, *below, *on;
  int32_t above_cap, below_cap, on_cap;
  LineStretch *stretch;
  int32_t count, stretch_cap;
} LineWork;

static void line_work_free(LineWork *w) {
  ne_free(w->above);
  ne_free(w->below);
  ne_free(w->on);
  ne_free(w->stretch);
  memset(w, 0, sizeof *w);
}

/* x, or the one of the n sorted values aX nearest to it when that lies within reach. */
static double snap_to(const double *aX, int32_t n, double x, double reach) {
  int32_t lo = 0, hi = n;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (aX[mid] < x) lo = mid + 1; else hi = mid;
  }
  double best = x, gap = reach;
  if (lo < n && fabs(aX[lo] - x) <= gap) { best = aX[lo]; gap = fabs(aX[lo] - x); }
  if (lo > 0 && fabs(aX[lo - 1] - x) <= gap) best = aX[lo - 1];
  return best;
}

/* Appends the stretches on which instance i, moving along its line, overlaps instance j:
   where the line runs inside their hodograph at tol above and below it (so that a line on an
   edge of the hodograph, two pieces that touch across it, overlaps nothing), with each end
   moved to the nearby crossing of the line itself (the offset lines cross a slanted edge a
   little beside it), as displacements of i; none shorter than 2 tol. 0; 1 when the hodograph
   cannot be had; 99 when memory is short. */
static int32_t pair_stretches(const AnnealConfRec *c, int32_t i, int32_t j, int32_t horizontal,
                              const double *b, double lo, double hi, double tol, LineWork *w) {
  const int32_t along = horizontal ? 0 : 1, across = 1 - along;
  const int32_t p0 = horizontal ? 2 : 0, p1 = horizontal ? 3 : 1;
  int32_t si = c->inst_stencil[i], sj = c->inst_stencil[j];
  HodoOutput out = {};
  int32_t rc = hg_bestimme_hodo_zweier_schabl_aus_liste(si, c->flip[i], c->angle[i], 1.0, 0.0,
                                                        0.0, sj, c->flip[j], c->angle[j], 0.0,
                                                        0.0, 0.0, 0.0, 0, &out, 0);
  if (rc != 0 || out.n < 1 || out.npolys[0] < 1 || !out.relative[0]) {
    hodo_output_free(&out);
    return rc == 99 ? 99 : 1;
  }
  /* the hodograph lies where j's stencil lies unmoved: j's reference point at the stencil's */
  const double off[2] = {c->pos_x[j] - stencil_table[sj].ref_x,
                         c->pos_y[j] - stencil_table[sj].ref_y};
  const double pos[2] = {c->pos_x[i], c->pos_y[i]};
  double at = pos[across] - off[across];
  int32_t nA = 0, nB = 0, nOn = 0;
  rc = line_inside(out.polys[0], out.counts[0], out.npolys[0], along, at + tol, &w->above, &nA,
                   &w->above_cap);
  if (rc == 0)
    rc = line_inside(out.polys[0], out.counts[0], out.npolys[0], along, at - tol, &w->below,
                     &nB, &w->below_cap);
  if (rc == 0)
    rc = line_inside(out.polys[0], out.counts[0], out.npolys[0], along, at, &w->on, &nOn,
                     &w->on_cap);
  hodo_output_free(&out);
  if (rc != 0) return rc;
  double o[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
  double weight = pair_weight(i, j) * fmax(fmin(b[p1], o[p1]) - fmax(b[p0], o[p0]), tol);
  double shift = off[along] - pos[along];
  /* the stretches inside both */
  for (int32_t qa = 0, qb = 0; qa < nA && qb < nB;) {
    double a0 = w->above[2 * qa], a1 = w->above[2 * qa + 1];
    double b0 = w->below[2 * qb], b1 = w->below[2 * qb + 1];
    double d0 = snap_to(w->on, 2 * nOn, fmax(a0, b0), 1e3 * tol) + shift;
    double d1 = snap_to(w->on, 2 * nOn, fmin(a1, b1), 1e3 * tol) + shift;
    if (d1 - d0 > 2.0 * tol && d1 - tol > lo && d0 + tol < hi) {
      if (line_room(&w->stretch, &w->stretch_cap, w->count + 1) != 0) return 99;
      w->stretch[w->count++] = LineStretch{d0, d1, weight};
    }
    if (a1 < b1) qa++; else qb++;
  }
  return 0;
}

/* The weighted depth of the displacement d in the stretches: per stretch that holds it the
   distance to its nearer end, times its weight. */
static double line_depth(const LineWork *w, double d) {
  double s = 0.0;
  for (int32_t k = 0; k < w->count; k++) {
    const LineStretch *t = &w->stretch[k];
    if (d > t->lo && d < t->hi) s += t->weight * fmin(d - t->lo, t->hi - d);
  }
  return s;
}

/* Adds d to the n places of aPlaces (room for SA_LINE_EXACT_TRIES) ordered by key, when it is
   among the lowest keys and not there yet. */
static void keep_lowest(double *aPlaces, double *aKeys, int32_t *pN, double d, double key) {
  for (int32_t k = 0; k < *pN; k++)
    if (aPlaces[k] == d) return;
  int32_t k = *pN < SA_LINE_EXACT_TRIES ? (*pN)++ : SA_LINE_EXACT_TRIES;
  if (k == SA_LINE_EXACT_TRIES) {
    if (!(key < aKeys[k - 1])) return;
    k--;
  }
  for (; k > 0 && key < aKeys[k - 1]; k--) {
    aPlaces[k] = aPlaces[k - 1];
    aKeys[k] = aKeys[k - 1];
  }
  aPlaces[k] = d;
  aKeys[k] = key;
}

/* 1 when stencil s has the outline its hodographs are made of (the request outline with its
   arcs replaced): then they measure what the cost measures. */
static int32_t has_hodograph_outline(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  return st->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] > 0 &&
         st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] &&
         st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0] &&
         st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0]->count >= 3;
}

/* The exact line move of instance i along the horizontal (or vertical) line through it, within
   the displacements [lo, hi]: each free instance whose box can meet i's on the line gives the
   stretches of the line inside their pair hodograph; where no stretch covers the line i
   overlaps nothing, and it moves to the nearest such place (from a place where it overlaps
   nothing already: to the nearer of the two where it touches a neighbour). Where every place is
   covered, the places where the weighted depth is lowest are the candidates (the depth is
   lowest at stretch ends). The candidates' weighted overlap is measured, and i goes to the best
   one when that is not above where it is (an even draw among equal ones). *pDelta gets the
   change. 0; 2 when a hodograph cannot be had or memory is short, and nothing moved. */
static int32_t search_line_exact(AnnealConfRec *c, int32_t i, int32_t horizontal, double lo,
                                 double hi, double *pDelta) {
  *pDelta = 0.0;
  double b[4];
  move_box(c, i, b);
  const int32_t a0 = horizontal ? 0 : 2, a1 = horizontal ? 1 : 3;
  const int32_t p0 = horizontal ? 2 : 0, p1 = horizontal ? 3 : 1;
  const double tol =
      1e-10 * fmax(1.0, (c->box_right - c->box_left) + (top_limit(c) - c->box_bottom));
  if (!has_hodograph_outline(c->inst_stencil[i])) return 2;
  LineWork w = {};
  for (int32_t j = 1; j <= c->n; j++) {
    if (j == i || !is_free(c, j) || c->vcount[j] == 0) continue;
    double o[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
    if (o[p1] <= b[p0] + tol || o[p0] >= b[p1] - tol) continue;  /* beside the line */
    if (o[a1] <= b[a0] + lo || o[a0] >= b[a1] + hi) continue;    /* out of reach */
    int32_t permitted = 0;
    is_overlap_partner(c->inst_stencil[i], c->inst_stencil[j], &permitted);
    if (permitted) continue;
    int32_t rc = has_hodograph_outline(c->inst_stencil[j]) ? 0 : 1;
    if (rc == 0) rc = pair_stretches(c, i, j, horizontal, b, lo, hi, tol, &w);
    if (rc != 0) {
      line_work_free(&w);
      return 2;
    }
  }
  /* by their start, the first double of the record */
  if (w.count > 1) qsort(w.stretch, (size_t)w.count, sizeof(LineStretch), compare_doubles_asc);
  s_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  s_move_count = 1;
  const double before = listed_weighted_overlap(c, s_moves, 1);
  /* The free places: the line within [lo, hi] outside the stretches, each taken in by tol,
     so that two stretches that meet up to rounding leave the place between them free. A free
     part runs from u to v between the stretch ends (the place between them when they
     overlap by less than 2 tol). */
  double places[SA_LINE_EXACT_TRIES], keys[SA_LINE_EXACT_TRIES];
  int32_t np = 0;
  double left = -1e99, right = 1e99, cur = lo;
  int32_t any_free = 0, cur_end = 0;  /* cur_end: cur is a stretch's end taken in by tol */
  for (int32_t k = 0; k <= w.count; k++) {
    double end = hi;
    int32_t end_stretch = 0;
    if (k < w.count && w.stretch[k].lo + tol < hi) {
      end = w.stretch[k].lo + tol;
      end_stretch = 1;
    }
    if (end >= cur && cur <= hi) {
      any_free = 1;
      double u = cur + (cur_end ? tol : 0.0), v = end - (end_stretch ? tol : 0.0);
      if (u > v) u = v = (cur + end) / 2.0;
      if (v < 0.0) {
        left = fmax(left, v);
      } else if (u > 0.0) {
        right = fmin(right, u);
      } else if (!(before > 0.0)) {
        /* free where it is: the places where it touches its neighbours along the line */
        if (u < 0.0) left = fmax(left, u);
        if (v > 0.0) right = fmin(right, v);
      }
      /* (free where it is while it overlaps: the hodographs and the measure disagree there) */
    }
    if (k < w.count && w.stretch[k].hi - tol > cur) {
      cur = w.stretch[k].hi - tol;
      cur_end = 1;
    }
  }
  if (left > -1e98) keep_lowest(places, keys, &np, left, -left);
  if (right < 1e98) keep_lowest(places, keys, &np, right, right);
  int32_t nfree = np;
  if (!any_free || before > 0.0) {
    double deep[SA_LINE_EXACT_TRIES], dkeys[SA_LINE_EXACT_TRIES];
    int32_t nd = 0;
    for (int32_t k = 0; k < w.count; k++) {
      double ends[2] = {w.stretch[k].lo, w.stretch[k].hi};
      for (int32_t e = 0; e < 2; e++)
        if (ends[e] >= lo && ends[e] <= hi && ends[e] != 0.0)
          keep_lowest(deep, dkeys, &nd, ends[e], line_depth(&w, ends[e]));
    }
    for (int32_t k = 0; k < nd && np < SA_LINE_EXACT_TRIES; k++)
      keep_lowest(places, keys, &np, deep[k], 1e99 * (double)(k + 1));
  }
  line_work_free(&w);
  double best_d = 0.0;
  best_line_place(c, i, horizontal, places, np, nfree, before, &best_d);
  move_along_line(c, i, horizontal, best_d, before, pDelta);
  return 0;
}

/* The line move of the overlap removal: the exact one over the pair hodographs where it
   measures what the cost measures, the sampled one on folded fabric and with a minimum
   distance (the cost then measures frames, the hodographs outlines) or when a hodograph cannot
   be had. */
static int32_t search_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double *pDelta) {
  *pDelta = 0.0;
  double lo = 0.0, hi = 0.0;
  if (line_range(c, i, horizontal, &lo, &hi) != 0) return 1;
  if (!layered() && s_min_distance <= 0.0 && c->fold_side[i] == -1 &&
      search_line_exact(c, i, horizontal, lo, hi, pDelta) == 0)
    return 0;
  return search_line_sampled(c, i, horizontal, pDelta);
}

int32_t sa_line_move(int32_t i, int32_t horizontal, int32_t exact, double *pDelta) {
  AnnealConfRec *c = &g_sa_conf;
  *pDelta = 0.0;
  if (i < 1 || i > c->n || !is_free(c, i) || c->vcount[i] == 0) return 1;
  return exact ? search_line(c, i, horizontal, pDelta) : search_line_sampled(c, i, horizontal, pDelta);
}

/* ---- pushes ---- */

/* The most pieces one push moves. */
#define SA_PUSH_LINKS 64

/* The displacement of instance k along its line that takes it just clear of instance j in
   the direction dir (-1 or +1): the end, on that side, of the run of stretches of their pair
   hodograph that holds where k is (the stretches of a concave pair can meet). 0 and *pD
   when the two overlap there; 1 when they do not or the hodograph cannot be had; 99 when
   memory is short. */
static int32_t pair_clearance(const AnnealConfRec *c, int32_t k, int32_t j, int32_t horizontal,
                              int32_t dir, double tol, LineWork *w, double *pD) {
  double b[4];
  move_box(c, k, b);
  w->count = 0;
  int32_t rc = pair_stretches(c, k, j, horizontal, b, -1e99, 1e99, tol, w);
  if (rc != 0) return rc;
  double d = 0.0;
  int32_t inside = 0;
  for (int32_t moved = 1; moved;) {
    moved = 0;
    for (int32_t q = 0; q < w->count; q++) {
      const LineStretch *t = &w->stretch[q];
      if (d > t->lo + tol && d < t->hi - tol) {
        d = dir < 0 ? t->lo : t->hi;
        inside = moved = 1;
      }
    }
  }
  if (!inside) return 1;
  *pD = d;
  return 0;
}

/* 1 when instance k may take part in a push along the line: free, with the outline its
   hodographs are made of, and for a vertical push free to move in y. */
static int32_t pushable(const AnnealConfRec *c, int32_t k, int32_t horizontal) {
  if (!is_free(c, k) || c->vcount[k] == 0 || c->fold_side[k] != -1) return 0;
  if (!has_hodograph_outline(c->inst_stencil[k])) return 0;
  return horizontal || stencil_table[c->inst_stencil[k]].surface_pos_mode != 1;
}

/* A push: instance i stays where it is, the piece j it overlaps (one of its partners drawn
   when j is 0) moves along the line just clear of it, away from i, and each piece the moved
   one then overlaps on its far side is pushed on in the same way, so that a row of touching
   pieces passes the push along to wherever it has room. This is the move a piece pressed
   into such a row needs: moved one at a time, the first piece of the row only trades its
   overlap for the next one's and is refused. The pushes, summed per piece and kept inside the
   box, are made as one move and kept when the weighted overlap of the moved pieces' pairs is
   not higher, else undone. 1 when it was made (*pDelta then the change), 0 when not; 99 when
   memory is short (nothing moved). */
static int32_t push_move(AnnealConfRec *c, int32_t i, int32_t horizontal, int32_t j,
                         double *pDelta) {
  *pDelta = 0.0;
  if (c->pair_count[i] < 1 || !pushable(c, i, horizontal)) return 0;
  if (j < 1) j = c->pair_partner[i][rand_uniform_int(0, c->pair_count[i] - 1)];
  if (j == i || j > c->n || !pushable(c, j, horizontal)) return 0;
  const int32_t a0 = horizontal ? 0 : 2, a1 = horizontal ? 1 : 3;
  const double tol =
      1e-10 * fmax(1.0, (c->box_right - c->box_left) + (top_limit(c) - c->box_bottom));
  double bi[4], bj[4];
  move_box(c, i, bi);
  move_box(c, j, bj);
  const int32_t dir = bj[a0] + bj[a1] < bi[a0] + bi[a1] ? -1 : 1;
  /* the pushes are worked out on the moved outlines, then undone and made as one move */
  MoveRec made[SA_PUSH_LINKS];
  int32_t queue[SA_PUSH_LINKS], pusher[SA_PUSH_LINKS];
  int32_t nmade = 0, head = 0, tail = 0, rc = 0;
  queue[tail] = j;
  pusher[tail++] = i;
  LineWork w = {};
  while (head < tail && nmade < SA_PUSH_LINKS) {
    int32_t k = queue[head], p = pusher[head++];
    double d = 0.0;
    rc = pair_clearance(c, k, p, horizontal, dir, tol, &w, &d);
    if (rc == 99) break;
    rc = 0;
    double lo = 0.0, hi = 0.0;
    line_range(c, k, horizontal, &lo, &hi);
    d = fmin(fmax(d, lo), hi);
    if (d == 0.0) continue;
    MoveRec m = {k, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
    apply_record(c, &m);
    made[nmade++] = m;
    /* the pieces whose boxes the moved one now meets beyond its centre are pushed next */
    double bk[4];
    move_box(c, k, bk);
    const double centre = bk[a0] + bk[a1];
    for (int32_t q = 1; q <= c->n && tail < SA_PUSH_LINKS; q++) {
      if (q == k || q == i || !is_free(c, q)) continue;
      double bq[4];
      move_box(c, q, bq);
      if (bq[0] >= bk[1] || bq[1] <= bk[0] || bq[2] >= bk[3] || bq[3] <= bk[2]) continue;
      if (dir < 0 ? bq[a0] + bq[a1] >= centre : bq[a0] + bq[a1] <= centre) continue;
      if (!pushable(c, q, horizontal)) continue;
      int32_t permitted = 0;
      is_overlap_partner(c->inst_stencil[k], c->inst_stencil[q], &permitted);
      if (permitted) continue;
      queue[tail] = q;
      pusher[tail++] = k;
    }
  }
  line_work_free(&w);
  for (int32_t r = nmade - 1; r >= 0; r--) {
    MoveRec m = made[r];
    m.dx = -m.dx;
    m.dy = -m.dy;
    apply_record(c, &m);
  }
  if (rc == 99) return 99;
  if (nmade == 0) return 0;
  int32_t count = 0;
  for (int32_t r = 0; r < nmade; r++) {
    int32_t q = 0;
    while (q < count && s_moves[q].instance != made[r].instance) q++;
    if (q == count) s_moves[count++] = MoveRec{made[r].instance, 0.0, 0.0, 0.0};
    s_moves[q].dx += made[r].dx;
    s_moves[q].dy += made[r].dy;
  }
  /* a piece pushed twice may have gone past the box's edge on the sum */
  for (int32_t q = 0; q < count; q++) {
    double lo = 0.0, hi = 0.0;
    line_range(c, s_moves[q].instance, horizontal, &lo, &hi);
    double *d = horizontal ? &s_moves[q].dx : &s_moves[q].dy;
    *d = fmin(fmax(*d, lo), hi);
  }
  return make_unless_worse(c, count, pDelta);
}

/* 1 when pushes apply to the configuration: the hodographs measure what the cost measures
   (no minimum distance, no folded fabric) and no pattern holds the pieces to its repeat. */
static int32_t pushes_apply(void) {
  return !layered() && s_min_distance <= 0.0 && !pattern_aligns_moves();
}

int32_t sa_push_instance(int32_t i, int32_t horizontal, int32_t partner, double *pDelta) {
  *pDelta = 0.0;
  AnnealConfRec *c = &g_sa_conf;
  if (i < 1 || i > c->n || !pushes_apply()) return 0;
  return push_move(c, i, horizontal, partner, pDelta);
}

int32_t sa_push_pass(void) {
  AnnealConfRec *c = &g_sa_conf;
  if (!pushes_apply()) return 0;
  int32_t made = 0;
  for (int32_t i = 1; i <= c->n; i++) {
    /* a few pushes per piece at most: each one clears one partner on the left */
    for (int32_t t = 0; t < 8 && c->pair_count[i] > 0; t++) {
      int32_t j = 0;
      for (int32_t q = 0; q < c->pair_count[i] && j == 0; q++) {
        int32_t p = c->pair_partner[i][q];
        if (c->min_x[p] + c->max_x[p] < c->min_x[i] + c->max_x[i]) j = p;
      }
      double delta = 0.0;
      if (j == 0 || push_move(c, i, 1, j, &delta) != 1) break;
      made++;
    }
  }
  return made;
}

/* A relocation takes the piece out and puts it back where it overlaps nothing: the places of
   its reference point inside the box that no pair hodograph of it against the other pieces
   holds (the free places), found among the vertices of the hodographs, the nearest points of
   their edges, their crossings with the box's fit rectangle and with each other. It tries its
   own angle and up to SA_RELOCATE_TURNS other allowed ones, classifies at most
   SA_RELOCATE_PLACES candidates of each kind per angle, and measures the overlap at
   SA_RELOCATE_CHECKS places at most. A point within 10^-SA_RELOCATE_PRECISION of a
   hodograph's boundary is a touching place. */
#define SA_RELOCATE_TURNS 8
#define SA_RELOCATE_PLACES 20000
#define SA_RELOCATE_CHECKS 6
#define SA_RELOCATE_PRECISION 8

/* One ring of the hodographs a relocation classifies places by: the outer boundary of a pair
   hodograph (the places where the piece overlaps the partner), followed by its holes (places
   inside it where the piece fits after all). */
typedef struct FitRing {
  const double *pts;
  int32_t n;
  int32_t partner;   /* the instance it was made against */
  int32_t holes;     /* of an outer ring: the hole rings right after it */
  double box[4];     /* min x, max x, min y, max y */
} FitRing;

/* A place of the reference point, its order key first (the squared distance the piece's box
   centre moves to get there, then x), so that compare_points sorts the nearest places
   first. */
typedef struct FitPlace {
  double key_x, key_y, x, y;
} FitPlace;

/* A place worth measuring: the turn it is at, its place and how much the hodographs say it
   overlaps (fit_depth; 0: free). */
typedef struct FitChoice {
  double turn, key_x, key_y, x, y, depth;
} FitChoice;

/* An edge of a ring for the crossing sweep, its smallest x first. */
typedef struct FitEdge {
  double x0, x1, y0, y1;
  int32_t ring, v;
} FitEdge;

static double plain_angle(double a) {
  a = fmod(a, SA_TWO_PI);
  if (a < 0.0) a += SA_TWO_PI;
  return a >= SA_TWO_PI - 1e-12 ? 0.0 : a;
}

/* The turns to the allowed angles of instance i other than its own, at most max: every angle
   of its stencil's interval list, none of a continuous range (each new angle would cost a
   hodograph of every pair). Returns their count. */
static int32_t allowed_turns(const AnnealConfRec *c, int32_t i, double *aTurns, int32_t max) {
  int32_t s = c->inst_stencil[i], count = 0;
  const IntervalList *L = &stencil_table[s].rot_intervals;
  for (int32_t q = 0; q < L->count && count < max; q++) {
    double lo = L->lower[q], hi = L->upper[q], step = L->step[q];
    if (!(step > 0.0) && hi > lo) continue;
    int32_t m = step > 0.0 ? (int32_t)floor((hi - lo) / step + 1e-9) + 1 : 1;
    for (int32_t k = 0; k < m && count < max; k++) {
      double d = fmod(lo + step * (double)k - c->angle[i], SA_TWO_PI);
      if (d > M_PI) d -= SA_TWO_PI;
      if (d <= -M_PI) d += SA_TWO_PI;
      int32_t seen = fabs(d) < 1e-9;
      for (int32_t t = 0; t < count && !seen; t++) seen = fabs(aTurns[t] - d) < 1e-9;
      if (!seen && angle_allowed(s, c->angle[i] + d)) aTurns[count++] = d;
    }
  }
  return count;
}

/* The rings of instance i turned by `turn` against every other free instance it may not
   overlap, in absolute coordinates, that reach the fit rectangle ifp: the pair hodographs the
   laying caches (into o), or, where one cannot be had, the rectangle of the places where the
   two boxes overlap (in aBoxes, 8 doubles per instance). *paRings is new (the caller frees
   it); *pCount gets the ring count. 0, or 99 when memory is short. */
static int32_t fit_rings(const AnnealConfRec *c, int32_t i, double turn, const double *off,
                         const double *ifp, double tol, HodoOutput *o, double *aBoxes,
                         FitRing **paRings, int32_t *pCount) {
  *paRings = NULL;
  *pCount = 0;
  HgRunValues rv = {};
  if (hg_run_values_hook) hg_run_values_hook(&rv);
  const int32_t si = c->inst_stencil[i];
  const double angle = plain_angle(c->angle[i] + turn);
  int32_t total = 0;
  int32_t *entry = (int32_t *)ne_malloc(((size_t)c->n + 1) * sizeof(int32_t));
  if (entry == NULL) return 99;
  for (int32_t j = 1; j <= c->n; j++) {
    entry[j] = -2;  /* no ring */
    if (j == i || !is_free(c, j) || c->vcount[j] == 0) continue;
    int32_t permitted = 0;
    is_overlap_partner(si, c->inst_stencil[j], &permitted);
    if (permitted) continue;
    int32_t e = o->n, sj = c->inst_stencil[j];
    int32_t rc = hg_bestimme_hodo_zweier_schabl_aus_liste(
        si, c->flip[i], angle, 1.0, 0.0, 0.0, sj, c->flip[j], plain_angle(c->angle[j]), 0.0, 0.0,
        rv.distance_x, rv.distance_y, 0, o, 0);
    if (rc == 0 && o->n == e + 1 && o->npolys[e] >= 1 && o->counts[e][0] >= 3) {
      entry[j] = e;
      /* the hodograph comes in the partner's own coordinates, its reference point where the
         stencil has it */
      double dx = c->pos_x[j] - stencil_table[sj].ref_x;
      double dy = c->pos_y[j] - stencil_table[sj].ref_y;
      for (int32_t p = 0; p < o->npolys[e]; p++)
        translate_polygon(o->polys[e][p], o->counts[e][p], dx, dy);
      total += o->npolys[e];
    } else {
      double b[4], *r = &aBoxes[8 * (size_t)j];
      move_box(c, j, b);
      double x0 = b[0] - off[1], x1 = b[1] - off[0], y0 = b[2] - off[3], y1 = b[3] - off[2];
      double q[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
      memcpy(r, q, sizeof q);
      entry[j] = -1;
      total++;
    }
  }
  FitRing *a = (FitRing *)ne_malloc(((size_t)total + 1) * sizeof(FitRing));
  if (a == NULL) {
    ne_free(entry);
    return 99;
  }
  int32_t n = 0;
  for (int32_t j = 1; j <= c->n; j++) {
    if (entry[j] == -2) continue;
    int32_t e = entry[j], polys = e >= 0 ? o->npolys[e] : 1;
    int32_t outer = n;
    for (int32_t p = 0; p < polys; p++) {
      FitRing *r = &a[n];
      r->pts = e >= 0 ? o->polys[e][p] : &aBoxes[8 * (size_t)j];
      r->n = e >= 0 ? o->counts[e][p] : 4;
      r->partner = j;
      r->holes = 0;
      if (r->n < 3) {
        if (p == 0) break;
        continue;
      }
      r->box[0] = r->box[2] = 1e99;
      r->box[1] = r->box[3] = -1e99;
      for (int32_t v = 0; v < r->n; v++) {
        r->box[0] = fmin(r->box[0], r->pts[2 * v]);
        r->box[1] = fmax(r->box[1], r->pts[2 * v]);
        r->box[2] = fmin(r->box[2], r->pts[2 * v + 1]);
        r->box[3] = fmax(r->box[3], r->pts[2 * v + 1]);
      }
      if (p == 0) {
        /* a hodograph that does not reach the fit rectangle forbids none of its places */
        if (r->box[1] < ifp[0] - tol || r->box[0] > ifp[1] + tol || r->box[3] < ifp[2] - tol ||
            r->box[2] > ifp[3] + tol)
          break;
        n++;
      } else {
        a[outer].holes++;
        n++;
      }
    }
  }
  ne_free(entry);
  *paRings = a;
  *pCount = n;
  return 0;
}

/* How much instance i overlaps at the place (x, y) as the hodographs tell: over the partners
   whose hodograph holds it beyond the tolerance and none of whose holes holds it, the sum of
   the pair weight times how deep the place lies in the hodograph (its distance from the
   nearest boundary, which grows with the overlap); the sum stops growing once it passes
   limit. 0: a free place. */
static double fit_depth(int32_t i, const FitRing *aRings, int32_t count, double x, double y,
                        double tol, double limit) {
  double depth = 0.0;
  for (int32_t k = 0; k < count; k += 1 + aRings[k].holes) {
    const FitRing *r = &aRings[k];
    if (x <= r->box[0] + tol || x >= r->box[1] - tol || y <= r->box[2] + tol ||
        y >= r->box[3] - tol)
      continue;
    /* the inside and the distance to the outline in one pass: nearly every place classified
       lies inside some hodograph, and the two apart took most of a relocation's time */
    int32_t off_boundary = 1;
    double deep = 1e99;
    if (point_in_polygon_distance(x, y, r->pts, r->n, SA_RELOCATE_PRECISION, &off_boundary,
                                  &deep) == 0 ||
        off_boundary == 0)
      continue;
    int32_t in_hole = 0;
    for (int32_t h = 1; h <= r->holes && !in_hole; h++) {
      const FitRing *q = &r[h];
      if (x < q->box[0] - tol || x > q->box[1] + tol || y < q->box[2] - tol || y > q->box[3] + tol)
        continue;
      in_hole = point_in_polygon(x, y, q->pts, q->n, SA_RELOCATE_PRECISION, NULL) != 0;
    }
    if (in_hole) continue;
    for (int32_t h = 1; h <= r->holes; h++) {
      double d = 1e99;
      point_polygon_distance(x, y, r[h].pts, r[h].n, 0, &d, NULL, NULL, NULL);
      deep = fmin(deep, d);
    }
    depth += pair_weight(i, r->partner) * deep;
    if (depth > limit) break;
  }
  return depth;
}

/* Appends the place (x, y) when it lies in the fit rectangle (up to the tolerance, and then
   moved into it), unless the array is full. */
static void fit_add(FitPlace *a, int32_t *pn, double x, double y, const double *ifp,
                    const double *from, double tol) {
  if (*pn >= SA_RELOCATE_PLACES) return;
  if (!(x >= ifp[0] - tol && x <= ifp[1] + tol && y >= ifp[2] - tol && y <= ifp[3] + tol)) return;
  x = fmin(fmax(x, ifp[0]), ifp[1]);
  y = fmin(fmax(y, ifp[2]), ifp[3]);
  double dx = x - from[0], dy = y - from[1];
  a[(*pn)++] = FitPlace{dx * dx + dy * dy, x, x, y};
}

/* The candidates that need no crossing of two hodographs: the corners of the fit rectangle,
   the vertices of the rings, the nearest point of each ring edge to the place `from` the piece
   leaves (where a slight overlap ends by the shortest move), and the crossings of the edges
   with the rectangle's sides. */
static void fit_vertex_places(const FitRing *aRings, int32_t count, const double *ifp,
                              const double *from, double tol, FitPlace *a, int32_t *pn) {
  *pn = 0;
  for (int32_t k = 0; k < 4; k++) fit_add(a, pn, ifp[k & 1], ifp[2 + (k >> 1)], ifp, from, tol);
  for (int32_t k = 0; k < count; k++) {
    const FitRing *r = &aRings[k];
    for (int32_t v = 0; v < r->n; v++) {
      const double *p = &r->pts[2 * v], *q = &r->pts[2 * ((v + 1) % r->n)];
      fit_add(a, pn, p[0], p[1], ifp, from, tol);
      double foot[2];
      int32_t code = 0;
      if (p[0] != q[0] || p[1] != q[1]) {
        point_segment_distance2(from[0], from[1], p[0], p[1], q[0], q[1], &code, foot);
        if (code == 0) fit_add(a, pn, foot[0], foot[1], ifp, from, tol);
      }
      for (int32_t side = 0; side < 4; side++) {
        int32_t ax = side < 2 ? 0 : 1;  /* the coordinate the side fixes */
        double at = ifp[side], u = p[ax], w = q[ax];
        if ((u - at) * (w - at) >= 0.0 || u == w) continue;
        double t = (at - u) / (w - u);
        double other = p[1 - ax] + t * (q[1 - ax] - p[1 - ax]);
        if (ax == 0) fit_add(a, pn, at, other, ifp, from, tol);
        else fit_add(a, pn, other, at, ifp, from, tol);
      }
    }
  }
}

/* The crossings of ring edges of different partners inside the fit rectangle, by a sweep over
   the edges sorted by their smallest x. 0, or 99 when memory is short. */
static int32_t fit_crossing_places(const FitRing *aRings, int32_t count, const double *ifp,
                                   const double *from, double tol, FitPlace *a, int32_t *pn) {
  *pn = 0;
  int32_t edges = 0;
  for (int32_t k = 0; k < count; k++) edges += aRings[k].n;
  FitEdge *e = (FitEdge *)ne_malloc(((size_t)edges + 1) * sizeof(FitEdge));
  if (e == NULL) return 99;
  int32_t m = 0;
  for (int32_t k = 0; k < count; k++) {
    const FitRing *r = &aRings[k];
    for (int32_t v = 0; v < r->n; v++) {
      const double *p = &r->pts[2 * v], *q = &r->pts[2 * ((v + 1) % r->n)];
      FitEdge f = {fmin(p[0], q[0]), fmax(p[0], q[0]), fmin(p[1], q[1]), fmax(p[1], q[1]), k, v};
      if (f.x1 < ifp[0] - tol || f.x0 > ifp[1] + tol || f.y1 < ifp[2] - tol || f.y0 > ifp[3] + tol)
        continue;
      e[m++] = f;
    }
  }
  qsort(e, (size_t)m, sizeof(FitEdge), compare_doubles_asc);
  for (int32_t s = 0; s < m && *pn < SA_RELOCATE_PLACES; s++) {
    const FitRing *rs = &aRings[e[s].ring];
    const double *p1 = &rs->pts[2 * e[s].v], *p2 = &rs->pts[2 * ((e[s].v + 1) % rs->n)];
    for (int32_t t = s + 1; t < m && e[t].x0 <= e[s].x1 && *pn < SA_RELOCATE_PLACES; t++) {
      const FitRing *rt = &aRings[e[t].ring];
      if (rt->partner == rs->partner || e[t].y0 > e[s].y1 || e[t].y1 < e[s].y0) continue;
      const double *q1 = &rt->pts[2 * e[t].v], *q2 = &rt->pts[2 * ((e[t].v + 1) % rt->n)];
      double at[2];
      int32_t result = 0;
      segment_intersection(p1[0], p1[1], p2[0], p2[1], q1[0], q1[1], q2[0], q2[1], at, &result,
                           NULL, 12, 12);
      if (result == 1 || result == 2) fit_add(a, pn, at[0], at[1], ifp, from, tol);
    }
  }
  ne_free(e);
  return 0;
}

/* Keeps the place among the SA_RELOCATE_CHECKS lowest of aLow (*pLow of them), by depth. */
static void keep_low(FitChoice *aLow, int32_t *pLow, const FitChoice *pChoice) {
  if (*pLow == SA_RELOCATE_CHECKS && !(pChoice->depth < aLow[SA_RELOCATE_CHECKS - 1].depth))
    return;
  int32_t k = *pLow < SA_RELOCATE_CHECKS ? (*pLow)++ : SA_RELOCATE_CHECKS - 1;
  for (; k > 0 && pChoice->depth < aLow[k - 1].depth; k--) aLow[k] = aLow[k - 1];
  aLow[k] = *pChoice;
}

/* Classifies the places of the array nearest first: 1 and the first free one in *pFree, else
   0; every place classified is offered to the lowest ones. */
static int32_t fit_scan(int32_t i, const FitRing *aRings, int32_t count, FitPlace *a, int32_t n,
                        double turn, double tol, FitChoice *pFree, FitChoice *aLow,
                        int32_t *pLow) {
  qsort(a, (size_t)n, sizeof(FitPlace), compare_points);
  for (int32_t k = 0; k < n; k++) {
    double limit = *pLow == SA_RELOCATE_CHECKS ? aLow[SA_RELOCATE_CHECKS - 1].depth : 1e99;
    double depth = fit_depth(i, aRings, count, a[k].x, a[k].y, tol, limit);
    FitChoice f = {turn, a[k].key_x, a[k].key_y, a[k].x, a[k].y, depth};
    if (depth == 0.0) {
      *pFree = f;
      return 1;
    }
    keep_low(aLow, pLow, &f);
  }
  return 0;
}

/* The free place of instance i turned by `turn` nearest to where it is (1, in *pFree), else 0;
   the places it classified are offered to the lowest ones. 99 when memory is short. */
static int32_t fit_turn(const AnnealConfRec *c, int32_t i, double turn, FitPlace *aPlaces,
                        double *aBoxes, FitChoice *pFree, FitChoice *aLow, int32_t *pLow) {
  double b[4];
  turned_box(c, i, turn, b);
  const double off[4] = {b[0] - c->pos_x[i], b[1] - c->pos_x[i], b[2] - c->pos_y[i],
                         b[3] - c->pos_y[i]};
  const double ifp[4] = {c->box_left - off[0], c->box_right - off[1], c->box_bottom - off[2],
                         top_limit(c) - off[3]};
  if (ifp[1] < ifp[0] || ifp[3] < ifp[2]) return 0;
  const double tol = pow(10.0, -SA_RELOCATE_PRECISION);
  /* distances are those of the box centres: `from` is the reference point at which the
     turned piece's box has the centre the piece's box has now */
  double now[4];
  move_box(c, i, now);
  const double from[2] = {(now[0] + now[1] - off[0] - off[1]) / 2.0,
                          (now[2] + now[3] - off[2] - off[3]) / 2.0};
  HodoOutput o = {};
  FitRing *aRings = NULL;
  int32_t count = 0, n = 0, found = 0;
  int32_t rc = fit_rings(c, i, turn, off, ifp, tol, &o, aBoxes, &aRings, &count);
  if (rc == 0) {
    fit_vertex_places(aRings, count, ifp, from, tol, aPlaces, &n);
    found = fit_scan(i, aRings, count, aPlaces, n, turn, tol, pFree, aLow, pLow);
  }
  if (rc == 0 && !found) {
    rc = fit_crossing_places(aRings, count, ifp, from, tol, aPlaces, &n);
    if (rc == 0) found = fit_scan(i, aRings, count, aPlaces, n, turn, tol, pFree, aLow, pLow);
  }
  ne_free(aRings);
  hodo_output_free(&o);
  return rc != 0 ? 99 : found;
}

/* Takes instance i out and puts it back at the place nearest to where it is, at its angle or
   another allowed one, where the pair hodographs say it overlaps no other free instance: a
   slight overlap ends by the shortest move, and a piece of the ragged end that fits nowhere
   near lands in a hole; where no such place exists, at the place
   among the arrangement's vertices and crossings where the hodographs say it overlaps least.
   A place is taken when the weighted overlap of its pairs measured there is lower than where
   it is; *pDelta gets the change. 1 when no place is lower. Only for pieces free to move in
   y. */
static int32_t relocate(AnnealConfRec *c, int32_t i, double *pDelta) {
  *pDelta = 0.0;
  s_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  s_move_count = 1;
  double before = listed_weighted_overlap(c, s_moves, 1);
  if (!(before > 0.0)) return 1;  /* nothing lower than no overlap */
  double turns[SA_RELOCATE_TURNS + 1] = {0.0};
  int32_t nturns = 1 + allowed_turns(c, i, turns + 1, SA_RELOCATE_TURNS);
  FitPlace *aPlaces = (FitPlace *)ne_malloc(SA_RELOCATE_PLACES * sizeof(FitPlace));
  double *aBoxes = (double *)ne_malloc(8 * ((size_t)c->n + 1) * sizeof(double));
  if (aPlaces == NULL || aBoxes == NULL) {
    ne_free(aPlaces);
    ne_free(aBoxes);
    return 1;
  }
  FitChoice aFree[SA_RELOCATE_TURNS + 1], aLow[SA_RELOCATE_CHECKS];
  int32_t nfree = 0, nlow = 0;
  for (int32_t t = 0; t < nturns; t++) {
    FitChoice f = {};
    int32_t rc = fit_turn(c, i, turns[t], aPlaces, aBoxes, &f, aLow, &nlow);
    if (rc == 99) break;
    if (rc == 1) {
      int32_t k = nfree++;
      for (; k > 0 && compare_points(&f.key_x, &aFree[k - 1].key_x) < 0; k--)
        aFree[k] = aFree[k - 1];
      aFree[k] = f;
    }
  }
  ne_free(aPlaces);
  ne_free(aBoxes);
  /* the free places nearest first, then the least overlapping ones */
  MoveRec best = {i, 0.0, 0.0, 0.0};
  double best_delta = 0.0;
  for (int32_t k = 0; k < nfree + nlow && k < SA_RELOCATE_CHECKS; k++) {
    const FitChoice *f = k < nfree ? &aFree[k] : &aLow[k - nfree];
    MoveRec m = {i, f->x - c->pos_x[i], f->y - c->pos_y[i], f->turn};
    s_moves[0] = m;
    s_move_count = 1;
    make_listed_moves(c, &g_sa);
    double after = listed_weighted_overlap(c, s_moves, 1);
    sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    if (after - before < best_delta - 1e-12 * fabs(before)) {
      best_delta = after - before;
      best = m;
    }
    if (after <= 0.0) break;
  }
  if (!(best_delta < 0.0)) return 1;
  s_moves[0] = best;
  s_move_count = 1;
  make_listed_moves(c, &g_sa);
  *pDelta = listed_weighted_overlap(c, s_moves, 1) - before;
  return 0;
}

int32_t sa_relocate_instance(int32_t i, double *pDelta) {
  *pDelta = 0.0;
  AnnealConfRec *c = &g_sa_conf;
  if (i < 1 || i > c->n || !is_free(c, i) || c->vcount[i] == 0) return 1;
  /* as in the overlap removal: only a piece free to move in y and bound to no partner */
  const StencilRec *st = &stencil_table[c->inst_stencil[i]];
  if (layered() || st->surface_pos_mode == 1 || has_partners(c->inst_stencil[i])) return 1;
  return relocate(c, i, pDelta);
}

/* A shift (u below 0.8), a turn (below 0.93) or an exchange of instance i, made when it
   does not raise the weighted overlap of the moved pieces' pairs, else undone; 1 when it was
   made, *pDelta then the change. */
static int32_t drawn_move(AnnealConfRec *c, int32_t i, double u, double *pDelta) {
  int32_t count = 1, rc;
  if (u < 0.8) rc = draw_shift(c, i, &s_moves[0]);
  else if (u < 0.93) rc = draw_turn(c, i, &s_moves[0]);
  else { rc = draw_swap(c, i, s_moves); count = 2; }
  if (rc != 0) return 0;
  count = append_rotation_partners(c, s_moves, count);
  if (pattern_aligns_moves()) {
    align_moves_to_pattern(c, s_moves, count);
    if (!moves_inside_box(c, s_moves, count)) return 0;
  }
  return make_unless_worse(c, count, pDelta);
}

/* The share of the overlap removal's steps that push a row of pieces, where pushes apply;
   the other moves keep their proportions in the rest. */
#define SA_PUSH_SHARE 0.25

int32_t sa_remove_overlaps(int64_t idle_limit, int64_t deadline_ms) {
  AnnealConfRec *c = &g_sa_conf;
  size_t m = (size_t)c->n + 1;
  if (s_pair_weight_n != c->n) {
    ne_free(s_pair_weight);
    s_pair_weight = (double *)ne_malloc(m * m * sizeof(double));
    s_pair_weight_n = s_pair_weight ? c->n : 0;
  }
  /* without room for the weights the moves descend on the plain overlap */
  if (s_pair_weight)
    for (size_t k = 0; k < m * m; k++) s_pair_weight[k] = 1.0;
  double best = g_sa.overlap;
  int64_t idle = 0, stuck = 0;
  /* steps without a lower weighted overlap after which the weights rise */
  const int64_t stuck_limit = (int64_t)c->n + 10;
  double weighted_low = 1e99, weighted = 0.0;
  const int32_t pushes = pushes_apply();
  for (int64_t step = 1;; step++) {
    if (step % 50 == 0) {
      int64_t now = 0;
      if (process_time_ms(&now) == 0 && now >= deadline_ms) return 2;
      if (manual_interrupt_callback != NULL && manual_interrupt_callback()) return 2;
    }
    int32_t overlapping = 0;
    int32_t i = draw_overlapping_instance(c, &overlapping);
    if (overlapping == 0) return 0;
    if (i == 0 || ++idle > idle_limit) return 1;
    int32_t raised = 0;
    if (++stuck > stuck_limit && s_pair_weight) {
      raise_pair_weights(c);
      stuck = 0;
      weighted_low = 1e99;
      raised = 1;
    }
    double u = rand_unit(), delta = 0.0;
    /* a vertical line search could cross the fold or leave a reference line */
    int32_t free_y = !layered() && stencil_table[c->inst_stencil[i]].surface_pos_mode != 1;
    int32_t moved;
    /* The step after the weights rose relocates its piece (where it is free to move in y and
       bound to no partner): where the moves are stuck, the piece goes to the place nearest to
       it where it overlaps nothing, or to the one of least weighted overlap, which neither
       its lines nor a push may reach. Pieces jammed in rows that run to the start of the
       strip come free so. A relocation classifies thousands of places on every hodograph of
       the piece and costs about forty other moves, so it is not drawn at random (in one step
       of ten it took four fifths of the time, and the tries of a large marker ran out of time
       before their overlaps were gone); the weights rise at most once in n + 10 steps.
       Where pushes apply they take a quarter of the other steps (along x two in three); of
       the rest line moves along x take four draws in ten, along y two. */
    if (raised && sa_relocate_instance(i, &delta) == 0)
      moved = 1;
    else if (pushes && rand_unit() < SA_PUSH_SHARE)
      moved = push_move(c, i, !free_y || rand_unit() < 2.0 / 3.0, 0, &delta) == 1;
    else if (u < 0.6 && (u < 0.3 || u >= 0.5 || free_y))
      moved = search_line(c, i, u < 0.3 || u >= 0.5, &delta) == 0;
    else
      moved = drawn_move(c, i, u, &delta);
    if (!moved) continue;
    g_sa.prev_cost = g_sa.cost;
    g_sa.prev_overlap = g_sa.overlap;
    weighted += delta;
    if (weighted < weighted_low - 1e-9 * fabs(weighted_low)) {
      weighted_low = weighted;
      stuck = 0;
    }
    if (g_sa.overlap < best * (1.0 - 1e-9)) {
      best = g_sa.overlap;
      idle = 0;
    }
  }
}

static void sa_free_pair_weights(void) {
  ne_free(s_pair_weight);
  s_pair_weight = NULL;
  s_pair_weight_n = 0;
}
