/*
 * bundles.h: bundles, layers and the one-way rule. Every placed piece is assigned to one garment
 * copy (a bundle) of its size; each piece entry keeps per copy how many of it the copy still
 * needs (copyCounts, C = total / perGarment values). On two-layer fabric a placed piece of
 * codes 0..4 stands for one cut piece per layer. On fabric with a nap the pieces of a bundle
 * (napMode 3) or of a size must lie the same way along the marker: each garment keeps per size
 * and bundle whether its pieces lie reversed (codes 1, 2, 7, 8).
 *
 * Every bundle index is checked against C and the array before it is used. While the document
 * is busy (the nesting driver merges) the bundle bookkeeping is the caller's to skip.
 *
 * Owns the bundle bookkeeping of piece entries, the numbering, the direction table's rule and the
 * layer bits.
 */
#ifndef VESTAMO_MARKER_MODEL_BUNDLES_H
#define VESTAMO_MARKER_MODEL_BUNDLES_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MPieceRec;
struct MGarmentRec;
struct MrkDoc;
struct PatInstance;

/* Settings of the preferences: continuous bundle numbering, bundle numbers as letters. Off by
   default. */
extern uint8_t gBundleNumbersContinuous;
extern uint8_t gBundleNumbersAsLetters;

/* ---- Copy counts ---- */
/* The entry's copies: C = total / perGarment. */
int32_t garmentCopyCount(MPieceRec **entry);
/* One count per copy, each perGarment; none for perGarment 0. 1, or 0 when memory is short. */
int makeGarmentCopyCounts(MPieceRec **entry);
int makeAllGarmentCopyCounts(MrkDoc **doc);
/* The array for the entry's new total: the first min(old, new) counts kept, the others full. */
int resizeGarmentCopyCounts(MPieceRec **entry, int32_t oldTotal);
void resetGarmentCopyCounts(MPieceRec **entry);
void resetAllGarmentCopyCounts(MrkDoc **doc);

/* ---- Bundles ---- */
void assignBundle(PatInstance **inst, int32_t orientation, MrkDoc **doc);
void releaseBundle(PatInstance **inst, MrkDoc **doc);
void retakeBundle(PatInstance **inst, MrkDoc **doc);
/* Whether retaking bundle j would find the counts it needs (1 for a bundle at or beyond the
   last copy, or none). */
int canTakeBundle(PatInstance **inst, int32_t j, MrkDoc **doc);
void reassignAllBundles(MrkDoc **doc);
void reassignBundlesVisibleFirst(MrkDoc **doc);
void assignMissingBundles(MrkDoc **doc);

/* ---- Numbering ---- */
int numberBundles(MrkDoc **doc);
/* n in decimal, or with the letters setting and n > 0 in bijective base 26 (1 A, 27 AA). */
void bundleNumberText(int32_t n, StringPtr out);
/* The bundle number of a placed piece as its labels show it: -1 for a piece of no bundle; else
   its bundle index, halved on folded or tubular fabric of the current marker, plus the marker's
   numbering base (its first bundle number) and the garment's first bundle of the size. The
   marker's drawing, its cut labels and its plots number the pieces by it. */
int32_t pieceBundleNumber(PatInstance **piece);
int sameGarmentFile(MGarmentRec **a, MGarmentRec **b);
MGarmentRec **findEarlierGarmentOfFile(MGarmentRec **g, MrkDoc **doc);

/* ---- Direction ---- */
void setPieceFlipFlags(PatInstance **inst, int32_t orientation);
void applyFlipFlag(PatInstance **inst, int32_t *orientation);
int isFirstOfBundle(PatInstance **inst, int32_t orientation);
int isFirstOfBundleIn(PatInstance **inst, int32_t orientation, MGarmentRec **garment,
                      int32_t sizeIndex);
int32_t sizeRankInGarment(MGarmentRec **g, int32_t size);
int32_t mapSizeToGarment(MGarmentRec **from, int32_t size, MGarmentRec **to);
int checkGarmentSizeCounts(MrkDoc **doc);
int garmentsShareSizeIds(MrkDoc **doc);

/* ---- Layers ---- */
void setGarmentLayerBit(MGarmentRec **g, int32_t size, int b);
void clearGarmentLayerBit(MGarmentRec **g, int32_t size, int b);
int testGarmentLayerBit(MGarmentRec **g, int32_t size, int b);
void setPieceLayerBit(MGarmentRec **g, int32_t piece, int b);
void clearPieceLayerBit(MGarmentRec **g, int32_t piece, int b);
int testPieceLayerBit(MGarmentRec **g, int32_t piece, int b);
int pieceInAllLayers(MGarmentRec **g, int32_t piece);
int layerHasCopy(PatInstance **inst, MGarmentRec **g, int32_t size, int layer);
int pieceLayerAvailable(PatInstance **inst, MGarmentRec **g, int32_t size, int layer);
int sizeHasNoLayer(PatInstance **inst, MGarmentRec **g, int32_t size);

#endif
