/*
 * sa_moves.cpp: the annealing's random moves: the table of move kinds and its adaptation,
 * drawing a translation, exchange or rotation with the partners that turn with it, the checks
 * of a drawn move (angles, box, fold, pattern alignment), and making and undoing a move.
 *
 * Owns the move kinds and sa_do_move; the move list is the configuration's.
 */
#include "nestengine/placement/sa_anneal_internal.h"

/* ---- moves ---- */

static int32_t kinds_resize(int32_t count) {
  // One entry more than count is allocated, for the closing entry whose lower is 1.0. g_sa_kinds
  // is replaced after the allocation has succeeded, so on the return of 99 it still points to the
  // old table.
  MoveKindRec *p = (MoveKindRec *)ne_realloc(g_sa_kinds, ((size_t)count + 1) * sizeof(MoveKindRec));
  if (p == NULL) return 99;
  g_sa_kinds = p;
  return 0;
}

// Gives every kind the same share of the unit interval and forgets its record. A kind owns the
// stretch from its own lower to the next entry's lower: with 4 kinds the bounds are 0, 0.25, 0.5,
// 0.75 and the closing 1.0.
static void kinds_equal(void) {
  for (int32_t j = 0; j < g_sa_kind_count; j++) {
    g_sa_kinds[j].lower = (double)j / (double)g_sa_kind_count;
    g_sa_kinds[j].score = 0.0;
    g_sa_kinds[j].accepted = 0;
  }
  g_sa_kinds[g_sa_kind_count].lower = 1.0;
}

// Appends one kind and a new closing entry behind it. The lower ends of its ranges stay 0 from the
// memset, and so does its share bound, so kinds_equal has to run after the last kind is added and
// before a draw. Returns 99 when the table cannot grow, with the count unchanged.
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

// Builds the kind table for the current stage. Stage 1 starts it afresh; stage 2 appends two
// rotations to whatever the table holds, so the kinds of stage 1 stay; stage 3 keeps the kinds and
// levels their shares. Other stages leave the table and its shares as they are.
static int32_t kinds_setup(void) {
  const AnnealConfRec *c = &g_sa_conf;
  if (g_sa.stage == 1) {
    g_sa_kind_count = 0;
    double L = fmax(c->box_right - c->box_left, c->box_top - g_sa.stage_bottom);
    // Each translation kind reaches twice as far as the one before, and the first step that is not
    // below L is capped at L and ends the series. With L = 1 the reaches are 0.2, 0.4, 0.8 and
    // 1.0, which with the rotation and the exchange makes six kinds.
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
    // Stencils are numbered from 1. The largest tolerance of them all sets the range of one kind
    // shared by all pieces; whether a drawn angle suits a particular stencil is decided later by
    // sa_angle_allowed.
    for (int32_t s = 1; s <= stencil_count; s++) tol = fmax(tol, stencil_table[s].rot_tolerance);
    if (kind_add(SA_MOVE_ROTATION, 0.0, 0.0, tol) != 0) return 99;
    if (kind_add(SA_MOVE_ROTATION, 0.0, 0.0, 0.0872664626) != 0) return 99;
  }
  if (g_sa.stage >= 1 && g_sa.stage <= 3) kinds_equal();
  return 0;
}

