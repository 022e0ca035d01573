/*
 * seamcorner.cpp: the corners of the cut line (see seamcorner.h).
 */
#include "geometry/seamcorner.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/splinejoin.h"
#include "geometry/splinetrim.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/types.h"
#include "services/ui/memfail.h"

namespace {

constexpr double kParallelCos = 0.9975640503;  /* within 4 degrees of parallel */
constexpr double kRightCos = 0.0697564737;     /* within 4 degrees of a right angle */
constexpr double kTwoPointSq = 0.25;           /* A and B closer than 0.5 make one point */

bool zeroW(double w) { return fabs(w) < kGeomTol; }

bool meet(const SeamLine &u, const SeamLine &v, DPoint *x) {
  return intsctLineEqs(u.a, u.b, u.c, v.a, v.b, v.c, &x->x, &x->y) != 0;
}

DPoint footOn(DPoint p, const SeamLine &l) {
  DPoint f = p;
  footOnLineEq(p, l.a, l.b, l.c, &f.x, &f.y);
  return f;
}

double cosLines(const SeamLine &u, const SeamLine &v) { return cosBetweenDirs(u.a, u.b, v.a, v.b); }

SeamLine shifted(const SeamLine &l, double w) { return SeamLine{l.a, l.b, l.c + w}; }

/* The line through p with the unit normal (a, b). */
SeamLine lineWithNormal(DPoint p, double a, double b) { return SeamLine{a, b, -(a * p.x + b * p.y)}; }

/* The corner bisector K through P, or false when the edges run back on each other. */
bool bisector(const CornerLines *g, SeamLine *k) {
  return cornerBisectorLine(g->l1.a, g->l1.b, g->l2.a, g->l2.b, g->p, &k->a, &k->b, &k->c) != 0;
}

bool isMirroredType(int32_t t) { return t == 4 || t == 6 || t == 10 || t == 12; }

/* The two points of a (non-mirrored) type; false when the type drops to 0. */
bool typePoints(int32_t type, double c1, double c2, const CornerLines *g, bool haveR, DPoint r,
                DPoint *a, DPoint *b) {
  const DPoint p = g->p;
  switch (type) {
    case 1:
      return meet(g->l1o, g->l2, a) && meet(g->l2o, g->l1, b);
    case 2:
      *a = zeroW(g->w1) ? p : footOn(p, g->l1o);
      *b = zeroW(g->w2) ? p : footOn(p, g->l2o);
      return true;
    case 3:
      if (zeroW(g->w1)) *a = p;
      else if (!meet(g->l1o, g->l2, a)) return false;
      *b = footOn(*a, g->l2o);
      return true;
    case 5: {
      if (zeroW(g->w1)) *a = p;
      else if (!meet(g->l1o, g->l2, a)) return false;
      SeamLine m = mirrorCornerLine(g->l1o, g->l2, *a);
      return meet(m, g->l2o, b);
    }
    case 7: {
      SeamLine k;
      if (!bisector(g, &k)) k = g->l1;
      DPoint q;
      ptAlongLineEq(p, k.a, k.b, c1, &q.x, &q.y);
      if (haveR) {
        DPoint fr = footOn(r, k);
        double dq = (q.x - p.x) * (fr.x - p.x) + (q.y - p.y) * (fr.y - p.y);
        double lr = (fr.x - p.x) * (fr.x - p.x) + (fr.y - p.y) * (fr.y - p.y);
        if (dq < 0.0 || dq > lr) return false;  /* Q is not between P and R's foot */
      }
      SeamLine n = lineWithNormal(q, k.b, -k.a);
      return meet(g->l1o, n, a) && meet(g->l2o, n, b);
    }
    case 8: {
      SeamLine k;
      if (!bisector(g, &k)) return false;
      if (zeroW(g->w1)) *a = p;
      else if (!meet(g->l1o, k, a)) return false;
      if (zeroW(g->w2)) *b = p;
      else if (!meet(g->l2o, k, b)) return false;
      return true;
    }
    case 9: {
      *b = footOn(p, g->l2o);
      SeamLine m;
      if (!normLineFromPts(p, *b, &m.a, &m.b, &m.c)) return false;
      if (zeroW(g->w1)) *a = p;
      else if (!meet(g->l1o, m, a)) return false;
      return true;
    }
    case 11: {
      SeamLine m;
      if (!zeroW(g->w1)) {
        *a = footOn(p, g->l1o);
        if (!normLineFromPts(p, *a, &m.a, &m.b, &m.c)) return false;
      } else {
        *a = p;
        lineEqFromPtDir(p, g->l1.a, g->l1.b, &m.a, &m.b, &m.c);
      }
      m.c -= c1;
      return meet(g->l2o, m, b);
    }
    case 13:
      if (!haveR) return false;
      ptAlongLineEq(r, g->l1o.a, g->l1o.b, -c1, &a->x, &a->y);
      ptAlongLineEq(r, g->l2o.a, g->l2o.b, c2, &b->x, &b->y);
      return true;
    default:
      return false;
  }
}

/* A deep copy of an edge's spline, to put back when an adjustment of its end fails. */
struct SplineBackup {
  EdgeRec *edge = nullptr;
  SplineRec copy{};
  bool held = false;
};

bool backup(SplineBackup *bk, EdgeRec *e) {
  bk->edge = e;
  if (e->curveType != kCurveSpline || e->spline == nullptr) return true;
  initSpline(&bk->copy, 0);
  if (!copySpline(e->spline, &bk->copy)) return false;
  bk->held = true;
  return true;
}

void restore(SplineBackup *bk) {
  if (!bk->held) return;
  freeSplineArrays(bk->edge->spline);
  moveSpline(&bk->copy, bk->edge->spline);
  bk->held = false;
}

void drop(SplineBackup *bk) {
  if (!bk->held) return;
  freeSplineArrays(&bk->copy);
  bk->held = false;
}

bool isSpline(const EdgeRec *e) { return e->curveType == kCurveSpline && e->spline != nullptr; }

/* The end node of an offset spline at the corner: its last node for the incoming edge, its
   first for the outgoing one. */
DPoint cornerNode(const EdgeRec *e, bool incoming) {
  const SplineRec *s = e->spline;
  const DPoint *nodes = (const DPoint *)*s->nodes;
  return incoming ? nodes[s->count - 2] : nodes[0];
}

/* Makes the spline of the incoming (outgoing) edge end (start) at pt. */
bool adjustEnd(EdgeRec *e, bool incoming, DPoint pt) { return extendSplineEnd(e, pt, incoming ? 0 : 1) != 0; }

/* Cuts the spline of the edge at its crossing with the line nearest the corner; pt the cut. */
bool trimAtLine(EdgeRec *e, bool incoming, const SeamLine &l, DPoint *pt) {
  return trimSplineToLine(e, l.a, l.b, l.c, incoming ? 0 : 1, &pt->x, &pt->y) != 0;
}

/* Both edge ends at the corner vertex follow its position exactly. */
void snapSplineEnds(VertexRec *v) {
  if (isSpline(v->inEdge)) setSplineEnd(v->inEdge, v->pos, 0);
  if (isSpline(v->outEdge)) setSplineEnd(v->outEdge, v->pos, 1);
}

}  // namespace

