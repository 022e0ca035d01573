/*
 * vertex_reduction.cpp: vbt, the greedy reduction of an outline by smallest area change.
 *
 * HOW IT WORKS
 *   Vertices keep their input index for the whole run; a removed vertex only drops out of the
 *   successor and predecessor links. Candidate steps are HeapEntry records keyed by the area of
 *   the triangle they cut off or add:
 *     doubles[0]  key            doubles[1..2]  the new point X (extension, slide)
 *     ints[0]     kind (VBT_KIND_*)
 *     removal:          ints[1..3] a, b, c      ints[4..6] their stamps when made
 *     extension/slide:  ints[1..4] a, b, c, d   ints[5..8] their stamps when made
 *                       ints[9]    slide orientation (0 forward, 1 reverse)
 *   Each turn scans the current windows for candidates, then pops until one is applied. A step
 *   raises the stamps of the vertices it removes or moves; candidates made before are rejected
 *   when they come up (lazy deletion), so nothing is ever taken out of the heap early.
 *   Crossing tests run only at pop time, for the one candidate about to be applied. They ask
 *   a grid of edge boxes instead of walking every edge: each edge is entered in the cells its
 *   box (widened by the crossing margin) covers, tagged with its version; a step raises the
 *   version of the edges it changes and enters the new ones, so stale entries are skipped when
 *   met. The answer is the walk's: the same edges are tested, only far ones are never looked
 *   at, which takes a reduction of 2,000 vertices from quadratic to near-linear time.
 *
 * LIMITS
 *   The target count overrides the step limit and the area budget: while the count is above
 *   the target every popped step is applied if it is fresh and crosses nothing. The reduction
 *   ends at a limit, or when a scan of the whole chain leaves no step that can be applied.
 *
 * Leaves the heap order to heap.h (a KeyHeap over a pool of candidate records), the primitives to angles.h and segments.h and the final straight
 * vertex clean-up to polygon_cleanup.h.
 */
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/heap.h"
#include "nestengine/foundation/option_bits.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/trace.h"

/* Candidate kinds, as stored in ints[0]; the same bits as the option mask. */
#define VBT_KIND_REMOVAL 1
#define VBT_KIND_EXTENSION 2
#define VBT_KIND_SLIDE 4

/* The edge grid of the crossing tests. The edge leaving vertex e is entered in every cell its
   widened box covers; entries live in one pool, linked per cell, and carry the version the edge
   had when entered. */
typedef struct VbtGrid {
  int32_t side;        /* cells per row and column */
  double x0, y0;       /* origin */
  double cw, ch;       /* cell size */
  int32_t *aHead;      /* side * side: first entry of the cell, -1 when empty */
  int32_t *aEntryEdge; /* per entry: the vertex whose leaving edge it is */
  int32_t *aEntryVer;  /* per entry: that edge's version when entered */
  int32_t *aEntryLink; /* per entry: the next entry of its cell, -1 at the end */
  int32_t nEntries, nCapacity;
  int32_t *aEdgeVer;   /* per vertex: the version of its leaving edge */
  int32_t *aMark;      /* per vertex: the last query that tested its edge */
  int32_t query;
} VbtGrid;

/* The working state of one call. */
typedef struct VbtState {
  double *aPts;        /* working copy of the n points; moved vertices change here */
  double *aAngles;     /* vertex angle of every vertex, kept up to date for linked ones */
  int32_t *aNext;      /* successor links, -1 at the end of an open chain or when removed */
  int32_t *aPrev;      /* predecessor links, -1 at the start of an open chain or when removed */
  int32_t *aStamp;     /* raised whenever a step removes or moves the vertex */
  KeyHeap heap;        /* candidate steps keyed by doubles[0], as numbers in aCand */
  HeapEntry *aCand;    /* the candidate records; a popped record's number is used again */
  int32_t nCand, nCandCapacity;
  int32_t *aFreeCand;  /* numbers of popped records, nFreeCand of them */
  int32_t nFreeCand;
  int32_t n;           /* input vertex count */
  int32_t first;       /* first vertex of the chain */
  int32_t last;        /* last vertex of the chain (== first: the closed outline) */
  int32_t isOpen;      /* first != last: the vertices outside the chain are fixed */
  int32_t skipFlag;    /* leave the fixed edge that leaves last out of the crossing tests */
  int32_t mode;        /* 0 cut area off, 1 add area */
  double distanceLimit;/* largest distance of a removed vertex from its new edge */
  int32_t useLength;   /* the mean edge length limit is in use */
  double length;       /* L: total edge length of the chain (closed: whole outline) */
  int32_t count;       /* c: vertices in the outline */
  int32_t chainCount;  /* m: vertices in the chain */
  VbtGrid grid;        /* the crossing tests' index of the edges */
} VbtState;

