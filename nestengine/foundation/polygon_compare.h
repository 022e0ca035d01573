/*
 * polygon_compare.h: whether two polygons describe the same shape in the same place.
 *
 * Equal within an area tolerance (per mille of the smaller area) and a distance tolerance,
 * allowing another starting vertex and extra vertices that lie on the other polygon's edges.
 * The stencil analysis finds stencils with identical outlines with it.
 *
 * Owns nothing but its call counter.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_COMPARE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_COMPARE_H

#include <stdint.h>

/* Outcomes of compare_polygons */
enum PolygonComparison {
  POLYGONS_EQUAL = 0,          /* the same shape */
  POLYGONS_AREAS_DIFFER = 1,   /* the areas differ by more than the area tolerance */
  POLYGONS_OUTLINES_DIFFER = 2 /* the outlines differ */
};

/* Compares A (nA vertices) with B. pAreaA and pAreaB are in/out: -1.0 asks for the signed area,
   which is stored back. The area difference is 1000 |A - B| / min(A, B). For outcome 2 the
   indices tell where the walk found the first difference (both 0 when B has no vertex or edge
   near A's first vertex). Every out pointer may be null. Returns 0. */
int32_t compare_polygons(const double *aA, int32_t nA, const double *aB, int32_t nB,
                         double area_tolerance, double distance_tolerance, int32_t *pOutcome,
                         double *pAreaDifference, int32_t *pIndexA, int32_t *pIndexB,
                         double *pAreaA, double *pAreaB);

#endif
