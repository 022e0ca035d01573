/*
 * segment_clip.cpp: segment clipping and directional gaps (see segment_clip.h).
 *
 * Leaves the edge test to segments.cpp, the inside test to polygon_inside.cpp and the turns to
 * polygon_transform.cpp.
 */
#include "nestengine/foundation/segment_clip.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* An output array of pieces being filled. */
typedef struct PieceList {
  double *aPieces;   /* four doubles per piece; null when not requested */
  int32_t count;     /* pieces so far */
} PieceList;

void add_piece(PieceList *pList, const double *pFrom, const double *pTo) {
  if (!pList->aPieces) return;
  double *p = pList->aPieces + 4 * pList->count++;
  p[0] = pFrom[0];
  p[1] = pFrom[1];
  p[2] = pTo[0];
  p[3] = pTo[1];
}

/* Hands a list to the caller, shrunk to its count, or released when empty. */
void hand_out(PieceList *pList, double **ppOut, int32_t *pCount) {
  if (!ppOut) return;
  if (pList->count == 0) {
    ne_free(pList->aPieces);
    *ppOut = nullptr;
  } else {
    double *p = (double *)ne_realloc(pList->aPieces, sizeof(double) * 4 * (size_t)pList->count);
    *ppOut = p ? p : pList->aPieces;  /* a failed shrink keeps the larger block */
  }
  *pCount = pList->count;
}

bool same_point(const double *pA, const double *pB) {
  return fabs(pA[0] - pB[0]) < NEST_TOL_SPIKE && fabs(pA[1] - pB[1]) < NEST_TOL_SPIKE;
}

/* Vertex V (neighbours pPrev, pNext) where the outline meets the line Q1Q2: true when the outline
   only touches the line there (both neighbours strictly on one side). */
bool touches_line(const double *pPrev, const double *pNext, const double *pQ1, const double *pQ2) {
  int32_t iPrev = 4, iNext = 4;
  point_side_of_line(pQ1, pQ2, pPrev, 9, &iPrev);
  point_side_of_line(pQ1, pQ2, pNext, 9, &iNext);
  return iPrev == iNext && iPrev != 4;
}

/* Collects the crossings of the outline with the line (mode 1) or near the segment (mode 2)
   into aX; returns their number. */
int32_t collect_crossings(const double *aPts, int32_t n, const double *pQ1, const double *pQ2,
                          int32_t mode, double *aX) {
  int32_t nX = 0;
  bool bTouchAtVertex0 = false;  /* edge 0 found the outline touching the line at vertex 0 */
  double aVertex0X[2] = {0.0, 0.0};
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i, *pB = aPts + 2 * ((i + 1) % n);
    if (mode == CLIP_SEGMENT &&
        (fmax(pA[0], pB[0]) < fmin(pQ1[0], pQ2[0]) - NEST_CLIP_MARGIN ||
         fmin(pA[0], pB[0]) > fmax(pQ1[0], pQ2[0]) + NEST_CLIP_MARGIN ||
         fmax(pA[1], pB[1]) < fmin(pQ1[1], pQ2[1]) - NEST_CLIP_MARGIN ||
         fmin(pA[1], pB[1]) > fmax(pQ1[1], pQ2[1]) + NEST_CLIP_MARGIN))
      continue;
    double x[2];
    int32_t iHit = 0;
    segment_intersection(pA[0], pA[1], pB[0], pB[1], pQ1[0], pQ1[1], pQ2[0], pQ2[1], x, &iHit,
                         nullptr, 9, 9);
    if (iHit == 2) {
      aX[2 * nX] = x[0];
      aX[2 * nX + 1] = x[1];
      nX++;
    } else if (iHit == 0) {
      /* The line crosses the edge beyond the segment's ends: the line mode needs it. */
      int32_t iWhere = 0;
      if (wo_liegt_p_bzgl_p1p2_auf_g(x[0], x[1], pA[0], pA[1], pB[0], pB[1], &iWhere) == 0 &&
          iWhere == 1) {
        aX[2 * nX] = x[0];
        aX[2 * nX + 1] = x[1];
        nX++;
      }
    } else if (iHit == 3) {
      int32_t iOn = 0;
      point_on_segment(pA, pB, pQ1, &iOn, 9);
      if (iOn == 1 || iOn == 2) {
        aX[2 * nX] = pB[0];
        aX[2 * nX + 1] = pB[1];
        nX++;
      }
    } else if (same_point(x, pB)) {
      aX[2 * nX] = x[0];
      aX[2 * nX + 1] = x[1];
      nX++;
    } else if (same_point(x, pA)) {
      /* The previous edge entered this vertex already; a touch counts it a second time. Vertex
         0 is met here before edge n - 1 enters it, so its second entry waits for the end. */
      const double *pPrev = aPts + 2 * ((i + n - 1) % n);
      if (!touches_line(pPrev, pB, pQ1, pQ2)) continue;
      if (i == 0) {
        bTouchAtVertex0 = true;
        aVertex0X[0] = x[0];
        aVertex0X[1] = x[1];
      } else if (nX > 0 && same_point(x, aX + 2 * (nX - 1))) {
        aX[2 * nX] = x[0];
        aX[2 * nX + 1] = x[1];
        nX++;
      }
    }
  }
  if (bTouchAtVertex0 && nX > 0 && same_point(aVertex0X, aX + 2 * (nX - 1))) {
    aX[2 * nX] = aVertex0X[0];
    aX[2 * nX + 1] = aVertex0X[1];
    nX++;
  }
  return nX;
}