/* ---- Small geometry helpers --------------------------------------------------------------- */

static inline const double *_vbtPt(const VbtState *p, int32_t i) { return p->aPts + 2 * i; }

static inline double _vbtDist(const double *u, const double *v) {
  return hypot(u[0] - v[0], u[1] - v[1]);
}

static inline double _vbtAngle(const double *u, const double *v, const double *w, int32_t k) {
  return vertex_angle_of_coords(u[0], u[1], v[0], v[1], w[0], w[1], 1, k);
}

static inline double _vbtTriangle(const double *u, const double *v, const double *w) {
  return triangle_area_of_coords(u[0], u[1], v[0], v[1], w[0], w[1]);
}

/* X where the lines u1-u2 and v1-v2 meet; 0 when they are parallel. */
static int32_t _vbtMeet(const double *u1, const double *u2, const double *v1, const double *v2,
                        double *pX) {
  int32_t result = 0, detail = 0;
  segment_intersection(u1[0], u1[1], u2[0], u2[1], v1[0], v1[1], v2[0], v2[1], pX, &result,
                       &detail, 3, 6);
  return result != 3;
}

/* 1 when the new edge P-Q properly crosses the edge R-S; touching near an end and parallel
   overlap are allowed. The box pretest only saves exact tests. */
static int32_t _vbtCrosses(const double *pP, const double *pQ, const double *pR,
                           const double *pS) {
  const double m = NEST_VBT_CROSS_MARGIN;
  if (fmax(pP[0], pQ[0]) + m < fmin(pR[0], pS[0]) - m ||
      fmin(pP[0], pQ[0]) - m > fmax(pR[0], pS[0]) + m ||
      fmax(pP[1], pQ[1]) + m < fmin(pR[1], pS[1]) - m ||
      fmin(pP[1], pQ[1]) - m > fmax(pR[1], pS[1]) + m)
    return 0;
  double x[2];
  int32_t result = 0, detail = 0;
  segment_intersection(pP[0], pP[1], pQ[0], pQ[1], pR[0], pR[1], pS[0], pS[1], x, &result,
                       &detail, 3, 6);
  return result == 2;
}

/* ---- The edge grid ----------------------------------------------------------------------- */

/* The vertex the edge leaving e runs to: its successor, and at the end of an open chain the
   fixed vertex behind it; -1 for a removed vertex. */
static inline int32_t _vbtEdgeEnd(const VbtState *p, int32_t e) {
  if (p->aNext[e] >= 0) return p->aNext[e];
  return p->isOpen && e == p->last ? (p->last + 1) % p->n : -1;
}

/* 1 when vertex i belongs to the chain (always for the closed outline). */
static inline int32_t _vbtInChain(const VbtState *p, int32_t i) {
  if (!p->isOpen) return 1;
  return (i - p->first + p->n) % p->n <= (p->last - p->first + p->n) % p->n;
}

/* The cell range of an interval, clamped to the grid: clamping keeps overlapping intervals
   overlapping, so points that steps move beyond the outline's box are still found. */
static inline int32_t _vbtCell(double f, int32_t side) {
  if (!(f > 0.0)) return 0;
  if (f >= (double)(side - 1)) return side - 1;
  return (int32_t)f;
}

static void _vbtCellRange(const VbtGrid *g, const double *pP, const double *pQ, int32_t *pX0,
                          int32_t *pX1, int32_t *pY0, int32_t *pY1) {
  const double m = NEST_VBT_CROSS_MARGIN;
  *pX0 = _vbtCell((fmin(pP[0], pQ[0]) - m - g->x0) / g->cw, g->side);
  *pX1 = _vbtCell((fmax(pP[0], pQ[0]) + m - g->x0) / g->cw, g->side);
  *pY0 = _vbtCell((fmin(pP[1], pQ[1]) - m - g->y0) / g->ch, g->side);
  *pY1 = _vbtCell((fmax(pP[1], pQ[1]) + m - g->y0) / g->ch, g->side);
}

