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

/* What an entry's box is made of, array by array of the placement: when none of it changed,
   neither did the box (a placed outline moves with its entry's position, angle and flip).
   Each array is kept as it was at the last call and compared with it in blocks of entries, so
   that a call with nothing moved costs a few comparisons of memory. */
enum { POSE_FIELDS = 10, POSE_BLOCK = 64 };

/* A sorted entry: its box's min x and its number (ties by number) */
typedef struct SortKey {
  double x0;
  int32_t j;
  int32_t pad;
} SortKey;

enum { WHERE_NONE = 0, WHERE_SORTED = 1, WHERE_ODD = 2 };

static unsigned char *aPoseCopy[POSE_FIELDS];  /* entries 0 .. nEntries of each array */
static double *aX0 = nullptr, *aX1 = nullptr;
static int32_t *aWhere = nullptr;
static SortKey *aSorted = nullptr;  /* the placed entries with a finite box, by min x */
static int32_t nSorted = 0;
static int32_t *aOdd = nullptr;     /* the placed entries with an empty or unbounded box */
static int32_t nOdd = 0;
static int32_t *aChanged = nullptr;
static uint32_t *aSeen = nullptr;   /* the stamp of the call that listed the entry as changed */
static uint32_t nStamp = 0;
static int32_t *aOut = nullptr;
static uint64_t *aBits = nullptr;   /* one bit per entry, all clear between calls */
static int32_t nEntries = -1;
static double wMax = 0.0;           /* no sorted box is wider (a bound: removals keep it) */

/* The arrays an entry's box is made of and their bytes per entry; 0 when one is missing. */
static int32_t pose_fields(const PlacementRec *st, const unsigned char **aSrc, size_t *aSize) {
  const void *a[POSE_FIELDS] = {st->placed,       st->outline,      st->outline_count,
                                st->position,     st->angle,        st->flip,
                                st->min_x_vertex, st->max_x_vertex, st->min_y_vertex,
                                st->max_y_vertex};
  const size_t z[POSE_FIELDS] = {sizeof *st->placed,       sizeof *st->outline,
                                 sizeof *st->outline_count, 2 * sizeof *st->position,
                                 sizeof *st->angle,         sizeof *st->flip,
                                 sizeof *st->min_x_vertex,  sizeof *st->max_x_vertex,
                                 sizeof *st->min_y_vertex,  sizeof *st->max_y_vertex};
  for (int32_t f = 0; f < POSE_FIELDS; f++) {
    if (!a[f]) return 0;
    aSrc[f] = (const unsigned char *)a[f];
    aSize[f] = z[f];
  }
  return 1;
}

void free_placed_window_index(void) {
  for (int32_t f = 0; f < POSE_FIELDS; f++) {
    ne_free(aPoseCopy[f]);
    aPoseCopy[f] = nullptr;
  }
  ne_free(aX0);
  ne_free(aX1);
  ne_free(aWhere);
  ne_free(aSorted);
  ne_free(aOdd);
  ne_free(aChanged);
  ne_free(aSeen);
  ne_free(aOut);
  ne_free(aBits);
  aBits = nullptr;
  aX0 = aX1 = nullptr;
  aWhere = aOdd = aChanged = aOut = nullptr;
  aSeen = nullptr;
  aSorted = nullptr;
  nSorted = nOdd = 0;
  nEntries = -1;
  wMax = 0.0;
}

