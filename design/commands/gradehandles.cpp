/*
 * gradehandles.cpp: the grading tool and its handles (see gradehandles.h).
 */
#include "design/commands/gradehandles.h"

#include "design/commands/cmdregister.h"
#include <stdlib.h>

#include <initializer_list>

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/tools/constraints.h"
#include "design/tools/rubberband.h"
#include "design/tools/toolpalette.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/drawmarks.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"

namespace {

// Shows and edits the per-size offsets of one point's grade rule as draggable handles. A tool
// click or a click on another point enters through startGradeHandleMode, which stores the point,
// sets the mode, builds the handle list and draws it. A click on a handle goes through the command
// recorder to gradeHandleCallback, then dragGradeHandle and moveGradeHandle, which alter the rule
// and have the graded copies updated. The routines share the document state's point, lists and
// counts, and because the handles are drawn in exclusive-or, they must be erased before their
// positions change or are freed.
enum { kHandleHit = 3 };  /* pixels either way of a handle that still hit it */

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

/* Whether v is still a node of a pattern of the current document: a command that deleted it
   while the mode ran must not leave the mode drawing from freed memory. */
bool isDocNode(const VertexRec *v) {
  // Only addresses are compared and v itself is never read, so a pointer to a freed vertex can be
  // passed. gCurPatDoc must be set, which modePoint ensures through curState.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *ring : {(*p)->outline, (*p)->innerPoints}) {
      if (!ring) continue;
      const VertexRec *w = ring;
      do {
        if (w == v) return true;
        // The walk ends back at the start of a closed ring or at a null link.
        w = w->next;
      } while (w && w != ring);
    }
  return false;
}

VertexRec *modePoint(void) {
  DocStateRec *st = curState();
  VertexRec *v = st ? (VertexRec *)st->editObj : nullptr;
  return v && isDocNode(v) ? v : nullptr;
}

// The result points into the handle's block, so it must be fetched again after calls that may move
// memory.
DPoint *handles(void) {
  DocStateRec *st = curState();
  return st && st->pointList ? (DPoint *)*st->pointList : nullptr;
}

/* The index-th size, counting from 0, that is explicit in rule or is its base; -1 past them. */
int32_t sizeOfHandle(const GRuleRec *r, int32_t index) {
  // With explicit sizes 0 and 4 and base 2, indexes 0, 1 and 2 give sizes 0, 2 and 4, and index 3
  // gives -1. buildHandles passes over sizes by the same test, which keeps handle indexes and
  // sizes in step.
  for (int32_t s = 0, k = 0; s < r->sizeCount; s++) {
    if (!r->isExplicit[s] && s != r->baseSize) continue;
    if (k++ == index) return s;
  }
  return -1;
}

DPoint offsetOf(const VertexRec *v) {
  return v->owner ? (*v->owner)->pendingOffset : DPoint{0, 0};
}

/* The handles of v's rule into the document state. */
void buildHandles(VertexRec *v) {
  DocStateRec *st = curState();
  const GRuleRec *r = *v->gRule;
  int32_t n = 0, baseIndex = 0;
  // The base's index is the number of explicit sizes before it, and n leaves the base out even if
  // it is marked explicit. Explicit sizes 0 and 4 with base 2 give n = 2, baseIndex = 1 and three
  // handles.
  for (int32_t s = 0; s < r->sizeCount; s++) {
    if (s == r->baseSize) baseIndex = n;
    else if (r->isExplicit[s]) n++;
  }
  // Only the base has a handle, so there is nothing to drag.
  if (n == 0) SysBeep(1);
  if (st->pointList) DisposeHandle(st->pointList);
  if (st->auxList) DisposeHandle(st->auxList);
  st->pointList = NewHandle((Size)(n + 1) * (Size)sizeof(DPoint));
  fatalIfNil(st->pointList);
  // Two points are enough, since a dragged handle has at most one neighbour on each side.
  st->auxList = NewHandle(2 * (Size)sizeof(DPoint));
  fatalIfNil(st->auxList);
  st->pointCount = n + 1;
  st->auxCount = baseIndex;
  DPoint *h = (DPoint *)*st->pointList;
  const DPoint off = offsetOf(v);
  for (int32_t s = 0, k = 0; s < r->sizeCount && k <= n; s++) {
    if (!r->isExplicit[s] && s != r->baseSize) continue;
    h[k++] = DPoint{r->deltas[s].x * kGradeUnit + off.x + v->pos.x,
                    r->deltas[s].y * kGradeUnit + off.y + v->pos.y};
  }
}

Point windowOf(DPoint p) {
  Point w;
  modelToViewPt(p, &w);
  return w;
}

void labelAt(Point p, const char *name) {
  drawSquareMark(p);
  MoveTo((short)(p.h + 10), (short)(p.v + 5));
  Str255 text;
  CopyCStringToPascal(name ? name : "", text);
  DrawString(text);
}

