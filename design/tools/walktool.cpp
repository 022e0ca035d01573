/*
 * walktool.cpp: pattern walking (see walktool.h).
 */
#include "design/tools/walktool.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/lengthbox.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolsInt.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "output/draw/drawmarks.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/insertgrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/questions.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

WalkRun gWalkRuns[2];

namespace {

enum { kFixed = 0, kMoving = 1 };
enum { kKeyReturn = 0x24, kKeyEnter = 0x4C, kKeyPad1 = 0x53, kKeyPad2 = 0x54, kKeyPad3 = 0x55,
       kKeyDown = 0x7D, kKeyUp = 0x7E };
/* A vertex this close (squared model units) to the contact point is taken as already there. */
constexpr double kNearVertexSq = 0.25;
/* A run shorter than this (cm) has no length to walk. */
constexpr double kMinRunCm = 1e-9;

DPoint offsetOf(PatRec **pat) { return (*pat)->pendingOffset; }

DPoint plus(DPoint a, DPoint b) { return makeDPt(a.x + b.x, a.y + b.y); }
DPoint minus(DPoint a, DPoint b) { return makeDPt(a.x - b.x, a.y - b.y); }

VertexRec *along(VertexRec *v, int dir) { return dir > 0 ? v->next : v->prev; }

/* The edge's end where a walk in the direction enters it, and the one where it leaves it. */
VertexRec *entryOf(const EdgeRec *e, int dir) { return dir > 0 ? e->start : e->end; }
VertexRec *farOf(const EdgeRec *e, int dir) { return dir > 0 ? e->end : e->start; }
EdgeRec *firstEdge(VertexRec *v, int dir) { return dir > 0 ? v->outEdge : v->inEdge; }

/* The contact point at the run's fraction of its edge, snapped onto the edge's vertices. */
void placeOnEdge(WalkRun *run) {
  EdgeRec *e = run->edge;
  const double u = run->dir > 0 ? run->frac : 1.0 - run->frac;
  if (u <= kWalkTol) {
    run->pos = e->start->pos;
    run->frac = run->dir > 0 ? 0.0 : 1.0;
  } else if (u >= 1.0 - kWalkTol) {
    run->pos = e->end->pos;
    run->frac = run->dir > 0 ? 1.0 : 0.0;
  } else {
    double x = run->pos.x, y = run->pos.y;
    ptAtLengthOnEdge(e, u, &x, &y);
    run->pos = makeDPt(x, y);
  }
}

void drawXAt(DPoint model) {
  PenState pen;
  GetPenState(&pen);
  PenSize(2, 2);
  PenMode(patXor);
  drawPointXMark(toolWindowPt(model));
  SetPenState(&pen);
}

void drawVertexXMark(VertexRec *v) { drawXAt(plus(v->pos, offsetOf(v->owner))); }

void drawWalkMark(void) {
  const WalkRun &f = gWalkRuns[kFixed];
  drawXAt(plus(f.pos, offsetOf(f.pat)));
}

void drawWalkLengths(void) {
  drawLengthBox(0, gWalkRuns[kFixed].walked);
  drawLengthBox(1, gWalkRuns[kMoving].walked);
}

void eraseWalkLengths(void) {
  eraseLengthBox(0);
  eraseLengthBox(1);
}

/* The window drawn anew now: the moving pattern has changed place. */
void redrawWalk(void) {
  if (!gCurPatWindow) return;
  Point origin;
  GetOrigin(&origin);
  invalPat(gWalkRuns[kMoving].pat);
  gEraseOnUpdate = 1;
  updatePWindow(gCurPatWindow, 0);
  SetPortWindowPort(gCurPatWindow);
  SetOrigin(origin.h, origin.v);
}

/* Sets the moving pattern's translation to t with its copies and attachments following; when
   the setter had to apply it to the geometry, the contact point follows too. */
void moveMovingTo(DPoint t) {
  WalkRun &m = gWalkRuns[kMoving];
  const DPoint before = offsetOf(m.pat);
  setPatOffset(m.pat, t.x, t.y);
  moveCopiesWithPat(m.pat, t.x - before.x, t.y - before.y);
  const DPoint now = offsetOf(m.pat);
  m.pos = plus(m.pos, minus(t, now));
}

void rebuildMoving(void) {
  PatRec **pat = gWalkRuns[kMoving].pat;
  if ((*pat)->gradedBounds) rebuildGradedBounds(pat);
  makePatRgn(pat);
  makeCopyRgns(pat);
}

/* Turns the moving pattern about centre (its own coordinates) and composes the turn into its
   rotation and its copies'. */
void turnMoving(DPoint centre, double c, double s) {
  PatRec **pat = gWalkRuns[kMoving].pat;
  rotatePat(pat, centre, c, s);
  addPatRotation(pat, c, s);
  xformCopies(pat, c, s);
}

/* Cosine and sine of the turn at p from the direction toward a to the one toward b. */
void turnAt(DPoint p, DPoint a, DPoint b, double *c, double *s) {
  cosSinAngleAtPts(p, a, b, c, s);
  if (*c > 1.0 || *c < -1.0) {  /* no angle: a or b on p */
    *c = 1.0;
    *s = 0.0;
  }
}

/* The walk's end, in every way it can end: marks and boxes away, patterns refreshed. */
void finishWalk(bool broken) {
  drawWalkMark();
  eraseWalkLengths();
  PatRec **fixed = gWalkRuns[kFixed].pat, **moving = gWalkRuns[kMoving].pat;
  if (!broken) {
    updatePatAfterEdit(fixed);
    updateCopiesAfterEdit(fixed);
  }
  updatePatAfterEdit(moving);
  updateCopiesAfterEdit(moving);
  if (!broken) gToolEntries.refreshMarkedGradedBounds(1);
  invalPat(fixed);
  invalPat(moving);
  if (!broken) deselectAttachmentsOfSel();
  gEraseOnUpdate = 1;
  endWalkMode();
}

/* The next click or key of the walk; the windows' updates are drawn meanwhile, since the walk
   redraws while it waits, and key releases are taken away. false when no more input can
   come. */
bool nextWalkEvent(EventRecord *event) {
  for (;;) {
    if (getToolClickOrKey(event)) return true;
    EventRecord pending;
    if (EventAvail(updateMask, &pending)) {
      if (getToolClickOrUpdate(event) && event->what != updateEvt) return true;
      continue;
    }
    /* Key releases mean nothing to the walk; left waiting they would hold up later input. */
    if (GetNextEvent(keyUpMask, &pending)) continue;
    if (tbNoMoreEvents()) return false;
  }
}

/* The vertex under p for a walk end, or nil with the beep explanation. */
VertexRec *pickRunEnd(DPoint p, short *beep) {
  VertexRec *v = findBoundVertexAtPt(p);
  *beep = 0;
  if (!v) {
    *beep = kBeepWalkNoVertex;
    return nullptr;
  }
  if (!isVertexSelected(v, 1)) {
    *beep = kBeepWalkNoRun;
    return nullptr;
  }
  return v;
}

}  // namespace

