/*
 * mrklists.h: the upkeep of a marker's placed-piece lists. Lists 1, 2, 4 and 8 keep the pieces
 * sorted by the sides of their integer boxes (left ascending, right descending, top ascending,
 * bottom descending, with the tie-breaks of placedlists.h; a new node goes before its equals);
 * list 16 is the optional cut order, the sequence in which the cutter takes the pieces, absent
 * when none was set.
 *
 * Pieces that moved carry their moved bit (and the marker its moved option bit) until the next
 * re-sort, which takes out only the moved nodes and inserts them again. A hidden (deleted) piece
 * stays in every list until it is purged. A node that cannot be made leaves every list as it
 * was; the shared out-of-memory flag (services/ui/memfail.h) tells the failure.
 *
 * Owns these routines. The nodes, the sorted insertion and the band queries are the marker
 * model's (marker/model/mrklist.h, placedlists.h); the marker-end redraw is a redraw request
 * (marker/app/draw/mrkinval.h).
 */
#ifndef VESTAMO_MARKER_APP_EDIT_MRKLISTS_H
#define VESTAMO_MARKER_APP_EDIT_MRKLISTS_H

#include <stdint.h>

struct MrkDoc;
struct MrkListNode;
struct PatInstance;

/* The temporary mark listContainsAll sets on the pieces of a list; clear outside it. */
enum { kInstListMark = 0x80 };

/* The head of list 1, 2, 4, 8 or 16; nil for any other code. */
MrkListNode **getInstanceListHead(int order, MrkDoc **doc);

/* The piece into lists 1, 2, 4 and 8 (sorted, or at their heads to be placed by the next
   re-sort) and at the end of the cut order when there is one: 1, or 0 with every list as it
   was when a node cannot be made. */
int insertInstanceInLists(PatInstance **piece, int sorted, MrkDoc **doc);
/* A node for the piece into the list (sorted or at its head); the list's new head, which is
   also stored. Without memory the list stays as it was. */
MrkListNode **insertInstanceNode(int order, PatInstance **piece, int sorted, MrkDoc **doc);

/* On the current marker: 1 on success. */
int appendCutOrder(PatInstance **piece);
int removeFromCutOrder(PatInstance **piece);
MrkListNode **findCutOrderNode(PatInstance **piece, MrkDoc **doc);
/* The cut order by left side ascending, equal left sides bottom first: 1, or 0 with the lists
   as they were when a node cannot be made. */
int sortCutOrder(MrkDoc **doc);
/* A new cut order: a copy of list 1 (copy nonzero) or sorted; 1 when the marker has one. */
int resetCutOrder(MrkDoc **doc, int copy);
void disposeCutOrder(MrkDoc **doc);
/* Disposes the cut order when it is list 1's order, which needs no list of its own. */
void dropDefaultCutOrder(MrkDoc **doc);
/* In the current marker's cut order b afterwards follows a directly (at the head: a goes in
   front of b): 1 when done or already so, 0 when the node to move is not in the list. */
int moveCutOrderAfter(MrkListNode **a, MrkListNode **b);
/* 1 when every piece of list b is in list a; 0 when either list is empty. */
int listContainsAll(int orderA, int orderB, MrkDoc **doc);

/* The moved pieces' nodes taken out and inserted again; the new head. */
MrkListNode **resortList(int order, MrkListNode **head);
/* Lists 1, 2, 4 and 8 re-sorted when something moved, the moved bits cleared and the marker
   length brought up to date; nothing when nothing moved. */
void resortInstanceLists(MrkDoc **doc);

/* The nodes of hidden pieces freed (purge) or only unlinked, the others in order; the new
   head. unlinkHiddenNodes hands the unlinked chain to taken when it is given, else frees it. */
MrkListNode **purgeHiddenNodes(MrkListNode **head);
MrkListNode **unlinkHiddenNodes(MrkListNode **head, MrkListNode ***taken);
/* Every hidden piece out of the five lists and disposed, each exactly once. */
void purgeHiddenInstances(MrkDoc **doc);
/* Every hidden piece out of the five lists, not disposed (their nodes are freed); lowerCount
   nonzero also counts them out of the marker's placed pieces. */
void unlinkHiddenInstances(MrkDoc **doc, int lowerCount);
/* Every piece of pieces that is not in kept: with takeOff, taken off the marker (palette
   redrawn) and then purged with the other hidden pieces; without, out of the lists and
   disposed at once. */
void dropInstancesNotIn(PatInstance ***pieces, int32_t count, PatInstance ***kept,
                        int32_t keptCount, MrkDoc **doc, int takeOff);
/* Lists 2, 4 and 8 made from list 1 (after a marker file gave list 1 only): 1, or 0 with the
   lists as they were when a node cannot be made. */
int buildSortedLists(MrkDoc **doc);

/* True when list 1 is empty or holds hidden pieces only. */
bool hasNoVisiblePieces(MrkDoc **doc);
/* The right end of the rightmost visible piece (0 without one) into the marker length: the
   largest exact right side among the visible pieces that share list 2's first integer right
   side, so the length is never short by a fraction of a unit. */
void updateMarkerLength(MrkDoc **doc);
/* The exact right side of a piece: its outline's right bound plus its position. */
double exactRightOf(PatInstance **piece);

#endif
