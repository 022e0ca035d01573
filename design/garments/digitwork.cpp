/*
 * digitwork.cpp: the digitized pattern record, its acceptance rules, undo and marks (see
 * digitwork.h).
 */
#include "design/garments/digitwork.h"

#include "design/garments/digitmode.h"
#include "design/garments/modegarments.h"
#include "output/draw/drawmarks.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

// Keeps the pattern being digitized as one record of eight growable arrays, and accepts or refuses
// points as they arrive. The add methods check a point, append it and draw its mark; they write no
// history themselves, which goes in through addDigitHistory. undoDigitAction reads the newest
// history code, runs the matching remove method and then drops the entry. Marks are drawn in
// exclusive-or, so adding and removing draw the same shape. The record is a relocatable block, so
// a pointer from work() is fetched again after calls that may resize a handle or show an alert.
DigitWorkRec **gDigitWork = nullptr;
// Tells addGradePoint and removeGrading which list they work on. Adding an outline or inner point
// sets it, and undoing one works it out again from the history.
int32_t gDigitLastList = kDigitOutlineList;

namespace {

// Corresponds to a distance of 0.5: points at (10, 10) and (10.3, 10.3) are 0.18 apart when
// squared and count as one.
constexpr double kDigitNearSq = 0.25;  /* squared model distance of points taken as one */

DigitWorkRec *work(void) { return gDigitWork ? *gDigitWork : nullptr; }
DigitContextRec *context(void) { return gDigitContext ? *gDigitContext : nullptr; }
// Zero without a context, in which case addGradePoint refuses even the first grade point, because
// its progress of 0 already equals the count.
int32_t gradedSizes(void) { return context() ? context()->gradedSizeCount : 0; }
// With the pen model no marks are drawn, and an incomplete grading is reported but does not stop
// the next point.
bool penActive(void) { return gDigitModel32 == kDigitModelPen; }

/* Resizes an array handle to count elements of size bytes; a failure to grow ends the
   program with the memory manager's code, as the data cannot be kept consistent otherwise. */
void resizeArray(Handle h, int32_t count, Size size) {
  SetHandleSize(h, (Size)count * size);
  const OSErr err = MemError();
  if (err != noErr) fatalErrorAlert(err);
}

// Advances the count as well, whereas pushFlag leaves it alone. A flag must therefore be pushed
// before its point, while the count is still the index of the new element.
void pushPt(Handle h, int32_t *count, DPoint p) {
  resizeArray(h, *count + 1, (Size)sizeof(DPoint));
  ((DPoint *)*h)[*count] = p;
  (*count)++;
}
void pushFlag(Handle h, int32_t count, uint8_t flag) {
  resizeArray(h, count + 1, 1);
  ((uint8_t *)*h)[count] = flag;
}
DPoint *ptAt(Handle h, int32_t i) { return &((DPoint *)*h)[i]; }
uint8_t *flagAt(Handle h, int32_t i) { return &((uint8_t *)*h)[i]; }

/* ---- Marks ---- */

struct MarkPen {
  GrafPtr port = nullptr;
  PenState pen{};
};

/* The current pattern window's port in exclusive-or mode; false when nothing is drawn (no
   window, or the pen is being replayed). */
bool beginMarks(MarkPen *m) {
  if (penActive() || !gCurPatWindow) return false;
  GetPort(&m->port);
  SetPortWindowPort(gCurPatWindow);
  // The pen state belongs to the current port, so it is saved after the switch to the pattern
  // window and must be restored before the old port returns.
  GetPenState(&m->pen);
  PenNormal();
  // In this mode a second drawing of the same mark restores the pixels beneath it, which is how
  // the remove methods erase.
  PenMode(patXor);
  return true;
}
void endMarks(MarkPen *m) {
  SetPenState(&m->pen);
  if (m->port) SetPort(m->port);
}

// A mark is erased correctly only while the view mapping is the one it was drawn with; after a
// change of view the marks need drawing afresh on a clean window.
Point viewOf(DPoint p) {
  Point q;
  modelToViewPt(p, &q);
  return q;
}

/* From 4 pixels below the point, two strokes rising 6 pixels to the upper left and right, and
   a short upright stroke. */
void notchPtMark(Point p) {
  MoveTo(p.h, (short)(p.v + 4));
  LineTo((short)(p.h - 6), (short)(p.v - 2));
  MoveTo(p.h, (short)(p.v + 3));
  LineTo((short)(p.h + 6), (short)(p.v - 3));
  MoveTo(p.h, (short)(p.v + 2));
  LineTo(p.h, (short)(p.v - 1));
}
/* A 7 x 7 circle with a cross of two 10-pixel strokes through the point. */
void crossCircleMark(Point p) {
  Rect r = {(short)(p.v - 3), (short)(p.h - 3), (short)(p.v + 4), (short)(p.h + 4)};
  FrameOval(&r);
  MoveTo((short)(p.h - 5), p.v);
  LineTo((short)(p.h + 4), p.v);
  MoveTo(p.h, (short)(p.v - 5));
  LineTo(p.h, (short)(p.v + 4));
}
/* A line 5 pixels down, 5 to the left and back to the point. */
void triangleMark(Point p) {
  MoveTo(p.h, (short)(p.v + 1));
  LineTo(p.h, (short)(p.v + 5));
  // The closing stroke ends at h - 1, beside the starting pixel, which would be inverted back if
  // it were drawn again.
  LineTo((short)(p.h - 5), (short)(p.v + 5));
  LineTo((short)(p.h - 1), (short)(p.v + 1));
}
void lineMark(DPoint a, DPoint b) {
  Point p = viewOf(a), q = viewOf(b);
  MoveTo(p.h, p.v);
  LineTo(q.h, q.v);
}

// The mask leaves out the graded and direction bits, so a point whose flag has gained them since
// it was drawn is still erased with its own shape.
void boundMark(uint8_t flag, DPoint p) {
  const Point q = viewOf(p);
  switch (flag & kDigitKindMask) {
    case kDigitCorner: drawCircleMark(q); break;
    case kDigitNotchPt: notchPtMark(q); break;
    default: drawSquareMark(q); break;
  }
}
// Draws what directionState says: nothing at 0, the first triangle at 1, both triangles and the
// line at 2. Callers changing the state must draw once before the change to erase and once after
// it.
void directionMarks(const DigitWorkRec *w) {
  if (w->directionState >= 1) triangleMark(viewOf(w->directionFrom));
  if (w->directionState == 2) {
    lineMark(w->directionFrom, w->directionTo);
    triangleMark(viewOf(w->directionTo));
  }
}

/* Runs one drawing step in the marks' pen. */
template <typename F> void withMarks(F f) {
  MarkPen m;
  if (!beginMarks(&m)) return;
  f();
  endMarks(&m);
}

/* The list of the newest point still in the history below entry limit (the data's own record
   of where the last point went): after an undo the grade points that follow belong to it. */
int32_t listOfNewestPoint(int32_t limit) {
  const DigitWorkRec *w = work();
  for (int32_t i = limit - 1; i >= 0; i--) {
    const int32_t code = ((int32_t *)*w->history)[i];
    if (code == kDigitCodeInner) return kDigitInnerList;
    if (code == kDigitCodeCorner || code == kDigitCodeNotchPt || code == kDigitCodeNotch)
      return kDigitOutlineList;
  }
  return kDigitOutlineList;
}

/* The refusal of an incomplete grading, which the pen logs and lets pass. */
bool gradingIncomplete(void) {
  const DigitWorkRec *w = work();
  if (w->gradeProgress == 0 || w->gradeProgress == gradedSizes()) return false;
  digitWarn(kDigitMsgGradeIncomplete);
  return !penActive();
}

}  // namespace