/* ---- Runs ---- */

VertexRec *selectedRunEnd(VertexRec *v, int *dir) {
  if (!v || !isVertexSelected(v, 1)) return nullptr;
  const bool next = isVertexSelected(v->next, 1), prev = isVertexSelected(v->prev, 1);
  if (next == prev) return nullptr;
  *dir = next ? 1 : -1;
  VertexRec *w = v;
  while (isVertexSelected(along(w, *dir), 1) && along(w, *dir) != v) w = along(w, *dir);
  return w;
}

double runLength(VertexRec *v, VertexRec *end, int dir) {
  double len = 0;
  for (VertexRec *w = v; w != end;) {
    EdgeRec *e = firstEdge(w, dir);
    if (!e) break;
    len += edgeLength(e);
    w = along(w, dir);
    if (w == v) break;
  }
  return len;
}

int initWalk(VertexRec *fixedStart, VertexRec *fixedEnd, int fixedDir, VertexRec *movingStart,
             VertexRec *movingEnd, int movingDir, double *step1, double *step2) {
  const double l1 = runLength(fixedStart, fixedEnd, fixedDir);
  const double l2 = runLength(movingStart, movingEnd, movingDir);
  if (l1 < kMinRunCm || l2 < kMinRunCm) return 0;
  /* At least one step: a run shorter than half a step is walked in one. */
  const double n = fmax(1.0, round(l1 / kWalkStepCm));
  *step1 = l1 / n;
  *step2 = (l2 / l1) * *step1;
  VertexRec *starts[2] = {fixedStart, movingStart}, *ends[2] = {fixedEnd, movingEnd};
  const int dirs[2] = {fixedDir, movingDir};
  const double steps[2] = {*step1, *step2};
  for (int i = 0; i < 2; i++) {
    WalkRun &r = gWalkRuns[i];
    r.pat = starts[i]->owner;
    r.start = starts[i];
    r.end = ends[i];
    r.dir = dirs[i];
    r.step = steps[i];
    r.pos = starts[i]->pos;
    r.edge = firstEdge(starts[i], dirs[i]);
    r.frac = 0;
    r.walked = 0;
  }
  return 1;
}

