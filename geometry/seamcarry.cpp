/*
 * seamcarry.cpp: carry-over steps of the cut-line build (see seamcarry.h).
 */
#include "geometry/seamcarry.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "geometry/polyline.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"
#include "patmodel/geommove.h"
#include "patmodel/nodegrules.h"
#include "patmodel/pattern.h"
#include "patmodel/grainline.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/memfail.h"

namespace {

constexpr uint16_t kCarryMark = kVFlagHidden;  /* temporary mark of a curve point to carry */
constexpr double kCarryCos = 0.999848;          /* within 1 degree */
constexpr double kCarryTolSq = 0.25;
constexpr double kTiedLengthTol = 0.5 / gPickRadius;

bool edgeHasWidth(const EdgeRec *e) { return e && fabs(e->ringSeamWidth) >= kSeamWidthTol; }
bool hasWidth(const VertexRec *v) { return edgeHasWidth(v->inEdge) || edgeHasWidth(v->outEdge); }
bool isCurveOfMode(const VertexRec *v, int32_t mode) {
  return v->kind == kVertexCurve && v->dirPoint && v->dirMode == mode;
}
bool isTied(const VertexRec *v) { return isCurveOfMode(v, 2) || isCurveOfMode(v, 3); }

/* Takes v out of its ring and frees it; the joined edge keeps the carry mark 0x2000 when either
   old edge had it. The ring's first vertex when v was it moves on. */
VertexRec *removeCarried(VertexRec *ring, VertexRec *v) {
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  bool mark = ((in->flags | out->flags) & kEFlagReverseMark) != 0;
  VertexRec *next = v->next;
  if (!unlinkVertex(v, nullptr)) return ring;  /* a failed allocation is flagged */
  if (mark) next->inEdge->flags |= kEFlagReverseMark;
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(v);
  return v == ring ? next : ring;
}

/* A curve point that lost its counterpart: removed within 1 degree of straight or of a full
   reversal, else a corner. */
VertexRec *dropCurvePoint(VertexRec *ring, VertexRec *v) {
  if (isCornerFlatOrSharp(v, kCarryCos)) return removeCarried(ring, v);
  makeCornerVertex(v);
  return ring;
}

void copyEdgeCarryMarks(const VertexRec *s, VertexRec *c) {
  if (s->inEdge->flags & kEFlagReverseMark) c->inEdge->flags |= kEFlagReverseMark;
  if (s->outEdge->flags & kEFlagReverseMark) c->outEdge->flags |= kEFlagReverseMark;
}

/* c takes copies of s's grade rules (its own freed first) and s's flags2. */
void takeRulesOf(const VertexRec *s, VertexRec *c) {
  if (c->gRule) removeVertexGRules(c);
  disposeVertexGRules(c);
  if (s->gRule || s->gRuleAlt1 || s->gRuleAlt2) copyVertexGradeRules(s, c);
  c->flags2 = s->flags2;
}

}  // namespace

/* ---------------------------------------------------------------- set directions */

VertexRec *transferFixedTangentPoints(VertexRec *w, VertexRec *r) {
  if (lineOffsetModeActive() || w == nullptr || r == nullptr) return r;
  VertexRec *v = r;
  do {
    if (isCurveOfMode(v, 1) && hasWidth(v)) v->flags |= kCarryMark;
    v = v->next;
  } while (v != r);
  VertexRec *s = w;
  do {
    if (isCurveOfMode(s, 1) && hasWidth(s)) {
      /* The counterpart lies where the point's direction line crosses the cut line next to
         the point, on whichever side of it the cut line runs. A line run from the direction
         point, or only one way from the point, lands on the cut line's far side for a point
         whose direction points away from the cut line's side or is shorter than the seam. */
      const DPoint d = makeDPt(s->dirPoint->x - s->pos.x, s->dirPoint->y - s->pos.y);
      DPoint hit = makeDPt(0, 0), back = makeDPt(0, 0);
      EdgeRec *edge = nullptr, *backEdge = nullptr;
      VertexRec *c = nullptr, *backVertex = nullptr;
      int got = lineBoundIntsct(s->pos, makeDPt(s->pos.x + d.x, s->pos.y + d.y), r, kLineHitAtStart,
                                kCarryTolSq, &hit, &edge, &c);
      if (lineBoundIntsct(s->pos, makeDPt(s->pos.x - d.x, s->pos.y - d.y), r, kLineHitAtStart,
                          kCarryTolSq, &back, &backEdge, &backVertex) &&
          (!got || distSqDPt(back, s->pos) < distSqDPt(hit, s->pos))) {
        got = 1;
        hit = back;
        edge = backEdge;
        c = backVertex;
      }
      if (got) {
        if (c) {
          if (c->pos.x != hit.x || c->pos.y != hit.y) {
            double dx = hit.x - c->pos.x, dy = hit.y - c->pos.y;
            moveVertexPosition(c, dx, dy);
            if (c->inEdge->curveType == kCurveSpline) dragSplineEnd(c->inEdge, dx, dy, 2);
            if (c->outEdge->curveType == kCurveSpline) dragSplineEnd(c->outEdge, dx, dy, 1);
          }
        } else {
          c = addVertexOnEdge(hit, edge, kVertexCorner, kCarryTolSq, 0);
          if (c) takeRulesOf(s, c);
        }
        if (c && (c->flags & kCarryMark)) {
          c->flags &= (uint16_t)~kCarryMark;
        } else if (c) {
          if (c->kind != kVertexCurve) makeNotchVertex(c, 0);
          if (c->dirPoint) {
            double len = sqrt(distSqDPt(s->pos, *s->dirPoint));
            setNotchDirToward(c, s->pos, *s->dirPoint, len);
            c->curveKind = s->curveKind;
            c->curveParam = s->curveParam;
            c->dirMode = s->dirMode;
            copyEdgeCarryMarks(s, c);
          }
        }
      }
    }
    s = s->next;
  } while (s != w);
  /* Curve points of the cut line still marked have no counterpart on the sew line. */
  VertexRec *start = r;
  while (start->flags & kCarryMark) {
    start = start->next;
    if (start == r) break;
  }
  long n = countVertices(r);
  v = start;
  for (long i = 0; i < n; i++) {
    VertexRec *next = v->next;
    if (v->flags & kCarryMark) {
      v->flags &= (uint16_t)~kCarryMark;
      if (countVertices(r) > 3) r = dropCurvePoint(r, v);
      else makeCornerVertex(v);
    }
    v = next;
  }
  return r;
}

