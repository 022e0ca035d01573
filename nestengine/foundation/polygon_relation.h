/*
 * polygon_relation.h: do two outlines overlap, touch or stay apart, and does one lie inside the
 * other?
 *
 * polygons_intersect tests the edges of the smaller outline against the nearby edges of the
 * larger one. A proper crossing is an overlap. Where the outlines meet at a vertex, the
 * directions in which both leave the contact decide: four evidence flags collect whether each
 * outline runs into the inside or along the outside of the other (the inside of a positively
 * oriented outline lies to the right of each directed edge), and contradicting evidence means
 * an overlap.
 *
 * Relation codes of polygon_relation and polygon_relation_by_area:
 *   0  A lies inside B      1  the outlines overlap      2  A does not lie inside B
 *      (A outside B, or B inside A)
 * The touching flag is 1 when the edge test found a touch without overlap.
 *
 * Conventions as in angles.h. Owns nothing but call counters.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_RELATION_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_RELATION_H

#include <stdint.h>

/* Results of polygons_intersect. */
enum PolygonsMeet { POLYGONS_APART = 0, POLYGONS_OVERLAP = 1, POLYGONS_TOUCH = 2 };

/* Vertex P2 (neighbours P1 before, P3 after) against a straight edge P4-P5 of another outline
   through P2: *pBetween 1 when the outline crosses that edge at P2; *pInner the outline's inner
   angle at P2. Returns 0. */
int32_t ray_between_rays(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double x5, double y5, int32_t *pBetween,
                         double *pInner);

/* Two vertices at one place, P2 (neighbours P1, P3) and P5 (neighbours P4, P6). Each wedge runs
   counterclockwise from the ray to the first neighbour to the ray to the second. Classes: 0
   inside the wedge, 1 outside, 2 on its boundary. c1, c2: the rays to P4 and P6 in P2's wedge;
   c3, c4: the rays to P1 and P3 in P5's wedge. Returns 0. */
int32_t classify_neighbour_rays(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double x5, double y5, double x6, double y6,
                                int32_t *pC1, int32_t *pC2, int32_t *pC3, int32_t *pC4);

/* The edge test. The per-vertex slots are not read (callers pass null). *pResult is a
   PolygonsMeet value. Returns 0, or 99 when memory is short (then *pResult is 0). This is
   polygon_boundaries_cross (1 when the boundaries cross, 2 when they only touch) and, read
   as nonzero or not, polygon_edges_cross. */
int32_t polygons_intersect(const double *aPtsA, const double *aUnusedA, int32_t nA, int32_t openA,
                           const double *aPtsB, const double *aUnusedB, int32_t nB, int32_t openB,
                           int32_t *pResult);

/* Where A lies relative to B, by the edge test (skipped when skip_edge_test is set), the inner
   point of A (computed when pInner is null) and the share of A's vertices inside B. Returns 0,
   or 9 when no inner point is found or pRelation is null, 99 when memory is short. */
int32_t polygon_relation(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB,
                         const double *pInner, int32_t skip_edge_test, int32_t *pRelation,
                         int32_t *pTouching);

/* The same by areas, for stencil outlines whose areas, extremes (four indices, see
   polygon_measure.h; null: computed) and inner points are at hand. A negative area is
   computed. box_prefilter: run the edge test only when the boxes meet within 1e-3. A smaller B
   cannot hold A. Returns 0, or 99 when memory is short. */
int32_t polygon_relation_by_area(const double *aPtsA, double areaA, const int32_t *aExtremesA,
                                 const double *pInnerA, int32_t nA, const double *aPtsB,
                                 double areaB, const int32_t *aExtremesB, int32_t nB,
                                 int32_t skip_edge_test, int32_t box_prefilter,
                                 int32_t *pRelation, int32_t *pTouching);

#endif
