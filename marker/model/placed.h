/*
 * placed.h: placed pieces, a piece entry laid on the marker at a position in one of thirteen
 * orientations, with the integer bounding box the sorted lists (placedlists.h) work on.
 *
 * Orientation codes: 0 as digitised, 1 turned a half turn, 2 mirrored left-right, 3 mirrored
 * top-bottom, 4 turned by a free angle (the piece's own outline), 5 and 6 the two halves laid on
 * the fold, 7 and 8 those mirrored left-right, 9 and 10 the two forms of a pair, 11 and 12 those
 * mirrored top-bottom. The entry caches the outline of each code in its slots (mgarment.h);
 * codes 1, 2, 7 and 8 reverse the piece along the marker.
 *
 * Placing, removing and restoring keep the entry's stock, the marker's used area and the bundles
 * (bundles.h) in step; refusals beep once and change nothing. Box sides: floor of the outline's
 * minimum plus the position, ceiling of its maximum plus the position.
 *
 * Owns PatInstance and these operations. The marker shell's list services, group operations and
 * redraws are hooks (placedhooks.h).
 */
#ifndef VESTAMO_MARKER_MODEL_PLACED_H
#define VESTAMO_MARKER_MODEL_PLACED_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct MrkDoc;
struct MPieceRec;
struct PieceOutlineRec;
struct MatchLinkRec;
struct GRuleRec;

/* Bits of PatInstance.flags */
enum {
  kInstSelected = 0x01,
  kInstMarked = 0x02,         /* a saved copy of the selection */
  kInstHidden = 0x04,         /* removed, kept for undo; skipped by the queries */
  kInstSetAside = 0x08,       /* of a set-aside garment: no used area */
  kInstMoved = 0x10,
  kInstOverlaps = 0x20,
  kInstSingleOfPair = 0x40    /* counts as one piece on two-layer fabric */
};

/* Bits of PatInstance.cutFlags */
enum { kInstNoCut = 0x10 };   /* the cut output leaves the piece out */

/* Bits of PatInstance.flipParity */
enum { kParityTopBottom = 0x01, kParityLeftRight = 0x02, kParityNested = 0x04 };

/* Orientation codes */
enum {
  kOrientNormal = 0, kOrientHalfTurn = 1, kOrientMirrorX = 2, kOrientMirrorY = 3,
  kOrientFree = 4, kOrientFoldFirst = 5, kOrientFoldSecond = 6, kOrientFoldFirstX = 7,
  kOrientFoldSecondX = 8, kOrientPair = 9, kOrientPairSecond = 10, kOrientPairY = 11,
  kOrientPairSecondY = 12
};

struct PatInstance {
  uint8_t flags;                /* kInst... bits */
  int32_t left, right, top, bottom;
  int32_t orientation;
  DPoint position;              /* where the outline's origin lies on the marker */
  MPieceRec **entry;
  PieceOutlineRec **outline;    /* one of the entry's, or the own outline of code 4 */
  PatInstance **groupNext;      /* group ring, nil when not grouped */
  int32_t bundle;               /* garment copy, -1 when none */
  double rotCos, rotSin;        /* free rotation of a code-4 piece against code 0 */
  PatInstance **link;           /* a linked piece sharing the bundle; of a split half its
                                   partner, the other half */
  uint8_t linkCounts;           /* with link set: this piece counts in the stock (the first
                                   half of a split piece) */
  double ownArea;               /* below 0.0001 in magnitude: the entry's area is used */
  /* How a split half was cut (both halves alike), so that the piece can be cut again the same
     way: the side the position is measured from (1 to 4, 0 when not known), the position from
     that side's edge and the gap each half reaches beyond the line (model units), and the
     orientation of the piece before it was cut: its code and its flipParity (a piece laid
     flipped from the palette has code 2 or 3 without a flip recorded). Not kept in the marker
     file. */
  int32_t splitSide;
  double splitPos;
  double splitGap;
  int32_t splitOrientation;
  uint8_t splitFlips;
  int32_t id;
  uint8_t flipParity;           /* kParity... bits */
  DPoint anchor;                /* group anchor vertex */
  double anchorDelta;           /* group anchor distance */
  GRuleRec **anchorLink;        /* group anchor grade rule (the vertex's own with the
                                   pattern's merged), owned by the piece; nil when none */
  uint8_t cutFlags;             /* kInstNoCut; 0 on creation */
  /* Two values the marker file keeps for each placed piece (its I5 and I7); 0 on creation. */
  int32_t fileValue5, fileValue7;
};

