/*
 * polygon_fold.h: cutting a polygon along a line and folding it over the line.
 *
 * fold_polygon_at_line cuts a clockwise polygon along the line through p1 and p2 into the
 * pieces right of the line and the pieces left of it (left and right as seen along p1 -> p2),
 * and folds it: the left pieces are mirrored at the line onto the right side and united with
 * the right pieces. The caller asks for any of the three results.
 *
 * The cut walks the boundary between its crossings with the line, sorted along the line. For a
 * clockwise polygon the inside lies ahead along the line at a crossing from right to left and
 * behind it at one from left to right, so a right piece runs from a crossing to the next one
 * along the line and a left piece to the previous one. Vertices on the line (within a cross
 * product of 1e-9) count as lying right of it: a vertex where the boundary passes through the
 * line is one crossing, edges along the line belong to the right pieces, and a polygon that
 * only touches the line from either side comes back whole on its side.
 *
 * Polygons as in nestengine/foundation/angles.h. Every array handed out belongs to the caller.
 * Owns nothing but its call counter.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_FOLD_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_POLYGON_FOLD_H

#include <stdint.h>

/* A point where the boundary meets the line. */
typedef struct FoldCrossing {
  double x, y;
  int32_t edge;  /* the edge (from vertex edge to vertex edge + 1) it belongs to */
} FoldCrossing;

/* The cut and the fold. aPts: n points, aAngles their inner angles or null, area the polygon's
   area (not above 0: computed). Each of the three results is five outputs: polygons, inner
   angles (or null), areas (or null), counts, number; its first output null means the result
   is not wanted. p1, p2: two points of the line. Returns 0, or the nonzero result of the union
   that forms the folded set (the left and right pieces are handed out all the same), or 99
   when memory is short or a walk cannot close (nothing is handed out then). */
int32_t fold_polygon_at_line(const double *aPts, const double *aAngles, double area, int32_t n,
                             double ***paaFolded, double ***paaFoldedAngles,
                             double **paFoldedAreas, int32_t **paFoldedCounts,
                             int32_t *pnFolded, double ***paaLeft, double ***paaLeftAngles,
                             double **paLeftAreas, int32_t **paLeftCounts, int32_t *pnLeft,
                             double ***paaRight, double ***paaRightAngles,
                             double **paRightAreas, int32_t **paRightCounts, int32_t *pnRight,
                             const double *pP1, const double *pP2);

/* qsort comparators of FoldCrossings by x or y, ascending or descending; values within 1e-6
   of each other compare equal. */
int compare_crossing_x_ascending(const void *pA, const void *pB);
int compare_crossing_x_descending(const void *pA, const void *pB);
int compare_crossing_y_ascending(const void *pA, const void *pB);
int compare_crossing_y_descending(const void *pA, const void *pB);

#endif