/* Enters the edge leaving e, at its current version. Returns 0, or 99 when memory is short. */
static int32_t _vbtGridEnter(VbtState *p, int32_t e) {
  VbtGrid *g = &p->grid;
  int32_t f = _vbtEdgeEnd(p, e);
  if (f < 0) return 0;
  int32_t x0, x1, y0, y1;
  _vbtCellRange(g, _vbtPt(p, e), _vbtPt(p, f), &x0, &x1, &y0, &y1);
  int32_t need = g->nEntries + (x1 - x0 + 1) * (y1 - y0 + 1);
  if (need > g->nCapacity) {
    int32_t cap = g->nCapacity > 0 ? g->nCapacity : 64;
    while (cap < need) cap *= 2;
    int32_t *aEdge = (int32_t *)ne_realloc(g->aEntryEdge, (size_t)cap * sizeof(int32_t));
    if (aEdge == nullptr) return 99;
    g->aEntryEdge = aEdge;
    int32_t *aVer = (int32_t *)ne_realloc(g->aEntryVer, (size_t)cap * sizeof(int32_t));
    if (aVer == nullptr) return 99;
    g->aEntryVer = aVer;
    int32_t *aLink = (int32_t *)ne_realloc(g->aEntryLink, (size_t)cap * sizeof(int32_t));
    if (aLink == nullptr) return 99;
    g->aEntryLink = aLink;
    g->nCapacity = cap;
  }
  for (int32_t cy = y0; cy <= y1; cy++) {
    for (int32_t cx = x0; cx <= x1; cx++) {
      int32_t cell = cy * g->side + cx, k = g->nEntries++;
      g->aEntryEdge[k] = e;
      g->aEntryVer[k] = g->aEdgeVer[e];
      g->aEntryLink[k] = g->aHead[cell];
      g->aHead[cell] = k;
    }
  }
  return 0;
}

/* The grid over the outline's box, about one cell per vertex, with every edge entered. */
static int32_t _vbtGridBuild(VbtState *p) {
  VbtGrid *g = &p->grid;
  int32_t n = p->n;
  double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300;
  for (int32_t i = 0; i < n; i++) {
    xlo = fmin(xlo, p->aPts[2 * i]), xhi = fmax(xhi, p->aPts[2 * i]);
    ylo = fmin(ylo, p->aPts[2 * i + 1]), yhi = fmax(yhi, p->aPts[2 * i + 1]);
  }
  int32_t side = (int32_t)ceil(sqrt((double)n));
  g->side = side < 1 ? 1 : (side > 256 ? 256 : side);
  g->x0 = xlo;
  g->y0 = ylo;
  g->cw = fmax((xhi - xlo) / g->side, 1e-300);
  g->ch = fmax((yhi - ylo) / g->side, 1e-300);
  g->aHead = (int32_t *)ne_malloc((size_t)g->side * g->side * sizeof(int32_t));
  g->aEdgeVer = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  g->aMark = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  if (!g->aHead || !g->aEdgeVer || !g->aMark) return 99;
  for (int32_t c = 0; c < g->side * g->side; c++) g->aHead[c] = -1;
  for (int32_t e = 0; e < n; e++)
    if (_vbtGridEnter(p, e) != 0) return 99;
  return 0;
}

static void _vbtGridFree(VbtGrid *g) {
  ne_free(g->aHead);
  ne_free(g->aEntryEdge);
  ne_free(g->aEntryVer);
  ne_free(g->aEntryLink);
  ne_free(g->aEdgeVer);
  ne_free(g->aMark);
}

/* 1 when P-Q crosses an edge of the outline other than the chain edges leaving the nSkip
   vertices aSkip (the edges a step replaces, and those that meet P-Q at its ends); for an open
   chain the fixed edges count too, except with skip_flag the one that leaves last. */
static int32_t _vbtEdgeBlocked(VbtState *p, const double *pP, const double *pQ,
                               const int32_t *aSkip, int32_t nSkip) {
  VbtGrid *g = &p->grid;
  g->query++;
  int32_t x0, x1, y0, y1;
  _vbtCellRange(g, pP, pQ, &x0, &x1, &y0, &y1);
  for (int32_t cy = y0; cy <= y1; cy++) {
    for (int32_t cx = x0; cx <= x1; cx++) {
      for (int32_t k = g->aHead[cy * g->side + cx]; k >= 0; k = g->aEntryLink[k]) {
        int32_t e = g->aEntryEdge[k];
        if (g->aEntryVer[k] != g->aEdgeVer[e] || g->aMark[e] == g->query) continue;
        g->aMark[e] = g->query;
        int32_t f = _vbtEdgeEnd(p, e);
        if (f < 0) continue;
        int32_t fixed = p->isOpen && (e == p->last || !_vbtInChain(p, e));
        if (fixed) {
          if (p->skipFlag && e == p->last) continue;
        } else {
          int32_t skipped = 0;
          for (int32_t j = 0; j < nSkip && !skipped; j++) skipped = aSkip[j] == e;
          if (skipped) continue;
        }
        if (_vbtCrosses(pP, pQ, _vbtPt(p, e), _vbtPt(p, f))) return 1;
      }
    }
  }
  return 0;
}

