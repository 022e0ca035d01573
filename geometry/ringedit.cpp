/*
 * ringedit.cpp: in-place ring edits (see ringedit.h).
 *
 * Relinking order: every operation makes all the records it needs before it changes a link,
 * so an allocation failure leaves the ring as it was; records taken out of a ring are either
 * freed here or marked hidden and left to the caller, as each operation says.
 */
#include "geometry/ringedit.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/lines.h"
#include "geometry/splinejoin.h"
#include "geometry/splinesplit.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/dims.h"
#include "patmodel/geommove.h"
#include "patmodel/insertgrules.h"
#include "patmodel/pattern.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "geometry/pickradius.h"

/* Squared distance within which a vertex counts as lying on its neighbour (0.5 model units). */
static const double kOnNeighbourSq = 0.25;
/* Cross-product tolerance of the collinearity test of the cleanup: slightly below 1.0 so that
   points a hair off the line still count as on it. */
static const double kCollinearTol = 0.999848;

/* Makes e straight, freeing its spline and the spline's per-node rules (which a straight edge
   cannot own). */
static void makeEdgeStraight(EdgeRec *e) {
  disposeSplineGRules(e);
  disposeEdgeCurve(e);
  e->curveType = kCurveLine;
}

/* Frees a vertex that has left its ring, and first the measurements that end at it: none may
   name a freed vertex. */
static void freeRingVertex(VertexRec *v) {
  removeDimsAtVertex(v);
  disposeVertex(v);
}

/* ---------------------------------------------------------------- linking */

void linkVertexBetween(VertexRec *v, EdgeRec *in, EdgeRec *out) {
  VertexRec *p = in->start, *n = out->end;
  joinByEdge(p, v, in);
  joinByEdge(v, n, out);
  in->next = out;
  out->prev = in;
}

void linkEdgeBetween(VertexRec *a, VertexRec *b, EdgeRec *e, EdgeRec *aIn, EdgeRec *bOut) {
  joinByEdge(a, b, e);
  e->prev = aIn;
  aIn->next = e;
  e->next = bOut;
  bOut->prev = e;
}

/* ---------------------------------------------------------------- inserting */

VertexRec *splitEdgeAtPt(DPoint pt, EdgeRec *edge, int32_t kind) {
  gSplitAtEnd = 0;
  EdgeRec *e1 = newEdge();
  EdgeRec *e2 = e1 ? newEdge() : nullptr;
  VertexRec *v = e2 ? newVertex(pt, kind) : nullptr;
  bool ok = v != nullptr;
  if (ok && edge->curveType == kCurveSpline) {
    DPoint at = pt;
    ok = splitEdgeSpline(edge, &at, -1.0, -1, e1, e2) != 0;
    v->pos = at;
  }
  if (!ok) {
    disposeEdge(e1);
    disposeEdge(e2);
    disposeVertex(v);
    return nullptr;
  }
  VertexRec *s = edge->start, *n = edge->end;
  e1->owner = e2->owner = v->owner = edge->owner;
  noteNodeOwnerSelected(v->owner);
  EdgeRec *prev = edge->prev, *next = edge->next;
  linkEdgeBetween(s, v, e1, prev, e2);
  linkEdgeBetween(v, n, e2, e1, next);
  setNodeFlags(v, (uint16_t)((v->flags | kVFlagSel1) & ~kVFlagHidden));
  edge->flags |= kEFlagHidden;
  if (edge->flags & kEFlagSplitLine) {
    v->flags |= kVFlagSplitLine;
    e1->flags |= kEFlagSplitLine;
    e2->flags |= kEFlagSplitLine;
  }
  e1->seamWidth = e2->seamWidth = edge->seamWidth;
  e1->ringSeamWidth = e2->ringSeamWidth = edge->ringSeamWidth;
  if (edge->edgeFlags & kEdgeSplitMark) {
    e1->edgeFlags |= kEdgeSplitMark;
    e2->edgeFlags |= kEdgeSplitMark;
  }
  if (kind == kVertexCurve) setDefaultNotchDir(v, edge);
  return v;
}

