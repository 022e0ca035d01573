/*
 * splice_intervals.cpp: the splice record of a run and the splice-mark checks (see
 * splice_intervals.h).
 */
#include "nestengine/foundation/splice_intervals.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/surface_limits.h"

/* Breakpoints this close belong together: a range touching a stretch merges with it. */
#define COVER_TOLERANCE 1e-8
/* Slack of the length test of a candidate. */
#define LENGTH_SLACK 0.0001
/* Two candidates this close in both ends are one. */
#define CANDIDATE_EQUAL 1e-8
/* How far beside a candidate's end the cover is looked at. */
#define BORDER_PROBE 0.001
/* Widening of every illegal region on both sides. */
#define REGION_WIDENING 1e-9
/* Below this a maximum splice length limits the candidates. */
#define LENGTH_UNLIMITED 1e98
#define NO_VALUE 1e99

SpliceRangeList g_splice_candidates = {nullptr, 0, 0};
SpliceRangeList g_splice_pieces = {nullptr, 0, 0};
double *g_splice_cover = nullptr;
int32_t g_splice_cover_count = 0;

namespace {
int32_t nCoverCapacity = 0;
SpliceRangeList sSavedCandidates = {nullptr, 0, 0};
SpliceRangeList sSavedPieces = {nullptr, 0, 0};
double *aSavedCover = nullptr;
int32_t nSavedCoverCount = 0;
int32_t nSavedCoverCapacity = 0;
double rMaxDistance = 0.0;
double rMaxLength = NO_VALUE;
}  // namespace

static int32_t fabs_diff_within(double a, double b) { return fabs(a - b) <= CANDIDATE_EQUAL; }

/* ---- Storage ---- */

/* Room for at least `needed` elements of `size` bytes in *ppBlock (capacity *pCapacity, which
   only grows). 0, or 99 with the block untouched. */
static int32_t reserve(void **ppBlock, int32_t *pCapacity, int32_t needed, size_t size) {
  if (needed <= *pCapacity) return 0;
  if (needed > 1000000000) return 99;
  int32_t capacity = *pCapacity < 8 ? 8 : *pCapacity;
  while (capacity < needed) capacity = capacity > 500000000 ? needed : 2 * capacity;
  void *pGrown = ne_realloc(*ppBlock, (size_t)capacity * size);
  if (!pGrown) return 99;
  *ppBlock = pGrown;
  *pCapacity = capacity;
  return 0;
}

static int32_t reserve_ranges(SpliceRangeList *pList, int32_t needed) {
  void *pBlock = pList->ranges;
  int32_t rc = reserve(&pBlock, &pList->capacity, needed, sizeof(SpliceRegion));
  pList->ranges = (SpliceRegion *)pBlock;
  return rc;
}

static int32_t reserve_cover(double **paCover, int32_t *pCapacity, int32_t needed) {
  void *pBlock = *paCover;
  int32_t rc = reserve(&pBlock, pCapacity, needed, sizeof(double));
  *paCover = (double *)pBlock;
  return rc;
}

static void free_ranges(SpliceRangeList *pList) {
  ne_free(pList->ranges);
  pList->ranges = nullptr;
  pList->count = 0;
  pList->capacity = 0;
}

static int32_t copy_ranges(SpliceRangeList *pDst, const SpliceRangeList *pSrc) {
  if (reserve_ranges(pDst, pSrc->count)) return 99;
  if (pSrc->count > 0) memcpy(pDst->ranges, pSrc->ranges, (size_t)pSrc->count * sizeof(SpliceRegion));
  pDst->count = pSrc->count;
  return 0;
}

int32_t free_constraint_buffers(void) {
  free_ranges(&g_splice_candidates);
  free_ranges(&g_splice_pieces);
  free_ranges(&sSavedCandidates);
  free_ranges(&sSavedPieces);
  ne_free(g_splice_cover);
  g_splice_cover = nullptr;
  g_splice_cover_count = 0;
  nCoverCapacity = 0;
  ne_free(aSavedCover);
  aSavedCover = nullptr;
  nSavedCoverCount = 0;
  nSavedCoverCapacity = 0;
  return 0;
}

int32_t splice_intervals_init(double max_distance, double max_length) {
  free_constraint_buffers();
  rMaxDistance = max_distance;
  rMaxLength = max_length;
  if (reserve_cover(&g_splice_cover, &nCoverCapacity, 1)) return 99;
  g_splice_cover[0] = -NO_VALUE;
  g_splice_cover_count = 1;
  return 0;
}

