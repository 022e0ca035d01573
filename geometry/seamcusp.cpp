/*
 * seamcusp.cpp: cusp and self-intersection removal of offset rings (see seamcusp.h).
 */
#include "geometry/seamcusp.h"

#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/splinetrim.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

constexpr double kNearSq = 0.25;            /* points closer than 0.5 are one */
constexpr double kBandTol = 0.999848;       /* the band of a directed line at a crossing */
constexpr double kRepointSq = 1e-6;

// One flag serves both passes: a mark means a reversed edge to removeCusp and an inward edge at a
// crossing to removeSelfIntersections. Leftover marks from one step are therefore read as findings
// by the next.
bool marked(const EdgeRec *e) { return (e->flags & kEFlagSeamInvalid) != 0; }
void unmark(EdgeRec *e) { e->flags &= (uint16_t)~kEFlagSeamInvalid; }
// An edge typed as a spline but without spline data counts as straight, so code that has tested
// !straight(e) may dereference e->spline.
bool straight(const EdgeRec *e) { return e->curveType != kCurveSpline || e->spline == nullptr; }

/* The points of an edge: its two vertices, or its spline's polyline. */
const DPoint *edgePoints(const EdgeRec *e, DPoint pair[2], long *n) {
  // A polyline of fewer than two points falls back to the chord. The count is thus at least 2,
  // which callers rely on when they read p[1] and p[n - 2].
  if (!straight(e) && e->spline->pts && splinePtCount(e->spline) >= 2) {
    *n = splinePtCount(e->spline);
    // This points into the spline's own storage, not at a copy: use it before anything edits or
    // frees the spline.
    return (const DPoint *)*e->spline->pts;
  }
  pair[0] = e->start->pos;
  pair[1] = e->end->pos;
  *n = 2;
  return pair;
}

/* The crossings of two edges of the offset ring, ordered along a; at most cap. */
long edgeCrossings(const EdgeRec *a, const EdgeRec *b, DPoint *out, long cap) {
  DPoint pa[2], pb[2];
  // Every segment of a is tried against every segment of b. The outer loop runs along a, so hits
  // on its later segments come later in out, and joinEdgesAtCrossing takes the last one.
  long na, nb, found = 0;
  const DPoint *p = edgePoints(a, pa, &na);
  const DPoint *q = edgePoints(b, pb, &nb);
  /* Edges whose extents do not meet cannot cross: most pairs of a ring end here. */
  auto extent = [](const DPoint *pts, long n, DPoint *lo, DPoint *hi) {
    *lo = *hi = pts[0];
    for (long i = 1; i < n; i++) {
      lo->x = fmin(lo->x, pts[i].x);
      lo->y = fmin(lo->y, pts[i].y);
      hi->x = fmax(hi->x, pts[i].x);
      hi->y = fmax(hi->y, pts[i].y);
    }
  };
  DPoint loA, hiA, loB, hiB;
  extent(p, na, &loA, &hiA);
  extent(q, nb, &loB, &hiB);
  // The extents are widened by kGeomTol, so edges that only touch still reach the segment test.
  if (loA.x > hiB.x + kGeomTol || loB.x > hiA.x + kGeomTol || loA.y > hiB.y + kGeomTol ||
      loB.y > hiA.y + kGeomTol)
    return 0;
  for (long i = 0; i + 1 < na && found < cap; i++) {
    for (long j = 0; j + 1 < nb && found < cap; j++) {
      double x, y;
      if (intsctSegmentsCode(p[i], p[i + 1], q[j], q[j + 1], &x, &y) == kIsctNone) continue;
      DPoint h = makeDPt(x, y);
      // A crossing at a joint of a polyline is hit by both segments that share the joint; the
      // second hit is dropped here.
      bool dup = false;
      for (long k = 0; k < found; k++)
        if (distSqDPt(out[k], h) < kGeomTol) dup = true;
      if (!dup) out[found++] = h;
    }
  }
  return found;
}

/* The point 5 units from an end of the edge along its way there: into the edge from its start
   (atStart), back into it from its end, or past its end (beyond). Taken from the edge's points,
   so that it follows the way the edge runs whatever its curve. */
