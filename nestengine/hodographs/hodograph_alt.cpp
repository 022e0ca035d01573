/*
 * hodograph_alt.cpp: the hodograph by convex pieces and the inner fit (see hodograph_alt.h).
 *
 * HOW IT WORKS
 *   1. Each polygon is moved so that its box starts at the origin (unless it is placed or its
 *      caller's decomposition says how it was moved), which keeps the pair merges and the union
 *      near the origin, and cut into convex pieces.
 *   2. Every pair of pieces gives a convex pair hodograph by an edge merge in O(nA + nB).
 *   3. The pair hodographs go to vullc as outer contours of slots of their own, and come back
 *      united: the largest contour is the hodograph's outer boundary, the holes of the union
 *      are the free regions it encloses. (Passing them as holes of one huge rectangle, so that
 *      the regions they enclose come back as polygons of their own, loses some of those
 *      regions in vullc's hole bookkeeping; the union of outer contours does not.)
 *   4. The result is moved back by the shifts of step 1 and by the reference point.
 *
 *   In the inner fit the frame around A plays A's part; the outer boundary of its hodograph is
 *   of no interest, and the enclosed regions are the positions that keep B inside A.
 */
#include "nestengine/hodographs/hodograph_alt.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/hodographs/convex_decomposition.h"
#include "nestengine/hodographs/polygon_set_union.h"

namespace {

const char *const zAltName = "two_polygons_hodograph_alt";

/* A turn within this share of the product of the two edges' lengths is straight. */
const double kStraightTurn = 1e-12;

/* The inner fit's frame lies this far outside A's box on every side. */
const double kInnerFitMargin = 2.0;

/* The convex pieces of one polygon; owned pieces are released with the set. */
typedef struct PieceSet {
  double **aaPieces;   /* count point arrays */
  int32_t *aCounts;    /* their vertex counts */
  int32_t count;       /* pieces */
  int32_t owned;       /* 1: the arrays are ours; 0: they belong to the caller's record */
} PieceSet;

void piece_set_free(PieceSet *pSet) {
  if (pSet->owned) {
    for (int32_t i = 0; i < pSet->count; i++) ne_free(pSet->aaPieces[i]);
    ne_free(pSet->aaPieces);
    ne_free(pSet->aCounts);
  }
  memset(pSet, 0, sizeof(*pSet));
}

double *copy_points(const double *aPts, int32_t n) {
  double *aCopy = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(n > 0 ? n : 1));
  if (aCopy && n > 0) memcpy(aCopy, aPts, sizeof(double) * 2 * (size_t)n);
  return aCopy;
}

/* One piece, owned: a copy of n points. 99 when memory is short. */
int32_t piece_set_single(PieceSet *pSet, const double *aPts, int32_t n, double dx, double dy) {
  pSet->aaPieces = (double **)ne_malloc(sizeof(double *));
  pSet->aCounts = (int32_t *)ne_malloc(sizeof(int32_t));
  double *aCopy = copy_points(aPts, n);
  pSet->owned = 1;
  if (!pSet->aaPieces || !pSet->aCounts || !aCopy) {
    ne_free(aCopy);
    piece_set_free(pSet);
    return 99;
  }
  translate_polygon(aCopy, n, dx, dy);
  pSet->aaPieces[0] = aCopy;
  pSet->aCounts[0] = n;
  pSet->count = 1;
  return 0;
}

/* Twice the signed turn at b on the way a -> b -> c: negative for a clockwise (convex) turn. */
double turn_at(const double *pA, const double *pB, const double *pC) {
  return (pB[0] - pA[0]) * (pC[1] - pB[1]) - (pB[1] - pA[1]) * (pC[0] - pB[0]);
}

/* The n points with their straight vertices dropped, when every other turn is convex: a new
   array of *pnOut points, else null. */
