/*
 * region_history.cpp: the table of region histories and their levels.
 */
#include "nestengine/placement/region_history.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"

/* One ring of a recorded set, shared by the levels that hold it unchanged: a cut changes the
   few rings the entry meets, and a copy of every ring per level made the history grow with
   the entries times the regions. A ring belongs to the level that recorded it first; the
   levels after it that hold it unchanged are dropped before it (levels go from the top). */
typedef struct RingBlock {
  int32_t count;
  double area;
  double *pts;             /* 2 * count, owned */
  const double *src;       /* the caller's ring it was last seen as: a hint, checked by content */
} RingBlock;

/* Every this many levels one holds its whole list of rings; the others hold how their list
   differs from the level below (runs of that level's list and rings of their own), so that
   the history grows with the rings a cut changes and not with every ring at every level. */
#define FULL_LEVEL_EVERY 32

/* One recorded region set */
typedef struct RegionLevel {
  int32_t shared;          /* 1: the rings are RingBlocks (below), else the level owns its
                              arrays (with holes) or shares the caller's */
  RingBlock **blocks;      /* shared and a full level: its ring_count rings, else null */
  int32_t *runs;           /* shared, not full: run_count pairs (first, length): a run of the
                              level below's list from first, or (-1, length): the next length
                              rings of made */
  int32_t run_count;
  RingBlock **made;        /* shared: the rings this level recorded first (it owns them) */
  int32_t made_count;
  int32_t entry;           /* the entry cut out last */
  double **rings;          /* ring_count rings */
  int32_t *counts;
  double *areas;
  int32_t ring_count;
  double ***holes;         /* per ring its hole rings, or null */
  int32_t **hole_counts;   /* per ring the vertex count of each hole */
  double **hole_areas;     /* per ring the area of each hole */
  int32_t *holes_per_ring; /* null: no holes */
} RegionLevel;

typedef struct RegionHistoryRec {
  RingBlock **top;         /* the whole list of rings of level top_level (null: not made) */
  int32_t top_count, top_level;
  int32_t *level;          /* per entry its level, -1 none */
  double *position;        /* per entry (x, y) when its level was recorded */
  double *angle;
  int32_t *flip;
  int32_t entry_count;
  RegionLevel *levels;
  int32_t level_count;
  int32_t capacity;
} RegionHistoryRec;

static RegionHistoryRec *aHistories = nullptr;
static int32_t *aInUse = nullptr;
static int32_t nHistories = 0;

static RegionHistoryRec *history(int32_t h) {
  if (h < 0 || h >= nHistories || !aInUse[h]) return nullptr;
  return &aHistories[h];
}

template <typename T>
static T *copy_of(const T *src, int32_t n) {
  if (!src || n <= 0) return nullptr;
  T *p = (T *)ne_malloc((size_t)n * sizeof(T));
  if (p) memcpy(p, src, (size_t)n * sizeof(T));
  return p;
}

static void block_free(RingBlock *b) {
  if (!b) return;
  ne_free(b->pts);
  ne_free(b);
}

static void level_free(RegionLevel *L, int32_t share) {
  if (L->shared) {
    for (int32_t r = 0; r < L->made_count; r++) block_free(L->made[r]);
    ne_free(L->made);
    ne_free(L->blocks);
    ne_free(L->runs);
  } else if (!share) {
    for (int32_t r = 0; r < L->ring_count; r++) {
      if (L->rings) ne_free(L->rings[r]);
      int32_t nh = L->holes_per_ring ? L->holes_per_ring[r] : 0;
      for (int32_t j = 0; j < nh && L->holes && L->holes[r]; j++) ne_free(L->holes[r][j]);
      if (L->holes) ne_free(L->holes[r]);
      if (L->hole_counts) ne_free(L->hole_counts[r]);
      if (L->hole_areas) ne_free(L->hole_areas[r]);
    }
    ne_free(L->rings);
    ne_free(L->counts);
    ne_free(L->areas);
    ne_free(L->holes);
    ne_free(L->hole_counts);
    ne_free(L->hole_areas);
    ne_free(L->holes_per_ring);
  }
  memset(L, 0, sizeof *L);
}

