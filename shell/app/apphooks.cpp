/*
 * apphooks.cpp: the defaults of the program's service table (see apphooks.h).
 */
#include "shell/app/apphooks.h"

#include "platform/toolbox/cursors.h"

short gDigitizerKind = 0;

namespace {

void defaultInitDigitizerKind(void) { gDigitizerKind = 0; }
Boolean noInput(void) { return 0; }
void arrowCursor(void) { InitCursor(); }
void noWindowWork(WindowPtr) {}
void noClick(WindowPtr, const EventRecord *) {}
void noKey(const EventRecord *) {}
void noScrap(void) {}
void noExport(short) {}

Boolean defaultWaitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                         short) {
  return WaitNextEvent(mask, event, sleep, mouseRgn);
}

} // namespace

AppHooks gAppHooks = {
    defaultInitDigitizerKind, noInput, noInput, arrowCursor, arrowCursor,
    noWindowWork, noWindowWork, noClick, noKey, noClick, noScrap, noExport, noScrap,
    defaultWaitEvent,
};