/* A step changed the edges leaving the vertices aChanged (removed ones included): their old
   entries go stale and the edges that remain are entered anew. 0, or 99. */
static int32_t _vbtGridUpdate(VbtState *p, const int32_t *aChanged, int32_t nChanged) {
  for (int32_t j = 0; j < nChanged; j++) p->grid.aEdgeVer[aChanged[j]]++;
  for (int32_t j = 0; j < nChanged; j++)
    if (_vbtGridEnter(p, aChanged[j]) != 0) return 99;
  return 0;
}

/* ---- Candidates ---------------------------------------------------------------------------- */

static int32_t _vbtRemovalCandidate(const VbtState *p, int32_t a, int32_t b, int32_t c,
                                    HeapEntry *pEntry) {
  const double *pA = _vbtPt(p, a), *pB = _vbtPt(p, b), *pC = _vbtPt(p, c);
  double angleB = p->aAngles[b];
  if (p->mode == 0 && !(angleB < NEST_PI)) return 0;
  if (p->mode == 1 && !(angleB > NEST_PI)) return 0;
  /* Cutting area off: the new edge must run inside the corners at a and c, or the cut would
     leave the outline there. A spike tip goes whatever its neighbours look like. */
  if (p->mode == 0 && fabs(angleB) >= NEST_VBT_SPIKE) {
    if (_vbtAngle(pC, pA, pB, 6) > p->aAngles[a]) return 0;
    if (_vbtAngle(pB, pC, pA, 6) > p->aAngles[c]) return 0;
  }
  if (p->distanceLimit < NEST_NO_LIMIT &&
      sqrt(point_segment_distance2(pB[0], pB[1], pA[0], pA[1], pC[0], pC[1], nullptr, nullptr)) >
          p->distanceLimit)
    return 0;
  memset(pEntry, 0, sizeof *pEntry);
  pEntry->doubles[0] = _vbtTriangle(pA, pB, pC);
  pEntry->ints[0] = VBT_KIND_REMOVAL;
  pEntry->ints[1] = a, pEntry->ints[2] = b, pEntry->ints[3] = c;
  pEntry->ints[4] = p->aStamp[a], pEntry->ints[5] = p->aStamp[b], pEntry->ints[6] = p->aStamp[c];
  return 1;
}

static void _vbtFillQuad(const VbtState *p, int32_t kind, const int32_t *aQuad, const double *pX,
                         double key, HeapEntry *pEntry) {
  memset(pEntry, 0, sizeof *pEntry);
  pEntry->doubles[0] = key;
  pEntry->doubles[1] = pX[0], pEntry->doubles[2] = pX[1];
  pEntry->ints[0] = kind;
  for (int32_t j = 0; j < 4; j++) {
    pEntry->ints[1 + j] = aQuad[j];
    pEntry->ints[5 + j] = p->aStamp[aQuad[j]];
  }
}

static int32_t _vbtExtensionCandidate(const VbtState *p, const int32_t *aQuad, HeapEntry *pEntry) {
  const double *pA = _vbtPt(p, aQuad[0]), *pB = _vbtPt(p, aQuad[1]), *pC = _vbtPt(p, aQuad[2]),
               *pD = _vbtPt(p, aQuad[3]);
  double angleB = p->aAngles[aQuad[1]], angleC = p->aAngles[aQuad[2]];
  if (p->mode == 0 && !(angleB > NEST_PI && angleC > NEST_PI &&
                        angleB + angleC < 3 * NEST_PI - NEST_VBT_SUM_SLACK))
    return 0;
  if (p->mode == 1 &&
      !(angleB < NEST_PI && angleC < NEST_PI && angleB + angleC > NEST_PI + NEST_VBT_SUM_SLACK))
    return 0;
  double x[2];
  if (!_vbtMeet(pA, pB, pC, pD, x)) return 0;
  /* A far meeting point would grow long thin corners; the ratio keeps extensions local. */
  if (!(_vbtDist(x, pB) + _vbtDist(x, pC) <=
        NEST_VBT_EXTENSION_RATIO * (_vbtDist(pB, pA) + _vbtDist(pD, pC))))
    return 0;
  _vbtFillQuad(p, VBT_KIND_EXTENSION, aQuad, x, _vbtTriangle(pB, x, pC), pEntry);
  return 1;
}

