/*
 * grain_line.h: the fabric's grain direction along the marker, the correction that turns a
 * proposed placement with the grain, and where a left/right partner lies on folded and
 * double-layer fabric.
 *
 * The grain line is a chain of points with increasing x along the marker; its direction over
 * an x range is the length-weighted mean of its segments' directions there (angles from 3pi/2
 * on count as small negative turns). follow_grain_line turns the stencil by that mean under it,
 * searches nearby for the legal turned position whose box is closest to the proposed one
 * (inside the surface band, clear of obstacles and placed entries), and moves it into contact
 * along the grain and then upwards. A search that finds nothing ends with 1 instead of going
 * on: once the search has moved a hundred stencil widths away without a legal position.
 *
 * With the grain line's partner priority (grain_partner_mode 1) on folded or double-layer
 * fabric, a left/right stencil carries its partner at its mirrored position through the search
 * and the contact moves: the partner must lie in the band and clear of everything too.
 *
 * A pair leader on folded or double-layer fabric (its first entry is laid as a mirrored pair)
 * stays in the lower half of the band, and the obstacles are also seen mirrored into it.
 *
 * Reads the grain line, the surface box and obstacles, the stencil table and the placement
 * given. Owns nothing; working outlines are freed before returning.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_GRAIN_LINE_H
#define VESTAMO_NESTENGINE_PLACEMENT_GRAIN_LINE_H

#include <stdint.h>

#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/run_placement.h"

/* *pAngle: the mean grain direction over [x1, x2] (x1 < x2), radians; 0 without a grain line.
   Returns 0. */
int32_t mean_grain_angle(double x1, double x2, double *pAngle);

/* Where the reference point of stencil k's left/right partner lies (pOut[2]) for the partner's
   flip and angle, when k lies with its reference point at (x, y) with the given flip and angle:
   the partner's left edge at k's, its top edge mirrored across the band given by pSurface (min
   x, min y, max x, max y). Returns 0; 1 without a partner or on open fabric (nothing written). */
int32_t lr_partner_position(int32_t k, const double *pSurface, double x, double y, int32_t flip,
                            double angle, double *pOut, int32_t partner_flip,
                            double partner_angle);

/* Where the lower piece of a double-layer pair (stencil own, at own_flip and own_angle) lies
   when its upper piece, stencil P, lies with its reference point at pPos with flip and angle:
   its mirror image across the fold of the band pBox (the mirror of a height t is min y + max y
   - t). The lower piece's box starts at the same x as P's, and its bottom lies at the mirror of
   P's top. Returns 0 with pOut written; 1 when a stencil number is not in the table. */
int32_t mirror_partner_position(int32_t P, const SurfaceBox *pBox, const double *pPos,
                                int32_t flip, double angle, double *pOut, int32_t own_flip,
                                double own_angle, int32_t own);

/* The grain correction of stencil k (its first entry in pPlaz) proposed at pPosition[2] with
   *pAngle (radians): writes the corrected position and angle and *pFound 1. Returns 0 when it
   wrote a position, 1 when no legal turned position was found (nothing written, *pFound 0),
   99 when memory is short. */
int32_t follow_grain_line(const PlacementRec *pPlaz, int32_t k, double *pPosition,
                          double *pAngle, int32_t *pFound);

/* 1 when the first entry of stencil k is laid as a mirrored pair on folded or double-layer
   fabric (it must stay in the lower half of the band). */
int32_t is_pair_leader(const PlacementRec *pPlaz, int32_t k);

#endif
