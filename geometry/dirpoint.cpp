/*
 * dirpoint.cpp: direction points, vertex tangents and fitting curves to new ends (see
 * dirpoint.h).
 */
#include "geometry/dirpoint.h"

#include <math.h>

#include "patmodel/tracking.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/edgemirror.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/geommove.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/splinegrules.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/memfail.h"
#include "geometry/pickradius.h"

/* ---------------------------------------------------------------- lines at edge ends */

int splineEdgeEndLine(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode,
                      int atStart) {
  const SplineRec *rec = edge->spline;
  if (!rec) return 0;
  double ta, tb, tc;
  if (!splineTangentNode(rec, atStart ? 0 : rec->count - 2, &ta, &tb, &tc)) return 0;
  if (mode == 1) return lineEqFromPtDir(p, ta, tb, a, b, c);
  *a = ta;
  *b = tb;
  *c = tc;
  return 1;
}

int edgeEndLine(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode,
                int atStart) {
  if (edge->curveType == kCurveSpline) return splineEdgeEndLine(p, edge, a, b, c, mode, atStart);
  return edgePerpLineAt(p, edge, a, b, c, mode);
}

/* ---------------------------------------------------------------- direction points */

/* The length of a computed direction point in model units, on the side asked for. */
static double dirPointLength(void) {
  double len = gNotchLength * gPickRadius;
  return gFlipNotchDir ? -len : len;
}

/* Step 1 of setDefaultNotchDir: at an end of the pattern's mirror line the direction point lies
   on the mirror line, pointing away from the line's other end. 1 when it was set. */
static int dirPointOnMirrorLine(VertexRec *v, double len) {
  if (!(v->flags2 & kVFlag2MirrorEnd) || !v->owner) return 0;
  double a, b, c;
  if (!getPatMirrorLineEq(v->owner, &a, &b, &c, 0)) return 0;
  bool nextOn = (v->next->flags2 & kVFlag2MirrorEnd) != 0;
  bool prevOn = (v->prev->flags2 & kVFlag2MirrorEnd) != 0;
  double side = nextOn && !prevOn ? -1.0 : (prevOn && !nextOn ? 1.0 : 0.0);
  if (side == 0.0) return 0;
  ptAlongLineEq(v->pos, a, b, side * -len, &v->dirPoint->x, &v->dirPoint->y);
  return 1;
}

void setDefaultNotchDir(VertexRec *v, const EdgeRec *edge) {
  double len = dirPointLength();
  if (dirPointOnMirrorLine(v, len)) return;
  DPoint p = v->pos;
  double a1, b1, c1, a2, b2, c2;
  bool in = edgeEndLine(p, v->inEdge, &a1, &b1, &c1, 1, 0) != 0;
  bool out = edgeEndLine(p, v->outEdge, &a2, &b2, &c2, 1, 1) != 0;
  /* An open outline has no real edge across its gap: the first vertex has no incoming
     direction and the last no outgoing one. */
  PatRec **owner = edge ? edge->owner : nullptr;
  if (owner && ((*owner)->attrs & kAttrOpen) && (*owner)->outline) {
    if (v == (*owner)->outline) in = false;
    if (v == (*owner)->outline->prev) out = false;
  }
  DPoint r1, r2;
  if (in) ptAlongLineEq(p, a1, b1, -len, &r1.x, &r1.y);
  if (out) ptAlongLineEq(p, a2, b2, -len, &r2.x, &r2.y);
  DPoint q;
  if (!in && !out) {
    ptAlongLineEq(p, 0.0, 1.0, -len, &q.x, &q.y);
  } else if (!in || !out) {
    q = in ? r1 : r2;
  } else if (fabs(r1.x - r2.x) < kGeomTol && fabs(r1.y - r2.y) < kGeomTol) {
    q = r1;
  } else {
    DPoint m;
    midDPt(r1, r2, &m.x, &m.y);
    double a, b, c;
    q = r1;  /* R1 and R2 opposite: the midpoint is the vertex and gives no direction */
    /* M already lies on the side asked for, so the point goes towards it by the unsigned
       length; a signed one would put a reversed corner point back on the first side. */
    if (normLineFromPts(p, m, &a, &b, &c)) ptAlongLineEq(p, a, b, fabs(len), &q.x, &q.y);
  }
  *v->dirPoint = q;
}

int refreshDirPoint(VertexRec *v) {
  if (v->kind == kVertexCurve && (v->flags & kVFlagDirStale) && v->dirPoint) {
    setDefaultNotchDir(v, v->inEdge);
    v->flags &= (uint16_t)~kVFlagDirStale;
  }
  return 1;
}

