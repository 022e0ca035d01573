/*
 * polygon_intersection_points.cpp: the intersection search between two outlines and the test
 * that tells a touching point from a crossing.
 *
 * The search runs over the edges of A' and, for each, over the edges of B', both lists growing
 * while it runs: an edge split by an insertion continues as the next edge, so every later
 * meeting on it is found in order. The maps of A' and B' are kept exact after every insertion;
 * the positions of the points in A' and B' are read off the maps once the search is done, not
 * renumbered for every insertion, and points found to be touches leave the lists together. The
 * handed-out data hold the invariant of IntersectionData, because the walk of the set
 * operations jumps between the lists through it.
 *
 * Owns the storage of the rings the lists are built in while a search runs, kept from one
 * search to the next (the engine serves one request at a time): a set operation on detailed
 * outlines would otherwise take and give back a few hundred kilobytes on every call, which the
 * C library returns to the system and then has to fault in again. Everything handed out is the
 * caller's. The set operations' walk lives in polygon_set_operations.cpp.
 */
#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/engine_alloc.h"

#include <algorithm>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

/* Tolerances of the search. The edge boxes are widened by kBoxMargin so that an edge ending
   exactly on the other outline is never rejected by rounding. Every meeting the search acts on
   lies within kEndsMeet of both edges, so pairs of edges whose boxes stay farther apart meet in
   nothing; the margin is a hundred times that, far beyond any rounding, and still lets through
   few of the pairs of a detailed outline that only come near each other. */
static const double kBoxMargin = 1e-3;
static const int32_t kSegmentExponent = 6;   /* segment_intersection: length and parallelism */
static const double kOnEdge = 1e-6;          /* parallel edges: an end point on the other edge */
static const double kEndsMeet = 1e-5;        /* parallel edges: two end points are one point */
static const double kNeighbourMerge = 1e-6;  /* clean-up: a plain vertex this close is deleted */
static const int32_t kAngleSnap = 7;         /* touch probes: within 10^-7 of 2pi counts as 0 */
static const int32_t kSpare = 4;             /* entries beyond the usable capacity; one edge
                                                pair inserts at most this many per list */

/* ------------------------------------------------------------------------------------------ */
/* The growing lists                                                                          */
/* ------------------------------------------------------------------------------------------ */

/* One enlarged vertex list with its map (A' or B').
   While the search runs, the list is a ring of nodes: the outline's own vertices are nodes 0 to
   nOwn - 1 in their order, and an inserted vertex takes the next free node and is linked in
   after the vertex it follows, so that an insertion moves nothing. Once the search is done the
   ring is laid out in its order (list_lay_out) and the list is a plain array: aPts and aMap per
   position, aNext, aPrev and aRun gone. */
typedef struct IsctList {
  int32_t iRing;    /* while searching: which ring storage (gRings) the arrays are */
  double *aPts;     /* the vertices, two doubles each */
  int32_t *aMap;    /* per vertex: intersection index, -1 for an ordinary vertex */
  int32_t *aNext;   /* while searching: per node the next node of the ring */
  int32_t *aPrev;   /* while searching: per node the node before it */
  int32_t *aRun;    /* while searching: per node the own edge it lies on (its run) */
  int32_t n;        /* vertices (nodes) in use */
  int32_t nOwn;     /* the outline's own vertices */
  int32_t nUsable;  /* usable capacity; kSpare more entries are allocated */
  struct IsctRunIndex *pRuns; /* B' only: the nodes of each run in order (null for A') */
} IsctList;

/* The nodes of each run of B' in their order along the own edge, so that the search can start
   the walk of a run near an edge of A' instead of at its first node: a detailed outline's edge
   that many edges of A cross is split into a long run, which every one of them would walk
   whole. The nodes of a run lie on its own edge in order, so their coordinate along the edge's
   main axis only grows (or only falls) along the run, up to rounding far below kRunSkip. */
typedef struct IsctRunIndex {
  int32_t nRuns;
  int32_t **aaNodes;  /* per run: its nodes in order; null while the run is its own edge only */
  int32_t *aLen;
  int32_t *aCap;
  int32_t bFailed;    /* memory ran short: the index is left unused and the search reports 99 */
} IsctRunIndex;

/* The state of one search. */
typedef struct IsctSearch {
  IsctList a;       /* A' */
  IsctList b;       /* B' */
  double *aX;       /* the intersection points */
  int32_t *aXToA;   /* per point: its position in A' */
  int32_t *aXToB;   /* per point: its position in B' */
  int32_t k;        /* points in use */
  int32_t nXUsable; /* usable capacity of the three point arrays */
} IsctSearch;

/* i modulo n; the search steps at most a few places past either end, which needs no division. */
static inline int32_t cyclic(int32_t i, int32_t n) {
  if (i >= n) {
    i -= n;
    if (i >= n) i %= n;
  } else if (i < 0) {
    i += n;
    if (i < 0) {
      i %= n;
      if (i < 0) i += n;
    }
  }
  return i;
}

/* The storage of the two rings (A' and B'), nNodes nodes each; it only grows. */
typedef struct IsctRing {
  double *aPts;
  int32_t *aMap, *aNext, *aPrev, *aRun;
  int32_t nNodes;
} IsctRing;

static IsctRing gRings[2];

/* Grows ring storage iRing to at least nNodes nodes, keeping its contents, and points the
   list's arrays at it. 0, or 99 when memory is short (the storage stays consistent at the size
   reached). */
/* Points the list's arrays at its ring storage. */
static void list_point_at_ring(IsctList *pList, const IsctRing *pRing) {
  pList->aPts = pRing->aPts;
  pList->aMap = pRing->aMap;
  pList->aNext = pRing->aNext;
  pList->aPrev = pRing->aPrev;
  pList->aRun = pRing->aRun;
}

static int32_t ring_reserve(IsctList *pList, int32_t nNodes) {
  IsctRing *pRing = &gRings[pList->iRing];
  if (nNodes > pRing->nNodes) {
    double *aPts = (double *)ne_realloc(pRing->aPts, sizeof(double) * 2 * (size_t)nNodes);
    if (!aPts) return 99;
    pRing->aPts = aPts;
    int32_t **aaInts[4] = {&pRing->aMap, &pRing->aNext, &pRing->aPrev, &pRing->aRun};
    int32_t *aGrown[4] = {};
    for (int32_t a = 0; a < 4; a++) {
      aGrown[a] = (int32_t *)ne_realloc(*aaInts[a], sizeof(int32_t) * (size_t)nNodes);
      if (!aGrown[a]) {
        /* The arrays grown so far keep their new blocks; the count stays at the old size. A
           list that lives in the ring follows the moved blocks, so that no one reads a freed
           one; a list not yet set up stays empty. */
        for (int32_t g = 0; g < a; g++) *aaInts[g] = aGrown[g];
        if (pList->aNext) list_point_at_ring(pList, pRing);
        return 99;
      }
    }
    for (int32_t a = 0; a < 4; a++) *aaInts[a] = aGrown[a];
    pRing->nNodes = nNodes;
  }
  list_point_at_ring(pList, pRing);
  return 0;
}

/* A ring (storage iRing) holding a copy of n points in their order with every map entry -1,
   room for nUsable + kSpare nodes. */
static int32_t list_init(IsctList *pList, int32_t iRing, const double *aPts, int32_t n,
                         int32_t nUsable) {
  const int32_t nAll = nUsable + kSpare;
  pList->iRing = iRing;
  if (ring_reserve(pList, nAll) != 0) return 99;
  memcpy(pList->aPts, aPts, (size_t)n * 2 * sizeof(double));
  for (int32_t i = 0; i < nAll; i++) pList->aMap[i] = -1;
  for (int32_t i = 0; i < n; i++) {
    pList->aNext[i] = i + 1 < n ? i + 1 : 0;
    pList->aPrev[i] = i > 0 ? i - 1 : n - 1;
    pList->aRun[i] = i;
  }
  pList->n = n;
  pList->nOwn = n;
  pList->nUsable = nUsable;
  return 0;
}

/* Once the count has passed the usable capacity c, the list grows to 2c + 4 usable entries, so
   that insertions stay amortised. 0, or 99 when memory is short (the list is left intact). */