// Turns the scores gathered since the last adaptation into shares, with a floor f so that no kind
// dies out. Example: scores 6, 0, 0, 2 give S = 8 and z = 2, so f = 8 / (8 - 2) = 1.33; the zeros
// are raised to it, the sum becomes 10.67 and the shares are 0.5625, 0.125, 0.125 and 0.1875.
static void kinds_adapt(void) {
  int32_t k = g_sa_kind_count;
  if (k < 1) return;
  double S = 0.0;
  int32_t z = 0;
  for (int32_t j = 0; j < k; j++) {
    if (g_sa_kinds[j].accepted > 0 && g_sa_kinds[j].score <= 0.0) g_sa_kinds[j].score = 0.0;
    // A kind whose moves raised the cost on balance counts as zero, since a negative score would
    // make its share negative and the bounds would no longer rise, which draw_kind relies on.
    if (g_sa_kinds[j].score < 0.0) g_sa_kinds[j].score = 0.0;
    S += g_sa_kinds[j].score;
    if (g_sa_kinds[j].score == 0.0) z++;
  }
  // No kind lowered the cost on balance: the numbers of accepted moves take the place of the
  // scores.
  if (S == 0.0) {
    z = 0;
    for (int32_t j = 0; j < k; j++) {
      g_sa_kinds[j].score = (double)g_sa_kinds[j].accepted;
      S += g_sa_kinds[j].score;
      if (g_sa_kinds[j].score == 0.0) z++;
    }
  }
  // z is at most k, so the divisor is at least k and cannot be zero. When nothing was accepted
  // either, the floor of 1 lifts every kind to the same score and the shares come out equal.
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
  // The next adaptation judges the kinds by the moves made from here on.
  for (int32_t j = 0; j < k; j++) { g_sa_kinds[j].score = 0.0; g_sa_kinds[j].accepted = 0; }
}

// Instances are numbered from 1, so 0 marks a record that names none.
int32_t sa_clear_move(MoveRec *m) { m->instance = 0; m->dx = m->dy = m->dangle = 0.0; return 0; }

// One entry point for the kind table; the request decides which arguments count. aMoves and pCount
// are used by the draw, delta by the reward. A draw returns 1 when no move was found, a setup 99
// when memory is short.
int32_t sa_move_probabilities(AnnealConfRec *c, MoveRec *aMoves, int32_t *pCount, double delta,
                              int32_t request) {
  switch (request) {
    case SA_PROB_DRAW: {
      // The kind and class are dropped here; the reward finds the kind through g_sa_last_kind.
      int32_t kind = 0, cls = 0;
      return sa_generate_move(c, aMoves, pCount, &kind, &cls);
    }
    case SA_PROB_ADAPT: kinds_adapt(); return 0;
    case SA_PROB_REWARD:
      // Credits the kind of the latest draw, so the reward for a move has to come before the next
      // draw. The range test covers the state in which no valid kind is remembered.
      if (g_sa_last_kind >= 0 && g_sa_last_kind < g_sa_kind_count) {
        // delta is the change of the cost, so a fall counts in favour: a delta of -3 adds 3 to the
        // score.
        g_sa_kinds[g_sa_last_kind].score -= delta;
        g_sa_kinds[g_sa_last_kind].accepted++;
      }
      return 0;
    case SA_PROB_SETUP: return kinds_setup();
    default: return 0;
  }
}

