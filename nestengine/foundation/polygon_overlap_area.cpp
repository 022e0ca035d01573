/*
 * polygon_overlap_area.cpp: the area two polygons have in common.
 *
 * Containment is asked first, because it is cheap and settles most pairs of placed stencils;
 * only overlapping outlines pay for a set operation. The common area is then A's area minus
 * the area that the difference A - B leaves (an intersection would need its own visit limit and
 * touch filter, and the difference is what the engine's callers have always measured).
 *
 * Leaves the relation test and the set operation to their own files.
 */
#include "nestengine/foundation/polygon_set_operations.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"

/* The relation codes of polygon_relation_by_area. */
#define RELATION_INSIDE 0
#define RELATION_OVERLAP 1
#define RELATION_NOT_INSIDE 2

int32_t polygon_overlap_area(const double *pointsA, double areaA, int32_t countA,
                             const double *innerA, const double *pointsB, double areaB,
                             int32_t countB, const double *innerB, int32_t force_full,
                             double *pArea, int32_t *pCode) {
  NEST_COUNT_CALL();
  if (areaA < 0.0) polygon_signed_area(pointsA, countA, &areaA);
  if (areaB < 0.0) polygon_signed_area(pointsB, countB, &areaB);
  if (!force_full) {
    /* A relation test that ran short of memory decides nothing: the full computation follows. */
    int32_t relation = RELATION_OVERLAP;
    if (polygon_relation_by_area(pointsA, areaA, nullptr, innerA, countA, pointsB, areaB, nullptr,
                                 countB, 0, 0, &relation, nullptr) != 0)
      relation = RELATION_OVERLAP;
    if (relation == RELATION_INSIDE) {
      *pArea = areaA;
      if (pCode) *pCode = OVERLAP_A_IN_B;
      return 0;
    }
    if (relation == RELATION_NOT_INSIDE) {
      if (polygon_relation_by_area(pointsB, areaB, nullptr, innerB, countB, pointsA, areaA,
                                   nullptr, countA, 0, 0, &relation, nullptr) != 0)
        relation = RELATION_OVERLAP;
      if (relation == RELATION_INSIDE) {
        *pArea = areaB;
        if (pCode) *pCode = OVERLAP_B_IN_A;
        return 0;
      }
      if (relation == RELATION_NOT_INSIDE) {
        *pArea = 0.0;
        if (pCode) *pCode = OVERLAP_DISJOINT;
        return 0;
      }
    }
  }
  if (pCode) *pCode = OVERLAP_COMPUTED;
  double **aPolygons = nullptr;
  double *aAreas = nullptr;
  int32_t *aCounts = nullptr;
  int32_t number = 0;
  int32_t relation = -1;
  /* The difference without a hole: a bridged hole would leave A less the band, not A less B,
     so a B inside A is told by the relation instead. */
  if (npolygon_udi(pointsA, 0, areaA, countA, pointsB, 0, areaB, countB, &relation, 0, 0,
                   &aPolygons, nullptr, &aAreas, &aCounts, &number, 0,
                   BOOLEAN_DIFFERENCE_NO_HOLE) != 0) {
    *pArea = fmin(areaA, areaB);
    return 99;
  }
  if (relation == POLYGON_RELATION_B_IN_A) {
    release_polygon_set(&aPolygons, nullptr, &aAreas, &aCounts, &number);
    *pArea = areaB;
    return 0;
  }
  double rest = 0.0;
  for (int32_t j = 0; j < number; j++) rest += aAreas[j];
  *pArea = areaA - rest;
  release_polygon_set(&aPolygons, nullptr, &aAreas, &aCounts, &number);
  return 0;
}
