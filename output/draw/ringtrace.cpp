/*
 * ringtrace.cpp: provisional plain tracing of rings (see ringtrace.h).
 */
#include "output/draw/ringtrace.h"

#include "geometry/vertex.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

// Follows the next links back to the start, so the ring must be circular; a ring of one vertex
// gives a line of zero length.
uint8_t gRegionTrace = 0;

void traceRingPath(const VertexRec *first) {
  if (!first) return;
  Point pt;
  modelToViewPt(first->pos, &pt);
  MoveTo(pt.h, pt.v);
  const VertexRec *v = first;
  do {
    v = v->next;
    modelToViewPt(v->pos, &pt);
    LineTo(pt.h, pt.v);
  } while (v != first);
}
