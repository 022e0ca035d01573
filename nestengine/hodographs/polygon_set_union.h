/*
 * polygon_set_union.h: the union of a set of polygons with holes into pairwise disjoint
 * polygons with holes (vullc), and the small routines it works with.
 *
 * Every input polygon is an outer contour (or none) with any number of holes. Overlapping
 * outer contours are united, overlapping holes of one polygon are united, and holes win over
 * outer contours: a hole removes its area from every polygon it meets, a polygon wholly inside
 * a hole disappears, a hole inside a polygon becomes one of that polygon's holes in the result,
 * and a region that united holes enclose comes back as a polygon of its own. A hole that meets
 * no contour is dropped.
 *
 * Optionally only a band of width d is kept: holes are taken in order along x (rising xmin for
 * direction 2, falling xmax otherwise), the band starts at the polygons' extreme x once a hole
 * lies beyond it, and when the holes leave the band the rest of the set is cut away at the
 * band's end (within y from -50 to current_surface_width + 50).
 *
 * The polygon algebra is npolygon_udi's (union, difference, difference without an inner hole);
 * every operation is guarded by a bounding-box test, so distant polygons and holes never reach
 * it.
 *
 * All inputs belong to the caller and are read only. Every result array is a block of its own
 * that belongs to the caller. Not reentrant: the set operations keep engine-wide state, and the
 * engine serves one request at a time on the caller's thread. Nothing is recorded in the error
 * list; callers report a failure themselves.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_SET_UNION_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_SET_UNION_H

#include <stdint.h>

/* One hole of the working set, sortable by its bounding box. */
typedef struct HoleRecord {
  int32_t slot;   /* the working slot that owns the hole */
  int32_t index;  /* the hole's index among that slot's holes */
  double xmin;
  double xmax;
  double ymin;
  double ymax;
} HoleRecord;

/* Bounding box of n points (n >= 1), starting from vertex 0. Returns 0. */
int32_t polygon_bbox(const double *aPts, int32_t n, double *pXmin, double *pXmax, double *pYmin,
                     double *pYmax);

/* 1 when the bounding boxes of A and B overlap or come closer than 0.01, else 0. */
int32_t bbox_overlap(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB);

/* qsort-style comparators of HoleRecords, exact: compare_hole_xmin puts the smaller xmin first
   and, at equal xmin, the larger ymax; compare_hole_xmax the larger xmax first and, at equal
   xmax, the larger ymax. 0 when both keys are equal. */
int compare_hole_xmin(const void *pA, const void *pB);
int compare_hole_xmax(const void *pA, const void *pB);

/* mode 2: the smallest x of the n points (1e99 when n is 0); any other mode: the largest
   (-1e99 when n is 0). Returns 0. */
int32_t extreme_x_of_points(const double *aPts, int32_t n, int32_t mode, double *pX);

/*
 * The union. Inputs, n entries each where they are per polygon:
 *   aaPolygons      outer contour per polygon; null, or a null entry: no outer contour
 *   aaAngles        inner angles per outer vertex, or null; read only when n <= 1
 *   aAreas          area per polygon, or null; a value not above 0 is computed
 *   aCounts         vertex count per polygon
 *   aaaHolePoints   per polygon its holes' point arrays
 *   aaaHoleAngles   per polygon per hole the inner angles, or null; read only when n <= 1
 *   aaHoleAreas     per polygon per hole the area, or null (computed)
 *   aaaHoleExtremes per polygon per hole four vertex indices (min x, max x, max y, min y), or
 *                   null (the boxes are computed)
 *   aaHoleCounts    per polygon per hole the vertex count
 *   aHoleNumbers    holes per polygon, or null: no polygon has holes
 * Outputs, each through the address of the caller's variable; those marked optional may be
 * null (not produced):
 *   paaPolygons, paCounts, pnOut          the result contours, their counts and number
 *   paaAngles (opt)                       per result polygon its inner angles
 *   paaExtremes (opt)                     per result polygon a zero-filled block of four ints
 *   paAreas (opt)                         per result polygon its signed area
 *   paaaHolePoints, paaHoleCounts, paHoleNumbers   per result polygon its holes (a polygon
 *                                         without holes has null hole arrays)
 *   paaaHoleAngles, paaaHoleExtremes, paaHoleAreas (opt)   the same per hole
 *   paaaTouched, paaTouchedLengths (opt, together)   per result polygon per hole the numbers
 *                                         of the working slots the hole cut (null when none)
 * pStartCount: null, or k: slots 0 to k are taken as pairwise disjoint and are not united with
 * each other (only through another polygon that reaches both). direction and distance: the
 * band (distance -1.0: no band).
 * Returns 0, or 99 when a set operation fails or memory is short; *pnOut is then 0 and every
 * output is null. 9 when paaPolygons, paCounts or pnOut is missing.
 */