// Finds the last kind whose lower is not above u, by bisection. With bounds 0, 0.5625, 0.6875,
// 0.8125 and u = 0.7, mid = 2 moves lo to 2, then mid = 3 moves hi to 2, and kind 2 is returned.
// Needs at least one kind, which sa_generate_move checks first.
static int32_t draw_kind(void) {
  double u = rand_unit();
  if (u >= 1.0) u = 0.999999999999;
  int32_t lo = 0, hi = g_sa_kind_count - 1;
  while (lo < hi) {
    // Rounded up: with hi = lo + 1 a mid rounded down would equal lo, and lo = mid would loop
    // without end.
    int32_t mid = (lo + hi + 1) / 2;
    if (g_sa_kinds[mid].lower <= u) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// Tells whether something besides the box ties the stencil's place: a relation, a pattern, a fixed
// position or a surface position mode. try_exchange passes such pieces over, as a swap would pull
// them away from what they are tied to.
int32_t sa_has_partners(int32_t s) {
  const StencilRec *st = &stencil_table[s];
  return st->relation_count > 0 || st->pattern_count > 0 || st->fixed_position_count > 0 ||
         st->surface_pos_mode != 0;
}

/* The last check of a moved box (the whole outline's): inside the box, with 0.1 to spare. */
static int32_t inside_box(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  // The order is min x, max x, min y, max y, here and wherever sa_move_box fills a box.
  double b[4];
  sa_move_box(c, i, b);
  return b[0] + dx >= c->box_left - 0.1 && b[1] + dx <= c->box_right + 0.1 &&
         b[2] + dy >= c->box_bottom - 0.1 && b[3] + dy <= sa_top_limit(c) + 0.1;
}

// Adapts the y range of a translation to a reference line or the fold. A return of 1 means the
// displacement is fixed: both *pS and *pL then hold it with its sign. On 0 they are the least and
// greatest distance in the given direction (1 down, 2 up), narrowed where needed so that the piece
// does not come to rest across the fold.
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
    // The extremes are measured with the reference point where the stencil has it; this shift
    // carries them to where the piece lies.
    double dy = c->pos_y[i] - st->ref_y;
    // Kind 3 puts the upper edge on the line, kind 4 the lower edge, any other kind the middle of
    // the piece.
    double target = st->surface_pos_kind == 3   ? y1 + dy
                    : st->surface_pos_kind == 4 ? y0 + dy
                                                : (y0 + y1) / 2.0 + dy;
    *pS = *pL = line - target;
    return 1;
  }
  if (!(layer_type == 2 || (layer_type == 1 && c->dl_role[i] != 0))) return 0;
  double W = g_sa.width, b[4];
  sa_move_box(c, i, b);
  // The piece lies below the fold and could reach over it. Either it can cross completely, and
  // must then go at least that far, or it stops at the fold. With W = 100 and a box from 70 to 90,
  // a reach of 40 gives distances 30 to 40, while a reach of 20 is cut to 10. The 0.001 lets a
  // piece touching the fold count as being on its side.
  if (direction == 2 && b[3] <= W + 0.001 && b[3] + *pL > W) {
    if (W - b[2] <= *pL) *pS = W - b[2];
    else *pL = W - b[3];
  } else if (direction == 1 && b[2] >= W - 0.001 && b[2] - *pL < W) {
    if (b[3] - W <= *pL) *pS = b[3] - W;
    else *pL = b[2] - W;
  }
  return 0;
}

// Draws a shift of instance i into *m: a side for each axis, then a distance limited by the kind's
// range and the room left on that side. Returns 1 when the shift is refused. Overlaps are not
// looked at here; they show in the cost once the move is made.
int32_t sa_try_translation(const AnnealConfRec *c, int32_t i, const MoveKindRec *k, MoveRec *m) {
  double p_left = g_sa.stage == 1 ? 0.5 : g_sa.stage == 2 ? 0.4 : 0.7;
  int32_t left = rand_unit() < p_left;
  double b[4];
  sa_move_box(c, i, b);
  double room_x = left ? b[0] - c->box_left : c->box_right - b[1];
  int32_t down = rand_uniform_int(1, 2) == 1;
  double room_y = down ? b[2] - c->box_bottom : sa_top_limit(c) - b[3];
  // A piece already past the edge on this side has negative room, so its range is empty and this
  // axis is not moved.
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
  // A displacement onto the reference line was not limited by room_y, so this test is what refuses
  // one that would leave the box.
  return inside_box(c, i, m->dx, m->dy) ? 0 : 1;
}

// Tests one half of an exchange. On layered fabric a piece with a fold side gets no slack at the
// edges, unlike in inside_box, and with layer type 2 it must also end wholly on one side of
// box_top.
int32_t sa_exchange_fits(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  if (!sa_layered() || c->fold_side[i] == -1) return inside_box(c, i, dx, dy);
  double b[4];
  sa_move_box(c, i, b);
  if (b[0] + dx < c->box_left || b[1] + dx > c->box_right || b[2] + dy < c->box_bottom ||
      b[3] + dy > sa_top_limit(c))
    return 0;
  if (layer_type == 2 && !(b[3] + dy <= c->box_top || b[2] + dy >= c->box_top)) return 0;
  return 1;
}