static int32_t alloc_index(int32_t n, const size_t *aSize) {
  free_placed_window_index();
  size_t m = (size_t)n + 1;
  int32_t bShort = 0;
  for (int32_t f = 0; f < POSE_FIELDS; f++) {
    aPoseCopy[f] = (unsigned char *)ne_malloc(m * aSize[f]);
    bShort |= !aPoseCopy[f];
  }
  aX0 = (double *)ne_calloc(m, sizeof *aX0);
  aX1 = (double *)ne_calloc(m, sizeof *aX1);
  aWhere = (int32_t *)ne_calloc(m, sizeof *aWhere);
  aSorted = (SortKey *)ne_calloc(m, sizeof *aSorted);
  aOdd = (int32_t *)ne_calloc(m, sizeof *aOdd);
  aChanged = (int32_t *)ne_calloc(m, sizeof *aChanged);
  aSeen = (uint32_t *)ne_calloc(m, sizeof *aSeen);
  aOut = (int32_t *)ne_calloc(m, sizeof *aOut);
  aBits = (uint64_t *)ne_calloc(m / 64 + 1, sizeof *aBits);
  if (bShort || !aX0 || !aX1 || !aWhere || !aSorted || !aOdd || !aChanged || !aSeen || !aOut ||
      !aBits) {
    free_placed_window_index();
    return 99;
  }
  nEntries = n;
  return 0;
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

/* Measures entry j; bInsert puts it in its sorted place, else at the end (the caller
   sorts). */
static void put_in(const PlacementRec *st, int32_t j, int32_t bInsert) {
  if (!st->placed[j]) return;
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

static void rebuild(const PlacementRec *st, const unsigned char *const *aSrc,
                    const size_t *aSize) {
  for (int32_t f = 0; f < POSE_FIELDS; f++)
    memcpy(aPoseCopy[f], aSrc[f], ((size_t)nEntries + 1) * aSize[f]);
  nSorted = nOdd = 0;
  wMax = 0.0;
  for (int32_t j = 1; j <= nEntries; j++) {
    aWhere[j] = WHERE_NONE;
    put_in(st, j, 0);
  }
  qsort(aSorted, (size_t)nSorted, sizeof *aSorted, compare_keys);
}

/* Brings the index up to st: only the entries whose pose changed are measured again. */
static int32_t refresh(const PlacementRec *st, const unsigned char *const *aSrc,
                       const size_t *aSize) {
  if (nEntries != st->count || !aPoseCopy[0]) {
    if (alloc_index(st->count, aSize) != 0) return 99;
    rebuild(st, aSrc, aSize);
    return 0;
  }
  if (++nStamp == 0) {
    memset(aSeen, 0, ((size_t)nEntries + 1) * sizeof *aSeen);
    nStamp = 1;
  }
  int32_t nChanged = 0, nLimit = 16 + nEntries / 8;
  for (int32_t f = 0; f < POSE_FIELDS && nChanged <= nLimit; f++) {
    const size_t z = aSize[f];
    const unsigned char *now = aSrc[f], *was = aPoseCopy[f];
    /* most calls find nothing moved: one comparison of the whole array tells */
    if (nEntries < 1 || memcmp(now + z, was + z, (size_t)nEntries * z) == 0) continue;
    for (int32_t b = 1; b <= nEntries && nChanged <= nLimit; b += POSE_BLOCK) {
      int32_t e = b + POSE_BLOCK - 1 < nEntries ? b + POSE_BLOCK - 1 : nEntries;
      if (memcmp(now + (size_t)b * z, was + (size_t)b * z, (size_t)(e - b + 1) * z) == 0) continue;
      for (int32_t j = b; j <= e; j++) {
        if (aSeen[j] == nStamp || memcmp(now + (size_t)j * z, was + (size_t)j * z, z) == 0)
          continue;
        aSeen[j] = nStamp;
        aChanged[nChanged++] = j;
      }
    }
  }
  if (nChanged > nLimit) {
    rebuild(st, aSrc, aSize);
    return 0;
  }
  for (int32_t i = 0; i < nChanged; i++) {
    int32_t j = aChanged[i];
    for (int32_t f = 0; f < POSE_FIELDS; f++)
      memcpy(aPoseCopy[f] + (size_t)j * aSize[f], aSrc[f] + (size_t)j * aSize[f], aSize[f]);
    take_out(j);
    put_in(st, j, 1);
  }
  return 0;
}

int32_t placed_entries_in_window(const PlacementRec *st, double lo, double hi,
                                 const int32_t **pEntries, int32_t *pCount) {
  *pEntries = nullptr;
  *pCount = 0;
  const unsigned char *aSrc[POSE_FIELDS];
  size_t aSize[POSE_FIELDS];
  if (!st || st->count < 0 || !pose_fields(st, aSrc, aSize)) return 1;
  if (refresh(st, aSrc, aSize) != 0) return 99;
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
      /* a long neighbourhood (a wide window on a long marker) comes out of a bit per entry
         in rising order, in the time of its count and a pass over the words it spans */
      int32_t wLo = aOut[0] >> 6, wHi = wLo;
      for (int32_t k = 0; k < n; k++) {
        int32_t w = aOut[k] >> 6;
        aBits[w] |= (uint64_t)1 << (aOut[k] & 63);
        if (w < wLo) wLo = w;
        if (w > wHi) wHi = w;
      }
      int32_t k = 0;
      for (int32_t w = wLo; w <= wHi; w++) {
        uint64_t b = aBits[w];
        aBits[w] = 0;
        while (b) {
          aOut[k++] = (w << 6) + __builtin_ctzll(b);
          b &= b - 1;
        }
      }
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
