/*
 * piecegroups.h: duplicating placed pieces and the selection with their stock and one-way
 * rules, counting and collecting the members of a group, and the command that lays a group
 * again for every size that still has enough pieces in stock, each member at the same
 * grading-aware distance from a guide line.
 *
 * A group is the ring of PatInstance.groupNext (placed.h); a piece with groupNext nil is not
 * grouped. Grouping, ungrouping and moving or turning a whole group are the marker shell's.
 *
 * The stock answer is asked once per duplication: 0 not asked yet, 1 the user refused, 2 the
 * user allowed placing beyond the stock. A refusal ends the whole duplication.
 *
 * Owns gStockAnswer, the group anchors of the placed pieces (anchor, anchorDelta, anchorLink)
 * while the group fill runs, and these routines.
 */
#ifndef VESTAMO_MARKER_MODEL_PIECEGROUPS_H
#define VESTAMO_MARKER_MODEL_PIECEGROUPS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct MGarmentRec;
struct MPieceRec;
struct PatInstance;

/* Entries of string list 1000 the group fill shows. */
enum {
  kErrGroupNoVertexNumbers = 64,  /* a member's outline has no pattern vertices */
  kErrGroupNotGroupable = 65,     /* a member is turned, folded, paired or linked */
  kErrGroupTwoSetAside = 66       /* more than one member belongs to a set-aside garment */
};

extern uint8_t gStockAnswer;

/* Whether pieces may be placed beyond the stock: asked once (while the answer is 0). */
bool mayExceedStock(void);
/* A copy of src moved by (dx, dy), selected, src deselected; nil when the stock question was
   refused (ask set) or the piece could not be made. */
PatInstance **duplicatePatInstance(PatInstance **src, double dx, double dy, int ask);
/* The move that brings the first selected visible piece's left edge to the used length. */
int offsetToEndLine(DPoint *offset);
/* The selected visible pieces duplicated to the end of the marker (groups as groups); true
   when anything was duplicated. */
bool duplicateSelection(void);

/* Members of member's ring whose entry is the given one. */
int32_t countRingEntry(MPieceRec **entry, PatInstance **member);
/* The same for member's own entry, plus on two-layer fabric those of its partner entry. */
int32_t countGroupEntries(PatInstance **member);
/* The first size in which every active member of the ring has enough stock, or -1. */
int32_t findSizeForGroup(PatInstance **member, MGarmentRec **garment);
/* The members of first's group (first included) of active garments found in the selection's
   box: 1 when exactly expected were stored in out, else 0 after the internal message. */
int collectGroupPieces(PatInstance **first, int32_t expected, PatInstance ***out, int alongX);
/* 1, or 0 after the error message when a member cannot be laid again in another size. */
int checkGroupable(PatInstance ***members, int32_t n);
/* The member's anchor: its pattern vertex nearest to the coordinate along the axis. 1. */
int setGroupAnchor(PatInstance **member, double coordinate, int alongX);
/* Where a member moves when it is laid again in another size. */
void memberOffset(DPoint *out, PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                  int32_t orientation);
void memberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                    int32_t orientation, int alongX, DPoint *position);
void firstMemberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                         int32_t orientation, int alongX, DPoint *position);
void nextMemberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                        int32_t orientation, int alongX, DPoint *position);
/* The selected group laid again for every size with stock against the selected guide line: 1
   when done, 0 when refused. */
int fillWithGroup(void);

#endif