// These three accessors check neither the record nor the index: gDigitWork must exist and i must
// lie below the count of the array read.
DPoint digitPt(Handle h, int32_t i) { return *ptAt(h, i); }
uint8_t digitFlag(Handle h, int32_t i) { return *flagAt(h, i); }
int32_t digitHistoryAt(int32_t i) { return ((int32_t *)*(*gDigitWork)->history)[i]; }

// The previous record is discarded first, so after a failed allocation (result 0) there is no
// record at all.
int newDigitWork(void) {
  disposeDigitWork();
  Handle h = NewHandleClear((Size)sizeof(DigitWorkRec));
  if (allocFailed(h)) return 0;
  DigitWorkRec **w = (DigitWorkRec **)h;
  Handle *arrays[] = {&(*w)->boundPts, &(*w)->innerPts, &(*w)->notchDirPts,
                      &(*w)->boundGradePts, &(*w)->innerGradePts, &(*w)->boundFlags,
                      &(*w)->innerFlags, &(*w)->history};
  for (Handle *a : arrays) {
    Handle e = NewHandle(0);
    if (allocFailed(e)) {
      // Making the partial record current lets disposeDigitWork free it; array fields not yet
      // filled are null from NewHandleClear and are skipped there.
      gDigitWork = w;
      disposeDigitWork();
      return 0;
    }
    *a = e;
  }
  gDigitWork = w;
  gDigitLastList = kDigitOutlineList;
  // While finished is set, undoDigitAction refuses and drawDigitMarks draws nothing, so a new
  // record has to clear it.
  if (context()) context()->finished = 0;
  return 1;
}

