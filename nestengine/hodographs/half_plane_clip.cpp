/*
 * half_plane_clip.cpp: convex polygon and half-plane (see half_plane_clip.h).
 *
 * Every side test is made against the exact line through a and b. A convex polygon
 * crosses a line at most twice; the part right of the line is then the run of vertices between
 * the two crossings that starts on the right side, closed by the crossings themselves.
 */
#include "nestengine/hodographs/half_plane_clip.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/foundation/pass_number.h"

namespace {

/* Where the polygon's boundary meets the line: at most two crossings. */
typedef struct Crossings {
  double aPts[4];      /* the crossing points, in scanning order */
  int32_t aIndex[2];   /* a vertex index (a vertex crossing; n stands for vertex 0) or the
                          index of the edge whose interior is crossed */
  int32_t aVertex[2];  /* 1 when the crossing is a polygon vertex, 0 inside an edge */
  int32_t count;       /* crossings found */
  int32_t along_edge;  /* 1 when the line runs along edge aIndex[0] */
} Crossings;

void add_crossing(Crossings *pX, const double *pPoint, int32_t index, int32_t vertex) {
  pX->aPts[2 * pX->count] = pPoint[0];
  pX->aPts[2 * pX->count + 1] = pPoint[1];
  pX->aIndex[pX->count] = index;
  pX->aVertex[pX->count] = vertex;
  pX->count++;
}

int32_t cross_sign(const double *pLine, const double *pP) {
  double c = (pLine[2] - pLine[0]) * (pP[1] - pLine[1]) -
             (pLine[3] - pLine[1]) * (pP[0] - pLine[0]);
  return c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
}

/* The cross product of the line's direction with P - a: positive left of the line. */
double cross_value(const double *pLine, const double *pP) {
  return (pLine[2] - pLine[0]) * (pP[1] - pLine[1]) - (pLine[3] - pLine[1]) * (pP[0] - pLine[0]);
}

/* Scans the edges for the crossings with the line. Where an edge crosses is decided by the
   sides of its ends against the exact line a -> b, the same test that classifies the vertices
   afterwards, so the two can never disagree; the point inside an edge follows from the two
   cross products. */
void find_crossings(const double *aPts, int32_t n, const double *pLine, Crossings *pX) {
  memset(pX, 0, sizeof(*pX));
  for (int32_t i = 0; i < n && pX->count < 2; i++) {
    const double *pA = &aPts[2 * i];
    const double *pB = &aPts[2 * ((i + 1) % n)];
    double ca = cross_value(pLine, pA), cb = cross_value(pLine, pB);
    int32_t sa = ca > 0.0 ? 1 : (ca < 0.0 ? -1 : 0), sb = cb > 0.0 ? 1 : (cb < 0.0 ? -1 : 0);
    if (sa == sb && sa != 0) continue;
    if (sa == 0 && sb == 0) {
      /* The line runs along the edge. */
      pX->count = 0;
      add_crossing(pX, pA, i, 1);
      add_crossing(pX, pB, i + 1, 1);
      pX->along_edge = 1;
      return;
    }
    if (sa == 0) {
      /* The previous edge may have reported this vertex as its end already. */
      bool bKnown = false;
      for (int32_t k = 0; k < pX->count; k++) bKnown = bKnown || pX->aIndex[k] == i;
      if (!bKnown) add_crossing(pX, pA, i, 1);
    } else if (sb == 0) {
      /* The last edge ends at vertex 0, which the first edge may have reported. */
      if (!(pX->count > 0 && i == n - 1 && pX->aIndex[0] == 0)) add_crossing(pX, pB, i + 1, 1);
    } else {
      double t = ca / (ca - cb);
      double aPoint[2] = {pA[0] + t * (pB[0] - pA[0]), pA[1] + t * (pB[1] - pA[1])};
      add_crossing(pX, aPoint, i, 0);
    }
  }
}

/* Whether the polygon lies wholly left of the line with at least one vertex off it. */
bool polygon_left_of_line(const double *aPts, int32_t n, const double *pLine) {
  bool bLeft = false;
  for (int32_t i = 0; i < n; i++) {
    int32_t eSide = point_line_side(&aPts[2 * i], pLine);
    if (eSide == HG_SIDE_RIGHT) return false;
    bLeft = bLeft || eSide == HG_SIDE_LEFT;
  }
  return bLeft;
}

int32_t copy_points(const double *aPts, int32_t n, double **ppOut, int32_t *pOutCount) {
  *ppOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)n);
  if (!*ppOut) return 99;
  memcpy(*ppOut, aPts, sizeof(double) * 2 * (size_t)n);
  *pOutCount = n;
  return 0;
}

/* The line runs along an edge: the polygon lies right of it unless the first vertex beyond the
   edge (skipping further vertices on the line) lies left. */
