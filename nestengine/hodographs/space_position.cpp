/*
 * space_position.cpp: the biased position choice in a solution space (see space_position.h).
 *
 * HOW IT WORKS
 *   1. The stencil's extents at its angle give the largest reference x that keeps it within the
 *      length limit and the target x of the draw (the x bound pushed by the stencil's extent,
 *      or 0).
 *   2. Every region's x range is clipped to the side of the bound the sweep allows; x is drawn
 *      near the target over the ranges that are left.
 *   3. The vertical line through x cuts the regions whose range holds x into segments; y is
 *      drawn over their y ranges, near the edges of the band the stencil may use, near the
 *      middle line or near the bottom, by layer type.
 *   4. The point moves to the nearest vertex of the region whose segment holds it, or, when the
 *      bound passes through that region, of the region's part on the allowed side of the bound.
 *      That part's vertices on the bound are where the region's outline crosses it, so every
 *      result lies on a region's outline: a touching, legal position.
 *
 * LIMITATIONS
 *   Holes are looked at only by the bottom draw of left/right stencils on layer type 1; a y
 *   inside a hole is harmless elsewhere, since the snap only ever returns outline vertices.
 */
#include "nestengine/hodographs/space_position.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/segment_clip.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/hodographs/solution_space.h"

namespace {

/* The vertical segments of the scan: records of four doubles with the region of each. */
typedef struct ScanSegments {
  double *aSegs;     /* 4 per segment: x, y1, x, y2 with y1 <= y2 */
  int32_t *aRegion;  /* the region each segment comes from */
  int32_t count;
  int32_t capacity;
} ScanSegments;

void scan_free(ScanSegments *p) {
  ne_free(p->aSegs);
  ne_free(p->aRegion);
  memset(p, 0, sizeof *p);
}

int32_t scan_append(ScanSegments *p, const double *aSeg, int32_t region) {
  if (p->count == p->capacity) {
    int32_t cap = p->capacity > 0 ? 2 * p->capacity : 8;
    double *aSegs = (double *)ne_realloc(p->aSegs, 4 * (size_t)cap * sizeof *aSegs);
    if (aSegs == nullptr) return 99;
    p->aSegs = aSegs;
    int32_t *aRegion = (int32_t *)ne_realloc(p->aRegion, (size_t)cap * sizeof *aRegion);
    if (aRegion == nullptr) return 99;
    p->aRegion = aRegion;
    p->capacity = cap;
  }
  memcpy(&p->aSegs[4 * p->count], aSeg, 4 * sizeof *aSeg);
  p->aRegion[p->count] = region;
  p->count++;
  return 0;
}

bool is_invalid(double v) { return v == HG_POS_INVALID; }

/* The value of a draw in the chosen interval [lo, hi] near c, u over its weight. */
double value_near_point(double s, double c, const DrawInterval &iv, int32_t kase, double weight,
                        double leftWeight, double d) {
  double u = rand_uniform_real(0.0, weight);
  if (kase == DRAW_LEFT) {
    double t = exp_interval_inverse(s, u, (c - d) - iv.hi, (c - d) - iv.lo, 1);
    return (c - d) - t;
  }
  if (kase == DRAW_CONTAINS) {
    if (u >= leftWeight) return c + exp_interval_inverse(s, u - leftWeight, 0.0, iv.hi - c, 1);
    return c - exp_interval_inverse(s, u, 0.0, c - iv.lo, 1);
  }
  double t = exp_interval_inverse(s, u, iv.lo - (c + d), iv.hi - (c + d), 1);
  return c + d + t;
}

/* The value of a draw in the chosen interval [p, q] of the band [lo, hi] near its edges. */
double value_near_edges(double s, double lo, double hi, const DrawInterval &iv, int32_t kase,
                        double weight, double lowerWeight, double d) {
  double mid = (lo + hi) * 0.5;
  double u = rand_uniform_real(0.0, weight);
  if (kase == DRAW_LOWER)
    return lo + d + exp_interval_inverse(s, u, (iv.lo - lo) - d, (iv.hi - lo) - d, 1);
  if (kase == DRAW_UPPER)
    return hi - d - exp_interval_inverse(s, u, (hi - iv.hi) - d, (hi - iv.lo) - d, 1);
  if (u >= lowerWeight)
    return hi - d -
           exp_interval_inverse(s, u - lowerWeight, (hi - iv.hi) - d, (hi - mid) - d, 1);
  return lo + d + exp_interval_inverse(s, u, (iv.lo - lo) - d, (mid - lo) - d, 1);
}

/* Picks an index by the weights (weight(i) for i < m): uniformly for s = 0, else the first
   index at which the running sum exceeds a uniform draw over the total. A draw at the very end
   of the total (the generator can return 1) takes the last interval of positive weight. */
template <typename WeightOf>
int32_t pick_by_weight(double s, int32_t m, int32_t iNearest, WeightOf weight) {
  if (s == 0.0) return rand_uniform_int(0, m - 1);
  double total = 0.0;
  for (int32_t i = 0; i < m; i++) total += weight(i);
  double u = rand_uniform_real(0.0, total);
  double sum = 0.0;
  int32_t iLastPositive = -1;
  for (int32_t i = 0; i < m; i++) {
    double w = weight(i);
    sum += w;
    if (w > 0.0) iLastPositive = i;
    if (sum > u) return i;
  }
  return iLastPositive >= 0 ? iLastPositive : iNearest;
}

/* Nearest vertex of n points to (x, y); the first wins ties. */
void nearest_vertex(const double *aPts, int32_t n, double x, double y, double *pBest2,
                    double *pBest) {
  for (int32_t i = 0; i < n; i++) {
    double dx = aPts[2 * i] - x, dy = aPts[2 * i + 1] - y;
    double d2 = dx * dx + dy * dy;
    if (d2 < *pBest2) {
      *pBest2 = d2;
      pBest[0] = aPts[2 * i];
      pBest[1] = aPts[2 * i + 1];
    }
  }
}

void free_polygon_set(double **aaPolys, int32_t *aCounts, int32_t n) {
  for (int32_t i = 0; i < n; i++) ne_free(aaPolys[i]);
  ne_free(aaPolys);
  ne_free(aCounts);
}

/* The snap: the vertex nearest to (x, y) of region g, or of its part on the allowed side of
   x = c when bCut. Returns 0 with pBest written, 1 when there is nothing to snap to, 99 when
   the clipping fails. */
int32_t snap_to_region(const double *aG, int32_t nG, bool bCut, int32_t sweep, double c,
                       double x, double y, double *pBest) {
  double best2 = INFINITY;
  double W = current_surface_width;
  double yLow = -HG_POS_SNAP_Y_MARGIN, yHigh = W + HG_POS_SNAP_Y_MARGIN;
  if (!bCut) {
    nearest_vertex(aG, nG, x, y, &best2, pBest);
  } else if (sweep == 1 || sweep == 2) {
    /* Cut away the forbidden side with a clockwise rectangle. */
    double xFar = sweep == 1 ? max_surface_length + HG_POS_SNAP_RIGHT_MARGIN : HG_POS_SNAP_LEFT_X;
    double aRect[8];
    if (sweep == 1) {
      double r[8] = {c, yLow, c, yHigh, xFar, yHigh, xFar, yLow};
      memcpy(aRect, r, sizeof r);
    } else {
      double r[8] = {c, yLow, xFar, yLow, xFar, yHigh, c, yHigh};
      memcpy(aRect, r, sizeof r);
    }
    double **aaParts = nullptr;
    int32_t *aPartCounts = nullptr, nParts = 0;
    if (npolygon_udi(aG, 0, -1.0, nG, aRect, 0, -1.0, 4, nullptr, 0, 0, &aaParts, nullptr,
                     nullptr, &aPartCounts, &nParts, 0, BOOLEAN_DIFFERENCE) != 0)
      return 99;
    for (int32_t j = 0; j < nParts; j++) nearest_vertex(aaParts[j], aPartCounts[j], x, y, &best2, pBest);
    free_polygon_set(aaParts, aPartCounts, nParts);
  } else {
    /* sweep 0: the pieces of the line x = c inside the region; their ends are where the
       region's outline crosses the line. */
    double aLine[4] = {c, yLow, c, yHigh};
    double *aInside = nullptr;
    int32_t nInside = 0;
    if (clip_segment_by_polygon(aG, nG, aLine, CLIP_SEGMENT, &aInside, &nInside, nullptr,
                                nullptr) != 0)
      return 99;
    nearest_vertex(aInside, 2 * nInside, x, y, &best2, pBest);
    ne_free(aInside);
  }
  return best2 < INFINITY ? 0 : 1;
}

}  // namespace

