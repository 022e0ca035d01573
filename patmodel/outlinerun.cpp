/*
 * outlinerun.cpp: provisional turning of outline runs (see outlinerun.h).
 */
#include "patmodel/outlinerun.h"

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "shell/ui/alerts.h"

namespace {

/* Whether the run holds something this stand-in cannot carry along. */
bool runNeedsMore(const VertexRec *first, const VertexRec *last, const VertexRec *excluded) {
  PatRec **pat = first->owner;
  if (pat && (*pat)->copyLinks) return true;
  if (pat)
    for (const VertexRec *p = (*pat)->innerPoints; p;) {
      if (p != excluded) return true;
      p = p->next;
      if (p == (*pat)->innerPoints) break;
    }
  for (const VertexRec *v = first;; v = v->next) {
    if (v->gRule || v->gRuleAlt1 || v->gRuleAlt2 || v->dirGRule) return true;
    if (v == last) break;
  }
  return false;
}

void turn(DPoint centre, DPoint *p, double c, double s) {
  double x, y;
  rotateDPtAbout(centre, *p, c, s, &x, &y);
  *p = makeDPt(x, y);
}

}  // namespace

int rotateOutlineRun(VertexRec *first, VertexRec *last, const VertexRec *excluded, DPoint centre,
                     double cosA, double sinA, int) {
  if (!first || !last) return 0;
  if (runNeedsMore(first, last, excluded)) {
    internalMessageC("rotateOutlineRun: grade rules, inner points and linked copies are not carried yet");
    return 0;
  }
  DPoint firstWas = first->pos, lastWas = last->pos;
  for (VertexRec *v = first;; v = v->next) {
    turn(centre, &v->pos, cosA, sinA);
    if (v->kind == kVertexCurve && v->dirPoint) turn(centre, v->dirPoint, cosA, sinA);
    if (v == last) break;
    if (v->outEdge->curveType == kCurveSpline) rotateSpline(v->outEdge, centre, cosA, sinA);
  }
  if (last->outEdge->curveType == kCurveSpline)
    dragSplineEnd(last->outEdge, last->pos.x - lastWas.x, last->pos.y - lastWas.y, 1);
  if (first->inEdge->curveType == kCurveSpline)
    dragSplineEnd(first->inEdge, first->pos.x - firstWas.x, first->pos.y - firstWas.y, 2);
  if (first->owner) (*first->owner)->status |= kStatusRgnStale;
  return 1;
}