VertexRec *addVertexOnEdge(DPoint pt, EdgeRec *edge, int32_t kind, double tolSq, int computeDir) {
  VertexRec *cand = nullptr;
  if (isNearDPt(edge->start->pos, pt, tolSq)) cand = edge->start;
  else if (isNearDPt(edge->end->pos, pt, tolSq)) cand = edge->end;
  if (cand && kind == kVertexCurve) {
    makeNotchVertex(cand, computeDir);
    return cand;
  }
  VertexRec *s = edge->start, *e = edge->end;
  VertexRec *v = splitEdgeAtPt(pt, edge, kind);
  if (v) {
    disposeEdge(edge);
    gradeInsertedVertex(v, v->prev, v->next);
    return v;
  }
  VertexRec *end = gSplitAtEnd == 1 ? s : (gSplitAtEnd == 2 ? e : nullptr);
  if (end && kind == kVertexCurve) makeNotchVertex(end, computeDir);
  return end;
}

VertexRec *insertVertexCopy(VertexRec *v, int after) {
  VertexRec *c = duplicateVertex(v);
  EdgeRec *e = c ? newEdge() : nullptr;
  if (!e || !copyVertexGradeRules(v, c)) {
    disposeVertex(c);
    disposeEdge(e);
    return nullptr;
  }
  c->owner = e->owner = v->owner;
  noteNodeOwnerSelected(c->owner);
  e->seamWidth = v->inEdge->seamWidth;
  e->ringSeamWidth = v->inEdge->ringSeamWidth;
  if (after) {
    EdgeRec *out = v->outEdge;
    linkEdgeBetween(c, out->end, out, e, out->next);
    linkEdgeBetween(v, c, e, v->inEdge, out);
  } else {
    EdgeRec *in = v->inEdge;
    linkEdgeBetween(in->start, c, in, in->prev, e);
    linkEdgeBetween(c, v, e, in, v->outEdge);
  }
  if (v->flags & kVFlagSplitLine) {
    c->flags |= kVFlagSplitLine;
    e->flags |= kEFlagSplitLine;
  }
  addNodeFlags(c, kVFlagSel1);
  return c;
}

/* ---------------------------------------------------------------- removing */

/* The mean of two seam widths, or the first when they are equal (so an unchanged width stays
   bit for bit what it was). */
static double meanWidth(double a, double b) { return a != b ? (a + b) / 2 : a; }

/* The edge that replaces v's two edges: it takes over the spline of the one whose far end v
   lies on, or joins the two splines. 0 on failure, nothing changed. */
static EdgeRec *newJoiningEdge(VertexRec *v) {
  VertexRec *p = v->prev, *n = v->next;
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  EdgeRec *e = newEdge();
  if (!e) return nullptr;
  e->owner = v->owner;
  if (in->curveType == kCurveSpline || out->curveType == kCurveSpline) {
    int ok;
    if (isNearDPt(v->pos, n->pos, kOnNeighbourSq)) ok = copyEdge(in, e);
    else if (isNearDPt(v->pos, p->pos, kOnNeighbourSq)) ok = copyEdge(out, e);
    else ok = joinEdgeSplines(in, out, e);
    if (!ok) {
      disposeEdge(e);
      return nullptr;
    }
    /* A curve taken over from one side ended at v, which lies on the other neighbour only
       within the tolerance: it is made to run exactly from p to n. */
    setSplineEndPt(e, p->pos, 1);
    setSplineEndPt(e, n->pos, 0);
  }
  e->start = p;
  e->end = n;
  e->prev = p->inEdge;
  e->next = n->outEdge;
  return e;
}