/* ---------------------------------------------------------------------------------------- */
/* The truncated exponential                                                                  */
/* ---------------------------------------------------------------------------------------- */

double exp_interval_weight(double s, double a, double b) {
  if (s == 0.0) return b - a;
  if (fabs(s * a) > HG_POS_EXP_LIMIT) return 0.0;
  if (fabs(s * b) > HG_POS_EXP_LIMIT) return exp(-s * a) / s;
  return (exp(-s * a) - exp(-s * b)) / s;
}

double exp_interval_inverse(double s, double u, double a, double b, int32_t side) {
  if (u == 0.0) return side == 1 ? a : b;
  double t;
  if (s == 0.0) {
    t = a + u;
  } else {
    /* t = -ln(exp(-s a) - u s) / s, written as a - ln(1 - u s exp(s a)) / s so that it keeps
       its precision far from the target. */
    double q = log(u * s) + s * a;
    t = q >= 0.0 ? b : a - log1p(-exp(q)) / s;
  }
  if (t < a) t = a;
  if (t > b) t = b;
  return t;
}

int32_t merge_intervals(const DrawInterval *aIn, int32_t n, DrawInterval **paOut, int32_t *pm) {
  *paOut = nullptr;
  *pm = 0;
  int32_t nValid = 0;
  for (int32_t i = 0; i < n; i++) nValid += !(is_invalid(aIn[i].lo) && is_invalid(aIn[i].hi));
  if (nValid == 0) return 0;
  DrawInterval *aOut = (DrawInterval *)ne_malloc((size_t)nValid * sizeof *aOut);
  if (aOut == nullptr) return 99;
  int32_t m = 0;
  for (int32_t i = 0; i < n; i++) {
    if (is_invalid(aIn[i].lo) && is_invalid(aIn[i].hi)) continue;
    DrawInterval I = aIn[i];
    if (m == 0) {
      aOut[m++] = I;
      continue;
    }
    bool bPlaced = false;
    for (int32_t j = 0; j < m && !bPlaced;) {
      DrawInterval &J = aOut[j];
      if (J.lo < I.lo && I.hi <= J.hi) {
        bPlaced = true; /* I inside J: nothing to add */
      } else if (J.hi < I.lo || I.hi < J.lo) {
        j++; /* disjoint */
      } else if (I.hi >= J.hi && I.lo <= J.lo) {
        /* J inside I */
        if (m == 1) {
          J = I;
          bPlaced = true;
        } else {
          aOut[j] = aOut[--m];
          j = 0;
        }
      } else {
        /* overlapping or touching */
        if (m == 1) {
          J.lo = fmin(J.lo, I.lo);
          J.hi = fmax(J.hi, I.hi);
          bPlaced = true;
        } else {
          I.lo = fmin(J.lo, I.lo);
          I.hi = fmax(J.hi, I.hi);
          aOut[j] = aOut[--m];
          j = 0;
        }
      }
    }
    if (!bPlaced) aOut[m++] = I;
  }
  *paOut = aOut;
  *pm = m;
  return 0;
}

