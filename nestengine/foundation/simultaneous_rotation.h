/*
 * simultaneous_rotation.h: the groups of copies that must turn together.
 *
 * Every copy of a stencil with a simultaneous-rotation relation (StencilRelation type 512)
 * gets a group number from 1, shared by every copy of the partners that its relations name;
 * the engine's list of the groups' rotation ranges is rebuilt beside them.
 *
 * PROVISIONAL: the grouping comes with the laying-order code. Until then a request without
 * such relations needs no group and passes; one with them records that the grouping is missing
 * and reports failure, and its copies keep group 0 (none).
 *
 * Owns nothing yet; the groups go into the stencils' simrot_groups (stencil.h).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SIMULTANEOUS_ROTATION_H
#define VESTAMO_NESTENGINE_FOUNDATION_SIMULTANEOUS_ROTATION_H

#include <stdint.h>

/* Relation type of a simultaneous rotation (StencilRelation.type) */
#define RELATION_SIMULTANEOUS_ROTATION 512

/* Assigns the groups. Returns 0, or 99 when it cannot. */
int32_t assign_simultaneous_rotation_groups(void);

#endif