double *convex_without_straight(const double *aPts, int32_t n, int32_t *pnOut) {
  double *aOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)n);
  if (!aOut) return nullptr;
  int32_t m = 0;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = &aPts[2 * ((i + n - 1) % n)], *pB = &aPts[2 * i],
                 *pC = &aPts[2 * ((i + 1) % n)];
    double t = turn_at(pA, pB, pC);
    double scale = (fabs(pB[0] - pA[0]) + fabs(pB[1] - pA[1])) *
                   (fabs(pC[0] - pB[0]) + fabs(pC[1] - pB[1]));
    if (t > kStraightTurn * scale) {
      ne_free(aOut);
      return nullptr;
    }
    if (t >= -kStraightTurn * scale) continue;  /* straight: dropped */
    aOut[2 * m] = pB[0];
    aOut[2 * m + 1] = pB[1];
    m++;
  }
  if (m < 3) {
    ne_free(aOut);
    return nullptr;
  }
  *pnOut = m;
  return aOut;
}

/* The cuts of a convex decomposition are not all needed: two pieces that share a cut and
   whose union is convex become one. Fewer pieces mean quadratically fewer pair hodographs to
   unite. The pieces share the cut's end points exactly (both copy the polygon's vertices).
   Short memory only stops the merging. */
void merge_convex_neighbours(PieceSet *pSet) {
  for (bool bMerged = true; bMerged;) {
    bMerged = false;
    for (int32_t p = 0; p < pSet->count && !bMerged; p++) {
      for (int32_t q = p + 1; q < pSet->count && !bMerged; q++) {
        const double *aP = pSet->aaPieces[p], *aQ = pSet->aaPieces[q];
        int32_t nP = pSet->aCounts[p], nQ = pSet->aCounts[q];
        for (int32_t i = 0; i < nP && !bMerged; i++) {
          const double *pU = &aP[2 * i], *pV = &aP[2 * ((i + 1) % nP)];
          for (int32_t j = 0; j < nQ && !bMerged; j++) {
            const double *pS = &aQ[2 * j], *pT = &aQ[2 * ((j + 1) % nQ)];
            if (!(pS[0] == pV[0] && pS[1] == pV[1] && pT[0] == pU[0] && pT[1] == pU[1]))
              continue;
            /* P from the cut's end round to its start, then Q on to the cut's end. */
            double *aJoin = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nP + nQ));
            if (!aJoin) return;
            int32_t m = 0;
            for (int32_t k = 1; k <= nP; k++) {
              int32_t v = (i + k) % nP;
              aJoin[2 * m] = aP[2 * v];
              aJoin[2 * m + 1] = aP[2 * v + 1];
              m++;
            }
            for (int32_t k = 2; k < nQ; k++) {
              int32_t v = (j + k) % nQ;
              aJoin[2 * m] = aQ[2 * v];
              aJoin[2 * m + 1] = aQ[2 * v + 1];
              m++;
            }
            int32_t nConvex = 0;
            double *aConvex = convex_without_straight(aJoin, m, &nConvex);
            ne_free(aJoin);
            if (!aConvex) continue;
            ne_free(pSet->aaPieces[p]);
            ne_free(pSet->aaPieces[q]);
            pSet->aaPieces[p] = aConvex;
            pSet->aCounts[p] = nConvex;
            pSet->aaPieces[q] = pSet->aaPieces[pSet->count - 1];
            pSet->aCounts[q] = pSet->aCounts[pSet->count - 1];
            pSet->count--;
            bMerged = true;
          }
        }
      }
    }
  }
}

/* Steps 3 and 4 for one polygon: shift it and cut it into convex pieces. In the inner fit the
   frame is passed as aPts with no record and no angles. 99 on failure. */
