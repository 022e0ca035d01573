/*
 * eventloop.cpp: the event loop, the dispatch, idle work and quit (see eventloop.h).
 */
#include "shell/app/eventloop.h"

#include <stdlib.h>

#include "platform/display/display.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tbtime.h"
#include "patmodel/current.h"
#include "patmodel/imagelib.h"
#include "patmodel/patdoc.h"
#include "patmodel/startsteps.h"
#include "shell/app/apphooks.h"
#include "shell/app/init.h"
#include "services/util/environment.h"
#include "shell/app/startup.h"
#include "shell/help/help.h"
#include "services/menubar/menubar.h"
#include "services/prefs/startprefs.h"
#include "shell/views/rulers.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/autosave.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

unsigned char gQuitting = 0;
uint32_t gSleepTicks = 0;
unsigned char gInBackground = 0;

namespace {

const uint32_t kSuspendResumeMessage = 1;
const uint32_t kMouseMovedMessage = 0xFA;
/* With nothing to do the loop waits this long for input at most: a second, the step of the
   seconds clock that autosave counts in. Idle work with an earlier deadline (a caret's blink,
   a tooltip, a job to poll, a tablet to read) asks for its turn (tbWakeBy), and mouse moves
   end the wait, so the read-outs follow the pointer. */
const uint32_t kIdleSleepTicks = 60;
const uint32_t kTabletPollTicks = 6;  /* a tenth of a second */
const ResType kPrivateScrapType = FOUR_CC('D', 'A', 'V', 'U');

/* The window information record of an own window, or nil. */
WindowInfoRec **infoOf(WindowPtr window) { return isPWindow(window) ? getWindowInfo(window) : nullptr; }

} // namespace

/* What quitting closes, shared by doQuit and the fatal quit: 0 when the user cancelled. */
int closeDesignDocuments(void) {
  if (!closeAllPatWindows(FrontWindow())) return 0;
  if (!closeGarment()) return 0;
  gAppHooks.putScrapOnClipboard();
  /* The layer hands its scrap over to the host; what the calls answer does not matter here. */
  UnloadScrap();
  long offset = 0;
  GetScrap(nullptr, kPrivateScrapType, &offset);
  LoadScrap();
  return 1;
}

int autosaveDue(uint32_t nowSecs, uint32_t lastSecs, int32_t interval) {
  if (interval <= 0) return 0;
  return (uint32_t)(nowSecs - lastSecs) > (uint32_t)interval;
}

void eventLoop(void) {
  gQuitting = 0;
  bool bCloseAsked = false;  /* the frame was closed because input ended */
  bool bIdle = false;        /* the last event was a null event: nothing was there to do */
  while (!gQuitting) {
    gAppHooks.beginTurn();
    takeOpenCommands();
    EventRecord event;
    if (gHasWaitEvent) {
      /* With nothing to do the loop waits for input or the next deadline of idle work
         instead of asking again at once and keeping a core busy. */
      uint32_t sleep = gSleepTicks;
      if (bIdle && sleep < kIdleSleepTicks) sleep = kIdleSleepTicks;
      gAppHooks.waitEvent(everyEvent, &event, sleep, nullptr, 0);
    } else {
      /* The layer's periodic work (moving input in, refreshing the screen) runs inside its
         event calls, so polling is one call. */
      GetNextEvent(everyEvent, &event);
    }
    dispatchEvent(&event);
    gAppHooks.endTurn(&event);
    bIdle = event.what == nullEvent;
    if (!gQuitting && event.what == nullEvent && tbNoMoreEvents()) {
      if (bCloseAsked) break;
      bCloseAsked = true;
      displayPostFrameClose();
    }
  }
}