// The array handles are copied out and freed before the record that holds them. Clearing
// gDigitWork makes a second call harmless and turns the add methods into refusals.
void disposeDigitWork(void) {
  if (!gDigitWork) return;
  DigitWorkRec *w = *gDigitWork;
  Handle arrays[] = {w->boundPts, w->innerPts, w->notchDirPts, w->boundGradePts,
                     w->innerGradePts, w->boundFlags, w->innerFlags, w->history};
  for (Handle a : arrays)
    if (a) DisposeHandle(a);
  DisposeHandle((Handle)gDigitWork);
  gDigitWork = nullptr;
}

// Returns 1 when the point was added and 0 when it was refused. The first outline point may not be
// a notch, and nearness is tested against the newest outline point only.
int addBoundPoint(int32_t kind, DPoint p) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  if (w->boundCount == 0) {
    if (kind == kDigitNotch) {
      digitWarn(kDigitMsgNotchFirst);
      return 0;
    }
  } else {
    if (gradingIncomplete()) return 0;
    w = work();
    if (isNearDPt(p, *ptAt(w->boundPts, w->boundCount - 1), kDigitNearSq)) {
      if (gDigitModel32 == kDigitModelLarge && kind == kDigitNotchPt) {
        /* The large tablet sends a corner point before the notch point at the same place:
           the notch point takes its place. */
        undoDigitAction();
      } else {
        // The large tablet's repeated point is dropped without a warning; other models report it.
        if (gDigitModel32 != kDigitModelLarge) digitWarn(kDigitMsgTooClose);
        return 0;
      }
    }
  }
  w = work();
  // Grading starts again from zero for the new point, whichever list it joins.
  w->gradeProgress = 0;
  gDigitLastList = kDigitOutlineList;
  pushFlag(w->boundFlags, w->boundCount, (uint8_t)kind);
  w = work();
  pushPt(w->boundPts, &w->boundCount, p);
  // Notches stay out of the main count; removeBoundPoint applies the same test so that the two
  // remain in step.
  if (kind != kDigitNotch) w->boundMainCount++;
  withMarks([&] { boundMark((uint8_t)kind, p); });
  return 1;
}

// Unlike a notch, an inner point needs no outline point before it. The incomplete grading check
// still applies, since both lists share gradeProgress.
int addInnerPoint(DPoint p) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  if (gradingIncomplete()) return 0;
  w = work();
  if (w->innerCount > 0 && isNearDPt(p, *ptAt(w->innerPts, w->innerCount - 1), kDigitNearSq)) {
    digitWarn(kDigitMsgTooClose);
    return 0;
  }
  w->gradeProgress = 0;
  gDigitLastList = kDigitInnerList;
  pushFlag(w->innerFlags, w->innerCount, kDigitInner);
  w = work();
  pushPt(w->innerPts, &w->innerCount, p);
  withMarks([&] { crossCircleMark(viewOf(p)); });
  return 1;
}

// A direction belongs to the newest outline point, even if inner points came later, and there is
// at most one for each notch point. It is stored without an index: the order of the points flagged
// kDigitHasDir is what pairs them with notchDirPts.
int addNotchDir(DPoint p) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  if (w->boundCount == 0 || !(*flagAt(w->boundFlags, w->boundCount - 1) & kDigitNotchPt)) {
    digitWarn(kDigitMsgNoNotchPt);
    return 0;
  }
  if (*flagAt(w->boundFlags, w->boundCount - 1) & kDigitHasDir) {
    digitWarn(kDigitMsgHasDir);
    return 0;
  }
  pushPt(w->notchDirPts, &w->notchDirCount, p);
  w = work();
  *flagAt(w->boundFlags, w->boundCount - 1) |= kDigitHasDir;
  const DPoint from = *ptAt(w->boundPts, w->boundCount - 1);
  withMarks([&] { lineMark(from, p); });
  return 1;
}

