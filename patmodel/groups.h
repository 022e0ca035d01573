/*
 * groups.h: the circular rings of grouped patterns.
 *
 * PROVISIONAL: only taking a pattern out of its group is here; grouping commands come with the
 * piece-group module.
 *
 * Owns removePatFromGroup.
 */
#ifndef VESTAMO_PATMODEL_GROUPS_H
#define VESTAMO_PATMODEL_GROUPS_H

struct PatRec;

void removePatFromGroup(PatRec **pat);  /* closes the ring behind it, clears its groupNext */

#endif
