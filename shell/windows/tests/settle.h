// Takes the activate and update events the window manager queued, as the event loop does; shared
// by the window tests and the scrolling benchmark.
#ifndef VESTAMO_SHELL_WINDOWS_TESTS_SETTLE_H
#define VESTAMO_SHELL_WINDOWS_TESTS_SETTLE_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "shell/windows/docwindows.h"

inline void settleWindowEvents() {
  EventRecord e;
  while (GetNextEvent(activMask | updateMask, &e)) {
    WindowPtr w = GetEventWindow(&e);
    if (e.what == activateEvt) {
      if (e.modifiers & activeFlag) activateWindowByType(w);
      else deactivateWindowByType(w);
    } else if (e.what == updateEvt) {
      updateWindowByType(w);
    }
  }
}

#endif
