/*
 * editmodes.cpp: the edit-mode machinery and the table of modes (see editmodes.h).
 */
#include "design/commands/editmodes.h"

#include "design/commands/gradehandles.h"
#include "design/commands/imagecmds.h"
#include "design/commands/modeowners.h"
#include "design/commands/palette.h"
#include "design/commands/plotarea.h"
#include "design/commands/undocmd.h"
#include "design/garments/modegarments.h"
#include "design/tools/constraints.h"
#include "design/tools/dartcmds.h"
#include "design/tools/dartplace.h"
#include "design/tools/hiding.h"
#include "design/tools/modetools.h"
#include "design/tools/pointhandles.h"
#include "design/tools/toolpalette.h"
#include "design/tools/walktool.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/statepick.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"

// Keeps the table that tells, for each edit mode, what a click does, how the mode is finished and
// which marks are redrawn after a window update. The active mode is a number in the current
// document's state; setting, clearing and leaving a mode all work on that number. A window click
// goes through editModeWindowClick to clickInEditMode, which converts the point to model
// coordinates and runs the row's click handler or, failing that, its undoable command. Modes
// absent from the table, 0 among them, have no row, so each lookup must allow for nil. The flag
// declared here keeps the current tool active after a click instead of returning to the arrow.
uint8_t gEditModeStickyTool = 0;

