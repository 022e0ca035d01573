/*
 * circlepat.cpp: circle patterns and curve copies (see circlepat.h).
 */
#include "design/tools/circlepat.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/geommove.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/splineruns.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

namespace {

constexpr int kCirclePts = 13;       /* 11 on the first quarter, then the bottom and the left */
// Serves two units in copyEdgeCurveTo: a shift in model coordinates and a difference between
// components of unit normals. Below it the move or the turn is skipped.
constexpr double kCurveTol = 0.0001;

/* Fits the first quarter into one spline edge and copies it onto the other three. */
bool shapeCircle(PatRec **pat) {
  // Node 0 is the top and node 10 the right-hand point, as makeCirclePat lays them out, so the fit
  // takes nodes 0 to 10.
  VertexRec *top = (*pat)->outline;
  VertexRec *right = getNthNode(top, 10);
  if (top == nullptr || right == nullptr || right == top) return false;
  SplineRec *rec = makeSplineFromRun(top, right);
  if (rec == nullptr) return false;
  // Until this succeeds rec still owns its arrays, so the failure path disposes of it whole.
  if (!replaceSpanBySpline(top, right, *rec)) {
    disposeSpline(rec);
    return false;
  }
  initSpline(rec, 0);  /* the edge owns the arrays now; only the block is left */
  disposeSpline(rec);
  EdgeRec *first = top->outEdge;
  // Every copy is taken from the first edge, not from its neighbour, so rounding does not build up
  // round the ring.
  for (EdgeRec *e = first->next; e != nullptr && e != first; e = e->next)
    if (!copyEdgeCurveTo(e, first)) return false;
  return true;
}

/* One spline through every vertex of the open ring from first to its predecessor. */
bool shapeArc(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  // The nodes are linked in a circle even for an open pattern, so first->prev is the far end; a
  // lone vertex gives no run to fit.
  if (first == nullptr || first->prev == first) return false;
  SplineRec *rec = makeSplineFromRun(first, first->prev);
  if (rec == nullptr) return false;
  if (!replaceSpanBySpline(first, first->prev, *rec)) {
    disposeSpline(rec);
    return false;
  }
  initSpline(rec, 0);
  disposeSpline(rec);
  return true;
}

/* The arc as the current document's first pattern (clockwise when cw is set); 1, or 0 with
   the document as it was. */
int makeArcPat(DPoint centre, double radius, double a0, double a1, bool cw) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr) return 0;
  // Clockwise from 300 to 30 gives 360 - 300 + 30 = 90, and equal angles give a full turn.
  // Counter-clockwise does not wrap: an arc across zero is passed as 300 to 390.
  const double span = cw ? (a1 > a0 ? a1 - a0 : 360.0 - a0 + a1) : a1 - a0;
  // Both ends are sampled: 90 degrees gives 10 points 10 degrees apart, while 30 degrees gives 3
  // points 15 apart.
  const long n = (long)fmax(3.0, span / 90.0 * 10.0);
  const double step = n < 4 ? span / 2.0 : span / (double)(n - 1);
  Handle h = NewHandle((Size)(n * (long)sizeof(DPoint)));
  if (allocFailed(h)) return 0;
  DPoint *p = (DPoint *)*h;
  const DPoint start = makeDPt(cw ? centre.x + radius : centre.x - radius, centre.y);
  for (long i = 0; i < n; i++) {
    double t = (double)i * step + a0;
    if (cw && t > 360.0) t -= 360.0;
    const double rad = (cw ? -t : t) * M_PI / 180.0;
    rotateDPtByAngle(centre, start, rad, &p[i].x, &p[i].y);
  }
  const int made = makePatFromPoints(doc, n, h, 1);
  DisposeHandle(h);
  if (!made) return 0;
  // The new pattern stands at the head of the document's list, which is why the rollback below
  // resets firstPat.
  PatRec **pat = (*doc)->firstPat;
  if (!shapeArc(pat)) {
    (*doc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  return 1;
}

/* The arc's ring for owner, the temporary pattern taken out again. */
VertexRec *arcRingFor(DPoint centre, double radius, double a0, double a1, bool cw, PatRec **owner) {
  // Without an owner nil comes back whether or not the arc was made, and a finished arc stays in
  // the document.
  if (!makeArcPat(centre, radius, a0, a1, cw)) return nullptr;
  PatDoc **doc = gCurPatDoc;
  PatRec **pat = (*doc)->firstPat;
  if (owner == nullptr) return nullptr;
  // The copy must come before the deletion, which takes the source ring away. A nil copy is passed
  // on, with the temporary pattern still removed.
  VertexRec *ring = copyBound((*pat)->outline, owner);
  clearPatSelFree(owner);  /* a new ring's nodes are selected */
  (*doc)->firstPat = deleteFirstPat(pat, 0);
  return ring;
}

} // namespace

