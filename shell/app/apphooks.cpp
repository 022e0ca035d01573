/*
 * apphooks.cpp: the defaults of the program's service table (see apphooks.h).
 */
#include "shell/app/apphooks.h"

#include "platform/toolbox/cursors.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/startprefs.h"
#include "shell/app/aehandlers.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/scrollbars.h"

// Fills the table through which start-up, the event loop and quit reach routines above the shell.
// The local defaults do nothing, show the arrow or give a fixed answer, and the other slots take
// design's own routines. A program puts its own routines in their place before start-up. The wait
// at the end, once installed, shares its tracking flag through gToolWaiting.
short gDigitizerKind = 0;
unsigned char gToolWaiting = 0;

namespace {

void defaultInitDigitizerKind(void) { gDigitizerKind = 0; }
Boolean noInput(void) {
  traceHookDefault("gAppHooks.poll");
  return 0;
}
void arrowCursor(void) { InitCursor(); }
void noWindowWork(WindowPtr) { traceHookDefault("gAppHooks.windowWork"); }
void noClick(WindowPtr, const EventRecord *) { traceHookDefault("gAppHooks.doGarmentWindowClick"); }
/* Without the tools a pattern window still scrolls and zooms: a click in a bar, on the view's
   controls or in zoom mode is taken, and so are the view's keys. */
void scrollBarOnlyClick(WindowPtr window, const EventRecord *event) {
  // The scroll bars go first, and a click they take never reaches the view.
  if (scrollBarClick(window, event->where)) return;
  viewWindowClick(window, event);
}
void viewKeysOnly(const EventRecord *event) { viewKeyDown(event); }
void noScrap(void) { traceHookDefault("gAppHooks.scrap"); }
void noExport(short) { traceHookDefault("gAppHooks.exportPrivateScrap"); }

Boolean defaultWaitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                         short) {
  // The tracking flag is dropped here, so gToolWaiting keeps its value until waitEvent is
  // installed.
  return WaitNextEvent(mask, event, sleep, mouseRgn);
}

void nothing(void) {}
void noTurnWork(const EventRecord *) {}
// Serves mayQuit, where 0 would make doQuit stop before closing anything.
int yes(void) { return 1; }
int noPath(const char *) {
  traceHookDefault("gAppHooks.ignoresPath");
  return 0;
}

} // namespace

// The entries are matched by position, so their order must follow the fields of AppHooks; several
// neighbours share a type, and the compiler would accept a swap of those.
AppHooks gAppHooks = {
    defaultInitDigitizerKind, noInput, noInput, arrowCursor, arrowCursor,
    noWindowWork, noWindowWork, scrollBarOnlyClick, viewKeysOnly, noClick, noScrap, noExport, noScrap,
    defaultWaitEvent,
    loadPrefsAtStart, drawDesignStartStatus, splashLinePos, nothing, nothing, initDesignParts, nothing,
    nothing, noTurnWork, idlePatternWindow, yes, closeDesignDocuments, afterDesignQuit,
    keepDesignDocuments, fatalDesignQuit,
    handleOpenApp, handleOpenDocs, handlePrintDocs, handleQuitApp,
    isPatternOrGarmentName, openFileByPath, noPath, fillStartResTypes,
};

Boolean waitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                  short tracking) {
  // Set before the wait, so the flag already holds while the toolbox is waiting.
  gToolWaiting = tracking ? 1 : 0;
  return WaitNextEvent(mask, event, sleep, mouseRgn);
}
