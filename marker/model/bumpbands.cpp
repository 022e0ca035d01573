/*
 * bumpbands.cpp: spans and bands of the bump engine's occlusion bookkeeping (see bumpbands.h).
 */
#include "marker/model/bumpbands.h"

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Records which cross ranges are already covered by nearer pieces, so the bump walk can skip what
// lies behind them. Bands are sorted by key, rising low edges for directions 1 and 4 and falling
// high edges for 2 and 8. Each band holds the spans of its own key and of all bands after it;
// addSpanToBands keeps that true by adding to every band from the head to the new key. A band's
// min, max and count must follow its span list. Running out of memory yields nil, meaning nothing
// is known to be hidden.
bool ascending(int dir) { return dir == 1 || dir == 4; }

/* key a comes at or before key b in the direction's order. */
bool atOrBefore(int dir, int32_t a, int32_t b) { return ascending(dir) ? a <= b : a >= b; }

// The low end is excluded and the high end included: 10 to 20 holds 20 but not 10. A range
// starting at 20 therefore joins that span, while one ending at 10 stays apart.
bool inside(const BumpSpanRec *s, int32_t v) { return s->lo < v && v <= s->hi; }

/* Frees the spans after `from` up to, but not including, `stop`; their number. */
int32_t removeSpansAfter(BumpSpanRec *from, const BumpSpanRec *stop) {
  int32_t removed = 0;
  // A nil stop removes everything after from.
  while (from->next && from->next != stop) {
    BumpSpanRec *gone = from->next;
    from->next = gone->next;
    DisposePtr((Ptr)gone);
    removed++;
  }
  return removed;
}

}  // namespace

BumpSpanRec *newBumpSpan(int32_t lo, int32_t hi) {
  BumpSpanRec *s = (BumpSpanRec *)NewPtrClear((Size)sizeof(BumpSpanRec));
  if (allocFailed(s)) return nullptr;
  s->lo = lo;
  s->hi = hi;
  return s;
}

void freeBumpSpans(BumpSpanRec *list) {
  while (list) {
    BumpSpanRec *next = list->next;
    DisposePtr((Ptr)list);
    list = next;
  }
}

BumpSpanRec *copyBumpSpans(const BumpSpanRec *list, bool *failed) {
  BumpSpanRec *head = nullptr, **tail = &head;
  for (; list; list = list->next) {
    BumpSpanRec *s = newBumpSpan(list->lo, list->hi);
    if (!s) {
      // A nil result is also the copy of an empty list, so failure needs its own flag, which the
      // caller must set false first.
      freeBumpSpans(head);
      *failed = true;
      return nullptr;
    }
    *tail = s;
    tail = &s->next;
  }
  return head;
}

BumpBandRec *newBumpBand(int32_t key) {
  BumpBandRec *b = (BumpBandRec *)NewPtrClear((Size)sizeof(BumpBandRec));
  if (allocFailed(b)) return nullptr;
  b->key = key;
  return b;
}

BumpBandRec *newBumpBandWithSpan(int dir, int32_t lo, int32_t hi, int32_t alongLo,
                                 int32_t alongHi) {
  BumpBandRec *b = newBumpBand(ascending(dir) ? alongLo : alongHi);
  if (!b) return nullptr;
  b->spans = newBumpSpan(lo, hi);
  if (!b->spans) {
    DisposePtr((Ptr)b);
    return nullptr;
  }
  b->min = lo;
  b->max = hi;
  b->count = 1;
  return b;
}

BumpBandRec *copyBumpBand(const BumpBandRec *band) {
  BumpBandRec *b = newBumpBand(band->key);
  if (!b) return nullptr;
  bool failed = false;
  b->spans = copyBumpSpans(band->spans, &failed);
  if (failed) {
    // copyBumpSpans has already freed its partial copy, so only the band remains.
    DisposePtr((Ptr)b);
    return nullptr;
  }
  b->min = band->min;
  b->max = band->max;
  b->count = band->count;
  return b;
}

BumpBandRec *copyBumpBands(const BumpBandRec *list) {
  BumpBandRec *head = nullptr, **tail = &head;
  for (; list; list = list->next) {
    BumpBandRec *b = copyBumpBand(list);
    if (!b) {
      freeBumpBands(head);
      return nullptr;
    }
    *tail = b;
    tail = &b->next;
  }
  return head;
}

void freeBumpBands(BumpBandRec *list) {
  while (list) {
    BumpBandRec *next = list->next;
    freeBumpSpans(list->spans);
    DisposePtr((Ptr)list);
    list = next;
  }
}

BumpBandRec *findBandSlot(int dir, BumpBandRec *list, int32_t key) {
  BumpBandRec *slot = nullptr;
  // With rising keys 10, 30 and 50, key 40 yields the band at 30; key 5 yields nil, meaning before
  // the head.
  for (BumpBandRec *b = list; b && atOrBefore(dir, b->key, key); b = b->next) slot = b;
  return slot;
}

