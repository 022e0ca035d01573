/*
 * sa_overlap_removal.cpp: removing the overlaps a strip cut left: pushes of the pieces pressed
 * onto the new end through the rows they meet (sa_push_pass), relocation of an overlapping
 * piece to a place where it overlaps nothing (sa_relocate_instance), and the loop that draws
 * moves until no overlap is left or the time is up (sa_remove_overlaps).
 *
 * Owns these routines.
 */
#include "nestengine/placement/sa_anneal_internal.h"

#include <algorithm>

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
  sa_move_box(c, k, b);
  w->count = 0;
  int32_t rc = sa_pair_stretches(c, k, j, horizontal, b, -1e99, 1e99, tol, w);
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
  if (!sa_is_free(c, k) || c->vcount[k] == 0 || c->fold_side[k] != -1) return 0;
  if (!sa_has_hodograph_outline(c->inst_stencil[k])) return 0;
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
      1e-10 * fmax(1.0, (c->box_right - c->box_left) + (sa_top_limit(c) - c->box_bottom));
  double bi[4], bj[4];
  sa_move_box(c, i, bi);
  sa_move_box(c, j, bj);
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
    sa_line_range(c, k, horizontal, &lo, &hi);
    d = fmin(fmax(d, lo), hi);
    if (d == 0.0) continue;
    MoveRec m = {k, horizontal ? d : 0.0, horizontal ? 0.0 : d, 0.0};
    sa_apply_record(c, &m);
    made[nmade++] = m;
    /* the pieces whose boxes the moved one now meets beyond its centre are pushed next */
    double bk[4];
    sa_move_box(c, k, bk);
    const double centre = bk[a0] + bk[a1];
    const int32_t *aNear = nullptr;
    const int32_t nNear = sa_box_index_near(c, bk[0], bk[1], &aNear);
    for (int32_t t = 0; t < (nNear >= 0 ? nNear : c->n) && tail < SA_PUSH_LINKS; t++) {
      const int32_t q = nNear >= 0 ? aNear[t] : t + 1;
      if (q == k || q == i || !sa_is_free(c, q)) continue;
      double bq[4];
      sa_move_box(c, q, bq);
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
  sa_line_work_free(&w);
  for (int32_t r = nmade - 1; r >= 0; r--) {
    MoveRec m = made[r];
    m.dx = -m.dx;
    m.dy = -m.dy;
    sa_apply_record(c, &m);
  }
  if (rc == 99) return 99;
  if (nmade == 0) return 0;
  int32_t count = 0;
  for (int32_t r = 0; r < nmade; r++) {
    int32_t q = 0;
    while (q < count && g_sa_moves[q].instance != made[r].instance) q++;
    if (q == count) g_sa_moves[count++] = MoveRec{made[r].instance, 0.0, 0.0, 0.0};
    g_sa_moves[q].dx += made[r].dx;
    g_sa_moves[q].dy += made[r].dy;
  }
  /* a piece pushed twice may have gone past the box's edge on the sum */
  for (int32_t q = 0; q < count; q++) {
    double lo = 0.0, hi = 0.0;
    sa_line_range(c, g_sa_moves[q].instance, horizontal, &lo, &hi);
    double *d = horizontal ? &g_sa_moves[q].dx : &g_sa_moves[q].dy;
    *d = fmin(fmax(*d, lo), hi);
  }
  return sa_make_unless_worse(c, count, pDelta);
}

/* 1 when pushes apply to the configuration: the hodographs measure what the cost measures
   (no minimum distance, no folded fabric) and no pattern holds the pieces to its repeat. */
static int32_t pushes_apply(void) {
  return !sa_layered() && g_sa_min_distance <= 0.0 && !sa_pattern_aligns_moves();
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
  double weight;     /* the pair weight of the relocated instance and the partner (weights do
                        not change while a relocation classifies its places) */
  double box[4];     /* min x, max x, min y, max y */
  int32_t indexed;   /* 1 once slabs is built (on the first place inside box) */
  PolygonSlabs slabs;
} FitRing;

/* Frees the slab indexes of the rings, then the rings. */
static void fit_rings_free(FitRing *aRings, int32_t count) {
  for (int32_t k = 0; aRings != NULL && k < count; k++)
    if (aRings[k].indexed) polygon_slabs_free(&aRings[k].slabs);
  ne_free(aRings);
}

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

