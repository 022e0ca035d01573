/*
 * notches.cpp: notch shapes and notch cuts (see notches.h).
 */
#include "patmodel/notches.h"

#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/polyline.h"
#include "geometry/ringedit.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/geommove.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/ringcopy.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

namespace {

/* A direction point closer than this (squared, model units) to its vertex gives no notch. */
constexpr double kNotchMinDepthSq = 0.05;

// Read from the current document, not from the notch's own pattern, so the same vertex can give
// another width once gCurPatDoc changes.
double defaultNotchWidth() {
  return gCurPatDoc && (*gCurPatDoc)->plotConfig ? (*(*gCurPatDoc)->plotConfig)->markSize
                                                 : kDefNotchWidth;
}

int32_t defaultNotchStyle() {
  return gCurPatDoc && (*gCurPatDoc)->plotConfig ? (*(*gCurPatDoc)->plotConfig)->choiceA
                                                 : kDefNotchStyle;
}

// The style is not looked at: a curve vertex with a direction point counts even when its curveKind
// is the default or slit.
bool isNotch(const VertexRec *v) { return v->kind == kVertexCurve && v->dirPoint; }

}  // namespace

// Only V and box notches carry a width of their own: a curveParam of 6 gives 3. Slit and default
// notches use the document's width whatever their curveParam holds.
double notchHalfWidth(const VertexRec *v) {
  if (v->curveKind == kNotchV || v->curveKind == kNotchBox) return v->curveParam / 2;
  return defaultNotchWidth() / 2;
}

// The result is the number of points set: 0 for no notch, 2 for a slit, 3 for a V, 4 for a box.
// Points beyond that count must not be read, and half is not written by the earliest returns.
int notchShape(const VertexRec *v, DPoint *p1, DPoint *p2, DPoint *p3, DPoint *p4, double *half,
               int useDefault, int outward) {
  int32_t s = v->curveKind;
  if (s == kNotchDefault && !useDefault && !outward) return 0;
  if (!v->dirPoint) return 0;
  int32_t d = defaultNotchStyle();
  // The limit is squared: a depth of 0.2 gives 0.04 and is refused, 0.25 gives 0.0625 and passes.
  if (distSqDPt(*v->dirPoint, v->pos) < kNotchMinDepthSq) return 0;
  *half = notchHalfWidth(v);
  // An outward slit is widened into a shape with area: V, or box when the document's style is box.
  // A default notch whose document style is none of the three stays default and ends in the
  // two-point fallback of notchGeometry.
  if (s == kNotchDefault) {
    if (d == kNotchSlit) s = outward ? kNotchV : kNotchSlit;
    else if (d == kNotchV || d == kNotchBox) s = d;
  } else if (s == kNotchSlit && outward && d >= kNotchSlit && d <= kNotchBox) {
    s = d == kNotchBox ? kNotchBox : kNotchV;
  }
  if (s == kNotchSlit) {
    *p1 = v->pos;
    *p2 = *v->dirPoint;
    return 2;
  }
  VertexRec *w = const_cast<VertexRec *>(v);  /* the walk only reads the ring */
  DPoint q1, q2;
  // Temporaries keep p1 and p2 untouched when only one side can be found.
  if (!ptAtDistFromVertex(w, *half, 0, &q1) || !ptAtDistFromVertex(w, *half, 1, &q2)) return 0;
  *p1 = q1;
  *p2 = q2;
  return notchGeometry(v->pos, *v->dirPoint, s, p1, p2, p3, p4);
}

// p1 and p2 are inputs as well: on entry they hold the two side points on the outline. The results
// run in ring order, side, tip or bottom corners, other side.
int notchGeometry(DPoint pos, DPoint dir, int32_t style, DPoint *p1, DPoint *p2, DPoint *p3,
                  DPoint *p4) {
  if (style == kNotchV) {
    *p3 = *p2;
    *p2 = dir;
    return 3;
  }
  // The sides are projected onto the line through dir at right angles to the notch's axis. With
  // pos (0,0), dir (0,4) and sides (-2,0) and (2,0), the points become (-2,0), (-2,4), (2,4),
  // (2,0).
  if (style == kNotchBox) {
    double a, b, c, la, lb, lc, x1, y1, x2, y2;
    if (normLineFromPts(pos, dir, &a, &b, &c)) {
      lineEqFromPtDir(dir, a, b, &la, &lb, &lc);
      if (footOnLineEq(*p1, la, lb, lc, &x1, &y1) && footOnLineEq(*p2, la, lb, lc, &x2, &y2)) {
        *p4 = *p2;
        *p2 = makeDPt(x1, y1);
        *p3 = makeDPt(x2, y2);
        return 4;
      }
    }
  }
  *p1 = pos;
  *p2 = dir;
  // Also reached by a box whose axis or projections cannot be computed; the side points are then
  // overwritten by a plain slit.
  return 2;
}

