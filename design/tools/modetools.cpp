/*
 * modetools.cpp: tool services of the edit modes (see modetools.h).
 */
#include "design/tools/modetools.h"

#include "patmodel/current.h"
#include "design/tools/dartplace.h"
#include "design/tools/pairmeasure.h"
#include "design/tools/pointhandles.h"
#include "output/draw/drawmarks.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "shell/help/help.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"

namespace {
// Passes clicks of the handle and dart modes on to their tools, draws the measure marks and waits
// for a tool's next click. getToolClick builds on nextToolMouseDown and adds only the change from
// global to window coordinates.
constexpr short kEscapeChar = 0x1B;
}  // namespace


long clickEditHandle(Point where, DPoint pt, int16_t modifiers) {
  return directionEditClick(where, pt, modifiers);
}
long clickDartMode(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  const int32_t mode = (*(*gCurPatDoc)->state)->editMode;
  if (mode == kModeDefineDart) return defineDartClick(pt);
  if (mode == kModeInsertDart) return insertDartClick(pt);
  return 0;
}
void endHandleEdit(void) { endNotchDirEdit(); }
void drawNotchHandle(void) { drawDirectionHandles(); }
/* The vertex-pair measurements while there are any, else the measure marks (the state's
   point list while a measurement table is up), each an exclusive-or cross at its window
   position. */
void drawMeasureMarks(void) {
  // Pair records hide the point list; the two are not drawn together. Since the crosses are
  // exclusive-or, a second call with the same list and view takes them off again.
  if (gMeasureRecCount > 0) {
    drawMeasureRecords();
    return;
  }
  if (!gCurPatDoc) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  if (!st->pointList) return;
  const long n = st->pointCount;
  for (long i = 0; i < n; i++) {
    Point p;
    modelToViewPt(((const DPoint *)*st->pointList)[i], &p);
    drawPointXMark(p);
  }
}

int nextToolMouseDown(EventRecord *event) {
  for (;;) {
    if (!getToolClickOrKey(event)) {
      // No event is not a cancel: the wait goes on until input has ended. Keys other than Escape
      // are ignored as well.
      if (tbNoMoreEvents()) return 0;
      continue;
    }
    if (event->what == mouseDown) return 1;
    if ((event->message & charCodeMask) == kEscapeChar) return 0;
  }
}

int getToolClick(Point *where) {
  traceCmd("getToolClick", 0, 0, 0, 0);
  EventRecord event;
  if (!nextToolMouseDown(&event)) return 0;
  Point p = event.where;
  if (gCurPatWindow) {
    // GlobalToLocal uses the current port and its origin, so both must be set first. Without a
    // pattern window the point stays global.
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    GlobalToLocal(&p);
  }
  *where = p;
  return 1;
}