/* ---------------------------------------------------------------- tied curve points */

VertexRec *transferTiedCurvePoints(VertexRec *w, VertexRec *r, const SeamVertexPair *pairs,
                                   long count) {
  if (lineOffsetModeActive() || w == nullptr || r == nullptr) return r;
  bool any = false;
  VertexRec *v = w;
  do {
    if (isTied(v)) any = true;
    v = v->next;
  } while (v != w && !any);
  if (!any) return r;
  for (long i = 0; i < count; i++) {
    VertexRec *s = pairs[i].sew, *c = pairs[i].offset;
    if (!isTied(s) || !isNodeInRing(c, r) || !isTied(c)) continue;
    bool before = s->dirMode == 2;
    double ls = before ? boundLengthBetween(s->prev, s) : boundLengthBetween(s, s->next);
    double lc = before ? boundLengthBetween(c->prev, c) : boundLengthBetween(c, c->next);
    if (fabs(ls - lc) < kTiedLengthTol) continue;
    DPoint offset = makeDPt(s->dirPoint->x - s->pos.x, s->dirPoint->y - s->pos.y);
    VertexRec *from = before ? c->prev : c->next;
    VertexRec *p = splitBoundAtDist(from, kVertexCurve, offset, ls, before ? 1 : 0, 0,
                                    s->curveKind, s->curveParam);
    if (p == nullptr || p == c) continue;
    takeRulesOf(s, p);
    r = dropCurvePoint(r, c);
    p->dirMode = s->dirMode;
    p->curveKind = s->curveKind;
    p->curveParam = s->curveParam;
    copyEdgeCarryMarks(s, p);
  }
  return r;
}

/* ---------------------------------------------------------------- corner curves */

namespace {

/* The direction of s's sew edge on the other side than side, pointing away from s: its end
   tangent for a spline. */
bool otherSideDir(const VertexRec *s, int side, DPoint *dir, DPoint *farEnd) {
  const EdgeRec *e = side == 1 ? s->outEdge : s->inEdge;
  *farEnd = side == 1 ? s->next->pos : s->prev->pos;
  if (e->curveType == kCurveSpline && e->spline) {
    double a, b, c;
    if (!splineEndTangent(e->spline, side == 1 ? 1 : 0, &a, &b, &c)) return false;
    DPoint d = makeDPt(b, -a);
    DPoint toward = makeDPt(farEnd->x - s->pos.x, farEnd->y - s->pos.y);
    if (d.x * toward.x + d.y * toward.y < 0.0) d = makeDPt(-d.x, -d.y);
    *dir = d;
    *farEnd = makeDPt(s->pos.x + 5.0 * d.x, s->pos.y + 5.0 * d.y);
    return true;
  }
  *dir = makeDPt(farEnd->x - s->pos.x, farEnd->y - s->pos.y);
  return distSqDPt(*farEnd, s->pos) > 0.0;
}

/* The crossing of the edge with the ray from p along dir. */
bool rayOnEdge(const EdgeRec *e, DPoint p, DPoint dir, DPoint *out) {
  double x, y;
  if (!intsctSegWithEdge(e, p, dir, 1, 1, &x, &y)) return false;
  *out = makeDPt(x, y);
  return true;
}

}  // namespace

