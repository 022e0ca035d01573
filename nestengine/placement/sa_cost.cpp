/*
 * sa_cost.cpp: the annealing's cost: weighted overlap plus length, computed whole and kept
 * up to date through the per-instance pair lists as instances move.
 *
 * Owns the cost routines; the pair lists live in the configuration (sa_configuration.cpp).
 */
#include "nestengine/placement/sa_anneal_internal.h"

/* Common area of two pieces that only touch: the rounding sliver of the intersection, which
   counts as no overlap (as touching boxes do). Far below the 1e-5 the legality test allows a
   pair, and judged per pair, so slivers cannot add up to an overlap it would refuse. Without
   it a piece sliding along a neighbour would raise the overlap by rounding and a compaction
   at temperature 0 would refuse the move. */
#define SA_OVERLAP_NOISE 1e-7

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

double sa_free_length(const AnnealConfRec *c) {
  double l = sa_box_index_free_length(c);
  if (l > -1.5e99) return l;
  l = -1e99;
  for (int32_t i = 1; i <= c->n; i++)
    if (sa_is_free(c, i) && c->vcount[i] > 0 && c->max_x[i] > l) l = c->max_x[i];
  return l;
}

/* Saves instance i's pair list before it changes, when a saved cost state is live and the
   list is not saved in it yet. */
static void keep_pair_list(const AnnealConfRec *c, int32_t i) {
  if (!g_sa_saving || g_sa_saved_mark[i] == g_sa_save_stamp) return;
  g_sa_saved_mark[i] = g_sa_save_stamp;
  g_sa_touched[g_sa_touched_count++] = i;
  g_sa_saved_pair_count[i] = c->pair_count[i];
  memcpy(g_sa_saved_partner[i], c->pair_partner[i], (size_t)c->pair_count[i] * sizeof(int32_t));
  memcpy(g_sa_saved_overlap_list[i], c->pair_overlap[i], (size_t)c->pair_count[i] * sizeof(double));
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
      if (sa_is_free(c, i) && sa_is_free(c, j)) sa_pair_overlap(i, j, 1);
  g_sa.length = sa_free_length(c);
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
  if (polygon_common_area_clipped(aA, nA, aB, nB, &a) != 0) return fmin(areaA, areaB);
  a = fabs(a);
  return a > SA_OVERLAP_NOISE ? a : 0.0;
}

/* The box instance i's overlap is measured in (min x, max x, min y, max y): its frame's with
   a minimum distance (the frame's box holds the piece's), else the piece's. */
static inline void measured_box(const AnnealConfRec *c, int32_t i, double aBox[4]) {
  if (c->frame[i] && c->fold_side[i] == -1) {
    aBox[0] = c->fmin_x[i]; aBox[1] = c->fmax_x[i]; aBox[2] = c->fmin_y[i]; aBox[3] = c->fmax_y[i];
  } else {
    aBox[0] = c->min_x[i]; aBox[1] = c->max_x[i]; aBox[2] = c->min_y[i]; aBox[3] = c->max_y[i];
  }
}

/* Whether two measured boxes share area (touching counts as apart, as in sa_overlap_area). */
static inline bool boxes_meet(const double *a, const double *b) {
  return a[1] > b[0] && b[1] > a[0] && a[3] > b[2] && b[3] > a[2];
}

int32_t sa_pair_overlap(int32_t i, int32_t j, int32_t record) {
  AnnealConfRec *c = &g_sa_conf;
  /* Most pairs lie apart: their boxes decide it at once. */
  double boxI[4], boxJ[4];
  measured_box(c, i, boxI);
  measured_box(c, j, boxJ);
  if (!boxes_meet(boxI, boxJ)) return 0;
  int32_t permitted = 0;
  is_overlap_partner(c->inst_stencil[i], c->inst_stencil[j], &permitted);
  /* on folded fabric only pieces on the two sides of the fold may share the place */
  if (permitted && sa_layered())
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
      /* memory short: the pair goes unrecorded, and the check of the result has the last
         word */
      if (sa_pair_room(c, i, c->pair_count[i] + 1) != 0 ||
          sa_pair_room(c, j, c->pair_count[j] + 1) != 0)
        return 99;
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
    /* k's box once; only the pieces whose boxes meet it are measured */
    double boxK[4], boxJ[4];
    measured_box(c, k, boxK);
    const int32_t *aNear = nullptr;
    const int32_t nNear = sa_box_index_near(c, boxK[0], boxK[1], &aNear);
    for (int32_t q = 0; q < (nNear >= 0 ? nNear : c->n); q++) {
      const int32_t j = nNear >= 0 ? aNear[q] : q + 1;
      if (j == k || c->flags[j] != 0) continue;
      measured_box(c, j, boxJ);
      if (boxes_meet(boxK, boxJ)) sa_pair_overlap(k, j, 1);
    }
  } else if (part == 1) {
    g_sa.length = sa_free_length(c);
  }
  *pCost = sa_weighted_cost(g_sa.overlap, g_sa.length, 0.0);
  return 0;
}
