/*
 * digitpat.cpp: the pattern made from digitized data, reopening and abandoning (see digitpat.h).
 */
#include "design/garments/digitpat.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitpen.h"
#include "design/garments/digitwork.h"
#include "design/garments/garmentinfo.h"
#include "design/garments/modegarments.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/pickradius.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "patmodel/splinegrules.h"
#include "patmodel/splineruns.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"

namespace {

// Builds a pattern from the points, flags and grade points held in gDigitWork. finishDigitPat
// checks that the data are complete, makes the outline, then adds inner points, rotation, grade
// rules and finally curves, and records the result in gDigitContext. reopenDigitPat uses that
// record to delete the pattern while keeping the work data, and abandonDigitPat throws the work
// data away. Both records sit behind handles, so their pointers are fetched anew after calls that
// may allocate or resize memory.
constexpr double kDigitNearSq = 0.25;

DigitWorkRec *work(void) { return gDigitWork ? *gDigitWork : nullptr; }
DigitContextRec *context(void) { return gDigitContext ? *gDigitContext : nullptr; }
int32_t gradedSizes(void) { return context() ? context()->gradedSizeCount : 0; }
bool penActive(void) { return gDigitModel32 == kDigitModelPen; }

/* Refusals through digitWarn; the pen abandons the data of an outline too short to make. */
int refuseShort(int32_t message) {
  digitWarn(message);
  if (penActive()) {
    // The work record is gone after this, so a caller must return without touching a pointer it
    // fetched earlier, as finishDigitPat does.
    disposeDigitWork();
    if (context()) context()->finished = 1;
  }
  return 0;
}

/* The vertices of the new outline in digitizing order: point 0 at the first vertex, forward
   when the first vertex's next lies at point 1, else backward (the outline was turned). */
std::vector<VertexRec *> walkOutline(PatRec **pat, bool *forward) {
  std::vector<VertexRec *> out;
  const DigitWorkRec *w = work();
  VertexRec *first = (*pat)->outline;
  // An empty result leaves *forward unset, which is why callers start it at true.
  if (!first || !w || w->boundCount == 0) return out;
  /* Point 0 sits at the first vertex; an open outline that was turned starts at its other
     end, so the vertex at point 0 is looked for. */
  const DPoint p0 = digitPt(w->boundPts, 0);
  VertexRec *start = first;
  for (VertexRec *v = first;;) {
    if (equalDPt(v->pos, p0)) {
      start = v;
      break;
    }
    v = v->next;
    if (!v || v == first) break;
  }
  *forward = w->boundCount < 2 || (start->next && equalDPt(start->next->pos, digitPt(w->boundPts, 1)));
  VertexRec *v = start;
  // The point count ends the walk on a closed ring, and the null test ends it on an open outline.
  // Index i in the result therefore matches point i of the work data and its flag.
  for (int32_t i = 0; i < w->boundCount && v; i++) {
    out.push_back(v);
    v = *forward ? v->next : v->prev;
  }
  return out;
}

/* Gives rule the deltas of the active non-base sizes from the grade points from *next on. */
void fillGradeRule(GRuleRec **rule, DPoint base, Handle points, int32_t count, int32_t *next) {
  GRuleRec *r = *rule;
  const int32_t n = r->sizeCount < kMaxSizes ? r->sizeCount : kMaxSizes;
  for (int32_t s = 0; s < kMaxSizes; s++) r->isExplicit[s] = s < n && s < gSizeCount ? gSizeFlags[s] : 0;
  // The base size is the digitized vertex itself, so it has no grade point and must not use one
  // up.
  if (r->baseSize >= 0 && r->baseSize < kMaxSizes) r->isExplicit[r->baseSize] = 0;
  for (int32_t s = 0; s < n; s++) {
    if (s == r->baseSize || !r->isExplicit[s]) continue;
    if (*next >= count) break;
    // The position carries over from vertex to vertex, so graded points have to be visited in
    // digitizing order. With five active sizes and base 2, one vertex uses four points, for sizes
    // 0, 1, 3 and 4.
    const DPoint g = digitPt(points, (*next)++);
    // Deltas are offsets from the base point in units of gPickRadius: base 10, grade point 13 and
    // a radius of 2 give 1.5.
    r->deltas[s].x = (g.x - base.x) / gPickRadius;
    r->deltas[s].y = (g.y - base.y) / gPickRadius;
  }
  interpolateGRule(rule);
}

int makeGradeRuleFor(PatRec **pat, VertexRec *v, Handle points, int32_t count, int32_t *next) {
  // The new rule is made before the old one is disposed, so a failure leaves the vertex with the
  // rule it had.
  GRuleRec **rule = newGRuleForPat(pat);
  if (!rule) return 0;
  if (v->gRule) disposeGRule(v->gRule);
  v->gRule = rule;
  fillGradeRule(rule, v->pos, points, count, next);
  return 1;
}

void setDigitNotch(VertexRec *v, const DPoint *dir) {
  if (v->kind != kVertexCurve && !makeNotchVertex(v, dir == nullptr)) {
    fatalIfNil(nullptr);
    return;
  }
  if (dir) {
    *v->dirPoint = *dir;
    v->dirMode = 1;  /* set from two points: kept as digitized */
  }
}

/* One spline edge over the vertices from a forward to b. */
void splineOverRun(VertexRec *a, VertexRec *b, bool *stop) {
  SplineRec *rec = makeSplineFromRun(a, b);
  if (!rec) {
    *stop = true;
    return;
  }
  if (!replaceSpanBySpline(a, b, *rec)) {
    // The edge did not take the spline, so its arrays still belong to rec and are freed with it.
    disposeSpline(rec);
    *stop = true;
    return;
  }
  // Emptying rec first keeps disposeSpline from freeing arrays that the edge now uses.
  initSpline(rec, 0);  /* the edge owns the arrays now */
  disposeSpline(rec);
  EdgeRec *edge = a->outEdge;
  setSplineGRules(edge, makeSplineGRules(edge, edge->spline));
}

/* The newest history entry of an outline point goes with the point dropped at the finish. */
void dropNewestOutlineEntry(void) {
  DigitWorkRec *w = work();
  // The search runs backwards because entries of other kinds may follow the last outline point in
  // the history.
  for (int32_t i = w->historyCount - 1; i >= 0; i--) {
    const int32_t code = digitHistoryAt(i);
    if (code == kDigitCodeCorner || code == kDigitCodeNotchPt || code == kDigitCodeNotch) {
      int32_t *h = (int32_t *)*w->history;
      // Closes the gap left by the entry: with 6 entries and i = 3, the last 2 move down by one.
      memmove(h + i, h + i + 1, (size_t)(w->historyCount - 1 - i) * sizeof(int32_t));
      w->historyCount--;
      SetHandleSize(w->history, (Size)w->historyCount * (Size)sizeof(int32_t));
      return;
    }
  }
}

}  // namespace

