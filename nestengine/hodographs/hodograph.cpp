/*
 * hodograph.cpp: the hodograph of two polygons by convolution, and the chain of attempts that
 * always hands back a hodograph (see hodograph.h).
 *
 * HOW IT WORKS
 *   The convolution of two star-shaped polygons A and M = r - B is the set of segments "vertex
 *   of one plus edge of the other" for every edge whose direction lies in the range of
 *   directions the boundary sweeps at that vertex: at a vertex where the boundary turns
 *   clockwise (a convex corner of a clockwise outline) the edges between the leaving and the
 *   arriving direction, at a reflex vertex the edges of the opposite range, reversed. Both
 *   polygons' edges are sorted by angle once, so that each vertex finds its range by one
 *   bisection. The outer contour of these segments is the pair hodograph.
 *
 *   General polygons are cut into star-shaped pieces first. The pair hodographs of the pieces
 *   are united one by one, in the order of their lower-left corners, into an outer boundary
 *   with a list of holes: a pair hodograph that lies inside a hole waits until the holes have
 *   changed, one that does not meet the boundary waits for one that joins them.
 *
 * LIMITATIONS
 *   The union works on simple outlines: a pair hodograph that lies wholly inside a hole cannot
 *   be expressed (it would be an island in the hole). The method then fails and the caller
 *   falls back on the computation by convex pieces, whose union has no such limit.
 */
#include "nestengine/hodographs/hodograph.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/hodographs/outer_contour.h"
#include "nestengine/hodographs/star_pieces.h"

int32_t hodo_method_switch = 1;

