/*
 * curvecopy.cpp: the curve-copy commands (see curvecopy.h).
 */
#include "design/commands/curvecopy.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/edgepick.h"
#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/pickradius.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"

namespace {

enum { kBeepNoEdge = 5, kBeepSameEdge = 53 };
enum { kMsgDartEdge = 36 };
constexpr double kChordSameLen = 0.0001;

double chord(const EdgeRec *e) {
  double dx = e->end->pos.x - e->start->pos.x, dy = e->end->pos.y - e->start->pos.y;
  return sqrt(dx * dx + dy * dy);
}

int chordsAgree(const EdgeRec *a, const EdgeRec *b) {
  // Both sides are divided by the pick radius, so this compares the plain chord difference with
  // kCurveCopyChordTol: chords of 10.0 and 10.8 agree, chords of 10.0 and 11.5 do not.
  return fabs(chord(a) / gPickRadius - chord(b) / gPickRadius) <= kCurveCopyChordTol / gPickRadius;
}

DPoint splineFirst(const SplineRec *s) { return ((DPoint *)*s->nodes)[0]; }
// The last node is read at count - 2, not count - 1: with a count of 5 it is nodes[3].
DPoint splineLast(const SplineRec *s) { return ((DPoint *)*s->nodes)[s->count - 2]; }


}  // namespace

int copyEdgeShape(const EdgeRec *S, EdgeRec *T, const VertexRec *a, const VertexRec *b,
                  int32_t variant, int fitByShift) {
  // A source without spline data just takes T's curve away. T gets the source's curve type, except
  // that a spline type with no spline behind it becomes a line.
  if (S->curveType != kCurveSpline || !S->spline) {
    disposeEdgeCurve(T);
    T->curveType = S->curveType == kCurveSpline ? kCurveLine : S->curveType;
    return 1;
  }
  /* The copy is shaped on a scratch edge, then handed to T. */
  EdgeRec work = {};
  work.curveType = kCurveLine;
  int ok = variant == 1 ? copyEdge(S, &work) : copyEdgeReversed(S, &work);
  if (!ok || !work.spline) {
    disposeEdgeCurve(&work);
    disposeEdgeCurve(T);
    T->curveType = kCurveLine;
    return 0;
  }
  DPoint s0 = splineFirst(work.spline);
  // The mirror constant is twice the start's y, so the start stays where it is: with the start at
  // y = 3, a point at y = 5 goes to 6 - 5 = 1.
  if (variant == 2) mirrorSplineY(&work, 2 * s0.y);
  s0 = splineFirst(work.spline);
  // The move comes before the turn. Once the start lies on a, turning about a leaves it there and
  // only the far end swings round.
  offsetSpline(&work, a->pos.x - s0.x, a->pos.y - s0.y);
  DPoint s1 = splineLast(work.spline);
  double angFrom = atan2(s1.y - a->pos.y, s1.x - a->pos.x);
  double angTo = atan2(b->pos.y - a->pos.y, b->pos.x - a->pos.x);
  // A chord lying at 30 degrees with its target at 90 is turned by 60. The difference needs no
  // wrapping into one full turn, because only its sine and cosine are used.
  double turn = angTo - angFrom;
  rotateSpline(&work, a->pos, cos(turn), sin(turn));
  /* The spline runs from a to b; T runs from its start to its end. */
  int reversed = a == T->end;
  disposeEdgeCurve(T);
  T->curveType = kCurveSpline;
  if (reversed) {
    T->spline = newEdgeSpline();
    // A reversed copy needs a spline of its own. If that fails, the half-made spline and the
    // scratch one are both freed and T stays a line without a spline.
    if (allocFailed(T->spline) || !copySplineReversed(work.spline, T->spline)) {
      if (T->spline) DisposePtr((Ptr)T->spline);
      T->spline = nullptr;
      T->curveType = kCurveLine;
      disposeEdgeCurve(&work);
      return 0;
    }
    disposeEdgeCurve(&work);
  } else {
    // T takes over the scratch spline itself. Clearing the scratch pointer leaves T as its single
    // owner.
    T->spline = work.spline;
    work.spline = nullptr;
  }
  /* The far end onto b. */
  int farAtStart = reversed;
  // When T runs from b to a, the end that belongs on b is T's start, hence the flag.
  DPoint far = farAtStart ? splineFirst(T->spline) : splineLast(T->spline);
  double gapx = b->pos.x - far.x, gapy = b->pos.y - far.y;
  if (gapx * gapx + gapy * gapy >= kChordSameLen * kChordSameLen) {
    // The two calls name the end differently: dragSplineEnd takes 1 for the start and 2 for the
    // end, setSplineEnd takes 1 for the start and 0 for the end.
    if (fitByShift) dragSplineEnd(T, gapx, gapy, farAtStart ? 1 : 2);
    else setSplineEnd(T, b->pos, farAtStart);
  }
  // Both ends are set to the exact vertex positions, which also removes a gap too small for the
  // fitting above.
  setSplineEndPt(T, T->start->pos, 1);
  setSplineEndPt(T, T->end->pos, 0);
  return 1;
}