void setNotchDirToward(VertexRec *v, DPoint a, DPoint b, double d) {
  double la, lb, lc;
  if (v->dirPoint && normLineFromPts(a, b, &la, &lb, &lc))
    ptAlongLineEq(v->pos, la, lb, d, &v->dirPoint->x, &v->dirPoint->y);
  v->dirMode = 1;
}

void setDirPointDist(VertexRec *v, double d) {
  if (!v->dirPoint) return;
  double old = 0.0;
  bool graded = v->dirGRule != nullptr;
  if (graded) calcPtDistance(v->pos, *v->dirPoint, &old);
  double la, lb, lc;
  if (!normLineFromPts(v->pos, *v->dirPoint, &la, &lb, &lc)) return;
  ptAlongLineEq(v->pos, la, lb, d, &v->dirPoint->x, &v->dirPoint->y);
  if (graded) keepDirGRuleOnDistChange(v, d - old);
}

int turnNotchDirection(VertexRec *v) {
  if (v->kind != kVertexCurve || !v->dirPoint) return 0;
  /* The half turn with its exact cosine and sine: turning twice gives the point back. */
  rotateDPtAbout(v->pos, *v->dirPoint, -1.0, 0.0, &v->dirPoint->x, &v->dirPoint->y);
  return 1;
}

int makeNotchVertex(VertexRec *v, int compute) {
  if (v->kind == kVertexCurve) return 0;
  DPoint *dp = (DPoint *)NewPtrClear(sizeof(DPoint));
  if (allocFailed(dp)) return 0;
  v->dirPoint = dp;
  v->kind = kVertexCurve;
  if (compute) setDefaultNotchDir(v, v->inEdge);
  v->dirMode = 0;
  v->curveParam = 0.5;
  v->curveKind = 0;
  return 1;
}

int makeCornerVertex(VertexRec *v) {
  if (v->kind == kVertexCorner) return 0;
  DisposePtr((Ptr)v->dirPoint);
  v->dirPoint = nullptr;
  v->kind = kVertexCorner;
  disposeDirGRules(v);
  clearDirMode(v);
  v->curveParam = 0.5;
  v->curveKind = 0;
  return 1;
}

/* ---------------------------------------------------------------- tangents and corners */

/* The line of one edge at v along the ring: the chord of a straight edge, the end tangent of
   a spline. (0, 0, 0) when it cannot be made. */
static void edgeLineAt(const EdgeRec *e, DPoint from, DPoint to, int atStart, double *a,
                       double *b, double *c) {
  int ok = e->curveType == kCurveSpline && e->spline
               ? splineEndTangent(e->spline, atStart, a, b, c)
               : normLineFromPts(from, to, a, b, c);
  if (!ok) *a = *b = *c = 0.0;
}

void vertexTangentLines(const VertexRec *v, double *a1, double *b1, double *c1, double *a2,
                        double *b2, double *c2) {
  edgeLineAt(v->inEdge, v->prev->pos, v->pos, 0, a1, b1, c1);
  edgeLineAt(v->outEdge, v->pos, v->next->pos, 1, a2, b2, c2);
}

int isLeftTurnAtVertex(const VertexRec *v) {
  double a1, b1, c1, a2, b2, c2;
  vertexTangentLines(v, &a1, &b1, &c1, &a2, &b2, &c2);
  DPoint q1, q2;
  ptAlongLineEq(v->pos, a1, b1, -(double)gPickRadius, &q1.x, &q1.y);
  ptAlongLineEq(v->pos, a2, b2, (double)gPickRadius, &q2.x, &q2.y);
  return isLeftOrOn(q1, v->pos, q2) ? 1 : 0;
}

void cornerCosSin(const VertexRec *v, double *cosA, double *sinA) {
  double a1, b1, c1, a2, b2, c2;
  vertexTangentLines(v, &a1, &b1, &c1, &a2, &b2, &c2);
  /* The corner's angle is the one between the way back along the incoming edge and the way
     on along the outgoing one, hence the negated incoming direction. */
  *cosA = cosBetweenDirs(-a1, -b1, a2, b2);
  *sinA = sinBetweenDirs(a1, b1, a2, b2);
}

int isCornerFlatOrSharp(const VertexRec *v, double tol) {
  double c, s;
  cornerCosSin(v, &c, &s);
  return c <= -tol || c >= tol ? 1 : 0;
}

/* ---------------------------------------------------------------- curves between new ends */

/* Distance of the reference points that fix the mirror axis of a reversed fit: far enough
   that the axis direction is exact to well below the kernel's tolerance. */
static const double kFitRefDist = 2000.0;

