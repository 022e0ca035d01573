/*
 * constraint_translation.h: the request's constraints, checked and turned into what the
 * placement reads: entries on the stencils (relations, variant groups, left-right partners,
 * overlap partners, folds, fixed positions, base contours, common strips, proximity lists) and
 * the run-state values of constraint_data.h.
 *
 * Constraints are taken in array order, one at a time, after every polygon has become a
 * stencil. Before a constraint's record is read, every polygon index and element count in it
 * (and every array it points to) is checked: a bad one is reported at level 9 and ends the
 * validation. Findings go through the error details under "textile_nesting_api". The host's
 * records are only read: a correction (the grain line's first x) is made on the engine's copy.
 *
 * Owns nothing beyond what it adds to the stencils and to constraint_data.h.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_CONSTRAINT_TRANSLATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_CONSTRAINT_TRANSLATION_H

#include <stdint.h>

#include "nestengine/placement/nesting_api.h"

/* Counts of points and elements that are not bounded by the polygon count are bounded by this. */
#define NEST_MAX_CONSTRAINT_ELEMENTS 1000000

/* 0 when 0 <= index < polygon_count; else code 139 (level 9) with (index, constraint, type)
   and 1. */
int32_t check_polygon_index(int32_t index, int32_t polygon_count, int32_t type,
                            int32_t constraint_number);
/* 0 when low <= count <= high; else code 140 (level 9) with (count, constraint, type) and 1. */
int32_t check_element_count(int32_t count, int32_t low, int32_t high, int32_t type,
                            int32_t constraint_number);
/* 0 when the constraint's record can be read safely: its record and arrays are present, every
   polygon index lies in 0..polygon_count - 1 (a base contour's may also be too large: that is
   the translation's own finding) and every count is in range (member counts up to the polygon
   count, vertex counts of at least 3). Else 1 after one level-9 report. Types that are not read
   pass. */
int32_t check_constraint_indices(const NestConstraint *pConstraint, int32_t constraint_number,
                                 int32_t polygon_count);

/* Checks and translates every constraint of the request in order. aRotation holds the
   engine's copy of the polygons' rotation arguments; a constraint that fixes a polygon's angle
   sets its argument to 360.0 there, so later constraints see the fixed polygon. Returns 0, 1
   when the validation must stop (an index or count error, an impossible variant), or 99 when
   memory is short. */
int32_t translate_constraints(double *aRotation);

#endif
