/*
 * hodo_acquisition.h: the hodographs the solution space of a candidate is built from, as the
 * placement provides them to the hodograph cache: the hodograph of a stencil pair (computed
 * every time; no hodograph store answers in this engine), the hodograph of a stencil against a
 * surface obstacle (a hole of the request, a remnant or the outside of an irregular surface),
 * the rectangle of reference positions that keeps a stencil on the surface, and the stencil
 * extremes it is measured by.
 *
 * hodo_acquisition_install puts the three services into the hodograph cache's hooks
 * hg_lies_einen_hodo_aus_file_oder_berechne_ihn, hodo_obstacle_hodograph and
 * hg_bestimme_hodo_schabl_sb_direkt (hodo_cache.h); the engine calls it at start-up. Errors
 * are recorded under those names.
 *
 * The border routine turns a stencil that is taller than the surface at its angle to an angle
 * at which it fits, asking stencil_fitting_angles_fn for those angles: by default
 * fitting_rotation_angles of the yield routines; tests put their own in its place.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_HODO_ACQUISITION_H
#define VESTAMO_NESTENGINE_PLACEMENT_HODO_ACQUISITION_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"

/* The angles (radians, ascending from the first) at which the stencil fits into the width,
   in a new array (ne_malloc, the caller frees it) with its length. 0 when it answers (at least
   one angle); any other value: no answer, outputs null and 0. */
typedef int32_t (*StencilFittingAnglesFn)(int32_t stencil, double width, double **paAngles,
                                          int32_t *pCount);
extern StencilFittingAnglesFn stencil_fitting_angles_fn;

/* The stencil's extremes at flip and angle with the alignment allowance (ax, ay), scaled
   about its reference point by scale. Every output may be null. 0. */
int32_t stencil_extremes_scaled(int32_t stencil, int32_t flip, double angle, double scale,
                                double ax, double ay, double *pXmin, double *pXmax,
                                double *pYmin, double *pYmax);

/* The pair hodograph of the moving stencil against the fixed one, in the fixed stencil's
   coordinates: one new outline record per ring (points, per-vertex values, count, area) and
   per ring the four extreme indices (pExt may be null). 0, or 99 with "Hodographenanzahl ist
   0" when no ring results. file_read and file_write are accepted and ignored. */
int32_t placement_pair_hodograph(
    int32_t fixed, int32_t flip_fixed, double angle_fixed, double allow_fixed_x,
    double allow_fixed_y, int32_t mirror, int32_t moving, int32_t flip_moving,
    double angle_moving, double allow_moving_x, double allow_moving_y, double scale,
    double dist_x, double dist_y, StencilOutlineRec ***pOutlines, int32_t ***pExt,
    int32_t *pCount, int32_t file_read, int32_t file_write, int32_t level);

/* The hodograph of the moving stencil against surface obstacle k (0-based; mirrored about the
   surface's middle when mirror is 1), in absolute coordinates, as placement_pair_hodograph
   hands it out; 0, or 99 with "Hodographenanzahl ist 0". */
int32_t placement_obstacle_hodograph(int32_t obstacle, int32_t mirror, int32_t moving,
                                     int32_t flip, double angle, double allow_x, double allow_y,
                                     double scale, double dist_x, double dist_y,
                                     StencilOutlineRec ***pOutlines, int32_t ***pExt,
                                     int32_t *pCount);

/* The reference positions that keep the stencil on the surface (aCorners: (L, min y),
   (min x, min y), (min x, W), (L, W)): one rectangle, two (lower and upper half) on layer type
   2, as new outline records with area, and per ring the extreme indices 1, 0, 2, 0 (pExt may
   be null). 0; 1 when the stencil did not fit and its rotation was fixed to a fitting angle
   (try again); 99 when it fits at none of its angles. On 1 and 99 nothing is handed out. */
int32_t placement_surface_hodograph(const double *aCorners, int32_t nCorners, int32_t stencil,
                                    int32_t flip, double angle, double scale, double allow_x,
                                    double allow_y, StencilOutlineRec ***pOutlines,
                                    int32_t ***pExt, int32_t *pCount);

/* Installs the three hodograph routines above into the hodograph cache's hooks. 0. */
int32_t hodo_acquisition_install(void);

#endif
