/*
 * groups.h: the circular rings of grouped patterns.
 *
 * PROVISIONAL: only taking a pattern out of its group is here; grouping commands come with the
 * piece-group module.
 *
 * Owns removePatFromGroup and selectWholeGroups.
 */
#ifndef VESTAMO_PATMODEL_GROUPS_H
#define VESTAMO_PATMODEL_GROUPS_H

struct PatRec;

void removePatFromGroup(PatRec **pat);  /* closes the ring behind it, clears its groupNext */
/* Every pattern of the current document whose group has a selected member (selection 1) is
   selected, refusals as selectPat's; 1 when any became selected. The caller invalidates the
   selection summary. */
int selectWholeGroups(void);

#endif