/* ---------------------------------------------------------------- small geometry */

DPoint reflectPtInLine(DPoint p, double a, double b, double c) {
  double e = a * p.x + b * p.y + c;
  return makeDPt(p.x - 2.0 * a * e, p.y - 2.0 * b * e);
}

void reflectSplinePtsInLine(SplineRec *rec, double a, double b, double c) {
  long nCtrl, nNodes, nKnots, nPts;
  splineSizes(rec, &nCtrl, &nNodes, &nKnots, &nPts);
  auto reflectAll = [&](Handle h, long n) {
    if (h == nullptr) return;
    DPoint *p = (DPoint *)*h;
    for (long i = 0; i < n; i++) p[i] = reflectPtInLine(p[i], a, b, c);
  };
  reflectAll(rec->ctrlPts, nCtrl);
  reflectAll(rec->nodes, nNodes);
  reflectAll(rec->pts, nPts);
}

int reflectSplineInLine(const SplineRec *spline, double a, double b, double c, SplineRec *out) {
  initSpline(out, 0);
  if (!copySplineReversed(spline, out)) return 0;
  reflectSplinePtsInLine(out, a, b, c);
  refreshSpline(out);
  return 1;
}

SeamLine mirrorCornerLine(const SeamLine &l1, const SeamLine &l2, DPoint pt) {
  double cosA = cosBetweenDirs(l1.a, l1.b, l2.a, l2.b);
  double sinA = sinBetweenDirs(l1.a, l1.b, l2.a, l2.b);
  double a = l2.a * cosA - l2.b * sinA, b = l2.a * sinA + l2.b * cosA;
  return lineWithNormal(pt, a, b);
}

