/*
 * init.cpp: toolbox initialisation: the steps that run before anything else can be shown.
 *
 * The resource file is checked by loading the fatal alert template (500): every message of the
 * program lives in the resource file, so without it nothing else can be said, and the failure is
 * told with text built in here.
 *
 * This file owns the start-up order; opening the resource file is the toolbox layer's start
 * (OpenAppResFile, called by each program's main before initToolbox).
 */
#include "shell/app/init.h"

#include <cstdio>
#include <cstdlib>

#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "shell/util/versioninfo.h"

short gAppResFile = -1;
short gRegionCode = 0;

namespace {

const ResType kAlertResType = FOUR_CC('A', 'L', 'R', 'T');
const short kFatalAlertID = 500;

} // namespace

void initToolbox(void) {
  /* 1. Initialising drawing, fonts and windows comes with those managers; pending events are
   *    discarded here so that nothing typed before start reaches the program. */
  FlushEvents(everyEvent, 0);
  /* 2. */
  checkResourceFile();
}

void checkResourceFile(void) {
  if (!GetResource(kAlertResType, kFatalAlertID)) {
    SysBeep(20);
    resourceFileFailure();
    std::exit(1);
  }
  gAppResFile = CurResFile();
  gRegionCode = getVersRegionCode();
}

void resourceFileFailure(void) {
  /* The message belongs in a small window without a close box (left 152, top 60, right 356,
   * bottom 132; system font; the lines at (4, 20) and (4, 40)); until the window manager is
   * there, and whenever the program runs headless, the two lines go to standard error. */
  std::fputs("Can't open resource file.\n", stderr);
  std::fputs("Click mouse to exit.\n", stderr);
  /* Wait for the press; other events are dropped. Headless, nothing more can come once the
   * queue is empty, so the wait ends there instead of spinning. */
  EventRecord event;
  for (;;) {
    if (WaitNextEvent(everyEvent, &event, 60, nullptr)) {
      if (event.what == mouseDown) return;
    } else if (tbNoMoreEvents()) {
      return;
    }
  }
}