const SpliceRangeList *splice_saved_candidates(void) { return &sSavedCandidates; }
const SpliceRangeList *splice_saved_pieces(void) { return &sSavedPieces; }
const double *splice_saved_cover(int32_t *pCount) {
  if (pCount) *pCount = nSavedCoverCount;
  return aSavedCover;
}

/* ---- Adding a piece ---- */

/* Removes the cover's breakpoints from index `from` up to `to` (exclusive). */
static void cover_remove(int32_t from, int32_t to) {
  if (to <= from) return;
  memmove(&g_splice_cover[from], &g_splice_cover[to],
          (size_t)(g_splice_cover_count - to) * sizeof(double));
  g_splice_cover_count -= to - from;
}

/* The cover becomes its union with [x1, x2]; room for two more breakpoints is reserved. */
static void cover_unite(double x1, double x2) {
  const double t = COVER_TOLERANCE;
  double *c = g_splice_cover;
  int32_t j = g_splice_cover_count - 1;
  while (j >= 0 && !(c[j] < x2 + t)) j--;
  if (j < 0) return;
  if (c[j] + t < x1) {
    /* The range lies past breakpoint j: in an uncovered stretch it becomes a stretch of its
       own; in a covered one it is covered already. */
    if (j % 2 == 1) return;
    memmove(&c[j + 3], &c[j + 1], (size_t)(g_splice_cover_count - j - 1) * sizeof(double));
    c[j + 1] = x1;
    c[j + 2] = x2;
    g_splice_cover_count += 2;
    return;
  }
  /* The range reaches breakpoint j. An end at j is pushed out to x2 when x2 lies beyond it;
     a start at j lies inside the range and goes with the breakpoints it spans. */
  if (j % 2 == 0 && c[j] < x2) c[j] = x2;
  int32_t k = 1;
  while (k < g_splice_cover_count && c[k] + t < x1) k++;
  if (k % 2 == 1) {
    /* The first breakpoint the range reaches starts a stretch: it starts at x1 now (or
       earlier when it did), and is kept. */
    if (x1 < c[k]) c[k] = x1;
    k++;
  }
  if (j % 2 == 1) j++;
  cover_remove(k, j);
}

int32_t splice_intervals_add(double x1, double x2) {
  /* The state before this addition. */
  if (copy_ranges(&sSavedCandidates, &g_splice_candidates) ||
      copy_ranges(&sSavedPieces, &g_splice_pieces) ||
      reserve_cover(&aSavedCover, &nSavedCoverCapacity, g_splice_cover_count))
    return 99;
  if (g_splice_cover_count > 0)
    memcpy(aSavedCover, g_splice_cover, (size_t)g_splice_cover_count * sizeof(double));
  nSavedCoverCount = g_splice_cover_count;
  /* Room for everything this addition appends, before anything changes. */
  if (reserve_ranges(&g_splice_candidates, g_splice_candidates.count + 2) ||
      reserve_ranges(&g_splice_pieces, g_splice_pieces.count + 1) ||
      reserve_cover(&g_splice_cover, &nCoverCapacity, g_splice_cover_count + 3))
    return 99;
  if (g_splice_cover_count == 0) g_splice_cover[g_splice_cover_count++] = -NO_VALUE;

  SpliceRegion *aCand = g_splice_candidates.ranges;
  for (int32_t i = 0; i < g_splice_candidates.count; i++) {
    if (aCand[i].hi > x1 && aCand[i].hi < x2 && x1 < aCand[i].lo) aCand[i].lo = x1;
  }
  /* A new splice at either end of the piece must reach back to the start of every earlier
     piece that the end cuts. */
  double l1 = x1, l2 = x2;
  for (int32_t i = 0; i < g_splice_pieces.count; i++) {
    const SpliceRegion *p = &g_splice_pieces.ranges[i];
    if (p->lo < x1 && x1 < p->hi && p->lo < l1) l1 = p->lo;
    if (p->lo < x2 && x2 < p->hi && p->lo < l2) l2 = p->lo;
  }
  aCand[g_splice_candidates.count++] = SpliceRegion{l1, x1};
  aCand[g_splice_candidates.count++] = SpliceRegion{l2, x2};

  if (rMaxLength < LENGTH_UNLIMITED) {
    int32_t i = 0;
    while (i < g_splice_candidates.count) {
      if (aCand[i].hi > aCand[i].lo + rMaxLength + LENGTH_SLACK)
        aCand[i] = aCand[--g_splice_candidates.count];
      else
        i++;
    }
  }
  if (g_splice_candidates.count > 1) {
    qsort(aCand, (size_t)g_splice_candidates.count, sizeof *aCand, compare_points);
    int32_t nKept = 1;
    for (int32_t i = 1; i < g_splice_candidates.count; i++) {
      const SpliceRegion *pLast = &aCand[nKept - 1];
      if (fabs_diff_within(aCand[i].lo, pLast->lo) && fabs_diff_within(aCand[i].hi, pLast->hi))
        continue;
      aCand[nKept++] = aCand[i];
    }
    g_splice_candidates.count = nKept;
  }

  cover_unite(x1, x2);
  g_splice_pieces.ranges[g_splice_pieces.count++] = SpliceRegion{x1, x2};
  return 0;
}

