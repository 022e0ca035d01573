/*
 * simultaneous_rotation.h: the groups of copies that must turn together.
 *
 * Every call numbers afresh: every copy of a stencil with a simultaneous-rotation relation
 * (StencilRelation type 512) that has no group yet founds one, numbered from 1; every copy of each partner that the
 * stencil's relations name takes the same number. Beside the numbers, the list of groups refers
 * each group to the rotation ranges of the stencil that founded it.
 *
 * Owns the list of groups. It refers into the stencil table and is rebuilt on every call; the
 * per-copy numbers go into the stencils' simrot_groups (stencil.h), which the stencils own.
 * free_simultaneous_rotation_groups drops the list with the stencil table.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SIMULTANEOUS_ROTATION_H
#define VESTAMO_NESTENGINE_FOUNDATION_SIMULTANEOUS_ROTATION_H

#include <stdint.h>

#include "nestengine/foundation/intervals.h"

/* Relation type of a simultaneous rotation (StencilRelation.type) */
#define RELATION_SIMULTANEOUS_ROTATION 512

/* Per group number from 1 to g_rot_group_count the founder's rotation ranges; element 0 holds
   nothing. */
extern const IntervalList **g_rot_group_ranges;
extern int32_t g_rot_group_count;

/* Numbers the groups. Relations whose partner is not a stencil of the table are passed over.
   Returns 0, or 99 when memory is short (recorded in the error list; the groups numbered so
   far stay). This is build_simult_rotation_groups. */
int32_t assign_simultaneous_rotation_groups(void);
/* Drops the list of groups (not the stencils' numbers); returns 0. */
int32_t free_simultaneous_rotation_groups(void);

#endif
