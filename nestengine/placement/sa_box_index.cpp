/*
 * sa_box_index.cpp: the annealing's index of instances by x, so that a step measures the
 * pieces near the moved one and not every piece of the marker.
 *
 * The surface is cut into cells along x about as wide as the widest piece; an instance is
 * listed in every cell its x extent reaches (the extent of its outline's box and its frame's
 * box together). The places that change a box (sa_instance_box, sa_frame_box, the translation
 * in sa_apply_record) tell the index, which moves the instance between cells when its cells
 * change. A query gives, in rising order, every instance whose extent may meet an x range
 * (more than meet it, never fewer); the callers test each as they tested every instance
 * before, so the pieces measured and the order they are measured in are the same.
 *
 * The index is made at the first query of a configuration and dropped with it. On folded
 * fabric (where a folded piece's boxes are made elsewhere) and when memory is short there is
 * no index: a query then answers -1 and the caller looks at every instance. Owns the index.
 */
#include "nestengine/placement/sa_anneal_internal.h"

#include <algorithm>

typedef struct BoxCell {
  int32_t *items;
  int32_t count, cap;
} BoxCell;

static struct {
  int32_t state;         /* 0 not made, 1 made, -1 none for this configuration */
  const AnnealConfRec *conf;
  int32_t n;
  double x0, width;      /* where cell 0 starts; the width of a cell */
  int32_t cells;
  BoxCell *cell;         /* cells; the last takes what lies beyond, the first what lies before */
  int32_t top;           /* no cell right of this one lists an instance */
  int32_t *first, *last; /* per instance its cells; first -1: listed with the odd ones */
  BoxCell odd;           /* instances without a finite extent, given by every query */
  uint32_t *seen;        /* per instance the stamp of the query that gave it */
  uint32_t stamp;
  int32_t *out;          /* room for n + 1 instances */
} s_ix;

static void cell_free(BoxCell *b) {
  ne_free(b->items);
  *b = BoxCell{};
}

void sa_box_index_reset(void) {
  for (int32_t q = 0; s_ix.cell && q < s_ix.cells; q++) cell_free(&s_ix.cell[q]);
  ne_free(s_ix.cell);
  cell_free(&s_ix.odd);
  ne_free(s_ix.first);
  ne_free(s_ix.last);
  ne_free(s_ix.seen);
  ne_free(s_ix.out);
  memset(&s_ix, 0, sizeof s_ix);
}

static int32_t cell_add(BoxCell *b, int32_t i) {
  if (b->count == b->cap) {
    int32_t cap = b->cap ? 2 * b->cap : 4;
    int32_t *a = (int32_t *)ne_realloc(b->items, (size_t)cap * sizeof(int32_t));
    if (!a) return 99;
    b->items = a;
    b->cap = cap;
  }
  b->items[b->count++] = i;
  return 0;
}

static void cell_remove(BoxCell *b, int32_t i) {
  for (int32_t k = 0; k < b->count; k++)
    if (b->items[k] == i) {
      b->items[k] = b->items[--b->count];
      return;
    }
}

/* Instance i's x extent: its outline's box and its frame's; 0 when it has none that is a
   finite range. */
static int32_t extent_of(const AnnealConfRec *c, int32_t i, double *pLo, double *pHi) {
  double lo = c->min_x[i], hi = c->max_x[i];
  if (c->frame && c->frame[i]) {
    lo = fmin(lo, c->fmin_x[i]);
    hi = fmax(hi, c->fmax_x[i]);
  }
  *pLo = lo;
  *pHi = hi;
  return isfinite(lo) && isfinite(hi) && lo <= hi;
}

static int32_t cell_of(double x) {
  double q = floor((x - s_ix.x0) / s_ix.width);
  return (int32_t)fmin(fmax(q, 0.0), (double)(s_ix.cells - 1));
}