DPoint dirPointAt(const EdgeRec *e, bool atStart, bool beyond) {
  DPoint pair[2];
  long n;
  const DPoint *p = edgePoints(e, pair, &n);
  DPoint end = atStart ? e->start->pos : e->end->pos;
  DPoint from = atStart ? p[0] : p[n - 2], to = atStart ? p[1] : p[n - 1];
  // Coincident points at the end give no direction, so the far point of the pair moves on until
  // the two differ or the polyline is used up.
  for (long i = 1; distSqDPt(from, to) < kGeomTol && i < n - 1; i++) {
    from = atStart ? p[0] : p[n - 2 - i];
    to = atStart ? p[i + 1] : p[n - 1];
  }
  double dx = to.x - from.x, dy = to.y - from.y, len = hypot(dx, dy);
  // An edge without length has no direction; the caller gets the end itself back.
  if (len < kGeomTol) return end;
  // The vector (dx, dy) follows the edge's own direction, so only stepping back from the end needs
  // the minus sign. For an edge from (0, 0) to (10, 0), the end gives (5, 0), or (15, 0) with
  // beyond.
  double step = (atStart || beyond ? kDirStep : -kDirStep) / len;
  return makeDPt(end.x + dx * step, end.y + dy * step);
}

double distSqToEdge(const EdgeRec *e, DPoint pt) {
  DPoint pair[2];
  long n;
  const DPoint *p = edgePoints(e, pair, &n);
  double best = INFINITY;
  for (long i = 0; i + 1 < n; i++) best = fmin(best, distSqPtToSegment(pt, p[i], p[i + 1]));
  return best;
}

/* Moves a vertex of the offset ring and keeps the spline ends on both sides attached. */
void moveRingVertex(VertexRec *v, DPoint to) {
  v->pos = to;
  // The last argument of setSplineEnd picks the end to move: 0 the end of the spline, 1 its start.
  // Without these calls the splines would still stop at the old vertex position.
  if (!straight(v->inEdge)) setSplineEnd(v->inEdge, to, 0);
  if (!straight(v->outEdge)) setSplineEnd(v->outEdge, to, 1);
}

/* a's end vertex to the crossing x of a and b: a keeps its part up to x, b its part from x. */
VertexRec *joinAt(EdgeRec *a, EdgeRec *b, DPoint x) {
  double tx, ty;
  // Both splines are trimmed before the vertex moves. Afterwards a->end lies at x, but b->start is
  // still the old vertex: the ring is closed only when removeCusp connects the returned vertex to
  // b's end.
  if (!straight(a) && !trimSplineToPt(a, x, 0, &tx, &ty)) return nullptr;
  if (!straight(b) && !trimSplineToPt(b, x, 1, &tx, &ty)) return nullptr;
  VertexRec *v = a->end;
  moveRingVertex(v, x);
  if (v->kind == kVertexCurve) makeCornerVertex(v);
  return v;
}

VertexRec *joinEdgesAtCrossing(EdgeRec *a, EdgeRec *b) {
  DPoint pts[kSeamCrossingCap];
  long n = edgeCrossings(a, b, pts, kSeamCrossingCap);
  if (n == 0) return nullptr;
  /* The crossing nearest the end of a closes the smallest part. */
  return joinAt(a, b, pts[n - 1]);
}

long ringEdgeCount(const VertexRec *ring) { return countVertices(ring); }

/* The ring of v with its first vertex w when w is in it, else v. */
VertexRec *ringStart(VertexRec *v, VertexRec *w) { return isNodeInRing(w, v) ? w : v; }

}  // namespace

/* ---------------------------------------------------------------- reversed edges */

int markReversedOffsetEdges(VertexRec *sew, VertexRec *offset) {
  // The rings are walked in step, one sew edge to one offset edge. An offset edge that arrives
  // marked was inserted at a corner and has no sew partner, so it is unmarked and passed over
  // while es waits. The result is 1 when no edge is reversed, 0 otherwise.
  int ok = 1;
  long nOff = ringEdgeCount(offset);
  EdgeRec *first = offset->outEdge, *eo = first, *es = sew->outEdge;
  long steps = 0;
  do {
    while (marked(eo) && steps < nOff) {
      unmark(eo);
      eo = eo->next;
      steps++;
    }
    if (steps >= nOff) break;
    DPoint o0 = eo->start->pos, o1 = eo->end->pos;
    // An offset edge shorter than 0.5 is not judged, as its direction says too little.
    if (distSqDPt(o0, o1) >= kNearSq) {
      // The sign of the dot product tells whether the offset edge still runs with its sew edge: a
      // sew edge (10, 0) against an offset edge (-3, 0) gives -30, so the edge is marked.
      double dot = (es->end->pos.x - es->start->pos.x) * (o1.x - o0.x) +
                   (es->end->pos.y - es->start->pos.y) * (o1.y - o0.y);
      if (dot < 0.0) {
        eo->flags |= kEFlagSeamInvalid;
        ok = 0;
      }
    }
    es = es->next;
    eo = eo->next;
    steps++;
  } while (es != sew->outEdge && steps < nOff);
  // Inserted edges behind the last paired one still carry their incoming marks, which are cleared
  // here. The walk must stop at first, because a mark found there by now is a genuine reversal
  // from the loop above.
  while (eo != first && marked(eo) && steps < 2 * nOff) {
    unmark(eo);
    eo = eo->next;
    steps++;
  }
  return ok;
}

