/*
 * nestjobstop.cpp: stopping runs and clearing the job list (nestjobstop.h).
 */
#include "marker/nesting/nestjobstop.h"

#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsnapshot.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbthreads.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "storage/commands/cmdmessages.h"

namespace {

const unsigned char kNoText[1] = {0};

void markDirty(MrkDoc **doc) {
  if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

/* The job keeps its place and its file record without its marker, whose window goes; its turn
   reopens the marker. The placement it kept names the piece entries of the marker that goes. */
void detachJob(NestJobRec *j) {
  if (!j) return;
  j->marker = nullptr;
  freePlacementSnapshot(j->startPlacement);
  j->startPlacement = nullptr;
}

}  // namespace

void stopNestJob(NestJobRec *job) {
  if (!job || !job->marker) return;
  MrkDoc **doc = job->marker;
  const ThreadID t = (ThreadID)(*doc)->nestThreadId;
  ThreadState st;
  if ((*doc)->nestThreadId > 0 && GetThreadState(t, &st) == noErr) {
    gNestStopNow = 1;
    gNestEndAsStopped = 1;
    gNestStopAtNextSolution = 1;
    gNestStopQueueAfterRun = 1;
    const uint8_t running = gNestQueueRunning;
    /* A paused engine must run on to see the stop. */
    gNestQueueRunning = 1;
    while (job->state == kJobRunning && GetThreadState(t, &st) == noErr) YieldToThread(t);
    /* The queue goes on as it was, even when the end of the run has just stopped it. */
    gNestQueueRunning = running;
  }
  endNestRun(doc);
}

int32_t stopQueueCmd(void) {
  NestJobRec *j = findRunningJob();
  if (!j) return 0;
  InitCursor();
  const short item = runCmdAlertText(kNestStopQueueAlertId, kNoText, 4, alertFilter, 2);
  if (item == 2) return 0;
  if (j->marker) {
    if (item == 1) {
      gNestStopNow = 1;
      gNestEndAsStopped = 1;
    }
    gNestStopQueueAfterRun = 1;
  }
  return 1;
}

int32_t clearNestJobs(uint8_t quitting) {
  if (!gNestJobs) return 1;
  short msg = 0;
  if (!quitting) msg = kNestMsgClearJobs;
  else if (hasPendingJobs()) msg = kNestMsgQuitWithJobs;
  bool keepPending = false;
  if (msg) {
    InitCursor();
    const short item = runCmdAlert(kNestClearAlertId, msg, kNoText, 4, alertFilter, 2);
    if (item == 2) return 0;
    keepPending = item == 3;
  }
  for (NestJobRec *j = gNestJobs, *next = nullptr; j; j = next) {
    next = j->next;
    if (keepPending && (j->state == kJobQueued || j->state == kJobRunning)) continue;
    if (j->marker) {
      if (isMarkerNestBusy(j->marker)) stopNestJob(j);
      else invalStateIndicator(findMarkerWindow(j->marker));
    }
    unlinkNestJob(j);
  }
  relistJobRows();
  if (!keepPending) gNestQueueRunning = 0;
  return 1;
}

int32_t confirmCloseNestingMarker(WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  NestJobRec *j = findJobOfMarker(doc);
  if (!j && !isMarkerNestBusy(doc)) return 1;
  Str255 title;
  GetWTitle(window, title);
  InitCursor();
  int32_t result = 1;
  if (isMarkerNestBusy(doc)) {
    const short item = runCmdAlertText(kNestCloseAlertId, title, 4, alertFilter, 1);
    if (item == 1) result = 0;
    else if (item == 2) stopNestJob(j);
  }
  if (result == 1) detachJob(j);
  return result;
}

int confirmCloseWithJobs(MrkDoc **doc) {
  WindowPtr w = findMarkerWindow(doc);
  if (!w) {
    if (isMarkerNestBusy(doc)) return 0;
    detachJob(findJobOfMarker(doc));
    return 1;
  }
  return confirmCloseNestingMarker(w);
}

int32_t confirmDiscardVersions(MrkDoc **doc) {
  if (!doc || !(*doc)->versions) return 1;
  if (!askByIndex(kNestAskDiscardVersions, 4)) return 0;
  disposeMarkerVersions(doc, 0);
  markDirty(doc);
  return 1;
}

void discardVersionsCmd(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->versions) return;
  if (!askByIndex(kNestAskDiscardVersionsCmd, 4)) return;
  disposeMarkerVersions(doc, 0);
  markDirty(doc);
}

void retargetNestJob(MrkDoc **oldDoc, MrkDoc **newDoc) {
  if (!oldDoc || oldDoc == newDoc) return;
  /* Every job of the old handle moves: one left behind would be cut loose when the old
     document goes, and a queued one would then reopen the file instead of nesting the new
     document. */
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->marker == oldDoc) {
      detachJob(j);
      j->marker = newDoc;
    }
}

void moveJobToMarker(MrkDoc **oldDoc, MrkDoc **newDoc) { retargetNestJob(oldDoc, newDoc); }