static int32_t list_grow(IsctList *pList) {
  int32_t nOld = pList->nUsable + kSpare;
  int32_t nUsable = 2 * pList->nUsable + 4;
  if (ring_reserve(pList, nUsable + kSpare) != 0) return 99;
  for (int32_t i = nOld; i < nUsable + kSpare; i++) pList->aMap[i] = -1;
  pList->nUsable = nUsable;
  return 0;
}

static inline int32_t list_reserve(IsctList *pList) {
  return pList->n <= pList->nUsable ? 0 : list_grow(pList);
}

static int32_t points_grow(IsctSearch *pS) {
  int32_t nOld = pS->nXUsable + kSpare;
  int32_t nNew = 2 * pS->nXUsable + 4 + kSpare;
  double *aX = (double *)grow_or_alloc_array(pS->aX, 2 * nOld, 2 * nNew, sizeof(double));
  if (!aX) return 99;
  pS->aX = aX;
  int32_t *aToA = (int32_t *)grow_or_alloc_array(pS->aXToA, nOld, nNew, sizeof(int32_t));
  if (!aToA) return 99;
  pS->aXToA = aToA;
  int32_t *aToB = (int32_t *)grow_or_alloc_array(pS->aXToB, nOld, nNew, sizeof(int32_t));
  if (!aToB) return 99;
  pS->aXToB = aToB;
  pS->nXUsable = nNew - kSpare;
  return 0;
}

static inline int32_t points_reserve(IsctSearch *pS) {
  return pS->k <= pS->nXUsable ? 0 : points_grow(pS);
}

/* How far beyond an edge's box a run's node must lie before the search skips it: many times
   the box margin, so that rounding in the order of a run's nodes can never skip a meeting. */
static const double kRunSkip = 4 * kBoxMargin;

static void run_index_release(IsctRunIndex *pIndex) {
  if (pIndex->aaNodes)
    for (int32_t r = 0; r < pIndex->nRuns; r++) ne_free(pIndex->aaNodes[r]);
  ne_free(pIndex->aaNodes);
  ne_free(pIndex->aLen);
  ne_free(pIndex->aCap);
  *pIndex = IsctRunIndex{};
}

/* An empty index for nRuns runs; on short memory it is marked failed. */
static void run_index_init(IsctRunIndex *pIndex, int32_t nRuns) {
  *pIndex = IsctRunIndex{};
  pIndex->nRuns = nRuns;
  pIndex->aaNodes = (int32_t **)ne_calloc((size_t)nRuns, sizeof(int32_t *));
  pIndex->aLen = (int32_t *)ne_calloc((size_t)nRuns, sizeof(int32_t));
  pIndex->aCap = (int32_t *)ne_calloc((size_t)nRuns, sizeof(int32_t));
  if (!pIndex->aaNodes || !pIndex->aLen || !pIndex->aCap) pIndex->bFailed = 1;
}

/* Node iNode was inserted after node iAfter of run r. */
static void run_index_insert(IsctRunIndex *pIndex, int32_t r, int32_t iAfter, int32_t iNode) {
  if (pIndex->bFailed) return;
  if (pIndex->aaNodes[r] == nullptr || pIndex->aLen[r] >= pIndex->aCap[r]) {
    int32_t cap = pIndex->aCap[r] > 0 ? 2 * pIndex->aCap[r] : 8;
    int32_t *aGrown = (int32_t *)ne_realloc(pIndex->aaNodes[r], (size_t)cap * sizeof(int32_t));
    if (aGrown == nullptr) {
      pIndex->bFailed = 1;
      return;
    }
    if (pIndex->aaNodes[r] == nullptr) {
      aGrown[0] = r;  /* a run starts at its own edge's first vertex */
      pIndex->aLen[r] = 1;
    }
    pIndex->aaNodes[r] = aGrown;
    pIndex->aCap[r] = cap;
  }
  int32_t *aNodes = pIndex->aaNodes[r];
  int32_t at = pIndex->aLen[r] - 1;
  while (at > 0 && aNodes[at] != iAfter) at--;
  memmove(aNodes + at + 2, aNodes + at + 1, sizeof(int32_t) * (size_t)(pIndex->aLen[r] - at - 1));
  aNodes[at + 1] = iNode;
  pIndex->aLen[r]++;
}

/* Inserts an ordinary vertex after node iAfter, on the same run; returns its node. While the
   search runs, aXToA and aXToB hold nodes; the positions are read off the maps once the lists
   are laid out (rebuild_positions). */
static int32_t list_insert(IsctList *pList, int32_t iAfter, const double *pPt) {
  const int32_t iNode = pList->n++;
  const int32_t iNext = pList->aNext[iAfter];
  pList->aPts[2 * iNode] = pPt[0];
  pList->aPts[2 * iNode + 1] = pPt[1];
  pList->aMap[iNode] = -1;
  pList->aNext[iNode] = iNext;
  pList->aPrev[iNode] = iAfter;
  pList->aNext[iAfter] = iNode;
  pList->aPrev[iNext] = iNode;
  pList->aRun[iNode] = pList->aRun[iAfter];
  if (pList->pRuns) run_index_insert(pList->pRuns, pList->aRun[iAfter], iAfter, iNode);
  return iNode;
}

/* Lays the ring out in its order from node 0 (the outline's first vertex, which nothing is
   inserted before). 0, or 99 when memory is short (the ring is then left as it was). */
static int32_t list_lay_out(IsctList *pList) {
  double *aPts = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(pList->n + kSpare));
  int32_t *aMap = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)(pList->n + kSpare));
  if (!aPts || !aMap) {
    ne_free(aPts);
    ne_free(aMap);
    return 99;
  }
  int32_t iNode = 0;
  for (int32_t i = 0; i < pList->n; i++, iNode = pList->aNext[iNode]) {
    aPts[2 * i] = pList->aPts[2 * iNode];
    aPts[2 * i + 1] = pList->aPts[2 * iNode + 1];
    aMap[i] = pList->aMap[iNode];
  }
  pList->aPts = aPts;
  pList->aMap = aMap;
  pList->aNext = pList->aPrev = pList->aRun = nullptr;
  return 0;
}

/* Every point's positions in A' and B', from the maps. */
static void rebuild_positions(IsctSearch *pS) {
  for (int32_t i = 0; i < pS->a.n; i++) {
    if (pS->a.aMap[i] >= 0) pS->aXToA[pS->a.aMap[i]] = i;
  }
  for (int32_t i = 0; i < pS->b.n; i++) {
    if (pS->b.aMap[i] >= 0) pS->aXToB[pS->b.aMap[i]] = i;
  }
}

/* Deletes the ordinary vertex at position iPos; the positions of the later points move down. */
static void list_delete(IsctList *pList, int32_t *aXTo, int32_t k, int32_t iPos) {
  int32_t nMove = pList->n - iPos - 1;
  memmove(pList->aPts + 2 * iPos, pList->aPts + 2 * (iPos + 1), (size_t)nMove * 2 * sizeof(double));
  memmove(pList->aMap + iPos, pList->aMap + iPos + 1, (size_t)nMove * sizeof(int32_t));
  pList->n--;
  for (int32_t x = 0; x < k; x++) {
    if (aXTo[x] > iPos) aXTo[x]--;
  }
}

/* Records the point at A' position iA and B' position iB: both vertices take its coordinates
   and index. */
static void record_point(IsctSearch *pS, int32_t iA, int32_t iB, const double *pPt) {
  double x = pPt[0], y = pPt[1];
  int32_t k = pS->k;
  pS->aX[2 * k] = x;
  pS->aX[2 * k + 1] = y;
  pS->a.aPts[2 * iA] = x;
  pS->a.aPts[2 * iA + 1] = y;
  pS->b.aPts[2 * iB] = x;
  pS->b.aPts[2 * iB + 1] = y;
  pS->a.aMap[iA] = k;
  pS->b.aMap[iB] = k;
  pS->aXToA[k] = iA;
  pS->aXToB[k] = iB;
  pS->k++;
}

/* A new point inserted into A' after node iA and recorded together with B' node iB; returns
   its node. */
static int32_t insert_into_a(IsctSearch *pS, int32_t iA, int32_t iB, const double *pPt) {
  double pt[2] = {pPt[0], pPt[1]};
  const int32_t iNode = list_insert(&pS->a, iA, pt);
  record_point(pS, iNode, iB, pt);
  return iNode;
}

/* A new point inserted into B' after node iB and recorded together with A' node iA; returns
   its node. */
