/*
 * groupcmds.h: the group commands of the pattern menu: grouping the selected patterns (code
 * 108) and ungrouping them (code 109), both through the undo recorder, whose snapshot of the
 * selected patterns brings the old links back on Undo.
 *
 * Rings stay closed: a pattern that joins a new ring leaves its old one first, an ungroup takes
 * each selected member out of its ring (a member left alone loses its link), and debug builds
 * check every ring after each group command.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GROUPCMDS_H
#define VESTAMO_DESIGN_COMMANDS_GROUPCMDS_H

#include <stdint.h>

enum { kCodeGroup = 108, kCodeUngroup = 109 };

/* Whole groups touched by the selection are selected, dependents deselected, and the visible
   selected patterns become one ring in list order (nothing with fewer than two). 1. */
int groupSelectedPats(void);
/* Every visible selected pattern leaves its ring; 1 when any had a link. */
int ungroupSelectedPats(void);
int32_t doGroupSelectedPats(void);
int32_t doUngroupSelectedPats(void);

#endif
