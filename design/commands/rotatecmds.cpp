/*
 * rotatecmds.cpp: the rotation tools, the rotate submenus and dialog 409 (see rotatecmds.h).
 */
#include "design/commands/rotatecmds.h"

#include "design/commands/cmdregister.h"
#include <math.h>
#include <stdlib.h>

#include <initializer_list>

#include "design/commands/gradedrefresh.h"
#include "design/commands/gradingsel.h"
#include "design/commands/toolclicks.h"
#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/modetools.h"
#include "design/tools/patclick.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/snapping.h"
#include "design/tools/toolcursor.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "output/draw/drawmarks.h"
#include "output/draw/outputcmds.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/groups.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/ringutil.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "shell/app/apphooks.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

// These three globals carry the angle dialog's answer to the menu commands. The direction outlasts
// the dialog: the menu items with fixed angles follow it too, in rotateSelPats for patterns and in
// runMenuRotation for rules.
int32_t gRotDirection = kRotCcw;
// In radians and without regard to direction, which is kept apart in gRotDirection; the dialog
// converts from typed degrees.
double gRotAngle = 0.0;
// Tells OK from Cancel once the dialog has closed; gRotAngle is to be used only when this is 1.
uint8_t gRotAccepted = 0;

namespace {

// As a plain distance this is half a model unit.
constexpr double kPtTolSq = 0.25;        /* squared model distance: the same point */
constexpr double kSnapTargetDist = 20.0; /* model units from the pivot to the aligned target */
constexpr double kUnitSnap = 0.0001;     /* a typed angle's cosine or sine this close to 0, ±1 */
constexpr uint32_t kTrackSleep = 1;

bool isGrouped(PatRec **pat) { return (*pat)->groupNext != nullptr; }
bool isLockedPat(PatRec **pat) { return ((*pat)->attrs & kAttrLocked) != 0; }
int32_t snapMode(void) { return (*(*gCurPatDoc)->state)->snapMode; }

DPoint docPos(const VertexRec *v) {
  const DPoint off = v->owner ? (*v->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(v->pos.x + off.x, v->pos.y + off.y);
}

/* The port of the pattern window with its origin from the scroll bars. */
void enterWindowPort(void) {
  if (!gCurPatWindow) return;
  SetPortWindowPort(gCurPatWindow);
  setOriginFromScroll(gCurPatWindow);
}

Point globalToWindow(Point where) {
  // GlobalToLocal converts by the current port and its origin, so both have to be set before the
  // call.
  enterWindowPort();
  if (gCurPatWindow) GlobalToLocal(&where);
  return where;
}

DPoint windowToModel(Point where) {
  DPoint m;
  viewPtToModel(where, &m);
  return m;
}

/* The next click of a tool in window coordinates; 0 when Escape was typed or no more input
   can come. */
int nextRotClick(Point *where) {
  EventRecord event;
  if (!nextToolMouseDown(&event)) return 0;
  *where = globalToWindow(event.where);
  return 1;
}

/* A pick: the vertex under p (its document position), else an edge (the point itself, the
   edge's start vertex standing for it). Nil when neither. */
VertexRec *pickVertexOrEdge(DPoint p, DPoint *at, bool edgeGivesFirstVertex) {
  // Vertices are tried before edges, because a click on a vertex also lies at the end of an edge.
  if (VertexRec *v = findAnyVertexAtPt(p)) {
    *at = docPos(v);
    return v;
  }
  if (EdgeRec *e = findEdgeAtPt(p)) {
    *at = p;
    // The centre tool asks for this form: the first outline vertex stands for the whole pattern,
    // while at still holds the clicked point.
    if (edgeGivesFirstVertex && e->owner) return (*e->owner)->outline;
    return e->start;
  }
  return nullptr;
}

int refuse(short n) {
  beepWithMessage(n);
  return 0;
}

int invalMember(PatRec **pat) {
  invalPat(pat);
  return 0;
}

// Has the form forEachGroupPat calls. The stale mark is set before the rebuild, so the rebuild
// finds the pattern marked.
int rebuildMember(PatRec **pat) {
  (*pat)->status |= kStatusGradedStale;
  rebuildPatGradedBounds(pat);
  return 0;
}

/* The turn of the pattern or its group about the centre in the pattern's frame, nothing
   recorded (the tracking records the whole turn at its end). */
void turnPatOrGroup(PatRec **pat, DPoint centre, double c, double s) {
  if (isGrouped(pat)) rotateGroup(pat, centre, c, s, 0, 0, 0);
  else rotatePat(pat, centre, c, s);
}

/* The whole turn recorded in the accumulated rotations, regions rebuilt, graded outlines
   rebuilt. */
void recordTurn(PatRec **pat, double c, double s) {
  // Rounding can push a cosine just past 1, and such a turn, or one that is not a number, is not
  // recorded. The graded outlines are rebuilt in either case.
  if (c >= -1.0 && c <= 1.0) {
    if (isGrouped(pat)) rotateGroupGrading(pat, c, s, 1);
    else addPatFamilyRotation(pat, c, s, 1);
  }
  forEachGroupPat(pat, rebuildMember);
}

int drawMemberXor(PatRec **pat) {
  drawPat(pat);
  return 0;
}
void drawXorImage(PatRec **pat) {
  enterWindowPort();
  // In exclusive-or mode, drawing the same image a second time erases it, so the calls come in
  // pairs around each turn. The pen is set back afterwards so that later drawing is normal.
  PenMode(patXor);
  forEachGroupPat(pat, drawMemberXor);
  PenNormal();
}

void invalScreenOf(PatRec **pat) {
  if (!gCurPatWindow) return;
  Rect r;
  if (isGrouped(pat)) groupScreenRect(pat, &r);
  else patScreenRect(pat, &r);
  if (EmptyRect(&r)) return;
  InvalWindowRect(gCurPatWindow, &r);
  invalWindowBuffers(gCurPatWindow, r, 1);
}

void rebuildRgns(PatRec **pat) {
  if (isGrouped(pat)) {
    // A lone pattern also has its copies' regions rebuilt, while a group is handled by one call.
    makeGroupRgns(pat);
  } else {
    makePatRgn(pat);
    makeCopyRgns(pat);
  }
}

DPoint anchorInWindow(const RotTrackRec *rec) {
  double x, y;
  modelToViewXY(rec->anchor.x, rec->anchor.y, &x, &y);
  return makeDPt(x, y);
}

/* The window point the constraint makes of where. */
Point constrained(const RotTrackRec *rec, Point where) {
  Point out;
  double x, y;
  // When no constraint applies, the mouse point is used as it is.
  if (!applyTrackConstraint(anchorInWindow(rec), where, &out, &x, &y)) out = where;
  return out;
}

/* The closing step at the window point where: 1 when it finished, 0 when snapping refused the
   point and tracking goes on. */
int finishRotationTrack(RotTrackRec *rec, Point where) {
  Point p = constrained(rec, where);
  DPoint m = windowToModel(p);
  // A refusal comes before any step is run, so the pattern stays where the last move left it and
  // the caller can keep tracking.
  if (!snapPointToPattern(snapMode(), &p, &m)) return 0;
  // A last move carries the pattern to the constrained and snapped point; the end step does no
  // turning of its own.
  rec->step(rec, p, kRotStepMove);
  rec->step(rec, p, kRotStepEnd);
  return 1;
}

Point currentMouse(void) {
  enterWindowPort();
  Point m;
  GetMouse(&m);
  return m;
}

/* The total angle at centre from a to b. */
void totalTurn(DPoint centre, DPoint a, DPoint b, double *c, double *s) {
  // The cosine alone does not tell the direction of the turn, so cosAngleAtPts also reports a side
  // that gives the sine its sign. With c = 0.6 the sine is 0.8 or -0.8.
  int side = 1;
  *c = cosAngleAtPts(centre, a, b, &side);
  // A cosine slightly over 1 from rounding would put a negative number under the root; the sine
  // becomes 0 instead. The cosine itself is passed on unchanged, which is why callers test its
  // range.
  const double s2 = 1.0 - *c * *c;
  *s = side * sqrt(s2 > 0 ? s2 : 0);
}

RotTrackRec *newRotTrack(PatRec **pat, VertexRec *v) {
  // Returns nil when memory runs out. The record belongs to the caller, who frees it with
  // DisposePtr after reading the total turn from it.
  RotTrackRec *rec = (RotTrackRec *)NewPtrClear((Size)sizeof(RotTrackRec));
  if (!rec) return nullptr;
  rec->pat = pat;
  rec->vertex = v;
  rec->savedFlag = ((*pat)->status & kStatusReader) ? 1 : 0;
  (*pat)->status &= (uint8_t)~kStatusReader;
  // The way of drawing is settled once per rotation. The tracking loop calls through rec->step and
  // need not know which of the two routines it has.
  if (gBufferedDrawing && gCurPatWindow) {
    Point origin = {0, 0};
    enterWindowPort();
    GlobalToLocal(&origin);
    rec->scrollH = -origin.h;
    rec->scrollV = -origin.v;
    rec->step = rotTrackBufferedStep;
  } else {
    rec->step = rotTrackXorStep;
  }
  return rec;
}

Point windowOf(DPoint m) {
  Point p;
  modelToViewPt(m, &p);
  return p;
}

}  // namespace

/* ---------------------------------------------------------------- tracking */

RotTrackRec *newPivotRotTrack(PatRec **pat, VertexRec *v, DPoint pivot, DPoint second) {
  RotTrackRec *rec = newRotTrack(pat, v);
  if (!rec) return nullptr;
  const DPoint off = (*pat)->pendingOffset;
  rec->centreDoc = pivot;
  // The centre is kept in two frames: centreDoc for measuring angles against the mouse, centrePat
  // for turning vertices, which are stored without the offset. With an offset of (100, 0), a pivot
  // at (150, 20) is (50, 20) in the pattern's frame.
  rec->centrePat = makeDPt(pivot.x - off.x, pivot.y - off.y);
  rec->anchor = second;
  // Both start at the second point. Each turn moves trackedNow only, so the angle between the two
  // at the centre is the total turn so far.
  rec->trackedStart = rec->trackedNow = makeDPt(second.x - off.x, second.y - off.y);
  rec->lastWin = rec->startWin = windowOf(second);
  gDragKind = kDragPivotRotation;
  return rec;
}

RotTrackRec *newCenterRotTrack(PatRec **pat, VertexRec *v, DPoint picked) {
  RotTrackRec *rec = newRotTrack(pat, v);
  if (!rec) return nullptr;
  DPoint c;
  getGroupCenter(pat, &c);
  const DPoint off = (*pat)->pendingOffset;
  rec->centrePat = c;
  // getGroupCenter answers in the pattern's frame, so here the offset is added to reach the
  // document frame, the reverse of the pivot case.
  rec->centreDoc = makeDPt(c.x + off.x, c.y + off.y);
  rec->anchor = picked;
  rec->trackedStart = rec->trackedNow = makeDPt(picked.x - off.x, picked.y - off.y);
  rec->lastWin = rec->startWin = windowOf(picked);
  gDragKind = kDragCentreRotation;
  return rec;
}

void rotTrackTurn(RotTrackRec *rec, Point where) {
  // Only the angle from the last handled point to the new one is turned, so the moves add up. The
  // angle is taken in document coordinates, the turn made about the same centre in the pattern's
  // frame.
  const DPoint a = windowToModel(rec->lastWin), b = windowToModel(where);
  int side = 1;
  const double c = cosAngleAtPts(rec->centreDoc, a, b, &side);
  // Rounding can lift the square just above 1, where the sine has no real value; that small turn
  // is left out, though lastWin still advances.
  if (c * c <= 1.0) {
    const double s = side * sqrt(1.0 - c * c);
    turnPatOrGroup(rec->pat, rec->centrePat, c, s);
    // The tracked point gets the same turn as the pattern, which keeps the total measurable
    // however many moves there were.
    rotateDPtAbout(rec->centrePat, rec->trackedNow, c, s, &rec->trackedNow.x, &rec->trackedNow.y);
  }
  drawCoordReadout(gDragKind, 0, rec->anchor, b);
  rec->lastWin = where;
}

void rotTrackXorStep(RotTrackRec *rec, Point where, int step) {
  switch (step) {
    case kRotStepStart:
      drawXorImage(rec->pat);
      adjustCursorAt(where);
      drawCoordReadout(gDragKind, 1, rec->anchor, windowToModel(where));
      break;
    case kRotStepMove:
      // The image must be drawn over itself before the geometry changes, or the old outline could
      // no longer be erased. The draw after the turn shows the new position.
      drawXorImage(rec->pat);
      rotTrackTurn(rec, where);
      drawXorImage(rec->pat);
      break;
    default:
      resetTrackConstraints();
      drawCoordReadout(0, 1, rec->anchor, rec->anchor);
      break;
  }
}

void rotTrackBufferedStep(RotTrackRec *rec, Point where, int step) {
  switch (step) {
    case kRotStepStart:
      invalScreenOf(rec->pat);
      adjustCursorAt(where);
      drawCoordReadout(gDragKind, 1, rec->anchor, windowToModel(where));
      break;
    case kRotStepMove:
      // The screen area is invalidated before and after the turn, so that both the place the
      // pattern leaves and the one it reaches are repainted.
      invalScreenOf(rec->pat);
      rotTrackTurn(rec, where);
      // The regions follow the new position before the second invalidation and the redraw.
      rebuildRgns(rec->pat);
      invalScreenOf(rec->pat);
      if (gCurPatWindow) {
        redrawWindowBuffered(gCurPatWindow, 0);
        // The port and the scrolled origin are set again after the buffered redraw, since the next
        // mouse point is converted by them.
        enterWindowPort();
      }
      break;
    default:
      // Graded bounds are left alone during the moves and rebuilt once here.
      forEachGroupPat(rec->pat, rebuildMember);
      invalScreenOf(rec->pat);
      resetTrackConstraints();
      drawCoordReadout(0, 1, rec->anchor, rec->anchor);
      break;
  }
}

// Turns the pattern so that the line from the centre to the tracked point takes the snap
// direction. Returns 0, with nothing turned, when the snap mode supplies no line.
int rotateToSnapDirection(RotTrackRec *rec) {
  double a = 0, b = 0;
  if (!snapLineEquation(snapMode(), &a, &b)) return 0;
  double tx, ty;
  // Only the direction of this target matters, because the turn is the angle between it and the
  // tracked point; the distance just keeps it clear of the centre.
  ptAlongLineEq(rec->centrePat, a, b, kSnapTargetDist, &tx, &ty);
  double c, s;
  totalTurn(rec->centrePat, rec->trackedNow, makeDPt(tx, ty), &c, &s);
  if (c >= -1.0 && c <= 1.0) {
    drawXorImage(rec->pat);
    turnPatOrGroup(rec->pat, rec->centrePat, c, s);
    drawXorImage(rec->pat);
    // The tracked point moves along, so a caller measuring from trackedStart to trackedNow
    // includes this turn.
    rotateDPtAbout(rec->centrePat, rec->trackedNow, c, s, &rec->trackedNow.x, &rec->trackedNow.y);
  }
  drawCoordReadout(gDragKind, 1, rec->anchor, rec->anchor);
  forEachGroupPat(rec->pat, rebuildMember);
  refreshPatRgn(rec->pat);
  refreshCopyRgns(rec->pat);
  if (isGrouped(rec->pat)) makeGroupRgns(rec->pat);
  resetTrackConstraints();
  drawCoordReadout(0, 1, rec->anchor, rec->anchor);
  invalPat(rec->pat);
  if ((*gCurPatDoc)->firstPat) invalPat((*gCurPatDoc)->firstPat);
  return 1;
}

// Runs the rotation from its start step to its end and returns 1 on every way out. A release of
// the button normally finishes it; typed values and a change of snap mode are handled in the same
// loop.
int trackRotation(RotTrackRec *rec) {
  rec->step(rec, rec->lastWin, kRotStepStart);
  int32_t mode = snapMode();
  Point last = rec->lastWin;
  int typed = 0;
  for (;;) {
    EventRecord ev = {};
    const EventMask mask = (EventMask)(mDownMask | mUpMask | keyDownMask | autoKeyMask | osMask);
    const bool got = gAppHooks.waitEvent(mask, &ev, kTrackSleep, nullptr, 1);
    // A release ends a drag. Once a typed value has been taken but refused by snapping, the button
    // is already up, so a new press ends it as well.
    if (got && (ev.what == mouseUp || (ev.what == mouseDown && typed))) {
      // The window's own controls get the click first. A click they take does not end the
      // rotation, but it may have changed the snap mode.
      const int taken = gCurPatWindow ? handleTrackMouseDown(ev.where) : 0;
      if (!taken) {
        // When snapping refuses the point, tracking goes on as if the button had not been
        // released.
        if (finishRotationTrack(rec, globalToWindow(ev.where))) return 1;
        continue;
      }
      if (snapMode() != mode) {
        mode = snapMode();
        resetTrackConstraints();
        // Modes 0 to 3 fix a direction by themselves, so choosing one completes the rotation
        // without another click.
        if (mode >= 0 && mode < 4) {
          rotateToSnapDirection(rec);
          return 1;
        }
      }
      continue;
    }
    if (got && (ev.what == keyDown || ev.what == autoKey)) {
      Boolean handled = 0;
      // A positive result means the key completed an entry; the rotation is then closed at the
      // present mouse position, passed through the constraint.
      if (handleToolKey(&ev, &handled) > 0) {
        typed = 1;
        if (finishRotationTrack(rec, currentMouse())) return 1;
      }
      if (snapMode() != mode) {
        mode = snapMode();
        // Constraints built under the former snap mode are dropped before the new mode sets its
        // own.
        resetTrackConstraints();
        if (mode != kSnapOff) constrainToSnapEdge(anchorInWindow(rec));
      }
      continue;
    }
    /* Idle: the mouse followed, through the constraint. */
    Point m = currentMouse();
    // An operating-system event whose message has 0xFA in its high byte reports a mouse move; its
    // own position is used in place of the polled one.
    if (got && ev.what == osEvt && (ev.message & 0xFF000000u) == (0xFAu << 24)) m = globalToWindow(ev.where);
    if (m.h != last.h || m.v != last.v) {
      if (gCurPatWindow) updateEntryField();
      adjustCursorAt(m);
      last = m;
      rec->step(rec, constrained(rec, m), kRotStepMove);
    } else {
      // The constraint can change while the mouse rests, so it is built again and, if there is
      // one, applied to the same point.
      const DPoint origin = anchorInWindow(rec);
      if (buildTrackConstraint(&origin)) rec->step(rec, constrained(rec, m), kRotStepMove);
    }
    /* Nothing more can come (a scripted run at its end): the turn ends where it is. */
    if (!got && tbNoMoreEvents()) {
      // Without this exit a run with no further input would loop forever. No snapping test is
      // made, as there would be no later click to retry with.
      rec->step(rec, rec->lastWin, kRotStepEnd);
      return 1;
    }
  }
}

/* ---------------------------------------------------------------- command 8 */

int32_t trackPivotRotation(CmdArgsRec args) {
  // The arguments are those packed by doPivotRotateTool: the pattern and first vertex in ref1 and
  // ref2, the pivot and the second point in pt1 and pt2.
  PatRec **pat = (PatRec **)args.ref1;
  if (!pat || !gCurPatDoc) return 0;
  const int32_t mode = snapMode();
  if (mode == kSnapOff) gEraseOnUpdate = 1;
  RotTrackRec *rec = newPivotRotTrack(pat, (VertexRec *)args.ref2, args.pt1, args.pt2);
  if (!rec) return 0;
  int ok = 1;
  // With a direction already chosen in the snap mode there is nothing to track: the pattern is
  // turned to it at once, and failure to find a line cancels the command.
  if (mode >= 0 && mode < 4) {
    rec->step(rec, rec->lastWin, kRotStepStart);
    ok = rotateToSnapDirection(rec);
  } else {
    trackRotation(rec);
  }
  double c, s;
  // One total is taken from the first and last tracked positions, not from a sum of moves: turns
  // of 30, 45 and 15 degrees are recorded as a single 90. It has to be read before the record is
  // freed.
  totalTurn(rec->centrePat, rec->trackedStart, rec->trackedNow, &c, &s);
  DisposePtr((Ptr)rec);
  if (!ok) return 0;
  recordTurn(pat, c, s);
  return 1;
}

int32_t trackCenterRotation(CmdArgsRec args) {
  PatRec **pat = (PatRec **)args.ref1;
  if (!pat || !gCurPatDoc) return 0;
  gEraseOnUpdate = 1;
  RotTrackRec *rec = newCenterRotTrack(pat, (VertexRec *)args.ref2, args.pt1);
  if (!rec) return 0;
  trackRotation(rec);
  double c, s;
  totalTurn(rec->centreDoc, windowToModel(rec->startWin), windowToModel(rec->lastWin), &c, &s);
  DisposePtr((Ptr)rec);
  recordTurn(pat, c, s);
  return 1;
}

int32_t rotatePat90(CmdArgsRec args) {
  PatRec **pat = (PatRec **)args.ref1;
  if (!pat) return 0;
  DPoint c;
  getGroupCenter(pat, &c);
  if (isGrouped(pat)) {
    // Cosine 0 and sine 1 make an exact quarter turn about the centre. For a lone pattern the turn
    // is entered in the accumulated rotation by a separate call; a group has it handled through
    // rotateGroup's last arguments.
    rotateGroup(pat, c, 0.0, 1.0, 0, 1, 1);
  } else {
    rotatePat(pat, c, 0.0, 1.0);
    addPatFamilyRotation(pat, 0.0, 1.0, 1);
  }
  forEachGroupPat(pat, rebuildMember);
  return 1;
}

// The mode set by each tool chooses the routine; a mode that matches none of the three does
// nothing and returns 0.
int32_t rotateCmdCallback(CmdArgsRec args) {
  switch (args.mode) {
    case kRotModeCentre: return trackCenterRotation(args);
    case kRotModePivot: return trackPivotRotation(args);
    case kRotModeQuarter: return rotatePat90(args);
    default: return 0;
  }
}

/* ---------------------------------------------------------------- tools */

long doPivotRotateTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  DPoint pivot, second;
  VertexRec *v1 = pickVertexOrEdge(p, &pivot, false);
  if (!v1 || !v1->owner) return refuse(kBeepRotNothing);
  PatRec **pat = v1->owner;
  if (isLockedPat(pat)) return refuse(kBeepRotHidden);
  // The mark shows the pivot while the second click is awaited. The matching call runs before the
  // test for a missing click, so it is made on both outcomes.
  drawXMarkAt(pivot);
  Point where;
  const int clicked = nextRotClick(&where);
  drawXMarkAt(pivot);
  if (!clicked) return 0;
  VertexRec *v2 = pickVertexOrEdge(windowToModel(where), &second, false);
  if (!v2 || !v2->owner) return refuse(kBeepRotNothing);
  // The group test is told to go through parents only when the first pattern is not itself a
  // linked copy.
  const int throughParents = ((*pat)->attrs & kAttrLinkedCopy) ? 0 : 1;
  if (!isSameGroup(pat, v2->owner, throughParents)) return refuse(kBeepRotOtherGroup);
  // Two picks at one place give no line from the pivot, so no angle could be measured.
  if (isNearDPt(pivot, second, kPtTolSq)) return refuse(kBeepRotSamePoint);
  // Two separate clicks on one edge both come back as its start vertex; the next vertex then
  // stands for the second pick.
  if (v2 == v1 && v1->next) v2 = v1->next;
  selectGroup(pat);
  forEachGroupPat(pat, invalMember);
  gEraseOnUpdate = 1;
  CmdArgsRec args = cmdArgs(kRotModePivot);
  args.pt1 = pivot;
  args.pt2 = second;
  args.ref1 = (intptr_t)pat;
  args.ref2 = (intptr_t)v1;
  args.ref3 = (intptr_t)v2;
  return doRegisteredCmd(kCodeRotate, kFormPivot, args);
}

long doCenterRotateTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  DPoint at;
  // Here an edge pick yields the pattern's first outline vertex, but the point clicked remains the
  // handle the rotation is measured from.
  VertexRec *v = pickVertexOrEdge(p, &at, true);
  if (!v || !v->owner) return refuse(kBeepRotNothing);
  PatRec **pat = v->owner;
  if (isLockedPat(pat)) return refuse(kBeepRotHidden);
  selectGroup(pat);
  forEachGroupPat(pat, invalMember);
  gEraseOnUpdate = 1;
  CmdArgsRec args = cmdArgs(kRotModeCentre);
  args.pt1 = at;
  args.ref1 = (intptr_t)pat;
  args.ref2 = (intptr_t)v;
  return doRegisteredCmd(kCodeRotate, kFormCenter, args);
}

long doRotate90Tool(DPoint p) {
  if (!gCurPatDoc) return 0;
  PatRec **pat = findPatAtPt(p);
  if (!pat) return refuse(kBeepRotNoPat);
  if (isLockedPat(pat)) return refuse(kBeepRotHidden);
  selectGroup(pat);
  CmdArgsRec args = cmdArgs(kRotModeQuarter);
  // The click serves to find the pattern; the turn itself is made about the group's centre, not
  // about this point.
  args.pt1 = p;
  args.ref1 = (intptr_t)pat;
  return doRegisteredCmd(kCodeRotate, kFormQuarter, args);
}