static int32_t _vbtSlideCandidate(const VbtState *p, const int32_t *aQuad, HeapEntry *pEntry) {
  double angleB = p->aAngles[aQuad[1]], angleC = p->aAngles[aQuad[2]];
  int32_t reverse = 0;
  if (p->mode == 0 || p->mode == 1) {
    int32_t bReflex = angleB > NEST_PI, bConvex = angleB < NEST_PI;
    int32_t cReflex = angleC > NEST_PI, cConvex = angleC < NEST_PI;
    int32_t forward = p->mode == 0 ? (bReflex && cConvex) : (bConvex && cReflex);
    int32_t backward = p->mode == 0 ? (bConvex && cReflex) : (bReflex && cConvex);
    if (!forward && !backward) return 0;
    if (p->mode == 0 && !(angleB + angleC < NEST_TWO_PI)) return 0;
    if (p->mode == 1 && !(angleB + angleC > NEST_TWO_PI)) return 0;
    reverse = !forward;
  }
  /* Forward the edge a-b is extended onto c-d, reverse the edge d-c onto b-a. */
  int32_t iA = reverse ? aQuad[3] : aQuad[0], iB = reverse ? aQuad[2] : aQuad[1];
  int32_t iC = reverse ? aQuad[1] : aQuad[2], iD = reverse ? aQuad[0] : aQuad[3];
  const double *pA = _vbtPt(p, iA), *pB = _vbtPt(p, iB), *pC = _vbtPt(p, iC),
               *pD = _vbtPt(p, iD);
  double x[2];
  if (!_vbtMeet(pA, pB, pC, pD, x)) return 0;
  /* X must land well inside C-D; so an axis-parallel C-D never takes a slide. */
  const double inset = NEST_VBT_SLIDE_INSET;
  if (!(x[0] >= fmin(pC[0], pD[0]) + inset && x[0] <= fmax(pC[0], pD[0]) - inset &&
        x[1] >= fmin(pC[1], pD[1]) + inset && x[1] <= fmax(pC[1], pD[1]) - inset))
    return 0;
  _vbtFillQuad(p, VBT_KIND_SLIDE, aQuad, x, _vbtTriangle(pB, x, pC), pEntry);
  pEntry->ints[9] = reverse;
  return 1;
}

/* ---- The candidate queue ------------------------------------------------------------------ */

/* Queues a candidate: its record goes to the pool, its key and number to the heap. 0, or 99. */
static int32_t _vbtPush(VbtState *p, const HeapEntry *pEntry) {
  int32_t id;
  if (p->nFreeCand > 0) {
    id = p->aFreeCand[--p->nFreeCand];
  } else {
    if (p->nCand >= p->nCandCapacity) {
      int32_t cap = p->nCandCapacity > 0 ? 2 * p->nCandCapacity : 64;
      HeapEntry *aGrown = (HeapEntry *)ne_realloc(p->aCand, (size_t)cap * sizeof(HeapEntry));
      if (aGrown == nullptr) return 99;
      p->aCand = aGrown;
      int32_t *aFree = (int32_t *)ne_realloc(p->aFreeCand, (size_t)cap * sizeof(int32_t));
      if (aFree == nullptr) return 99;
      p->aFreeCand = aFree;
      p->nCandCapacity = cap;
    }
    id = p->nCand++;
  }
  p->aCand[id] = *pEntry;
  if (key_heap_push(&p->heap, pEntry->doubles[0], id) != 0) {
    p->aFreeCand[p->nFreeCand++] = id;
    return 99;
  }
  return 0;
}

/* Takes the candidate of the smallest key out of the queue into *pEntry. */
static void _vbtPop(VbtState *p, HeapEntry *pEntry) {
  int32_t id = key_heap_pop(&p->heap, nullptr);
  *pEntry = p->aCand[id];
  p->aFreeCand[p->nFreeCand++] = id;
}

/* ---- Scans --------------------------------------------------------------------------------- */

/* Walks nPositions positions from vertex s and pushes every candidate of the kind; stops at the
   chain's end. Returns 0, or 99 when the heap cannot grow. */
static int32_t _vbtScan(VbtState *p, int32_t kind, int32_t s, int32_t nPositions) {
  int32_t v = s;
  for (int32_t pos = 0; pos < nPositions && v >= 0; pos++, v = p->aNext[v]) {
    int32_t aQuad[4] = {v, p->aNext[v], -1, -1};
    if (aQuad[1] < 0 || (aQuad[2] = p->aNext[aQuad[1]]) < 0) break;
    HeapEntry entry;
    int32_t found;
    if (kind == VBT_KIND_REMOVAL) {
      found = _vbtRemovalCandidate(p, aQuad[0], aQuad[1], aQuad[2], &entry);
    } else {
      if ((aQuad[3] = p->aNext[aQuad[2]]) < 0) break;
      found = kind == VBT_KIND_EXTENSION ? _vbtExtensionCandidate(p, aQuad, &entry)
                                         : _vbtSlideCandidate(p, aQuad, &entry);
    }
    if (found && _vbtPush(p, &entry) != 0) return 99;
  }
  return 0;
}

