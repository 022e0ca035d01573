/*
 * narrow_places.cpp: cutting a polygon at its necks (see narrow_places.h).
 *
 * HOW IT WORKS
 *   1. The search keeps the narrowest gap found so far and starts just above w. An edge whose
 *      bounding box, widened by that gap, does not hold the vertex cannot come closer, so most
 *      vertex-edge pairs never reach the exact distance.
 *   2. The way along the outline between two vertices comes from the running edge lengths:
 *      the forward length from i to k, or the perimeter minus it, whichever is shorter.
 *   3. The cut runs from the neck vertex V_i to F. The piece from F forward to V_i and the piece
 *      from V_i forward to F share that cut; both are cleaned of small corners and spikes.
 *   4. The work list of cut_at_narrow_places grows as pieces are added, so however many pieces
 *      the cuts make, they all fit.
 */
#include "nestengine/hodographs/narrow_places.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/hodographs/hg_tolerances.h"

namespace {

const int32_t kAngleExponent = 6;       /* the angle test's snap of 2pi to 0 */
const int32_t kCrossingExponent = 6;    /* the cut's crossing test, length and parallelism */
const int32_t kCleanAllPasses = CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS | CLEAN_STRAIGHT;

inline int32_t wrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }

/* The counter-clockwise angle at Q from the ray to P to the ray to R: for the engine's
   clockwise outlines, the inner angle when P and R are Q's neighbours. */
double angle_at(const double *p, const double *q, const double *r) {
  return vertex_angle_of_coords(p[0], p[1], q[0], q[1], r[0], r[1], 1, kAngleExponent);
}

/* F lies strictly inside the angle at q from p to r. */
bool inside_angle(const double *p, const double *q, const double *r, const double *f) {
  double a = angle_at(p, q, f);
  return a > HG_NECK_ANGLE_SLACK && a < angle_at(p, q, r) - HG_NECK_ANGLE_SLACK;
}

/* One work entry: a piece with its count and area. */
typedef struct NeckPiece {
  double *aPts;
  int32_t n;
  double area;
} NeckPiece;

typedef struct NeckList {
  NeckPiece *a;
  int32_t count;
  int32_t capacity;
} NeckList;

int32_t list_push(NeckList *p, NeckPiece piece) {
  if (p->count == p->capacity) {
    int32_t cap = p->capacity > 0 ? 2 * p->capacity : 4;
    NeckPiece *a = (NeckPiece *)ne_realloc(p->a, (size_t)cap * sizeof *a);
    if (a == nullptr) return 99;
    p->a = a;
    p->capacity = cap;
  }
  p->a[p->count++] = piece;
  return 0;
}

void list_free(NeckList *p) {
  for (int32_t i = 0; i < p->count; i++) ne_free(p->a[i].aPts);
  ne_free(p->a);
  memset(p, 0, sizeof *p);
}

/* The narrowest neck below `best`: its vertex i, point F, the index s (F's edge start for a foot
   point, F's vertex otherwise) and whether F is a foot point. False when there is none. */