int copyCurveToEdge(EdgeRec *S, EdgeRec *T, VertexRec *a, VertexRec *b, int32_t variant) {
  // One spline among the two is enough to go on: a straight source straightens a curved target.
  if (S->curveType != kCurveSpline && T->curveType != kCurveSpline) {
    /* Both straight: nothing would change, so nothing is recorded. */
    endCurveCopyMode();
    return 0;
  }
  int ok = copyEdgeShape(S, T, a, b, variant, 0);
  endCurveCopyMode();
  if (ok) {
    updatePatAfterEdit(T->owner);
    calcPatGrainLine(gCurPatDoc, T->owner);
  }
  return ok;
}

int checkCurveCopyChords(void) {
  EdgeRec *first = pickedEdge(0);
  if (!first) return 0;
  // The first edge that disagrees ends the loop with the question, and that one answer stands for
  // the edges not yet compared.
  for (int32_t i = 1; i < pickedEdgeCount(); i++)
    if (!chordsAgree(first, pickedEdge(i))) return askByIndex(kMsgChordsDiffer, 4);
  return 1;
}

int copyCurveToPickedEdges(int32_t variant) {
  EdgeRec *first = pickedEdge(0);
  int any = 0;
  for (int32_t i = 1; first && i < pickedEdgeCount(); i++) {
    EdgeRec *e = pickedEdge(i);
    if (first->curveType != kCurveSpline && e->curveType != kCurveSpline) continue;
    VertexRec *c = variant == 1 ? e->start : e->end;
    VertexRec *d = variant == 1 ? e->end : e->start;
    // An edge whose copy fails is passed over and the rest still get theirs, so a result of 1 does
    // not mean that every edge changed.
    if (!copyEdgeShape(first, e, c, d, variant, 1)) continue;
    updatePatAfterEdit(e->owner);
    calcPatGrainLine(gCurPatDoc, e->owner);
    any = 1;
  }
  return any;
}

long copyCurveToClickedEdge(Point where, DPoint pt, int16_t, int32_t variant) {
  // The target has to be read before the selection is cleared below; it is then selected again on
  // its own.
  EdgeRec *T = (EdgeRec *)getFirstSelVisObj(5);
  if (!T) return 0;
  deselectAll(gCurPatDoc, 1);
  selectEdge(T, 1);
  invalSelSummary();
  if (isDartEdge(T)) {
    doMessage(kMsgDartEdge);
    endCurveCopyMode();
    return 0;
  }
  EdgeRec *S = findEdgeAtPt(pt);
  if (!S) {
    endCurveCopyMode();
    beepWithMessage(kBeepNoEdge);
    return 0;
  }
  if (S == T) {
    endCurveCopyMode();
    beepWithMessage(kBeepSameEdge);
    return 0;
  }
  VertexRec *a = variant == 1 ? T->start : T->end;
  VertexRec *b = variant == 1 ? T->end : T->start;
  if (!chordsAgree(S, T)) {
    doMessage(kMsgChordsDiffer);
    endCurveCopyMode();
    return 0;
  }
  CmdArgsRec args = cmdArgs(variant);
  args.scrPt1 = where;
  args.ref1 = (intptr_t)S;
  args.ref2 = (intptr_t)T;
  args.ref3 = (intptr_t)a;
  args.ref4 = (intptr_t)b;
  // Variants 1, 2 and 3 become commands 33, 34 and 35. The edges and vertices travel as integers
  // in the reference fields.
  int32_t r = doRegisteredCmd(variant + 32, kFormUsual, args);
  // The edit mode can still be on when the command comes back, so it is ended here in that case.
  if (gCurPatDoc && (*(*gCurPatDoc)->state)->editMode != 0) endCurveCopyMode();
  return r;
}