namespace {

/* The outline a notch lies on: its own ring, which for a size's graded copy of the outline is
   that size's outline, not the pattern's base one; the pattern's outline for a point of its
   inner points ring, which has no inside. */
const VertexRec *notchOutline(const VertexRec *v, PatRec **pat) {
  const VertexRec *w = v;
  do {
    if (w == (*pat)->innerPoints) return (*pat)->outline;
    w = w->next;
  } while (w && w != v);
  // A null w means the chain ended without closing, which is treated like the inner points: the
  // pattern's outline is used.
  return w ? v : (*pat)->outline;
}

}  // namespace

int notchPointsOutward(const VertexRec *v) {
  if (!v || !isNotch(v) || !v->owner) return 0;
  PatRec **pat = v->owner;
  if (((*pat)->status & kStatusHidden) || ((*pat)->attrs & kAttrOpen) || !(*pat)->outline)
    return 0;
  long n = 0;
  Handle h = NewHandle(0);
  if (allocFailed(h)) return 0;
  int out = 0;
  // The handle is dereferenced only after the points are in, because growing it can move its
  // block. Fewer than three points enclose nothing, so the notch then counts as not outward.
  if (boundToCurvePts(notchOutline(v, pat), &n, h) && n > 2)
    out = ptInPolygonTol(*v->dirPoint, (const DPoint *)*h, n, kGeomTol) == kPolyOutside;
  DisposeHandle(h);
  return out;
}

// Each notch tested flattens its outline anew, so the cost grows with notches times outline
// points.
int ringHasOutwardNotch(const VertexRec *ring) {
  if (!ring) return 0;
  const VertexRec *v = ring;
  do {
    if (notchPointsOutward(v)) return 1;
    v = v->next;
  } while (v != ring);
  return 0;
}

// Here the ring itself is the polygon, flattened once and not rebuilt after a turn. A ring without
// an owner is accepted, and a turned notch is not tested again.
int turnRingNotchesInward(VertexRec *ring) {
  if (!ring || (ring->owner && ((*ring->owner)->attrs & kAttrOpen))) return 0;
  long n = 0;
  Handle h = NewHandle(0);
  if (allocFailed(h)) return 0;
  int changed = 0;
  if (boundToCurvePts(ring, &n, h) && n > 2) {
    const DPoint *pts = (const DPoint *)*h;
    VertexRec *v = ring;
    do {
      if (isNotch(v) && v->dirPoint && ptInPolygonTol(*v->dirPoint, pts, n, kGeomTol) == kPolyOutside) {
        turnNotchDirection(v);
        changed = 1;
      }
      v = v->next;
    } while (v != ring);
  }
  DisposeHandle(h);
  return changed;
}

// Only a notch's own style counts; a default notch is not reported even when the document's style
// is V or box.
int ringHasStyledNotch(const VertexRec *ring) {
  if (!ring) return 0;
  const VertexRec *v = ring;
  do {
    if (v->kind == kVertexCurve && (v->curveKind == kNotchV || v->curveKind == kNotchBox))
      return 1;
    v = v->next;
  } while (v != ring);
  return 0;
}

namespace {

/* A corner at half the width before (forward clear) or after v, with v's grade rules. */
VertexRec *notchSide(VertexRec *v, double half, int forward) {
  VertexRec *r = splitBoundAtDist(v, kVertexCorner, makeDPt(0, 0), half, forward, 0, 0, 0.5);
  // A side vertex that already has a current rule keeps it. A failed copy only raises gMemFailed,
  // and the vertex is still returned.
  if (r && r != v && !r->gRule && !copyVertexGradeRules(v, r)) gMemFailed = 1;
  return r;
}

/* Makes the edge between neighbours from and to straight, or joins them with a straight edge
   when vertices lie between. */
void straightenBetween(VertexRec *from, VertexRec *to) {
  if (from->next == to) {
    EdgeRec *e = from->outEdge;
    disposeSplineGRules(e);
    disposeEdgeCurve(e);
    e->curveType = kCurveLine;
  } else {
    connectVertices(from, to);
  }
}

void moveTo(VertexRec *v, DPoint p) { moveVertex(v, p.x - v->pos.x, p.y - v->pos.y); }

}  // namespace

