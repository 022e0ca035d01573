/*
 * placed_window.cpp: the placed entries whose boxes meet an x window (see placed_window.h).
 */
#include "nestengine/hodographs/placed_window.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/hodographs/polygon_set_union.h"

void placed_entry_box(const PlacementRec *st, int32_t j, double *b) {
  const double *pts = st->outline ? st->outline[j] : nullptr;
  int32_t n = st->outline_count ? st->outline_count[j] : 0;
  if (!pts || n <= 0) {
    b[0] = b[2] = 1e99;
    b[1] = b[3] = -1e99;
    return;
  }
  if (st->min_x_vertex && st->max_x_vertex && st->min_y_vertex && st->max_y_vertex &&
      st->min_x_vertex[j] >= 0 && st->max_x_vertex[j] >= 0 && st->min_y_vertex[j] >= 0 &&
      st->max_y_vertex[j] >= 0) {
    b[0] = pts[2 * st->min_x_vertex[j]];
    b[1] = pts[2 * st->max_x_vertex[j]];
    b[2] = pts[2 * st->min_y_vertex[j] + 1];
    b[3] = pts[2 * st->max_y_vertex[j] + 1];
    return;
  }
  polygon_bbox(pts, n, &b[0], &b[1], &b[2], &b[3]);
}

/* ---- the index ---- */

/* What an entry's box is made of: when none of it changed, neither did the box (a placed
   outline moves with its entry's position, angle and flip). Filled whole, padding zeroed, so
   that poses compare byte by byte. */
typedef struct EntryPose {
  const double *outline;
  double x, y, angle;
  int32_t placed, count, flip;
  int32_t vertex[4];
  int32_t pad;
} EntryPose;

/* A sorted entry: its box's min x and its number (ties by number) */
typedef struct SortKey {
  double x0;
  int32_t j;
  int32_t pad;
} SortKey;

enum { WHERE_NONE = 0, WHERE_SORTED = 1, WHERE_ODD = 2 };

static EntryPose *aPose = nullptr;  /* 1 .. nEntries */
static double *aX0 = nullptr, *aX1 = nullptr;
static int32_t *aWhere = nullptr;
static SortKey *aSorted = nullptr;  /* the placed entries with a finite box, by min x */
static int32_t nSorted = 0;
static int32_t *aOdd = nullptr;     /* the placed entries with an empty or unbounded box */
static int32_t nOdd = 0;
static int32_t *aChanged = nullptr;
static int32_t *aOut = nullptr;
static int32_t nEntries = -1;
static double wMax = 0.0;           /* no sorted box is wider (a bound: removals keep it) */

void free_placed_window_index(void) {
  ne_free(aPose);
  ne_free(aX0);
  ne_free(aX1);
  ne_free(aWhere);
  ne_free(aSorted);
  ne_free(aOdd);
  ne_free(aChanged);
  ne_free(aOut);
  aPose = nullptr;
  aX0 = aX1 = nullptr;
  aWhere = aOdd = aChanged = aOut = nullptr;
  aSorted = nullptr;
  nSorted = nOdd = 0;
  nEntries = -1;
  wMax = 0.0;
}

static int32_t alloc_index(int32_t n) {
  free_placed_window_index();
  size_t m = (size_t)n + 1;
  aPose = (EntryPose *)ne_calloc(m, sizeof *aPose);
  aX0 = (double *)ne_calloc(m, sizeof *aX0);
  aX1 = (double *)ne_calloc(m, sizeof *aX1);
  aWhere = (int32_t *)ne_calloc(m, sizeof *aWhere);
  aSorted = (SortKey *)ne_calloc(m, sizeof *aSorted);
  aOdd = (int32_t *)ne_calloc(m, sizeof *aOdd);
  aChanged = (int32_t *)ne_calloc(m, sizeof *aChanged);
  aOut = (int32_t *)ne_calloc(m, sizeof *aOut);
  if (!aPose || !aX0 || !aX1 || !aWhere || !aSorted || !aOdd || !aChanged || !aOut) {
    free_placed_window_index();
    return 99;
  }
  nEntries = n;
  return 0;
}

static void pose_of(const PlacementRec *st, int32_t j, EntryPose *p) {
  memset(p, 0, sizeof *p);
  p->placed = st->placed[j] != 0;
  if (!p->placed) return;
  p->outline = st->outline[j];
  p->count = st->outline_count[j];
  p->x = st->position[2 * j];
  p->y = st->position[2 * j + 1];
  p->angle = st->angle[j];
  p->flip = st->flip[j];
  p->vertex[0] = st->min_x_vertex ? st->min_x_vertex[j] : -1;
  p->vertex[1] = st->max_x_vertex ? st->max_x_vertex[j] : -1;
  p->vertex[2] = st->min_y_vertex ? st->min_y_vertex[j] : -1;
  p->vertex[3] = st->max_y_vertex ? st->max_y_vertex[j] : -1;
}

static int key_less(double x0, int32_t j, const SortKey *k) {
  return x0 < k->x0 || (x0 == k->x0 && j < k->j);
}

