/*
 * sa_strip_shrinking.cpp: pressing a legal layout into a shorter strip: whether the shrinking
 * applies, the strip cut (sa_shrink_strip), the moves of the overlap removal (turns, shifts,
 * swaps, drawn from the overlapping pieces), the pair weights that grow on pairs that keep
 * overlapping, and the sampled search along a line.
 *
 * Owns the pair weights and these draws; the exact line search is sa_line_moves.cpp's, the
 * pushes, relocations and the overlap removal's loop sa_overlap_removal.cpp's.
 */
#include "nestengine/placement/sa_anneal_internal.h"

/* ---- strip shrinking ---- */

/* A share of a piece's larger extent by which an overlap-removing shift moves it at most:
   drawn log-uniformly between these, so that deep overlaps and slivers both find their move. */
#define SA_SHIFT_SMALLEST 1e-3
#define SA_SHIFT_LARGEST 0.5

int32_t sa_shrink_applicable(void) { return layer_type != 1 && !sa_pattern_aligns_moves(); }

int32_t sa_shrink_strip(double right) {
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= c->n; i++) {
    if (!sa_is_free(c, i) || c->vcount[i] == 0) continue;
    double b[4];
    sa_move_box(c, i, b);
    /* only the pieces beyond the new end move, onto it: the overlaps appear at the ragged
       end of the marker, where it has room, and the rest of it keeps its contacts */
    if (b[1] <= right) continue;
    double dx = fmax(right - b[1], c->box_left - b[0]);
    if (dx == 0.0) continue;
    MoveRec m = {i, dx, 0.0, 0.0};
    sa_apply_record(c, &m);
  }
  c->box_right = right;
  g_sa.stage_right = right;
  sa_set_box(c->box_left, c->box_bottom, c->box_right, c->box_top);
  sa_recompute_as_previous();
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
  if (!sa_angle_allowed(s, na)) return 1;
  *pTurn = d;
  return 0;
}

/* A turn of instance i to another allowed angle, shifted back into the box when the turned
   piece would stick out of it. */
