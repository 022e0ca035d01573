/*
 * nudge.cpp: the arrow-key nudge of the selection (see nudge.h).
 */
#include "design/tools/nudge.h"

#include "design/tools/movesel.h"
#include "design/tools/selection.h"
#include "design/commands/cmdregister.h"
#include "design/tools/toolentries.h"
#include "design/tools/winkeys.h"
#include "geometry/units.h"
#include "output/draw/drawglobals.h"
#include "output/draw/hilite.h"
#include "output/draw/movedraw.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/selmove.h"
#include "patmodel/textstate.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "shell/app/apphooks.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/windowprefs.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

// Moves the selection by one arrow-key step and repeats the step while the key is held. nudgeByKey
// turns a key code into an offset and sends it through the command table; nudgeCallback takes the
// offset from pt1 and picks the buffered or the exclusive-or loop. Both loops make one step, wait,
// then step again for every nextRepeat, and hand their summed offsets to settleAnnotsAfterSteps.
// gNudgeKey must be set before a loop starts, because nextRepeat tests key releases and the key
// map against it.
int16_t gNudgeKey = 0;

namespace {


void waitTicks(uint32_t ticks) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 4 is 20
  // ticks.
  const uint32_t start = TickCount();
  while (TickCount() - start < ticks && !tbNoMoreEvents()) Delay(1, nullptr);
}

/* Waits for the next repeat of the nudge key: 1 for an auto-key event, 0 when the key is no
   longer held (or no more input can come). */
bool nextRepeat(void) {
  for (;;) {
    EventRecord ev = {};
    const bool got = gAppHooks.waitEvent(kNudgeEventMask, &ev, kNudgeSleepTicks, nullptr, 0);
    // Tested before the key map, so a repeat already queued still counts after the key has gone
    // up.
    if (got && ev.what == autoKey) return true;
    /* The key's own release ends the nudge even where the key map lags behind the events. */
    if (got && ev.what == keyUp && (int16_t)((ev.message & keyCodeMask) >> 8) == gNudgeKey) return false;
    if (!isKeyPressed(gNudgeKey)) return false;
    if (!got && tbNoMoreEvents()) return false;
  }
}

Rect selRectLessOrigin(Point o) {
  Rect r;
  selectionScreenRect(&r, 1);
  // The buffered path draws with origin (0, 0), so the scrolled origin is taken off: with o.h 100,
  // a left edge of 130 becomes 30. With kKindConstrLine selected the rectangle is used as it
  // comes.
  if (!isKindSelected(kKindConstrLine)) OffsetRect(&r, (short)-o.h, (short)-o.v);
  return r;
}

} // namespace

void (*gNudgeRepeatWait)(uint32_t ticks) = waitTicks;

DPoint nudgeOffsetOfKey(int16_t k) {
  // gArrowKeyStep is in millimetres: 10 gives one centimetre, kModelUnitsPerCm units. Model y
  // grows downward, so Down is the positive step.
  const double step = gArrowKeyStep / 10.0 * kModelUnitsPerCm;
  switch (k) {
    case kKeyLeft: return makeDPt(-step, 0);
    case kKeyRight: return makeDPt(step, 0);
    case kKeyDown: return makeDPt(0, step);
    case kKeyUp: return makeDPt(0, -step);
    default: return makeDPt(0, 0);
  }
}

int32_t nudgeByKey(int16_t k) {
  CmdArgsRec args = {};
  args.pt1 = nudgeOffsetOfKey(k);
  gNudgeKey = k;
  return gToolEntries.doRegisteredCmd(19, kFormArrowDrag, args);
}

long nudgeByKeyEvent(const EventRecord *event) {
  return nudgeByKey((int16_t)((event->message & keyCodeMask) >> 8));
}

int32_t nudgeCallback(CmdArgsRec args) {
  // nudgeSelectionBuffered uses the window without testing it, so the test here is its
  // precondition.
  if (gBufferedDrawing && gCurPatWindow) nudgeSelectionBuffered(args.pt1);
  else nudgeSelection(args.pt1);
  hiliteSelection(gCurPatDoc);
  return 1;
}