/* A scan window: start vertex and number of positions. */
typedef struct VbtWindow {
  int32_t start;      /* first vertex looked at */
  int32_t positions;  /* positions walked from it */
} VbtWindow;

/* The window that starts nBack predecessors before a (fewer when the chain starts earlier) and
   covers nAfter positions from a on. */
static VbtWindow _vbtWindowAround(const VbtState *p, int32_t a, int32_t nBack, int32_t nAfter) {
  VbtWindow w = {a, nAfter};
  for (int32_t j = 0; j < nBack && p->aPrev[w.start] >= 0; j++) {
    w.start = p->aPrev[w.start];
    w.positions++;
  }
  return w;
}

/* ---- Stale and crossing tests, applying a step --------------------------------------------- */

static int32_t _vbtIsStale(const VbtState *p, const HeapEntry *pEntry) {
  int32_t nVertices = pEntry->ints[0] == VBT_KIND_REMOVAL ? 3 : 4;
  for (int32_t j = 0; j < nVertices; j++)
    if (p->aStamp[pEntry->ints[1 + j]] != pEntry->ints[1 + nVertices + j]) return 1;
  return 0;
}

/* The new edges of a step against the outline's other edges. The edges a step replaces and
   the ones meeting the new edges at their ends are not tested: for a removal those leaving a
   and b, for an extension those leaving a to d, for a slide those leaving a to c. */
static int32_t _vbtIsBlocked(VbtState *p, const HeapEntry *pEntry) {
  const int32_t *q = pEntry->ints;
  const double *pX = pEntry->doubles + 1;
  if (q[0] == VBT_KIND_REMOVAL) return _vbtEdgeBlocked(p, _vbtPt(p, q[1]), _vbtPt(p, q[3]), q + 1, 2);
  int32_t a = q[1], d = q[4];
  if (q[0] == VBT_KIND_EXTENSION) {
    return _vbtEdgeBlocked(p, _vbtPt(p, a), pX, q + 1, 4) ||
           _vbtEdgeBlocked(p, _vbtPt(p, d), pX, q + 1, 4);
  }
  /* a slide leaves the old outline only along one new edge */
  const double *pEnd = q[9] ? _vbtPt(p, d) : _vbtPt(p, a);
  return _vbtEdgeBlocked(p, pEnd, pX, q + 1, 3);
}

static double _vbtUnderTwoPi(double angle) {
  while (angle >= NEST_TWO_PI) angle -= NEST_TWO_PI;
  while (angle < 0) angle += NEST_TWO_PI;
  if (fabs(angle - NEST_TWO_PI) < NEST_VBT_ANGLE_SNAP_FINE) angle = 0;
  return angle;
}

static void _vbtApplyRemoval(VbtState *p, int32_t a, int32_t b, int32_t c) {
  const double *pA = _vbtPt(p, a), *pB = _vbtPt(p, b), *pC = _vbtPt(p, c);
  p->aNext[a] = c;
  p->aNext[b] = p->aPrev[b] = -1;
  p->aStamp[b]++;
  p->aPrev[c] = a;
  /* At the end of an open chain c's successor is the fixed vertex behind it. */
  int32_t cNext = p->aNext[c] >= 0 ? p->aNext[c] : (c + 1) % p->n;
  double oldC = p->aAngles[c];
  double newC = _vbtUnderTwoPi(_vbtAngle(pA, pC, _vbtPt(p, cNext), 4));
  /* a's predecessor may be missing (chain start), so a's angle follows from the angle sum: the
     two new angles together lose pi against the three old ones. */
  double newA = p->aAngles[a] + p->aAngles[b] + oldC - newC - NEST_PI;
  p->aAngles[c] = newC;
  p->aAngles[a] = _vbtUnderTwoPi(newA);
  if (p->useLength) p->length += _vbtDist(pC, pA) - _vbtDist(pB, pA) - _vbtDist(pC, pB);
}

