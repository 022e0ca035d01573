/*
 * dartopen.cpp: opening, moving and closing darts (see dartopen.h).
 */
#include "geometry/dartopen.h"

#include <math.h>

#include "geometry/dartgeom.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/outlinerun.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"

namespace {

constexpr double G = (double)gPickRadius;

double sinFromCos(double c) { return sqrt(fmax(0.0, 1 - c * c)); }

/* Takes v's copy vc (made by insertVertexCopy after v) out again. */
void removeCopy(VertexRec *v, VertexRec *vc) {
  EdgeRec *gone = v->outEdge;
  if (!collapseEdge(v, vc)) return;
  disposeEdge(gone);
  disposeVertex(vc);
}

/* An edge copy that remembers its curve, nil for a straight edge (out set when memory ran
   short). */
EdgeRec *curveCopy(const EdgeRec *e, bool *failed) {
  if (e->curveType != kCurveSpline) return nullptr;
  EdgeRec *c = newEdge();
  if (!c || !copyEdge(e, c)) {
    disposeEdge(c);
    *failed = true;
    return nullptr;
  }
  c->start = e->start;  /* named, never linked: the fit reads its ends */
  c->end = e->end;
  return c;
}

void freeMemo(RunEndMemo *m) {
  disposeEdge(m->inCopy);
  disposeEdge(m->outCopy);
  m->inCopy = m->outCopy = nullptr;
}

bool makeMemo(VertexRec *end, VertexRec *neighbour, RunEndMemo *m) {
  *m = RunEndMemo{};
  m->end = end;
  m->neighbour = neighbour;
  m->length = sqrt(distSqDPt(end->pos, neighbour->pos));
  m->inStart = end->inEdge->start->pos;
  m->inEnd = end->pos;
  m->outStart = end->pos;
  m->outEnd = end->outEdge->end->pos;
  bool failed = false;
  m->inCopy = curveCopy(end->inEdge, &failed);
  if (!failed) m->outCopy = curveCopy(end->outEdge, &failed);
  if (failed) freeMemo(m);
  return !failed;
}

/* The vertex that a ring start or a freed vertex hands over to: the pattern keeps a start that
   is still in the ring. */
void keepStart(PatRec **pat, const VertexRec *gone, VertexRec *keeper) {
  if (pat && (*pat)->outline == gone) (*pat)->outline = keeper;
}

/* Merges the dart's two neighbouring legs into one corner; the vertex and edge that go are
   handed back for the caller to free once nothing names them. */
void mergeLegs(PatRec **pat, VertexRec *ls, VertexRec *le, VertexRec **gone, EdgeRec **goneEdge) {
  VertexRec *first = ls->next == le ? ls : le;
  EdgeRec *edge = first->outEdge;
  VertexRec *keep = collapseEdge(ls, le);
  *gone = nullptr;
  *goneEdge = nullptr;
  if (!keep) return;
  *gone = keep == ls ? le : ls;
  *goneEdge = edge;
  keepStart(pat, *gone, keep);
  makeCornerVertex(keep);
}

/* Fits the remembered curves of memo.end's two edges to the ends those edges have now; frees
   the copies. 1, 0 when a curve cannot be fitted. */
int fitRunEndCurves(RunEndMemo *m) {
  VertexRec *end = m->end;
  int ok = 1;
  if (m->inCopy)
    ok &= fitEdgeCurveToEnds(m->inCopy, m->inStart, m->inEnd, end->inEdge, end->inEdge->start, end,
                             kFitSameDir, 1);
  if (m->outCopy)
    ok &= fitEdgeCurveToEnds(m->outCopy, m->outStart, m->outEnd, end->outEdge, end,
                             end->outEdge->end, kFitSameDir, 1);
  freeMemo(m);
  return ok;
}

}  // namespace

int refitRunEndSplines(RunEndMemo *m, VertexRec *tip) {
  VertexRec *end = m->end;
  DPoint p;
  if (!intsctCirclesNearPt(m->neighbour->pos, m->length * m->length, tip->pos,
                           distSqDPt(tip->pos, end->pos), end->pos, &p)) {
    freeMemo(m);
    return 0;
  }
  moveVertexWithSplineEnds(end, p.x - end->pos.x, p.y - end->pos.y);
  return fitRunEndCurves(m);
}

