/*
 * template_list.h: the placement from stored markers. The host registers a supplier of stored
 * markers (textile_nesting_set_template_supplier, nesting_api.h); for each marker the list
 * matches the request's stencils to the marker's pieces (first by configuration code, then by
 * area and overlap), puts every matched stencil copy where its piece lies, lets the placement
 * runs lay the copies that found no piece, scores the layout and keeps the best layouts sorted
 * by score. The database algorithm then takes the layouts one by one.
 *
 * Matching rules: how a piece is judged against a stencil (similar area, sufficient overlap,
 * better than the best so far), the combined score of a layout and the orderings the list
 * uses.
 *
 * Owns the registered supplier and the template list (its entries and their per-stencil
 * arrays), which live from one first call of template_list_next to the next.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TEMPLATE_LIST_H
#define VESTAMO_NESTENGINE_PLACEMENT_TEMPLATE_LIST_H

#include <stdint.h>

#include "nestengine/placement/nesting_api.h"

/* Tolerance between a stored marker's width and the surface width */
#define TEMPLATE_WIDTH_TOLERANCE 1.0
/* Resolution at which a layout's left end is taken as 0 */
#define TEMPLATE_LEFT_RESOLUTION 1e-8
/* Layouts the database algorithm asks for */
#define TEMPLATE_COUNT 1

/* Ratio of the larger to the smaller area below which two areas are similar */
#define TEMPLATE_SIMILAR_AREA 2.0
/* Mean of two areas over their overlap below which the overlap is sufficient */
#define TEMPLATE_OVERLAP_SUFFICIENT 1.4
/* An overlap within 10 percent of the best still competes */
#define TEMPLATE_COMPARE_MATCH 1.1
/* Weight of the overlap area against the box area in a layout's score */
#define TEMPLATE_OVERLAP_WEIGHT 10.0

/* 1 when a is not 0 and max(a, b) / min(a, b) < 2.0, else 0. */
int32_t similar_area(double a, double b);
/* 1 when ov is not 0 and ((s + a) / 2) / ov < 1.4, else 0. */
int32_t overlap_sufficient(double ov, double s, double a);
/* Compares the overlap ov of a piece of area a with a stencil of area s against the best
   overlap so far (held by a stencil of area s_best): 3 take (no best yet, or a larger overlap
   without a closer holder), 2 take (within 10 percent and a closer area), 1 larger but the
   holder's area is closer, 0 no. */
int32_t compare_match(double a, double best, double s_best, double ov, double s);
/* *pOut = area + 10.0 * overlap; returns 0. */
int32_t combined_score(double area, double overlap, double *pOut);
/* Sorts the n indices and their areas together by falling area; returns 0. */
int32_t sort_pieces_by_area(int32_t n, int32_t *aIndices, double *aAreas);

/* An {index, area} pair of the area order */
typedef struct PieceArea {
  int32_t index;
  double area;
} PieceArea;

/* qsort comparators: a layout entry's leading double score ascending; PieceArea by falling
   area */
int compare_entry_score(const void *pA, const void *pB);
int compare_area_desc(const void *pA, const void *pB);

/* The supplier registered by the host; null: no stored markers. */
extern NestTemplateSupplier g_template_supplier;

/* One layout of the list. Per stencil number s (1 to stencil_count; index 0 stays null) and
   copy c: the position (positions[s][2c], positions[s][2c + 1]) of the reference point, the
   angle (radians) and not_placed (1: the copy is left out of the layout). The score comes
   first: the comparator reads it there. */
typedef struct TemplateEntry {
  double score;           /* lower is better */
  double **positions;
  double **angles;
  int32_t **not_placed;
} TemplateEntry;

/* Hands out a layout from the stored markers. continuing 0 (the first call of a request)
   collects the markers of the supplier into a list of at most N layouts and hands out the best;
   continuing 1 hands out the next. On success the three per-stencil arrays of the entry
   (owned by the list, valid until the next first call) go to *paaPositions, *paaAngles and
   *paaNotPlaced, and the result is 0. The result is 1 when there is no layout: N below 1, no
   marker entered the list, or the list is exhausted (a continuing call then writes null to the
   three outputs; a first call leaves them untouched). This is db_next_template, the body of
   the database algorithm's template supply. */
int32_t template_list_next(double ***paaPositions, double ***paaAngles,
                           int32_t ***paaNotPlaced, int32_t N, int32_t continuing);

/* The score of a layout: every copy whose status is not 0 has its kind-0 contour at (position,
   angle). *pBox = the area B of their common bounding box, *pOverlap = the sum of the pairwise
   overlap areas, *pScore = B + 10 * overlap. Returns 0, 1 as soon as the score passes `limit`
   (the overlap and the score then say how far the sum had come), or 99 when memory is short
   (the score is then 1e99). */
int32_t template_layout_score(double **aaPositions, double **aaAngles, int32_t **aaStatus,
                              double limit, double *pScore, double *pOverlap, double *pBox);

/* Frees the list (also done by the next first call). */
void template_list_release(void);

#endif
