/*
 * bundles.h: bundles (garment copies) of the piece entries. Not built yet beyond the copy
 * counts' declaration: makeGarmentCopyCounts records itself in the command trace and answers 0,
 * so an entry made now has no copy counts and its maker reports that.
 *
 * Owns the bundle bookkeeping of piece entries.
 */
#ifndef VESTAMO_MARKER_MODEL_BUNDLES_H
#define VESTAMO_MARKER_MODEL_BUNDLES_H

struct MPieceRec;

/* The entry's copy counts, one per garment copy: 1, or 0 when they cannot be made. */
int makeGarmentCopyCounts(MPieceRec **entry);

#endif
