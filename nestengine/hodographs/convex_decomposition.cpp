/*
 * convex_decomposition.cpp: convex pieces of a simple outline and the vertices a point sees
 * (see the header).
 *
 * Visibility is decided per vertex by the segment from the point: it must not cross an edge
 * properly, and every stretch between the places where it meets the boundary must run inside.
 * That costs O(n) per vertex, O(n^2) per point, and has no degenerate stack states: collinear
 * vertices on a sight line are simply contact places. The visible stretches of the boundary
 * come the same way from the places where sight lines through the vertices meet each edge.
 *
 * The decomposition keeps a first-in first-out queue of pieces; a convex piece goes to the
 * output, any other is cut at its first reflex vertex r along the best diagonal r-t (grades 1
 * to 5 below) or, when r sees no vertex in its window, into three pieces around the window.
 * It draws the sight lines of only the vertices it weighs (those in the window, then the
 * nearest ones around it), which is what keeps a comb of 60 vertices well under a millisecond.
 */
#include "nestengine/hodographs/convex_decomposition.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/hg_tolerances.h"

/* point_in_polygon's boundary tolerance for the inside tests of sight lines: 10^-9. */
static const int32_t kInsideExponent = 9;

/* ------------------------------------------------------------------------------------------ */
/* Sight lines                                                                                */
/* ------------------------------------------------------------------------------------------ */

