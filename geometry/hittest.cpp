/*
 * hittest.cpp: the searches of the current document for what lies under a point (see
 * hittest.h).
 *
 * Each search is a linear walk in list order; a pattern is looked at only after its outline
 * passed the pick test, so that a click far from a piece costs one region test per piece.
 */
#include "geometry/hittest.h"

#include <math.h>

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
#include "platform/toolbox/regions.h"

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

/* Straight edges by their segment, spline edges by their polyline (reporting the segment);
   edges of any other curve type are never near. */
static int nearEdge(DPoint p, const EdgeRec *edge, double tolSq, long *seg) {
  switch (edge->curveType) {
    case kCurveLine:
      return distSqPtToSegment(p, edge->start->pos, edge->end->pos) < tolSq;
    case kCurveSpline:
      return edge->spline != nullptr && nearPolylineSegment(p, edge, tolSq, seg);
    default:
      return 0;
  }
}

int isPtNearEdge(DPoint p, const EdgeRec *edge, double tolSq) {
  long seg;
  return nearEdge(p, edge, tolSq, &seg);
}

int edgeNearPt(DPoint p, const EdgeRec *edge, long *seg, double tolPixelsSq) {
  PatRec **pat = edge->owner;
  if (pat != nullptr) {
    if ((*pat)->status & kStatusHidden) return 0;
    if ((edge->flags & kEFlagSplitLine) && isSplitRingHidden(pat)) return 0;
    if (((*pat)->attrs & kAttrLinkedCopy) && !linkedCopiesEditable()) return 0;
  }
  return nearEdge(lessPendingOffset(p, pat), edge, zoomedTolSq(tolPixelsSq), seg);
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

/* Can any outline or split-line vertex of pat lie within the pick radius of p? A region traced
   from the outline has a box that holds every outline vertex (and the split line runs inside
   the outline), so a point farther than the pick radius from the box rules the whole pattern
   out. Without a current region, or with one traced from the sew line while the outline holds
   the larger cut line, the answer is yes and the vertices are tested one by one. */
static bool mayHaveVertexNear(PatRec **pat, DPoint p) {
  if ((*pat)->region == nullptr || ((*pat)->status & kStatusRgnStale)) return true;
  if (((*pat)->status & kStatusSeamShown) && ((*pat)->seamMode & kSeamExchanged)) return true;
  double r = sqrt(zoomedTolSq(kPickPixelsSq)) + 1;  /* + 1: the box is truncated to integers */
  DPoint q = lessPendingOffset(p, pat);
  const Rect &box = (**(*pat)->region).rgnBBox;
  return q.x > box.left - r && q.x < box.right + r && q.y > box.top - r && q.y < box.bottom + r;
}

/* The first vertex from v on, in the order of nextVertex over the whole document, that passes
   the pick test; patterns entered at their first vertex are passed over when they cannot have
   one near p. */
static VertexRec *boundVertexFrom(VertexRec *v, DPoint p) {
  if (v == nullptr || v->owner == nullptr) return nullptr;
  for (PatRec **pat = v->owner; pat != nullptr; pat = (*pat)->next) {
    VertexRec *start = v != nullptr ? v : (*pat)->outline;
    v = nullptr;
    if (start == nullptr || (start == (*pat)->outline && !mayHaveVertexNear(pat, p))) continue;
    for (VertexRec *w = start; w != nullptr; w = nextVertex(w, pat))
      if (isVertexNearPt(p.x, p.y, w)) return w;
  }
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
