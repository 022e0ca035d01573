/*
 * mrkapp.cpp: the marker's entries of the shared shell's hooks (see mrkapp.h).
 */
#include "marker/app/mrkapp.h"

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkevents.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkstartup.h"
#include "shell/app/apphooks.h"

namespace {

void markerSplashTextPos(int line, const Rect *frame, short *h, short *v) {
  Point topLeft = {frame->top, frame->left}, botRight = {frame->bottom, frame->right};
  if (line == 2) splashTextPos2(topLeft, botRight, h, v);
  else if (line == 3) splashTextPos3(topLeft, botRight, h, v);
  else splashTextPos1(topLeft, botRight, h, v);
}

// Stands in the start-status hook as an empty routine, because the shell's status call must have
// something to run while the marker draws that line through splashDrawn.
void noStatusOfItsOwn(void) {}

} // namespace

// Fills the shell's hook table with the marker's routines and then installs the menus. It only
// assigns pointers up to that last call, so it has to run before the shell uses a hook: a call
// made earlier would reach whatever the table held before.
void installMarkerApp(void) {
  gAppHooks.loadStartPrefs = loadMrkPrefs;
  /* The status line is part of the marker's splash: drawn with it, and again with each
     update of it. */
  gAppHooks.drawStartStatus = noStatusOfItsOwn;
  gAppHooks.splashDrawn = drawMrkStartStatus;
  gAppHooks.splashTextPos = markerSplashTextPos;
  gAppHooks.setLayerOptions = setLayerOptions;
  gAppHooks.initProgramParts = initMarkerParts;
  gAppHooks.initLateParts = initMarkerLateParts;
  gAppHooks.beginTurn = mrkBeginTurn;
  gAppHooks.endTurn = mrkEndTurn;
  gAppHooks.idleWork = mrkIdleWork;
  gAppHooks.mayQuit = mrkMayQuit;
  gAppHooks.closeForQuit = mrkCloseForQuit;
  gAppHooks.afterQuit = mrkAfterQuit;
  gAppHooks.keepForTermination = mrkKeepForTermination;
  gAppHooks.fatalQuit = doFatalQuit;
  gAppHooks.openAppHandler = handleOpenAppEvent;
  gAppHooks.openDocsHandler = handleOpenDocsEvent;
  gAppHooks.printDocsHandler = handlePrintDocsEvent;
  gAppHooks.quitHandler = handleQuitEvent;
  gAppHooks.isOpenableName = isMarkerFileName;
  gAppHooks.openPath = openDocByPath;
  gAppHooks.ignoresPath = isOtherRegularFile;
  gAppHooks.startResTypes = fillMrkStartResTypes;
  installMrkMenus();
}