bool isAheadOnLine(DPoint t, DPoint x, double a, double b, int exchanged) {
  if (exchanged) {
    DPoint s = t;
    t = x;
    x = s;
  }
  if (fabs(x.x - t.x) < kGeomTol && fabs(x.y - t.y) < kGeomTol) return true;
  if (fabs(b) >= kGeomTol) return (x.x - t.x) / b >= 0.0;
  return (t.y - x.y) / a >= 0.0;
}

/* ---------------------------------------------------------------- corner type */

void resolveCornerType(const VertexRec *p, double w1, double w2, int32_t *type, double *c1,
                       double *c2) {
  *type = 0;
  /* The corner lengths are stored in centimetres. */
  *c1 = fabs(p->cornerParam1) * kModelUnitsPerCm;
  *c2 = fabs(p->cornerParam2) * kModelUnitsPerCm;
  if (lineOffsetModeActive()) return;
  int32_t t = p->cornerType;
  if (t < 0 || t > 13) t = 0;
  if (t == 0) return;
  bool z1 = zeroW(w1), z2 = zeroW(w2);
  if (z1 || z2) {
    if (t == 1) t = 0;
    else if ((t == 2 || t == 3 || t == 4 || t == 9) && z2) t = 10;
    else if ((t == 2 || t == 3 || t == 4 || t == 10) && z1) t = 9;
    else if (t == 5 && z2) t = 6;
    else if (t == 6 && z1) t = 5;
    else if (t == 11 && z2) t = 12;
    else if (t == 12 && z1) t = 11;
  }
  if (t == 8 && fabs(w1 - w2) < kGeomTol) t = 0;
  if (t == 11 && *c1 < kGeomTol) t = 9;
  if (t == 12 && *c1 < kGeomTol) t = 10;
  if (t == 13 && (*c1 < kGeomTol || *c2 < kGeomTol)) t = 0;
  if (w1 < 0.0 || w2 < 0.0) {
    if (*c1 >= kGeomTol && t != 13) *c1 = -*c1;
    if (t == 3 || t == 4 || t == 9 || t == 10) t = 2;
  }
  *type = t;
}

int computeCornerPoints(int32_t *type, double c1, double c2, const CornerLines *g, int outward,
                        DPoint *r, DPoint *a, DPoint *b) {
  if (isMirroredType(*type)) {
    /* The mirror image: the sides exchanged, computed as the type it mirrors. */
    CornerLines m = *g;
    m.l1 = g->l2;
    m.l1o = g->l2o;
    m.l2 = g->l1;
    m.l2o = g->l1o;
    m.w1 = g->w2;
    m.w2 = g->w1;
    int32_t base = *type - 1;
    int crossed = computeCornerPoints(&base, -c1, c2, &m, outward, r, b, a);
    if (base == 0) *type = 0;
    return crossed;
  }
  if (g->w1 < 0.0 || g->w2 < 0.0) outward = !outward;
  bool crossed = meet(g->l1o, g->l2o, r);
  if (!crossed) *r = makeDPt(0, 0);
  double cosOff = cosLines(g->l1o, g->l2o);
  int32_t t = *type;
  if (t != 0) {
    if (!outward && !(t == 8 || (t >= 9 && t <= 12 && cosOff > -kRightCos))) t = 0;
    if ((t == 3 || t == 9 || t == 11) && cosOff > -kRightCos && cosOff < kRightCos) t = 0;
  }
  if (t != 0 && !typePoints(t, c1, c2, g, crossed, *r, a, b)) t = 0;
  if (t != 0 && distSqDPt(*a, *b) < kTwoPointSq) t = 0;
  if (t == 0) *a = *b = *r;
  *type = t;
  return crossed ? 1 : 0;
}

