/*
 * entry_laying.h: laying an entry of the run's placement at a pose, and lifting it again.
 *
 * Laying brings the entry's placed copies of its stencil's outline and holes to the pose
 * (mirrored by the flip and turned counter-clockwise by the angle about the reference point,
 * which then moves to the position), refreshes its extreme vertices, its fold side on folded
 * and double layers, and records the hole relations between it and the other laid entries:
 * when entry s lies in hole j of entry h, h's member list j holds s, s's host list holds
 * (h, j), and h's sitter count counts the relation. Lifting dissolves the relations of an
 * entry and, when asked, takes it out of the placement.
 *
 * The placed copies live in the placement and are reused from one laying to the next.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ENTRY_LAYING_H
#define VESTAMO_NESTENGINE_PLACEMENT_ENTRY_LAYING_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Modes of plaz_move_entry */
#define LAY_FROM_STENCIL 2  /* rebuild the copies from the stencil and move them from its own
                               pose; every caller of the run passes it */
                            /* any other mode moves the existing copies from the entry's pose */

/* Lays entry e at (x, y), flip and angle (radians). set_placed 1 marks it placed and counts it
   (small entries: below a quarter of the largest stencil area, composites apart). 0, 99 when
   memory is short (the entry keeps what it had), 9 for an entry outside the placement or a
   stencil without outline. */
int32_t plaz_move_entry(PlacementRec *pPlaz, int32_t e, double x, double y, int32_t flip,
                        double angle, int32_t mode, int32_t set_placed);

/* Dissolves e's hole relations in both directions; a mode other than 0 also takes e out of the
   placement and its counts. 0. */
int32_t plaz_entry_unlink(PlacementRec *pPlaz, int32_t e, int32_t mode);

#endif
