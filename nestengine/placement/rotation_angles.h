/*
 * rotation_angles.h: the rotation angle an entry is laid at, and the list of distinct angles
 * used in a placement.
 *
 * Per stencil and flip value (flip index 0 .. 3: flip values 1, 2, 3 use their own index,
 * every other value index 0) the engine keeps a list of candidate angles in coarse-to-fine
 * order: the allowed angles (at least one degree apart, as the interval enumeration gives
 * them), refined around each by the stencil's rotation tolerance for large stencils, brought
 * into [0, 2pi), without the angles at which the stencil is wider than the surface. Each
 * candidate weighs (area / box area) x the box's height-to-length ratio clamped to
 * [0.8, 1.2]. Draws use a prefix of the list that grows with the fresh laying orders made.
 *
 * Per run at most one run-angle mode holds (half turns or quarter turns from the run's first
 * angle), drawn in phase state 0. A reference angle limits the candidates to within the
 * stencil's rotation tolerance of it, compared on the circle (6.27 lies within 0.05 of 0.01).
 *
 * Reads the stencil table, the run's placement (its limited-angle list) and the run loop's
 * rotation-group state. Owns the candidate cache (per request) and the run memory.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ROTATION_ANGLES_H
#define VESTAMO_NESTENGINE_PLACEMENT_ROTATION_ANGLES_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Modes of hg_bestimme_sinnvollen_drehwinkel */
#define ROT_DRAW_WEIGHTED 0   /* by weight */
#define ROT_DRAW_CYCLE 1      /* the candidates in turn */
#define ROT_DRAW_NO_REPEAT 2  /* by weight, each candidate once until all were used */
#define ROT_DRAW_RESET 9      /* forget the previous (stencil, flip) pair */

/* Results of hg_bestimme_sinnvollen_drehwinkel */
#define ROT_DRAWN 0           /* *pAngle written */
#define ROT_DRAWN_WRAPPED 1   /* written; the candidates have all been used since the last wrap */
#define ROT_NONE 9            /* no acceptable candidate; 0.0 written */

/* The angle (radians) for stencil s at the flip value, by the mode. A reference angle >= 0
   restricts the candidates to the stencil's rotation tolerance around it; -1.0 none. */
int32_t hg_bestimme_sinnvollen_drehwinkel(int32_t s, int32_t flip, int32_t mode,
                                          double reference, double *pAngle);

/* The limited-angle list of a placement (capacity g_max_limited_angles; nothing with 0):
   mode 1 adds the angle unless one within 1e-6 is listed (a full list reports "Max rot
   angle num exceeded. Error." and stays), mode 2 removes the listed angle within 1e-6,
   mode 3 empties the list. 0. */
int32_t hg_verwalte_begrenzte_drehwinkel(PlacementRec *pPlaz, double angle, int32_t mode);

/* The candidate list of (s, flip) as built for the current request, for inspection: its
   total count, the active count of the last draw, and the angles (null while not built). */
int32_t rotation_candidates(int32_t s, int32_t flip, const double **ppAngles,
                            int32_t *pTotal, int32_t *pActive);

/* The run-angle mode of the current run: 0 none, 1 half turns, 2 quarter turns. */
int32_t rotation_run_mode(void);

/* Frees the candidate cache (the next call of a request rebuilds it). */
void rotation_angles_free(void);

#endif