bool find_narrowest_neck(const double *aPts, int32_t n, const double *aCum, double perimeter,
                         int32_t rs, int32_t re, double best, int32_t *pI, double *pF,
                         int32_t *pS, bool *pFoot) {
  auto V = [&](int32_t i) { return &aPts[2 * wrap(i, n)]; };
  auto len = [&](int32_t i) { return aCum[wrap(i, n) + 1] - aCum[wrap(i, n)]; };
  auto path = [&](int32_t a, int32_t b) {
    a = wrap(a, n);
    b = wrap(b, n);
    double fwd = fabs(aCum[b] - aCum[a]);
    return fmin(fwd, perimeter - fwd);
  };
  int32_t nVertices = rs == re ? n - 1 : wrap(re - rs, n);
  int32_t nEdges = rs == re ? n : wrap(re - rs, n);
  bool bFound = false;
  for (int32_t iv = 0; iv < nVertices; iv++) {
    int32_t i = wrap(rs + iv, n);
    const double *pV = V(i);
    for (int32_t ie = 0; ie < nEdges; ie++) {
      int32_t j = wrap(rs + ie, n);
      if (j == i || j == wrap(i + 1, n) || j == wrap(i - 1, n) || j == wrap(i - 2, n)) continue;
      const double *pA = V(j), *pB = V(j + 1);
      if (pV[0] < fmin(pA[0], pB[0]) - best || pV[0] > fmax(pA[0], pB[0]) + best ||
          pV[1] < fmin(pA[1], pB[1]) - best || pV[1] > fmax(pA[1], pB[1]) + best)
        continue;
      int32_t code = 0;
      double aF[2] = {0.0, 0.0};
      double d = sqrt(point_segment_distance2(pV[0], pV[1], pA[0], pA[1], pB[0], pB[1], &code, aF));
      if (!(d < best)) continue;
      if (path(i, j) < 4.0 * d || path(i, j + 1) < 4.0 * d) continue;
      bool bFoot = code == 0;
      int32_t s = code == 2 ? wrap(j + 1, n) : j;
      if (!bFoot) memcpy(aF, V(s), sizeof aF);
      /* F strictly inside the angle at V_i; past a short edge the angle test looks one vertex
         further on that side as well. */
      const double *pPrev = V(i - 1), *pNext = V(i + 1);
      if (!inside_angle(pPrev, pV, pNext, aF)) continue;
      if (len(i - 1) < HG_NECK_SHORT_EDGE) {
        if (!inside_angle(V(i - 2), pV, pNext, aF)) continue;
      } else if (len(i) < HG_NECK_SHORT_EDGE) {
        if (!inside_angle(pPrev, pV, V(i + 2), aF)) continue;
      }
      /* The cut V_i F must meet no other edge. */
      bool bMeets = false;
      for (int32_t kk = 0; kk < n && !bMeets; kk++) {
        if (kk == i || kk == wrap(i - 1, n)) continue;
        if (bFoot ? kk == j : (kk == s || kk == wrap(s - 1, n))) continue;
        const double *pP = V(kk), *pQ = V(kk + 1);
        double aS[2];
        int32_t result = 0, detail = 0;
        segment_intersection(pV[0], pV[1], aF[0], aF[1], pP[0], pP[1], pQ[0], pQ[1], aS, &result,
                             &detail, kCrossingExponent, kCrossingExponent);
        bMeets = result == 2 || (result == 1 && detail >= 1 && detail <= 8);
      }
      if (bMeets) continue;
      best = d;
      *pI = i;
      pF[0] = aF[0];
      pF[1] = aF[1];
      *pS = s;
      *pFoot = bFoot;
      bFound = true;
    }
  }
  return bFound;
}

/* Builds a piece from `first` (or none) and the vertices from a forward to b, then cleans it.
   Null when memory is short. */
double *build_piece(const double *aPts, int32_t n, const double *pFirst, int32_t a, int32_t b,
                    const double *pLast, int32_t *pCount) {
  int32_t nRun = wrap(b - a, n) + 1;
  int32_t count = nRun + (pFirst != nullptr) + (pLast != nullptr);
  double *aPiece = (double *)ne_malloc(2 * (size_t)count * sizeof *aPiece);
  if (aPiece == nullptr) return nullptr;
  int32_t t = 0;
  if (pFirst != nullptr) {
    aPiece[0] = pFirst[0];
    aPiece[1] = pFirst[1];
    t = 1;
  }
  for (int32_t v = 0; v < nRun; v++, t++) {
    aPiece[2 * t] = aPts[2 * wrap(a + v, n)];
    aPiece[2 * t + 1] = aPts[2 * wrap(a + v, n) + 1];
  }
  if (pLast != nullptr) {
    aPiece[2 * t] = pLast[0];
    aPiece[2 * t + 1] = pLast[1];
  }
  clean_polygon(aPiece, nullptr, &count, kCleanAllPasses, 0, HG_NECK_CLEAN_SPIKE_AREA,
                HG_NECK_CLEAN_SPIKE_ANGLE, HG_NECK_CLEAN_CORNER_AREA);
  *pCount = count;
  return aPiece;
}

double piece_area(const double *aPts, int32_t n) {
  if (n < 3) return -1.0;
  double a = 0.0;
  polygon_signed_area(aPts, n, &a);
  return a;
}

}  // namespace

