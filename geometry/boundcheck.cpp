/*
 * boundcheck.cpp: the ring invariant checks of boundcheck.h.
 *
 * Walks the ring forward by vertices, backward by vertices and forward by edges, and demands
 * that all three walks close after the same number of steps; every link is checked on the way.
 */
#include "geometry/boundcheck.h"

#include "geometry/bound.h"

/* Steps from first back to first along next (or prev); -1 when the walk does not close. */
static long ringLength(const VertexRec *first, bool forward) {
  const VertexRec *v = first;
  for (long n = 1; n <= kCheckMaxVertices; n++) {
    v = forward ? v->next : v->prev;
    if (v == nullptr) return -1;
    if (v == first) return n;
  }
  return -1;
}

static long edgeRingLength(const EdgeRec *first) {
  const EdgeRec *e = first;
  for (long n = 1; n <= kCheckMaxVertices; n++) {
    e = e->next;
    if (e == nullptr) return -1;
    if (e == first) return n;
  }
  return -1;
}

bool checkVertexRing(const VertexRec *first) {
  if (first == nullptr) return false;
  long n = ringLength(first, true);
  if (n < 1 || ringLength(first, false) != n) return false;
  const VertexRec *v = first;
  do {
    if (v->next->prev != v || v->owner != first->owner) return false;
    v = v->next;
  } while (v != first);
  return true;
}

static bool vertexLinksHold(const VertexRec *v, PatRec **owner) {
  const EdgeRec *out = v->outEdge;
  if (out == nullptr || v->inEdge == nullptr) return false;
  if (out->start != v || out->end != v->next || v->next->inEdge != out) return false;
  if (out->next != out->end->outEdge || out->prev != out->start->inEdge) return false;
  if (v->owner != owner || out->owner != owner) return false;
  return v->dirPoint == nullptr || v->kind == kVertexCurve;  /* only curve points own one */
}

bool checkBound(const VertexRec *first) {
  if (!checkVertexRing(first)) return false;
  long n = ringLength(first, true);
  if (n < 2 || first->outEdge == nullptr || edgeRingLength(first->outEdge) != n) return false;
  const VertexRec *v = first;
  do {
    if (!vertexLinksHold(v, first->owner)) return false;
    v = v->next;
  } while (v != first);
  return true;
}
