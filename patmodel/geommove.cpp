/*
 * geommove.cpp: moving and scaling geometry with its direction points, splines and grade
 * rules, and the shrinkage text (see geommove.h).
 */
#include "patmodel/geommove.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/nodegrules.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"

/* ---------------------------------------------------------------- moving */

void moveVertexPosition(VertexRec *v, double dx, double dy) {
  v->pos.x += dx;
  v->pos.y += dy;
  // A curve vertex may lack a direction point. Giving both the same offset keeps the vector
  // between them unchanged.
  if (v->kind == kVertexCurve && v->dirPoint) {
    v->dirPoint->x += dx;
    v->dirPoint->y += dy;
  }
}

void moveVertex(VertexRec *v, double dx, double dy) {
  moveVertexPosition(v, dx, dy);
  if (v->owner) {
    (*v->owner)->status |= kStatusRgnStale;
    (*v->owner)->attrs |= kAttrTestOrient;
  }
}

void moveVertexWithSplineEnds(VertexRec *v, double dx, double dy) {
  moveVertex(v, dx, dy);
  // The vertex is the end of its incoming edge and the start of its outgoing one, hence 2 here and
  // 1 below.
  if (v->inEdge) dragSplineEnd(v->inEdge, dx, dy, 2);
  if (v->outEdge) dragSplineEnd(v->outEdge, dx, dy, 1);
}

static void offsetPts(Handle h, long n, double dx, double dy) {
  if (!h) return;
  // The pointer into the relocatable block stays good because the loop calls nothing that could
  // move memory.
  DPoint *p = (DPoint *)*h;
  for (long i = 0; i < n; i++) {
    p[i].x += dx;
    p[i].y += dy;
  }
}

void offsetSpline(EdgeRec *edge, double dx, double dy) {
  SplineRec *s = edge->spline;
  if (!s) return;
  // The array lengths follow from count: a count of 5 means 4 nodes and 6 control points. All
  // three arrays must shift together, or the stored polyline would no longer lie on its curve.
  offsetPts(s->nodes, s->count - 1, dx, dy);
  offsetPts(s->ctrlPts, s->count + 1, dx, dy);
  offsetPts(s->pts, splinePtCount(s), dx, dy);
}

void moveSplineEdge(EdgeRec *edge, double dx, double dy) {
  if (edge && edge->curveType == kCurveSpline) offsetSpline(edge, dx, dy);
}

void moveRingSplines(VertexRec *ring, double dx, double dy) {
  if (!ring) return;
  VertexRec *v = ring;
  // Taking each vertex's outgoing edge visits every edge of a closed ring once; an open chain ends
  // at nil.
  do {
    moveSplineEdge(v->outEdge, dx, dy);
    v = v->next;
  } while (v && v != ring);
}

void moveBoundVertices(PatRec **pat, double dx, double dy) {
  if (!pat) return;
  // Moves no splines: shifting a whole outline also takes moveBoundSplines with the same offset,
  // otherwise the curves stay behind.
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) moveVertex(v, dx, dy);
}

void moveBoundSplines(PatRec **pat, double dx, double dy) {
  if (!pat || !(*pat)->outline) return;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat)) moveSplineEdge(e, dx, dy);
}

void moveInnerPoints(PatRec **pat, double dx, double dy) {
  if (!pat) return;
  for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat)) moveVertex(p, dx, dy);
}

/* ---------------------------------------------------------------- scaling */

static bool scaleFactorsValid(double sx, double sy) { return sx > 0.0 && sy > 0.0; }

// Does not check the factors itself; scaleRingWithDirPoints does that before its loop.
void scaleVertexWithDirPoint(VertexRec *v, double sx, double sy, int rules) {
  DPoint old = v->pos;
  v->pos.x *= sx;
  v->pos.y *= sy;
  /* The direction point follows the vertex unscaled: its length is a drawing length, not a
     piece dimension. */
  if (v->kind == kVertexCurve && v->dirPoint) {
    // With the vertex at x 10, its direction point at 13 and sx 1.1, the vertex goes to 11 and the
    // direction point to 14, still 3 away.
    v->dirPoint->x += v->pos.x - old.x;
    v->dirPoint->y += v->pos.y - old.y;
  }
  if (rules) scaleVertexGRules(v, sx, sy);
}

void scaleRingWithDirPoints(VertexRec *first, double sx, double sy, int rules) {
  // The test is written as "greater than zero", so a NaN factor is refused as well.
  if (!first || !scaleFactorsValid(sx, sy)) return;
  VertexRec *v = first;
  do {
    scaleVertexWithDirPoint(v, sx, sy, rules);
    v = v->next;
  } while (v && v != first);
}

void scaleBound(VertexRec *first, double sx, double sy, int rules) {
  if (!first || !scaleFactorsValid(sx, sy)) return;
  VertexRec *v = first;
  do {
    // Only positions and, on request, rules change here; the spline edges need scaleBoundSplines
    // with the same factors.
    v->pos.x *= sx;
    v->pos.y *= sy;
    if (rules) scaleVertexGRules(v, sx, sy);
    v = v->next;
  } while (v && v != first);
}

void scaleBoundSplines(VertexRec *first, double sx, double sy) {
  if (!first || !first->outEdge || !scaleFactorsValid(sx, sy)) return;
  EdgeRec *e = first->outEdge;
  do {
    if (e->curveType == kCurveSpline) scaleSpline(e, sx, sy);
    e = e->next;
  } while (e && e->start != first);
}

static short scaleCoord(short v, double f) { return saturateToShort((double)nint((double)v * f)); }

void scaleRect(Rect *r, double sx, double sy) {
  r->left = scaleCoord(r->left, sx);
  r->right = scaleCoord(r->right, sx);
  r->top = scaleCoord(r->top, sy);
  r->bottom = scaleCoord(r->bottom, sy);
}

/* ---------------------------------------------------------------- text */

/* Both shrinkage values below this count as none. */
static const double kNoShrink = 0.0001;

static void formatXYText(PatRec **pat, char *buf, size_t size, int plain) {
  // One value at or above the limit is enough to print both: across 0 and along 2.5 give "
  // (0.0,2.5 %)", or " (0.0,2.5)" when plain. A value of 0.04 still prints as 0.0.
  double x = (*pat)->shrinkAcross, y = (*pat)->shrinkAlong;
  if (fabs(x) < kNoShrink && fabs(y) < kNoShrink)
    snprintf(buf, size, "%s", plain ? " (0)" : " (0%)");
  else if (plain)
    snprintf(buf, size, " (%2.1f,%2.1f)", x, y);
  else
    snprintf(buf, size, " (%3.1f,%3.1f %%)", x, y);
}

void formatPatXYPair(PatRec **pat, StringPtr out, int plain) {
  char buf[256];
  formatXYText(pat, buf, sizeof buf, plain);
  size_t n = strlen(buf);
  // The buffer holds at most 255 characters before its terminator, so the length always fits the
  // one length byte.
  out[0] = (unsigned char)n;
  memcpy(out + 1, buf, n);
}

char *formatPatXYPairCStr(PatRec **pat, char *out, size_t outSize, int plain) {
  // With a nil or zero-sized buffer nothing is written, and out is returned as given.
  if (out && outSize > 0) formatXYText(pat, out, outSize, plain);
  return out;
}