void sa_turned_box(const AnnealConfRec *c, int32_t i, double a, double *b) {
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

int32_t sa_draw_turn(const AnnealConfRec *c, int32_t i, MoveRec *m) {
  double a = 0.0;
  if (draw_allowed_turn(c, i, &a) != 0) return 1;
  double b[4];
  sa_turned_box(c, i, a, b);
  double x0 = b[0], x1 = b[1], y0 = b[2], y1 = b[3];
  double top = sa_top_limit(c);
  if (x1 - x0 > c->box_right - c->box_left || y1 - y0 > top - c->box_bottom) return 1;
  double dx = x0 < c->box_left ? c->box_left - x0 : x1 > c->box_right ? c->box_right - x1 : 0.0;
  double dy = y0 < c->box_bottom ? c->box_bottom - y0 : y1 > top ? top - y1 : 0.0;
  /* a piece held on a reference line or kept on one side of the fold does not leave it */
  if (dy != 0.0 && (stencil_table[c->inst_stencil[i]].surface_pos_mode == 1 || sa_layered()))
    return 1;
  *m = MoveRec{i, dx, dy, a};
  return 0;
}

/* 1 when instance i's box, moved by (dx, dy), lies inside the box without the 0.1 the
   annealing's moves may reach beyond it: a layout taken from the strip shrinking must pass
   the legality test, which allows nothing beyond the surface. */
static int32_t inside_box_exactly(const AnnealConfRec *c, int32_t i, double dx, double dy) {
  double b[4];
  sa_move_box(c, i, b);
  return b[0] + dx >= c->box_left && b[1] + dx <= c->box_right && b[2] + dy >= c->box_bottom &&
         b[3] + dy <= sa_top_limit(c);
}

int32_t sa_draw_shift(const AnnealConfRec *c, int32_t i, MoveRec *m) {
  double b[4];
  sa_move_box(c, i, b);
  double size = fmax(b[1] - b[0], b[3] - b[2]);
  double d = size * exp(rand_uniform_real(log(SA_SHIFT_SMALLEST), log(SA_SHIFT_LARGEST)));
  MoveKindRec k = {};
  k.kind = SA_MOVE_TRANSLATION;
  k.x_range[1] = d;
  k.y_range[1] = d;
  if (sa_try_translation(c, i, &k, m) != 0) return 1;
  int32_t axis = rand_uniform_int(0, 2);
  if (axis == 1) m->dx = 0.0;
  /* a vertical move onto a reference line is the piece's only one */
  if (axis == 2 && stencil_table[c->inst_stencil[i]].surface_pos_mode != 1) m->dy = 0.0;
  if (m->dx == 0.0 && m->dy == 0.0) return 1;
  return inside_box_exactly(c, i, m->dx, m->dy) ? 0 : 1;
}

int32_t sa_draw_swap(const AnnealConfRec *c, int32_t i, MoveRec *aMoves) {
  if (sa_has_partners(c->inst_stencil[i])) return 1;
  int32_t b = rand_uniform_int(1, c->n);
  if (b == i || !sa_is_free(c, b) || c->vcount[b] == 0 || sa_has_partners(c->inst_stencil[b])) return 1;
  double dx = (c->min_x[b] + c->max_x[b]) / 2.0 - (c->min_x[i] + c->max_x[i]) / 2.0;
  double dy = (c->min_y[b] + c->max_y[b]) / 2.0 - (c->min_y[i] + c->max_y[i]) / 2.0;
  aMoves[0] = MoveRec{i, dx, dy, 0.0};
  aMoves[1] = MoveRec{b, -dx, -dy, 0.0};
  int32_t fits = sa_layered() ? sa_exchange_fits(c, i, dx, dy) && sa_exchange_fits(c, b, -dx, -dy)
                           : inside_box_exactly(c, i, dx, dy) && inside_box_exactly(c, b, -dx, -dy);
  return fits ? 0 : 1;
}

int32_t sa_draw_overlapping_instance(const AnnealConfRec *c, int32_t *pOverlapping) {
  int32_t count = 0;
  for (int32_t i = 1; i <= c->n; i++) count += sa_is_free(c, i) && c->pair_count[i] > 0;
  *pOverlapping = count;
  if (count == 0) return 0;
  if (rand_unit() < 0.1) {
    for (int32_t t = 0; t < 100; t++) {
      int32_t i = rand_uniform_int(1, c->n);
      if (sa_is_free(c, i) && c->vcount[i] > 0) return i;
    }
  }
  int32_t k = rand_uniform_int(1, count);
  for (int32_t i = 1; i <= c->n; i++)
    if (sa_is_free(c, i) && c->pair_count[i] > 0 && --k == 0) return i;
  return 0;
}

/* Penalty weights of the instance pairs while overlaps are removed, 1 at the start of each
   removal: a pair that keeps overlapping where the moves are stuck weighs more, so that the
   moves push those two apart even at the price of a little overlap elsewhere. Only the pairs
   whose weight rose are kept, in an open-addressed table keyed by the ordered pair (i, j): the
   pairs that ever overlap are few, and a table of every pair took n squared doubles (80 MB
   for 3,200 pieces). */
typedef struct PairWeightSlot {
  uint64_t key; /* (i << 32 | j) + 1; 0: empty */
  double weight;
} PairWeightSlot;

static PairWeightSlot *aWeightSlots = NULL;
static size_t nWeightCapacity = 0; /* a power of two, or 0 */
static size_t nWeightCount = 0;

static size_t weight_hash(uint64_t key, size_t capacity) {
  return (size_t)((key * 0x9E3779B97F4A7C15ull) >> 17) & (capacity - 1);
}

static uint64_t weight_key(int32_t i, int32_t j) {
  return (((uint64_t)(uint32_t)i << 32) | (uint32_t)j) + 1u;
}

double sa_pair_weight(int32_t i, int32_t j) {
  if (nWeightCount == 0) return 1.0;
  const uint64_t key = weight_key(i, j);
  for (size_t h = weight_hash(key, nWeightCapacity);; h = (h + 1) & (nWeightCapacity - 1)) {
    if (aWeightSlots[h].key == key) return aWeightSlots[h].weight;
    if (aWeightSlots[h].key == 0) return 1.0;
  }
}

/* The weight of (i, j) to raise, made (at 1) when missing; null when memory is short. */
static double *weight_slot(int32_t i, int32_t j) {
  if (2 * (nWeightCount + 1) > nWeightCapacity) {
    size_t capacity = nWeightCapacity ? 2 * nWeightCapacity : 1024;
    PairWeightSlot *a = (PairWeightSlot *)ne_calloc(capacity, sizeof(PairWeightSlot));
    if (!a) return NULL;
    for (size_t k = 0; k < nWeightCapacity; k++) {
      if (aWeightSlots[k].key == 0) continue;
      size_t h = weight_hash(aWeightSlots[k].key, capacity);
      while (a[h].key != 0) h = (h + 1) & (capacity - 1);
      a[h] = aWeightSlots[k];
    }
    ne_free(aWeightSlots);
    aWeightSlots = a;
    nWeightCapacity = capacity;
  }
  const uint64_t key = weight_key(i, j);
  size_t h = weight_hash(key, nWeightCapacity);
  while (aWeightSlots[h].key != 0 && aWeightSlots[h].key != key) h = (h + 1) & (nWeightCapacity - 1);
  if (aWeightSlots[h].key == 0) {
    aWeightSlots[h].key = key;
    aWeightSlots[h].weight = 1.0;
    nWeightCount++;
  }
  return &aWeightSlots[h].weight;
}

void sa_reset_pair_weights(void) {
  if (nWeightCount > 0) memset(aWeightSlots, 0, nWeightCapacity * sizeof(PairWeightSlot));
  nWeightCount = 0;
}

void sa_free_pair_weights(void) {
  ne_free(aWeightSlots);
  aWeightSlots = NULL;
  nWeightCapacity = nWeightCount = 0;
}

size_t sa_pair_weight_count(void) { return nWeightCount; }

/* What an overlapping pair costs in the weighted overlap beyond its common area, as a share of
   the smaller piece's area. On the area alone a sliver where two pieces of a jammed row meet
   is nearly free: the moves spread the overlap of a shortened strip over many such slivers,
   and only weights raised a thousandfold and more, which then make every fresh overlap look
   cheap, would end them. With the charge an overlapping pair costs about what a real overlap
   does, and ending a pair pays even where its area is tiny. The share was measured on the
   strip-packing instances (a hundredth to a half gave denser markers than none, a tenth the
   densest). */
#define SA_PAIR_OVERLAP_CHARGE 0.1

double sa_listed_weighted_overlap(const AnnealConfRec *c, const MoveRec *aMoves,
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
      sum += sa_pair_weight(i, j) * (c->pair_overlap[i][q] + charge);
    }
  }
  return sum;
}

