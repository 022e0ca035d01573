/*
 * split.cpp: the split line record and the services the pattern record needs of it (see
 * split.h).
 */
#include "patmodel/split.h"

#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

/* How near a split end must lie to an outline vertex to stand on it: a distance of 0.25. */
static const double kSplitEndTolSq = 0.25 * 0.25;

/* ---- Making and disposing ---- */

int attachPatSplit(VertexRec *ring, EdgeRec *startEdge, EdgeRec *endEdge, double startParam,
                   double endParam) {
  SplitRec *split = (SplitRec *)NewPtrClear(sizeof(SplitRec));
  if (allocFailed(split)) return 0;
  PatRec **pat = startEdge->owner;
  split->ring = ring;
  split->startEdge = startEdge;
  split->endEdge = endEdge;
  split->startParam = startParam;
  split->endParam = endParam;
  setBoundOwner(ring, pat);
  markSplitRing(ring);
  (*pat)->split = split;
  return 1;
}

void newPatSplit(long count, Handle points, EdgeRec *startEdge, EdgeRec *endEdge,
                 double startParam, double endParam) {
  SplitRec *split = (SplitRec *)NewPtrClear(sizeof(SplitRec));
  if (fatalIfNil(split)) return;
  PatRec **pat = startEdge->owner;
  VertexRec *ring = makeBoundFromPts(pat, count, points);
  clearPatSelFree(pat);  /* a new ring's nodes are selected */
  if (ring == nullptr) {
    DisposePtr((Ptr)split);
    return;
  }
  split->ring = ring;
  split->startEdge = startEdge;
  split->endEdge = endEdge;
  split->startParam = startParam;
  split->endParam = endParam;
  (*pat)->split = split;
  markSplitRing(ring);
}

void disposePatSplit(SplitRec *split) {
  if (!split) return;
  disposeBound(split->ring);
  DisposePtr((Ptr)split);
}

/* ---- Marks and queries ---- */

static void setSplitBits(VertexRec *ring, bool on) {
  if (!ring) return;
  VertexRec *v = ring;
  do {
    if (on) v->flags |= kVFlagSplitLine;
    else v->flags &= (uint16_t)~kVFlagSplitLine;
    if (v->outEdge) {
      if (on) v->outEdge->flags |= kEFlagSplitLine;
      else v->outEdge->flags &= (uint16_t)~kEFlagSplitLine;
    }
    v = v->next;
  } while (v && v != ring);
}

VertexRec *markSplitRing(VertexRec *ring) {
  setSplitBits(ring, true);
  return ring;
}

void unmarkSplitRing(VertexRec *ring) { setSplitBits(ring, false); }

int patHasSplit(PatRec **pat) {
  const SplitRec *s = (*pat)->split;
  return s && s->ring && !(s->ring->flags & kVFlagHidden);
}

int isSplitOneSegment(PatRec **pat) {
  if (!patHasSplit(pat)) return 0;
  const VertexRec *first = (*pat)->split->ring;
  return first->next != first && first->next->next == first && first->outEdge != nullptr &&
         first->outEdge->curveType != kCurveSpline;
}

int isSplitEnd(const EdgeRec *edge, PatRec **pat) {
  if (!patHasSplit(pat)) return 0;
  return edge == (*pat)->split->startEdge || edge == (*pat)->split->endEdge;
}

/* The vertex of e that lies on p, else e's end vertex (and *found false). */
static VertexRec *edgeVertexAt(EdgeRec *e, DPoint p, bool *found) {
  *found = true;
  if (isNearDPt(e->start->pos, p, kSplitEndTolSq)) return e->start;
  if (isNearDPt(e->end->pos, p, kSplitEndTolSq)) return e->end;
  *found = false;
  return e->end;
}

int findSplitEnds(PatRec **pat, VertexRec **a, VertexRec **b) {
  const SplitRec *s = (*pat)->split;
  bool fa, fb;
  *a = edgeVertexAt(s->startEdge, s->ring->pos, &fa);
  *b = edgeVertexAt(s->endEdge, s->ring->prev->pos, &fb);
  return fa && fb;
}

/* The mark of the outline where a split end lies on the edge e at p. */
static bool outlineMarkedAt(EdgeRec *e, DPoint p) {
  bool found;
  VertexRec *v = edgeVertexAt(e, p, &found);
  if (found) return (v->flags2 & kVFlag2MirrorEnd) != 0;
  return (e->start->flags2 & kVFlag2MirrorEnd) && (e->end->flags2 & kVFlag2MirrorEnd);
}