BumpBandRec *findCoverBand(int dir, BumpBandRec *list, int32_t alongLo, int32_t alongHi) {
  for (BumpBandRec *b = list; b; b = b->next) {
    // The first match also carries the spans of all later bands, so it knows the most. One unit of
    // overlap is tolerated: a high edge of 80 accepts key 79.
    if (ascending(dir) ? b->key >= alongHi - 1 : b->key <= alongLo + 1) return b;
  }
  return nullptr;
}

bool bandHidesSpan(const BumpBandRec *band, int32_t lo, int32_t hi) {
  if (!band || band->count == 0 || lo < band->min || hi > band->max) return false;
  // One span must cover the range alone; two adjoining ones do not add up.
  for (const BumpSpanRec *s = band->spans; s; s = s->next)
    if (s->lo <= lo && hi <= s->hi) return true;
  return false;
}

bool bandHidesAll(const BumpBandRec *band, int32_t crossLo, int32_t crossHi) {
  // A single span has no holes, so comparing the ends is enough.
  return band && band->count == 1 && band->min <= crossLo && band->max >= crossHi;
}

bool reachesPastBand(int dir, const BumpBandRec *band, int32_t alongLo, int32_t alongHi) {
  switch (dir) {
    case 1:
    case 4: return alongHi > band->key;
    default: return alongLo < band->key;
  }
}

bool addSpanToBand(int32_t lo, int32_t hi, BumpBandRec *band) {
  if (!band->spans) {
    BumpSpanRec *s = newBumpSpan(lo, hi);
    if (!s) return false;
    band->spans = s;
    band->min = lo;
    band->max = hi;
    band->count = 1;
    return true;
  }
  /* The lo node: the span holding lo, else the first starting at or after it. */
  BumpSpanRec *before = nullptr, *loNode = band->spans;
  // Stops at the span holding lo or the first one beginning at or after it; before stays behind it
  // for linking.
  while (loNode && !inside(loNode, lo) && loNode->lo < lo) {
    before = loNode;
    loNode = loNode->next;
  }
  /* The hi node, from there on. */
  BumpSpanRec *hiNode = loNode;
  while (hiNode && !inside(hiNode, hi) && hiNode->lo < hi) hiNode = hiNode->next;
  const bool loIn = loNode && inside(loNode, lo), hiIn = hiNode && inside(hiNode, hi);

  if (loNode == band->spans && !loIn) band->min = lo;
  if (!hiNode) band->max = hi;

  if (!loIn && !hiIn) {
    if (loNode == hiNode) {
      /* Into a gap (or past the end): a span of its own, the neighbours kept. */
      BumpSpanRec *s = newBumpSpan(lo, hi);
      // min or max may have changed already, so the caller must discard the band.
      if (!s) return false;
      s->next = loNode;
      if (before) before->next = s;
      else band->spans = s;
      band->count++;
      return true;
    }
    // Adding 5 to 50 to the spans 10-20 and 30-40 stretches the first to 5-50 and removes the
    // second.
    loNode->lo = lo;
    loNode->hi = hi;
    band->count -= removeSpansAfter(loNode, hiNode);
  } else if (loIn && !hiIn) {
    loNode->hi = hi;
    band->count -= removeSpansAfter(loNode, hiNode);
  } else if (!loIn) {
    loNode->lo = lo;
    if (hiNode != loNode) {
      // The end is read before hiNode is freed: 5 to 35 turns 10-20 and 30-40 into 5-40.
      loNode->hi = hiNode->hi;
      band->count -= removeSpansAfter(loNode, hiNode->next);
    }
  } else if (hiNode != loNode) {
    loNode->hi = hiNode->hi;
    band->count -= removeSpansAfter(loNode, hiNode->next);
  }
  return true;
}

BumpBandRec *addSpanToBands(int dir, int32_t lo, int32_t hi, int32_t alongLo, int32_t alongHi,
                            BumpBandRec *bands) {
  if (!bands) return newBumpBandWithSpan(dir, lo, hi, alongLo, alongHi);
  const int32_t key = ascending(dir) ? alongLo : alongHi;
  BumpBandRec *slot = findBandSlot(dir, bands, key);
  BumpBandRec *follower = slot ? slot->next : bands;
  if (!slot || slot->key != key) {
    /* The new band knows every piece beyond it: those of the band that follows. */
    BumpBandRec *b = follower ? copyBumpBand(follower) : newBumpBand(key);
    // The old list is gone on failure, so callers must replace their pointer with the result.
    if (!b) {
      freeBumpBands(bands);
      return nullptr;
    }
    b->key = key;
    b->next = follower;
    if (slot) slot->next = b;
    else bands = b;
  }
  // With rising keys 10 and 50, a piece at 30 goes into 10 and the new 30; the band at 50 must not
  // learn of it.
  for (BumpBandRec *b = bands; b != follower; b = b->next) {
    if (!addSpanToBand(lo, hi, b)) {
      freeBumpBands(bands);
      return nullptr;
    }
  }
  return bands;
}