static int32_t insert_into_b(IsctSearch *pS, int32_t iA, int32_t iB, const double *pPt) {
  double pt[2] = {pPt[0], pPt[1]};
  const int32_t iNode = list_insert(&pS->b, iB, pt);
  record_point(pS, iA, iNode, pt);
  return iNode;
}

/* Removes the points flagged in aDrop at once: their vertices stay as ordinary ones, the
   others move down, and the maps follow. One pass, however many go. */
static void remove_flagged_points(IsctSearch *pS, const char *aDrop) {
  int32_t k = 0;
  for (int32_t x = 0; x < pS->k; x++) {
    if (aDrop[x]) {
      pS->a.aMap[pS->aXToA[x]] = -1;
      pS->b.aMap[pS->aXToB[x]] = -1;
      continue;
    }
    pS->aX[2 * k] = pS->aX[2 * x];
    pS->aX[2 * k + 1] = pS->aX[2 * x + 1];
    pS->aXToA[k] = pS->aXToA[x];
    pS->aXToB[k] = pS->aXToB[x];
    pS->a.aMap[pS->aXToA[k]] = k;
    pS->b.aMap[pS->aXToB[k]] = k;
    k++;
  }
  pS->k = k;
}

/* ------------------------------------------------------------------------------------------ */
/* One pair of edges                                                                          */
/* ------------------------------------------------------------------------------------------ */

/* Plain minimum and maximum for the hot loops (fmin and fmax are calls that care for NaNs,
   which the search never sees: its input is checked by the callers). */
static inline double lesser(double a, double b) { return a < b ? a : b; }
static inline double greater(double a, double b) { return a > b ? a : b; }

static bool ranges_meet(double lo1, double hi1, double lo2, double hi2) {
  return hi1 + kBoxMargin >= lo2 && hi2 + kBoxMargin >= lo1;
}

/* Whether P lies on the edge E1-E2: its foot inside the edge, its distance below kOnEdge. */
static bool lies_on_edge(const double *pP, const double *pE1, const double *pE2) {
  int32_t outside = 1;
  double d2 = point_line_foot(pP[0], pP[1], pE1[0], pE1[1], pE2[0], pE2[1], &outside, nullptr);
  return !outside && sqrt(d2) < kOnEdge;
}

static bool ends_meet(const double *pP, const double *pQ) {
  return fabs(pP[0] - pQ[0]) < kEndsMeet && fabs(pP[1] - pQ[1]) < kEndsMeet;
}

static double dist2(const double *pP, const double *pQ) {
  return (pP[0] - pQ[0]) * (pP[0] - pQ[0]) + (pP[1] - pQ[1]) * (pP[1] - pQ[1]);
}

/* A meeting of A' vertex iA with B' vertex iB, recorded when both are still unmarked; the B
   vertex takes A's coordinates. */
static void record_meeting(IsctSearch *pS, int32_t iA, int32_t iB) {
  if (pS->a.aMap[iA] != -1 || pS->b.aMap[iB] != -1) return;
  double pt[2] = {pS->a.aPts[2 * iA], pS->a.aPts[2 * iA + 1]};
  record_point(pS, iA, iB, pt);
}

/* The B' end (j or j1) that A' vertex iA meets, or -1. */
static int32_t meeting_end(const IsctSearch *pS, int32_t iA, int32_t j, int32_t j1) {
  const double *pA = pS->a.aPts + 2 * iA;
  if (ends_meet(pA, pS->b.aPts + 2 * j)) return j;
  if (ends_meet(pA, pS->b.aPts + 2 * j1)) return j1;
  return -1;
}

/* Parallel edges i and j (nodes): the end points of each that lie on the other become points. Returns
   the step of j. */
static int32_t meet_parallel_edges(IsctSearch *pS, int32_t i, int32_t j) {
  int32_t i1 = pS->a.aNext[i], j1 = pS->b.aNext[j];
  const double *aA = pS->a.aPts, *aB = pS->b.aPts;
  bool bCountA0 = pS->a.aMap[i] == -1 && lies_on_edge(aA + 2 * i, aB + 2 * j, aB + 2 * j1);
  bool bCountA1 = pS->a.aMap[i1] == -1 && lies_on_edge(aA + 2 * i1, aB + 2 * j, aB + 2 * j1);
  int32_t step = 1;
  if (bCountA0 || bCountA1) {
    int32_t iFirst = bCountA0 ? i : i1;
    int32_t m = meeting_end(pS, iFirst, j, j1);
    if (m >= 0) {
      record_meeting(pS, iFirst, m);
      return step;
    }
    if (bCountA0 && bCountA1) {
      int32_t m1 = meeting_end(pS, i1, j, j1);
      if (m1 >= 0) {
        record_meeting(pS, i1, m1);
        return step;
      }
      /* Both inside B's edge: in order along it, the nearer to B'[j] first. */
      bool bA1First = dist2(aA + 2 * i1, aB + 2 * j) <= dist2(aA + 2 * i, aB + 2 * j);
      int32_t iNear = bA1First ? i1 : i, iFar = bA1First ? i : i1;
      const int32_t iNearNode = insert_into_b(pS, iNear, j, aA + 2 * iNear);
      insert_into_b(pS, iFar, iNearNode, pS->a.aPts + 2 * iFar);
      step = 3;
    } else {
      insert_into_b(pS, iFirst, j, aA + 2 * iFirst);
      step = 2;
    }
  }
  /* B's ends on A's edge (j1 is still the node after the points just inserted after j). */
  aB = pS->b.aPts;
  const double *pA0 = pS->a.aPts + 2 * i, *pA1 = pS->a.aPts + 2 * i1;
  bool bB0 = pS->b.aMap[j] == -1 && lies_on_edge(aB + 2 * j, pA0, pA1) &&
             !ends_meet(aB + 2 * j, pA0) && !ends_meet(aB + 2 * j, pA1);
  bool bB1 = pS->b.aMap[j1] == -1 && lies_on_edge(aB + 2 * j1, pA0, pA1) &&
             !ends_meet(aB + 2 * j1, pA0) && !ends_meet(aB + 2 * j1, pA1);
  if (bB0 && bB1) {
    bool bB1First = dist2(aB + 2 * j1, pA0) <= dist2(aB + 2 * j, pA0);
    int32_t iNear = bB1First ? j1 : j, iFar = bB1First ? j : j1;
    const int32_t iNearNode = insert_into_a(pS, i, iNear, pS->b.aPts + 2 * iNear);
    insert_into_a(pS, iNearNode, iFar, pS->b.aPts + 2 * iFar);
  } else if (bB0 || bB1) {
    int32_t iOnly = bB0 ? j : j1;
    insert_into_a(pS, i, iOnly, pS->b.aPts + 2 * iOnly);
  }
  return step;
}

/* A vertex of the other list that is already the point x lies within the search tolerance
   inside edge e0-e1 of pList. When one end of that edge is an ordinary vertex next to x in
   pList, the outline runs out from x to that vertex and straight back past x: a spike narrower
   than the tolerance, whose way back would cross the other outline at x a second time without
   a point of its own (the meeting is x's, but x sits on the way out), and a walk through x
   would then lose its way. The spike's tip moves onto x, so that the outline only touches the
   other one there; the vertex is deleted with the point's other near neighbours once the search
   is done. */
static void cut_spike_at_point(IsctList *pList, int32_t x, int32_t e0, int32_t e1) {
  int32_t iTip, iX;
  if (pList->aMap[e0] == -1 && pList->aMap[pList->aPrev[e0]] == x) {
    iTip = e0;
    iX = pList->aPrev[e0];
  } else if (pList->aMap[e1] == -1 && pList->aMap[pList->aNext[e1]] == x) {
    iTip = e1;
    iX = pList->aNext[e1];
  } else {
    return;
  }
  pList->aPts[2 * iTip] = pList->aPts[2 * iX];
  pList->aPts[2 * iTip + 1] = pList->aPts[2 * iX + 1];
}

/* 1 when the segment Q0-Q1 lies wholly on one side of the line through P0-P1, farther from it
   than kBoxMargin: then the two edges meet in nothing the search acts on (every meeting lies
   within kEndsMeet of both edges), and the edge test can be left out. */
