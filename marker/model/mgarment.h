/*
 * mgarment.h: the garments of a marker and their piece entries: the fixed per-size and per-piece
 * tables of a garment, the entry of each piece and size that is to be laid with its stock
 * count, the stock rule of two-layer fabric, and the document's outline list.
 *
 * Sizes are indexed 0..kMrkMaxSizes-1 and pieces 0..kMrkMaxPieces-1. A garment's entries[p][s]
 * is the entry of piece p in size s (nil when that size of the piece is not laid). Garments are
 * appended at the tail of the document's list and numbered on; entries are pushed at the head.
 *
 * On folded or tubular fabric (fabricLayout other than open) every cut gives two pieces: a
 * piece without a mirrored partner takes two from its own stock, one with a partner takes one
 * from each, and the last single piece is laid on the fold (orientation 5, on tubular fabric 6).
 *
 * Owns MGarmentRec, MPieceRec and the outline list bookkeeping.
 */
#ifndef VESTAMO_MARKER_MODEL_MGARMENT_H
#define VESTAMO_MARKER_MODEL_MGARMENT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/types.h"

struct GarmentRec;
struct MrkDoc;
struct PatDoc;
struct GarmentRec;
struct PatRec;
struct PieceOutlineRec;
struct MrkListNode;

enum { kMrkMaxSizes = 80, kMrkMaxPieces = 1000, kMrkMaxLayers = 6 };
enum { kMrkOutlineSlots = 15 };  /* orientOutlines; with outline sixteen slots in all */
enum { kOrientHalfTurnSlot = 3 };  /* the 180-degree outline's slot, made with the entry */

/* Bits of MGarmentRec.flags */
enum { kGarmentSetAside = 0x01 };  /* inactive: its pieces count in no used area */
/* Bits of MGarmentRec.pieceFlags */
enum { kPieceTestMainOutline = 0x02 };  /* overlap is tested on the buffered outline */
/* Bits of MPieceRec.flags */
enum { kEntryMarkedForRemoval = 0x04 };

struct MPieceRec;

struct MGarmentRec {
  PatDoc **patDoc;              /* the garment's pattern document, disposed with it */
  int32_t sizeQty[kMrkMaxSizes];
  int32_t sizeIds[kMrkMaxSizes];
  uint8_t sizeBytes[kMrkMaxSizes];
  int32_t sizeOnes[kMrkMaxSizes];           /* 1 on creation */
  int32_t sizeWords[kMrkMaxSizes];
  uint32_t layerBits[kMrkMaxSizes];
  int32_t firstBundle[kMrkMaxSizes];
  int32_t layerCounts[kMrkMaxSizes][kMrkMaxLayers];
  PatRec **piecePats[kMrkMaxPieces];
  int32_t pieceCount;
  MPieceRec **entries[kMrkMaxPieces][kMrkMaxSizes];
  int32_t *bundleReversed[kMrkMaxSizes];    /* pointer blocks of bundleCount, freed with it */
  int32_t bundleCount;
  int32_t index;                /* running number within the marker */
  /* The buffer of each piece (model units), by side: towards smaller x (also the single
     distance of the one-distance kinds), larger x, smaller y, larger y (piecebuf.h). */
  double bufferLeft[kMrkMaxPieces], bufferRight[kMrkMaxPieces], bufferBottom[kMrkMaxPieces],
      bufferTop[kMrkMaxPieces];
  uint32_t pieceFlags[kMrkMaxPieces];
  uint8_t pieceByte1[kMrkMaxPieces], pieceByte2[kMrkMaxPieces];
  int32_t rotationStep[kMrkMaxPieces];      /* 180 on creation */
  int32_t pieceZero[kMrkMaxPieces];
  int16_t pieceOnes[kMrkMaxPieces];         /* 1 on creation */
  uint8_t pieceIncluded[kMrkMaxPieces];
  uint8_t pieceByte3[kMrkMaxPieces];
  uint32_t flags;               /* kGarmentSetAside */
  int32_t filesWord;
  char *note;                   /* pointer block, freed with the garment */
  uint32_t pieceLayerBits[kMrkMaxPieces];
  double pieceDouble[kMrkMaxPieces];
  GarmentRec **garmentRec;      /* the garment record (sizes and articles) the marker file
                                   stores, disposed with it; nil for none */
  MGarmentRec **next;
  char *fabricName;             /* pointer block, freed with the garment; nil reads as "" */
  int32_t placedGarments[kMrkMaxSizes];  /* complete garments placed per size */
};

