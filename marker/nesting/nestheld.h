/*
 * nestheld.h: the held group members of a nesting job. When a job starts, every other member
 * of the group of a placed piece of a flagged garment is recorded with a hidden copy, its
 * offset and its direction relative to that piece (the anchor), and counted as held so that
 * it is not nested; each request re-creates the members of its section, groups them with
 * their anchors again and ties their rotation to the anchors.
 *
 * A direction is (1, 0) for orientation 0, (-1, 0) for orientation 1, else the piece's
 * direction vector, and (1, 0) when that vector is (0, 0) within 0.0001.
 *
 * Owns these routines; the records are nestdata.h's HeldMemberRec.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTHELD_H
#define VESTAMO_MARKER_NESTING_NESTHELD_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct MPieceRec;
struct MrkDoc;
struct PatInstance;

/* The held records of the marker (a pointer block of *count records) or nil with *count 0. */
HeldMemberRec *holdGroupMembers(int32_t *count, MrkDoc **doc);
/* Disposes the hidden copies of the records and the records; nil does nothing. */
void releaseHeldMembers(int32_t count, HeldMemberRec *records, MrkDoc **doc);
/* Re-creates, groups and turns the held members of the current section: 1, or 0 when a
   member cannot be re-created. */
int restoreHeldMembers(int32_t count, HeldMemberRec *records, NestRequest *req);
/* Ties the polygons of grouped pieces of flagged garments to the simultaneous-rotation
   constraint of their group's members: 1. */
int joinAnchorsToSimultRotations(NestRequest *req);
/* The first held record of the entry shows its anchor turned by a half turn. */
uint8_t heldAnchorTurned(MPieceRec **entry);
/* Some run of consecutive entries of one garment and size has no piece left to nest. */
uint8_t allSizeHeld(MrkDoc **doc);
/* The first visible placed piece of the entry in left-edge order, or nil. */
PatInstance **findPlacedOfEntry(MPieceRec **entry, MrkDoc **doc);
/* The direction of a placed piece as the held records keep it. */
DPoint heldDirection(PatInstance **piece);

#endif
