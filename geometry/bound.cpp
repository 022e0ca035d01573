/*
 * bound.cpp: making, copying, measuring and freeing whole boundary rings.
 *
 * Construction that fails part-way frees what it made, so that a failed build leaves no
 * records behind: an outline is built from file and import data of any size, and every
 * failure is retried or reported by the caller with nothing to clean up.
 *
 * Leaves single vertices and edges to vertex.cpp and edge.cpp, the ring checks to
 * boundcheck.cpp.
 */
#include "geometry/bound.h"

#include "geometry/boundcheck.h"
#include "geometry/pointinfo.h"
#include "geometry/spline.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* Frees a chain made by makeBoundFromPts before it was closed: vertices linked through next
   up to a nil next, each with the edge that leaves it (nil when that edge failed). */
static void disposeOpenChain(VertexRec *first) {
  while (first != nullptr) {
    VertexRec *next = first->next;
    disposeEdge(first->outEdge);
    disposeVertex(first);
    first = next;
  }
}

/* A ring being made one vertex at a time: the vertices so far, linked through next (the last
   one's next nil) with their edges, and the edge leaving the last one, whose end is not known
   yet. */
struct OpenChain {
  VertexRec *head = nullptr, *last = nullptr;
  EdgeRec *pending = nullptr;
};

/* Adds v, with out as the edge that leaves it, at the end of the chain. */
static void appendToChain(OpenChain *c, VertexRec *v, EdgeRec *out) {
  if (c->head == nullptr) c->head = v;
  else {
    joinByEdge(c->last, v, c->pending);
    out->prev = c->pending;
    c->pending->next = out;
  }
  out->start = v;
  v->outEdge = out;
  c->pending = out;
  c->last = v;
}

/* Closes the ring: the pending edge runs from the last vertex back to the first. */
static VertexRec *closeChain(OpenChain *c) {
  EdgeRec *firstOut = c->head->outEdge;
  joinByEdge(c->last, c->head, c->pending);
  c->pending->next = firstOut;
  firstOut->prev = c->pending;
  return c->head;
}

VertexRec *makeBoundFromPts(PatRec **owner, long n, Handle pts) {
  if (n < 2) return nullptr;
  OpenChain chain;
  for (long i = 0; i < n; i++) {
    VertexRec *v = newVertex(((DPoint *)*pts)[i], kVertexCorner);
    EdgeRec *out = v != nullptr ? newEdge() : nullptr;
    if (out == nullptr) {
      disposeVertex(v);
      disposeOpenChain(chain.head);
      return nullptr;
    }
    v->owner = out->owner = owner;
    appendToChain(&chain, v, out);
  }
  VertexRec *first = closeChain(&chain);
  assert(checkBound(first));
  return first;
}

/* A copy of v for a copied ring: everything but the links, the owner and the grade rules,
   with its own direction point and point information; nil when an allocation failed (nothing
   is left). The record is copied whole, so every field a copy keeps is kept, in one write. */
static VertexRec *copyRingVertex(const VertexRec *v, PatRec **owner) {
  VertexRec *w = (VertexRec *)NewPtr(sizeof(VertexRec));
  if (allocFailed(w)) return nullptr;
  *w = *v;
  w->next = w->prev = nullptr;
  w->outEdge = w->inEdge = nullptr;
  w->owner = owner;
  w->gRule = w->gRuleAlt1 = w->gRuleAlt2 = nullptr;
  w->dirGRule = w->dirGRuleAlt1 = w->dirGRuleAlt2 = nullptr;
  w->dirPoint = nullptr;
  w->info = nullptr;
  if (v->kind == kVertexCurve && v->dirPoint != nullptr) {
    w->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
    if (allocFailed(w->dirPoint)) {
      DisposePtr((Ptr)w);
      return nullptr;
    }
    *w->dirPoint = *v->dirPoint;
  }
  if (!copyPointInfo(v, w)) {
    disposeVertex(w);
    return nullptr;
  }
  return w;
}

/* A copy of e with its seam widths and flags, carrying owner; with withCurve its curve too,
   else only its curve type (the spline for the caller to make). nil on failure. */
static EdgeRec *copyRingEdge(const EdgeRec *e, PatRec **owner, int withCurve) {
  EdgeRec *c = newEdge();
  if (c == nullptr) return nullptr;
  c->owner = owner;
  if (withCurve) {
    if (!copyEdge(e, c)) {
      disposeEdge(c);
      return nullptr;
    }
    return c;
  }
  c->seamWidth = e->seamWidth;
  c->ringSeamWidth = e->ringSeamWidth;
  c->flags = e->flags;
  c->edgeFlags = e->edgeFlags;
  c->curveType = e->curveType;
  return c;
}

/* The copy of copyBound and copyBoundShape, made in one walk over the ring. */
static VertexRec *copyRing(const VertexRec *first, PatRec **owner, int withCurves) {
  if (first->next == first) return nullptr;  /* a ring has two vertices at least */
  OpenChain chain;
  const VertexRec *v = first;
  for (; chain.head == nullptr || v != first; v = v->next) {
    VertexRec *w = copyRingVertex(v, owner);
    EdgeRec *out = w != nullptr ? copyRingEdge(v->outEdge, owner, withCurves) : nullptr;
    if (out == nullptr) {
      disposeVertex(w);
      disposeOpenChain(chain.head);
      return nullptr;
    }
    appendToChain(&chain, w, out);
  }
  return closeChain(&chain);
}