/* Side of the first piece (Q1, x(k)) when Q1 lies on the outline: the side of a point strictly
   inside that piece; when the piece has no length, the opposite of the side of the next one. */
bool first_piece_inside_from_boundary(const double *aPts, int32_t n, const double *pQ1,
                                      const double *pQ2, const double *aX, int32_t k, int32_t m) {
  const double *pFirst = aX + 2 * k;
  if (fabs(pFirst[0] - pQ1[0]) >= NEST_TOL_COORD || fabs(pFirst[1] - pQ1[1]) >= NEST_TOL_COORD)
    return point_in_polygon((pQ1[0] + pFirst[0]) / 2.0, (pQ1[1] + pFirst[1]) / 2.0, aPts, n, 6,
                            nullptr) != 0;
  const double *pNext = k < m ? aX + 2 * (k + 1) : pQ2;
  return point_in_polygon((pFirst[0] + pNext[0]) / 2.0, (pFirst[1] + pNext[1]) / 2.0, aPts, n, 6,
                          nullptr) == 0;
}

/* x of segment B at height y (B not horizontal within 1e-6 unless its x range is one value). */
double segment_x_at_height(const double *pB1, const double *pB2, double y) {
  double minx = fmin(pB1[0], pB2[0]), maxx = fmax(pB1[0], pB2[0]);
  if (fabs(pB1[0] - pB2[0]) < NEST_TOL_COORD) return (minx + maxx) / 2.0;
  double beta = angle_to_point(pB1[0], pB1[1], pB2[0], pB2[1]);
  if (beta > NEST_PI) beta -= NEST_PI;
  double offset = 0.0;
  if (!(fabs(beta) < NEST_TOL_ANGLE_ZERO || fabs(beta - NEST_PI) < NEST_TOL_ANGLE_ZERO))
    offset = (y - fmin(pB1[1], pB2[1])) / tan(beta);
  return offset + (beta >= NEST_HALF_PI ? maxx : minx);
}

}  // namespace