static inline bool side_apart_of(const double *pP0, double dx, double dy, double m2,
                                 const double *pQ0, const double *pQ1) {
  const double c0 = dx * (pQ0[1] - pP0[1]) - dy * (pQ0[0] - pP0[0]);
  const double c1 = dx * (pQ1[1] - pP0[1]) - dy * (pQ1[0] - pP0[0]);
  return ((c0 > 0.0 && c1 > 0.0) || (c0 < 0.0 && c1 < 0.0)) && c0 * c0 > m2 && c1 * c1 > m2;
}

/* The squared margin side_apart_of compares with, for the line P0-P1. */
static inline double side_margin2(double dx, double dy) {
  return kBoxMargin * kBoxMargin * (dx * dx + dy * dy);
}

static inline bool side_apart(const double *pP0, const double *pP1, const double *pQ0,
                              const double *pQ1) {
  const double dx = pP1[0] - pP0[0], dy = pP1[1] - pP0[1];
  return side_apart_of(pP0, dx, dy, side_margin2(dx, dy), pQ0, pQ1);
}

/* Edge i of A' against edge j of B' (nodes, each edge running to the next node). Returns the
   step of j. */
static int32_t meet_edges(IsctSearch *pS, int32_t i, int32_t j) {
  int32_t i1 = pS->a.aNext[i], j1 = pS->b.aNext[j];
  const double *pA0 = pS->a.aPts + 2 * i, *pA1 = pS->a.aPts + 2 * i1;
  const double *pB0 = pS->b.aPts + 2 * j, *pB1 = pS->b.aPts + 2 * j1;
  double s[2] = {0.0, 0.0};
  int32_t result = 0, detail = 0;
  segment_intersection(pA0[0], pA0[1], pA1[0], pA1[1], pB0[0], pB0[1], pB1[0], pB1[1], s, &result,
                       &detail, kSegmentExponent, kSegmentExponent);
  const int32_t *aMapA = pS->a.aMap, *aMapB = pS->b.aMap;
  if (result == 2) {
    const int32_t iNodeB = list_insert(&pS->b, j, s);
    const int32_t iNodeA = list_insert(&pS->a, i, s);
    record_point(pS, iNodeA, iNodeB, s);
    return 2;
  }
  if (result == 3) return meet_parallel_edges(pS, i, j);
  if (result != 1) return 1;
  switch (detail) {
    case 1:  /* A'[i] inside edge j */
    case 2:  /* A'[i + 1] inside edge j */ {
      int32_t iA = detail == 1 ? i : i1;
      if (aMapA[iA] != -1) {
        cut_spike_at_point(&pS->b, aMapA[iA], j, j1);
        return 1;
      }
      insert_into_b(pS, iA, j, s);
      return 2;
    }
    case 3:  /* B'[j] inside edge i */
    case 4:  /* B'[j + 1] inside edge i */ {
      int32_t iB = detail == 3 ? j : j1;
      if (aMapB[iB] != -1) {
        cut_spike_at_point(&pS->a, aMapB[iB], i, i1);
        return 1;
      }
      insert_into_a(pS, i, iB, s);
      return detail == 3 ? 1 : 2;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
      int32_t iA = (detail == 5 || detail == 7) ? i : i1;
      int32_t iB = detail <= 6 ? j : j1;
      if (aMapA[iA] != -1 || aMapB[iB] != -1) return 1;
      record_point(pS, iA, iB, s);
      return detail <= 6 ? 1 : 2;
    }
    default:  /* 9 to 12: an end on the other edge's line, beyond the edge */
      return 1;
  }
}

/* ------------------------------------------------------------------------------------------ */
/* After the search                                                                           */
/* ------------------------------------------------------------------------------------------ */

/* Deletes the ordinary vertices right after and right before every point that lie within
   kNeighbourMerge of it: the point replaced them, and a near-zero edge would upset the walk. */
static void merge_neighbours(IsctSearch *pS, IsctList *pList, int32_t *aXTo) {
  for (int32_t x = 0; x < pS->k; x++) {
    for (int32_t dir = 1; dir >= -1; dir -= 2) {
      for (;;) {
        int32_t iPt = aXTo[x];
        int32_t iNb = cyclic(iPt + dir, pList->n);
        if (iNb == iPt || pList->aMap[iNb] != -1) break;
        if (fabs(pList->aPts[2 * iNb] - pList->aPts[2 * iPt]) >= kNeighbourMerge ||
            fabs(pList->aPts[2 * iNb + 1] - pList->aPts[2 * iPt + 1]) >= kNeighbourMerge) {
          break;
        }
        list_delete(pList, aXTo, pS->k, iNb);
      }
    }
  }
}

/* One probe angle of a touch test, kept for the point: the angle at Q' position iMid from the
   ray to Q' position iFirst to the ray to pLast, a function of the coordinates alone. */
typedef struct TouchAngle {
  int32_t iFirst, iMid;
  const double *pLast;
  double angle;
} TouchAngle;

/* The angles a touch test keeps per point: without a common stretch it needs three. */
#define TOUCH_ANGLES_KEPT 4

static int32_t touch_test(const double *aP, int32_t nP, int32_t iP, const double *aQ,
                          const int32_t *aQMap, int32_t nQ, int32_t iQ, int32_t side,
                          TouchAngle *aKept, int32_t *pnKept, int32_t *pTouch);

/* Removes the touching points that the option mask names, one kind after the other. A touch
   found leaves the maps at once (the later tests read them), and the points found in one pass
   leave the point list together at its end. The two kinds of one outline (touching from inside
   and from outside) measure the same angles at every point, so the first pass keeps them for
   the second. 0, or 99 when memory is short. */
static int32_t filter_touches(IsctSearch *pS, int32_t options) {
  if (pS->k == 0) return 0;
  char *aDrop = (char *)ne_malloc((size_t)pS->k);
  if (!aDrop) return 99;
  /* Kept angles for an outline whose two kinds are both asked for; without the memory the
     passes compute them again, with the same results. */
  TouchAngle *aKept = nullptr;
  int32_t *aKeptCount = nullptr;
  if ((options & 3) == 3 || (options & 12) == 12) {
    aKept = (TouchAngle *)ne_malloc(sizeof(TouchAngle) * TOUCH_ANGLES_KEPT * (size_t)pS->k);
    aKeptCount = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)pS->k);
    if (!aKept || !aKeptCount) {
      ne_free(aKept);
      ne_free(aKeptCount);
      aKept = nullptr;
      aKeptCount = nullptr;
    }
  }
  for (int32_t bit = 0; bit < 4; bit++) {
    if (!((options >> bit) & 1)) continue;
    bool bAIsP = bit < 2;
    int32_t side = bit & 1;
    /* The first pass of an outline whose other kind follows fills the kept angles, that
       second pass reads them. */
    const bool bKeep = aKept && side == 0 && ((options >> (bit + 1)) & 1);
    const bool bReuse = aKept && side == 1 && ((options >> (bit - 1)) & 1);
    const IsctList *pP = bAIsP ? &pS->a : &pS->b;
    const IsctList *pQ = bAIsP ? &pS->b : &pS->a;
    bool bAny = false;
    for (int32_t x = 0; x < pS->k; x++) {
      aDrop[x] = 0;
      int32_t iP = bAIsP ? pS->aXToA[x] : pS->aXToB[x];
      int32_t iQ = bAIsP ? pS->aXToB[x] : pS->aXToA[x];
      int32_t touch = 0;
      if (bKeep) aKeptCount[x] = 0;
      touch_test(pP->aPts, pP->n, iP, pQ->aPts, pQ->aMap, pQ->n, iQ, side,
                 bKeep || bReuse ? aKept + TOUCH_ANGLES_KEPT * x : nullptr,
                 bKeep || bReuse ? &aKeptCount[x] : nullptr, &touch);
      if (touch) {
        aDrop[x] = 1;
        pS->a.aMap[pS->aXToA[x]] = -1;
        pS->b.aMap[pS->aXToB[x]] = -1;
        bAny = true;
      }
    }
    if (bAny) {
      /* The kept angles follow their points down the list. */
      if (bKeep) {
        int32_t kept = 0;
        for (int32_t x = 0; x < pS->k; x++) {
          if (aDrop[x]) continue;
          if (kept != x) {
            memcpy(aKept + TOUCH_ANGLES_KEPT * kept, aKept + TOUCH_ANGLES_KEPT * x,
                   sizeof(TouchAngle) * TOUCH_ANGLES_KEPT);
            aKeptCount[kept] = aKeptCount[x];
          }
          kept++;
        }
      }
      remove_flagged_points(pS, aDrop);
    }
  }
  ne_free(aKept);
  ne_free(aKeptCount);
  ne_free(aDrop);
  return 0;
}