bool samePixel(Point a, Point b) { return a.h == b.h && a.v == b.v; }

}  // namespace

void drawGradeHandles(void) {
  DocStateRec *st = curState();
  VertexRec *v = modePoint();
  const DPoint *h = handles();
  if (!st || !v || !h || !v->gRule || !gCurPatWindow || st->pointCount < 1) return;
  const GRuleRec *r = *v->gRule;
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenMode(patXor);
  TextMode(srcXor);
  TextFace(bold);
  const int32_t count = st->pointCount, baseIndex = st->auxCount;
  // Index 0 stands in when the base index lies outside the list.
  const Point b = windowOf(h[baseIndex < count ? baseIndex : 0]);
  Point p = windowOf(h[0]);
  bool atBase = false;  /* a handle at the base's pixel has been labelled */
  // Each pass labels handle k and draws the line to k + 1, so the last handle's label is left for
  // after the loop.
  for (int32_t k = 0; k < count - 1; k++) {
    if (k != baseIndex) {
      const int32_t s = sizeOfHandle(r, k);
      // Handles on the base's pixel get one label between them: a second one drawn in exclusive-or
      // would blot out the first.
      if (!samePixel(p, b)) {
        labelAt(p, s >= 0 ? r->sizeNames[s] : nullptr);
      } else if (!atBase) {
        labelAt(p, s >= 0 ? r->sizeNames[s] : nullptr);
        atBase = true;
      }
    }
    const Point q = windowOf(h[k + 1]);
    MoveTo(p.h, p.v);
    LineTo(q.h, q.v);
    p = q;
  }
  if (count - 1 != baseIndex && (!samePixel(p, b) || !atBase)) {
    const int32_t s = sizeOfHandle(r, count - 1);
    labelAt(p, s >= 0 ? r->sizeNames[s] : nullptr);
  }
  TextFace(normal);
  TextMode(srcOr);
  SetPenState(&pen);
}

void startGradeHandleMode(VertexRec *v) {
  DocStateRec *st = curState();
  if (!st || !v) return;
  if (!v->gRule) v->gRule = newGRuleForPat(v->owner);
  if (!v->gRule) return;  /* memory: gMemFailed is set, the mode does not start */
  // The point must be stored before drawing, because drawGradeHandles finds it through modePoint.
  st->editObj = (intptr_t)v;
  setEditMode(kModeGradeHandles, 0);
  buildHandles(v);
  drawGradeHandles();
}

void endGradeHandleMode(void) {
  DocStateRec *st = curState();
  if (!st) return;
  traceCmd("endGradeHandleMode", 0, 0, 0, 0);
  VertexRec *v = modePoint();
  // If the point was deleted while the mode ran, drawing and selecting are skipped, but the lists
  // are still freed and the mode cleared.
  if (v) {
    // Erasing needs the same points and counts that drew the handles, so it comes before they are
    // reset.
    drawGradeHandles();  /* off the screen */
    selectVertex(v, 1);
    drawPatDoc();
  }
  st->pointCount = 0;
  st->auxCount = 0;
  if (st->pointList) DisposeHandle(st->pointList);
  if (st->auxList) DisposeHandle(st->auxList);
  st->pointList = nullptr;
  st->auxList = nullptr;
  st->editObj = 0;
  clearEditMode();
}

int32_t findPointHandleAt(Point where) {
  DocStateRec *st = curState();
  const DPoint *h = handles();
  if (!st || !h || !modePoint()) return -1;
  for (int32_t k = 0; k < st->pointCount; k++) {
    // In this mode the base handle can't be picked; in other modes auxCount excludes nothing.
    if (st->editMode == kModeGradeHandles && k == st->auxCount) continue;
    const Point p = windowOf(h[k]);
    // The target is a square of 7 by 7 pixels, and where squares overlap the lowest index wins.
    if (abs(where.h - p.h) <= kHandleHit && abs(where.v - p.v) <= kHandleHit) return k;
  }
  return -1;
}

int32_t doGradeHandleTool(DPoint p) {
  traceCmd("doGradeHandleTool", 0, 0, 0, 0);
  VertexRec *v = findAnyVertexAtPt(p);
  if (!v || !v->owner) {
    beepWithMessage(kBeepNoPointAt);
    return 0;
  }
  if ((*v->owner)->attrs & kAttrLocked) {
    beepWithMessage(kBeepPatLocked);
    return 0;
  }
  // A point without a rule passes, as startGradeHandleMode gives it one.
  if (v->gRule && (*v->gRule)->kind != kGRuleAbsolute) {
    beepWithMessage(kBeepRuleNotAbsolute);
    return 0;
  }
  // Both keep flags must be set for a refusal; a corner with just one can be graded.
  if (v->kind == kVertexCorner && (v->flags & (kVFlagKeep1 | kVFlagKeep2)) ==
                                      (kVFlagKeep1 | kVFlagKeep2)) {
    beepWithMessage(kBeepKeptCorner);
    return 0;
  }
  startGradeHandleMode(v);
  return 0;
}

