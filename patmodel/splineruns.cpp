/*
 * splineruns.cpp: spline edges from runs of selected points, and back (see splineruns.h).
 *
 * replaceSpanBySpline makes its edge before it frees anything, so a failed allocation leaves
 * the ring whole; selVerticesToCurvePoints therefore stops on a failure with every run either converted
 * or untouched.
 */
#include "patmodel/splineruns.h"

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/dims.h"
#include "patmodel/objkinds.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/splinegrules.h"

/* Selection 1, the user's: the marks of the points to convert. */
static const int kSel1 = 1;

/* ---------------------------------------------------------------- spans */

void averageSeamWidths(VertexRec *from, VertexRec *to, double *seamWidth, double *ringSeamWidth) {
  if (from == to) return;
  long n = 0;
  for (EdgeRec *e = from->outEdge; e->start != to; e = e->next) {
    *seamWidth += e->seamWidth;
    *ringSeamWidth += e->ringSeamWidth;
    n++;
    if (e->next == from->outEdge) break;  /* to is not on the ring: one round only */
  }
  if (n == 0) return;
  *seamWidth /= (double)n;
  *ringSeamWidth /= (double)n;
}

int replaceSpanBySpline(VertexRec *from, VertexRec *to, SplineRec spline) {
  if (from == to) return 0;
  EdgeRec *e = newEdge();
  SplineRec *block = e ? newEdgeSpline() : nullptr;
  if (!block) {
    disposeEdge(e);
    return 0;
  }
  e->spline = block;
  e->curveType = kCurveSpline;
  setEdgeSpline(e, &spline);
  PatRec **pat = from->owner;
  disposeEdge(from->outEdge);
  for (VertexRec *v = from->next; v != to;) {
    VertexRec *next = v->next;
    if (v->owner && (*v->owner)->outline == v) (*v->owner)->outline = from;
    removeDimsAtVertex(v);
    disposeEdge(v->outEdge);
    disposeVertex(v);
    v = next;
  }
  e->owner = pat;
  linkEdgeBetween(from, to, e, from->inEdge, to->outEdge);
  if (from->flags & kVFlagSplitLine) e->flags |= kEFlagSplitLine;
  if (pat) (*pat)->status |= kStatusRgnStale;
  return 1;
}

/* Replaces the spline edge by straight edges through n of its points from pts (interior
   points only), dropping its per-node grade rules, and refreshes the pattern. */
static int splineEdgeToPolyline(EdgeRec *edge, long n, const DPoint *pts) {
  VertexRec *s = edge->start;
  Handle rules = getSplineGRules(edge);
  setSplineGRules(edge, nullptr);
  if (!replaceEdgeByPolyline(n, pts, edge)) {
    setSplineGRules(edge, rules);  /* the edge is unchanged: it keeps its rules */
    return 0;
  }
  /* The new vertices are corners of a polyline, not spline nodes: the rules have no place
     to go, and nothing else holds them. */
  disposeSplineGRuleArray(rules);
  if (s->owner) updatePatAfterEdit(s->owner);
  return 1;
}

int splineEdgeToPoints(EdgeRec *edge) {
  long n = edge->spline ? edge->spline->count - 3 : 0;
  const DPoint *ctrl = n > 0 ? (const DPoint *)*edge->spline->ctrlPts : nullptr;
  return splineEdgeToPolyline(edge, n, ctrl ? ctrl + 1 : nullptr);
}

int splineEdgeToNodes(EdgeRec *edge) {
  long n = edge->spline ? edge->spline->count - 3 : 0;
  const DPoint *nodes = n > 0 && edge->spline->nodes ? (const DPoint *)*edge->spline->nodes : nullptr;
  if (!nodes) n = 0;
  return splineEdgeToPolyline(edge, n, nodes ? nodes + 1 : nullptr);
}

/* ---------------------------------------------------------------- runs */

static void deselectRing(VertexRec *first) {
  VertexRec *v = first;
  do {
    deselectVertex(v, kSel1);
    v = v->next;
  } while (v != first);
}

static VertexRec *firstUnselected(VertexRec *first) {
  VertexRec *v = first;
  do {
    if (!isVertexSelected(v, kSel1)) return v;
    v = v->next;
  } while (v != first);
  return nullptr;
}

/* Fits a spline through the run a..b and puts it in place of the run. */
static int splineThroughRun(VertexRec *a, VertexRec *b, bool besselEnds) {
  if (besselEnds) gSplineBesselEnds = 1;
  SplineRec *rec = makeSplineFromRun(a, b);
  gSplineBesselEnds = 0;
  if (!rec) return 0;
  if (!replaceSpanBySpline(a, b, *rec)) {
    disposeSpline(rec);
    return 0;
  }
  initSpline(rec, 0);  /* the edge owns the arrays now; only the block is left */
  disposeSpline(rec);
  return 1;
}

int splineEdgeFromRun(VertexRec *first, VertexRec *last) {
  if (!first || !last || first == last) return 0;
  double seam = 0.0, ringSeam = 0.0;
  averageSeamWidths(first, last, &seam, &ringSeam);
  if (!splineThroughRun(first, last, false)) return 0;
  first->outEdge->seamWidth = seam;
  first->outEdge->ringSeamWidth = ringSeam;
  return 1;
}

/* One run a..b (at least one vertex between them) becomes one spline edge. */
static int convertRun(VertexRec *a, VertexRec *b, bool refine) {
  if (!refine) return splineEdgeFromRun(a, b);
  double seam = 0.0, ringSeam = 0.0;
  averageSeamWidths(a, b, &seam, &ringSeam);
  if (!splineThroughRun(a, b, refine)) return 0;
  if (refine) {
    /* Halving the spans and refitting through the new control polygon smooths the Bessel fit
       while keeping its shape. */
    if (!doubleSplineNodes(a->outEdge) || !splineEdgeToPoints(a->outEdge)) return 0;
    if (!splineThroughRun(a, b, false)) return 0;
  }
  a->outEdge->seamWidth = seam;
  a->outEdge->ringSeamWidth = ringSeam;
  return 1;
}

VertexRec *selVerticesToCurvePoints(VertexRec *first, uint8_t refine) {
  if (!first) return nullptr;
  long n = countVertices(first), u = 0;
  VertexRec *v = first;
  do {
    if (!isVertexSelected(v, kSel1)) u++;
    v = v->next;
  } while (v != first);
  if (n < 2) {
    deselectRing(first);
    return first;
  }
  if (u == 0) {  /* one closed run: two curves, ending at first and opposite it */
    deselectVertex(first, kSel1);
    deselectVertex(getNthNode(first, n / 2), kSel1);
  } else if (u == 1) {
    if (n < 3) {
      deselectRing(first);
      return first;
    }
    deselectVertex(getNthNode(firstUnselected(first), n / 2), kSel1);
  }
  VertexRec *a = firstUnselected(first);
  if (!a) {
    deselectRing(first);
    return first;
  }
  VertexRec *start = a;
  for (;;) {
    VertexRec *b = a->next;
    while (b != a && isVertexSelected(b, kSel1)) b = b->next;
    if (b != a->next && !convertRun(a, b, refine != 0)) return nullptr;
    a = b;
    if (a == start) return start;
  }
}