static bool same_coords(const double *aP, int32_t i, const double *aQ, int32_t j) {
  return aP[2 * i] == aQ[2 * j] && aP[2 * i + 1] == aQ[2 * j + 1];
}

/* Removes the points inside a stretch where both outlines run together: there the outlines
   neither cross nor part, so the walk must not switch. All are found before any is removed,
   since a removal changes the neighbours' marks. Returns 0, or 99 when memory is short. */
static int32_t remove_shared_stretches(IsctSearch *pS) {
  if (pS->k == 0) return 0;
  int32_t *aDrop = (int32_t *)grow_or_alloc_array(nullptr, 0, pS->k, sizeof(int32_t));
  if (!aDrop) return 99;
  int32_t nDrop = 0;
  const IsctList *pA = &pS->a, *pB = &pS->b;
  for (int32_t x = 0; x < pS->k; x++) {
    int32_t ia = pS->aXToA[x], ib = pS->aXToB[x];
    int32_t ap = cyclic(ia - 1, pA->n), an = cyclic(ia + 1, pA->n);
    int32_t bp = cyclic(ib - 1, pB->n), bn = cyclic(ib + 1, pB->n);
    if (pA->aMap[ap] == -1 || pA->aMap[an] == -1 || pB->aMap[bp] == -1 || pB->aMap[bn] == -1) {
      continue;
    }
    bool bSame = same_coords(pA->aPts, ap, pB->aPts, bp) && same_coords(pA->aPts, an, pB->aPts, bn);
    bool bSwapped = same_coords(pA->aPts, ap, pB->aPts, bn) &&
                    same_coords(pA->aPts, an, pB->aPts, bp);
    if (bSame || bSwapped) aDrop[nDrop++] = x;
  }
  if (nDrop > 0) {
    char *aFlag = (char *)ne_calloc((size_t)pS->k, 1);
    if (!aFlag) {
      ne_free(aDrop);
      return 99;
    }
    for (int32_t d = 0; d < nDrop; d++) aFlag[aDrop[d]] = 1;
    remove_flagged_points(pS, aFlag);
    ne_free(aFlag);
  }
  ne_free(aDrop);
  return 0;
}

static void search_release(IsctSearch *pS) {
  IsctList *aLists[2] = {&pS->a, &pS->b};
  for (IsctList *pList : aLists) {
    /* A list still in its ring lives in the ring storage, which stays. */
    if (pList->aNext == nullptr) {
      ne_free(pList->aPts);
      ne_free(pList->aMap);
    }
  }
  ne_free(pS->aX);
  ne_free(pS->aXToA);
  ne_free(pS->aXToB);
  *pS = IsctSearch{};
}

/* Hands an array to the caller, or frees it when the caller does not want it. */
template <typename T>
static void hand_out(T *aArray, T **paOut) {
  if (paOut) {
    *paOut = aArray;
  } else {
    ne_free(aArray);
  }
}

/* ------------------------------------------------------------------------------------------ */
/* The search                                                                                 */
/* ------------------------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------------------------ */
/* Which edges of B lie near an edge                                                          */
/* ------------------------------------------------------------------------------------------ */

/* A grid over B's box: per cell the edges of B whose boxes (widened by the prefilter margin
   and a little more, for points snapped during the search) reach into it. B' is B with points
   inserted into its edges, so B's edge b is the run of B' from node b up to node b + 1. */
typedef struct EdgeGrid {
  int32_t nX, nY;           /* cells */
  double x0, y0, w, h;      /* origin and cell size */
  int32_t *aCellStart;      /* nX * nY + 1 offsets into aCellEdges */
  int32_t *aCellEdges;      /* edge indices, ascending within a cell */
  int32_t nEdges;           /* edges of B */
  int32_t *aStamp;          /* per edge: the last query that took it */
  int32_t *aCandidates;     /* the edges of the last query, ascending */
  int32_t nCandidates;
  double *aEdgeBoxes;       /* per edge of B: xlo, xhi, ylo, yhi of its end points */
  int32_t *aAxis;           /* per edge of B: its main axis, 0 (x) or 1 (y) */
  double *aSense;           /* per edge of B: 1 or -1 as it runs up or down that axis, 0 when it
                               is too short for the nodes of its run to be skipped */
} EdgeGrid;

static const double kGridMargin = kBoxMargin + 1e-3;

static void edge_grid_release(EdgeGrid *pG) {
  ne_free(pG->aCellStart);
  ne_free(pG->aCellEdges);
  ne_free(pG->aStamp);
  ne_free(pG->aCandidates);
  ne_free(pG->aEdgeBoxes);
  ne_free(pG->aAxis);
  ne_free(pG->aSense);
  *pG = EdgeGrid{};
}

/* The cell of a coordinate f given in cells from the grid's origin, clamped to 0..nCells-1
   (truncation is the floor for the f >= 0 that remain). */
static inline int32_t grid_cell(double f, int32_t nCells) {
  if (!(f > 0.0)) return 0;
  if (f >= (double)(nCells - 1)) return nCells - 1;
  return (int32_t)f;
}

static void edge_grid_cells(const EdgeGrid *pG, double xlo, double xhi, double ylo, double yhi,
                            int32_t *pX0, int32_t *pX1, int32_t *pY0, int32_t *pY1) {
  *pX0 = grid_cell((xlo - pG->x0) / pG->w, pG->nX);
  *pX1 = grid_cell((xhi - pG->x0) / pG->w, pG->nX);
  *pY0 = grid_cell((ylo - pG->y0) / pG->h, pG->nY);
  *pY1 = grid_cell((yhi - pG->y0) / pG->h, pG->nY);
}

/* The cells within mg of the segment P-Q, row by row: in each row of cells the part of the
   segment within the row's band (widened by mg), widened by mg in x. Calls visit for each
   cell (cx, cy); a long diagonal edge takes a strip of cells, not its whole box. */
template <typename Visit>
static void edge_grid_segment_cells(const EdgeGrid *pG, const double *pP, const double *pQ,
                                    double mg, Visit visit) {
  const double ylo = lesser(pP[1], pQ[1]), yhi = greater(pP[1], pQ[1]);
  int32_t cx0, cx1, cy0, cy1;
  edge_grid_cells(pG, lesser(pP[0], pQ[0]) - mg, greater(pP[0], pQ[0]) + mg, ylo - mg, yhi + mg,
                  &cx0, &cx1, &cy0, &cy1);
  const double dy = pQ[1] - pP[1];
  for (int32_t cy = cy0; cy <= cy1; cy++) {
    int32_t rx0 = cx0, rx1 = cx1;
    if (dy != 0.0) {
      const double bandLo = greater(ylo, pG->y0 + cy * pG->h - mg);
      const double bandHi = lesser(yhi, pG->y0 + (cy + 1) * pG->h + mg);
      if (bandLo <= bandHi) {
        const double xa = pP[0] + (bandLo - pP[1]) / dy * (pQ[0] - pP[0]);
        const double xb = pP[0] + (bandHi - pP[1]) / dy * (pQ[0] - pP[0]);
        int32_t dummy0, dummy1;
        edge_grid_cells(pG, lesser(xa, xb) - mg, greater(xa, xb) + mg, ylo, ylo, &rx0, &rx1,
                        &dummy0, &dummy1);
      }
    }
    for (int32_t cx = rx0; cx <= rx1; cx++) visit(cx, cy);
  }
}

