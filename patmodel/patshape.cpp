/*
 * patshape.cpp: shape tests of outlines: degenerate (flat) outlines and rings that cross
 * themselves (see pattern.h). Both work on flattened copies, so that a spline edge counts with
 * the points it is drawn through.
 */
#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "patmodel/seam.h"
#include "geometry/intersect.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

VertexRec *flattenSplineEdges(VertexRec *ring) {
  if (!ring) return nullptr;
  VertexRec *v = ring;
  do {
    VertexRec *next = v->next;
    EdgeRec *e = v->outEdge;
    if (e->curveType == kCurveSpline && e->spline) {
      long n = e->spline->pts ? splinePtCount(e->spline) : 0;
      /* The polyline's first and last points are the edge's own vertices. */
      const DPoint *pts = n > 2 ? (const DPoint *)*e->spline->pts + 1 : nullptr;
      if (!replaceEdgeByPolyline(n > 2 ? n - 2 : 0, pts, e)) return nullptr;
    }
    v = next;
  } while (v != ring);
  return ring;
}

/* 1 when the straight edge e crosses one of the edges from `from` up to (not including)
   stop. */
static int edgeCrossesEdges(const EdgeRec *e, const EdgeRec *from, const EdgeRec *stop) {
  double x, y;
  for (const EdgeRec *o = from; o && o != stop; o = o->next)
    if (intsctSegSeg(e->start->pos, e->end->pos, o->start->pos, o->end->pos, &x, &y)) return 1;
  return 0;
}

int ringCrossesItself(VertexRec *ring) {
  if (!ring) return 0;
  const EdgeRec *e = ring->outEdge;
  do {
    if (e->next->next != e->prev && edgeCrossesEdges(e, e->next->next, e->prev)) return 1;
    e = e->next;
  } while (e != ring->outEdge);
  return 0;
}

int isPatOutlineFlat(PatRec **pat) {
  VertexRec *copy = copyBound((*pat)->outline, pat);
  if (!copy) return 0;
  int flat = 0;
  if (flattenSplineEdges(copy)) {
    long n = 0;
    Handle pts = newPtsFromBound(copy, &n);
    if (!allocFailed(pts)) {
      flat = ctrlPolyFlat(n, (const DPoint *)*pts);
      DisposeHandle(pts);
    }
  }
  disposeBound(copy);
  return flat;
}

/* The ring of one size to test, owned by the caller: the base size's own ring, or a graded copy
   of the outline (with its cut line instead when the second ring is tested and follows the
   outline). first is set for the first graded size, so that the relative rules are looked at
   once. Nil when it cannot be made. */
static VertexRec *sizeRing(PatRec **pat, int32_t size, int32_t base, bool useCut, bool follows,
                           bool *first, int *relative, int *failed) {
  if (size == base) return copyBound(useCut && follows ? (*pat)->cutLine : (*pat)->outline, pat);
  VertexRec *copy = copyBound((*pat)->outline, pat);
  if (!copy) return nullptr;
  int error = 0;
  copy = gradeBoundForSize(pat, copy, nullptr, size, *first, 0, nullptr, relative, failed,
                           &error);
  *first = false;
  if (!useCut || !follows) return copy;
  VertexRec *cut = computeCutLineFor(pat, copy, nullptr, nullptr);
  disposeBound(copy);
  return cut;
}

int gradedOutlinesCross(PatRec **pat) {
  bool useCut = (*pat)->cutLine && ((*pat)->seamMode & kSeamExchanged);
  bool follows = (*pat)->seamMode & kSeamFollows;
  bool swapped = useCut && !follows;
  if (swapped) swapSewCutLines(pat);
  int32_t count = 0, base = 0;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  int crosses = 0;
  bool first = true;
  int relative = 0, failed = 0;
  for (int32_t i = 0; i < count && !crosses; i++) {
    VertexRec *ring = sizeRing(pat, i, base, useCut, follows, &first, &relative, &failed);
    if (!ring) break;  /* the shortage is reported with the command */
    bool enough = flattenSplineEdges(ring) && countVertices(ring) > 2;
    if (enough) crosses = ringCrossesItself(ring);
    disposeBound(ring);
    if (!enough) break;
  }
  if (swapped) swapSewCutLines(pat);
  return crosses;
}
