/*
 * dartgrade.cpp: dart leg rules and graded caps (see dartgrade.h).
 */
#include "geometry/dartgrade.h"

#include <math.h>

#include "geometry/dartgeom.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/viewmap.h"
#include "services/ui/strutils.h"

namespace {

constexpr double G = (double)gPickRadius;

/* The signed turn at c from a to b, in radians. */
double turnAt(DPoint c, DPoint a, DPoint b) {
  double cosA, sinA;
  cosSinAngleAtPts(c, a, b, &cosA, &sinA);
  return acos(fmax(-1.0, fmin(1.0, cosA))) * (sinA < 0 ? -1 : 1);
}

/* Of the two roots, the one whose graded dart turns at the graded tip most like the base dart
   does; 0 for roots[0], 1 for roots[1]. */
int pickDartLegRoot(const double roots[2], DPoint tip, DPoint other, DPoint v, int component,
                    double baseTurn) {
  double best = 0;
  int pick = 0;
  for (int i = 0; i < 2; i++) {
    DPoint p = component == 1 ? makeDPt(v.x + roots[i], v.y) : makeDPt(v.x, v.y + roots[i]);
    double d = fabs(turnAt(tip, other, p) - baseTurn);
    if (i == 0 || d < best) {
      best = d;
      pick = i;
    }
  }
  return pick;
}

int32_t sizeSlot(GRuleRec **rule, int32_t size) {
  int32_t last = ((*rule)->sizeCount < kMaxSizes ? (*rule)->sizeCount : kMaxSizes) - 1;
  return size > last ? last : size < 0 ? 0 : size;
}

const DartRec *visibleDarts(const VertexRec *v) {
  return v->owner ? (*v->owner)->darts : nullptr;
}

/* The vertex of ring `to` at v's place in ring `from`, or nil. */
VertexRec *counterpart(const VertexRec *v, const VertexRec *from, VertexRec *to) {
  long i = v ? getNodeIndex(v, from) : -1;
  return i >= 0 ? getNthNode(to, i) : nullptr;
}

}  // namespace

int gradeDartPoint(VertexRec *v, DartRec *dart, int component) {
  VertexRec *o = v == dart->legStart ? dart->legEnd : dart->legStart;
  VertexRec *t = dart->tip;
  if (!o || !t) return 0;
  if (!t->gRule && !o->gRule) return removeVertexGRules(v) ? 1 : 0;
  if (!v->gRule && !(v->gRule = newGRuleForPat(v->owner))) return 0;
  GRuleRec **rule = v->gRule;
  double baseTurn = turnAt(t->pos, o->pos, v->pos);
  int chosen = -1, wrote = 0;
  for (int32_t k = 0; k < (*rule)->sizeCount; k++) {
    if (k == (*rule)->baseSize) continue;
    DPoint gt = gradedVertexPos(t, k), go = gradedVertexPos(o, k);
    DPoint dv = (*rule)->deltas[k];
    /* The moving component u of v and the kept one w, relative to the graded tip. */
    double u = component == 1 ? v->pos.x - gt.x : v->pos.y - gt.y;
    double w = component == 1 ? v->pos.y + G * dv.y - gt.y : v->pos.x + G * dv.x - gt.x;
    double roots[2];
    int n = solveQuadratic(1.0, 2 * u, u * u + w * w - distSqDPt(go, gt), roots);
    if (n == 0) continue;
    double r = roots[0];
    if (n == 2) {
      if (roots[1] < roots[0]) {
        double tmp = roots[0];
        roots[0] = roots[1];
        roots[1] = tmp;
      }
      DPoint kept = component == 1 ? makeDPt(v->pos.x, v->pos.y + G * dv.y)
                                   : makeDPt(v->pos.x + G * dv.x, v->pos.y);
      if (chosen < 0) chosen = pickDartLegRoot(roots, gt, go, kept, component, baseTurn);
      r = roots[chosen];
    }
    if (component == 1) (*rule)->deltas[k].x = r / G;
    else (*rule)->deltas[k].y = r / G;
    wrote = 1;
  }
  return wrote;
}

