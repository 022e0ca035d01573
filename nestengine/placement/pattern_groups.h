/*
 * pattern_groups.h: the pattern-matching groups of the stencils' relations.
 *
 * With a fabric pattern in force, relations that must match the pattern together get one
 * group number: for each pattern-matching relation e of a stencil not yet in a group, a new
 * number goes to every ungrouped relation of the same stencil at e's point (within 1e-15, e
 * included) and to the partner's matching relation (at the reverse index) when that one has no
 * group yet. A pattern-position relation gets group 0; simultaneous-rotation relations keep -1.
 * Without a pattern every group stays as it is (-1 after validation).
 *
 * Owns nothing; the groups are the relations' (stencil.h).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_PATTERN_GROUPS_H
#define VESTAMO_NESTENGINE_PLACEMENT_PATTERN_GROUPS_H

#include <stdint.h>

/* Numbers the groups from 1 in stencil and relation order. Returns 0. */
int32_t group_pattern_partners(void);

#endif
