/*
 * groupcmds.h: groups and pairs of placed pieces. A group is a ring of placed pieces linked by
 * PatInstance.groupNext (a piece alone has no link); it moves, turns and flips as one about the
 * centre of its members' box. A pair is a ring of two in which one piece was laid onto the
 * other: both carry the paired bit (kInstSingleOfPair), each entry gets one unit back, and the
 * smaller piece (by entry area; the moved one on equal areas) carries the set-aside bit and is
 * left out of the used area.
 *
 * Every ring operation keeps every ring closed: a piece leaves its old ring before it joins
 * another, and a walk that does not come back to its start stops (a broken ring is never
 * followed for ever).
 *
 * Owns these routines. The alignment dialog is alignchoice.h's (gAlignChoice); the selection
 * counts are mrkselect.h's; the stock and bundles are the marker model's.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_GROUPCMDS_H
#define VESTAMO_MARKER_APP_EDIT_GROUPCMDS_H

#include <stdint.h>

struct PatInstance;

/* Bit of PatInstance.flags: a member already turned or flipped with its group. */
enum { kInstGroupDone = 0x80 };

/* ---- The ring ---- */
/* The piece out of its ring (the rest stays a ring, or loses its link when one is left). */
void leaveGroupRing(PatInstance **piece);
/* Members of the piece's ring, the piece included (1 without a link). */
int32_t groupRingSize(PatInstance **piece);

/* ---- Grouping ---- */
/* The selected visible pieces of list 1 linked into one ring in list order (nothing with fewer
   than two). While an undo of an ungroup runs, the rings that ungroup dissolved come back as
   they were instead. */
int groupSelectedPieces(void);
/* Every selected visible piece out of its ring; the selected pairs dissolved (unpaired), the
   others kept. */
int ungroupSelectedPieces(void);
void selectGroupMates(PatInstance **piece);
void deselectGroupMates(PatInstance **piece);

/* ---- Group-wide transformations ---- */
void getGroupCenter(PatInstance **piece, double *x, double *y);
bool canRotateGroup(PatInstance **piece);
int rotateGroup(PatInstance **piece, double cosA, double sinA);
int rotateGroupExcept(PatInstance **piece, PatInstance **leftOut, double cosA, double sinA);
int flipGroup(PatInstance **piece, int axis);
int flipGroupExcept(PatInstance **piece, PatInstance **leftOut, int axis, int flag);
/* Each member, in ring order, placed once more (taken from stock) moved by (dx, dy); the copies
   form a ring of their own (a single copy has no link) and are selected. 1 when a copy was
   made; a member that cannot be copied is left out. */
int duplicateGroup(PatInstance **piece, double dx, double dy);
bool setAsideMateBit1Clear(PatInstance **piece);
bool inSameGroup(PatInstance **a, PatInstance **b);
void moveWithGroup(PatInstance **piece, double dx, double dy);

/* ---- Pairs ---- */
/* Refused with the alert beep (0) when both are already in one ring. */
int pairPatInstances(PatInstance **moved, PatInstance **onto);
void unpairPatInstances(PatInstance **moved, PatInstance **onto);
/* The first two selected visible pieces of list 1 paired after dialog 420: 1 with the vector the
   moved piece went and both pieces, 0 when refused or cancelled. */
int pairSelectedPieces(double *dx, double *dy, PatInstance ***onto, PatInstance ***moved);

/* The hook forms (placedhooks.h) installed by installMarkerPlacement. */
int selectGroupHook(PatInstance **piece);
int inSameGroupHook(PatInstance **a, PatInstance **b);

#endif
