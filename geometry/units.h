/*
 * units.h: the model unit of every coordinate the kernel holds.
 *
 * Model coordinates are doubles in units of one fifth of a centimetre: five model units to the
 * centimetre, and at zoom 1 one model unit is one window pixel (the pick radius of 5 pixels is
 * the same number). Lengths along outlines, seam and dart tests and grade-rule deltas are kept
 * in centimetres, that is model distance divided by kModelUnitsPerCm.
 *
 * Owns this one constant, which the drawing and plotting routines call gUnitsPerCm: every 5 that
 * means model units per centimetre uses it. Display units (metric, imperial) belong to the
 * document.
 */
#ifndef VESTAMO_GEOMETRY_UNITS_H
#define VESTAMO_GEOMETRY_UNITS_H

constexpr int kModelUnitsPerCm = 5;  /* model units in one centimetre */

#endif
