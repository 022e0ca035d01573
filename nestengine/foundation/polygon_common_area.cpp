/*
 * polygon_common_area.cpp: the common area of two outlines by trapezoids, and the simplicity
 * test of result outlines (see polygon_common_area.h).
 *
 * HOW IT WORKS
 *   For an outline in the engine's positive orientation (clockwise, y up) the edges running in
 *   +x bound it from above and those running in -x from below. With T(e) the region between
 *   edge e and a base line below both outlines, the winding number at a point is the sum of the
 *   signs of the edges whose T holds it. So the integral of wA * wB, the common area, is the
 *   sum over edge pairs of sign(e) * sign(f) * area(T(e) and T(f)). area(T(e) and T(f)) is the
 *   integral, over the common x range, of the lower of the two edges above the base line: each
 *   term changes continuously with the vertices.
 */
#include "nestengine/foundation/polygon_common_area.h"

#include <algorithm>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"

namespace {

/* One non-vertical edge: its x range and the heights above the base line at both ends. */
typedef struct TrapEdge {
  double xlo, xhi;  /* xlo < xhi */
  double ylo, yhi;  /* heights at xlo and at xhi */
  double slope;     /* (yhi - ylo) / (xhi - xlo) */
  double sign;      /* +1 running in +x, -1 in -x */
  int32_t owner;    /* 0 A, 1 B */
} TrapEdge;

/* The sweep's order: by the left end, edges starting at the same x in the order they were
   collected (A's in outline order, then B's), so that the sum always rounds the same way. */
typedef struct SweepKey {
  double xlo;
  int32_t seq;
} SweepKey;

double height_at(const TrapEdge *pE, double x) {
  if (x <= pE->xlo) return pE->ylo;
  if (x >= pE->xhi) return pE->yhi;
  return pE->ylo + (x - pE->xlo) * pE->slope;
}

/* Plain minimum and maximum: the coordinates are finite (the callers check), so the NaN care
   of fmin and fmax is not needed in the inner loops. */
inline double lesser(double a, double b) { return a < b ? a : b; }
inline double greater(double a, double b) { return a > b ? a : b; }

/* Area under the lower of the two edges over their common x range. */
double common_trapezoid(const TrapEdge *pE, const TrapEdge *pF) {
  double xl = greater(pE->xlo, pF->xlo), xr = lesser(pE->xhi, pF->xhi);
  if (!(xr > xl)) return 0.0;
  double e1 = height_at(pE, xl), e2 = height_at(pE, xr);
  double f1 = height_at(pF, xl), f2 = height_at(pF, xr);
  double d1 = e1 - f1, d2 = e2 - f2;
  double w = xr - xl;
  if ((d1 <= 0.0 && d2 <= 0.0) || (d1 >= 0.0 && d2 >= 0.0)) {
    /* One edge stays the lower over the whole range. */
    bool bELower = d1 <= 0.0 && d2 <= 0.0;
    return 0.5 * w * (bELower ? e1 + e2 : f1 + f2);
  }
  /* The edges cross inside the range at xm: the lower one changes there. */
  double t = d1 / (d1 - d2);
  double xm = xl + t * w;
  double hm = e1 + t * (e2 - e1);
  double left = 0.5 * (xm - xl) * (lesser(e1, f1) + hm);
  double right = 0.5 * (xr - xm) * (hm + lesser(e2, f2));
  return left + right;
}

/* Appends the non-vertical edges of one outline that reach into the open x range (xl, xr)
   the two outlines share: an edge outside it shares no x with any edge of the other outline,
   so each of its terms is zero and leaving it out changes no bit of the sum. */
void collect_edges(const double *aPts, int32_t n, int32_t owner, double base, double xl,
                   double xr, TrapEdge *aOut, SweepKey *aKeys, int32_t *pCount) {
  int32_t count = *pCount;
  for (int32_t i = 0; i < n; i++) {
    const double *p = aPts + 2 * i, *q = i + 1 < n ? p + 2 : aPts;
    const double px = p[0], qx = q[0];
    if (px == qx) continue;
    if (greater(px, qx) <= xl || lesser(px, qx) >= xr) continue;
    TrapEdge &e = aOut[count];
    if (px < qx) {
      e = {px, qx, p[1] - base, q[1] - base, (q[1] - p[1]) / (qx - px), 1.0, owner};
    } else {
      e = {qx, px, q[1] - base, p[1] - base, (p[1] - q[1]) / (px - qx), -1.0, owner};
    }
    aKeys[count] = {e.xlo, count};
    count++;
  }
  *pCount = count;
}

/* The edge storage of polygon_common_area, kept between calls: the set operations check every
   result with it, and giving a few hundred kilobytes back on every call only makes the C
   library return them to the system and fault them in again. It only grows; the engine serves
   one request at a time. */
struct TrapStorage {
  TrapEdge *aEdges;
  SweepKey *aKeys;
  int32_t nEdges;
};
TrapStorage gTrapStorage = {nullptr, nullptr, 0};

int32_t trap_storage_reserve(int32_t nEdges) {
  if (nEdges <= gTrapStorage.nEdges) return 0;
  TrapEdge *aEdges = (TrapEdge *)ne_realloc(gTrapStorage.aEdges, sizeof(TrapEdge) * (size_t)nEdges);
  if (!aEdges) return 99;
  gTrapStorage.aEdges = aEdges;
  SweepKey *aKeys = (SweepKey *)ne_realloc(gTrapStorage.aKeys, sizeof(SweepKey) * (size_t)nEdges);
  if (!aKeys) return 99;
  gTrapStorage.aKeys = aKeys;
  gTrapStorage.nEdges = nEdges;
  return 0;
}

}  // namespace

