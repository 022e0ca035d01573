/*
 * difference_with_inner_polygon.cpp: A minus an inner polygon B, by a bridge or by the contact
 * points (see the header).
 *
 * Finds the contact points itself; the join and the contact-point walk do the geometry.
 */
#include "nestengine/foundation/difference_with_inner_polygon.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/join_polygons_by_bridge.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/polygon_difference.h"

static const double kContact = 0.01;        /* a vertex this close to an edge touches it */
static const int32_t kContactMerge = 1;     /* contacts within 10^-1 are one */
static const double kSmallPiece = 10.0;     /* pieces below this area are dropped */
static const int32_t kCleanAllPasses = 15;
static const double kCleanSpikeArea = 10.0;
static const double kCleanSpikeAngle = 0.087266;  /* 5 degrees */
static const double kCleanCornerArea = 1.0;

/* Appends every vertex of P whose foot on some edge of Q lies inside that edge closer than
   kContact; each vertex once. */
static void collect_contacts(const double *aP, int32_t nP, const double *aQ, int32_t nQ,
                             double *aContacts, int32_t *pnContacts) {
  for (int32_t v = 0; v < nP; v++) {
    const double *pV = aP + 2 * v;
    for (int32_t e = 0; e < nQ; e++) {
      const double *pE0 = aQ + 2 * e, *pE1 = aQ + 2 * ((e + 1) % nQ);
      int32_t outside = 1;
      double d2 = point_line_foot(pV[0], pV[1], pE0[0], pE0[1], pE1[0], pE1[1], &outside, nullptr);
      if (!outside && sqrt(d2) < kContact) {
        aContacts[2 * *pnContacts] = pV[0];
        aContacts[2 * *pnContacts + 1] = pV[1];
        (*pnContacts)++;
        break;
      }
    }
  }
}

/* One contact or none: A with the hole B as one bridged outline. A join that fails is a
   failed difference (1): an empty set would say that B leaves nothing of A. */
static int32_t bridged(double *aA, int32_t nA, double *aB, int32_t nB, double ***paPolygons,
                       int32_t **paCounts, double **paAreas, int32_t *pnNumber) {
  double *aJoined = nullptr;
  int32_t nJoined = 0, joined = 0;
  join_polygons_by_bridge(aA, 0, nA, aB, 0, nB, 1, &aJoined, nullptr, &nJoined, NEST_INFINITY,
                          &joined);
  if (nJoined == 0) {
    ne_free(aJoined);
    return 1;
  }
  double **aPolygons = (double **)grow_or_alloc_array(nullptr, 0, 1, sizeof(double *));
  int32_t *aCounts = (int32_t *)grow_or_alloc_array(nullptr, 0, 1, sizeof(int32_t));
  double *aAreas = (double *)grow_or_alloc_array(nullptr, 0, 1, sizeof(double));
  if (!aPolygons || !aCounts || !aAreas) {
    ne_free(aPolygons);
    ne_free(aCounts);
    ne_free(aAreas);
    ne_free(aJoined);
    return 99;
  }
  clean_polygon(aJoined, nullptr, &nJoined, kCleanAllPasses, 0, kCleanSpikeArea,
                kCleanSpikeAngle, kCleanCornerArea);
  polygon_signed_area(aJoined, nJoined, &aAreas[0]);
  aPolygons[0] = aJoined;
  aCounts[0] = nJoined;
  *paPolygons = aPolygons;
  *paCounts = aCounts;
  *paAreas = aAreas;
  *pnNumber = 1;
  return 0;
}

/* Drops the pieces too small to hold a stencil: the last piece takes the place of each. */
static void drop_small_pieces(double **aPolygons, int32_t *aCounts, double *aAreas,
                              int32_t *pnNumber) {
  int32_t j = 0;
  while (j < *pnNumber) {
    if (aCounts[j] >= 3 && aAreas[j] >= kSmallPiece) {
      j++;
      continue;
    }
    int32_t last = *pnNumber - 1;
    ne_free(aPolygons[j]);
    aPolygons[j] = aPolygons[last];
    aCounts[j] = aCounts[last];
    aAreas[j] = aAreas[last];
    aPolygons[last] = nullptr;
    (*pnNumber)--;
  }
}

int32_t difference_with_inner_polygon(double *aPointsA, int32_t nCountA, double areaA,
                                      double *aPointsB, int32_t nCountB, double areaB,
                                      double ***paPolygons, int32_t **paCounts, double **paAreas,
                                      int32_t *pnNumber) {
  NEST_COUNT_CALL();
  *paPolygons = nullptr;
  *paCounts = nullptr;
  *paAreas = nullptr;
  *pnNumber = 0;
  double *aContacts = (double *)grow_or_alloc_array(nullptr, 0, 2 * (nCountA + nCountB),
                                                    sizeof(double));
  if (!aContacts) return 99;
  int32_t nContacts = 0;
  collect_contacts(aPointsA, nCountA, aPointsB, nCountB, aContacts, &nContacts);
  collect_contacts(aPointsB, nCountB, aPointsA, nCountA, aContacts, &nContacts);
  merge_coincident_points(aContacts, &nContacts, nullptr, kContactMerge, nullptr, 0);
  int32_t rc = 0;
  if (nContacts < 2) {
    rc = bridged(aPointsA, nCountA, aPointsB, nCountB, paPolygons, paCounts, paAreas, pnNumber);
  } else {
    rc = polygon_difference(aPointsA, nullptr, nCountA, areaA, aPointsB, nullptr, nCountB, areaB,
                            aContacts, nContacts, paPolygons, nullptr, paCounts, paAreas,
                            pnNumber);
    if (rc == 0) {
      drop_small_pieces(*paPolygons, *paCounts, *paAreas, pnNumber);
      if (*pnNumber == 0) {
        /* Nothing left: hand out no arrays, as for every empty set. */
        ne_free(*paPolygons);
        ne_free(*paCounts);
        ne_free(*paAreas);
        *paPolygons = nullptr;
        *paCounts = nullptr;
        *paAreas = nullptr;
      }
    } else if (rc != 99) {
      rc = 1;
    }
  }
  ne_free(aContacts);
  return rc;
}
