/*
 * hodo_cache.h: the hodographs kept for the current run between pairs of stencils, against
 * the surface and against the surface obstacles, and the copies handed out from them.
 *
 * The cache is keyed by group stencil (the first member of a stencil's equal group), so equal
 * stencils share their hodographs. Pair table [a][b]: column 0 the surface hodographs of a,
 * column b >= 1 the hodographs of a (moving) against b (fixed). Obstacle table [a][k]: a
 * against surface obstacle k. A record serves every request with the same angle difference
 * (the copy is turned about the fixed stencil's reference point), and a record of the reversed
 * pair serves by point reflection through the midpoint of the two reference points (only its
 * outer boundary is taken). Records stay until hodo_cache_free at the end of the run; the
 * tables keep the sizes they were made with, so a later change of the stencil or obstacle
 * count cannot make the release read past them.
 *
 * The hodographs themselves come from three services of the layers above, installed as hooks:
 * the pair hodograph, the surface rectangle and the obstacle hodograph. Until their owners
 * install them, each default records that it is missing in the error list and fails (99).
 *
 * Owns the cache tables and the list of reported pairs of hg_refresh_pair_hodograph.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HODO_CACHE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HODO_CACHE_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/hodographs/run_placement.h"

typedef struct HodoCacheRec {
  StencilOutlineRec **outlines; /* one per polygon; 0 the outer boundary, the others holes */
  int32_t **ext;                /* per polygon four indices: min x, max x, max y, min y */
  double allow1_x, allow1_y;    /* allowance of the first (moving) stencil */
  double allow2_x, allow2_y;    /* of the second (fixed) one */
  int32_t flip1, flip2;
  double angle1, angle2;        /* radians */
  double scale1;                /* scale of the first stencil */
  double scale2;                /* always 1.0 */
  int32_t mirror;               /* 1: computed against the mirrored stencil */
  double dist_x, dist_y;        /* the frame handed to the stencil hodograph */
  int32_t count;                /* polygons */
} HodoCacheRec;

/* The entries handed out: every array is allocated here and owned by the caller, who frees it
   with hodo_output_free. Set want_ext, want_areas and want_mirrored before the call for the
   optional arrays (ext, areas, mirrored stay null otherwise). */
typedef struct HodoOutput {
  double ***polys;    /* per entry its point arrays (copies) */
  int32_t ***ext;     /* per entry its extreme-vertex blocks */
  double **areas;     /* per entry its polygon areas */
  int32_t **counts;   /* per entry its vertex counts */
  int32_t *npolys;    /* per entry its number of polygons */
  int32_t *relative;  /* 1: in the fixed stencil's own coordinates; 0: absolute */
  int32_t *mirrored;  /* 1: against the mirrored stencil */
  int32_t n;          /* entries */
  int32_t want_ext, want_areas, want_mirrored;
} HodoOutput;
void hodo_output_free(HodoOutput *pOut);  /* frees every array; the wants stay */

/* The pair hodograph of a moving stencil against a fixed one (the fixed one mirrored when
   mirror is 1), in the fixed stencil's own coordinates, with level the coarsening mode (0
   none, 1 to 4 coarser). New outlines and blocks for the caller; 0, 99 or another nonzero
   value on failure. */
typedef int32_t (*HodoPairFn)(int32_t fixed, int32_t flip_fixed, double angle_fixed,
                              double allow_fixed_x, double allow_fixed_y, int32_t mirror,
                              int32_t moving, int32_t flip_moving, double angle_moving,
                              double allow_moving_x, double allow_moving_y, double scale,
                              double dist_x, double dist_y, StencilOutlineRec ***pOutlines,
                              int32_t ***pExt, int32_t *pCount, int32_t file_read,
                              int32_t file_write, int32_t level);
/* The reference positions that keep the stencil inside the surface (the corners as four (x,
   y) pairs): one rectangle, two on layer type 2. Result as for HodoPairFn. */
typedef int32_t (*HodoSurfaceFn)(const double *aCorners, int32_t nCorners, int32_t stencil,
                                 int32_t flip, double angle, double scale, double allow_x,
                                 double allow_y, StencilOutlineRec ***pOutlines,
                                 int32_t ***pExt, int32_t *pCount);
/* The hodograph of the moving stencil against surface obstacle k (mirrored when mirror is
   1), in absolute coordinates. Result as for HodoPairFn. */
typedef int32_t (*HodoObstacleFn)(int32_t obstacle, int32_t mirror, int32_t moving,
                                  int32_t flip, double angle, double allow_x, double allow_y,
                                  double scale, double dist_x, double dist_y,
                                  StencilOutlineRec ***pOutlines, int32_t ***pExt,
                                  int32_t *pCount);
