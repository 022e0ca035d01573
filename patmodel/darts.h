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

#include "geometry/edge.h"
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
void removeDartsAfter(DartRec *dart);           /* unmarking, the last first */

/* ---- Carrying darts over to copied rings ---- */
/* Copying a pattern's darts takes two steps: the new pattern gets dart records that still name
   the old vertices (copyPatDarts, or addBlankDarts then copyDartRefs), then copying the rings
   moves every reference onto the new vertices (copyBoundDartMarks or remapDartRefs). */
int copyPatDarts(DartRec *chain, PatRec **dst); /* visible darts, still naming chain's vertices */
int addBlankDarts(PatRec **src, PatRec **dst);  /* one blank per visible dart of src; 1 or 0 */
void copyDartRefs(DartRec *srcChain, DartRec *dstChain); /* visible src darts, pairwise */
/* Walks both rings in step; each old vertex with a dart mark gives its whole flag word to its
   image and the darts are re-pointed. Always 1. */
int copyBoundDartMarks(VertexRec *oldRing, VertexRec *newRing, int ringKind);
void remapDartRefs(VertexRec *oldV, VertexRec *newV, int ringKind); /* ring kind 1 or 3 */
/* Each tip, from the first visible dart on, moves to the inner point at the same position of
   newRing; the marks move with it. */
void remapDartTips(DartRec *chain, VertexRec *oldRing, VertexRec *newRing);

/* ---- Order in the chain ---- */
/* The dart's pattern is its tip's owner. Moves it to the end (back) or the head (front) of that
   pattern's dart chain; 1 when done, 0 when it has no owner, the chain is empty or the dart
   already stands there (the only dart stays where it is). */
int moveDartToBack(DartRec *dart);
int moveDartToFront(DartRec *dart);

/* ---- Queries ---- */
int dartHasVertexIn(const DartRec *dart, uint16_t flagMask); /* some vertex has a flag bit */
int isDartVertex(const VertexRec *v);           /* marked and one of a visible dart's four */
int isNearDartVertex(const VertexRec *v);       /* v or a neighbour marked, and v in a dart */
int isDartEdge(const EdgeRec *e);               /* an end marked and legStart or mid of a dart */
int isDartMidEdge(const EdgeRec *e);            /* both ends marked and one the mid of a dart */
int spanHasDartVertex(const VertexRec *first, const VertexRec *last);  /* inclusive */
int spanHasDartEdge(const VertexRec *first, const VertexRec *stop);    /* stop excluded */

bool checkPatDarts(PatRec **pat);

#endif