static void _vbtApplyQuad(VbtState *p, const HeapEntry *pEntry) {
  int32_t a = pEntry->ints[1], b = pEntry->ints[2], c = pEntry->ints[3], d = pEntry->ints[4];
  const double *pX = pEntry->doubles + 1;
  double *pB = p->aPts + 2 * b, *pC = p->aPts + 2 * c;
  if (p->useLength) {
    if (pEntry->ints[0] == VBT_KIND_EXTENSION) {
      p->length += _vbtDist(pX, pB) + _vbtDist(pX, pC) - _vbtDist(pC, pB);
    } else {
      const double *pBB = pEntry->ints[9] ? pC : pB, *pCC = pEntry->ints[9] ? pB : pC;
      p->length += _vbtDist(pX, pBB) - _vbtDist(pCC, pBB) - _vbtDist(pX, pCC);
    }
  }
  p->aNext[a] = c;
  p->aNext[b] = p->aPrev[b] = -1;
  pC[0] = pX[0], pC[1] = pX[1];
  p->aPrev[c] = a;
  p->aStamp[b]++;
  p->aStamp[c]++;
  p->aAngles[c] = _vbtAngle(_vbtPt(p, a), pC, _vbtPt(p, d), 6);
}

/* ---- Set-up, result and clean-up ----------------------------------------------------------- */

static void _vbtFree(VbtState *p) {
  ne_free(p->aPts);
  ne_free(p->aAngles);
  ne_free(p->aNext);
  ne_free(p->aPrev);
  ne_free(p->aStamp);
  key_heap_free(&p->heap);
  ne_free(p->aCand);
  ne_free(p->aFreeCand);
  _vbtGridFree(&p->grid);
}

static int32_t _vbtSetUp(VbtState *p, const double *aPoints, const double *aAngles) {
  int32_t n = p->n;
  p->aPts = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
  p->aAngles = (double *)ne_malloc((size_t)n * sizeof(double));
  p->aNext = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  p->aPrev = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  p->aStamp = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  int32_t rcHeap = key_heap_init(&p->heap, 2 * n);
  if (!p->aPts || !p->aAngles || !p->aNext || !p->aPrev || !p->aStamp || rcHeap != 0) return 99;
  memcpy(p->aPts, aPoints, (size_t)n * 2 * sizeof(double));
  for (int32_t i = 0; i < n; i++) {
    p->aNext[i] = (i + 1) % n;
    p->aPrev[i] = (i + n - 1) % n;
    p->aAngles[i] = aAngles ? aAngles[i]
                            : _vbtAngle(_vbtPt(p, p->aPrev[i]), _vbtPt(p, i),
                                        _vbtPt(p, p->aNext[i]), 6);
  }
  if (p->useLength) {
    int32_t i = p->first;
    do {
      p->length += _vbtDist(_vbtPt(p, i), _vbtPt(p, (i + 1) % n));
      i = (i + 1) % n;
    } while (i != p->last);
  }
  if (p->isOpen) {
    p->aPrev[p->first] = -1;
    p->aNext[p->last] = -1;
    p->chainCount = p->first < p->last ? p->last - p->first + 1 : n - p->first + 1 + p->last;
  } else {
    p->chainCount = n;
  }
  return _vbtGridBuild(p);
}

/* Copies the outline from vertex start along the successor links into new arrays and removes
   straight vertices from them. */
static int32_t _vbtResult(const VbtState *p, int32_t start, double **paResultPoints,
                          double **paResultAngles, int32_t *pnResultCount) {
  int32_t c = p->count;
  double *aOut = (double *)ne_malloc((size_t)c * 2 * sizeof(double));
  double *aOutAngles = paResultAngles ? (double *)ne_malloc((size_t)c * sizeof(double)) : nullptr;
  if (aOut == nullptr || (paResultAngles != nullptr && aOutAngles == nullptr)) {
    ne_free(aOut);
    ne_free(aOutAngles);
    return 99;
  }
  int32_t v = start;
  for (int32_t j = 0; j < c; j++, v = p->aNext[v]) {
    aOut[2 * j] = p->aPts[2 * v];
    aOut[2 * j + 1] = p->aPts[2 * v + 1];
    if (aOutAngles) aOutAngles[j] = p->aAngles[v];
  }
  remove_straight_vertices(aOut, aOutAngles, &c, 9, 9);
  *paResultPoints = aOut;
  if (paResultAngles) *paResultAngles = aOutAngles;
  *pnResultCount = c;
  return 0;
}

/* ---- API ----------------------------------------------------------------------------------- */