int32_t cut_at_narrowest_place(const double *aPts, const void *unused, int32_t n, double area,
                               int32_t range_start, int32_t range_end, double w, double min_area,
                               double ***ppPieces, double ***ppAngles, int32_t **pCounts,
                               double **pAreas, int32_t *pnPieces, double *pDropped,
                               int32_t **pRangeStarts, int32_t **pRangeEnds, int32_t *pFlag) {
  (void)unused;
  if (aPts == nullptr || ppPieces == nullptr || pCounts == nullptr || pnPieces == nullptr ||
      pDropped == nullptr || pFlag == nullptr)
    return 9;
  *ppPieces = nullptr;
  if (ppAngles != nullptr) *ppAngles = nullptr;
  *pCounts = nullptr;
  if (pAreas != nullptr) *pAreas = nullptr;
  if (pRangeStarts != nullptr) *pRangeStarts = nullptr;
  if (pRangeEnds != nullptr) *pRangeEnds = nullptr;
  *pnPieces = 0;
  *pDropped = 0.0;
  *pFlag = 0;
  if (area == -1.0) polygon_signed_area(aPts, n, &area);
  if (n < 4) return 0;

  /* Running edge lengths and the perimeter. */
  double *aCum = (double *)ne_malloc((size_t)(n + 1) * sizeof *aCum);
  if (aCum == nullptr) return 99;
  aCum[0] = 0.0;
  for (int32_t i = 0; i < n; i++) {
    const double *p = &aPts[2 * i], *q = &aPts[2 * wrap(i + 1, n)];
    aCum[i + 1] = aCum[i] + hypot(q[0] - p[0], q[1] - p[1]);
  }
  double perimeter = aCum[n];
  int32_t i = 0, s = 0;
  double aF[2] = {0.0, 0.0};
  bool bFoot = false;
  bool bCut = perimeter > 4.0 * w &&
              find_narrowest_neck(aPts, n, aCum, perimeter, wrap(range_start, n),
                                  wrap(range_end, n), w + HG_NECK_SLACK, &i, aF, &s, &bFoot) &&
              hypot(aPts[2 * i] - aF[0], aPts[2 * i + 1] - aF[1]) < w;
  ne_free(aCum);
  if (!bCut) return 0;

  /* Piece 0 runs from F forward to V_i, piece 1 from V_i forward to F. */
  double *aaPiece[2];
  int32_t aCount[2] = {0, 0};
  aaPiece[0] = bFoot ? build_piece(aPts, n, aF, s + 1, i, nullptr, &aCount[0])
                     : build_piece(aPts, n, nullptr, s, i, nullptr, &aCount[0]);
  aaPiece[1] = build_piece(aPts, n, nullptr, i, s, bFoot ? aF : nullptr, &aCount[1]);
  if (aaPiece[0] == nullptr || aaPiece[1] == nullptr) {
    ne_free(aaPiece[0]);
    ne_free(aaPiece[1]);
    return 99;
  }

  /* The smaller piece's area is measured, the other's is what remains of the whole. */
  double aArea[2];
  int32_t iSmall = aCount[0] <= aCount[1] ? 0 : 1;
  aArea[iSmall] = piece_area(aaPiece[iSmall], aCount[iSmall]);
  aArea[1 - iSmall] = aCount[1 - iSmall] < 3 ? -1.0 : area - fmax(aArea[iSmall], 0.0);

  /* Pieces below the minimum area go, piece 1 first. */
  int32_t nLeft = 0;
  double dropped = 0.0;
  bool aKeep[2] = {true, true};
  for (int32_t p = 1; p >= 0; p--) {
    if (aArea[p] < min_area) {
      aKeep[p] = false;
      dropped += fmax(aArea[p], 0.0);
    }
  }
  for (int32_t p = 0; p < 2; p++) nLeft += aKeep[p];
  double **aaOut = nullptr;
  int32_t *aOutCounts = nullptr;
  double *aOutAreas = nullptr;
  int32_t *aStarts = nullptr, *aEnds = nullptr;
  bool bShort = false;
  if (nLeft > 0) {
    aaOut = (double **)ne_malloc((size_t)nLeft * sizeof *aaOut);
    aOutCounts = (int32_t *)ne_malloc((size_t)nLeft * sizeof *aOutCounts);
    if (pAreas != nullptr) aOutAreas = (double *)ne_malloc((size_t)nLeft * sizeof *aOutAreas);
    if (pRangeStarts != nullptr) aStarts = (int32_t *)ne_calloc((size_t)nLeft, sizeof *aStarts);
    if (pRangeEnds != nullptr) aEnds = (int32_t *)ne_calloc((size_t)nLeft, sizeof *aEnds);
    bShort = aaOut == nullptr || aOutCounts == nullptr || (pAreas != nullptr && !aOutAreas) ||
             (pRangeStarts != nullptr && !aStarts) || (pRangeEnds != nullptr && !aEnds);
  }
  if (bShort) {
    ne_free(aaOut);
    ne_free(aOutCounts);
    ne_free(aOutAreas);
    ne_free(aStarts);
    ne_free(aEnds);
    ne_free(aaPiece[0]);
    ne_free(aaPiece[1]);
    return 99;
  }
  int32_t t = 0;
  for (int32_t p = 0; p < 2; p++) {
    if (!aKeep[p]) {
      ne_free(aaPiece[p]);
      continue;
    }
    aaOut[t] = aaPiece[p];
    aOutCounts[t] = aCount[p];
    if (aOutAreas != nullptr) aOutAreas[t] = aArea[p];
    t++;
  }
  *ppPieces = aaOut;
  *pCounts = aOutCounts;
  if (pAreas != nullptr) *pAreas = aOutAreas;
  if (pRangeStarts != nullptr) *pRangeStarts = aStarts;
  if (pRangeEnds != nullptr) *pRangeEnds = aEnds;
  *pnPieces = nLeft;
  *pDropped = dropped;
  *pFlag = 1;
  return 0;
}