/* The last pair of outlines and their common area: the set operations check every result
   against it, and the operations on one pair (its intersection, its difference, a union) come
   one after the other, so the same sweep would run again for each. A copy of the two outlines
   decides a hit, so the answer is always the sweep's. */
typedef struct CommonAreaMemo {
  double *aPts;     /* A's points, then B's */
  int32_t nA, nB;   /* 0 when nothing is kept */
  int32_t nRoom;    /* points the block holds */
  double area;
} CommonAreaMemo;

static CommonAreaMemo gMemo;

static bool memo_hit(const double *aA, int32_t nA, const double *aB, int32_t nB) {
  return gMemo.nA == nA && gMemo.nB == nB &&
         memcmp(gMemo.aPts, aA, 2 * sizeof(double) * (size_t)nA) == 0 &&
         memcmp(gMemo.aPts + 2 * nA, aB, 2 * sizeof(double) * (size_t)nB) == 0;
}

/* Room for a pair of nPoints points; forgets the kept pair. 0, or 99 when memory is short. */
static int32_t memo_reserve(int32_t nPoints) {
  gMemo.nA = gMemo.nB = 0;
  if (nPoints <= gMemo.nRoom) return 0;
  double *aGrown = (double *)ne_realloc(gMemo.aPts, 2 * sizeof(double) * (size_t)nPoints);
  if (aGrown == nullptr) return 99;
  gMemo.aPts = aGrown;
  gMemo.nRoom = nPoints;
  return 0;
}

/* Keeps the pair and its area (room reserved by memo_reserve). */
static void memo_keep(const double *aA, int32_t nA, const double *aB, int32_t nB, double area) {
  memcpy(gMemo.aPts, aA, 2 * sizeof(double) * (size_t)nA);
  memcpy(gMemo.aPts + 2 * nA, aB, 2 * sizeof(double) * (size_t)nB);
  gMemo.nA = nA;
  gMemo.nB = nB;
  gMemo.area = area;
}