bool polygon_right_of_edge_line(const double *aPts, int32_t n, const double *pLine,
                                int32_t end_index) {
  int32_t k = (end_index + 1) % n;
  for (int32_t nSeen = 0; nSeen < n && point_line_side(&aPts[2 * k], pLine) == HG_SIDE_ON;
       nSeen++) {
    k = (k + 1) % n;
  }
  return point_line_side(&aPts[2 * k], pLine) == HG_SIDE_RIGHT;
}

/* The run from crossing `from` forward to crossing `to`: the vertices from index[from] + 1 up
   to index[to] (linear indices, wrapping by `wrap` n; the vertex at index[to] itself only when
   `to` lies inside an edge). 1 when the crossings leave no room for such a run, 99 when
   memory is short. */
int32_t copy_run(const double *aPts, int32_t n, const Crossings *pX, int32_t from, int32_t to,
                 int32_t wrap, double **ppOut, int32_t *pOutCount) {
  int32_t first = pX->aIndex[from] + 1;
  int32_t last = pX->aIndex[to] + wrap - (pX->aVertex[to] ? 1 : 0);
  int32_t nVertices = last - first + 1;
  if (nVertices < 0) return 1;
  double *aOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nVertices + 2));
  if (!aOut) return 99;
  aOut[0] = pX->aPts[2 * from];
  aOut[1] = pX->aPts[2 * from + 1];
  for (int32_t k = 0; k < nVertices; k++) {
    int32_t v = (first + k) % n;
    aOut[2 * (k + 1)] = aPts[2 * v];
    aOut[2 * (k + 1) + 1] = aPts[2 * v + 1];
  }
  aOut[2 * (nVertices + 1)] = pX->aPts[2 * to];
  aOut[2 * (nVertices + 1) + 1] = pX->aPts[2 * to + 1];
  *ppOut = aOut;
  *pOutCount = nVertices + 2;
  return 0;
}

}  // namespace

int32_t point_line_side(const double *pP, const double *pSeg) {
  int32_t sign = cross_sign(pSeg, pP);
  return sign > 0 ? HG_SIDE_LEFT : (sign < 0 ? HG_SIDE_RIGHT : HG_SIDE_ON);
}

int32_t convex_polygon_schnitt_mit_halbebene(const double *aPts, int32_t n, double ax, double ay,
                                             double bx, double by, double L, double **ppOut,
                                             int32_t *pOutCount) {
  NEST_COUNT_CALL();
  *ppOut = nullptr;
  *pOutCount = 0;
  if (ax == bx && ay == by) return 99;
  if (!isfinite(ax) || !isfinite(ay) || !isfinite(bx) || !isfinite(by)) return 99;
  if (n < 1) return 0;
  if (!points_are_finite(aPts, n)) return 99;
  /* The sides are taken against the exact line through a and b: a line extended to a long
     segment first would move by its rounding, enough to put a vertex on the line on either
     side of it. L, the length such an extension needed, no longer matters. */
  (void)L;
  const double aLine[4] = {ax, ay, bx, by};

  Crossings x;
  find_crossings(aPts, n, aLine, &x);
  if (x.count == 2) {
    /* A line through a vertex, or past it within rounding, can report it twice: the second
       report goes. Only the count drops, so the first crossing's index and flag stay valid. */
    remove_duplicate_points(x.aPts, nullptr, &x.count, HG_CLIP_DUPLICATE_EXPONENT, nullptr);
  }

  int32_t rc = 0;
  if (x.count == 0) {
    if (!polygon_left_of_line(aPts, n, aLine)) rc = copy_points(aPts, n, ppOut, pOutCount);
  } else if (x.count == 1) {
    rc = polygon_left_of_line(aPts, n, aLine) ? copy_points(x.aPts, 1, ppOut, pOutCount)
                                              : copy_points(aPts, n, ppOut, pOutCount);
  } else if (x.along_edge) {
    rc = polygon_right_of_edge_line(aPts, n, aLine, x.aIndex[1])
             ? copy_points(aPts, n, ppOut, pOutCount)
             : copy_points(x.aPts, 2, ppOut, pOutCount);
  } else {
    bool bForward = point_line_side(&aPts[2 * ((x.aIndex[0] + 1) % n)], aLine) == HG_SIDE_RIGHT;
    rc = bForward ? copy_run(aPts, n, &x, 0, 1, 0, ppOut, pOutCount)
                  : copy_run(aPts, n, &x, 1, 0, n, ppOut, pOutCount);
    if (rc == 1) {
      rc = 99;
      append_error_entry("convex_polygon_schnitt_mit_halbebene", dl, nCallCount,
                         "Interner Fehler1");
    }
  }
  if (rc != 0) {
    ne_free(*ppOut);
    *ppOut = nullptr;
    *pOutCount = 0;
  }
  return rc;
}