int unlinkVertex(VertexRec *v, EdgeRec *e) {
  VertexRec *p = v->prev, *n = v->next;
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  if (p == n) return 0;  /* a ring keeps at least two vertices */
  if (!e && !(e = newJoiningEdge(v))) return 0;
  linkEdgeBetween(p, n, e, p->inEdge, n->outEdge);
  addNodeFlags(p, kVFlagSel1);
  addNodeFlags(n, kVFlagSel1);
  if (v->flags & kVFlagSplitLine) e->flags |= kEFlagSplitLine;
  e->seamWidth = meanWidth(in->seamWidth, out->seamWidth);
  e->ringSeamWidth = meanWidth(in->ringSeamWidth, out->ringSeamWidth);
  if ((in->edgeFlags | out->edgeFlags) & kEdgeSplitMark) e->edgeFlags |= kEdgeSplitMark;
  removeDimsAtVertex(v);
  v->flags |= kVFlagHidden;
  e->flags &= (uint16_t)~kEFlagHidden;
  return 1;
}

int deleteVertex(VertexRec *v) {
  PatRec **pat = v->owner;
  VertexRec *prev = v->prev;
  if (!unlinkVertex(v, nullptr)) return 0;
  if (pat && (*pat)->outline == v) (*pat)->outline = prev;
  disposeEdge(v->inEdge);
  disposeEdge(v->outEdge);
  disposeVertex(v);
  if (pat) updatePatAfterEdit(pat);
  return 1;
}

int connectVertices(VertexRec *a, VertexRec *b) {
  if (b == a->next) return 1;
  if (a == b) return 0;
  EdgeRec *e = newEdge();
  if (!e) return 0;
  e->owner = a->owner;
  VertexRec *w = a->next;
  EdgeRec *x = a->outEdge;
  linkEdgeBetween(a, b, e, a->inEdge, b->outEdge);
  /* A pattern whose first vertex goes with the run would be left pointing at a freed vertex;
     it starts at a instead. */
  PatRec **pat = a->owner;
  while (w != b) {
    VertexRec *nextW = w->next;
    EdgeRec *nextX = w->outEdge;
    if (pat && (*pat)->outline == w) (*pat)->outline = a;
    disposeEdge(x);
    freeRingVertex(w);
    w = nextW;
    x = nextX;
  }
  disposeEdge(x);  /* b's old incoming edge */
  return 1;
}

int connectVerticesKeepCurve(VertexRec *a, VertexRec *b) {
  EdgeRec *old = b->inEdge;
  int32_t curveType = old->curveType;
  SplineRec *spline = old->spline;
  void *rules = old->splineGRules;
  double seam = old->seamWidth, ringSeam = old->ringSeamWidth;
  uint8_t edgeFlags = old->edgeFlags;
  uint16_t lowFlags = old->flags & 0x00FF;
  /* Freeing the old edge must leave the curve and its rules to the new one. */
  old->curveType = kCurveLine;
  old->spline = nullptr;
  old->splineGRules = nullptr;
  int ok = connectVertices(a, b);
  EdgeRec *e = ok ? a->outEdge : old;  /* on failure the curve goes back where it was */
  e->curveType = curveType;
  e->spline = spline;
  e->splineGRules = rules;
  e->seamWidth = seam;
  e->ringSeamWidth = ringSeam;
  e->edgeFlags = edgeFlags;
  if (ok) e->flags = lowFlags;
  /* The curve came from b's old incoming edge, which began at b's old neighbour: it is made to
     begin at a (its ends exact first, then the polyline evaluated anew when memory allows). */
  if (ok && curveType == kCurveSpline && spline != nullptr) {
    setSplineEndPt(e, a->pos, 1);
    refreshSpline(spline);
  }
  return ok;
}