extern HodoPairFn hg_lies_einen_hodo_aus_file_oder_berechne_ihn;
extern HodoSurfaceFn hg_bestimme_hodo_schabl_sb_direkt;
extern HodoObstacleFn hodo_obstacle_hodograph;
/* The number of the running request; hg_refresh_pair_hodograph forgets its reported pairs
   when it grows. Null: 0. */
extern int32_t (*hodo_request_number_hook)(void);

/* The cache tables, null when not allocated. */
extern HodoCacheRec ****hodo_pair_lists;
extern int32_t **hodo_pair_counts;
extern HodoCacheRec ****hodo_obstacle_lists;
extern int32_t **hodo_obstacle_counts;

/* Modes of hg_bestimme_hodo_zweier_plaz_umrisse */
#define HODO_MODE_PLACED 1
#define HODO_MODE_SURFACE 2
#define HODO_MODE_OBSTACLE 3

/* The hodographs of the candidate in slot a (flip, angle, scale) against the stencil in slot j
   (mode 1, with its flip and angle), the surface (mode 2) or obstacle j (mode 3), appended to
   *pOut. On folded layers a mirrored entry may follow the normal one. 0; 1 on a failed
   computation; 99 when the surface computation returned 99. */
int32_t hg_bestimme_hodo_zweier_plaz_umrisse(const PlacementRec *pState, int32_t a,
                                             int32_t flip_a, double angle_a, double scale,
                                             int32_t j, int32_t flip_b, double angle_b,
                                             double dist_x, double dist_y, int32_t mode,
                                             HodoOutput *pOut);
/* What mode 1 of hg_bestimme_hodo_zweier_plaz_umrisse hands out for the candidate in slot a
   against each of the n slots aSlots, without the copies: aXmin[i] the smallest x of the
   entries' first polygons (the positions the candidate may not take) once moved to slot
   aSlots[i]'s place, 1e99 when there are none; *pPockets the number of all entries' further
   polygons. Looks up, reflects or computes the same records as those calls in that order
   would, so that the cache grows alike. 0; 1 on a failed computation (the slots before the
   failing one are done); 99 when memory is short. */
int32_t hg_placed_pair_reaches(const PlacementRec *pState, int32_t a, int32_t flip_a,
                               double angle_a, double scale, double dist_x, double dist_y,
                               const int32_t *aSlots, int32_t n, double *aXmin,
                               int32_t *pPockets);
/* The hodograph of stencil a (moving) against stencil b (fixed, mirrored when mirror is 1),
   appended to *pOut as one entry in b's own coordinates. Level 0 uses the cache, 1 to 4
   recompute the record at that coarsening. 0; 99 or 1 when the computation failed. */
int32_t hg_bestimme_hodo_zweier_schabl_aus_liste(int32_t a, int32_t flip_a, double angle_a,
                                                 double scale, double allow_a_x,
                                                 double allow_a_y, int32_t b, int32_t flip_b,
                                                 double angle_b, double allow_b_x,
                                                 double allow_b_y, double dist_x,
                                                 double dist_y, int32_t mirror,
                                                 HodoOutput *pOut, int32_t level);
/* A pair of slots reported as overlapping: each further report of the same pair recomputes
   its cached hodograph one coarsening level higher (1, 2, 3, 4, then 4 again). 0. */
int32_t hg_refresh_pair_hodograph(const PlacementRec *pState, int32_t a, int32_t flip_a,
                                  double angle_a, double scale, int32_t b, int32_t flip_b,
                                  double angle_b, double dist_x, double dist_y, int32_t key);

int32_t hodo_cache_alloc(void);                                 /* the missing tables; 0 */
int32_t hodo_cache_free_record(HodoCacheRec *pRec, int32_t mode); /* mode 1 also the record */
/* The engine's free_hodograph_cache. */
int32_t hodo_cache_free(void);  /* every record and both tables; the pointers null; 0 */

/* Point reflection through the midpoint of a and b: (x, y) -> (a.x + b.x - x, a.y + b.y - y);
   areas and vertex order stay. reflect_outlines gives n new outlines (points, inner angles
   when present, area, count); reflect_polygons copies n polygons with their per-vertex
   arrays and areas when given. 0, or 99 when memory is short (nothing is handed out). */
int32_t reflect_outlines(StencilOutlineRec *const *aOutlines, int32_t n,
                         StencilOutlineRec ***pOut, int32_t *pN, const double *a,
                         const double *b);
int32_t reflect_polygons(const double *const *aPolys, const double *const *aVertexVals,
                         const double *aAreas, const int32_t *aCounts, int32_t n,
                         double ***pPolys, double ***pVertexVals, double **pAreas,
                         int32_t **pCounts, int32_t *pN, const double *a, const double *b);

#endif