// Both a and b keep their marks. The test against a ends the walk after one round if b is not met.
void clearEdgeMarksBetween(EdgeRec *a, EdgeRec *b) {
  for (EdgeRec *e = a->next; e != b && e != a; e = e->next) unmark(e);
}

void clearRingEdgeMarks(VertexRec *first) {
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    unmark(v->outEdge);
    v = v->next;
  } while (v != first);
}

/* ---------------------------------------------------------------- cusps */

VertexRec *joinLinesAtCrossing(EdgeRec *a, EdgeRec *b) {
  double x, y;
  // Only the end vertices are looked at, so both edges must be straight; joinByCurveTypes sees to
  // that.
  if (intsctSegmentsCode(a->start->pos, a->end->pos, b->start->pos, b->end->pos, &x, &y) == kIsctNone)
    return nullptr;
  return joinAt(a, b, makeDPt(x, y));
}

VertexRec *joinLineSplineAtCrossing(EdgeRec *a, EdgeRec *b) { return joinEdgesAtCrossing(a, b); }
VertexRec *joinSplinesAtCrossing(EdgeRec *a, EdgeRec *b) { return joinEdgesAtCrossing(a, b); }

static VertexRec *joinByCurveTypes(EdgeRec *a, EdgeRec *b) {
  if (straight(a) && straight(b)) return joinLinesAtCrossing(a, b);
  if (straight(a) || straight(b)) return joinLineSplineAtCrossing(a, b);
  return joinSplinesAtCrossing(a, b);
}

// Shoots a ray from v along the extension of its incoming edge (backwards set) or outgoing edge,
// and returns a vertex at the nearest ring edge it meets, splitting that edge if need be. It
// returns nullptr when the turn at v is of the wrong kind or nothing is hit.
VertexRec *extendEdgeToCrossing(VertexRec *v, VertexRec *ring, int backwards) {
  // Normally only a left turn is extended; with a line-offset mode active or kUpkeepNegSeam set,
  // only a turn that is not left.
  bool exception = lineOffsetModeActive() ||
                   (v->owner && ((*v->owner)->upkeep & kUpkeepNegSeam));
  bool left = isLeftTurnAtVertex(v) != 0;
  if (left == exception) return nullptr;
  EdgeRec *e = backwards ? v->inEdge : v->outEdge;
  /* The direction beyond v: along the edge away from its other end. */
  DPoint far;
  if (backwards) {
    far = dirPointAt(e, false, true);
  } else {
    DPoint in = dirPointAt(e, true, false);
    // The point inside the outgoing edge is mirrored through v: with v at (10, 0) and the point at
    // (15, 0), the ray aims at (5, 0).
    far = makeDPt(2 * v->pos.x - in.x, 2 * v->pos.y - in.y);
  }
  double bestT = INFINITY;
  EdgeRec *hitEdge = nullptr;
  DPoint hit{};
  VertexRec *w = ring;
  do {
    EdgeRec *f = w->outEdge;
    // The two edges at v touch the ray at its origin and would hide the real hit.
    if (f != v->inEdge && f != v->outEdge) {
      DPoint pair[2];
      long n;
      const DPoint *p = edgePoints(f, pair, &n);
      for (long i = 0; i + 1 < n; i++) {
        double x, y, t;
        if (intsctRaySegment(v->pos, far, p[i], p[i + 1], &x, &y, &t) == kIsctNone) continue;
        if (t > kGeomTol && t < bestT) {
          bestT = t;
          hitEdge = f;
          hit = makeDPt(x, y);
        }
      }
    }
    w = w->next;
  } while (w != ring);
  if (hitEdge == nullptr) return nullptr;
  // A hit within 0.5 of an existing vertex reuses that vertex instead of splitting off a tiny
  // edge.
  if (isNearDPt(hitEdge->start->pos, hit, kNearSq)) return hitEdge->start;
  if (isNearDPt(hitEdge->end->pos, hit, kNearSq)) return hitEdge->end;
  return addVertexOnEdge(hit, hitEdge, kVertexCorner, kNearSq, 0);
}

/* A joined edge that was a spline becomes straight. */
static void straighten(EdgeRec *e) {
  if (straight(e)) return;
  disposeEdgeCurve(e);
  e->curveType = kCurveLine;
}

/* Set when the last fallback joined across a single edge: the edge that closes the run then
   runs along an extension and must be straight. */
static bool sJoinedAcross;