/* ---------------------------------------------------------------- menus */

int32_t rotateSelPats(double cosA, double sinA) {
  if (!gCurPatDoc) return 0;
  // Negating the sine reverses the turn and leaves the cosine as it is: 30 degrees clockwise is
  // (0.866, -0.5).
  if (gRotDirection == kRotCw) sinA = -sinA;
  deselectAttachmentsOfSel();
  int32_t turned = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Hidden and locked patterns stay put even when they are selected.
    if (!isPatVisible(p) || isLockedPat(p) || !isPatSelected(p, 1)) continue;
    if (!isGrouped(p)) {
      // A missing or stale region is refreshed before the centre is asked for. A pattern for which
      // no centre is found is left unturned.
      if (!(*p)->region || ((*p)->status & kStatusRgnStale)) refreshPatRgn(p);
      DPoint c;
      if (!getPatCenter(p, &c)) continue;
      rotatePat(p, c, cosA, sinA);
      addPatFamilyRotation(p, cosA, sinA, 1);
      rebuildMember(p);
      turned = 1;
    } else if (!((*p)->seamMode & kSeamCmdMark)) {
      // Members carrying the mark are passed over, which keeps a group from being turned again
      // when the walk reaches its other members.
      DPoint c;
      getGroupCenter(p, &c);
      rotateGroup(p, c, cosA, sinA, 1, 1, 1);
      forEachGroupPat(p, rebuildMember);
      turned = 1;
    }
  }
  gEraseOnUpdate = 1;
  // The marks may be cleared only after the whole walk, as they are needed until the last member
  // has been met; left set, they would block the next rotation.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatSelected(p, 1)) (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
  return turned;
}