/* Lists instance i where its extent is now; 0 or 99. */
static int32_t place(const AnnealConfRec *c, int32_t i) {
  double lo = 0.0, hi = 0.0;
  if (!extent_of(c, i, &lo, &hi)) {
    s_ix.first[i] = s_ix.last[i] = -1;
    return cell_add(&s_ix.odd, i);
  }
  int32_t f = cell_of(lo), l = cell_of(hi);
  s_ix.first[i] = f;
  s_ix.last[i] = l;
  for (int32_t q = f; q <= l; q++)
    if (cell_add(&s_ix.cell[q], i) != 0) return 99;
  if (l > s_ix.top) s_ix.top = l;
  return 0;
}

static void unplace(int32_t i) {
  if (s_ix.first[i] < 0) {
    cell_remove(&s_ix.odd, i);
    return;
  }
  for (int32_t q = s_ix.first[i]; q <= s_ix.last[i]; q++) cell_remove(&s_ix.cell[q], i);
  while (s_ix.top > 0 && s_ix.cell[s_ix.top].count == 0) s_ix.top--;
}

/* Makes the index for configuration c: 0, or -1 when there is none. */
static int32_t make_index(const AnnealConfRec *c) {
  sa_box_index_reset();
  s_ix.conf = c;
  s_ix.n = c->n;
  s_ix.state = -1;
  if (sa_layered() || c->n < 1) return -1;
  double lo = 1e99, hi = -1e99, widest = 0.0;
  for (int32_t i = 1; i <= c->n; i++) {
    double a = 0.0, b = 0.0;
    if (!extent_of(c, i, &a, &b)) continue;
    lo = fmin(lo, a);
    hi = fmax(hi, b);
    widest = fmax(widest, b - a);
  }
  /* the box the annealing works in bounds where the pieces go */
  lo = fmin(lo, c->box_left);
  hi = fmax(hi, c->box_right);
  if (!isfinite(lo) || !isfinite(hi) || !(hi > lo) || !(widest > 0.0)) return -1;
  s_ix.x0 = lo;
  s_ix.width = fmax(widest, (hi - lo) / 65536.0);
  s_ix.cells = (int32_t)fmin(ceil((hi - lo) / s_ix.width) + 1.0, 65537.0);
  size_t m = (size_t)c->n + 1;
  s_ix.cell = (BoxCell *)ne_calloc((size_t)s_ix.cells, sizeof(BoxCell));
  s_ix.first = (int32_t *)ne_calloc(m, sizeof(int32_t));
  s_ix.last = (int32_t *)ne_calloc(m, sizeof(int32_t));
  s_ix.seen = (uint32_t *)ne_calloc(m, sizeof(uint32_t));
  s_ix.out = (int32_t *)ne_calloc(m, sizeof(int32_t));
  int32_t rc = s_ix.cell && s_ix.first && s_ix.last && s_ix.seen && s_ix.out ? 0 : 99;
  for (int32_t i = 1; i <= c->n && rc == 0; i++) rc = place(c, i);
  if (rc != 0) {
    sa_box_index_reset();
    s_ix.conf = c;
    s_ix.n = c->n;
    s_ix.state = -1;
    return -1;
  }
  s_ix.state = 1;
  return 0;
}

void sa_box_index_moved(const AnnealConfRec *c, int32_t i) {
  if (s_ix.state != 1 || c != s_ix.conf || i < 1 || i > s_ix.n) return;
  double lo = 0.0, hi = 0.0;
  int32_t bFinite = extent_of(c, i, &lo, &hi);
  if (bFinite && s_ix.first[i] >= 0 && cell_of(lo) == s_ix.first[i] && cell_of(hi) == s_ix.last[i])
    return;
  unplace(i);
  if (place(c, i) != 0) {
    /* memory short: no index for the rest of this configuration */
    sa_box_index_reset();
    s_ix.conf = c;
    s_ix.n = c->n;
    s_ix.state = -1;
  }
}