VertexRec *joinAcrossSingleEdge(EdgeRec *a, EdgeRec **b) {
  // First a is extended past its end. The vertex hit becomes the end of the new *b, so the edge
  // removeCusp draws from a->end to it continues a in a straight line. The new *b is read from m
  // because the split may have freed the edge passed in.
  VertexRec *m = extendEdgeToCrossing(a->end, (*b)->start, 1);
  if (m && m != a->end) {
    *b = m->inEdge;
    sJoinedAcross = true;
    return a->end;
  }
  // Otherwise b is extended back from its start. Stepping *b to its predecessor makes b's start
  // the end of the closing edge, so b itself survives the cut.
  m = extendEdgeToCrossing((*b)->start, a->end, 0);
  if (m && m != (*b)->start) {
    *b = (*b)->prev;
    unmark(*b);
    sJoinedAcross = true;
    return m;
  }
  return nullptr;
}

VertexRec *joinAroundCusp(EdgeRec *a, EdgeRec **b) {
  EdgeRec *firstRun = a->next, *lastRun = (*b)->prev;
  if (firstRun == lastRun) return joinAcrossSingleEdge(a, b);
  // With two or more edges in the run, one outer run edge can be kept: either a is cut with the
  // last run edge, or the first run edge with b. The kept edge's mark goes, and *b is set so that
  // the cut in removeCusp ends at the right vertex.
  VertexRec *x = joinByCurveTypes(a, lastRun);
  if (x == nullptr) {
    x = joinByCurveTypes(firstRun, *b);
    if (x == nullptr) return nullptr;
    /* b starts where the first run edge now ends; the run edges before it go. */
    moveRingVertex((*b)->start, firstRun->end->pos);
    *b = (*b)->prev;
    unmark(*b);
    return a->end;
  }
  *b = lastRun;
  unmark(*b);
  return x;
}

// Takes each run of marked edges, finds the closest pair of unmarked edges around it that cross,
// joins them there and cuts out what lies between. The ring belongs to this function while it
// runs: on nullptr it has been disposed of, otherwise the caller must go on with the returned
// first vertex, which may have changed.
VertexRec *removeCusp(VertexRec *ring) {
  EdgeRec *cur = ring->outEdge;
  for (;;) {
    // Each round can remove or split edges, so the count that bounds the searches is taken afresh.
    long n = ringEdgeCount(ring);
    /* The next run. */
    EdgeRec *first = cur;
    long k = 0;
    // The walk may resume inside a run; backing up to its first edge keeps the run whole.
    if (marked(first)) {
      while (marked(first->prev) && k < n) {
        first = first->prev;
        k++;
      }
      if (k >= n) {
        disposeBound(ring);
        return nullptr;
      }
    } else {
      while (!marked(first) && k < n) {
        first = first->next;
        k++;
      }
      if (k >= n) return ring;
    }
    EdgeRec *last = first;
    k = 0;
    while (marked(last->next) && k < n) {
      last = last->next;
      k++;
    }
    if (k >= n) {
      disposeBound(ring);
      return nullptr;
    }
    // A run that reaches the ring's last edge completes the round, so the function returns once it
    // has been dealt with.
    bool endsRing = last == ring->inEdge;
    EdgeRec *a0 = first->prev, *b0 = last->next;
    /* One valid edge left. */
    if (a0 == b0) {
      internalMessageC("removeCusp: One valid edge");
      disposeBound(ring);
      return nullptr;
    }
    /* Pairs in order of their distance from the run. */
    EdgeRec *a = a0, *b = b0, *diagStart = a0;
    VertexRec *x = nullptr;
    // The pairs are tried by diagonals of growing total distance. With a1, a2 before a0 and b1, b2
    // behind b0 the order is a0 b0, a1 b0, a0 b1, a2 b0, a1 b1, a0 b2. The first crossing thus
    // removes few edges.
    for (long guard = 0; guard < n * n + 4; guard++) {
      // The search does not reach across another run: meeting a marked edge on either side ends
      // it.
      if (marked(a) || marked(b) || a == b) break;
      // When a directly follows b, the two share a vertex, which would pass for a crossing.
      if (a != b->next) x = joinByCurveTypes(a, b);
      if (x) break;
      if (a == a0) {
        diagStart = diagStart->prev;
        a = diagStart;
        b = b0;
      } else {
        a = a->next;
        b = b->next;
      }
      if (a == b || a->next == b) break;
    }
    /* The fallbacks. */
    sJoinedAcross = false;
    if (x == nullptr) {
      a = a0;
      b = b0;
      x = joinAroundCusp(a, &b);
      if (x == nullptr) {
        // A run that no method could close stays in the ring. Its marks must go, or the next
        // search would find the same run again.
        clearEdgeMarksBetween(a0, b0);
        cur = b0;
        if (endsRing) return ring;
        continue;
      }
    }
    /* Cut out everything between x and b's end. */
    if (x == b->start) x = x->prev;
    VertexRec *bEnd = b->end;
    if (x != bEnd && x->next != bEnd) {
      bool firstGoes = false;
      // If the ring's first vertex is among those cut out, x takes over as the first vertex;
      // otherwise the caller would hold a vertex that is no longer in the ring.
      for (VertexRec *w = x->next; w != bEnd; w = w->next)
        if (w == ring) firstGoes = true;
      if (!connectVerticesKeepCurve(x, bEnd)) {
        gMemFailed = 1;
        disposeBound(ring);
        return nullptr;
      }
      // The closing edge may take over the flags and curve of an old one. A mark left on it would
      // start another run, and a kept spline must be attached to x again.
      unmark(x->outEdge);
      if (sJoinedAcross) straighten(x->outEdge);
      else if (!straight(x->outEdge)) setSplineEnd(x->outEdge, x->pos, 1);
      if (firstGoes) ring = x;
    }
    // A join within 0.5 of the previous vertex is merged with it, but not in a ring of three,
    // which would lose its area. The neighbour is noted first, since the walk continues from it.
    if (distSqDPt(x->pos, x->prev->pos) < kNearSq && countVertices(ring) > 3) {
      int changed = 0;
      VertexRec *keep = x->prev;
      ring = mergeVertexIntoNeighbour(ring, x, 1, &changed);
      x = keep;
    }
    cur = x->outEdge;
    if (endsRing) return ring;
  }
}

