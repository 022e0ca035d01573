/*
 * free_regions.h: the free regions of the surface (the polygons that cover what no laid piece
 * takes) and how closely a stencil's equidistant outline hugs the edges around it.
 *
 * update_free_regions cuts one placed polygon out of a region list: a region that holds it gets
 * it as a bridged hole, a region that it crosses loses the overlap, a region that it covers
 * goes. The pieces that come out are filtered: pieces below a minimum area are dropped, every
 * piece is cleaned, large pieces are split at their narrow necks and, when asked, reduced to
 * fewer vertices. What the filters drop is added up as the lost area. New regions (the holes
 * of the placed piece) are appended afterwards.
 *
 * eqd_contact_score rates a stencil at a pose by the share of its EQD points that lie close to
 * an edge: the region's boundary, the fold line of a left/right piece on a folded layer, the
 * length line of the best marker (when "hglr" asks for it) and the surface holes. "Close" is
 * measured against the box diagonal divided by a scale R that is drawn once per run.
 *
 * A region list is four parallel arrays owned by the caller: ring points ((x, y) doubles,
 * engine orientation), vertex counts, areas and the count. The arrays grow (ne_realloc) as
 * regions are split; every ring is an ne_malloc block of the list.
 *
 * Owns the scale R and its run; nothing else.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_FREE_REGIONS_H
#define VESTAMO_NESTENGINE_PLACEMENT_FREE_REGIONS_H

#include <stdint.h>

/* The cleaning of the pieces of a cut region: coincident points, small bow ties and straight
   vertices, with these tolerances. */
#define FREE_REGION_CLEAN_AREA 1.0
#define FREE_REGION_CLEAN_ANGLE 0.087266
/* The smallest vertex count of the vertex reduction */
#define FREE_REGION_REDUCE_FLOOR 4

/* Results of update_free_regions */
#define FREE_REGIONS_OK 0
#define FREE_REGIONS_CUT_FAILED 9

/*
 * Cuts the placed polygon (aPlaced, nPlaced points, area placed_area or -1.0 unknown, inner
 * point pInner or null: computed) out of the region list (*paaRings, *paCounts, *paAreas,
 * *pnRegions), then appends each new region (aaNew, aNewCounts, aNewAreas or null, nNew) whose
 * area is at least min_area. Pieces below min_area are dropped; cut_width >= 0.0 splits the
 * pieces of at least split_vertices vertices at necks narrower than it; reduce nonzero reduces
 * every piece (area budget reduce_budget, step limit reduce_step, mode reduce_option, target
 * split_vertices). stop_after_first ends the walk at the first region that holds the placed
 * polygon wholly (no other region can then meet it). *pChanged (or null) 1 when a region was
 * cut; *pLost (or null) the area dropped by the filters. The regions are reordered (largest
 * first); an emptied region is replaced by the last one of the list.
 * Returns 0, or 9 when a cut failed (that region stays, the others are cut); 99 when memory is
 * short (the list stays consistent: every region is whole, cut or gone).
 */
int32_t update_free_regions(const double *aPlaced, double placed_area, const double *pInner,
                            int32_t nPlaced, double *const *aaNew, const double *aNewAreas,
                            const int32_t *aNewCounts, int32_t nNew, double ***paaRings,
                            int32_t **paCounts, double **paAreas, int32_t *pnRegions,
                            double min_area, double cut_width, int32_t reduce,
                            double reduce_budget, double reduce_step, int32_t reduce_option,
                            int32_t split_vertices, int32_t stop_after_first, int32_t *pChanged,
                            double *pLost);

/* Orders a region list by area, largest first or smallest first; equal areas keep their order
   (an area that is not a number stops every move past it). */
void order_free_regions(double **aaRings, int32_t *aCounts, double *aAreas, int32_t n,
                        int32_t largest_first);

/* Frees every ring and the three arrays of a region list; the pointers become null and the
   count 0. */
void free_region_list(double ***paaRings, int32_t **paCounts, double **paAreas,
                      int32_t *pnRegions);

/*
 * The contact score in [0, 1] of stencil `stencil` with its reference point at (x, y), flip and
 * angle (radians), against the boundary ring (aBoundary, nBoundary points) and the fixed edges
 * of the surface, measured with the EQD outline of vertex_number points (below 1: 18) of the
 * stencil's group head (built when the head has none with that many). Returns 0, 9 for a
 * stencil out of range or an EQD outline that cannot be built, 99 when memory is short; the
 * score is 0.0 on failure.
 */
int32_t eqd_contact_score(int32_t stencil, double x, double y, int32_t flip, double angle,
                          const double *aBoundary, int32_t nBoundary, int32_t vertex_number,
                          double *pScore);

/* The contact scale R of the current run (drawn on the first score of the run). */
double eqd_contact_scale(void);

/* A placed entry by the lower left corner of its box */
typedef struct EntryLeftEnd {
  int32_t entry;
  double min_x;
  double min_y;
} EntryLeftEnd;

/* qsort comparator over pointers to EntryLeftEnd records: by min_x, then min_y, ascending;
   exact. */
int compare_entries_by_left_end(const void *pA, const void *pB);

#endif