void walkStartRotation(VertexRec *fixedStart, int fixedDir, VertexRec *movingStart, int movingDir,
                       DPoint *pivot, double *cosA, double *sinA) {
  const DPoint a = fixedStart->pos, b = movingStart->pos;
  const DPoint a1 = along(fixedStart, fixedDir)->pos, b1 = along(movingStart, movingDir)->pos;
  *pivot = b;
  turnAt(a, plus(b1, minus(a, b)), a1, cosA, sinA);
}

void alignTranslation(DPoint fixedPt, DPoint fixedOffset, DPoint movingPt, DPoint, DPoint *out) {
  *out = minus(plus(fixedPt, fixedOffset), movingPt);
}

EdgeRec *advanceOnRun(WalkRun *run, double step) {
  double s = step, len = edgeLength(run->edge), left = (1.0 - run->frac) * len;
  while (s - left > kWalkTol) {
    if (farOf(run->edge, run->dir) == run->end) {
      run->pos = run->end->pos;
      run->frac = 1.0;
      return run->edge;
    }
    s -= left;
    run->edge = firstEdge(farOf(run->edge, run->dir), run->dir);
    run->frac = 0.0;
    len = left = edgeLength(run->edge);
  }
  run->frac = len > 0 ? (run->frac * len + s) / len : 1.0;
  placeOnEdge(run);
  return run->edge;
}

EdgeRec *retreatOnRun(WalkRun *run, double step) {
  double s = step, len = edgeLength(run->edge), left = run->frac * len;
  while (s - left > kWalkTol) {
    if (entryOf(run->edge, run->dir) == run->start) {
      run->pos = run->start->pos;
      run->frac = 0.0;
      return run->edge;
    }
    s -= left;
    VertexRec *entry = entryOf(run->edge, run->dir);
    run->edge = run->dir > 0 ? entry->inEdge : entry->outEdge;
    run->frac = 1.0;
    len = left = edgeLength(run->edge);
  }
  run->frac = len > 0 ? run->frac - s / len : 0.0;
  placeOnEdge(run);
  return run->edge;
}

