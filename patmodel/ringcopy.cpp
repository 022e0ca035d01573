/*
 * ringcopy.cpp: reversed ring copies (see ringcopy.h).
 */
#include "patmodel/ringcopy.h"

#include "geometry/bound.h"
#include "patmodel/darts.h"
#include "patmodel/nodegrules.h"
#include "patmodel/pattern.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

VertexRec *revBound(VertexRec *ring, PatRec **pat, int open, int moveRules) {
  (void)open;
  long n = countVertices(ring);
  if (n < 2) return nullptr;
  VertexRec *v;
  Handle pts = NewHandle((Size)(n * (long)sizeof(DPoint)));
  if (allocFailed(pts)) return nullptr;
  DPoint *a = (DPoint *)*pts;
  v = ring;
  for (long i = 0; i < n; i++, v = v->next) a[n - 1 - i] = v->pos;
  VertexRec *copy = makeBoundFromPts(pat, n, pts);
  DisposeHandle(pts);
  if (!copy) return nullptr;
  clearPatSelFree(pat);  /* the copy's nodes take the ring's selection bits */

  /* Walk the source forwards and the copy backwards from its last vertex, so each source
     vertex meets its image. Everything that can fail is done before any grade rule moves,
     so a failure leaves the source as it was. */
  VertexRec *src = ring, *dst = copy->prev;
  for (long i = 0; i < n; i++, src = src->next, dst = dst->prev) {
    bool ok = copyVertexData(src, dst) && copyEdgeReversed(src->inEdge, dst->outEdge);
    if (ok && !moveRules)
      ok = copyVertexGradeRules(src, dst) && reverseSplineGRules(src->inEdge, dst->outEdge, 0);
    if (!ok) {
      gMemFailed = 1;
      disposeBound(copy);
      return nullptr;
    }
  }
  VertexRec *ref = (*pat)->refPoint;
  src = ring;
  dst = copy->prev;
  for (long i = 0; i < n; i++, src = src->next, dst = dst->prev) {
    if (moveRules) {
      moveVertexGRules(src, dst);
      /* Moving hands over the records themselves; only the new array can fail, and then the
         edge of the copy is left without per-node rules. */
      if (!reverseSplineGRules(src->inEdge, dst->outEdge, 1)) gMemFailed = 1;
    }
    reverseRelativeGRules(dst);
    if (src == ref) (*pat)->refPoint = dst;
    remapDartRefs(src, dst, 1);
    reverseVertexAttrs(dst);
    reverseDirMode(dst);
  }
  return copy;
}

VertexRec *copyBoundWithRules(VertexRec *ring, PatRec **pat) {
  if (ring == nullptr) return nullptr;
  VertexRec *copy = copyBound(ring, pat);
  if (copy) clearPatSelFree(pat);  /* a new ring's nodes are selected */
  if (copy == nullptr) return nullptr;
  VertexRec *src = ring, *dst = copy;
  do {
    if (!copyVertexGradeRules(src, dst)) {
      gMemFailed = 1;
      disposeBound(copy);
      return nullptr;
    }
    src = src->next;
    dst = dst->next;
  } while (src != ring);
  return copy;
}

VertexRec *copyBoundToPat(VertexRec *ring, PatRec **pat) {
  /* The grade rules are the only other thing that can fail; the darts move only after them. */
  VertexRec *copy = copyBoundWithRules(ring, pat);
  if (copy == nullptr) return nullptr;
  VertexRec *ref = (*pat)->refPoint;
  VertexRec *src = ring, *dst = copy;
  do {
    if (src->flags & kDartMarks) remapDartRefs(src, dst, 1);
    if (src == ref) (*pat)->refPoint = dst;
    src = src->next;
    dst = dst->next;
  } while (src != ring);
  return copy;
}