/* An edge of a ring for the crossing sweep, its smallest x first, and the partner its ring
   was made against (so that the sweep's tests read the edges alone). */
typedef struct FitEdge {
  double x0, x1, y0, y1;
  int32_t ring, v, partner;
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
      if (!seen && sa_angle_allowed(s, c->angle[i] + d)) aTurns[count++] = d;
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
    if (j == i || !sa_is_free(c, j) || c->vcount[j] == 0) continue;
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
      sa_move_box(c, j, b);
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
      r->weight = sa_pair_weight(i, j);
      r->holes = 0;
      r->indexed = 0;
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

/* The outer rings of a relocation's hodographs in cells along x, so that a place is
   classified against the rings near it and not against every piece of the marker: each ring
   is listed, in rising order, in every cell its box reaches. Left empty (every ring is then
   tested) when memory is short or a box is not a number. */
typedef struct FitIndex {
  double x0, cell;  /* where cell 0 starts, and the width of a cell */
  int32_t cells;
  int32_t *start;   /* cells + 1: where each cell's list begins in rings */
  int32_t *rings;   /* the lists, one after another */
} FitIndex;

static void fit_index_free(FitIndex *x) {
  ne_free(x->start);
  ne_free(x->rings);
  *x = FitIndex{};
}

/* A little more than the rounding of the box test, so that a ring that may hold a place is
   listed in its cell. */
static double fit_index_margin(const FitIndex *x, double tol) {
  return fabs(tol) + 1e-9 * (1.0 + fabs(x->x0) + x->cell * x->cells);
}

static void fit_index_cells_of(const FitIndex *x, const double *box, double margin,
                               int32_t *pFirst, int32_t *pLast) {
  double u = floor((box[0] - margin - x->x0) / x->cell), v = floor((box[1] + margin - x->x0) / x->cell);
  *pFirst = (int32_t)fmin(fmax(u, 0.0), (double)(x->cells - 1));
  *pLast = (int32_t)fmin(fmax(v, 0.0), (double)(x->cells - 1));
}

static void fit_index_build(const FitRing *aRings, int32_t count, double tol, FitIndex *x) {
  *x = FitIndex{};
  int32_t outer = 0;
  double lo = 1e99, hi = -1e99, widths = 0.0;
  for (int32_t k = 0; k < count; k += 1 + aRings[k].holes) {
    const double *b = aRings[k].box;
    if (!isfinite(b[0]) || !isfinite(b[1]) || !isfinite(b[2]) || !isfinite(b[3])) return;
    lo = fmin(lo, b[0]);
    hi = fmax(hi, b[1]);
    widths += b[1] - b[0];
    outer++;
  }
  if (outer < 2 || !(hi > lo)) return;
  /* cells about as wide as a ring: a place meets about twice the rings that hold it */
  double cell = fmax(widths / outer, (hi - lo) / 65536.0);
  if (!(cell > 0.0)) return;
  x->x0 = lo;
  x->cell = cell;
  x->cells = (int32_t)fmin(ceil((hi - lo) / cell) + 1.0, 65537.0);
  x->start = (int32_t *)ne_calloc((size_t)x->cells + 1, sizeof(int32_t));
  if (!x->start) {
    fit_index_free(x);
    return;
  }
  const double margin = fit_index_margin(x, tol);
  int64_t total = 0;
  for (int32_t k = 0; k < count; k += 1 + aRings[k].holes) {
    int32_t f = 0, l = 0;
    fit_index_cells_of(x, aRings[k].box, margin, &f, &l);
    for (int32_t q = f; q <= l; q++) x->start[q + 1]++;
    total += l - f + 1;
  }
  x->rings = total < 2147483647 ? (int32_t *)ne_malloc((size_t)(total + 1) * sizeof(int32_t)) : nullptr;
  if (!x->rings) {
    fit_index_free(x);
    return;
  }
  for (int32_t q = 0; q < x->cells; q++) x->start[q + 1] += x->start[q];
  /* filled in rising ring order, with start[q] as each cell's fill point, then put back */
  for (int32_t k = 0; k < count; k += 1 + aRings[k].holes) {
    int32_t f = 0, l = 0;
    fit_index_cells_of(x, aRings[k].box, margin, &f, &l);
    for (int32_t q = f; q <= l; q++) x->rings[x->start[q]++] = k;
  }
  for (int32_t q = x->cells; q > 0; q--) x->start[q] = x->start[q - 1];
  x->start[0] = 0;
}

/* The rings of the cell of xq, rising (more than the exact test keeps, never fewer): their
   first and its count. */
static const int32_t *fit_index_cell(const FitIndex *x, double xq, int32_t *pCount) {
  double u = floor((xq - x->x0) / x->cell);
  int32_t q = (int32_t)fmin(fmax(u, 0.0), (double)(x->cells - 1));
  *pCount = x->start[q + 1] - x->start[q];
  return &x->rings[x->start[q]];
}

/* 1 when the place (x, y) lies inside the box of ring r beyond the tolerance: elsewhere the
   ring does not hold it. */
static inline int32_t ring_box_holds(const FitRing *r, double x, double y, double tol) {
  return !(x <= r->box[0] + tol || x >= r->box[1] - tol || y <= r->box[2] + tol ||
           y >= r->box[3] - tol);
}

/* How deep the place (x, y) lies in the hodograph of outer ring r (its holes follow it): 0
   when it is not inside beyond the tolerance or lies in one of the holes; a depth at or
   beyond `within` may come as 1e99 (its edges beyond it are not read). The caller has seen
   the place inside the ring's box (ring_box_holds). */
static double ring_depth(FitRing *r, double x, double y, double tol, double within) {
  int32_t off_boundary = 1;
  double deep = 1e99;
  /* a ring is asked about thousands of places: its edges are sorted into slabs once, so
     that each place reads the edges near it (the tests below took most of a relocation's
     time) */
  if (!r->indexed) {
    polygon_slabs_build(&r->slabs, r->pts, r->n);  /* short of memory: no index, same answer */
    r->indexed = 1;
  }
  /* outside by the winding test (or on the boundary) the ring holds no overlap: the query
     stops before the distance */
  if (point_in_slabs_inside_distance(&r->slabs, x, y, SA_RELOCATE_PRECISION, within,
                                     &off_boundary, &deep) == 0 ||
      off_boundary == 0)
    return 0.0;
  for (int32_t h = 1; h <= r->holes; h++) {
    const FitRing *q = &r[h];
    if (x < q->box[0] - tol || x > q->box[1] + tol || y < q->box[2] - tol || y > q->box[3] + tol)
      continue;
    if (point_in_polygon(x, y, q->pts, q->n, SA_RELOCATE_PRECISION, NULL) != 0) return 0.0;
  }
  for (int32_t h = 1; h <= r->holes; h++) {
    double d = 1e99;
    point_polygon_distance(x, y, r[h].pts, r[h].n, 0, &d, NULL, NULL, NULL);
    deep = fmin(deep, d);
  }
  return deep;
}

/* The depth below which a ring's depth is wanted exactly: a place whose sum passes the limit
   is not kept, so beyond the depth that takes the sum (now `depth`) past it, with room for
   rounding, the place is dropped either way. Without a limit: every depth. */
static double depth_bound(double limit, double depth, double weight) {
  if (!(limit < 1e98)) return INFINITY;
  return ((limit - depth) + 1e-12 * limit) / weight * (1.0 + 1e-9);
}

/* How much the relocated instance overlaps at the place (x, y) as the hodographs tell: over
   the partners whose hodograph holds it beyond the tolerance and none of whose holes holds
   it, the sum of the pair weight times how deep the place lies in the hodograph (its distance
   from the nearest boundary, which grows with the overlap); the sum stops growing once it
   passes limit. 0: a free place. The rings are summed in rising order with the index as without
   it, so that the sum and where it stops are the same. The bound of a ring's depth is worked
   out only for a ring whose box holds the place: most do not. */
static double fit_depth(FitRing *aRings, int32_t count, const FitIndex *pIndex, double x,
                        double y, double tol, double limit) {
  double depth = 0.0;
  if (pIndex && pIndex->rings && isfinite(x)) {
    int32_t nHits = 0;
    const int32_t *aHits = fit_index_cell(pIndex, x, &nHits);
    for (int32_t q = 0; q < nHits; q++) {
      FitRing *r = &aRings[aHits[q]];
      if (!ring_box_holds(r, x, y, tol)) continue;
      const double w = r->weight;
      const double deep = ring_depth(r, x, y, tol, depth_bound(limit, depth, w));
      if (deep == 0.0) continue;
      depth += w * deep;
      if (depth > limit) break;
    }
    return depth;
  }
  for (int32_t k = 0; k < count; k += 1 + aRings[k].holes) {
    FitRing *r = &aRings[k];
    if (!ring_box_holds(r, x, y, tol)) continue;
    const double w = r->weight;
    const double deep = ring_depth(r, x, y, tol, depth_bound(limit, depth, w));
    if (deep == 0.0) continue;
    depth += w * deep;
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
      const double *p = &r->pts[2 * v], *q = &r->pts[2 * (v + 1 < r->n ? v + 1 : 0)];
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
      const double *p = &r->pts[2 * v], *q = &r->pts[2 * (v + 1 < r->n ? v + 1 : 0)];
      FitEdge f = {fmin(p[0], q[0]), fmax(p[0], q[0]), fmin(p[1], q[1]), fmax(p[1], q[1]),
                   k, v, r->partner};
      if (f.x1 < ifp[0] - tol || f.x0 > ifp[1] + tol || f.y1 < ifp[2] - tol || f.y0 > ifp[3] + tol)
        continue;
      e[m++] = f;
    }
  }
  sa_stable_sort_by(e, m, [](const FitEdge &f) { return f.x0; });
  for (int32_t s = 0; s < m && *pn < SA_RELOCATE_PLACES; s++) {
    const FitRing *rs = &aRings[e[s].ring];
    const int32_t vs = e[s].v, ws = vs + 1 < rs->n ? vs + 1 : 0;
    const double *p1 = &rs->pts[2 * vs], *p2 = &rs->pts[2 * ws];
    const FitEdge es = e[s];
    for (int32_t t = s + 1; t < m && e[t].x0 <= es.x1 && *pn < SA_RELOCATE_PLACES; t++) {
      if (e[t].y0 > es.y1 || e[t].y1 < es.y0 || e[t].partner == es.partner) continue;
      const FitRing *rt = &aRings[e[t].ring];
      const int32_t vt = e[t].v, wt = vt + 1 < rt->n ? vt + 1 : 0;
      const double *q1 = &rt->pts[2 * vt], *q2 = &rt->pts[2 * wt];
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
static int32_t fit_scan(FitRing *aRings, int32_t count, const FitIndex *pIndex, FitPlace *a,
                        int32_t n, double turn, double tol, FitChoice *pFree, FitChoice *aLow,
                        int32_t *pLow) {
  /* stable, in the order compare_points gives (the nearest first, then by x); inlined, as a
     relocation sorts thousands of places for each of its turns */
  std::stable_sort(a, a + n, [](const FitPlace &l, const FitPlace &r) {
    if (l.key_x < r.key_x) return true;
    if (l.key_x > r.key_x) return false;
    return l.key_y < r.key_y;
  });
  for (int32_t k = 0; k < n; k++) {
    double limit = *pLow == SA_RELOCATE_CHECKS ? aLow[SA_RELOCATE_CHECKS - 1].depth : 1e99;
    double depth = fit_depth(aRings, count, pIndex, a[k].x, a[k].y, tol, limit);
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
  sa_turned_box(c, i, turn, b);
  const double off[4] = {b[0] - c->pos_x[i], b[1] - c->pos_x[i], b[2] - c->pos_y[i],
                         b[3] - c->pos_y[i]};
  const double ifp[4] = {c->box_left - off[0], c->box_right - off[1], c->box_bottom - off[2],
                         sa_top_limit(c) - off[3]};
  if (ifp[1] < ifp[0] || ifp[3] < ifp[2]) return 0;
  const double tol = pow(10.0, -SA_RELOCATE_PRECISION);
  /* distances are those of the box centres: `from` is the reference point at which the
     turned piece's box has the centre the piece's box has now */
  double now[4];
  sa_move_box(c, i, now);
  const double from[2] = {(now[0] + now[1] - off[0] - off[1]) / 2.0,
                          (now[2] + now[3] - off[2] - off[3]) / 2.0};
  HodoOutput o = {};
  FitRing *aRings = NULL;
  int32_t count = 0, n = 0, found = 0;
  int32_t rc = fit_rings(c, i, turn, off, ifp, tol, &o, aBoxes, &aRings, &count);
  FitIndex index = {};
  if (rc == 0) {
    fit_index_build(aRings, count, tol, &index);
    fit_vertex_places(aRings, count, ifp, from, tol, aPlaces, &n);
    found = fit_scan(aRings, count, &index, aPlaces, n, turn, tol, pFree, aLow, pLow);
  }
  if (rc == 0 && !found) {
    rc = fit_crossing_places(aRings, count, ifp, from, tol, aPlaces, &n);
    if (rc == 0)
      found = fit_scan(aRings, count, &index, aPlaces, n, turn, tol, pFree, aLow, pLow);
  }
  fit_index_free(&index);
  fit_rings_free(aRings, count);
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
  g_sa_moves[0] = MoveRec{i, 0.0, 0.0, 0.0};
  g_sa_move_count = 1;
  double before = sa_listed_weighted_overlap(c, g_sa_moves, 1);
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
    g_sa_moves[0] = m;
    g_sa_move_count = 1;
    sa_make_listed_moves(c, &g_sa);
    double after = sa_listed_weighted_overlap(c, g_sa_moves, 1);
    sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    if (after - before < best_delta - 1e-12 * fabs(before)) {
      best_delta = after - before;
      best = m;
    }
    if (after <= 0.0) break;
  }
  if (!(best_delta < 0.0)) return 1;
  g_sa_moves[0] = best;
  g_sa_move_count = 1;
  sa_make_listed_moves(c, &g_sa);
  *pDelta = sa_listed_weighted_overlap(c, g_sa_moves, 1) - before;
  return 0;
}

int32_t sa_relocate_instance(int32_t i, double *pDelta) {
  *pDelta = 0.0;
  AnnealConfRec *c = &g_sa_conf;
  if (i < 1 || i > c->n || !sa_is_free(c, i) || c->vcount[i] == 0) return 1;
  /* as in the overlap removal: only a piece free to move in y and bound to no partner */
  const StencilRec *st = &stencil_table[c->inst_stencil[i]];
  if (sa_layered() || st->surface_pos_mode == 1 || sa_has_partners(c->inst_stencil[i])) return 1;
  return relocate(c, i, pDelta);
}

/* A shift (u below 0.8), a turn (below 0.93) or an exchange of instance i, made when it
   does not raise the weighted overlap of the moved pieces' pairs, else undone; 1 when it was
   made, *pDelta then the change. */
static int32_t drawn_move(AnnealConfRec *c, int32_t i, double u, double *pDelta) {
  int32_t count = 1, rc;
  if (u < 0.8) rc = sa_draw_shift(c, i, &g_sa_moves[0]);
  else if (u < 0.93) rc = sa_draw_turn(c, i, &g_sa_moves[0]);
  else { rc = sa_draw_swap(c, i, g_sa_moves); count = 2; }
  if (rc != 0) return 0;
  count = sa_append_rotation_partners(c, g_sa_moves, count);
  if (sa_pattern_aligns_moves()) {
    sa_align_moves_to_pattern(c, g_sa_moves, count);
    if (!sa_moves_inside_box(c, g_sa_moves, count)) return 0;
  }
  return sa_make_unless_worse(c, count, pDelta);
}

/* The share of the overlap removal's steps that push a row of pieces, where pushes apply;
   the other moves keep their proportions in the rest. */
#define SA_PUSH_SHARE 0.25

int32_t sa_remove_overlaps(int64_t idle_limit, int64_t deadline_ms) {
  AnnealConfRec *c = &g_sa_conf;
  sa_reset_pair_weights();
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
    int32_t i = sa_draw_overlapping_instance(c, &overlapping);
    if (overlapping == 0) return 0;
    if (i == 0 || ++idle > idle_limit) return 1;
    int32_t raised = 0;
    if (++stuck > stuck_limit) {
      sa_raise_pair_weights(c);
      stuck = 0;
      weighted_low = 1e99;
      raised = 1;
    }
    double u = rand_unit(), delta = 0.0;
    /* a vertical line search could cross the fold or leave a reference line */
    int32_t free_y = !sa_layered() && stencil_table[c->inst_stencil[i]].surface_pos_mode != 1;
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
      moved = sa_search_line(c, i, u < 0.3 || u >= 0.5, &delta) == 0;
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