/* A point kFitRefDist from p along the document's grain direction. */
static DPoint grainRefPoint(DPoint p) {
  bool alongX = !gCurPatDoc || (*gCurPatDoc)->grainDir == kGrainHorizontal;
  return alongX ? makeDPt(p.x + kFitRefDist, p.y) : makeDPt(p.x, p.y + kFitRefDist);
}

/* Cosine and signed sine of the angle at p between p->a and p->b; false when undefined. */
static bool angleAt(DPoint p, DPoint a, DPoint b, double *cosA, double *sinA) {
  int side;
  double c = cosAngleAtPts(p, a, b, &side);
  if (c > 1.0 || c < -1.0) return false;
  *cosA = c;
  *sinA = side * sqrt(1.0 - c * c);
  return true;
}

/* Step 3 of the fit: dst gets a copy of src's curve (and spline rules) in the fit's
   direction. 0 when a copy failed; dst is then straight. */
static int copyCurveForFit(const EdgeRec *src, EdgeRec *dst, int mode) {
  disposeEdgeCurve(dst);
  dst->curveType = src->curveType;
  if (src->curveType != kCurveSpline || !src->spline) {
    dst->curveType = kCurveLine;
    return 1;
  }
  SplineRec *rec = newEdgeSpline();
  int ok = rec != nullptr;
  if (ok) ok = mode == kFitReversed ? copyEdgeCurveReversed(kCurveSpline, src->spline, rec)
                                    : copyEdgeCurve(kCurveSpline, src->spline, rec);
  if (ok) {
    dst->spline = rec;
    ok = mode == kFitReversed ? reverseSplineGRules((EdgeRec *)src, dst, 0)
                              : copySplineGRules(src, dst);
    if (ok) return 1;
    disposeEdgeCurve(dst);
  } else {
    DisposePtr((Ptr)rec);
  }
  dst->curveType = kCurveLine;
  return 0;
}

int fitEdgeCurveToEnds(const EdgeRec *src, DPoint a, DPoint b, EdgeRec *dst, VertexRec *s,
                       VertexRec *e, int mode, int endFlag) {
  if (src->curveType != kCurveSpline && dst->curveType != kCurveSpline) return 1;
  double lOld = sqrt(distSqDPt(a, b)) / gPickRadius;
  double lNew = sqrt(distSqDPt(s->pos, e->pos)) / gPickRadius;
  double a1, b1, c1, a2, b2, c2;
  bool line1 = normLineFromPts(a, b, &a1, &b1, &c1) != 0;
  bool line2 = normLineFromPts(s->pos, e->pos, &a2, &b2, &c2) != 0;
  if (!copyCurveForFit(src, dst, mode)) return 0;
  DPoint srcRef = grainRefPoint(src->start->pos);
  DPoint dstRef = grainRefPoint(dst->end->pos);
  if (mode == kFitReversed && dst->curveType == kCurveSpline) {
    double ma, mb, mc;
    if (normLineFromPts(src->start->pos, srcRef, &ma, &mb, &mc))
      mirrorEdgeAboutLine(dst, ma, mb, mc);
  }
  if (dst->curveType != kCurveSpline) return 1;
  DPoint d = makeDPt(s->pos.x - a.x, s->pos.y - a.y);
  if (fabs(d.x) >= kGeomTol || fabs(d.y) >= kGeomTol) offsetSpline(dst, d.x, d.y);
  if (mode == kFitSameDir) {
    if (line1 && line2 && (fabs(a1 - a2) >= kGeomTol || fabs(b1 - b2) >= kGeomTol))
      rotateSpline(dst, s->pos, b1 * b2 + a1 * a2, a1 * b2 - a2 * b1);
  } else {
    double cos1, sin1, cos2, sin2;
    if (angleAt(a, b, srcRef, &cos1, &sin1) && angleAt(dst->end->pos, dstRef, dst->start->pos, &cos2, &sin2))
      rotateSpline(dst, s->pos, cos2 * cos1 + sin2 * sin1, sin2 * cos1 - sin1 * cos2);
  }
  if (fabs(lOld - lNew) >= kGeomTol) {
    SplineRec *rec = dst->spline;
    DPoint *pts = (DPoint *)*rec->pts;
    long last = splinePtCount(rec) - 1;
    if (!endFlag) {
      if (mode == kFitSameDir) pts[last] = dst->end->pos;
      else pts[0] = dst->start->pos;
    } else if (mode == kFitSameDir) {
      dragSplineEnd(dst, dst->end->pos.x - pts[last].x, dst->end->pos.y - pts[last].y, 2);
    } else {
      dragSplineEnd(dst, dst->start->pos.x - pts[0].x, dst->start->pos.y - pts[0].y, 1);
    }
  }
  return 1;
}