int32_t cut_at_narrow_places(const double *aPts, const void *unused, int32_t n, double area,
                             int32_t range_start, int32_t range_end, double w, double min_area,
                             double ***ppPieces, double ***ppAngles, int32_t **pCounts,
                             double **pAreas, int32_t *pnPieces, double *pDropped) {
  (void)unused;
  if (aPts == nullptr || ppPieces == nullptr || pCounts == nullptr || pnPieces == nullptr ||
      pDropped == nullptr)
    return 9;
  *ppPieces = nullptr;
  if (ppAngles != nullptr) *ppAngles = nullptr;
  *pCounts = nullptr;
  if (pAreas != nullptr) *pAreas = nullptr;
  *pnPieces = 0;
  *pDropped = 0.0;
  if (area == -1.0) polygon_signed_area(aPts, n, &area);
  if (w == -1.0) w = 1.0;
  if (area <= min_area) {
    *pDropped = area;
    return 0;
  }

  NeckList list = {nullptr, 0, 0};
  double *aCopy = (double *)ne_malloc(2 * (size_t)(n > 0 ? n : 1) * sizeof *aCopy);
  if (aCopy == nullptr) return 99;
  if (n > 0) memcpy(aCopy, aPts, 2 * (size_t)n * sizeof *aCopy);
  if (list_push(&list, NeckPiece{aCopy, n, area}) != 0) {
    ne_free(aCopy);
    return 99;
  }
  double dropped = 0.0;
  for (int32_t e = 0; e < list.count;) {
    double **aaPieces = nullptr, *aAreas = nullptr, callDropped = 0.0;
    int32_t *aCounts = nullptr, nPieces = 0, flag = 0;
    NeckPiece *pE = &list.a[e];
    int32_t rc = cut_at_narrowest_place(pE->aPts, nullptr, pE->n, pE->area, range_start,
                                        range_end, w, min_area, &aaPieces, nullptr, &aCounts,
                                        &aAreas, &nPieces, &callDropped, nullptr, nullptr, &flag);
    if (rc != 0) {
      list_free(&list);
      return 99;
    }
    if (flag == 0) {
      e++;
      continue;
    }
    ne_free(pE->aPts);
    dropped += callDropped;
    if (nPieces == 0) {
      list.a[e] = list.a[list.count - 1];
      list.count--;
    } else {
      list.a[e] = NeckPiece{aaPieces[0], aCounts[0], aAreas[0]};
      if (nPieces == 2 && list_push(&list, NeckPiece{aaPieces[1], aCounts[1], aAreas[1]}) != 0) {
        ne_free(aaPieces[1]);
        rc = 99;
      }
    }
    ne_free(aaPieces);
    ne_free(aCounts);
    ne_free(aAreas);
    if (rc != 0) {
      list_free(&list);
      return 99;
    }
  }

  if (list.count > 0) {
    double **aaOut = (double **)ne_malloc((size_t)list.count * sizeof *aaOut);
    int32_t *aOutCounts = (int32_t *)ne_malloc((size_t)list.count * sizeof *aOutCounts);
    double *aOutAreas =
        pAreas != nullptr ? (double *)ne_malloc((size_t)list.count * sizeof *aOutAreas) : nullptr;
    if (aaOut == nullptr || aOutCounts == nullptr || (pAreas != nullptr && aOutAreas == nullptr)) {
      ne_free(aaOut);
      ne_free(aOutCounts);
      ne_free(aOutAreas);
      list_free(&list);
      return 99;
    }
    for (int32_t t = 0; t < list.count; t++) {
      aaOut[t] = list.a[t].aPts;
      aOutCounts[t] = list.a[t].n;
      if (aOutAreas != nullptr) aOutAreas[t] = list.a[t].area;
    }
    *ppPieces = aaOut;
    *pCounts = aOutCounts;
    if (pAreas != nullptr) *pAreas = aOutAreas;
    *pnPieces = list.count;
  }
  ne_free(list.a);
  *pDropped = dropped;
  return 0;
}