struct MPieceRec {
  uint8_t flags;                /* kEntryMarkedForRemoval */
  PieceOutlineRec **outline;    /* the outline as laid in orientation 0 */
  PieceOutlineRec **orientOutlines[kMrkOutlineSlots];
  MGarmentRec **garment;
  int32_t sizeIndex;            /* -1 on creation */
  int32_t pieceIndex;           /* -1 on creation */
  int32_t total;                /* pieces of this size to be placed */
  int32_t remaining;            /* not yet placed; negative when more were placed */
  int32_t perGarment;
  RgnHandle paletteImage;
  double area;
  double perimeter;             /* centimetres */
  double measure3;
  double creationValue;
  MPieceRec **partner;          /* the mirrored partner's entry, or nil */
  uint8_t noFlip;
  uint8_t axesSwapped;
  int32_t id;
  int32_t *copyCounts;          /* pointer block: per garment copy, pieces not yet assigned */
  int32_t requested;            /* total, or 0 when the piece is excluded */
  /* Kept for the marker file, the shell and the nesting driver (the file's letters). */
  double valuesE1[4];
  DPoint pointE2;
  int32_t valueE5, valueE8;
  MPieceRec **next;
};

/* The buffer distances of side k of every piece: 0 left, 1 right, 2 bottom, 3 top. */
inline double *bufferSides(MGarmentRec *g, int k) {
  return k == 0 ? g->bufferLeft : k == 1 ? g->bufferRight : k == 2 ? g->bufferBottom : g->bufferTop;
}

/* Slot k (1..15) of the entry's cached outlines. */
inline PieceOutlineRec **&orientSlot(MPieceRec **e, int k) { return (*e)->orientOutlines[k - 1]; }

/* ---- Garments ---- */
MGarmentRec **newMGarment(void);
/* A garment of the pattern document appended and numbered: the previous tail (nil for the
   first), or (MGarmentRec **)-1 when memory is short. */
MGarmentRec **appendMGarment(PatDoc **patDoc, MrkDoc **doc);
void disposeMGarment(MGarmentRec **g);
void disposeMGarments(MGarmentRec **head);
MGarmentRec **disposeMGarmentReturnNext(MGarmentRec **g, MrkDoc **doc);
void disposeNextMGarment(MGarmentRec **g, MrkDoc **doc);
MGarmentRec **getMGarmentByIndex(int32_t index, MrkDoc **doc);
MGarmentRec **getFirstActiveMGarment(MrkDoc **doc);
MGarmentRec **getNextActiveMGarment(MGarmentRec **g);
int hasInactiveGarment(MrkDoc **doc);
/* The garment entries set aside (the marker-made ones). */
int32_t countFlaggedMGarments(MrkDoc **doc);

/* ---- Piece entries ---- */
MPieceRec **newMPiece(void);
/* The entry of the piece and size, counted, listed and stored in the garment: 1, or 0 when an
   allocation fails or the copy counts cannot be made. */
int makePieceEntry(PieceOutlineRec **outline, MGarmentRec **garment, int32_t perGarment,
                   uint8_t noFlip, uint8_t axesSwapped, int32_t sizeIndex, int32_t pieceIndex,
                   double creationValue, MrkDoc **doc);
MPieceRec **findMPieceById(int32_t id, MrkDoc **doc);
void disposePieceEntry(MPieceRec **e, MrkDoc **doc);
void disposePieceEntries(MPieceRec **head, MrkDoc **doc);
MPieceRec **disposePieceEntryReturnNext(MPieceRec **e, MrkDoc **doc);
void disposeNextPieceEntry(MPieceRec **e, MrkDoc **doc);
void removeMarkedPieceEntries(MrkDoc **doc);
void applyPieceInclusion(void);

/* ---- Stock ---- */
/* Takes the pieces one placement in the orientation needs; may turn the orientation to the
   fold. */
void takePieceFromStock(MPieceRec **entry, int32_t *orientation);
/* The exact inverse; redraw also redraws the palette cells. */
void returnPieceToStock(MPieceRec **entry, int32_t orientation, int redraw);

/* ---- Outlines ---- */
int addPieceOutline(PieceOutlineRec **outline, MrkDoc **doc);
PieceOutlineRec **findOutlineByIndex(int32_t index, MrkDoc **doc);
void markAllOutlines(MrkDoc **doc);
void markAllOutlinesForLabels(MrkDoc **doc);
void disposeOutlineList(MrkListNode **head, MrkDoc **doc);  /* records, data and nodes */
void freePieceEntryOutlines(MPieceRec **e, MrkDoc **doc);
/* Clears e's slots that name a record another entry of doc names too: entries may share
   records (mirrored partners name each other's, and a marker file may have any entries name
   one), and a record another entry still names must keep its data when e's are freed. */
void dropSharedEntryOutlines(MPieceRec **e, MrkDoc **doc);
/* Rebuilds the outlines of codes 7 and 8 of every entry that has them (after a marker file was
   read) through a temporary placed piece that leaves stock, bundles and directions as they
   were, purges the hidden pieces and points the pieces of codes 7 and 8 at the new outlines.
   1, or 0 after the internal message when memory is short. */
int remakeFoldOutlines(MrkDoc **doc);

#endif
