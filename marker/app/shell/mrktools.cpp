/*
 * mrktools.cpp: the marker tools (see mrktools.h).
 */
#include "marker/app/shell/mrktools.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/bundles.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/util/hooktrace.h"
#include "shell/app/apphooks.h"

// Switches the current marker's tool and turns a mouse-down in the marker pane into a selection
// step and a command. A click on the tool bar goes through clickToolPalette to setMarkerTool,
// which stores the tool in word1 of the marker's state record. A click in the pane goes through
// clickWithTool to applyToolAt, which calls the commands through gMrkToolCmdHooks and passes their
// result to markDirty. The table starts with defaults that trace the call or report nothing done,
// so the tools can run before other modules install theirs. installMarkerTools connects all this
// to the keys, the window frame and the menu commands.
int32_t gMrkPreviousTool = kToolArrow;
uint8_t gCutOrderByMenu = 0;

namespace {

// This and the defaults below return 0, which applyToolAt takes as "nothing changed", so the
// window is not marked dirty.
long dragNotBuilt(Point p) {
  traceHookDefault("gMrkToolCmdHooks.dragNotBuilt");
  traceCmd("dragSelectionCmd", p.h, p.v, 0, 0);
  return 0;
}
long flipNotBuilt(int axis) {
  traceHookDefault("gMrkToolCmdHooks.flipNotBuilt");
  traceCmd("flipSelectionCmd", axis, 0, 0, 0);
  return 0;
}
// The trace takes integers, so cosine and sine are recorded in millionths: a half turn gives
// -1000000 and 0, the 0.1 degree turn 999998 and 1745.
long rotateNotBuilt(double c, double s) {
  traceHookDefault("gMrkToolCmdHooks.rotateNotBuilt");
  traceCmd("rotateSelectionCmd", (int32_t)lround(c * 1e6), (int32_t)lround(s * 1e6), 0, 0);
  return 0;
}
long foldNotBuilt(int sides) {
  traceHookDefault("gMrkToolCmdHooks.foldNotBuilt");
  traceCmd("foldSelectionCmd", sides, 0, 0, 0);
  return 0;
}
long guideNotBuilt(Point p, int along, int flag) {
  traceHookDefault("gMrkToolCmdHooks.guideNotBuilt");
  traceCmd("addGuideLineCmd", along, flag, p.v, p.h);
  return 0;
}
long bumpNotBuilt(Point p, int press) {
  traceCmd("bumpTool", press, p.h, p.v, 0);
  return 0;
}
long cutOrderNotBuilt(Point p, int a, int b) {
  traceHookDefault("gMrkToolCmdHooks.cutOrderNotBuilt");
  traceCmd("setCutOrderCmd", a, b, p.v, p.h);
  return 0;
}
void zoomNotBuilt(const Rect *r) { traceCmd("zoomIntoRect", r->left, r->top, r->right, 0); }
/* Delete and group are menu commands too: one routine, the menus' (notBuiltCmd until the
   placement commands install theirs). */
long deleteByMenuCommand(void) { return gMrkCmdHooks.run("deleteSelectionCmd", 0); }
long groupByMenuCommand(int flag) { return gMrkCmdHooks.run("groupCmd", flag); }
void renumberOfMarker(MrkDoc **doc) {
  if (doc) numberBundles(doc);
}
void cutOrderDisplayNotBuilt(MrkDoc **) {
  traceHookDefault("gMrkToolCmdHooks.cutOrderDisplayNotBuilt");
  traceCmd("prepareCutOrderDisplay", 0, 0, 0, 0);
}
// Leaves the rectangle unset; the result 0 keeps applyToolAt from reading it.
int noBand(Point, Rect *, int) {
  traceHookDefault("gMrkToolCmdHooks.noBand");
  return 0;
}
int noPolyline(Point p) {
  traceHookDefault("gMrkToolCmdHooks.noPolyline");
  traceCmd("trackPolyline", p.h, p.v, 0, 0);
  return 0;
}
void waitTicks(uint32_t ticks) {
  uint32_t end = 0;
  Delay((long)ticks, &end);
}
Boolean buttonHeld(void) { return StillDown(); }

// Gives nullptr when the marker, its patDoc or the state handle is missing, so callers must test
// the result before using it.
MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

void markDirty(long changed) {
  if (changed && gMrkMenuHooks.setMarkerDirty) gMrkMenuHooks.setMarkerDirty(gMarkerWindow);
}

void invalButton(int32_t tool) {
  if (!gMarkerWindow) return;
  Rect r = toolButtonRect(tool);
  invalMarkerLayers(gMarkerWindow, &r, 3);
}

} // namespace

