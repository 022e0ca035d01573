/*
 * aehandlers.cpp: the handlers of the system's requests (see aehandlers.h).
 */
#include "shell/app/aehandlers.h"

#include "platform/toolbox/highlevel.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"

namespace {

OSErr openApplication(const EventRecord *, long) {
  dismissSplash();
  return noErr;
}

OSErr openDocuments(const EventRecord *, long) {
  dismissSplash();
  openDroppedFiles();
  return noErr;
}

OSErr quitApplication(const EventRecord *, long) {
  doQuit();
  return noErr;
}

} // namespace

void installAEHandlers(void) {
  AEInstallEventHandler(kAEOpenApplication, openApplication, 0);
  AEInstallEventHandler(kAEOpenDocuments, openDocuments, 0);
  AEInstallEventHandler(kAEQuitApplication, quitApplication, 0);
}