int walkStep(int d) {
  WalkRun &f = gWalkRuns[kFixed], &m = gWalkRuns[kMoving];
  const DPoint p1 = f.pos, p2 = m.pos;
  if (d > 0) {
    advanceOnRun(&f, f.step);
    advanceOnRun(&m, m.step);
  } else {
    retreatOnRun(&f, f.step);
    retreatOnRun(&m, m.step);
  }
  const DPoint n1 = f.pos, n2 = m.pos;
  double c, s;
  turnAt(p1, plus(n2, minus(p1, p2)), n1, &c, &s);
  drawWalkMark();
  /* The moving pattern turns about the old contact point and is then laid onto the new one. */
  const DPoint centre = minus(plus(p1, offsetOf(f.pat)), offsetOf(m.pat));
  turnMoving(centre, c, s);
  double x, y;
  rotateDPtAbout(centre, n2, c, s, &x, &y);
  m.pos = makeDPt(x, y);
  DPoint t;
  alignTranslation(n1, offsetOf(f.pat), m.pos, offsetOf(m.pat), &t);
  moveMovingTo(t);
  rebuildMoving();
  redrawWalk();
  drawWalkMark();
  f.walked += d * f.step;
  m.walked += d * m.step;
  drawWalkLengths();
  return 1;
}

int addWalkVertex(int which) {
  WalkRun &r = gWalkRuns[which == 1 ? kFixed : kMoving];
  PatRec **pat = r.pat;
  if (which == 1 && ((*pat)->attrs & kAttrLocked)) {
    beepWithMessage(kBeepWalkLocked);
    return 1;
  }
  for (VertexRec *v = (*pat)->outline; v;) {
    if (distSqDPt(v->pos, r.pos) < kNearVertexSq) {
      beepWithMessage(kBeepWalkNearVertex);
      return 1;
    }
    if ((v = v->next) == (*pat)->outline) break;
  }
  if (isSplitEnd(r.edge, pat)) {
    beepWithMessage(kBeepWalkSplitEnd);
    return 1;
  }
  if (isDartMidEdge(r.edge)) {
    beepWithMessage(kBeepWalkDart);
    return 1;
  }
  EdgeRec *old = r.edge;
  VertexRec *v = splitEdgeAtPt(r.pos, old, kVertexCurve);
  if (!v) return 0;
  gradeInsertedVertex(v, v->prev, v->next);
  r.edge = r.dir > 0 ? v->outEdge : v->inEdge;
  r.frac = 0.0;
  r.pos = v->pos;
  disposeEdge(old);
  (*pat)->status |= kStatusRgnStale;
  invalPat(pat);
  return 1;
}

/* ---- The mode and the command ---- */

void startPatWalk(void) {
  setEditModeInPlace(kModeWalk);
  for (WalkRun &r : gWalkRuns) r = WalkRun{};
}

void endWalkMode(void) { clearEditModeInPlace(); }

long walkModeClick(Point where, DPoint p, int16_t modifiers) {
  return runModeClickCmd(kCodeWalk, where, p, modifiers);
}