// Swaps two different free pieces without partners, writing two records. Each piece gets at most
// 99 draws, so a configuration with hardly any suitable piece ends in a refusal and not in an
// endless loop.
static int32_t try_exchange(const AnnealConfRec *c, MoveRec *aMoves) {
  int32_t a = 0, b = 0;
  for (int32_t t = 0; t < 99 && a == 0; t++) {
    int32_t i = rand_uniform_int(1, c->n);
    if (sa_is_free(c, i) && !sa_has_partners(c->inst_stencil[i])) a = i;
  }
  for (int32_t t = 0; t < 99 && b == 0; t++) {
    int32_t i = rand_uniform_int(1, c->n);
    if (i != a && sa_is_free(c, i) && !sa_has_partners(c->inst_stencil[i])) b = i;
  }
  if (a == 0 || b == 0) return 1;
  // The box centres trade places, not the reference points. Centres (10, 5) and (30, 8) give a
  // shift of (20, 3) for a and (-20, -3) for b.
  double dx = (c->min_x[b] + c->max_x[b]) / 2.0 - (c->min_x[a] + c->max_x[a]) / 2.0;
  double dy = (c->min_y[b] + c->max_y[b]) / 2.0 - (c->min_y[a] + c->max_y[a]) / 2.0;
  aMoves[0] = MoveRec{a, dx, dy, 0.0};
  aMoves[1] = MoveRec{b, -dx, -dy, 0.0};
  return sa_exchange_fits(c, a, dx, dy) && sa_exchange_fits(c, b, -dx, -dy) ? 0 : 1;
}

// Tests angle a, in radians, against the stencil's intervals, each with its step. An empty list
// allows no angle.
int32_t sa_angle_allowed(int32_t s, double a) {
  const StencilRec *st = &stencil_table[s];
  const IntervalList *L = &st->rot_intervals;
  double tol = st->rot_tolerance + 1e-12;
  for (int32_t q = 0; q < L->count; q++) {
    double lo = L->lower[q], hi = L->upper[q], step = L->step[q];
    // The same angle may be written a full turn away from the interval, so three readings are
    // tried. For steps of a quarter turn from 0 to three quarters, -pi/2 is read as 3 pi/2 and
    // matches step 3.
    for (double base = -SA_TWO_PI; base <= SA_TWO_PI; base += SA_TWO_PI) {
      double x = a - base;
      if (x < lo - tol || x > hi + tol) continue;
      if (step <= 0.0) return 1;  /* every angle of the range */
      // The index of the nearest step; the angle passes when it is within the tolerance of that
      // step.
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
  double ca = cos(a), sn = sin(a), top = sa_top_limit(c);
  // A piece with a fold side is tested on its saved outline, because sa_apply_record unfolds a
  // piece before it turns it.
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
      // *pK is advanced before the copy is tested, so the next call goes on behind the copy
      // returned here.
      int32_t j = c->stencil_instances[b][(*pK)++];
      if (j >= 1 && j <= c->n && sa_is_free(c, j) && c->vcount[j] > 0) return j;
    }
  }
  return 0;
}

// Draws a turn of either sign about the piece's own position. Refused when it is zero, when the
// new angle is not allowed, or when the piece or one that turns with it would leave the box.
static int32_t try_rotation(const AnnealConfRec *c, int32_t i, const MoveKindRec *k, MoveRec *m) {
  double a = rand_uniform_real(k->angle_range[0], k->angle_range[1]);
  if (rand_unit() < 0.5) a = -a;
  if (a == 0.0) return 1;
  double na = c->angle[i] + a;
  if (na >= SA_TWO_PI) na -= SA_TWO_PI;
  if (na <= -SA_TWO_PI) na += SA_TWO_PI;
  if (!sa_angle_allowed(c->inst_stencil[i], na)) return 1;
  /* every turned vertex inside the box, the piece's own and those of the pieces that turn
     with it */
  if (!turned_inside_box(c, i, a, 0.0, 0.0)) return 1;
  int32_t q = 0, k2 = 0, j;
  while ((j = next_rotation_partner(c, c->inst_stencil[i], &q, &k2)) != 0)
    if (!turned_inside_box(c, j, a, 0.0, 0.0)) return 1;
  *m = MoveRec{i, 0.0, 0.0, a};
  return 0;
}