int32_t choose_interval_near_point(double s, const DrawInterval *a, int32_t m, double c,
                                   int32_t *pCase, double *pWeight, double *pLeftWeight,
                                   double *pD) {
  double d = 1e99;
  int32_t iNearest = 0;
  for (int32_t i = 0; i < m; i++) {
    double dist = a[i].hi <= c ? c - a[i].hi : (a[i].lo >= c ? a[i].lo - c : 0.0);
    if (dist < d) {
      d = dist;
      iNearest = i;
    }
  }
  int32_t iPick = pick_by_weight(s, m, iNearest, [&](int32_t i) {
    if (a[i].hi <= c) return exp_interval_weight(s, (c - a[i].hi) - d, (c - a[i].lo) - d);
    if (a[i].lo >= c) return exp_interval_weight(s, (a[i].lo - c) - d, (a[i].hi - c) - d);
    return exp_interval_weight(s, 0.0, c - a[i].lo) + exp_interval_weight(s, 0.0, a[i].hi - c);
  });
  const DrawInterval &iv = a[iPick];
  if (iv.hi <= c) {
    *pCase = DRAW_LEFT;
    *pWeight = exp_interval_weight(s, (c - iv.hi) - d, (c - iv.lo) - d);
    *pLeftWeight = 0.0;
  } else if (iv.lo >= c) {
    *pCase = DRAW_RIGHT;
    *pWeight = exp_interval_weight(s, (iv.lo - c) - d, (iv.hi - c) - d);
    *pLeftWeight = 0.0;
  } else {
    *pCase = DRAW_CONTAINS;
    *pLeftWeight = exp_interval_weight(s, 0.0, c - iv.lo);
    *pWeight = *pLeftWeight + exp_interval_weight(s, 0.0, iv.hi - c);
  }
  *pD = d;
  return iPick;
}

