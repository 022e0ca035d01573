/*
 * dartgeom.cpp: dart caps, legs and dart lists (see dartgeom.h).
 */
#include "geometry/dartgeom.h"

#include <math.h>

#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemirror.h"
#include "geometry/edgeproject.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/splinesplit.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/objkinds.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/splinegrules.h"
#include "patmodel/viewmap.h"
#include "services/prefs/shapeprefs.h"

namespace {

constexpr double G = (double)gPickRadius;

double legCm(const VertexRec *tip, const VertexRec *v) {
  return sqrt(distSqDPt(tip->pos, v->pos)) / G;
}

bool isVisibleDart(const DartRec *d) { return !(d->flags & kDartHidden); }

DartRec **dartListOf(PatRec **pat, int cutList) {
  return cutList ? &(*pat)->cutDarts : &(*pat)->darts;
}

/* The edges of the cap that makeDartCap built between a and b around the cap vertex m: capA
   touches a, capB touches b. */
void capEdges(const VertexRec *a, const VertexRec *m, int side, EdgeRec **capA, EdgeRec **capB) {
  *capA = side ? a->inEdge : a->outEdge;
  *capB = side ? m->inEdge : m->outEdge;
}

}  // namespace

/* ================================ Caps ================================ */

int dartCapPoints(const VertexRec *tip, const VertexRec *a, const VertexRec *b, int side,
                  DPoint *p1, DPoint *p2) {
  if (fabs(legCm(tip, a) - legCm(tip, b)) > kDartLegTolCm) return kDartLegsDiffer;
  double a1, b1, c1, a2, b2, c2;
  if (!normLineFromPts(tip->pos, a->pos, &a1, &b1, &c1) ||
      !perpLineEqAtPt(tip->pos, a->pos, b->pos, &a2, &b2, &c2))
    return kDartDegenerate;
  /* The leg line turned away from the centre line by the angle between them: the mirror image
     of the centre line in the leg line. */
  double c = cosBetweenDirs(a2, b2, a1, b1);
  double s = -sqrt(fmax(0.0, 1 - c * c));
  double ra, rb, rc;
  rotateLineEqAbout(a1, b1, c1, tip->pos.x, tip->pos.y, c, s, &ra, &rb, &rc);
  const EdgeRec *e1 = side ? a->outEdge : a->inEdge;
  long seg = 0;
  if (e1->curveType == kCurveSpline && !findLineCrossSegment(e1, ra, rb, rc, side, &seg))
    return kDartCapMissesEdge;
  /* The edge is intersected where it is drawn, at its pattern's pending translation. */
  DPoint off = a->owner ? (*a->owner)->pendingOffset : makeDPt(0, 0);
  double tc = rc;
  translateLineEq(ra, rb, &tc, off.x, off.y);
  double x, y;
  if (intsctLineWithEdge(e1, seg, ra, rb, tc, &x, &y) != 1) return kDartCapMissesEdge;
  *p1 = makeDPt(x - off.x, y - off.y);
  double a3, b3, c3;
  lineEqFromPtDir(*p1, a1, b1, &a3, &b3, &c3);
  if (!intsctLineEqs(a3, b3, c3, a2, b2, c2, &x, &y)) return kDartDegenerate;
  *p2 = makeDPt(x, y);
  return kDartOK;
}

int fitDartCapSpline(DartRec *dart, int side, EdgeRec *e1, DPoint p1) {
  VertexRec *a = dart->legStart, *b = dart->legEnd, *m = dart->mid, *tip = dart->tip;
  EdgeRec *capA, *capB;
  capEdges(a, m, side, &capA, &capB);
  EdgeRec *tmp = newEdge();
  if (!tmp) return kDartNoMemory;
  disposeEdgeCurve(capA);  /* a graded cap edge still holds the curve it was copied with */
  /* The piece of e1 next to a goes to the cap edge at a, the far piece to the scratch edge. */
  DPoint at = p1;
  int ok = side ? splitEdgeSpline(e1, &at, -1.0, -1, capA, tmp)
                : splitEdgeSpline(e1, &at, -1.0, -1, tmp, capA);
  disposeEdge(tmp);
  if (!ok) {
    if (!capA->spline) capA->curveType = kCurveLine;
    return kDartCapMissesEdge;
  }
  double la, lb, lc;
  if (!normLineFromPts(tip->pos, a->pos, &la, &lb, &lc) || !mirrorEdgeAboutLine(capA, la, lb, lc))
    return kDartDegenerate;
  /* The mirrored piece runs the wrong way for capA: capB takes it as it is, capA reversed. */
  if (!copyEdge(capA, capB) || !copyEdgeReversed(capB, capA)) return kDartNoMemory;
  if (!normLineFromPts(tip->pos, m->pos, &la, &lb, &lc) || !mirrorEdgeAboutLine(capB, la, lb, lc))
    return kDartDegenerate;
  setSplineEndPt(capB, b->pos, side);
  return kDartOK;
}