int replaceEdgeByPolyline(long n, const DPoint *points, EdgeRec *e) {
  VertexRec *a = e->start, *b = e->end;
  addNodeFlags(a, kVFlagSel2);
  addNodeFlags(b, kVFlagSel2);
  if (n < 1) {
    makeEdgeStraight(e);
    return 1;
  }
  /* verts[i] is the i-th new vertex; edges[i] enters it, edges[n] enters b. */
  VertexRec **verts = (VertexRec **)NewPtrClear((Size)(n * (long)sizeof(VertexRec *)));
  EdgeRec **edges = (EdgeRec **)NewPtrClear((Size)((n + 1) * (long)sizeof(EdgeRec *)));
  bool ok = !allocFailed(verts) && !allocFailed(edges);
  for (long i = 0; ok && i <= n; i++) {
    if (i < n) ok = (verts[i] = newVertex(points[i], kVertexCorner)) != nullptr;
    if (ok) ok = (edges[i] = newEdge()) != nullptr;
  }
  if (!ok) {
    for (long i = 0; verts && edges && i <= n; i++) {
      if (i < n) disposeVertex(verts[i]);
      disposeEdge(edges[i]);
    }
    DisposePtr((Ptr)verts);
    DisposePtr((Ptr)edges);
    return 0;
  }
  for (long i = 0; i <= n; i++) {
    VertexRec *from = i == 0 ? a : verts[i - 1];
    VertexRec *to = i == n ? b : verts[i];
    EdgeRec *edge = edges[i];
    joinByEdge(from, to, edge);
    edge->prev = i == 0 ? e->prev : edges[i - 1];
    edge->next = i == n ? e->next : edges[i + 1];
    edge->seamWidth = e->seamWidth;
    edge->ringSeamWidth = e->ringSeamWidth;
    edge->owner = e->owner;
    if (i < n) {
      verts[i]->owner = a->owner;
      setNodeFlags(verts[i], kVFlagSel2);
    }
  }
  e->prev->next = edges[0];
  e->next->prev = edges[n];
  DisposePtr((Ptr)verts);
  DisposePtr((Ptr)edges);
  disposeEdge(e);
  return 1;
}

VertexRec *collapseEdge(VertexRec *a, VertexRec *b) {
  VertexRec *x, *y;
  if (a->next == b) {
    x = a;
    y = b;
  } else if (b->next == a) {
    x = b;
    y = a;
  } else {
    return nullptr;
  }
  if (y->next == x) return nullptr;  /* a two-vertex ring */
  EdgeRec *gone = x->outEdge, *out = y->outEdge;
  /* y's outgoing edge now starts at x: a curve there is made to start where x is. */
  if (out->curveType == kCurveSpline) setSplineEndPt(out, x->pos, 1);
  linkEdgeBetween(x, y->next, out, x->inEdge, out->next);
  removeDimsAtVertex(y);
  y->flags |= kVFlagHidden;
  gone->flags |= kEFlagHidden;
  return x;
}

static bool hasPositionRules(const VertexRec *v) {
  return v->gRule || v->gRuleAlt1 || v->gRuleAlt2;
}

/* Hands the merge mark and, when the keeper has none, the position rules of the vertex that
   goes to the one that stays. */
static void passToKeeper(VertexRec *gone, VertexRec *keeper) {
  keeper->flags |= gone->flags & kVFlagMergeMark;
  if (hasPositionRules(gone) && !hasPositionRules(keeper)) {
    keeper->gRule = gone->gRule;
    keeper->gRuleAlt1 = gone->gRuleAlt1;
    keeper->gRuleAlt2 = gone->gRuleAlt2;
    gone->gRule = gone->gRuleAlt1 = gone->gRuleAlt2 = nullptr;
  }
}

VertexRec *mergeVertexIntoNeighbour(VertexRec *first, VertexRec *v, int forward, int *changed) {
  VertexRec *n = v->next;
  if (n == v->prev) return first;  /* a ring keeps at least two vertices */
  if (forward) {  /* v goes, n stays */
    passToKeeper(v, n);
    EdgeRec *in = v->inEdge, *gone = v->outEdge;
    if (in->curveType == kCurveSpline) setSplineEndPt(in, n->pos, 0);
    linkEdgeBetween(v->prev, n, in, in->prev, n->outEdge);
    if (v == first) {
      first = v->prev;
      *changed = 1;
    }
    disposeEdge(gone);
    freeRingVertex(v);
  } else {  /* n goes, v stays */
    passToKeeper(n, v);
    EdgeRec *out = n->outEdge, *gone = v->outEdge;
    if (out->curveType == kCurveSpline) setSplineEndPt(out, v->pos, 1);
    linkEdgeBetween(v, n->next, out, v->inEdge, out->next);
    if (n == first) {
      first = v;
      *changed = 1;
    }
    disposeEdge(gone);
    freeRingVertex(n);
  }
  return first;
}

