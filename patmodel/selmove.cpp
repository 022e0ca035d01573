/*
 * selmove.cpp: moving the selected objects by an offset (see selmove.h).
 */
#include "patmodel/selmove.h"

#include "geometry/constrline.h"
#include "geometry/dartgeom.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "services/ui/memfail.h"

namespace {

bool isZeroMove(DPoint d) { return isNearDPt(d, makeDPt(0, 0), kMoveTolSq); }

bool selected(const VertexRec *v) { return v && isVertexSelected(v, 1); }

void markMoved(PatRec **pat) {
  if (!pat) return;
  (*pat)->status |= kStatusRgnStale;
  (*pat)->attrs |= kAttrTestOrient;
}

/* The split record of v's pattern while its line is shown (its first vertex not hidden). */
SplitRec *shownSplitOf(const VertexRec *v) {
  if (!v->owner) return nullptr;
  SplitRec *s = (*v->owner)->split;
  if (!s || !s->ring || (s->ring->flags & kVFlagHidden)) return nullptr;
  return s;
}

/* A moved end of the split line back onto the outline edge it ends on: the foot of the moved
   point on that edge (its polyline for a spline, the segment for a straight edge) and the
   foot's position along the edge. */
void reprojectSplitEnd(VertexRec *v, SplitRec *s) {
  const bool atStart = v == s->ring;
  if (!atStart && v != s->ring->prev) return;
  EdgeRec *edge = atStart ? s->startEdge : s->endEdge;
  if (!edge || !edge->start || !edge->end) return;
  double x, y, t;
  if (!projectPtOnEdge(v->pos, edge, &x, &y, &t)) return;
  if (edge->curveType != kCurveSpline || !edge->spline) {
    /* The foot on a straight edge's line may lie beyond its ends; the split stays on it. */
    if (t < 0 || t > 1) {
      t = t < 0 ? 0 : 1;
      x = edge->start->pos.x + t * (edge->end->pos.x - edge->start->pos.x);
      y = edge->start->pos.y + t * (edge->end->pos.y - edge->start->pos.y);
    }
  }
  moveVertexPosition(v, x - v->pos.x, y - v->pos.y);
  if (atStart) s->startParam = t;
  else s->endParam = t;
}

/* Each vertex of a ring once, from first. */
template <typename Fn>
void forRing(VertexRec *first, Fn fn) {
  if (!first) return;
  VertexRec *v = first;
  do {
    VertexRec *next = v->next;
    fn(v);
    v = next;
  } while (v && v != first);
}

void moveRingSelVertices(VertexRec *first, DPoint d) {
  forRing(first, [&](VertexRec *v) {
    if (!selected(v)) return;
    moveVertex(v, d.x, d.y);
    markMoved(v->owner);
    if (v->flags & kVFlagSplitLine) {
      if (SplitRec *s = shownSplitOf(v)) reprojectSplitEnd(v, s);
    }
  });
}

void adjustRingSplines(VertexRec *first, DPoint d) {
  forRing(first, [&](VertexRec *v) {
    EdgeRec *e = v->outEdge;
    if (!e || !e->start || !e->end || (e->flags & kEFlagHidden)) return;
    const bool s = selected(e->start), t = selected(e->end);
    if (!s && !t) return;
    if (e->curveType != kCurveSpline) return;
    if (e->flags & kEFlagSplitLine) {
      /* A split line's spline follows each moved end on its own; a hidden split stays. */
      if (!shownSplitOf(v)) return;
      if (s) shiftSplineEndCtl(e, d.x, d.y, 1);
      if (t) shiftSplineEndCtl(e, d.x, d.y, 2);
      return;
    }
    adjustSplineOfMovedEdge(e, d);
  });
}

VertexRec *splitRingOf(VertexRec *first) {
  if (!first || !first->owner || !(*first->owner)->split) return nullptr;
  VertexRec *ring = (*first->owner)->split->ring;
  return ring == first ? nullptr : ring;
}

bool isDartApex(const VertexRec *p) { return (p->flags & kDartMarks) == kDartMarks; }

/* The first visible dart of the pattern whose apex is p. */
DartRec *dartWithApex(const VertexRec *p, DartRec *from) {
  for (DartRec *d = from; d; d = d->next)
    if (!(d->flags & kDartHidden) && d->tip == p) return d;
  return nullptr;
}

} // namespace

void moveSelNodesOfPat(PatRec **pat, DPoint d) {
  if (!pat || isZeroMove(d)) return;
  moveSelVertices((*pat)->outline, d);
  adjustSplinesOfMovedVerts((*pat)->outline, d);
  moveSelInnerPoints((*pat)->innerPoints, d);
}