static double cross3(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

static bool strictly_opposite(double d1, double d2) {
  return (d1 > HG_VISIBILITY_FLAT && d2 < -HG_VISIBILITY_FLAT) ||
         (d1 < -HG_VISIBILITY_FLAT && d2 > HG_VISIBILITY_FLAT);
}

/* Insertion sort; the lists are a handful of contact parameters. */
static void sort_small(double *a, int32_t n) {
  for (int32_t i = 1; i < n; i++) {
    double v = a[i];
    int32_t j = i - 1;
    while (j >= 0 && a[j] > v) {
      a[j + 1] = a[j];
      j--;
    }
    a[j + 1] = v;
  }
}

/* 1 when the segment P-Q runs inside the outline, its boundary included. aScratch: 2n + 2
   doubles. */
static bool sight_line_inside(const double *aPts, int32_t n, double px, double py, double qx,
                              double qy, double *aScratch) {
  double dx = qx - px, dy = qy - py;
  double len = hypot(dx, dy);
  if (len < HG_VISIBILITY_FLAT) return true;
  /* Signed distance of every vertex from the sight line, once. */
  double *aSide = aScratch + n + 2;
  for (int32_t i = 0; i < n; i++)
    aSide[i] = cross3(px, py, qx, qy, aPts[2 * i], aPts[2 * i + 1]) / len;
  for (int32_t i = 0; i < n; i++) {
    int32_t i1 = i + 1 < n ? i + 1 : 0;
    if (!strictly_opposite(aSide[i], aSide[i1])) continue;
    const double *a = aPts + 2 * i, *b = aPts + 2 * i1;
    double lab = hypot(b[0] - a[0], b[1] - a[1]);
    double e1 = cross3(a[0], a[1], b[0], b[1], px, py) / lab;
    double e2 = cross3(a[0], a[1], b[0], b[1], qx, qy) / lab;
    if (strictly_opposite(e1, e2)) return false;
  }
  int32_t nt = 0;
  aScratch[nt++] = 0.0;
  aScratch[nt++] = 1.0;
  for (int32_t i = 0; i < n; i++) {
    if (fabs(aSide[i]) > HG_VISIBILITY_FLAT) continue;
    const double *v = aPts + 2 * i;
    double s = ((v[0] - px) * dx + (v[1] - py) * dy) / (len * len);
    if (s > 0.0 && s < 1.0) aScratch[nt++] = s;
  }
  sort_small(aScratch, nt);
  for (int32_t k = 0; k + 1 < nt; k++) {
    if (aScratch[k + 1] - aScratch[k] * (1.0 + 1e-15) <= 1e-12) continue;
    double t = 0.5 * (aScratch[k] + aScratch[k + 1]);
    if (point_in_polygon(px + t * dx, py + t * dy, aPts, n, kInsideExponent, nullptr) == 0)
      return false;
  }
  return true;
}

/* The start of the walk: the edge (i, i + 1) that the leftward horizontal ray from P meets
   first, and the crossing's x. -1 when no edge is met. */
static int32_t start_edge(const double *aPts, int32_t n, double px, double py, double *pX) {
  double best = -1e99;
  int32_t iBest = -1;
  for (int32_t i = 0; i < n; i++) {
    const double *a = aPts + 2 * i, *b = aPts + 2 * ((i + 1) % n);
    if (!(a[1] <= py && py <= b[1])) continue;
    double dy = b[1] - a[1];
    if (fabs(dy) < HG_VISIBILITY_FLAT) continue;
    double x = a[0] + (py - a[1]) * (b[0] - a[0]) / dy;
    if (x <= px + HG_VISIBILITY_FLAT && x > best) {
      best = x;
      iBest = i;
    }
  }
  if (best < -1e98) return -1;
  *pX = best;
  return iBest;
}

/* ------------------------------------------------------------------------------------------ */
/* Visible boundary stretches                                                                 */
/* ------------------------------------------------------------------------------------------ */

typedef struct ChainSet {
  double **aa;
  int32_t *aLengths;
  int32_t *aCaps;
  int32_t n, cap;
} ChainSet;

static void chains_free(ChainSet *c) {
  for (int32_t i = 0; i < c->n; i++) ne_free(c->aa[i]);
  ne_free(c->aa);
  ne_free(c->aLengths);
  ne_free(c->aCaps);
  memset(c, 0, sizeof *c);
}

static int32_t chains_new(ChainSet *c) {
  if (c->n >= c->cap) {
    int32_t cap = c->cap < 4 ? 8 : 2 * c->cap;
    double **aa = (double **)ne_realloc(c->aa, (size_t)cap * sizeof(double *));
    if (aa) c->aa = aa;
    int32_t *aL = aa ? (int32_t *)ne_realloc(c->aLengths, (size_t)cap * sizeof(int32_t)) : nullptr;
    if (aL) c->aLengths = aL;
    int32_t *aC = aL ? (int32_t *)ne_realloc(c->aCaps, (size_t)cap * sizeof(int32_t)) : nullptr;
    if (!aC) return 99;
    c->aCaps = aC;
    c->cap = cap;
  }
  c->aa[c->n] = nullptr;
  c->aLengths[c->n] = 0;
  c->aCaps[c->n] = 0;
  c->n++;
  return 0;
}

static int32_t chains_append(ChainSet *c, double x, double y) {
  int32_t k = c->n - 1;
  if (c->aLengths[k] >= c->aCaps[k]) {
    int32_t cap = c->aCaps[k] < 4 ? 8 : 2 * c->aCaps[k];
    double *a = (double *)ne_realloc(c->aa[k], (size_t)cap * 2 * sizeof(double));
    if (!a) return 99;
    c->aa[k] = a;
    c->aCaps[k] = cap;
  }
  c->aa[k][2 * c->aLengths[k]] = x;
  c->aa[k][2 * c->aLengths[k] + 1] = y;
  c->aLengths[k]++;
  return 0;
}

static bool same_place(double x0, double y0, double x1, double y1) {
  return fabs(x0 - x1) <= HG_VISIBILITY_FLAT && fabs(y0 - y1) <= HG_VISIBILITY_FLAT;
}

/* The visible stretches of the boundary, walked from the crossing (xs, ys) on edge iStart.
   Each edge is split where sight lines through the vertices meet it; between two such places
   an edge is visible or hidden as a whole. */
static int32_t build_chains(const double *aPts, int32_t n, double px, double py, int32_t iStart,
                            double xs, double ys, ChainSet *c) {
  double *aU = (double *)ne_malloc((size_t)(n + 4) * sizeof(double));
  double *aScratch = (double *)ne_malloc((size_t)(2 * n + 2) * sizeof(double));
  int32_t rc = (aU && aScratch) ? 0 : 99;
  /* n + 1 edge passes: the start edge from the crossing on, the others, the start edge up to
     the crossing. */
  for (int32_t step = 0; step <= n && rc == 0; step++) {
    int32_t e = (iStart + step) % n;
    const double *a = aPts + 2 * e, *b = aPts + 2 * ((e + 1) % n);
    double ex = b[0] - a[0], ey = b[1] - a[1];
    double el2 = ex * ex + ey * ey;
    if (el2 <= 0.0) continue;
    double uS = ((xs - a[0]) * ex + (ys - a[1]) * ey) / el2;
    double u0 = step == 0 ? uS : 0.0, u1 = step == n ? uS : 1.0;
    int32_t nu = 0;
    aU[nu++] = u0;
    aU[nu++] = u1;
    for (int32_t v = 0; v < n; v++) {
      double vx = aPts[2 * v] - px, vy = aPts[2 * v + 1] - py;
      double den = vx * ey - vy * ex;  /* sight line P + s v against edge a + u e */
      if (fabs(den) < 1e-15) continue;
      double u = ((a[0] - px) * vy - (a[1] - py) * vx) / den;
      if (u > u0 && u < u1) aU[nu++] = u;
    }
    sort_small(aU, nu);
    for (int32_t k = 0; k + 1 < nu && rc == 0; k++) {
      if (aU[k + 1] - aU[k] <= 1e-12) continue;
      double um = 0.5 * (aU[k] + aU[k + 1]);
      if (!sight_line_inside(aPts, n, px, py, a[0] + um * ex, a[1] + um * ey, aScratch)) continue;
      double x0 = a[0] + aU[k] * ex, y0 = a[1] + aU[k] * ey;
      double x1 = a[0] + aU[k + 1] * ex, y1 = a[1] + aU[k + 1] * ey;
      if (aU[k] == 0.0) x0 = a[0], y0 = a[1];
      if (aU[k + 1] == 1.0) x1 = b[0], y1 = b[1];
      bool bJoin = c->n > 0 && c->aLengths[c->n - 1] > 0 &&
                   same_place(c->aa[c->n - 1][2 * c->aLengths[c->n - 1] - 2],
                              c->aa[c->n - 1][2 * c->aLengths[c->n - 1] - 1], x0, y0);
      if (!bJoin) {
        rc = chains_new(c);
        if (rc == 0) rc = chains_append(c, x0, y0);
      }
      /* Within one edge a run goes on straight: only its end point stays. */
      bool bStraight = bJoin && aU[k] > 0.0 && c->aLengths[c->n - 1] >= 2;
      if (rc == 0 && bStraight) c->aLengths[c->n - 1]--;
      if (rc == 0) rc = chains_append(c, x1, y1);
    }
  }
  /* The walk starts and ends at the crossing, which is no break: a run through it is one. */
  if (rc == 0 && c->n >= 1) {
    int32_t last = c->n - 1;
    double *aLast = c->aa[last], *aFirst = c->aa[0];
    bool bEndsAtStart = same_place(aLast[2 * c->aLengths[last] - 2],
                                   aLast[2 * c->aLengths[last] - 1], xs, ys);
    bool bStartsAtStart = same_place(aFirst[0], aFirst[1], xs, ys);
    if (bEndsAtStart && bStartsAtStart) {
      /* Drop the crossing at both ends and join the last run in front of the first. */
      int32_t nLast = c->n == 1 ? c->aLengths[0] - 1 : c->aLengths[last] - 1;
      int32_t nFirst = c->aLengths[0] - 1;
      if (c->n == 1) {
        memmove(aFirst, aFirst + 2, (size_t)(2 * (nFirst - 1)) * sizeof(double));
        c->aLengths[0] = nFirst - 1;
      } else {
        double *aJoined = (double *)ne_malloc((size_t)(2 * (nLast + nFirst)) * sizeof(double));
        if (!aJoined) {
          rc = 99;
        } else {
          memcpy(aJoined, aLast, (size_t)(2 * nLast) * sizeof(double));
          memcpy(aJoined + 2 * nLast, aFirst + 2, (size_t)(2 * nFirst) * sizeof(double));
          ne_free(aFirst);
          ne_free(aLast);
          c->aa[0] = aJoined;
          c->aLengths[0] = nLast + nFirst;
          c->aCaps[0] = nLast + nFirst;
          c->n--;
        }
      }
    }
  }
  ne_free(aU);
  ne_free(aScratch);
  return rc;
}

/* ------------------------------------------------------------------------------------------ */
/* Visibility                                                                                 */
/* ------------------------------------------------------------------------------------------ */

int32_t polygon_visible_segments(const double *aPts, int32_t n, double px, double py,
                                 double ***paaChains, int32_t **paChainLengths, int32_t *pnChains,
                                 int32_t **paFlags, double **paVisiblePoints,
                                 int32_t **paVisibleVertices, int32_t *pnVisible) {
  NEST_COUNT_CALL();
  if (paaChains) *paaChains = nullptr;
  if (paChainLengths) *paChainLengths = nullptr;
  if (pnChains) *pnChains = 0;
  if (paFlags) *paFlags = nullptr;
  if (paVisiblePoints) *paVisiblePoints = nullptr;
  if (paVisibleVertices) *paVisibleVertices = nullptr;
  if (pnVisible) *pnVisible = 0;

  double xs = 0.0;
  int32_t iStart = n >= 1 ? start_edge(aPts, n, px, py, &xs) : -1;
  if (iStart < 0) {
    append_error_entry("polygon_visible_segments", dl, nCallCount,
                       "(PROBLEM) Keine Startloesung gefunden.");
    return 99;
  }

  int32_t *aFlags = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  int32_t *aOrder = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  double *aScratch = (double *)ne_malloc((size_t)(2 * n + 2) * sizeof(double));
  int32_t rc = (aFlags && aOrder && aScratch) ? 0 : 99;
  int32_t nVisible = 0;
  for (int32_t k = 0; k < n && rc == 0; k++) {
    int32_t j = (iStart + 1 + k) % n;
    if (sight_line_inside(aPts, n, px, py, aPts[2 * j], aPts[2 * j + 1], aScratch)) {
      aFlags[j] = 1;
      aOrder[nVisible++] = j;
    }
  }
  ChainSet chains;
  memset(&chains, 0, sizeof chains);
  if (rc == 0 && paaChains) rc = build_chains(aPts, n, px, py, iStart, xs, py, &chains);
  double *aVisiblePts = nullptr;
  int32_t *aVisibleIdx = nullptr;
  if (rc == 0 && paVisiblePoints && nVisible > 0) {
    aVisiblePts = (double *)ne_malloc((size_t)(2 * nVisible) * sizeof(double));
    if (!aVisiblePts) rc = 99;
    for (int32_t k = 0; k < nVisible && rc == 0; k++) {
      aVisiblePts[2 * k] = aPts[2 * aOrder[k]];
      aVisiblePts[2 * k + 1] = aPts[2 * aOrder[k] + 1];
    }
  }
  if (rc == 0 && paVisibleVertices && nVisible > 0) {
    aVisibleIdx = (int32_t *)ne_malloc((size_t)nVisible * sizeof(int32_t));
    if (!aVisibleIdx) rc = 99;
    else memcpy(aVisibleIdx, aOrder, (size_t)nVisible * sizeof(int32_t));
  }
  int32_t *aLengths = nullptr;
  if (rc == 0 && paaChains && chains.n > 0) {
    aLengths = (int32_t *)ne_malloc((size_t)chains.n * sizeof(int32_t));
    if (!aLengths) rc = 99;
    else memcpy(aLengths, chains.aLengths, (size_t)chains.n * sizeof(int32_t));
  }
  ne_free(aOrder);
  ne_free(aScratch);
  if (rc != 0) {
    ne_free(aFlags);
    ne_free(aVisiblePts);
    ne_free(aVisibleIdx);
    ne_free(aLengths);
    chains_free(&chains);
    return 99;
  }
  if (paFlags) *paFlags = aFlags;
  else ne_free(aFlags);
  if (paVisiblePoints) *paVisiblePoints = aVisiblePts;
  if (paVisibleVertices) *paVisibleVertices = aVisibleIdx;
  if (pnVisible) *pnVisible = nVisible;
  if (paaChains) {
    *paaChains = chains.n > 0 ? chains.aa : nullptr;
    if (chains.n == 0) ne_free(chains.aa);
    if (paChainLengths) *paChainLengths = aLengths;
    else ne_free(aLengths);
    if (pnChains) *pnChains = chains.n;
    ne_free(chains.aLengths);
    ne_free(chains.aCaps);
  } else {
    chains_free(&chains);
  }
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Convex decomposition                                                                       */
/* ------------------------------------------------------------------------------------------ */

typedef struct Piece {
  double *aPts;
  double *aAngles;
  int32_t *aMap;
  int32_t n;
} Piece;

typedef struct PieceQueue {
  Piece *a;
  int32_t head, n, cap;
} PieceQueue;

static void piece_free(Piece *p) {
  ne_free(p->aPts);
  ne_free(p->aAngles);
  ne_free(p->aMap);
  memset(p, 0, sizeof *p);
}

static int32_t queue_push(PieceQueue *q, const Piece *p) {
  if (q->n >= q->cap) {
    /* Move the live entries to the front before growing. */
    if (q->head > 0) {
      memmove(q->a, q->a + q->head, (size_t)(q->n - q->head) * sizeof(Piece));
      q->n -= q->head;
      q->head = 0;
    }
    if (q->n >= q->cap) {
      int32_t cap = q->cap < 4 ? 8 : 2 * q->cap;
      Piece *a = (Piece *)ne_realloc(q->a, (size_t)cap * sizeof(Piece));
      if (!a) return 99;
      q->a = a;
      q->cap = cap;
    }
  }
  q->a[q->n++] = *p;
  return 0;
}

static bool is_reflex(double angle) { return angle > NEST_PI + HG_REFLEX_SLACK; }

/* The inner angle at vertex v of a piece, from its neighbours within the piece. */
static double piece_angle(const double *aPts, int32_t n, int32_t v) {
  const double *p0 = aPts + 2 * ((v + n - 1) % n), *p1 = aPts + 2 * v, *p2 = aPts + 2 * ((v + 1) % n);
  return vertex_angle_of_coords(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 1, 6);
}

/* The inner angle at r of a cut from r to j: the angle from the direction to j round to the
   direction to r's successor, inside the piece. */
static double window_angle(const double *aPts, int32_t m, int32_t r, int32_t j) {
  const double *pr = aPts + 2 * r, *pj = aPts + 2 * j, *pn = aPts + 2 * ((r + 1) % m);
  return vertex_angle_of_coords(pj[0], pj[1], pr[0], pr[1], pn[0], pn[1], 1, 6);
}

/* 1 when the direction from vertex j to the point (px, py) lies within j's inner angle. A
   vertex the point sees is always entered from inside, except where the outline touches itself:
   the two copies of a slit's end lie at the same place, and a diagonal from below the slit
   enters only the lower copy's angle. Cutting to the other copy would give a piece that winds
   round the slit's far side. */
static bool enters_inner_angle(const double *aPts, int32_t m, int32_t j, double px, double py) {
  const double *pj = aPts + 2 * j, *pp = aPts + 2 * ((j + m - 1) % m),
               *pn = aPts + 2 * ((j + 1) % m);
  double b1 = vertex_angle_of_coords(pp[0], pp[1], pj[0], pj[1], px, py, 1, 6);
  double b2 = vertex_angle_of_coords(px, py, pj[0], pj[1], pn[0], pn[1], 1, 6);
  return b1 + b2 <= piece_angle(aPts, m, j) + HG_REFLEX_SLACK;
}

static int32_t marked(int32_t v) { return v < 0 ? v : -1 - v; }

/* A new piece of the vertices idx[0..k-1] of the parent (in this order); the angles at the
   vertices listed in aRecompute are recomputed, the vertices listed in aMark become cut
   starts. */
static int32_t make_piece(const Piece *parent, const int32_t *aIdx, int32_t k,
                          const int32_t *aRecompute, int32_t nRecompute, const int32_t *aMark,
                          int32_t nMark, Piece *out) {
  memset(out, 0, sizeof *out);
  out->aPts = (double *)ne_malloc((size_t)(2 * k) * sizeof(double));
  out->aAngles = (double *)ne_malloc((size_t)k * sizeof(double));
  out->aMap = (int32_t *)ne_malloc((size_t)k * sizeof(int32_t));
  if (!out->aPts || !out->aAngles || !out->aMap) {
    piece_free(out);
    return 99;
  }
  out->n = k;
  for (int32_t i = 0; i < k; i++) {
    out->aPts[2 * i] = parent->aPts[2 * aIdx[i]];
    out->aPts[2 * i + 1] = parent->aPts[2 * aIdx[i] + 1];
    out->aAngles[i] = parent->aAngles[aIdx[i]];
    out->aMap[i] = parent->aMap[aIdx[i]];
  }
  for (int32_t i = 0; i < nRecompute; i++)
    out->aAngles[aRecompute[i]] = piece_angle(out->aPts, k, aRecompute[i]);
  for (int32_t i = 0; i < nMark; i++) out->aMap[aMark[i]] = marked(out->aMap[aMark[i]]);
  return 0;
}

/* The vertices of the parent from s forward to e (both included), into aIdx; their number. */
static int32_t run_of(int32_t s, int32_t e, int32_t m, int32_t *aIdx) {
  int32_t k = 0;
  for (int32_t v = s;; v = (v + 1) % m) {
    aIdx[k++] = v;
    if (v == e) break;
  }
  return k;
}

typedef struct PieceOut {
  double **aaPts;
  double **aaAngles;
  int32_t **aaMaps;
  int32_t *aCounts;
  int32_t n;
} PieceOut;

static void piece_out_free(PieceOut *o) {
  for (int32_t i = 0; i < o->n; i++) {
    ne_free(o->aaPts[i]);
    ne_free(o->aaAngles[i]);
    ne_free(o->aaMaps[i]);
  }
  ne_free(o->aaPts);
  ne_free(o->aaAngles);
  ne_free(o->aaMaps);
  ne_free(o->aCounts);
  memset(o, 0, sizeof *o);
}

static int32_t piece_out_add(PieceOut *o, Piece *p) {
  int32_t k = o->n + 1;
  double **aaP = (double **)ne_realloc(o->aaPts, (size_t)k * sizeof(double *));
  if (aaP) o->aaPts = aaP;
  double **aaA = aaP ? (double **)ne_realloc(o->aaAngles, (size_t)k * sizeof(double *)) : nullptr;
  if (aaA) o->aaAngles = aaA;
  int32_t **aaM = aaA ? (int32_t **)ne_realloc(o->aaMaps, (size_t)k * sizeof(int32_t *)) : nullptr;
  if (aaM) o->aaMaps = aaM;
  int32_t *aC = aaM ? (int32_t *)ne_realloc(o->aCounts, (size_t)k * sizeof(int32_t)) : nullptr;
  if (!aC) return 99;
  o->aCounts = aC;
  o->aaPts[o->n] = p->aPts;
  o->aaAngles[o->n] = p->aAngles;
  o->aaMaps[o->n] = p->aMap;
  o->aCounts[o->n] = p->n;
  o->n = k;
  memset(p, 0, sizeof *p);
  return 0;
}

/* Around r's window (when r sees no vertex in it): c8, the visible vertex with the smallest
   window angle above the lower bound, and c4, the one with the largest angle not above it (-1:
   none). Candidates are tried in the order of their angles, so only the sight lines of the
   nearest ones are drawn; among equal angles the first from r's successor on wins. */
static int32_t nearest_visible_around(const Piece *p, int32_t r, double lower, double *aScratch,
                                      int32_t *pC8, int32_t *pC4) {
  int32_t m = p->n, next = (r + 1) % m, prev = (r + m - 1) % m;
  double *aA = (double *)ne_malloc((size_t)m * sizeof(double));
  int32_t *aTried = (int32_t *)ne_calloc((size_t)m, sizeof(int32_t));
  if (!aA || !aTried) {
    ne_free(aA);
    ne_free(aTried);
    return 99;
  }
  for (int32_t j = 0; j < m; j++) aA[j] = window_angle(p->aPts, m, r, j);
  const double px = p->aPts[2 * r], py = p->aPts[2 * r + 1];
  for (int32_t side = 0; side < 2; side++) {
    int32_t *pOut = side == 0 ? pC8 : pC4;
    *pOut = -1;
    for (;;) {
      int32_t best = -1;
      double bound = side == 0 ? 6.28 : 0.0;
      for (int32_t j = next; j != r; j = (j + 1) % m) {
        if (j == next || j == prev || aTried[j]) continue;
        bool bBetter = side == 0 ? (aA[j] > lower && aA[j] < bound)
                                 : (aA[j] <= lower && aA[j] > bound);
        if (bBetter) {
          best = j;
          bound = aA[j];
        }
      }
      if (best < 0) break;
      aTried[best] = 1;
      if (enters_inner_angle(p->aPts, m, best, px, py) &&
          sight_line_inside(p->aPts, m, px, py, p->aPts[2 * best], p->aPts[2 * best + 1],
                            aScratch)) {
        *pOut = best;
        break;
      }
    }
  }
  ne_free(aA);
  ne_free(aTried);
  return 0;
}

/* Cuts piece p at its reflex vertex r: into two pieces along the best diagonal, or into three
   around r's window when r sees no vertex in it. The new pieces go to the queue. */
static int32_t cut_piece(const Piece *p, int32_t r, PieceQueue *q, int32_t pz) {
  int32_t m = p->n;
  const double px = p->aPts[2 * r], py = p->aPts[2 * r + 1];
  /* The walk below needs to know only whether r sees the vertices in its window, so it asks
     the sight line of those alone; the visibility routine's answer for them is the same. A
     start it would not find fails the same way. */
  double xs = 0.0;
  if (start_edge(p->aPts, m, px, py, &xs) < 0) {
    polygon_visible_segments(p->aPts, m, px, py, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
    return 99;
  }
  double *aScratch = (double *)ne_malloc((size_t)(2 * m + 2) * sizeof(double));
  if (!aScratch) return 99;
  int32_t next = (r + 1) % m, prev = (r + m - 1) % m;
  double alpha = p->aAngles[r], lower = alpha - NEST_PI;
  int32_t grade = 0, target = -1, reflexCount = 0;
  for (int32_t j = next; j != r; j = (j + 1) % m) {
    bool bReflex = is_reflex(p->aAngles[j]);
    if (bReflex) reflexCount++;
    if (!bReflex && grade != 0) continue;
    /* The window is narrowed by the reflex slack: a diagonal along the sight line of an edge
       would leave a straight angle or a spike behind. */
    bool bWindow = j != next && j != prev &&
                   angle_in_range(lower + HG_REFLEX_SLACK, NEST_PI - HG_REFLEX_SLACK,
                                  window_angle(p->aPts, m, r, j)) &&
                   enters_inner_angle(p->aPts, m, j, px, py) &&
                   sight_line_inside(p->aPts, m, px, py, p->aPts[2 * j], p->aPts[2 * j + 1],
                                     aScratch);
    if (!bReflex) {
      if (bWindow) {
        grade = 1;
        target = j;
      }
      continue;
    }
    if (!bWindow) continue;
    if (grade < 2) {
      grade = 2;
      target = j;
    }
    const double *pr = p->aPts + 2 * r, *pj = p->aPts + 2 * j;
    const double *pjp = p->aPts + 2 * ((j + m - 1) % m), *pjn = p->aPts + 2 * ((j + 1) % m);
    double b1 = vertex_angle_of_coords(pjp[0], pjp[1], pj[0], pj[1], pr[0], pr[1], 1, 6);
    double b2 = vertex_angle_of_coords(pr[0], pr[1], pj[0], pj[1], pjn[0], pjn[1], 1, 6);
    bool bOdd = reflexCount % 2 == 1;
    if (is_reflex(b1) || is_reflex(b2)) {
      if (grade < 3 && bOdd) {
        grade = 3;
        target = j;
      }
    } else if (bOdd) {
      grade = 5;
      target = j;
      break;
    } else {
      grade = 4;
      target = j;
    }
  }
  int32_t *aIdx = (int32_t *)ne_malloc((size_t)(m + 1) * sizeof(int32_t));
  int32_t rc = aIdx ? 0 : 99;
  Piece a, b, c;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  memset(&c, 0, sizeof c);
  if (rc == 0 && grade > 0) {
    /* (t, ..., r) and (r, ..., t); the closing edge of each is the diagonal. */
    int32_t k1 = run_of(target, r, m, aIdx);
    int32_t ends1[2] = {0, k1 - 1}, mark1[1] = {k1 - 1};
    rc = make_piece(p, aIdx, k1, ends1, 2, mark1, 1, &a);
    int32_t k2 = rc == 0 ? run_of(r, target, m, aIdx) : 0;
    int32_t ends2[2] = {0, k2 - 1}, mark2[1] = {k2 - 1};
    if (rc == 0) rc = make_piece(p, aIdx, k2, ends2, 2, mark2, 1, &b);
    if (rc == 0) rc = queue_push(q, &a);
    if (rc == 0) {
      memset(&a, 0, sizeof a);
      rc = queue_push(q, &b);
      if (rc == 0) memset(&b, 0, sizeof b);
    }
  }
  int32_t c8 = -1, c4 = -1;
  if (rc == 0 && grade == 0) rc = nearest_visible_around(p, r, lower, aScratch, &c8, &c4);
  if (rc == 0 && grade == 0) {
    if (c8 < 0 || c4 < 0) {
      append_error_entry("decompose_concave_to_convex", dl, pz, "Sicherheitsabbruch da target-Var -1");
      rc = 99;
    } else {
      /* (c8, ..., r), (r, c4, ..., c8) and (r, ..., c4). */
      int32_t k1 = run_of(c8, r, m, aIdx);
      int32_t ends1[2] = {0, k1 - 1}, mark1[1] = {k1 - 1};
      rc = make_piece(p, aIdx, k1, ends1, 2, mark1, 1, &a);
      int32_t k2 = 0;
      if (rc == 0) {
        aIdx[0] = r;
        k2 = 1 + run_of(c4, c8, m, aIdx + 1);
        int32_t ends2[3] = {0, 1, k2 - 1}, mark2[2] = {0, k2 - 1};
        rc = make_piece(p, aIdx, k2, ends2, 3, mark2, 2, &b);
      }
      int32_t k3 = rc == 0 ? run_of(r, c4, m, aIdx) : 0;
      int32_t ends3[2] = {0, k3 - 1}, mark3[1] = {k3 - 1};
      if (rc == 0) rc = make_piece(p, aIdx, k3, ends3, 2, mark3, 1, &c);
      if (rc == 0) rc = queue_push(q, &a);
      if (rc == 0) {
        memset(&a, 0, sizeof a);
        rc = queue_push(q, &b);
      }
      if (rc == 0) {
        memset(&b, 0, sizeof b);
        rc = queue_push(q, &c);
        if (rc == 0) memset(&c, 0, sizeof c);
      }
    }
  }
  piece_free(&a);
  piece_free(&b);
  piece_free(&c);
  ne_free(aIdx);
  ne_free(aScratch);
  return rc;
}

int32_t decompose_concave_to_convex(const double *aPts, int32_t n, const double *aAngles,
                                    double ***paaPieces, int32_t *pnPieces, int32_t **paCounts,
                                    double ***paaAngles, int32_t ***paaIndexMaps) {
  NEST_COUNT_CALL();
  *paaPieces = nullptr;
  *pnPieces = 0;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  if (paaIndexMaps) *paaIndexMaps = nullptr;
  if (n < 3) return 99;

  PieceQueue q;
  memset(&q, 0, sizeof q);
  PieceOut out;
  memset(&out, 0, sizeof out);
  Piece first;
  memset(&first, 0, sizeof first);
  first.n = n;
  first.aPts = (double *)ne_malloc((size_t)(2 * n) * sizeof(double));
  first.aAngles = (double *)ne_malloc((size_t)n * sizeof(double));
  first.aMap = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  int32_t rc = (first.aPts && first.aAngles && first.aMap) ? 0 : 99;
  if (rc == 0) {
    memcpy(first.aPts, aPts, (size_t)(2 * n) * sizeof(double));
    for (int32_t i = 0; i < n; i++) first.aMap[i] = i;
    if (aAngles) memcpy(first.aAngles, aAngles, (size_t)n * sizeof(double));
    else if (inner_angles(aPts, n, first.aAngles, nullptr) >= 2) rc = 99;
  }
  if (rc == 0) rc = queue_push(&q, &first);
  if (rc != 0) piece_free(&first);

  while (rc == 0 && q.head < q.n) {
    Piece p = q.a[q.head];
    memset(&q.a[q.head], 0, sizeof(Piece));
    q.head++;
    int32_t r = -1;
    for (int32_t v = 0; v < p.n && r < 0; v++)
      if (is_reflex(p.aAngles[v])) r = v;
    if (r < 0) {
      rc = piece_out_add(&out, &p);
    } else {
      rc = cut_piece(&p, r, &q, nCallCount);
    }
    piece_free(&p);
  }
  for (int32_t i = q.head; i < q.n; i++) piece_free(&q.a[i]);
  ne_free(q.a);
  if (rc != 0) {
    piece_out_free(&out);
    return 99;
  }
  *paaPieces = out.aaPts;
  *paCounts = out.aCounts;
  *pnPieces = out.n;
  if (paaAngles) {
    *paaAngles = out.aaAngles;
  } else {
    for (int32_t i = 0; i < out.n; i++) ne_free(out.aaAngles[i]);
    ne_free(out.aaAngles);
  }
  if (paaIndexMaps) {
    *paaIndexMaps = out.aaMaps;
  } else {
    for (int32_t i = 0; i < out.n; i++) ne_free(out.aaMaps[i]);
    ne_free(out.aaMaps);
  }
  return 0;
}