// Appends a record for each partner not yet listed and returns the new count. A shift appends its
// partners too, with a turn of 0, which gives the pattern alignment a record to correct for them.
int32_t sa_append_rotation_partners(const AnnealConfRec *c, MoveRec *aMoves, int32_t count) {
  // The loop covers the records drawn, not those it appends, so partners of partners are not
  // followed.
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
  // Borrowed from the caller, who rewrites the records one by one: a pose read later already has
  // the aligned shifts of the earlier records.
  const MoveRec *moves;
  int32_t count;
};

static const MoveRec *pending_record(const CompactionState *st, int32_t i) {
  for (int32_t q = 0; q < st->count; q++)
    if (st->moves[q].instance == i) return &st->moves[q];
  return NULL;
}

// Reports a copy's stencil and the angle it will have once the pending move is made; 1 when there
// is no such instance.
static int32_t sa_copy_pose(const CompactionState *st, int32_t i, int32_t *pStencil,
                            double *pAngle) {
  const AnnealConfRec *c = st->conf;
  if (i < 1 || i > c->n) return 1;
  const MoveRec *m = pending_record(st, i);
  *pStencil = c->inst_stencil[i];
  *pAngle = c->angle[i] + (m ? m->dangle : 0.0);
  return 0;
}

// Reports where the first copy of stencil s will lie after the pending move; 1 when the stencil
// has no valid first copy.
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

// Pattern 1 repeats along y, pattern 2 may repeat along x as well; an axis counts when its repeat
// is above 0.
int32_t sa_pattern_aligns_moves(void) {
  return (surface_pattern == 2 && g_rapport_x > 0.0) ||
         ((surface_pattern == 1 || surface_pattern == 2) && g_rapport_y > 0.0);
}

void sa_align_moves_to_pattern(const AnnealConfRec *c, MoveRec *aMoves, int32_t count) {
  // These callbacks read their state as a CompactionState, so they have to be set before &st is
  // handed to the alignment.
  compaction_copy_access.copy_pose = sa_copy_pose;
  compaction_copy_access.first_copy_pose = sa_first_copy_pose;
  PatternOriginRec origin = {g_rapport_offset_x, g_rapport_offset_y};
  CompactionState st = {c, aMoves, count};
  for (int32_t r = 0; r < count; r++) {
    int32_t i = aMoves[r].instance;
    double out[2];
    abricht_align_copy(&st, i, &origin, c->pos_x[i] + aMoves[r].dx, c->pos_y[i] + aMoves[r].dy,
                       out);
    // The alignment answers with an absolute position, turned back into a shift here. A pure turn
    // can gain a shift this way.
    aMoves[r].dx = out[0] - c->pos_x[i];
    aMoves[r].dy = out[1] - c->pos_y[i];
  }
}

