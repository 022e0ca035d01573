/*
 * darts.h: dart records, the four vertices that make up a dart, and the marks darts leave in
 * the flag words of their vertices.
 *
 * A DartRec is a zero-filled pointer block referring to (not owning) its vertices. A pattern
 * has two chains: darts (the outline's) and cutDarts (the cut line's).
 *
 * Invariants (checkPatDarts verifies them for the outline chain):
 *   1. A visible dart's legStart carries kDartLegStartMark, its legEnd kDartLegEndMark, its
 *      tip and mid both marks.
 *   2. A mark is cleared only when no other visible dart still needs it.
 *
 * Owns DartRec and the marks. The dart geometry (making, rotating, closing) is the geometry
 * kernel's dart module.
 */
#ifndef VESTAMO_PATMODEL_DARTS_H
#define VESTAMO_PATMODEL_DARTS_H

#include <stdint.h>

#include "geometry/vertex.h"

struct PatRec;

enum { kDartHidden = 0x04 };  /* DartRec.flags: skipped by every walk */
enum {
  kDartLegStartMark = kVFlagKeep1,  /* vertex flag: a dart's leg starts here */
  kDartLegEndMark = kVFlagKeep2,    /* vertex flag: a dart's leg ends here */
  kDartMarks = kDartLegStartMark | kDartLegEndMark
};

struct DartRec {
  uint32_t flags;       /* kDartHidden */
  VertexRec *tip;       /* the tip, an inner point of the pattern */
  VertexRec *mid;       /* outline vertex in the middle of the opening */
  VertexRec *legStart;  /* outline vertex where the first leg starts */
  VertexRec *legEnd;    /* outline vertex where the second leg ends */
  DartRec *next;        /* next dart of the chain, nil at the end */
};

DartRec *newDart(VertexRec *tip, VertexRec *mid, VertexRec *legStart, VertexRec *legEnd);
int addDart(VertexRec *tip, VertexRec *mid, VertexRec *legStart, VertexRec *legEnd,
            PatRec **pat);                      /* pushed at the head of pat's darts */
void markDartVertices(DartRec *dart);
void unmarkDartVertices(DartRec *dart);         /* only marks no other visible dart needs */
void disposeDart(DartRec *dart);                /* marks untouched */
void disposeDartList(DartRec *first);           /* marks untouched */
DartRec *removeDart(DartRec *dart);             /* unmarks, frees, returns the next */
DartRec *removeNextDart(DartRec *dart);         /* returns dart */
void removeDartList(DartRec *first);            /* unmarking, the head last */
int copyPatDarts(DartRec *chain, PatRec **dst); /* visible darts, still naming chain's vertices */
void remapDartRefs(VertexRec *oldV, VertexRec *newV, int ringKind); /* ring kind 1 or 3 */
int dartHasVertexIn(const DartRec *dart, uint16_t flagMask); /* some vertex has a flag bit */

bool checkPatDarts(PatRec **pat);

#endif