namespace {

/* One mode: an undoable command (code nonzero) or a click handler, the finishing routine (nil:
   clearEditMode) and the marks drawn again after an update (nil: none). */
struct EditModeRec {
  int32_t mode;
  // When a row has both a code and a click handler, clickInEditMode calls only the handler;
  // editModeClickCode still reports the code.
  int32_t code;
  // Passed on to doUndoableCmd when the table's own command runs, and reported by
  // editModeClickCode.
  uint8_t invalBefore, restoreOnFail;
  EditClickFn click;
  // A finishing routine must itself bring the state's editMode to 0; exitEditMode does not do it
  // afterwards, but reports failure if the mode is still set.
  void (*finish)(void);
  void (*marks)(void);
};

// The table holds plain function pointers of one signature, so the extra argument of a shared
// handler is fixed in a small wrapper for each mode.
long copyCurve1(Point w, DPoint p, int16_t m) { return copyCurveToClickedEdge(w, p, m, 1); }
long copyCurve2(Point w, DPoint p, int16_t m) { return copyCurveToClickedEdge(w, p, m, 2); }
long copyCurve3(Point w, DPoint p, int16_t m) { return copyCurveToClickedEdge(w, p, m, 3); }
long foldPick76(Point w, DPoint p, int16_t m) { return pickFoldLineVertices(w, p, m, 76); }
long foldPick77(Point w, DPoint p, int16_t m) { return pickFoldLineVertices(w, p, m, 77); }
long showByRect(Point, DPoint p, int16_t) { return doShowHiddenInRect(p); }
long pickStateClick(Point, DPoint p, int16_t) { return pickFromShownState(p); }
void endFrameEdit(void) { exitAnnotFrameEdit(); }
void endSplineEditRedraw(void) { endSplineEdit(1); }
void digitizingMarks(void) {
  drawDigitArea();
  drawDigitMarks();
}

/* Not const: a mode whose owner sits above the commands gets its routines at start-up
   (setEditModeRoutines). */
EditModeRec kModes[] = {
    {41, 32, 0, 0, splineModeClick, endSplineEditRedraw, drawPointHandles},
    {42, 0, 0, 0, clickCopyGradeSource, exitCopyGradeMode, nullptr},
    {43, 0, 0, 0, clickGradeBetween, exitGradeBetweenMode, nullptr},
    {44, 0, 0, 0, copyCurve1, endCurveCopyMode, hiliteEdgePicks},
    {45, 0, 0, 0, copyCurve2, endCurveCopyMode, hiliteEdgePicks},
    {46, 0, 0, 0, copyCurve3, endCurveCopyMode, hiliteEdgePicks},
    {47, 0, 0, 0, nullptr, nullptr, nullptr},
    {48, 0, 0, 0, clickGradeHandle, endGradeHandleMode, drawGradeHandles},
    {49, 0, 0, 0, clickZoomRectMode, endZoomRectMode, nullptr},
    {50, 0, 0, 0, nullptr, exitDigitizing, digitizingMarks},
    {51, 0, 0, 0, clickInTextEdit, finishNewAnnotText, nullptr},
    {52, 0, 0, 0, clickEditHandle, endHandleEdit, drawNotchHandle},
    {53, 0, 0, 0, clickInTextEdit, finishAnnotTextEdit, nullptr},
    {54, 0, 0, 0, nullptr, finishValueEntry, nullptr},
    {55, 0, 0, 0, setPlotArea, finishPlotAreaMode, nullptr},
    {56, 0, 0, 0, pickDimVertices, endDimPickMode, nullptr},
    {57, 0, 0, 0, clickDartMode, clearDartEditMode, nullptr},
    {58, 75, 0, 1, rotateDartModeClick, endRotateDart, nullptr},
    {59, 0, 0, 0, clickCopyGradeSource, exitCopyGradeMode, nullptr},
    {60, 0, 0, 0, clickCopyGradeRun, exitCopyGradeRunMode, nullptr},
    {61, 0, 0, 0, nullptr, nullptr, drawMeasureMarks},
    {62, 0, 0, 0, nullptr, nullptr, drawMeasureMarks},
    {63, 89, 0, 0, nullptr, endFrameEdit, drawModeFrameHandles},
    {64, 0, 0, 0, clickDartMode, endInsertDartMode, nullptr},
    {65, 76, 0, 0, closeDartModeClick, endCloseDart, nullptr},
    {66, 0, 0, 0, nullptr, endRotateDart, nullptr},
    {67, 65, 0, 0, walkModeClick, endWalkMode, nullptr},
    {68, 0, 0, 0, nullptr, nullptr, nullptr},
    {69, 0, 0, 0, copyPointInfoFromClick, endCopyPointInfo, nullptr},
    {70, 0, 0, 0, clickGradeByRatio, exitGradeByRatioMode, nullptr},
    {71, 0, 0, 0, pickCollapseEnd, endCollapseMode, nullptr},
    {72, 0, 0, 0, clickGradeFromSizes, exitGradeFromSizesMode, nullptr},
    {73, 0, 0, 0, doEdgePickTool, endEdgePick, hiliteEdgePicks},
    {74, 0, 0, 0, clickSlashSpread, endSlashSpread, hiliteEdgePicks},
    {75, 0, 0, 0, doSpiralDialog, endEdgePickAndUpdate, nullptr},
    {76, 0, 0, 0, foldPick76, clearPickMode, nullptr},
    {77, 0, 0, 0, foldPick77, clearPickMode, nullptr},
    {78, 0, 0, 0, showByRect, nullptr, nullptr},
    {79, 0, 0, 0, nullptr, nullptr, nullptr},  /* grain-line edit: design/editcmds */
    {80, 0, 0, 0, endImagePlacementClick, endImagePlacement, nullptr},
    {81, 0, 0, 0, pickStateClick, nullptr, nullptr},
};

// Returns the row itself and not a copy, which is what lets setEditModeRoutines change it.
EditModeRec *findMode(int32_t mode) {
  for (EditModeRec &m : kModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

// Read through the handle on each call; callers fetch it again after drawing or running a command,
// when the block may have moved or the document changed.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

/* The port's origin and its clip, kept around a call that moves them. */
struct PortFrame {
  short left = 0, top = 0;
  RgnHandle clip = nullptr;
  void save(void) {
    GrafPtr port = nullptr;
    GetPort(&port);
    // The top left corner of the port's bounds is its origin in local coordinates; without a port
    // it is taken as 0, 0.
    Rect r = {0, 0, 0, 0};
    if (port) GetPortBounds(port, &r);
    left = r.left;
    top = r.top;
    clip = NewRgn();
    if (clip) GetClip(clip);
  }
  void restore(void) {
    // The saved clip is expressed in the coordinates of the saved origin, so the two belong
    // together. Each save needs exactly one restore, which also disposes of the region.
    SetOrigin(left, top);
    if (clip) {
      SetClip(clip);
      DisposeRgn(clip);
      clip = nullptr;
    }
  }
};

void resetPortToWindow(void) {
  WindowPtr w = gCurPatWindow;
  if (!w) return;
  SetPortWindowPort(w);
  // The origin is set before the bounds are read, so that the clip rectangle comes out in the new
  // coordinates.
  SetOrigin(0, 0);
  Rect r;
  GetWindowPortBounds(w, &r);
  ClipRect(&r);
}

// Reached for rows with a code and no click handler; as the table is initialised, that is row 63
// alone.
int32_t runModeCmd(const EditModeRec *m, Point where, DPoint pt, int16_t modifiers) {
  CmdArgsRec args = cmdArgs(0);
  args.scrPt1 = where;
  // Frame editing gets 0 in place of the modifier keys.
  args.param = m->mode == kModeFrameEdit ? 0 : modifiers;
  if (m->mode == kModeSplineEdit) args.pt1 = pt;
  return doUndoableCmd(m->code, m->invalBefore, m->restoreOnFail, registeredCallback(m->code),
                       args);
}

}  // namespace

int clearEditMode(void) {
  DocStateRec *st = curState();
  if (st) st->editMode = 0;
  drawToolPalette();
  return 1;
}

// Lets the mode's own routine clean up, with the origin set from the scroll bars as drawing needs
// it, and then puts the caller's origin and clip back. The result is 1 when no mode is left or
// there is no state.
int exitEditMode(void) {
  DocStateRec *st = curState();
  int32_t mode = st ? st->editMode : 0;
  traceCmd("exitEditMode", mode, 0, 0, 0);
  if (!st) return 1;
  PortFrame frame;
  frame.save();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  const EditModeRec *m = findMode(mode);
  if (m && m->finish) m->finish();
  else clearEditMode();
  frame.restore();
  // The finishing routine may have changed the document or moved its state, so the pointer from
  // before the call is not reused.
  st = curState();
  return !st || st->editMode == 0;
}

// Stores the new number without running the finishing routine of a mode that is still active; a
// caller that needs that cleanup calls exitEditMode first.
int setEditMode(int32_t mode, uint8_t redraw) {
  traceCmd("setEditMode", mode, redraw, 0, 0);
  DocStateRec *st = curState();
  if (!st) return 1;
  if (redraw) {
    drawPatDoc();
    deselectAll(gCurPatDoc, 1);
    invalSelSummary();
  }
  // Fetched anew, because the drawing and deselecting above may have moved the state block.
  curState()->editMode = mode;
  drawToolPalette();
  return 1;
}

// For callers in the middle of drawing: the port's origin is the same afterwards, whatever the
// palette redraw did to it.
void setEditModeInPlace(int32_t mode) {
  Point origin;
  GetOrigin(&origin);
  setEditMode(mode, 0);
  SetOrigin(origin.h, origin.v);
}

void clearEditModeInPlace(void) {
  Point origin;
  GetOrigin(&origin);
  clearEditMode();
  SetOrigin(origin.h, origin.v);
}

void redrawEditModeMarks(void) {
  DocStateRec *st = curState();
  if (!st) return;
  if (st->editMode == kModeZoomRect) {
    if (st->tool == 16) digitizingMarks();
    return;
  }
  // The mode's own marks take precedence; the digitizing marks of tool 16 are drawn only when the
  // row has none.
  const EditModeRec *m = findMode(st->editMode);
  if (m && m->marks) m->marks();
  else if (st->tool == 16) digitizingMarks();
}

long clickInEditMode(Point where, int32_t mode, int16_t modifiers) {
  traceCmd("clickInEditMode", mode, modifiers, 0, 0);
  DocStateRec *st = curState();
  WindowPtr w = gCurPatWindow;
  if (!st) return 0;
  /* Window to drawing coordinates: through the screen, with the origin of the scroll bars. */
  Point draw = where;
  if (w) {
    // Going through screen coordinates brings in the scroll position. With the port's origin at 0,
    // 0 and a scroll origin of 100, 50, a click at 10, 20 becomes 110, 70 in drawing coordinates,
    // wherever the window stands on the screen.
    SetPortWindowPort(w);
    LocalToGlobal(&draw);
    setOriginFromScroll(w);
    GlobalToLocal(&draw);
  }
  DPoint pt;
  viewPtToModel(draw, &pt);
  double vx = 0, vy = 0;
  modelToViewXY(pt.x, pt.y, &vx, &vy);
  // Only these modes constrain the click. The anchor is the click's own position taken back to
  // view coordinates; if a constraint applies, pt is replaced while draw keeps the point actually
  // clicked.
  if (mode == kModeSplineEdit || mode == kModeNewText || mode == kModeNotchDir) {
    const DPoint anchor = {vx, vy};
    if (st->snapMode < 4) constrainToSnapEdge(anchor);
    Point back = draw;
    double x = vx, y = vy;
    if (applyTrackConstraint(anchor, draw, &back, &x, &y)) viewPtToModel(back, &pt);
  }
  if (st->snapMode >= 4 || !isArrowTool(st->tool)) resetTrackConstraints();
  long result = 0;
  const EditModeRec *m = findMode(mode);
  /* A mode with its own click runs its undoable command itself (around work that must come
     before the snapshot); the others run the table's command with the click. */
  if (m && m->click) {
    result = m->click(draw, pt, modifiers);
  } else if (m && m->code) {
    result = runModeCmd(m, draw, pt, modifiers);
  }
  // A handler that returns 0 leaves the document's modified state alone, so handlers must return
  // nonzero after a change.
  if (result && w) setDocModified(w);
  // Done on success and failure alike, since the origin was moved to the scroll position above.
  resetPortToWindow();
  return result;
}

long editModeWindowClick(Point where, int16_t modifiers) {
  if (!gCurPatDoc) return 0;
  DocStateRec *st = curState();
  const int32_t mode = st->editMode;
  // While a stored state is shown, clicks are refused with a beep, except in the modes for zooming
  // and for picking from that state.
  if ((*gCurPatDoc)->shownState >= 0 && mode != kModeZoomRect && mode != kModeStatePick) {
    beepWithMessage(kBeepClickStateShown);
    return 0;
  }
  long r = clickInEditMode(where, mode, modifiers);
  // The click may have switched tools, so the tool is read after it, whereas the mode tested below
  // is the one in force when the click arrived.
  st = curState();
  const int32_t tool = st ? st->tool : 0;
  if (!gEditModeStickyTool && !isArrowTool(tool) && tool != 15 && tool != 8 &&
      mode != kModeZoomRect)
    returnToArrowTool();
  return r;
}

// Replaces all three routines at once, so a nil argument removes what the row had. The code and
// its two flags stay; 0 means the table has no such mode.
int setEditModeRoutines(int32_t mode, EditClickFn click, void (*finish)(void), void (*marks)(void)) {
  EditModeRec *m = findMode(mode);
  if (!m) return 0;
  m->click = click;
  m->finish = finish;
  m->marks = marks;
  return 1;
}

// Nil means either an unknown mode or a row without a click handler.
EditClickFn editModeClickFn(int32_t mode) {
  const EditModeRec *m = findMode(mode);
  return m ? m->click : nullptr;
}

void (*editModeFinishFn(int32_t mode))(void) {
  const EditModeRec *m = findMode(mode);
  return m ? m->finish : nullptr;
}

int32_t editModeClickCode(int32_t mode, uint8_t *invalBefore, uint8_t *restoreOnFail) {
  const EditModeRec *m = findMode(mode);
  // On a 0 result the two output bytes are left unwritten, so the caller must not read them then;
  // either pointer may be nil.
  if (!m || !m->code) return 0;
  if (invalBefore) *invalBefore = m->invalBefore;
  if (restoreOnFail) *restoreOnFail = m->restoreOnFail;
  return m->code;
}
