/*
 * toolpalette.cpp: choosing tools and snap modes (see toolpalette.h).
 */
#include "design/tools/toolpalette.h"

#include "design/tools/selection.h"
#include "design/tools/entryfields.h"
#include "design/tools/toolentries.h"
#include "design/tools/winkeys.h"
#include "design/tools/toolsInt.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/tracking.h"
#include "patmodel/undo.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/furniture.h"
#include "shell/windows/wincmds.h"

namespace {

DocStateRec *curSt(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

bool hasRefLine(void) { return curSt() && curSt()->refLine != nullptr; }

bool toolHasDivideMode(int32_t tool) {
  return tool == kToolInsertVertex || tool == kToolInsertVertex2;
}

/* The range of snap modes of the current tool into first and last: 0 when the tool allows
   none, or only the reference-line modes while there is no reference line (beep 16). */
int usableSnapRange(short *first, short *last) {
  getSnapRange(first, last);
  if (*first >= *last) return 0;
  if (*first == 2 && *last == 3 && !hasRefLine()) {
    beepWithMessage(kBeepNeedsRefLine);
    return 0;
  }
  return 1;
}

/* The button and the typed-value field of a mode go off. */
void switchModeOff(int32_t mode) {
  if (mode == kSnapOff) return;
  if (mode <= 10) drawSnapButton((short)mode, 0);
  gToolEntries.showSnapValueField(mode, 0);
}

/* One step of the snap mode through the range [first, last], skipping mode 8 for tools that
   do not divide edges and the reference-line modes while there is no reference line. */
int stepSnapMode(int direction) {
  DocStateRec *st = curSt();
  if (!st) return 0;
  short first, last;
  if (!usableSnapRange(&first, &last)) return 0;
  int32_t m = st->snapMode;
  /* Every mode of the range is tried at most once, so a range that has nothing left to
     offer cannot loop. */
  for (int tries = 0; tries <= last - first + 1; tries++) {
    if (m == kSnapOff) m = direction > 0 ? first : last;
    else m += direction;
    if (m == kSnapDivide && !toolHasDivideMode(st->tool)) m += direction;
    if (m > last) m = first;
    if (m < first) m = last;
    if ((m == 2 || m == 3) && !hasRefLine()) continue;
    if (m == st->snapMode) return 1;  /* the only mode left: it stays on */
    return toggleSnapMode(m);
  }
  return 0;
}

} // namespace

int32_t nextGroupVariant(int32_t tool) {
  const int group = toolGroupOf(tool);
  if (group < 0) return tool;
  if (group == 0) return tool == 0 ? 51 : tool == 51 ? 52 : 0;
  const int index = tool == group ? 0 : (int)(tool % 100);  /* 0 the first tool, else 1 to 3 */
  const int next = index + 1 < gGroupToolCount[group] ? index + 1 : 0;
  return next == 0 ? group : group * 100 + next;
}

/* ---------------------------------------------------------------- tools */

void selectTool(int32_t tool) {
  DocStateRec *st = curSt();
  if (!st || st->tool == tool) return;
  /* The palette is drawn in window coordinates. */
  if (gCurPatWindow) toolResetWindowPort(gCurPatWindow);
  resetTrackConstraints();
  gToolEntries.drawToolButton(st->tool, 0);
  gToolEntries.showSnapValueField(st->snapMode, 0);
  st = curSt();
  st->tool = tool;
  st->snapMode = kSnapOff;
  gToolEntries.drawToolButton(tool, 1);
  drawToolPalette();
}

void returnToArrowTool(void) {
  DocStateRec *st = curSt();
  if (!st || isArrowTool(st->tool)) return;
  selectTool(st->groupTool[0]);
}

void choosePaletteGroup(int group) {
  DocStateRec *st = curSt();
  if (!st || group < 0 || group >= kPaletteGroups) return;
  const int32_t tool = st->groupTool[group];
  if (tool == st->tool) return;
  /* Spline point editing keeps its mode across the arrows and the vertex tool, which act on
     its handles; the point-collecting mode 63 switches its own tool between the arrows and
     the rotation about a point. */
  if (st->editMode == 41 && (isArrowTool(tool) || tool == kToolInsertVertex)) {
    selectTool(tool);
    return;
  }
  if (st->editMode == 63 && (isArrowTool(tool) || tool == 1001)) {
    selectTool(tool);
    gToolEntries.restartAnnotFrameEdit();
    return;
  }
  if (st->editMode != 0 && !gToolEntries.exitEditMode()) return;
  st = curSt();
  const bool keepSelection = st->tool == kToolText && isArrowTool(tool);
  hiliteSelection(gCurPatDoc);
  if (keepSelection) hiliteSelection(gCurPatDoc);
  else deselectAll(gCurPatDoc, 1);
  if (tool == kToolDigitize) {
    if (!gToolEntries.isDigitizerSetUp() || !gToolEntries.handleDigitizerInput()) return;
    selectTool(tool);
    curSt()->editMode = 50;
    clearUndoList(gCurPatDoc);
    return;
  }
  if (tool == kToolText) gToolEntries.prepareTextTool();
  selectTool(tool);
}

int paletteButtonAt(Point where) {
  for (int g = 0; g < kPaletteGroups; g++)
    if (PtInRect(where, &gButtonRects[g])) return g;
  return -1;
}

void doToolPaletteClick(Point where, short modifiers) {
  const int group = paletteButtonAt(where);
  if (group < 0) return;
  traceCmd("doToolPaletteClick", group, modifiers, 0, 0);
  if (modifiers & optionKey) gToolEntries.cycleGroupTool(group);
  choosePaletteGroup(group);
}

/* ---------------------------------------------------------------- snap modes */

int snapButtonAt(Point where) {
  for (int k = 0; k <= 10; k++)
    if (PtInRect(where, &gButtonRects[kSnapButtonBase + k])) return k;
  return -1;
}

void doSnapButtonClick(Point where) {
  DocStateRec *st = curSt();
  const int k = snapButtonAt(where);
  if (!st || k < 0) return;
  short first, last;
  getSnapRange(&first, &last);
  if (first >= last) return;
  if (st->tool != kToolConstrLine && (k == 2 || k == 3) && !hasRefLine()) {
    beepWithMessage(kBeepNeedsRefLine);
    return;
  }
  if (k >= first && k <= last) toggleSnapMode(k);
}

int toggleSnapMode(int32_t k) {
  DocStateRec *st = curSt();
  if (!st) return 0;
  if ((k < 0 || k > kSnapLast) && k != kSnapOff) return 0;
  if (k == kSnapDivide && !toolHasDivideMode(st->tool)) return 0;
  /* The buttons are drawn in window coordinates, clipped to the palette strip; the caller's
     origin and clip come back afterwards. */
  GrafPtr savedPort;
  GetPort(&savedPort);
  RgnHandle savedClip = NewRgn();
  Point savedOrigin = {0, 0};
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    GetOrigin(&savedOrigin);
    if (savedClip) GetClip(savedClip);
    SetOrigin(0, 0);
    Rect strip;
    GetWindowPortBounds(gCurPatWindow, &strip);
    strip.right = gPaletteWidth;
    ClipRect(&strip);
  }
  const int32_t cur = st->snapMode;
  if (k == kSnapOff || k == cur) {
    switchModeOff(cur);
    curSt()->snapMode = kSnapOff;
  } else {
    switchModeOff(cur);
    curSt()->snapMode = k;
    if (k <= 10) drawSnapButton((short)k, 1);
    gToolEntries.showSnapValueField(k, 1);
  }
  if (gCurPatWindow) {
    SetOrigin(savedOrigin.h, savedOrigin.v);
    if (savedClip) SetClip(savedClip);
  }
  if (savedClip) DisposeRgn(savedClip);
  SetPort(savedPort);
  return 1;
}

