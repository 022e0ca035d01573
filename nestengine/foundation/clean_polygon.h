/*
 * clean_polygon.h: removal of coincident neighbours, small corners and spikes, bow ties and
 * straight vertices from an outline, in place.
 *
 * PROVISIONAL: the cleaning comes later. Until then it records an error entry saying so, leaves
 * the outline as it is and fails with 99.
 *
 * Owns nothing; it works on the caller's arrays.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CLEAN_POLYGON_H
#define VESTAMO_NESTENGINE_FOUNDATION_CLEAN_POLYGON_H

#include <stdint.h>

/* aAngles (or null) is kept in step with the points; *pnCount in: n (-1: do nothing), out: the
   new count. options: bit 0 coincident neighbours, bit 1 small corners, bit 2 crossing edges,
   bit 3 straight vertices. mode 0 cuts convex corners, 1 fills reflex ones. Returns 0
   (provisional: 99, nothing changed). */
int32_t clean_polygon(double *aPoints, double *aAngles, int32_t *pnCount, int32_t options,
                      int32_t mode, double spike_area, double spike_angle, double corner_area);

#endif
