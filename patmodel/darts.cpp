/*
 * darts.cpp: dart records and their vertex marks (see darts.h).
 */
#include "patmodel/darts.h"

#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

static bool isVisible(const DartRec *d) { return !(d->flags & kDartHidden); }

static bool hasMark(const VertexRec *v) { return v && (v->flags & kDartMarks); }

/* The outline darts of the pattern that owns v, or nil. */
static const DartRec *dartsOf(const VertexRec *v) {
  return v && v->owner ? (*v->owner)->darts : nullptr;
}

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

/* The marks that dart o puts on vertex v. */
static uint16_t marksFrom(const DartRec *o, const VertexRec *v) {
  uint16_t m = 0;
  if (o->tip == v || o->mid == v) m |= kDartMarks;
  if (o->legStart == v) m |= kDartLegStartMark;
  if (o->legEnd == v) m |= kDartLegEndMark;
  return m;
}

void markDartVertices(DartRec *d) {
  VertexRec *vs[4] = {d->tip, d->mid, d->legStart, d->legEnd};
  for (VertexRec *v : vs)
    if (v) v->flags |= marksFrom(d, v);
}

/* The marks that visible darts of pat other than d still put on v, over both chains (a tip
   may be shared with a dart of the cut line). */
static uint16_t marksNeeded(PatRec **pat, const DartRec *d, const VertexRec *v) {
  uint16_t m = 0;
  if (!pat) return 0;
  for (const DartRec *o = (*pat)->darts; o; o = o->next)
    if (o != d && isVisible(o)) m |= marksFrom(o, v);
  for (const DartRec *o = (*pat)->cutDarts; o; o = o->next)
    if (o != d && isVisible(o)) m |= marksFrom(o, v);
  return m;
}

/* Each of d's vertices loses the marks d gave it, except those another dart still needs: a
   vertex that is one dart's legEnd and the next dart's legStart keeps only the mark of the
   dart that stays. */