void transferCornerCurvePoint(VertexRec *s, VertexRec *c, double d, int side, int zeroOther) {
  int32_t mode = s->cornerMode;
  if ((side == 1 && s->cornerSide == 2) || (side == 2 && s->cornerSide == 1)) return;
  bool zeroD = fabs(d) < kSeamWidthTol;
  if (zeroD && (mode == 1 || mode == 3)) return;
  if (!zeroD && zeroOther && (mode == 2 || s->cornerType == 3 || s->cornerType == 4)) return;
  /* The side's edge; past the no-sew-edge edge of a two-point corner. */
  EdgeRec *edge = side == 1 ? c->inEdge : c->outEdge;
  if (edge->flags & kEFlagSeamInvalid) edge = side == 1 ? edge->prev : edge->next;
  VertexRec *corner = side == 1 ? edge->end : edge->start;
  bool generated = (corner->flags2 & kVFlag2SeamMade) != 0;
  int32_t type = corner->cornerType;
  DPoint pt;
  VertexRec *at = nullptr;
  if (mode == 1 || mode == 3) {
    if (generated && type == 2) {
      at = corner;
    } else if (edge->curveType == kCurveSpline && edge->spline) {
      if (!nearestPtOnEdge(edge, s->pos, &pt)) return;
    } else {
      double x, y, t;
      if (!projectPtOnEdge(s->pos, edge, &x, &y, &t) || t < -0.0001 || t > 1.0001) return;
      pt = makeDPt(x, y);
    }
  } else if (mode == 2 || mode == 4) {
    int32_t cs = corner->cornerSide;
    bool own = generated && (type == 1 || ((type == 3 || type == 5) && (cs == 1 || (cs == 0 && side == 1))) ||
                             ((type == 4 || type == 6) && (cs == 2 || (cs == 0 && side == 2))));
    if (own) {
      at = corner;
    } else {
      DPoint dir, farEnd;
      if (!otherSideDir(s, side, &dir, &farEnd) || !rayOnEdge(edge, s->pos, dir, &pt)) return;
    }
  } else {
    return;
  }
  if (at == nullptr) {
    if (isNearDPt(pt, edge->start->pos, kCarryTolSq)) at = edge->start;
    else if (isNearDPt(pt, edge->end->pos, kCarryTolSq)) at = edge->end;
  }
  if (at == nullptr) {
    at = addVertexOnEdge(pt, edge, kVertexCurve, kCarryTolSq, mode == 1);
    if (at == nullptr) return;
  }
  if (at->kind != kVertexCurve && !makeNotchVertex(at, mode == 1)) return;
  if (at->dirPoint == nullptr) return;
  if (mode == 3) setDefaultNotchDir(at, at->outEdge);
  double len = gPickRadius * (s->cornerLength < 0.0001 ? gNotchLength : s->cornerLength);
  if (mode == 2 || mode == 4) {
    DPoint dir, farEnd;
    DPoint aim = s->pos;
    if (zeroD && otherSideDir(s, side, &dir, &farEnd)) aim = farEnd;
    if (distSqDPt(aim, at->pos) > 0.0) {
      int32_t dirMode = at->dirMode;  /* aiming sets no direction mode of its own */
      setNotchDirToward(at, at->pos, aim, 1.0);
      at->dirMode = dirMode;
    }
    if (d < 0.0) len = -len;
  }
  setDirPointDist(at, len);
  if (mode == 4) turnNotchDirection(at);
  EdgeRec *toCorner = side == 1 ? at->outEdge : at->inEdge;
  if (at != corner) toCorner->flags |= kEFlagSeamInvalid;
  at->flags2 |= kVFlag2SeamMade;
  at->cornerMode = s->cornerMode;
  at->cornerSide = s->cornerSide;
  at->cornerLength = s->cornerLength;
}

void transferCornerCurvePoints(VertexRec *w, VertexRec *r, const SeamVertexPair *pairs,
                               long count) {
  if (w == nullptr || r == nullptr || !patSeamSideFlag(w)) return;
  for (long i = 0; i < count; i++) {
    VertexRec *s = pairs[i].sew, *c = pairs[i].offset;
    if (s->cornerMode == 0 || !isNodeInRing(c, r)) continue;
    double dIn = getEdgeSeamOffset(c->inEdge), dOut = getEdgeSeamOffset(c->outEdge);
    if (fabs(dIn) < kSeamWidthTol && fabs(dOut) < kSeamWidthTol) continue;
    transferCornerCurvePoint(s, c, dIn, 1, fabs(dOut) < kSeamWidthTol);
    transferCornerCurvePoint(s, c, dOut, 2, fabs(dIn) < kSeamWidthTol);
  }
}