/* ---- Reading the record ---- */

int32_t splice_x_covered(double x) {
  for (int32_t i = g_splice_cover_count - 1; i >= 0; i--)
    if (g_splice_cover[i] <= x) return i % 2 == 1 ? 1 : 0;
  return 0;
}

int32_t splice_marks_collect(double max_length, SpliceRegion **ppOut, int32_t *pCount) {
  *ppOut = nullptr;
  *pCount = 0;
  int32_t n = g_splice_candidates.count;
  SpliceRegion *aOut = (SpliceRegion *)ne_malloc((size_t)(n > 0 ? n : 1) * sizeof *aOut);
  if (!aOut) return 99;
  int32_t nOut = 0;
  for (int32_t i = 0; i < n; i++) {
    const SpliceRegion *p = &g_splice_candidates.ranges[i];
    if (p->hi <= p->lo + max_length + LENGTH_SLACK) aOut[nOut++] = *p;
  }
  *ppOut = aOut;
  *pCount = nOut;
  return 0;
}

/* The first stretch end at or above x (-1: none). */
static int32_t first_end_from(double x, double *pEnd) {
  for (int32_t e = 2; e < g_splice_cover_count; e += 2) {
    if (g_splice_cover[e] >= x) {
      *pEnd = g_splice_cover[e];
      return e;
    }
  }
  return -1;
}

/* The last stretch start at or below x (-1: none). */
static int32_t last_start_to(double x, double *pStart) {
  int32_t s = g_splice_cover_count - 2;
  if (s % 2 == 0) s--;
  for (; s >= 1; s -= 2) {
    if (g_splice_cover[s] <= x) {
      *pStart = g_splice_cover[s];
      return s;
    }
  }
  return -1;
}

int32_t splice_marks_check(const SpliceRegion *aMarks, int32_t count, double max_distance,
                           double max_length, int32_t *pLegal) {
  const double D = max_distance, L = max_length;
  *pLegal = 1;
  if (count < 1 || !aMarks) return 0;
  double pos = aMarks[0].lo > g_surface_box.min_x ? aMarks[0].lo : g_surface_box.min_x;
  for (int32_t i = 0; i + 1 < count; i++) {
    const SpliceRegion *pCur = &aMarks[i], *pNext = &aMarks[i + 1];
    if (pos + D + LENGTH_SLACK < pNext->hi - L) {
      /* The next splice is out of reach: the stretches around this one and the next must
         each stay within the distance. */
      double e = 0.0, s = 0.0;
      int32_t bA = first_end_from(pCur->hi - COVER_TOLERANCE, &e) >= 0 && e - pCur->lo <= D;
      int32_t bB = last_start_to(pNext->lo + COVER_TOLERANCE, &s) >= 0 && pNext->lo - s <= D;
      if (!bA || !bB) {
        *pLegal = 0;
        return 0;
      }
    }
    double s = 0.0;
    if (last_start_to(pNext->lo + COVER_TOLERANCE, &s) < 0) s = 0.0;
    double reach = pos + D < pNext->lo ? pos + D : pNext->lo;
    if (s + D > reach) reach = s + D;
    pos = reach < pNext->lo ? reach : pNext->lo;
  }
  return 0;
}