int selectNextSnapMode(void) { return stepSnapMode(1); }
int selectPrevSnapMode(void) { return stepSnapMode(-1); }

int selectFirstSnapMode(void) {
  short first, last;
  getSnapRange(&first, &last);
  if (first >= last) return 0;
  if ((first == 2 || first == 3) && !hasRefLine()) return selectNextSnapMode();
  return toggleSnapMode(first);
}

int selectLastSnapMode(void) {
  short first, last;
  if (!usableSnapRange(&first, &last)) return 0;
  if ((last == 2 || last == 3) && !hasRefLine()) return selectPrevSnapMode();
  return toggleSnapMode(last);
}

namespace {
/* A key the entry fields passed on outside a drag: the tool letters. */
int windowToolKeys(const EventRecord *event) {
  const short ch = (short)(event->message & charCodeMask);
  doToolLetterKey(ch);
  return 1;
}
} // namespace

void installSnapSwitches(void) {
  gSnapSwitch.toggleSnapMode = toggleSnapMode;
  gSnapSwitch.selectNextSnapMode = selectNextSnapMode;
  gSnapSwitch.selectPrevSnapMode = selectPrevSnapMode;
  gSnapSwitch.selectFirstSnapMode = selectFirstSnapMode;
  gSnapSwitch.selectLastSnapMode = selectLastSnapMode;
  gSnapSwitch.windowToolKeys = windowToolKeys;
}