/* The switches that lift the one-way check for turns and flips; off by default. */
extern uint8_t gLiftOneWayForTurns;
extern uint8_t gLiftOneWayForFlips;

/* ---- Life cycle ---- */
/* A selected piece of the entry at (x, y) in the orientation (which the one-way rule may
   change), with its bundle, outline, box, list places and used area; nil when its outline
   cannot be made or memory is short. Takes nothing from stock. */
PatInstance **newPatInstance(MPieceRec **entry, double x, double y, int32_t orientation,
                             int addSorted, MrkDoc **doc);
/* The orientation and its outline (built and cached in the entry when missing; ownOutline for
   code 4): 1, or 0 after a beep when a fold cannot be built. */
int SetpatINstancePolyData(PatInstance **inst, int32_t orientation, PieceOutlineRec **ownOutline);
/* Frees the piece (and a code-4 piece's own outline) and counts it out of instanceCount; nil does
   nothing. */
void disposePatInstance(PatInstance **piece, MrkDoc **doc);
int removePatInstance(PatInstance **inst, MrkDoc **doc, int redraw);
int restorePatInstance(PatInstance **inst, MrkDoc **doc);

/* ---- Moving, turning, flipping ---- */
void movePatInstance(PatInstance **inst, double dx, double dy);
int rotatePatInstance(PatInstance **inst, double cosA, double sinA);
/* axis 1 left-right, 0 top-bottom. */
int flipPatInstance(PatInstance **inst, int axis, int checkNoFlip);
void updatePatInstanceBox(PatInstance **inst);

/* ---- Area ---- */
/* What the piece adds to the used area: the entry's area (or its own) for codes 0..4, half of
   it for the others; own selects ownArea where it is set. */
double patInstanceArea(PatInstance **inst, int own);

/* ---- Queries ---- */
bool pointInPatInstance(double x, double y, PatInstance **inst);
PatInstance **findPatInstanceAt(double x, double y, int last);
void computeFreeRotation(PatInstance **inst, double *cosA, double *sinA);
/* The free rotation (rotCos, rotSin) of every placed piece of code 4, from its own outline's
   grain against its entry's (older marker files do not hold it). */
void computeTurnedPlacedValues(MrkDoc **doc);
/* Every placed piece takes its outline again from its entry's slot of its orientation (a
   code-4 piece keeps its own), and its box from that outline (older marker files). A piece
   whose outline cannot be made keeps the one it has. */
void refreshPlacedFromEntries(MrkDoc **doc);
int outlineIsCurrent(PatInstance **inst);
/* The entry's outline cached for the orientation (either of a pair's), or nil. */
PieceOutlineRec **cachedOutlineFor(MPieceRec **entry, int32_t orientation);
/* The other half of a pair (codes 9 to 12) to the outline own, or nil when own is not one of
   the pair's two halves. */
PieceOutlineRec **pairPartnerOutline(MPieceRec **entry, int32_t orientation,
                                     PieceOutlineRec **own);

/* ---- The selection and the whole marker ---- */
void moveSelected(double dx, double dy);
void moveMarkedHidden(double dx, double dy);
int rotateSelected(double cosA, double sinA);
int flipSelected(int axis);
int mirrorMarker(MrkDoc **doc, int axis, int quiet);
void refreshPatInstanceOutlines(MrkDoc **doc);
void syncSelectedFromMarked(PatInstance **inst, MrkDoc **doc);
void syncMarkedFromSelected(PatInstance **inst);

#endif