VertexRec *makeArcCcw(DPoint centre, double radius, double start, double end, PatRec **owner) {
  return arcRingFor(centre, radius, start, end, false, owner);
}

VertexRec *makeArcCw(DPoint centre, double radius, double start, double end, PatRec **owner) {
  return arcRingFor(centre, radius, start, end, true, owner);
}

int makeArcCwPat(DPoint centre, double radius, double start, double end) {
  return makeArcPat(centre, radius, start, end, true);
}

// The curve is moved and turned but not scaled, so it meets dst's end only where both chords are
// equally long, as a circle's quarters are.
int copyEdgeCurveTo(EdgeRec *dst, const EdgeRec *src) {
  if (dst == nullptr || src == nullptr) return 0;
  double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
  normLineFromPts(src->start->pos, src->end->pos, &a1, &b1, &c1);
  normLineFromPts(dst->start->pos, dst->end->pos, &a2, &b2, &c2);
  // With no spline to copy, dst gives up its own and takes over just the curve type.
  if (src->curveType != kCurveSpline || src->spline == nullptr) {
    if (dst->spline != nullptr) {
      disposeSpline(dst->spline);
      dst->spline = nullptr;
    }
    dst->curveType = src->curveType;
    return 1;
  }
  SplineRec copy;
  initSpline(&copy, 0);
  // Copying before dst is touched leaves dst as it was if this fails.
  if (!copySpline(src->spline, &copy)) return 0;
  if (dst->spline != nullptr) freeSplineArrays(dst->spline);
  // On success the edge owns the copied arrays, so they are freed here only on failure.
  if (!setEdgeSpline(dst, &copy)) {
    freeSplineArrays(&copy);
    return 0;
  }
  dst->curveType = kCurveSpline;
  const double dx = dst->start->pos.x - src->start->pos.x, dy = dst->start->pos.y - src->start->pos.y;
  // The move comes first because the turn pivots on dst's start, where the curve must already
  // begin.
  if (fabs(dx) >= kCurveTol || fabs(dy) >= kCurveTol) offsetSpline(dst, dx, dy);
  // The normals' dot and cross products are the cosine and sine of the turn: from the top-right
  // quarter to the next they are 0 and 1, a quarter turn.
  if (fabs(a1 - a2) >= kCurveTol || fabs(b1 - b2) >= kCurveTol)
    rotateSpline(dst, dst->start->pos, a1 * a2 + b1 * b2, a1 * b2 - a2 * b1);
  return 1;
}

int makeCirclePat(DPoint centre, double radius) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr) return 0;
  Handle h = NewHandle((Size)(kCirclePts * sizeof(DPoint)));
  if (allocFailed(h)) return 0;
  DPoint *p = (DPoint *)*h;
  p[0] = makeDPt(centre.x, centre.y - radius);
  for (int i = 1; i <= 9; i++)
    rotateDPtByAngle(centre, p[0], 9.0 * i * M_PI / 180.0, &p[i].x, &p[i].y);
  // Set directly rather than by a tenth 9-degree turn, so the right-hand vertex carries no
  // rounding from the rotation.
  p[10] = makeDPt(centre.x + radius, centre.y);
  p[11] = makeDPt(centre.x, centre.y + radius);
  p[12] = makeDPt(centre.x - radius, centre.y);
  const int made = makePatFromPoints(doc, kCirclePts, h, 0);
  DisposeHandle(h);
  if (!made) return 0;
  PatRec **pat = (*doc)->firstPat;
  // Drawing waits until both steps succeed, so a circle that is rolled back is never drawn from
  // here.
  if (!shapeCircle(pat) || !updatePatAfterEdit(pat)) {
    (*doc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  drawPat(pat);
  drawPatDoc();
  return 1;
}

int makeCircleThroughPt(DPoint centre, DPoint point) {
  const double r = sqrt(distSqDPt(centre, point));
  if (makeCirclePat(centre, r)) return 1;
  SysBeep(30);
  return 0;
}