/* ---------------------------------------------------------------- default corners */

bool buildBisectorCorner(const CornerLines *g, EdgeRec *in, EdgeRec *out, bool reversal,
                         DPoint *a, DPoint *b) {
  SeamLine k;
  if (!bisector(g, &k)) {
    reversal = true;
    k = g->l1;
  }
  if (reversal) k = lineWithNormal(g->p, k.b, -k.a);
  if (zeroW(g->w1) || !meet(g->l1o, k, a)) *a = zeroW(g->w1) ? g->p : footOn(g->p, g->l1o);
  if (zeroW(g->w2) || !meet(g->l2o, k, b)) *b = zeroW(g->w2) ? g->p : footOn(g->p, g->l2o);
  if (!isSpline(in) && !isSpline(out)) return distSqDPt(*a, *b) >= kTwoPointSq;
  SplineBackup bi, bo;
  if (!backup(&bi, in) || !backup(&bo, out)) {
    drop(&bi);
    return false;
  }
  bool ok = true;
  if (isSpline(in)) {
    if (isAheadOnLine(cornerNode(in, true), *a, g->l1o.a, g->l1o.b, 0)) ok = adjustEnd(in, true, *a);
    else ok = trimAtLine(in, true, k, a);
  }
  if (ok && isSpline(out)) {
    if (isAheadOnLine(cornerNode(out, false), *b, g->l2o.a, g->l2o.b, 1)) ok = adjustEnd(out, false, *b);
    else ok = trimAtLine(out, false, k, b);
  }
  if (!ok) {
    /* A spline that cannot be carried to the bisector keeps its own end. */
    restore(&bi);
    restore(&bo);
    if (isSpline(in)) *a = cornerNode(in, true);
    else *a = zeroW(g->w1) ? g->p : footOn(g->p, g->l1o);
    if (isSpline(out)) *b = cornerNode(out, false);
    else *b = zeroW(g->w2) ? g->p : footOn(g->p, g->l2o);
  }
  drop(&bi);
  drop(&bo);
  return distSqDPt(*a, *b) >= kTwoPointSq;
}

bool buildDefaultCorner(const CornerLines *g, EdgeRec *in, EdgeRec *out, bool reversal,
                        DPoint *a, DPoint *b) {
  bool inS = isSpline(in), outS = isSpline(out);
  double cOff = cosLines(g->l1o, g->l2o), cSew = cosLines(g->l1, g->l2);
  DPoint x;
  if ((inS || outS) && fabs(cOff) < kParallelCos && fabs(cSew) < kParallelCos &&
      meet(g->l1o, g->l2o, &x)) {
    bool aheadIn = !inS || isAheadOnLine(cornerNode(in, true), x, g->l1o.a, g->l1o.b, 0);
    bool aheadOut = !outS || isAheadOnLine(cornerNode(out, false), x, g->l2o.a, g->l2o.b, 1);
    if (aheadIn != aheadOut) {
      /* The side that falls short of the crossing is carried to it; the other keeps its end. */
      bool ok = true;
      if (aheadIn) {
        if (inS) ok = adjustEnd(in, true, x);
        *a = x;
        *b = cornerNode(out, false);
      } else {
        if (outS) ok = adjustEnd(out, false, x);
        *a = cornerNode(in, true);
        *b = x;
      }
      if (ok) return distSqDPt(*a, *b) >= kTwoPointSq;
    }
  }
  return buildBisectorCorner(g, in, out, reversal, a, b);
}

/* ---------------------------------------------------------------- two-point corners */