namespace {

long runMenuRotation(int variant, double c, double s) {
  CmdArgsRec args = cmdArgs(0);
  args.pt3 = makeDPt(c, s);
  // The sine goes out unsigned for patterns because rotateSelPats applies the direction itself;
  // negating it here as well would cancel the clockwise turn.
  if (variant == 0) return doRegisteredCmd(kCodeRotate, kFormUsual, args);
  /* The points' rules turn in the remembered direction. */
  if (gRotDirection == kRotCw) args.pt3.y = -args.pt3.y;
  return doRegisteredCmd(kCodeRotateGrading, kFormUsual, args);
}

double snapUnit(double v) {
  for (double u : {0.0, 1.0, -1.0})
    if (fabs(v - u) < kUnitSnap) return u;
  return v;
}

const short kaDirItems[2] = {kAnCcw, kAnCw};

}  // namespace

// Rounding makes the cosine of 90 degrees a tiny nonzero number; snapping it to 0 keeps
// right-angle turns exact, so straight lines stay straight along the axes.
void angleCosSin(double radians, double *cosA, double *sinA) {
  *cosA = snapUnit(cos(radians));
  *sinA = snapUnit(sin(radians));
}

void rotateAngleDlgProc(DialogPtr dialog) {
  setRadioGroup(dialog, gRotDirection == kRotCw ? kAnCw : kAnCcw, 2, kaDirItems);
  // The whole text is selected, so typing replaces the angle shown.
  SelectDialogItemText(dialog, kAnAngle, 0, 32767);
  showDialogWindow(dialog);
  // Cleared before the loop, so leaving by Cancel reports no answer and keeps the former direction
  // and angle.
  gRotAccepted = 0;
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kAnOK) {
      gRotAccepted = 1;
      gRotDirection = getRadioGroupItem(dialog, 2, kaDirItems) == kAnCw ? kRotCw : kRotCcw;
      Str255 t;
      getItemText(dialog, kAnAngle, t);
      // Starts at 0, so text that yields no number stands for no turn.
      double deg = 0;
      textToReal(t, &deg);
      gRotAngle = deg * M_PI / 180.0;
      break;
    }
    if (item == kAnCancel) break;
    if (item == kAnCcw || item == kAnCw) setRadioGroup(dialog, item, 2, kaDirItems);
  }
}

long doRotateByAngle(int variant) {
  if (!gCurPatDoc) return 0;
  runModalDialog(kAngleDialogId, rotateAngleDlgProc);
  if (!gRotAccepted) return 0;
  double c, s;
  angleCosSin(gRotAngle, &c, &s);
  return runMenuRotation(variant, c, s);
}

long doRotateMenu(short item, int variant) {
  double c = 1.0, s = 0.0;
  switch (item) {
    // Items 1 to 5 are 30, 45, 60, 90 and 180 degrees, given directly by their cosine and sine.
    // Item 7 asks for an angle, and any other item does nothing.
    case 1: c = sqrt(3.0) / 2.0; s = 0.5; break;
    case 2: c = sqrt(2.0) / 2.0; s = sqrt(2.0) / 2.0; break;
    case 3: c = 0.5; s = sqrt(3.0) / 2.0; break;
    case 4: c = 0.0; s = 1.0; break;
    case 5: c = -1.0; s = 0.0; break;
    case 7: return doRotateByAngle(variant);
    default: return 0;
  }
  return runMenuRotation(variant, c, s);
}
