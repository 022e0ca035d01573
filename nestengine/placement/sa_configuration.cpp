/*
 * sa_configuration.cpp: the annealing's configuration of instances and its run state: the
 * statistics slots, the instance arrays (allocation, flags, boxes, outlines and the frames
 * of a minimum distance), the move list and the saved cost state a move restores, the
 * fold-back of instances on folded fabric, and the start of an annealing run (sa_init_run).
 *
 * Owns g_sa_conf, g_sa, g_sa_kinds, g_sa_margin and the state shared with the other files of
 * the annealing (sa_anneal_internal.h).
 */
#include "nestengine/placement/sa_anneal_internal.h"

AnnealConfRec g_sa_conf = {};
AnnealState g_sa = {};
MoveKindRec *g_sa_kinds = NULL;
int32_t g_sa_kind_count = 0;
double g_sa_margin = 0.0;

int32_t g_sa_timer_taken = 0;     /* 1 once the annealing holds a timer slot */
int32_t g_sa_last_kind = 0;       /* kind of the last drawn move, for the reward */
MoveRec *g_sa_moves = NULL;       /* the move list (room for every instance) */
int32_t g_sa_move_count = 0;
double g_sa_saved_cost, g_sa_saved_overlap, g_sa_saved_length;
int32_t *g_sa_saved_pair_count = NULL;
int32_t **g_sa_saved_partner = NULL;
double **g_sa_saved_overlap_list = NULL;
static int32_t s_state_initialised = 0;
/* A move saves a pair list when it first changes it, not every list at every move: it changes
   only the lists of the pieces it moves and of their partners before and after, and copying
   every list of a large marker at every move took a fifth of the overlap removal's time. An
   instance whose mark is the current stamp has its list saved; g_sa_touched names them for the
   restore. */
uint32_t *g_sa_saved_mark = NULL;
uint32_t g_sa_save_stamp = 0;
int32_t *g_sa_touched = NULL;
int32_t g_sa_touched_count = 0;
int32_t g_sa_saving = 0;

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

/* Per instance the room of its pair lists and of their saved copies (all five the same): they
   start with a few places and grow as pairs come, since a piece overlaps a few neighbours, and
   room for every instance in every list made the annealing's memory grow with the square of
   the pieces. */
#define SA_PAIR_ROOM_START 8
static int32_t *s_pair_room = NULL;

int32_t sa_pair_room(AnnealConfRec *c, int32_t i, int32_t need) {
  if (need <= s_pair_room[i]) return 0;
  int32_t room = s_pair_room[i];
  while (room < need) room = room < c->n / 2 ? 2 * room : c->n + 1;
  int32_t *p1 = (int32_t *)ne_realloc(c->pair_partner[i], (size_t)room * sizeof(int32_t));
  if (p1) c->pair_partner[i] = p1;
  double *p2 = p1 ? (double *)ne_realloc(c->pair_overlap[i], (size_t)room * sizeof(double)) : NULL;
  if (p2) c->pair_overlap[i] = p2;
  double *p3 = p2 ? (double *)ne_realloc(c->pair_weighted[i], (size_t)room * sizeof(double)) : NULL;
  if (p3) c->pair_weighted[i] = p3;
  int32_t *p4 = p3 ? (int32_t *)ne_realloc(g_sa_saved_partner[i], (size_t)room * sizeof(int32_t)) : NULL;
  if (p4) g_sa_saved_partner[i] = p4;
  double *p5 =
      p4 ? (double *)ne_realloc(g_sa_saved_overlap_list[i], (size_t)room * sizeof(double)) : NULL;
  if (p5) g_sa_saved_overlap_list[i] = p5;
  if (!p5) return 99; /* the lists keep their room: each grown one has more, never less */
  s_pair_room[i] = room;
  return 0;
}

static void free_saved_pairs(int32_t n) {
  if (g_sa_saved_partner)
    for (int32_t i = 0; i <= n; i++) ne_free(g_sa_saved_partner[i]);
  if (g_sa_saved_overlap_list)
    for (int32_t i = 0; i <= n; i++) ne_free(g_sa_saved_overlap_list[i]);
  ne_free(g_sa_saved_partner);
  ne_free(g_sa_saved_overlap_list);
  ne_free(g_sa_saved_pair_count);
  ne_free(g_sa_saved_mark);
  ne_free(g_sa_touched);
  g_sa_saved_mark = NULL;
  g_sa_touched = NULL;
  g_sa_touched_count = 0;
  g_sa_saving = 0;
  g_sa_saved_partner = NULL;
  g_sa_saved_overlap_list = NULL;
  g_sa_saved_pair_count = NULL;
  ne_free(s_pair_room);
  s_pair_room = NULL;
}

