/*
 * nestsnapshot.h: the placement of a marker kept by value (each visible placed piece's entry,
 * position, orientation, free turn, flips and group ring) and laid again later, and the one way
 * this folder lays a piece like another: from its entry's stock, at the same place, in the
 * same orientation.
 *
 * A nesting job keeps the placement its marker had when the run started; a run that fails or
 * keeps no solution lays exactly that placement again, kept pieces and held group members
 * included.
 *
 * Owns PlacementSnapshot and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTSNAPSHOT_H
#define VESTAMO_MARKER_NESTING_NESTSNAPSHOT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct MPieceRec;
struct MrkDoc;
struct PatInstance;

struct SnapshotPiece {
  MPieceRec **entry;
  DPoint position;
  int32_t orientation;
  double rotCos, rotSin;
  DPoint centre;                /* of the box, for a freely turned piece */
  uint8_t flipParity;
  int32_t groupNext;            /* index of the next member of its ring, -1 when not grouped */
};

struct PlacementSnapshot {
  int32_t count;
  SnapshotPiece *pieces;        /* a pointer block of count records */
};

/* A new placed piece of the entry taken from its stock at position in the orientation code; a
   freely turned piece (code 4) is turned by (cosA, sinA) and moved so that its box centre is
   centre. The flip bits of parity are kept. Nil (stock unchanged) when it cannot be made. */
PatInstance **layPieceAt(MPieceRec **entry, DPoint position, int32_t code, double cosA,
                         double sinA, DPoint centre, uint8_t parity, MrkDoc **doc);

/* The visible placed pieces of the marker in left-edge order; nil when memory is short. */
PlacementSnapshot *takePlacementSnapshot(MrkDoc **doc);
/* Every placed piece of the marker taken off (stock given back), then the snapshot's laid again
   with their rings: 1, or 0 when a piece could not be laid. */
int restorePlacementSnapshot(const PlacementSnapshot *s, MrkDoc **doc);
void freePlacementSnapshot(PlacementSnapshot *s);  /* nil does nothing */

#endif