int32_t sa_make_unless_worse(AnnealConfRec *c, int32_t count, double *pDelta) {
  g_sa_move_count = count;
  double before = sa_listed_weighted_overlap(c, g_sa_moves, count);
  sa_make_listed_moves(c, &g_sa);
  double after = sa_listed_weighted_overlap(c, g_sa_moves, count);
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

void sa_raise_pair_weights(const AnnealConfRec *c) {
  for (int32_t i = 1; i <= c->n; i++)
    for (int32_t q = 0; q < c->pair_count[i]; q++) {
      /* without room for another weight the pair keeps the one it has */
      double *w = weight_slot(i, c->pair_partner[i][q]);
      if (w) *w = fmin(*w * SA_PAIR_WEIGHT_GROWTH, SA_PAIR_WEIGHT_MOST);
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
  g_sa_moves[0] = MoveRec{i, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
  g_sa_move_count = 1;
  sa_make_listed_moves(c, &g_sa);
  double delta = sa_listed_weighted_overlap(c, g_sa_moves, 1) - before;
  sa_do_move(c, &g_sa, SA_UNDO_MOVE);
  return delta;
}

int32_t sa_line_range(const AnnealConfRec *c, int32_t i, int32_t horizontal, double *pLo,
                      double *pHi) {
  double b[4];
  sa_move_box(c, i, b);
  double lo = horizontal ? c->box_left - b[0] : c->box_bottom - b[2];
  double hi = horizontal ? c->box_right - b[1] : sa_top_limit(c) - b[3];
  *pLo = fmin(lo, 0.0);
  *pHi = fmax(hi, 0.0);
  return *pHi - *pLo > 0.0 ? 0 : 1;
}

double sa_best_line_place(AnnealConfRec *c, int32_t i, int32_t horizontal,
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

void sa_move_along_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double d,
                        double before, double *pDelta) {
  if (d == 0.0) return;
  g_sa_moves[0] = MoveRec{i, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
  g_sa_move_count = 1;
  sa_make_listed_moves(c, &g_sa);
  *pDelta = sa_listed_weighted_overlap(c, g_sa_moves, 1) - before;
}

int32_t sa_search_line_sampled(AnnealConfRec *c, int32_t i, int32_t horizontal,
                               double *pDelta) {
  *pDelta = 0.0;
  double b[4];
  sa_move_box(c, i, b);
  const int32_t a0 = horizontal ? 0 : 2, a1 = horizontal ? 1 : 3;  /* along the line */
  const int32_t p0 = horizontal ? 2 : 0, p1 = horizontal ? 3 : 1;  /* across it */
  double lo = 0.0, hi = 0.0;
  if (sa_line_range(c, i, horizontal, &lo, &hi) != 0) return 1;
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
    sa_move_box(c, c->pair_partner[i][q], o);
    cand[nc++] = o[a1] - b[a0];
    cand[nc++] = o[a0] - b[a1];
  }
  for (int32_t t = 0, found = 0; t < 4 * SA_LINE_CONTACTS && found < SA_LINE_CONTACTS; t++) {
    int32_t j = rand_uniform_int(1, c->n);
    if (j == i || !sa_is_free(c, j) || c->vcount[j] == 0) continue;
    double o[4];
    sa_move_box(c, j, o);
    if (o[p1] <= b[p0] || o[p0] >= b[p1]) continue;
    cand[nc++] = o[a1] - b[a0];
    cand[nc++] = o[a0] - b[a1];
    found++;
  }
  g_sa_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  g_sa_move_count = 1;
  double before = sa_listed_weighted_overlap(c, g_sa_moves, 1);
  const double eps = 1e-12 * fabs(before);
  for (int32_t k = 0; k < nc; k++) cand[k] = fmin(fmax(cand[k], lo), hi);
  double best_d = 0.0;
  double best_delta = sa_best_line_place(c, i, horizontal, cand, nc, 0, before, &best_d);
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
  sa_move_along_line(c, i, horizontal, best_d, before, pDelta);
  return 0;
}