long clickGradeHandle(Point where, DPoint pt, int16_t) {
  // Read before endGradeHandleMode clears the stored point, because v is still compared and
  // deselected afterwards.
  VertexRec *v = modePoint();
  const int32_t index = findPointHandleAt(where);
  if (index < 0 || !v) {
    endGradeHandleMode();
    VertexRec *w = findAnyVertexAtPt(pt);
    if (!w || w == v) {
      if (!gEditModeStickyTool) returnToArrowTool();
    } else {
      startGradeHandleMode(w);
      drawPatDoc();
      // endGradeHandleMode selected the old point again, so it is deselected once the mode has
      // moved to w.
      if (v) deselectVertex(v, 1);
    }
    return 0;
  }
  selectVertex(v, 1);
  // The handle index travels in the arguments and gradeHandleCallback reads it back as args.mode.
  CmdArgsRec args = cmdArgs(index);
  args.scrPt1 = where;
  args.ref1 = (intptr_t)v;
  return doRegisteredCmd(kCodeGradeHandleDrag, kFormUsual, args);
}

DPoint trackPointDrag(DPoint from) {
  Point startWin = {0, 0}, endWin = {0, 0};
  // Starting at from means that a drag which leaves end untouched counts as no movement.
  DPoint end = from;
  trackRubberBand(kBandFixedLines, kReleaseToFinish, &startWin, &endWin, from, &end);
  return end;
}

int32_t moveGradeHandle(VertexRec *v, int32_t index, DPoint n) {
  DocStateRec *st = curState();
  DPoint *h = handles();
  if (!st || !v || !v->gRule || !h || index < 0 || index >= st->pointCount) return 0;
  const DPoint was = h[index];
  if (n.x == was.x && n.y == was.y) return 0;  /* not moved: nothing to record */
  GRuleRec *r = *v->gRule;
  const int32_t s = sizeOfHandle(r, index);
  if (s < 0 || s == r->baseSize) return 0;
  // Takes the old handles off the screen while h still holds their old positions.
  drawGradeHandles();
  h = handles();
  h[index] = n;
  r = *v->gRule;
  // Only the movement is added, so the point's position and pattern offset drop out. With a unit
  // of 5, a drag of 10 to the right adds 2 to the delta.
  r->deltas[s].x += (n.x - was.x) / kGradeUnit;
  r->deltas[s].y += (n.y - was.y) / kGradeUnit;
  interpolateGRule(v->gRule);
  PatRec **pat = v->owner;
  (*pat)->status |= kStatusGradedStale;
  const int32_t redrawn = updateGradedVertex(v);
  // The seam refresh stands first in the test so that it runs even when updateGradedVertex has
  // already redrawn the window.
  if (refreshPatSeam(pat) && !redrawn) {
    invalPat(pat);
    if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
  }
  if (!redrawn) drawGradeHandles();
  gEraseOnUpdate = 1;
  return 1;
}

int32_t dragGradeHandle(VertexRec *v, int32_t index, Point) {
  DocStateRec *st = curState();
  DPoint *h = handles();
  if (!st || !v || !v->owner || !h || index < 0 || index >= st->pointCount) return 0;
  PatRec **pat = v->owner;
  if (((*pat)->upkeep & kUpkeepAltSets) && st->gradeMode == 0) {
    beepWithMessage(kBeepAltSetsReadOnly);
    return 0;
  }
  invalPat(pat);
  // Copied by value, so it stays valid through the tracking.
  const DPoint from = h[index];
  if (st->snapMode < 4) {
    DPoint anchor;
    modelToViewXY(from.x, from.y, &anchor.x, &anchor.y);
    constrainToSnapEdge(anchor);
  }
  /* The rubber bands run to the neighbouring handles; their count borrows the base slot. */
  const int32_t baseIndex = st->auxCount;
  DPoint *aux = (DPoint *)*st->auxList;
  int32_t neighbours = 0;
  // Dragging handle 1 of 3 stores handles 0 and 2 and a count of 2; an end handle has one
  // neighbour.
  if (index > 0) aux[neighbours++] = h[index - 1];
  if (index + 1 < st->pointCount) aux[neighbours++] = h[index + 1];
  st->auxCount = neighbours;
  const DPoint to = trackPointDrag(from);
  st = curState();
  // The base index must be back before moveGradeHandle runs, because drawGradeHandles reads
  // auxCount as that index.
  st->auxCount = baseIndex;
  return moveGradeHandle(v, index, to);
}

int32_t gradeHandleCallback(CmdArgsRec args) {
  return dragGradeHandle((VertexRec *)args.ref1, args.mode, args.scrPt1);
}