int32_t sa_box_index_near(const AnnealConfRec *c, double x0, double x1, const int32_t **pList) {
  *pList = nullptr;
  if (s_ix.conf != c || s_ix.n != c->n || s_ix.state == 0) make_index(c);
  if (s_ix.state != 1 || !(x0 <= x1)) return -1;
  if (++s_ix.stamp == 0) {
    memset(s_ix.seen, 0, ((size_t)s_ix.n + 1) * sizeof(uint32_t));
    s_ix.stamp = 1;
  }
  int32_t f = cell_of(x0), l = cell_of(x1);
  /* a range over much of the marker: looking at every instance costs less than sorting */
  if (4 * (int64_t)(l - f + 1) > s_ix.cells) return -1;
  int32_t n = 0;
  for (int32_t k = 0; k < s_ix.odd.count; k++) {
    int32_t i = s_ix.odd.items[k];
    s_ix.seen[i] = s_ix.stamp;
    s_ix.out[n++] = i;
  }
  for (int32_t q = f; q <= l; q++) {
    const BoxCell *b = &s_ix.cell[q];
    for (int32_t k = 0; k < b->count; k++) {
      int32_t i = b->items[k];
      if (s_ix.seen[i] == s_ix.stamp) continue;
      s_ix.seen[i] = s_ix.stamp;
      s_ix.out[n++] = i;
    }
  }
  /* rising: distinct numbers, so any way of ordering them gives the one order. Where the
     list holds a good part of the marker, reading the stamps of every instance in turn costs
     less than sorting it. */
  const int64_t sorting = n > 32 ? 4 * (int64_t)n * 6 : (int64_t)n * n / 2;
  if ((int64_t)s_ix.n <= sorting) {
    int32_t m = 0;
    for (int32_t i = 1; i <= s_ix.n; i++)
      if (s_ix.seen[i] == s_ix.stamp) s_ix.out[m++] = i;
  } else if (n > 32) {
    std::sort(s_ix.out, s_ix.out + n);
  } else {
    for (int32_t k = 1; k < n; k++) {
      int32_t v = s_ix.out[k], p = k;
      for (; p > 0 && s_ix.out[p - 1] > v; p--) s_ix.out[p] = s_ix.out[p - 1];
      s_ix.out[p] = v;
    }
  }
#ifndef NDEBUG
  /* every instance whose extent meets the range is given: the places that change a box all
     tell the index */
  for (int32_t i = 1; i <= c->n; i++) {
    double a = 0.0, b = 0.0;
    if (!extent_of(c, i, &a, &b) || b < x0 || a > x1) continue;
    if (s_ix.seen[i] != s_ix.stamp) abort();
  }
#endif
  *pList = s_ix.out;
  return n;
}

double sa_box_index_free_length(const AnnealConfRec *c) {
  if (s_ix.conf != c || s_ix.n != c->n || s_ix.state == 0) make_index(c);
  if (s_ix.state != 1) return -2e99;
  double l = -1e99;
  for (int32_t k = 0; k < s_ix.odd.count; k++) {
    int32_t i = s_ix.odd.items[k];
    if (sa_is_free(c, i) && c->vcount[i] > 0 && c->max_x[i] > l) l = c->max_x[i];
  }
  /* from the right: an instance not listed in cell q ends left of where q starts. The cells
     right of the top one are empty; a surface far longer than the marker has thousands. */
  for (int32_t q = s_ix.top; q >= 0; q--) {
    const BoxCell *b = &s_ix.cell[q];
    for (int32_t k = 0; k < b->count; k++) {
      int32_t i = b->items[k];
      if (sa_is_free(c, i) && c->vcount[i] > 0 && c->max_x[i] > l) l = c->max_x[i];
    }
    const double edge = s_ix.x0 + q * s_ix.width;
    if (q > 0 && l > edge + 1e-9 * (1.0 + fabs(edge))) break;
  }
  return l;
}
