/*
 * groups.h: pattern groups, circular rings of patterns through PatRec.groupNext.
 *
 * Following the links from any member visits every member once and comes back to it; a ring
 * has at least two members, and a pattern whose link is nil belongs to no group. Every walk
 * here starts at the given pattern and stops when a link is nil or leads back to the start (so
 * an ungrouped pattern is a ring of one), or after as many steps as the document has patterns
 * (a damaged ring never hangs a walk).
 *
 * Group operations take their centre or line in the frame of the member they are called with
 * (the first member) and move it into every other member m's frame by adding
 * offset(first) - offset(m) to a point.
 *
 * Links live in memory only: files do not store them. The pass mark of a group command is
 * kSeamCmdMark of PatRec.seamMode.
 *
 * Owns the ring operations.
 */
#ifndef VESTAMO_PATMODEL_GROUPS_H
#define VESTAMO_PATMODEL_GROUPS_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;

/* fn on every member; 1 when some call answered nonzero. */
int forEachGroupPat(PatRec **pat, int (*fn)(PatRec **pat));
/* Takes pat out of its ring and closes the ring behind it; a ring of two leaves the other
   member without a link. 0 when pat had no link. */
int removeFromGroup(PatRec **pat);
/* Links pat into member's ring right behind member; 0 when member has no link. */
int addToGroupOf(PatRec **pat, PatRec **member);
/* The link becomes nil without touching the ring it named. */
void clearGroupLink(PatRec **pat);
/* Every member in selection 1; the selection changed hook is called. 1. */
int selectGroup(PatRec **pat);
/* Every pattern of the current document whose group has a selected visible member is
   selected; 0 when no pattern was selected, else 1. */
int selectWholeGroups(void);
/* With throughParents a linked copy stands for its parent. */
int isSameGroup(PatRec **a, PatRec **b, int throughParents);
/* The centre of the members' region bounds united in document coordinates, in the first
   member's frame. */
void getGroupCenter(PatRec **pat, DPoint *centre);
/* Flips every member about the group centre (axis 1 a vertical line, 2 a horizontal one). */
int flipGroup(PatRec **pat, int axis, int mark, int rebuild);
/* Rotates every member about centre (the first member's frame); with mark each gets the pass
   mark, with grading the turn is composed into each member's accumulated rotation and its
   copies' (rotateGroupGrading), their regions rebuilt with rebuild. Interactive tracking turns
   with all three off and records the whole turn at its end. 1. */
int rotateGroup(PatRec **pat, DPoint centre, double cosA, double sinA, int mark, int grading,
                int rebuild);
/* Composes (cosA, sinA) into every member's accumulated rotation and its copies'; with
   rebuild their regions are rebuilt. */
void rotateGroupGrading(PatRec **pat, double cosA, double sinA, int rebuild);
/* Turns every member back by the first member's accumulated rotation about the group centre
   (rotatePatBack), each with the pass mark. */
void unrotateGroup(PatRec **pat);
/* Mirrors every member about a*x + b*y + c = 0 (the first member's frame, (a, b) of unit
   length): the same line in each member's frame; with shift the member is moved so that the
   line is exactly its mirror line; with rebuild its regions and its copies' are refreshed. */
int mirrorGroupAbout(PatRec **pat, double a, double b, double c, int mark, int rebuild, int shift);
/* The region of every member and of each member's linked copies. */
void makeGroupRgns(PatRec **pat);
/* The members' screen rectangle, grown by 30 pixels. */
void groupScreenRect(PatRec **pat, Rect *out);
/* Every ring of the current document is closed and has two or more members, and no pattern
   is in two rings. */
bool checkGroupRings(void);

#endif