// The given ring is left unchanged. The result is that same ring with done 0 when there is nothing
// to do, null with done 0 when copying fails, or a new ring with done 1, even if no notch in it
// was cut. The caller must check done before disposing of anything.
VertexRec *cutNotchesIntoRing(VertexRec *ring, int onlyOutward, int *done) {
  *done = 0;
  if (!ring) return ring;
  if (onlyOutward && !ringHasOutwardNotch(ring)) return ring;
  /* Not copyBoundToPat: the pattern's darts and reference point must stay on its own ring. */
  VertexRec *copy = copyBoundWithRules(ring, ring->owner);
  if (!copy) return nullptr;
  // The marks end the loop below, so one carried over from the source ring would stop it early.
  unmarkRunVertices(copy, copy->prev);
  VertexRec *v = copy;
  while (!(v->flags & kVFlagRunMark)) {
    v->flags |= kVFlagRunMark;
    VertexRec *next = v->next;
    if (!isNotch(v)) {
      v = next;
      continue;
    }
    int outward = notchPointsOutward(v);
    DPoint p1, p2, p3, p4;
    double half = 0;
    // Two-point slits are left as notch vertices; only shapes with three or four points are cut.
    int n = (onlyOutward && !outward) ? 0 : notchShape(v, &p1, &p2, &p3, &p4, &half, 1, outward);
    if (n != 3 && n != 4) {
      v = next;
      continue;
    }
    VertexRec *a = notchSide(v, half, 0);
    VertexRec *b = notchSide(v, half, 1);
    if (!a || !b) {
      // The side that did succeed stays in the ring as an extra corner, and its run is marked so
      // the walk does not treat it again.
      if (a) markRunVertices(a, v);
      if (b) markRunVertices(v, b);
      v = b ? b->next : v->next;
      continue;
    }
    straightenBetween(a, v);
    straightenBetween(v, b);
    // Saved first, since v stops being a curve vertex on the next line and its direction point can
    // no longer be relied on.
    DPoint dir = *v->dirPoint;
    makeCornerVertex(v);
    if (n == 4) {
      // A box needs one vertex more than a, v and b provide. The edge from v to b is split at its
      // middle just to obtain c; v and c then move to the two bottom corners, giving the order a,
      // v, c, b.
      DPoint mid = makeDPt((v->pos.x + b->pos.x) / 2, (v->pos.y + b->pos.y) / 2);
      EdgeRec *old = v->outEdge;
      VertexRec *c = splitEdgeAtPt(mid, old, kVertexCorner);
      if (c) {
        disposeEdge(old);
        if (!copyVertexGradeRules(v, c)) gMemFailed = 1;
        moveTo(v, p2);
        moveTo(c, p3);
      } else {
        // Without the extra vertex the box falls back to a V with its tip at the direction point.
        moveTo(v, dir);
      }
    } else {
      moveTo(v, dir);
    }
    markRunVertices(a, b);
    v = b->next;
  }
  *done = 1;
  return copy;
}

// Vertices carrying the run mark on entry are skipped, so a caller can exempt notches that way.
// The marks are cleared at the end, but not on the early returns.
int turnDirPointsInward(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  if (!first) return 0;
  if (!(*pat)->region && !makePatRgn(pat)) return 0;
  auto inRegion = [&](const VertexRec *v) {
    Point pt;
    dPtToPt(*v->dirPoint, &pt);
    return PtInRgn(pt, (*pat)->region);
  };
  int changed = 0;
  VertexRec *v = first;
  do {
    if (isNotch(v) && !(v->flags & kVFlagRunMark) && !inRegion(v)) {
      turnNotchDirection(v);
      // Turning may not help on a narrow or strongly curved part, so a point still outside gets
      // the default direction.
      if (!inRegion(v)) setDefaultNotchDir(v, v->inEdge);
      changed = 1;
    }
    v = v->next;
  } while (v != first);
  unmarkRunVertices(first, first->prev);
  return changed;
}
