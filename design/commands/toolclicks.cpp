/*
 * toolclicks.cpp: the next click of a multi-click command (see toolclicks.h).
 */
#include "design/commands/toolclicks.h"

#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "shell/help/help.h"
#include "shell/windows/scrollbars.h"

namespace {
constexpr short kEscapeChar = 0x1B;
}  // namespace

int nextModelClick(DPoint *pt) {
  for (;;) {
    EventRecord event;
    if (!getToolClickOrKey(&event)) {
      if (tbNoMoreEvents()) return 0;
      continue;
    }
    if (event.what == mouseDown) {
      Point where = event.where;
      /* The pattern window's port, its origin at the scroll position; without one (a
         command run on its own) the port already current. */
      if (gCurPatWindow) {
        SetPortWindowPort(gCurPatWindow);
        setOriginFromScroll(gCurPatWindow);
      }
      GlobalToLocal(&where);
      viewPtToModel(where, pt);
      return 1;
    }
    if ((event.message & charCodeMask) == kEscapeChar) return 0;
  }
}