static int32_t edge_grid_build(EdgeGrid *pG, const double *aB, int32_t nB, double xlo,
                               double xhi, double ylo, double yhi) {
  int32_t side = (int32_t)ceil(2.0 * sqrt((double)nB));
  if (side < 1) side = 1;
  if (side > 512) side = 512;
  pG->nX = pG->nY = side;
  pG->x0 = xlo - kGridMargin;
  pG->y0 = ylo - kGridMargin;
  pG->w = fmax((xhi - xlo + 2 * kGridMargin) / side, 1e-300);
  pG->h = fmax((yhi - ylo + 2 * kGridMargin) / side, 1e-300);
  pG->nEdges = nB;
  const int32_t nCells = side * side;
  pG->aCellStart = (int32_t *)ne_calloc((size_t)nCells + 1, sizeof(int32_t));
  pG->aStamp = (int32_t *)ne_calloc((size_t)nB, sizeof(int32_t));
  pG->aCandidates = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)nB);
  pG->aEdgeBoxes = (double *)ne_malloc(sizeof(double) * 4 * (size_t)nB);
  pG->aAxis = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)nB);
  pG->aSense = (double *)ne_malloc(sizeof(double) * (size_t)nB);
  if (!pG->aCellStart || !pG->aStamp || !pG->aCandidates || !pG->aEdgeBoxes || !pG->aAxis ||
      !pG->aSense) {
    return 99;
  }
  for (int32_t e = 0; e < nB; e++) {
    const double *p = aB + 2 * e, *q = aB + 2 * ((e + 1) % nB);
    double *pBox = pG->aEdgeBoxes + 4 * e;
    pBox[0] = lesser(p[0], q[0]);
    pBox[1] = greater(p[0], q[0]);
    pBox[2] = lesser(p[1], q[1]);
    pBox[3] = greater(p[1], q[1]);
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    pG->aAxis[e] = fabs(dx) >= fabs(dy) ? 0 : 1;
    const double along = pG->aAxis[e] == 0 ? dx : dy;
    pG->aSense[e] = along > 10 * kRunSkip ? 1.0 : (along < -10 * kRunSkip ? -1.0 : 0.0);
  }
  /* Two passes: count per cell, then fill in edge order (so each cell lists ascending). */
  int32_t *aCursor = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)nCells);
  if (!aCursor) return 99;
  for (int32_t pass = 0; pass < 2; pass++) {
    if (pass == 1) {
      for (int32_t c = 0; c < nCells; c++) pG->aCellStart[c + 1] += pG->aCellStart[c];
      for (int32_t c = 0; c < nCells; c++) aCursor[c] = pG->aCellStart[c];
      pG->aCellEdges =
          (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)(pG->aCellStart[nCells] + 1));
      if (!pG->aCellEdges) {
        ne_free(aCursor);
        return 99;
      }
    }
    for (int32_t e = 0; e < nB; e++) {
      const double *p = aB + 2 * e, *q = aB + 2 * ((e + 1) % nB);
      edge_grid_segment_cells(pG, p, q, kGridMargin, [&](int32_t cx, int32_t cy) {
        const int32_t cell = cy * side + cx;
        if (pass == 0) {
          pG->aCellStart[cell + 1]++;
        } else {
          pG->aCellEdges[aCursor[cell]++] = e;
        }
      });
    }
  }
  ne_free(aCursor);
  return 0;
}

/* The edges of B registered in the cells that the segment P-Q passes, ascending, into
   aCandidates. A pair of edges whose segments stay farther apart than the grid margin meets in
   nothing, so it need not be tested. */
static int32_t edge_grid_candidates(EdgeGrid *pG, const double *pP, const double *pQ,
                                    int32_t stamp) {
  pG->nCandidates = 0;
  edge_grid_segment_cells(pG, pP, pQ, 0.0, [&](int32_t cx, int32_t cy) {
    const int32_t cell = cy * pG->nX + cx;
    for (int32_t e = pG->aCellStart[cell]; e < pG->aCellStart[cell + 1]; e++) {
      const int32_t b = pG->aCellEdges[e];
      if (pG->aStamp[b] == stamp) continue;
      pG->aStamp[b] = stamp;
      pG->aCandidates[pG->nCandidates++] = b;
    }
  });
  std::sort(pG->aCandidates, pG->aCandidates + pG->nCandidates);
  return 0;
}