int insertCornerPair(VertexRec *v, DPoint a, DPoint b) {
  v->pos = b;
  EdgeRec *e = v->inEdge;
  int32_t t = e->curveType;
  uint16_t f = e->flags;
  bool nextSelected = (v->outEdge->flags & 0x0001) != 0;
  e->curveType = kCurveLine;  /* split as if straight: the offset spline already ends at A */
  VertexRec *n = splitEdgeAtPt(a, e, kVertexCorner);
  e->curveType = t;
  if (n == nullptr) return 0;
  n->pos = a;
  EdgeRec *into = n->inEdge, *corner = n->outEdge;
  into->curveType = t;
  into->flags = f;
  if (t != kCurveLine) {
    into->spline = e->spline;
    into->splineGRules = e->splineGRules;
    e->spline = nullptr;
    e->splineGRules = nullptr;
  }
  if (v->gRule || v->gRuleAlt1 || v->gRuleAlt2) {
    if (!copyVertexGradeRules(v, n)) gMemFailed = 1;
  }
  copyVertexAttrs(v, n);
  setNodeFlags(n, (uint16_t)((n->flags & ~0x0001) | (v->flags & 0x0001)));
  corner->curveType = kCurveLine;
  corner->flags = (uint16_t)((f & ~kEFlagReverseMark) | kEFlagSeamInvalid);
  if (lineOffsetModeActive() && !nextSelected) corner->flags &= (uint16_t)~0x0001;
  corner->seamWidth = e->seamWidth;
  corner->ringSeamWidth = e->ringSeamWidth;
  v->flags2 |= kVFlag2SeamMade;
  n->flags2 |= kVFlag2SeamMade;
  if ((v->flags2 & kVFlag2MirrorEnd) && (n->prev->flags2 & kVFlag2MirrorEnd)) {
    v->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    n->flags2 |= kVFlag2MirrorEnd;
  }
  disposeEdge(e);
  return 1;
}

/* ---------------------------------------------------------------- the corner */