/* ---------------------------------------------------------------- self-intersections */

int findEdgeCrossings(EdgeRec *e, EdgeRec *from, EdgeRec *to, SeamCrossing *table, long cap,
                      long *count) {
  // Appends the crossings of e with the edges from up to and including to. The count carries on
  // from earlier calls, and a full table ends the search without an error; 0 means only that
  // memory ran out.
  DPoint *pts = (DPoint *)NewPtr((Size)((long)kSeamCrossingCap * (long)sizeof(DPoint)));
  if (allocFailed(pts)) return 0;
  for (EdgeRec *f = from;; f = f->next) {
    long n = edgeCrossings(e, f, pts, kSeamCrossingCap);
    for (long i = 0; i < n && *count < cap; i++) {
      SeamCrossing rec{};
      rec.e1 = e;
      rec.e2 = f;
      rec.pt = pts[i];
      // Hits within 0.5 of a vertex are snapped to it. The codes end1 and end2 say where on its
      // edge the crossing lies: 0 inside, 1 at the start, 2 at the end. The ends of e are tested
      // before those of f.
      if (distSqDPt(pts[i], e->start->pos) < kNearSq) {
        rec.end1 = 1;
        rec.pt = e->start->pos;
      } else if (distSqDPt(pts[i], e->end->pos) < kNearSq) {
        rec.end1 = 2;
        rec.pt = e->end->pos;
      } else if (distSqDPt(pts[i], f->start->pos) < kNearSq) {
        rec.end2 = 1;
        rec.pt = f->start->pos;
      } else if (distSqDPt(pts[i], f->end->pos) < kNearSq) {
        rec.end2 = 2;
        rec.pt = f->end->pos;
      }
      /* Neighbours meet at their shared vertex: that is no crossing. */
      if ((f == e->next && rec.end1 == 2) || (f == e->prev && rec.end1 == 1)) continue;
      if (rec.end1 == 0 && rec.end2 == 0 &&
          ((f == e->next && distSqDPt(rec.pt, e->end->pos) < kNearSq) ||
           (f == e->prev && distSqDPt(rec.pt, e->start->pos) < kNearSq)))
        continue;
      bool merged = false;
      for (long j = 0; j < *count && !merged; j++) {
        SeamCrossing &o = table[j];
        if (distSqDPt(o.pt, rec.pt) >= kNearSq) continue;
        // A crossing at a vertex is met twice, by the edge before the vertex and by the one behind
        // it. The second find is folded into the first record, whose edge ends at that vertex,
        // hence the code 2.
        if ((o.e1 == e && o.e2 == f->prev) || (o.e1 == e && o.e2 == f)) {
          if (o.e2 == f->prev) o.end2 = 2;
          merged = true;
        } else if (o.e2 == f && o.e1 == e->prev) {
          o.end1 = 2;
          merged = true;
        }
      }
      if (!merged) table[(*count)++] = rec;
    }
    if (*count >= cap || f == to) break;
  }
  DisposePtr((Ptr)pts);
  return 1;
}

