/*
 * sa_line_moves.cpp: the exact line move of the overlap removal: along the horizontal or
 * vertical line through an instance, the stretches on which it overlaps each neighbour (from
 * the pair's hodograph where there is one), and the place on the line of least weighted
 * overlap (sa_line_move).
 *
 * Owns the line search and its buffers.
 */
#include "nestengine/placement/sa_anneal_internal.h"

#include <algorithm>

/* ---- exact line moves ---- */

/* Places of an exact line move whose overlap is measured before it moves: the nearest free
   place on either side, else those where the sum of the pairs' depths is lowest. */
#define SA_LINE_EXACT_TRIES 4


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

/* The stretches of nLevels lines (coordinate `along`, 0 x or 1 y, at aAt[L] on the other
   axis) that lie inside a hodograph set, in one walk over its edges: for each line the
   crossings with every edge whose ends lie on opposite sides of it (an end on it counts
   above), sorted, in pairs (even-odd over the outer boundary and its holes). *apX[L] gets
   2 * aN[L] ends (room *apCapacity[L]). 0, 99 when memory is short. */
static int32_t lines_inside(double *const *aPolys, const int32_t *aCounts, int32_t nPolys,
                            int32_t along, const double *aAt, int32_t nLevels, double **apX[],
                            int32_t *apCapacity[], int32_t *aN) {
  const int32_t across = 1 - along;
  double lowest = aAt[0], highest = aAt[0];
  for (int32_t L = 0; L < nLevels; L++) {
    aN[L] = 0;
    lowest = fmin(lowest, aAt[L]);
    highest = fmax(highest, aAt[L]);
  }
  for (int32_t k = 0; k < nPolys; k++) {
    const double *p = aPolys[k];
    int32_t m = aCounts[k];
    for (int32_t v = 0; p && v < m; v++) {
      const double *u = &p[2 * v], *w = &p[2 * (v + 1 < m ? v + 1 : 0)];
      const double ua = u[across], wa = w[across];
      /* both ends above every line, or neither above any: it crosses none */
      if ((ua > highest && wa > highest) || (ua <= lowest && wa <= lowest)) continue;
      for (int32_t L = 0; L < nLevels; L++) {
        const double at = aAt[L];
        if ((ua > at) == (wa > at)) continue;
        if (line_room(apX[L], apCapacity[L], aN[L] + 1) != 0) return 99;
        double t = (at - ua) / (wa - ua);
        (*apX[L])[aN[L]++] = u[along] + t * (w[along] - u[along]);
      }
    }
  }
  for (int32_t L = 0; L < nLevels; L++) {
    /* (no buffer yet when nothing crosses the line) */
    if (aN[L] > 1) sa_stable_sort_by(*apX[L], aN[L], [](double x) { return x; });
    aN[L] /= 2;
  }
  return 0;
}