void dispatchEvent(EventRecord *event) {
  switch (event->what) {
    case nullEvent: doIdle(); break;
    case mouseDown: doMouseDown(event); break;
    case mouseUp: doMouseUp(event); break;
    case keyUp: viewKeyUp(event); break;
    case keyDown:
    case autoKey: {
      short ch = (short)(event->message & charCodeMask);
      short keyCode = (short)((event->message & keyCodeMask) >> 8);
      if (isHelpKey(keyCode, ch, event->modifiers)) {
        doHelpKey();
      } else if (event->modifiers & cmdKey) {
        gMenuHooks.adjustMenus();
        InitCursor();
        gMenuHooks.doMenuKey(event);
      } else {
        gAppHooks.doPatWindowKey(event);
      }
      break;
    }
    case updateEvt: {
      WindowPtr window = GetEventWindow(event);
      /* The splash is drawn again where something covered it: a file handed over by a later
         start can be opened (and its alert shown over the splash) before the splash goes. */
      if (window && window == gSplashWindow) {
        BeginUpdate(window);
        drawSplash();
        EndUpdate(window);
      } else if (isPWindow(window)) updateWindowByType(window);
      else if (window) {
        /* Not ours: validated so the update does not come back for ever. */
        BeginUpdate(window);
        EndUpdate(window);
      }
      break;
    }
    case activateEvt: {
      WindowPtr window = GetEventWindow(event);
      if (!isPWindow(window)) break;
      if (event->modifiers & activeFlag) activateWindowByType(window);
      else deactivateWindowByType(window);
      break;
    }
    case osEvt: doOSEvent(event); break;
    case kHighLevelEvent:
      /* A drop on a window has its own message; the system's requests go to their handlers. */
      if (event->message == (uint32_t)kDropFilesMsg) openDroppedFiles(FrontWindow());
      else if (event->message == (uint32_t)kMenuChoiceMsg) doScriptMenuChoice();
      else AEProcessAppleEvent(event);
      break;
    default: break;
  }
}

void doScriptMenuChoice(void) {
  const long choice = displayNextMenuChoice();
  if (!choice) return;
  /* As a click in the menu bar: the items set up first; a dimmed item is no choice. */
  gMenuHooks.adjustMenus();
  MenuHandle menu = GetMenuHandle((short)(choice >> 16));
  const short item = (short)(choice & 0xFFFF);
  const bool enabled = menu && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, item);
  gMenuHooks.doMenuChoice(enabled ? choice : 0, 0);
}

void doMouseDown(EventRecord *event) {
  if (gHelpMode) {
    doHelpClick(event);
    return;
  }
  WindowPtr window = nullptr;
  short part = FindWindow(event->where, &window);
  switch (part) {
    case inDesk: break;
    case inMenuBar:
      gMenuHooks.adjustMenus();
      gMenuHooks.doMenuChoice(MenuSelect(event->where), 0);
      break;
    case inSysWindow: break;  /* the layer's own windows handle their clicks */
    case inContent: {
      if (window != FrontWindow()) {
        SelectWindow(window);
        break;
      }
      WindowInfoRec **info = infoOf(window);
      if (info && (*info)->active) doContentClick(window, event);
      break;
    }
    case inDrag: dragWindowByType(window, event); break;
    case inGrow: growWindowByType(window, event); break;
    case inGoAway:
      if (!isPWindow(window) || !TrackGoAway(window, event->where)) break;
      if (event->modifiers & optionKey) closeAllPatWindows(window);
      else closeDocWindow(window);
      break;
    case inZoomIn:
    case inZoomOut: zoomWindowByType(window, part, event); break;
    default: break;
  }
}

void doContentClick(WindowPtr window, EventRecord *event) {
  SetPortWindowPort(window);
  WindowInfoRec **info = infoOf(window);
  if (!info) return;
  switch ((*info)->winType) {
    case kWinGarment: gAppHooks.doGarmentWindowClick(window, event); break;
    case kWinPattern:
    case kWinPatternAlt: gAppHooks.doPatWindowClick(window, event); break;
    default: break;
  }
}