/* A deep copy of a region set into *pDst (zeroed first). 0 or 99 (*pDst then empty). */
static int32_t set_copy(RegionLevel *pDst, double *const *aaRings, const int32_t *aCounts,
                        const double *aAreas, double **const *aaaHoles,
                        int32_t *const *aaHoleCounts, double *const *aaHoleAreas,
                        const int32_t *aHolesPerRing, int32_t n) {
  memset(pDst, 0, sizeof *pDst);
  if (n <= 0) return 0;
  pDst->rings = (double **)ne_calloc((size_t)n, sizeof(double *));
  pDst->counts = copy_of(aCounts, n);
  pDst->areas = (double *)ne_calloc((size_t)n, sizeof(double));
  pDst->ring_count = n;
  int32_t bHoles = aaaHoles && aHolesPerRing;
  int32_t bFail = !pDst->rings || !pDst->counts || !pDst->areas;
  if (bHoles && !bFail) {
    pDst->holes_per_ring = copy_of(aHolesPerRing, n);
    pDst->holes = (double ***)ne_calloc((size_t)n, sizeof(double **));
    pDst->hole_counts = (int32_t **)ne_calloc((size_t)n, sizeof(int32_t *));
    pDst->hole_areas = (double **)ne_calloc((size_t)n, sizeof(double *));
    bFail = !pDst->holes_per_ring || !pDst->holes || !pDst->hole_counts || !pDst->hole_areas;
  }
  for (int32_t r = 0; r < n && !bFail; r++) {
    pDst->areas[r] = aAreas ? aAreas[r] : 0.0;
    pDst->rings[r] = copy_of(aaRings[r], 2 * aCounts[r]);
    bFail = aCounts[r] > 0 && !pDst->rings[r];
    int32_t nh = bHoles ? aHolesPerRing[r] : 0;
    if (nh <= 0 || bFail) continue;
    pDst->holes[r] = (double **)ne_calloc((size_t)nh, sizeof(double *));
    pDst->hole_counts[r] = copy_of(aaHoleCounts ? aaHoleCounts[r] : nullptr, nh);
    pDst->hole_areas[r] = aaHoleAreas && aaHoleAreas[r]
                              ? copy_of(aaHoleAreas[r], nh)
                              : (double *)ne_calloc((size_t)nh, sizeof(double));
    bFail = !pDst->holes[r] || !pDst->hole_counts[r] || !pDst->hole_areas[r];
    for (int32_t j = 0; j < nh && !bFail; j++) {
      pDst->holes[r][j] = copy_of(aaaHoles[r][j], 2 * pDst->hole_counts[r][j]);
      bFail = pDst->hole_counts[r][j] > 0 && !pDst->holes[r][j];
    }
  }
  if (bFail) {
    level_free(pDst, 0);
    return 99;
  }
  return 0;
}

typedef struct BlockBySource {
  const double *src;
  int32_t index;  /* in the list below */
  int32_t pad;
} BlockBySource;

static int compare_sources(const void *a, const void *b) {
  const double *x = ((const BlockBySource *)a)->src, *y = ((const BlockBySource *)b)->src;
  return x < y ? -1 : x > y ? 1 : 0;
}

/* The whole list of rings of level m into a new array (*pCount rings): from the full level at
   or below it, the runs of each level above. 0 or 99. */