int32_t polygon_pieces(const double *aPts, int32_t n, int32_t convex, int32_t placed,
                       const double *aAngles, const ConvexPiecesRec *pRecord, PieceSet *pSet,
                       double *pDx, double *pDy) {
  memset(pSet, 0, sizeof(*pSet));
  *pDx = 0.0;
  *pDy = 0.0;
  if (pRecord) {
    *pDx = pRecord->dx;
    *pDy = pRecord->dy;
    if (convex) {
      if (pRecord->count > 0) return piece_set_single(pSet, pRecord->pieces[0], pRecord->counts[0], 0.0, 0.0);
      return piece_set_single(pSet, aPts, n, *pDx, *pDy);
    }
    pSet->aaPieces = pRecord->pieces;
    pSet->aCounts = pRecord->counts;
    pSet->count = pRecord->count;
    pSet->owned = 0;
    return pSet->count > 0 ? 0 : 99;
  }
  double *aShifted = nullptr;
  const double *aWork = aPts;
  if (!placed) {
    aShifted = copy_points(aPts, n);
    if (!aShifted) return 99;
    shift_to_origin(aShifted, n, pDx, pDy);
    aWork = aShifted;
  }
  int32_t rc;
  if (convex) {
    rc = piece_set_single(pSet, aWork, n, 0.0, 0.0);
  } else {
    double *aOwnAngles = nullptr;
    rc = 0;
    if (!aAngles) {
      /* A wrongly oriented or self-crossing outline has no decomposition: inner_angles
         reports it and the cut below would fail on it anyway. */
      if (compute_inner_angles(aWork, n, &aOwnAngles, nullptr) != 0) rc = 99;
      aAngles = aOwnAngles;
    }
    if (rc == 0) {
      pSet->owned = 1;
      rc = decompose_concave_to_convex(aWork, n, aAngles, &pSet->aaPieces, &pSet->count,
                                       &pSet->aCounts, nullptr, nullptr) == 0 ? 0 : 99;
      if (rc != 0) memset(pSet, 0, sizeof(*pSet));
      if (rc == 0) merge_convex_neighbours(pSet);
    }
    ne_free(aOwnAngles);
  }
  ne_free(aShifted);
  return rc;
}

/* The frame of the inner fit: A's box enlarged by the margin, with A cut out along a slit at
   the height of A's leftmost vertex. New array of *pnFrame points, or null. */
double *inner_fit_frame(const double *aA, int32_t nA, int32_t *pnFrame) {
  int32_t aExt[4];
  polygon_extreme_vertices(aA, nA, aExt);
  int32_t m = aExt[EXTREME_MIN_X];
  double minX = aA[2 * aExt[EXTREME_MIN_X]], maxX = aA[2 * aExt[EXTREME_MAX_X]];
  double maxY = aA[2 * aExt[EXTREME_MAX_Y] + 1], minY = aA[2 * aExt[EXTREME_MIN_Y] + 1];
  double ym = aA[2 * m + 1], d = kInnerFitMargin;
  double *aP = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nA + 7));
  if (!aP) return nullptr;
  int32_t k = 0;
  auto put = [&](double x, double y) {
    aP[2 * k] = x;
    aP[2 * k + 1] = y;
    k++;
  };
  put(minX - d, minY - d);
  put(minX - d, ym);
  for (int32_t t = 0; t < nA; t++) {  /* m, m - 1, ..., m + 1: A backwards from m */
    int32_t v = ((m - t) % nA + nA) % nA;
    put(aA[2 * v], aA[2 * v + 1]);
  }
  put(aA[2 * m], aA[2 * m + 1]);
  put(minX - d, ym);
  put(minX - d, maxY + d);
  put(maxX + d, maxY + d);
  put(maxX + d, minY - d);
  remove_straight_vertices(aP, nullptr, &k, 6, 6);
  *pnFrame = k;
  return aP;
}

void free_contours(double **aaPts, int32_t n) {
  if (!aaPts) return;
  for (int32_t i = 0; i < n; i++) ne_free(aaPts[i]);
  ne_free(aaPts);
}

}  // namespace

int32_t shift_to_origin(double *aPts, int32_t n, double *pDx, double *pDy) {
  double minX = 1e99, minY = 1e99;
  for (int32_t i = 0; i < n; i++) {
    if (aPts[2 * i] < minX) minX = aPts[2 * i];
    if (aPts[2 * i + 1] < minY) minY = aPts[2 * i + 1];
  }
  if (n > 0) translate_polygon(aPts, n, -minX, -minY);
  if (pDx) *pDx = n > 0 ? -minX : 0.0;
  if (pDy) *pDy = n > 0 ? -minY : 0.0;
  return 0;
}

int32_t convex_pair_hodograph(const double *aA, int32_t nA, const void *pUnusedA,
                              const double *aB, int32_t nB, const void *pUnusedB, double **ppOut,
                              int32_t *pnOut, const void *pUnused) {
  (void)pUnusedA;
  (void)pUnusedB;
  (void)pUnused;
  *ppOut = nullptr;
  *pnOut = 0;
  if (nA < 1 || nB < 1) return 1;
  int32_t cap = nA + nB + 4;
  double *aOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)cap);
  if (!aOut) return 1;