int32_t choose_interval_near_edges(double s, const DrawInterval *a, int32_t m, double lo,
                                   double hi, int32_t *pCase, double *pWeight,
                                   double *pLowerWeight, double *pD) {
  double mid = (lo + hi) * 0.5;
  double d = 1e99;
  int32_t iNearest = 0;
  for (int32_t i = 0; i < m; i++) {
    double p = a[i].lo, q = a[i].hi;
    double dist = (p < mid && q > mid) ? fmin(p - lo, hi - q) : (p < mid ? p - lo : hi - q);
    if (dist < d) {
      d = dist;
      iNearest = i;
    }
  }
  /* The case and weights of interval i. */
  auto weigh = [&](int32_t i, int32_t *pK, double *pLower) {
    double p = a[i].lo, q = a[i].hi;
    if (p < mid && q > mid) {
      *pK = DRAW_ACROSS;
      *pLower = exp_interval_weight(s, (p - lo) - d, (mid - lo) - d);
      return *pLower + exp_interval_weight(s, (hi - q) - d, (hi - mid) - d);
    }
    *pLower = 0.0;
    if (p < mid) {
      *pK = DRAW_LOWER;
      return exp_interval_weight(s, (p - lo) - d, (q - lo) - d);
    }
    *pK = DRAW_UPPER;
    return exp_interval_weight(s, (hi - q) - d, (hi - p) - d);
  };
  int32_t iPick = pick_by_weight(s, m, iNearest, [&](int32_t i) {
    int32_t kase = 0;
    double lower = 0.0;
    return weigh(i, &kase, &lower);
  });
  *pWeight = weigh(iPick, pCase, pLowerWeight);
  *pD = d;
  return iPick;
}