int32_t vbt(const double *aPoints, const double *aAngles, int32_t n, int32_t skip_flag,
            int32_t first, int32_t last, double area_budget, double step_limit,
            double distance_limit, double **paResultPoints, double **paResultAngles,
            int32_t *pnResultCount, double *pAreaSum, int32_t mode, int32_t target_count,
            int32_t floor_count, double mean_edge_length, int32_t options) {
  NEST_COUNT_CALL();
  if (aPoints == nullptr || paResultPoints == nullptr || pnResultCount == nullptr || n < 1 ||
      first < 0 || first > n - 1 || last < 0 || last > n - 1 ||
      !points_are_finite(aPoints, n)) {
    trace_message("vbt(): Parameter fehlerhaft.", 1, 1);
    return 9;
  }
  VbtState state;
  memset(&state, 0, sizeof state);
  VbtState *p = &state;
  p->n = n, p->first = first, p->last = last, p->isOpen = first != last;
  p->skipFlag = skip_flag, p->mode = mode, p->distanceLimit = distance_limit;
  p->useLength = mean_edge_length < NEST_NO_LIMIT;
  p->count = n;
  if (_vbtSetUp(p, aPoints, aAngles) != 0) {
    _vbtFree(p);
    return 99;
  }
  double areaSum = 0, lastKey = 0;
  int32_t lastA = -1;
  VbtWindow removalWindow = {first, n}, quadWindow = {first, n};
  int32_t wholeChainScanned = 1;  /* the windows of this turn cover the whole chain */
  while (p->chainCount >= 3) {
    int32_t aboveTarget = p->count > target_count;
    if (!(aboveTarget || (area_budget < NEST_NO_LIMIT && areaSum + lastKey <= area_budget))) break;
    if (!(p->count > floor_count)) break;
    if (!(p->length / p->count < mean_edge_length || (target_count != 0 && aboveTarget))) break;

    int32_t rc = 0;
    if (option_bit_set(options, 0))
      rc |= _vbtScan(p, VBT_KIND_REMOVAL, removalWindow.start, removalWindow.positions);
    if (option_bit_set(options, 1) && p->chainCount >= 4)
      rc |= _vbtScan(p, VBT_KIND_EXTENSION, quadWindow.start, quadWindow.positions);
    if (option_bit_set(options, 2) && p->chainCount >= 4)
      rc |= _vbtScan(p, VBT_KIND_SLIDE, quadWindow.start, quadWindow.positions);
    if (rc != 0) {
      _vbtFree(p);
      return 99;
    }

    int32_t applied = 0, limitReached = 0;
    while (p->heap.count > 0 && !applied) {
      HeapEntry entry;
      _vbtPop(p, &entry);
      lastKey = entry.doubles[0];
      /* The limits only count once the target is reached: until then the smallest step is
         taken whatever it costs. */
      if (target_count == 0 || p->count <= target_count) {
        if (lastKey > step_limit || areaSum + lastKey > area_budget) {
          limitReached = 1;
          break;
        }
      }
      if (_vbtIsStale(p, &entry) || _vbtIsBlocked(p, &entry)) continue;
      int32_t a = entry.ints[1];
      int32_t gridRc;
      if (entry.ints[0] == VBT_KIND_REMOVAL) {
        _vbtApplyRemoval(p, a, entry.ints[2], entry.ints[3]);
        gridRc = _vbtGridUpdate(p, entry.ints + 1, 2);
        removalWindow = _vbtWindowAround(p, a, 1, 1);
        quadWindow = _vbtWindowAround(p, a, 2, 1);
      } else {
        _vbtApplyQuad(p, &entry);
        gridRc = _vbtGridUpdate(p, entry.ints + 1, 3);
        removalWindow = _vbtWindowAround(p, a, 1, 2);
        quadWindow = _vbtWindowAround(p, a, 2, 2);
      }
      if (gridRc != 0) {
        _vbtFree(p);
        return 99;
      }
      areaSum += lastKey;
      p->count--;
      p->chainCount--;
      lastA = a;
      applied = 1;
    }
    if (limitReached) break;
    /* An applied step is always followed by a scan of its neighbourhood, also when it emptied
       the heap: the new corners may allow further steps. When the heap runs dry without a
       step, candidates that were dropped because they crossed an edge may have been freed by
       steps elsewhere since; one scan of the whole chain finds them before the reduction
       gives up short of its target. */
    if (!applied) {
      if (wholeChainScanned) break;
      removalWindow = quadWindow = VbtWindow{first, n};
    }
    wholeChainScanned = !applied;
  }

  int32_t start = first;
  if (p->isOpen)
    p->aNext[last] = (last + 1) % n;
  else if (lastA >= 0)
    start = p->aPrev[lastA];
  int32_t rc = _vbtResult(p, start, paResultPoints, paResultAngles, pnResultCount);
  _vbtFree(p);
  if (rc != 0) return rc;
  if (pAreaSum) *pAreaSum = areaSum;
  return 0;
}