int openDartRun(VertexRec *tip, VertexRec *a, VertexRec *b, VertexRec *copy, VertexRec *end,
                int side, double cosA, double sinA, int spline, int dart) {
  VertexRec *first = side == kRunSideAfter ? copy : end->next;
  VertexRec *last = side == kRunSideAfter ? end->prev : copy->prev;
  VertexRec *neighbour = side == kRunSideAfter ? end->prev : end->next;
  RunEndMemo memo{};
  if (spline && !makeMemo(end, neighbour, &memo)) return kDartNoMemory;
  if (!rotateOutlineRun(first, last, tip, tip->pos, cosA, sinA, 1)) {
    freeMemo(&memo);
    return kDartNothing;
  }
  if (dart) {
    int code = kDartNothing;
    DartRec *d = addDartAtLegs(tip, a, b, 0, &code);
    if (!d && code == kDartCapMissesEdge) d = addDartAtLegs(tip, b, a, 0, &code);
    if (!d) {
      rotateOutlineRun(first, last, tip, tip->pos, cosA, -sinA, 1);
      freeMemo(&memo);
      return code;
    }
  }
  if (spline) refitRunEndSplines(&memo, tip);
  return kDartOK;
}

namespace {

/* Cosine of the angle at a radius r (squared: rSq) that spans the chord of w centimetres. */
double chordCos(double w, double rSq) {
  double c = 1 - (G * w) * (G * w) / (2 * rSq);
  return fmax(-1.0, fmin(1.0, c));
}

}  // namespace

int openDartByWidth(VertexRec *tip, VertexRec *v, VertexRec *end, double w, int side,
                    int spline) {
  double rSq = distSqDPt(tip->pos, v->pos);
  if (rSq < kGeomTol) return kDartZeroLeg;
  double c = chordCos(w, rSq), s = sinFromCos(c);
  if (side == kRunSideBefore) s = -s;
  VertexRec *vc = insertVertexCopy(v, 1);
  if (!vc) return kDartNoMemory;
  VertexRec *a = side == kRunSideAfter ? v : vc, *b = side == kRunSideAfter ? vc : v;
  int r = openDartRun(tip, a, b, vc, end, side, c, s, spline, 1);
  if (r != kDartOK) removeCopy(v, vc);
  return r;
}

int openDartBothSides(VertexRec *v, VertexRec *tip, VertexRec *firstEnd, VertexRec *secondEnd,
                      double w, int spline, int dart) {
  double rSq = distSqDPt(tip->pos, v->pos);
  if (rSq < kGeomTol) return kDartZeroLeg;
  double ch = sqrt((chordCos(w, rSq) + 1) / 2), sh = sinFromCos(ch);
  VertexRec *vc = insertVertexCopy(v, 1);
  if (!vc) return kDartNoMemory;
  int r = openDartRun(tip, vc, v, vc, firstEnd, kRunSideBefore, ch, -sh, spline, 0);
  if (r == kDartOK) {
    r = openDartRun(tip, v, vc, vc, secondEnd, kRunSideAfter, ch, sh, spline, dart);
    if (r != kDartOK) rotateOutlineRun(firstEnd->next, v, tip, tip->pos, ch, sh, 1);
  }
  if (r != kDartOK) removeCopy(v, vc);
  return r;
}

DartRec *rotateDart(DartRec *dart, VertexRec *v, double fraction, int *code) {
  *code = kDartNothing;
  double c, s;
  if (!v || isDartIncomplete(dart) || !dart->legStart || !dart->legEnd ||
      !dartOpening(dart, &c, &s))
    return nullptr;
  if (fraction != 1.0) {
    double angle = acos(c) * fraction, sign = s <= 0 ? -1 : 1;
    c = cos(angle);
    s = sign * sinFromCos(c);
  }
  VertexRec *tip = dart->tip, *mid = dart->mid, *capPrev = mid->prev;
  PatRec **pat = mid->owner;
  DartRec *atV = findDartAtVertex(v, pat);
  /* Everything that can run out of memory before the outline changes for good. */
  EdgeRec *join = newEdge();
  VertexRec *vc = join ? insertVertexCopy(v, 1) : nullptr;
  if (!vc) {
    disposeEdge(join);
    *code = kDartNoMemory;
    return nullptr;
  }
  join->owner = mid->owner;
  if (!rotateOutlineRun(vc, capPrev, tip, tip->pos, c, s, 1)) {
    removeCopy(v, vc);
    disposeEdge(join);
    return nullptr;
  }
  bool reversed = capPrev == dart->legEnd;
  DartRec *made = addDartAtLegs(tip, reversed ? vc : v, reversed ? v : vc, 0, code);
  if (!made && *code == kDartCapMissesEdge)
    made = addDartAtLegs(tip, reversed ? v : vc, reversed ? vc : v, 0, code);
  if (!made) {
    rotateOutlineRun(vc, capPrev, tip, tip->pos, c, -s, 1);
    removeCopy(v, vc);
    disposeEdge(join);
    return nullptr;
  }
  EdgeRec *in = mid->inEdge, *out = mid->outEdge;
  keepStart(pat, mid, capPrev);
  unlinkVertex(mid, join);
  VertexRec *ls = dart->legStart, *le = dart->legEnd, *gone = nullptr;
  EdgeRec *goneEdge = nullptr;
  DartRec *remain = nullptr;
  if (fraction == 1.0) {
    mergeLegs(pat, ls, le, &gone, &goneEdge);
    *code = kDartOK;
  } else {
    remain = addDartAtLegs(tip, ls, le, 0, code);
  }
  if (atV) hideDart(atV);
  hideDart(dart);
  purgeHiddenDartsInList(pat);
  markDartVertices(made);
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(mid);
  disposeEdge(goneEdge);
  disposeVertex(gone);
  return remain;
}

