/*
 * bufedge.cpp: the edge-wise offset of a buffer ring and its squared corners (see
 * bufoutline.h).
 *
 * Every vertex moves to the crossing of its two edge lines, each moved outwards by its edge's
 * distance. At a sharp convex corner that crossing (the mitre) lies far out; the squaring cuts
 * it off where the offset edges leave the axis-parallel square of the distance around the
 * original corner, so a buffer never reaches further than the square's corner from the piece.
 * The cut adds one edge (two where the square's corner itself is kept); these corner edges
 * carry the corner mark, so the reversed-edge check, which pairs offset edges with the
 * original ones, passes over them.
 */
#include <math.h>

#include <initializer_list>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/seamcusp.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/ringcleanup.h"
#include "patmodel/seam.h"
#include "platform/toolbox/sound.h"

namespace {

constexpr uint16_t kCornerEdgeMark = kEFlagSeamInvalid; /* a corner edge of the squaring */

double coord(DPoint p, int axis) { return axis ? p.y : p.x; }

bool hasDistance(double d) { return fabs(d) >= kBufTol; }

/* The crossing of segment p-q with the axis line coord = level, when it reaches the level. */
bool crossAtLevel(DPoint p, DPoint q, int axis, double level, DPoint *out) {
  const double pc = coord(p, axis), qc = coord(q, axis);
  if ((pc - level) * (qc - level) > 0 || pc == qc) return false;
  const double t = (level - pc) / (qc - pc);
  DPoint r = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
  if (axis) r.y = level;
  else r.x = level;
  *out = r;
  return true;
}

/* The cut of the corner V between its offset points A (incoming) and B (outgoing) by the
   square side at distance d from P along one axis (0 x, 1 y). */
bool squareCut(DPoint P, DPoint V, DPoint A, DPoint B, double d, int axis, DPoint *c1, DPoint *c2) {
  for (double level : {coord(P, axis) + d, coord(P, axis) - d}) {
    DPoint x1, x2;
    if (crossAtLevel(V, A, axis, level, &x1) && crossAtLevel(V, B, axis, level, &x2)) {
      *c1 = x1;
      *c2 = x2;
      return true;
    }
  }
  const double band = fabs(d) + kBufTol;
  const bool aIn = fabs(coord(A, axis) - coord(P, axis)) <= band;
  const bool bIn = fabs(coord(B, axis) - coord(P, axis)) <= band;
  DPoint x;
  if (aIn && !bIn) {
    if (!crossAtLevel(V, A, axis, coord(B, axis), &x)) return false;
    *c1 = x;
    *c2 = B;
    return true;
  }
  if (!aIn) {
    if (!crossAtLevel(V, B, axis, coord(A, axis), &x)) return false;
    *c1 = A;
    *c2 = x;
    return true;
  }
  return false;
}

/* The foot of P on the offset edge e, or its start (atStart) or end vertex when the foot falls
   at or beyond the edge's ends. */
DPoint footOnOffsetEdge(DPoint P, const EdgeRec *e, bool atStart) {
  double x, y, t;
  const DPoint fallback = atStart ? e->start->pos : e->end->pos;
  if (!projectPtOnEdge(P, e, &x, &y, &t) || t <= kBufTol || t >= 1 - kBufTol) return fallback;
  return {x, y};
}

/* Splits the edge at pt into two, the old edge freed; the new vertex, or nil. */
VertexRec *splitAt(EdgeRec *e, DPoint pt) {
  VertexRec *v = splitEdgeAtPt(pt, e, kVertexCorner);
  if (v) disposeEdge(e);
  return v;
}

int squareOneCorner(const VertexRec *v, VertexRec *w, double din, double dout) {
  const DPoint P = v->pos, V = w->pos;
  const double d = fmax(din, dout);
  const DPoint A = hasDistance(din) ? footOnOffsetEdge(P, w->inEdge, true) : P;
  const DPoint B = hasDistance(dout) ? footOnOffsetEdge(P, w->outEdge, false) : P;
  DPoint h1, h2, v1, v2;
  const bool hCut = squareCut(P, V, A, B, d, 1, &h1, &h2);
  const bool vCut = squareCut(P, V, A, B, d, 0, &v1, &v2);
  if (!hCut && !vCut) return 1;
  DPoint c1, c2, corner = {0, 0};
  bool extra = false;
  if (hCut && vCut) {
    double x, y;
    if (intsctSegSeg(h1, h2, v1, v2, &x, &y)) {
      extra = true;
      corner = {x, y};
      c1 = v1;
      c2 = v2;
      if ((P.x - x) * (P.y - y) > kBufTol) c2 = h2;
      else c1 = h1;
    } else if (fabs(crossAtPts(h1, h2, V)) >= fabs(crossAtPts(v1, v2, V))) {
      c1 = h1;
      c2 = h2;
    } else {
      c1 = v1;
      c2 = v2;
    }
  } else if (hCut) {
    c1 = h1;
    c2 = h2;
  } else {
    c1 = v1;
    c2 = v2;
  }
  const bool nearPrev = distSqDPt(c1, w->prev->pos) < kBufNearSq;
  const bool nearNext = distSqDPt(c2, w->next->pos) < kBufNearSq;
  if (nearPrev && nearNext) {
    w->pos = {(c1.x + c2.x) / 2, (c1.y + c2.y) / 2};
  } else if (nearPrev) {
    w->pos = c2;
  } else if (nearNext) {
    w->pos = c1;
  } else {
    VertexRec *s = splitAt(w->inEdge, c1);
    if (!s) return 0;
    w->pos = c2;
    EdgeRec *ce = s->outEdge;
    ce->flags |= kCornerEdgeMark;
    if (extra) {
      VertexRec *k = splitAt(ce, corner);
      if (!k) return 0;
      k->inEdge->flags |= kCornerEdgeMark;
      k->outEdge->flags |= kCornerEdgeMark;
    }
  }
  return 1;
}

/* While on, the loop removal takes every ring for an outward offset. */
struct OffsetModeScope {
  int32_t savedForce = gForceSeamStep;
  OffsetModeScope() {
    gBufferOffsetMode = 1;
    gForceSeamStep = 1;
  }
  ~OffsetModeScope() {
    gBufferOffsetMode = 0;
    gForceSeamStep = savedForce;
  }
};

}  // namespace

