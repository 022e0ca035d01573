/*
 * merge.h: merging another marker into the current one (Marker > Merge) and appending one
 * behind its end (Marker > Append): the other marker (the source) is read from its file, its
 * garments, sizes and pieces are paired with the current marker's (the target's) in the merge
 * maps, and its placed pieces are laid behind the target's end, each onto the paired entry.
 *
 * A position is an index along the two garment lists, 0 up to the longer list's count. Each
 * position has a merge map (the paired target garment, the piece and size pairing with their
 * switches) and a switch of its own. The default pairing takes garment, piece and size i of
 * the source to i of the target, as far as both have them.
 *
 * Merge asks the user in dialog 411 (mergedlg.h); append pairs every source garment with the
 * target garment that received it. Both lay the pieces through the carry (carry.h), source
 * garments that merge into an equal target garment numbering their copies behind the copies
 * already placed.
 *
 * Owns MergeMapRec, gMergeSource, gMergeTarget, the maps, counts and switches, and these
 * routines; the dialog is mergedlg.h's.
 */
#ifndef VESTAMO_MARKER_TRANSFER_MERGE_H
#define VESTAMO_MARKER_TRANSFER_MERGE_H

#include <stdint.h>

#include "marker/model/mgarment.h"

struct MrkDoc;
struct PatInstance;
struct GarmentRec;

enum {
  kMsgNoVisiblePieces = 13,    /* list 1001: the marker chosen has no placed piece to merge */
  kMsgFoldModeDiffers = 34,    /* list 1001, in alert 502: the two markers' folds differ */
  kAskFabricsDiffer = 35,
  kAskWidthsDiffer = 36,
  kAskDirectionsDiffer = 37,
  kAskRepeatsDiffer = 38,
  kAskOffsetsDiffer = 2603     /* 63 is the file layer's question before replacing a file */
};

struct MergeMapRec {
  int32_t targetGarment;                /* index of the paired target garment, -1 none */
  int32_t pieceMap[kMrkMaxPieces];      /* source piece -> target piece, -1 none */
  int32_t sizeMap[kMrkMaxSizes];        /* source size -> target size, -1 none */
  uint8_t pieceOn[kMrkMaxPieces];       /* pieces of this piece index are merged */
  uint8_t sizeOn[kMrkMaxSizes];         /* pieces of this size are merged */
};

extern MrkDoc **gMergeSource, **gMergeTarget;
extern MergeMapRec *gMergeMaps;         /* gMergeMapCount records, a pointer block */
extern uint8_t *gMergeGarmentOn;        /* gMergeMapCount switches, a pointer block */
extern int32_t gMergeSourceCount, gMergeTargetCount, gMergeMapCount;
extern uint8_t gMergeMapsStale;         /* the piece and size maps follow no longer the pairing */
extern uint8_t gMergeConfirmed;         /* dialog 411 ended with OK */

/* Marker > Merge: 1 after a confirmed merge, 0 otherwise. */
long doMergeMarker(void);
/* The marker file the user picks, read into a new document that is left current; nil (the
   marker current before current again) when cancelled, unreadable, or without a visible
   placed piece (message 13). */
MrkDoc **openSourceMarker(void);

/* The maps and switches of gMergeSource and gMergeTarget with the default garment pairing:
   1, or 0 when memory is short. */
int newMergeMaps(void);
/* The default piece and size maps of every switched-on paired position; 1, or 0 when a
   paired target garment is not there. */
int initMergePieceSizeMaps(void);
void disposeMergeMaps(void);
/* The default piece and size map of a position: piece and size k to k as far as the target
   garment has them, switched on as far as both garments have them. */
void defaultMergeMap(MergeMapRec *map, MGarmentRec **source, MGarmentRec **target);

/* Source garments equal to a target garment (same file and fabric, fabrics matching, not set
   aside) are merged into it: their copies are numbered behind the target's placed copies. */
void markMergeableGarments(void);
/* The source's placed pieces laid into the current marker (the target) behind its end; 1, or
   0 when memory ran short (the pieces laid until then stay). */
int mergeSourcePlacements(void);

bool isMappedPiecePair(MPieceRec **sourceEntry, MPieceRec **targetEntry);
MPieceRec **findMappedTargetPiece(MPieceRec **sourceEntry);
MPieceRec **targetPieceForInstance(PatInstance **src);

/* Index of a garment in the marker's garment list, -1 when absent. */
int32_t garmentIndexOfPiece(MPieceRec **entry, MrkDoc **marker);
int32_t garmentIndexInMarker(MGarmentRec **garment, MrkDoc **marker);
/* The garment at the index of the marker's list; nil, with an internal message, when none. */
MGarmentRec **getMGarmentFromIndex(MrkDoc **marker, int32_t index);

int32_t countMappedGarments(void);
/* The next position after k (the previous before k) whose switch is on; -1 when none. */
int32_t nextMappedGarment(int32_t k);
int32_t prevMappedGarment(int32_t k);

/* Pieces of the entry placed over all its garment copies, and the highest copy (from 1) with a
   piece placed, 0 when none. */
int32_t countPlacedPieces(MPieceRec **entry);
int32_t lastPlacedCopy(MPieceRec **entry);

/* ---- Appending ---- */
/* Marker > Append: 1 when placed pieces were appended, 0 otherwise. */
long appendMarkerCmd(void);
/* The questions about the two markers' differences: 1 to go on. */
int checkAppendCompat(void);
/* The marker's garment read from the same file with byte for byte the same fabric, or nil. */
MGarmentRec **findSameGarment(MGarmentRec **garment, MrkDoc **marker);
MGarmentRec **copyGarmentInto(MGarmentRec **sourceGarment);
int copyGarmentSettings(MGarmentRec **src, MGarmentRec **dst);
void copyPieceFlagBits(MGarmentRec **src, MGarmentRec **dst);
/* The maps of an append: source position i pairs with added[i] (nil: switched off). */
void mapAddedGarments(MGarmentRec ***added);
int carryOutlineAttachments(void);
int copyOutlineAttachments(struct PieceOutlineRec **src, struct PieceOutlineRec **dst);
GarmentRec **dupGarmentRec(GarmentRec **garment);


#endif