namespace {

/* Rule of a vertex (its direction point's with dir set), made in its pattern's sizes when
   missing; nil when memory is short. */
GRuleRec **ruleToWrite(VertexRec *v, bool dir) {
  GRuleRec ***slot = dir ? &v->dirGRule : &v->gRule;
  if (!*slot) *slot = newGRuleForPat(v->owner);
  return *slot;
}

bool nearZero(DPoint d) { return fabs(d.x) < kGeomTol && fabs(d.y) < kGeomTol; }

/* The graded cap of dart d whose base cap s has the graded image g. */
bool placeGradedCap(const DartRec *d, VertexRec *s, VertexRec *g, const VertexRec *outline,
                    VertexRec *gOutline, const VertexRec *inner, VertexRec *gInner,
                    int32_t size) {
  VertexRec *gt = counterpart(d->tip, inner, gInner);
  VertexRec *ga = counterpart(d->legStart, outline, gOutline);
  VertexRec *gb = counterpart(d->legEnd, outline, gOutline);
  if (!gt || !ga || !gb) return false;
  int side = d->legStart->next != d->mid;
  DPoint p1, p2;
  if (dartCapPoints(gt, ga, gb, side, &p1, &p2) != kDartOK) return false;
  double dx = p2.x - g->pos.x, dy = p2.y - g->pos.y;
  g->pos = p2;
  EdgeRec *e1 = side ? ga->outEdge : ga->inEdge;
  if (e1->curveType == kCurveSpline) {
    DartRec scratch = {0, gt, g, ga, gb, nullptr};
    if (fitDartCapSpline(&scratch, side, e1, p1) != kDartOK) return false;
  } else {
    dragSplineEnd(g->inEdge, dx, dy, 2);
    dragSplineEnd(g->outEdge, dx, dy, 1);
  }
  DPoint delta = makeDPt((p2.x - s->pos.x) / G, (p2.y - s->pos.y) / G);
  if (nearZero(delta) && !s->gRule) return true;
  GRuleRec **rule = ruleToWrite(s, false);
  if (!rule) return false;
  int32_t k = sizeSlot(rule, size);
  if (k != (*rule)->baseSize) (*rule)->deltas[k] = delta;
  return true;
}

/* The graded direction point of leg s (image g) on the graded leg line, at the base arm. */
bool placeGradedLegDir(const DartRec *d, VertexRec *s, VertexRec *g, const VertexRec *inner,
                       VertexRec *gInner, int32_t size) {
  VertexRec *gt = counterpart(d->tip, inner, gInner);
  if (!gt || !s->dirPoint || !g->dirPoint) return false;
  double la, lb, lc, ba, bb, bc;
  if (!normLineFromPts(g->pos, gt->pos, &la, &lb, &lc) ||
      !normLineFromPts(s->pos, d->tip->pos, &ba, &bb, &bc))
    return false;
  double arm;
  calcPtDistance(s->pos, *s->dirPoint, &arm);
  if ((s->dirPoint->x - s->pos.x) * bb - (s->dirPoint->y - s->pos.y) * ba < 0) arm = -arm;
  double x, y;
  ptAlongLineEq(g->pos, la, lb, arm, &x, &y);
  *g->dirPoint = makeDPt(x, y);
  /* The direction point follows its vertex's delta; its own rule holds the rest. */
  DPoint moved = gradedVertexPos(s, size);
  DPoint delta = makeDPt((x - s->dirPoint->x - (moved.x - s->pos.x)) / G,
                         (y - s->dirPoint->y - (moved.y - s->pos.y)) / G);
  if (nearZero(delta) && !s->dirGRule) return true;
  GRuleRec **rule = ruleToWrite(s, true);
  if (!rule) return false;
  int32_t k = sizeSlot(rule, size);
  if (k != (*rule)->baseSize) {
    (*rule)->deltas[k] = delta;
    (*rule)->isExplicit[k] = 1;
  }
  return true;
}

}  // namespace

int gradeDartsForSize(VertexRec *outline, VertexRec *inner, VertexRec *gradedOutline,
                      VertexRec *gradedInner, int32_t size) {
  if (!outline || !gradedOutline || !inner || !gradedInner) return 1;
  int ok = 1;
  /* Caps first: the leg directions are put on the legs the caps leave. */
  for (int pass = 0; pass < 2; pass++) {
    VertexRec *s = outline, *g = gradedOutline;
    do {
      uint16_t marks = s->flags & kDartMarks;
      for (const DartRec *d = visibleDarts(s); d && marks; d = d->next) {
        if (d->flags & kDartHidden) continue;
        if (pass == 0 && marks == kDartMarks && d->mid == s) {
          if (!placeGradedCap(d, s, g, outline, gradedOutline, inner, gradedInner, size)) ok = 0;
          break;
        }
        if (pass == 1 && marks != kDartMarks && s->kind == kVertexCurve &&
            (d->legStart == s || d->legEnd == s)) {
          if (!placeGradedLegDir(d, s, g, inner, gradedInner, size)) ok = 0;
          break;
        }
      }
      s = s->next;
      g = g->next;
    } while (s != outline && s && g);
  }
  return ok;
}
