/*
 * foldcmds.cpp: folding a pattern at its split line and the fold-line picks (see foldcmds.h).
 */
#include "design/commands/foldcmds.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/editmodes.h"
#include "design/tools/modetools.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/bound.h"
#include "geometry/boundcross.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/outlinerun.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/windows/scrollbars.h"

namespace {

constexpr double kPtTolSq = 0.25;          /* squared model distance: one point */
constexpr double kEndReuseTolSq = 0.000001;/* a bisector end on an existing vertex */
constexpr double kParamAxisTol = 0.0001;   /* the bisector is (nearly) vertical */

bool isInner(const VertexRec *v) { return v->kind == kVertexInner; }

/* The parameter of an edge's end vertex, as the split line's ends store it: 1 on a straight
   edge, the last polyline point on a spline. */
double endParamOf(const EdgeRec *e) {
  if (e->curveType == kCurveSpline && e->spline && e->spline->pts)
    return (double)(splinePtCount(e->spline) - 1);
  return 1.0;
}

/* Of the two edges at v, the one nearer to p (after an edge was split at v). */
EdgeRec *edgeNearerTo(VertexRec *v, DPoint p) {
  DPoint qi, qo;
  const bool hasIn = nearestPtOnEdge(v->inEdge, p, &qi) != 0;
  const bool hasOut = nearestPtOnEdge(v->outEdge, p, &qo) != 0;
  if (!hasIn) return v->outEdge;
  if (!hasOut) return v->inEdge;
  return distSqDPt(qi, p) <= distSqDPt(qo, p) ? v->inEdge : v->outEdge;
}

/* The drawing port of the pattern window with its origin from the scroll bars. */
void windowOriginFromScroll(void) {
  if (!gCurPatWindow) return;
  SetPortWindowPort(gCurPatWindow);
  setOriginFromScroll(gCurPatWindow);
}

}  // namespace

/* ---------------------------------------------------------------- the fold */

int foldPatAtSplit(PatRec **pat) {
  if (!pat || !patHasSplit(pat)) return 0;
  deselectAttachmentsOfSel();
  VertexRec *a = nullptr, *b = nullptr;
  double la = 0, lb = 0, lc = 0;
  if (!findSplitEnds(pat, &a, &b) || a == b || !normLineFromPts(a->pos, b->pos, &la, &lb, &lc)) {
    beepWithMessage(kBeepFoldNoEnds);
    return 0;
  }
  windowOriginFromScroll();
  if (!mirrorOutlineSpan(a, b, la, lb, lc)) return 0;
  (*pat)->outline = a;
  (*pat)->attrs ^= kAttrSplitApplied;
  (*pat)->status |= kStatusRgnStale;
  updatePatAfterEdit(pat);
  return 1;
}

long doFoldAtSplit(void) {
  if (!gCurPatDoc) return 0;
  PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
  if (!pat || !patHasSplit(pat)) return 0;
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgFoldNotAllowed);
    return 0;
  }
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)pat;
  return doRegisteredCmd(kCodeFold, kFormUsual, args);
}

/* ---------------------------------------------------------------- the fold line */