int32_t vullc(const double *const *aaPolygons, const double *const *aaAngles, int32_t unused3,
              const double *aAreas, const int32_t *aCounts, int32_t n,
              const double *const *const *aaaHolePoints,
              const double *const *const *aaaHoleAngles, const void *unused9,
              const double *const *aaHoleAreas, const int32_t *const *const *aaaHoleExtremes,
              const int32_t *const *aaHoleCounts, const int32_t *aHoleNumbers,
              double ***paaPolygons, double ***paaAngles, int32_t ***paaExtremes,
              double **paAreas, int32_t **paCounts, int32_t *pnOut, double ****paaaHolePoints,
              double ****paaaHoleAngles, int32_t ****paaaHoleExtremes, double ***paaHoleAreas,
              int32_t ***paaHoleCounts, int32_t **paHoleNumbers, int32_t ****paaaTouched,
              int32_t ***paaTouchedLengths, const int32_t *pStartCount, int32_t unused29,
              int32_t direction, double distance);

/* The per-polygon inputs of vullc for n polygons with holes, allocated together. The arrays
   point at the caller's outlines, which the record does not own. */
typedef struct VullcInput {
  int32_t n;
  const double **polys;
  double *areas;
  int32_t *counts;
  const double *const **holes;
  const double *const **hole_angles; /* null unless asked for */
  const double **hole_areas;
  const int32_t **hole_counts;
  int32_t *hole_n;
} VullcInput;

/* The arrays for n polygons, zero-filled; hole_angles only when bHoleAngles. 0, or 99 when
   memory is short (the record then holds nothing). */
int32_t vullc_input_alloc(VullcInput *pIn, int32_t n, int32_t bHoleAngles);
/* Frees the record's arrays (not the outlines they point at) and empties it. */
void vullc_input_free(VullcInput *pIn);

/* What vullc_union hands back: the result contours with their areas and holes, every array a
   block of its own that belongs to the caller (null hole arrays for a polygon without holes). */
typedef struct VullcOutput {
  double **polys;
  double *areas;
  int32_t *counts;
  int32_t n;
  double ***holes;
  double **hole_areas;
  int32_t **hole_counts;
  int32_t *hole_n;
  /* With a band: the sort key of the first hole the band left out (its xmin along rising x,
     direction 2, else its xmax), 1e99 (direction 2) or -1e99 when every hole came to its
     turn. An input polygon without an outer contour and with one hole whose key lies
     beyond it would not have changed the result. */
  double band_end;
} VullcOutput;

/* Frees every array of the output and what they hold (null entries are skipped) and empties
   it. */
void vullc_output_free(VullcOutput *pOut);

/* vullc over the record's polygons with slots 0 .. start pairwise disjoint and the band of
   direction and distance; no angles and no extremes are produced. vullc's result. */
int32_t vullc_union(const VullcInput *pIn, int32_t start, int32_t direction, double distance,
                    VullcOutput *pOut);

#endif