double edgeDistance(const EdgeRec *e) { return e->ringSeamWidth; }

DPoint offsetVertex(const VertexRec *v, double din, double dout) {
  double a1, b1, c1, a2, b2, c2;
  const int in = normLineFromPts(v->prev->pos, v->pos, &a1, &b1, &c1);
  const int out = normLineFromPts(v->pos, v->next->pos, &a2, &b2, &c2);
  /* A line moves to its right (outwards) by d when d is added to its c. */
  if (in && out) {
    double x, y;
    if (intsctLineEqs(a1, b1, c1 + din, a2, b2, c2 + dout, &x, &y)) return {x, y};
    const double d = fabs(din) >= fabs(dout) ? din : dout;
    return {v->pos.x - a1 * d, v->pos.y - b1 * d};
  }
  if (in) return {v->pos.x - a1 * din, v->pos.y - b1 * din};
  if (out) return {v->pos.x - a2 * dout, v->pos.y - b2 * dout};
  return v->pos;
}

void offsetVertices(VertexRec *ring, VertexRec *copy) {
  VertexRec *v = ring, *w = copy;
  do {
    const double din = edgeDistance(v->inEdge), dout = edgeDistance(v->outEdge);
    if (hasDistance(din) || hasDistance(dout)) w->pos = offsetVertex(v, din, dout);
    v = v->next;
    w = w->next;
  } while (v != ring);
}

int classifyCorner(const VertexRec *v) {
  const DPoint u = v->prev->pos, p = v->pos, w = v->next->pos;
  double ain = atan2(p.y - u.y, p.x - u.x), aout = atan2(w.y - p.y, w.x - p.x);
  if (ain < 0) ain += 2 * M_PI;
  if (aout < 0) aout += 2 * M_PI;
  if (fabs(ain - aout) < kBufTol) return 2;
  const double t = aout - ain;
  if ((t <= kBufTol && t >= -M_PI - kBufTol) || t >= M_PI - kBufTol) return 1;
  auto horizontal = [](double a) {
    return fabs(a) < kBufTol || fabs(a - M_PI) < kBufTol || fabs(a - 2 * M_PI) < kBufTol;
  };
  const double at = fabs(t);
  if ((fabs(at - M_PI / 2) < kBufTol || fabs(at - 3 * M_PI / 2) < kBufTol) &&
      (horizontal(ain) || horizontal(aout)))
    return 3;
  return 0;
}

int squareCorners(VertexRec *ring, VertexRec *copy) {
  VertexRec *v = ring, *w = copy;
  do {
    const double din = edgeDistance(v->inEdge), dout = edgeDistance(v->outEdge);
    if ((hasDistance(din) || hasDistance(dout)) && classifyCorner(v) == 0 &&
        !squareOneCorner(v, w, din, dout))
      return 0;
    /* A cut only splits the edge before w, so w's next is still the twin of v's next. */
    v = v->next;
    w = w->next;
  } while (v != ring);
  return 1;
}

VertexRec *edgeBuffer(VertexRec *ring, int square) {
  VertexRec *q = copyBound(ring, ring->owner);
  if (!q) return nullptr;
  offsetVertices(ring, q);
  if (square && !squareCorners(ring, q)) {
    disposeBound(q);
    return nullptr;
  }
  VertexRec *kept = copyBound(q, q->owner);
  if (!kept) {
    disposeBound(q);
    return nullptr;
  }
  if (!markReversedOffsetEdges(ring, q)) q = removeCusp(q);
  if (q) {
    cleanupRing(q, kBufOffsetNearScale, kBufOffsetSpikeScale);
    OffsetModeScope mode;
    q = removeSelfIntersections(ring, q);
  }
  if (q) {
    disposeBound(kept);
    return q;
  }
  SysBeep(1);
  return kept;
}
