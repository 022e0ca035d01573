/*
 * edge.cpp: making, freeing and copying single edges and their curves.
 *
 * Owns the rule that an edge owns its curve block: a spline edge's SplineRec and, through it,
 * the spline's arrays. The spline's own operations are in spline.cpp; the per-node grade rules
 * belong to the pattern model.
 */
#include "geometry/edge.h"
#include "geometry/vertex.h"

#include "geometry/spline.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

EdgeRec *newEdge(void) {
  EdgeRec *e = (EdgeRec *)NewPtrClear(sizeof(EdgeRec));
  if (allocFailed(e)) return nullptr;
  e->curveType = kCurveLine;
  return e;
}

SplineRec *newEdgeSpline(void) {
  SplineRec *rec = (SplineRec *)NewPtrClear(sizeof(SplineRec));
  if (allocFailed(rec)) return nullptr;
  return rec;
}

void disposeEdgeCurve(EdgeRec *e) {
  if (e == nullptr || e->spline == nullptr) return;
  if (e->curveType == kCurveSpline) freeSplineArrays(e->spline);
  DisposePtr((Ptr)e->spline);
  e->spline = nullptr;
}

void disposeEdge(EdgeRec *e) {
  if (e == nullptr) return;
  disposeSplineGRules(e);
  disposeEdgeCurve(e);
  DisposePtr((Ptr)e);
}

int copyEdgeCurve(int32_t curveType, const SplineRec *src, SplineRec *dst) {
  if (curveType != kCurveSpline) return 1;
  return copySpline(src, dst);
}

int copyEdgeCurveReversed(int32_t curveType, const SplineRec *src, SplineRec *dst) {
  if (curveType != kCurveSpline) return 1;
  return copySplineReversed(src, dst);
}

/* Replaces dst's curve by a copy of src's, forward or reversed. When the spline cannot be
   copied dst is left straight without a curve and the result is 0. */
static int copyCurveOf(const EdgeRec *src, EdgeRec *dst, int reversed) {
  disposeEdgeCurve(dst);
  dst->curveType = src->curveType;
  if (src->curveType != kCurveSpline || src->spline == nullptr) return 1;
  SplineRec *rec = newEdgeSpline();
  if (rec != nullptr) {
    int ok = reversed ? copyEdgeCurveReversed(kCurveSpline, src->spline, rec)
                      : copyEdgeCurve(kCurveSpline, src->spline, rec);
    if (ok) {
      dst->spline = rec;
      return 1;
    }
    DisposePtr((Ptr)rec);
  }
  dst->curveType = kCurveLine;
  return 0;
}

int copyEdge(const EdgeRec *src, EdgeRec *dst) {
  if (src == nullptr) return 1;
  dst->seamWidth = src->seamWidth;
  dst->ringSeamWidth = src->ringSeamWidth;
  dst->flags = src->flags;
  dst->edgeFlags = src->edgeFlags;
  return copyCurveOf(src, dst, 0);
}

int copyEdgeReversed(const EdgeRec *src, EdgeRec *dst) {
  dst->seamWidth = src->seamWidth;
  dst->ringSeamWidth = src->ringSeamWidth;
  dst->flags |= src->flags & kEFlagReverseMark;
  dst->edgeFlags = src->edgeFlags;
  return copyCurveOf(src, dst, 1);
}

void joinByEdge(VertexRec *from, VertexRec *to, EdgeRec *e) {
  e->start = from;
  e->end = to;
  from->outEdge = e;
  from->next = to;
  to->inEdge = e;
  to->prev = from;
}
