/*
 * innerpts.cpp: adding inner points and the reference point (see innerpts.h).
 */
#include "patmodel/innerpts.h"

#include "geometry/vertex.h"
#include "patmodel/pattern.h"

VertexRec *addPatPoint(double x, double y, PatRec **pat) {
  VertexRec *p = newVertex(makeDPt(x, y), kVertexInner);
  if (!p) return nullptr;  /* newVertex has set gMemFailed */
  p->owner = pat;
  VertexRec *first = (*pat)->innerPoints;
  if (first) {
    p->next = first;
    p->prev = first->prev;
    first->prev->next = p;
    first->prev = p;
  } else {
    p->next = p->prev = p;
  }
  (*pat)->innerPoints = p;
  return p;
}

VertexRec *addPatRefPoint(PatRec **pat) {
  VertexRec *p = addPatPoint(kRefPointPos, kRefPointPos, pat);
  if (!p) return nullptr;
  p->flags &= (uint16_t)~kVFlagSel1;
  (*pat)->refPoint = p;
  return p;
}
