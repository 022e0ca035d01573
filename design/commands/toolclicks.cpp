/*
 * toolclicks.cpp: the next click of a multi-click command (see toolclicks.h).
 */
#include "design/commands/toolclicks.h"

#include "design/tools/modetools.h"

#include "output/draw/outputcmds.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "shell/help/help.h"
#include "shell/windows/scrollbars.h"

int nextModelClick(DPoint *pt) {
  EventRecord event;
  if (!nextToolMouseDown(&event)) return 0;
  Point where = event.where;
  /* The pattern window's port, its origin at the scroll position; without one (a command run
     on its own) the port already current. */
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
  }
  GlobalToLocal(&where);
  viewPtToModel(where, pt);
  return 1;
}

long runPickedPointsCmd(int32_t code, CmdCallback callback, VertexRec *a, VertexRec *b) {
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)a;
  args.ref2 = (intptr_t)b;
  return doUndoableCmd(code, 1, 0, callback, args);
}