int setDartLegDirections(const VertexRec *tip, VertexRec *a, VertexRec *b) {
  VertexRec *legs[2] = {a, b};
  for (VertexRec *v : legs) {
    double la, lb, lc;
    if (!normLineFromPts(v->pos, tip->pos, &la, &lb, &lc)) return kDartDegenerate;
    double d;
    if (v->kind == kVertexCurve && v->dirPoint) {
      calcPtDistance(v->pos, *v->dirPoint, &d);
      /* An arm that points away from the tip stays on that side of the vertex. */
      if ((v->dirPoint->x - v->pos.x) * lb - (v->dirPoint->y - v->pos.y) * la < 0) d = -d;
    } else {
      if (!makeNotchVertex(v, 0)) return kDartNoMemory;
      d = G * gNotchLength;
    }
    double x, y;
    ptAlongLineEq(v->pos, la, lb, d, &x, &y);
    *v->dirPoint = makeDPt(x, y);
  }
  return kDartOK;
}

namespace {

/* What a leg vertex was before the cap code made it a curve point, to put back on failure. */
struct LegState {
  VertexRec *v;
  uint16_t flags;
  int32_t kind;
  bool hadDir;
  DPoint dir;
};

LegState saveLeg(VertexRec *v) {
  LegState s = {v, v->flags, v->kind, v->dirPoint != nullptr, makeDPt(0, 0)};
  if (v->dirPoint) s.dir = *v->dirPoint;
  return s;
}

void restoreLeg(const LegState &s) {
  VertexRec *v = s.v;
  if (s.kind != kVertexCurve && v->kind == kVertexCurve) makeCornerVertex(v);
  v->kind = s.kind;
  if (s.hadDir && v->dirPoint) *v->dirPoint = s.dir;
  setNodeFlags(v, s.flags);
}

}  // namespace

DartRec *makeDartCap(VertexRec *tip, VertexRec *a, VertexRec *b, DartRec *dart, int *code) {
  *code = kDartNothing;
  if (!tip || !a || !b || a == b || (b != a->next && b != a->prev)) return nullptr;
  int side = b != a->next;
  EdgeRec *e1 = side ? a->outEdge : a->inEdge;
  EdgeRec *e2 = side ? a->inEdge : a->outEdge;
  DPoint p1, p2;
  *code = dartCapPoints(tip, a, b, side, &p1, &p2);
  if (*code != kDartOK) return nullptr;
  const VertexRec *far = side ? e1->end : e1->start;
  if (distSqDPt(p1, far->pos) < kGeomTol) {
    *code = kDartCapAtFarEnd;
    return nullptr;
  }
  LegState sa = saveLeg(a), sb = saveLeg(b);
  /* The cap vertex goes exactly to p2: a spline e2 is split as if it were straight. */
  int32_t e2Type = e2->curveType;
  e2->curveType = kCurveLine;
  VertexRec *m = splitEdgeAtPt(p2, e2, kVertexCorner);
  e2->curveType = e2Type;
  if (!m) {
    *code = kDartNoMemory;
    return nullptr;
  }
  DartRec *made = nullptr;
  if (!dart) {
    dart = made = newDart(tip, m, a, b);
  } else {
    dart->tip = tip;
    dart->mid = m;
    dart->legStart = a;
    dart->legEnd = b;
  }
  *code = dart ? kDartOK : kDartNoMemory;
  if (*code == kDartOK && e1->curveType == kCurveSpline) *code = fitDartCapSpline(dart, side, e1, p1);
  if (*code == kDartOK) *code = setDartLegDirections(tip, a, b);
  if (*code == kDartOK) {
    disposeEdge(e2);
    markDartVertices(dart);
    return dart;
  }
  if (made) disposeDart(made);
  else if (dart) dart->mid = nullptr;
  EdgeRec *in = m->inEdge, *out = m->outEdge;
  unlinkVertex(m, e2);
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(m);
  restoreLeg(sa);
  restoreLeg(sb);
  return nullptr;
}