void sa_line_work_free(LineWork *w) {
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

int32_t sa_pair_stretches(const AnnealConfRec *c, int32_t i, int32_t j, int32_t horizontal,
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
  /* the line itself and the lines tol above and below it */
  const double levels[3] = {at + tol, at - tol, at};
  double **arrays[3] = {&w->above, &w->below, &w->on};
  int32_t *caps[3] = {&w->above_cap, &w->below_cap, &w->on_cap};
  int32_t counts[3] = {0, 0, 0};
  rc = lines_inside(out.polys[0], out.counts[0], out.npolys[0], along, levels, 3, arrays, caps,
                    counts);
  hodo_output_free(&out);
  if (rc != 0) return rc;
  const int32_t nA = counts[0], nB = counts[1], nOn = counts[2];
  double o[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
  double weight = sa_pair_weight(i, j) * fmax(fmin(b[p1], o[p1]) - fmax(b[p0], o[p0]), tol);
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

/* The longest of the stretches, sorted by their start: -1 when one is not a number (the
   depths then look at every stretch). */
static double longest_stretch(const LineWork *w) {
  double longest = 0.0;
  for (int32_t k = 0; k < w->count; k++) {
    const LineStretch *t = &w->stretch[k];
    if (!isfinite(t->lo) || !isfinite(t->hi)) return -1.0;
    longest = fmax(longest, t->hi - t->lo);
  }
  return longest;
}

/* The weighted depth of the displacement d in the stretches: per stretch that holds it the
   distance to its nearer end, times its weight. The stretches are sorted by their start; with
   the longest one known (longest_stretch, 0 or more) only those that start within its length
   before d can hold it, and the rest add nothing: the same sum, in the same order, at a cost
   of the stretches near d rather than of every piece along the line. */
static double line_depth(const LineWork *w, double d, double longest) {
  int32_t first = 0;
  if (longest >= 0.0) {
    /* a stretch that starts before from ends before d, rounding included */
    const double from = d - longest - 1e-9 * (1.0 + fabs(d) + longest);
    int32_t hi = w->count;
    while (first < hi) {
      int32_t mid = first + (hi - first) / 2;
      if (w->stretch[mid].lo < from) first = mid + 1; else hi = mid;
    }
  }
  double s = 0.0;
  for (int32_t k = first; k < w->count; k++) {
    const LineStretch *t = &w->stretch[k];
    if (longest >= 0.0 && !(t->lo < d)) break;  /* sorted: none further on holds d */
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

int32_t sa_has_hodograph_outline(int32_t s) {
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
  sa_move_box(c, i, b);
  const int32_t a0 = horizontal ? 0 : 2, a1 = horizontal ? 1 : 3;
  const int32_t p0 = horizontal ? 2 : 0, p1 = horizontal ? 3 : 1;
  const double tol =
      1e-10 * fmax(1.0, (c->box_right - c->box_left) + (sa_top_limit(c) - c->box_bottom));
  if (!sa_has_hodograph_outline(c->inst_stencil[i])) return 2;
  LineWork w = {};
  /* the pieces whose boxes the moved one's can meet: along x, within its reach on a
     horizontal line */
  const int32_t *aNear = nullptr;
  const int32_t nNear = horizontal ? sa_box_index_near(c, b[0] + lo, b[1] + hi, &aNear)
                                   : sa_box_index_near(c, b[0], b[1], &aNear);
  for (int32_t q = 0; q < (nNear >= 0 ? nNear : c->n); q++) {
    const int32_t j = nNear >= 0 ? aNear[q] : q + 1;
    if (j == i || !sa_is_free(c, j) || c->vcount[j] == 0) continue;
    double o[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
    if (o[p1] <= b[p0] + tol || o[p0] >= b[p1] - tol) continue;  /* beside the line */
    if (o[a1] <= b[a0] + lo || o[a0] >= b[a1] + hi) continue;    /* out of reach */
    int32_t permitted = 0;
    is_overlap_partner(c->inst_stencil[i], c->inst_stencil[j], &permitted);
    if (permitted) continue;
    int32_t rc = sa_has_hodograph_outline(c->inst_stencil[j]) ? 0 : 1;
    if (rc == 0) rc = sa_pair_stretches(c, i, j, horizontal, b, lo, hi, tol, &w);
    if (rc != 0) {
      sa_line_work_free(&w);
      return 2;
    }
  }
  /* by their start, the first double of the record */
  if (w.count > 1)
    sa_stable_sort_by(w.stretch, w.count, [](const LineStretch &t) { return t.lo; });
  g_sa_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  g_sa_move_count = 1;
  const double before = sa_listed_weighted_overlap(c, g_sa_moves, 1);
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
    const double longest = longest_stretch(&w);
    for (int32_t k = 0; k < w.count; k++) {
      double ends[2] = {w.stretch[k].lo, w.stretch[k].hi};
      for (int32_t e = 0; e < 2; e++)
        if (ends[e] >= lo && ends[e] <= hi && ends[e] != 0.0)
          keep_lowest(deep, dkeys, &nd, ends[e], line_depth(&w, ends[e], longest));
    }
    for (int32_t k = 0; k < nd && np < SA_LINE_EXACT_TRIES; k++)
      keep_lowest(places, keys, &np, deep[k], 1e99 * (double)(k + 1));
  }
  sa_line_work_free(&w);
  double best_d = 0.0;
  sa_best_line_place(c, i, horizontal, places, np, nfree, before, &best_d);
  sa_move_along_line(c, i, horizontal, best_d, before, pDelta);
  return 0;
}

int32_t sa_search_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double *pDelta) {
  *pDelta = 0.0;
  double lo = 0.0, hi = 0.0;
  if (sa_line_range(c, i, horizontal, &lo, &hi) != 0) return 1;
  if (!sa_layered() && g_sa_min_distance <= 0.0 && c->fold_side[i] == -1 &&
      search_line_exact(c, i, horizontal, lo, hi, pDelta) == 0)
    return 0;
  return sa_search_line_sampled(c, i, horizontal, pDelta);
}

int32_t sa_line_move(int32_t i, int32_t horizontal, int32_t exact, double *pDelta) {
  AnnealConfRec *c = &g_sa_conf;
  *pDelta = 0.0;
  if (i < 1 || i > c->n || !sa_is_free(c, i) || c->vcount[i] == 0) return 1;
  return exact ? sa_search_line(c, i, horizontal, pDelta) : sa_search_line_sampled(c, i, horizontal, pDelta);
}
