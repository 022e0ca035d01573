/*
 * pickradius.h: the pick radius of pattern windows.
 *
 * gPickRadius is the radius in window pixels within which a click picks a point, and, because
 * at zoom 1 one model unit is one window pixel and five model units make a centimetre, it is
 * also the factor between model units and centimetres that lengths along outlines are divided
 * by. The two meanings are one number on purpose: every stored length relies on it.
 *
 * Owns this constant only; the model unit itself is described in geometry/units.h.
 */
#ifndef VESTAMO_GEOMETRY_PICKRADIUS_H
#define VESTAMO_GEOMETRY_PICKRADIUS_H

#include "geometry/units.h"

constexpr int gPickRadius = kModelUnitsPerCm;  /* 5: pixels of the pick radius, units per cm */

#endif