DartRec *addDartAtLegs(VertexRec *tip, VertexRec *a, VertexRec *b, int cutList, int *code) {
  DartRec *d = makeDartCap(tip, a, b, nullptr, code);
  if (!d) return nullptr;
  if (a->owner) {
    DartRec **list = dartListOf(a->owner, cutList);
    d->next = *list;
    *list = d;
  }
  selectDart(d, 1);
  return d;
}

namespace {

/* Joins the dart's legs directly, dropping the cap run between them; the ring start of the
   pattern (outline or cut line) moves to legStart when it was inside the run. 0 when the join
   could not be made. */
int takeCapOut(DartRec *dart, int cutLine) {
  VertexRec *a = dart->legStart, *b = dart->legEnd;
  if (a->next == b || b->next == a) return 1;
  bool forward;
  if (dart->mid) {
    forward = isNodeInSpan(dart->mid, a, b);
  } else {
    long fwd = 0, back = 0;
    for (const VertexRec *v = a; v != b && fwd <= 100000; v = v->next) fwd++;
    for (const VertexRec *v = a; v != b && back <= 100000; v = v->prev) back++;
    forward = fwd < back;
  }
  VertexRec *from = forward ? a : b, *to = forward ? b : a;
  PatRec **pat = a->owner;
  VertexRec **start = pat ? (cutLine ? &(*pat)->cutLine : &(*pat)->outline) : nullptr;
  bool startInside = false;
  if (start && *start)
    for (const VertexRec *v = from->next; v != to; v = v->next)
      if (v == *start) startInside = true;
  VertexRec *mid = dart->mid;
  if (!connectVerticesKeepCurve(from, to)) return 0;
  if (mid) dart->mid = nullptr;
  if (startInside) *start = a;
  return 1;
}

DartRec *rebuildCap(DartRec *dart, int cutLine, int swap, int *code) {
  *code = kDartNothing;
  if (!dart || !dart->tip || !dart->legStart || !dart->legEnd) return nullptr;
  unmarkDartVertices(dart);
  if (!takeCapOut(dart, cutLine)) {
    markDartVertices(dart);
    *code = kDartNoMemory;
    return nullptr;
  }
  VertexRec *tip = dart->tip;
  VertexRec *a = swap ? dart->legEnd : dart->legStart;
  VertexRec *b = swap ? dart->legStart : dart->legEnd;
  if (fabs(legCm(tip, a) - legCm(tip, b)) >= 0.0001) {
    DPoint delta;
    trueDartLeg(tip, a, b, &delta);
  }
  DartRec *d = makeDartCap(tip, a, b, dart, code);
  if (!d) {
    dart->legStart = a;
    dart->legEnd = b;
    dart->mid = nullptr;
    markDartVertices(dart);
  }
  return d;
}

}  // namespace

int rebuildDartCap(DartRec *dart, int cutLine) {
  int code;
  return rebuildCap(dart, cutLine, 0, &code) ? 1 : 0;
}

DartRec *flipDartCap(DartRec *dart, int *code) { return rebuildCap(dart, 0, 1, code); }