int isCollinearVertices(const VertexRec *a, const VertexRec *b, const VertexRec *c) {
  return ptOnLineTol(a->pos, b->pos, c->pos, kCollinearTol) ? 1 : 0;
}

/* A vertex the cleanup may remove: not a curve point, not kept by another subsystem's marks,
   not an end of the mirror line. */
static bool isRemovable(const VertexRec *v) {
  return v->kind != kVertexCurve && !(v->flags & (kVFlagKeep1 | kVFlagKeep2)) &&
         !(v->flags2 & kVFlag2MirrorEnd);
}

static bool isSplineEdge(const EdgeRec *e) { return e->curveType == kCurveSpline; }

/* Which of the coincident pair a, b = a.next the cleanup removes: true for a. */
static bool cleanupRemovesFirst(VertexRec *a, VertexRec *b) {
  bool aMarked = (a->flags & kVFlagSel2) != 0, bMarked = (b->flags & kVFlagSel2) != 0;
  if (aMarked != bMarked) return aMarked;
  bool ra = isRemovable(a), rb = isRemovable(b);
  bool splineSide = isSplineEdge(a->inEdge) && !isSplineEdge(b->outEdge);
  if (ra && rb) {
    if (isCollinearVertices(a, b, b->next)) return false;
    if (isCollinearVertices(a->prev, a, b)) return true;
    return !splineSide;
  }
  if (ra != rb) return ra;
  bool removeA = !splineSide;
  VertexRec *gone = removeA ? a : b, *kept = removeA ? b : a;
  kept->flags2 |= gone->flags2 & kVFlag2MirrorEnd;
  return removeA;
}

/* One pass of the cleanup: each pair met once, from first.next round the ring. */
static VertexRec *cleanupPass(VertexRec *first, double tolSq, bool *changedAny) {
  long count = countVertices(first);
  long steps = count;
  int firstReplaced = 0;
  VertexRec *a = first->next;
  while (steps-- > 0 && count >= 4) {
    VertexRec *b = a->next;
    if (!isNearDPt(a->pos, b->pos, tolSq)) {
      a = b;
      continue;
    }
    if (cleanupRemovesFirst(a, b)) {
      first = mergeVertexIntoNeighbour(first, a, 1, &firstReplaced);
      a = b;
    } else {
      first = mergeVertexIntoNeighbour(first, a, 0, &firstReplaced);
      a = a->next;
    }
    count--;
    *changedAny = true;
  }
  /* The first vertex of an open outline follows its gap; the one that replaced it lies before
     the gap, so the outline goes on from the vertex after it. */
  PatRec **pat = first->owner;
  if (firstReplaced && pat && ((*pat)->attrs & kAttrOpen)) first = first->next;
  return first;
}

VertexRec *removeCoincidentVerticesTol(VertexRec *first, double tolSq) {
  if (!first) return first;
  bool changed = true;
  while (changed) {
    changed = false;
    first = cleanupPass(first, tolSq, &changed);
  }
  return first;
}

VertexRec *removeCoincidentVertices(VertexRec *first) {
  return removeCoincidentVerticesTol(first, kOnNeighbourSq);
}

/* ---------------------------------------------------------------- walking a distance */

/* The shortest walk along a ring: half a model unit, in centimetres. */
static const double kMinWalk = 0.5 / gPickRadius;