int32_t patWalkClick(DPoint p) {
  int dir1 = 0, dir2 = 0;
  short beep = 0;
  VertexRec *a = pickRunEnd(p, &beep);
  VertexRec *aEnd = a ? selectedRunEnd(a, &dir1) : nullptr;
  if (a && !aEnd) beep = kBeepWalkNoRun;
  if (beep) {
    endWalkMode();
    beepWithMessage(beep);
    return 0;
  }
  PatRec **fixed = a->owner;
  drawVertexXMark(a);
  /* The second end: a key counts as a click at the mouse. */
  EventRecord event;
  DPoint q = p;
  bool got = false;
  while (!got && nextWalkEvent(&event)) {
    if (event.what != mouseDown && event.what != keyDown) continue;
    Point at = event.where;
    if (gCurPatWindow) {
      SetPortWindowPort(gCurPatWindow);
      setOriginFromScroll(gCurPatWindow);
    }
    if (event.what == keyDown) GetMouse(&at);
    else GlobalToLocal(&at);
    viewPtToModel(at, &q);
    got = true;
  }
  VertexRec *b = got ? pickRunEnd(q, &beep) : nullptr;
  if (got && !b && !beep) beep = kBeepWalkNoVertex;
  if (!got) beep = kBeepWalkNoVertex;
  if (b && b->owner == fixed) beep = kBeepWalkSamePat;
  else if (b && ((*b->owner)->attrs & kAttrLocked)) beep = kBeepWalkLocked;
  VertexRec *bEnd = b && !beep ? selectedRunEnd(b, &dir2) : nullptr;
  if (b && !beep && !bEnd) beep = kBeepWalkNoRun;
  if (beep) {
    drawVertexXMark(a);
    endWalkMode();
    beepWithMessage(beep);
    return 0;
  }
  PatRec **moving = b->owner;
  if (((*fixed)->attrs & kAttrLinkedCopy) && (*fixed)->parent == moving) {
    internalMessageC("Walk the annotation along the pattern instead.");
    drawVertexXMark(a);
    endWalkMode();
    return 0;
  }
  drawVertexXMark(b);
  if ((patHasEdgeSeamWidth(fixed) || patHasEdgeSeamWidth(moving)) &&
      (((*fixed)->seamMode ^ (*moving)->seamMode) & kSeamExchanged)) {
    if (!askByIndex(kQuestionWalkSeams, 4)) {
      drawVertexXMark(a);
      drawVertexXMark(b);
      endWalkMode();
      return 0;
    }
  }
  /* The run lengths before anything moves: a run of length 0 cannot be walked. */
  double step1 = 0, step2 = 0;
  if (!initWalk(a, aEnd, dir1, b, bEnd, dir2, &step1, &step2)) {
    drawVertexXMark(a);
    drawVertexXMark(b);
    endWalkMode();
    beepWithMessage(kBeepWalkNoRun);
    return 0;
  }
  drawVertexXMark(a);
  drawVertexXMark(b);
  deselectAll(gCurPatDoc, 1);
  selectPat(fixed, 1);
  selectPat(moving, 1);
  invalPat(fixed);
  invalPat(moving);
  applyPatOffset(fixed);
  applyPatOffset(moving);
  /* The positions were taken before the translations went into the geometry. */
  initWalk(a, aEnd, dir1, b, bEnd, dir2, &step1, &step2);
  /* The moving pattern laid on: its start vertex on the fixed start, its first direction along
     the fixed run's. */
  DPoint pivot, t;
  double c, s;
  walkStartRotation(a, dir1, b, dir2, &pivot, &c, &s);
  turnMoving(pivot, c, s);
  gWalkRuns[kMoving].pos = b->pos;
  alignTranslation(a->pos, offsetOf(fixed), b->pos, offsetOf(moving), &t);
  moveMovingTo(t);
  rebuildMoving();
  redrawWalk();
  drawWalkMark();
  drawWalkLengths();
  bool broken = false, done = false;
  while (!done && !broken && nextWalkEvent(&event)) {
    if (event.what == mouseDown) break;
    if (event.what != keyDown && event.what != autoKey) continue;
    const char ch = (char)(event.message & charCodeMask);
    const int code = (int)((event.message & keyCodeMask) >> 8);
    int which = 0;
    if (ch == '1' || code == kKeyPad1) which = 1;
    else if (ch == '2' || code == kKeyPad2) which = 2;
    else if (ch == '3' || code == kKeyPad3) which = 3;
    if (which == 1 || which == 2) {
      broken = !addWalkVertex(which);
    } else if (which == 3) {
      broken = !addWalkVertex(1) || !addWalkVertex(2);
    } else if (code == kKeyReturn || code == kKeyEnter) {
      done = true;
    } else if (code == kKeyDown) {
      walkStep(-1);
    } else if (code == kKeyUp) {
      walkStep(1);
    }
  }
  finishWalk(broken);
  return broken ? 0 : 1;
}