// Gives one side of record i its vertex, by reusing an end of the edge or by splitting it. Records
// must be handled in ascending order, since only those behind i are repointed, and count may not
// exceed kSeamCrossingCap, the size of the two arrays.
void placeCrossingVertex(SeamCrossing *table, long i, long count, int side) {
  SeamCrossing &r = table[i];
  EdgeRec *edge = side == 1 ? r.e1 : r.e2;
  int32_t *end = side == 1 ? &r.end1 : &r.end2;
  VertexRec **out = side == 1 ? &r.v1 : &r.v2;
  if (edge == nullptr) return;
  /* Later records that name the edge are repointed once it is split. */
  bool cleared1[kSeamCrossingCap] = {}, cleared2[kSeamCrossingCap] = {};
  for (long j = i + 1; j < count; j++) {
    if (table[j].e1 == edge) {
      table[j].e1 = nullptr;
      cleared1[j] = true;
    }
    if (table[j].e2 == edge) {
      table[j].e2 = nullptr;
      cleared2[j] = true;
    }
  }
  if (side == 1 && r.e2 == edge) {
    r.e2 = nullptr;
  }
  edge->flags &= (uint16_t)~kEFlagSplitLine;
  // Read before the split, because the edge is gone afterwards; both halves inherit the bit.
  bool selected = (edge->flags & 0x0001) != 0;
  VertexRec *s = edge->start, *e = edge->end;
  VertexRec *v;
  if (*end == 1) v = s;
  else if (*end == 2) v = e;
  else {
    v = addVertexOnEdge(r.pt, edge, kVertexCorner, kNearSq, 0);
    if (v == nullptr) {
      gMemFailed = 1;
      // When the split fails, the nearer end stands in, so the record still gets a vertex while
      // gMemFailed reports the failure.
      v = distSqDPt(s->pos, r.pt) <= distSqDPt(e->pos, r.pt) ? s : e;
    }
  }
  bool split = v != s && v != e;  /* the split freed the edge */
  if (selected) {
    v->inEdge->flags |= 0x0001;
    v->outEdge->flags |= 0x0001;
  }
  if (v == s) *end = 1;
  else if (v == e) *end = 2;
  *out = v;
  if (side == 1 && r.e2 == nullptr) r.e2 = split ? nullptr : edge;
  // A reference goes to the half nearer to its own crossing. If an edge from (0, 0) to (10, 0) is
  // split at (4, 0), a later crossing at (7, 0) is 3 away from the first half and on the second,
  // so it gets v->outEdge.
  auto repoint = [&](EdgeRec **ref, DPoint pt) {
    if (!split) {
      *ref = edge;
      return;
    }
    *ref = distSqToEdge(v->inEdge, pt) <= distSqToEdge(v->outEdge, pt) ? v->inEdge : v->outEdge;
  };
  for (long j = i + 1; j < count; j++) {
    if (cleared1[j]) repoint(&table[j].e1, table[j].pt);
    if (cleared2[j]) repoint(&table[j].e2, table[j].pt);
  }
  if (side == 1 && r.e2 == nullptr) repoint(&r.e2, r.pt);
}

bool isDirInsideAngle(DPoint pt, DPoint start, DPoint end, double tol, int orientation) {
  // A point in the tolerance band of the line counts as outside for either orientation, so an edge
  // running along the other one is not marked.
  if (ptOnLineTol(start, end, pt, tol)) return false;
  bool left = ptLeftOfLine(start, end, pt) != 0;
  return orientation ? left : !left;
}

void markInwardEdgesAtCrossing(SeamCrossing *table, long i, long count, int orientation, int side) {
  (void)count;
  SeamCrossing &r = table[i];
  VertexRec *u = side == 1 ? r.v1 : r.v2, *w = side == 1 ? r.v2 : r.v1;
  if (u == nullptr || w == nullptr) return;
  // Directions are taken 5 units from the vertex along each edge, so a curved edge is judged by
  // how it leaves the crossing and not by where it ends.
  DPoint c = dirPointAt(w->outEdge, true, false), d = dirPointAt(w->inEdge, false, false);
  DPoint f = dirPointAt(u->outEdge, true, false), g = dirPointAt(u->inEdge, false, false);
  DPoint o = w->pos;
  auto inside = [&](DPoint p) {
    return isDirInsideAngle(p, o, c, kBandTol, orientation) &&
           isDirInsideAngle(p, o, d, kBandTol, orientation);
  };
  if (inside(f)) u->outEdge->flags |= kEFlagSeamInvalid;
  if (inside(g)) u->inEdge->flags |= kEFlagSeamInvalid;
}