/* The first sorted place whose key is not below (x0, j). */
static int32_t sorted_lower_bound(double x0, int32_t j) {
  int32_t lo = 0, hi = nSorted;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (key_less(x0, j, &aSorted[mid]) || (aSorted[mid].x0 == x0 && aSorted[mid].j == j))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

static void take_out(int32_t j) {
  if (aWhere[j] == WHERE_SORTED) {
    int32_t i = sorted_lower_bound(aX0[j], j);
    if (i < nSorted && aSorted[i].j == j) {
      memmove(&aSorted[i], &aSorted[i + 1], (size_t)(nSorted - i - 1) * sizeof *aSorted);
      nSorted--;
    }
  } else if (aWhere[j] == WHERE_ODD) {
    for (int32_t i = 0; i < nOdd; i++)
      if (aOdd[i] == j) {
        aOdd[i] = aOdd[--nOdd];
        break;
      }
  }
  aWhere[j] = WHERE_NONE;
}

/* Measures entry j from its pose; bInsert puts it in its sorted place, else at the end (the
   caller sorts). */
static void put_in(const PlacementRec *st, int32_t j, int32_t bInsert) {
  if (!aPose[j].placed) return;
  double b[4];
  placed_entry_box(st, j, b);
  aX0[j] = b[0];
  aX1[j] = b[1];
  if (!(isfinite(b[0]) && isfinite(b[1]) && b[0] <= b[1] && fabs(b[0]) < 1e98 &&
        fabs(b[1]) < 1e98)) {
    aOdd[nOdd++] = j;
    aWhere[j] = WHERE_ODD;
    return;
  }
  double w = b[1] - b[0];
  if (w > wMax) wMax = w;
  int32_t i = bInsert ? sorted_lower_bound(b[0], j) : nSorted;
  if (i < nSorted) memmove(&aSorted[i + 1], &aSorted[i], (size_t)(nSorted - i) * sizeof *aSorted);
  aSorted[i].x0 = b[0];
  aSorted[i].j = j;
  nSorted++;
  aWhere[j] = WHERE_SORTED;
}

static int compare_keys(const void *a, const void *b) {
  const SortKey *p = (const SortKey *)a, *q = (const SortKey *)b;
  if (key_less(p->x0, p->j, q)) return -1;
  if (key_less(q->x0, q->j, p)) return 1;
  return 0;
}

static int compare_entries(const void *a, const void *b) {
  int32_t p = *(const int32_t *)a, q = *(const int32_t *)b;
  return p < q ? -1 : p > q;
}

static void rebuild(const PlacementRec *st) {
  nSorted = nOdd = 0;
  wMax = 0.0;
  for (int32_t j = 1; j <= nEntries; j++) {
    pose_of(st, j, &aPose[j]);
    aWhere[j] = WHERE_NONE;
    put_in(st, j, 0);
  }
  qsort(aSorted, (size_t)nSorted, sizeof *aSorted, compare_keys);
}

/* Brings the index up to st: only the entries whose pose changed are measured again. */
static int32_t refresh(const PlacementRec *st) {
  if (nEntries != st->count || !aPose) {
    if (alloc_index(st->count) != 0) return 99;
    rebuild(st);
    return 0;
  }
  int32_t nChanged = 0;
  for (int32_t j = 1; j <= nEntries; j++) {
    EntryPose p;
    pose_of(st, j, &p);
    if (memcmp(&p, &aPose[j], sizeof p) == 0) continue;
    aPose[j] = p;
    aChanged[nChanged++] = j;
  }
  if (nChanged > 16 + nEntries / 8) {
    rebuild(st);
    return 0;
  }
  for (int32_t i = 0; i < nChanged; i++) {
    take_out(aChanged[i]);
    put_in(st, aChanged[i], 1);
  }
  return 0;
}

int32_t placed_entries_in_window(const PlacementRec *st, double lo, double hi,
                                 const int32_t **pEntries, int32_t *pCount) {
  *pEntries = nullptr;
  *pCount = 0;
  if (!st || !st->placed || !st->outline || !st->outline_count || !st->position || !st->angle ||
      !st->flip || st->count < 0)
    return 1;
  if (refresh(st) != 0) return 99;
  int32_t n = 0;
  if (isnan(lo) || isnan(hi)) {
    /* no order helps: every entry is tested (and none passes) */
    for (int32_t j = 1; j <= nEntries; j++)
      if (aWhere[j] != WHERE_NONE && aX1[j] >= lo && aX0[j] <= hi) aOut[n++] = j;
  } else {
    /* a box that reaches lo starts at most its width, at most wMax, before it */
    double start = lo - (2.0 * wMax + 1.0);
    int32_t i = sorted_lower_bound(start, -2147483647);
    for (; i < nSorted && aSorted[i].x0 <= hi; i++) {
      int32_t j = aSorted[i].j;
      if (aX1[j] >= lo) aOut[n++] = j;
    }
    for (int32_t k = 0; k < nOdd; k++) {
      int32_t j = aOdd[k];
      if (aX1[j] >= lo && aX0[j] <= hi) aOut[n++] = j;
    }
    if (n > 32) {
      qsort(aOut, (size_t)n, sizeof *aOut, compare_entries);
    } else {
      for (int32_t a = 1; a < n; a++)  /* a neighbourhood is short: no sort call */
        for (int32_t b = a; b > 0 && aOut[b - 1] > aOut[b]; b--) {
          int32_t t = aOut[b];
          aOut[b] = aOut[b - 1];
          aOut[b - 1] = t;
        }
    }
  }
  *pEntries = aOut;
  *pCount = n;
  return 0;
}