// The entries are matched to the fields of MrkToolCmdHooks by position. Flip, fold and group share
// one signature, so two of them exchanged would still compile and run the wrong command.
MrkToolCmdHooks gMrkToolCmdHooks = {
    dragNotBuilt,  flipNotBuilt,   rotateNotBuilt, foldNotBuilt,       guideNotBuilt,
    bumpNotBuilt,  cutOrderNotBuilt, zoomNotBuilt, deleteByMenuCommand, groupByMenuCommand,
    renumberOfMarker, cutOrderDisplayNotBuilt, noBand, noPolyline,     waitTicks,
    buttonHeld,
};

int32_t currentMarkerTool(void) {
  MrkStateRec *st = stateOf(gCurMarker);
  return st ? st->word1 : kToolArrow;
}

Rect toolButtonRect(int32_t tool) {
  // Tool 13 has no button of its own and is shown in the state indicator, pane 2; numbers out of
  // range get that pane too.
  if (tool == kToolZoom || tool < 0 || tool >= kToolButtons) return gMrkPanes[2];
  Rect r = gToolButtonRects[tool];
  // The stored rectangles are relative to the tool bar, pane 4, and are shifted here into window
  // coordinates.
  OffsetRect(&r, gMrkPanes[4].left, gMrkPanes[4].top);
  return r;
}

void setMarkerTool(int32_t tool) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = stateOf(doc);
  if (!st || tool < 0 || tool >= kToolCount) return;
  const int32_t old = st->word1;
  if (tool == old) return;
  // Tested before anything is changed, so a refused switch leaves the old tool current and its
  // display intact.
  if (tool == kToolCutOrder && hasNoVisiblePieces(doc)) {
    SysBeep(10);
    return;
  }
  // Leaving the cut order undoes its display however it was entered, by the tool bar or by a menu
  // command.
  if (old == kToolCutOrder) {
    dropDefaultCutOrder(doc);
    (*(*doc)->options)->flags &= ~(uint32_t)kMrkOptCutOrderShown;
    invalMarkerContent(gMarkerWindow);
  }
  invalButton(old);
  // The record is reached through its handles again, so the write does not depend on st staying
  // valid across the calls above.
  stateOf(doc)->word1 = tool;
  invalButton(tool);
  if (tool == kToolBump) {
    // The selection's area is invalidated while the selection still exists; once cleared, it could
    // no longer tell what to redraw.
    invalSelection();
    clearPieceSelection(1);
  }
  // With gCutOrderByMenu set, the selection, the preparation of the display and the shown flag are
  // left to the menu command that set it.
  if (tool == kToolCutOrder && !gCutOrderByMenu) {
    clearPieceSelection(1);
    gMrkToolCmdHooks.prepareCutOrderDisplay(doc);
    (*(*doc)->options)->flags |= kMrkOptCutOrderShown;
    invalMarkerContent(gMarkerWindow);
  }
}

void clickToolPalette(Point point) {
  Point p = point;
  p.v = (short)(p.v - gMrkPanes[4].top);
  for (int32_t n = 0; n < kToolButtons; n++) {
    const Rect &r = gToolButtonRects[n];
    // Right and bottom edges are excluded, so a point on the border of two touching buttons
    // belongs to one. A click that hits no button keeps the current tool.
    if (p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right) {
      setMarkerTool(n);
      return;
    }
  }
}

void toolDoubleClick(void) {
  if (currentMarkerTool() != kToolGuide) return;
  // The value -1 asks for the guide line dialog, so the point carries no position.
  markDirty(gMrkToolCmdHooks.addGuideLineCmd(Point{0, 0}, -1, 0));
}

void clickWithTool(Point point, int16_t modifiers) {
  int32_t tool = currentMarkerTool();
  // Recorded before Option is looked at, so an Option-click that acts as the arrow still remembers
  // the tool that was current.
  if (tool != kToolArrow) gMrkPreviousTool = tool;
  if ((modifiers & cmdKey) && tool == kToolArrow) {
    // After work with tool 3 and a return to the arrow, a Command-click makes 3 current again and
    // applies it to this same click. If no other tool was used yet, the remembered one is the
    // arrow and the click simply selects.
    setMarkerTool(gMrkPreviousTool);
    tool = gMrkPreviousTool;
  }
  applyToolAt(point, tool, modifiers);
}