int32_t draw_near_point(double s, double c, const double *aRanges, int32_t n, int32_t selector,
                        double *pValue, int32_t *pIndex) {
  *pValue = HG_POS_INVALID;
  if (n < 1) return 0;
  int32_t e = selector == RANGE_Y ? 1 : 0;
  if (n < 2) {
    DrawInterval iv = {aRanges[e], aRanges[e + 2]};
    *pIndex = 0;
    if (fabs(iv.hi - iv.lo) < HG_POS_POINT_RANGE) {
      *pValue = iv.hi;
      return 0;
    }
    int32_t kase;
    double d = 0.0, weight, leftWeight = 0.0;
    if (c <= iv.lo) {
      kase = DRAW_RIGHT;
      d = iv.lo - c;
      weight = exp_interval_weight(s, 0.0, iv.hi - iv.lo);
    } else if (c < iv.hi) {
      kase = DRAW_CONTAINS;
      leftWeight = exp_interval_weight(s, 0.0, c - iv.lo);
      weight = leftWeight + exp_interval_weight(s, 0.0, iv.hi - c);
    } else {
      kase = DRAW_LEFT;
      d = c - iv.hi;
      weight = exp_interval_weight(s, 0.0, iv.hi - iv.lo);
    }
    *pValue = value_near_point(s, c, iv, kase, weight, leftWeight, d);
    return 0;
  }
  DrawInterval *aIn = (DrawInterval *)ne_malloc((size_t)n * sizeof *aIn);
  if (aIn == nullptr) return 99;
  for (int32_t i = 0; i < n; i++) aIn[i] = {aRanges[4 * i + e], aRanges[4 * i + e + 2]};
  DrawInterval *aMerged = nullptr;
  int32_t m = 0;
  int32_t rc = merge_intervals(aIn, n, &aMerged, &m);
  ne_free(aIn);
  if (rc != 0) return 99;
  if (m == 1 && fabs(aMerged[0].hi - aMerged[0].lo) < HG_POS_POINT_RANGE) {
    *pValue = aMerged[0].hi;
    *pIndex = 0;
  } else if (m > 0) {
    int32_t kase;
    double weight, leftWeight, d;
    int32_t i = choose_interval_near_point(s, aMerged, m, c, &kase, &weight, &leftWeight, &d);
    *pValue = value_near_point(s, c, aMerged[i], kase, weight, leftWeight, d);
    *pIndex = i;
  }
  ne_free(aMerged);
  return 0;
}