static int32_t rings_of_level(const RegionHistoryRec *p, int32_t m, RingBlock ***paOut,
                              int32_t *pCount) {
  *paOut = nullptr;
  *pCount = 0;
  int32_t f = m;
  while (f > 0 && !p->levels[f].blocks) f--;
  const RegionLevel *F = &p->levels[f];
  int32_t n = F->ring_count;
  RingBlock **a = (RingBlock **)ne_malloc(((size_t)n + 1) * sizeof *a);
  if (!a) return 99;
  if (n > 0) memcpy(a, F->blocks, (size_t)n * sizeof *a);
  for (int32_t j = f + 1; j <= m; j++) {
    const RegionLevel *L = &p->levels[j];
    RingBlock **b = (RingBlock **)ne_malloc(((size_t)L->ring_count + 1) * sizeof *b);
    if (!b) {
      ne_free(a);
      return 99;
    }
    int32_t k = 0, made = 0;
    for (int32_t r = 0; r < L->run_count; r++) {
      int32_t first = L->runs[2 * r], len = L->runs[2 * r + 1];
      for (int32_t q = 0; q < len; q++) b[k++] = first < 0 ? L->made[made++] : a[first + q];
    }
    ne_free(a);
    a = b;
    n = L->ring_count;
  }
  *paOut = a;
  *pCount = n;
  return 0;
}

/* The list of rings of the top level (level_count - 1) in p->top; 0 or 99. */
static int32_t top_rings(RegionHistoryRec *p) {
  if (p->top && p->top_level == p->level_count - 1) return 0;
  ne_free(p->top);
  p->top = nullptr;
  p->top_count = 0;
  p->top_level = -1;
  if (p->level_count == 0) return 0;
  if (!p->levels[p->level_count - 1].shared) return 0;
  if (rings_of_level(p, p->level_count - 1, &p->top, &p->top_count) != 0) return 99;
  p->top_level = p->level_count - 1;
  return 0;
}

/* The set as shared rings into level index m of p (*pDst, zeroed first): each ring the level
   below holds with the same content is taken from it, the others are copied; the level keeps
   its whole list when m is a multiple of FULL_LEVEL_EVERY, else how it differs from the
   level below. p->top becomes its list. 0 or 99 (*pDst then empty). */
