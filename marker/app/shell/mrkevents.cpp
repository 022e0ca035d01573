/*
 * mrkevents.cpp: the marker's turn, idle and quit steps (see mrkevents.h).
 */
#include "marker/app/shell/mrkevents.h"

#include <stdlib.h>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkvalue.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "shell/app/eventloop.h"

namespace {

const unsigned char kEmpty[1] = {0};

/* The markers whose save times are kept, the latest kKeptTimes of them. */
constexpr int kKeptTimes = 16;
struct SaveTime {
  MrkDoc **doc;
  uint32_t secs;
};
SaveTime gaSaveTime[kKeptTimes];
int gnSaveTime = 0;

SaveTime *findSaveTime(MrkDoc **doc) {
  for (int i = 0; i < gnSaveTime && i < kKeptTimes; i++)
    if (gaSaveTime[i].doc == doc) return &gaSaveTime[i];
  return nullptr;
}

} // namespace

uint32_t markerSaveTime(MrkDoc **doc) {
  if (SaveTime *t = findSaveTime(doc)) return t->secs;
  uint32_t now = 0;
  GetDateTime(&now);
  noteMarkerSaved(doc, now);
  return now;
}

void noteMarkerSaved(MrkDoc **doc, uint32_t secs) {
  SaveTime *t = findSaveTime(doc);
  if (!t) t = &gaSaveTime[gnSaveTime++ % kKeptTimes];
  t->doc = doc;
  t->secs = secs;
}

void mrkBeginTurn(void) { gMrkAppHooks.yieldThreads(); }

void mrkEndTurn(const EventRecord *event) {
  resumeMarkerWindow(event);
  gMrkAppHooks.pollNestJobs(event);
}

void mrkIdleWork(void) {
  WindowPtr front = FrontWindow();
  if (gMemFailed) {
    errorMessage(kMrkErrMemFailed, kEmpty);
    gMemFailed = 0;
  }
  MrkDoc **doc = gMrkAppHooks.frontMarker(front);
  if (!doc) return;
  adjustMrkCursor();
  gMrkAppHooks.updateCursorReadout(front);
  mrkValueEntryIdle(front);
  /* A marker that the nesting driver works on, or will, is left alone: a save now would write
     a placement half laid out. */
  if (gAutoSaveSeconds <= 0 || gMrkAppHooks.isMarkerBusy(doc) || gMrkAppHooks.findQueuedNestJob(doc))
    return;
  if (!gMrkAppHooks.markerNeedsAutosave(doc)) return;
  uint32_t now = 0;
  GetDateTime(&now);
  if (!autosaveDue(now, markerSaveTime(doc), gAutoSaveSeconds)) return;
  /* A failed save waits a whole interval before it is tried again. */
  gMrkAppHooks.autosaveMarker(doc);
  noteMarkerSaved(doc, now);
}

int mrkMayQuit(void) { return gMrkAppHooks.confirmQuitNesting(1); }

int mrkCloseForQuit(void) { return gMrkAppHooks.closeAllMrkWindows(FrontWindow()); }

void mrkAfterQuit(void) {}

void mrkKeepForTermination(void) {
  for (WindowPtr window = FrontWindow(); window; window = GetNextWindow(window)) {
    MrkDoc **doc = gMrkAppHooks.frontMarker(window);
    /* A marker the nesting driver is laying out would be written half done: left alone. */
    if (!doc || gMrkAppHooks.isMarkerBusy(doc) || !gMrkAppHooks.markerNeedsAutosave(doc)) continue;
    /* An untitled marker has no folder for an autosave file: it goes with the other kept
       untitled documents, offered at the next start (keepUntitledMarker leaves a marker with
       a file alone). */
    if (!gMrkAppHooks.keepUntitledMarker(doc, window)) gMrkAppHooks.autosaveMarker(doc);
  }
}

int doFatalQuit(void) {
  gMrkAppHooks.closeAllMrkWindows(FrontWindow());
  exit(1);
}

int raiseThreadPriority(void) { return 1; }