int addGradePoint(DPoint p) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  /* The last outline point decides even when the last point went to the inner list; a last
     list that undo emptied has no point to grade either. */
  const bool inner = gDigitLastList == kDigitInnerList;
  if (w->boundCount == 0 || (*flagAt(w->boundFlags, w->boundCount - 1) & kDigitNotch) ||
      (inner && w->innerCount == 0)) {
    digitWarn(kDigitMsgNoGradable);
    return 0;
  }
  if (w->gradeProgress == gradedSizes()) {
    digitWarn(kDigitMsgGradesDone);
    return 0;
  }
  // Counts the sizes done for the current point. With 3 graded sizes it goes 1, 2, 3, and a fourth
  // point is refused above.
  w->gradeProgress++;
  if (inner) {
    pushPt(w->innerGradePts, &w->innerGradeCount, p);
    w = work();
    *flagAt(w->innerFlags, w->innerCount - 1) |= kDigitGraded;
  } else {
    pushPt(w->boundGradePts, &w->boundGradeCount, p);
    w = work();
    *flagAt(w->boundFlags, w->boundCount - 1) |= kDigitGraded;
  }
  withMarks([&] { drawSmallXMark(viewOf(p)); });
  return 1;
}

int addDirectionPoint(DPoint p) {
  DigitWorkRec *w = work();
  if (!w) return 0;
  switch (w->directionState) {
    case 0:
      w->directionFrom = p;
      w->directionState = 1;
      withMarks([&] { directionMarks(work()); });
      return 1;
    case 1:
      if (isNearDPt(p, w->directionFrom, kDigitNearSq)) {
        digitWarn(kDigitMsgDirTooClose);
        return 0;
      }
      // Erases the lone first triangle while the state is still 1; the drawing after the change
      // puts it back with the line and the second triangle.
      withMarks([&] { directionMarks(work()); });
      w = work();
      w->directionTo = p;
      w->directionState = 2;
      withMarks([&] { directionMarks(work()); });
      return 1;
    default:
      digitWarn(kDigitMsgDirDone);
      return 0;
  }
}

void addDigitHistory(int32_t code) {
  DigitWorkRec *w = work();
  if (!w) return;
  resizeArray(w->history, w->historyCount + 1, (Size)sizeof(int32_t));
  w = work();
  ((int32_t *)*w->history)[w->historyCount++] = code;
}

// Does nothing on an empty history.
void dropDigitHistory(void) {
  DigitWorkRec *w = work();
  if (!w || w->historyCount == 0) return;
  w->historyCount--;
  SetHandleSize(w->history, (Size)w->historyCount * (Size)sizeof(int32_t));
}

// The entry is dropped only after its remover succeeds, so during the removal it is still the last
// one in the history. An unknown code or a failed removal leaves it in place and returns 0.
int undoDigitAction(void) {
  DigitWorkRec *w = work();
  if (!w || w->historyCount == 0 || (context() && context()->finished)) {
    digitWarn(kDigitMsgNothingUndo);
    return 0;
  }
  int result = 0;
  switch (((int32_t *)*w->history)[w->historyCount - 1]) {
    case kDigitCodeCorner:
    case kDigitCodeNotchPt:
    case kDigitCodeNotch: result = removeBoundPoint(); break;
    case kDigitCodeNotchDir: result = removeNotchDir(); break;
    case kDigitCodeGrade: result = removeGrading(); break;
    case kDigitCodeInner: result = removeInnerPoint(); break;
    case kDigitCodeDirection: result = removeDirection(); break;
    default: break;
  }
  if (result) dropDigitHistory();
  return result;
}

int removeBoundPoint(void) {
  DigitWorkRec *w = work();
  if (!w || w->boundCount == 0) {
    internalMessageC("removeBoundPoint(): nothing to remove");
    return 0;
  }
  const int32_t i = w->boundCount - 1;
  const uint8_t flag = *flagAt(w->boundFlags, i);
  const DPoint p = *ptAt(w->boundPts, i);
  // The mark is erased from copies of the flag and point taken before the arrays shrink.
  withMarks([&] { boundMark(flag, p); });
  w = work();
  if ((flag & kDigitKindMask) != kDigitNotch) w->boundMainCount--;
  w->boundCount--;
  SetHandleSize(w->boundPts, (Size)w->boundCount * (Size)sizeof(DPoint));
  SetHandleSize(w->boundFlags, (Size)w->boundCount);
  // The limit leaves out the entry being undone, which undoDigitAction has not dropped yet.
  // Undoing the inner point of corner, inner searches the corner alone and returns to the outline
  // list.
  gDigitLastList = listOfNewestPoint(w->historyCount - 1);
  return 1;
}

int removeInnerPoint(void) {
  DigitWorkRec *w = work();
  if (!w || w->innerCount == 0) {
    internalMessageC("removeBoundPoint(): nothing to remove");
    return 0;
  }
  const DPoint p = *ptAt(w->innerPts, w->innerCount - 1);
  withMarks([&] { crossCircleMark(viewOf(p)); });
  w = work();
  w->innerCount--;
  SetHandleSize(w->innerPts, (Size)w->innerCount * (Size)sizeof(DPoint));
  SetHandleSize(w->innerFlags, (Size)w->innerCount);
  gDigitLastList = listOfNewestPoint(w->historyCount - 1);
  return 1;
}