static int32_t set_share(RegionHistoryRec *p, int32_t m, RegionLevel *pDst,
                         double *const *aaRings, const int32_t *aCounts, const double *aAreas,
                         int32_t n) {
  memset(pDst, 0, sizeof *pDst);
  pDst->shared = 1;
  pDst->ring_count = n > 0 ? n : 0;
  if (top_rings(p) != 0) return 99;
  const int32_t bBelow = m > 0 && p->top && p->top_level == m - 1;
  const int32_t nPrev = bBelow ? p->top_count : 0;
  RingBlock **aList = (RingBlock **)ne_malloc(((size_t)pDst->ring_count + 1) * sizeof *aList);
  int32_t *aFrom = (int32_t *)ne_malloc(((size_t)pDst->ring_count + 1) * sizeof *aFrom);
  pDst->made = (RingBlock **)ne_malloc(((size_t)pDst->ring_count + 1) * sizeof(RingBlock *));
  BlockBySource *aPrev =
      nPrev > 0 ? (BlockBySource *)ne_malloc((size_t)nPrev * sizeof *aPrev) : nullptr;
  int32_t bFail = !aList || !aFrom || !pDst->made || (nPrev > 0 && !aPrev);
  for (int32_t r = 0; r < nPrev && !bFail; r++) aPrev[r] = {p->top[r]->src, r, 0};
  if (nPrev > 0 && !bFail) qsort(aPrev, (size_t)nPrev, sizeof *aPrev, compare_sources);
  for (int32_t r = 0; r < n && !bFail; r++) {
    int32_t c = aCounts[r];
    double area = aAreas ? aAreas[r] : 0.0;
    BlockBySource key = {aaRings[r], 0, 0};
    const BlockBySource *pHit =
        nPrev > 0 ? (const BlockBySource *)bsearch(&key, aPrev, (size_t)nPrev, sizeof *aPrev,
                                                   compare_sources)
                  : nullptr;
    RingBlock *b = pHit ? p->top[pHit->index] : nullptr;
    if (b && (b->count != c || b->area != area ||
              (c > 0 && memcmp(b->pts, aaRings[r], 2 * (size_t)c * sizeof(double)) != 0)))
      b = nullptr;
    aFrom[r] = b ? pHit->index : -1;
    if (!b) {
      b = (RingBlock *)ne_calloc(1, sizeof *b);
      if (!b) {
        bFail = 1;
        break;
      }
      b->count = c;
      b->area = area;
      b->src = aaRings[r];
      b->pts = copy_of(aaRings[r], 2 * c);
      pDst->made[pDst->made_count++] = b;
      if (c > 0 && !b->pts) {
        bFail = 1;
        break;
      }
    }
    aList[r] = b;
  }
  ne_free(aPrev);
  if (!bFail && (m % FULL_LEVEL_EVERY == 0 || !bBelow)) {
    pDst->blocks = (RingBlock **)ne_malloc(((size_t)n + 1) * sizeof(RingBlock *));
    if (!pDst->blocks) bFail = 1;
    else if (n > 0) memcpy(pDst->blocks, aList, (size_t)n * sizeof(RingBlock *));
  } else if (!bFail) {
    /* the runs: taken from the level below where consecutive rings follow each other there */
    int32_t nRuns = 0;
    for (int32_t r = 0; r < n; r++)
      if (r == 0 || (aFrom[r] < 0) != (aFrom[r - 1] < 0) ||
          (aFrom[r] >= 0 && aFrom[r] != aFrom[r - 1] + 1))
        nRuns++;
    pDst->runs = (int32_t *)ne_malloc(((size_t)nRuns + 1) * 2 * sizeof(int32_t));
    if (!pDst->runs) {
      bFail = 1;
    } else {
      for (int32_t r = 0; r < n; r++) {
        if (r == 0 || (aFrom[r] < 0) != (aFrom[r - 1] < 0) ||
            (aFrom[r] >= 0 && aFrom[r] != aFrom[r - 1] + 1)) {
          pDst->runs[2 * pDst->run_count] = aFrom[r] < 0 ? -1 : aFrom[r];
          pDst->runs[2 * pDst->run_count + 1] = 0;
          pDst->run_count++;
        }
        pDst->runs[2 * pDst->run_count - 1]++;
      }
    }
  }
  ne_free(aFrom);
  if (bFail) {
    ne_free(aList);
    level_free(pDst, 0);
    return 99;
  }
  ne_free(p->top);
  p->top = aList;
  p->top_count = n;
  p->top_level = m;
  return 0;
}

int32_t region_history_open(int32_t entry_count, int32_t *pHandle) {
  *pHandle = -1;
  int32_t h = 0;
  while (h < nHistories && aInUse[h]) h++;
  if (h == nHistories) {
    RegionHistoryRec *a =
        (RegionHistoryRec *)ne_realloc(aHistories, (size_t)(nHistories + 1) * sizeof *a);
    if (!a) return 99;
    aHistories = a;
    int32_t *u = (int32_t *)ne_realloc(aInUse, (size_t)(nHistories + 1) * sizeof *u);
    if (!u) return 99;
    aInUse = u;
    memset(&aHistories[nHistories], 0, sizeof *aHistories);
    aInUse[nHistories] = 0;
    nHistories++;
  }
  RegionHistoryRec *p = &aHistories[h];
  memset(p, 0, sizeof *p);
  int32_t n = entry_count > 0 ? entry_count : 0;
  p->level = (int32_t *)ne_malloc((size_t)(n + 1) * sizeof(int32_t));
  p->position = (double *)ne_calloc((size_t)(n + 1) * 2, sizeof(double));
  p->angle = (double *)ne_calloc((size_t)(n + 1), sizeof(double));
  p->flip = (int32_t *)ne_calloc((size_t)(n + 1), sizeof(int32_t));
  if (!p->level || !p->position || !p->angle || !p->flip) {
    ne_free(p->level);
    ne_free(p->position);
    ne_free(p->angle);
    ne_free(p->flip);
    memset(p, 0, sizeof *p);
    return 99;
  }
  for (int32_t e = 0; e <= n; e++) p->level[e] = -1;
  p->top_level = -1;
  p->entry_count = n;
  aInUse[h] = 1;
  *pHandle = h;
  return 0;
}