int32_t draw_near_edges(double s, double lo, double hi, const double *aRanges, int32_t n,
                        int32_t selector, double *pValue, int32_t *pIndex) {
  *pValue = HG_POS_INVALID;
  if (n < 1) return 0;
  int32_t e = selector == RANGE_Y ? 1 : 0;
  double mid = (lo + hi) * 0.5;
  DrawInterval *aClipped = (DrawInterval *)ne_malloc((size_t)n * sizeof *aClipped);
  if (aClipped == nullptr) return 99;
  int32_t nValid = 0;
  for (int32_t i = 0; i < n; i++) {
    double p = aRanges[4 * i + e], q = aRanges[4 * i + e + 2];
    bool bInvalid = false;
    if (p < lo && q < lo) bInvalid = true;
    else if (p < lo) p = lo;
    if (!bInvalid) {
      if (q > hi && p > hi) bInvalid = true;
      else if (q > hi) q = hi;
    }
    aClipped[i] = bInvalid ? DrawInterval{HG_POS_INVALID, HG_POS_INVALID} : DrawInterval{p, q};
    nValid += !bInvalid;
  }
  if (n < 2) {
    DrawInterval iv = aClipped[0];
    ne_free(aClipped);
    if (nValid == 0) return 0;
    int32_t kase;
    double d, weight, lowerWeight = 0.0;
    if (iv.lo >= mid) {
      kase = DRAW_UPPER;
      d = hi - iv.hi;
      weight = exp_interval_weight(s, 0.0, iv.hi - iv.lo);
    } else if (iv.hi <= mid) {
      kase = DRAW_LOWER;
      d = iv.lo - lo;
      weight = exp_interval_weight(s, 0.0, iv.hi - iv.lo);
    } else {
      kase = DRAW_ACROSS;
      d = fmin(iv.lo - lo, hi - iv.hi);
      lowerWeight = exp_interval_weight(s, (iv.lo - lo) - d, (mid - lo) - d);
      weight = lowerWeight + exp_interval_weight(s, (hi - iv.hi) - d, (hi - mid) - d);
    }
    *pIndex = 0;
    *pValue = value_near_edges(s, lo, hi, iv, kase, weight, lowerWeight, d);
    return 0;
  }
  DrawInterval *aMerged = nullptr;
  int32_t m = 0;
  int32_t rc = merge_intervals(aClipped, n, &aMerged, &m);
  if (rc != 0) {
    ne_free(aClipped);
    return 99;
  }
  if (m > 0) {
    int32_t kase;
    double weight, lowerWeight, d;
    int32_t k = choose_interval_near_edges(s, aMerged, m, lo, hi, &kase, &weight, &lowerWeight, &d);
    *pValue = value_near_edges(s, lo, hi, aMerged[k], kase, weight, lowerWeight, d);
    /* The place of the chosen interval among the ranges that reach into the band. */
    for (int32_t i = 0, iValid = 0; i < n; i++) {
      if (is_invalid(aClipped[i].lo)) continue;
      if (iValid++ == k) {
        *pIndex = i;
        break;
      }
    }
  }
  ne_free(aMerged);
  ne_free(aClipped);
  return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* The position                                                                               */
/* ---------------------------------------------------------------------------------------- */

void stencil_turned_extents(const StencilRec *pStencil, double a, double allowance_x,
                            double *pRight, double *pBelow, double *pAbove, double *pLeft) {
  double rx = pStencil->ref_x, ry = pStencil->ref_y;
  double xmin = pStencil->ext_xmin[0], xmax = pStencil->ext_xmax[0];
  double ymin = pStencil->ext_ymin[0], ymax = pStencil->ext_ymax[0];
  double eR, eB, eT, eL;
  double tol = HG_POS_QUARTER_TURN;
  if (a == 0.0 || fabs(a - 2.0 * M_PI) < tol) {
    eR = xmax - rx + allowance_x;
    eB = ry - ymin;
    eT = ymax - ry;
    eL = rx - xmin;
  } else if (fabs(a - M_PI) < tol) {
    eR = rx - xmin + allowance_x;
    eB = ymax - ry;
    eT = ry - ymin;
    eL = xmax - rx;
  } else if (fabs(a - M_PI / 2.0) < tol) {
    eR = ry - ymin;
    eB = rx - xmin;
    eT = xmax - rx;
    eL = ymax - ry;
  } else if (fabs(a - 3.0 * M_PI / 2.0) < tol) {
    eR = ymax - ry;
    eB = xmax - rx;
    eT = rx - xmin;
    eL = ry - ymin;
  } else {
    /* Any other angle: the extreme vertices of the turned outline. */
    eR = eB = eT = eL = 0.0;
    const StencilOutlineRec *pOutline =
        pStencil->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0
            ? pStencil->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]
            : nullptr;
    if (pOutline != nullptr && pOutline->count > 0) {
      const double *p = pOutline->pts;
      int32_t n = pOutline->count;
      double sa = sin(a), ca = cos(a);
      int32_t i = farthest_vertex_in_direction(p, n, M_PI / 2.0 - a);
      eT = (p[2 * i] - rx) * sa + (p[2 * i + 1] - ry) * ca;
      i = farthest_vertex_in_direction(p, n, 3.0 * M_PI / 2.0 - a);
      eB = -((p[2 * i] - rx) * sa + (p[2 * i + 1] - ry) * ca);
      i = farthest_vertex_in_direction(p, n, 2.0 * M_PI - a);
      eR = (p[2 * i] - rx) * ca - (p[2 * i + 1] - ry) * sa;
      i = farthest_vertex_in_direction(p, n, M_PI - a);
      eL = -((p[2 * i] - rx) * ca - (p[2 * i + 1] - ry) * sa);
    }
  }
  if (pRight) *pRight = eR;
  if (pBelow) *pBelow = eB;
  if (pAbove) *pAbove = eT;
  if (pLeft) *pLeft = eL;
}

/* The x allowance of stencil k's first entry in the placement; 0 without one. */
static double first_entry_allowance_x(const PlacementRec *pState, int32_t k) {
  if (pState == nullptr || pState->allowance == nullptr || pState->stencil_entries == nullptr ||
      k < 1 || k > pState->stencil_count || pState->stencil_entry_counts == nullptr ||
      pState->stencil_entry_counts[k] < 1 || pState->stencil_entries[k] == nullptr)
    return 0.0;
  int32_t e = pState->stencil_entries[k][0];
  return e >= 1 && e <= pState->count ? pState->allowance[2 * e] : 0.0;
}

static void write_fallback(double *pPosition) {
  pPosition[0] = g_surface_box.max_x;
  pPosition[1] = HG_POS_FALLBACK_Y;
}