namespace {

/* The sew line and offset line of one side: a straight side by its points and its offset, a
   spline side by the tangents of the sew spline at P and of the offset spline at its end. */
/* The tangent line at a spline's end, running the way the curve runs there. */
bool forwardEndTangent(const SplineRec *s, bool atEnd, SeamLine *l) {
  if (!splineEndTangent(s, atEnd ? 0 : 1, &l->a, &l->b, &l->c)) return false;
  const DPoint *nodes = (const DPoint *)*s->nodes;
  const DPoint *ctrl = (const DPoint *)*s->ctrlPts;
  long n = s->count;
  /* The way along the curve: between the end's two nodes, or its control points. */
  DPoint from = atEnd ? nodes[n - 3] : nodes[0], to = atEnd ? nodes[n - 2] : nodes[1];
  if (distSqDPt(from, to) < kGeomTol) {
    from = atEnd ? ctrl[n - 2] : ctrl[1];
    to = atEnd ? ctrl[n] : ctrl[2];
  }
  if (l->b * (to.x - from.x) - l->a * (to.y - from.y) < 0.0) {
    l->a = -l->a;
    l->b = -l->b;
    l->c = -l->c;
  }
  return true;
}

bool sideLines(const VertexRec *p, const EdgeRec *sewEdge, const EdgeRec *workEdge, bool incoming,
               double w, SeamLine *sew, SeamLine *off) {
  if (isSpline(workEdge) && isSpline(sewEdge)) {
    if (!forwardEndTangent(sewEdge->spline, incoming, sew)) return false;
    return forwardEndTangent(workEdge->spline, incoming, off);
  }
  DPoint from = incoming ? sewEdge->start->pos : p->pos;
  DPoint to = incoming ? p->pos : sewEdge->end->pos;
  if (!normLineFromPts(from, to, &sew->a, &sew->b, &sew->c)) return false;
  *off = shifted(*sew, w);
  return true;
}

VertexRec *placeTwoOrOne(VertexRec *v, bool two, DPoint a, DPoint b) {
  if (two) return insertCornerPair(v, a, b) ? v : nullptr;
  v->pos = a;
  return v;
}

/* The corner of two straight edges. */
VertexRec *lineLineCorner(VertexRec *v, int32_t type, double c1, double c2, const CornerLines *g) {
  double cosA = cosLines(g->l1, g->l2);
  bool reversal = false;
  int outward = isLeftTurnAt(g->p, g->l1.a, g->l1.b, g->l2.a, g->l2.b);
  DPoint r, a, b;
  bool toDefault = false;
  if (fabs(cosA) >= kParallelCos) {
    reversal = cosA <= -kParallelCos;
    if (fabs(g->w1 - g->w2) < kGeomTol && !reversal) {
      v->pos = footOn(g->p, g->l1o);
      return v;
    }
    bool keep = (!reversal && type >= 8 && type <= 12) ||
                (reversal && (type == 7 || type == 9 || type == 10));
    toDefault = !keep;
  }
  if (!toDefault) {
    int crossed = computeCornerPoints(&type, c1, c2, g, outward, &r, &a, &b);
    if (type != 0) return placeTwoOrOne(v, true, a, b);
    if (crossed) {
      v->pos = r;
      return v;
    }
  }
  bool two = buildDefaultCorner(g, v->inEdge, v->outEdge, reversal, &a, &b);
  return placeTwoOrOne(v, two, a, b);
}

/* Moves the two points of a bevel back from the natural corner a (= b): along an offset
   spline by its length, cutting the spline there, along a straight side by the same distance.
   False when a spline is not long enough. */
bool bevelBackFromCorner(EdgeRec *in, EdgeRec *out, double c1, double c2, const CornerLines *g,
                         DPoint *a, DPoint *b) {
  DPoint r = *a;
  if (isSpline(in)) {
    if (!trimSplineByLength(in, c1, 0, &a->x, &a->y)) return false;
  } else {
    ptAlongLineEq(r, g->l1o.a, g->l1o.b, -c1, &a->x, &a->y);
  }
  if (isSpline(out)) return trimSplineByLength(out, c2, 1, &b->x, &b->y) != 0;
  ptAlongLineEq(r, g->l2o.a, g->l2o.b, c2, &b->x, &b->y);
  return true;
}

/* Cuts the mirrored middle edge at its crossing with the line nearest the fold (its start
   when it leaves the fold forwards, else its end), keeping the part at the fold. */
bool cutAtNearCrossing(EdgeRec *mid, bool fromStart, const SeamLine &l, DPoint *pt) {
  DPoint hit;
  if (!splineLineHit(mid->spline, l.a, l.b, l.c, fromStart ? 1 : 0, &hit)) return false;
  return trimSplineToPt(mid, hit, fromStart ? 0 : 1, &pt->x, &pt->y) != 0;
}

/* The fold-back corners (type 5, and its mirror 6) with a spline on the side that is folded
   back: the offset spline of that side is cut (or carried) to the other side's sew line, its
   mirror image in that line becomes the middle edge, and the mirror image is cut at the other
   side's offset line (the offset spline itself, when that side is curved too), or carried along
   its end tangent to the line when it misses it. False with both edges as they were. */
bool foldBackCorner(VertexRec *v, bool incoming, DPoint a, DPoint b, const CornerLines *g,
                    VertexRec **res) {
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  EdgeRec *folded = incoming ? in : out, *other = incoming ? out : in;
  const SeamLine &foldLine = incoming ? g->l2 : g->l1;
  const SeamLine &otherOff = incoming ? g->l2o : g->l1o;
  const SeamLine &foldOff = incoming ? g->l1o : g->l2o;
  DPoint p = incoming ? a : b;  /* the tangent-line point on the fold line */
  SplineBackup bi, bo;
  if (!backup(&bi, in) || !backup(&bo, out)) {
    drop(&bi);
    gMemFailed = 1;
    return false;
  }
  EdgeRec *mid = newEdge();
  SplineRec *ms = mid ? newEdgeSpline() : nullptr;
  bool ok = ms != nullptr;
  if (!ok) gMemFailed = 1;
  if (ok) {
    if (isAheadOnLine(cornerNode(folded, incoming), p, foldOff.a, foldOff.b, incoming ? 0 : 1))
      ok = adjustEnd(folded, incoming, p);
    else
      ok = trimAtLine(folded, incoming, foldLine, &p);
    /* The fold starts on the fold line exactly, so that its mirror image starts there too. */
    DPoint f = footOn(p, foldLine);
    if (ok && distSqDPt(f, p) > 0.0) ok = adjustEnd(folded, incoming, f);
    p = f;
  }
  if (ok && !reflectSplineInLine(folded->spline, foldLine.a, foldLine.b, foldLine.c, ms)) {
    ok = false;
    gMemFailed = 1;
  }
  if (ok) {
    mid->curveType = kCurveSpline;
    mid->spline = ms;
    ms = nullptr;
  }
  DPoint q{};
  if (ok && isSpline(other)) {
    double x, y;
    ok = (incoming ? trimSplinesAtCrossing(mid, other, &x, &y, 1)
                   : trimSplinesAtCrossing(other, mid, &x, &y, 1)) != 0;
    q = makeDPt(x, y);
  } else if (ok && !cutAtNearCrossing(mid, incoming, otherOff, &q)) {
    /* The mirror image misses the line: its far end runs on along its tangent to it. */
    SeamLine t;
    ok = forwardEndTangent(mid->spline, incoming, &t) && meet(t, otherOff, &q);
    DPoint end = cornerNode(mid, incoming);
    if (ok) ok = isAheadOnLine(end, q, t.a, t.b, incoming ? 0 : 1);
    if (ok) ok = adjustEnd(mid, incoming, q);
  }
  if (ok && !isSpline(other)) q = footOn(q, otherOff);
  DPoint pa = incoming ? p : q, pb = incoming ? q : p;
  if (ok) ok = distSqDPt(pa, pb) >= kTwoPointSq && insertCornerPair(v, pa, pb);
  if (!ok) {
    restore(&bi);
    restore(&bo);
    if (ms) DisposePtr((Ptr)ms);
    disposeEdge(mid);
    return false;
  }
  drop(&bi);
  drop(&bo);
  /* The middle edge between the pair takes the mirror image. */
  EdgeRec *corner = v->inEdge;
  corner->curveType = kCurveSpline;
  corner->spline = mid->spline;
  mid->spline = nullptr;
  disposeEdge(mid);
  setSplineEnd(corner, corner->start->pos, 1);
  setSplineEnd(corner, v->pos, 0);
  snapSplineEnds(v);
  if (isSpline(v->prev->inEdge)) setSplineEnd(v->prev->inEdge, v->prev->pos, 0);
  *res = v;
  return true;
}

/* The corner with a spline on one side or both: the points are found on the tangent lines
   and the offset splines are carried to them; where a point falls short of a spline's end
   the natural corner is sought on the splines themselves, then the default corner. */
VertexRec *curveCorner(VertexRec *v, int32_t type, double c1, double c2, const CornerLines *g) {
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  bool inS = isSpline(in), outS = isSpline(out);
  double cSew = cosLines(g->l1, g->l2), cOff = cosLines(g->l1o, g->l2o);
  bool nearlyParallel = fabs(cSew) >= kParallelCos || fabs(cOff) >= kParallelCos;
  bool reversal = cSew <= -kParallelCos || cOff <= -kParallelCos;
  int outward = isLeftTurnAt(g->p, g->l1.a, g->l1.b, g->l2.a, g->l2.b);
  DPoint r, a, b;
  bool tryTypes = true;
  if (nearlyParallel) {
    if (fabs(g->w1 - g->w2) < kGeomTol && !reversal) {
      v->pos = inS ? cornerNode(in, true) : cornerNode(out, false);
      snapSplineEnds(v);
      return v;
    }
    tryTypes = (!reversal && type >= 8 && type <= 12) ||
               (reversal && (type == 7 || type == 9 || type == 10));
  }
  if (tryTypes && (type == 5 || type == 6) && (type == 5 ? inS : outS)) {
    int32_t t = type;
    computeCornerPoints(&t, c1, c2, g, outward, &r, &a, &b);
    VertexRec *res = nullptr;
    if (t == type && foldBackCorner(v, type == 5, a, b, g, &res)) return res;
    if (gMemFailed) return nullptr;
    type = 0;  /* the fold-back cannot be built here: the natural corner */
  }
  if (tryTypes) {
    for (int pass = 0; pass < 2; pass++) {
      int32_t t = pass == 0 ? type : 0;
      if (pass == 1 && type == 0) break;
      int crossed = computeCornerPoints(&t, c1, c2, g, outward, &r, &a, &b);
      if (t == 0 && !crossed) continue;
      bool aheadIn = !inS || isAheadOnLine(cornerNode(in, true), a, g->l1o.a, g->l1o.b, 0);
      bool aheadOut = !outS || isAheadOnLine(cornerNode(out, false), b, g->l2o.a, g->l2o.b, 1);
      SplineBackup bi, bo;
      if (!backup(&bi, in) || !backup(&bo, out)) {
        drop(&bi);
        return nullptr;
      }
      /* A bevel whose points fall short of a spline end is measured back from the natural
         corner along the offset curves themselves, so that corner is found first. */
      bool bevelBack = t == 13 && !(aheadIn && aheadOut);
      if (bevelBack) {
        aheadIn = !inS || isAheadOnLine(cornerNode(in, true), r, g->l1o.a, g->l1o.b, 0);
        aheadOut = !outS || isAheadOnLine(cornerNode(out, false), r, g->l2o.a, g->l2o.b, 1);
        a = b = r;
      }
      bool ok;
      if (aheadIn && aheadOut) {
        ok = (!inS || adjustEnd(in, true, a)) && (!outS || adjustEnd(out, false, b));
      } else if (t != 0 && !bevelBack) {
        ok = false;  /* the shaped corner falls short of a spline: try the natural one */
      } else if (inS && outS && !aheadIn && !aheadOut) {
        double x, y;
        ok = trimSplinesAtCrossing(in, out, &x, &y, 1) != 0;
        a = b = makeDPt(x, y);
      } else if (!aheadIn) {
        /* The crossing lies on the other side's offset line: a straight edge there keeps
           its distance exactly. */
        ok = trimAtLine(in, true, g->l2o, &a);
        if (ok && !outS) a = footOn(a, g->l2o);
        ok = ok && (!outS || adjustEnd(out, false, a));
        b = a;
      } else {
        ok = trimAtLine(out, false, g->l1o, &b);
        if (ok && !inS) b = footOn(b, g->l1o);
        ok = ok && (!inS || adjustEnd(in, true, b));
        a = b;
      }
      if (ok && bevelBack) ok = bevelBackFromCorner(in, out, c1, c2, g, &a, &b);
      if (!ok) {
        restore(&bi);
        restore(&bo);
        continue;
      }
      drop(&bi);
      drop(&bo);
      if (t != 0) {
        VertexRec *res = placeTwoOrOne(v, true, a, b);
        if (res) snapSplineEnds(res);
        if (res && isSpline(res->prev->inEdge)) setSplineEnd(res->prev->inEdge, res->prev->pos, 0);
        return res;
      }
      v->pos = a;
      snapSplineEnds(v);
      return v;
    }
  }
  bool two = buildDefaultCorner(g, in, out, reversal, &a, &b);
  VertexRec *res = placeTwoOrOne(v, two, a, b);
  if (res) {
    snapSplineEnds(res);
    if (two && isSpline(res->prev->inEdge)) setSplineEnd(res->prev->inEdge, res->prev->pos, 0);
  }
  return res;
}

}  // namespace

VertexRec *buildSeamCorner(VertexRec *p, VertexRec *v) {
  CornerLines g;
  g.p = p->pos;
  g.w1 = getEdgeSeamOffset(v->inEdge);
  g.w2 = getEdgeSeamOffset(v->outEdge);
  int32_t type;
  double c1, c2;
  resolveCornerType(p, g.w1, g.w2, &type, &c1, &c2);
  bool have1 = sideLines(p, p->inEdge, v->inEdge, true, g.w1, &g.l1, &g.l1o);
  bool have2 = sideLines(p, p->outEdge, v->outEdge, false, g.w2, &g.l2, &g.l2o);
  if (!have1 || !have2) {
    /* An edge without direction: the vertex moves off the other edge by its offset. */
    if (have1) v->pos = footOn(p->pos, g.l1o);
    else if (have2) v->pos = footOn(p->pos, g.l2o);
    snapSplineEnds(v);
    return v;
  }
  bool curved = isSpline(v->inEdge) || isSpline(v->outEdge);
  return curved ? curveCorner(v, type, c1, c2, &g) : lineLineCorner(v, type, c1, c2, &g);
}