#define AX(i) aA[2 * (((i) % nA + nA) % nA)]
#define AY(i) aA[2 * (((i) % nA + nA) % nA) + 1]
#define BX(j) aB[2 * (((j) % nB + nB) % nB)]
#define BY(j) aB[2 * (((j) % nB + nB) % nB) + 1]
  /* Start where A's first edge starts on the sum: B's vertex deepest on the inner side of that
     edge (the smallest cross product) is the one whose reflection is outermost. */
  double ex = AX(1) - AX(0), ey = AY(1) - AY(0), best = 1e99;
  int32_t jStart = 0;
  for (int32_t j = 0; j < nB; j++) {
    double c = ex * (BY(j) - AY(0)) - ey * (BX(j) - AX(0));
    if (c < best) {
      best = c;
      jStart = j;
    }
  }
  aOut[0] = AX(0) - BX(jStart);
  aOut[1] = AY(0) - BY(jStart);
  int32_t i = 0, j = jStart, count = 0;
  for (;;) {
    count++;
    if (count >= cap) break;
    double bx = BX(j + 1) - BX(j), by = BY(j + 1) - BY(j);
    double c0 = bx * (AY(i) - BY(j)) - by * (AX(i) - BX(j));
    double c1 = bx * (AY(i + 1) - BY(j)) - by * (AX(i + 1) - BX(j));
    double x, y;
    if (c0 == c1) {  /* parallel edges are taken in one step: no doubled vertex */
      i++;
      j++;
      x = AX(i) - BX(j);
      y = AY(i) - BY(j);
    } else if (c0 > c1) {
      x = AX(i + 1) - BX(j);
      y = AY(i + 1) - BY(j);
      i++;
    } else {
      x = AX(i) - BX(j + 1);
      y = AY(i) - BY(j + 1);
      j++;
    }
    i %= nA;
    j %= nB;
    aOut[2 * count] = x;
    aOut[2 * count + 1] = y;
    if (x == aOut[0] && y == aOut[1]) {
      *ppOut = aOut;
      *pnOut = count;
      return 0;
    }
    if (x == aOut[2] && y == aOut[3] && count != 1) {
      /* The start lay inside an edge of the sum: the cycle closes at vertex 1 instead. */
      aOut[0] = aOut[2 * (count - 1)];
      aOut[1] = aOut[2 * (count - 1) + 1];
      *ppOut = aOut;
      *pnOut = count - 1;
      return 0;
    }
  }
#undef AX
#undef AY
#undef BX
#undef BY
  ne_free(aOut);
  return 1;
}