void doMouseUp(EventRecord *event) {
  WindowPtr window = nullptr;
  if (FindWindow(event->where, &window) != inContent) return;
  WindowInfoRec **info = infoOf(window);
  if (info && (*info)->active && (*info)->winType == kWinPattern) doPatWindowMouseUp(window, event);
}

void doOSEvent(EventRecord *event) {
  uint32_t selector = event->message >> 24;
  if (selector == kSuspendResumeMessage) {
    WindowPtr front = FrontWindow();
    if (event->message & 1) {
      gInBackground = 0;
      gResumeRedraw = 1;
      if (front) activateWindowByType(front);
    } else {
      gInBackground = 1;
      gAppHooks.exportPrivateScrap(1);
      if (front) deactivateWindowByType(front);
    }
  } else if (selector == kMouseMovedMessage) {
    doIdle();
  }
}

void doIdle(void) {
  Boolean bHandled = 0;
  /* Only a serial tablet is polled; the pen's files are imported when its tool is chosen. */
  if (gDigitizerKind == 2) {
    bHandled = gAppHooks.pollTablet();
    /* The reader thread cannot end a wait for input: its records are picked up this often. */
    tbWakeIn(kTabletPollTicks);
  }
  if (bHandled) {
    gAppHooks.setToolCursorNow();
    return;
  }
  /* While help mode waits for the item or place to explain, the help cursor says so. */
  if (gHelpMode) showHelpCursor();
  else gAppHooks.adjustToolCursor();
  reportBrowserFailure();
  gAppHooks.idleWork();
}

void idlePatternWindow(void) {
  WindowPtr front = FrontWindow();
  WindowInfoRec **info = infoOf(front);
  if (!info || (*info)->winType != kWinPattern) return;
  drawCoordReadout(0, 0, makeDPt(0, 0), makeDPt(0, 0));
  gAppHooks.updateEntryField(front);
  gAppHooks.idleToolTextField(front);
  zoomEntryIdle(front);
  PatDoc **doc = (*info)->doc;
  if (gAutosaveInterval > 0 && doc && needsAutosave(doc)) {
    uint32_t now = 0;
    GetDateTime(&now);
    if (autosaveDue(now, lastAutosaveTime(doc), gAutosaveInterval)) autosavePatDoc(doc);
  }
}

/* Every changed pattern document that has a file gets its autosave file written, whatever its
   interval says; the documents themselves are left as they are on disk. */
void keepDesignDocuments(void) {
  PatDoc **saved = gCurPatDoc;
  for (WindowPtr window = FrontWindow(); window; window = GetNextWindow(window)) {
    WindowInfoRec **info = infoOf(window);
    if (!info || (*info)->winType != kWinPattern) continue;
    PatDoc **doc = (*info)->doc;
    if (!doc || (*doc)->fileInfo.noSaveAsk || !patDocModified(doc)) continue;
    gCurPatDoc = doc;
    if (docHasNoFile(doc)) {
      /* No folder for an autosave file: kept with the untitled documents the next start
         offers back. */
      Str255 title;
      GetWTitle(window, title);
      gAutosaving = 1;
      keepUntitledDoc(title, ".PAT", kPatFileKind, kBufWrite4, writePatDoc);
      gAutosaving = 0;
      continue;
    }
    /* Not autosavePatDoc: the File menu follows the front window, which may be another. */
    writePatDocAutosave(doc);
  }
  gCurPatDoc = saved;
}

void quitForTermination(void) {
  gAppHooks.keepForTermination();
  gQuitting = 1;
  gAppHooks.afterQuit();
}

int doQuit(void) {
  if (!gAppHooks.mayQuit()) return 0;
  if (!gAppHooks.closeForQuit()) return 0;
  gQuitting = 1;
  gAppHooks.afterQuit();
  return 1;
}

void afterDesignQuit(void) {
  savePrefsAtQuit();
  endImageLibrary();
}

int fatalQuit(void) { return gAppHooks.fatalQuit(); }

int fatalDesignQuit(void) {
  if (!closeDesignDocuments()) return 0;
  exit(1);
}