// Swaps the outgoing edges of u and v. A ring u, A, v, B becomes the two rings u, B and v, A.
// Applied to vertices of two different rings, the same swap would join them.
void splitRingAtCrossing(VertexRec *u, VertexRec *v, int32_t code) {
  // Both vertices must share one position, since each takes over the other's outgoing edge. Code 0
  // means u was placed inside an edge and may move; otherwise v moves to u.
  if (distSqDPt(u->pos, v->pos) >= kGeomTol) {
    if (code == 0) moveRingVertex(u, v->pos);
    else moveRingVertex(v, u->pos);
  }
  VertexRec *un = u->next, *vn = v->next;
  EdgeRec *ue = u->outEdge, *ve = v->outEdge;
  u->next = vn;
  vn->prev = u;
  u->outEdge = ve;
  ve->start = u;
  ve->prev = u->inEdge;
  u->inEdge->next = ve;
  v->next = un;
  un->prev = v;
  v->outEdge = ue;
  ue->start = v;
  ue->prev = v->inEdge;
  v->inEdge->next = ue;
}

static int appendLoop(SeamLoopList *loops, VertexRec *ring) {
  if (loops->count == loops->capacity) {
    long cap = loops->capacity ? 2 * loops->capacity : (long)kSeamCrossingCap;
    VertexRec **grown = (VertexRec **)NewPtr((Size)cap * (Size)sizeof(VertexRec *));
    // The old array is released only after the new one exists, so on failure the list is
    // unchanged.
    if (allocFailed(grown)) return 0;
    if (loops->count) memcpy(grown, loops->loops, (size_t)loops->count * sizeof(VertexRec *));
    DisposePtr((Ptr)loops->loops);
    loops->loops = grown;
    loops->capacity = cap;
  }
  loops->loops[loops->count++] = ring;
  return 1;
}

// Splits the ring at the first usable crossing and then treats both parts the same way; a ring
// without such a crossing goes into the list as a finished loop.
int splitRingIntoLoops(VertexRec *ring, SeamCrossing *table, long count, SeamLoopList *loops) {
  long i = 0;
  for (; i < count; i++) {
    SeamCrossing &r = table[i];
    if (r.done || r.used || r.v1 == nullptr || r.v2 == nullptr) continue;
    // Both vertices must lie in this ring: once earlier splits have put them in different loops, a
    // swap would merge those loops again.
    if (isNodeInRing(r.v1, ring) && isNodeInRing(r.v2, ring)) break;
  }
  if (i == count) return appendLoop(loops, ring);
  splitRingAtCrossing(table[i].v1, table[i].v2, table[i].end1);
  table[i].used = 1;
  VertexRec *a = table[i].v1, *b = table[i].v2;
  if (!splitRingIntoLoops(a, table, count, loops)) {
    // The untreated half is listed too, so that the caller can dispose of it with the others.
    if (!isNodeInRing(b, a)) appendLoop(loops, b);
    return 0;
  }
  if (isNodeInRing(b, a)) return 1;
  return splitRingIntoLoops(b, table, count, loops);
}

bool isKeepableLoop(VertexRec *loop, double *area, int strict) {
  *area = 0.0;
  long n = countVertices(loop);
  // With strict set the marks are ignored and only the vertex count and the sign of the area
  // decide.
  if (!strict) {
    VertexRec *v = loop;
    do {
      if (marked(v->outEdge)) return false;
      v = v->next;
    } while (v != loop);
  }
  if (n < 3) return false;
  *area = ringDoubleArea(loop);
  return *area >= 0.0;
}