static int32_t search_run(IsctSearch *pS, const double *aPointsA, int32_t nCountA,
                          const double *aPointsB, int32_t nCountB, int32_t options) {
  int32_t m = nCountA < nCountB ? nCountA : nCountB;
  if (list_init(&pS->a, 0, aPointsA, nCountA, nCountA + m) != 0) return 99;
  if (list_init(&pS->b, 1, aPointsB, nCountB, nCountB + m) != 0) return 99;
  pS->aX = (double *)grow_or_alloc_array(nullptr, 0, 2 * (m + kSpare), sizeof(double));
  pS->aXToA = (int32_t *)grow_or_alloc_array(nullptr, 0, m + kSpare, sizeof(int32_t));
  pS->aXToB = (int32_t *)grow_or_alloc_array(nullptr, 0, m + kSpare, sizeof(int32_t));
  if (!pS->aX || !pS->aXToA || !pS->aXToB) return 99;
  pS->nXUsable = m;

  /* B's box: the insertions only add points on B's outline, so it never changes. */
  int32_t aExt[4];
  polygon_extreme_vertices(aPointsB, nCountB, aExt);
  double bxlo = aPointsB[2 * aExt[EXTREME_MIN_X]], bxhi = aPointsB[2 * aExt[EXTREME_MAX_X]];
  double bylo = aPointsB[2 * aExt[EXTREME_MIN_Y] + 1], byhi = aPointsB[2 * aExt[EXTREME_MAX_Y] + 1];

  EdgeGrid grid = {};
  if (edge_grid_build(&grid, aPointsB, nCountB, bxlo, bxhi, bylo, byhi) != 0) {
    edge_grid_release(&grid);
    return 99;
  }
  IsctRunIndex runs;
  run_index_init(&runs, nCountB);
  if (runs.bFailed) {
    run_index_release(&runs);
    edge_grid_release(&grid);
    return 99;
  }
  pS->b.pRuns = &runs;
  int32_t rc = 0;
  int32_t nQueries = 0;
  /* Points are only inserted after the edge being met, so the pieces of one edge of A follow
     each other, and each lies on that edge: the edge's candidates serve all of them (the grid's
     margin covers the snapping), and the grid is asked once per edge of A, at its own first
     vertex. */
  int32_t i = 0;
  do {
    /* Only B's edges near edge i are met; their runs in B' are walked in B's order, as a scan
       of all of B' would meet them, with the step of j carried from run to run. */
    const double *pA0 = pS->a.aPts + 2 * i, *pA1 = pS->a.aPts + 2 * pS->a.aNext[i];
    const bool bNewEdge = i < pS->a.nOwn;
    if (bNewEdge) grid.nCandidates = 0;
    const double exlo = lesser(pA0[0], pA1[0]), exhi = greater(pA0[0], pA1[0]);
    const double eylo = lesser(pA0[1], pA1[1]), eyhi = greater(pA0[1], pA1[1]);
    if (!ranges_meet(exlo, exhi, bxlo, bxhi) || !ranges_meet(eylo, eyhi, bylo, byhi)) {
      i = pS->a.aNext[i];
      continue;
    }
    if (bNewEdge && edge_grid_candidates(&grid, pA0, pA1, ++nQueries) != 0) {
      rc = 99;
      break;
    }
    /* j is a node of B', kBefore before the first run, kBeyond once the scan has passed the
       end of B'. */
    const int32_t kBefore = -1, kBeyond = -2;
    int32_t j = kBefore;
    /* Edge i's box, read again after every meeting: an insertion after i shortens it, and a
       meeting may snap its ends. */
    double axlo, axhi, aylo, ayhi, adx, ady, am2;
    bool bEdgeMeetsB;
    auto edge_box = [&]() {
      const double *pI0 = pS->a.aPts + 2 * i, *pI1 = pS->a.aPts + 2 * pS->a.aNext[i];
      adx = pI1[0] - pI0[0];
      ady = pI1[1] - pI0[1];
      am2 = side_margin2(adx, ady);
      axlo = lesser(pI0[0], pI1[0]);
      axhi = greater(pI0[0], pI1[0]);
      aylo = lesser(pI0[1], pI1[1]);
      ayhi = greater(pI0[1], pI1[1]);
      bEdgeMeetsB = ranges_meet(axlo, axhi, bxlo, bxhi) && ranges_meet(aylo, ayhi, bylo, byhi);
    };
    edge_box();
    /* The candidates edge i keeps for its later pieces (nKept of them, in their order): the
       later pieces of its own edge lie between this piece's start and the own edge's end, so
       a run far from that stretch is far from every one of them. The drop needs a gap wider
       than the test's by kRunSkip, which no snapping of the ends reaches. */
    const double *pEnd = pS->a.aPts + 2 * (pS->a.aRun[i] + 1 < pS->a.nOwn ? pS->a.aRun[i] + 1 : 0);
    const double rxlo = lesser(pA0[0], pEnd[0]), rxhi = greater(pA0[0], pEnd[0]);
    const double rylo = lesser(pA0[1], pEnd[1]), ryhi = greater(pA0[1], pEnd[1]);
    /* The stretch as it is now (the lists may move while the search inserts). */
    const double aStretch0[2] = {pA0[0], pA0[1]}, aStretch1[2] = {pEnd[0], pEnd[1]};
    const double sdx = aStretch1[0] - aStretch0[0], sdy = aStretch1[1] - aStretch0[1];
    const double sm2 = 4 * side_margin2(sdx, sdy);
    int32_t nKept = 0, c = 0;
    bool bStop = false;
    for (; c < grid.nCandidates && rc == 0 && j != kBeyond && !bStop; c++) {
      const int32_t b = grid.aCandidates[c];
      /* The pieces of B's edge b lie on it (within the snapping, far below the margin), so a
         run whose edge stays farther than twice the margin from edge i as it was when the run
         was reached meets in nothing; an insertion only shortens edge i. */
      const double *pBox = grid.aEdgeBoxes + 4 * b;
      if (exhi + 2 * kBoxMargin < pBox[0] || pBox[1] + 2 * kBoxMargin < exlo ||
          eyhi + 2 * kBoxMargin < pBox[2] || pBox[3] + 2 * kBoxMargin < eylo) {
        const double far = 2 * kBoxMargin + kRunSkip;
        if (!(rxhi + far < pBox[0] || pBox[1] + far < rxlo || ryhi + far < pBox[2] ||
              pBox[3] + far < rylo))
          grid.aCandidates[nKept++] = b;
        continue;
      }
      /* Edges apart by more than twice the margin, one wholly on one side of the other's line:
         the pieces of B's edge b lie on it and the later pieces of edge i on the stretch up to
         its own end, both up to the snapping, so no piece of the run meets edge i or a later
         piece of it, and walking it would change nothing (not even j's place for the next
         run). Apart from the stretch, the run is left out for the later pieces as well. */
      const double *pQ0 = aPointsB + 2 * b, *pQ1 = aPointsB + 2 * (b + 1 < nCountB ? b + 1 : 0);
      const double qdx = pQ1[0] - pQ0[0], qdy = pQ1[1] - pQ0[1];
      const double qm2 = 4 * side_margin2(qdx, qdy);
      if (bEdgeMeetsB && (side_apart_of(aStretch0, sdx, sdy, sm2, pQ0, pQ1) ||
                          side_apart_of(pQ0, qdx, qdy, qm2, aStretch0, aStretch1))) {
        continue;
      }
      grid.aCandidates[nKept++] = b;
      if (bEdgeMeetsB) {
        const double *pI0 = pS->a.aPts + 2 * i, *pI1 = pS->a.aPts + 2 * pS->a.aNext[i];
        if (side_apart_of(pI0, adx, ady, 4 * am2, pQ0, pQ1) ||
            side_apart_of(pQ0, qdx, qdy, qm2, pI0, pI1)) {
          continue;
        }
      }
      if (j == kBefore || pS->b.aRun[j] < b) j = b;
      /* The run's main axis and direction (0 for a short edge, whose run is walked whole). */
      const int32_t axis = grid.aAxis[b];
      const double sense = grid.aSense[b];
      /* The box of edge i along that axis, in the run's direction. */
      const double boxLo = sense > 0 ? (axis == 0 ? axlo : aylo) : -(axis == 0 ? axhi : ayhi);
      const double boxHi = sense > 0 ? (axis == 0 ? axhi : ayhi) : -(axis == 0 ? axlo : aylo);
      if (j == b && sense != 0.0 && !runs.bFailed && runs.aaNodes[b] && runs.aLen[b] > 4) {
        /* Skip the nodes whose piece ends before the box: the first piece that may meet it. */
        const int32_t *aNodes = runs.aaNodes[b];
        int32_t lo = 0, hi = runs.aLen[b] - 1;
        while (lo < hi) {
          const int32_t mid = (lo + hi) / 2;
          const double end = sense * pS->b.aPts[2 * pS->b.aNext[aNodes[mid]] + axis];
          if (end < boxLo - kRunSkip) lo = mid + 1; else hi = mid;
        }
        j = aNodes[lo];
      }
      while (j >= 0 && pS->b.aRun[j] == b) {
        if (!bEdgeMeetsB) {
          bStop = true;
          break;
        }
        const double *pB0 = pS->b.aPts + 2 * j, *pB1 = pS->b.aPts + 2 * pS->b.aNext[j];
        /* A piece that starts beyond the box: so do the rest of the run. */
        if (sense != 0.0 && sense * pB0[axis] > boxHi + kRunSkip) break;
        int32_t step = 1;
        const double *pI0 = pS->a.aPts + 2 * i, *pI1 = pS->a.aPts + 2 * pS->a.aNext[i];
        if (ranges_meet(axlo, axhi, lesser(pB0[0], pB1[0]), greater(pB0[0], pB1[0])) &&
            ranges_meet(aylo, ayhi, lesser(pB0[1], pB1[1]), greater(pB0[1], pB1[1])) &&
            !side_apart_of(pI0, adx, ady, am2, pB0, pB1) && !side_apart(pB0, pB1, pI0, pI1)) {
          if (list_reserve(&pS->a) != 0 || list_reserve(&pS->b) != 0 ||
              points_reserve(pS) != 0) {
            rc = 99;
            break;
          }
          step = meet_edges(pS, i, j);
          edge_box();
        }
        /* Step on along B'; past its last vertex the scan of edge i is done. */
        for (; step > 0 && j >= 0; step--) {
          j = pS->b.aNext[j];
          if (j == 0) j = kBeyond;
        }
      }
    }
    for (; c < grid.nCandidates; c++) grid.aCandidates[nKept++] = grid.aCandidates[c];
    grid.nCandidates = nKept;
    i = pS->a.aNext[i];
  } while (i != 0 && rc == 0);
  pS->b.pRuns = nullptr;
  if (runs.bFailed) rc = 99;  /* memory ran short like any other block of the search */
  run_index_release(&runs);
  if (rc == 0 && (list_lay_out(&pS->a) != 0 || list_lay_out(&pS->b) != 0)) rc = 99;
  edge_grid_release(&grid);
  if (rc != 0) return 99;
  rebuild_positions(pS);
  merge_neighbours(pS, &pS->a, pS->aXToA);
  merge_neighbours(pS, &pS->b, pS->aXToB);
  if (filter_touches(pS, options) != 0) return 99;
  return remove_shared_stretches(pS);
}

int32_t polygon_intersection_points(const double *aPointsA, int32_t nCountA,
                                    const double *aPointsB, int32_t nCountB, int32_t options,
                                    double **paA, int32_t **paAMap, int32_t *pnA, double **paB,
                                    int32_t **paBMap, int32_t *pnB, double **paX,
                                    int32_t **paXToA, int32_t **paXToB, int32_t *pk) {
  NEST_COUNT_CALL();
  IsctSearch search = {};
  int32_t rc = 99;
  if (aPointsA && aPointsB && nCountA > 0 && nCountB > 0) {
    rc = search_run(&search, aPointsA, nCountA, aPointsB, nCountB, options);
  }
  if (rc != 0) search_release(&search);
  if (search.k == 0) {
    ne_free(search.aX);
    ne_free(search.aXToA);
    ne_free(search.aXToB);
    search.aX = nullptr;
    search.aXToA = nullptr;
    search.aXToB = nullptr;
  }
  hand_out(search.a.aPts, paA);
  hand_out(search.a.aMap, paAMap);
  if (pnA) *pnA = search.a.n;
  hand_out(search.b.aPts, paB);
  hand_out(search.b.aMap, paBMap);
  if (pnB) *pnB = search.b.n;
  hand_out(search.aX, paX);
  hand_out(search.aXToA, paXToA);
  hand_out(search.aXToB, paXToB);
  if (pk) *pk = search.k;
  return rc;
}

/* ------------------------------------------------------------------------------------------ */
/* Touch or crossing                                                                          */
/* ------------------------------------------------------------------------------------------ */