namespace {

/* The sweep of polygon_common_area, without the kept pair. */
int32_t common_area_sweep(const double *aA, int32_t nA, const double *aB, int32_t nB,
                          double *pArea) {
  /* the base line below both, and the x range the two share */
  double base = INFINITY, xA[2] = {INFINITY, -INFINITY}, xB[2] = {INFINITY, -INFINITY};
  for (int32_t i = 0; i < nA; i++) {
    base = lesser(base, aA[2 * i + 1]);
    xA[0] = lesser(xA[0], aA[2 * i]);
    xA[1] = greater(xA[1], aA[2 * i]);
  }
  for (int32_t i = 0; i < nB; i++) {
    base = lesser(base, aB[2 * i + 1]);
    xB[0] = lesser(xB[0], aB[2 * i]);
    xB[1] = greater(xB[1], aB[2 * i]);
  }
  const double xl = greater(xA[0], xB[0]), xr = lesser(xA[1], xB[1]);
  if (!(xr > xl)) return 0;
  /* The edges, and the active edges of each outline (A's from the front, B's from the back),
     in storage kept from one call to the next. */
  if (trap_storage_reserve(2 * (nA + nB)) != 0) return 99;
  TrapEdge *aEdges = gTrapStorage.aEdges;
  SweepKey *aKeys = gTrapStorage.aKeys;
  TrapEdge *aActive = gTrapStorage.aEdges + (nA + nB);
  int32_t nEdges = 0;
  collect_edges(aA, nA, 0, base, xl, xr, aEdges, aKeys, &nEdges);
  collect_edges(aB, nB, 1, base, xl, xr, aEdges, aKeys, &nEdges);
  /* A total order (ties by collection order): the order a stable sort by xlo gives, sorting
     only the small keys. */
  std::sort(aKeys, aKeys + nEdges, [](const SweepKey &l, const SweepKey &r) {
    return l.xlo < r.xlo || (l.xlo == r.xlo && l.seq < r.seq);
  });
  /* Sweep in x: each edge meets the active edges of the other outline. */
  double sum = 0.0;
  TrapEdge *aActiveOf[2] = {aActive, aActive + (nA + nB) - nB};
  int32_t nActiveOf[2] = {0, 0};
  for (int32_t e = 0; e < nEdges; e++) {
    const TrapEdge *pE = &aEdges[aKeys[e].seq];
    const int32_t other = 1 - pE->owner;
    TrapEdge *aOther = aActiveOf[other];
    const int32_t nOther = nActiveOf[other];
    int32_t keep = 0;
    double part = 0.0;
    for (int32_t a = 0; a < nOther; a++) {
      if (aOther[a].xhi <= pE->xlo) continue;  /* ended: dropped from the active list */
      if (keep != a) aOther[keep] = aOther[a];
      part += aOther[keep].sign * common_trapezoid(pE, &aOther[keep]);
      keep++;
    }
    nActiveOf[other] = keep;
    sum += pE->sign * part;
    aActiveOf[pE->owner][nActiveOf[pE->owner]++] = *pE;
  }
  *pArea = sum;
  return 0;
}

}  // namespace

int32_t polygon_common_area(const double *aA, int32_t nA, const double *aB, int32_t nB,
                            double *pArea) {
  if (!aA || !aB || !pArea || nA < 3 || nB < 3) return 9;
  *pArea = 0.0;
  if (memo_hit(aA, nA, aB, nB)) {
    *pArea = gMemo.area;
    return 0;
  }
  if (memo_reserve(nA + nB) != 0) return 99;
  int32_t rc = common_area_sweep(aA, nA, aB, nB, pArea);
  if (rc == 0) memo_keep(aA, nA, aB, nB, *pArea);
  return rc;
}

namespace {

/* The clipped outlines of polygon_common_area_clipped, kept from one call to the next as the
   edge storage is. */
struct ClipStorage {
  double *aPts;
  int32_t nRoom; /* points */
};
ClipStorage gClipStorage = {nullptr, 0};

int32_t clip_storage_reserve(int32_t nPoints) {
  if (nPoints <= gClipStorage.nRoom) return 0;
  double *aPts = (double *)ne_realloc(gClipStorage.aPts, 2 * sizeof(double) * (size_t)nPoints);
  if (!aPts) return 99;
  gClipStorage.aPts = aPts;
  gClipStorage.nRoom = nPoints;
  return 0;
}

/* Clips a closed outline to the side y <= level (bKeepBelow) or y >= level of a horizontal
   line, walking its edges once: every run of vertices beyond the line becomes the piece of
   the line between the two crossings. The result's winding number is the outline's on the
   kept side and 0 beyond it (the line's pieces run both ways where the outline comes back),
   which is all the common area needs; an outline need not be convex. aOut has room for 2 n
   points; gives the number written. */
int32_t clip_at_level(const double *aIn, int32_t n, double level, bool bKeepBelow, double *aOut) {
  int32_t m = 0;
  const double *p = aIn + 2 * (n - 1);
  bool bPIn = bKeepBelow ? p[1] <= level : p[1] >= level;
  for (int32_t i = 0; i < n; i++) {
    const double *q = aIn + 2 * i;
    const bool bQIn = bKeepBelow ? q[1] <= level : q[1] >= level;
    if (bPIn != bQIn) {
      const double t = (level - p[1]) / (q[1] - p[1]);
      aOut[2 * m] = p[0] + t * (q[0] - p[0]);
      aOut[2 * m + 1] = level;
      m++;
    }
    if (bQIn) {
      aOut[2 * m] = q[0];
      aOut[2 * m + 1] = q[1];
      m++;
    }
    p = q;
    bPIn = bQIn;
  }
  return m;
}

/* The outline clipped to the band low <= y <= high, into aWork (room for 5 n points: the first
   clip gives at most n + n, the second at most the n vertices and two crossings of each edge)
   unless it lies in the band already; *pOut and *pN the outline to use. */
void clip_to_band(const double *aPts, int32_t n, double minY, double maxY, double low, double high,
                  double *aWork, const double **pOut, int32_t *pN) {
  const double *aCur = aPts;
  int32_t m = n;
  if (maxY > high) {
    m = clip_at_level(aCur, m, high, true, aWork);
    aCur = aWork;
  }
  if (minY < low && m >= 3) {
    double *aNext = aCur == aWork ? aWork + 2 * (2 * n) : aWork;  /* after the first's 2 n */
    m = clip_at_level(aCur, m, low, false, aNext);
    aCur = aNext;
  }
  *pOut = aCur;
  *pN = m;
}

}  // namespace