int32_t region_history_push(int32_t handle, int32_t entry, const double *aPos, double angle,
                            int32_t flip, double *const *aaRings, const int32_t *aCounts,
                            const double *aAreas, double **const *aaaHoles,
                            int32_t *const *aaHoleCounts, double *const *aaHoleAreas,
                            const int32_t *aHolesPerRing, int32_t ring_count, int32_t share) {
  RegionHistoryRec *p = history(handle);
  if (!p || entry < 1 || entry > p->entry_count) return 9;
  if (p->level_count == p->capacity) {
    int32_t grow = p->entry_count > 0 ? p->entry_count : 1;
    RegionLevel *a =
        (RegionLevel *)ne_realloc(p->levels, (size_t)(p->capacity + grow) * sizeof *a);
    if (!a) return 99;
    memset(a + p->capacity, 0, (size_t)grow * sizeof *a);
    p->levels = a;
    p->capacity += grow;
  }
  RegionLevel *L = &p->levels[p->level_count];
  if (share) {
    memset(L, 0, sizeof *L);
    L->rings = (double **)aaRings;
    L->counts = (int32_t *)aCounts;
    L->areas = (double *)aAreas;
    L->ring_count = ring_count;
    L->holes = (double ***)aaaHoles;
    L->hole_counts = (int32_t **)aaHoleCounts;
    L->hole_areas = (double **)aaHoleAreas;
    L->holes_per_ring = (int32_t *)aHolesPerRing;
  } else if (!(aaaHoles && aHolesPerRing)) {
    if (set_share(p, p->level_count, L, aaRings, aCounts, aAreas, ring_count) != 0) return 99;
  } else if (set_copy(L, aaRings, aCounts, aAreas, aaaHoles, aaHoleCounts, aaHoleAreas,
                      aHolesPerRing, ring_count) != 0) {
    return 99;
  }
  L->entry = entry;
  /* An entry cut out again (after it was lifted) takes its new level. */
  p->level[entry] = p->level_count;
  p->position[2 * entry] = aPos[0];
  p->position[2 * entry + 1] = aPos[1];
  p->angle[entry] = angle;
  p->flip[entry] = flip;
  p->level_count++;
  return 0;
}

int32_t region_history_matched(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                               const double *aAngles, const int32_t *aFlips) {
  RegionHistoryRec *p = history(handle);
  if (!p) return 0;
  int32_t m = 0;
  while (m < p->level_count) {
    int32_t e = p->levels[m].entry;
    if (e < 1 || e > p->entry_count || p->level[e] != m || !aPlaced || aPlaced[e] != 1) break;
    if (!(fabs(aPositions[2 * e] - p->position[2 * e]) < 1e-6) ||
        !(fabs(aPositions[2 * e + 1] - p->position[2 * e + 1]) < 1e-6) ||
        aAngles[e] != p->angle[e] || aFlips[e] != p->flip[e])
      break;
    m++;
  }
  return m;
}

