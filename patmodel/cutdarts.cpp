/*
 * cutdarts.cpp: darts carried to a new ring (see cutdarts.h).
 */
#include "patmodel/cutdarts.h"

#include "patmodel/darts.h"
#include "patmodel/ringutil.h"

static bool onRing(const VertexRec *v, const VertexRec *ring) {
  return v == nullptr || isNodeInRing(v, ring);
}

int transferDartsToCutLine(VertexRec *, VertexRec *to, DartRec *, DartRec **toDarts, int) {
  DartRec **link = toDarts;
  while (*link) {
    DartRec *d = *link;
    if (onRing(d->mid, to) && onRing(d->legStart, to) && onRing(d->legEnd, to)) {
      link = &d->next;
      continue;
    }
    *link = d->next;
    disposeDart(d);
  }
  return 1;
}