int32_t clip_segment_by_polygon(const double *aPts, int32_t n, const double *aSeg, int32_t mode,
                                double **ppInside, int32_t *pInsideCount, double **ppOutside,
                                int32_t *pOutsideCount) {
  NEST_COUNT_CALL();
  const double *pQ1 = aSeg, *pQ2 = aSeg + 2;
  if (ppInside) *ppInside = nullptr;
  if (pInsideCount) *pInsideCount = 0;
  if (ppOutside) *ppOutside = nullptr;
  if (pOutsideCount) *pOutsideCount = 0;
  /* Room for one crossing per edge, one more for a second entry of vertex 0, and the two
     zero-length end pieces of the line mode. */
  size_t nRoom = (size_t)(n > 0 ? n : 0) + 3;
  PieceList in = {nullptr, 0}, out = {nullptr, 0};
  double *aX = (double *)ne_malloc(sizeof(double) * 2 * nRoom);
  if (ppInside) in.aPieces = (double *)ne_malloc(sizeof(double) * 4 * nRoom);
  if (ppOutside) out.aPieces = (double *)ne_malloc(sizeof(double) * 4 * nRoom);
  if (!aX || (ppInside && !in.aPieces) || (ppOutside && !out.aPieces)) {
    ne_free(aX);
    ne_free(in.aPieces);
    ne_free(out.aPieces);
    return 99;
  }

  int32_t nX = collect_crossings(aPts, n, pQ1, pQ2, mode, aX);
  if (fabs(pQ1[0] - pQ2[0]) <= fabs(pQ1[1] - pQ2[1]))
    qsort(aX, (size_t)nX, 2 * sizeof(double),
          pQ2[1] > pQ1[1] ? compare_points_y_asc : compare_points_y_desc);
  else
    qsort(aX, (size_t)nX, 2 * sizeof(double),
          pQ2[0] > pQ1[0] ? compare_points_x_asc : compare_points_x_desc);

  /* The crossings between Q1 and Q2 (segment mode). */
  int32_t k = -1, m = -1;
  if (mode != CLIP_LINE) {
    for (int32_t j = 0; j < nX; j++) {
      int32_t iWhere = 0;
      if (wo_liegt_p_bzgl_p1p2_auf_g(aX[2 * j], aX[2 * j + 1], pQ1[0], pQ1[1], pQ2[0], pQ2[1],
                                     &iWhere) != 0 ||
          iWhere != 1)
        continue;
      if (k < 0) k = j;
      m = j;
    }
  }

  if (nX == 0 || (mode != CLIP_LINE && k < 0)) {
    /* No crossing between Q1 and Q2: the segment lies on one side. When Q1 is on the outline
       its own test says nothing about that side (it always tests inside), so the middle of the
       segment is asked instead. */
    int32_t bOnOutline = 1;
    bool bInside = point_in_polygon(pQ1[0], pQ1[1], aPts, n, 6, &bOnOutline) != 0;
    if (bInside && bOnOutline == 0)
      bInside = point_in_polygon((pQ1[0] + pQ2[0]) / 2.0, (pQ1[1] + pQ2[1]) / 2.0, aPts, n, 6,
                                 nullptr) != 0;
    add_piece(bInside ? &in : &out, pQ1, pQ2);
  } else if (mode == CLIP_LINE) {
    add_piece(&out, aX, aX);
    for (int32_t j = 0; j + 1 < nX; j++)
      add_piece(j % 2 == 0 ? &in : &out, aX + 2 * j, aX + 2 * (j + 1));
    add_piece(&out, aX + 2 * (nX - 1), aX + 2 * (nX - 1));
  } else {
    int32_t bOnOutline = 1;
    bool bInside = point_in_polygon(pQ1[0], pQ1[1], aPts, n, 6, &bOnOutline) != 0;
    if (bInside && bOnOutline == 0)
      bInside = first_piece_inside_from_boundary(aPts, n, pQ1, pQ2, aX, k, m);
    add_piece(bInside ? &in : &out, pQ1, aX + 2 * k);
    for (int32_t j = k; j < m; j++) {
      bInside = !bInside;
      add_piece(bInside ? &in : &out, aX + 2 * j, aX + 2 * (j + 1));
    }
    bInside = !bInside;
    add_piece(bInside ? &in : &out, aX + 2 * m, pQ2);
  }
  ne_free(aX);
  hand_out(&in, ppInside, pInsideCount);
  hand_out(&out, ppOutside, pOutsideCount);
  return 0;
}

int32_t segment_gap_along_direction(const double *aSegA, const double *aSegB, double angle,
                                    int32_t mode, double *pGap, double *pPoint) {
  NEST_COUNT_CALL();
  /* Turned so that the direction is +x. */
  double a[4] = {aSegA[0], aSegA[1], aSegA[2], aSegA[3]};
  double b[4] = {aSegB[0], aSegB[1], aSegB[2], aSegB[3]};
  rotate_polygon_about(a, 2, 0.0, 0.0, angle, 0);
  rotate_polygon_about(b, 2, 0.0, 0.0, angle, 0);
  double start = mode == 0 ? NEST_INFINITY : -NEST_INFINITY;
  *pGap = start;
  pPoint[0] = start;
  pPoint[1] = start;
  for (int32_t pass = 0; pass < 2; pass++) {
    /* Pass 0: the ends of A against B; pass 1: the ends of B against A. */
    const double *pEnds = pass == 0 ? a : b, *pOther = pass == 0 ? b : a;
    double ylo = fmin(pOther[1], pOther[3]) - NEST_TOL_COORD;
    double yhi = fmax(pOther[1], pOther[3]) + NEST_TOL_COORD;
    for (int32_t e = 0; e < 2; e++) {
      const double *pE = pEnds + 2 * e;
      if (pE[1] < ylo || pE[1] > yhi) continue;
      double x = segment_x_at_height(pOther, pOther + 2, pE[1]);
      double gap = pass == 0 ? x - pE[0] : pE[0] - x;
      bool bTake = (mode == 0 && gap < *pGap) || (mode == 2 && gap > *pGap);
      if (!bTake) continue;
      *pGap = gap;
      pPoint[0] = pass == 0 ? x : pE[0];
      pPoint[1] = pE[1];
    }
  }
  if (-NEST_NO_LIMIT < *pGap && *pGap < NEST_NO_LIMIT) rotate_polygon_about(pPoint, 1, 0.0, 0.0, angle, 1);
  return 0;
}