int32_t polygon_common_area_clipped(const double *aA, int32_t nA, const double *aB, int32_t nB,
                                    double *pArea) {
  if (!aA || !aB || !pArea || nA < 3 || nB < 3) return 9;
  *pArea = 0.0;
  double yA[2] = {INFINITY, -INFINITY}, yB[2] = {INFINITY, -INFINITY};
  for (int32_t i = 0; i < nA; i++) {
    yA[0] = lesser(yA[0], aA[2 * i + 1]);
    yA[1] = greater(yA[1], aA[2 * i + 1]);
  }
  for (int32_t i = 0; i < nB; i++) {
    yB[0] = lesser(yB[0], aB[2 * i + 1]);
    yB[1] = greater(yB[1], aB[2 * i + 1]);
  }
  const double low = greater(yA[0], yB[0]), high = lesser(yA[1], yB[1]);
  if (!(high > low)) return 0;
  /* A's work room of 5 nA points, then B's of 5 nB */
  if (clip_storage_reserve(5 * (nA + nB)) != 0) return 99;
  const double *aClipA = aA, *aClipB = aB;
  int32_t mA = nA, mB = nB;
  clip_to_band(aA, nA, yA[0], yA[1], low, high, gClipStorage.aPts, &aClipA, &mA);
  clip_to_band(aB, nB, yB[0], yB[1], low, high, gClipStorage.aPts + 2 * (5 * nA), &aClipB, &mB);
  if (mA < 3 || mB < 3) return 0;
  return common_area_sweep(aClipA, mA, aClipB, mB, pArea);
}

/* ------------------------------------------------------------------------------------------ */
/* Simplicity of one outline                                                                  */
/* ------------------------------------------------------------------------------------------ */