void unmarkDartVertices(DartRec *d) {
  VertexRec *any = d->tip ? d->tip : d->mid ? d->mid : d->legStart ? d->legStart : d->legEnd;
  if (!any) return;
  PatRec **pat = any->owner;
  VertexRec *vs[4] = {d->tip, d->mid, d->legStart, d->legEnd};
  uint16_t clear[4];
  for (int i = 0; i < 4; i++)
    clear[i] = vs[i] ? (uint16_t)(marksFrom(d, vs[i]) & ~marksNeeded(pat, d, vs[i])) : 0;
  for (int i = 0; i < 4; i++)
    if (vs[i]) vs[i]->flags &= (uint16_t)~clear[i];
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

/* Each dart is unlinked before it is unmarked and freed, so the unmarking scan of the
   pattern's chain never meets a freed record; the darts still linked keep their marks. */
void removeDartsAfter(DartRec *d) {
  while (d->next) {
    DartRec *pred = d;
    while (pred->next->next) pred = pred->next;
    DartRec *last = pred->next;
    pred->next = nullptr;
    unmarkDartVertices(last);
    disposeDart(last);
  }
}

void removeDartList(DartRec *first) {
  if (!first) return;
  removeDartsAfter(first);
  removeDart(first);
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

int addBlankDarts(PatRec **src, PatRec **dst) {
  /* The blanks are made on a chain of their own first, so a failure leaves dst as it was. */
  DartRec *head = nullptr, *last = nullptr;
  for (const DartRec *d = (*src)->darts; d; d = d->next) {
    if (!isVisible(d)) continue;
    DartRec *b = newDart(nullptr, nullptr, nullptr, nullptr);
    if (!b) {
      disposeDartList(head);
      return 0;
    }
    b->next = head;
    if (!head) last = b;
    head = b;
  }
  if (last) {
    last->next = (*dst)->darts;
    (*dst)->darts = head;
  }
  return 1;
}

void copyDartRefs(DartRec *srcChain, DartRec *dstChain) {
  DartRec *to = dstChain;
  for (const DartRec *d = srcChain; d && to; d = d->next) {
    if (!isVisible(d)) continue;
    to->tip = d->tip;
    to->mid = d->mid;
    to->legStart = d->legStart;
    to->legEnd = d->legEnd;
    to = to->next;
  }
}

int copyBoundDartMarks(VertexRec *oldRing, VertexRec *newRing, int ringKind) {
  if (!oldRing || !newRing) return 1;
  VertexRec *o = oldRing, *n = newRing;
  do {
    if (o->flags & kDartMarks) {
      setNodeFlags(n, o->flags);
      remapDartRefs(o, n, ringKind);
    }
    o = o->next;
    n = n->next;
  } while (o && n && o != oldRing && n != newRing);
  return 1;
}

void remapDartTips(DartRec *chain, VertexRec *oldRing, VertexRec *newRing) {
  DartRec *d = chain;
  while (d && !isVisible(d)) d = d->next;
  for (; d; d = d->next) {
    long i = getNodeIndex(d->tip, oldRing);
    VertexRec *tip = i >= 0 ? getNthNode(newRing, i) : nullptr;
    if (!tip) continue;
    d->tip->flags &= (uint16_t)~kDartMarks;
    tip->flags |= kDartMarks;
    d->tip = tip;
  }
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

int isDartVertex(const VertexRec *v) {
  if (!hasMark(v)) return 0;
  for (const DartRec *d = dartsOf(v); d; d = d->next)
    if (isVisible(d) && (d->tip == v || d->mid == v || d->legStart == v || d->legEnd == v))
      return 1;
  return 0;
}

int isNearDartVertex(const VertexRec *v) {
  if (!v || !(hasMark(v) || hasMark(v->prev) || hasMark(v->next))) return 0;
  for (const DartRec *d = dartsOf(v); d; d = d->next) {
    if (!isVisible(d)) continue;
    if (d->tip == v || d->mid == v || d->legStart == v || d->legEnd == v) return 1;
    if (d->legStart && (d->legStart == v->prev || d->legStart == v->next)) return 1;
  }
  return 0;
}

/* Some visible dart of the owner has a or b as its legStart (withLegStart) or its mid. */
static bool dartAtEither(const VertexRec *a, const VertexRec *b, bool withLegStart) {
  for (const DartRec *d = dartsOf(a); d; d = d->next) {
    if (!isVisible(d)) continue;
    if (d->mid && (d->mid == a || d->mid == b)) return true;
    if (withLegStart && d->legStart && (d->legStart == a || d->legStart == b)) return true;
  }
  return false;
}

int isDartEdge(const EdgeRec *e) {
  if (!e || !(hasMark(e->start) || hasMark(e->end))) return 0;
  return dartAtEither(e->start, e->end, true);
}

int isDartMidEdge(const EdgeRec *e) {
  if (!e || !hasMark(e->start) || !hasMark(e->end)) return 0;
  return dartAtEither(e->start, e->end, false);
}

int spanHasDartVertex(const VertexRec *first, const VertexRec *last) {
  const DartRec *chain = dartsOf(first);
  if (!chain) return 0;
  const VertexRec *v = first;
  do {
    if (hasMark(v))
      for (const DartRec *d = chain; d; d = d->next)
        if (isVisible(d) && (d->mid == v || d->legStart == v || d->legEnd == v)) return 1;
    if (v == last) break;
    v = v->next;
  } while (v && v != first);
  return 0;
}

int spanHasDartEdge(const VertexRec *first, const VertexRec *stop) {
  for (const VertexRec *v = first; v && v != stop;) {
    if ((hasMark(v) || hasMark(v->next)) && isDartEdge(v->outEdge)) return 1;
    v = v->next;
    if (v == first) break;
  }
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

namespace {

/* The link that points at dart in its pattern's chain, nil when it is not there. */
DartRec **linkTo(DartRec *dart, PatRec **pat) {
  for (DartRec **link = &(*pat)->darts; *link; link = &(*link)->next)
    if (*link == dart) return link;
  return nullptr;
}

PatRec **dartOwner(DartRec *dart) {
  return dart && dart->tip && dart->tip->owner && (*dart->tip->owner)->darts ? dart->tip->owner
                                                                            : nullptr;
}

}  // namespace

int moveDartToBack(DartRec *dart) {
  PatRec **pat = dartOwner(dart);
  if (!pat || dart->next == nullptr) return 0;
  DartRec **link = linkTo(dart, pat);
  if (!link) return 0;
  *link = dart->next;
  DartRec *last = *link;
  while (last->next) last = last->next;
  last->next = dart;
  dart->next = nullptr;
  return 1;
}

int moveDartToFront(DartRec *dart) {
  PatRec **pat = dartOwner(dart);
  if (!pat || (*pat)->darts == dart) return 0;
  DartRec **link = linkTo(dart, pat);
  if (!link) return 0;
  *link = dart->next;
  dart->next = (*pat)->darts;
  (*pat)->darts = dart;
  return 1;
}

