/*
 * ringutil.cpp: positions in a pattern's rings and its signed area (see ringutil.h).
 */
#include "patmodel/ringutil.h"

#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"

long getNodeIndex(const VertexRec *v, const VertexRec *first) {
  if (!first || !v) return -1;
  long i = 0;
  const VertexRec *p = first;
  do {
    if (p == v) return i;
    i++;
    p = p->next;
  } while (p && p != first);
  return -1;
}

long getVertexIndex(const VertexRec *v, PatRec **pat) {
  return pat ? getNodeIndex(v, (*pat)->outline) : -1;
}

long getPointIndex(const VertexRec *v, PatRec **pat) {
  return pat ? getNodeIndex(v, (*pat)->innerPoints) : -1;
}

VertexRec *getNthNode(VertexRec *first, long n) {
  VertexRec *p = first;
  for (long i = 0; p && i < n; i++) p = p->next;
  return p;
}

int isVertexOnPat(const VertexRec *v, PatRec **pat) {
  return getVertexIndex(v, pat) >= 0 || getPointIndex(v, pat) >= 0;
}

double calcPatArea(PatRec **pat) {
  const VertexRec *first = pat ? (*pat)->outline : nullptr;
  if (!first) return 0.0;
  double twice = 0.0;
  const VertexRec *p = first;
  do {
    twice += p->pos.x * p->next->pos.y - p->next->pos.x * p->pos.y;
    p = p->next;
  } while (p != first);
  return twice / 2.0 / (double)(kModelUnitsPerCm * kModelUnitsPerCm);
}
