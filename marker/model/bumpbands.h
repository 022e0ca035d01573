/*
 * bumpbands.h: the occlusion bookkeeping of the bump engine (bump.h): spans of the across axis
 * and bands of spans keyed by a position along the move, so that a neighbour lying wholly behind
 * nearer pieces gets no exact test.
 *
 * A span [lo, hi] is a closed interval of the across axis in the integer box units of placed
 * pieces; a value v lies inside a span s when s.lo < v <= s.hi. A band holds a sorted list of
 * disjoint spans with their count and their smallest lo and largest hi. A band list is sorted by
 * key, ascending for directions 1 and 4 and descending for 2 and 8; the spans of the band with key
 * k are the union of the across spans of every piece added with a key at or beyond k in list
 * order. A piece's key is its along-axis low side for directions 1 and 4, its high side for 2
 * and 8.
 *
 * Spans and bands are plain pointer blocks. A failed allocation goes through allocFailed
 * (services/ui/memfail.h); addSpanToBands then frees the whole list and answers nil, since a
 * list that knows less only hides fewer pieces and so never changes a bump.
 *
 * Owns BumpSpanRec, BumpBandRec and their routines; the walk that uses them is bump.cpp's.
 */
#ifndef VESTAMO_MARKER_MODEL_BUMPBANDS_H
#define VESTAMO_MARKER_MODEL_BUMPBANDS_H

#include <stdint.h>

struct BumpSpanRec {
  int32_t lo, hi;
  BumpSpanRec *next;
};

struct BumpBandRec {
  int32_t key;          /* along-axis position of the band */
  int32_t min, max;     /* smallest lo and largest hi of its spans */
  int32_t count;        /* number of spans */
  BumpSpanRec *spans;   /* sorted, disjoint */
  BumpBandRec *next;
};

/* ---- Spans ---- */
BumpSpanRec *newBumpSpan(int32_t lo, int32_t hi);        /* nil when memory is short */
void freeBumpSpans(BumpSpanRec *list);                   /* nil does nothing */
/* A copy of the list; nil for an empty list, and nil with *failed set when memory is short. */
BumpSpanRec *copyBumpSpans(const BumpSpanRec *list, bool *failed);

/* ---- Bands ---- */
BumpBandRec *newBumpBand(int32_t key);                   /* no spans, count 0 */
/* A band keyed by direction (alongLo for 1 and 4, alongHi for 2 and 8) holding [lo, hi]. */
BumpBandRec *newBumpBandWithSpan(int dir, int32_t lo, int32_t hi, int32_t alongLo,
                                 int32_t alongHi);
BumpBandRec *copyBumpBand(const BumpBandRec *band);      /* without its successors; nil */
BumpBandRec *copyBumpBands(const BumpBandRec *list);     /* nil for none or when memory is short */
void freeBumpBands(BumpBandRec *list);

/* The last band whose key is at or before key in the direction's order (key <= for 1 and 4,
   >= for 2 and 8); nil when key comes before the head's. */
BumpBandRec *findBandSlot(int dir, BumpBandRec *list, int32_t key);
/* The band that tells whether a piece with the along sides is hidden: the first with key >=
   alongHi - 1 (1 and 4) or key <= alongLo + 1 (2 and 8); nil. */
BumpBandRec *findCoverBand(int dir, BumpBandRec *list, int32_t alongLo, int32_t alongHi);
/* [lo, hi] lies within [min, max] and within one single span of the band. */
bool bandHidesSpan(const BumpBandRec *band, int32_t lo, int32_t hi);
/* The band is one span that covers [crossLo, crossHi]. */
bool bandHidesAll(const BumpBandRec *band, int32_t crossLo, int32_t crossHi);
/* A piece with the along sides reaches past the band's key in the direction's walk (right >
   key for 1, left < key for 2, bottom > key for 4, top < key for 8). */
bool reachesPastBand(int dir, const BumpBandRec *band, int32_t alongLo, int32_t alongHi);

/* [lo, hi] merged into the band's spans; false (the band unchanged) when memory is short. */
bool addSpanToBand(int32_t lo, int32_t hi, BumpBandRec *band);
/* [lo, hi] of a piece with the along sides added to the list, which keeps its invariant; the
   new head, or nil (the list freed) when memory is short. */
BumpBandRec *addSpanToBands(int dir, int32_t lo, int32_t hi, int32_t alongLo, int32_t alongHi,
                            BumpBandRec *bands);

#endif
