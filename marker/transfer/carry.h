/*
 * carry.h: re-creating the placed pieces of one marker in another. The update from the source
 * files carries every placed piece of the old document into the rebuilt one at the same place;
 * appending and merging add the pieces of a source marker behind the end of the current one.
 *
 * mergeMarkerPlacements places, in the current marker (gCurMarker), a copy of every visible
 * source piece, drawn from the stock of the target entry the caller's lookup names, with the
 * same orientation, free rotation, flips, pairing, split, position (plus an offset), garment copy
 * and groups. Free-angle pieces (code 4, split halves among them) are placed in a second pass,
 * after all others. Pieces without a target entry, or whose entry has run out, are left out and
 * reported once (entry 12 of list 1001).
 *
 * A split pair comes back as two halves: the new whole piece, in the orientation the source
 * piece had before its cut, is cut again at the side, position and gap the source halves record,
 * and each half is turned and flipped as its source half. Halves that record no cut (read from a
 * marker file, which does not keep it, or cut from a folded, paired or freely turned piece) take
 * copies of the source halves' outlines instead. The whole piece made in between is purged at
 * the end.
 *
 * A merge into an existing garment renumbers copies: the caller says which source garments merge
 * (CarryMerge.mergeFlag) and where each target entry's copy numbering goes on
 * (CarryMerge.lastCopyScratch). Without it every garment keeps its own copy numbers.
 *
 * Owns these routines; the carried-copy links live only for one carry.
 */
#ifndef VESTAMO_MARKER_TRANSFER_CARRY_H
#define VESTAMO_MARKER_TRANSFER_CARRY_H

#include <stdint.h>

#include <unordered_map>

struct MGarmentRec;
struct MPieceRec;
struct MrkDoc;
struct PatInstance;

enum {
  kMsgPiecesNotCarried = 12,   /* list 1001: some placed pieces could not be carried */
  kTransferAlertId = 502
};

/* The target piece entry of a source placed piece, or nil. */
typedef MPieceRec **(*CarryLookupProc)(PatInstance **src);

/* The merge's copy numbering. mergeFlag: the source garment goes into an existing garment of
   the target; lastCopyScratch: the copy number the target entry's merged copies start from
   (the merge keeps both per garment and per entry while it runs). */
struct CarryMerge {
  int (*mergeFlag)(MGarmentRec **sourceGarment);
  int32_t (*lastCopyScratch)(MPieceRec **targetEntry);
};

/* The state of one carry: the placed piece that carries each source piece. */
struct CarryState {
  std::unordered_map<PatInstance **, PatInstance **> carried;
  const CarryMerge *merge = nullptr;
};

/* Kept by the update for the carry: the marker's one-way rule (its nap mode), 0 when none. While
   it is set the carry records the flips of the pieces it makes for their garment copies. */
extern int32_t gSavedLinkMode;

/* 1 when every piece was carried or skipped, 0 on an allocation failure (the pieces carried so
   far stay). merge: nil for none. */
int mergeMarkerPlacements(double dx, double dy, CarryLookupProc lookup, MrkDoc **source,
                          const CarryMerge *merge = nullptr);

/* findMatchingPieceEntry(the piece's entry, gCurMarker). */
MPieceRec **findEntryInCurMarker(PatInstance **src);

/* The entry of the marker with the same garment, size and piece names, byte for byte; with
   mirrored partner entries of one name, the second of a pair maps to the second match. nil
   when none matches. */
MPieceRec **findMatchingPieceEntry(MPieceRec **entry, MrkDoc **marker);

/* One source piece for the pass (0: all but free-angle pieces, 1: free-angle pieces only): 1 on
   success or skip, 0 on an allocation failure. *made is the new piece (nil when skipped or for a
   split pair). */
int carryPatInstance(PatInstance **src, double dx, double dy, CarryLookupProc lookup,
                     int *unmatched, int *purge, int pass, PatInstance ***made, CarryState *state);

/* The groups of the source rebuilt from the carried pieces: 1 when every group was complete. */
int carryGroups(MrkDoc **source, CarryState *state);

/* Moves the new piece so that its outline box is centred where the source's was, plus the
   offset. */
void centreLikeSource(PatInstance **made, PatInstance **src, double dx, double dy);
/* Gives a new code-0 piece the source's flips and free rotation. */
void applySourceAngle(PatInstance **made, PatInstance **src);
/* Turns and flips a half just cut like the source half (its own turn and flips undone) as the
   source half is turned and flipped. */
void matchSourceAngle(PatInstance **half, PatInstance **srcHalf);

/* 1 when the piece is a half of a split piece, first half or second. */
int isSplitHalf(PatInstance **piece);

#endif