namespace {

const char *const zNeuName = "two_polygons_hodograph_neu";
const char *const zHodoName = "two_polygons_hodograph";
const char *const zInternalError = "Interner Fehler";
const char *const zFallbackWarning =
    "Hodograph calculation failed. Trying to fix the error. Results may be poor.";

/* Below every direction angle: the search key that starts a range at the first edge. */
const double kBelowEveryAngle = -10.0;

/* The vertex reduction of the retry: area budget and step limit as shares of the area. */
const double kRetryAreaShare = 0.1;
const double kRetryStepShare = 0.03;
const int32_t kRetryFloorCount = 5;

/* A growing list of contours that owns its point arrays. */
typedef struct ContourList {
  double **aaPts;    /* count point arrays */
  int32_t *aCounts;  /* their vertex counts */
  int32_t count;
  int32_t capacity;
} ContourList;

void contour_list_free(ContourList *pList) {
  for (int32_t i = 0; i < pList->count; i++) ne_free(pList->aaPts[i]);
  ne_free(pList->aaPts);
  ne_free(pList->aCounts);
  memset(pList, 0, sizeof(*pList));
}

/* Takes ownership of aPts, also on failure (99: memory short). */
int32_t contour_list_append(ContourList *pList, double *aPts, int32_t n) {
  if (pList->count == pList->capacity) {
    int32_t nNew = pList->capacity < 4 ? 8 : 2 * pList->capacity;
    double **aaNew = (double **)ne_realloc(pList->aaPts, sizeof(double *) * (size_t)nNew);
    if (aaNew) pList->aaPts = aaNew;
    int32_t *aNew = aaNew ? (int32_t *)ne_realloc(pList->aCounts, sizeof(int32_t) * (size_t)nNew)
                          : nullptr;
    if (aNew) pList->aCounts = aNew;
    if (!aaNew || !aNew) {
      ne_free(aPts);
      return 99;
    }
    pList->capacity = nNew;
  }
  pList->aaPts[pList->count] = aPts;
  pList->aCounts[pList->count++] = n;
  return 0;
}

void free_point_arrays(double **aaPts, int32_t n) {
  if (!aaPts) return;
  for (int32_t i = 0; i < n; i++) ne_free(aaPts[i]);
  ne_free(aaPts);
}

/* Edge and vertex records of a polygon, for the convolution. 99 when memory is short. */
int32_t build_convolution_records(const double *aPts, int32_t n, HodoEdge **paEdges,
                                  HodoVertex **paVertices) {
  HodoEdge *aEdges = (HodoEdge *)ne_malloc(sizeof(HodoEdge) * (size_t)n);
  HodoVertex *aVertices = (HodoVertex *)ne_malloc(sizeof(HodoVertex) * (size_t)n);
  if (!aEdges || !aVertices) {
    ne_free(aEdges);
    ne_free(aVertices);
    return 99;
  }
  for (int32_t i = 0; i < n; i++) {
    int32_t j = (i + 1) % n;
    HodoEdge *e = &aEdges[i];
    e->x1 = aPts[2 * i];
    e->y1 = aPts[2 * i + 1];
    e->x2 = aPts[2 * j];
    e->y2 = aPts[2 * j + 1];
    e->dx = e->x2 - e->x1;
    e->dy = e->y2 - e->y1;
    e->angle = signed_vector_angle(1.0, 0.0, e->dx, e->dy);
  }
  for (int32_t i = 0; i < n; i++) {
    const HodoEdge *pIn = &aEdges[(i + n - 1) % n];
    const HodoEdge *pOut = &aEdges[i];
    HodoVertex *v = &aVertices[i];
    v->x = aPts[2 * i];
    v->y = aPts[2 * i + 1];
    v->angle_in = pIn->angle;
    v->angle_out = pOut->angle;
    v->turn = signed_vector_angle(pIn->dx, pIn->dy, pOut->dx, pOut->dy) < 0.0 ? 1 : -1;
  }
  *paEdges = aEdges;
  *paVertices = aVertices;
  return 0;
}

/* Appends one segment, growing the array by `grow` segments when it is full. */
int32_t append_segment(double **paSegs, int32_t *pnSegs, int32_t *pCapacity, int32_t grow,
                       double x1, double y1, double x2, double y2) {
  if (*pnSegs >= *pCapacity) {
    int32_t nNew = *pCapacity + (grow > 0 ? grow : 1);
    double *aNew = (double *)ne_realloc(*paSegs, sizeof(double) * 4 * (size_t)nNew);
    if (!aNew) return 99;
    *paSegs = aNew;
    *pCapacity = nNew;
  }
  double *s = *paSegs + 4 * (size_t)*pnSegs;
  s[0] = x1;
  s[1] = y1;
  s[2] = x2;
  s[3] = y2;
  (*pnSegs)++;
  return 0;
}

/* The hodograph set's optional outputs for nPolys polygons: areas and inner angles. 99 when
   the angles cannot be computed. */
int32_t fill_optional_outputs(double **aaPolys, const int32_t *aCounts, int32_t nPolys,
                              double ***paaAngles, double **paAreas) {
  if (paAreas) {
    double *aAreas = (double *)ne_calloc((size_t)nPolys, sizeof(double));
    if (!aAreas) return 99;
    for (int32_t i = 0; i < nPolys; i++) polygon_signed_area(aaPolys[i], aCounts[i], &aAreas[i]);
    *paAreas = aAreas;
  }
  if (paaAngles) {
    double **aaAngles = (double **)ne_calloc((size_t)nPolys, sizeof(double *));
    if (!aaAngles) return 99;
    *paaAngles = aaAngles;
    for (int32_t i = 0; i < nPolys; i++) {
      aaAngles[i] = (double *)ne_malloc(sizeof(double) * (size_t)(aCounts[i] > 0 ? aCounts[i] : 1));
      if (!aaAngles[i]) return 99;
      int32_t rc = inner_angles(aaPolys[i], aCounts[i], aaAngles[i], nullptr);
      if (rc == 9) return 99;
    }
  }
  return 0;
}

/* Frees and nulls every output of a hodograph set. */
void release_hodograph_outputs(double ***paaPolys, int32_t **paCounts, double ***paaAngles,
                               double **paAreas, int32_t *pnPolys) {
  int32_t n = *pnPolys;
  free_point_arrays(*paaPolys, n);
  *paaPolys = nullptr;
  ne_free(*paCounts);
  *paCounts = nullptr;
  if (paaAngles) {
    free_point_arrays(*paaAngles, n);
    *paaAngles = nullptr;
  }
  if (paAreas) {
    ne_free(*paAreas);
    *paAreas = nullptr;
  }
  *pnPolys = 0;
}

/* The union of the K pair hodographs (taken over: every array is freed here) into an outer
   boundary (first entry of *pResult) and its holes. 99 when no sweep merges a piece (recorded
   with the caller's call count pz). */
int32_t unite_pair_hodographs(double **aaPairs, int32_t *aPairCounts, int32_t K, int32_t pz,
                              ContourList *pResult) {
  memset(pResult, 0, sizeof(*pResult));
  HodoPieceCorner *aRecs = (HodoPieceCorner *)ne_malloc(sizeof(HodoPieceCorner) * (size_t)K);
  int32_t rc = aRecs ? 0 : 99;
  for (int32_t k = 0; k < K && rc == 0; k++) {
    int32_t aExt[4];
    polygon_extreme_vertices(aaPairs[k], aPairCounts[k], aExt);
    aRecs[k].index = k;
    aRecs[k].x = aaPairs[k][2 * aExt[EXTREME_MIN_X]];
    aRecs[k].y = aaPairs[k][2 * aExt[EXTREME_MIN_Y] + 1];
  }
  if (rc == 0) qsort(aRecs, (size_t)K, sizeof(HodoPieceCorner), compare_piece_corner);

  double *aOuter = nullptr;
  int32_t nOuter = 0;
  ContourList holes = {nullptr, nullptr, 0, 0};
  if (rc == 0) {
    aOuter = aaPairs[aRecs[0].index];
    nOuter = aPairCounts[aRecs[0].index];
    aaPairs[aRecs[0].index] = nullptr;
    aRecs[0].index = -1;
  }
  int32_t merged = 1;
  while (rc == 0 && merged < K) {
    int32_t found = 0;
    for (int32_t r = 1; r < K && !found && rc == 0; r++) {
      if (aRecs[r].index < 0) continue;
      int32_t k = aRecs[r].index;
      double *aP = aaPairs[k];
      int32_t nP = aPairCounts[k];
      int32_t skip = 0;
      for (int32_t h = 0; h < holes.count && !skip; h++) {
        int32_t relation = 2, touching = 0;
        if (polygon_relation(aP, nP, holes.aaPts[h], holes.aCounts[h], nullptr, 0, &relation,
                             &touching) != 0 ||
            relation == 0)
          skip = 1;
      }
      if (skip) continue;
      double **aaU = nullptr;
      int32_t *aUCounts = nullptr, nU = 0, relation = 0;
      if (npolygon_udi(aOuter, 0, -1.0, nOuter, aP, 0, -1.0, nP, &relation, 0, 0, &aaU, nullptr,
                       nullptr, &aUCounts, &nU, 0, BOOLEAN_UNION) != 0)
        continue;
      if (relation == POLYGON_RELATION_DISJOINT || nU < 1) {
        release_polygon_set(&aaU, nullptr, nullptr, &aUCounts, &nU);
        continue;
      }
      found = 1;
      merged++;
      aRecs[r].index = -1;
      ne_free(aOuter);
      aOuter = aaU[0];
      nOuter = aUCounts[0];
      ContourList newHoles = {nullptr, nullptr, 0, 0};
      for (int32_t u = 1; u < nU; u++) {
        if (rc == 0) rc = contour_list_append(&newHoles, aaU[u], aUCounts[u]);
        else ne_free(aaU[u]);
      }
      ne_free(aaU);
      ne_free(aUCounts);
      for (int32_t h = 0; h < holes.count && rc == 0; h++) {
        double **aaD = nullptr;
        int32_t *aDCounts = nullptr, nD = 0;
        if (npolygon_udi(holes.aaPts[h], 0, -1.0, holes.aCounts[h], aP, 0, -1.0, nP, nullptr, 0,
                         0, &aaD, nullptr, nullptr, &aDCounts, &nD, 0, BOOLEAN_DIFFERENCE) != 0)
          continue;  /* the hole disappears */
        for (int32_t d = 0; d < nD; d++) {
          if (rc == 0) rc = contour_list_append(&newHoles, aaD[d], aDCounts[d]);
          else ne_free(aaD[d]);
        }
        ne_free(aaD);
        ne_free(aDCounts);
      }
      contour_list_free(&holes);
      holes = newHoles;
      ne_free(aP);
      aaPairs[k] = nullptr;
    }
    if (!found && rc == 0) {
      append_error_entry(zNeuName, dl, pz, zInternalError);
      rc = 99;
    }
  }
  if (rc == 0) {
    rc = contour_list_append(pResult, aOuter, nOuter);
    aOuter = nullptr;
    for (int32_t h = 0; h < holes.count && rc == 0; h++) {
      rc = contour_list_append(pResult, holes.aaPts[h], holes.aCounts[h]);
      holes.aaPts[h] = nullptr;
    }
  }
  ne_free(aOuter);
  contour_list_free(&holes);
  if (rc != 0) contour_list_free(pResult);
  for (int32_t k = 0; k < K; k++) ne_free(aaPairs[k]);
  ne_free(aRecs);
  return rc;
}

}  // namespace

