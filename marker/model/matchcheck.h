/*
 * matchcheck.h: matching links on striped and plaid fabric. A placed piece's match records
 * (matchlink.h, copied into its outline) ask that a point fall on a stripe of the fabric (kind 2,
 * piece to fabric) or at the same stripe position as the partner record's point on another
 * placed piece (kind 1, piece to piece). This file finds partners, checks a placed piece's
 * matches, computes the move that satisfies them, keeps a moved piece on the fabric, and moves
 * the selection onto its matches for the snap commands, the bump and duplication.
 *
 * Per axis a record's mode says how its point is matched: 2 on the stripe repeat, 3 at a fixed
 * position, 4 (across the fabric) mirrored from the far edge of the fabric; any other value sets
 * no rule. Stripe repeats, starts and the fabric width are the parameter record's millimetres
 * divided by mmPerUnit; offsets are model units (converted where a record enters an outline).
 * The repeat rules apply only while matchX or matchY is set; a repeat below 0.0001 means no
 * stripes on that axis.
 *
 * The last match found is kept for display in the option record (matchPoint, matchTarget,
 * matchShown, showMatch).
 */
#ifndef VESTAMO_MARKER_MODEL_MATCHCHECK_H
#define VESTAMO_MARKER_MODEL_MATCHCHECK_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct MatchLinkRec;
struct PatInstance;
struct PieceOutlineRec;

/* ---- Grids ---- */
/* The nearer to v of start + k step and start + (k + 1) step, k = floor((v - start) / step); the
   upper one when both are as near. */
double nearestGridPoint(double start, double v, double step);
/* The fraction of (v - start) / step within 0.0001 of 0, 1 or -1. */
bool isOnGrid(double start, double v, double step);
/* isOnGrid(start, 2 off - v, step): v mirrored about off lies on the grid. */
bool isOnMirroredGrid(double start, double v, double step, double off);
/* The point of the grid mirrored about the nearest of the axes off + j step nearest to v. */
double nearestMirroredGridPoint(double start, double v, double step, double off);

/* ---- Records and partners ---- */
/* The match records of the piece's current outline and their count; nil when it has none. */
MatchLinkRec *matchRecords(PatInstance **inst, int32_t *count);
/* The placed piece holding the first record with rec's id, walking the pieces from the left,
   copied into partnerRec; nil when none. With matchAnyCopy clear the partner is a visible,
   unselected piece of the same garment, bundle and size; with it set the bundle may differ. */
PatInstance **findMatchPartner(const MatchLinkRec *rec, PatInstance **inst, MatchLinkRec *partnerRec);
/* The first record of kind 2 whose y mode is 3 or 4, or nil. */
MatchLinkRec *findFabricMatchAcross(PieceOutlineRec **outline);

/* ---- One record ----
   Both take and update the axes already fixed and the offset found so far: 1 when the record
   agrees (fixing the axes it rules), 0 when it conflicts. */
int fabricMatch(const MatchLinkRec *rec, PatInstance **inst, int *fixedX, int *fixedY,
                DPoint *offset);
int pieceMatch(const MatchLinkRec *rec, PatInstance **inst, const MatchLinkRec *partnerRec,
               PatInstance **partner, int *fixedX, int *fixedY, DPoint *offset);

/* ---- A piece ---- */
/* 1 when every match of the piece holds where it lies (a piece match without a placed partner is
   passed over), 0 at the first that fails. */
int checkPieceMatches(PatInstance **inst);
/* The move that satisfies every match, in four passes (fabric matches at fixed positions, piece
   matches at fixed positions, fabric matches on the repeat, piece matches on the repeat or
   mirrored). The axes start fixed where *offset is not 0. 1, or 0 on a conflict; freeX and freeY
   tell the axes no match fixed. */
int computeMatchOffset(PatInstance **inst, DPoint *offset, int *freeX, int *freeY);
/* With the piece moved by *offset: sticking out at the left adds one x repeat, at the top one y
   repeat, at the bottom takes one off (the shown match point moves along). 0 when it sticks out
   on an axis that may not move or has no repeat. */
int keepMatchOnFabric(PatInstance **inst, DPoint *offset, int allowX, int allowY);
/* The correction that satisfies the matches of a piece just laid: the move of
   computeMatchOffset from (0, 0), kept on the fabric by whole repeats. 1 with the vector when
   the piece has to move, 0 when it holds already or no move can satisfy it. */
int matchCorrection(PatInstance **inst, double *dx, double *dy);
/* The offset made to go with a bump in direction (1 left, 2 right, 4 up, 8 down): along the
   direction's axis, whole repeats are added or taken off until it does not point backwards. */
void matchOffsetForBump(int direction, DPoint *offset);

/* ---- The selection ---- */
/* Every selected visible piece moved by its match offset (when it stays on the fabric). */
void snapSelectedToMatches(void);
/* The same moving only along y (onlyY) or only along x, without the fabric check. */
void snapSelectedToMatchesOneAxis(int onlyY);
/* With matchX or matchY set: the first selected visible piece with match records, moved by *move
   for the computation, gets its match offset, adjusted to the direction and kept on the fabric;
   on success the offset is added to *move (1). On a conflict with enforce set: showMatch cleared,
   a beep, *move (0, 0), the broken-match option bit set and the status strip redrawn (0); with
   enforce clear the move stays as it was (1). The piece's position is restored. */
int matchSelectionInDirection(int direction, DPoint *move, int enforce);
/* After a bump: every selected piece with matches must keep them and stay on the fabric with the
   common move; then the selection is moved by it (1). Otherwise a beep, the selection redrawn
   and nothing moved (0). */
int matchSelectionForBump(DPoint *move);

#endif