namespace {

typedef struct SweepEdge {
  double xlo, xhi;
  double ylo, yhi;
  int32_t i;  /* the edge from vertex i to i + 1 */
} SweepEdge;

int compare_sweep(const void *pL, const void *pR) {
  const SweepEdge *l = (const SweepEdge *)pL, *r = (const SweepEdge *)pR;
  if (l->xlo < r->xlo) return -1;
  if (l->xlo > r->xlo) return 1;
  return l->i - r->i;
}

/* Sign of the turn a -> b -> c: +1 left, -1 right, 0 collinear. */
int32_t turn(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

/* Whether two edges cross properly, each passing strictly through the other. */
bool edges_cross(const double *p, const double *q, const double *r, const double *s) {
  int32_t d1 = turn(p, q, r), d2 = turn(p, q, s), d3 = turn(r, s, p), d4 = turn(r, s, q);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

typedef struct DirectedEdge {
  double x0, y0, x1, y1;
} DirectedEdge;

int compare_directed(const void *pL, const void *pR) {
  const double *l = (const double *)pL, *r = (const double *)pR;
  for (int32_t c = 0; c < 4; c++) {
    if (l[c] < r[c]) return -1;
    if (l[c] > r[c]) return 1;
  }
  return 0;
}


/* outline_is_simple for a few vertices: every pair of edges, without sorting. */
bool small_outline_is_simple(const double *aPts, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    const double *p = aPts + 2 * i, *q = aPts + 2 * ((i + 1) % n);
    for (int32_t j = i + 1; j < n; j++) {
      const double *r = aPts + 2 * j, *s = aPts + 2 * ((j + 1) % n);
      if (p[0] == r[0] && p[1] == r[1] && q[0] == s[0] && q[1] == s[1]) return false;
      const int32_t gap = j - i;
      if (gap <= 1 || gap == n - 1) continue;  /* neighbours share a vertex */
      if (greater(p[0], q[0]) < lesser(r[0], s[0]) || greater(r[0], s[0]) < lesser(p[0], q[0]) ||
          greater(p[1], q[1]) < lesser(r[1], s[1]) || greater(r[1], s[1]) < lesser(p[1], q[1])) {
        continue;
      }
      if (edges_cross(p, q, r, s)) return false;
    }
  }
  return true;
}

}  // namespace

/* Outlines up to this many vertices are tested pair by pair (most pieces of a set operation's
   result are small). */
#define SIMPLE_PAIRWISE_LIMIT 12

int32_t outline_is_simple(const double *aPts, int32_t n, int32_t *pSimple) {
  if (!aPts || !pSimple || n < 3) return 9;
  *pSimple = 0;
  if (!points_are_finite(aPts, n)) return 9;
  if (n <= SIMPLE_PAIRWISE_LIMIT) {
    *pSimple = small_outline_is_simple(aPts, n) ? 1 : 0;
    return 0;
  }
  /* A directed edge run twice: the outline goes round one loop more than once. */
  DirectedEdge *aDirected = (DirectedEdge *)ne_malloc(sizeof(DirectedEdge) * (size_t)n);
  if (!aDirected) return 99;
  for (int32_t i = 0; i < n; i++) {
    const double *p = aPts + 2 * i, *q = aPts + 2 * ((i + 1) % n);
    aDirected[i] = {p[0], p[1], q[0], q[1]};
  }
  std::sort(aDirected, aDirected + n, [](const DirectedEdge &l, const DirectedEdge &r) {
    return compare_directed(&l, &r) < 0;
  });
  for (int32_t i = 1; i < n; i++) {
    if (compare_directed(&aDirected[i - 1], &aDirected[i]) == 0) {
      ne_free(aDirected);
      return 0;
    }
  }
  ne_free(aDirected);
  SweepEdge *aEdges = (SweepEdge *)ne_malloc(sizeof(SweepEdge) * (size_t)n);
  int32_t *aActive = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)n);
  if (!aEdges || !aActive) {
    ne_free(aEdges);
    ne_free(aActive);
    return 99;
  }
  for (int32_t i = 0; i < n; i++) {
    const double *p = aPts + 2 * i, *q = aPts + 2 * ((i + 1) % n);
    aEdges[i] = {lesser(p[0], q[0]), greater(p[0], q[0]), lesser(p[1], q[1]), greater(p[1], q[1]),
                 i};
  }
  std::sort(aEdges, aEdges + n, [](const SweepEdge &l, const SweepEdge &r) {
    return compare_sweep(&l, &r) < 0;
  });
  int32_t nActive = 0;
  bool bCrossing = false;
  for (int32_t e = 0; e < n && !bCrossing; e++) {
    const SweepEdge *pE = &aEdges[e];
    const double *p = aPts + 2 * pE->i, *q = aPts + 2 * ((pE->i + 1) % n);
    int32_t keep = 0;
    for (int32_t a = 0; a < nActive; a++) {
      const SweepEdge *pF = &aEdges[aActive[a]];
      if (pF->xhi < pE->xlo) continue;
      aActive[keep++] = aActive[a];
      int32_t gap = abs(pF->i - pE->i);
      if (gap <= 1 || gap == n - 1) continue;  /* neighbours share a vertex */
      if (pF->yhi < pE->ylo || pE->yhi < pF->ylo) continue;
      const double *r = aPts + 2 * pF->i, *s = aPts + 2 * ((pF->i + 1) % n);
      if (edges_cross(p, q, r, s)) {
        bCrossing = true;
        break;
      }
    }
    if (bCrossing) break;
    nActive = keep;
    aActive[nActive++] = e;
  }
  ne_free(aEdges);
  ne_free(aActive);
  *pSimple = bCrossing ? 0 : 1;
  return 0;
}

void release_common_area_storage(void) {
  ne_free(gTrapStorage.aEdges);
  ne_free(gTrapStorage.aKeys);
  gTrapStorage = TrapStorage{nullptr, nullptr, 0};
  ne_free(gMemo.aPts);
  gMemo = CommonAreaMemo{};
  ne_free(gClipStorage.aPts);
  gClipStorage = ClipStorage{nullptr, 0};
}
