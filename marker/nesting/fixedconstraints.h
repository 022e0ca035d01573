/*
 * fixedconstraints.h: the constraint groups that restrict where a polygon may lie across the
 * fabric width: pieces kept in place (FIXED_POSITION point form at their first vertex), the
 * keep-out band of open fabric, stripe links (FIXED_STRIPE_FLIP_ROT_DEP, a height per turn),
 * zones across the width and dividing lines (FIXED_POSITION band form).
 *
 * Lengths are engine units; W is the request's surface width, halved on folded fabric (Wl)
 * where the bands are measured on the folded width. The zone boundaries, zone margin and the
 * dividing lines are read from the current marker's nesting record (nestdata.h).
 *
 * Owns these helpers; the groups' counting and building are called by buildNestConstraints
 * (nestconstraints.h).
 */
#ifndef VESTAMO_MARKER_NESTING_FIXEDCONSTRAINTS_H
#define VESTAMO_MARKER_NESTING_FIXEDCONSTRAINTS_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

/* Entry k becomes a point form {polygon, x, y, 0, 0, 0, 0}: 1, or 0 when memory is short. */
int addFixedPoint(int32_t k, int32_t polygon, double x, double y, NestRequest *req);
/* Entry k becomes a band form {polygon, 0, 0, 1e20, 1e20, lower, upper}: 1, or 0. */
int addFixedBand(int32_t k, int32_t polygon, NestRequest *req, double lower, double upper);
/* The band between the dividing lines around gap j (0 .. L) with the allowance a; inner is 0
   for the two outer gaps. */
void gapBand(int32_t j, double Wl, double a, double *lower, double *upper, uint8_t *inner);
/* Width of the widest gap for allowance 0, and whether it is an inner one. */
void widestGap(double Wl, double *width, uint8_t *inner);
/* A bounding line of gap j touches the band [lower, upper] (truncated to whole numbers);
   *side 0 for the gap's lower line, 1 for its upper one. */
uint8_t bandTouchesLine(int32_t j, int32_t lower, int32_t upper, int32_t *side);
/* The overlap of two bands [a0, a1] and [b0, b1] into out: 1, or 0 when they are disjoint. */
uint8_t intersectBands(const double a[2], const double b[2], double out[2]);
/* Some member of a SIMULT_ROTATION group containing the polygon has a FIXED_POSITION entry. */
uint8_t groupHasFixedMember(int32_t polygon, const NestRequest *req);
/* Smallest and largest y of the request's polygon. */
void polygonYRange(const NestRequest *req, int32_t polygon, double *ymin, double *ymax);

#endif
