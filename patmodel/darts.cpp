/*
 * darts.cpp: dart records and their vertex marks (see darts.h).
 */
#include "patmodel/darts.h"

#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

static bool isVisible(const DartRec *d) { return !(d->flags & kDartHidden); }

DartRec *newDart(VertexRec *tip, VertexRec *mid, VertexRec *legStart, VertexRec *legEnd) {
  DartRec *d = (DartRec *)NewPtrClear(sizeof(DartRec));
  if (allocFailed(d)) return nullptr;
  d->tip = tip;
  d->mid = mid;
  d->legStart = legStart;
  d->legEnd = legEnd;
  return d;
}

int addDart(VertexRec *tip, VertexRec *mid, VertexRec *legStart, VertexRec *legEnd,
            PatRec **pat) {
  DartRec *d = newDart(tip, mid, legStart, legEnd);
  if (!d) return 0;
  d->next = (*pat)->darts;
  (*pat)->darts = d;
  return 1;
}

static void setMark(VertexRec *v, uint16_t mark) {
  if (v) v->flags |= mark;
}

void markDartVertices(DartRec *d) {
  setMark(d->tip, kDartMarks);
  setMark(d->mid, kDartMarks);
  setMark(d->legStart, kDartLegStartMark);
  setMark(d->legEnd, kDartLegEndMark);
}

void unmarkDartVertices(DartRec *d) {
  VertexRec *any = d->tip ? d->tip : d->mid ? d->mid : d->legStart ? d->legStart : d->legEnd;
  if (!any) return;
  PatRec **pat = any->owner;
  bool tipNeeded = false, midNeeded = false, endNeeded = false, startNeeded = false;
  if (pat) {
    for (const DartRec *o = (*pat)->darts; o; o = o->next) {
      if (o == d || !isVisible(o)) continue;
      tipNeeded |= d->tip && o->tip == d->tip;
      midNeeded |= d->mid && o->mid == d->mid;
      endNeeded |= d->legEnd && (o->legEnd == d->legEnd || o->legStart == d->legEnd);
      startNeeded |= d->legStart && (o->legStart == d->legStart || o->legEnd == d->legStart);
    }
    /* A tip may be shared with a dart of the cut line. */
    for (const DartRec *o = (*pat)->cutDarts; o && !tipNeeded; o = o->next)
      if (o != d && isVisible(o) && d->tip && o->tip == d->tip) tipNeeded = true;
  }
  if (d->tip && !tipNeeded) d->tip->flags &= (uint16_t)~kDartMarks;
  if (d->mid && !midNeeded) d->mid->flags &= (uint16_t)~kDartMarks;
  if (d->legEnd && !endNeeded) d->legEnd->flags &= (uint16_t)~kDartLegEndMark;
  if (d->legStart && !startNeeded) d->legStart->flags &= (uint16_t)~kDartLegStartMark;
}

void disposeDart(DartRec *d) { DisposePtr((Ptr)d); }

void disposeDartList(DartRec *first) {
  while (first) {
    DartRec *next = first->next;
    disposeDart(first);
    first = next;
  }
}

DartRec *removeDart(DartRec *d) {
  DartRec *next = d->next;
  unmarkDartVertices(d);
  disposeDart(d);
  return next;
}

DartRec *removeNextDart(DartRec *d) {
  if (d->next) d->next = removeDart(d->next);
  return d;
}

void removeDartList(DartRec *first) {
  while (first) first = removeDart(first);
}

int copyPatDarts(DartRec *chain, PatRec **dst) {
  if (!chain) return 1;
  DartRec *head = nullptr, **tail = &head;
  for (const DartRec *d = chain; d; d = d->next) {
    if (!isVisible(d)) continue;
    DartRec *c = newDart(d->tip, d->mid, d->legStart, d->legEnd);
    if (!c) {
      disposeDartList(head);
      return 0;
    }
    *tail = c;
    tail = &c->next;
  }
  disposeDartList((*dst)->darts);
  (*dst)->darts = head;
  return 1;
}

void remapDartRefs(VertexRec *oldV, VertexRec *newV, int ringKind) {
  if (!oldV || !newV || !newV->owner) return;
  for (DartRec *d = (*newV->owner)->darts; d; d = d->next) {
    if (!isVisible(d)) continue;
    if (ringKind == 1) {
      if (d->legStart == oldV) d->legStart = newV;
      if (d->legEnd == oldV) d->legEnd = newV;
      if (d->mid == oldV) d->mid = newV;
    } else if (ringKind == 3 && d->tip == oldV) {
      d->tip = newV;
    }
  }
}

int dartHasVertexIn(const DartRec *d, uint16_t mask) {
  const VertexRec *vs[4] = {d->tip, d->mid, d->legStart, d->legEnd};
  for (const VertexRec *v : vs)
    if (v && (v->flags & mask)) return 1;
  return 0;
}

bool checkPatDarts(PatRec **pat) {
  for (const DartRec *d = (*pat)->darts; d; d = d->next) {
    if (!isVisible(d)) continue;
    if (d->tip && (d->tip->flags & kDartMarks) != kDartMarks) return false;
    if (d->mid && (d->mid->flags & kDartMarks) != kDartMarks) return false;
    if (d->legStart && !(d->legStart->flags & kDartLegStartMark)) return false;
    if (d->legEnd && !(d->legEnd->flags & kDartLegEndMark)) return false;
  }
  return true;
}
