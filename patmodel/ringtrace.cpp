/*
 * ringtrace.cpp: provisional plain tracing of rings (see ringtrace.h).
 */
#include "patmodel/ringtrace.h"

#include "geometry/vertex.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

uint8_t gRegionTrace = 0;

static void lineToVertex(const VertexRec *v) {
  Point pt;
  modelToViewPt(v->pos, &pt);
  LineTo(pt.h, pt.v);
}

static void moveToVertex(const VertexRec *v) {
  Point pt;
  modelToViewPt(v->pos, &pt);
  MoveTo(pt.h, pt.v);
}

void traceRingPath(const VertexRec *first) {
  if (!first) return;
  moveToVertex(first);
  const VertexRec *v = first;
  do {
    v = v->next;
    lineToVertex(v);
  } while (v != first);
}

void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo) {
  if (!from || !to || !splitRing) return;
  moveToVertex(from);
  for (const VertexRec *v = from; v != to;) {
    v = v->next;
    lineToVertex(v);
    if (v == from) break;  /* to is not on this ring: stop after one round */
  }
  const VertexRec *last = splitRing->prev;
  if (splitFromTo) {
    for (const VertexRec *v = splitRing;; v = v->next) {
      lineToVertex(v);
      if (v == last) break;
    }
  } else {
    for (const VertexRec *v = last;; v = v->prev) {
      lineToVertex(v);
      if (v == splitRing) break;
    }
  }
  lineToVertex(from);
}