int addBisectorEnds(VertexRec *v1, VertexRec *v2, VertexRec **outA, VertexRec **outB) {
  if (!v1 || !v2 || !v1->owner) return 0;
  PatRec **pat = v1->owner;
  const DPoint p1 = v1->pos, p2 = v2->pos;
  const DPoint m = makeDPt((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
  double a = 0, b = 0, c = 0;
  if (!perpLineEqAtPt(m, p1, p2, &a, &b, &c)) return 0;
  DPoint pts[kMaxBoundCrossings];
  EdgeRec *edges[kMaxBoundCrossings];
  const long n = intsctLineWithBound((*pat)->outline, a, b, c, pts, edges, kMaxBoundCrossings);
  if (n < 2) return 0;
  DPoint q;
  ptAlongLineEq(m, a, b, 1.0, &q.x, &q.y);
  const bool alongY = fabs(m.x - q.x) < kParamAxisTol;
  auto param = [&](DPoint p) { return alongY ? (p.y - m.y) / (q.y - m.y) : (p.x - m.x) / (q.x - m.x); };
  long iMin = 0, iMax = 0;
  for (long i = 1; i < n; i++) {
    if (param(pts[i]) < param(pts[iMin])) iMin = i;
    if (param(pts[i]) > param(pts[iMax])) iMax = i;
  }
  if (iMin == iMax) return 0;
  EdgeRec *edgeB = edges[iMax];
  const bool sameEdge = edges[iMin] == edgeB;
  VertexRec *va = addVertexOnEdge(pts[iMin], edges[iMin], kVertexCorner, kEndReuseTolSq, 0);
  if (!va) return 0;
  /* An edge split for the first end is gone: the second end lies on one of its halves. */
  if (sameEdge && va != edgeB->start && va != edgeB->end) edgeB = edgeNearerTo(va, pts[iMax]);
  VertexRec *vb = addVertexOnEdge(pts[iMax], edgeB, kVertexCorner, kEndReuseTolSq, 0);
  if (!vb || vb == va) return 0;
  *outA = va;
  *outB = vb;
  return 1;
}

int makeFoldSplitLine(int32_t mode, VertexRec *v1, VertexRec *v2) {
  if (!v1 || !v2 || v1 == v2 || !v1->owner || v1->owner != v2->owner) return 0;
  if (isNearDPt(v1->pos, v2->pos, kPtTolSq)) return 0;
  PatRec **pat = v1->owner;
  if (patHasSplit(pat)) return 0;
  if ((*pat)->split) {
    /* A hidden split line counts as none: it makes way for the fold line. */
    disposePatSplit((*pat)->split);
    (*pat)->split = nullptr;
  }
  VertexRec *a = v1, *b = v2;
  if (mode == kModeFoldBisector) {
    if (!addBisectorEnds(v1, v2, &a, &b)) return 0;
  } else if (isInner(v1) || isInner(v2)) {
    return 0;
  }
  Handle h = NewHandle((Size)(2 * sizeof(DPoint)));
  if (allocFailed(h)) return 0;
  ((DPoint *)*h)[0] = a->pos;
  ((DPoint *)*h)[1] = b->pos;
  VertexRec *ring = makeBoundFromPts(pat, 2, h);
  DisposeHandle(h);
  if (!ring) return 0;
  clearPatSelFree(pat);
  if (!attachPatSplit(ring, a->inEdge, b->inEdge, endParamOf(a->inEdge), endParamOf(b->inEdge))) {
    disposeBound(ring);
    return 0;
  }
  return foldPatAtSplit(pat);
}

int32_t foldCmdCallback(CmdArgsRec args) {
  if (args.mode == kModeFoldThroughVertices || args.mode == kModeFoldBisector)
    return makeFoldSplitLine(args.mode, (VertexRec *)args.ref1, (VertexRec *)args.ref2);
  return foldPatAtSplit((PatRec **)args.ref1);
}

/* ---------------------------------------------------------------- the picks */

void startFoldLinePick(int32_t mode) { setEditMode(mode, 1); }

void clearPickMode(void) { clearEditMode(); }

long pickFoldLineVertices(Point, DPoint pt, int16_t, int32_t mode) {
  if (!gCurPatDoc) return 0;
  VertexRec *v1 = findAnyVertexAtPt(pt);
  if (!v1 || !v1->owner) {
    beepWithMessage(kBeepFoldNothing);
    clearPickMode();
    return 0;
  }
  if (mode == kModeFoldThroughVertices && isInner(v1)) {
    beepWithMessage(kBeepFoldInnerFirst);
    clearPickMode();
    return 0;
  }
  PatRec **pat = v1->owner;
  /* These keep the mode: the user may pick on another pattern. */
  if (patHasSplit(pat)) {
    beepWithMessage(kBeepFoldHasSplit);
    return 0;
  }
  if ((*pat)->attrs & kAttrOpen) {
    beepWithMessage(kBeepFoldOpen);
    return 0;
  }
  if ((*pat)->attrs & kAttrLinkedCopy) {
    beepWithMessage(kBeepFoldLinkedCopy);
    return 0;
  }
  hiliteVertex(v1);
  Point where;
  VertexRec *v2 = nullptr;
  short refusal = 0;
  if (!getToolClick(&where)) {
    refusal = kBeepFoldSamePoint;
  } else {
    DPoint p2;
    viewPtToModel(where, &p2);
    v2 = findAnyVertexAtPt(p2);
    if (!v2 || v2 == v1 || isNearDPt(v1->pos, v2->pos, kPtTolSq)) refusal = kBeepFoldSamePoint;
    else if (mode == kModeFoldThroughVertices && isInner(v2)) refusal = kBeepFoldNothing;
    else if (v2->owner != pat) refusal = kBeepFoldOtherPattern;
  }
  if (refusal) {
    beepWithMessage(refusal);
    hiliteVertex(v1);
    clearPickMode();
    return 0;
  }
  hiliteVertex(v2);
  clearPickMode();
  windowOriginFromScroll();
  hiliteVertex(v2);
  hiliteVertex(v1);
  selectPat(pat, 1);
  invalSelSummary();
  CmdArgsRec args = cmdArgs(mode);
  args.pt1 = pt;
  args.ref1 = (intptr_t)v1;
  args.ref2 = (intptr_t)v2;
  /* The fold line's vertices go in before the fold can still fail, so a failure is put back. */
  return doRegisteredCmd(kCodeFold, kFormFoldLine, args);
}