void moveSelVertices(VertexRec *first, DPoint d) {
  if (!first || isZeroMove(d)) return;
  moveRingSelVertices(first, d);
  moveRingSelVertices(splitRingOf(first), d);
}

void adjustSplinesOfMovedVerts(VertexRec *first, DPoint d) {
  if (!first || isZeroMove(d)) return;
  adjustRingSplines(first, d);
  adjustRingSplines(splitRingOf(first), d);
}

void adjustSplineOfMovedEdge(EdgeRec *edge, DPoint d) {
  if (!edge || isZeroMove(d) || edge->curveType != kCurveSpline) return;
  const bool s = selected(edge->start), t = selected(edge->end);
  if (s && t) offsetSpline(edge, d.x, d.y);
  else if (s) shiftSplineEndCtl(edge, d.x, d.y, 1);
  else if (t) shiftSplineEndCtl(edge, d.x, d.y, 2);
}

void shiftSplineEndCtl(EdgeRec *edge, double dx, double dy, int mode) {
  if (!edge || edge->curveType != kCurveSpline || !edge->spline) return;
  SplineRec *rec = edge->spline;
  if (!rec->ctrlPts || rec->count < 2) return;
  DPoint *ctrl = (DPoint *)*rec->ctrlPts;
  DPoint *p = mode == 1 ? &ctrl[0] : &ctrl[rec->count];
  p->x += dx;
  p->y += dy;
  refreshSpline(rec);
}

void moveSelInnerPoints(VertexRec *first, DPoint d) {
  if (!first || isZeroMove(d)) return;
  /* The walk goes on from the point that stands in a dart after its move: a split apex puts its
     copy right after the original, and the copy has moved already. */
  VertexRec *v = first;
  do {
    VertexRec *next = v->next;
    if (selected(v)) {
      markMoved(v->owner);
      if (isDartApex(v)) {
        VertexRec *in = moveDartPoint(v, d);
        if (in != v) next = in->next;
      } else {
        moveVertexPosition(v, d.x, d.y);
      }
    }
    v = next;
  } while (v && v != first);
}

VertexRec *moveDartPoint(VertexRec *p, DPoint d) {
  PatRec **pat = p->owner;
  DartRec *dart = pat ? dartWithApex(p, (*pat)->darts) : nullptr;
  if (!dart) {
    moveVertexPosition(p, d.x, d.y);
    markMoved(pat);
    return p;
  }
  VertexRec *in = p;
  if (dartWithApex(p, dart->next)) {
    /* A shared apex: the first dart gets a point of its own, which moves alone. */
    VertexRec *copy = duplicateVertex(p);
    if (!copy) {
      gMemFailed = 1;
      return p;
    }
    copy->owner = pat;
    copy->next = p->next;
    copy->prev = p;
    p->next->prev = copy;
    p->next = copy;
    dart->tip = copy;
    addNodeFlags(copy, kVFlagSel1);
    p->flags &= (uint16_t)~kVFlagSel1;
    in = copy;
  }
  moveVertexPosition(in, d.x, d.y);
  markMoved(pat);
  if (!rebuildDartCap(dart, 0)) {
    moveVertexPosition(in, -d.x, -d.y);
    rebuildDartCap(dart, 0);
  }
  return in;
}

void moveSelConstrLines(ConstrLineRec *first, DPoint d) {
  for (ConstrLineRec *c = first; c; c = nextConstr(c))
    if (isConstrSelected(c, 1)) translateLineEq(c->a, c->b, &c->c, d.x, d.y);
}

void moveSelAnnots(AnnotRec *first, DPoint d) {
  if (isZeroMove(d)) return;
  for (AnnotRec *a = first; a; a = nextAnnot(a))
    if (isAnnotSelected(a, 1)) offsetAnnot(a, d);
}

void moveSelAndAttachedAnnots(AnnotRec *first, DPoint d) {
  if (isZeroMove(d)) return;
  for (AnnotRec *a = first; a; a = nextAnnot(a)) {
    const bool attached = (a->flags & kAnnotAttached) && a->owner && isPatSelected(a->owner, 1);
    if (isAnnotSelected(a, 1) || attached) offsetAnnot(a, d);
  }
}

void moveSelImages(ImageObjRec *first, DPoint d) {
  if (isZeroMove(d)) return;
  for (ImageObjRec *img = first; img; img = nextImage(img))
    if (isImageSelected(img, 1)) offsetImageObj(img, d.x, d.y);
}

int assureCcwiseOfMovedPats(PatDoc **doc) {
  if (!doc) return 1;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->attrs & kAttrTestOrient)) continue;
    if ((*p)->outline) assureCcwise(p);
    (*p)->attrs &= (uint8_t)~kAttrTestOrient;
  }
  return 1;
}
