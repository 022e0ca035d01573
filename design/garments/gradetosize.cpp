/*
 * gradetosize.cpp: grading a pattern family to one size (see gradetosize.h).
 */
#include "design/garments/gradetosize.h"

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"

namespace {

/* Every vertex of the ring at its graded position; the first pass computes, the second moves,
   so no vertex reads a neighbour already moved. */
bool gradeRingInPlace(PatRec **pat, VertexRec *ring, int32_t size, bool withEdges) {
  if (!ring) return false;
  VertexRec *before = withEdges ? copyBound(ring, pat) : nullptr;
  if (withEdges && !before) return false;
  bool changed = false;
  VertexRec *v = ring;
  do {
    DPoint p = gradedVertexPos(v, size);
    if (p.x != v->pos.x || p.y != v->pos.y) changed = true;
    v->pos = p;
    v = v->next;
  } while (v && v != ring);
  if (before) {
    gradeSplineEdges(before, ring, size);
    disposeBound(before);
  }
  return changed;
}

bool gradeOne(PatRec **pat, int32_t size) {
  bool changed = gradeRingInPlace(pat, (*pat)->outline, size, true);
  if (gradeRingInPlace(pat, (*pat)->innerPoints, size, false)) changed = true;
  if (changed) (*pat)->status |= kStatusRgnStale;
  return changed;
}

}  // namespace

int gradePatToSize(PatRec **pat, int32_t size) {
  if (!pat) return 0;
  bool changed = gradeOne(pat, size);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (gradeOne((PatRec **)l->object, size)) changed = true;
  return changed ? 1 : 0;
}