/* Appends [lo, hi] to the regions; 0, or 99 when memory is short. */
static int32_t region_append(SpliceRegion **paRegions, int32_t *pCount, double lo, double hi) {
  SpliceRegion *aGrown =
      (SpliceRegion *)ne_realloc(*paRegions, (size_t)(*pCount + 1) * sizeof(SpliceRegion));
  if (!aGrown) return 99;
  aGrown[*pCount] = SpliceRegion{lo, hi};
  *paRegions = aGrown;
  (*pCount)++;
  return 0;
}

int32_t splice_marks_calc_illegal_regions(double xmin, double xmax, double max_distance,
                                          double max_length, SpliceRegion **ppRegions,
                                          int32_t *pCount) {
  NEST_COUNT_CALL();
  *ppRegions = nullptr;
  *pCount = 0;
  const int32_t n = g_splice_candidates.count;
  if (n < 1) return 0;
  const double W = xmax - xmin, D = max_distance, L = max_length;
  /* The routine widens the candidates as it goes, on a copy. */
  SpliceRegion *c = (SpliceRegion *)ne_malloc((size_t)n * sizeof *c);
  int32_t *aE = (int32_t *)ne_malloc((size_t)n * sizeof *aE);
  int32_t *aS = (int32_t *)ne_malloc((size_t)n * sizeof *aS);
  SpliceRegion *aRegions = nullptr;
  int32_t nRegions = 0, rc = 0;
  if (!c || !aE || !aS) {
    rc = 99;
    goto done;
  }
  memcpy(c, g_splice_candidates.ranges, (size_t)n * sizeof *c);
  for (int32_t i = 0; i < n; i++) {
    aE[i] = splice_x_covered(c[i].hi + BORDER_PROBE) ? 0 : 1;
    aS[i] = splice_x_covered(c[i].lo - BORDER_PROBE) ? 0 : 1;
  }
  aE[n - 1] = 1;
  aS[0] = 1;
  {
    int32_t last = 0;
    for (int32_t i = 0; i < n && rc == 0; i++) {
      int32_t bBlocked = i >= 1 && i <= n - 2 && c[last].lo + D > c[i + 1].lo;
      if (aE[i]) {
        if (i == 0) {
          append_error_entry("splice_marks_calc_illegal_regions", dl, nCallCount, "i==0 error");
          rc = 9;
          break;
        }
        double e = c[i - 1].lo + D + L - W;
        if (i < n - 1 && c[i + 1].lo + L - W < e) e = c[i + 1].lo + L - W;
        double f = c[i].hi - L;
        if (e < f && !bBlocked) {
          rc = region_append(&aRegions, &nRegions, e - REGION_WIDENING, f + REGION_WIDENING);
          if (f < c[i].lo) c[i].lo = f;
          if (i < n - 1 && e + W > c[i].hi) c[i].hi = e + W;
          last = i;
        }
      }
      if (rc == 0 && aS[i]) {
        double v = c[i].lo + L - W, u;
        if (i == 0) {
          u = c[i + 1].hi - D - L;
        } else if (i < n - 1) {
          u = c[i - 1].hi - L;
          if (c[i + 1].hi - D - L > u) u = c[i + 1].hi - D - L;
        } else {
          u = c[i - 1].hi - L;
        }
        if (v < u && !bBlocked) {
          rc = region_append(&aRegions, &nRegions, v - REGION_WIDENING, u + REGION_WIDENING);
          if (i > 0 && u < c[i].lo) c[i].lo = u;
          if (v + W > c[i].hi) c[i].hi = v + W;
          last = i;
        }
      }
      if (rc == 0 && !aE[i] && !aS[i] && !bBlocked) {
        double p = c[i - 1].lo + D < c[i].lo + L ? c[i - 1].lo + D : c[i].lo + L;
        double q = c[i].hi - L > c[i + 1].lo - D ? c[i].hi - L : c[i + 1].lo - D;
        if (p - W < q) {
          rc = region_append(&aRegions, &nRegions, p - W - REGION_WIDENING, q + REGION_WIDENING);
          last = i;
        }
      }
    }
  }
done:
  ne_free(c);
  ne_free(aE);
  ne_free(aS);
  if (rc != 0) {
    ne_free(aRegions);
    return rc;
  }
  *ppRegions = aRegions;
  *pCount = nRegions;
  return 0;
}
