/*
 * tolerances.h: every tolerance and probe length of the geometry kernel, in one place.
 *
 * Tolerances are stated in the units of the quantity they are compared with; the comment beside
 * each says which. Squared distances are compared with squared tolerances, so no square root is
 * taken in a comparison (0.25 means a distance of 0.5).
 *
 * Owns these constants only.
 */
#ifndef VESTAMO_GEOMETRY_TOLERANCES_H
#define VESTAMO_GEOMETRY_TOLERANCES_H

#include "geometry/units.h"

/* The kernel's general tolerance. Compared with squared lengths (two points coincide), with
   determinants (two lines or segments are parallel), with parameters (snapping to 0 or 1) and
   with single coordinate differences, as each routine states. Far below anything a user can
   draw: a ten-thousandth of a model unit. */
constexpr double kGeomTol = 0.0001;

/* normLineFromPts refuses two points whose squared distance is below this: points closer than
   0.01 model units do not fix a direction. */
constexpr double kLinePtsMinDistSq = 0.0001;

/* ptTowardsAtDist nudges coinciding points apart by this much in x and y, so that a direction
   exists; twice the general tolerance, so the nudged points no longer count as equal. */
constexpr double kCoincideNudge = 0.0002;

/* Probe length: how far the side and turn tests step along a line to get a second point.
   One centimetre in model units; any length well above kGeomTol gives the same answers. */
constexpr double kProbeStep = (double)kModelUnitsPerCm;

/* dPtToPt keeps platform coordinates within +-32767 (not -32768), so that negating a
   converted coordinate still fits in 16 bits. */
constexpr double kPlatformCoordMax = 32767.0;

#endif
