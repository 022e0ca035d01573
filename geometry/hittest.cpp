/*
 * hittest.cpp: the searches of the current document for what lies under a point (see
 * hittest.h).
 *
 * Each search is a linear walk in list order; a pattern is looked at only after its outline
 * passed the pick test, so that a click far from a piece costs one region test per piece.
 */
#include "geometry/hittest.h"

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/lines.h"
#include "geometry/splinegeom.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"

static PatRec **firstDocPat(void) { return gCurPatDoc != nullptr ? (*gCurPatDoc)->firstPat : nullptr; }

static DPoint lessPendingOffset(DPoint p, PatRec **pat) {
  if (pat != nullptr) {
    p.x -= (*pat)->pendingOffset.x;
    p.y -= (*pat)->pendingOffset.y;
  }
  return p;
}

/* ---------------------------------------------------------------- patterns */

PatRec **findPatInsidePt(DPoint p) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next)
    if (hitTestPat(p.x, p.y, pat)) return pat;
  return nullptr;
}

PatRec **findPatAtPt(DPoint p) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next)
    if (hitTestPatOutline(p.x, p.y, pat)) return pat;
  return nullptr;
}

/* ---------------------------------------------------------------- edges */

static EdgeRec *firstPatEdge(PatRec **pat) {
  return (*pat)->outline != nullptr ? (*pat)->outline->outEdge : nullptr;
}

EdgeRec *findPatEdgeAtPt(DPoint p, PatRec **pat) {
  if (pat == nullptr || !hitTestPatOutline(p.x, p.y, pat)) return nullptr;
  for (EdgeRec *e = firstPatEdge(pat); e != nullptr; e = nextEdge(e, pat))
    if (hitTestEdge(p.x, p.y, e)) return e;
  return nullptr;
}

EdgeRec *findEdgeAtPt(DPoint p) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next) {
    EdgeRec *e = findPatEdgeAtPt(p, pat);
    if (e != nullptr) return e;
  }
  return nullptr;
}

EdgeRec *findRingEdgeAtPt(DPoint p, VertexRec *v) {
  if (v == nullptr || v->outEdge == nullptr) return nullptr;
  EdgeRec *first = v->outEdge, *e = first;
  do {
    if (hitTestEdge(p.x, p.y, e)) return e;
    e = e->next;
  } while (e != nullptr && e != first);
  return nullptr;
}

int isPtNearEdge(DPoint p, const EdgeRec *edge, double tolSq) {
  long seg;
  switch (edge->curveType) {
    case kCurveLine:
      return distSqPtToSegment(p, edge->start->pos, edge->end->pos) < tolSq;
    case kCurveSpline:
      return edge->spline != nullptr && nearPolylineSegment(p, edge, tolSq, &seg);
    default:
      return 0;
  }
}

int edgeNearPt(DPoint p, const EdgeRec *edge, long *seg, double tolPixelsSq) {
  PatRec **pat = edge->owner;
  if (pat != nullptr) {
    if ((*pat)->status & kStatusHidden) return 0;
    if ((edge->flags & kEFlagSplitLine) && isSplitRingHidden(pat)) return 0;
    if (((*pat)->attrs & kAttrLinkedCopy) && !linkedCopiesEditable()) return 0;
  }
  DPoint q = lessPendingOffset(p, pat);
  double tolSq = zoomedTolSq(tolPixelsSq);
  switch (edge->curveType) {
    case kCurveLine:
      return distSqPtToSegment(q, edge->start->pos, edge->end->pos) < tolSq;
    case kCurveSpline:
      return edge->spline != nullptr && nearPolylineSegment(q, edge, tolSq, seg);
    default:  /* type 3 and anything unknown */
      return 0;
  }
}

static EdgeRec *patEdgeNear(PatRec **pat, DPoint p, long *seg, double tolPixelsSq) {
  if (!hitTestPatOutline(p.x, p.y, pat)) return nullptr;
  for (EdgeRec *e = firstPatEdge(pat); e != nullptr; e = nextEdge(e, pat))
    if (edgeNearPt(p, e, seg, tolPixelsSq)) return e;
  return nullptr;
}

EdgeRec *findEdgeNearPtFrom(PatRec **first, DPoint p, long *seg) {
  for (PatRec **pat = first; pat != nullptr; pat = (*pat)->next) {
    EdgeRec *e = patEdgeNear(pat, p, seg, kPickPixelsSq);
    if (e != nullptr) return e;
  }
  return nullptr;
}

EdgeRec *findEdgeNearPt(DPoint p, long *seg) { return findEdgeNearPtFrom(firstDocPat(), p, seg); }