void sa_free_configuration(AnnealConfRec *c) {
  sa_box_index_reset();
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
  ne_free(g_sa_moves);
  g_sa_moves = NULL;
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
  g_sa_saved_pair_count = (int32_t *)ne_calloc(m, sizeof(int32_t));
  g_sa_saved_partner = (int32_t **)ne_calloc(m, sizeof(int32_t *));
  g_sa_saved_overlap_list = (double **)ne_calloc(m, sizeof(double *));
  g_sa_saved_mark = (uint32_t *)ne_calloc(m, sizeof(uint32_t));
  g_sa_touched = (int32_t *)ne_calloc(m, sizeof(int32_t));
  g_sa_touched_count = 0;
  g_sa_saving = 0;
  g_sa_moves = (MoveRec *)ne_calloc(m + 1, sizeof(MoveRec));
  if (!c->inst_stencil || !c->flags || !c->pair_partner || !c->pair_overlap || !c->pair_weighted ||
      !c->pair_count || !c->min_x || !c->max_x || !c->min_y || !c->max_y || !c->outline ||
      !c->vcount || !c->area || !c->pos_x || !c->pos_y || !c->flip || !c->angle || !c->dl_role ||
      !c->frame || !c->frame_count || !c->frame_area || !c->fmin_x || !c->fmax_x || !c->fmin_y ||
      !c->fmax_y || !c->fold_side || !c->saved_outline || !c->saved_vcount || !c->saved_area ||
      !c->smin_x || !c->smax_x || !c->smin_y || !c->smax_y || !c->stencil_instances || !g_sa_saved_pair_count || !g_sa_saved_partner || !g_sa_saved_overlap_list ||
      !g_sa_saved_mark || !g_sa_touched || !g_sa_moves)
    return 99;
  for (int32_t i = 0; i <= n; i++) c->fold_side[i] = -1;
  s_pair_room = (int32_t *)ne_calloc(m, sizeof(int32_t));
  if (!s_pair_room) return 99;
  for (int32_t i = 1; i <= n; i++) {
    size_t cap = (size_t)(n + 1 < SA_PAIR_ROOM_START ? n + 1 : SA_PAIR_ROOM_START);
    s_pair_room[i] = (int32_t)cap;
    c->pair_partner[i] = (int32_t *)ne_calloc(cap, sizeof(int32_t));
    c->pair_overlap[i] = (double *)ne_calloc(cap, sizeof(double));
    c->pair_weighted[i] = (double *)ne_calloc(cap, sizeof(double));
    g_sa_saved_partner[i] = (int32_t *)ne_calloc(cap, sizeof(int32_t));
    g_sa_saved_overlap_list[i] = (double *)ne_calloc(cap, sizeof(double));
    if (!c->pair_partner[i] || !c->pair_overlap[i] || !c->pair_weighted[i] || !g_sa_saved_partner[i] ||
        !g_sa_saved_overlap_list[i])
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
  sa_box_index_moved(c, i);
  return 0;
}

void sa_frame_box(AnnealConfRec *c, int32_t i) {
  c->fmin_x[i] = c->fmin_y[i] = 1e99;
  c->fmax_x[i] = c->fmax_y[i] = -1e99;
  const double *p = c->frame[i];
  for (int32_t k = 0; p && k < c->frame_count[i]; k++) {
    c->fmin_x[i] = fmin(c->fmin_x[i], p[2 * k]);
    c->fmax_x[i] = fmax(c->fmax_x[i], p[2 * k]);
    c->fmin_y[i] = fmin(c->fmin_y[i], p[2 * k + 1]);
    c->fmax_y[i] = fmax(c->fmax_y[i], p[2 * k + 1]);
  }
  sa_box_index_moved(c, i);
}

/* The minimum distance the run keeps between pieces (the legality test's); 0: none. */
double g_sa_min_distance = 0.0;
/* 1 while a run on folded fabric anneals on half the surface width. */
static int32_t s_width_halved = 0;

/* The frame an instance keeps its distance with: the stencil's fine frame outline, built from
   the stencil's working outline at half the distance; null without one. */
static const StencilOutlineRec *frame_outline(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  if (g_sa_min_distance <= 0.0 || st->outline_counts[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER] < 1 ||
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
  if (g_sa_min_distance <= 0.0 || stencil_count < 1) return;
  if (stencil_table[1].outline_counts[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER] > 0) return;
  /* The frame builder widens by half the run's stencil spacing: for the annealing that is the
     distance the legality test will demand. */
  double spacing = run_geometry[RUN_STENCIL_SPACING];
  run_geometry[RUN_STENCIL_SPACING] = g_sa_min_distance;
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
    sa_frame_box(c, i);
  }
  for (int32_t i = first; i <= last; i++)
    if (sa_folds_at(c, i) && sa_fold_back_instance(c, i) != 0) return 99;
  return 0;
}

/* ---- folded fabric ---- */

int32_t sa_layered(void) { return layer_type == 1 || layer_type == 2; }

int32_t sa_folds_at(const AnnealConfRec *c, int32_t i) {
  return sa_layered() && c->vcount[i] > 0 && c->fold_side[i] == -1 && c->max_y[i] > g_sa.width + 1e-6;
}

void sa_move_box(const AnnealConfRec *c, int32_t i, double *b) {
  int32_t f = c->fold_side[i] != -1;
  b[0] = f ? c->smin_x[i] : c->min_x[i];
  b[1] = f ? c->smax_x[i] : c->max_x[i];
  b[2] = f ? c->smin_y[i] : c->min_y[i];
  b[3] = f ? c->smax_y[i] : c->max_y[i];
}

double sa_top_limit(const AnnealConfRec *c) {
  return sa_layered() ? 2.0 * c->box_top - c->box_bottom : c->box_top;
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

void sa_unfold_instance(AnnealConfRec *c, int32_t i) {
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
  if (g_sa_timer_taken) timer_stop(g_sa.timer);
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
  g_sa_min_distance = legality_min_distance();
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
  if (!g_sa_timer_taken) {
    if (timer_start(TIMER_SOURCE_PROCESS, &g_sa.timer) == 0) g_sa_timer_taken = 1;
  } else {
    timer_restart(g_sa.timer);
  }
  return 0;
}