VertexRec *copyBound(const VertexRec *first, PatRec **owner) {
  if (first == nullptr) return nullptr;
  VertexRec *copy = copyRing(first, owner, 1);
  assert(copy == nullptr || checkBound(copy));
  return copy;
}

VertexRec *copyBoundShape(const VertexRec *first, PatRec **owner) {
  if (first == nullptr) return nullptr;
  return copyRing(first, owner, 0);
}

void disposeBound(VertexRec *first) {
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    disposeEdge(v->inEdge);
    v->inEdge = nullptr;
    v = v->next;
  } while (v != first);
  disposeVertexRing(first);
}

void disposeVertexRing(VertexRec *first) {
  VertexRec *v = first;
  while (v != nullptr) {
    VertexRec *next = v->next;  /* read before the vertex is freed */
    disposeVertex(v);
    if (next == first) break;
    v = next;
  }
}

VertexRec *duplicateVertexRing(const VertexRec *first, PatRec **owner) {
  if (first == nullptr) return nullptr;
  VertexRec *head = nullptr, *last = nullptr;
  const VertexRec *v = first;
  do {
    VertexRec *copy = duplicateVertex(v);
    if (copy == nullptr) {
      if (last != nullptr) last->next = nullptr;  /* open the chain so the walk ends */
      disposeVertexRing(head);
      return nullptr;
    }
    copy->owner = owner;
    if (head == nullptr) head = copy;
    else {
      last->next = copy;
      copy->prev = last;
    }
    last = copy;
    v = v->next;
  } while (v != nullptr && v != first);
  last->next = head;
  head->prev = last;
  assert(checkVertexRing(head));
  return head;
}

long countVertices(const VertexRec *first) {
  if (first == nullptr) return 0;
  long n = 0;
  const VertexRec *v = first;
  do {
    n++;
    v = v->next;
  } while (v != first);
  return n;
}

/* The spline of a vertex's edge, or nil when that edge is straight. */
static const SplineRec *edgeSpline(const EdgeRec *e) {
  if (e == nullptr || e->curveType != kCurveSpline) return nullptr;
  return e->spline;
}

long countCurvePts(const VertexRec *first) {
  if (first == nullptr) return 0;
  long n = 0;
  const VertexRec *v = first;
  do {
    n++;
    const SplineRec *rec = edgeSpline(v->outEdge);
    if (rec != nullptr) n += splinePtCount(rec) - 2;
    v = v->next;
  } while (v != first);
  return n;
}

/* Writes the ring's positions (and with withCurves the inner polyline points of its spline
   edges) into pts, which has room for them. */
static void fillRingPts(const VertexRec *first, int withCurves, DPoint *pts) {
  long i = 0;
  const VertexRec *v = first;
  do {
    pts[i++] = v->pos;
    const SplineRec *rec = withCurves ? edgeSpline(v->outEdge) : nullptr;
    if (rec != nullptr) {
      const DPoint *curve = (const DPoint *)*rec->pts;
      for (long k = 1; k < splinePtCount(rec) - 1; k++) pts[i++] = curve[k];
    }
    v = v->next;
  } while (v != first);
}

static Handle ringToBlock(const VertexRec *first, int withCurves, long *count, Handle h) {
  if (first == nullptr) {
    *count = 0;
    return h;
  }
  long n = withCurves ? countCurvePts(first) : countVertices(first);
  SetHandleSize(h, n * (Size)sizeof(DPoint));
  if (MemError() != noErr) return nullptr;
  fillRingPts(first, withCurves, (DPoint *)*h);
  *count = n;
  return h;
}

Handle boundToPts(const VertexRec *first, long *count, Handle h) {
  return ringToBlock(first, 0, count, h);
}

Handle boundToCurvePts(const VertexRec *first, long *count, Handle h) {
  return ringToBlock(first, 1, count, h);
}

Handle newPtsFromBound(const VertexRec *first, long *count) {
  *count = 0;
  if (first == nullptr) return nullptr;
  long n = countVertices(first);
  Handle h = NewHandleClear(n * (Size)sizeof(DPoint));
  if (allocFailed(h)) return nullptr;
  fillRingPts(first, 0, (DPoint *)*h);
  *count = n;
  return h;
}

/* Widens an extent by one value; a value below the minimum cannot be above the maximum. */
static void growExtent(double v, double *lo, double *hi) {
  if (v < *lo) *lo = v;
  else if (v > *hi) *hi = v;
}

void boundCurveExtent(const VertexRec *first, double *minX, double *minY, double *maxX,
                      double *maxY) {
  double x0 = first->pos.x, y0 = first->pos.y, x1 = x0, y1 = y0;
  const VertexRec *v = first;
  do {
    v = v->next;  /* from the second vertex round to the first */
    const SplineRec *rec = edgeSpline(v->inEdge);
    if (rec != nullptr) {
      const DPoint *curve = (const DPoint *)*rec->pts;
      for (long k = 0; k < splinePtCount(rec); k++) {
        growExtent(curve[k].x, &x0, &x1);
        growExtent(curve[k].y, &y0, &y1);
      }
    }
    growExtent(v->pos.x, &x0, &x1);
    growExtent(v->pos.y, &y0, &y1);
  } while (v != first);
  *minX = x0;
  *minY = y0;
  *maxX = x1;
  *maxY = y1;
}

void boundToRect(const VertexRec *first, Rect *out) {
  double x0, y0, x1, y1;
  boundCurveExtent(first, &x0, &y0, &x1, &y1);
  extentToWidenedRect(x0, y0, x1, y1, out);
}