// Undo runs newest first, so the point that received this direction is once more the last outline
// point, and the last direction is its own.
int removeNotchDir(void) {
  DigitWorkRec *w = work();
  if (!w || w->notchDirCount == 0 || w->boundCount == 0) {
    internalMessageC("removeNotchDir(): nothing to remove");
    return 0;
  }
  const DPoint from = *ptAt(w->boundPts, w->boundCount - 1);
  const DPoint p = *ptAt(w->notchDirPts, w->notchDirCount - 1);
  withMarks([&] { lineMark(from, p); });
  w = work();
  *flagAt(w->boundFlags, w->boundCount - 1) &= (uint8_t)~kDigitHasDir;
  w->notchDirCount--;
  SetHandleSize(w->notchDirPts, (Size)w->notchDirCount * (Size)sizeof(DPoint));
  return 1;
}

// Takes back the newest grade point of the list named by gDigitLastList, which is right because
// removing a later point has already set that list back.
int removeGrading(void) {
  DigitWorkRec *w = work();
  const bool inner = gDigitLastList == kDigitInnerList;
  const int32_t have = w ? (inner ? w->innerGradeCount : w->boundGradeCount) : 0;
  if (!w || (w->boundGradeCount == 0 && w->innerGradeCount == 0) || have == 0) {
    internalMessageC("removeGrading(): nothing to remove");
    return 0;
  }
  // Progress is 0 here when a later point reset it and was then undone, so the earlier point's
  // full grading is being reopened. With 3 sizes, removing its last grade point leaves progress 2.
  if (w->gradeProgress == 0) w->gradeProgress = gradedSizes() - 1;
  else w->gradeProgress--;
  Handle pts = inner ? w->innerGradePts : w->boundGradePts;
  const DPoint p = *ptAt(pts, have - 1);
  withMarks([&] { drawSmallXMark(viewOf(p)); });
  w = work();
  if (inner) w->innerGradeCount--;
  else w->boundGradeCount--;
  SetHandleSize(pts, (Size)(have - 1) * (Size)sizeof(DPoint));
  Handle flags = inner ? w->innerFlags : w->boundFlags;
  const int32_t n = inner ? w->innerCount : w->boundCount;
  // The graded flag goes only with the point's first grade point: with 3 sizes progress falls 2,
  // 1, 0 and the flag is cleared at 0.
  if (w->gradeProgress <= 0 && n > 0) *flagAt(flags, n - 1) &= (uint8_t)~kDigitGraded;
  // With no graded sizes the step above gives -1, which is brought back to 0.
  if (w->gradeProgress < 0) w->gradeProgress = 0;
  return 1;
}

// Steps back one state at a time, so a finished direction first loses its second point and needs
// another undo to lose the first.
int removeDirection(void) {
  DigitWorkRec *w = work();
  if (!w || w->directionState == 0) {
    internalMessageC("removeDirection(): nothing to remove");
    return 0;
  }
  withMarks([&] { directionMarks(work()); });
  w = work();
  w->directionState--;
  withMarks([&] { directionMarks(work()); });
  return 1;
}

// Expects a window without marks, since drawing over existing ones would erase them.
void drawDigitMarks(void) {
  const DigitWorkRec *w = work();
  if (!w || penActive() || (context() && context()->finished)) return;
  withMarks([&] {
    const DigitWorkRec *r = work();
    directionMarks(r);
    // Advances only at points flagged with a direction: if outline points 0 and 2 have one, they
    // take directions 0 and 1.
    int32_t dir = 0;
    for (int32_t i = 0; i < r->boundCount; i++) {
      const uint8_t flag = *flagAt(r->boundFlags, i);
      boundMark(flag, *ptAt(r->boundPts, i));
      if ((flag & kDigitHasDir) && dir < r->notchDirCount)
        lineMark(*ptAt(r->boundPts, i), *ptAt(r->notchDirPts, dir++));
    }
    for (int32_t i = 0; i < r->innerCount; i++) crossCircleMark(viewOf(*ptAt(r->innerPts, i)));
    for (int32_t i = 0; i < r->boundGradeCount; i++) drawSmallXMark(viewOf(*ptAt(r->boundGradePts, i)));
    for (int32_t i = 0; i < r->innerGradeCount; i++) drawSmallXMark(viewOf(*ptAt(r->innerGradePts, i)));
  });
}