/* One of the four probes: the directions of the walks on Q' and P', and on which side the
   common stretch may set the shared flag (-1: on both). */
typedef struct TouchProbe {
  int32_t stepQ;       /* -1 backwards on Q', +1 forwards */
  int32_t stepP;       /* the same on P'; also the direction of the walk when alphaP is 0 */
  int32_t sharedSide;  /* -1, 0 or 1 */
} TouchProbe;

static const TouchProbe kProbes[4] = {{-1, +1, -1}, {-1, -1, 0}, {+1, +1, 1}, {+1, -1, -1}};

static double probe_angle(const double *aQ, int32_t iFirst, int32_t iMid, const double *pLast) {
  return vertex_angle_of_coords(aQ[2 * iFirst], aQ[2 * iFirst + 1], aQ[2 * iMid],
                                aQ[2 * iMid + 1], pLast[0], pLast[1], 1, kAngleSnap);
}

/* alphaP was 0: P's diverging vertex lies on the first ray. P is walked on until a vertex or
   the midpoint towards its neighbour lies clearly inside or outside Q; outside counts as
   beyond the ray (2pi). */
static double resolve_zero_angle(const double *aP, int32_t nP, const double *aQ, int32_t nQ,
                                 int32_t iStart, int32_t step) {
  int32_t v = iStart;
  for (int32_t n = 0; n <= nP; n++, v = cyclic(v + step, nP)) {
    const double *pV = aP + 2 * v;
    const double *pNb = aP + 2 * cyclic(v - step, nP);
    double mid[2] = {0.5 * (pV[0] + pNb[0]), 0.5 * (pV[1] + pNb[1])};
    int32_t flagV = 0, flagMid = 0;
    int32_t inV = point_in_polygon(pV[0], pV[1], aQ, nQ, NEST_NO_BOUNDARY, &flagV);
    int32_t inMid = point_in_polygon(mid[0], mid[1], aQ, nQ, NEST_NO_BOUNDARY, &flagMid);
    if (flagV || flagMid) return (inV == 0 || inMid == 0) ? NEST_TWO_PI : 0.0;
  }
  return 0.0;
}

/* The touch test; aKept (with *pnKept entries, or null) holds angles an earlier test on the
   same lists computed for this point, and receives up to TOUCH_ANGLES_KEPT of them. */
static int32_t touch_test(const double *aP, int32_t nP, int32_t iP, const double *aQ,
                          const int32_t *aQMap, int32_t nQ, int32_t iQ, int32_t side,
                          TouchAngle *aKept, int32_t *pnKept, int32_t *pTouch) {
  bool bShared = false;
  int32_t nCount = 0;
  /* Without a common stretch the four probes ask for the same three angles over and over;
     each is computed once. */
  TouchAngle aKnown[TOUCH_ANGLES_KEPT + 8];
  int32_t nKnown = 0;
  if (aKept) {
    nKnown = *pnKept;
    memcpy(aKnown, aKept, sizeof(TouchAngle) * (size_t)nKnown);
  }
  auto angle = [&](int32_t iFirst, int32_t iMid, const double *pLast) {
    for (int32_t e = 0; e < nKnown; e++) {
      if (aKnown[e].iFirst == iFirst && aKnown[e].iMid == iMid && aKnown[e].pLast == pLast) {
        return aKnown[e].angle;
      }
    }
    const double a = probe_angle(aQ, iFirst, iMid, pLast);
    aKnown[nKnown++] = {iFirst, iMid, pLast, a};
    return a;
  };
  /* P's angle from the ray back along Q to P's neighbour p, the walk on P going on by stepP
     when that neighbour lies on the ray. */
  auto p_angle = [&](int32_t iFirst, int32_t iMid, int32_t p, int32_t stepP) {
    double alphaP = angle(iFirst, iMid, aP + 2 * p);
    if (alphaP == 0.0) {
      if (same_coords(aQ, iFirst, aP, p)) {
        alphaP = side == 1 ? NEST_TWO_PI : 0.0;
      } else {
        alphaP = resolve_zero_angle(aP, nP, aQ, nQ, p, stepP);
      }
    }
    return alphaP;
  };
  /* Side 1: P's neighbour lies on Q's outer side; side 0: on its inner side. */
  auto on_side = [&](double alphaQ, double alphaP) {
    return side == 1 ? alphaQ <= alphaP : alphaP <= alphaQ;
  };
  const int32_t qBefore = cyclic(iQ - 1, nQ), qAfter = cyclic(iQ + 1, nQ);
  const int32_t pBefore = cyclic(iP - 1, nP), pAfter = cyclic(iP + 1, nP);
  if (!same_coords(aQ, qBefore, aP, pAfter) && !same_coords(aQ, qBefore, aP, pBefore) &&
      !same_coords(aQ, qAfter, aP, pAfter) && !same_coords(aQ, qAfter, aP, pBefore)) {
    /* No common stretch: the probes that walk Q either way measure the same angles at the
       point, so the two that step forwards on P decide alike, and so do the two that step
       backwards; a touch needs all four, and there is no shared stretch to make do with three. */
    const double alphaQ = angle(qBefore, iQ, aQ + 2 * qAfter);
    const bool bForwards = on_side(alphaQ, p_angle(qBefore, iQ, pAfter, +1));
    const bool bBackwards = on_side(alphaQ, p_angle(qBefore, iQ, pBefore, -1));
    *pTouch = bForwards && bBackwards ? 1 : 0;
    if (aKept) {
      *pnKept = nKnown < TOUCH_ANGLES_KEPT ? nKnown : TOUCH_ANGLES_KEPT;
      memcpy(aKept, aKnown, sizeof(TouchAngle) * (size_t)*pnKept);
    }
    return 0;
  }
  for (const TouchProbe &probe : kProbes) {
    /* Along the common stretch, where both outlines visit the very same vertices. */
    int32_t q = cyclic(iQ + probe.stepQ, nQ), p = cyclic(iP + probe.stepP, nP);
    for (int32_t n = 0; n <= nQ && same_coords(aQ, q, aP, p); n++) {
      if (aQMap[q] != -1 && (probe.sharedSide < 0 || probe.sharedSide == side)) bShared = true;
      q = cyclic(q + probe.stepQ, nQ);
      p = cyclic(p + probe.stepP, nP);
    }
    /* The angles at the stretch's last vertex (the point itself when there is none). */
    int32_t iMid = cyclic(q - probe.stepQ, nQ);
    int32_t iFirst = probe.stepQ < 0 ? q : cyclic(q - 2, nQ);
    int32_t iLast = probe.stepQ < 0 ? cyclic(q + 2, nQ) : q;
    const double alphaQ = angle(iFirst, iMid, aQ + 2 * iLast);
    if (on_side(alphaQ, p_angle(iFirst, iMid, p, probe.stepP))) nCount++;
  }
  if (aKept) {
    *pnKept = nKnown < TOUCH_ANGLES_KEPT ? nKnown : TOUCH_ANGLES_KEPT;
    memcpy(aKept, aKnown, sizeof(TouchAngle) * (size_t)*pnKept);
  }
  *pTouch = (nCount == 4 || (nCount == 3 && bShared)) ? 1 : 0;
  return 0;
}

int32_t intersection_is_touch(const double *aP, int32_t nP, const int32_t *aPMap, int32_t iP,
                              const double *aQ, const int32_t *aQMap, int32_t nQ, int32_t iQ,
                              int32_t side, int32_t *pTouch) {
  NEST_COUNT_CALL();
  (void)aPMap;
  return touch_test(aP, nP, iP, aQ, aQMap, nQ, iQ, side, nullptr, nullptr, pTouch);
}

void intersection_data_release(IntersectionData *pData) {
  ne_free(pData->aA);
  ne_free(pData->aAMap);
  ne_free(pData->aB);
  ne_free(pData->aBMap);
  ne_free(pData->aX);
  ne_free(pData->aXToA);
  ne_free(pData->aXToB);
  *pData = IntersectionData{};
}

void release_intersection_storage(void) {
  for (IsctRing &ring : gRings) {
    ne_free(ring.aPts);
    ne_free(ring.aMap);
    ne_free(ring.aNext);
    ne_free(ring.aPrev);
    ne_free(ring.aRun);
    ring = IsctRing{nullptr, nullptr, nullptr, nullptr, nullptr, 0};
  }
}