int openDartIntoOutline(DartRec *dart) {
  if (isDartIncomplete(dart) || !dart->legStart || !dart->legEnd) return 0;
  VertexRec *m = dart->mid, *tip = dart->tip;
  /* The cap vertex itself becomes the vertex at the tip, its two edges the straight legs. The
     tip's rules are copied before anything changes, so a failure leaves the dart as it was. */
  VertexRec *scratch = newVertex(tip->pos, kVertexCorner);
  if (!scratch) return 0;
  if (!copyVertexGradeRules(tip, scratch)) {
    disposeVertex(scratch);
    return 0;
  }
  unmarkDartVertices(dart);
  makeCornerVertex(m);
  disposeVertexGRules(m);
  moveVertexGRules(scratch, m);
  disposeVertex(scratch);
  moveVertex(m, tip->pos.x - m->pos.x, tip->pos.y - m->pos.y);
  EdgeRec *edges[2] = {m->inEdge, m->outEdge};
  for (EdgeRec *e : edges) {
    disposeSplineGRules(e);
    disposeEdgeCurve(e);
    e->curveType = kCurveLine;
  }
  makeCornerVertex(dart->legStart);
  makeCornerVertex(dart->legEnd);
  PatRec **pat = m->owner;
  hideDart(dart);
  if (pat) {
    DartRec *partner = dartAtIndex(dartIndex(dart, pat, 0), pat, 1);
    if (partner) hideDart(partner);
  }
  return 1;
}

/* ================================ Legs and angles ================================ */

int trueDartLeg(const VertexRec *tip, const VertexRec *a, VertexRec *b, DPoint *delta) {
  DPoint p;
  if (!intsctCirclesNearPt(tip->pos, distSqDPt(tip->pos, a->pos), a->pos,
                           distSqDPt(a->pos, b->pos), b->pos, &p))
    return 0;
  *delta = makeDPt(p.x - b->pos.x, p.y - b->pos.y);
  moveVertexWithSplineEnds(b, delta->x, delta->y);
  return 1;
}

int dartOpening(const DartRec *dart, double *cosA, double *sinA) {
  if (!dart || !dart->tip || !dart->mid) return 0;
  cosSinAngleAtPts(dart->tip->pos, dart->mid->prev->pos, dart->mid->next->pos, cosA, sinA);
  return 1;
}

/* ================================ The dart lists ================================ */

int hideDart(DartRec *dart) {
  dart->flags |= kDartHidden;
  return 1;
}

void purgeHiddenDartChain(DartRec **head) {
  while (*head && !isVisibleDart(*head)) *head = removeDart(*head);
  for (DartRec *d = *head; d;) {
    if (d->next && !isVisibleDart(d->next)) removeNextDart(d);
    else d = d->next;
  }
}

void purgeHiddenDarts(PatRec **pat) { purgeHiddenDartChain(&(*pat)->darts); }

void purgeHiddenCutDarts(PatRec **pat) { purgeHiddenDartChain(&(*pat)->cutDarts); }

void purgeHiddenDartsInList(PatRec **pat) {
  for (; pat; pat = (*pat)->next) purgeHiddenDarts(pat);
}

long dartIndex(const DartRec *dart, PatRec **pat, int cutList) {
  if (!dart || !pat) return -1;
  long i = 0;
  for (const DartRec *d = *dartListOf(pat, cutList); d; d = d->next, i++)
    if (d == dart) return i;
  return -1;
}

DartRec *dartAtIndex(long index, PatRec **pat, int cutList) {
  if (!pat || index < 0) return nullptr;
  DartRec *d = *dartListOf(pat, cutList);
  for (; d && index > 0; index--) d = d->next;
  return d;
}

DartRec *findDartAtVertex(const VertexRec *v, PatRec **pat) {
  if (!v || !pat) return nullptr;
  for (DartRec *d = (*pat)->darts; d; d = d->next)
    if (isVisibleDart(d) && (d->legStart == v || d->legEnd == v || d->mid == v || d->tip == v))
      return d;
  return nullptr;
}

int isDartIncomplete(const DartRec *dart) { return dart && (!dart->tip || !dart->mid); }

int validateDartRefs(DartRec *dart, const VertexRec *outlineStart, const VertexRec *innerStart) {
  int missing = 0;
  auto check = [&](VertexRec **ref, uint16_t need, const VertexRec *ring) {
    if (!*ref) {
      missing = 1;
      return;
    }
    if (!ring) return;
    /* Membership first: a reference that left the ring may name a freed vertex. */
    if (!isNodeInRing(*ref, ring) || ((*ref)->flags & kDartMarks) != need) {
      *ref = nullptr;
      missing = 1;
    }
  };
  check(&dart->legStart, kDartLegStartMark, outlineStart);
  check(&dart->legEnd, kDartLegEndMark, outlineStart);
  check(&dart->mid, kDartMarks, outlineStart);
  check(&dart->tip, kDartMarks, innerStart);
  return missing;
}