VertexRec *pickOuterLoop(VertexRec *ring, SeamLoopList *loops, int strict) {
  if (loops->count == 1) return loops->loops[0];
  long best = -1;
  double bestArea = 0.0;
  for (long i = 0; i < loops->count; i++) {
    double area;
    if (!isKeepableLoop(loops->loops[i], &area, strict)) continue;
    // The test for best < 0 lets a first loop of zero area in, which isKeepableLoop accepts.
    if (best < 0 || area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  if (best < 0) {
    // If the marks ruled out every loop, a second try ignores them. Should that find nothing
    // either, all loops are disposed of and the result is nullptr.
    if (!strict) return pickOuterLoop(ring, loops, 1);
    for (long i = 0; i < loops->count; i++) disposeBound(loops->loops[i]);
    loops->count = 0;
    return nullptr;
  }
  VertexRec *win = loops->loops[best];
  for (long i = 0; i < loops->count; i++)
    if (i != best) disposeBound(loops->loops[i]);
  loops->count = 0;
  // A winner chosen in spite of its marks must not carry them on.
  if (strict) clearRingEdgeMarks(win);
  return ringStart(win, ring);
}

// Collects the crossings of the ring, puts a vertex on both edges at each, splits the ring into
// loops there and keeps one. The ring is consumed: the caller continues with the result, or with
// nothing on nullptr.
VertexRec *removeSelfIntersections(VertexRec *sew, VertexRec *ring) {
  long n = countVertices(ring);
  // Rings of fewer than four vertices are not searched for crossings, only rejected when two
  // vertices lie within 0.5 of each other or there are fewer than three.
  if (n < 4) {
    bool degenerate = distSqDPt(ring->pos, ring->next->pos) < kNearSq ||
                      (n == 3 && (distSqDPt(ring->pos, ring->prev->pos) < kNearSq ||
                                  distSqDPt(ring->next->pos, ring->prev->pos) < kNearSq));
    if (degenerate || n < 3) {
      disposeBound(ring);
      return nullptr;
    }
    return ring;
  }
  int orientation = patSeamSideFlag(sew);
  SeamCrossing *table =
      (SeamCrossing *)NewPtrClear((Size)((long)kSeamCrossingCap * (long)sizeof(SeamCrossing)));
  if (allocFailed(table)) {
    disposeBound(ring);
    return nullptr;
  }
  long count = 0;
  EdgeRec *e0 = ring->outEdge, *last = ring->inEdge;
  bool ok = true;
  // Each edge is tested only against later ones, so a pair comes up once. Straight neighbours are
  // left out, as they meet only at their vertex. For four straight edges e0 to e3 this leaves e0
  // with e2 and e1 with e3.
  for (EdgeRec *e = e0; e != last && ok && count < kSeamCrossingCap; e = e->next) {
    if (e->next == last && straight(e) && straight(last)) break;
    EdgeRec *from = e->next;
    if (straight(e) && straight(from)) from = from->next;
    EdgeRec *to = last;
    if (e == e0 && straight(e0) && straight(last)) to = last->prev;
    if (from == e0) continue;
    /* The stretch must not run past its end. */
    bool valid = false;
    // Leaving out neighbours can put from behind to. findEdgeCrossings would then walk on round
    // the ring, so such a stretch is skipped.
    for (EdgeRec *f = e->next;; f = f->next) {
      if (f == from) valid = true;
      if (f == to || f == e) break;
    }
    if (!valid) continue;
    ok = findEdgeCrossings(e, from, to, table, kSeamCrossingCap, &count) != 0;
  }
  if (!ok) {
    DisposePtr((Ptr)table);
    disposeBound(ring);
    return nullptr;
  }
  for (long i = 0; i < count; i++) {
    placeCrossingVertex(table, i, count, 1);
    placeCrossingVertex(table, i, count, 2);
    SeamCrossing &r = table[i];
    // Splitting between adjacent vertices would cut off a loop of a single vertex, so these
    // records are settled here.
    if (r.v1 == nullptr || r.v2 == nullptr || r.v1 == r.v2 || r.v1->next == r.v2 ||
        r.v2->next == r.v1)
      r.done = 1;
  }
  long notDone = 0;
  for (long i = 0; i < count; i++) {
    SeamCrossing &r = table[i];
    if (r.done) continue;
    markInwardEdgesAtCrossing(table, i, count, orientation, 1);
    markInwardEdgesAtCrossing(table, i, count, orientation, 2);
    if ((marked(r.v1->inEdge) && !marked(r.v2->inEdge)) ||
        (marked(r.v2->outEdge) && !marked(r.v1->outEdge))) {
      VertexRec *t = r.v1;
      r.v1 = r.v2;
      r.v2 = t;
      // The end codes change places with the vertices, because splitRingAtCrossing uses end1 to
      // decide which of the two may move.
      int32_t c = r.end1;
      r.end1 = r.end2;
      r.end2 = c;
    }
    if (!marked(r.v1->inEdge) && !marked(r.v1->outEdge) && marked(r.v2->outEdge)) r.done = 1;
    else notDone++;
  }
  if (notDone > 0) {
    SeamLoopList loops{};
    VertexRec *first = ring;
    if (!splitRingIntoLoops(ring, table, count, &loops)) {
      for (long i = 0; i < loops.count; i++) disposeBound(loops.loops[i]);
      DisposePtr((Ptr)loops.loops);
      DisposePtr((Ptr)table);
      return nullptr;
    }
    /* The loop with the largest positive area is the cut line. The inward marks are not
       allowed to veto it: where two offsets cross almost tangentially (a spline's end
       beside a straight edge of another width) they can fall on the outer loop, and a
       sliver would win. */
    ring = loops.count ? pickOuterLoop(first, &loops, 1) : first;
    // Only the array of pointers is released: the loops themselves have been disposed of or
    // returned by pickOuterLoop.
    DisposePtr((Ptr)loops.loops);
  }
  DisposePtr((Ptr)table);
  return ring;
}
