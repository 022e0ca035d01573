/*
 * stencil.h: the engine's record of one piece to place.
 *
 * PROVISIONAL: the stencil table builds the whole record (outlines, relations, constraints and
 * the rest); until then it holds the one field that the rotation interval routines need.
 *
 * Owns the record's layout; the interval arrays belong to the record (intervals.h).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_H

#include "nestengine/foundation/intervals.h"

typedef struct StencilRec {
  IntervalList rot_intervals;  /* the allowed rotation angles */
} StencilRec;

#endif
