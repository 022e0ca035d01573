/*
 * patdup.h: duplicating a pattern, alone or with its family of linked copies.
 *
 * A duplicate keeps the id of its source (the document's nextPatId is left as it was) and goes
 * to the head of the current document's pattern list. Either call makes a whole copy or leaves
 * the document exactly as it found it: a step that runs out of memory takes back every pattern
 * the call made.
 *
 * Owns these routines and gDupFamilyOrder.
 */
#ifndef VESTAMO_PATMODEL_PATDUP_H
#define VESTAMO_PATMODEL_PATDUP_H

#include <stdint.h>

struct PatRec;

/* Set to 1 by the copy commands before dupPatFamily: each duplicated copy then goes behind the
   third pattern of the list instead of swapping places with its new parent. dupPatFamily
   clears it. */
extern uint8_t gDupFamilyOrder;

/* A copy of src at the head of the current list: outline, split line, inner points,
   dimensions, darts, cut line with its darts, grain line, flags, name, colour, time stamps,
   shrinkage and size flags; not selected, not linked. 1, or 0 with nothing left. */
int dupPat(PatRec **src);
/* dupPat of src, then of each of its linked copies, linked to the new parent with the flags of
   their links. 1, or 0 with the document as it was (order, ids and counters). */
int dupPatFamily(PatRec **src);

#endif