EdgeRec *ptAtDistFromVertex(VertexRec *v, double dist, int forward, DPoint *pt) {
  EdgeRec *startEdge = forward ? v->outEdge : v->inEdge;
  EdgeRec *e = startEdge;
  double walk = fabs(dist) < kMinWalk ? kMinWalk : fabs(dist);
  double remaining = walk;
  double sum = edgeLength(e);
  for (;;) {
    double len = edgeLength(e);
    if (walk - kGeomTol < sum && len > 0.0) {
      double t = remaining / len;
      if (!forward) t = 1.0 - t;
      if (fabs(t) < kGeomTol) *pt = e->start->pos;
      else if (fabs(t - 1.0) < kGeomTol) *pt = e->end->pos;
      else if (!ptAtLengthOnEdge(e, t, &pt->x, &pt->y)) return nullptr;
      return e;
    }
    remaining -= len;
    e = forward ? e->next : e->prev;
    if (e == startEdge) return nullptr;  /* came round: the ring is shorter */
    sum += edgeLength(e);
  }
}

VertexRec *splitBoundAtDist(VertexRec *v, int32_t kind, DPoint offset, double dist, int forward,
                            int snap, int32_t curveKind, double curveParam) {
  DPoint pt;
  EdgeRec *e = ptAtDistFromVertex(v, dist, forward, &pt);
  if (!e) return nullptr;
  VertexRec *r = nullptr;
  if (snap) {
    if (isNearDPt(e->start->pos, pt, kOnNeighbourSq)) r = e->start;
    else if (isNearDPt(e->end->pos, pt, kOnNeighbourSq)) r = e->end;
  }
  if (r) {
    if (r->kind != kVertexCurve && kind == kVertexCurve && !makeNotchVertex(r, 0)) return nullptr;
  } else {
    if (!(r = splitEdgeAtPt(pt, e, kind))) return nullptr;
    disposeEdge(e);
  }
  if (kind == kVertexCurve && r->dirPoint) {
    r->dirPoint->x = r->pos.x + offset.x;
    r->dirPoint->y = r->pos.y + offset.y;
    r->curveKind = curveKind;
    r->curveParam = curveParam;
  }
  return r;
}

/* ---------------------------------------------------------------- run marks */

/* Visits first to last along next, both included; stops after one round when last is not on
   the ring. */
static VertexRec *walkRun(VertexRec *first, VertexRec *last, int (*visit)(VertexRec *v)) {
  VertexRec *v = first;
  do {
    if (visit(v)) return v;
    if (v == last) break;
    v = v->next;
  } while (v && v != first);
  return nullptr;
}

static int setRunMark(VertexRec *v) {
  v->flags |= kVFlagRunMark;
  return 0;
}

static int clearRunMark(VertexRec *v) {
  v->flags &= (uint16_t)~kVFlagRunMark;
  return 0;
}

static int hasRunMark(VertexRec *v) { return (v->flags & kVFlagRunMark) != 0; }

void markRunVertices(VertexRec *first, VertexRec *last) { walkRun(first, last, setRunMark); }

void unmarkRunVertices(VertexRec *first, VertexRec *last) { walkRun(first, last, clearRunMark); }

VertexRec *findMarkedInRun(VertexRec *first, VertexRec *last) {
  return walkRun(first, last, hasRunMark);
}

/* ---------------------------------------------------------------- joining rings */

/* Moves of b's ring closer than this (squared, model units) are not worth making. */
static const double kJoinMoveSq = 0.0001;

/* Every vertex and spline edge of b's ring moved by (dx, dy). */
static void moveRingBy(VertexRec *b, double dx, double dy) {
  VertexRec *v = b;
  do {
    moveSplineEdge(v->outEdge, dx, dy);
    moveVertex(v, dx, dy);
    v = v->next;
  } while (v != b);
}

void joinRingAtVertex(VertexRec *a, VertexRec *b) {
  double dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y;
  if (dx * dx + dy * dy >= kJoinMoveSq) moveRingBy(b, dx, dy);
  makeEdgeStraight(a->outEdge);
  linkVertexBetween(a, a->inEdge, b->outEdge);
  freeRingVertex(b);
}