int nudgeSelection(DPoint d) {
  DPoint exact = {0, 0}, rounded = {0, 0};
  Rect before;
  selectionScreenRect(&before, 1);
  PenState ps;
  GetPenState(&ps);
  TextStateRec ts;
  saveTextState(&ts);
  hiliteSelection(gCurPatDoc);
  eraseSelectionAt(0, 0);
  // In exclusive-or, drawing twice at one place cancels out. The loop relies on this: draw at the
  // old place, move, draw at the new one.
  PenMode(patXor);
  TextMode(srcXor);
  moveSelection(d);
  drawMovingSelection();
  hiliteSelection(gCurPatDoc);
  accumulateDragOffset(d, &exact, &rounded);
  gNudgeRepeatWait(kNudgeFirstRepeatTicks);
  while (nextRepeat()) {
    drawMovingSelection();
    hiliteSelection(gCurPatDoc);
    moveSelection(d);
    drawMovingSelection();
    hiliteSelection(gCurPatDoc);
    accumulateDragOffset(d, &exact, &rounded);
  }
  settleAnnotsAfterSteps(exact, rounded);
  SetPenState(&ps);
  restoreTextState(&ts);
  assureCcwiseOfMovedPats(gCurPatDoc);
  updateChangedPats(gCurPatDoc);
  /* The exclusive-or picture shows the moving parts only; the update erases both places and
     draws them whole (graded outlines and labels included). */
  Rect after;
  selectionScreenRect(&after, 1);
  if (gCurPatWindow) {
    if (!EmptyRect(&before)) invalPortRect(gCurPatWindow, &before);
    if (!EmptyRect(&after)) invalPortRect(gCurPatWindow, &after);
  }
  gEraseOnUpdate = 1;
  return 1;
}

void nudgeStepBuffered(Point o, DPoint d) {
  WindowPtr window = gCurPatWindow;
  Rect r = selRectLessOrigin(o);
  if (window && !EmptyRect(&r)) markWindowBuffersDirty(window, r, 2);
  moveSelection(d);
  // The flag is off for this update alone; nudgeSelectionBuffered keeps it set for the rest of its
  // loop.
  const uint8_t redraw = gDragRedraw;
  gDragRedraw = 0;
  updateChangedPats(gCurPatDoc);
  gDragRedraw = redraw;
  r = selRectLessOrigin(o);
  if (window && !EmptyRect(&r)) markWindowBuffersDirty(window, r, 2);
  gEraseOnUpdate = 0;
  if (window) {
    redrawWindowBuffered(window, 0);
    SetPortWindowPort(window);
    SetOrigin(0, 0);
  }
}

int nudgeSelectionBuffered(DPoint d) {
  WindowPtr window = gCurPatWindow;
  DPoint exact = {0, 0}, rounded = {0, 0};
  hiliteSelection(gCurPatDoc);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  // A Point holds v before h, hence top before left. The origin must be read before SetOrigin
  // zeroes it.
  const Point o = {port.top, port.left};
  SetOrigin(0, 0);
  GetWindowPortBounds(window, &port);
  ClipRect(&port);
  invalWindowBuffers(window, port, 1);
  gDragRedraw = 1;
  nudgeStepBuffered(o, d);
  accumulateDragOffset(d, &exact, &rounded);
  gNudgeRepeatWait(kNudgeFirstRepeatTicks);
  while (nextRepeat()) {
    nudgeStepBuffered(o, d);
    accumulateDragOffset(d, &exact, &rounded);
  }
  settleAnnotsAfterSteps(exact, rounded);
  gDragRedraw = 0;
  assureCcwiseOfMovedPats(gCurPatDoc);
  updateChangedPats(gCurPatDoc);
  Rect r = selRectLessOrigin(o);
  if (!EmptyRect(&r)) {
    markWindowBuffersDirty(window, r, 1);
    InvalWindowRect(window, &r);
  }
  SetPortWindowPort(window);
  // Undoes the zero origin set above, so that later drawing follows the scroll position again.
  setOriginFromScroll(window);
  return 1;
}
