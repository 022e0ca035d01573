/*
 * clean_polygon.h: removal of coincident neighbours, small corners and spikes, bow ties and
 * straight vertices from a closed outline, in place.
 *
 * Four passes, each chosen by one option bit, run in a fixed order; the set of passes repeats
 * until a whole cycle no longer changes the vertex count. The mode says on which side small
 * corners may be removed: 0 cuts convex corners and spikes off (the outline shrinks), 1 fills
 * reflex corners and notches in (it grows); the vertex angle is the interior angle of the
 * engine's positively oriented outlines (see angles.h).
 *
 * Owns nothing and allocates nothing: removals shift the tail of the caller's arrays down.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CLEAN_POLYGON_H
#define VESTAMO_NESTENGINE_FOUNDATION_CLEAN_POLYGON_H

#include <stdint.h>

/* Option bits of clean_polygon. */
#define CLEAN_COINCIDENT 1  /* bit 0: neighbours within 10^-3 in x and y become one */
#define CLEAN_CORNERS 2     /* bit 1: small spikes, notches, corners and hairlines */
#define CLEAN_CROSSINGS 4   /* bit 2: edge i crossing edge i + 2 (a small bow tie) */
#define CLEAN_STRAIGHT 8    /* bit 3: straight vertices */

/* aAngles (or null) is kept in step with the points and holds their vertex angles afterwards
   where a change touched them; *pnCount in: n (-1: do nothing), out: the new count. mode 0 cuts
   convex corners and spikes, 1 fills reflex corners and notches, other values remove only
   hairline notches in the corner pass. spike_area and spike_angle: a corner sharper than
   spike_angle (radians) with a triangle below spike_area is a spike; corner_area: a convex
   (mode 0) or reflex (mode 1) corner with a triangle below it goes. Returns 0. */
int32_t clean_polygon(double *aPoints, double *aAngles, int32_t *pnCount, int32_t options,
                      int32_t mode, double spike_area, double spike_angle, double corner_area);

/* The cleaning of a few marked vertices, as where a join cut into an outline: a marked vertex
   goes when it lies within 10^-3 in x and y of its successor or is the tip of a spike (as in
   mode 0); the neighbours of a removed vertex are marked in turn, so a spike several vertices
   deep goes whole, and nothing is removed elsewhere. aMarks holds one flag per vertex (nonzero:
   marked) and is kept in step with the points; the outline keeps three vertices at least.
   Returns 0. */
int32_t clean_polygon_marked(double *aPoints, unsigned char *aMarks, int32_t *pnCount,
                             double spike_area, double spike_angle);

#endif