int32_t region_history_restore(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                               const double *aAngles, const int32_t *aFlips,
                               int32_t *aAccounted, double ***paaRings, int32_t **paCounts,
                               double **paAreas, double ****paaaHoles, int32_t ***paaHoleCounts,
                               double ***paaHoleAreas, int32_t **paHolesPerRing,
                               int32_t *pRingCount, int32_t share) {
  RegionHistoryRec *p = history(handle);
  if (!p) return 9;
  int32_t matched = region_history_matched(handle, aPlaced, aPositions, aAngles, aFlips);
  if (matched == 0) return 1;
  const RegionLevel *L = &p->levels[matched - 1];
  RegionLevel out;
  int32_t bHoles = paaaHoles && paaHoleCounts && paaHoleAreas && paHolesPerRing;
  if (share) {
    out = *L;
  } else if (L->shared) {
    /* the level's rings as arrays, copied for the caller */
    RingBlock **aList = nullptr;
    int32_t n = 0;
    if (rings_of_level(p, matched - 1, &aList, &n) != 0) return 99;
    double **aRings = (double **)ne_malloc(((size_t)n + 1) * sizeof(double *));
    int32_t *aCounts = (int32_t *)ne_malloc(((size_t)n + 1) * sizeof(int32_t));
    double *aAreas = (double *)ne_malloc(((size_t)n + 1) * sizeof(double));
    int32_t rc = aRings && aCounts && aAreas ? 0 : 99;
    for (int32_t r = 0; r < n && rc == 0; r++) {
      aRings[r] = aList[r]->pts;
      aCounts[r] = aList[r]->count;
      aAreas[r] = aList[r]->area;
    }
    if (rc == 0) rc = set_copy(&out, aRings, aCounts, aAreas, nullptr, nullptr, nullptr, nullptr, n);
    /* The caller's rings are copies of the level's: the next push finds them there. */
    if (rc == 0 && out.rings)
      for (int32_t r = 0; r < n; r++) aList[r]->src = out.rings[r];
    ne_free(aRings);
    ne_free(aCounts);
    ne_free(aAreas);
    ne_free(aList);
    if (rc != 0) return 99;
  } else if (set_copy(&out, L->rings, L->counts, L->areas, bHoles ? L->holes : nullptr,
                      L->hole_counts, L->hole_areas, bHoles ? L->holes_per_ring : nullptr,
                      L->ring_count) != 0) {
    return 99;
  }
  *paaRings = out.rings;
  *paCounts = out.counts;
  *paAreas = out.areas;
  *pRingCount = out.ring_count;
  if (bHoles) {
    *paaaHoles = out.holes;
    *paaHoleCounts = out.hole_counts;
    *paaHoleAreas = out.hole_areas;
    *paHolesPerRing = out.holes_per_ring;
  }
  if (aAccounted) {
    for (int32_t e = 1; e <= p->entry_count; e++) aAccounted[e] = 0;
    for (int32_t j = 0; j < matched; j++) aAccounted[p->levels[j].entry] = 1;
  }
  return 0;
}

int32_t region_history_drop(int32_t handle, int32_t from, int32_t share) {
  RegionHistoryRec *p = history(handle);
  if (!p) return 9;
  if (from < 0) from = 0;
  if (from >= p->level_count) return 0;
  for (int32_t e = 1; e <= p->entry_count; e++)
    if (p->level[e] >= from) p->level[e] = -1;
  for (int32_t j = p->level_count - 1; j >= from; j--) level_free(&p->levels[j], share);
  p->level_count = from;
  if (p->top_level >= from) {
    ne_free(p->top);
    p->top = nullptr;
    p->top_count = 0;
    p->top_level = -1;
  }
  return 0;
}

int32_t region_history_trim(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                            const double *aAngles, const int32_t *aFlips, int32_t share) {
  if (!history(handle)) return 9;
  return region_history_drop(
      handle, region_history_matched(handle, aPlaced, aPositions, aAngles, aFlips), share);
}

int32_t region_history_close(int32_t handle, int32_t share) {
  RegionHistoryRec *p = history(handle);
  if (!p) return 9;
  region_history_drop(handle, 0, share);
  ne_free(p->top);
  ne_free(p->levels);
  ne_free(p->level);
  ne_free(p->position);
  ne_free(p->angle);
  ne_free(p->flip);
  memset(p, 0, sizeof *p);
  aInUse[handle] = 0;
  return 0;
}

int32_t region_history_level_count(int32_t handle) {
  RegionHistoryRec *p = history(handle);
  return p ? p->level_count : -1;
}