// Checks the list again after the alignment has changed the shifts. A pure turn is passed over, as
// its place is the one try_rotation tested.
int32_t sa_moves_inside_box(const AnnealConfRec *c, const MoveRec *aMoves, int32_t count) {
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

// Tells which axes a pattern relation ties. A vertical direction ties y, a horizontal one x, and a
// slanted one such as pi/4 ties both. A type whose low four bits are 0 ties neither.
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

// Draws pieces and kinds until a move passes its checks, and leaves it in aMoves without making
// it. Returns 1 when nothing can move or no attempt succeeded; *pCount is then 0, though aMoves
// may hold the remains of a refused draw.
int32_t sa_generate_move(AnnealConfRec *c, MoveRec *aMoves, int32_t *pCount, int32_t *pKind,
                         int32_t *pClass) {
  *pClass = 0;
  *pCount = 0;
  // Without this count the search for a free piece below would never end when there is none.
  int32_t nfree = 0;
  for (int32_t i = 1; i <= c->n; i++) nfree += sa_is_free(c, i) && c->vcount[i] > 0;
  if (nfree == 0 || g_sa_kind_count == 0) return 1;  /* nothing can move */
  for (int32_t attempt = 0; attempt < 100000; attempt++) {
    int32_t i;
    do { i = rand_uniform_int(1, c->n); } while (!sa_is_free(c, i) || c->vcount[i] == 0);

    int32_t kidx = draw_kind();
    const MoveKindRec *k = &g_sa_kinds[kidx];
    int32_t rc = 1, count = 1;
    if (k->kind == SA_MOVE_TRANSLATION) {
      rc = sa_try_translation(c, i, k, &aMoves[0]);
    } else if (k->kind == SA_MOVE_ROTATION) {
      rc = try_rotation(c, i, k, &aMoves[0]);
    } else {
      // The exchange picks its own two pieces; i then matters for the class alone.
      rc = try_exchange(c, aMoves);
      count = 2;
    }
    if (rc != 0) continue;
    // The partners come before the alignment so that they are aligned as well.
    count = sa_append_rotation_partners(c, aMoves, count);
    if (sa_pattern_aligns_moves()) {
      sa_align_moves_to_pattern(c, aMoves, count);
      if (!sa_moves_inside_box(c, aMoves, count)) continue;
    }
    *pCount = count;
    *pKind = kidx;
    sa_instance_class(c->inst_stencil[i], pClass);
    g_sa_last_kind = kidx;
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
  // The fold lies at y = W, so y becomes 2W - y. With W = 100 an upper box from 110 to 130 gives a
  // lower one from 70 to 90, its minimum coming from the other's maximum.
  double W = g_sa.width;
  c->pos_x[j] = c->pos_x[i];
  c->pos_y[j] = 2.0 * W - c->pos_y[i];
  c->angle[j] = SA_TWO_PI - c->angle[i];
  c->min_x[j] = c->min_x[i];
  c->max_x[j] = c->max_x[i];
  c->min_y[j] = 2.0 * W - c->max_y[i];
  c->max_y[j] = 2.0 * W - c->min_y[i];
}

// Makes one record: unfold, shift, turn, fold back. The shift and the turn have to act on the
// whole outline, hence the unfolding first. The turn is about the piece's own position, which the
// shift has already moved, so a record with all signs reversed brings the piece back.
void sa_apply_record(AnnealConfRec *c, const MoveRec *m) {
  int32_t i = m->instance;
  if (sa_layered()) sa_unfold_instance(c, i);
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
    sa_box_index_moved(c, i);
  }
  if (m->dangle != 0.0) {
    c->angle[i] += m->dangle;
    if (c->angle[i] >= SA_TWO_PI) c->angle[i] -= SA_TWO_PI;
    rotate_polygon_about(c->outline[i], c->vcount[i], c->pos_x[i], c->pos_y[i], m->dangle, 1);
    // A shift moves the box along, but a turn changes its extent, so it is taken anew from the
    // outline.
    sa_instance_box(c, i);
    if (c->frame[i]) {
      rotate_polygon_about(c->frame[i], c->frame_count[i], c->pos_x[i], c->pos_y[i], m->dangle, 1);
      sa_frame_box(c, i);
    }
  }
  if (!sa_layered()) return;
  /* a failed fold-back leaves the piece whole: the cost then sees it unfolded */
  if (sa_folds_at(c, i)) sa_fold_back_instance(c, i);
  if (c->dl_role[i] == 1) follow_lower_piece(c, i);
}

/* The cost state a move may have to give back: cost, overlap and length, and every
   instance's pair list (only free instances have entries). The move list is the one about to
   be made; every instance's list is saved, since a moved instance's partners change too. */
int32_t sa_save_cost_state(double cost, const MoveRec *aMoves, int32_t count) {
  (void)aMoves;
  (void)count;
  const AnnealConfRec *c = &g_sa_conf;
  g_sa_saved_cost = cost;
  g_sa_saved_overlap = g_sa.overlap;
  g_sa_saved_length = g_sa.length;
  // Without the marks, cost, overlap and length are all that is saved.
  if (g_sa_saved_mark == NULL) return 0;
  // A new stamp makes the marks of earlier saves stale without clearing them. When it wraps to 0
  // old marks could match again, so they are cleared and counting restarts at 1.
  if (++g_sa_save_stamp == 0) {
    memset(g_sa_saved_mark, 0, ((size_t)c->n + 1) * sizeof(uint32_t));
    g_sa_save_stamp = 1;
  }
  g_sa_touched_count = 0;
  g_sa_saving = 1;
  return 0;
}

int32_t sa_restore_cost_state(double *pCost, const MoveRec *aMoves, int32_t count) {
  (void)aMoves;
  (void)count;
  AnnealConfRec *c = &g_sa_conf;
  *pCost = g_sa_saved_cost;
  g_sa.overlap = g_sa_saved_overlap;
  g_sa.length = g_sa_saved_length;
  // Pair lists are put back for the instances noted as touched since the save.
  for (int32_t t = 0; t < g_sa_touched_count; t++) {
    int32_t i = g_sa_touched[t];
    c->pair_count[i] = g_sa_saved_pair_count[i];
    memcpy(c->pair_partner[i], g_sa_saved_partner[i], (size_t)c->pair_count[i] * sizeof(int32_t));
    memcpy(c->pair_overlap[i], g_sa_saved_overlap_list[i], (size_t)c->pair_count[i] * sizeof(double));
    memcpy(c->pair_weighted[i], g_sa_saved_overlap_list[i], (size_t)c->pair_count[i] * sizeof(double));
  }
  return 0;
}

// Makes the moves in g_sa_moves, which the caller has filled. The state is saved first so that
// SA_UNDO_MOVE can return to it. Each instance's cost is updated once at its old place and once at
// its new one, so sa_apply_record must stay between the two calls; the closing call without an
// instance follows the whole list.
void sa_make_listed_moves(AnnealConfRec *c, AnnealState *st) {
  sa_save_cost_state(st->cost, g_sa_moves, g_sa_move_count);
  for (int32_t r = 0; r < g_sa_move_count; r++) {
    sa_update_cost(&st->cost, g_sa_moves[r].instance, 1, 0);
    sa_apply_record(c, &g_sa_moves[r]);
    sa_update_cost(&st->cost, g_sa_moves[r].instance, 0, 0);
  }
  sa_update_cost(&st->cost, -1, 0, 1);
}

// Draws and makes a move, or takes the last one back. An undo relies on g_sa_moves and the saved
// state being those of the latest sa_make_listed_moves. Returns 1 when no move could be drawn,
// with the pieces where they were.
int32_t sa_do_move(AnnealConfRec *c, AnnealState *st, int32_t request) {
  if (request == SA_MAKE_MOVE) {
    if (sa_move_probabilities(c, g_sa_moves, &g_sa_move_count, 0.0, SA_PROB_DRAW) != 0) return 1;
    sa_make_listed_moves(c, st);
    return 0;
  }
  // Resets the cost value alone; overlap, length and pair lists keep their present state.
  if (request == SA_RESTORE_COST) {
    st->cost = g_sa_saved_cost;
    return 0;
  }
  if (request == SA_UNDO_MOVE) {
    // The records are reversed last first, and the cost is taken from the saved state instead of
    // being worked out again.
    for (int32_t r = g_sa_move_count - 1; r >= 0; r--) {
      MoveRec m = g_sa_moves[r];
      m.dx = -m.dx; m.dy = -m.dy; m.dangle = -m.dangle;
      sa_apply_record(c, &m);
    }
    sa_restore_cost_state(&st->cost, g_sa_moves, g_sa_move_count);
    return 0;
  }
  return 0;
}