int32_t two_polygons_hodograph_alt(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                                   const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                                   double areaA, const double *aB, int32_t nB, int32_t convexB,
                                   int32_t placedB, const double *aAnglesB,
                                   const ConvexPiecesRec *pPiecesB, double areaB,
                                   const double *pRef, double ***paaPolys, int32_t **paCounts,
                                   double ***paaAngles, double **paAreas, int32_t *pnPolys,
                                   int32_t mode) {
  NEST_COUNT_CALL();
  *paaPolys = nullptr;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  if (paAreas) *paAreas = nullptr;
  *pnPolys = 0;
  if (!aA || !aB || nA < 3 || nB < 3) return 99;
  const int32_t innerFit = mode == HODOGRAPH_MODE_INNER_FIT;

  /* The inner fit: the frame takes A's place. */
  double *aFrame = nullptr;
  int32_t nFrame = 0;
  if (innerFit) {
    if (!(areaA > 0.0)) polygon_signed_area(aA, nA, &areaA);
    if (!(areaB > 0.0)) polygon_signed_area(aB, nB, &areaB);
    if (areaB >= areaA) return 0;
    aFrame = inner_fit_frame(aA, nA, &nFrame);
    if (!aFrame) return 99;
    aA = aFrame;
    nA = nFrame;
    convexA = 0;
    aAnglesA = nullptr;
    pPiecesA = nullptr;
  }

  PieceSet piecesA, piecesB;
  double dxA = 0, dyA = 0, dxB = 0, dyB = 0;
  int32_t rc = polygon_pieces(aA, nA, convexA, placedA, aAnglesA, pPiecesA, &piecesA, &dxA, &dyA);
  if (rc == 0) {
    rc = polygon_pieces(aB, nB, convexB, placedB, aAnglesB, pPiecesB, &piecesB, &dxB, &dyB);
    if (rc != 0) piece_set_free(&piecesA);
  }
  ne_free(aFrame);
  if (rc != 0) return 99;

  /* Pair hodographs, A's pieces in the outer loop. */
  int32_t K = piecesA.count * piecesB.count;
  double **aaPairs = (double **)ne_calloc((size_t)K, sizeof(double *));
  int32_t *aPairCounts = (int32_t *)ne_calloc((size_t)K, sizeof(int32_t));
  rc = (aaPairs && aPairCounts) ? 0 : 99;
  for (int32_t i = 0; i < piecesA.count && rc == 0; i++) {
    for (int32_t j = 0; j < piecesB.count && rc == 0; j++) {
      int32_t k = i * piecesB.count + j;
      if (convex_pair_hodograph(piecesA.aaPieces[i], piecesA.aCounts[i], nullptr,
                                piecesB.aaPieces[j], piecesB.aCounts[j], nullptr, &aaPairs[k],
                                &aPairCounts[k], nullptr) != 0)
        rc = 99;
    }
  }
  piece_set_free(&piecesA);
  piece_set_free(&piecesB);
  if (rc != 0) {
    free_contours(aaPairs, K);
    ne_free(aPairCounts);
    return 99;
  }

  /* The contours of the result, and their areas. */
  double **aaOut = nullptr;
  int32_t *aOutCounts = nullptr;
  double *aOutAreas = nullptr;
  int32_t nOut = 0;
  if (K == 1) {
    aaOut = aaPairs;
    aOutCounts = aPairCounts;
    aaPairs = nullptr;
    aPairCounts = nullptr;
    nOut = 1;
    aOutAreas = (double *)ne_malloc(sizeof(double));
    if (!aOutAreas) rc = 99;
    else polygon_signed_area(aaOut[0], aOutCounts[0], &aOutAreas[0]);
    if (innerFit && rc == 0) nOut = 0;  /* one pair hodograph encloses nothing */
  } else {
    /* Every pair hodograph is the outer contour of a slot of its own; vullc unites them into
       the hodograph's outer boundary with the free regions it encloses as its holes. */
    int32_t rcUnion = 0;
    double **aaRes = nullptr, ***aaaResHoles = nullptr;
    int32_t *aResCounts = nullptr, nRes = 0, **aaResHoleCounts = nullptr,
            *aResHoleNumbers = nullptr;
    rcUnion = vullc((const double *const *)aaPairs, nullptr, 0, nullptr, aPairCounts, K, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &aaRes, nullptr,
                    nullptr, nullptr, &aResCounts, &nRes, &aaaResHoles, nullptr, nullptr,
                    nullptr, &aaResHoleCounts, &aResHoleNumbers, nullptr, nullptr, nullptr, 0, 1,
                    -1.0);
    if (rcUnion != 0) {
      append_error_entry(zAltName, dl, nCallCount, "vullc() failed at hodograph calculation");
      rc = 99;
    }
    if (rc == 0) {
      /* Flatten: each result polygon, then its holes; the arrays change hands. */
      int32_t total = 0;
      for (int32_t p = 0; p < nRes; p++) total += 1 + aResHoleNumbers[p];
      aaOut = (double **)ne_calloc((size_t)(total > 0 ? total : 1), sizeof(double *));
      aOutCounts = (int32_t *)ne_calloc((size_t)(total > 0 ? total : 1), sizeof(int32_t));
      aOutAreas = (double *)ne_calloc((size_t)(total > 0 ? total : 1), sizeof(double));
      if (!aaOut || !aOutCounts || !aOutAreas) rc = 99;
      for (int32_t p = 0; p < nRes; p++) {
        if (rc == 0) {
          aaOut[nOut] = aaRes[p];
          aOutCounts[nOut++] = aResCounts[p];
        } else {
          ne_free(aaRes[p]);
        }
        for (int32_t h = 0; h < aResHoleNumbers[p]; h++) {
          if (rc == 0) {
            aaOut[nOut] = aaaResHoles[p][h];
            aOutCounts[nOut++] = aaResHoleCounts[p][h];
          } else {
            ne_free(aaaResHoles[p][h]);
          }
        }
        if (aaaResHoles) ne_free(aaaResHoles[p]);
        if (aaResHoleCounts) ne_free(aaResHoleCounts[p]);
      }
      ne_free(aaRes);
      ne_free(aResCounts);
      ne_free(aaaResHoles);
      ne_free(aaResHoleCounts);
      ne_free(aResHoleNumbers);
    }
    if (rc == 0 && nOut < 1) {
      char zText[96];
      snprintf(zText, sizeof(zText), "vullc() unexpectedly returned hodo_anz=%d, which is <2.",
               (int)nOut);
      append_error_entry(zAltName, dl, nCallCount, zText);
      rc = 99;
    }
    if (rc == 0) {
      /* The largest contour is the outer boundary: it goes to position 0. */
      int32_t iLargest = 0;
      double largest = 0.0;
      for (int32_t c = 0; c < nOut; c++) {
        polygon_signed_area(aaOut[c], aOutCounts[c], &aOutAreas[c]);
        if (aOutAreas[c] > largest) {
          largest = aOutAreas[c];
          iLargest = c;
        }
      }
      double *aT = aaOut[0];
      aaOut[0] = aaOut[iLargest];
      aaOut[iLargest] = aT;
      int32_t nT = aOutCounts[0];
      aOutCounts[0] = aOutCounts[iLargest];
      aOutCounts[iLargest] = nT;
      double t = aOutAreas[0];
      aOutAreas[0] = aOutAreas[iLargest];
      aOutAreas[iLargest] = t;
      if (innerFit) {
        if (nOut < 2) {
          free_contours(aaOut, nOut);
          aaOut = nullptr;
          nOut = 0;
        } else {
          /* The outer boundary goes; the largest free region comes first. */
          ne_free(aaOut[0]);
          int32_t iBest = -1;
          double bestArea = 0.0;
          for (int32_t c = 1; c < nOut; c++) {
            if (aOutAreas[c] > bestArea) {
              bestArea = aOutAreas[c];
              iBest = c;
            }
          }
          int32_t w = 0;
          if (iBest > 0) {
            aaOut[w] = aaOut[iBest];
            aOutCounts[w] = aOutCounts[iBest];
            aOutAreas[w++] = aOutAreas[iBest];
          }
          for (int32_t c = 1; c < nOut; c++) {
            if (c == iBest) continue;
            aaOut[w] = aaOut[c];
            aOutCounts[w] = aOutCounts[c];
            aOutAreas[w++] = aOutAreas[c];
          }
          nOut = w;
        }
      }
    }
  }
  free_contours(aaPairs, K);
  ne_free(aPairCounts);

  if (rc == 0 && nOut > 0) {
    double tx = dxB - dxA + (pRef ? pRef[0] : 0.0);
    double ty = dyB - dyA + (pRef ? pRef[1] : 0.0);
    for (int32_t c = 0; c < nOut; c++) {
      if (tx != 0.0) translate_polygon(aaOut[c], aOutCounts[c], tx, 0.0);
      if (ty != 0.0) translate_polygon(aaOut[c], aOutCounts[c], 0.0, ty);
    }
    if (paaAngles) {
      double **aaAngles = (double **)ne_calloc((size_t)nOut, sizeof(double *));
      if (!aaAngles) rc = 99;
      for (int32_t c = 0; c < nOut && rc == 0; c++)
        if (compute_inner_angles(aaOut[c], aOutCounts[c], &aaAngles[c], nullptr) == 99) rc = 99;
      if (rc == 0) *paaAngles = aaAngles;
      else free_contours(aaAngles, nOut);
    }
  }
  if (rc != 0 || nOut == 0) {
    free_contours(aaOut, nOut);
    ne_free(aOutCounts);
    ne_free(aOutAreas);
    return rc == 0 ? 0 : 99;
  }
  *paaPolys = aaOut;
  *paCounts = aOutCounts;
  *pnPolys = nOut;
  if (paAreas) *paAreas = aOutAreas;
  else ne_free(aOutAreas);
  return 0;
}