int setPatRotationFromLine(PatRec **pat, double fromX, double fromY, double toX, double toY) {
  double dx = toX - fromX, dy = toY - fromY;
  // Differences below 0.0001 count as zero, so a line that is all but parallel to an axis gives an
  // exact 0 or 1. A line without length keeps cosine 1 and sine 0, meaning no rotation.
  if (fabs(dx) < 0.0001) dx = 0;
  if (fabs(dy) < 0.0001) dy = 0;
  const double len = hypot(dx, dy);
  double c = 1, s = 0;
  if (len > 0) {
    const bool vertical = gCurPatDoc && (*gCurPatDoc)->grainDir == kGrainVertical;
    /* The angle from the grain axis to the line. */
    c = vertical ? dy / len : dx / len;
    // For a line from (0,0) to (3,4) a horizontal grain gives cosine 0.6 and sine 0.8, and a
    // vertical grain gives 0.8 and -0.6.
    s = vertical ? -dx / len : dy / len;
  }
  (*pat)->rotCos = c;
  (*pat)->rotSin = s;
  return 1;
}

int finishDigitPat(Boolean open) {
  DigitWorkRec *w = work();
  PatDoc **doc = gCurPatDoc;
  if (!w || !doc) return 0;
  /* A last point back on the start is dropped below: it does not count as a point of its own,
     or a closed outline of two points would be made. */
  const bool closes = w->boundCount > 1 && isNearDPt(digitPt(w->boundPts, 0),
                                                     digitPt(w->boundPts, w->boundCount - 1), kDigitNearSq);
  // A repeated start is taken off the count of main points unless it is of kind kDigitNotch. Three
  // corners and a return to the first count 4, less 1, and pass; two corners and a return leave 2
  // and are refused.
  const bool closesOnMain = closes && (digitFlag(w->boundFlags, w->boundCount - 1) & kDigitKindMask) != kDigitNotch;
  const int32_t mains = w->boundMainCount - (closesOnMain ? 1 : 0);
  if (!open && mains < 3) return refuseShort(kDigitMsgFewClosed);
  if (open && mains < 2) return refuseShort(kDigitMsgFewOpen);
  if (w->directionState != 2) {
    digitWarn(kDigitMsgNoDirection);
    // The pen carries on without a direction line; setDigitGrainLine then leaves the rotation
    // alone.
    if (!penActive()) return 0;
  }
  // Grading has to be either not begun or complete for all graded sizes; a count in between is
  // refused except with the pen.
  if (w->gradeProgress != 0 && w->gradeProgress != gradedSizes()) {
    digitWarn(kDigitMsgGradeIncomplete);
    if (!penActive()) return 0;
  }
  if (closes) {
    /* An outline digitized back onto its start does not repeat the start. */
    const int32_t list = gDigitLastList;
    if (removeBoundPoint()) dropNewestOutlineEntry();
    gDigitLastList = list;
  }
  // Removing the point may have resized or moved the work data, so the pointer is fetched again.
  w = work();
  if (!makePatFromPoints(doc, w->boundCount, w->boundPts, open ? 1 : 0)) return 0;
  PatRec **pat = (*doc)->firstPat;
  deselectPat(pat, 1);
  if (gCurPatWindow) gGarmentDocHooks.setDocModified(gCurPatWindow);
  // This may turn the outline, so digitizing order and vertex order can differ from here on;
  // walkOutline finds out which way they run. If it fails, the new pattern is removed again.
  if (!assureCcwise(pat)) {
    (*doc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  addDigitInnerPoints(pat);
  setDigitGrainLine(pat);
  // Grading has to come before the curves: makeDigitCurves replaces spans of vertices by splines,
  // after which walkOutline could no longer match points to vertices one to one.
  const int graded = gradeDigitVertices(pat);
  makeDigitCurves(pat, open);
  drawDigitMarks();
  if (gCurPatWindow) drawPat(pat);
  if (graded && buildGradedBounds(pat) && gCurPatWindow) drawGradedOutlines(pat);
  if (context()) {
    // Marks the data as used, so closePendingDigitPat does not make them again. The id, not a
    // pointer, is kept for reopenDigitPat, which copes with a pattern deleted meanwhile.
    context()->finished = 1;
    context()->madePatId = (*pat)->id;
  }
  return 1;
}

void addDigitInnerPoints(PatRec **pat) {
  const DigitWorkRec *w = work();
  int32_t flagged = 0;
  for (int32_t i = 0; i < w->innerCount; i++)
    if (digitFlag(w->innerFlags, i) & kDigitGraded) flagged++;
  // Rules are made only when the number of flagged points fits the number of grade points;
  // otherwise the inner points are added ungraded.
  const bool grade = checkGradeCount(flagged, w->innerGradeCount, gradedSizes()) != 0;
  int32_t next = 0;
  // The work record is fetched anew on each pass because adding a point may allocate memory. If a
  // point cannot be added, the ones before it stay.
  for (int32_t i = 0; i < work()->innerCount; i++) {
    const DPoint p = digitPt(work()->innerPts, i);
    VertexRec *v = addPatPoint(p.x, p.y, pat);
    if (!v) return;
    if (grade && (digitFlag(work()->innerFlags, i) & kDigitGraded))
      makeGradeRuleFor(pat, v, work()->innerGradePts, work()->innerGradeCount, &next);
  }
}

void setDigitGrainLine(PatRec **pat) {
  const DigitWorkRec *w = work();
  if (w->directionState == 2)
    setPatRotationFromLine(pat, w->directionFrom.x, w->directionFrom.y, w->directionTo.x,
                           w->directionTo.y);
}

int gradeDigitVertices(PatRec **pat) {
  const DigitWorkRec *w = work();
  if (w->boundGradeCount == 0) return 0;
  int32_t flagged = 0;
  for (int32_t i = 0; i < w->boundCount; i++)
    if (digitFlag(w->boundFlags, i) & kDigitGraded) flagged++;
  // Only the pen needs this check, since finishDigitPat lets it through with incomplete grading
  // and refuses the other models.
  if (penActive() && !checkGradeCount(flagged, w->boundGradeCount, gradedSizes())) return 0;
  bool forward = true;
  std::vector<VertexRec *> vs = walkOutline(pat, &forward);
  int32_t next = 0;
  for (int32_t i = 0; i < (int32_t)vs.size(); i++)
    if (digitFlag(work()->boundFlags, i) & kDigitGraded)
      makeGradeRuleFor(pat, vs[(size_t)i], work()->boundGradePts, work()->boundGradeCount, &next);
  return 1;
}

void makeDigitCurves(PatRec **pat, Boolean open) {
  bool forward = true;
  std::vector<VertexRec *> vs = walkOutline(pat, &forward);
  const int32_t n = (int32_t)vs.size();
  int32_t dir = 0, runStart = -1;
  bool stop = false;
  for (int32_t i = 0; i < n && !stop; i++) {
    const DigitWorkRec *w = work();
    const uint8_t flag = digitFlag(w->boundFlags, i);
    const int32_t kind = flag & kDigitKindMask;
    if (kind == kDigitNotchPt) {
      if ((flag & kDigitHasDir) && dir < w->notchDirCount) {
        // The index advances for the large tablet too, although its direction is not used, so
        // directions stay paired with their flagged points.
        const DPoint d = digitPt(w->notchDirPts, dir++);
        if (gDigitModel32 != kDigitModelLarge) setDigitNotch(vs[(size_t)i], &d);
        else setDigitNotch(vs[(size_t)i], nullptr);
      } else {
        setDigitNotch(vs[(size_t)i], nullptr);
      }
    } else if (kind == kDigitNotch) {
      // A curve starts at the point before its first kDigitNotch point. With kinds corner, notch,
      // notch, corner, the run goes from 0 to 3 and becomes one spline.
      if (runStart < 0) runStart = i > 0 ? i - 1 : 0;
      const bool last = i == n - 1;
      const bool nextIsNotch = !last && (digitFlag(w->boundFlags, i + 1) & kDigitKindMask) == kDigitNotch;
      if (nextIsNotch) continue;
      // On a closed outline a run that reaches the last point ends at point 0; on an open one it
      // ends at the last point itself.
      const int32_t end = last ? (open ? i : 0) : i + 1;
      VertexRec *a = vs[(size_t)runStart], *b = vs[(size_t)end];
      // On a turned outline the digitizing order runs against the next links, so the ends are
      // swapped to give splineOverRun a forward span.
      if (!forward) {
        VertexRec *t = a;
        a = b;
        b = t;
      }
      // A run starting and ending at the same vertex, as when a closed outline has only curve
      // points, has no span to replace.
      if (a != b) splineOverRun(a, b, &stop);
      runStart = -1;
    }
  }
}

int reopenDigitPat(void) {
  DigitContextRec *c = context();
  PatDoc **doc = gCurPatDoc;
  if (!c || !doc || penActive()) return 0;
  PatRec **pat = c->madePatId ? findPatByID(c->madePatId, doc) : nullptr;
  if (!pat || !gDigitWork) {
    /* Nothing was made from these data (they were abandoned) or the pattern is gone. */
    digitWarn(kDigitMsgNothingUndo);
    return 0;
  }
  // Erasing needs the pattern's geometry, so it comes before the deletion.
  if (gCurPatWindow) {
    erasePat(pat);
    eraseGradedOutlines(pat);
  }
  // Deleting the head of the list returns the new head, which must be stored in the document;
  // other patterns are unlinked by deletePat.
  if ((*doc)->firstPat == pat) (*doc)->firstPat = deleteFirstPat(pat, 1);
  else deletePat(pat, 1);
  context()->madePatId = 0;
  context()->finished = 0;
  drawDigitMarks();
  return 1;
}

int abandonDigitPat(void) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  // Only unfinished data with some history can be abandoned. The pen is not asked to confirm; with
  // other models a refusal keeps everything.
  if (w->historyCount > 0 && !(context() && context()->finished)) {
    if (!penActive()) {
      Str255 text;
      GetIndString(text, kDigitMessageList, kDigitMsgLoseData);
      if (!askText(text, 1)) return 0;
    }
    drawDigitMarks();
    disposeDigitWork();
    if (context()) {
      context()->finished = 1;
      // Clearing the id makes a later reopenDigitPat report that there is nothing to reopen.
      context()->madePatId = 0;
    }
    return 1;
  }
  digitWarn(kDigitMsgNothingAbandon);
  return 0;
}

int closePendingDigitPat(Boolean *tried) {
  if (!context() || context()->finished) return 0;
  // Set only when unfinished data exist, so the caller can tell a failed finish from having
  // nothing to finish, as both return 0. The outline is then finished as a closed one.
  if (tried) *tried = 1;
  return finishDigitPat(0);
}