EdgeRec *findPatEdgeNearPt(PatRec **pat, DPoint p, long *seg) {
  if (pat == nullptr) return nullptr;
  return patEdgeNear(pat, p, seg, kPatEdgePixelsSq);
}

EdgeRec *findCutEdgeNearPt(DPoint p, long *seg) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next) {
    VertexRec *cut = (*pat)->cutLine;
    if (cut == nullptr || cut->outEdge == nullptr || !hitTestPatOutline(p.x, p.y, pat)) continue;
    EdgeRec *first = cut->outEdge, *e = first;
    do {
      if (edgeNearPt(p, e, seg, kPickPixelsSq)) return e;
      e = e->next;
    } while (e != nullptr && e != first);
  }
  return nullptr;
}

int hitTestGrainLine(DPoint p, PatRec **pat) {
  DPoint q = lessPendingOffset(p, pat);
  return distSqPtToSegment(q, (*pat)->grainStart, (*pat)->grainEnd) < zoomedTolSq(kPickPixelsSq);
}

/* ---------------------------------------------------------------- vertices and points */

static VertexRec *firstDocVertex(void) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next)
    if ((*pat)->outline != nullptr) return (*pat)->outline;
  return nullptr;
}

static VertexRec *boundVertexFrom(VertexRec *v, DPoint p) {
  for (; v != nullptr; v = nextVertex(v, nullptr))
    if (isVertexNearPt(p.x, p.y, v)) return v;
  return nullptr;
}

VertexRec *findBoundVertexAtPt(DPoint p) { return boundVertexFrom(firstDocVertex(), p); }

VertexRec *findBoundVertexAtPtNext(DPoint p, int next) {
  VertexRec *found = findBoundVertexAtPt(p);
  if (!next || found == nullptr) return found;
  VertexRec *after = boundVertexFrom(nextVertex(found, nullptr), p);
  return after != nullptr ? after : found;
}

VertexRec *findVertexNearPt(DPoint p, PatRec **pat) {
  if (pat == nullptr) pat = firstDocPat();
  if (pat == nullptr) return nullptr;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (isNearDPt(p, v->pos, kSamePointSq)) return v;
  return nullptr;
}

VertexRec *findInnerPointAtPt(DPoint p) {
  for (VertexRec *q = firstPatPoint(nullptr); q != nullptr; q = nextPatPoint(q, nullptr))
    if (isVertexNearPt(p.x, p.y, q)) return q;
  return nullptr;
}

VertexRec *findAnyVertexAtPt(DPoint p) {
  for (PatRec **pat = firstDocPat(); pat != nullptr; pat = (*pat)->next) {
    for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
      if (isVertexNearPt(p.x, p.y, v)) return v;
    for (VertexRec *q = (*pat)->innerPoints; q != nullptr; q = nextPatPoint(q, pat))
      if (isVertexNearPt(p.x, p.y, q)) return q;
  }
  return nullptr;
}

/* ---------------------------------------------------------------- construction lines */

static ConstrLineRec *constrLineFrom(ConstrLineRec *c, DPoint p) {
  for (; c != nullptr; c = c->next)
    if (hitTestConstr(p.x, p.y, c)) return c;
  return nullptr;
}

ConstrLineRec *findConstrLineAtPt(DPoint p) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->objLists == nullptr) return nullptr;
  return constrLineFrom((*(*gCurPatDoc)->objLists)->constrLines, p);
}

int snapToIntersection(DPoint *p) {
  double x = 0, y = 0;
  int found = 0;
  /* Two construction lines near p win over everything else. */
  ConstrLineRec *l1 = findConstrLineAtPt(*p);
  if (l1 != nullptr) {
    for (ConstrLineRec *l2 = constrLineFrom(l1->next, *p); l2 != nullptr && !found;
         l2 = constrLineFrom(l2->next, *p))
      found = intsctLineEqs(l1->a, l1->b, l1->c, l2->a, l2->b, l2->c, &x, &y);
  }
  if (!found) {
    long seg = 0;
    EdgeRec *e = findEdgeNearPt(*p, &seg);
    if (e != nullptr && l1 != nullptr) found = intsctConstrWithEdge(e, seg, l1, &x, &y) != 0;
    if (e != nullptr && !found && e->owner != nullptr) {
      long seg2 = 0;
      EdgeRec *e2 = findEdgeNearPtFrom((*e->owner)->next, *p, &seg2);
      DPoint hit;
      if (e2 != nullptr) found = intsctEdges(e, e2, &x, &y, &hit, 1, 0) > 0;
    }
  }
  if (found) *p = makeDPt(x, y);
  return found;
}
