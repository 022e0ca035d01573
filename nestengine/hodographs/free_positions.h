/*
 * free_positions.h: where a candidate's reference point may go, against the surface, every
 * placed stencil, the surface obstacles and the candidate's own constraints.
 *
 * hg_bestimme_hodo_bzgl_aller_plaz_schabl gathers positive regions (the surface rectangles, or a
 * region remembered from an earlier call) and negative ones (the hodographs of the obstacles,
 * the splice bands and the placed stencils), narrows the positive ones by the candidate's
 * constraints (x limit, folded surface, fixed-position strips, fold placement, common strips)
 * and unites everything with vullc: the result is a set of polygons with holes whose inside is
 * the set of free positions. Pockets of concave placed stencils that the candidate fits into
 * are added, and proximity partners cut the result down to their neighbourhood.
 *
 * Services of the placement layer come in through the hooks below; their defaults are honest
 * stand-ins: no strategy (the range is the surface length), a region store that stores nothing,
 * the run values at their load defaults, and the plain extremes where the allowance is asked
 * for. The x window is entry_xbound_cache (xbound_hook.h).
 *
 * Every output array is allocated here and belongs to the caller (hg_free_regions frees a set).
 * Owns the call counter, the remembered request and pass numbers, vullc's start-count block and
 * the handle of the region store.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_FREE_POSITIONS_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_FREE_POSITIONS_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Source tags of a region */
#define HG_TAG_SURFACE -1   /* a surface rectangle or a region derived from it */
#define HG_TAG_OBSTACLE -2
#define HG_TAG_SPLICE -3
#define HG_TAG_STORED -4    /* taken from the region store */
#define HG_TAG_WINDOW -5    /* a window box of a pocket */

/* The strategy code of the candidate (1 to 5, or another value: the whole surface length). */
typedef int32_t (*HgStrategyFn)(const PlacementRec *pState, const PlazCandidateRec *pCand);
extern HgStrategyFn bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo;

/* Values of the run that the placement layer owns. */
typedef struct HgRunValues {
  int32_t marker_combi;      /* 0 chain, 1 gear, 3 mix */
  double hgas3p1;            /* share of the x extent for strategy 3 */
  double max_stencil_extent; /* the largest x extent of any stencil over its angles */
  double max_stencil_area;
  double distance_x, distance_y; /* the run's spacing between stencils */
  int32_t run;               /* the run number, for the x window */
} HgRunValues;
/* Fills the record; the default gives chain, 0.3, 0.0, 0.0, no spacing, run 0. */
extern void (*hg_run_values_hook)(HgRunValues *pValues);

/* The smallest and largest y of the stencil about its reference point at flip, angle and scale,
   with the pattern-alignment allowance of the slot. The default gives the plain extremes
   (scaled about the reference point), the allowance not added. 0. */
typedef int32_t (*HgAllowanceExtremesFn)(const PlacementRec *pState, int32_t slot,
                                         int32_t stencil, int32_t flip, double angle,
                                         double scale, double *pYmin, double *pYmax);
extern HgAllowanceExtremesFn hg_allowance_extremes;

/* A polygon set with holes, as the region store takes and gives it. */
typedef struct HgRegionSet {
  double **polys;
  int32_t **ext;           /* per polygon four vertex indices, or null (computed) */
  double *areas;
  int32_t *counts;
  double ***holes;         /* per polygon its hole point arrays */
  int32_t ***hole_ext;     /* per polygon per hole the extreme block, or null */
  double **hole_areas;
  int32_t **hole_counts;
  int32_t *hole_n;
  int32_t n;
} HgRegionSet;
void hg_free_region_set(HgRegionSet *pSet); /* frees every array; the record becomes empty */

/* The region store: results remembered across calls, keyed by key stencil, angle and flip. */
typedef struct HgRegionStoreFns {
  int32_t (*create)(void);                       /* a handle, or -1 */
  void (*remove)(int32_t handle);
  void (*prune)(int32_t handle, int32_t pass);   /* forgets entries older than pass */
  /* 1 with a copy of the stored set (the caller owns it) and per slot 0 .. count a contained
     flag (the caller frees it with ne_free); 0 when none is valid. */
  int32_t (*lookup)(int32_t handle, int32_t key, double angle, int32_t flip,
                    const PlacementRec *pState, HgRegionSet *pSet, int32_t **paContained);
  void (*remove_older)(int32_t handle, int32_t key, int32_t pass);
  /* copies the set; 0, or 99 when memory is short (nothing stored) */
  int32_t (*record)(int32_t handle, int32_t key, double angle, int32_t flip,
                    const PlacementRec *pState, const HgRegionSet *pSet, int32_t pass);
} HgRegionStoreFns;
/* The default stores nothing: create gives -1 and no look-up finds anything. */
extern HgRegionStoreFns hg_region_store;
extern const HgRegionStoreFns hg_region_store_none;

/*
 * The free positions of the candidate's reference point. Outputs (allocated here, owned by the
 * caller; out_ext, out_areas and out_hole_areas may be null): region polygons, their extreme
 * blocks, areas and vertex counts; per region its hole polygons, hole areas, hole vertex
 * counts and hole number; the number of regions. use_window 1 narrows the search to the x
 * window remembered for the slot; range is vullc's band (-1.0: by strategy); record lets the
 * result go into the region store.
 * Returns 0 (at least one region); 2 the stencil does not fit; 1 a failure or a constraint that
 * cannot be met (reported); 99 passed up from the surface hodograph. On every result but 0 all
 * outputs are null and 0.
 */
int32_t hg_bestimme_hodo_bzgl_aller_plaz_schabl(
    PlacementRec *pState, const PlazCandidateRec *pCand, double ***out_polys,
    int32_t ***out_ext, double **out_areas, int32_t **out_counts, double ****out_holes,
    double ***out_hole_areas, int32_t ***out_hole_counts, int32_t **out_hole_n, int32_t *out_n,
    int32_t use_window, double range, int32_t record);

/* The sweep distance handed to vullc when the caller leaves it to the strategy: by the
   strategy code of the candidate, then the surface length in gear mode and for a stencil with
   relations on patterned fabric. */
double hg_hodograph_range(const PlacementRec *pState, const PlazCandidateRec *pCand);

/* The outputs of a successful call freed (any pointer may be null). */
void hg_free_regions(double **polys, int32_t **ext, double *areas, int32_t *counts,
                     double ***holes, double **hole_areas, int32_t **hole_counts,
                     int32_t *hole_n, int32_t n);

/* Moves the position (x, y, updated) up to 0.1 away from the nearest boundary of the n region
   polygons, into them. angles: per polygon the inner angle at each vertex, or null; the other
   arrays are not read. Returns 0. */
int32_t hg_move_position_into_region(const PlacementRec *pState, double angle, int32_t stencil,
                                     double *const *polys, const int32_t *counts,
                                     const double *const *angles, const double *areas,
                                     int32_t n, double *const *const *holes,
                                     const int32_t *const *hole_counts,
                                     const double *const *const *hole_angles,
                                     const double *const *hole_areas,
                                     const int32_t *hole_n, double *position);

#endif