int32_t hg_bestimme_position_in_loesungsraum(const PlacementRec *pState, double a,
                                             double x_limit, int32_t sweep,
                                             const StencilRec *pStencil, int32_t k,
                                             double *const *aaPolys, const int32_t *aCounts,
                                             int32_t n, double *const *const *aaaHoles,
                                             const int32_t *const *aaHoleCounts,
                                             const int32_t *aHoleNumbers, const int32_t *aKinds,
                                             double *pPosition) {
  (void)aKinds;
  if (pPosition == nullptr || pStencil == nullptr) return 9;
  double W = current_surface_width;
  bool bPair = pStencil->lr_role == 1 || pStencil->lr_role == 2;

  /* Limits and extents. */
  double L1 = plaz_length_limit_1, L2 = plaz_length_limit_2;
  double L0 = (layer_type == 2 && !bPair) ? fmax(L1, L2) : L1;
  double eR, eB, eT, eL;
  stencil_turned_extents(pStencil, a, first_entry_allowance_x(pState, k), &eR, &eB, &eT, &eL);
  double xMax = L0 - eR;
  double c = sweep == 1 ? x_limit - eR : (sweep == 2 ? x_limit + eL : 0.0);

  if (n < 1) {
    write_fallback(pPosition);
    return 1;
  }

  /* X ranges: records of four doubles (lo, 0, hi, 0), and whether x = c cuts the region. */
  double *aRanges = (double *)ne_calloc(4 * (size_t)n, sizeof *aRanges);
  bool *aCut = (bool *)ne_calloc((size_t)n, sizeof *aCut);
  ScanSegments scan = {nullptr, nullptr, 0, 0};
  int32_t rc = 0;
  if (aRanges == nullptr || aCut == nullptr) {
    rc = 99;
    goto done;
  }
  {
    int32_t nValid = 0;
    for (int32_t i = 0; i < n; i++) {
      double lo = 1e99, hi = -1e99;
      for (int32_t v = 0; v < aCounts[i]; v++) {
        lo = fmin(lo, aaPolys[i][2 * v]);
        hi = fmax(hi, aaPolys[i][2 * v]);
      }
      if (sweep == 0 || sweep == 1 || sweep == 2) aCut[i] = lo < c && c < hi;
      if (sweep == 1) {
        hi = fmin(hi, fmin(c, xMax));
      } else if (sweep == 2) {
        lo = fmax(lo, c);
        hi = fmin(hi, xMax);
      } else if (sweep == 0) {
        hi = fmin(hi, xMax);
      }
      /* A range left empty by the clipping is not allowed; on sweep 0 as well, where a draw
         in it would otherwise leave the region. */
      if (hi < lo || aCounts[i] < 1) lo = hi = HG_POS_INVALID;
      else nValid++;
      aRanges[4 * i] = lo;
      aRanges[4 * i + 2] = hi;
    }
    if (nValid == 0) {
      write_fallback(pPosition);
      rc = 1;
      goto done;
    }
  }
  {
    /* X draw: against the bound from the side the sweep names, or against the left end. */
    double x = HG_POS_INVALID;
    int32_t iRange = 0;
    if (draw_near_point(sol_space_spread_x, c, aRanges, n, RANGE_X, &x, &iRange) != 0) {
      rc = 99;
      goto done;
    }

    /* Vertical segments through x. */
    double aLine[4] = {x, -HG_POS_SCAN_MARGIN, x, W + HG_POS_SCAN_MARGIN};
    int32_t iLowest = -1;
    for (int32_t i = 0; i < n; i++) {
      if (is_invalid(aRanges[4 * i]) || x < aRanges[4 * i] || x > aRanges[4 * i + 2]) continue;
      double *aInside = nullptr;
      int32_t nInside = 0;
      if (clip_segment_by_polygon(aaPolys[i], aCounts[i], aLine, CLIP_SEGMENT, &aInside,
                                  &nInside, nullptr, nullptr) != 0) {
        rc = 99;
        goto done;
      }
      for (int32_t j = 0; j < nInside && rc == 0; j++) {
        double *pSeg = &aInside[4 * j];
        if (pSeg[1] > pSeg[3]) {
          double t = pSeg[1];
          pSeg[1] = pSeg[3];
          pSeg[3] = t;
        }
        rc = scan_append(&scan, pSeg, i);
        if (rc == 0 && (iLowest < 0 || pSeg[1] <= scan.aSegs[4 * iLowest + 1]))
          iLowest = scan.count - 1;
      }
      ne_free(aInside);
      if (rc != 0) goto done;
    }
    if (scan.count == 0) {
      rc = 99;
      goto done;
    }

    /* Y draw by layer type. */
    double y = HG_POS_INVALID;
    int32_t iSeg = -1;
    double sy = sol_space_spread_y;
    if (layer_type == 1 && bPair) {
      /* Near the bottom of the lowest segment, outside the holes of its region. */
      const double *pSeg = &scan.aSegs[4 * iLowest];
      int32_t g = scan.aRegion[iLowest];
      double weight = exp_interval_weight(sy, pSeg[1], pSeg[3]);
      int32_t tries = 0;
      for (;;) {
        double u = rand_uniform_real(0.0, weight);
        y = exp_interval_inverse(sy, u, pSeg[1], pSeg[3], 1);
        bool bInHole = false;
        int32_t nHoles = aHoleNumbers != nullptr ? aHoleNumbers[g] : 0;
        for (int32_t h = 0; h < nHoles && !bInHole; h++)
          bInHole = point_in_polygon(x, y, aaaHoles[g][h], aaHoleCounts[g][h],
                                   HG_SPACE_HOLE_EXPONENT, nullptr) != 0;
        if (!bInHole) break;
        if (++tries >= HG_POS_HOLE_REDRAWS) {
          write_fallback(pPosition);
          rc = 1;
          goto done;
        }
      }
      iSeg = iLowest;
    } else {
      int32_t iDrawn = -1;
      if (layer_type == 0) {
        rc = draw_near_edges(sy, eB, W - eT, scan.aSegs, scan.count, RANGE_Y, &y, &iDrawn);
      } else if (layer_type == 1) {
        rc = draw_near_point(sol_space_spread_mid, W / 2.0, scan.aSegs, scan.count, RANGE_Y, &y,
                             &iDrawn);
      } else if (bPair) {
        rc = draw_near_edges(sy, eB, W / 2.0 - eT, scan.aSegs, scan.count, RANGE_Y, &y, &iDrawn);
      } else {
        /* Either half of a double layer: the upper one while the stencil stays within its
           length limit there, else the lower one. */
        y = -1.0;
        double r = x + eR;
        if (L2 == 0.0 || r < L2)
          rc = draw_near_edges(sy, W / 2.0, W - eT, scan.aSegs, scan.count, RANGE_Y, &y, &iDrawn);
        if (rc == 0 && (y == -1.0 || is_invalid(y)) && r < L1)
          rc = draw_near_edges(sy, eB, W / 2.0 - eT, scan.aSegs, scan.count, RANGE_Y, &y,
                               &iDrawn);
      }
      if (rc != 0) goto done;
      /* The segment that holds y names the region; merged or clipped ranges make the draw's
         own index count differently. */
      bool bFound = !(y == -1.0 || is_invalid(y));
      if (bFound) {
        for (int32_t j = 0; j < scan.count && iSeg < 0; j++)
          if (scan.aSegs[4 * j + 1] <= y && y <= scan.aSegs[4 * j + 3]) iSeg = j;
        if (iSeg < 0 && iDrawn >= 0 && iDrawn < scan.count) iSeg = iDrawn;
      }
      if (iSeg < 0) iSeg = iLowest; /* no allowed y: snap within the lowest segment's region */
    }

    /* Snap to the nearest vertex of the region, or of its part on the allowed side. */
    int32_t g = scan.aRegion[iSeg];
    double aBest[2] = {0.0, 0.0};
    rc = snap_to_region(aaPolys[g], aCounts[g], aCut[g], sweep, c, x, y, aBest);
    if (rc == 1) {
      write_fallback(pPosition);
    } else if (rc == 0) {
      pPosition[0] = aBest[0];
      pPosition[1] = aBest[1];
    }
  }
done:
  scan_free(&scan);
  ne_free(aRanges);
  ne_free(aCut);
  return rc;
}
