/*
 * nestconstraints.h: the constraint list of a nesting request, built from the marker's
 * settings after its polygons: fold pairs (LEFT_RIGHT, folded fabric), simultaneous rotations
 * (SIMULT_ROTATION, rotation modes 2 and 3), pieces on the fold (FOLD), then the
 * fixed-position groups of fixedconstraints.h (kept pieces, keep-out band, stripe links,
 * zones, dividing lines), in that order.
 *
 * Each group is counted first (an upper bound of what its builder finds), all entries are made
 * with type -1, each builder fills entries from where the counts before it end and never past
 * its own count, and the entries left at -1 are removed at the end, the others keeping their
 * order.
 *
 * Owns buildNestConstraints and the fold-pair queries; the records are the engine's
 * (nesting_constraints.h).
 */
#ifndef VESTAMO_MARKER_NESTING_NESTCONSTRAINTS_H
#define VESTAMO_MARKER_NESTING_NESTCONSTRAINTS_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct MPieceRec;
struct MrkDoc;

/* 1, or 0 when an allocation fails. No constraint at all leaves constraints nil, count 0. */
int buildNestConstraints(NestRequest *req);
/* A LEFT_RIGHT entry among the first entriesSoFar names the polygon (folded fabric only). */
uint8_t isInFoldPair(int32_t polygon, int32_t entriesSoFar, const NestRequest *req);
/* The same for the right side only. */
uint8_t isRightOfFoldPair(int32_t polygon, int32_t entriesSoFar, const NestRequest *req);
/* The other polygon of the first LEFT_RIGHT entry naming the polygon, or -1; *isLeft tells
   that the given polygon is the left one. */
int32_t findFoldPartner(int32_t polygon, const NestRequest *req, uint8_t *isLeft);
/* The first polygon from `from` on whose piece belongs to the entry, is not kept and is in no
   fold pair among the first entriesSoFar entries, or -1. */
int32_t nextPairablePolygon(MPieceRec **entry, int32_t from, int32_t entriesSoFar,
                            const NestRequest *req);
/* Folded fabric and some entry with a partner and pieces to lay is cut on the fold. */
uint8_t hasPairedFoldEntry(MrkDoc **doc);
/* The entry's outline is higher (engine units) than the fabric is wide. */
uint8_t isWiderThanFabric(MPieceRec **entry);

#endif