int closeDart(DartRec *dart, VertexRec *v1, VertexRec *v2, int side, int *code, int spline) {
  *code = kDartNothing;
  double c, s0;
  if (!v1 || isDartIncomplete(dart) || !dart->legStart || !dart->legEnd ||
      !dartOpening(dart, &c, &s0))
    return kDartNothing;
  if (v2 && !isNodeInSpan(dart->legStart, v2, v1)) {
    VertexRec *t = v1;
    v1 = v2;
    v2 = t;
  }
  if (v2) c = sqrt((c + 1) / 2);
  /* The turn that takes the cap's previous leg onto its next one: its sense is the opening's,
     which changes with the way the outline runs (and with a tip outside the piece). */
  double s = s0 < 0 ? -sinFromCos(c) : sinFromCos(c);
  if (!v2 && side == kRunSideBefore) s = -s;
  VertexRec *tip = dart->tip, *mid = dart->mid;
  struct Run {
    VertexRec *first, *last;
    double sinA;
    VertexRec *fixed, *neighbour;
  } runs[2];
  int nRuns = 0;
  if (v2) {
    runs[nRuns++] = {v2->next, mid->prev, s, v2, v2->next};
    runs[nRuns++] = {mid->next, v1->prev, -s, v1, v1->prev};
  } else if (side == kRunSideBefore) {
    runs[nRuns++] = {mid, v1->prev, s, v1, v1->prev};
  } else {
    runs[nRuns++] = {v1->next, mid, s, v1, v1->next};
  }
  /* Everything that can run out of memory before the outline changes. */
  EdgeRec *join = newEdge();
  RunEndMemo memos[2] = {};
  bool ok = join != nullptr;
  for (int i = 0; ok && spline && i < nRuns; i++)
    ok = makeMemo(runs[i].fixed, runs[i].neighbour, &memos[i]);
  if (!ok) {
    for (RunEndMemo &m : memos) freeMemo(&m);
    disposeEdge(join);
    *code = kDartNoMemory;
    return *code;
  }
  join->owner = mid->owner;
  int turned = 0;
  for (; turned < nRuns; turned++)
    if (!rotateOutlineRun(runs[turned].first, runs[turned].last, tip, tip->pos, c,
                          runs[turned].sinA, 1))
      break;
  if (turned < nRuns) {
    while (turned-- > 0)
      rotateOutlineRun(runs[turned].first, runs[turned].last, tip, tip->pos, c, -runs[turned].sinA,
                       1);
    for (RunEndMemo &m : memos) freeMemo(&m);
    disposeEdge(join);
    return kDartNothing;
  }
  /* The vertices closed between stay where they are: only the curves next to them are fitted
     to the turned runs' new ends (moving them to keep their edges' lengths would pull the rest
     of the outline out of shape). */
  for (int i = 0; spline && i < nRuns; i++) fitRunEndCurves(&memos[i]);
  PatRec **pat = mid->owner;
  EdgeRec *in = mid->inEdge, *out = mid->outEdge;
  keepStart(pat, mid, mid->prev);
  unlinkVertex(mid, join);
  VertexRec *gone;
  EdgeRec *goneEdge;
  mergeLegs(pat, dart->legStart, dart->legEnd, &gone, &goneEdge);
  hideDart(dart);
  purgeHiddenDartsInList(pat);
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(mid);
  disposeEdge(goneEdge);
  disposeVertex(gone);
  *code = kDartOK;
  return kDartOK;
}