void connectWithOldEdge(VertexRec *a, VertexRec *b) {
  EdgeRec *e = a->outEdge;
  makeEdgeStraight(e);
  e->edgeFlags &= (uint8_t)~kEdgeGap;
  linkEdgeBetween(a, b, e, a->inEdge, b->outEdge);
}

int spliceRingAt(VertexRec *a, VertexRec *b) {
  VertexRec *c = newVertex(b->pos, kVertexCorner);
  EdgeRec *e1 = c ? newEdge() : nullptr;
  EdgeRec *e2 = e1 ? newEdge() : nullptr;
  if (!e2 || !copyVertexData(b, c)) {
    disposeVertex(c);
    disposeEdge(e1);
    disposeEdge(e2);
    return 0;
  }
  VertexRec *p = a->prev;
  EdgeRec *oldIn = a->inEdge, *bIn = b->inEdge;
  c->owner = e1->owner = e2->owner = a->owner;
  noteNodeOwnerSelected(c->owner);
  linkEdgeBetween(bIn->start, c, bIn, bIn->prev, e1);  /* c takes b's place */
  linkEdgeBetween(c, a, e1, bIn, a->outEdge);
  linkEdgeBetween(p, b, e2, p->inEdge, b->outEdge);    /* b moves after p */
  disposeEdge(oldIn);
  return 1;
}

/* ---------------------------------------------------------------- chains */

void appendRingAt(VertexRec *chain, VertexRec *ring) {
  VertexRec *last = chain->prev;
  EdgeRec *gap = last->outEdge;
  VertexRec *r0 = ring, *rk = ring->prev;
  EdgeRec *ringGap = rk->outEdge;
  moveRingBy(r0, last->pos.x - r0->pos.x, last->pos.y - r0->pos.y);
  EdgeRec *first = r0->outEdge;
  if (r0 == rk) return;  /* a ring of one vertex has nothing to give */
  /* last -> (ring's edges) -> rk -> (chain's gap) -> chain */
  joinByEdge(last, first->end, first);
  first->prev = last->inEdge;
  last->inEdge->next = first;
  joinByEdge(rk, chain, gap);
  gap->prev = rk->inEdge;
  rk->inEdge->next = gap;
  gap->next = chain->outEdge;
  chain->outEdge->prev = gap;
  disposeEdge(ringGap);
  freeRingVertex(r0);
}

void closeChainAt(VertexRec *last, VertexRec *target) {
  EdgeRec *e = last->outEdge;
  makeEdgeStraight(e);
  e->edgeFlags &= (uint8_t)~kEdgeGap;
  linkEdgeBetween(last, target, e, last->inEdge, target->outEdge);
}

int splitRingAt(VertexRec *a, VertexRec *b, VertexRec **second) {
  if (second) *second = nullptr;
  if (!a || !b || a == b || a->next == b || b->next == a) return 0;
  VertexRec *copy = newVertex(b->pos, b->kind);
  EdgeRec *e1 = copy ? newEdge() : nullptr;
  if (!e1 || !copyVertexFull(b, copy)) {
    disposeVertex(copy);
    disposeEdge(e1);
    return 0;
  }
  copy->owner = e1->owner = a->owner;
  copy->flags = b->flags;
  VertexRec *p = a->prev;
  EdgeRec *bIn = b->inEdge, *aIn = a->inEdge;
  /* First ring: a .. b.prev -> copy -> a. */
  linkEdgeBetween(bIn->start, copy, bIn, bIn->prev, e1);
  linkEdgeBetween(copy, a, e1, bIn, a->outEdge);
  /* Second ring: b .. p -> b, through p's old edge made straight. */
  makeEdgeStraight(aIn);
  aIn->edgeFlags &= (uint8_t)~kEdgeGap;
  linkEdgeBetween(p, b, aIn, p->inEdge, b->outEdge);
  if (second) *second = b;
  return 1;
}