int markSplitEnds(PatRec **pat) {
  const SplitRec *s = (*pat)->split;
  if (!s || !s->ring || !s->startEdge || !s->endEdge) return 0;
  int marked = 0;
  VertexRec *first = s->ring, *last = s->ring->prev;
  if (outlineMarkedAt(s->startEdge, first->pos)) {
    first->flags2 |= kVFlag2MirrorEnd;
    marked = 1;
  }
  if (outlineMarkedAt(s->endEdge, last->pos)) {
    last->flags2 |= kVFlag2MirrorEnd;
    marked = 1;
  }
  return marked;
}

/* ---- Reversing the outline ---- */

/* The polyline point count of a spline edge that has one, else 0 (the edge counts as
   straight). */
static long edgePtCount(const EdgeRec *e) {
  if (e->curveType != kCurveSpline || !e->spline || !e->spline->pts) return 0;
  long n = splinePtCount(e->spline);
  return n > 1 ? n : 0;
}

/* The point at parameter t of an edge with n polyline points (n 0: straight). */
static DPoint edgePointAt(const EdgeRec *e, long n, double t) {
  DPoint a = e->start->pos, b = e->end->pos;
  if (n > 1) {
    const DPoint *pts = (const DPoint *)*e->spline->pts;
    long k = t <= 0 ? 0 : (long)t;
    if (k > n - 2) k = n - 2;
    a = pts[k];
    b = pts[k + 1];
    t -= (double)k;
  }
  double x, y;
  lerpDPt(a, b, t, &x, &y);
  return makeDPt(x, y);
}

void noteSplitEdges(PatRec **pat, SplitEdgesNote *note) {
  note->i = note->j = -1;
  const SplitRec *s = (*pat)->split;
  if (!s) return;
  note->i = getNodeIndex(s->startEdge->start, (*pat)->outline);
  note->j = getNodeIndex(s->endEdge->start, (*pat)->outline);
  note->startPts = edgePtCount(s->startEdge);
  note->endPts = edgePtCount(s->endEdge);
  note->startAt = edgePointAt(s->startEdge, note->startPts, s->startParam);
  note->endAt = edgePointAt(s->endEdge, note->endPts, s->endParam);
}

/* A position on the image e of an edge that had oldPts polyline points, measured from its other
   end. A straight edge, or a spline drawn through as many points as before (the same points in
   the opposite order), counts down from its end; a spline drawn through other points takes the
   parameter of the noted point on its polyline. */
static double reversedParam(const EdgeRec *e, long oldPts, double t, DPoint at) {
  long n = edgePtCount(e);
  if (n == 0) return 1.0 - t;
  if (n == oldPts) return (double)(n - 1) - t;
  double x, y, param;
  projectPtOnPolyline(at, e->spline, &x, &y, &param);
  return param;
}
/* Old edge k ran from vertex k to k + 1; its image runs from the image of k + 1 to that of k,
   and is the incoming edge of the image of vertex k. With n vertices the image of vertex k is
   the copy's vertex n - 1 - k, reached from the copy's first vertex by k + 1 steps backwards. */
static EdgeRec *imageOfEdge(PatRec **pat, long k) {
  VertexRec *v = (*pat)->outline;
  for (long s = 0; s <= k; s++) v = v->prev;
  return v->inEdge;
}

void restoreSplitEdges(PatRec **pat, const SplitEdgesNote *note) {
  SplitRec *s = (*pat)->split;
  if (!s || note->i < 0 || note->j < 0) return;
  s->startEdge = imageOfEdge(pat, note->i);
  s->endEdge = imageOfEdge(pat, note->j);
  s->startParam = reversedParam(s->startEdge, note->startPts, s->startParam, note->startAt);
  s->endParam = reversedParam(s->endEdge, note->endPts, s->endParam, note->endAt);
  markSplitRing(s->ring);
}

/* ---- Copies ---- */

int copySplitToPat(PatRec **src, PatRec **dst) {
  if (!patHasSplit(src)) return 1;
  const SplitRec *s = (*src)->split;
  EdgeRec *start = nullptr, *end = nullptr;
  VertexRec *a = (*src)->outline, *b = (*dst)->outline;
  if (a == nullptr || b == nullptr) return 0;
  do {
    if (a->outEdge == nullptr || b->outEdge == nullptr) break;
    if (a->outEdge == s->startEdge) start = b->outEdge;
    if (a->outEdge == s->endEdge) end = b->outEdge;
    a = a->next;
    b = b->next;
  } while (a != (*src)->outline && b != (*dst)->outline);
  if (start == nullptr || end == nullptr) return 0;
  VertexRec *ring = copyBoundToPat(s->ring, dst);
  if (ring == nullptr) return 0;
  if (!attachPatSplit(ring, start, end, s->startParam, s->endParam)) {
    disposeBound(ring);
    return 0;
  }
  return 1;
}