int applyToolAt(Point point, int32_t tool, int16_t modifiers) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 1;
  // Changes just the local copy: the current tool stays as it is for the next click.
  if (modifiers & optionKey) tool = kToolArrow;
  const MrkToolCmdHooks &h = gMrkToolCmdHooks;
  const uint8_t napMode = (*(*doc)->params)->napMode;
  const int32_t foldMode = (*(*doc)->params)->fabricLayout;
  long changed = 0;
  switch (tool) {
    case kToolArrow: clickSelect(point, modifiers); break;
    case kToolMove:
      if (clickSelect(point, modifiers)) changed = h.dragSelectionCmd(point);
      break;
    case kToolFlipH:
      // Refused before clickSelect runs, so the beep leaves the selection as it was.
      if (napMode == 1) {
        SysBeep(10);
        return 1;
      }
      if (clickSelect(point, modifiers)) changed = h.flipSelectionCmd(1);
      break;
    case kToolFlipV:
      if (clickSelect(point, modifiers)) changed = h.flipSelectionCmd(0);
      break;
    case kToolRotate180:
      if (napMode == 1) {
        SysBeep(10);
        return 1;
      }
      if (clickSelect(point, modifiers)) changed = h.rotateSelectionCmd(-1.0, 0.0);
      break;
    case kToolTurn:
    case kToolTurnBack:
      if (clickSelect(point, modifiers)) {
        const double s = sin(kToolTurnAngle);
        // Both directions share the cosine; the sign of the sine alone decides whether the piece
        // turns forwards or back.
        changed = h.rotateSelectionCmd(cos(kToolTurnAngle), tool == kToolTurn ? s : -s);
      }
      break;
    case kToolFold:
    case kToolFoldSides:
      if (foldMode == 0) {
        SysBeep(10);
        return 1;
      }
      if (clickSelect(point, modifiers)) changed = h.foldSelectionCmd(tool == kToolFoldSides);
      break;
    case kToolGuide:
      if (modifiers & shiftKey) changed = h.addGuideLineCmd(point, 1, 0);
      else changed = h.addGuideLineCmd(point, 0, (modifiers & cmdKey) != 0);
      break;
    case kToolBump:
      // The wait has to come before the button is asked: still held after 20 ticks, about a third
      // of a second, means a press (1), already released a click (0).
      h.delayTicks(20);
      h.bumpTool(point, h.stillDown() ? 1 : 0);
      return 1;
    case kToolPolyline:
      // A drawn piece counts as a change and ends the tool; a result of 0 keeps the polyline tool
      // current for another try.
      if (h.trackPolyline(point)) {
        changed = 1;
        setMarkerTool(kToolArrow);
      }
      break;
    case kToolCutOrder: changed = h.setCutOrderCmd(point, 0, 0); break;
    case kToolZoom: {
      Rect r;
      // Zooming alters the view and not the marker, so changed stays 0.
      if (h.trackSelectRect(point, &r, mouseUp)) h.zoomIntoRect(&r);
      break;
    }
    default: break;
  }
  markDirty(changed);
  return 1;
}

int renumberAndRedraw(MrkDoc **doc) {
  // Renumbering comes first so that the redraw shows the new numbers.
  gMrkToolCmdHooks.renumberCopies(doc);
  invalMarkerContent(gMarkerWindow);
  return 1;
}

namespace {

void frameOfWindow(WindowPtr window) {
  drawMarkerFrame();
  drawReadoutNote(window);
}

long (*gRunBefore)(const char *zName, int32_t arg) = nullptr;

/* The menus' requests this module serves (the status strip after a change of units); every
   other command goes on to what was installed before. */
long runFrameCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "invalStatusStrip") == 0) {
    invalCurrentStatusStrip();
    return 0;
  }
  // Unknown names travel down the chain of installed routines; with none before this one they end
  // in notBuiltCmd.
  return gRunBefore ? gRunBefore(zName, arg) : notBuiltCmd(zName, arg);
}

} // namespace

void installMarkerTools(void) {
  gAppHooks.doPatWindowKey = doKeyDown;
  /* After an alert or message the cursor is the tool's shape under the mouse again. */
  gRestoreToolCursor = adjustMrkCursor;
  /* The drawing shows the cut order while tool 12 is current, and a palette click places by
     the current tool. */
  gMrkDrawHooks.currentTool = currentMarkerTool;
  installMarkerTrackers();
  installMarkerFrame();
  gMrkWindowFrameHooks.drawFrame = frameOfWindow;
  gMrkWindowFrameHooks.windowMade = createToolTips;
  gMrkWindowFrameHooks.windowGoing = disposeToolTips;
  // Without this test a second call in a row would store runFrameCommand as its own predecessor,
  // and an unknown command would then call itself without end.
  if (gMrkCmdHooks.run != runFrameCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runFrameCommand;
  }
}