int compare_edge_angle(const void *pA, const void *pB) {
  double a = ((const HodoEdge *)pA)->angle, b = ((const HodoEdge *)pB)->angle;
  return a < b ? -1 : (a > b ? 1 : 0);
}

int compare_piece_corner(const void *pA, const void *pB) {
  const HodoPieceCorner *a = (const HodoPieceCorner *)pA, *b = (const HodoPieceCorner *)pB;
  if (a->x != b->x) return a->x < b->x ? -1 : 1;
  if (a->y != b->y) return a->y < b->y ? -1 : 1;
  return 0;
}

int32_t first_edge_at_angle(const HodoEdge *aEdges, int32_t n, double angle) {
  int32_t lo = 0, hi = n;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (aEdges[mid].angle < angle) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

int32_t emit_edges_in_angle_range(const HodoVertex *pVertex, const HodoEdge *aEdges,
                                  int32_t nEdges, double **paSegs, int32_t *pnSegs,
                                  int32_t *pCapacity) {
  double lo = pVertex->angle_in, hi = pVertex->angle_out;
  if (pVertex->turn != 1) {
    lo = pVertex->angle_out;
    hi = pVertex->angle_in;
  }
  /* The selected edges as up to two runs of the sorted list. */
  int32_t aFrom[2], aTo[2], nRuns = 0;
  int32_t start = first_edge_at_angle(aEdges, nEdges, hi);
  if (lo >= hi) {
    int32_t end = start;
    while (end < nEdges && aEdges[end].angle <= lo) end++;
    aFrom[nRuns] = start;
    aTo[nRuns++] = end;
  } else {
    aFrom[nRuns] = start;
    aTo[nRuns++] = nEdges;
    int32_t first = first_edge_at_angle(aEdges, nEdges, kBelowEveryAngle), end = first;
    while (end < nEdges && aEdges[end].angle <= lo) end++;
    aFrom[nRuns] = first;
    aTo[nRuns++] = end;
  }
  double vx = pVertex->x, vy = pVertex->y;
  for (int32_t r = 0; r < nRuns; r++) {
    for (int32_t e = aFrom[r]; e < aTo[r]; e++) {
      const HodoEdge *pE = &aEdges[e];
      int32_t rc = pVertex->turn == 1
                       ? append_segment(paSegs, pnSegs, pCapacity, nEdges, vx + pE->x1,
                                        vy + pE->y1, vx + pE->x2, vy + pE->y2)
                       : append_segment(paSegs, pnSegs, pCapacity, nEdges, vx + pE->x2,
                                        vy + pE->y2, vx + pE->x1, vy + pE->y1);
      if (rc != 0) return 99;
    }
  }
  return 0;
}

int32_t convolution_segments(const double *aA, int32_t nA, const double *aM, int32_t nM,
                             double **ppSegs, int32_t *pnSegs) {
  *ppSegs = nullptr;
  *pnSegs = 0;
  HodoEdge *aEdgesA = nullptr, *aEdgesM = nullptr;
  HodoVertex *aVertsA = nullptr, *aVertsM = nullptr;
  int32_t rc = build_convolution_records(aA, nA, &aEdgesA, &aVertsA);
  if (rc == 0) rc = build_convolution_records(aM, nM, &aEdgesM, &aVertsM);
  double *aSegs = nullptr;
  int32_t nSegs = 0, capacity = 5 * (nA + nM);
  if (rc == 0) {
    qsort(aEdgesA, (size_t)nA, sizeof(HodoEdge), compare_edge_angle);
    qsort(aEdgesM, (size_t)nM, sizeof(HodoEdge), compare_edge_angle);
    aSegs = (double *)ne_malloc(sizeof(double) * 4 * (size_t)capacity);
    if (!aSegs) rc = 99;
  }
  for (int32_t i = 0; i < nA && rc == 0; i++)
    rc = emit_edges_in_angle_range(&aVertsA[i], aEdgesM, nM, &aSegs, &nSegs, &capacity);
  for (int32_t i = 0; i < nM && rc == 0; i++)
    rc = emit_edges_in_angle_range(&aVertsM[i], aEdgesA, nA, &aSegs, &nSegs, &capacity);
  ne_free(aEdgesA);
  ne_free(aEdgesM);
  ne_free(aVertsA);
  ne_free(aVertsM);
  if (rc != 0) {
    ne_free(aSegs);
    return 99;
  }
  *ppSegs = aSegs;
  *pnSegs = nSegs;
  return 0;
}

int32_t star_pair_hodograph(const double *aA, int32_t nA, const double *aB, int32_t nB,
                            const double *pRef, double **ppOut, int32_t *pnOut, double **ppAngles,
                            double *pArea) {
  *ppOut = nullptr;
  *pnOut = 0;
  if (ppAngles) *ppAngles = nullptr;
  if (nA < 3 || nB < 3) return 99;
  /* M = r - B: a point reflection keeps the orientation and the vertex order. */
  double *aM = (double *)ne_malloc(sizeof(double) * 2 * (size_t)nB);
  if (!aM) return 99;
  double rx = pRef ? pRef[0] : 0.0, ry = pRef ? pRef[1] : 0.0;
  for (int32_t i = 0; i < nB; i++) {
    aM[2 * i] = rx - aB[2 * i];
    aM[2 * i + 1] = ry - aB[2 * i + 1];
  }
  double *aSegs = nullptr;
  int32_t nSegs = 0;
  int32_t rc = convolution_segments(aA, nA, aM, nB, &aSegs, &nSegs);
  ne_free(aM);
  if (rc != 0) return 99;
  double *aOut = nullptr;
  int32_t nOut = 0;
  rc = ermittle_aussenumriss_aus_kanten(aSegs, nSegs, &aOut, &nOut) == 0 ? 0 : 99;
  ne_free(aSegs);
  if (rc != 0) return 99;
  if (pArea) polygon_signed_area(aOut, nOut, pArea);
  if (ppAngles) {
    double *aAngles = (double *)ne_malloc(sizeof(double) * (size_t)(nOut > 0 ? nOut : 1));
    if (!aAngles || inner_angles(aOut, nOut, aAngles, nullptr) == 9) {
      ne_free(aAngles);
      ne_free(aOut);
      return 99;
    }
    *ppAngles = aAngles;
  }
  *ppOut = aOut;
  *pnOut = nOut;
  return 0;
}

int32_t two_polygons_hodograph_neu(const double *aA, int32_t nA, const StarDecomposition *pStarsA,
                                   const double *aB, int32_t nB, const StarDecomposition *pStarsB,
                                   const double *pRef, double ***paaPolys, int32_t **paCounts,
                                   double ***paaAngles, double **paAreas, int32_t *pnPolys) {
  NEST_COUNT_CALL();
  *paaPolys = nullptr;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  if (paAreas) *paAreas = nullptr;
  *pnPolys = 0;

  StarDecomposition ownA = {nullptr, 0, nullptr}, ownB = {nullptr, 0, nullptr};
  int32_t rc = 0;
  if (!pStarsA) {
    rc = decompose_into_star_pieces(aA, nA, &ownA.pieces, &ownA.counts, &ownA.count);
    pStarsA = &ownA;
  }
  if (rc == 0 && !pStarsB) {
    rc = decompose_into_star_pieces(aB, nB, &ownB.pieces, &ownB.counts, &ownB.count);
    pStarsB = &ownB;
  }
  if (rc == 0 && (pStarsA->count < 1 || pStarsB->count < 1)) rc = 99;

  ContourList result = {nullptr, nullptr, 0, 0};
  if (rc == 0 && pStarsA->count == 1 && pStarsB->count == 1) {
    double *aOut = nullptr;
    int32_t nOut = 0;
    rc = star_pair_hodograph(pStarsA->pieces[0], pStarsA->counts[0], pStarsB->pieces[0],
                             pStarsB->counts[0], pRef, &aOut, &nOut, nullptr, nullptr);
    if (rc == 0) rc = contour_list_append(&result, aOut, nOut);
  } else if (rc == 0) {
    int32_t K = pStarsA->count * pStarsB->count;
    double **aaPairs = (double **)ne_calloc((size_t)K, sizeof(double *));
    int32_t *aPairCounts = (int32_t *)ne_calloc((size_t)K, sizeof(int32_t));
    if (!aaPairs || !aPairCounts) rc = 99;
    for (int32_t i = 0; i < pStarsA->count && rc == 0; i++)
      for (int32_t j = 0; j < pStarsB->count && rc == 0; j++)
        rc = star_pair_hodograph(pStarsA->pieces[i], pStarsA->counts[i], pStarsB->pieces[j],
                                 pStarsB->counts[j], pRef, &aaPairs[i * pStarsB->count + j],
                                 &aPairCounts[i * pStarsB->count + j], nullptr, nullptr);
    if (rc == 0) {
      rc = unite_pair_hodographs(aaPairs, aPairCounts, K, nCallCount, &result);
    } else if (aaPairs) {
      for (int32_t k = 0; k < K; k++) ne_free(aaPairs[k]);
    }
    ne_free(aaPairs);
    ne_free(aPairCounts);
  }
  free_star_pieces(&ownA);
  free_star_pieces(&ownB);

  if (rc == 0) {
    *paaPolys = result.aaPts;
    *paCounts = result.aCounts;
    *pnPolys = result.count;
    rc = fill_optional_outputs(*paaPolys, *paCounts, *pnPolys, paaAngles, paAreas);
  } else {
    contour_list_free(&result);
  }
  if (rc != 0) {
    release_hodograph_outputs(paaPolys, paCounts, paaAngles, paAreas, pnPolys);
    append_error_entry(zNeuName, dl, nCallCount, zInternalError);
    return 99;
  }
  return 0;
}

int32_t two_polygons_hodograph(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                               const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                               const StarDecomposition *pStarsA, double areaA, const double *aB,
                               int32_t nB, int32_t convexB, int32_t placedB,
                               const double *aAnglesB, const ConvexPiecesRec *pPiecesB,
                               const StarDecomposition *pStarsB, double areaB,
                               const double *pRef, double ***paaPolys, int32_t **paCounts,
                               double ***paaAngles, double **paAreas, int32_t *pnPolys,
                               int32_t method) {
  NEST_COUNT_CALL();
  if (method == 1 && hodo_method_switch == 1) {
    if (two_polygons_hodograph_neu(aA, nA, pStarsA, aB, nB, pStarsB, pRef, paaPolys, paCounts,
                                   paaAngles, paAreas, pnPolys) == 0)
      return 0;
    append_error_entry(zNeuName, dl, nCallCount, zInternalError);
  }
  if (two_polygons_hodograph_alt(aA, nA, convexA, placedA, aAnglesA, pPiecesA, areaA, aB, nB,
                                 convexB, placedB, aAnglesB, pPiecesB, areaB, pRef, paaPolys,
                                 paCounts, paaAngles, paAreas, pnPolys, method) == 0)
    return 0;
  append_error_entry(zHodoName, dl, nCallCount, zFallbackWarning);

  /* An inner fit has no safe approximation: a reduced container that encloses A, or A's box,
     would report positions where B overlaps A as free. It hands back no region. */
  if (method == HODOGRAPH_MODE_INNER_FIT) return 0;

  if (!(areaA > 0.0)) polygon_signed_area(aA, nA, &areaA);
  if (!(areaB > 0.0)) polygon_signed_area(aB, nB, &areaB);
  double *aRedA = nullptr, *aRedB = nullptr, work = 0.0;
  int32_t nRedA = 0, nRedB = 0, rc = 99;
  if (vbt(aA, aAnglesA, nA, 0, 0, 0, kRetryAreaShare * areaA, kRetryStepShare * areaA, 1e99,
          &aRedA, nullptr, &nRedA, &work, 1, 0, kRetryFloorCount, 1e99, 7) == 0 &&
      vbt(aB, aAnglesB, nB, 0, 0, 0, kRetryAreaShare * areaB, kRetryStepShare * areaB, 1e99,
          &aRedB, nullptr, &nRedB, &work, 1, 0, kRetryFloorCount, 1e99, 7) == 0) {
    if (method == 1)
      rc = two_polygons_hodograph_neu(aRedA, nRedA, nullptr, aRedB, nRedB, nullptr, pRef,
                                      paaPolys, paCounts, paaAngles, paAreas, pnPolys);
    if (rc != 0)
      rc = two_polygons_hodograph_alt(aRedA, nRedA, 0, placedA, nullptr, nullptr, -1.0, aRedB,
                                      nRedB, 0, placedB, nullptr, nullptr, -1.0, pRef, paaPolys,
                                      paCounts, paaAngles, paAreas, pnPolys, method);
  }
  ne_free(aRedA);
  ne_free(aRedB);
  if (rc == 0) return 0;

  /* The hodograph of the two bounding boxes: it holds the true one. */
  int32_t aExtA[4], aExtB[4];
  polygon_extreme_vertices(aA, nA, aExtA);
  polygon_extreme_vertices(aB, nB, aExtB);
  double rx = pRef ? pRef[0] : 0.0, ry = pRef ? pRef[1] : 0.0;
  double xlo = aA[2 * aExtA[EXTREME_MIN_X]] - aB[2 * aExtB[EXTREME_MAX_X]] + rx;
  double xhi = aA[2 * aExtA[EXTREME_MAX_X]] - aB[2 * aExtB[EXTREME_MIN_X]] + rx;
  double ylo = aA[2 * aExtA[EXTREME_MIN_Y] + 1] - aB[2 * aExtB[EXTREME_MAX_Y] + 1] + ry;
  double yhi = aA[2 * aExtA[EXTREME_MAX_Y] + 1] - aB[2 * aExtB[EXTREME_MIN_Y] + 1] + ry;
  *paaPolys = (double **)ne_calloc(1, sizeof(double *));
  *paCounts = (int32_t *)ne_calloc(1, sizeof(int32_t));
  double *aBox = (double *)ne_malloc(sizeof(double) * 8);
  if (!*paaPolys || !*paCounts || !aBox) {
    ne_free(aBox);
    ne_free(*paaPolys);
    ne_free(*paCounts);
    *paaPolys = nullptr;
    *paCounts = nullptr;
    return 99;
  }
  double aCorners[8] = {xlo, ylo, xlo, yhi, xhi, yhi, xhi, ylo};
  memcpy(aBox, aCorners, sizeof(aCorners));
  (*paaPolys)[0] = aBox;
  (*paCounts)[0] = 4;
  *pnPolys = 1;
  if (fill_optional_outputs(*paaPolys, *paCounts, 1, paaAngles, paAreas) != 0) {
    release_hodograph_outputs(paaPolys, paCounts, paaAngles, paAreas, pnPolys);
    return 99;
  }
  return 0;
}
